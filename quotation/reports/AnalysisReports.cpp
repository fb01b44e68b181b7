/*
 * Fills three report grids with calculated columns, one of period strengths, one of figures
 * between two dates and one of chosen indicators, all on one base that does the calculation and
 * the general sorting. A run begins in OnStartCode: data of 0 or more writes the bar texts and
 * hands the request out, or first takes over a setup or a formula, while negative data restarts,
 * ranks again or does nothing. Column titles tie the code together, since formats, colours, kinds
 * and the ranking column are all looked up by title. The indicator picker and the periods editor
 * are installed from outside and shared by all reports, and without them their commands open
 * nothing.
 */
#include "quotation/reports/AnalysisReports.h"

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "platform/idtable.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/shell/InitialData.h"

// Creation through the runtime class needs the default constructors, so each report has one that
// delegates with a variant: StrengthCode, LastInterval or RankingReplace.
IMPLEMENT_DYNCREATE(CGridIntensityReport, CGridReportAnalysisBase)
IMPLEMENT_DYNCREATE(CGridPhaseReport, CGridReportAnalysisBase)
IMPLEMENT_DYNCREATE(CGridTechSortResult, CGridReportAnalysisBase)

namespace {
using namespace analysisreports;
// The interval report sends one bit more than the other two: 0x480 is 0x400 with 0x80 added.
constexpr uint16_t kStrengthFlags = 0x400, kIntervalFlags = 0x480;
// Commands sent in the data of a start code, where a positive value is an address. OnStartCode has
// to compare them before its general test for negative data, which would otherwise swallow them.
constexpr INT_PTR kRestart = -1, kRankAgain = -2;
constexpr int kDaysBefore = 30;
// The market a new report goes over (the menus open the reports without a
// range): the gold bourse's whole list.
constexpr short kGoldMarket = 0x6100;
// The picker requests: formula browser, technical indicators, the choice
// sent to the host as the first (replace) or second (add) report.
constexpr WORD kPickReplaceRequest = 1825, kPickAddRequest = 1841;
// The quote-table columns whose look calculated columns borrow.
constexpr int kChangePercent = 10057, kTurnover = 10122, kVolumeRatio = 10060, kVolume = 10051, kAmount = 10067;
// The base of the number formats below, always joined with a style: signs for changes, automatic
// for ratios.
constexpr DWORD kDecimal = ColumnAttr::TypeNumber | ColumnAttr::TypeFloat;

// A quote-table column a strength column shows as, with the format it
// takes when that column has no definition; none for other titles.
struct StrengthLook {
  int id;
  // Used only when QuoteColumnFormat finds no definition for the id.
  DWORD missing;
};
// Titles are matched by a part of them, so that one test covers any period: "5日涨跌(%)" and
// "当日涨跌(%)" both contain "日涨跌". On false the look is left as it was.
bool StrengthLookOf(const CString& title, StrengthLook* look) {
  if (title.Find("日强度") >= 0 || title.Find("日涨跌") >= 0) {
    *look = {kChangePercent, kDecimal | ColumnAttr::StyleSigns};
    return true;
  }
  if (title.Find("日换手") >= 0) {
    *look = {kTurnover, ColumnAttr::TypeText | ColumnAttr::StyleAuto};
    return true;
  }
  return false;
}

// The picker lives inside the function so that it is constructed at the first call. An
// installation made while other global objects are being constructed therefore finds it ready.
IndicatorPicker& Picker() {
  static IndicatorPicker picker;
  return picker;
}
}  // namespace

// The last picker installed replaces the one before; an empty one makes OpenIndicatorPicker return
// false.
void InstallIndicatorPicker(IndicatorPicker picker) { Picker() = std::move(picker); }

bool OpenIndicatorPicker(CWnd* report, UINT code) {
  if (code != RankingReplace && code != RankingAdd) return false;  // 29875 and others open nothing
  return Picker() ? Picker()(report, code) : false;
}

