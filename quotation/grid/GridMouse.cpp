// What the mouse does in the grid: a heading click sorts, a data click moves
// the focus row, dragging a border in the headings resizes a column and in
// the fixed columns a row (rows at least 20 pixels; the size is kept in the
// profile), and a double click on a column border fits the column to its
// texts. The cursor shows the sizing arrows over a border; while a border
// is dragged an inverted line follows the mouse and the cursor is held
// inside the grid. Holding the button on the focus cell at the edge of the
// view scrolls a row or column per tick; its release starts editing. In the
// program's context-help mode a left click shows the grid's help text and
// ends the mode, a right click ends it through the main frame. A press on
// a heading or on a row's fixed cell starts their drag (GridDrag.cpp).
#include "quotation/grid/GridLook.h"
#include "quotation/grid/TableHost.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
enum MouseState {
  kNone = 0,
  kSelectRows = 3,
  kSelectCells = 4,
  kOverRowBorder = 6,
  kResizingRow = 7,
  kOverColumnBorder = 8,
  kResizingColumn = 9,
  kPrepareEdit = 10,
  kDragRow = 13,
  kDragColumn = 14,
};
constexpr int kMinRowHeight = 20;
constexpr int kResizeRows = 0x10000;
constexpr int kResizeColumns = 0x20000;
constexpr UINT kContextHelpCommand = 57669;  // ID_CONTEXT_HELP
constexpr UINT_PTR kAutoScrollTimer = 513;
constexpr UINT kAutoScrollElapse = 25;

// The cursor of a mouse state.
LPCSTR CursorOfState(int state) {
  if (state == kOverRowBorder || state == kResizingRow) return IDC_SIZENS;
  if (state == kOverColumnBorder || state == kResizingColumn) return IDC_SIZEWE;
  return IDC_ARROW;
}
}  // namespace

BOOL CQVGridCtrl::OnSetCursor(CWnd*, UINT hitTest, UINT) {
  if (hitTest != HTCLIENT) return 0;
  const int state = m_nMouseState == kResizingRow      ? kOverRowBorder
                    : m_nMouseState == kResizingColumn ? kOverColumnBorder
                                                       : m_nMouseState;
  ::SetCursor(::LoadCursor(nullptr, CursorOfState(state)));
  return 0;
}

void CQVGridCtrl::OnCaptureChanged(CWnd* newCapture) {
  if (newCapture != this) StopAutoScroll();
}

void CQVGridCtrl::OnRButtonDown(UINT flags, CPoint point) {
  if (GetGridLook().IsContextHelpMode()) return;
  const CCellID cell = CellFromPoint(point, 1);
  if (cell.row < m_nFixedRowCount || cell.row >= m_nRowCount || cell.col < 0 || cell.col >= m_nColCount) {
    Default();
    return;
  }
  OnLButtonDown(flags, point);
}

void CQVGridCtrl::OnRButtonUp(UINT, CPoint) {
  GridLook& look = GetGridLook();
  if (!look.IsContextHelpMode()) {
    Default();
    return;
  }
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd() && main != this) main->SendMessage(WM_COMMAND, kContextHelpCommand, 0);
  else look.SetContextHelpMode(false);
}

void CQVGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (GetGridLook().IsContextHelpMode()) {
    ::ShowCursor(FALSE);
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    ::ShowCursor(TRUE);
    return;
  }
  if (flags & MK_LBUTTON) {
    if (m_ButtonDownCell.row < 0 || m_ButtonDownCell.col < 0) return;
    if (m_nMouseState == kResizingRow) {
      InvertResizeLine(false, m_ptLastMouse.y);
      InvertResizeLine(false, point.y);
    } else if (m_nMouseState == kResizingColumn) {
      InvertResizeLine(true, m_ptLastMouse.x);
      InvertResizeLine(true, point.x);
    }
    m_ptLastMouse = point;
    return;
  }
  int state = kNone;
  const CCellID cell = CellFromPoint(point, 1);
  POINT origin;
  if (cell.row >= 0 && cell.col >= 0 && GetCellOrigin(cell.row, cell.col, &origin) && !HasTitleRow() &&
      CanResizeAt(cell.row, cell.col)) {
    const int right = origin.x + GetColumnWidth(cell.col);
    const int bottom = origin.y + GetRowHeight(cell.row);
    if (point.y < GetFixedRowHeight() && (m_dwGridStyle & kResizeColumns) &&
        ((point.x - origin.x <= m_nDividerSlack && cell.col != 0) || right - point.x <= m_nDividerSlack))
      state = kOverColumnBorder;
    else if (point.x < GetFixedColumnWidth() && (m_dwGridStyle & kResizeRows) &&
             ((point.y - origin.y <= m_nDividerSlack && cell.row != 0) || bottom - point.y <= m_nDividerSlack))
      state = kOverRowBorder;
  }
  // The cursor changes only with the state.
  if (state != m_nMouseState) ::SetCursor(::LoadCursor(nullptr, CursorOfState(state)));
  m_nMouseState = state;
  m_ptLastMouse = point;
}

