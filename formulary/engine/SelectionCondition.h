#pragma once
// Selection conditions: a comparison on a formula output line or a quote
// field (SingleSelCondition), the members of a combined condition
// (UnionSelConditionSub) and the combined condition itself
// (UnionSelCondition), with their stored form and deep copies. A combined
// condition owns its members and each member owns its conditions.
#include <afx.h>
#include <stdint.h>

#include <memory>
#include <vector>

enum SelComparison : BYTE {
  COMPARE_GREATER = 0,
  COMPARE_LESS = 1,
  COMPARE_EQUAL = 2,
  COMPARE_BETWEEN = 3,
  COMPARE_CROSS_ABOVE = 4,
  COMPARE_CROSS_BELOW = 5,
  COMPARE_CROSS_ABOVE_AFTER = 6,
  COMPARE_CROSS_BELOW_AFTER = 7,
  COMPARE_NONE = 255,
};

// The kind of a condition on a quote field.
constexpr int kQuoteFieldCondition = 18;

class SelConditionItem {
 public:
  void Copy(const SelConditionItem* source);
  void Serialize(CArchive& ar);
  // "大于12.5", "介于1与2之间", ...; empty without a comparison.
  void GetDescription(CString& out) const;
  BYTE m_cType = COMPARE_NONE;
  CString m_strValue1;
  CString m_strValue2;
};

class SingleSelCondition {
 public:
  SingleSelCondition() = default;
  virtual ~SingleSelCondition() = default;
  // "[日线]技术指标:MACD(12,26,9)指标线DIF大于0" and the like; empty for an
  // unknown kind, or without kindText for a formula kind.
  virtual void GetDescription(CString& out, const CString* kindText) const;
  virtual int Reserved(int) const { return 0; }
  void Copy(const SingleSelCondition* source);
  void Serialize(CArchive& ar);
  CString m_strName;
  int m_nKind = (int)0x80000000;
  WORD m_wPeriod = 64;
  CString m_strLine;
  SelConditionItem m_item;
};

class UnionSelConditionSub {
 public:
  UnionSelConditionSub();
  ~UnionSelConditionSub();
  UnionSelConditionSub(const UnionSelConditionSub&) = delete;
  UnionSelConditionSub& operator=(const UnionSelConditionSub&) = delete;
  void Copy(const UnionSelConditionSub* source);
  void Serialize(CArchive& ar);
  void DeleteConditions();
  CString m_strName;
  WORD m_wValues[3] = {};
  int m_nValue = 0;
  BYTE m_cValue = 0;
  CArray<SingleSelCondition*, SingleSelCondition*>* m_pConditions;
};

class UnionSelCondition {
 public:
  UnionSelCondition();
  ~UnionSelCondition();
  UnionSelCondition(const UnionSelCondition&) = delete;
  UnionSelCondition& operator=(const UnionSelCondition&) = delete;
  void Copy(const UnionSelCondition* source);
  void Serialize(CArchive& ar);
  void DeleteMembers();
  CString m_strName;
  CArray<UnionSelConditionSub*, UnionSelConditionSub*>* m_pMembers;
};

// The periods the selection dialogs offer: type 1-9 is index 0-8 of
// "1分钟线" ... "多日线".
constexpr int kPeriodCount = 9;
constexpr int kDefaultPeriodType = 6;
void FillPeriodCombo(HWND combo);
int PeriodIndexFromName(LPCSTR name);
CString PeriodNameFromType(int type, int* index);
// The names of the comparisons 0-5.
const char* const* GetOperatorNames(int& count);

// One entry of a selection's stock range: the name the user sees and the
// market's code type (0x1101 "上证Ａ股", ...), -1 for a block (by name), -2
// for one instrument (by code). A range is a list of owned entries; the
// market program's range dialog reads and replaces such a list.
struct StockArea {
  CString name;
  int32_t kind = -1;
};
using StockAreaList = std::vector<std::unique_ptr<StockArea>>;

// The request by which the formula library hands a selection (or an
// alarm's condition) to the market program, which reads it while the run
// lasts. All members are zero when made.
struct ConditionCalcRequest {
  enum : uint16_t {
    kAlarm = 0x0010,
    kExactExRights = 0x0020,  // "精确除权"
    kMarkOnChart = 0x0040,
    kSingle = 0x0100,
    kCombined = 0x0200,
    kSort = 0x0400,
    kHistoryPeriod = 0x1000,  // use the start date
    kBatch = 0x8000,
  };
  uint16_t m_wFlags = 0;
  uint16_t m_wReserved = 0;
  StockAreaList* m_pRanges = nullptr;  // null: the program's default range
  CString* m_pBlockName = nullptr;     // the results' target block, or null
  SingleSelCondition* m_pSingle = nullptr;
  UnionSelCondition* m_pCombined = nullptr;
  int32_t m_nEndDate = 0;    // yyyymmdd; 0 becomes today before sending
  int32_t m_nStartDate = 0;  // yyyymmdd, 0 for the whole history
  int32_t m_nReserved = 0;
};

// What a selection run reports with "Compile Data" 4: the layout of the
// quote notification record, whose total and done counts give the progress
// and whose data, when not null, is the item of a selected instrument.
class StockUserInfo;
struct ConditionResultItem {
  double m_dValue = 0;
  void* m_pHolders = nullptr;
  int32_t m_nReserved = 0;
  StockUserInfo* m_pStock = nullptr;  // the selected instrument
  void* m_pSelected = nullptr;
};
struct ConditionProgress {
  int32_t m_nSize = 0;
  int32_t m_nSession = 0;
  int32_t m_nKind = 0;
  int32_t m_nServerKind = 0;
  int32_t m_nSelected = 0;
  StockUserInfo* m_pCurrent = nullptr;
  int32_t m_nTotal = 0;
  int32_t m_nDone = 0;
  ConditionResultItem* m_pResult = nullptr;
};

// The selection's "Compile Data" codes (the message's wParam).
namespace SelectionCode {
constexpr WPARAM kNewRange = 1;      // to a range's owner: a new range list
constexpr WPARAM kBlockManager = 1;  // to the program: choose the target block
constexpr WPARAM kTargetBlock = 2;   // to a dialog: the chosen block
constexpr WPARAM kRangeDialog = 2;   // to the program: its range dialog over a window
constexpr WPARAM kCurrentRange = 3;  // to a range's owner: its range list
constexpr WPARAM kProgress = 4;
constexpr WPARAM kEnd = 5;
constexpr WPARAM kAddToBlock = 8;
constexpr WPARAM kStop = 9;
constexpr WPARAM kStockOfCode = 19;
constexpr WPARAM kDialogGone = 20;
constexpr WPARAM kShowStocks = 21;
constexpr WPARAM kProgressText = 37;
constexpr WPARAM kBatch = 48;
constexpr WPARAM kSelect = 29875;
constexpr WPARAM kIndicatorSelect = 29877;
constexpr WPARAM kUpdateDayData = 29878;
}  // namespace SelectionCode
