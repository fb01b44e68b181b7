// The column registry: definitions, field groups, ColProperty.cfg and the
// header items of table columns.
#include "quotation/grid/ColProperty.h"

#include <cstdlib>
#include <map>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
// Must stay equal to the name of the range 11525 to 11724 below, since it serves as the file
// section for definitions that GetColProperty makes itself.
constexpr char kInternalGroup[] = "内部使用";
constexpr char kFileName[] = "ColProperty.cfg";
constexpr int kFieldCount = 7;
// In file order: cell mask, data format, attributes, header format, colour index and width.
// SaveColProperty writes them in this order.
constexpr int kNumberFields = 6;
constexpr int kInternalWidth = 12;
// Widths are kept in a signed char, which holds no more than 127.
constexpr int kMaxWidth = 127;
constexpr int kUndefinedWidth = 7;
constexpr int kValueSize = 1024;

using GroupMap = CMap<CString, LPCSTR, ColumnGroup*, ColumnGroup*>;

// Frees the groups and their definitions, saving nothing.
void DeleteGroups(GroupMap& groups) {
  POSITION pos = groups.GetStartPosition();
  while (pos) {
    CString name;
    ColumnGroup* group = nullptr;
    groups.GetNextAssoc(pos, name, group);
    POSITION inner = group->GetStartPosition();
    while (inner) {
      WORD id;
      ColProperty* definition;
      group->GetNextAssoc(inner, id, definition);
      delete definition;
    }
    delete group;
  }
  // The freed pointers must not stay in the map, which is also used through Groups().
  groups.RemoveAll();
}

// The registry owns its groups: what the program has not freed when it
// ends goes with the registry.
struct GroupRegistry {
  GroupMap groups;
  ~GroupRegistry() { DeleteGroups(groups); }
};

// Built on first use, so groups can be registered while other static objects are still being set
// up.
GroupMap& Groups() {
  static GroupRegistry registry;
  return registry.groups;
}

struct GroupRange {
  int first, last;
  const char* name;
};
// Both ends belong to a range. Some ids between ranges, such as 10100, 10151 and 11171, have no
// group. The names serve both as keys of the registry and as sections of the file, so changing one
// cuts the link to the stored definitions.
constexpr GroupRange kGroupRanges[] = {
    {10000, 10099, "股票行情字段"},   {10101, 10150, "股票扩展行情"}, {10152, 10201, "期货行情"},
    {11000, 11150, "明细表"},         {11151, 11170, "股本数据"},     {11172, 11221, "财务数据"},
    {11223, 11322, "联动分析"},       {11324, 11523, "自定义"},       {11525, 11724, "内部使用"},
    {11726, 11755, "资讯/EMAIL字段"},
};

// Succeeds when the text starts with a number, whatever follows it: "12abc" gives 12. Without any
// digits it returns false.
bool ParseInteger(const CString& text, long* value) {
  const char* begin = text;
  char* end = nullptr;
  *value = std::strtol(begin, &end, 10);
  return end != begin;
}

// The value of a ColProperty.cfg line: the last six fields are the numbers,
// everything before them the title (which may itself hold ";").
bool ParseStoredDefinition(const CString& value, CString* title, long numbers[kNumberFields]) {
  // Filled from the right, so separators[0] is the last ";" and separators[5] the one that ends
  // the title. "A;B;1;2;3;4;5;12" gives the title "A;B" and the numbers 1, 2, 3, 4, 5 and 12.
  int separators[kNumberFields];
  int found = 0;
  for (int i = value.GetLength() - 1; i >= 0 && found < kNumberFields; --i)
    if (value[i] == ';') separators[found++] = i;
  // With fewer than six separators the line is refused before title or numbers are written.
  if (found < kNumberFields) return false;
  *title = value.Left(separators[kNumberFields - 1]);
  for (int field = 0; field < kNumberFields; ++field) {
    // A field runs from after its own separator to the next one, and the last field to the end of
    // the text.
    const int start = separators[kNumberFields - 1 - field] + 1;
    const int end = field + 1 < kNumberFields ? separators[kNumberFields - 2 - field] : value.GetLength();
    long number = 0;
    if (!ParseInteger(value.Mid(start, end - start), &number)) number = 0;  // non-numeric reads as 0
    numbers[field] = number;
  }
  return true;
}

