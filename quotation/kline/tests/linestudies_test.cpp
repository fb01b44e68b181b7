// The line studies on a K-line figure: each kind drawn with the mouse as a
// user draws it (the drawing tool's press, a drag of its handle, the
// release), painted and looked at pixel by pixel, hit, moved, deleted and
// stored; the pixel geometry they share; the regression over the bars.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/LineStudies.h"

namespace {

// The pixel checks compare with this colour exactly, and it is the colour the tests expect a study
// to be painted in when the settings name no other pen.
constexpr COLORREF StudyRed = RGB(255, 0, 0);
constexpr int Width = 600, Height = 300;

// The middle price is a triangle wave of 40 bars between 5000 and 6000: bar 10 has 5500, bar 20
// has 6000, bar 30 has 5500 again. Odd bars close 40 above their open and even bars 40 below it,
// and the high and low stand 60 from the middle, outside both.
std::vector<KLineBar> StudyBars(int n) {
  std::vector<KLineBar> bars(n);
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[i];
    bar = KLineBar{};
    // Each month gets 28 days, so the dates exist in every month: bar 27 is 20250128 and bar 28 is
    // 20250201. The 120 bars of the fixture end at 20250508. The year is not carried, which limits
    // n to 336.
    bar.date = 20250101 + static_cast<uint32_t>(i / 28 * 100 + i % 28);
    const int mid = 5000 + (i % 40 < 20 ? i % 40 : 40 - i % 40) * 50;
    bar.open = mid - (i % 2 ? 20 : -20);
    bar.close = mid + (i % 2 ? 20 : -20);
    bar.high = mid + 60;
    bar.low = mid - 60;
  }
  return bars;
}

// Where a picture of a test goes: the folder STUDY_PICTURE_DIR names, else
// nowhere.
void SavePicture(MemorySurface& surface, const std::string& name) {
  // An unset and an empty variable both mean no picture, so a plain test run writes none.
  const char* folder = getenv("STUDY_PICTURE_DIR");
  if (!folder || !*folder) return;
  HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(surface.dc().GetSafeHdc(), OBJ_BITMAP));
  PlatformSaveBitmapPNG(bitmap, nullptr, (std::string(folder) + "/" + name + ".png").c_str());
}

