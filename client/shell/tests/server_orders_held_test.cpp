// The server's conditional orders' page in the real main window, logged in
// to the trading server on loopback, while the exchange holds back the
// answer of its refresh button's query or of its cancel: the click returns
// at once, the main window answers another thread's question while the
// answer is held, and what the answer brings (the rows, "撤销成功") comes
// once the exchange lets it go.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/ServerPreOrderDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/WorkThreadHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

const char kOneRow[] =
    "@list alm_result\n"
    "SV9|a|b|0|M9|4041|Au(T+D)|280.5|2|9|0|2|281|0|0|0|09:30:05.123|x|x|x|x|x|x|x|x|x|1|ok|9|O9\n"
    "@end\n";

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class HeldServerOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(true));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr& config = CConfigMgr::Instance();
    m_timeout = config.m_Timeout;
    config.m_Timeout = 20;  // longer than the exchange holds an answer
    config.m_ShowFundInfo = false;
    config.m_AskConfirm = false;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDYES);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    m_server.Answer("4074", kOneRow);
  }
  void TearDown() override {
    CWorkThreadHandler::Instance().Stop();
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    CConfigMgr::Instance().m_Timeout = m_timeout;
  }

  bool PumpUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 1500 && !condition(); ++i) platform::test::PumpFor(10);
    return condition();
  }
  int Replies() const { return CountOf(m_server.Log(), "REPLY iface=2 code=4074 "); }
  void Click(CServerPreOrderFlowDlg& page, UINT id) {
    HWND button = ::GetDlgItem(page.Bar().GetSafeHwnd(), id);
    ASSERT_NE(button, nullptr);
    ::SendMessage(page.Bar().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
  }
  // Once the exchange holds the answer, another thread asks the main window
  // its caption: true when it was answered while the answer was still held.
  bool AnswersWhileHeld(CCorvaneDlg& main, int repliesBefore) {
    if (!PumpUntil([&] { return CountOf(m_server.Log(), "FAULT mode=stall") == 1; })) {
      ADD_FAILURE() << "the exchange holds nothing\n" << m_server.Log();
      return false;
    }
    std::atomic<bool> answered{false};
    char caption[256] = {};
    const HWND window = main.GetSafeHwnd();
    std::thread other([&] {
      ::SendMessage(window, WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption));
      answered = true;
    });
    const bool inTime = PumpUntil([&] { return answered.load(); });
    const bool held = Replies() == repliesBefore;
    other.join();
    EXPECT_TRUE(inTime);
    EXPECT_TRUE(held) << "answered only after the exchange let the answer go\n" << m_server.Log();
    return inTime && held;
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  int m_timeout = 0;
};

CServerPreOrderFlowDlg* PageOf(CCorvaneDlg& main) {
  return dynamic_cast<CServerPreOrderFlowDlg*>(main.GetPanelWindow(kPageServerPreOrders));
}

TEST_F(HeldServerOrders, TheMainWindowAnswersWhileTheRefreshButtonsAnswerIsHeld) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CServerPreOrderFlowDlg* page = PageOf(main);
    ASSERT_NE(page, nullptr);
    CWorkThreadHandler::Instance().BeginThread();
    ASSERT_TRUE(shelltest::Has(m_server.Cmd("fault stall 4 code=4074 n=1"), "OK fault stall"));
    Click(*page, kIdSerRefresh);
    EXPECT_EQ(page->GetList().GetItemCount(), 0) << "the click waited for the answer";
    EXPECT_TRUE(AnswersWhileHeld(main, 0));
    ASSERT_TRUE(PumpUntil([&] { return page->GetList().GetItemCount() == 1; })) << m_server.Log();
    EXPECT_EQ(std::string(page->GetList().GetCellTextById(0, "serial_no").GetString()), "SV9");
    EXPECT_EQ(page->FailureCount(), 0);
  }));
}

TEST_F(HeldServerOrders, TheMainWindowAnswersWhileTheCancelsAnswerIsHeld) {
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CServerPreOrderFlowDlg* page = PageOf(main);
    ASSERT_NE(page, nullptr);
    CWorkThreadHandler::Instance().BeginThread();
    CMulLanListCtl& list = page->GetList();
    Click(*page, kIdSerRefresh);
    ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() == 1; })) << m_server.Log();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_server.Answer("4074", "rsp_msg=撤销成功\n");
    ASSERT_TRUE(shelltest::Has(m_server.Cmd("fault stall 4 code=4074 n=1"), "OK fault stall"));
    Click(*page, kIdSerCancel);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "") << "the click waited for the answer";
    EXPECT_TRUE(AnswersWhileHeld(main, 1));
    ASSERT_TRUE(PumpUntil([&] { return MessageBoxStandIn::LastText() == "撤销成功"; })) << m_server.Log();
    const std::vector<std::string> sent = m_server.Requests("4074");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(shelltest::RequestField(sent[1], "oper_flag"), "4");
    EXPECT_EQ(shelltest::RequestField(sent[1], "serial_no"), "SV9");
    // The change the cancel made queries the list again: no rows now.
    EXPECT_TRUE(PumpUntil([&] { return m_server.Requests("4074").size() == 3 && list.GetItemCount() == 0; }))
        << m_server.Log();
  }));
}

}  // namespace
