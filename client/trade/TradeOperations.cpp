// The trade handler's transaction operations: each runs the standard
// sequence with its code, timeout and tip text; the rows that say so set
// request fields of their own first, overwriting what the caller put there.
#include "client/trade/TradeHandler.h"

namespace {

// Timeouts of the slow transactions, in seconds (the default wins when it is
// larger).
constexpr int kBankTimeout = 30;
// Used by ResetTakePassword, which allows 120 seconds, four times what the bank card operations
// get.
constexpr int kTakePasswordTimeout = 120;
// Used by QueryReportData, the longest wait here: 300 seconds is five minutes.
constexpr int kReportDataTimeout = 300;

// Reference tables are stored and announced without popping up.
constexpr TipStyle kStoredTip{10, 2, 1};
// The fee query's tip kind.
constexpr TipStyle kFareTip{9, 1, 1};

// The user id held by the communication handler's header. TrialClosePosition and QueryFareRates
// write it into acct_no, so those two act on the logged-in header's user whatever account the
// caller filled in.
std::string HeaderUserId() { return CCommHandler::Instance().GetHeaderUserId(); }

}  // namespace

// An empty string counts as no text. The result is a new string, so it stays valid after the
// arguments are gone. The fallback must not be null, because a std::string cannot be built from a
// null pointer. It sits outside the unnamed namespace because the order code uses it too.
std::string TextOrDefault(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }
// Here a null pointer alone selects the fallback. An empty literal is kept, so TextOrDefault("",
// "x") gives "" through this overload, while an empty std::string gives "x" through the one above.
// Changing a parameter between the two types therefore changes which tip text appears.
std::string TextOrDefault(const char* text, const char* fallback) { return text ? text : fallback; }

// The closing steps once a reply is in: judge it, tip the user if the mode calls for it, log, and
// hand the outcome back. QueryRiskNotices calls it directly, since it has to adjust the header
// between the exchange and the judgement.
int CTradeHandler::Conclude(const std::string& code, int result, const RspHeader& rsp, int mode,
                            const std::string& operation, const TipStyle& style) {
  // Two separate signs go into the outcome: the transaction call's own result and the code the
  // server put in the reply. Zero means success to the callers.
  const int outcome = CheckResult(result, rsp.rsp_code);
  // The mode affects whether a tip appears; the returned outcome and the log line do not depend on
  // it.
  if (NeedShowResult(outcome, mode)) ShowResultTip(outcome, style.kind, style.popup, operation, rsp, style.append);
  // The log gets the raw call result, not the merged outcome, so a failed call can be told apart
  // from a reply that carries an error code.
  LogReqResult(code, result, rsp);
  return outcome;
}

// ---- reference data and system ----

