/*
 * Reads, checks, writes and deletes page records kept as ini sections, one per page name. System
 * page names are recognised before the file is touched; other names go through ReadKeys and then
 * IsValidRecord, which ties a composed page to its page file. Searching by instrument and
 * registering hot keys walk the sections in file order and read each through ReadPageInfo. Links
 * to the rest of the program run through one shared set of callbacks, each tested before its call.
 * The default and activation page settings live in a separate profile file.
 */
#include "quotation/views/PageInfoSetting.h"

#include <string.h>

#include <memory>

#include "quotation/foundation/config/WindowStyle.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr int InfoSelfDirKind = 5;
// Bounds the list of section names, in characters; names that do not fit are cut off by the system
// call.
constexpr int IniSectionBuffer = 65536;
// Groups whose records cannot be deleted.
constexpr int32_t FirstProtectedGroup = 1;
constexpr int32_t LastProtectedGroup = 20;
// A reference group of 2 looks for pages of group 1 too.
constexpr int32_t SharedGroup = 2;

// These strings are the key names in the saved file. Changing one makes existing files read as if
// the value were missing, and the default in ReadKeys applies.
const char* const KeyHotKey = "快键";
const char* const KeyDescription = "描述";
const char* const KeyPageId = "页面ID";
const char* const KeyMenuId = "菜单ID";
const char* const KeyMainMenuId = "主菜单ID";
const char* const KeyToolBarId = "工具条ID";
const char* const KeyShowInMainMenu = "在主菜单里显示";
const char* const KeyOpenCodes = "打开代码";
const char* const KeyOpenTypes = "打开类型";
const char* const KeyFixedSplitSizes = "不允许改变窗口大小";
const char* const KeyAutoZoom = "自动缩放";
const char* const KeyGroup = "所属组别";
const char* const KeyProtected = "不可覆盖";
const char* const KeyPageStyles = "适用风格";
const char* const KeyMinWidth = "最小宽度";
const char* const KeyMinHeight = "最小高度";
const char* const KeyFixedTabName = "固定分类页签名称";
const char* const NewDescription = "New";

const char* const ProfileSection = "页面";
const char* const KeyDefaultPage = "缺省页面";
const char* const KeyActivatePage = "激活页面";
const char* const FallbackDefaultPage = "报价";

// Starts with empty callbacks, so the store works before anything is installed.
PageStoreServices& Services() {
  static PageStoreServices services;
  return services;
}

CString PageInfoProfileFile() { return GetSettingFilePath("Orionel.ini"); }

}  // namespace

CQVPageInfoSetting::CQVPageInfoSetting(const char* path) {
  fileName = path && *path ? CString(path) : GetSystemPath(InfoSelfDirKind) + "页面设置.cfg";
}

std::vector<CString> CQVPageInfoSetting::SectionNames() {
  std::vector<char> buffer(IniSectionBuffer, 0);
  DWORD length = GetPrivateProfileSectionNamesA(buffer.data(), IniSectionBuffer, GetFileName());
  std::vector<CString> names;
  // The names lie one after another, each ended by a zero, with an extra zero at the end. For "A"
  // and "BC" the length is 5 and `at` goes 0, 2, 5, which ends the loop.
  for (DWORD at = 0; at < length && buffer[at];) {
    names.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(strlen(&buffer[at])) + 1;
  }
  return names;
}

// A missing key takes the default given here. A missing section therefore reads as a composed
// page, and whether it is valid then depends on its page file alone.
void CQVPageInfoSetting::ReadKeys(const CString& name, PageInfo& record) {
  const char* section = name;
  record.name = name;
  record.SetOpenTypes(ReadString(section, KeyOpenTypes));
  record.pageId = ReadInt(section, KeyPageId, pages::ComposedPageId);
  record.hotKey = ReadString(section, KeyHotKey);
  record.description = ReadString(section, KeyDescription);
  record.menuId = ReadInt(section, KeyMenuId, 0);
  record.mainMenuId = ReadInt(section, KeyMainMenuId, 0);
  record.toolBarId = ReadInt(section, KeyToolBarId, 0);
  record.showInMainMenu = ReadInt(section, KeyShowInMainMenu, 1);
  record.openCodes = ReadString(section, KeyOpenCodes);
  record.fixedSplitSizes = ReadInt(section, KeyFixedSplitSizes, 0);
  record.autoZoom = ReadInt(section, KeyAutoZoom, 1);
  record.group = ReadInt(section, KeyGroup, 0);
  record.protectedPage = ReadInt(section, KeyProtected, 0);
  record.pageStyles = ReadInt(section, KeyPageStyles, 0xFFFF);
  record.minWidth = ReadInt(section, KeyMinWidth, 600);
  record.minHeight = ReadInt(section, KeyMinHeight, 400);
  record.fixedTabName = ReadString(section, KeyFixedTabName);
}

