/*
 * Runs a page split into a grid of chart cells, which show several instruments, several periods or
 * several trading days of one instrument, or tables, and in ranking mode a 3 by 3 board of ranking
 * tables instead. OnGridCreated fills the cells by m_nMode through ShowInCell, PrepareData has the
 * cells' panes ask for data, and OnAnswerData passes each answer to the cells. Cells can be of
 * this same class, so many methods first ask HoldingPage whether they run in a cell or in the page
 * around it. The board sends one request for its tables, splits the answer among them and
 * refreshes on a program-wide timer.
 */
#include "quotation/views/ViewMulti.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Pane.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/CompositeRanking.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageLists.h"

namespace multichart {
const char* const StocksTitle = "多品种组合";
const char* const DaysTitle = "多分时组合";
const char* const PeriodsTitle = "多周期组合";
const char* const PlainTitle = "多图组合";
const char* const DaysChartTitle = "--多日分时走势图";
const char* const RankingTitle = "综合排名";

// Steps through 1 to 9 and back to 1. Period 5 has no case of its own because the default already
// gives 6; a value outside the range, such as 0 or 12, also goes to 6.
int NextPeriod(int period) {
  switch (period) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
      return period + 1;
    case 9:
      return 1;
    default:
      return 6;
  }
}

namespace {
// Reads the low byte first, so the bytes 34 12 give 0x1234, and works at any address because it
// reads single bytes.
uint16_t U16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
}  // namespace

// Cuts one combined answer into one answer per ranking. The entries follow the head in ascending
// order of the mask's bits, with the same count for each ranking. Each part is the head with its
// mask reduced to one bit, plus that ranking's entries, so a receiver can read it like a whole
// answer. On false nothing was delivered.
bool SplitRankingAnswer(const uint8_t* answer, size_t length,
                        const std::function<void(uint16_t bit, const std::vector<uint8_t>& part)>& deliver) {
  // The length is tested before the type word is read, and a complete head is required before the
  // mask and count are taken from it.
  if (!answer || length < RankingHeadSize || U16(answer) != RankingAnswerType) return false;
  const uint16_t mask = U16(answer + 16);
  const size_t count = U16(answer + 18);
  if (mask < 1) return false;
  size_t rankings = 0;
  for (int bit = 0; bit < 9; ++bit)
    if (mask & (1u << bit)) ++rankings;
  // the answer must hold every ranking it names
  if (length < RankingHeadSize + rankings * count * RankingEntrySize) return false;
  // One buffer serves all the parts and is overwritten for the next bit, so a receiver must copy
  // whatever it wants to keep after its call returns.
  std::vector<uint8_t> part(RankingHeadSize + count * RankingEntrySize, 0);
  memcpy(part.data(), answer, RankingHeadSize);
  // Counts entries across the rankings present, not across bit numbers: with mask 0x005 and count
  // 10, bit 0 takes entries 0 to 9 and bit 2 takes entries 10 to 19.
  size_t entry = 0;
  for (int bit = 0; bit < 9; ++bit) {
    const uint16_t single = static_cast<uint16_t>(1u << bit);
    if (!(mask & single)) continue;
    // The mask word is rewritten low byte first, as U16 reads it; bit 8 (0x100) becomes the bytes
    // 00 01.
    part[16] = static_cast<uint8_t>(single);
    part[17] = static_cast<uint8_t>(single >> 8);
    memcpy(part.data() + RankingHeadSize, answer + RankingHeadSize + entry * RankingEntrySize,
           count * RankingEntrySize);
    // An empty receiver is allowed; the answer is then just checked and still counts as taken.
    if (deliver) deliver(single, part);
    entry += count;
  }
  return true;
}

// Gives 0 for a null answer or one shorter than the head, so the caller needs no check of its own.
int RankingMinutes(const uint8_t* answer, size_t length) {
  return answer && length >= RankingHeadSize ? U16(answer + 22) : 0;
}
}  // namespace multichart

using namespace multichart;

namespace {
// The cells of the multi-chart page laid out last, row-major.
std::vector<CViewCutPage*> g_cellList;
// The id of the running refresh timer, 0 while there is none. The id is the address of the page
// that started it, so comparing it with `this` tells whose timer it is, and one page at a time can
// hold it.
UINT_PTR g_rankingTimer = 0;
// The board's splitter beside the page's own (0xE900).
constexpr UINT BoardPaneId = 0xE901;
// In milliseconds, counted from the arrival of an answer: OnRankingTimer kills the timer at its
// tick and the next answer starts it again.
constexpr UINT RankingPeriod = 5000;
// Replacements for the clock and for the refresh limit, set by SetRankingClock; while they are
// empty the system time and the market's closing minute are used.
std::function<int()> g_minutesNow, g_rankingLimit;

// Minutes since midnight, the unit RankingLimit also returns: 14:35 gives 14 * 60 + 35 = 875.
int MinutesNow() {
  if (g_minutesNow) return g_minutesNow();
  const CTime now = CTime::GetCurrentTime();
  return now.GetHour() * 60 + now.GetMinute();
}

// The minutes of the day until which the board refreshes: the close of the
// market of code type 0x1100 (its last trading section's end).
int RankingLimit() {
  if (g_rankingLimit) return g_rankingLimit();
  CQVBourseInfo* bourse = GetBourseInfoOfType(0x1100);
  // Without market data the limit is 0, which no minute of the day is below, so the board then
  // counts as past its close.
  if (!bourse || bourse->kindCount < 1) return 0;
  // the last closing minute of the first kind's trading sections
  int close = 0;
  // The sections are pairs of opening and closing minute, and a negative opening ends the list.
  // With 570, 690, 780, 900, -1 the loop reads two pairs and the result is 900.
  const KindRecord& kind = bourse->kinds[0];
  for (int i = 0; i + 1 < SectionCount * 2 && kind.sections[i] >= 0; i += 2)
    close = std::max<int>(close, kind.sections[i + 1]);
  return close;
}

// The plot options of a trend figure's value axis on the left and on the
// right (its margin and texts).
constexpr uint32_t LeftAxisOptions = 0x10010, RightAxisOptions = 0x40040;

// At most this many instruments are gathered from a market for paging.
constexpr int MaximumGathered = 4096;

// ApplyRequest takes no arguments, so the request has to be stored in the cell first. A null cell
// or one without a window is skipped and keeps its old request.
void ShowInCell(CViewCutPage* cell, const DisplayRequest& request) {
  if (!cell || !cell->GetSafeHwnd()) return;
  cell->displayRequest = request;
  cell->ApplyRequest();
}

// The instruments of the market of `first`, from it on, as the market lists
// them.
std::vector<StockUserInfo*> GatherMarket(StockUserInfo* first) {
  // Empty when there is no first instrument; otherwise it holds at least that one.
  std::vector<StockUserInfo*> stocks;
  if (!first) return stocks;
  stocks.push_back(first);
  StockUserInfo* at = first;
  while (static_cast<int>(stocks.size()) < MaximumGathered) {
    StockUserInfo* next = GetNextStock(at->GetCode(), at->codeInfo.type, FindFlag::Code);
    // The walk ends at the end of the list, on coming back to the start, or on meeting an
    // instrument already gathered. The last test stops a walk that loops without passing the start
    // again, so the result has no duplicates.
    if (!next || next == first || std::find(stocks.begin(), stocks.end(), next) != stocks.end()) break;
    stocks.push_back(next);
    at = next;
  }
  return stocks;
}

// QUOTATION_RANKING_KEYS (the test interface): the keys pressed in turn on
// the board's table that has the focus row, starting from the first table's
// last row once the first answer filled it; after each key the table and
// row that have the focus.
void PressRankingKeys(const std::vector<CQelGridTableSpe*>& tables, const char* keys) {
  // The keys are pressed once per run of the program. The flag is set after the row test below, so
  // an answer that leaves the first table empty lets a later one try again.
  static bool pressed = false;
  if (pressed || tables.empty()) return;
  CQelGridTableSpe* first = tables.front();
  if (first->GetRowCount() <= first->GetFixedRowCount()) return;
  pressed = true;
  first->SetFocusCell(first->GetRowCount() - 1, 1);
  first->SetFocus();
  // A focus on a fixed (heading) row does not count, so the search finds the table whose focus is
  // on a data row, or null.
  auto focused = [&tables]() -> CQelGridTableSpe* {
    for (CQelGridTableSpe* table : tables)
      if (::IsWindow(table->GetSafeHwnd()) && table->GetFocusCell().row >= table->GetFixedRowCount()) return table;
    return nullptr;
  };
  // The keys are decimal codes separated by commas: "40,34" sends 40, then 34. A missing next
  // comma makes p null and ends the loop.
  for (const char* p = keys; p && *p;) {
    const int key = atoi(p);
    if (CQelGridTableSpe* from = focused()) from->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    // The focus is looked up again after the key, since the key may have moved it to another
    // table.
    CQelGridTableSpe* at = focused();
    const CompositeRankingBlock* block = at ? at->GetBlock() : nullptr;
    printf("Quotation: after the ranking key %d the focus is on %s row %d of %d\n", key,
           block ? platform::GbkToUtf8(block->title).c_str() : "no table", at ? at->GetFocusCell().row : -1,
           at ? at->GetRowCount() - at->GetFixedRowCount() : 0);
    fflush(stdout);
    p = strchr(p, ',');
    if (p) ++p;
  }
}

// For the trace: each ranking table's title and rows as it shows them (its
// cells' texts, one row after the other).
void TraceRankingTables(const std::vector<CQelGridTableSpe*>& tables) {
  for (CQelGridTableSpe* table : tables) {
    const CompositeRankingBlock* block = table->GetBlock();
    if (!block || !::IsWindow(table->GetSafeHwnd())) continue;
    CString rows;
    for (int row = table->GetFixedRowCount(); row < table->GetRowCount(); ++row) {
      rows += row > table->GetFixedRowCount() ? "; " : " ";
      for (int col = 0; col < table->GetColumnCount(); ++col) {
        if (col) rows += " | ";
        rows += table->GetItemText(row, col);
      }
    }
    printf("Quotation: the ranking table %s shows%s\n", platform::GbkToUtf8(block->title).c_str(),
           platform::GbkToUtf8(rows.GetString()).c_str());
  }
  fflush(stdout);
}
}  // namespace

