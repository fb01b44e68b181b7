// The group radio: rows that wrap after the child that overflows, the
// column, its commands reaching the dialog, checks by id and the children's
// colours.
#include <gtest/gtest.h>

#include "client/controls/GroupControl.h"
#include "client/controls/LayoutMgr.h"
#include "client/foundation/RegisteredMsgs.h"
#include "support.h"

namespace {
// A dialog-like parent that keeps the group's notifications.
class Panel : public ParentWindow {
 public:
  // Each entry pairs the sending group's window with a copy of the notification, so a test can
  // read it after the message has returned.
  std::vector<std::pair<HWND, GroupControlNotify>> notes;

 protected:
  // The message is recorded first and still handed to the base class, which keeps its own list of
  // commands.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMsgs::GroupControl())
      notes.emplace_back(HWND(wParam), *reinterpret_cast<GroupControlNotify*>(lParam));
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

// The window is created first and then subclassed, so the group object must exist before the call
// and outlive the window. A failed assertion here leaves only this helper, not the calling test.
void PlaceRadio(CGroupRadio& group, Panel& panel, int width) {
  ASSERT_TRUE(group.SubclassWindow(::CreateWindowEx(0, "GroupRadio", "预定手数", WS_CHILD | WS_VISIBLE, 10, 10, width,
                                                    60, panel.m_hWnd, HMENU(2590), AfxGetInstanceHandle(), nullptr)));
}
}  // namespace

TEST(GroupRadio, RowsWrapAfterTheOverflowingChild) {
  Panel panel;
  CGroupRadio group;
  CGroupRadio second;  // the class is registered once; a second group is fine
  PlaceRadio(group, panel, 150);
  for (UINT id = 1001; id <= 1004; ++id) ASSERT_TRUE(group.AddRadio("1/4", id));
  // Fixed sizes of 60 by 20 make the expected positions independent of the font.
  for (CWnd* child : group.GetChildren()) child->SetWindowPos(nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
  group.LayoutChildren();
  // Lefts advance by 70, the width of 60 and a gap of 10. The third child starts at 145, inside
  // the width of 150, so it stays in the row although it ends at 205. Only the fourth wraps, to
  // top 29: 3 plus the height of 20 and a gap of 6.
  const int expected[4][2] = {{5, 3}, {75, 3}, {145, 3}, {5, 29}};
  int i = 0;
  for (CWnd* child : group.GetChildren()) {
    const RECT r = RectInParent(child->m_hWnd);
    EXPECT_EQ(r.left, expected[i][0]) << i;
    EXPECT_EQ(r.top, expected[i][1]) << i;
    ++i;
  }
  group.SetColumnLayout(TRUE);
  group.LayoutChildren();
  // In a column each child is a row of its own, 26 apart, so the fourth lies at 81.
  EXPECT_EQ(RectInParent(group.GetItem(1004)->m_hWnd).top, 3 + 3 * 26);
  EXPECT_EQ(group.GetItem(999), nullptr);
  // A child without a window is refused and leaves the count at four.
  CWnd windowless;
  EXPECT_FALSE(group.AddChild(&windowless));
  EXPECT_EQ(group.GetChildren().size(), 4u);
  // Measured radio buttons: room for the circle beside the text.
  group.ResizeChildren();
  RECT r;
  group.GetItem(1001)->GetWindowRect(&r);
  EXPECT_GT(r.right - r.left, r.bottom - r.top);
  group.DestroyWindow();
  EXPECT_TRUE(group.GetChildren().empty());
}

TEST(GroupRadio, ClicksReachTheDialogChecksById) {
  Panel panel;
  CGroupRadio group;
  PlaceRadio(group, panel, 300);
  for (UINT id = 1001; id <= 1004; ++id) ASSERT_TRUE(group.AddRadio("1/2", id));
  // Sizes come before positions, because the layout places children by the sizes they have.
  group.ResizeChildren();
  group.LayoutChildren();
  platform::test::Click(group.GetItem(1003)->m_hWnd);
  ASSERT_FALSE(panel.notes.empty());
  EXPECT_EQ(panel.notes.back().first, group.m_hWnd);
  EXPECT_EQ(panel.notes.back().second.code, GroupControlNotify::kChildCommand);
  EXPECT_EQ(LOWORD(panel.notes.back().second.command), 1003);
  EXPECT_EQ(HIWORD(panel.notes.back().second.command), BN_CLICKED);
  EXPECT_EQ(group.GetItem(1003)->SendMessage(BM_GETCHECK), BST_CHECKED);
  // The command itself stays with the group.
  EXPECT_TRUE(panel.commands.empty());

  // -1 matches none of the ids and clears every button.
  group.SetCheck(-1);
  for (CWnd* child : group.GetChildren()) EXPECT_EQ(child->SendMessage(BM_GETCHECK), BST_UNCHECKED);
  group.SetCheck(1002);
  // Checking a second id does not clear the first: 1002 and 1004 are both checked afterwards.
  group.SetCheck(1004);
  EXPECT_EQ(group.GetItem(1002)->SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(group.GetItem(1004)->SendMessage(BM_GETCHECK), BST_CHECKED);

  group.SetBkColor(RGB(0, 0, 50));
  group.SetTextColor(RGB(250, 250, 0));
  HDC dc = ::GetDC(group.m_hWnd);
  // The message is sent as a button would send it while painting: the group sets the text colour
  // in the given DC and returns the background brush.
  const LRESULT brush = group.SendMessage(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(group.GetItem(1001)->m_hWnd));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(::GetTextColor(dc), RGB(250, 250, 0));
  ::ReleaseDC(group.m_hWnd, dc);
  // Disabling the group has to reach its children, which are windows with an enabled state of
  // their own.
  group.EnableWindow(FALSE);
  EXPECT_FALSE(group.GetItem(1001)->IsWindowEnabled());
  group.DestroyWindow();
}
