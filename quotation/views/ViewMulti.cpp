#include "quotation/views/ViewMulti.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/Pane.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "platform/idtable.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageFrame.h"

namespace multichart {
const char* const StocksTitle = "多品种组合";
const char* const DaysTitle = "多分时组合";
const char* const PeriodsTitle = "多周期组合";
const char* const PlainTitle = "多图组合";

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
uint16_t U16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
}  // namespace

bool SplitRankingAnswer(const uint8_t* answer, size_t length,
                        const std::function<void(uint16_t bit, const std::vector<uint8_t>& part)>& deliver) {
  if (!answer || length < RankingHeadSize || U16(answer) != RankingAnswerType) return false;
  const uint16_t mask = U16(answer + 16);
  const size_t count = U16(answer + 18);
  if (mask < 1) return false;
  size_t rankings = 0;
  for (int bit = 0; bit < 9; ++bit)
    if (mask & (1u << bit)) ++rankings;
  // the answer must hold every ranking it names
  if (length < RankingHeadSize + rankings * count * RankingEntrySize) return false;
  std::vector<uint8_t> part(RankingHeadSize + count * RankingEntrySize, 0);
  memcpy(part.data(), answer, RankingHeadSize);
  size_t entry = 0;
  for (int bit = 0; bit < 9; ++bit) {
    const uint16_t single = static_cast<uint16_t>(1u << bit);
    if (!(mask & single)) continue;
    part[16] = static_cast<uint8_t>(single);
    part[17] = static_cast<uint8_t>(single >> 8);
    memcpy(part.data() + RankingHeadSize, answer + RankingHeadSize + entry * RankingEntrySize,
           count * RankingEntrySize);
    if (deliver) deliver(single, part);
    entry += count;
  }
  return true;
}

int RankingMinutes(const uint8_t* answer, size_t length) {
  return answer && length >= RankingHeadSize ? U16(answer + 22) : 0;
}
}  // namespace multichart

using namespace multichart;

namespace {
// The cells of the multi-chart page laid out last, row-major.
std::vector<CViewCutPage*> g_cellList;
// At most this many instruments are gathered from a market for paging.
constexpr int MaximumGathered = 4096;

void ShowInCell(CViewCutPage* cell, const DisplayRequest& request) {
  if (!cell || !cell->GetSafeHwnd()) return;
  cell->displayRequest = request;
  cell->ApplyRequest();
}

// The instruments of the market of `first`, from it on, as the market lists
// them.
std::vector<StockUserInfo*> GatherMarket(StockUserInfo* first) {
  std::vector<StockUserInfo*> stocks;
  if (!first) return stocks;
  stocks.push_back(first);
  StockUserInfo* at = first;
  while (static_cast<int>(stocks.size()) < MaximumGathered) {
    StockUserInfo* next = GetNextStock(at->GetCode(), at->codeInfo.type, FindFlag::Code);
    if (!next || next == first || std::find(stocks.begin(), stocks.end(), next) != stocks.end()) break;
    stocks.push_back(next);
    at = next;
  }
  return stocks;
}
}  // namespace

IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

CViewMulti::CViewMulti() = default;

CViewMulti::~CViewMulti() {
  for (CViewCutPage* cell : Cells())
    g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), cell), g_cellList.end());
  g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), this), g_cellList.end());
}

std::vector<CViewCutPage*> CViewMulti::Cells() const {
  std::vector<CViewCutPage*> cells;
  if (!IsSplit()) return cells;
  for (int row = 0; row < m_pSplitter->GetRowCount(); ++row)
    for (int col = 0; col < m_pSplitter->GetColumnCount(); ++col)
      if (auto* cell = dynamic_cast<CViewCutPage*>(m_pSplitter->GetPane(row, col))) cells.push_back(cell);
  return cells;
}

CViewMulti* CViewMulti::HoldingPage() const {
  CWnd* bars = GetParent();
  if (!dynamic_cast<CQVSplitterWnd*>(bars)) return nullptr;
  auto* page = dynamic_cast<CViewMulti*>(bars->GetParent());
  return page && page->IsSplit() && page != this ? page : nullptr;
}

