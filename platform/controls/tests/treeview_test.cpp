// The tree view: item structure, notifications in the order the parent sees
// them, vetoes, hit tests, the keyboard, label editing and painting.
#include "platform/base/tests/suite_paths.h"
#include "notify_fixture.h"
#include "platform/controls_test.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

// Only the text pointer and the lParam go in, with the mask naming just those two. The pointer is
// handed on without being read here, so a marker such as LPSTR_TEXTCALLBACK works as the text too.
// A refused insertion comes back as null.
HTREEITEM add(HWND tv, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
  TVINSERTSTRUCT is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_PARAM;
  is.item.pszText = (LPSTR)text;
  is.item.lParam = param;
  return TreeView_InsertItem(tv, &is);
}

std::string textOf(HWND tv, HTREEITEM it) {
  char buf[64] = {0};
  TVITEM v{};
  v.mask = TVIF_TEXT;
  v.hItem = it;
  v.pszText = buf;
  v.cchTextMax = sizeof buf;
  if (!TreeView_GetItem(tv, &v)) return "<none>";
  return buf;
}

// Walks from the first child along the sibling chain, so the result is in display order and one
// level deep. TVI_ROOT and null both list the top level.
std::vector<std::string> children(HWND tv, HTREEITEM parent) {
  std::vector<std::string> v;
  for (HTREEITEM c = TreeView_GetChild(tv, parent); c; c = TreeView_GetNextSibling(tv, c)) v.push_back(textOf(tv, c));
  return v;
}

// The centre of the item's label, in screen coordinates.
POINT labelPoint(HWND tv, HTREEITEM it) {
  RECT r;
  // TRUE asks for the label's rectangle and not the whole row's. The item has to be visible: one
  // inside a collapsed branch has no rectangle.
  EXPECT_TRUE(TreeView_GetItemRect(tv, it, &r, TRUE));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tv, &p);
  return p;
}
// Takes screen coordinates, as labelPoint gives them, whereas Click takes a window and client
// coordinates. Button 0 is the left one and 1 the right. The pump at the end lets the messages
// arrive before the caller looks at the log.
void clickAt(POINT p, int button = 0) {
  MouseDown(p.x, p.y, button);
  MouseUp(p.x, p.y, button);
  Pump();
}

// A test builds its tree with fill() or tree(), installs an answer() to play the parent, acts, and
// compares notes() with the exact order expected. The answers capture nothing and share static
// variables with the test body. Statics keep their values between runs, so a test has to reset
// those it depends on before acting.
class TreeTest : public NotifyTest {
 protected:
  // The border makes the window rectangle larger than the client area, so tests that read pixels
  // add its width. The tree starts at 10,10 and with the default size ends at 210, which leaves
  // the parent's point 400,300 free for clicks outside it.
  HWND tree(DWORD style, int cx = 200, int cy = 200) {
    return make(WC_TREEVIEW, WS_BORDER | style, 100, 10, 10, cx, cy);
  }
  HWND tv = nullptr;
  // Handles set by fill(); they are valid only for the tree made last.
  HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr;
  // 甲 (a1, a2), 乙 (b1)
  void fill(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT) {
    tv = tree(style);
    // The last argument is the lParam by which notifications identify the item: 1 and 2 for the
    // top level, 11, 12 and 21 for the children. Both branches start collapsed.
    a = add(tv, TVI_ROOT, "甲", TVI_LAST, 1);
    a1 = add(tv, a, "甲一", TVI_LAST, 11);
    a2 = add(tv, a, "甲二", TVI_LAST, 12);
    b = add(tv, TVI_ROOT, "乙", TVI_LAST, 2);
    b1 = add(tv, b, "乙一", TVI_LAST, 21);
    Pump();
    // Cleared last, after the pump, so that nothing sent while the tree was built counts in a
    // test's expectations.
    log().clear();
  }
};

TEST_F(TreeTest, InsertionPlacesItemsAndNavigationFollowsThem) {
  tv = tree(0);
  HTREEITEM x = add(tv, TVI_ROOT, "x");
  HTREEITEM z = add(tv, nullptr, "z");  // no parent: a top-level item
  add(tv, TVI_ROOT, "first", TVI_FIRST);
  add(tv, TVI_ROOT, "Y", TVI_SORT);  // sorted without regard to case: after x, before z
  add(tv, TVI_ROOT, "after-x", x);
  // Step by step: x; x z; first x z; first x Y z; first x after-x Y z.
  EXPECT_EQ(children(tv, TVI_ROOT), (std::vector<std::string>{"first", "x", "after-x", "Y", "z"}));
  EXPECT_EQ(children(tv, nullptr), children(tv, TVI_ROOT));
  HTREEITEM c = add(tv, z, "child");
  EXPECT_EQ(TreeView_GetParent(tv, c), z);
  EXPECT_EQ(TreeView_GetParent(tv, z), nullptr);
  EXPECT_EQ(TreeView_GetRoot(tv), TreeView_GetChild(tv, nullptr));
  EXPECT_EQ(TreeView_GetPrevSibling(tv, TreeView_GetRoot(tv)), nullptr);
  EXPECT_EQ(TreeView_GetNextSibling(tv, z), nullptr);
  // The count covers every level, shown or not: five top-level items and the collapsed child.
  EXPECT_EQ(TreeView_GetCount(tv), 6u);
  // a collapsed child is not among the visible items; expanded, it is
  EXPECT_EQ(TreeView_GetLastVisible(tv), z);
  EXPECT_EQ(TreeView_GetNextVisible(tv, c), nullptr);
  TreeView_Expand(tv, z, TVE_EXPAND);
  EXPECT_EQ(TreeView_GetLastVisible(tv), c);
  EXPECT_EQ(TreeView_GetPrevVisible(tv, c), z);
  // a handle that is gone is refused everywhere
  TreeView_DeleteItem(tv, c);
  EXPECT_EQ(TreeView_GetParent(tv, c), nullptr);
  EXPECT_EQ(textOf(tv, c), "<none>");
  EXPECT_FALSE(TreeView_DeleteItem(tv, c));
  TVINSERTSTRUCT is{};
  is.hParent = c;
  is.hInsertAfter = TVI_LAST;
  // A deleted parent does not fall back to the root: the insertion fails, and the count below
  // stays at six less the one deleted.
  EXPECT_EQ(TreeView_InsertItem(tv, &is), nullptr);
  EXPECT_EQ(TreeView_GetCount(tv), 5u);
}