void CQVGridCtrl::InvertResizeLine(bool vertical, int at) {
  CDC* dc = GetGridDC();
  if (!dc) return;
  CRect area;
  GetGridRect(&area);
  CRect line = vertical ? CRect(at, area.top, at + 2, area.bottom) : CRect(area.left, at, area.right, at + 2);
  dc->InvertRect(&line);
  ReleaseDC(dc);
}

void CQVGridCtrl::ClipCursorFrom(const POINT& origin, bool vertical) {
  CRect area;
  GetGridRect(&area);
  if (vertical) area.left = origin.x;
  else area.top = origin.y;
  ClientToScreen(&area);
  ::ClipCursor(&area);
}

void CQVGridCtrl::StartAutoScroll() {
  if (GetCapture() != this) SetCapture();
  m_nAutoScrollTimer = SetTimer(kAutoScrollTimer, kAutoScrollElapse, nullptr);
}

void CQVGridCtrl::StopAutoScroll() {
  if (m_nAutoScrollTimer && GetSafeHwnd()) KillTimer(kAutoScrollTimer);
  m_nAutoScrollTimer = 0;
}

void CQVGridCtrl::OnAutoScrollTimer() {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  CRect area;
  GetGridRect(&area);
  const int fixedHeight = GetFixedRowHeight();
  const int fixedWidth = GetFixedColumnWidth();
  const auto follow = [&](int y) {
    const CCellID cell = CellFromPoint(CPoint(std::max<int>(area.left, std::min<int>(point.x, area.right - 1)), y), 1);
    if (cell.row < m_nFixedRowCount || cell.row >= m_nRowCount) return;
    if (cell.row != m_FocusCell.row && m_FocusCell.row >= m_nFixedRowCount && m_FocusCell.row < m_nRowCount)
      SetRowsSelected(nullptr, m_FocusCell.row, m_FocusCell.row, 0, 0);
    SetRowsSelected(nullptr, cell.row, cell.row, 1, 0);
  };
  if (m_nMouseState != 14) {
    if (point.y > area.bottom) {
      SendMessage(WM_KEYDOWN, VK_DOWN, 1);
      follow(area.bottom - 1);
    } else if (point.y < fixedHeight) {
      SendMessage(WM_KEYDOWN, VK_UP, 1);
      follow(fixedHeight + 1);
    }
  }
  if (m_nSectionCount <= 1) {
    if (point.x > area.right) SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    else if (point.x < fixedWidth) SendMessage(WM_KEYDOWN, VK_LEFT, 1);
  }
}

void CQVGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  if (CWnd* page = GetPageView()) GetTableHost().ActivateInSplitFrame(page);
  if (GetGridLook().IsContextHelpMode()) return;
  // the page the grid lies in becomes the active pane of its frame
  ActivateInFrame(GetOwnerPage());
  CCellID cell = CellFromPoint(point, 1);
  if (GetFocus() != this) SetFocus();
  if (cell.row < 0 || cell.col < 0) return;
  m_ptButtonDown = point;
  m_ButtonDownCell = cell;
  if (m_nMouseState == kOverColumnBorder && cell.row < m_nFixedRowCount) {
    POINT origin;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.x - origin.x <= m_nDividerSlack && cell.col > 0)
      m_ButtonDownCell.col = cell.col - 1;  // the border of the column on the left
    m_nMouseState = kResizingColumn;
    SetCapture();
    InvertResizeLine(true, point.x);
    if (GetCellOrigin(0, m_ButtonDownCell.col, &origin)) ClipCursorFrom(origin, true);
    m_ptLastMouse = point;
    return;
  }
  if (m_nMouseState == kOverRowBorder) {
    POINT origin;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.y - origin.y <= m_nDividerSlack && cell.row > 0)
      m_ButtonDownCell.row = cell.row - 1;
    m_nMouseState = kResizingRow;
    SetCapture();
    InvertResizeLine(false, point.y);
    if (GetCellOrigin(m_ButtonDownCell.row, 0, &origin)) ClipCursorFrom(origin, false);
    m_ptLastMouse = point;
    return;
  }
  if (cell == m_FocusCell) {
    SetRowsSelected(nullptr, m_FocusCell.row, m_FocusCell.row, 1, 0);
    m_nMouseState = kPrepareEdit;
    // A focus cell on the edge of the view scrolls while the button is held.
    CellRange visible;
    GetVisibleRange(&visible);
    const CCellID topLeft = GetTopLeftCell();
    if (m_FocusCell.col <= topLeft.col || m_FocusCell.col >= visible.maxCol || m_FocusCell.row <= topLeft.row ||
        m_FocusCell.row >= visible.maxRow)
      StartAutoScroll();
    return;
  }
  // A drag needs the button held as the input road delivers it; a press
  // sent on its own acts as a click on its release.
  const bool held = ::GetKeyState(VK_LBUTTON) < 0;
  if (cell.row < m_nFixedRowCount) {
    if (held && !HasTitleRow() && CanResizeAt(cell.row, cell.col) && cell.col >= m_nFixedColCount) {
      SetCapture();
      m_nMouseState = kDragColumn;
      m_bDragEscaped = false;
      if (DragColumnOrRow(flags, point.x, point.y)) {
        if (GetCapture() == this) ReleaseCapture();
      } else if (!m_bDragEscaped) {
        // The release the loop took is the heading's click.
        m_ptLastMouse = point;
        SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
      }
      m_ButtonDownCell = CCellID(-1, -1);
    }
    return;  // otherwise the heading acts on release
  }
  const CCellID old = m_FocusCell;
  if (old.row >= m_nFixedRowCount && old.row < m_nRowCount) SetRowsSelected(nullptr, old.row, old.row, 0, 0);
  SetFocusCell(std::max(m_nFixedRowCount, cell.row), std::max(m_nFixedColCount, cell.col));
  if (held && !HasTitleRow() && cell.col < m_nFixedColCount) {
    SetCapture();
    m_nMouseState = kDragRow;
    if (DragColumnOrRow(flags, point.x, point.y)) {
      if (GetCapture() == this) ReleaseCapture();
      return;
    }
  }
  m_nMouseState = (m_dwGridStyle & GridStyle::ListMode) ? kSelectRows : kSelectCells;
  SetRowsSelected(nullptr, m_FocusCell.row, m_FocusCell.row, 1, 0);
}