// Holds one figure of the main price with its newest bars in view, and plays the mouse by setting
// the view's message and tool by hand before calling the figure's hit test and handle move. The
// pixel helpers then look at what Paint put on a surface.
class StudyFigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the studies' factory in place, which TearDown takes out again so that the next test
    // doesn't inherit it. It comes before any study is drawn or made.
    InstallLineStudies();
    bars = StudyBars(120);
    figure.SetKLineData(bars.data(), static_cast<int>(bars.size()));
    // The first shown bar is the count less the shown bars, which puts the last bar at the right
    // end and leaves the older ones to scroll back to.
    figure.ScrollTo(nullptr, static_cast<int>(bars.size()) - figure.ShownCount());
    figure.SetObjectID(MainPriceFigureId, ObjectType::Free);
    figure.SetView(&view);
    figure.SetPeriodText("日线");
  }
  void TearDown() override { SetLineStudyFactory(nullptr); }

  // The user's stroke with a drawing tool: the press places the study, the
  // drag takes its first handle along, the release ends the tool.
  CLineStudy* DrawStudy(int tool, POINT from, POINT to) {
    // The figure reads the tool and the last message from the view, so both are set before the
    // press. A press that doesn't answer LineStudyHit gives nullptr, and the caller's assertion
    // stops there.
    view.mouseTool = tool;
    view.lastMouseMessage = WM_LBUTTONDOWN;
    if (figure.HitTestHandle(from.x, from.y, &view, 1, MK_LBUTTON) != LineStudyHit) return nullptr;
    view.lastMouseMessage = WM_MOUSEMOVE;
    for (int step = 1; step <= 4; ++step) {
      // The product is taken before the division, so the fourth step lands on the target whatever
      // the rounding before it. From (100, 80) to (300, 200) the steps are (150, 110), (200, 140),
      // (250, 170) and (300, 200).
      const int x = from.x + (to.x - from.x) * step / 4, y = from.y + (to.y - from.y) * step / 4;
      figure.MoveHandleTo(LineStudyHit, x, y, &view, 0);
    }
    // The release is just the view's state: no call to the figure follows, and the study drawn is
    // read from activeLine, where the press left it selected.
    view.lastMouseMessage = WM_LBUTTONUP;
    view.mouseTool = 0;
    return figure.activeLine;
  }
  // A press without a tool, a drag by (dx, dy) and the release.
  bool Drag(POINT at, int dx, int dy) {
    // With the tool put away the press has to find an existing study, where DrawStudy's press
    // places a new one. False means that nothing was hit at the point.
    view.mouseTool = 0;
    view.lastMouseMessage = WM_LBUTTONDOWN;
    if (figure.HitTestHandle(at.x, at.y, &view, 1, MK_LBUTTON) != LineStudyHit) return false;
    view.lastMouseMessage = WM_MOUSEMOVE;
    // Both moves give positions counted from the press, not steps from the last one, so the study
    // ends (dx, dy) away and not one and a half times as far.
    figure.MoveHandleTo(LineStudyHit, at.x + dx / 2, at.y + dy / 2, &view, 0);
    figure.MoveHandleTo(LineStudyHit, at.x + dx, at.y + dy, &view, 0);
    view.lastMouseMessage = WM_LBUTTONUP;
    return true;
  }
  // The pixels of the study's pen in a painting of the figure.
  int RedPixels(MemorySurface& surface, const RECT& area) {
    // The area is cut to the surface, so callers may pass a box that reaches past it. Its right
    // and bottom edges are left out of the count, and a pixel of any shade other than the pen's
    // doesn't count.
    int count = 0;
    for (int y = std::max<int>(0, area.top); y < std::min<int>(Height, area.bottom); ++y)
      for (int x = std::max<int>(0, area.left); x < std::min<int>(Width, area.right); ++x)
        count += surface.Pixel(x, y) == StudyRed;
    return count;
  }
  // Looks through the five by five pixels around the point, which allows for rounding in the
  // anchors and the slope. Two lines closer than that can't be told apart with it.
  bool RedNear(MemorySurface& surface, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && surface.Pixel(x + dx, y + dy) == StudyRed) return true;
    return false;
  }
  void Paint(MemorySurface& surface) {
    const RECT all{0, 0, Width, Height};
    figure.Draw(&surface.dc(), all);
  }

  // Members are destroyed in reverse order: the figure goes first, while the bars and the view
  // whose addresses it was given still exist, and the test folder goes last.
  ChartTestFolder program;
  CQVView view;
  std::vector<KLineBar> bars;
  CDrawTechKLine figure{RECT{0, 0, Width, Height}, FigureMargins{0, 0, 0, 0}, 7};
};

}  // namespace

TEST(StudyGeometry, LinesClipHitAndMeasure) {
  // a vertical line: the largest slope, the chord from top to bottom
  CMathLine upright(POINT{10, 5}, POINT{10, 50});
  EXPECT_TRUE(upright.IsVertical());
  POINT a{}, b{};
  // The line runs through x = 10, so the rectangle cuts it at (10, 0) and (10, 80), past the two
  // points that made it. Moving the left edge to 20 leaves no crossing, and the count is 0.
  ASSERT_EQ(2, upright.ClipToRect(RECT{0, 0, 100, 80}, a, b));
  EXPECT_EQ(10, a.x);
  EXPECT_EQ(0, a.y);
  EXPECT_EQ(80, b.y);
  EXPECT_EQ(0, upright.ClipToRect(RECT{20, 0, 100, 80}, a, b));
  // a slanted line crosses the left and the right edge
  CMathLine slanted(POINT{0, 10}, POINT{100, 60});
  // The slope is 50 / 100 = 0.5, so the line enters at (0, 10) and leaves at (100, 60) without
  // touching the top or the bottom edge.
  ASSERT_EQ(2, slanted.ClipToRect(RECT{0, 0, 100, 100}, a, b));
  EXPECT_EQ(0, a.x);
  EXPECT_EQ(10, a.y);
  EXPECT_EQ(100, b.x);
  EXPECT_EQ(60, b.y);
  // distance and side
  CMathLine level(POINT{0, 20}, POINT{50, 20});
  // The sign follows the screen's y: a point below the line is positive, one above it negative. A
  // distance of 2 still counts as near and 3 doesn't, at x = 300 as well, since a CMathLine has no
  // ends.
  EXPECT_EQ(5, level.SignedDistance(POINT{7, 25}));
  EXPECT_EQ(-5, level.SignedDistance(POINT{7, 15}));
  EXPECT_TRUE(level.IsNear(POINT{300, 22}));
  EXPECT_FALSE(level.IsNear(POINT{300, 23}));
  // segments are hit within their x or y range only
  CMathBreakLine piece(POINT{10, 10}, POINT{50, 30});
  // At x = 30 the piece has y = 10 + 20 * 0.5 = 20, so 21 is one pixel off and hit, while 26 is
  // too far. The point (60, 35) lies exactly on the line and fails because of the range alone.
  EXPECT_TRUE(piece.HitTest(POINT{30, 21}));
  EXPECT_FALSE(piece.HitTest(POINT{60, 35})) << "on the line beyond both ends";
  EXPECT_FALSE(piece.HitTest(POINT{30, 26}));
  EXPECT_TRUE(CMathBreakLine().IsEmpty());
  // points along a perpendicular
  CMathLine diagonal(POINT{0, 0}, POINT{10, 10});
  // With no point given the perpendicular goes through the origin here, at slope -1. A distance of
  // 20 along it is 20 / 1.414 = 14.1 in both x and y, hence the tolerance of one pixel.
  POINT along = diagonal.Perpendicular(nullptr).PointAtDistance(20, nullptr);
  EXPECT_NEAR(14, along.x, 1);
  EXPECT_NEAR(-14, along.y, 1);
  POINT meet{};
  EXPECT_TRUE(diagonal.Intersect(CMathLine(POINT{0, 10}, POINT{10, 0}), meet));
  EXPECT_EQ(5, meet.x);
  EXPECT_EQ(5, meet.y);
  EXPECT_FALSE(diagonal.Intersect(CMathLine(POINT{0, 5}, POINT{10, 15}), meet)) << "parallel lines";
}

