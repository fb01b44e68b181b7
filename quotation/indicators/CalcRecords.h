#pragma once
// The records of the calculation service: the request a window hands to a
// run, the flags that choose the run, the reports a run sends back
// ("Compile Data" with the codes below) and the alarm items the alarm
// thread watches. A report reaches its window on the thread that made the
// service, as a copy valid while the window handles it.
#include <afx.h>
#include <stdint.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <vector>

#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/SelectionCondition.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/indicators/ResultHolder.h"

class SingleSelCondition;
class UnionSelCondition;

namespace indicators {

// Bits of a request's flags.
namespace CalcFlag {
constexpr uint16_t IntelligentSelect = 0x8000;
constexpr uint16_t IndicatorValues = 0x4000;
constexpr uint16_t BlockReport = 0x2000;
constexpr uint16_t AllBars = 0x1000;
constexpr uint16_t TechSort = 0x0400;  // with IntelligentSelect: its value mode
constexpr uint16_t Groups = 0x0200;
constexpr uint16_t Single = 0x0100;
constexpr uint16_t EndAtInsertPosition = 0x0080;
constexpr uint16_t KeepDates = 0x0040;
constexpr uint16_t HistoryOption = 0x0020;
}  // namespace CalcFlag

// The codes of the reports (wParam of "Compile Data").
namespace CalcReportCode {
constexpr WPARAM Progress = 4;
constexpr WPARAM End = 5;
constexpr WPARAM IndicatorValues = 15;
constexpr WPARAM Alarm = 27;
constexpr WPARAM ColumnRange = 30;
}  // namespace CalcReportCode

// An instrument's key in the block report's real-time records: its code
// text on its bourse, as one code may name an instrument of each of two
// bourses.
struct QuoteKey {
  uint16_t bourse = 0;
  CString code;
  bool operator<(const QuoteKey& other) const {
    return bourse != other.bourse ? bourse < other.bourse : code.Compare(other.code) < 0;
  }
};
inline QuoteKey QuoteKeyOf(const CodeInfo& code) { return {GetMarketBourse(code.type), code.GetCode()}; }
using QuoteMap = std::map<QuoteKey, const void*>;

// A block of a block report: its name and members (the requester's; a
// rebuild of the market lists while the report runs gives them the listed
// stocks of their codes again, null where a code is gone, which the report
// skips).
struct CalcBlock {
  CString name;
  std::vector<StockUserInfo*> members;
};

struct FormulaCalcRequest {
  uint16_t flags = 0;
  // The requester's choice of instruments; a condition selection needs one.
  const void* range = nullptr;
  int32_t reserved = 0;
  const SingleSelCondition* single = nullptr;
  // The combined condition of flags 0x200, 0x4000 and 0x8000.
  const UnionSelCondition* groups = nullptr;
  // Block report: its blocks, and each instrument's real-time record by
  // its code on its bourse.
  const std::vector<CalcBlock*>* blocks = nullptr;
  const QuoteMap* codeMap = nullptr;
  int32_t rangeEnd = 0;
  int32_t rangeStart = 0;
  FormulaColumns* columns = nullptr;
};

// What a progress report carries of one item.
struct CalcResultBlock {
  double value = kNoValue;
  std::vector<FormulaIndicatorSortResult*>* holders = nullptr;
  int32_t reserved = 0;
  const void* item = nullptr;  // the instrument entry, or the block's entry
  std::vector<StockUserInfo*>* selected = nullptr;
};

// "Compile Data" 4.
struct CalcProgress {
  int32_t reserved[4] = {};
  int32_t selected = 0;
  StockUserInfo* current = nullptr;
  int32_t total = 0;
  int32_t index = 0;
  CalcResultBlock* result = nullptr;
};

// The formula library reads a progress report as its `ConditionProgress`
// and the item as its `ConditionResultItem`.
static_assert(sizeof(CalcProgress) == sizeof(ConditionProgress), "the progress report is the library's record");
static_assert(offsetof(CalcProgress, selected) == offsetof(ConditionProgress, m_nSelected), "selected count");
static_assert(offsetof(CalcProgress, total) == offsetof(ConditionProgress, m_nTotal), "total");
static_assert(offsetof(CalcProgress, index) == offsetof(ConditionProgress, m_nDone), "done");
static_assert(offsetof(CalcProgress, result) == offsetof(ConditionProgress, m_pResult), "result item");
static_assert(offsetof(CalcResultBlock, item) == offsetof(ConditionResultItem, m_pStock), "the item's instrument");

// "Compile Data" 30: the ids given to a holder's columns; `last` is one
// past the last id when the ids come from the counter.
struct FormulaColumnRange {
  int32_t reserved[6] = {};
  int32_t last = 0;
  int32_t first = 0;
  FormulaIndicatorSortResult* holder = nullptr;
};

// "Compile Data" 15: an instrument's values, one per condition and last its
// tradable shares.
struct IndicatorValueProgress {
  int32_t position = 0;
  std::vector<double> values;
};

// One alarm the alarm thread watches; owned by the requester, which changes
// nothing of it while the thread runs. The thread clears `enabled` when
// the window refuses a hit.
struct AlarmItem {
  // Its conditions: the single condition or the groups, the end date
  // (rangeEnd) and the number of bars (rangeStart).
  const FormulaCalcRequest* definition = nullptr;
  std::vector<StockUserInfo*> instruments;
  std::atomic<int32_t> enabled{1};
  std::atomic<int32_t> cycles{0};
  int32_t firstGroup = 0;
  int32_t endGroup = 0;
  int32_t interval = 0;  // seconds between the starts of two cycles
};

// "Compile Data" 27 (0 when the alarm thread ends).
struct AlarmHit {
  int32_t time = 0;  // MMDDhhmm
  CodeInfo code{};
  CString text;
  CString secondText;
  std::vector<double> values;
  int32_t alarmIndex = -1;
  int16_t flag = 1;
  AlarmItem* item = nullptr;
};

// The request of the single-instrument calculation.
struct ExchCalcResultLine {
  int32_t count = 0;
  DoubleValue* values = nullptr;
  int32_t capacity = 0;  // cells the buffer holds
};
struct ExchCalcRequest {
  const CodeInfo* code = nullptr;
  CString formulaName;
  int formulaKind = 1;
  CString lineNames[3];
  int32_t endDate = 0;
  int32_t startDate = 0;
  int32_t barCount = 0;
  int32_t periodId = 0;
  int32_t firstDate = 0;                  // out: the date of the first bar used
  ExchCalcResultLine* results = nullptr;  // three lines
  bool historyOption = false;
};

// What the trade-system evaluation's worker asks of the program while it
// runs: the single-instrument calculation and the stored day bars of an
// instrument. The program hands it over before the run (on the UI thread)
// and keeps it for its lifetime; both calls may come from any thread, so
// the worker never waits on a window.
constexpr size_t ExchBarBytes = 40;
class ExchDataService {
 public:
  virtual ~ExchDataService() = default;
  // The request's lines (ExchResult codes).
  virtual int Calc(ExchCalcRequest& request) = 0;
  // Every stored day bar of the instrument, oldest first, as the store
  // keeps them (ExchBarBytes a bar); false without any.
  virtual bool DayHistory(const CodeInfo& code, std::vector<uint8_t>& bars) = 0;
};

// Results of the single-instrument calculation.
namespace ExchResult {
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int NoHistory = 100;
constexpr int BadRequest = 101;
constexpr int NoLine = 103;
constexpr int Busy = 104;
}  // namespace ExchResult

}  // namespace indicators
