// The editor's completion list (what it offers for a word, and how it
// follows typing and inserts), the edit menu and the hover tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FunctionChooser.h"
#include "formulary/manager/OnlineList.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/dialogs/SheetBases.h"

#include <afxext.h>

namespace {
namespace pt = platform::test;
using namespace formulary_test;

// Drives the formula editor through window messages and checks what the user would then see: the
// list's rows, the focus, the text and the caret. SetUp adds one technical formula, MYF, whose
// outputs DIF, DEA and MID are the known answers for completion after a dot. The first test calls
// CompletionEntries directly. The tests that follow take a focused editor from OpenEditor, type or
// send commands, pump the queue and read the result. The last test needs no dialog: it puts a view
// of its own into a splitter and measures the rows.
class CompletionTest : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // A fatal failure inside OpenOwnLibrary only returns from that function; this macro makes
    // SetUp stop too, so that Library().formulas is not used after a failed opening.
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("online"));
    auto* formula = new CExpression;
    formula->SetName("MYF");
    formula->m_cKind = KIND_TECHNICAL;
    // DIF and DEA begin with D while MID ends with it, so looking for "D" shows that variables are
    // matched anywhere in their names.
    formula->m_strText = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MID:1;";
    // The name and the kind are set before GetKey is asked, since formulas are looked up again by
    // name and kind.
    Library().formulas->AddValue(formula->GetKey(), new CExpValue(formula));
  }
  // The editor of the edit dialog, shown and focused.
  CFormulaEditView* OpenEditor() {
    CDlgFormulaEdit* dialog = manager->GetFormulaEditor(nullptr);
    if (!dialog) return nullptr;
    dialog->NewFormula();
    dialog->ShowWindow(SW_SHOW);
    CFormulaEditView* view = dialog->GetEditorView();
    // pt::Type and pt::Key name no window, so the tests count on the focus set here, which in turn
    // needs the dialog shown first.
    view->SetFocus();
    pt::Pump();
    return view;
  }
  static std::vector<std::string> Labels(const std::vector<CompletionEntry>& entries) {
    std::vector<std::string> out;
    for (const CompletionEntry& entry : entries) out.push_back(entry.label.GetString());
    return out;
  }
  static std::string Text(CFormulaEditView* view) { return WindowText(view->GetSafeHwnd()); }
  // The name an entry's label shows, before its first "-".
  static CString NameOf(const CString& label) {
    // A label "MA-xyz" has its dash at 2, so Left(2) gives "MA"; a variable's label such as "DIF"
    // has no dash and is the name as it stands.
    const int dash = label.Find('-');
    return dash < 0 ? label : label.Left(dash);
  }
};

