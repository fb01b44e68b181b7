// Stored dock layouts: the text of sides and nodes, reading it back, and
// the refusal of layouts whose child references loop.
#include <gtest/gtest.h>

#include "client/controls/DragMgr.h"

// Pins the text form of dock layouts by parsing, formatting and comparing whole strings. A side is
// three colon-separated parts, kind first and id list last. A node row joins id, direction,
// parent, rectangle, size and the two sides, and closes with its own end mark. The last test walks
// from node 1 through sides of kind 2, whose ids name other nodes.
TEST(DockLayoutText, SidesRoundTrip) {
  const struct {
    const char* text;
    int kind;
    std::vector<int> ids;
  } cases[] = {
      {"1:0:3,5,", 1, {3, 5}},
      {"2:0:4,", 2, {4}},
      {"0:0:", 0, {}},
  };
  for (const auto& c : cases) {
    const LayoutSide side = ParseLayoutSide(c.text);
    EXPECT_EQ(side.kind, c.kind) << c.text;
    EXPECT_EQ(side.ids, c.ids) << c.text;
    EXPECT_EQ(FormatLayoutSide(side), c.text);
  }
  // Written without the trailing comma the ids read the same.
  EXPECT_EQ(ParseLayoutSide("1:0:3,5").ids, (std::vector<int>{3, 5}));
  EXPECT_EQ(ParseLayoutSide("2:0:4").ids, (std::vector<int>{4}));
  // A side that does not have three parts stays empty.
  EXPECT_EQ(ParseLayoutSide("1:3").kind, 0);
  EXPECT_TRUE(ParseLayoutSide("").ids.empty());
}

TEST(DockLayoutText, NodesRoundTrip) {
  LayoutMap layout;
  LayoutNode root;
  root.id = 1;
  root.direction = 1;
  root.size = 240;
  root.rect = {0, 0, 800, 600};
  root.first = ParseLayoutSide("1:0:3,5");
  root.second = ParseLayoutSide("2:0:4");
  // The map key repeats the node's own id, the same key that reading the text back produces.
  layout[1] = root;
  LayoutNode child;
  child.id = 4;
  child.direction = 2;
  child.parentId = 1;
  child.size = 0;
  child.first = ParseLayoutSide("1:0:7");
  child.second = ParseLayoutSide("0:0:");
  layout[4] = child;

  const std::string text = FormatLayout(layout);
  EXPECT_EQ(text, "1｜1｜0｜0,0,800,600｜240｜1:0:3,5,｜2:0:4,｜∧4｜2｜1｜0,0,0,0｜0｜1:0:7,｜0:0:｜∧");
  const LayoutMap back = ParseLayout(text);
  ASSERT_EQ(back.size(), 2u);
  // Comparing the rewritten text covers the fields that are not checked one by one below.
  EXPECT_EQ(FormatLayout(back), text);
  EXPECT_EQ(back.at(1).rect.right, 800);
  EXPECT_EQ(back.at(4).parentId, 1);
}

TEST(DockLayoutText, FirstRowOfAnIdWinsAndBadRectanglesAreIgnored) {
  // Both rows carry id 2, and the first has only three rectangle numbers. The node keeps direction
  // 1 and size -1 from that row, and its rectangle stays zero rather than taking 9,9 from the
  // second.
  const LayoutMap layout = ParseLayout("2｜1｜0｜1,2,3｜-1｜1:0:1｜0:0:｜∧2｜2｜0｜0,0,9,9｜5｜1:0:8｜0:0:｜∧");
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout.at(2).direction, 1);
  EXPECT_EQ(layout.at(2).rect.right, 0);
  EXPECT_EQ(layout.at(2).size, -1);
}

TEST(DockLayoutText, LoopingChildReferencesAreNoTree) {
  EXPECT_TRUE(
      LayoutIsTree(ParseLayout("1｜1｜0｜0,0,0,0｜-1｜2:0:2｜1:0:3｜∧2｜2｜1｜0,0,0,0｜-1｜1:0:1｜1:0:2｜∧"), 1));
  // Node 1 names itself as a child, the shortest loop; the next case needs two steps, 1 to 2 and
  // back to 1.
  EXPECT_FALSE(LayoutIsTree(ParseLayout("1｜1｜0｜0,0,0,0｜-1｜2:0:1｜1:0:3｜∧"), 1));
  EXPECT_FALSE(
      LayoutIsTree(ParseLayout("1｜1｜0｜0,0,0,0｜-1｜2:0:2｜1:0:3｜∧2｜2｜1｜0,0,0,0｜-1｜2:0:1｜0:0:｜∧"), 1));
}
