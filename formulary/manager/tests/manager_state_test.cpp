// The manager and editor code linked in, to look at what the windows keep:
// the tab keys, the fill records of host trees, the controls while the
// editor is open, and the password gate a formula passes to leave a tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/tests/foreign_files.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {
namespace pt = platform::test;

// Fixture for tests that look inside the manager: the manager code is linked into the test
// program, so objects such as the manager, its trees and Library() are reached by pointer instead
// of through window messages.
class ManagerState : public OwnLibraryTest {
 protected:
  // A fatal assertion inside a helper returns from that helper alone. The wrapper passes the
  // failure on to SetUp, and googletest then skips the test body instead of running it without a
  // manager.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("state")); }
  // In the import and export dialog every root is ticked; a clash takes the
  // preselected answer, a generated name.
  void TickEverythingInPortDialogs() {
    // The handler can be called with a null window and more than once for the same dialog. Its
    // answers are posted, not sent, so the dialog's own message loop takes them after the handler
    // has returned.
    pt::SetModalHandler([this](HWND modal) {
      if (modal && GetDlgItem(modal, IDC_PROMPT_RENAME)) {
        PostMessage(modal, WM_COMMAND, IDOK, 0);
      } else if (modal && modal != ticked_ && GetDlgItem(modal, IDC_PORT_TREE)) {
        // Remembering the dialog keeps a later call from toggling the same roots again, which
        // would clear the ticks just set.
        ticked_ = modal;
        // FromHandlePermanent yields the object already attached to the window, not a temporary
        // wrapper. The cast relies on the IDC_PORT_TREE control being found in this dialog class
        // alone.
        auto* port = static_cast<CDlgFormulaImportExport*>(CWnd::FromHandlePermanent(modal));
        const auto& nodes = port->Set().Ticks().tree.Nodes();
        // A root is a node with a negative parent index. The position in the node list is also the
        // number by which the tree finds the matching item.
        for (size_t i = 0; i < nodes.size(); ++i)
          if (nodes[i].parent < 0) port->ToggleItem(port->Tree().FindNodeItem(static_cast<int>(i)));
        PostMessage(modal, WM_COMMAND, IDOK, 0);
      }
    });
  }
  // The dialog whose roots were ticked last. It lives in the fixture because the handler captures
  // this and runs after TickEverythingInPortDialogs has returned.
  HWND ticked_ = nullptr;
};

// With four tabs the steps wrap: left from 0 gives 3, right from 3 gives 0, and one more right
// gives 1. A result of 1 means the key was used, 0 that it was left alone.
TEST_F(ManagerState, CtrlArrowsStepRoundTheTabs) {
  EXPECT_EQ(0, manager->SwitchTabByKey(VK_LEFT)) << "without Ctrl";
  manager->ShowWindow(SW_SHOW);
  manager->GetTreeView(0)->SetFocus();
  pt::KeyDown(VK_CONTROL);
  // The key state a thread reads with GetKeyState changes as it takes key messages from its queue,
  // so the queue is emptied before the first key is tried with Ctrl down.
  pt::Pump();
  EXPECT_EQ(1, manager->SwitchTabByKey(VK_LEFT));
  EXPECT_EQ(3, manager->GetCurrentTab()) << "from the first to the last";
  EXPECT_EQ(1, manager->SwitchTabByKey(VK_RIGHT));
  EXPECT_EQ(0, manager->GetCurrentTab()) << "from the last to the first";
  EXPECT_EQ(1, manager->SwitchTabByKey(VK_RIGHT));
  EXPECT_EQ(1, manager->GetCurrentTab());
  // The key state belongs to the process, not to the fixture; a Ctrl left down could reach the
  // tests that run afterwards.
  pt::KeyUp(VK_CONTROL);
  pt::Pump();
}

