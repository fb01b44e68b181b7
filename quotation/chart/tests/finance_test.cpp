// The finance figure's value, unit and date texts.
#include <gtest/gtest.h>

#include <string.h>

#include <map>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/FinanceFigure.h"
#include "quotation/chart/FinanceTexts.h"
#include "quotation/chart/tests/support.h"

namespace {

TEST(FinanceTexts, ValuesUnitsAndDates) {
  struct Value {
    double value;
    int decimals, divisor;
    const char* text;
  } values[] = {{0, 1, 1, "__"},        {250000, 1, 100000, "2.50"}, {-250000, 1, 100000, "-2.50"},
                {5, 1, 100, "0.05000"}, {12345, 0, 100, "123"},      {-7, 0, 0, "-7"}};
  for (const Value& v : values) EXPECT_EQ(FormatFinanceValue(v.value, v.decimals, v.divisor, true), v.text) << v.value;

  struct Unit {
    std::vector<double> values;
    int factor;
    const char* unitIn;
    const char* unit;
    int divisor;
  } units[] = {
      {{250000, 0, 900000}, 1000, "千元", "亿元", 100000},
      {{5000}, 1000, "千元", "百万元", 1000},
      {{500}, 1000, "千元", "千元", 1000},
      {{20000}, 10000, "万股", "亿股", 10000},
      {{200}, 10000, "万股", "百万股", 100},
      {{3}, 100, "%", "%", 100},
  };
  for (const Unit& u : units) {
    CString unit = u.unitIn;
    int divisor = 1;
    ChooseFinanceUnit(u.values, u.factor, unit, divisor);
    EXPECT_EQ(unit, u.unit) << u.values[0];
    EXPECT_EQ(divisor, u.divisor) << u.values[0];
  }

  EXPECT_EQ(FinanceDateText(20231231), "2023");
  EXPECT_EQ(FinanceDateText(20230930), "2023");
  EXPECT_EQ(FinanceDateText(20230630), "20230630");
}

// The figure: four report dates of an amount item in thousands, one of them
// without a value and one negative.
class FinanceFigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    bitmap = PlatformCreateBitmap32(402, 240, nullptr);
    old = SelectObject(dc.m_hDC, bitmap);
    figure.SetRect(RECT{0, 0, 402, 240}, nullptr);
    FinanceUnit unit;
    unit.factor = 1000;
    strcpy(unit.text, "千元");
    figure.SetUnit(unit);
    figure.SetColumn(0);
    static const double r0[] = {20231231, 250000}, r1[] = {20230930, 0}, r2[] = {20230630, -400000},
                        r3[] = {20221231, 300000};
    static const double* const rows[] = {r0, r1, r2, r3, nullptr};
    figure.LoadItems(rows);
    figure.SetTitle("营业收入");
    figure.SetColours(0x000000, 0x000080, 0x00C081, 0x000080);
    figure.SetItemColors(-1, 0x00C000, static_cast<COLORREF>(-1), 0x0000FF, false);
  }
  void TearDown() override {
    SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
  }
  std::vector<GdiRecord> Draw() {
    PlatformTakeRecords(dc.m_hDC);
    figure.Draw(&dc, RECT{0, 0, 402, 240});
    return PlatformTakeRecords(dc.m_hDC);
  }
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CQVGraphicFinanceFigure figure;
};

TEST_F(FinanceFigureTest, ItemsTakeTheirUnitTextsColumnsAndTips) {
  EXPECT_EQ(figure.GetTitleText(), "营业收入(亿元)");
  EXPECT_EQ(figure.GetHelpID(), "[财务图示]");
  ASSERT_EQ(figure.GetItemCount(), 4);
  EXPECT_EQ(figure.GetItem(0)->secondColour, 0x00C000u);
  EXPECT_EQ(figure.GetItem(0)->thirdColour, 0x0000FFu);
  const char* values[] = {"2.50", "__", "-4.00", "3.00"};
  const char* dates[] = {"2023", "2023", "20230630", "2022"};
  for (int i = 0; i < 4; ++i) {
    CString value, date;
    figure.FormatItemTexts(i, value, date);
    EXPECT_EQ(value, values[i]) << i;
    EXPECT_EQ(date, dates[i]) << i;
  }
  const RECT third = figure.GetItemRect(2);
  EXPECT_EQ(third.left, 200);
  EXPECT_EQ(third.right, 300);
  EXPECT_EQ(figure.HitTestItem(POINT{250, 100}), 2);
  EXPECT_EQ(figure.HitTestItem(POINT{401, 100}), -1);  // past the last whole column
  EXPECT_EQ(figure.HitTestItem(POINT{500, 100}), -2);
  CString tip;
  EXPECT_EQ(figure.GetTipText(tip, POINT{250, 100}), 1);
  EXPECT_EQ(tip, "营业收入  日期：20230630  数据：-400000.000000 (千元)");
  EXPECT_EQ(figure.GetTipText(tip, POINT{401, 100}), 1);
  EXPECT_EQ(tip, "营业收入(亿元)");
  EXPECT_EQ(figure.GetTipText(tip, POINT{500, 100}), 0);
  EXPECT_TRUE(tip.IsEmpty());
}

