#pragma once
// The input checks of the account-opening pages. Each returns the message
// for the user, or an empty text when the input passes. Lengths are counted
// in bytes of the GBK text (a Chinese character counts 2).
#include <string>
#include <vector>

// The code of the bank itself in the bank combo.
extern const char kOwnBankCode[];

// The card and certificate check page.
struct CardInput {
  std::string bankCode;  // kOwnBankCode or empty for the bank itself
  std::string cardNo;
  std::string certNum;
  std::string phone;  // another bank only; never the placeholder
  std::string name;   // another bank only
};
bool IsOtherBank(const std::string& bankCode);
std::string CheckCardInput(const CardInput& in);

// The SMS page: card and mobile as shown, and the typed code.
std::string MaskCardNumber(const std::string& card);
std::string MaskMobile(const std::string& mobile);
// The last 4 characters (all when 4 or fewer).
std::string MobileTail(const std::string& mobile);
std::string CheckSmsCode(const std::string& code);

// The customer data page.
struct CustomerInput {
  std::string tel;
  std::string email;
  std::string zipcode;
  bool provinceChosen = false;
  std::string address;
  std::string loginPwd, loginPwd2;
  std::string fundPwd, fundPwd2;
  // 1 the bank's own customer, 2 partner institution, 0 none chosen.
  int custType = 0;
  std::string instCode;
  std::string managerNo;  // the customer manager, sent as broker_id
};
std::string CheckCustomerInput(const CustomerInput& in);
// The typed institution code, or the card check's branch for the bank's own
// customer type when none is typed.
std::string BranchCode(const CustomerInput& in, const std::string& mapBranch);

// The risk evaluation: the tag of the option chosen per question (0 when
// unanswered). Fills `answer` ("A,C,B") and returns -1 when complete,
// otherwise the index of the first unanswered question.
int RiskAnswerText(const std::vector<char>& chosen, std::string& answer);

// The suitability page: the text of the option chosen per question (empty
// when unanswered). The message, or empty when it passes.
std::string CheckFitness(const std::vector<std::string>& chosen);
