/*
 * Sends the account opening's requests to the trade handler and keeps what the pages share in one
 * field map. VerifyCard fills the map, and the risk, SMS and submission steps read it back, so
 * they need a successful VerifyCard first; the trading time query does not use it. The oper_flag
 * of a request selects the step within a service. Failures come back as page texts built by
 * WithMessage, and SubmitAccount returns a SubmitResult in place of a code.
 */
#include "client/services/OpenAcctFlow.h"

#include "client/services/RiskResultDlg.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kServerTip = 3;  // the page shows its own box

// Puts the text in place of the first %s by search, not by printf, so a percent sign in a server
// message stays plain text and no buffer limits the length.
std::string WithMessage(const char* pattern, const std::string& rspMsg) {
  std::string text = pattern;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, rspMsg);
  return text;
}
}  // namespace

CPairPacket& OpenAcctFieldMap() {
  // Created at first use and returned by reference, so the whole program reads and changes this
  // one map.
  static CPairPacket map;
  return map;
}

void ClearOpenAcctFields() { OpenAcctFieldMap().ClearFields(); }

std::string OpenAcctField(const char* key) { return OpenAcctFieldMap().GetFieldValue(key); }

int QueryTradingTime(bool& outside) {
  // Set before the request and raised only by a successful answer. After a failure false says
  // nothing about the trading time, so the caller must look at the return code first.
  outside = false;
  ReqOpenAccountService req;
  req.oper_flag = 5;
  RspOpenAccountService rsp;
  const int rc = CTradeHandler::Instance().OpenAccountService(rsp, req, "查询交易时间", kServerTip);
  if (rc == 0) outside = rsp.isAdv == "1";
  return rc;
}

int VerifyCard(const CardInput& in, const std::string& certTypeId, const std::string& certTypeName,
               std::string& message) {
  CPairPacket& map = OpenAcctFieldMap();
  // Both branches write the same seven fields, and only after the server has agreed. A failed
  // check thus leaves the map as it was, and a second check with the other kind of bank overwrites
  // everything the first one stored.
  if (!IsOtherBank(in.bankCode)) {
    ReqOpenAccountService req;
    req.oper_flag = 1;
    req.account_no = in.cardNo;
    req.cert_type_id = certTypeId;
    req.cert_num = in.certNum;
    RspOpenAccountService rsp;
    if (CTradeHandler::Instance().OpenAccountService(rsp, req, "卡信息和证件校验", kServerTip) != 0) {
      message = WithMessage("卡信息和证件校验失败，错误信息：%s", rsp.rsp_msg);
      return -1;
    }
    map.SetField("cust_name", rsp.cust_name);
    map.SetField("mobile_phone", rsp.mobile_phone);
    map.SetField("ecif_client_no", rsp.ecif_client_no);
    map.SetField("branch_id", rsp.branch_id);
    map.SetField("open_fare", rsp.open_fare);
    // SubmitAccount later chooses the service by this field: "1" means another bank's card, any
    // other value the bank's own.
    map.SetField("other_control", "0");
    map.SetField("cust_bank_code", "");
  } else {
    ReqAuthOtherBankCustomer req;
    req.oper_flag = 1;
    req.cert_type_id = certTypeId;
    req.cust_bank_code = in.bankCode;
    req.account_no = in.cardNo;
    req.cert_num = in.certNum;
    req.mobile_phone = in.phone;
    req.cust_name = in.name;
    RspAuthOtherBankCustomer rsp;
    if (CTradeHandler::Instance().AuthOtherBankCustomer(rsp, req, "他行客户信息鉴权", kServerTip) != 0) {
      message = WithMessage("卡信息和证件校验失败，失败信息：%s", rsp.rsp_msg);
      return -1;
    }
    map.SetField("cust_name", rsp.cust_name);
    map.SetField("open_fare", rsp.open_fare);
    // The phone is the one typed on the card page, whereas for the bank's own card it comes from
    // the server's answer. The SMS code is requested for this number.
    map.SetField("mobile_phone", in.phone);
    map.SetField("other_control", "1");
    map.SetField("cust_bank_code", in.bankCode);
    // The card number takes the place of the client number here, and SubmitRiskAnswers sends it as
    // such.
    map.SetField("ecif_client_no", in.cardNo);
    // Another bank's card has no branch of its own: none may remain.
    map.SetField("branch_id", "");
  }
  map.SetField("account_no", in.cardNo);
  map.SetField("cert_type_id", certTypeId);
  map.SetField("cert_num", in.certNum);
  map.SetField("cert_type_name", certTypeName);
  return 0;
}

// For callers that want only the server's message; the score and level are dropped.
int SubmitRiskAnswers(const std::string& answer, std::string& message) {
  RiskEvalResult result;
  bool scored = false;
  return SubmitRiskAnswers(answer, message, result, scored);
}

int SubmitRiskAnswers(const std::string& answer, std::string& message, RiskEvalResult& result, bool& scored) {
  // Cleared first, so a failed request cannot leave an earlier true behind.
  scored = false;
  ReqOpenAccountService req;
  req.oper_flag = 2;
  req.cert_type_id = OpenAcctField("cert_type_id");
  req.cert_num = OpenAcctField("cert_num");
  req.cust_name = OpenAcctField("cust_name");
  req.ecif_client_no = OpenAcctField("ecif_client_no");
  req.risk_answer = answer;
  RspOpenAccountService rsp;
  if (CTradeHandler::Instance().OpenAccountService(rsp, req, "风险评估", kServerTip) != 0) {
    message = WithMessage("风险评估失败，失败信息：%s", rsp.rsp_msg);
    return -1;
  }
  message = rsp.rsp_msg;
  // A successful request may still carry no readable score, so the caller must test scored before
  // using result.score. The level and the certificate are filled in either case.
  scored = ReadRiskScore(rsp.risk_score, result.score);
  result.levelName = rsp.risk_level;
  result.certType = req.cert_type_id;
  result.certNum = req.cert_num;
  return 0;
}

