/*
 * Runs a market quote page that starts itself from the quote session's notifications. The first
 * complete answer binds the session and installs the request sender; the table opens as soon as a
 * market is listed, and later answers are fed to it. When the table has taken its own real-time
 * answer, the pushes for its rows are subscribed once. The flags m_session, m_opened and
 * m_subscribed keep that order, and each step that fails is tried again on a later notification.
 * Registered messages also travel on to the next window.
 */
#include "quotation/reports/ReportPage.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/reports/ReportServices.h"
#include "quotation/reports/TablePage.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/ShellRules.h"

namespace {
constexpr int32_t kMarketQuoteKind = 130;
constexpr uint32_t kMarketCategoryFlags = 0x8100;
// As a short this is negative (-32512), so a type must be cast to short too before it is compared.
constexpr short kGoldSpot = static_cast<short>(0x8100);
constexpr int kRealTimePush = 0x0A01;
constexpr int kRealTimeAnswer = 0x0201;
}  // namespace

CReportPage* CReportPage::Open(CMDIFrameWnd* frame, CWnd* next) {
  auto* page = new CReportPage;
  page->m_next = next ? next->GetSafeHwnd() : nullptr;
  if (!OpenTablePage(page, &page->m_table, frame, "市场报价")) return nullptr;
  // Without a session this returns at once; TakeNotification then tries again with each complete
  // answer.
  page->OpenMarketTable();
  return page;
}

CReportPage::~CReportPage() {
  // The sender installed in TakeNotification captures this page, so it must be gone before the
  // page's memory is.
  if (GetProgramQuoteRequests().HasSender()) GetProgramQuoteRequests().SetSender(nullptr);
}

// The page is made with new and frees itself after its window's last message; no member may be
// touched after this.
void CReportPage::PostNcDestroy() { delete this; }

short CReportPage::ChooseMarket() {
  short first = 0;
  for (CQVBourseInfo* market : AllBourseInfo()) {
    if (!market || market->GetStockCount() <= 0) continue;
    StockUserInfo* stock = market->GetStock(0);
    if (!stock) continue;
    // The low byte is dropped to get from an instrument to its market: 0x8101 gives 0x8100.
    const short type = static_cast<short>(stock->codeInfo.type & 0xFF00);
    if (type == kGoldSpot) return type;
    if (!first) first = type;
  }
  return first;
}

DisplayRequest CReportPage::MarketRecord(short codeType) {
  DisplayRequest record;
  record.kind = kMarketQuoteKind;
  record.flags = kMarketCategoryFlags;
  record.code.type = codeType;
  return record;
}

void CReportPage::OpenMarketTable() {
  // m_opened stays false when OpenTable fails or no market is listed yet, so the next call starts
  // over; once it is set, the table is never opened again here.
  if (m_opened || !m_session) return;
  const short market = ChooseMarket();
  if (!market) return;
  DisplayRequest record = MarketRecord(market);
  m_opened = m_table.OpenTable(&record, 0, 0) != 0;
  if (getenv("QUOTATION_TRACE") && m_opened) {
    CQVGridTable* grid = m_table.GetGridTable();
    printf("Quotation: the market quote page opened %s (%04x) in %s with %s, %d rows\n",
           platform::GbkToUtf8(m_table.GetTitle().GetString()).c_str(), static_cast<unsigned>(market & 0xFFFF),
           m_table.GetRuntimeClass()->m_lpszClassName, grid ? grid->GetRuntimeClass()->m_lpszClassName : "no grid",
           grid ? grid->GetRowStockCount() - grid->GetFixedRowCount() : 0);
  }
}

