/*
 * Drives the formula library's windows as a user would and prints what they show to standard
 * output, one line a step. A typical run installs a handler for modal dialogs, gives a command or
 * a library request, lets the messages settle with Pump, reads the windows, trees and chart page,
 * and takes the handler away again. Modal calls block until their dialog ends, so the dialogs are
 * read and answered inside the handlers, mostly with posted messages. Windows that a step opened
 * are found by comparing the thread's shown windows before and after it. Control ids and titles
 * have to match the library's dialogs.
 */
#include "quotation/shell/FormularySweep.h"

#include <afxole.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "platform/controls_test.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MenuSweep.h"
#include "platform/idtable.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace qshell {
namespace {

// The page frames' command that opens the formula manager.
constexpr UINT FormulaManagerCommand = 30017;
// The library's requests of the program (the request word's kind).
constexpr WORD NotesRequest = 0x200;
constexpr WORD ParametersRequest = 0x300;
constexpr WORD EditRequest = 0x100;
constexpr WORD FindRequest = 0xD00;
constexpr WORD NewFormulaRequest = 0xF00;
constexpr WORD AlarmManagerRequest = 0xE00;
constexpr WORD AddStockToAlarmRequest = 0x1000;
constexpr WORD EvaluationRequest = 0x950;
constexpr WORD BatchEvaluationRequest = 0x960;
constexpr WORD PickerRequest = 0x801;
// The file name box of the layer's file prompt.
constexpr int FileNameBox = edt1;
// a file dialog's 查找范围
constexpr int FolderBox = cmb2;
// The file the export writes and the imports read back.
constexpr const char* FormulaFile = "sweep.EXP";
// A formula the new-formula editor compiles and saves, and the requests
// name afterwards.
constexpr const char* NewFormulaName = "SWEEPMA";
constexpr const char* NewFormulaSource = "MA1:MA(CLOSE,5);";
// How deep the sweep goes into windows opened from windows.
constexpr int DeepestWindow = 2;

// The window text is converted from GBK to UTF-8 here, so a Chinese literal has to pass through
// GbkToUtf8 as well before it is compared with a title from this function.
std::string TitleOf(HWND window) { return platform::GbkToUtf8(platform::test::Text(window)); }

// The parameter carries the set to fill. Returning TRUE keeps the enumeration going; FALSE would
// end it at this window.
BOOL CALLBACK AddShown(HWND window, LPARAM param) {
  if (::IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(param)->insert(window);
  return TRUE;
}

// The shown top-level windows of the thread.
std::set<HWND> ShownWindows() {
  // Windows of other threads are left out. The set is a copy of the moment, so its handles may be
  // dead by the time a caller gets to them, and callers that act in between test them again.
  std::set<HWND> shown;
  ::EnumThreadWindows(::GetCurrentThreadId(), &AddShown, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// Looks at direct children only and takes the first match in child order. The class name merely
// has to contain `kind`: "RichEdit" finds a RichEdit20A control, and such a control answers to
// "Edit" as well.
HWND ChildOfClass(HWND parent, const char* kind, bool visibleOnly) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (visibleOnly && !::IsWindowVisible(child)) continue;
    if (ClassOf(child).find(kind) != std::string::npos) return child;
  }
  return nullptr;
}

// Steps and windows call each other in turn: OpenBy gives an action and visits the windows it
// showed, and Visit gives that window's menu commands and buttons through OpenBy again, one level
// deeper. The counters and the set of answered dialogs are shared by the whole run. Dialogs that
// are modal do not reach Visit while they run; Answer deals with them.
class Sweep {
 public:
  Sweep(CMDIFrameWnd* main, const CString& folder, const CString& pictures)
      : main_(main), folder_(folder), pictures_(pictures) {}

  int Run() {
    // The answerer holds `this`, so it is installed before the first step and taken away before
    // Run returns, while the object is still alive.
    SetModalAnswer([this](HWND dialog) { return Answer(dialog); });
    OpenBy("command " + std::to_string(FormulaManagerCommand),
           [this] { main_->SendMessage(WM_COMMAND, FormulaManagerCommand); });
    // The requests come after the manager's windows because they look up the formula that the
    // manager's editor was made to save.
    Requests();
    SetModalAnswer({});
    printf("Quotation: the formulary sweep gave %d steps\n", steps_);
    fflush(stdout);
    return steps_;
  }

 private:
  // Gives `action`, then visits each window it showed and closes it.
  void OpenBy(const std::string& what, const std::function<void()>& action, int depth = 0) {
    // Taken before the action, so that windows which were already open are not visited or closed
    // as if the step had opened them.
    const std::set<HWND> before = ShownWindows();
    printf("Quotation: formulary step %s\n", what.c_str());
    fflush(stdout);
    // When the action opens a modal dialog, this call returns only after that dialog has been
    // answered. What is visited below are the windows that stay open by themselves.
    action();
    platform::test::Pump();
    ++steps_;
    printf("Quotation: formulary step %s given\n", what.c_str());
    fflush(stdout);
    for (HWND window : ShownWindows()) {
      // Closing one window can take others of the set with it, so each handle is tested again just
      // before its visit.
      if (before.count(window) || !::IsWindow(window) || !::IsWindowVisible(window)) continue;
      if (window == main_->GetSafeHwnd()) continue;
      Visit(window, depth);
    }
  }

  // The manager comes in at depth 0, a window opened by its buttons at depth 1, and a window
  // opened from that one at depth 2, which is pictured and closed but not worked further. Without
  // the limit, windows that open each other would recurse without end.
  void Visit(HWND window, int depth) {
    const std::string title = TitleOf(window);
    printf("Quotation: formulary window [%s] %s opened\n", title.c_str(), ClassOf(window).c_str());
    Picture(window, title);
    if (depth < DeepestWindow) {
      // The order matters: an empty editor needs its text before its buttons are pressed, and a
      // manager needs a selection before its commands are given.
      FillNewFormula(window);
      SelectFirstFormula(window);
      GiveMenuCommands(window, title, depth);
      PressButtons(window, title, depth);
    }
    Close(window, title);
  }

  void Picture(HWND window, const std::string& title) {
    if (pictures_.IsEmpty()) return;
    char name[32];
    // The number goes up before the picture is written, so the first window gets
    // "formulary-01.png" and a picture that fails leaves a gap in the numbers.
    snprintf(name, sizeof name, "formulary-%02d.png", ++pictures_taken_);
    const std::string path = std::string(pictures_) + "/" + name;
    if (platform::test::SaveWindowPNG(window, path.c_str()))
      printf("Quotation: formulary window [%s] pictured in %s\n", title.c_str(), name);
  }

  // The editor of a new formula gets a name and a source that compile.
  void FillNewFormula(HWND window) {
    if (!::GetMenu(window)) return;
    HWND source = ChildOfClass(window, "RichEdit", true);
    HWND name = ChildOfClass(window, "Edit", true);
    // An editor that already holds source text is left as it is, so a formula opened for a change
    // is not overwritten with the sweep's own.
    if (!source || !name || ::GetWindowTextLength(source) > 0) return;
    ::SetWindowText(name, NewFormulaName);
    ::SetWindowText(source, NewFormulaSource);
  }

  // The item of the sweep's own formula under item, depth first, or null.
  static HTREEITEM FindOwnFormula(HWND tree, HTREEITEM item) {
    // Walks the siblings from `item` on and goes down into each one's children before the next
    // sibling. A null item gives null at once, which ends the recursion at the leaves.
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      const std::string text = platform::test::TreeItemText(tree, item);
      const size_t length = strlen(NewFormulaName);
      // The label may carry more text after a blank: "SWEEPMA" and "SWEEPMA x" match, while
      // "SWEEPMA2" does not. The length test comes first, so the character after the name is read
      // only when there is one.
      if (text.compare(0, length, NewFormulaName) == 0 && (text.size() == length || text[length] == ' ')) return item;
      HTREEITEM child =
          reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
      if (HTREEITEM found = FindOwnFormula(tree, child)) return found;
    }
    return nullptr;
  }

  // A manager's tree selects the sweep's own formula, else its first one,
  // so that the buttons that act on the selection have one (and 删除 takes
  // the sweep's formula, not one of the program's).
  void SelectFirstFormula(HWND window) {
    HWND tree = nullptr;
    // The tree is looked for among the window's shown children and one level below them, which
    // covers a tree that sits inside a panel or a tab control.
    for (HWND child = ::GetWindow(window, GW_CHILD); child && !tree; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(child)) continue;
      if (ClassOf(child) == "SysTreeView32") tree = child;
      else tree = ChildOfClass(child, "SysTreeView32", true);
    }
    if (!tree) return;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (HTREEITEM own = FindOwnFormula(tree, item)) {
      ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(own));
      return;
    }
    // Follows the first child down to an item that has none, because the upper items are branches
    // and not formulas. An empty tree starts with a null item, and then nothing is selected.
    while (item) {
      HTREEITEM child =
          reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
      if (!child) break;
      item = child;
    }
    if (item) ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }

  static void AddCommands(HMENU menu, std::vector<UINT>& commands) {
    // GetMenuItemCount gives -1 for a handle that is no menu, and then the loop does not run.
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      if (HMENU popup = ::GetSubMenu(menu, i)) {
        AddCommands(popup, commands);
        continue;
      }
      const UINT id = ::GetMenuItemID(menu, i);
      // A separator has the id 0 and an item that opens a submenu gives -1; neither is a command
      // that can be sent.
      if (id != 0 && id != UINT(-1)) commands.push_back(id);
    }
  }

  void GiveMenuCommands(HWND window, const std::string& title, int depth) {
    HMENU menu = ::GetMenu(window);
    if (!menu) return;
    std::vector<UINT> commands;
    // The ids are collected before the first command is given, because a command may change the
    // menu or destroy it with its window.
    AddCommands(menu, commands);
    for (UINT id : commands) {
      // An earlier command may have closed the window; the remaining ones then have nobody to go
      // to.
      if (!::IsWindow(window)) return;
      OpenBy(
          "[" + title + "] menu command " + std::to_string(id),
          [window, id] { ::SendMessage(window, WM_COMMAND, id, 0); }, depth + 1);
    }
  }

  // Each shown, enabled push button (the library draws its own) but OK and
  // Cancel (which end the window), in the template's order, but 删除 last:
  // the export and the imports before it meet the formula it deletes.
  void PressButtons(HWND window, const std::string& title, int depth) {
    std::vector<HWND> buttons;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (ClassOf(child) != "Button") continue;
      // The low style bits hold the button's kind, so check boxes, radio buttons and group boxes,
      // which share the class "Button", drop out here.
      const LONG type = ::GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK;
      const int id = ::GetDlgCtrlID(child);
      if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW) || id == IDOK || id == IDCANCEL)
        continue;
      buttons.push_back(child);
    }
    // The predicate holds for titles that do not begin with 删除, and the stable form keeps the
    // order within both groups: 新建, 删除, 导出 becomes 新建, 导出, 删除.
    std::stable_partition(buttons.begin(), buttons.end(),
                          [](HWND button) { return TitleOf(button).rfind(platform::GbkToUtf8("删除"), 0) != 0; });
    for (HWND button : buttons) {
      // Each press can close the window, destroy a button or disable it, so the list made above is
      // checked again before each press.
      if (!::IsWindow(window) || !::IsWindow(button)) return;
      if (!::IsWindowVisible(button) || !::IsWindowEnabled(button)) continue;
      const int id = ::GetDlgCtrlID(button);
      OpenBy(
          "[" + title + "] button " + TitleOf(button),
          [window, button, id] {
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          },
          depth + 1);
      // A press can rebuild the tree or move its selection. Selecting again gives the next button
      // the sweep's own formula as soon as the tree holds it.
      SelectFirstFormula(window);
    }
  }

  // The title is handed in because the window may already be gone when the result is printed. Only
  // windows of the dialog class are sent Cancel.
  void Close(HWND window, const std::string& title) {
    if (ClassOf(window) != DialogClass) {
      // a pop-up of a dialog (the insertion tree) goes with its dialog
      printf("Quotation: formulary window [%s] left to its owner\n", title.c_str());
      return;
    }
    if (::IsWindow(window) && ::IsWindowVisible(window)) {
      ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
      platform::test::Pump();
    }
    // A dialog may answer Cancel by hiding and keep its window for the next time, so hidden and
    // destroyed are told apart, and one that refuses is reported as staying open.
    printf("Quotation: formulary window [%s] %s\n", title.c_str(),
           !::IsWindow(window)          ? "closed"
           : !::IsWindowVisible(window) ? "hidden"
                                        : "stays open");
    fflush(stdout);
  }

  // The file prompts take the sweep's file, the import and export dialog
  // (the one with a tree of ticks) its OK; the rest are left to Cancel.
  bool Answer(HWND dialog) {
    // The return value tells whether this function has dealt with the dialog. The answers are
    // posted and not sent, so that the dialog's own loop takes them after the handler has
    // returned.
    if (ClassOf(dialog) != DialogClass) return false;
    // A file prompt is recognised by its file name box. This test comes first, before the one for
    // a tree, and it has no limit: a prompt gets the same path each time it is asked.
    if (HWND box = ::GetDlgItem(dialog, FileNameBox)) {
      const std::string path = std::string(folder_) + "/" + FormulaFile;
      if (HWND folder = ::GetDlgItem(dialog, FolderBox))
        printf("Quotation: [%s] looks in %s\n", TitleOf(dialog).c_str(),
               platform::GbkToUtf8(platform::test::Text(folder)).c_str());
      printf("Quotation: [%s] answered with %s\n", TitleOf(dialog).c_str(), FormulaFile);
      fflush(stdout);
      ::SetWindowText(box, path.c_str());
      ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    }
    HWND tree = ChildOfClass(dialog, "SysTreeView32", true);
    // The insertion succeeds once for each dialog handle. A dialog that stays open after its OK is
    // therefore not answered this way again, but falls through to the tests below.
    if (tree && ::GetDlgItem(dialog, IDOK) && answered_.insert(dialog).second) {
      // the first branch ticked with the space key, then OK
      LPARAM root = ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
      if (root) ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, root);
      printf("Quotation: [%s] answered with its first branch ticked and OK\n", TitleOf(dialog).c_str());
      fflush(stdout);
      ::PostMessage(tree, WM_KEYDOWN, VK_SPACE, 0);
      ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    }
    // what that dialog asks on its OK (the clash of names) takes its
    // default choice
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    // Boxes are tied to the import and export dialog through their owner being in the answered
    // set. The box goes into the set too, so it gets its OK once and boxes it owns in turn are
    // covered.
    if (owner && answered_.count(owner) && ::GetDlgItem(dialog, IDOK) && answered_.insert(dialog).second) {
      printf("Quotation: [%s] answered with OK\n", TitleOf(dialog).c_str());
      fflush(stdout);
      ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    }
    return false;
  }

  // The windows the program asks the library for by request, on the
  // formula the manager's editor made.
  void Requests() {
    binders::CApiCompile* formulary = GetFormulary();
    // Without a bound library there is nothing to ask for; the sweep then ends with the steps it
    // has already given through the manager.
    if (!formulary || !formulary->IsBound()) {
      printf("Quotation: the formulary sweep found no formula library\n");
      return;
    }
    const CString name = NewFormulaName;
    // The lookup takes the address of a CString as a plain integer, so the string has to live
    // until the call returns. The requests below are made even when the result is null.
    void* formula = reinterpret_cast<void*>(formulary->FindExpression(reinterpret_cast<intptr_t>(&name)));
    printf("Quotation: formula %s %s\n", NewFormulaName, formula ? "found" : "not found");
    for (WORD code : {NotesRequest, ParametersRequest, EditRequest, FindRequest, NewFormulaRequest, AlarmManagerRequest,
                      AddStockToAlarmRequest, EvaluationRequest, BatchEvaluationRequest}) {
      char what[48];
      snprintf(what, sizeof what, "request 0x%X", unsigned(code));
      // The code and the formula are captured by value, and each step fills a fresh request, so
      // nothing that one request wrote into its record reaches the next.
      OpenBy(what, [code, formula] {
        ExpressRequest request;
        request.Init(code);
        request.m_pSecond = formula;
        CallOpenExpress(0, &request);
      });
    }
    // the tools' formula picker: its first formula picked, its OK gives it
    // back (once; whatever it asks then is cancelled)
    OpenBy("request 0x801", [this] {
      // This text serves twice: it is passed to the library in the request, and in its converted
      // form it is how the handler recognises the picker among the dialogs.
      const CString title("选择指标!");
      const std::string shown = platform::GbkToUtf8(title.GetString());
      ExpressRequest request;
      request.Init(PickerRequest);
      request.m_pFirst = const_cast<CString*>(&title);
      bool answered = false;
      platform::test::SetModalHandler([this, shown, &answered](HWND modal) {
        if (!modal || !::IsWindow(modal) || ClassOf(modal) != DialogClass) return;
        // Only the first dialog with the requested title is the picker. A second one, or one with
        // another title, gets Cancel, so a question that follows the pick cannot keep the call
        // open.
        const bool picker = !answered && TitleOf(modal) == shown;
        if (picker) {
          answered = true;
          SelectFirstFormula(modal);
        }
        printf("Quotation: [%s] answered with %s\n", TitleOf(modal).c_str(), picker ? "OK" : "Cancel");
        fflush(stdout);
        ::PostMessage(modal, WM_COMMAND, picker ? IDOK : IDCANCEL, 0);
      });
      CallOpenExpress(0, &request);
      CloseModalsWithCancel(getenv("QUOTATION_CLOSE_MODALS") ? main_->GetSafeHwnd() : nullptr);
      // The second pointer of the request is the way back: it is read only after the call has
      // returned.
      printf("Quotation: the picker gave %s\n", request.m_pSecond ? "a formula back" : "nothing");
      fflush(stdout);
    });
  }

  CMDIFrameWnd* main_;
  CString folder_, pictures_;
  int steps_ = 0;
  int pictures_taken_ = 0;
  std::set<HWND> answered_;
};

