// The formula edit dialog as the market program opens it: request 0xF00 on
// the library loaded by name, typing into the source editor, F7, saving, the
// password and name entry, the disabled periods, "恢复缺省" and the function
// chooser, all read from the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/manager/FunctionChooser.h"
#include "formulary/manager/tests/support.h"

namespace {
using namespace formulary_test;
namespace pt = platform::test;

constexpr int kEditor = 1026;
constexpr int kName = 1074;
constexpr int kProtect = 1087;
constexpr int kPassword = 1003;
constexpr int kErrorList = 1104;

void EditRemoveSettingFiles() {
  for (const char* name : {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp", "FomulaDefault.cfg"})
    remove(SettingFile(name).c_str());
}

std::vector<std::string> Boxes() {
  std::vector<std::string> texts;
  for (const auto& box : pt::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

class EditDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    EditRemoveSettingFiles();
    ASSERT_TRUE(MarkProgramSettingFolderStarted());
    ASSERT_TRUE(lib.Load());
    host = std::make_unique<FakeHost>();
    ma = host->Add("MA", "MA(CLOSE,5);");
    manager = reinterpret_cast<HWND>(lib.openCompile(reinterpret_cast<intptr_t>(host->window), 0, 2));
    ASSERT_TRUE(IsWindow(manager));
    ShowWindow(manager, SW_SHOW);
    pt::ClearMessageBoxes();
    pt::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  }
  void TearDown() override {
    pt::SetModalHandler({});
    pt::SetMessageBoxHandler({});
    lib.closeCompile(0);
    host.reset();  // the host's maps go while the library's code is loaded
    EditRemoveSettingFiles();
  }
  // Request 0xF00: the editor on a new technical indicator.
  HWND OpenNew() {
    ExpressRequest request;
    request.m_wCode = 0xF00;
    if (!lib.openExpress(0, reinterpret_cast<intptr_t>(&request))) return nullptr;
    return pt::FindTopLevel("新建");
  }
  // Request 0x100: the editor on a formula.
  void OpenOn(CExpression* formula) {
    ExpressRequest request;
    request.m_wCode = 0x100;
    request.m_pSecond = formula;
    lib.openExpress(0, reinterpret_cast<intptr_t>(&request));
    pt::Pump();
  }
  HWND EditorOf(HWND dialog) { return pt::FindControl(dialog, kEditor); }
  void SetSource(HWND dialog, const char* text) {
    SetWindowText(EditorOf(dialog), text);
    CHARRANGE end{-1, -1};
    SendMessage(EditorOf(dialog), EM_EXSETSEL, 0, (LPARAM)&end);
  }
  void PressF7(HWND dialog) {
    SetFocus(EditorOf(dialog));
    pt::Key(VK_F7);
    pt::Pump();
  }
  CExpression* HostFormula(const char* key) {
    CValue* value = nullptr;
    return host->formulas.Lookup(key, value) ? static_cast<CExpValue*>(value)->GetExpression() : nullptr;
  }
  std::string Source(HWND dialog) {
    std::string text = WindowText(EditorOf(dialog));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  SettingFolderLock settingLock;
  Bound lib;
  std::unique_ptr<FakeHost> host;
  CExpression* ma = nullptr;
  HWND manager = nullptr;
};

TEST_F(EditDialog, TypedKeywordsTakeTheirCaseAndColour) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(IsWindowEnabled(pt::FindControl(manager, 1069))) << "the manager waits for the editor";
  EXPECT_TRUE(IsWindowEnabled(pt::FindControl(dialog, 1095))) << "a technical indicator may overlay the main chart";
  HWND editor = EditorOf(dialog);
  SetFocus(editor);
  pt::Type("ma ");
  EXPECT_EQ("MA ", WindowText(editor));
  RunFormat keyword = FormatOf(editor, 0, 2);
  EXPECT_TRUE(keyword.uniform);
  EXPECT_EQ(0xFF0000u, keyword.colour) << "keywords are blue";
  EXPECT_FALSE(keyword.bold);
  EXPECT_EQ(0u, FormatOf(editor, 2, 3).colour);

  // A "{" on the line colours the whole text; an unclosed one to its end.
  pt::Type("{ note");
  RunFormat comment = FormatOf(editor, 3, 9);
  EXPECT_TRUE(comment.uniform);
  EXPECT_EQ(0x008000u, comment.colour);
  EXPECT_EQ(0xFF0000u, FormatOf(editor, 0, 2).colour);
}

TEST_F(EditDialog, F7ListsErrorsAndMovesTheCaretToTheFirst) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  const char* broken = "MA(CLOSE,;";
  SetDlgItemText(dialog, kName, "BAD");
  SetSource(dialog, broken);
  PressF7(dialog);
  std::vector<std::string> lines = ListLines(pt::FindControl(dialog, kErrorList));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(0u, line.find("错误号:")) << line;
  // Where the compiler puts its first error.
  PublishSharedMaps(&host->formulas, &host->variables, &host->functions);
  CExpression probe;
  ClearErrors();
  int failed = probe.SetText(broken);
  PublishSharedMaps(nullptr, nullptr, nullptr);
  ASSERT_NE(0, failed);
  ASSERT_GT(ErrorCount(), 0);
  CHARRANGE caret{};
  SendMessage(EditorOf(dialog), EM_EXGETSEL, 0, (LPARAM)&caret);
  EXPECT_EQ(GetError(0)->m_nBegin, caret.cpMin);
  EXPECT_EQ(nullptr, HostFormula("1"));
  EXPECT_TRUE(host->updates.empty());
}

TEST_F(EditDialog, ASaveStoresTreesAndAnnouncesAndASecondSaveIsNoDuplicate) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SetDlgItemText(dialog, kName, " myma ");
  SetSource(dialog, "MA(CLOSE,8);");
  PressF7(dialog);
  CExpression* saved = HostFormula("1MYMA");
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ("MA(CLOSE,8);", std::string(saved->GetText()));
  ASSERT_EQ(1u, host->updates.size());
  EXPECT_EQ(reinterpret_cast<LPARAM>(saved), host->updates[0]);
  EXPECT_EQ(std::vector<std::string>{"公式编译（测试）通过!"}, ListLines(pt::FindControl(dialog, kErrorList)));
  HWND tree = pt::FindControl(pt::FindControl(manager, 1080), 1001);
  std::vector<std::string> paths = TreePaths(tree);
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "技术指标/MYMA"));
  EXPECT_EQ("技术指标-MYMA", WindowText(dialog));

  PressF7(dialog);
  EXPECT_TRUE(Boxes().empty()) << "the first save turned the dialog to editing";
  EXPECT_EQ(2u, host->updates.size());
  EXPECT_NE(saved, HostFormula("1MYMA")) << "the second save replaced the formula";

  // "保存" stores, hides and gives the manager its buttons back.
  SendMessage(dialog, WM_COMMAND, 7056, 0);
  pt::Pump();
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(pt::FindControl(manager, 1069)));
}

