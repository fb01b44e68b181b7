// The delivery quotation list: rows from the quote cache and the login
// answer's list, pushed quotations from another thread rewriting their
// instrument's row whatever column comes first, the proposals of a double
// click, and command 1070 flipping where the list lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "client/business/InstMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/ScrollList.h"
#include "client/controls/tests/headings.h"
#include "client/controls/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/DeliveryQtDlg.h"
#include "client/panels/PanelsResource.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;

void AddNamedInst(const std::string& id, const std::string& name) {
  InstInfo info;
  info.key = InstKey(id);
  info.prodName = name;
  info.marketKind = 1;
  CInstMgr::Instance().AddInst(info);
}

DeliveryQuoteLots Lots(const std::string& id, int bid, int ask, int midBid, int midAsk) {
  DeliveryQuoteLots lots;
  lots.instID = id;
  lots.bidLot = bid;
  lots.askLot = ask;
  lots.midBidLot = midBid;
  lots.midAskLot = midAsk;
  return lots;
}

class DeliveryQuotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    AddNamedInst("Au(T+D)", "黄金延期");
    AddNamedInst("Ag(T+D)", "白银延期");
    CAppContext::Instance().SetDeliveryQuota(ArrayListMsg());
    // Pushes from other threads reach the windows through this thread.
    ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
  }
  void TearDown() override {
    CMsgNotifyMgr::Instance().DetachWindowThread();
    if (window.GetSafeHwnd()) window.DestroyWindow();
    CAppContext::Instance().SetDeliveryQuota(ArrayListMsg());
    CAppContext::Instance().SetMainWnd(nullptr);
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  // The row texts "code name bid ask midBid midAsk".
  std::string Row(int row) {
    std::string text;
    for (const char* key : {"prod_code", "prod_name", "bid_numb", "ask_numb", "mid_bid_numb", "mid_ask_numb"})
      text += (text.empty() ? "" : " ") + Cell(window.GetList(), row, key);
    return text;
  }
  // A quotation pushed as the broadcast thread pushes it.
  void PushFromAnotherThread(const DeliveryQuoteLots& lots) {
    std::thread([lots] { CQuoteCache::Instance().HandleDeliveryQuote(lots); }).join();
  }
  bool PumpUntilRows(int rows) {
    for (int i = 0; i < 300 && window.GetList().GetItemCount() != rows; ++i) platform::test::PumpFor(10);
    return window.GetList().GetItemCount() == rows;
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CDeliveryQtDlg window{&parent};
};

TEST_F(DeliveryQuotesTest, TheCacheComesFirstThenTheLoginRowsOfOtherInstrumentsAndPushesFollow) {
  CQuoteCache::Instance().HandleDeliveryQuote(Lots("Au(T+D)", 3, 4, 5, 6));
  ArrayListMsg quota;
  quota.Parse("Au(T+D)｜90｜90｜90｜90｜∧Ag(T+D)｜1200.50｜0｜7.0｜2｜∧X9｜1｜2｜3｜4｜∧", 0);
  CAppContext::Instance().SetDeliveryQuota(quota);
  platform::test::Pump();  // the cache's own notification, before the list exists
  ASSERT_TRUE(window.CreatePage(&parent));
  EXPECT_EQ(window.GetPageKind(), 11);
  EXPECT_EQ(window.GetListId(), 42);
  ASSERT_EQ(window.GetList().GetItemCount(), 3);
  EXPECT_EQ(Row(0), "Au(T+D) 黄金延期 3 4 5 6") << "the login row does not replace the cache's";
  EXPECT_EQ(Row(1), "Ag(T+D) 白银延期 1200.5 0 7 2") << "no grouping, the significant decimals";
  EXPECT_EQ(Row(2), "X9  1 2 3 4") << "an unknown instrument has no name";

  // A push of a listed instrument rewrites its row, a new one goes last.
  PushFromAnotherThread(Lots("Ag(T+D)", 12345, 1, 2, 3));
  PushFromAnotherThread(Lots("Pt99.95", 0, 0, 0, 8));
  ASSERT_TRUE(PumpUntilRows(4));
  for (int i = 0; i < 50 && Cell(window.GetList(), 1, "bid_numb") != "12345"; ++i) platform::test::PumpFor(10);
  EXPECT_EQ(Row(1), "Ag(T+D) 白银延期 12345 1 2 3") << "no thousands separator";
  EXPECT_EQ(Row(3), "Pt99.95  0 0 0 8");
  // A notification without a record changes nothing.
  EXPECT_EQ(::SendMessage(window.m_hWnd, kMsgDeliveryQuote, 0, 0), 1);
  EXPECT_EQ(window.GetList().GetItemCount(), 4);
}

// The default columns show each heading whole in the heading's font, and
// all six fit the list of the window at its own size, as it floats.
TEST_F(DeliveryQuotesTest, EveryHeadingOfTheDefaultColumnsShowsWholeAndAllSixFitTheWindow) {
  ASSERT_TRUE(window.CreatePage(&parent));
  CListHeaderCtrl& header = window.GetList().GetListHeader();
  ASSERT_EQ(header.GetItemCount(), 6);
  EXPECT_EQ(controlstest::HeadingsNotWhole(header), std::vector<std::string>{});
  int widths = 0;
  for (int column = 0; column < 6; ++column) widths += window.GetList().GetColumnWidth(column);
  CRect list;
  window.GetList().GetClientRect(&list);
  EXPECT_LE(widths, list.Width()) << "the last column lies beyond the list";
}

TEST_F(DeliveryQuotesTest, RowsAreFoundByTheirInstrumentWhateverColumnComesFirst) {
  const std::string file = CConfigMgr::Instance().GetListIniPath("DeliveryQt");
  ::CreateDirectoryA(file.substr(0, file.find_last_of("\\/")).c_str(), nullptr);
  CListCtlEx::WriteDefaultColumns(file.c_str(), {"prod_name", "bid_numb", "prod_code"}, {"名称", "买量", "代码"});
  ASSERT_TRUE(window.CreatePage(&parent));
  ASSERT_EQ(window.GetList().GetColumnKey(0), "prod_name");
  PushFromAnotherThread(Lots("Au(T+D)", 1, 0, 0, 0));
  ASSERT_TRUE(PumpUntilRows(1));
  PushFromAnotherThread(Lots("Au(T+D)", 2, 0, 0, 0));
  for (int i = 0; i < 50 && Cell(window.GetList(), 0, "bid_numb") != "2"; ++i) platform::test::PumpFor(10);
  EXPECT_EQ(window.GetList().GetItemCount(), 1) << "the second push found its row";
  EXPECT_EQ(Cell(window.GetList(), 0, "bid_numb"), "2");
  // A column layout without the instrument column still proposes its
  // instrument.
  CListCtlEx::WriteDefaultColumns(file.c_str(), {"bid_numb"}, {"买量"});
  ::SendMessage(window.m_hWnd, kMsgReloadList, 42, 0);
  ASSERT_EQ(window.GetList().GetItemCount(), 1);
  panelstest::ProposalCatcher catcher;
  window.ProposeAt(0, 0);
  ASSERT_EQ(catcher.proposals.size(), 1u);
  EXPECT_EQ(catcher.proposals[0].first.key.instId, "Au(T+D)");
}

TEST_F(DeliveryQuotesTest, ADoubleClickProposesOneLotOfTheSideAndKindOfItsColumn) {
  CQuoteCache::Instance().HandleDeliveryQuote(Lots("Au(T+D)", 0, 0, 30, 10));
  CQuoteCache::Instance().HandleDeliveryQuote(Lots("Ag(T+D)", 0, 0, 20, 20));
  CQuoteCache::Instance().HandleDeliveryQuote(Lots("Pt99.95", 0, 0, 10, 1200));
  ASSERT_TRUE(window.CreatePage(&parent));
  CMulLanListCtl& list = window.GetList();
  auto rowOf = [&](const char* id) { return window.FindInstRow(id); };
  struct {
    const char* inst;
    const char* column;
    int side, kind;
  } cases[] = {
      {"Au(T+D)", "mid_ask_numb", 2, 9},  // fewer lots on the ask: a sale
      {"Au(T+D)", "mid_bid_numb", 2, 9},  // whichever middle column
      {"Pt99.95", "mid_ask_numb", 1, 9},  // fewer on the bid: a purchase
      {"Ag(T+D)", "mid_ask_numb", 2, 9},  // equal: the clicked column decides
      {"Ag(T+D)", "mid_bid_numb", 1, 9}, {"Ag(T+D)", "bid_numb", 1, 8},  {"Ag(T+D)", "ask_numb", 2, 8},
      {"Ag(T+D)", "prod_name", 1, 8},    {"Ag(T+D)", "prod_code", 1, 8},
  };
  panelstest::ProposalCatcher catcher;
  for (const auto& c : cases) {
    catcher.proposals.clear();
    NMITEMACTIVATE activate{};
    activate.hdr.hwndFrom = list.m_hWnd;
    activate.hdr.idFrom = kListControlId;
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = rowOf(c.inst);
    activate.iSubItem = list.FindColumnById(c.column);
    ::SendMessage(window.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
    ASSERT_EQ(catcher.proposals.size(), 1u) << c.inst << " " << c.column;
    const OrderParam& order = catcher.proposals[0].first;
    EXPECT_EQ(order.key.instId, c.inst);
    EXPECT_EQ(order.tradeType.bs, c.side) << c.inst << " " << c.column;
    EXPECT_EQ(order.tradeType.kind, c.kind) << c.inst << " " << c.column;
    EXPECT_EQ(order.amount, 1);
    EXPECT_EQ(order.price, 0);
    EXPECT_EQ(catcher.proposals[0].second, 0);
  }
  // Grouped texts are read as their numbers: 1,200 is more than 10.
  EXPECT_EQ(MakeDeliveryProposal("Pt99.95", "mid_bid_numb", "1,200", "10").tradeType.bs, 2);
  catcher.proposals.clear();
  window.ProposeAt(-1, 0);
  window.ProposeAt(99, 0);
  EXPECT_TRUE(catcher.proposals.empty()) << "no row, no proposal";
}

TEST_F(DeliveryQuotesTest, CommandPlaceFlipsTheOptionSavesItAndAsksTheMainWindow) {
  ASSERT_TRUE(window.CreatePage(&parent));
  CAppContext::Instance().SetMainWnd(&parent);
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_DeliveryQtInMain = false;
  for (const char* saved : {"1", "0"}) {
    const size_t before = std::count(parent.messages.begin(), parent.messages.end(), kCommandDeliveryQtPlace);
    window.SendMessage(WM_COMMAND, kCommandDeliveryQtPlace, 0);
    EXPECT_EQ(config.m_DeliveryQtInMain, std::string(saved) == "1");
    EXPECT_EQ(panelstest::UserOption("DeliveryQtInMain"), saved);
    EXPECT_EQ(size_t(std::count(parent.messages.begin(), parent.messages.end(), kCommandDeliveryQtPlace)), before + 1);
  }
}

}  // namespace