int CTradeHandler::QueryCodeTable(RspHtmTable& rsp, ReqQueryCodeTable& req, int mode) {
  // The 0 in the timeout position asks for nothing longer than the default, which is the larger of
  // the two and so applies. The same holds for every row that passes 0.
  return Run(tx::QueryCodeTable, rsp, req, 0, mode, "获取码表", kStoredTip);
}
int CTradeHandler::QueryCodeTableEx(RspHtmTable& rsp, ReqQueryCodeTable& req, int mode) {
  // Same request, reply and tip text as QueryCodeTable; the transaction entry is the one
  // difference, so a tip alone does not tell which of the two ran.
  return Run(tx::QueryCodeTableEx, rsp, req, 0, mode, "获取码表", kStoredTip);
}
int CTradeHandler::QueryInstruments(RspHtmTable& rsp, ReqOperFlag& req, int mode) {
  // The caller's oper_flag goes out as it stands. Of the operations taking a ReqOperFlag in this
  // group, QuerySubstituteVarieties is the one that sets it itself.
  return Run(tx::QueryInstruments, rsp, req, 0, mode, "获取合约信息", kStoredTip);
}
int CTradeHandler::QueryDeliveryVarieties(RspHtmTable& rsp, ReqOperFlag& req, int mode) {
  return Run(tx::QueryDeliveryVarieties, rsp, req, 0, mode, "获取交割品种信息", kStoredTip);
}
int CTradeHandler::QuerySubstituteVarieties(RspHtmTable& rsp, ReqOperFlag& req, int mode) {
  // The request is taken by reference, so the caller's object still holds 1 after the call.
  // Reusing it for QueryWarehouses or QueryCityCodes, which leave the flag alone, would send that
  // 1 too.
  req.oper_flag = 1;
  return Run(tx::QuerySubstituteVarieties, rsp, req, 0, mode, "获取代替交割品种");
}
int CTradeHandler::QueryWarehouses(RspHtmTable& rsp, ReqOperFlag& req, int mode) {
  return Run(tx::QueryWarehouses, rsp, req, 0, mode, "获取仓库信息");
}
int CTradeHandler::QueryCityCodes(RspHtmTable& rsp, ReqOperFlag& req, int mode) {
  return Run(tx::QueryCityCodes, rsp, req, 0, mode, "获取城市代码");
}
int CTradeHandler::QueryBulletins(RspAlmList& rsp, ReqQueryBulletins& req, int mode) {
  return Run(tx::QueryBulletins, rsp, req, 0, mode, "获取公告信息");
}
int CTradeHandler::QuerySystemParams(RspHtmTable& rsp, ReqQuerySystemParams& req, int mode) {
  // Fixed here, so callers need not fill the flag and cannot choose another value.
  req.oper_flag = 1;
  return Run(tx::QuerySystemParams, rsp, req, 0, mode, "获取系统参数");
}
int CTradeHandler::GetServerTime(RspGetServerTime& rsp, ReqOperFlag& req, int mode) {
  return Run(tx::GetServerTime, rsp, req, 0, mode, "获取服务器时间");
}

// ---- customer, rights, operators, points ----

