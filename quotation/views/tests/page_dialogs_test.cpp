// The page dialog and the tab-set dialogs as modal windows of the layer:
// typed names, the messages of "确定", the list of pages to open with its
// deletions, and the tab-set dialog's tree, list, new set and saving.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/views/NewPageDlg.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/TabSetDlg.h"
// after the window layer
#include "platform/user_test.h"

namespace t = platform::test;
using namespace qviews;

namespace {

using quotetests::RunInHandler;
using quotetests::RunModalInHandler;

// Runs one step each time the modal loop comes idle; the steps get the
// modal window. Message boxes are answered by `answer` and recorded.
class Script {
 public:
  // Installs both handlers with a captured this, so a Script must be created before the dialog
  // runs and stay alive until it has closed. Records from an earlier run are cleared first, so
  // that LastMessage cannot return a stale text.
  explicit Script(std::vector<std::function<void(HWND)>> steps) : steps_(std::move(steps)) {
    t::ClearMessageBoxes();
    t::SetMessageBoxHandler(
        [this](const std::string& text, const std::string&, UINT type) { return answer ? answer(text, type) : IDOK; });
    t::SetModalHandler([this](HWND modal) {
      if (at_ < steps_.size()) {
        // The index moves on before the step is entered. If a step itself lets the loop come idle,
        // as a Press may, the nested call gets the next step instead of running the same one
        // again.
        steps_[at_++](modal);
      } else if (!cancelled_ && modal) {
        // still open after the last step: the test fails, it does not hang
        cancelled_ = true;
        // Reached once at most, because cancelled_ is set first. The posted IDCANCEL is handled
        // after this handler returns, and further idle calls do nothing while the dialog closes.
        ADD_FAILURE() << "the dialog " << t::Text(modal) << " stayed open";
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      }
    });
  }
  // Both handlers point at this object, so they are taken out before its steps and its answer
  // function go away.
  ~Script() {
    t::SetModalHandler({});
    t::SetMessageBoxHandler({});
  }
  // Tells that the last step was entered, not that its checks passed. It is false when the dialog
  // closed too early and left steps unused, which is why the tests check it after the modal run.
  bool Done() const { return at_ == steps_.size(); }
  // Gets the text and the type flags of a message box and returns the button. It is looked up when
  // a box appears, so a test can set it after constructing the Script; left empty, it makes each
  // box return IDOK.
  std::function<int(const std::string&, UINT)> answer;