// The first page frame of the main window that holds a chart page, and its
// chart page; null when none does.
CWnd* ChartPageFrame(CMDIFrameWnd* main) {
  // The first child of the MDI client is the one at the top of the z-order, so the page in front
  // is tried first. A null main window gives null without a walk.
  for (CWnd* child = main ? CWnd::FromHandle(::GetWindow(main->m_hWndMDIClient, GW_CHILD)) : nullptr; child;
       child = child->GetNextWindow())
    if (CChartPage::Of(child)) return child;
  return nullptr;
}
CChartPage* FirstChartPage(CMDIFrameWnd* main) {
  CWnd* frame = ChartPageFrame(main);
  return frame ? CChartPage::Of(frame) : nullptr;
}

}  // namespace

namespace {

// The report lines of a window of text, blanks made single.
void PrintReportLines(HWND report) {
  // The loop runs one place past the end and supplies a line end there, so a last line without one
  // is printed too. "a  b", an empty line and " c" come out as "a b" and "c": runs of blanks
  // shrink to one, leading blanks and empty lines are dropped.
  std::string text = TitleOf(report), line;
  for (size_t at = 0; at <= text.size(); ++at) {
    const char c = at < text.size() ? text[at] : '\n';
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) printf("Quotation: evaluation report |%s\n", line.c_str());
      line.clear();
    } else if (!(c == ' ' && (line.empty() || line.back() == ' '))) {
      line += c;
    }
  }
}

// A picture of `window` as NAME.png in the folder QUOTATION_FORMULARY_PICTURES
// names, when it names one.
void PictureAs(HWND window, const std::string& name) {
  if (const char* pictures = getenv("QUOTATION_FORMULARY_PICTURES"))
    platform::test::SaveWindowPNG(window, (std::string(pictures) + "/" + name + ".png").c_str());
}

// The shown window of the thread whose title ends with `tail` (UTF-8).
HWND ShownWindowEndingWith(const std::string& tail) {
  for (HWND window : ShownWindows()) {
    const std::string title = TitleOf(window);
    // The lengths are compared first, because the subtraction is unsigned and would wrap for a
    // title shorter than the tail.
    if (title.size() >= tail.size() && title.compare(title.size() - tail.size(), tail.size(), tail) == 0) return window;
  }
  return nullptr;
}

}  // namespace

