// The K-line pane's menu commands, the page view's steps and drops, the
// overlay of further instruments with its limit and its question, the page
// setting's K-line block, the context menus, the crosshair and the info
// box's value lines.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/user_test.h"
#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/LineStudies.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/kline/tests/kline_formula_table_guard.h"
#include "quotation/kline/tests/test_days.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendFormula.h"

namespace techcommands_tests {

constexpr uint16_t GoldType = 0x6100;

std::vector<KLineBar> Days(int n) { return klinetest::Days(n, 20250101); }

class CommandView : public CQVView {
 public:
  void RedrawObject(CQVBase*) override { ++redraws; }
  int OnObjectCommand(UINT command, void* argument) override {
    commands.push_back(command);
    if ((command == FigureMenu::ValueAxis || command == FigureMenu::Periods || command == FigureMenu::LineStudy ||
         command == FigureMenu::Range) &&
        argument)
      menus.push_back(*static_cast<const FigureMenuRequest*>(argument));
    if (command == 30021 && argument) tips.push_back(*static_cast<const DataTipInfo*>(argument));
    return answer;
  }
  int redraws = 0;
  int answer = 0;  // what the view's object commands answer
  std::vector<UINT> commands;
  std::vector<FigureMenuRequest> menus;
  std::vector<DataTipInfo> tips;
};

class TechCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formulas = std::make_unique<KLineFormulaTableGuard>();
    folder = std::make_unique<ChartTestFolder>();
    AddTestMarket(0x6100, {TestKind{GoldType, {"AU9999", "AG9999", "AU9995", "AU100", "PT9995"}}});
    GetKLineHost().postRequests = [this](int, RequestList& requests, LengthList& lengths, const StockList&, uint32_t) {
      posts += static_cast<int>(requests.size());
    };
    GetPublicData()->chartFlags &= ~KLineCross::Mode;
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    GetKLineHost().postRequests = nullptr;
    GetPublicData()->chartFlags &= ~KLineCross::Mode;
    pane.reset();
    formulas.reset();
    folder.reset();
  }
  StockUserInfo* Stock(const char* code) {
    const CodeInfo key = MakeCode(GoldType, code);
    return GetStockByCodeInfo(&key, 0);
  }
  CCutTechAnalysis* Make(int bars = 60, int regions = 3) {
    pane.reset(new CCutTechAnalysis(&view, Stock("AU9999"), regions, 6, 0x24, 0));
    pane->SetRect(RECT{0, 0, 600, 400}, &view);
    pane->SetKLineData(Days(bars));
    pane->RecalcLayout(RECT{0, 0, 600, 400}, &view, false);
    return pane.get();
  }
  std::unique_ptr<ChartTestFolder> folder;
  std::unique_ptr<KLineFormulaTableGuard> formulas;
  CommandView view;
  std::unique_ptr<CCutTechAnalysis> pane;
  std::vector<std::string> boxes;
  int answer = IDNO;
  int posts = 0;
};

TEST_F(TechCommandsTest, TheBarStyleCommandsReachTheMainFigureAndTheOverlays) {
  Make();
  ASSERT_EQ(0, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
  auto style = [](CDrawTechKLine* figure) {
    auto* bars = dynamic_cast<CTechAnalysisKLine*>(figure->GetIndicator());
    return bars ? bars->GetBarStyle() : -1;
  };
  CDrawTechKLine* overlay = pane->Figures().back();
  for (UINT command : {KLineCommand::CloseLine, KLineCommand::Ohlc, KLineCommand::Tower, KLineCommand::EquiVolume,
                       KLineCommand::PointFigure, KLineCommand::Candles}) {
    EXPECT_EQ(1, pane->OnCommand(command, &view)) << command;
    EXPECT_EQ(static_cast<int>(command), style(pane->GetMainFigure())) << command;
    EXPECT_EQ(static_cast<int>(command), style(overlay)) << command;
  }
  // "删除" of the bar menu hides the bars and shows them again
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::HideBars, &view));
  EXPECT_FALSE(pane->GetMainFigure()->IsVisible());
  pane->OnCommand(KLineCommand::HideBars, &view);
  EXPECT_TRUE(pane->GetMainFigure()->IsVisible());
  // the statistics go to the view's service; "设置常用指标..." does nothing
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::RangeStatistics, &view));
  EXPECT_EQ(KLineCommand::RangeStatistics, view.commands.back());
  const FigureList before = pane->Regions();
  EXPECT_EQ(0, pane->OnCommand(KLineCommand::FirstCommonIndicator, &view));
  EXPECT_EQ(before, pane->Regions());
}

TEST_F(TechCommandsTest, AxisCommandsSetTheScaleKindsThePercentageAxisAndTheFlip) {
  Make();
  CDrawTechKLine* kline = pane->GetMainFigure();
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  struct Case {
    UINT command;
    int mode;
    bool percent;
  } cases[] = {
      {KLineCommand::RatioAxis, ScaleMode::CommonLog, false}, {KLineCommand::EqualAxis, ScaleMode::Quarter, false},
      {KLineCommand::LogAxis, ScaleMode::NaturalLog, false},  {KLineCommand::GoldenAxis, ScaleMode::Golden, false},
      {KLineCommand::PercentAxis, ScaleMode::Linear, true},   {KLineCommand::PlainAxis, ScaleMode::Linear, false}};
  RECT rect{};
  kline->GetRect(rect);
  pane->SetAxisMenuPoint(POINT{rect.left + 50, rect.top + 50});
  for (const Case& c : cases) {
    EXPECT_EQ(0, pane->OnCommand(c.command, &view)) << c.command;
    for (CDrawTechKLine* figure : {kline, pane->FindFigureByName("MA")}) {
      EXPECT_TRUE(figure->GetPlot()->IsScaleMode(c.mode)) << c.command;
      EXPECT_EQ(c.percent, figure->IsPercentAxis()) << c.command;
    }
    EXPECT_TRUE(volume->GetPlot()->IsScaleMode(ScaleMode::Linear)) << "other regions keep theirs: " << c.command;
  }
  // the flip toggles the region under the axis-menu point only
  pane->OnCommand(KLineCommand::FlipAxis, &view);
  EXPECT_TRUE(kline->IsFlipped());
  EXPECT_FALSE(volume->IsFlipped());
  pane->OnCommand(KLineCommand::FlipAxis, &view);
  EXPECT_FALSE(kline->IsFlipped());
  // the value axis's side
  pane->OnCommand(KLineCommand::AxisRight, &view);
  EXPECT_TRUE(GetPublicData()->chartFlags & KLineCross::RightAxis);
  pane->OnCommand(KLineCommand::AxisLeft, &view);
  EXPECT_FALSE(GetPublicData()->chartFlags & KLineCross::RightAxis);
  // reciprocal prices twice give the records back
  const std::vector<KLineBar> records = pane->Working();
  pane->OnCommand(KLineCommand::Reciprocal, &view);
  EXPECT_TRUE(pane->InversePrices());
  EXPECT_NE(records.back().close, pane->Working().back().close);
  pane->OnCommand(KLineCommand::Reciprocal, &view);
  EXPECT_EQ(records.back().close, pane->Working().back().close);
}

TEST_F(TechCommandsTest, QuickScrollsZoomsTheIndicatorVisibilityAndTheDeletion) {
  Make(200);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int shown = kline->ShownCount();
  ASSERT_GT(shown, 8);
  kline->ScrollTo(nullptr, 100);
  for (CDrawTechKLine* figure : pane->Figures()) figure->ScrollTo(nullptr, 100);
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::ScrollLeft, &view));
  EXPECT_EQ(100 - shown / 4, kline->CursorIndex());
  EXPECT_EQ(100 - shown / 4, kline->FirstShown()) << "the bar is scrolled into view";
  const int level = pane->BarWidthLevel();
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::ZoomIn, &view));
  EXPECT_EQ(level + 1, pane->BarWidthLevel());
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::ZoomOut, &view));
  EXPECT_EQ(level, pane->BarWidthLevel());
  // "显隐指标" hides the technical formulas of the first region, then shows them
  CDrawTechKLine* ma = pane->FindFigureByName("MA");
  pane->OnCommand(KLineCommand::ToggleIndicators, &view);
  EXPECT_FALSE(ma->IsVisible());
  EXPECT_TRUE(kline->IsVisible());
  pane->OnCommand(KLineCommand::ToggleIndicators, &view);
  EXPECT_TRUE(ma->IsVisible());
  EXPECT_EQ(1, pane->RegionHasIndicatorFlag(1, -100));
  EXPECT_EQ(0, pane->RegionHasIndicatorFlag(8, 0));
  ASSERT_NE(nullptr, EnsureSettingsFormula("MA"));
  EXPECT_EQ(1, pane->IsIndicatorShown("MA"));
  EXPECT_EQ(0, pane->IsIndicatorShown("MACD")) << "not in the K-line region";
}

// Half a page right with 100 records from bar 50: 50 + s/2, then corrected
// to c - s/2 + 1 when fewer than half a page would remain.
TEST_F(TechCommandsTest, NavigationStepsPageByHalvesAndScaleTheFactors) {
  Make(100);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int s = kline->ShownCount(), c = kline->DataCount();
  ASSERT_EQ(100, c);
  ASSERT_GE(s, 8);
  int expected = 0;
  for (CDrawTechKLine* figure : pane->Figures()) figure->ScrollTo(nullptr, 0);
  pane->Navigate(1);
  EXPECT_EQ(0, kline->FirstShown()) << "nothing left of the first bar";
  expected = s / 2;
  pane->Navigate(0);
  EXPECT_EQ(expected, kline->FirstShown());
  for (CDrawTechKLine* figure : pane->Figures()) EXPECT_EQ(kline->FirstShown(), figure->FirstShown());
  pane->Navigate(1);
  EXPECT_EQ(0, kline->FirstShown());
  const double factor = pane->ScaleFactor(1);
  EXPECT_EQ(0, pane->ApplyDropData(0x4000000, reinterpret_cast<const void*>(intptr_t(5))));
  EXPECT_DOUBLE_EQ(factor * 1.2, pane->ScaleFactor(1));
  pane->Navigate(6);
  EXPECT_DOUBLE_EQ(1.0 / 1.2, pane->ScaleFactor(0));
}

