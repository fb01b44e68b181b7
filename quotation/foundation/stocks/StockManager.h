#pragma once
// Instrument lookups and price rules.
//
// Turns a code, name or pinyin text into the one StockUserInfo of the
// instrument through the market records' indexes, falling back to the
// default instrument (the one the active chart shows) when the caller asks
// for it; walks to the next or previous instrument of a kind; maps the
// major index codes to fixed ids; and decides decimals and hand sizes from
// kind settings, code prefixes and market class. Lookups never fail loudly:
// unknown texts give null, -1 or the default instrument. Main thread only.
#include <unordered_set>
#include <utility>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"

// The frames' position table carrier.
class CStockManager : public CQVStockPosArray {
 public:
  CStockManager() : self(this) {}
  ~CStockManager() override { Free(); }
  CStockManager* self;
};

// The host hook that copies the active chart's instrument into a record;
// set once by the first frame.
typedef void (*CopyActiveStockHook)(StockUserInfo* destination);
void SetDefaultStockHook(CopyActiveStockHook hook);
CopyActiveStockHook GetDefaultStockHook();

int FindInMarkets(StockUserInfo*& found, const char* text, short type, int flags);
StockUserInfo* FindStock(const char* text, short type, int flags, int useDefault);
StockUserInfo* LookupStock(const char* text, short type, int flags, int useDefault);
StockUserInfo* GetStockByCodeInfo(const CodeInfo* key, int useDefault);

// An entry of a list of records that a rebuild of the market lists found
// listed at its start: its place and its code (the record may be deleted
// before the rebuild ends, so only the code is read afterwards).
struct NotedStock {
  std::vector<StockUserInfo*>* list = nullptr;
  size_t index = 0;
  const StockUserInfo* held = nullptr;
  CodeInfo code{};
};
// Notes the entries of `list` found in `listed`.
void NoteListedEntries(std::vector<StockUserInfo*>& list, const std::unordered_set<const StockUserInfo*>& listed,
                       std::vector<NotedStock>& noted);
// Gives the noted entry the listed stock of its code (null when none is
// listed), when its place still holds the record noted; whether it did.
bool RefindNotedEntry(const NotedStock& entry);

// A list of records as a rebuild of the market lists found it at its start,
// with the codes of its listed entries by place. At the rebuild's end the
// list, if it is still the one noted, is rebuilt: each listed entry takes
// the listed stock of its code again, the ones no longer listed leave it,
// and an index into the list follows its entry.
class NotedList {
 public:
  using List = std::vector<StockUserInfo*>;
  using Rows = CArray<StockUserInfo*, StockUserInfo*>;

  // Notes the list's entries and those of them found in `listed`.
  void Note(const List& list, const std::unordered_set<const StockUserInfo*>& listed) {
    Note(list.data(), list.size(), listed);
  }
  void Note(const Rows& list, const std::unordered_set<const StockUserInfo*>& listed) {
    Note(list.GetData(), static_cast<size_t>(list.GetSize()), listed);
  }
  // Rebuilds the list when it still holds the entries noted and one of them
  // was listed; else leaves it alone. The note is spent either way.
  void Refind(List& list) { list.resize(Refind(list.data(), list.size())); }
  void Refind(Rows& list) {
    list.SetSize(static_cast<INT_PTR>(Refind(list.GetData(), static_cast<size_t>(list.GetSize()))));
  }
  // Where the entry at `index` of the list as noted is in the rebuilt list:
  // -1 when it left, and for an index outside the list.
  int IndexAfter(int index) const;
  // The same, except that an index past the list's end moves back by the
  // entries that left and a negative one stays.
  int ShiftedIndexAfter(int index) const;
  // The last Refind took an entry out.
  bool Dropped() const { return !gone_.empty(); }

 private:
  void Note(StockUserInfo* const* entries, size_t size, const std::unordered_set<const StockUserInfo*>& listed);
  // The list's new size.
  size_t Refind(StockUserInfo** entries, size_t size);
  int Follow(int index) const;

  std::vector<StockUserInfo*> held_;
  std::vector<std::pair<size_t, CodeInfo>> codes_;
  size_t size_ = 0;
  bool rebuilt_ = false;
  std::vector<size_t> gone_;  // the places that left, ascending
};
StockUserInfo* FindStockAnyMarket(const char* text, short type, int flags);
StockUserInfo* FindBlock(const char* text, int flags);
StockUserInfo* GetDefaultStock();
bool IsValidStock(const StockUserInfo* record);
StockUserInfo* GetNextStock(const char* text, short type, int flags);
StockUserInfo* GetPrevStock(const char* text, short type, int flags);

// Major index ids.
constexpr int OtherStockIndexId = 96;
constexpr int OtherIndexId = 40;
int GetIndexId(const CodeInfo* key);
CString GetMajorIndexCode(int id, short& type);
StockUserInfo* GetMajorIndexStock(int id);

// Price rules.
int GetCodePrefixDecimals(const CodeInfo* key);
int GetTypeDecimals(short type);
int GetStockDecimals(const StockUserInfo* record);
int GetPriceDecimals(const CodeInfo* key);
int GetDefaultLotSize(short type, int given);
int GetLotSize(const CodeInfo* key, int given);
// `realTime` is the instrument's real-time record of the local store.
int GetStockLotSize(const CodeInfo* key, const void* realTime);
int GetGoldLotUnit(const CodeInfo* key);
