#pragma once
// The trading client's facade for every transaction: the shared steps of the
// transaction operations (success test, tip, log line), password digests,
// the local address, client serial numbers, and API start and login.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "client/foundation/IniSection.h"
#include "client/trade/PreOrderInfo.h"
#include "client/trade/CommHandler.h"

// How the result tip of an operation looks: its kind, whether the main window
// pops it up (1) or only stores and announces it (2), and whether the title
// gets "成功" or "失败" appended.
struct TipStyle {
  int kind = 10;
  int popup = 1;
  int append = 1;
};

// The text rules of the operations' tip titles: the caller's text, or the
// operation's default when the caller's text is empty (or the pointer null).
std::string TextOrDefault(const std::string& text, const char* fallback);
std::string TextOrDefault(const char* text, const char* fallback);

// What the login dialog hands to InitTradeApi.
struct TradeApiSettings {
  std::string ip_info;
  std::string net_agent;
  std::string proxy_type = "0";
  std::string proxy_ip;
  std::string proxy_port;
  std::string proxy_user;
  std::string proxy_password;
  int proxy_ie = 0;
  std::string is_log = "0";
};

// Installs the trade handling's query, thread ends and worker queue as the
// services of the application context.
void InstallTradeHandlingServices();

class CTradeHandler {
 public:
  static CTradeHandler& Instance();

  static bool NeedShowResult(int outcome, int mode);
  static int CheckResult(int result, const std::string& code) { return ::CheckResult(result, code); }
  static void ShowResultTip(int outcome, int kind, int popup, const std::string& operation, const RspHeader& rsp,
                            int append);
  static void LogReqResult(const std::string& code, int result, const RspHeader& rsp);
  static std::string HashPassword(const std::string& password, bool shortForm);
  static int VerifyLoginPassword(const std::string& typed);
  // The address the login requests carry: the first IPv4 address of an
  // interface that is up and not loopback, else the first such address the
  // resolver gives for the host's name, else empty.
  static std::string GetLocalIp();
  // The choice GetLocalIp makes, over the interfaces' IPv4 addresses and the
  // resolver's, each in the order the system gives them (dotted texts).
  static std::string PickLocalIp(const std::vector<std::string>& interfaceAddresses,
                                 const std::vector<std::string>& resolvedAddresses);

  std::string NextClientSerialNo();
  void InitSerialSeed();
  // The seed rule on a given user id and eight time digits.
  void SeedFrom(const std::string& userId, const std::string& timeDigits);
  std::uint64_t SerialCounter() const { return m_serial.load(); }

  int InitTradeApi(RspHeader& rsp, const TradeApiSettings& settings);
  int GetServerCaptcha(RspGetServerCaptcha& rsp, ReqGetServerCaptcha& req, int mode);
  int Authenticate(RspAuthenticate& rsp, ReqAuthenticate& req, int mode);
  int Login(RspLogin& rsp, ReqLogin& req, const CIniSection& info, int mode);
  int Logout(RspHeader& rsp, ReqLogout& req, int mode);
  // Once, after a successful login: fills the caches, starts the timer
  // manager, the broadcast receiver and connection, the serial seed and
  // the re-query, worker and replay threads, and installs the services the
  // application context calls (CAppContext::StopThreads ends the threads).
  void InitAfterLogin(const RspLogin& login);

  // The standard sequence of a transaction operation: exchange, success
  // test, the tip the display mode asks for, the result log line.
  template <class Req, class Rsp>
  int Run(const Transaction<Req, Rsp>& t, Rsp& rsp, Req& req, const std::string& code, int timeout, int mode,
          const std::string& operation, const TipStyle& style = TipStyle()) {
    const int result = CCommHandler::Instance().DoTransaction(t, rsp, req, code, timeout);
    return Conclude(code, result, rsp, mode, operation, style);
  }
  // The same with the descriptor's own code.
  template <class Req, class Rsp>
  int Run(const Transaction<Req, Rsp>& t, Rsp& rsp, Req& req, int timeout, int mode, const std::string& operation,
          const TipStyle& style = TipStyle()) {
    return Run(t, rsp, req, t.code, timeout, mode, operation, style);
  }
  // Success test, tip and log line of an exchange that has run.
  static int Conclude(const std::string& code, int result, const RspHeader& rsp, int mode, const std::string& operation,
                      const TipStyle& style = TipStyle());

