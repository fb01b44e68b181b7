// The gold fixing-price window of the real main window, logged in to the
// trading server, on a private X server: it is shown and painted there, and
// the refresh, a typed quantity, the add-buy button and the window manager's
// close all come through XTest as a user's input would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "client/controls/SchemeLink.h"
#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/FixingResource.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "fixture.h"
#include "platform/present.h"
// after the test framework: Xlib defines names such as None and Bool
#include <X11/keysym.h>

#include "xserver.h"

namespace {

class X11FixingWindow : public xtest::ServerSuite {
 protected:
  void SetUp() override {
    xtest::ServerSuite::SetUp();
    if (IsSkipped()) return;
    fixingtest::StartClient(m_server, m_folder);
    // The main window's customer query at start, whose failure tip would
    // lie over the window.
    m_server.Answer("2012", "@code=00000000\n");
    m_server.Answer("2040", "@code=00000000\n@list alm_b_fare_list\nSHAU|x|411|x|1|t|1\nSHAU|x|401|x|3|t|5\n@end\n");
  }
  void TearDown() override {
    if (!IsSkipped()) fixingtest::StopClient();
  }
  // A step that waits for `done`, keeping the main window's loop awake.
  bool Wait(CCorvaneDlg& main, bool done, const char* what) {
    return xtest::IdleWait(
        *server, [&main] { main.PostMessage(WM_NULL); }, done, what, m_idles);
  }
  // The centre of a control on the screen.
  static POINT Centre(CWnd* control) {
    CRect r;
    control->GetWindowRect(&r);
    return POINT{r.CenterPoint().x, r.CenterPoint().y};
  }
  void ClickOn(CWnd* control) {
    const POINT at = Centre(control);
    server->Click(at.x, at.y);
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  int m_idles = 0;
};

TEST_F(X11FixingWindow, TheGoldWindowIsShownRefreshedDeclaresAndClosesThroughTheServer) {
  GoldFpTables().PutState("SHAU", std::make_shared<FpFields>(fixingtest::GoldState("6", "G01", -10, 300)));
  GoldFpTables().PutQuote("SHAU", "1",
                          std::make_shared<FpFields>(fixingtest::Record({{fp::kQuoteProd, "SHAU"},
                                                                         {fp::kQuoteKey, "K1"},
                                                                         {fp::kQuoteGame, "G01"},
                                                                         {fp::kQuoteRound, "1"},
                                                                         {fp::kQuotePrice, "3000"},
                                                                         {fp::kQuoteBid, "30"},
                                                                         {fp::kQuoteAsk, "10"}})));
  CFPTradeDlg* window = nullptr;
  Window xwindow = 0;
  const size_t taken = shelltest::RunMainWindowSteps({
      [&](CCorvaneDlg& main) {
        main.SendMessage(WM_COMMAND, kFpTradeCommand, 0);
        window = dynamic_cast<CFPTradeDlg*>(main.FindCmdWnd(kFpTradeCommand));
        EXPECT_NE(window, nullptr);
        if (!window) return true;
        window->SelectInst(InstKey("SHAU"));
        window->ShowWindow(SW_SHOW);
        xwindow = PresentSurfaceXWindow(PresentFindSurface(window->GetSafeHwnd()));
        EXPECT_NE(xwindow, 0u);
        return true;
      },
      [&](CCorvaneDlg& main) { return Wait(main, !window || server->Viewable(xwindow), "the window on show"); },
      [&](CCorvaneDlg& main) {
        // Above the main window, as when the user picks the command.
        if (window) ::SetWindowPos(window->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        server->Sync();
        return true;
      },
      [&](CCorvaneDlg& main) {
        if (!window) return true;
        // The X server holds the painted window: the gap left of the lists
        // in the splitter colour, the statistics panel's corner in the
        // background colour.
        RECT frame;
        EXPECT_TRUE(server->Geometry(xwindow, &frame));
        CPoint origin(0, 0);
        window->ClientToScreen(&origin);
        const RECT& lists = window->PanelRect(1);
        const RECT& stats = window->PanelRect(8);
        EXPECT_EQ(
            server->Pixel(xwindow, origin.x - frame.left + lists.left - 1, origin.y - frame.top + lists.bottom - 5),
            SchemeColor("clrSplitter"));
        EXPECT_EQ(
            server->Pixel(xwindow, origin.x - frame.left + stats.right - 3, origin.y - frame.top + stats.bottom - 3),
            SchemeColor("clrbk"));
        // The refresh button asks for the funds (1020).
        ClickOn(window->GetDlgItem(IDC_FP_REFRESH));
        return true;
      },
      [&](CCorvaneDlg& main) {
        const bool refreshed = !window || platform::test::Text(window->GetDlgItem(IDC_FP_MAX_BUY)->m_hWnd) == "3";
        return Wait(main, refreshed, "the largest quantity after the refresh");
      },
      [&](CCorvaneDlg& main) {
        if (!window) return true;
        // 10000 usable at 3005 per hand.
        ClickOn(&window->QuantityEdit(true).GetEdit());
        server->Key(XK_3);
        return true;
      },
      [&](CCorvaneDlg& main) {
        return Wait(main, !window || window->QuantityEdit(true).GetText() == "3", "the typed quantity");
      },
      [&](CCorvaneDlg& main) {
        if (window) ClickOn(window->GetDlgItem(IDC_FP_ADD_BUY));
        return true;
      },
      [&](CCorvaneDlg& main) { return Wait(main, !m_server.Requests("4401").empty(), "the declaration"); },
      [&](CCorvaneDlg& main) {
        const std::vector<std::string> buys = m_server.Requests("4401");
        EXPECT_EQ(buys.size(), 1u);
        if (!buys.empty()) {
          EXPECT_EQ(shelltest::RequestField(buys[0], "entr_amount"), "3");
        }
        // The window manager's close goes through the main window (3044).
        server->SendDelete(xwindow);
        return true;
      },
      [&](CCorvaneDlg& main) {
        return Wait(main, main.FindCmdWnd(kFpTradeCommand) == nullptr, "the window to be closed");
      },
      [&](CCorvaneDlg& main) {
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      },
  });
  EXPECT_EQ(taken, 12u);
}

}  // namespace
