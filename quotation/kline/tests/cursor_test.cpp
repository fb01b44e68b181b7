// The K-line pane's keys: the cursor keys (the crosshair walked over the
// bars, the page scrolled with it, the titles at the cursor bar), the keys
// that switch an indicator figure through the common indicators, Escape
// undoing a zoom; the lines of a formula that follow the cursor, calculated
// again at every new cursor bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/user_test.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/kline/tests/kline_formula_table_guard.h"
#include "quotation/kline/tests/test_days.h"

namespace cursor_tests {

constexpr uint16_t GoldType = 0x6100;

std::vector<KLineBar> Days(int n) {
  // a zigzag, so that neighbouring closes lie at different heights
  return klinetest::Days(n, 20200101, [](int i) { return i % 2 ? 40 : 0; });
}

class CountingView : public CQVView {
 public:
  void RedrawObject(CQVBase* object) override { redrawn.push_back(object); }
  std::vector<CQVBase*> redrawn;
};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formulas = std::make_unique<KLineFormulaTableGuard>();
    folder = std::make_unique<ChartTestFolder>();
    AddTestMarket(0x6100, {TestKind{GoldType, {"AU9999"}}});
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
    GetPublicData()->chartFlags &= ~KLineCross::Mode;
  }
  void TearDown() override {
    GetKLineHost().postRequests = nullptr;
    GetPublicData()->chartFlags &= ~KLineCross::Mode;
    pane.reset();
    formulas.reset();
    folder.reset();
  }
  CCutTechAnalysis* Make(int bars) {
    const CodeInfo key = MakeCode(GoldType, "AU9999");
    pane.reset(new CCutTechAnalysis(&view, GetStockByCodeInfo(&key, 0), 3, 6, 0x24, 0));
    pane->SetRect(RECT{0, 0, 600, 400}, &view);
    pane->SetKLineData(Days(bars));
    pane->RecalcLayout(RECT{0, 0, 600, 400}, &view, false);
    return pane.get();
  }
  std::unique_ptr<ChartTestFolder> folder;
  std::unique_ptr<KLineFormulaTableGuard> formulas;
  CountingView view;
  std::unique_ptr<CCutTechAnalysis> pane;
};

std::string TitleText(const std::vector<TitleItem>& items) {
  std::string text;
  for (const TitleItem& item : items) text += std::string(item.text.GetString()) + " ";
  return text;
}

