// Fuzz target: a list's column file (section "Info" of List\<name>.ini) as
// the list reads it to build its columns, fills a row by the column keys
// and writes the user's widths and captions back.
#include <stdlib.h>
#include <unistd.h>

#include <afxcmn.h>
#include <afxwin.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/controls/ScrollList.h"

#include "platform/base/tests/temp_folder.h"

namespace {

CWnd* Parent() {
  static CWnd* parent = [] {
    setenv("PLATFORM_HEADLESS", "1", 1);
    auto* window = new CWnd;
    window->CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    return window;
  }();
  return parent;
}

std::string ColumnFile() {
  static const suitepaths::TempFolder folder("columns-fuzz");
  static const std::string path = folder / "List.ini";
  return path;
}

}  // namespace

// The font libraries keep what they load for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libglib\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 15) return 0;
  const std::string path = ColumnFile();
  if (FILE* file = fopen(path.c_str(), "wb")) {
    if (size) fwrite(data, 1, size, file);
    fclose(file);
  }
  CListCtlEx list;
  if (!list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), Parent(), 100)) return 0;
  const CString file(path.c_str());
  if (list.LoadColumns(file)) {
    list.InsertItem(0, "Au99.99");
    for (int column = 0; column < list.GetColumnCount(); ++column)
      list.SetItemTextByKey(0, list.GetColumnKey(column), "420.50");
    list.SaveColumns(file);
  }
  list.ResetList();
  list.DestroyWindow();
  return 0;
}
