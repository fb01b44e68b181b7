// The splitter on real windows: stored sizes in the profile, the layout of
// its tree, bar drags through mouse input that push enclosing bars, and the
// sizes it keeps for the main window's normal and maximised states; a
// relayout leaves the pictures of the panels that stay in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "client/controls/Splitter.h"
#include "client/foundation/AppContext.h"
#include "platform/user_test.h"
#include "support.h"

using platform::test::MouseDown;
using platform::test::MouseMove;
using platform::test::MouseUp;
using platform::test::Pump;

namespace {
// A panel window that reports a minimum size.
class MinSizePanel : public CWnd {
 public:
  MinSizePanel(CWnd* parent, int minWidth, int minHeight) : m_minWidth(minWidth), m_minHeight(minHeight) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent->GetSafeHwnd(), nullptr);
  }
  ~MinSizePanel() override { DestroyWindow(); }
  CRect Placed() const {
    CRect r;
    GetWindowRect(&r);
    GetParent()->ScreenToClient(&r);
    return r;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgQueryMinSize) {
      *reinterpret_cast<int*>(wParam) = m_minWidth;
      *reinterpret_cast<int*>(lParam) = m_minHeight;
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  int m_minWidth;
  int m_minHeight;
};

// A page that fills its client area with one colour when it paints.
class ColourPage : public CWnd {
 public:
  ColourPage(CWnd* parent, COLORREF colour) : m_colour(colour) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 60, parent->GetSafeHwnd(), nullptr);
  }
  ~ColourPage() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HBRUSH brush = ::CreateSolidBrush(m_colour);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }

 private:
  COLORREF m_colour;
};

// The main window: a top-level window whose client area the splitter fills.
class MainFrame : public CWnd {
 public:
  MainFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 808, 627, nullptr, nullptr);
  }
  ~MainFrame() override { DestroyWindow(); }
  CSSplitter* splitter = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && splitter && splitter->GetSafeHwnd())
      splitter->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return result;
  }
};

class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/splitter_profileXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    m_profile = path;
    m_app.m_pszProfileName = m_profile.c_str();
    CAppContext::Instance().SetMainWnd(&m_main);
    Pump();
  }
  void TearDown() override {
    if (m_splitter.GetSafeHwnd()) m_splitter.DestroyWindow();
    CAppContext::Instance().SetMainWnd(nullptr);
    m_app.m_pszProfileName = nullptr;
    std::remove(m_profile.c_str());
  }
  void CreateSplitter() {
    CRect client;
    m_main.GetClientRect(&client);
    m_splitter.Create(WS_CHILD | WS_VISIBLE, &m_main, 1, client);
    m_main.splitter = &m_splitter;
  }
  static SplitNode* Node(int id, int direction, int size = -1) {
    auto* node = new SplitNode;
    node->id = id;
    node->orientation = direction;
    node->splitPos = size;
    return node;
  }
  // Drags from one client point of the splitter to another.
  void DragBar(CPoint from, CPoint to) {
    CPoint a = from;
    CPoint b = to;
    m_splitter.ClientToScreen(&a);
    m_splitter.ClientToScreen(&b);
    MouseMove(a.x, a.y);
    MouseDown(a.x, a.y);
    Pump();
    MouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
    Pump();
    MouseMove(b.x, b.y);
    Pump();
    MouseUp(b.x, b.y);
    Pump();
  }
  void ResizeMain(int width, int height) {
    m_main.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
  }
  // The first resize of the process that reaches a tree lays nothing out.
  void ConsumeFirstSize() {
    CRect client;
    m_splitter.GetClientRect(&client);
    m_splitter.SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  }

  CWinApp m_app;
  std::string m_profile;
  MainFrame m_main;
  CSSplitter m_splitter;
};
}  // namespace

