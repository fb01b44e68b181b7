#pragma once
// The account opening's shared state and its transactions. The field map
// carries what the card check established to the later pages; it is
// cleared when a run of the wizard starts and when it ends, so no card,
// certificate, mobile number or branch outlives the run. Every request goes
// with display mode 3 (the trade handler shows nothing, the page does).
#include <string>

#include "client/messages/MsgAccount.h"
#include "client/messages/TradePacket.h"
#include "client/services/OpenAcctChecks.h"

CPairPacket& OpenAcctFieldMap();
void ClearOpenAcctFields();
std::string OpenAcctField(const char* key);

// Each returns 0 on success; on failure `message` gets the page's text with
// the server's rsp_msg.

// K001 service 5; `outside` when the exchange is outside its trading time.
int QueryTradingTime(bool& outside);
// K001 service 1 (the bank itself) or K002 service 1 (another bank); on
// success the field map holds the customer's identity.
int VerifyCard(const CardInput& in, const std::string& certTypeId, const std::string& certTypeName,
               std::string& message);
// K001 service 2 with the identity of the field map; on success `message`
// is the server's evaluation, and `scored` tells whether the answer gave a
// score, which `result` then holds with the level and the certificate.
struct RiskEvalResult;
int SubmitRiskAnswers(const std::string& answer, std::string& message);
int SubmitRiskAnswers(const std::string& answer, std::string& message, RiskEvalResult& result, bool& scored);
// K001 service 3, "GET" and "VERIFY".
int RequestSmsCode(std::string& message);
int VerifySmsCode(const std::string& code, std::string& message);

// The submission of the data page: K001 service 4 or K002 service 2 by the
// map's other_control. Accepted on success or when rsp_code is "HJ1180";
// `rsp` holds the answer either way. Not accepted: `message` is the box's
// text (rsp_msg alone for "HJ1181").
struct SubmitResult {
  bool accepted = false;
  std::string rspCode, rspMsg, custId, message;
};
SubmitResult SubmitAccount(const CustomerInput& in, const std::string& provinceId, const std::string& provinceName);
