// Every transaction operation of the trade handler through the scripted
// library: its code, the timeout of its call, the request fields it sets
// itself, its password digests and its tip.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <utility>

#include "client/business/tests/fill.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using tradetest::LastTip;
using tradetest::PairValue;
using tradetest::ScriptedApi;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The default given to the handler in SetUp. A row expecting 5 shows that its operation takes the
// default, while 30, 120, 180 or 300 is a time the operation brings itself.
constexpr int kDefaultTimeout = 5;
// The user and branch of the request header differ from those of the session, so the value found
// in a request tells which of the two sources the operation read. With equal values a mix-up would
// pass unseen.
const char kHeaderUser[] = "H01";
const char kSessionUser[] = "U01";
const char kBranch[] = "B01";
const char kHeaderBranch[] = "HB01";

// Expected digests come from the handler's own hash, so the rows check which fields are hashed and
// when, not the algorithm itself. That one is pinned to a fixed digest by the login road test.
std::string Md5(const std::string& text) { return CTradeHandler::HashPassword(text, false); }

// Runs the real trade handler against a scripted library, so a test can read back the request, the
// tip and the log line of an operation without a server. The handler, the session and the tables
// are shared by the whole process, so each test sets them up again instead of relying on what the
// previous one left.
class OperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RspHeader h;
    comm().InitHeader(h);
    // Some tests raise the default to 200 or 600 and do not restore it. Setting it here keeps the
    // expected timeouts independent of the order in which the tests run.
    comm().SetDefaultTimeout(kDefaultTimeout);
    // The handler gets the plain address of a fixture member, which lives no longer than the test.
    comm().SetApi(&api);
    CTradeSession::Instance().Reset();
    // The kept login answer is the source of the session's user U01 and branch B01. The header
    // gets its own pair below.
    RspLogin login;
    login.user_id = kSessionUser;
    login.branch_id = kBranch;
    CTradeSession::Instance().SetLoginInfo(login);
    comm().SetHeaderUserId(kHeaderUser);
    comm().SetHeaderBranchId(kHeaderBranch);
    ContextServicesRecorder::Reset();
    // The scripted customer answer. Its number C01 is what the ApplyTakeDelivery row expects in
    // cust_id in place of the X it fills in.
    CustInfoAnswer cust;
    cust.cust_id = "C01";
    ContextServicesRecorder::SetCustInfoAnswer(0, cust);
    tablefill::ResetTables();
  }
  void TearDown() override {
    // Must happen before the fixture is destroyed, since the handler outlives it and would
    // otherwise keep a pointer to a dead object.
    comm().SetApi(nullptr);
    tablefill::ResetTables();
  }
  static CCommHandler& comm() { return CCommHandler::Instance(); }
  static CTradeHandler& th() { return CTradeHandler::Instance(); }
  // The one request the last operation sent.
  ScriptedApi::Call OnlyCall() {
    // A failed EXPECT does not leave the function, so the empty case still needs a value to
    // return: back() on an empty vector is undefined. Calls pile up during a test, so api.calls
    // has to be cleared before a second operation is checked this way.
    EXPECT_EQ(api.calls.size(), 1u);
    return api.calls.empty() ? ScriptedApi::Call() : api.calls.back();
  }
  // Lines are read through the static Count and Clear, so this member is never used by name and
  // must not be dropped as unused.
  tradetest::LogCapture log;
  // Left as it is, the script answers with success and the message "ok". Tests change result for
  // the library's own return value, code for the answer's code and body for the answer's
  // "#key=value#" fields.
  ScriptedApi api;
};

// One operation and what its call must leave behind in the request, the tip and the log. The
// struct stays an aggregate so that rows can be written as braced lists, and a list that ends
// early takes the defaults of the last two members.
struct Row {
  const char* name;
  std::function<int()> call;
  const char* code;
  int timeout;    // of the call, with the default of 5
  // Pairs not listed here are not checked, so an empty list says nothing about the fields of the
  // request.
  Fields fields;  // pairs the request must carry
  // The whole title of the success tip, its ending included.
  const char* title;
  // The one row that departs from 10 is QueryFareRates with 9.
  int kind = 10;
  // Four rows expect 2: the two code table queries, the instruments and the delivery varieties.
  int popup = 1;
};

// Works for a request type that can be made without arguments and has an oper_flag. Rows pass an
// unusual flag, so that the value sent shows whether the operation kept it or put its own in its
// place.
template <class Req>
Req WithFlag(int flag) {
  Req r;
  r.oper_flag = flag;
  return r;
}

