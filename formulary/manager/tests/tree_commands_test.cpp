// What the user does in a kind tree of the manager (linked in): new groups,
// expanding, the requests to the manager, the frequently-used mark, and the
// two-stage deletion through the recycle bin with the formula map, the tree
// file and the editor's password gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/NotesDlg.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "quotation/controls/dialogs/SheetBases.h"

namespace {
namespace pt = platform::test;
using formulary_test::TreePaths;

// The code drives a kind tree view through window messages, keys and mouse input and compares the
// outcome with the labels shown in the control, the library's formula map and what the host or a
// parent window was told. The fixture fills a library of its own with MA and KDJ, shows the first
// tab's tree and answers message boxes from a member that a test can switch between commands.
// Dialogs and menus run their own message loops, so their handler has to be in place before the
// command that opens them. A test that changes the tree model directly refreshes the views before
// it looks items up by path. Small window classes stand in for a tree's parent or for the source
// of a foreign drag and record what reaches them.
struct Box {
  std::string text, caption;
  UINT type;
};

// Each password prompt from now on is counted in *asks and answered with
// *password (OK), or cancelled while *password is empty.
void AnswerPasswordPrompts(const std::string* password, int* asks) {
  // The handler keeps the two pointers, not copies: a test changes the answer between steps by
  // assigning its string, and both variables must live as long as the handler is installed.
  pt::SetModalHandler([password, asks](HWND modal) {
    // A call without a window, or for a dialog without the entry field, is neither counted nor
    // answered.
    if (!modal || !GetDlgItem(modal, IDC_ENTRY)) return;
    ++*asks;
    if (!password->empty()) SetDlgItemText(modal, IDC_ENTRY, password->c_str());
    // Posted, not sent, so that the handler returns to the dialog's own loop before the dialog
    // closes.
    PostMessage(modal, WM_COMMAND, password->empty() ? IDCANCEL : IDOK, 0);
  });
}

// The fixture's state is shared with its message box handler: the handler reads answer afresh for
// each box and appends to asked, so a test may change the one and clear the other between
// commands.
class TreeCommands : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // A fatal failure inside OpenOwnLibrary ends just that function; the macro passes it on and
    // leaves SetUp before manager is used.
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("tree"));
    ma = AddFormula("MA", "");
    AddFormula("KDJ", "");
    // The order matters: the load gives the formulas just added their nodes under 技术指标, and the
    // refresh then brings those nodes into the control, where the tests look them up.
    manager->LoadKindTrees();
    manager->RefreshTreeViews();
    view = manager->GetTreeView(0);
    tree = manager->GetTab(0);
    pt::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT type) {
      asked.push_back({text, caption, type});
      return answer;
    });
  }
  // The map's keys here are the formula's name behind a "1", so MA is found as "1MA". A formula in
  // the recycle bin still counts as present; it leaves the map when it is deleted for good.
  bool InMap(const char* key) {
    CValue* found = nullptr;
    return Library().formulas->Lookup(key, found) != 0;
  }
  std::vector<std::string> Paths() { return TreePaths(view->GetSafeHwnd()); }
  // The whole path has to match, including any text after the name: an item labelled "EMA  均线" is
  // not found as "技术指标/G1/EMA".
  bool Shows(const std::string& path) {
    std::vector<std::string> paths = Paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }
  // Selects the item of a path like "回收站/MA".
  void Select(const std::string& path) {
    // Walks down one level per path part. For "回收站/MA" the first round takes "回收站", leaves "MA" in
    // rest and moves along the roots to the bin; the second looks for "MA" among the bin's
    // children, and the empty rest ends the loop. When the siblings run out without a match, item
    // becomes null.
    HTREEITEM item = nullptr;
    std::string rest = path;
    for (HTREEITEM at = view->GetRootItem(); at && !rest.empty();) {
      std::string part = rest.substr(0, rest.find('/'));
      rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
      while (at && std::string(view->GetItemText(at).GetString()) != part) at = view->GetNextSiblingItem(at);
      item = at;
      if (at && !rest.empty()) at = view->GetChildItem(at);
    }
    // A fatal assertion in a helper leaves the helper alone: the test is marked as failed but runs
    // on with the selection it had before.
    ASSERT_NE(nullptr, item) << path;
    view->SelectItem(item);
  }
  // A command as a menu sends it, with the id alone in wParam. SendMessage returns after the tree
  // has handled it, including any dialog or message box on the way, so answers must be arranged
  // beforehand.
  void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  // The name entry answers with name (OK), or is cancelled for "".
  void AnswerNameEntry(const std::string& name) {
    pt::SetModalHandler([this, name](HWND modal) {
      if (!modal || !GetDlgItem(modal, IDC_ENTRY)) return;
      char preset[64] = {};
      // The suggested text is read before the new name overwrites it; it and the caption are kept
      // for the test to check after the command has returned.
      GetDlgItemText(modal, IDC_ENTRY, preset, sizeof preset);
      entryPreset = preset;
      entryCaption = formulary_test::WindowText(modal);
      if (name.empty()) {
        PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      SetDlgItemText(modal, IDC_ENTRY, name.c_str());
      PostMessage(modal, WM_COMMAND, IDOK, 0);
    });
  }

  // The right button on the item of path; the menu it shows as its texts
  // ("-" for a separator, "*" after a checked entry), then closed by keys
  // (Escape when none are given).
  std::vector<std::string> RightClick(const std::string& path, std::vector<UINT> keys = {}) {
    // The item is selected just to bring it into view and get its rectangle. The selection is then
    // cleared, so that an item selected afterwards was selected by the right click itself.
    Select(path);
    RECT rect{};
    view->GetItemRect(view->GetSelectedItem(), &rect, TRUE);
    view->SelectItem(nullptr);
    std::vector<std::string> shown;
    bool seen = false;
    if (keys.empty()) keys.push_back(VK_ESCAPE);
    // The lambda refers to locals of this function, so it must not stay installed after the
    // return; the empty handler set below removes it, along with any handler the test had
    // installed earlier.
    pt::SetModalHandler([&](HWND) {
      CMenu* menu = CQelMenu::TrackingMenu();
      // The handler can be called more than once while the menu is open. The flag keeps the
      // entries from being listed twice and the keys from being pressed twice.
      if (!menu || seen) return;
      seen = true;
      for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        // A separator has the id 0, which is why it has no text to fetch and is listed as "-".
        UINT id = menu->GetMenuItemID((int)i);
        CString text;
        if (id) menu->GetMenuString(id, text, MF_BYCOMMAND);
        std::string entry = id ? text.GetString() : "-";
        if (id && (menu->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED)) entry += "*";
        shown.push_back(entry);
      }
      for (UINT key : keys) pt::Key(key);
    });
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // The point is in client coordinates, as mouse messages need it. When no menu comes up, the
    // handler never fills the list and the result is empty, which is what the tests expect for a
    // formula in a host tree.
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    view->SendMessage(WM_RBUTTONUP, 0, at);
    pt::SetModalHandler({});
    pt::Pump();
    return shown;
  }
  // The bin holds a formula OLD and a group G2 with a copy of KDJ.
  void FillRecycleBin() {
    AddFormula("OLD", "");
    manager->LoadKindTrees();
    tree = manager->GetTab(0);
    int bin = tree->FindRoot(kRecycleBinName);
    // Parent 0 is the first root, 技术指标, where the load has put OLD. The bin's index is looked up
    // again after the move instead of being carried across a change of the node list.
    tree->MoveToEnd(tree->FindChild(0, "OLD", TREE_NODE_FORMULA), bin);
    bin = tree->FindRoot(kRecycleBinName);
    TreeNodeRecord group;
    group.text = "G2";
    group.type = TREE_NODE_GROUP;
    // AddNode returns the index of the new group, which becomes the parent of the next node. That
    // node is a copy: KDJ stays under 技术指标 as well, and both nodes stand for the same formula.
    int g2 = tree->AddNode(bin, group);
    tree->AddNode(g2, tree->Nodes()[(size_t)tree->FindChild(0, "KDJ", TREE_NODE_FORMULA)]);
    manager->RefreshTreeViews();
  }
  // The message carries no state of Shift or Ctrl. A test that needs them holds them down with
  // pt::KeyDown first and pumps, so that the key state is up to date when the tree asks for it.
  void Key(UINT key) { view->SendMessage(WM_KEYDOWN, key, 1); }
  // The screen point in the middle of the label of path.
  POINT LabelPoint(const std::string& path) {
    // Leaves path selected as a side effect. Selecting also scrolls the item into view, and a tree
    // control gives a rectangle only for an item that can be seen.
    Select(path);
    RECT rect{};
    view->GetItemRect(view->GetSelectedItem(), &rect, TRUE);
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(view->GetSafeHwnd(), &at);
    return at;
  }
  // Presses the left button on path, moves to `to` and lets go there (or
  // presses Esc first).
  void Drag(const std::string& path, POINT to, bool escape = false) {
    // A click below the items first, so that the press is no double click.
    RECT client{};
    view->GetClientRect(&client);
    pt::Click(view->GetSafeHwnd(), client.right - 2, client.bottom - 2);
    POINT from = LabelPoint(path);
    // With the selection cleared, whatever is selected after the drag was selected by the press or
    // by the drop, not by the lookup of the label.
    view->SelectItem(nullptr);
    pt::MouseDown(from.x, from.y);
    pt::Pump();
    // The first move takes the pointer well off the label, because a drag begins only once it has
    // left it; the second goes to the target.
    pt::MouseMove(from.x, from.y + 40);
    pt::MouseMove(to.x, to.y);
    pt::Pump();
    // Esc comes while the button is still down, so the release below arrives when the drag is
    // already over.
    if (escape) {
      pt::Key(VK_ESCAPE);
      pt::Pump();
    }
    pt::MouseUp(to.x, to.y);
    pt::Pump();
  }

  // The map value of MA, which belongs to the library. Once MA is deleted for good the pointer
  // serves merely as an address to compare or search for.
  CExpValue* ma = nullptr;
  CFormulaTreeView* view = nullptr;
  // The model behind view. Nodes added or moved here directly appear in the control after
  // RefreshTreeViews.
  CFormulaKindTree* tree = nullptr;
  // Grows over the whole test unless cleared, so an index counts the boxes of all earlier commands
  // too.
  std::vector<Box> asked;
  int answer = IDYES;
  // Written by the handler of AnswerNameEntry when a name entry opens; otherwise they keep what
  // the last one left.
  std::string entryPreset, entryCaption;
};

