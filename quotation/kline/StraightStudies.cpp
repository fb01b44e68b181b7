// The line studies of straight pieces, boxes, labels and glyphs: the
// segment, the straight line, the arrows, the rectangle, the text with its
// editor, the parallel lines, the percent, wave band and golden section
// levels, the speed resistance lines and the Gann box with its fans.
#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/kline/LineStudies.h"

namespace {

// Builds each study from two anchors kept in data coordinates, and draws, hit-tests and drags it
// in pixels. A drawing pass refreshes the pixel rectangle, leaves if the clip misses it, and then
// usually has DrawShape ask GetSegment for numbered pieces, where an empty piece means there is
// nothing to draw. Handles use a separate numbering: 1 and 2 are the anchors and a negative handle
// is the whole study. Studies with levels share one array in which an entry of 0 or less is
// unused. The text study also owns a child edit window, which hands its content back through
// SetText when it commits.
bool IsNone(POINT point) { return point.x == NoHandle.x && point.y == NoHandle.y; }

// The right and bottom edges count as outside: with left 10 and right 20, x = 19 is a hit and x =
// 20 is not. A rectangle whose edges are swapped contains no point.
bool InsideRect(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

// ---- segment and straight line

CDrawLTrendLine::CDrawLTrendLine(int type, const RECT& box, CQVMinuteFigure* figure, bool load)
    : CDrawLine(type, box, figure) {
  // A derived class passes load = false to read its own property section instead of this one.
  if (load) LoadProperties("trendline");
}

POINT CDrawLTrendLine::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLTrendLine::GetHandleCursor(int handle) {
  // Handle 0 and numbers above 2 get a null cursor; only a negative handle, the whole line, gets
  // the move cursor.
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  return handle < 0 ? studytools::SystemCursor(IDC_SIZEALL) : nullptr;
}

int CDrawLTrendLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  return MoveAnchors(handle, x, y, view);
}

CMathBreakLine CDrawLTrendLine::GetSegment(int) { return ClipSegment(anchors.start, anchors.end, style_); }

void CDrawLTrendLine::DrawShape(CDC* dc) { DrawSegment(dc, GetSegment(0)); }

CDrawLLongLine::CDrawLLongLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLTrendLine(type, box, figure, false) {
  // Both ends are open, so the anchors give the direction of the line and not its ends.
  style_ |= StudyStyle::LeftOpen | StudyStyle::RightOpen;
  LoadProperties("LongLine");
}

int CDrawLLongLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  return MoveKeepingGrab(handle, x, y, view);
}

// ---- arrows

CDrawLArrow::CDrawLArrow(int type, const RECT& box, CQVMinuteFigure* figure) : CDrawLine(type, box, figure) {
  // The type chooses both the property section and, in Draw, the glyph; 30113 is the only type
  // treated as a down arrow.
  LoadProperties(type == 30113 ? "DownArrow" : "UpArrow");
}

void CDrawLArrow::Draw(CDC* dc, const RECT& clip) {
  if (!owner || !dc) return;
  RefreshRect();
  if (!Intersects(clip)) return;
  // the glyph stands at the first anchor, whatever the second
  rect_ = RECT{rect_.left, rect_.top, rect_.left + Width, rect_.top + Height};
  // Outlines relative to the top-left corner of the box, with the tip at x = 6. With dy added
  // below, the up tip lands at top + 0 + 4 and the down tip at top + 9 + 2 = top + 11.
  static const POINT up[7] = {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}};
  static const POINT down[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
  const bool isDown = typeId == 30113;
  const POINT* glyph = isDown ? down : up;
  const int dy = isDown ? 2 : 4;
  POINT points[7];
  for (int i = 0; i < 7; ++i) points[i] = POINT{glyph[i].x + rect_.left, glyph[i].y + rect_.top + dy};
  CBrush fill(pen.lopnColor);
  CPen outline(PS_SOLID, 1, pen.lopnColor);
  CBrush* oldBrush = dc->SelectObject(&fill);
  CPen* oldPen = dc->SelectObject(&outline);
  const int oldMode = dc->SetPolyFillMode(ALTERNATE);
  dc->Polygon(points, 7);
  dc->SetPolyFillMode(oldMode);
  // The old pen and brush go back before fill and outline are destroyed at the end of the method,
  // because a GDI object must not be deleted while a device context still holds it.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  if (IsActive()) DrawTracker(dc, 1, clip);
}

