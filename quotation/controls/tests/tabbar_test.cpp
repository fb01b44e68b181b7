// The page tab bar in a real MDI frame: layout, keeping the last tab, what
// becomes current when a tab goes, the close box, and the tab's pictures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/controls/bars/TabBar.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "support.h"

namespace {
// Writes a strip of equal frames of the given colours as a PNG file.
void WriteStrip(const std::string& path, int frameWidth, int height, std::vector<COLORREF> colours) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = PlatformCreateBitmap32(frameWidth * int(colours.size()), height, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  for (size_t i = 0; i < colours.size(); i++) {
    // Frame i spans i * frameWidth to (i + 1) * frameWidth: with a width of 20, frame 2 covers x
    // 40 to 59.
    RECT r{int(i) * frameWidth, 0, int(i + 1) * frameWidth, height};
    HBRUSH b = ::CreateSolidBrush(colours[i]);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Saved once it is out of the DC. ASSERT_TRUE returns from the enclosing function, which is why
  // this helper has to return void.
  ASSERT_TRUE(PlatformSaveBitmapPNG(bmp, nullptr, path.c_str()));
  ::DeleteObject(bmp);
}

// One distinct colour per state, so a single pixel tells which frame was drawn: kNormal is frame 0
// of the button strip, kCurrent frame 2, and the close box has its hot frame second.
const COLORREF kNormal = RGB(200, 0, 0), kCurrent = RGB(0, 0, 200), kClose = RGB(0, 160, 0),
               kCloseHot = RGB(250, 200, 0);

// A theme folder with the tab's pictures; `skip` leaves one key out and its
// file missing.
class Theme {
 public:
  explicit Theme(const char* skip = "") {
    char tmpl[] = "/tmp/qv-theme-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    // The stream closes at the end of the constructor, so the file is complete before File() can
    // hand out its path.
    std::ofstream ini(dir_ + "/theme.ini");
    ini << "[tabbar]\n";
    struct Entry {
      const char* key;
      const char* file;
      int frame, height;
      std::vector<COLORREF> colours;
    } entries[] = {{"tabbar_background", "back.png", 20, 40, {RGB(90, 90, 90)}},
                   {"tabbar_btnbackground", "button.png", 20, 90, {kNormal, RGB(1, 1, 1), kCurrent, RGB(2, 2, 2)}},
                   {"tabbar_close", "close.png", 14, 14, {kClose, kCloseHot}},
                   {"tabbar_icon", "icon.png", 16, 16, {RGB(3, 3, 3)}}};
    for (const Entry& e : entries) {
      std::string path = dir_ + "/" + e.file;
      // The skipped key is still written to the ini, but with a path at which no file was made, so
      // the load fails on the picture and not on a missing key.
      if (std::string(e.key) == skip) path += ".missing";
      else WriteStrip(path, e.frame, e.height, e.colours);
      ini << e.key << "=" << platform::WindowsPath(path) << "\n";
    }
  }
  ~Theme() { std::filesystem::remove_all(dir_); }
  CString File() const { return platform::WindowsPath(dir_ + "/theme.ini").c_str(); }

 private:
  std::string dir_;
};

class TabBarTest;

// A page frame: its closing asks the bar to remove its tab for real.
class Page : public CMDIChildWnd {
 public:
  explicit Page(CTabBar* bar) : bar_(bar) {}
  // Shared by all pages and so carried from test to test unless SetUp resets it. It counts only
  // closes the bar agreed to.
  static int s_closed;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_CLOSE) {
      // The bar decides: -1 means it refused, as for the last tab, and nothing is counted.
      // Returning 0 without calling the base keeps the default close from destroying the frame
      // behind the bar's back.
      if (bar_->RemoveTabByFrame(this, TRUE) >= 0) s_closed++;
      return 0;
    }
    // however it goes, the frame's tab goes with it
    if (m == WM_DESTROY) bar_->ForgetFrame(this);
    return CMDIChildWnd::WindowProc(m, w, l);
  }
  // Not owned. The bar must outlive the page, because WM_DESTROY still calls into it; TearDown
  // destroys the main frame while the fixture's bar exists.
  CTabBar* bar_;
};
int Page::s_closed = 0;

class TabBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Page::s_closed = 0;
    // Answers each box at once so no test waits for a user, and keeps its text. The lambda holds
    // `this`, so TearDown has to take it out before the fixture goes.
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    // On the heap because an MFC frame window deletes itself when its window is destroyed;
    // TearDown calls DestroyWindow and no delete. The pages made in Open follow the same rule.
    main = new CMDIFrameWnd;
    ASSERT_TRUE(main->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
    bar.LoadSkin(theme.File(), "tabbar");
    ASSERT_TRUE(bar.Create(main, IDD_TABBAR, CBRS_LEFT | CBRS_BORDER_RIGHT | CBRS_GRIPPER | CBRS_TOOLTIPS, IDD_TABBAR));
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    main->DestroyWindow();
    Pump();
  }
  // Leaves the new page current, with its tab last. The tab is added under a placeholder text and
  // gets its real title afterwards, so SetTabText is exercised too. The returned pointer is valid
  // only until the page's window is destroyed.
  Page* Open(const char* title) {
    auto* page = new Page(&bar);
    page->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, main);
    bar.AddTab(page, "ab");
    bar.SelectButton(bar.FindButton(page));
    bar.SetTabText(page, title);
    return page;
  }
  std::vector<CWnd*> Frames() {
    std::vector<CWnd*> out;
    for (int i = 0; i < bar.GetTabCount(); i++) out.push_back(bar.GetTabFrame(i));
    return out;
  }
  Theme theme;
  CMDIFrameWnd* main = nullptr;
  CTabBar bar;
  std::vector<std::string> boxes;
};

TEST(TabText, EveryCharacterOnALineOfItsOwn) {
  // Characters are split whole, not by byte, and the last one gets its newline as well; an empty
  // text gives no line at all.
  EXPECT_EQ(VerticalText("行情1"), "行\n情\n1\n");
  EXPECT_EQ(VerticalText(""), "");
}