LRESULT CReportPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    // The base class handles the new size first, and the table is then fitted to the result.
    const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
    FitTableToPage(this, &m_table);
    return result;
  }
  // Focus is handed to the grid so that keys reach it; until the grid has a window the frame's
  // default handling applies.
  if (message == WM_SETFOCUS && m_table.GetGridTable() && m_table.GetGridTable()->GetSafeHwnd()) {
    m_table.GetGridTable()->SetFocus();
    return 0;
  }
  // RegisterWindowMessage gives out numbers in this range. The page takes its own share of a
  // notification before passing the message on, so both see it. Numbers not in the table fall
  // through to the base class.
  if (message >= 0xC000 && message <= 0xFFFF) {
    if (message == RegisteredMessage(MessageId::CommData) && wParam == 0 && lParam) TakeNotification(lParam);
    for (int i = 0; i < int(MessageId::Count); ++i)
      if (RegisteredMessageNumbers[i] == message)
        return m_next && ::IsWindow(m_next) ? ::SendMessage(m_next, message, wParam, lParam) : 0;
  }
  return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CReportPage::TakeNotification(LPARAM lParam) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  if (note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete || !note->data) return;
  // The first session stays for the page's life; a later one does not replace it.
  if (!m_session && note->session) {
    // the table's requests leave on the session that answers the program
    m_session = note->session;
    GetProgramQuoteRequests().SetSender([this](const RequestPacket& packet) {
      return m_api.SendData(m_session, packet.data(), static_cast<int>(packet.size())) > 0;
    });
  }
  if (!m_opened) OpenMarketTable();
  // The notification that led to the table's opening is also offered to it, just after the
  // opening.
  if (m_opened && m_table.OnAnswerData(note)) {
    TraceRows();
    const BYTE* bytes = platform::ResolveAs<BYTE>(note->data);
    // The type is the first two bytes, low byte first: 01 02 reads as 0x0201. An answer shorter
    // than that gets type 0 and cannot start the subscription.
    const int type = note->total >= 2 ? bytes[0] | bytes[1] << 8 : 0;
    TraceChange(type);
    if (type == kRealTimeAnswer && IsOwnAnswer(bytes, static_cast<size_t>(note->total), m_table.GetGridTable()))
      SubscribePushes();
  }
}

void CReportPage::SubscribePushes() {
  CQVGridTable* grid = m_table.GetGridTable();
  // m_subscribed is set only by a successful send, so after a failure the table's next own answer
  // tries again.
  if (m_subscribed || !grid || !m_session) return;
  // the real-time pushes of the rows' instruments, after the table's own
  // answer: what the server pushes from now on is newer than that answer
  std::vector<uint8_t> subscription = qshell::BuildPushRequest();
  // Starts behind the fixed rows. A row without an instrument is passed over and leaves no gap,
  // since each record is appended at the current end.
  for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
    if (StockUserInfo* stock = grid->GetRowStock(row)) {
      const size_t at = subscription.size();
      subscription.resize(at + sizeof(CodeInfo), 0);
      memcpy(subscription.data() + at, &stock->codeInfo, sizeof(CodeInfo));
    }
  if (subscription.size() == qshell::BuildPushRequest().size()) return;  // no rows: none means every instrument
  m_subscribed = m_api.SendData(m_session, subscription.data(), static_cast<int>(subscription.size())) > 0;
}

void CReportPage::TraceRows() {
  // Written once per page; until a price is there, each accepted answer checks again.
  if (m_traced || !getenv("QUOTATION_TRACE")) return;
  CQVGridTable* grid = m_table.GetGridTable();
  if (!grid) return;
  const int price = grid->FindColumnIndex(ColumnId::Price);
  const int first = grid->GetFixedRowCount();
  if (price < 0 || grid->GetRowCount() <= first) return;
  const CString text = grid->GetItemText(first, price);
  // the first row's price came: a digit after the colour character
  if (text.GetLength() < 2 || text[1] < '0' || text[1] > '9') return;
  m_traced = true;
  StockUserInfo* stock = grid->GetRowStock(first);
  printf("Quotation: the market quote table shows %d rows, %s at %s\n", grid->GetRowCount() - first,
         stock ? stock->GetCode().GetString() : "?", text.Mid(1).GetString());
}

void CReportPage::TraceChange(int type) {
  if (!getenv("QUOTATION_TRACE")) return;
  CQVGridTable* grid = m_table.GetGridTable();
  const int price = grid ? grid->FindColumnIndex(ColumnId::Price) : -1;
  const int first = grid ? grid->GetFixedRowCount() : 0;
  // Without a grid price is -1, so the test ends before grid is used.
  if (price < 0 || grid->GetRowCount() <= first) return;
  const CString text = grid->GetItemText(first, price);
  // The whole text is compared, colour character included, so a change of colour alone is traced
  // too.
  if (text.GetLength() < 2 || text == m_shown) return;
  m_shown = text;
  StockUserInfo* stock = grid->GetRowStock(first);
  printf("Quotation: the market quote table changed by %04x, %s at %s\n", static_cast<unsigned>(type),
         stock ? stock->GetCode().GetString() : "?", text.Mid(1).GetString());
}

void InstallReportWindows() {
  // The request services go in first, so a page opened later finds them in place.
  InstallReportServices();
  qshell::InstallReportPageOpener(
      [](CMDIFrameWnd* frame, CWnd* next) -> CMDIChildWnd* { return CReportPage::Open(frame, next); });
}