TEST_F(TreeCommands, DeletingAFormulaMovesItToTheRecycleBinAndDeletingItThereRemovesIt) {
  // No leaves everything as it was.
  answer = IDNO;
  Select("技术指标/MA");
  // the 删除 button's press and double click ask nothing, its click asks
  HWND button = ::GetDlgItem(manager->GetSafeHwnd(), IDC_MAN_DELETE);
  ASSERT_NE(nullptr, button);
  // The high word of wParam holds the button's notification. BN_CLICKED is 0, so the bare id sent
  // further down counts as a click too, while these three are other codes and must not start a
  // deletion.
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    manager->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAN_DELETE, notice), (LPARAM)button);
  EXPECT_TRUE(asked.empty());
  manager->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAN_DELETE, BN_CLICKED), (LPARAM)button);
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("您真的确定删除公式\"MA\"？(将删除到公式回收站里)", asked[0].text);
  EXPECT_EQ("提示：", asked[0].caption);
  // The second button is the default, so pressing Enter at the question means No.
  EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), asked[0].type);
  EXPECT_TRUE(Shows("技术指标/MA"));

  answer = IDYES;
  manager->SendMessage(WM_COMMAND, IDC_MAN_DELETE, 0);
  EXPECT_FALSE(Shows("技术指标/MA"));
  EXPECT_TRUE(Shows("回收站/MA"));
  EXPECT_TRUE(Shows("技术指标/KDJ"));
  EXPECT_TRUE(InMap("1MA")) << "the bin keeps the formula in the map";

  // The tree file keeps the recycle bin with its formula.
  manager->SaveKindTrees();
  // The reload has to take MA's place from the file. A formula the file did not mention would come
  // back under its kind's root, as a newly added one does.
  manager->LoadKindTrees();
  manager->RefreshTreeViews();
  EXPECT_TRUE(Shows("回收站/MA"));
  EXPECT_FALSE(Shows("技术指标/MA"));

  Select("回收站/MA");
  Command(kTreeDeleteCommand);
  // The third box of the test: the refused question was asked[0], the move to the bin asked[1],
  // and the permanent deletion is asked[2] with a text of its own.
  ASSERT_EQ(3u, asked.size());
  EXPECT_EQ("您真的确定删除公式\"MA\"？(公式回收站里的删除将是永久删除)", asked[2].text);
  EXPECT_FALSE(Shows("回收站/MA"));
  EXPECT_FALSE(InMap("1MA")) << "deleted for good";
  EXPECT_TRUE(InMap("1KDJ"));
}

TEST_F(TreeCommands, RootsAreNeverRemovedAndNothingHappensWithoutASelection) {
  std::vector<std::string> before = Paths();
  for (const char* root : {"技术指标", "回收站"}) {
    Select(root);
    // RemoveItem is called directly with both values of its flag, false being the removal for
    // good. A root is refused either way, and the empty list of boxes below shows that no question
    // was asked about it.
    EXPECT_FALSE(view->RemoveItem(view->GetSelectedItem(), true)) << root;
    EXPECT_FALSE(view->RemoveItem(view->GetSelectedItem(), false)) << root;
  }
  view->SelectItem(nullptr);
  Command(kTreeDeleteCommand);
  Command(kTreeDeleteGroupCommand);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(before, Paths());
}

TEST_F(TreeCommands, NewGroupsGoUnderTheRootOfTheSelectionSortedAndOnce) {
  // A formula is selected, not the root: the new group must still become a child of the kind's
  // root and not of MA.
  Select("技术指标/MA");
  AnswerNameEntry("ABC");
  Command(kTreeNewGroupCommand);
  EXPECT_EQ("新组", entryPreset);
  EXPECT_EQ("新建公式组", entryCaption);
  // Before the first child that sorts after it (the formulas stand in the
  // map's order).
  std::vector<std::string> expected = {"技术指标", "技术指标/ABC", "技术指标/MA", "技术指标/KDJ", "回收站"};
  EXPECT_EQ(expected, Paths()) << "sorted among the root's children";
  Select("技术指标/MA");
  AnswerNameEntry("LL");
  Command(kTreeNewGroupCommand);
  // The place is before the first child that sorts after the name. LL passes ABC and stops at MA,
  // which gives index 2 after the root and ABC. That KDJ would sort before LL does not matter,
  // because it stands behind MA.
  expected.insert(expected.begin() + 2, "技术指标/LL");
  EXPECT_EQ(expected, Paths());
  EXPECT_EQ(TREE_NODE_GROUP, tree->Nodes()[(size_t)tree->FindChild(0, "ABC", TREE_NODE_GROUP)].type);

  // A name used by a group or a root is refused with a notice.
  struct Case {
    // "abc" collides with ABC, so the comparison ignores case, while the notice quotes the name as
    // it was typed. The second case shows that names of roots are taken too.
    const char* name;
    const char* notice;
  } cases[] = {{"abc", "\"abc\"组名已经存在..."}, {"技术指标", "\"技术指标\"组名已经存在..."}};
  for (const Case& c : cases) {
    asked.clear();
    AnswerNameEntry(c.name);
    Command(kTreeNewGroupCommand);
    ASSERT_EQ(1u, asked.size()) << c.name;
    EXPECT_EQ(c.notice, asked[0].text);
    EXPECT_EQ(expected, Paths()) << c.name;
  }
  asked.clear();
  AnswerNameEntry("");
  Command(kTreeNewGroupCommand);
  EXPECT_EQ(expected, Paths()) << "cancelled";

  // Under the recycle bin's root when it is selected, and kept in the file.
  Select("回收站");
  AnswerNameEntry("OLD");
  Command(kTreeNewGroupCommand);
  EXPECT_TRUE(Shows("回收站/OLD"));
  manager->SaveKindTrees();
  manager->LoadKindTrees();
  manager->RefreshTreeViews();
  EXPECT_TRUE(Shows("技术指标/ABC"));
  EXPECT_TRUE(Shows("回收站/OLD"));
}

TEST_F(TreeCommands, AGroupGoesToTheBinWithItsFormulasAndFromThereWithThem) {
  // No group G1 exists yet: MoveFormulaToGroup creates it under the kind's root and puts MA into
  // it.
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  ASSERT_TRUE(Shows("技术指标/G1/MA"));
  Select("技术指标/G1");
  Command(kTreeDeleteGroupCommand);
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("您真的确定删除公式组\"G1\"？(将删除到公式回收站里)", asked[0].text);
  EXPECT_TRUE(Shows("回收站/G1/MA"));
  EXPECT_FALSE(Shows("技术指标/G1"));
  EXPECT_TRUE(InMap("1MA"));

  Select("回收站/G1");
  Command(kTreeDeleteGroupCommand);
  EXPECT_EQ("您真的确定删除公式组\"G1\"？(公式回收站里的删除将是永久删除)", asked[1].text);
  EXPECT_FALSE(Shows("回收站/G1"));
  // Deleting the group in the bin frees its formulas as well, since no node outside the bin shows
  // MA any more.
  EXPECT_FALSE(InMap("1MA"));
}

