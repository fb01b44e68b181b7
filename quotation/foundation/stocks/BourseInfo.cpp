// The bourse table, kind queries, trend point conversions and kind command ids.
#include "quotation/foundation/stocks/BourseInfo.h"

#include <string.h>

#include <map>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr short SectionEnd = -1;
constexpr int SnapDistance = 10;
constexpr int MinutesPerDay = 1440;
constexpr int ClockModulus = 2459;
constexpr int PseudoKindFirstSlot = 30;

struct PseudoKind {
  short type;
  const char* name;
  uint32_t commandId;
};
const PseudoKind PseudoKinds[] = {
    {0x1140, "所有指数", 26707}, {0x1141, "所有A股", 26708},   {0x1142, "所有B股", 26709},
    {0x1143, "所有债券", 26710}, {0x1144, "所有基金 ", 26711}, {0x114A, "所有权证 ", 26712},
};
constexpr int PseudoKindCount = (int)(sizeof PseudoKinds / sizeof PseudoKinds[0]);

// Keys are the bourse types widened as signed values.
// Never destroyed: the records live as long as the program (FreeAllBourseInfo
// frees them where a caller wants that), and a map torn down at exit would
// leave them unreachable while exit-time code may still look a market up.
std::map<long, CQVBourseInfo*>& Table() {
  static auto* table = new std::map<long, CQVBourseInfo*>;
  return *table;
}

// Sign-extends the type, so keys must be built from the signed 16-bit value: 0x8100 becomes
// -32512, not 33024, and such types come before the positive ones in table order.
long TableKey(short type) { return (long)type; }

// An index outside the received kinds falls back to slot 0, so the result is null only when the
// bourse is unknown. Slots from kindCount on, where the pseudo kinds sit, are therefore not
// reached this way.
KindRecord* KindOf(short type, CQVBourseInfo** bourse = nullptr) {
  CQVBourseInfo* record = GetBourseInfoOfType(type);
  if (bourse) *bourse = record;
  if (!record) return nullptr;
  int index = GetKindIndex(type);
  if (index < 0 || index >= record->kindCount) index = 0;
  return &record->kinds[index];
}

// Open and close are minutes of the day, so 570 to 690 (9:30 to 11:30) gives 120. Call it only for
// a pair that SectionUsed accepts, since -1 is an end mark and not a time.
int UsedSectionLength(const KindRecord& kind, int section) {
  return kind.sections[section * 2 + 1] - kind.sections[section * 2];
}

bool SectionUsed(const KindRecord& kind, int section) {
  return kind.sections[section * 2] != SectionEnd && kind.sections[section * 2 + 1] != SectionEnd;
}

// No separator is inserted, so the folder text has to end with one. The number is the signed
// decimal market type: 0x1100 with "fen" gives "4352.fen".
CString FolderFileName(int folderKind, const CQVBourseInfo* record, const char* extension) {
  CString path;
  path.Format("%s%i.%s", GetSystemPath(folderKind).GetString(), (int)record->marketType, extension);
  return path;
}

}  // namespace

// ---------------------------------------------------------------- the table

CQVBourseInfo* GetBourseInfo(short type) {
  auto& table = Table();
  auto found = table.find(TableKey(type));
  if (found != table.end()) return found->second;
  // Without a record for the exact type, one stored under the bare market class answers instead.
  found = table.find(TableKey((short)GetMarketClass(type)));
  return found != table.end() ? found->second : nullptr;
}

CQVBourseInfo* GetBourseInfoOfType(short type) { return GetBourseInfo((short)GetMarketBourse(type)); }

int AddBourseInfo(CQVBourseInfo* record) {
  if (!record || record->marketType == 0) return 0;
  // a market the table holds already keeps its record: the caller keeps
  // (and frees) the one it gave
  return Table().emplace(TableKey(record->marketType), record).second ? 1 : 0;
}

int RemoveBourseInfo(short type) {
  auto& table = Table();
  auto found = table.find(TableKey((short)GetMarketBourse(type)));
  if (found == table.end()) return 0;
  CQVBourseInfo* record = found->second;
  // Erased before the delete, so the table never holds a freed record. Pointers handed out earlier
  // by lookups or AllBourseInfo become invalid here.
  table.erase(found);
  record->ClearStocks();
  delete record;
  return 1;
}