TEST_F(EditDialog, EmptySourcesNamesAndTakenNamesAreReported) {
  struct Case {
    const char* name;
    const char* source;
    const char* message;
  } cases[] = {
      {"X", "", "必须至少有一个表达式，请重试！"},
      {"   ", "C;", "请输入名称！"},
      {"ma", "C;", "公式 \"MA\" 已经存在，请改名保存"},
  };
  for (const Case& c : cases) {
    HWND dialog = OpenNew();
    ASSERT_NE(nullptr, dialog);
    pt::ClearMessageBoxes();
    SetDlgItemText(dialog, kName, c.name);
    SetSource(dialog, c.source);
    SendMessage(dialog, WM_COMMAND, 1006, 0);
    pt::Pump();
    EXPECT_EQ(std::vector<std::string>{c.message}, Boxes()) << c.name;
    EXPECT_EQ(1, host->formulas.GetCount()) << c.name;
    EXPECT_EQ(ma, HostFormula("1MA")) << c.name;
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// Answers each password or name entry in turn with the next text (OK), or
// cancels after the last.
struct EntryScript {
  std::vector<std::string> entries;
  size_t next = 0;
  int shown = 0;
  HWND last = nullptr;
  void Install() {
    pt::SetModalHandler([this](HWND modal) {
      if (!modal || !GetDlgItem(modal, 1000)) return;
      if (modal != last) ++shown, last = modal;
      if (next >= entries.size()) {
        PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      SetDlgItemText(modal, 1000, entries[next++].c_str());
      PostMessage(modal, WM_COMMAND, IDOK, 0);
    });
  }
};

TEST_F(EditDialog, APasswordGatesTheFormulaAndIsKeptMasked) {
  CExpression* locked = host->Add("PW", "C;");
  locked->SetPassword("abc");
  CExpression* other = host->Add("PW2", "O;");
  other->SetPassword("xyz");
  EntryScript script;
  script.entries = {"ABC", "abc"};
  script.Install();
  OpenOn(locked);
  HWND dialog = pt::FindTopLevel("技术指标-PW");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(1, script.shown);
  EXPECT_EQ(std::vector<std::string>{" 密码输入不对，请重新输入... "}, Boxes()) << "letter case counts";
  EXPECT_EQ("C;", Source(dialog));
  HWND password = pt::FindControl(dialog, kPassword);
  EXPECT_TRUE(IsWindowEnabled(password));
  EXPECT_TRUE(GetWindowLong(password, GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, kProtect));

  // Cancelled: the other formula is not loaded.
  script.entries.clear();
  script.next = 0;
  OpenOn(other);
  EXPECT_EQ(2, script.shown);
  EXPECT_EQ("PW", WindowText(pt::FindControl(dialog, kName)));
  EXPECT_EQ("C;", Source(dialog));
}

TEST_F(EditDialog, ANewPasswordIsConfirmedOnce) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(IsWindowEnabled(pt::FindControl(dialog, kPassword)));
  CheckDlgButton(dialog, kProtect, BST_CHECKED);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kProtect, BN_CLICKED), (LPARAM)pt::FindControl(dialog, kProtect));
  HWND password = pt::FindControl(dialog, kPassword);
  ASSERT_TRUE(IsWindowEnabled(password));
  EntryScript script;
  script.entries = {"XY", "xy"};
  script.Install();
  SetFocus(password);
  SetWindowText(password, "xy");
  SetFocus(pt::FindControl(dialog, kName));
  pt::Pump();
  EXPECT_EQ(1, script.shown);
  EXPECT_EQ(std::vector<std::string>{" 确认密码输入错误，请重新输入... "}, Boxes());
  SetFocus(password);
  SetFocus(pt::FindControl(dialog, kName));
  pt::Pump();
  EXPECT_EQ(1, script.shown) << "a confirmed password is not asked again";

  // Unticking the protection empties the password.
  CheckDlgButton(dialog, kProtect, BST_UNCHECKED);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kProtect, BN_CLICKED), (LPARAM)pt::FindControl(dialog, kProtect));
  EXPECT_EQ("", WindowText(password));
  EXPECT_FALSE(IsWindowEnabled(password));
}

