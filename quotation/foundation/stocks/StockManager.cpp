// Instrument lookups and price rules.
#include "quotation/foundation/stocks/StockManager.h"

#include <string.h>
#include <strings.h>

#include <algorithm>

namespace {

constexpr int ShortCodeLength = 6;
// Byte offsets in the real-time record at which GetStockLotSize reads the lot size; the market
// class and the index test choose between them.
constexpr int IndexLotOffset = 76;
constexpr int StockLotOffset = 104;
constexpr int ContractLotOffset = 52;
constexpr int WarrantKind = 10;
constexpr int ManagerBondKind = 3;

CopyActiveStockHook g_hook = nullptr;

struct MajorIndex {
  int id;
  uint16_t type;
  const char* code;
};
// Several ids share one code, so this table cannot be read backwards; IndexIds names the one id
// that GetIndexId gives for a code.
const MajorIndex MajorIndexes[] = {
    {16, 0x1100, "1B0007"}, {17, 0x1100, "1A0001"}, {18, 0x1100, "1A0001"}, {21, 0x1100, "1A0001"},
    {22, 0x1100, "1A0001"}, {23, 0x1100, "1A0001"}, {34, 0x1100, "1A0001"}, {19, 0x1100, "1A0002"},
    {20, 0x1100, "1A0003"}, {24, 0x1100, "1B0001"}, {25, 0x1200, "2C01  "}, {26, 0x1200, "2A01  "},
    {27, 0x1200, "2A01  "}, {30, 0x1200, "2A01  "}, {31, 0x1200, "2A01  "}, {32, 0x1200, "2A01  "},
    {33, 0x1200, "2A01  "}, {28, 0x1200, "2A02  "}, {29, 0x1200, "2A03  "},
};

struct IndexIdOfCode {
  const char* code;
  int id;
};
const IndexIdOfCode IndexIds[] = {{"1A0001", 18}, {"1A0002", 19}, {"1A0003", 20}, {"2C01", 25},
                                  {"2A01", 27},   {"2A02", 28},   {"2A03", 29}};

struct GoldUnit {
  const char* code;
  int unit;
};
// The first matching prefix wins, so order matters: "AG9999" must stand before "AG999", or it
// would get 1000 instead of 15.
const GoldUnit GoldUnits[] = {{"AU100", 100},  {"AU9999", 100},  {"AU50", 50},   {"AG9999", 15},
                              {"AGTD", 1000},  {"AU9995", 1000}, {"AUTD", 1000}, {"AUTN1", 1000},
                              {"AUTN2", 1000}, {"PT9995", 1000}, {"AUT5", 1000}, {"AG999", 1000}};

// Compares no more bytes than the prefix has, so the code needs no terminator as long as prefixes
// stay within its field.
bool StartsWith(const CodeInfo& key, const char* prefix) { return strncmp(key.code, prefix, strlen(prefix)) == 0; }

// The kind record's own decimals, or 0 when it gives none.
int KindDecimals(short type) {
  // 0 stands for no answer, so callers go on to their class rules even when the kind record itself
  // says 0.
  KindRecord* kind = GetKindInfo(type);
  return kind && kind->decimals > 0 ? kind->decimals : 0;
}

int LowSixteen(const void* record, int offset) {
  int32_t value = 0;
  // Copies four bytes because the field need not be aligned, then drops the upper half: 0x00010064
  // gives 100. The record must reach at least `offset` + 4 bytes.
  memcpy(&value, static_cast<const char*>(record) + offset, 4);
  return (int)(uint16_t)value;
}

bool IsShanghaiWarrant(short type) {
  return GetMarketBourse(type) == Bourse::Shanghai && GetKindNibble(type) == WarrantKind;
}

StockUserInfo* FindInSelected(const char* text, int flags, bool (*accept)(short marketType)) {
  for (CQVBourseInfo* record : AllBourseInfo()) {
    if (!accept(record->marketType)) continue;
    int position = record->FindPosition(text, flags);
    // The first accepted market that knows the text ends the search, even if its place holds no
    // record and the answer is null.
    if (position >= 0) return record->GetStock(position);
  }
  return nullptr;
}

StockUserInfo* StepInKind(const char* text, short type, int flags, int step) {
  StockUserInfo* found = nullptr;
  int start = FindInMarkets(found, text, type, flags);
  CQVBourseInfo* record = GetBourseInfoOfType(type);
  if (start < 0 || !record) return nullptr;
  int first = GetKindFirstIndex(type), count = GetKindStockCount(type);
  // The start must lie inside the kind. With a step of 1 or -1 the walk is then sure to come back
  // to it, which is what ends the loop.
  if (count <= 0 || start < first || start >= first + count) return nullptr;
  int position = start;
  for (;;) {
    position += step;
    // Wraps at both ends. For first 100 and count 3, a step up from 102 goes to 100 and a step
    // down from 100 goes to 102.
    if (position >= first + count) position = first;
    if (position < first) position = first + count - 1;
    if (position == start) return nullptr;
    StockUserInfo* stock = record->GetStock(position);
    if (IsValidStock(stock)) return stock;
  }
}

}  // namespace