int CDrawLArrow::HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) {
  // A button release redraws the arrow through its owner before the hit is decided, whether or not
  // the point is on the arrow.
  if (view && view->lastMouseMessage == WM_LBUTTONUP && owner) owner->RedrawLineStudy(this, view);
  RECT box = rect_;
  // The box is rebuilt at the glyph's size because rect_ may still span both anchors if Draw has
  // not cut it down since the last refresh.
  box.right = box.left + Width;
  box.bottom = box.top + Height;
  if (InsideRect(box, x, y)) {
    // The hit point is kept as the grab position, and -1 reports a hit on the whole study rather
    // than on one handle.
    lastHit_ = POINT{x, y};
    return -1;
  }
  return CDrawLine::HitTestHandle(x, y, view, searching, recordOffset);
}

HCURSOR CDrawLArrow::GetHandleCursor(int handle) { return WholeBoxCursor(handle); }

int CDrawLArrow::MoveStudyHandle(int handle, int x, int y, CQVView* view) { return MoveWholeBox(handle, x, y, view); }

// ---- rectangle

CDrawLRect::CDrawLRect(int type, const RECT& box, CQVMinuteFigure* figure) : CDrawLine(type, box, figure) {
  LoadProperties("dwrect");
}

HCURSOR CDrawLRect::GetHandleCursor(int handle) {
  // Opposite handles share a cursor: the odd numbers take the diagonal ones, the even numbers the
  // vertical and horizontal ones.
  switch (handle) {
    case 1:
    case 5:
      return studytools::SystemCursor(IDC_SIZENWSE);
    case 2:
    case 6:
      return studytools::SystemCursor(IDC_SIZENS);
    case 3:
    case 7:
      return studytools::SystemCursor(IDC_SIZENESW);
    case 4:
    case 8:
      return studytools::SystemCursor(IDC_SIZEWE);
    default:
      return handle < 0 ? studytools::SystemCursor(IDC_SIZEALL) : nullptr;
  }
}

int CDrawLRect::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  // The handle is moved on a copy, so rect_ changes only through SetRect. When MoveRectHandle
  // declines, a negative handle still drags the whole rectangle by its anchors and any other
  // handle is refused with 0.
  RECT rect = rect_;
  if (!MoveRectHandle(rect, handle, x, y)) {
    if (handle >= 0) return 0;
    return MoveAnchors(handle, x, y, view);
  }
  SetRect(rect, view);
  return 1;
}

void CDrawLRect::DrawShape(CDC* dc) {
  // The outline consists of the odd pieces only; the even numbers are not asked for.
  for (int piece : {1, 3, 5, 7}) DrawSegment(dc, GetSegment(piece));
}

// ---- text

namespace {
constexpr UINT EditorId = 101;
constexpr DWORD EditorStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

// Strips the blanks at both ends and puts exactly one space in front: "  abc " becomes " abc", and
// a blank text becomes a single space.
CString Trimmed(const char* text) {
  CString shown(text);
  shown.Trim();
  return " " + shown;
}

SIZE TextExtent(CWnd* window, CFont* font, const CString& text) {
  // Estimate for when there is no live window to measure with: 8 pixels per character and 16 high,
  // so " abc" gives 32 by 16.
  SIZE size{static_cast<LONG>(text.GetLength()) * 8, 16};
  if (!window || !::IsWindow(window->GetSafeHwnd())) return size;
  CClientDC dc(window);
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  size = dc.GetTextExtent(text);
  if (old) dc.SelectObject(old);
  return size;
}
}  // namespace

CDrawLText::CDrawLText(int type, const RECT& box, CQVMinuteFigure* figure) : CDrawLine(type, box, figure) {
  memset(text_, 0, sizeof text_);
  // Copying one byte less than the buffer keeps the last zero of the memset as terminator, since
  // strncpy writes none when the source fills the space.
  strncpy(text_, Prompt, sizeof text_ - 1);
  LoadProperties("Text");
  keyView_ = nullptr;
}

CDrawLText::~CDrawLText() {
  if (editor_) {
    // Detaching comes first because destroying a focused window can send WM_KILLFOCUS, and the
    // Commit it triggers calls SetText through owner_, which is this half-destroyed study.
    editor_->Detach();
    if (::IsWindow(editor_->GetSafeHwnd())) editor_->DestroyWindow();
    delete editor_;
  }
}

// The layout is the base part, 4 reserved bytes and then the whole fixed-size text buffer. Both
// branches must keep this order and these sizes, or stored studies no longer load.
void CDrawLText::Serialize(CArchive& archive) {
  CDrawLine::Serialize(archive);
  if (archive.IsStoring()) {
    const int32_t reserved = 0;
    archive.Write(&reserved, 4);
    archive.Write(text_, TextSize);
  } else {
    archive.EnsureRead(&reserved_, 4);
    archive.EnsureRead(text_, TextSize);
    // The terminator is forced because the bytes read from the archive need not contain one, and
    // strlen and TextOut rely on it.
    text_[TextSize - 1] = 0;
  }
}

