// The holdings panels over the position cache: the positions panel's rows
// and its close, reverse and trial, the storage panel's sale, the funds
// panel's two displays, and the close-position trial against the trading
// server on loopback (sim/tradesrv).
#include <gtest/gtest.h>

#include "client/business/VarietyTables.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/ClosePosTrialDlg.h"
#include "client/panels/FundDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PosiDlg.h"
#include "client/panels/StoreDlg.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;
using panelstest::DialogAnswers;
using panelstest::OrderRecorder;

// A window that stands for the main window and for the order panels: it
// keeps a copy of every order proposal (3092) and trial request (1030) and
// the commands it is sent.
class Catcher : public CWnd {
 public:
  // Joins both routes a panel can use: the order proposal group of the notifier and the
  // application's main window. Constructing a Catcher therefore changes shared state, and a second
  // one alive at the same time would replace the first as main window.
  Catcher() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    CMsgNotifyMgr::Instance().Register(kGroupOrderProposal, m_hWnd);
    CAppContext::Instance().SetMainWnd(this);
  }
  // Undoes the constructor while the window still exists, since Unregister needs m_hWnd and
  // DestroyWindow clears it. The main window pointer is reset so that no later test reaches a
  // destroyed object.
  ~Catcher() override {
    CAppContext::Instance().SetMainWnd(nullptr);
    CMsgNotifyMgr::Instance().Unregister(kGroupOrderProposal, m_hWnd);
    DestroyWindow();
  }
  struct Proposal {
    OrderParam order;
    LPARAM flag;
  };
  std::vector<Proposal> proposals;
  std::vector<OrderParam> trials;
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // wParam carries a pointer to the sender's OrderParam. The order is copied here, so a test can
    // read it later whatever has become of the sender's object.
    if (message == kMsgOrderProposal) proposals.push_back({*reinterpret_cast<OrderParam*>(wParam), lParam});
    else if (message == kMsgOpenCloseTrial) trials.push_back(*reinterpret_cast<OrderParam*>(wParam));
    else if (message == WM_COMMAND) commands.push_back(wParam);
    else return CWnd::WindowProc(message, wParam, lParam);
    // The three caught messages end here with 1; others, those of window creation among them, have
    // already gone to CWnd.
    return 1;
  }
};

// Builds a cache entry with both sides priced, even a side that holds nothing. A negative usable
// quantity, the default, means that the whole amount is usable, while an explicit 0 is kept:
// Position("Ag(T+D)", 3, 0, 0) holds 3 long with none usable.
PosiEntry Position(const std::string& id, int longAmount, int shortAmount, int longUsable = -1, int shortUsable = -1) {
  PosiEntry entry{InstKey(id)};
  entry.longSide.counts[kPosiAmount] = longAmount;
  entry.longSide.counts[kPosiCanUse] = longUsable < 0 ? longAmount : longUsable;
  entry.longSide.prices[kPosiAvgPrice] = 280.5;
  entry.shortSide.counts[kPosiAmount] = shortAmount;
  entry.shortSide.counts[kPosiCanUse] = shortUsable < 0 ? shortAmount : shortUsable;
  entry.shortSide.prices[kPosiAvgPrice] = 281;
  return entry;
}

// Puts a quote straight into the cache, with the last price halfway between bid and ask. A bid of
// 0 is how a test says that nobody is buying.
void SetQuote(const std::string& id, double bid, double ask) {
  QuoteRecord quote;
  quote.key = InstKey(id);
  quote.SetField(QuoteRecord::kLast, (bid + ask) / 2);
  quote.SetField(QuoteRecord::kBid1, bid);
  quote.SetField(QuoteRecord::kAsk1, ask);
  CQuoteCache::Instance().UpdateQuote(quote);
}

// Fills only the sender, the code and the row; the rest stays zero. Row -1 stands for a click that
// hits no row.
NMITEMACTIVATE Activate(HWND list, UINT code, int row) {
  NMITEMACTIVATE activate = {};
  activate.hdr.hwndFrom = list;
  activate.hdr.idFrom = kListControlId;
  activate.hdr.code = code;
  activate.iItem = row;
  return activate;
}

