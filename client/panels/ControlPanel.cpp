/*
 * Arranges child dialogs in a scrolling grid and lets the mouse reorder them, pull them out into
 * floating windows and dock them again. A block handles its own mouse input: it writes itself into
 * the panel's drag and selection state through pointers set by Attach, then forwards the message
 * to the panel. The panel keeps docked blocks in list order, which is also their grid order, and
 * floating ones in a second list. Docked rectangles are in client coordinates and floating ones in
 * screen coordinates. Each change of the docked set made by a drag ends in a new layout or a swap
 * of two places.
 */
#include "client/panels/ControlPanel.h"

#include <algorithm>

#include "client/controls/SchemeLink.h"
#include "client/foundation/MyLog.h"

namespace {

constexpr int kWheelUnits = 3;
constexpr int kThumbTrack = 5;  // SB_THUMBTRACK
const CRect kSelectionMark(0, 0, 100, 24);

// Division rounded up, with 0 for zero or negative values: 45 in steps of 20 gives 3.
int CeilDiv(int value, int step) { return value <= 0 ? 0 : (value + step - 1) / step; }

// Finds a slot by the address of its block and returns the list's end when there is none, so
// callers compare with end() before they use the result.
std::list<BlockSlot>::iterator FindSlot(std::list<BlockSlot>& slots, const CControlWnd* block) {
  return std::find_if(slots.begin(), slots.end(), [&](const BlockSlot& s) { return s.block == block; });
}

bool Alive(const CWnd* wnd) { return wnd && ::IsWindow(wnd->GetSafeHwnd()); }

}  // namespace

// ---- the block ----

BEGIN_MESSAGE_MAP(CControlWnd, CBaseDialog)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CControlWnd::CControlWnd(UINT templateId, CWnd* parent)
    : CBaseDialog(templateId, parent, false), m_bkColor(SchemeColor("BlockBk")), m_textColor(SchemeColor("clrText")) {}

CControlWnd::~CControlWnd() {
  if (m_bkBrush) ::DeleteObject(m_bkBrush);
}

BOOL CControlWnd::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The brush belongs to the block; an earlier one is freed first so that a second initialisation
  // does not leak it.
  if (m_bkBrush) ::DeleteObject(m_bkBrush);
  m_bkBrush = ::CreateSolidBrush(m_bkColor);
  return TRUE;
}

// The block enters itself as dragged and selected before it posts the message, because the panel's
// handler looks up m_drag.block. The position is sent as 0, as the panel reads the cursor itself.
// The capture keeps moves coming to this block once the cursor has left it.
void CControlWnd::OnLButtonDown(UINT flags, CPoint point) {
  m_pressed = true;
  if (m_dragBlockRef) *m_dragBlockRef = this;
  if (m_selectedBlockRef) *m_selectedBlockRef = this;
  if (Alive(m_panelWnd)) m_panelWnd->PostMessage(WM_LBUTTONDOWN, flags, 0);
  SetCapture();
  CBaseDialog::OnLButtonDown(flags, point);
}

void CControlWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_pressed && Alive(m_panelWnd)) {
    // Only a move with the button down starts a drag, so a plain click reaches the panel's
    // button-up handler with the flag still false and moves nothing.
    if (m_draggingRef && !*m_draggingRef) *m_draggingRef = true;
    CPoint screen = point;
    ClientToScreen(&screen);
    m_panelWnd->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(screen.x, screen.y));
  }
  CBaseDialog::OnMouseMove(flags, point);
}

void CControlWnd::OnLButtonUp(UINT flags, CPoint point) {
  m_pressed = false;
  if (m_selectedBlockRef) *m_selectedBlockRef = this;
  if (Alive(m_panelWnd)) m_panelWnd->PostMessage(WM_LBUTTONUP, flags, 0);
  ReleaseCapture();
  CBaseDialog::OnLButtonUp(flags, point);
}

void CControlWnd::OnRButtonUp(UINT, CPoint) {
  if (m_selectedBlockRef) *m_selectedBlockRef = this;
  if (Alive(m_panelWnd)) m_panelWnd->PostMessage(WM_RBUTTONUP, reinterpret_cast<WPARAM>(this), 0);
}

void CControlWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_selectedBlockRef) *m_selectedBlockRef = this;
  CBaseDialog::OnLButtonDblClk(flags, point);
}

BOOL CControlWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (Alive(m_panelWnd))
    m_panelWnd->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)), MAKELPARAM(point.x, point.y));
  return TRUE;
}

BOOL CControlWnd::OnEraseBkgnd(CDC* dc) {
  return BOOL(::DefWindowProc(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), 0));
}

