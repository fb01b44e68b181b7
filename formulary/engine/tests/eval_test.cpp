// Evaluation: operators and their no-value rules, errors of the check pass,
// variables and line references, market-data and date functions, the
// parameter prompt and the drawn-line records, over CSV fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/tests/suite_paths.h"
#include "formulary/engine/DrawItem.h"
#include "formulary/engine/Handlers.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/tests/support.h"

namespace {

// Returns a value, which rules out gtest's ASSERT macros. After a failed read the test goes on
// with whatever bars were filled in.
std::vector<StockDay> ReadFixture(const char* name) {
  std::ifstream file(suitepaths::SourceDir() + "/formulary/engine/tests/data/" + name);
  std::stringstream content;
  content << file.rdbuf();
  std::vector<StockDay> bars;
  std::string error;
  EXPECT_TRUE(ReadBarsCsv(content.str(), bars, &error)) << error;
  return bars;
}

// Evaluates formula texts over a fixture; dates are local times of a fixed zone.
class EvalTest : public ::testing::Test {
 protected:
  // The zone is set before any test converts a date. The defaults 2, 4 and 2 of the registered
  // MACD are the numbers LineReferencesComputeTheReferencedLine writes out by hand, so the two
  // have to change together.
  EvalTest() {
    setenv("TZ", "UTC0", 1);
    tzset();
    engine.AddFormula("MACD", "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;",
                      KIND_TECHNICAL, "SHORT=2,LONG=4,MID=2");
  }
  // Runs before the members are destroyed, so the host default never outlasts the source it points
  // to.
  ~EvalTest() override { SetHostDefaults(nullptr, nullptr); }

  // The drawn lines of text over the fixture, as fx-eval prints them.
  std::string Run(const char* text, const char* fixture = "bars10.csv", const char* params = "") {
    // Bars and source are kept in the fixture, because the host default still points to the source
    // after this call returns.
    bars = ReadFixture(fixture);
    source = MakeDataSource(bars);
    SetHostDefaults(source.get(), nullptr);
    CompiledFormula compiled(text, params);
    // The messages become the result, so a failed compile shows its reason in the comparison of
    // the test.
    if (compiled.errors) return "errors:\n" + PrintErrors();
    return FormatLines(EvaluateLines(compiled.formula, source.get()), bars);
  }

  // The values of the first drawn line of text, separated by blanks.
  std::string Values(const char* text, const char* fixture = "gaps.csv") {
    std::string printed = Run(text, fixture);
    std::istringstream lines(printed);
    std::string line, values;
    // Skips the line that holds the name of the drawn line. Rows such as "20240102 2" follow, of
    // which the part after the blank is kept.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      size_t blank = line.find(' ');
      // A row without a blank is taken as the heading of the next drawn line, which ends the first
      // one.
      if (blank == std::string::npos) break;
      values += (values.empty() ? "" : " ") + line.substr(blank + 1);
    }
    return values;
  }

  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
};

// X is assigned with ":=" and is not printed, but Y can use it: the first close 9.5 gives 19.
TEST_F(EvalTest, LinesAreCalculatedInOrderOverTheBars) {
  EXPECT_EQ(
      "Y\n20240102 19\n20240103 21\n20240104 23\n20240105 22\n20240108 24\n20240109 26\n20240110 25\n"
      "20240111 27\n20240112 29\n20240115 28\n",
      Run("X:=C; Y:X*2;"));
}