void CDrawLText::CopyFrom(const CLineStudy& source) {
  CDrawLine::CopyFrom(source);
  // Only another text study supplies a text; from a different kind the base part alone is taken.
  // The editor and keyView_ are not copied here, so each study keeps its own edit window.
  if (const auto* other = dynamic_cast<const CDrawLText*>(&source)) memcpy(text_, other->text_, sizeof text_);
}

void CDrawLText::Draw(CDC* dc, const RECT& clip) {
  if (!owner || !dc) return;
  RefreshRect();
  if (!Intersects(clip)) return;
  CFont* font = StudyFont();
  // The font must be selected before the text is measured, or the box would be sized for another
  // font.
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const SIZE extent = dc->GetTextExtent(text_, static_cast<int>(strlen(text_)));
  // The box is fitted to the text plus 16 pixels of width, whatever the second anchor says: a text
  // 60 pixels wide gives a box 76 wide. HitTestHandle tests against this rectangle.
  rect_ = RECT{rect_.left, rect_.top, rect_.left + extent.cx + 16, rect_.top + extent.cy};
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen drawing(pen.lopnStyle, pen.lopnWidth.x, pen.lopnColor);
  CPen* oldPen = dc->SelectObject(&drawing);
  DrawShape(dc);
  dc->SelectObject(oldPen);
  if (IsActive()) DrawTracker(dc, 1, clip);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void CDrawLText::DrawShape(CDC* dc) {
  const CString shown = Trimmed(text_);
  CMathBreakLine top = GetSegment(1);
  // An empty top edge leaves no position for the text, so nothing is drawn. Otherwise the text
  // starts one pixel below that edge.
  if (top.IsEmpty()) return;
  const COLORREF old = dc->SetTextColor(pen.lopnColor);
  dc->TextOut(top.x1, top.y1 + 1, shown);
  dc->SetTextColor(old);
}

void CDrawLText::DrawFrame(CDC* dc) {
  for (int piece : {1, 3, 5, 7}) DrawSegment(dc, GetSegment(piece));
}

void CDrawLText::DrawXor(CDC* dc, int penStyle) {
  if (!owner || !dc) return;
  // Style 5 stands for the study's own line style; any other value goes to the pen as it is.
  CPen drawing(penStyle == 5 ? pen.lopnStyle : penStyle, pen.lopnWidth.x, pen.lopnColor);
  CPen* oldPen = dc->SelectObject(&drawing);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  DrawShape(dc);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
}

int CDrawLText::HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) {
  if (InsideRect(rect_, x, y)) {
    lastHit_ = POINT{x, y};
    return -1;
  }
  // A search that misses the text ends a running edit, so clicking elsewhere keeps what was typed.
  // A hit inside the box has returned before this and leaves the editor open.
  if (searching && editor_ && ::IsWindow(editor_->GetSafeHwnd()) && editor_->IsEditing()) editor_->Commit();
  return CDrawLine::HitTestHandle(x, y, view, searching, recordOffset);
}

HCURSOR CDrawLText::GetHandleCursor(int handle) { return WholeBoxCursor(handle); }

int CDrawLText::MoveStudyHandle(int handle, int x, int y, CQVView* view) { return MoveWholeBox(handle, x, y, view); }

int CDrawLText::SetRect(const RECT& rect, CQVView* view) { return SetRectRedrawingPane(rect, view); }

int CDrawLText::OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) {
  // Remembered for SetText, which runs later from the editor and needs this view to place the box
  // and to choose the stock it saves under.
  keyView_ = view;
  RECT rect = rect_;
  switch (key) {
    case VK_LEFT:
      OffsetRect(&rect, -moveStep_, 0);
      return SetRect(rect, view);
    case VK_UP:
      OffsetRect(&rect, 0, -moveStep_);
      return SetRect(rect, view);
    case VK_RIGHT:
      OffsetRect(&rect, moveStep_, 0);
      return SetRect(rect, view);
    case VK_DOWN:
      OffsetRect(&rect, 0, moveStep_);
      return SetRect(rect, view);
    default:
      // Every key but the arrows reports 1, even one that BeginEdit ignores.
      BeginEdit(key, view);
      return 1;
  }
}

