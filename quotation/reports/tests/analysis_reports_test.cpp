// The analysis reports' cells and rankings without a run of the engine:
// the calculated cells' texts and numbers, an instrument's result into its
// cells by column kind, the ranking after a run, the settings refused while
// a run goes; the strength report's columns, the interval report's dates
// and ranking column, the indicator ranking's chosen indicators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "platform/idtable.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/TableHost.h"
#include "quotation/grid/tests/support.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/reports/TableBaseWndReportAnalysis.h"
#include "quotation/shell/CompileData.h"
// after the window layer
#include "platform/user_test.h"

namespace analysistests {

UINT CompileCode() { return RegisteredMessage(MessageId::CompileData); }

TEST(AnalysisCells, NumbersTakeTheUnitOfTheirSizeAndReadBackTimesIt) {
  struct Case {
    double number;
    const char* value;
    const char* unit;
  } cases[] = {{9.87654321e8, "9.88", "亿"},
               {999.999, "1000.00", ""},
               {12345, "1.23", "万"},
               {-2500, "-2.50", "千"},
               {kNoValue, "", ""}};
  for (const Case& c : cases) {
    QelDataItem item;
    item.SetNumber(c.number);
    EXPECT_EQ(CString(c.value), item.value) << c.number;
    EXPECT_EQ(CString(c.unit), item.unit) << c.number;
  }
  QelDataItem item;
  item.SetText(0, "1.5", "亿");
  EXPECT_DOUBLE_EQ(1.5e8, item.GetNumber());
  EXPECT_EQ(CString("1.5亿"), item.GetText());
  item.SetText(0, "2", "吨");
  EXPECT_EQ(0, item.GetNumber()) << "an unknown unit";
  item.SetText(1, "20240228", "");
  EXPECT_FALSE(item.IsNumber());
  EXPECT_EQ(0, item.GetNumber()) << "a text sorts as 0";
}

// A report grid whose run the test plays: the engine's column notice, one
// result per instrument and the end.
class PlayedReport : public ::testing::Test {
 protected:
  void Open(CGridReportAnalysisBase* report, int32_t kind) {
    grid = report;
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 600, 300), &host, 0));
    DisplayRequest record;
    record.kind = kind;
    grid->OpenReport(&record, 0);
  }
  void Start(UINT code, LPARAM data = 0) { ASSERT_NE(0, grid->SendMessage(CompileCode(), code, data)); }
  // The columns of the report's calculation columns, numbered from 11364.
  void Columns(const std::vector<CString>& titles) {
    holder = std::make_unique<indicators::FormulaIndicatorSortResult>();
    int id = indicators::FirstColumnId;
    for (const CString& title : titles) holder->AddColumn(id++, title);
    indicators::FormulaColumnRange range;
    range.holder = holder.get();
    grid->SendMessage(CompileCode(), indicators::CalcReportCode::ColumnRange, reinterpret_cast<LPARAM>(&range));
  }
  void Result(const char* code, const std::vector<double>& values, const std::vector<CString>& texts = {}) {
    holder->Reset();
    for (size_t i = 0; i < values.size(); ++i)
      holder->SetValue(indicators::FirstColumnId + static_cast<int>(i), &values[i]);
    for (size_t i = 0; i < texts.size(); ++i)
      if (!texts[i].IsEmpty()) holder->SetText(indicators::FirstColumnId + static_cast<int>(i), texts[i]);
    std::vector<indicators::FormulaIndicatorSortResult*> holders{holder.get()};
    indicators::CalcResultBlock result;
    result.holders = &holders;
    indicators::CalcProgress progress;
    progress.current = Stock(code);
    progress.result = &result;
    grid->SendMessage(CompileCode(), indicators::CalcReportCode::Progress, reinterpret_cast<LPARAM>(&progress));
  }
  void End() { grid->SendMessage(CompileCode(), indicators::CalcReportCode::End, 0); }
  StockUserInfo* Stock(const char* code) {
    CodeInfo key{};
    key.type = static_cast<short>(0x8100);
    std::memcpy(key.code, code, std::min(std::strlen(code), sizeof key.code));
    return GetStockByCodeInfo(&key, 0);
  }
  CString Cell(const char* code, int column) {
    const QelOneRowData* row = grid->GetRowData(Stock(code));
    return row ? grid->GetItemText(row, indicators::FirstColumnId + column) : CString("(none)");
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = grid->GetFixedRowCount(); i < grid->GetRowStockCount(); ++i)
      rows.push_back(grid->GetRowStockByIndex(i)->GetCode().GetString());
    return rows;
  }
  ~PlayedReport() override {
    if (grid && grid->GetSafeHwnd()) grid->ForceDestroy();
    platform::test::SetMessageBoxHandler(nullptr);
  }
  TestLook look;
  HostWindow host;
  TestMarket market{0x8100, {"AU9999", "AU9995", "AG9999"}, 100};
  CGridReportAnalysisBase* grid = nullptr;  // deletes itself with its window
  std::unique_ptr<indicators::FormulaIndicatorSortResult> holder;
};