bool IsFixedStoredGroup(ColumnGroup* group) { return group && (group->flags & GroupFlags::StoredInFile); }
}  // namespace

// The title starts as the id in digits, which AddColumnDefinition can later exchange for the
// program string of that number. A -1 for mask or format becomes the default at once, while -1 for
// attributes or header format stays until a ColumnItem is made.
ColProperty::ColProperty(int id, int mask, int format, int attrs, int header, int colour, int w)
    : title(),
      cellMask(mask == -1 ? kDefaultColumnMask : static_cast<DWORD>(mask)),
      dataFormat(format == -1 ? kDefaultCellFormat : static_cast<DWORD>(format)),
      attributes(static_cast<DWORD>(attrs)),
      headerFormat(static_cast<DWORD>(header)),
      colourIndex(colour),
      width(static_cast<signed char>(w)),
      savedWidth(static_cast<signed char>(w)) {
  title.Format("%d", id);
}

// Sets both widths, so a later RestoreColWidth returns to this one, and clears the colour index.
void ColProperty::Assign(const CString& text, int mask, int format, int attrs, int header, int w) {
  title = text;
  cellMask = mask == -1 ? kDefaultColumnMask : static_cast<DWORD>(mask);
  dataFormat = format == -1 ? kDefaultCellFormat : static_cast<DWORD>(format);
  attributes = static_cast<DWORD>(attrs);
  headerFormat = static_cast<DWORD>(header);
  colourIndex = -1;
  width = savedWidth = static_cast<signed char>(w);
}

// Gives an empty string when the resource has no such id. Texts longer than 511 characters are cut
// to fit the buffer.
CString LoadProgramString(UINT id) {
  char buffer[512] = {0};
  if (::LoadString(AfxGetResourceHandle(), id, buffer, sizeof(buffer)) <= 0) return "";
  return buffer;
}

CString GetColPropertyFile() { return GetSystemPath(FolderKind::Setting) + kFileName; }

// Ids outside the ranges give an empty name, which FindColumnGroup answers with null.
CString GetColumnGroupName(int id) {
  for (const GroupRange& range : kGroupRanges)
    if (id >= range.first && id <= range.last) return range.name;
  return "";
}

ColumnGroup* FindColumnGroup(const CString& name) {
  ColumnGroup* group = nullptr;
  if (name.IsEmpty() || !Groups().Lookup(name, group)) return nullptr;
  return group;
}

ColumnGroup* GetColumnGroupOfId(int id) { return FindColumnGroup(GetColumnGroupName(id)); }

// The registry takes over the group and frees it later. A call with an empty name or a null group
// is ignored. Registering the same group again keeps it, because only a different one is deleted.
void RegisterColumnGroup(const CString& name, ColumnGroup* group) {
  if (name.IsEmpty() || !group) return;
  ColumnGroup* old = nullptr;
  if (Groups().Lookup(name, old) && old != group) {
    // the group it replaces goes with its definitions
    POSITION pos = old->GetStartPosition();
    while (pos) {
      WORD id;
      ColProperty* definition;
      old->GetNextAssoc(pos, id, definition);
      delete definition;
    }
    delete old;
  }
  Groups()[name] = group;
}

ColumnGroup* CreateColumnGroup() { return new ColumnGroup; }

