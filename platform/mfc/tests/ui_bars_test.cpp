// The bar control wrappers: toolbar commands through the message map, the
// status bar's owner-drawn panes at the wrapper, tooltips and rebar bands.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <string>
#include <vector>

using namespace platform::test;

namespace {
// Filled by CHost's handlers in the order they run; SetUp empties it for each test.
std::vector<std::string> g_log;

class CHost : public CWnd {
 public:
  // Handed back to the toolbar as the result of a drop-down notification.
  LRESULT m_dropAnswer = TBDDRET_DEFAULT;

 protected:
  afx_msg void OnOpen() { g_log.push_back("open"); }
  afx_msg void OnDropDown(NMHDR* nm, LRESULT* r) {
    g_log.push_back("dropdown " + std::to_string(((NMTOOLBAR*)nm)->iItem));
    *r = m_dropAnswer;
  }
  DECLARE_MESSAGE_MAP()
};
// 50 must match the control id the toolbar is created with, or its notifications find no handler.
// 101 is the first button's command.
BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_COMMAND(101, OnOpen)
ON_NOTIFY(TBN_DROPDOWN, 50, OnDropDown)
END_MESSAGE_MAP()

class CPaneBar : public CStatusBarCtrl {
 public:
  std::vector<std::pair<UINT, ULONG_PTR>> drawn;
  // Draws nothing and records the pane's index with the value that was set for it.
  void DrawItem(LPDRAWITEMSTRUCT di) override { drawn.push_back({di->itemID, di->itemData}); }
};

class BarsWrapperTest : public ::testing::Test {
 protected:
  CHost host;
  void SetUp() override {
    g_log.clear();
    // The width of 400 is what the rebar test expects as a band's right edge.
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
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
  // 48 pixels wide for three images of 16; AddBitmap returns the index of the first, 0.
  ASSERT_TRUE(bmp.Attach(CreateBitmap(48, 15, 1, 32, nullptr)));
  EXPECT_EQ(bar.AddBitmap(3, &bmp), 0);
  // Each string ends in a null and the list in one more, which the literal itself supplies. The
  // strings get indexes 0 and 1.
  EXPECT_EQ(bar.AddStrings("打开\0下拉\0"), 0);
  TBBUTTON b[3] = {};
  // In each button the first number is the image, the second the command and the last the string
  // index, with -1 for no text.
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
  // The first press arrives as a command and the second as a notification that carries the
  // button's command id.
  EXPECT_EQ(g_log, (std::vector<std::string>{"open", "dropdown 102"}));
  EXPECT_TRUE(bar.CheckButton(103));
  EXPECT_TRUE(bar.IsButtonChecked(103));
  EXPECT_EQ(bar.GetState(103), TBSTATE_ENABLED | TBSTATE_CHECKED);
  TBBUTTONINFO bi{sizeof bi};
  // The mask chooses which fields are filled in, here only the image.
  bi.dwMask = TBIF_IMAGE;
  EXPECT_TRUE(bar.GetButtonInfo(102, &bi));
  EXPECT_EQ(bi.iImage, 1);
  EXPECT_FALSE(bar.GetButtonInfo(999, &bi));
  bar.DestroyWindow();
}

TEST_F(BarsWrapperTest, StatusBarCtrlPanesAndOwnerDraw) {
  CPaneBar bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 0, 0), &host, 60));
  // Right edges, not widths: the first pane ends at 100 and -1 runs the last one to the end of the
  // bar.
  int parts[] = {100, -1};
  ASSERT_TRUE(bar.SetParts(2, parts));
  EXPECT_TRUE(bar.SetText("行情", 0, 0));
  // An owner-drawn pane does not read its text as a string. The 77 is carried through as it is and
  // reaches DrawItem as itemData.
  EXPECT_TRUE(bar.SetText((LPCSTR)(LONG_PTR)77, 1, SBT_OWNERDRAW));
  int type = -1;
  EXPECT_EQ(bar.GetText(0, &type), CString("行情"));
  EXPECT_EQ(type, 0);
  // The length is in bytes, as strlen counts them, not in characters.
  EXPECT_EQ(bar.GetTextLength(0), (int)strlen("行情"));
  int h = 0, v = 0, gap = 0;
  EXPECT_TRUE(bar.GetBorders(h, v, gap));
  EXPECT_EQ(v, 2);
  bar.SetTipText(0, "提示");
  EXPECT_EQ(bar.GetTipText(0), CString("提示"));
  bar.UpdateWindow();
  Pump();
  ASSERT_FALSE(bar.drawn.empty());
  // Looks at the last entry, since the pane may have been painted more than once.
  EXPECT_EQ(bar.drawn.back().first, 1u);
  EXPECT_EQ(bar.drawn.back().second, 77u);
  bar.DestroyWindow();
}