TEST_F(TreeTest, ItemFieldsStatesAndCallbacks) {
  tv = tree(TVS_CHECKBOXES);
  HTREEITEM it = add(tv, TVI_ROOT, "中文标签");
  // the text is cut to the buffer without splitting a double-byte character
  char buf[6];
  TVITEM v{};
  v.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
  v.hItem = it;
  v.pszText = buf;
  v.cchTextMax = sizeof buf;
  v.stateMask = TVIS_STATEIMAGEMASK;
  ASSERT_TRUE(TreeView_GetItem(tv, &v));
  EXPECT_STREQ(buf, "中文");
  EXPECT_EQ(v.cChildren, 0);
  // a check-box tree gives every item the unchecked image
  EXPECT_EQ(v.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  // The check state is the state image index less one: image 1 is unchecked and gives 0, image 2
  // is checked and gives 1.
  EXPECT_EQ(TreeView_GetCheckState(tv, it), 0u);
  TreeView_SetCheckState(tv, it, TRUE);
  EXPECT_EQ(TreeView_GetCheckState(tv, it), 1u);
  // only the bits of the mask change; the selection is not set this way
  TreeView_SetItemState(tv, it, TVIS_BOLD | TVIS_SELECTED, TVIS_BOLD | TVIS_SELECTED);
  // TVIS_SELECTED was in both the mask and the value and still does not show. Image 2 is left from
  // the check above, since the mask did not include the state image bits.
  EXPECT_EQ(TreeView_GetItemState(tv, it, 0xFFFF), TVIS_BOLD | INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(TreeView_GetSelection(tv), nullptr);
  // the parent supplies callback texts and child counts
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    // The answers travel back inside the structure, so false is returned and no result is set. The
    // item is recognised by its lParam, 7.
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TVN_GETDISPINFO) {
      auto* d = (NMTVDISPINFO*)lp;
      if (d->item.mask & TVIF_TEXT) lstrcpyn(d->item.pszText, d->item.lParam == 7 ? "七" : "?", d->item.cchTextMax);
      if (d->item.mask & TVIF_CHILDREN) d->item.cChildren = 1;
    }
    return false;
  };
  TVINSERTSTRUCT is{};
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  // Neither the text nor the child count is stored with the item; the control asks the parent with
  // TVN_GETDISPINFO when it needs them.
  is.item.pszText = LPSTR_TEXTCALLBACK;
  is.item.lParam = 7;
  is.item.cChildren = I_CHILDRENCALLBACK;
  HTREEITEM cb = TreeView_InsertItem(tv, &is);
  EXPECT_EQ(textOf(tv, cb), "七");
  log().clear();
  // a lazy branch with no items yet still expands, telling the parent
  EXPECT_TRUE(TreeView_Expand(tv, cb, TVE_EXPAND));
  auto n = notes();
  // Searched for and not compared as a whole list, since requests for display information may be
  // logged around it.
  EXPECT_NE(std::find(n.begin(), n.end(), (UINT)TVN_ITEMEXPANDING), n.end());
  // an item without children does not expand
  EXPECT_FALSE(TreeView_Expand(tv, it, TVE_EXPAND));
}

// The test interface reads an item's text whole, whatever its length and
// wherever a buffer's end would cut a double-byte character.
TEST_F(TreeTest, TheTestInterfaceReadsAnItemsWholeText) {
  tv = tree(0);
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += "中";  // 256 bytes: a 256-byte buffer cuts it at 254
  // The lengths are 8, 0, 256, 257 and 1002 bytes. The leading "a" moves the double-byte
  // characters to odd offsets, so a 256-byte buffer ends exactly between two of them (1 + 127 * 2
  // = 255), while without it the end falls inside one.
  const std::string texts[] = {"中文标签", "", wide, "a" + wide, std::string(1000, 'x') + "尾"};
  for (const std::string& text : texts) {
    HTREEITEM item = add(tv, TVI_ROOT, text.c_str());
    EXPECT_EQ(text, TreeItemText(tv, item)) << text.size() << " bytes";
  }
  // a callback item's text is its parent's answer
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TVN_GETDISPINFO) {
      auto* d = (NMTVDISPINFO*)lp;
      if (d->item.mask & TVIF_TEXT) lstrcpyn(d->item.pszText, "回答", d->item.cchTextMax);
    }
    return false;
  };
  // add() passes the marker through as a pointer, so this item has no text of its own.
  HTREEITEM callback = add(tv, TVI_ROOT, LPSTR_TEXTCALLBACK);
  EXPECT_EQ("回答", TreeItemText(tv, callback));
  // no item, or one deleted, has no text
  HTREEITEM gone = add(tv, TVI_ROOT, "去");
  ASSERT_TRUE(TreeView_DeleteItem(tv, gone));
  EXPECT_EQ("", TreeItemText(tv, gone));
  EXPECT_EQ("", TreeItemText(tv, nullptr));
}

