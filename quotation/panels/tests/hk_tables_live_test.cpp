// End to end on loopback: the Hong Kong quote form and order queue of a
// Hong Kong stock take the simulated quote server's real-time answer and
// its pushes through the quote communication library: the 108-byte record
// with its levels, order counts and lot size.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/HKOrderQueue.h"
#include "quotation/panels/HKTables.h"
#include "quotation/panels/QuoteTables.h"
#include "quote_tables_support.h"
#include "support.h"

namespace hk_tables_live_tests {

using namespace tabletests;

std::vector<CQVDrawObj*> g_tables;
CQVView* g_view = nullptr;
std::vector<uint8_t> g_lastPush;  // the record of the last real-time push

LRESULT CALLBACK PageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (data && note->done >= 20 + 32 + HKRecord::Size && data[0] == 0x01 && data[1] == 0x0A)
      g_lastPush.assign(data + 20 + 32, data + 20 + 32 + HKRecord::Size);
    for (CQVDrawObj* table : g_tables) table->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

uint32_t U32(const uint8_t* record, int at) {
  uint32_t v = 0;
  memcpy(&v, record + at, 4);
  return v;
}

TEST(HKTablesLive, TheFormAndTheOrderQueueTakeTheServersRecordAndItsPushes) {
  PanelsProgramFolder folder;
  FramedView framed;
  SessionMarket market(0x2101, {"00168"}, 1000);
  const CodeInfo code = Code(0x2101, "00168");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(stock, nullptr);
  stock->prevClose = 4235;
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--hong-kong", "--trend-points", "10", "--pushes", "3"}))
      << live.why;

  std::unique_ptr<CDrawRHKForm> form(
      static_cast<CDrawRHKForm*>(MakeQuoteTable(QuoteTableKind::HKForm, 0, &framed.view, stock, RECT{0, 0, 200, 400})));
  std::unique_ptr<CDrawRHKTableOrder> order(static_cast<CDrawRHKTableOrder*>(
      MakeQuoteTable(QuoteTableKind::HKOrder, 0, &framed.view, stock, RECT{0, 0, 200, 300})));
  ASSERT_TRUE(form && order);
  g_tables = {form.get(), order.get()};
  g_view = &framed.view;
  g_lastPush.clear();
  HWND page = livequote::MakeWindow("HKTablesLivePage", PageWindow);
  live.session->AddCommDataReceiver(page);

  std::vector<uint8_t> quote = Request(0x0201, code);
  ASSERT_GT(live.session->SendToConnection(quote.data(), static_cast<int>(quote.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return U32(order->Record(), HKRecord::Last) != 0; }, 20)) << live.ServerLog();
  const uint8_t* record = order->Record();
  const uint32_t last = U32(record, HKRecord::Last);
  EXPECT_EQ(last - 1, U32(record, HKRecord::BestBid));
  EXPECT_EQ(last + 1, U32(record, HKRecord::BestAsk));
  // the server's levels: bids of 500 to 2500 shares, asks of 1000 to 3000
  EXPECT_NEAR(order->BidShare(), 7500.0 / 17500.0, 1e-9);
  EXPECT_EQ(500, HKLotSize(code)) << "the record's lot size, stored under the code";
  EXPECT_FALSE(CString(form->CellText(0, 5)).IsEmpty()) << "the form's best ask is filled";

  // the pushes of the next three minutes: the queue shows the newest record
  std::vector<uint8_t> subscribe = Request(0x0A01, code);
  ASSERT_GT(live.session->SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump(
      [&] { return g_lastPush.size() == HKRecord::Size && memcmp(order->Record(), g_lastPush.data(), 16) == 0; }, 20))
      << live.ServerLog();
  EXPECT_EQ(0, memcmp(order->Record(), g_lastPush.data(), HKRecord::Size));

  live.session->RemoveCommDataReceiver(page);
  g_tables.clear();
  DestroyWindow(page);
}

}  // namespace hk_tables_live_tests
