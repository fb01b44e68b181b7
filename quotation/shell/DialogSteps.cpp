/*
 * Plays a script of steps into the program's dialogs, as a user would, and prints a trace line for
 * each step taken. SetDialogSteps turns the script into entries, one per dialog; EntryOf binds a
 * window to its entry by caption, and TakeStep hands the entry's next step to Give. Modal dialogs
 * come in through the callback given to SetModalSteps, modeless ones through ServeModelessDialogs,
 * which also holds back the end of the demonstration while they have steps left. One call gives at
 * most one step to a dialog, so the messages it caused can be handled before the next.
 */
#include "quotation/shell/DialogSteps.h"

#include <afxdlgs.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls_test.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/TesselApp.h"

namespace qshell {
namespace {

// The caption is kept in the encoding of the window texts it is compared with; the steps stay in
// UTF-8 and Give converts their values.
struct Entry {
  std::string caption;  // GBK
  std::vector<std::string> steps;
  size_t next = 0;
};
std::vector<Entry> g_entries;
// Holds indexes into g_entries, so the two are cleared together. A binding outlives its window,
// which keeps a used entry from serving a second dialog.
std::map<HWND, size_t> g_bound;  // a dialog and the entry that serves it
// Each window in the set stands for one HoldDemonstrationEnd still to be matched by one
// ReleaseDemonstrationEnd.
std::set<HWND> g_holding;        // the modeless ones that hold the end

// Pages of a sheet can repeat a control id, so the first visible match and the first match of any
// kind are kept apart.
struct Search {
  int id;
  HWND shown = nullptr, any = nullptr;
};
BOOL CALLBACK FindChild(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (::GetDlgCtrlID(child) != search->id) return TRUE;
  if (!search->any) search->any = child;
  if (!search->shown && ::IsWindowVisible(child)) search->shown = child;
  return TRUE;
}
// The control of that id, one on a shown page first.
HWND Control(HWND dialog, int id) {
  Search search{id};
  ::EnumChildWindows(dialog, &FindChild, reinterpret_cast<LPARAM>(&search));
  return search.shown ? search.shown : search.any;
}

std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk); }

