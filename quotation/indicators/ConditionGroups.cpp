/*
 * Turns selection conditions into groups of calculation records and reduces the successes found
 * for one instrument to a count of matches. The Add functions build the groups; once a calculation
 * has filled the conditions' successes, CombineGroup merges them into the group's own list and
 * PairGroups matches the first group's list against the later ones by day windows. Both empty the
 * lists they consume, so the same groups can serve the next instrument. Bar searches by date and a
 * readable listing of the groups complete it.
 */
#include "quotation/indicators/ConditionGroups.h"

#include <time.h>

#include <algorithm>
#include <climits>

#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/UnionCalc.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/indicators/FormulaEvaluator.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace indicators {

namespace {

constexpr int NoPeriod = -1;
constexpr int32_t SecondsPerDay = 86400;
constexpr uint32_t DayDataKindBits = 1;

bool IsDataField(const CalcRetData& data) { return data.condition && data.condition->m_nKind == DataFieldKind; }

// A rangeStart of 0 switches off the whole check, the end date included. Otherwise both ends
// belong to the range, and a wildcard is never outside it.
bool OutsideRange(const SuccResult& success, int32_t rangeStart, int32_t rangeEnd) {
  return rangeStart != 0 && !success.IsWildcard() && (success.date < rangeStart || success.date > rangeEnd);
}

// Keeps only the pointer, so the condition must outlive the record. A null condition is accepted
// and gets NoPeriod.
std::unique_ptr<CalcRetData> MakeCondition(const SingleSelCondition* condition, bool periodFromCondition) {
  auto data = std::make_unique<CalcRetData>();
  data->condition = condition;
  data->SetupPeriod(periodFromCondition && condition ? condition->m_wPeriod : NoPeriod);
  return data;
}

bool HasDate(const CalcRetData& data, int32_t date) {
  return std::any_of(data.successes.begin(), data.successes.end(),
                     [date](const SuccResult& s) { return s.date == date || s.IsWildcard(); });
}

// The condition whose successes the others are matched against: the one
// with the fewest successes that are not the wildcard; the first when
// every condition holds by wildcard.
size_t ChoosePivot(const UnionCalc& group) {
  size_t pivot = 0;
  size_t fewest = SIZE_MAX;
  for (size_t i = 0; i < group.conditions.size(); i++) {
    const auto& successes = group.conditions[i]->successes;
    // front() needs a non-empty list, which CombineAll has made sure of. On a tie the earlier
    // condition stays: 5, 2 and 2 successes give pivot 1.
    if (successes.front().IsWildcard() || successes.size() >= fewest) continue;
    fewest = successes.size();
    pivot = i;
  }
  return pivot;
}

// One condition without successes leaves the group without any. Otherwise a pivot success is kept
// when every other condition has its date or a wildcard.
void CombineAll(UnionCalc& group, int32_t rangeStart, int32_t rangeEnd) {
  for (const auto& data : group.conditions)
    if (data->successes.empty()) return;
  const size_t pivot = ChoosePivot(group);
  const auto& candidates = group.conditions[pivot]->successes;
  // Walks backwards, so the group's list is in reverse order; PairGroups turns it round again for
  // a single group.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    bool everywhere = true;
    for (size_t i = 0; i < group.conditions.size() && everywhere; i++)
      if (i != pivot) everywhere = HasDate(*group.conditions[i], it->date);
    if (everywhere && !OutsideRange(*it, rangeStart, rangeEnd)) group.successes.push_back(*it);
  }
}

// Nothing is merged: a date on which two conditions succeed enters twice and is counted twice.
// Data field conditions skip the range check.
void CombineAny(UnionCalc& group, int32_t rangeStart, int32_t rangeEnd) {
  for (auto data = group.conditions.rbegin(); data != group.conditions.rend(); ++data) {
    const bool dataField = IsDataField(**data);
    const auto& successes = (*data)->successes;
    for (auto it = successes.rbegin(); it != successes.rend(); ++it)
      if (dataField || !OutsideRange(*it, rangeStart, rangeEnd)) group.successes.push_back(*it);
  }
}

// Splits a YYYYMMDD number, so 20261021 gives 2026, 10 and 21, and returns local midnight in
// seconds. Throws InvalidDate when a part is out of bounds.
long long MidnightOf(int32_t date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) throw InvalidDate();
  struct tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_isdst = -1;
  return static_cast<long long>(mktime(&parts));
}

}  // namespace

const char* ConditionKindText(int kind) {
  switch (kind) {
    case 1:
      return "技术指标";
    case 2:
      return "条件选股";
    case 4:
      return "交易系统";
    case 8:
      return "五彩Ｋ线";
    default:
      return "";
  }
}

CalcRetData::CalcRetData() = default;
CalcRetData::~CalcRetData() = default;

void CalcRetData::SetupPeriod(int periodId) {
  PeriodInfo info;
  GetPeriodInfo(periodId, info);
  history.multiplier = info.multiplier;
  history.periodType = info.dataType;
  // An id outside the known periods has its multiplier and period type set by now, but leaves the
  // remaining fields as they were.
  if (periodId < FirstPeriodId || periodId > LastPeriodId) return;
  dataKindBits = DayDataKindBits;
  history.index = 0;
  history.type = answertype::HistoryAnalysis;
  history.size = 3;
}

void CalcRetData::Free() {
  successes.clear();
  holder.reset();
  engine.reset();
  names.reset();
}

void AddSingleGroup(ConditionGroups& groups, const SingleSelCondition* condition, int32_t rangeStart, int32_t rangeEnd,
                    bool periodFromCondition) {
  auto group = std::make_unique<UnionCalc>();
  group->windowFrom = rangeStart;
  group->windowTo = rangeEnd;
  group->conditions.push_back(MakeCondition(condition, periodFromCondition));
  groups.push_back(std::move(group));
}