// A missing operand leaves the cell without a value, in comparisons and logic too: C>2 has none at
// bar 1. So do 0/0, SQRT(-1) and LOGX(0). In C+1/0 the constant part has no value and spreads to
// all cells. A number after a comma, as in "C, 7", does not change the values.
TEST_F(EvalTest, OperatorsFollowTheNoValueRules) {
  // gaps.csv closes: 1, -, 3, 0, 5; volumes: 100, -, ... only bar 2 misses.
  const struct {
    const char* text;
    const char* values;
  } cases[] = {
      {"C+1", "2 - 4 1 6"},
      {"C+1/0", "- - - - -"},
      {"C/C", "1 - 1 - 1"},
      {"C/0", "- - - - -"},
      {"C=O", "1 - 1 0 1"},
      {"C>2", "0 - 1 0 1"},
      {"C or 0", "1 - 1 0 1"},
      {"C and 1", "1 - 1 0 1"},
      {"!C", "0 - 0 1 0"},
      {"|C-3|", "2 - 0 3 2"},
      {"C^2", "1 - 9 0 25"},
      {"-C", "-1 - -3 0 -5"},
      {"SQRT(C-1)", "0 - 1.4142 - 2"},
      {"LOGX(C)", "0 - 1.0986 - 1.6094"},
      {"C*V/100", "1 - - 0 5"},
      {"TG(C-C)", "0 - 0 0 0"},
      {"C, 7", "1 - 3 0 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.values, Values(c.text)) << c.text;
}

// Every operand is calculated once, so forty stacked operators cost forty
// steps (a second calculation per level would double the work with each).
TEST_F(EvalTest, StackedOperatorsCalculateTheirOperandOnce) {
  // Forty is an even number, so the minus signs cancel out and "!" comes back to 1 or 0 for the
  // truth of C. Forty square roots bring 9 and 25 so close to 1 that they print as 1, and leave 0
  // at 0. Doubling the work at each level would mean 2^40 calculations, about 10^12.
  auto nest = [](const std::string& open, const std::string& inner, const std::string& close) {
    std::string text = inner;
    for (int i = 0; i < 40; ++i) text = open + text + close;
    return text;
  };
  const struct {
    std::string text;
    const char* values;
  } cases[] = {
      {nest("!", "C", ""), "1 - 1 0 1"},          {nest("-", "C", ""), "1 - 3 0 5"},
      {nest("ABS(", "C", ")"), "1 - 3 0 5"},      {nest("SQRT(", "C*C", ")"), "1 - 1 0 1"},
      {nest("IF(C>0,", "C", ",0)"), "1 0 3 0 5"},  // a bar without a close takes the else branch
      {nest("MAX(C,", "C", ")"), "1 - 3 0 5"},    {nest("NOT(", "C", ")"), "1 - 1 0 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.values, Values(c.text.c_str())) << c.text;
}

// A value that is not a number never reaches a cell: overflows (of a
// quotient, of a window's sum) and powers of negative bases are no value,
// through operators and functions alike.
TEST_F(EvalTest, ValuesThatAreNotNumbersAreNoValue) {
  // 3^400 and 3^-400 are both finite, near 10^191 and 10^-191, but their quotient is beyond a
  // double. In the last row a missing bar adds nothing to the window while the sum is still
  // divided by 2, which gives 0.5 at bars 1 and 2. From bar 3 on the window adds two values of
  // 10^308 and overflows.
  const struct {
    const char* text;
    const char* values;
  } cases[] = {
      {"C^1000", "1 - - 0 -"},
      {"(0-C)^0.5", "- - - 0 -"},
      {"MA((0-C)^0.5,1)", "- - - 0 -"},
      {"MA(FORCAST(C,1),3)", "- - - - -"},
      {"MA(C^1000,1)", "1 - - 0 -"},
      {"C^400/C^(0-400)", "1 - - - -"},
      {"MA(C^400/C^(0-400),1)", "1 - - - -"},
      {"MA((C*0+1)*10^308,2)/10^308", "- 0.5 0.5 - -"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.values, Values(c.text)) << c.text;
}

TEST_F(EvalTest, ScalarOperatorsFollowTheNoValueRules) {
  CExpression formula;
  // 2147483647 is itself taken as no value. Scalars treat it unlike series cells: a sum gives
  // kNoValue, but comparisons and logic answer a plain 0. The parameter is added once and survives
  // the SetText calls of the loop.
  AddNumericParams(&formula, "N=2147483647");
  const struct {
    const char* text;
    double value;
  } cases[] = {{"3+N", kNoValue}, {"3<N", 0},     {"N or 1", 0},   {"!N", 0},
               {"N and 1", 0},    {"2^10", 1024}, {"|-2.5|", 2.5}, {"1 and 2", 1},
               {"0 or 0", 0},     {"LOGX(1)", 0}, {"3>=3", 1},     {"CTG(1)", 1 / tan(1.0)}};
  for (const auto& c : cases) {
    EXPECT_EQ(0, formula.SetText(c.text)) << c.text << PrintErrors();
    double value = 0;
    // The null context works here because these formulas read no series.
    formula.CalcRoot(&value, nullptr);
    EXPECT_DOUBLE_EQ(c.value, value) << c.text;
  }
}

TEST_F(EvalTest, CheckPassReportsScalarErrorsOnly) {
  bars = ReadFixture("bars10.csv");
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  // A constant part that fails is reported while compiling, but a series that fails in some or all
  // bars is not: C/0 and SQRT(C-100) compile without errors. The closing semicolon matters as
  // well, since "10/0" without it reports nothing.
  const struct {
    const char* text;
    int error;
  } cases[] = {{"10/0;", -1001},    {"10/0", 0},     {"C/0;", 0},         {"SQRT(-4);", -1004},
               {"LOGX(0);", -1004}, {"LOGX(1);", 0}, {"SQRT(C-100);", 0}, {"A!B;", -1011}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text, "A=1,B=2");
    EXPECT_EQ(c.error ? 1 : 0, compiled.errors) << c.text << PrintErrors();
    // Keeps GetError from reading an empty list when the expectation above has failed.
    if (c.error && ErrorCount()) {
      EXPECT_EQ(c.error, GetError(0)->m_nCode) << c.text;
    }
  }
}

TEST_F(EvalTest, LineReferencesComputeTheReferencedLine) {
  // Run prints line names too, so both formulas have to use the names DIF, DEA and M to compare
  // equal.
  std::string direct = Run("DIF:EMA(CLOSE,2)-EMA(CLOSE,4); DEA:EMA(DIF,2); M:(DIF-DEA)*2;");
  // "MACD" without a line name stands for the last line of that formula, (DIF-DEA)*2.
  std::string referenced = Run("DIF:\"MACD.DIF\"; DEA:\"MACD.DEA\"; M:\"MACD\";");
  EXPECT_EQ(direct, referenced);
  // The arguments replace the defaults in order, so DIF is calculated with SHORT=3 and LONG=6.
  std::string withArguments = Run("DIF:\"MACD.DIF\"(3,6,2);");
  EXPECT_EQ(Run("DIF:EMA(CLOSE,3)-EMA(CLOSE,6);"), withArguments);
}

TEST_F(EvalTest, DateFunctionsReadDayDates) {
  EXPECT_EQ("2024 2024 2024 2024 2024", Values("YEAR"));
  EXPECT_EQ("1 1 1 1 1", Values("MONTH"));
  EXPECT_EQ("2 3 4 5 8", Values("DAY"));
  // 2 January 2024 was a Tuesday and gives 2; the 8th, a Monday, gives 1.
  EXPECT_EQ("2 3 4 5 1", Values("WEEKDAY"));
  EXPECT_EQ("20240102 20240103 20240104 20240105 20240108", Values("DATE"));
  EXPECT_EQ("0 0 0 0 0", Values("HOUR"));
  EXPECT_EQ("0 0 0 0 0", Values("TIME"));
}

TEST_F(EvalTest, DateFunctionsReadMinuteDates) {
  // A March day at 09:30 and at 14:05, as MMDDhhmm numbers.
  StockDay minuteBars[2] = {};
  // 3150930 splits into 03 15 09 30, and the next one into 12 31 14 05, the last day of December.
  // TIME adds seconds, so 09:30 reads 93000. YEAR, DAY, DATE and WEEKDAY answer 0 for such dates.
  minuteBars[0].m_lDate = 3150930;
  minuteBars[1].m_lDate = 12311405;
  CQVDataSource minutes(nullptr, SOURCE_MINUTE_DATES);
  minutes.LoadBars(minuteBars, 2, 1, 1, 0, 1, 0, SERIES_ALL, FALSE);
  const struct {
    const char* text;
    double first;
    double second;
  } cases[] = {{"MONTH", 3, 12}, {"HOUR", 9, 14}, {"MINUTE", 30, 5}, {"TIME", 93000, 140500},
               {"YEAR", 0, 0},   {"DAY", 0, 0},   {"DATE", 0, 0},    {"WEEKDAY", 0, 0}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text);
    FormulaLineData record;
    record.m_pDataSource = &minutes;
    FormulaLineData* line = &record;
    ASSERT_EQ(1, compiled.formula.GetVariableAt(0)->CalcSeries(&line, 0, 0, nullptr)) << c.text;
    ASSERT_EQ(2, record.m_nCount) << c.text;
    EXPECT_DOUBLE_EQ(c.first, record.m_pValues[0].m_dValue) << c.text;
    EXPECT_DOUBLE_EQ(c.second, record.m_pValues[1].m_dValue) << c.text;
  }
  // Month 13 and day 0 are refused with -1.
  EXPECT_EQ(-1, DateNumberToTime(20241301));
  EXPECT_EQ(-1, DateNumberToTime(20240100));
  struct tm day = {};
  day.tm_year = 2024 - 1900;
  day.tm_mon = 0;
  day.tm_mday = 7;
  EXPECT_EQ((long long)mktime(&day), DateNumberToTime(20240107));
  day.tm_year = 2010 - 1900;
  day.tm_mon = 4;
  day.tm_mday = 6;
  day.tm_hour = 10;
  day.tm_min = 15;
  // The number splits into 20 05 06 10 15: 1990 + 20 is 2010, then 6 May, 10:15. The tm fields
  // above say the same, with years counted from 1900 and months from 0.
  EXPECT_EQ((long long)mktime(&day), DateNumberToTime(2005061015)) << "years since 1990";
}

TEST_F(EvalTest, MarketSeriesAreLentNotCopied) {
  bars = ReadFixture("gaps.csv");
  source = MakeDataSource(bars);
  CExpression formula;
  formula.SetText("C");
  CalcContext ctx;
  ctx.Init(0);
  ctx.dataSource = source.get();
  DoubleValue result;
  int status = -1;
  // A whole series is not returned through the result. The result holds a marker, the context
  // holds the data source's own array, and the flag tells the receiver that it is borrowed.
  CloseFunction(&result, &formula, nullptr, &ctx, &status);
  EXPECT_EQ(kSeriesMarker, result.m_dValue);
  EXPECT_EQ(source->GetSeries(SERIES_CLOSE), ctx.series);
  EXPECT_TRUE(ctx.flags & CALC_BORROWED_SERIES);
  CalcContext single;
  single.Init(CALC_SINGLE_BAR);
  single.dataSource = source.get();
  // In single-bar mode the value itself comes back. Indexes just outside the five bars, -1 and 5,
  // give no value, as does bar 1, where the close is missing.
  const struct {
    int index;
    double value;
  } cases[] = {{-1, kNoValue}, {0, 1}, {1, kNoValue}, {4, 5}, {5, kNoValue}};
  for (const auto& c : cases) {
    single.index = c.index;
    CloseFunction(&result, &formula, nullptr, &single, &status);
    EXPECT_EQ(c.value, result.m_dValue) << c.index;
  }
  // Neither mode wrote to status, which still has its starting value.
  EXPECT_EQ(-1, status);
}

// Series the engine asks the host for.
int seriesAllocations = 0;
// Counts requests for series and passes on every request unchanged, so other kinds of block do not
// blur the number.
void* CountingAlloc(INT_PTR source, int kind) {
  if (kind == kHostSeries) seriesAllocations++;
  return TestHostAlloc(source, kind);
}

// A line's result is made in one series: a new record takes the series the
// root made, a record with cells has the result made in them (a drawing an
// earlier result left there is gone).
TEST_F(EvalTest, ALineIsMadeInTheCellsOfItsRecord) {
  bars = ReadFixture("gaps.csv");
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  SetHostHooks(CountingAlloc, TestHostFree);
  CompiledFormula compiled("A:MA(C,3);B:A*2;");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  CMapVariabile* variables = compiled.formula.GetVariables();
  ASSERT_EQ(2, variables->GetOrderCount());
  FormulaLineData records[2];
  auto cells = [&records](int line) {
    std::string text;
    for (int i = 0; i < records[line].m_nCount; i++)
      text += (i ? " " : "") + FormatNumber(records[line].m_pValues[i].m_dValue);
    return text;
  };
  // Works out both lines in order, B after the A it refers to, and returns how many series were
  // requested meanwhile. The counter is reset here, so allocations made earlier, such as those of
  // the data source, do not count.
  auto calculate = [&](int start, int end) {
    seriesAllocations = 0;
    for (int line = 0; line < 2; line++) {
      FormulaLineData* record = &records[line];
      record->m_pDataSource = source.get();
      variables->GetOrderAt(line)->CalcSeries(&record, start, end, nullptr);
    }
    return seriesAllocations;
  };
  // The records are still empty, so each line needs one series; MA takes no second one for its
  // intermediate result.
  EXPECT_EQ(2, calculate(0, 0));
  // A missing close adds nothing to the window but the divisor stays 3: (1 + 3) / 3 = 1.3333, then
  // (3 + 0) / 3 = 1 and (3 + 0 + 5) / 3 = 2.6667.
  EXPECT_EQ("- - 1.3333 1 2.6667", cells(0));
  EXPECT_EQ("- - 2.6667 2 5.3333", cells(1));
  DoubleValue* kept[2] = {records[0].m_pValues, records[1].m_pValues};
  DrawItem drawing = {};
  drawing.m_cKind = DRAW_ICON;
  for (FormulaLineData& record : records) {
    // Puts a drawing in the first cell of both records, to see that the next calculation removes
    // it.
    AttachCopy(&record.m_pValues[0], &drawing);
    record.SetSize(5, record.m_nCount);
  }
  // The cells are already there, so no series is requested. The pointers kept above show that the
  // results were written into the same memory.
  EXPECT_EQ(0, calculate(0, 5));
  for (int line = 0; line < 2; line++) {
    EXPECT_EQ(kept[line], records[line].m_pValues) << line;
    EXPECT_EQ(nullptr, records[line].m_pValues[0].m_pAttached) << line;
  }
  EXPECT_EQ("- - 1.3333 1 2.6667", cells(0));
  EXPECT_EQ("- - 2.6667 2 5.3333", cells(1));
  // Takes the counting hook out again, so that later tests run with the plain test hooks.
  SetHostHooks(TestHostAlloc, TestHostFree);
}

TEST_F(EvalTest, RgbAndDrawingConstants) {
  CExpression formula;
  // Red is the low byte and blue the third. In RGB(256,1.9,-1) the parts are cut to bytes: 256
  // becomes 0, 1.9 becomes 1 in the green byte and adds 256, and -1 becomes 255 in the blue byte.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"RGB(255,0,0)", 255},       {"RGB(0,0,255)", 16711680}, {"RGB(256,1.9,-1)", 256 + 255 * 65536.0},
               {"NOTDRAWLINETEXT", 196608}, {"COLORCYAN", 12615680},    {"DASHDOTDOT", 4}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, formula.SetText(c.text)) << c.text;
    double value = 0;
    formula.CalcRoot(&value, nullptr);
    EXPECT_DOUBLE_EQ(c.value, value) << c.text;
  }
}

TEST_F(EvalTest, ParameterPromptListsRanges) {
  CExpression formula;
  CNumericValue* n = new CNumericValue;
  n->SetValue(12);
  n->SetMin(1);
  n->SetMax(100);
  formula.AddParam("N", n);
  CNumericValue* m = new CNumericValue;
  // M gets a range but no value, since the prompt shows the range alone.
  m->SetMin(0.5);
  m->SetMax(2.25);
  formula.AddParam("M", m);
  CStringArray& prompt = formula.GetParamPrompt();
  ASSERT_EQ(3, prompt.GetSize());
  EXPECT_STREQ(" 请设置计算参数：", prompt[0]);
  EXPECT_STREQ("N:Param#1(1-100)", prompt[1]);
  EXPECT_STREQ("M:Param#2(0.5-2.25)", prompt[2]);
  CExpression none;
  // Without parameters the list is empty and has no title line either.
  EXPECT_EQ(0, none.GetParamPrompt().GetSize());
}

TEST_F(EvalTest, DrawnLineRecordsCarryTheirExtraValues) {
  CompiledFormula compiled("A:C,COLORRED; B:=C; C;");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  CArray<CFormulaDrawParam*, CFormulaDrawParam*> lines;
  CString params;
  // B is assigned with ":=" and is left out of the count. The line without a name is collected
  // with an empty one.
  EXPECT_EQ(2, CollectLineProperties(&compiled.formula, &params, &lines));
  EXPECT_STREQ("A", lines[0]->m_szName);
  EXPECT_EQ(0x200000u | 255u, lines[0]->m_dwFlags);
  EXPECT_STREQ("", lines[1]->m_szName);
  EXPECT_EQ(0x200000u, lines[1]->m_dwFlags);
  // The collected records belong to the caller, who deletes them.
  for (INT_PTR i = 0; i < lines.GetSize(); i++) delete lines[i];
}

TEST_F(EvalTest, ADrawnLineKeepsTheStylesWrittenAfterItInOrder) {
  CompiledFormula compiled("A:C,STICK,COLORRED,DASHDOT; B:C;");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  CMapVariabile* variables = compiled.formula.GetVariables();
  ASSERT_NE(nullptr, variables);
  ASSERT_EQ(2, variables->GetOrderCount());
  CExpValue* styled = AsFormulaValue(variables->GetOrderAt(0));
  CExpValue* plain = AsFormulaValue(variables->GetOrderAt(1));
  ASSERT_NE(nullptr, styled);
  ASSERT_NE(nullptr, plain);
  CMapVariabile* styles = styled->GetStyleRecord();
  ASSERT_NE(nullptr, styles);
  ASSERT_EQ(3, styles->GetOrderCount());
  // STICK, COLORRED and DASHDOT evaluate to 1, 255 and 3. The order is checked as well as the
  // numbers, because the styles are read back by position.
  const double written[] = {1, 255, 3};
  for (int i = 0; i < 3; i++) {
    CalcContext at;
    at.Init(CALC_SINGLE_BAR);
    EXPECT_EQ(written[i], styles->GetOrderAt(i)->GetValue(&at)) << i;
  }
  EXPECT_EQ(nullptr, plain->GetStyleRecord()) << "a line without styles keeps none";
}

// A provider registered with the engine.
class CountingProvider : public FormulaHost {
 public:
  // The test compares the provider's address and needs no answers from it, so nothing is counted
  // here despite the class name.
  INT_PTR Query(UINT, LPARAM) override { return 0; }
};

TEST_F(EvalTest, DataSourcesKeepTheProviderRegisteredWhenTheyWereMade) {
  CQVDataSource before;
  // Declared before the sources that keep its address, so it is destroyed after them.
  CountingProvider provider;
  CSystemFun* functions = RegisterFormulaProvider(&provider);
  ASSERT_NE(nullptr, functions);
  EXPECT_TRUE(functions->IsKindOf(RUNTIME_CLASS(CSystemFun)));
  CQVDataSource made;
  // The engine's own data source of a call on another instrument.
  CompiledFormula compiled("\"600000$CLOSE\"");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  const nodElement* context = compiled.formula.GetRoot();
  ASSERT_NE(nullptr, context);
  ASSERT_NE(nullptr, context->GetContextReference());
  // Compiling the reference to another instrument made this source, so it has to pick up the
  // provider registered at that moment, just as the source made by hand does.
  CQVDataSource* engineMade = context->GetContextReference()->m_pSource;
  ASSERT_NE(nullptr, engineMade);
  // Passing null withdraws the provider but still returns the same holder. It has to come after
  // both sources were made, because a source takes the provider at its construction and not at its
  // use.
  EXPECT_EQ(functions, RegisterFormulaProvider(nullptr)) << "one holder for every registration";
  CQVDataSource after;
  EXPECT_EQ(nullptr, before.GetProvider());
  EXPECT_EQ(&provider, made.GetProvider());
  EXPECT_EQ(&provider, engineMade->GetProvider());
  EXPECT_EQ(nullptr, after.GetProvider()) << "withdrawn for later sources";
  EXPECT_EQ(&provider, made.GetProvider()) << "kept by the earlier ones";
}

TEST(HostCallbacksTest, TheNumericCallbackAnswersZeroUntilAHostReplacesIt) {
  EXPECT_EQ(&DefaultNumericCallback, GetHostNumericCallback()) << "installed at start";
  int argument = 7;
  EXPECT_EQ(0.0, GetHostNumericCallback()(&argument));
  EXPECT_EQ(0.0, GetHostNumericCallback()(nullptr));
  // Answers twice the argument, 14 for the 7 above, to tell it apart from the default, which gives
  // 0 with or without an argument.
  HostNumericCallback host = [](void* a) { return a ? *static_cast<int*>(a) * 2.0 : -1.0; };
  SetHostNumericCallback(host);
  EXPECT_EQ(14.0, GetHostNumericCallback()(&argument));
  SetHostNumericCallback(nullptr);
  EXPECT_EQ(&DefaultNumericCallback, GetHostNumericCallback()) << "null puts the engine's own back";
}

struct FreedBlock {
  void* block = nullptr;
  int kind = -1;
};
// Lives outside the test because the free hook is a lambda without captures and cannot reach the
// test's local variables.
FreedBlock freed;

TEST(CalcArgumentTest, TheKindIsSetAndTheNumbersBlockIsFreedWithTheRecord) {
  SetHostHooks(&TestHostAlloc, [](void* block, int kind) -> void* {
    freed = {block, kind};
    return TestHostFree(block, kind);
  });
  DrawItem blank{};
  // Declared outside the inner scope, so the address can still be compared once the argument is
  // gone.
  void* block = nullptr;
  {
    CalcArgument argument(2);
    EXPECT_EQ(2, argument.GetKind());
    argument.SetKind(CalcArgument::kColumnBar);
    EXPECT_EQ(4, argument.GetKind());
    argument.m_value.m_pAttached = block = TestHostAlloc(reinterpret_cast<INT_PTR>(&blank), kHostDrawItem);
    ASSERT_NE(nullptr, block);
  }
  // Comes after the inner scope: the destructor of the argument has to run while the recording
  // hook is still installed.
  SetHostHooks(nullptr, nullptr);
  EXPECT_EQ(block, freed.block);
  EXPECT_EQ(kHostDrawItem, freed.kind);
}

TEST_F(EvalTest, OtherStockIsAlignedToTheReferenceDates) {
  InstrumentHost host;
  InstrumentHost::Instrument& other = host.Add("600000", 0x1101, 0);
  // The reference has the 2nd to the 5th and the 8th of January. Its days that are absent here get
  // no value, and the 20th is dropped because the reference does not have it. The close is the day
  // number, so the expected 3, 5 and 8 name their own dates.
  for (int date : {20240103, 20240105, 20240108, 20240120}) {
    StockDay bar = {};
    bar.m_lDate = date;
    bar.m_lClosePrice = (date % 100) * kCsvPriceUnit;
    bar.m_lOpenPrice = bar.m_lMaxPrice = bar.m_lMinPrice = bar.m_lClosePrice;
    other.bars.push_back(bar);
  }
  SetFormulaHost(&host);
  EXPECT_EQ("- 3 - 5 8", Values("\"600000$CLOSE\""));
  EXPECT_EQ("- 6 - 10 16", Values("\"600000$CLOSE\"*2"));
  SetFormulaHost(nullptr);
  EXPECT_EQ("- - - - -", Values("\"600000$CLOSE\"")) << "without a host nothing is loaded";

  CQVDataSource alone(nullptr, 0);
  EXPECT_EQ(CQVDataSource::OTHER_NO_REFERENCE, alone.LoadOtherStock("600000"));
  alone.SetReference(source.get());
  // The answer is the same with a reference but no host, so OTHER_NO_REFERENCE does not prove that
  // the reference is absent.
  EXPECT_EQ(CQVDataSource::OTHER_NO_REFERENCE, alone.LoadOtherStock("600000"));
  SetFormulaHost(&host);
  EXPECT_EQ(CQVDataSource::OTHER_UNKNOWN, alone.LoadOtherStock("999999"));
  EXPECT_EQ(CQVDataSource::OTHER_LOADED, alone.LoadOtherStock("600000"));
  EXPECT_EQ(0x1101, alone.GetStock()->m_code.type);
  // The host is local to this test, so it is withdrawn before it goes out of scope.
  SetFormulaHost(nullptr);
}

TEST_F(EvalTest, IndexCodeFollowsTheReferenceMarket) {
  // The translation goes both ways and depends on the market of the reference, not of the stock
  // itself: 1A0001 turns into 2A01 under 0x1200, and 2A01 turns back under 0x1100. Other codes are
  // left as they are.
  const struct {
    const char* code;
    WORD market;
    const char* result;
  } cases[] = {{"1A0001", 0x1200, "2A01"},
               {"1a0001", 0x1100, "1a0001"},
               {"2A01", 0x1100, "1A0001"},
               {"600000", 0x1200, "600000"}};
  for (const auto& c : cases) {
    StockRecord stock = {}, other = {};
    memcpy(stock.m_code.code, c.code, strlen(c.code));
    other.m_code.type = c.market;
    CQVDataSource source(&stock, 0), reference(&other, 0);
    source.SetReference(&reference);
    // The length is limited to six because memcpy above copied the code without its closing zero,
    // and a six-character code need not be followed by one.
    EXPECT_EQ(c.result, std::string(source.GetStock()->m_code.code, strnlen(source.GetStock()->m_code.code, 6)))
        << c.code;
  }
}

TEST_F(EvalTest, IncrementalLoadConvertsOnlyNewBars) {
  std::vector<StockDay> bars = ReadFixture("bars10.csv");
  CQVDataSource source(nullptr, SOURCE_DAY_DATES);
  source.LoadBars(bars.data(), 5, 1, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, FALSE);
  // A false value is planted in a converted cell. If it is still there after the next load, that
  // bar was not converted again.
  source.GetSeries(SERIES_CLOSE)[0].m_dValue = -1;
  source.LoadBars(bars.data(), 10, 1, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, TRUE);
  EXPECT_DOUBLE_EQ(-1, source.GetSeries(SERIES_CLOSE)[0].m_dValue);
  EXPECT_DOUBLE_EQ(14, source.GetSeries(SERIES_CLOSE)[9].m_dValue);
  source.LoadBars(bars.data(), 10, 1, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, TRUE);
  EXPECT_DOUBLE_EQ(9.5, source.GetSeries(SERIES_CLOSE)[0].m_dValue) << "the same count converts all bars again";
  EXPECT_EQ(nullptr, CQVDataSource().GetSeries(SERIES_CLOSE));
  // This volume means no value. It affects the volume cell alone; the close of the same bar stays
  // 11.
  bars[3].m_lTotal = 2147483647;
  source.LoadBars(bars.data(), 10, 1, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, FALSE);
  EXPECT_EQ(kNoValue, source.GetSeries(SERIES_VOLUME)[3].m_dValue);
  EXPECT_DOUBLE_EQ(11, source.GetSeries(SERIES_CLOSE)[3].m_dValue);
}

}  // namespace