bool CQVPageInfoSetting::IsValidRecord(const PageInfo& record) {
  // A composed page is valid only while its page file can be found; the others just need an id
  // other than InvalidPageId.
  if (record.pageId == pages::ComposedPageId)
    return GetFileAttributes(record.GetPageFilePath(pages::PageFileSuffix)) != INVALID_FILE_ATTRIBUTES;
  return record.pageId != pages::InvalidPageId;
}

int CQVPageInfoSetting::ReadPageInfo(const CString& name, PageInfo& record) {
  if (name.IsEmpty()) return PageRead::Invalid;
  int32_t systemId = FindSystemPageId(name);
  if (systemId != 0) {
    // Only these three fields are set for a system page; the rest keep what the caller passed in,
    // so pass a fresh record.
    record.name = name;
    record.pageId = systemId;
    record.showInMainMenu = 0;
    return PageRead::SystemPage;
  }
  // The record is filled even when it turns out invalid, and DeletePage relies on that for the
  // name and group.
  ReadKeys(name, record);
  if (!IsValidRecord(record)) {
    CString text;
    text.Format("页面记录无效: %s (%s)", (const char*)name, (const char*)GetFileName());
    WriteRunLog(text);
    return PageRead::Invalid;
  }
  return PageRead::UserPage;
}

int CQVPageInfoSetting::ReadSavedPageInfo(const CString& name, PageInfo& record) {
  ReadKeys(name, record);
  // Validity is tested before the description, so an invalid record described "New" gives Invalid.
  if (!IsValidRecord(record)) return PageRead::Invalid;
  return record.description == NewDescription ? PageRead::SystemPage : PageRead::UserPage;
}

bool CQVPageInfoSetting::DeleteInvalidPage(const CString& name) {
  if (name.IsEmpty() || FindSystemPageId(name) != 0) return false;
  PageInfo record;
  // ReadKeys is used instead of ReadPageInfo so that the check adds no entry to the run log.
  // DeletePageInfo may still refuse because of the group.
  ReadKeys(name, record);
  if (IsValidRecord(record)) return false;
  return DeletePageInfo(record);
}

// The group, open types, menu ids and minimum sizes are not among these keys, so changes to them
// in the record are not saved by either caller.
void CQVPageInfoSetting::WriteSavedKeys(const PageInfo& record, const CString& section) {
  WriteString(section, KeyHotKey, record.hotKey);
  WriteString(section, KeyDescription, record.description);
  WriteInt(section, KeyPageId, record.pageId);
  WriteInt(section, KeyProtected, record.protectedPage);
  WriteString(section, KeyFixedTabName, record.fixedTabName);
  WriteInt(section, KeyFixedSplitSizes, record.fixedSplitSizes);
}

bool CQVPageInfoSetting::WritePageInfoAs(const PageInfo* record, const CString& section) {
  // The record needs a name of its own although the keys go to `section`.
  if (!record || section.IsEmpty() || record->name.IsEmpty() || record->protectedPage) return false;
  WriteSavedKeys(*record, section);
  return true;
}

bool CQVPageInfoSetting::WritePageInfo(const PageInfo* record, bool force) {
  if (!record || record->name.IsEmpty()) return false;
  if (!force && record->protectedPage) return false;
  WriteSavedKeys(*record, record->name);
  WriteString(record->name, KeyOpenCodes, record->openCodes);
  return true;
}

bool CQVPageInfoSetting::WritePageKey(const char* key, const char* value, const PageInfo* record) {
  // Without a record the active page's is used; if that is missing too, nothing is written.
  if (!record && Services().activePage) record = Services().activePage();
  if (!record || record->name.IsEmpty()) return false;
  return WriteString(record->name, key, value) != FALSE;
}

int CQVPageInfoSetting::ReadPageList(const char* key, CStringArray& out, const PageInfo* record) {
  // The list is cleared before any check, so a return of 0 also leaves it empty.
  out.RemoveAll();
  if (!record && Services().activePage) record = Services().activePage();
  if (!record || record->name.IsEmpty()) return 0;
  CString text = ReadString(record->name, key);
  if (text.IsEmpty()) return 0;
  int start = 0;
  // Empty parts are kept: "A,,B" is cut at 1 and 2 and gives "A", "" and "B", count 3. A trailing
  // comma adds an empty last part.
  for (;;) {
    int comma = text.Find(',', start);
    out.Add(text.Mid(start, (comma < 0 ? text.GetLength() : comma) - start));
    if (comma < 0) break;
    start = comma + 1;
  }
  return static_cast<int>(out.GetSize());
}

