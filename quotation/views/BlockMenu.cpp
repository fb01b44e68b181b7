/*
 * Fills menus with the names of the user's and the system's blocks and turns a chosen command id
 * back into a name. No table links ids to names: building and resolving each read the lists again
 * and count through them in the same order, so a change to the order or the counting must be made
 * in both. System ids run on from one section of block.def to the next. Resolving counts from
 * UserBlocks and SystemBlocks only, and can also fill a display request from the report tab
 * settings.
 */
#include "quotation/views/BlockMenu.h"

#include <stdlib.h>
#include <string.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/helpers/SystemPaths.h"

using namespace blockmenu;

namespace {

constexpr const char* SkinnedSeparator = "无";
constexpr UINT NewColumn = MF_MENUBREAK | MF_MENUBARBREAK;

void AppendSeparator(HMENU menu, bool skinned) {
  ::AppendMenu(menu, MF_SEPARATOR, 0, skinned ? SkinnedSeparator : nullptr);
}

// The system sections of block.def in file order, the user section left out.
void SystemSections(CStringArray& sections) {
  CStringArray all;
  CPublicData::GetIniSectionKeys(nullptr, all, CPublicData::GetBlockDefPath(true), nullptr);
  // File order is kept because the ids are counted through the sections in this order.
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i] != UserSection) sections.Add(all[i]);
}

void SectionKeys(const CString& section, CStringArray& keys) {
  CPublicData::GetIniSectionKeys(section, keys, CPublicData::GetBlockDefPath(true), nullptr);
}

// Appends the keys as items from `id`, a new column every 20 items from the
// 21st on; the number appended.
int AppendKeys(HMENU menu, const CStringArray& keys, UINT id, const char* check) {
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    UINT flags = MF_STRING;
    if (i > 0 && i % ColumnLength == 0) flags |= NewColumn;
    // Names match without regard to case; a null or empty check marks nothing.
    if (check && *check && keys[i].CompareNoCase(check) == 0) flags |= MF_CHECKED;
    ::AppendMenu(menu, flags, id + static_cast<UINT>(i), keys[i]);
  }
  return static_cast<int>(keys.GetSize());
}

}  // namespace

// firstId chooses both the list and the first id; alternate moves the ids only for UserBlocks and
// SystemBlocks, not for the two ToAdd ranges. Returns the number of block items, and 0 with the
// menu untouched for a null menu, another firstId or an empty list.
int BuildBlockMenu(CMenu* menu, UINT firstId, const char* check, bool alternate, const char* section, bool skinned) {
  HMENU handle = menu ? menu->GetSafeHmenu() : nullptr;
  if (!handle) return 0;
  if (firstId == UserBlocks || firstId == UserBlocksToAdd) {
    if (alternate && firstId == UserBlocks) firstId = AlternateUserBlocks;
    CStringArray names;
    GetPublicData()->GetBlockNames(UserKind, &names, nullptr);
    if (names.GetSize() == 0) return 0;
    // Names beyond the limit are dropped from the end, which keeps the ids below firstId +
    // MostUserBlocks.
    if (names.GetSize() > MostUserBlocks) names.SetSize(MostUserBlocks);
    AppendSeparator(handle, skinned);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
      UINT flags = MF_STRING;
      if (check && *check && names[i].CompareNoCase(check) == 0) flags |= MF_CHECKED;
      ::AppendMenu(handle, flags, firstId + static_cast<UINT>(i), names[i]);
    }
    return static_cast<int>(names.GetSize());
  }
  if (firstId != SystemBlocks && firstId != SystemBlocksToAdd) return 0;
  if (alternate && firstId == SystemBlocks) firstId = AlternateSystemBlocks;
  CStringArray sections;
  SystemSections(sections);
  CString wanted = section ? section : "";
  if (!wanted.IsEmpty()) {
    CStringArray keys;
    SectionKeys(wanted, keys);
    // A section without keys falls through to the menu of all sections.
    if (keys.GetSize() > 0) {
      UINT id = firstId;
      // Skips the ids of the sections before the wanted one, so a block has the same id here as in
      // the full menu: after sections of 5 and 3 keys the third starts at firstId + 8.
      for (INT_PTR s = 0; s < sections.GetSize() && sections[s] != wanted; ++s) {
        CStringArray before;
        SectionKeys(sections[s], before);
        id += static_cast<UINT>(before.GetSize());
      }
      AppendSeparator(handle, skinned);
      return AppendKeys(handle, keys, id, check);
    }
  }
  if (sections.GetSize() == 0) return 0;
  AppendSeparator(handle, skinned);
  // This extra command is not counted in the result.
  if (skinned) {
    ::AppendMenu(handle, MF_STRING, SystemBlockItem, "系统板块...");
    AppendSeparator(handle, skinned);
  }
  int appended = 0;
  UINT id = firstId;
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    CStringArray keys;
    SectionKeys(sections[s], keys);
    // Once appended, the pop-up belongs to the parent menu and is destroyed with it.
    HMENU popup = ::CreatePopupMenu();
    AppendKeys(popup, keys, id, check);
    UINT flags = MF_POPUP | MF_STRING;
    // An empty section stays visible but greyed, and uses up no ids.
    if (keys.GetSize() == 0) flags |= MF_GRAYED | MF_DISABLED;
    ::AppendMenu(handle, flags, reinterpret_cast<UINT_PTR>(popup), sections[s]);
    id += static_cast<UINT>(keys.GetSize());
    appended += static_cast<int>(keys.GetSize());
  }
  return appended;
}

