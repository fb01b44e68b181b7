#pragma once
// Market records, kinds and instrument lists of the market program.
//
// Each bourse (market class and exchange) has one CQVBourseInfo in a
// process-wide table keyed by the bourse type: its name and trading date,
// up to 60 kinds with trading sections, price unit and decimals, the list
// of its instruments in kind order and three text indexes (code, name,
// pinyin) over that list. The records are filled from the quote server's
// start-up answer or from the market files of the previous run in the
// InitDat folder. A start-up answer reuses the record objects of the
// instruments that stay, so pointers held by views remain valid. Queries on
// an unknown bourse return a neutral value (null, 0, unit 1, id -1). Main
// thread only.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/PositionTables.h"

constexpr int KindSlotCount = 60;
constexpr int SectionCount = 11;
constexpr int MarketFileVersion = 1000;

#pragma pack(push, 1)
// One kind of a bourse: the same bytes in the start-up answer, the market
// file and memory.
struct KindRecord {
  char name[20];                     // may be blank-padded
  short type;                        // code type of the kind
  uint16_t stockCount;               // instruments of the kind
  uint16_t firstIndex;               // position of its first instrument
  uint16_t priceUnit;                // stored price / unit = display price; 0 reads as 1
  uint16_t totalMinutes;             // trading minutes of the day
  uint16_t elapsedMinutes;           // minutes passed at the server's last report
  short sections[SectionCount * 2];  // opening and closing minutes; -1 ends
  short reserved;
  short decimals;  // 0 or less: the default rules
};

// The part of a market record stored verbatim in its market file.
struct BourseBlock {
  char name[20];
  short type;
  int crc;   // kept and logged, never verified
  int date;  // YYYYMMDD
  short kindCount;
  KindRecord kinds[KindSlotCount];
  char kindNames[KindSlotCount][20];
  uint32_t kindCommandIds[KindSlotCount];
};

// The head of one market in the start-up answer; kindCount kind records,
// a 32-bit instrument count and the instrument records follow.
struct MarketAnswerHead {
  char name[20];
  short type;
  short kindCount;
  int date;
  int crc;
};

// One instrument of the start-up answer.
struct AnswerStockRecord {
  char name[16];
  CodeInfo codeInfo;
  int prevClose;
  int fiveDayVolume;
};
#pragma pack(pop)
static_assert(sizeof(KindRecord) == 80, "kind record is 80 bytes");
static_assert(sizeof(BourseBlock) == 6272, "stored market block is 6272 bytes");
static_assert(sizeof(MarketAnswerHead) == 32, "market head is 32 bytes");
static_assert(sizeof(AnswerStockRecord) == 32, "answer instrument record is 32 bytes");

class CQVTrendFile;

class CQVBourseInfo : public BourseBlock {
 public:
  explicit CQVBourseInfo(short marketType);
  ~CQVBourseInfo();
  CQVBourseInfo(const CQVBourseInfo&) = delete;
  CQVBourseInfo& operator=(const CQVBourseInfo&) = delete;

  BourseBlock& Block() { return *this; }
  // Copies name, type, kinds and kind names of a received head (kind count
  // capped at 60); the head must hold its kind records.
  void CopyHeader(const MarketAnswerHead* head);

  int GetStockCount() const { return stockCount; }
  StockUserInfo* GetStock(int position) const;
  // 88 for the blocks' bourse, 56 otherwise: one record of the market file.
  int GetRecordSize() const;
  bool IsBlockMarket() const;
  // Re-creates the indexes for `count` (low 16 bits) instruments and grows
  // the list to it with blank records; null for 0.
  std::vector<StockUserInfo*>* EnsureStockCount(int count);
  int GrowStockList(int count);
  int SetStockListSize(int count);
  // Deletes every record, the list, the index cells and the store's
  // position objects.
  void ClearStocks();
  // The first record whose key equals `key` byte for byte; with `remove`
  // it leaves the list (its place stays empty until ReplaceList).
  StockUserInfo* FindAndDetach(const CodeInfo* key, bool remove);
  // Deletes the records still listed and takes over `newList`.
  void ReplaceList(std::vector<StockUserInfo*>& newList);
  // Enters an instrument's keys, each only when absent; returns 1.
  int AddStockKeys(const char* code, const char* name, const char* pyjc, int position);
  // The position of the instrument with this code (flag 1), name (2) or
  // pinyin abbreviation (4), or -1.
  int FindPosition(const char* text, int flags) const;

  short marketType;
  std::vector<StockUserInfo*>* stocks = nullptr;
  int stockCount = 0;
  CQVTrendFile* trendFile = nullptr;
  CQVStockPosMap codeMap, nameMap, pyjcMap;
  // The local store's position objects of this bourse, released through
  // the hook the store sets (SetPositionObjectRelease).
  CMapStringToPtr positionMap;