TEST_F(TreeTest, ExpansionNotifiesVetoesAndKeepsTheCaretVisible) {
  fill();
  // Static so that the answer below can reach them without a capture. The veto is assigned
  // separately because an initialiser would run only once per process.
  static UINT lastAction;
  static bool veto;
  veto = true;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    // Everything but TVN_ITEMEXPANDING is left to the default handling. For that one a nonzero
    // result forbids the expansion.
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != TVN_ITEMEXPANDING) return false;
    lastAction = ((NMTREEVIEW*)lp)->action;
    *r = veto;
    return true;
  };
  // the button of 甲: vetoed, then allowed
  RECT r;
  TreeView_GetItemRect(tv, a, &r, FALSE);
  int indent = TreeView_GetIndent(tv);
  // With lines at the root, a top-level item's button has the first indent column to itself, so
  // half an indent is its centre.
  Click(tv, indent / 2, (r.top + r.bottom) / 2);
  // After a veto no TVN_ITEMEXPANDED follows and the state stays collapsed. A click on the button
  // is not reported as NM_CLICK either.
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_ITEMEXPANDING}));
  EXPECT_FALSE(TreeView_GetItemState(tv, a, TVIS_EXPANDED));
  veto = false;
  log().clear();
  Click(tv, indent / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(lastAction, (UINT)TVE_EXPAND);
  // TVIS_EXPANDEDONCE stays set after a collapse. It is what silences later expansion by message,
  // until a collapse with reset clears it.
  EXPECT_EQ(TreeView_GetItemState(tv, a, TVIS_EXPANDED | TVIS_EXPANDEDONCE), (UINT)(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  // once expanded, programmatic expansion and collapse are silent
  TreeView_SelectItem(tv, a2);
  log().clear();
  EXPECT_TRUE(TreeView_Expand(tv, a, TVE_COLLAPSE));
  // the caret inside the collapsed branch moves to the branch
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
  EXPECT_EQ(TreeView_GetSelection(tv), a);
  EXPECT_FALSE(TreeView_Expand(tv, a, TVE_COLLAPSE));  // already collapsed
  log().clear();
  EXPECT_TRUE(TreeView_Expand(tv, a, TVE_TOGGLE));
  EXPECT_TRUE(notes().empty());
  // selecting a hidden item opens its branch first (first expansion: told)
  TreeView_SelectItem(tv, b1);
  // The branch of 乙 has not been opened before, so its two notifications appear, and they fall
  // between the selection's question and its completion.
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_SELCHANGED}));
  // collapse-reset removes the children and forgets the first expansion
  log().clear();
  TreeView_Expand(tv, b, TVE_COLLAPSE | TVE_COLLAPSERESET);
  EXPECT_EQ(TreeView_GetChild(tv, b), nullptr);
  EXPECT_FALSE(TreeView_GetItemState(tv, b, TVIS_EXPANDEDONCE));
  auto n = notes();
  // The caret was on the removed child, so selection notifications are logged too; only the
  // presence of the deletion is checked.
  EXPECT_NE(std::find(n.begin(), n.end(), (UINT)TVN_DELETEITEM), n.end());
}

TEST_F(TreeTest, ClickSelectsAfterNmClickUnlessTheParentObjects) {
  fill();
  static int nmClickAnswer;
  static HTREEITEM selAtClick, changingOld, changingNew;
  static UINT changingAction;
  static bool vetoSel;
  nmClickAnswer = 0;
  vetoSel = false;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY) return false;
    auto* h = (NMHDR*)lp;
    if (h->code == (UINT)NM_CLICK) {
      // Reads the selection at the moment of the click, to prove that it has not moved yet. The
      // tree comes from the header because the lambda does not capture the fixture.
      selAtClick = TreeView_GetSelection(h->hwndFrom);
      *r = nmClickAnswer;
      return true;
    }
    // The old and new items are copied out here because the structure is only good during the
    // notification. A nonzero result keeps the selection where it is.
    if (h->code == TVN_SELCHANGING) {
      auto* nm = (NMTREEVIEW*)lp;
      changingOld = nm->itemOld.hItem;
      changingNew = nm->itemNew.hItem;
      changingAction = nm->action;
      *r = vetoSel;
      return true;
    }
    return false;
  };
  // Starts from the other item, so that the click on 甲 is a real change with a known old item.
  TreeView_SelectItem(tv, b);
  log().clear();
  clickAt(labelPoint(tv, a));
  EXPECT_EQ(notes(), (std::vector<UINT>{(UINT)NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}));
  EXPECT_EQ(selAtClick, b);  // the parent sees the click before the selection moves
  EXPECT_EQ(changingOld, b);
  EXPECT_EQ(changingNew, a);
  EXPECT_EQ(changingAction, (UINT)TVC_BYMOUSE);
  EXPECT_EQ(TreeView_GetSelection(tv), a);
  EXPECT_TRUE(TreeView_GetItemState(tv, a, TVIS_SELECTED));
  EXPECT_FALSE(TreeView_GetItemState(tv, b, TVIS_SELECTED));
  // The two places where the parent can stop a click. A nonzero answer to NM_CLICK ends it before
  // TVN_SELCHANGING is sent; a veto of TVN_SELCHANGING ends it before TVN_SELCHANGED. Both leave 甲
  // selected, so the second case starts from the same state as the first.
  struct Case {
    int clickAnswer;
    bool veto;
    std::vector<UINT> expect;
  } cases[] = {
      {1, false, {(UINT)NM_CLICK}},
      {0, true, {(UINT)NM_CLICK, TVN_SELCHANGING}},
  };
  for (auto& c : cases) {
    nmClickAnswer = c.clickAnswer;
    vetoSel = c.veto;
    Click(parent, 400, 300);  // so that the next click is no double click
    log().clear();
    clickAt(labelPoint(tv, b));
    EXPECT_EQ(notes(), c.expect) << c.clickAnswer << c.veto;
    EXPECT_EQ(TreeView_GetSelection(tv), a);
  }
  // right button: NM_RCLICK, then the context menu request
  nmClickAnswer = 0;
  vetoSel = false;
  Click(parent, 400, 300);
  log().clear();
  clickAt(labelPoint(tv, b), 1);
  // The list holds no selection change, so a right click on an unselected item leaves the caret
  // alone. The context menu request is a message of its own and no WM_NOTIFY, hence the separate
  // look at the log.
  EXPECT_EQ(notes(), (std::vector<UINT>{(UINT)NM_RCLICK}));
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log().back().msg, (UINT)WM_CONTEXTMENU);
  // a double click on a label toggles the branch after NM_DBLCLK
  log().clear();
  POINT p = labelPoint(tv, a);
  // labelPoint answers in screen coordinates, but DoubleClick wants the tree's own.
  ScreenToClient(tv, &p);
  DoubleClick(tv, p.x, p.y);
  Pump();
  auto n = notes();
  auto dbl = std::find(n.begin(), n.end(), (UINT)NM_DBLCLK);
  ASSERT_NE(dbl, n.end());
  // The search begins at NM_DBLCLK, so an expansion reported before it would not satisfy the
  // check.
  EXPECT_NE(std::find(dbl, n.end(), (UINT)TVN_ITEMEXPANDED), n.end());
  EXPECT_TRUE(TreeView_GetItemState(tv, a, TVIS_EXPANDED));
}