void CDrawLText::BeginEdit(UINT key, CQVView* view) {
  // These keys do not start an edit: Tab, Escape, the navigation block from Page Up (33) to Help
  // (47) with Insert and Delete, and the function keys F1 to F24 (135).
  if (key == VK_TAB || key == VK_ESCAPE || (key >= 33 && key <= 47) || (key >= VK_F1 && key <= 135)) return;
  if (!view || !::IsWindow(view->GetSafeHwnd())) return;
  CFont* font = StudyFont();
  const SIZE space = TextExtent(view, font, " ");
  // The editor is as wide as the text counted in spaces, but at least 18 spaces and at least the
  // present box. With a 4-pixel space, 30 characters ask for 120 pixels, and a box of 200 raises
  // that to 200.
  int width = std::max<int>(static_cast<int>(strlen(text_)) * space.cx, 18 * space.cx);
  width = std::max<int>(width, rect_.right - rect_.left);
  RECT box{rect_.left, rect_.top, rect_.left + width, rect_.top + space.cy};
  if (!editor_) {
    editor_ = new CDrawLEdit(this);
    if (!editor_->Create(EditorStyle, box, view, EditorId)) {
      // After a failed creation the pointer is cleared, so the next key tries again instead of
      // using a dead window.
      delete editor_;
      editor_ = nullptr;
      return;
    }
    if (font) editor_->SetFont(font, TRUE);
  }
  if (!(editor_->GetStyle() & WS_VISIBLE)) editor_->ShowWindow(SW_SHOW);
  editor_->BeginEditing();
  // The box is in logical coordinates while MoveWindow expects device pixels, so it is converted
  // for every edit, even when the editor already exists.
  const RECT device = view->LPtoDPRect(box);
  editor_->MoveWindow(&device, TRUE);
  // The prompt is only a placeholder: it is shown as an empty field so that the user need not
  // delete it. The comparison ignores case.
  editor_->SetWindowText(_stricmp(text_, Prompt) == 0 ? "" : text_);
  editor_->SetFocus();
  editor_->SetSel(0, -1);
  const int length = editor_->GetWindowTextLength();
  // Collapses the selection to the end of the text, so that the next character is appended and
  // does not replace everything.
  editor_->SetSel(length, length);
  // Set only once the editor is open; the early returns above leave the flag as it was.
  KeystrokeTaken() = true;
}

// A null or empty text is ignored, so emptying the editor keeps the old text. The argument must
// not point into text_, which is cleared before the copy; longer texts are cut to TextSize - 1
// bytes.
void CDrawLText::SetText(const char* text, CWnd* window) {
  if (!text || !*text) return;
  memset(text_, 0, sizeof text_);
  strncpy(text_, text, TextSize - 1);
  const SIZE extent = TextExtent(window, StudyFont(), Trimmed(text_));
  RECT box{rect_.left, rect_.top, rect_.left + extent.cx + 16, rect_.top + extent.cy};
  CQVView* view = keyView_ ? keyView_ : view_;
  SetRect(box, view);
  // The owner's studies are saved only if a key has reached this study before, since keyView_
  // supplies the stock to save under.
  if (keyView_ && owner) owner->SerializeLineStudies(keyView_->GetCurrentStock(), true);
}

void CDrawLText::ShowProperties(int handle, CQVView* view) {
  if (!owner || !view) return;
  // The entries point at the study's own fields and not at copies. The "Text" entry is a string
  // literal behind a const_cast and must not be written through.
  LineStudyItem items[] = {{32, this, 280},  {1, owner, 392},       {2, &pen, 16},  {3, const_cast<char*>("Text"), 4},
                           {16, &style_, 4}, {48, text_, TextSize}, {0, nullptr, 0}};
  view->ShowLineStudyProperties(items);
}

// Enter, Escape, Delete and any key pressed with Ctrl, Shift or Tab held are delivered straight to
// the edit control. Returning TRUE stops further processing, so they cannot act as accelerators of
// a parent window; FALSE leaves other keys on the normal route.
BOOL CDrawLEdit::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN) return FALSE;
  const UINT key = static_cast<UINT>(message->wParam);
  const bool held = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_TAB) < 0;
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_DELETE && !held) return FALSE;
  ::TranslateMessage(message);
  const bool multiLine = (GetStyle() & ES_MULTILINE) != 0;
  // In a multi-line editor Escape's key-down is swallowed, but TranslateMessage has already posted
  // its WM_CHAR, which is what WindowProc commits on.
  if (!(key == VK_ESCAPE && multiLine)) ::DispatchMessage(message);
  return TRUE;
}

void CDrawLEdit::Commit() {
  if (!editing_) return;
  // Cleared before anything else because hiding a focused window can send WM_KILLFOCUS, which
  // calls Commit again; the nested call then returns at once and the text is handed over only
  // once.
  editing_ = false;
  CString text;
  GetWindowText(text);
  ShowWindow(SW_HIDE);
  if (owner_) owner_->SetText(text, GetParent());
}

