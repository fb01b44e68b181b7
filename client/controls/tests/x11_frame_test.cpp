// A sample main window on a private X server: the drawn caption with its
// menu bar and buttons, a flat toolbar, and a docked layout of three tab
// panels, one page of which is a text page with drawn scroll bars; one of
// the menus is opened and the screen is written as a screenshot for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "client/business/CommandBase.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/DragMgr.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/MenuXP.h"
#include "client/controls/TextDlg.h"
#include "client/controls/TitleBar.h"
#include "client/controls/ToolBarXP.h"
#include "client/foundation/AppContext.h"
#include "platform/present.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

namespace {
constexpr COLORREF kFrameBack = RGB(24, 28, 38);
// One value serves the menu bar, the scheme's title bar and the pixel the test waits for. If they
// differed, the wait would look for a colour that the caption does not have.
constexpr COLORREF kCaptionBack = RGB(16, 42, 84);
constexpr COLORREF kMenuSelection = RGB(60, 110, 190);
constexpr int kFrameWidth = 900, kFrameHeight = 560;
constexpr int kCaptionHeight = 22, kToolBarHeight = 26;
// Bounds the titles, the page array and both page callbacks. Raising it also needs another title,
// since a missing one would be a null pointer, and another entry in the initialiser of pages.
constexpr int kFramePageCount = 4;
// Quotes and orders share the left panel; positions above matches on the
// right: three panels.
const char* const kSampleLayout = "1｜1｜0｜0,0,0,0｜430｜1:0:0,1｜2:0:2｜∧2｜2｜1｜0,0,0,0｜230｜1:0:2｜1:0:3｜∧";
const char* const kPageTitles[kFramePageCount] = {"公告", "委托", "持仓", "成交"};

class SampleToolBar : public CToolBarXP {
 public:
  // Maps a button's position to its text and command, with false for a position outside the six.
  // The command has to agree with the idCommand passed to AddButtons: index 2 gives 7002 in both
  // places.
  bool GetButtonText(int index, std::string& text, int& commandId) override {
    static const char* const texts[] = {"买入", "卖出", "撤单", "持仓", "资金", "行情"};
    if (index < 0 || index >= 6) return false;
    text = texts[index];
    commandId = 7000 + index;
    return true;
  }
};

// Besides being the window, the frame owns the pages and answers the drag manager's questions
// about them. The manager is a singleton that is given pointers to the frame and to the host
// panel, so the destructor has to take both back.
class SampleFrame : public CWnd, public CCommandBase, public CDockPageSource {
 public:
  SampleFrame() {
    CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr), "Corvane", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
             kFrameWidth, kFrameHeight, nullptr, nullptr);
    auto* root = new CMenuXP(kCaptionBack, RGB(235, 235, 235), kMenuSelection);
    root->CreateMenu();
    const char* titles[] = {"系统(&S)", "交易(&T)", "查询(&Q)", "帮助(&H)"};
    for (int i = 0; i < 4; ++i) {
      auto* popup = new CMenuXP(RGB(36, 40, 52), RGB(235, 235, 235), kMenuSelection);
      popup->CreatePopupMenu();
      // Digit keys have their character codes as virtual key codes, so the first items of the four
      // menus get Ctrl+1 to Ctrl+4.
      const ACCEL shortcut = {FCONTROL | FVIRTKEY, WORD('1' + i), 0};
      // Each menu has a block of ten command ids, so the second menu uses 8010 to 8013 and no two
      // items share one.
      popup->AppendItem(MF_STRING, new CMenuXPText(8000 + 10 * i, "普通委托(&O)"), &shortcut);
      popup->AppendItem(MF_STRING | MF_CHECKED, new CMenuXPText(8001 + 10 * i, "显示行情(&Q)"));
      auto* separator = new CMenuXPItem;
      separator->m_separator = true;
      popup->AppendItem(MF_STRING, separator);
      popup->AppendItem(MF_STRING | MF_GRAYED, new CMenuXPText(8002 + 10 * i, "条件单(&C)"));
      popup->AppendItem(MF_STRING, new CMenuXPText(8003 + 10 * i, "退出(&X)"));
      root->AppendPopup(MF_STRING, popup, new CMenuXPText(0, titles[i]));
    }
    caption.SetMenu(root);
    caption.SetTitle("Corvane 黄金交易客户端");
    caption.CreateBar(this, CRect(0, 0, kFrameWidth, kCaptionHeight), 100);

