// The kind tabs and their copies of the kind trees, the report list that
// reports double clicks, and the header menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formulary/manager/ManagerLists.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {
namespace pt = platform::test;
using namespace formulary_test;

// A top-level window that keeps the messages the lists send it.
class Recorder : public CWnd {
 public:
  struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  Recorder() { CreateEx(0, AfxRegisterWndClass(0), "lists", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
  ~Recorder() override { DestroyWindow(); }
  std::vector<Sent> sent;
  std::vector<std::string> menuItems;  // of the pop-up menus opened for this window
  // The messages stay in the order of their arrival, so a test can count one kind here and still
  // look at the last one with sent.back().
  int Count(UINT message) const {
    return (int)std::count_if(sent.begin(), sent.end(), [message](const Sent& s) { return s.message == message; });
  }

 protected:
  // Three kinds of message are recorded, and each still goes on to the base class. The menu texts
  // are read while a pop-up opens, because that is when its items are complete and the handle is
  // certain to be valid.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgCompileErrors || message == kMsgEditFormula ||
        message == RegisteredMessage(MessageId::CompileData))
      sent.push_back({message, wParam, lParam});
    if (message == WM_INITMENUPOPUP) {
      HMENU menu = (HMENU)wParam;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        menuItems.push_back(text);
      }
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ManagerLists : public OwnLibraryTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("lists")); }
  // Name and kind must be set before GetKey is called, because the map stores the value under the
  // key of that moment. The map holds the value afterwards, and the returned pointer is only for
  // comparing and for building tree nodes.
  CExpValue* Add(const char* name, DWORD style, BYTE kind = KIND_TECHNICAL) {
    CExpression* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->m_strText = "C;";
    formula->AddStyle(style);
    CExpValue* value = new CExpValue(formula);
    Library().formulas->AddValue(formula->GetKey(), value);
    return value;
  }
};

std::vector<std::string> Paths(const CFormulaKindTree& tree) {
  std::vector<std::string> out;
  const auto& nodes = tree.Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    std::string path = nodes[i].text.GetString();
    // The nodes lie in a flat vector and refer to their parent by index, with -1 for a top node.
    // Walking up and putting each text in front gives paths such as "技术指标/G/FAV".
    for (int p = nodes[i].parent; p >= 0; p = nodes[p].parent)
      path = std::string(nodes[p].text.GetString()) + "/" + path;
    out.push_back(path);
  }
  return out;
}

