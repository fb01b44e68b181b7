#pragma once
// Helpers of the formula library's tests: a host window with the host table
// of the market program, and the library bound by name as the host binds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormularyState.h"
#include "platform/controls_test.h"
#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "platform/user_test.h"
#include <commctrl.h>
#include <richedit.h>
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

// The host: a window that answers "Compile Data" 0 with its table, and the
// table's maps and change callback.
struct ChangeCall {
  void* item;
  int isNew;
  char op;
};
inline std::vector<ChangeCall> g_changes;
inline int RecordChange(void* item, int isNew, int, char op) {
  g_changes.push_back({item, isNew, op});
  return 1;
}

struct FakeHost {
  CMapVariabile formulas, variables, functions;
  void* elements[11] = {};
  HostPointerArray table{nullptr, elements, 11};
  bool answer = true;
  // When set, the host answers this pointer array object instead of `table`.
  const CPtrArray* array = nullptr;
  int queries = 0;
  HWND window = nullptr;
  // "Compile Update Data" and "Compile Drag Data" the library sent, by lParam.
  std::vector<LPARAM> updates;
  std::vector<std::pair<WPARAM, LPARAM>> drags;
  // The data services ("Compile Data" with another code), when set.
  std::function<LRESULT(WPARAM, LPARAM)> services;