TEST_F(CursorTest, TheCursorKeysWalkTheCrosshairOverTheBarsAndScrollThePageWithIt) {
  const int count = 200;
  Make(count);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int shown = kline->ShownCount();
  const int first = kline->FirstShown();
  ASSERT_GT(first, shown / 4 + 1) << "older bars off the page to the left";
  ASSERT_EQ(count, kline->DrawEnd()) << "the page ends at the newest bar";
  const int quarter = shown / 4;
  const struct Step {
    UINT key;
    bool ctrl;
    int cursor, firstShown, answer;
  } steps[] = {
      {VK_RIGHT, false, first, first, 1},  // the first Right: the first bar of the page
      {VK_RIGHT, false, first + 1, first, 1},
      {VK_END, false, count - 1, first, 1},                          // the last bar of the page
      {VK_HOME, false, first, first, 1},                             // the first bar of the page
      {VK_LEFT, false, first - 1, first - 1, 1},                     // past the page: it scrolls by one
      {VK_LEFT, true, first - 1 - quarter, first - 1 - quarter, 1},  // a quarter of the page
      {VK_HOME, true, 0, 0, 1},                                      // the first record
      {VK_LEFT, false, 0, 0, 0},                                     // nothing older on the page: left to the view
      {VK_RIGHT, true, quarter, 0, 1},
      {VK_END, true, count - 1, count - shown, 1},  // the newest record
      {VK_RIGHT, false, count - 1, count - shown, 1},
  };
  std::string previousTitle;
  int previousCursor = -1;
  for (const Step& step : steps) {
    const std::string what = "key " + std::to_string(step.key) + (step.ctrl ? " with Ctrl" : "");
    if (step.ctrl) platform::test::KeyDown(VK_CONTROL);
    const int answer = pane->CursorKey(step.key, 1, 0);
    if (step.ctrl) platform::test::KeyUp(VK_CONTROL);
    EXPECT_EQ(step.answer, answer) << what;
    ASSERT_EQ(step.cursor, pane->GetCursorIndex()) << what;
    EXPECT_EQ(step.firstShown, kline->FirstShown()) << what;
    for (CDrawTechKLine* figure : pane->Figures()) EXPECT_EQ(step.cursor, figure->CursorIndex()) << what;
    // the crosshair at the bar's close, its x on the page
    RECT across{}, down{};
    ASSERT_TRUE(pane->CrossCursorLines(across, down)) << what;
    EXPECT_EQ(kline->PointOfValue(step.cursor, Days(count)[step.cursor].close).y, across.top) << what;
    EXPECT_EQ(static_cast<int>(kline->XOfBar(step.cursor)), down.left) << what;
    EXPECT_GE(down.left, kline->PlotRect().left) << what;
    EXPECT_FALSE(pane->InfoLines().empty()) << what;
    // the indicators' titles show the values of the cursor bar
    const std::string title = TitleText(pane->TitleOf(1)) + TitleText(pane->TitleOf(2));
    if (step.cursor != previousCursor) EXPECT_NE(previousTitle, title) << what;
    previousTitle = title;
    previousCursor = step.cursor;
  }
  EXPECT_TRUE(pane->KeyboardCrosshair());
  EXPECT_FALSE(GetPublicData()->chartFlags & KLineCross::Mode) << "the program-wide crosshair stays off";
  // Up and Down put the crosshair back on the bar's close and leave the zoom
  // to the view; the pane's own zoom puts it there again on the new scale
  EXPECT_EQ(0, pane->CursorKey(VK_UP, 1, 0));
  EXPECT_EQ(count - 1, pane->GetCursorIndex());
  const float pitch = kline->Pitch();
  pane->OnKeyDown(VK_DOWN, 1, 0, &view);
  ASSERT_NE(pitch, kline->Pitch()) << "zoomed out";
  EXPECT_EQ(count - 1, pane->GetCursorIndex());
  EXPECT_EQ(kline->PointOfValue(count - 1, Days(count)[count - 1].close).y, pane->CrossY());
  // Escape takes the keyboard's crosshair away; a second Escape is not the pane's
  EXPECT_EQ(1, pane->CursorKey(VK_ESCAPE, 1, 0));
  RECT across{}, down{};
  EXPECT_FALSE(pane->CrossCursorLines(across, down));
  EXPECT_FALSE(pane->KeyboardCrosshair());
  EXPECT_EQ(0, pane->CursorKey(VK_ESCAPE, 1, 0));
  // with the cursor gone Home and End are not cursor keys (they switch
  // indicators); Left starts at the last bar again
  EXPECT_EQ(1, pane->CursorKey(VK_HOME, 1, 0));
  EXPECT_EQ(-1, pane->GetCursorIndex());
  EXPECT_EQ(1, pane->CursorKey(VK_LEFT, 1, 0));
  EXPECT_EQ(kline->DrawEnd() - 1, pane->GetCursorIndex());
}

// The info box sits at the price plot's end on the value axis's side, no
// taller than the plot, and gives way to the other end while the crosshair is at it: the crosshair is
// never under the box, on either side, and the box comes back once the
// crosshair has left.
TEST_F(CursorTest, TheInfoBoxGivesWayToTheCrosshair) {
  struct BoxMaker : InfoBoxMaker {
    // taller than the price plot
    CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView*, uint32_t) override {
      return new CQVDrawObj(RECT{rect.left, rect.top, rect.right, rect.top + 1000});
    }
  } maker;
  SetInfoBoxMaker(&maker);
  for (const bool rightAxis : {true, false}) {
    SCOPED_TRACE(rightAxis ? "value axis on the right" : "value axis on the left");
    if (rightAxis) GetPublicData()->chartFlags |= KLineCross::RightAxis;
    else GetPublicData()->chartFlags &= ~KLineCross::RightAxis;
    Make(200);
    CDrawTechKLine* kline = pane->GetMainFigure();
    const RECT plot = kline->PlotRect();
    // the box's place, taken with the crosshair first at the page's other end
    RECT home{};
    bool movedAway = false;
    const UINT keys[] = {rightAxis ? UINT{VK_RIGHT} : UINT{VK_LEFT}, VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_END};
    for (const UINT key : keys) {
      pane->CursorKey(key, 1, 0);
      ASSERT_NE(pane->GetInfoBox(), nullptr);
      RECT box{};
      pane->GetInfoBox()->GetRect(box);
      if (IsRectEmpty(&home)) home = box;
      const int x = static_cast<int>(kline->XOfBar(pane->GetCursorIndex()));
      const std::string what = "key " + std::to_string(key) + ", bar at " + std::to_string(x) + ", box " +
                               std::to_string(box.left) + " to " + std::to_string(box.right);
      EXPECT_TRUE(pane->GetInfoBox()->IsVisible()) << what;
      EXPECT_GT(box.right - box.left, 0) << what;
      EXPECT_GT(box.bottom, box.top) << what;
      EXPECT_LE(box.bottom, plot.bottom) << "the box ends with the price plot: " << what;
      EXPECT_TRUE(x < box.left || x >= box.right) << "the crosshair is not under the box: " << what;
      const bool nearHome = x >= home.left - 4 && x < home.right + 4;
      EXPECT_EQ(nearHome, box.left != home.left) << "the box leaves its place only for the crosshair: " << what;
      if (box.left != home.left) {
        movedAway = true;
        EXPECT_EQ(box.right - box.left, home.right - home.left) << what;
        EXPECT_GE(box.left, plot.left) << what;
        EXPECT_LE(box.right, plot.right) << what;
      }
    }
    if (rightAxis) {
      EXPECT_EQ(home.right, plot.right - 1) << "the box's place is the plot's right end";
      EXPECT_TRUE(movedAway) << "the newest bar lies under the box's place";
    }
    view.RemoveObject(pane->GetInfoBox());
    pane.reset();
  }
  GetPublicData()->chartFlags &= ~KLineCross::RightAxis;
  SetInfoBoxMaker(nullptr);
}