// Returns false before touching the request when the code is neither ranking code; the report may
// be null.
bool MakeIndicatorPickerRequest(CWnd* report, UINT code, ExpressRequest* request) {
  if (!request || (code != RankingReplace && code != RankingAdd)) return false;
  request->Init(code == RankingAdd ? kPickAddRequest : kPickReplaceRequest);
  // the library's picker reads its caption as a text object
  static const CString addCaption("请选择添加技术指标"), replaceCaption("请选择技术指标");
  // The request holds only a pointer to the caption, so the captions are static and outlive this
  // call.
  request->m_pFirst = const_cast<CString*>(code == RankingAdd ? &addCaption : &replaceCaption);
  CFrameWnd* frame = report && report->GetSafeHwnd() ? report->GetParentFrame() : nullptr;
  // The frame travels as an id because the slot is an int. It is 0 when the report has no window
  // yet or no parent frame.
  request->m_nValues[1] = frame ? static_cast<int>(platform::IdOf(frame->GetSafeHwnd())) : 0;
  return true;
}

void InstallFormularyIndicatorPicker() {
  // True here says that the request was sent, not that an indicator was chosen; the choice comes
  // back later as a start code of the ranking report.
  InstallIndicatorPicker([](CWnd* report, UINT code) {
    ExpressRequest request;
    if (!MakeIndicatorPickerRequest(report, code, &request)) return false;
    qshell::CallOpenExpress(0, &request);
    return true;
  });
}

// ---- the strength report

CGridIntensityReport::CGridIntensityReport() : CGridIntensityReport(static_cast<short>(StrengthCode)) {}

CGridIntensityReport::CGridIntensityReport(short variant) : CGridReportAnalysisBase(variant) {
  // The index -1 fills m_periods, which BuildCalcColumns reads.
  GetDefaultPeriod(-1);
  SetHelpID("[强弱分析报表]");
  SetDefaultRange(kGoldMarket);
}

// Does two jobs: -1 resets m_periods to the five defaults and returns 0, any other index returns
// the default of that place. Index 2 gives 10; index 0 and those out of range give 3.
long CGridIntensityReport::GetDefaultPeriod(int index) {
  static const long defaults[] = {3, 5, 10, 20, 60};
  if (index == -1) {
    m_periods.assign(std::begin(defaults), std::end(defaults));
    return 0;
  }
  return index >= 1 && index <= 4 ? defaults[index] : 3;
}

// Builds the strengths of all periods, then the two columns of the day, then a change and a
// turnover column for each period. The five default periods make 5 + 2 + 10 = 17 columns.
void CGridIntensityReport::BuildCalcColumns() {
  // This runs again after the periods are edited, so the former columns have to go first or they
  // would stand beside the new ones.
  ClearCalcColumns();
  std::vector<long> periods;
  // A period below 1 takes the default of its place in the local list only; {3, 0, 10} is
  // calculated as 3, 5, 10 while m_periods keeps the 0.
  for (size_t i = 0; i < m_periods.size(); ++i)
    periods.push_back(m_periods[i] >= 1 ? m_periods[i] : GetDefaultPeriod(static_cast<int>(i)));
  CString title;
  for (long n : periods) {
    title.Format("%d日强度(%%)", static_cast<int>(n));
    AddCalcColumn(title, "QIANGDU", {static_cast<double>(n)});
  }
  AddCalcColumn("当日涨跌(%)", "ZHANGDIEFUDU", {1.0});
  AddCalcColumn("当日换手(%)", "HUANSHOULV", {1.0});
  for (long n : periods) {
    title.Format("%d日涨跌(%%)", static_cast<int>(n));
    AddCalcColumn(title, "ZHANGDIEFUDU", {static_cast<double>(n)});
    title.Format("%d日换手(%%)", static_cast<int>(n));
    AddCalcColumn(title, "HUANSHOULV", {static_cast<double>(n)});
  }
}

namespace {
// While this is null, EditPeriods returns false and the periods command changes nothing.
PeriodsEditor g_periodsEditor = nullptr;
}  // namespace

void SetPeriodsEditor(PeriodsEditor editor) { g_periodsEditor = editor; }

// The quote table's own definition wins, so a strength column looks like its counterpart there;
// the look's format is the fallback.
DWORD CGridIntensityReport::GetColumnFormat(const CString& title) {
  StrengthLook look{};
  if (!StrengthLookOf(title, &look)) return CGridReportAnalysisBase::GetColumnFormat(title);
  DWORD format = 0;
  return QuoteColumnFormat(look.id, &format) ? format : DefaultFormatWith(look.missing);
}