// The group takes over the definition, unless one of the two is null. The group's flags must be
// set before this call, as they decide whether the file is read and whether its titles count.
void AddColumnDefinition(ColumnGroup* group, int id, ColProperty* definition, const CString& groupName) {
  if (!group || !definition) return;
  bool fromFile = false;
  if (group->flags & GroupFlags::StoredInFile) {
    char buffer[kValueSize] = {0};
    CString key;
    key.Format("%d", id);
    ::GetPrivateProfileString(groupName, key, "", buffer, sizeof(buffer), GetColPropertyFile());
    CString title;
    long numbers[kNumberFields];
    // A missing key reads as an empty text; that and a line that does not parse both leave the
    // built-in values in place.
    if (buffer[0] && ParseStoredDefinition(buffer, &title, numbers)) {
      fromFile = true;
      if (!(group->flags & GroupFlags::KeepBuiltInTitles)) definition->title = title;
      definition->cellMask = static_cast<DWORD>(numbers[0]);
      definition->dataFormat = static_cast<DWORD>(numbers[1]);
      definition->attributes = static_cast<DWORD>(numbers[2]);
      definition->headerFormat = static_cast<DWORD>(numbers[3]);
      definition->colourIndex = static_cast<int>(numbers[4]);
      // A width the file cannot mean keeps the built-in one.
      if (numbers[5] >= 1 && numbers[5] <= kMaxWidth) definition->width = static_cast<signed char>(numbers[5]);
      // RestoreColWidth then goes back to the width read from the file.
      definition->savedWidth = definition->width;
    }
  }
  if (!fromFile) {
    long number = 0;
    // A title that begins with a number is taken as the id of a program string: "10047" loads
    // string 10047. If there is no such string the title stays as it is.
    if (ParseInteger(definition->title, &number)) {
      const CString text = LoadProgramString(static_cast<UINT>(number));
      if (!text.IsEmpty()) definition->title = text;
    }
  }
  ColProperty* old = nullptr;
  // The replaced definition is freed here, but adding the same object a second time must not free
  // it.
  if (group->Lookup(static_cast<WORD>(id), old) && old != definition) delete old;
  group->SetAt(static_cast<WORD>(id), definition);
}

void SetColumnDefinitionRaw(ColumnGroup* group, int id, ColProperty* definition) {
  if (!group) return;
  ColProperty* old = nullptr;
  if (!group->Lookup(static_cast<WORD>(id), old)) {
    group->SetAt(static_cast<WORD>(id), definition);
    return;
  }
  delete old;
  group->RemoveKey(static_cast<WORD>(id));
  delete definition;  // not entered: the caller handed it over
}

// Looks the id up in its group. Only groups of the internal kind get a missing definition made on
// the spot; for other groups, and for ids without a registered group, the result is null.
ColProperty* GetColProperty(int id) {
  const CString name = GetColumnGroupName(id);
  ColumnGroup* group = FindColumnGroup(name);
  if (!group) return nullptr;
  ColProperty* definition = nullptr;
  if (group->Lookup(static_cast<WORD>(id), definition)) return definition;
  if ((group->flags & GroupFlags::KindMask) != GroupFlags::KindInternal) return nullptr;
  // Attributes and header format are left at -1, to be filled in by the first ColumnItem of this
  // id.
  definition = new ColProperty(id, -1, -1, -1, -1, -1, kInternalWidth);
  // May change the title to a program string or take stored values from the file. The pointer
  // stays good, since the group now owns this very object.
  AddColumnDefinition(group, id, definition, kInternalGroup);
  return definition;
}

CString GetColTitle(int id) {
  ColProperty* definition = GetColProperty(id);
  return definition ? definition->title : CString("无");
}

// Asks the group directly, because GetColProperty would create the missing definition in an
// internal group.
bool HasColumnDefinition(int id) {
  ColumnGroup* group = GetColumnGroupOfId(id);
  ColProperty* definition = nullptr;
  return group && group->Lookup(static_cast<WORD>(id), definition);
}

// Points into the shared definition, so writing through it affects every column of this id. The
// pointer holds only until the definition is replaced or removed.
DWORD* GetColAttributesPtr(int id) {
  ColProperty* definition = GetColProperty(id);
  return definition ? &definition->attributes : nullptr;
}