// The base class handler runs first and its brush is dropped, so the colours set after it win. The
// returned brush has to outlive the painting, which is why it is a member and not made here.
HBRUSH CControlWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CBaseDialog::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_textColor);
  dc->SetBkColor(m_bkColor);
  return m_bkBrush;
}

// ---- the panel ----

BEGIN_MESSAGE_MAP(CControlPanel, CBaseDialog)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CControlPanel::CControlPanel(CWnd* parent) : CBaseDialog(kEmptyChildDialogTemplate, parent, false) {}

// The panel owns the blocks still in its lists and deletes them. Floating blocks are no longer
// children of the panel, so their windows would not go away with its window and are destroyed here
// explicitly.
CControlPanel::~CControlPanel() {
  for (std::list<BlockSlot>* slots : {&m_floating, &m_docked}) {
    for (BlockSlot& slot : *slots) {
      if (Alive(slot.block)) slot.block->DestroyWindow();
      delete slot.block;
    }
    slots->clear();
  }
}

BOOL CControlPanel::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_bar.SetBarType(SB_VERT);
  m_bar.SetDrawFlags(CDrawScrollBar::kDrawWindow);
  m_bar.AttachWindow(m_hWnd, m_hWnd);
  ApplyColors();
  return TRUE;
}

void CControlPanel::ApplyColors() {
  m_bar.SetThirdBrushColor(SchemeColor("ScrollBarBk"));
  m_bar.SetSecondBrushColor(SchemeColor("ScrollBarSpin"));
  m_bar.SetFirstBrushColor(RGB(180, 180, 180));
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

// Swallows Enter and Escape, which dialog handling would otherwise turn into OK and Cancel.
BOOL CControlPanel::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
      (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
    return TRUE;
  return CBaseDialog::PreTranslateMessage(msg);
}

int CControlPanel::ClientWidth() const {
  CRect client;
  GetClientRect(&client);
  return client.Width();
}

int CControlPanel::ClientHeight() const {
  CRect client;
  GetClientRect(&client);
  return client.Height();
}

// Gives the block pointers to the panel's own members, so the block changes the drag and selection
// state directly. These pointers are valid only as long as the panel lives. The block must not be
// null; both callers check that.
void CControlPanel::Attach(CControlWnd* block) {
  if (Alive(block)) block->SetParent(this);
  block->SetPanelWnd(this);
  block->SetDraggingFlagRef(&m_dragging);
  block->SetDragBlockRef(&m_drag.block);
  block->SetSelectedBlockRef(&m_selected.block);
}

void CControlPanel::AddBlock(CControlWnd* block) {
  if (!block) return;
  Attach(block);
  m_docked.push_back(BlockSlot{block, CRect(), CRect()});
  if (m_docked.size() == 1) {
    SelectBlock(m_docked.front());
    m_selected = m_docked.front();
  }
  if (m_hWnd) LayoutBlocks(ClientWidth());
}

// Forgets the block in both lists and in the drag and selection state, so no stale pointer
// remains. Window and object are left alone, and the panel's destructor no longer deletes them.
void CControlPanel::RemoveBlock(CControlWnd* block) {
  const auto docked = FindSlot(m_docked, block);
  if (docked != m_docked.end()) m_docked.erase(docked);
  const auto floating = FindSlot(m_floating, block);
  if (floating != m_floating.end()) m_floating.erase(floating);
  if (m_drag.block == block) m_drag = BlockSlot();
  if (m_selected.block == block) m_selected = BlockSlot();
}

void CControlPanel::ReplaceBlock(CControlWnd* oldBlock, CControlWnd* newBlock) {
  if (!newBlock) return;
  Attach(newBlock);
  const auto slot = FindSlot(m_docked, oldBlock);
  if (slot != m_docked.end()) slot->block = newBlock;
  if (m_selected.block == oldBlock) m_selected.block = newBlock;
  if (m_docked.size() == 1) {
    SelectBlock(m_docked.front());
    m_selected = m_docked.front();
  }
  if (m_hWnd) LayoutBlocks(ClientWidth());
}

// Takes effect on the blocks at the next LayoutBlocks; here the panel is only repainted.
void CControlPanel::SetBlockSize(int width, int height) {
  m_blockWidth = width;
  m_blockHeight = height;
  if (m_hWnd) Invalidate();
}

int CControlPanel::ColumnCount(int width) const {
  // Columns of n blocks have only n - 1 gaps, so one gap is added before dividing. With width 640,
  // margin 10, gap 10 and block width 200 this is (640 + 10 - 20) / 210 = 3. A panel too narrow
  // for one block still gets one column, which also keeps the divisions in LayoutBlocks valid.
  const int columns = (width + m_gapX - 2 * m_marginX) / (m_blockWidth + m_gapX);
  return std::max(columns, 1);
}

// Assigns places in list order, row by row, starting from the scroll offset so that a scrolled
// panel stays scrolled. The start rectangle, from which a drag is measured, is reset along with
// the current one. Rows are rounded up: 7 blocks in 3 columns need (7 + 2) / 3 = 3 rows.
void CControlPanel::LayoutBlocks(int width) {
  const int columns = ColumnCount(width);
  const int count = int(m_docked.size());
  const int rows = (count + columns - 1) / columns;
  int x = m_marginX + m_scrollX;
  int y = m_marginY + m_scrollY;
  int placed = 0;
  for (BlockSlot& slot : m_docked) {
    slot.rect = CRect(x, y, x + m_blockWidth, y + m_blockHeight);
    slot.startRect = slot.rect;
    if (Alive(slot.block)) slot.block->MoveWindow(slot.rect, TRUE);
    x += m_blockWidth + m_gapX;
    if (++placed % columns == 0) {
      x = m_marginX + m_scrollX;
      y += m_blockHeight + m_gapY;
    }
  }
  m_columns = columns;
  m_content = CSize((m_blockWidth + m_gapX) * columns + 2 * m_marginX, (m_blockHeight + m_gapY) * rows + 2 * m_marginY);
  UpdateScrollBars();
}

void CControlPanel::UpdateScrollBars() {
  if (!m_hWnd) return;
  const int height = ClientHeight();
  const bool needed = height < m_content.cy;
  if (needed != (m_bar.IsShown() != FALSE)) {
    // The shown flag has to change before the frame is recalculated, because OnNcCalcSize reads it
    // to reserve the bar's strip. The resize this causes may come back here through OnSize; the
    // flag then already matches and the recursion ends.
    m_bar.SetShown(needed ? TRUE : FALSE);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    PlaceScrollBar();
  }
  const int clientHeight = ClientHeight();
  // The vertical offset is zero or negative, so the client height less the offset is the lowest
  // content line in view. It extends the range when the view reaches past the content, which keeps
  // the current position valid.
  const int range = std::max<int>(m_content.cy, clientHeight - m_scrollY);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (clientHeight < range) {
    info.nPage = UINT(clientHeight / kScrollStep);
    info.nMin = 0;
    // Chosen so that nMax - nPage + 1, the last position reachable, equals the hidden height in
    // steps rounded up. With 100 hidden pixels, a client height of 300 and a step of 20, the page
    // is 15, nMax is 5 - 1 + 15 = 19 and the last position is 5.
    info.nMax = CeilDiv(range - clientHeight, kScrollStep) - 1 + int(info.nPage);
  }
  info.nPos = CeilDiv(-m_scrollY, kScrollStep);
  m_bar.SetScrollInfo(&info);
  if (m_bar.IsShown()) m_bar.Draw(nullptr, m_bar.ThumbOffsetFromPos(info.nPos));
}

void CControlPanel::PlaceScrollBar() {
  if (!m_bar.IsShown()) return;
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  CRect window;
  GetWindowRect(&window);
  CRect bar(client.right, client.top, client.right + kScrollBarWidth, client.bottom);
  // The bar lies in the non-client strip right of the client area, so its rectangle is measured
  // from the window's corner and not from the client's.
  bar.OffsetRect(-window.left, -window.top);
  m_bar.SetBarRect(&bar);
}

void CControlPanel::CloseGapOnGrow() {
  if (m_content.cx <= 0 || m_content.cy <= 0 || m_scrollY >= 0) return;
  const int height = ClientHeight();
  if (height - m_scrollY < m_content.cy + kScrollStep) return;
  // Pulls the content down by the empty space below it, but never past its top. Content 1000,
  // height 500 and offset -600 show down to 1100; the gap is min(100, 600) = 100 and the new
  // offset -500.
  const int gap = std::min(height - m_scrollY - m_content.cy, -m_scrollY);
  ScrollContentTo(-(m_scrollY + gap));
}

// Moves the content so that it starts `offsetY` pixels above the top; the
// stored rectangles move with the windows, so drops and returns use the
// places the customer sees.
void CControlPanel::ScrollContentTo(int offsetY) {
  const int dy = -offsetY - m_scrollY;
  if (dy == 0) return;
  // ScrollWindow moves the child windows too, so the docked blocks need no MoveWindow; only the
  // stored rectangles have to follow.
  ScrollWindow(0, dy);
  m_scrollY = -offsetY;
  for (BlockSlot& slot : m_docked) {
    slot.rect.OffsetRect(0, dy);
    slot.startRect.OffsetRect(0, dy);
  }
  // m_drag is a copy of the slot, so the loop above does not reach it. A floating block keeps
  // screen coordinates and does not scroll.
  if (m_drag.block && m_drag.block->IsDocked()) {
    m_drag.rect.OffsetRect(0, dy);
    m_drag.startRect.OffsetRect(0, dy);
  }
}

// The layout comes first because the new width decides the content height that CloseGapOnGrow
// compares with. The scroll bar is updated again at the end, since closing a gap changes the
// offset.
void CControlPanel::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutBlocks(cx);
  PlaceScrollBar();
  CloseGapOnGrow();
  UpdateScrollBars();
}