// The run-time class is what allows SplitIntoGrid to be given RUNTIME_CLASS(CViewMulti), so that a
// page's cells are pages of this class.
IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

CViewMulti::CViewMulti() = default;

// g_cellList is program-wide and holds plain pointers, so the page takes out both its cells and
// itself, which may have been a cell of another page. Cells() still works here because the
// splitter member is destroyed after this body.
CViewMulti::~CViewMulti() {
  DestroyBoard();
  for (CViewCutPage* cell : Cells())
    g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), cell), g_cellList.end());
  g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), this), g_cellList.end());
}

// Row by row, left to right. FillDays works out a cell's row and column from its index in this
// list, so the order must stay. A pane that is not a CViewCutPage is left out; an unsplit page
// gives an empty list.
std::vector<CViewCutPage*> CViewMulti::Cells() const {
  std::vector<CViewCutPage*> cells;
  if (!IsSplit()) return cells;
  for (int row = 0; row < m_pSplitter->GetRowCount(); ++row)
    for (int col = 0; col < m_pSplitter->GetColumnCount(); ++col)
      if (auto* cell = dynamic_cast<CViewCutPage*>(m_pSplitter->GetPane(row, col))) cells.push_back(cell);
  return cells;
}

// A cell's parent is the splitter and the splitter's parent is the page, so two steps up are
// tested by type. Null means this object is not a cell of a split multi-chart page.
CViewMulti* CViewMulti::HoldingPage() const {
  CWnd* bars = GetParent();
  if (!dynamic_cast<CQVSplitterWnd*>(bars)) return nullptr;
  auto* page = dynamic_cast<CViewMulti*>(bars->GetParent());
  return page && page->IsSplit() && page != this ? page : nullptr;
}

CString CViewMulti::PageTitleText() {
  switch (m_nMode) {
    case ModeRanking: {
      // The type is cut to 16 bits so that it compares with 0x1141 without a sign. That type has a
      // fixed name here; the others take their category name from the public data.
      const uint16_t type = static_cast<uint16_t>(m_nRankingMarket);
      if (type == 0x1141) return CString("A股") + RankingTitle;
      DisplayRequest market;
      market.code.type = static_cast<short>(type);
      return GetPublicData()->GetCategoryName(&market, 0) + RankingTitle;
    }
    case ModeStocks:
      return StocksTitle;
    case ModeDays:
      return DaysTitle;
    case ModePeriods:
      return PeriodsTitle;
    default:
      return PlainTitle;
  }
}