TEST_F(SplitterTest, StoredSizesAreReadPerNodeId) {
  m_app.WriteProfileString("splt", "SplitterInfo", "3:240|4:180|");
  EXPECT_EQ(m_splitter.LoadSavedSize(3), 240);
  EXPECT_EQ(m_splitter.LoadSavedSize(4), 180);
  EXPECT_EQ(m_splitter.LoadSavedSize(5), -1);

  CreateSplitter();
  MinSizePanel a(&m_splitter, 0, 0), b(&m_splitter, 0, 0), c(&m_splitter, 0, 0), d(&m_splitter, 0, 0);
  SplitNode* stored = Node(3, 1);
  stored->firstPane = &a;
  SplitNode* unknown = Node(5, 2);
  unknown->firstPane = &c;
  unknown->secondPane = &d;
  m_splitter.AddNode(stored, nullptr, true);
  m_splitter.AddNode(unknown, stored, false);
  EXPECT_EQ(stored->splitPos, 240);
  EXPECT_EQ(unknown->splitPos, -1);
  EXPECT_EQ(m_splitter.GetHighestId(), 5);
  m_splitter.Relayout();
  const CRect client = [&] {
    CRect r;
    m_splitter.GetClientRect(&r);
    return r;
  }();
  EXPECT_EQ(a.Placed(), CRect(0, 0, 240, client.bottom));
  // Without a stored size a node is split at half its extent minus the bar.
  const int half = (client.Height() - 2) / 2;
  EXPECT_EQ(c.Placed(), CRect(242, 0, client.right, half));
  EXPECT_EQ(d.Placed(), CRect(242, half + 2, client.right, client.bottom));
}

// A relayout that leaves a panel where it was repaints the bars only: the
// page inside the panel (which clips its children, as a tab panel does)
// keeps its picture.
TEST_F(SplitterTest, ARelayoutKeepsThePicturesOfPanelsThatStayInPlace) {
  CreateSplitter();
  MinSizePanel first(&m_splitter, 0, 0), second(&m_splitter, 0, 0);
  first.ModifyStyle(0, WS_CLIPCHILDREN);
  ColourPage page(&first, RGB(200, 30, 40));
  SplitNode* root = Node(3, 1, 300);
  root->firstPane = &first;
  root->secondPane = &second;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.Relayout();
  EXPECT_EQ(platform::test::WindowPixel(page.m_hWnd, 10, 10), RGB(200, 30, 40));
  m_splitter.Relayout();
  EXPECT_EQ(platform::test::WindowPixel(page.m_hWnd, 10, 10), RGB(200, 30, 40));
  EXPECT_FALSE(::GetUpdateRect(page.m_hWnd, nullptr, FALSE));
}

TEST_F(SplitterTest, SizesRoundTripThroughTheProfileOnDestroy) {
  CreateSplitter();
  MinSizePanel a(&m_splitter, 0, 0), b(&m_splitter, 0, 0), c(&m_splitter, 0, 0);
  SplitNode* root = Node(3, 1, 240);
  root->firstPane = &a;
  SplitNode* child = Node(4, 2, 180);
  child->firstPane = &b;
  child->secondPane = &c;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.AddNode(child, root, false);
  m_splitter.Relayout();
  EXPECT_EQ(m_splitter.FormatSizes(), "3:240|4:180|");
  m_splitter.DestroyWindow();
  EXPECT_EQ(std::string(m_app.GetProfileString("splt", "SplitterInfo", "")), "3:240|4:180|");

  CSSplitter again;
  EXPECT_EQ(again.LoadSavedSize(3), 240);
  EXPECT_EQ(again.LoadSavedSize(4), 180);
  again.ResetLayout();
  EXPECT_EQ(again.LoadSavedSize(3), -1);
}