// Returns an empty string, with the request untouched, for an unknown kind or an id outside the
// list.
CString ResolveBlockCommand(UINT id, int kind, DisplayRequest* request, const char* tabName) {
  CString name;
  if (kind == UserKind) {
    CStringArray names;
    GetPublicData()->GetBlockNames(UserKind, &names, nullptr);
    // The lower bound is tested first because the unsigned subtraction would wrap around.
    if (id < UserBlocks || id - UserBlocks >= static_cast<UINT>(names.GetSize())) return CString();
    name = names[id - UserBlocks];
  } else if (kind == SystemKind) {
    CStringArray sections;
    SystemSections(sections);
    UINT at = SystemBlocks;
    for (INT_PTR s = 0; s < sections.GetSize() && name.IsEmpty(); ++s) {
      CStringArray keys;
      SectionKeys(sections[s], keys);
      // With sections of 5 and 3 keys, SystemBlocks + 6 misses the first; at then moves on by 5
      // and the id picks index 1 of the second.
      if (id >= at && id - at < static_cast<UINT>(keys.GetSize())) name = keys[id - at];
      at += static_cast<UINT>(keys.GetSize());
    }
    if (name.IsEmpty()) return CString();
  } else {
    return CString();
  }
  if (!request) return name;
  memset(request->name, 0, sizeof request->name);
  // A longer name is cut; the last byte stays zero from the memset.
  strncpy(request->name, name, sizeof request->name - 1);
  CString tab;
  if (tabName && *tabName) tab = tabName;
  else tab.Format("%hx", static_cast<unsigned short>(request->code.type & 0xF000));
  const CString user = GetSettingFilePath("ReportTabUsr.ini");
  const CString plain = GetSettingFilePath("ReportTab.ini");
  CStringArray keys;
  CPublicData::GetIniSectionKeys(tab, keys, user, nullptr);
  // The user's file is used for the whole section as soon as it has any key there; the two files
  // are not merged.
  const CString file = keys.GetSize() > 0 ? user : plain;
  CString value;
  CPublicData::ReadIniString(tab, name, value, file, nullptr);
  if (value.IsEmpty()) CPublicData::ReadIniString(tab, SelfBlock, value, file, nullptr);
  // the third of the value's fields (empty fields count)
  const int first = value.Find(';');
  const int second = first < 0 ? -1 : value.Find(';', first + 1);
  if (second < 0) return name;
  const int third = value.Find(';', second + 1);
  // For "a;b;1100;c" second is 3 and third is 8, so the field is the 4 characters "1100". Without
  // a third semicolon it runs to the end.
  const CString field = value.Mid(second + 1, (third < 0 ? value.GetLength() : third) - second - 1);
  // The field is read as hex; an empty one or one with a comma leaves the type as it was.
  if (!field.IsEmpty() && field.Find(',') < 0) request->code.type = static_cast<short>(strtoul(field, nullptr, 16));
  return name;
}
