// The trend pane's keys, cursor, modes, range statistics, overlays, title
// and information mines, and its paging timer.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/winuser.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/trend/tests/support.h"

namespace {

using InteractionTest = TrendFixture;

// A whole day of 241 minutes, price 1000 + minute % 7.
std::vector<MinutePoint> WholeDay() {
  // Prices run from 1000 to 1006, which is why the tests feed this day with 1006 and 1000 after
  // the previous close. The second value is a running total rising by 10 a minute, from 10 at
  // index 0 to 2410 at index 240, not the volume of one minute.
  std::vector<MinutePoint> points;
  for (int i = 0; i < 241; ++i) points.push_back({1000 + i % 7, static_cast<uint32_t>(10 * (i + 1))});
  return points;
}

// All cases share one loaded pane, and SetCursor puts the cursor back before each key, so no case
// depends on the one before. A cursor of -1 means that no cursor is shown.
TEST_F(InteractionTest, CursorKeysMoveOverTheShownPoints) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  // An ASSERT, because the indexes in the table hold for exactly 241 points: the last one is 240
  // and a quarter is 60.
  ASSERT_EQ(p->m_nCount, 241);
  struct Case {
    const char* name;
    int from;
    UINT key;
    bool ctrl;
    // What OnKey answers: 1 when the pane took the key, 0 when it did not handle it, 2 when the
    // key is left to the view.
    int result;
    // The cursor expected afterwards. Ctrl steps by 241 / 4 = 60 points, so 200 goes to 140, while
    // 230 + 60 = 290 is held at the last index, 240.
    int to;
  } cases[] = {
      {"Ctrl+Left a quarter of the shown points", 200, VK_LEFT, true, 1, 140},
      {"Left", 200, VK_LEFT, false, 1, 199},
      {"Ctrl+Right stops at the last point", 230, VK_RIGHT, true, 1, 240},
      {"Left without a cursor: the last shown point", -1, VK_LEFT, false, 1, 240},
      {"Right without a cursor: the first shown point", -1, VK_RIGHT, false, 1, 0},
      {"Ctrl+Home", 100, VK_HOME, true, 1, 0},
      {"End", 100, VK_END, false, 1, 240},
      {"Esc hides the cursor", 100, VK_ESCAPE, false, 1, -1},
      {"Esc without a cursor is not handled", -1, VK_ESCAPE, false, 0, -1},
      {"Left below the first point is not handled", 0, VK_LEFT, false, 0, 0},
      {"Ctrl+Enter is left to the view", 5, VK_RETURN, true, 2, 5},
  };
  for (const Case& c : cases) {
    p->SetCursor(c.from, 0, &view);
    EXPECT_EQ(p->OnKey(c.key, c.ctrl, false, &view), c.result) << c.name;
    EXPECT_EQ(p->m_nCursor, c.to) << c.name;
  }
}

// Without a cursor End and Home step through the lower figures instead of the points. On this
// share pane End goes '0', '1', '2' and round to '0' again, and Home goes the other way. The steps
// build on each other, so the order of the key presses matters.
TEST_F(InteractionTest, EndWithoutACursorCyclesTheSubFigures) {
  AddTrendMarket(0x1101, {"600000"});
  AddTrendMarket(0x4100, {"IF01"});
  CCutStockTrend* p = MakePane(StockOf(0x1101, "600000"));
  std::string seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(p->HandleKey(VK_END, false, false, &view), 1);
    // m_nSubFigure holds the character of a digit, not its number, so it can be appended to the
    // string as it is.
    seen += static_cast<char>(p->m_nSubFigure);
  }
  // Three steps end where the cycle closes, at '0', and the next group of keys starts from there.
  EXPECT_EQ(seen, "120");
  // The keypad's '*' and '/' and the main keys '.' and '/' (their key codes, not their characters:
  // the character codes are those of Delete and Help) step the same way.
  const UINT next[] = {VK_MULTIPLY, VK_DECIMAL, VK_OEM_PERIOD};
  seen.clear();
  for (UINT key : next) {
    ASSERT_EQ(p->HandleKey(key, false, false, &view), 1) << key;
    seen += static_cast<char>(p->m_nSubFigure);
  }
  EXPECT_EQ(seen, "120");
  ASSERT_EQ(p->HandleKey(VK_DIVIDE, false, false, &view), 1);
  ASSERT_EQ(p->HandleKey(VK_OEM_2, false, false, &view), 1);
  // The two slash keys step backwards: from '0' to '2' and then to '1'. Two forward steps would
  // have given '2'.
  EXPECT_EQ(p->m_nSubFigure, '1');
  ASSERT_EQ(p->HandleKey(VK_HOME, false, false, &view), 1);
  ASSERT_EQ(p->HandleKey(VK_HOME, false, false, &view), 1);
  // Home steps backwards too, from '1' to '0' and on round to '2', and the lower figure follows
  // the choice.
  EXPECT_EQ(p->m_nSubFigure, '2');
  EXPECT_EQ(p->m_pLowerFigure, p->m_pVolumeRatioFigure);
  CCutStockTrend* futures = MakePane(StockOf(0x4100, "IF01"));
  // Set by hand so that the step starts from a known figure. From '0' a futures pane goes straight
  // to '3', where the share pane above went to '1'.
  futures->m_nSubFigure = '0';
  futures->HandleKey(VK_END, false, false, &view);
  EXPECT_EQ(futures->m_nSubFigure, '3') << "futures go to the total holding";
  CCutStockTrend* deferred = MakePane(StockOf(DeferredType, "AUTD"));
  // Kept so that the test shows both halves of a refusal: the key answers 0 and the chosen figure
  // stays as it was.
  const int before = deferred->m_nSubFigure;
  EXPECT_EQ(deferred->HandleKey(VK_END, false, false, &view), 0) << "a gold contract never cycles";
  EXPECT_EQ(deferred->m_nSubFigure, before);
}

// Each Down adds one earlier day and each Up takes one away. The multi-day style comes with the
// first earlier day and goes with the last, and the second title text names the mode the pane is
// in.
TEST_F(InteractionTest, DownShowsTwoDaysAndUpReturnsToToday) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  ASSERT_EQ(p->HandleKey(VK_DOWN, false, false, &view), 1);
  EXPECT_TRUE(p->IsStyle(TrendStyle::MultiDay));
  std::vector<CString> title = p->TitleTexts();
  // Guards the two indexed reads that follow; an ASSERT ends the test here instead of reading past
  // the end of the vector.
  ASSERT_GE(title.size(), 2u);
  const CString contract = CPublicData::GetContractName(&p->m_pStock->codeInfo);
  // With an empty contract name the next comparison would pass without showing that the name is in
  // the title.
  ASSERT_FALSE(contract.IsEmpty());
  EXPECT_EQ(title[0], p->m_pStock->GetName() + " " + contract) << "the name, a blank and the contract's name";
  EXPECT_EQ(title[1], CString("最近2日分时"));
  p->HandleKey(VK_DOWN, false, false, &view);
  EXPECT_EQ(p->TitleTexts()[1], CString("最近3日分时"));
  // Two Ups undo the two Downs: three days, two days, today. One alone would leave the pane in the
  // multi-day style.
  p->HandleKey(VK_UP, false, false, &view);
  p->HandleKey(VK_UP, false, false, &view);
  EXPECT_FALSE(p->IsStyle(TrendStyle::MultiDay));
  EXPECT_EQ(p->m_nPrevDays, 0);
  EXPECT_EQ(p->TitleTexts()[1], CString("分时"));
  // The tick style is added with no earlier days held, so the title changes through the style
  // alone.
  p->AddStyle(TrendStyle::Tick);
  EXPECT_EQ(p->TitleTexts()[1], CString("分笔图"));
}