class HoldingsTest : public ::testing::Test {
 protected:
  // Puts the shared tables and options into one known state before each test, so a test may change
  // an option without restoring it. Both confirmations start switched off, so a close goes through
  // without a dialog unless the test asks for one.
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CTipsStore::Instance().Clear();
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_ClickUpdateOrder = true;
    config.m_DClickSendOrder = true;
    config.m_DbClickUpdateTrade = true;
    config.m_CovPosiConfirm = false;
    config.m_OppCovConfirm = false;
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
    tablefill::AddInst("Au(T+5)", 2, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au99.99", 0, 0.01, 0, 0, 1000);
  }
  void TearDown() override {
    // The modal handler, the tables, the caches and the recorded message text outlive the fixture,
    // so they are cleared here, or the next test would see them.
    platform::test::SetModalHandler(nullptr);
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CTipsStore::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  // SendMessage returns only after the panel has handled the message, so a test can check rows,
  // orders and message texts on the next line.
  void Notify(CWnd& panel, UINT message) { ::SendMessage(panel.m_hWnd, message, 0, 0); }
  // Hands the panel the list's notification directly, without mouse input, so the row is exactly
  // the one given and needs no visible position.
  void Click(CWnd& panel, CListCtrl& list, UINT code, int row) {
    NMITEMACTIVATE activate = Activate(list.m_hWnd, code, row);
    ::SendMessage(panel.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
  }
  // Members are built in this order and destroyed in reverse, and a derived fixture's panel comes
  // after them all. The panel therefore goes first, then the catcher, and the parent window
  // outlives both.
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  Catcher catcher;
};

class PositionsTest : public HoldingsTest {
 protected:
  // The base runs first so that the options and instruments are in place before the panel is
  // created.
  void SetUp() override {
    HoldingsTest::SetUp();
    ASSERT_TRUE(panel.Create(IDD_POSI, &parent));
    panel.MoveWindow(0, 0, 600, 200);
    panel.ShowWindow(SW_SHOW);
  }
  // The panel's window goes before the base empties the tables, so it is never left showing rows
  // whose data is gone.
  void TearDown() override {
    panel.DestroyWindow();
    HoldingsTest::TearDown();
  }
  CMulLanListCtl& list() { return panel.GetList(); }
  // Gives each row as its code and direction in display order, for example "Au(T+D) 多仓", so one
  // comparison checks both the content and the order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = 0; row < list().GetItemCount(); ++row)
      rows.push_back(Cell(list(), row, "prod_code") + " " + Cell(list(), row, "long_short"));
    return rows;
  }
  // The cache is written before the message is sent, because the message carries no data and the
  // panel has to read the change from the cache.
  void Put(const PosiEntry& entry, bool forward = false) {
    tablefill::SetPosition(entry, forward);
    Notify(panel, kMsgPositionsUpdated);
  }
  // The actions work on the selection mark; -1 leaves nothing selected.
  void Select(int row) { list().SetSelectionMark(row); }
  CPosiDlg panel{&parent};
};

TEST_F(PositionsTest, RowsFollowTheCacheShortAboveLongNewInstrumentsOnTop) {
  Put(Position("Au(T+D)", 5, 0));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Au(T+D) 多仓"}));
  Put(Position("Au(T+D)", 5, 2));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Au(T+D) 空仓", "Au(T+D) 多仓"}));
  // The newest instrument moves the others down: Ag long is now row 0, Au short row 1 and Au long
  // row 2, which the fixed row numbers below rely on.
  Put(Position("Ag(T+D)", 3, 0));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ag(T+D) 多仓", "Au(T+D) 空仓", "Au(T+D) 多仓"}));
  EXPECT_EQ(Cell(list(), 2, "all_posi"), "5");
  EXPECT_EQ(Cell(list(), 2, "avg_price"), "280.50");
  // The direction cells are coloured by their text.
  const int column = list().FindColumnById("long_short");
  // Stops the test when the cell has no colour, as the next line dereferences the pointer.
  ASSERT_NE(list().FindCellColor(1, column), nullptr);
  EXPECT_EQ(list().FindCellColor(1, column)->text, SchemeColor("clrPriceBearish"));
  EXPECT_EQ(list().FindCellColor(2, column)->text, SchemeColor("clrPriceBull"));
  // A quantity dropping to 0 takes its row away; the others keep their place.
  Put(Position("Au(T+D)", 0, 2));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ag(T+D) 多仓", "Au(T+D) 空仓"}));
  // A forward position has its rows too; a full refill keeps the order.
  Put(Position("Au(T+5)", 0, 1), true);
  panel.FillList();
  // The three rows are Ag(T+D) long, Au(T+D) short and Au(T+5) short.
  EXPECT_EQ(Rows().size(), 3u);
  // The floating profit and loss of one instrument, grouped; an instrument
  // without rows changes nothing.
  PosiEntry moved = Position("Au(T+D)", 0, 2);
  // The figure travels in the entry the message points to; the cached position is not touched.
  moved.shortSide.prices[kPosiFloatPL] = -1234.5;
  ::SendMessage(panel.m_hWnd, kMsgPosiFloatPL, WPARAM(&moved), 0);
  // Au(T+D) has only its short row left, so looking it up by code finds the one row the message
  // must change.
  EXPECT_EQ(Cell(list(), list().FindRowByCellText("prod_code", "Au(T+D)", 0), "posi_pl"), "-1,234.50");
  PosiEntry other = Position("Ag(T+D)", 0, 0);
  other.key = InstKey("Xx(T+D)");
  ::SendMessage(panel.m_hWnd, kMsgPosiFloatPL, WPARAM(&other), 0);
  // No profit and loss message has named the instrument in row 0, so its cell must still show
  // zero.
  EXPECT_EQ(Cell(list(), 0, "posi_pl"), "0.00");
}

TEST_F(PositionsTest, CloseSendsTheUsableQuantityAtTheOppositeBestPriceRounded) {
  // Closing a long position sells (side 2) at the best bid, and closing a short one buys (side 1)
  // at the best ask. 280.125 is exact in binary and so a true tie, which ends at 280.12, while
  // 280.126 goes up to 280.13.
  const struct {
    int longAmount, shortAmount;
    double bid, ask;
    int side;
    double price;
  } cases[] = {
      {5, 0, 280.125, 281, 2, 280.12},
      {5, 0, 280.126, 281, 2, 280.13},
      {0, 3, 279, 280.004, 1, 280.00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bid);
    OrderRecorder recorder;
    // Removes the previous case's position, so that row 0 can only be the one put next.
    tablefill::ResetPositions();
    // The usable quantity is set below the held one, 4 of 5 long or 2 of 3 short, so the amount
    // checked below shows which of the two was sent.
    Put(Position("Au(T+D)", c.longAmount, c.shortAmount, c.longAmount ? 4 : 0, c.shortAmount ? 2 : 0));
    SetQuote("Au(T+D)", c.bid, c.ask);
    Select(0);
    Notify(panel, kMsgPosiClose);
    ASSERT_EQ(recorder.orders.size(), 1u);
    const OrderParam& sent = recorder.orders[0].order;
    EXPECT_EQ(sent.tradeType.bs, c.side);
    // Kind 4 marks a closing order; the reverse test below sees kind 3 on the opening one.
    EXPECT_EQ(sent.tradeType.kind, 4);
    EXPECT_EQ(sent.amount, c.longAmount ? 4 : 2);
    EXPECT_NEAR(sent.price, c.price, 1e-6);
    EXPECT_EQ(sent.orderCmd, "0");
    EXPECT_EQ(recorder.orders[0].mode, 3);
  }
}

TEST_F(PositionsTest, CloseReverseAndTrialRefuseWithoutSending) {
  Put(Position("Au(T+D)", 5, 0));
  Put(Position("Au(T+5)", 2, 0), true);
  Put(Position("Ag(T+D)", 3, 0, 0));  // nothing usable
  // The forward contract gets a quote and has usable stock, so only its being a forward can
  // explain the refusal. Likewise Ag has a quote but nothing usable, and Au(T+D) has usable stock
  // but no quote.
  SetQuote("Au(T+5)", 280, 281);
  SetQuote("Ag(T+D)", 5000, 5001);
  // Rows are looked up by code because each new instrument goes on top and shifts the earlier
  // ones.
  const int au = list().FindRowByCellText("prod_code", "Au(T+D)", 0);
  const int forward = list().FindRowByCellText("prod_code", "Au(T+5)", 0);
  const int ag = list().FindRowByCellText("prod_code", "Ag(T+D)", 0);
  const struct {
    int row;
    UINT message;
    const char* text;
  } cases[] = {
      {-1, kMsgPosiClose, "当前没有选中项！"},
      {-1, kMsgPosiReverse, "当前没有选中项！"},
      {-1, kMsgPosiTrial, "当前没有选中项！"},
      {forward, kMsgPosiClose, "远期合约，不允许平仓操作！"},
      {forward, kMsgPosiReverse, "远期合约，不支持反手操作！"},
      {forward, kMsgPosiTrial, "远期合约，不支持平仓试算操作！"},
      {au, kMsgPosiClose, "当前市场不存在买一价，不允许此操作！"},  // no quote: no best bid
      {au, kMsgPosiReverse, "当前市场不存在买一价，不允许此操作！"},
      {ag, kMsgPosiClose, "手数必须大于0！"},
      {ag, kMsgPosiReverse, "手数必须大于0！"},
  };
  OrderRecorder recorder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Neighbouring cases expect the same text, so without the reset a case that showed no message
    // would pass on its predecessor's.
    MessageBoxStandIn::Reset();
    Select(c.row);
    Notify(panel, c.message);
    EXPECT_EQ(MessageBoxStandIn::LastText(), c.text);
  }
  // One recorder spans all the cases, so a single order slipping through in any of them fails
  // here.
  EXPECT_TRUE(recorder.orders.empty());
  EXPECT_TRUE(catcher.trials.empty());
}

