// The report window as the table window of a page view: made by the page
// views through the maker installed at start, laid over its page, loading
// the page's requests and taking the session's notifications that reach
// the page.
#include <string.h>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/reports/ReportFeed.h"
#include "quotation/reports/ReportServices.h"
#include "quotation/reports/TableBaseWnd.h"
#include "quotation/reports/TableBaseWndDetail.h"
#include "quotation/reports/TableBaseWndList.h"
#include "quotation/reports/TableBaseWndReportAnalysis.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr int kRealTimeAnswer = answertype::RealTime;
}  // namespace

BOOL CTableBaseWnd::CreateTable(CWnd* parent, const DisplayRequest& request, const RECT& rect, UINT id) {
  m_pageRequest = request;
  return Create(parent, rect, id);
}

void CTableBaseWnd::SetTableRequest(const DisplayRequest& request, int) { m_pageRequest = request; }

int CTableBaseWnd::LoadRequest(const DisplayRequest& request, bool refresh) {
  m_pageRequest = request;
  if (!LoadsKind(request.kind)) return 0;
  DisplayRequest record = request;
  const int shown = OpenTable(&record, 0, 0);
  if (shown && refresh) RequestRealTimeData(0, 0, nullptr);
  return shown;
}

void CTableBaseWnd::RelayoutTable() {
  if (!GetSafeHwnd()) return;
  if (CWnd* parent = GetParent()) {
    CRect client;
    parent->GetClientRect(&client);
    CRect now;
    GetWindowRect(&now);
    parent->ScreenToClient(&now);
    if (now != client) MoveWindow(&client);
  }
  Relayout();
}

bool CTableBaseWnd::LoadPageTable() {
  if (IsTableValid()) return true;
  if (LoadsKind(m_pageRequest.kind)) {
    LoadRequest(m_pageRequest, false);
  } else if (m_pageRequest.kind == 0) {
    // a page that names no table: the first market's quotes, once listed
    const short market = ChooseReportMarket();
    if (!market) return false;
    const DisplayRequest record = MarketReportRecord(market);
    if (LoadRequest(record, false)) TraceOpenedTable(this, market);
  }
  return IsTableValid() != 0;
}

CWnd* CTableBaseWnd::GetTableGrid() { return IsTableValid() ? m_pGrid : nullptr; }

int CTableBaseWnd::TakeNotification(const void* notification) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete || !note->data)
    return 0;
  if (!m_pFeed) m_pFeed = std::make_unique<ReportQuoteFeed>();
  if (!m_pFeed->Bind(note->session)) return 0;
  // A table that could not load yet (its kind asked for before the markets
  // were listed) tries again: the markets may be there by now.
  if (!IsTableValid() && !LoadPageTable()) return 0;
  if (!OnAnswerData(note)) return 0;
  TraceFilledTable(this, &m_bTraced);
  const BYTE* bytes = platform::ResolveAs<BYTE>(note->data);
  const int type = note->total >= 2 ? bytes[0] | bytes[1] << 8 : 0;
  TraceChangedTable(this, type, &m_shownPrice);
  const size_t length = static_cast<size_t>(note->total);
  if (type == kRealTimeAnswer && IsOwnAnswer(bytes, length, m_pGrid) && m_pGrid->TakesAnswer(bytes, length))
    TraceOwnAnswer(this, m_pFeed->Subscribe(m_pGrid));
  return 1;
}

void InstallReportWindows() {
  InstallReportServices();
  InstallPageTableMaker([](const char* className) -> PageTableWindow* {
    if (!className) {
      // the market quote page's window: the list window with its tabs once
      // the user has chosen tabs of the gold market, else the base window
      ReportTabConfig& config = GetReportTabConfig();
      config.LoadForList();
      if (!config.GetSectionItems(true, "黄金市场").empty()) return new CTableBaseWndList;
      return new CTableBaseWnd;
    }
    if (strcmp(className, "CTableBaseWnd") == 0) return new CTableBaseWnd;
    if (strcmp(className, "CTableBaseWndList") == 0) return new CTableBaseWndList;
    if (strcmp(className, "CTableBaseWndDetail") == 0) return new CTableBaseWndDetail;
    if (strcmp(className, "CTableBaseWndReportAnalysis") == 0) return new CTableBaseWndReportAnalysis;
    return nullptr;
  });
}