// Prices of whole hundredths show as they are stored, although their
// binary form falls a little below (598.80 as 598.7999...); a value with
// more places is still cut toward zero.
TEST_F(PlayedReport, StoredHundredthsShowWholeInThePriceAndScaledColumns) {
  Open(new CGridTechSortResult, 134);
  CExpression macd;  // the picker's choice
  macd.m_strName = "MACD";
  macd.m_cKind = 1;
  Start(analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd));
  Columns({"开盘价", "成交额", "MACD.DIF"});
  Result("AU9999", {59880 / 100.0, 0, -7457 / 100.0});
  Result("AU9995", {7357 / 100.0, 0, 1.23999});
  End();
  struct Case {
    const char* code;
    int column;
    const char* cell;
  } cases[] = {{"AU9999", 0, "+598.80"}, {"AU9999", 2, "-74.57"}, {"AU9995", 0, "+73.57"}, {"AU9995", 2, "+1.23"}};
  for (const Case& c : cases) EXPECT_EQ(CString(c.cell), Cell(c.code, c.column)) << c.code << " " << c.column;
}

TEST_F(PlayedReport, TheBaseReportsCellsByKindAndItsRankingByTheLastColumn) {
  Open(new CGridTechSortResult, 134);
  ASSERT_EQ(6u, grid->CalcColumns().size());
  EXPECT_EQ(CString("开盘价"), grid->CalcColumns()[0]->name);
  EXPECT_EQ(CString("成交额"), grid->CalcColumns()[5]->name);
  // without an indicator nothing runs
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  EXPECT_EQ(0, grid->SendMessage(CompileCode(), analysisreports::RankingReplace, 0));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("请先选择分析指标！", boxes[0]);
  EXPECT_FALSE(grid->Running());

  CExpression macd;  // the picker's choice
  macd.m_strName = "MACD";
  macd.m_cKind = 1;
  Start(analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd));
  EXPECT_TRUE(grid->Running());
  ASSERT_EQ(1u, grid->Indicators().size());
  EXPECT_EQ(CString("MACD"), grid->Indicators()[0]->m_strName);
  EXPECT_EQ(1, grid->Indicators()[0]->m_nKind) << "the formula's kind";
  EXPECT_EQ(-1, grid->CheckCanChangeSettings(analysisreports::DateCommand)) << "refused while running";
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("对不起，只有在停止当前运行的计算才可更改设置！", boxes[1]);

  Columns({"开盘价", "成交额", "MACD.DIF"});
  ASSERT_GE(grid->FindColumnIndex(indicators::FirstColumnId + 2), 0) << "the engine's columns are grid columns";
  Result("AU9999", {598.5, 12345, 9.87654321e8});
  Result("AU9995", {597.0, 0, -3});
  Result("AG9999", {5.0, 100, 2.5});
  End();
  EXPECT_FALSE(grid->Running());
  // 开盘价 is a price column: signed against the previous close (none here)
  EXPECT_EQ(CString("+598.50"), Cell("AU9999", 0));
  // 成交额 is multiplied by the price unit (100) before its unit is chosen
  EXPECT_EQ(CString("123.45万"), Cell("AU9999", 1));
  // the indicator's line is a scaled column: signed, truncated
  EXPECT_EQ(CString("+9.87亿"), Cell("AU9999", 2));
  EXPECT_EQ(CString("-3.00"), Cell("AU9995", 2));
  // ranked descending by the last column
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AG9999", "AU9995"}), Rows());
  // a title click sorts by the column's cells: a new column ascending, the
  // same again descending
  const int open = grid->FindColumnIndex(indicators::FirstColumnId);
  ASSERT_GE(open, 0);
  grid->OnFixedRowClick(CCellID(0, open));
  EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9995", "AU9999"}), Rows());
  grid->OnFixedRowClick(CCellID(0, open));
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AU9995", "AG9999"}), Rows());
  // by name, ascending
  grid->SetSortAscending(true);
  grid->SortByColumnId(10058);
  EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9995", "AU9999"}), Rows());
  grid->SortByColumnId(10073);
  EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9995", "AU9999"}), Rows()) << "序 does not sort";

  // replacing with a formula already chosen leaves just that one; adding a
  // chosen name changes nothing but runs again
  CExpression kdj;
  kdj.m_strName = "KDJ";
  Start(analysisreports::RankingAdd, reinterpret_cast<LPARAM>(&kdj));
  End();
  Start(analysisreports::RankingAdd, reinterpret_cast<LPARAM>(&macd));
  End();
  EXPECT_EQ(2u, grid->Indicators().size());
  Start(analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd));
  End();
  ASSERT_EQ(1u, grid->Indicators().size());
  EXPECT_EQ(CString("MACD"), grid->Indicators()[0]->m_strName);
  // a restart keeps the indicators
  Start(analysisreports::RankingReplace, 0);
  End();
  EXPECT_EQ(1u, grid->Indicators().size());
}