void CControlPanel::OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params) {
  CBaseDialog::OnNcCalcSize(calcValid, params);
  // The first rectangle is the proposed client area; cutting its right side leaves the strip in
  // which the bar is drawn.
  if (m_bar.IsShown() && params) params->rgrc[0].right -= kScrollBarWidth;
}

void CControlPanel::OnVScroll(int code, int track) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  m_bar.GetScrollInfo(&info);
  bool known = false;
  const int position = ScrollCodePosition(info, code, track, &known);
  if (!known) return;
  if (position == info.nPos) return;
  info.nPos = position;
  info.fMask = SIF_ALL;
  m_bar.SetScrollInfo(&info);
  // Scroll positions count steps, not pixels, so the position is multiplied by the step height.
  ScrollContentTo(position * kScrollStep);
  if (m_bar.IsShown()) m_bar.Draw(nullptr, m_bar.ThumbOffsetFromPos(position));
}

void CControlPanel::OnWheel(short delta) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  m_bar.GetScrollInfo(&info);
  // The same last position that UpdateScrollBars builds into nMax. From position 4 with a last
  // position of 5, a turn down asks for 7 and is held at 5.
  const int last = info.nMax - int(info.nPage) + 1;
  const bool up = delta > 0;
  if (up ? info.nPos <= info.nMin : info.nPos >= last) return;
  int position = info.nPos + (up ? -kWheelUnits : kWheelUnits);
  position = std::max(info.nMin, std::min(position, std::max(info.nMin, last)));
  // Goes through WM_VSCROLL as a thumb move, so wheel and bar share the code that stores the
  // position and moves the content.
  SendMessage(WM_VSCROLL, MAKEWPARAM(kThumbTrack, position), 0);
}

