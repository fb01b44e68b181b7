#pragma once
// The three analysis reports of the analysis page, each an analysis report
// grid with its own calculation columns and start code:
// - CGridIntensityReport, the strength report (29908): per day period its
//   strength, today's change and turnover, and per period the change and
//   the turnover; every value signed;
// - CGridPhaseReport, the interval report (29924 to 29928): prices, volume
//   and amount between two dates and the interval's change, turnover,
//   amplitude, share, strength, volume-ratio amplitude and dates, ranked by
//   the column of its interval kind;
// - CGridTechSortResult, the indicator ranking (29881 replaces, 29882 adds
//   the chosen indicator): the indicators' lines as further columns.
// Main thread only.
#include <functional>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/reports/ReportAnalysisGrid.h"

namespace analysisreports {
constexpr UINT StrengthCode = 29908, RankingReplace = 29881, RankingAdd = 29882;
constexpr UINT FirstInterval = 29924, LastInterval = 29928, IndicatorInterval = 29928;
constexpr UINT AddIndicatorCommand = 29930, DateCommand = 29931, ReplaceOrPeriodsCommand = 29932;
}  // namespace analysisreports

// What opens the formula library's indicator picker (code 29881 replace,
// 29882 add) for a report; the program installs it. False: no picker.
using IndicatorPicker = std::function<bool(CWnd* report, UINT code)>;
void InstallIndicatorPicker(IndicatorPicker picker);
bool OpenIndicatorPicker(CWnd* report, UINT code);
// The formula library's picker request for a report: code 1825 with
// "请选择技术指标" (29881) or 1841 with "请选择添加技术指标" (29882), the
// choice reported to the report's page frame. False for other codes.
bool MakeIndicatorPickerRequest(CWnd* report, UINT code, ExpressRequest* request);
// Installs the picker that hands that request to the formula library (the
// program does at start).
void InstallFormularyIndicatorPicker();

class CGridIntensityReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridIntensityReport)

 public:
  CGridIntensityReport();
  explicit CGridIntensityReport(short variant);

  // The period of a position when its entry is below 1: 1 → 5, 2 → 10,
  // 3 → 20, 4 → 60, others 3; -1 resets the list to 3, 5, 10, 20, 60.
  long GetDefaultPeriod(int index);
  std::vector<long>& Periods() { return m_periods; }
  void BuildCalcColumns() override;
  int GetColumnKind(int) override { return 2; }
  // 日强度 and 日涨跌 columns show as 涨幅%, 日换手 columns as 换手率.
  DWORD GetColumnFormat(const CString& title) override;
  int GetColumnColor(const CString& title) override;
  int CheckCanChangeSettings(UINT command) override;
  // The period dialog (tests replace it): true when the periods changed.
  virtual bool EditPeriods();
  // A click on a column title orders the rows by the texts the column
  // shows, compared as the grid compares its column's cells (a number by
  // its figures, its unit not applied: 1.50亿 sorts as 1.5), and shows the
  // first rows; a direction of -1 turns the current column's order round, a
  // new column starts ascending. Every column but the first sorts.
  void OnFixedRowClick(const CCellID& cell, int direction = -1) override;
  int CanSortColumn(int col) override;

 protected:
  LRESULT OnStartCode(WPARAM code, LPARAM data) override;

 private:
  std::vector<long> m_periods;
};

// The dialog of the strength report's day counts (29932), which the
// settings install at start: true when it changed the counts. Without one
// the counts stay.
using PeriodsEditor = bool (*)(CWnd* parent, std::vector<long>& periods);
void SetPeriodsEditor(PeriodsEditor editor);

// The record the interval dialog sends (code: the interval kind).
struct PhaseSetupRecord {
  int32_t endDate;  // -1: the default end date
  int32_t beginDate;
  int32_t kind;
  int32_t exact;
  const std::vector<std::unique_ptr<StockArea>>* areas;
  const SingleSelCondition* indicator;
};

class CGridPhaseReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridPhaseReport)

 public:
  CGridPhaseReport();
  explicit CGridPhaseReport(short variant);

  void BuildCalcColumns() override;
  void MarkPriceColumns() override;
  // 涨跌(%) shows as 涨幅%, 换手(%) as 换手率, 量比幅度 as 量比; the
  // shares and strengths as decimal numbers, the dates as texts.
  DWORD GetColumnFormat(const CString& title) override;
  int GetColumnColor(const CString& title) override;
  int CheckCanChangeSettings(UINT command) override;
  // After a run the ranking column comes first; for the kinds of a
  // calculated column (29924 to 29927) the chosen indicators go and so do
  // their columns.
  void SortAfterCalculation() override;
  // The dates (开始日期, 结束日期) order as texts, the others as the base
  // orders them.
  void SortByColumnId(int columnId) override;
  // The ranking column of the interval kind; -1 for none.
  int FindRankingColumn();
  void SetupFromRecord(const PhaseSetupRecord& record);
  // The columns of the ids come first among the data columns, in order,
  // each (title length + 4) characters wide.
  void MoveColumnsToFront(const std::vector<int>& ids);
  // Deletes the grid's columns of the run that are none of the report's
  // calculation columns (a chosen indicator's lines).
  void DeleteIndicatorColumns();
  // YYYYMMDD thirty calendar days before a date.
  static int32_t ThirtyDaysBefore(int32_t date);

 protected:
  LRESULT OnStartCode(WPARAM code, LPARAM data) override;
};

class CGridTechSortResult : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridTechSortResult)

 public:
  CGridTechSortResult();
  explicit CGridTechSortResult(short variant);

  int CheckCanChangeSettings(UINT command) override;
  void ShowIndicatorText() override;

 protected:
  // 29881 and 29882: data the formula the library's picker chose (a
  // `CExpression`, whose name and kind become the indicator), 0 to run
  // again, negative for a cancelled picker.
  LRESULT OnStartCode(WPARAM code, LPARAM data) override;
  void OnBarCommand(UINT command) override;
};