// A ticked protection stores only a password typed and confirmed: an
// empty one is asked for, one not yet confirmed (the confirmation cancelled
// as the user pressed 保存) is asked again, and nothing is stored until it
// is confirmed.
TEST_F(EditDialog, AProtectedFormulaIsStoredOnlyWithAConfirmedPassword) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SetDlgItemText(dialog, kName, "LOCKED");
  SetSource(dialog, "C;");
  CheckDlgButton(dialog, kProtect, BST_CHECKED);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kProtect, BN_CLICKED), (LPARAM)pt::FindControl(dialog, kProtect));
  HWND password = pt::FindControl(dialog, kPassword);
  EntryScript script;  // no entries: every prompt cancelled
  script.Install();
  for (WPARAM command : {WPARAM(1006), WPARAM(7056)}) {
    pt::ClearMessageBoxes();
    SendMessage(dialog, WM_COMMAND, command, 0);
    pt::Pump();
    EXPECT_EQ(std::vector<std::string>{"请输入公式密码，或者取消密码保护"}, Boxes()) << command;
    EXPECT_EQ(password, GetFocus()) << command;
    EXPECT_EQ(nullptr, HostFormula("1LOCKED")) << command;
  }
  // typed, and its confirmation cancelled as 保存 takes the focus
  pt::ClearMessageBoxes();
  SetWindowText(password, "pw1");
  SendMessage(dialog, WM_COMMAND, 7056, 0);
  pt::Pump();
  EXPECT_EQ(1, script.shown) << "the confirmation is asked once";
  EXPECT_EQ(nullptr, HostFormula("1LOCKED")) << "cancelled: nothing stored";
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(password, GetFocus());

  // the focus gone to the protection box, which asks nothing: 保存 asks
  SetFocus(pt::FindControl(dialog, kProtect));
  pt::Pump();
  EXPECT_EQ(1, script.shown);
  script.entries = {"pw1"};
  SendMessage(dialog, WM_COMMAND, 7056, 0);
  pt::Pump();
  EXPECT_EQ(2, script.shown);
  CExpression* saved = HostFormula("1LOCKED");
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ("pw1", std::string(saved->GetPassword()));
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditDialog, DisabledPeriodsNeedADefaultAndAreStored) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SendMessage(dialog, WM_COMMAND, 1021, 0);
  HWND periods = pt::FindTopLevel("公式禁用分析周期设置");
  ASSERT_NE(nullptr, periods);
  HWND combo = pt::FindControl(periods, 1344);
  char text[64] = {};
  SendMessage(combo, CB_GETLBTEXT, SendMessage(combo, CB_GETCURSEL, 0, 0), (LPARAM)text);
  EXPECT_STREQ("日线", text);
  // Ticking the default period takes it out of the choice.
  pt::Click(pt::FindControl(periods, 1458));
  pt::Pump();
  EXPECT_EQ(CB_ERR, SendMessage(combo, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(9, SendMessage(combo, CB_GETCOUNT, 0, 0));
  SendMessage(periods, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(std::vector<std::string>{"请选择默认周期，谢谢！"}, Boxes());
  EXPECT_TRUE(IsWindowVisible(periods));
  SendMessage(combo, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "周线");
  SendMessage(periods, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindowVisible(periods));

  SetDlgItemText(dialog, kName, "PER");
  SetSource(dialog, "C;");
  SendMessage(dialog, WM_COMMAND, 1006, 0);
  CExpression* saved = HostFormula("1PER");
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ(0x40, saved->m_wDisabledPeriods);
  EXPECT_EQ(0x80, saved->m_wDefaultPeriod);
}

TEST_F(EditDialog, RestoringTheDefaultBringsBackTheTextAsLoaded) {
  CExpression* ema = host->Add("EMA", "EMA(CLOSE,12);");
  OpenOn(ma);
  HWND dialog = pt::FindTopLevel("技术指标-MA");
  ASSERT_NE(nullptr, dialog);
  SetSource(dialog, "MA(CLOSE,10);");
  SendMessage(dialog, WM_COMMAND, 7056, 0);  // 保存: the text as loaded goes to the store
  EXPECT_EQ("MA(CLOSE,10);", std::string(HostFormula("1MA")->GetText()));
  OpenOn(HostFormula("1MA"));
  EXPECT_EQ("MA(CLOSE,10);", Source(dialog));
  SendMessage(dialog, WM_COMMAND, 7055, 0);
  EXPECT_EQ("MA(CLOSE,5);", Source(dialog));

  // A formula never changed restores the text it was loaded with.
  OpenOn(ema);
  SetSource(dialog, "C;");
  SendMessage(dialog, WM_COMMAND, 7055, 0);
  EXPECT_EQ("EMA(CLOSE,12);", Source(dialog));
}

// The style items of the menu show the style word of the formula loaded,
// not of the one edited before.
TEST_F(EditDialog, TheStyleItemsAreCheckedByTheLoadedFormulasStyleWord) {
  CExpression* finance = host->Add("FIN", "C;");
  finance->AddStyle(0x10000000);
  auto checked = [](HWND dialog, UINT command) {
    return (::GetMenuState(::GetMenu(dialog), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  OpenOn(finance);
  HWND dialog = pt::FindTopLevel("技术指标-FIN");
  ASSERT_NE(nullptr, dialog);
  ASSERT_NE(nullptr, ::GetMenu(dialog));
  EXPECT_TRUE(checked(dialog, 10070));
  EXPECT_FALSE(checked(dialog, 10071));
  OpenOn(ma);
  EXPECT_FALSE(checked(dialog, 10070)) << "the marks follow the formula loaded";
  SendMessage(dialog, WM_COMMAND, 10071, 0);
  EXPECT_TRUE(checked(dialog, 10071));
  EXPECT_FALSE(checked(dialog, 10070));
}

TEST_F(EditDialog, TheFunctionChooserInsertsTheSelectedFunction) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SendMessage(dialog, WM_COMMAND, 1014, 0);
  HWND chooser = pt::FindTopLevel("函数管理");
  ASSERT_NE(nullptr, chooser);
  std::vector<std::string> categories = ListLines(pt::FindControl(chooser, 1308));
  ASSERT_EQ(12u, categories.size());
  EXPECT_EQ("所有函数", categories[0]);
  EXPECT_EQ("绘图函数", categories[11]);
  HWND names = pt::FindControl(chooser, 1309);
  std::vector<FunctionRow> all = FunctionRowsOfCategory(&host->functions, 0);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.size(), ListLines(names).size());
  EXPECT_EQ(std::string(all[0].text), ListLines(names)[0]);

  SendMessage(chooser, WM_COMMAND, 1094, 0);
  EXPECT_EQ("", Source(dialog)) << "插入 without a row inserts nothing";
  LVITEMA select{};
  select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessage(names, LVM_SETITEMSTATE, 0, (LPARAM)&select);
  SendMessage(names, LVM_SETSELECTIONMARK, 0, 0);
  SendMessage(chooser, WM_COMMAND, 1094, 0);
  CString expected;
  int caret = 0;
  ASSERT_TRUE(FunctionInsertText(all[0].function, expected, caret));
  EXPECT_EQ(std::string(expected), Source(dialog));
  CHARRANGE at{};
  SendMessage(EditorOf(dialog), EM_EXGETSEL, 0, (LPARAM)&at);
  EXPECT_EQ(std::min(caret, expected.GetLength()), at.cpMin) << "the caret at the template's offset";

  // Both lists report a double click with the row's data: a function row
  // inserts once more, a category row (its data is the category code) not.
  auto doubleClick = [](HWND list, int row) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, row, (LPARAM)&rect);
    LPARAM at = MAKELPARAM(rect.left + 5, (rect.top + rect.bottom) / 2);
    // The chooser may lie under the edit dialog: the list gets the clicks.
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(list, WM_LBUTTONUP, 0, at);
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessage(list, WM_LBUTTONUP, 0, at);
    pt::Pump();
  };
  SetWindowText(EditorOf(dialog), "");
  doubleClick(names, 0);
  EXPECT_EQ(std::string(expected), Source(dialog)) << "one insertion per double click";
  SetWindowText(EditorOf(dialog), "");
  doubleClick(pt::FindControl(chooser, 1308), 3);
  EXPECT_EQ("", Source(dialog));
  EXPECT_EQ(categories.size(), ListLines(pt::FindControl(chooser, 1308)).size());
}

TEST_F(EditDialog, TheDialogKeepsItsSmallestSize) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  RECT rect{};
  GetWindowRect(dialog, &rect);
  EXPECT_EQ(517, rect.right - rect.left);
  EXPECT_EQ(359, rect.bottom - rect.top);
  MINMAXINFO info{};
  SendMessage(dialog, WM_GETMINMAXINFO, 0, (LPARAM)&info);
  EXPECT_EQ(517, info.ptMinTrackSize.x);
  EXPECT_EQ(359, info.ptMinTrackSize.y);
}

}  // namespace