// The period command of each report runs the installed date dialog over
// the report's dates, its exact ex-rights bit alone and its range; a
// cancelled dialog leaves the rows and the dates, a changed one replaces the
// dates and the bit (no other flag of the dialog's) and empties the rows
// for the new run.
TEST_F(PlayedReport, ThePeriodCommandRerunsOnlyWhenTheDateDialogChangedSomething) {
  struct Seen {
    int32_t begin = -1, end = -1;
    uint16_t flags = 0xffff;
    int calls = 0;
  } seen;
  bool change = false;
  SetReportDateEditor(
      [&](CWnd* report, int32_t& begin, int32_t& end, uint16_t& flags, std::vector<std::unique_ptr<StockArea>>&) {
        EXPECT_EQ(grid, report);
        seen.begin = begin;
        seen.end = end;
        seen.flags = flags;
        seen.calls++;
        if (!change) return false;
        begin = 20240105;
        end = 20240201;
        flags = 0x20 | 0x1000;
        return true;
      });
  // every report takes its period command to the dialog
  for (CGridReportAnalysisBase* report : std::initializer_list<CGridReportAnalysisBase*>{
           new CGridIntensityReport, new CGridPhaseReport(static_cast<short>(29925)), new CGridTechSortResult}) {
    Open(report, 134);
    const int before = seen.calls;
    grid->CheckCanChangeSettings(analysisreports::DateCommand);
    EXPECT_EQ(before + 1, seen.calls) << report->GetRuntimeClass()->m_lpszClassName;
    grid->ForceDestroy();
  }

  Open(new CGridTechSortResult, 134);
  grid->SetDates(20240102, 20240301);
  CExpression macd;  // the picker's choice
  macd.m_strName = "MACD";
  macd.m_cKind = 1;
  Start(analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd));
  Columns({"MACD.DIF"});
  Result("AU9999", {1.5});
  End();
  ASSERT_EQ(std::vector<std::string>{"AU9999"}, Rows());

  grid->CheckCanChangeSettings(analysisreports::DateCommand);
  EXPECT_EQ(20240102, seen.begin);
  EXPECT_EQ(20240301, seen.end);
  EXPECT_EQ(0, seen.flags) << "the run's own flags are not the dialog's";
  EXPECT_EQ(std::vector<std::string>{"AU9999"}, Rows()) << "cancelled: the rows stay";
  EXPECT_EQ(20240102, grid->BeginDate());

  change = true;
  grid->CheckCanChangeSettings(analysisreports::DateCommand);
  EXPECT_TRUE(Rows().empty()) << "changed: the rows go for the new run";
  EXPECT_EQ(20240105, grid->BeginDate());
  EXPECT_EQ(20240201, grid->EndDate());

  change = false;
  grid->CheckCanChangeSettings(analysisreports::DateCommand);
  EXPECT_EQ(0x20, seen.flags) << "exact ex-rights kept, the dialog's other bit not taken";
  SetReportDateEditor(nullptr);
}

TEST_F(PlayedReport, TheStrengthReportsColumnsFollowItsPeriodsAndEveryValueIsSigned) {
  auto* strength = new CGridIntensityReport;
  Open(strength, 135);
  std::vector<std::string> titles;
  for (const auto& column : grid->CalcColumns()) titles.push_back(column->name.GetString());
  ASSERT_EQ(17u, titles.size());
  EXPECT_EQ("3日强度(%)", titles[0]);
  EXPECT_EQ("60日强度(%)", titles[4]);
  EXPECT_EQ("当日涨跌(%)", titles[5]);
  EXPECT_EQ("当日换手(%)", titles[6]);
  EXPECT_EQ("3日涨跌(%)", titles[7]);
  EXPECT_EQ("3日换手(%)", titles[8]);
  EXPECT_EQ("60日换手(%)", titles[16]);
  EXPECT_EQ(std::vector<double>{20.0}, grid->CalcColumns()[3]->arguments);
  // a period of 0 takes the default of its place
  strength->Periods() = {0, 0, 7, 20, 60};
  strength->BuildCalcColumns();
  EXPECT_EQ(CString("3日强度(%)"), grid->CalcColumns()[0]->name);
  EXPECT_EQ(CString("5日强度(%)"), grid->CalcColumns()[1]->name);
  EXPECT_EQ(CString("7日强度(%)"), grid->CalcColumns()[2]->name);
  EXPECT_EQ(1, grid->SendMessage(CompileCode(), analysisreports::StrengthCode, -5)) << "nothing to calculate";
  Start(analysisreports::StrengthCode);
  Columns({"3日强度(%)", "当日换手(%)"});
  Result("AU9999", {12.5, 0.5});
  End();
  EXPECT_EQ(CString("+12.50"), Cell("AU9999", 0));
  EXPECT_EQ(CString("+0.50"), Cell("AU9999", 1));
  grid->Invalidate();
  grid->UpdateWindow();
  if (const char* shot = getenv("REPORTS_SHOT")) platform::test::SaveWindowPNG(host.GetSafeHwnd(), shot);
}

