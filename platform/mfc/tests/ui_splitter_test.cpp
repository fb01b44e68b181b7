// Splitter windows: the layout of rows and columns, hit testing of bars,
// dragging bars with the mouse (Esc cancels), the keyboard split, dynamic
// split and unsplit, and what the splitter passes on to its parent.
#include <gtest/gtest.h>

#include <afxext.h>
#include <afxpriv.h>

#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "platform/user_test.h"

namespace t = platform::test;

namespace {

// A pane that counts its initial updates and deletes itself, as views do.
class CTestPane : public CWnd {
  DECLARE_DYNCREATE(CTestPane)
 public:
  static int s_live;
  int m_initialUpdates = 0;
  CTestPane() { ++s_live; }
  ~CTestPane() override { --s_live; }

 protected:
  void PostNcDestroy() override { delete this; }
  afx_msg LRESULT OnInitialUpdate(WPARAM, LPARAM) {
    ++m_initialUpdates;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
int CTestPane::s_live = 0;
IMPLEMENT_DYNCREATE(CTestPane, CWnd)
BEGIN_MESSAGE_MAP(CTestPane, CWnd)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

// The window the splitter lives in; records the commands that reach it.
class CSplitterHost : public CWnd {
 public:
  std::vector<UINT> m_commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    m_commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

class SplitterTest : public ::testing::Test {
 protected:
  CSplitterHost host;
  CSplitterWnd split;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "splitter", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400,
                              nullptr, nullptr));
  }
  void TearDown() override {
    if (host.m_hWnd) host.DestroyWindow();
    t::Pump();
    EXPECT_EQ(0, CTestPane::s_live);
  }
  // A static splitter of rows x cols filling a 400 x 300 area.
  void MakeStatic(int rows, int cols) {
    ASSERT_TRUE(split.CreateStatic(&host, rows, cols));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        ASSERT_TRUE(split.CreateView(r, c, RUNTIME_CLASS(CTestPane), CSize(0, 0), nullptr));
    split.MoveWindow(0, 0, 400, 300);
  }
  CRect PaneRect(int row, int col) {
    CWnd* p = split.GetPane(row, col);
    if (!p) return CRect(-1, -1, -1, -1);
    CRect r;
    p->GetWindowRect(&r);
    split.ScreenToClient(&r);
    return r;
  }
  int ColWidth(int col) {
    int cur, mn;
    split.GetColumnInfo(col, cur, mn);
    return cur;
  }
  int RowHeight(int row) {
    int cur, mn;
    split.GetRowInfo(row, cur, mn);
    return cur;
  }
  CPoint Screen(int x, int y) {
    CPoint p(x, y);
    split.ClientToScreen(&p);
    return p;
  }
  // Presses at (x, y) of the splitter, moves to (x + dx, y + dy) in steps.
  void Drag(int x, int y, int dx, int dy, bool release = true) {
    CPoint a = Screen(x, y);
    t::MouseMove(a.x, a.y);
    t::MouseDown(a.x, a.y);
    t::Pump();
    t::MouseMove(a.x + dx / 2, a.y + dy / 2);
    t::MouseMove(a.x + dx, a.y + dy);
    t::Pump();
    if (release) {
      t::MouseUp(a.x + dx, a.y + dy);
      t::Pump();
    }
  }
};

TEST_F(SplitterTest, StaticPanesTakeIdealSizesAndTheLastTheRest) {
  ASSERT_TRUE(split.CreateStatic(&host, 2, 3));
  split.SetRowInfo(0, 100, 10);
  split.SetColumnInfo(0, 120, 10);
  split.SetColumnInfo(1, 80, 10);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(split.CreateView(r, c, RUNTIME_CLASS(CTestPane), CSize(0, 0), nullptr));
  // CreateView takes the ideal sizes from sizeInit: give them back
  split.SetRowInfo(0, 100, 10);
  split.SetColumnInfo(0, 120, 10);
  split.SetColumnInfo(1, 80, 10);
  split.MoveWindow(0, 0, 400, 300);

  EXPECT_EQ(2, split.GetRowCount());
  EXPECT_EQ(3, split.GetColumnCount());
  // 2-pixel borders around the inside, 7-pixel gaps between panes
  EXPECT_EQ(CRect(2, 2, 122, 102), PaneRect(0, 0));
  EXPECT_EQ(CRect(129, 2, 209, 102), PaneRect(0, 1));
  EXPECT_EQ(CRect(216, 2, 398, 102), PaneRect(0, 2));
  EXPECT_EQ(CRect(216, 109, 398, 298), PaneRect(1, 2));
  EXPECT_EQ(182, ColWidth(2));
  EXPECT_EQ(189, RowHeight(1));

  // ids and the pane lookup
  struct {
    int row, col;
    int id;
  } ids[] = {{0, 0, 0xE900}, {0, 2, 0xE902}, {1, 0, 0xE910}, {1, 2, 0xE912}, {15, 15, 0xE9FF}};
  for (auto& c : ids) EXPECT_EQ(c.id, split.IdFromRowCol(c.row, c.col)) << c.row << "," << c.col;
  EXPECT_EQ(0xE912, split.GetPane(1, 2)->GetDlgCtrlID());
  EXPECT_EQ(nullptr, split.GetPane(2, 0));
  EXPECT_EQ(nullptr, split.GetPane(0, 3));
  int row = -1, col = -1;
  EXPECT_TRUE(split.IsChildPane(split.GetPane(1, 1), &row, &col));
  EXPECT_EQ(1, row);
  EXPECT_EQ(1, col);
  EXPECT_FALSE(split.IsChildPane(&host, &row, &col));
  // a second view for an existing pane is refused
  EXPECT_FALSE(split.CreateView(0, 0, RUNTIME_CLASS(CTestPane), CSize(0, 0), nullptr));
  EXPECT_FALSE(split.CreateView(2, 0, RUNTIME_CLASS(CTestPane), CSize(0, 0), nullptr));
}

TEST_F(SplitterTest, LayoutRulesForMinimumsAndShortSpace) {
  MakeStatic(3, 1);
  struct Case {
    const char* what;
    int ideal0, min0, ideal1, min1, min2;
    int height;  // of the splitter window
    int cur0, cur1, cur2;
  } cases[] = {
      {"ideal sizes fit", 100, 10, 50, 10, 10, 300, 100, 50, 296 - 150 - 14},
      {"ideal below its minimum hides the row", 5, 10, 50, 10, 10, 300, 0, 50, 296 - 50 - 14},
      {"short space cuts the middle row", 100, 10, 250, 10, 0, 300, 100, 296 - 100 - 7, 0},
      {"last below its minimum goes to the row before", 100, 10, 150, 10, 50, 300, 100, 150 + 32, 0},
      {"nothing left for later rows", 400, 0, 50, 0, 0, 300, 296, 0, 0},
  };
  for (const Case& c : cases) {
    split.SetRowInfo(0, c.ideal0, c.min0);
    split.SetRowInfo(1, c.ideal1, c.min1);
    split.SetRowInfo(2, 0, c.min2);
    split.MoveWindow(0, 0, 400, c.height);
    split.RecalcLayout();
    EXPECT_EQ(c.cur0, RowHeight(0)) << c.what;
    EXPECT_EQ(c.cur1, RowHeight(1)) << c.what;
    EXPECT_EQ(c.cur2, RowHeight(2)) << c.what;
  }
}

TEST_F(SplitterTest, HitTestFindsBarsAndIntersections) {
  MakeStatic(2, 2);
  split.SetRowInfo(0, 100, 0);
  split.SetColumnInfo(0, 150, 0);
  split.RecalcLayout();
  // row bar at y 102..108, column bar at x 152..158
  struct {
    int x, y, ht;
  } cases[] = {
      {50, 50, CSplitterWnd::noHit},
      {50, 102, CSplitterWnd::vSplitterBar1},
      {50, 108, CSplitterWnd::vSplitterBar1},
      {50, 109, CSplitterWnd::noHit},
      {155, 20, CSplitterWnd::hSplitterBar1},
      {158, 250, CSplitterWnd::hSplitterBar1},
      {155, 105, CSplitterWnd::splitterIntersection1},
      {1, 50, CSplitterWnd::noHit},  // the outer border
  };
  for (auto& c : cases) EXPECT_EQ(c.ht, split.HitTest(CPoint(c.x, c.y))) << c.x << "," << c.y;
}

TEST_F(SplitterTest, DraggingABarResizesAndEscapeCancels) {
  MakeStatic(1, 2);
  split.SetColumnInfo(0, 150, 20);
  split.SetColumnInfo(1, 0, 20);
  split.RecalcLayout();
  ASSERT_EQ(150, ColWidth(0));
  t::Pump();

  // a drag: the tracker shows inverted over the panes while the button is down
  COLORREF before = t::WindowPixel(split.m_hWnd, 200, 150);
  Drag(155, 150, 50, 0, false);
  EXPECT_TRUE(split.IsTracking());
  EXPECT_EQ(split.m_hWnd, ::GetCapture());
  COLORREF during1 = t::WindowPixel(split.m_hWnd, 203, 150), during2 = t::WindowPixel(split.m_hWnd, 204, 150);
  EXPECT_TRUE(during1 != before || during2 != before) << "no tracker drawn";
  EXPECT_EQ(150, ColWidth(0)) << "sizes change only when the button goes up";
  CPoint end = Screen(205, 150);
  t::MouseUp(end.x, end.y);
  t::Pump();
  EXPECT_FALSE(split.IsTracking());
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ(200, ColWidth(0));
  EXPECT_EQ(CRect(2, 2, 202, 298), PaneRect(0, 0));
  EXPECT_EQ(before, t::WindowPixel(split.m_hWnd, 200, 150)) << "the tracker is wiped after the drag";

  // Esc during a drag: nothing changes, the capture goes
  Drag(205, 150, -80, 0, false);
  ASSERT_TRUE(split.IsTracking());
  t::Key(VK_ESCAPE);
  t::Pump();
  EXPECT_FALSE(split.IsTracking());
  EXPECT_EQ(nullptr, ::GetCapture());
  CPoint p = Screen(125, 150);
  t::MouseUp(p.x, p.y);
  t::Pump();
  EXPECT_EQ(200, ColWidth(0));

  // dragged below the minimum the static pane is hidden, and comes back
  // (pressed away from the last press, so that it is no double click)
  Drag(205, 40, -195, 0);
  EXPECT_EQ(0, ColWidth(0));
  EXPECT_EQ(2, split.GetColumnCount()) << "a static splitter keeps its columns";
  Drag(4, 150, 100, 0);
  EXPECT_EQ(100, ColWidth(0));
}

TEST_F(SplitterTest, DraggingTheIntersectionMovesBothBars) {
  MakeStatic(2, 2);
  split.SetRowInfo(0, 100, 0);
  split.SetColumnInfo(0, 150, 0);
  split.RecalcLayout();
  Drag(155, 105, -30, 40);
  EXPECT_EQ(120, ColWidth(0));
  EXPECT_EQ(140, RowHeight(0));
  // a bar cannot pass its neighbour: the limit is the far edge
  Drag(155 - 30, 145, 0, 500);
  EXPECT_EQ(296 - 7, RowHeight(0));
  EXPECT_EQ(0, RowHeight(1));
}

TEST_F(SplitterTest, KeyboardSplitMovesTheBarWithArrowsAndEnterAccepts) {
  MakeStatic(2, 1);
  split.SetRowInfo(0, 100, 0);
  split.RecalcLayout();
  split.GetPane(0, 0)->SetFocus();
  // the command reaches the splitter the way the frame routes it
  split.SendMessage(WM_COMMAND, ID_WINDOW_SPLIT);
  ASSERT_TRUE(split.IsTracking());
  t::Key(VK_DOWN);
  t::Key(VK_DOWN);
  t::Pump();
  t::Key(VK_RETURN);
  t::Pump();
  EXPECT_FALSE(split.IsTracking());
  EXPECT_EQ(132, RowHeight(0));
  EXPECT_EQ(split.GetPane(0, 0), CWnd::GetFocus()) << "the focus goes back where it was";

  ASSERT_TRUE(split.DoKeyboardSplit());
  t::Key(VK_UP);
  t::Pump();
  t::Key(VK_ESCAPE);
  t::Pump();
  EXPECT_EQ(132, RowHeight(0));

  CSplitterWnd single;
  ASSERT_TRUE(single.CreateStatic(&host, 1, 1, WS_CHILD | WS_VISIBLE, 1));
  EXPECT_FALSE(single.DoKeyboardSplit()) << "nothing to split";
}

class DynamicSplitterTest : public SplitterTest {
 protected:
  void SetUp() override {
    SplitterTest::SetUp();
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CTestPane);
    ASSERT_TRUE(split.Create(&host, 2, 2, CSize(20, 20), &ctx));
    split.MoveWindow(0, 0, 400, 300);
    t::Pump();
  }
  int Panes() {
    int n = 0;
    for (int r = 0; r < split.GetRowCount(); ++r)
      for (int c = 0; c < split.GetColumnCount(); ++c) n += split.GetPane(r, c) != nullptr;
    return n;
  }
};

