// The built-in field groups and column definitions, created once when the
// first grid is constructed. Titles come from the program's string table
// under the column ids (res/grid.rc) unless ColProperty.cfg supplies them.
#include "quotation/grid/ColProperty.h"

namespace {
// Both flag words are already in their final bit positions, so InitColumnDefinitions can OR them
// straight into the group's flags. SetKind and SetOptionBits take unshifted values and don't suit
// these fields.
struct GroupEntry {
  const char* name;
  DWORD kind;
  DWORD options;
};

// The groups in the order of creation.
constexpr GroupEntry kGroups[] = {
    {"股票行情字段", GroupFlags::KindMarket, 0}, {"明细表", GroupFlags::KindMarket, 0},
    {"股票扩展行情", GroupFlags::KindMarket, 0}, {"股本数据", GroupFlags::KindMarket, 0},
    {"财务数据", GroupFlags::KindMarket, 0},     {"期货行情", GroupFlags::KindMarket, 0},
    {"资讯/EMAIL字段", GroupFlags::KindInfo, 0}, {"联动分析", GroupFlags::KindMarket, 0},
    {"自定义", GroupFlags::KindUser, 0},         {"内部使用", GroupFlags::KindInternal, GroupFlags::KeepBuiltInTitles},
};

// A built-in definition whose values differ from the common ones.
struct Special {
  int id;
  int dataFormat;
  int headerFormat;
  int colourIndex;
  int width;
};
// An entry takes effect only for an id that also goes through AddBuiltIn. A -1 leaves that value
// to the constructor of ColProperty; for the data format that means 0x26.
constexpr Special kSpecials[] = {
    {10047, 0x27, -1, -1, 8}, {10058, 0x27, -1, -1, 8}, {10073, 0x26, -1, -1, 8}, {10075, -1, -1, 2, 8},
    {10077, -1, -1, 2, 8},    {11082, -1, -1, -1, 9},   {11083, -1, -1, -1, 9},   {11084, -1, -1, -1, 9},
    {11085, -1, -1, -1, 9},   {11086, -1, -1, -1, 9},   {11087, -1, -1, -1, 9},   {11066, -1, 2, -1, 9},
    {11067, -1, 2, -1, 9},    {11069, -1, 2, -1, 11},   {11068, 0x27, 0, -1, 25}, {11070, 0x27, 2, -1, 25},
};

constexpr int kQuoteIds[] = {10047, 10058, 10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056,
                             10057, 10059, 10060, 10061, 10062, 10063, 10064, 10065, 10066, 10067, 10068,
                             10069, 10070, 10071, 10072, 10073, 10074, 10075, 10076, 10077};
constexpr int kDetailIds[] = {11000, 11001, 11002, 11003, 11004, 11005, 11006, 11007, 11008, 11020,
                              11021, 11022, 11023, 11024, 11025, 11026, 11027, 11028, 11040, 11041,
                              11042, 11043, 11044, 11045, 11046, 11047, 11048, 11049, 11050, 11082,
                              11083, 11084, 11085, 11086, 11087, 11066, 11067, 11069, 11068, 11070};
// Held apart from kDetailIds because FillGroup puts the definitions of 11081 and 11080 in between.
constexpr int kDetailTailIds[] = {11090, 11091, 11092, 11093, 11094};
constexpr int kFieldColumnId = 11080;  // the two-column right-hand grids' 字段 and 数据
constexpr int kDataColumnId = 11081;
// StyleAuto (0x100) plus 0x75 in the header mask byte.
constexpr DWORD kUserAttributes = 0x175;
constexpr DWORD kUserHeaderFormat = 0x26;

// Null means the id takes the common values throughout. The pointer leads into the constant table
// and must not be freed.
const Special* FindSpecial(int id) {
  for (const Special& special : kSpecials)
    if (special.id == id) return &special;
  return nullptr;
}

// The new definition passes to the group and lives until the registry frees it, so nothing is
// deleted here. Cell mask and attributes stay at -1 even for a special entry.
void AddBuiltIn(ColumnGroup* group, const char* name, int id) {
  const Special* special = FindSpecial(id);
  ColProperty* definition = special ? new ColProperty(id, -1, special->dataFormat, -1, special->headerFormat,
                                                      special->colourIndex, special->width)
                                    : new ColProperty(id);
  AddColumnDefinition(group, id, definition, name);
}

// Both ends are included: 10102 to 10127 makes 26 definitions.
void AddRange(ColumnGroup* group, const char* name, int first, int last) {
  for (int id = first; id <= last; ++id) AddBuiltIn(group, name, id);
}

// The array is taken by reference so that its length comes with it; a plain pointer could not
// drive the range loop.
template <size_t N>
void AddList(ColumnGroup* group, const char* name, const int (&ids)[N]) {
  for (int id : ids) AddBuiltIn(group, name, id);
}

// The name is wrapped in a CString so that == compares the text and not two addresses. A name
// without a branch, such as "内部使用", leaves its group as it was created.
void FillGroup(ColumnGroup* group, const char* name) {
  const CString group_name(name);
  if (group_name == "股票行情字段") {
    AddList(group, name, kQuoteIds);
  } else if (group_name == "明细表") {
    AddList(group, name, kDetailIds);
    // These two go in by the raw call, which is not given the group name. 11080 also asks for data
    // format 0x24 in place of the default 0x26.
    SetColumnDefinitionRaw(group, kDataColumnId, new ColProperty(kDataColumnId));
    SetColumnDefinitionRaw(group, kFieldColumnId, new ColProperty(kFieldColumnId, -1, 0x24));
    AddList(group, name, kDetailTailIds);
  } else if (group_name == "股票扩展行情") {
    AddRange(group, name, 10102, 10127);
  } else if (group_name == "股本数据") {
    AddRange(group, name, 11151, 11159);
  } else if (group_name == "财务数据") {
    AddRange(group, name, 11172, 11199);
  } else if (group_name == "期货行情") {
    // Two ranges, since 10162 to 10169 get no definition here.
    AddRange(group, name, 10152, 10161);
    AddRange(group, name, 10170, 10191);
  } else if (group_name == "资讯/EMAIL字段") {
    AddRange(group, name, 11726, 11748);
  } else if (group_name == "联动分析") {
    AddRange(group, name, 11223, 11271);
  } else if (group_name == "自定义") {
    // 11324 to 11523 gives 200 slots, each with its own attributes and header format in place of
    // the defaults.
    for (int id = ColumnId::FirstUserColumn; id <= ColumnId::LastUserColumn; ++id)
      AddColumnDefinition(group, id, new ColProperty(id, -1, -1, kUserAttributes, kUserHeaderFormat, -1, 8), name);
  }
}
}  // namespace

void InitColumnDefinitions() {
  // Makes repeated calls harmless: once any group is registered, nothing is built a second time.
  if (!ColumnRegistryIsEmpty()) return;
  for (const GroupEntry& entry : kGroups) {
    ColumnGroup* group = CreateColumnGroup();
    // For "自定义" this gives 0x10000 | 0x300 = 0x10300. Flags and registration come before the fill,
    // so definitions are added to a group that already has its kind and its name.
    group->flags = GroupFlags::StoredInFile | entry.kind | entry.options;
    RegisterColumnGroup(entry.name, group);
    FillGroup(group, entry.name);
  }
}
