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
// range the page's bar shows and the report runs over at once; "日期"
// (10222) runs the date dialog. The report
// variant is the record's code type (the interval reports' command). A
// start the channel could not run leaves the report idle. Main thread
// only.
#include <afxwin.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/shell/CompileData.h"

// One calculated cell: a number (kind 0) shown as its value text and unit
// ("亿", "万", "千" or none), or a text (kind 1).
struct QelDataItem {
  int kind = 0;
  CString value;
  CString unit;
  // Kind 0; the value scaled by its size: 1e8 "亿", 1e4 "万", 1000 "千",
  // "%.2f" each; the no-value marker leaves both texts empty.
  void SetNumber(double number);
  void SetText(int itemKind, const CString& valueText, const CString& unitText);
  CString GetText() const { return value + unit; }
  bool IsNumber() const { return kind == 0; }
  // The value text times its unit; 0 for a text item or an unknown unit.
  double GetNumber() const;
};
// One instrument's calculated cells by column id.
struct QelOneRowData {
  std::map<int, QelDataItem> items;
};

// A calculation column of a report: its title, numeric arguments and the
// engine's function of its name (none when the engine has no such column
// function).
struct AnalysisColumn {
  CString title;
  CString function;
  std::vector<double> arguments;
};

// What edits a report's period, its exact ex-rights bit (0x20 of `flags`)
// and its range (the tools' date dialog "设置更改"; the program installs
// it). True when the user changed something, the new values in place;
// false leaves them as they were.
using ReportDateEditor = std::function<bool(CWnd* report, int32_t& begin, int32_t& end, uint16_t& flags,
                                            std::vector<std::unique_ptr<StockArea>>& range)>;
