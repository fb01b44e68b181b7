/*
 * Turns the window messages of a chart view into work on its list of drawing objects: hit testing,
 * selecting, dragging, keys, line-study commands and painting. WindowProc hands messages to their
 * handlers; a button press chooses the track mode and handle that the moves act on and the release
 * ends, and these handlers share the selection and the last points. Mouse points arrive in pixels
 * and are converted to logical units before they meet an object. Painting composes the whole
 * client area in a memory bitmap and copies it once to the window.
 */
#include "quotation/views/BaseView.h"

#include "quotation/chart/LineStudy.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/TabManagerView.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Pane.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/MainFrame.h"

namespace baseview {
const char* const NoDrawingWhilePanning = "在平移状态下不能画线!";
}

using namespace baseview;

namespace {

// A logical unit is a hundredth of an inch: at 96 dpi, pixel 48 is logical 50.
constexpr int LogicalPerInch = 100;

// value × numerator / denominator, rounded half away from zero.
int Scale(int value, int numerator, int denominator) {
  // The product is taken in 64 bits so that it cannot overflow. Division cuts towards zero, so the
  // half is subtracted for negatives: -3 pixels at 96 dpi give (-300 - 48) / 96 = -3, where adding
  // the half would give -2.
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

CQVDrawObj* AsDrawObject(CQVBase* object) { return dynamic_cast<CQVDrawObj*>(object); }

// A drag up or to the left gives corners in reverse order; the result has left <= right and top <=
// bottom.
CRect Normalised(CPoint first, CPoint second) {
  CRect rect(first, second);
  rect.NormalizeRect();
  return rect;
}

}  // namespace

CQVBaseView::CQVBaseView() { pagingIndex = -1; }

// The window is destroyed while this class's part still exists, so messages sent during
// destruction reach this WindowProc; overrides in derived classes no longer run by then.
CQVBaseView::~CQVBaseView() {
  ClosePrintPreview();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CQVBaseView::CreateView(CWnd* parent, const RECT& rect, UINT id) {
  // Without CS_DBLCLKS Windows sends no double-click messages and OnLButtonDblClk would not run.
  return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// ---- coordinates

int CQVBaseView::Dpi(bool horizontal) const {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, horizontal ? LOGPIXELSX : LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // The fallback keeps Scale from dividing by zero when the device reports nothing.
  return dpi > 0 ? dpi : 96;
}

void CQVBaseView::OnPrepareDC(CDC* dc) {
  // The mode comes first because the extents are ignored in MM_TEXT. The mapping matches Scale:
  // 100 logical units cover one inch of this device's pixels.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetWindowExt(LogicalPerInch, LogicalPerInch);
}

// The scroll origin is in pixels, so it is added before scaling here and subtracted after scaling
// in LogicalToDevice. Scrolled by 96 at 96 dpi, pixel 0 is logical 100.
CPoint CQVBaseView::DeviceToLogical(CPoint point) const {
  return CPoint(Scale(point.x + scrollOrigin.x, LogicalPerInch, Dpi(true)),
                Scale(point.y + scrollOrigin.y, LogicalPerInch, Dpi(false)));
}

CRect CQVBaseView::DeviceToLogicalRect(CPoint first, CPoint second) const {
  return CRect(DeviceToLogical(first), DeviceToLogical(second));
}

CPoint CQVBaseView::LogicalToDevice(CPoint point) const {
  return CPoint(Scale(point.x, Dpi(true), LogicalPerInch) - scrollOrigin.x,
                Scale(point.y, Dpi(false), LogicalPerInch) - scrollOrigin.y);
}

CRect CQVBaseView::LogicalToDeviceRect(const CRect& rect) const {
  return Normalised(LogicalToDevice(rect.TopLeft()), LogicalToDevice(rect.BottomRight()));
}

// ---- the drawing area

namespace {
// Also false for a bar object whose window is not yet created or already gone. HeightOf does no
// such test, so it is called after this one.
bool IsWindowOf(CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }
int HeightOf(CWnd* window) {
  CRect rect;
  window->GetWindowRect(&rect);
  return rect.Height();
}
}  // namespace

// Takes the bars off the client area one after another: with 600 pixels of height, a side bar of
// 30 and a tool bar of 40 both at the bottom, the area ends at 530.
void CQVBaseView::GetDrawRect(CRect& rect) {
  GetClientRect(&rect);
  AdjustDrawRect(rect);
  CWnd* tools = GetToolBar();
  if (!IsWindowOf(tools)) {
    // Asking for the area also changes the style: a tool bar without a window loses its shown bit.
    m_dwViewStyle &= ~ToolBarShown;
  } else if (m_dwViewStyle & ToolBarShown) {
    if (m_dwViewStyle & ToolBarAtTop) rect.top += HeightOf(tools);
    else rect.bottom -= HeightOf(tools);
  }
  if (m_dwViewStyle & FreeTopStrip) rect.top += FreeTopStripHeight;
}

void CQVBaseView::AdjustDrawRect(CRect& rect) {
  CWnd* top = GetTopBar();
  // The top bar takes room only while it is marked as shown; a side bar takes it whenever its
  // window exists.
  if (IsWindowOf(top) && m_bTopBarShown) rect.top += HeightOf(top);
  if (CWnd* side = GetSideBar(); IsWindowOf(side)) {
    if (m_dwViewStyle & SideBarAtTop) rect.top += HeightOf(side);
    else rect.bottom -= HeightOf(side);
  }
}

// y comes in as -1 for no bar placed yet and leaves as the bottom of the last bar at the top, or
// as the top edge of a side bar at the bottom.
void CQVBaseView::LayoutBars(int& y, const CRect& rect) {
  if (CWnd* top = GetTopBar(); IsWindowOf(top)) {
    const int height = HeightOf(top);
    top->MoveWindow(0, 0, rect.Width(), height);
    y = height;
  }
  if (CWnd* side = GetSideBar(); IsWindowOf(side)) {
    const int height = HeightOf(side);
    if (m_dwViewStyle & SideBarAtTop) {
      // With no top bar y is still -1; the side bar must start at 0.
      if (y < 0) y = 0;
      side->MoveWindow(0, y, rect.Width(), height);
      y += height;
    } else {
      y = rect.bottom - height;
      side->MoveWindow(0, y, rect.Width(), height);
    }
  }
}

void CQVBaseView::RelayoutToolBar() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int y = -1;
  LayoutBars(y, client);
  CWnd* tools = GetToolBar();
  if (!IsWindowOf(tools) || !(m_dwViewStyle & ToolBarShown)) return;
  tools->EnableWindow(TRUE);
  tools->ShowWindow(SW_SHOW);
  const int height = HeightOf(tools);
  if (m_dwViewStyle & ToolBarAtTop) {
    tools->MoveWindow(0, y < 0 ? 0 : y, client.Width(), height);
    return;
  }
  CWnd* companion = GetToolBarCompanion();
  if (IsWindowOf(companion)) {
    // The companion and the tool bar share one strip at the bottom; halving rounds down, so of 41
    // pixels the companion gets 20 and the tool bar 21.
    const int upper = height / 2;
    companion->MoveWindow(0, client.bottom - height, client.Width(), upper);
    tools->MoveWindow(0, client.bottom - height + upper, client.Width(), height - upper);
  } else {
    tools->MoveWindow(0, client.bottom - height, client.Width(), height);
  }
}

void CQVBaseView::OnSize(UINT type, int cx, int cy) {
  if (type == SIZE_MINIMIZED || (cx == 0 && cy == 0)) return;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

void CQVBaseView::GetViewDrawRect(CRect& rect) {
  CRect device;
  GetDrawRect(device);
  rect = DeviceToLogicalRect(device.TopLeft(), device.BottomRight());
}

namespace {
// The last object rectangle RedrawObject converted and what it became; one
// pair for every view.
CRect g_lastObjectRect(0, 0, 0, 0);
CRect g_lastDeviceRect(0, 0, 0, 0);
constexpr int RedrawMargin = 4;
constexpr int HandleRoomLeftBottom = 4;
constexpr int HandleRoomTopRight = 5;
}  // namespace

void CQVBaseView::RedrawObject(CQVBase* object) {
  if (!object || !GetSafeHwnd() || !IsWindowVisible() || !object->IsVisible()) return;
  RECT own;
  object->GetObjectRect(own);
  CRect rect(own);
  rect.NormalizeRect();
  if (rect != g_lastObjectRect) {
    CRect device = LogicalToDeviceRect(rect);
    // The handles of a selected object stick out of its rectangle, so the area grows by them
    // before the margin: device 100 to 200 becomes 92 to 209 across and 91 to 208 down.
    if (m_bActive && IsSelected(object)) {
      device.left -= HandleRoomLeftBottom;
      device.bottom += HandleRoomLeftBottom;
      device.top -= HandleRoomTopRight;
      device.right += HandleRoomTopRight;
    }
    device.InflateRect(RedrawMargin, RedrawMargin);
    CRect area;
    GetDrawRect(area);
    device.IntersectRect(&device, &area);
    g_lastObjectRect = rect;
    g_lastDeviceRect = device;
  }
  InvalidateRect(&g_lastDeviceRect, FALSE);
}

// ---- objects and the selection

bool CQVBaseView::IsSelected(const CQVBase* object) const {
  return std::find(selection_.begin(), selection_.end(), object) != selection_.end();
}

CQVDrawObj* CQVBaseView::HitTestObject(CPoint logical) {
  const RECT point{logical.x, logical.y, logical.x + 1, logical.y + 1};
  // Searched from the end, because DrawObjects paints from the start and a later object covers an
  // earlier one.
  for (auto at = objects.rbegin(); at != objects.rend(); ++at) {
    CQVDrawObj* object = AsDrawObject(*at);
    if (object && object->Intersects(point) && object->IsVisible()) return object;
  }
  return nullptr;
}

void CQVBaseView::SelectObject(CQVDrawObj* object, bool add) {
  // A null object without add therefore just clears the selection, and with add an object already
  // selected is not entered twice.
  if (!add) selection_.clear();
  if (!object || IsSelected(object)) return;
  selection_.push_back(object);
  RedrawObject(object);
}

void CQVBaseView::SelectInRect(const CRect& device, bool add) {
  if (!add) selection_.clear();
  const CRect logical = DeviceToLogicalRect(device.TopLeft(), device.BottomRight());
  for (CQVBase* base : objects) {
    CQVDrawObj* object = AsDrawObject(base);
    // add is true here whatever the caller passed, or each object found would drop the one before
    // it.
    if (object && object->Intersects(logical)) SelectObject(object, true);
  }
}

// ---- mouse

void CQVBaseView::DrawBand(CPoint from, CPoint to) {
  CClientDC dc(this);
  CRect band = Normalised(from, to);
  // DrawFocusRect inverts pixels, so drawing the same band a second time removes it. Callers must
  // repeat the exact points of the last drawing to erase it.
  dc.DrawFocusRect(&band);
}

void CQVBaseView::OnLButtonDown(UINT flags, CPoint point) {
  m_nLastMouseMsg = WM_LBUTTONDOWN;
  if (!m_bActive) return;
  const CPoint logical = DeviceToLogical(point);
  // While panning, OnLButtonUp returns before it releases the capture, so none is taken here.
  if (!ActivePaneHasStyle(PanState)) SetCapture();
  m_nDownFlags = flags;
  m_ptDown = m_ptCurrent = point;
  m_ptLastLogical = logical;
  m_nTrackMode = Idle;
  CQVDrawObj* hit = HitTestObject(logical);
  // A handle of the object that is already the sole selection is tried first. If none is hit, the
  // next block starts a move, selecting the object if needed, and tries the handles once more.
  if (hit && SingleSelection() == hit) {
    m_nHitHandle = hit->HitTestHandle(logical.x, logical.y, this, 1, flags);
    if (m_nHitHandle) m_nTrackMode = DraggingHandle;
    // Flipped with each such press; a press that first selects the object does not reach this
    // line.
    if (m_nHitHandle == LineStudyHandle) m_dwViewStyle ^= LineStudyPressStyle;
  }
  if (m_nTrackMode == Idle && hit) {
    m_nTrackMode = Moving;
    if (!IsSelected(hit)) SelectObject(hit, (flags & MK_SHIFT) != 0);
    m_nHitHandle = hit->HitTestHandle(logical.x, logical.y, this, 1, flags);
    if (m_nHitHandle) m_nTrackMode = DraggingHandle;
  }
  if (m_nTrackMode == Idle && m_nDrawMode == 0) {
    if (!(flags & MK_SHIFT)) selection_.clear();
    m_nTrackMode = RubberBand;
    // A band of no size starts the pairs of drawing and erasing, so the first move has one to
    // erase.
    DrawBand(point, point);
  }
}

void CQVBaseView::OnMouseMove(UINT flags, CPoint point) {
  if (point == m_ptLastMove) return;
  m_ptLastMove = point;
  m_nLastMouseMsg = WM_MOUSEMOVE;
  if (!m_bActive) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Points outside the client area are ignored even during a drag. The last logical point stays,
  // so on return one step covers the whole way.
  if (!client.PtInRect(point)) return;
  const CPoint logical = DeviceToLogical(point);
  if (selection_.empty()) {
    // Hovering selects the object under the mouse while nothing is selected.
    if (CQVDrawObj* hit = HitTestObject(logical)) {
      if (!IsSelected(hit)) SelectObject(hit, (flags & MK_SHIFT) != 0);
      m_nHitHandle = hit->HitTestHandle(logical.x, logical.y, this, 0, flags);
      if (m_nHitHandle) m_nTrackMode = DraggingHandle;
      return;
    }
  }
  if (ActivePaneHasStyle(PanState)) {
    // panning: the closed hand while one button alone is down, else the open
    // hand (the system's drag and hand cursors where the program has none);
    // a held handle still follows the pointer
    const CPublicData::Cursors& hands = GetPublicData()->GetCursors();
    // Compared whole, not by bit: a left button held with Shift counts as not pressed for the
    // cursor, while the handle test below still sees the button.
    const bool pressed = flags == MK_LBUTTON || flags == MK_RBUTTON;
    HCURSOR hand = hands.drag[pressed ? 0 : 1];
    ::SetCursor(hand ? hand : ::LoadCursor(nullptr, pressed ? IDC_SIZEALL : IDC_HAND));
    CQVDrawObj* single = SingleSelection();
    if (single && single->HitTestHandle(logical.x, logical.y, this, 0, flags)) return;
    if (m_nHitHandle && (flags & (MK_LBUTTON | MK_RBUTTON)))
      for (CQVDrawObj* object : selection_)
        if (object->GetStyle() & Resizable) object->MoveHandleTo(m_nHitHandle, logical.x, logical.y, this, flags);
    return;
  }
  if (SetDrawModeCursor(flags, point)) return;
  if (!HasCapture()) {
    // the handle under the pointer shows its cursor, else the arrow
    CQVDrawObj* single = SingleSelection();
    const int handle = single ? single->HitTestHandle(logical.x, logical.y, this, 0, flags) : 0;
    if (handle) {
      if (HCURSOR cursor = single->GetHandleCursor(handle)) ::SetCursor(cursor);
      return;
    }
    if (m_nHitHandle == LineStudyHandle || m_nDrawMode) m_ptCurrent = point;
    if (!m_nDrawMode) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  if (m_nTrackMode == RubberBand) {
    // The first call erases the old band, the second draws the new one; m_ptCurrent must then hold
    // the new corner for the next erasing.
    DrawBand(m_ptDown, m_ptCurrent);
    DrawBand(m_ptDown, point);
    m_ptCurrent = point;
    return;
  }
  // Steps are differences of converted positions, so their rounding does not add up: going from 50
  // to 62 moves each rectangle by 12, and a later 60 takes 2 back.
  const CPoint step = logical - m_ptLastLogical;
  if (m_nTrackMode == Moving) {
    for (CQVDrawObj* object : selection_) {
      if (!(object->GetStyle() & Movable)) continue;
      RECT rect;
      object->GetObjectRect(rect);
      ::OffsetRect(&rect, step.x, step.y);
      object->SetRect(rect, this);
    }
  } else if (m_nHitHandle) {
    // A handle goes to the pointer's own position, not by a step, and the same handle number moves
    // in every resizable object selected.
    for (CQVDrawObj* object : selection_)
      if (object->GetStyle() & Resizable) object->MoveHandleTo(m_nHitHandle, logical.x, logical.y, this, flags);
  }
  m_ptLastLogical = logical;
  m_ptCurrent = point;
  // a dragged handle shows its cursor
  if (m_nTrackMode == DraggingHandle && !selection_.empty()) {
    if (HCURSOR cursor = selection_.front()->GetHandleCursor(m_nHitHandle)) ::SetCursor(cursor);
  } else if (!m_nDrawMode) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
}

void CQVBaseView::OnLButtonUp(UINT flags, CPoint point) {
  m_nLastMouseMsg = WM_LBUTTONUP;
  if (!m_bActive) return;
  if (ActivePaneHasStyle(PanState)) return;
  if (HasCapture() && m_nDrawMode == 0 && m_nTrackMode == RubberBand) {
    // Erases the band last drawn. The selection is then added to, since the press has already
    // cleared it unless Shift was down.
    DrawBand(m_ptDown, m_ptCurrent);
    SelectInRect(Normalised(m_ptDown, point), true);
  }
  // A draw mode lasts for one press.
  m_nDrawMode = 0;
  m_nTrackMode = Idle;
  if (HasCapture()) ::ReleaseCapture();
  // m_nHitHandle is not reset with the track mode, so it still tells here that a line study was
  // held.
  if (m_nHitHandle == LineStudyHandle) {
    ::ClipCursor(nullptr);
    m_dwViewStyle &= ~LineStudyDragStyle;
    if (!selection_.empty()) RedrawObject(selection_.front());
    StoreLineStudies();
  }
}

void CQVBaseView::OnLButtonDblClk(UINT flags, CPoint point) {
  // No point of the client area has this x, so the next move is handled even at the same place.
  m_ptLastMove.x = -1;
  CQVDrawObj* single = SingleSelection();
  if (!m_bActive || !single) return;
  const CPoint logical = DeviceToLogical(point);
  m_nHitHandle = single->HitTestHandle(logical.x, logical.y, this, 1, flags);
  single->OnHandleDblClk(m_nHitHandle, this);
}

namespace {
// A cursor of the program's resources, else the system's cursor of that use.
HCURSOR DrawCursor(UINT id, LPCSTR standard) {
  if (HCURSOR own = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id))) return own;
  return ::LoadCursor(nullptr, standard);
}
}  // namespace

BOOL CQVBaseView::SetDrawModeCursor(UINT, CPoint) {
  switch (m_nDrawMode) {
    case 1:
    case 2:
    case 4:
      return TRUE;
    case 3:
      m_bFlag = 0;
      ::SetCursor(DrawCursor(ModeThreeCursor, IDC_SIZEALL));
      return FALSE;
    case static_cast<int>(TextTool):
      ::SetCursor(DrawCursor(TextToolCursor, IDC_IBEAM));
      return FALSE;
    default:
      if (m_nDrawMode >= static_cast<int>(FirstLineTool) + 1 && m_nDrawMode <= static_cast<int>(TextTool) - 1)
        ::SetCursor(DrawCursor(LineToolCursor, IDC_CROSS));
      return FALSE;
  }
}

// ---- keys

int CQVBaseView::DispatchKeyToObjects(UINT key, UINT repeat, UINT flags) {
  // Selected objects get the key first, and the first non-zero answer ends the search. One that
  // answers 0 is asked again in the loop over all objects.
  for (CQVDrawObj* object : selection_)
    if (object->IsVisible())
      if (int answer = object->OnKeyDown(key, repeat, flags, this)) {
        // a study a key changed is stored at once
        if (answer == 1) StoreLineStudies();
        return answer;
      }
  for (CQVBase* base : objects) {
    CQVDrawObj* object = AsDrawObject(base);
    if (object && object->IsVisible())
      if (int answer = object->OnKeyDown(key, repeat, flags, this)) return answer;
  }
  return 0;
}

CWnd* CQVBaseView::KeyFrame() { return qshell::GetActiveChildFrame(); }

void CQVBaseView::OnChar(UINT key, UINT repeat, UINT flags) {
  if (key == DroppedChar) return;
  // the character of the key that opened a text study's editor
  if (KeystrokeTaken()) {
    KeystrokeTaken() = false;
    return;
  }
  CWnd* frame = KeyFrame();
  if (key >= FirstFrameChar && key <= LastFrameChar) {
    if (frame) frame->SendMessage(WM_CHAR, key, ForwardedKeyData);
    return;
  }
  if (DispatchKeyToObjects(key, repeat, flags)) return;
  if (frame) frame->SendMessage(WM_CHAR, key, ForwardedKeyData);
}

BOOL CQVBaseView::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  if (DispatchKeyToObjects(key, repeat, flags)) return FALSE;
  return PassKeyToPage(key);
}

BOOL CQVBaseView::PassKeyToPage(UINT key) {
  CWnd* frame = KeyFrame();
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return FALSE;
  CPageFrameState* state = FindPageFrame(frame);
  CViewCutPage* page = state ? state->currentPage : nullptr;
  if (page && ::IsWindow(page->GetSafeHwnd())) {
    state->ActivateView(page, 1);
    page->SetFocus();
  }
  if (key == VK_RETURN) GetTypedInput().Clear();
  return TRUE;
}

void CQVBaseView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (HandleKeyDown(key, repeat, flags) || ::GetFocus() == GetSafeHwnd()) return;
  if (CWnd* frame = KeyFrame()) frame->SendMessage(WM_CHAR, key, ForwardedKeyData);
}

