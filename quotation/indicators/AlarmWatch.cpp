// The alarm thread: cycles over the alarm items and reports every
// instrument on which an alarm's conditions hold.
#include <time.h>

#include <algorithm>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/indicators/RunSupport.h"

namespace indicators {

namespace {

constexpr int ShortestInstrumentPauseMs = 50;
constexpr int LongestInstrumentPauseMs = 500;
// An interval of 0 (or below) still waits this long between cycles.
constexpr int ShortestCyclePauseMs = 1000;
constexpr int64_t MillisecondsPerSecond = 1000;

class HitReport : public CalcReport {
 public:
  HitReport(std::unique_ptr<AlarmHit> hit, std::shared_ptr<HitAnswer> answer)
      : hit_(std::move(hit)), answer_(std::move(answer)) {}
  // A hit that was dropped counts as taken.
  ~HitReport() override {
    if (answer_) answer_->Set(1);
  }
  WPARAM Code() const override { return CalcReportCode::Alarm; }
  LPARAM Record() override { return reinterpret_cast<LPARAM>(hit_.get()); }
  void Answered(LRESULT answer) override {
    if (answer_) answer_->Set(answer);
  }

 private:
  std::unique_ptr<AlarmHit> hit_;
  std::shared_ptr<HitAnswer> answer_;
};

int32_t HitTimeNow() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  return (local.tm_mon + 1) * 1000000 + local.tm_mday * 10000 + local.tm_hour * 100 + local.tm_min;
}

// Builds every item's groups; false when an item has neither a single
// condition nor groups.
bool BuildAlarmGroups(ConditionGroups& groups, const std::vector<AlarmItem*>& alarms) {
  for (AlarmItem* item : alarms) {
    if (!item) continue;
    const FormulaCalcRequest* definition = item->definition;
    if (!definition || (!definition->single && !definition->groups)) return false;
    item->firstGroup = static_cast<int32_t>(groups.size());
    if (definition->single)
      AddSingleGroup(groups, definition->single, static_cast<int16_t>(definition->rangeStart), definition->rangeEnd,
                     false);
    else AddCombinedGroups(groups, definition->groups, definition->rangeStart, definition->rangeEnd, false);
    item->endGroup = static_cast<int32_t>(groups.size());
  }
  return true;
}

// The group's first deciding success: an any-group takes the first success
// of the first condition that has one; an all-group has none as soon as a
// condition has none, else the last condition's first.
void DecideGroup(UnionCalc& group) {
  if (group.conditions.size() == 1) {
    group.successes = group.conditions.front()->successes;
  } else {
    for (size_t c = 0; c < group.conditions.size(); c++) {
      const auto& successes = group.conditions[c]->successes;
      if (group.all) {
        if (successes.empty()) break;
        if (c + 1 == group.conditions.size()) group.successes.push_back(successes.front());
      } else if (!successes.empty()) {
        group.successes.push_back(successes.front());
        break;
      }
    }
  }
  for (auto& data : group.conditions) data->successes.clear();
}

// One condition of an alarm for one instrument: a data field's finance
// value, or the formula over the day bars before the end date.
void WatchCondition(RunData& run, CalcRetData& data, const StockUserInfo& stock, const FormulaCalcRequest& definition) {
  CalcDataLink& link = run.calc.Link();
  if (!data.condition) return;
  if (data.condition->m_nKind == DataFieldKind) {
    const double field = link.FinanceValue(stock.codeInfo, DataFieldId(data));
    if (field != MissingField) RunTest(run, data, FieldText(field));
    return;
  }
  data.history.code = stock.codeInfo;
  std::vector<store::StockDay> bars;
  if (!link.ReadHistory(data.history, false, bars)) return;
  const int end =
      FindInsertPosition(static_cast<uint32_t>(definition.rangeEnd), bars.data(), static_cast<int>(bars.size()));
  if (end <= 0) return;
  const int wanted = definition.rangeStart;
  const int first = wanted > 0 ? std::max(0, end - wanted) : 0;
  LoadBars(run, data, stock, bars, first, end - first);
  RunTest(run, data, nullptr);
}

}  // namespace

