// Kind trees and their tree files: round trips, the recycle bin, temporary
// formulas, routing by the tree name in the header, damaged files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "formulary/engine/tests/support.h"
#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaTree.h"

namespace {

class TreeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fmgr-tree-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override { system(("rm -rf '" + folder_ + "'").c_str()); }

  CValue* Value(LPCSTR name, BYTE kind) {
    CValue* value = nullptr;
    LookupExpression(engine_.formulas, name, kind, value);
    return value;
  }
  // A technical tree: root, group "均线" with MA, the recycle bin with OLD;
  // with `rootImages` the children carry the root's images.
  void Fill(CFormulaKindTree& tree, bool rootImages = false) {
    engine_.AddFormula("MA", "MA(CLOSE,5);");
    engine_.AddFormula("OLD", "CLOSE;", 16);
    TreeNodeRecord root, group, recycle, ma, old;
    root.text = "技术指标", root.type = TREE_NODE_ROOT, root.image = 1, root.selectedImage = 2;
    if (rootImages)
      for (TreeNodeRecord* child : {&group, &ma, &old}) child->image = 1, child->selectedImage = 2;
    int r = tree.AddNode(-1, root);
    group.text = "均线", group.type = TREE_NODE_GROUP;
    int g = tree.AddNode(r, group);
    ma.value = Value("MA", 1), ma.text = "MA", ma.type = TREE_NODE_FORMULA;
    tree.AddNode(g, ma);
    recycle.text = kRecycleBinName, recycle.type = TREE_NODE_ROOT;
    int b = tree.AddNode(-1, recycle);
    old.value = Value("OLD", 16), old.text = "OLD", old.type = TREE_NODE_FORMULA;
    tree.AddNode(b, old);
  }
  std::string Shape(const CFormulaKindTree& tree) {
    std::string out;
    for (const TreeNodeRecord& n : tree.Nodes())
      out += std::to_string(n.parent) + ":" + std::string(n.text.GetString()) + "/" + std::to_string(n.type) + " ";
    return out;
  }

  EngineSetup engine_;
  std::string folder_;
};

TEST_F(TreeFileTest, RoundTripKeepsGroupsAndRecycleBin) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree);
  ASSERT_EQ(1, tree.SaveTree(folder_.c_str()));
  std::string image;
  ASSERT_TRUE(ReadFileBytes(tree.FilePath(folder_.c_str()), image));
  EXPECT_TRUE(IsFormulaBlob(image.data(), image.size()));

  // The map's value is kept and takes the file's content.
  CValue* before = Value("MA", 1);
  static_cast<CExpValue*>(before)->GetExpression()->SetDescription("changed");
  CFormulaKindTree back("技术指标", 1);
  back.LoadTree(engine_.formulas, folder_.c_str());
  EXPECT_EQ(Shape(tree), Shape(back));
  EXPECT_EQ(before, back.Nodes()[2].value);
  EXPECT_EQ(Value("OLD", 16), back.Nodes()[4].value);
  EXPECT_EQ(16, back.Nodes()[4].kind);
}

// A formula that stands at the root after a group (a new formula joins its
// root last) is still at the root when the file is read back, not in the
// group before it.
TEST_F(TreeFileTest, AFormulaAtTheRootAfterAGroupStaysAtTheRoot) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree);
  engine_.AddFormula("NEW", "C;");
  TreeNodeRecord added;
  added.value = Value("NEW", 1), added.text = "NEW", added.type = TREE_NODE_FORMULA;
  tree.AddNode(0, added);
  ASSERT_EQ(1, tree.SaveTree(folder_.c_str()));
  CFormulaKindTree back("技术指标", 1);
  back.LoadTree(engine_.formulas, folder_.c_str());
  std::map<std::string, std::string> parents;
  for (const TreeNodeRecord& node : back.Nodes())
    if (node.type == TREE_NODE_FORMULA)
      parents[std::string(node.text)] = std::string(back.Nodes()[static_cast<size_t>(node.parent)].text);
  EXPECT_EQ((std::map<std::string, std::string>{{"MA", "均线"}, {"NEW", "技术指标"}, {"OLD", kRecycleBinName}}),
            parents);
}

