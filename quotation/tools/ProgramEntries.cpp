/*
 * Reads configured external programs from the profile, puts them in a menu, and publishes the main
 * window in the registry. The menu builder walks the command ids and asks the reader for each one;
 * the reader splits the profile text and overwrites the fields of an entry that already carries
 * its defaults. The registry writer is independent of both and shares no state with them.
 */
#include "quotation/tools/ProgramEntries.h"

#include <stdlib.h>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/tools/ToolSupport.h"

namespace {

// Doubles as the filler for absent fields and the mark that IsRunnable tests, so both must use the
// same text.
constexpr char None[] = "无";
constexpr UINT AppTitleString = 57344;

CString ProfileValue(const char* section, const char* key) {
  if (CWinApp* app = AfxGetApp()) return app->GetProfileString(section, key, "");
  // Without an application object the ini file is read directly, and values longer than 1023 bytes
  // are cut.
  char text[1024] = {};
  ::GetPrivateProfileStringA(section, key, "", text, sizeof text, GetSystemPath(FolderKind::Setting) + "Orionel.ini");
  return text;
}

}  // namespace

void ExternalProgramEntry::ApplyDefaults() {
  if (name.IsEmpty()) name = "[无标题]";
  for (CString* text : {&path, &parameters, &number})
    if (text->IsEmpty()) *text = None;
  // A folder already set ends the work here, so the slashes in the path then stay as given.
  if (!folder.IsEmpty()) return;
  path.Replace('/', '\\');
  const int slash = path.ReverseFind('\\');
  const bool drive = path.GetLength() >= 2 && path[1] == ':';
  if (drive && slash >= 0) {
    // "C:/Tools/a.exe" becomes "C:\Tools\a.exe" with folder "C:\Tools\"; a bare "a.exe" gets "无"
    // as its folder.
    folder = path.Left(slash + 1);
  } else if (path.CompareNoCase(None) != 0 && !path.IsEmpty()) {
    folder = None;
  } else {
    path = None;
  }
}

bool ExternalProgramEntry::IsRunnable() const {
  return !name.IsEmpty() && !path.IsEmpty() && name != None && path != None;
}

CString ReadExternalProgram(UINT id, ExternalProgramEntry* entry) {
  if (id < FirstExternalProgram || id > LastExternalProgram) return CString();
  CString key;
  key.Format("%d", id);
  const CString value = ProfileValue(ExternalProgramsSection, key);
  CStringArray parts;
  SplitString(value, ";", parts);
  // Returns before the record is touched.
  if (parts.GetSize() < 2) return CString();
  if (entry) {
    entry->name = parts[0];
    entry->path = parts[1];
    CString* rest[] = {&entry->parameters, &entry->number, &entry->folder};
    // Parts 2, 3 and 4 land in parameters, number and folder; fields without a part keep their
    // earlier values.
    for (INT_PTR i = 2; i < parts.GetSize() && i < 5; ++i) *rest[i - 2] = parts[i];
    if (parts.GetSize() > 5) entry->flags = static_cast<uint32_t>(strtoul(parts[5], nullptr, 10));
  }
  return parts[0];
}

int AppendExternalProgramMenu(CMenu* menu) {
  if (!menu || !::IsMenu(menu->GetSafeHmenu())) return 0;
  int added = 0;
  for (UINT id = FirstExternalProgram; id < LastExternalProgram; ++id) {
    // A fresh entry per id keeps one program's flags from carrying over to the next. The default
    // 48 lacks bit 0x2, so an entry without a flags part is shown.
    ExternalProgramEntry entry;
    const CString name = ReadExternalProgram(id, &entry);
    if (name.IsEmpty() || (entry.flags & 0x2)) continue;
    if (menu->AppendMenu(MF_STRING | MF_BYPOSITION, id, name)) ++added;
  }
  return added;
}

int WriteWindowRegistry(const char* title) {
  char module[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, WindowRegistryKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    HKEY parent = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QvInfo\\", 0, KEY_WRITE, &parent) != ERROR_SUCCESS &&
        ::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QvInfo\\", 0, nullptr, 0, KEY_WRITE, nullptr, &parent,
                          nullptr) != ERROR_SUCCESS)
      return 0;
    // The parent handle is closed whether or not this succeeds.
    const LONG made = ::RegCreateKeyExA(parent, "TesselClient", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    ::RegCloseKey(parent);
    if (made != ERROR_SUCCESS) return 0;
  }
  auto write = [key](const char* name, const CString& text) {
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                     static_cast<DWORD>(text.GetLength()));
  };
  CWnd* main = AfxGetMainWnd();
  CString handle;
  handle.Format("%d", main && main->GetSafeHwnd() ? static_cast<int>(platform::IdOf(main->GetSafeHwnd())) : 0);
  write("Handle", handle);
  write("Name", module);
  int result = 0;
  const CString given = title ? title : "";
  // With an empty title, handle and name are still written, and an earlier "Title" value stays.
  if (!given.IsEmpty()) {
    CString application;
    if (!application.LoadString(AppTitleString)) application = module;
    CString text = application == given ? application : application + " - [" + given + "]";
    write("Title", tools::LeftBytes(text, 260));
    result = 1;
  }
  ::RegCloseKey(key);
  return result;
}