TEST_F(PlayedReport, TheIntervalReportStartsThirtyDaysBeforeItsEndAndRanksByItsKindsColumn) {
  EXPECT_EQ(20240228, CGridPhaseReport::ThirtyDaysBefore(20240329));
  EXPECT_EQ(0, CGridReportAnalysisBase::DefaultEndDate()) << "no market with a trading date: no end date";
  GetBourseInfoOfType(static_cast<short>(0x8100))->date = 20240302;
  EXPECT_EQ(20240301, CGridReportAnalysisBase::DefaultEndDate()) << "without Shanghai the gold spot market's";
  auto shanghai = std::make_unique<TestMarket>(0x1101, std::vector<const char*>{"1A0001"});
  CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(0x1100));
  ASSERT_NE(nullptr, bourse);
  bourse->date = 20240331;  // a Sunday
  EXPECT_EQ(20240329, CGridReportAnalysisBase::DefaultEndDate());
  auto* phase = new CGridPhaseReport(static_cast<short>(29925));

  EXPECT_EQ(20240329, phase->EndDate());
  EXPECT_EQ(20240228, phase->BeginDate());
  Open(phase, 136);
  ASSERT_EQ(14u, grid->CalcColumns().size());
  EXPECT_EQ(CString("结束日期"), grid->CalcColumns()[13]->name);
  Start(29925);
  Columns({"开盘价", "换手(%)", "开始日期", "成交量"});
  Result("AU9999", {598, 1.5, 0, 10}, {"", "", "20240228", ""});
  Result("AU9995", {597, 3.5, 0, 5}, {"", "", "20240301", ""});
  End();
  // ranked by 换手(%), not by the last column, which is the first data column
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999"}), Rows());
  const int turnover = grid->FindColumnIndex(indicators::FirstColumnId + 1);
  const int open = grid->FindColumnIndex(indicators::FirstColumnId);
  EXPECT_LT(turnover, open);
  EXPECT_EQ(turnover, grid->FindColumnIndex(10047) + 1) << "right after 名称";
  EXPECT_EQ(CString("20240228"), Cell("AU9999", 2)) << "the engine's date texts";
  // kind 29928 without an indicator ranks by the last column
  EXPECT_EQ(0, grid->SendMessage(CompileCode(), 29928, -2));
  EXPECT_EQ(29928u, grid->ReportCommand());
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AU9995"}), Rows());
}

// Every report opened from the menus, which give it no range, goes over the
// gold bourse's whole list once a market has a trading date (before that it
// has no end date and no range).
TEST(AnalysisDefaultRange, EveryNewReportGoesOverTheGoldMarket) {
  TestMarket market{0x8100, {"AU9999"}, 100};
  for (const bool dated : {false, true}) {
    GetBourseInfoOfType(static_cast<short>(0x8100))->date = dated ? 20240302 : 0;
    const std::unique_ptr<CGridReportAnalysisBase> reports[] = {
        std::make_unique<CGridIntensityReport>(), std::make_unique<CGridPhaseReport>(static_cast<short>(29924)),
        std::make_unique<CGridTechSortResult>()};
    for (const auto& report : reports) {
      const char* name = report->GetRuntimeClass()->m_lpszClassName;
      if (!dated) {
        EXPECT_TRUE(report->Range().empty()) << name;
        continue;
      }
      ASSERT_EQ(1u, report->Range().size()) << name;
      EXPECT_EQ(0x6100, report->Range()[0]->kind) << name;
    }
  }
}

// The market quote table beside a report: a table of the quote columns
// whose colour items its column command (27443) has applied, as the user's
// column settings do. Two of the columns have a colour item of their own
// and show it on their rows; the definitions, which every table shares,
// are put back when it goes.
class QuoteTableBeside : public TableHost {
 public:
  explicit QuoteTableBeside(const std::vector<int>& ids) : host(600, 120) {
    InitColumnDefinitions();  // as the first table of the program does
    GetPublicData()->InitProperties();
    // two colour items that the look's own colours cannot be taken for
    std::vector<ColorProperty*> colours;
    for (ColorProperty* colour : GetPublicData()->GetColorList())
      if (colours.size() < 2 && Distinct(colour->colour) && (colours.empty() || colours[0]->colour != colour->colour))
        colours.push_back(colour);
    EXPECT_EQ(2u, colours.size());
    const std::pair<int, ColorProperty*> coloured[] = {{10051, colours[0]}, {10057, colours[1]}};
    for (const auto& [id, colour] : coloured) {
      ColProperty* definition = GetColProperty(id);
      kept.push_back({definition, *definition});
      definition->colourIndex = colour->id;
      if (definition->attributes != static_cast<DWORD>(-1)) definition->attributes |= ColumnAttr::RowColor;
    }
    table = new CQVGridTable;
    for (int id : ids) {
      if (ColProperty* definition = GetColProperty(id); definition && id != 10051 && id != 10057)
        kept.push_back({definition, *definition});
      table->AddColumn(id);
    }
    for (int id : {10051, 10057})
      if (ColumnItem* item = table->GetColumnById(id)) *item->maskRef |= ColumnAttr::RowColor;
    EXPECT_NE(0u, table->Create(CRect(0, 0, 600, 120), &host, 0));
    GridTableInit setup;
    setup.rows = 3;
    table->InitTable(setup);
    InstallTableHost(this);
    table->m_nMenuColumn = 0;
    table->OnTableCommand(27443);
  }
  ~QuoteTableBeside() override {
    InstallTableHost(nullptr);
    host.DestroyWindow();  // the table goes with its window
    for (auto& [definition, was] : kept) *definition = was;
  }
  bool RunColumnSettingDialog(CWnd*, const CString&, const CString&) override { return true; }
  static bool Distinct(COLORREF colour) {
    for (COLORREF own : {test_colors::Background, test_colors::Rise, test_colors::Fall, test_colors::Level,
                         test_colors::SelectionBack})
      if (std::abs(GetRValue(colour) - GetRValue(own)) + std::abs(GetGValue(colour) - GetGValue(own)) +
              std::abs(GetBValue(colour) - GetBValue(own)) <
          3 * kTextTolerance)
        return false;
    return true;
  }
  ColumnItem* Column(int id) { return table->GetColumnById(id); }