// Fills the grid from m_nMode and displayRequest. None of the four parameters is used, which lets
// OnCellKey call it with zeros to refill the same grid after changing the instrument. An unsplit
// page or a grid without cells is left as it is.
void CViewMulti::OnGridCreated(UINT, int, UINT, int) {
  if (!IsSplit()) return;
  const std::vector<CViewCutPage*> cells = Cells();
  if (cells.empty()) return;
  // This copy keeps the instrument as it was on entry. The tables are filled from it, while
  // displayRequest.code may be replaced below.
  DisplayRequest request = displayRequest;
  // the request's instrument: the list's record of its code, else the
  // market's
  StockUserInfo* stock = nullptr;
  for (StockUserInfo* one : m_stocks)
    if (one && memcmp(&one->codeInfo, &request.code, sizeof request.code) == 0) stock = one;
  if (!stock) stock = GetStockByCodeInfo(&request.code, 0);
  if (!stock) stock = GetCurrentStock();
  // a page without an instrument starts at the program's default one
  if (!stock && m_stocks.empty()) stock = GetDefaultStock();
  if (stock) displayRequest.code = stock->codeInfo;
  g_cellList.clear();
  bool filled = false;
  switch (m_nMode) {
    // Every cell gets the same request with just the kind changed.
    case ModeTables:
      for (CViewCutPage* cell : cells) {
        DisplayRequest table = request;
        table.kind = TableKind;
        ShowInCell(cell, table);
      }
      filled = true;
      break;
    // A cell marked ModeDays leaves the ModeNone paths of PrepareData and OnAnswerData and turns
    // to the page that holds it instead.
    case ModeDays:
      // the cells are days of the page's instrument
      for (CViewCutPage* cell : cells)
        if (auto* day = dynamic_cast<CViewMulti*>(cell)) day->m_nMode = ModeDays;
      if (!stock && !m_stocks.empty()) stock = m_stocks.front();
      if (stock) {
        FillDays(cells, stock);
        filled = true;
      }
      break;
    case ModePeriods:
      if (!stock && !m_stocks.empty()) stock = m_stocks.front();
      if (stock) {
        FillPeriods(cells, stock);
        filled = true;
      }
      break;
    case ModeStocks: {
      // the instruments of the page the command came from (a block's
      // rows), else the market's from the page's instrument on
      if (m_stocks.empty()) m_stocks = MultiChartSourceList();
      if (m_stocks.empty()) m_stocks = GatherMarket(stock);
      if (m_stocks.empty()) break;
      // The grid begins at the page's instrument when the list has it, else at the list's first
      // one.
      int start = 0;
      if (stock) {
        auto at = std::find(m_stocks.begin(), m_stocks.end(), stock);
        if (at != m_stocks.end()) start = static_cast<int>(at - m_stocks.begin());
      }
      ShowStocksFrom(start);
      filled = true;
      break;
    }
    default:
      break;
  }
  // Grids of charts are published in g_cellList; for tables and ModeNone it stays empty, as
  // cleared above.
  if (m_nMode != ModeTables && m_nMode != ModeNone) g_cellList = cells;
  if (CPageFrameState* state = GetFrameState()) {
    state->SetCurrentCutPage(cells.front(), true);
    state->ActivateView(cells.front(), 1);
  }
  LayOutGrid();
  // When no instrument could be found the cells have no new request, so nothing is asked for.
  if (filled) PrepareData();
  // The trading days draw their own title in OnDrawOverlay.
  if (m_nMode != ModeDays) UpdateMainTitle();
  // Both lists record cells already traced; emptying them lets each cell be traced again for the
  // new contents.
  m_traced.clear();
  m_titled.clear();
  if (getenv("QUOTATION_TRACE")) {
    CString codes;
    for (CViewCutPage* cell : cells) codes += CString(" ") + cell->displayRequest.code.GetCode();
    printf("Quotation: the multi-chart page (mode %d) shows %d cells:%s\n", m_nMode, static_cast<int>(cells.size()),
           static_cast<const char*>(codes));
    fflush(stdout);
  }
}

// Traces a cell's title once. The cell is recorded only after the title is complete, so an early
// call returns without effect and a later answer tries again.
void CViewMulti::TraceCellTitle(CViewCutPage* cell) {
  auto* trend = dynamic_cast<CCutStockTrend*>(cell->activePane);
  if (!trend || std::find(m_titled.begin(), m_titled.end(), cell) != m_titled.end()) return;
  const std::vector<std::pair<CString, COLORREF>> items = trend->CompactTitle();
  // once the cell's quote has its newest price
  if (items.size() < 4 || items[3].first == " -%") return;
  m_titled.push_back(cell);
  CString shown;
  shown.Format("the multi-chart cell of %s shows the compact title ",
               static_cast<const char*>(cell->displayRequest.code.GetCode()));
  for (const auto& item : items) shown += item.first;
  printf("Quotation: %s\n", platform::GbkToUtf8(shown.GetString()).c_str());
  fflush(stdout);
  // The notification gets the text as it was built; the conversion to UTF-8 is for the console
  // alone.
  qshell::NotifyPaneData(shown.GetString());
}

// Traces the first answer a cell's own pane recognises. The title is tried before the data is
// examined, because it may become complete with an answer that this cell does not own.
void CViewMulti::TraceCellAnswer(CViewCutPage* cell, const void* answer) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(answer);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  TraceCellTitle(cell);
  const BYTE* bytes = note->data ? platform::ResolveAs<BYTE>(note->data) : nullptr;
  // The page hands each answer to all its cells, so IsOwnerOf picks out the cell it belongs to.
  // Two bytes are needed for the type word printed below.
  if (!bytes || note->total < 2 || !cell->activePane || !cell->activePane->IsOwnerOf(bytes)) return;
  if (std::find(m_traced.begin(), m_traced.end(), cell) != m_traced.end()) return;
  m_traced.push_back(cell);
  CString shown;
  shown.Format("the multi-chart cell of %s took answer 0x%04X",
               static_cast<const char*>(cell->displayRequest.code.GetCode()),
               static_cast<unsigned>(bytes[0] | bytes[1] << 8));
  printf("Quotation: %s\n", shown.GetString());
  fflush(stdout);
  qshell::NotifyPaneData(shown.GetString());
}

// Prints once per filled grid. If any cell has no trend points yet it returns without setting
// m_bDaysTraced, so the next answer tries again.
void CViewMulti::TraceDays() {
  if (m_nMode != ModeDays || m_bDaysTraced || !IsSplit()) return;
  // once every day has its points: their offsets, dates and scale
  CString days;
  int sharing = 0;
  const std::vector<CViewCutPage*> cells = Cells();
  for (size_t k = 0; k < cells.size(); ++k) {
    auto* trend = dynamic_cast<CCutStockTrend*>(cells[k]->activePane);
    if (!trend || !trend->m_pTrendFigure || trend->m_pTrendFigure->pointCount < 1) return;
    days.AppendFormat(" %d=%s", k < m_dayOffsets.size() ? m_dayOffsets[k] : 0,
                      static_cast<const char*>(trend->m_strDate));
    // Counts the cells that have joined the shared scale and whose figure draws with exactly the
    // current shared step.
    if (trend->SharesScale() && trend->m_pTrendFigure->DisplayStep() == sharedtrend::Step()) ++sharing;
  }
  m_bDaysTraced = true;
  printf("Quotation: the multi-day page's %d cells show the days%s; %d draw with the shared step %.4f\n",
         static_cast<int>(cells.size()), static_cast<const char*>(days), sharing, sharedtrend::Step());
  fflush(stdout);
}

// Shows a run of instruments, one per cell, starting at the given position in m_stocks. It sets
// requests without asking for data, so callers follow it with PrepareData.
void CViewMulti::ShowStocksFrom(int first) {
  const std::vector<CViewCutPage*> cells = Cells();
  const int size = static_cast<int>(m_stocks.size());
  if (cells.empty() || size == 0) return;
  // Brings any position into the list, negative ones too: with 10 instruments, -4 becomes 6 and 12
  // becomes 2.
  first = ((first % size) + size) % size;
  m_nFirstIndex = first;
  DisplayRequest request = displayRequest;
  // A K-line page keeps its kind and its period from the low byte of the flags, with 6 in place of
  // a value outside 1 to 9; period 6 gives 0x20006. Any other kind becomes the trend chart.
  if (request.kind == KLineKind || request.kind == IndexKLineKind) {
    int period = static_cast<int>(request.flags & 0xFF);
    if (period < 1 || period > 9) period = 6;
    request.flags = static_cast<uint32_t>(period) + 0x20000;
  } else {
    request.kind = cutpage::StockTrendKind;
    request.flags = cutpage::TrendFlags;
  }
  // Limited to the list's length so that no instrument appears twice: with 8 cells and 5
  // instruments, the last 3 cells are not touched.
  const int shown = std::min(static_cast<int>(cells.size()), size);
  for (int k = 0; k < shown; ++k) {
    DisplayRequest cell = request;
    // The run wraps at the end of the list: from position 8 of 10, four cells show 8, 9, 0 and 1.
    cell.code = m_stocks[static_cast<size_t>((first + k) % size)]->codeInfo;
    ShowInCell(cells[static_cast<size_t>(k)], cell);
  }
  displayRequest.code = m_stocks[static_cast<size_t>(first)]->codeInfo;
  // the first cell's instrument is the one the page file keeps
  m_savedStock.Copy(m_stocks[static_cast<size_t>(first)]);
  // The code record is assigned separately, so it matches the shown instrument whatever Copy takes
  // over.
  m_savedStock.codeInfo = m_stocks[static_cast<size_t>(first)]->codeInfo;
}