// Unlike the format, a colour missing from the quote table falls back to the base report's, also
// for titles that have a look.
int CGridIntensityReport::GetColumnColor(const CString& title) {
  StrengthLook look{};
  int colour = -1;
  if (StrengthLookOf(title, &look) && QuoteColumnColor(look.id, &colour)) return colour;
  return CGridReportAnalysisBase::GetColumnColor(title);
}

bool CGridIntensityReport::EditPeriods() { return g_periodsEditor && g_periodsEditor(this, m_periods); }

// Returns -1 when the base refuses, before any setting is touched, otherwise 1 even if the command
// did nothing. The columns are rebuilt before the restart so that the new run calculates the
// edited periods.
int CGridIntensityReport::CheckCanChangeSettings(UINT command) {
  if (CGridReportAnalysisBase::CheckCanChangeSettings(command) < 0) return -1;
  if (command == ReplaceOrPeriodsCommand && EditPeriods()) {
    BuildCalcColumns();
    RestartCalculation();
  } else if (command == DateCommand) {
    OnDateCommand();
  }
  return 1;
}

// The first column can't be sorted by; the base decides on the others.
int CGridIntensityReport::CanSortColumn(int col) { return col > 0 && CGridReportAnalysisBase::CanSortColumn(col); }

// Sorts the report's own row list by the shown texts instead of letting the grid sort. Outside
// list mode the grid handles the click itself, and without SortOnClick a click does nothing. All
// early returns stand before the wait cursor, which keeps its begin and end paired.
void CGridIntensityReport::OnFixedRowClick(const CCellID& cell, int direction) {
  if (cell.row < 0 || cell.row >= GetRowCount() || cell.col < 0 || cell.col >= GetColumnCount()) return;
  const DWORD style = GetGridStyle();
  if (!(style & GridStyle::ListMode)) {
    CQVGridCtrl::OnFixedRowClick(cell, direction);
    return;
  }
  if (!(style & GridStyle::SortOnClick)) return;
  ColumnItem* item = GetColumnItem(cell.col);
  if (!item || (item->Attributes() & ColumnAttr::NotSortable)) return;
  BeginWaitCursor();
  // the order so far, whether a click or the run's ranking made it
  SetSortColumn(m_sortColumnId >= 0 ? FindColumnIndex(m_sortColumnId) : -1, m_ascending);
  // The grid chooses the direction from the order just given to it, and the result is read back
  // into m_ascending and m_sortColumnId below.
  ChooseSortOrder(cell.col, direction);
  const int id = item->columnId;
  m_ascending = IsSortAscending() != 0;
  m_sortColumnId = id;
  // the order is the report's own (the row list), not the grid's sort of
  // its rows, which would fill them from its own sort keys
  SetSortColumn(-1, m_ascending);
  // CompareItems in the sort below depends on these flags and this id, so both are set before it.
  SetSortCompareFlags(item->Attributes());
  m_nSortCompareId = id;
  // the shown texts: the calculated cells, the names and codes themselves
  std::vector<std::pair<CString, StockUserInfo*>> rows;
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    StockUserInfo* stock = m_rows[i];
    // A stock without a calculated value in this column sorts as "0", an empty row as an empty
    // text.
    CString text = "0";
    if (!stock) text.Empty();
    else if (id == ColumnId::Name) text = stock->GetName();
    else if (id == ColumnId::Code) text = stock->GetCode();
    else if (const QelOneRowData* row = GetRowData(stock); row && row->items.count(id)) text = GetItemText(row, id);
    rows.emplace_back(text, stock);
  }
  // the grid's order: ascending keeps first what its comparison puts first
  const bool ascending = m_ascending;
  // Equal texts keep their former order, so sorting by one column and then by another leaves the
  // first as the tie-breaker. Both directions use a strict comparison, which the sort requires.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    const int order = CompareItems(a.first, b.first);
    return ascending ? order > 0 : order < 0;
  });
  // The list can be emptied here because the pairs hold the stock pointers.
  m_rows.RemoveAll();
  for (const auto& row : rows) m_rows.Add(row.second);
  ShowRows();
  // the first rows
  SetScrollPosition(SB_VERT, 0);
  Refresh();
  EndWaitCursor();
}

