// The trade handler's operations with steps of their own: password digests,
// fields from the packet header and the session, requests built here, extra
// pairs, a rewritten server message, kept answers and notifications.
#include "client/trade/BusinessServices.h"
#include "client/trade/TradeCodes.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/trade/TradeHandler.h"

namespace {

// Passed to Run by the account and password operations that go to the bank; the other operations
// here pass 0 in its place.
constexpr int kStepBankTimeout = 30;

// The lists of server conditional orders refresh on this notification.
constexpr int kServerCondOrderGroup = 57;
// Group and message form a pair: a window has to listen for this message in the group above to see
// the change.
constexpr UINT kServerCondOrderMsg = 3143;

// The operation flag of a 1014 request that carries its passwords as typed.
constexpr int kOperatorPasswordPlainFlag = 1;

// Replaces a password field by its digest.
void Digest(std::string& field) { field = CTradeHandler::HashPassword(field, false); }
// Each filled field is digested on its own: a field left empty stays empty,
// and a filled one never travels as typed because its partner is empty.
void DigestIfFilled(std::string& field) {
  if (!field.empty()) Digest(field);
}

// Account number as the packet header carries it. The server conditional orders below take the
// session's user id instead.
std::string StepHeaderUserId() { return CCommHandler::Instance().GetHeaderUserId(); }

// Called after a successful add or cancel, never after a query, since a list that refreshes by
// querying would otherwise set off its own refresh again.
void NotifyServerCondOrders() {
  // Posted: the worker thread adds the stop orders of an opening match.
  CMsgNotifyMgr::Instance().Notify(kServerCondOrderGroup, kServerCondOrderMsg, 0, 0, true);
}

}  // namespace

// Does the steps of an operation one by one instead of through Run, because the answer must reach
// the session context between the check of the result and the tip. The caller's request is
// changed: flag, account, check mark and branch are overwritten whatever they held.
int CTradeHandler::QueryUserInfo(RspUserInfo& rsp, ReqUserInfo& req, int mode) {
  req.oper_flag = 1;
  req.acct_no = StepHeaderUserId();
  req.is_check_stat = "1";
  req.bourse_id = CTradeSession::Instance().GetBranchId();
  // A query for deferred data asks for the large flag as well; with any other value of qry_defer
  // the caller's qry_large stays as it is.
  if (req.qry_defer == "1") req.qry_large = "1";
  const int result = CCommHandler::Instance().DoTransaction(tx::QueryUserInfo, rsp, req, tx::QueryUserInfo.code, 0);
  // Joins the result of the exchange with the answer's own code, so that 0 means both went well.
  // The steps below depend on this value and not on result alone.
  const int outcome = CheckResult(result, rsp.rsp_code);
  if (outcome == 0) {
    // A failed exchange leaves the session's values as they were.
    CAppContext& context = CAppContext::Instance();
    context.SetCertInfo(rsp.c_cert_type, rsp.c_cert_num);
    context.SetBankName(rsp.cust_bank_name);
    context.SetBankCode(rsp.cust_bank_code);
    context.SetOpenAcctType(rsp.open_acct_type);
    context.SetBankAccountNo(rsp.c_account_no);
  }
  // Whether a tip appears depends on outcome and mode together, so a failure can be shown here
  // too.
  if (NeedShowResult(outcome, mode)) ShowResultTip(outcome, 10, 1, "获取用户信息", rsp, 1);
  // Runs after the context has the new bank and certificate values, and is skipped on failure so
  // that a broken answer is not passed on.
  if (outcome == 0) business::UserInfo(rsp, req);
  // Logs the raw result of the exchange, while the caller gets the checked outcome.
  LogReqResult(tx::QueryUserInfo.code, result, rsp);
  return outcome;
}

