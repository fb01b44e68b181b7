// The figure base: value and slot mappings, divisions, titles, the range
// helpers, packed minute times and the modal drag loop driven by
// synthesised input.
#include <gtest/gtest.h>
#include <string.h>

#include <afxwin.h>
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Linear.h"

namespace {

class FigureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  // 11 slots over a plot 0..102 wide: 10 pixels apart from x 1.
  void SetUp() override {
    figure.slotCount = 11;
    figure.xPos.resize(12);
    for (int i = 0; i < 12; ++i) figure.xPos[i] = SlotPosition{1.0f + 10 * i, 100 + i};
  }
  CQVMinuteFigure figure{RECT{0, 0, 102, 200}, FigureMargins{0, 0, 0, 0}};
};

TEST_F(FigureTest, ValuesMapToPointsAndBack) {
  figure.max = figure.min = 5;
  POINT none = figure.ValueToPoint(3, 5);
  EXPECT_EQ(none.x, -1);
  EXPECT_EQ(none.y, -1);
  figure.max = 5.5;  // a range under 1: every value on the bottom
  EXPECT_EQ(figure.ValueToPoint(3, 5.4).y, 200);
  figure.max = 105;
  figure.min = 5;
  POINT point = figure.ValueToPoint(3, 55);
  EXPECT_EQ(point.y, 100);
  EXPECT_EQ(point.x, 36);  // trunc(3 × 10 + 5) + 1
  EXPECT_EQ(figure.HitTestIndex(36, 100, false), 3);
  EXPECT_EQ(figure.HitTestIndex(0, 100, false), -1);
  EXPECT_EQ(figure.HitTestIndex(20, 100, true), 2);
  EXPECT_EQ(figure.HitTestIndex(22, 100, true), 3);
  EXPECT_EQ(figure.HitTestIndex(500, 100, true), -1);
  figure.xPos.clear();
  EXPECT_EQ(figure.ValueToPoint(3, 55).x, -1);
  EXPECT_EQ(figure.HitTestIndex(36, 100, false), -1);
}

TEST_F(FigureTest, SlotsAtHalfASlotAndTheExtraValue) {
  figure.valueCount = 5;
  float x = 26.0f;  // half a slot right of slot 2 at 21
  EXPECT_EQ(figure.FindIndexAtX(figure.xPos.data(), 10.0f, &x), 102);
  EXPECT_EQ(CQVMinuteFigure::lastFoundSlot, 2);
  x = 16.0f;
  EXPECT_EQ(figure.FindIndexAtX(figure.xPos.data(), 10.0f, &x), 101);
  x = 500.0f;
  EXPECT_EQ(figure.FindIndexAtX(figure.xPos.data(), 10.0f, &x), -1);
  EXPECT_EQ(figure.FindIndexAtX(nullptr, 10.0f, &x), -1);
  EXPECT_EQ(figure.FindIndexAtX(figure.xPos.data(), 0, &x), -1);

  figure.valueSeries = {1.9f, 2, 3, 4, 5, 6.7f};
  EXPECT_EQ(figure.GetValueAt(0), 1);
  EXPECT_EQ(figure.GetValueAt(5), 6);  // the extra last entry
  EXPECT_EQ(figure.GetValueAt(6), -1);
  EXPECT_EQ(figure.GetValueAt(-1), -1);
  EXPECT_EQ(figure.GetIndexX(10), 101.0f);
  EXPECT_EQ(figure.GetIndexX(11), -1.0f);
  RECT range = figure.GetRangeRect(2, 5);
  EXPECT_EQ(range.left, 20);
  EXPECT_EQ(range.right, 42);
}

TEST_F(FigureTest, DivisionsTitlesAndDecimals) {
  figure.SetDivisions(4, 9);
  EXPECT_EQ(figure.divHeight, 50);
  figure.SetDivisions(0, 3);
  EXPECT_EQ(figure.divHeight, 50);
  EXPECT_EQ(figure.divValue, 3);
  double half = 0;
  figure.SetDivisions(4, 0);
  EXPECT_EQ(figure.CalcAxisStep(8, half), 8);
  EXPECT_EQ(half, 1);
  figure.SetTitle("MACD");
  EXPECT_STREQ(figure.GetTitle(), "MACD2");
  EXPECT_TRUE(figure.TitleContains("CD2"));
  EXPECT_FALSE(figure.TitleContains("KDJ"));
  figure.SetPriceUnit(100, 5, true);
  EXPECT_EQ(figure.decimals, 3);
  figure.SetPriceUnit(100, 5, false);
  EXPECT_EQ(figure.decimals, 5);
  EXPECT_EQ(figure.CanDraw(), 0);  // no view, no name
  RECT negative{-50, -40, -10, -5};
  figure.SetRect(negative, nullptr);
  RECT bounds = figure.GetPlotBoundsRect();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.right, 0);
  EXPECT_EQ(bounds.bottom, 0);
}