  HostWindow host;
  CQVGridTable* table = nullptr;
  std::vector<std::pair<ColProperty*, ColProperty>> kept;
};

// Every report's calculation columns of a quote-table meaning take that
// column's format (the prices, the volume and the amount sorted by their
// absolute values) and its colour item; the other titles the default
// format of a decimal number (dates as texts) and the cells' own colours.
TEST_F(PlayedReport, TheCalculatedColumnsTakeTheFormatAndColourOfTheirQuoteTableColumn) {
  constexpr DWORD decimal = 0x75 | ColumnAttr::TypeNumber | ColumnAttr::TypeFloat | ColumnAttr::StyleAuto;
  constexpr DWORD text = 0x75 | ColumnAttr::TypeText | ColumnAttr::StyleAuto;
  struct Column {
    const char* title;
    int quote;       // the quote-table column, -1 for none
    DWORD absolute;  // added to the quote column's format
    DWORD format;    // without a quote column
  };
  const std::vector<Column> base = {{"开盘价", 10048, ColumnAttr::SortAbsolute, 0},
                                    {"收盘价", 10059, ColumnAttr::SortAbsolute, 0},
                                    {"最低价", 10054, ColumnAttr::SortAbsolute, 0},
                                    {"最高价", 10053, ColumnAttr::SortAbsolute, 0},
                                    {"成交量", 10051, ColumnAttr::SortAbsolute, 0},
                                    {"成交额", 10067, ColumnAttr::SortAbsolute, 0},
                                    {"MACD.DIF", -1, 0, decimal}};
  const std::vector<Column> strength = {{"3日强度(%)", 10057, 0, 0},
                                        {"当日涨跌(%)", 10057, 0, 0},
                                        {"当日换手(%)", 10122, 0, 0},
                                        {"60日换手(%)", 10122, 0, 0}};
  const std::vector<Column> phase = {{"涨跌(%)", 10057, 0, 0},
                                     {"换手(%)", 10122, 0, 0},
                                     {"量比幅度", 10060, 0, 0},
                                     {"市场比例(%)", -1, 0, decimal},
                                     {"相对强度(%)", -1, 0, decimal},
                                     {"开始日期", -1, 0, text},
                                     {"成交量", 10051, ColumnAttr::SortAbsolute, 0}};
  QuoteTableBeside quote({10048, 10059, 10054, 10053, 10051, 10067, 10057, 10122, 10060});
  ASSERT_NE(nullptr, quote.Column(10051)->textColorRef) << "the quote table shows its colour item";
  CExpression macd;
  macd.m_strName = "MACD";
  struct Report {
    CGridReportAnalysisBase* grid;
    int32_t kind;
    UINT code;
    LPARAM data;
    const std::vector<Column>& columns;
  } reports[] = {{new CGridTechSortResult, 134, analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd), base},
                 {new CGridIntensityReport, 135, analysisreports::StrengthCode, 0, strength},
                 {new CGridPhaseReport(static_cast<short>(29924)), 136, 29924, 0, phase}};
  for (const Report& report : reports) {
    Open(report.grid, report.kind);
    Start(report.code, report.data);
    std::vector<CString> titles;
    for (const Column& column : report.columns) titles.push_back(column.title);
    Columns(titles);
    for (size_t i = 0; i < report.columns.size(); ++i) {
      const Column& c = report.columns[i];
      ColumnItem* item = grid->GetColumnById(indicators::FirstColumnId + static_cast<int>(i));
      ASSERT_NE(nullptr, item) << c.title;
      ColumnItem* shown = c.quote >= 0 ? quote.Column(c.quote) : nullptr;
      EXPECT_EQ(shown ? shown->Attributes() | c.absolute : c.format, item->Attributes()) << c.title;
      EXPECT_EQ(shown ? shown->textColorRef : nullptr, item->textColorRef) << c.title;
      EXPECT_EQ(item->GetProperty()->colourIndex, c.quote >= 0 ? GetColProperty(c.quote)->colourIndex : -1) << c.title;
    }
    End();
    grid->ForceDestroy();
    grid = nullptr;
  }
}

