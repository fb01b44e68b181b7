// Block import and the system settings sheet.
#include "quotation/shell/BlockImport.h"

#include <afxdlgs.h>
#include <string.h>
#include <stdlib.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/Edits.h"

namespace qshell {

const char* const SelfSelectedBlock = "自选股";
const char* const ImportFailedText = "导入板块失败, 请重试!";

// A row's position is the index SystemSettingsStartIndex returns, so moving a row changes which
// page a numeric start index opens.
const SettingsPage SystemSettingsPages[6] = {
    {130, "色彩设置"},       {30853, nullptr}, {294, "基本参数设置"},
    {10102, "高级参数设置"}, {30849, nullptr}, {10091, "指标组合设置"},
};

namespace {

// The largest import file read (a list of instruments is far smaller).
constexpr DWORD ImportFileLimit = 16u << 20;
SystemSettingsRunner g_settingsRunner = nullptr;

// Empty parts are dropped, so a run of separators counts as one: "4097", two blanks and "600000"
// give two parts, and the gap between CR and LF yields no line.
std::vector<std::string> Split(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(separators, start);
    const size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > start) parts.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

}  // namespace

std::vector<CodeInfo> ParseBlockImportText(const std::string& text) {
  std::vector<CodeInfo> codes;
  for (const std::string& line : Split(text, "\r\n")) {
    const std::vector<std::string> parts = Split(line, " ");
    if (parts.size() < 2) continue;
    CodeInfo code{};
    code.type = static_cast<short>(atoi(parts[0].c_str()));
    // A shorter code is padded with zeros; one that fills the array gets no terminating zero, so
    // readers must stop at the array's size.
    strncpy(code.code, parts[1].c_str(), sizeof code.code);
    codes.push_back(code);
  }
  return codes;
}

int ImportBlockFile(const char* path, const char* block) {
  // read only, shared with every other opener: a read-only file imports too
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const DWORD size = GetFileSize(file, nullptr);
  // Tested before the buffer is allocated; exactly 16777216 bytes still passes.
  if (size == INVALID_FILE_SIZE || size > ImportFileLimit) {
    CloseHandle(file);
    return -1;
  }
  std::string text(size, '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and leaves read at 0, so it passes the next check and ends as 0
  // added, not as a failure.
  const BOOL ok = size == 0 || ReadFile(file, &text[0], size, &read, nullptr);
  CloseHandle(file);
  // Writers may share the file, so it can shrink after its size was taken; a short read fails
  // instead of importing part of the list.
  if (!ok || read != size) return -1;
  if (text.empty()) return 0;
  std::vector<const StockUserInfo*> stocks;
  for (const CodeInfo& code : ParseBlockImportText(text)) {
    StockUserInfo* stock = FindStockInfo(&code, false);
    if (stock) stocks.push_back(stock);
  }
  if (stocks.empty()) return 0;
  CPublicData* data = GetPublicData();
  if (!data) return 0;
  data->ModifyBlockFile(block && *block ? block : SelfSelectedBlock, 1, &stocks, nullptr, false);
  // Counts the lines that resolved to an instrument, including repeated ones and those the block
  // already holds.
  return static_cast<int>(stocks.size());
}

int ImportBlockFromText(CWnd* parent, const CString& block, const CString& listName) {
  CQelFileDialogBase dialog(TRUE, "txt", listName.IsEmpty() ? nullptr : static_cast<const char*>(listName),
                            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "文本文件(*.txt)|*.txt||", parent);
  if (dialog.DoModal() != IDOK) return 0;
  const int added =
      ImportBlockFile(dialog.GetPathName(), block.IsEmpty() ? SelfSelectedBlock : static_cast<const char*>(block));
  // Only -1 raises the box; a file without known instruments gives 0 and stays silent, like a
  // cancel.
  if (added < 0) ::MessageBoxA(parent ? parent->GetSafeHwnd() : nullptr, ImportFailedText, "提示", MB_OK);
  return added;
}

int SystemSettingsStartIndex(int startPage) {
  const int count = static_cast<int>(sizeof SystemSettingsPages / sizeof SystemSettingsPages[0]);
  // Indexes are tried before ids: 5 stays 5, 10091 is out of range and is found at index 5, and 42
  // matches nothing and gives 0.
  if (startPage >= 0 && startPage < count) return startPage;
  for (int i = 0; i < count; ++i)
    if (SystemSettingsPages[i].id == startPage) return i;
  return 0;
}

void SetSystemSettingsRunner(SystemSettingsRunner runner) { g_settingsRunner = runner; }

INT_PTR ShowSystemSettings(CWnd* parent, int startPage) {
  return g_settingsRunner ? g_settingsRunner(parent, startPage) : -1;
}

}  // namespace qshell