// "10%分时图坐标" turns the price scale to ten per cent about the previous
// close and back, and the pane is drawn again at once on the scale it chose.
TEST_F(InteractionTest, TheTenPercentAxisCommandRedrawsOnTheScaleItChose) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, {{1001, 10}, {1009, 12}}));
  const double own = p->m_pTrendFigure->DisplayStep();
  // Read once and used for both turns: the display step times the divisions on one side of the
  // previous close is the price distance from the middle to the edge of the scale.
  const double half = p->m_pTrendFigure->HalfDivisions();
  ASSERT_GT(half, 0);
  // The command is a toggle, so the order of the two values counts. Ten per cent of the previous
  // close 1000 is 100, and the second call must bring back the pane's own range, half * own.
  for (const double expected : {100.0, half * own}) {
    // Counted anew in each turn, so that the redraw of the first toggle cannot satisfy the check
    // for the second.
    const int before = view.redraws;
    EXPECT_EQ(p->OnCommand(TrendCommand::TenPercentAxis, &view), 1);
    EXPECT_GT(view.redraws, before) << expected;
    EXPECT_NEAR(p->m_pTrendFigure->DisplayStep() * half, expected, 1e-6);
  }
}

// The points stand for 09:30 onwards, one a minute. The high 1005 is at indexes 1 and 3 and the
// low 995 at 4 and 5, so the times tell whether the first or the last occurrence was kept: 931 and
// 934, not 933 and 935.
TEST_F(InteractionTest, RangeStatisticsTakeTheFirstOccurrenceOfAnExtreme) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1005, 995,
                    {{1000, 10}, {1005, 20}, {1003, 30}, {1005, 40}, {995, 50}, {995, 60}}));
  TrendRangeStats stats;
  ASSERT_EQ(p->RangeStatistics(stats), 1);
  EXPECT_EQ(stats.count, 6);
  EXPECT_EQ(stats.highPrice, 1005);
  EXPECT_EQ(stats.highTime, 931) << "the first of two highs";
  EXPECT_EQ(stats.lowPrice, 995);
  EXPECT_EQ(stats.lowTime, 934);
  EXPECT_EQ(stats.firstTime, 930);
  EXPECT_EQ(stats.lastPrice, 995);
  EXPECT_EQ(stats.priceBefore, 1000) << "the previous close before the first point";
  // The volumes are running totals, so the range holds the last total, 60, and not the sum of the
  // six values, 210.
  EXPECT_DOUBLE_EQ(stats.volume, 60);
  // A pane that has been fed no points has nothing to count and answers 0 instead of 1.
  TrendRangeStats empty;
  CCutStockTrend* none = MakePane(StockOf(SpotType, "AG9999"));
  EXPECT_EQ(none->RangeStatistics(empty), 0);
}

// In the minute mode the points end with the day's 241, but a tick pane can hold more. The test
// loads one kind after the other into the same pane to show that the limit follows what is held.
TEST_F(InteractionTest, ValuePointsReachEveryHeldPoint) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  POINT point{};
  EXPECT_EQ(p->GetValuePoint(242, point, p->m_pTrendFigure), 0) << "beyond the day's points";
  EXPECT_EQ(p->GetValuePoint(240, point, p->m_pTrendFigure), 1);
  EXPECT_EQ(point.x, p->m_pTrendFigure->XOfIndex(240));
  std::vector<std::pair<int16_t, MinutePoint>> ticks;
  // Two ticks to a minute: ticks 0 and 1 fall in minute 0, ticks 298 and 299 in minute 149. That
  // makes 300 points, more than the 241 minutes of a day.
  for (int i = 0; i < 300; ++i)
    ticks.push_back({static_cast<int16_t>(i / 2), {1000 + i % 3, static_cast<uint32_t>(i + 1)}});
  // The style is set before the tick answer is fed, so that the pane is already in tick mode when
  // the answer arrives.
  p->AddStyle(TrendStyle::Tick);
  Feed(TickAnswer(*p, p->m_pStock->codeInfo, 1000, ticks));
  ASSERT_EQ(p->m_nCount, 300);
  EXPECT_EQ(p->GetValuePoint(250, point, p->m_pVolumeFigure), 1) << "a tick past the 241st";
  // In tick mode the time text is the number of the point itself, not a clock time, because
  // several ticks share one minute.
  EXPECT_EQ(p->GetPointTimeText(250, 2), CString("250"));
  EXPECT_EQ(p->GetPointTimeText(0, 2), CString("0"));
}

// An overlay's points lie on the main figure's plot, whichever side the
// chart settings give the value axis.
TEST_F(InteractionTest, AnOverlayLiesOnTheMainFiguresPlot) {
  // The chart flags belong to the whole process, so they are saved here and written back at the
  // end; otherwise the last setting of the loop would reach the tests that run later.
  const uint64_t saved = GetPublicData()->chartFlags;
  for (const bool valuesOnRight : {false, true}) {
    // Bit 0x800 is set or cleared and all the others are kept. The ull suffix makes the inverted
    // mask 64 bits wide, like the flags, so clearing the bit leaves the upper half alone.
    GetPublicData()->chartFlags = valuesOnRight ? saved | 0x800 : saved & ~0x800ull;
    // A new pane for each setting, made after the flag is written, so that its figures are laid
    // out under that setting.
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    CDrawTStockTrendAdd* overlay = p->AddOverlay(StockOf(SpotType, "AG9999"), &view);
    ASSERT_NE(overlay, nullptr);
    const RECT main = p->m_pTrendFigure->GetPlotArea(), over = overlay->GetPlotArea();
    EXPECT_TRUE(EqualRect(&main, &over)) << valuesOnRight;
    // The first, a middle and the last minute: equal x at all three shows that the overlay spreads
    // its points over the plot as the main figure does, not only that the rectangles agree.
    for (int index : {0, 120, 240})
      EXPECT_EQ(overlay->XOfIndex(index), p->m_pTrendFigure->XOfIndex(index)) << valuesOnRight << " " << index;
  }
  GetPublicData()->chartFlags = saved;
}