    tools.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE,
                 CRect(0, kCaptionHeight, kFrameWidth, kCaptionHeight + kToolBarHeight), this, 101);
    // A toolbar needs the structure size before it is given buttons, and the bitmap size has to be
    // set before that too.
    tools.SetButtonStructSize(sizeof(TBBUTTON));
    tools.SetBitmapSize(CSize(0, 0));
    TBBUTTON buttons[6] = {};
    for (int i = 0; i < 6; ++i) {
      buttons[i].iBitmap = -1;
      buttons[i].idCommand = 7000 + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = BTNS_BUTTON;
    }
    // Button 2 is drawn pressed and button 5, without the enabled flag, greyed, so the picture
    // shows three button states.
    buttons[2].fsState = TBSTATE_ENABLED | TBSTATE_PRESSED;
    buttons[5].fsState = 0;  // disabled
    tools.AddButtons(6, buttons);
    tools.SetButtonSize(CSize(72, kToolBarHeight));

    // The docked panels below the toolbar, from a layout file of three.
    layoutFile = TempFile("frame_layout");
    profile = TempFile("frame_profile");
    // The application borrows the string's buffer, so profile must not change while this is set.
    // Members die in reverse order, profile before app, which is why the destructor clears the
    // pointer first.
    app.m_pszProfileName = profile.c_str();
    ::WritePrivateProfileString("layout", "default_layout", kSampleLayout, layoutFile.c_str());
    CAppContext::Instance().SetMainWnd(this);
    // GetPagesOfKinds leaves out a page that has no window, so the pages are created before the
    // manager loads a layout that refers to them.
    for (int kind = 0; kind < kFramePageCount; ++kind) {
      pages[kind].SetPageKind(kind);
      pages[kind].Create(kEmptyChildDialogTemplate, this);
    }
    host.Create(kEmptyChildDialogTemplate, this);
    host.MoveWindow(0, kCaptionHeight + kToolBarHeight, kFrameWidth, kFrameHeight - kCaptionHeight - kToolBarHeight);
    host.ShowWindow(SW_SHOW);
    CDragMgr& manager = CDragMgr::Instance();
    manager.SetHostPanel(&host);
    manager.Init(&host.GetSplitter(), layoutFile, this);
    manager.LoadInitialLayout();
    manager.Rebuild(false);
    platform::test::Pump();

    // The notice page shows a long text that scrolls.
    CRect area;
    // Measured after the rebuild and the pump, so the text page fills the size the layout gave to
    // the notice page.
    pages[0].GetClientRect(&area);
    page.CreateChild(&pages[0]);
    page.MoveWindow(&area);
    page.ShowWindow(SW_SHOW);
    std::string text;
    // Sixty paragraphs are far taller than the panel, which the test relies on when it expects the
    // vertical bar.
    for (int i = 1; i <= 60; ++i)
      text += "第 " + std::to_string(i) +
              " 条：交易所公告，黄金延期交收合约保证金比例自下一交易日起调整，请投资者合理安排资金，"
              "注意持仓风险，按时足额缴纳保证金。\n";
    page.SetText(text.c_str());
  }
  // Floating panels go back and the layout is cleared while the page windows still exist. The
  // manager then loses its host, splitter and page source, and the temporary files go last but for
  // the frame itself.
  ~SampleFrame() override {
    CDragMgr& manager = CDragMgr::Instance();
    manager.RedockAllFloating();
    manager.ClearLayout();
    page.DestroyWindow();
    host.DestroyWindow();
    manager.SetHostPanel(nullptr);
    manager.Init(nullptr, "", nullptr);
    for (auto& one : pages) one.DestroyWindow();
    CAppContext::Instance().SetMainWnd(nullptr);
    app.m_pszProfileName = nullptr;
    std::remove(profile.c_str());
    std::remove(layoutFile.c_str());
    DestroyWindow();
    platform::test::Pump();
  }

  // Compares window handles, not object pointers, and appends to the list without clearing it. A
  // null window adds nothing.
  void GetPageKindsOfWindow(std::vector<int>& kinds, CWnd* window) override {
    for (int kind = 0; kind < kFramePageCount; ++kind)
      if (window && pages[kind].GetSafeHwnd() == window->GetSafeHwnd()) kinds.push_back(kind);
  }
  // Kinds out of range and pages without a window are skipped, so the result can be shorter than
  // the list of kinds.
  void GetPagesOfKinds(TabPageList& list, const std::vector<int>& kinds) override {
    list.clear();
    for (int kind : kinds)
      if (kind >= 0 && kind < kFramePageCount && pages[kind].GetSafeHwnd())
        list.emplace_back(&pages[kind], CString(kPageTitles[kind]));
  }
  static std::string TempFile(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "XXXXXX";
    // mkstemp fills in the six X characters in place and creates the file. The descriptor is not
    // needed, as the profile functions open the file by its name.
    const int fd = mkstemp(&pattern[0]);
    close(fd);
    return pattern;
  }

  CWinApp app;
  std::string layoutFile, profile;
  CTitleBar caption;
  SampleToolBar tools;
  CDragBaseDlg pages[kFramePageCount] = {CDragBaseDlg(nullptr), CDragBaseDlg(nullptr), CDragBaseDlg(nullptr),
                                         CDragBaseDlg(nullptr)};
  CDragBaseDlg host{nullptr};
  CTextDlg page{nullptr};
};
}  // namespace