// Every kind drawn with the mouse shows in its pen, is hit where it was
// drawn and not far from it, follows a drag of its body and goes with
// Delete.
TEST_F(StudyFigureTest, EveryKindIsDrawnHitMovedAndDeleted) {
  // The point on the shape follows from its geometry: the straight line falls 0.6 a pixel, so at x
  // = 400 it is at 80 + 300 * 0.6 = 260. The pixel counts are lower bounds, not exact sizes. The
  // regressions carry (0, 0) because their point is worked out in the loop, and the arrows have
  // equal ends because a click places them.
  struct Case {
    int tool;
    POINT from, to;
    POINT onShape;  // a point of the drawn shape
    int minimumPixels;
  } cases[] = {
      {30097, {100, 80}, {300, 200}, {200, 140}, 150},  // segment
      {30098, {100, 80}, {300, 200}, {400, 260}, 400},  // straight line, on past the anchors
      {30099, {100, 80}, {300, 200}, {200, 140}, 400},  // parallel lines
      {30100, {100, 80}, {300, 200}, {500, 80}, 600},   // golden section
      {30101, {100, 80}, {300, 200}, {500, 80}, 600},   // wave band
      {30102, {100, 80}, {300, 200}, {500, 80}, 900},   // percent
      {30095, {100, 80}, {300, 200}, {200, 140}, 300},  // speed resistance
      {30096, {100, 80}, {300, 200}, {200, 80}, 600},   // Gann box and fans
      {30108, {100, 80}, {300, 200}, {150, 80}, 500},   // rectangle
      {30106, {100, 80}, {160, 200}, {100, 150}, 600},  // periodic lines
      {30107, {100, 80}, {160, 200}, {100, 150}, 600},  // Fibonacci lines
      {30109, {100, 200}, {300, 80}, {300, 80}, 150},   // arc
      {30110, {100, 200}, {300, 80}, {200, 140}, 300},  // half circles
      {30103, {100, 80}, {300, 200}, {0, 0}, 100},      // regression line
      {30104, {100, 80}, {300, 200}, {0, 0}, 200},      // regression band
      {30105, {100, 80}, {300, 200}, {0, 0}, 250},      // regression channel
      {30112, {200, 100}, {200, 100}, {206, 110}, 40},  // up arrow
      {30113, {200, 100}, {200, 100}, {206, 106}, 30},  // down arrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    CLineStudy* study = DrawStudy(c.tool, c.from, c.to);
    ASSERT_NE(nullptr, study);
    // Holds on every round because the round before ended with Delete. A study left behind would
    // also spoil the pixel count and the hit tests of the next kind.
    ASSERT_EQ(1u, figure.lineStudies.size());
    EXPECT_EQ(study->typeId, c.tool);
    POINT on = c.onShape;
    if (c.tool >= 30103 && c.tool <= 30105) {
      // the regression's line runs where the bars' closes lead it
      auto* regression = static_cast<CDrawLRecursiveLine*>(study);
      POINT start = figure.ValueToPoint(regression->line.x1, regression->line.y1);
      POINT end = figure.ValueToPoint(regression->line.x2, regression->line.y2);
      on = POINT{(start.x + end.x) / 2, (start.y + end.y) / 2};
      EXPECT_EQ(figure.IndexOfPoint(100, 80, false), static_cast<int>(regression->line.x1));
    }
    MemorySurface surface(Width, Height);
    Paint(surface);
    SavePicture(surface, "study_" + std::to_string(c.tool));
    EXPECT_GE(RedPixels(surface, RECT{0, 0, Width, Height}), c.minimumPixels);
    EXPECT_TRUE(RedNear(surface, on.x, on.y)) << on.x << "," << on.y;

    // hit where it is drawn, not in an empty corner
    figure.activeLine = nullptr;
    EXPECT_EQ(study, figure.HitTestLineStudies(on, &view, 0));
    EXPECT_EQ(nullptr, figure.HitTestLineStudies(POINT{590, 5}, &view, 0));

    // a drag of its body moves its anchors
    const LineAnchors before = study->anchors;
    ASSERT_TRUE(Drag(on, 30, 20));
    EXPECT_EQ(study, figure.activeLine);
    // The bar index is compared for the kinds from 30095 to 30102 and the value for all but the
    // three regressions, whose values Recalculate takes from the closes and not from the mouse.
    if (c.tool != 30107 && c.tool < 30103) {
      EXPECT_NE(before.start.index, study->anchors.start.index);
    }
    if (c.tool < 30103 || c.tool > 30105) {
      EXPECT_NE(before.start.value, study->anchors.start.value);
    }

    // Delete removes the selected study
    EXPECT_EQ(1, figure.OnKeyDown(VK_DELETE, 1, 0, &view));
    EXPECT_TRUE(figure.lineStudies.empty());
    EXPECT_EQ(nullptr, figure.activeLine);
    EXPECT_EQ(0, figure.OnKeyDown(VK_DELETE, 1, 0, &view)) << "nothing selected";
  }
}

