// What the keyboard does in the grid: the arrow, page, Home and End keys
// move the focus row (pages in paging mode), Left and Right move the view a
// column, Tab switches the field set, Escape clears the sort and then asks
// the child frame to go back, Delete empties an editable cell, F1, F2 and
// F10 go with the current instrument to the active page view's key
// services. In paging mode Up and Down at a page edge shift the pages by
// one row.
#include "quotation/chart/DisplayRequest.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/TableHost.h"

namespace {
// Tab switches between these two titles. They are compared with the current tab title, so a
// changed title must be changed here as well.
constexpr char kStockFieldSet[] = "股票";
constexpr char kFinanceFieldSet[] = "财务";
}  // namespace

// The cases work on a copy of the focus cell. Those that finish the job return; the others break
// to the common end, which moves the focus, scrolls it into view and updates the selected row.
void CQVGridCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // A focus outside the grid, as after the rows became fewer, is put just above the first row
  // shown, so that movement starts from what is on screen.
  if (m_FocusCell.row < 0 || m_FocusCell.row >= m_nRowCount || m_FocusCell.col < 0 || m_FocusCell.col >= m_nColCount)
    m_FocusCell = CCellID(GetTopLeftCell().row - 1, m_nFixedColCount);
  CCellID next = m_FocusCell;
  const int lastRow = m_nRowCount - 1;
  // Control with a letter does its edit command here and then still reaches the default case
  // below. Arrow and page keys act the same with or without Control.
  if (::GetKeyState(VK_CONTROL) & 0x8000) {
    switch (key) {
      case 'A':
        OnEditSelectAll();
        break;
      case 'C':
        OnEditCopy();
        break;
      case 'V':
        OnEditPaste();
        break;
      case 'X':
        OnEditCut();
        break;
      default:
        break;
    }
  }
  switch (key) {
    case VK_F1:
    case VK_F2:
    case VK_F10: {
      StockUserInfo* stock = GetCurrentStock();
      TableHost& host = GetTableHost();
      // Without a current instrument frame and page both stay null, so one test covers all three
      // missing pieces.
      CWnd* frame = stock ? host.GetActiveChildFrame() : nullptr;
      CWnd* page = frame ? host.GetActivePageView(frame) : nullptr;
      if (!page) return;
      if (key == VK_F10) {
        host.PassPageKey(page, key, nullptr);
        return;
      }
      DisplayRequest request;
      if (!host.GetPageDisplayRequest(page, &request)) return;
      // The page view supplies its own request and only the instrument is replaced by the grid's
      // current one.
      request.code = stock->codeInfo;
      host.PassPageKey(page, key, &request);
      return;
    }
    case VK_TAB:
      if (CanSwitchFieldSet()) {
        StockUserInfo* stock = GetCurrentStock();
        // An instrument of another market class keeps its field set, but the focus still returns
        // to the first non-fixed column.
        if (!stock || GetMarketClass(stock->codeInfo.type) == MarketClass::Stocks)
          ApplyFieldSet(GetDefaultTabTitle().CompareNoCase(kStockFieldSet) == 0 ? kFinanceFieldSet : kStockFieldSet);
        SetFocusCell(m_FocusCell.row, m_nFixedColCount);
      }
      return;
    case VK_ESCAPE:
      if (ClearSort()) return;
      if (CWnd* frame = GetChildFrame()) frame->SendMessage(WM_COMMAND, kBackCommand, 0);
      return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      if (m_bPaging) {
        OnPageKey(key);
        return;
      }
      if (key == VK_PRIOR) {
        if (m_FocusCell.row == 0) return;
        // The focus moves by as many rows as the view really did. If the top row goes from 31 to
        // 7, a focus on 35 goes to 11; if the view could not move, it jumps to the first row, or
        // to the last one for Page Down.
        const int top = GetTopLeftCell().row;
        OnVScroll(SB_PAGEUP, 0, nullptr);
        const int moved = GetTopLeftCell().row - top;
        next.row = moved == 0 ? m_nFixedRowCount : std::max(m_nFixedRowCount, m_FocusCell.row + moved);
      } else if (key == VK_NEXT) {
        const int top = GetTopLeftCell().row;
        OnVScroll(SB_PAGEDOWN, 0, nullptr);
        const int moved = GetTopLeftCell().row - top;
        next.row = moved == 0 ? lastRow : std::min(lastRow, m_FocusCell.row + moved);
      } else if (key == VK_END) {
        OnVScroll(SB_BOTTOM, 0, nullptr);
        next.row = lastRow;
      } else {
        OnVScroll(SB_TOP, 0, nullptr);
        next.row = m_nFixedRowCount;
      }
      break;
    case VK_UP:
      if (next.row == m_nFixedRowCount) {
        if (m_bPaging) ShiftPages(1, GetCurRowIndex());
        return;
      }
      if (next.row > m_nFixedRowCount) --next.row;
      break;
    case VK_DOWN: {
      const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
      // This is the last row of a full page: 2 sections of 10 rows end at row 20.
      if (next.row == sections * m_nRowsPerSection) {
        if (m_bPaging) ShiftPages(0, GetCurRowIndex());
        return;
      }
      if (next.row < lastRow) ++next.row;
      break;
    }
    case VK_LEFT: {
      if (m_nRowsPerSection && m_nRowsPerSection < next.row) next.row %= m_nRowsPerSection;
      // Read before scrolling, because the new focus column is the one that the scroll below
      // uncovers.
      const CCellID topLeft = GetTopLeftCell();
      if (topLeft.col < m_nColCount - 1 && topLeft.col > m_nFixedColCount) next.col = topLeft.col - 1;
      OnHScroll(SB_LINELEFT, 0, nullptr);
      break;
    }
    case VK_RIGHT:
      if (next.col < m_nColCount - 1) ++next.col;
      OnHScroll(SB_LINERIGHT, 0, nullptr);
      break;
    case VK_DELETE:
      if (IsCellEditable(m_FocusCell.row, m_FocusCell.col)) {
        SetItemText(m_FocusCell.row, m_FocusCell.col, "", 4, 0);
        m_dwGridStyle |= GridStyle::Modified;
      }
      return;
    default:
      Default();
      return;
  }
  (void)repeat;
  (void)flags;
  // A key that leads nowhere, such as Down on the last row, leaves focus and selection alone.
  if (next == m_FocusCell) return;
  const CCellID old = m_FocusCell;
  SetFocusCell(next.row, next.col);
  if (!IsCellVisible(next.row, next.col)) {
    // The two -1 values let EnsureCellVisible count the column steps itself.
    EnsureCellVisible(next.row, next.col, -1, -1);
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN || key == VK_UP) InvalidateGridRect(nullptr, FALSE);
  }
  // The old row is deselected before the new one is selected, and the heading rows are kept out of
  // both. A move along the same row skips the first step.
  if (old.row != next.row && old.row >= m_nFixedRowCount && old.row < m_nRowCount)
    SetRowsSelected(nullptr, old.row, old.row, 0, 0);
  if (next.row >= m_nFixedRowCount && next.row < m_nRowCount) SetRowsSelected(nullptr, next.row, next.row, 1, 0);
}