TEST_F(SplitterTest, ABarDragStopsAtTheMinimumOrPushesTheEnclosingBar) {
  CreateSplitter();
  MinSizePanel left(&m_splitter, 100, 0), middle(&m_splitter, 50, 0), right(&m_splitter, 50, 0);
  // Root: left | (middle | right), bars at 300 and 500.
  SplitNode* root = Node(1, 1, 300);
  root->firstPane = &left;
  SplitNode* inner = Node(2, 1, 198);
  inner->firstPane = &middle;
  inner->secondPane = &right;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.AddNode(inner, root, false);
  m_splitter.Relayout();
  ASSERT_EQ(middle.Placed().left, 302);
  ASSERT_EQ(middle.Placed().right, 500);
  const int y = 100;

  // Moving the inner bar left by 100 leaves middle at 98: no push.
  DragBar(CPoint(501, y), CPoint(401, y));
  EXPECT_EQ(middle.Placed(), CRect(302, 0, 400, middle.Placed().bottom));
  EXPECT_EQ(left.Placed().right, 300);

  // A further 148 squeezes middle by 48 to its 50 and pushes the root bar
  // by the remaining 100.
  DragBar(CPoint(401, y), CPoint(253, y));
  EXPECT_EQ(middle.Placed(), CRect(202, 0, 252, middle.Placed().bottom));
  EXPECT_EQ(left.Placed().right, 200);
  EXPECT_EQ(right.Placed().left, 254);

  // Beyond the left panel's minimum the drag stops there.
  DragBar(CPoint(253, y), CPoint(20, y));
  EXPECT_EQ(left.Placed().right, 100);
  EXPECT_EQ(middle.Placed(), CRect(102, 0, 152, middle.Placed().bottom));

  // The right side has no enclosing node to push: the drag stops at its
  // minimum.
  DragBar(CPoint(153, y), CPoint(790, y));
  EXPECT_EQ(right.Placed().Width(), 50);
  EXPECT_EQ(left.Placed().right, 100);
}

TEST_F(SplitterTest, ResizesShareTheChangeAndSidesAtTheirMinimumStay) {
  CreateSplitter();
  MinSizePanel a(&m_splitter, 200, 0), b(&m_splitter, 0, 0);
  SplitNode* root = Node(1, 1, 200);
  root->firstPane = &a;
  root->secondPane = &b;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.Relayout();
  ConsumeFirstSize();
  CRect client;
  m_splitter.GetClientRect(&client);
  // Shrinking: the first side sits at its minimum and keeps it.
  ResizeMain(708, 627);
  EXPECT_EQ(a.Placed().Width(), 200);
  // Growing by 100: the first side gets half of it.
  ResizeMain(808, 627);
  EXPECT_EQ(a.Placed().Width(), 250);
  EXPECT_EQ(b.Placed().right, client.right);
}

TEST_F(SplitterTest, MaximiseAndRestoreKeepTheirOwnBars) {
  CreateSplitter();
  MinSizePanel a(&m_splitter, 0, 0), b(&m_splitter, 0, 0);
  SplitNode* root = Node(1, 1, 300);
  root->firstPane = &a;
  root->secondPane = &b;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.Relayout();
  ConsumeFirstSize();
  ResizeMain(800, 620);  // a normal-state layout, remembered as the last state
  const int normalBar = a.Placed().right;

  m_main.ShowWindow(SW_MAXIMIZE);
  Pump();
  ASSERT_TRUE(m_main.IsZoomed());
  const int y = 50;
  DragBar(CPoint(a.Placed().right + 1, y), CPoint(500, y));
  const int maximisedBar = a.Placed().right;
  ASSERT_NE(maximisedBar, normalBar);

  m_main.ShowWindow(SW_RESTORE);
  Pump();
  EXPECT_EQ(a.Placed().right, normalBar);
  m_main.ShowWindow(SW_MAXIMIZE);
  Pump();
  EXPECT_EQ(a.Placed().right, maximisedBar);
  m_main.ShowWindow(SW_RESTORE);
  Pump();
}

TEST_F(SplitterTest, TreeOperations) {
  CreateSplitter();
  MinSizePanel a(&m_splitter, 0, 0), b(&m_splitter, 0, 0);
  SplitNode* root = Node(1, 1);
  root->firstPane = &a;
  SplitNode* child = Node(2, 2);
  SplitNode* grandchild = Node(3, 1);
  grandchild->secondPane = &b;
  m_splitter.AddNode(root, nullptr, true);
  m_splitter.AddNode(child, root, false);
  m_splitter.AddNode(grandchild, child, true);
  EXPECT_EQ(m_splitter.FindNodeOfWindow(&b), grandchild);
  EXPECT_EQ(m_splitter.FindNodeOfWindow(&a), root);
  EXPECT_EQ(m_splitter.FindNodeOfWindow(nullptr), nullptr);
  // Emptying the grandchild prunes it and the child it emptied, not the root.
  grandchild->RemovePane(&b);
  m_splitter.PruneEmptyNodes(grandchild);
  EXPECT_EQ(m_splitter.GetRoot(), root);
  EXPECT_EQ(root->secondChild, nullptr);
  EXPECT_EQ(m_splitter.Nodes().size(), 1u);
}