TEST_F(PositionsTest, TheCloseConfirmationIsSharedWithTheStorageSaleAndRemembered) {
  CConfigMgr& config = CConfigMgr::Instance();
  // The fixture switches this confirmation off; the test needs the dialog to appear.
  config.m_CovPosiConfirm = true;
  Put(Position("Au(T+D)", 5, 0));
  SetQuote("Au(T+D)", 280.12, 281);
  Select(0);
  OrderRecorder recorder;
  {
    DialogAnswers answers({DialogAnswers::kCancel});
    Notify(panel, kMsgPosiClose);
    // Checked with ASSERT because the lines below index the recorded titles and bodies.
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "平仓确认");
    EXPECT_EQ(answers.bodies[0], "合约代码：Au(T+D)\r\n多空方向：多仓\r\n平仓数量：5\r\n价格：280.12\r\n");
  }
  EXPECT_TRUE(recorder.orders.empty()) << "a cancelled confirmation sends nothing";
  {
    DialogAnswers answers({DialogAnswers::kOkNoAsk});
    Notify(panel, kMsgPosiClose);
  }
  EXPECT_EQ(recorder.orders.size(), 1u);
  // The "ask no more" answer has to reach both places: the option in memory, which the next close
  // reads, and the stored user option.
  EXPECT_FALSE(config.m_CovPosiConfirm);
  EXPECT_EQ(panelstest::UserOption("CovPosiConfirm"), "0");
  // The next close and the storage sale ask no more.
  DialogAnswers none({});
  // The script holds no answers and its list of titles must stay empty, so the second order went
  // out without a dialog.
  Notify(panel, kMsgPosiClose);
  EXPECT_EQ(recorder.orders.size(), 2u);
  EXPECT_TRUE(none.titles.empty());
}

