// The fixing-price trading window in the real client, logged in to tradesrv
// as an exchange whose fixing market runs a gold and a silver session in
// their market declaration: the window opens on the customer's gold
// instrument, the client's own broadcast link brings the session's state,
// and a cancel-all sent from the window brings back the round's quote,
// declaration statistics and fixing price, which the window shows, for
// gold and then for silver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "client/business/FpSessionMgr.h"
#include "client/business/MenuMgr.h"
#include "client/controls/ListBaseDlg.h"
#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/FixingInstall.h"
#include "client/fixing/FixingResource.h"
#include "client/fixing/FpModel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/base/tests/suite_paths.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

std::vector<std::string> g_messages;
int AnswerOk(HWND, const char* text, const char*, UINT type) {
  g_messages.push_back(text);
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

bool Shown(const std::string& text) {
  for (const std::string& message : g_messages)
    if (message == text) return true;
  return false;
}

// The start of a session five seconds into its market declaration (the
// opening, the reference-price input and its end take 390 s); empty when
// the session would cross midnight.
std::string MarketDeclarationStart() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const int second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec - 395;
  if (second < 0 || second + 700 > 86400) return "";
  char start[16];
  std::snprintf(start, sizeof start, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return start;
}

}  // namespace

// In a process of its own: the after-login start is once per program run.
TEST(FixingMarketInTheClient, TheTradingWindowShowsTheQuoteAndStatisticsTheServerBroadcasts) {
  const char* marker = "SHELL_FIXING_MARKET_PROCESS";
  const std::string start = MarketDeclarationStart();
  if (start.empty()) GTEST_SKIP() << "the session would cross midnight";
  if (!getenv(marker)) {
    EXPECT_TRUE(shelltest::RunInOwnProcess(
        "FixingMarketInTheClient.TheTradingWindowShowsTheQuoteAndStatisticsTheServerBroadcasts", marker))
        << "the run failed (its output is above)";
    return;
  }
  shelltest::Server server;
  ASSERT_TRUE(server.Start(false, {"--exchange", "--code", "", "--tick-rate", "20", "--sections", "0000-2400",
                                   "--fixing-sessions", "SHAU@" + start + ",SHAG@" + start}));
  for (const std::string& code : shelltest::DemoAnswerCodes()) server.Answer(code, shelltest::DemoAnswer(code));
  shelltest::ClientFolder folder(server.Address());
  // The demonstration's own instruments, the fixing-price SHAU among them.
  ASSERT_TRUE(testsupport::WriteFile(
      folder.File("Setting/SGEOptional.ini"),
      testsupport::ReadFile(suitepaths::SourceDir() + "/client/shell/demo/Setting/SGEOptional.ini")));
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler::Instance().SetApi(nullptr);
  CAppContext::Instance().Reset();
  CTipsStore::Instance().Clear();
  SetShellMessageBoxPresenter(&AnswerOk);
  RspLogin login;
  shelltest::LogIn(server, &login);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
  InstallClientFixing();
  CMenuMgr::GetInstance().LoadMenuFile(folder.File("Setting/Menu.xml"));
  CTradeHandler::Instance().InitAfterLogin(login);

  CFPTradeDlg* window = nullptr;
  bool opened = false;
  // Well inside the market declaration's 300 s: a loaded machine's late
  // broadcasts are waited for, not failed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  // A step that waits for `done`, keeping the main window's loop awake
  // until the deadline.
  auto waitFor = [&](CCorvaneDlg& main, bool done) {
    if (done || std::chrono::steady_clock::now() > deadline) return true;
    main.PostMessage(WM_NULL);
    return false;
  };
  auto cell = [&](int id) { return window ? platform::test::Text(window->GetDlgItem(id)->m_hWnd) : std::string(); };
  auto click = [&](int id) {
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(window->GetDlgItem(id)->m_hWnd));
  };
  const size_t steps = shelltest::RunMainWindowSteps({
      // The state comes over the client's broadcast link.
      [&](CCorvaneDlg& main) { return waitFor(main, GoldFpTables().FindState("SHAU") != nullptr); },
      [&](CCorvaneDlg& main) {
        main.SendMessage(WM_COMMAND, kFpTradeCommand, 0);
        window = dynamic_cast<CFPTradeDlg*>(main.FindCmdWnd(kFpTradeCommand));
        opened = window != nullptr;
        if (!window) return true;
        EXPECT_EQ(window->CurrentInst().instId, "SHAU") << "the customer's fixing-price instrument comes first";
        // The quotation table leaves the fixing-price instrument out.
        auto* quotes = dynamic_cast<CListBaseDlg*>(main.GetPanelWindow(kPageQuotation));
        EXPECT_TRUE(quotes != nullptr && quotes->GetList().FindRowByCellText("instID", "Au(T+D)", 0) >= 0 &&
                    quotes->GetList().FindRowByCellText("instID", "SHAU", 0) < 0);
        click(IDC_FP_REVOKE_BUY);
        return true;
      },
      // The quote and the statistics the cancel-all brings: the rest of the
      // market bought 30 and sold 10 at the last settlement price.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, cell(IDC_FP_QT_BID) == "30" && cell(IDC_FP_MR_BUY) == "30")) return false;
        EXPECT_EQ(cell(IDC_FP_QT_PRICE), "598.50");
        EXPECT_EQ(cell(IDC_FP_QT_BID), "30");
        EXPECT_EQ(cell(IDC_FP_QT_ASK), "10");
        EXPECT_EQ(cell(IDC_FP_MR_BUY), "30");
        EXPECT_EQ(cell(IDC_FP_MR_SELL), "10");
        EXPECT_EQ(cell(IDC_FP_BUY_TOTAL), "30");
        return true;
      },
      // The round's price under "定盘中", gold's and then silver's: the
      // window's last gold state key is no silver price's; silver's, which
      // the link heard at its login, shows at once.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, cell(IDC_FP_FIX_VALUE) == "598.50")) return false;
        EXPECT_EQ(cell(IDC_FP_FIX_CAPTION), "定盘中");
        window->SelectInst(InstKey("SHAG"));
        EXPECT_EQ(cell(IDC_FP_FIX_VALUE), "7,450.00");
        click(IDC_FP_REVOKE_SELL);
        return true;
      },
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, cell(IDC_FP_FIX_VALUE) == "7,450.00")) return false;
        EXPECT_EQ(cell(IDC_FP_FIX_CAPTION), "定盘中");
        EXPECT_TRUE(window->GetDlgItem(IDC_FP_FIX_VALUE)->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(cell(IDC_FP_QT_ASK), "20");
        return true;
      },
      [&](CCorvaneDlg& main) {
        window = nullptr;
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      },
  });
  EXPECT_EQ(steps, 6u);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(Shown("买入全撤申请成功!")) << server.Log();
  EXPECT_TRUE(Shown("卖出全撤申请成功!")) << server.Log();
  EXPECT_EQ(g_messages.size(), 2u) << "no other message";
  CAppContext::Instance().StopThreads();
  SetShellMessageBoxPresenter(nullptr);
}