LRESULT CControlPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) {
    OnVScroll(LOWORD(wParam), short(HIWORD(wParam)));
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
  }
  if (message == WM_MOUSEWHEEL) {
    OnWheel(short(HIWORD(wParam)));
    return 0;
  }
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

// Keeps at most one block marked across both lists and repaints just the mark's area. A slot
// without a block clears the mark. m_selected is not touched, so callers that need it set it
// themselves.
void CControlPanel::SelectBlock(const BlockSlot& slot) {
  for (std::list<BlockSlot>* slots : {&m_docked, &m_floating})
    for (BlockSlot& other : *slots)
      if (other.block != slot.block && Alive(other.block) && other.block->IsSelected()) {
        other.block->SetSelected(false);
        other.block->InvalidateRect(kSelectionMark);
      }
  if (!slot.block) return;
  slot.block->SetSelected(true);
  if (Alive(slot.block)) slot.block->InvalidateRect(kSelectionMark);
}

void CControlPanel::OnLButtonDown(UINT flags, CPoint point) {
  if (m_drag.block && !m_locked) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_dragStart = cursor;
    std::list<BlockSlot>& slots = m_drag.block->IsDocked() ? m_docked : m_floating;
    const auto slot = FindSlot(slots, m_drag.block);
    // The block has filled in only the pointer; copying the whole slot brings the rectangles from
    // which the drag is measured.
    if (slot != slots.end()) m_drag = *slot;
    SelectBlock(m_drag);
  }
  SetFocus();
  CBaseDialog::OnLButtonDown(flags, point);
}

