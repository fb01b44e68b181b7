#pragma once
// The store of page records: "页面设置.cfg" in `SelfDir`, one ini section
// per page named after it (and, over another file, the last page set). It
// reads and writes records, checks that a composed page still has its
// page file, deletes pages with their files, finds the page that suits an
// instrument, and hands the pages' keyboard abbreviations to the formula
// library's keyboard wizard. Reading never deletes: a record found invalid
// is reported and stays until `DeleteInvalidPage` is asked for.
// Main thread only.
#include <afx.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/PageRecords.h"

// Results of reading a record.
namespace PageRead {
constexpr int Invalid = 0;
constexpr int UserPage = 1;
constexpr int SystemPage = -1;  // ReadSavedPageInfo: a record described "New"
}  // namespace PageRead

class CQVPageInfoSetting : public siteconfig::CQVConfigBase {
 public:
  // The file; an empty path means `SelfDir` + "页面设置.cfg".
  explicit CQVPageInfoSetting(const char* path = nullptr);

  // Reads the record of a page: -1 for a system page (name, id, not in the
  // main menu; the file is not read), 1 for a valid user page, 0 for an
  // empty name or an invalid record (a composed page without its page file,
  // any other page with id 0). An invalid record is written to the run log.
  int ReadPageInfo(const CString& name, PageInfo& record);
  // Reads every key without the system-page test: 1, -1 when the
  // description is "New", 0 when invalid.
  int ReadSavedPageInfo(const CString& name, PageInfo& record);
  // Removes the section and page file of a page whose record reads invalid;
  // false when the page is valid or protected by its group.
  bool DeleteInvalidPage(const CString& name);

  // Writes the saved keys ("快键", "描述", "页面ID", "不可覆盖",
  // "固定分类页签名称", "不允许改变窗口大小", "打开代码"); false without a
  // record or name, or when not forced and the record is protected.
  bool WritePageInfo(const PageInfo* record, bool force);
  // The first six of those keys into another section, never forced.
  bool WritePageInfoAs(const PageInfo* record, const CString& section);
  // One text key in the record's section; without a record, in the section
  // of the page the active frame shows (none: false).
  bool WritePageKey(const char* key, const char* value, const PageInfo* record);
  // The ","-separated parts of a key of the record's section; the count.
  int ReadPageList(const char* key, CStringArray& out, const PageInfo* record);
  // -1 for a system page name, 1 when the file has its section, else 0.
  int IsUserPage(const PageInfo& record);
  // Removes the page file and the section; refused for groups 1 to 20.
  bool DeletePageInfo(const PageInfo& record);
  // Reads the page's record and deletes it when the read gives non-zero.
  bool DeletePage(const CString& name);
  // The first page of the wanted group, of an accepted style, that opens
  // for the instrument: its code in the open codes, or its type accepted.
  bool FindPageForCode(const CodeInfo& code, PageInfo& out, const PageInfo* reference);
  // Hands one record's abbreviation (or those of every valid page) to the
  // keyboard wizard: `remove` takes it away again.
  void RegisterPageHotKeys(const PageInfo* record, bool remove = false);

  // The section names of the file in file order.
  std::vector<CString> SectionNames();

 private:
  void ReadKeys(const CString& name, PageInfo& record);
  void WriteSavedKeys(const PageInfo& record, const CString& section);
  bool IsValidRecord(const PageInfo& record);
};

// The process-wide store of page records, made on first use.
CQVPageInfoSetting* GetPageInfoSetting();
// The last page set: `SelfDir` + "LastPageSet.cfg", made on first use.
CQVPageInfoSetting* GetLastPageSetSetting();

// What the page store needs of the program: the page the active frame
// shows (null without one), whether a page style is current, and the
// keyboard wizard. The shell installs them; without them there is no page,
// every style is accepted and nothing is registered.
struct PageStoreServices {
  std::function<const PageInfo*()> activePage;
  std::function<bool(int32_t styles)> acceptsStyle;
  // (abbreviation, page name, remove)
  std::function<void(const CString&, const CString&, bool)> registerHotKey;
};
void InstallPageStoreServices(PageStoreServices services);

// The profile values of section "页面" of the application's profile.
// "缺省页面"; empty: the current window style's default page, else "报价".
CString GetDefaultPageName();
void SetDefaultPageName(const CString& name);
// "激活页面", 1 by default.
int GetActivatePage();
void SetActivatePage(int value);