void SetReportDateEditor(ReportDateEditor editor);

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
  // The reports lay out their own columns before they set up the grid: not
  // the quote table's column sets.
  void ResetColumnMap(const CString& layout) override { CQVGridTable::ResetColumnMap(layout); }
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

  // ---- the calculated columns and their cells
  // The columns the engine calculates (base: 开盘价 OPEN, 收盘价 CLOSE,
  // 最低价 LOW, 最高价 HIGH, 成交量 VOL, 成交额 AMOUNT).
  virtual void BuildCalcColumns();
  const std::vector<std::unique_ptr<indicators::FormulaColumnItem>>& CalcColumns() const { return m_calcColumns; }
  // The instrument's cells; null before its first result.
  const QelOneRowData* GetRowData(const StockUserInfo* stock) const;
  // The engine's result of one instrument into its cells.
  virtual void ApplyStockResult(const indicators::CalcResultBlock* result, StockUserInfo* stock);
  // Columns the engine registered (id, title) become grid columns.
  virtual void ApplyCalcColumns(const indicators::FormulaIndicatorSortResult* holder);
  // 0 other, 1 a price column (signed against the previous close), 2 a
  // scaled column (signed against 0).
  virtual int GetColumnKind(int columnId);
  virtual void MarkPriceColumns();
  // The display setting of the analysis reports ("报表分析表格线").
  int GetLayoutId() override { return 26189; }
  // The format (the column attribute bits) and the colour item (-1 for the
  // default colour) of a calculation column of this title: the columns of
  // the market quote table's meaning lend theirs (开盘价 开盘, 收盘价 昨收,
  // 最低价 最低, 最高价 最高, 成交量 总手, 成交额 金额, sorted by the absolute
  // value); any other title, or a quote column without a definition, takes
  // the grid's default format as a decimal number and the default colour.
  virtual DWORD GetColumnFormat(const CString& title);
  virtual int GetColumnColor(const CString& title);
  // The column of a title (grid columns first, then the calculation
  // columns; trimmed, without case); -1 for none.
  int FindColumnByTitle(const CString& title);
  // The cell's number (时间 11000: the text without ':'), 0 without one.
  double GetNumericValue(const QelOneRowData* row, int columnId) const;
  CString GetItemText(const QelOneRowData* row, int columnId) const;
  // Orders the rows by a column (names and codes as texts, others by
  // number) in the grid's sort direction.
  virtual void SortByColumnId(int columnId);
  void SetSortAscending(bool ascending) { m_ascending = ascending; }
  // A click on a column title: its cells sort the rows (序 and 信息地雷 do
  // not sort); a direction of -1 turns the current column's order round, a
  // new column starts ascending.
  void OnFixedRowClick(const CCellID& cell, int direction = -1) override;
  // After a run: descending by the last column.
  virtual void SortAfterCalculation();
  // -1 and the message while a run is going; 1 otherwise.
  virtual int CheckCanChangeSettings(UINT command);
  // "时间：从…到 …" of the request's dates on the page's bar (10223).
  void ShowTimeText();
  virtual void ShowIndicatorText();
  // The bar's control text of the active analysis page.
  void SetBarText(UINT id, const CString& text);
  int32_t BeginDate() const { return m_request.rangeStart; }
  int32_t EndDate() const { return m_request.rangeEnd; }
  void SetDates(int32_t begin, int32_t end) {
    m_request.rangeStart = begin;
    m_request.rangeEnd = end;
  }
  // The chosen indicators (the ranking's and the interval report's).
  std::vector<std::unique_ptr<SingleSelCondition>>& Indicators() { return m_indicators; }
  bool AddIndicator(const SingleSelCondition& formula);
  // Whether the window may go: not while running, unless the page frame
  // stops the run.
  bool CanClose();
  BOOL DestroyWindow() override;
  // Destroys the window even while a run is going (the run's reports find
  // it gone).
  BOOL ForceDestroy();
  // The end date of a new report: the weekday before the Shanghai market's
  // trading date; without that market the weekday before the gold spot
  // market's (else the first market's with a date); 0 without any.
  static int32_t DefaultEndDate();
  // Puts the range of a new report: the one market `type` (a market kind,
  // named as the market names its kind), once the report has an end date.
  void SetDefaultRange(short type);

  // The run's rows, too, take the listed stocks of their codes again when
  // the market lists are rebuilt; one no longer listed leaves them.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The report's start code with its data: the request's address, or 0 or
  // 1 for nothing to calculate.
  virtual LRESULT OnStartCode(WPARAM code, LPARAM data);
  // The request over the range and the column set: `flags` plus the
  // exact ex-rights bit kept.
  LRESULT HandOutRequest(uint16_t flags, bool withIndicators);
  // The range's text on the page's bar.
  void ShowAreas();
  void SetVariant(short variant) { m_variant = variant; }
  void AddCalcColumn(const CString& title, const char* function, const std::vector<double>& arguments);
  // The format the quote table shows for a column id (its definition's
  // bits; the grid's default bits of the id while the definition leaves
  // them open); false when the id has no definition.
  static bool QuoteColumnFormat(int id, DWORD* format);
  // The colour item of a quote-table column's definition; false without one.
  static bool QuoteColumnColor(int id, int* colour);
  // The grid's default column format with `bits` added.
  static DWORD DefaultFormatWith(DWORD bits);
  void ClearCalcColumns();
  // Empties the rows (and cells) and asks the page for a run.
  virtual void RestartCalculation();
  void FillPageRows(const PAGEINFO& page) override;
  // Writes the cells of the rows on screen.
  void FillRowTexts();
  // Widens each calculated column to its widest cell text (its title's
  // width stays the least), so that no value such as "131.99万" shows cut
  // off.
  void FitCalculatedColumns();
  // Orders the rows by a text of each (ascending as strings when
  // `ascending`) and shows them.
  void SortRowsByText(int columnId, const std::function<CString(StockUserInfo*)>& text);
  void ShowRows();
  // The date dialog over the report's period, exact ex-rights and range;
  // when it changed something the new period and range are shown and run.
  // Without a dialog, or cancelled, nothing changes.
  void OnDateCommand();
  // The analysis bar's other commands (base: none of them acts).
  virtual void OnBarCommand(UINT) {}
  // The column ids the engine registered, in order.
  std::vector<int> m_registered;
  int m_sortColumnId = -1;
  indicators::FormulaCalcRequest m_request;
  std::map<int, int> m_columnKinds;
  std::map<const StockUserInfo*, QelOneRowData> m_rowData;
  CArray<StockUserInfo*, StockUserInfo*> m_rows;
  bool m_running = false;
  bool m_ascending = false;

 private:
  LRESULT OnCompileData(WPARAM code, LPARAM lParam);
  // The range dialog over this report; on OK the new range is shown and
  // run.
  void OnRangeCommand();
  // A range chosen for this report (a market kind or a block).
  LRESULT OnRangeRecord(const DisplayRequest* record);
  // The program's trace line of a finished run (QUOTATION_TRACE).
  void TraceRows();

  short m_variant = 0;
  std::vector<std::unique_ptr<StockArea>> m_range;
  const SingleSelCondition* m_condition = nullptr;
  indicators::FormulaColumns m_columns;
  std::vector<std::unique_ptr<indicators::FormulaColumnItem>> m_calcColumns;
  std::vector<std::unique_ptr<SingleSelCondition>> m_indicators;
  // The rows and their cells as the rebuild under way noted them.
  NotedList m_notedRows;
  std::map<std::string, QelOneRowData> m_notedCells;
  std::vector<UINT> m_barCommands;
};

// The engine's column function of a name (upper-cased): the calculation
// service's (`indicators::BuiltInColumnFunction`) unless another lookup is
// installed; none for a name the engine has no function of.
using ColumnFunctionLookup = std::function<indicators::ColumnFunction(const CString& name)>;
void InstallColumnFunctionLookup(ColumnFunctionLookup lookup);
indicators::ColumnFunction FindFormulaFunction(const CString& name);