TEST_F(CursorTest, TheViewsKeysReachTheCursorAndAStartBarComesWithTheKeyWord) {
  Make(120);
  CDrawTechKLine* kline = pane->GetMainFigure();
  // through the pane's key handling, as the page view hands it on
  EXPECT_EQ(1, pane->OnKeyDown(VK_RIGHT, 1, 0, &view));
  EXPECT_EQ(kline->FirstShown(), pane->GetCursorIndex());
  // a negative key word (the history trend's step) names the bar to start from
  const uint32_t word = static_cast<uint32_t>(-40);
  EXPECT_EQ(1, pane->OnKeyDown(VK_RIGHT, word & 0xFFFF, word >> 16, &view));
  EXPECT_EQ(41, pane->GetCursorIndex());
  EXPECT_EQ(40, kline->FirstShown()) << "the start bar, before the page, came onto it first";
  // without records no bar gets the cursor
  pane->SetKLineData({});
  pane->CursorKey(VK_ESCAPE, 1, 0);
  pane->CursorKey(VK_RIGHT, 1, 0);
  RECT across{}, down{};
  EXPECT_FALSE(pane->CrossCursorLines(across, down));
}

// The right-hand panel's cost tab, a figure of another view published on
// the main frame, follows the cursor bar of the K-line pane's day bars.
TEST_F(CursorTest, TheCostTabOfTheRightHandPanelFollowsTheCursorBar) {
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  Make(120);
  CDrawTechKLine* kline = pane->GetMainFigure();
  CountingView panel;
  CDrawTechKLine side;
  side.SetObjectID(CDrawTechKLine::MoveCostSideId, 2);
  side.SetRect(RECT{0, 0, 120, 200}, nullptr);
  side.SetView(&panel);
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags |= KLineCross::DataWindowFollows;
  EXPECT_EQ(0, pane->UpdateDataWindow(3)) << "no cost tab published";
  frame.costDistributionFigure = &side;
  for (int step = 0; step < 2; ++step) {
    panel.redrawn.clear();
    ASSERT_EQ(1, pane->CursorKey(VK_RIGHT, 1, 0));
    EXPECT_EQ(kline->Bars(), side.Bars());
    EXPECT_EQ(pane->GetCursorIndex(), side.CursorIndex());
    EXPECT_EQ(kline->FirstShown() + step, side.CursorIndex());
    EXPECT_NE(panel.redrawn.end(), std::find(panel.redrawn.begin(), panel.redrawn.end(), &side))
        << "drawn again in its own view";
  }
  GetPublicData()->chartFlags = saved;
  frame.costDistributionFigure = nullptr;
  SetBaseMainFrame(&view, nullptr);
}

