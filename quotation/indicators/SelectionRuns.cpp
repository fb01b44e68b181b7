// The condition selection and the intelligent selection.
#include <windows.h>

#include <algorithm>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/indicators/IntelligentSelect.h"
#include "quotation/indicators/RunSupport.h"

namespace indicators {

namespace {

// One condition of the condition selection for one instrument: a data
// field's current value, or the formula over the condition's period.
void SelectCondition(RunData& run, CalcRetData& data, const StockUserInfo& stock, bool historyOption) {
  CalcDataLink& link = run.calc.Link();
  // Reset first, so a missing field or a failed read does not leave the result of the instrument
  // before.
  data.result = 0;
  if (!data.condition) return;
  if (data.condition->m_nKind == DataFieldKind) {
    const int field = DataFieldId(data);
    // Ids 10000 to 10151 come from the real-time record; any other, such as 10152, is read as a
    // finance field.
    const double value = field >= FirstRealTimeField && field <= LastRealTimeField
                             ? link.RealTimeValue(stock.codeInfo, field)
                             : link.FinanceValue(stock.codeInfo, field);
    // A missing field is not tested at all, so the condition does not hold whatever it compares.
    if (value != MissingField) RunTest(run, data, FieldText(value));
    return;
  }
  // The period was set when the group was built; only the code changes from one instrument to the
  // next.
  data.history.code = stock.codeInfo;
  std::vector<store::StockDay> bars;
  if (!link.ReadHistory(data.history, historyOption, bars)) return;
  LoadBars(run, data, stock, bars, 0, static_cast<int>(bars.size()));
  RunTest(run, data, nullptr);
}

// One condition over the day bars before an end date, the last `wanted`
// of them (all with 0): a data field's finance value, the formula's test,
// or in value mode the formula's value.
void TestBeforeEnd(RunData& run, CalcRetData& data, const StockUserInfo& stock, int32_t endDate, int wanted,
                   double* value) {
  CalcDataLink& link = run.calc.Link();
  data.result = 0;
  if (!data.condition) return;
  if (data.condition->m_nKind == DataFieldKind) {
    const double field = link.FinanceValue(stock.codeInfo, DataFieldId(data));
    if (field != MissingField) RunTest(run, data, FieldText(field));
    return;
  }
  std::vector<store::StockDay> bars;
  if (!link.ReadDayHistory(stock.codeInfo, bars)) return;
  const int end = FindInsertPosition(static_cast<uint32_t>(endDate), bars.data(), static_cast<int>(bars.size()));
  // No bar lies before the end date, so the result stays 0 and the caller's value stays as it was.
  if (end <= 0) return;
  // With 120 bars before the end date, 30 wanted gives bars 90 to 119; 200 wanted starts at 0 and
  // takes all 120.
  const int first = wanted > 0 ? std::max(0, end - wanted) : 0;
  LoadBars(run, data, stock, bars, first, end - first);
  if (value) RunLastValue(run, data, value);
  else RunTest(run, data, nullptr);
}

}  // namespace

// Tests the conditions of all groups for each instrument, combines them within each group, then
// pairs the groups; a count above 0 selects the instrument. An exception is logged, and the end is
// still reported.
void CFormulaCalc::ConditionSelect() {
  try {
    RunData run(*this);
    const FormulaCalcRequest& request = *request_;
    columnCounter_.store(FirstColumnId);
    std::vector<std::unique_ptr<FormulaIndicatorSortResult>> holders;
    if (request.columns && !request.columns->columns.empty()) {
      holders.push_back(std::make_unique<FormulaIndicatorSortResult>());
      AssignColumns(*this, holders.back().get(), request.columns->columns);
    }
    run.evaluator.SetAllBars(request.flags & CalcFlag::AllBars);
    // The single condition wins when both flags are set. With neither there are no groups, and the
    // run only reports its end.
    if (request.flags & CalcFlag::Single)
      AddSingleGroup(run.groups, request.single, request.rangeStart, request.rangeEnd, true);
    else if (request.flags & CalcFlag::Groups)
      AddCombinedGroups(run.groups, request.groups, request.rangeStart, request.rangeEnd, true);
    if (!run.groups.empty()) {
      SetConditionText(GetConditionText(run.groups));
      std::vector<FormulaIndicatorSortResult*> holderList = HolderList(holders);
      // the positions of the selected instruments (a rebuild of the
      // market lists may give the list other records)
      std::vector<size_t> chosenAt;
      std::vector<StockUserInfo*> selected;
      CalcProgress progress;
      progress.total = static_cast<int32_t>(instruments_.size());
      // With more than one group the successes are kept even if the request did not ask for it.
      const bool keepDates = (request.flags & CalcFlag::KeepDates) || run.groups.size() > 1;
      for (size_t i = 0; i < instruments_.size() && CalcGoing(); i++) {
        ListUse use(*this, false);
        if (!use) break;
        StockUserInfo* stock = instruments_[i];
        if (!stock) continue;
        for (auto& holder : holders) holder->Reset();
        for (auto& group : run.groups) {
          for (auto& data : group->conditions) {
            // Leaves only this group's conditions; the outer loop checks again before the next
            // instrument.
            if (!CalcGoing()) break;
            SelectCondition(run, *data, *stock, request.flags & CalcFlag::HistoryOption);
          }
          // Comes after the group's conditions have run, since it combines what they left in their
          // records.
          CombineGroup(*group, request.rangeStart, request.rangeEnd);
        }
        std::vector<SuccResult> kept;
        const int count = PairGroups(run.groups, keepDates ? &kept : nullptr);
        if (count > 0 && keepDates) AddSuccessList(stock->codeInfo.GetCode(), std::move(kept));
        progress.index = static_cast<int32_t>(i);
        progress.current = stock;
        CalcResultBlock result;
        // Without a notification target an instrument is not counted as selected, though its
        // successes were kept above.
        const bool chosen = count > 0 && notify_;
        if (chosen) {
          progress.selected++;
          chosenAt.push_back(i);
          // Built anew from the positions each time, because the list lock is released between
          // instruments and a rebuild may have replaced the records found earlier.
          selected.clear();
          for (size_t at : chosenAt)
            if (instruments_[at]) selected.push_back(instruments_[at]);
          result.holders = &holderList;
          result.item = stock;
          result.selected = &selected;
        }
        // Progress is reported for instruments that were not selected too, but without a result.
        ReportProgress(progress, chosen ? &result : nullptr);
      }
    }
  } catch (...) {
    WriteCalcLog(__LINE__, "ConditionSelect other Exception");
  }
  ReportEnd();
}

// Tests each condition on its own over the day bars before the end date, collects the codes on
// which it held, and writes them to the ini file after the loop. In value mode it reports the
// formula's value for each instrument instead and collects no codes.
void CFormulaCalc::IntelligentSelect() {
  try {
    RunData run(*this);
    const FormulaCalcRequest& request = *request_;
    const bool valueMode = request.flags & CalcFlag::TechSort;
    run.evaluator.SetAllBars(request.flags & CalcFlag::AllBars);
    if (request.flags & (CalcFlag::Single | CalcFlag::TechSort))
      AddSingleGroup(run.groups, request.single, static_cast<int16_t>(request.rangeStart), request.rangeEnd, false);
    else AddCombinedGroups(run.groups, request.groups, request.rangeStart, request.rangeEnd, false);
    CalcProgress progress;
    progress.total = static_cast<int32_t>(instruments_.size());
    for (size_t i = 0; i < instruments_.size() && CalcGoing() && !run.groups.empty(); i++) {
      ListUse use(*this, false);
      if (!use) break;
      StockUserInfo* stock = instruments_[i];
      if (!stock) continue;
      // Stays kNoValue when the instrument has no bars or the formula gives nothing, and is
      // reported like that.
      double value = kNoValue;
      int held = 0;
      for (auto& group : run.groups) {
        for (auto& data : group->conditions) {
          if (!CalcGoing()) break;
          // Here the range start is a number of bars, not a date: 30 tests the last 30 bars before
          // the end date.
          TestBeforeEnd(run, *data, *stock, request.rangeEnd, request.rangeStart, valueMode ? &value : nullptr);
        }
        if (valueMode) continue;
        for (auto& data : group->conditions) {
          if (data->successes.empty()) continue;
          held++;
          data->selectedCodes.push_back(stock->codeInfo.GetCode());
          // Emptied so that the next instrument is judged only by its own successes.
          data->successes.clear();
        }
      }
      progress.index = static_cast<int32_t>(i);
      progress.current = stock;
      CalcResultBlock result;
      result.value = value;
      result.item = stock;
      // Counts instruments, not conditions: one that meets two conditions adds 1 here, and its
      // code goes into both sections.
      if (!valueMode && held > 0) progress.selected++;
      // In value mode each instrument gets a result, otherwise only those on which a condition
      // held.
      ReportProgress(progress, valueMode || held > 0 ? &result : nullptr);
    }
    for (const auto& group : run.groups)
      for (const auto& data : group->conditions) {
        const CString section = data->condition ? data->condition->m_strName : CString();
        // Must come before the keys: it drops the codes of the last selection, and if the file is
        // missing this call creates it, so that the codes after it are written.
        WriteIntelligentSelect(section, "");
        for (const CString& code : data->selectedCodes) WriteIntelligentSelect(section, code);
      }
  } catch (...) {
    WriteCalcLog(__LINE__, "IntelligentSelect other Exception");
  }
  ReportEnd();
}

int WriteIntelligentSelect(const CString& section, const CString& key) {
  const CString path = GetSystemPath(FolderKind::Setting) + IntelligentSelectFile;
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    // CREATE_NEW does not overwrite a file that has appeared since the check.
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return 0;
  }
  // A null key makes the call delete the whole section; otherwise the code is written as a key
  // with an empty value.
  WritePrivateProfileString(section, key.IsEmpty() ? nullptr : static_cast<const char*>(key), "", path);
  return 1;
}

}  // namespace indicators