namespace {

// Answers a real-time record for every code, and reads field n as n * 10.
struct RealtimeHost : FormulaHost {
  // Only the address matters: the reader below ignores what the record contains.
  BYTE record[16] = {};
  INT_PTR Query(UINT code, LPARAM argument) override {
    if (code == HOST_REALTIME) return (INT_PTR)record;
    if (code == HOST_PRICE_UNIT) return 1;
    return 0;
  }
};

DoubleValue* ReadFieldTimesTen(DoubleValue* out, const void*, int field, double, int) {
  *out = DoubleValue{field * 10.0, nullptr};
  return out;
}

TEST_F(EvalTest, OrderBookReadsTheLevelsRealtimeField) {
  bars = ReadFixture("draw5.csv");
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  RealtimeHost host;
  SetFormulaHost(&host);
  SetRecordReaders(RecordReaders{ReadFieldTimesTen, nullptr});
  // ASKPRICE(2) reads field 35 and BIDPRICE(3) field 30. A level with a fraction is cut down, so
  // 2.9 reads level 2. ASKPRICE has no value for the levels 0 and 4.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"ASKPRICE(2)", 350}, {"ASKPRICE(2.9)", 350}, {"ASKPRICE(4)", kNoValue}, {"ASKPRICE(0)", kNoValue},
               {"ASKVOL(1)", 310},   {"BIDPRICE(3)", 300},   {"BIDVOL(1)", 250}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text);
    CalcContext ctx;
    ctx.Init(0);
    double value = 0;
    compiled.formula.CalcRoot(&value, &ctx);
    EXPECT_EQ(c.value, value) << c.text;
  }
  // Removes the reader while the host still answers with a record. The result is then
  // kNotAvailable, which is not the kNoValue of a level out of range.
  SetRecordReaders(RecordReaders{});
  CompiledFormula unread("ASKPRICE(1)");
  double value = 0;
  CalcContext ctx;
  ctx.Init(0);
  unread.formula.CalcRoot(&value, &ctx);
  EXPECT_EQ(kNotAvailable, value) << "without a reader the value is not available";
  SetFormulaHost(nullptr);
}

