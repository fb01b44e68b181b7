// The modal drag loops: the general loop of every chart object, which
// moves its rectangle as a halftone ghost, and the loops of the splitter
// bars, which move an inverted line and then resize the bars' neighbours.
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace {
RECT Offset(RECT rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Keys end the loop with Escape; the other keys are eaten.
enum class LoopStep { Go, End };
LoopStep Classify(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
      return message.wParam == VK_ESCAPE ? LoopStep::End : LoopStep::Go;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      return LoopStep::End;
    default:
      return LoopStep::Go;
  }
}
}  // namespace

// Runs its own message loop from the button press to the end of the drag and returns 1 only if the
// object was moved. The point x, y is where the button went down, and each offset is measured from
// there, not from the last mouse move, so errors do not add up.
int CQVBase::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  CQVView* target = view ? view : ownView_;
  HWND window = target ? target->GetSafeHwnd() : nullptr;
  RECT limit{};
  if (!window || !IsVisible() || !GetDragLimitRect(limit, x, y)) return 0;
  ClipCursor(&limit);
  SetCapture(window);
  CDC* dc = CDC::FromHandle(GetDC(window));
  RECT start{};
  GetRect(start);
  SIZE thickness{start.right - start.left, start.bottom - start.top};
  RECT last = start;
  // Without a previous rectangle this only draws the ghost. Each later call passes the previous
  // one in `last`, which erases it while the next is drawn.
  dc->DrawDragRect(&last, thickness, nullptr, thickness);
  int dx = 0, dy = 0;
  MSG message;
  // Losing the capture to another window also ends the loop.
  while (GetCapture() == window && messagepump::NextMessage(message)) {
    if (message.message == WM_MOUSEMOVE) {
      // The casts to short keep the sign: a low word of 0xFFFB is -5, a point left of the client
      // area.
      dx = static_cast<short>(LOWORD(message.lParam)) - x;
      dy = static_cast<short>(HIWORD(message.lParam)) - y;
      RECT next =
          Offset(start, objectType_ == ObjectType::Vertical ? 0 : dx, objectType_ == ObjectType::Horizontal ? 0 : dy);
      dc->DrawDragRect(&next, thickness, &last, thickness);
      last = next;
      continue;
    }
    if (Classify(message) == LoopStep::End) break;
    // Other messages are still dispatched, so painting and timers go on during the drag.
    if (message.message != WM_KEYDOWN) DispatchMessage(&message);
  }
  // A zero thickness draws no new frame, so this call just erases the last ghost. It has to come
  // before the DC is released.
  dc->DrawDragRect(&last, SIZE{0, 0}, &last, thickness);
  ReleaseDC(window, dc->m_hDC);
  if (GetCapture() == window) ReleaseCapture();
  ClipCursor(nullptr);
  // Only the axis on which the object can move counts. A horizontal object with dx 0 and dy 7 has
  // not moved.
  bool moved = objectType_ == ObjectType::Horizontal ? dx != 0
               : objectType_ == ObjectType::Vertical ? dy != 0
                                                     : (dx != 0 || dy != 0);
  if (!moved) return 0;
  // The new rectangle is set first, so OnDragged and the parent's OnChildMoved already find the
  // object in its new place.
  Relayout(last);
  OnDragged();
  if (parent_) static_cast<CQVBase*>(parent_)->OnChildMoved(this);
  return 1;
}

namespace {
// The loop of a bar: `vertical` for an X bar (a vertical tracking line).
int TrackBar(CQVDrawObj* bar, bool vertical, int x, int y, CQVView* view) {
  // Shows the drag as a single inverted line and leaves the bar itself alone until the loop is
  // over. The result is 1 only when the bar ends at another position than it started from.
  HWND window = view ? view->GetSafeHwnd() : nullptr;
  RECT limit{};
  if (!window || !bar->GetDragLimitRect(limit, x, y)) return 0;
  SetCapture(window);
  ClipCursor(&limit);
  HDC dc = GetDC(window);
  RECT rect{};
  bar->GetRect(rect);
  // The bar's rectangle is in logical units, but the line is drawn straight on the window's DC, so
  // its ends are converted to device units once here.
  POINT topLeft = view->LPtoDPPoint(POINT{rect.left, rect.top});
  POINT bottomRight = view->LPtoDPPoint(POINT{rect.right, rect.bottom});
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  HPEN pen = CreatePen(PS_SOLID, 1, background ? background->GetInverseColor() : 0xFFFFFF);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int lastPosition = 0, offset = 0;
  RECT moved = rect;
  auto drawLine = [&](int position) {
    if (vertical) {
      MoveToEx(dc, position, topLeft.y, nullptr);
      LineTo(dc, position, bottomRight.y);
    } else {
      MoveToEx(dc, topLeft.x, position, nullptr);
      LineTo(dc, bottomRight.x, position);
    }
  };
  MSG message;
  while (GetCapture() == window && messagepump::NextMessage(message)) {
    if (message.message == WM_MOUSEMOVE) {
      int position;
      if (vertical) {
        position = static_cast<short>(LOWORD(message.lParam));
        offset = position - x;
        moved = Offset(rect, offset, 0);
      } else {
        position = static_cast<short>(HIWORD(message.lParam));
        // The mouse position is in device units; it is converted so that the offset fits the
        // logical rectangle it is added to.
        RECT logical = view->DPtoLPRect(RECT{0, position, 0, position});
        offset = logical.top - y;
        moved = Offset(rect, 0, offset);
      }
      // R2_NOT inverts the pixels under the line, so drawing the same line again restores them. A
      // repeated mouse position is thus drawn twice and leaves the line standing.
      int mode = SetROP2(dc, R2_NOT);
      drawLine(position);
      if (lastPosition != 0) drawLine(lastPosition);
      SetROP2(dc, mode);
      lastPosition = position;
      continue;
    }
    if (Classify(message) == LoopStep::End) break;
    if (message.message != WM_KEYDOWN) DispatchMessage(&message);
  }
  if (GetCapture() == window) ReleaseCapture();
  ClipCursor(nullptr);
  // The old pen goes back first, because a pen still selected into a DC must not be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(window, dc);
  if (offset == 0) return 0;
  bar->Relayout(moved);
  bar->OnDragged();
  return 1;
}
}  // namespace

// A bar without links is not dragged at all. The caller's view comes before the object's own.
int CDrawXSplitter::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  if (!HasLinks()) return 0;
  return TrackBar(this, true, x, y, view ? view : ownView_);
}

int CDrawYSplitter::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  if (!HasLinks()) return 0;
  return TrackBar(this, false, x, y, view ? view : ownView_);
}