int CTradeHandler::QueryCustInfo(RspCustInfo& rsp, ReqQueryCustInfo& req, int mode) {
  return Run(tx::QueryCustInfo, rsp, req, 0, mode, "客户信息查询");
}
int CTradeHandler::QuerySeatRights(RspQuerySeatRights& rsp, ReqQuerySeatRights& req, const std::string& text,
                                   int mode) {
  // A caller can name the operation after the screen it came from; an empty text falls back to the
  // general name. The rows below with a text parameter and TextOrDefault work the same way.
  return Run(tx::QuerySeatRights, rsp, req, 0, mode, TextOrDefault(text, "客户端席位权限查询"));
}
int CTradeHandler::QueryCustMenu(RspQueryCustMenu& rsp, ReqQueryCustMenu& req, const std::string& text, int mode) {
  return Run(tx::QueryCustMenu, rsp, req, 0, mode, TextOrDefault(text, "客户菜单查询"));
}
int CTradeHandler::QueryOperatorInfo(RspQueryOperatorInfo& rsp, ReqQueryOperatorInfo& req, const std::string& text,
                                     int mode) {
  return Run(tx::QueryOperatorInfo, rsp, req, 0, mode, TextOrDefault(text, "操作员信息查询"));
}
int CTradeHandler::ChangeOperatorBusiType(RspOperFlag& rsp, ReqChangeOperatorBusiType& req, const std::string& text,
                                          int mode) {
  return Run(tx::ChangeOperatorBusiType, rsp, req, 0, mode, TextOrDefault(text, "操作员业务类型变更"));
}
int CTradeHandler::QueryLegalDocDetail(RspQueryLegalDocDetail& rsp, ReqQueryLegalDocDetail& req,
                                       const std::string& text, int mode) {
  return Run(tx::QueryLegalDocDetail, rsp, req, 0, mode, TextOrDefault(text, "法律文本详情查询"));
}
int CTradeHandler::SignLegalDoc(RspHeader& rsp, ReqSignLegalDoc& req, const std::string& text, int mode) {
  // The reply is a bare header: the caller learns the code and message of the signing and gets no
  // further data. ModifyCustInfo, BuyPackage and ApplySubjectExchange reply alike.
  return Run(tx::SignLegalDoc, rsp, req, 0, mode, TextOrDefault(text, "法律文本签约"));
}
int CTradeHandler::ModifyCustInfo(RspHeader& rsp, ReqModifyCustInfo& req, const std::string& text, int mode) {
  return Run(tx::ModifyCustInfo, rsp, req, 0, mode, TextOrDefault(text, "客户基本信息修改"));
}
int CTradeHandler::QueryFundAccount(RspQueryFundAccount& rsp, ReqQueryFundAccount& req, const std::string& text,
                                    int mode) {
  return Run(tx::QueryFundAccount, rsp, req, 0, mode, TextOrDefault(text, "资金账户信息查询"));
}
int CTradeHandler::QueryThirdPartyInst(RspQueryThirdPartyInst& rsp, ReqQueryThirdPartyInst& req,
                                       const std::string& text, int mode) {
  return Run(tx::QueryThirdPartyInst, rsp, req, 0, mode, TextOrDefault(text, "第三方机构信息查询"));
}
int CTradeHandler::QueryIntegralFlow(RspQueryIntegralFlow& rsp, ReqQueryIntegralFlow& req, const std::string& text,
                                     int mode) {
  return Run(tx::QueryIntegralFlow, rsp, req, 0, mode, TextOrDefault(text, "客户积分流水查询"));
}
int CTradeHandler::QueryIntegralExpiry(RspQueryIntegralExpiry& rsp, ReqQueryIntegralExpiry& req,
                                       const std::string& text, int mode) {
  return Run(tx::QueryIntegralExpiry, rsp, req, 0, mode, TextOrDefault(text, "积分到期提醒信息查询"));
}
int CTradeHandler::QueryActivities(RspQueryActivities& rsp, ReqQueryActivities& req, const std::string& text,
                                   int mode) {
  return Run(tx::QueryActivities, rsp, req, 0, mode, TextOrDefault(text, "操作员活动查询"));
}
int CTradeHandler::BuyPackage(RspHeader& rsp, ReqBuyPackage& req, const std::string& text, int mode) {
  return Run(tx::BuyPackage, rsp, req, 0, mode, TextOrDefault(text, "套餐购买"));
}
int CTradeHandler::ApplySubjectExchange(RspHeader& rsp, ReqApplySubjectExchange& req, const std::string& text,
                                        int mode) {
  return Run(tx::ApplySubjectExchange, rsp, req, 0, mode, TextOrDefault(text, "标的物兑换申请"));
}
int CTradeHandler::QueryExchangeSubjects(RspAlmList& rsp, ReqQueryExchangeSubjects& req, const std::string& text,
                                         int mode) {
  return Run(tx::QueryExchangeSubjects, rsp, req, 0, mode, TextOrDefault(text, "兑换标的物查询"));
}

// ---- risk, statements and order queries ----