TEST_F(EvalTest, FinanceFieldsAndStatementBlock) {
  CQVDataSource source(nullptr, 0);
  DoubleValue out;
  EXPECT_EQ(kNotAvailable, source.GetFinanceValueEx(&out, 0)->m_dValue) << "no finance record";
  int fields[40] = {1};
  // The index is shifted by one against this array: index 0 reads fields[1], which is 100, and -1
  // reads fields[0]. Index 37 reads fields[38], which is 3800, and 38 is already refused.
  for (int i = 1; i < 40; i++) fields[i] = i * 100;
  // Copies as many bytes as m_finance has, so the local array must be at least that large.
  memcpy(source.m_finance, fields, sizeof(source.m_finance));
  EXPECT_DOUBLE_EQ(100, source.GetFinanceValueEx(&out, 0)->m_dValue);
  EXPECT_DOUBLE_EQ(1, source.GetFinanceValueEx(&out, -1)->m_dValue);
  EXPECT_DOUBLE_EQ(3800, source.GetFinanceValueEx(&out, 37)->m_dValue);
  EXPECT_EQ(kNotAvailable, source.GetFinanceValueEx(&out, 38)->m_dValue);
  const BYTE first[3] = {1, 2, 3}, second[2] = {4, 5};
  source.AppendStatements(first, 3);
  source.AppendStatements(second, 2);
  ASSERT_EQ(5, source.m_statements.m_nLength);
  EXPECT_EQ(0, memcmp(source.m_statements.m_pData, "\1\2\3\4\5", 5));
  // The length stays 5, yet the last byte goes from 5 to 0: resizing does not keep the old
  // contents.
  source.ResizeStatements(5);
  EXPECT_EQ(0, source.m_statements.m_pData[4]);
  source.ResizeStatements(0);
  EXPECT_EQ(nullptr, source.m_statements.m_pData);
}

}  // namespace