void CFormulaCalc::AlarmWatch() {
  try {
    RunData run(*this);
    static const std::vector<AlarmItem*> none;
    const std::vector<AlarmItem*>& alarms = alarms_ ? *alarms_ : none;
    const bool watching = !alarms.empty() && alarms.front() && BuildAlarmGroups(run.groups, alarms);
    auto stopped = [this] { return !AlarmGoing(); };
    while (watching && AlarmGoing()) {
      const int64_t cycleStart = timing_->NowMs();
      for (size_t i = 0; i < alarms.size() && AlarmGoing(); i++) {
        AlarmItem* item = alarms[i];
        if (!item || !item->enabled.load()) continue;
        const int instruments = static_cast<int>(item->instruments.size());
        // the list keeps its length; a rebuild of the market lists may give
        // it other records between two instruments
        for (size_t k = 0; k < item->instruments.size(); k++) {
          if (!AlarmGoing()) break;
          if (item->endGroup < item->firstGroup || item->endGroup > static_cast<int32_t>(run.groups.size()))
            throw std::out_of_range("alarm groups");
          std::unique_ptr<AlarmHit> hit;
          {
            ListUse use(*this, true);
            if (!use) break;
            const StockUserInfo* stock = item->instruments[k];
            if (!stock) continue;
            for (int32_t g = item->firstGroup; g < item->endGroup; g++) {
              UnionCalc& group = *run.groups[static_cast<size_t>(g)];
              for (auto& data : group.conditions) WatchCondition(run, *data, *stock, *item->definition);
              DecideGroup(group);
            }
            ConditionGroups range;
            for (int32_t g = item->firstGroup; g < item->endGroup; g++)
              range.push_back(std::move(run.groups[static_cast<size_t>(g)]));
            const int count = PairGroups(range, nullptr);
            for (int32_t g = item->firstGroup; g < item->endGroup; g++)
              run.groups[static_cast<size_t>(g)] = std::move(range[static_cast<size_t>(g - item->firstGroup)]);
            if (alarmNotify_ && count > 0) {
              hit = std::make_unique<AlarmHit>();
              hit->code = stock->codeInfo;
            }
          }
          // the window's answer is awaited outside: a rebuild may come first
          if (hit) {
            hit->time = HitTimeNow();
            hit->alarmIndex = static_cast<int32_t>(i);
            hit->item = item;
            if (const SingleSelCondition* single = item->definition->single) {
              CString kindText(ConditionKindText(single->m_nKind));
              single->GetDescription(hit->text, &kindText);
            }
            auto answer = std::make_shared<HitAnswer>();
            Report(alarmNotify_, std::make_unique<HitReport>(std::move(hit), answer));
            // A window that refuses a hit turns its alarm off.
            if (AwaitHitAnswer(answer) == 0) item->enabled.store(0);
          }
          timing_->Wait(std::min(LongestInstrumentPauseMs, std::max(ShortestInstrumentPauseMs, instruments)), stopped);
        }
      }
      if (!AlarmGoing()) break;
      alarms.front()->cycles.fetch_add(1);
      const int64_t interval = alarms.front()->interval * MillisecondsPerSecond;
      const int64_t rest = interval > 0 ? interval - (timing_->NowMs() - cycleStart) : ShortestCyclePauseMs;
      if (rest > 0 && AlarmGoing()) timing_->Wait(static_cast<int>(rest), stopped);
    }
  } catch (...) {
    WriteCalcLog(__LINE__, "AlarmWatch other Exception");
  }
  if (alarmNotify_) Report(alarmNotify_, std::make_unique<HitReport>(nullptr, nullptr));
}

}  // namespace indicators