LRESULT CDrawLEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) {
    // The edit control handles the loss of focus first, so Commit hides a window that has finished
    // its own focus work.
    LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    Commit();
    return result;
  }
  // Escape commits just as Enter does; it does not restore the old text.
  if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    Commit();
    return CEdit::WindowProc(message, wParam, lParam);
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---- parallel lines

CDrawLParallelLine::CDrawLParallelLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLevelLine(type, box, figure) {
  style_ |= StudyStyle::LeftOpen | StudyStyle::RightOpen;
  // There are no built-in levels, so extra parallels beyond the first come only from the stored
  // "prline" levels.
  SetDefaultLevels(levels, nullptr, 0);
  LoadProperties("prline");
  LoadLevels("prline", levels, StudyLevelCount);
  distance = 20;
  // Index and value both at -1 mean that no point is stored yet; until there is one, the 20-pixel
  // distance places the parallel.
  point = LineAnchor{-1, -1};
}

// The distance is stored in pixels and the point in data coordinates. Both are kept because
// GetHandle(3) can derive either one from the other.
void CDrawLParallelLine::Serialize(CArchive& archive) {
  CDrawLevelLine::Serialize(archive);
  if (archive.IsStoring()) {
    archive.Write(&distance, 4);
    archive << point.index << point.value;
  } else {
    archive.EnsureRead(&distance, 4);
    archive >> point.index >> point.value;
  }
}

void CDrawLParallelLine::CopyFrom(const CLineStudy& source) {
  CDrawLevelLine::CopyFrom(source);
  if (const auto* other = dynamic_cast<const CDrawLParallelLine*>(&source)) {
    distance = other->distance;
    point = other->point;
  }
}

// Works on the pixel rectangle, so rect_ must be refreshed before distances are measured from this
// line.
CMathLine CDrawLParallelLine::BaseLine() {
  return CMathLine(POINT{rect_.left, rect_.top}, POINT{rect_.right, rect_.bottom});
}

// Asking for handle 3 changes state. While the study is inactive and a point is stored, distance
// is recomputed from the point, so the parallel follows its data when the scale changes; otherwise
// the point is recomputed from distance. The level handles stand at distance times their level: 20
// pixels and level 1.5 give 30.
POINT CDrawLParallelLine::GetHandle(int handle) {
  if (handle == 1 || handle == 2) return EndHandle(handle);
  CMathLine base = BaseLine();
  if (handle == 3) {
    if (!IsActive() && (point.index != -1 || point.value != -1)) {
      POINT at = DataToPixel(point);
      distance = static_cast<int32_t>(base.SignedDistance(at));
      return at;
    }
    POINT at = base.Perpendicular(nullptr).PointAtDistance(distance, nullptr);
    point = PixelToData(at);
    return at;
  }
  const int k = handle - 4;
  if (k < 0 || k >= StudyLevelCount || levels[k] <= 0) return NoHandle;
  return base.Perpendicular(nullptr).PointAtDistance(static_cast<int>(distance * levels[k]), nullptr);
}

HCURSOR CDrawLParallelLine::GetHandleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  if (handle < 0) return studytools::SystemCursor(IDC_SIZEALL);
  return studytools::SystemCursor(IDC_SIZENS);
}

int CDrawLParallelLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (!owner || !InsideRect(owner->GetLineStudyPlotRect(), x, y)) return 0;
  if (handle == 1 || handle == 2) return MoveAnchors(handle, x, y, view);
  if (handle < 0) return MoveKeepingGrab(handle, x, y, view);
  CMathLine base = BaseLine();
  if (handle == 3) {
    // Distance and point are set together so that they agree, whichever of the two GetHandle(3)
    // starts from next.
    distance = static_cast<int32_t>(base.SignedDistance(POINT{x, y}));
    point = PixelToData(POINT{x, y});
    RedrawPane(view);
    return 1;
  }
  const int k = handle - 4;
  // A distance of 0 is refused because the new level is a quotient by it. With distance 20, a
  // pointer 30 pixels from the base line gives level 1.5.
  if (k < 0 || k >= StudyLevelCount || levels[k] <= 0 || distance == 0) return 0;
  levels[k] = base.SignedDistance(POINT{x, y}) / distance;
  RedrawPane(view);
  return 1;
}