// Data of -1 restarts the calculation, other negative data is accepted without effect, and 0 or
// more writes the bar texts and hands out the request.
LRESULT CGridIntensityReport::OnStartCode(WPARAM code, LPARAM data) {
  if (code != StrengthCode) return CGridReportAnalysisBase::OnStartCode(code, data);
  if (data == kRestart) {
    RestartCalculation();
    return 1;
  }
  if (data < 0) return 1;
  ShowAreas();
  ShowTimeText();
  return HandOutRequest(kStrengthFlags, false);
}

// ---- the interval report

int32_t CGridPhaseReport::ThirtyDaysBefore(int32_t date) {
  // Takes and returns dates as year, month and day digits: 20240315 splits into 2024, 3 and 15,
  // and thirty days earlier is 20240214. A date of 0 or less gives 0.
  if (date <= 0) return 0;
  const CTime end(date / 10000, date / 100 % 100, date % 100, 0, 0, 0);
  const CTime begin = end - CTimeSpan(kDaysBefore, 0, 0, 0);
  return begin.GetYear() * 10000 + begin.GetMonth() * 100 + begin.GetDay();
}

CGridPhaseReport::CGridPhaseReport() : CGridPhaseReport(static_cast<short>(LastInterval)) {}

CGridPhaseReport::CGridPhaseReport(short variant) : CGridReportAnalysisBase(variant) {
  SetHelpID("[区间分析报表]");
  // The end date comes first because the beginning is counted back from it.
  const int32_t end = DefaultEndDate();
  SetDates(ThirtyDaysBefore(end), end);
  SetDefaultRange(kGoldMarket);
}

// The titles serve as keys in MarkPriceColumns, GetColumnFormat, GetColumnColor, FindRankingColumn
// and SortByColumnId, so a title changed here must be changed there too. BetweenClose is the one
// formula called without an argument.
void CGridPhaseReport::BuildCalcColumns() {
  AddCalcColumn("开盘价", "BetweenOpen", {1.0});
  AddCalcColumn("收盘价", "BetweenClose", {});
  AddCalcColumn("最低价", "BetweenLow", {1.0});
  AddCalcColumn("最高价", "BetweenHigh", {1.0});
  AddCalcColumn("成交量", "BetweenVol", {1.0});
  AddCalcColumn("成交额", "BetweenAmount", {1.0});
  AddCalcColumn("涨跌(%)", "ZHANGDIEFUDU", {1.0});
  AddCalcColumn("换手(%)", "HUANSHOULV", {1.0});
  AddCalcColumn("震荡幅度(%)", "ZHENGDANGFUDU", {1.0});
  AddCalcColumn("市场比例(%)", "BetweenShiChangBiLi", {1.0});
  AddCalcColumn("相对强度(%)", "QIANGDU", {1.0});
  AddCalcColumn("量比幅度", "LIANGBIFUDU", {1.0});
  AddCalcColumn("开始日期", "BETWEENBEGINDATE", {1.0});
  AddCalcColumn("结束日期", "BETWEENENDDATE", {1.0});
}

// Prices get kind 1; percentages, ratios and dates get kind 2. Volume, amount and market share
// stay out of the map, and so does a title that has no column.
void CGridPhaseReport::MarkPriceColumns() {
  m_columnKinds.clear();
  for (const char* title : {"开盘价", "收盘价", "最低价", "最高价"}) {
    const int id = FindColumnByTitle(title);
    if (id >= 0) m_columnKinds[id] = 1;
  }
  for (const char* title : {"涨跌(%)", "换手(%)", "震荡幅度(%)", "相对强度(%)", "量比幅度", "开始日期", "结束日期"}) {
    const int id = FindColumnByTitle(title);
    if (id >= 0) m_columnKinds[id] = 2;
  }
}