namespace {

TEST_F(EditDialog, TheGridShowsAndGivesTheParameters) {
  CExpression* withParam = host->Add("PM", "MA(CLOSE,N);");
  CNumericValue* n = new CNumericValue;
  n->SetMin(1);
  n->SetMax(100);
  n->SetValue(5);
  n->SetStep(1);
  n->AddStyle(VALUE_NUMERIC);
  withParam->AddParam("N", n);
  OpenOn(withParam);
  HWND dialog = pt::FindTopLevel("技术指标-PM");
  ASSERT_NE(nullptr, dialog);
  HWND grid = pt::FindControl(dialog, 1025);
  auto cell = [&](int row, int column) {
    char text[64] = {};
    LVITEMA item{};
    item.iSubItem = column + 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(grid, LVM_GETITEMTEXT, row, (LPARAM)&item);
    return std::string(text);
  };
  EXPECT_EQ((std::vector<std::string>{"N", "1", "100", "5", "1"}),
            (std::vector<std::string>{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}));
  EXPECT_EQ("", cell(1, 0));

  // A changed value and a new row go into the saved formula.
  auto set = [&](int row, int column, const char* text) {
    LVITEMA item{};
    item.iSubItem = column + 1;
    item.pszText = const_cast<char*>(text);
    SendMessage(grid, LVM_SETITEMTEXT, row, (LPARAM)&item);
  };
  set(0, 3, "7");
  set(1, 0, "m");
  set(1, 3, "");  // empty: 0 (a mistyped number is refused, below)
  SetSource(dialog, "MA(CLOSE,N)+M;");
  SendMessage(dialog, WM_COMMAND, 1006, 0);
  CExpression* saved = HostFormula("1PM");
  ASSERT_NE(nullptr, saved);
  ASSERT_NE(withParam, saved);
  CMapVariabile* params = saved->GetParamVar();
  ASSERT_NE(nullptr, params);
  CValue* value = nullptr;
  ASSERT_TRUE(params->Lookup("N", value));
  EXPECT_EQ(7.0, value->GetValue(nullptr));
  EXPECT_EQ(100.0, static_cast<CNumericValue*>(value)->GetMax());
  ASSERT_TRUE(params->Lookup("M", value)) << "names are upper-cased";
  EXPECT_EQ(0.0, value->GetValue(nullptr));
}

TEST_F(EditDialog, TheNotesWindowSavesIntoTheFormula) {
  ExpressRequest request;
  request.m_wCode = 0x200;
  request.m_pSecond = ma;
  ASSERT_EQ(1, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  HWND notes = pt::FindTopLevel("MA指标用法");
  ASSERT_NE(nullptr, notes);
  SetDlgItemText(notes, 1199, "收盘价的五日平均");
  SendMessage(notes, WM_COMMAND, IDOK, 0);  // 保存
  EXPECT_FALSE(IsWindowVisible(notes));
  EXPECT_EQ("收盘价的五日平均", std::string(ma->GetNotes()));
  // 关闭 keeps the formula as it was.
  lib.openExpress(0, reinterpret_cast<intptr_t>(&request));
  SetDlgItemText(notes, 1199, "changed");
  SendMessage(notes, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ("收盘价的五日平均", std::string(ma->GetNotes()));
}

}  // namespace

namespace {

TEST_F(EditDialog, TheInsertionTreeInsertsFunctionsAndFormulaBodies) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  auto pick = [&](HWND tree, const std::string& text) {
    HTREEITEM item = FindTreeItem(tree, text);
    if (!item) return false;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)item);
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect);
    pt::DoubleClick(tree, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    pt::Pump();
    return true;
  };
  SendMessage(dialog, WM_COMMAND, 7000, 0);
  HWND tree = pt::FindTopLevel(nullptr, "SysTreeView32");
  ASSERT_NE(nullptr, tree);
  std::vector<std::string> paths = TreePaths(tree);
  std::vector<FunctionRow> all = FunctionRowsOfCategory(&host->functions, 0);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ("所有", paths[0]);
  EXPECT_EQ("所有/" + std::string(all[0].text), paths[1]);
  EXPECT_EQ(11, std::count_if(paths.begin(), paths.end(),
                              [](const std::string& p) { return p.find('/') == std::string::npos; }));
  // a category shows the group icon, a function the function icon
  auto imageOf = [&](HTREEITEM item) {
    TVITEM data{};
    data.mask = TVIF_IMAGE | TVIF_HANDLE;
    data.hItem = item;
    SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&data);
    return data.iImage;
  };
  HTREEITEM category = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  EXPECT_EQ(2, imageOf(category));
  EXPECT_EQ(4, imageOf((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)category)));
  ASSERT_TRUE(pick(tree, std::string(all[0].text)));
  CString expected;
  int caret = 0;
  ASSERT_TRUE(FunctionInsertText(all[0].function, expected, caret));
  EXPECT_EQ(std::string(expected), Source(dialog));
  EXPECT_FALSE(IsWindowVisible(tree)) << "a pick hides the tree";

  SetSource(dialog, "");
  SendMessage(dialog, WM_COMMAND, 7001, 0);
  EXPECT_TRUE(IsWindowVisible(tree));
  ASSERT_TRUE(pick(tree, "MA"));
  EXPECT_EQ("\n\n{ 插入MA公式体开始 }\n\n MA(CLOSE,5); \n\n{ 插入MA公式体结束 }\n", Source(dialog));
}