TEST_F(ManagerLists, CopiesFollowTheFillStyle) {
  CFormulaKindTree source("技术指标", 1);
  // The helper returns the new node's index, which the following calls pass as the parent. A node
  // must therefore be added before its children.
  auto node = [&](int parent, const char* text, BYTE type, CValue* value = nullptr) {
    TreeNodeRecord record;
    record.text = text;
    record.type = type;
    record.value = value;
    return source.AddNode(parent, record);
  };
  int root = node(-1, "技术指标", TREE_NODE_ROOT);
  int group = node(root, "G", TREE_NODE_GROUP);
  node(group, "FAV", TREE_NODE_FORMULA, Add("FAV", STYLE_FAVOURITE));
  node(group, "OWN", TREE_NODE_FORMULA, Add("OWN", STYLE_EDITOR_SAVED));
  node(root, "PLAIN", TREE_NODE_FORMULA, Add("PLAIN", 0));
  // A formula the map does not hold is never copied.
  auto* stray = new CExpression;
  stray->SetName("STRAY");
  stray->m_cKind = KIND_TECHNICAL;
  // No map takes this value, so the test owns it and frees it itself.
  std::unique_ptr<CExpValue> strayValue = std::make_unique<CExpValue>(stray);
  node(root, "STRAY", TREE_NODE_FORMULA, strayValue.get());
  int bin = node(-1, kRecycleBinName, TREE_NODE_ROOT);
  // GONE is in the formula map, unlike STRAY, so only its place under the recycle bin can keep it
  // out of the copies.
  node(bin, "GONE", TREE_NODE_FORMULA, Add("GONE", 0));

  // The table shows what each bit does. 0x80000 leaves out the groups, so FAV moves directly under
  // the root; 0x1 added to it keeps favourites and 0x20 keeps self-made formulas. 0x100000 leaves
  // out the root instead, so G and PLAIN become top nodes.
  struct Case {
    DWORD style;
    std::vector<std::string> paths;
  } cases[] = {
      {0, {"技术指标", "技术指标/G", "技术指标/G/FAV", "技术指标/G/OWN", "技术指标/PLAIN"}},
      {0x80000, {"技术指标", "技术指标/FAV", "技术指标/OWN", "技术指标/PLAIN"}},
      {0x80001, {"技术指标", "技术指标/FAV"}},
      {0x80020, {"技术指标", "技术指标/OWN"}},
      {0x100000, {"G", "G/FAV", "G/OWN", "PLAIN"}},
  };
  for (const Case& c : cases) {
    // A new target is needed for each case, since a copy without 0x20000 is added to whatever the
    // target already holds.
    CFormulaKindTree into("", 0);
    CopyTreeWithStyle(source, into, c.style, 0, Library().formulas);
    EXPECT_EQ(c.paths, Paths(into)) << std::hex << c.style;
  }
  // 0x20000 empties the target first; without it the copy is appended.
  CFormulaKindTree into("", 0);
  CopyTreeWithStyle(source, into, 0x80001, 0, Library().formulas);
  CopyTreeWithStyle(source, into, 0x80001, 0, Library().formulas);
  // One copy with 0x80001 consists of two nodes, the root and FAV, so two copies make 4. The style
  // 0xA0001 is the same with 0x20000 added, which clears those four first and leaves 2.
  EXPECT_EQ(4u, into.Nodes().size());
  CopyTreeWithStyle(source, into, 0xA0001, 0, Library().formulas);
  EXPECT_EQ(2u, into.Nodes().size());
  // A value filters as the style does; groups it leaves empty can go.
  CFormulaKindTree filtered("", 0);
  // Here the style is 0 and the fourth argument filters: only formulas with that style bit are
  // copied. FAV and PLAIN drop out, while the root and the group are kept.
  CopyTreeWithStyle(source, filtered, 0, STYLE_EDITOR_SAVED, Library().formulas);
  EXPECT_EQ((std::vector<std::string>{"技术指标", "技术指标/G", "技术指标/G/OWN"}), Paths(filtered));
  filtered.Clear();
  // No formula in the source carries this style, so the copy has only the root and an empty group.
  // RemoveEmptyGroups then takes the group away but leaves the root, although the root is empty
  // too.
  CopyTreeWithStyle(source, filtered, 0, STYLE_ARGUMENT, Library().formulas);
  EXPECT_EQ((std::vector<std::string>{"技术指标", "技术指标/G"}), Paths(filtered));
  filtered.RemoveEmptyGroups();
  EXPECT_EQ(std::vector<std::string>{"技术指标"}, Paths(filtered));
}

struct FakeConditions : ICombinedConditions {
  std::vector<std::string> names{"放量突破", "低价股"};
  int records[2] = {};
  int ConditionCount() const override { return (int)names.size(); }
  CString ConditionName(int index) const override { return names[(size_t)index].c_str(); }
  // The address of the record identifies the condition. The interface hands out a void pointer
  // from a const method, hence the cast, and nothing is written through it here.
  void* ConditionAt(int index) const override { return const_cast<int*>(&records[index]); }
  void DeleteCondition(int) override {}
  void ApplyCondition(int) override {}
};

