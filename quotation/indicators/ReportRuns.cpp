// The block report and the technical sort.
#include <algorithm>
#include <memory>
#include <new>

#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/UnionCalc.h"
#include "quotation/indicators/RunSupport.h"

namespace indicators {

namespace {

// Null items are dropped. Copy only after the ids are given, since a copy carries the id its value
// is stored under.
std::vector<std::unique_ptr<FormulaColumnItem>> CopyColumns(const std::vector<FormulaColumnItem*>& items) {
  std::vector<std::unique_ptr<FormulaColumnItem>> copies;
  for (const FormulaColumnItem* item : items)
    if (item) copies.push_back(std::make_unique<FormulaColumnItem>(*item));
  return copies;
}

// The columns the engine numbered for a sort item's sorted lines, added to
// its holder and announced once.
void AnnounceSortColumns(CFormulaCalc& calc, CalcRetData& data, int32_t first) {
  // A holder that already has columns was announced before, so a second call does nothing.
  if (!data.names || !data.holder || !data.holder->Columns().empty() || data.names->GetCount() == 0) return;
  for (INT_PTR i = 0; i < data.names->m_names.GetSize(); i++)
    data.holder->AddColumn(data.names->m_names[i].m_nIndex, data.names->m_names[i].m_strName);
  calc.ReportColumns(*data.holder, first, calc.Counter().load());
}

// The sorted lines' values at the last bar, into the sort item's holder.
void KeepSortValues(CalcRetData& data) {
  // Lines without a value are skipped, which leaves the holder's entry as Reset left it.
  if (!data.names || !data.holder) return;
  for (const auto& entry : data.names->m_values)
    if (entry.second && entry.second->m_dValue != kNoValue) data.holder->SetValue(entry.first, &entry.second->m_dValue);
}

// Run before a new evaluation, so an instrument whose formula yields nothing does not show the
// value of the one before.
void ClearSortValues(CalcRetData& data) {
  if (!data.names) return;
  for (auto& entry : data.names->m_values)
    if (entry.second) entry.second->m_dValue = kNoValue;
}

}  // namespace

// Reports one holder per block: gathers the members' real-time records, lets the column copies
// evaluate them and sends the holder with the progress. An exception ends the loop but still
// passes through the clean-up and the end report.
void CFormulaCalc::BlockReport() {
  WriteCalcLog(__LINE__, "开始计算");
  // What the run owns, freed in the clean-up once the run is over.
  std::vector<std::unique_ptr<FormulaIndicatorSortResult>> holders;
  std::vector<std::unique_ptr<FormulaColumnItem>> copies;
  try {
    const FormulaCalcRequest& request = *request_;
    columnCounter_.store(FirstColumnId);
    if (!request.columns || request.columns->columns.empty()) {
      WriteCalcLog(__LINE__, "非法终止");
    } else {
      holders.push_back(std::make_unique<FormulaIndicatorSortResult>());
      FormulaIndicatorSortResult* holder = holders.back().get();
      AddColumns(*this, holder, request.columns->columns);
      copies = CopyColumns(request.columns->columns);
      std::vector<FormulaIndicatorSortResult*> holderList = HolderList(holders);
      const std::vector<CalcBlock*>* blocks = request.blocks;
      // Without blocks or a code map the count is 0, so the run only announces its columns and
      // ends.
      const size_t count = blocks && request.codeMap ? blocks->size() : 0;
      for (size_t b = 0; b < count; b++) {
        // A block's members are read (and their names looked up) only
        // while no rebuild of the market lists can delete them.
        ListUse use(*this, false);
        if (!use) {
          WriteCalcLog(__LINE__, "计算终止");
          break;
        }
        const CalcBlock* block = (*blocks)[b];
        if (!block || block->members.empty()) {
          WriteCalcLog(__LINE__, "不合法数据");
          continue;
        }
        holder->Reset();
        // The two lists run in parallel: an index a column function returns for `records` is
        // looked up in `entries`. For members A, B and C with no record for B, position 1 is C in
        // both.
        std::vector<const void*> records;
        std::vector<StockUserInfo*> entries;
        for (StockUserInfo* member : block->members) {
          if (!CalcGoing()) break;
          if (!member) {
            WriteCalcLog(__LINE__, "不合法数据");
            continue;
          }
          auto found = request.codeMap->find(QuoteKeyOf(member->codeInfo));
          // Skipped before either list grows, which keeps their positions equal.
          if (found == request.codeMap->end()) continue;
          records.push_back(found->second);
          entries.push_back(member);
        }
        // A block whose members were not all gathered is not reported.
        if (!CalcGoing()) continue;
        for (auto& column : copies)
          if (NotifyWindowAlive()) column->EvaluateBlock(holder, &records, entries);
        CalcProgress progress;
        progress.total = static_cast<int32_t>(count);
        // The block's position in the request, not a count of reports: if block 1 is empty, the
        // window sees 0 and then 2.
        progress.index = static_cast<int32_t>(b);
        CalcResultBlock result;
        result.holders = &holderList;
        result.item = block;
        if (NotifyWindowAlive()) ReportProgress(progress, &result);
      }
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(__LINE__, "分配内存错误");
  } catch (...) {
    WriteCalcLog(__LINE__, "BlockReport other Exception: ");
  }
  // The results and copies go before the end is told, whatever the run
  // left in them.
  try {
    for (auto& holder : holders)
      if (holder) holder->Reset();
    holders.clear();
    copies.clear();
  } catch (...) {
    WriteCalcLog(__LINE__, "板块计算内存异常");
  }
  if (NotifyWindowAlive()) ReportEnd();
}

// Evaluates the formula columns and the sort items for one instrument after another at the end bar
// of the requested range. The column holder, if there is one, comes first in `holderList`,
// followed by one holder per sort item.
void CFormulaCalc::TechSort() {
  bool windowLost = false;
  // What the run owns, freed in the clean-up once the run is over.
  std::unique_ptr<RunData> owned;
  std::vector<std::unique_ptr<FormulaIndicatorSortResult>> columnHolder;
  std::vector<std::unique_ptr<FormulaColumnItem>> copies;
  std::vector<std::unique_ptr<SingleSelCondition>> items;
  try {
    // Made inside the try but owned outside it, so the clean-up can release it after an exception
    // too.
    owned = std::make_unique<RunData>(*this);
    RunData& run = *owned;
    const FormulaCalcRequest& request = *request_;
    columnCounter_.store(FirstColumnId);
    if (!request.columns) {
      WriteCalcLog(__LINE__, "传入参数错误");
    } else {
      std::vector<FormulaIndicatorSortResult*> holderList;
      if (!request.columns->columns.empty()) {
        columnHolder.push_back(std::make_unique<FormulaIndicatorSortResult>());
        // Numbers the request's own items, so it must come before the copies are taken.
        AssignColumns(*this, columnHolder.back().get(), request.columns->columns);
        copies = CopyColumns(request.columns->columns);
        holderList.push_back(columnHolder.back().get());
      }
      auto group = std::make_unique<UnionCalc>();
      group->windowFrom = request.rangeStart;
      group->windowTo = request.rangeEnd;
      for (const SingleSelCondition* item : request.columns->sortItems) {
        if (!item) continue;
        auto data = std::make_unique<CalcRetData>();
        items.push_back(std::make_unique<SingleSelCondition>());
        items.back()->Copy(item);
        // The record only points at the condition, which `items` owns; `items` must therefore
        // outlive the group.
        data->condition = items.back().get();
        data->holder = std::make_unique<FormulaIndicatorSortResult>();
        data->names = std::make_unique<LineNameList>();
        data->SetupPeriod(DayPeriodId);
        holderList.push_back(data->holder.get());
        group->conditions.push_back(std::move(data));
      }
      // Without sort items one record with no condition stands in, because the loop below reads
      // its bars through the first record of the group.
      if (group->conditions.empty()) {
        auto data = std::make_unique<CalcRetData>();
        data->SetupPeriod(DayPeriodId);
        data->history.periodType = DayPeriodType;
        data->history.multiplier = 1;
        group->conditions.push_back(std::move(data));
      }
      run.groups.push_back(std::move(group));
      UnionCalc& sortGroup = *run.groups.front();
      const bool sorting = !items.empty();
      // The sort items' lines are resolved (and their columns numbered)
      // before the first instrument.
      if (sorting) {
        // No bars are loaded yet: this pass runs the formulas only for their line names and
        // numbers, and drops the value.
        run.evaluator.SetBars(nullptr, 0, 1, 0, nullptr, 0);
        for (auto& data : sortGroup.conditions) {
          // The column counter is lent to the evaluator and taken back, so ids go on without
          // overlap. After two formula columns (11364 and 11365) the first sort item starts at
          // 11366; if it numbers three lines, the next one starts at 11369.
          const int32_t first = columnCounter_.load();
          run.evaluator.LineCounter() = first;
          double ignored;
          RunLastValue(run, *data, &ignored);
          columnCounter_.store(run.evaluator.LineCounter());
          AnnounceSortColumns(*this, *data, first);
        }
      }
      CalcProgress progress;
      progress.total = static_cast<int32_t>(instruments_.size());
      for (size_t i = 0; i < instruments_.size() && CalcGoing(); i++) {
        ListUse use(*this, false);
        if (!use) break;
        StockUserInfo* stock = instruments_[i];
        // Clears the last instrument's values, so one without usable bars is still reported, but
        // with empty columns.
        for (FormulaIndicatorSortResult* holder : holderList) holder->Reset();
        // The bars are read once per instrument through this record and serve all sort items,
        // which are set up for the same day period.
        CalcRetData& first = *sortGroup.conditions.front();
        std::vector<store::StockDay> bars;
        if (stock) {
          first.history.code = stock->codeInfo;
          Link().ReadHistory(first.history, request.flags & CalcFlag::HistoryOption, bars);
        }
        const int count = static_cast<int>(bars.size());
        // Without a start date the range begins at bar 0. A negative start or end bar means no
        // usable range, and the evaluation is skipped.
        const int startBar = request.rangeStart > 0
                                 ? FindBarByDate(static_cast<uint32_t>(request.rangeStart), bars.data(), count, true)
                                 : 0;
        int endBar = -1;
        if (request.flags & CalcFlag::EndAtInsertPosition) {
          endBar = FindInsertPosition(static_cast<uint32_t>(request.rangeEnd), bars.data(), count);
          // The insert position can lie one past the last bar: with 10 bars, 10 becomes 9. With no
          // bars the result is -1.
          endBar = std::min(endBar, count - 1);
        } else {
          endBar = FindBarByDate(static_cast<uint32_t>(request.rangeEnd), bars.data(), count, false);
        }
        if (stock && count > 0 && startBar >= 0 && endBar >= 0) {
          const int length = endBar - (startBar > 1 ? startBar : 0) + 1;
          // Loads from bar 0, not from the start bar, so formulas can look back before the range.
          // The end bar is the last one loaded, which is where RunLastValue takes its value.
          LoadBars(run, first, *stock, bars, 0, endBar + 1);
          for (auto& column : copies) {
            // With a start date the first argument becomes the length of the range: start bar 20
            // and end bar 29 give 10. The write goes to the copy, so the request's column keeps
            // its own argument.
            if (request.rangeStart > 0 && !column->arguments.empty()) column->arguments[0] = length;
            if (NotifyWindowAlive()) column->Evaluate(columnHolder.front().get(), endBar, &run.evaluator);
          }
          if (sorting)
            for (auto& data : sortGroup.conditions) {
              if (!CalcGoing()) break;
              // The order matters: clear the old line values, run the formula, then move what it
              // left into the holder.
              ClearSortValues(*data);
              double ignored;
              RunLastValue(run, *data, &ignored);
              KeepSortValues(*data);
            }
        }
        progress.index = static_cast<int32_t>(i);
        progress.current = stock;
        CalcResultBlock result;
        result.holders = &holderList;
        result.item = stock;
        if (!NotifyWindowAlive()) {
          WriteCalcLog(__LINE__, "报表计算问题，窗口已不存在!");
          // Remembered so that no end is reported after the run broke off for a lost window.
          windowLost = true;
          break;
        }
        ReportProgress(progress, &result);
      }
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(__LINE__, "分配内存错误");
  } catch (...) {
    WriteCalcLog(__LINE__, "TechSort other Exception: ");
  }
  // The groups (with their sort items' holders), the column results and
  // the copies go before the end is told.
  try {
    // The groups go first, because their records point at the conditions in `items`.
    owned.reset();
    columnHolder.clear();
    copies.clear();
    items.clear();
  } catch (...) {
    WriteCalcLog(__LINE__, "排序计算内存异常");
  }
  if (!windowLost && NotifyWindowAlive()) ReportEnd();
}

}  // namespace indicators
