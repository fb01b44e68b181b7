// End to end on loopback: the chart-value tab asks the simulated quote
// server for its instrument's price limits and trading statistics through
// the quote communication library, and its grid, registered for the
// session's answers, shows them; once switched to another contract, the
// answers of what it asked for the first one no longer reach its rows.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/GridFinance.h"
#include "support.h"

namespace {

// The number after the sign character of a cell.
double Value(const CString& text) { return text.GetLength() > 1 ? std::atof(text.Mid(1)) : 0; }

TEST(ChartValueLive, TheTabShowsTheServersLimitsAndStatistics) {
  PanelsProgramFolder folder;
  HostWindow host;
  TestMarket market{0x6101, {"AU9999", "AG9999"}, 100};
  LiveQuotes quotes;
  std::string why;
  ASSERT_TRUE(
      quotes.Start(folder,
                   {{"instruments.txt", "33024 AU9999 gold 39000\n33024 AG9999 silver 5000\n"},
                    {"trend-AU9999.txt", "39100 5\n39200 3\n38900 2\n"},
                    {"day-AU9999.txt", "20261215 38000 38500 37800 38200 100\n20261216 38200 39500 38100 39000 120\n"}},
                   3, &why))
      << why;
  CodeInfo code{};
  code.type = static_cast<short>(0x6101);
  std::memcpy(code.code, "AU9999", 6);
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;
  std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, RightTab::ChartValue));
  panel->MoveWindow(0, 0, 200, 380);
  panel->SetStock(gold);
  auto* grid = dynamic_cast<CGridFinance*>(panel->GetGrid());
  ASSERT_NE(grid, nullptr);
  quotes.AddReceiver(grid->GetSafeHwnd());

  // the view's query of the tab gives its requests; they go to the server
  BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  short length = 0;
  PanelQuery query{RightTab::ChartValue, 0, &serial, &length, gold};
  std::unique_ptr<std::vector<RequestPacket>> requests(reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&query))));
  ASSERT_TRUE(requests);
  for (const RequestPacket& packet : *requests) EXPECT_TRUE(quotes.Send(packet));
  ASSERT_TRUE(LiveQuotes::Pump([&] { return grid->GetRowCount() >= 18 && grid->GetItemText(0, 0) == "涨停价"; }))
      << quotes.ServerLog();

  auto cell = [&](int row) { return grid->GetItemText(row, 1); };
  EXPECT_EQ(cell(0)[0], '+');
  EXPECT_DOUBLE_EQ(Value(cell(0)), 42900);
  EXPECT_EQ(cell(1)[0], '-');
  EXPECT_DOUBLE_EQ(Value(cell(1)), 35100);
  EXPECT_EQ(std::string(cell(6)), "3笔");
  EXPECT_EQ(std::string(cell(5)), "0.39万");
  EXPECT_EQ(cell(11)[0], '-') << "the 10-day average below the last price";
  EXPECT_DOUBLE_EQ(Value(cell(11)), 38600);
  EXPECT_EQ(cell(14)[0], '+');
  EXPECT_DOUBLE_EQ(Value(cell(14)), 39500) << "the month's high";
  EXPECT_DOUBLE_EQ(Value(cell(15)), 37800) << "the month's low";
  ASSERT_NE(grid->GetStatistics(), nullptr);
  EXPECT_EQ(grid->GetStatistics()->totalVolume, 10u);
  EXPECT_EQ(grid->GetStatistics()->newPrice, 38900);

  // asked for gold, then switched to silver before the answers came: the
  // silver limits asked for next fill the rows, nothing of gold's answers
  CodeInfo silverCode = code;
  std::memset(silverCode.code, 0, sizeof silverCode.code);
  std::memcpy(silverCode.code, "AG9999", 6);
  StockUserInfo* silver = GetStockByCodeInfo(&silverCode, 0);
  ASSERT_NE(silver, nullptr);
  silver->prevClose = 5000;
  auto ask = [&](StockUserInfo* stock) {
    BYTE next = GetQuoteRequests().AdvanceRequestSerial(1);
    PanelQuery again{RightTab::ChartValue, 0, &next, &length, stock};
    return std::unique_ptr<std::vector<RequestPacket>>(reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
        RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&again))));
  };
  requests = ask(gold);
  ASSERT_TRUE(requests);
  for (const RequestPacket& packet : *requests) EXPECT_TRUE(quotes.Send(packet));
  panel->SetStock(silver);
  EXPECT_EQ(grid->GetRowCount(), 0) << "none of gold's figures shown for silver";
  requests = ask(silver);
  ASSERT_TRUE(requests);
  const RequestPacket& silverLimits = requests->front();  // the price limits only
  EXPECT_TRUE(quotes.Send(silverLimits));
  ASSERT_TRUE(LiveQuotes::Pump([&] { return grid->GetRowCount() >= 2 && Value(cell(1)) > 0; })) << quotes.ServerLog();
  EXPECT_DOUBLE_EQ(Value(cell(0)), 5500);
  EXPECT_DOUBLE_EQ(Value(cell(1)), 4500);
  EXPECT_EQ(grid->GetRowCount(), 2) << "gold's statistics, answered before, took no rows";
  EXPECT_EQ(grid->GetStatistics(), nullptr);

  quotes.RemoveReceiver(grid->GetSafeHwnd());
  panel.reset();
}

}  // namespace