int CQVPageInfoSetting::IsUserPage(const PageInfo& record) {
  if (IsSystemPageName(record.name)) return -1;
  for (const CString& section : SectionNames())
    if (section.CompareNoCase(record.name) == 0) return 1;
  return 0;
}

// Groups 1 and 20 themselves are refused, while group 0 can be deleted. The page file goes first
// and its result is not needed, so a page that has already lost its file still loses its section.
bool CQVPageInfoSetting::DeletePageInfo(const PageInfo& record) {
  if (record.group >= FirstProtectedGroup && record.group <= LastProtectedGroup) return false;
  DeleteFile(record.GetPageFilePath(pages::PageFileSuffix));
  // A null key makes the call remove the whole section.
  if (!record.name.IsEmpty()) WritePrivateProfileStringA(record.name, nullptr, nullptr, GetFileName());
  return true;
}

bool CQVPageInfoSetting::DeletePage(const CString& name) {
  if (name.IsEmpty()) return false;
  PageInfo record;
  ReadPageInfo(name, record);  // an invalid record is deleted as asked
  return DeletePageInfo(record);
}

bool CQVPageInfoSetting::FindPageForCode(const CodeInfo& code, PageInfo& out, const PageInfo* reference) {
  // Group 7 in the reference searches group 7; no reference, group 0 or group 2 all search group
  // 1.
  int32_t wanted = reference && reference->group >= 1 ? reference->group : 1;
  if (wanted == SharedGroup) wanted = 1;
  CString codeText = FixedText(code.code, sizeof code.code);
  for (const CString& section : SectionNames()) {
    PageInfo record;
    if (ReadPageInfo(section, record) == PageRead::Invalid || record.group != wanted) continue;
    if (Services().acceptsStyle && !Services().acceptsStyle(record.pageStyles)) continue;
    // An empty code is kept out because searching for an empty text would succeed in a non-empty
    // code list. Such an instrument can still match by its type.
    bool listed = !codeText.IsEmpty() && record.openCodes.Find(codeText) >= 0;
    if (listed || record.AcceptsCodeType(static_cast<uint16_t>(code.type))) {
      // The first match in file order wins, and `out` is untouched when there is none.
      out = record;
      return true;
    }
  }
  return false;
}

void CQVPageInfoSetting::RegisterPageHotKeys(const PageInfo* record, bool remove) {
  auto& registrar = Services().registerHotKey;
  if (!registrar) return;
  // A single record is handed over as it is, without a validity check; the walk over the file
  // takes valid user pages only.
  if (record) {
    if (!record->hotKey.IsEmpty()) registrar(record->hotKey, record->name, remove);
    return;
  }
  for (const CString& section : SectionNames()) {
    PageInfo page;
    if (ReadPageInfo(section, page) == PageRead::UserPage && !page.hotKey.IsEmpty())
      registrar(page.hotKey, page.name, remove);
  }
}

// The static pointer owns the store, so callers must not delete what they get.
CQVPageInfoSetting* GetPageInfoSetting() {
  static std::unique_ptr<CQVPageInfoSetting> setting(new CQVPageInfoSetting());
  return setting.get();
}

CQVPageInfoSetting* GetLastPageSetSetting() {
  static std::unique_ptr<CQVPageInfoSetting> setting(
      new CQVPageInfoSetting(GetSystemPath(InfoSelfDirKind) + "LastPageSet.cfg"));
  return setting.get();
}

// Replaces all three callbacks together; one left empty in `services` is switched off.
void InstallPageStoreServices(PageStoreServices services) { Services() = std::move(services); }

CString GetDefaultPageName() {
  char buffer[512] = {0};
  GetPrivateProfileStringA(ProfileSection, KeyDefaultPage, "", buffer, sizeof buffer, PageInfoProfileFile());
  // An empty or missing profile value falls through to the window style's default page, and an
  // empty one there to the fixed name.
  if (buffer[0]) return buffer;
  PageStyle style;
  if (GetWindowStyleConfig()->LoadCurrentPageStyle(style) && !style.defaultPage.IsEmpty()) return style.defaultPage;
  return FallbackDefaultPage;
}

void SetDefaultPageName(const CString& name) {
  WritePrivateProfileStringA(ProfileSection, KeyDefaultPage, name, PageInfoProfileFile());
}

int GetActivatePage() {
  return static_cast<int>(GetPrivateProfileIntA(ProfileSection, KeyActivatePage, 1, PageInfoProfileFile()));
}

void SetActivatePage(int value) {
  CString text;
  // Stored as decimal text, the form GetActivatePage reads back as a number.
  text.Format("%d", value);
  WritePrivateProfileStringA(ProfileSection, KeyActivatePage, text, PageInfoProfileFile());
}