// The cells of the interval report's columns look as the quote table's
// cells of the same text: 开盘价 as 开盘 (underlined, no sign), 涨跌(%) as
// 涨幅% (the sign shown), 成交量 in the colour item of 总手; an indicator's
// line in the cells' fall colour, no colour item. A volume sorts by its
// size.
TEST_F(PlayedReport, TheIntervalReportsCellsLookAsTheQuoteTablesCellsOfTheirColumn) {
  QuoteTableBeside quote({10048, 10057, 10051});
  // ranked by the indicator's line, which keeps its column
  Open(new CGridPhaseReport(static_cast<short>(29928)), 136);
  SingleSelCondition macd;
  macd.m_strName = "MACD";
  ASSERT_TRUE(grid->AddIndicator(macd));
  Start(29928);
  Columns({"开盘价", "涨跌(%)", "成交量", "MACD.DIF"});
  Result("AU9999", {598.5, 1.25, -50, -0.5});
  Result("AU9995", {597.5, 2.5, 30, -0.25});
  End();
  ASSERT_EQ((std::vector<std::string>{"AU9995", "AU9999"}), Rows()) << "ranked by MACD.DIF";
  const int row = 2;  // AU9999, not the focus row
  struct Case {
    int column;  // of the report's calculation columns
    int quote;
  } cases[] = {{0, 10048}, {1, 10057}, {2, 10051}};
  for (const Case& c : cases) {
    const int mine = grid->FindColumnIndex(indicators::FirstColumnId + c.column);
    const int theirs = quote.table->FindColumnIndex(c.quote);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    const CString cell = grid->CQVGridCtrl::GetItemText(row, mine);
    ASSERT_FALSE(cell.IsEmpty()) << c.quote;
    quote.table->SetColumnWidth(theirs, grid->GetColumnWidth(mine));
    quote.table->SetItemText(row, theirs, cell);
    CRect a, b;
    ASSERT_TRUE(grid->GetCellRect(row, mine, &a));
    ASSERT_TRUE(quote.table->GetCellRect(row, theirs, &b));
    ASSERT_EQ(a.Size(), b.Size()) << c.quote;
    grid->Invalidate();
    quote.table->Invalidate();
    platform::test::Pump();
    int differing = 0, lit = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const COLORREF pixel = platform::test::WindowPixel(grid->GetSafeHwnd(), a.left + x, a.top + y);
        differing += pixel != platform::test::WindowPixel(quote.table->GetSafeHwnd(), b.left + x, b.top + y);
        lit += pixel != test_colors::Background;
      }
    EXPECT_GT(lit, 10) << "the cell shows its text: " << cell;
    EXPECT_EQ(0, differing) << c.quote << " " << cell;
  }
  const int volume = grid->FindColumnIndex(indicators::FirstColumnId + 2);
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(row, volume, &cell));
  EXPECT_GT(CountColor(grid->GetSafeHwnd(), cell, *quote.Column(10051)->textColorRef, kTextTolerance), 0);
  // the indicator's line: the cells' own colours
  const int line = grid->FindColumnIndex(indicators::FirstColumnId + 3);
  ASSERT_TRUE(grid->GetCellRect(row, line, &cell));
  EXPECT_GT(CountColor(grid->GetSafeHwnd(), cell, test_colors::Fall, kTextTolerance), 0);
  EXPECT_EQ(nullptr, grid->GetColumnById(indicators::FirstColumnId + 3)->textColorRef);
  // 成交量 sorts by the absolute value: 30 before -50 ascending
  grid->SetSortAscending(true);
  grid->SortByColumnId(indicators::FirstColumnId + 2);
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999"}), Rows());
}

// A report whose run cannot be stopped (no progress dialog to cancel)
// stays when asked to close; its window going takes the grid's window with
// it all the same, so no grid object outlives its window.
TEST(AnalysisClose, ARunningReportStaysUntilItsWindowGoes) {
  TestLook look;
  TempProgramFolder folder;
  // the history warning ticked "do not show again", as a user would have
  const CString again = folder.SettingFile("again.ini");
  ::WritePrivateProfileString("强弱排序报价分析", "33554432", "0", again);
  ::WritePrivateProfileString("强弱排序报价分析", "33554432-answer", "1", again);
  HostWindow host;
  TestMarket market{0x8100, {"AU9999"}};
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  auto* window = new CTableBaseWndReportAnalysis;
  ASSERT_TRUE(window->Create(&host, CRect(0, 0, 400, 300), 101));
  DisplayRequest record;
  record.kind = 135;
  record.code.type = static_cast<short>(analysisreports::StrengthCode);
  ASSERT_EQ(1, window->OpenTable(&record, 0, 0));
  CGridReportAnalysisBase* grid = window->GetReportGrid();
  ASSERT_NE(nullptr, dynamic_cast<CGridIntensityReport*>(grid));
  ASSERT_NE(0, grid->SendMessage(CompileCode(), analysisreports::StrengthCode, 0));
  ASSERT_TRUE(grid->Running());
  const HWND gridWindow = grid->GetSafeHwnd();
  // a program's main window, whose channel has no progress dialog to cancel
  CWinApp app;
  app.m_pMainWnd = &host;
  ASSERT_EQ(&host, AfxGetMainWnd());
  EXPECT_FALSE(grid->DestroyWindow()) << "the run goes on: the report stays";
  EXPECT_TRUE(::IsWindow(gridWindow));
  window->DestroyWindow();
  app.m_pMainWnd = nullptr;
  EXPECT_FALSE(::IsWindow(gridWindow));
  EXPECT_EQ(nullptr, window->GetGridTable());
  delete window;
  platform::test::SetMessageBoxHandler(nullptr);
}

}  // namespace analysistests