TEST_F(TechCommandsTest, OverlaysStopAtThreeAskForThePercentageAxisOnceAndRefuseTheSameInstrument) {
  Make();
  pane->OnCommand(KLineCommand::CloseLine, &view);
  answer = IDYES;
  posts = 0;
  ASSERT_EQ(0, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
  auto* bars = dynamic_cast<CTechAnalysisKLine*>(pane->GetMainFigure()->GetIndicator());
  EXPECT_EQ(BarStyle::Candles, bars->GetBarStyle()) << "the first overlay puts the bars back";
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("是否切换到百分比坐标?", boxes[0]);
  EXPECT_TRUE(pane->GetMainFigure()->IsPercentAxis());
  EXPECT_EQ(1, posts) << "the overlay's records are asked at once";
  // the same instrument again: refused without a word
  EXPECT_EQ(-1, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
  EXPECT_EQ(1u, boxes.size());
  // no question while the first region shows percentages
  EXPECT_EQ(0, pane->AddOverlay(Stock("AU9995"), KLineFigureId::KLine, "KLINE"));
  EXPECT_EQ(0, pane->AddOverlay(Stock("AU100"), KLineFigureId::KLine, "KLINE"));
  EXPECT_EQ(1u, boxes.size());
  EXPECT_EQ(-1, pane->AddOverlay(Stock("PT9995"), KLineFigureId::KLine, "KLINE"));
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("超出最大叠加支数，不能再叠加！", boxes[1]);
  EXPECT_EQ(4u, pane->Road().Items().size());
  EXPECT_EQ(-1, pane->AddOverlay(Stock("PT9995"), KLineFigureId::KLine, "")) << "no name";
  // "No" keeps the price axis
  Make();
  answer = IDNO;
  boxes.clear();
  ASSERT_EQ(0, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
  EXPECT_EQ(1u, boxes.size());
  EXPECT_FALSE(pane->GetMainFigure()->IsPercentAxis());
  // without main records nothing is overlaid
  pane.reset(new CCutTechAnalysis(&view, Stock("AU9999"), 3, 6, 0x24, 0));
  EXPECT_EQ(-1, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
}

TEST_F(TechCommandsTest, TheContextMenuOfAPointAndTheRegionItsAxisCommandsChange) {
  Make();
  CDrawTechKLine* last = pane->GetIndicatorFigure();
  RECT rect{};
  last->GetObjectRect(rect);
  const RECT plot = last->PlotRect();
  ASSERT_LT(plot.bottom + 1, rect.bottom);
  EXPECT_EQ(KLineMenu::Period, pane->GetContextMenuId(0, rect.left + 20, plot.bottom + 2));
  EXPECT_EQ(KLineMenu::Pane, pane->GetContextMenuId(0, rect.left + 20, plot.top + 5));
  // the point of the menu chooses the region: the volume region gets percentages
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  volume->GetObjectRect(rect);
  pane->GetContextMenuId(0, rect.left + 20, rect.top + 10);
  pane->OnCommand(KLineCommand::PercentAxis, &view);
  EXPECT_TRUE(volume->IsPercentAxis());
  EXPECT_FALSE(pane->GetMainFigure()->IsPercentAxis());
  pane.reset(new CCutTechAnalysis(&view, Stock("AU9999"), 3, 6, 0x24, 1));
  EXPECT_EQ(KLineMenu::Static, pane->GetContextMenuId(0, 1, 1));
}

TEST_F(TechCommandsTest, ThePageSettingWritesTheKLineBlockWithinItsFigureList) {
  Make();
  std::vector<uint8_t> record(KLinePageBlock::RecordSize + 16, 0xEE);
  pane->GetPageSetting(record.data(), 1);
  EXPECT_EQ(0xEE, record[KLinePageBlock::At]) << "a flag writes nothing";
  pane->GetPageSetting(record.data(), 0);
  const uint8_t* block = record.data() + KLinePageBlock::At;
  int32_t value = 0;
  EXPECT_EQ(0x24, block[0]);
  memcpy(&value, block + 4, 4);
  EXPECT_EQ(6, value);
  EXPECT_STREQ("日线", reinterpret_cast<const char*>(block + 8));
  memcpy(&value, block + 172, 4);
  EXPECT_EQ(3, value);
  const uint8_t* list = block + 176;
  memcpy(&value, list, 4);
  EXPECT_EQ(3, value) << "KLINE, MA, 净值";
  memcpy(&value, list + 4 + 36, 4);
  EXPECT_EQ(1, value);
  EXPECT_STREQ("MA", reinterpret_cast<const char*>(list + 4 + 36 + 4));
  memcpy(&value, list + 4 + 3 * 36, 4);
  EXPECT_EQ(1, value) << "the second region's count";
  EXPECT_STREQ("VOL", reinterpret_cast<const char*>(list + 4 + 3 * 36 + 4 + 4));
  EXPECT_EQ(0xEE, record[KLinePageBlock::RecordSize]) << "nothing beyond the figure list";
}

TEST_F(TechCommandsTest, ADroppedFormulaTakesTheLastRegionAndASecondDropOfAPriceFormulaTakesItAway) {
  Make(60, 2);
  SetIndicatorText("DROPIND", "X:C;");
  CExpression* ordinary = EnsureSettingsFormula("DROPIND");
  ASSERT_NE(nullptr, ordinary);
  CutDropRecord record;
  record.kind = DropKind::Formula;
  record.payload = ordinary;
  // the indicator target lies in the K-line region: the last region's figure is replaced
  pane->ApplyDropData(0, &record);
  EXPECT_EQ("DROPIND", pane->Regions().back().front());
  EXPECT_EQ(2, pane->RegionCount());
  // a formula on the price scale joins the K-line region, and a second drop removes it
  SetIndicatorText("DROPPRICE", "Y:C;");
  CExpression* price = EnsureSettingsFormula("DROPPRICE");
  ASSERT_NE(nullptr, price);
  price->AddStyle(8);
  record.payload = price;
  pane->ApplyDropData(0, &record);
  const std::vector<std::string> first = pane->Regions().front();
  EXPECT_NE(first.end(), std::find(first.begin(), first.end(), "DROPPRICE"));
  pane->ApplyDropData(0, &record);
  const std::vector<std::string> after = pane->Regions().front();
  EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), "DROPPRICE"));
  // records of the other kinds need the view's main frame as their sender
  CutDropRecord foreign;
  foreign.kind = DropKind::Instrument;
  foreign.payload = Stock("AG9999");
  pane->ApplyDropData(static_cast<int>(KLineFigureId::KLine), &foreign);
  EXPECT_EQ(1u, pane->Road().Items().size());
  SetIndicatorText("DROPIND", nullptr);
  SetIndicatorText("DROPPRICE", nullptr);
}

// A formula of a kind other than the technical one, entered in the
// settings' table as the formula library enters it (the guard takes it out).
CExpression* EnterFormula(const char* name, int kind, const char* text) {
  if (!GetPublicData()->GetFormulaTable()) GetPublicData()->RegisterSharedObjects({});
  auto* formula = new CExpression;
  formula->SetName(name);
  formula->m_cKind = static_cast<char>(kind);
  if (formula->SetText(text) != 0) {
    delete formula;
    return nullptr;
  }
  auto* value = new CExpValue(formula);
  if (!AddExpression(GetPublicData()->GetFormulaTable(), name, value)) {
    delete value;
    return nullptr;
  }
  return GetPublicData()->GetExpression(name, kind);
}

// A trading system's indication and the coloured bars are drawn over the
// prices, bound to their own kind; picking the indication shown a second
// time takes it away, another trading system takes its place, and 删除指示
// removes them both.
TEST_F(TechCommandsTest, AnIndicationPickedAgainIsTakenAwayAndAnotherOfItsKindTakesItsPlace) {
  Make(60, 3);
  CExpression* system = EnterFormula("SYSONE", 4, "ENTERLONG:CROSS(C,MA(C,5));EXITLONG:CROSS(MA(C,5),C);");
  CExpression* other = EnterFormula("SYSTWO", 4, "ENTERLONG:C>O;EXITLONG:C<O;");
  CExpression* colours = EnterFormula("BARSUP", 8, "C>O;");
  ASSERT_TRUE(system && other && colours);
  auto pick = [&](CExpression* formula) {
    CutDropRecord record;
    record.kind = DropKind::Formula;
    record.payload = formula;
    pane->ApplyDropData(4099, &record);
  };
  auto prices = [&] { return pane->Regions().front(); };
  auto below = [&] {
    FigureList regions = pane->Regions();
    regions.erase(regions.begin());
    return regions;
  };
  const std::vector<std::string> before = prices();
  const FigureList rest = below();
  auto with = [&](std::vector<std::string> names) {
    std::vector<std::string> all = before;
    all.insert(all.end(), names.begin(), names.end());
    return all;
  };
  pick(system);
  ASSERT_EQ(with({"SYSONE"}), prices());
  CDrawTechKLine* shown = pane->FindFigureByName("SYSONE");
  EXPECT_EQ(4, pane->IndicatorOf(shown)->GetKind());
  EXPECT_EQ(system, pane->IndicatorOf(shown)->GetExpression());
  // its signals, calculated over the bars
  const auto& lines = pane->IndicatorOf(shown)->Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("ENTERLONG", lines[0].name);
  EXPECT_EQ("EXITLONG", lines[1].name);
  EXPECT_EQ(60u, lines[0].values.size());
  pick(colours);
  EXPECT_EQ(with({"SYSONE", "BARSUP"}), prices());
  EXPECT_EQ(8, pane->IndicatorOf(pane->FindFigureByName("BARSUP"))->GetKind());
  pick(system);
  EXPECT_EQ(with({"BARSUP"}), prices()) << "the same indication again is taken away";
  pick(system);
  pick(other);
  EXPECT_EQ(with({"BARSUP", "SYSTWO"}), prices()) << "another trading system replaces the one shown";
  EXPECT_EQ(other, pane->IndicatorOf(pane->FindFigureByName("SYSTWO"))->GetExpression());
  EXPECT_EQ(rest, below()) << "the regions under the prices keep their figures";
  EXPECT_EQ(1, pane->RegionHasIndicatorFlag(4 | 8, -100));
  pane->OnCommand(KLineCommand::DeleteSignals, &view);
  EXPECT_EQ(before, prices());
}

// Bars in a six-day rhythm: day 0 rises by 10, day 3 falls by 30, the
// others fall by 10; each bar's wicks reach 40 beyond its body.
std::vector<KLineBar> RhythmBars(int n) {
  std::vector<KLineBar> bars = Days(n);
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[static_cast<size_t>(i)];
    bar.close = 5000 + 10 * (i % 6);
    bar.open = i % 6 == 0 ? bar.close - 10 : i % 6 == 3 ? bar.close + 30 : bar.close + 10;
    bar.high = std::max(bar.open, bar.close) + 40;
    bar.low = std::min(bar.open, bar.close) - 40;
  }
  return bars;
}