TEST_F(ManagerState, HostTreesRecordTheirFillStyles) {
  // The pane is a child of the manager's window, so it goes when that window is destroyed and
  // needs no cleanup here.
  HWND pane = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, manager->GetSafeHwnd(), nullptr,
                             nullptr, nullptr);
  // Each row gives a request and the record expected for its tree. The same parameter 0x1000000 is
  // kept with code 0x411 but recorded as 0 with 0x400, and the parameter 5 of 0x420 is dropped
  // too. Codes 0x413 and 0x411 are themselves recorded as the kinds; for the other two that field
  // stays 0.
  struct Case {
    WORD code;
    int param;
    DWORD style, recordedParam, kinds;
  } cases[] = {
      {0x413, 0, 0x90008, 0, 0x413},
      {0x420, 5, 0x10000, 0, 0},
      {0x400, 0x1000000, 0x230000, 0, 0},
      {0x411, 0x1000000, 0x230008, 0x1000000, 0x411},
  };
  for (const Case& c : cases) {
    ExpressRequest request;
    request.m_wCode = c.code;
    request.m_pSecond = pane;
    request.m_nValues[0] = c.param;
    // The returned integer is the address of the tree object, not a window handle. It can be used
    // here because test and library share one program, and it is the key of the tree's record in
    // ExternalTrees().
    auto* tree = reinterpret_cast<CFormulaTreeView*>(QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
    ASSERT_NE(nullptr, tree) << std::hex << c.code;
    CDlgFormulaMan::ExternParam recorded = manager->ExternalTrees().at(tree);
    EXPECT_EQ(c.style, recorded.style) << std::hex << c.code;
    EXPECT_EQ(c.recordedParam, recorded.param) << std::hex << c.code;
    EXPECT_EQ(c.kinds, recorded.kinds) << std::hex << c.code;
  }
  // The same code 0x400 made a tree in the loop above; here m_pSecond is left unset, so the zero
  // result comes from the lack of a host window.
  ExpressRequest none;
  none.m_wCode = 0x400;
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&none))) << "no host window, no tree";
}