TEST_F(DynamicSplitterTest, SplitBoxDragCreatesAPaneAndDraggingAwayRemovesIt) {
  EXPECT_EQ(1, split.GetRowCount());
  EXPECT_EQ(1, Panes());
  EXPECT_EQ(0, static_cast<CTestPane*>(split.GetPane(0, 0))->m_initialUpdates) << "its creator updates the first";
  EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, split.GetScrollStyle());
  CRect client;
  split.GetClientRect(&client);
  const int sx = ::GetSystemMetrics(SM_CXVSCROLL);
  // the vertical split box sits above the vertical scroll bar
  EXPECT_EQ(CSplitterWnd::vSplitterBox, split.HitTest(CPoint(client.right - sx / 2, 3)));
  ASSERT_NE(nullptr, split.GetDlgItem(AFX_IDW_VSCROLL_FIRST));

  // the tracker starts at the top of the inside (y 2) and keeps the offset
  // of the press: released at y 120 its top is at 119, the upper row ends there
  Drag(client.right - sx / 2, 3, 0, 117);
  ASSERT_EQ(2, split.GetRowCount());
  EXPECT_EQ(2, Panes());
  EXPECT_EQ(117, RowHeight(0));
  auto* fresh = static_cast<CTestPane*>(split.GetPane(1, 0));
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(1, fresh->m_initialUpdates) << "a pane made by a split gets its initial update";
  EXPECT_NE(nullptr, split.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1)) << "each row has its scroll bar";
  EXPECT_NE(CSplitterWnd::vSplitterBox, split.HitTest(CPoint(client.right - sx / 2, 3))) << "no box at the maximum";

  // the bar dragged to the top: the upper row is below its minimum and goes;
  // the lower pane becomes pane (0, 0)
  HWND lower = fresh->m_hWnd;
  Drag(10, 122, 0, -120);
  EXPECT_EQ(1, split.GetRowCount());
  EXPECT_EQ(1, Panes());
  EXPECT_EQ(lower, split.GetPane(0, 0)->m_hWnd);
  EXPECT_EQ(nullptr, split.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1));
  EXPECT_EQ(1, CTestPane::s_live);
}