// Each row runs once with display mode 0 against a successful answer. The
// rows fill the fields the operation sets itself with other values first,
// so the request shows that the operation overwrote them.
std::vector<Row> Rows() {
  // The lambdas capture h by reference and run after this function has returned. That needs h to
  // name the process-wide handler; a handler local to this function would be gone by then.
  CTradeHandler& h = CTradeHandler::Instance();
  std::vector<Row> rows;
  // The parameter has to be spelled as Row: a braced list gives an auto parameter no type to
  // deduce.
  auto add = [&rows](Row r) { rows.push_back(std::move(r)); };
  // Reference data and system.
  add({"QueryCodeTable",
       [&h] {
         RspHtmTable r;
         // The caller's flag is passed on: 3 goes in and 3 is expected in the request.
         auto q = WithFlag<ReqQueryCodeTable>(3);
         return h.QueryCodeTable(r, q, 0);
       },
       "1001",
       5,
       {{"oper_flag", "3"}},
       "获取码表成功",
       10,
       2});
  // Compared with its suffix, because the scripted library records the code as the handler passes
  // it. In the packet header just the first four characters travel, so there it looks like 1001.
  add({"QueryCodeTableEx",
       [&h] {
         RspHtmTable r;
         ReqQueryCodeTable q;
         return h.QueryCodeTableEx(r, q, 0);
       },
       "1001_1",
       5,
       {},
       "获取码表成功",
       10,
       2});
  add({"QueryInstruments",
       [&h] {
         RspHtmTable r;
         ReqOperFlag q;
         return h.QueryInstruments(r, q, 0);
       },
       "1002",
       5,
       {},
       "获取合约信息成功",
       10,
       2});
  add({"QueryDeliveryVarieties",
       [&h] {
         RspHtmTable r;
         // Here the flag 7 is kept, while the next row sends the same 7 and expects it to be
         // replaced by 1.
         auto q = WithFlag<ReqOperFlag>(7);
         return h.QueryDeliveryVarieties(r, q, 0);
       },
       "1004",
       5,
       {{"oper_flag", "7"}},
       "获取交割品种信息成功",
       10,
       2});
  add({"QuerySubstituteVarieties",
       [&h] {
         RspHtmTable r;
         // The operation sets the flag itself, so 7 goes in and 1 is sent.
         auto q = WithFlag<ReqOperFlag>(7);
         return h.QuerySubstituteVarieties(r, q, 0);
       },
       "1005",
       5,
       {{"oper_flag", "1"}},
       "获取代替交割品种成功"});
  add({"QueryWarehouses",
       [&h] {
         RspHtmTable r;
         ReqOperFlag q;
         return h.QueryWarehouses(r, q, 0);
       },
       "1006",
       5,
       {},
       "获取仓库信息成功"});
  add({"QueryCityCodes",
       [&h] {
         RspHtmTable r;
         ReqOperFlag q;
         return h.QueryCityCodes(r, q, 0);
       },
       "1007",
       5,
       {},
       "获取城市代码成功"});
  add({"QueryBulletins",
       [&h] {
         RspAlmList r;
         ReqQueryBulletins q;
         return h.QueryBulletins(r, q, 0);
       },
       "8031",
       5,
       {},
       "获取公告信息成功"});
  add({"QuerySystemParams",
       [&h] {
         RspHtmTable r;
         // The flag 5 is overwritten with 1 as well.
         auto q = WithFlag<ReqQuerySystemParams>(5);
         return h.QuerySystemParams(r, q, 0);
       },
       "9030",
       5,
       {{"oper_flag", "1"}},
       "获取系统参数成功"});
  add({"GetServerTime",
       [&h] {
         RspGetServerTime r;
         ReqOperFlag q;
         return h.GetServerTime(r, q, 0);
       },
       "4000",
       5,
       {},
       "获取服务器时间成功"});
  // Customer, rights, operators, points: empty caller texts take the default.
  add({"QueryCustInfo",
       [&h] {
         RspCustInfo r;
         ReqQueryCustInfo q;
         return h.QueryCustInfo(r, q, 0);
       },
       "2012",
       5,
       {},
       "客户信息查询成功"});
  add({"QuerySeatRights",
       [&h] {
         RspQuerySeatRights r;
         ReqQuerySeatRights q;
         return h.QuerySeatRights(r, q, "", 0);
       },
       "1011",
       5,
       {},
       "客户端席位权限查询成功"});
  add({"QueryCustMenu",
       [&h] {
         RspQueryCustMenu r;
         ReqQueryCustMenu q;
         return h.QueryCustMenu(r, q, "", 0);
       },
       "1012",
       5,
       {},
       "客户菜单查询成功"});
  // Same operation as the row above, now with a caller's text. The text takes the place of the
  // default, and the success ending is added to it.
  add({"QueryCustMenu with a text",
       [&h] {
         RspQueryCustMenu r;
         ReqQueryCustMenu q;
         return h.QueryCustMenu(r, q, "菜单", 0);
       },
       "1012",
       5,
       {},
       "菜单成功"});
  add({"QueryOperatorInfo",
       [&h] {
         RspQueryOperatorInfo r;
         ReqQueryOperatorInfo q;
         return h.QueryOperatorInfo(r, q, "", 0);
       },
       "1013",
       5,
       {},
       "操作员信息查询成功"});
  add({"ChangeOperatorBusiType",
       [&h] {
         RspOperFlag r;
         ReqChangeOperatorBusiType q;
         return h.ChangeOperatorBusiType(r, q, "", 0);
       },
       "1504",
       5,
       {},
       "操作员业务类型变更成功"});
  add({"QueryLegalDocDetail",
       [&h] {
         RspQueryLegalDocDetail r;
         ReqQueryLegalDocDetail q;
         return h.QueryLegalDocDetail(r, q, "", 0);
       },
       "1300",
       5,
       {},
       "法律文本详情查询成功"});
  add({"SignLegalDoc",
       [&h] {
         RspHeader r;
         ReqSignLegalDoc q;
         return h.SignLegalDoc(r, q, "", 0);
       },
       "1505",
       5,
       {},
       "法律文本签约成功"});
  add({"ModifyCustInfo",
       [&h] {
         RspHeader r;
         ReqModifyCustInfo q;
         return h.ModifyCustInfo(r, q, "", 0);
       },
       "2021",
       5,
       {},
       "客户基本信息修改成功"});
  add({"QueryFundAccount",
       [&h] {
         RspQueryFundAccount r;
         ReqQueryFundAccount q;
         return h.QueryFundAccount(r, q, "", 0);
       },
       "2031",
       5,
       {},
       "资金账户信息查询成功"});
  add({"QueryThirdPartyInst",
       [&h] {
         RspQueryThirdPartyInst r;
         ReqQueryThirdPartyInst q;
         return h.QueryThirdPartyInst(r, q, "", 0);
       },
       "2203",
       5,
       {},
       "第三方机构信息查询成功"});
  add({"QueryIntegralFlow",
       [&h] {
         RspQueryIntegralFlow r;
         ReqQueryIntegralFlow q;
         return h.QueryIntegralFlow(r, q, "", 0);
       },
       "5019",
       5,
       {},
       "客户积分流水查询成功"});
  add({"QueryIntegralExpiry",
       [&h] {
         RspQueryIntegralExpiry r;
         ReqQueryIntegralExpiry q;
         return h.QueryIntegralExpiry(r, q, "", 0);
       },
       "5029",
       5,
       {},
       "积分到期提醒信息查询成功"});
  add({"QueryActivities",
       [&h] {
         RspQueryActivities r;
         ReqQueryActivities q;
         return h.QueryActivities(r, q, "", 0);
       },
       "7207",
       5,
       {},
       "操作员活动查询成功"});
  add({"BuyPackage",
       [&h] {
         RspHeader r;
         ReqBuyPackage q;
         return h.BuyPackage(r, q, "", 0);
       },
       "7213",
       5,
       {},
       "套餐购买成功"});
  add({"ApplySubjectExchange",
       [&h] {
         RspHeader r;
         ReqApplySubjectExchange q;
         return h.ApplySubjectExchange(r, q, "", 0);
       },
       "7226",
       5,
       {},
       "标的物兑换申请成功"});
  add({"QueryExchangeSubjects",
       [&h] {
         RspAlmList r;
         ReqQueryExchangeSubjects q;
         return h.QueryExchangeSubjects(r, q, "", 0);
       },
       "7229",
       5,
       {},
       "兑换标的物查询成功"});
  // Risk, statements and order queries.
  add({"QueryRiskNotices",
       [&h] {
         RspQueryRiskNotices r;
         ReqOperFlag q;
         return h.QueryRiskNotices(r, q, 0);
       },
       "3064",
       5,
       {},
       "风险通知单查询成功"});
  add({"QueryForceCloseOrders",
       [&h] {
         RspAlmList r;
         ReqQueryForceCloseOrders q;
         return h.QueryForceCloseOrders(r, q, 0);
       },
       "3069",
       5,
       {},
       "获取强平单信息成功"});
  add({"ConfirmDailyStatement",
       [&h] {
         RspConfirmDailyStatement r;
         ReqConfirmDailyStatement q;
         return h.ConfirmDailyStatement(r, q, 0);
       },
       "2201",
       5,
       {},
       "日结单确认成功"});
  // Report data brings its own time of 300, far above the default of 5.
  add({"QueryReportData",
       [&h] {
         RspQueryReportData r;
         ReqQueryReportData q;
         return h.QueryReportData(r, q, 0);
       },
       "6007",
       300,
       {},
       "获取报表数据成功"});
  add({"TrialClosePosition",
       [&h] {
         RspTrialClosePosition r;
         ReqTrialClosePosition q;
         // Replaced by the header user H01, not by the session user.
         q.acct_no = "X";
         return h.TrialClosePosition(r, q, 0);
       },
       "4071",
       5,
       {{"acct_no", kHeaderUser}},
       "平仓试算成功"});
  // Fees and delivery.
  add({"QueryCustFareRate",
       [&h] {
         RspQueryCustFareRate r;
         ReqQueryCustFareRate q;
         return h.QueryCustFareRate(r, q, "", 0);
       },
       "2001",
       5,
       {},
       "客户实际费率查询成功"});
  add({"QueryFareRates",
       [&h] {
         RspQueryFareRates r;
         ReqAcctNo q;
         // X is replaced by the header user, and the request also goes out with oper_flag 1.
         q.acct_no = "X";
         return h.QueryFareRates(r, q, 0);
       },
       "2040",
       5,
       {{"oper_flag", "1"}, {"acct_no", kHeaderUser}},
       "查询费率成功",
       9});
  add({"QueryLendTakeFlow",
       [&h] {
         RspApplyTakeDelivery r;
         // This query shares code 5101 with ApplyTakeDelivery further down. The caller's flag 4 is
         // passed on unchanged.
         auto q = WithFlag<ReqApplyTakeDelivery>(4);
         return h.QueryLendTakeFlow(r, q, "", 0);
       },
       "5101",
       5,
       {{"oper_flag", "4"}},
       "租借提货流水查询成功"});
  add({"PrintTakeSheet",
       [&h] {
         RspAlmList r;
         ReqPrintTakeSheet q;
         return h.PrintTakeSheet(r, q, 0);
       },
       "5103",
       5,
       {},
       "提货单打印成功"});
  add({"ResetTakePassword",
       [&h] {
         RspOperFlag r;
         ReqResetTakePassword q;
         // Here the account comes from the session, so U01 is expected and not the header's H01.
         // The call also has a time of its own, 120, which a higher default can still exceed.
         q.acct_no = "X";
         return h.ResetTakePassword(r, q, 0);
       },
       "G501",
       120,
       {{"oper_flag", "1"}, {"acct_no", kSessionUser}},
       "提货密码重置成功"});
  // Fixing-price trading.
  add({"QueryFpSessions",
       [&h] {
         RspQueryFpSessions r;
         // The row leaves the flag alone and expects 1 in the request.
         ReqQueryFpSessions q;
         return h.QueryFpSessions(r, q, 0);
       },
       "4003",
       5,
       {{"oper_flag", "1"}},
       "获取定价场次信息成功"});
  add({"QueryFpPrice",
       [&h] {
         RspQueryFpPrice r;
         ReqQueryFpPrice q;
         return h.QueryFpPrice(r, q, 0);
       },
       "4111",
       5,
       {{"oper_flag", "1"}},
       "获取定价品种价格信息成功"});
  add({"ReportReferencePrice",
       [&h] {
         RspReportReferencePrice r;
         ReqReportReferencePrice q;
         // The title is made from the caller's text, with the success ending added.
         return h.ReportReferencePrice(r, q, "报价", 0);
       },
       "4301",
       5,
       {},
       "报价成功"});
  add({"FpBuy",
       [&h] {
         RspFpOrder r;
         ReqFpOrder q;
         return h.FpBuy(r, q, 0);
       },
       "4401",
       5,
       {},
       "定价买入成功"});
  add({"FpSell",
       [&h] {
         RspFpOrder r;
         ReqFpOrder q;
         return h.FpSell(r, q, 0);
       },
       "4402",
       5,
       {},
       "定价卖出成功"});
  add({"CancelAllFpOrders",
       [&h] {
         RspHeader r;
         ReqCancelAllFpOrders q;
         return h.CancelAllFpOrders(r, q, 0);
       },
       "4405",
       5,
       {},
       "定价全撤成功"});
  add({"ContinueFpOrder",
       [&h] {
         RspContinueFpOrder r;
         ReqContinueFpOrder q;
         return h.ContinueFpOrder(r, q, "续单", 0);
       },
       "F406",
       5,
       {},
       "续单成功"});
  // Forex and offset collateral: the caller's text is ignored.
  add({"QueryForexFlow",
       [&h] {
         RspQueryForexFlow r;
         ReqQueryForexFlow q;
         return h.QueryForexFlow(r, q, "别的", 0);
       },
       "3201",
       5,
       {},
       "结售汇流水查询成功"});
  add({"QueryOffsetConfig",
       [&h] {
         RspQueryOffsetConfig r;
         ReqQueryOffsetConfig q;
         return h.QueryOffsetConfig(r, q, "别的", 0);
       },
       "3601",
       5,
       {},
       "查询充抵物品种信息成功"});
  add({"QueryOffsetSubTypes",
       [&h] {
         RspQueryOffsetSubTypes r;
         ReqQueryOffsetSubTypes q;
         return h.QueryOffsetSubTypes(r, q, "别的", 0);
       },
       "3602",
       5,
       {},
       "查询充抵物子类型信息成功"});
  add({"QueryOffsetVarieties",
       [&h] {
         RspQueryOffsetVarieties r;
         ReqQueryOffsetVarieties q;
         return h.QueryOffsetVarieties(r, q, "别的", 0);
       },
       "1031",
       5,
       {},
       "查询充抵品种数据成功"});
  add({"QueryOffsetPledgeState",
       [&h] {
         RspOffsetPledge r;
         ReqOffsetPledge q;
         return h.QueryOffsetPledgeState(r, q, "别的", 0);
       },
       "3801",
       5,
       {},
       "查询充抵物状态信息成功"});
  add({"QueryOffsetPledgeCancelFlow",
       [&h] {
         RspQueryOffsetPledgeCancelFlow r;
         ReqQueryOffsetPledgeCancelFlow q;
         return h.QueryOffsetPledgeCancelFlow(r, q, "别的", 0);
       },
       "3803",
       5,
       {},
       "查询充抵质押撤销流水成功"});
  // ETF and charge margin.
  add({"QueryEtfFunds",
       [&h] {
         RspQueryEtfFunds r;
         ReqQueryEtfFunds q;
         return h.QueryEtfFunds(r, q, 0);
       },
       "4510",
       5,
       {},
       "ETF基金品种查询成功"});
  add({"BindEtfFund",
       [&h] {
         RspBindEtfFund r;
         ReqBindEtfFund q;
         return h.BindEtfFund(r, q, 0);
       },
       "4530",
       5,
       {},
       "客户与黄金ETF基金绑定成功"});
  add({"EtfSubscribe",
       [&h] {
         RspEtfPurchase r;
         // Subscribing and purchasing share code 4551 and both send flag 0 whatever the caller
         // set, so these two rows differ in their tip titles alone.
         auto q = WithFlag<ReqEtfPurchase>(6);
         return h.EtfSubscribe(r, q, 0);
       },
       "4551",
       5,
       {{"oper_flag", "0"}},
       "ETF认购成功"});
  add({"EtfPurchase",
       [&h] {
         RspEtfPurchase r;
         auto q = WithFlag<ReqEtfPurchase>(6);
         return h.EtfPurchase(r, q, 0);
       },
       "4551",
       5,
       {{"oper_flag", "0"}},
       "ETF申购成功"});
  add({"EtfRedeem",
       [&h] {
         RspEtfPurchase r;
         ReqEtfRedeem q;
         return h.EtfRedeem(r, q, 0);
       },
       "4552",
       5,
       {},
       "ETF赎回成功"});
  add({"QueryEtfFlow",
       [&h] {
         RspQueryEtfFlow r;
         ReqQueryEtfFlow q;
         return h.QueryEtfFlow(r, q, 0);
       },
       "4553",
       5,
       {},
       "ETF交易流水查询成功"});
  add({"ApplyChargeMargin",
       [&h] {
         RspApplyChargeMargin r;
         ReqApplyChargeMargin q;
         return h.ApplyChargeMargin(r, q, "充抵", 0);
       },
       "4610",
       5,
       {},
       "充抵成功"});
  add({"QueryOffsetProducts",
       [&h] {
         RspOffsetProducts r;
         // The flag 6 is replaced by 0.
         auto q = WithFlag<ReqOffsetProducts>(6);
         return h.QueryOffsetProducts(r, q, 0);
       },
       "4611",
       5,
       {{"oper_flag", "0"}},
       "获取充抵物品种信息成功"});
  add({"CancelChargeMargin",
       [&h] {
         RspCancelChargeMargin r;
         ReqCancelChargeMargin q;
         // An empty text has no default to fall back on here, unlike in the customer operations
         // above, so the title is the bare success ending.
         return h.CancelChargeMargin(r, q, "", 0);
       },
       "4612",
       5,
       {},
       "成功"});
  // Pledge and gold lending: a null text takes the default, an empty one stays empty.
  add({"QueryImpawnFlow",
       [&h] {
         RspImpawnFlowDetail r;
         ReqQueryImpawnFlow q;
         return h.QueryImpawnFlow(r, q, nullptr, 0);
       },
       "5034",
       5,
       {{"oper_flag", "1"}},
       "查询质押流水成功"});
  // The counterpart of the row above: null gives the default title, an empty string gives just the
  // ending. A caller that swaps one for the other changes what the user reads.
  add({"QueryImpawnFlow with an empty text",
       [&h] {
         RspImpawnFlowDetail r;
         ReqQueryImpawnFlow q;
         return h.QueryImpawnFlow(r, q, "", 0);
       },
       "5034",
       5,
       {},
       "成功"});
  add({"QueryImpawnDetail",
       [&h] {
         RspQueryImpawnDetail r;
         ReqQueryImpawnDetail q;
         return h.QueryImpawnDetail(r, q, nullptr, 0);
       },
       "5035",
       5,
       {},
       "质押流水详情查询成功"});
  add({"QueryCancelableImpawns",
       [&h] {
         RspImpawnFlowDetail r;
         ReqQueryCancelableImpawns q;
         return h.QueryCancelableImpawns(r, q, nullptr, 0);
       },
       "5104",
       5,
       {{"oper_flag", "1"}},
       "请求可注销质押流水详情成功"});
  add({"QueryImpawnCancelDetail",
       [&h] {
         RspQueryImpawnCancelDetail r;
         ReqQueryImpawnCancelDetail q;
         return h.QueryImpawnCancelDetail(r, q, nullptr, 0);
       },
       "5105",
       5,
       {},
       "请求注销质押流水详情成功"});
  add({"CancelImpawn",
       [&h] {
         RspCancelImpawn r;
         ReqCancelImpawn q;
         return h.CancelImpawn(r, q, nullptr, 0);
       },
       "5106",
       5,
       {},
       "质押注销申请成功"});
  add({"QueryLendTransferFlow",
       [&h] {
         RspLendFlowDetail r;
         ReqQueryLendTransferFlow q;
         return h.QueryLendTransferFlow(r, q, nullptr, 0);
       },
       "5036",
       5,
       {{"oper_flag", "1"}},
       "请求租借划转流水信息成功"});
  add({"QueryLendTransferDetail",
       [&h] {
         RspLendFlowDetail r;
         ReqQueryLendTransferDetail q;
         return h.QueryLendTransferDetail(r, q, nullptr, 0);
       },
       "5037",
       5,
       {},
       "请求租借划转流水详情成功"});
  add({"QueryReturnableLends",
       [&h] {
         RspLendFlowDetail r;
         ReqQueryReturnableLends q;
         return h.QueryReturnableLends(r, q, nullptr, 0);
       },
       "5107",
       5,
       {},
       "请求可租借还金流水详情成功"});
  add({"QueryLendReturnDetail",
       [&h] {
         RspQueryLendReturnDetail r;
         ReqQueryLendReturnDetail q;
         return h.QueryLendReturnDetail(r, q, nullptr, 0);
       },
       "5108",
       5,
       {{"oper_flag", "1"}},
       "请求租借还金流水详情成功"});
  add({"ReturnLend",
       [&h] {
         RspReturnLend r;
         ReqReturnLend q;
         return h.ReturnLend(r, q, "还金", 0);
       },
       "5109",
       5,
       {},
       "还金成功"});
  // Account opening, bank cards and delivery contacts.
  add({"QueryBankLimitList",
       [&h] {
         // The codes that begin with K share a time of 30, as the rows from here on and those for
         // opening and closing accounts show.
         RspQueryBankLimitList r;
         ReqOperFlag q;
         return h.QueryBankLimitList(r, q, "限额", 0);
       },
       "K006",
       30,
       {},
       "限额成功"});
  add({"BindHnBankCard",
       [&h] {
         RspHeader r;
         ReqBindHnBankCard q;
         return h.BindHnBankCard(r, q, "绑卡", 0);
       },
       "K007",
       30,
       {},
       "绑卡成功"});
  add({"BindOtherBankCard",
       [&h] {
         RspHeader r;
         ReqBindOtherBankCard q;
         return h.BindOtherBankCard(r, q, "绑卡", 0);
       },
       "K008",
       30,
       {},
       "绑卡成功"});
  add({"QueryOpenCardInfo",
       [&h] {
         RspQueryOpenCardInfo r;
         ReqAcctNo q;
         return h.QueryOpenCardInfo(r, q, "开卡", 0);
       },
       "K009",
       30,
       {},
       "开卡成功"});
  add({"MaintainTakeContact",
       [&h] {
         // Back to the default time: the code begins with G, although the row stands among the
         // account-opening ones.
         RspMaintainTakeContact r;
         ReqMaintainTakeContact q;
         return h.MaintainTakeContact(r, q, "联系人", 0);
       },
       "G202",
       5,
       {},
       "联系人成功"});
  add({"CheckRiskEvaluationValid",
       [&h] {
         RspCheckRiskEvaluationValid r;
         ReqCheckRiskEvaluationValid q;
         return h.CheckRiskEvaluationValid(r, q, "测评", 0);
       },
       "3053",
       5,
       {},
       "测评成功"});

  // Operations with steps of their own.
  add({"QueryUserInfo",
       [&h] {
         RspUserInfo r;
         ReqUserInfo q;
         // Overwritten with the header user H01. The branch sent as bourse_id comes from the
         // session instead, so B01 is expected and not HB01.
         q.acct_no = "X";
         // Asking for deferred positions makes the operation ask for qry_large too: the row never
         // sets that field, yet expects it as 1.
         q.qry_defer = "1";
         return h.QueryUserInfo(r, q, 0);
       },
       "1020",
       5,
       {{"oper_flag", "1"},
        {"acct_no", kHeaderUser},
        {"is_check_stat", "1"},
        {"bourse_id", kBranch},
        {"qry_large", "1"}},
       "获取用户信息成功"});
  add({"QueryUserInfo without deferred positions",
       [&h] {
         RspUserInfo r;
         ReqUserInfo q;
         q.qry_defer = "0";
         // With qry_defer at 0 the caller's qry_large is left alone, so the odd value 7 has to
         // arrive unchanged.
         q.qry_large = "7";
         return h.QueryUserInfo(r, q, 0);
       },
       "1020",
       5,
       {{"qry_large", "7"}},
       "获取用户信息成功"});
  add({"QueryServerCondOrders",
       [&h] {
         RspAlmList r;
         // Code 4074 serves several actions told apart by the flag, which the operations set
         // themselves: 1 to query, 4 to cancel and, in a later test, 2 to add. The caller's 9 must
         // never be sent.
         auto q = WithFlag<ReqServerCondOrder>(9);
         return h.QueryServerCondOrders(r, q, 0);
       },
       "4074",
       5,
       {{"oper_flag", "1"}, {"acct_no", kSessionUser}},
       "查询服务器条件单成功"});
  add({"CancelServerCondOrder",
       [&h] {
         RspAlmList r;
         auto q = WithFlag<ReqServerCondOrder>(9);
         return h.CancelServerCondOrder(r, q, 0);
       },
       "4074",
       5,
       {{"oper_flag", "4"}, {"acct_no", kSessionUser}},
       "撤销服务器条件单成功"});
  add({"QueryPaged",
       [&h] {
         RspQueryPaged r;
         ReqQueryPaged q;
         // The extra conditions travel as ordinary pairs of the request. The time of 180 is fixed,
         // as the last test shows.
         return h.QueryPaged(r, q, {{"cond", "a"}}, 0, "分页");
       },
       "6002",
       180,
       {{"cond", "a"}},
       "分页成功"});
  add({"QueryReportSettings",
       [&h] {
         RspQueryReportSettings r;
         // Takes the report's id and not a request record. The version field must be present even
         // though it is empty.
         return h.QueryReportSettings(r, "R9", 0);
       },
       "6005",
       5,
       {{"oper_flag", "1"}, {"report_id", "R9"}, {"c_rdlc_ver", ""}},
       "获取报表设置成功"});
  add({"QueryRiskDegree",
       [&h] {
         RspQueryRiskDegree r;
         // The flag 3 is replaced by 0.
         auto q = WithFlag<ReqOperFlag>(3);
         return h.QueryRiskDegree(r, q, 0);
       },
       "3099",
       5,
       {{"oper_flag", "0"}},
       "风险度查询成功"});
  add({"OpenAccountService",
       [&h] {
         RspOpenAccountService r;
         ReqOpenAccountService q;
         // Both passwords are given, and each is replaced by its digest.
         q.exch_pwd = "e1";
         q.fund_pwd = "f1";
         return h.OpenAccountService(r, q, "开户", 0);
       },
       "K001",
       30,
       {{"exch_pwd", Md5("e1")}, {"fund_pwd", Md5("f1")}},
       "开户成功"});
  add({"AuthOtherBankCustomer, one password",
       [&h] {
         RspAuthOtherBankCustomer r;
         ReqAuthOtherBankCustomer q;
         // The trading password is left out: it must be sent as an empty field and not as the
         // digest of an empty string, which would look like a password that was given.
         q.fund_pwd = "f1";
         return h.AuthOtherBankCustomer(r, q, "认证", 0);
       },
       "K002",
       30,
       {{"exch_pwd", ""}, {"fund_pwd", Md5("f1")}},
       "认证成功"});
  add({"CloseAccount, trading password alone",
       [&h] {
         RspHeader r;
         ReqCloseAccount q;
         // The mirror image of the row above: the fund password is the one left empty.
         q.exch_pwd = "e1";
         return h.CloseAccount(r, q, "销户", 0);
       },
       "K003",
       30,
       {{"exch_pwd", Md5("e1")}, {"fund_pwd", ""}},
       "销户成功"});
  add({"RecoverPassword",
       [&h] {
         RspHeader r;
         ReqRecoverPassword q;
         q.exch_pwd = "e1";
         return h.RecoverPassword(r, q, "找回", 0);
       },
       "K004",
       30,
       {{"exch_pwd", Md5("e1")}},
       "找回成功"});
  add({"ResetFundPassword, empty",
       [&h] {
         RspHeader r;
         // Uses the request type of RecoverPassword under a code of its own, K004_1. The empty
         // password stays empty here too.
         ReqRecoverPassword q;
         return h.ResetFundPassword(r, q, "重置", 0);
       },
       "K004_1",
       30,
       {{"exch_pwd", ""}},
       "重置成功"});
  add({"ChangeMobilePhone",
       [&h] {
         RspHeader r;
         ReqChangeMobilePhone q;
         q.fund_pwd = "f1";
         return h.ChangeMobilePhone(r, q, "换号", 0);
       },
       "K005",
       30,
       {{"fund_pwd", Md5("f1")}},
       "换号成功"});
  add({"ModifyOperatorPassword",
       [&h] {
         RspHeader r;
         // With flag 2 both passwords are replaced by their digests. The next row sends the same
         // passwords with flag 1.
         auto q = WithFlag<ReqModifyOperatorPassword>(2);
         q.old_pwd = "o";
         q.new_pwd = "n";
         return h.ModifyOperatorPassword(r, q, "", 0);
       },
       "1014",
       5,
       {{"old_pwd", Md5("o")}, {"new_pwd", Md5("n")}},
       "操作员密码修改成功"});
  add({"ModifyOperatorPassword, flag 1",
       [&h] {
         RspHeader r;
         // With flag 1 the operation leaves both password fields as the caller filled them, so
         // hashing depends on the flag.
         auto q = WithFlag<ReqModifyOperatorPassword>(1);
         q.old_pwd = "o";
         q.new_pwd = "n";
         return h.ModifyOperatorPassword(r, q, "改密", 0);
       },
       "1014",
       5,
       {{"old_pwd", "o"}, {"new_pwd", "n"}},
       "改密成功"});
  add({"ModifyPassword",
       [&h] {
         RspHeader r;
         ReqModifyPassword q;
         // Replaced by the header user. Of the four password fields the two trading ones are
         // filled and hashed, and the two fund ones must stay empty.
         q.acct_no = "X";
         q.exch_pwd = "e2";
         q.old_exch_pwd = "e1";
         return h.ModifyPassword(r, q, 0);
       },
       "2022",
       5,
       {{"acct_no", kHeaderUser},
        {"old_exch_pwd", Md5("e1")},
        {"exch_pwd", Md5("e2")},
        {"old_fund_pwd", ""},
        {"fund_pwd", ""}},
       "密码修改成功"});
  add({"TransferFunds, empty password",
       [&h] {
         RspHtmTable r;
         ReqTransferFunds q;
         // No password is set, and still a digest is expected: this operation hashes even an empty
         // one, unlike the account operations above. Its title also stands alone, without the
         // success ending.
         q.acct_no = "X";
         return h.TransferFunds(r, q, 0);
       },
       "3101",
       5,
       {{"acct_no", kHeaderUser}, {"fund_pwd", Md5("")}},
       "普通出入金"});
  add({"QueryTodayTransfers",
       [&h] {
         RspHtmTable r;
         ReqTransferFunds q;
         // Same code 3101 as the transfer itself, but the password field goes out as the caller
         // filled it.
         q.fund_pwd = "f";
         return h.QueryTodayTransfers(r, q, 0);
       },
       "3101",
       5,
       {{"acct_no", kHeaderUser}, {"fund_pwd", "f"}},
       "获取当日出入金流水成功"});
  add({"ApplyTakeDelivery",
       [&h] {
         RspApplyTakeDelivery r;
         ReqApplyTakeDelivery q;
         // Replaced by C01 from the customer answer scripted in SetUp. The header user goes into
         // both acct_no and app_record.
         q.cust_id = "X";
         return h.ApplyTakeDelivery(r, q, 0);
       },
       "5101",
       5,
       {{"acct_no", kHeaderUser}, {"app_record", kHeaderUser}, {"cust_id", "C01"}},
       "提货申请成功"});
  add({"QueryTakeDates",
       [&h] {
         RspQueryTakeDates r;
         ReqQueryTakeDates q;
         // Replaced by the header's branch HB01, whereas QueryUserInfo sends the session's B01.
         q.branch_id = "X";
         return h.QueryTakeDates(r, q, 0);
       },
       "5041",
       5,
       {{"branch_id", kHeaderBranch}},
       "获取机构提货日成功"});
  return rows;
}