CString CViewMulti::PageTitleText() {
  switch (m_nMode) {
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

void CViewMulti::OnGridCreated(UINT, int, UINT, int) {
  if (!IsSplit()) return;
  const std::vector<CViewCutPage*> cells = Cells();
  if (cells.empty()) return;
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
    case ModeTables:
      for (CViewCutPage* cell : cells) {
        DisplayRequest table = request;
        table.kind = TableKind;
        ShowInCell(cell, table);
      }
      filled = true;
      break;
    case ModeDays:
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
      if (m_stocks.empty()) m_stocks = GatherMarket(stock);
      if (m_stocks.empty()) break;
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
  if (m_nMode != ModeTables && m_nMode != ModeNone) g_cellList = cells;
  if (CPageFrameState* state = GetFrameState()) {
    state->SetCurrentCutPage(cells.front(), true);
    state->ActivateView(cells.front(), 1);
  }
  LayOutGrid();
  if (filled) PrepareData();
  if (m_nMode != ModeDays) UpdateMainTitle();
  m_traced.clear();
  if (getenv("QUOTATION_TRACE")) {
    CString codes;
    for (CViewCutPage* cell : cells) codes += CString(" ") + cell->displayRequest.code.GetCode();
    printf("Quotation: the multi-chart page (mode %d) shows %d cells:%s\n", m_nMode, static_cast<int>(cells.size()),
           static_cast<const char*>(codes));
    fflush(stdout);
  }
}

void CViewMulti::TraceCellAnswer(CViewCutPage* cell, const void* answer) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(answer);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  const BYTE* bytes = note->data ? platform::ResolveAs<BYTE>(note->data) : nullptr;
  if (!bytes || note->total < 2 || !cell->activePane || !cell->activePane->IsOwnerOf(bytes)) return;
  if (std::find(m_traced.begin(), m_traced.end(), cell) != m_traced.end()) return;
  m_traced.push_back(cell);
  qshell::NotifyPaneData();
  printf("Quotation: the multi-chart cell of %s took answer 0x%04X\n",
         static_cast<const char*>(cell->displayRequest.code.GetCode()),
         static_cast<unsigned>(bytes[0] | bytes[1] << 8));
  fflush(stdout);
}

void CViewMulti::ShowStocksFrom(int first) {
  const std::vector<CViewCutPage*> cells = Cells();
  const int size = static_cast<int>(m_stocks.size());
  if (cells.empty() || size == 0) return;
  first = ((first % size) + size) % size;
  m_nFirstIndex = first;
  DisplayRequest request = displayRequest;
  if (request.kind == KLineKind || request.kind == IndexKLineKind) {
    int period = static_cast<int>(request.flags & 0xFF);
    if (period < 1 || period > 9) period = 6;
    request.flags = static_cast<uint32_t>(period) + 0x20000;
  } else {
    request.kind = cutpage::StockTrendKind;
    request.flags = cutpage::TrendFlags;
  }
  const int shown = std::min(static_cast<int>(cells.size()), size);
  for (int k = 0; k < shown; ++k) {
    DisplayRequest cell = request;
    cell.code = m_stocks[static_cast<size_t>((first + k) % size)]->codeInfo;
    ShowInCell(cells[static_cast<size_t>(k)], cell);
  }
  displayRequest.code = m_stocks[static_cast<size_t>(first)]->codeInfo;
}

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

void CViewMulti::FillDays(const std::vector<CViewCutPage*>& cells, StockUserInfo* stock) {
  DisplayRequest request = displayRequest;
  request.code = stock->codeInfo;
  request.kind = cutpage::StockTrendKind;
  request.flags = cutpage::TrendFlags;
  const int rows = m_pSplitter->GetRowCount(), columns = m_pSplitter->GetColumnCount();
  for (size_t k = 0; k < cells.size(); ++k) {
    ShowInCell(cells[k], request);
    const int row = static_cast<int>(k) / columns, col = static_cast<int>(k) % columns;
    auto* trend = dynamic_cast<CCutStockTrend*>(cells[k]->activePane);
    if (!trend) continue;
    // the first column keeps the left axis, the last the right one
    if (col == 0 && columns > 1) {
      trend->AddStyle(0x10010);
      trend->RemoveStyle(0x40040);
    } else if (col == columns - 1 && columns > 1) {
      trend->AddStyle(0x40040);
      trend->RemoveStyle(0x10010);
    } else if (columns > 1) {
      trend->RemoveStyle(0x50050);
    }
    // the last cell shows today, the first the oldest day
    const int32_t offset = col + columns * (row - rows) + 1;
    uint8_t record[176] = {};
    memcpy(record, &offset, sizeof offset);
    trend->AddStyle(TrendStyle::HistoryDay);
    trend->SetDayHead(record);
  }
}

void CViewMulti::LayOutGrid() {
  if (!IsSplit()) return;
  CRect client;
  GetClientRect(&client);
  const int rows = std::max(1, m_pSplitter->GetRowCount()), columns = std::max(1, m_pSplitter->GetColumnCount());
  for (int row = 0; row < rows; ++row) m_pSplitter->SetRowInfo(row, client.Height() / rows, 10);
  for (int col = 0; col < columns; ++col) m_pSplitter->SetColumnInfo(col, client.Width() / columns, 10);
  m_pSplitter->RecalcLayout();
  m_pSplitter->MoveWindow(&client, TRUE);
  LayoutPanes(CRect());
}

void CViewMulti::PrepareData() {
  if (m_nMode == ModeNone || m_nMode == ModeTables || m_nMode == ModeRanking) {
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

LRESULT CViewMulti::OnAnswerData(const void* answer) {
  if (m_nMode == ModeRanking || m_nMode == ModeNone) return CViewCutPage::OnAnswerData(answer);
  if (IsSplit()) {
    // every cell of the page has the answer
    const bool trace = getenv("QUOTATION_TRACE") != nullptr;
    for (CViewCutPage* cell : Cells())
      if (cell->GetSafeHwnd()) {
        cell->CViewCutPage::OnAnswerData(answer);
        if (trace) TraceCellAnswer(cell, answer);
      }
    return cutpage::NotTaken;
  }
  // a cell takes its answers from the page that holds it
  if (HoldingPage()) return cutpage::NotTaken;
  return CViewCutPage::OnAnswerData(answer);
}

int CViewMulti::OnCellKey(UINT key) {
  const int n = static_cast<int>(Cells().size());
  const int size = static_cast<int>(m_stocks.size());
  switch (key) {
    case VK_ESCAPE:
      OnKeyFallback(VK_ESCAPE);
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
          next = m_stocks[static_cast<size_t>((index + size) % size)];
        }
        if (!next && now)
          next = forward ? GetNextStock(now->GetCode(), now->codeInfo.type, FindFlag::Code)
                         : GetPrevStock(now->GetCode(), now->codeInfo.type, FindFlag::Code);
        if (!next) return 1;
        displayRequest.code = next->codeInfo;
        OnGridCreated(0, 0, 0, 0);
        return 1;
      }
      if (m_nMode != ModeStocks || size <= n) return 1;
      ShowStocksFrom(m_nFirstIndex + (forward ? n : -n));
      PrepareData();
      return 1;
    }
    case VK_HOME:
    case VK_END: {
      if (m_nMode != ModeStocks || size <= n) return 1;
      // the first shown position moves; the stored first index stays
      const int keep = m_nFirstIndex;
      ShowStocksFrom(key == VK_HOME ? 0 : std::max(0, size - n));
      m_nFirstIndex = keep;
      PrepareData();
      return 1;
    }
    default:
      return 0;
  }
}

BOOL CViewMulti::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  CViewMulti* page = HoldingPage();
  if (!page && IsSplit()) page = this;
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
  if (m_nMode == ModeRanking) return 0;
  return CViewCutPage::ActivatePage(panelType, stock, flag, page);
}

LRESULT CViewMulti::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && IsSplit()) {
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    LayOutGrid();
    return result;
  }
  if (message == WM_DESTROY) {
    for (CViewCutPage* cell : Cells())
      g_cellList.erase(std::remove(g_cellList.begin(), g_cellList.end(), cell), g_cellList.end());
    m_nFirstIndex = 0;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}