TEST_F(FinanceFigureTest, BarsFacesTextsSeparatorsAndTheTitleBand) {
  std::vector<GdiRecord> all = Draw();
  // no owner view: no title band
  EXPECT_EQ(figure.GetTitleHeight(), 0);
  for (const GdiRecord& r : PlatformRecordsOf(all, "DrawText")) EXPECT_NE(r.text, "营业收入(亿元)");

  CQVView view;
  StockUserInfo stock;
  stock.codeInfo = MakeCode(0x1101, "600000");  // a view answers only a stock of a valid code
  view.currentStock = &stock;
  figure.SetOwnerView(&view);
  all = Draw();
  ASSERT_GT(figure.GetTitleHeight(), 8);
  std::vector<GdiRecord> texts = PlatformRecordsOf(all, "DrawText");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "营业收入(亿元)");
  EXPECT_EQ(texts[0].textColor, 0x00C081u);
  std::map<std::string, COLORREF> colours;
  std::map<std::string, int> heights;
  for (const GdiRecord& r : texts) {
    colours[r.text] = r.textColor;
    heights[r.text] = r.args.size() >= 4 ? r.args[3] - r.args[1] : 0;
  }
  EXPECT_EQ(colours["2.50"], 0x00D400u);
  EXPECT_EQ(colours["-4.00"], 0xFFFFFFu);  // negative values in white
  EXPECT_EQ(colours["__"], 0x00D400u);     // no bar, the text still stands
  EXPECT_EQ(colours["20230630"], 0x808000u);
  EXPECT_EQ(colours["2022"], CQVGraphicFinanceFigure::InvertColor(0x808000));  // odd column

  // two faces per bar, none for the empty item; the negative box is white
  std::vector<GdiRecord> faces = PlatformRecordsOf(all, "Polygon");
  ASSERT_EQ(faces.size(), 6u);
  EXPECT_EQ(faces[0].brushColor, CQVGraphicFinanceFigure::ShadeColor(0x00C000));
  EXPECT_EQ(faces[1].brushColor, 0x00C000u);
  EXPECT_EQ(faces[2].brushColor, 0xCCCCCCu);
  EXPECT_EQ(faces[3].brushColor, 0xFFFFFFu);
  // the largest value fills the bar area: its top face meets the value text
  // below the title band; the sides are an eighth of the column
  const int valueHeight = heights["-4.00"];
  ASSERT_GT(valueHeight, 0);
  ASSERT_GE(faces[2].args.size(), 8u);
  EXPECT_EQ(faces[2].args[3], figure.GetTitleHeight() + valueHeight);
  EXPECT_EQ(faces[2].args[2] - faces[2].args[0], 12);
  // a bar of 250000 against 400000 stands lower
  EXPECT_GT(faces[0].args[3], faces[2].args[3]);

  // dotted separators between the columns only
  int dotted = 0;
  for (const GdiRecord& r : PlatformRecordsOf(all, "LineTo"))
    if (r.penStyle == PS_DOT) ++dotted;
  EXPECT_EQ(dotted, 3);

  // a plot without height draws nothing
  figure.SetRect(RECT{0, 50, 402, 50}, nullptr);
  EXPECT_TRUE(Draw().empty());
}

TEST_F(FinanceFigureTest, TheArchiveKeepsOnlyTheItemCount) {
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    figure.Serialize(out);
    out.Close();
  }
  const ULONGLONG stored = file.GetLength();
  file.SeekToBegin();
  CQVGraphicFinanceFigure copy;
  CArchive in(&file, CArchive::load);
  copy.Serialize(in);
  in.Close();
  EXPECT_EQ(file.GetPosition(), stored);
  EXPECT_EQ(copy.GetItemCount(), 0);  // the view loads the items again
}

}  // namespace
