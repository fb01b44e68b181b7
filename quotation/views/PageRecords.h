#pragma once
// Page records of the market program: `PageInfo` (name, page id, keyboard
// abbreviation, menus, the instruments a page opens for, sizes and save
// behaviour), the fixed table of system pages whose names are reserved,
// and the registry of the view classes a page file may name. The table and
// the registry are built on first use and kept to the end of the process.
// Main thread only.
#include <afx.h>
#include <stdint.h>

#include <vector>

struct CRuntimeClass;

namespace pages {

// Page ids: a page the user composed (it has a ".qte" file named after the
// page), the technical-analysis page, and the invalid id.
constexpr int32_t ComposedPageId = 26043;
constexpr int32_t TechnicalAnalysisPageId = -1;
constexpr int32_t InvalidPageId = 0;
// The market quote page that File New opens.
constexpr int32_t MarketQuotePageId = 26201;
// The report-analysis page the analysis reports open.
constexpr int32_t ReportAnalysisPageId = 26024;

extern const char* const TechnicalAnalysisName;  // "技术分析"
extern const char* const PageFileSuffix;         // ".qte"
// The folder under `SelfDir` whose page files win on a small screen.
extern const char* const SmallScreenFolder;  // "800_600\\"

}  // namespace pages

// One page record. Fields in their stored order; the ini keys are those of
// `CQVPageInfoSetting`.
class PageInfo {
 public:
  PageInfo() = default;

  // Every field except the fixed tab name.
  void CopyFrom(const PageInfo& other);
  // Every field; a null record copies nothing.
  void Assign(const PageInfo* other);

  // The open types: code-type masks from a text of ","-separated decimal
  // numbers; the number of entries.
  int SetOpenTypes(const CString& text);
  // Empties the list and appends `value` when it is not 0.
  void SetOpenType(int32_t value);
  void CopyOpenTypes(const PageInfo& other) { openTypes = other.openTypes; }

  // True when the list is empty or some entry matches the code type in all
  // of its market bits (0xF000), kind bits (0x0F00) and low byte, each
  // field of the entry either 0 or equal.
  bool AcceptsCodeType(uint16_t codeType) const;

  // `SelfDir` + name + suffix; on a screen at most 800 pixels wide the
  // file of the "800_600" folder when it exists.
  CString GetPageFilePath(const char* suffix) const;
  // The same with the screen size given.
  CString GetPageFilePath(const char* suffix, bool smallScreen) const;
  int32_t GetPageId() const { return pageId; }

  std::vector<int32_t> openTypes;
  int32_t pageId = pages::ComposedPageId;
  CString name;
  CString hotKey;
  CString description;
  int32_t menuId = 0;
  int32_t mainMenuId = 0;
  int32_t toolBarId = 0;
  int32_t showInMainMenu = 1;
  CString openCodes;
  int32_t fixedSplitSizes = 0;
  int32_t autoZoom = 1;
  int32_t group = 0;
  int32_t protectedPage = 0;
  int32_t pageStyles = 0xFFFF;
  int32_t minWidth = 600;
  int32_t minHeight = 400;
  CString fixedTabName;
  CString quoteCategoryName;
};

// ---- system pages

// True when a system page has the name, ignoring case. With `list` the
// text becomes "以下为系统页面名称:\r\n" followed by every system page as
// "   (%2i)、%s\r\n", whether or not the name matched.
bool IsSystemPageName(const CString& name, CString* list = nullptr);
bool HasSystemPageName(const PageInfo& record);
// The id of the system page named so once the file extension is dropped
// ("综合报价.qte" → 27189); 0 when none.
int32_t FindSystemPageId(const CString& name);
// The name of a system page; empty when the id is none.
CString GetSystemPageName(int32_t id);

// ---- view classes a page file names

// The names a page file may name for a hosted view ("CViewQuote",
// "CViewReport", "CViewMulti", "CViewMenuPage", "CViewDetail",
// "CViewReportAnalysis", "CQVSplitViewBase", "CViewRight").
bool IsRegisteredViewName(const char* className);
// The view classes install their run-time class under their name as they
// are built; an unknown name, or a name whose class is not installed, is
// refused (false).
bool RegisterViewClass(CRuntimeClass* runtimeClass);
// The class of that exact (case-sensitive) name, or null.
CRuntimeClass* GetViewClass(const char* className);
