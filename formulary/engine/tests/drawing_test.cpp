// The drawing and text outputs: which cells of the result carry which
// drawing records, over CSV fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/base/tests/suite_paths.h"
#include "formulary/engine/DataSource.h"
#include "formulary/engine/DrawItem.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/tests/support.h"

namespace {

// Each test loads bars, makes them the host's default source and runs a formula through Cells. The
// time zone is fixed first, because dates are turned into texts as local times. The compiled
// formula and its record stay in members, so a test can look at flags, styles or a single cell
// after Cells has returned.
class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  // The destructor body runs before the members are destroyed, so the default is withdrawn while
  // the source still exists.
  ~DrawingTest() override { SetHostDefaults(nullptr, nullptr); }

  void UseFixture(const char* name) {
    std::ifstream file(suitepaths::SourceDir() + "/formulary/engine/tests/data/" + name);
    std::stringstream content;
    content << file.rdbuf();
    std::string error;
    ASSERT_TRUE(ReadBarsCsv(content.str(), bars, &error)) << error;
    UseBars();
  }
  void UseBars() {
    source = MakeDataSource(bars);
    // Has to follow each change of source: the assignment above destroys the previous one, and the
    // default would go on pointing to it.
    SetHostDefaults(source.get(), nullptr);
  }

  // Calculates the formula's first line into record; "value/kind/info1/info2/
  // info3/price2/text" per cell, "-" for a value and "." for no record.
  std::string Cells(const char* text) {
    compiled.reset(new CompiledFormula(text));
    // A formula that does not compile shows up in the comparison with its messages. An empty
    // string means something else: the formula compiled but its result has no cells.
    if (compiled->errors) return "errors: " + PrintErrors();
    record.reset(new FormulaLineData);
    record->m_pDataSource = source.get();
    // CalcSeries takes the address of a record pointer, hence the local variable.
    FormulaLineData* line = record.get();
    compiled->formula.GetVariableAt(0)->CalcSeries(&line, 0, 0, nullptr);
    std::string cells;
    for (int i = 0; i < record->m_nCount; i++) {
      const DoubleValue& cell = record->m_pValues[i];
      cells += (i ? " " : "") + FormatNumber(cell.m_dValue);
      const DrawItem* item = GetDrawItem(cell);
      if (!item) continue;
      char detail[128];
      snprintf(detail, sizeof(detail), "/%d/%d/%d/%d/%s", item->m_cKind, item->m_cInfo1, item->m_cInfo2, item->m_cInfo3,
               FormatNumber(item->m_dPrice2).c_str());
      cells += detail;
      if (item->m_pText) cells += "/" + std::string(item->GetText());
    }
    return cells;
  }

  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
  std::unique_ptr<CompiledFormula> compiled;
  std::unique_ptr<FormulaLineData> record;
};

// The chart hands the data source its drawing area, and the server link its
// information texts, which a new instrument clears.
TEST(DataSourceChartMembers, TheDrawAreaIsKeptAndInfoTextsAddUpUntilCleared) {
  CQVDataSource source;
  source.SetDrawArea(10, 20, 310, 220, 4, 5, 6);
  EXPECT_EQ(10, source.m_rect.left);
  EXPECT_EQ(20, source.m_rect.top);
  EXPECT_EQ(310, source.m_rect.right);
  EXPECT_EQ(220, source.m_rect.bottom);
  EXPECT_EQ(4, source.m_nExtra[0]);
  EXPECT_EQ(5, source.m_nExtra[1]);
  EXPECT_EQ(6, source.m_nExtra[2]);
  source.AddInfoText("停牌");
  source.AddInfoText("除权");
  ASSERT_EQ(2, source.InfoTexts().GetSize());
  EXPECT_STREQ("除权", source.InfoTexts()[1].GetString());
  source.ClearInfoTexts();
  EXPECT_EQ(0, source.InfoTexts().GetSize());
}