TEST_F(TreeCommands, AFormulaStillShownBeforeTheBinKeepsItsFormula) {
  // MA under its root and a copy of its node in the bin.
  TreeNodeRecord copy = tree->Nodes()[(size_t)tree->FindValue(ma)];
  tree->AddNode(tree->FindRoot(kRecycleBinName), copy);
  manager->RefreshTreeViews();
  Select("回收站/MA");
  Command(kTreeDeleteCommand);
  EXPECT_FALSE(Shows("回收站/MA"));
  EXPECT_TRUE(Shows("技术指标/MA"));
  EXPECT_TRUE(InMap("1MA")) << "still shown under 技术指标";

  // Deleted for good outside the bin (as Shift+Ctrl+Delete does), a group's
  // items leave the tree but their formulas stay in the map.
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  Select("技术指标/G1");
  EXPECT_TRUE(view->RemoveItem(view->GetSelectedItem(), false));
  EXPECT_FALSE(Shows("技术指标/G1"));
  EXPECT_FALSE(Shows("技术指标/G1/MA"));
  EXPECT_TRUE(InMap("1MA"));
}

TEST_F(TreeCommands, AFormulaThatLeavesTheMapLeavesEveryTree) {
  // MA twice in the bin and once in another kind's tree: the formula goes
  // when one of the bin's copies is deleted, and no tree keeps a node of it.
  int node = tree->FindValue(ma);
  // The record is copied before the move, while the index still stands for MA's node. Afterwards
  // one node is in the bin by the move and a second by the copy.
  TreeNodeRecord copy = tree->Nodes()[(size_t)node];
  tree->MoveToEnd(node, tree->FindRoot(kRecycleBinName));
  tree->AddNode(tree->FindRoot(kRecycleBinName), copy);
  CFormulaKindTree* other = manager->GetTab(1);
  // A node in another kind's tree does not keep the formula alive, unlike one that stands outside
  // the bin in its own tree. It has to go with the formula, or it would point to a freed value.
  other->AddNode(0, copy);
  manager->RefreshTreeViews();
  ASSERT_NE(-1, other->FindValue(ma));
  Select("回收站/MA");
  Command(kTreeDeleteCommand);
  EXPECT_FALSE(InMap("1MA"));
  EXPECT_EQ(-1, tree->FindValue(ma));
  EXPECT_EQ(-1, other->FindValue(ma));
  EXPECT_FALSE(Shows("回收站/MA"));
  EXPECT_TRUE(Shows("技术指标/KDJ"));
  manager->SaveKindTrees();  // writes no freed formula
}