// The page records keep each figure's formula with its kind: in the pane's
// archive a figure is int32 1, its name, its formula's kind and its object
// id; in the page setting's block its kind and its 32-byte name. A page read
// back binds a trading system, coloured bars and a selection to their own
// kinds again, which calculate their signals; a kind the record cannot hold
// reads as a technical formula.
TEST_F(TechCommandsTest, ThePageRecordsKeepEachIndicationsKindAndBringItBackBound) {
  Make(60, 3);
  CExpression* system = EnterFormula("SYSONE", 4, "ENTERLONG:C>O;EXITLONG:O-C>(H-O)*2/5;");
  CExpression* colours = EnterFormula("BARSUP", 8, "C>O;");
  CExpression* selection = EnterFormula("XGUP", 2, "C>O;");
  ASSERT_TRUE(system && colours && selection);
  for (CExpression* formula : {system, colours, selection}) {
    CutDropRecord record;
    record.kind = DropKind::Formula;
    record.payload = formula;
    pane->ApplyDropData(4099, &record);
  }
  ASSERT_EQ((std::vector<std::string>{"KLINE", "MA", "净值", "SYSONE", "BARSUP", "XGUP"}), pane->Regions().front());
  CMemFile file;
  {
    CArchive store(&file, CArchive::store);
    pane->Serialize(store);
  }
  const ULONGLONG length = file.GetLength();
  BYTE* bytes = file.Detach();
  const std::vector<uint8_t> stored(bytes, bytes + length);
  free(bytes);
  auto entry = [](int32_t kind, const std::string& name, uint32_t id) {
    std::vector<uint8_t> bytes{1, 0, 0, 0, static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    for (uint32_t word : {static_cast<uint32_t>(kind), id})
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
    return bytes;
  };
  const struct {
    const char* name;
    int32_t kind;
  } figures[] = {{"KLINE", 1}, {"MA", 1}, {"SYSONE", 4}, {"BARSUP", 8}, {"XGUP", 2}};
  for (const auto& f : figures) {
    const std::vector<uint8_t> expected = entry(f.kind, f.name, pane->FindFigureByName(f.name)->GetObjectID());
    EXPECT_EQ(4u + 1 + strlen(f.name) + 4 + 4, expected.size());
    EXPECT_NE(stored.end(), std::search(stored.begin(), stored.end(), expected.begin(), expected.end())) << f.name;
  }
  // the page setting's block: the trading system's 36 bytes
  std::vector<uint8_t> record(KLinePageBlock::RecordSize, 0xEE);
  pane->GetPageSetting(record.data(), 0);
  EXPECT_EQ(36u, sizeof(KLinePageEntry));
  std::vector<uint8_t> block(36, 0);
  block[0] = 4;
  memcpy(&block[4], "SYSONE", 6);
  const uint8_t* list = record.data() + KLinePageBlock::At + KLinePageBlock::List;
  EXPECT_TRUE(std::equal(block.begin(), block.end(), list + 4 + 3 * 36)) << "after KLINE, MA and 净值";
  int32_t kind = 0;
  memcpy(&kind, list + 4 + 4 * 36, 4);
  EXPECT_EQ(8, kind);
  memcpy(&kind, list + 4 + 5 * 36, 4);
  EXPECT_EQ(2, kind);

  auto load = [&](const std::vector<uint8_t>& bytes, CCutTechAnalysis& into) {
    CMemFile in(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive archive(&in, CArchive::load);
    into.Serialize(archive);
    into.SetKLineData(RhythmBars(60));
  };
  CCutTechAnalysis loaded;
  load(stored, loaded);
  EXPECT_EQ(pane->Regions(), loaded.Regions());
  const struct {
    const char* name;
    int kind;
    CExpression* formula;
    size_t lines;
  } kinds[] = {{"SYSONE", 4, system, 2}, {"BARSUP", 8, colours, 1}, {"XGUP", 2, selection, 1}};
  for (const auto& k : kinds) {
    CTechAnalysisObj* indicator = loaded.IndicatorOf(loaded.FindFigureByName(k.name));
    ASSERT_TRUE(indicator) << k.name;
    EXPECT_EQ(k.kind, indicator->GetKind()) << k.name;
    EXPECT_EQ(k.formula, indicator->GetExpression()) << k.name;
    ASSERT_EQ(k.lines, indicator->Lines().size()) << k.name;
    const std::vector<int32_t>& values = indicator->Lines().front().values;
    ASSERT_EQ(60u, values.size()) << k.name;
    EXPECT_NE(0, values[6]) << k.name << ": bar 6 rises";
    EXPECT_EQ(0, values[7]) << k.name;
  }
  EXPECT_EQ(1, loaded.RegionHasIndicatorFlag(4 | 8, -100));
  // a kind no formula has reads as a technical one
  std::vector<uint8_t> damaged = stored;
  const std::vector<uint8_t> system4 = entry(4, "SYSONE", pane->FindFigureByName("SYSONE")->GetObjectID());
  const auto at = std::search(damaged.begin(), damaged.end(), system4.begin(), system4.end());
  ASSERT_NE(damaged.end(), at);
  at[4 + 1 + 6] = 3;
  CCutTechAnalysis odd;
  load(damaged, odd);
  ASSERT_TRUE(odd.IndicatorOf(odd.FindFigureByName("SYSONE")));
  EXPECT_EQ(1, odd.IndicatorOf(odd.FindFigureByName("SYSONE"))->GetKind());
  EXPECT_EQ(loaded.Regions(), odd.Regions()) << "nothing else is lost";
}

// The price bars under the pane's indications, drawn on a black picture:
// a trading system puts icon 24 under a bar of its entry signal and icon 84
// over a bar of its exit ("EXITLONG"), each with its word; a selection puts
// icon 22 under its bars; coloured bars draw the bars of their formula in
// its colour and the others in the falling bars' pen. The indications' own
// figures draw no lines, and a hidden one marks nothing.
TEST_F(TechCommandsTest, ThePriceBarsCarryTheMarksAndColoursOfThePanesIndications) {
  SquareImages images;
  if (!images.Made()) GTEST_SKIP() << "the program's image list is loaded";
  Make(60, 2);
  pane->SetKLineData(RhythmBars(60));
  const std::vector<KLineBar> bars = RhythmBars(60);
  CDrawTechKLine* price = pane->GetMainFigure();
  const COLORREF rising = RGB(255, 60, 60), falling = RGB(0, 255, 230);
  auto pick = [&](CExpression* formula) {
    CutDropRecord record;
    record.kind = DropKind::Formula;
    record.payload = formula;
    pane->ApplyDropData(4099, &record);
    return pane->FindFigureByName(formula->GetName());
  };
  struct Picture {
    std::unique_ptr<MemorySurface> surface;
    double hi = 0, lo = 0;
  };
  auto draw = [&](CDrawTechKLine* figure) {
    Picture picture;
    picture.surface = std::make_unique<MemorySurface>(600, 400, RGB(0, 0, 0));
    EXPECT_TRUE(price->DrawnRange(picture.hi, picture.lo));
    figure->Draw(&picture.surface->dc(), RECT{0, 0, 600, 400});
    return picture;
  };
  auto x = [&](int bar) { return static_cast<int>(price->XOfBar(bar)); };
  auto row = [&](const Picture& p, int value) { return price->YOfValue(value, p.hi, p.lo); };
  // the last page's first bars of each kind of day
  const int first = price->FirstShown() + (6 - price->FirstShown() % 6) % 6;
  const int up = first + 6, down = first + 9, flat = first + 7;
  ASSERT_LT(down, price->DrawEnd());

  // nothing marked before an indication comes
  Picture plain = draw(price);
  EXPECT_NE(SquareImages::Of(24), plain.surface->Pixel(x(up) + 2, row(plain, bars[up].low) + 10));
  EXPECT_EQ(rising, plain.surface->Pixel(x(up), row(plain, bars[up].high) + 3));

  CExpression* system = EnterFormula("SYSMARK", 4, "ENTERLONG:C>O;EXITLONG:O-C>(H-O)*2/5;");
  ASSERT_TRUE(system);
  CDrawTechKLine* systemFigure = pick(system);
  ASSERT_TRUE(systemFigure);
  Picture marked = draw(price);
  const COLORREF entry = CTechAnalysisObj::LineColour(0);
  CTechAnalysisObj* signals = pane->IndicatorOf(systemFigure);
  const COLORREF enterColour = signals->Lines()[0].colour != CLR_INVALID ? signals->Lines()[0].colour : entry;
  EXPECT_EQ(SquareImages::Of(24), marked.surface->Pixel(x(up) + 2, row(marked, bars[up].low) + 10)) << "a buy";
  EXPECT_EQ(SquareImages::Of(84), marked.surface->Pixel(x(down) - 1, row(marked, bars[down].high) - 9)) << "a sell";
  for (int bar : {up, flat}) {
    EXPECT_NE(SquareImages::Of(84), marked.surface->Pixel(x(bar) - 1, row(marked, bars[bar].high) - 9)) << bar;
  }
  for (int bar : {down, flat}) {
    EXPECT_NE(SquareImages::Of(24), marked.surface->Pixel(x(bar) + 2, row(marked, bars[bar].low) + 10)) << bar;
  }
  // the word "买" under the icon, in the entry line's colour (its strokes'
  // cores; their edges are blended with the black)
  auto near = [](COLORREF pixel, COLORREF colour) {
    return std::abs(GetRValue(pixel) - GetRValue(colour)) < 64 && std::abs(GetGValue(pixel) - GetGValue(colour)) < 64 &&
           std::abs(GetBValue(pixel) - GetBValue(colour)) < 64;
  };
  int word = 0;
  const int wordTop = row(marked, bars[up].low) + 19;
  for (int wx = x(up) - 6; wx < x(up) + 10; ++wx)
    for (int wy = wordTop; wy < wordTop + 16; ++wy) word += near(marked.surface->Pixel(wx, wy), enterColour);
  EXPECT_GT(word, 3) << "the buy word";
  EXPECT_EQ(rising, marked.surface->Pixel(x(up), row(marked, bars[up].high) + 3)) << "the bars keep their colours";
  // the trading system's own figure draws no line of its signals
  Picture own = draw(systemFigure);
  const RECT plot = price->PlotRect();
  int drawn = 0;
  for (int px = plot.left + 1; px < plot.right - 1; ++px)
    for (int py = plot.bottom - 3; py <= plot.bottom; ++py) drawn += own.surface->Pixel(px, py) == enterColour;
  EXPECT_EQ(0, drawn);
  // hidden, it marks nothing
  systemFigure->Show(0, nullptr);
  Picture hidden = draw(price);
  EXPECT_NE(SquareImages::Of(24), hidden.surface->Pixel(x(up) + 2, row(hidden, bars[up].low) + 10));
  systemFigure->Show(1, nullptr);

  CExpression* selection = EnterFormula("XGMARK", 2, "C>O;");
  ASSERT_TRUE(selection);
  pick(selection);
  Picture selected = draw(price);
  EXPECT_EQ(SquareImages::Of(22), selected.surface->Pixel(x(up) + 7, row(selected, bars[up].low) + 9));
  EXPECT_NE(SquareImages::Of(22), selected.surface->Pixel(x(down) + 7, row(selected, bars[down].low) + 9));
  pane->OnCommand(KLineCommand::DeleteSignals, &view);

  // coloured bars: the wick of each bar, just below its high
  const struct {
    const char* formula;
    int bar;
    bool coloured;
    COLORREF otherwise;
  } cases[] = {
      {"WCUP", up, true, rising},
      {"WCUP", down, false, falling},
      {"WCDOWN", down, true, falling},
      {"WCDOWN", up, false, falling},  // drawn in the falling pen
  };
  ASSERT_TRUE(EnterFormula("WCUP", 8, "C>O;"));
  ASSERT_TRUE(EnterFormula("WCDOWN", 8, "O-C>(H-O)*2/5;"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " bar " + std::to_string(c.bar));
    CExpression* bright = GetPublicData()->GetExpression(c.formula, 8);
    ASSERT_TRUE(bright);
    CDrawTechKLine* figure = pick(bright);
    ASSERT_TRUE(figure);
    const IndicatorLine& line = pane->IndicatorOf(figure)->Lines().front();
    const COLORREF colour = line.colour != CLR_INVALID ? line.colour : CTechAnalysisObj::LineColour(0);
    Picture picture = draw(price);
    EXPECT_EQ(c.coloured ? colour : c.otherwise, picture.surface->Pixel(x(c.bar), row(picture, bars[c.bar].high) + 3));
    pane->OnCommand(KLineCommand::DeleteSignals, &view);
  }
}

// A formula dropped onto the volume figure takes its place there; the date
// band and the crosshair's reach stay with the last region.
TEST_F(TechCommandsTest, AFormulaDroppedOnTheVolumeFigureLeavesTheDateBandUnderTheLastRegion) {
  Make(60, 3);
  SetIndicatorText("DROPIND", "X:C;");
  CExpression* formula = EnsureSettingsFormula("DROPIND");
  ASSERT_NE(nullptr, formula);
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  CDrawTechKLine* bottom = pane->GetIndicatorFigure();
  ASSERT_EQ(pane->FindFigureByName("MACD"), bottom);
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  const std::vector<int> before = pane->DrawTimeAxis(&dc);
  ASSERT_FALSE(before.empty());
  CutDropRecord record;
  record.kind = DropKind::Formula;
  record.payload = formula;
  pane->ApplyDropData(0, &record);  // the indicator target: the first figure under the bars
  EXPECT_EQ("DROPIND", pane->FigureName(volume));
  EXPECT_EQ("DROPIND", pane->Regions()[1].front());
  EXPECT_EQ(bottom, pane->GetIndicatorFigure());
  EXPECT_EQ(before, pane->DrawTimeAxis(&dc)) << "the dates under the last region";
  ::DeleteDC(dc.Detach());
  SetIndicatorText("DROPIND", nullptr);
}

TEST_F(TechCommandsTest, TheCrosshairIsAnInvertedPairOfLinesThatMovesWithTheCursorBar) {
  Make();
  EXPECT_EQ(1, pane->ToggleCrossCursor(&view));
  EXPECT_TRUE(GetPublicData()->chartFlags & KLineCross::Mode);
  EXPECT_EQ(1, pane->CursorMode());
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int y = (kline->PlotRect().top + kline->PlotRect().bottom) / 2;
  pane->MoveCursorTo(10, y);
  EXPECT_EQ(10, pane->GetCursorIndex());
  for (CDrawTechKLine* figure : pane->Figures()) EXPECT_EQ(10, figure->CursorIndex());
  EXPECT_FALSE(pane->InfoLines().empty());
  // the same bar: only the horizontal line moves
  kline->SetCursorIndex(3);
  pane->MoveCursorTo(10, y + 5);
  EXPECT_EQ(y + 5, pane->CrossY());
  EXPECT_EQ(3, kline->CursorIndex()) << "the figures' cursors are not moved";
  // y is kept inside the plots
  pane->MoveCursorTo(11, -500 + 1);
  EXPECT_EQ(kline->PlotRect().top + 1, pane->CrossY());

  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(600, 400, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  pane->MoveCursorTo(11, y);
  dc.FillSolidRect(0, 0, 600, 400, RGB(0, 0, 0));
  PlatformTakeRecords(recorder);
  pane->DrawCrossCursor(&dc);
  std::vector<GdiRecord> lines;
  for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(recorder), "LineTo"))
    if (record.rop2 == R2_XORPEN) lines.push_back(record);
  ASSERT_EQ(2u, lines.size());
  const ColorProperty* item = GetPublicData()->GetColorItem(55);
  EXPECT_EQ(item ? item->colour : RGB(255, 255, 255), lines[0].penColor);
  const int x = static_cast<int>(kline->XOfBar(11));
  EXPECT_NE(RGB(0, 0, 0), GetPixel(recorder, x, y + 20) & 0xFFFFFF);
  pane->DrawCrossCursor(&dc);
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(recorder, x, y + 20) & 0xFFFFFF) << "a second drawing takes it away";
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  DeleteDC(recorder);

  EXPECT_STREQ("2025/01/12", pane->BarTimeText(11)) << "the tip's time of a day bar";
  EXPECT_STREQ("", pane->BarTimeText(60));
  // off again: no crosshair, the cursor mode switched off by the user
  pane->ToggleCrossCursor(&view);
  EXPECT_FALSE(GetPublicData()->chartFlags & KLineCross::Mode);
  EXPECT_EQ(-1, pane->CursorMode());
}