int CTradeHandler::QueryRiskNotices(RspQueryRiskNotices& rsp, ReqOperFlag& req, int mode) {
  // "99999991" answers a query that found no notice: a success.
  const int result =
      CCommHandler::Instance().DoTransaction(tx::QueryRiskNotices, rsp, req, tx::QueryRiskNotices.code, 0);
  // A copy of the header part is adjusted, not the reply itself. The caller's rsp keeps "99999991"
  // and can still tell "no notice" from a reply that lists some.
  RspHeader header = rsp;
  // The code is rewritten just when the call itself worked. With result 0 and "99999991" the
  // header becomes "00000000"; with a nonzero result it stays as received, so a failed call is not
  // turned into a success by a code left in the reply.
  if (result == 0 && header.rsp_code == "99999991") header.rsp_code = "00000000";
  // The adjusted header goes to both the check and the log, so the log line shows "00000000" for
  // an empty answer. Passing rsp here instead would bring back the original code.
  return Conclude(tx::QueryRiskNotices.code, result, header, mode, "风险通知单查询");
}
int CTradeHandler::QueryForceCloseOrders(RspAlmList& rsp, ReqQueryForceCloseOrders& req, int mode) {
  return Run(tx::QueryForceCloseOrders, rsp, req, 0, mode, "获取强平单信息");
}
int CTradeHandler::ConfirmDailyStatement(RspConfirmDailyStatement& rsp, ReqConfirmDailyStatement& req, int mode) {
  return Run(tx::ConfirmDailyStatement, rsp, req, 0, mode, "日结单确认");
}
int CTradeHandler::QueryReportData(RspQueryReportData& rsp, ReqQueryReportData& req, int mode) {
  // Reports get the long timeout, so a caller that waits on this call may be held for up to five
  // minutes or more.
  return Run(tx::QueryReportData, rsp, req, kReportDataTimeout, mode, "获取报表数据");
}
int CTradeHandler::TrialClosePosition(RspTrialClosePosition& rsp, ReqTrialClosePosition& req, int mode) {
  // The trial is made for the header's user; an account number set by the caller is lost.
  req.acct_no = HeaderUserId();
  return Run(tx::TrialClosePosition, rsp, req, 0, mode, "平仓试算");
}

// ---- fees and delivery ----

int CTradeHandler::QueryCustFareRate(RspQueryCustFareRate& rsp, ReqQueryCustFareRate& req, const std::string& text,
                                     int mode) {
  return Run(tx::QueryCustFareRate, rsp, req, 0, mode, TextOrDefault(text, "客户实际费率查询"));
}
int CTradeHandler::QueryFareRates(RspQueryFareRates& rsp, ReqAcctNo& req, int mode) {
  // Both fields are set here, so the caller can pass a fresh request. The account is the header's
  // user, as in TrialClosePosition.
  req.oper_flag = 1;
  req.acct_no = HeaderUserId();
  return Run(tx::QueryFareRates, rsp, req, 0, mode, "查询费率", kFareTip);
}
int CTradeHandler::QueryLendTakeFlow(RspApplyTakeDelivery& rsp, ReqApplyTakeDelivery& req, const std::string& text,
                                     int mode) {
  return Run(tx::QueryLendTakeFlow, rsp, req, 0, mode, TextOrDefault(text, "租借提货流水查询"));
}
int CTradeHandler::PrintTakeSheet(RspAlmList& rsp, ReqPrintTakeSheet& req, int mode) {
  return Run(tx::PrintTakeSheet, rsp, req, 0, mode, "提货单打印");
}
int CTradeHandler::ResetTakePassword(RspOperFlag& rsp, ReqResetTakePassword& req, int mode) {
  req.oper_flag = 1;
  // The account comes from the trade session here, not from the communication header as in
  // HeaderUserId. Keep the two sources apart when moving code between these operations.
  req.acct_no = CTradeSession::Instance().GetUserId();
  return Run(tx::ResetTakePassword, rsp, req, kTakePasswordTimeout, mode, "提货密码重置");
}

// ---- fixing-price trading ----

