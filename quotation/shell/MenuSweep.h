#pragma once
// The demonstration's sweep of the program's menus: the command ids of
// every menu of the program's own resources (the main frame's menu and the
// pages' menus), and a closer of the modal windows those commands open,
// which ends each with Cancel as the user does with Escape and tells its
// title. Main thread only.
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/shell/OpenModals.h"

namespace qshell {

// The commands of the program's menus, in ascending order of menu and in
// item order, each once (separators and sub-menus are no commands).
std::vector<UINT> ProgramMenuCommands();

// Why a command is left out of the sweep (it ends the program, or it hands
// a file to another program), or null when it is given.
const char* MenuSweepLeavesOut(UINT id);

// From now on every modal window other than `main` that waits for the user
// (a dialog, a tracked menu) is ended with Cancel, its title and texts
// printed as "Quotation: [title] texts closed with Cancel"; a box that takes
// no Cancel is ended with its default button, and one that stays open is
// told once. A dialog still hidden while its work runs is met once it shows
// (ended unseen after ten seconds). A null window removes the closer.
void CloseModalsWithCancel(HWND main);

// Whether the routing of `target` (the main frame: the page in front first)
// enables the command now, as its menu item would show it.
bool CommandEnabledNow(CWnd* target, UINT id);

// From now on each tracked menu that opens is counted once in `*menus` and
// given to `keys` (the keys a user would press in it, e.g. PostMenuKeys);
// CloseModalsWithCancel or an empty modal handler ends this.
void AnswerTrackedMenus(int* menus, std::function<void(HWND menu)> keys);
// Walks `downs` items down the menu and takes the last with Enter, or
// closes the menu with Escape when `take` is false.
void PostMenuKeys(HWND menu, int downs, bool take);

// The closer writes a picture of each dialog it meets into `folder`
// (dialog-001.png, ...) before it ends it, named in its report; an empty
// folder takes none.
void PictureModalsIn(const std::string& folder);

// Steps the closer gives each dialog it meets, one at each idle of its
// loop, before anything else: true while a step was taken, false once the
// dialog has none (left to the answer and Cancel). An empty function
// removes them.
void SetModalSteps(std::function<bool(HWND dialog)> steps);

// An answer the closer tries first on each dialog it meets: true when the
// answer ended (or is ending) the dialog, false to leave it to Cancel. An
// empty function removes it.
void SetModalAnswer(std::function<bool(HWND dialog)> answer);

}  // namespace qshell
