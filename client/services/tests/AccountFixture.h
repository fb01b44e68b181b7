#pragma once
// What the tests of the bank card, limits, reset and partner windows share:
// a client logged in to the simulated trading server with its program
// folder, scripted message boxes, and reading and clicking the controls of
// a window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/services/AccountInstall.h"
#include "client/services/MoneyInstall.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ServiceWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"

namespace accounttest {

struct Box {
  std::string text, caption;
  UINT type;
};

class AccountWindows : public ::testing::Test {
 protected:
  static std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
  }
  static int& YesNoAnswer() {
    static int answer = IDYES;
    return answer;
  }
  static int Present(HWND, const char* text, const char* caption, UINT type) {
    Boxes().push_back({text, caption, type});
    return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_OKCANCEL ? YesNoAnswer() : IDOK;
  }

  // Starts the server and the client's folder; logs in unless `logIn` is
  // false (the windows of the login window run before any login).
  void Start(bool logIn = true) {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    Boxes().clear();
    YesNoAnswer() = IDYES;
    SetShellMessageBoxPresenter(&Present);
    if (logIn) shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    InstallAccountMoneyWindows();
    InstallAccountToolWindows();
  }
  // Opens the trading API on the server without a login (the windows of
  // the account opening).
  void StartApi() {
    TradeApiSettings settings;
    settings.ip_info = m_server.Address();
    RspHeader started;
    CCommHandler::Instance().InitHeader(started);
    ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, settings), 0);
  }
  void TearDown() override {
    UninstallAccountToolWindows();
    UninstallAccountMoneyWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }

  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  // A window of its own made by the installed maker of the command.
  static std::unique_ptr<CWnd, void (*)(CWnd*)> Make(CCorvaneDlg& main, int command) {
    return {InstalledServiceWindow(command)(&main), [](CWnd* window) {
              if (!window) return;
              window->DestroyWindow();
              delete window;
            }};
  }
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static bool Visible(CWnd* dialog, int id) {
    return (::GetWindowLong(dialog->GetDlgItem(id)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  static CRect Place(CWnd* dialog, int id) {
    CRect rect;
    dialog->GetDlgItem(id)->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    return rect;
  }
  static void Type(CWnd* dialog, int id, const std::string& text) {
    CWnd* edit = dialog->GetDlgItem(id);
    for (unsigned char ch : text) edit->SendMessage(WM_CHAR, ch, 1);
  }
  std::vector<std::string> Sent(const std::string& code, int operation) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_server.Requests(code))
      if (shelltest::RequestField(line, "oper_flag") == std::to_string(operation)) lines.push_back(line);
    return lines;
  }
  std::string LastBox() const { return Boxes().empty() ? std::string() : Boxes().back().text; }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

}  // namespace accounttest
