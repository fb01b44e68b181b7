// The indicator value run and the single-instrument calculation.
#include <algorithm>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/indicators/RunSupport.h"

namespace indicators {

namespace {

// Owns the record whose address it hands out as the message parameter, so that address is good
// only while the report lives.
class ValuesReport : public CalcReport {
 public:
  // The values are copied because the run clears and refills its vector for the next instrument.
  ValuesReport(int32_t position, const std::vector<double>& values) {
    record_.position = position;
    record_.values = values;
  }
  WPARAM Code() const override { return CalcReportCode::IndicatorValues; }
  LPARAM Record() override { return reinterpret_cast<LPARAM>(&record_); }

 private:
  IndicatorValueProgress record_;
};

// The index of the report after the last instrument.
constexpr int32_t FinalReportOffset = 2;

}  // namespace

// Reports one value per condition, in group order, followed by the tradable shares: two conditions
// give three values. The position in a report is the instrument's index in the list.
void CFormulaCalc::IndicatorValueCalc() {
  try {
    RunData run(*this);
    const FormulaCalcRequest& request = *request_;
    run.evaluator.SetAllBars(request.flags & CalcFlag::AllBars);
    AddCombinedGroups(run.groups, request.groups, request.rangeStart, request.rangeEnd, false);
    std::vector<double> values;
    size_t done = 0;
    for (size_t i = 0; i < instruments_.size() && CalcGoing(); i++, done++) {
      // Taken anew for each instrument. If it cannot be had, the loop ends before done is raised,
      // and the final report is not sent.
      ListUse use(*this, false);
      if (!use) break;
      values.clear();
      StockUserInfo* stock = instruments_[i];
      // An empty entry sends no report but still counts as done, so the positions of the others do
      // not shift.
      if (!stock) continue;
      for (auto& group : run.groups)
        for (auto& data : group->conditions) {
          if (!CalcGoing()) break;
          double value = 0;
          data->history.code = stock->codeInfo;
          std::vector<store::StockDay> bars;
          if (Link().ReadHistory(data->history, false, bars)) {
            LoadBars(run, *data, *stock, bars, 0, static_cast<int>(bars.size()));
            // A run without a value and a failed history read both give 0, which keeps the later
            // conditions at their places in the list.
            if (!RunLastValue(run, *data, &value) || value == kNoValue) value = 0;
          }
          values.push_back(value);
        }
      values.push_back(Link().TradableShares(stock->codeInfo));
      if (notify_) Report(notify_, std::make_unique<ValuesReport>(static_cast<int32_t>(i), values));
    }
    // Sent only when the whole list was walked and the run was not stopped. For 100 instruments
    // the last position is 99 and this one is 102; the values are those left from the last pass.
    if (done == instruments_.size() && CalcGoing() && notify_)
      Report(notify_,
             std::make_unique<ValuesReport>(static_cast<int32_t>(instruments_.size()) + FinalReportOffset, values));
  } catch (...) {
    WriteCalcLog(__LINE__, "IndicatorValueCalc other Exception");
  }
}

namespace {

// Copies `count` values into output line `line`; false when the buffer is
// missing or too small.
bool CopyResultLines(ExchCalcResultLine* results, const DoubleValue* source, int count, int line) {
  if (!results || !source || line < 0 || line > 2) return false;
  ExchCalcResultLine& target = results[line];
  // Checked before anything is written, so a refused line keeps its old values and count. A count
  // equal to the capacity still fits.
  if (!target.values || count < 0 || count > target.capacity) return false;
  std::copy(source, source + count, target.values);
  target.count = count;
  return true;
}

}  // namespace

// Calculates up to three lines of one formula for one instrument and copies the part from the
// start date to the end date into the caller's buffers. It refuses to work while a run is going
// on. Exceptions are logged and become Failed.
int CFormulaCalc::IvrelExchCalc(ExchCalcRequest* request) {
  if (Running()) return ExchResult::Busy;
  if (!request || !request->code) return ExchResult::BadRequest;
  try {
    if (request->periodId < FirstPeriodId || request->periodId > LastPeriodId) return ExchResult::BadRequest;
    CalcRetData data;
    data.SetupPeriod(request->periodId);
    data.history.code = *request->code;
    std::vector<store::StockDay> bars;
    if (!Link().ReadHistory(data.history, request->historyOption, bars)) return ExchResult::NoHistory;
    // The bars up to and including the end date.
    const int count =
        static_cast<int>(std::upper_bound(bars.begin(), bars.end(), static_cast<uint32_t>(request->endDate),
                                          [](uint32_t date, const store::StockDay& bar) {
                                            // The search needs bars in ascending date order. With
                                            // dates 10, 20 and 30, an end date of 20 or 25 keeps
                                            // two bars, and 5 keeps none, which counts as no
                                            // history.
                                            return date < static_cast<uint32_t>(bar.date);
                                          }) -
                         bars.begin());
    if (count <= 0) return ExchResult::NoHistory;
    int start = FindBarByDate(static_cast<uint32_t>(request->startDate), bars.data(), count, true);
    // A start date after the last kept bar finds nothing, and the output then begins at the first
    // bar.
    if (start < 0 || start >= count) start = 0;
    request->firstDate = bars[static_cast<size_t>(start)].date;

    SingleSelCondition formula;
    formula.m_strName = request->formulaName;
    formula.m_nKind = request->formulaKind;
    formula.m_strLine = request->lineNames[0];
    formula.m_item.m_strValue1 = request->lineNames[1];
    formula.m_item.m_strValue2 = request->lineNames[2];
    FormulaEvaluator evaluator(formulas_);
    // the formula compiles over this calculation's bars (its caller may be
    // the trade-system evaluation's worker), not over the charts' source
    evaluator.BindSourceToThread();
    // The formula gets the bars before the start date too, so that lines which look back have
    // their earlier data; start only cuts the output.
    evaluator.SetBars(bars.data(), count, Link().PriceUnit(*request->code), Link().PriceDecimals(*request->code),
                      request->code, static_cast<uint32_t>(request->periodId));
    EngineConditionPtr prepared = evaluator.Prepare(formula);
    std::vector<DoubleValue> lines[3];
    if (!evaluator.Lines(*prepared, lines) || lines[0].empty()) return ExchResult::NoLine;
    for (int line = 0; line < 3; line++) {
      // The first line is required, as tested above. The other two are skipped when they have no
      // name or no values, and their results stay untouched.
      if (line > 0 && (request->lineNames[line].IsEmpty() || lines[line].empty())) continue;
      // Values are matched to bars by index: 100 values with start 40 leave 60 to copy. A line
      // shorter than start fails the call, though lines copied before it stay in the results.
      const int available = static_cast<int>(lines[line].size()) - start;
      if (available < 0 || !CopyResultLines(request->results, lines[line].data() + start, available, line))
        return ExchResult::Failed;
    }
    return ExchResult::Done;
  } catch (...) {
    WriteCalcLog(__LINE__, "IvrelExchCalc other Exception: ");
    return ExchResult::Failed;
  }
}

}  // namespace indicators
