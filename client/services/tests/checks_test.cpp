// The input checks of the account-opening pages, in the order the pages run
// them, with lengths in GBK bytes, and the gates of the questionnaires.
#include <gtest/gtest.h>

#include "client/foundation/AppContext.h"
#include "client/services/OpenAcctChecks.h"

namespace {

TEST(CardCheck, EightStepsInOrder) {
  const std::string name10(10, 'x');
  // Ten characters of two GBK bytes each make 20 bytes, exactly the limit; one "x" more makes 21.
  // This holds only while the file is stored and compiled as GBK.
  const std::string tenChinese = "一二三四五六七八九十";
  // Fields left out at the end of a row are empty strings. The row with ":" is also 21 bytes long
  // and so breaks two rules, which is how it proves that the character check comes first.
  struct {
    const char* name;
    CardInput in;
    const char* message;
  } rows[] = {
      {"empty card", {kOwnBankCode, "", "110"}, "银行卡号不能为空！"},
      {"32 digits pass", {kOwnBankCode, std::string(32, '1'), "110"}, ""},
      {"33 digits", {kOwnBankCode, std::string(33, '1'), "110"}, "银行卡号长度不对，应该不大于32位，请检验！"},
      {"empty certificate", {kOwnBankCode, "6222", ""}, "证件号码不能为空！"},
      {"31 bytes of certificate",
       {kOwnBankCode, "6222", std::string(31, 'X')},
       "证件号码长度不对，应该不大于30位，请检验。"},
      {"the bank itself needs no phone or name", {"", "6222", "110"}, ""},
      {"another bank without phone", {"000002", "6222", "110", "", "李四"}, "请输入手机号"},
      {"another bank without name", {"000002", "6222", "110", "139", ""}, "请输入客户名称"},
      {"10 Chinese characters pass", {"000002", "6222", "110", "139", tenChinese}, ""},
      {"21 bytes", {"000002", "6222", "110", "139", tenChinese + "x"}, "客户名称最大长度为20个字符"},
      {"\":\" is refused before the length",
       {"000002", "6222", "110", "139", tenChinese + ":"},
       "客户名称包含非法字符"},
  };
  for (const auto& row : rows) EXPECT_EQ(CheckCardInput(row.in), row.message) << row.name;
}

// A card number is masked from 8 characters on, keeping four at each end; a mobile number from 7
// on, keeping three and four. The stars are four whatever they replace: 13812345678 loses "1234",
// while 1234567 loses nothing and only gains stars.
TEST(SmsPage, MasksAndCodeLength) {
  struct {
    const char* text;
    const char* card;
    const char* mobile;
  } rows[] = {
      {"123456", "123456", "123456"},
      {"1234567", "1234567", "123****4567"},
      {"12345678", "1234****5678", "123****5678"},
      {"13812345678", "1381****5678", "138****5678"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MaskCardNumber(row.text), row.card) << row.text;
    EXPECT_EQ(MaskMobile(row.text), row.mobile) << row.text;
  }
  // A number shorter than four characters comes back whole.
  EXPECT_EQ(MobileTail("138"), "138");
  EXPECT_EQ(MobileTail("13812345678"), "5678");
  EXPECT_EQ(CheckSmsCode(""), "手机验证码不能为空！");
  EXPECT_EQ(CheckSmsCode(std::string(10, '1')), "");
  EXPECT_EQ(CheckSmsCode(std::string(11, '1')), "手机验证码长度不对，应该不大于10位，请检验！");
}

// An input that passes every check, so that a row's message can come only from its own change. The
// passwords sit close to the rules: a1b2c3 has the minimum of six characters, and 112233 has pairs
// but no three equal digits.
CustomerInput Valid() {
  CustomerInput in;
  in.tel = "010-88886666";
  in.email = "a@b.cn";
  in.zipcode = "100000";
  in.provinceChosen = true;
  in.address = "长安街1号";
  in.loginPwd = in.loginPwd2 = "a1b2c3";
  in.fundPwd = in.fundPwd2 = "112233";
  in.custType = 1;
  return in;
}

TEST(DataPage, ChecksInOrder) {
  using Change = void (*)(CustomerInput&);
  // Password rows set both fields alike, since a difference would be reported before length or
  // pattern. The empty confirmation also differs from the password, so its row shows that the
  // empty check comes first.
  struct {
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    Change change;
    const char* message;
  } rows[] = {
      {"valid", [](CustomerInput&) {}, ""},
      {"no phone", [](CustomerInput& c) { c.tel.clear(); }, "联系电话不能为空！"},
      {"32 phone bytes", [](CustomerInput& c) { c.tel.assign(32, '1'); }, "联系电话长度不对，应该不大于31位，请检验！"},
      {"no e-mail", [](CustomerInput& c) { c.email.clear(); }, "电子邮箱不能为空！"},
      {"e-mail with \"<\"", [](CustomerInput& c) { c.email = "a<b"; }, "电子邮箱包含特殊字符，请检查！"},
      {"7 postcode digits", [](CustomerInput& c) { c.zipcode = "1000001"; },
       "邮政编码长度不对，应该不大于6位，请检验！"},
      {"no province", [](CustomerInput& c) { c.provinceChosen = false; }, "省份选择不能为空！"},
      {"30 Chinese characters pass",
       [](CustomerInput& c) {
         c.address.clear();
         // Thirty characters are 60 GBK bytes and still pass; the next row's 31 make 62.
         for (int i = 0; i < 30; ++i) c.address += "路";
       },
       ""},
      {"31 Chinese characters",
       [](CustomerInput& c) {
         c.address.clear();
         for (int i = 0; i < 31; ++i) c.address += "路";
       },
       "通讯地址长度不对，应该不大于30个汉字或60字符，请检验！"},
      {"address with \"<\"", [](CustomerInput& c) { c.address = "a<b"; }, "通讯地址包含非法字符，请检查！"},
      {"login confirmation empty", [](CustomerInput& c) { c.loginPwd2.clear(); }, "登录密码/登录密码确认不能为空！"},
      {"login differs", [](CustomerInput& c) { c.loginPwd2 = "a1b2c4"; }, "登录密码两次输入不一致！"},
      {"5 characters", [](CustomerInput& c) { c.loginPwd = c.loginPwd2 = "a1b2c"; },
       "登录密码的长度必须在6-16位之间！"},
      {"17 characters", [](CustomerInput& c) { c.loginPwd = c.loginPwd2 = std::string("a1b2c3d4e5f6g7h8i"); },
       "登录密码的长度必须在6-16位之间！"},
      {"three equal", [](CustomerInput& c) { c.loginPwd = c.loginPwd2 = "a111b2"; }, "登录密码起码不能连续3位相同"},
      {"six ascending", [](CustomerInput& c) { c.loginPwd = c.loginPwd2 = "x123456"; }, "登录密码不能为连续的数字"},
      {"six descending behind a letter", [](CustomerInput& c) { c.loginPwd = c.loginPwd2 = "a654321"; },
       "登录密码不能为连续的数字"},
      {"fund six descending", [](CustomerInput& c) { c.fundPwd = c.fundPwd2 = "987654"; }, "资金密码不能为连续数字"},
      {"fund three equal", [](CustomerInput& c) { c.fundPwd = c.fundPwd2 = "b999c1"; }, "资金密码不能连续3位相同"},
      {"no customer type", [](CustomerInput& c) { c.custType = 0; }, "请选择客户类型！"},
      {"partner without code", [](CustomerInput& c) { c.custType = 2; }, "合作机构客户需要填写居间人机构代码！"},
  };
  for (const auto& row : rows) {
    // Each row starts from a new valid input, so changes do not add up.
    CustomerInput in = Valid();
    row.change(in);
    EXPECT_EQ(CheckCustomerInput(in), row.message) << row.name;
  }
}

// A typed code wins over the one from the card check. Without it customer type 1 falls back to the
// card check, while type 2 gets an empty code, in line with the page check that refuses a partner
// who typed none.
TEST(DataPage, BranchCodeComesFromTheTypedCodeOrTheCardCheck) {
  CustomerInput in = Valid();
  EXPECT_EQ(BranchCode(in, "B0101"), "B0101");
  in.instCode = "I9";
  EXPECT_EQ(BranchCode(in, "B0101"), "I9");
  in.instCode.clear();
  in.custType = 2;
  EXPECT_EQ(BranchCode(in, "B0101"), "");
}

TEST(Questionnaires, RiskAnswersAndSuitabilityGates) {
  std::string answer;
  // -1 means that every question is answered; otherwise the result is the zero-based position of
  // the open one, so 2 stands for the third.
  EXPECT_EQ(RiskAnswerText({'A', 'C', 'B', 'D', 'A'}, answer), -1);
  EXPECT_EQ(answer, "A,C,B,D,A");
  EXPECT_EQ(RiskAnswerText({'A', 'C', 0, 'D', 'A'}, answer), 2) << "the third is unanswered";
  // A GBK option is tagged with its first byte, kept as it is.
  EXPECT_EQ(RiskAnswerText({'\xCA', 'B'}, answer), -1);
  // The comma also ends the hex escape; a B directly behind \xCA would be read as part of it.
  EXPECT_EQ(answer, "\xCA,B");

  const std::string incomplete = "当前有未完成的题目，请全部完成再提交！";
  using Answers = std::vector<std::string>;
  // Open questions are reported before the yes answers are counted: six yes with two open is still
  // incomplete. Of eight answers six yes are enough and five are not, while a file of four needs
  // all four.
  struct {
    const char* name;
    Answers chosen;
    std::string message;
  } rows[] = {
      {"an empty questionnaire never passes", {}, incomplete},
      {"eight answered, six yes", {"是", "是", "是", "是", "是", "是", "否", "否"}, ""},
      {"six yes of eight, two unanswered", {"是", "是", "是", "是", "是", "是", "", ""}, incomplete},
      {"five yes", {"是", "是", "是", "是", "是", "否", "否", "否"}, "请确保是否已知晓风险！"},
      {"a file of four: all yes", {"是", "是", "是", "是"}, ""},
      {"a file of four: one no", {"是", "是", "是", "否"}, "请确保是否已知晓风险！"},
  };
  for (const auto& row : rows) EXPECT_EQ(CheckFitness(row.chosen), row.message) << row.name;
}

}  // namespace