TEST_F(TreeTest, HitTestNamesEachPartOfARow) {
  fill();
  TreeView_Expand(tv, a, TVE_EXPAND);
  int indent = TreeView_GetIndent(tv), ih = TreeView_GetItemHeight(tv);
  RECT lab;
  TreeView_GetItemRect(tv, a1, &lab, TRUE);
  RECT rc;
  GetClientRect(tv, &rc);
  int y1 = (lab.top + lab.bottom) / 2;  // the row of 甲一 (a child: level 2 with lines at root)
  // Points run through a row from left to right and then leave the client area by three pixels on
  // three sides. Only four rows are shown, so a point two pixels above the bottom edge lies under
  // the last of them and belongs to no item.
  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {{indent / 2, ih / 2}, TVHT_ONITEMBUTTON, a},       {{indent / 2, y1}, TVHT_ONITEMINDENT, a1},
      {{indent + indent / 2, y1}, TVHT_ONITEMINDENT, a1},  // a1 has no children: no button
      {{lab.left + 2, y1}, TVHT_ONITEMLABEL, a1},         {{lab.right + 5, y1}, TVHT_ONITEMRIGHT, a1},
      {{10, rc.bottom - 2}, TVHT_NOWHERE, nullptr},       {{10, -3}, TVHT_ABOVE, nullptr},
      {{10, rc.bottom + 3}, TVHT_BELOW, nullptr},         {{rc.right + 3, 5}, TVHT_TORIGHT, nullptr},
  };
  for (auto& c : cases) {
    TVHITTESTINFO hi{c.pt};
    EXPECT_EQ(TreeView_HitTest(tv, &hi), c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(hi.flags, c.flags) << c.pt.x << "," << c.pt.y;
  }
  // A child of a top-level item has two indent columns before its label, one for the root's lines
  // and one for its own level. Without images nothing else comes in between. The row is the
  // second, so its top is one item height down.
  EXPECT_EQ(lab.left, 2 * indent);
  EXPECT_EQ(lab.top, ih);
}

TEST_F(TreeTest, CheckBoxesToggleOnClickAndSpaceUnlessNmClickHandles) {
  fill(TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT);
  RECT lab;
  TreeView_GetItemRect(tv, b, &lab, TRUE);
  // The state image stands directly left of the label. The hit test below confirms that the point
  // is on it before anything is clicked.
  POINT box{lab.left - 8, (lab.top + lab.bottom) / 2};
  TVHITTESTINFO hi{box};
  EXPECT_EQ(TreeView_HitTest(tv, &hi), b);
  EXPECT_EQ(hi.flags, (UINT)TVHT_ONITEMSTATEICON);
  static int answerClick;
  answerClick = 0;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == (UINT)NM_CLICK) {
      *r = answerClick;
      return true;
    }
    return false;
  };
  Click(tv, box.x, box.y);
  EXPECT_EQ(TreeView_GetCheckState(tv, b), 1u);
  EXPECT_EQ(TreeView_GetSelection(tv), nullptr);  // the box does not select
  // A nonzero answer means the parent has dealt with the click, so the box stays checked; a toggle
  // would have given 0.
  answerClick = 1;
  Click(tv, box.x, box.y);
  EXPECT_EQ(TreeView_GetCheckState(tv, b), 1u);
  // Space acts on the caret item and needs the focus, so both are set up first. The click on the
  // box had selected nothing.
  TreeView_SelectItem(tv, a);
  SetFocus(tv);
  Key(VK_SPACE);
  EXPECT_EQ(TreeView_GetCheckState(tv, a), 1u);
  Key(VK_SPACE);
  EXPECT_EQ(TreeView_GetCheckState(tv, a), 0u);
}

TEST_F(TreeTest, KeyboardWalksTheTree) {
  fill();
  SetFocus(tv);
  TreeView_SelectItem(tv, a);
  static std::vector<WORD> keys;
  keys.clear();
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    // Only records the key. Returning false lets the tree go on to act on it.
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TVN_KEYDOWN) keys.push_back(((NMTVKEYDOWN*)lp)->wVKey);
    return false;
  };
  // The steps form one walk, each starting where the one before ended, so they cannot be
  // reordered. The expected item is given as a pointer to the fixture's handle, and aExpanded is
  // the state of 甲 after the key.
  struct Step {
    UINT vk;
    HTREEITEM* sel;
    bool aExpanded;
  } steps[] = {
      {VK_RIGHT, &a, true},      // expands
      {VK_RIGHT, &a1, true},     // to the first child
      {VK_DOWN, &a2, true},      //
      {VK_DOWN, &b, true},       //
      {VK_UP, &a2, true},        //
      {VK_LEFT, &a, true},       // to the parent
      {VK_LEFT, &a, false},      // collapses
      {VK_ADD, &a, true},        //
      {VK_SUBTRACT, &a, false},  //
      {VK_END, &b, false},       //
      {VK_HOME, &a, false},      //
  };
  for (auto& s : steps) {
    Key(s.vk);
    EXPECT_EQ(TreeView_GetSelection(tv), *s.sel) << "vk " << s.vk;
    EXPECT_EQ(TreeView_GetItemState(tv, a, TVIS_EXPANDED) != 0, s.aExpanded) << "vk " << s.vk;
  }
  // Each key press is reported exactly once, whether it moved the caret or only opened or closed a
  // branch.
  EXPECT_EQ(keys.size(), sizeof steps / sizeof steps[0]);
  EXPECT_EQ(keys.front(), VK_RIGHT);
  // typing finds an item by the start of its text
  Type("乙");
  EXPECT_EQ(TreeView_GetSelection(tv), b);
}