DWORD* GetColHeaderFormatPtr(int id) {
  ColProperty* definition = GetColProperty(id);
  return definition ? &definition->headerFormat : nullptr;
}

// An undefined column gets a reference to the default value instead of null; GetColDataFormatPtr
// does the same.
DWORD* GetColCellMaskPtr(int id) {
  ColProperty* definition = GetColProperty(id);
  return definition ? &definition->cellMask : MakeDefaultColorRef(kDefaultColumnMask);
}

DWORD* GetColDataFormatPtr(int id) {
  ColProperty* definition = GetColProperty(id);
  return definition ? &definition->dataFormat : MakeDefaultColorRef(kDefaultCellFormat);
}

// Builds the value from two separate choices, style and type, joined with the default mask. Id
// 11001 gets underline and number, 11020 automatic style and text, and 11068 automatic style with
// a horizontal bar in place of a type.
DWORD GetDefaultAttributes(int id) {
  DWORD style = ColumnAttr::StyleAuto;
  switch (id) {
    case 10048:
    case 10049:
    case 10053:
    case 10054:
    case 10055:
    case 10056:
    case 11001:
    case 11003:
    case 11004:
    case 11042:
    case 11043:
    case 11061:
    case 11066:
      style = ColumnAttr::StyleUnderline;
      break;
    case 10050:
      style = 0x600;
      break;
    case 10057:
    case 11002:
    case 11007:
      style = 0xC00;
      break;
    default:
      if (id >= 11021 && id <= 11028) style = ColumnAttr::StyleUnderline;
      break;
  }
  DWORD type = ColumnAttr::TypeNumber;
  switch (id) {
    case 10047:
    case 11000:
    case 11020:
    case 11040:
    case 11060:
      type = ColumnAttr::TypeText;
      break;
    case 11068:
      type = ColumnAttr::HorzBar;
      break;
    default:
      break;
  }
  return style | kDefaultColumnMask | type;
}

int GetColWidth(ColumnItem* item) {
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  return definition ? definition->width : kUndefinedWidth;
}

// Undoes width changes made since the definition was set, loaded or last saved. Returns null when
// the item has no definition.
ColProperty* RestoreColWidth(ColumnItem* item) {
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  if (definition) definition->width = definition->savedWidth;
  return definition;
}

// Saving also makes the current width the one RestoreColWidth returns to. A null section or file
// stands for the group's name and the standard file.
void SaveColProperty(int id, ColProperty* definition, const char* section, const char* file) {
  if (!definition) return;
  definition->savedWidth = definition->width;
  const CString sectionName = section ? CString(section) : GetColumnGroupName(id);
  const CString path = file ? CString(file) : GetColPropertyFile();
  CString key, value;
  key.Format("%d", id);
  // The order must match what AddColumnDefinition reads back. The flags are written as signed
  // numbers so that strtol with its 32-bit long can return every bit: 0xFFFFFFFF is written as -1
  // and cast back on reading.
  value.Format("%s;%i;%i;%i;%i;%i;%i", (LPCSTR)definition->title, static_cast<int>(definition->cellMask),
               static_cast<int>(definition->dataFormat), static_cast<int>(definition->attributes),
               static_cast<int>(definition->headerFormat), definition->colourIndex,
               static_cast<int>(definition->width));
  ::WritePrivateProfileString(sectionName, key, value, path);
}

// Works only for groups kept in the file and removes the entry there as well as in memory.
// ColumnItems of this id point into the definition, so none may be in use afterwards.
bool RemoveColumnDefinition(int id) {
  const CString name = GetColumnGroupName(id);
  ColumnGroup* group = FindColumnGroup(name);
  if (!group || group->IsEmpty() || !(group->flags & GroupFlags::StoredInFile)) return false;
  ColProperty* definition = nullptr;
  if (!group->Lookup(static_cast<WORD>(id), definition)) return false;
  CString key;
  key.Format("%d", id);
  ::WritePrivateProfileString(name, key, nullptr, GetColPropertyFile());
  delete definition;
  group->RemoveKey(static_cast<WORD>(id));
  return true;
}