// One long scenario in which each part builds on the overlays left by the one before: add up to
// the limit, remove from the middle, select by a click, open the menus, delete, and feed an
// answer. A step moved or dropped changes the ordinals and counts further down.
TEST_F(InteractionTest, OverlaysAreLimitedAndRenumbered) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  CDrawTStockTrendAdd* first = p->AddOverlay(StockOf(SpotType, "AG9999"), &view);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p->m_scale.mode, 1) << "overlays share the percentage scale";
  // Adding the same instrument again returns the existing figure, so a repeated call neither makes
  // a duplicate nor uses up one of the places.
  EXPECT_EQ(p->AddOverlay(StockOf(SpotType, "AG9999"), &view), first) << "an overlaid instrument is found";
  EXPECT_EQ(p->AddOverlay(p->m_pStock, &view), nullptr) << "never the pane's own";
  ASSERT_NE(p->AddOverlay(StockOf(SpotType, "AU9995"), &view), nullptr);
  ASSERT_NE(p->AddOverlay(StockOf(SpotType, "PT9995"), &view), nullptr);
  EXPECT_TRUE(boxes.empty());
  // Three overlays are held by now, so a fourth is refused with a null pointer and a message box.
  // The refusals and repeats before it showed none, as the check on the empty list proves.
  EXPECT_EQ(p->AddOverlay(StockOf(DeferredType, "AUTD"), &view), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "叠加提示|超出最大叠加支数，不能再叠加！");
  std::vector<CString> title = p->TitleTexts();
  EXPECT_EQ(title.back(), CString("PT9995")) << "the overlays' names end the title";

  // Emptied so that what is counted below comes from the removal alone and not from the adding
  // above.
  posted.clear();
  // Takes out the middle overlay, ordinal 1. The one after it must move down from 2 to 1 in the
  // map key, in its own ordinal and in its colour, entry 1 + 7 = 8, so that the ordinals stay
  // without a gap.
  p->RemoveOverlays(0, StockOf(SpotType, "AU9995"), true);
  ASSERT_EQ(p->m_mapOverlays.size(), 2u);
  EXPECT_EQ(p->m_mapOverlays[1]->stock.GetCode(), CString("PT9995"));
  EXPECT_EQ(p->m_mapOverlays[1]->ordinal, 1);
  EXPECT_EQ(p->m_mapOverlays[1]->colour, ChartColour(8, RGB(255, 255, 0))) << "colour entry ordinal + 7";
  EXPECT_EQ(p->m_scale.mode, 0);
  ASSERT_EQ(posted.size(), 1u) << "the pane asks again";
  // posted holds one entry for each sending, and each entry lists the requests it carried; hence
  // one sending with three requests.
  EXPECT_EQ(posted[0].size(), 3u) << "its trend and the two overlays'";
  // a click on a legend entry selects that overlay in this pane only
  MemorySurface surface(484, 400, 0);
  // Drawn into memory before the legend's right edge is read and hit-tested below.
  p->m_pTrendFigure->Draw(&surface.dc(), RECT{});
  // A second pane with the same overlay on the same view. Selecting in the first pane must not
  // reach it, so the selection has to be kept with the pane's own figure and not with the
  // instrument.
  CCutStockTrend other(RECT{}, &view, StockOf(SpotType, "AU9995"), 0x3000);
  other.AddOverlay(StockOf(SpotType, "AG9999"), &view);
  // Half of this width to the left of the legend's right edge lies inside the last entry, which is
  // where the clicks below are aimed.
  const int width = surface.dc().GetTextExtent(p->m_pStock->GetName()).cx;
  const RECT band = p->m_pTrendFigure->GetTitleBand();
  ASSERT_TRUE(p->HitTestOverlayLegend(p->m_nLegendRight - width / 2, band.top + 2, &surface.dc()));
  EXPECT_EQ(p->m_nSelectedOverlay, 1) << "the last entry";
  EXPECT_TRUE(p->m_mapOverlays[1]->IsSelected());
  EXPECT_FALSE(other.m_mapOverlays[0]->IsSelected()) << "another pane's overlay stays unselected";
  EXPECT_FALSE(p->HitTestOverlayLegend(p->m_nLegendRight + 5, band.top + 2, &surface.dc()));
  // the context menu over the legend offers the removal; request 38 the range statistics
  std::vector<std::vector<UINT>> menus;
  // Notes the item ids instead of putting the menu on the screen. It holds the list by reference,
  // so it may be called only while this test runs.
  auto service = [&menus](CMenu* menu, POINT) {
    std::vector<UINT> ids;
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) ids.push_back(menu->GetMenuItemID(i));
    menus.push_back(ids);
    return 1;
  };
  const POINT onLegend{p->m_nLegendRight - width / 2, band.top + 2};
  // Even a point on the legend gets no menu while the pane has no mouse figure; the next line
  // supplies one, and the same call then succeeds.
  EXPECT_EQ(p->OnContextMenu(0, onLegend, service, &surface.dc()), 0) << "no input figure yet";
  p->m_pMouseFigure = p->m_pTrendFigure;
  EXPECT_EQ(p->OnContextMenu(0, onLegend, service, &surface.dc()), 1);
  EXPECT_EQ(p->OnContextMenu(0, POINT{p->m_nLegendRight + 5, band.top + 2}, service, &surface.dc()), 0);
  EXPECT_EQ(p->OnContextMenu(38, POINT{5, 100}, service, &surface.dc()), 1);
  // Of the four calls only the two that answered 1 reached the service; the other two never got as
  // far as a menu.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0], std::vector<UINT>{28722});
  EXPECT_EQ(menus[1], std::vector<UINT>{28716});
  posted.clear();
  // Acts on the overlay selected by the click above, PT9995 at ordinal 1, so AG9999 at ordinal 0
  // is the one that stays.
  p->OnCommand(TrendCommand::DeleteOverlay, &view);
  ASSERT_EQ(p->m_mapOverlays.size(), 1u) << "the selected overlay is removed";
  EXPECT_EQ(p->m_mapOverlays[0]->stock.GetCode(), CString("AG9999"));
  EXPECT_EQ(p->HandleKey(VK_DELETE, false, false, &view), 1);
  EXPECT_TRUE(p->m_mapOverlays.empty());

  // an overlay's trend answer goes to its figure
  CDrawTStockTrendAdd* silver = p->AddOverlay(StockOf(SpotType, "AG9999"), &view);
  // Type 0x0302 carries an overlay's points, where 0x0301 carries the pane's own. The first point
  // comes without a price, and the overlay takes the previous close, 1000, in its place; the
  // second keeps its own 1010.
  Feed(MinuteAnswer(0x0302, *silver, silver->stock.codeInfo, 1000, 0, 0, {{0, 0}, {1010, 5}}));
  EXPECT_EQ(silver->overlayCount, 2);
  EXPECT_EQ(silver->overlayPoints[0].lPrice, 1000);
  EXPECT_EQ(silver->overlayPoints[1].lPrice, 1010);
  // Still 0, because this pane was never fed a 0x0301 answer; a mix-up of the two types would show
  // here.
  EXPECT_EQ(p->m_nCount, 0) << "the pane's own arrays are left alone";
}