TEST_F(TreeTest, DeletionTellsChildrenFirstAndMovesTheCaret) {
  fill();
  static std::vector<LPARAM> deleted;
  deleted.clear();
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    // The item being deleted is described in itemOld, and its lParam is the number given in
    // fill().
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == TVN_DELETEITEM) deleted.push_back(((NMTREEVIEW*)lp)->itemOld.lParam);
    return false;
  };
  TreeView_SelectItem(tv, a1);
  log().clear();
  TreeView_DeleteItem(tv, a);
  // Children in order and then their parent: 11, 12, 1. An owner that frees data by lParam can
  // rely on a parent outliving its children.
  EXPECT_EQ(deleted, (std::vector<LPARAM>{11, 12, 1}));
  EXPECT_EQ(TreeView_GetSelection(tv), b);  // the next sibling takes the caret
  // The caret leaves the doomed branch before the first deletion is reported.
  EXPECT_EQ(notes().front(), TVN_SELCHANGING);
  EXPECT_EQ(TreeView_GetCount(tv), 2u);
  deleted.clear();
  log().clear();
  TreeView_DeleteAllItems(tv);
  EXPECT_EQ(deleted, (std::vector<LPARAM>{21, 2}));
  // 乙 was selected, yet emptying the whole tree sends no selection notifications, only the two
  // deletions.
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_DELETEITEM, TVN_DELETEITEM}));
  EXPECT_EQ(TreeView_GetSelection(tv), nullptr);
  EXPECT_EQ(TreeView_GetCount(tv), 0u);
  // destroying the control tells about what is left
  add(tv, TVI_ROOT, "last", TVI_LAST, 99);
  deleted.clear();
  // The answer is still installed while the window goes down, so the remaining item is reported
  // during this call.
  DestroyWindow(tv);
  EXPECT_EQ(deleted, (std::vector<LPARAM>{99}));
}

TEST_F(TreeTest, LabelEditingCommitsCancelsAndVetoes) {
  fill(TVS_EDITLABELS | TVS_HASBUTTONS);
  // The two answers have opposite senses: a nonzero result to TVN_BEGINLABELEDIT refuses the edit,
  // while a nonzero result to TVN_ENDLABELEDIT accepts the new text.
  static LRESULT endAnswer;
  static bool vetoBegin;
  static std::string endText;
  static bool endNull;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY) return false;
    // The header comes first in the structure, so the code can be read through this pointer
    // whatever the notification is. The item is touched only once the code matches.
    auto* d = (NMTVDISPINFO*)lp;
    if (d->hdr.code == TVN_BEGINLABELEDIT) {
      *r = vetoBegin;
      return true;
    }
    if (d->hdr.code == TVN_ENDLABELEDIT) {
      // A cancelled edit arrives with a null text. It is noted as a flag, because a string cannot
      // be built from a null pointer.
      endNull = d->item.pszText == nullptr;
      endText = endNull ? "" : d->item.pszText;
      *r = endAnswer;
      return true;
    }
    return false;
  };
  vetoBegin = true;
  // A veto shows up as a null edit window.
  EXPECT_EQ(TreeView_EditLabel(tv, b), nullptr);
  vetoBegin = false;
  // The cases run on the same item and build on each other: the first stores 新名, and the other two
  // expect to find it unchanged.
  struct Case {
    UINT key;
    LRESULT answer;
    const char* result;
    bool cancelled;
  } cases[] = {
      {VK_RETURN, TRUE, "新名", false},
      {VK_RETURN, FALSE, "新名", false},  // the parent refuses: the old text stays
      {VK_ESCAPE, TRUE, "新名", true},
  };
  for (auto& c : cases) {
    endAnswer = c.answer;
    HWND e = TreeView_EditLabel(tv, b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(TreeView_GetEditControl(tv), e);
    EXPECT_EQ(GetFocus(), e);
    // The edit opens with the item's current text, so this also checks what the previous case left
    // behind.
    EXPECT_EQ(Text(e), textOf(tv, b));
    Type(c.answer ? "新名" : "拒绝");  // replaces the selected text
    Key(c.key);
    EXPECT_EQ(endNull, c.cancelled);
    if (!c.cancelled) {
      // The parent is shown the typed text even when it is going to refuse it.
      EXPECT_EQ(endText, c.answer ? "新名" : "拒绝");
    }
    EXPECT_EQ(textOf(tv, b), c.result);
    EXPECT_FALSE(IsWindow(e));
    EXPECT_EQ(TreeView_GetEditControl(tv), nullptr);
    // The focus has to come back to the tree, or the keyboard would be lost along with the
    // destroyed edit.
    EXPECT_EQ(GetFocus(), tv);
  }
  // ending by message, and by a click elsewhere (the edit loses focus)
  endAnswer = TRUE;
  HWND e = TreeView_EditLabel(tv, a);
  SetWindowText(e, "改");
  // FALSE means do not cancel, so the text is kept.
  EXPECT_TRUE(TreeView_EndEditLabelNow(tv, FALSE));
  EXPECT_EQ(textOf(tv, a), "改");
  e = TreeView_EditLabel(tv, a);
  SetWindowText(e, "再改");
  clickAt(labelPoint(tv, b));
  EXPECT_EQ(textOf(tv, a), "再改");
  EXPECT_FALSE(IsWindow(e));
  // clicking the selected item's label starts editing after the double-click time
  UINT dbl = GetDoubleClickTime();
  // Shortened to keep the wait brief. The setting outlives this test, so the old value is put back
  // before the check that follows.
  SetDoubleClickTime(40);
  // Only a click on an item that is already selected starts editing, so the selection is made
  // beforehand.
  TreeView_SelectItem(tv, b);
  Click(parent, 400, 300);
  clickAt(labelPoint(tv, b));
  // Not yet: a second click could still turn this into a double click. Pumping for 80 ms then
  // outlasts the 40 ms interval.
  EXPECT_EQ(TreeView_GetEditControl(tv), nullptr);
  PumpFor(80);
  SetDoubleClickTime(dbl);
  EXPECT_NE(TreeView_GetEditControl(tv), nullptr);
  TreeView_EndEditLabelNow(tv, TRUE);
}

