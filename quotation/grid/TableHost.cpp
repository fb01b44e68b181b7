/*
 * Gives the grid code one place to ask for frames, pages, field sets and messages. GetTableHost
 * returns the installed host, or a static base object whose shell and page methods answer with
 * null, zero, an empty string or no action, so callers must cope with those answers. The field-set
 * methods do real work: they read a section list or one section from a profile file and cut the
 * zero-separated result into strings. Installing only stores a pointer, so a host must outlive its
 * installation.
 */
#include "quotation/grid/TableHost.h"

#include <cstdio>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
TableHost* g_installedTableHost = nullptr;
constexpr char kFieldSetFile[] = "TableColGroup.cfg";
constexpr DWORD kSectionBuffer = 64 * 1024;

// The field-set file, made empty when missing.
CString FieldSetFile() {
  CString path = GetSettingFilePath(kFieldSetFile);
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    // CREATE_NEW fails if the file has appeared since the check, so existing content is never cut.
    // A failure is ignored, and the path is returned regardless.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return path;
}

// The zero-separated strings of a profile buffer.
void SplitStrings(const std::vector<char>& buffer, DWORD length, CStringArray* out) {
  // For "A", "BC" the buffer holds A 0 B C 0 with length 5: the strings start at 0 and 2, and the
  // next position, 5, ends the loop.
  for (DWORD at = 0; at < length && buffer[at];) {
    CString text(&buffer[at]);
    out->Add(text);
    at += static_cast<DWORD>(text.GetLength()) + 1;
  }
}
}  // namespace

TableHost::~TableHost() = default;
CWnd* TableHost::GetActiveChildFrame() { return nullptr; }
CWnd* TableHost::OpenSystemPage(int, int) { return nullptr; }
CWnd* TableHost::OpenDefaultPage(StockUserInfo*) { return nullptr; }
HWND TableHost::GetTradeWindow() { return nullptr; }
CWnd* TableHost::GetCurrentPane(CWnd*) { return nullptr; }
void TableHost::SetCurrentPane(CWnd*, CWnd*) {}
CWnd* TableHost::GetActivePageView(CWnd*) { return nullptr; }
StockUserInfo* TableHost::GetPageStock(CWnd*) { return nullptr; }
bool TableHost::GetPageDisplayRequest(CWnd*, DisplayRequest*) { return false; }
void TableHost::PassPageKey(CWnd*, UINT, const DisplayRequest*) {}

bool TableHost::TakesTableKeys(CWnd*) { return false; }
void TableHost::ShowUserBlock(CWnd*) {}
void TableHost::ShowPageContextMenu(CWnd*, UINT, CPoint) {}
int TableHost::TestViewOption(CWnd*, DWORD) { return 0; }
int TableHost::PageTakesTrendCommand(CWnd*) { return 0; }
bool TableHost::IsOwnPage(CWnd*) { return false; }
int TableHost::GetPaneCount(CWnd*) { return -1; }
void TableHost::ShowStock(CWnd*, StockUserInfo*, const CArray<StockUserInfo*, StockUserInfo*>&, int) {}
void TableHost::ShowTrend(CWnd*, StockUserInfo*) {}
void TableHost::OpenTechAnalysis(CWnd*, StockUserInfo*) {}
CString TableHost::GetPageNameForCommand(UINT, StockUserInfo*) { return ""; }
CWnd* TableHost::OpenPageInFrame(CWnd*, const CString&) { return nullptr; }
void TableHost::SetPageLoading(bool) {}
void TableHost::RefreshPanes(CWnd*) {}

// Appends to the caller's list without clearing it; with null it only counts.
int TableHost::GetFieldSetNames(CStringArray* names) {
  std::vector<char> buffer(kSectionBuffer, 0);
  const DWORD length = GetPrivateProfileSectionNamesA(buffer.data(), kSectionBuffer, FieldSetFile());
  CStringArray found;
  SplitStrings(buffer, length, &found);
  if (names) names->Append(found);
  return static_cast<int>(found.GetSize());
}

int TableHost::FindFieldSet(const char* name, std::vector<FieldSetEntry>* entries) {
  if (!name || !*name) return 0;
  std::vector<char> buffer(kSectionBuffer, 0);
  const DWORD length = GetPrivateProfileSectionA(name, buffer.data(), kSectionBuffer, FieldSetFile());
  CStringArray lines;
  SplitStrings(buffer, length, &lines);
  int count = 0;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const int equals = lines[i].Find('=');
    // A line without an equals sign still counts and yields an empty entry, so the returned number
    // matches the entries added.
    CString values = equals >= 0 ? lines[i].Mid(equals + 1) : CString();
    FieldSetEntry entry;
    int start = 0;
    while (!values.IsEmpty()) {
      // Tokenize skips empty fields, so "5,,7" gives two values and 7 moves up to second place. It
      // sets start to -1 once nothing is left.
      CString value = values.Tokenize(",", start);
      if (start < 0) break;
      value.Trim();
      entry.push_back(value);
    }
    if (entries) entries->push_back(entry);
    ++count;
  }
  return count;
}

void TableHost::ShowMessage(const char* text) { AfxMessageBox(text ? text : ""); }

TableHost& GetTableHost() {
  static TableHost standIn;
  return g_installedTableHost ? *g_installedTableHost : standIn;
}

void InstallTableHost(TableHost* host) { g_installedTableHost = host; }