void CViewMulti::StoreGridRecord(PageFileNode& node) {
  // a cell stands for the page that holds it
  if (CViewMulti* page = HoldingPage()) {
    page->StoreGridRecord(node);
    return;
  }
  node.gridMode = m_nMode;
  node.savedStock.Copy(&m_savedStock);
  node.savedStock.codeInfo = m_savedStock.codeInfo;
  // the grid's request, not its current cell's
  if (IsSplit() || m_pBoard) {
    node.request = displayRequest;
    node.hostedClass = ContentClassName();
    node.borrowedPane = nullptr;
  }
  // LoadGridRecord passes this field to ShowRankingBoard, so the board comes back with the same
  // market.
  if (m_pBoard) node.request.code.type = static_cast<short>(m_nRankingMarket);
}

// Restores what StoreGridRecord wrote. The request and instrument are put in place before the
// split because OnGridCreated starts from displayRequest.
void CViewMulti::LoadGridRecord(const PageFileNode& node) {
  m_nMode = node.gridMode;
  // the stored request, as the page's own update left it
  if (m_nMode == ModeStocks || m_nMode == ModePeriods || m_nMode == ModeDays) {
    displayRequest = node.request;
    // the file keeps the market of the code type only: the instrument of
    // that code and market, from the page's list or the stock manager
    const CString code = displayRequest.code.GetCode();
    // Keeps the high byte as the market: type 0x1141 gives 0x1100. The same mask is applied to the
    // listed instruments, so two types of one market match.
    const uint16_t market = static_cast<uint16_t>(displayRequest.code.type) & 0xFF00;
    StockUserInfo* found = nullptr;
    for (StockUserInfo* one : m_stocks)
      if (!found && one && one->GetCode() == code && (static_cast<uint16_t>(one->codeInfo.type) & 0xFF00) == market)
        found = one;
    if (!found && !code.IsEmpty()) found = FindStock(code, static_cast<short>(market), FindFlag::Code, 0);
    if (found) displayRequest.code = found->codeInfo;
  }
  switch (m_nMode) {
    case ModeRanking:
      ShowRankingBoard(node.request.code.type);
      break;
    case ModeStocks: {
      const CString code = node.savedStock.GetCode();
      // An empty code or "000000" counts as no stored instrument, and the page is then left
      // unsplit.
      if (code.IsEmpty() || code == "000000") break;
      m_savedStock.Copy(&node.savedStock);
      m_savedStock.codeInfo = node.savedStock.codeInfo;
      displayRequest.code = node.savedStock.codeInfo;
      SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridBySetting, 0, 0);
      break;
    }
    case ModePeriods:
      SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
      break;
    case ModeDays:
      // the trading days of the stored instrument, eight of them in two
      // rows, today last
      ShowTradingDays();
      break;
    default:
      // the tables keep their mode
      break;
  }
}

// m_bDaysGrid is raised just for the duration of the split, which has the same shape as the one
// for periods. The result is 1 only if the page really ended split and in ModeDays.
int CViewMulti::ShowTradingDays() {
  m_bDaysGrid = true;
  SplitIntoGrid(RUNTIME_CLASS(CViewMulti), cutpage::GridTwoByFour, 0, 0);
  m_bDaysGrid = false;
  return m_nMode == ModeDays && IsSplit() ? 1 : 0;
}

// The first cell shows the trend and the others K-lines of successive periods: in a grid of eight,
// cells 1 to 7 get periods 2 to 8. The stock must not be null.
void CViewMulti::FillPeriods(const std::vector<CViewCutPage*>& cells, StockUserInfo* stock) {
  DisplayRequest request = displayRequest;
  request.code = stock->codeInfo;
  int period = 2;
  for (size_t k = 0; k < cells.size(); ++k) {
    DisplayRequest cell = request;
    if (k == 0) {
      cell.kind = cutpage::StockTrendKind;
      cell.flags = 0x20030;
    } else {
      cell.kind = KLineKind;
      cell.flags = static_cast<uint32_t>(period) + 0x10000;
      period = NextPeriod(period);
    }
    ShowInCell(cells[k], cell);
  }
}

// Gives every cell the same trend request and then sets its day by an offset from today. The page
// must be split and the stock must not be null.
void CViewMulti::FillDays(const std::vector<CViewCutPage*>& cells, StockUserInfo* stock) {
  DisplayRequest request = displayRequest;
  request.code = stock->codeInfo;
  request.kind = cutpage::StockTrendKind;
  request.flags = cutpage::TrendFlags;
  const int rows = m_pSplitter->GetRowCount(), columns = m_pSplitter->GetColumnCount();
  // the days share one value scale: the program's shared list holds this
  // page's figures alone
  CCutStockTrend::ClearSharedScale();
  m_dayOffsets.clear();
  m_bDaysTraced = false;
  for (size_t k = 0; k < cells.size(); ++k) {
    ShowInCell(cells[k], request);
    const int row = static_cast<int>(k) / columns, col = static_cast<int>(k) % columns;
    // The pane is looked up after the request is applied, so the axis options and the day go to
    // the pane that shows it.
    auto* trend = dynamic_cast<CCutStockTrend*>(cells[k]->activePane);
    if (!trend) continue;
    // the first column keeps the left value axis of its figures, the last
    // the right one, the inner ones none (the plot options of the price
    // and the volume figure, so that both plots line up)
    for (CTrendFigureBase* figure : {static_cast<CTrendFigureBase*>(trend->m_pTrendFigure),
                                     static_cast<CTrendFigureBase*>(trend->m_pVolumeFigure)}) {
      // With a single column the figures keep the axis options they have, since that column would
      // be first and last at once.
      if (!figure || columns < 2) continue;
      if (col == 0) {
        figure->graphicsFlags |= LeftAxisOptions;
        figure->graphicsFlags &= ~RightAxisOptions;
      } else if (col == columns - 1) {
        figure->graphicsFlags |= RightAxisOptions;
        figure->graphicsFlags &= ~LeftAxisOptions;
      } else {
        figure->graphicsFlags &= ~(LeftAxisOptions | RightAxisOptions);
      }
    }
    // the last cell shows today, the first the oldest day
    const int32_t offset = col + columns * (row - rows) + 1;
    // In a grid of 2 rows and 4 columns the first cell gets 0 + 4 * (0 - 2) + 1 = -7 and the last
    // 3 + 4 * (1 - 2) + 1 = 0.
    m_dayOffsets.push_back(offset);
    // The day head is zero except for its first four bytes, which carry the offset.
    uint8_t record[176] = {};
    memcpy(record, &offset, sizeof offset);
    trend->AddStyle(TrendStyle::HistoryDay);
    trend->SetDayHead(record);
    trend->JoinSharedScale();
  }
}