TEST_F(CursorTest, ALineThatFollowsTheCursorIsCalculatedAgainAtEveryNewCursorBar) {
  SetIndicatorText("CURS", "A:C,0,-1,-1,-1,1;B:C;");
  SetIndicatorText("PLAIN", "A:C;");
  const std::vector<KLineBar> bars = Days(80);
  struct Case {
    const char* name;
    bool follows;
  } cases[] = {{"CURS", true}, {"PLAIN", false}};
  for (const Case& c : cases) {
    CDrawTechKLine figure(RECT{0, 0, 402, 300}, FigureMargins{0, 0, 0, 0}, 7);
    figure.SetKLineData(bars.data(), static_cast<int>(bars.size()));
    auto* formula = new CTechAnalysisFormula(c.name);
    ASSERT_EQ(1, figure.SetTechObj(formula, nullptr));
    ASSERT_EQ(2u - (c.follows ? 0 : 1), formula->Lines().size()) << c.name;
    EXPECT_EQ(c.follows, formula->FollowsCursor()) << c.name;
    const CDrawTechKLine blank(RECT{0, 0, 402, 300}, FigureMargins{0, 0, 0, 0}, 7);
    LoadFormulaDrawContext(blank);
    ASSERT_EQ(-1, CurrentFormulaDrawContext().cursor);
    view.redrawn.clear();
    const int cursor = figure.FirstShown() + 3;
    figure.SetCursorIndex(cursor, &view, nullptr);
    const FormulaDrawContext& context = CurrentFormulaDrawContext();
    const int redraws = static_cast<int>(std::count(view.redrawn.begin(), view.redrawn.end(), &figure));
    if (c.follows) {
      EXPECT_EQ(1, redraws) << "the whole figure again";
      EXPECT_EQ(cursor, context.cursor);
      EXPECT_EQ(figure.FirstShown(), context.firstShown);
      EXPECT_EQ(figure.DrawEnd(), context.drawEnd);
      EXPECT_EQ(figure.PlotRect().left, context.plot.left);
      EXPECT_EQ(bars[cursor].close, formula->Lines()[0].values[cursor]) << "the lines are there after the calculation";
    } else {
      EXPECT_EQ(0, redraws) << "nothing calculated, nothing drawn again";
      EXPECT_EQ(-1, context.cursor) << "the context is not loaded for lines that do not follow the cursor";
    }
    EXPECT_EQ(cursor, figure.CursorIndex());
  }
  SetIndicatorText("CURS", nullptr);
  SetIndicatorText("PLAIN", nullptr);
}

// The common indicators, in the order the formula library lists them.
class IndicatorKeysTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
    for (const char* name : {"MA", "VOL", "MACD", "KDJ"}) {
      auto* formula = new CExpression;
      formula->SetName(name);
      formula->m_cKind = 1;
      listed.emplace_back(new CExpValue(formula));
      CPublicData::CommonIndicatorCallback(listed.back().get(), 0, 0, '+');
    }
  }
  void TearDown() override {
    CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
    CursorTest::TearDown();
  }
  // the names of the visible figures, in the pane's order
  std::string Shown() const {
    std::string names;
    for (CDrawTechKLine* figure : pane->Figures())
      if (figure->IsVisible()) names += pane->FigureName(figure) + " ";
    return names;
  }
  std::vector<std::unique_ptr<CExpValue>> listed;
};

TEST_F(IndicatorKeysTest, TheIndicatorKeysStepAFigureThroughTheCommonIndicators) {
  Make(120);
  ASSERT_EQ("KLINE VOL MACD MA ", Shown());
  CDrawTechKLine* volume = pane->Figures()[1];
  CDrawTechKLine* bottom = pane->GetIndicatorFigure();
  ASSERT_EQ(pane->Figures()[2], bottom);
  const struct Step {
    UINT key;
    const char* shown;  // afterwards
  } steps[] = {
      {VK_MULTIPLY, "KLINE MACD MACD MA "},   // "*" on the keypad: the first figure below the bars, next
      {VK_OEM_PERIOD, "KLINE KDJ MACD MA "},  // "."
      {VK_END, "KLINE MA MACD MA "},          // End without the crosshair: next, round to the list's start
      {VK_DIVIDE, "KLINE KDJ MACD MA "},      // "/" on the keypad: previous, round to the list's end
      {VK_OEM_2, "KLINE MACD MACD MA "},      // "/"
      {VK_HOME, "KLINE VOL MACD MA "},        // Home without the crosshair: previous
  };
  for (const Step& step : steps) {
    view.redrawn.clear();
    EXPECT_EQ(1, pane->OnKeyDown(step.key, 1, 0, &view)) << step.key;
    EXPECT_EQ(step.shown, Shown()) << step.key;
    // calculated over the bars and titled with its own name
    CTechAnalysisObj* indicator = pane->IndicatorOf(volume);
    ASSERT_NE(nullptr, indicator) << step.key;
    EXPECT_EQ(pane->FigureName(volume), indicator->GetName()) << step.key;
    ASSERT_FALSE(indicator->Lines().empty()) << step.key;
    EXPECT_EQ(120, static_cast<int>(indicator->Lines()[0].values.size())) << step.key;
    EXPECT_EQ(pane->FigureName(volume),
              TitleText(pane->TitleItemsOf(volume)).substr(0, pane->FigureName(volume).size()));
    EXPECT_EQ(pane->GetMainFigure()->FirstShown(), volume->FirstShown()) << step.key;
    EXPECT_NE(view.redrawn.end(), std::find(view.redrawn.begin(), view.redrawn.end(), pane.get())) << step.key;
    EXPECT_EQ(bottom, pane->GetIndicatorFigure()) << "the date band stays under the last region";
    EXPECT_NE(1, pane->CursorMode()) << "no crosshair comes";
  }
  // the figure whose indicator is the active one is switched first
  bottom->SetActive(1);
  EXPECT_EQ(1, pane->CursorKey(VK_MULTIPLY, 1, 0));
  EXPECT_EQ("KLINE VOL KDJ MA ", Shown());
  bottom->SetActive(0);
  // an indicator that is not a common one stays
  pane->SetFigureIndicator(new CTechAnalysisFormula("RSI", volume), volume);
  ASSERT_EQ("KLINE RSI KDJ MA ", Shown());
  EXPECT_EQ(1, pane->CursorKey(VK_MULTIPLY, 1, 0));
  EXPECT_EQ("KLINE RSI KDJ MA ", Shown());
  // with the crosshair on End and Home are cursor keys again
  ASSERT_EQ(1, pane->CursorKey(VK_RIGHT, 1, 0));
  ASSERT_EQ(1, pane->CursorKey(VK_END, 1, 0));
  EXPECT_EQ(119, pane->GetCursorIndex());
  EXPECT_EQ("KLINE RSI KDJ MA ", Shown());
  // without a common list nothing changes
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  pane->SetFigureIndicator(new CTechAnalysisFormula("VOL", volume), volume);
  EXPECT_EQ(1, pane->CursorKey(VK_DIVIDE, 1, 0));
  EXPECT_EQ("KLINE VOL KDJ MA ", Shown());
}