TEST_F(InteractionTest, AnInformationMineListsTheItemsOfItsMinute) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  // A mine needs both parts: bit 1 in the point's flags marks the minute, and m_infoItems under
  // the same index holds the items. Index 5 is 09:35.
  p->m_pPoints[5].nFlags |= 1;
  // Times are written hhmmss without a leading zero. 93500 and 93512 fall in the minute 09:35 and
  // are listed; 94000 is stored under the same index but belongs to 09:40, so it is left out. The
  // blanks around the first text are trimmed.
  p->m_infoItems[5] = {{93500, "  金价上涨 "}, {93512, "央行公告"}, {94000, "另一分钟"}};
  EXPECT_EQ(p->InfoMineText(5), CString("1、金价上涨\r\n2、央行公告"));
  EXPECT_EQ(p->InfoMineText(7), CString("1、金价上涨\r\n2、央行公告")) << "found two points away";
  // Fifteen points from the mine is too far to find it, so the text is empty.
  EXPECT_EQ(p->InfoMineText(20), CString());
  const RECT plot = p->m_pTrendFigure->GetPlotArea();
  // Three pixels below the top of the plot, inside the band where a mine can be hit; the same x at
  // 40 pixels finds nothing.
  const POINT at{p->m_pTrendFigure->XOfIndex(5), plot.top + 3};
  EXPECT_EQ(p->ShowInfoMine(at), 1);
  ASSERT_EQ(dataTips.size(), 1u);
  // The title and the text of the tip, joined by a bar.
  EXPECT_EQ(dataTips[0], "个股信息地雷|1、金价上涨\r\n2、央行公告");
  EXPECT_EQ(p->ShowInfoMine(POINT{at.x, plot.top + 40}), 0) << "below the mine band";
}

TEST_F(InteractionTest, TheInformationBoxListsThePointByMarket) {
  AddTrendKinds(0x1100, {{0x1100, {"1A0001"}}, {0x1101, {"600000"}}});
  AddTrendMarket(0x4100, {"IF01"});
  AddTrendMarket(0x6300, {"XAU"});
  // For each instrument: the kind of box layout PointInfoTexts reports, how many texts it gives,
  // and the price text of the second point.
  struct Case {
    uint16_t type;
    const char* code;
    int kind;
    size_t texts;
    const char* price;
  } cases[] = {
      {SpotType, "AU9999", 2048, 6, "1.01"}, {DeferredType, "AUTD", 256, 6, "1.01"}, {0x1101, "600000", 2, 6, "1.01"},
      {0x4100, "IF01", 256, 6, "1"},         {0x6300, "XAU", 64, 5, "1.01"},         {0x1100, "1A0001", 1, 4, "1.01"},
  };
  for (const Case& c : cases) {
    CCutStockTrend* p = MakePane(StockOf(c.type, c.code));
    // The second point's price is 1010 for every instrument, so the text differs only by the
    // code's decimals: 1.01 with two, 1 for the futures contract with none.
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, {{1000, 100}, {1010, 300}}));
    int kind = 0;
    const std::vector<CString> texts = p->PointInfoTexts(1, kind);
    EXPECT_EQ(kind, c.kind) << c.code;
    ASSERT_EQ(texts.size(), c.texts) << c.code;
    // The time and the price stand one place earlier in layout kind 1, the index, than in the
    // others, so the position depends on the kind. Index 1 is 09:31.
    EXPECT_EQ(texts[c.kind == 1 ? 0 : 1], CString("+09:31")) << c.code << ": the point of today";
    EXPECT_EQ(texts[c.kind == 1 ? 1 : 2], CString(c.price)) << c.code << ": in the code's decimals";
  }
}

// The cursor's point goes to the pane's information box: made once for the
// layout kind of the instrument and filled at every move; a cursor taken
// away leaves the box's texts and only redraws it.
TEST_F(InteractionTest, TheCursorsPointFillsThePanesInformationBox) {
  // Records what the pane asks for: the layout kind each time a box is made, and the texts each
  // time a box is filled. Comparing the two counts shows that one box serves several moves.
  struct BoxMaker : InfoBoxMaker {
    std::vector<uint32_t> kinds;
    std::vector<std::vector<CString>> filled;
    CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView*, uint32_t kind) override {
      kinds.push_back(kind);
      return new CQVDrawObj(rect);
    }
    void FillInfoBox(CQVDrawObj*, void*, void* data) override {
      // The data pointer is the pane's list of texts. It is copied, so that the first filling can
      // still be compared after the second.
      filled.push_back(*static_cast<const std::vector<CString>*>(data));
    }
  } maker;
  // The maker is a local object registered outside this test, so it has to be taken out again
  // before the function ends; otherwise a later pane would call into a dead object.
  SetInfoBoxMaker(&maker);
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  EXPECT_EQ(p->OnKey(VK_LEFT, false, false, &view), 1) << "the cursor comes on at the last shown point";
  EXPECT_EQ(p->OnKey(VK_LEFT, false, false, &view), 1);
  ASSERT_EQ(maker.filled.size(), 2u) << "one filling per move";
  EXPECT_EQ(maker.kinds, std::vector<uint32_t>{2048}) << "one box, of the spot gold's layout";
  ASSERT_NE(p->GetInfoBox(), nullptr);
  int kind = 0;
  for (size_t i = 0; i < maker.filled.size(); ++i) {
    // The first Left puts the cursor on 240 and the second on 239, so filling i belongs to point
    // 240 - i.
    const std::vector<CString> expected = p->PointInfoTexts(240 - static_cast<int>(i), kind);
    EXPECT_EQ(maker.filled[i], expected) << "move " << i;
  }
  // Taken just before Esc, so that the redraws of the two moves are not counted.
  const int redraws = view.redraws;
  EXPECT_EQ(p->OnKey(VK_ESCAPE, false, false, &view), 1);
  EXPECT_EQ(p->m_nCursor, -1);
  EXPECT_EQ(maker.filled.size(), 2u) << "no filling without a cursor";
  EXPECT_GE(view.redraws - redraws, 2) << "the box and the pane are redrawn";
  SetInfoBoxMaker(nullptr);
  // The box was added to the view rather than to the pane, so it is taken out of the view here.
  view.RemoveObject(p->GetInfoBox());
}