void CQVGridCtrl::OnLButtonUp(UINT, CPoint point) {
  GridLook& look = GetGridLook();
  if (look.IsContextHelpMode()) {
    const CString id = GetHelpID();
    CPoint screen(point);
    if (GetSafeHwnd()) ClientToScreen(&screen);
    look.ShowHelpTip(this, screen, id, look.GetHelpIdText(id));
    look.SetContextHelpMode(false);
    return;
  }
  ::ClipCursor(nullptr);
  if (GetCapture() == this) {
    ReleaseCapture();
    StopAutoScroll();
  }
  const int state = m_nMouseState;
  m_nMouseState = kNone;
  if (state == kPrepareEdit) OnEditCell(m_FocusCell.row, m_FocusCell.col, VK_LBUTTON);
  if (state == kResizingColumn || state == kResizingRow) {
    InvertResizeLine(state == kResizingColumn, state == kResizingColumn ? m_ptLastMouse.x : m_ptLastMouse.y);
    if (point != m_ptButtonDown) {
      POINT origin;
      if (state == kResizingColumn && GetCellOrigin(0, m_ButtonDownCell.col, &origin)) {
        SetColumnWidth(m_ButtonDownCell.col, std::max<int>(0, point.x - origin.x));
      } else if (state == kResizingRow && GetCellOrigin(m_ButtonDownCell.row, 0, &origin)) {
        const int height = std::max<int>(kMinRowHeight, point.y - origin.y);
        if (m_ButtonDownCell.row < m_nFixedRowCount) {
          SetRowHeight(m_ButtonDownCell.row, height);
          GetGridLook().WriteProfileInt("表格头高度", height);
        } else {
          SetRowHeights(height, m_nFixedRowCount, -1);
          m_nDefaultRowHeight = height;
          GetGridLook().WriteProfileInt("表格行高度", height);
        }
      }
      UpdateScrollBars();
      Refresh();
    }
    return;
  }
  if (state != kNone) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  const CCellID cell = m_ButtonDownCell;
  if (state != kPrepareEdit && cell.row >= 0 && cell.row < m_nFixedRowCount && cell.col >= 0 &&
      cell.col < m_nColCount && !HasTitleRow()) {
    if (CanSortColumn(cell.col)) OnFixedRowClick(cell, -1);
    return;
  }
  if (cell.row >= 0 && cell.row < m_nRowCount && cell.col >= 0 && cell.col < m_nColCount) {
    CWnd* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (owner && owner->GetSafeHwnd())
      owner->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(GetSafeHwnd()));
  }
}

void CQVGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_nMouseState == kOverColumnBorder) {
    const CCellID cell = CellFromPoint(point, 1);
    POINT origin;
    if (cell.col < 0 || !GetCellOrigin(cell.row, cell.col, &origin)) return;
    const int col = (point.x - origin.x <= m_nDividerSlack && cell.col > 0) ? cell.col - 1 : cell.col;
    AutoSizeColumn(col, 1);
    Refresh();
    return;
  }
  (void)flags;
  Default();
}