// Drives the whole table through one fixture, so the recorded calls and log lines are cleared
// between rows and the tips are counted from a fresh start value for each row.
TEST_F(OperationsTest, EveryOperationSendsItsCodeTimeoutFieldsAndTip) {
  const std::vector<Row> rows = Rows();
  // Counts the rows whose code has no route. The loop goes on after such a row so that one run
  // names them all, and the check after the loop fails the test if there was one.
  int unrouted = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    api.calls.clear();
    // The store keeps the tips of earlier rows, so one new tip is proved by the difference and not
    // by the total.
    const int tipsBefore = CTipsStore::Instance().GetCount();
    const int outcome = row.call();
    std::string title = row.title;
    if (comm().GetRouteKind(row.code) == 0) {
      // A code the route table lacks fails here with its own text.
      ++unrouted;
      EXPECT_EQ(outcome, -1);
      // Without a route the handler has to give up before it calls the library.
      EXPECT_TRUE(api.calls.empty());
      ASSERT_EQ(CTipsStore::Instance().GetCount(), tipsBefore + 1);
      // Swaps the ending of the expected title, for example 获取码表成功 becomes 获取码表失败. The length is
      // in bytes, so it is taken from the literal and not written as a count of characters.
      title.replace(title.size() - std::string("成功").size(), std::string::npos, "失败");
      EXPECT_EQ(LastTip().title, title);
      EXPECT_NE(LastTip().body.find(row.code), std::string::npos) << LastTip().body;
      tradetest::LogCapture::Clear();
      continue;
    }
    // A failed ASSERT ends the whole test and not just this row, so the rows after it are then not
    // run.
    ASSERT_EQ(outcome, 0);
    const ScriptedApi::Call call = OnlyCall();
    EXPECT_EQ(call.code, row.code);
    EXPECT_EQ(call.timeout, row.timeout);
    for (const auto& field : row.fields) {
      // Tells a key that was sent empty from a key that was not sent at all. Rows that expect an
      // empty value, such as c_rdlc_ver, depend on it.
      bool found = false;
      EXPECT_EQ(PairValue(call.request, field.first, &found), field.second) << field.first;
      EXPECT_TRUE(found) << field.first;
    }
    ASSERT_EQ(CTipsStore::Instance().GetCount(), tipsBefore + 1);
    const PromptMsg tip = LastTip();
    EXPECT_EQ(tip.title, title);
    EXPECT_EQ(tip.kind, row.kind);
    EXPECT_EQ(tip.popup, row.popup);
    // The "ok" is the message of the untouched scripted answer.
    EXPECT_EQ(tip.body, "提示信息：ok\r\n");
    // The comma after the code belongs to the pattern: without it K004 would also match a line for
    // K004_1.
    EXPECT_EQ(tradetest::LogCapture::Count(std::string("请求报文") + row.code + "，请求结果：0，"), 1);
    // Several rows share a code, for example 1012 and 4074, so lines left over from one row would
    // spoil the count of another.
    tradetest::LogCapture::Clear();
  }
  EXPECT_EQ(unrouted, 0);
}