void CControlPanel::OnMouseMove(UINT flags, CPoint point) {
  if (m_locked || !m_dragging || !m_drag.block) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const CPoint delta = cursor - m_dragStart;
  if (delta.x == 0 && delta.y == 0) return;
  // Each move is measured from the press point and applied to the start rectangle, so rounding or
  // skipped moves cannot add up. The same difference serves both client and screen rectangles.
  CRect moved = m_drag.startRect;
  moved.OffsetRect(delta);
  CControlWnd* block = m_drag.block;
  if (block->IsDocked()) {
    CRect client;
    GetClientRect(&client);
    CRect common;
    const bool touches = common.IntersectRect(&moved, &client) != FALSE;
    const bool inside = common == moved;
    // A docked block that crosses the panel's edge is turned into a floating window.
    if (touches && !inside) {
      CRect screen = moved;
      ClientToScreen(&screen);
      // The drag's full distance is added again at the next move, so the floating slot stores the
      // start place, not the current one. With the panel at 400, a start at 50 and a distance of
      // 30, 480 is put back to 450; the next move at 31 gives 481.
      screen.OffsetRect(-delta.x, -delta.y);
      FloatBlock(block, screen);
      m_drag = m_floating.back();
      return;
    }
    block->MoveWindow(moved, TRUE);
  } else {
    block->SetWindowPos(nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_drag.rect = moved;
}

void CControlPanel::FloatBlock(CControlWnd* block, const CRect& screenRect) {
  // The size is read from the window, as only the position of screenRect is used to place it.
  CRect size;
  block->GetWindowRect(&size);
  block->ModifyStyle(WS_CHILD, WS_POPUP);
  block->SetParent(nullptr);
  block->SetDocked(false);
  ::SetWindowPos(block->m_hWnd, HWND_TOPMOST, screenRect.left, screenRect.top, size.Width(), size.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_floating.push_back(BlockSlot{block, screenRect, screenRect});
  const auto slot = FindSlot(m_docked, block);
  if (slot != m_docked.end()) {
    m_docked.erase(slot);
  } else {
    CMyLog::Instance().Log("CControlPanel::FloatBlock", __LINE__, 1, 0, "%s",
                           "不知道为啥从固定项中没有找到该块，所以无法erase it ");
  }
  // Closes the gap the block has left by moving the later blocks up one place.
  LayoutBlocks(ClientWidth());
}

// Expects the slot's rectangle in screen coordinates. The block goes in before the docked block
// under its centre, or at the end when there is none, so it also docks when released outside the
// panel. The list iterator stays valid through the calls in between, and LayoutBlocks fills the
// empty rectangles at the end.
void CControlPanel::DockBlock(const BlockSlot& slot) {
  CPoint centre = slot.rect.CenterPoint();
  ScreenToClient(&centre);
  auto at = std::find_if(m_docked.begin(), m_docked.end(), [&](const BlockSlot& s) { return s.rect.PtInRect(centre); });
  CControlWnd* block = slot.block;
  ::SetWindowPos(block->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // SetParent does not change these styles, so the block is made a child before it gets its
  // parent.
  block->ModifyStyle(WS_POPUP, WS_CHILD);
  block->SetParent(this);
  block->SetDocked(true);
  m_docked.insert(at, BlockSlot{block, CRect(), CRect()});
  block->ShowWindow(SW_SHOW);
  const auto floating = FindSlot(m_floating, block);
  if (floating != m_floating.end()) m_floating.erase(floating);
  LayoutBlocks(ClientWidth());
}

void CControlPanel::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragging && m_drag.block) {
    const CPoint centre = m_drag.rect.CenterPoint();
    CControlWnd* block = m_drag.block;
    if (block->IsDocked()) {
      const auto own = FindSlot(m_docked, block);
      const auto target = std::find_if(m_docked.begin(), m_docked.end(),
                                       [&](const BlockSlot& s) { return s.block != block && s.rect.PtInRect(centre); });
      if (own != m_docked.end() && target != m_docked.end()) {
        // Only the block pointers change places; the rectangles belong to the grid positions, so
        // each block moves to the rectangle of the slot it now stands in.
        std::swap(own->block, target->block);
        own->block->MoveWindow(own->rect, TRUE);
        target->block->MoveWindow(target->rect, TRUE);
        InvalidateRect(own->rect);
        InvalidateRect(target->rect);
      } else if (own != m_docked.end()) {
        // Dropped on no other block, it snaps back to its own place.
        block->MoveWindow(own->rect, TRUE);
      }
    } else {
      DockBlock(m_drag);
    }
  }
  // Cleared after each release, so the next press starts without the old block and without a drag
  // under way.
  m_dragging = false;
  m_drag.block = nullptr;
  CBaseDialog::OnLButtonUp(flags, point);
}

void CControlPanel::OnRButtonUp(UINT flags, CPoint point) {
  if (m_selected.block) SelectBlock(m_selected);
  CBaseDialog::OnRButtonUp(flags, point);
}