TEST_F(DrawingTest, OutputsMarkTheirCells) {
  // draw5.csv: open 10 on every bar, closes 9.5 10 9 10.5 8, lows 9: only bar 3 has C>O.
  UseFixture("draw5.csv");
  // Falling bars swap the two prices of a STICKLINE. For the condition C>=9, bar 0 closes at 9.5
  // under its open of 10 and gives 20 with second price 10, while bar 1 closes at its open and
  // gives 10 with 20. DRAWICON and DRAWTEXT keep the price in unmarked cells when it is a series,
  // and have no value there when it is a constant.
  const struct {
    const char* text;
    const char* cells;
  } cases[] = {
      {"DRAWICON(C>O, L, 1)", "9 9 9 9/1/1/0/0/0 9"},
      {"DRAWICON(1, L, 2)", "9/1/2/0/0/0 9/1/2/0/0/0 9/1/2/0/0/0 9/1/2/0/0/0 9/1/2/0/0/0"},
      {"DRAWICON(C>O, 7, 1)", "- - - 7/1/1/0/0/0 -"},
      {"DRAWTEXT(C>O, H, '突破')", "11 11 11 11/3/0/0/0/0/突破 11"},
      {"DRAWTEXT(C>O, H, C)", "11 11 11 11/3/0/0/0/0 11"},
      {"POLYLINE(1, CLOSE)", "1/4/0/0/0/0 1/4/0/0/0/0 1/4/0/0/0/0 1/4/0/0/0/0 1/4/0/0/0/0"},
      {"POLYLINE(C>=10, C)", "- 10/4/0/0/0/0 - 10.5/4/0/0/0/0 -"},
      {"STICKLINE(C>O, 10, 20, 3, 0)", "- - - 10/5/3/0/0/20 -"},
      {"STICKLINE(C>=O, 10, 20, 3, 1)", "- 10/5/3/1/0/20 - 10/5/3/1/0/20 -"},
      {"STICKLINE(C>=9, 10, 20, 3, 0)", "20/5/3/0/0/10 10/5/3/0/0/20 20/5/3/0/0/10 10/5/3/0/0/20 -"},
      {"STICKLINE(C>=O, C, O, 2, 0)", "- 10/5/2/0/0/10 - 10.5/5/2/0/0/10 -"},
      {"STICKLINE(C>=O, C, 5, 2, 0)", "- 10/5/2/0/0/5 - 10.5/5/2/0/0/5 -"},
      {"STICKLINE(1, 10, 20, 3, 0)", ""},
      {"DRAWICON(1, 2, 3)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.cells, Cells(c.text)) << c.text;
  // This looks at the last case, DRAWICON(1, 2, 3): it produced no cells, yet its line still has
  // the drawn-line style.
  EXPECT_TRUE(compiled->formula.GetVariableAt(0)->IsStyle(VALUE_DRAWN_LINE));
}

TEST_F(DrawingTest, LineRunsFromAStartSignalToTheNextEndSignal) {
  UseFixture("bars10.csv");
  // Starts at bars 2 and 4, an end at bar 6 only: one line from bar 2, four
  // bars long, to the high of bar 6; the start at bar 4 is inside it.
  std::string cells = Cells("DRAWLINE(DATE=20240104 OR DATE=20240108, L, DATE=20240110, H, 1)");
  // The cell of bar 2 reads: its low 10.25, kind 2, distance 6 - 2 = 4, 0, the last argument 1,
  // and the high 13.25 of the end bar.
  EXPECT_EQ("- - 10.25/2/4/0/1/13.25 - - - - - - -", cells);
  // Without an end signal the start keeps a line without end.
  EXPECT_EQ("- - 10.25/2/0/0/0/0 - - - - - - -", Cells("DRAWLINE(DATE=20240104, L, DATE=1, H, 0)"));
  EXPECT_EQ("", Cells("DRAWLINE(1, L, DATE=1, H, 0)")) << "the conditions must be series";
}

TEST_F(DrawingTest, LineDistanceIsKeptWholePast255Bars) {
  for (int i = 0; i < 300; i++) {
    // The closes run from 1 to 300, so C=1 picks bar 0 and C=300 picks bar 299.
    StockDay bar = {};
    bar.m_lDate = 20000000 + i;
    bar.m_lOpenPrice = bar.m_lMaxPrice = bar.m_lMinPrice = bar.m_lClosePrice = (i + 1) * kCsvPriceUnit;
    bars.push_back(bar);
  }
  UseBars();
  Cells("DRAWLINE(C=1, C, C=300, C, 0)");
  const DrawItem* item = GetDrawItem(record->m_pValues[0]);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(299, item->m_nDistance);
  // The one-byte field holds the low byte, 299 - 256 = 43, so the true length has to be read from
  // m_nDistance.
  EXPECT_EQ(299 & 0xFF, item->m_cInfo1);
  EXPECT_DOUBLE_EQ(300, item->m_dPrice2);
}

TEST_F(DrawingTest, TextOutputsCarryTexts) {
  UseFixture("draw5.csv");
  // STROUT gives one cell per argument, three here, and not one per bar. A text argument has a
  // kind 0 record and no value; the series C leaves a bare "-".
  EXPECT_EQ("-/0/0/0/0/0/甲 - -/0/0/0/0/0/乙", Cells("STROUT('甲', C, '乙')"));
  EXPECT_EQ(
      "20240102/0/0/0/0/0/2024 20240103/0/0/0/0/0/2024 20240104/0/0/0/0/0/2024 20240105/0/0/0/0/0/2024 "
      "20240108/0/0/0/0/0/2024",
      Cells("DATETOSTR(DATE, '%Y')"));
  // The record is the one left by the DATETOSTR call before it.
  EXPECT_EQ(0, record->m_wFlags & CALC_DRAWING) << "texts are no drawing";
  EXPECT_EQ("", Cells("DATETOSTR(DATE, C)")) << "the format must be a text";
}

TEST_F(DrawingTest, DateTextFormatAllowsOnlyDateAndTimeDirectives) {
  UseFixture("draw5.csv");
  // Directives outside the allowed set stay in the text as written, and so does a percent sign at
  // the end; "%%" becomes one "%". Day bars have no time of day, so %H:%M reads 00:00.
  const struct {
    const char* format;
    const char* text;
  } cases[] = {{"%Y-%m-%d_%H:%M", "2024-01-02_00:00"},
               {"%d日", "02日"},
               {"%s%n%c", "%s%n%c"},
               {"%Y%", "2024%"},
               {"100%%", "100%"},
               {"%x%Z", "%x%Z"}};
  for (const auto& c : cases) {
    std::string text = std::string("DATETOSTR(DATE, '") + c.format + "')";
    std::string cells = Cells(text.c_str());
    // Cells are separated by blanks, so a format in this table must not contain one; the first
    // uses an underscore instead.
    std::string first = cells.substr(0, cells.find(' '));
    EXPECT_EQ(std::string("20240102/0/0/0/0/0/") + c.text, first) << c.format;
  }
  // A text that would not fit its bound is left out.
  std::string longFormat = "DATETOSTR(DATE, '" + std::string(300, 'x') + "')";
  EXPECT_EQ("20240102/0/0/0/0/0", Cells(longFormat.c_str()).substr(0, 18));
}

}  // namespace