  FakeHost() {
    RegisterBuiltinFunctions(&functions);
    elements[0] = &formulas;
    elements[1] = &variables;
    elements[2] = &functions;
    FormulaChangeCallback callback = &RecordChange;
    memcpy(&elements[3], &callback, sizeof callback);
    static WNDCLASSA wc = {};
    if (!wc.lpszClassName) {
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "FormularyTestHost";
      RegisterClass(&wc);
    }
    window = CreateWindowEx(0, "FormularyTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                            nullptr, this);
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FakeHost() {
    DestroyWindow(window);
    ClearMap(&formulas, FALSE);
    ClearMap(&functions, FALSE);
  }
  CExpression* Add(LPCSTR name, LPCSTR text, BYTE kind = KIND_TECHNICAL) {
    CExpression* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->m_strText = text;
    formulas.AddValue(formula->GetKey(), new CExpValue(formula));
    return formula;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<FakeHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (host && msg == RegisteredMessage(MessageId::CompileData) && wParam == 0) {
      ++host->queries;
      if (!host->answer) return 0;
      return host->array ? reinterpret_cast<LRESULT>(host->array) : reinterpret_cast<LRESULT>(&host->table);
    }
    if (host && msg == RegisteredMessage(MessageId::CompileData) && host->services)
      return host->services(wParam, lParam);
    if (host && msg == RegisteredMessage(MessageId::CompileUpdateData)) {
      host->updates.push_back(lParam);
      return 0;
    }
    if (host && msg == RegisteredMessage(MessageId::CompileDragData)) {
      host->drags.push_back({wParam, lParam});
      return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
};

inline std::string SettingFile(const char* name) { return platform::NativePath(GetSettingFilePath(name)); }

// A fresh folder "/tmp/fmgr-<tag>-XXXXXX" the library takes as its Setting
// folder; "" (and the library untouched) when none could be made.
inline std::string UseScratchSettingFolder(const char* tag) {
  std::string pattern = std::string("/tmp/fmgr-") + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  Library().settingFolder = (pattern + "/").c_str();
  return pattern;
}
// Makes folder (with its trailing separator) one the library has started in
// before: a tree file is there ("五彩Ｋ线.exp", empty, so that it gives no
// tree and every kind tree fills from the formula map). The library then
// starts there without the formulas of a first start.
inline bool MarkSettingFolderStarted(const std::string& folder) {
  FILE* file = fopen(platform::NativePath((folder + "五彩Ｋ线.exp").c_str()).c_str(), "wb");
  return file && fclose(file) == 0;
}
// The same for the program's Setting folder, which the library loaded by
// name takes.
inline bool MarkProgramSettingFolderStarted() {
  std::string folder = SettingFile("");
  if (folder.empty() || folder.back() != '/') folder += '/';
  return MarkSettingFolderStarted(folder);
}
inline void RemoveScratchFolder(const std::string& folder) { system(("rm -rf '" + folder + "'").c_str()); }

// ---- through the library loaded by name

struct Bound {
  HMODULE module = nullptr;
  void (*closeCompile)(intptr_t) = nullptr;
  intptr_t (*openExpress)(intptr_t, intptr_t) = nullptr;
  intptr_t (*openCompile)(intptr_t, intptr_t, intptr_t) = nullptr;
  intptr_t (*onMessage)(intptr_t, intptr_t, intptr_t) = nullptr;
  intptr_t (*showExpression)(intptr_t) = nullptr;
  intptr_t (*findExpression)(intptr_t) = nullptr;
  void (*setControlColor)(int, const void*) = nullptr;

  template <class F>
  void Bind(const char* name, F& f) {
    f = reinterpret_cast<F>(GetProcAddress(module, name));
  }
  bool Load() {
    module = LoadLibraryA("Formulary.dll");
    if (!module) return false;
    Bind("QelCloseCompile", closeCompile);
    Bind("QelOpenExpress", openExpress);
    Bind("QelOpenCompile", openCompile);
    Bind("QelOnMessage", onMessage);
    Bind("QVShowExpression", showExpression);
    Bind("QVFindExpression", findExpression);
    Bind("SetControlColor", setControlColor);
    return closeCompile && openExpress && openCompile && onMessage && showExpression && findExpression &&
           setControlColor;
  }
  ~Bound() {
    if (module) FreeLibrary(module);
  }
};

// The library loaded by name keeps its tree files in the program's Setting
// folder, which every test program of the folder shares: a test that opens
// the manager by name holds this lock, so that parallel test processes never
// read each other's trees.
class SettingFolderLock {
 public:
  SettingFolderLock() : m_fd(::open(SettingFile("formulary-tests.lock").c_str(), O_RDWR | O_CREAT, 0600)) {
    if (m_fd >= 0) flock(m_fd, LOCK_EX);
  }
  ~SettingFolderLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SettingFolderLock(const SettingFolderLock&) = delete;
  SettingFolderLock& operator=(const SettingFolderLock&) = delete;

 private:
  int m_fd;
};

// ---- reading the library's windows

namespace formulary_test {

inline std::string TabText(HWND tab, int index) {
  char text[128] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(tab, TCM_GETITEM, index, (LPARAM)&item);
  return text;
}

using platform::test::TreeItemText;

// Every item as "root/child/..." in tree order.
inline void CollectTree(HWND tree, HTREEITEM item, const std::string& path, std::vector<std::string>& out) {
  for (; item; item = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
    std::string here = path.empty() ? TreeItemText(tree, item) : path + "/" + TreeItemText(tree, item);
    out.push_back(here);
    CollectTree(tree, (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item), here, out);
  }
}
inline std::vector<std::string> TreePaths(HWND tree) {
  std::vector<std::string> out;
  CollectTree(tree, (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), "", out);
  return out;
}
inline HTREEITEM FindTreeItem(HWND tree, const std::string& text) {
  std::vector<HTREEITEM> stack{(HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)};
  while (!stack.empty()) {
    HTREEITEM item = stack.back();
    stack.pop_back();
    for (; item; item = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
      if (TreeItemText(tree, item) == text) return item;
      stack.push_back((HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item));
    }
  }
  return nullptr;
}

inline std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  int count = (int)SendMessage(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(list, LVM_GETITEMTEXT, i, (LPARAM)&item);
    lines.push_back(text);
  }
  return lines;
}

// The colour and bold state of a character range of a rich edit.
struct RunFormat {
  COLORREF colour;
  bool bold;
  bool uniform;
};
inline RunFormat FormatOf(HWND edit, LONG start, LONG end) {
  CHARRANGE keep{}, range{start, end};
  SendMessage(edit, EM_EXGETSEL, 0, (LPARAM)&keep);
  SendMessage(edit, EM_EXSETSEL, 0, (LPARAM)&range);
  CHARFORMATA format{};
  format.cbSize = sizeof format;
  SendMessage(edit, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
  SendMessage(edit, EM_EXSETSEL, 0, (LPARAM)&keep);
  return {format.crTextColor, (format.dwEffects & CFE_BOLD) != 0,
          (format.dwMask & (CFM_COLOR | CFM_BOLD)) == (CFM_COLOR | CFM_BOLD)};
}

inline std::string WindowText(HWND window) { return platform::test::Text(window); }

}  // namespace formulary_test