TEST_F(StudyFigureTest, ASegmentDrawsFromAnchorToAnchorAndTheStraightLineOnToTheEdges) {
  DrawStudy(30097, POINT{100, 80}, POINT{300, 200});
  CLineStudy* segment = figure.activeLine;
  MemorySurface surface(Width, Height);
  Paint(surface);
  // A copy of the box, so it can still serve as the measure after the segment is cleared below.
  // The points looked at, 5 across and 3 down from the corners, follow the slope of 120 / 200 =
  // 0.6.
  const RECT box = segment->GetRect();
  EXPECT_TRUE(RedNear(surface, box.left + 5, box.top + 3));
  EXPECT_TRUE(RedNear(surface, box.right - 5, box.bottom - 3));
  EXPECT_EQ(0, RedPixels(surface, RECT{box.right + 10, 0, Width, Height})) << "a segment ends at its anchor";
  EXPECT_EQ(0, RedPixels(surface, RECT{0, 0, box.left - 10, Height}));
  // its handles are drawn while it is selected: inverted squares
  EXPECT_NE(surface.Pixel(box.left + 2, box.top + 2), RGB(255, 255, 255));

  // The segment goes first, or its own pixels would be counted with the straight line's. A new
  // surface is used for the same reason.
  figure.ClearLineStudies();
  DrawStudy(30098, POINT{100, 80}, POINT{300, 200});
  MemorySurface open(Width, Height);
  Paint(open);
  SavePicture(open, "study_straight");
  EXPECT_GT(RedPixels(open, RECT{box.right + 10, 0, Width, Height}), 50) << "on past the second anchor";
  EXPECT_GT(RedPixels(open, RECT{0, 0, box.left - 10, Height}), 50) << "and before the first";
}