// Runs the evaluation wizard from the first page to its result, all from inside the modal handler.
// Its state goes from Walking (pressing Next) to Running (waiting for the result) to Ended (the
// close has been posted), and a later call in Ended does nothing. The WM_NULL posted at the end of
// a pass gives the dialog's loop another message, so that the handler gets another turn.
void RunEvaluationDemonstration(CMDIFrameWnd* main, const CString& formula) {
  constexpr WORD EvaluationRequest = 0x950;
  // the wizard's buttons and page place, the result window's tabs and report
  constexpr int NextButton = 12324, ExecuteButton = 12325, CloseButton = 7047, PagePlace = 10040;
  constexpr int ResultTabs = 7038, ResultReport = 50004;
  constexpr int MostSteps = 10, MostIdles = 20000;
  binders::CApiCompile* formulary = GetFormulary();
  if (!GetActiveChildFrame(main) || !formulary || !formulary->IsBound()) {
    printf("Quotation: the evaluation found no page frame or no formula library\n");
    return;
  }
  const std::string resultTail = platform::GbkToUtf8("评测结果");
  enum { Walking, Running, Ended } state = Walking;
  bool opened = false, started = false, sawRunning = false;
  int steps = 0, idles = 0;
  std::string failure;
  // the boxes shown before the execution (a failure of the run is told in
  // a message box of the evaluation)
  size_t boxesBefore = 0;
  // The click is sent, not posted: the wizard has handled it when this returns, so the title
  // printed afterwards is already that of the next page.
  auto press = [](HWND dialog, int id) {
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  };
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal || !::IsWindow(modal) || ClassOf(modal) != DialogClass) return;
    // The wizard is known by two of its control ids. Another dialog met during the run counts as a
    // message and gets its OK.
    const bool wizard = ::GetDlgItem(modal, PagePlace) && ::GetDlgItem(modal, ExecuteButton);
    if (!wizard) {
      // a message of the evaluation: its text, then OK
      HWND text = ::GetDlgItem(modal, 0xFFFF);
      const std::string said = text ? TitleOf(text) : "";
      printf("Quotation: [%s] %s OK\n", TitleOf(modal).c_str(), said.c_str());
      // Text shown while the evaluation runs is taken as its failure, which ends the wait on the
      // next pass over the wizard.
      if (state == Running) failure = said;
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      fflush(stdout);
      return;
    }
    if (!opened) {
      opened = true;
      printf("Quotation: the evaluation wizard opens\n");
    }
    if (state == Walking) {
      HWND next = ::GetDlgItem(modal, NextButton);
      // A disabled Next button marks the last page. With nine presses before that the evaluation
      // is executed; at the tenth press the limit is reached and the wizard is closed instead, so
      // a wizard that keeps offering Next cannot hold the run forever.
      if (next && ::IsWindowEnabled(next) && steps < MostSteps) {
        ++steps;
        PictureAs(modal, "evaluation-step-" + std::to_string(steps));
        press(modal, NextButton);
        printf("Quotation: the evaluation wizard's step %d: [%s]\n", steps, TitleOf(modal).c_str());
        ::PostMessage(modal, WM_NULL, 0, 0);
      } else if (steps >= MostSteps) {
        printf("Quotation: the evaluation wizard did not reach its last step\n");
        state = Ended;
        ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(CloseButton, BN_CLICKED), 0);
      } else {
        started = true;
        state = Running;
        PictureAs(modal, "evaluation-step-last");
        printf("Quotation: the evaluation executes\n");
        // Counted before the press, because a box can come up before the press returns. The box at
        // this index is then the first one that the run itself raised.
        boxesBefore = platform::test::MessageBoxes().size();
        press(modal, ExecuteButton);
        ::PostMessage(modal, WM_NULL, 0, 0);
      }
    } else if (state == Running) {
      const auto& boxes = platform::test::MessageBoxes();
      if (failure.empty() && boxes.size() > boxesBefore) failure = platform::GbkToUtf8(boxes[boxesBefore].text);
      HWND result = ShownWindowEndingWith(resultTail);
      const std::string caption = TitleOf(::GetDlgItem(modal, ExecuteButton));
      // While the run goes on, the execute button reads 停止. That caption is the only sign of a
      // running evaluation that is used here.
      const bool running = caption == platform::GbkToUtf8("停止");
      sawRunning = sawRunning || running;
      // An idle button alone is not enough, since the run may not have begun yet; there must also
      // be a result window or an earlier pass that saw it running. A failure ends the wait as
      // well, and so does the count: 20000 waits of at most 10 ms are about 200 seconds.
      if ((!running && (result || sawRunning)) || !failure.empty() || ++idles > MostIdles) {
        state = Ended;
        if (result && !running) {
          printf("Quotation: the evaluation ended in [%s]\n", TitleOf(result).c_str());
          PictureAs(result, "evaluation-result");
          // the summary, then the details
          HWND tabs = ::GetDlgItem(result, ResultTabs);
          for (int tab : {0, 1}) {
            if (tab > 0 && tabs) {
              // Setting the selection by message does not notify the parent, so the change notice
              // a click would cause is sent by hand. Without it the report would still show the
              // summary.
              TabCtrl_SetCurSel(tabs, tab);
              NMHDR header{tabs, UINT_PTR(ResultTabs), UINT(TCN_SELCHANGE)};
              ::SendMessage(result, WM_NOTIFY, ResultTabs, reinterpret_cast<LPARAM>(&header));
            }
            PrintReportLines(::GetDlgItem(result, ResultReport));
          }
        } else {
          printf("Quotation: the evaluation ended: %s\n", !failure.empty() ? failure.c_str()
                                                          : running        ? "still running"
                                                                           : "without a result window");
        }
        ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(CloseButton, BN_CLICKED), 0);
      } else {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ::PostMessage(modal, WM_NULL, 0, 0);
      }
    }
    fflush(stdout);
  });
  ExpressRequest request;
  request.Init(EvaluationRequest);
  request.m_pFirst = const_cast<char*>(formula.GetString());
  CallOpenExpress(0, &request);
  // The handler refers to local variables of this function, so it is removed before they go out of
  // scope.
  platform::test::SetModalHandler({});
  printf("Quotation: the evaluation %s\n", started ? "ran" : "did not run");
  fflush(stdout);
}

namespace {
std::string ListRows(HWND list);
void Press(HWND dialog, int id);

// The cells of a list view's row, joined with " | ".
std::string RowCells(HWND list, int row) {
  // Reads all the columns of one row, unlike ListRows, which takes just the first column of all
  // rows. The separator is set before each cell but the first, so an empty cell still shows its
  // place.
  std::string cells;
  const std::vector<std::string> texts = platform::test::ListViewRowCells(list, row);
  for (size_t column = 0; column < texts.size(); ++column)
    cells += (column ? " | " : "") + platform::GbkToUtf8(texts[column]);
  return cells;
}
}  // namespace

// Opens the batch dialog by request, ticks all trade systems, starts the batch and waits in the
// modal handler until the dialog's note tells the end. The rows of the list are then printed, also
// when the wait ran out, and the dialog is cancelled, which lets the blocking request return.
void RunBatchEvaluationDemonstration(CMDIFrameWnd* main) {
  // the dialog's list of trade systems, its box that ticks them all and its
  // note, which reads "完成优选!" once the batch is done
  constexpr int FormulaList = 1104, TickAll = 7115, Note = 7116;
  constexpr int MostIdles = 20000;
  binders::CApiCompile* formulary = GetFormulary();
  if (!GetActiveChildFrame(main) || !formulary || !formulary->IsBound()) {
    printf("Quotation: the batch evaluation found no page frame or no formula library\n");
    return;
  }
  const std::string done = platform::GbkToUtf8("完成优选!");
  enum { Opening, Running, Ended } state = Opening;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal || !::IsWindow(modal) || ClassOf(modal) != DialogClass) return;
    HWND list = ::GetDlgItem(modal, FormulaList);
    // The batch dialog is the one that has both the list and the note; a dialog without either of
    // them is answered as a message.
    if (!list || !::GetDlgItem(modal, Note)) {
      // a message of the batch: its text, then OK
      HWND text = ::GetDlgItem(modal, 0xFFFF);
      printf("Quotation: [%s] %s OK\n", TitleOf(modal).c_str(), text ? TitleOf(text).c_str() : "");
      fflush(stdout);
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      return;
    }
    if (state == Opening) {
      // The state moves on before the presses. They handle messages themselves and may bring this
      // handler up again, and in the old state that would start the batch a second time.
      state = Running;
      printf("Quotation: [%s] lists %s\n", TitleOf(modal).c_str(), ListRows(list).c_str());
      ::CheckDlgButton(modal, TickAll, BST_CHECKED);
      // Ticking a box by CheckDlgButton sends no click to the dialog, so the click is given as
      // well; the dialog reacts to that one.
      Press(modal, TickAll);
      printf("Quotation: the batch evaluation starts\n");
      Press(modal, IDOK);
      ::PostMessage(modal, WM_NULL, 0, 0);
    } else if (state == Running) {
      const bool finished = TitleOf(::GetDlgItem(modal, Note)) == done;
      // Each pass without the end waits at most 10 ms, so the limit of 20000 passes lets a batch
      // that does not finish go on for about 200 seconds.
      if (finished || ++idles > MostIdles) {
        state = Ended;
        printf("Quotation: the batch evaluation %s\n", finished ? "ended" : "did not end");
        const int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
          printf("Quotation: the batch evaluation's row %s\n", RowCells(list, row).c_str());
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      } else {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ::PostMessage(modal, WM_NULL, 0, 0);
      }
    }
    fflush(stdout);
  });
  ExpressRequest request;
  request.Init(BatchEvaluationRequest);
  CallOpenExpress(0, &request);
  platform::test::SetModalHandler({});
  // The state still stands at Opening when the handler has not met the dialog, so it serves here
  // as the sign that the request opened nothing.
  printf("Quotation: the batch evaluation %s\n", state == Opening ? "did not open" : "closed");
  fflush(stdout);
}

namespace {
std::string ListRows(HWND list);

// The block manager "选入板块" opened for a selection, the window in front
// while its loop waits: its first block taken with 确定.
bool g_blockPicked = false;
void PickFirstBlock(HWND window) {
  constexpr int BlockList = 1038;
  HWND list = ::GetDlgItem(window, BlockList);
  // Mask and state hold the same two bits, so both selection and focus are switched on for row 0
  // and the other state bits of the row stay as they are.
  LVITEMA state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (list) ::SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  if (list) ::SendMessage(list, LVM_SETSELECTIONMARK, 0, 0);
  printf("Quotation: [%s] offers %s, the first taken\n", TitleOf(window).c_str(), ListRows(list).c_str());
  fflush(stdout);
  // Set before the OK is posted. The handler of the selection run reads it to leave the block
  // manager alone from now on and to begin watching the run's status.
  g_blockPicked = true;
  ::PostMessage(window, WM_COMMAND, IDOK, 0);
}
}  // namespace

