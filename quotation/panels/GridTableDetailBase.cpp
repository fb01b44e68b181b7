/*
 * Carries the steps shared by tables that hold their own records. SetStock stores the open record
 * and copies an instrument out of it, OnCreate settles the column groups, and FillPageRows turns a
 * page into grid rows through the virtual DrawRow. A heading click reaches the virtual
 * SortRecords, whose base version comes back to FillPageRows. That fills nothing until m_pStock is
 * set, so the instrument has to come first.
 */
#include "quotation/panels/GridTableDetailBase.h"

#include <cstring>
#include <vector>

#include "platform/idtable.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/ChildFrameSplit.h"

namespace {
constexpr int kQuoteViewPage = -1;
constexpr int kMultiChartPage = 29867;
constexpr int kSplitViewPage = 26043;
constexpr int kFirstGroup = 1;
constexpr int kLastGroup = 20;
constexpr DWORD kGroupPageStyle = 132;
constexpr DWORD kFocusRowState = 34;  // selected and shown selected
}  // namespace

// Only a split frame can reduce a request for several groups. Asking for 3 on page 26043 gives 3
// for group 5; for group 21 it gives 3 with pageStyle set, else 1.
int ChooseDetailColumnGroups(int requested, bool inFrame, int pageId, bool splitFrame, int group, bool pageStyle) {
  if (requested <= 1 || !inFrame) return 1;
  if (!splitFrame) return requested;
  if (pageId == kMultiChartPage || pageId == kQuoteViewPage) return requested;
  if (pageId == kSplitViewPage && group >= kFirstGroup && group <= kLastGroup) return requested;
  return pageStyle ? requested : 1;
}

IMPLEMENT_DYNCREATE(CGridTableDetailBase, CQVGridTable)

BEGIN_MESSAGE_MAP(CGridTableDetailBase, CQVGridTable)
ON_WM_CREATE()
END_MESSAGE_MAP()

CGridTableDetailBase::CGridTableDetailBase() { m_bPaging = TRUE; }

CGridTableDetailBase::~CGridTableDetailBase() { delete m_pStock; }

CWnd* CGridTableDetailBase::GetChildFrame() {
  if (!GetSafeHwnd()) return nullptr;
  for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
    if (auto* frame = dynamic_cast<CQVChildFrame*>(parent)) return frame;
  return nullptr;
}

int CGridTableDetailBase::OnCreate(LPCREATESTRUCT create) {
  if (CQVGridCtrl::OnCreate(create) == -1) return -1;
  auto* frame = dynamic_cast<CQVChildFrame*>(GetChildFrame());
  const int pageId = frame ? frame->PageId() : 0;
  const bool split = frame && (pageId == kSplitViewPage || dynamic_cast<CChildFrameSplit*>(frame));
  const int group = frame ? frame->GetPageRecord().group : 0;
  const bool style = GetPublicData()->IsPageStyle(kGroupPageStyle) != 0;
  // The parents can be searched only once the window exists, so the groups are settled here;
  // SetRequestedGroups has to come before creation to be seen.
  SetSectionCount(ChooseDetailColumnGroups(m_nRequestedGroups, frame != nullptr, pageId, split, group, style));
  return 0;
}

void CGridTableDetailBase::SetStock(const void* openRecord) {
  if (!openRecord) return;
  SetTableSetting(openRecord);
  // If the lookup below finds nothing, m_pStock stays null and a later record can still supply the
  // instrument.
  if (m_pStock) return;
  CodeInfo code;
  std::memcpy(&code, GetTableSetting() + kSettingCodeOffset, sizeof code);
  if (StockUserInfo* found = FindStockInfo(&code, true)) m_pStock = new StockUserInfo(*found);
}

int CGridTableDetailBase::InitTable(const GridTableInit& setup) {
  if (!m_pStock) {
    static const BYTE none[sizeof(CodeInfo)] = {};
    if (std::memcmp(GetTableSetting() + kSettingCodeOffset, none, sizeof none) != 0) {
      // SetStock passes the record on to SetTableSetting, so it gets a copy and not the setting's
      // own buffer.
      std::vector<BYTE> record(GetTableSetting(), GetTableSetting() + kDisplayRequestSize);
      SetStock(record.data());
    }
  }
  return CQVGridTable::InitTable(setup);
}