void AddCombinedGroups(ConditionGroups& groups, const UnionSelCondition* combined, int32_t rangeStart, int32_t rangeEnd,
                       bool periodFromCondition) {
  if (!combined || !combined->m_pMembers) return;
  for (INT_PTR m = 0; m < combined->m_pMembers->GetSize(); m++) {
    const UnionSelConditionSub* member = combined->m_pMembers->GetAt(m);
    // A null member adds no group, so group numbers can differ from member positions.
    if (!member) continue;
    auto group = std::make_unique<UnionCalc>();
    group->all = static_cast<signed char>(member->m_cValue);
    group->windowFrom = static_cast<int16_t>(member->m_wValues[0]);
    group->windowTo = static_cast<int16_t>(member->m_wValues[1]);
    // Two zeros mean the member has no window of its own and takes the caller's range; 0 and 5
    // stay as they are.
    if (group->windowFrom == 0 && group->windowTo == 0) {
      group->windowFrom = rangeStart;
      group->windowTo = rangeEnd;
    }
    for (INT_PTR c = 0; member->m_pConditions && c < member->m_pConditions->GetSize(); c++)
      group->conditions.push_back(MakeCondition(member->m_pConditions->GetAt(c), periodFromCondition));
    groups.push_back(std::move(group));
  }
}

void CombineGroup(UnionCalc& group, int32_t rangeStart, int32_t rangeEnd) {
  // A lone condition goes through CombineAny even in an all-group.
  if (group.conditions.size() > 1 && group.all) CombineAll(group, rangeStart, rangeEnd);
  else CombineAny(group, rangeStart, rangeEnd);
  for (const auto& data : group.conditions) data->successes.clear();
}

// Tells whether b lies windowFrom to windowTo days before a, both ends included. With 0 and 5 and
// a on 20261021, b may be from 20261016 to 20261021. Wildcards are answered first, so their dates
// never reach MidnightOf.
bool InWindow(const UnionCalc& group, const SuccResult& a, const SuccResult& b) {
  if (a.IsWildcard() || b.IsWildcard()) return true;
  const long long first = MidnightOf(a.date), second = MidnightOf(b.date);
  return first - static_cast<long long>(group.windowTo) * SecondsPerDay <= second &&
         second <= first - static_cast<long long>(group.windowFrom) * SecondsPerDay;
}

// Later groups are each paired with the first, not with one another, and their counts are added
// up. A first-group success matching two entries of one group and one of another counts 3 and is
// kept three times. The first group's own window is not used.
int PairGroups(ConditionGroups& groups, std::vector<SuccResult>* kept) {
  if (groups.empty()) return 0;
  std::vector<SuccResult>& first = groups[0]->successes;
  int count = 0;
  if (groups.size() == 1) {
    count = static_cast<int>(first.size());
    if (kept) kept->insert(kept->end(), first.rbegin(), first.rend());
  } else {
    for (size_t g = 1; g < groups.size(); g++) {
      for (const SuccResult& a : first)
        for (const SuccResult& b : groups[g]->successes)
          if (InWindow(*groups[g], a, b)) {
            count++;
            if (kept) kept->push_back(a);
          }
      groups[g]->successes.clear();
    }
  }
  first.clear();
  return count;
}

// Needs bars in ascending date order. Without an exact match it gives the neighbour on the chosen
// side: for 20261020 between bars of 20261019 and 20261021, index 1 with `after`, else 0. A date
// past the last bar gives -1 either way.
int FindBarByDate(uint32_t date, const store::StockDay* bars, int count, bool after) {
  if (!bars || count <= 0) return -1;
  auto dateOf = [bars](int i) { return static_cast<uint32_t>(bars[i].date); };
  if (date > dateOf(count - 1)) return -1;
  if (date < dateOf(0)) return after ? 0 : -1;
  int low = 0, high = count - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    if (dateOf(middle) == date) return middle;
    if (dateOf(middle) < date) low = middle + 1;
    else high = middle - 1;
  }
  // `low` is the first bar after the date, `high` the last before it.
  return after ? low : high;
}

// Gives the number of bars strictly before the date, so a bar on the date itself is left out: the
// 19th, 20th and 21st searched for the 21st give 2. The result equals count when all bars are
// earlier.
int FindInsertPosition(uint32_t date, const store::StockDay* bars, int count) {
  if (!bars || count <= 0) return -1;
  const store::StockDay* found = std::lower_bound(bars, bars + count, date, [](const store::StockDay& bar, uint32_t d) {
    return static_cast<uint32_t>(bar.date) < d;
  });
  return static_cast<int>(found - bars);
}

CString GetConditionText(const ConditionGroups& groups) {
  CString text;
  for (size_t g = 0; g < groups.size(); g++) {
    CString line;
    line.Format("%i.", static_cast<int>(g + 1));
    text += line;
    text += groups[g]->all ? "下列条件同时成立" : "下列条件之一成立";
    text += "\r\n";
    int number = 0;
    for (const auto& data : groups[g]->conditions) {
      // Counted before the null test, so a printed number such as 2.3 remains the condition's
      // position in its group.
      number++;
      if (!data->condition) continue;
      line.Format("%i.%i", static_cast<int>(g + 1), number);
      CString kindText(ConditionKindText(data->condition->m_nKind)), description;
      data->condition->GetDescription(description, &kindText);
      text += line + description + "\r\n";
    }
  }
  return text;
}

}  // namespace indicators