// Runs one of three selection dialogs; `byIndicator` wins over `ranking`. The handler fills in and
// starts the dialog on its first pass and watches the status on later ones. The outcome is judged
// from the block file the run writes, not from the dialog.
void RunSelectionDemonstration(CMDIFrameWnd* main, const CString& formula, bool byIndicator, bool ranking) {
  constexpr WORD ConditionRequest = 0x900, RankingRequest = 0xA00, IndicatorRequest = 0x920;
  constexpr int ValueBox = 1258, StatusLine = 7117;
  CMDIChildWnd* frame = GetActiveChildFrame(main);
  binders::CApiCompile* formulary = GetFormulary();
  if (!frame || !formulary || !formulary->IsBound()) {
    printf("Quotation: the selection found no page frame or no formula library\n");
    return;
  }
  // The block of an earlier run is deleted first, so that a file found at the end was written by
  // this run.
  const CString block = GetSystemPath(FolderKind::Block) + "条件选股.blk";
  ::DeleteFile(block);
  void* found = reinterpret_cast<void*>(formulary->FindExpression(reinterpret_cast<intptr_t>(&formula)));
  const std::string title = platform::GbkToUtf8(byIndicator ? "指标选股" : "筛选品种");
  bool executed = false;
  // QUOTATION_SELECTION_BLOCK: the run goes into a block the user picks
  // with "选入板块" (the first of the block manager's list), not by 执行
  const bool intoBlock = getenv("QUOTATION_SELECTION_BLOCK") != nullptr;
  // The flag is shared by the whole file and keeps its value between calls, so it is cleared
  // before the handler can read it.
  g_blockPicked = false;
  platform::test::SetModalHandler([&executed, &title, found, byIndicator, intoBlock](HWND modal) {
    if (!modal || !::IsWindow(modal) || ClassOf(modal) != DialogClass) return;
    const std::string shown = TitleOf(modal);
    // The order of the cases matters: the block manager has a title of its own, so it has to be
    // picked out before the next case cancels all dialogs that are not the selection.
    if (intoBlock && !g_blockPicked && shown == platform::GbkToUtf8("选入板块")) {
      PickFirstBlock(modal);
    } else if (shown != title) {
      printf("Quotation: [%s] closed with Cancel\n", shown.c_str());
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    } else if (!executed) {
      // Marked before the messages below are sent, so the dialog is filled in and started once
      // even if the handler is called again meanwhile.
      executed = true;
      // the indicator dialog takes the formula as a drop of the library's own
      const UINT drag = RegisteredMessage(MessageId::CompileDragData);
      if (byIndicator && found) ::SendMessage(modal, drag, drag - 1, reinterpret_cast<LPARAM>(found));
      ::SetDlgItemText(modal, ValueBox, "0");
      PictureAs(modal, byIndicator ? "selection-indicator" : "selection-condition");
      printf("Quotation: the selection executes\n");
      constexpr int ToBlockButton = 1811;
      if (intoBlock) {
        // the block manager's loop then gives this handler its block
        ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(ToBlockButton, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(modal, ToBlockButton)));
      } else ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    } else if (!byIndicator && (!intoBlock || g_blockPicked)) {
      // a run that ended without results leaves the dialog open
      const std::string status = platform::GbkToUtf8(platform::test::Text(::GetDlgItem(modal, StatusLine)));
      // Both the completed and the broken-off run begin their status line with a fixed text, and
      // what follows it may vary, so only the beginning is compared. Either one closes the dialog.
      if (status.rfind(platform::GbkToUtf8("选股完成!"), 0) == 0 ||
          status.rfind(platform::GbkToUtf8("选股中止!"), 0) == 0) {
        printf("Quotation: the selection ended: %s\n", status.c_str());
        PictureAs(modal, "selection-end");
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      } else if (TitleOf(::GetDlgItem(modal, IDOK)).rfind(platform::GbkToUtf8("执行"), 0) == 0) {
        // idle again without an end: the program did not start the run
        printf("Quotation: the selection did not start\n");
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      }
    }
    fflush(stdout);
  });
  ExpressRequest request;
  request.Init(byIndicator ? IndicatorRequest : ranking ? RankingRequest : ConditionRequest);
  request.m_pFirst = const_cast<char*>(formula.GetString());
  request.m_pSecond = GetCompileDataService()->SelectionDialogSlot();
  // The request carries the id of the page frame in front, which was looked up before the dialog
  // opened and could take its place.
  request.m_nValues[1] = static_cast<int>(platform::IdOf(frame->GetSafeHwnd()));
  CallOpenExpress(0, &request);
  platform::test::SetModalHandler({});
  // the selection by indicator runs on after its dialog: its end (bounded)
  for (int waited = 0; GetCompileDataHost()->FormulaWorkerRunning() && waited < 200; ++waited) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    // Messages are handled between the waits so that what the worker sends back is delivered. With
    // 200 waits of at most 50 ms each, the waiting itself ends after about ten seconds.
    platform::test::Pump();
  }
  platform::test::Pump();
  CFileStatus status;
  // The count is worked out from the file's size as 4 bytes and then 8 for each instrument: 84
  // bytes give 10, and 4 bytes give 0. A missing or shorter file gives -1, which tells it from an
  // empty block.
  const long size = CFile::GetStatus(block, status) ? static_cast<long>(status.m_size) : -1;
  printf("Quotation: the selection %s, the block %s holds %ld instruments\n", executed ? "ran" : "did not run",
         platform::GbkToUtf8("条件选股").c_str(), size >= 4 ? (size - 4) / 8 : -1);
  // Asked for again and not taken from the start of the function, since the selection may have
  // brought another page to the front.
  CMDIChildWnd* front = GetActiveChildFrame(main);
  CString caption;
  if (front) front->GetWindowText(caption);
  printf("Quotation: the page in front is \"%s\"\n", platform::GbkToUtf8(caption.GetString()).c_str());
  fflush(stdout);
}

namespace {

// The first child under `parent`, at any depth, with the control id.
HWND DescendantWithId(HWND parent, int id) {
  // A child is tested before its own children, and those before the next sibling, so when an id
  // occurs more than once the first in this order is returned.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) == id) return child;
    if (HWND found = DescendantWithId(child, id)) return found;
  }
  return nullptr;
}

// The rows of a report list, joined with " | " (UTF-8).
std::string ListRows(HWND list) {
  // Only the first column is read. A null list gives an empty text, so callers can pass on the
  // result of a control lookup without testing it.
  std::string rows;
  const int count = list ? static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
  for (int row = 0; row < count; ++row) {
    if (!rows.empty()) rows += " | ";
    rows += platform::GbkToUtf8(platform::test::ListViewCellText(list, row, 0));
  }
  return rows;
}

// The texts of a tree's items under `item`, depth first, joined with ", ".
void TreeTexts(HWND tree, HTREEITEM item, std::string& texts) {
  // The text is shared by all levels of the recursion, which is why the separator is right at each
  // depth: a branch A with B and C, followed by D, gives "A, B, C, D".
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    if (!texts.empty()) texts += ", ";
    texts += platform::GbkToUtf8(platform::test::TreeItemText(tree, item));
    TreeTexts(
        tree,
        reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
        texts);
  }
}

// Gives the click as the button itself would and then handles the messages it left behind, so
// callers can look for new windows right after it.
void Press(HWND dialog, int id) {
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  platform::test::Pump();
}

// Opens the formula manager by its page command as the menu does; its
// window, or null when none showed.
HWND OpenFormulaManager(CMDIFrameWnd* main) {
  // Only a window that was not shown before counts. If the manager is already open, the result is
  // null although the window exists; a caller that must cope with that has to look for it by
  // itself.
  const std::set<HWND> before = ShownWindows();
  main->SendMessage(WM_COMMAND, FormulaManagerCommand);
  platform::test::Pump();
  HWND manager = nullptr;
  for (HWND window : ShownWindows())
    if (!before.count(window) && TitleOf(window) == platform::GbkToUtf8("公式管理")) manager = window;
  return manager;
}

}  // namespace

// Makes a new formula through the manager and its editor, meeting the refusals on the way, and
// saves it. Each stage is told by what the windows show: the title of the editor, the box or error
// rows after each compilation, and the names in the manager's tree at the end. Stages whose window
// did not open are passed over.
void RunFormulaWalk(CMDIFrameWnd* main, const CString& name) {
  constexpr int NewButton = 1069, NameBox = 1074, SourceEditor = 1026, CompileButton = 1006, SaveButton = 7056;
  constexpr int ErrorList = 1104, FirstKindTree = 1001;
  // the boxes the walk meets are answered (and told) by the program's own
  // answerer of its demonstration
  const size_t boxes = platform::test::MessageBoxes().size();
  HWND manager = OpenFormulaManager(main), editor = nullptr;
  printf("Quotation: the walk's command %u %s the formula manager\n", FormulaManagerCommand,
         manager ? "showed" : "did not show");
  if (manager) {
    // A second snapshot with the manager in it, so that only windows opened by the button are
    // searched. The source box then tells the editor from other new windows.
    const std::set<HWND> open = ShownWindows();
    Press(manager, NewButton);
    for (HWND window : ShownWindows())
      if (!open.count(window) && ::GetDlgItem(window, SourceEditor)) editor = window;
  }
  printf("Quotation: the walk's %s %s [%s]\n", platform::GbkToUtf8("新建").c_str(), editor ? "opened" : "did not open",
         editor ? TitleOf(editor).c_str() : "");
  if (editor) {
    HWND list = DescendantWithId(editor, ErrorList);
    // no name, the name of a formula there is, then the new name with a
    // call left open, and the call closed
    const struct {
      CString name;
      const char* source;
    } tries[] = {{"", "X:MA(CLOSE,5);"}, {" ma ", "X:MA(CLOSE,5);"}, {name, "X:MA(CLOSE,5;"}, {name, "X:MA(CLOSE,5);"}};
    for (const auto& one : tries) {
      ::SetDlgItemText(editor, NameBox, one.name);
      ::SetDlgItemText(editor, SourceEditor, one.source);
      // Counted anew before each compilation. A higher count afterwards means that this try was
      // answered by a box, and its text is printed; otherwise the rows of the error list tell the
      // result.
      const size_t met = platform::test::MessageBoxes().size();
      Press(editor, CompileButton);
      const auto& shown = platform::test::MessageBoxes();
      printf("Quotation: the walk compiled \"%s\" named \"%s\": %s\n", one.source, one.name.GetString(),
             shown.size() > met ? ("box " + platform::GbkToUtf8(shown.back().text)).c_str() : ListRows(list).c_str());
      if (const char* pictures = getenv("QUOTATION_FORMULARY_PICTURES")) {
        // The distance from the start of the table is the number of the try, so the pictures are
        // named walk-0.png to walk-3.png.
        const std::string path = std::string(pictures) + "/walk-" + std::to_string(&one - tries) + ".png";
        platform::test::SaveWindowPNG(editor, path.c_str());
      }
    }
    // The editor still holds the fourth try, the one with its call closed, so that is what gets
    // saved.
    Press(editor, SaveButton);
    printf("Quotation: the walk's %s %s the editor, its caption [%s]\n", platform::GbkToUtf8("保存").c_str(),
           ::IsWindowVisible(editor) ? "left open" : "hid", TitleOf(editor).c_str());
    std::string texts;
    if (HWND tree = DescendantWithId(manager, FirstKindTree))
      TreeTexts(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), texts);
    printf("Quotation: the walk's technical tree: %s\n", texts.c_str());
    PictureAs(manager, "walk-manager");
  }
  if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
  platform::test::Pump();
  printf("Quotation: the walk met %d boxes\n", static_cast<int>(platform::test::MessageBoxes().size() - boxes));
  fflush(stdout);
}

namespace {

// The lines the chart page's K-line pane draws of the figure `name`, joined
// with "/", or "none".
std::string KLineLinesOf(CMDIFrameWnd* main, const char* name) {
  // Each link can be missing: the chart page, a pane of the expected type, the figure or its
  // indicator. All of them end in "none", so the callers print the result without testing it.
  CChartPage* page = FirstChartPage(main);
  auto* kline = page ? dynamic_cast<CCutTechAnalysis*>(page->KLinePane()) : nullptr;
  CTechAnalysisObj* indicator = kline ? kline->IndicatorOf(kline->FindFigureByName(name)) : nullptr;
  if (!indicator) return "none";
  std::string names;
  for (const IndicatorLine& line : indicator->Lines()) names += (names.empty() ? "" : "/") + line.name;
  return names;
}

// The item of `tree` under `item` whose text starts with `name` and a blank
// (or is it), depth first.
HTREEITEM FindItemNamed(HWND tree, HTREEITEM item, const std::string& name) {
  // The label is compared as the tree gives it, without conversion, so `name` has to be in the
  // tree's own encoding and not in UTF-8. Searching for "MA" finds "MA" or "MA x", but not "MACD",
  // because a blank or the end has to follow.
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    const std::string text = platform::test::TreeItemText(tree, item);
    if (text.compare(0, name.size(), name) == 0 && (text.size() == name.size() || text[name.size()] == ' '))
      return item;
    if (HTREEITEM found = FindItemNamed(tree,
                                        reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                                  reinterpret_cast<LPARAM>(item))),
                                        name))
      return found;
  }
  return nullptr;
}