// A failure tip follows the display mode; the log line is written either way.
TEST_F(OperationsTest, FailureTitlesAndDisplayModes) {
  // The library's own result stays 0, so this is a request that was delivered and then refused by
  // its answer code.
  api.code = "HJ9999";
  api.body = "#rsp_msg=拒绝#";
  struct {
    int mode;
    bool tip;
  } modes[] = {{0, true}, {1, false}, {2, true}, {3, false}};
  // A refusal gives a tip in modes 0 and 2 and none in modes 1 and 3. The result is -1 in all
  // four.
  for (const auto& m : modes) {
    const int before = CTipsStore::Instance().GetCount();
    RspQueryCustMenu r;
    ReqQueryCustMenu q;
    EXPECT_EQ(th().QueryCustMenu(r, q, "", m.mode), -1);
    EXPECT_EQ(CTipsStore::Instance().GetCount(), before + (m.tip ? 1 : 0)) << m.mode;
    if (m.tip) {
      EXPECT_EQ(LastTip().title, "客户菜单查询失败");
      EXPECT_EQ(LastTip().body, "提示信息：拒绝\r\n");
    }
  }
  // One line for each of the four modes, including the two that showed no tip. The 0 is the
  // library's result and stands apart from the refusing code.
  EXPECT_EQ(tradetest::LogCapture::Count("请求报文1012，请求结果：0，返回码：HJ9999"), 4);
  // A default timeout above the row's wins.
  comm().SetDefaultTimeout(200);
  // The four queries above are still recorded, and OnlyCall expects a single call.
  api.calls.clear();
  RspOperFlag r;
  ReqResetTakePassword q;
  th().ResetTakePassword(r, q, 3);
  // The longer time is used: the operation's own 120 against a default of 200 gives 200, while
  // against the default of 5 in the table it gave 120. The script still refuses, which does not
  // matter for the time of the call.
  EXPECT_EQ(OnlyCall().timeout, 200);
}

