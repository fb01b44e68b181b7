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
