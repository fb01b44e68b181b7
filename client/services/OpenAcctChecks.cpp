/*
 * Judges what the user typed on the account-opening pages and derives the short texts shown or
 * sent from it. Each check stops at the first broken rule, so the order of the lines decides which
 * message appears. The functions keep no entries between calls and show nothing themselves; the
 * calling page displays the result.
 */
#include "client/services/OpenAcctChecks.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/StringUtils.h"

const char kOwnBankCode[] = "000001";

namespace {
// The pattern must hold exactly one %d. A text longer than 255 bytes is cut.
std::string Format(const char* pattern, int value) {
  char text[256];
  snprintf(text, sizeof text, pattern, value);
  return text;
}

// The password rules of the data page, with the page's texts of one kind.
struct PasswordTexts {
  const char* empty;
  const char* differ;
  const char* length;
  const char* repeated;
  const char* sequential;
};
// Login and fund passwords share these rules and differ only in the texts passed in. Both entries
// are compared first, so the later rules need to look at one of them only.
std::string CheckPassword(const std::string& pwd, const std::string& again, const PasswordTexts& t) {
  if (pwd.empty() || again.empty()) return t.empty;
  if (pwd != again) return t.differ;
  if (pwd.size() < 6 || pwd.size() > 16) return t.length;
  if (CAppContext::HasRepeatedChars(pwd, 3)) return t.repeated;
  if (CAppContext::HasSequentialChars(pwd, true, 6) || CAppContext::HasSequentialChars(pwd, false, 6))
    return t.sequential;
  return "";
}
}  // namespace

// Empty and "000001" both give false, so neither requires a phone or a name on the card page.
bool IsOtherBank(const std::string& bankCode) { return !bankCode.empty() && bankCode != kOwnBankCode; }

std::string CheckCardInput(const CardInput& in) {
  if (in.cardNo.empty()) return "银行卡号不能为空！";
  if (in.cardNo.size() > 32) return Format("银行卡号长度不对，应该不大于%d位，请检验！", 32);
  if (in.certNum.empty()) return "证件号码不能为空！";
  if (in.certNum.size() > 30) return Format("证件号码长度不对，应该不大于%d位，请检验。", 30);
  if (IsOtherBank(in.bankCode) && in.phone.empty()) return "请输入手机号";
  if (IsOtherBank(in.bankCode) && in.name.empty()) return "请输入客户名称";
  if (!IsValidInputText(in.name)) return "客户名称包含非法字符";
  if (in.name.size() > 20) return "客户名称最大长度为20个字符";
  return "";
}

std::string MaskCardNumber(const std::string& card) {
  // Below 8 characters the two kept ends would overlap. The stars are four whatever they replace:
  // "1234567890123456" becomes "1234****3456".
  if (card.size() < 8) return card;
  return card.substr(0, 4) + "****" + card.substr(card.size() - 4);
}

std::string MaskMobile(const std::string& mobile) {
  // Three leading and four trailing characters are kept, hence the limit of 7: "12345678901"
  // becomes "123****8901".
  if (mobile.size() < 7) return mobile;
  return mobile.substr(0, 3) + "****" + mobile.substr(mobile.size() - 4);
}

std::string MobileTail(const std::string& mobile) {
  // The length test comes first because size() - 4 is unsigned and would wrap for a shorter text,
  // making substr throw.
  return mobile.size() <= 4 ? mobile : mobile.substr(mobile.size() - 4);
}

std::string CheckSmsCode(const std::string& code) {
  if (code.empty()) return "手机验证码不能为空！";
  if (code.size() > 10) return Format("手机验证码长度不对，应该不大于%d位，请检验！", 10);
  return "";
}

std::string CheckCustomerInput(const CustomerInput& in) {
  if (in.tel.empty()) return "联系电话不能为空！";
  if (in.tel.size() > 31) return Format("联系电话长度不对，应该不大于%d位，请检验！", 31);
  if (in.email.empty()) return "电子邮箱不能为空！";
  if (!IsValidInputText(in.email)) return "电子邮箱包含特殊字符，请检查！";
  if (in.email.size() > 255) return Format("电子邮箱长度不对，应该不大于%d位，请检验！", 255);
  if (in.zipcode.empty()) return "邮政编码不能为空！";
  if (in.zipcode.size() > 6) return Format("邮政编码长度不对，应该不大于%d位，请检验！", 6);
  if (!in.provinceChosen) return "省份选择不能为空！";
  if (in.address.empty()) return "通讯地址不能为空！";
  // The message names two limits, so Format with its single number does not fit: 30 Chinese
  // characters of 2 bytes are the 60 bytes tested.
  if (in.address.size() > 60) {
    char text[256];
    snprintf(text, sizeof text, "通讯地址长度不对，应该不大于%d个汉字或%d字符，请检验！", 30, 60);
    return text;
  }
  if (!IsValidInputText(in.address)) return "通讯地址包含非法字符，请检查！";
  // The texts must stand in the order of PasswordTexts' members, since they are assigned by
  // position.
  static const PasswordTexts kLogin = {"登录密码/登录密码确认不能为空！", "登录密码两次输入不一致！",
                                       "登录密码的长度必须在6-16位之间！", "登录密码起码不能连续3位相同",
                                       "登录密码不能为连续的数字"};
  static const PasswordTexts kFund = {"资金密码/资金密码确认不能为空！", "资金密码两次输入不一致！",
                                      "资金密码的长度必须在6-16位之间！", "资金密码不能连续3位相同",
                                      "资金密码不能为连续数字"};
  std::string message = CheckPassword(in.loginPwd, in.loginPwd2, kLogin);
  // The fund password is looked at only when the login password has passed.
  if (message.empty()) message = CheckPassword(in.fundPwd, in.fundPwd2, kFund);
  if (!message.empty()) return message;
  if (in.custType == 0) return "请选择客户类型！";
  // A partner's customer gets no branch from the card check in BranchCode, so the code must be
  // typed.
  if (in.custType == 2 && in.instCode.empty()) return "合作机构客户需要填写居间人机构代码！";
  return "";
}

std::string BranchCode(const CustomerInput& in, const std::string& mapBranch) {
  // With type 1 and nothing typed the card's branch is used; a typed code wins for either type.
  if (in.instCode.empty() && in.custType == 1) return mapBranch;
  return in.instCode;
}

int RiskAnswerText(const std::vector<char>& chosen, std::string& answer) {
  answer.clear();
  for (size_t i = 0; i < chosen.size(); ++i) {
    // The answers before the gap stay in the text: 'A', 0, 'B' returns 1 and leaves "A". An empty
    // list returns -1 with an empty text.
    if (chosen[i] == 0) return static_cast<int>(i);
    if (!answer.empty()) answer += ',';
    answer += chosen[i];
  }
  return -1;
}

std::string CheckFitness(const std::vector<std::string>& chosen) {
  static const char kIncomplete[] = "当前有未完成的题目，请全部完成再提交！";
  // An empty questionnaire, or one with a question unanswered, never passes.
  if (chosen.empty()) return kIncomplete;
  size_t yes = 0;
  for (const std::string& answer : chosen) {
    if (answer.empty()) return kIncomplete;
    if (answer == "是") ++yes;
  }
  // Six confirmations are enough, or all of them on a shorter page: 4 questions need 4, 10
  // questions need 6.
  const size_t needed = chosen.size() < 6 ? chosen.size() : 6;
  if (yes < needed) return "请确保是否已知晓风险！";
  return "";
}