void CreateSpecialBourses() {
  for (uint16_t type : {Bourse::Blocks, Bourse::Reserved}) {
    CQVBourseInfo* record = new CQVBourseInfo((short)type);
    // The map is indexed only after a successful add, so operator[] finds an existing entry. When
    // the market is already listed, the new record is dropped and the old one stays, which makes
    // repeated calls harmless.
    if (!AddBourseInfo(record) || Table()[TableKey((short)type)] != record) delete record;
  }
}

void FreeAllBourseInfo() {
  auto& table = Table();
  for (auto& entry : table) {
    entry.second->ClearStocks();
    delete entry.second;
  }
  table.clear();
}

std::vector<CQVBourseInfo*> AllBourseInfo() {
  std::vector<CQVBourseInfo*> records;
  for (auto& entry : Table()) records.push_back(entry.second);
  return records;
}

// Merges the class's types into the caller's array in ascending signed order. Entries already
// there stay and count in the result, and equal types are not filtered out.
int CollectBourseTypes(uint16_t marketClass, CDWordArray& types) {
  for (auto& entry : Table()) {
    short key = (short)entry.first;
    if (GetMarketClass(key) != marketClass) continue;
    INT_PTR at = 0;
    while (at < types.GetSize() && (short)types[at] <= key) ++at;
    // Widened through uint16_t to keep the upper half of the DWORD zero; the search above casts
    // back to short to compare with the sign.
    types.InsertAt(at, (DWORD)(uint16_t)key);
  }
  return (int)types.GetSize();
}

// Inserts by ascending market type into whatever the caller's list already holds. The search also
// stops at a null entry, so a record may be placed in front of one. The table keeps ownership of
// the records.
int CollectMarketStocks(uint16_t marketClass, std::vector<CQVBourseInfo*>& records) {
  for (auto& entry : Table()) {
    CQVBourseInfo* record = entry.second;
    if (GetMarketClass(record->marketType) != marketClass) continue;
    auto at = records.begin();
    while (at != records.end() && *at && (*at)->marketType <= record->marketType) ++at;
    records.insert(at, record);
  }
  return (int)records.size();
}

// ---------------------------------------------------------------- kinds

KindRecord* GetKindInfo(short type) { return KindOf(type); }

int GetKindStockCount(short type) {
  CQVBourseInfo* record = GetBourseInfoOfType(type);
  if (!record) return 0;
  int index = GetKindIndex(type);
  int count = record->kindCount;
  // The slot limit guards the read of the name. A slot with a blank name is answered with the last
  // received kind.
  if (count > 0 && index < KindSlotCount && record->kinds[index].name[0] == 0)
    return record->kinds[count - 1].stockCount;
  if (index >= count) {
    if (count <= 0) return 0;
    const KindRecord& last = record->kinds[count - 1];
    // An index past the kinds stands for the whole bourse: from the first kind's start to the last
    // kind's end. With kinds starting at 0 and a last kind of 100 instruments at 900, the result
    // is 1000.
    return last.firstIndex + last.stockCount - record->kinds[0].firstIndex;
  }
  return record->kinds[index].stockCount;
}

int GetKindFirstIndex(short type) {
  CQVBourseInfo* record = GetBourseInfoOfType(type);
  if (!record) return 0;
  int index = GetKindIndex(type);
  int count = record->kindCount;
  if (index >= count) index = 0;
  if (count > 0 && record->kinds[index].name[0] == 0) return record->kinds[count - 1].firstIndex;
  return record->kinds[index].firstIndex;
}

int GetKindPriceUnit(short type) {
  KindRecord* kind = KindOf(type);
  if (!kind) return 1;
  // Never returns 0, so callers can divide by it: a stored 1234 with unit 100 is 12.34.
  return kind->priceUnit == 0 ? 1 : kind->priceUnit;
}

int GetPriceUnit(const CodeInfo* key) { return key ? GetKindPriceUnit(key->type) : 1; }

int GetTrendPointCount(short type) {
  if (type == 0) return 0;
  KindRecord* kind = KindOf(type);
  // One more than the minutes because both the opening and the closing minute are points: 240
  // trading minutes give 241.
  return kind ? kind->totalMinutes + 1 : 0;
}

short GetTrendPointCount16(short type) { return (short)GetTrendPointCount(type); }

int GetKindElapsedMinutes(short type) {
  KindRecord* kind = KindOf(type);
  return kind ? kind->elapsedMinutes : 0;
}