void SetDefaultStockHook(CopyActiveStockHook hook) { g_hook = hook; }
CopyActiveStockHook GetDefaultStockHook() { return g_hook; }

// Type 0 searches all markets, otherwise those of the same bourse. A position of 0 or more can
// come with a null `found` when that place is empty, so callers should test both.
int FindInMarkets(StockUserInfo*& found, const char* text, short type, int flags) {
  found = nullptr;
  for (CQVBourseInfo* record : AllBourseInfo()) {
    if (type != 0 && !IsSameBourse(record->marketType, type)) continue;
    int position = record->FindPosition(text, flags);
    if (position >= 0) {
      found = record->GetStock(position);
      return position;
    }
  }
  return -1;
}

StockUserInfo* LookupStock(const char* text, short type, int flags, int useDefault) {
  StockUserInfo* found = nullptr;
  if (FindInMarkets(found, text, type, flags) >= 0) return found;
  // The NoDefault flag overrides `useDefault`.
  if ((flags & FindFlag::NoDefault) || !useDefault) return nullptr;
  return GetDefaultStock();
}

StockUserInfo* FindStock(const char* text, short type, int flags, int useDefault) {
  char code[ShortCodeLength + 1] = {};
  // Cuts the text to six bytes whatever the flags ask for: "6005191" is searched as "600519". A
  // null text becomes an empty one, which no market finds.
  if (text) strncpy(code, text, ShortCodeLength);
  return LookupStock(code, type, flags, useDefault);
}

StockUserInfo* GetStockByCodeInfo(const CodeInfo* key, int useDefault) {
  StockUserInfo* found = nullptr;
  if (key && FindInMarkets(found, key->GetCodeText(), key->type, FindFlag::Code) >= 0) return found;
  return useDefault ? GetDefaultStock() : nullptr;
}

// Copies the code beside the pointer, so RefindNotedEntry can search again after the record itself
// is gone. The note also keeps the list's address, so the list must outlive it.
void NoteListedEntries(std::vector<StockUserInfo*>& list, const std::unordered_set<const StockUserInfo*>& listed,
                       std::vector<NotedStock>& noted) {
  for (size_t i = 0; i < list.size(); i++)
    if (list[i] && listed.count(list[i])) noted.push_back(NotedStock{&list, i, list[i], list[i]->codeInfo});
}

bool RefindNotedEntry(const NotedStock& entry) {
  std::vector<StockUserInfo*>& list = *entry.list;
  // `held` is compared as a pointer and not read through, since its record may have been deleted.
  // A changed entry is left alone.
  if (entry.index >= list.size() || list[entry.index] != entry.held) return false;
  // Without a default, an instrument that has vanished leaves null in its place, and the answer is
  // still true.
  list[entry.index] = GetStockByCodeInfo(&entry.code, 0);
  return true;
}

void NotedList::Note(StockUserInfo* const* entries, size_t size,
                     const std::unordered_set<const StockUserInfo*>& listed) {
  // Remembers all the pointers to detect later changes, but copies codes for listed entries alone.
  // Their indexes are stored in ascending order, on which Refind relies.
  held_.assign(entries, entries + size);
  codes_.clear();
  for (size_t i = 0; i < size; ++i)
    if (entries[i] && listed.count(entries[i])) codes_.emplace_back(i, entries[i]->codeInfo);
  size_ = size;
  rebuilt_ = false;
  gone_.clear();
}