// A view window that paints as the page views do: the whole pane into a
// picture, copied into the part to be painted.
class PaintedView : public CQVView {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return CQVView::WindowProc(message, wParam, lParam);
    CPaintDC paint(this);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, 600, 400);
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 600, 400, RGB(0, 0, 0));
    if (pane) pane->Draw(&memory, RECT{0, 0, 600, 400});
    paint.BitBlt(0, 0, 600, 400, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    return 0;
  }
  // What the window shows now.
  std::vector<COLORREF> Pixels() {
    CClientDC dc(this);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x) pixels.push_back(dc.GetPixel(x, y) & 0xFFFFFF);
    return pixels;
  }
  CCutTechAnalysis* pane = nullptr;
};

// The crosshair moved over the bars, across bars and along one bar, with
// the view painting in between as the tips and the info box ask it to:
// what the window shows afterwards is what a whole repaint shows, one
// crosshair and no lines left where it was.
TEST_F(TechCommandsTest, AMovedCrosshairLeavesNoLinesWhereItWas) {
  PaintedView window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, 0));
  CCutTechAnalysis shown(&window, Stock("AU9999"), 3, 6, 0x24, 0);
  shown.SetRect(RECT{0, 0, 600, 400}, &window);
  shown.SetKLineData(Days(60));
  shown.RecalcLayout(RECT{0, 0, 600, 400}, &window, false);
  window.pane = &shown;
  window.UpdateWindow();
  ASSERT_EQ(1, shown.ToggleCrossCursor(&window));
  window.UpdateWindow();
  const RECT plot = shown.GetMainFigure()->PlotRect();
  const int middle = (plot.top + plot.bottom) / 2;
  const struct {
    int bar, y;
  } moves[] = {{10, middle}, {20, middle + 30}, {20, middle - 20}, {35, middle + 10}, {34, middle + 10}};
  for (const auto& move : moves) {
    shown.MoveCursorTo(move.bar, move.y);
    window.UpdateWindow();
  }
  ASSERT_EQ(34, shown.GetCursorIndex());
  const std::vector<COLORREF> after = window.Pixels();
  window.Invalidate(FALSE);
  window.UpdateWindow();
  const std::vector<COLORREF> repainted = window.Pixels();
  int differing = 0;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != repainted[i]) ++differing;
  EXPECT_EQ(0, differing) << "pixels that differ from a whole repaint";
  // the crosshair is there: its vertical line at the cursor bar
  const int x = static_cast<int>(shown.GetMainFigure()->XOfBar(34));
  EXPECT_NE(RGB(0, 0, 0), repainted[static_cast<size_t>(middle + 40) * 600 + static_cast<size_t>(x)]);
  window.pane = nullptr;
  window.DestroyWindow();
}

TEST_F(TechCommandsTest, TheInfoBoxLinesOfABarAndTheirRowSet) {
  Make();
  uint32_t word = 0;
  EXPECT_TRUE(pane->FormatBarInfo(-1, &word).empty());
  EXPECT_TRUE(pane->FormatBarInfo(60, &word).empty());
  const std::vector<CString> lines = pane->FormatBarInfo(5, &word);
  ASSERT_GE(lines.size(), 9u);
  const KLineBar bar = pane->Working()[5];
  CString date;
  date.Format("%u", bar.date % 1000000u);
  EXPECT_STREQ(date, lines[0]);
  CString close;
  close.Format("%.2f", bar.close / static_cast<double>(pane->PriceUnit()));
  EXPECT_STREQ(close, lines[4]);
  CString change;
  const double previous = pane->Working()[4].close;
  change.Format("%.2f%%", (bar.close - previous) * 100.0 / previous);
  EXPECT_STREQ(change, lines[7]);
  EXPECT_STREQ(" ", lines.back());
  EXPECT_EQ(2052u, word) << "kind 0x6100";
  // the first bar has no previous close: no range line
  EXPECT_EQ(lines.size() - 1, pane->FormatBarInfo(0, &word).size());
  // a day shows as YYMMDD, a minute as MMDDhhmm, with their leading zeros
  const struct {
    uint32_t date;
    const char* shown;
  } dates[] = {{20261220, "261220"},
               {20050107, "050107"},
               {36u * 100000000u + 12201030u, "12201030"},
               {36u * 100000000u + 1050931u, "01050931"}};
  std::vector<KLineBar> bars = Days(2);
  for (const auto& one : dates) {
    bars[1].date = one.date;
    pane->SetKLineData(bars);
    const std::vector<CString> shown = pane->FormatBarInfo(1, &word);
    ASSERT_FALSE(shown.empty()) << one.date;
    EXPECT_STREQ(one.shown, shown[0]) << one.date;
  }
}

// "Compile Update Data" (and "Compile Data" just before it) binds every
// formula anew; another code only redraws.
TEST_F(TechCommandsTest, RecompiledFormulasAreBoundAgainAndTheSnapshotTakesTheBarUnderThePoint) {
  Make();
  auto* macd = dynamic_cast<CTechAnalysisFormula*>(pane->FindFigureByName("MACD")->GetIndicator());
  ASSERT_NE(nullptr, macd);
  const int binds = macd->BindCount();
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);
  pane->Refresh(&view, update + 7, 0);
  EXPECT_EQ(binds, macd->BindCount());
  const int redraws = view.redraws;
  pane->Refresh(&view, update, 0);
  EXPECT_GT(macd->BindCount(), binds);
  EXPECT_GT(view.redraws, redraws);
  pane->Refresh(&view, update - 1, 0);
  EXPECT_GT(macd->BindCount(), binds + 1);

  CCutTechAnalysis::CursorSnapshot record{};
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int x = static_cast<int>(kline->XOfBar(kline->FirstShown() + 3));
  EXPECT_EQ(1, pane->GetCursorSnapshot(0, x, (kline->PlotRect().top + kline->PlotRect().bottom) / 2, &record));
  EXPECT_EQ(pane->Working()[kline->FirstShown() + 3].date, record.bar.date);
  EXPECT_EQ(0, memcmp(record.code.code, "AU9999", 6));
  EXPECT_EQ(6, record.period);
  EXPECT_FALSE(pane->IsMarketKind3());
  const uint64_t flags = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags &= ~0xC0000ull;
  EXPECT_FALSE(pane->IsForwardExRights()) << "no automatic ex-rights in the options";
  EXPECT_FALSE(pane->IsBackwardExRights());
  GetPublicData()->chartFlags = flags;
  EXPECT_STREQ(Stock("AU9999")->GetName(), pane->GetItemStockName(0));
  EXPECT_STREQ("", pane->GetItemStockName(3));
}