TEST_F(PositionsTest, AReverseOpensOnlyAfterAnAcceptedClose) {
  CConfigMgr& config = CConfigMgr::Instance();
  Put(Position("Au(T+D)", 5, 0));
  SetQuote("Au(T+D)", 280.12, 281);
  Select(0);
  {
    OrderRecorder recorder;
    // A result other than 0 counts as a refused order, so the reverse must stop after its first
    // half.
    recorder.result = 1;
    Notify(panel, kMsgPosiReverse);
    ASSERT_EQ(recorder.orders.size(), 1u) << "a failed close ends the reverse";
  }
  // With both tip options off the failed close is kept without popping up.
  {
    std::list<PromptMsg> tips;
    CTipsStore::Instance().GetTips(tips, 0);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips.back().popup, 0);
    EXPECT_NE(tips.back().body.find("委托失败"), std::string::npos) << tips.back().body;
  }
  // A close that is placed while the opening after it fails: the pair's
  // failure is kept the same way; nothing tells of the successful close.
  {
    OrderRecorder recorder;
    int sent = 0;
    SetPlaceOrderFunction([&](RspPlaceOrder& rsp, const OrderParam&, int) {
      rsp.rsp_msg = sent == 0 ? "委托成功" : "可用资金不足";
      // The message is chosen before the counter moves, so both lines see the same call: the first
      // returns 0 with "委托成功", the second 1 with "可用资金不足".
      return sent++ == 0 ? 0 : 1;
    });
    Notify(panel, kMsgPosiReverse);
    EXPECT_EQ(sent, 2);
    std::list<PromptMsg> tips;
    CTipsStore::Instance().GetTips(tips, 0);
    // One tip is left from the refused close above and one comes from this pair. A third would
    // mean that the successful close had been reported as well.
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips.back().kind, 5);
    EXPECT_EQ(tips.back().popup, 0);
    EXPECT_NE(tips.back().body.find("开仓失败"), std::string::npos) << tips.back().body;
  }
  // Starts the tip count again at zero, since the two failures above are still in the store.
  CTipsStore::Instance().Clear();
  config.m_TipsAndFeedBackOrderSucceed = 1;
  config.m_OppCovConfirm = true;
  OrderRecorder recorder;
  // Only one answer is scripted and one title is expected: the confirmation covers the closing and
  // the opening together.
  DialogAnswers answers({DialogAnswers::kOk});
  Notify(panel, kMsgPosiReverse);
  ASSERT_EQ(recorder.orders.size(), 2u);
  EXPECT_EQ(answers.titles, (std::vector<std::string>{"反手平仓确认"}));
  const OrderParam& closing = recorder.orders[0].order;
  const OrderParam& opening = recorder.orders[1].order;
  EXPECT_EQ(closing.tradeType.kind, 4);
  EXPECT_EQ(opening.tradeType.kind, 3);
  // Closing a long position and opening a short one are both sales, so the two orders share the
  // side, the quantity of 5 and the price, and differ in kind.
  EXPECT_EQ(opening.tradeType.bs, closing.tradeType.bs);
  EXPECT_EQ(opening.amount, 5);
  EXPECT_DOUBLE_EQ(opening.price, closing.price);
  // The close's tip and the pair's tip.
  std::list<PromptMsg> tips;
  CTipsStore::Instance().GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips.back().kind, 5);
  // A position of 0 means that the text begins with the closing part.
  EXPECT_EQ(tips.back().body.find("平仓："), 0u) << tips.back().body;
}

TEST_F(PositionsTest, AClickFillsTheOrderPanelsADoubleClickAlsoCloses) {
  CConfigMgr& config = CConfigMgr::Instance();
  Put(Position("Au(T+D)", 5, 0));
  SetQuote("Au(T+D)", 280.12, 281);
  OrderRecorder recorder;
  Click(panel, list(), NM_CLICK, 0);
  // A single click broadcasts the filled order and places nothing.
  ASSERT_EQ(catcher.proposals.size(), 1u);
  EXPECT_EQ(catcher.proposals[0].flag, 0);
  EXPECT_EQ(catcher.proposals[0].order.tradeType.bs, 2);
  EXPECT_EQ(catcher.proposals[0].order.amount, 5);
  EXPECT_TRUE(recorder.orders.empty());
  // Neither a click beside the rows nor one with the option off may add a proposal, so the count
  // stays at 1 after both.
  Click(panel, list(), NM_CLICK, -1);
  config.m_ClickUpdateOrder = false;
  Click(panel, list(), NM_CLICK, 0);
  EXPECT_EQ(catcher.proposals.size(), 1u);
  // The single-click option is still off here, yet the double click fills the order panels and
  // also sends the close.
  Click(panel, list(), NM_DBLCLK, 0);
  EXPECT_EQ(catcher.proposals.size(), 2u);
  EXPECT_EQ(catcher.proposals[1].flag, 0) << "the double click fills only; the panel closes itself";
  EXPECT_EQ(recorder.orders.size(), 1u);
  // With this option off the double click places no order, so the recorder stays at the one from
  // before.
  config.m_DClickSendOrder = false;
  Click(panel, list(), NM_DBLCLK, 0);
  EXPECT_EQ(recorder.orders.size(), 1u);
}

