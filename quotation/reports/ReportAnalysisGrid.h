#pragma once
// The report grid of the analysis page: a quote table whose rows are what a
// calculation run over its range selected. The child frame asks it with
// the report's start code ("Compile Data" 29881, 29882, 29907, 29908,
// 29924 to 29928) for its calculation request, which runs over the
// instruments of the grid's range: with a condition a selection by it,
// without one a technical sort that reports every instrument. The run's
// reports come back as "Compile Data" 4 (one per instrument; the selected
// or reported ones become rows) and 5 (the end). Code 3 answers the range,
// code 1 replaces it by copies of the areas given. WM_USER + 10 carries the
// analysis bar's commands: "市场" (10220) runs the range dialog, whose new
// range the page's bar shows and the report runs over at once. The report
// variant is the record's code type (the interval reports' command). A
// start the channel could not run leaves the report idle. Main thread
// only.
#include <afxwin.h>

#include <memory>
#include <utility>
#include <vector>

#include "quotation/indicators/CalcRecords.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/shell/CompileData.h"

class CGridReportAnalysisBase : public CGridTableReport {
  DECLARE_DYNCREATE(CGridReportAnalysisBase)

 public:
  CGridReportAnalysisBase() = default;
  explicit CGridReportAnalysisBase(short variant) : m_variant(variant) {}

  // The analysis bar's message.
  static constexpr UINT BarCommandMessage = WM_USER + 10;
  // "Compile Data" 3: the range; 1: a new range.
  static constexpr WPARAM RangeCode = 3;
  static constexpr WPARAM NewRangeCode = 1;
  // The analysis bar's "市场".
  static constexpr UINT RangeCommand = 10220;

  short Variant() const { return m_variant; }
  // The command that starts this report's run: 29881 the indicator
  // ranking, 29908 the strength report, else the interval report's code
  // type (29924 to 29927), 29928 for another.
  UINT ReportCommand() const;
  // The text the page's info bar shows for the report: the names of the
  // range's areas joined with ",".
  CString GetDescription() const;

  // The areas whose instruments the run goes over (owned), and the
  // condition that selects the rows (the grid does not own it).
  std::vector<std::unique_ptr<StockArea>>& Range() { return m_range; }
  void SetCondition(const SingleSelCondition* condition) { m_condition = condition; }
  bool Running() const { return m_running; }
  // The analysis bar's commands the grid was given, in order.
  const std::vector<UINT>& BarCommands() const { return m_barCommands; }

  // Keeps the record and builds the columns; the rows come from a run (3:
  // nothing to ask the server for yet).
  int OpenReport(const DisplayRequest* record, int mode) override;

  // The run's rows, too, take the listed stocks of their codes again when
  // the market lists are rebuilt; one no longer listed leaves them.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCompileData(WPARAM code, LPARAM lParam);
  void ShowRows();
  // The range dialog over this report; on OK the new range is shown and
  // run.
  void OnRangeCommand();
  // The range's text on the page's bar.
  void ShowAreas();
  // Empties the rows and asks the page for a run of the report.
  void RestartCalculation();
  // The program's trace line of a finished run (QUOTATION_TRACE).
  void TraceRows();

  short m_variant = 0;
  std::vector<std::unique_ptr<StockArea>> m_range;
  const SingleSelCondition* m_condition = nullptr;
  indicators::FormulaCalcRequest m_request;
  indicators::FormulaColumns m_columns;
  CArray<StockUserInfo*, StockUserInfo*> m_rows;
  // The rows as the rebuild under way noted them.
  NotedList m_notedRows;
  std::vector<UINT> m_barCommands;
  bool m_running = false;
};