 private:
  StockUserInfo* NewBlankRecord() const;
  void ForgetDetachIndex() { detachIndex_.clear(); }
  std::unordered_map<uint64_t, int> detachIndex_;
};

// Search flags of FindPosition and the lookups.
namespace FindFlag {
constexpr int Code = 1;
constexpr int Name = 2;
constexpr int Pyjc = 4;
constexpr int NoDefault = 0x10;
}  // namespace FindFlag

// How the store's position objects are deleted when a market's stocks are
// cleared.
void SetPositionObjectRelease(void (*release)(void* object));

// ---- the bourse table
CQVBourseInfo* GetBourseInfo(short type);
CQVBourseInfo* GetBourseInfoOfType(short type);
// The table takes the record: 1; 0 when there is none, it names no market
// or the table holds its market already (the caller keeps the record).
int AddBourseInfo(CQVBourseInfo* record);
int RemoveBourseInfo(short type);
void CreateSpecialBourses();
void FreeAllBourseInfo();
int CollectBourseTypes(uint16_t marketClass, CDWordArray& types);
int CollectMarketStocks(uint16_t marketClass, std::vector<CQVBourseInfo*>& records);
// Every market record in table order.
std::vector<CQVBourseInfo*> AllBourseInfo();

// ---- kinds
KindRecord* GetKindInfo(short type);
int GetKindStockCount(short type);
int GetKindFirstIndex(short type);
int GetKindPriceUnit(short type);
int GetPriceUnit(const CodeInfo* key);
int GetTrendPointCount(short type);
short GetTrendPointCount16(short type);
int GetKindElapsedMinutes(short type);
short* GetKindSections(short type, int& count);

// ---- trend points and clock times
// The clock time of trend point `index`; 0 when it falls in no section.
int MinuteIndexToTime(CTime& time, short type, int index, int snap);
// The trend point of a clock time HHMM, or -1 when it is in no section.
int TimeToMinuteIndex(short type, int hhmm);
int IndexToMinuteOfDay(int index, int& dayShift, const KindRecord* kind);
// 1 when a clock minute lies in the evening of a night session that opens
// the kind's trading day (a section before the one its midnight starts, or
// the evening part of a section over midnight): that evening is the
// calendar day before the trading day. 0 otherwise and without a kind.
int IsEveningBeforeTradingDay(const KindRecord* kind, int minuteOfDay);
int TrendIndexToMinute(short type, int index, int& dayRoll);
CTime MakeClampedTime(int year, int month, int day, int hour, int minute, int second, int daylight);

// ---- kind command ids
int GetKindCommandBase(short type);
void AssignKindCommandIds(short type);
int GetKindCommandId(const CQVBourseInfo* record, short kindType);
int FindKindCommandId(uint16_t bourse, uint16_t kindBits);
int GetKindTypeOfCommand(int id, const CQVBourseInfo* record);
int FindKindTypeOfCommand(int id);
// 0x1140 fills the "all" kinds of the Shanghai bourse; 0x1100 or 0x1200
// adds its fund kind. 0 when the bourse, its list or a free slot is missing.
int SetupAllKinds(short type);

// ---- per-market files
CString GetMinuteFilePath(const CQVBourseInfo* record, const char* extension);
int RemoveStaleMinuteFile(const CQVBourseInfo* record);
CString GetMarketFilePath(const CQVBourseInfo* record, const char* extension);
int LoadMarketFile(CQVBourseInfo* record);
int SaveMarketFile(const CQVBourseInfo* record);
int SaveMarketFileOfType(short type);
void ReadStockByFile(const char* folder);

// ---- the start-up answer
// Called per stored instrument; returning 0 stops the build.
typedef int (*BuildProgressObserver)(int index, int count, int isFirst, const char* text);
// The instrument count of a market of the answer, or -1 when its head and
// kinds do not fit in `length` bytes.
int GetMarketAnswerStockCount(const void* head, int length);
// The bytes of one market of the answer (the next market follows), or 0
// when it does not fit in `length` bytes.
int GetMarketAnswerSize(const void* head, int length);
// Stores one market of the answer (at most `count` instruments); 1 on
// success or with nothing to store, 0 when refused.
int BuildMarketFromAnswer(const void* head, int length, int count, CQVBourseInfo** out, BuildProgressObserver observer,
                          int takeVolume);
// Every instrument of every market but the reserved and block markets, of
// one class when `marketClass` is not 0; appended when `list` is given.
int CollectStockList(std::vector<StockUserInfo*>* list, uint16_t marketClass);