// The formula library renames a formula of the settings' table in place and
// takes a deleted one out of it before freeing it: the figure calculating
// it shows the new name, and lets go of a formula no longer there, told or
// not.
TEST_F(TechCommandsTest, AFigureFollowsItsFormulaRenamedAndLetsGoOfItTakenOutOfTheTable) {
  Make(60, 3);
  CExpression* formula = EnterFormula("RENAMEME", 1, "A:MA(C,3);");
  ASSERT_NE(nullptr, formula);
  CutDropRecord record;
  record.kind = DropKind::Formula;
  record.payload = formula;
  pane->ApplyDropData(0, &record);
  ASSERT_NE(nullptr, pane->FindFigureByName("RENAMEME"));
  CMapVariabile* table = GetPublicData()->GetFormulaTable();
  CValue* value = nullptr;
  ASSERT_TRUE(LookupExpression(table, "RENAMEME", 1, value));
  auto lines = [&](const char* name) {
    CTechAnalysisObj* indicator = pane->IndicatorOf(pane->FindFigureByName(name));
    return indicator ? indicator->Lines().size() : size_t(99);
  };
  pane->SetKLineData(Days(60));
  ASSERT_EQ(1u, lines("RENAMEME"));
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);

  ASSERT_EQ(CExpValue::RENAME_DONE, static_cast<CExpValue*>(value)->Rename("RENAMED", table));
  // another formula's notice, or a record that is no formula, renames nothing
  CExpression* other = EnterFormula("OTHERONE", 1, "B:C;");
  pane->Refresh(&view, update, reinterpret_cast<LPARAM>(other));
  std::vector<KLineBar> records = Days(2);
  pane->Refresh(&view, update, reinterpret_cast<LPARAM>(records.data()));
  EXPECT_NE(nullptr, pane->FindFigureByName("RENAMEME"));
  pane->Refresh(&view, update, reinterpret_cast<LPARAM>(formula));
  EXPECT_EQ(nullptr, pane->FindFigureByName("RENAMEME"));
  ASSERT_NE(nullptr, pane->FindFigureByName("RENAMED"));
  const std::vector<TitleItem> title = pane->TitleItemsOf(pane->FindFigureByName("RENAMED"));
  ASSERT_FALSE(title.empty());
  EXPECT_STREQ("RENAMED", title.front().text);
  pane->SetKLineData(Days(60));
  EXPECT_EQ(1u, lines("RENAMED")) << "still calculated";

  // taken out of the table without a word: the next calculation finds no
  // formula of the name and draws none (the value stays allocated, as the
  // table guard keeps it)
  table->RemoveKey(table->GetKeyByValue(value));
  table->RemoveFromOrder(value);
  pane->SetKLineData(Days(60));
  EXPECT_EQ(0u, lines("RENAMED"));
  EXPECT_EQ(nullptr, pane->IndicatorOf(pane->FindFigureByName("RENAMED"))->GetExpression());
  delete value;
}

// A zoom box maker of the test: a plain object with a picture of its size.
class TestZoomMaker : public ZoomBoxMaker {
 public:
  CQVDrawObj* MakeZoomBox(const RECT& rect) override {
    made.push_back(rect);
    return new CQVDrawObj(rect);
  }
  CBitmap* ZoomBoxPicture(CQVDrawObj* box, CQVView*, bool create) override {
    if (create || !picture.GetSafeHandle()) {
      RECT rect{};
      box->GetRect(rect);
      picture.DeleteObject();
      CDC screen;
      screen.CreateCompatibleDC(nullptr);
      picture.CreateBitmap(rect.right - rect.left, rect.bottom - rect.top, 1, 32, nullptr);
    }
    return &picture;
  }
  void RefreshZoomBox(CQVDrawObj*, CQVView*) override { ++refreshes; }
  std::vector<RECT> made;
  CBitmap picture;
  int refreshes = 0;
};

TEST_F(TechCommandsTest, TheZoomBoxShowsTheMagnifiedBarsOnlyWhileTheBarsAreNarrow) {
  Make(400);
  EXPECT_EQ(nullptr, pane->ShowZoomBox(false)) << "no maker";
  TestZoomMaker maker;
  SetZoomBoxMaker(&maker);
  for (int i = 0; i < 20; ++i) pane->HandleCommand(VK_DOWN, 0, 0);
  ASSERT_LE(pane->GetMainFigure()->Pitch(), 3.0f);
  pane->ToggleCrossCursor(&view);
  ASSERT_NE(nullptr, pane->ZoomBox());
  ASSERT_EQ(1u, maker.made.size());
  const RECT chart = view.GetChartRect();
  EXPECT_EQ(chart.left + 77, maker.made[0].left);
  EXPECT_EQ(chart.top + 21, maker.made[0].top);
  EXPECT_EQ(150, maker.made[0].right - maker.made[0].left);
  EXPECT_EQ(120, maker.made[0].bottom - maker.made[0].top);
  EXPECT_TRUE(pane->ZoomBox()->IsVisible());
  // the cursor bar drawn into the picture, shown again
  CDrawTechKLine* kline = pane->GetMainFigure();
  pane->MoveCursorTo(200, (kline->PlotRect().top + kline->PlotRect().bottom) / 2);
  EXPECT_GE(maker.refreshes, 1);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&maker.picture);
  // the column of the dotted yellow line through the cursor bar, and bars
  int marked = 0, column = -1, drawn = 0;
  for (int x = 0; x < 150; ++x) {
    int here = 0;
    for (int y = 0; y < 120; ++y) {
      const COLORREF pixel = memory.GetPixel(x, y) & 0xFFFFFF;
      here += pixel == RGB(255, 255, 0) ? 1 : 0;
      drawn += pixel == RGB(255, 60, 60) || pixel == RGB(0, 255, 230) ? 1 : 0;
    }
    if (here > marked) marked = here, column = x;
  }
  memory.SelectObject(old);
  EXPECT_GT(marked, 20) << column;
  EXPECT_GT(drawn, 50) << "the bars around it";
  // wider bars hide it
  for (int i = 0; i < 20; ++i) pane->HandleCommand(VK_UP, 0, 0);
  pane->PlaceInfoBox(1, 0, 0, 0, 0);
  EXPECT_FALSE(pane->ZoomBox()->IsVisible());
  pane.reset();
  SetZoomBoxMaker(nullptr);
}

// The zoom box's lower third magnifies the volume figure: the figure that
// shows "VOL", wherever the indicator keys or a drop have put it, and none
// when no figure shows it.
TEST_F(TechCommandsTest, TheZoomBoxMagnifiesTheVolumeUnderItsSeparatorWhereverTheVolumeIsShown) {
  Make(400);
  TestZoomMaker maker;
  SetZoomBoxMaker(&maker);
  for (int i = 0; i < 20; ++i) pane->HandleCommand(VK_DOWN, 0, 0);
  pane->ToggleCrossCursor(&view);
  ASSERT_NE(nullptr, pane->ZoomBox());
  CDrawTechKLine* kline = pane->GetMainFigure();
  pane->MoveCursorTo(200, (kline->PlotRect().top + kline->PlotRect().bottom) / 2);
  // the separator's row (the cursor's dotted line crosses it) and the pixels under it
  struct Picture {
    int grey = 0;
    std::vector<COLORREF> below;
  };
  auto picture = [&] {
    Picture p;
    EXPECT_EQ(1, pane->DrawZoomBox());
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&maker.picture);
    for (int x = 0; x < 150; ++x) {
      p.grey += (memory.GetPixel(x, 81) & 0xFFFFFF) == RGB(192, 192, 192) ? 1 : 0;
      for (int y = 82; y < 120; ++y) p.below.push_back(memory.GetPixel(x, y) & 0xFFFFFF);
    }
    memory.SelectObject(old);
    return p;
  };
  const Picture volume = picture();
  EXPECT_GE(volume.grey, 140);
  const COLORREF background = volume.below.back();
  EXPECT_GT(std::count_if(volume.below.begin(), volume.below.end(), [&](COLORREF c) { return c != background; }), 100)
      << "the magnified volume";
  CDrawTechKLine* under = pane->FindFigureByName("VOL");
  CDrawTechKLine* bottom = pane->FindFigureByName("MACD");
  // "*" steps the volume figure to the next common indicator: no volume, no separator
  std::vector<std::unique_ptr<CExpValue>> common;
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  for (const char* name : {"MA", "VOL", "MACD"}) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = 1;
    common.emplace_back(new CExpValue(formula));
    CPublicData::CommonIndicatorCallback(common.back().get(), 0, 0, '+');
  }
  EXPECT_EQ(1, pane->CursorKey(VK_MULTIPLY, 1, 0));
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  ASSERT_EQ("MACD", pane->FigureName(under));
  EXPECT_LT(picture().grey, 20);
  // the volume dropped onto the bottom figure: magnified as before
  CutDropRecord record;
  record.kind = DropKind::Formula;
  bottom->SetActive(1);
  record.payload = EnsureSettingsFormula("VOL");
  ASSERT_NE(nullptr, record.payload);
  pane->ApplyDropData(0, &record);
  bottom->SetActive(0);
  ASSERT_EQ("VOL", pane->FigureName(bottom));
  const Picture moved = picture();
  EXPECT_GE(moved.grey, 140);
  EXPECT_TRUE(moved.below == volume.below) << "the volume figure's bars, not the formula's line";
  pane.reset();
  SetZoomBoxMaker(nullptr);
}

}  // namespace techcommands_tests

namespace techcommands_tests {

// "放大" of the range menu zooms into the range the last right drag
// selected (the figure's zoom record); without a selection it does nothing.
TEST_F(TechCommandsTest, ZoomingIntoTheSelectedRangeTakesTheFiguresZoomRecord) {
  Make(200);
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_TRUE(kline);
  EXPECT_EQ(0, pane->OnCommand(KLineCommand::ZoomSelection, &view)) << "nothing selected";
  const int shown = kline->ShownCount();
  kline->zoomRecord.kind = 1;
  kline->zoomRecord.a = 20;
  kline->zoomRecord.b = static_cast<float>(kline->DrawEnd() - 5);
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::ZoomSelection, &view));
  EXPECT_LT(kline->ShownCount(), shown);
  EXPECT_LE(kline->ShownCount(), 22);
}