TEST_F(CompletionTest, AWordListsTheFunctionsOrTheFormulasVariablesThatContainIt) {
  CMapVariabile* functions = Library().functions;
  size_t shown = FunctionRowsOfCategory(functions, 0).size();
  // Guards the size comparison further down: with a nearly empty function map it would prove
  // little.
  ASSERT_GT(shown, 10u);
  // The flag decides what an empty word means: given, it yields nothing; not given, it yields all
  // the functions, as checked below. An empty part is found in any name, so the "MYF." case asks
  // only that entries exist.
  struct Case {
    const char* word;
    bool given;
    const char* part;  // every entry's name contains it; null: no entries
  } cases[] = {
      {"ma", false, "MA"},   {"Ma", true, "MA"},  {"", true, nullptr},        {"QQZZ", false, nullptr},
      {"myf.d", false, "D"}, {"MYF.", false, ""}, {"NONE.D", false, nullptr}, {".D", false, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<CompletionEntry> entries = CompletionEntries(c.word, c.given, functions, Library().formulas);
    if (!c.part) {
      EXPECT_TRUE(entries.empty()) << c.word;
      continue;
    }
    ASSERT_FALSE(entries.empty()) << c.word;
    for (const CompletionEntry& entry : entries) EXPECT_NE(-1, NameOf(entry.label).Find(c.part)) << c.word;
  }
  // names that hold the word inside count as well as those that begin with it
  const std::vector<std::string> withMa = Labels(CompletionEntries("ma", false, functions, Library().formulas));
  auto listed = [&withMa](const char* name) {
    return std::any_of(withMa.begin(), withMa.end(),
                       [&](const std::string& label) { return NameOf(label.c_str()) == name; });
  };
  EXPECT_TRUE(listed("MA"));
  EXPECT_TRUE(listed("EMA"));
  EXPECT_FALSE(listed("REF")) << "a name without the word";
  EXPECT_EQ(shown, CompletionEntries("", false, functions, Library().formulas).size())
      << "an empty word that was not given lists every function";
  std::vector<CompletionEntry> variables = CompletionEntries("myf.d", false, functions, Library().formulas);
  EXPECT_EQ((std::vector<std::string>{"DIF", "DEA", "MID"}), Labels(variables));
  // The label shows the variable alone, but the text to insert carries the formula's name too, in
  // capitals although "myf.d" was asked for. The caret of 7 is the length of "MYF.DIF", so it
  // lands behind the inserted text.
  EXPECT_EQ("MYF.DIF", std::string(variables[0].text.GetString()));
  EXPECT_EQ(7, variables[0].caret);
  EXPECT_EQ(3u, CompletionEntries("MYF.", false, functions, Library().formulas).size());

  // A hidden function is not offered.
  CValue* ma = nullptr;
  ASSERT_TRUE(functions->Lookup("MA", ma));
  // Counted before the flag is set; MA itself contains "MA", so hiding it must lower the count by
  // exactly one.
  size_t before = CompletionEntries("MA", false, functions, Library().formulas).size();
  ma->AddStyle(kHiddenFunctionFlag);
  EXPECT_EQ(before - 1, CompletionEntries("MA", false, functions, Library().formulas).size());
}

TEST_F(CompletionTest, TheListFollowsTypingAndPutsTheChoiceInPlaceOfTheWord) {
  CFormulaEditView* view = OpenEditor();
  ASSERT_NE(nullptr, view);
  // The word being completed is "ma"; the three characters "x:=" before it must survive the
  // insertion.
  pt::Type("x:=ma");
  pt::Pump();
  COnlineList* list = view->GetCompletionList();
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(view->IsCompletionVisible());
  EXPECT_EQ(view->GetSafeHwnd(), ::GetFocus()) << "typing stays in the editor";
  for (const std::string& line : ListLines(list->GetSafeHwnd())) EXPECT_NE(-1, NameOf(line.c_str()).Find("MA")) << line;

  // Down moves into the list; Enter puts the entry in place of "ma".
  pt::Key(VK_DOWN);
  pt::Pump();
  EXPECT_EQ(list->GetSafeHwnd(), ::GetFocus());
  POSITION at = list->GetFirstSelectedItemPosition();
  // A null position would mean that no row is selected, so Down has to select a row as well as
  // move the focus.
  ASSERT_NE(nullptr, at);
  // A row's item data is its index in Entries(). The entry is copied before Enter is pressed, so
  // the checks below don't depend on what the list holds afterwards.
  const CompletionEntry chosen = list->Entries()[(size_t)list->GetItemData(list->GetNextSelectedItem(at))];
  pt::Key(VK_RETURN);
  pt::Pump();
  EXPECT_FALSE(view->IsCompletionVisible());
  EXPECT_EQ("x:=" + std::string(chosen.text.GetString()), Text(view));
  CHARRANGE caret{};
  view->GetSel(caret);
  // An entry's caret counts from the start of the inserted text, and "x:=" is 3 long: an entry
  // caret of 3 would put the editor's caret at 6.
  EXPECT_EQ(3 + chosen.caret, caret.cpMin);

  // A blank ends the word and the list; Backspace does not bring it back.
  view->SetFocus();
  view->SetSel(-1, -1);
  pt::Type(" ");
  pt::Pump();
  EXPECT_FALSE(view->IsCompletionVisible());
  pt::Type("\b");
  pt::Pump();
  EXPECT_FALSE(view->IsCompletionVisible()) << "Backspace with the list hidden";

  // Ctrl+Space where no word stands lists every function.
  pt::Type(" ");
  // SendMessage returns only when the command has been handled, so no pump is needed before the
  // checks.
  view->SendMessage(WM_COMMAND, kCmdCompletion, 0);
  ASSERT_TRUE(view->IsCompletionVisible());
  EXPECT_EQ(FunctionRowsOfCategory(Library().functions, 0).size(), (size_t)list->GetItemCount());
  // A press in the editor closes the list.
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_FALSE(view->IsCompletionVisible());

  // NAME.PART offers the formula's variables and completes the whole word.
  view->SetWindowText("");
  view->SetFocus();
  pt::Type("myf.de");
  pt::Pump();
  ASSERT_TRUE(view->IsCompletionVisible());
  // Of the three variables only DEA contains "DE", whatever the case typed.
  EXPECT_EQ(std::vector<std::string>{"DEA"}, ListLines(list->GetSafeHwnd()));
  list->SetFocus();
  pt::Key(VK_RETURN);
  pt::Pump();
  // Replacing only the part after the dot would have left "myf.DEA"; the capitals show that the
  // formula's name was replaced too.
  EXPECT_EQ("MYF.DEA", Text(view));
}

// With the focus in the list, typing goes on in the editor, Left hides the
// list, and a list that loses the focus hides.
TEST_F(CompletionTest, InTheListCharactersGoBackToTheEditorAndLeftOrLosingTheFocusHidesIt) {
  CFormulaEditView* view = OpenEditor();
  ASSERT_NE(nullptr, view);
  pt::Type("x:=ma");
  pt::Pump();
  COnlineList* list = view->GetCompletionList();
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(view->IsCompletionVisible());
  pt::Key(VK_DOWN);
  pt::Pump();
  ASSERT_EQ(list->GetSafeHwnd(), ::GetFocus());
  // The focus is in the list at this point, so the list has to pass the character on; added to
  // "ma" it makes the word "max".
  pt::Type("x");
  pt::Pump();
  EXPECT_EQ(view->GetSafeHwnd(), ::GetFocus()) << "the character went back to the editor";
  EXPECT_EQ(0, CString(Text(view).c_str()).CompareNoCase("x:=max")) << Text(view);
  for (const std::string& line : ListLines(list->GetSafeHwnd()))
    EXPECT_NE(-1, NameOf(line.c_str()).Find("MAX")) << line;
  ASSERT_TRUE(view->IsCompletionVisible()) << "the list follows the word";
  // The typed character took the focus back to the editor, so Down is needed again before Left can
  // be tried in the list.
  pt::Key(VK_DOWN);
  pt::Pump();
  ASSERT_EQ(list->GetSafeHwnd(), ::GetFocus());
  pt::Key(VK_LEFT);
  pt::Pump();
  EXPECT_FALSE(view->IsCompletionVisible());
  EXPECT_EQ(view->GetSafeHwnd(), ::GetFocus());
  EXPECT_EQ(0, CString(Text(view).c_str()).CompareNoCase("x:=max")) << "Left moved nothing";
  // shown again, the list hides when the focus goes elsewhere
  view->SendMessage(WM_COMMAND, kCmdCompletion, 0);
  ASSERT_TRUE(view->IsCompletionVisible());
  // Showing the list leaves the focus in the editor, so the list must first be given the focus in
  // order to lose it. SetFocus delivers its messages at once, hence no pump.
  list->SetFocus();
  view->SetFocus();
  EXPECT_FALSE(view->IsCompletionVisible());
}

TEST_F(CompletionTest, TheEditMenuGreysCutAndCopyWithoutASelection) {
  CFormulaEditView* view = OpenEditor();
  ASSERT_NE(nullptr, view);
  view->SetWindowText("MA(CLOSE,5)");
  struct Seen {
    UINT cut, copy, paste;
  };
  std::vector<Seen> seen;
  // The menu runs a loop of its own inside the right press, and this handler is called from it.
  // Escape ends that loop; without it the SendMessage below would not return.
  pt::SetModalHandler([&seen](HWND) {
    CMenu* menu = CQelMenu::TrackingMenu();
    if (!menu) return;
    seen.push_back({menu->GetMenuState(kCmdCut, MF_BYCOMMAND), menu->GetMenuState(kCmdCopy, MF_BYCOMMAND),
                    menu->GetMenuState(kCmdPaste, MF_BYCOMMAND)});
    pt::Key(VK_ESCAPE);
  });
  // An empty selection for the first menu; the second one opens with "MA" selected.
  view->SetSel(2, 2);
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  view->SetSel(0, 2);
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  // The handler holds a reference to the local vector, so it is dropped before the test can end.
  pt::SetModalHandler({});
  ASSERT_EQ(2u, seen.size());
  EXPECT_TRUE(seen[0].cut & MF_GRAYED);
  EXPECT_TRUE(seen[0].copy & MF_GRAYED);
  EXPECT_FALSE(seen[0].paste & MF_GRAYED);
  // GetMenuState gives all bits set for a missing item, so a clear MF_GRAYED also proves that the
  // item is in the menu.
  EXPECT_FALSE(seen[1].cut & MF_GRAYED);
  EXPECT_FALSE(seen[1].copy & MF_GRAYED);
  EXPECT_TRUE(view->IsMenuShown()) << "the arrow cursor until the next press";
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(view->IsMenuShown());

  // The menu's commands reach the editor.
  view->SendMessage(WM_COMMAND, kCmdSelectAll, 0);
  CHARRANGE all{};
  view->GetSel(all);
  EXPECT_EQ(0, all.cpMin);
  EXPECT_EQ(11, all.cpMax);
  // Paste can only bring the text back if Cut put it on the clipboard, so the order of the two
  // commands matters.
  view->SendMessage(WM_COMMAND, kCmdCut, 0);
  EXPECT_EQ("", Text(view));
  view->SendMessage(WM_COMMAND, kCmdPaste, 0);
  EXPECT_EQ("MA(CLOSE,5)", Text(view));
}

TEST_F(CompletionTest, ThePointerOnAFunctionNameShowsItsDescription) {
  CFormulaEditView* view = OpenEditor();
  ASSERT_NE(nullptr, view);
  view->SetWindowText("X:MA(CLOSE,5);");
  CValue* ma = nullptr;
  ASSERT_TRUE(Library().functions->Lookup("MA", ma));
  // The description the help file would give.
  auto* function = static_cast<CFunExpresion*>(ma);
  // The old string is deleted before its pointer is replaced, or it would leak; delete accepts
  // null.
  delete function->m_pDescription;
  function->m_pDescription = new CString("简单移动平均");
  CString description = view->GetWordDescription("ma");
  EXPECT_EQ("简单移动平均", std::string(description.GetString()));
  // In "X:MA(CLOSE,5);" the M stands at index 2. The tests point one pixel right and down of its
  // corner to be inside the character.
  CPoint onMa = view->PosFromChar(2);
  long start = 0, end = 0;
  EXPECT_EQ(description, view->GetTipText(onMa + CPoint(1, 1), 0, start, end));
  // With 2 as second argument the word itself comes back instead of its description. Its range is
  // half open: M at 2, A at 3, end at 4.
  EXPECT_EQ("MA", std::string(view->GetTipText(onMa + CPoint(1, 1), 2, start, end).GetString()));
  EXPECT_EQ(2, start);
  EXPECT_EQ(4, end);
  EXPECT_EQ("", std::string(view->GetTipText(CPoint(onMa.x, onMa.y + 200), 0, start, end).GetString()))
      << "below the text";
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(onMa.x + 1, onMa.y + 1));
  ASSERT_NE(nullptr, view->GetTip());
  EXPECT_EQ(description, view->GetTip()->Text());
  // A function the help says nothing about says so; a word that names no
  // function shows nothing.
  function->m_pDescription->Empty();
  EXPECT_EQ("没有帮助!", std::string(view->GetTipText(onMa + CPoint(1, 1), 0, start, end).GetString()));
  CPoint onX = view->PosFromChar(0);
  EXPECT_EQ("", std::string(view->GetTipText(onX + CPoint(1, 1), 0, start, end).GetString()));
  // X is no function and gives no text, yet its position is still reported.
  EXPECT_EQ(0, start);
}