short* GetKindSections(short type, int& count) {
  KindRecord* kind = KindOf(type);
  if (!kind) return nullptr;
  // Counts open/close pairs, so the returned array holds twice as many shorts. It points into the
  // record itself and lives as long as that does; for an unknown bourse count is left unchanged.
  count = SectionCount;
  return kind->sections;
}

// ---------------------------------------------------------------- times

CTime MakeClampedTime(int year, int month, int day, int hour, int minute, int second, int daylight) {
  if (day < 1 || day > 31) day = 1;
  if (month < 1 || month > 12) month = 1;
  if (year < 1970 || year > 2038) year = CTime::GetCurrentTime().GetYear();
  // Hour 24 becomes 0:00 of the same date; the day is not advanced.
  if (hour == 24) hour = 0;
  try {
    return CTime(year, month, day, hour, minute, second, daylight);
  } catch (CException* error) {
    // MFC exceptions are thrown as pointers and must be deleted by the catcher. CTime(0) tells the
    // caller that no valid time could be built.
    error->Delete();
    return CTime(0);
  }
}

int MinuteIndexToTime(CTime& time, short type, int index, int snap) {
  CQVBourseInfo* record = nullptr;
  KindRecord* kind = KindOf(type, &record);
  if (!kind) return 0;
  // Snapping moves the last few points to the close: with 240 minutes, 231 becomes 240 while 230
  // stays.
  if (snap && index > kind->totalMinutes - SnapDistance) index = kind->totalMinutes;
  int passed = 0, minute = -1, lastClose = -1;
  for (int section = 0; section < SectionCount && SectionUsed(*kind, section); ++section) {
    int length = UsedSectionLength(*kind, section);
    // The end is exclusive, so a point on a break belongs to the next opening. With sections
    // 570-690 and 780-900, index 120 gives 780 (13:00), not 690.
    if (index >= passed && index < passed + length) {
      minute = index - passed + kind->sections[section * 2];
      break;
    }
    passed += length;
    lastClose = kind->sections[section * 2 + 1];
  }
  // The point just after the last section has no minute of its own and takes that section's close:
  // index 240 in the same example gives 900 (15:00).
  if (minute < 0 && index == passed && lastClose >= 0) minute = lastClose;
  if (minute < 0) return 0;
  int date = record->date;
  // The trading date is split by digits, 20240315 into 2024, 3 and 15, and used for every point.
  // On the paths that return 0, time is left unchanged.
  time = MakeClampedTime(date / 10000, date / 100 % 100, date % 100, minute / 60, minute % 60, 0, -1);
  return 1;
}

int TimeToMinuteIndex(short type, int hhmm) {
  KindRecord* kind = KindOf(type);
  if (!kind) return -1;
  int clock = hhmm % ClockModulus;
  int minute = clock / 100 * 60 + clock % 100;
  int passed = 0;
  for (int section = 0; section < SectionCount && SectionUsed(*kind, section); ++section) {
    int open = kind->sections[section * 2], close = kind->sections[section * 2 + 1];
    // Both ends count, so a break's close and next open share one point: with 570-690 and 780-900,
    // 1130 gives 120 and 1300 gives 0 + 120 = 120.
    if (open <= minute && minute <= close) return passed + minute - open;
    passed += close - open;
  }
  return -1;
}

int IndexToMinuteOfDay(int index, int& dayShift, const KindRecord* kind) {
  if (!kind) return 0;
  // Only ever set to 0 here, and left as it was when there is no kind.
  dayShift = 0;
  int lastClose = 0;
  for (int section = 0; section < SectionCount && SectionUsed(*kind, section); ++section) {
    int length = UsedSectionLength(*kind, section);
    lastClose = kind->sections[section * 2 + 1];
    // The index is reduced section by section until it fits, so 130 over 570-690 and 780-900
    // becomes 10 and gives 790. An index past the end gives the last close.
    if (index < length) return section < SectionCount - 1 ? kind->sections[section * 2] + index : lastClose;
    index -= length;
  }
  return lastClose;
}

int IsEveningBeforeTradingDay(const KindRecord* kind, int minuteOfDay) {
  if (!kind) return 0;
  int midnight = 0;  // the first section after the midnight, 0 for none
  for (int section = 1; section < SectionCount && SectionUsed(*kind, section); ++section)
    if (kind->sections[section * 2] < kind->sections[section * 2 - 2]) {
      midnight = section;
      break;
    }
  for (int section = 0; section < SectionCount && SectionUsed(*kind, section); ++section) {
    const int open = kind->sections[section * 2], close = kind->sections[section * 2 + 1];
    // A section such as 1260-150 runs over midnight itself: minute 1300 is its evening part, while
    // minute 100 already belongs to the trading day.
    if (open > close && minuteOfDay >= open) return 1;
    if (section < midnight && open <= close && minuteOfDay >= open && minuteOfDay <= close) return 1;
  }
  return 0;
}