// Builds the request from a pre-order: its trade type, instrument and amount describe the order to
// place, its trigger the condition to wait for. These fields are overwritten in the caller's
// request, and the remaining ones go out as the caller filled them.
int CTradeHandler::AddServerCondOrder(RspAlmList& rsp, ReqServerCondOrder& req, const PreOrderInfo& order, int mode) {
  req.oper_flag = 2;
  req.acct_no = CTradeSession::Instance().GetUserId();
  req.exch_type = GetOrderCode(order.order.tradeType);
  req.prod_code = order.order.key.instId;
  req.entr_amount = order.order.amount;
  req.trigger_condition = EncodeTriggerCondition(order.trigger.comparison);
  req.trigger_value_type = EncodeTriggerValueType(order.trigger.triggerBasis);
  // The trigger price travels as text, so it is written in the form that belongs to this
  // instrument; the instrument id must be filled for that.
  req.trigger_value = business::InstPricePlain(order.trigger.triggerPrice, order.order.key.instId);
  const int outcome = Run(tx::AddServerCondOrder, rsp, req, 0, mode, "添加服务器条件单");
  if (outcome == 0) NotifyServerCondOrders();
  return outcome;
}

// The three server conditional order operations share one request type and are told apart by
// oper_flag: 1 queries, 2 adds, 4 cancels. Setting it here means a request reused from another of
// them still carries the right flag.
int CTradeHandler::QueryServerCondOrders(RspAlmList& rsp, ReqServerCondOrder& req, int mode) {
  req.oper_flag = 1;
  req.acct_no = CTradeSession::Instance().GetUserId();
  return Run(tx::QueryServerCondOrders, rsp, req, 0, mode, "查询服务器条件单");
}

// The caller names the order to cancel in the request; flag and account are the fields set here.
int CTradeHandler::CancelServerCondOrder(RspAlmList& rsp, ReqServerCondOrder& req, int mode) {
  req.oper_flag = 4;
  req.acct_no = CTradeSession::Instance().GetUserId();
  const int outcome = Run(tx::CancelServerCondOrder, rsp, req, 0, mode, "撤销服务器条件单");
  if (outcome == 0) NotifyServerCondOrders();
  return outcome;
}

// Calls DoTransaction itself because the extra pairs take the last argument, where other direct
// calls pass 0. Conclude then finishes the operation from the raw result.
int CTradeHandler::QueryPaged(RspQueryPaged& rsp, ReqQueryPaged& req, const ExtraPairs& pairs, int mode,
                              const std::string& text) {
  const int result = CCommHandler::Instance().DoTransaction(tx::QueryPaged, rsp, req, tx::QueryPaged.code, pairs);
  return Conclude(tx::QueryPaged.code, result, rsp, mode, text);
}

int CTradeHandler::QueryReportSettings(RspQueryReportSettings& rsp, const std::string& reportId, int mode) {
  ReqQueryReportSettings req;
  req.oper_flag = 1;
  req.report_id = reportId;
  return Run(tx::QueryReportSettings, rsp, req, 0, mode, "获取报表设置");
}

// Split into exchange and Conclude, instead of one Run call, to leave room for changing the answer
// in between.
int CTradeHandler::QueryRiskDegree(RspQueryRiskDegree& rsp, ReqOperFlag& req, int mode) {
  req.oper_flag = 0;
  const int result = CCommHandler::Instance().DoTransaction(tx::QueryRiskDegree, rsp, req, tx::QueryRiskDegree.code, 0);
  // Has to happen before Conclude, which receives the answer with the message already replaced.
  // Other codes keep the server's text.
  if (rsp.rsp_code == kRiskNextDayCode) rsp.rsp_msg = kRiskNextDayText;
  return Conclude(tx::QueryRiskDegree.code, result, rsp, mode, "风险度查询");
}

// The digests overwrite the caller's fields. A request sent a second time must have its passwords
// filled in again, or the digest itself is digested; the same holds for the other operations below
// that digest.
int CTradeHandler::OpenAccountService(RspOpenAccountService& rsp, ReqOpenAccountService& req, const std::string& text,
                                      int mode) {
  DigestIfFilled(req.exch_pwd);
  DigestIfFilled(req.fund_pwd);
  return Run(tx::OpenAccountService, rsp, req, kStepBankTimeout, mode, text);
}

int CTradeHandler::AuthOtherBankCustomer(RspAuthOtherBankCustomer& rsp, ReqAuthOtherBankCustomer& req,
                                         const std::string& text, int mode) {
  DigestIfFilled(req.exch_pwd);
  DigestIfFilled(req.fund_pwd);
  return Run(tx::AuthOtherBankCustomer, rsp, req, kStepBankTimeout, mode, text);
}