// The formula `name` in the manager's kind tree `tab` (0 the technical
// one), with that tree in `*tree`; null when either is missing.
HTREEITEM FindManagerFormula(HWND manager, const CString& name, HWND* tree, int tab = 0) {
  // The trees of the kind tabs have ids in a row, so tab 2 is the tree 1003. The tree is handed
  // back even when the formula is not in it, which lets a caller still list its items.
  constexpr int FirstKindTree = 1001;
  *tree = manager ? DescendantWithId(manager, FirstKindTree + tab) : nullptr;
  return *tree ? FindItemNamed(*tree, reinterpret_cast<HTREEITEM>(::SendMessage(*tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)),
                               std::string(name.GetString()))
               : nullptr;
}

}  // namespace

// Adds a line to a stored formula through the manager's editor and prints what the K-line pane
// draws of it before and after. The two reports show whether saving reached the chart, since
// nothing here asks the page to calculate again.
void RunFormulaChange(CMDIFrameWnd* main, const CString& name) {
  constexpr int ChangeButton = 1073, SourceEditor = 1026, SaveButton = 7056;
  printf("Quotation: the change walk's K-line pane draws %s of %s\n", KLineLinesOf(main, name).c_str(),
         name.GetString());
  HWND manager = OpenFormulaManager(main), editor = nullptr, tree = nullptr;
  HTREEITEM item = FindManagerFormula(manager, name, &tree);
  if (item) {
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The snapshot is taken with the manager open, so the editor is found among the windows that
    // the change button added.
    const std::set<HWND> open = ShownWindows();
    Press(manager, ChangeButton);
    for (HWND window : ShownWindows())
      if (!open.count(window) && ::GetDlgItem(window, SourceEditor)) editor = window;
  }
  printf("Quotation: the change walk's %s %s [%s]\n", platform::GbkToUtf8("修改").c_str(),
         editor ? "opened" : "did not open", editor ? TitleOf(editor).c_str() : "");
  if (editor) {
    CString source;
    CWnd::FromHandle(::GetDlgItem(editor, SourceEditor))->GetWindowText(source);
    // Blanks and line ends at the end are cut, so the new line follows directly on the last one
    // whatever the editor appended.
    source.TrimRight();
    // The line gets a name of its own, MA60, so it can be recognised in the second report of the
    // drawn lines.
    source += "\r\nMA60:MA(C,60);";
    ::SetDlgItemText(editor, SourceEditor, source);
    Press(editor, SaveButton);
    printf("Quotation: the change walk's %s %s the editor\n", platform::GbkToUtf8("保存").c_str(),
           ::IsWindowVisible(editor) ? "left open" : "hid");
  }
  if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
  platform::test::Pump();
  printf("Quotation: the change walk's K-line pane now draws %s of %s\n", KLineLinesOf(main, name).c_str(),
         name.GetString());
  fflush(stdout);
}

namespace {

CCutTechAnalysis* ChartKLinePane(CMDIFrameWnd* main, CQVView** view) {
  CChartPage* page = FirstChartPage(main);
  // The view is set to null when there is no chart page, so a caller's old pointer does not
  // survive. Callers that need just the pane pass null.
  if (view) *view = page ? page->KLineView() : nullptr;
  return page ? dynamic_cast<CCutTechAnalysis*>(page->KLinePane()) : nullptr;
}

// The K-line pane's regions, each its figures' names joined by "+".
std::string KLineRegionsOf(CCutTechAnalysis* kline) {
  // Two regions, the first with A and B and the second with C, give "A+B | C". The names are
  // joined as they come and converted in one go at the end; no pane or no figures gives "none".
  std::string regions;
  for (const std::vector<std::string>& region : kline ? kline->Regions() : FigureList()) {
    std::string names;
    for (const std::string& name : region) names += (names.empty() ? "" : "+") + name;
    regions += (regions.empty() ? "" : " | ") + names;
  }
  regions = platform::GbkToUtf8(regions.c_str());
  return regions.empty() ? "none" : regions;
}

}  // namespace

namespace {

// Brings the manager's kind tab `tab` to the front as a click on it does.
void ShowManagerTab(HWND manager, int tab) {
  constexpr int FirstKindTree = 1001;
  HWND tree = manager ? DescendantWithId(manager, FirstKindTree) : nullptr;
  // The tab control is reached as the parent of the first tree, so no id of its own is needed. A
  // missing tree leaves it null, and the function then does nothing.
  HWND tabs = tree ? ::GetParent(tree) : nullptr;
  if (!tabs) return;
  ::SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  // The message above switches the tab without telling the dialog. This notice to the tab
  // control's parent is what makes it show the tree that belongs to the tab.
  NMHDR header{tabs, static_cast<UINT_PTR>(::GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessage(::GetParent(tabs), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  platform::test::Pump();
}

}  // namespace

// Drags a formula out of the manager's tree onto a region of the chart with mouse input, and
// prints the pane's regions before and after. "MACD,2,ctrl" drags MACD onto region 2 with Ctrl
// held; the words after the name may stand in any order.
void RunFormulaDrop(CMDIFrameWnd* main, const char* what) {
  // NAME, then REGION (the region the user clicks first and drops onto),
  // "ctrl" (Ctrl held as the button comes up), "tab=N" (the formula is on
  // the manager's kind tab N) and "twice" (dragged a second time)
  std::vector<std::string> parts;
  // Cuts the text at its commas. The pointer becomes null after the last part, which ends the
  // loop; a text without a comma gives one part, the name.
  for (const char* p = what; p;) {
    const char* comma = strchr(p, ',');
    parts.emplace_back(p, comma ? size_t(comma - p) : strlen(p));
    p = comma ? comma + 1 : nullptr;
  }
  const CString name = parts.front().c_str();
  int chosen = -1, tab = 0, times = 1;
  bool ctrl = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "ctrl") ctrl = true;
    else if (parts[i] == "twice") times = 2;
    else if (parts[i].compare(0, 4, "tab=") == 0) tab = atoi(parts[i].c_str() + 4);
    else chosen = atoi(parts[i].c_str());
  }
  CQVView* view = nullptr;
  CCutTechAnalysis* kline = ChartKLinePane(main, &view);
  printf("Quotation: the drop walk's K-line pane shows %s\n", KLineRegionsOf(kline).c_str());
  const std::vector<RECT> regions = kline ? kline->RegionRects() : std::vector<RECT>();
  // Without a region in the text, the second one is the target when there is one, else the first.
  const int region = chosen >= 0 ? chosen : regions.size() > 1 ? 1 : 0;
  POINT to{};
  if (view && region < static_cast<int>(regions.size())) {
    const RECT& onto = regions[static_cast<size_t>(region)];
    // The middle of the region in the view's logical coordinates. It stays the target unless a
    // figure's line is found below, and it is turned into screen coordinates after that.
    POINT at{(onto.left + onto.right) / 2, (onto.top + onto.bottom) / 2};
    if (chosen >= 0) {
      // the click picks the figure by a line of its: on the first line's
      // value at the middle bar of the page
      for (CDrawTechKLine* figure : kline->Figures()) {
        const RECT plot = figure->PlotRect();
        CTechAnalysisObj* indicator = kline->IndicatorOf(figure);
        double hi = 0, lo = 0;
        // The first visible figure is used whose plot contains the middle of the region and which
        // has a drawn range. The range is needed to turn a value into a height.
        if (!figure->IsVisible() || !::PtInRect(&plot, at) || !indicator || indicator->Lines().empty() ||
            !figure->DrawnRange(hi, lo))
          continue;
        const std::vector<int32_t>& values = indicator->Lines().front().values;
        // With 60 bars shown from bar 100 on, this is bar 130. The test below keeps it inside the
        // line's values, which may be fewer than the bars of the page.
        const int bar = figure->FirstShown() + figure->ShownCount() / 2;
        if (bar < 0 || bar >= static_cast<int>(values.size())) continue;
        at = POINT{static_cast<long>(figure->XOfBar(bar)), figure->YOfValue(values[static_cast<size_t>(bar)], hi, lo)};
        break;
      }
    }
    // The order is fixed: logical to client coordinates first, then client to screen, because the
    // mouse is moved in screen coordinates.
    to = view->LPtoDPPoint(at);
    view->ClientToScreen(&to);
    if (chosen >= 0) {
      // the user picks the figure there first
      ::SetCursorPos(to.x, to.y);
      mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
      mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
      platform::test::Pump();
    }
  } else {
    // A null view stands for a target that does not exist. The drag below tests it together with
    // the formula.
    view = nullptr;
  }
  for (int time = 0; time < times; ++time) {
    HWND tree = nullptr;
    HWND manager = OpenFormulaManager(main);
    // The manager is not among the new windows when it was already shown, so it is then looked up
    // by its title, which here is compared in the window's own encoding.
    if (!manager) manager = ::FindWindow(nullptr, "公式管理");
    if (tab) ShowManagerTab(manager, tab);
    HTREEITEM item = FindManagerFormula(manager, name, &tree, tab);
    if (item && view) {
      ::SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
      // The message reads the item's handle from the start of the rectangle and then writes the
      // rectangle over it, so the handle has to be put there first. TRUE asks for the label alone
      // and not the whole row.
      RECT label{};
      *reinterpret_cast<HTREEITEM*>(&label) = item;
      ::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
      // a second press on the same spot would be a double click
      POINT from = {(label.left + label.right) / 2 - time * (label.right - label.left) / 4,
                    (label.top + label.bottom) / 2};
      ::ClientToScreen(tree, &from);
      ::SetCursorPos(from.x, from.y);
      mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
      // The way is covered in quarters with the messages handled after each, so that the tree sees
      // the pointer leave the pressed spot and the drag follows it. Multiplying before dividing
      // brings the fourth step exactly onto the target.
      for (int step = 1; step <= 4; ++step) {
        ::SetCursorPos(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
        platform::test::Pump();
      }
      // The key goes down just before the button comes up and is let go only after the messages of
      // the release are handled, so the drop finds it held.
      if (ctrl) platform::test::KeyDown(VK_CONTROL);
      mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
      platform::test::Pump();
      if (ctrl) platform::test::KeyUp(VK_CONTROL);
      platform::test::Pump();
      printf("Quotation: the drop walk dragged %s out of the tree onto region %d%s%s\n", name.GetString(), region,
             chosen >= 0 ? ", clicked first" : "", ctrl ? ", Ctrl held" : "");
    } else {
      printf("Quotation: the drop walk found %s\n", !item ? "no such formula in the tree" : "no such region");
    }
    if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
    platform::test::Pump();
    // The pane is looked up again after the drop, so the report does not rest on a pointer from
    // before it.
    kline = ChartKLinePane(main, nullptr);
    printf("Quotation: the drop walk's K-line pane now shows %s, drawing %s of %s\n", KLineRegionsOf(kline).c_str(),
           KLineLinesOf(main, name).c_str(), name.GetString());
  }
  fflush(stdout);
}

// Clicks buttons of the tool column by their command ids, given as "ID,ID", and prints the titles
// of the windows that each click showed. The windows are left open, so a later click does not
// count them as its own.
void RunToolColumnClicks(CMDIFrameWnd* main, const char* list) {
  auto* column = dynamic_cast<CDlgToolBarMain*>(FindDockBar(main, BarKindMain));
  for (const char* p = list; p && *p;) {
    const UINT id = static_cast<UINT>(strtoul(p, nullptr, 10));
    // The step to the next id is made before the button is looked up, so the `continue` for a
    // missing button goes on with the list and does not repeat the same id.
    p = strchr(p, ',');
    if (p) ++p;
    CRect button;
    // TB_GETRECT gives 0 for an id the bar does not have. The tests before it cover a missing
    // column and a bar whose window was not made.
    if (!column || !column->m_toolBar.GetSafeHwnd() ||
        !column->m_toolBar.SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&button))) {
      printf("Quotation: the tool column has no button %u\n", id);
      continue;
    }
    // The rectangle comes in the bar's client coordinates, while the pointer is set in screen
    // coordinates.
    column->m_toolBar.ClientToScreen(&button);
    const std::set<HWND> before = ShownWindows();
    const CPoint middle = button.CenterPoint();
    ::SetCursorPos(middle.x, middle.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    platform::test::Pump();
    std::string shown;
    for (HWND window : ShownWindows())
      if (!before.count(window)) shown += " [" + TitleOf(window) + "]";
    printf("Quotation: the tool column's button %u showed%s\n", id, shown.empty() ? " nothing" : shown.c_str());
    fflush(stdout);
  }
}

int RunFormularySweep(CMDIFrameWnd* main, const CString& folder, const CString& pictures) {
  Sweep sweep(main, folder, pictures);
  return sweep.Run();
}

}  // namespace qshell

