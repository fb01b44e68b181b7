// The one set of order checks against a recording order call: quantities
// and their warnings, price limits and the offset from the last price,
// market instructions, price rounding, the daily statement question and the
// confirmation options written back.
#include <gtest/gtest.h>

#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/OrderChecks.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/TipsStore.h"
#include "support.h"

namespace {

using panelstest::DialogAnswers;
using panelstest::OrderRecorder;

// A window that keeps the commands it is sent.
class CommandWindow : public CWnd {
 public:
  CommandWindow() { CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~CommandWindow() override { DestroyWindow(); }
  std::vector<WPARAM> commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    return TRUE;
  }
};

class OrderChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
  }
  void TearDown() override {
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    panelstest::ResetOptions();
  }
  static OrderParam Order(int amount, double price = 100, const char* cmd = "0", int bs = 1, int kind = 3) {
    OrderParam order;
    order.key = InstKey("Au(T+D)");
    order.tradeType.Set(bs, kind);
    order.price = price;
    order.amount = amount;
    order.orderCmd = cmd;
    return order;
  }
  businesstest::ProgramFolderScope folder;
};

TEST_F(OrderChecksTest, AmountsAreRefusedOrWarnedAbout) {
  CConfigMgr& config = CConfigMgr::Instance();
  const struct {
    int amount, maxAmount, limit, answer;
    bool passes;
    const char* message;  // the last box shown; empty for none
  } cases[] = {
      {0, 10, 0, IDYES, false, "手数必须大于0！"},
      {-3, 10, 0, IDYES, false, "手数必须大于0！"},
      {1, 0, 0, IDYES, true, "手数大于最大下单手数\r\n是否继续？"},
      {1, 0, 0, IDNO, false, "手数大于最大下单手数\r\n是否继续？"},
      {6, -1, 5, IDYES, true, "手数大于单笔最大下单限制\r\n是否继续？"},
      {6, 3, 5, IDYES, true, "手数大于最大下单手数\r\n手数大于单笔最大下单限制\r\n是否继续？"},
      {1000, -1, 0, IDNO, true, ""},  // no limit and no largest quantity: nothing asked
      {5, 5, 5, IDNO, true, ""},
  };
  for (const auto& c : cases) {
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(c.answer);
    config.m_RiskSimpleMaxHand = c.limit;
    EXPECT_EQ(CheckAmount(Order(c.amount), nullptr, c.maxAmount), c.passes) << c.amount << " " << c.maxAmount;
    EXPECT_EQ(MessageBoxStandIn::Count(), c.message[0] ? 1 : 0) << c.amount;
    if (c.message[0]) {
      EXPECT_EQ(MessageBoxStandIn::LastText(), c.message);
    }
  }
}

TEST_F(OrderChecksTest, PricesAreCheckedAgainstLimitsAndTheLastPrice) {
  CConfigMgr& config = CConfigMgr::Instance();
  const struct {
    double lower, upper, price;
    int offsetTicks, answer;
    bool passes;
    const char* message;
  } cases[] = {
      {90, 110, 111, 0, IDYES, false, "报单价格不在涨跌范围之内！"},
      {90, 110, 89.99, 0, IDYES, false, "报单价格不在涨跌范围之内！"},
      {90, 110, 110, 0, IDYES, true, ""},
      {1, 110, 500, 0, IDYES, true, ""},  // a lower limit of 1 is no limit
      {0, 110, 500, 0, IDYES, true, ""},
      {90, 110, 100.05, 5, IDNO, true, ""},  // five ticks from the last price: allowed
      {90, 110, 100.06, 5, IDNO, false, "委托价格偏离最新价设定价位,是否继续？"},
      {90, 110, 100.06, 5, IDYES, true, "委托价格偏离最新价设定价位,是否继续？"},
      {90, 110, 105, 0, IDNO, true, ""},  // no offset setting: no check
  };
  for (const auto& c : cases) {
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, c.lower, c.upper);
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(c.answer);
    config.m_RiskOffsetPrice = c.offsetTicks;
    EXPECT_EQ(CheckPrice(Order(1, c.price), nullptr), c.passes) << c.price;
    EXPECT_EQ(MessageBoxStandIn::Count(), c.message[0] ? 1 : 0) << c.price;
    if (c.message[0]) {
      EXPECT_EQ(MessageBoxStandIn::LastText(), c.message);
    }
  }
  // Delivery and neutral-warehouse orders have no price to check.
  config.m_RiskOffsetPrice = 0;
  EXPECT_TRUE(CheckPrice(Order(1, 500, "0", 1, 8), nullptr));
  EXPECT_TRUE(CheckPrice(Order(1, 500, "0", 1, 9), nullptr));
}