TEST_F(DynamicSplitterTest, DoubleClicksSplitInHalfAndUnsplit) {
  CRect client;
  split.GetClientRect(&client);
  const int sy = ::GetSystemMetrics(SM_CYHSCROLL);
  CPoint box = Screen(3, client.bottom - sy / 2);
  EXPECT_EQ(CSplitterWnd::hSplitterBox, split.HitTest(CPoint(3, client.bottom - sy / 2)));
  t::DoubleClick(split.m_hWnd, 3, client.bottom - sy / 2);
  t::Pump();
  (void)box;
  ASSERT_EQ(2, split.GetColumnCount());
  int w0 = ColWidth(0), w1 = ColWidth(1);
  EXPECT_LE(std::abs(w0 - w1), 8) << w0 << " " << w1;

  // a double click on the bar takes the split away again, keeping the
  // active pane (the left one)
  split.GetPane(0, 0)->SetFocus();
  HWND left = split.GetPane(0, 0)->m_hWnd;
  t::DoubleClick(split.m_hWnd, 2 + w0 + 3, 50);
  t::Pump();
  EXPECT_EQ(1, split.GetColumnCount());
  EXPECT_EQ(left, split.GetPane(0, 0)->m_hWnd);
}

TEST_F(DynamicSplitterTest, KeyboardSplitOfAnUnsplitWindowSplitsBothWaysInTheMiddle) {
  ASSERT_TRUE(split.DoKeyboardSplit());
  t::Pump();
  t::Key(VK_RETURN);
  t::Pump();
  EXPECT_EQ(2, split.GetRowCount());
  EXPECT_EQ(2, split.GetColumnCount());
  EXPECT_EQ(4, Panes());
  CRect inside;
  split.GetClientRect(&inside);
  int h0 = RowHeight(0), h1 = RowHeight(1), w0 = ColWidth(0), w1 = ColWidth(1);
  EXPECT_LE(std::abs(h0 - h1), 8) << h0 << " " << h1;
  EXPECT_LE(std::abs(w0 - w1), 8) << w0 << " " << w1;
  // a split that leaves a pane below the minimum is refused
  CSplitterWnd small;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CTestPane);
  ASSERT_TRUE(small.Create(&host, 2, 1, CSize(100, 100), &ctx, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, 7));
  small.MoveWindow(0, 0, 150, 150);
  EXPECT_FALSE(small.SplitRow(75));
  EXPECT_EQ(1, small.GetRowCount());
}