// The body of a protected formula goes into the editor only with its
// password: a refused or cancelled one inserts nothing.
TEST_F(EditDialog, TheInsertionTreeInsertsTheBodyOfAProtectedFormulaOnlyWithItsPassword) {
  ma->SetPassword("pw1");  // the host's MA, in the manager's tree
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SendMessage(dialog, WM_COMMAND, 7001, 0);
  HWND tree = pt::FindTopLevel(nullptr, "SysTreeView32");
  ASSERT_NE(nullptr, tree);
  auto pick = [&] {
    HTREEITEM item = FindTreeItem(tree, "MA");
    if (!item) return false;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect);
    pt::DoubleClick(tree, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    pt::Pump();
    return true;
  };
  const struct {
    std::vector<std::string> entries;
    const char* source;
  } cases[] = {
      {{}, ""},
      {{"PW1"}, ""},
      {{"pw1"}, "\n\n{ 插入MA公式体开始 }\n\n MA(CLOSE,5); \n\n{ 插入MA公式体结束 }\n"},
  };
  for (const auto& c : cases) {
    SetSource(dialog, "");
    EntryScript script;
    script.entries = c.entries;
    script.Install();
    if (!IsWindowVisible(tree)) SendMessage(dialog, WM_COMMAND, 7001, 0);
    ASSERT_TRUE(pick());
    EXPECT_EQ(1, script.shown) << c.entries.size();
    EXPECT_EQ(c.source, Source(dialog)) << c.entries.size();
    pt::SetModalHandler({});
  }
}

}  // namespace

namespace {

// A control's rectangle in the dialog's client coordinates.
RECT EditClientRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(pt::FindControl(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The source pane is the dialog's working area: at the smallest size it
// holds several lines below the fields and the parameter grid without
// overlapping them, and it takes every pixel the dialog grows by.
TEST_F(EditDialog, TheSourcePaneTakesTheRoomTheFieldsAndTheGridLeave) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  constexpr int kGrid = 1025, kStatus = 1090;
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT grid = EditClientRect(dialog, kGrid), editor = EditClientRect(dialog, kEditor);
  const RECT status = EditClientRect(dialog, kStatus);
  for (int field : {kName, kPassword, 1075, 7019, 1006, 7056})
    EXPECT_LE(EditClientRect(dialog, field).bottom, grid.top) << field;
  EXPECT_LE(grid.bottom, editor.top);
  EXPECT_EQ(client.bottom - 40, editor.bottom);
  EXPECT_EQ(client.right, editor.right);
  EXPECT_EQ(editor.bottom + 1, status.top);
  EXPECT_LE(status.bottom, client.bottom);
  // six lines of the editor's text at the least, and more room than the grid
  HDC dc = GetDC(EditorOf(dialog));
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(EditorOf(dialog), WM_GETFONT, 0, 0)));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(EditorOf(dialog), dc);
  ASSERT_GT(metrics.tmHeight, 0);
  EXPECT_GE(editor.bottom - editor.top, 6 * metrics.tmHeight);
  EXPECT_GT(editor.bottom - editor.top, grid.bottom - grid.top);

  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 120,
               SWP_NOMOVE | SWP_NOZORDER);
  pt::Pump();
  const RECT grown = EditClientRect(dialog, kEditor), gridAfter = EditClientRect(dialog, kGrid);
  EXPECT_EQ(editor.bottom - editor.top + 120, grown.bottom - grown.top);
  EXPECT_EQ(editor.right - editor.left + 100, grown.right - grown.left);
  EXPECT_EQ(grid.top, gridAfter.top);
  EXPECT_EQ(grid.bottom, gridAfter.bottom);
}

}  // namespace
namespace {

// The list under the editor scrolls its lines up and down only: the bar for
// its wide column stays hidden through compiles, resizes and new lines, and
// each line carries its mark (an error, a passed compile) from the list's
// own images.
TEST_F(EditDialog, TheCompileErrorListShowsNoHorizontalBarAndMarksItsLines) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  HWND list = pt::FindControl(dialog, kErrorList);
  ASSERT_NE(nullptr, list);
  HIMAGELIST images = ListView_GetImageList(list, LVSIL_SMALL);
  ASSERT_NE(nullptr, images) << "the list has its marks";
  EXPECT_EQ(2, ImageList_GetImageCount(images));
  auto horizontal = [&] { return (GetWindowLong(list, GWL_STYLE) & WS_HSCROLL) != 0; };
  auto firstImage = [&] {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    return ListView_GetItem(list, &item) ? item.iImage : -1;
  };
  EXPECT_FALSE(horizontal()) << "when the dialog opens";
  struct Step {
    const char* name;
    const char* source;
    int image;  // of the first line
  } steps[] = {
      {"errors", "X:MA(CLOSE,;", 0},
      {"more errors", "X:MA(CLOSE,;Y:(;Z:)", 0},
      {"a passed compile", "MA(CLOSE,8);", 1},
  };
  SetDlgItemText(dialog, kName, "MARKS");
  for (const Step& step : steps) {
    SetSource(dialog, step.source);
    PressF7(dialog);
    ASSERT_FALSE(ListLines(list).empty()) << step.name;
    EXPECT_EQ(step.image, firstImage()) << step.name;
    EXPECT_FALSE(horizontal()) << step.name;
    RECT place{};
    GetWindowRect(list, &place);
    SetWindowPos(list, nullptr, 0, 0, place.right - place.left - 20, place.bottom - place.top + 10,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(horizontal()) << step.name << ", resized";
  }
}

// The error lines stand where the user reads them: the first row of the
// band under the editor shows its text from its left edge on.
TEST_F(EditDialog, TheCompileErrorsAreReadableInTheBandUnderTheEditor) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  SetDlgItemText(dialog, kName, "BAD");
  SetSource(dialog, "X:MA(CLOSE,;");
  PressF7(dialog);
  HWND list = pt::FindControl(dialog, kErrorList);
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(IsWindowVisible(list));
  ASSERT_FALSE(ListLines(list).empty());
  RECT row{}, client{};
  row.left = LVIR_LABEL;  // the text's cell, right of the line's icon
  ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, 0, (LPARAM)&row));
  GetClientRect(list, &client);
  ASSERT_LT(row.top, client.bottom);
  const COLORREF back = pt::WindowPixel(list, client.right - 2, row.top + 1);
  int inked = 0;
  // (the picture is the window's: its border's pixels stay out)
  for (int y = std::max<LONG>(row.top, 0) + 2; y < std::min(row.bottom, client.bottom); ++y)
    for (int x = std::max<LONG>(row.left, 0) + 2; x < client.right / 2; ++x)
      if (pt::WindowPixel(list, x, y) != back) ++inked;
  EXPECT_GT(inked, 100) << "the line's text in the left half of the band";
}

