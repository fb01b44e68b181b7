/*
 * Finds the modal dialogs running on the current thread and ends them with IDCANCEL. One pass over
 * the thread's windows gathers the handles and a second ends them, so no window goes away during
 * the enumeration.
 */
#include "quotation/shell/OpenModals.h"

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

namespace qshell {

std::string ClassOf(HWND window) {
  char name[64] = {0};
  ::GetClassName(window, name, sizeof name);
  return name;
}

namespace {

bool OwnedBy(HWND window, HWND owner) {
  // The walk starts at the window's owner, so a window does not count as owned by itself.
  for (HWND up = ::GetWindow(window, GW_OWNER); up; up = ::GetWindow(up, GW_OWNER))
    if (up == owner) return true;
  return false;
}

struct Search {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectModal(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  const HWND owner = ::GetWindow(window, GW_OWNER);
  // A window whose owner is still enabled blocks nobody and is passed over; TRUE keeps the
  // enumeration going.
  if (!owner || ::IsWindowEnabled(owner) || (search->owner && !OwnedBy(window, search->owner))) return TRUE;
  // The program's own dialog runs its loop before it shows (at its first
  // idle moment); the others show before theirs.
  bool modal;
  if (auto* own = dynamic_cast<CQelBaseDialog*>(CWnd::FromHandlePermanent(window))) {
    modal = (own->StateFlags() & QelContinueModal) != 0;
  } else {
    modal = ClassOf(window) == DialogClass && ::IsWindowVisible(window);
  }
  if (modal) search->found.push_back(window);
  return TRUE;
}

}  // namespace

int EndOwnedModalDialogs(HWND owner) {
  Search search{owner, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectModal, reinterpret_cast<LPARAM>(&search));
  int ended = 0;
  for (HWND dialog : search.found) {
    // Ending one dialog can take others gathered with it along.
    if (!::IsWindow(dialog)) continue;
    if (auto* own = dynamic_cast<CQelBaseDialog*>(CWnd::FromHandlePermanent(dialog))) own->EndModalLoop(IDCANCEL);
    else ::EndDialog(dialog, IDCANCEL);
    ++ended;
  }
  return ended;
}

}  // namespace qshell