// Escape: the crosshair goes and the newest zoom of a range is undone, one
// a press; only when neither was there is it left to the view.
TEST_F(CursorTest, EscapeTakesTheCrosshairAwayAndUndoesTheNewestZoom) {
  Make(200);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const uint8_t range = 12;
  auto zoom = [&](int from, int to) {
    const int y = (kline->PlotRect().top + kline->PlotRect().bottom) / 2;
    return kline->OnDragRange(static_cast<int>(kline->XOfBar(kline->FirstShown() + from)), y,
                              static_cast<int>(kline->XOfBar(kline->FirstShown() + to)), y, &range);
  };
  const float pitch = kline->Pitch();
  const int first = kline->FirstShown();
  ASSERT_EQ(1, zoom(2, 40));
  const float zoomedPitch = kline->Pitch();
  ASSERT_NE(pitch, zoomedPitch);
  ASSERT_EQ(1, zoom(2, 12));
  ASSERT_EQ(2u, pane->ZoomDepth());
  ASSERT_EQ(1, pane->CursorKey(VK_RIGHT, 1, 0));
  const struct Press {
    int answer;
    bool crosshair;
    size_t depth;
    float pitch;
    int first;  // -1: the page around the cursor bar
  } presses[] = {
      {1, false, 1, zoomedPitch, -1},  // the crosshair goes and the second zoom is undone
      {1, false, 0, pitch, first},     // the first zoom
      {0, false, 0, pitch, first},     // the view's
  };
  for (const Press& press : presses) {
    const size_t at = &press - presses;
    EXPECT_EQ(press.answer, pane->OnKeyDown(VK_ESCAPE, 1, 0, &view)) << at;
    EXPECT_EQ(press.crosshair, pane->KeyboardCrosshair()) << at;
    EXPECT_EQ(press.depth, pane->ZoomDepth()) << at;
    EXPECT_EQ(press.pitch, kline->Pitch()) << at;
    if (press.first >= 0) EXPECT_EQ(press.first, kline->FirstShown()) << at;
  }
  // the program-wide crosshair mode (which the keys then walk) goes too
  pane->ToggleCrossCursor(&view);
  ASSERT_TRUE(GetPublicData()->chartFlags & KLineCross::Mode);
  ASSERT_EQ(1, pane->CursorKey(VK_RIGHT, 1, 0));
  EXPECT_EQ(1, pane->OnKeyDown(VK_ESCAPE, 1, 0, &view));
  EXPECT_FALSE(GetPublicData()->chartFlags & KLineCross::Mode);
  RECT across{}, down{};
  EXPECT_FALSE(pane->CrossCursorLines(across, down));
  EXPECT_EQ(0, pane->OnKeyDown(VK_ESCAPE, 1, 0, &view));
}

}  // namespace cursor_tests