// Shares the client area equally among the cells. For trading days the top strip is m_nTitleHeight
// high, a value OnDrawOverlay updates when it measures the title, so a new title height takes
// effect at the next layout.
void CViewMulti::LayOutGrid() {
  if (!IsSplit()) return;
  CRect client;
  GetClientRect(&client);
  // the grid of trading days leaves its title strip at the top
  if (m_nMode == ModeDays) client.top = std::min(client.bottom, client.top + m_nTitleHeight);
  // At least one row and column, because both are divisors below.
  const int rows = std::max(1, m_pSplitter->GetRowCount()), columns = std::max(1, m_pSplitter->GetColumnCount());
  for (int row = 0; row < rows; ++row) m_pSplitter->SetRowInfo(row, client.Height() / rows, 10);
  for (int col = 0; col < columns; ++col) m_pSplitter->SetColumnInfo(col, client.Width() / columns, 10);
  m_pSplitter->RecalcLayout();
  m_pSplitter->MoveWindow(&client, TRUE);
  LayoutPanes(CRect());
}

// Asks for data in one of three ways: the board with a single request, ModeNone and tables through
// the base class, and chart grids cell by cell. Called in a cell of a chart grid, it passes the
// work to the holding page, which asks for all cells.
void CViewMulti::PrepareData() {
  if (m_nMode == ModeRanking) {
    // one request serves the nine tables: the first live table builds it
    for (CQelGridTableSpe* table : m_tables) {
      if (!table->GetSafeHwnd() || !table->GetBlock()) continue;
      const int serial = AdvanceRequestSerial(1);
      RequestPacket packet = table->MakeRankingRequest(static_cast<BYTE>(serial), static_cast<WORD>(m_nRankingMarket));
      // A table that makes no packet is passed over and the next one is tried.
      if (packet.empty()) continue;
      // the top byte of the page's flags
      if (packet.size() > 7) packet[7] = static_cast<uint8_t>(displayRequest.flags >> 24);
      RequestList requests;
      LengthList lengths;
      CopyRequestPackets({packet}, requests, lengths);
      PostRequestPackets(serial, requests, lengths, StockList(), BatchFlag::NoPush | BatchFlag::SendNow);
      // The arrays made by CopyRequestPackets still belong to this method after the post, so they
      // are freed here.
      for (uint8_t* left : requests) delete[] left;
      // One packet covers all the rankings, so the loop stops at the first one sent.
      break;
    }
    return;
  }
  if (m_nMode == ModeNone || m_nMode == ModeTables) {
    CViewCutPage::PrepareData();
    m_nRequestState = 1;
    return;
  }
  if (!IsSplit()) {
    if (CViewMulti* page = HoldingPage()) page->PrepareData();
    else CViewCutPage::PrepareData();
    return;
  }
  // every cell's pane asks its own data: a pane builds and sends its
  // requests with the serial it keeps, so that its answers are its own
  for (CViewCutPage* cell : Cells()) {
    if (!cell->GetSafeHwnd()) continue;
    // The base method is named explicitly. A virtual call on a cell of this class in a chart mode
    // would come back to this page through HoldingPage and recurse without end.
    cell->CViewCutPage::PrepareData();
    if (cell->activePane) cell->activePane->RequestData();
  }
}

uint8_t* CViewMulti::MakeAskData(int serial, int16_t* length) {
  // the page that holds the cells asks theirs in PrepareData
  if (IsSplit()) {
    if (length) *length = 0;
    return nullptr;
  }
  return CViewCutPage::MakeAskData(serial, length);
}

// Adds the instruments of all the cells without duplicates. The result is the length of the whole
// list, including entries the caller had put in before.
int CViewMulti::AppendCurrentStock(std::vector<StockUserInfo*>* stocks) {
  if (!stocks) return 0;
  // a cell (the page's active one) answers for the page that holds it
  const CViewMulti* holder = HoldingPage();
  const std::vector<CViewCutPage*> cells = holder ? holder->Cells() : Cells();
  if (cells.empty()) return CViewCutPage::AppendCurrentStock(stocks);
  for (CViewCutPage* cell : cells) {
    StockUserInfo* stock = cell->GetSafeHwnd() ? cell->GetActiveStock() : nullptr;
    if (stock && std::find(stocks->begin(), stocks->end(), stock) == stocks->end()) stocks->push_back(stock);
  }
  return static_cast<int>(stocks->size());
}

LRESULT CViewMulti::OnAnswerData(const void* answer) {
  // The board takes only completely received answers with data. Its result is 0 in every case,
  // whether or not the tables used the answer.
  if (m_nMode == ModeRanking) {
    const auto* note = static_cast<const quotepackets::CommNotifyData*>(answer);
    if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return 0;
    const BYTE* bytes = note->data ? platform::ResolveAs<BYTE>(note->data) : nullptr;
    if (bytes && note->total > 0) OnRankingAnswer(bytes, static_cast<size_t>(note->total));
    return 0;
  }
  if (m_nMode == ModeNone) return CViewCutPage::OnAnswerData(answer);
  if (IsSplit()) {
    // every cell of the page has the answer
    const bool trace = getenv("QUOTATION_TRACE") != nullptr;
    for (CViewCutPage* cell : Cells())
      if (cell->GetSafeHwnd()) {
        // Named explicitly because the override, called on a cell of this class in a chart mode,
        // would find the holding page and return NotTaken without using the answer.
        cell->CViewCutPage::OnAnswerData(answer);
        if (trace) TraceCellAnswer(cell, answer);
      }
    if (trace) TraceDays();
    return cutpage::NotTaken;
  }
  // a cell takes its answers from the page that holds it
  if (HoldingPage()) return cutpage::NotTaken;
  return CViewCutPage::OnAnswerData(answer);
}