class X11Frame : public xtest::ServerSuite {
 protected:
  // The test's handler captures its local variables by reference, so it must not outlive the test.
  void TearDown() override { platform::test::SetModalHandler({}); }
};

TEST_F(X11Frame, SampleMainWindowWithCaptionMenuToolbarAndScrollingPage) {
  SchemeColors scheme({{"clrbk", kFrameBack},
                       {"clrText", RGB(220, 220, 220)},
                       {"clrTitleBarBk", kCaptionBack},
                       {"clrTitleBarText", RGB(240, 240, 240)},
                       {"clrMenuSelBk", kMenuSelection},
                       {"clrMenuSelText", RGB(255, 255, 255)},
                       {"ScrollBarBk", RGB(40, 46, 60)},
                       {"ScrollBarSpin", RGB(110, 120, 140)},
                       {"clrFrameBorder", RGB(60, 80, 120)}});
  SampleFrame frame;
  frame.UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(frame.m_hWnd));
  ASSERT_NE(window, 0u);
  // Drawing reaches the X server with a delay, so the pixel is polled while messages are pumped.
  // Row 8 lies inside the 22 pixel high caption.
  ASSERT_TRUE(
      xtest::WaitFor([&] { return server->Pixel(window, 400, 8) == kCaptionBack; }, [] { platform::test::Pump(); }));
  bool horizontal = false, vertical = false;
  frame.page.GetBarsShown(horizontal, vertical);
  EXPECT_TRUE(vertical);
  // Three panels: the layout read back from the live tree.
  EXPECT_EQ(FormatLayoutSide(CDragMgr::Instance().CaptureLiveLayout().at(1).first), "1:0:0,1,");

  // Open the second menu and take the picture while it is on the screen.
  bool saved = false;
  int idle = 0;
  // Runs while the menu's modal loop waits. The first four calls post an empty message to be
  // called again, and the fifth takes the picture. WM_CANCELMODE is posted even if saving failed,
  // as otherwise the menu would stay open and the test would hang.
  platform::test::SetModalHandler([&](HWND) {
    // Let the popup reach the screen before the picture is taken.
    if (++idle < 5) {
      PresentEvent ignored[8];
      PresentPollEvents(ignored, 0, TRUE);
      frame.caption.GetMenuBar().PostMessage(WM_NULL, 0, 0);  // come back here
      return;
    }
    if (!saved) saved = server->SaveScreenshot("toolkit_frame.png", "TOOLKIT_SCREENSHOT_DIR");
    frame.caption.GetMenuBar().PostMessage(WM_CANCELMODE, 0, 0);
  });
  // SendMessage returns after the menu has closed, so the handler has to be in place beforehand
  // and saved can be checked afterwards.
  frame.caption.SendMessage(CTitleBar::kMsgActivatePage, 13, 0);
  platform::test::SetModalHandler({});
  ASSERT_TRUE(saved);
}