TEST_F(InteractionTest, TheContextMenuMarksTheChosenSubFigureAndDays) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  // UpdateMenu changes the menu it is given, by deleting items and setting marks, so each pane
  // gets a new one. The caller owns it and deletes it.
  auto menuOf = [] {
    CMenu* menu = new CMenu;
    menu->CreatePopupMenu();
    for (UINT id : {28403u, 28404u, 28405u, 28406u, 29869u, 29948u, 29949u}) menu->AppendMenu(MF_STRING, id, "x");
    return menu;
  };
  p->m_nSubFigure = '1';
  CMenu* menu = menuOf();
  p->UpdateMenu(menu);
  // GetMenuState answers -1 for an id that is not in the menu, which is how a deleted item is told
  // from an unmarked one.
  EXPECT_EQ(menu->GetMenuState(28406, MF_BYCOMMAND), static_cast<UINT>(-1)) << "no total holding for gold";
  EXPECT_TRUE(menu->GetMenuState(28405, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu->GetMenuState(28403, MF_BYCOMMAND) & MF_CHECKED);
  delete menu;
  AddTrendMarket(0x4100, {"IF01"});
  CCutStockTrend* futures = MakePane(StockOf(0x4100, "IF01"));
  // One Down gives the two-day view, so that its item is the one to be marked among the day items.
  futures->HandleKey(VK_DOWN, false, false, &view);
  futures->m_nSubFigure = '3';
  menu = menuOf();
  futures->UpdateMenu(menu);
  EXPECT_TRUE(menu->GetMenuState(28406, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu->GetMenuState(29948, MF_BYCOMMAND) & MF_CHECKED) << "最近2日";
  EXPECT_FALSE(menu->GetMenuState(29869, MF_BYCOMMAND) & MF_CHECKED);
  delete menu;
  EXPECT_EQ(futures->GetMenuID(), 24300);
  EXPECT_EQ(MakePane(StockOf(SpotType, "AU9999"), TrendStyle::SidePane)->GetMenuID(), -1);
  // a combination view gives its own menus, even to a side pane
  view.options = 0x2;
  // pane is the fixture's own pointer and here means the side pane made just above. It had no menu
  // a moment ago, so the answer comes from the view's options.
  EXPECT_EQ(pane->GetMenuID(), 31901);
  view.options = 0x1000000;
  EXPECT_EQ(pane->GetMenuID(), 24310);
  view.options = 0;
}

// Three ways of bringing an instrument to the pane are tried in turn: the typed code, the wizard's
// choice and a drop. The first two replace the pane's instrument, the drop lays another over it,
// and each part starts from the instrument left by the one before.
TEST_F(InteractionTest, EnterTakesTheTypedCodeAndADroppedInstrumentIsOverlaid) {
  AddTrendMarket(0x1100, {"1A0001"});
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  posted.clear();
  p->m_typedCode = "AG9999";
  ASSERT_EQ(p->OnKey(VK_RETURN, false, false, &view), 1);
  EXPECT_EQ(p->m_pStock->GetCode(), CString("AG9999"));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_TRUE(p->m_typedCode.IsEmpty());
  p->m_typedCode = "1A0001";
  EXPECT_EQ(p->OnKey(VK_RETURN, false, false, &view), 0) << "an index is refused in a stock's pane";
  EXPECT_EQ(p->m_pStock->GetCode(), CString("AG9999"));

  // the keyboard wizard's choice comes before the typed text, and is held
  // to the same index rule
  StockUserInfo* chosen = StockOf(SpotType, "AU9995");
  // The lambda reads chosen by reference, so assigning to it later changes what the wizard answers
  // without setting the hook again. It must be removed before the function ends, because chosen is
  // a local.
  GetTrendHost().wizardStock = [&] { return chosen; };
  posted.clear();
  // The typed code differs from the wizard's choice on purpose: the code shown afterwards tells
  // which of the two was taken.
  p->m_typedCode = "AU9999";
  ASSERT_EQ(p->OnKey(VK_RETURN, false, false, &view), 1);
  EXPECT_EQ(p->m_pStock->GetCode(), CString("AU9995"));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_TRUE(p->m_typedCode.IsEmpty());
  chosen = StockOf(0x1100, "1A0001");
  EXPECT_EQ(p->OnKey(VK_RETURN, false, false, &view), 0) << "the wizard's index is refused too";
  chosen = nullptr;
  p->m_typedCode = "AG9999";
  ASSERT_EQ(p->OnKey(VK_RETURN, false, false, &view), 1) << "no choice: the typed text";
  EXPECT_EQ(p->m_pStock->GetCode(), CString("AG9999"));
  GetTrendHost().wizardStock = nullptr;

  posted.clear();
  ASSERT_EQ(p->OnDropStock(StockOf(SpotType, "AU9999")), 1);
  ASSERT_EQ(p->m_mapOverlays.size(), 1u);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].size(), 2u) << "the pane's trend and the overlay's";
  // The second request is the overlay's. Its first byte is the low byte of the type, since the
  // type is stored low byte first.
  EXPECT_EQ(posted[0][1][0], 0x02) << "0x0302";
  // paging to the overlaid instrument takes its overlay away and brings it back
  p->ChangeStockTo(StockOf(SpotType, "AU9999"));
  EXPECT_TRUE(p->m_mapOverlays.empty());
  EXPECT_TRUE(p->m_hasPendingOverlay);
  CCutStockTrend* side = MakePane(StockOf(SpotType, "AU9999"), TrendStyle::SidePane);
  // A side pane refuses the drop and answers 0.
  EXPECT_EQ(side->OnDropStock(StockOf(SpotType, "AG9999")), 0);
}

// The Enter as the view hands it to the pane: the user's own Enter with
// nothing chosen or typed is the view's other chart (F5); the Enter with
// which the page hands on the keyboard wizard's choice (key data 4096) is
// left to the page when it brings the pane nothing; the code the user typed
// for the wizard is looked up.
TEST_F(InteractionTest, TheUsersEnterOnThePaneTakesTheTypedCodeElseTurnsTheViewToItsOtherChart) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  StockOf(SpotType, "AG9999");
  std::string typed;
  // Reads typed by reference, so that each case only has to change the string. The hook is cleared
  // at the end, because typed is a local.
  GetTrendHost().typedText = [&] { return CString(typed.c_str()); };
  const struct {
    const char* typed;
    UINT repeat;
    int answer;
    UINT viewCommand;  // the last command the view got, 0 for none
    const char* shown;
  } cases[] = {{"", 1, 1, 0x100, "AU9999"},
               {"NOSUCH", 1, 1, 0x100, "AU9999"},
               {"", 4096, 0, 0, "AU9999"},
               {"AG9999", 1, 1, 0, "AG9999"}};
  // The order of the cases counts: the one that changes the instrument comes last, since the
  // others expect the pane still to show AU9999.
  for (const auto& c : cases) {
    typed = c.typed;
    view.commands.clear();
    EXPECT_EQ(c.answer, p->OnKeyDown(VK_RETURN, c.repeat, 0, &view)) << c.typed << "/" << c.repeat;
    EXPECT_EQ(c.viewCommand, view.commands.empty() ? 0u : view.commands.back().command) << c.typed << "/" << c.repeat;
    if (c.viewCommand == 0x100)
      EXPECT_EQ(static_cast<uintptr_t>(VK_F5), reinterpret_cast<uintptr_t>(view.commands.back().argument));
    EXPECT_EQ(CString(c.shown), p->m_pStock->GetCode()) << c.typed << "/" << c.repeat;
    EXPECT_TRUE(p->m_typedCode.IsEmpty() || c.repeat == 4096) << c.typed;
    // The page's Enter may leave a code behind, so it is emptied here and cannot slip into the
    // next case.
    p->m_typedCode.Empty();
  }
  // Ctrl+Enter is left to the view: the typed code is not taken, so that a
  // later Enter reads what is typed then
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit, 0x80, marks a key as held down. OnKeyDown has no argument for Ctrl, so the test
  // has to set the thread's key state for the pane to see it.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  typed = "AG9999";
  view.commands.clear();
  const int ctrlAnswer = p->OnKeyDown(VK_RETURN, 1, 0, &view);
  // Ctrl is released again before the checks and before the plain Enter below, which would
  // otherwise be taken for Ctrl+Enter as well. The answer was kept in a variable for that reason.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ(2, ctrlAnswer);
  EXPECT_TRUE(view.commands.empty());
  EXPECT_TRUE(p->m_typedCode.IsEmpty());
  // The pane shows AG9999 after the last case, so the change to AU9999 proves that the plain Enter
  // reads the text typed now and not the one offered during Ctrl+Enter.
  typed = "AU9999";
  EXPECT_EQ(1, p->OnKeyDown(VK_RETURN, 1, 0, &view));
  EXPECT_EQ(CString("AU9999"), p->m_pStock->GetCode());
  GetTrendHost().typedText = nullptr;
}