// The sign comes from the sort structure's lParam. With sign 1 and parameters 1 and 3 the result
// is 2, positive, so the item with 1 goes after the item with 3.
int CALLBACK byParamDescending(LPARAM x, LPARAM y, LPARAM sign) { return (int)((y - x) * sign); }

TEST_F(TreeTest, SortingByTextAndByCallback) {
  tv = tree(0);
  HTREEITEM p = add(tv, TVI_ROOT, "p");
  add(tv, p, "beta", TVI_LAST, 1);
  HTREEITEM al = add(tv, p, "Alpha", TVI_LAST, 2);
  add(tv, p, "gamma", TVI_LAST, 3);
  add(tv, al, "z", TVI_LAST, 4);
  add(tv, al, "a", TVI_LAST, 5);
  EXPECT_TRUE(TreeView_SortChildren(tv, p, FALSE));
  EXPECT_EQ(children(tv, p), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(children(tv, al), (std::vector<std::string>{"z", "a"}));  // not recursive
  TreeView_SortChildren(tv, p, TRUE);
  EXPECT_EQ(children(tv, al), (std::vector<std::string>{"a", "z"}));
  // The parameters are 1 for beta, 2 for Alpha and 3 for gamma, so descending order is gamma,
  // Alpha, beta, which differs from the alphabetical order left by the sort before.
  TVSORTCB sc{p, byParamDescending, 1};
  EXPECT_TRUE(TreeView_SortChildrenCB(tv, &sc, 0));
  EXPECT_EQ(children(tv, p), (std::vector<std::string>{"gamma", "Alpha", "beta"}));
}

TEST_F(TreeTest, ScrollingFollowsTheCaretAndTheWheel) {
  tv = tree(TVS_HASBUTTONS | TVS_LINESATROOT, 160, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) items.push_back(add(tv, TVI_ROOT, ("行" + std::to_string(i)).c_str()));
  Pump();
  EXPECT_TRUE(GetWindowLong(tv, GWL_STYLE) & WS_VSCROLL);
  int visible = TreeView_GetVisibleCount(tv);
  // The end of the test relies on this: two remaining items must be fewer than the rows that fit.
  ASSERT_GT(visible, 2);
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[0]);
  TreeView_EnsureVisible(tv, items[20]);
  // The tree scrolls no further than needed, so the item becomes the last full row. With 5 visible
  // rows the first would be item 20 - 5 + 1 = 16, and item 20 would start 4 rows down.
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[20 - visible + 1]);
  RECT r;
  ASSERT_TRUE(TreeView_GetItemRect(tv, items[20], &r, FALSE));
  EXPECT_EQ(r.top, (visible - 1) * TreeView_GetItemHeight(tv));
  TreeView_SelectSetFirstVisible(tv, items[5]);
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[5]);
  SCROLLINFO si{sizeof si, SIF_POS};
  GetScrollInfo(tv, SB_VERT, &si);
  // The scroll position counts rows, not pixels.
  EXPECT_EQ(si.nPos, 5);
  RECT wr;
  GetWindowRect(tv, &wr);
  SetFocus(tv);
  MouseWheel(wr.left + 20, wr.top + 20, -WHEEL_DELTA);
  Pump();
  // One wheel notch towards the user moves three rows, from 5 to 8.
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[8]);
  SendMessage(tv, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[0]);
  // the end key brings the last item into view
  SetFocus(tv);
  Key(VK_END);
  EXPECT_EQ(TreeView_GetSelection(tv), items[29]);
  // The last page is full: with 5 visible rows it starts at item 25 and ends at 29.
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[30 - visible]);
  // fewer items than rows: the bar goes away
  for (int i = 0; i < 28; ++i) TreeView_DeleteItem(tv, items[i]);
  // The view was scrolled to the end while the rows above it were being deleted. The first item
  // left must come to the top instead of an empty area remaining there.
  EXPECT_EQ(TreeView_GetFirstVisible(tv), items[28]);
  EXPECT_FALSE(GetWindowLong(tv, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(TreeTest, FullRowSelectAndHotTracking) {
  struct Case {
    DWORD style;
    bool selects;
  } cases[] = {{TVS_FULLROWSELECT, true}, {0, false}};
  for (auto& c : cases) {
    fill(c.style | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_TRACKSELECT);
    RECT lab;
    TreeView_GetItemRect(tv, b, &lab, TRUE);
    Click(parent, 400, 300);
    Click(tv, lab.right + 40, (lab.top + lab.bottom) / 2);  // right of the label
    EXPECT_EQ(TreeView_GetSelection(tv) == b, c.selects) << c.style;
    // fill() makes a new tree in the same place each time, so the old one has to go first.
    DestroyWindow(tv);
  }
  fill(TVS_TRACKSELECT | TVS_HASBUTTONS | TVS_LINESATROOT);
  static std::vector<std::pair<LPARAM, UINT>> drawn;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != (UINT)NM_CUSTOMDRAW) return false;
    auto* cd = (NMTVCUSTOMDRAW*)lp;
    // Without this answer to the first stage the control sends no stage for the single items, and
    // nothing would be recorded.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    else {
      drawn.push_back({cd->nmcd.lItemlParam, cd->nmcd.uItemState & CDIS_HOT});
      *r = CDRF_DODEFAULT;
    }
    return true;
  };
  POINT p = labelPoint(tv, b);
  MouseMove(p.x, p.y);
  Pump();
  // Painting caused by the mouse move has been recorded already. Clearing here and forcing one
  // full repaint leaves exactly one entry per row: 甲 with 1 and 乙 with 2, as both branches are
  // closed.
  drawn.clear();
  InvalidateRect(tv, nullptr, FALSE);
  UpdateWindow(tv);
  EXPECT_EQ(drawn, (std::vector<std::pair<LPARAM, UINT>>{{1, 0}, {2, CDIS_HOT}}));
  // leaving the control clears it
  MouseMove(p.x + 300, p.y);
  Pump();
  drawn.clear();
  InvalidateRect(tv, nullptr, FALSE);
  UpdateWindow(tv);
  EXPECT_EQ(drawn, (std::vector<std::pair<LPARAM, UINT>>{{1, 0}, {2, 0}}));
}