// A right release names the menu of what lies under it: the period label's
// periods, a value axis's scales with their marks, a
// title's indicator, bar-style or overlay menu; elsewhere the pane's own.
TEST_F(TechCommandsTest, ARightReleaseShowsTheMenuOfTheValueAxisThePeriodLabelOrTheTitle) {
  Make();
  view.answer = 1;
  // the figures' titles are laid out by drawing
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(600, 400, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  pane->Draw(&dc, RECT{0, 0, 600, 400});
  CDrawTechKLine* kline = pane->GetMainFigure();
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  const RECT axis = kline->GetValueAxisRect();
  ASSERT_LT(axis.left, axis.right) << "the price figure has its value axis";
  const POINT onAxis{(axis.left + axis.right) / 2, (axis.top + axis.bottom) / 2};
  EXPECT_EQ(14, kline->HitTestAxisArea(onAxis.x, onAxis.y));
  EXPECT_EQ(0, kline->HitTestAxisArea((kline->PlotRect().left + kline->PlotRect().right) / 2, onAxis.y));

  // the value axis: the scale's item and the flip marked, the reciprocal
  // prices only for the forex
  struct Case {
    UINT command;  // given before the menu (0: none)
    std::vector<UINT> checked;
  } cases[] = {
      {0, {KLineCommand::PlainAxis}},
      {KLineCommand::PercentAxis, {KLineCommand::PercentAxis}},
      {KLineCommand::LogAxis, {KLineCommand::LogAxis}},
      {KLineCommand::GoldenAxis, {KLineCommand::GoldenAxis}},
      {KLineCommand::EqualAxis, {KLineCommand::EqualAxis}},
      {KLineCommand::RatioAxis, {KLineCommand::RatioAxis}},
      {KLineCommand::FlipAxis, {KLineCommand::RatioAxis, KLineCommand::FlipAxis}},
  };
  for (const Case& c : cases) {
    if (c.command) pane->OnCommand(c.command, &view);
    view.menus.clear();
    EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, onAxis.x, onAxis.y, &view, 0)) << c.command;
    ASSERT_EQ(1u, view.menus.size()) << c.command;
    EXPECT_EQ(FigureMenu::ValueAxis, view.menus[0].menu);
    EXPECT_EQ(c.checked, view.menus[0].checked) << c.command;
    EXPECT_EQ(std::vector<UINT>{KLineCommand::Reciprocal}, view.menus[0].removed) << "gold has no reciprocal";
    EXPECT_FALSE(view.menus[0].toMainFrame);
  }
  // the axis commands then change the region of the menu's point
  const RECT volumeAxis = volume->GetValueAxisRect();
  pane->OnRButtonUp(MK_RBUTTON, (volumeAxis.left + volumeAxis.right) / 2, volumeAxis.top + 5, &view, 0);
  pane->OnCommand(KLineCommand::PercentAxis, &view);
  EXPECT_TRUE(volume->IsPercentAxis());

  // the period label: the periods with the current one marked, for either button
  const RECT label = pane->GetPeriodLabelRect();
  ASSERT_LT(label.left, label.right);
  view.menus.clear();
  EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, (label.left + label.right) / 2, (label.top + label.bottom) / 2, &view, 0));
  EXPECT_EQ(1, pane->OnLButtonDown(MK_LBUTTON, (label.left + label.right) / 2, (label.top + label.bottom) / 2, &view));
  ASSERT_EQ(2u, view.menus.size());
  for (const FigureMenuRequest& menu : view.menus) {
    EXPECT_EQ(FigureMenu::Periods, menu.menu);
    EXPECT_FALSE(menu.toMainFrame) << "the periods come back to the view, whose pane takes them";
    EXPECT_EQ(std::vector<UINT>{29860}, menu.checked) << "day bars";
  }
  pane->SetPeriod(2, nullptr, 1);
  EXPECT_EQ(std::vector<UINT>{29856}, pane->PeriodMenu(POINT{}).checked) << "five minutes";

  // a title: the bar styles over the price bars, the indicator menu over
  // an indicator, whose figure becomes the active one
  const RECT volumeTitle = volume->GetTitleRect();
  const RECT klineTitle = kline->GetTitleRect();
  ASSERT_LT(volumeTitle.left, volumeTitle.right);
  ASSERT_LT(klineTitle.left, klineTitle.right);
  view.commands.clear();
  EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, klineTitle.left + 2, klineTitle.top + 2, &view, 0));
  EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, volumeTitle.left + 2, volumeTitle.top + 2, &view, 0));
  EXPECT_EQ((std::vector<UINT>{FigureMenu::BarStyle, FigureMenu::Indicator}), view.commands);
  EXPECT_EQ(volume, pane->ActiveFigure());
  // the plot itself leaves the menu to the view, as a view that shows none
  view.commands.clear();
  EXPECT_EQ(0, pane->OnRButtonUp(MK_RBUTTON, (kline->PlotRect().left + kline->PlotRect().right) / 2,
                                 (kline->PlotRect().top + kline->PlotRect().bottom) / 2, &view, 0));
  view.answer = 0;
  EXPECT_EQ(0, pane->OnRButtonUp(MK_RBUTTON, onAxis.x, onAxis.y, &view, 0)) << "the view showed nothing";
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  DeleteDC(recorder);
}

// A right click on a line study selects it and its release shows the
// line-study menu at the point; the menu's commands (as the view hands
// them to the pane) delete the selected study or all of them. A right
// click beside the studies selects none and leaves the menu to the view.
TEST_F(TechCommandsTest, ARightClickOnALineStudySelectsItAndShowsTheLineStudyMenu) {
  InstallLineStudies();
  Make();
  view.answer = 1;
  CDrawTechKLine* kline = pane->GetMainFigure();
  ASSERT_TRUE(kline);
  const RECT plot = kline->PlotRect();
  const int midY = (plot.top + plot.bottom) / 2;
  auto place = [&](int left) {
    CLineStudy* study = kline->CreateLineStudy(30097, RECT{left, midY - 20, left + 60, midY + 20});
    EXPECT_TRUE(study);
    if (study) kline->lineStudies.push_back(study);
    return study;
  };
  CLineStudy* first = place(plot.left + 20);
  CLineStudy* second = place(plot.left + 200);
  ASSERT_TRUE(first && second);
  // beside them: nothing selected, no line-study menu
  const POINT beside{plot.left + 150, plot.top + 5};
  EXPECT_EQ(0, pane->OnRButtonDown(MK_RBUTTON, beside.x, beside.y, &view, 0));
  EXPECT_EQ(0, pane->OnRButtonUp(MK_RBUTTON, beside.x, beside.y, &view, 0));
  EXPECT_EQ(nullptr, kline->activeLine);
  EXPECT_TRUE(view.menus.empty());
  // on the second study's middle: selected, its menu at the point
  const RECT box = second->GetRect();
  const POINT on{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  pane->OnRButtonDown(MK_RBUTTON, on.x, on.y, &view, 0);
  EXPECT_EQ(second, kline->activeLine);
  EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, on.x, on.y, &view, 0));
  ASSERT_EQ(1u, view.menus.size());
  EXPECT_EQ(FigureMenu::LineStudy, view.menus[0].menu);
  EXPECT_EQ(on.x, view.menus[0].point.x);
  EXPECT_EQ(on.y, view.menus[0].point.y);
  // "删除" (the pane's operation 2) removes the selected one only, "全部删除"
  // (operation 3, forced) the rest
  EXPECT_EQ(1, pane->OnPaneCommand(&view, 2, 0));
  ASSERT_EQ(1u, kline->lineStudies.size());
  EXPECT_EQ(first, kline->lineStudies[0]);
  EXPECT_EQ(1, pane->OnPaneCommand(&view, 3, 1));
  EXPECT_TRUE(kline->lineStudies.empty());
  SetLineStudyFactory(nullptr);
}

// A right drag over a plot: five bars or more zoom into them through the
// pane (the way back on its zoom stack, kept in the figure's one chained
// record), two to four change nothing, a click without a drag is the menu's.
TEST_F(TechCommandsTest, ARightDragZoomsIntoItsRangeThroughThePane) {
  Make(200);
  view.answer = 1;
  CDrawTechKLine* kline = pane->GetMainFigure();
  const RECT plot = kline->PlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  auto xOf = [kline](int slot) { return static_cast<int>(kline->Positions()[slot].x); };
  ASSERT_GT(kline->ShownCount(), 30);
  struct Case {
    int from, to;  // slots of the press and the release
    int answer;    // of the release
    size_t depth;  // of the zoom stack after it
    bool zoomed;
  } cases[] = {
      {5, 5, 0, 0, false},  // a click: the view's own menu
      {5, 6, 1, 0, false},  // from the bar before 5 to 6: two bars, nothing
      {5, 8, 1, 0, false},  // four bars: nothing
      {30, 2, 1, 1, true},  // right to left: from the bar before 30 to 2
  };
  for (const Case& c : cases) {
    const float pitch = kline->Pitch();
    const int cursor = kline->CursorIndex();
    const int first = kline->FirstShown();
    view.commands.clear();
    pane->OnRButtonDown(MK_RBUTTON, xOf(c.from), y, &view, 0);
    EXPECT_EQ(c.answer, pane->OnRButtonUp(0, xOf(c.to), y, &view, 0)) << c.from << "-" << c.to;
    EXPECT_TRUE(view.commands.empty()) << "no figure menu over the plot: " << c.from;
    EXPECT_EQ(c.depth, pane->ZoomDepth()) << c.from << "-" << c.to;
    EXPECT_EQ(c.zoomed, kline->Pitch() != pitch) << c.from << "-" << c.to;
    if (!c.zoomed) continue;
    // the bar before the press's and the release's, in their order
    const int e = std::min(c.from + first - 1, c.to + first), f = std::max(c.from + first - 1, c.to + first);
    EXPECT_EQ(1, kline->zoomRecord.kind);
    EXPECT_EQ(f - e, kline->zoomRecord.a);
    EXPECT_EQ(f, kline->zoomRecord.b);
    ASSERT_NE(nullptr, kline->zoomRecord.next);
    EXPECT_EQ(2, kline->zoomRecord.next->kind);
    EXPECT_EQ(pitch, kline->zoomRecord.next->a);
    EXPECT_EQ(cursor, kline->zoomRecord.next->b);
  }
  // a second range reuses the chained record, again the way back of its own zoom
  const ZoomInAndOutData* chained = kline->zoomRecord.next;
  const float pitch = kline->Pitch();
  const int cursor = kline->CursorIndex();
  ASSERT_GT(kline->ShownCount(), 12);
  pane->OnRButtonDown(MK_RBUTTON, xOf(1), y, &view, 0);
  EXPECT_EQ(1, pane->OnRButtonUp(0, xOf(10), y, &view, 0));
  EXPECT_EQ(10, kline->zoomRecord.a);
  EXPECT_EQ(chained, kline->zoomRecord.next);
  EXPECT_EQ(2, chained->kind);
  EXPECT_EQ(pitch, chained->a);
  EXPECT_EQ(cursor, chained->b);
  EXPECT_EQ(2u, pane->ZoomDepth());
  EXPECT_EQ(1, pane->GoBack());
  EXPECT_EQ(pitch, kline->Pitch()) << "back to the pitch before the second zoom";
  // the framework's drag loop zooms the same way; a range it leaves alone
  // (code 9, a pan step) is not sent
  const uint8_t range = 12, pan = 9;
  EXPECT_EQ(1, kline->OnDragRange(xOf(0), y, xOf(8), y, &pan));
  EXPECT_EQ(1u, pane->ZoomDepth());
  EXPECT_EQ(0, kline->OnDragRange(xOf(0), y, xOf(8), y, nullptr)) << "a rubber band of the selection tool";
  EXPECT_EQ(1u, pane->ZoomDepth());
  EXPECT_EQ(1, kline->OnDragRange(xOf(0), y, xOf(8), y, &range));
  EXPECT_EQ(2u, pane->ZoomDepth());
  // the first move of a right drag in pan mode clears the zoom stack
  kline->ScrollBy(&view, 5, 10);
  EXPECT_EQ(0u, pane->ZoomDepth());
}