TEST_F(ManagerLists, KindTabsFillTheirTreeByTab) {
  Add("MA2", STYLE_FAVOURITE);
  Add("MINE", STYLE_EDITOR_SAVED);
  Add("XG", 0, KIND_SELECTION);
  // The tabs copy the manager's kind trees and not the map itself, so the trees have to be loaded
  // again after formulas were added.
  manager->LoadKindTrees();
  Recorder owner;
  CExpTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), &owner, 77));
  ASSERT_NE(nullptr, tabs.GetTree());
  EXPECT_EQ(1001, tabs.GetTree()->GetDlgCtrlID());
  std::vector<std::string> names;
  for (int i = 0; i < tabs.GetItemCount(); ++i) names.push_back(TabText(tabs.GetSafeHwnd(), i));
  EXPECT_EQ((std::vector<std::string>{"公式组", "所有", "常用", "自编"}), names);

  FakeConditions conditions;
  tabs.SetConditions(&conditions);
  tabs.SetKindRoots(KIND_TECHNICAL | KIND_SELECTION, true, true);
  HWND tree = tabs.GetTree()->GetSafeHwnd();
  std::vector<std::string> paths = TreePaths(tree);
  // The next checks read fixed positions, so a shorter list must end the test here. Six is the
  // least possible: the current selection, the conditions' root with its two entries, and the two
  // kind roots.
  ASSERT_GE(paths.size(), 6u);
  EXPECT_EQ("当前<基本面/行情>选股", paths[0]);
  EXPECT_EQ("组合条件", paths[1]);
  EXPECT_EQ("组合条件/放量突破", paths[2]);
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "技术指标/MINE"));
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "条件选股/XG"));
  EXPECT_EQ(paths.end(), std::find(paths.begin(), paths.end(), "回收站")) << "never the recycle bin";
  // An item of a condition yields the address of its record, while a formula's item yields null,
  // so callers can use the result to tell the two apart.
  EXPECT_EQ(&conditions.records[1], tabs.ConditionOfItem(FindTreeItem(tree, "低价股")));
  EXPECT_EQ(nullptr, tabs.ConditionOfItem(FindTreeItem(tree, "MINE")));
  EXPECT_EQ(FindTreeItem(tree, "当前<基本面/行情>选股"), tabs.GetTree()->GetSelectedItem());

  // A click on "自编" fills the tree with the self-made formulas alone.
  CRect tab;
  tabs.GetItemRect(3, &tab);
  // A real click is used because setting the current tab from code sends no change notification,
  // and the tree is filled in answer to that notification.
  pt::Click(tabs.GetSafeHwnd(), tab.CenterPoint().x, tab.CenterPoint().y);
  pt::Pump();
  EXPECT_EQ(3, tabs.GetCurSel());
  // This is the group-free, self-made style from the copying test: 0x80000 leaves out the groups
  // and 0x20 keeps MINE, while the favourite MA2 disappears.
  EXPECT_EQ(0x80020u, tabs.LastFillStyle());
  paths = TreePaths(tree);
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "技术指标/MINE"));
  EXPECT_EQ(paths.end(), std::find(paths.begin(), paths.end(), "技术指标/MA2"));
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "组合条件/低价股")) << "the roots stay";

  // A tab control of a template is set up when it is subclassed: the tree
  // stands just below the tab row.
  HWND plain = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner.GetSafeHwnd(), nullptr,
                              nullptr, nullptr);
  CExpTabCtrl subclassed;
  ASSERT_TRUE(subclassed.SubclassWindow(plain));
  ASSERT_NE(nullptr, subclassed.GetTree());
  CRect row, place;
  subclassed.GetItemRect(0, &row);
  subclassed.GetTree()->GetWindowRect(&place);
  // GetWindowRect gives screen coordinates, but the tab row is measured in the control's client
  // coordinates, so the rectangle is converted before the two are compared.
  subclassed.ScreenToClient(&place);
  // The tree starts one pixel above the lower edge of the tab row, so the two overlap by that
  // pixel.
  EXPECT_EQ(row.bottom - 1, place.top);
  subclassed.DestroyWindow();
  EXPECT_EQ(nullptr, subclassed.GetTree()) << "the tree goes first";
}

