// The drop targets, the clipboard's source and the drag state of the
// process (see ole_process.h).
#include "ole_process.h"

#include <map>
#include <mutex>

namespace {

struct OleProcessState {
  std::mutex lock;
  std::map<HWND, AfxOleTargetEntry> targets;
  COleDataSource* clipboard = nullptr;
  const void* clipboardModule = nullptr;
};

// Made at first use and kept as long as the process: libraries that use it
// may still be unloading when the program's statics go.
OleProcessState& State() {
  static OleProcessState* state = new OleProcessState;
  return *state;
}

LRESULT CALLBACK OleTrackerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

}  // namespace

extern "C" {

BOOL platform_mfc_ole_register(HWND h, const AfxOleTargetEntry* entry) {
  if (!h || !entry || !entry->target) return FALSE;
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.targets.find(h);
  if (it != s.targets.end() && it->second.target != entry->target && ::IsWindow(h)) return FALSE;
  s.targets[h] = *entry;
  return TRUE;
}

void platform_mfc_ole_revoke(HWND h, COleDropTarget* target) {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.targets.find(h);
  if (it != s.targets.end() && it->second.target == target) s.targets.erase(it);
}

BOOL platform_mfc_ole_find(HWND h, HWND* found, AfxOleTargetEntry* entry) {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  for (; h; h = ::GetParent(h)) {
    auto it = s.targets.find(h);
    if (it == s.targets.end()) continue;
    if (!::IsWindow(h)) {  // its window went without revoking
      it->second.target->m_hWnd = nullptr;
      s.targets.erase(it);
      continue;
    }
    if (found) *found = h;
    if (entry) *entry = it->second;
    return TRUE;
  }
  if (found) *found = nullptr;
  return FALSE;
}

COleDataSource* platform_mfc_ole_take_clipboard() {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  COleDataSource* old = s.clipboard;
  s.clipboard = nullptr;
  s.clipboardModule = nullptr;
  return old;
}

void platform_mfc_ole_set_clipboard(COleDataSource* source, const void* module) {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.clipboard = source;
  s.clipboardModule = source ? module : nullptr;
}

COleDataSource* platform_mfc_ole_clipboard() {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.clipboard;
}

void platform_mfc_ole_source_gone(COleDataSource* source) {
  OleProcessState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.clipboard != source) return;
  s.clipboard = nullptr;
  s.clipboardModule = nullptr;
}

void platform_mfc_ole_forget_module(const void* module) {
  // The copy that holds the state goes with the process: everything stays.
  if (!module || module == &afxOleModuleTag) return;
  OleProcessState& s = State();
  COleDataSource* source = nullptr;
  {
    std::lock_guard<std::mutex> g(s.lock);
    for (auto it = s.targets.begin(); it != s.targets.end();) {
      if (it->second.module == module) it = s.targets.erase(it);
      else ++it;
    }
    if (s.clipboardModule == module) {
      source = s.clipboard;
      s.clipboard = nullptr;
      s.clipboardModule = nullptr;
    }
  }
  // the data stays on the clipboard; its source's class is about to go
  delete source;
}

AfxOleDragStart* platform_mfc_ole_drag_start() {
  static thread_local AfxOleDragStart start{false, {0, 0}};
  return &start;
}

HWND platform_mfc_ole_create_tracker() {
  static const char* cls = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OleTrackerProc;
    wc.lpszClassName = "AfxOleDragTracker";
    RegisterClass(&wc);
    return "AfxOleDragTracker";
  }();
  return CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

}  // extern "C"