TEST_F(TabBarTest, TabsShareTheHeightWhenTheyDoNotFit) {
  std::vector<Page*> pages;
  for (int i = 0; i < 6; i++) pages.push_back(Open("页"));
  // A frame that already has a tab gets no second one: the index of its present tab, 0, comes back
  // and the count stays at 6.
  EXPECT_EQ(bar.AddTab(pages[0], "again"), 0);
  EXPECT_EQ(bar.GetTabCount(), 6);
  // Six tabs of 90 need 540. In 700 they fit and keep 90 each. In 400 they share the height: tab i
  // starts at i * 400 / 6 rounded down, so 66, 133, 200, and each is 66 high.
  struct Case {
    int barHeight;
    std::vector<int> tops;
    int height;
  } cases[] = {{400, {0, 66, 133, 200, 266, 333}, 66}, {700, {0, 90, 180, 270, 360, 450}, 90}};
  for (const Case& c : cases) {
    bar.SetWindowPos(nullptr, 0, 0, 20, c.barHeight, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_EQ(client.Height(), c.barHeight);
    for (int i = 0; i < 6; i++) {
      CRect r;
      bar.GetTabButton(i)->GetWindowRect(&r);
      // Button rectangles come in screen coordinates, while the expected tops count from the bar's
      // client area.
      bar.ScreenToClient(&r);
      EXPECT_EQ(r.top, c.tops[size_t(i)]) << c.barHeight << " tab " << i;
      EXPECT_EQ(r.Height(), c.height);
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TabBarTest, TheLastTabStaysAndTheCurrentMovesWithTheTabs) {
  Page* a = Open("一");
  // the only tab: neither the menu, a double click nor the bar closes it
  bar.SetMenuButton(bar.FindButton(a));
  bar.CloseMenuTab();
  bar.GetTabButton(0)->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
  // Even the real removal is refused for the only tab, with -1, and the frame's window stays.
  EXPECT_EQ(bar.RemoveTabByFrame(a, TRUE), -1);
  EXPECT_EQ(Frames(), std::vector<CWnd*>{a});
  EXPECT_TRUE(::IsWindow(a->m_hWnd));

  Page* b = Open("二");
  Page* c = Open("三");
  EXPECT_EQ(bar.GetCurSel(), 2);
  // closing a tab above the current one keeps the same page current
  bar.SetMenuButton(bar.FindButton(a));
  bar.CloseMenuTab();
  Pump();
  EXPECT_EQ(Page::s_closed, 1);
  EXPECT_EQ(Frames(), (std::vector<CWnd*>{b, c}));
  // The index drops from 2 to 1 because a tab above went, while the page it names is still c.
  EXPECT_EQ(bar.GetCurSel(), 1);
  EXPECT_TRUE(bar.FindButton(c)->m_bSelected);

  // closing the current tab of three makes the first current
  Page* d = Open("四");
  bar.SelectButton(bar.FindButton(c));
  // The tabs are now b, c, d with c in the middle, so the next check can tell "the first becomes
  // current" (b) from "the next one does" (d).
  ASSERT_EQ(bar.GetCurSel(), 1);
  bar.SetMenuButton(bar.FindButton(c));
  bar.CloseMenuTab();
  EXPECT_EQ(Frames(), (std::vector<CWnd*>{b, d}));
  EXPECT_EQ(bar.GetCurSel(), 0);
  EXPECT_TRUE(bar.FindButton(b)->m_bSelected);
  EXPECT_FALSE(bar.FindButton(d)->m_bSelected);

  // "close the others" keeps the menu's tab
  Open("五");
  bar.SetMenuButton(bar.FindButton(d));
  bar.CloseOtherTabs();
  EXPECT_EQ(Frames(), std::vector<CWnd*>{d});
  EXPECT_EQ(bar.GetCurSel(), 0);
  // One close for a, one for c, and two for b and the fifth page when the others were closed.
  EXPECT_EQ(Page::s_closed, 4);
}

TEST_F(TabBarTest, AFrameDestroyedWithoutItsTabLosesItAlsoTheLastOne) {
  Page* a = Open("一");
  Page* b = Open("二");
  Page* c = Open("三");
  bar.SelectButton(bar.FindButton(b));
  bar.SetMenuButton(bar.FindButton(a));
  // WM_MDIDESTROY ends the frame without a WM_CLOSE, so the page reaches the bar through
  // ForgetFrame instead of RemoveTabByFrame.
  auto destroy = [this](Page* page) { ::SendMessage(main->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(page->m_hWnd), 0); };
  // a tab above the current one: the same page stays current, the menu
  // loses its target
  destroy(a);
  EXPECT_EQ(Frames(), (std::vector<CWnd*>{b, c}));
  EXPECT_EQ(bar.GetCurSel(), 0);
  EXPECT_TRUE(bar.FindButton(b)->m_bSelected);
  EXPECT_EQ(bar.MenuButton(), nullptr);
  bar.CloseMenuTab();  // no target: nothing
  EXPECT_EQ(Frames().size(), 2u);
  // the current one, and then the last
  destroy(b);
  EXPECT_EQ(Frames(), std::vector<CWnd*>{c});
  EXPECT_TRUE(bar.FindButton(c)->m_bSelected);
  // ForgetFrame lets even the last tab go, unlike RemoveTabByFrame, since its frame is going in
  // any case. The bar is then empty and GetTabFrame(0) gives null.
  destroy(c);
  EXPECT_EQ(bar.GetTabCount(), 0);
  EXPECT_EQ(bar.GetTabFrame(0), nullptr);
  // None of the three went through WM_CLOSE.
  EXPECT_EQ(Page::s_closed, 0);
  // a new page after the last went is the bar's only tab
  Page* d = Open("四");
  EXPECT_EQ(Frames(), std::vector<CWnd*>{d});
  EXPECT_EQ(bar.GetCurSel(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TabBarTest, AClickOnTheCloseBoxClosesTheCurrentTabElsewhereItSelects) {
  Page* a = Open("一");
  Page* b = Open("二");
  CTabButton* first = bar.FindButton(a);
  CTabButton* second = bar.FindButton(b);
  Picture pic(20, 90);
  DrawButtonItem(*second, pic.dc(), 20, 90, 0);  // the drawing places the close box
  // BN_CLICKED carries no position, so the cursor is put on the spot before the command is sent to
  // the button's parent. `client` is a copy, converted to screen coordinates in place.
  auto click = [](CTabButton* button, CPoint client) {
    button->ClientToScreen(&client);
    ::SetCursorPos(client.x, client.y);
    button->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(TabButtonId, BN_CLICKED), LPARAM(button->m_hWnd));
  };
  click(first, CPoint(10, 80));  // where a current tab has its close box
  EXPECT_EQ(bar.GetCurSel(), 0);
  EXPECT_EQ(Frames().size(), 2u);
  // A click also makes the tab the menu's target.
  EXPECT_EQ(bar.MenuButton(), first);
  // (10, 10) is outside the close box, which spans (3, 73) to (17, 87), so this only selects.
  click(second, CPoint(10, 10));
  EXPECT_EQ(bar.GetCurSel(), 1);
  EXPECT_EQ(Frames().size(), 2u);
  // The selection went to the first tab and back since the last drawing, so the button is drawn
  // again before (10, 80) is tried as a close.
  DrawButtonItem(*second, pic.dc(), 20, 90, 0);
  click(second, CPoint(10, 80));
  EXPECT_EQ(Frames(), std::vector<CWnd*>{a});
}

TEST_F(TabBarTest, ATabShowsItsFramesAndTheCloseBoxOnlyWhenCurrent) {
  Page* a = Open("一");
  Page* b = Open("二");
  struct Case {
    CTabButton* button;
    bool hot;
    COLORREF top, closeBox;
  } cases[] = {{bar.FindButton(b), false, kCurrent, kClose},
               {bar.FindButton(b), true, kCurrent, kCloseHot},
               {bar.FindButton(a), false, kNormal, kNormal}};
  for (const Case& c : cases) {
    // Set directly, so the hot picture is tested without moving the mouse.
    c.button->m_bCloseHot = c.hot;
    Picture pic(20, 90, RGB(255, 255, 255));
    DrawButtonItem(*c.button, pic.dc(), 20, 90, 0);
    // (1, 1) lies clear of the close box and shows the strip's frame; (10, 80) lies inside it. For
    // the tab that is not current both show kNormal, so no box was drawn.
    EXPECT_EQ(pic.At(1, 1), c.top);
    EXPECT_EQ(pic.At(10, 80), c.closeBox) << "the box at (3, 73) 14 x 14";
    EXPECT_EQ(pic.At(5, 89), RGB(255, 255, 255)) << "the line along the bottom";
  }
  // Centred across the tab, (20 - 14) / 2 = 3, and ending at 87, 3 above the tab's bottom of 90.
  EXPECT_EQ(CRect(bar.FindButton(b)->m_rcClose), CRect(3, 73, 17, 87));
}

TEST(TabSkin, AWrittenThemeGivesEveryPictureOfTheTabsLayout) {
  char tmpl[] = "/tmp/qv-written-theme-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  // Only `dir` exists at this point; the `res` folder below it is left for WriteTabBarTheme to
  // make.
  const CString folder = (platform::WindowsPath(dir) + "\\res\\").c_str();
  const CString theme = WriteTabBarTheme(folder);
  ASSERT_FALSE(theme.IsEmpty());
  CTabButton button;
  EXPECT_EQ(button.LoadSkin(theme, TabBarSkinSection), 1);
  // boxes.front() is evaluated only when the check fails, so it is never called on an empty
  // vector.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // a tab strip of four frames of a tab's height, a close box of two
  HBITMAP strip = LoadPngFile(folder + "tabbar_button.png");
  HBITMAP close = LoadPngFile(folder + "tabbar_close.png");
  int cx = 0, cy = 0;
  ASSERT_TRUE(strip && GetBitmapExtent(strip, cx, cy));
  EXPECT_EQ(CSize(cx, cy), CSize(4 * 20, 90));
  ASSERT_TRUE(close && GetBitmapExtent(close, cx, cy));
  EXPECT_EQ(CSize(cx, cy), CSize(2 * 14, 14));
  ::DeleteObject(strip);
  ::DeleteObject(close);
  // a folder that cannot be made gives no theme
  EXPECT_TRUE(WriteTabBarTheme((platform::WindowsPath(dir) + "\\res\\theme.ini\\no\\").c_str()).IsEmpty());
  // The handler refers to the local `boxes`, so it must be removed before the test returns.
  platform::test::SetMessageBoxHandler(nullptr);
  std::filesystem::remove_all(dir);
}

TEST(TabSkin, TheFirstMissingPictureIsToldAndEndsTheLoad) {
  Theme theme("tabbar_close");
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  CTabButton button;
  EXPECT_EQ(button.LoadSkin(theme.File(), "tabbar"), 0);
  // Exactly one message: the load stops at the missing picture and returns 0.
  EXPECT_EQ(boxes, std::vector<std::string>{"加载m_bmpClose图片失败！"});
  Theme whole;
  boxes.clear();
  // The same button loads a whole theme after the failed one, so a failure leaves it usable.
  EXPECT_EQ(button.LoadSkin(whole.File(), "tabbar"), 1);
  EXPECT_TRUE(boxes.empty());
  platform::test::SetMessageBoxHandler(nullptr);
}
}  // namespace