// Titles must match whole here, so an indicator column that merely contains one of these words
// keeps the base format.
DWORD CGridPhaseReport::GetColumnFormat(const CString& title) {
  DWORD format = 0;
  if (title == "涨跌(%)")
    return QuoteColumnFormat(kChangePercent, &format) ? format : DefaultFormatWith(kDecimal | ColumnAttr::StyleSigns);
  if (title == "换手(%)")
    return QuoteColumnFormat(kTurnover, &format) ? format
                                                 : DefaultFormatWith(ColumnAttr::TypeText | ColumnAttr::StyleAuto);
  if (title == "市场比例(%)" || title == "相对强度(%)") return DefaultFormatWith(kDecimal | ColumnAttr::StyleAuto);
  if (title == "量比幅度")
    return QuoteColumnFormat(kVolumeRatio, &format) ? format : DefaultFormatWith(kDecimal | ColumnAttr::StyleAuto);
  if (title == "开始日期" || title == "结束日期")
    return DefaultFormatWith(ColumnAttr::TypeText | ColumnAttr::StyleAuto);
  return CGridReportAnalysisBase::GetColumnFormat(title);
}

int CGridPhaseReport::GetColumnColor(const CString& title) {
  const int id = title == "成交量" ? kVolume : title == "成交额" ? kAmount : title == "涨跌(%)" ? kChangePercent : -1;
  int colour = -1;
  if (id >= 0 && QuoteColumnColor(id, &colour)) return colour;
  return CGridReportAnalysisBase::GetColumnColor(title);
}

int CGridPhaseReport::CheckCanChangeSettings(UINT command) {
  if (CGridReportAnalysisBase::CheckCanChangeSettings(command) < 0) return -1;
  if (command == DateCommand) OnDateCommand();
  return 1;
}

// Returns the id of the column the report's command ranks by, or -1 when there is none, which
// sends SortAfterCalculation to the base.
int CGridPhaseReport::FindRankingColumn() {
  switch (ReportCommand()) {
    case 29924:
      return FindColumnByTitle("涨跌(%)");
    case 29925:
      return FindColumnByTitle("换手(%)");
    case 29926:
      return FindColumnByTitle("量比幅度");
    case 29927:
      return FindColumnByTitle("震荡幅度(%)");
    case IndicatorInterval: {
      // the first line of the first chosen indicator: its column's title
      // begins with the indicator's name
      if (Indicators().empty() || !Indicators().front()) return -1;
      const CString name = Indicators().front()->m_strName;
      // m_registered is searched in its order, so the first matching line is taken. An empty name
      // is left out, as it could not tell one column from another.
      for (int id : m_registered) {
        ColumnItem* item = GetColumnById(id);
        if (item && !name.IsEmpty() && item->GetTitle().Find(name) == 0) return id;
      }
      return -1;
    }
    default:
      return -1;
  }
}

// Puts the ranking column first and sorts by it in descending order. Without a ranking column the
// base sorts and the columns stay where they are.
void CGridPhaseReport::SortAfterCalculation() {
  const int column = FindRankingColumn();
  if (column < 0) {
    CGridReportAnalysisBase::SortAfterCalculation();
    return;
  }
  const UINT command = ReportCommand();
  // the ranking column (for an indicator, its lines) goes first among the
  // data columns, the calculation columns after it in their order
  std::vector<int> front;
  // These commands rank by a calculation column, so the indicators and their columns are dropped.
  // The id found above stays valid because DeleteIndicatorColumns keeps the calculation columns.
  if (command >= FirstInterval && command < IndicatorInterval) {
    Indicators().clear();
    DeleteIndicatorColumns();
    front.push_back(column);
  } else {
    // Relies on the calculation columns being registered before the indicator lines: with 14 of
    // them and 16 ids registered, the ids at 14 and 15 move to the front.
    const size_t calculated = CalcColumns().size();
    for (size_t i = calculated; i < m_registered.size(); ++i) front.push_back(m_registered[i]);
  }
  MoveColumnsToFront(front);
  m_ascending = false;
  SortByColumnId(column);
}