TEST_F(BarsWrapperTest, ToolTipCtrlForAWindowAndARectangle) {
  CButton button;
  ASSERT_TRUE(button.Create("确定", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &host, 70));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&host));
  // Shorter than the 100 ms pumped below, so the tip has time to appear.
  tip.SetDelayTime(TTDT_INITIAL, 60);
  ASSERT_TRUE(tip.AddTool(&button, "提交委托"));
  // A rectangle tool is known by its window and id, here the host and 5, with the rectangle in the
  // host's client coordinates. The button's tool is known by its window alone.
  ASSERT_TRUE(tip.AddTool(&host, "空白处", CRect(200, 200, 300, 280), 5));
  EXPECT_EQ(tip.GetToolCount(), 2);
  CString text;
  tip.GetText(text, &button);
  EXPECT_EQ(text, CString("提交委托"));
  CToolInfo info;
  ASSERT_TRUE(tip.GetToolInfo(info, &host, 5));
  EXPECT_STREQ(info.lpszText, "空白处");
  EXPECT_EQ(info.rect.left, 200);
  // the tooltip watches the button's own mouse messages
  CRect r;
  button.GetWindowRect(&r);
  MouseMove(r.left + 5, r.top + 5);
  Pump();
  PumpFor(100);
  EXPECT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(Text(tip.m_hWnd), "提交委托");
  tip.UpdateTipText("已修改", &button);
  EXPECT_EQ(Text(tip.m_hWnd), "已修改");
  // Hides the tip so that the next one shown can only be for the rectangle.
  tip.Pop();
  EXPECT_FALSE(tip.IsWindowVisible());
  // the host relays its own messages for the rectangle tool
  CPoint p(210, 210);
  host.ClientToScreen(&p);
  MouseMove(p.x, p.y);
  // Nothing passes the host's mouse messages on by itself, so the move is relayed by hand. (210,
  // 210) lies inside the 200 to 300 by 200 to 280 rectangle.
  MSG m{host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(210, 210)};
  tip.RelayEvent(&m);
  PumpFor(100);
  EXPECT_EQ(Text(tip.m_hWnd), "空白处");
  TOOLINFO hit{};
  EXPECT_TRUE(tip.HitTest(&host, CPoint(250, 250), &hit));
  EXPECT_EQ(hit.uId, 5u);
  tip.DelTool(&button);
  EXPECT_EQ(tip.GetToolCount(), 1);
  tip.DestroyWindow();
  button.DestroyWindow();
}

TEST_F(BarsWrapperTest, ReBarCtrlBands) {
  CReBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE | RBS_VARHEIGHT, CRect(0, 0, 0, 0), &host, 80));
  CStatic a, b;
  ASSERT_TRUE(a.Create("甲", WS_VISIBLE, CRect(0, 0, 10, 10), &host));
  ASSERT_TRUE(b.Create("乙", WS_VISIBLE, CRect(0, 0, 10, 10), &host));
  REBARBANDINFO bi{sizeof bi};
  // InsertBand reads only the fields named here.
  bi.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_SIZE;
  bi.hwndChild = a.m_hWnd;
  bi.cxMinChild = 40;
  bi.cyMinChild = 20;
  bi.cx = 120;
  bi.wID = 1;
  // An index of -1 appends the band.
  ASSERT_TRUE(bar.InsertBand((UINT)-1, &bi));
  bi.hwndChild = b.m_hWnd;
  bi.wID = 2;
  // Without this bit the style is ignored and the second band would not be told to start a new
  // row.
  bi.fMask |= RBBIM_STYLE;
  bi.fStyle = RBBS_BREAK;
  ASSERT_TRUE(bar.InsertBand((UINT)-1, &bi));
  EXPECT_EQ(bar.GetBandCount(), 2u);
  EXPECT_EQ(bar.GetRowCount(), 2u);
  // Two rows, each as high as the 20 of cyMinChild.
  EXPECT_EQ(bar.GetBarHeight(), 40u);
  EXPECT_EQ(bar.IDToIndex(2), 1);
  // Takes a position, not an id: 1 is the band with id 2. Hiding it leaves one row of 20.
  EXPECT_TRUE(bar.ShowBand(1, FALSE));
  EXPECT_EQ(bar.GetBarHeight(), 20u);
  CRect r;
  EXPECT_TRUE(bar.GetRect(0, &r));
  EXPECT_EQ(r.right, 400);
  bar.DestroyWindow();
}

}  // namespace