// Handles a key for the whole grid; 1 means the key is used up, even where nothing changes, and 0
// lets it go on. It runs on the page that holds the cells, not on a cell.
int CViewMulti::OnCellKey(UINT key) {
  const int n = static_cast<int>(Cells().size());
  const int size = static_cast<int>(m_stocks.size());
  switch (key) {
    case VK_ESCAPE:
      // the page box closes first; else the next page frame comes to the
      // front, as Escape brings it on another page
      if (!OnKeyFallback(VK_ESCAPE)) TurnToNextPageFrame();
      return 1;
    case VK_PRIOR:
    case VK_NEXT: {
      const bool forward = key == VK_NEXT;
      if (m_nMode == ModeDays || m_nMode == ModePeriods) {
        StockUserInfo* now = nullptr;
        for (StockUserInfo* one : m_stocks)
          if (one && memcmp(&one->codeInfo, &displayRequest.code, sizeof displayRequest.code) == 0) now = one;
        if (!now) now = GetStockByCodeInfo(&displayRequest.code, 0);
        StockUserInfo* next = nullptr;
        auto at = std::find(m_stocks.begin(), m_stocks.end(), now);
        if (now && at != m_stocks.end()) {
          const int index = static_cast<int>(at - m_stocks.begin()) + (forward ? 1 : -1);
          // Steps around the ends of the list: in a list of 5, going back from 0 gives (-1 + 5) %
          // 5 = 4.
          next = m_stocks[static_cast<size_t>((index + size) % size)];
        }
        // An instrument outside the page's list moves to its neighbour in the market instead.
        if (!next && now)
          next = forward ? GetNextStock(now->GetCode(), now->codeInfo.type, FindFlag::Code)
                         : GetPrevStock(now->GetCode(), now->codeInfo.type, FindFlag::Code);
        if (!next) return 1;
        displayRequest.code = next->codeInfo;
        // Every cell depends on the one instrument, so the whole grid is filled again, which also
        // asks for the data.
        OnGridCreated(0, 0, 0, 0);
        return 1;
      }
      // When all instruments fit in the cells there is nothing to turn, but the key is still used
      // up.
      if (m_nMode != ModeStocks || size <= n) return 1;
      // Moves by a full grid and wraps: with 8 cells and 20 instruments, going on from 16 gives 24
      // % 20 = 4.
      ShowStocksFrom(m_nFirstIndex + (forward ? n : -n));
      PrepareData();
      return 1;
    }
    case VK_F3:
    case VK_F4:
    case VK_F5:
    case VK_F8:
      if (m_nMode == ModeDays || m_nMode == ModePeriods) {
        // F8 is swallowed here; the other three keys are passed to another page that shows the
        // same instrument.
        if (key == VK_F8) return 1;
        StockUserInfo* stock = nullptr;
        for (StockUserInfo* one : m_stocks)
          if (one && memcmp(&one->codeInfo, &displayRequest.code, sizeof displayRequest.code) == 0) stock = one;
        if (!stock) stock = GetStockByCodeInfo(&displayRequest.code, 0);
        if (!stock) return 1;
        // the default page may need a second try while it opens
        CViewCutPage* target = FunctionKeyPage();
        if (!target) target = FunctionKeyPage();
        // A target that is this page or the page holding it would get the same key back, so it is
        // refused.
        if (!target || target == this || HoldingPage() == target) return 1;
        // The instrument is changed before the key is sent, so the key acts on the instrument of
        // this page.
        target->ChangeStock(stock, 1, nullptr);
        if (::IsWindow(target->GetSafeHwnd())) target->SendMessage(WM_KEYDOWN, key, 0);
        return 1;
      }
      // F5 switches between trend and K-line, F8 moves to the next period. F3 and F4 are left to
      // the caller.
      if (m_nMode == ModeStocks && (key == VK_F5 || key == VK_F8)) {
        SwitchCellCharts(key == VK_F5);
        return 1;
      }
      return 0;
    case VK_UP:
    case VK_DOWN:
      // every cell's chart takes the key (not on the pages of one
      // instrument, whose cells keep their own)
      if (m_nMode == ModeDays || m_nMode == ModePeriods) return 0;
      for (CViewCutPage* cell : Cells())
        if (auto* pane = cell->GetSafeHwnd() ? dynamic_cast<CQVDrawObj*>(cell->activePane) : nullptr)
          pane->OnKeyDown(key, 1, 0, cell);
      return 1;
    case VK_HOME:
    case VK_END: {
      if (m_nMode != ModeStocks || size <= n) return 1;
      // the first shown position moves; the stored first index stays
      const int keep = m_nFirstIndex;
      // End shows the last full grid: with 20 instruments and 8 cells it starts at 12.
      ShowStocksFrom(key == VK_HOME ? 0 : std::max(0, size - n));
      // ShowStocksFrom has just overwritten the index, so it is put back; a following Page Up or
      // Page Down counts from this kept position.
      m_nFirstIndex = keep;
      PrepareData();
      return 1;
    }
    default:
      return 0;
  }
}

// With `toggle` the chart changes between trend and K-line; without it a K-line goes to its next
// period, 9 being followed by 1, and a trend becomes a K-line.
void CViewMulti::SwitchCellCharts(bool toggle) {
  // the page's chart, then every cell's (each keeps its instrument)
  DisplayRequest chart = displayRequest;
  const bool kline = chart.kind == KLineKind || chart.kind == IndexKLineKind;
  int period = static_cast<int>(chart.flags & 0xFF);
  // Flags without a period from 1 to 9 in the low byte fall back to period 6.
  if (period < 1 || period > 9) period = 6;
  if (toggle && kline) {
    chart.kind = cutpage::StockTrendKind;
    chart.flags = cutpage::TrendFlags;
  } else if (toggle) {
    chart.kind = KLineKind;
    chart.flags = static_cast<uint32_t>(period) + 0x20000;
  } else if (kline) {
    chart.flags = static_cast<uint32_t>(NextPeriod(period)) + 0x20000;
  } else {
    // the trend has no period: its next one is the K-line's
    chart.kind = KLineKind;
    chart.flags = static_cast<uint32_t>(period) + 0x20000;
  }
  // The page's own request is changed as well, because ShowStocksFrom takes kind and period from
  // it when the grid is turned.
  displayRequest.kind = chart.kind;
  displayRequest.flags = chart.flags;
  for (CViewCutPage* cell : Cells()) {
    if (!cell->displayRequest.code.code[0]) continue;  // a cell beyond the list
    DisplayRequest shown = cell->displayRequest;
    shown.kind = chart.kind;
    shown.flags = chart.flags;
    ShowInCell(cell, shown);
  }
  LayOutGrid();
  PrepareData();
}

// Changes the program-wide ex-rights switches and has all cells ask again. The result is the
// number of cells, or 0 for a command it does not know, in which case no switch is changed.
int CViewMulti::ApplyExRightsToCells(UINT command) {
  uint64_t& flags = GetPublicData()->chartFlags;
  using qshell::BackwardMark;
  using qshell::ExRightsBackward;
  using qshell::ExRightsOn;
  using qshell::ForwardMark;
  // Repeated steps go from none to forward, from forward to backward, and from backward to none.
  if (command == StepExRights)
    command = (flags & ForwardMark) ? BackwardExRights : (flags & BackwardMark) ? NoExRights : ForwardExRights;
  switch (command) {
    case NoExRights:
      flags &= ~(ExRightsOn | ExRightsBackward | ForwardMark | BackwardMark);
      break;
    case BackwardExRights:
      flags |= ExRightsOn | ExRightsBackward | BackwardMark;
      flags &= ~ForwardMark;
      break;
    case ForwardExRights:
      // Asking for forward while forward is already on turns the adjustment off; backward has no
      // such toggle.
      if ((flags & ExRightsOn) && !(flags & ExRightsBackward)) {
        flags &= ~(ExRightsOn | ExRightsBackward | ForwardMark | BackwardMark);
      } else {
        flags |= ExRightsOn | ForwardMark;
        flags &= ~(ExRightsBackward | BackwardMark);
      }
      break;
    default:
      return 0;
  }
  // every cell asks its data again under the new switches, in one batch
  // (the panes stay: their calculations are not started over at once)
  const std::vector<CViewCutPage*> cells = Cells();
  // Comes after the switches are set, so that the new requests are made under them.
  PrepareData();
  for (CViewCutPage* cell : cells)
    if (cell->GetSafeHwnd()) cell->Redraw(0, 0);
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: the multi-chart page's %d cells take ex-rights command %u (%s)\n",
           static_cast<int>(cells.size()), command,
           (flags & ExRightsOn) ? ((flags & ExRightsBackward) ? "backward" : "forward") : "none");
    fflush(stdout);
  }
  return static_cast<int>(cells.size());
}