TEST_F(TreeTest, DragStartsInsteadOfAClick) {
  fill();
  POINT p = labelPoint(tv, b);
  MouseDown(p.x, p.y);
  // Moving this far with the button down passes the drag threshold, after which the release counts
  // neither as a click nor as a selection.
  MouseMove(p.x + 20, p.y + 10);
  MouseUp(p.x + 20, p.y + 10);
  Pump();
  EXPECT_EQ(notes(), (std::vector<UINT>{TVN_BEGINDRAG}));
  EXPECT_EQ(TreeView_GetSelection(tv), nullptr);
}

TEST_F(TreeTest, CustomDrawAndColoursReachThePixels) {
  fill(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  TreeView_Expand(tv, a, TVE_EXPAND);
  static std::vector<int> levels;
  levels.clear();
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != (UINT)NM_CUSTOMDRAW) return false;
    auto* cd = (NMTVCUSTOMDRAW*)lp;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      *r = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      levels.push_back(cd->iLevel);
      // lParam 12 is 甲二, so a single row gets a red background while the rest keep the control's
      // colour.
      if (cd->nmcd.lItemlParam == 12) cd->clrTextBk = RGB(255, 0, 0);
      *r = CDRF_DODEFAULT;
    }
    return true;
  };
  TreeView_SetBkColor(tv, RGB(0, 0, 128));
  EXPECT_EQ(TreeView_GetBkColor(tv), RGB(0, 0, 128));
  UpdateWindow(tv);
  Pump();
  // One entry per visible row, top to bottom: 甲, its two children, 乙. A second paint would repeat
  // the list and fail here.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 0}));
  RECT lab;
  TreeView_GetItemRect(tv, a2, &lab, TRUE);
  RECT wr, pr;
  GetWindowRect(tv, &wr);
  GetClientRect(tv, &pr);
  // Half the difference between window and client width is the border only while there is no
  // vertical scroll bar. WindowPixel counts from the window's corner, so the border is added to
  // client coordinates.
  int bx = (wr.right - wr.left - pr.right) / 2;  // the border
  EXPECT_EQ(WindowPixel(tv, bx + lab.left + 1, bx + lab.top + 1), RGB(255, 0, 0));
  // The bottom right corner lies below the last row, where only the control's own background is
  // painted.
  EXPECT_EQ(WindowPixel(tv, bx + pr.right - 3, bx + pr.bottom - 3), RGB(0, 0, 128));
}

// Returns a bitmap filled with one colour; the caller owns it and must delete it.
HBITMAP solid(COLORREF c, int cx, int cy) {
  HBITMAP bm = CreateCompatibleBitmap(nullptr, cx, cy);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT r{0, 0, cx, cy};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
  // The bitmap must be out of the DC before it is handed on, since one that is still selected
  // cannot be used elsewhere.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

TEST_F(TreeTest, ImagesMoveTheLabelAndFollowTheSelection) {
  fill(TVS_HASBUTTONS | TVS_LINESATROOT);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 2, 2);
  // Red becomes image 0 and green image 1. The list copies the pixels, so each bitmap can be
  // deleted straight after it is added.
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 160, 0)}) {
    HBITMAP bm = solid(c, 16, 16);
    ImageList_Add(il, bm, nullptr);
    DeleteObject(bm);
  }
  RECT before;
  TreeView_GetItemRect(tv, b, &before, TRUE);
  EXPECT_EQ(TreeView_SetImageList(tv, il, TVSIL_NORMAL), nullptr);
  TVITEM v{};
  v.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  v.iImage = 0;
  v.iSelectedImage = 1;
  for (HTREEITEM it : {a, b}) {
    v.hItem = it;
    TreeView_SetItem(tv, &v);
  }
  RECT after;
  TreeView_GetItemRect(tv, b, &after, TRUE);
  // The icon's width and a gap of three pixels.
  EXPECT_EQ(after.left - before.left, 16 + 3);
  EXPECT_GE(TreeView_GetItemHeight(tv), 17);
  TreeView_SelectItem(tv, b);
  SetFocus(tv);
  UpdateWindow(tv);
  RECT wr, cr;
  GetWindowRect(tv, &wr);
  GetClientRect(tv, &cr);
  int bx = (wr.right - wr.left - cr.right) / 2;
  auto iconPixel = [&](HTREEITEM it) {
    RECT r;
    TreeView_GetItemRect(tv, it, &r, TRUE);
    // The icon covers the columns from 19 to 4 pixels left of the label, so 10 to the left is well
    // inside it.
    return WindowPixel(tv, bx + r.left - 10, bx + (r.top + r.bottom) / 2);
  };
  EXPECT_EQ(iconPixel(a), RGB(255, 0, 0));
  EXPECT_EQ(iconPixel(b), RGB(0, 160, 0));  // the selected image
  // The tree does not own the list. It is detached before the list is destroyed, so the control is
  // not left with a dead handle.
  TreeView_SetImageList(tv, nullptr, TVSIL_NORMAL);
  ImageList_Destroy(il);
}

TEST_F(TreeTest, TheDragPictureHoldsTheItemsIconAndLabel) {
  fill(TVS_HASBUTTONS | TVS_LINESATROOT);
  // No item, no picture.
  EXPECT_EQ(nullptr, (HIMAGELIST)SendMessage(tv, TVM_CREATEDRAGIMAGE, 0, 0));
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  HBITMAP bm = solid(RGB(255, 0, 0), 16, 16);
  ImageList_Add(il, bm, nullptr);
  DeleteObject(bm);
  TreeView_SetImageList(tv, il, TVSIL_NORMAL);
  TVITEM v{};
  // Both image indexes stay at 0 from the initialisation, so the icon is red whether or not the
  // item is selected.
  v.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  v.hItem = a;
  TreeView_SetItem(tv, &v);
  RECT label;
  ASSERT_TRUE(TreeView_GetItemRect(tv, a, &label, TRUE));
  // The new image list belongs to the caller, which destroys it below.
  HIMAGELIST picture = (HIMAGELIST)SendMessage(tv, TVM_CREATEDRAGIMAGE, 0, (LPARAM)a);
  ASSERT_NE(nullptr, picture);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(picture, &cx, &cy));
  EXPECT_EQ(label.right - label.left + 16 + 3, cx) << "the icon, its gap and the label";
  EXPECT_EQ(label.bottom - label.top, cy);
  EXPECT_EQ(1, ImageList_GetImageCount(picture));
  // drawn onto white: the icon's red at the left, the background masked out
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, cx, cy);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, cx, cy};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  ImageList_Draw(picture, 0, dc, 0, 0, ILD_TRANSPARENT);
  // Column 8 is the middle of the 16-pixel icon. The pixel checked next, in the top right corner,
  // belongs to the label's background, so the white canvas has to show through there.
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 8, cy / 2));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, cx - 1, 0));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ImageList_Destroy(picture);
  TreeView_SetImageList(tv, nullptr, TVSIL_NORMAL);
  ImageList_Destroy(il);
}

