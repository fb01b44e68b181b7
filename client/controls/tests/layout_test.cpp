// Layout managers and child movers on real child windows: the flow rows, the
// label-control pairs, the grid, edges that follow the client area or other
// windows, proportional sharing and window sections.
#include <gtest/gtest.h>

#include "client/controls/ChildMove.h"
#include "client/controls/LayoutMgr.h"
#include "support.h"

namespace {
// Positions are in the parent's client coordinates, the same ones ExpectRect compares against.
// Passing visible as false leaves WS_VISIBLE off, which is how a test makes a hidden group.
HWND Child(HWND parent, int x, int y, int cx, int cy, bool visible = true, const char* cls = "Static") {
  return ::CreateWindowEx(0, cls, "", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, cx, cy, parent, nullptr, nullptr,
                          nullptr);
}

void ExpectRect(HWND hwnd, RECT expected) {
  const RECT r = RectInParent(hwnd);
  EXPECT_EQ(r.left, expected.left);
  EXPECT_EQ(r.top, expected.top);
  EXPECT_EQ(r.right, expected.right);
  EXPECT_EQ(r.bottom, expected.bottom);
}

// SWP_NOMOVE makes the two zeros before the size ignored, so only the size changes. Nothing is
// laid out here: a test calls Relayout itself afterwards.
void Resize(ParentWindow& parent, int cx, int cy) {
  ::SetWindowPos(parent.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}
}  // namespace

TEST(FlowLayout, GroupsWrapLikeWordsAndHiddenGroupsTakeNoRoom) {
  ParentWindow parent;
  CControlAutoLayoutMgr flow(parent.m_hWnd);
  // 15 is the gap between groups in a row and 5 the gap between rows. With the margin of 10, b
  // starts at 10 + 100 + 15 = 125.
  flow.SetSpacing(15, 5);
  HWND a = Child(parent.m_hWnd, 200, 200, 100, 20);
  HWND b = Child(parent.m_hWnd, 0, 0, 100, 30);
  HWND hidden = Child(parent.m_hWnd, 50, 50, 60, 20, false);
  HWND c = Child(parent.m_hWnd, 0, 0, 100, 20);
  HWND wide = Child(parent.m_hWnd, 0, 0, 400, 20);
  for (HWND h : {a, b, hidden, c, wide}) flow.AddGroup(1, h);
  SIZE needed{0, 0};
  // The 300 is the width to wrap in: less the right margin of 10, a row may reach x = 290. Row 2
  // starts at 10 + 30 + 5 = 45, because b with its height of 30 is the tallest in row 1, and row 3
  // at 45 + 20 + 5 = 70.
  flow.Relayout(300, 200, &needed);
  ExpectRect(a, {10, 10, 110, 30});
  ExpectRect(b, {125, 10, 225, 40});
  ExpectRect(hidden, {50, 50, 110, 70});  // stays where it was
  // 10 + 100 + 15 + 100 + 15 + 100 > 290: the third wraps below the
  // tallest of row 1.
  ExpectRect(c, {10, 45, 110, 65});
  // Wider than the row: still placed, alone in its row.
  ExpectRect(wide, {10, 70, 410, 90});
  // The widest row decides, and the gap of 15 after its last group is counted before the right
  // margin: 435.
  EXPECT_EQ(needed.cx, 10 + 400 + 15 + 10);
  // The height has no such trailing gap: the bottom of the last row at 90 plus the margin of 10.
  EXPECT_EQ(needed.cy, 90 + 10);
}

TEST(FlowLayout, LabelControlPairsInRowsOfTheRowHeight) {
  ParentWindow parent;
  CMateLayoutMgr mates(parent.m_hWnd, 100, 150, 30, 3);
  mates.SetSpacing(15, 5);
  HWND label = Child(parent.m_hWnd, 20, 40, 50, 16);
  HWND field = Child(parent.m_hWnd, 0, 0, 80, 24, true, "Edit");
  // AddMate already places the pair, starting from the label's own corner (20, 40). Widths become
  // 100 and 150 while heights stay, and each window is centred in the row height of 30: the
  // label's top is 40 + (30 - 16) / 2 = 47, the field's 40 + (30 - 24) / 2 = 43. The field starts
  // at 20 + 100 + 3 = 123.
  mates.AddMate(label, field);
  ExpectRect(label, {20, 47, 120, 63});
  ExpectRect(field, {123, 43, 273, 67});
  EXPECT_EQ(mates.GroupCount(), 1);
  // The pair's bounding box starts at (20, 43) and goes to (10, 10), so both windows shift by
  // (-10, -33) and keep their centring. No size is asked for here, hence the null pointer.
  mates.Relayout(400, 300, nullptr);
  // The pair moves as one group: its top is the field's.
  ExpectRect(label, {10, 14, 110, 30});
  ExpectRect(field, {113, 10, 263, 34});
}

TEST(GridLayout, ColumnsRowsAndFullWidthItems) {
  ParentWindow parent;
  CCtrlGridLayout grid(parent.m_hWnd);
  grid.m_columns = 2;
  grid.m_origin = POINT{5, 5};
  HWND labels[4], controls[4];
  for (int i = 0; i < 4; ++i) {
    labels[i] = Child(parent.m_hWnd, 0, 0, 10, 10);
    controls[i] = Child(parent.m_hWnd, 0, 0, 10, 10);
  }
  grid.AddItem(labels[0], controls[0], CCtrlGridLayout::kItemNormal);
  grid.AddItem(labels[1], controls[1], CCtrlGridLayout::kItemNormal);
  // Two normal items have filled row 0, so this one begins a row and uses it up, which pushes the
  // fourth item to row 2.
  grid.AddItem(labels[2], controls[2], CCtrlGridLayout::kItemFullWidth);
  grid.AddItem(labels[3], controls[3], CCtrlGridLayout::kItemNormal);
  grid.Layout();
  // One column is a label of 130, a gap of 3, a control of 200 and a column gap of 10: 343 in all.
  // A row takes 27, of which 24 are the window, so the rows start at 5, 32 and 59.
  const int cell = 130 + 3 + 200 + 10;
  ExpectRect(labels[1], {5 + cell, 5, 5 + cell + 130, 29});
  // The third item starts row 1 and spans both columns.
  ExpectRect(labels[2], {5, 32, 135, 56});
  ExpectRect(controls[2], {138, 32, cell * 2 + 5 - 10, 56});
  ExpectRect(labels[3], {5, 59, 135, 83});
  const SIZE size = grid.GetSize();
  // The size leaves out the origin and the column gap after the last column, 686 - 10 = 676,
  // whereas the height below does include the gap under the last row.
  EXPECT_EQ(size.cx, cell * 2 - 10);
  EXPECT_EQ(size.cy, 3 * 27);  // the unfinished row counts
}

TEST(ChildMove, CornersEdgesAndReferences) {
  ParentWindow parent;  // client 400 x 300
  TOOL::CChildMove mover;
  HWND button = Child(parent.m_hWnd, 300, 250, 80, 30, true, "Button");
  HWND list = Child(parent.m_hWnd, 10, 10, 200, 200);
  HWND follower = Child(parent.m_hWnd, 220, 10, 50, 20);
  HWND stays = Child(parent.m_hWnd, 220, 40, 50, 20);
  mover.AddWindow(button, 1, nullptr);
  mover.AddWindow(button, TOOL::kMoveKeepRightBottom, nullptr);  // replaces the entry
  EXPECT_EQ(mover.Count(), 1);
  mover.AddWindow(list, 15, nullptr);
  // The pairs tie the follower's left and right edges both to the list's right edge, so it shifts
  // sideways without changing width.
  mover.AddWindow(follower, 0, "LR|RR", list, list);
  mover.AddWindow(stays, 0, "|LT|", list);
  Resize(parent, 500, 400);
  RECT client;
  ::GetClientRect(parent.m_hWnd, &client);
  // The client area grew by 100 each way. The button shifts by that much and keeps its size, while
  // the list keeps its left and top and stretches from 210 to 310.
  mover.Relayout(client.right, client.bottom);
  ExpectRect(button, {400, 350, 480, 380});
  ExpectRect(list, {10, 10, 310, 310});
  // References are read before anything moves: the follower keeps its
  // distance to the list's old right edge.
  ExpectRect(follower, {220, 10, 270, 30});
  // The client size is the same, but the list's right edge now reads 310, so the follower lands at
  // 310 + 10 = 320. A window tied to another that moves settles one pass later.
  mover.Relayout(client.right, client.bottom);
  ExpectRect(follower, {320, 10, 370, 30});
  // The list's left and top edges never left 10, so a window tied to them has nothing to follow.
  ExpectRect(stays, {220, 40, 270, 60});
  ::DestroyWindow(button);
  // The entry of a destroyed window is gone once Relayout has run: four windows were registered
  // and three remain.
  mover.Relayout(client.right, client.bottom);
  EXPECT_EQ(mover.Count(), 3);
}

TEST(RatioLayout, SharesKeepTheirProportionsAndGaps) {
  ParentWindow parent;  // client 400 x 300
  HWND lists[3] = {Child(parent.m_hWnd, 0, 0, 100, 50), Child(parent.m_hWnd, 100, 0, 200, 50),
                   Child(parent.m_hWnd, 300, 0, 100, 50)};
  CRatioLayout ratio;
  ratio.Init(parent.m_hWnd, CRatioLayout::kHorizontal, 3, lists[0], lists[1], lists[2]);
  EXPECT_EQ(ratio.Count(), 3);
  // The windows fill the whole 400, so nothing is fixed and doubling the width doubles each share.
  // Tops and heights are left alone in horizontal mode.
  ratio.Relayout(800, 300);
  ExpectRect(lists[0], {0, 0, 200, 50});
  ExpectRect(lists[1], {200, 0, 600, 50});
  ExpectRect(lists[2], {600, 0, 800, 50});
  // A gap of 10 before the second window stays; the room the two windows
  // leave (400 - 290) stays fixed.
  ::MoveWindow(lists[0], 0, 0, 100, 50, FALSE);
  ::MoveWindow(lists[1], 110, 0, 190, 50, FALSE);
  // Init measures afresh from the current rectangles and the parent's client width, still 400
  // because only Relayout was given 800. The earlier three entries are replaced.
  ratio.Init(parent.m_hWnd, CRatioLayout::kHorizontal, 3, lists[0], lists[1], nullptr, lists[2]);
  EXPECT_EQ(ratio.Count(), 2);  // stops at the null handle
  // Of 300, the fixed 110 goes first and 190 is shared by the old widths 100 and 190 out of 290:
  // 65.5 and 124.5, cut to 65 and 124. The second window therefore runs from 65 + 10 = 75 to 199.
  ratio.Relayout(300, 300);
  ExpectRect(lists[0], {0, 0, 65, 50});
  ExpectRect(lists[1], {75, 0, 199, 50});
}

TEST(WndGroup, SectionCollectedFromAGroupBox) {
  ParentWindow parent;
  HWND box = ::CreateWindowEx(0, "Button", "方向", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 200, 100, parent.m_hWnd,
                              nullptr, nullptr, nullptr);
  HWND inside = Child(parent.m_hWnd, 20, 30, 50, 20, true, "Button");
  HWND overlapping = Child(parent.m_hWnd, 190, 100, 50, 20);
  HWND outside = Child(parent.m_hWnd, 250, 10, 50, 20);
  CWndGroup group;
  group.SetParent(parent.m_hWnd);
  // Touching the box is enough: the second window starts at (190, 100), inside the box's corner at
  // (210, 110), but ends beyond it. The box itself is not counted.
  EXPECT_EQ(group.CollectInside(box), 2);
  EXPECT_EQ(group.Count(), 2);
  const RECT before = group.GetRect();
  const POINT none{0, 0};
  // A zero offset and a null one both leave the windows in place, so the rectangle taken before
  // still holds as the starting point for the real move.
  group.Move(&none);
  group.Move(nullptr);
  ExpectRect(inside, {20, 30, 70, 50});
  const POINT delta{5, 7};
  group.Move(&delta);
  ExpectRect(inside, {25, 37, 75, 57});
  ExpectRect(overlapping, {195, 107, 245, 127});
  ExpectRect(outside, {250, 10, 300, 30});
  EXPECT_EQ(group.GetRect().left, before.left + 5);
  group.Enable(false);
  EXPECT_FALSE(::IsWindowEnabled(inside));
  EXPECT_TRUE(::IsWindowEnabled(outside));
  group.Show(SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(overlapping));
}