// A nonzero argument writes the definitions of groups kept in the file before they are freed.
// Pointers into definitions are invalid afterwards, ColumnItems' included.
void FreeColumnGroups(int save) {
  auto& groups = Groups();
  POSITION pos = groups.GetStartPosition();
  while (pos) {
    CString name;
    ColumnGroup* group = nullptr;
    groups.GetNextAssoc(pos, name, group);
    // Definitions are written in id order so the file reads the same each time.
    std::map<WORD, ColProperty*> ordered;
    POSITION inner = group->GetStartPosition();
    while (inner) {
      WORD id;
      ColProperty* definition;
      group->GetNextAssoc(inner, id, definition);
      ordered[id] = definition;
    }
    for (auto& entry : ordered) {
      // Saving has to come before the delete on the next line, as it reads the definition.
      if (save && IsFixedStoredGroup(group)) SaveColProperty(entry.first, entry.second, name, nullptr);
      delete entry.second;
    }
    delete group;
  }
  // Leaves an empty registry that can be filled again and gives the destructor nothing to free
  // twice.
  groups.RemoveAll();
}

bool ColumnRegistryIsEmpty() { return Groups().IsEmpty(); }

// ---- ColumnItem ----

ColumnItem::ColumnItem(int id) : columnId(static_cast<WORD>(id)) {
  property = GetColProperty(id);
  m_propertyLooked = true;
  if (property) {
    // Points at the shared definition, so all columns of this id have the same attributes. Without
    // a definition the item uses its own field and notes that in ownerBits: 1 for the mask, 2 for
    // the format.
    maskRef = &property->attributes;
  } else {
    m_ownMask = static_cast<DWORD>(-1);
    maskRef = &m_ownMask;
    ownerBits |= 1;
  }
  // The value -1 means not yet decided. The default is written through the reference, so a shared
  // definition keeps it for later items and for saving.
  if (*maskRef == static_cast<DWORD>(-1)) *maskRef = GetDefaultAttributes(id);
  if (property) {
    formatRef = &property->headerFormat;
  } else {
    m_ownFormat = static_cast<DWORD>(-1);
    formatRef = &m_ownFormat;
    ownerBits |= 2;
  }
  if (*formatRef == static_cast<DWORD>(-1)) *formatRef = kDefaultHeaderFormat;
  text = GetColTitle(id);
  textColorRef = nullptr;  // the shared colour items of the scheme; none of their own here
  backColorRef = nullptr;
  // Like the references to m_ownMask and m_ownFormat, this is the item's own address, so the item
  // must not move while they are in use.
  data = reinterpret_cast<DWORD_PTR>(this);
}

ColumnItem::~ColumnItem() = default;

// The flag records that the lookup was made, so that a null result is not looked up again each
// time.
ColProperty* ColumnItem::GetProperty() {
  if (!m_propertyLooked) {
    property = GetColProperty(columnId);
    m_propertyLooked = true;
  }
  return property;
}

// Reads the definition each time, so a changed title shows at once; the text taken at construction
// serves only without a definition.
CString ColumnItem::GetTitle() { return GetProperty() ? property->title : text; }

DWORD ColumnItem::GetCellMask() { return GetProperty() ? property->cellMask : kDefaultColumnMask; }

DWORD ColumnItem::GetDataFormat() { return GetProperty() ? property->dataFormat : kDefaultCellFormat; }

DWORD* ColumnItem::GetDataFormatRef() {
  return GetProperty() ? &property->dataFormat : MakeDefaultColorRef(kDefaultCellFormat);
}

// With dataRows the format goes to the data cells of every column of this id, and is dropped if
// there is no definition. Otherwise it sets the header format through formatRef, which is shared
// too when a definition exists.
void ColumnItem::SetDataFormat(DWORD value, bool dataRows) {
  if (dataRows) {
    if (GetProperty()) property->dataFormat = value;
  } else if (formatRef) {
    *formatRef = value;
  }
}
