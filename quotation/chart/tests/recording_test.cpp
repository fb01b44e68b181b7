// What the glyph, aligned-text and plot text helpers ask of the device
// context, read back from a recording DC.
#include <gtest/gtest.h>

#include "platform/wingdi_record.h"
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"

namespace {

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPublicData()->InitProperties();
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    bitmap = PlatformCreateBitmap32(200, 100, nullptr);
    old = SelectObject(dc.m_hDC, bitmap);
    PlatformTakeRecords(dc.m_hDC);
  }
  void TearDown() override {
    SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
  }
  std::vector<GdiRecord> Take(const char* call) { return PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), call); }
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(RecordingTest, GlyphOutlinesRunThroughTheirPointsWithoutClosing) {
  CPublicData* settings = GetPublicData();
  settings->DrawArrowGlyph(&dc, RECT{20, 10, 40, 30}, RGB(255, 0, 0), 0x00000);
  auto all = PlatformTakeRecords(dc.m_hDC);
  auto lines = PlatformRecordsOf(all, "Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{20, 12, 28, 12, 24, 20}));
  EXPECT_EQ(lines[0].penColor, RGB(255, 0, 0));
  ASSERT_EQ(PlatformRecordsOf(all, "FillRgn").size(), 1u);
  EXPECT_EQ(PlatformRecordsOf(all, "FillRgn")[0].color, RGB(255, 0, 0));
  settings->DrawArrowGlyph(&dc, RECT{20, 10, 40, 30}, RGB(255, 0, 0), 0x30001);  // filled only
  all = PlatformTakeRecords(dc.m_hDC);
  EXPECT_TRUE(PlatformRecordsOf(all, "Polyline").empty());
  EXPECT_EQ(PlatformRecordsOf(all, "FillRgn").size(), 1u);
  settings->DrawArrowGlyph(&dc, RECT{20, 10, 40, 30}, RGB(255, 0, 0), 0x40000);  // no such glyph
  EXPECT_TRUE(PlatformTakeRecords(dc.m_hDC).empty());
}

TEST_F(RecordingTest, DecimalsGoInTheSmallFontBesideTheWholePart) {
  CPublicData* settings = GetPublicData();
  CFont* big = settings->FindFontProperty(2003)->font;
  CFont* small = settings->FindFontProperty(2010)->font;
  CFont* previous = dc.SelectObject(big);
  RECT rect{10, 5, 190, 35};
  int left = settings->DrawAlignedText(dc, "5.20%", -1, rect, DT_RIGHT | DT_SINGLELINE, small, true);
  auto texts = Take("TextOut");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "5");
  EXPECT_EQ(texts[1].text, "20");
  EXPECT_EQ(texts[2].text, "%");
  EXPECT_EQ(texts[0].args[0], left);
  EXPECT_EQ(texts[0].fontHeight, -16);
  EXPECT_EQ(texts[1].fontHeight, -12);
  EXPECT_EQ(texts[2].fontHeight, -16);
  EXPECT_EQ(texts[1].args[0], left + dc.GetTextExtent("5", 1).cx);
  EXPECT_EQ(texts[0].args[1], texts[1].args[1]);
  settings->DrawAlignedText(dc, "12.34", -1, rect, DT_RIGHT, small, true);
  auto whole = Take("DrawText");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].text, "12.34");
  dc.SelectObject(previous);
}

TEST_F(RecordingTest, PlotTextsAreWrittenAtTheirAnchoredCorner) {
  CQVBaseDC wrapper(&dc);
  CGraphics plot(nullptr);
  plot.SetPlotRect(RECT{0, 0, 200, 100});
  plot.BeginDraw(&wrapper);
  CFont* previous = dc.SelectObject(plot.GetPlotFont(4));
  CSize extent = dc.GetTextExtent("09:30", 5);
  PlatformTakeRecords(dc.m_hDC);
  plot.m_nTextHAlign = 2;
  plot.m_nTextVAlign = 4;
  plot.DrawText(100, 50, 0, "09:30", 0);
  auto texts = Take("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args[0], 100 - extent.cx);
  EXPECT_EQ(texts[0].args[1], 50 - extent.cy / 2);
  dc.SelectObject(previous);
  plot.EndDraw(&wrapper);
}

}  // namespace

namespace {

TEST_F(RecordingTest, SignedTextsTakeTheirColourAndArrowFromTheSign) {
  CPublicData* settings = GetPublicData();
  SignedTextStyle style;
  style.arrow = true;
  style.rightAlign = true;
  int width = DrawSignedText(&dc, "+1.25", 100, 20, style);
  auto all = PlatformTakeRecords(dc.m_hDC);
  auto texts = PlatformRecordsOf(all, "TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "1.25");
  EXPECT_EQ(texts[0].args[0], 100 - width);
  EXPECT_EQ(texts[0].textColor, settings->GetColorItem(9)->colour);
  auto arrows = PlatformRecordsOf(all, "Polyline");
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].args[0], 100 - width - 10);  // an up triangle 10 pixels left of the text

  style = SignedTextStyle();
  style.keepSign = true;
  DrawSignedText(&dc, "-0.50", 10, 20, style);
  texts = Take("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "-0.50");
  EXPECT_EQ(texts[0].textColor, settings->GetColorItem(10)->colour);
  style.colour = RGB(1, 2, 3);
  DrawSignedText(&dc, "7", 10, 20, style);
  texts = Take("TextOut");
  EXPECT_EQ(texts[0].textColor, RGB(1, 2, 3));
}

TEST_F(RecordingTest, RaisedBarsHaveAFrontTopAndSide) {
  DrawBar(&dc, RECT{10, 10, 50, 90}, 1, static_cast<float>(RGB(200, 100, 50)), 0);
  EXPECT_EQ(dc.GetPixel(20, 60), RGB(200, 100, 50));             // the front face
  EXPECT_EQ(dc.GetPixel(47, 60), RGB(200, 100, 50) & 0xF0F0F0);  // the side, darker
  auto polygons = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "Polygon");
  EXPECT_EQ(polygons.size(), 2u);
}

}  // namespace