namespace analysistests {

// The indicator ranking's picker asks the formula library for a technical
// indicator to replace or to add, its choice going to the report's frame;
// its caption is a text object, as the library reads it.
TEST(IndicatorPicker, TheRequestAsksToReplaceOrToAddAndAnswersTheReportsFrame) {
  TestLook look;
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "分析"));
  // the grid deletes itself with its window
  CGridTechSortResult& report = *new CGridTechSortResult;
  ASSERT_NE(0u, report.Create(CRect(0, 0, 300, 200), frame, 0));
  struct Case {
    UINT code;
    WORD request;
    const char* caption;
  } cases[] = {{analysisreports::RankingReplace, 1825, "请选择技术指标"},
               {analysisreports::RankingAdd, 1841, "请选择添加技术指标"}};
  for (const Case& c : cases) {
    ExpressRequest request;
    ASSERT_TRUE(MakeIndicatorPickerRequest(&report, c.code, &request)) << c.code;
    EXPECT_EQ(c.request, request.m_wCode);
    ASSERT_NE(nullptr, request.m_pFirst);
    EXPECT_STREQ(c.caption, static_cast<const char*>(*static_cast<const CString*>(request.m_pFirst)));
    EXPECT_EQ(static_cast<int>(platform::IdOf(frame->GetSafeHwnd())), request.m_nValues[1]);
  }
  ExpressRequest other;
  EXPECT_FALSE(MakeIndicatorPickerRequest(&report, analysisreports::StrengthCode, &other));
  EXPECT_FALSE(OpenIndicatorPicker(&report, analysisreports::StrengthCode));
  frame->DestroyWindow();
}

// ---- the calculated columns' widths, the interval report's columns after
// its ranking and the strength report's order by the shown texts

// The report's data columns (beyond 名称), by title.
std::vector<std::string> DataColumns(CGridReportAnalysisBase* grid) {
  std::vector<std::string> titles;
  for (int col = grid->FindColumnIndex(10047) + 1; col < grid->GetColumnCount(); ++col)
    titles.push_back(grid->GetColumnItem(col)->GetTitle().GetString());
  return titles;
}

// Every calculated cell shows its whole text in the font it is drawn in: a
// column is as wide as its widest cell ("131.99万" in 成交量, "98.77亿" in
// 成交额), never narrower than its title's width, and stays so when the rows
// are ordered again.
TEST_F(PlayedReport, EveryCalculatedCellShowsItsWholeText) {
  const auto whole = [&](const char* when) {
    CClientDC dc(grid);
    for (int id : {indicators::FirstColumnId, indicators::FirstColumnId + 1, indicators::FirstColumnId + 2}) {
      const int col = grid->FindColumnIndex(id);
      ASSERT_GT(col, 0) << when;
      for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        const CString text = grid->CQVGridCtrl::GetItemText(row, col);
        CFont* old = dc.SelectObject(grid->GetCellFont(row, col));
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        // the cell's text stands one pixel inside each side
        EXPECT_LE(width + 2, grid->GetColumnWidth(col))
            << when << ": " << grid->GetColumnItem(col)->GetTitle() << " \"" << text << "\"";
      }
    }
  };
  Open(new CGridTechSortResult, 134);
  CExpression macd;
  macd.m_strName = "MACD";
  Start(analysisreports::RankingReplace, reinterpret_cast<LPARAM>(&macd));
  Columns({"开盘价", "成交量", "成交额", "MACD.DIF"});
  Result("AU9999", {5.5, 1319900, 98765432.1, 1});
  Result("AU9995", {5.25, 1319.9, 12, 2});
  End();
  ASSERT_EQ(2, grid->GetRowCount() - grid->GetFixedRowCount());
  whole("after the run");
  ColumnItem* open = grid->GetColumnById(indicators::FirstColumnId);
  EXPECT_EQ(CString("开盘价").GetLength() + 1, open->GetProperty()->width) << "short texts: the title's width";
  grid->OnFixedRowClick(CCellID(0, grid->FindColumnIndex(indicators::FirstColumnId + 1)));
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999"}), Rows());
  whole("ordered by 成交量");
  // a run that registers its columns again starts from the titles' widths
  Start(analysisreports::RankingReplace, 0);
  Columns({"开盘价", "成交量", "成交额", "MACD.DIF"});
  EXPECT_EQ(CString("成交量").GetLength() + 1,
            grid->GetColumnById(indicators::FirstColumnId + 1)->GetProperty()->width);
  Result("AU9999", {598.5, 131990000, 12, 1});
  End();
  whole("a second run");
}

