// Placing and cancelling orders through the scripted library: the request
// fields of each trade kind, the order code, the tip, the feedback sound and
// the order log line.
#include <gtest/gtest.h>

#include <list>

#include "client/business/tests/fill.h"
#include "client/business/CodeTexts.h"
#include "client/foundation/ConfigMgr.h"
#include "client/trade/BroadcastHandler.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

namespace {

using tradetest::LastTip;
using tradetest::LogCapture;
using tradetest::PairValue;
using tradetest::ScriptedApi;

// The sound files the worker was asked to play, in order.
std::vector<std::string> Sounds() {
  std::vector<std::string> out;
  // Names come out in queue order, and within one action in the order of its flag keys. The kind
  // of an action is not looked at, so the flags of any queued action would count as sounds.
  for (const ActionPara& a : ContextServicesRecorder::QueuedActions())
    for (const auto& f : a.flags) out.push_back(f.first);
  return out;
}

// The handlers, the session, the tables and the configuration are process-wide, so what one test
// leaves behind would reach the next. SetUp therefore sets each value the expectations rely on,
// and TearDown takes back the library, the tables and the language.
class OrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RspHeader h;
    comm().InitHeader(h);
    comm().SetApi(&api);
    CTradeSession::Instance().Reset();
    RspLogin login;
    login.user_id = "U01";
    login.branch_id = "B01";
    CTradeSession::Instance().SetLoginInfo(login);
    // Differs from the login's U01 on purpose: the requests must carry H01 as acct_no, which shows
    // that the number comes from the header and not from the login.
    comm().SetHeaderUserId("H01");
    ContextServicesRecorder::Reset();
    CustInfoAnswer cust;
    cust.cust_id = "C01";
    ContextServicesRecorder::SetCustInfoAnswer(0, cust);
    tablefill::ResetTables();
    // Market kind 1 is the one that has order codes here. The last argument is the weight of one
    // lot: 3 lots must go out as entr_weight 3 * 1000 = 3000.
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    CConfigMgr& config = CConfigMgr::Instance();
    config.SetLanguage(0);
    // Four different names, so that the recorded sound alone tells an order from a cancellation
    // and success from failure.
    config.m_TipsAndFeedBackOrderSucceedSoundFile = "order-ok.wav";
    config.m_TipsAndFeedBackOrderFailSoundFile = "order-fail.wav";
    config.m_TipsAndFeedBackCancelSucceedSoundFile = "cancel-ok.wav";
    config.m_TipsAndFeedBackCancelFailSoundFile = "cancel-fail.wav";
    // The default answer of an accepted order. Both values come back in the tip, the message as
    // its last line and L0001 as the local number.
    api.body = "#rsp_msg=委托成功#local_order_no=L0001#";
  }
  void TearDown() override {
    // The library is a member of this fixture and dies with it, while the handler lives on; it
    // must not keep the pointer.
    comm().SetApi(nullptr);
    tablefill::ResetTables();
    CConfigMgr::Instance().SetLanguage(0);
  }
  static CCommHandler& comm() { return CCommHandler::Instance(); }
  static CTradeHandler& th() { return CTradeHandler::Instance(); }
  // The defaults are what most expectations are built on: 2468.5 shows as 2,468.50 in a tip, and 3
  // lots weigh 3000.
  static OrderParam Order(int bs, int kind, double price = 2468.5, int amount = 3) {
    OrderParam o;
    o.key = InstKey("Au(T+D)");
    o.tradeType.Set(bs, kind);
    o.price = price;
    o.amount = amount;
    o.orderCmd = "0";
    return o;
  }
  // Installs the log sink for the life of the test. The captured lines are static, which is why
  // the tests call Count and Clear on the class.
  LogCapture log;
  ScriptedApi api;
};