size_t NotedList::Refind(StockUserInfo** entries, size_t size) {
  std::vector<StockUserInfo*> held;
  std::vector<std::pair<size_t, CodeInfo>> codes;
  // Swapping the notes out makes them good for one call; another Refind without a new Note changes
  // nothing and returns `size`.
  held.swap(held_);
  codes.swap(codes_);
  rebuilt_ = false;
  gone_.clear();
  // A list changed since it was noted is not the one the codes describe.
  if (codes.empty() || held.size() != size || !std::equal(held.begin(), held.end(), entries)) return size;
  rebuilt_ = true;
  // Compacts in place; `kept` never passes `i`, so no unread entry is overwritten. If B has
  // vanished from A B C D, the result is A C D, `gone_` holds 1 and the answer is 3. The caller
  // must cut the list to that length.
  size_t kept = 0, next = 0;
  for (size_t i = 0; i < size; ++i) {
    StockUserInfo* stock = entries[i];
    if (next < codes.size() && codes[next].first == i) {
      stock = GetStockByCodeInfo(&codes[next++].second, 0);
      if (!stock) {
        gone_.push_back(i);
        continue;
      }
    }
    entries[kept++] = stock;
  }
  return kept;
}

// Subtracts the removed entries below the index. With 1 and 4 gone, 0 stays 0, 3 becomes 2, 4
// gives -1 and 5 becomes 3.
int NotedList::Follow(int index) const {
  auto above = std::lower_bound(gone_.begin(), gone_.end(), static_cast<size_t>(index));
  if (above != gone_.end() && *above == static_cast<size_t>(index)) return -1;
  return index - static_cast<int>(above - gone_.begin());
}

int NotedList::IndexAfter(int index) const {
  if (!rebuilt_) return index;
  // After a rebuild an index outside the noted list gives -1, unlike in ShiftedIndexAfter.
  return index >= 0 && static_cast<size_t>(index) < size_ ? Follow(index) : -1;
}

// Accepts an index at or past the end, so an end position moves along: of 6 entries with 1 and 4
// gone, 6 becomes 4. Negative values pass unchanged.
int NotedList::ShiftedIndexAfter(int index) const { return rebuilt_ && index >= 0 ? Follow(index) : index; }

StockUserInfo* CodeInfo::GetStock() const { return GetStockByCodeInfo(this, 1); }

StockUserInfo* FindStockAnyMarket(const char* text, short type, int flags) {
  return FindInSelected(text, flags, [](short marketType) {
    uint16_t bourse = GetMarketBourse(marketType);
    return bourse != Bourse::Blocks && bourse != Bourse::Reserved;
  });
}

StockUserInfo* FindBlock(const char* text, int flags) {
  return FindInSelected(text, flags, [](short marketType) { return GetMarketBourse(marketType) == Bourse::Blocks; });
}

// Hands out one shared record that is made on first use and kept. The hook may rewrite it at each
// call, so a caller should not rely on its contents after a later call.
StockUserInfo* GetDefaultStock() {
  static StockUserInfo* defaultStock = nullptr;
  if (!defaultStock) {
    defaultStock = new StockUserInfo;
    defaultStock->codeInfo.type = (short)0x1101;
    SetFixedText(defaultStock->codeInfo.code, 6, "000001");
  }
  if (g_hook) g_hook(defaultStock);
  return defaultStock;
}

bool IsValidStock(const StockUserInfo* record) {
  return record && record->codeInfo.code[0] != 0 && record->codeInfo.code[0] != ' ';
}

StockUserInfo* GetNextStock(const char* text, short type, int flags) { return StepInKind(text, type, flags, 1); }
StockUserInfo* GetPrevStock(const char* text, short type, int flags) { return StepInKind(text, type, flags, -1); }

int GetIndexId(const CodeInfo* key) {
  if (!key || !IsIndexCode(key->type)) return OtherStockIndexId;
  CString code = key->GetCode();
  // Codes are padded to six characters in the record but not in IndexIds: "2A01  " matches "2A01"
  // after the trim and gives 27.
  code.TrimRight();
  for (const IndexIdOfCode& entry : IndexIds)
    if (strcasecmp(code, entry.code) == 0) return entry.id;
  return OtherIndexId;
}

CString GetMajorIndexCode(int id, short& type) {
  for (const MajorIndex& entry : MajorIndexes) {
    if (entry.id != id) continue;
    type = (short)entry.type;
    return entry.code;
  }
  // An unknown id is reported by type -1 together with an empty code.
  type = -1;
  return CString();
}

StockUserInfo* GetMajorIndexStock(int id) {
  short type = 0;
  CString code = GetMajorIndexCode(id, type);
  if (code.IsEmpty()) return nullptr;
  return FindStock(code, type, FindFlag::Code, 1);
}

int GetCodePrefixDecimals(const CodeInfo* key) {
  // -1 means that the prefix decides nothing, and the callers then turn to GetTypeDecimals.
  if (!key || GetMarketClass(key->type) != MarketClass::Stocks) return -1;
  for (const char* prefix : {"13", "20", "18", "500", "58", "03"})
    if (StartsWith(*key, prefix)) return 3;
  return -1;
}