TEST_F(StudyFigureTest, StudiesStayOnTheirBarsWhenTheChartScrolls) {
  DrawStudy(30097, POINT{100, 80}, POINT{300, 200});
  CLineStudy* segment = figure.activeLine;
  const LineAnchors anchors = segment->anchors;
  // The study is anchored to a bar and not to a pixel, which is why scrolling may change its box
  // but not its anchors.
  EXPECT_EQ(static_cast<double>(static_cast<int>(anchors.start.index)), anchors.start.index) << "a whole bar";
  // Taken before the scroll, to compare with afterwards. Showing five older bars at the left
  // pushes the anchor's bar to the right.
  const double x = figure.XOfBar(static_cast<int>(anchors.start.index));
  figure.ScrollTo(nullptr, figure.FirstShown() - 5);
  MemorySurface surface(Width, Height);
  Paint(surface);
  const RECT box = segment->GetRect();
  EXPECT_NEAR(figure.XOfBar(static_cast<int>(anchors.start.index)), box.left, 1);
  EXPECT_GT(box.left, x) << "the bar moved right, the study with it";
  EXPECT_EQ(anchors.start.index, segment->anchors.start.index);
}

TEST_F(StudyFigureTest, KeysMoveTheSelectedStudyAndChangeTheStep) {
  DrawStudy(30097, POINT{100, 80}, POINT{300, 200});
  auto* segment = static_cast<CDrawLine*>(figure.activeLine);
  MemorySurface surface(Width, Height);
  Paint(surface);
  const RECT before = segment->GetRect();
  EXPECT_EQ(1, figure.OnKeyDown(VK_DOWN, 1, 0, &view));
  // One press of the key moves the study by its step, 4 pixels at the start.
  EXPECT_EQ(before.top + 4, segment->GetRect().top);
  // Forty presses are more than the step needs to reach its largest value, and the next forty
  // bring it down to the smallest. Further presses leave it at the limit.
  for (int i = 0; i < 40; ++i) figure.OnKeyDown(VK_ADD, 1, 0, &view);
  EXPECT_EQ(StudyMoveStepMax, segment->MoveStep());
  EXPECT_EQ(1, figure.OnKeyDown(VK_ADD, 1, 0, &view)) << "handled at the limit too";
  for (int i = 0; i < 40; ++i) figure.OnKeyDown(VK_SUBTRACT, 1, 0, &view);
  EXPECT_EQ(StudyMoveStepMin, segment->MoveStep());
  EXPECT_EQ(0, figure.OnKeyDown('Q', 1, 0, &view));
}

TEST_F(StudyFigureTest, RecordsHaveTheirSizesAndComeBackFromTheStudyFile) {
  // The sizes are those of the stored records: 153 bytes common to every kind, then what the kind
  // adds. For 30110 that is 153 + 96 + 8 = 257. A change to one of them means that study files
  // already written no longer read back.
  struct Case {
    int tool;
    int size;
  } cases[] = {
      {30097, 153},      {30098, 153},           {30112, 153},           {30113, 153},
      {30108, 153},      {30109, 153},           {30111, 153 + 4 + 256}, {30099, 153 + 96 + 4 + 16},
      {30102, 153 + 96}, {30101, 153 + 96},      {30100, 153 + 96},      {30095, 153 + 96},
      {30096, 153 + 96}, {30106, 153 + 96},      {30107, 153 + 96},      {30110, 153 + 96 + 8},
      {30103, 153 + 32}, {30104, 153 + 32 + 80}, {30105, 153 + 32 + 80},
  };
  for (const Case& c : cases) {
    CLineStudy* study = MakeLineStudy(c.tool, RECT{10, 10, 60, 60}, &figure, &view);
    ASSERT_NE(nullptr, study) << c.tool;
    CMemFile memory;
    {
      // The archive buffers what it is given, so it is closed before the length is read. The file
      // object outlives it for the same reason.
      CArchive archive(&memory, CArchive::store);
      study->Serialize(archive);
      archive.Close();
    }
    EXPECT_EQ(static_cast<ULONGLONG>(c.size), memory.GetLength()) << c.tool;
    // A study made by MakeLineStudy isn't in the figure's list, so the test has to delete it,
    // unlike those that DrawStudy places.
    delete study;
  }
  EXPECT_EQ(nullptr, MakeLineStudy(30120, RECT{}, &figure, &view));

  // the file of the instrument and period
  DrawStudy(30097, POINT{100, 80}, POINT{300, 200});
  DrawStudy(30102, POINT{150, 100}, POINT{250, 220});
  auto* percent = static_cast<CDrawLPercentLine*>(figure.activeLine);
  // A colour other than the default shows that the pen comes back from the file and isn't set anew
  // when the study is made.
  percent->pen.lopnColor = RGB(0, 0, 255);
  const LineAnchors anchors = percent->anchors;
  StockUserInfo stock;
  stock.codeInfo = MakeCode(0x4100, "AU9999");
  ASSERT_EQ(1, figure.SerializeLineStudies(&stock, true));
  const CString path = figure.GetLineStudyPath(&stock);
  EXPECT_NE(-1, path.Find("AU9999_日线.dawline"));
  // The records take 153 and 153 + 96 = 249 bytes, and the three fields of 4 bytes around them
  // bring the file to 414.
  EXPECT_EQ(static_cast<size_t>(4 + 4 + 153 + 4 + 153 + 96),
            ReadFileBytes(std::string(platform::NativePath(path))).size());

  // The second figure needs the same period text, since the period is part of the file's name. Its
  // studies come back in the order they were drawn, so the percent line is at index 1, and the
  // dynamic_cast shows that its type was restored too.
  CDrawTechKLine other{RECT{0, 0, Width, Height}, FigureMargins{0, 0, 0, 0}, 7};
  other.SetKLineData(bars.data(), static_cast<int>(bars.size()));
  other.SetObjectID(MainPriceFigureId, ObjectType::Free);
  other.SetPeriodText("日线");
  ASSERT_EQ(1, other.SerializeLineStudies(&stock, false));
  ASSERT_EQ(2u, other.lineStudies.size());
  auto* loaded = dynamic_cast<CDrawLPercentLine*>(other.lineStudies[1]);
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(RGB(0, 0, 255), loaded->pen.lopnColor);
  EXPECT_EQ(anchors.start.index, loaded->anchors.start.index);
  EXPECT_EQ(anchors.end.value, loaded->anchors.end.value);
  EXPECT_EQ(0.125, loaded->levels[0]);
  EXPECT_EQ("百分比线", loaded->GetName());
}