// Uses just the first two sections. Unlike MinuteIndexToTime, a point on the break stays at the
// first close: with 570-690 and 780-900, index 120 gives 690 and 121 gives 781.
int TrendIndexToMinute(short type, int index, int& dayRoll) {
  KindRecord* kind = KindOf(type);
  if (!kind) return 0;
  int firstOpen = kind->sections[0], firstClose = kind->sections[1];
  int secondOpen = kind->sections[2], secondClose = kind->sections[3];
  int minute = index + firstOpen;
  if (minute > firstClose) {
    minute = minute - firstClose + secondOpen;
    if (minute > secondClose) minute = secondClose;
    // Set only when the first section ends at midnight and never cleared, so the caller must
    // initialise it.
    if (firstClose == MinutesPerDay) dayRoll = 1;
  }
  return minute;
}

// ---------------------------------------------------------------- command ids

int GetKindCommandBase(short type) {
  switch (GetMarketClass(type)) {
    case MarketClass::Stocks:
      return 26637;
    case MarketClass::HongKong:
      return 26717;
    case MarketClass::Futures:
      return 26576;
    case MarketClass::Foreign:
      return 26837;
    case MarketClass::Gold:
      return 27037;
    case MarketClass::Forex:
      return 26937;
    default:
      return -1;
  }
}

// Numbering runs on through all markets of the class in table order, which keeps the ids distinct:
// from 26637, a market with five used slots takes 26637 to 26641 and the next starts at 26642. Ids
// change when kinds or markets do, so they should not be stored.
void AssignKindCommandIds(short type) {
  int next = GetKindCommandBase(type);
  uint16_t marketClass = GetMarketClass(type);
  for (auto& entry : Table()) {
    CQVBourseInfo* record = entry.second;
    if (GetMarketClass(record->marketType) != marketClass) continue;
    memset(record->kindCommandIds, 0, sizeof record->kindCommandIds);
    for (int slot = 0; slot < KindSlotCount; ++slot)
      if (record->kindNames[slot][0] != 0 || record->kinds[slot].stockCount > 0)
        record->kindCommandIds[slot] = (uint32_t)next++;
  }
}

int GetKindCommandId(const CQVBourseInfo* record, short kindType) {
  if (!record) return -1;
  bool shanghai = GetMarketBourse(record->marketType) == Bourse::Shanghai;
  // Shanghai's pseudo kinds lie beyond kindCount, so all its slots are searched; other bourses
  // stop at the received kinds.
  int slots = shanghai ? KindSlotCount : record->kindCount;
  for (int slot = 0; slot < slots && slot < KindSlotCount; ++slot) {
    const KindRecord& kind = record->kinds[slot];
    bool valid = kind.stockCount > 0 || kind.type != 0;
    if (valid && kind.type == kindType) return (int)record->kindCommandIds[slot];
  }
  return -1;
}

int FindKindCommandId(uint16_t bourse, uint16_t kindBits) {
  for (auto& entry : Table()) {
    if (GetMarketBourse(entry.second->marketType) != bourse) continue;
    int id = GetKindCommandId(entry.second, (short)(bourse | kindBits));
    if (id != -1) return id;
  }
  return -1;
}

// The reverse of GetKindCommandId, but stricter: a received kind without instruments is not found.
int GetKindTypeOfCommand(int id, const CQVBourseInfo* record) {
  if (!record) return -1;
  bool shanghai = GetMarketBourse(record->marketType) == Bourse::Shanghai;
  for (int slot = 0; slot < KindSlotCount; ++slot) {
    const KindRecord& kind = record->kinds[slot];
    // Slots beyond the received kinds hold the pseudo kinds, which have no
    // instruments of their own.
    bool valid = slot < record->kindCount ? kind.stockCount > 0 : shanghai && kind.type != 0;
    if (valid && record->kindCommandIds[slot] == (uint32_t)id) return kind.type;
  }
  return -1;
}

int FindKindTypeOfCommand(int id) {
  for (auto& entry : Table()) {
    int type = GetKindTypeOfCommand(id, entry.second);
    if (type != -1) return type;
  }
  return -1;
}