TEST(FigureRanges, HelpersSkipTheNoValueMarker) {
  const int32_t series[] = {5, NoSeriesValue, -3, 9, NoSeriesValue, 2};
  double min = 100;
  EXPECT_EQ(CalcMaxMin(series, 0, 6, -1000, min), 9);
  EXPECT_EQ(min, -3);
  int intMin = 100;
  EXPECT_EQ(CalcMaxMinInt(series, 1, 2, 7, intMin), 7);  // only the marker: the initial maximum
  EXPECT_EQ(intMin, 100);
  EXPECT_EQ(MaxDeviation(series, 0, 6, 4, 1), 7);  // |-3 - 4|
  EXPECT_EQ(MaxDeviation(series, 0, 6, 4, 0), 5);  // 9 - 4
  EXPECT_EQ(MaxDeviation(nullptr, 0, 6, 4, 0), 0);

  const double doubles[] = {5, 2147483647.0, -3.5, 9.25};
  double doubleMin = 100;
  EXPECT_EQ(CalcMaxMinDouble(doubles, 0, 4, -1000, doubleMin), 9.25);
  EXPECT_EQ(doubleMin, -3.5);
  doubleMin = 100;
  EXPECT_EQ(CalcMaxMinDouble(doubles, 1, 2, 7, doubleMin), 7);  // only the marker
  EXPECT_EQ(doubleMin, 100);
  // Ticks: prices are unsigned; a price of 0 has no value.
  const PriceRecord ticks[] = {{1000, 0, 0}, {0, 0, 0}, {1300, 0, 0}, {900, 0, 0}};
  EXPECT_EQ(MaxDeviationOfTicks(ticks, 0, 4, 1100, 0), 200);     // |1300 - 1100|
  EXPECT_EQ(MaxDeviationOfTicks(ticks, 1, 2, 1100, 0), 0);       // only a record without a price
  EXPECT_EQ(MaxDeviationOfTicks(ticks, 0, 4, 1100, 1500), 400);  // max(1500, prices) - 1100
  EXPECT_EQ(MaxDeviationOfTicks(nullptr, 0, 4, 1100, 0), 0);

  StockDayRecord days[4] = {};
  for (int i = 0; i < 4; ++i) {
    days[i].date = 20240101 + i;
    days[i].high = 10 + i;
    days[i].open = 7;
  }
  days[2].date = 0;  // no date: not used
  days[3].high = NoSeriesValue;
  int maxIndex = -1, minIndex = -1;
  double max = 1, lowest = 50;
  MaxMinOfDays(2, days, 0, 4, maxIndex, minIndex, max, lowest);
  EXPECT_EQ(max, 11);
  EXPECT_EQ(maxIndex, 1);
  max = 100;
  lowest = 0;
  maxIndex = minIndex = -1;
  MaxMinOfDays(1, days, 0, 4, maxIndex, minIndex, max, lowest);  // kind 1 keeps the caller's values
  EXPECT_EQ(max, 100);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(maxIndex, -1);
  double sum = 0;
  SumOfDays(1, days, 0, 3, sum);
  EXPECT_EQ(sum, 21);
  SumOfDays(1, days, 3, 2, sum);
  EXPECT_EQ(sum, -2147483648.0);
}

