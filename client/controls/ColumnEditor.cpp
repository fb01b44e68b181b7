/*
 * Holds the one installed column editor behind a mutex and calls a copy of it on request.
 */
#include "client/controls/ColumnEditor.h"

#include <mutex>

namespace {
std::mutex g_lock;
ColumnEditor& Installed() {
  static ColumnEditor editor;
  return editor;
}
}  // namespace

void InstallColumnEditor(ColumnEditor editor) {
  std::lock_guard<std::mutex> g(g_lock);
  Installed() = std::move(editor);
}

bool EditListColumn(ColumnEditRecord& record, CWnd* parent) {
  ColumnEditor editor;
  {
    // Copied out so that the modal dialog runs without the lock.
    std::lock_guard<std::mutex> g(g_lock);
    editor = Installed();
  }
  return editor && editor(record, parent);
}