int CTradeHandler::QueryFpSessions(RspQueryFpSessions& rsp, ReqQueryFpSessions& req, int mode) {
  // QueryFpSessions and QueryFpPrice both send 1 in this flag; the remaining fields of the request
  // are the caller's to fill.
  req.oper_flag = 1;
  return Run(tx::QueryFpSessions, rsp, req, 0, mode, "获取定价场次信息");
}
int CTradeHandler::QueryFpPrice(RspQueryFpPrice& rsp, ReqQueryFpPrice& req, int mode) {
  req.oper_flag = 1;
  return Run(tx::QueryFpPrice, rsp, req, 0, mode, "获取定价品种价格信息");
}
int CTradeHandler::ReportReferencePrice(RspReportReferencePrice& rsp, ReqReportReferencePrice& req,
                                        const std::string& text, int mode) {
  // The text goes on as given, with no fallback: an empty one stays empty, so the caller has to
  // supply the operation name. ContinueFpOrder does the same.
  return Run(tx::ReportReferencePrice, rsp, req, 0, mode, text);
}
int CTradeHandler::FpBuy(RspFpOrder& rsp, ReqFpOrder& req, int mode) {
  // Buying and selling share the request and reply types. The direction lies in the transaction
  // entry, and no field is set here to mark it, so swapping the entries would reverse the trade.
  return Run(tx::FpBuy, rsp, req, 0, mode, "定价买入");
}
int CTradeHandler::FpSell(RspFpOrder& rsp, ReqFpOrder& req, int mode) {
  return Run(tx::FpSell, rsp, req, 0, mode, "定价卖出");
}
int CTradeHandler::CancelAllFpOrders(RspHeader& rsp, ReqCancelAllFpOrders& req, int mode) {
  return Run(tx::CancelAllFpOrders, rsp, req, 0, mode, "定价全撤");
}
int CTradeHandler::ContinueFpOrder(RspContinueFpOrder& rsp, ReqContinueFpOrder& req, const std::string& text,
                                   int mode) {
  return Run(tx::ContinueFpOrder, rsp, req, 0, mode, text);
}

// ---- forex and offset collateral ----

int CTradeHandler::QueryForexFlow(RspQueryForexFlow& rsp, ReqQueryForexFlow& req, const std::string&, int mode) {
  // The caller's text is left unnamed and has no effect; the operation name is fixed. This holds
  // for the whole group down to QueryOffsetPledgeCancelFlow.
  return Run(tx::QueryForexFlow, rsp, req, 0, mode, "结售汇流水查询");
}
int CTradeHandler::QueryOffsetConfig(RspQueryOffsetConfig& rsp, ReqQueryOffsetConfig& req, const std::string&,
                                     int mode) {
  return Run(tx::QueryOffsetConfig, rsp, req, 0, mode, "查询充抵物品种信息");
}
int CTradeHandler::QueryOffsetSubTypes(RspQueryOffsetSubTypes& rsp, ReqQueryOffsetSubTypes& req, const std::string&,
                                       int mode) {
  return Run(tx::QueryOffsetSubTypes, rsp, req, 0, mode, "查询充抵物子类型信息");
}
int CTradeHandler::QueryOffsetVarieties(RspQueryOffsetVarieties& rsp, ReqQueryOffsetVarieties& req, const std::string&,
                                        int mode) {
  return Run(tx::QueryOffsetVarieties, rsp, req, 0, mode, "查询充抵品种数据");
}
int CTradeHandler::QueryOffsetPledgeState(RspOffsetPledge& rsp, ReqOffsetPledge& req, const std::string&, int mode) {
  return Run(tx::QueryOffsetPledgeState, rsp, req, 0, mode, "查询充抵物状态信息");
}
int CTradeHandler::QueryOffsetPledgeCancelFlow(RspQueryOffsetPledgeCancelFlow& rsp, ReqQueryOffsetPledgeCancelFlow& req,
                                               const std::string&, int mode) {
  return Run(tx::QueryOffsetPledgeCancelFlow, rsp, req, 0, mode, "查询充抵质押撤销流水");
}

// ---- ETF and charge margin ----

