// The main window's menu bar: its items, Alt with a letter, switching
// popups with Left and Right, Escape, and key releases reaching windows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "quotation/controls/menus/MenuToolBar.h"
#include "support.h"

namespace {
namespace pt = platform::test;

constexpr UINT kMainMenu = 24101;

// The main window: records which popups open and which items get selected.
class MainWindow : public CWnd {
 public:
  std::vector<HMENU> opened;
  std::vector<UINT> selected;
  std::vector<UINT> keyUps;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITMENUPOPUP) opened.push_back(HMENU(wParam));
    if (message == WM_MENUSELECT && LOWORD(wParam) != 0xFFFF && !(HIWORD(wParam) & MF_POPUP))
      selected.push_back(LOWORD(wParam));
    if (message == WM_KEYUP || message == WM_SYSKEYUP) keyUps.push_back(UINT(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    app.m_pMainWnd = &main;
    main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
    ASSERT_TRUE(bar.Create(&main, 1001, kMainMenu));
    pt::Pump();
  }
  void TearDown() override {
    pt::SetModalHandler({});
    bar.DestroyWindow();
    main.DestroyWindow();
    app.m_pMainWnd = nullptr;
    g_nOpenMenuIndex = -1;
    g_bMenuOpenRequest = g_bMenuOpenedByKey = g_bMenuKeyMode = false;
  }
  HMENU Popup(int position) { return bar.Menu().GetSubMenu(position)->m_hMenu; }
  POINT BarPoint(int position) {
    CRect r = bar.Item(position)->m_rect;
    bar.ClientToScreen(&r);
    return r.CenterPoint();
  }
  // A key stroke queued for the menu loop (the test helpers pump themselves).
  static void Stroke(BYTE vk) {
    ::keybd_event(vk, 0, 0, 0);
    ::keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  }
  // Runs `steps` one per idle of the open popup, then leaves it.
  void Script(std::vector<std::function<void()>> steps) {
    auto at = std::make_shared<size_t>(0);
    pt::SetModalHandler([steps, at](HWND) {
      if (*at < steps.size()) steps[(*at)++]();
      else ::EndMenu();
    });
  }
  CWinApp app{"QuoteTest"};
  MainWindow main;
  CMenuToolBar bar;
};

TEST_F(MenuBar, ItemsSitSideBySideAndTheLastAmpersandGivesTheMnemonic) {
  ASSERT_EQ(bar.ItemCount(), 3);
  CClientDC dc(nullptr);
  for (int i = 0; i < 3; ++i) {
    const CRect& r = bar.Item(i)->m_rect;
    EXPECT_EQ(r.Height(), 30);
    EXPECT_EQ(r.left, i == 0 ? 0 : bar.Item(i - 1)->m_rect.right) << i;
    EXPECT_GT(r.Width(), 18);
  }
  CRect client;
  bar.GetClientRect(&client);
  EXPECT_EQ(client.right, bar.Item(2)->m_rect.right);
  EXPECT_EQ(bar.LookupMnemonic('S'), bar.Item(0));
  EXPECT_EQ(bar.LookupMnemonic('F'), bar.Item(1));
  EXPECT_EQ(bar.LookupMnemonic(0), bar.Item(2)) << "a trailing ampersand registers the terminating zero";
  EXPECT_EQ(bar.LookupMnemonic('s'), nullptr) << "kept as written";
  CMenuToolBar missing;
  EXPECT_FALSE(missing.Create(&main, 1002, 999));
}

TEST_F(MenuBar, AltLetterOpensThePopupOnItsFirstItemAndLeftRightWrapAwayFromTheBar) {
  pt::MouseMove(300, 380);  // away from the bar
  Script({
      [] {
        ::keybd_event('S', 0, KEYEVENTF_KEYUP, 0);
        ::keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
      },
      [] { Stroke(VK_RIGHT); },  // 系统 -> 功能
      [] { Stroke(VK_RIGHT); },  // -> 工具
      [] { Stroke(VK_RIGHT); },  // wraps to 系统
      [] { Stroke(VK_LEFT); },   // wraps back to 工具
  });
  pt::KeyDown(VK_MENU);
  pt::Pump();
  pt::KeyDown('S');  // the popup runs the script
  pt::Pump();
  std::vector<HMENU> expected{Popup(0), Popup(1), Popup(2), Popup(0), Popup(2)};
  EXPECT_EQ(main.opened, expected);
  ASSERT_FALSE(main.selected.empty());
  EXPECT_EQ(main.selected.front(), 32001u) << "the first item is selected";
}

TEST_F(MenuBar, EscapeClosesThePopupLeavesItsItemHotAndForgetsThePosition) {
  POINT over = BarPoint(1);
  pt::MouseMove(over.x, over.y);
  Script({[] { Stroke(VK_RIGHT); },  // over the bar: Right does nothing
          [] { Stroke(VK_ESCAPE); }});
  pt::Click(bar.m_hWnd, bar.Item(1)->m_rect.CenterPoint().x, 15);
  pt::Pump();
  EXPECT_EQ(main.opened, std::vector<HMENU>{Popup(1)});
  EXPECT_EQ(g_nOpenMenuIndex, -1);
  ASSERT_NE(bar.CurrentItem(), nullptr);
  EXPECT_TRUE(bar.Item(1)->IsState(CTitleMenuItem::Hot));
  // A right click on the bar now opens nothing.
  pt::SetModalHandler([](HWND) { ::EndMenu(); });
  bar.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
  pt::Pump();
  EXPECT_EQ(main.opened.size(), 1u);
}

TEST_F(MenuBar, KeyReleasesReachTheFocusedWindowWhileTheBarExists) {
  main.SetFocus();
  pt::Pump();
  pt::Key('A');
  pt::Key(VK_RETURN);
  pt::Pump();
  EXPECT_EQ(main.keyUps, (std::vector<UINT>{'A', VK_RETURN}));
}
}  // namespace
