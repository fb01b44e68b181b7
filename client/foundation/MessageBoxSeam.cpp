/*
 * Records each message box request in variables shared by the process, then returns the
 * presenter's result or, without a presenter, the preset answer. One mutex guards the record and
 * the answer, so the accessors can be called from other threads.
 */
#include "client/foundation/MessageBoxSeam.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
int g_answer = 0;
int g_count = 0;
std::string g_text;
std::string g_caption;
UINT g_type = 0;
HWND g_owner = nullptr;
// Atomic because it is set and read again without g_lock.
std::atomic<ShellMessageBoxPresenter> g_presenter{nullptr};
}  // namespace

void SetShellMessageBoxPresenter(ShellMessageBoxPresenter presenter) { g_presenter.store(presenter); }

int ShellMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_count;
    g_text = text ? text : "";
    g_caption = caption ? caption : "";
    g_type = type;
    g_owner = owner;
    if (!g_presenter.load()) return g_answer;
  }
  // Shown outside the lock: the box runs a modal loop of its own.
  const ShellMessageBoxPresenter presenter = g_presenter.load();
  // The presenter was loaded a second time, so one removed since the check under the lock gives 0
  // instead of a call through null.
  return presenter ? presenter(owner, text ? text : "", caption ? caption : "", type) : 0;
}

void MessageBoxStandIn::SetAnswer(int answer) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_answer = answer;
}

int MessageBoxStandIn::Count() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_count;
}

std::string MessageBoxStandIn::LastText() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_text;
}

std::string MessageBoxStandIn::LastCaption() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_caption;
}

UINT MessageBoxStandIn::LastType() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_type;
}

HWND MessageBoxStandIn::LastOwner() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_owner;
}

// Clears the record and the answer but leaves the presenter in place.
void MessageBoxStandIn::Reset() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_answer = 0;
  g_count = 0;
  g_text.clear();
  g_caption.clear();
  g_type = 0;
  g_owner = nullptr;
}