void CGridTableDetailBase::SortRecords(int) {
  if (PAGEINFO* page = GetCurRowData()) FillPageRows(*page);
}

void CGridTableDetailBase::FillPageRows(const PAGEINFO& page) {
  if (!m_pStock) return;
  SetRowCount(page.lastRow - page.firstRow + 1 + m_nFixedRowCount);
  if (m_FocusCell.row == -1) m_FocusCell = CCellID(m_nFixedRowCount, m_nFixedColCount);
  const long unit = GetPriceUnit(&m_pStock->codeInfo);
  const int decimals = GetPriceDecimals(&m_pStock->codeInfo);
  const long close = m_pStock->prevClose;
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  // With 1 fixed row, 2 groups of 20 and page rows 41 to 80, grid row 1 shows page row 41 and grid
  // row 40 shows page row 80.
  for (int row = m_nFixedRowCount, pageRow = page.firstRow;
       row <= sections * m_nRowsPerSection && pageRow <= page.lastRow && row < m_nRowCount; ++row, ++pageRow) {
    for (int col = 0; col < m_nColCount; ++col)
      if (CGridCell* cell = GetCell(row, col)) {
        // Cleared first because DrawRow may write nothing for a row beyond the records, and the
        // former page's text would stay.
        cell->state = 0;
        cell->text.Empty();
        cell->savedText.Empty();
      }
    // The clearing above wiped the focus row's state, so it is set again.
    if (row == m_FocusCell.row) {
      for (int col = 0; col < m_nColCount; ++col) SetItemState(row, col, kFocusRowState);
      RedrawRow(row);
    }
    DrawRow(row, pageRow, unit, decimals, close);
  }
  FitColumnsToWidth();
  Refresh();
}

void CGridTableDetailBase::OnFixedRowClick(const CCellID& cell, int direction) {
  if (cell.col < 0 || cell.col >= m_nColCount) return;
  // Comes before SortRecords, since a derived table reads the direction there through
  // IsSortAscending.
  ChooseSortOrder(cell.col, direction);
  Refresh();
  ColumnItem* item = GetColumnDef(cell.col);
  if (item) SortRecords(item->columnId);
}

int CGridTableDetailBase::ClearSort() {
  if (m_nSortColumn >= 0) {
    m_nSortColumn = -1;
    Refresh();
    return 1;
  }
  if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
    if (main->m_hWndMDIClient) main->MDINext();
  return 1;
}

void CGridTableDetailBase::ShowAppendedRecord(int records, long priceUnit, int decimals, long previousClose) {
  if (!GetSafeHwnd() || AppendRows(1)) return;  // a new page: the grid shows it whole
  m_nPagedRowCount = records + m_nFixedRowCount;
  PAGEINFO* page = GetCurRowData();
  // The count already includes the new record. With 1 fixed row and 41 records the last is page
  // row 41; on a page starting at 21 it lands in grid row 21.
  const int pageRow = records - 1 + m_nFixedRowCount;
  if (!page || pageRow < page->firstRow || pageRow > page->lastRow) return;
  const int row = m_nFixedRowCount + pageRow - page->firstRow;
  if (row >= m_nRowCount) SetRowCount(row + 1);
  DrawRow(row, pageRow, priceUnit, decimals, previousClose);
}

RequestPacket CGridTableDetailBase::InstrumentRequest(uint16_t type, BYTE serial) {
  RequestPacket request(28, 0);
  memcpy(request.data(), &type, 2);
  request[2] = serial;
  const uint32_t key = platform::IdOf(this);
  memcpy(request.data() + 4, &key, 4);
  memcpy(request.data() + 8, &m_pStock->codeInfo, 8);
  request[16] = 1;
  memcpy(request.data() + 20, &m_pStock->codeInfo, 8);
  m_nAskSerial = serial;  // its answer is the table's though the serial moves on
  return request;
}