TEST_F(PositionsTest, TheTrialIsHandedTheRowsInstrumentDirectionAndUsableQuantity) {
  // Held 5 and usable 4 differ on purpose, so the trial's amount shows which one is handed over.
  // No quote is set: unlike a close, the trial is passed on without a best bid.
  Put(Position("Au(T+D)", 5, 0, 4));
  Select(0);
  Notify(panel, kMsgPosiTrial);
  ASSERT_EQ(catcher.trials.size(), 1u);
  EXPECT_EQ(catcher.trials[0].key.instId, "Au(T+D)");
  EXPECT_EQ(catcher.trials[0].tradeType.bs, 2);
  EXPECT_EQ(catcher.trials[0].tradeType.kind, 4);
  EXPECT_EQ(catcher.trials[0].amount, 4);
}

TEST_F(PositionsTest, TheBarsButtonsFollowItsWidth) {
  const struct {
    // Margin and gaps grow with the bar while the trial button stays 90 wide. At 250 it spans 6 to
    // 96 and the close button starts 6 further on, at 102; at 400 it spans 10 to 100 and the close
    // button starts 20 further on, at 120.
    int width;
    int trial, close, reverse;
  } cases[] = {{250, 6, 102, 168}, {400, 10, 120, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    panel.Bar().MoveWindow(0, 0, c.width, 22);
    // Returns the button's whole rectangle, converted from screen to bar coordinates, so the
    // checks do not depend on where the window stands.
    auto left = [&](UINT id) {
      CRect rc;
      panel.Bar().Button(id).GetWindowRect(&rc);
      panel.Bar().ScreenToClient(&rc);
      return rc;
    };
    EXPECT_EQ(left(kIdPosiTrial).left, c.trial);
    EXPECT_EQ(left(kIdPosiTrial).Width(), 90);
    EXPECT_EQ(left(kIdPosiClose).left, c.close);
    EXPECT_EQ(left(kIdPosiReverse).left, c.reverse);
    EXPECT_EQ(left(kIdPosiReverse).top, 1);
    EXPECT_EQ(left(kIdPosiReverse).Height(), 20);
  }
  // The bar's buttons reach the panel.
  MessageBoxStandIn::Reset();
  // With nothing selected a close can only end in the refusal message, which makes that text the
  // proof that the click arrived.
  list().SetSelectionMark(-1);
  platform::test::Click(panel.Bar().Button(kIdPosiClose).m_hWnd);
  platform::test::Pump();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
}

class StorageTest : public HoldingsTest {
 protected:
  void SetUp() override {
    HoldingsTest::SetUp();
    // The stock is cached before the panel is created, so the tests start from the panel's first
    // filling. The gold figures add up: 2500 usable and 500 in sell orders make 3000.
    StorageEntry gold;
    gold.counts[kStorCurrAmt] = 3000;
    gold.counts[kStorCanUseAmt] = 2500;
    gold.counts[kStorEntrSellAmt] = 500;
    tablefill::SetStorage("Au99.99", gold);
    StorageEntry other;
    other.counts[kStorCurrAmt] = other.counts[kStorCanUseAmt] = 800;
    tablefill::SetStorage("Pt99.95", other);  // no instrument of that name
    ASSERT_TRUE(panel.Create(IDD_STORE, &parent));
    panel.MoveWindow(0, 0, 500, 150);
    panel.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    panel.DestroyWindow();
    HoldingsTest::TearDown();
  }
  CMulLanListCtl& list() { return panel.GetList(); }
  // Finds a row by its code, so the tests do not depend on the order of the list.
  int Row(const char* variety) { return list().FindRowByCellText("prod_code", variety, 0); }
  CStoreDlg panel{&parent};
};

TEST_F(StorageTest, ASaleOfTheUsableStockInLotsAndKilograms) {
  ASSERT_EQ(list().GetItemCount(), 2);
  EXPECT_EQ(Cell(list(), Row("Au99.99"), "useful_amt"), "2500");
  EXPECT_EQ(Cell(list(), Row("Au99.99"), "exch_freeze"), "500");
  SetQuote("Au99.99", 450.5, 451);
  OrderParam order;
  ASSERT_TRUE(panel.MakeSellOrder(Row("Au99.99"), order));
  // 2500 usable at 1000 to the lot is 2.5 lots, cut down to 2 whole ones, while price2 keeps the
  // full 2.5 kilograms.
  EXPECT_EQ(order.amount, 2);
  EXPECT_DOUBLE_EQ(order.price2, 2.5);
  EXPECT_EQ(order.tradeType.bs, 2);
  // A storage sale is kind 1, not the kind 4 of a closed position.
  EXPECT_EQ(order.tradeType.kind, 1);
  EXPECT_DOUBLE_EQ(order.price, 450.5);
  CConfigMgr::Instance().m_CovPosiConfirm = true;
  OrderRecorder recorder;
  DialogAnswers answers({DialogAnswers::kOkNoAsk});
  // One double click does three things checked below: it fills the order panels, asks for
  // confirmation and places the order.
  Click(panel, list(), NM_DBLCLK, Row("Au99.99"));
  ASSERT_EQ(catcher.proposals.size(), 1u);
  ASSERT_EQ(answers.titles, (std::vector<std::string>{"卖出库存确认"}));
  // The dialog shows the weight, 2.500 kilograms, and not the 2 lots of the order.
  EXPECT_EQ(answers.bodies[0], "合约代码：Au99.99\r\n\r\n卖出库存重量：2.500千克\r\n价格：450.50\r\n");
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_EQ(recorder.orders[0].order.orderCmd, "0");
  EXPECT_EQ(panelstest::UserOption("CovPosiConfirm"), "0") << "the option the positions panel asks by";
}

// The customer's stock is held under its variety's name, which is no
// instrument: the sale sells it as a spot instrument of that variety that
// the market bids for, never a deferred one or one of another variety.
TEST_F(StorageTest, StockUnderItsVarietysNameIsSoldAsASpotInstrumentOfTheVariety) {
  const ArrayListMsg varieties =
      businesstest::ParseList("Au｜黄金｜金｜1｜1000｜1000｜克｜0｜∧Ag｜白银｜银｜3｜1000｜1000｜克｜0｜∧");
  CVarietyMgr::GetInstance().Load(&varieties);
  // Each instrument but the last fails one condition: Ag99.9 is spot of another variety, Au(T+N)
  // is gold but deferred, and Au99.5 loses its bid below. Au99.99 from the fixture has no quote in
  // this test. That leaves Au99.95.
  const struct {
    const char* id;
    int marketKind;
    const char* variety;
  } insts[] = {{"Ag99.9", 0, "Ag"}, {"Au(T+N)", 1, "Au"}, {"Au99.5", 0, "Au"}, {"Au99.95", 0, "Au"}};
  for (const auto& i : insts) {
    InstInfo info;
    info.key = InstKey(i.id, 1);
    info.marketKind = i.marketKind;
    info.tick = 0.01;
    info.measureUnit = 1000;
    info.varietyId = i.variety;
    info.UpdatePriceUnit();
    CInstMgr::Instance().AddInst(info);
    SetQuote(i.id, 480, 481);
  }
  // Au99.5 has no bid: the next spot gold is sold.
  SetQuote("Au99.5", 0, 481);
  StorageEntry gold;
  gold.counts[kStorCurrAmt] = gold.counts[kStorCanUseAmt] = 2000;
  tablefill::SetStorage("黄金", gold);
  // The panel already exists when this stock is added, so it must be told to read the cache again
  // before the row can be found.
  panel.SendMessage(kMsgStorageUpdated);
  const int row = Row("黄金");
  // Ends the test if the row is missing, as the row number is used for the order and the click
  // below.
  ASSERT_GE(row, 0);
  OrderParam order;
  ASSERT_TRUE(panel.MakeSellOrder(row, order));
  EXPECT_EQ(order.key.instId, "Au99.95");
  EXPECT_EQ(order.amount, 2);
  EXPECT_DOUBLE_EQ(order.price, 480);
  EXPECT_EQ(order.tradeType.kind, 1);
  CConfigMgr::Instance().m_CovPosiConfirm = false;
  OrderRecorder recorder;
  Click(panel, list(), NM_DBLCLK, row);
  ASSERT_EQ(recorder.orders.size(), 1u) << MessageBoxStandIn::LastText();
  EXPECT_EQ(recorder.orders[0].order.key.instId, "Au99.95");
}

TEST_F(StorageTest, SalesWithoutLotsOrBidAndSwitchedOffClicksSendNothing) {
  OrderRecorder recorder;
  SetQuote("Pt99.95", 300, 301);
  // This stock has a bid but no instrument, so the quantity check is the one that stops it.
  Click(panel, list(), NM_DBLCLK, Row("Pt99.95"));
  EXPECT_EQ(MessageBoxStandIn::LastText(), "手数必须大于0！") << "a variety that is no instrument has no lots";
  // This stock is worth 2 lots but has no quote, so here the missing bid stops the sale.
  Click(panel, list(), NM_DBLCLK, Row("Au99.99"));
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前市场不存在买一价，不允许此操作！");
  EXPECT_TRUE(recorder.orders.empty());
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_ClickUpdateOrder = false;
  config.m_DbClickUpdateTrade = false;
  // Drops whatever the double clicks above proposed, so the emptiness checked below speaks only
  // for the clicks made with both options off.
  catcher.proposals.clear();
  Click(panel, list(), NM_CLICK, Row("Au99.99"));
  Click(panel, list(), NM_DBLCLK, Row("Au99.99"));
  EXPECT_TRUE(catcher.proposals.empty());
  // "提货" asks the main window for the take-delivery dialog.
  ::SendMessage(panel.TakeDeliveryButton().m_hWnd, BM_CLICK, 0, 0);
  platform::test::Pump();
  EXPECT_EQ(catcher.commands, (std::vector<WPARAM>{1035}));
}

class FundsTest : public HoldingsTest {
 protected:
  void SetUp() override {
    HoldingsTest::SetUp();
    RspUserInfo answer;
    answer.f_curr_bal = "100000";
    answer.f_can_use_bal = "98765.4";
    CCustPosiCache::Instance().SetFundSummary(answer);
    // Notify returns the number of windows it reached, and WM_NULL does nothing in them, so this
    // counts the group's members. It must be taken before the panel is created.
    before = CMsgNotifyMgr::Instance().Notify(kGroupFunds, WM_NULL, 0, 0);
    CConfigMgr::Instance().m_FundShowList = true;
    ASSERT_TRUE(panel.Create(IDD_FUND, &parent));
    panel.MoveWindow(0, 0, 400, 200);
    panel.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // One test destroys the panel itself, so the window may already be gone.
    if (::IsWindow(panel.m_hWnd)) panel.DestroyWindow();
    HoldingsTest::TearDown();
  }
  int before = 0;
  CFundDlg panel{&parent};
};

TEST_F(FundsTest, TheRowShowsTheSummaryGroupedAndFollowsTheProfitAndLoss) {
  CMulLanListCtl& list = panel.GetList();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(Cell(list, 0, "f_curr_bal"), "100,000.00");
  EXPECT_EQ(Cell(list, 0, "f_can_use_bal"), "98,765.40");
  EXPECT_EQ(FundValueText(-1234.5), "-1,234.50");
  // Half a cent rounds up and is not shown as zero.
  EXPECT_EQ(FundValueText(0.005), "0.01");
  // 3036 of the storage list is not the funds panel's.
  ::SendMessage(panel.m_hWnd, kMsgReloadList, 20, 0);
  // The number in wParam names the list to reload: 20 is for another panel, 21 for this one.
  EXPECT_EQ(list.GetItemCount(), 1);
  ::SendMessage(panel.m_hWnd, kMsgReloadList, 21, 0);
  // The reload must replace the row; appending would leave two.
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(panel.Items().size(), 6u);
  CRect button;
  panel.TransferButton().GetWindowRect(&button);
  // The caption's five characters take two bytes each, so ten bytes at ten pixels give 100.
  EXPECT_EQ(button.Width(), 100) << "ten pixels a byte of 出入金操作";
  ::SendMessage(panel.TransferButton().m_hWnd, BM_CLICK, 0, 0);
  platform::test::Pump();
  EXPECT_EQ(catcher.commands, (std::vector<WPARAM>{1034}));
}

TEST_F(FundsTest, TheDisplaySwitchIsStoredAndTheDrawnItemsFollowTheGrid) {
  // The fixture starts with the list shown, so this first switch leads to the drawn display and
  // the second one back.
  panel.SwitchDisplay();
  EXPECT_FALSE(panel.IsListShown());
  EXPECT_FALSE(panel.GetList().IsWindowVisible());
  EXPECT_EQ(panelstest::UserOption("FundShowList"), "0");
  // The transfer button belongs to the bar while the list is shown and to the panel while the
  // items are drawn, so each switch has to change its parent.
  EXPECT_EQ(panel.TransferButton().GetParent(), &panel);
  CRect button, client;
  panel.TransferButton().GetWindowRect(&button);
  panel.ScreenToClient(&button);
  panel.GetClientRect(&client);
  // In the drawn display the button sits in the bottom left corner, 10 pixels in, with its lower
  // edge on the client area's.
  EXPECT_EQ(button.TopLeft(), CPoint(10, client.bottom - button.Height()));
  ASSERT_FALSE(panel.Items().empty());
  // The drawn items use the same grouped text as the list's cells.
  EXPECT_EQ(panel.Items()[0].value, "100,000.00");
  panel.SwitchDisplay();
  EXPECT_TRUE(panel.GetList().IsWindowVisible());
  EXPECT_EQ(panelstest::UserOption("FundShowList"), "1");
  EXPECT_EQ(panel.TransferButton().GetParent(), &panel.Bar());
  // The grid of the drawn display.
  const struct {
    int index, width, height;
    CPoint topLeft;
  } cases[] = {
      {0, 400, 200, {2, 20}}, {1, 400, 200, {192, 20}}, {2, 400, 200, {2, 45}},  {3, 400, 200, {192, 45}},
      {1, 300, 200, {2, 45}}, {3, 300, 200, {2, 95}},   {1, 500, 40, {192, 20}}, {2, 500, 40, {382, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Columns start at 2 and are 190 apart; rows start at 20 and step by the item height of 25. A
    // width of 400 holds two columns, so index 3 is at (192, 45). A width of 300 holds one, so
    // index 3 is at 20 + 3 * 25 = 95. A width of 500 holds three, so index 2 is at 382.
    const CRect rc = FundItemRect(c.index, c.width, c.height, 25);
    EXPECT_EQ(rc.TopLeft(), c.topLeft);
    EXPECT_EQ(rc.Size(), CSize(80, 25));
  }
}

TEST_F(FundsTest, DestroyingThePanelEndsItsRegistrations) {
  // The panel accounts for exactly one member more than before it was created.
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupFunds, WM_NULL, 0, 0), before + 1);
  panel.DestroyWindow();  // no WM_CLOSE, as the main window's teardown
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupFunds, WM_NULL, 0, 0), before);
  // The profit and loss group must be left with no window at all.
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupFloatPL, WM_NULL, 0, 0), 0);
}