void CQVBaseView::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  // Windows delivers F10 as a system key, which is why it is handled here. Others go to Default,
  // since WindowProc does not pass this message to the base class and Alt combinations would stop
  // working.
  if (key != VK_F10) {
    Default();
    return;
  }
  if (DispatchKeyToObjects(key, repeat, flags)) return;
  if (CWnd* frame = KeyFrame()) frame->SendMessage(WM_KEYDOWN, key, ForwardedKeyData);
}

CQVMinuteFigure* CQVBaseView::LineStudyFigure() const {
  auto* pane = dynamic_cast<CCutBase*>(activePane);
  return pane ? pane->GetLineStudyFigure() : nullptr;
}

bool CQVBaseView::StoreLineStudies() {
  CQVMinuteFigure* figure = LineStudyFigure();
  StockUserInfo* stock = figure ? GetCurrentStock() : nullptr;
  if (!stock) return false;
  figure->SerializeLineStudies(stock, true);
  return true;
}

void CQVBaseView::OnLineStudyCommand(UINT id) {
  if (id > LastLineTool) {
    // the active pane's line-study operations; some store the result
    switch (id) {
      case LineStudyListCommand:
        PaneCommand(4);
        break;
      case DeleteAllStudiesCommand:
        PaneCommand(3);
        StoreLineStudies();
        break;
      case StudyPropertiesCommand:
        PaneCommand(0);
        break;
      case CopyStudyCommand:
        PaneCommand(1);
        break;
      case DeleteStudyCommand:
      case DeleteStudyAgainCommand:
        PaneCommand(2);
        StoreLineStudies();
        break;
      case StoreStudiesCommand:
        StoreLineStudies();
        break;
      default:  // 30121 to 30124 do nothing
        break;
    }
    return;
  }
  if (id < FirstLineTool) return;
  // A release in the pan state returns before it clears the draw mode, so a tool chosen now would
  // stay on.
  if (ActivePaneHasStyle(PanState)) {
    ::MessageBox(GetSafeHwnd(), NoDrawingWhilePanning, "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_nDrawMode = static_cast<int>(id);
}

// An object removed by an earlier answer is skipped, since HasObject is asked before its pointer
// is used; one added meanwhile does not get this answer.
LRESULT CQVBaseView::OnCommData(WPARAM wParam, LPARAM lParam) {
  const std::vector<CQVBase*> listed = objects;  // an answer may change the list
  for (CQVBase* object : listed)
    if (HasObject(object)) object->OnAnswerData(reinterpret_cast<const void*>(lParam), this);
  return 0;
}

// ---- drawing

void CQVBaseView::DrawObjects(CDC* dc, const CRect& rect) {
  for (CQVBase* base : objects) {
    CQVDrawObj* object = AsDrawObject(base);
    if (!object) continue;
    // Asked before visibility, so a replaying object draws itself even when it is hidden; it gets
    // neither the device context nor a tracker.
    if (object->IsReplaying()) {
      object->DrawReplay(0, 0);
      continue;
    }
    if (!object->IsVisible()) continue;
    object->Draw(dc, rect);
    if (m_bActive && !dc->IsPrinting() && IsSelected(object)) object->DrawTracker(dc, 1, rect);
  }
}

void CQVBaseView::DrawInto(CDC* memory, const CRect& client) {
  // the chart background of the colour settings, so that a changed colour
  // reaches every view at its next drawing
  EraseBackground(memory, client);
  // The background is filled before this call because the client rectangle is in pixels; from here
  // on drawing is in logical units.
  OnPrepareDC(memory);
  memory->SetBkMode(TRANSPARENT);
  const CRect logical = DeviceToLogicalRect(client.TopLeft(), client.BottomRight());
  OnDrawContent(memory);
  DrawObjects(memory, logical);
  OnDrawAfterObjects(memory, logical);
  OnDrawOverlay(memory, logical);
  // Back to pixels, because the callers copy the bitmap with client sizes in pixels.
  memory->SetMapMode(MM_TEXT);
}

void CQVBaseView::OnPaint() {
  // Built before the early returns: its BeginPaint validates the area, without which Windows would
  // send WM_PAINT again and again.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || !DrawsContent()) return;
  // nothing to draw where the invalid area misses the drawing area
  CRect area, clip;
  GetDrawRect(area);
  if (!clip.IntersectRect(&area, &paint.m_ps.rcPaint)) return;
  CDC memory;
  memory.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  // Compatible with the window, not with the memory context, whose initial bitmap is monochrome.
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  DrawInto(&memory, client);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  keptBuffer_.DeleteObject();
  // Detaching hands the handle over, so the local bitmap's destructor does not delete it.
  keptBuffer_.Attach(bitmap.Detach());
}

BOOL CQVBaseView::DrawNow(CBitmap* bitmap) {
  if (!bitmap || !GetSafeHwnd()) return FALSE;
  CClientDC target(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return TRUE;
  CDC memory;
  memory.CreateCompatibleDC(&target);
  // The caller's bitmap loses what it held and gets one of the present client size; with an empty
  // client area it is left untouched and TRUE is returned.
  bitmap->DeleteObject();
  bitmap->CreateCompatibleBitmap(&target, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(bitmap);
  DrawInto(&memory, client);
  target.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  return TRUE;
}

// ---- where the view sits

CWnd* CQVBaseView::GetSplitViewParent() {
  if (!dynamic_cast<CViewCutPage*>(this)) return nullptr;
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (dynamic_cast<CQVSplitViewBase*>(window)) return window;
  return nullptr;
}

bool CQVBaseView::IsInSplitView() { return dynamic_cast<CQVSplitViewBase*>(GetParent()) != nullptr; }

namespace {
constexpr uint32_t EmbeddedStyle = 0x1000000, PartViewStyle = 0x2;
}  // namespace

bool CQVBaseView::IsEmbeddedView() {
  if (m_dwViewStyle & (EmbeddedStyle | PartViewStyle)) return true;
  if (dynamic_cast<CQVSplitViewBase*>(this) || IsInSplitView()) return true;
  CWnd* parent = GetParent();
  if (!dynamic_cast<CSplitterWnd*>(parent)) return false;
  CWnd* above = parent->GetParent();
  return !above || dynamic_cast<CQVBaseView*>(above) != nullptr;
}

namespace {
CMenu* g_trackedMenu = nullptr;
}  // namespace

CMenu* CQVBaseView::TrackedMenu() { return g_trackedMenu; }

BOOL CQVBaseView::TrackViewMenu(CMenu* menu, CWnd* owner) {
  if (!owner || !menu || !::IsMenu(menu->GetSafeHmenu())) return FALSE;
  g_trackedMenu = menu;
  CMenu* popup = menu->GetSubMenu(0);
  if (!popup) popup = menu;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CQelMenu skinned;
  skinned.Attach(popup->GetSafeHmenu());
  skinned.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
  // Gives the handle back, so the wrapper's end does not destroy a popup that belongs to the
  // caller's menu.
  skinned.Detach();
  g_trackedMenu = nullptr;
  return TRUE;
}

// ---- a line's properties

namespace {
LinePropertySheet& InstalledLineSheet() {
  static LinePropertySheet sheet;
  return sheet;
}
}  // namespace

void baseview::SetLinePropertySheet(LinePropertySheet sheet) { InstalledLineSheet() = std::move(sheet); }

// ---- focus

namespace {
HWND g_topLevelHost = nullptr;
HWND g_topLevelMain = nullptr;  // kept by handle: the window object may be a temporary one
}  // namespace

void SetTopLevelHostWindow(HWND host) {
  g_topLevelHost = host;
  // Drops the main window found from the former host, so the next call climbs from the new one.
  g_topLevelMain = nullptr;
}

CWnd* GetTopLevelMainWnd() {
  if (g_topLevelMain && ::IsWindow(g_topLevelMain)) return CWnd::FromHandle(g_topLevelMain);
  g_topLevelMain = nullptr;
  if (!g_topLevelHost || !::IsWindow(g_topLevelHost)) return nullptr;
  HWND top = g_topLevelHost;
  // For a popup window GetParent returns the owner, so the climb passes owners as well as parents.
  for (HWND up = ::GetParent(top); up; up = ::GetParent(up)) top = up;
  g_topLevelMain = top;
  return CWnd::FromHandle(top);
}

int16_t CQVBaseView::GetTopBarIndex() {
  CWnd* top = GetTopBar();
  return IsWindowOf(top) ? static_cast<int16_t>(top->GetDlgCtrlID()) : -1;
}

bool CQVBaseView::ActivateInSplitFrame() {
  if (!(m_dwViewStyle & EmbeddedStyle) || !IsWindowOf(GetTopBar())) return false;
  CPageFrameState* frame = FindPageFrame(this);
  int16_t* current = frame ? frame->SplitViewIndex() : nullptr;
  const int16_t index = GetTopBarIndex();
  // When the index is already current there is nothing to switch, so repeated calls do not take
  // the focus again.
  if (!current || *current == index) return false;
  BringWindowToTop();
  SetFocus();
  frame->ActivateView(this, 0);
  if (auto* page = dynamic_cast<CViewCutPage*>(this)) page->ActivatePage(page->pageKind, nullptr, 0, page);
  *current = index;
  return true;
}

void CQVBaseView::FocusMainWindow() {
  // Comes first, since it takes the focus for this view; the main window, set last, ends up with
  // it.
  ActivateInSplitFrame();
  if (CWnd* main = GetTopLevelMainWnd()) main->SetFocus();
}

int CQVBaseView::ShowLineStudyProperties(const LineStudyItem* items) {
  CLineStudy* study = nullptr;
  CQVBase* figure = nullptr;
  const LOGPEN* pen = nullptr;
  // The list ends at the first null address; of two items of one kind the later counts.
  for (const LineStudyItem* item = items; item && item->address; ++item) {
    if (item->kind == 32) study = static_cast<CLineStudy*>(item->address);
    else if (item->kind == 1) figure = static_cast<CQVBase*>(item->address);
    else if (item->kind == 2) pen = static_cast<const LOGPEN*>(item->address);
  }
  const LinePropertySheet& sheet = InstalledLineSheet();
  if (!sheet || !study || !pen) return 0;
  LinePropertyValues values;
  values.style = LineStyleRecord{static_cast<int32_t>(pen->lopnStyle), pen->lopnWidth.x, 0, pen->lopnColor};
  if (!sheet(this, values)) return 0;
  study->ApplyProperties(
      LOGPEN{static_cast<UINT>(values.style.penStyle), {values.style.width, 0}, values.style.colour});
  if (figure) RedrawObject(figure);
  StoreLineStudies();
  return 0;
}

int CQVBaseView::ShowLineProperties(const LinePropertyItem* items) {
  CQVBase* redraw = nullptr;
  LineStyleRecord* style = nullptr;
  const int32_t* lineId = nullptr;
  double* levels = nullptr;
  LinePropertyReceiver* receiver = nullptr;
  for (const LinePropertyItem* item = items; item && item->pointer; ++item) {
    switch (item->kind) {
      case RedrawItem:
        redraw = static_cast<CQVBase*>(item->pointer);
        break;
      case StyleItem:
        style = static_cast<LineStyleRecord*>(item->pointer);
        break;
      case LineIdItem:
        lineId = static_cast<const int32_t*>(item->pointer);
        break;
      case LevelsItem:
        levels = static_cast<double*>(item->pointer);
        break;
      case ReceiverItem:
        receiver = static_cast<LinePropertyReceiver*>(item->pointer);
        break;
      default:  // 16 and others: not used
        break;
    }
  }
  const LinePropertySheet& sheet = InstalledLineSheet();
  if (!sheet) return 0;
  LinePropertyValues values;
  // The sheet edits copies, so the caller's style and levels stay as they are when it returns
  // false.
  if (style) values.style = *style;
  values.hasLevels = levels != nullptr;
  if (levels) memcpy(values.levels, levels, sizeof values.levels);
  if (!sheet(this, values)) return 0;
  if (style) *style = values.style;
  if (levels) {
    // the positive levels first, in their order, zeros after
    memset(levels, 0, LevelCount * sizeof(double));
    int next = 0;
    // Negative levels drop out like zeros: 0, 1.5, -2, 3 come back as 1.5, 3 and then zeros.
    for (double level : values.levels)
      if (level > 0) levels[next++] = level;
  }
  // Called after the levels are written back, so it sees the packed ones; it gets null when the
  // list had no levels.
  if (lineId && receiver) receiver->OnLineProperties(*lineId, levels);
  if (redraw) RedrawObject(redraw);
  return 0;
}

LRESULT CQVBaseView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Signed, since a captured mouse can be left of or above the window: x -5 would read as 65531
  // through LOWORD.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(flags, point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(flags, point);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(flags, point);
      return 0;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ERASEBKGND:
      // Says that the background is done; DrawInto fills it in the memory bitmap, which avoids
      // flicker.
      return TRUE;
    case WM_NCPAINT:
      // only a view with a top bar paints its non-client area
      if (!IsWindowOf(GetTopBar())) return 0;
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) >= FirstLineTool && LOWORD(wParam) <= LastLineCommand) {
        OnLineStudyCommand(LOWORD(wParam));
        return 0;
      }
      break;
    default:
      // The numbers of registered messages are known only at run time, so they cannot be case
      // labels.
      if (message == RegisteredMessage(MessageId::CommData)) return OnCommData(wParam, lParam);
      if (message == RegisteredMessage(MessageId::PrintOnPrint)) return OnPrintMessage(wParam, lParam);
      break;
  }
  return CQVView::WindowProc(message, wParam, lParam);
}
