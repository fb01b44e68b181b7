// Command 1116 by the logged-in customer's account type inside the real
// main window: the personal customer information for every type but "2",
// the corporate window the corporate services install for "2", and a clear
// message while none is installed.
#include "client/services/tests/AccountFixture.h"

#include "client/services/CusInfoDlg.h"

using accounttest::AccountWindows;

namespace {

class CusInfoBranch : public AccountWindows {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    SetCorporateCusInfoMaker(nullptr);
    AccountWindows::TearDown();
  }
  static void SetAcctType(const std::string& type) {
    RspLogin login;
    login.user_id = CAppContext::Instance().GetUserId();
    login.acct_no = CAppContext::Instance().GetAcctNo();
    login.acct_type = type;
    CAppContext::Instance().SetLoginInfo(login);
  }
};

TEST_F(CusInfoBranch, TheAccountTypeChoosesThePersonalOrTheCorporateWindow) {
  int corporateMade = 0;
  Run([&](CCorvaneDlg& main) {
    SetAcctType("1");
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    EXPECT_NE(dynamic_cast<CCusInfoDlg*>(main.FindCmdWnd(kCusInfoCommand)), nullptr);
  });
  Run([&](CCorvaneDlg& main) {
    SetAcctType("2");
    Boxes().clear();
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    EXPECT_EQ(main.FindCmdWnd(kCusInfoCommand), nullptr);
    EXPECT_EQ(LastBox(), "法人客户信息查看功能暂未开放");
    SetCorporateCusInfoMaker([&](CWnd* parent) -> CWnd* {
      ++corporateMade;
      auto* window = new CWnd;
      window->CreateEx(0, "Static", "法人客户信息查看", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
      (void)parent;
      return window;
    });
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    CWnd* corporate = main.FindCmdWnd(kCusInfoCommand);
    ASSERT_NE(corporate, nullptr);
    EXPECT_EQ(dynamic_cast<CCusInfoDlg*>(corporate), nullptr);
    EXPECT_EQ(platform::test::Text(corporate->m_hWnd), "法人客户信息查看");
  });
  EXPECT_EQ(corporateMade, 1);
}

}  // namespace