// The trial against the trading server.
class TrialTest : public businesstest::ServerTest {
 protected:
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    // A skip or fatal failure in the base's SetUp only returns from that function, so it has to be
    // checked here before the server is used.
    if (IsSkipped() || HasFatalFailure()) return;
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
    // One instrument is held only long and the other only short, so the tests can tell the
    // dialog's two closing types apart.
    tablefill::SetPosition(Position("Au(T+D)", 5, 0), false);
    tablefill::SetPosition(Position("Ag(T+D)", 0, 7), false);
    SetQuote("Au(T+D)", 280.12, 280.5);
    SetQuote("Ag(T+D)", 5001, 5003);
    // The scripted answer returns the request's own instrument code. The amounts carry one or
    // three decimals, so the two-decimal texts checked later show the dialog's own formatting.
    server.Answer("4071",
                  "cov_exch_fare=6.4\ncov_surplus=-120.456\ncan_use_bal=98765.4\nremain_long=20\n"
                  "remain_short=0\nprod_code=${req.prod_code}\n");
    ASSERT_TRUE(trial.Create(IDD_CLOSE_TRIAL, &parent));
    trial.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the dialog may never have been
    // created.
    if (::IsWindow(trial.m_hWnd)) trial.DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  std::string Item(int id) { return platform::test::Text(::GetDlgItem(trial.m_hWnd, id)); }
  ParentWindow parent;
  CClosePosTrialDlg trial{&parent};
};