int CTradeHandler::QueryEtfFunds(RspQueryEtfFunds& rsp, ReqQueryEtfFunds& req, int mode) {
  return Run(tx::QueryEtfFunds, rsp, req, 0, mode, "ETF基金品种查询");
}
int CTradeHandler::BindEtfFund(RspBindEtfFund& rsp, ReqBindEtfFund& req, int mode) {
  return Run(tx::BindEtfFund, rsp, req, 0, mode, "客户与黄金ETF基金绑定");
}
int CTradeHandler::EtfSubscribe(RspEtfPurchase& rsp, ReqEtfPurchase& req, int mode) {
  // Subscription and purchase both send 0, where most flag-setting rows send 1. They share types
  // and differ in the transaction entry and the name.
  req.oper_flag = 0;
  return Run(tx::EtfSubscribe, rsp, req, 0, mode, "ETF认购");
}
int CTradeHandler::EtfPurchase(RspEtfPurchase& rsp, ReqEtfPurchase& req, int mode) {
  req.oper_flag = 0;
  return Run(tx::EtfPurchase, rsp, req, 0, mode, "ETF申购");
}
int CTradeHandler::EtfRedeem(RspEtfPurchase& rsp, ReqEtfRedeem& req, int mode) {
  // Redemption has a request type of its own but returns the same reply type as the purchase, so
  // callers can read both answers with one routine.
  return Run(tx::EtfRedeem, rsp, req, 0, mode, "ETF赎回");
}
int CTradeHandler::QueryEtfFlow(RspQueryEtfFlow& rsp, ReqQueryEtfFlow& req, int mode) {
  return Run(tx::QueryEtfFlow, rsp, req, 0, mode, "ETF交易流水查询");
}
int CTradeHandler::ApplyChargeMargin(RspApplyChargeMargin& rsp, ReqApplyChargeMargin& req, const std::string& text,
                                     int mode) {
  // No fallback name here or in CancelChargeMargin: an empty text is passed on empty.
  return Run(tx::ApplyChargeMargin, rsp, req, 0, mode, text);
}
int CTradeHandler::QueryOffsetProducts(RspOffsetProducts& rsp, ReqOffsetProducts& req, int mode) {
  // This query sends 0, unlike the 1 of the flow queries below; the value is set on the caller's
  // object.
  req.oper_flag = 0;
  return Run(tx::QueryOffsetProducts, rsp, req, 0, mode, "获取充抵物品种信息");
}
int CTradeHandler::CancelChargeMargin(RspCancelChargeMargin& rsp, ReqCancelChargeMargin& req, const std::string& text,
                                      int mode) {
  return Run(tx::CancelChargeMargin, rsp, req, 0, mode, text);
}

// ---- pledge and gold lending ----