TEST_F(OrderChecksTest, OnlySendableOrdersLeaveAndMarketOrdersGoWithoutPrice) {
  OrderRecorder recorder;
  const struct {
    OrderParam order;
    bool sent;
    double price;
    const char* message;
  } cases[] = {
      {Order(2, 100.12), true, 100.12, ""},
      {Order(2, 100.12, "3"), true, 0, ""},
      {Order(2, 100.12, "4"), true, 0, ""},
      {Order(2, 100.12, "5"), true, 0, ""},
      {Order(2, 100.12, "1"), true, 100.12, ""},
      {Order(0, 100), false, 0, "手数必须大于0！"},
      {Order(-1, 100), false, 0, "手数必须大于0！"},
      {Order(2, 100, ""), false, 0, "请选择指令类型！"},
      {Order(2, 100, "0", 1, 5), false, 0, "该交易方式不能下单！"},  // close today has no order code
      {Order(2, 100, "0", 0, 3), false, 0, "请选择买卖方向！"},
      {[] {
         OrderParam order = Order(2);
         order.key = InstKey();
         return order;
       }(),
       false, 0, "请选择合约代码！"},
  };
  for (const auto& c : cases) {
    recorder.orders.clear();
    MessageBoxStandIn::Reset();
    RspPlaceOrder rsp;
    const int result = SendCheckedOrder(rsp, c.order, 3, true);
    ASSERT_EQ(recorder.orders.size(), c.sent ? 1u : 0u) << c.order.orderCmd << c.order.amount;
    if (c.sent) {
      EXPECT_EQ(result, 0);
      EXPECT_DOUBLE_EQ(recorder.orders[0].order.price, c.price);
      EXPECT_EQ(recorder.orders[0].mode, 3);
      EXPECT_EQ(MessageBoxStandIn::Count(), 0);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(MessageBoxStandIn::LastText(), c.message);
    }
  }
}

// The failure tips kept since the store's number `from`.
std::vector<PromptMsg> TipsSince(int from) {
  std::list<PromptMsg> all;
  CTipsStore::Instance().GetTips(all, 0);
  std::vector<PromptMsg> since;
  for (const PromptMsg& tip : all)
    if (tip.id >= from) since.push_back(tip);
  return since;
}