// "保存/退出" and the dialog's OK on a formula that cannot be stored leave
// the dialog open with its text and its errors, as "保存" does; once the
// text is mended they store it and hide the dialog.
TEST_F(EditDialog, SaveAndExitKeepsAFormulaThatCannotBeStoredInTheOpenDialog) {
  // a name of its own for each command: the library keeps what it stored
  for (WPARAM command : {WPARAM(10001), WPARAM(IDOK)}) {
    const std::string name = command == IDOK ? "KEEPOK" : "KEEPME", key = "1" + name;
    HWND dialog = OpenNew();
    ASSERT_NE(nullptr, dialog);
    SetDlgItemText(dialog, kName, name.c_str());
    SetSource(dialog, "X:MA(CLOSE,5;");
    SendMessage(dialog, WM_COMMAND, command, 0);
    pt::Pump();
    EXPECT_TRUE(IsWindowVisible(dialog)) << command;
    EXPECT_EQ("X:MA(CLOSE,5;", Source(dialog)) << command;
    EXPECT_EQ(name, WindowText(pt::FindControl(dialog, kName))) << command;
    EXPECT_FALSE(ListLines(pt::FindControl(dialog, kErrorList)).empty()) << command;
    EXPECT_EQ(nullptr, HostFormula(key.c_str())) << command;

    SetSource(dialog, "X:MA(CLOSE,5);");
    SendMessage(dialog, WM_COMMAND, command, 0);
    pt::Pump();
    EXPECT_FALSE(IsWindowVisible(dialog)) << command;
    CExpression* saved = HostFormula(key.c_str());
    ASSERT_NE(nullptr, saved) << command;
    EXPECT_EQ("X:MA(CLOSE,5);", std::string(saved->GetText())) << command;
  }
}

// A parameter that cannot be stored as typed is refused with a box naming
// it: a name the text cannot use or given twice, an empty range, a default
// outside its range. Nothing is stored and the cell to mend is opened for
// typing; blanks round a name go, and a default on the range's edge is kept.
TEST_F(EditDialog, AParameterThatCannotBeStoredAsTypedIsRefusedWithItsName) {
  HWND dialog = OpenNew();
  ASSERT_NE(nullptr, dialog);
  HWND grid = pt::FindControl(dialog, 1025);
  auto set = [&](int row, int column, const char* text) {
    LVITEMA item{};
    item.iSubItem = column + 1;
    item.pszText = const_cast<char*>(text);
    SendMessage(grid, LVM_SETITEMTEXT, row, (LPARAM)&item);
  };
  using Row = std::vector<const char*>;  // name, minimum, maximum, default, step
  struct Case {
    Row first, second;
    const char* box;     // null: stored
    const char* opened;  // the text of the cell opened for typing
  } cases[] = {
      {{"n", "2", "60", "200", "1"}, {}, "参数 N 的缺省值 200 不在 2 到 60 之间，请修改后再保存", "200"},
      {{"n", "2", "60", "1", "1"}, {}, "参数 N 的缺省值 1 不在 2 到 60 之间，请修改后再保存", "1"},
      {{"n", "60", "2", "5", "1"}, {}, "参数 N 的最小值 60 大于最大值 2，请修改后再保存", "60"},
      {{"n", "", "", "5", ""}, {}, "参数 N 的缺省值 5 不在 0 到 0 之间，请修改后再保存", "5"},
      {{"n", "2", "60", "5", "1"}, {"N", "1", "9", "3", "1"}, "参数 N 重复，请修改后再保存", "N"},
      {{"1X", "2", "60", "5", "1"},
       {},
       "参数名 1X 不能用在公式里（须以字母或汉字开头，由字母、数字或汉字组成），请修改后再保存",
       "1X"},
      {{"A B", "2", "60", "5", "1"},
       {},
       "参数名 A B 不能用在公式里（须以字母或汉字开头，由字母、数字或汉字组成），请修改后再保存",
       "A B"},
      {{"n", "abc", "60", "5", "1"}, {}, "参数 N 的最小值 abc 不是数字，请修改后再保存", "abc"},
      {{"n", "2", "6O", "5", "1"}, {}, "参数 N 的最大值 6O 不是数字，请修改后再保存", "6O"},
      {{"n", "2", "60", "5 5", "1"}, {}, "参数 N 的缺省值 5 5 不是数字，请修改后再保存", "5 5"},
      {{"n", "2", "60", "5", "一"}, {}, "参数 N 的步长 一 不是数字，请修改后再保存", "一"},
      {{" n ", " 2 ", "60", "60", "1"}, {"周期2", "1", "9", "9", ""}, nullptr, nullptr},
  };
  SetDlgItemText(dialog, kName, "RANGED");
  SetSource(dialog, "X:MA(CLOSE,N)+周期2;");
  for (const Case& c : cases) {
    for (int column = 0; column < 5; ++column) {
      set(0, column, c.first[column]);
      set(1, column, c.second.empty() ? "" : c.second[column]);
    }
    pt::ClearMessageBoxes();
    SendMessage(dialog, WM_COMMAND, 1006, 0);
    pt::Pump();
    CExpression* saved = HostFormula("1RANGED");
    if (c.box) {
      EXPECT_EQ(std::vector<std::string>{c.box}, Boxes()) << c.opened;
      EXPECT_EQ(nullptr, saved) << c.opened;
      EXPECT_TRUE(IsWindowVisible(dialog)) << c.opened;
      HWND cell = GetFocus();
      ASSERT_EQ(grid, GetParent(cell)) << c.opened;
      EXPECT_EQ(c.opened, WindowText(cell));
      pt::Key(VK_ESCAPE);
      pt::Pump();
      continue;
    }
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(nullptr, saved);
    CValue* value = nullptr;
    ASSERT_TRUE(saved->GetParamVar() && saved->GetParamVar()->Lookup("N", value));
    EXPECT_EQ(60.0, value->GetValue(nullptr));
    EXPECT_EQ(2, saved->GetParamVar()->GetCount());
  }
}