namespace {

TEST(BarsCsvTest, MalformedLinesAreRefusedWithTheirNumber) {
  std::vector<StockDay> bars;
  std::string error;
  EXPECT_TRUE(ReadBarsCsv("date,open,high,low,close,volume,amount\r\n20240102,1,2,0.5,1.5,10,20\r\n", bars, &error));
  ASSERT_EQ(1u, bars.size());
  EXPECT_EQ(1500, bars[0].m_lClosePrice);
  EXPECT_FALSE(ReadBarsCsv("header\n20240102,1,2,0.5,1.5,10,20\n20240103,1,x,1,1,1,1\n", bars, &error));
  EXPECT_EQ("line 3: expected date,open,high,low,close,volume,amount", error);
  EXPECT_FALSE(ReadBarsCsv("header\n20240102,1,2\n", bars, &error));
}

TEST(FxEvalToolTest, PrintsEachDrawnLinePerBar) {
  // Runs the built tool as a separate process, so it has to exist in the binary directory. Error
  // output is joined to normal output, which makes an unexpected message fail the text comparison.
  std::string command = suitepaths::BinaryDir() + "/bin/fx-eval --bars " + suitepaths::SourceDir() +
                        "/formulary/engine/tests/data/gaps.csv 'X:=C; Y:X*2;' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
  // pclose waits for the tool and returns its exit status, so it comes after the loop has read the
  // output to its end.
  EXPECT_EQ(0, pclose(pipe));
  EXPECT_EQ("Y\n20240102 2\n20240103 -\n20240104 6\n20240105 0\n20240108 10\n", output);
}

}  // namespace