// ---------------------------------------------------------------- pseudo kinds

namespace {

int SetupPseudoKinds(CQVBourseInfo* record) {
  // The slots of the pseudo kinds must not hold received kinds.
  if (record->kindCount > PseudoKindFirstSlot) return 0;
  for (int i = 0; i < PseudoKindCount; ++i) {
    int slot = PseudoKindFirstSlot + i;
    record->kinds[slot].type = PseudoKinds[i].type;
    SetFixedText(record->kindNames[slot], sizeof record->kindNames[slot], PseudoKinds[i].name);
    // Fixed ids; a later AssignKindCommandIds would renumber these slots, because their names mark
    // them as used. kindCount is not raised for them.
    record->kindCommandIds[slot] = PseudoKinds[i].commandId;
  }
  return 1;
}

int AppendFundKind(CQVBourseInfo* record, short type) {
  bool shanghai = GetMarketBourse(type) == Bourse::Shanghai;
  // Shanghai's fund kind must stay below the pseudo kinds' slots. At least two kinds are needed
  // because kind 1 serves as the template. Each successful call appends another kind.
  int limit = shanghai ? PseudoKindFirstSlot : KindSlotCount;
  if (record->kindCount < 2 || record->kindCount >= limit) return 0;
  const char* prefix = shanghai ? "500" : "184";
  int slot = record->kindCount;
  KindRecord& fund = record->kinds[slot];
  // Copying kind 1 brings along its sections, price unit and decimals; only the type, the range
  // and the text in kindNames are replaced.
  fund = record->kinds[1];
  fund.type = (short)(type | 4);
  fund.firstIndex = 0;
  fund.stockCount = 0;
  SetFixedText(record->kindNames[slot], sizeof record->kindNames[slot], shanghai ? "上海基金" : "深圳基金");
  record->kindCount++;
  bool matched = false;
  for (int position = record->kinds[1].firstIndex; position < record->stockCount; ++position) {
    StockUserInfo* stock = record->GetStock(position);
    if (!stock) continue;
    if (strncasecmp(stock->codeInfo.code, prefix, 3) == 0) {
      if (!matched) fund.firstIndex = (uint16_t)position;
      matched = true;
      stock->codeInfo.type = fund.type;
      fund.stockCount++;
    } else if (matched) {
      // A kind is a first index plus a count, so only the first unbroken run of matching codes can
      // belong to it. Empty places in the list are skipped and do not end the run.
      break;
    }
  }
  return 1;
}

}  // namespace

int SetupAllKinds(short type) {
  uint16_t kind = (uint16_t)type;
  if (kind == 0x1140) {
    CQVBourseInfo* record = GetBourseInfoOfType((short)Bourse::Shanghai);
    if (!record || !record->stocks) return 0;
    return SetupPseudoKinds(record);
  }
  if (kind == Bourse::Shanghai || kind == Bourse::Shenzhen) {
    CQVBourseInfo* record = GetBourseInfoOfType(type);
    if (!record || !record->stocks) return 0;
    return AppendFundKind(record, type);
  }
  // Tells a type without any such setup apart from a setup that failed, which gives 0.
  return -1;
}

// ---------------------------------------------------------------- minute files

CString GetMinuteFilePath(const CQVBourseInfo* record, const char* extension) {
  return record ? FolderFileName(FolderKind::FenshiDat, record, extension) : CString();
}

int RemoveStaleMinuteFile(const CQVBourseInfo* record) {
  if (!record) return 0;
  CString path = GetMinuteFilePath(record, "fen");
  int fileDate = 0;
  CFile file;
  // A file that cannot be opened, such as a missing one, leaves nothing to do and counts as
  // success.
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 1;
  // The second 32-bit word of the head is the date. A file too short for the head keeps date 0 and
  // is deleted as stale unless the record's date is 0 too.
  if (file.GetLength() > 15) {
    uint32_t head[4] = {};
    if (file.Read(head, sizeof head) == sizeof head) fileDate = (int)head[1];
  }
  // Closed before the deletion, since Windows refuses to delete a file through this open handle's
  // sharing mode.
  file.Close();
  if (fileDate != record->date) DeleteFile(path);
  return 1;
}

CString GetMarketFilePath(const CQVBourseInfo* record, const char* extension) {
  return record ? FolderFileName(FolderKind::InitDat, record, extension) : CString();
}