CMathBreakLine CDrawLParallelLine::GetSegment(int piece) {
  // Pieces 1 and 2 are the same base line. The other pieces run through the handle of the same
  // number, parallel to it.
  if (piece == 1 || piece == 2) return ClipSegment(anchors.start, anchors.end, style_);
  const POINT at = GetHandle(piece);
  if (IsNone(at)) return CMathBreakLine();
  CMathLine line(at, BaseLine().Slope());
  // A vertical base has no finite slope, so DBL_MAX stands in for it.
  if (BaseLine().IsVertical()) line = CMathLine(at, DBL_MAX);
  POINT first{}, second{};
  // Fewer than two crossings with the plot's border leave no visible stretch.
  if (line.ClipToRect(PlotRect(), first, second) < 2) return CMathBreakLine();
  return CMathBreakLine(first, second);
}

void CDrawLParallelLine::DrawShape(CDC* dc) {
  const int count = GetHandleCount();
  // The ascending order matters: piece 3 goes through GetHandle(3), which may update distance, and
  // the level pieces after it are placed with that distance.
  for (int piece = 1; piece <= count; ++piece) DrawSegment(dc, GetSegment(piece));
}

void CDrawLParallelLine::Draw(CDC* dc, const RECT& clip) {
  if (!owner || !dc) return;
  RefreshRect();
  if (!Intersects(clip)) return;
  CPen drawing(pen.lopnStyle, pen.lopnWidth.x, pen.lopnColor);
  CPen* oldPen = dc->SelectObject(&drawing);
  DrawShape(dc);
  dc->SelectObject(oldPen);
  if (IsActive()) DrawTracker(dc, 1, clip);
}

int CDrawLParallelLine::SetRect(const RECT& rect, CQVView* view) {
  const int changed = SetRectRedrawingPane(rect, view);
  if (changed) RefreshRect();
  return changed;
}

int CDrawLParallelLine::OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) {
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT:
      dx = -moveStep_;
      break;
    case VK_RIGHT:
      dx = moveStep_;
      break;
    case VK_UP:
      dy = -moveStep_;
      break;
    case VK_DOWN:
      dy = moveStep_;
      break;
    default:
      return CDrawLevelLine::OnKey(key, repeat, flags, view);
  }
  // The pixel position is taken before the base class handles the key, so the step is added to
  // where the point stood before the move. The point is written back only if the base took the key
  // and a point is stored.
  POINT at = DataToPixel(point);
  const int result = CDrawLevelLine::OnKey(key, repeat, flags, view);
  if (result && owner && (point.index != -1 || point.value != -1)) point = PixelToData(POINT{at.x + dx, at.y + dy});
  return result;
}

// ---- percent, wave band and golden section

CDrawLPercentLine::CDrawLPercentLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLevelLine(type, box, figure) {
  style_ |= StudyStyle::LeftOpen | StudyStyle::RightOpen;
  // The wave band and golden section classes run this constructor with their own types; the test
  // keeps them from loading the percent settings before their own.
  if (type == 30102) {
    static const double defaults[] = {0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875};
    SetDefaultLevels(levels, defaults, 9);
    LoadProperties("PercentLine");
    LoadLevels("PercentLine", levels, StudyLevelCount);
  }
}

CDrawLWaveBandLine::CDrawLWaveBandLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLPercentLine(type, box, figure) {
  static const double defaults[] = {0.25, 0.33, 0.5};
  SetDefaultLevels(levels, defaults, 3);
  LoadProperties("bdline");
  LoadLevels("bdline", levels, StudyLevelCount);
}

CDrawLGoldenLine::CDrawLGoldenLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLPercentLine(type, box, figure) {
  static const double defaults[] = {0.236, 0.382, 0.5, 0.618, 1.618, 2.618};
  SetDefaultLevels(levels, defaults, 6);
  LoadProperties("GoldenLine");
  LoadLevels("GoldenLine", levels, StudyLevelCount);
}

void CDrawLPercentLine::SpreadAnchors() {
  // With equal indexes every horizontal level would shrink to a single point, so the end anchor
  // moves on by one: 40 and 40 become 40 and 41. The stored anchor itself is changed.
  if (anchors.end.index == anchors.start.index) anchors.end.index = anchors.start.index + 1;
}

CMathBreakLine CDrawLPercentLine::GetSegment(int piece) {
  SpreadAnchors();
  const double x1 = anchors.start.index, x2 = anchors.end.index;
  const double y1 = anchors.start.value, y2 = anchors.end.value;
  double y = 0;
  if (piece == 1) y = y1;
  else if (piece == 2) y = y2;
  else if (piece >= 3 && piece <= 14 && levels[piece - 3] > 0) y = y1 + (y2 - y1) * levels[piece - 3];
  else return CMathBreakLine();
  return ClipSegment(LineAnchor{x1, y}, LineAnchor{x2, y}, style_);
}