TEST_F(StudyFigureTest, TheProfileGivesEachTypeItsDefaults) {
  // The profile has to be written before the studies are made, since they take their defaults from
  // it as they are created.
  const std::string profile = program.Native("Setting/Orionel.ini");
  WriteFileBytes(profile,
                 "[trendline]\r\nPenColor=65280\r\nPenWidth=2\r\nRightOpen=1\r\n"
                 "[GoldenLine]\r\nPercent=0.5;abc;0.25;0.1;0.2;0.3;0.4;0.6;0.7;0.8;0.9;0.95;0.99;\r\n");
  auto* segment = static_cast<CDrawLine*>(MakeLineStudy(30097, RECT{10, 10, 60, 60}, &figure, &view));
  // 65280 is 0x00FF00, and the middle byte of a COLORREF is green.
  EXPECT_EQ(RGB(0, 255, 0), segment->pen.lopnColor);
  EXPECT_EQ(2, segment->pen.lopnWidth.x);
  EXPECT_TRUE(segment->Style() & StudyStyle::RightOpen);
  EXPECT_FALSE(segment->Style() & StudyStyle::LeftOpen);
  auto* golden = static_cast<CDrawLGoldenLine*>(MakeLineStudy(30100, RECT{10, 10, 60, 60}, &figure, &view));
  // The list has thirteen entries for twelve levels. The unreadable second one keeps its place as
  // 0, so 0.25 stays at index 2, 0.95 lands at index 11 and 0.99 is left out.
  EXPECT_EQ(0.5, golden->levels[0]);
  EXPECT_EQ(0.0, golden->levels[1]) << "not a number";
  EXPECT_EQ(0.95, golden->levels[11]) << "the first twelve are kept";
  golden->SaveLevels("GoldenLine", golden->levels, StudyLevelCount);
  CString written;
  ASSERT_TRUE(
      CPublicData::ReadIniString("GoldenLine", "Percent", written, store::GetApplicationProfilePath(), nullptr));
  EXPECT_EQ(0, written.Find("0.500000;0.250000;")) << "a value of 0 is dropped";
  segment->SetStyleBits(StudyStyle::LeftOpen, true);
  segment->SaveProperties("trendline");
  ASSERT_TRUE(
      CPublicData::ReadIniString("trendline", "LeftOpen", written, store::GetApplicationProfilePath(), nullptr));
  EXPECT_EQ("1", written);
  delete segment;
  delete golden;
}