// A frame whose window keeps the commands it is sent.
class CommandWindow : public CWnd {
 public:
  // The low word of wParam is the command id. The command ends here: TRUE reports it as handled
  // and the base class is not called.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  std::vector<UINT> commands;
};
// Holds its window by value, so the pointer it hands out is valid only as long as the frame
// itself; the tests detach the frame from the view before it goes out of scope.
class WindowFrame : public CQVBaseMainFrame {
 public:
  CWnd* GetFrameWnd() override { return &window; }
  CommandWindow window;
};

// Follows each kind of command to its receiver. The view records what it is given, the frame's
// window does the same, and each list is emptied first so that a command in the wrong place shows
// up.
TEST_F(InteractionTest, FunctionKeysEnterAndStatisticsGoToTheViewAndShiftEnterToTheFrame) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  for (UINT key : {static_cast<UINT>(VK_F1), static_cast<UINT>(VK_F2)}) {
    view.commands.clear();
    ASSERT_EQ(p->HandleKey(key, false, false, &view), 1);
    ASSERT_EQ(view.commands.size(), 1u);
    const ViewCommandSeen& seen = view.commands[0];
    EXPECT_EQ(seen.command, key == VK_F1 ? 97u : 98u);
    // The record that goes with the command must agree with it: the same code, the view's own
    // display request and the pane's instrument.
    EXPECT_EQ(seen.record.code, static_cast<int>(seen.command));
    EXPECT_EQ(seen.record.request, view.GetDisplayRequest());
    EXPECT_EQ(seen.record.reserved, 0);
    EXPECT_EQ(seen.record.stock, p->m_pStock);
  }

  // Enter without a code the market knows: the view takes it as F5 unless
  // its own query says otherwise
  for (const char* typed : {"", "NOSUCH"}) {
    view.commands.clear();
    p->m_typedCode = typed;
    ASSERT_EQ(p->OnKey(VK_RETURN, false, false, &view), 1) << typed;
    // The pane first sends command 0, the question whether the view has a query of its own, and
    // only after that 0x100 with the key F5 as its argument.
    ASSERT_EQ(view.commands.size(), 2u) << typed;
    EXPECT_EQ(view.commands[0].command, 0u);
    EXPECT_EQ(view.commands[1].command, 0x100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view.commands[1].argument), static_cast<uintptr_t>(VK_F5));
    EXPECT_EQ(p->m_pStock->GetCode(), CString("AU9999"));
  }
  // Now the view answers that question with yes, so the pane stops after the first command and F5
  // is not sent.
  view.ownQuery = 1;
  view.commands.clear();
  p->OnKey(VK_RETURN, false, false, &view);
  ASSERT_EQ(view.commands.size(), 1u) << "the view's own query holds the key back";

  view.commands.clear();
  EXPECT_EQ(p->OnCommand(TrendCommand::RangeStatistics, &view), 1);
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0].command, 28716u);
  EXPECT_EQ(view.commands[0].argument, static_cast<void*>(p)) << "the view asks the pane for its statistics";

  WindowFrame frame;
  // The command travels as a window message, so the frame needs a real window. It is a popup that
  // is never shown.
  ASSERT_TRUE(frame.window.CreateEx(0, "STATIC", "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  view.frame = &frame;
  view.commands.clear();
  // The third argument is Shift. The command must have arrived by the time OnKey returns, since
  // the test handles no messages before it looks.
  EXPECT_EQ(p->OnKey(VK_RETURN, false, true, &view), 1);
  EXPECT_EQ(frame.window.commands, std::vector<UINT>{29886});
  EXPECT_TRUE(view.commands.empty());
  view.frame = nullptr;
  frame.window.DestroyWindow();
}

TEST_F(InteractionTest, TheEtfMenuTogglesSeriesAndAsksAgain) {
  // Byte 4 of the display request names the sub-figure, here '4'. The pane takes it while it is
  // being made, so it is written first and set back to 0 straight afterwards for the panes that
  // follow.
  reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = '4';
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = 0;
  // The menu passes to the caller, and the unique_ptr deletes it.
  std::unique_ptr<CMenu> menu(p->MakeEtfMenu());
  EXPECT_EQ(menu->GetMenuState(26, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED)) << "IOPV is held";
  EXPECT_EQ(menu->GetMenuState(2, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(menu->GetMenuState(1, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the volume series is always asked";
  posted.clear();
  // A choice toggles its series. Series 2 was not held, so it is added, with room for as many
  // values as the pane has points, and the pane sends a new request.
  ASSERT_EQ(p->OnEtfMenuChoice(2, &view), 1);
  ASSERT_TRUE(p->m_mapEtfSeries.Holds(2));
  EXPECT_EQ(static_cast<int>(p->m_mapEtfSeries.Find(2)->values.size()), p->m_nCapacity);
  ASSERT_EQ(posted.size(), 1u);
  // the series request lists 1, 0 and then the chosen ids
  const Bytes& series = posted[0][0];
  // The ids start at byte 30 with two bytes each, so four of them end at byte 30 + 4 * 2 = 38. The
  // ASSERT keeps the reads below inside the buffer.
  ASSERT_GE(series.size(), 38u);
  EXPECT_EQ(series[0] | series[1] << 8, 0x0306);
  EXPECT_EQ(series[28], 4) << "1, 0, 2 and 26";
  // Only the low byte of each id is compared, which is enough for ids this small. 1 and 0 lead the
  // list although the menu does not offer the volume series.
  EXPECT_EQ((std::vector<int>{series[30], series[32], series[34], series[36]}), (std::vector<int>{1, 0, 2, 26}));
  // Series 26 was held from the start, so the same call takes it away.
  ASSERT_EQ(p->OnEtfMenuChoice(26, &view), 1);
  EXPECT_FALSE(p->m_mapEtfSeries.Holds(26));
  EXPECT_EQ(p->OnEtfMenuChoice(99, &view), 0) << "no such series";

  WindowFrame frame;
  ASSERT_TRUE(frame.window.CreateEx(0, "STATIC", "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  view.frame = &frame;
  // An id that is no series but a command of the frame is sent on to the frame's window and still
  // answered with 1.
  EXPECT_EQ(p->OnEtfMenuChoice(30020, &view), 1);
  EXPECT_EQ(frame.window.commands, std::vector<UINT>{30020});
  view.frame = nullptr;
  frame.window.DestroyWindow();
}

TEST_F(InteractionTest, WithoutAHostTheInformationMineOpensTheViewsInformationWindow) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  // With the host's hook gone, the pane turns to the view: command 30021 carries the same title
  // and text that the hook would have been given.
  GetTrendHost().showDataTip = nullptr;
  p->m_pPoints[5].nFlags |= 1;
  p->m_infoItems[5] = {{93500, "金价上涨"}};
  const RECT plot = p->m_pTrendFigure->GetPlotArea();
  view.commands.clear();
  EXPECT_EQ(p->ShowInfoMine(POINT{p->m_pTrendFigure->XOfIndex(5), plot.top + 3}), 1);
  ASSERT_EQ(view.commands.size(), 1u);
  EXPECT_EQ(view.commands[0].command, 30021u);
  EXPECT_EQ(view.commands[0].text, "个股信息地雷|1、金价上涨");
}

// An information answer is checked for type, serial, view and style before the module is asked to
// read it. The items that come back are sorted into the minutes of the day, so a full day of
// points is loaded first.
TEST_F(InteractionTest, TheInformationModuleReadsItsAnswersAndItsItemsMarkTheirMinutes) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1006, 1000, WholeDay()));
  std::vector<std::pair<int, int>> calls;  // length, code
  GetTrendHost().infoSerial = [] { return 7; };
  // Gives three items for every answer: two in the minute 09:35 and one at 16:00, after the close.
  // It also notes each call, which shows whether an answer got as far as the module.
  GetTrendHost().infoExport = [&calls](const uint8_t* answer, int length, int code, std::vector<InfoIndexSub>* items) {
    calls.emplace_back(length, code);
    EXPECT_EQ(answer[16], 0xAB) << "the module reads a copy of the whole answer";
    for (int32_t time : {93500, 93512, 160000}) {
      InfoIndexSub item{};
      item.hhmmss = time;
      snprintf(item.text, sizeof item.text, " 公告%d ", time);
      items->push_back(item);
    }
    return 1;
  };
  // A 40-byte answer with the type in bytes 0 and 1, the serial in byte 2 and a marker in byte 16.
  // The marker lets the module check that it got the body and not only the head.
  auto infoAnswer = [](uint16_t type, uint8_t serial) {
    Bytes bytes(40, 0);
    memcpy(bytes.data(), &type, 2);
    bytes[2] = serial;
    bytes[16] = 0xAB;
    return bytes;
  };
  struct Case {
    const char* name;
    uint16_t type;
    uint8_t serial;
    uint32_t viewOptions;
    uint32_t paneStyle;
    bool taken;
  } cases[] = {
      {"another serial", 0x0113, 6, 0, 0, false},
      {"a type without the low digit 3", 0x0114, 7, 0, 0, false},
      {"a type of another hundred", 0x0203, 7, 0, 0, false},
      {"a combination view", 0x0113, 7, 0x2, 0, false},
      {"a tick pane", 0x0113, 7, 0, TrendStyle::Tick, false},
      {"a multi-day pane", 0x01F3, 7, 0, TrendStyle::MultiDay, false},
      {"taken", 0x01F3, 7, 0, 0, true},
  };
  for (const Case& c : cases) {
    // Emptied for each row. The taken row has to stay the last one, because the checks after the
    // loop read its call and its items.
    calls.clear();
    view.options = c.viewOptions;
    p->AddStyle(c.paneStyle);
    const Bytes answer = infoAnswer(c.type, c.serial);
    EXPECT_EQ(p->TakeInfoAnswer(answer.data(), static_cast<int>(answer.size()), &view), c.taken ? 1 : 0) << c.name;
    EXPECT_EQ(calls.size(), c.taken ? 1u : 0u) << c.name;
    // The style is taken off again, or the following rows would be refused for it instead of for
    // their own reason.
    p->RemoveStyle(c.paneStyle);
  }
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(40, InfoExportCode));
  // Both items of 09:35 share the entry under index 5, so the map has one entry and not two.
  EXPECT_EQ(p->m_infoItems.size(), 1u) << "the item after the close marks nothing";
  EXPECT_TRUE(p->m_pPoints[5].nFlags & 1);
  EXPECT_EQ(p->InfoMineText(5), CString("1、公告93500\r\n2、公告93512"));
  // a new answer replaces the marks
  GetTrendHost().infoExport = [](const uint8_t*, int, int, std::vector<InfoIndexSub>* items) {
    InfoIndexSub item{};
    // 100000 is 10:00, thirty minutes after 09:30, hence index 30 below.
    item.hhmmss = 100000;
    strcpy(item.text, "later");
    items->push_back(item);
    return 1;
  };
  const Bytes again = infoAnswer(0x0113, 7);
  // This time the answer goes in by Feed, the way the trend answers do, and not by a direct call
  // to TakeInfoAnswer.
  Feed(again);
  // The flag on the old minute has to be cleared as well as the items; a flag left behind would
  // mark a mine without any text.
  EXPECT_FALSE(p->m_pPoints[5].nFlags & 1);
  EXPECT_EQ(p->InfoMineText(30), CString("1、later"));
  EXPECT_EQ(p->m_nCount, 241) << "an information answer is no trend answer";
}

// RecalcLayout is called with 0 and then with 1 as its last argument. In the second call the share
// is taken from where the figures stand, so a height changed by Relayout in between is kept in
// proportion.
TEST_F(InteractionTest, LayoutKeepsSharesAndTheTitleModeSetsTheTitleBits) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  RECT main{};
  p->m_pTrendFigure->GetObjectRect(main);
  EXPECT_EQ(main.bottom - main.top, 266) << "two thirds for the price figure";
  p->RecalcLayout(RECT{0, 0, 484, 200}, &view, 0);
  p->m_pTrendFigure->GetObjectRect(main);
  EXPECT_EQ(main.bottom - main.top, 132);
  p->m_pTrendFigure->Relayout(RECT{0, 0, 484, 150});
  p->RecalcLayout(RECT{0, 0, 484, 300}, &view, 1);
  p->m_pTrendFigure->GetObjectRect(main);
  // 300 * 150 / 200 = 225; the fixed two thirds would have given 200.
  EXPECT_EQ(main.bottom - main.top, 225) << "the kept share: 150 of 200";
  RECT volume{};
  p->m_pVolumeFigure->GetObjectRect(volume);
  // The volume figure starts where the price figure ends and takes the rest, so there is neither a
  // gap nor an overlap.
  EXPECT_EQ(volume.top, main.bottom);
  EXPECT_EQ(volume.bottom, 300);

  p->SetTitleMode(1);
  // Masking with both bits and comparing with the full mask demands that both are set; a mere test
  // for non-zero would pass with one.
  EXPECT_EQ(p->m_pTrendFigure->graphicsFlags & 0x20020, 0x20020u);
  p->SetTitleMode(0);
  EXPECT_EQ(p->m_pTrendFigure->graphicsFlags & 0x20020, 0u);
  EXPECT_EQ(p->m_pTrendFigure->titleText, CString("AU9999"));
  p->SetTitleMode(2);
  EXPECT_TRUE(p->m_pTrendFigure->titleText.IsEmpty());
}

TEST_F(InteractionTest, TheFiguresTakeThePlotOptionsOfTheModeAndTheSubFigure) {
  // has demands all of the wanted bits, and none demands that not a single unwanted bit is set.
  // They are not opposites: with only some of the bits set, both are false.
  auto has = [](uint32_t bits, uint32_t wanted) { return (bits & wanted) == wanted; };
  auto none = [](uint32_t bits, uint32_t unwanted) { return (bits & unwanted) == 0; };
  // a main trend page: the plain price figure, the volume figure with its title bits
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_TRUE(has(p->m_pTrendFigure->graphicsFlags, 0x40));
  EXPECT_TRUE(none(p->m_pTrendFigure->graphicsFlags, 0x2000000));
  EXPECT_TRUE(has(p->m_pVolumeFigure->graphicsFlags, 0xA8080));
  // a side pane
  p = MakePane(StockOf(SpotType, "AU9999"), TrendStyle::SidePane);
  EXPECT_TRUE(has(p->m_pTrendFigure->graphicsFlags, 0x2020040));
  EXPECT_TRUE(none(p->m_pTrendFigure->graphicsFlags, 0x10010));
  EXPECT_TRUE(has(p->m_pVolumeFigure->graphicsFlags, 0x2020000));
  EXPECT_TRUE(none(p->m_pVolumeFigure->graphicsFlags, 0x88080 | 0x10010));
  // a combination view with the compact option
  GetPublicData()->chartFlags |= 0x800;
  view.options = 0x2;
  p = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_TRUE(has(p->m_pTrendFigure->graphicsFlags, 0x2060040));
  EXPECT_TRUE(none(p->m_pTrendFigure->graphicsFlags, 0x88080 | 0x14010));
  GetPublicData()->chartFlags &= ~0x800ull;
  view.options = 0;
  // the sub-figures
  for (char choice : std::string("4312")) {
    // Written before MakePane, because the new pane reads its sub-figure from this byte.
    reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = static_cast<uint8_t>(choice);
    p = MakePane(StockOf(SpotType, "AU9999"));
    ASSERT_EQ(p->m_nSubFigure, choice);
    EXPECT_TRUE(has(p->m_pTrendFigure->graphicsFlags, 0x200000)) << choice;
    // The volume figure's bits change with the lower figure beside it, so they are checked
    // together with that figure in every branch.
    const uint32_t volume = p->m_pVolumeFigure->graphicsFlags;
    switch (choice) {
      case '4':
        EXPECT_TRUE(has(p->m_pEtfFigure->graphicsFlags, 0x10880C0));
        EXPECT_TRUE(none(volume, 0xA8080));
        break;
      case '3':
        EXPECT_TRUE(has(p->m_pHoldingFigure->graphicsFlags, 0x2000440 | 0xA8080));
        EXPECT_TRUE(none(p->m_pHoldingFigure->graphicsFlags, 0x10));
        EXPECT_TRUE(has(volume, 0x88000));
        EXPECT_TRUE(none(volume, 0x20000)) << "the holding figure takes the title band";
        break;
      case '1':
        EXPECT_TRUE(has(p->m_pBuySellFigure->graphicsFlags, 0xA8080));
        EXPECT_TRUE(has(volume, 0x20000));
        EXPECT_TRUE(none(volume, 0x88080));
        break;
      // Reached by '2', the volume ratio. The buy and sell figure is checked as well, to show that
      // a figure not chosen is left without these bits.
      default:
        EXPECT_TRUE(has(p->m_pVolumeRatioFigure->graphicsFlags, 0xA8080));
        EXPECT_TRUE(none(p->m_pBuySellFigure->graphicsFlags, 0xA8080));
        EXPECT_TRUE(has(volume, 0x20000));
        break;
    }
  }
  reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = 0;
}

TEST_F(InteractionTest, ACombinationViewShowsTheCompactQuoteTitle) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  auto texts = [p] {
    std::string joined;
    for (const auto& item : p->CompactTitle()) joined += std::string(item.first) + "|";
    return joined;
  };
  EXPECT_EQ(texts(), "") << "a plain view keeps the usual title";
  CQVBaseMainFrame frame;
  view.frame = &frame;
  view.options = 0x2;
  // Writes a 32-bit value at a byte offset into the raw day head. memcpy is used because the
  // offset need not suit the alignment of an int32_t.
  auto put = [p](int at, int32_t value) { memcpy(p->m_dayHead + at, &value, 4); };
  EXPECT_EQ(texts(), "AU9999| 价:1.00| -| -%| 现手:-|") << "no price yet: the previous close";
  // The last price is at byte 12 of the block that starts at 8, and the last deal's volume at byte
  // 4 of the block at 176; changing these two fills in the dashes above.
  put(8 + 12, 1012);
  put(176 + 4, 3);
  put(176 + 8, 900);  // the day's outer volume
  // 1012 against the previous close 1000 is a rise of 12, or 1.20 per cent. The price and the rise
  // are cut to two decimals, 1.01 and +0.01, while the percentage comes from the full values.
  EXPECT_EQ(texts(), "AU9999| 价:1.01| +0.01| +1.20%| 现手:3|");
  const auto items = p->CompactTitle();
  EXPECT_EQ(items[1].second, ChartColour(9, RGB(255, 0, 0))) << "above the previous close: the up colour";
  put(8 + 12, 990);
  EXPECT_EQ(p->CompactTitle()[3].first, CString(" -1.00%"));
  EXPECT_EQ(p->CompactTitle()[1].second, ChartColour(10, RGB(0, 255, 0)));
  // The frame and the options are still set, so the view mode alone empties the title here, and
  // the next line restores it.
  view.viewMode = 2;
  EXPECT_EQ(texts(), "") << "the history trend view";
  view.viewMode = 1;
  // a share's last deal in lots of 100, though a push's quote holds the
  // lot parameter 1 where the real-time record keeps it
  AddTrendKinds(0x1100, {{0x1101, {"600000"}}});
  CCutStockTrend* share = MakePane(StockOf(0x1101, "600000"));
  auto putShare = [share](int at, int32_t value) { memcpy(share->m_dayHead + at, &value, 4); };
  putShare(8 + 12, 1012);
  // With the lot parameter at 1 a division by it would show 200. The title must come to 200 / 100
  // = 2 all the same.
  putShare(8 + 104, 1);
  putShare(176 + 4, 200);
  putShare(176 + 8, 5000);
  const auto shareItems = share->CompactTitle();
  ASSERT_FALSE(shareItems.empty());
  EXPECT_EQ(shareItems.back().first, CString(" 现手:2"));
  view.options = 0;
  // The frame is a local object, so the view must let go of it before the function ends.
  view.frame = nullptr;
}

