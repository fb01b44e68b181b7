/*
 * Holds the table of built-in pages and the register of view classes, and gives page records their
 * copying, their matching against an instrument's code type and their file paths. Lookups of
 * built-in pages scan a constant table and ignore case in names. The class register starts with a
 * fixed set of names that have no class yet; RegisterViewClass fills them in, and GetViewClass
 * gives null for a name until that has happened.
 */
#include "quotation/views/PageRecords.h"

#include <string.h>

#include <map>
#include <string>

#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace pages {
const char* const TechnicalAnalysisName = "技术分析";
const char* const PageFileSuffix = ".qte";
const char* const SmallScreenFolder = "800_600\\";
}  // namespace pages

namespace {

// `GetSystemPath` kind of the folder that holds the user's pages.
constexpr int SelfDirKind = 5;

// The three masks split a 16-bit code type into fields that don't overlap and leave no bit out.
constexpr uint32_t MarketBits = 0xF000;
constexpr uint32_t KindBits = 0x0F00;
constexpr uint32_t LowByte = 0x00FF;

struct SystemPage {
  int32_t id;
  const char* name;
};

// The pages the program always has, keyed by the command and template ids
// that open them.
const SystemPage SystemPages[] = {
    {pages::TechnicalAnalysisPageId, "技术分析"},
    {pages::MarketQuotePageId, "市场报价"},
    {27189, "综合报价"},
    {29867, "多图组合"},
    {30134, "主菜单"},
    {28491, "资料浏览"},
    {28691, "浏览器"},
    {26040, "特色资料浏览"},
    {26023, "明细表"},
    {pages::ReportAnalysisPageId, "报表分析"},
    {26025, "财务分析"},
    {26041, "数据搜索页面"},
    {pages::ComposedPageId, "综合分析"},
    {30649, "财务图示"},
    {29910, "两股对比"},
    {28496, "信息树浏览"},
    {28497, "新拆分框架"},
    {28791, "板块热点追踪"},
};

// Only these names can be registered, so a new view class has to be added here first.
const char* const ViewClassNames[] = {"CViewQuote",       "CViewReport", "CViewMulti",
                                      "CViewMenuPage",    "CViewDetail", "CViewReportAnalysis",
                                      "CQVSplitViewBase", "CViewRight",  "CQVGraphicFinanceView"};

// Built on the first call, so it is ready however early a class registers. A null value means the
// name is known but its class has not been registered.
std::map<std::string, CRuntimeClass*>& ViewClasses() {
  static std::map<std::string, CRuntimeClass*> classes = [] {
    std::map<std::string, CRuntimeClass*> names;
    for (const char* name : ViewClassNames) names[name] = nullptr;
    return names;
  }();
  return classes;
}

// A zero field in the entry matches anything. Entry 0x1200 takes code type 0x1234, since 0x1000
// and 0x0200 agree and the low byte is open; entry 0x1300 fails on the kind.
bool FieldMatches(uint32_t entry, uint32_t codeType, uint32_t mask) {
  return (entry & mask) == 0 || (entry & mask) == (codeType & mask);
}

}  // namespace

// Copies the whole record except fixedTabName, which is saved first and put back; Assign replaces
// that too.
void PageInfo::CopyFrom(const PageInfo& other) {
  CString tab = fixedTabName;
  *this = other;
  fixedTabName = tab;
}

void PageInfo::Assign(const PageInfo* other) {
  if (other) *this = *other;
}

// Empty parts count as 0: "4096," gives the two entries 4096 and 0, because the loop runs once
// more when `start` equals the length. A 0 entry accepts every code type in AcceptsCodeType.
int PageInfo::SetOpenTypes(const CString& text) {
  openTypes.clear();
  if (text.IsEmpty()) return 0;
  int start = 0;
  while (start <= text.GetLength()) {
    int comma = text.Find(',', start);
    int end = comma < 0 ? text.GetLength() : comma;
    CString part = text.Mid(start, end - start);
    openTypes.push_back(static_cast<int32_t>(atoi(part)));
    if (comma < 0) break;
    start = comma + 1;
  }
  return static_cast<int>(openTypes.size());
}

// A value of 0 leaves the list empty, which AcceptsCodeType takes as no restriction.
void PageInfo::SetOpenType(int32_t value) {
  openTypes.clear();
  if (value != 0) openTypes.push_back(value);
}

bool PageInfo::AcceptsCodeType(uint16_t codeType) const {
  if (openTypes.empty()) return true;
  for (int32_t value : openTypes) {
    uint32_t entry = static_cast<uint32_t>(value);
    if (FieldMatches(entry, codeType, MarketBits) && FieldMatches(entry, codeType, KindBits) &&
        FieldMatches(entry, codeType, LowByte))
      return true;
  }
  return false;
}

CString PageInfo::GetPageFilePath(const char* suffix) const { return GetPageFilePath(suffix, IsSmallScreen()); }

CString PageInfo::GetPageFilePath(const char* suffix, bool smallScreen) const {
  CString folder = GetSystemPath(SelfDirKind);
  if (smallScreen) {
    CString small = folder + pages::SmallScreenFolder + name + suffix;
    // The small-screen file is used only if it exists; otherwise the common path is returned,
    // whether or not there is a file.
    if (GetFileAttributes(small) != INVALID_FILE_ATTRIBUTES) return small;
  }
  return folder + name + suffix;
}

bool IsSystemPageName(const CString& name, CString* list) {
  bool found = false;
  if (list) *list = "以下为系统页面名称:\r\n";
  int number = 1;
  for (const SystemPage& page : SystemPages) {
    // With a list wanted, the loop goes on after a match so that the text names all the pages;
    // without one, the first match ends it.
    if (!found && name.CompareNoCase(page.name) == 0) {
      found = true;
      if (!list) return true;
    }
    if (list) {
      CString line;
      line.Format("   (%2i)、%s\r\n", number++, page.name);
      *list += line;
    }
  }
  return found;
}

bool HasSystemPageName(const PageInfo& record) { return IsSystemPageName(record.name); }

int32_t FindSystemPageId(const CString& name) {
  // Cuts at the last dot, so "主菜单.qte" is looked up as "主菜单" and gives 30134. An unknown name
  // gives 0.
  CString bare = name;
  int dot = bare.ReverseFind('.');
  if (dot >= 0) bare = bare.Left(dot);
  for (const SystemPage& page : SystemPages)
    if (bare.CompareNoCase(page.name) == 0) return page.id;
  return 0;
}

CString GetSystemPageName(int32_t id) {
  for (const SystemPage& page : SystemPages)
    if (page.id == id) return page.name;
  return CString();
}

bool IsRegisteredViewName(const char* className) { return className && ViewClasses().count(className) != 0; }

bool RegisterViewClass(CRuntimeClass* runtimeClass) {
  // Checking the name first keeps the subscript below from adding new names to the map.
  // Registering a name again replaces its class.
  if (!runtimeClass || !IsRegisteredViewName(runtimeClass->m_lpszClassName)) return false;
  ViewClasses()[runtimeClass->m_lpszClassName] = runtimeClass;
  return true;
}

CRuntimeClass* GetViewClass(const char* className) {
  if (!className) return nullptr;
  // Null has two causes, an unknown name or a class not yet registered; IsRegisteredViewName tells
  // them apart.
  auto found = ViewClasses().find(className);
  return found == ViewClasses().end() ? nullptr : found->second;
}