CViewCutPage* CViewMulti::FunctionKeyPage() {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  // An opener that is not installed, an opener that returns no frame, and a frame without a state
  // all lead to null.
  CQVChildFrame* frame = documents.openSystemPage ? documents.openSystemPage(-1, true, 0) : nullptr;
  CPageFrameState* state = frame ? FindPageFrame(frame) : nullptr;
  return state ? state->currentPage : nullptr;
}

CViewCutPage* CViewMulti::FullPageFor(const DisplayRequest& request) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  CQVChildFrame* frame = documents.openPageForRequest ? documents.openPageForRequest(request) : nullptr;
  CPageFrameState* state = frame ? FindPageFrame(frame) : nullptr;
  return state ? state->currentPage : nullptr;
}

// In a cell, opens the cell's chart in a full page; outside a cell the base class handles the
// click. HandleKeyDown sends the same message for Enter, with VK_RETURN in place of the mouse
// flags and a zero point.
void CViewMulti::OnLButtonDblClk(UINT flags, CPoint point) {
  CViewMulti* page = HoldingPage();
  if (!page) {
    CViewCutPage::OnLButtonDblClk(flags, point);
    return;
  }
  // the pane first (a key's double click has no point of its own)
  const CPoint logical = DeviceToLogical(point);
  if (flags != VK_RETURN && activePane && activePane->OnLButtonDblClk(flags, logical.x, logical.y, this)) return;
  DisplayRequest request = displayRequest;
  if (!request.code.code[0]) return;  // an empty cell
  CViewCutPage* full = page->FullPageFor(request);
  // Without another page to show the request in, the grid is left as it is.
  if (!full || full == this || full == page) return;
  full->ShowRequest(&request, true, true, 0, false);
  full->LayoutPanes(CRect());
  full->PrepareData();
}

// Takes keys that reach the page through its splitter. F5 and F8 are refused on the pages of one
// instrument, where OnCellKey would otherwise pass F5 to another page and swallow F8.
int CViewMulti::OnGridKey(UINT key) {
  if (!IsSplit() || !(m_nMode & CellListModes)) return 0;
  switch (key) {
    case VK_F5:
    case VK_F8:
      if (m_nMode == ModeDays || m_nMode == ModePeriods) return 0;
      return OnCellKey(key);
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN:
      return OnCellKey(key);
    default:
      return 0;
  }
}

BOOL CViewMulti::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  CViewMulti* page = HoldingPage();
  // `page` is the page with the cells whether the key arrived in a cell or in the page itself; it
  // is null for an unsplit page, the ranking board included.
  if (!page && IsSplit()) page = this;
  // Enter without Ctrl belongs to a shortcut that is being typed. This test must come first, or
  // Enter would open the current cell instead.
  if (page && key == VK_RETURN && ::GetKeyState(VK_CONTROL) >= 0 && cutpage::TypedShortcutKey())
    return CViewCutPage::HandleKeyDown(key, repeat, flags);
  if (page && page->m_nMode != ModeRanking && page->OnCellKey(key)) return TRUE;
  if (page && key == VK_RETURN) {
    // the current cell opens in a page of its own
    CPageFrameState* state = GetFrameState();
    CViewCutPage* current = state ? state->currentPage : nullptr;
    if (current && current->GetSafeHwnd()) current->SendMessage(WM_LBUTTONDBLCLK, VK_RETURN, 0);
    return TRUE;
  }
  return CViewCutPage::HandleKeyDown(key, repeat, flags);
}

int CViewMulti::ActivatePage(int panelType, StockUserInfo* stock, int flag, CViewCutPage* page) {
  // The board refuses activation for an instrument.
  if (m_nMode == ModeRanking) return 0;
  return CViewCutPage::ActivatePage(panelType, stock, flag, page);
}

// ---- the comprehensive ranking board

void CViewMulti::SetRankingClock(std::function<int()> minutesNow, std::function<int()> limit) {
  g_minutesNow = std::move(minutesNow);
  g_rankingLimit = std::move(limit);
}

UINT_PTR CViewMulti::RankingTimer() { return g_rankingTimer; }

void CViewMulti::DestroyBoard() {
  // The tables go before the splitter. Their windows are its children and delete their objects
  // when destroyed, so destroying the splitter first would leave m_tables with dead pointers. The
  // owners in the program-wide blocks are cleared beforehand for the same reason.
  for (CQelGridTableSpe* table : m_tables) {
    for (CompositeRankingBlock& block : g_CompositeRankingBlocks)
      if (block.owner == table) block.owner = nullptr;
    // a table with a window deletes itself when the window goes
    if (table->GetSafeHwnd()) table->DestroyWindow();
    else delete table;
  }
  m_tables.clear();
  if (m_pBoard && m_pBoard->GetSafeHwnd()) m_pBoard->DestroyWindow();
  m_pBoard.reset();
}

// Replaces whatever the page shows with the board; called again, it takes down the old timer and
// tables first. Returns 1 when at least one table was created.
int CViewMulti::ShowRankingBoard(short codeType) {
  if (!GetSafeHwnd()) return 0;
  StopUpdates();
  DestroyBoard();
  m_pSplitter.reset();
  m_pFirstPage = m_pSecondPage = nullptr;
  m_nMode = ModeRanking;
  // The unsigned cast keeps a code type with its top bit set from becoming a negative market.
  m_nRankingMarket = static_cast<uint16_t>(codeType);
  displayRequest.code.type = codeType;
  g_cellList.clear();
  CRect client;
  GetClientRect(&client);
  auto board = std::make_unique<CQVSplitterWnd>();
  if (!board->CreateStatic(this, 3, 3, WS_CHILD | WS_VISIBLE, BoardPaneId)) return 0;
  board->SetBarStyle(splitter::PageGrid, &splitter::SplitterColour());
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      auto* table = new CQelGridTableSpe;
      // At least one pixel each way, as the page may not have its size yet.
      const CRect cell(0, 0, std::max<int>(1, client.Width() / 3), std::max<int>(1, client.Height() / 3));
      if (!table->Create(cell, board.get(), static_cast<UINT>(board->IdFromRowCol(row, col)))) {
        // Deleted here only if no window came into being; a table with a window deletes itself
        // when that goes.
        if (!table->GetSafeHwnd()) delete table;
        continue;
      }
      GridTableInit setup;
      table->InitTable(setup);
      // The blocks are assigned row by row: row 1, column 2 gets block 5.
      table->SetBlock(&g_CompositeRankingBlocks[row * 3 + col]);
      m_tables.push_back(table);
    }
  for (int row = 0; row < 3; ++row) board->SetRowInfo(row, client.Height() / 3, 10);
  for (int col = 0; col < 3; ++col) board->SetColumnInfo(col, client.Width() / 3, 10);
  board->RecalcLayout();
  board->MoveWindow(&client, TRUE);
  m_pBoard = std::move(board);
  // State 1 means that the first answer is still awaited; OnRankingAnswer then starts the timer
  // even after the close.
  m_nRequestState = 1;
  if (CPageFrameState* state = GetFrameState()) state->SetCurrentCutPage(this, false);
  // Comes after m_tables is filled, because one of the tables builds the request.
  PrepareData();
  UpdateMainTitle();
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: the ranking board of 0x%04X shows %d tables\n", static_cast<unsigned>(m_nRankingMarket),
           static_cast<int>(m_tables.size()));
    fflush(stdout);
  }
  return m_tables.empty() ? 0 : 1;
}