int GetTypeDecimals(short type) {
  // The kind record comes first; the class rules below serve when it gives no decimals.
  if (int decimals = KindDecimals(type)) return decimals;
  uint16_t kind = GetKindNibble(type);
  switch (GetMarketClass(type)) {
    case MarketClass::Stocks:
      if (kind == 2 || IsStockKindNine(type)) return 3;
      if (kind == 4 || kind == 8) return 4;
      return 2;
    case MarketClass::Futures:
      return 0;
    case MarketClass::Foreign: {
      uint16_t whole = (uint16_t)type;
      if (whole == 0x5401 || whole == 0x5900 || whole == 0x5902) return 3;
      if (whole == 0x5402 || whole == 0x5403) return 4;
      return 2;
    }
    case MarketClass::Forex:
      return 4;
    case MarketClass::HongKong:
      return 3;
    default:
      return 2;
  }
}

int GetStockDecimals(const StockUserInfo* record) {
  if (!record) return 2;
  short type = record->codeInfo.type;
  if (int decimals = KindDecimals(type)) return decimals;
  if (GetMarketClass(type) == MarketClass::Forex) {
    // Decimals shrink as the whole part of the previous close grows: 7 gives 4 decimals, 156 gives
    // 2, and 10000 or more gives none.
    int whole = (short)(record->prevClose / GetPriceUnit(&record->codeInfo));
    if (whole >= 10000) return 0;
    if (whole >= 1000) return 1;
    if (whole >= 100) return 2;
    if (whole >= 10) return 3;
    return 4;
  }
  if (GetMarketClass(type) == MarketClass::Stocks) {
    int decimals = GetCodePrefixDecimals(&record->codeInfo);
    if (decimals != -1) return decimals;
  }
  return GetTypeDecimals(type);
}

int GetPriceDecimals(const CodeInfo* key) {
  if (!key) return 2;
  if (int decimals = KindDecimals(key->type)) return decimals;
  // The forex rule needs a previous close, which a key lacks, so the record is looked up first.
  if (GetMarketClass(key->type) == MarketClass::Forex) return GetStockDecimals(GetStockByCodeInfo(key, 1));
  if (GetMarketClass(key->type) == MarketClass::Stocks) {
    int decimals = GetCodePrefixDecimals(key);
    if (decimals != -1) return decimals;
  }
  return GetTypeDecimals(key->type);
}

int GetDefaultLotSize(short type, int given) {
  // A positive size from the caller wins; 0 or less asks for the default of the class.
  if (given > 0) return given;
  switch (GetMarketClass(type)) {
    case MarketClass::Futures:
    case MarketClass::Foreign:
    case MarketClass::Gold:
    case MarketClass::Forex:
      return 1;
    default:
      break;
  }
  if (GetMarketClass(type) == MarketClass::Stocks && GetKindNibble(type) == ManagerBondKind) return 1;
  return IsIndexCode(type) ? 1 : 100;
}

int GetLotSize(const CodeInfo* key, int given) {
  // Hong Kong must be settled here, because GetDefaultLotSize would answer 100 for it when no size
  // is given.
  if (!key || IsShanghaiWarrant(key->type) || GetMarketClass(key->type) == MarketClass::HongKong) return 1;
  return GetDefaultLotSize(key->type, given);
}

int GetStockLotSize(const CodeInfo* key, const void* realTime) {
  if (!key || !realTime) return GetLotSize(key, 0);
  int size = 0;
  switch (GetMarketClass(key->type)) {
    case MarketClass::Stocks:
      if (IsShanghaiWarrant(key->type)) size = 1;
      else size = LowSixteen(realTime, IsIndexCode(key->type) ? IndexLotOffset : StockLotOffset);
      break;
    case MarketClass::HongKong:
    case MarketClass::Forex:
      size = 1;
      break;
    case MarketClass::Futures:
    case MarketClass::Foreign:
      size = LowSixteen(realTime, ContractLotOffset);
      break;
    default:
      size = 0;
      break;
  }
  // A size of 0, whether read from the record or set for a class without a rule above, falls back
  // to the class default.
  return GetDefaultLotSize(key->type, size);
}

int GetGoldLotUnit(const CodeInfo* key) {
  if (!key || GetMarketBourse(key->type) != Bourse::ShanghaiGold) return 1;
  for (const GoldUnit& entry : GoldUnits)
    if (StartsWith(*key, entry.code)) return entry.unit;
  return 1;
}