TEST_F(ManagerLists, TheReportListReportsDoubleClicksWithTheItemsData) {
  Recorder owner;
  CBaseListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 200), &owner, 5));
  CImageList* images = list.GetImageList(LVSIL_SMALL);
  ASSERT_NE(nullptr, images) << "an empty image list stands in for a missing bitmap";
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
  EXPECT_EQ(16, cx);
  EXPECT_EQ(4, ImageList_GetImageCount(images->GetSafeHandle())) << "bitmap 133 of the library";
  // The tick states of the check trees: none, unticked, ticked, partly.
  ASSERT_NE(nullptr, FormulaStateImages());
  EXPECT_EQ(4, ImageList_GetImageCount(FormulaStateImages()));
  DWORD extended = list.GetExtendedStyle();
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(extended & LVS_EX_HEADERDRAGDROP);

  for (int i = 0; i < 4; ++i) list.InsertColumn(i, "列", LVCFMT_LEFT, 80);
  list.InsertItem(0, "first");
  list.InsertItem(1, "second");
  // Only the second row is given data, so the value 4242 in the message proves that the double
  // click was matched to its row.
  list.SetItemData(1, 4242);
  CRect row;
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  pt::DoubleClick(list.GetSafeHwnd(), row.left + 10, row.CenterPoint().y);
  pt::Pump();
  ASSERT_EQ(1, owner.Count(kMsgCompileErrors));
  // The item's data travels in lParam, and wParam is 0. The owner therefore gets the data and not
  // the row number.
  EXPECT_EQ(0u, owner.sent[0].wParam);
  EXPECT_EQ(4242, owner.sent[0].lParam);

  // Mode 0: the column menu from the third column on.
  ASSERT_TRUE(list.AttachHeader(0));
  HWND header = list.GetHeaderCtrl()->GetSafeHwnd();
  // A pop-up menu runs its own message loop, so the click would not return. The handler closes
  // each menu with Esc and chooses nothing.
  pt::SetModalHandler([](HWND) { pt::Key(VK_ESCAPE); });
  for (int column = 0; column < 3; ++column) {
    CRect item;
    Header_GetItemRect(header, column, &item);
    pt::Click(header, item.CenterPoint().x, item.CenterPoint().y, 1);
    pt::Pump();
  }
  pt::SetModalHandler({});
  // Three headers are clicked but one message arrives, with the column index 2 in lParam. The menu
  // was opened only once as well, as the list of three texts shows.
  ASSERT_EQ(1, owner.Count(RegisteredMessage(MessageId::CompileData))) << "not for the first two columns";
  EXPECT_EQ(10u, owner.sent.back().wParam);
  EXPECT_EQ(2, owner.sent.back().lParam);
  EXPECT_EQ((std::vector<std::string>{"增加新列", "编辑本列", "删除本列"}), owner.menuItems);
  list.DestroyWindow();
  EXPECT_EQ(nullptr, list.GetHeaderEx()) << "the header object goes with the list";
}

// The host's table is nested: the name "联动分析" leads to a map from command number to text. Without
// that entry, or with an empty inner map, the function answers false and builds no menu.
TEST_F(ManagerLists, TheLinkedAnalysisMenuHoldsTheHostsTexts) {
  CString a("沪市联动"), other("期货联动"), top("联动设置");
  CMapWordToPtr texts;
  CMapStringToPtr strings;
  CMenu menu;
  EXPECT_FALSE(BuildLinkedAnalysisMenu(&strings, menu)) << "no table";
  strings.SetAt("联动分析", &texts);
  EXPECT_FALSE(BuildLinkedAnalysisMenu(&strings, menu)) << "an empty table";
  texts.SetAt(11223, &a);
  texts.SetAt(11265, &other);
  ASSERT_TRUE(BuildLinkedAnalysisMenu(&strings, menu));
  // The two commands fall into different submenus: 11223 goes under "A股" and 11265 under "其他".
  // Submenus without a text do not appear, so there are just two.
  ASSERT_EQ(2, menu.GetMenuItemCount());
  CString label;
  menu.GetMenuString(0, label, MF_BYPOSITION);
  EXPECT_EQ("A股", std::string(label.GetString()));
  menu.GetMenuString(1, label, MF_BYPOSITION);
  EXPECT_EQ("其他", std::string(label.GetString()));
  EXPECT_EQ(11265u, menu.GetSubMenu(1)->GetMenuItemID(0));
  // The same menu object is used again, so the finished menu is destroyed before the next one is
  // built in it.
  menu.DestroyMenu();
  texts.SetAt(11271, &top);
  ASSERT_TRUE(BuildLinkedAnalysisMenu(&strings, menu));
  // Command 11271 belongs to no submenu. It stands directly in the menu at position 0, in front of
  // the submenus, although its number is the highest.
  EXPECT_EQ(11271u, menu.GetMenuItemID(0));
  menu.DestroyMenu();

  // Mode 1 on any column, with the host's map.
  Library().hostStringMap = &strings;
  Recorder owner;
  CBaseListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 200), &owner, 5));
  list.InsertColumn(0, "代码", LVCFMT_LEFT, 80);
  ASSERT_TRUE(list.AttachHeader(1));
  HWND header = list.GetHeaderCtrl()->GetSafeHwnd();
  pt::SetModalHandler([](HWND) { pt::Key(VK_ESCAPE); });
  CRect item;
  Header_GetItemRect(header, 0, &item);
  pt::Click(header, item.CenterPoint().x, item.CenterPoint().y, 1);
  pt::Pump();
  pt::SetModalHandler({});
  // The map is a local variable of this test, so the library's pointer to it is withdrawn as soon
  // as the menu has been shown.
  Library().hostStringMap = nullptr;
  ASSERT_EQ(1, owner.Count(RegisteredMessage(MessageId::CompileData)));
  EXPECT_EQ(0, owner.sent.back().lParam);
  // Only the top level is recorded, because Esc closes the menu before a submenu opens: first the
  // direct command, then the titles of the two submenus.
  EXPECT_EQ((std::vector<std::string>{"联动设置", "A股", "其他"}), owner.menuItems);
}

}  // namespace

