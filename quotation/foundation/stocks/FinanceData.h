#pragma once
// Finance figures and ex-rights events of the stocks, and the adjustment of
// price records for ex-rights events.
//
// Two static data files of the Setting folder, "curfinance.fin" (the latest
// finance figures per code) and "default.PWR" (the ex-rights history per
// code), are kept in two process-wide tables keyed by the 6-character code.
// A file received or imported from elsewhere is parsed first; only a file
// that parsed replaces the table, and only then is it copied over the
// Setting file. Main thread only, but for the finance table's readers below:
// the main thread alone changes it (a finance push, a received or imported
// file), under the table's writers' lock, and reads its records in place;
// any other thread (the calculation workers, the data link) reads copies of
// records only (`CopyHisFinanceData`), under the readers' side of the lock.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <functional>

#include "quotation/foundation/stocks/CodeInfo.h"

class MarkList;
struct MarkNode;

constexpr int FinanceItemCount = 37;

struct HisFinanceData {
  int32_t valid = 0;
  unsigned char head[8] = {};
  float items[FinanceItemCount] = {};

  // The item of a column id (11151-11159, 11172-11199); the invalid value
  // for any other id.
  double GetItem(int columnId) const;
  // The tradable shares × 100: column 11155 for B shares, 0 for indexes,
  // else column 11157; the invalid value for a null key.
  double GetTradableShares(const CodeInfo* key) const;
};

struct ChuQuanData {
  int32_t valid = 1;
  int32_t date = 0;  // YYYYMMDD
  float ratio = 1;   // 1 + bonus + rights
  float offset = 0;  // rightsPrice × rights - dividend
  float bonus = 0, rights = 0, rightsPrice = 0, dividend = 0;
  // A chart's mark names its event by id: the id goes with the event.
  ~ChuQuanData();
};

// The events of one code, owned with their records.
// The share factor of an event: bonus + 1 + rights, or 1 where that sum is
// 0 (an event that would divide prices by 0). The loaded file and the
// events a server sends both take it from here.
float ExRightsFactor(float bonus, float rights);

class ChuQuanArray : public CPtrArray {
 public:
  ~ChuQuanArray() override;
  ChuQuanData* Event(INT_PTR i) const { return static_cast<ChuQuanData*>(GetAt(i)); }
};

// An empty path loads the Setting file; another path loads that file and
// then copies it over the Setting file; the Setting file itself saves the
// table to it. Loading returns the number of codes, saving 0.
int LoadCurFinanceFile(const char* path);
int LoadChuQuanFile(const char* path);
void ClearFinanceTable(bool deleteTable);
void ClearChuQuanTable(bool deleteTable);
// The record of the key's code, in place: main thread only.
HisFinanceData* FindHisFinanceData(const CodeInfo* key);
// A copy of the record of the key's code, from any thread; false (the copy
// untouched) where the code has none.
bool CopyHisFinanceData(const CodeInfo* key, HisFinanceData& copy);
// The record of the key's code, a new empty one where the code has none;
// null while there is no table (nothing is loaded yet) or for an empty code.
HisFinanceData* AddHisFinanceData(const CodeInfo* key);
// Changes the record of the key's code (made as `AddHisFinanceData` does)
// while no other thread reads the table; false where there is no record to
// change. Main thread only.
bool ChangeHisFinanceData(const CodeInfo* key, const std::function<void(HisFinanceData&)>& change);
// The code's events; an empty array is stored for a code without any.
ChuQuanArray* FindChuQuanArray(const CodeInfo* key);
// The code's events as `FindChuQuanArray` gives them, for records entered
// by hand: while there is no table yet, the Setting file's is read first,
// and without one an empty table is made.
ChuQuanArray* MakeChuQuanArray(const CodeInfo* key);
int GetChuQuanData(const CodeInfo* key, CPtrArray& events);

// A daily or minute price record of the local store and the K-line charts.
struct ExRightsPriceRecord {
  uint32_t date;  // YYYYMMDD, or (year - 1990) × 100000000 + MMDDhhmm
  int32_t open, high, low, close;
  int32_t volume, secondVolume;
  int32_t furtherPrice;
  uint16_t flags;
  MarkNode* marks;
};

constexpr int ExRightsForward = 0x20000;
constexpr int ExRightsBackward = 0x40000;
constexpr uint16_t ExRightsMarkFlag = 0x80;
constexpr uint16_t ExRightsEventFlag = 0x2000;

int ApplyExRights(ExRightsPriceRecord* records, int count, const CodeInfo* key, int mode);
// `marks` is where a record's mark entry is made when it has none; slot 1
// of the entry holds the id (platform id table) of the matching event.
int ApplyExRightsToRecord(ExRightsPriceRecord* record, const ChuQuanArray* events, int mode, double priceUnit,
                          MarkList* marks);
