// The check-box tree: a box's state goes to the whole subtree, by click
// and by Space, and a click on a label checks nothing.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include "quotation/tools/WmrTreeCtrl.h"
#include "support.h"

namespace wmr_tree_tests {

// The tree is market with the children first and second, and deep below second, which gives a
// subtree two levels down to check.
class CheckTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES,
                            CRect(0, 0, 300, 300), &host, 100));
    market = tree.InsertItem("上海A股");
    first = tree.InsertItem("600000", market);
    second = tree.InsertItem("600001", market);
    deep = tree.InsertItem("明细", second);
    // An item below a collapsed parent has no rectangle, so both parents are expanded before Point
    // is used.
    tree.Expand(market, TVE_EXPAND);
    tree.Expand(second, TVE_EXPAND);
  }
  // A point on the item's box, or on its label.
  CPoint Point(HTREEITEM item, bool box) {
    CRect label;
    tree.GetItemRect(item, &label, TRUE);
    if (!box) return label.CenterPoint();
    // Walks right from the edge to the label until the hit test reports the state icon, so the
    // test depends on no indent or box width.
    for (int x = 0; x < label.left; ++x) {
      UINT flags = 0;
      if (tree.HitTest(CPoint(x, label.CenterPoint().y), &flags) == item && (flags & TVHT_ONITEMSTATEICON))
        return CPoint(x, label.CenterPoint().y);
    }
    ADD_FAILURE() << "no box";
    return CPoint();
  }
  void Click(CPoint point) {
    const LPARAM at = MAKELPARAM(point.x, point.y);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Declared before the tree, so the tree is destroyed first, while its parent window still
  // exists.
  tooltest::HostFrame host;
  CWmrTreeCtrl tree;
  HTREEITEM market = nullptr, first = nullptr, second = nullptr, deep = nullptr;
};

TEST_F(CheckTree, TheBoxGoesToTheSubtreeAndNotToTheParents) {
  Click(Point(market, true));
  EXPECT_TRUE(tree.GetCheck(market)) << "toggled once, not twice";
  EXPECT_TRUE(tree.GetCheck(first));
  EXPECT_TRUE(tree.GetCheck(deep));
  // The click on market had checked this child, so this one clears it.
  Click(Point(first, true));
  EXPECT_FALSE(tree.GetCheck(first));
  EXPECT_TRUE(tree.GetCheck(market)) << "the parent keeps its state";
  EXPECT_EQ(first, tree.GetSelectedItem());

  // Space toggles the caret item's subtree; a label click only selects
  tree.SelectItem(second);
  // second is still checked from the first click, so Space clears it, and deep with it.
  tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(tree.GetCheck(second));
  EXPECT_FALSE(tree.GetCheck(deep));
  Click(Point(first, false));
  EXPECT_FALSE(tree.GetCheck(first));
  EXPECT_EQ(first, tree.GetSelectedItem());
}

TEST_F(CheckTree, SpaceWithoutACaretChangesNothing) {
  // Selecting null takes the caret away, so Space has no item to act on.
  tree.SelectItem(nullptr);
  tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  for (HTREEITEM item : {market, first, second, deep}) EXPECT_FALSE(tree.GetCheck(item));
  // The last argument is the subtree flag; with FALSE the item itself is still set.
  EXPECT_TRUE(tree.SetCheckTree(second, TRUE, FALSE));
  EXPECT_TRUE(tree.GetCheck(second));
  EXPECT_FALSE(tree.GetCheck(deep)) << "without the subtree flag";
}

}  // namespace wmr_tree_tests
