// The customer's own information windows inside the real main window
// logged in to the simulated trading server, whose customer information
// (1020) gives the customer group only to a request that asks for it: the
// customer information window and the account page show the customer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/services/CusInfoDlg.h"
#include "client/services/MoneyInstall.h"
#include "client/services/MoneyResource.h"
#include "client/services/UserInfoDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ServiceWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

namespace {

constexpr int kCusInfoCommand = 1116;

class CustomerPagesWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Answer("1020", shelltest::DemoAnswer("1020"));
    m_server.Answer("K009", shelltest::DemoAnswer("K009"));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    InstallAccountMoneyWindows();
  }
  void TearDown() override {
    UninstallAccountMoneyWindows();
    MessageBoxStandIn::Reset();
  }
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

// Nothing but a change of the customer's information keeps the record the
// window shows: the first window of the session takes it from the server.
TEST_F(CustomerPagesWalk, TheCustomerInformationWindowShowsTheCustomerBeforeAnyChange) {
  std::string shown[16];
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kCusInfoCommand, 0);
    auto* window = dynamic_cast<CCusInfoDlg*>(main.FindCmdWnd(kCusInfoCommand));
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 16; ++i) shown[i] = platform::test::Text(window->GetDlgItem(IDC_CI_FIRST + 2 * i)->m_hWnd);
  }));
  EXPECT_EQ(shown[0], "1000000001");
  EXPECT_EQ(shown[3], "演示客户");
  EXPECT_EQ(shown[4], "1000000001");
  EXPECT_EQ(shown[8], "310000000000000011");
  EXPECT_EQ(shown[15], CAppContext::Instance().GetBranchName());
  // A change starts from the customer's values.
  EXPECT_EQ(CAppContext::Instance().GetCustBaseInfo().fields[8], "310000000000000011");
}

TEST_F(CustomerPagesWalk, TheAccountPageShowsTheCustomersCodeBankAccountAndName) {
  std::vector<CUserInfoDlg::Row> rows;
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    std::unique_ptr<CWnd> made(InstalledServiceWindow(kUserInfoCommand)(&main));
    auto* page = dynamic_cast<CUserInfoDlg*>(made.get());
    ASSERT_NE(page, nullptr);
    CClientDC dc(page);
    rows = page->LayoutRows(&dc, CRect(0, 0, 400, 400));
    made->DestroyWindow();
  }));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].value, "1000000001");
  EXPECT_EQ(rows[1].value, "6222000000000001");
  EXPECT_EQ(rows[2].value, "演示客户");
}

}  // namespace