TEST_F(CompletionTest, TheDisplayPaneFitsTheSplittersLowerRowToItsText) {
  CWnd frame;
  ASSERT_TRUE(
      frame.CreateEx(0, AfxRegisterWndClass(0), "pane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
  CSplitterWnd splitter;
  ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 1));
  CWnd upper;
  // A static splitter finds its panes by the ids from IdFromRowCol, and both must exist before
  // MoveWindow lays the rows out.
  ASSERT_TRUE(
      upper.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, splitter.IdFromRowCol(0, 0)));
  CFormulaEditView view;
  ASSERT_TRUE(view.CreateEditor(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, splitter.IdFromRowCol(1, 0)));
  view.m_dwMode = 2;
  splitter.MoveWindow(0, 0, 300, 400);
  const char* text = "A:1;\nB:2;\nC:3;";
  InsertTextRecord record{0, text};
  // The record and its text are locals passed by address, which works because SendMessage has
  // handled them when it returns.
  view.SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(3, view.GetLineCount()) << "the whole text is replaced";
  CClientDC dc(&view);
  // A fresh DC holds the system font, so the view's own font is selected to measure the line
  // height the view uses.
  CFont* old = dc.SelectObject(view.GetFont());
  int line = dc.GetTextExtent("a").cy;
  dc.SelectObject(old);
  // The lower row is the text and one line more (less the splitter's bar);
  // the upper row takes the rest.
  CRect client;
  splitter.GetClientRect(&client);
  int upperHeight = 0, minimum = 0;
  splitter.GetRowInfo(0, upperHeight, minimum);
  // Three lines of text and one spare make 4: with a client height of 400 and a line of 16, the
  // upper row gets 400 - 64 = 336.
  EXPECT_EQ(client.Height() - 4 * line, upperHeight);
  // More lines than the pane holds: the upper row keeps the whole height.
  std::string many;
  for (int i = 0; i < 60; ++i) many += "X:1;\n";
  InsertTextRecord longer{0, many.c_str()};
  view.SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(&longer));
  splitter.GetRowInfo(0, upperHeight, minimum);
  EXPECT_GE(upperHeight, client.Height() / 2) << "the upper row is not squeezed away";
  // The children go before their parents, while the C++ objects on the stack still exist.
  view.DestroyWindow();
  upper.DestroyWindow();
  splitter.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