  // ---- transaction operations: (answer, request[, text], display mode) ----
  // Reference data and system.
  int QueryCodeTable(RspHtmTable& rsp, ReqQueryCodeTable& req, int mode);
  int QueryCodeTableEx(RspHtmTable& rsp, ReqQueryCodeTable& req, int mode);
  int QueryInstruments(RspHtmTable& rsp, ReqOperFlag& req, int mode);
  int QueryDeliveryVarieties(RspHtmTable& rsp, ReqOperFlag& req, int mode);
  int QuerySubstituteVarieties(RspHtmTable& rsp, ReqOperFlag& req, int mode);
  int QueryWarehouses(RspHtmTable& rsp, ReqOperFlag& req, int mode);
  int QueryCityCodes(RspHtmTable& rsp, ReqOperFlag& req, int mode);
  int QueryBulletins(RspAlmList& rsp, ReqQueryBulletins& req, int mode);
  int QuerySystemParams(RspHtmTable& rsp, ReqQuerySystemParams& req, int mode);
  int GetServerTime(RspGetServerTime& rsp, ReqOperFlag& req, int mode);
  // Customer, rights, operators, points.
  int QueryCustInfo(RspCustInfo& rsp, ReqQueryCustInfo& req, int mode);
  int QuerySeatRights(RspQuerySeatRights& rsp, ReqQuerySeatRights& req, const std::string& text, int mode);
  int QueryCustMenu(RspQueryCustMenu& rsp, ReqQueryCustMenu& req, const std::string& text, int mode);
  int QueryOperatorInfo(RspQueryOperatorInfo& rsp, ReqQueryOperatorInfo& req, const std::string& text, int mode);
  int ChangeOperatorBusiType(RspOperFlag& rsp, ReqChangeOperatorBusiType& req, const std::string& text, int mode);
  int QueryLegalDocDetail(RspQueryLegalDocDetail& rsp, ReqQueryLegalDocDetail& req, const std::string& text, int mode);
  int SignLegalDoc(RspHeader& rsp, ReqSignLegalDoc& req, const std::string& text, int mode);
  int ModifyCustInfo(RspHeader& rsp, ReqModifyCustInfo& req, const std::string& text, int mode);
  int QueryFundAccount(RspQueryFundAccount& rsp, ReqQueryFundAccount& req, const std::string& text, int mode);
  int QueryThirdPartyInst(RspQueryThirdPartyInst& rsp, ReqQueryThirdPartyInst& req, const std::string& text, int mode);
  int QueryIntegralFlow(RspQueryIntegralFlow& rsp, ReqQueryIntegralFlow& req, const std::string& text, int mode);
  int QueryIntegralExpiry(RspQueryIntegralExpiry& rsp, ReqQueryIntegralExpiry& req, const std::string& text, int mode);
  int QueryActivities(RspQueryActivities& rsp, ReqQueryActivities& req, const std::string& text, int mode);
  int BuyPackage(RspHeader& rsp, ReqBuyPackage& req, const std::string& text, int mode);
  int ApplySubjectExchange(RspHeader& rsp, ReqApplySubjectExchange& req, const std::string& text, int mode);
  int QueryExchangeSubjects(RspAlmList& rsp, ReqQueryExchangeSubjects& req, const std::string& text, int mode);
  // Risk, statements and order queries.
  int QueryRiskNotices(RspQueryRiskNotices& rsp, ReqOperFlag& req, int mode);
  int QueryForceCloseOrders(RspAlmList& rsp, ReqQueryForceCloseOrders& req, int mode);
  int ConfirmDailyStatement(RspConfirmDailyStatement& rsp, ReqConfirmDailyStatement& req, int mode);
  int QueryReportData(RspQueryReportData& rsp, ReqQueryReportData& req, int mode);
  int TrialClosePosition(RspTrialClosePosition& rsp, ReqTrialClosePosition& req, int mode);
  // Fees and delivery.
  int QueryCustFareRate(RspQueryCustFareRate& rsp, ReqQueryCustFareRate& req, const std::string& text, int mode);
  int QueryFareRates(RspQueryFareRates& rsp, ReqAcctNo& req, int mode);
  int QueryLendTakeFlow(RspApplyTakeDelivery& rsp, ReqApplyTakeDelivery& req, const std::string& text, int mode);
  int PrintTakeSheet(RspAlmList& rsp, ReqPrintTakeSheet& req, int mode);
  int ResetTakePassword(RspOperFlag& rsp, ReqResetTakePassword& req, int mode);
  // Fixing-price trading.
  int QueryFpSessions(RspQueryFpSessions& rsp, ReqQueryFpSessions& req, int mode);
  int QueryFpPrice(RspQueryFpPrice& rsp, ReqQueryFpPrice& req, int mode);
  int ReportReferencePrice(RspReportReferencePrice& rsp, ReqReportReferencePrice& req, const std::string& text,
                           int mode);
  int FpBuy(RspFpOrder& rsp, ReqFpOrder& req, int mode);
  int FpSell(RspFpOrder& rsp, ReqFpOrder& req, int mode);
  int CancelAllFpOrders(RspHeader& rsp, ReqCancelAllFpOrders& req, int mode);
  int ContinueFpOrder(RspContinueFpOrder& rsp, ReqContinueFpOrder& req, const std::string& text, int mode);
  // Forex and offset collateral; the caller's text is ignored.
  int QueryForexFlow(RspQueryForexFlow& rsp, ReqQueryForexFlow& req, const std::string& ignored, int mode);
  int QueryOffsetConfig(RspQueryOffsetConfig& rsp, ReqQueryOffsetConfig& req, const std::string& ignored, int mode);
  int QueryOffsetSubTypes(RspQueryOffsetSubTypes& rsp, ReqQueryOffsetSubTypes& req, const std::string& ignored,
                          int mode);
  int QueryOffsetVarieties(RspQueryOffsetVarieties& rsp, ReqQueryOffsetVarieties& req, const std::string& ignored,
                           int mode);
  int QueryOffsetPledgeState(RspOffsetPledge& rsp, ReqOffsetPledge& req, const std::string& ignored, int mode);
  int QueryOffsetPledgeCancelFlow(RspQueryOffsetPledgeCancelFlow& rsp, ReqQueryOffsetPledgeCancelFlow& req,
                                  const std::string& ignored, int mode);
  // ETF and charge margin.
  int QueryEtfFunds(RspQueryEtfFunds& rsp, ReqQueryEtfFunds& req, int mode);
  int BindEtfFund(RspBindEtfFund& rsp, ReqBindEtfFund& req, int mode);
  int EtfSubscribe(RspEtfPurchase& rsp, ReqEtfPurchase& req, int mode);
  int EtfPurchase(RspEtfPurchase& rsp, ReqEtfPurchase& req, int mode);
  int EtfRedeem(RspEtfPurchase& rsp, ReqEtfRedeem& req, int mode);
  int QueryEtfFlow(RspQueryEtfFlow& rsp, ReqQueryEtfFlow& req, int mode);
  int ApplyChargeMargin(RspApplyChargeMargin& rsp, ReqApplyChargeMargin& req, const std::string& text, int mode);
  int QueryOffsetProducts(RspOffsetProducts& rsp, ReqOffsetProducts& req, int mode);
  int CancelChargeMargin(RspCancelChargeMargin& rsp, ReqCancelChargeMargin& req, const std::string& text, int mode);
  // Pledge and gold lending; a null text gives the operation's default.
  int QueryImpawnFlow(RspImpawnFlowDetail& rsp, ReqQueryImpawnFlow& req, const char* text, int mode);
  int QueryImpawnDetail(RspQueryImpawnDetail& rsp, ReqQueryImpawnDetail req, const char* text, int mode);
  int QueryCancelableImpawns(RspImpawnFlowDetail& rsp, ReqQueryCancelableImpawns& req, const char* text, int mode);
  int QueryImpawnCancelDetail(RspQueryImpawnCancelDetail& rsp, ReqQueryImpawnCancelDetail& req, const char* text,
                              int mode);
  int CancelImpawn(RspCancelImpawn& rsp, ReqCancelImpawn& req, const char* text, int mode);
  int QueryLendTransferFlow(RspLendFlowDetail& rsp, ReqQueryLendTransferFlow& req, const char* text, int mode);
  int QueryLendTransferDetail(RspLendFlowDetail& rsp, ReqQueryLendTransferDetail& req, const char* text, int mode);
  int QueryReturnableLends(RspLendFlowDetail& rsp, ReqQueryReturnableLends& req, const char* text, int mode);
  int QueryLendReturnDetail(RspQueryLendReturnDetail& rsp, ReqQueryLendReturnDetail& req, const char* text, int mode);
  int ReturnLend(RspReturnLend& rsp, ReqReturnLend& req, const char* text, int mode);
  // Account opening, bank cards and delivery contacts.
  int QueryBankLimitList(RspQueryBankLimitList& rsp, ReqOperFlag& req, const std::string& text, int mode);
  int BindHnBankCard(RspHeader& rsp, ReqBindHnBankCard& req, const std::string& text, int mode);
  int BindOtherBankCard(RspHeader& rsp, ReqBindOtherBankCard& req, const std::string& text, int mode);
  int QueryOpenCardInfo(RspQueryOpenCardInfo& rsp, ReqAcctNo& req, const std::string& text, int mode);
  int MaintainTakeContact(RspMaintainTakeContact& rsp, ReqMaintainTakeContact& req, std::string text, int mode);
  int CheckRiskEvaluationValid(RspCheckRiskEvaluationValid& rsp, ReqCheckRiskEvaluationValid& req,
                               const std::string& text, int mode);