TEST_F(InteractionTest, PagingAsksOnceAfterTheTimer) {
  // The paging timer is tied to the view's window handle, so this test needs a real window, which
  // it destroys itself at the end.
  ASSERT_TRUE(view.CreateEx(0, "STATIC", "", WS_POPUP, RECT{0, 0, 500, 400}, nullptr, 0));
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  // Gives the same next instrument whatever the direction, so the test does not depend on any list
  // of instruments.
  GetTrendHost().pagingStock = [](StockUserInfo*, bool) { return StockOf(SpotType, "AG9999"); };
  posted.clear();
  ASSERT_EQ(p->HandleKey(VK_NEXT, false, false, &view), 1);
  EXPECT_EQ(p->m_pStock->GetCode(), CString("AG9999"));
  EXPECT_TRUE(posted.empty()) << "the request waits for the timer";
  // A limit of five seconds: if the timer does not fire, the test fails at the ASSERT below
  // instead of waiting for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MSG message;
  while (posted.empty() && std::chrono::steady_clock::now() < deadline) {
    // The timer comes as a message, so the test has to take and dispatch messages itself; without
    // this the request would never be sent.
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  ASSERT_EQ(posted.size(), 1u);
  // KillTimer fails when no timer with that id exists, so a false answer shows that the timer
  // removed itself and will not ask again. The pane's request key serves as the id.
  EXPECT_FALSE(KillTimer(view.GetSafeHwnd(), p->GetRequestKey())) << "the timer ended when it fired";
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  // The messages still waiting have been dispatched by now, so a second firing would have added
  // another request.
  EXPECT_EQ(posted.size(), 1u);
  // The pane goes before the window of the view it belongs to. After this line p no longer points
  // to anything.
  pane.reset();
  view.DestroyWindow();
}

}  // namespace