// A refused order or cancellation whose tip the feedback options leave out
// is kept unread among the prompts without popping up; one they show is the
// trade handler's own tip, so nothing more is kept; a success, a refusal
// before sending and a caller that reports itself keep nothing.
TEST_F(OrderChecksTest, AnAnsweredFailureTheOptionsDoNotShowIsKeptAmongThePrompts) {
  CConfigMgr& config = CConfigMgr::Instance();
  OrderRecorder recorder;
  const struct {
    int succeed, fail, result;
    bool keep;
  } cases[] = {{0, 0, 1, true}, {1, 0, 1, true}, {0, 1, 1, false}, {1, 1, 1, false}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.succeed << c.fail << c.result);
    config.m_TipsAndFeedBackOrderSucceed = config.m_TipsAndFeedBackCancelSucceed = c.succeed;
    config.m_TipsAndFeedBackOrderFail = config.m_TipsAndFeedBackCancelFail = c.fail;
    recorder.result = recorder.cancelResult = c.result;
    const int from = CTipsStore::Instance().GetCount();
    RspPlaceOrder rsp;
    EXPECT_EQ(SendCheckedOrder(rsp, Order(1), OrderTipMode(), false, true), c.result);
    RspHeader cancelRsp;
    ReqCancelOrder req;
    req.cancel_order_no = "0000000101";
    const int mode = CancelTipMode();
    KeepUnshownCancelFailure(CallCancelOrder(cancelRsp, req, mode), mode, cancelRsp);
    const std::vector<PromptMsg> kept = TipsSince(from);
    ASSERT_EQ(kept.size(), c.keep ? 2u : 0u);
    if (!c.keep) continue;
    EXPECT_EQ(kept[0].title, "下单失败");
    EXPECT_NE(kept[0].body.find("委托失败"), std::string::npos) << kept[0].body;
    EXPECT_EQ(kept[1].title, "撤单失败");
    EXPECT_NE(kept[1].body.find("撤单失败"), std::string::npos) << kept[1].body;
    for (const PromptMsg& tip : kept) {
      EXPECT_EQ(tip.popup, 0);
      EXPECT_FALSE(tip.read);
    }
  }
  config.m_TipsAndFeedBackOrderFail = config.m_TipsAndFeedBackOrderSucceed = 0;
  recorder.result = 1;
  const int from = CTipsStore::Instance().GetCount();
  RspPlaceOrder rsp;
  SendCheckedOrder(rsp, Order(1), OrderTipMode(), false);        // reports itself
  SendCheckedOrder(rsp, Order(0), OrderTipMode(), false, true);  // refused before sending, with its box
  EXPECT_TRUE(TipsSince(from).empty());
}

TEST_F(OrderChecksTest, TypedPricesAreRoundedToTwoDecimals) {
  const struct {
    double typed, sent;
  } cases[] = {{2.125, 2.12}, {2.126, 2.13}, {2.12, 2.12}, {2.1, 2.1}, {2465.555, 2465.55}, {2465.559, 2465.56}};
  for (const auto& c : cases) EXPECT_NEAR(RoundOrderPrice(c.typed), c.sent + 0.000000001, 1e-10) << c.typed;
}

TEST_F(OrderChecksTest, AnUnconfirmedDailyStatementAsksAndOpensTheConfirmation) {
  CommandWindow main;
  CAppContext::Instance().SetMainWnd(&main);
  OrderRecorder recorder;
  recorder.result = 1;
  recorder.code = "HJ4034";
  for (int answer : {IDYES, IDNO}) {
    main.commands.clear();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(answer);
    RspPlaceOrder rsp;
    EXPECT_EQ(SendCheckedOrder(rsp, Order(1), 0, true), 1);  // failed, and asked all the same
    EXPECT_EQ(MessageBoxStandIn::LastText(), "未确认日结单，请确认日结单后再下单。是否现在确认日结单？");
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "下单");
    EXPECT_EQ(main.commands,
              answer == IDYES ? std::vector<WPARAM>{kCommandConfirmDailyStatement} : std::vector<WPARAM>{});
  }
  // Another return code, or a path that does not ask: no question.
  MessageBoxStandIn::Reset();
  RspPlaceOrder rsp;
  SendCheckedOrder(rsp, Order(1), 0, false);
  recorder.code = "HJ0001";
  SendCheckedOrder(rsp, Order(1), 0, true);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  CAppContext::Instance().SetMainWnd(nullptr);
}