// The notes and parameter windows the program opened on a formula stay
// with it while the editor stores it anew: the notes typed meanwhile go into
// the stored formula, and the parameters shown are the stored ones (the
// formula's old object is gone).
TEST_F(EditDialog, TheNotesAndParameterWindowsFollowAFormulaTheEditorStoresAnew) {
  ma->SetNotes("old");
  ExpressRequest request;
  request.m_pSecond = ma;
  request.m_wCode = 0x200;
  ASSERT_EQ(1, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  HWND notes = pt::FindTopLevel("MA指标用法");
  ASSERT_NE(nullptr, notes);
  request.m_wCode = 0x300;
  ASSERT_EQ(1, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  HWND params = pt::FindTopLevel("MA参数修改");
  ASSERT_NE(nullptr, params);
  SetWindowText(pt::FindControl(notes, 1199), "new notes");

  OpenOn(ma);
  HWND dialog = pt::FindTopLevel("技术指标-MA");
  ASSERT_NE(nullptr, dialog);
  HWND grid = pt::FindControl(dialog, 1025);
  const char* row[] = {"N", "1", "50", "8", "1"};
  for (int column = 0; column < 5; ++column) {
    LVITEMA item{};
    item.iSubItem = column + 1;
    item.pszText = const_cast<char*>(row[column]);
    SendMessage(grid, LVM_SETITEMTEXT, 0, (LPARAM)&item);
  }
  SetSource(dialog, "MA(CLOSE,N);");
  SendMessage(dialog, WM_COMMAND, 7056, 0);
  pt::Pump();
  CExpression* stored = HostFormula("1MA");
  ASSERT_NE(nullptr, stored);
  ASSERT_NE(ma, stored) << "the editor stores a new object";
  ma = stored;
  EXPECT_EQ("old", std::string(stored->GetNotes())) << "the editor's own notes";

  ASSERT_TRUE(IsWindowVisible(notes));
  SendMessage(notes, WM_COMMAND, IDOK, 0);  // 保存
  pt::Pump();
  EXPECT_EQ("new notes", std::string(HostFormula("1MA")->GetNotes()));
  ASSERT_TRUE(IsWindowVisible(params));
  EXPECT_EQ("MA参数修改", WindowText(params));
  // the panel's spin shows the stored parameter and steps it
  HWND spin = GetWindow(pt::FindControl(params, 1001), GW_CHILD);
  ASSERT_NE(nullptr, spin);
  EXPECT_EQ("8", WindowText(GetWindow(spin, GW_CHILD)));
  NMUPDOWN up{};
  up.hdr.hwndFrom = GetDlgItem(spin, 2);
  up.hdr.idFrom = 2;
  up.hdr.code = UDN_DELTAPOS;
  up.iDelta = 1;
  SendMessage(spin, WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&up));
  pt::Pump();
  CValue* n = nullptr;
  ASSERT_TRUE(stored->GetParamVar() && stored->GetParamVar()->Lookup("N", n));
  EXPECT_EQ(9.0, n->GetValue(nullptr));
}

}  // namespace

namespace {

// A formula opened with 修改 and stored again unchanged keeps every field of
// its record: the password, texts, parameters, the chart placement, the
// frequently used mark, the style bits of the menu and its disabled and
// default periods, also after the periods window showed another formula's.
TEST_F(EditDialog, AFormulaStoredAgainUnchangedKeepsEveryField) {
  CExpression* other = host->Add("OTHER", "C;");
  other->m_wDisabledPeriods = 0x2;
  other->m_wDefaultPeriod = 0x80;
  struct Case {
    const char* name;
    const char* password;
    DWORD style;
    WORD disabled, period;
  } cases[] = {
      {"FULL", "pw1", STYLE_FAVOURITE | STYLE_MAIN_CHART | 0x10000000 | 0x20000000, 0x201, 0x100},
      {"PLAIN", "", STYLE_OWN_PANE, 0, 0},
  };
  for (const Case& c : cases) {
    CExpression* formula = host->Add(c.name, "X:MA(CLOSE,N);");
    formula->SetPassword(c.password);
    formula->SetDescription("描述");
    formula->SetNotes("用法");
    formula->SetEidolon("N日:Param#1");
    formula->m_strExtra = c.name;
    formula->RemoveStyle(0xFFFFFFFF);
    formula->AddStyle(c.style);
    formula->m_wDisabledPeriods = c.disabled;
    formula->m_wDefaultPeriod = c.period;
    auto* n = new CNumericValue;
    n->SetMin(2);
    n->SetMax(60);
    n->SetValue(7);
    n->SetStep(1);
    n->AddStyle(VALUE_NUMERIC);
    formula->AddParam("N", n);
    EntryScript script;
    script.entries = {c.password};
    script.Install();
    // the periods window last showed the other formula
    OpenOn(other);
    HWND dialog = pt::FindTopLevel("技术指标-OTHER");
    ASSERT_NE(nullptr, dialog) << c.name;
    SendMessage(dialog, WM_COMMAND, 1021, 0);
    HWND periods = pt::FindTopLevel("公式禁用分析周期设置");
    ASSERT_NE(nullptr, periods);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(periods, 1453)) << "the window shows the formula's own periods";
    SendMessage(periods, WM_COMMAND, IDCANCEL, 0);
    OpenOn(formula);
    dialog = pt::FindTopLevel((std::string("技术指标-") + c.name).c_str());
    ASSERT_NE(nullptr, dialog) << c.name;
    SendMessage(dialog, WM_COMMAND, 7056, 0);  // 保存
    pt::Pump();
    EXPECT_FALSE(IsWindowVisible(dialog)) << c.name;
    CExpression* saved = HostFormula((std::string("1") + c.name).c_str());
    ASSERT_NE(nullptr, saved) << c.name;
    EXPECT_STREQ(c.password, saved->GetPassword()) << c.name;
    EXPECT_STREQ("X:MA(CLOSE,N);", saved->GetText()) << c.name;
    EXPECT_STREQ("描述", saved->GetDescription()) << c.name;
    EXPECT_STREQ("用法", saved->GetNotes()) << c.name;
    EXPECT_STREQ("N日:Param#1", saved->GetEidolon()) << c.name;
    EXPECT_STREQ(c.name, saved->m_strExtra) << c.name;
    EXPECT_EQ(c.style, saved->GetStyle() & ~DWORD(STYLE_EDITOR_SAVED)) << c.name;
    EXPECT_EQ(c.disabled, saved->m_wDisabledPeriods) << c.name;
    EXPECT_EQ(c.period, saved->m_wDefaultPeriod) << c.name;
    CMapVariabile* params = saved->GetParamVar();
    CValue* value = nullptr;
    ASSERT_TRUE(params && params->Lookup("N", value)) << c.name;
    auto* kept = static_cast<CNumericValue*>(value);
    EXPECT_EQ((std::vector<double>{2, 60, 7, 1}),
              (std::vector<double>{kept->GetMin(), kept->GetMax(), kept->GetValue(nullptr), kept->GetStep()}))
        << c.name;
    // opened again, the periods window shows what the formula keeps
    script.next = 0;
    OpenOn(saved);
    SendMessage(dialog, WM_COMMAND, 1021, 0);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ((c.disabled >> i) & 1 ? BST_CHECKED : BST_UNCHECKED, IsDlgButtonChecked(periods, 1452 + i))
          << c.name << " period " << i;
    HWND combo = pt::FindControl(periods, 1344);
    char text[64] = {};
    SendMessage(combo, CB_GETLBTEXT, SendMessage(combo, CB_GETCURSEL, 0, 0), (LPARAM)text);
    EXPECT_STREQ(c.period == 0x100 ? "月线" : "日线", text) << c.name;
    SendMessage(periods, WM_COMMAND, IDCANCEL, 0);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    pt::Pump();
  }
}

}  // namespace