namespace qshell {
namespace {

// A cell of the formula editor's parameter grid (row 0 the first
// parameter, column 0 its name), read or written as the user types it.
std::string GridCell(HWND grid, int row, int column) { return platform::test::ListViewCellText(grid, row, column + 1); }

// The list's own first column is not part of the grid as counted here, so column 0 of a parameter
// is sub-item 1, the same shift as in GridCell.
void SetGridCell(HWND grid, int row, int column, const char* text) {
  LVITEMA item{};
  item.iSubItem = column + 1;
  item.pszText = const_cast<char*>(text);
  ::SendMessage(grid, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Meant to be run twice with the same text. When the manager does not have the formula, it is made
// with a parameter, a password, a description and notes; when it does, it is opened again and what
// was kept is printed. The password prompts of both ways are answered from one queue, which each
// stage fills before it causes a prompt.
void RunFormulaKeepWalk(CMDIFrameWnd* main, const char* what) {
  constexpr int NewButton = 1069, ChangeButton = 1073, ManagerNotesButton = 1077, ManagerParamsButton = 1093;
  constexpr int NameBox = 1074, ProtectBox = 1087, PasswordBox = 1003, DescriptionBox = 1075, GridId = 1025;
  constexpr int SourceEditor = 1026, SaveButton = 7056, EditorNotesButton = 1077, NotesText = 1199;
  constexpr int EntryBox = 1000, EntryPrompt = 1002, ParamPanel = 1001;
  // NAME,PASSWORD
  const char* comma = strchr(what, ',');
  // "AVG,abc" gives the formula AVG and the password abc. Without a comma the whole text is the
  // name and the password is "pw".
  const CString name = comma ? CString(what, static_cast<int>(comma - what)) : CString(what);
  const CString password = comma ? CString(comma + 1) : CString("pw");
  const char* const notes = "收盘价的N日平均";
  // the password prompts get a wrong entry first, then the right one
  std::vector<CString> entries;
  platform::test::SetModalHandler([&entries](HWND modal) {
    // A prompt is known by having both the entry box and the prompt text; other dialogs are not
    // touched by this handler.
    if (!modal || !::GetDlgItem(modal, EntryBox) || !::GetDlgItem(modal, EntryPrompt)) return;
    const CString entry = entries.empty() ? CString() : entries.front();
    printf("Quotation: the keep walk's [%s] %s asked, answered %s\n", TitleOf(modal).c_str(),
           TitleOf(::GetDlgItem(modal, EntryPrompt)).c_str(), entries.empty() ? "with Cancel" : entry.GetString());
    fflush(stdout);
    // An empty queue means that the prompt was not expected, or that the entries were refused.
    // Cancel then ends it, so a prompt that keeps asking cannot block the walk.
    if (entries.empty()) {
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The entry is removed before the OK is posted, so the prompt that follows a refusal gets the
    // next one.
    entries.erase(entries.begin());
    ::SetDlgItemText(modal, EntryBox, entry);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  const size_t boxes = platform::test::MessageBoxes().size();
  HWND manager = OpenFormulaManager(main), editor = nullptr, tree = nullptr;
  HTREEITEM item = FindManagerFormula(manager, name, &tree);
  // Needs the manager to be there: without it neither branch runs, and the missing item is not
  // mistaken for a formula still to be made.
  const bool fresh = manager && !item;
  // Stores the editor it finds in the outer variable. When nothing opens, that variable keeps its
  // null, which the branches test.
  auto openEditor = [&](int button) {
    const std::set<HWND> open = ShownWindows();
    Press(manager, button);
    for (HWND window : ShownWindows())
      if (!open.count(window) && ::GetDlgItem(window, SourceEditor)) editor = window;
  };
  if (fresh) {
    // a new indicator with a parameter, a password, a description and notes
    openEditor(NewButton);
    if (editor) {
      ::SetDlgItemText(editor, NameBox, name);
      ::SetDlgItemText(editor, DescriptionBox, "N-day average");
      ::SetDlgItemText(editor, SourceEditor, "X:MA(CLOSE,N);");
      HWND grid = DescendantWithId(editor, GridId);
      const char* row[] = {"N", "2", "60", "7", "1"};
      // Fills the first five columns of the first row, the name N and four values. The second run
      // reads the same five back, so the two lines of output can be compared.
      for (int column = 0; column < 5; ++column) SetGridCell(grid, 0, column, row[column]);
      ::CheckDlgButton(editor, ProtectBox, BST_CHECKED);
      // The tick alone does not tell the dialog anything; the click does, and it has to come
      // before the password is put in.
      Press(editor, ProtectBox);
      // The queue is filled before the focus moves, because leaving the password box can bring up
      // a prompt. The focus goes in and out again as it does when a user types there and goes on
      // to another box.
      entries = {password};
      ::SetFocus(::GetDlgItem(editor, PasswordBox));
      ::SetDlgItemText(editor, PasswordBox, password);
      ::SetFocus(::GetDlgItem(editor, NameBox));
      platform::test::Pump();
      const std::set<HWND> open = ShownWindows();
      Press(editor, EditorNotesButton);
      for (HWND window : ShownWindows())
        if (!open.count(window) && ::GetDlgItem(window, NotesText)) {
          ::SetDlgItemText(window, NotesText, notes);
          printf("Quotation: the keep walk's notes window [%s] took the notes\n", TitleOf(window).c_str());
        }
      // Saved last, after the parameter, password and notes are in place, so that the stored
      // formula has them all.
      Press(editor, SaveButton);
      printf("Quotation: the keep walk's %s %s the editor of %s\n", platform::GbkToUtf8("保存").c_str(),
             ::IsWindowVisible(editor) ? "left open" : "hid", name.GetString());
    }
  } else if (item) {
    // the formula of the run before: opened again with a wrong password,
    // then with its own
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The first entry is the password with a letter added, to be refused, and the second is the
    // right one. The editor opens only if the library asks again after the refusal.
    entries = {password + "x", password};
    openEditor(ChangeButton);
    if (editor) {
      HWND grid = DescendantWithId(editor, GridId);
      std::string row;
      // Read before the editor is closed and joined with blanks: the values typed in the first run
      // would come back as "N 2 60 7 1".
      for (int column = 0; column < 5; ++column) row += (column ? " " : "") + GridCell(grid, 0, column);
      CString source, description;
      CWnd::FromHandle(::GetDlgItem(editor, SourceEditor))->GetWindowText(source);
      ::GetDlgItemText(editor, DescriptionBox, description.GetBuffer(256), 256);
      description.ReleaseBuffer();
      printf("Quotation: the keep walk's %s opened [%s]: source %s, description %s, parameter %s, %s\n",
             platform::GbkToUtf8("修改").c_str(), TitleOf(editor).c_str(), source.GetString(), description.GetString(),
             row.c_str(), ::IsDlgButtonChecked(editor, ProtectBox) == BST_CHECKED ? "protected" : "unprotected");
      PictureAs(editor, "keep-editor");
      ::SendMessage(editor, WM_COMMAND, IDCANCEL, 0);
      platform::test::Pump();
    } else {
      printf("Quotation: the keep walk's %s opened no editor\n", platform::GbkToUtf8("修改").c_str());
    }
    // the manager's own notes and parameter windows on the formula
    for (int button : {ManagerNotesButton, ManagerParamsButton}) {
      ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      // Filled again for each button with the right password alone. Entries left over from the
      // button before are replaced, so they cannot answer the wrong prompt.
      entries = {password};
      const std::set<HWND> open = ShownWindows();
      Press(manager, button);
      for (HWND window : ShownWindows()) {
        if (open.count(window)) continue;
        // the notes, or the values the parameter panel offers to change
        HWND text = ::GetDlgItem(window, NotesText), panel = ::GetDlgItem(window, ParamPanel);
        std::string shown;
        if (text && ::IsWindowVisible(text)) shown = ": " + TitleOf(text);
        for (HWND spin = panel && ::IsWindowVisible(panel) ? ::GetWindow(panel, GW_CHILD) : nullptr; spin;
             spin = ::GetWindow(spin, GW_HWNDNEXT))
          if (::IsWindowVisible(spin)) {
            HWND edit = ::GetWindow(spin, GW_CHILD);
            // A field of the panel that has no text of its own is a frame around an edit box, and
            // then the text of its first child is taken. The first value is led in by ": values",
            // later ones by a blank.
            shown += (shown.empty() ? ": values " : " ") + TitleOf(edit && TitleOf(spin).empty() ? edit : spin);
          }
        printf("Quotation: the keep walk's manager button %d showed [%s]%s\n", button, TitleOf(window).c_str(),
               shown.c_str());
        PictureAs(window, "keep-manager-" + std::to_string(button));
        ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        platform::test::Pump();
      }
    }
  }
  std::string texts;
  // The tree is null when no manager was found, and the list of names then stays empty.
  if (tree) TreeTexts(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), texts);
  printf("Quotation: the keep walk's technical tree: %s\n", texts.c_str());
  // Starts at the count taken before the manager was opened, so boxes of earlier walks are not
  // printed again.
  for (size_t box = boxes; box < platform::test::MessageBoxes().size(); ++box)
    printf("Quotation: the keep walk's box %s\n",
           platform::GbkToUtf8(platform::test::MessageBoxes()[box].text).c_str());
  platform::test::SetModalHandler({});
  if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
  platform::test::Pump();
  fflush(stdout);
}

}  // namespace qshell

namespace qshell {

// Right-clicks an indicator's title on the chart and takes items from its menu, one menu for each
// number in the list. "MA:0,2" takes the first and then the third item of the menu of MA. The pane
// and the figure are looked up afresh each time round, since an item may have changed the page.
void RunIndicatorMenuWalk(CMDIFrameWnd* main, const char* list) {
  CQVView* view = nullptr;
  // NAME:ITEM,ITEM names the figure; else the last indicator figure
  std::string wanted;
  if (const char* colon = strchr(list, ':')) {
    wanted.assign(list, static_cast<size_t>(colon - list));
    list = colon + 1;
  }
  for (const char* p = list; p && *p;) {
    const int item = atoi(p);
    // Moved on before anything can fail, so each number is used once. The number itself was read
    // up to the comma by atoi.
    p = strchr(p, ',');
    if (p) ++p;
    CCutTechAnalysis* kline = ChartKLinePane(main, &view);
    // the figure right-clicked on its title
    CDrawTechKLine* figure = nullptr;
    for (CDrawTechKLine* each : kline ? kline->Figures() : std::vector<CDrawTechKLine*>())
      if (each != kline->GetMainFigure() && kline->IndicatorOf(each) && !kline->IndicatorOf(each)->Lines().empty() &&
          (wanted.empty() || kline->FigureName(each) == wanted))
        figure = each;
    const RECT title = figure ? figure->GetTitleRect() : RECT{};
    // The click lands 3 units in from the left edge of the title, so a title narrower than 4
    // offers no place for it.
    if (!figure || !view || title.right - title.left < 4) {
      printf("Quotation: the indicator menu walk found no indicator title to click\n");
      break;
    }
    const std::string name = kline->FigureName(figure);
    const POINT at = view->LPtoDPPoint(POINT{title.left + 3, (title.top + title.bottom) / 2});
    int menus = 0;
    // Set up before the click, because the menu's own loop runs inside the message sent below and
    // returns only once an item is taken. Items count from 0 while keys count from 1: item 0 needs
    // one press of the down key.
    AnswerTrackedMenus(&menus, [item](HWND menu) { PostMenuKeys(menu, item + 1, true); });
    // the user's pointer is on the title
    POINT screen = at;
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    const std::set<HWND> before = ShownWindows();
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // The answerer holds the address of the local counter, so it is removed before this pass ends.
    platform::test::SetModalHandler({});
    platform::test::Pump();
    std::string shown;
    std::vector<HWND> opened;
    // a notes window shows its notes; QUOTATION_INDICATOR_NOTES=TEXT types
    // new ones and saves them with 保存
    constexpr int NotesText = 1199;
    const char* typed = getenv("QUOTATION_INDICATOR_NOTES");
    for (HWND window : ShownWindows())
      if (!before.count(window) && window != main->GetSafeHwnd()) {
        shown += " [" + TitleOf(window) + "]";
        HWND notes = ::GetDlgItem(window, NotesText);
        if (notes && ::IsWindowVisible(notes)) {
          shown += " notes \"" + TitleOf(notes) + "\"";
          if (typed) {
            ::SetWindowText(notes, platform::Utf8ToGbk(typed).c_str());
            ::SendMessage(window, WM_COMMAND, IDOK, 0);
            shown += std::string(" saved \"") + typed + "\"";
          }
        }
        // QUOTATION_INDICATOR_STEP: the first parameter's spin pressed up
        constexpr int ParamPanel = 1001, SpinButton = 2;
        HWND panel = ::GetDlgItem(window, ParamPanel);
        HWND spin = getenv("QUOTATION_INDICATOR_STEP") && panel ? ::GetWindow(panel, GW_CHILD) : nullptr;
        if (spin) {
          // Looks up the pane, the figure and its line at each call, so the second call reads the
          // values after the step and not those of an object that the step may have replaced.
          // Without a value it gives -1.
          auto lastValue = [&] {
            CCutTechAnalysis* pane = ChartKLinePane(main, nullptr);
            CTechAnalysisObj* object = pane ? pane->IndicatorOf(pane->FindFigureByName(name.c_str())) : nullptr;
            return object && !object->Lines().empty() && !object->Lines().front().values.empty()
                       ? object->Lines().front().values.back()
                       : -1;
          };
          const int32_t before = lastValue();
          // This is the notice an up-down control sends to its parent when its arrow is pressed.
          // It goes to the field that contains the control, with a step of 1.
          NMUPDOWN up{};
          up.hdr.hwndFrom = ::GetDlgItem(spin, SpinButton);
          up.hdr.idFrom = SpinButton;
          up.hdr.code = UDN_DELTAPOS;
          up.iDelta = 1;
          ::SendMessage(spin, WM_NOTIFY, SpinButton, reinterpret_cast<LPARAM>(&up));
          platform::test::Pump();
          shown += " stepped " + TitleOf(::GetWindow(spin, GW_CHILD)) + ", last value " + std::to_string(before) +
                   " to " + std::to_string(lastValue());
        }
        opened.push_back(window);
        PictureAs(window, "indicator-menu-" + std::to_string(item));
      }
    kline = ChartKLinePane(main, nullptr);
    printf("Quotation: the indicator menu of %s (%d menu) took its item %d, showed%s; the pane shows %s\n",
           name.c_str(), menus, item, shown.empty() ? " nothing" : shown.c_str(), KLineRegionsOf(kline).c_str());
    fflush(stdout);
    // The windows are closed only now, after the pane was reported with them open. Closing them
    // also keeps them out of the next item's snapshot.
    for (HWND window : opened)
      if (::IsWindow(window) && ::IsWindowVisible(window)) ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    platform::test::Pump();
  }
}

}  // namespace qshell

namespace qshell {

// Gives the command for the intelligent selection and reads its dialog once the batch is done. The
// handler waits in short turns, posting itself a message each time, until the dialog is visible
// and the worker has stopped; then it prints the groups, strategies and count and cancels, which
// lets the command return.
void RunIntelligentSelectionWalk(CMDIFrameWnd* main) {
  constexpr UINT IntelligentCommand = 29875;
  constexpr int Tabs = 1080, List = 7040, Count = 7074;
  const std::string title = platform::GbkToUtf8("智能选股");
  // Set when the dialog has been read, which keeps it from being read twice. It also tells
  // afterwards whether the dialog was shown at all.
  bool reported = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal || !::IsWindow(modal) || TitleOf(modal) != title) return;
    const std::string count = TitleOf(::GetDlgItem(modal, Count));
    // The dialog shows once the batch is done; it is read (and closed, which
    // would stop a run still going) only once the run has ended, however
    // long the run takes.
    if (!reported && ::IsWindowVisible(modal) && !GetCompileDataHost()->FormulaWorkerRunning()) {
      reported = true;
      HWND tabs = ::GetDlgItem(modal, Tabs);
      std::string names;
      // With no tab control the count is 0 and the list of groups stays empty. Each name is read
      // into a cleared buffer of 64 bytes with its terminating null, so longer ones are cut.
      for (int tab = 0, tabCount = tabs ? TabCtrl_GetItemCount(tabs) : 0; tab < tabCount; ++tab) {
        char text[64] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ::SendMessage(tabs, TCM_GETITEMA, tab, reinterpret_cast<LPARAM>(&item));
        names += (names.empty() ? "" : ", ") + platform::GbkToUtf8(text);
      }
      printf("Quotation: [%s] shows the groups %s, the strategies %s: %s\n", title.c_str(), names.c_str(),
             ListRows(::GetDlgItem(modal, List)).c_str(), count.empty() ? "no count" : count.c_str());
      PictureAs(modal, "intelligent-selection");
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    } else if (!reported) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      ::PostMessage(modal, WM_NULL, 0, 0);
    }
    fflush(stdout);
  });
  main->SendMessage(WM_COMMAND, IntelligentCommand);
  platform::test::SetModalHandler({});
  platform::test::Pump();
  const CString results = GetSystemPath(FolderKind::Setting) + "IntelligentSelect.ini";
  CFileStatus status;
  printf("Quotation: the intelligent selection %s, its results %s\n", reported ? "was shown" : "was not shown",
         CFile::GetStatus(results, status) ? "were written" : "are missing");
  CMDIChildWnd* front = GetActiveChildFrame(main);
  CString caption;
  if (front) front->GetWindowText(caption);
  printf("Quotation: the page in front is \"%s\"\n", platform::GbkToUtf8(caption.GetString()).c_str());
  fflush(stdout);
}

}  // namespace qshell

namespace qshell {

// Gives a chart command that opens a formula dialog and picks a formula there by name. In the text
// "COMMAND:NAME" strtoul stops at the colon by itself. The regions printed at the end show whether
// the pick reached the chart.
void RunChartFormulaPick(CMDIFrameWnd* main, const char* what) {
  // COMMAND:NAME
  const UINT command = static_cast<UINT>(strtoul(what, nullptr, 10));
  const char* colon = strchr(what, ':');
  const std::string name = colon ? colon + 1 : "";
  // the chart page in front, as the user has it when giving the command
  if (CWnd* frame = ChartPageFrame(main)) main->MDIActivate(frame);
  platform::test::Pump();
  bool picked = false;
  std::string dialog;
  platform::test::SetModalHandler([&](HWND modal) {
    // The stored title also marks that a dialog was answered, so a dialog that comes after the
    // first with a title is left alone by this handler.
    if (!modal || !::IsWindow(modal) || ClassOf(modal) != DialogClass || !dialog.empty()) return;
    dialog = TitleOf(modal);
    HWND tree = nullptr;
    // The tree may be a direct child or sit one level deeper in a panel; the loop stops at the
    // first one found.
    for (HWND child = ::GetWindow(modal, GW_CHILD); child && !tree; child = ::GetWindow(child, GW_HWNDNEXT))
      tree = ClassOf(child) == "SysTreeView32" ? child : ChildOfClass(child, "SysTreeView32", true);
    HTREEITEM item =
        tree
            ? FindItemNamed(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), name)
            : nullptr;
    if (item) {
      ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      picked = true;
    }
    PictureAs(modal, "chart-pick-" + std::to_string(command));
    ::PostMessage(modal, WM_COMMAND, item ? IDOK : IDCANCEL, 0);
  });
  main->SendMessage(WM_COMMAND, command);
  platform::test::SetModalHandler({});
  platform::test::Pump();
  CCutTechAnalysis* kline = ChartKLinePane(main, nullptr);
  printf("Quotation: the chart command %u opened [%s], %s %s; the K-line pane shows %s\n", command, dialog.c_str(),
         picked ? "picked" : "did not find", name.c_str(), KLineRegionsOf(kline).c_str());
  fflush(stdout);
}

namespace {

// A drop source that keeps the effect it was last offered.
class CWalkDropSource : public COleDropSource {
 public:
  // Starts as no effect, so a drag that no target has answered is told as not accepted.
  DROPEFFECT offered = DROPEFFECT_NONE;
  // OLE asks for feedback during the drag with the effect the target under the pointer offers. It
  // is noted here, and the base class still chooses the cursor.
  SCODE GiveFeedback(DROPEFFECT effect) override {
    offered = effect;
    return COleDropSource::GiveFeedback(effect);
  }
};

// The label of the tree's drop-highlighted item, or "nothing".
std::string DropHighlightOf(HWND tree) {
  // The converted label is returned for printing. The drop highlight is separate from the
  // selection, so a selected formula is not mistaken for one under the drag.
  auto item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
  return item ? platform::GbkToUtf8(platform::test::TreeItemText(tree, item)) : "nothing";
}

}  // namespace

// Drags the stock code of the chart page as text over a formula in the manager's tree, and tells
// which effect was offered, which item was highlighted, and what remained after the button came
// up. The drag blocks in DoDragDrop, so the pointer is moved from the modal handler, one step a
// call.
void RunHostDragOverTree(CMDIFrameWnd* main, const char* name) {
  CQVView* view = nullptr;
  CCutTechAnalysis* kline = ChartKLinePane(main, &view);
  StockUserInfo* stock = kline ? kline->GetStock() : nullptr;
  const CString code = stock ? FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code) : CString();
  HWND tree = nullptr;
  HWND manager = OpenFormulaManager(main);
  HTREEITEM item = FindManagerFormula(manager, name, &tree);
  // All three are needed: the formula as the place to go, the view as the place to start, and the
  // code as the text to carry. A fixed field without text counts as no chart page.
  if (!item || !view || code.IsEmpty()) {
    printf("Quotation: the host's drag found %s\n", !item ? "no such formula in the tree" : "no chart page");
    if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
    fflush(stdout);
    return;
  }
  ::SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT label{};
  *reinterpret_cast<HTREEITEM*>(&label) = item;
  ::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
  // The handler captures nothing and finds its data in these statics. They keep their values
  // between calls of the function, so each is set again before the handler is installed.
  static POINT from, to;
  static HWND overTree;
  static std::string highlighted;
  static CWalkDropSource* dropSource;
  static DROPEFFECT offered;
  static int step;
  to = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  ::ClientToScreen(tree, &to);
  CRect client;
  view->GetClientRect(&client);
  from = client.CenterPoint();
  view->ClientToScreen(&from);
  overTree = tree;
  highlighted = "nothing";
  offered = DROPEFFECT_NONE;
  step = 0;
  CWalkDropSource source;
  // Points at a local object, which is valid as long as DoDragDrop runs; the handler that reads it
  // is removed right after.
  dropSource = &source;
  // the user presses on the chart, moves out of the start rectangle and
  // over the formula, which is looked at before the button comes up there
  platform::test::SetModalHandler([](HWND) {
    // The first move, 20 pixels to the side, gets out of the rectangle in which a press does not
    // yet count as a drag. The last one, a single pixel, makes the target be asked again over the
    // same item.
    if (step == 0) {
      platform::test::MouseMove(from.x + 20, from.y);
      platform::test::MouseMove(to.x, to.y);
      platform::test::MouseMove(to.x + 1, to.y);
    } else if (step == 1) {
      // Read in the call after the moves, when the drag has had its turn, and before the release,
      // because the tree may drop its highlight when the drag ends.
      highlighted = DropHighlightOf(overTree);
      offered = dropSource->offered;
      platform::test::MouseUp(to.x + 1, to.y);
    }
    ++step;
  });
  COleDataSource data;
  // One byte more than the code's length, so that the terminating null is copied too; text on the
  // clipboard format CF_TEXT has to end with it.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(code.GetLength() + 1));
  memcpy(::GlobalLock(text), code.GetString(), static_cast<size_t>(code.GetLength() + 1));
  ::GlobalUnlock(text);
  // The data source takes over the memory handle and frees it, so it is not freed here.
  data.CacheGlobalData(CF_TEXT, text);
  platform::test::MouseDown(from.x, from.y);
  // Returns only when the button comes up or the drag is given up. The result is the effect the
  // target carried out, which can differ from the one offered on the way.
  const DROPEFFECT result = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &source);
  platform::test::SetModalHandler({});
  printf("Quotation: the host's drag of %s over the technical tree's %s was offered %lu and highlighted %s\n",
         code.GetString(), name, static_cast<unsigned long>(offered), highlighted.c_str());
  printf("Quotation: the host's drag let go there ended with %lu, the tree highlights %s\n",
         static_cast<unsigned long>(result), DropHighlightOf(tree).c_str());
  if (manager && ::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
  platform::test::Pump();
  fflush(stdout);
}

}  // namespace qshell