TEST_F(StudyFigureTest, TheRegressionFollowsTheClosesBetweenItsAnchors) {
  // The closes 10 to 14 lie on a straight line, so the fitted line meets them exactly and the
  // expected values need no tolerance for the fit. Each high is 1 above its close and each low 1
  // below.
  std::vector<KLineBar> five(5);
  for (int i = 0; i < 5; ++i) {
    five[i] = KLineBar{};
    five[i].date = 20250101 + i;
    five[i].close = 10 + i;
    five[i].open = 10 + i;
    five[i].high = 11 + i;
    five[i].low = 9 + i;
  }
  figure.SetKLineData(five.data(), 5);
  figure.ScrollTo(nullptr, 0);
  auto* line = static_cast<CDrawLRecursiveLine*>(MakeLineStudy(30103, RECT{}, &figure, &view));
  // The anchors are set by hand with values of 0. Recalculate keeps their bars and replaces the
  // values with the line's, 10 at bar 0 and 14 at bar 4.
  line->anchors = LineAnchors{{0, 0}, {4, 0}};
  line->Recalculate();
  EXPECT_DOUBLE_EQ(10, line->anchors.start.value);
  EXPECT_DOUBLE_EQ(14, line->anchors.end.value);
  auto* band = static_cast<CDrawLRecursiveStrip*>(MakeLineStudy(30104, RECT{}, &figure, &view));
  band->anchors = LineAnchors{{0, 0}, {4, 0}};
  band->Recalculate();
  // The band's edges run parallel to the line at the largest distance of the highs and lows from
  // it: at bar 4 that gives 14 + 1 = 15 and 14 - 1 = 13.
  EXPECT_DOUBLE_EQ(1, band->above);
  EXPECT_DOUBLE_EQ(1, band->below);
  EXPECT_DOUBLE_EQ(10, band->line.y1);
  EXPECT_DOUBLE_EQ(15, band->upper.y2);
  EXPECT_DOUBLE_EQ(13, band->lower.y2);
  // a second anchor at or before the first collapses the range
  band->anchors = LineAnchors{{3, 0}, {2, 0}};
  band->Recalculate();
  EXPECT_EQ(3, band->anchors.end.index);
  EXPECT_DOUBLE_EQ(1, band->above) << "nothing calculated";
  delete line;
  delete band;
}

TEST_F(StudyFigureTest, LevelStudiesSpreadTheirAnchorsAndLabelTheirLevels) {
  // Both ends are at x = 200, so the drag leaves the two anchors on one bar. They are compared
  // after Paint, when the second has been set a bar further on.
  DrawStudy(30102, POINT{200, 80}, POINT{200, 200});
  auto* percent = static_cast<CDrawLPercentLine*>(figure.activeLine);
  MemorySurface surface(Width, Height);
  Paint(surface);
  EXPECT_EQ(percent->anchors.start.index + 1, percent->anchors.end.index) << "one bar to the right";
  EXPECT_EQ(12, percent->GetHandleCount());

  // Fibonacci lines at 0, 1, 2, 3, 5 ... 144 bars from the first anchor
  figure.ClearLineStudies();
  DrawStudy(30107, POINT{20, 80}, POINT{60, 200});
  auto* fibonacci = static_cast<CDrawLFibonacciLine*>(figure.activeLine);
  MemorySurface lines(Width, Height);
  Paint(lines);
  SavePicture(lines, "study_fibonacci_unit");
  const int first = static_cast<int>(fibonacci->anchors.start.index);
  // The drag went on to x = 60, yet the second anchor stands one bar after the first: the unit of
  // the lines is a single bar, however far the mouse was pulled.
  EXPECT_EQ(first + 1, fibonacci->anchors.end.index);
  for (int offset : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55}) {
    const double x = figure.XOfBar(first + offset);
    // A bar with a negative x isn't on the surface, so there is no line to look for.
    if (x < 0) continue;
    EXPECT_TRUE(RedNear(lines, static_cast<int>(x), 150)) << offset;
  }
  // Four lies between the lines at 3 and 5. RedNear looks two pixels each way, so this check needs
  // bars wide enough to keep both neighbours out of its reach.
  EXPECT_FALSE(RedNear(lines, static_cast<int>(figure.XOfBar(first + 4)), 150)) << "no line at 4";
}