 private:
  std::vector<std::function<void(HWND)>> steps_;
  size_t at_ = 0;
  bool cancelled_ = false;
};

std::string Text(HWND dialog, int id) { return t::Text(t::FindControl(dialog, id)); }
// The edit of a combo box.
HWND EditOf(HWND combo) {
  // The edit has no control id the tests could use, so it is found by class name among the combo's
  // direct children. A combo without an edit part gives null.
  for (HWND child = ::GetWindow(combo, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (t::ClassName(child) == "Edit") return child;
  return nullptr;
}
// The most recent box of the run, or an empty string when none was shown. A step usually reads
// here the message that the previous step's button press caused.
std::string LastMessage() { return t::MessageBoxes().empty() ? "" : t::MessageBoxes().back().text; }
bool Begins(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// Selects the whole text of the focused edit and types over it.
void TypeOver(HWND edit, const char* text) {
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  // The selection is deleted by a key of its own so that an empty text also clears the box; typing
  // nothing over the selection would leave the old content.
  t::Key(VK_DELETE);
  t::Type(text);
  t::Pump();
}

// Pumps after the click so that the dialog's reaction has happened when the step goes on. As the
// last call of a step it may raise a message or close the dialog.
void Press(HWND dialog, int id) {
  t::Click(t::FindControl(dialog, id));
  t::Pump();
}

}  // namespace

// The first four steps each end with an OK that is refused, and the step after it checks the
// message. The inputs run from a forbidden character through an empty name and a system page's
// name to an empty abbreviation; the fifth set is accepted. Results that belong to the opening
// state are captured and compared after the dialog has closed.
TEST(NewPageWindow, TypedNamesAreCheckedTheAbbreviationFollowsAndStopsAtSix) {
  TempProgramFolder folder;
  CQVPageInfoSetting store(folder.Native("SelfDir/pages.cfg").c_str());
  CQelDlgNewPage dialog;
  dialog.m_pStore = &store;
  HWND nameEdit = nullptr;
  std::string shownCaption, abbreviationAfterSlash;
  bool focusOnName = false, deleteHidden = false, optionsShown = false;
  Script script({
      [&](HWND d) {
        shownCaption = t::Text(d);
        nameEdit = EditOf(t::FindControl(d, NewPageNameBox));
        focusOnName = ::GetFocus() == nameEdit;
        deleteHidden = !::IsWindowVisible(t::FindControl(d, NewPageDelete));
        optionsShown = ::IsWindowVisible(t::FindControl(d, NewPageNoAutoSave));
        // Typed without setting the focus: the text reaches the name box only because the dialog
        // opens with the focus there.
        t::Type("a/b");
        t::Pump();
        abbreviationAfterSlash = Text(d, NewPageAbbreviation);
        Press(d, IDOK);
      },
      [&](HWND d) {
        EXPECT_TRUE(Begins(LastMessage(), "页面名称不能包含下列任何字符之一")) << LastMessage();
        EXPECT_EQ(::GetFocus(), nameEdit) << "the name box has the focus again";
        TypeOver(nameEdit, "");
        EXPECT_EQ("", Text(d, NewPageAbbreviation)) << "an empty name empties the abbreviation";
        Press(d, IDOK);
      },
      [&](HWND d) {
        EXPECT_TRUE(Begins(LastMessage(), "页面名称不能为空")) << LastMessage();
        TypeOver(nameEdit, "技术分析");
        // A filled abbreviation leaves the name as the only reason for the coming refusal.
        TypeOver(t::FindControl(d, NewPageAbbreviation), "JSFX");
        Press(d, IDOK);
      },
      [&](HWND d) {
        EXPECT_TRUE(Begins(LastMessage(), "\r\n1、抱歉！\" 技术分析 \"是系统页面名称")) << LastMessage();
        EXPECT_NE(std::string::npos, LastMessage().find("以下为系统页面名称")) << "with the list of system pages";
        TypeOver(nameEdit, "my page");
        // Cleared after the name, not before it, since typing a name fills the abbreviation again.
        TypeOver(t::FindControl(d, NewPageAbbreviation), "");
        Press(d, IDOK);
      },
      [&](HWND d) {
        EXPECT_TRUE(Begins(LastMessage(), "键盘精灵不能为空")) << LastMessage();
        EXPECT_EQ(::GetFocus(), t::FindControl(d, NewPageAbbreviation));
        TypeOver(t::FindControl(d, NewPageAbbreviation), "ABCDEFGH");
        EXPECT_EQ("ABCDEF", Text(d, NewPageAbbreviation)) << "the box takes six characters";
        TypeOver(t::FindControl(d, NewPageDescription), "mine");
        Press(d, NewPageNoAutoSave);
        TypeOver(t::FindControl(d, NewPageCategory), "gold");
        // Drops the four refusals recorded so far, so that the check for no messages after the run
        // speaks of the final OK alone.
        t::ClearMessageBoxes();
        Press(d, IDOK);
      },
  });
  EXPECT_EQ(IDOK, RunModalInHandler(dialog));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ("新建页面", shownCaption);
  EXPECT_TRUE(focusOnName);
  EXPECT_TRUE(deleteHidden);
  EXPECT_TRUE(optionsShown) << "a new page shows the options it stores";
  // The name box turns the typed "a/b" into upper case, so the expected abbreviation is made from
  // "A/B". The slash is refused only at OK, not while typing.
  EXPECT_EQ(std::string(PageAbbreviation("A/B")), abbreviationAfterSlash);
  EXPECT_FALSE(abbreviationAfterSlash.empty());
  EXPECT_TRUE(t::MessageBoxes().empty()) << LastMessage();
  EXPECT_EQ("MY PAGE", std::string(dialog.m_PageInfo.name)) << "the name box writes upper case";
  EXPECT_EQ("ABCDEF", std::string(dialog.m_PageInfo.hotKey));
  EXPECT_EQ("mine", std::string(dialog.m_PageInfo.description));
  // The one click on NewPageNoAutoSave arrives as protectedPage 1, while the untouched box for
  // fixed sizes leaves 0.
  EXPECT_EQ(1, dialog.m_PageInfo.protectedPage);
  EXPECT_EQ(0, dialog.m_PageInfo.fixedSplitSizes);
  EXPECT_EQ("gold", std::string(dialog.m_PageInfo.quoteCategoryName));
  EXPECT_EQ(pages::ComposedPageId, dialog.m_PageInfo.pageId);
}

// Passes a frame's record through the dialog and back. The record is both input and output: its
// fields fill the controls, and OK writes the changed ones over it.
TEST(NewPageWindow, SaveAsShowsTheFramesRecordAndReturnsItUnderTheNewName) {
  TempProgramFolder folder;
  qshell::FramePage page;
  page.name = "旧页";
  page.shortcut = "JY";
  page.description = "原来的";
  page.cannotOverwrite = true;
  page.openCode = "AU9999";
  page.mainMenuId = 26028;
  std::string shownName;
  bool checked = false, optionsShown = false;
  Script script({[&](HWND d) {
    HWND name = EditOf(t::FindControl(d, NewPageNameBox));
    shownName = t::Text(name);
    checked = ::SendMessage(t::FindControl(d, NewPageNoAutoSave), BM_GETCHECK, 0, 0) == BST_CHECKED;
    optionsShown = ::IsWindowVisible(t::FindControl(d, NewPageFixedSizes));
    TypeOver(name, "new");
    // Each box is clicked once, which shows both directions: cannotOverwrite came in true and goes
    // back false, and fixedSplitSizes goes back true.
    Press(d, NewPageNoAutoSave);
    Press(d, NewPageFixedSizes);
    Press(d, IDOK);
  }});
  bool ok = false;
  // RunPageDialog opens the dialog itself and reports a bool, while the runner takes a function
  // with an INT_PTR result. The outcome therefore leaves through ok, and the returned 0 means
  // nothing.
  RunInHandler([&] {
    ok = RunPageDialog(1, "页面另保存为...", page);
    return INT_PTR(0);
  });
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(ok);
  EXPECT_EQ("旧页", shownName);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(optionsShown);
  EXPECT_EQ("NEW", std::string(page.name));
  // The abbreviation box was never touched, yet the old "JY" is gone: the new name replaced it.
  EXPECT_EQ(std::string(PageAbbreviation("NEW")), std::string(page.shortcut));
  EXPECT_EQ("原来的", std::string(page.description));
  EXPECT_FALSE(page.cannotOverwrite);
  EXPECT_TRUE(page.fixedSplitSizes);
  EXPECT_EQ("AU9999", std::string(page.openCode)) << "the rest of the frame's record stays";
  EXPECT_EQ(26028, page.mainMenuId);
}

TEST(NewPageWindow, TheOpenListShowsThePagesAndDeletesOnlyWhatTheUserConfirms) {
  TempProgramFolder folder;
  const std::string cfg = folder.Native("SelfDir/pages.cfg");
  // Three records, of which the last gets no page file below, so two are listed. 乙页 stands first
  // in the file but 甲页 is entry 0 of the list, so the list does not keep the file's order.
  WriteFileBytes(cfg, "[乙页]\r\n快键=YY\r\n描述=第二\r\n[甲页]\r\n快键=JY\r\n描述=第一\r\n[坏页]\r\n快键=HY\r\n");
  for (const char* name : {"甲页", "乙页"}) WriteFileBytes(folder.Native(std::string("SelfDir/") + name + ".qte"), "x");
  CQVPageInfoSetting store(cfg.c_str());
  CQelDlgNewPage dialog;
  dialog.m_pStore = &store;
  // Mode 2 turns the dialog into the list of pages to open: the delete button shows and the
  // abbreviation becomes read-only.
  dialog.m_nMode = 2;
  dialog.m_strTitle = "打开页面";
  std::vector<std::string> asked;
  int listed = -1;
  RECT window{};
  Script script({
      [&](HWND d) {
        HWND box = t::FindControl(d, NewPageNameBox);
        listed = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
        ::GetWindowRect(d, &window);
        EXPECT_EQ("打开页面", t::Text(d));
        EXPECT_TRUE(::IsWindowVisible(t::FindControl(d, NewPageDelete)));
        EXPECT_NE(0, ::GetWindowLong(t::FindControl(d, NewPageAbbreviation), GWL_STYLE) & ES_READONLY);
        // the first entry is selected and shown
        EXPECT_EQ(0, ::SendMessage(box, CB_GETCURSEL, 0, 0));
        EXPECT_EQ("JY", Text(d, NewPageAbbreviation));
        EXPECT_EQ("第一", Text(d, NewPageDescription));
        // a no keeps the page
        Press(d, NewPageDelete);
      },
      [&](HWND d) {
        // Still two entries after the answer no. The same button is pressed again, and this time
        // the question is answered yes.
        EXPECT_EQ(2, ::SendMessage(t::FindControl(d, NewPageNameBox), CB_GETCOUNT, 0, 0));
        Press(d, NewPageDelete);
      },
      [&](HWND d) {
        HWND box = t::FindControl(d, NewPageNameBox);
        EXPECT_EQ(1, ::SendMessage(box, CB_GETCOUNT, 0, 0));
        EXPECT_EQ("YY", Text(d, NewPageAbbreviation)) << "the next page is selected and shown";
        Press(d, IDOK);
      },
  });
  int question = 0;
  script.answer = [&](const std::string& text, UINT type) {
    asked.push_back(text);
    // The masks leave only the button set and the default button, so the icon may change freely.
    // The second button as default means that a plain Enter answers no.
    EXPECT_EQ(UINT(MB_YESNO | MB_DEFBUTTON2), type & (MB_TYPEMASK | MB_DEFMASK));
    // The counter is raised before the comparison: question 1 gets IDNO, question 2 and later ones
    // IDYES.
    return ++question == 1 ? IDNO : IDYES;
  };
  EXPECT_EQ(IDOK, RunModalInHandler(dialog));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(2, listed) << "a record without its page file is not offered";
  EXPECT_EQ(window.bottom - window.top, NewPageShortHeight) << "the options group is cut off";
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("您确定删除页面\" 甲页 \"吗？", asked[0]);
  EXPECT_EQ("乙页", std::string(dialog.m_PageInfo.name));
  // Deleting has to remove both halves of a page, its section in the settings file and its .qte
  // file, and leave the other page's halves alone.
  const std::string left = ReadFileBytes(cfg);
  EXPECT_EQ(std::string::npos, left.find("[甲页]")) << left;
  EXPECT_NE(std::string::npos, left.find("[乙页]")) << left;
  EXPECT_FALSE(FileExists(folder.Native("SelfDir/甲页.qte")));
  EXPECT_TRUE(FileExists(folder.Native("SelfDir/乙页.qte")));
}

TEST(NewPageWindow, AnEmptyOpenListDisablesTheButtonAndAProtectedPageStays) {
  TempProgramFolder folder;
  const std::string cfg = folder.Native("SelfDir/pages.cfg");
  CQVPageInfoSetting store(cfg.c_str());
  {
    // The inner block ends the first Script, and with it its handlers, before the second one
    // installs its own.
    CQelDlgNewPage dialog;
    dialog.m_pStore = &store;
    dialog.m_nMode = 2;
    bool okEnabled = true;
    Script script({[&](HWND d) {
      okEnabled = ::IsWindowEnabled(t::FindControl(d, IDOK));
      Press(d, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, RunModalInHandler(dialog));
    EXPECT_FALSE(okEnabled);
  }
  // Written after the store was constructed and had served one dialog. The second dialog still
  // lists the page, so the store must not hold on to what it found earlier.
  WriteFileBytes(cfg, "[保护页]\r\n快键=BH\r\n不可覆盖=1\r\n");
  WriteFileBytes(folder.Native("SelfDir/保护页.qte"), "x");
  CQelDlgNewPage dialog;
  dialog.m_pStore = &store;
  dialog.m_nMode = 2;
  Script script({[&](HWND d) { Press(d, NewPageDelete); },
                 [&](HWND d) {
                   EXPECT_EQ("系统页面，不能删除!", LastMessage());
                   EXPECT_EQ(1, ::SendMessage(t::FindControl(d, NewPageNameBox), CB_GETCOUNT, 0, 0));
                   Press(d, IDCANCEL);
                 }});
  // Any yes/no question would be answered yes, so the page can only survive through its 不可覆盖 mark,
  // not through a declined deletion.
  script.answer = [](const std::string&, UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK; };
  EXPECT_EQ(IDCANCEL, RunModalInHandler(dialog));
  EXPECT_TRUE(FileExists(folder.Native("SelfDir/保护页.qte")));
}

namespace {

// Keeps the tab sets in memory. Saving writes to saved and leaves user as it was, so a list filled
// again during the dialog starts from the original entry, while the test can still see what was
// stored.
class FakeTabs : public TabSetStore {
 public:
  void Load() override { ++loads; }
  std::vector<Group> Groups() const override {
    // Chosen for the edge cases: 上海 is a beginning of 上海黄金, so matching by prefix would confuse
    // them, and 外汇市场 has no tabs, so two of the three markets become tree groups.
    return {
        {"黄金市场", {{"上海黄金", 1}, {"上海", 2}, {"黄金延期", 3}}}, {"外汇市场", {}}, {"国际市场", {{"伦敦金", 4}}}};
  }
  std::vector<CString> UserTabs() const override { return user; }
  void SaveUserTabs(const std::vector<CString>& texts) override { saved = texts; }
  std::vector<CString> user{"黄金延期"};
  std::vector<CString> saved;
  int loads = 0;
};

// Supplies the new set's name directly, so the button for a new set can be pressed inside a step
// without a name having to be typed.
class NamedSet : public CVpkTabManageSet {
 public:
  using CVpkTabManageSet::CVpkTabManageSet;
  bool AskSetName(CString& name) override {
    name = "我的";
    return true;
  }
};

// Reads the entries from top to bottom, so comparing the result checks the order as well as the
// content.
std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> texts;
  const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {0};
    ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

// One step carries the whole session, with the list compared after each change. It grows from one
// entry to three, is reordered, loses its first entry, is refilled by the new set and ends with
// the two entries that OK saves.
TEST(TabSetWindow, TabsAreAddedFromTheTreeMovedRemovedAndSavedInListOrder) {
  FakeTabs store;
  NamedSet dialog(store);
  std::vector<std::string> roots, first;
  Script script({[&](HWND d) {
    CTreeCtrl& tree = dialog.m_tree;
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
      roots.push_back(static_cast<const char*>(tree.GetItemText(root)));
      // The item data marks a root as a group rather than a tab, which is what separates a market
      // from the entries that can be added.
      EXPECT_EQ(TabGroupData, tree.GetItemData(root));
      EXPECT_NE(0u, tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    }
    HWND list = t::FindControl(d, TabSetListBox);
    first = ListTexts(list);
    for (int hidden : {TabSetProperties, TabSetUp, TabSetDown})
      EXPECT_FALSE(::IsWindowVisible(t::FindControl(d, hidden))) << hidden;
    // a double click on a market adds nothing
    HTREEITEM gold = tree.GetRootItem();
    tree.SelectItem(gold);
    RECT r;
    // TRUE asks for the rectangle of the label alone, so its middle is on the text and the double
    // click hits the item itself.
    tree.GetItemRect(gold, &r, TRUE);
    t::DoubleClick(tree.GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    t::Pump();
    EXPECT_EQ(first, ListTexts(list));
    // "上海" begins "上海黄金" but is a tab of its own
    HTREEITEM item = tree.GetChildItem(gold);  // 上海黄金
    HTREEITEM shanghai = tree.GetNextSiblingItem(item);
    tree.SelectItem(shanghai);
    Press(d, TabSetAdd);
    tree.SelectItem(item);
    Press(d, TabSetAdd);
    Press(d, TabSetAdd);  // there already: selected only
    EXPECT_EQ((std::vector<std::string>{"黄金延期", "上海", "上海黄金"}), ListTexts(list));
    EXPECT_EQ(2, ::SendMessage(list, LB_GETCURSEL, 0, 0));
    // Called directly because the up and down buttons are hidden. The selected entry 2, 上海黄金,
    // changes places with entry 1, 上海.
    dialog.Move(-1);
    EXPECT_EQ((std::vector<std::string>{"黄金延期", "上海黄金", "上海"}), ListTexts(list));
    // a double click on an entry removes it; the one after it is selected
    ::SendMessage(list, LB_SETCURSEL, 0, 0);
    ::SendMessage(d, WM_COMMAND, MAKEWPARAM(TabSetListBox, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ((std::vector<std::string>{"上海黄金", "上海"}), ListTexts(list));
    EXPECT_EQ(0, ::SendMessage(list, LB_GETCURSEL, 0, 0));
    // a new set: its name in the combo, selected, the list filled again
    Press(d, TabSetNew);
    HWND names = t::FindControl(d, TabSetNames);
    EXPECT_EQ(1, ::SendMessage(names, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, ::SendMessage(names, CB_GETCURSEL, 0, 0));
    EXPECT_EQ("我的", std::string(dialog.m_strSetName));
    // The edits made so far are dropped: 上海黄金 and 上海 give way to the store's own entry.
    EXPECT_EQ((std::vector<std::string>{"黄金延期"}), ListTexts(list));
    tree.SelectItem(shanghai);
    Press(d, TabSetAdd);
    Press(d, IDOK);
  }});
  EXPECT_EQ(IDOK, RunModalInHandler(dialog));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(1, store.loads);
  EXPECT_EQ((std::vector<std::string>{"黄金市场", "国际市场"}), roots) << "a market without tabs has no group";
  EXPECT_EQ((std::vector<std::string>{"黄金延期"}), first);
  // The refilled 黄金延期 and the 上海 added after it, in the order of the list.
  ASSERT_EQ(2u, store.saved.size());
  EXPECT_EQ("黄金延期", std::string(store.saved[0]));
  EXPECT_EQ("上海", std::string(store.saved[1]));
}

TEST(TabSetWindow, CancellingSavesNothingAndTheNameDialogReturnsTheTypedText) {
  FakeTabs store;
  CVpkTabManageSet dialog(store);
  Script script({[&](HWND d) {
    Press(d, TabSetRemoveAll);
    EXPECT_TRUE(ListTexts(t::FindControl(d, TabSetListBox)).empty());
    Press(d, IDCANCEL);
  }});
  EXPECT_EQ(IDCANCEL, RunModalInHandler(dialog));
  EXPECT_TRUE(store.saved.empty());

  CNewTabDlg name;
  bool focused = false;
  // Takes over the handlers while the first Script still exists, which works because that one has
  // no steps left and its dialog has closed.
  Script typing({[&](HWND d) {
    // Checked because the typing that follows goes to whichever control has the focus.
    focused = ::GetFocus() == t::FindControl(d, NewTabName);
    t::Type("常用");
    t::Pump();
    Press(d, IDOK);
  }});
  EXPECT_EQ(IDOK, RunModalInHandler(name));
  EXPECT_TRUE(focused);
  EXPECT_EQ("常用", std::string(name.m_strName));
}