// The code and the trade-type fields of every trade kind, both directions.
TEST_F(OrdersTest, EachTradeKindSendsItsCodeAndFields) {
  // bs 1 goes out as "b" and 2 as "s". The codes do not simply rise with the direction: for kind 4
  // the buy is 4044 and the sell 4043, the reverse of the pattern in the other kinds.
  struct {
    int bs, kind;
    const char* code;
    const char *market, *bsField, *offset, *cov, *deli;
  } rows[] = {
      {1, 1, "4011", "00", "b", "", "", ""},   {2, 1, "4012", "00", "s", "", "", ""},
      {1, 2, "4021", "01", "b", "0", "", ""},  {2, 2, "4022", "01", "s", "0", "", ""},
      {1, 3, "4041", "02", "b", "0", "", ""},  {2, 3, "4042", "02", "s", "0", "", ""},
      {1, 4, "4044", "02", "b", "1", "1", ""}, {2, 4, "4043", "02", "s", "1", "1", ""},
      {1, 8, "4045", "02", "b", "", "", "1"},  {2, 8, "4046", "02", "s", "", "", "1"},
      {1, 9, "4047", "02", "b", "", "", "2"},  {2, 9, "4048", "02", "s", "", "", "2"},
      {1, 10, "4110", "60", "b", "", "", ""},  {2, 10, "4112", "60", "s", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    // Leaves just this row's request in the list, so that calls[0] below is the right one.
    api.calls.clear();
    RspPlaceOrder rsp;
    // Display mode 3 keeps the tip of each accepted order out of the store; the requests are the
    // subject here.
    ASSERT_EQ(th().PlaceOrder(rsp, Order(r.bs, r.kind), 3), 0);
    ASSERT_EQ(api.calls.size(), 1u);
    const std::string& q = api.calls[0].request;
    EXPECT_EQ(api.calls[0].code, r.code);
    EXPECT_EQ(PairValue(q, "b_market_id"), r.market);
    EXPECT_EQ(PairValue(q, "bs"), r.bsField);
    // PairValue gives an empty string for a missing key as well as for an empty value, so an empty
    // expectation accepts either form.
    EXPECT_EQ(PairValue(q, "offset_flag"), r.offset);
    EXPECT_EQ(PairValue(q, "cov_type"), r.cov);
    EXPECT_EQ(PairValue(q, "deli_flag"), r.deli);
    EXPECT_EQ(PairValue(q, "oper_flag"), "1");
    EXPECT_EQ(PairValue(q, "match_type"), "1");
    EXPECT_EQ(PairValue(q, "order_send_type"), "1");
    EXPECT_EQ(PairValue(q, "acct_no"), "H01");
    EXPECT_EQ(PairValue(q, "cust_id"), "C01");
    EXPECT_EQ(PairValue(q, "prod_code"), "Au(T+D)");
    EXPECT_EQ(PairValue(q, "product_id"), "Au(T+D)");
    EXPECT_EQ(PairValue(q, "entr_amount"), "3");
    EXPECT_EQ(PairValue(q, "bourse_id"), "B01");
    EXPECT_EQ(PairValue(q, "order_type"), "0");
    // Weight and price are compared as numbers, which leaves the count of decimals in the packet
    // open.
    EXPECT_EQ(std::atof(PairValue(q, "entr_weight").c_str()), 3000.0);
    EXPECT_EQ(std::atof(PairValue(q, "entr_price").c_str()), 2468.5);
    EXPECT_FALSE(PairValue(q, "client_serial_no").empty());
    EXPECT_EQ(PairValue(q, "auto_send_time_s"), "");
  }
  // Kind 5 fills the close fields but has no order code, like an
  // instrument of another market kind: nothing leaves, and the order fails.
  ReqPlaceOrder deferred;
  // Called directly because PlaceOrder sends no request for this kind from which the fields could
  // be read. They match those of kind 4.
  CTradeHandler::FillOrderTypeFields(deferred, TradeType{1, 5});
  EXPECT_EQ(deferred.offset_flag, "1");
  EXPECT_EQ(deferred.cov_type, "1");
  // Three ways to end up without an order code: kind 5, the unknown kind 0, and kind 3, which is
  // valid until the next line moves its instrument to market kind 2.
  for (OrderParam o : {Order(1, 5), Order(1, 0), Order(1, 3)}) {
    if (o.tradeType.kind == 3) o.key.marketKind = 2;
    api.calls.clear();
    RspPlaceOrder rsp;
    EXPECT_EQ(th().PlaceOrder(rsp, o, 3), -1);
    EXPECT_TRUE(api.calls.empty());
    // Even an order that never left writes its failure line. The accepted orders above wrote none
    // with this text, and the Clear below keeps the count at one per round.
    EXPECT_EQ(LogCapture::Count("用户下单失败"), 1);
    LogCapture::Clear();
  }
  // Client serials advance from order to order.
  api.calls.clear();
  RspPlaceOrder a, b;
  th().PlaceOrder(a, Order(1, 3), 3);
  th().PlaceOrder(b, Order(1, 3), 3);
  // Asks just that the two serials differ; the step between them is left open.
  EXPECT_NE(PairValue(api.calls[0].request, "client_serial_no"), PairValue(api.calls[1].request, "client_serial_no"));
}

// The order tip: six lines for a typed order, seven for a triggered
// pre-order; the colon of the language.
TEST_F(OrdersTest, OrderTipLinesAndLanguageColon) {
  // Taken from the function itself, so the test fixes the layout of the tip and not the wording of
  // the trade type. It is read under language 0 and must still fit the tip under language 1.
  const std::string typeName = GetTradeTypeName(TradeType{1, 3});
  RspPlaceOrder rsp;
  ASSERT_EQ(th().PlaceOrder(rsp, Order(1, 3), 0), 0);
  PromptMsg tip = LastTip();
  EXPECT_EQ(tip.title, "下单成功");
  EXPECT_EQ(tip.kind, 1);
  EXPECT_EQ(tip.popup, 1);
  // Each line ends with \r\n, the last one included. The price gets a thousands separator and two
  // decimals: 2468.5 becomes 2,468.50.
  EXPECT_EQ(tip.body, "合约代码：Au(T+D)\r\n交易方式：" + typeName +
                          "\r\n价格：2,468.50\r\n手数：3\r\n本地报单号：L0001\r\n"
                          "提示信息：委托成功\r\n");

  OrderParam triggered = Order(1, 3);
  // A pre-order number is what adds the seventh line, placed between the local number and the
  // message.
  triggered.preOrderId = "17";
  // Language 1 swaps the full-width colon for the ASCII one; the words stay as they are. It
  // remains set for the kind 8 order below, whose expected text has the ASCII colon too.
  CConfigMgr::Instance().SetLanguage(1);
  ASSERT_EQ(th().PlaceOrder(rsp, triggered, 0), 0);
  tip = LastTip();
  EXPECT_EQ(tip.body, "合约代码:Au(T+D)\r\n交易方式:" + typeName +
                          "\r\n价格:2,468.50\r\n手数:3\r\n本地报单号:L0001\r\n"
                          "关联的预埋单ID:17\r\n提示信息:委托成功\r\n");
  // Kinds 8 and 9 carry no price of their own.
  ASSERT_EQ(th().PlaceOrder(rsp, Order(1, 8), 0), 0);
  // The order does hold a price, the default 2468.5, but the tip must show "--" in its place.
  EXPECT_NE(LastTip().body.find("价格:--\r\n"), std::string::npos);
}

// Refusals, network failures and display modes: the tip follows the mode,
// the sound and the log line follow the outcome.
TEST_F(OrdersTest, OutcomeDecidesSoundAndLogWhateverTheMode) {
  // By these rows a refusal is tipped in modes 0 and 2 but not in 1, an accepted order in mode 1
  // but not in 3. HJ0000 and HJ1180 count as accepted, just like 00000000.
  struct {
    const char* name;
    int lib;
    const char* code;
    int mode;
    int outcome;
    bool tip;
    const char* sound;
    const char* logged;
  } rows[] = {
      {"HJ4013 refusal, mode 0", 0, "HJ4013", 0, -1, true, "order-fail.wav", "用户下单失败"},
      {"HJ4013 refusal, mode 2", 0, "HJ4013", 2, -1, true, "order-fail.wav", "用户下单失败"},
      {"HJ4013 refusal, mode 1", 0, "HJ4013", 1, -1, false, "order-fail.wav", "用户下单失败"},
      {"network failure, mode 3", -1, "00000000", 3, -1, false, "order-fail.wav", "用户下单失败"},
      {"HJ0000, mode 3", 0, "HJ0000", 3, 0, false, "order-ok.wav", "用户下单成功"},
      {"HJ1180, mode 1", 0, "HJ1180", 1, 0, true, "order-ok.wav", "用户下单成功"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // With a result of -1 the scripted library writes no reply at all, so the 00000000 of the
    // network failure row is never seen by the handler.
    api.result = r.lib;
    api.code = r.code;
    api.body = "#rsp_msg=资金不足#local_order_no=L9#";
    ContextServicesRecorder::Reset();
    LogCapture::Clear();
    // The store keeps the tips of earlier rows, so the test looks at the growth and not at the
    // total.
    const int tips = CTipsStore::Instance().GetCount();
    RspPlaceOrder rsp;
    EXPECT_EQ(th().PlaceOrder(rsp, Order(2, 4), r.mode), r.outcome);
    EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + (r.tip ? 1 : 0));
    // Without a new tip, LastTip would return that of an earlier row.
    if (r.tip) {
      EXPECT_EQ(LastTip().title, r.outcome == 0 ? "下单成功" : "下单失败");
    }
    // Comparing the whole list also proves that the sound was queued exactly once.
    EXPECT_EQ(Sounds(), std::vector<std::string>{r.sound});
    EXPECT_EQ(LogCapture::Count(r.logged), 1);
    // A cancellation, in contrast, is logged through LogReqResult, as its own test expects.
    EXPECT_EQ(LogCapture::Count("CTradeHandler::LogReqResult"), 0) << "orders write their own line only";
  }
  // The order log line in full.
  api.result = 0;
  // The body set in the last row still applies, hence L9 and its message in the line below.
  api.code = "HJ4013";
  LogCapture::Clear();
  OrderParam o = Order(2, 4, 300.5, 2);
  o.preOrderId = "8";
  RspPlaceOrder rsp;
  th().PlaceOrder(rsp, o, 3);
  EXPECT_EQ(
      LogCapture::Count("CTradeHandler::WriteOrderLog|用户下单失败,本地报单号:L9,合约代码:Au(T+D),交易类型:" +
                        GetTradeTypeName(TradeType{2, 4}) + ",价格:300.50,手数:2,关联预埋单ID:8,提示信息:资金不足"),
      1);
}

// An accepted order's local number is this login's own (its matches are
// tipped and get their stop orders); a refused one's is not.
TEST_F(OrdersTest, AnAcceptedOrderRecordsItsLocalOrderNumber) {
  CBroadcastHandler& broadcasts = CBroadcastHandler::Instance();
  struct {
    // These numbers appear in no other test of the fixture, since the broadcast handler keeps its
    // records from test to test.
    const char* code;
    const char* number;
    bool recorded;
  } rows[] = {{"00000000", "LOWN1", true}, {"HJ4013", "LREFUSED", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    api.code = r.code;
    api.body = std::string("#rsp_msg=x#local_order_no=") + r.number + "#";
    RspPlaceOrder rsp;
    th().PlaceOrder(rsp, Order(1, 3), 3);
    // The caller gets the number of a refused order too; it is only the record in the broadcast
    // handler that is withheld.
    EXPECT_EQ(rsp.local_order_no, r.number);
    EXPECT_EQ(broadcasts.HasLocalOrderNo(r.number, true), r.recorded);
  }
}

TEST_F(OrdersTest, CancellationTipSoundAndLog) {
  struct {
    const char* code;
    int outcome;
    const char* word;
    const char* sound;
  } rows[] = {{"00000000", 0, "成功", "cancel-ok.wav"}, {"HJ2001", -1, "失败", "cancel-fail.wav"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    api.code = r.code;
    api.body = "#rsp_msg=已处理#";
    api.calls.clear();
    ContextServicesRecorder::Reset();
    LogCapture::Clear();
    RspHeader rsp;
    ReqCancelOrder q;
    // A value the request must not carry: CancelOrder sends oper_flag 1 whatever the caller put
    // there.
    q.oper_flag = 5;
    q.cancel_order_no = "O123";
    EXPECT_EQ(th().CancelOrder(rsp, q, 0), r.outcome);
    ASSERT_EQ(api.calls.size(), 1u);
    EXPECT_EQ(api.calls[0].code, "4061");
    EXPECT_EQ(PairValue(api.calls[0].request, "oper_flag"), "1");
    EXPECT_EQ(PairValue(api.calls[0].request, "cancel_order_no"), "O123");
    const PromptMsg tip = LastTip();
    EXPECT_EQ(tip.kind, 3);
    // Unlike an order tip, which has kind 1 and its outcome in the title, this one has kind 3 and
    // says it in the first line of the body.
    EXPECT_EQ(tip.title, "");
    EXPECT_EQ(tip.body, std::string("撤单") + r.word + "！\r\n报单号：O123\r\n提示信息：已处理\r\n");
    EXPECT_EQ(Sounds(), std::vector<std::string>{r.sound});
    EXPECT_EQ(LogCapture::Count("CTradeHandler::LogReqResult|请求报文4061"), 1);
  }
  // Display mode 3: no tip, the sound all the same.
  const int tips = CTipsStore::Instance().GetCount();
  ContextServicesRecorder::Reset();
  RspHeader rsp;
  ReqCancelOrder q;
  // The code is still HJ2001 from the last row, so this is a refused cancellation.
  th().CancelOrder(rsp, q, 3);
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips);
  EXPECT_EQ(Sounds().size(), 1u);
}

}  // namespace
