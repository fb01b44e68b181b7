// What the glyph, aligned-text and plot text helpers ask of the device
// context, read back from a recording DC.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "platform/wingdi_record.h"
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"

namespace {

// Fixtures and tests here draw through the chart helpers into a recording device context, then
// compare the logged GDI calls with coordinates, fonts and colours worked out from the same
// settings and plot fields. The base fixture selects a 200 × 100 bitmap, so pixels can be read
// back too, and a derived fixture adds a plot with margins. Reading the log also empties it, so a
// test takes the records after each drawing step and clears whatever its own measuring left
// behind. The last test needs no device context and checks axis texts through a stub owner.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPublicData()->InitProperties();
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    bitmap = PlatformCreateBitmap32(200, 100, nullptr);
    old = SelectObject(dc.m_hDC, bitmap);
    // Drops what the setup itself logged, so a test's first read holds only its own calls.
    PlatformTakeRecords(dc.m_hDC);
  }
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  void TearDown() override {
    SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
  }
  // Empties the whole log and keeps only the records of one call name. A test that needs two kinds
  // from the same drawing must take all records once and filter them twice.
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
  // Three corners and no return to the first: the outline stays open along the edge from (24,20)
  // back to (20,12).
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
  // The result is the x where the first piece starts. The text goes out as three pieces, and the
  // decimal point is not among them.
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
  // Measured with whatever font the DC holds now, so this also needs the call above to have left
  // the big font selected.
  EXPECT_EQ(texts[1].args[0], left + dc.GetTextExtent("5", 1).cx);
  EXPECT_EQ(texts[0].args[1], texts[1].args[1]);
  // DT_SINGLELINE is absent here, and the text goes out undivided in one DrawText call although a
  // small font is passed.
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
  // Clears the records of BeginDraw and of the measuring before the drawing under test.
  PlatformTakeRecords(dc.m_hDC);
  // With 2 the given x is the right edge of the text; with 4 the given y is its vertical middle.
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
  // The given x is the right edge, and the returned width covers the text without the arrow.
  EXPECT_EQ(texts[0].args[0], 100 - width);
  EXPECT_EQ(texts[0].textColor, settings->GetColorItem(9)->colour);
  auto arrows = PlatformRecordsOf(all, "Polyline");
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].args[0], 100 - width - 10);  // an up triangle 10 pixels left of the text

  // A fresh style drops the arrow and the right alignment. The minus now stays in the text and
  // still picks the colour, item 10 instead of 9.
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
  // The colour travels as a float. An RGB value has 24 bits, which a float holds exactly, so it
  // comes back unchanged.
  DrawBar(&dc, RECT{10, 10, 50, 90}, 1, static_cast<float>(RGB(200, 100, 50)), 0);
  EXPECT_EQ(dc.GetPixel(20, 60), RGB(200, 100, 50));             // the front face
  // The mask clears the low four bits of each channel: (200,100,50) becomes (192,96,48).
  EXPECT_EQ(dc.GetPixel(47, 60), RGB(200, 100, 50) & 0xF0F0F0);  // the side, darker
  auto polygons = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "Polygon");
  EXPECT_EQ(polygons.size(), 2u);
}

}  // namespace

