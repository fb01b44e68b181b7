/*
 * Plays a list of keys as real keyboard input, one at a time, and prints what each one brought
 * about. StartKeyPresses parses the names into g_presses and starts a thread timer; on its ticks
 * Step presses a key, waits, reports it and goes on to the next. Two outside signals feed the
 * shared state between ticks: the command watch collects command ids, and NoteLoopMessage marks
 * the release that ends the wait. Finish clears the state and calls the caller's callback, so one
 * run exists at a time.
 */
#include "quotation/shell/KeyPresses.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/helpers/ThreadTimer.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"

namespace qshell {
namespace keypresses {

constexpr UINT StepMs = 50;
// About ten seconds for a key to come through the loop.
constexpr int MostSteps = 200;
constexpr uint64_t ContextHelpState = 0x10000000;

struct Press {
  CString name;
  // In the order they go down; PressNow lets them up in reverse.
  std::vector<BYTE> modifiers;
  BYTE key = 0;
};

struct Presses {
  CMDIFrameWnd* main = nullptr;
  std::vector<Press> keys;
  // Index of the key to press next. The key being waited for is therefore keys[next - 1], and next
  // is at least 1 while pressed is set.
  size_t next = 0;
  bool pressed = false;  // the current key was pressed, its release not yet seen
  bool released = false;
  // Ticks spent waiting for the current key, reset before each press.
  int steps = 0;
  std::vector<UINT> commands;
  std::function<void()> done;
  bool running = false;
  // The opening click has been made; next is still 0 after it, so this flag keeps Step from
  // clicking again.
  bool clicked = false;
};
Presses g_presses;
ThreadTimer g_step;  // the presses' steps, every StepMs

CString PageDisplay() {
  CQVView* view = FindFramePageView(GetActiveChildFrame(g_presses.main));
  const DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  CString text("nothing");
  if (request) text.Format("%d", request->kind);
  // a K-line names its period
  if (request && (request->kind == 105 || request->kind == 36))
    text.AppendFormat(" of period %u", request->flags & 0xFF);
  return text;
}

// The state the menus give a command's item now.
struct ItemState : CCmdUI {
  // These overrides just record the answer, as there is no menu or control behind this object for
  // the base class to change.
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check != 0; }
  bool enabled = true, checked = false;
};

CString ItemStateOf(UINT id) {
  ItemState state;
  state.m_nID = id;
  // Asks the command handlers as a menu does before it shows an item. An id that no handler
  // answers keeps the defaults, enabled and unchecked.
  g_presses.main->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
  return CString(state.enabled ? "" : " disabled") + (state.checked ? " checked" : "");
}

// Item states are read here, after the release, not when the commands arrived. Two commands 101
// (checked) and 102 print as "101 checked 102".
void Tell(const Press& press) {
  CString commands;
  for (UINT id : g_presses.commands) {
    CString one;
    one.Format("%s%u%s", commands.IsEmpty() ? "" : " ", id, ItemStateOf(id).GetString());
    commands += one;
  }
  const bool bar = IsLineStudyBarShown(g_presses.main);
  const bool help = (GetPublicData()->chartFlags & ContextHelpState) != 0;
  CString caption;
  if (CMDIChildWnd* frame = GetActiveChildFrame(g_presses.main)) frame->GetWindowText(caption);
  printf(
      "Quotation: the key %s gave the main window %s%s, the line-study bar %s, context help %s, the page displays "
      "%s, in front \"%s\"\n",
      press.name.GetString(), commands.IsEmpty() ? "no command" : "the command ", commands.GetString(),
      bar ? "shows" : "hidden", help ? "on" : "off", PageDisplay().GetString(),
      platform::GbkToUtf8(static_cast<const char*>(caption)).c_str());
  fflush(stdout);
}

void Finish() {
  SetKeyCommandWatch(nullptr);
  // Moved out before the reset destroys it, and called last, so that the callback finds the state
  // already cleared and may start another run.
  std::function<void()> done = std::move(g_presses.done);
  g_presses = Presses();
  if (done) done();
}

// QUOTATION_KEYS_CLICK: before the first key the user clicks the middle of
// the page in front (with "trend", of the chart page's trend view), and the
// keys go wherever that click left the focus.
bool ClickFirst() { return getenv("QUOTATION_KEYS_CLICK") != nullptr; }

CWnd* ClickedView() {
  CMDIChildWnd* frame = GetActiveChildFrame(g_presses.main);
  const char* where = getenv("QUOTATION_KEYS_CLICK");
  if (where && strcmp(where, "trend") == 0)
    if (CChartPage* page = CChartPage::Of(frame)) return page->TrendView();
  return FindFramePageView(frame);
}

void ClickPageView() {
  CWnd* view = ClickedView();
  if (!view || !::IsWindow(view->GetSafeHwnd())) return;
  CRect area;
  view->GetClientRect(&area);
  CPoint middle = area.CenterPoint();
  // SetCursorPos takes screen coordinates, and the button events below carry no position of their
  // own: they act where the cursor is.
  view->ClientToScreen(&middle);
  ::SetCursorPos(middle.x, middle.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void TellFocus() {
  CWnd* focus = CWnd::GetFocus();
  CWnd* view = ClickedView();
  printf("Quotation: the click on the page view %s left the focus in %s%s\n",
         view ? view->GetRuntimeClass()->m_lpszClassName : "none",
         focus ? focus->GetRuntimeClass()->m_lpszClassName : "no window",
         focus && focus == view ? " (the page view)" : "");
  fflush(stdout);
}

void PressNow(const Press& press) {
  // the key goes to the page in front, as a click on it leaves it (or where
  // the demonstration's own click left the focus)
  CMDIChildWnd* frame = GetActiveChildFrame(g_presses.main);
  CWnd* view = FindFramePageView(frame);
  // Step has already advanced next, so 1 means the first key. The click was made a tick earlier,
  // which gave the loop time to move the focus.
  if (ClickFirst() && g_presses.next == 1) TellFocus();
  if (CWnd* focus = view ? view : frame; !ClickFirst()) focus->SetFocus();
  // The state is set before any input is generated, since the watch and NoteLoopMessage ignore
  // what comes while pressed is false.
  g_presses.commands.clear();
  g_presses.released = false;
  g_presses.pressed = true;
  for (BYTE m : press.modifiers) keybd_event(m, 0, 0, 0);
  keybd_event(press.key, 0, 0, 0);
  keybd_event(press.key, 0, KEYEVENTF_KEYUP, 0);
  // Reverse order makes the first modifier the last key up, which NoteLoopMessage relies on:
  // Ctrl+Shift+F1 ends with F1, Shift, Ctrl released.
  for (auto m = press.modifiers.rbegin(); m != press.modifiers.rend(); ++m) keybd_event(*m, 0, KEYEVENTF_KEYUP, 0);
}

void Step() {
  if (!g_presses.running) return;
  if (g_presses.pressed && !g_presses.released) {
    // The first 200 waiting ticks return here; the next one ends the whole run, and the remaining
    // keys are not pressed.
    if (++g_presses.steps <= MostSteps) return;
    // Stopped before Finish, so that a run started by the callback keeps its timer.
    g_step.Stop();
    printf("Quotation: the key %s did not come through the message loop\n",
           g_presses.keys[g_presses.next - 1].name.GetString());
    fflush(stdout);
    Finish();
    return;
  }
  if (g_presses.pressed) {
    g_presses.pressed = false;
    Tell(g_presses.keys[g_presses.next - 1]);
  }
  // Also reached on the first tick when no name was recognised, so the callback still runs, from
  // the timer.
  if (g_presses.next >= g_presses.keys.size()) {
    g_step.Stop();
    Finish();
    return;
  }
  if (ClickFirst() && g_presses.next == 0 && !g_presses.clicked) {
    // the click first, its messages taken by the loop before the first key
    g_presses.clicked = true;
    ClickPageView();
    return;
  }
  g_presses.steps = 0;
  PressNow(g_presses.keys[g_presses.next++]);
}

}  // namespace keypresses

bool ParseKeyName(const CString& name, std::vector<BYTE>* modifiers, BYTE* key) {
  static const struct {
    const char* prefix;
    BYTE vk;
  } held[] = {{"CTRL+", VK_CONTROL}, {"ALT+", VK_MENU}, {"SHIFT+", VK_SHIFT}};
  CString rest = name;
  rest.Trim();
  rest.MakeUpper();
  modifiers->clear();
  // Passes repeat until one strips nothing, so prefixes may come in any order: "Shift+Ctrl+A"
  // yields Shift in the first pass and Ctrl in the second.
  for (bool found = true; found;) {
    found = false;
    for (const auto& h : held)
      if (rest.Find(h.prefix) == 0) {
        modifiers->push_back(h.vk);
        rest = rest.Mid(static_cast<int>(strlen(h.prefix)));
        found = true;
      }
  }
  // The virtual keys of letters and digits equal their upper-case character codes, hence the
  // MakeUpper above.
  if (rest.GetLength() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    *key = static_cast<BYTE>(rest[0]);
    return true;
  }
  static const struct {
    const char* name;
    BYTE vk;
  } named[] = {{"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE},     {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE},
               {"HOME", VK_HOME},    {"END", VK_END},           {"PAGEUP", VK_PRIOR},  {"PAGEDOWN", VK_NEXT},
               {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},       {"UP", VK_UP},         {"DOWN", VK_DOWN},
               {"ADD", VK_ADD},      {"SUBTRACT", VK_SUBTRACT}, {"PLUS", VK_OEM_PLUS}, {"MINUS", VK_OEM_MINUS}};
  for (const auto& n : named)
    if (rest == n.name) {
      *key = n.vk;
      return true;
    }
  if (rest.GetLength() >= 2 && rest[0] == 'F') {
    const int number = atoi(rest.Mid(1));
    // Writing the number back rejects what atoi lets through: "F05" and "F5X" both become "F5" and
    // no longer match.
    CString again;
    again.Format("F%d", number);
    if (again == rest && number >= 1 && number <= 12) {
      *key = static_cast<BYTE>(VK_F1 + number - 1);
      return true;
    }
  }
  return false;
}

void StartKeyPresses(CMDIFrameWnd* main, const CString& keys, std::function<void()> done) {
  // Drops the state of a run still going, including its callback, which is then not called.
  keypresses::g_presses = keypresses::Presses();
  keypresses::g_presses.main = main;
  keypresses::g_presses.done = std::move(done);
  int at = 0;
  // Tokenize sets the position to -1 when nothing is left, and skips empty entries, so "F1,,F5"
  // gives two keys.
  for (CString name = keys.Tokenize(",", at); at >= 0; name = keys.Tokenize(",", at)) {
    keypresses::Press press;
    press.name = name;
    press.name.Trim();
    if (!ParseKeyName(press.name, &press.modifiers, &press.key)) {
      printf("Quotation: the key %s is not known\n", press.name.GetString());
      continue;
    }
    keypresses::g_presses.keys.push_back(press);
  }
  fflush(stdout);
  keypresses::g_presses.running = true;
  // Commands arriving between two keys are not counted for either.
  SetKeyCommandWatch([](UINT id) {
    if (keypresses::g_presses.pressed) keypresses::g_presses.commands.push_back(id);
  });
  keypresses::g_step.Start(keypresses::StepMs, &keypresses::Step);
}

void NoteLoopMessage(const MSG* msg) {
  if (!keypresses::g_presses.running || !keypresses::g_presses.pressed || !msg || keypresses::g_presses.next == 0)
    return;
  const keypresses::Press& press = keypresses::g_presses.keys[keypresses::g_presses.next - 1];
  // the last release: the first modifier's, or the key's without one
  const BYTE last = press.modifiers.empty() ? press.key : press.modifiers.front();
  // Key releases arrive as WM_SYSKEYUP while Alt is held. This only marks the release; the report
  // waits for the next Step, when the loop has moved on.
  if ((msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) && msg->wParam == last)
    keypresses::g_presses.released = true;
}

}  // namespace qshell