TEST_F(ManagerState, AnOpenEditorDisablesTheManagerButTheFirstTreeForKindOne) {
  // Without a request the call disables all the trees. The second call below passes one, which
  // makes the exception for the first tree.
  manager->EnableControls(false);
  for (UINT id : {1069u, 1073u, 1016u, 1077u, 1093u, 1083u, 1084u, 1085u})
    EXPECT_FALSE(manager->GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_TRUE(manager->GetDlgItem(IDCANCEL)->IsWindowEnabled()) << "关闭 always works";
  for (int tab = 0; tab < kKindTabCount; ++tab) EXPECT_FALSE(manager->GetTreeView(tab)->IsWindowEnabled()) << tab;

  // Tab 2 is selected first so that the later check for tab 0 proves that EnableControls switched
  // the tab itself.
  manager->ShowTree(2);
  ExpressRequest request;
  request.m_wCode = 0x401;
  manager->EnableControls(false, &request);
  EXPECT_TRUE(manager->GetTreeView(0)->IsWindowEnabled());
  EXPECT_FALSE(manager->GetTreeView(1)->IsWindowEnabled());
  EXPECT_EQ(0, manager->GetCurrentTab());
  // Enabling again needs no request. Tree 2 is the one checked afterwards because tree 0 was
  // already enabled and would prove nothing.
  manager->EnableControls(true);
  EXPECT_TRUE(manager->GetDlgItem(1069)->IsWindowEnabled());
  EXPECT_TRUE(manager->GetTreeView(2)->IsWindowEnabled());
}

TEST_F(ManagerState, RequestF00OpensTheEditorOnANewIndicator) {
  // Starting on tab 2 makes the final check meaningful: tab 0 can be current only if opening the
  // editor moved the selection there.
  manager->ShowTree(2);
  ExpressRequest request;
  request.m_wCode = 0xF00;
  // For this code the result is the address of the editor object, the same one the manager returns
  // from GetEditor().
  auto* editor = reinterpret_cast<CDlgFormulaEdit*>(QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(editor, manager->GetEditor());
  EXPECT_EQ(KIND_TECHNICAL, editor->GetKind());
  EXPECT_EQ(12, editor->GetStartValue());
  EXPECT_EQ(kEditNew, editor->Session().mode);
  EXPECT_EQ(0, manager->GetCurrentTab()) << "the kind's tree is shown";
  EXPECT_TRUE(editor->IsWindowVisible());
}

// The editor's view decides whether a formula may leave: it answers kMsgFormulaLeaving with 0 to
// let it go and with 2 when the password prompt is cancelled. wParam 1 stands for deleting, 0 for
// moving to the recycle bin.
TEST_F(ManagerState, AFormulaLeavesATreeOnlyWithItsPassword) {
  CExpValue* locked = AddFormula("PW", "abc");
  CDlgFormulaEdit* editor = manager->GetFormulaEditor(nullptr);
  ASSERT_NE(nullptr, editor);
  CFormulaEditView* view = editor->GetEditorView();
  std::string answer;
  int asked = 0;
  // Message boxes are answered at once, since a box waiting for a user would hang the test.
  pt::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  // The lambda holds answer and asked by reference, so the test changes the next reply by
  // assigning to answer. An empty answer cancels the prompt; any other text is typed into control
  // 1000 and confirmed. Dialogs without that control are ignored and not counted.
  pt::SetModalHandler([&](HWND modal) {
    if (!modal || !GetDlgItem(modal, 1000)) return;
    ++asked;
    if (answer.empty()) {
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    } else {
      SetDlgItemText(modal, 1000, answer.c_str());
      PostMessage(modal, WM_COMMAND, IDOK, 0);
    }
  });
  // The node can live on the stack because SendMessage returns only after the view has dealt with
  // it.
  TreeNodeRecord node;
  node.value = locked;
  node.type = TREE_NODE_FORMULA;
  EXPECT_EQ(2, view->SendMessage(kMsgFormulaLeaving, 1, reinterpret_cast<LPARAM>(&node))) << "cancelled";
  EXPECT_EQ(1, asked);
  CValue* still = nullptr;
  // The map is asked directly, so the key is 1PW and not the bare name that LookupExpression
  // takes.
  EXPECT_TRUE(Library().formulas->Lookup("1PW", still));

  // The group carries no formula, so there is no password to ask for; the count stays at 1 even
  // though wParam again says delete.
  TreeNodeRecord group;
  group.type = TREE_NODE_GROUP;
  EXPECT_EQ(0, view->SendMessage(kMsgFormulaLeaving, 1, reinterpret_cast<LPARAM>(&group)));
  EXPECT_EQ(1, asked) << "a group asks nothing";

  answer = "abc";
  EXPECT_EQ(0, view->SendMessage(kMsgFormulaLeaving, 0, reinterpret_cast<LPARAM>(&node))) << "to the recycle bin";
  EXPECT_TRUE(Library().formulas->Lookup("1PW", still)) << "moving keeps the formula";
  EXPECT_EQ(0, view->SendMessage(kMsgFormulaLeaving, 1, reinterpret_cast<LPARAM>(&node)));
  EXPECT_FALSE(Library().formulas->Lookup("1PW", still)) << "deleting removes it";
  // One cancelled prompt and two correct answers make three: a password accepted for the move is
  // asked for again at the deletion.
  EXPECT_EQ(3, asked);
}

}  // namespace

namespace {

// This test does not use the fixture, because it opens the manager in another mode and must set up
// and clear the global Library() itself.
TEST(ManagerOwnLoop, ModeOneRunsTheLoopUntilTheManagerCloses) {
  // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
  // array and not a string literal.
  char pattern[] = "/tmp/fmgr-loop-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  Library().settingFolder = CString(pattern) + "/";
  // Mode 1 makes a child window, so it needs a host window (one without a
  // table: the library's own maps); without one nothing is made.
  EXPECT_EQ(0, QelOpenCompile(0, 0, 1));
  EXPECT_EQ(nullptr, Library().manager);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  // In mode 1 the result is the address of the manager object, which Library().manager holds as
  // well.
  auto* manager = reinterpret_cast<CDlgFormulaMan*>(QelOpenCompile(reinterpret_cast<intptr_t>(host.m_hWnd), 0, 1));
  ASSERT_NE(nullptr, manager);
  ASSERT_EQ(Library().manager, manager);
  // The handle is taken now because the manager is gone once the loop ends, while IsWindow can
  // still be asked about a handle.
  HWND window = manager->GetSafeHwnd();
  ASSERT_TRUE(IsWindow(window));
  // 关闭 in mode 1 ends the window and the library's loop.
  PostMessage(window, WM_COMMAND, IDCANCEL, 0);
  // This send runs the loop and returns when the manager has closed. The cancel command must
  // therefore be in the queue beforehand; posted after this line it would come too late, as the
  // send would not have returned.
  EXPECT_EQ(0, SendMessage(window, RegisteredMessage(MessageId::AllMsgData), 0, 0));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, Library().manager);
  host.DestroyWindow();
  // The maps are released while Library() still points to them. Assigning a fresh FormularyLibrary
  // first would lose those pointers, and without the reset the next test would start with this
  // one's state.
  ReleaseOwnMaps();
  Library() = FormularyLibrary();
  system((std::string("rm -rf '") + pattern + "'").c_str());
}

TEST_F(ManagerState, ATemporaryImportMarksOnlyItsOwnFormulas) {
  const std::string path = folder_ + "/other.fnc";
  ASSERT_TRUE(WriteFileBytes(CString(path.c_str()),
                             foreignfiles::ForeignFile({foreignfiles::Record(foreignfiles::kIndicator)})));
  int prompts = 0;
  // This callback takes the place of the file dialog: it returns the path through chosen, and true
  // means the user accepted.
  manager->promptFormulaFile = [&](bool open, CString& chosen) {
    prompts++;
    EXPECT_TRUE(open);
    chosen = path.c_str();
    return true;
  };
  TickEverythingInPortDialogs();
  // The command is sent, so the whole import, including the dialog answered by the handler, is
  // finished before the checks below.
  manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT_TEMPORARY, 0);
  EXPECT_EQ(1, prompts);
  CValue* value = nullptr;
  ASSERT_TRUE(LookupExpression(Library().formulas, "MYMA", KIND_TECHNICAL, value));
  CExpression* temporary = AsFormulaValue(value)->GetExpression();
  EXPECT_TRUE(temporary->IsStyle(STYLE_TEMPORARY));
  EXPECT_EQ("MA1:MA(CLOSE,N1);", std::string(temporary->m_strText));
  EXPECT_EQ(0, manager->GetImportOptions()) << "the mark is cleared after the import";
  EXPECT_GE(manager->GetKindPage(KIND_TECHNICAL)->FindValue(value), 0) << "in the technical tree";

  // The next plain import is kept: its formula is not temporary.
  manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT, 0);
  // The same file is imported again while MYMA exists, so the clash prompt is confirmed and the
  // generated name MYMA(1) is used. MYMA(2) below is the name a third import would have taken.
  ASSERT_TRUE(LookupExpression(Library().formulas, "MYMA(1)", KIND_TECHNICAL, value));
  EXPECT_FALSE(AsFormulaValue(value)->GetExpression()->IsStyle(STYLE_TEMPORARY));

  // A cancelled prompt imports nothing and leaves no mark either.
  manager->promptFormulaFile = [](bool, CString&) { return false; };
  manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT_TEMPORARY, 0);
  EXPECT_EQ(0, manager->GetImportOptions());
  EXPECT_FALSE(LookupExpression(Library().formulas, "MYMA(2)", KIND_TECHNICAL, value));
}