// 3099 answered with the next-day code: the server's message is replaced and
// the failure tip shows it.
TEST_F(OperationsTest, RiskDegreeNextDayAnswerIsAFailureWithItsText) {
  // The library call itself succeeds; the code in the answer alone makes the operation fail.
  api.code = "99999992";
  api.body = "#rsp_msg=server#";
  RspQueryRiskDegree r;
  ReqOperFlag q;
  EXPECT_EQ(th().QueryRiskDegree(r, q, 2), -1);
  // The text "server" from the answer must not reach the caller, and the tip below has to show the
  // same replacement.
  EXPECT_EQ(r.rsp_msg, "风险度隔日生效");
  EXPECT_EQ(LastTip().title, "风险度查询失败");
  EXPECT_EQ(LastTip().body, "提示信息：风险度隔日生效\r\n");
}

// The session keeps the certificate, bank and account of a 1020 answer, and
// the position cache is loaded, only when the query succeeds.
TEST_F(OperationsTest, UserInfoIsKeptOnlyFromASuccessfulAnswer) {
  CAppContext& context = CAppContext::Instance();
  api.body =
      "#rsp_msg=ok#c_cert_type=1#c_cert_num=110#cust_bank_name=银行#cust_bank_code=B7#open_acct_type=2#"
      "c_account_no=6222#";
  RspUserInfo good;
  ReqUserInfo q;
  q.qry_cust_info = "1";
  ASSERT_EQ(th().QueryUserInfo(good, q, 3), 0);
  EXPECT_EQ(context.GetCertType(), "1");
  EXPECT_EQ(context.GetCertNum(), "110");
  EXPECT_EQ(context.GetBankName(), "银行");
  EXPECT_EQ(context.GetBankCode(), "B7");
  EXPECT_EQ(context.GetOpenAcctType(), "2");
  EXPECT_EQ(context.GetBankAccountNo(), "6222");
  // The position cache takes its account from c_account_no of the same answer.
  EXPECT_EQ(CCustPosiCache::Instance().GetAcctNo(), "6222");

  // Two separate signs of failure: a refusing code with library result 0, and a library error with
  // a code that reads as success. Checking just one of them would let the other kind overwrite the
  // session.
  struct {
    const char* name;
    int lib;
    const char* code;
  } failures[] = {{"refused", 0, "HJ9999"}, {"network", -1, "00000000"}, {"no answer", -2, "00000000"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    api.result = f.lib;
    api.code = f.code;
    // The failing answers carry a different certificate number and empty bank fields, so a store
    // made by mistake would show either as 999 or as a blank.
    api.body = "#rsp_msg=no#c_cert_num=999#cust_bank_name=#c_account_no=#";
    RspUserInfo bad;
    ReqUserInfo again;
    again.qry_cust_info = "1";
    EXPECT_EQ(th().QueryUserInfo(bad, again, 3), -1);
    EXPECT_EQ(context.GetCertNum(), "110");
    EXPECT_EQ(context.GetBankName(), "银行");
    EXPECT_EQ(context.GetBankAccountNo(), "6222");
    EXPECT_EQ(CCustPosiCache::Instance().GetAcctNo(), "6222");
  }
}

// Adding a server conditional order fills the request from the pre-order;
// success, and only success, notifies the lists.
TEST_F(OperationsTest, ServerConditionalOrderFromAPreOrder) {
  // SetUp has emptied the tables, so the instrument has to be added before an order can refer to
  // it.
  tablefill::AddInst("Au(T+D)", 1, 0.05);
  PreOrderInfo order;
  order.order.key = InstKey("Au(T+D)");
  order.order.tradeType.Set(2, 3);
  order.order.amount = 4;
  order.trigger.triggerPrice = 2468.5;
  // The order and the request number their choices differently: comparison 2 is sent as
  // trigger_condition 1, and triggerBasis 1 as trigger_value_type 2. Copying the numbers across
  // would be wrong.
  order.trigger.comparison = 2;
  order.trigger.triggerBasis = 1;
  // Created before the first add, so that the notification of that add is recorded.
  tradetest::NotifyRecorder lists({57});
  RspAlmList r;
  // The 9 must not be sent; adding puts flag 2 in its place.
  auto q = WithFlag<ReqServerCondOrder>(9);
  ASSERT_EQ(th().AddServerCondOrder(r, q, order, 3), 0);
  platform::test::Pump();  // posted: the worker thread adds them too
  EXPECT_EQ(lists.Of(3143).size(), 1u);
  // Read before the refused calls below, while the request of the add is still the single one
  // recorded.
  const std::string sent = OnlyCall().request;
  EXPECT_EQ(PairValue(sent, "oper_flag"), "2");
  EXPECT_EQ(PairValue(sent, "acct_no"), kSessionUser);
  // The trade type set above as (2, 3) is sent as exchange type 4042.
  EXPECT_EQ(PairValue(sent, "exch_type"), "4042");
  EXPECT_EQ(PairValue(sent, "prod_code"), "Au(T+D)");
  EXPECT_EQ(PairValue(sent, "entr_amount"), "4");
  // The price is written with two decimals, so 2468.5 becomes 2468.50.
  EXPECT_EQ(PairValue(sent, "trigger_value"), "2468.50");
  EXPECT_EQ(PairValue(sent, "trigger_condition"), "1");   // at or below
  EXPECT_EQ(PairValue(sent, "trigger_value_type"), "2");  // the last price

  // Refused adds and cancellations leave the lists alone.
  api.code = "HJ9999";
  // Drops the notification of the successful add, which would otherwise be found by the check for
  // none.
  lists.Clear();
  RspAlmList refused;
  EXPECT_EQ(th().AddServerCondOrder(refused, q, order, 3), -1);
  EXPECT_EQ(th().CancelServerCondOrder(refused, q, 3), -1);
  // Needed although nothing is expected: a notification posted by mistake would still be waiting
  // in the queue, and the check below would pass without having seen it.
  platform::test::Pump();
  EXPECT_TRUE(lists.Of(3143).empty());
  api.code = "00000000";
  // The same cancellation as before, now accepted, so the difference in the lists comes from the
  // answer alone.
  EXPECT_EQ(th().CancelServerCondOrder(refused, q, 3), 0);
  platform::test::Pump();
  EXPECT_EQ(lists.Of(3143).size(), 1u);
}

// A paged condition that would break the packet is refused before sending;
// a record field of the same key as a condition wins.
TEST_F(OperationsTest, PagedConditionsAreCheckedAndTheRecordWins) {
  RspQueryPaged r;
  ReqQueryPaged q;
  q.query_id = "Q1";
  // The record and the conditions both carry query_id. The record's Q1 is sent and the condition's
  // "mine" is not, while x, which the record lacks, is added.
  EXPECT_EQ(th().QueryPaged(r, q, {{"query_id", "mine"}, {"x", "1"}}, 3, ""), 0);
  EXPECT_EQ(PairValue(OnlyCall().request, "query_id"), "Q1");
  EXPECT_EQ(PairValue(OnlyCall().request, "x"), "1");
  // Removes the accepted query, so that an empty list afterwards proves the refused one never
  // reached the library.
  api.calls.clear();
  RspQueryPaged refused;
  // The # separates the pairs of a request, so this single value would be read as two: x=1 and
  // then oper_flag=9.
  EXPECT_EQ(th().QueryPaged(refused, q, {{"x", "1#oper_flag=9"}}, 3, ""), -1);
  EXPECT_TRUE(api.calls.empty());
  // The scripted library was not called, so this code comes from the handler's side.
  EXPECT_EQ(refused.rsp_code, "CE000002");
}

// A paged query waits 180 seconds whether the default is shorter or longer.
TEST_F(OperationsTest, PagedQueryWaitsItsOwnTimeWhateverTheDefault) {
  // One default below 180, one equal to it and one above. The 600 is the telling case:
  // ResetTakePassword would follow a longer default, a paged query does not.
  for (const int defaultTimeout : {5, 180, 600}) {
    comm().SetDefaultTimeout(defaultTimeout);
    // OnlyCall expects one call, so the previous round's has to go first.
    api.calls.clear();
    RspQueryPaged r;
    ReqQueryPaged q;
    th().QueryPaged(r, q, {{"x", "1"}}, 3, "");
    EXPECT_EQ(OnlyCall().timeout, 180) << defaultTimeout;
  }
}

}  // namespace