  // ---- operations with steps of their own ----
  // 1020: the session's certificate, bank and account fields and the
  // position cache take the answer only when it succeeds.
  int QueryUserInfo(RspUserInfo& rsp, ReqUserInfo& req, int mode);
  int AddServerCondOrder(RspAlmList& rsp, ReqServerCondOrder& req, const PreOrderInfo& order, int mode);
  int QueryServerCondOrders(RspAlmList& rsp, ReqServerCondOrder& req, int mode);
  int CancelServerCondOrder(RspAlmList& rsp, ReqServerCondOrder& req, int mode);
  // The pairs are the query conditions, set in the packet before the
  // request record.
  int QueryPaged(RspQueryPaged& rsp, ReqQueryPaged& req, const ExtraPairs& pairs, int mode, const std::string& text);
  int QueryReportSettings(RspQueryReportSettings& rsp, const std::string& reportId, int mode);
  int QueryRiskDegree(RspQueryRiskDegree& rsp, ReqOperFlag& req, int mode);
  int OpenAccountService(RspOpenAccountService& rsp, ReqOpenAccountService& req, const std::string& text, int mode);
  int AuthOtherBankCustomer(RspAuthOtherBankCustomer& rsp, ReqAuthOtherBankCustomer& req, const std::string& text,
                            int mode);
  int CloseAccount(RspHeader& rsp, ReqCloseAccount& req, const std::string& text, int mode);
  int RecoverPassword(RspHeader& rsp, ReqRecoverPassword& req, const std::string& text, int mode);
  int ResetFundPassword(RspHeader& rsp, ReqRecoverPassword& req, const std::string& text, int mode);
  int ChangeMobilePhone(RspHeader& rsp, ReqChangeMobilePhone& req, const std::string& text, int mode);
  int ModifyOperatorPassword(RspHeader& rsp, ReqModifyOperatorPassword& req, const std::string& text, int mode);
  int ModifyPassword(RspHeader& rsp, ReqModifyPassword& req, int mode);
  int TransferFunds(RspHtmTable& rsp, ReqTransferFunds& req, int mode);
  int QueryTodayTransfers(RspHtmTable& rsp, ReqTransferFunds& req, int mode);
  int ApplyTakeDelivery(RspApplyTakeDelivery& rsp, ReqApplyTakeDelivery& req, int mode);
  int QueryTakeDates(RspQueryTakeDates& rsp, ReqQueryTakeDates& req, int mode);

  // ---- orders ----
  int PlaceOrder(RspPlaceOrder& rsp, const OrderParam& order, int mode);
  int CancelOrder(RspHeader& rsp, ReqCancelOrder& req, int mode);
  static void FillOrderTypeFields(ReqPlaceOrder& req, const TradeType& tradeType);
  static void WriteOrderLog(const RspPlaceOrder& rsp, const OrderParam& order, int failed);
  // A placed order becomes this login's own (and the simulated exchange's
  // in the offline mode).
  static void TakeSentOrder(RspPlaceOrder& rsp, const OrderParam& order);

 private:
  std::atomic<std::uint64_t> m_serial{0};
};
