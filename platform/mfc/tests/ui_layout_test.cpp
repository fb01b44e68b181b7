// Control-bar layout: bars take their strips of the parent in z-order, the
// left-over child gets the rest, a query moves nothing.
#include <gtest/gtest.h>

#include <afxpriv.h>

namespace {

// A bar that docks to the top (or bottom) with a fixed height.
class CStripBar : public CWnd {
 public:
  int m_height = 0;
  bool m_bottom = false;

 protected:
  // The bars work on one shared rectangle. Each takes its strip from layout->rect and shrinks it,
  // so the bar asked first gets the outermost strip. In a rectangle 200 high, a top bar of 20
  // takes 0 to 20 and leaves 20 to 200.
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
    RECT r = layout->rect;
    if (m_bottom) {
      r.top = r.bottom - m_height;
      layout->rect.bottom = r.top;
    } else {
      r.bottom = r.top + m_height;
      layout->rect.top = r.bottom;
    }
    layout->sizeTotal.cy += m_height;
    // The move goes through the layout structure instead of straight to the window, because a
    // reposQuery pass sends the same message and must leave the bar where it is.
    AfxRepositionWindow(layout, m_hWnd, &r);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStripBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CRect childRect(CWnd& parent, CWnd& child) {
  CRect r;
  child.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  return r;
}

TEST(RepositionBars, BarsTakeTheirStripsAndTheRestGoesToTheLeftOver) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "layout", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
  CRect client;
  // Expected values are built from the client size, since 300 by 200 is the outer size and the
  // frame takes part of it.
  parent.GetClientRect(&client);
  CStripBar top, bottom, outside;
  CWnd view;
  top.m_height = 20;
  bottom.m_height = 15;
  bottom.m_bottom = true;
  outside.m_height = 50;
  ASSERT_TRUE(top.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 101));
  ASSERT_TRUE(bottom.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 102));
  // Id 300 lies outside 100 to 199, so its height of 50 must not show up in any expected
  // rectangle.
  ASSERT_TRUE(outside.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 300));
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 200));

  CRect measured;
  parent.RepositionBars(100, 199, 200, CWnd::reposQuery, &measured);
  EXPECT_EQ(CRect(0, 20, client.Width(), client.Height() - 15), measured);
  EXPECT_EQ(CRect(0, 0, 1, 1), childRect(parent, top));  // a query moves nothing

  parent.RepositionBars(100, 199, 200);
  EXPECT_EQ(CRect(0, 0, client.Width(), 20), childRect(parent, top));
  EXPECT_EQ(CRect(0, client.Height() - 15, client.Width(), client.Height()), childRect(parent, bottom));
  EXPECT_EQ(CRect(0, 20, client.Width(), client.Height() - 15), childRect(parent, view));
  EXPECT_EQ(CRect(0, 0, 1, 1), childRect(parent, outside));  // id out of range

  CRect border(5, 6, 7, 8);
  // With reposExtra the rectangle holds insets for the left-over child, added to the strips: 20 +
  // 6 = 26 from the top, 15 + 8 = 23 from the bottom.
  parent.RepositionBars(100, 199, 200, CWnd::reposExtra, &border);
  EXPECT_EQ(CRect(5, 26, client.Width() - 7, client.Height() - 23), childRect(parent, view));
  parent.DestroyWindow();
}

}  // namespace