namespace {

// Margin texts and legends on a 400 × 300 plot with all four margins.
class MarginTextTest : public RecordingTest {
 protected:
  // The base setup must run first, since the wrapper needs an attached DC. BeginDraw comes after
  // the margins and the rectangle are set, and the log is cleared last.
  void SetUp() override {
    RecordingTest::SetUp();
    wrapper.reset(new CQVBaseDC(&dc));
    plot.m_dwStyle |= PlotStyle::TopMargin | PlotStyle::BottomMargin;
    plot.ApplyMargins(66, 20, 50, 23);
    plot.SetPlotRect(RECT{0, 0, 400, 300});
    plot.BeginDraw(wrapper.get());
    PlatformTakeRecords(dc.m_hDC);
  }
  // Drawing ends while the DC still has its bitmap, before the base fixture takes it away.
  void TearDown() override {
    plot.EndDraw(wrapper.get());
    RecordingTest::TearDown();
  }
  // Measures in the given settings font and puts the previous font back. The length is counted in
  // bytes, not characters, which matters for the Chinese texts.
  CSize Extent(int font, const char* text) {
    CFont* previous = dc.SelectObject(GetPublicData()->GetFontItem(font)->font);
    CSize size = dc.GetTextExtent(text, static_cast<int>(strlen(text)));
    dc.SelectObject(previous);
    return size;
  }
  std::unique_ptr<CQVBaseDC> wrapper;  // made once the DC exists
  CGraphics plot{nullptr};
};

TEST_F(MarginTextTest, BottomCornerAndLeftMarginTextsSitInTheirMargins) {
  const RECT area = plot.GetPlotRect();
  const CSize size = Extent(2010, "日线");
  // The text is centred one pixel below the middle of the bottom margin; the row is the top of the
  // text.
  const int row = area.bottom + plot.m_nMarginBottom / 2 + 1 - size.cy / 2;
  plot.DrawBottomCornerText("日线", 0);
  plot.DrawBottomCornerText("日线", 2);
  auto texts = Take("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].args[0], area.left + 8);
  EXPECT_EQ(texts[1].args[0], area.right - 8 - size.cx);
  EXPECT_EQ(texts[0].args[1], row);
  EXPECT_EQ(texts[1].args[1], row);

  const int division = (area.bottom - area.top) / plot.m_nVertDivs;
  plot.DrawLeftMarginText("单位 万元", false);
  plot.DrawLeftMarginText("单位 万元", true);
  auto boxes = Take("DrawText");
  ASSERT_GE(boxes.size(), 2u);
  // Only the first and last boxes are compared, so further DrawText calls between them do not
  // matter.
  const GdiRecord& top = boxes.front();
  const GdiRecord& bottom = boxes.back();
  EXPECT_EQ(top.args[0], area.left - plot.m_nMarginLeft + 8);
  EXPECT_EQ(top.args[1], area.top);
  EXPECT_EQ(top.args[2], area.left - 4);
  EXPECT_EQ(top.args[3], area.top + division);
  EXPECT_EQ(bottom.args[3], area.bottom);
  EXPECT_GT(bottom.args[1], area.bottom - division);  // the text moved down to the bottom
}

TEST_F(MarginTextTest, LegendRowsLieLowerAndTheFontFollowsItsKind) {
  const RECT area = plot.GetPlotRect();
  const RECT frame = plot.GetFrameRect();
  // The legend's horizontal unit is a twentieth of the space right of the plot, plus one. The
  // sample line ends at 6 units and the text starts at 7.
  const int e = (frame.right - area.right) / 20 + 1;
  plot.DrawLegendEntry(RGB(200, 0, 0), 2, "MA5");
  const int height = CGraphics::LegendFont().lfHeight;
  EXPECT_EQ(height, -15);  // a small plot still gets 15 pixels
  // The height is negative, so subtracting moves down: for row 2 and height -15, 2 * -15 * 3 / 2
  // is -45, and y is 45 pixels below the plot's top.
  const int y = area.top - 2 * height * 3 / 2;
  auto all = PlatformTakeRecords(dc.m_hDC);
  auto lines = PlatformRecordsOf(all, "LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{area.right + 6 * e, y}));
  auto texts = PlatformRecordsOf(all, "TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args[0], area.right + 7 * e);
  EXPECT_EQ(texts[0].textColor, RGB(200, 0, 0));
  EXPECT_EQ(texts[0].fontFace, "宋体");
  EXPECT_EQ(texts[0].fontHeight, -15);

  plot.SetPlotRect(RECT{0, 0, 1200, 1000});
  const int side = plot.m_nMinSide;
  // Keeps the scaled heights clear of the 15-pixel minimum: even the smallest, 801 / -25, gives
  // -32.
  ASSERT_GT(side, 800);
  // Kinds 0, 2 and 3 scale with the shorter side, 4 with the bottom margin, 11 and 12 with the top
  // margin, while 5 and 10 are fixed. The unlisted 99 gives the same result as 12.
  struct Case {
    int kind, height, weight;
  } cases[] = {{0, side / -15, 700},
               {2, side / -20, 700},
               {3, side / -25, 500},
               {4, -(plot.m_nMarginBottom - plot.m_byTickBottom - 1), 500},
               {5, -15, 500},
               {10, -12, 500},
               {11, -(plot.m_nMarginTop - plot.m_byTickTop - 2), 0},
               {12, -(plot.m_nMarginTop - plot.m_byTickTop - 2), 700},
               {99, -(plot.m_nMarginTop - plot.m_byTickTop - 2), 700}};
  for (const Case& c : cases) {
    EXPECT_EQ(plot.SetLegendFontSize(c.kind), c.height) << c.kind;
    // The legend font is shared by the class, not held per plot, so it must be read before the
    // next size is set.
    EXPECT_EQ(CGraphics::LegendFont().lfWeight, c.weight) << c.kind;
  }
}

// A figure whose pane writes a day's time texts.
class TimeOwner : public PlotOwner {
 public:
  // Logs the kind asked for and changes its text only at index 10, so indexes 0 to 9 count as one
  // date.
  CString GetTimeText(int index, int kind) override {
    kinds.push_back(kind);
    return index < 10 ? "0101" : "0102";
  }
  uint32_t GetParentStyle() override { return style; }
  uint32_t style = 0;
  std::vector<int> kinds;
};

TEST(AxisTimeTexts, KindsByThePanesStyleAndDatesOnlyWhereTheyChange) {
  TimeOwner owner;
  CGraphics plot(&owner);
  plot.m_nHorzUnit = 5;
  // A kind of -1 means the owner is not asked at all. Under 0x200000, index 0 shows its date,
  // index 5 gives an empty text because the date is unchanged, and index 10 shows the new one.
  struct Case {
    uint32_t style;
    int index;
    bool last;
    const char* text;
    int kind;
  } cases[] = {
      {0, 5, false, "0101", 3},         {0, 5, true, "0101", 4},         {0x400000, 5, true, "0101", 2},
      {0x200000, 5, true, "", -1},      {0x200000, 0, false, "0101", 2}, {0x200000, 5, false, "", 2},
      {0x200000, 10, false, "0102", 2},
  };
  for (const Case& c : cases) {
    owner.style = c.style;
    owner.kinds.clear();
    EXPECT_EQ(plot.GetTimeText(c.index, c.last), c.text) << c.style << " " << c.index;
    // Only the first request is compared, as the plot may ask again for another index to see
    // whether the date changed.
    EXPECT_EQ(owner.kinds.empty() ? -1 : owner.kinds.front(), c.kind) << c.style << " " << c.index;
  }
}

}  // namespace
