// The moving cost distribution: bands by age, the triangle spread, the
// summary and the legend texts.
#include <gtest/gtest.h>

#include <vector>

#include <string.h>

#include <algorithm>
#include <string>

#include "platform/wingdi_record.h"
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/CostDistribution.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/tests/support.h"

namespace {

StockDayRecord Day(int date, int high, int low, int close, uint32_t volume) {
  StockDayRecord day{};
  day.date = date;
  day.high = high;
  day.low = low;
  day.close = close;
  day.open = close;
  day.volume = volume;
  return day;
}

TEST(CostDistribution, DefaultAgeBandsByDaysBeforeTheShownDay) {
  MoveCostSettings settings;
  const int a = 200, f = 0;
  // A day on the edge of two bands belongs to the younger one.
  struct Case {
    int daysBefore, band;
  } cases[] = {{0, 0}, {5, 0}, {9, 0}, {10, 1}, {15, 1}, {20, 1}, {21, 2}, {25, 2}, {100, 9}, {101, 10}, {150, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(CostDistribution::BandOfDay(settings.ages, settings.ageCount, a, f, a - c.daysBefore), c.band)
        << c.daysBefore;
  EXPECT_EQ(CostDistribution::BandOfDay(settings.ages, 0, a, f, a), -1);
}

TEST(CostDistribution, TrianglesSpreadVolumeAndAFlatDayAddsNothing) {
  MoveCostSettings settings;
  CostDistribution cost(100, 100, 0);
  // Day 0 has its high and low on one row; day 1 spans rows 20 to 60 with
  // a volume whose weights pass 32 bits.
  std::vector<StockDayRecord> days{Day(20240101, 50, 50, 50, 1000), Day(20240102, 80, 40, 55, 3000000000u)};
  CostResult result;
  ASSERT_EQ(cost.Calc(days.data(), 2, 1, 1e12, CostView::ByAge, settings, result), 1);
  EXPECT_TRUE(result.done);
  double total = 0;
  for (int r = 0; r < 100; ++r) total += cost.At(0, r);
  EXPECT_GT(cost.At(0, 40), 0.0);
  EXPECT_EQ(cost.At(0, 60), 0.0);  // the bottom row gets nothing
  // The triangle holds (nearly) the whole volume: no 32-bit wrap.
  EXPECT_NEAR(total, 3000000000.0, 3000000000.0 * 0.05);
  EXPECT_EQ(cost.Summary().date, 20240102);

  std::vector<StockDayRecord> flat{Day(20240101, 50, 50, 50, 1000)};
  ASSERT_EQ(cost.Calc(flat.data(), 1, 0, 1e12, CostView::ByAge, settings, result), 1);
  for (int r = 0; r < 100; ++r) ASSERT_EQ(cost.At(0, r), 0.0) << r;

  CostResult noCapital;  // no capital and no day count: nothing
  EXPECT_EQ(cost.Calc(days.data(), 2, 1, -1, CostView::ByAge, settings, noCapital), 0);
}

TEST(CostDistribution, LegendTexts) {
  EXPECT_EQ(ProfitText(0.25f), "获利盘：25.00%");
  EXPECT_EQ(LossText(0.25f), "套牢盘：75.00%");
  EXPECT_EQ(CapitalText(50000), "流通盘：0.05亿");
  EXPECT_EQ(CapitalText(5000), "流通盘：50.00万");
  EXPECT_EQ(CapitalText(-1), "流通盘：-");
}

TEST(CostDistribution, PaletteRulesOfTheThreeViews) {
  GetPublicData()->InitProperties();
  ColorProperty scheme(0, RGB(30, 60, 90), PS_DOT, 2, "方案");
  struct Case {
    uint32_t view;
    int entry;
    COLORREF colour;
  } cases[] = {
      {CostView::ByAge, 0, RGB(30, 255, 0)},
      {CostView::ByAge, 1, RGB(30, 0, 90)},
      {CostView::ByAge, 10, RGB(30, 252, 90)},
      {CostView::ByRecency, 10, RGB(30, 255, 0)},
      {CostView::ByRecency, 3, RGB(30, 84, 171)},
      {CostView::FiveShades, 2, RGB(236, 10, 40)} /* 30 - 50 modulo 256 */,
      {CostView::FiveShades, 10, GetPublicData()->GetColorItem(4)->colour},
  };
  for (const Case& c : cases) {
    CostPalette palette;
    ApplyChartColorScheme(scheme, c.view, palette);
    ASSERT_EQ(palette.entries.size(), 11u);
    EXPECT_EQ(palette.entries[c.entry].band, c.entry);
    EXPECT_EQ(palette.entries[c.entry].colour, c.colour) << std::hex << c.view << " " << std::dec << c.entry;
    EXPECT_EQ(palette.scheme.penStyle, PS_DOT);
  }
  // No view bit: the colours stay.
  CostPalette kept;
  ApplyChartColorScheme(scheme, CostView::ByAge, kept);
  ApplyChartColorScheme(ColorProperty(0, RGB(1, 2, 3), 0, 1, ""), 0, kept);
  EXPECT_EQ(kept.entries[0].colour, RGB(30, 255, 0));
}

TEST(CostDistribution, SettingsAreOneProfileValueOfRawBytes) {
  ChartTestFolder folder;
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  const CString profile = folder.Windows("Orionel.ini");
  app->m_pszProfileName = profile;
  MoveCostSettings loaded;
  EXPECT_EQ(LoadMoveCostData(loaded), 0) << "nothing stored";
  MoveCostSettings settings;
  settings.mode = 2;
  settings.ages[0] = 7;
  settings.ageCount = 3;
  ASSERT_TRUE(SaveMoveCostData(settings));
  const std::string text = ReadFileBytes(folder.Native("Orionel.ini"));
  EXPECT_EQ(text.find("[UserData]\r\nMoveCostData=CAAAAAAA"), 0u) << text;  // 2 as letters, low nibble first
  EXPECT_EQ(LoadMoveCostData(loaded), 1);
  EXPECT_EQ(memcmp(&loaded, &settings, sizeof settings), 0);
  // A value of another size or with other letters is not taken.
  WriteFileBytes(folder.Native("Orionel.ini"), "[UserData]\r\nMoveCostData=CAAAAAAA\r\n");
  MoveCostSettings untouched;
  EXPECT_EQ(LoadMoveCostData(untouched), 0);
  EXPECT_EQ(untouched.mode, 1);
  WriteFileBytes(folder.Native("Orionel.ini"), "[UserData]\r\nMoveCostData=" + std::string(296, 'Z') + "\r\n");
  EXPECT_EQ(LoadMoveCostData(untouched), 0);
  app->m_pszProfileName = nullptr;
}

TEST(CostDistribution, DrawnAsRowsWithTheLegendOfTheView) {
  GetPublicData()->InitProperties();
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = PlatformCreateBitmap32(300, 140, nullptr);
  HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
  PlotOwner owner;
  CGraphics plot(&owner);
  plot.m_nMarginLeft = plot.m_nMarginTop = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
  plot.SetPlotRect(RECT{0, 0, 300, 100});
  CQVBaseDC wrapper(&dc);
  plot.BeginDraw(&wrapper);

  MoveCostSettings settings;
  CostDistribution cost(100, 100, 0);
  std::vector<StockDayRecord> days;
  for (int i = 0; i < 30; ++i) days.push_back(Day(20240101 + i, 80, 40, 60, 1000));
  CostResult result;
  CostPalette palette;
  ColorProperty scheme(0, RGB(200, 100, 50), PS_SOLID, 1, "");
  ApplyChartColorScheme(scheme, CostView::ByAge, palette);
  EXPECT_EQ(cost.Draw(&plot, result, palette, RECT{0, 0, 300, 140}, CostView::ByAge, 0, 5000, settings), 0)
      << "not computed";
  ASSERT_EQ(cost.Calc(days.data(), 30, 29, 30000, CostView::ByAge, settings, result), 1);
  PlatformTakeRecords(dc.m_hDC);
  CostPalette empty;
  EXPECT_EQ(cost.Draw(&plot, result, empty, RECT{0, 0, 300, 140}, CostView::ByAge, 0, 5000, settings), 0);
  ASSERT_EQ(cost.Draw(&plot, result, palette, RECT{0, 0, 300, 140}, CostView::ByAge, 0, 5000, settings), 1);
  auto all = PlatformTakeRecords(dc.m_hDC);
  // Rows 20 to 59 hold volume, drawn 9 pixels below the plot top from the
  // left edge; the total band on every third row only.
  auto lines = PlatformRecordsOf(all, "LineTo");
  ASSERT_FALSE(lines.empty());
  int widest = 0;
  for (const GdiRecord& line : lines) {
    EXPECT_GE(line.args[1], 9 + 20) << line.str();
    EXPECT_LT(line.args[1], 9 + 60) << line.str();
    widest = std::max(widest, line.args[0]);
  }
  // The fullest row (40, the triangles' peak) takes the whole width; its
  // total is drawn on every third row only, so row 39 comes close.
  EXPECT_LE(widest, 300);
  EXPECT_GT(widest, 270);
  std::vector<std::string> texts;
  for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) texts.push_back(text.text);
  ASSERT_GE(texts.size(), 4u);
  const std::vector<std::string> summary(texts.end() - 4, texts.end());
  EXPECT_EQ(summary[0], "成本分布日期：20240130");
  EXPECT_EQ(summary[3], "流通盘：50.00万");
  EXPECT_EQ(texts[0], "10天前66.67%") << "days 10 to 29 before: two thirds of the volume";
  EXPECT_FALSE(PlatformRecordsOf(all, "Polyline").empty()) << "band outlines";

  // Five shades: no outlines and no legend; the right third.
  ApplyChartColorScheme(scheme, CostView::FiveShades, palette);
  ASSERT_EQ(cost.Calc(days.data(), 30, 29, 30000, CostView::FiveShades, settings, result), 1);
  ASSERT_EQ(cost.Draw(&plot, result, palette, RECT{0, 0, 300, 140}, CostView::FiveShades, 0x200000, 5000, settings), 1);
  all = PlatformTakeRecords(dc.m_hDC);
  EXPECT_TRUE(PlatformRecordsOf(all, "TextOut").empty());
  EXPECT_TRUE(PlatformRecordsOf(all, "Polyline").empty());
  for (const GdiRecord& line : PlatformRecordsOf(all, "LineTo")) EXPECT_EQ(line.args[0], 300) << line.str();

  plot.EndDraw(&wrapper);
  SelectObject(dc.m_hDC, old);
  DeleteObject(bitmap);
}

}  // namespace