TEST_F(SplitterTest, UnhandledCommandsGoOnToTheParentAndThePNGShowsBarsAndBorders) {
  MakeStatic(2, 2);
  split.SetRowInfo(0, 120, 0);
  split.SetColumnInfo(0, 150, 0);
  split.RecalcLayout();
  split.SendMessage(WM_COMMAND, 0x8123);
  ASSERT_EQ(1u, host.m_commands.size());
  EXPECT_EQ(0x8123u, host.m_commands[0]);

  t::Pump();
  // bar face between the panes, the pane borders' dark inner line
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), t::WindowPixel(split.m_hWnd, 155, 60));
  EXPECT_EQ(::GetSysColor(COLOR_WINDOWFRAME), t::WindowPixel(split.m_hWnd, 1, 60));
  std::string png = suitepaths::BinaryDir() + "/splitter_static.png";
  EXPECT_TRUE(t::SaveWindowPNG(host.m_hWnd, png.c_str()));
}

// A splitter that sizes its panes itself places them at the sizes it set.
class CSelfSizedSplitter : public CSplitterWnd {
 public:
  void Place(int a, int b) {
    m_pColInfo[0].nCurSize = a;
    m_pColInfo[1].nCurSize = b;
    PlacePanes();
  }
};

TEST(SplitterPlacement, PanesGoWhereTheCurrentSizesSayWithoutTheSharingRules) {
  CSplitterHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "splitter", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                            nullptr));
  CSelfSizedSplitter split;
  ASSERT_TRUE(split.CreateStatic(&host, 1, 2));
  for (int c = 0; c < 2; ++c) ASSERT_TRUE(split.CreateView(0, c, RUNTIME_CLASS(CTestPane), CSize(0, 0), nullptr));
  split.MoveWindow(0, 0, 400, 300);
  // wider than the room: the layout rules would cut the second pane
  split.Place(100, 350);
  CRect r;
  split.GetPane(0, 1)->GetWindowRect(&r);
  split.ScreenToClient(&r);
  EXPECT_EQ(CRect(109, 2, 459, 298), r);
  host.DestroyWindow();
  t::Pump();
}

}  // namespace