namespace qshell {

// Takes one formula through marking, renaming and both stages of deletion in the manager, and
// after each stage prints what the pane shows and which indicators are frequently used. The text
// is "OLD,NEW"; without a comma nothing is done.
void RunFormulaRenameWalk(CMDIFrameWnd* main, const char* what) {
  constexpr int DeleteButton = 1016;
  constexpr UINT FavouriteCommand = 32771;
  const char* comma = strchr(what, ',');
  if (!comma) return;
  const CString name(what, static_cast<int>(comma - what)), renamed(comma + 1);
  CCutTechAnalysis* kline = ChartKLinePane(main, nullptr);
  // The name to look for is handed in, because the formula goes by the old name before the
  // renaming and by the new one after it.
  auto report = [&](const char* step, const CString& shown) {
    std::string lines = "none";
    if (CTechAnalysisObj* indicator = kline ? kline->IndicatorOf(kline->FindFigureByName(shown)) : nullptr) {
      // Cleared once the figure is found, so an indicator without lines prints as empty brackets
      // and a missing one as "none".
      lines.clear();
      for (const IndicatorLine& line : indicator->Lines()) lines += (lines.empty() ? "" : "/") + line.name;
    }
    std::string common;
    CPublicData* settings = GetPublicData();
    // The list has no count of its own here: the first empty name marks its end.
    for (int i = 0; !settings->GetCommonIndicatorName(i).IsEmpty(); ++i)
      common += (common.empty() ? "" : ",") + std::string(settings->GetCommonIndicatorName(i).GetString());
    printf("Quotation: the rename walk %s: the pane shows %s, draws [%s] of %s; frequently used [%s]\n", step,
           KLineRegionsOf(kline).c_str(), lines.c_str(), shown.GetString(), common.c_str());
    fflush(stdout);
  };
  report("began", name);
  HWND manager = OpenFormulaManager(main), tree = nullptr;
  HTREEITEM item = FindManagerFormula(manager, name, &tree);
  if (!item) {
    printf("Quotation: the rename walk found no %s in the manager\n", name.GetString());
    return;
  }
  auto select = [&](HTREEITEM at) { ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at)); };
  // The bold state of the selected item stands for frequently used. The command is given just when
  // the item is not bold, so a formula already marked is left as it was.
  select(item);
  // a frequently used one is kept so
  if (::SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_BOLD) == 0) {
    ::SendMessage(tree, WM_COMMAND, FavouriteCommand, 0);
    platform::test::Pump();
    report("marked it", name);
  }
  // the label typed over as the user types it
  ::SetFocus(tree);
  // The tree gives back the edit box it opens over the label, or null when it refuses. The text is
  // put there, and ending the edit with FALSE keeps it; TRUE would throw it away.
  HWND edit = reinterpret_cast<HWND>(::SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
  platform::test::Pump();
  if (edit) ::SetWindowText(edit, renamed);
  ::SendMessage(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
  platform::test::Pump();
  report("renamed it", renamed);
  // 删除 twice: into the recycle bin, then for good (the boxes say Yes)
  for (const char* step : {"deleted it to the recycle bin", "deleted it for good"}) {
    // Looked up again for each stage, because the deletion moves the formula to another branch and
    // the old item handle no longer counts. The second stage is skipped when the tree does not
    // have it any more.
    item = FindManagerFormula(manager, renamed, &tree);
    if (!item) break;
    select(item);
    Press(manager, DeleteButton);
    report(step, renamed);
  }
  std::string texts;
  TreeTexts(tree, reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), texts);
  printf("Quotation: the rename walk's technical tree: %s\n", texts.c_str());
  if (::IsWindowVisible(manager)) ::SendMessage(manager, WM_COMMAND, IDCANCEL, 0);
  platform::test::Pump();
  // the page calculated again, as after any formula stored
  main->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 0, 0);
  platform::test::Pump();
  report("calculated the page again", renamed);
}