TEST_F(ManagerState, AFormulaOfTheLibraryAddedOverItselfKeepsItsFormula) {
  CExpValue* own = AddFormula("SELF", "");
  CExpression* formula = own->GetExpression();
  // The value handed over is the very one the library holds under this name. Comparing the
  // formula's address afterwards shows that it was neither freed nor exchanged, which comparing
  // the text alone would miss.
  manager->AddFormulaToManager(own, "自编", KIND_TECHNICAL, 1);
  EXPECT_EQ(formula, own->GetExpression()) << "not replaced by a copy of itself";
  EXPECT_EQ("C;", std::string(own->GetExpression()->m_strText));
  CValue* value = nullptr;
  EXPECT_FALSE(LookupExpression(Library().formulas, "SELF(1)", KIND_TECHNICAL, value));
}

TEST_F(ManagerState, ExportedFormulasComeBackByImport) {
  auto* formula = new CExpression;
  formula->SetName("KEEP");
  formula->m_cKind = KIND_TECHNICAL;
  formula->m_strText = "C;";
  CExpValue outside(formula);
  manager->AddFormulaToManager(&outside, "自编", KIND_TECHNICAL, 0);
  const std::string path = folder_ + "/out.exp";
  manager->promptFormulaFile = [&](bool open, CString& chosen) {
    chosen = path.c_str();
    // Only a prompt for saving is accepted; should the export ask for a file to open, it would
    // count as cancelled and no file would be written.
    return !open;
  };
  TickEverythingInPortDialogs();
  manager->SendMessage(WM_COMMAND, IDC_MAN_EXPORT, 0);
  std::string written;
  ASSERT_TRUE(ReadFileBytes(CString(path.c_str()), written));
  EXPECT_EQ(1, IsFormulaBlob(written.data(), written.size())) << "an archive in the compressed container";

  // Imported into the library it already is in: overwritten, or renamed.
  manager->SetImportOptions(ImportOption::Overwrite);
  EXPECT_EQ(IMPORT_OWN_ARCHIVE, manager->ImportFormulaFile(CString(path.c_str())));
  CValue* value = nullptr;
  EXPECT_FALSE(LookupExpression(Library().formulas, "KEEP(1)", KIND_TECHNICAL, value));
  manager->SetImportOptions(0);
  EXPECT_EQ(IMPORT_OWN_ARCHIVE, manager->ImportFormulaFile(CString(path.c_str())));
  ASSERT_TRUE(LookupExpression(Library().formulas, "KEEP(1)", KIND_TECHNICAL, value));
  EXPECT_EQ("C;", std::string(AsFormulaValue(value)->GetExpression()->m_strText));

  // A file of neither layout says so.
  std::vector<std::string> boxes;
  pt::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  const std::string junk = folder_ + "/junk.exp";
  // Forty equal letters form a file that can be read but matches no layout, which gives
  // IMPORT_UNRECOGNISED and one box. The missing file further down gives -1 instead.
  ASSERT_TRUE(WriteFileBytes(CString(junk.c_str()), std::string(40, 'z')));
  EXPECT_EQ(IMPORT_UNRECOGNISED, manager->ImportFormulaFile(CString(junk.c_str())));
  EXPECT_EQ(std::vector<std::string>{"不可识别的文件格式"}, boxes);
  EXPECT_EQ(-1, manager->ImportFormulaFile(CString((folder_ + "/missing.exp").c_str())));
}

}  // namespace