std::string ItemText(HWND control, bool combo, int index) {
  const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT length = ::SendMessage(control, lengthMessage, static_cast<WPARAM>(index), 0);
  // The list messages answer a bad index with a negative value, which must not become a buffer
  // size.
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessage(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(strlen(text.c_str()));
  return text;
}

// What a control shows, for the trace.
std::string Describe(HWND control) {
  const std::string kind = platform::test::ClassName(control);
  std::string line =
      std::to_string(::GetDlgCtrlID(control)) + " " + kind + " \"" + Utf8(platform::test::Text(control)) + "\"";
  const LONG style = ::GetWindowLong(control, GWL_STYLE);
  if (kind == "Button") {
    // The low four bits of the style hold the button's type; push buttons and group boxes have no
    // check state to print.
    const LONG type = style & 0xF;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
        type == BS_3STATE || type == BS_AUTO3STATE)
      line += ::SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [checked]" : " [clear]";
  } else if (kind == "ComboBox" || kind == "ListBox") {
    const bool combo = kind == "ComboBox";
    const int count = static_cast<int>(::SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    const int current = static_cast<int>(::SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    line += " " + std::to_string(count) + " items";
    // At most twelve items are listed, the current one starred: with the second of three selected
    // the line reads "3 items: A, *B, C".
    for (int i = 0; i < count && i < 12; ++i)
      line += std::string(i ? ", " : ": ") + (i == current ? "*" : "") + Utf8(ItemText(control, combo, i));
  } else if (kind == WC_LISTVIEW) {
    const int count = static_cast<int>(::SendMessage(control, LVM_GETITEMCOUNT, 0, 0));
    line += " " + std::to_string(count) + " rows";
    for (int i = 0; i < count && i < 12; ++i) {
      const std::string text = platform::test::ListViewCellText(control, i, 0);
      const bool chosen = ::SendMessage(control, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
      line += std::string(i ? ", " : ": ") + (chosen ? "*" : "") + Utf8(text);
      // a first cell its label cannot hold whole inside the label's
      // margins (two pixels a side) shows cut
      RECT label{};
      // The message reads from this field which part is wanted, then overwrites the rectangle. A
      // label from 10 to 60 leaves 60 - 10 - 4 = 46 pixels, so a text 47 wide is marked as cut.
      label.left = LVIR_LABEL;
      if (::SendMessage(control, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&label)) &&
          ::SendMessage(control, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text.c_str())) >
              label.right - label.left - 4)
        line += " [cut]";
    }
  } else if (kind == WC_TREEVIEW) {
    line += " " + std::to_string(::SendMessage(control, TVM_GETCOUNT, 0, 0)) + " items";
  }
  if (!::IsWindowEnabled(control)) line += " [disabled]";
  return line;
}

// The cells of a list view's row, separated by " | ".
std::string RowCells(HWND list, int row) {
  std::string cells;
  const std::vector<std::string> texts = platform::test::ListViewRowCells(list, row);
  for (size_t column = 0; column < texts.size(); ++column) cells += (column ? " | " : "") + Utf8(texts[column]);
  return cells;
}

BOOL CALLBACK DumpChild(HWND child, LPARAM param) {
  if (::IsWindowVisible(child))
    printf("Quotation: [%s] control %s\n", reinterpret_cast<const char*>(param), Describe(child).c_str());
  return TRUE;
}

// A property sheet answers with its tab control; this relies on other dialogs leaving the message
// unanswered, which gives 0.
bool IsSheet(HWND dialog) { return ::SendMessage(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }

// Gives one step; false when it could not be given.
bool Give(HWND dialog, const std::string& step, const std::string& title) {
  // "set:1003=abc" gives the verb "set", the id 1003 (atoi stops at the equals sign) and the value
  // "abc". A step without a colon is all verb, with id 0 and an empty value.
  const size_t colon = step.find(':');
  const std::string verb = step.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : step.substr(colon + 1);
  const size_t equals = rest.find('=');
  const int id = atoi(rest.c_str());
  const std::string value = equals == std::string::npos ? std::string() : platform::Utf8ToGbk(rest.substr(equals + 1));
  if (verb == "pic") {
    // Here the text after the colon is a file name, not an id: "pic:main" saves main.png in the
    // folder the variable names, and fails when it is not set.
    const char* folder = getenv("QUOTATION_PICTURES");
    return folder && platform::test::SaveWindowPNG(dialog, (std::string(folder) + "/" + rest + ".png").c_str());
  }
  if (verb == "dump") {
    ::EnumChildWindows(dialog, &DumpChild, reinterpret_cast<LPARAM>(title.c_str()));
    return true;
  }
  if (verb == "tab") {
    // For a sheet the number is the page's index from 0, not a control id.
    if (IsSheet(dialog)) return ::SendMessage(dialog, PSM_SETCURSEL, static_cast<WPARAM>(id), 0) != 0;
    // a dialog's own tab strip: the tab chosen as a click chooses it
    HWND strip = ::FindWindowEx(dialog, nullptr, WC_TABCONTROL, nullptr);
    if (!strip || id < 0 || id >= static_cast<int>(::SendMessage(strip, TCM_GETITEMCOUNT, 0, 0))) return false;
    ::SendMessage(strip, TCM_SETCURSEL, static_cast<WPARAM>(id), 0);
    // Setting the tab by message raises no notification, so the dialog would keep its old page;
    // the change is reported to it by hand.
    NMHDR changed{strip, static_cast<UINT_PTR>(::GetDlgCtrlID(strip)), static_cast<UINT>(TCN_SELCHANGE)};
    ::SendMessage(dialog, WM_NOTIFY, changed.idFrom, reinterpret_cast<LPARAM>(&changed));
    return true;
  }
  if (verb == "ok" || verb == "cancel") {
    // a click on the dialog's own button, as the user gives it
    HWND button = Control(dialog, verb == "ok" ? IDOK : IDCANCEL);
    // With the button missing, hidden or disabled, the command goes to the sheet or dialog itself.
    // Both ways post, so this step has returned and been traced before the dialog closes.
    if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) {
      ::PostMessage(button, BM_CLICK, 0, 0);
      return true;
    }
    if (IsSheet(dialog)) ::PostMessage(dialog, PSM_PRESSBUTTON, verb == "ok" ? PSBTN_OK : PSBTN_CANCEL, 0);
    else ::PostMessage(dialog, WM_COMMAND, verb == "ok" ? IDOK : IDCANCEL, 0);
    return true;
  }
  HWND control = Control(dialog, id);
  if (!control) return false;
  HWND parent = ::GetParent(control);
  const std::string kind = platform::test::ClassName(control);
  if (verb == "rows") {
    if (kind != WC_LISTVIEW) return false;
    const int count = static_cast<int>(::SendMessage(control, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      printf("Quotation: [%s] row %d of %d: %s\n", title.c_str(), row, id, RowCells(control, row).c_str());
    return true;
  }
  // TakeStep has already held this step back until the control was enabled, so this just confirms
  // it for the trace.
  if (verb == "wait") return ::IsWindowEnabled(control) != FALSE;
  if (verb == "focus") {
    // the focus a click into the control gives it (a list's LBN_SETFOCUS)
    ::SetFocus(control);
    return ::GetFocus() == control;
  }
  // Replaces the text in one message, without focus or keystrokes; "type" is the verb for handlers
  // that react to keys.
  if (verb == "set") return ::SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str())) != 0;
  if (verb == "type") {
    // key by key into the field (a combo's own edit), its text replaced
    HWND field = control;
    // A combo without an edit child, such as a pure drop-down list, gets the keys itself.
    if (kind == "ComboBox")
      for (HWND child = ::GetWindow(control, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (platform::test::ClassName(child) == "Edit") field = child;
    ::SetFocus(field);
    ::SendMessage(field, EM_SETSEL, 0, -1);
    platform::test::Type(value.c_str());
    return ::GetFocus() == field;
  }
  if (verb == "click" || verb == "check") {
    // "check:2001=1" clicks just when the box is not checked yet, since a click toggles it; a
    // missing value counts as 0 and asks for a clear box.
    if (verb == "check" && (::SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED) == (atoi(value.c_str()) != 0))
      return true;
    // posted: a click that opens a dialog runs its loop outside this step
    ::PostMessage(control, BM_CLICK, 0, 0);
    return true;
  }
  if (verb == "row" && kind == WC_TREEVIEW) {
    // the Nth item the tree shows, as a click on it selects it
    HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessage(control, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Counts from 0 over the expanded items: 2 moves twice from the root to the third one. Running
    // past the end leaves a null item and the step fails.
    for (int n = atoi(value.c_str()); item && n > 0; --n)
      item = reinterpret_cast<HTREEITEM>(
          ::SendMessage(control, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    return item && ::SendMessage(control, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
  }
  if (verb == "row" && kind == WC_LISTVIEW) {
    // the row N alone selected and focused, as a click on it leaves it
    const int row = atoi(value.c_str());
    if (row < 0 || row >= static_cast<int>(::SendMessage(control, LVM_GETITEMCOUNT, 0, 0))) return false;
    LVITEM state{};
    // The state is still zero under this mask, so sending it to index -1 clears selection and
    // focus on all rows before the wanted row gets them.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(control, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!::SendMessage(control, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state)))
      return false;
    // a click also moves the selection mark, which the dialogs' OK takes
    ::SendMessage(control, LVM_SETSELECTIONMARK, 0, row);
    return true;
  }
  // "row" chooses by index from 0, "pick" by the text an item begins with, searched from the top
  // of the list.
  if (verb == "pick" || verb == "row") {
    const bool combo = kind == "ComboBox";
    if (!combo && kind != "ListBox") return false;
    LRESULT at = -1;
    if (verb == "row")
      at = ::SendMessage(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(atoi(value.c_str())), 0);
    else
      at = ::SendMessage(control, combo ? CB_SELECTSTRING : LB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(value.c_str()));
    // A selection made by message does not notify the parent, so the WM_COMMAND a user's choice
    // would cause is sent below. Nothing is sent when no item was chosen.
    if (at < 0) return false;
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(control));
    return true;
  }
  return false;
}

// The entry that serves the dialog, bound to it on its first call; null
// when none does. A modeless window takes no "*" entry.
Entry* EntryOf(HWND dialog, bool modeless) {
  auto bound = g_bound.find(dialog);
  if (bound == g_bound.end()) {
    const std::string caption = platform::test::Text(dialog);
    // The first free entry in script order wins, so two entries with one caption serve the first
    // and the second dialog of that name, and a "*" entry placed earlier goes before an exact
    // caption. Once bound, a dialog keeps its entry even if its caption changes.
    for (size_t i = 0; i < g_entries.size() && bound == g_bound.end(); ++i) {
      bool taken = false;
      for (const auto& pair : g_bound) taken = taken || pair.second == i;
      if (!taken && (g_entries[i].caption == caption || (!modeless && g_entries[i].caption == "*")))
        bound = g_bound.emplace(dialog, i).first;
    }
    if (bound == g_bound.end()) return nullptr;
  }
  return &g_entries[bound->second];
}

bool StepsLeft(const Entry* entry) { return entry && entry->next < entry->steps.size(); }

// Returns false when the dialog has no entry or no step left, and true after a step, even a failed
// one, or while a wait goes on.
bool TakeStep(HWND dialog, bool modeless) {
  Entry* found = EntryOf(dialog, modeless);
  if (!StepsLeft(found)) return false;
  Entry& entry = *found;
  const std::string& step = entry.steps[entry.next];
  // a wait lasts until its control is enabled: the next idle (after the
  // window's next message) looks again
  if (step.compare(0, 5, "wait:") == 0) {
    HWND control = Control(dialog, atoi(step.c_str() + 5));
    // A control that does not exist yet is waited for like a disabled one; the position stays, so
    // the same step is looked at again.
    if (!control || !::IsWindowEnabled(control)) return true;
  }
  // Advanced before the step is given: the messages Give sends can run handlers with a loop of
  // their own, and a call that comes back here must not repeat the step. A failed step is not
  // tried again either.
  ++entry.next;
  // Read before the step, which may itself change the caption.
  const std::string title = Utf8(platform::test::Text(dialog));
  const bool given = Give(dialog, step, title);
  printf("Quotation: [%s] step %s%s\n", title.c_str(), step.c_str(), given ? "" : " could not be given");
  fflush(stdout);
  // the loop becomes idle again for the next step
  ::PostMessage(dialog, WM_NULL, 0, 0);
  return true;
}

}  // namespace

// Replaces the running script. Each line is one dialog, its caption first and its steps after it,
// as in "Login|set:1001=abc|ok"; a bar always separates, so no value can contain one. Empty lines
// and empty steps are skipped.
void SetDialogSteps(const std::string& script) {
  g_entries.clear();
  g_bound.clear();
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    Entry entry;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, '|');
    entry.caption = platform::Utf8ToGbk(field);
    while (std::getline(fields, field, '|'))
      if (!field.empty()) entry.steps.push_back(field);
    g_entries.push_back(std::move(entry));
  }
  // The old script's holds are given back one by one, as its bindings are already gone and nothing
  // else would release them.
  for (HWND held : g_holding) {
    (void)held;
    ReleaseDemonstrationEnd();
  }
  g_holding.clear();
  // An empty script hands over an empty callback, so modal dialogs are no longer driven.
  if (g_entries.empty()) SetModalSteps({});
  else SetModalSteps([](HWND dialog) { return TakeStep(dialog, false); });
}

namespace {
BOOL CALLBACK AddShownDialog(HWND window, LPARAM param) {
  // A dialog disabled by a modal one above it is passed over until it is enabled again, as the
  // user could not reach it either.
  if (::IsWindowVisible(window) && ::IsWindowEnabled(window) && ClassOf(window) == DialogClass)
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}
}  // namespace

// First releases the windows that are finished, then holds the newly found ones, and gives each a
// step if asked. Without "step" it still binds entries and keeps the holds up to date. A window
// whose last step is given here stays held until the next call.
void ServeModelessDialogs(bool step) {
  if (g_entries.empty()) return;
  // a window that is gone, or has had its steps, lets the end come
  for (auto held = g_holding.begin(); held != g_holding.end();) {
    auto bound = g_bound.find(*held);
    if (::IsWindow(*held) && bound != g_bound.end() && StepsLeft(&g_entries[bound->second])) {
      ++held;
      continue;
    }
    held = g_holding.erase(held);
    ReleaseDemonstrationEnd();
  }
  // Gathered before any step is given, because a step can open or close windows while the
  // enumeration would still be running.
  std::vector<HWND> shown;
  ::EnumThreadWindows(::GetCurrentThreadId(), &AddShownDialog, reinterpret_cast<LPARAM>(&shown));
  for (HWND dialog : shown) {
    if (!StepsLeft(EntryOf(dialog, true))) continue;
    // The insertion succeeds once per window, so repeated calls do not pile up holds that a single
    // release could not undo.
    if (g_holding.insert(dialog).second) HoldDemonstrationEnd();
    if (step) TakeStep(dialog, true);
  }
}

}  // namespace qshell