// Gives a command that opens a menu and takes an item from it by keys. In "COMMAND:N", N is the
// number of presses of the down key, so 1 is the first item; 0 or no colon closes the menu without
// a choice.
void RunCommandMenuPick(CMDIFrameWnd* main, const char* what) {
  // COMMAND:N
  const UINT command = static_cast<UINT>(strtoul(what, nullptr, 10));
  const char* colon = strchr(what, ':');
  const int downs = colon ? atoi(colon + 1) : 0;
  if (CWnd* frame = ChartPageFrame(main)) main->MDIActivate(frame);
  platform::test::Pump();
  int menus = 0;
  // Installed before the command is sent, since the menu is tracked inside that call and would
  // otherwise wait for a user.
  AnswerTrackedMenus(&menus, [downs](HWND menu) { PostMenuKeys(menu, downs, downs > 0); });
  main->SendMessage(WM_COMMAND, command);
  platform::test::SetModalHandler({});
  platform::test::Pump();
  printf("Quotation: the command %u tracked %d menu, %s\n", command, menus,
         downs > 0 ? ("item " + std::to_string(downs) + " taken").c_str() : "closed");
  fflush(stdout);
}

// Like the pick by command, but the menu is opened by clicking a button made for this one call.
// That way the button's own handling of the mouse is exercised, with the same count of key
// presses.
void RunToolButtonMenuPick(CMDIFrameWnd* main, const char* what) {
  // COMMAND:N
  const UINT command = static_cast<UINT>(strtoul(what, nullptr, 10));
  const char* colon = strchr(what, ':');
  const int downs = colon ? atoi(colon + 1) : 0;
  for (CWnd* child = CWnd::FromHandle(::GetWindow(main->m_hWndMDIClient, GW_CHILD)); child;
       child = child->GetNextWindow())
    if (CChartPage::Of(child)) {
      main->MDIActivate(child);
      break;
    }
  platform::test::Pump();
  // the tool band's button of the command, as the main frame makes one
  CButtonXP button(command);
  // The command serves as the control id too. Without a window there is nothing to click, and no
  // handler has been installed yet that would have to be removed.
  if (!button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 22), main, command)) return;
  int menus = 0;
  AnswerTrackedMenus(&menus, [downs](HWND menu) { PostMenuKeys(menu, downs, downs > 0); });
  // Both messages aim at a point inside the button of 80 by 22. They are sent, so the menu has
  // come and gone by the time the second call returns.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  platform::test::SetModalHandler({});
  platform::test::Pump();
  // Destroyed only after the pending messages are handled, so that whatever the click left in the
  // queue still finds its button.
  button.DestroyWindow();
  printf("Quotation: the tool button %u tracked %d menu, %s\n", command, menus,
         downs > 0 ? ("item " + std::to_string(downs) + " taken").c_str() : "closed");
  fflush(stdout);
}

}  // namespace qshell