// Spreads an answer over the board's tables and decides whether another refresh follows. Returns 0
// for another mode, another type or an answer too short for what it names.
int CViewMulti::OnRankingAnswer(const uint8_t* answer, size_t length) {
  if (m_nMode != ModeRanking || !answer || length < RankingHeadSize) return 0;
  if ((answer[0] | answer[1] << 8) != RankingAnswerType) return 0;
  const uint16_t mask = static_cast<uint16_t>(answer[16] | answer[17] << 8);
  SetCompositeRankingMinutes(RankingMinutes(answer, length));
  const bool taken = SplitRankingAnswer(answer, length, [this](uint16_t bit, const std::vector<uint8_t>& part) {
    // The blocks are shared by the whole program and may belong to a table of another page, so the
    // owner must also be one of this page's tables.
    for (CompositeRankingBlock& block : g_CompositeRankingBlocks)
      if ((block.mask & 0xFFFF) == bit && block.owner &&
          std::find(m_tables.begin(), m_tables.end(), block.owner) != m_tables.end())
        block.owner->OnRankingAnswer(part.data(), part.size(), block.kind);
  });
  if (!taken) return 0;
  // Bit 8 is the last of the nine rankings, and an answer without it starts no timer. Past the
  // close the first answer still does so: at minute 910 with a limit of 900, state 1 leads to one
  // more request, whose answer arrives in state 2 and ends the refreshing.
  if (mask & 0x100) {
    const bool open = MinutesNow() < RankingLimit();
    if ((m_nRequestState == 1 || open) && !g_rankingTimer && GetSafeHwnd()) {
      // The page's address serves as the timer id, which WindowProc and StopUpdates compare with
      // `this`.
      const UINT_PTR id = reinterpret_cast<UINT_PTR>(this);
      if (SetTimer(id, RankingPeriod, nullptr)) g_rankingTimer = id;
    }
  }
  m_nRequestState = 2;
  if (const char* keys = getenv("QUOTATION_RANKING_KEYS")) PressRankingKeys(m_tables, keys);
  if (getenv("QUOTATION_TRACE")) {
    TraceRankingTables(m_tables);
    CString shown;
    shown.Format("the ranking board took answer of mask 0x%03X, %d per ranking", mask, answer[18] | answer[19] << 8);
    printf("Quotation: %s\n", shown.GetString());
    fflush(stdout);
    qshell::NotifyPaneData(shown.GetString());
  }
  return 1;
}

void CViewMulti::OnRankingTimer() {
  if (!g_rankingTimer || g_rankingTimer != reinterpret_cast<UINT_PTR>(this)) return;
  // only while the page's frame is in front
  CWnd* frame = FindPageFrameWindow(this);
  // The timer is left running while the page is behind, so each tick checks again and the refresh
  // resumes once its frame is in front.
  if (m_nMode != ModeRanking || (frame && GetActivePageFrame() && frame != GetActivePageFrame())) return;
  // Each request gets one tick; OnRankingAnswer starts the next timer, so requests do not pile up
  // while an answer is awaited.
  KillTimer(g_rankingTimer);
  g_rankingTimer = 0;
  PrepareData();
}

// Leaves a timer started by another page alone. Without a window there is nothing to kill, and
// clearing the id is enough to let another page start its own.
void CViewMulti::StopUpdates() {
  if (g_rankingTimer == reinterpret_cast<UINT_PTR>(this)) {
    if (GetSafeHwnd()) KillTimer(g_rankingTimer);
    g_rankingTimer = 0;
  }
}

LRESULT CViewMulti::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::ParentMsg)) {
    // a cell's key through its splitter (not the page's own)
    const auto* record = reinterpret_cast<const ParentKeyRecord*>(lParam);
    // Messages that name this page's own window as the source are ignored, so only keys from the
    // cells' side reach OnGridKey.
    if (!record || reinterpret_cast<HWND>(wParam) == GetSafeHwnd() || record->kind != WM_KEYDOWN) return 0;
    return OnGridKey(record->key);
  }
  if (message == WM_TIMER && wParam == reinterpret_cast<WPARAM>(this)) {
    OnRankingTimer();
    return 0;
  }
  if (message == WM_SIZE && m_pBoard && m_pBoard->GetSafeHwnd()) {
    // The base class handles the new size first; the board is then fitted to the resulting client
    // area.
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    CRect client;
    GetClientRect(&client);
    for (int row = 0; row < 3; ++row) m_pBoard->SetRowInfo(row, client.Height() / 3, 10);
    for (int col = 0; col < 3; ++col) m_pBoard->SetColumnInfo(col, client.Width() / 3, 10);
    m_pBoard->RecalcLayout();
    m_pBoard->MoveWindow(&client, TRUE);
    return result;
  }
  if (message == WM_SIZE && IsSplit()) {
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    LayOutGrid();
    return result;
  }
  if (message == WM_DESTROY) {
    // Done before the base class handles the message, while the window still exists for KillTimer
    // and the cells can still be listed.
    StopUpdates();
    DestroyBoard();
    for (CViewCutPage* cell : Cells())
      g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), cell), g_cellList.end());
    m_nFirstIndex = 0;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}

// Uses the name of the page's instrument, or its bare code when no record of it is found.
CString CViewMulti::DaysTitleText() {
  StockUserInfo* stock = nullptr;
  for (StockUserInfo* one : m_stocks)
    if (one && memcmp(&one->codeInfo, &displayRequest.code, sizeof displayRequest.code) == 0) stock = one;
  if (!stock) stock = GetStockByCodeInfo(&displayRequest.code, 0);
  const CString name = stock ? stock->GetName() : CString(displayRequest.code.GetCode());
  return name + DaysChartTitle;
}

void CViewMulti::OnDrawOverlay(CDC* dc, CRect rect) {
  CViewCutPage::OnDrawOverlay(dc, rect);
  if (m_nMode != ModeDays || !IsSplit() || !dc) return;
  const CString title = DaysTitleText();
  // The mapping, origins, font and colours set below are undone by RestoreDC at the end, so later
  // drawing finds the context unchanged.
  const int saved = dc->SaveDC();
  // Plain pixels with zero origins, so the strip taken from the client rectangle lands at the top
  // of the window whatever mapping the page draws with.
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  FontProperty* font = GetPublicData()->GetFontItem(pagelists::TitleFontItem);
  if (font && font->font && font->font->GetSafeHandle()) dc->SelectObject(font->font);
  else dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  ColorProperty* colour = GetPublicData()->GetColorItem(pagelists::TitleTextItem);
  dc->SetTextColor(colour ? colour->GetColor() : RGB(255, 255, 0));
  dc->SetBkMode(TRANSPARENT);
  const CSize extent = dc->GetTextExtent(title);
  m_nTitleWidth = extent.cx;
  // At least 20 pixels; LayOutGrid keeps this height free above the cells.
  m_nTitleHeight = std::max(static_cast<int>(extent.cy), 20);
  CRect client;
  GetClientRect(&client);
  CRect strip(client.left, client.top, client.right, client.top + m_nTitleHeight);
  dc->DrawText(title, title.GetLength(), &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->RestoreDC(saved);
}