TEST_F(OrderChecksTest, ConfirmationsAskAndWriteBackRemindAgain) {
  CConfigMgr& config = CConfigMgr::Instance();
  {
    // Confirmed plainly: the option stays on and nothing is written.
    config.m_AskConfirm = true;
    DialogAnswers answers({DialogAnswers::kOk});
    EXPECT_TRUE(ConfirmOrder(Order(3, 100.5)));
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.bodies[0].find("下单: Au(T+D)"), 0u) << answers.bodies[0];
    EXPECT_NE(answers.bodies[0].find("3手 价格: 100.50"), std::string::npos) << answers.bodies[0];
    EXPECT_TRUE(config.m_AskConfirm);
    EXPECT_EQ(panelstest::UserOption("AskConfirm"), "");
  }
  {
    // "下次不再提醒" with the second question answered No: the order goes
    // on, the option stays.
    MessageBoxStandIn::SetAnswer(IDNO);
    DialogAnswers answers({DialogAnswers::kOkNoAsk});
    EXPECT_TRUE(ConfirmOrder(Order(3)));
    EXPECT_EQ(MessageBoxStandIn::LastText(), "关闭此提示可能造成意外报单，确认下次不提示？");
    EXPECT_TRUE(config.m_AskConfirm);
  }
  {
    MessageBoxStandIn::SetAnswer(IDYES);
    DialogAnswers answers({DialogAnswers::kOkNoAsk});
    EXPECT_TRUE(ConfirmOrder(Order(3)));
    EXPECT_FALSE(config.m_AskConfirm);
    EXPECT_EQ(panelstest::UserOption("AskConfirm"), "0");
    // Now nothing is asked.
    EXPECT_TRUE(ConfirmOrder(Order(3)));
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  {
    config.m_AskConfirm = true;
    DialogAnswers answers({DialogAnswers::kCancel});
    EXPECT_FALSE(ConfirmOrder(Order(3)));
    EXPECT_TRUE(config.m_AskConfirm);
  }
  {
    // Market and delivery orders are confirmed without a price.
    DialogAnswers answers({DialogAnswers::kOk, DialogAnswers::kOk});
    ConfirmOrder(Order(3, 100, "4"));
    ConfirmOrder(Order(3, 100, "0", 1, 8));
    ASSERT_EQ(answers.bodies.size(), 2u);
    for (const std::string& body : answers.bodies) EXPECT_EQ(body.find("价格"), std::string::npos) << body;
  }
}

TEST_F(OrderChecksTest, OverflowOfPositionsAndStorageIsConfirmed) {
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_PosiOFConfirm = true;
  PosiEntry entry(InstKey("Au(T+D)"));
  entry.longSide.counts[3] = 2;  // two hands may be closed
  tablefill::SetPosition(entry, false);
  tablefill::AddInst("Ag99.9", 0, 0.01, 0, 0, 1000);
  const struct {
    OrderParam order;
    bool asks;
  } cases[] = {
      {Order(3, 100, "0", 2, 4), true},  // closing three long hands of two
      {Order(2, 100, "0", 2, 4), false},
      {Order(3, 100, "0", 1, 4), false},  // the short side holds nothing: no warning
      {Order(3, 100, "0", 2, 3), false},  // opening never overflows
  };
  for (const auto& c : cases) {
    DialogAnswers answers({DialogAnswers::kCancel});
    EXPECT_EQ(ConfirmOrder(c.order), !c.asks);
    EXPECT_EQ(answers.titles.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(answers.titles[0], "库存/持仓报单溢出提示");
    }
  }
  // Selling a spot instrument without storage asks; ticking the box and OK
  // switches the warning off and writes it.
  OrderParam spot = Order(1, 5000, "0", 2, 1);
  spot.key = InstKey("Ag99.9");
  DialogAnswers answers({DialogAnswers::kOkNoAsk});
  EXPECT_TRUE(ConfirmOrder(spot));
  EXPECT_EQ(answers.titles.size(), 1u);
  EXPECT_FALSE(config.m_PosiOFConfirm);
  EXPECT_EQ(panelstest::UserOption("PosiOFConfirm"), "0");
}

}  // namespace

namespace {

TEST_F(OrderChecksTest, RiskSettingsHoldAfterARestart) {
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string file = config.GetUserIniPath();
  config.WriteIniString("System", "RiskManagerSettingSimpleMaxHand", file, "5");
  config.WriteIniString("System", "RiskManagerSettingOffsetPrice", file, "3");
  config.WriteIniString("System", "RiskManagerSettingClearMode", file, "2");
  config.LoadUserOptions();
  EXPECT_EQ(config.m_RiskSimpleMaxHand, 5);
  EXPECT_EQ(config.m_RiskOffsetPrice, 3);
  EXPECT_EQ(config.m_RiskClearMode, 2);
  // The per-order limit now warns.
  MessageBoxStandIn::SetAnswer(IDNO);
  EXPECT_FALSE(CheckAmount(Order(6), nullptr, -1));
}

}  // namespace