namespace {

// The request with which the program hands the library a formula file it
// received: the path and the import options (overwrite, temporary).
intptr_t ImportReceived(const std::string& path) {
  // The result is 1 when the file's formula joined the library, 0 when it was refused because the
  // user has a formula of that name, and -1 when the file does not exist.
  ExpressRequest request;
  request.Init(0x910);
  request.m_pFirst = const_cast<char*>(path.c_str());
  request.m_nValues[0] = 0x8011;
  return QelOpenExpress(0, reinterpret_cast<intptr_t>(&request));
}

}  // namespace

// A formula file the program received joins the library without a dialog:
// the formula text as an indicator named after the file, a foreign file's
// formulas as 引入 takes them. Sent again at the next login, each takes the
// place of its earlier copy; a file that holds no formula adds nothing and
// shows no box; a formula of the user's own is never replaced by one that
// would not be saved.
TEST_F(ManagerState, AReceivedFormulaFileJoinsTheLibraryAndReplacesOnlyItsOwnEarlierCopy) {
  // Boxes are collected instead of shown, so that the later check can prove the imports stayed
  // silent.
  RecordBoxes();
  CFormulaKindTree* technical = manager->GetKindPage(KIND_TECHNICAL);
  const std::string text = folder_ + "/demo.fun";
  ASSERT_TRUE(WriteFileBytes(CString(text.c_str()), "MA5:MA(CLOSE,5);"));
  EXPECT_EQ(1, ImportReceived(text));
  CValue* value = nullptr;
  ASSERT_TRUE(LookupExpression(Library().formulas, "demo", KIND_TECHNICAL, value));
  EXPECT_TRUE(AsFormulaValue(value)->GetExpression()->IsStyle(STYLE_TEMPORARY));
  EXPECT_GE(technical->FindValue(value), 0) << "in the technical tree";
  // The file keeps its name and changes its content. As the formula is named after the file, the
  // second import meets demo again and replaces it, since the earlier copy is marked temporary.
  ASSERT_TRUE(WriteFileBytes(CString(text.c_str()), "MA10:MA(CLOSE,10);"));
  EXPECT_EQ(1, ImportReceived(text));
  ASSERT_TRUE(LookupExpression(Library().formulas, "demo", KIND_TECHNICAL, value));
  EXPECT_EQ("MA10:MA(CLOSE,10);", std::string(AsFormulaValue(value)->GetExpression()->GetText()));
  EXPECT_FALSE(LookupExpression(Library().formulas, "demo(1)", KIND_TECHNICAL, value)) << "one copy";

  const std::string foreign = folder_ + "/other.fun";
  ASSERT_TRUE(WriteFileBytes(CString(foreign.c_str()),
                             foreignfiles::ForeignFile({foreignfiles::Record(foreignfiles::kIndicator)})));
  EXPECT_EQ(1, ImportReceived(foreign));
  EXPECT_EQ(1, ImportReceived(foreign));
  ASSERT_TRUE(LookupExpression(Library().formulas, "MYMA", KIND_TECHNICAL, value));
  EXPECT_TRUE(AsFormulaValue(value)->GetExpression()->IsStyle(STYLE_TEMPORARY));
  EXPECT_FALSE(LookupExpression(Library().formulas, "MYMA(1)", KIND_TECHNICAL, value)) << "one copy";

  // The count is taken before the bad files and compared after them, which would also reveal a
  // formula added under an unexpected name.
  const int formulas = static_cast<int>(Library().formulas->GetCount());
  // neither formula text nor a layout: nothing joins, no box
  const struct {
    const char* name;
    // One text breaks off inside a bracket, one holds zero bytes and one is empty. The second is
    // built with its length, 8, because a string made from the literal alone would end at the
    // first zero byte.
    std::string data;
  } empty[] = {{"torn.fun", "MA5:MA(CLOSE"}, {"bytes.fun", std::string("\x01\x00\x02\x00junk", 8)}, {"none.fun", ""}};
  for (const auto& file : empty) {
    SCOPED_TRACE(file.name);
    const std::string path = folder_ + "/" + file.name;
    ASSERT_TRUE(WriteFileBytes(CString(path.c_str()), file.data));
    EXPECT_GE(0, ImportReceived(path));
  }
  EXPECT_EQ(-1, ImportReceived(folder_ + "/missing.fun"));
  EXPECT_EQ(formulas, static_cast<int>(Library().formulas->GetCount()));
  EXPECT_TRUE(boxes.empty());

  // the user's own MINE and MYMA stay as they are
  CExpValue* own = AddFormula("MINE", "");
  const std::string mine = folder_ + "/MINE.fun";
  ASSERT_TRUE(WriteFileBytes(CString(mine.c_str()), "X:CLOSE;"));
  EXPECT_EQ(0, ImportReceived(mine));
  EXPECT_EQ("C;", std::string(own->GetExpression()->m_strText));
  ASSERT_TRUE(LookupExpression(Library().formulas, "MYMA", KIND_TECHNICAL, value));
  // Removing the mark turns the imported MYMA into one of the user's own. The changed text shows
  // whether the import touched it, as the file still holds the old text.
  AsFormulaValue(value)->GetExpression()->RemoveStyle(STYLE_TEMPORARY);
  AsFormulaValue(value)->GetExpression()->m_strText = "MINE;";
  EXPECT_EQ(0, ImportReceived(foreign));
  ASSERT_TRUE(LookupExpression(Library().formulas, "MYMA", KIND_TECHNICAL, value));
  EXPECT_EQ("MINE;", std::string(AsFormulaValue(value)->GetExpression()->m_strText));

  // the request without its options opens nothing
  ExpressRequest bare;
  // The path is the one that was imported successfully above, so the zero result is due to the
  // options that were left out.
  bare.Init(0x910);
  bare.m_pFirst = const_cast<char*>(text.c_str());
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&bare)));
}