// Whatever images a file gives its items (a writer that gave every child its
// parent's images among them), a root keeps its own, a group shows the group
// image and a formula its favourite image, as the trees give them when they
// make the items: a restart shows the icons the first start showed.
TEST_F(TreeFileTest, ReadItemsShowTheImagesTheTreesGiveThem) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree, true);
  static_cast<CExpValue*>(Value("MA", 1))->GetExpression()->AddStyle(STYLE_FAVOURITE);
  ASSERT_EQ(1, tree.SaveTree(folder_.c_str()));
  CFormulaKindTree back("技术指标", 1);
  back.LoadTree(engine_.formulas, folder_.c_str());
  const struct {
    const char* text;
    int image, selected;
  } items[] = {{"技术指标", 1, 2}, {"均线", kTreeGroupImage, kTreeGroupImage}, {"MA", 3, 3}, {"OLD", 4, 4}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.text);
    const auto& nodes = back.Nodes();
    auto found = std::find_if(nodes.begin(), nodes.end(), [&](const TreeNodeRecord& n) { return n.text == item.text; });
    ASSERT_NE(nodes.end(), found);
    EXPECT_EQ(item.image, found->image);
    EXPECT_EQ(item.selected, found->selectedImage);
  }
}

TEST_F(TreeFileTest, TemporaryFormulaIsDroppedItsGroupStays) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree);
  static_cast<CExpValue*>(Value("MA", 1))->GetExpression()->AddStyle(STYLE_TEMPORARY);
  std::string archive = tree.StoreArchive();
  ClearMap(engine_.formulas, FALSE);
  CFormulaKindTree back("技术指标", 1);
  TreeResolver self = [&](const CString&) { return &back; };
  ASSERT_EQ(1, ReadTreeImage(FormulaFileImage(archive), self, engine_.formulas, 0));
  EXPECT_EQ("-1:技术指标/1 0:均线/2 -1:回收站/1 2:OLD/4 ", Shape(back));
  EXPECT_EQ(nullptr, Value("MA", 1));
  EXPECT_NE(nullptr, Value("OLD", 16));
}

TEST_F(TreeFileTest, FileGoesToTheTreeItsHeaderNames) {
  engine_.AddFormula("KX", "C>O;", 8);
  CFormulaKindTree colour("五彩Ｋ线", 8), technical("技术指标", 1);
  colour.AddKindFormulas(engine_.formulas);
  std::string image = FormulaFileImage(colour.StoreArchive());
  CFormulaKindTree target("五彩Ｋ线", 8);
  TreeResolver byName = [&](const CString& name) -> CFormulaKindTree* {
    return name == target.GetName() ? &target : name == technical.GetName() ? &technical : nullptr;
  };
  ASSERT_EQ(1, ReadTreeImage(image, byName, engine_.formulas, 0));
  EXPECT_TRUE(technical.Nodes().empty());
  EXPECT_EQ("-1:五彩Ｋ线/1 0:KX/4 ", Shape(target));
  // A name no tree has is refused.
  TreeResolver none = [](const CString&) -> CFormulaKindTree* { return nullptr; };
  EXPECT_EQ(0, ReadTreeImage(image, none, engine_.formulas, 0));
}

TEST_F(TreeFileTest, DamagedFilesAreRefusedAndKeepWhatWasRead) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree);
  // Long enough that the archive outgrows a blob header.
  static_cast<CExpValue*>(Value("MA", 1))->GetExpression()->SetNotes(std::string(400, 'n').c_str());
  std::string archive = tree.StoreArchive();
  ASSERT_GT(archive.size(), 272u);
  auto withWord = [&](int offset, int value) {
    std::string s = archive;
    for (int i = 0; i < 4; ++i) s[offset + i] = (char)((value >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string image;
    size_t nodesKept;
  } cases[] = {
      {"negative count", withWord(0, -1), 0},
      {"other version", withWord(4, 100001000), 0},
      {"shorter than a header", archive.substr(0, 100), 0},
      // Cut inside the fourth node (the recycle bin's formula record).
      {"truncated", archive.substr(0, archive.size() - 10), 4},
  };
  for (const Case& c : cases) {
    CFormulaKindTree back("技术指标", 1);
    TreeResolver self = [&](const CString&) { return &back; };
    EXPECT_EQ(0, ReadTreeImage(c.image, self, engine_.formulas, 0)) << c.what;
    EXPECT_EQ(c.nodesKept, back.Nodes().size()) << c.what;
  }
}

TEST_F(TreeFileTest, EmptyTreeLeavesTheFileAlone) {
  CFormulaKindTree tree("技术指标", 1);
  Fill(tree);
  ASSERT_EQ(1, tree.SaveTree(folder_.c_str()));
  std::string before, after;
  ASSERT_TRUE(ReadFileBytes(tree.FilePath(folder_.c_str()), before));
  CFormulaKindTree empty("技术指标", 1);
  EXPECT_EQ(0, empty.SaveTree(folder_.c_str()));
  ASSERT_TRUE(ReadFileBytes(tree.FilePath(folder_.c_str()), after));
  EXPECT_EQ(before, after);
}

}  // namespace
