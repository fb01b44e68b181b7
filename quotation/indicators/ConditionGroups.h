#pragma once
// The working records of a selection: one `CalcRetData` per condition under
// evaluation for the current instrument, grouped in `UnionCalc` condition
// groups whose conditions must all hold or of which one must hold within a
// window of days. Also the combination of the successes of a group's
// conditions, the pairing of the groups of a run, the text that describes
// the conditions, and the two searches by date over day bars. The records
// belong to the calculation thread that builds them.
#include <afx.h>
#include <stdint.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/indicators/FormulaEvaluator.h"
#include "quotation/indicators/ResultHolder.h"
#include "quotation/indicators/SuccResult.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

class SingleSelCondition;
class UnionSelCondition;
class LineNameList;

namespace indicators {

// The kind of a condition on a data field.
constexpr int DataFieldKind = 18;
// The periods 1 to 10; the day period.
constexpr int FirstPeriodId = 1;
constexpr int LastPeriodId = 10;
constexpr int DayPeriodId = 6;
constexpr uint16_t DayPeriodType = 0x10;

// The history an instrument's condition reads: its period and the key.
struct HistoryAsk {
  uint16_t type = answertype::HistoryAnalysis;
  int16_t index = 0;
  int16_t size = 3;
  uint16_t multiplier = 1;
  uint16_t periodType = 0;
  CodeInfo code{};
};

// One condition under evaluation.
struct CalcRetData {
  CalcRetData();
  ~CalcRetData();
  CalcRetData(const CalcRetData&) = delete;
  CalcRetData& operator=(const CalcRetData&) = delete;

  // Writes the period's multiplier and type into the history request; for
  // a period of 1 to 10 also the day-data kind bits.
  void SetupPeriod(int periodId);
  // Deletes the successes, the holder and the engine state.
  void Free();

  const SingleSelCondition* condition = nullptr;
  HistoryAsk history;
  int32_t barCount = 0;
  uint32_t dataKindBits = 0;
  int32_t result = 0;
  std::vector<SuccResult> successes;
  // The codes of the instruments the intelligent selection chose.
  std::vector<CString> selectedCodes;
  std::unique_ptr<FormulaIndicatorSortResult> holder;
  std::unique_ptr<LineNameList> names;
  EngineConditionPtr engine;
};

// One condition group.
struct UnionCalc {
  int32_t windowFrom = 0;
  int32_t windowTo = 0;
  int32_t all = 0;
  std::vector<std::unique_ptr<CalcRetData>> conditions;
  std::vector<SuccResult> successes;
};

using ConditionGroups = std::vector<std::unique_ptr<UnionCalc>>;

// A date that names no calendar day in a window test.
class InvalidDate : public std::runtime_error {
 public:
  InvalidDate() : std::runtime_error("invalid date") {}
};

// The groups of a run: one any-group for a single condition (window
// rangeStart..rangeEnd), or one group per member of a combined condition
// (its own window, else rangeStart..rangeEnd). `periodFromCondition`: each
// condition is set up for its own period, else for none (-1).
void AddSingleGroup(ConditionGroups& groups, const SingleSelCondition* condition, int32_t rangeStart, int32_t rangeEnd,
                    bool periodFromCondition);
void AddCombinedGroups(ConditionGroups& groups, const UnionSelCondition* combined, int32_t rangeStart, int32_t rangeEnd,
                       bool periodFromCondition);

// Fills the group's successes from its conditions' and empties theirs; a
// date outside [rangeStart, rangeEnd] is dropped when rangeStart is not 0
// (never a data-field condition's wildcard).
void CombineGroup(UnionCalc& group, int32_t rangeStart, int32_t rangeEnd);

// Whether success b lies within the group's window before a. The wildcard
// lies in every window; another invalid date throws InvalidDate.
bool InWindow(const UnionCalc& group, const SuccResult& a, const SuccResult& b);

// The pairing of a run's groups for the current instrument: with one group
// the number of its successes (moved into `kept`); with several, every
// success of the first group against every success of each later group,
// counting the pairs in that group's window, a copy of the first group's
// success kept per pair. Every group's successes are emptied.
int PairGroups(ConditionGroups& groups, std::vector<SuccResult>* kept);

// Searches over day bars sorted by date (compared unsigned).
int FindBarByDate(uint32_t date, const store::StockDay* bars, int count, bool after);
int FindInsertPosition(uint32_t date, const store::StockDay* bars, int count);

// The kind text of a condition's description: "技术指标" for kind 1,
// "条件选股" 2, "交易系统" 4, "五彩Ｋ线" 8, else empty.
const char* ConditionKindText(int kind);

// "1.下列条件同时成立\r\n1.1<description>\r\n..." for the run's groups.
CString GetConditionText(const ConditionGroups& groups);

}  // namespace indicators