// A right drag released with Shift keeps its range for the range menu
// instead of zooming: the menu offers "放大" from five bars on, its zoom
// takes the range, its statistics go to the view with the pane, and its
// copy holds the bars the drag went over.
TEST_F(TechCommandsTest, AShiftedRightDragShowsTheRangeMenuOfItsBars) {
  Make(200);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const RECT plot = kline->PlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  auto xOf = [kline](int slot) { return static_cast<int>(kline->Positions()[slot].x); };
  ASSERT_GT(kline->ShownCount(), 30);
  const int first = kline->FirstShown();
  struct Case {
    int from, to;  // slots of the press and the release
    int answer;    // of the release
    bool menu, zoomItem;
  } cases[] = {
      {5, 5, 0, false, false},  // a click: the view's own menu
      {5, 6, 1, true, false},   // two bars: no zoom into them
      {20, 9, 1, true, true},   // right to left, twelve bars
  };
  for (const Case& c : cases) {
    const float pitch = kline->Pitch();
    view.commands.clear();
    view.menus.clear();
    pane->OnRButtonDown(MK_RBUTTON, xOf(c.from), y, &view, 0);
    EXPECT_EQ(c.answer, pane->OnRButtonUp(MK_SHIFT, xOf(c.to), y, &view, 0)) << c.from << "-" << c.to;
    EXPECT_EQ(0u, pane->ZoomDepth()) << "no zoom: " << c.from;
    EXPECT_EQ(pitch, kline->Pitch());
    ASSERT_EQ(c.menu ? 1u : 0u, view.menus.size()) << c.from;
    if (!c.menu) continue;
    EXPECT_EQ(FigureMenu::Range, view.menus[0].menu);
    EXPECT_EQ(c.zoomItem ? 0u : 1u, view.menus[0].removed.size()) << c.from;
    // the bars from the press's to the release's
    int start = -1, count = -1;
    ASSERT_TRUE(CTechAnalysisObj::RangeOfSelection(kline, start, count));
    EXPECT_EQ(std::min(c.from, c.to) + first, start) << c.from << "-" << c.to;
    EXPECT_EQ(std::abs(c.to - c.from) + 1, count) << c.from << "-" << c.to;
  }
  // the menu's commands: the statistics to the view, the copy, the zoom
  view.commands.clear();
  EXPECT_EQ(1, pane->OnCommand(FigureMenu::RangeStatisticsItem, &view));
  EXPECT_EQ(std::vector<UINT>{FigureMenu::RangeStatisticsItem}, view.commands);
  TrendRangeStats stats;
  stats.startDate = stats.endDate = -1;
  ASSERT_EQ(1, pane->FillRangeStatistics(stats));
  EXPECT_EQ(12, stats.count);
  EXPECT_EQ(static_cast<int32_t>(kline->Bars()[first + 9].date), stats.startDate);
  boxes.clear();
  answer = IDOK;
  EXPECT_EQ(1, pane->OnCommand(FigureMenu::RangeCopyItem, &view));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("已复制" + std::to_string(kline->Bars()[first + 9].date) + "至" +
                std::to_string(kline->Bars()[first + 20].date) + "数据到剪贴板上!",
            boxes[0]);
  EXPECT_EQ(1, pane->OnCommand(FigureMenu::RangeZoomItem, &view));
  EXPECT_EQ(1u, pane->ZoomDepth());
  EXPECT_EQ(first + 9, kline->FirstShown()) << "the range's bars fill the page";
  EXPECT_EQ(12, kline->ShownCount());
}

// A zoom by a pixel delta of a right drag: wider bars always, narrower ones
// only while bars lie beyond the page on the side the zoom uncovers.
TEST_F(TechCommandsTest, ADeltaZoomWidensAlwaysAndNarrowsOnlyWithBarsToUncover) {
  Make(60);
  CDrawTechKLine* kline = pane->GetMainFigure();
  kline->SetChartOptions(0);
  ASSERT_EQ(kline->DataCount(), kline->DrawEnd()) << "the newest bar on the page";
  const float pitch = kline->Pitch();
  ASSERT_GT(pitch, 0);
  // (without right alignment the figure zooms by the negated value)
  kline->ScrollBy(&view, 10, 9);
  EXPECT_EQ(pitch, kline->Pitch()) << "narrower refused: nothing beyond the page";
  EXPECT_EQ(0, kline->zoomRecord.kind);
  kline->ScrollBy(&view, -10, 18);
  EXPECT_GT(kline->Pitch(), pitch) << "wider";
  EXPECT_EQ(3, kline->zoomRecord.kind);
  EXPECT_EQ(10, kline->zoomRecord.a);
  ASSERT_NE(nullptr, kline->zoomRecord.next);
  EXPECT_EQ(4, kline->zoomRecord.next->kind);
  EXPECT_EQ(pitch, kline->zoomRecord.next->a);
  EXPECT_EQ(0u, pane->ZoomDepth()) << "a delta zoom stacks nothing";
  // right-aligned bars with bars before the page narrow
  kline->SetChartOptions(KLineOption::RightAligned);
  kline->ScrollTo(nullptr, 10);
  const float wide = kline->Pitch();
  kline->ScrollBy(&view, -10, 9);
  EXPECT_LT(kline->Pitch(), wide) << "bars before the page uncovered";
}

// The period menu's commands, handed on to the page, turn the pane to
// their period and ask its records; the menu then marks the new period.
TEST_F(TechCommandsTest, ThePeriodCommandsTurnThePaneToTheirPeriod) {
  Make();
  for (UINT command = KLineCommand::FirstPeriod; command <= KLineCommand::LastPeriod; ++command) {
    posts = 0;
    EXPECT_EQ(1, pane->OnCommand(command, &view)) << command;
    EXPECT_EQ(static_cast<int>(command - KLineCommand::FirstPeriod) + 1, pane->PeriodKind()) << command;
    EXPECT_GE(posts, 1) << "the records of the period asked: " << command;
    const FigureMenuRequest menu = pane->PeriodMenu(POINT{});
    EXPECT_EQ(std::vector<UINT>{command}, menu.checked);
    EXPECT_EQ(command == KLineCommand::LastPeriod ? std::vector<UINT>{} : std::vector<UINT>{29864}, menu.removed)
        << "180 minutes are the forex's, or the period shown";
  }
  pane.reset(new CCutTechAnalysis(&view, nullptr, 3, 6, 0x24, 0));
  EXPECT_EQ(0, pane->OnCommand(KLineCommand::FirstPeriod, &view)) << "no instrument";
}

// The forex's value axis offers the reciprocal prices, marked while shown.
TEST_F(TechCommandsTest, TheForexValueAxisOffersAndMarksTheReciprocalPrices) {
  AddTestMarket(0x8100, {TestKind{0x8100, {"EURUSD"}}});
  const CodeInfo key = MakeCode(0x8100, "EURUSD");
  pane.reset(new CCutTechAnalysis(&view, GetStockByCodeInfo(&key, 0), 3, 6, 0x24, 0));
  pane->SetRect(RECT{0, 0, 600, 400}, &view);
  pane->SetKLineData(Days(60));
  pane->RecalcLayout(RECT{0, 0, 600, 400}, &view, false);
  view.answer = 1;
  const RECT axis = pane->GetMainFigure()->GetValueAxisRect();
  for (bool inverse : {false, true}) {
    pane->SetInversePrices(inverse);
    view.menus.clear();
    EXPECT_EQ(1, pane->OnRButtonUp(MK_RBUTTON, (axis.left + axis.right) / 2, axis.top + 5, &view, 0));
    ASSERT_EQ(1u, view.menus.size());
    EXPECT_TRUE(view.menus[0].removed.empty());
    EXPECT_TRUE(pane->PeriodMenu(POINT{}).removed.empty()) << "the forex has 180 minutes";
    const std::vector<UINT>& checked = view.menus[0].checked;
    EXPECT_EQ(inverse, std::find(checked.begin(), checked.end(), KLineCommand::Reciprocal) != checked.end());
  }
}

// Removing a figure: the price figure only when allowed, with the question
// only when asked for, a No keeping the figure.
TEST_F(TechCommandsTest, RemovingAFigureAsksWhenToldAndKeepsThePriceFigure) {
  Make();
  const uint32_t volume = pane->FindFigureByName("VOL")->GetObjectID();
  EXPECT_EQ(0, pane->RemoveFigureById(KLineFigureId::KLine, 0));
  EXPECT_EQ(0, pane->RemoveFigureById(-1, 0));
  EXPECT_EQ(0, pane->RemoveFigureById(0x7777, 0));
  EXPECT_TRUE(boxes.empty());
  answer = IDNO;
  EXPECT_EQ(0, pane->RemoveFigureById(static_cast<int>(volume), 1));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("您真的确定删除？", boxes[0]);
  EXPECT_NE(nullptr, pane->FindFigure(volume));
  answer = IDYES;
  EXPECT_EQ(2, pane->RemoveFigureById(static_cast<int>(volume), 1));
  EXPECT_EQ(nullptr, pane->FindFigure(volume));
  EXPECT_EQ(2u, boxes.size());
  const size_t figures = pane->Figures().size();
  EXPECT_EQ(2, pane->RemoveFigureById(KLineFigureId::KLine, 2)) << "allowed, without a question";
  EXPECT_EQ(figures - 1, pane->Figures().size());
  EXPECT_EQ(2u, boxes.size());
}