POINT CDrawLPercentLine::GetHandle(int handle) {
  if (handle == 1 || handle == 2) return EndHandle(handle);
  const int k = handle - FirstLevelHandle();
  if (k < 0 || k >= StudyLevelCount || levels[k] <= 0) return NoHandle;
  // The handle lies on the line joining the anchors, not at the end of its level line: from (10,
  // 100) to (30, 200), level 0.5 is at (20, 150).
  const double x = anchors.start.index + (anchors.end.index - anchors.start.index) * levels[k];
  const double y = anchors.start.value + (anchors.end.value - anchors.start.value) * levels[k];
  const POINT at = DataToPixel(LineAnchor{x, y});
  // only where the anchors' line is visible
  CMathBreakLine visible = ClipSegment(anchors.start, anchors.end, 0);
  if (visible.IsEmpty()) return NoHandle;
  if (at.x < std::min(visible.x1, visible.x2) || at.x > std::max(visible.x1, visible.x2) ||
      at.y < std::min(visible.y1, visible.y2) || at.y > std::max(visible.y1, visible.y2))
    return NoHandle;
  return at;
}

HCURSOR CDrawLPercentLine::GetHandleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  if (handle < 0) return studytools::SystemCursor(IDC_SIZEALL);
  if (handle == 3) return studytools::SystemCursor(IDC_ARROW);
  if (handle >= 4 && handle <= 15 && levels[handle - 4] > 0) return studytools::SystemCursor(IDC_SIZENS);
  return nullptr;
}

int CDrawLPercentLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (handle == 1 || handle == 2 || handle < 0) return MoveAnchors(handle, x, y, view);
  // Level k is handle k + 4 here but piece k + 3 in GetSegment, so the two numbers must not be
  // interchanged.
  const int k = handle - 4;
  if (k < 0 || k >= StudyLevelCount || levels[k] <= 0) return 0;
  const int y1 = rect_.top, y2 = rect_.bottom;
  // The pointer must lie strictly between the anchors, which keeps a dragged level between 0 and 1
  // and avoids a division by zero. With top 100 and bottom 300, y = 150 gives -50 / -200 = 0.25.
  if (y1 == y2 || y <= std::min(y1, y2) || y >= std::max(y1, y2)) return 0;
  levels[k] = static_cast<double>(y1 - y) / (y1 - y2);
  RedrawPane(view);
  return 1;
}

CString CDrawLPercentLine::LabelOf(double level) const {
  CString text;
  text.Format("%.2f%%", level * 100);
  return text;
}

// Shows the plain ratio where the base class shows a percentage: 0.382 reads "0.382" here and
// "38.20%" there.
CString CDrawLGoldenLine::LabelOf(double level) const {
  CString text;
  text.Format("%.3f", level);
  return text;
}

void CDrawLPercentLine::DrawShape(CDC* dc) {
  const int count = GetHandleCount();
  const bool labels = LabelsShown();
  for (int piece = 1; piece <= count; ++piece) {
    CMathBreakLine segment = GetSegment(piece);
    if (segment.IsEmpty()) continue;
    // Pieces 1 and 2 are the lines through the anchors and have no level; leaving them out also
    // keeps the index piece - 3 from going negative.
    const bool labelled = labels && piece >= 3;
    RECT box{std::min(segment.x1, segment.x2), segment.y1 - 20, std::min(segment.x1, segment.x2) + 60, segment.y1};
    // LabelFirst decides the stacking: a label drawn first lies under its line, one drawn
    // afterwards lies over it. The box is 60 by 20 pixels above the line's left end.
    if (labelled && LabelFirst()) DrawLabel(dc, LabelOf(levels[piece - 3]), box);
    DrawSegment(dc, segment);
    if (labelled && !LabelFirst()) DrawLabel(dc, LabelOf(levels[piece - 3]), box);
  }
}

HCURSOR CDrawLGoldenLine::GetHandleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  if (handle == 3) return studytools::SystemCursor(IDC_ARROW);
  return studytools::SystemCursor(IDC_SIZEALL);
}

int CDrawLGoldenLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (handle == 1 || handle == 2) return MoveAnchors(handle, x, y, view);
  // Levels cannot be dragged one by one here: any handle but the two anchors moves the whole
  // study.
  return MoveAnchors(-1, x, y, view);
}

// ---- speed resistance lines

CDrawLSpeedLine::CDrawLSpeedLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLevelLine(type, box, figure) {
  style_ |= StudyStyle::RightOpen;
  static const double defaults[] = {0.5, 0.75};
  SetDefaultLevels(levels, defaults, 2);
  LoadProperties("IvrelSpeedLine");
  LoadLevels("IvrelSpeedLine", levels, StudyLevelCount);
}

POINT CDrawLSpeedLine::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLSpeedLine::GetHandleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  return handle < 0 ? studytools::SystemCursor(IDC_SIZEALL) : nullptr;
}