int CTradeHandler::CloseAccount(RspHeader& rsp, ReqCloseAccount& req, const std::string& text, int mode) {
  DigestIfFilled(req.exch_pwd);
  DigestIfFilled(req.fund_pwd);
  return Run(tx::CloseAccount, rsp, req, kStepBankTimeout, mode, text);
}

// Digests the exchange password alone, as ResetFundPassword does with the same request type; the
// two differ in the transaction they run.
int CTradeHandler::RecoverPassword(RspHeader& rsp, ReqRecoverPassword& req, const std::string& text, int mode) {
  DigestIfFilled(req.exch_pwd);
  return Run(tx::RecoverPassword, rsp, req, kStepBankTimeout, mode, text);
}

int CTradeHandler::ResetFundPassword(RspHeader& rsp, ReqRecoverPassword& req, const std::string& text, int mode) {
  DigestIfFilled(req.exch_pwd);
  return Run(tx::ResetFundPassword, rsp, req, kStepBankTimeout, mode, text);
}

int CTradeHandler::ChangeMobilePhone(RspHeader& rsp, ReqChangeMobilePhone& req, const std::string& text, int mode) {
  DigestIfFilled(req.fund_pwd);
  return Run(tx::ChangeMobilePhone, rsp, req, kStepBankTimeout, mode, text);
}

int CTradeHandler::ModifyOperatorPassword(RspHeader& rsp, ReqModifyOperatorPassword& req, const std::string& text,
                                          int mode) {
  // With flag 1 both passwords go out as typed. With any other flag both are digested, and unlike
  // DigestIfFilled an empty one is passed to the hash as well.
  if (req.oper_flag != kOperatorPasswordPlainFlag) {
    Digest(req.old_pwd);
    Digest(req.new_pwd);
  }
  return Run(tx::ModifyOperatorPassword, rsp, req, 0, mode, TextOrDefault(text, "操作员密码修改"));
}

// The four fields are independent. When just the exchange password changes, both fund fields stay
// empty and the other two become digests.
int CTradeHandler::ModifyPassword(RspHeader& rsp, ReqModifyPassword& req, int mode) {
  DigestIfFilled(req.old_exch_pwd);
  DigestIfFilled(req.exch_pwd);
  DigestIfFilled(req.old_fund_pwd);
  DigestIfFilled(req.fund_pwd);
  req.acct_no = StepHeaderUserId();
  return Run(tx::ModifyPassword, rsp, req, 0, mode, "密码修改");
}

int CTradeHandler::TransferFunds(RspHtmTable& rsp, ReqTransferFunds& req, int mode) {
  // Digested without a test for empty, so the caller is expected to have filled in the fund
  // password.
  Digest(req.fund_pwd);
  req.acct_no = StepHeaderUserId();
  return Run(tx::TransferFunds, rsp, req, 0, mode, "普通出入金", TipStyle{10, 1, 0});
}

// Takes the same request type as TransferFunds, but needs no password step; the account number is
// the one field set.
int CTradeHandler::QueryTodayTransfers(RspHtmTable& rsp, ReqTransferFunds& req, int mode) {
  req.acct_no = StepHeaderUserId();
  return Run(tx::QueryTodayTransfers, rsp, req, 0, mode, "获取当日出入金流水");
}

// Account and app_record both get the header's user id, while the customer id comes from the
// session context.
int CTradeHandler::ApplyTakeDelivery(RspApplyTakeDelivery& rsp, ReqApplyTakeDelivery& req, int mode) {
  req.acct_no = StepHeaderUserId();
  req.app_record = StepHeaderUserId();
  req.cust_id = CAppContext::Instance().GetCustId();
  return Run(tx::ApplyTakeDelivery, rsp, req, 0, mode, "提货申请");
}

int CTradeHandler::QueryTakeDates(RspQueryTakeDates& rsp, ReqQueryTakeDates& req, int mode) {
  // The branch is the packet header's; QueryUserInfo takes its branch from the session.
  req.branch_id = CCommHandler::Instance().GetHeaderBranchId();
  return Run(tx::QueryTakeDates, rsp, req, 0, mode, "获取机构提货日");
}
