#include "quotation/shell/MenuSweep.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {
namespace {

// The window class of the layer's tracked menus.
constexpr const char* MenuClass = "#32768";

void AddCommands(HMENU menu, std::set<UINT>& seen, std::vector<UINT>& commands) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU popup = ::GetSubMenu(menu, i)) {
      AddCommands(popup, seen, commands);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, i);
    if (id != 0 && id != UINT(-1) && seen.insert(id).second) commands.push_back(id);
  }
}

BOOL CALLBACK AddMenu(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* found = reinterpret_cast<std::vector<HMENU>*>(param);
  if (HMENU menu = ::LoadMenu(module, name)) found->push_back(menu);
  return TRUE;
}

// The texts a dialog shows (its static controls), for the report.
std::string DialogText(HWND dialog) {
  std::string text;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != "Static") continue;
    const std::string shown = platform::test::Text(child);
    if (!shown.empty()) text += (text.empty() ? "" : " ") + platform::GbkToUtf8(shown);
  }
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// The closer's state: the modal window last acted on and how often.
struct ModalCloser {
  HWND main = nullptr;
  HWND last = nullptr;
  int tries = 0;
  std::function<bool(HWND)> answer;
  std::function<bool(HWND)> steps;
  std::string pictures;  // the folder of the dialogs' pictures, or empty
  int pictured = 0;
  HWND hidden = nullptr;  // the hidden dialog waited for, and since when
  DWORD hiddenSince = 0;
};

// How long a dialog that shows itself only once its work is done (hidden
// while it runs) is waited for before it is ended unseen, in milliseconds.
constexpr DWORD HiddenDialogWait = 10000;
ModalCloser g_closer;

// The modal window that waits for the user when the loop names the main
// frame (a dialog's own loop while the dialog is not active): the shown,
// enabled dialog or menu of the thread (the dialogs below it are disabled).
BOOL CALLBACK FindWaitingWindow(HWND window, LPARAM param) {
  if (window == g_closer.main || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) return TRUE;
  const std::string kind = ClassOf(window);
  if (kind != DialogClass && kind != MenuClass) return TRUE;
  *reinterpret_cast<HWND*>(param) = window;
  return kind != MenuClass;  // a menu is in front of every dialog
}

void CloseModal(HWND modal) {
  // A loop that names no dialog or menu of its own (the main frame, one of
  // its windows, or whichever window is active or has the capture while a
  // dialog runs its own loop) waits for the window the thread shows in front.
  if (!modal || modal == g_closer.main || ::IsChild(g_closer.main, modal) ||
      (ClassOf(modal) != DialogClass && ClassOf(modal) != MenuClass)) {
    modal = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindWaitingWindow, reinterpret_cast<LPARAM>(&modal));
  }
  if (!modal || !::IsWindow(modal)) return;
  const std::string kind = ClassOf(modal);
  if (kind == MenuClass) {
    printf("Quotation: a menu closed with Escape\n");
    fflush(stdout);
    ::EndMenu();
    return;
  }
  if (kind != DialogClass) return;
  if (g_closer.steps && g_closer.steps(modal)) return;
  // a dialog still hidden (its work runs first) is met once it shows, so
  // that its picture and its texts are what the user sees; the loop is kept
  // coming back to the closer meanwhile
  if (modal != g_closer.last && !::IsWindowVisible(modal)) {
    if (g_closer.hidden != modal) {
      g_closer.hidden = modal;
      g_closer.hiddenSince = ::GetTickCount();
    }
    if (::GetTickCount() - g_closer.hiddenSince < HiddenDialogWait) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      ::PostMessage(modal, WM_NULL, 0, 0);
      return;
    }
  }
  if (modal != g_closer.last) {
    g_closer.last = modal;
    g_closer.tries = 0;
    if (!g_closer.pictures.empty()) {
      char name[32];
      snprintf(name, sizeof name, "dialog-%03d.png", ++g_closer.pictured);
      if (platform::test::SaveWindowPNG(modal, (g_closer.pictures + "/" + name).c_str()))
        printf("Quotation: [%s] pictured in %s\n", platform::GbkToUtf8(platform::test::Text(modal)).c_str(), name);
    }
    if (g_closer.answer && g_closer.answer(modal)) return;
  }
  // Cancel first; a box of the program's own that has no Cancel takes
  // its default button, as its message boxes are answered; one that stays
  // is told once and left to the user
  const int attempt = g_closer.tries++;
  const std::string title = platform::GbkToUtf8(platform::test::Text(modal));
  if (attempt == 0) {
    printf("Quotation: [%s] %s closed with Cancel\n", title.c_str(), DialogText(modal).c_str());
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  } else if (attempt == 1) {
    const LRESULT answer = ::SendMessage(modal, DM_GETDEFID, 0, 0);
    const UINT button = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
    printf("Quotation: [%s] takes no Cancel, closed with its button %u\n", title.c_str(), button);
    ::PostMessage(modal, WM_COMMAND, button, 0);
  } else if (attempt == 2) {
    printf("Quotation: [%s] does not close\n", title.c_str());
  }
  fflush(stdout);
}

}  // namespace

std::vector<UINT> ProgramMenuCommands() {
  std::vector<HMENU> menus;
  ::EnumResourceNames(nullptr, RT_MENU, &AddMenu, reinterpret_cast<LONG_PTR>(&menus));
  std::set<UINT> seen;
  std::vector<UINT> commands;
  for (HMENU menu : menus) {
    AddCommands(menu, seen, commands);
    ::DestroyMenu(menu);
  }
  return commands;
}

const char* MenuSweepLeavesOut(UINT id) {
  if (id == ID_APP_EXIT) return "it ends the program";
  if (id == HelpTopicsCommand) return "it opens the help file in another program";
  return nullptr;
}

void CloseModalsWithCancel(HWND main) {
  g_closer = ModalCloser{main,
                         nullptr,
                         0,
                         std::move(g_closer.answer),
                         std::move(g_closer.steps),
                         std::move(g_closer.pictures),
                         g_closer.pictured,
                         nullptr,
                         0};
  if (main) platform::test::SetModalHandler(&CloseModal);
  else platform::test::SetModalHandler({});
}

void PictureModalsIn(const std::string& folder) { g_closer.pictures = folder; }

void SetModalAnswer(std::function<bool(HWND dialog)> answer) { g_closer.answer = std::move(answer); }

void SetModalSteps(std::function<bool(HWND dialog)> steps) { g_closer.steps = std::move(steps); }

void AnswerTrackedMenus(int* menus, std::function<void(HWND menu)> keys) {
  auto answered = std::make_shared<HWND>(nullptr);
  platform::test::SetModalHandler([menus, keys = std::move(keys), answered](HWND modal) {
    char kind[16] = {};
    if (!modal || modal == *answered || !::GetClassName(modal, kind, sizeof kind) || strcmp(kind, "#32768") != 0)
      return;
    *answered = modal;
    ++*menus;
    if (keys) keys(modal);
  });
}

void PostMenuKeys(HWND menu, int downs, bool take) {
  for (int step = 0; step < downs; ++step) ::PostMessage(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessage(menu, WM_KEYDOWN, take ? VK_RETURN : VK_ESCAPE, 0);
}

bool CommandEnabledNow(CWnd* target, UINT id) {
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(LPCSTR) override {}
  } probe;
  probe.m_nID = id;
  if (target) target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled != FALSE;
}

}  // namespace qshell
