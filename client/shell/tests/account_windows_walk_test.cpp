// The real Corvane program's account windows as a customer walks them
// against the exchange on loopback: the mobile number's change takes the
// certificate the exchange keeps for the customer, and the bank card
// windows show the customer's certificate number and a bound card whole; the
// take-delivery contacts are a corporate customer's only.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"
#include "peers.h"
#include "platform/winstr.h"
#include "program.h"

using namespace testsupport;

namespace {

class AccountWindowsWalk : public shelltest::ExchangeClientTest {};

// The certificate fields are fixed in the window: a customer whose change
// could not carry them could never change the number. A wrong fund
// password is refused with the window kept open, and the right one then
// changes the number the exchange keeps.
TEST_F(AccountWindowsWalk, TheMobileNumberChangesWithTheCertificateTheExchangeKeeps) {
  const std::string out =
      Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1147",
                        "CORVANE_DEMO_PRESS=1147:1294=wrong1,1147:2156=13912345678,1147:1,1147:1294=fund1357,1147:1"});
  EXPECT_EQ(out.find(u8"请输入证件号码"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"[手机号修改失败] 手机号修改失败，错误信息：资金密码错误"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"[手机号修改成功] 手机号修改成功，请记住您的新绑定手机号。"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1147 closed after button 1"), std::string::npos) << out;
  EXPECT_EQ(shelltest::StateField(shelltest::Control(control, "state demo01"), "mobile"), "13912345678");
}

// The three functions of the bank card window with a card of another bank
// bound: each label shows its whole text (the eighteen-digit certificate
// number, a nineteen-digit card, a long bank name).
TEST_F(AccountWindowsWalk, TheBankCardWindowsShowTheCertificateAndTheBoundCardWhole) {
  std::string card = ReadFile(dir.File("data/K009.txt"));
  const std::size_t at = card.find("bind_stat=1\n");
  ASSERT_NE(at, std::string::npos) << card;
  card.insert(at, "bind_account_no=6217000012345678901\nbind_bank_name=" +
                      platform::Utf8ToGbk(u8"中国建设银行股份有限公司") + "\n");
  ASSERT_TRUE(WriteFile(dir.File("data/K009.txt"), card));
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1149,1150,1151"});
  for (const char* window :
       {u8"command 1149 window \"本行卡维护（新增/变更）\"", u8"command 1150 window \"他行卡维护（新增/变更）\"",
        u8"command 1151 window \"他行卡解绑\""})
    EXPECT_NE(out.find(window), std::string::npos) << window << "\n" << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
}

// The persons who take delivery are a corporate customer's: a personal
// customer is told so and gets no page, and nothing is asked of the
// exchange for it.
TEST_F(AccountWindowsWalk, APersonalCustomerGetsNoTakeDeliveryContactsPage) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1155"});
  EXPECT_NE(out.find(u8"此功能仅供法人客户操作"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1155 opened no window"), std::string::npos) << out;
  EXPECT_EQ(server.Log().find("code=G202"), std::string::npos) << server.Log();
}

}  // namespace