TEST(FigurePages, RecordTestsNamesAndTheGroupsOfAPageRecord) {
  const int32_t full[5] = {1, 2, 3, 4, 5}, noFirst[5] = {0, 2, 3, 4, 5}, oneZero[5] = {1, 2, 0, 4, 5};
  EXPECT_FALSE(IsEmptyRecord5(full));
  EXPECT_TRUE(IsEmptyRecord5(noFirst));
  EXPECT_TRUE(IsEmptyRecord5(oneZero));

  uint8_t entry[40] = {};
  memcpy(entry + 4, "  MACD \t", 8);
  EXPECT_EQ(TrimmedName32(entry), "MACD");
  memset(entry + 4, 'x', 36);  // 32 bytes without a terminator: cut at 32
  EXPECT_EQ(TrimmedName32(entry).GetLength(), 32);
  EXPECT_EQ(TrimmedName32(entry, true).GetLength(), 32);

  DisplayRequest a, b;
  EXPECT_FALSE(HasCommonId(a, nullptr));
  a.values[3] = 7;
  EXPECT_TRUE(HasCommonId(a, nullptr));
  b.values[2] = 7;
  EXPECT_FALSE(HasCommonId(a, &b));  // the same id at another place
  b.values[3] = 7;
  EXPECT_TRUE(HasCommonId(a, &b));

  TechPageRecord page;
  memset(&page, 0xEE, sizeof page);
  SetPageName(page, "一二三四五六七八九十一二三四五六七八");  // 36 bytes: 32 kept
  EXPECT_EQ(CString(page.name, 32), CString("一二三四五六七八九十一二三四五六"));
  ClearPageBlock(page);
  EXPECT_EQ(PageBlockAddress(page), page.block);
  EXPECT_EQ(page.block[TechPageRecord::BlockSize - 1], 0);
  // Two groups: MA with a trading system and coloured bars, then RSI
  // alone; each entry keeps its formula's kind before its name.
  auto put = [&](size_t& at, int32_t count, std::initializer_list<std::pair<int32_t, const char*>> entries) {
    memcpy(page.block + at, &count, 4);
    at += 4;
    for (const auto& entry : entries) {
      memcpy(page.block + at, &entry.first, 4);
      memcpy(page.block + at + 4, entry.second, strlen(entry.second));
      at += TechPageRecord::EntrySize;
    }
  };
  size_t at = 0;
  put(at, 3, {{1, "MA"}, {4, "JYSYS"}, {8, "WCBARS"}});
  put(at, 1, {{1, "RSI"}});
  EXPECT_EQ(4u + 3 * 36 + 4 + 36, at) << "a count and 36 bytes an entry";
  page.groupCount = 2;
  std::vector<TechNameGroup> groups;
  ASSERT_EQ(ReadPageGroups(page, groups), 2);
  EXPECT_EQ(groups[0].text, "MA");
  EXPECT_EQ(1, groups[0].kind);
  EXPECT_EQ(groups[0].names, (std::vector<CString>{"JYSYS", "WCBARS"}));
  EXPECT_EQ(groups[0].kinds, (std::vector<int32_t>{4, 8}));
  EXPECT_EQ(groups[1].text, "RSI");
  EXPECT_TRUE(groups[1].names.empty());
  // A count the block cannot hold ends the list instead of reading past it.
  int32_t huge = 1000;
  memcpy(page.block + at, &huge, 4);
  page.groupCount = 5;
  EXPECT_EQ(ReadPageGroups(page, groups), 2);

  CQVMinuteFigure figure;
  EXPECT_EQ(figure.OnValuePair(1, 2, nullptr), 0);
}

TEST(FigureRanges, PackedMinuteTimesPassTheThirtyTwoBitRange) {
  struct Case {
    int year, month, day, hour, minute;
    int64_t packed;
    int32_t date;
  } cases[] = {
      {2005, 1, 1, 15, 30, 1501011530, 20050101},  {2011, 12, 31, 23, 59, 2112312359, 20111231},
      {2012, 1, 2, 9, 30, 2201020930ll, 20120102}, {2033, 6, 30, 14, 0, 4306301400ll, 20330630},
      {1995, 3, 4, 5, 6, 503040506, 19950304},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackMinuteTime(c.year, c.month, c.day, c.hour, c.minute), c.packed) << c.year;
    EXPECT_EQ(PackedToDate(c.packed), c.date) << c.year;
  }
  EXPECT_EQ(PackMinuteTime(0, 1, 1, 0, 0), 0);
  EXPECT_EQ(PackMinuteTime(2090, 1, 1, 0, 0), 0);  // no two-digit code left
}