// After a run of an interval kind of a calculated column the chosen
// indicator goes, and its lines' columns with it: the next run shows the
// report's columns only, the ranking column first and wider by three. The
// dates order as texts.
TEST_F(PlayedReport, TheIntervalReportDropsItsIndicatorsColumnsAfterARunOfACalculatedRanking) {
  Open(new CGridPhaseReport(static_cast<short>(29924)), 136);
  SingleSelCondition macd;
  macd.m_strName = "MACD";
  ASSERT_TRUE(grid->AddIndicator(macd));
  Start(29924);
  Columns({"开盘价", "涨跌(%)", "开始日期", "MACD.DIF", "MACD.DEA"});
  Result("AU9999", {598, 1.5, 0, 0.1, 0.2}, {"", "", "20240301", "", ""});
  Result("AU9995", {597, 2.5, 0, 0.3, 0.4}, {"", "", "20240228", "", ""});
  Result("AG9999", {5, -1, 0, 0.5, 0.6}, {"", "", "20240229", "", ""});
  End();
  EXPECT_TRUE(grid->Indicators().empty());
  const std::vector<std::string> reportColumns{"涨跌(%)", "开盘价", "开始日期"};
  EXPECT_EQ(reportColumns, DataColumns(grid));
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999", "AG9999"}), Rows());
  EXPECT_EQ(CString("涨跌(%)").GetLength() + 4,
            grid->GetColumnById(indicators::FirstColumnId + 1)->GetProperty()->width);
  grid->SetSortAscending(true);
  grid->SortByColumnId(indicators::FirstColumnId + 2);
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AG9999", "AU9999"}), Rows()) << "开始日期 ascending";
  Start(29924);
  Columns({"开盘价", "涨跌(%)", "开始日期"});
  Result("AU9999", {598, 1.5, 0}, {"", "", "20240301"});
  End();
  EXPECT_EQ(reportColumns, DataColumns(grid));
}

// A title click orders the strength report by the texts its cells show:
// "+1.50亿" counts as 1.5, below "+2.00"; again the other way round. The
// codes order as texts; the first column does not sort.
TEST_F(PlayedReport, TheStrengthReportOrdersByTheShownTexts) {
  Open(new CGridIntensityReport, 135);
  Start(analysisreports::StrengthCode);
  Columns({"3日强度(%)", "当日换手(%)"});
  Result("AU9999", {1.5e8, 3});
  Result("AU9995", {2.0, 1});
  Result("AG9999", {-5.0, 2});
  End();
  ASSERT_EQ(CString("+1.50亿"), Cell("AU9999", 0));
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AG9999", "AU9995"}), Rows()) << "the run: by its last column";
  const int strength = grid->FindColumnIndex(indicators::FirstColumnId);
  grid->OnFixedRowClick(CCellID(0, strength));
  EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9999", "AU9995"}), Rows());
  EXPECT_EQ(CString("-5.00"), grid->CQVGridCtrl::GetItemText(grid->GetFixedRowCount(), strength)) << "shown in order";
  grid->OnFixedRowClick(CCellID(0, strength));
  EXPECT_EQ((std::vector<std::string>{"AU9995", "AU9999", "AG9999"}), Rows());
  grid->OnFixedRowClick(CCellID(0, grid->FindColumnIndex(10058)));
  EXPECT_EQ((std::vector<std::string>{"AG9999", "AU9995", "AU9999"}), Rows());
  EXPECT_EQ(0, grid->CanSortColumn(0));
  EXPECT_NE(0, grid->CanSortColumn(strength));
}

}  // namespace analysistests

namespace {

// A look whose display settings give each table kind its own grid lines.
class LineSettingsLook : public GridLook {
 public:
  LineSettingsLook() { InstallGridLook(this); }
  ~LineSettingsLook() override { InstallGridLook(nullptr); }
  bool GetSettingProperty(int id, GridSettingProperty* out) override {
    const char* text = id == 26188 ? "1,横向表格线" : id == 26189 ? "3,纵横表格线" : nullptr;
    if (!text) return false;
    out->id = id;
    out->text = text;
    return true;
  }
};

}  // namespace

// The quote tables draw the lines of "报价分析表格线" (26188), the analysis
// reports those of "报表分析表格线" (26189).
TEST(ReportGridLines, EachTableKindDrawsTheLinesOfItsOwnSetting) {
  LineSettingsLook look;
  CGridTableReport quotes;
  CGridIntensityReport strength;
  EXPECT_EQ(GridStyle::LinesHorz, quotes.GetGridLineStyle());
  EXPECT_EQ(GridStyle::LinesBoth, strength.GetGridLineStyle());
}