// Uses the same piece numbers as the Gann box, with those of the box and grid left empty. With two
// levels, pieces 9 and 10 are the level rays and 13 is the line through both anchors. A ray ends
// at the second anchor's index: from 10 to 20, level 0.75 passes through 17.5 there.
CMathBreakLine CDrawLSpeedLine::GetSegment(int piece) {
  const int n = PositiveLevels();
  const LineAnchor& p = anchors.start;
  const LineAnchor& q = anchors.end;
  if (piece == 4 * n + 5) return ClipSegment(p, q, style_);
  if (piece >= 2 * n + 5 && piece <= 3 * n + 4) {
    const double level = levels[piece - 2 * n - 5];
    return ClipSegment(p, LineAnchor{q.index, p.value + (q.value - p.value) * level}, style_);
  }
  return CMathBreakLine();
}

void CDrawLSpeedLine::DrawShape(CDC* dc) {
  const int count = GetHandleCount();
  // The line through the anchors is piece 4n + 5, so GetHandleCount must reach that number for it
  // to be drawn.
  for (int piece = 0; piece <= count; ++piece) DrawSegment(dc, GetSegment(piece));
}

// ---- Gann box and fans

CDrawLGannLine::CDrawLGannLine(int type, const RECT& box, CQVMinuteFigure* figure) : CDrawLevelLine(type, box, figure) {
  style_ |= StudyStyle::RightOpen;
  LoadProperties("spline");
  static const double defaults[] = {0.125, 0.25, 0.333, 0.5};
  SetDefaultLevels(levels, defaults, 4);
  LoadLevels("spline", levels, StudyLevelCount);
}

POINT CDrawLGannLine::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLGannLine::GetHandleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  if (handle < 0) return studytools::SystemCursor(IDC_SIZEALL);
  return studytools::SystemCursor(IDC_ARROW);
}

int CDrawLGannLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  // Every drag, of the whole box too, is refused while the pointer is outside the plot.
  if (!owner || !InsideRect(owner->GetLineStudyPlotRect(), x, y)) return 0;
  return MoveAnchors(handle, x, y, view);
}

// With n used levels the pieces run: 4 sides, n horizontals, n verticals, n rays to the far
// vertical side, n rays to the far horizontal side, and the diagonal. For n = 4 that is 1 to 4, 5
// to 8, 9 to 12, 13 to 16, 17 to 20 and 21. The used levels must be the first n entries, as they
// are indexed from 0.
CMathBreakLine CDrawLGannLine::GetSegment(int piece) {
  const int n = PositiveLevels();
  const double x1 = anchors.start.index, y1 = anchors.start.value;
  const double x2 = anchors.end.index, y2 = anchors.end.value;
  auto at = [](double x, double y) { return LineAnchor{x, y}; };
  switch (piece) {
    case 1:
      // Sides, grid and diagonal pass 0 instead of style_, so the open-end style applies to the
      // rays alone.
      return ClipSegment(at(x1, y1), at(x2, y1), 0);
    case 2:
      return ClipSegment(at(x2, y1), at(x2, y2), 0);
    case 3:
      return ClipSegment(at(x2, y2), at(x1, y2), 0);
    case 4:
      return ClipSegment(at(x1, y2), at(x1, y1), 0);
    default:
      break;
  }
  if (piece >= 5 && piece <= n + 4) {
    const double y = y1 + (y2 - y1) * levels[piece - 5];
    return ClipSegment(at(x1, y), at(x2, y), 0);
  }
  if (piece >= n + 5 && piece <= 2 * n + 4) {
    const double x = x1 + (x2 - x1) * levels[piece - n - 5];
    return ClipSegment(at(x, y1), at(x, y2), 0);
  }
  if (piece >= 2 * n + 5 && piece <= 3 * n + 4)
    return ClipSegment(at(x1, y1), at(x2, y1 + (y2 - y1) * levels[piece - 2 * n - 5]), style_);
  // These rays aim at the side at y2: for x from 0 to 40, level 0.25 passes through (10, y2).
  if (piece >= 3 * n + 5 && piece <= 4 * n + 4)
    return ClipSegment(at(x1, y1), at(x1 + (x2 - x1) * levels[piece - 3 * n - 5], y2), style_);
  if (piece == 4 * n + 5) return ClipSegment(at(x1, y1), at(x2, y2), 0);
  return CMathBreakLine();
}

void CDrawLGannLine::DrawShape(CDC* dc) {
  const int count = GetHandleCount();
  for (int piece = 1; piece <= count; ++piece) DrawSegment(dc, GetSegment(piece));
}