// Takes the column items out and puts the same pointers back behind the fixed columns, in the
// order of the ids. Ids without a column are skipped, and if none is found the table is left
// alone.
void CGridPhaseReport::MoveColumnsToFront(const std::vector<int>& ids) {
  std::vector<ColumnItem*> moved;
  for (int id : ids)
    for (INT_PTR i = 0; i < m_ayColumnItem.GetSize(); ++i)
      if (m_ayColumnItem[i] && m_ayColumnItem[i]->columnId == id) {
        moved.push_back(m_ayColumnItem[i]);
        // The search for this id ends right after the removal, so the shifted array is not walked
        // on.
        m_ayColumnItem.RemoveAt(i);
        break;
      }
  if (moved.empty()) return;
  // after the fixed columns (序, 信息地雷, 代码, 名称)
  INT_PTR at = 0;
  while (at < m_ayColumnItem.GetSize() && m_ayColumnItem[at] && m_ayColumnItem[at]->columnId < 11000) ++at;
  for (ColumnItem* item : moved) {
    m_ayColumnItem.InsertAt(at++, item);
    // The width is a signed char, hence the limit of 127: a title length of 7 gives 11, one of 130
    // gives 127.
    if (ColProperty* definition = item->GetProperty())
      definition->width = static_cast<signed char>(std::min(item->GetTitle().GetLength() + 4, 127));
  }
  GridTableInit setup;
  // The table is set up with at least one row, even when the report has none.
  setup.rows = m_nRowCount > 0 ? m_nRowCount : 1;
  InitTable(setup);
}

// Removes every registered column that is not a calculation column, both from the grid and from
// m_registered, and sets the table up again only if something went.
void CGridPhaseReport::DeleteIndicatorColumns() {
  // the report's own columns by the id the engine gave them or by title
  auto calculated = [&](int id) {
    ColumnItem* item = GetColumnById(id);
    for (const auto& column : CalcColumns())
      if (column->id == id || (item && item->GetTitle() == column->name)) return true;
    return false;
  };
  std::vector<int> kept;
  for (int id : m_registered) {
    if (calculated(id)) {
      kept.push_back(id);
      continue;
    }
    // Goes from the back so that a deletion does not shift the columns still to be looked at.
    for (INT_PTR i = m_ayColumnItem.GetSize() - 1; i >= 0; --i)
      if (m_ayColumnItem[i] && m_ayColumnItem[i]->columnId == id) DeleteColumnDef(static_cast<int>(i));
  }
  if (kept.size() == m_registered.size()) return;
  m_registered = kept;
  GridTableInit setup;
  setup.rows = m_nRowCount > 0 ? m_nRowCount : 1;
  InitTable(setup);
}

// The two date columns are ordered by their cell text, cut to 64 characters; other columns go to
// the base. Without row data nothing is sorted.
void CGridPhaseReport::SortByColumnId(int columnId) {
  if (m_rowData.empty()) return;
  ColumnItem* item = GetColumnById(columnId);
  const CString title = item ? item->GetTitle().Trim() : CString();
  if (title != "开始日期" && title != "结束日期") {
    CGridReportAnalysisBase::SortByColumnId(columnId);
    return;
  }
  SortRowsByText(columnId, [&](StockUserInfo* stock) { return GetItemText(GetRowData(stock), columnId).Left(64); });
}

// Takes over a complete setup, replacing range and indicators instead of adding to them. An end
// date of -1 means the default one, while the beginning is used as given.
void CGridPhaseReport::SetupFromRecord(const PhaseSetupRecord& record) {
  SetVariant(static_cast<short>(record.kind));
  const int32_t end = record.endDate == -1 ? DefaultEndDate() : record.endDate;
  SetDates(record.beginDate, end);
  // The areas are copied, so the range owns its own and the record keeps its. A record without
  // areas leaves the range empty.
  Range().clear();
  if (record.areas)
    for (const auto& area : *record.areas)
      if (area) Range().push_back(std::make_unique<StockArea>(*area));
  if (record.exact) m_request.flags |= indicators::CalcFlag::HistoryOption;
  else m_request.flags &= static_cast<uint16_t>(~indicators::CalcFlag::HistoryOption);
  Indicators().clear();
  if (record.indicator) AddIndicator(*record.indicator);
  // The restart comes last so that the run sees the whole new setup.
  RestartCalculation();
}