// The title of an indicator whose formula has usage notes shows them as
// "NAME 智能提示", once while the mouse stays.
TEST_F(TechCommandsTest, ATitleShowsTheSmartTipOfItsFormulasNotes) {
  Make();
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(600, 400, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  pane->Draw(&dc, RECT{0, 0, 600, 400});
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  const RECT title = volume->GetTitleRect();
  ASSERT_LT(title.left, title.right);
  EXPECT_EQ(0, pane->ShowSmartTip(title.left + 2, title.top + 2)) << "no formula of the settings";
  CExpression* formula = EnsureSettingsFormula("VOL");
  ASSERT_NE(nullptr, formula);
  formula->SetNotes("");
  EXPECT_EQ(0, pane->ShowSmartTip(title.left + 2, title.top + 2)) << "no notes";
  formula->SetNotes("成交量的用法");
  view.tips.clear();
  EXPECT_EQ(1, pane->ShowSmartTip(title.left + 2, title.top + 2));
  EXPECT_EQ(1, pane->ShowSmartTip(title.left + 3, title.top + 2));
  ASSERT_EQ(1u, view.tips.size()) << "once while the mouse stays";
  EXPECT_STREQ("VOL 智能提示", view.tips[0].title);
  EXPECT_STREQ("成交量的用法", view.tips[0].text);
  EXPECT_EQ(0, pane->ShowSmartTip(title.left + 2, volume->PlotRect().bottom - 2)) << "the plot";
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  DeleteDC(recorder);
}

// A main frame whose window takes the indicator commands, each noted with
// the formula it came with; answer 0 leaves 删除 to the pane.
class IndicatorFrame : public CQVBaseMainFrame {
 public:
  CWnd* GetFrameWnd() override { return &window; }
  int OnTechCommand(int command, const char* name, int) override {
    calls.push_back(std::to_string(command) + " " + name);
    return command == KLineCommand::DeleteFigure ? 0 : 1;
  }
  CWnd window;
  std::vector<std::string> calls;
};

// The indicator menu acts on the figure the right press was on: the one
// whose title it hit (an indicator overlaid on the prices too), else the
// one under it, even while another figure's indicator is the active one;
// 删除 removes that figure and no other.
TEST_F(TechCommandsTest, TheIndicatorMenuActsOnTheFigureTheRightPressWasOn) {
  Make();
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(600, 400, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  pane->Draw(&dc, RECT{0, 0, 600, 400});
  view.answer = 1;
  IndicatorFrame frame;
  ASSERT_TRUE(pane->FindFigureByName("MA") && pane->FindFigureByName("VOL") && pane->FindFigureByName("MACD"));
  // a line of MACD was selected before
  pane->FindFigureByName("MACD")->SetActive(1);
  auto press = [&](POINT at) {
    pane->OnRButtonDown(MK_RBUTTON, at.x, at.y, &view, 0);
    pane->OnRButtonUp(0, at.x, at.y, &view, 0);
  };
  auto title = [&](const char* name) {
    const RECT rect = pane->FindFigureByName(name)->GetTitleRect();
    EXPECT_LT(rect.left, rect.right) << name;
    return POINT{rect.left + 2, (rect.top + rect.bottom) / 2};
  };
  auto plot = [&](const char* name) {
    const RECT rect = pane->FindFigureByName(name)->PlotRect();
    return POINT{(rect.left + rect.right) / 2, rect.bottom - 2};
  };
  struct Case {
    const char* pressed;
    POINT at;
  } cases[] = {{"VOL", title("VOL")}, {"MA", title("MA")}, {"MACD", title("MACD")}, {"VOL", plot("VOL")}};
  for (const Case& c : cases) {
    press(c.at);
    frame.calls.clear();
    for (UINT command : {28720u, 28721u, 28723u, 28735u}) EXPECT_EQ(1, pane->OnCommand(command, &view)) << command;
    const std::string name = c.pressed;
    EXPECT_EQ((std::vector<std::string>{"28720 " + name, "28721 " + name, "28723 " + name, "28735 " + name}),
              frame.calls)
        << c.pressed << " at " << c.at.x << "," << c.at.y;
  }
  // 删除 of the volume's menu: the volume goes, MACD stays
  press(title("VOL"));
  frame.calls.clear();
  EXPECT_EQ(1, pane->OnCommand(KLineCommand::DeleteFigure, &view));
  EXPECT_EQ(std::vector<std::string>{"28722 VOL"}, frame.calls);
  EXPECT_EQ(nullptr, pane->FindFigureByName("VOL"));
  EXPECT_NE(nullptr, pane->FindFigureByName("MACD"));
  EXPECT_NE(nullptr, pane->FindFigureByName("MA"));
  EXPECT_EQ(nullptr, pane->SelectedFigure()) << "a removal forgets the pressed figure";
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  DeleteDC(recorder);
}

}  // namespace techcommands_tests

namespace techcommands_tests {

// A drag's steps: the bars follow the mouse on every figure of the pane,
// refused where the page would start before bar 1 or keep fewer than three
// bars; the pan's vertical window moves, zooms and goes back to the page.
TEST_F(TechCommandsTest, DragStepsPanTheFiguresWithinTheirLimitsAndMoveTheVerticalWindow) {
  Make(200);
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int shown = kline->ShownCount();
  ASSERT_GT(shown, 30);
  const RECT plot = kline->PlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  auto xOf = [kline](int slot) { return static_cast<int>(kline->Positions()[slot].x); };
  auto scrollAll = [this](int first) {
    for (CDrawTechKLine* figure : pane->Figures()) figure->ScrollTo(nullptr, first);
  };
  const uint8_t strip = DragCode::BottomStrip;
  struct Case {
    int first;     // before the step
    int from, to;  // slots under the press and the mouse
    int answer;
    int after;  // the first shown bar of every figure
  } cases[] = {
      {100, 20, 15, 1, 105},                        // to the left: newer bars
      {100, 15, 20, 1, 95},                         // to the right: older bars
      {100, 12, 12, 0, 100},                        // within one bar
      {3, 10, 12, 1, 1},                            // to bar 1
      {3, 10, 13, 0, 3},                            // before bar 1: refused
      {200 - shown, shown - 1, 2, 1, 197},          // three bars left on the page
      {200 - shown, shown - 1, 1, 0, 200 - shown},  // two: refused
  };
  for (const Case& c : cases) {
    scrollAll(c.first);
    EXPECT_EQ(c.answer, kline->OnDragStep(1, xOf(c.from), y, xOf(c.to), y, &strip)) << c.first << ": " << c.from;
    for (CDrawTechKLine* figure : pane->Figures())
      EXPECT_EQ(c.after, figure->FirstShown()) << c.first << ": " << c.from << " -> " << c.to;
  }
  scrollAll(100);
  EXPECT_EQ(0, kline->OnDragStep(1, plot.right + 5, y, xOf(3), y, &strip)) << "beside the bars";
  EXPECT_EQ(100, kline->FirstShown());

  // pan mode: the vertical window starts on the page's range and moves with the mouse
  double hi = 0, lo = 0;
  ASSERT_TRUE(kline->DrawnRange(hi, lo));
  const uint8_t on = DragCode::PanOn, off = DragCode::PanEnd, zoom = DragCode::PanStep;
  EXPECT_EQ(1, kline->OnDragStep(2, 0, 0, 0, 0, &on));
  for (CDrawTechKLine* figure : pane->Figures())
    if (figure->GetIndicator()) EXPECT_NE(0, figure->Window().flag) << figure->GetObjectID();
  double panHi = 0, panLo = 0;
  ASSERT_TRUE(kline->DrawnRange(panHi, panLo));
  EXPECT_NEAR(hi, panHi, (hi - lo) / 100);
  EXPECT_NEAR(lo, panLo, (hi - lo) / 100);
  kline->SetChartOptions(0);
  const float low = kline->Window().low, high = kline->Window().high;
  // the mouse up by 10 pixels: lower values come into view; the bars move too
  EXPECT_EQ(1, kline->OnDragStep(1, xOf(20), y, xOf(18), y - 10, nullptr));
  EXPECT_EQ(low - 10, kline->Window().low);
  EXPECT_EQ(high - 10, kline->Window().high);
  EXPECT_EQ(102, kline->FirstShown());
  ASSERT_TRUE(kline->DrawnRange(panHi, panLo));
  EXPECT_LT(panLo, lo);
  // a right drag's step zooms the window: one bound only, the lower
  // unless the chart options name the upper
  kline->SetChartOptions(0);
  EXPECT_EQ(1, kline->OnDragStep(2, xOf(20), y, xOf(20), y - 4, &zoom));
  EXPECT_EQ(low - 14, kline->Window().low);
  EXPECT_EQ(high - 10, kline->Window().high);
  kline->SetChartOptions(KLineOption::PanUpper);
  EXPECT_EQ(1, kline->OnDragStep(2, xOf(20), y, xOf(20), y - 4, &zoom));
  EXPECT_EQ(low - 14, kline->Window().low);
  EXPECT_EQ(high - 14, kline->Window().high);
  // the pan's end: every figure back to its page's range
  EXPECT_EQ(1, kline->OnDragStep(2, 0, 0, 0, 0, &off));
  for (CDrawTechKLine* figure : pane->Figures()) EXPECT_EQ(0, figure->Window().flag) << figure->GetObjectID();
  ASSERT_TRUE(kline->DrawnRange(panHi, panLo));
  EXPECT_EQ(kline->max, panHi);
  EXPECT_EQ(kline->min, panLo);
}

}  // namespace techcommands_tests

namespace techcommands_tests {

// Escape leaves the pan mode (every figure back to its page's range);
// Ctrl+Enter is left to the page view, plain Enter stays the pane's.
TEST_F(TechCommandsTest, EscapeEndsThePanModeAndCtrlEnterIsLeftToTheView) {
  Make(200);
  CDrawTechKLine* kline = pane->GetMainFigure();
  pane->SetView(&view);
  EXPECT_EQ(0, pane->OnKeyDown(VK_ESCAPE, 1, 0, &view)) << "outside the pan mode, nothing to end";
  pane->AddStyle(PanStyle::Mode | PanStyle::Moving);
  const uint8_t on = DragCode::PanOn;
  kline->OnDragStep(2, 0, 0, 0, 0, &on);
  ASSERT_NE(0, kline->Window().flag);
  // a double click puts the window back over the page, still in pan mode
  const RECT plot = kline->PlotRect();
  const int x = (plot.left + plot.right) / 2, y = (plot.top + plot.bottom) / 2;
  const uint8_t up = DragCode::PanStep;
  kline->OnDragStep(2, x, y, x, y - 30, &up);
  const float low = kline->Window().low;
  for (CDrawTechKLine* figure : pane->Figures()) figure->ScrollTo(nullptr, figure->FirstShown() - 20);
  const uint32_t crosshair = GetPublicData()->chartFlags & KLineCross::Mode;
  EXPECT_EQ(1, pane->OnLButtonDblClk(0, x, y, &view));
  EXPECT_EQ(crosshair, GetPublicData()->chartFlags & KLineCross::Mode) << "no crosshair in pan mode";
  EXPECT_NE(0, kline->Window().flag);
  EXPECT_NE(low, kline->Window().low);
  double hi = 0, lo = 0;
  ASSERT_TRUE(kline->DrawnRange(hi, lo));
  EXPECT_NEAR(kline->max, hi, (hi - lo) / 100) << "the new page's range";
  EXPECT_NEAR(kline->min, lo, (hi - lo) / 100);
  EXPECT_EQ(1, pane->OnKeyDown(VK_ESCAPE, 1, 0, &view));
  EXPECT_FALSE(pane->IsStyle(PanStyle::Mode | PanStyle::Moving));
  for (CDrawTechKLine* figure : pane->Figures()) EXPECT_EQ(0, figure->Window().flag) << figure->GetObjectID();

  platform::test::KeyDown(VK_CONTROL);
  platform::test::Pump();
  const int ctrlEnter = pane->OnKeyDown(VK_RETURN, 1, 0, &view);
  platform::test::KeyUp(VK_CONTROL);
  platform::test::Pump();
  EXPECT_EQ(2, ctrlEnter);
  EXPECT_NE(2, pane->OnKeyDown(VK_RETURN, 1, 0, &view));
}

}  // namespace techcommands_tests