namespace {
// Requesting and verifying a code are the same service and differ only in the flag and the code,
// which is empty for "GET". Card and mobile number come from the field map, so both calls concern
// the same phone.
int SmsService(const char* flag, const std::string& code, const char* title, RspOpenAccountService& rsp) {
  ReqOpenAccountService req;
  req.oper_flag = 3;
  req.account_no = OpenAcctField("account_no");
  req.mobile_phone = OpenAcctField("mobile_phone");
  req.otp_Oper_Flag = flag;
  req.dy_Password = code;
  return CTradeHandler::Instance().OpenAccountService(rsp, req, title, kServerTip);
}
}  // namespace

int RequestSmsCode(std::string& message) {
  RspOpenAccountService rsp;
  if (SmsService("GET", "", "获取手机验证码", rsp) != 0) {
    message = WithMessage("获取手机验证码失败，错误信息：%s", rsp.rsp_msg);
    return -1;
  }
  // On success too the message is set, naming only the number's end: "12345678901" is shown as
  // "8901".
  message = WithMessage("已发送验证码至尾号为%s的手机，请在120秒内输入，过期失效！",
                        MobileTail(OpenAcctField("mobile_phone")));
  return 0;
}

// On success the message is left untouched, unlike in RequestSmsCode.
int VerifySmsCode(const std::string& code, std::string& message) {
  RspOpenAccountService rsp;
  if (SmsService("VERIFY", code, "手机验证码验证", rsp) != 0) {
    message = WithMessage("手机验证码验证失败，错误信息：%s", rsp.rsp_msg);
    return -1;
  }
  return 0;
}

// The fields both submissions (the bank's own card and another bank's)
// carry: the verified card's identity from the field map and the customer's
// entries.
template <class Request>
void FillSubmission(Request& req, const CustomerInput& in, const std::string& provinceId,
                    const std::string& provinceName, const std::string& branch) {
  // Works for both request types because they name these members alike. The caller sets oper_flag
  // and the fields that only one of the types has.
  req.account_no = OpenAcctField("account_no");
  req.cert_type_id = OpenAcctField("cert_type_id");
  req.cert_num = OpenAcctField("cert_num");
  req.cust_name = OpenAcctField("cust_name");
  req.mobile_phone = OpenAcctField("mobile_phone");
  req.exch_pwd = in.loginPwd;
  req.fund_pwd = in.fundPwd;
  req.tel = in.tel;
  req.email = in.email;
  req.zipcode = in.zipcode;
  req.area_code = provinceId;
  // The province goes out twice, as its id in area_code and as its name in front of the typed
  // address.
  req.addr = provinceName + in.address;
  req.branch_id = branch;
  req.broker_id = in.managerNo;
}

SubmitResult SubmitAccount(const CustomerInput& in, const std::string& provinceId, const std::string& provinceName) {
  SubmitResult result;
  // For the bank's own customer with no typed code this is the branch VerifyCard stored, which is
  // empty for another bank's card.
  const std::string branch = BranchCode(in, OpenAcctField("branch_id"));
  int rc;
  if (OpenAcctField("other_control") != "1") {
    ReqOpenAccountService req;
    req.oper_flag = 4;
    FillSubmission(req, in, provinceId, provinceName, branch);
    req.ecif_client_no = OpenAcctField("ecif_client_no");
    req.open_fare = OpenAcctField("open_fare");
    RspOpenAccountService rsp;
    rc = CTradeHandler::Instance().OpenAccountService(rsp, req, "客户开户", kServerTip);
    // Copied without looking at rc, because the acceptance test and the failure text below both
    // need the server's answer.
    result.rspCode = rsp.rsp_code;
    result.rspMsg = rsp.rsp_msg;
    result.custId = rsp.cust_id;
  } else {
    ReqAuthOtherBankCustomer req;
    req.oper_flag = 2;
    FillSubmission(req, in, provinceId, provinceName, branch);
    req.cust_bank_code = OpenAcctField("cust_bank_code");
    // CheckCustomerInput has already refused type 0, so "2" here stands for the partner's
    // customer.
    req.acct_type = in.custType == 1 ? "1" : "2";
    RspAuthOtherBankCustomer rsp;
    rc = CTradeHandler::Instance().AuthOtherBankCustomer(rsp, req, "客户开户", kServerTip);
    result.rspCode = rsp.rsp_code;
    result.rspMsg = rsp.rsp_msg;
    result.custId = rsp.cust_id;
  }
  // HJ1180 counts as accepted even when rc is not 0, and the result page then shows the request as
  // received. The message stays empty for an accepted submission.
  result.accepted = rc == 0 || result.rspCode == "HJ1180";
  if (!result.accepted)
    result.message = result.rspCode == "HJ1181" ? result.rspMsg : WithMessage("开户失败，错误信息：%s", result.rspMsg);
  return result;
}