TEST_F(TrialTest, APresetTrialAsksTheServerAndShowsItsAnswer) {
  OrderParam order;
  order.key = InstKey("Au(T+D)");
  // Side 2 and kind 4, a sale that closes, must appear in the dialog as type "s" with the best bid
  // and the long quantity.
  order.tradeType.Set(2, 4);
  trial.SetOrderParam(order);
  EXPECT_EQ(trial.CloseType(), "s");
  EXPECT_EQ(trial.PriceEdit().GetText(), "280.12");
  EXPECT_EQ(trial.AmountEdit().GetText(), "5");
  EXPECT_EQ(Item(IDC_TRIAL_USABLE), "多仓:5  空仓:0");
  // The other type: best ask and the short quantity.
  trial.TypeCombo().SelectByData("b");
  ::SendMessage(trial.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRIAL_TYPE, CBN_SELCHANGE), LPARAM(trial.TypeCombo().m_hWnd));
  EXPECT_EQ(trial.PriceEdit().GetText(), "280.50");
  // Au(T+D) has no short position, so the amount drops to 0 instead of keeping the 5.
  EXPECT_EQ(trial.AmountEdit().GetText(), "0");
  // Back to selling before the commit, so the request has a quantity to send. Windows reports no
  // CBN_SELCHANGE for a selection made by code, so the test sends the notification itself.
  trial.TypeCombo().SelectByData("s");
  ::SendMessage(trial.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRIAL_TYPE, CBN_SELCHANGE), LPARAM(trial.TypeCombo().m_hWnd));
  platform::test::Click(::GetDlgItem(trial.m_hWnd, IDC_TRIAL_COMMIT));
  platform::test::Pump();
  const std::vector<std::string> requests = server.Requests("4071");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  for (const char* field : {"prod_code=Au(T+D)", "cov_bs=s", "cov_price=280.12", "cov_amount=5", "oper_flag=1"})
    EXPECT_NE(requests[0].find(field), std::string::npos) << field << " in " << requests[0];
  EXPECT_EQ(Item(IDC_TRIAL_CHARGE), "6.40");
  EXPECT_EQ(Item(IDC_TRIAL_PL), "-120.46");
  // Rounded to two decimals but not grouped, unlike the same balance in the funds panel,
  // "98,765.40".
  EXPECT_EQ(Item(IDC_TRIAL_BAL), "98765.40");
  EXPECT_EQ(Item(IDC_TRIAL_LONG), "20");
  EXPECT_EQ(Item(IDC_TRIAL_SHORT), "0");
}