int CTradeHandler::QueryImpawnFlow(RspImpawnFlowDetail& rsp, ReqQueryImpawnFlow& req, const char* text, int mode) {
  // The text is a C string in this group, so passing null selects the default name and passing ""
  // does not.
  req.oper_flag = 1;
  return Run(tx::QueryImpawnFlow, rsp, req, 0, mode, TextOrDefault(text, "查询质押流水"));
}
// The request is taken by value, unlike its neighbours: the caller's object is untouched, and a
// temporary can be passed directly.
int CTradeHandler::QueryImpawnDetail(RspQueryImpawnDetail& rsp, ReqQueryImpawnDetail req, const char* text, int mode) {
  return Run(tx::QueryImpawnDetail, rsp, req, 0, mode, TextOrDefault(text, "质押流水详情查询"));
}
int CTradeHandler::QueryCancelableImpawns(RspImpawnFlowDetail& rsp, ReqQueryCancelableImpawns& req, const char* text,
                                          int mode) {
  // Set here as in QueryImpawnFlow, which returns the same reply type. The two detail queries by
  // contrast send the request as the caller filled it.
  req.oper_flag = 1;
  return Run(tx::QueryCancelableImpawns, rsp, req, 0, mode, TextOrDefault(text, "请求可注销质押流水详情"));
}
int CTradeHandler::QueryImpawnCancelDetail(RspQueryImpawnCancelDetail& rsp, ReqQueryImpawnCancelDetail& req,
                                           const char* text, int mode) {
  return Run(tx::QueryImpawnCancelDetail, rsp, req, 0, mode, TextOrDefault(text, "请求注销质押流水详情"));
}
int CTradeHandler::CancelImpawn(RspCancelImpawn& rsp, ReqCancelImpawn& req, const char* text, int mode) {
  return Run(tx::CancelImpawn, rsp, req, 0, mode, TextOrDefault(text, "质押注销申请"));
}
int CTradeHandler::QueryLendTransferFlow(RspLendFlowDetail& rsp, ReqQueryLendTransferFlow& req, const char* text,
                                         int mode) {
  req.oper_flag = 1;
  return Run(tx::QueryLendTransferFlow, rsp, req, 0, mode, TextOrDefault(text, "请求租借划转流水信息"));
}
int CTradeHandler::QueryLendTransferDetail(RspLendFlowDetail& rsp, ReqQueryLendTransferDetail& req, const char* text,
                                           int mode) {
  // Shares its reply type with QueryLendTransferFlow but leaves the request alone, so whatever the
  // request holds is what is sent.
  return Run(tx::QueryLendTransferDetail, rsp, req, 0, mode, TextOrDefault(text, "请求租借划转流水详情"));
}
int CTradeHandler::QueryReturnableLends(RspLendFlowDetail& rsp, ReqQueryReturnableLends& req, const char* text,
                                        int mode) {
  return Run(tx::QueryReturnableLends, rsp, req, 0, mode, TextOrDefault(text, "请求可租借还金流水详情"));
}
int CTradeHandler::QueryLendReturnDetail(RspQueryLendReturnDetail& rsp, ReqQueryLendReturnDetail& req, const char* text,
                                         int mode) {
  // The return detail sets this flag, while the transfer detail above does not touch its request.
  req.oper_flag = 1;
  return Run(tx::QueryLendReturnDetail, rsp, req, 0, mode, TextOrDefault(text, "请求租借还金流水详情"));
}
int CTradeHandler::ReturnLend(RspReturnLend& rsp, ReqReturnLend& req, const char* text, int mode) {
  return Run(tx::ReturnLend, rsp, req, 0, mode, TextOrDefault(text, "请求租借还金信息"));
}

// ---- account opening, bank cards and delivery contacts ----

int CTradeHandler::QueryBankLimitList(RspQueryBankLimitList& rsp, ReqOperFlag& req, const std::string& text, int mode) {
  // The four bank rows of this group ask for 30 seconds and hand the caller's text on unchanged,
  // so a default above 30 would be used instead.
  return Run(tx::QueryBankLimitList, rsp, req, kBankTimeout, mode, text);
}
int CTradeHandler::BindHnBankCard(RspHeader& rsp, ReqBindHnBankCard& req, const std::string& text, int mode) {
  return Run(tx::BindHnBankCard, rsp, req, kBankTimeout, mode, text);
}
int CTradeHandler::BindOtherBankCard(RspHeader& rsp, ReqBindOtherBankCard& req, const std::string& text, int mode) {
  return Run(tx::BindOtherBankCard, rsp, req, kBankTimeout, mode, text);
}
int CTradeHandler::QueryOpenCardInfo(RspQueryOpenCardInfo& rsp, ReqAcctNo& req, const std::string& text, int mode) {
  return Run(tx::QueryOpenCardInfo, rsp, req, kBankTimeout, mode, text);
}
int CTradeHandler::MaintainTakeContact(RspMaintainTakeContact& rsp, ReqMaintainTakeContact& req, std::string text,
                                       int mode) {
  // The text is a copy owned by this call and is passed on without a fallback. This row and the
  // next return to the default timeout, as neither is a bank transaction.
  return Run(tx::MaintainTakeContact, rsp, req, 0, mode, text);
}
int CTradeHandler::CheckRiskEvaluationValid(RspCheckRiskEvaluationValid& rsp, ReqCheckRiskEvaluationValid& req,
                                            const std::string& text, int mode) {
  return Run(tx::CheckRiskEvaluationValid, rsp, req, 0, mode, text);
}