// A figure that records what the drag loop reports.
class DragFigure : public CQVMinuteFigure {
 public:
  using CQVMinuteFigure::CQVMinuteFigure;
  int OnDragRange(int x0, int y0, int x1, int y1, const uint8_t* code) override {
    ranges.push_back({code ? *code : 0, x0, x1});
    return 1;
  }
  int OnDragStep(int button, int x0, int y0, int x1, int y1, const uint8_t* code) override {
    steps.push_back(code ? *code : 0);
    return 0;
  }
  bool IsKLineFigure() const override { return kline; }
  struct Range {
    int code, x0, x1;
  };
  std::vector<Range> ranges;
  std::vector<int> steps;
  bool kline = false;
};

class DragTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  void SetUp() override {
    ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
    platform::test::Pump();
    view.activePane = &pane;
    figure.SetView(&view);
  }
  void TearDown() override { view.DestroyWindow(); }
  CQVView view;
  CQVBase pane;
  DragFigure figure{RECT{0, 0, 300, 200}, FigureMargins{0, 0, 0, 0}};
};

TEST_F(DragTest, ARightDragSelectsARangeWithCode13) {
  platform::test::MouseDown(50, 60, 1);
  platform::test::MouseMove(120, 90);
  platform::test::MouseUp(120, 90, 1);
  EXPECT_EQ(figure.TrackDrag(2, 50, 60, nullptr), 1);
  ASSERT_EQ(figure.ranges.size(), 1u);
  EXPECT_EQ(figure.ranges[0].code, DragCode::Selection);
  EXPECT_EQ(figure.ranges[0].x0, 50);
  EXPECT_EQ(figure.ranges[0].x1, 120);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, InTheBottomStripTheRangeHasCode12AndStepsFollowTheMouse) {
  uint8_t state = DragCode::BottomStripRight;
  platform::test::MouseDown(150, 60, 1);
  platform::test::MouseMove(100, 60);
  platform::test::MouseUp(100, 60, 1);
  figure.TrackDrag(2, 150, 60, &state);
  ASSERT_EQ(figure.steps.size(), 1u);
  EXPECT_EQ(figure.steps[0], DragCode::BottomStripRight);
  ASSERT_EQ(figure.ranges.size(), 1u);
  EXPECT_EQ(figure.ranges[0].code, DragCode::Range);
  EXPECT_EQ(figure.ranges[0].x0, 100);  // ordered by x
}

TEST_F(DragTest, EscapeAndNoMovementReportNoRange) {
  platform::test::MouseDown(50, 60, 1);
  platform::test::MouseMove(80, 60);
  platform::test::KeyDown(VK_ESCAPE);
  EXPECT_EQ(figure.TrackDrag(2, 50, 60, nullptr), 0);
  platform::test::KeyUp(VK_ESCAPE);
  platform::test::MouseUp(80, 60, 1);
  platform::test::Pump();
  platform::test::MouseDown(50, 60, 1);
  platform::test::MouseMove(90, 60);
  platform::test::MouseMove(50, 60);  // back at the start
  platform::test::MouseUp(50, 60, 1);
  EXPECT_EQ(figure.TrackDrag(2, 50, 60, nullptr), 0);
  EXPECT_TRUE(figure.ranges.empty());
}

TEST_F(DragTest, AKLineFigurePansWithCodesFiveTenAndNine) {
  figure.kline = true;
  platform::test::MouseDown(50, 60, 1);
  platform::test::MouseDown(50, 60, 0);  // the left button during a right drag
  platform::test::MouseUp(50, 60, 0);
  platform::test::MouseUp(50, 60, 1);
  EXPECT_EQ(figure.TrackDrag(2, 50, 60, nullptr), 1);
  EXPECT_EQ(figure.steps, (std::vector<int>{DragCode::PanOn}));
  EXPECT_TRUE(pane.IsStyle(PanStyle::Mode));
  platform::test::Pump();

  figure.steps.clear();
  platform::test::MouseDown(50, 60, 1);
  platform::test::MouseMove(70, 60);
  platform::test::MouseMove(90, 60);
  platform::test::MouseUp(90, 60, 1);
  EXPECT_EQ(figure.TrackDrag(2, 50, 60, nullptr), 1);
  EXPECT_EQ(figure.steps, (std::vector<int>{DragCode::PanStart, DragCode::PanStep, DragCode::PanStep}));
  EXPECT_TRUE(pane.IsStyle(PanStyle::Started));
  EXPECT_TRUE(figure.ranges.empty());
}

}  // namespace