// Checks only that the picture can be written. It puts many looks into one image for the eye: open
// and closed branches, a checked box, bold text, a selected row and both icons.
TEST_F(TreeTest, PictureOfATree) {
  tv = tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES, 220, 180);
  HTREEITEM r1 = add(tv, TVI_ROOT, "沪深行情");
  HTREEITEM s1 = add(tv, r1, "上证A股");
  add(tv, r1, "深证A股");
  HTREEITEM s3 = add(tv, r1, "创业板");
  add(tv, s3, "创业板指");
  add(tv, TVI_ROOT, "港股");
  HTREEITEM r3 = add(tv, TVI_ROOT, "期货");
  add(tv, r3, "黄金");
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24, 2, 2);
  for (COLORREF c : {RGB(230, 180, 40), RGB(40, 120, 220)}) {
    HBITMAP bm = solid(c, 16, 16);
    ImageList_Add(il, bm, nullptr);
    DeleteObject(bm);
  }
  TreeView_SetImageList(tv, il, TVSIL_NORMAL);
  TVITEM v{};
  v.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  v.iImage = 0;
  v.iSelectedImage = 1;
  for (HTREEITEM it : {r1, s1, s3, r3}) {
    v.hItem = it;
    TreeView_SetItem(tv, &v);
  }
  TreeView_Expand(tv, r1, TVE_EXPAND);
  TreeView_SetCheckState(tv, s1, TRUE);
  TreeView_SetItemState(tv, r3, TVIS_BOLD, TVIS_BOLD);
  TreeView_SelectItem(tv, s1);
  SetFocus(tv);
  // Written next to the test binary, replacing the picture of an earlier run.
  std::string path = suitepaths::BinaryDir() + "/treeview.png";
  EXPECT_TRUE(SaveWindowPNG(tv, path.c_str()));
  TreeView_SetImageList(tv, nullptr, TVSIL_NORMAL);
  ImageList_Destroy(il);
}

}  // namespace

namespace {
// A dialog template in memory with one control of class `cls`.
std::vector<WORD> oneControlTemplate(const char* cls, DWORD style, WORD id) {
  // The template is a packed run of 16-bit words, so it is built as such: the dialog's header, its
  // font, then the one control. The order of the pushes is the format itself.
  std::vector<WORD> t;
  // The low word goes first, as a DWORD lies in memory.
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // DS_SETFONT promises that a font size and face name follow the title. Without the flag those
  // words would be read as the start of the control.
  dword(WS_POPUP | WS_VISIBLE | DS_SETFONT);
  dword(0);
  t.push_back(1);  // one item
  for (short v : {0, 0, 200, 150}) t.push_back((WORD)v);
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  t.push_back(0);  // no title
  t.push_back(9);  // font size and face
  // One word per character is enough for a plain ASCII name; the zero after it ends the string.
  for (const char* p = "Tahoma"; *p; ++p) t.push_back((WORD)*p);
  t.push_back(0);
  // With this font name the header comes to 20 words, so no padding is added. A name one letter
  // longer would give 21 and need the extra word.
  if (t.size() % 2) t.push_back(0);  // items start on a DWORD
  dword(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  dword(0);
  for (short v : {5, 5, 150, 100}) t.push_back((WORD)v);
  t.push_back(id);
  for (const char* p = cls; *p; ++p) t.push_back((WORD)*p);
  t.push_back(0);
  t.push_back(0);  // no title
  t.push_back(0);  // no creation data
  return t;
}

// Global because the dialog procedure is a plain callback with no object to write to.
std::vector<UINT> g_dlgCommands;
// Records command identifiers and returns FALSE, so the default handling goes on as if nobody had
// looked. TRUE for WM_INITDIALOG leaves the initial focus to the dialog.
INT_PTR CALLBACK recordingDialog(HWND, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND) g_dlgCommands.push_back(LOWORD(wp));
  return FALSE;
}

TEST(TreeInDialog, EnterAndEscapeGoToTheLabelEditNotToTheDialog) {
  auto tmpl = oneControlTemplate(WC_TREEVIEW, TVS_EDITLABELS | TVS_HASBUTTONS, 100);
  HWND dlg = CreateDialogIndirect(nullptr, (LPCDLGTEMPLATE)tmpl.data(), nullptr, recordingDialog);
  ASSERT_NE(dlg, nullptr);
  HWND tv = GetDlgItem(dlg, 100);
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(ClassName(tv), WC_TREEVIEW);
  HTREEITEM it = add(tv, TVI_ROOT, "名称");
  Pump();
  // Commands sent while the dialog was being set up do not count.
  g_dlgCommands.clear();
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {
    HWND e = TreeView_EditLabel(tv, it);
    ASSERT_NE(e, nullptr);
    // The key message is built by hand and run through the steps of a normal message loop.
    // IsDialogMessage would usually turn Enter and Escape into the IDOK and IDCANCEL commands, so
    // the empty list at the end shows that the label edit got them instead.
    MSG m{e, WM_KEYDOWN, key, 1};
    // the dialog's keyboard handling passes the key on to the edit
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    Pump();
    EXPECT_FALSE(IsWindow(e)) << key;
  }
  EXPECT_TRUE(g_dlgCommands.empty());
  DestroyWindow(dlg);
  Pump();
}
}  // namespace