namespace {

// A group typed into the 组 box names the group without the blanks round
// it, the same group as one the tree holds; blanks alone leave the formula
// where it is.
TEST_F(EditDialog, ATypedGroupLosesItsBlanksAndBlanksAloneMoveNothing) {
  const struct {
    const char* formula;
    const char* typed;
    const char* path;
  } cases[] = {
      {"GA", "  新组  ", "技术指标/新组/GA"},
      {"GB", "新组 ", "技术指标/新组/GB"},
      {"GC", "   ", "技术指标/GC"},
  };
  for (const auto& c : cases) {
    HWND dialog = OpenNew();
    ASSERT_NE(nullptr, dialog);
    SetDlgItemText(dialog, kName, c.formula);
    SetSource(dialog, "C;");
    HWND combo = pt::FindControl(dialog, 7019);
    SendMessage(combo, CB_SETCURSEL, (WPARAM)-1, 0);
    SetWindowText(combo, c.typed);
    SendMessage(dialog, WM_COMMAND, 7056, 0);
    pt::Pump();
    EXPECT_FALSE(IsWindowVisible(dialog)) << c.formula;
    HWND tree = pt::FindControl(pt::FindControl(manager, 1080), 1001);
    std::vector<std::string> paths = TreePaths(tree);
    EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), c.path)) << c.formula;
    EXPECT_EQ(paths.end(), std::find_if(paths.begin(), paths.end(),
                                        [](const std::string& p) { return p.find(" /") != std::string::npos; }))
        << c.formula;
  }
}

}  // namespace

namespace {

// The default store is plain text: the source a formula with a password was
// loaded with does not go into it when the formula is changed and saved.
TEST_F(EditDialog, TheSourceOfAFormulaWithAPasswordStaysOutOfTheDefaultStore) {
  CExpression* locked = host->Add("LOCKEDMA", "SECRETLINE:MA(CLOSE,5);");
  locked->SetPassword("pw1");
  CExpression* open = host->Add("OPENMA", "OPENLINE:MA(CLOSE,5);");
  EntryScript script;
  script.entries = {"pw1"};
  script.Install();
  for (CExpression* formula : {locked, open}) {
    OpenOn(formula);
    HWND dialog = pt::FindTopLevel((std::string("技术指标-") + std::string(formula->GetName())).c_str());
    ASSERT_NE(nullptr, dialog);
    SetSource(dialog, "MA(CLOSE,10);");
    SendMessage(dialog, WM_COMMAND, 7056, 0);
    pt::Pump();
    EXPECT_FALSE(IsWindowVisible(dialog));
  }
  std::ifstream file(SettingFile("FomulaDefault.cfg"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, text.find("SECRETLINE")) << text;
  EXPECT_NE(std::string::npos, text.find("OPENLINE")) << text;
}

}  // namespace

namespace {

// The periods window left open while the editor turns to another formula
// shows that formula's periods, and what is ticked there is stored with it.
TEST_F(EditDialog, ThePeriodsWindowLeftOpenTurnsToTheNextFormulaAndItsTicksAreStored) {
  CExpression* first = host->Add("FIRSTP", "C;");
  first->m_wDisabledPeriods = 0x2;
  first->m_wDefaultPeriod = 0x80;
  CExpression* next = host->Add("NEXTP", "O;");
  next->m_wDisabledPeriods = 0x200;
  next->m_wDefaultPeriod = 0x100;
  OpenOn(first);
  HWND dialog = pt::FindTopLevel("技术指标-FIRSTP");
  ASSERT_NE(nullptr, dialog);
  SendMessage(dialog, WM_COMMAND, 1021, 0);
  HWND periods = pt::FindTopLevel("公式禁用分析周期设置");
  ASSERT_NE(nullptr, periods);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(periods, 1453));
  OpenOn(next);
  ASSERT_TRUE(IsWindowVisible(periods));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(periods, 1453)) << "the next formula's periods";
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(periods, 1461));
  pt::Click(pt::FindControl(periods, 1452));  // 分笔成交 ticked as well
  pt::Pump();
  SendMessage(periods, WM_COMMAND, IDOK, 0);
  SendMessage(dialog, WM_COMMAND, 7056, 0);
  pt::Pump();
  CExpression* saved = HostFormula("1NEXTP");
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ(0x201, saved->m_wDisabledPeriods);
  EXPECT_EQ(0x100, saved->m_wDefaultPeriod);
}

}  // namespace
