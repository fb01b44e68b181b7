// The bar control wrappers: toolbar commands through the message map, the
// status bar's owner-drawn panes at the wrapper, tooltips and rebar bands.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <string>
#include <vector>

using namespace platform::test;

namespace {
std::vector<std::string> g_log;

class CHost : public CWnd {
 public:
  LRESULT m_dropAnswer = TBDDRET_DEFAULT;

 protected:
  afx_msg void OnOpen() { g_log.push_back("open"); }
  afx_msg void OnDropDown(NMHDR* nm, LRESULT* r) {
    g_log.push_back("dropdown " + std::to_string(((NMTOOLBAR*)nm)->iItem));
    *r = m_dropAnswer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHost, CWnd)
  ON_COMMAND(101, OnOpen)
  ON_NOTIFY(TBN_DROPDOWN, 50, OnDropDown)
END_MESSAGE_MAP()

class CPaneBar : public CStatusBarCtrl {
 public:
  std::vector<std::pair<UINT, ULONG_PTR>> drawn;
  void DrawItem(LPDRAWITEMSTRUCT di) override { drawn.push_back({di->itemID, di->itemData}); }
};

class BarsWrapperTest : public ::testing::Test {
 protected:
  CHost host;
  void SetUp() override {
    g_log.clear();
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr));
    Pump();
  }
  void TearDown() override {
    host.DestroyWindow();
    Pump();
  }
};

TEST_F(BarsWrapperTest, ToolBarCtrlCommandsReachTheMessageMap) {
  CToolBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE | TBSTYLE_FLAT, CRect(0, 0, 0, 0), &host, 50));
  CBitmap bmp;
  ASSERT_TRUE(bmp.Attach(CreateBitmap(48, 15, 1, 32, nullptr)));
  EXPECT_EQ(bar.AddBitmap(3, &bmp), 0);
  EXPECT_EQ(bar.AddStrings("打开\0下拉\0"), 0);
  TBBUTTON b[3] = {};
  b[0] = TBBUTTON{0, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
  b[1] = TBBUTTON{1, 102, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, 0, 1};
  b[2] = TBBUTTON{2, 103, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, -1};
  ASSERT_TRUE(bar.AddButtons(3, b));
  bar.AutoSize();
  EXPECT_EQ(bar.GetButtonCount(), 3);
  EXPECT_EQ(bar.CommandToIndex(103), 2u);
  EXPECT_EQ(bar.GetButtonText(102), CString("下拉"));
  CRect r;
  ASSERT_TRUE(bar.GetItemRect(0, &r));
  Click(bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  ASSERT_TRUE(bar.GetRect(102, &r));
  Click(bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"open", "dropdown 102"}));
  EXPECT_TRUE(bar.CheckButton(103));
  EXPECT_TRUE(bar.IsButtonChecked(103));
  EXPECT_EQ(bar.GetState(103), TBSTATE_ENABLED | TBSTATE_CHECKED);
  TBBUTTONINFO bi{sizeof bi};
  bi.dwMask = TBIF_IMAGE;
  EXPECT_TRUE(bar.GetButtonInfo(102, &bi));
  EXPECT_EQ(bi.iImage, 1);
  EXPECT_FALSE(bar.GetButtonInfo(999, &bi));
  bar.DestroyWindow();
}

TEST_F(BarsWrapperTest, StatusBarCtrlPanesAndOwnerDraw) {
  CPaneBar bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 0, 0), &host, 60));
  int parts[] = {100, -1};
  ASSERT_TRUE(bar.SetParts(2, parts));
  EXPECT_TRUE(bar.SetText("行情", 0, 0));
  EXPECT_TRUE(bar.SetText((LPCSTR)(LONG_PTR)77, 1, SBT_OWNERDRAW));
  int type = -1;
  EXPECT_EQ(bar.GetText(0, &type), CString("行情"));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(bar.GetTextLength(0), (int)strlen("行情"));
  int h = 0, v = 0, gap = 0;
  EXPECT_TRUE(bar.GetBorders(h, v, gap));
  EXPECT_EQ(v, 2);
  bar.SetTipText(0, "提示");
  EXPECT_EQ(bar.GetTipText(0), CString("提示"));
  bar.UpdateWindow();
  Pump();
  ASSERT_FALSE(bar.drawn.empty());
  EXPECT_EQ(bar.drawn.back().first, 1u);
  EXPECT_EQ(bar.drawn.back().second, 77u);
  bar.DestroyWindow();
}

}  // namespace