namespace {

// The host lends its image list: every formula tree shows its icons.
class HostImages : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
    // The image list is lent before the library is opened, because the manager's trees are checked
    // straight afterwards, without a further call that would hand it to them.
    Library().hostImageList = &images;
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("images"));
  }
  CImageList images;
};

TEST_F(ManagerLists, TheKindTabsTreeTellsTheHolderOfEveryPick) {
  CExpValue* mine = Add("MINE", STYLE_EDITOR_SAVED);
  manager->LoadKindTrees();
  Recorder owner;
  CExpTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), &owner, 77));
  FakeConditions conditions;
  tabs.SetConditions(&conditions);
  tabs.SetKindRoots(KIND_TECHNICAL, false, true);
  EXPECT_EQ(kTreeModeKinds, tabs.GetTree()->GetMode());
  HWND tree = tabs.GetTree()->GetSafeHwnd();
  // Each row pairs a tree item with the code and data its holder must receive: the expression for
  // a formula, the record's address for a condition, and the node record for anything else.
  struct Case {
    const char* item;
    WPARAM code;
    LPARAM data;
  } cases[] = {
      {"MINE", kTreePickFormula, (LPARAM)mine->GetExpression()},
      {"低价股", kTreePickUnion, (LPARAM)&conditions.records[1]},
      {"技术指标", kTreePickOther, (LPARAM)tabs.GetTree()->NodeOfItem(FindTreeItem(tree, "技术指标"))},
  };
  for (const Case& c : cases) {
    // Earlier picks and the filling of the tree may have sent messages, so the log is emptied to
    // make the count of 1 refer to this selection alone.
    owner.sent.clear();
    HTREEITEM item = FindTreeItem(tree, c.item);
    ASSERT_NE(nullptr, item) << c.item;
    tabs.GetTree()->SelectItem(item);
    ASSERT_EQ(1, owner.Count(kMsgEditFormula)) << c.item;
    EXPECT_EQ(c.code, owner.sent.back().wParam) << c.item;
    EXPECT_EQ(c.data, owner.sent.back().lParam) << c.item;
  }
  // The expected value came from the tree itself. Without this check, a null node would equal a
  // null in the message and the last case would pass with no data at all.
  EXPECT_NE(0, cases[2].data) << "a root has its node record";
  tabs.DestroyWindow();
}

TEST_F(HostImages, TheFormulaTreesTakeTheHostsImageList) {
  ASSERT_EQ(images.GetSafeHandle(), FormulaTreeImages());
  // The handles must be equal, so the trees share the host's list and hold no copies. The host's
  // list has to live as long as the trees show icons from it.
  for (int tab = 0; tab < kKindTabCount; ++tab)
    EXPECT_EQ((LRESULT)images.GetSafeHandle(), manager->GetTreeView(tab)->SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL))
        << tab;
  Recorder owner;
  CExpTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 250), &owner, 77));
  // The tree inside a tab control is created outside the manager, so it has to pick up the host's
  // list on its own.
  EXPECT_EQ((LRESULT)images.GetSafeHandle(), tabs.GetTree()->SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL));
  tabs.DestroyWindow();
}

}  // namespace