TEST_F(TreeCommands, ARefusedPasswordKeepsTheFormulaWhereItIs) {
  AddFormula("PW", "abc");
  manager->LoadKindTrees();
  manager->RefreshTreeViews();
  ASSERT_NE(nullptr, manager->GetFormulaEditor(nullptr));
  std::string password;
  int passwordAsked = 0;
  pt::SetModalHandler([&](HWND modal) {
    if (!modal || !GetDlgItem(modal, IDC_ENTRY)) return;
    ++passwordAsked;
    if (password.empty()) {
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetDlgItemText(modal, IDC_ENTRY, password.c_str());
    PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  // The steps build on each other: the second moves PW into the bin, where the third and fourth
  // look for it. Each attempt raises the count by exactly one, so the password accepted for the
  // move is asked for again before the permanent deletion.
  struct Step {
    const char* select;
    const char* password;
    const char* shownAfter;
    bool inMapAfter;
  } steps[] = {
      {"技术指标/PW", "", "技术指标/PW", true},  // cancelled: not moved
      {"技术指标/PW", "abc", "回收站/PW", true},
      {"回收站/PW", "", "回收站/PW", true},  // cancelled: not deleted
      {"回收站/PW", "abc", nullptr, false},
  };
  int expectedAsks = 0;
  for (const Step& step : steps) {
    password = step.password;
    Select(step.select);
    Command(kTreeDeleteCommand);
    EXPECT_EQ(++expectedAsks, passwordAsked) << step.select << " " << step.password;
    // A null path means the formula is shown nowhere afterwards; its absence from the bin is
    // checked after the loop.
    if (step.shownAfter) {
      EXPECT_TRUE(Shows(step.shownAfter)) << step.select << " " << step.password;
    }
    EXPECT_EQ(step.inMapAfter, InMap("1PW")) << step.select << " " << step.password;
  }
  EXPECT_FALSE(Shows("回收站/PW"));
}

// The item's image follows the mark too (3 frequently used, 4 not), in the
// control and in the node the tree file keeps.
TEST_F(TreeCommands, TheFrequentlyUsedMarkTogglesTheStyleTheBoldStateTheImageAndTellsTheHost) {
  Library().changeCallback = &RecordChange;
  // The list of recorded changes is shared between tests, so entries of an earlier one are dropped
  // before anything is counted.
  g_changes.clear();
  Select("技术指标/MA");
  HTREEITEM item = view->GetSelectedItem();
  auto images = [&] {
    int image = -1, selected = -1;
    view->GetItemImage(item, image, selected);
    // An item's data is the index of its node plus one, so the subtraction leads back to the node:
    // data 1 means Nodes()[0].
    const TreeNodeRecord& node = view->GetDataTree()->Nodes()[view->GetItemData(item) - 1];
    return std::vector<int>{image, selected, node.image, node.selectedImage};
  };
  Command(kTreeFavouriteCommand);
  EXPECT_TRUE(ma->GetExpression()->IsStyle(STYLE_FAVOURITE));
  EXPECT_TRUE(view->GetItemState(item, TVIS_BOLD) & TVIS_BOLD);
  EXPECT_EQ((std::vector<int>{3, 3, 3, 3}), images());
  Command(kTreeFavouriteCommand);
  EXPECT_FALSE(ma->GetExpression()->IsStyle(STYLE_FAVOURITE));
  EXPECT_FALSE(view->GetItemState(item, TVIS_BOLD) & TVIS_BOLD);
  EXPECT_EQ((std::vector<int>{4, 4, 4, 4}), images());
  ASSERT_EQ(2u, g_changes.size());
  // Two toggles give exactly two calls with the same map value, '+' when the mark is set and '-'
  // when it is taken off.
  EXPECT_EQ(ma, g_changes[0].item);
  EXPECT_EQ('+', g_changes[0].op);
  EXPECT_EQ('-', g_changes[1].op);
  Select("技术指标");
  Command(kTreeFavouriteCommand);
  EXPECT_EQ(2u, g_changes.size()) << "a root is no formula";
  Library().changeCallback = nullptr;
}

// The host keeps its frequently used formulas by their map values: one
// deleted for good leaves the host's list first, while the value is still
// whole, so that no list keeps a value the library has freed.
TEST_F(TreeCommands, AFrequentlyUsedFormulaDeletedForGoodLeavesTheHostsListFirst) {
  Library().changeCallback = &RecordChange;
  Select("技术指标/MA");
  Command(kTreeFavouriteCommand);
  answer = IDYES;
  Command(kTreeDeleteCommand);
  ASSERT_TRUE(Shows("回收站/MA"));
  // The mark and the move to the bin lie before this line, so the single entry expected below can
  // come only from the permanent deletion.
  g_changes.clear();
  Select("回收站/MA");
  // the callback looks the value up as the host does, while it is there
  Library().changeCallback = [](void* item, int isNew, int, char op) {
    // Runs inside the delete command. If the formula left the map before the host was told, the
    // lookup would fail here; a check after the command could not see that order.
    CValue* found = nullptr;
    EXPECT_TRUE(Library().formulas->Lookup("1MA", found));
    EXPECT_EQ(item, found);
    return RecordChange(item, isNew, 0, op);
  };
  Command(kTreeDeleteCommand);
  ASSERT_FALSE(InMap("1MA"));
  ASSERT_EQ(1u, g_changes.size());
  EXPECT_EQ(ma, g_changes[0].item);
  EXPECT_EQ('-', g_changes[0].op);
  // a formula never marked goes without a word to the host
  g_changes.clear();
  Select("技术指标/KDJ");
  Command(kTreeDeleteCommand);
  Select("回收站/KDJ");
  Command(kTreeDeleteCommand);
  EXPECT_FALSE(InMap("1KDJ"));
  EXPECT_TRUE(g_changes.empty());
  Library().changeCallback = nullptr;
}

// The notes and parameter windows open on a formula deleted for good close
// with it: their 保存 and spins have no formula left to write into.
TEST_F(TreeCommands, TheNotesAndParameterWindowsOfAFormulaDeletedForGoodClose) {
  // Fetched while MA exists. The windows are attached to this expression, so after the move to the
  // bin it must still be the one they report.
  CExpression* formula = ma->GetExpression();
  ASSERT_EQ(1, manager->ShowFormulaNotes(formula));
  ASSERT_EQ(1, manager->ShowFormulaParams(formula));
  CDlgNotesAndEidolon* notes = manager->GetNotesAndEidolonDlg();
  CDlgNotesAndEidolon* params = manager->GetParamDialog();
  answer = IDYES;
  Select("技术指标/MA");
  Command(kTreeDeleteCommand);
  EXPECT_TRUE(notes->IsWindowVisible()) << "in the bin the formula is still there";
  EXPECT_EQ(formula, notes->GetAttached());
  Select("回收站/MA");
  Command(kTreeDeleteCommand);
  ASSERT_FALSE(InMap("1MA"));
  // Both windows are hidden and let go of the formula but are not destroyed, which is why they can
  // still be asked here. A pointer kept in one of them would outlive the formula.
  for (CDlgNotesAndEidolon* window : {notes, params}) {
    EXPECT_FALSE(window->IsWindowVisible()) << window->GetMode();
    EXPECT_EQ(nullptr, window->GetAttached()) << window->GetMode();
  }
}

TEST_F(TreeCommands, NewAndModifyGoToTheManagerForFormulasUnderAKindRoot) {
  Select("技术指标/MA");
  Command(kTreeModifyCommand);
  EXPECT_EQ(ma->GetExpression(), manager->GetEditRequest());
  ASSERT_NE(nullptr, manager->GetEditor());
  EXPECT_TRUE(manager->GetEditor()->IsWindowVisible());
  // Cancelling closes the editor, so that the next command starts from a closed one.
  manager->GetEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);

  Command(kTreeNewFormulaCommand);
  EXPECT_EQ(kEditNew, manager->GetEditor()->Session().mode);
  manager->GetEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);

  // In the recycle bin a formula is not modified.
  AddFormula("OLD", "");
  manager->LoadKindTrees();
  TreeNodeRecord old = tree->Nodes()[(size_t)tree->FindChild(0, "OLD", TREE_NODE_FORMULA)];
  // OLD now stands both under 技术指标 and in the bin. That it cannot be edited here therefore depends
  // on the place of the selected node, not on the formula.
  tree->AddNode(tree->FindRoot(kRecycleBinName), old);
  manager->RefreshTreeViews();
  Select("回收站/OLD");
  EXPECT_FALSE(view->IsEditableItem(view->GetSelectedItem()));
  Command(kTreeModifyCommand);
  // The request is still the one made for MA at the start; a modify command that went through
  // would have replaced it with OLD.
  EXPECT_EQ(ma->GetExpression(), manager->GetEditRequest()) << "no new request";
}

TEST_F(TreeCommands, ASelectionTellsTheManagerWhetherItHoldsAFormulaItMayActOn) {
  AddFormula("OLD", "");
  manager->LoadKindTrees();
  tree = manager->GetTab(0);
  TreeNodeRecord old = tree->Nodes()[(size_t)tree->FindChild(0, "OLD", TREE_NODE_FORMULA)];
  tree->AddNode(tree->FindRoot(kRecycleBinName), old);
  manager->RefreshTreeViews();
  // The expected states alternate from one selection to the next, so buttons left as they were
  // after the previous selection would fail.
  const struct {
    const char* path;
    bool buttons;
  } cases[] = {{"技术指标/MA", true}, {"技术指标", false}, {"技术指标/KDJ", true}, {"回收站/OLD", false}};
  for (const auto& c : cases) {
    Select(c.path);
    for (UINT id : {IDC_MAN_MODIFY, IDC_MAN_DELETE})
      EXPECT_EQ(c.buttons, manager->GetDlgItem(id)->IsWindowEnabled() != FALSE) << c.path << " " << id;
  }
}

// The export and import dialog's tree tells its parent each selection, a
// formula kept by a password only after the password.
class TicksParent : public CWnd {
 public:
  TicksParent() { CreateEx(0, AfxRegisterWndClass(0), "ticks", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0); }
  // The window is destroyed here and not left to the base class, so that messages sent during its
  // destruction still reach the override below.
  ~TicksParent() override { DestroyWindow(); }
  // Holds the node pointers as they were sent, without copying the records: they are good as long
  // as the tree they point into is left unchanged.
  std::vector<std::pair<WPARAM, const TreeNodeRecord*>> told;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInsertText) {
      told.push_back({wParam, reinterpret_cast<const TreeNodeRecord*>(lParam)});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(TreeCommands, TheTickTreeTellsItsParentTheSelectionAfterThePasswordOfAKeptFormula) {
  AddFormula("PW", "abc");
  manager->LoadKindTrees();
  tree = manager->GetTab(0);
  TicksParent parent;
  CFormulaTreeView ticks;
  ASSERT_TRUE(ticks.CreateView(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 300), &parent, 1001));
  ticks.SetMode(kTreeModeTicks);
  ticks.ShowTree(tree);
  std::string password;
  int asks = 0;
  AnswerPasswordPrompts(&password, &asks);
  // Finds a child of the first root by the start of its label, because text can follow the name.
  // "PW" would match "PW2" as well, so the names in the test must not begin alike.
  auto item = [&](const char* name) {
    HTREEITEM root = ticks.GetRootItem();
    for (HTREEITEM at = ticks.GetChildItem(root); at; at = ticks.GetNextSiblingItem(at))
      if (ticks.GetItemText(at).Find(name) == 0) return at;
    return (HTREEITEM) nullptr;
  };
  ASSERT_NE(nullptr, item("MA"));
  ASSERT_NE(nullptr, item("PW"));
  ticks.SelectItem(item("MA"));
  ASSERT_EQ(1u, parent.told.size());
  EXPECT_EQ(0u, parent.told[0].first);
  ASSERT_NE(nullptr, parent.told[0].second);
  EXPECT_EQ(ma, parent.told[0].second->value);
  ticks.SelectItem(item("PW"));
  EXPECT_EQ(1, asks);
  // The refusal is settled within SelectItem: when it returns, MA is selected again. Putting it
  // back neither tells the parent a second time nor asks for a password.
  EXPECT_EQ(1u, parent.told.size()) << "refused: not told";
  EXPECT_EQ(item("MA"), ticks.GetSelectedItem()) << "the old item again";
  password = "abc";
  ticks.SelectItem(item("PW"));
  EXPECT_EQ(2, asks) << "going back asked nothing";
  ASSERT_EQ(2u, parent.told.size());
  EXPECT_EQ(CString("PW"), FormulaOfNode(*parent.told[1].second)->GetName());
  // The handler points to the local password and counter, so it is removed before they go out of
  // scope.
  pt::SetModalHandler({});
  ticks.DestroyWindow();
}

TEST_F(TreeCommands, ExpandAndCollapseTakeTheSelectedBranchOrEveryRoot) {
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  // Selecting an item opens its ancestors but not the item itself, so the state read here is still
  // what the command left. For the same reason the root is checked after collapsing and not G1,
  // whose selection would open the root.
  auto expanded = [&](const std::string& path) {
    Select(path);
    return (view->GetItemState(view->GetSelectedItem(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  };
  // Without a selection the command takes every root; with one it takes the selected item and the
  // branch below it.
  view->SelectItem(nullptr);
  Command(kTreeExpandCommand);
  EXPECT_TRUE(expanded("技术指标/G1"));
  view->SelectItem(nullptr);
  Command(kTreeCollapseCommand);
  EXPECT_FALSE(expanded("技术指标"));
  Select("技术指标");
  Command(kTreeExpandCommand);
  EXPECT_TRUE(expanded("技术指标"));
  EXPECT_TRUE(expanded("技术指标/G1")) << "the branch below too";
}

TEST_F(TreeCommands, TheRightButtonShowsTheMenuOfTheItemsKindAndPlace) {
  FillRecycleBin();
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  // The style is set on the formula directly and not by the command, so the check mark in the menu
  // has to come from the style.
  ma->GetExpression()->AddStyle(STYLE_FAVOURITE);
  using Lines = std::vector<std::string>;
  struct Case {
    const char* path;
    Lines menu;
  } cases[] = {
      {"技术指标/G1/MA", {"展开", "折叠", "-", "新建公式", "修改公式", "-", "删除公式", "-", "常用指标*"}},
      {"技术指标/KDJ", {"展开", "折叠", "-", "新建公式", "修改公式", "-", "删除公式", "-", "常用指标"}},
      {"技术指标/G1", {"展开", "折叠", "-", "新建公式", "删除公式组"}},
      {"技术指标", {"新建公式组", "展开", "折叠"}},
      {"回收站", {"展开", "折叠"}},
      {"回收站/OLD", {"删除公式"}},
      {"回收站/G2", {"展开", "折叠", "-", "删除公式组"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.menu, RightClick(c.path)) << c.path;
    std::string path = c.path;
    // The expected label is the last part of the path: "G1" for "技术指标/G1", and the whole string
    // for a root, which has no slash.
    EXPECT_EQ(path.substr(path.find('/') == std::string::npos ? 0 : path.rfind('/') + 1),
              std::string(view->GetItemText(view->GetSelectedItem()).GetString()))
        << "the item is selected";
  }

  // A tree in a host window offers 展开 and 折叠 off formulas only.
  view->SetMode(kTreeModeHost);
  EXPECT_EQ(Lines({"展开", "折叠"}), RightClick("技术指标/G1"));
  EXPECT_EQ(Lines(), RightClick("技术指标/KDJ"));
  view->SetMode(kTreeModeTicks);
  EXPECT_EQ(Lines(), RightClick("技术指标"));
  view->SetMode(kTreeModeKind);

  // A chosen entry comes to the tree as its command.
  EXPECT_EQ(Lines({"删除公式"}), RightClick("回收站/OLD", {VK_DOWN, VK_RETURN}));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ("您真的确定删除公式\"OLD\"？(公式回收站里的删除将是永久删除)", asked.back().text);
  EXPECT_FALSE(Shows("回收站/OLD"));
  EXPECT_FALSE(InMap("1OLD"));
}

TEST_F(TreeCommands, ShiftCtrlDeleteRemovesFromTheTreeAndOnlyFromTheBinFromTheMap) {
  FillRecycleBin();
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  Select("技术指标/G1");
  Key(VK_DELETE);
  EXPECT_TRUE(asked.empty()) << "Delete alone does nothing";
  // Both keys stay down for all steps below, including the host mode at the end, and are released
  // last so that they do not reach into the next test.
  pt::KeyDown(VK_SHIFT);
  pt::KeyDown(VK_CONTROL);
  pt::Pump();
  // G1 is tried twice, first refused and then confirmed. Outside the bin the confirmed deletion
  // takes the group from the tree while MA stays in the map; OLD, in the bin, leaves both.
  struct Step {
    const char* path;
    int answer;
    const char* question;
    const char* key;
    bool gone, inMap;
  } steps[] = {
      {"技术指标/G1", IDNO, "您真的确定删除\"G1\"？(y/n)", "1MA", false, true},
      {"技术指标/G1", IDYES, "您真的确定删除\"G1\"？(y/n)", "1MA", true, true},
      {"回收站/OLD", IDYES, "您真的确定删除\"OLD\"？(y/n)", "1OLD", true, false},
  };
  for (const Step& step : steps) {
    asked.clear();
    answer = step.answer;
    Select(step.path);
    Key(VK_DELETE);
    ASSERT_EQ(1u, asked.size()) << step.path;
    EXPECT_EQ(step.question, asked[0].text);
    EXPECT_EQ("提示：", asked[0].caption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), asked[0].type);
    EXPECT_EQ(step.gone, !Shows(step.path)) << step.path;
    EXPECT_EQ(step.inMap, InMap(step.key)) << step.path;
  }
  view->SetMode(kTreeModeHost);
  asked.clear();
  Select("回收站/G2");
  Key(VK_DELETE);
  EXPECT_TRUE(asked.empty()) << "only a kind tree deletes by key";
  view->SetMode(kTreeModeKind);
  pt::KeyUp(VK_CONTROL);
  pt::KeyUp(VK_SHIFT);
  pt::Pump();
}

TEST_F(TreeCommands, EnterAndDoubleClickModifyInTheManagerAndHandTheFormulaToTheHostInHostTrees) {
  Select("技术指标/MA");
  Key(VK_RETURN);
  EXPECT_EQ(ma->GetExpression(), manager->GetEditRequest());
  manager->GetEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);
  manager->EnableControls(true);

  Select("技术指标/KDJ");
  RECT rect{};
  view->GetItemRect(view->GetSelectedItem(), &rect, TRUE);
  // The double click is real mouse input and needs a visible window with the first tab's tree in
  // it, unlike the keys above, which are sent straight to the control.
  manager->ShowWindow(SW_SHOW);
  manager->ShowTree(0);
  pt::DoubleClick(view->GetSafeHwnd(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  pt::Pump();
  ASSERT_NE(nullptr, manager->GetEditRequest());
  EXPECT_EQ("KDJ", std::string(manager->GetEditRequest()->GetName().GetString()));
  manager->GetEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);

  FakeHost host;
  Library().hostWindow = host.window;
  view->SetMode(kTreeModeHost);
  Select("技术指标/MA");
  Key(VK_RETURN);
  using Drag = std::pair<WPARAM, LPARAM>;
  // Enter on a formula in a host tree sends the host two messages in this order: 0x100B with 0,
  // then 0x1002 with the formula's expression.
  EXPECT_EQ((std::vector<Drag>{{0x100B, 0}, {0x1002, reinterpret_cast<LPARAM>(ma->GetExpression())}}), host.drags);
  host.drags.clear();
  Select("技术指标");
  HTREEITEM root = view->GetSelectedItem();
  bool open = view->GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED;
  Key(VK_RETURN);
  EXPECT_TRUE(host.drags.empty());
  EXPECT_NE(open, (view->GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) << "Enter toggles a root";
  view->SetMode(kTreeModeKind);
  // The host is a local whose window goes with it, so the library must not keep its handle after
  // the test.
  Library().hostWindow = nullptr;
}

TEST_F(TreeCommands, CtrlLeftAndRightStepTheManagersTabsFromTheTree) {
  pt::KeyDown(VK_CONTROL);
  pt::Pump();
  Key(VK_RIGHT);
  EXPECT_EQ(1, manager->GetCurrentTab());
  Key(VK_LEFT);
  EXPECT_EQ(0, manager->GetCurrentTab());
  pt::KeyUp(VK_CONTROL);
  pt::Pump();
  Select("技术指标");
  Key(VK_RIGHT);
  EXPECT_EQ(0, manager->GetCurrentTab()) << "without Ctrl the tree takes the key";
}

TEST_F(TreeCommands, EditedLabelsNameGroupsAndRenameFormulasInTheMap) {
  ma->GetExpression()->SetDescription("均线");
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  // Each edit: the item, the text typed (null cancels), the field's text at
  // the start, the label after.
  struct Case {
    const char* path;
    const char* typed;
    const char* field;
    const char* label;
  } cases[] = {
      {"技术指标/G1/MA  均线", "ema", "MA", "EMA  均线"},
      {"技术指标/G1/EMA  均线", "kdj", "EMA", "EMA  均线"},  // a name the map has
      {"技术指标/G1/EMA  均线", "", "EMA", "EMA  均线"},
      {"技术指标/G1/EMA  均线", nullptr, "EMA", "EMA  均线"},
      {"技术指标/KDJ", "kd", "KDJ", "KD  "},
      {"技术指标/G1", "grp", "G1", "GRP"},
      {"技术指标/GRP", "", "GRP", "GRP"},
  };
  for (const Case& c : cases) {
    Select(c.path);
    HTREEITEM item = view->GetSelectedItem();
    CEdit* edit = view->EditLabel(item);
    ASSERT_NE(nullptr, edit) << c.path;
    HWND field = edit->GetSafeHwnd();
    pt::Pump();
    EXPECT_EQ(c.field, formulary_test::WindowText(field)) << c.path;
    if (c.typed) SetWindowText(field, c.typed);
    // True cancels the edit and false accepts the field's text. For a null entry the text was not
    // touched, so the old label has to come back.
    view->EndEditLabelNow(c.typed == nullptr);
    EXPECT_EQ(c.label, std::string(view->GetItemText(item).GetString())) << c.path;
  }
  EXPECT_TRUE(InMap("1EMA"));
  EXPECT_FALSE(InMap("1MA"));
  EXPECT_TRUE(InMap("1KD"));
  // The rename works on the same formula: ma is still its value, now stored under the key "1EMA".
  EXPECT_EQ("EMA", std::string(ma->GetExpression()->GetName().GetString()));

  Select("技术指标");
  EXPECT_EQ(nullptr, view->EditLabel(view->GetSelectedItem())) << "a root keeps its label";

  // The tree file stores the new names.
  manager->SaveKindTrees();
  manager->LoadKindTrees();
  manager->RefreshTreeViews();
  EXPECT_TRUE(Shows("技术指标/GRP/EMA  均线")) << testing::PrintToString(Paths());
  EXPECT_TRUE(Shows("技术指标/KD")) << "a formula without a description shows its name alone";
}

// A protected formula is renamed only with its password; the host hears of
// every rename and of a formula deleted for good before it is freed, so that
// its charts follow it or let go of it.
TEST_F(TreeCommands, AProtectedFormulaIsRenamedOnlyWithItsPasswordAndTheHostHearsOfRenamesAndDeletions) {
  CExpValue* kept = AddFormula("PW", "abc");
  manager->LoadKindTrees();
  manager->RefreshTreeViews();
  FakeHost host;
  Library().hostWindow = host.window;
  CExpression* formula = kept->GetExpression();
  // Whatever reached the host before the renames is dropped, so that the comparison below covers
  // the steps alone.
  host.updates.clear();
  std::string password;
  int asks = 0;
  AnswerPasswordPrompts(&password, &asks);
  struct Step {
    const char* path;
    const char* typed;
    const char* password;
    int asks;  // the password prompts so far
    const char* label;
  } steps[] = {
      {"技术指标/PW", "pw2", "", 1, "PW"},        // cancelled: the name stays
      {"技术指标/PW", "pw", "", 1, "PW"},         // the same name asks nothing
      {"技术指标/PW", "pw2", "abc", 2, "PW2  "},  // the password renames it
      {"技术指标/MA", "ma2", "", 2, "MA2  "},     // an open formula asks nothing
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path + std::string(" ") + step.typed);
    password = step.password;
    Select(step.path);
    HTREEITEM item = view->GetSelectedItem();
    CEdit* edit = view->EditLabel(item);
    ASSERT_NE(nullptr, edit);
    pt::Pump();
    SetWindowText(edit->GetSafeHwnd(), step.typed);
    view->EndEditLabelNow(false);
    EXPECT_EQ(step.asks, asks);
    EXPECT_EQ(step.label, std::string(view->GetItemText(item).GetString()));
  }
  EXPECT_EQ("PW2", std::string(formula->GetName().GetString()));
  EXPECT_TRUE(InMap("1PW2"));
  EXPECT_FALSE(InMap("1PW"));
  // Two entries for four steps: the cancelled rename and the one to the same name ("pw" becomes PW
  // again) send nothing.
  EXPECT_EQ((std::vector<LPARAM>{reinterpret_cast<LPARAM>(formula), reinterpret_cast<LPARAM>(ma->GetExpression())}),
            host.updates)
      << "told of each rename done, and of nothing else";

  // deleted for good: told once
  answer = IDYES;
  password = "abc";
  // The tree has not been reloaded since the rename, so the label still ends in the two spaces
  // that part name and description.
  Select("技术指标/PW2  ");
  Command(kTreeDeleteCommand);
  // Cleared after the move to the bin, so that the one message counted below belongs to the
  // permanent deletion. The freed formula is then compared by address alone.
  host.updates.clear();
  Select("回收站/PW2  ");
  Command(kTreeDeleteCommand);
  EXPECT_FALSE(InMap("1PW2"));
  ASSERT_EQ(1u, host.updates.size());
  EXPECT_EQ(reinterpret_cast<LPARAM>(formula), host.updates[0]);
  pt::SetModalHandler({});
  Library().hostWindow = nullptr;
}

TEST_F(TreeCommands, CopiesOfTheKindTreesLeaveTheRecycleBinOut) {
  FillRecycleBin();
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  CFormulaKindTree all("", 0);
  manager->CopyTreesInto(all, 0x10000);
  std::vector<std::string> paths;
  for (const TreeNodeRecord& node : all.Nodes()) {
    std::string path = node.text.GetString();
    // Climbs by parent index until a root, whose parent is negative. For MA this puts "G1/" and
    // then "技术指标/" in front, giving "技术指标/G1/MA".
    for (int up = node.parent; up >= 0; up = all.Nodes()[(size_t)up].parent)
      path = std::string(all.Nodes()[(size_t)up].text.GetString()) + "/" + path;
    paths.push_back(path);
  }
  // OLD and G2 are missing, and KDJ appears once although the bin held a copy of it. The roots of
  // the other kinds follow the first tree in tab order.
  EXPECT_EQ((std::vector<std::string>{"技术指标", "技术指标/KDJ", "技术指标/G1", "技术指标/G1/MA", "交易系统",
                                      "条件选股", "五彩Ｋ线"}),
            paths);
}

TEST_F(TreeCommands, AFormulaDraggedOntoAGroupMovesThereAndOutOfTheTreeGoesToTheHost) {
  FillRecycleBin();
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  manager->ShowWindow(SW_SHOW);
  manager->ShowTree(0);
  view->Expand(view->GetRootItem(), TVE_EXPAND);
  pt::Pump();

  Drag("技术指标/KDJ", LabelPoint("技术指标/G1"));
  EXPECT_TRUE(Shows("技术指标/G1/KDJ"));
  EXPECT_FALSE(Shows("技术指标/KDJ"));
  EXPECT_EQ("KDJ", std::string(view->GetItemText(view->GetSelectedItem()).GetString())) << "the selection follows";
  std::vector<std::string> paths = Paths();
  // The paths are listed in display order, so the smaller iterator is the upper item: KDJ has been
  // put before MA, which was in the group already.
  EXPECT_LT(std::find(paths.begin(), paths.end(), "技术指标/G1/KDJ"),
            std::find(paths.begin(), paths.end(), "技术指标/G1/MA"))
      << "sorted in the group";

  // Changing nothing: onto its own group, onto a formula, a group dragged,
  // and Esc.
  std::vector<std::string> before = Paths();
  // None of these drags may change the tree, so each case starts from the same paths and can be
  // compared with the same list.
  struct Case {
    const char* from;
    const char* onto;
    bool escape;
  } cases[] = {
      {"技术指标/G1/MA", "技术指标/G1", false},
      {"技术指标/G1/MA", "技术指标/G1/KDJ", false},
      {"技术指标/G1", "回收站/G2", false},
      {"技术指标/G1/MA", "回收站/G2", true},
  };
  for (const Case& c : cases) {
    Drag(c.from, LabelPoint(c.onto), c.escape);
    EXPECT_EQ(before, Paths()) << c.from << " onto " << c.onto;
    EXPECT_TRUE(manager->IsWindowVisible()) << "Esc is the drag's";
    EXPECT_EQ(nullptr, manager->GetEditor()) << "no press was a double click";
  }

  // Out of the tree: the formula, or a root's label, to the host.
  FakeHost host;
  Library().hostWindow = host.window;
  RECT find{};
  GetWindowRect(manager->GetDlgItem(IDC_MAN_FIND)->GetSafeHwnd(), &find);
  // The middle of the find field lies outside the tree but still within the manager's window.
  POINT outside{(find.left + find.right) / 2, (find.top + find.bottom) / 2};
  Drag("技术指标/G1/MA", outside);
  Drag("回收站", outside);
  ASSERT_EQ(2u, host.drags.size());
  // A formula is handed over with 0x1004 and its expression, a root with 0x1006. The tree itself
  // stays as it was after both.
  EXPECT_EQ(0x1004u, host.drags[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(ma->GetExpression()), host.drags[0].second);
  EXPECT_EQ(0x1006u, host.drags[1].first);
  EXPECT_EQ(before, Paths());
  Library().hostWindow = nullptr;
}

TEST_F(TreeCommands, ADraggedItemShowsItsPictureUnderThePointerAndTheCarryOutCursorOutsideTheTree) {
  ASSERT_NE(nullptr, FormulaDragOutCursor()) << "the library carries the cursor";
  manager->ShowWindow(SW_SHOW);
  manager->ShowTree(0);
  pt::Pump();
  RECT client{};
  view->GetClientRect(&client);
  pt::Click(view->GetSafeHwnd(), client.right - 2, client.bottom - 2);
  const std::vector<std::string> before = Paths();
  POINT from = LabelPoint("技术指标/KDJ");
  RECT label{};
  view->GetItemRect(view->GetSelectedItem(), &label, TRUE);
  view->SelectItem(nullptr);
  RECT find{};
  GetWindowRect(manager->GetDlgItem(IDC_MAN_FIND)->GetSafeHwnd(), &find);
  const POINT outside{(find.left + find.right) / 2, (find.top + find.bottom) / 2};
  POINT pos{}, hot{};

  // The drag is played step by step here and not through Drag, because the picture and the cursor
  // must be looked at while the button is down.
  pt::MouseDown(from.x, from.y);
  pt::Pump();
  EXPECT_EQ(nullptr, ImageList_GetDragImage(&pos, &hot)) << "no picture before the pointer leaves the label";
  const POINT inside{from.x, from.y + 20};
  pt::MouseMove(inside.x, inside.y);
  pt::Pump();
  HIMAGELIST picture = ImageList_GetDragImage(&pos, &hot);
  ASSERT_NE(nullptr, picture);
  // over the manager's window, in its window coordinates
  RECT frame{};
  manager->GetWindowRect(&frame);
  // The position of a drag image is relative to the window it is shown over, so the frame's top
  // left corner is subtracted from the screen point.
  EXPECT_EQ(inside.x - frame.left, pos.x);
  EXPECT_EQ(inside.y - frame.top, pos.y);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(picture, &cx, &cy));
  EXPECT_EQ(label.bottom - label.top, cy);
  EXPECT_GT(cx, label.right - label.left) << "the icon and the label";
  // The press was in the middle of the label, so the hot spot's height is half the label's: 8 for
  // a label 16 pixels high.
  EXPECT_EQ((label.top + label.bottom) / 2 - label.top, hot.y) << "the press point stays under the pointer";
  // the picture's icon stands over the tree until the drag ends
  const POINT shownAt{pos.x - hot.x, pos.y - hot.y};
  // Reads a square of 16 by 16 pixels at the picture's corner from the manager's window. Taken
  // once during the drag and once after it, the two must differ, which shows that the picture was
  // really drawn and later removed.
  auto iconPixels = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        pixels.push_back(pt::WindowPixel(manager->GetSafeHwnd(), shownAt.x + x, shownAt.y + y));
    return pixels;
  };
  const std::vector<COLORREF> during = iconPixels();
  EXPECT_NE(FormulaDragOutCursor(), GetCursor());

  pt::MouseMove(outside.x, outside.y);
  pt::Pump();
  ASSERT_NE(nullptr, ImageList_GetDragImage(&pos, &hot));
  EXPECT_EQ(outside.x - frame.left, pos.x);
  EXPECT_EQ(outside.y - frame.top, pos.y);
  EXPECT_EQ(FormulaDragOutCursor(), GetCursor());
  pt::MouseMove(inside.x, inside.y);
  pt::Pump();
  EXPECT_NE(FormulaDragOutCursor(), GetCursor()) << "back over the tree";

  pt::Key(VK_ESCAPE);
  pt::Pump();
  EXPECT_EQ(nullptr, ImageList_GetDragImage(&pos, &hot)) << "the drag's end takes the picture away";
  EXPECT_NE(during, iconPixels()) << "the picture was drawn, and is gone";
  EXPECT_NE(FormulaDragOutCursor(), GetCursor());
  // The button is released only after Esc has ended the drag, and this late release must not move
  // anything either.
  pt::MouseUp(inside.x, inside.y);
  pt::Pump();
  EXPECT_EQ(before, Paths());
}

// The parent of a free-standing tree: what it was told with 1127, the label
// of a mode-4 pick read at once.
class PickParent : public CWnd {
 public:
  struct Told {
    WPARAM wParam;
    LPARAM lParam;
    std::string label;
  };
  std::vector<Told> told;
  PickParent() {
    CreateEx(0, AfxRegisterWndClass(0), "picks", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr);
  }
  ~PickParent() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInsertText) {
      // Only this wParam brings a CString; for others lParam points to something else and must not
      // be read as one. The text is copied now because the pointer need not hold after the
      // message.
      std::string label =
          wParam == kTreePickFunctionLabel && lParam ? reinterpret_cast<const CString*>(lParam)->GetString() : "";
      told.push_back({wParam, lParam, label});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(TreeCommands, TheEditorsTreesTellTheirParentTheLabelOrTheFormulaPicked) {
  PickParent parent;
  CFormulaTreeView picks;
  ASSERT_TRUE(picks.CreateView(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 300), &parent, 1002));
  picks.ShowTree(tree);
  auto itemOf = [&](const char* name) {
    // An empty name stands for the kind's root; otherwise the first child whose label begins with
    // the name is taken.
    if (!*name) return picks.GetRootItem();
    for (HTREEITEM at = picks.GetChildItem(picks.GetRootItem()); at; at = picks.GetNextSiblingItem(at))
      if (picks.GetItemText(at).Find(name) == 0) return at;
    return (HTREEITEM) nullptr;
  };
  const std::string maLabel = picks.GetItemText(itemOf("MA")).GetString();
  // The 1 in lParam is a marker and not an expected value: the pointer to the label cannot be
  // known beforehand, so the text it led to is compared instead.
  struct Case {
    int mode;
    const char* item;  // "" the kind root
    bool told;
    WPARAM wParam;
    LPARAM lParam;  // 1 for the label
    std::string label;
  } cases[] = {
      {kTreeModeFunctions, "MA", true, kTreePickFunctionLabel, 1, maLabel},
      {kTreeModeFunctions, "", true, kTreePickFunctionLabel, 1, "技术指标"},
      {kTreeModeFormulas, "MA", true, kTreePickFormulaValue, reinterpret_cast<LPARAM>(ma), ""},
      {kTreeModeFormulas, "", false, 0, 0, ""},
      {kTreeModeTicks, "MA", false, 0, 0, ""},
      {kTreeModeKinds, "MA", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " item '" << c.item << "'");
    picks.SetMode(c.mode);
    ASSERT_NE(nullptr, itemOf(c.item));
    picks.SelectItem(itemOf(c.item));
    // Cleared after the selection, because in some modes selecting tells the parent too and only
    // the messages caused by Enter are to be counted.
    parent.told.clear();
    picks.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_EQ(c.told ? 1u : 0u, parent.told.size());
    if (!c.told) continue;
    EXPECT_EQ(c.wParam, parent.told[0].wParam);
    if (c.lParam == 1) EXPECT_EQ(c.label, parent.told[0].label);
    else EXPECT_EQ(c.lParam, parent.told[0].lParam);
  }

  // A double click picks once; the pick trees hide when the focus goes.
  picks.SetMode(kTreeModeFormulas);
  RECT rect{};
  picks.GetItemRect(itemOf("MA"), &rect, TRUE);
  parent.told.clear();
  pt::DoubleClick(picks.GetSafeHwnd(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  pt::Pump();
  ASSERT_EQ(1u, parent.told.size());
  EXPECT_EQ(reinterpret_cast<LPARAM>(ma), parent.told[0].lParam);
  for (int mode : {kTreeModeFunctions, kTreeModeFormulas, kTreeModeTicks}) {
    picks.SetMode(mode);
    picks.ShowWindow(SW_SHOW);
    picks.SetFocus();
    parent.SetFocus();
    // The function and formula trees must be hidden once the parent has the focus, while the tree
    // with ticks stays visible.
    EXPECT_EQ(mode != kTreeModeTicks, !picks.IsWindowVisible()) << "mode " << mode;
  }
  picks.DestroyWindow();
}

TEST_F(TreeCommands, APressOnACheckBoxTicksTheBranchAndSelectsNothing) {
  AddFormula("PW", "abc");
  manager->LoadKindTrees();
  TicksParent parent;
  parent.ShowWindow(SW_SHOW);
  CFormulaTickTree ticks;
  manager->CopyTreesInto(ticks.tree, 0x10000);
  ticks.Reset();
  CFormulaTreeView view6;
  ASSERT_TRUE(view6.CreateView(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 300), &parent, 1003));
  ASSERT_NE(nullptr, FormulaStateImages());
  view6.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, (LPARAM)FormulaStateImages());
  view6.SetMode(kTreeModeTicks);
  view6.ShowTree(&ticks.tree);
  view6.SetTicks(&ticks);
  view6.ShowChecks();
  HTREEITEM root = view6.GetRootItem();
  auto itemOf = [&](const char* name) {
    for (HTREEITEM at = view6.GetChildItem(root); at; at = view6.GetNextSiblingItem(at))
      if (view6.GetItemText(at).Find(name) == 0) return at;
    return (HTREEITEM) nullptr;
  };
  ASSERT_NE(nullptr, itemOf("MA"));
  ASSERT_NE(nullptr, itemOf("PW"));
  std::string password;
  int asks = 0;
  AnswerPasswordPrompts(&password, &asks);
  // A press on the check box, or (box false) on the item's icon.
  auto press = [&](HTREEITEM item, bool box) {
    RECT label{};
    view6.GetItemRect(item, &label, TRUE);
    // The points depend on the item's layout: the icon lies directly left of the label and the
    // check box left of the icon. The hit test below confirms this first, so a changed image size
    // shows up there and not as a puzzling tick.
    POINT at{box ? label.left - 27 : label.left - 8, (label.top + label.bottom) / 2};
    UINT flags = 0;
    view6.HitTest(at, &flags);
    EXPECT_NE(0u, flags & (box ? TVHT_ONITEMSTATEICON : TVHT_ONITEMICON)) << "the layout of an item";
    // a click below the items first, so that the press is no double click
    pt::Click(view6.GetSafeHwnd(), 290, 290);
    pt::Click(view6.GetSafeHwnd(), at.x, at.y);
    pt::Pump();
  };
  // The state image's number sits in bits 12 to 15 of the item's state, so 0x2000 becomes 2.
  auto shown = [&](HTREEITEM item) { return (int)(view6.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12); };
  // Ticks and prompt counts carry over from step to step. With MA and PW both ticked the root
  // still shows 2, because KDJ is not. Unticking asks nothing, and neither does ticking the root
  // while PW is already ticked; a refused password on the root's tick leaves PW out and the root
  // at 2.
  struct Step {
    const char* item;  // "" the root
    bool box;
    std::string password;
    int ma, pw, root;  // ticks after the press: 0 none, 1 all, 2 part
    int asks;
  } steps[] = {
      // the root's tick asks for the kept formula of its branch: refused, it
      // stays unticked
      {"MA", true, "", 1, 0, 2, 0},  {"PW", true, "", 1, 0, 2, 1}, {"PW", true, "abc", 1, 1, 2, 2},
      {"", true, "", 1, 1, 1, 2},    {"", true, "", 0, 0, 0, 2},   {"", true, "", 1, 0, 2, 3},
      {"", true, "abc", 1, 1, 1, 4}, {"PW", true, "", 1, 0, 2, 4}, {"MA", false, "", 1, 0, 2, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "press on '" << s.item << "' " << (s.box ? "box" : "icon"));
    password = s.password;
    const size_t told = parent.told.size();
    HTREEITEM selected = view6.GetSelectedItem();
    press(*s.item ? itemOf(s.item) : root, s.box);
    EXPECT_EQ(s.ma, view6.GetCheck(itemOf("MA")));
    EXPECT_EQ(s.pw, view6.GetCheck(itemOf("PW")));
    EXPECT_EQ(s.root, view6.GetCheck(root));
    EXPECT_EQ(s.asks, asks);
    // State images count from 1, as 0 means that an item has none; so the ticks 0, 1 and 2 are
    // shown as images 1, 2 and 3.
    const int images[] = {1, 2, 3};
    EXPECT_EQ(images[s.root], shown(root)) << "the root shows its tick";
    if (s.box) {
      EXPECT_EQ(selected, view6.GetSelectedItem()) << "a tick selects nothing";
      EXPECT_EQ(told, parent.told.size());
    } else {
      EXPECT_EQ(itemOf(s.item), view6.GetSelectedItem());
    }
  }
  pt::SetModalHandler({});
  view6.DestroyWindow();
}

// A window that starts a drag of a text when pressed.
class TextSource : public CWnd {
 public:
  // Starts with a value that is no drop effect, so a drag that never ran cannot be taken for a
  // refused one.
  DROPEFFECT result = 12345;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_LBUTTONDOWN) return CWnd::WindowProc(message, wParam, lParam);
    COleDataSource data;
    // Seven characters and the terminating zero make 8 bytes. Once cached, the memory belongs to
    // the data source and must not be freed here.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
    memcpy(GlobalLock(text), "MA(C,5)", 8);
    GlobalUnlock(text);
    data.CacheGlobalData(CF_TEXT, text);
    // Runs its own loop until the button is released or the drag is cancelled, so the message
    // handler does not return before the result is known.
    result = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    return 0;
  }
};

TEST_F(TreeCommands, DragsOfOtherWindowsOpenAndMarkTheItemUnderThePointerAndDropNothing) {
  ASSERT_TRUE(tree->MoveFormulaToGroup(ma, "G1"));
  manager->RefreshTreeViews();
  manager->ShowWindow(SW_SHOW);
  manager->ShowTree(0);
  pt::Pump();
  HWND found = nullptr;
  ASSERT_EQ(view->GetDropTarget(), COleDropTarget::FindTarget(view->GetSafeHwnd(), &found));
  EXPECT_EQ(view->GetSafeHwnd(), found);
  COleDropTarget* target = view->GetDropTarget();
  COleDataObject data;
  for (DWORD keys : {DWORD(0), DWORD(MK_CONTROL), DWORD(MK_SHIFT), DWORD(MK_SHIFT | MK_CONTROL)}) {
    // Shift decides: with it the effect is a move, even when Ctrl is held too, and without it a
    // copy.
    const DROPEFFECT wanted = (keys & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    EXPECT_EQ(wanted, target->OnDragEnter(view, &data, keys, CPoint(1, 1))) << keys;
    EXPECT_EQ(wanted, target->OnDragOver(view, &data, keys, CPoint(200, 200))) << keys;
  }

  // Over a collapsed group: it opens and is marked; leaving clears the mark.
  Select("技术指标/G1");
  HTREEITEM group = view->GetSelectedItem();
  view->Expand(group, TVE_COLLAPSE);
  RECT rect{};
  view->GetItemRect(group, &rect, TRUE);
  const CPoint over((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  target->OnDragOver(view, &data, 0, over);
  EXPECT_EQ(group, view->GetDropHilightItem());
  EXPECT_TRUE(view->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
  target->OnDragLeave(view);
  EXPECT_EQ(nullptr, view->GetDropHilightItem());

  // Near the bottom edge the tree scrolls down a line, near the top back up.
  view->ExpandBranch(nullptr, TVE_EXPAND);
  CRect client;
  view->GetClientRect(&client);
  // Three lines are fewer than the tree now shows, so there is something to scroll. The points
  // tested lie 3 pixels from an edge, and each call moves the view by one line.
  view->MoveWindow(0, 0, client.Width(), 3 * (rect.bottom - rect.top));
  view->GetClientRect(&client);
  view->SelectSetFirstVisible(view->GetRootItem());
  target->OnDragOver(view, &data, 0, CPoint(client.Width() / 2, client.bottom - 3));
  EXPECT_EQ(view->GetNextVisibleItem(view->GetRootItem()), view->GetFirstVisibleItem());
  target->OnDragOver(view, &data, 0, CPoint(client.Width() / 2, client.top + 3));
  EXPECT_EQ(view->GetRootItem(), view->GetFirstVisibleItem());
  target->OnDragLeave(view);
  manager->ShowTree(0);
  pt::Pump();

  // A real drag of text from another window onto the group: it opens on
  // the way, and the drop does nothing.
  const std::vector<std::string> before = Paths();
  view->Expand(group, TVE_COLLAPSE);
  // The rectangle is taken again because the tree has been resized and scrolled since the first
  // one.
  view->GetItemRect(group, &rect, TRUE);
  POINT onto{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  view->ClientToScreen(&onto);
  CRect managerRect;
  manager->GetWindowRect(&managerRect);
  TextSource source;
  ASSERT_TRUE(source.CreateEx(0, AfxRegisterWndClass(0), "source", WS_POPUP | WS_VISIBLE, managerRect.right + 20,
                              managerRect.top, 100, 100, nullptr, nullptr));
  pt::Pump();
  static POINT s_onto;
  static bool s_done;
  s_onto = onto;
  // Both statics are set before the handler is installed, so that it does not act on values left
  // by an earlier run in the same process.
  s_done = false;
  pt::SetModalHandler([](HWND) {
    // The drag's loop can call the handler repeatedly, and the movements must be played just once.
    if (s_done) return;
    s_done = true;
    // The pointer first passes beside the target, then goes onto the group and one pixel further,
    // and the button is released there, so the tree sees the drag arrive and move before the drop.
    pt::MouseMove(s_onto.x + 200, s_onto.y);
    pt::MouseMove(s_onto.x, s_onto.y);
    pt::MouseMove(s_onto.x + 1, s_onto.y);
    pt::MouseUp(s_onto.x + 1, s_onto.y);
  });
  // The source window begins 20 pixels right of the manager and is 100 wide, so 40 pixels lies
  // inside it. The pump delivers the press, whose handler runs the whole drag, and returns when
  // the drag is over.
  pt::MouseDown(managerRect.right + 40, managerRect.top + 40);
  pt::Pump();
  pt::SetModalHandler({});
  const DROPEFFECT result = source.result;
  source.DestroyWindow();
  EXPECT_EQ((DROPEFFECT)DROPEFFECT_NONE, result) << "the drop is refused";
  EXPECT_TRUE(view->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED) << "the group opened on the way";
  EXPECT_EQ(nullptr, view->GetDropHilightItem());
  EXPECT_EQ(before, Paths());
}

}  // namespace