// Data of 0 starts the run, -1 restarts it, -2 ranks the present results under another command,
// and other negative data is ignored. A positive value is the address of a PhaseSetupRecord, read
// during this call.
LRESULT CGridPhaseReport::OnStartCode(WPARAM code, LPARAM data) {
  if (code < FirstInterval || code > LastInterval) return CGridReportAnalysisBase::OnStartCode(code, data);
  if (data == 0) {
    ShowAreas();
    ShowTimeText();
    ShowIndicatorText();
    return HandOutRequest(kIntervalFlags, true);
  }
  if (data == kRestart) {
    RestartCalculation();
    return 0;
  }
  if (data == kRankAgain) {
    // The variant is set before the sort because the ranking column is chosen by the report's
    // command; no new calculation is asked for.
    SetVariant(static_cast<short>(code));
    SortAfterCalculation();
    return 0;
  }
  if (data < 0) return 0;
  SetupFromRecord(*reinterpret_cast<const PhaseSetupRecord*>(data));
  return 1;
}

// ---- the indicator ranking

CGridTechSortResult::CGridTechSortResult() : CGridTechSortResult(static_cast<short>(RankingReplace)) {}

CGridTechSortResult::CGridTechSortResult(short variant) : CGridReportAnalysisBase(variant) {
  SetHelpID("[指标排列分析报表]");
  SetDefaultRange(kGoldMarket);
}

// Joins the names with commas, as in "指标:MACD,KDJ". Null entries are skipped before the comma is
// added, so no comma is left over.
void CGridTechSortResult::ShowIndicatorText() {
  CString names;
  for (const auto& indicator : Indicators()) {
    if (!indicator) continue;
    if (!names.IsEmpty()) names += ",";
    names += indicator->m_strName;
  }
  SetBarText(10225, "指标:" + names);
}

// Opening the picker changes no indicator yet; the choice arrives through OnStartCode. The return
// is 0 for whatever the base allows, where the other two reports return 1.
int CGridTechSortResult::CheckCanChangeSettings(UINT command) {
  if (CGridReportAnalysisBase::CheckCanChangeSettings(command) < 0) return -1;
  if (command == AddIndicatorCommand) OpenIndicatorPicker(this, RankingAdd);
  else if (command == DateCommand) OnDateCommand();
  else if (command == ReplaceOrPeriodsCommand) OpenIndicatorPicker(this, RankingReplace);
  return 0;
}

// Other bar commands are passed on as they are, and OpenIndicatorPicker drops those that are not
// ranking codes.
void CGridTechSortResult::OnBarCommand(UINT command) {
  if (command == 10224) OpenIndicatorPicker(this, RankingAdd);
  else if (command == 10228) OpenIndicatorPicker(this, RankingReplace);
  else OpenIndicatorPicker(this, command);
}

// Negative data is a cancelled picker, 0 runs with the indicators already held, and a positive
// value is the address of the chosen formula.
LRESULT CGridTechSortResult::OnStartCode(WPARAM code, LPARAM data) {
  if (code != RankingReplace && code != RankingAdd) return CGridReportAnalysisBase::OnStartCode(code, data);
  if (data < 0) {
    // a cancelled picker: the report comes to the front
    CWnd* top = GetTopLevelParent();
    CWnd* foreground = CWnd::GetForegroundWindow();
    // The window is raised only if neither this report nor one of its children is already in
    // front.
    if (top && foreground != this && !(foreground && IsChild(foreground))) top->SetForegroundWindow();
    return 0;
  }
  // the picker's choice is the formula library's formula: the indicator
  // is its name and kind
  if (const auto* formula = reinterpret_cast<const CExpression*>(data)) {
    // Only name and kind are copied, so the report does not hold on to the formula. Replacing
    // clears the list first; adding keeps the earlier indicators.
    SingleSelCondition chosen;
    chosen.m_strName = formula->m_strName;
    chosen.m_nKind = formula->m_cKind;
    if (code == RankingReplace) Indicators().clear();
    AddIndicator(chosen);
  }
  ShowAreas();
  ShowTimeText();
  ShowIndicatorText();
  // Checked after the bar texts are written, so the bar shows the empty list too; without an
  // indicator no request is handed out.
  if (Indicators().empty()) {
    ::MessageBox(GetSafeHwnd(), "请先选择分析指标！", "提示", MB_ICONEXCLAMATION);
    return 0;
  }
  return HandOutRequest(kStrengthFlags, true);
}