TEST_F(TrialTest, AnInstrumentWithOnlyAShortSideAndBadInputs) {
  OrderParam order;
  // Only the instrument is set, no side, so the dialog has to find the closing type from the
  // position.
  order.key = InstKey("Ag(T+D)");
  trial.SetOrderParam(order);
  ::SendMessage(trial.m_hWnd, kMsgInstrumentKindChanged, 0, 0);
  EXPECT_EQ(trial.CloseType(), "b") << "only a short position: buy to close";
  EXPECT_EQ(trial.AmountEdit().GetText(), "7");
  // An empty price is treated like 0, and each case leaves the other field valid, so the message
  // names the one that is wrong.
  const struct {
    const char* price;
    const char* amount;
    const char* message;
  } cases[] = {{"0", "3", "请输入价格"}, {"", "3", "请输入价格"}, {"5001", "0", "请输入手数"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MessageBoxStandIn::Reset();
    trial.PriceEdit().SetText(c.price, false);
    trial.AmountEdit().SetText(c.amount, false);
    // -1 means refused before anything is sent; the empty request list after the loop confirms it.
    EXPECT_EQ(trial.RunTrial(), -1);
    EXPECT_EQ(MessageBoxStandIn::LastText(), c.message);
  }
  EXPECT_TRUE(server.Requests("4071").empty());
  // A price below 1 is still a price.
  trial.PriceEdit().SetText("0.5", false);
  trial.AmountEdit().SetText("3", false);
  // This trial succeeds and fills the result fields, which gives the refused one below something
  // to clear.
  EXPECT_EQ(trial.RunTrial(), 0);
  ASSERT_EQ(server.Requests("4071").size(), 1u);
  EXPECT_NE(server.Requests("4071")[0].find("cov_price=0.5"), std::string::npos) << server.Requests("4071")[0];
  // A refused trial leaves the results empty.
  server.Answer("4071", "@code=HJ0001\nrsp_msg=试算失败\n");
  trial.PriceEdit().SetText("5001", false);
  trial.AmountEdit().SetText("3", false);
  EXPECT_NE(trial.RunTrial(), 0);
  // The charge from the trial before must be gone, or an old result would pass for the refused
  // request's.
  EXPECT_EQ(Item(IDC_TRIAL_CHARGE), "");
}

}  // namespace
