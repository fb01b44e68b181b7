// The big-order tab: the class of volumes its rows keep (from the answer
// and the pushes), its caption and request, the trade counts it shows, and
// the simulated server's big orders on loopback.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/panels/MassData.h"
#include "quote_tables_support.h"
#include "support.h"

namespace mass_data_tests {

using namespace tabletests;

// One record of the big-order answer, in the order the brace lists use: {1, 1005, 400, 2} is
// minute 1, price 1005, 400 lots and 2 trades. The volume is in lots here, while PushedTrades
// takes shares.
struct Trade {
  int32_t minute;
  int32_t price;
  int32_t volume;
  int32_t trades;
};

// The big-order answer (0x0901) for the grid.
std::vector<BYTE> BigOrders(CWnd* grid, const CodeInfo& code, const std::vector<Trade>& trades) {
  std::vector<BYTE> bytes = AnswerHead(0x0901, code, platform::IdOf(grid));
  // The records start at byte 148, after a zero-filled head, so the head is padded to that length
  // before the first one is appended.
  bytes.resize(16 + 128 + 4, 0);
  for (const Trade& trade : trades) {
    // The old size is the new record's offset, so it must be read before the resize: 148 for the
    // first record, 172 for the second.
    const size_t at = bytes.size();
    bytes.resize(at + 24, 0);
    Put(bytes, at, trade.minute);
    Put(bytes, at + 4, code);
    Put(bytes, at + 12, trade.price);
    Put(bytes, at + 16, trade.volume);
    Put(bytes, at + 20, trade.trades);
  }
  return bytes;
}

// The pushed trades (0x0A01 with the key 0x0A01): code, time, price, shares.
std::vector<BYTE> PushedTrades(const CodeInfo& code, const std::vector<std::pair<int32_t, uint32_t>>& trades) {
  std::vector<BYTE> bytes(20, 0);
  Put<uint16_t>(bytes, 0, 0x0A01);
  Put<uint32_t>(bytes, 4, 0x0A01);
  // The count must match the 20-byte entries appended below. In each pair the price comes first
  // and the shares second.
  Put<int16_t>(bytes, 16, static_cast<int16_t>(trades.size()));
  for (const auto& trade : trades) {
    const size_t at = bytes.size();
    bytes.resize(at + 20, 0);
    Put(bytes, at, code);
    Put<int16_t>(bytes, at + 10, 5);
    Put(bytes, at + 12, trade.first);
    Put(bytes, at + 16, trade.second);
  }
  return bytes;
}

// A big-order tab on a market of one instrument. The members are built in declaration order, so
// the folder, host and market exist before the panel and outlive it.
struct MassTab {
  MassTab() : market(0x1101, {"600000"}, 100), code(Code(0x1101, "600000")) {
    stock = GetStockByCodeInfo(&code, 0);
    if (stock) stock->prevClose = 1000;
    // A constructor cannot use the fatal assertions, so a failure here is only recorded and each
    // test checks the grid for null before using it.
    EXPECT_TRUE(panel.CreatePanel(&host, RightTab::MassData));
    panel.MoveWindow(0, 0, 300, 300);
    grid = dynamic_cast<CGridMassData*>(panel.GetGrid());
  }
  // Calls the grid's handler directly, so the rows can be checked as soon as this returns, with no
  // message loop.
  void Give(const std::vector<BYTE>& bytes) { grid->OnCommNotify(4, bytes.data(), bytes.size()); }
  std::vector<int32_t> Minutes() const {
    std::vector<int32_t> minutes;
    for (const auto& row : grid->Rows()) minutes.push_back(row.minute);
    return minutes;
  }
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code;
  StockUserInfo* stock = nullptr;
  CDefMassData panel;
  CGridMassData* grid = nullptr;
};

// The lower end of a class belongs to it and the upper end does not. The ends count hundreds of
// lots, so 4 and 8 keep 400 and 799 lots but drop 399 and 800. The class is set explicitly because
// the grid starts with 4 to 6 here.
TEST(MassData, TheDefaultClassKeepsFourHundredToEightHundredLots) {
  MassTab tab;
  ASSERT_NE(tab.grid, nullptr);
  EXPECT_EQ(tab.grid->ClassBegin(), 4);
  EXPECT_EQ(tab.grid->ClassEnd(), 6) << "without an application object";
  tab.grid->SetClass(4, 8);
  EXPECT_EQ(std::string(tab.panel.Caption()), " >= 400手 < 800手的大单");
  tab.Give(
      BigOrders(tab.grid, tab.code, {{3, 1010, 399, 1}, {1, 1005, 400, 2}, {2, 1020, 799, 999999}, {4, 1000, 800, 1}}));
  EXPECT_EQ(tab.Minutes(), std::vector<int32_t>({1, 2})) << "by time";
  // Two trades were kept and the grid's row count includes the heading, so the first trade is row
  // 1 of the cells but element 0 of Rows().
  ASSERT_EQ(tab.grid->GetRowCount(), 3);
  const int trades = tab.grid->FindColumnIndex(MassColumn::Trades);
  ASSERT_GE(trades, 0);
  EXPECT_EQ(std::string(tab.grid->GetItemText(1, trades)), "+2");
  EXPECT_EQ(std::string(tab.grid->GetItemText(2, trades)), "") << "999999 trades show nothing";
  EXPECT_EQ(std::string(tab.grid->GetItemText(1, tab.grid->FindColumnIndex(MassColumn::Volume))), "+400");

  // pushed trades in shares: 79999 shares are 799 lots, 80000 are 800
  tab.Give(PushedTrades(tab.code, {{1012, 80000}, {1011, 79999}}));
  // 80000 shares make 800 lots, which the class excludes; 79999 make 799 whole lots and pass. The
  // refused entry comes first in the push, so this also shows that the entries after it are still
  // read.
  ASSERT_EQ(tab.grid->Rows().size(), 3u);
  EXPECT_EQ(std::string(tab.grid->Rows().back().volume), "+799") << "shares by the lot of 100";
}

// The calls build on each other: the first records the instrument, the second is refused because
// of it, and the third overrides that with the force flag. The last call forces as well, so its
// empty packet can only come from the class starting at 0.
TEST(MassData, AsksOnceForAnInstrumentUnlessForcedAndNotWithAClassOfZero) {
  MassTab tab;
  ASSERT_NE(tab.grid, nullptr);
  RequestPacket first = tab.grid->MakeRequest(tab.stock, 0x11, false);
  ASSERT_EQ(first.size(), 164u);
  // The type is stored low byte first. The class's lower end follows at byte 20 as a 16-bit
  // number.
  EXPECT_EQ(first[0] | first[1] << 8, 0x0901);
  EXPECT_EQ(first[16], 18);
  int16_t begin = 0;
  std::memcpy(&begin, first.data() + 20, 2);
  EXPECT_EQ(begin, 4);
  EXPECT_TRUE(tab.grid->MakeRequest(tab.stock, 0x12, false).empty()) << "the same instrument again";
  EXPECT_EQ(tab.grid->MakeRequest(tab.stock, 0x13, true).size(), 164u) << "forced";
  tab.grid->SetClass(0, 8);
  EXPECT_TRUE(tab.grid->MakeRequest(tab.stock, 0x14, true).empty()) << "a class from 0 asks for nothing";
}

// The installed function gets the current class by reference and writes the new one into the same
// variables; returning true makes the grid take it. SendMessage returns only after the command is
// handled, so the results can be read at once.
TEST(MassData, TheSettingsButtonRunsTheInstalledDialogAndTakesItsClass) {
  MassTab tab;
  ASSERT_NE(tab.grid, nullptr);
  tab.panel.SendMessage(WM_COMMAND, kMassSettingsButton, 0);
  EXPECT_EQ(tab.grid->ClassBegin(), 4) << "no dialog installed: nothing changes";
  int16_t shown[2] = {0, 0};
  InstallMassClassDialog([&](CWnd*, int16_t& begin, int16_t& end) {
    shown[0] = begin;
    shown[1] = end;
    begin = 10;
    end = 20;
    return true;
  });
  tab.panel.SendMessage(WM_COMMAND, kMassSettingsButton, 0);
  // The function refers to the local array of this test, so it must be uninstalled before the test
  // ends.
  InstallMassClassDialog(nullptr);
  EXPECT_EQ(shown[0], 4);
  EXPECT_EQ(shown[1], 6);
  EXPECT_EQ(std::string(tab.panel.Caption()), " >= 1000手 < 2000手的大单");
}

// End to end on loopback: the tab's request goes to the simulated quote
// server, whose big orders are the minutes of the day; the tab keeps those
// of its class.
TEST(MassDataLive, TheTabShowsTheServersTradesOfItsClass) {
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market(0x6101, {"AUTD"}, 100);
  const CodeInfo code = Code(0x6101, "AUTD");
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;
  LiveQuotes quotes;
  std::string why;
  // Each trend line gives a price and a volume in lots. Of 450, 300, 799 and 800, only the first
  // and third fall in the class of 400 to below 800, hence the prices 39100 and 38900 below. The
  // number 24833 is the market type 0x6101 in decimal.
  ASSERT_TRUE(quotes.Start(folder,
                           {{"instruments.txt", "24833 AUTD gold 39000\n"},
                            {"trend-AUTD.txt", "39100 450\n39200 300\n38900 799\n39000 800\n"}},
                           4, &why))
      << why;
  CDefMassData panel;
  ASSERT_TRUE(panel.CreatePanel(&host, RightTab::MassData));
  panel.MoveWindow(0, 0, 300, 300);
  auto* grid = dynamic_cast<CGridMassData*>(panel.GetGrid());
  ASSERT_NE(grid, nullptr);
  // Set before the request is made. An upper end of 6 would leave out the trade of 799 lots.
  grid->SetClass(4, 8);
  quotes.AddReceiver(grid->GetSafeHwnd());
  BYTE serial = 0x23;
  short length = 0;
  PanelQuery query{RightTab::MassData, 0, &serial, &length, gold};
  // The message returns a pointer to a vector that the caller must delete, which the unique_ptr
  // does. The tab also writes the packet's length through the query's pointer.
  std::unique_ptr<std::vector<RequestPacket>> asked(reinterpret_cast<std::vector<RequestPacket>*>(panel.SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::MassData, reinterpret_cast<LPARAM>(&query))));
  ASSERT_TRUE(asked && asked->size() == 1);
  EXPECT_EQ(length, 164);
  ASSERT_TRUE(quotes.Send(asked->front()));
  // The answer arrives over a socket, so messages are pumped until the rows are there; the exact
  // count is checked afterwards.
  ASSERT_TRUE(LiveQuotes::Pump([&] { return grid->Rows().size() >= 2; })) << quotes.ServerLog();
  EXPECT_NE(quotes.ServerLog().find("REQ 0x0901 164"), std::string::npos) << quotes.ServerLog();
  ASSERT_EQ(grid->Rows().size(), 2u);
  EXPECT_EQ(grid->Rows()[0].price, 39100);
  EXPECT_EQ(grid->Rows()[1].price, 38900);
  // Done while the window still exists: the panel is destroyed before the quotes object, which was
  // declared earlier.
  quotes.RemoveReceiver(grid->GetSafeHwnd());
}

}  // namespace mass_data_tests
