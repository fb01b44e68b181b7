#include "quotation/controls/menus/MsgManage.h"

namespace {
// Which manager each hooked window reports to. Kept here rather than in the
// window's user data, which stays the window's own.
std::map<HWND, CMSGManage*>& Managers() {
  static std::map<HWND, CMSGManage*> managers;
  return managers;
}
}  // namespace

CMSGManage::~CMSGManage() { UnhookAll(); }

int CMSGManage::HookWindow(HWND window, int tag) {
  if (!window || !::IsWindow(window) || m_released) return 0;
  // a window hooked before keeps its procedure chain and its first tag
  if (m_hooked.count(window) || Managers().count(window)) return 0;
  auto previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(window, GWLP_WNDPROC, LONG_PTR(&HookWndProc)));
  if (!previous) return 0;
  m_hooked[window] = new HookRecord{previous, window, tag};
  Managers()[window] = this;
  return 1;
}

void CMSGManage::UnhookAll() {
  if (m_released) return;
  for (auto& entry : m_hooked) {
    HookRecord* record = entry.second;
    if (record->previous && record->window && ::IsWindow(record->window))
      ::SetWindowLongPtr(record->window, GWLP_WNDPROC, LONG_PTR(record->previous));
    Managers().erase(entry.first);
    delete record;
  }
  m_hooked.clear();
  m_released = TRUE;
}

LRESULT CALLBACK CMSGManage::HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto owner = Managers().find(window);
  if (owner == Managers().end()) return 0;
  CMSGManage* manager = owner->second;
  auto found = manager->m_hooked.find(window);
  if (found == manager->m_hooked.end()) return 0;
  HookRecord record = *found->second;
  LRESULT answer = ::CallWindowProc(record.previous, window, message, wParam, lParam);
  // the message may have ended the manager or given the window back
  auto still = Managers().find(window);
  if (still == Managers().end() || still->second != manager) return answer;
  if (message == WM_NCDESTROY) {
    // the window is gone: its record goes with it, so no later window
    // with the same handle is touched at the release
    auto again = manager->m_hooked.find(window);
    if (again != manager->m_hooked.end()) {
      delete again->second;
      manager->m_hooked.erase(again);
    }
    Managers().erase(window);
    return answer;
  }
  if (!manager->m_released && ::IsWindow(window)) {
    LRESULT report = manager->OnHookMessage(record.tag, window, message, wParam, lParam);
    if (report) return report;
  }
  return answer;
}
