// The data tip of the bar under the mouse: the price bars' read-out by
// market kind (kilograms and open interest of the gold bourse, the amount,
// the change against the bar before and the turnover of the finance data's
// tradable shares), an indicator's line, a trading system's signal, the
// notes of a selection, and the pane's hover that shows it once per text.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/kline/tests/kline_formula_table_guard.h"

namespace datatip_tests {

typedef std::vector<uint8_t> Bytes;
constexpr uint16_t GoldType = 0x6100, FuturesType = 0x4100, StockType = 0x1101;

// An answer of the K-line road: head, count at 16, 32-byte records from 20.
Bytes AnswerBytes(uint8_t serial, uint32_t key, const CodeInfo& code, const std::vector<KLineBar>& bars) {
  Bytes bytes(20 + 32 * bars.size(), 0);
  const uint16_t type = 0x0400;
  const int32_t count = static_cast<int32_t>(bars.size());
  memcpy(bytes.data(), &type, 2);
  bytes[2] = serial;
  memcpy(bytes.data() + 4, &key, 4);
  memcpy(bytes.data() + 8, &code, 8);
  memcpy(bytes.data() + 16, &count, 4);
  for (size_t i = 0; i < bars.size(); ++i) memcpy(bytes.data() + 20 + 32 * i, &bars[i], 32);
  return bytes;
}

// Days from 2026-01-05 on; bar i closes at 5000 + 10 i (bar 3 falls back
// to 5010), opens 5 below, trades 100 + i lots and an amount of 12345 + i.
std::vector<KLineBar> Days(int n) {
  std::vector<KLineBar> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[static_cast<size_t>(i)];
    bar = KLineBar{};
    bar.date = static_cast<uint32_t>(20260105 + i);
    bar.close = i == 3 ? 5010 : 5000 + 10 * i;
    bar.open = bar.close - 5;
    bar.high = bar.close + 20;
    bar.low = bar.open - 20;
    bar.volume = static_cast<uint32_t>(100 + i);
    bar.amount = 12345 + i;
  }
  return bars;
}

class TipView : public CQVView {
 public:
  void RedrawObject(CQVBase*) override {}
  int OnObjectCommand(UINT command, void* argument) override {
    if (command == 30021 && argument) {
      const auto* tip = static_cast<const DataTipInfo*>(argument);
      tips.push_back(std::string(tip->title) + "|" + std::string(tip->text));
      times.push_back(std::string(tip->extra1));
    }
    return CQVView::OnObjectCommand(command, argument);
  }
  std::vector<std::string> tips, times;
};

// Writes the finance file of the Setting folder with a record per code (the
// tradable shares' column 11157 in hundreds) and loads it.
void LoadTradableShares(const std::vector<std::pair<const char*, float>>& codes) {
  constexpr size_t Record = 166;
  std::string bytes(8 + Record * codes.size(), '\0');
  for (size_t k = 0; k < codes.size(); ++k) {
    memcpy(&bytes[8 + Record * k + 4], codes[k].first, strlen(codes[k].first));
    memcpy(&bytes[8 + Record * k + 10 + 8 + 4 * (11157 - 11151)], &codes[k].second, 4);
  }
  std::ofstream(platform::NativePath(GetSettingFilePath("curfinance.fin")), std::ios::binary) << bytes;
  ASSERT_EQ(static_cast<int>(codes.size()), LoadCurFinanceFile(""));
}

// Price lines of a bar with the figure's decimals.
std::string Prices(const KLineBar& bar, double unit, int decimals) {
  char text[256];
  snprintf(text, sizeof text,
           "日   期:  %08u \r\n开   盘: %-10.*lf  \r\n最   高: %-10.*lf  \r\n最   低: %-10.*lf  \r\n"
           "收   盘: %-10.*lf  \r\n",
           bar.date % 100000000u, decimals, bar.open / unit, decimals, bar.high / unit, decimals, bar.low / unit,
           decimals, bar.close / unit);
  return text;
}

// Lines of a trading system or an indicator drawn by a test.
class LinesObject : public CTechAnalysisObj {
 public:
  LinesObject(int kind, const CExpression* formula) : kind_(kind), formula_(formula) {}
  int GetKind() const override { return kind_; }
  const CExpression* GetExpression() const override { return formula_; }

 private:
  int kind_;
  const CExpression* formula_;
};

class DataTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formulas = std::make_unique<KLineFormulaTableGuard>();
    folder = std::make_unique<ChartTestFolder>();
    AddTestMarket(0x6100, {TestKind{GoldType, {"AU9999", "AG9999", "AUTD"}}});
    AddTestMarket(0x4100, {TestKind{FuturesType, {"CU2601"}}});
    AddTestMarket(0x1100, {TestKind{StockType, {"600000", "600001"}}});
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
  }
  void TearDown() override {
    GetKLineHost().postRequests = nullptr;
    pane.reset();
    ClearFinanceTable(true);
    formulas.reset();
    folder.reset();
  }
  CCutTechAnalysis* Make(uint16_t type, const char* code, const std::vector<KLineBar>& bars) {
    const CodeInfo key = MakeCode(type, code);
    pane.reset(new CCutTechAnalysis(&view, GetStockByCodeInfo(&key, 0), 3, 6, 0x24, 0));
    pane->SetRect(RECT{0, 0, 600, 400}, &view);
    const Bytes answer = AnswerBytes(pane->LastSerial(), pane->Road().Key(), pane->GetStock()->codeInfo, bars);
    pane->TakeAnswer(answer.data(), answer.size(), &view);
    return pane.get();
  }
  // The middle of bar i's body in the price figure.
  POINT BodyOf(const CDrawTechKLine* kline, int i) const {
    const KLineBar& bar = kline->Bars()[i];
    return kline->PointOfValue(i, (bar.open + bar.close) / 2.0);
  }

  std::unique_ptr<KLineFormulaTableGuard> formulas;
  std::unique_ptr<ChartTestFolder> folder;
  TipView view;
  std::unique_ptr<CCutTechAnalysis> pane;
};

// The price bars by market kind: the gold bourse's volume in kilograms by
// the contract's lot weight, its spot contracts' amount and the deferred
// contracts' open interest in the amount field; every other instrument its
// volume and amount; then the change against the bar before and the
// turnover, empty without tradable shares.
TEST_F(DataTipTest, ThePriceBarsReadOutTheirBarByMarketKind) {
  LoadTradableShares({{"600000", 20.0f}});  // 2000 shares
  const std::vector<KLineBar> bars = Days(12);
  struct Case {
    uint16_t type;
    const char* code;
    std::string trade;  // the volume and amount lines of bar 5
    std::string turnover;
  } cases[] = {
      {GoldType, "AU9999", "成交量(公斤): 10  \r\n成交额(万): 1235.00     \r\n", ""},
      {GoldType, "AG9999", "成交量(公斤): 1  \r\n成交额(万): 1235.00     \r\n", ""},
      {GoldType, "AUTD", "成交量(公斤): 105  \r\n持仓量: 12350  \r\n", ""},
      // (the futures' prices have no decimals)
      {FuturesType, "CU2601", "成交量: 105  \r\n成交额(万): 1235        \r\n", ""},
      {StockType, "600000", "成交量: 105  \r\n成交额(万): 1235.00     \r\n", "5.250%"},
  };
  for (const Case& c : cases) {
    Make(c.type, c.code, bars);
    CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
    ASSERT_TRUE(kline) << c.code;
    DataTipInfo tip;
    ASSERT_EQ(1, kline->GetDataTip(tip, 5, BodyOf(kline, 5))) << c.code;
    const std::string expected = Prices(kline->Bars()[5], kline->priceUnit, kline->decimals) + c.trade +
                                 "涨跌幅: +0.20%  \r\n换手率: " + c.turnover + "  ";
    EXPECT_EQ(expected, std::string(tip.text)) << c.code;
    EXPECT_EQ(std::string(kline->GetIndicator() ? static_cast<CTechAnalysisObj*>(kline->GetIndicator())->GetName()
                                                : std::string()),
              std::string(tip.title))
        << c.code;
    EXPECT_EQ("20260110", std::string(tip.extra1)) << c.code;
  }
}

// An overlaid share's bars give its own volume against its own tradable
// shares, not the main instrument's.
TEST_F(DataTipTest, AnOverlaysTurnoverIsOfItsOwnShares) {
  LoadTradableShares({{"600000", 20.0f}, {"600001", 5.0f}});  // 2000 and 500 shares
  const std::vector<KLineBar> bars = Days(12);
  Make(StockType, "600000", bars);
  const CodeInfo other = MakeCode(StockType, "600001");
  CDrawTechKLine* overlay = pane->AddOverlay(GetStockByCodeInfo(&other, 0));
  ASSERT_TRUE(overlay);
  std::vector<KLineBar> theirs = bars;
  for (KLineBar& bar : theirs) bar.volume *= 2;
  const Bytes answer = AnswerBytes(pane->LastSerial(), pane->Road().Key(), other, theirs);
  ASSERT_EQ(1, pane->TakeAnswer(answer.data(), answer.size(), &view));
  ASSERT_EQ(210u, overlay->Bars()[5].volume);
  DataTipInfo tip;
  ASSERT_TRUE(overlay->FillDataTip(tip, 5, -1));
  const std::string text = tip.text.GetString();
  EXPECT_NE(std::string::npos, text.find("\r\n成交量: 210  \r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n换手率: 42.000%  ")) << text;
  ASSERT_TRUE(pane->GetMainFigure()->FillDataTip(tip, 5, -1));
  EXPECT_NE(std::string::npos, std::string(tip.text).find("\r\n换手率: 5.250%  ")) << tip.text.GetString();
}

// The change: a falling bar with its sign, the first bar (no bar before)
// the missing-value text; a point beside every bar fills no text but the
// time; a negative index or one past the records fills nothing.
TEST_F(DataTipTest, TheChangeAndTheBarsWithoutATip) {
  Make(FuturesType, "CU2601", Days(12));
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_TRUE(kline);
  auto changeOf = [&](int i) {
    DataTipInfo tip;
    if (kline->GetDataTip(tip, i, BodyOf(kline, i)) != 1) return std::string("no tip");
    const std::string text = tip.text.GetString();
    const size_t at = text.find("涨跌幅: ");
    return at == std::string::npos ? std::string("no change") : text.substr(at, text.find("\r\n", at) - at);
  };
  EXPECT_EQ("涨跌幅: -0.20%  ", changeOf(3));
  EXPECT_EQ("涨跌幅: " + std::string(GetEmptyValueText()) + "  ", changeOf(0));

  DataTipInfo tip;
  tip.title = "old";
  const POINT above{BodyOf(kline, 5).x, kline->PlotRect().top + 2};
  EXPECT_EQ(1, kline->GetDataTip(tip, 5, above));
  EXPECT_TRUE(tip.text.IsEmpty());
  EXPECT_TRUE(tip.title.IsEmpty());
  EXPECT_EQ("20260110", std::string(tip.extra1));
  tip.text = "kept";
  EXPECT_EQ(0, kline->GetDataTip(tip, -1, BodyOf(kline, 5)));
  EXPECT_EQ("kept", std::string(tip.text));
  EXPECT_EQ(1, kline->GetDataTip(tip, 12, BodyOf(kline, 5)));
  EXPECT_TRUE(tip.text.IsEmpty());
  EXPECT_TRUE(tip.extra1.IsEmpty()) << "no bar 12";
}

// The texts of the other indicators at a bar: an ordinary indicator's hit
// line alone; a trading system's signal of the last line with a value at
// the bar; a selection's notes under its name.
TEST_F(DataTipTest, IndicatorsGiveTheirLineTheirSignalOrTheirNotes) {
  const std::vector<KLineBar> bars = Days(6);
  CDrawTechKLine figure(RECT{0, 0, 300, 200}, FigureMargins{}, 8);
  figure.SetKLineData(bars.data(), static_cast<int>(bars.size()));
  figure.decimals = 3;
  auto line = [](const char* name, std::vector<int32_t> values) {
    IndicatorLine entry;
    entry.name = name;
    entry.values = std::move(values);
    entry.unit = 1000;
    return entry;
  };
  constexpr int32_t None = 2147483647;

  auto* plain = new LinesObject(1, nullptr);
  plain->SetName("MA");
  plain->Lines() = {line("MA5", {1000, 1500, 2250, None, 1, 2}), line("MA10", {0, 0, 7, 0, 0, 0})};
  figure.SetIndicator(plain);
  DataTipInfo tip;
  ASSERT_TRUE(figure.FillDataTip(tip, 2, 0));
  EXPECT_EQ("MA 指标|MA5:2.250      ", std::string(tip.title) + "|" + std::string(tip.text));
  ASSERT_TRUE(figure.FillDataTip(tip, 3, 0));
  EXPECT_EQ("MA5:" + std::string(GetEmptyValueText()) + " ", std::string(tip.text)) << "no value at the bar";
  EXPECT_FALSE(figure.FillDataTip(tip, 2, -1)) << "no line hit";

  auto* system = new LinesObject(4, nullptr);
  system->SetName("MACDSYS");
  system->Lines() = {line("ENTERLONG", {1, None, 1, None, None, None}),
                     line("exitlong", {None, 1, 1, None, None, None})};
  figure.SetIndicator(system);
  struct Case {
    int bar;
    std::string tip;  // empty: none
  } signals[] = {{0, "MACDSYS交易系统|多头/空头买入"},
                 {1, "MACDSYS交易系统|多头/空头卖出"},
                 {2, "MACDSYS交易系统|多头/空头卖出"},
                 {3, ""}};
  for (const Case& c : signals) {
    DataTipInfo signal;
    EXPECT_EQ(!c.tip.empty(), figure.FillDataTip(signal, c.bar, -1)) << c.bar;
    if (!c.tip.empty()) {
      EXPECT_EQ(c.tip, std::string(signal.title) + "|" + std::string(signal.text)) << c.bar;
    }
  }

  CExpression formula;
  formula.SetName("XG");
  formula.SetNotes("买入条件");
  auto* selection = new LinesObject(2, &formula);
  selection->SetName("XG");
  figure.SetIndicator(selection);
  ASSERT_TRUE(figure.FillDataTip(tip, 1, -1));
  EXPECT_EQ("XG条件选股|买入条件", std::string(tip.title) + "|" + std::string(tip.text));

  // lines side by side within a bar: every drawn line, one a line
  CExpression grouped;
  grouped.AddStyle(0x10000000);
  auto* both = new LinesObject(1, &grouped);
  both->SetName("BOTH");
  both->Lines() = {line("A", {1000, 2000, 3000, 0, 0, 0}), line("B", {5, 5, 5, 5, 5, 5}),
                   line("HIDDEN", {1, 1, 1, 1, 1, 1})};
  both->Lines()[2].style = 0;
  figure.SetIndicator(both);
  ASSERT_TRUE(figure.FillDataTip(tip, 1, 0));
  EXPECT_EQ("BOTH 指标|日   期:  20260106 \r\nA:2.000      \r\nB:0.005      \r\n",
            std::string(tip.title) + "|" + std::string(tip.text));
}

// The hover over a bar shows its tip through the view once while the text
// stays, again for another bar; a moving average's line gives its value;
// the time text comes in its display form.
TEST_F(DataTipTest, TheHoverShowsTheTipOfTheBarUnderTheMouse) {
  Make(FuturesType, "CU2601", Days(12));
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_TRUE(kline);
  const POINT five = BodyOf(kline, 5), six = BodyOf(kline, 6);
  pane->HitTestHandle(five.x, five.y, &view, 0, 0);
  pane->HitTestHandle(five.x, five.y + 1, &view, 0, 0);
  ASSERT_EQ(1u, view.tips.size());
  EXPECT_EQ(0u, view.tips[0].find("KLINE|日   期:  20260110 \r\n")) << view.tips[0];
  EXPECT_EQ(std::string(pane->FormatTimeText("20260110")), view.times[0]);
  pane->HitTestHandle(six.x, six.y, &view, 0, 0);
  ASSERT_EQ(2u, view.tips.size());
  EXPECT_EQ(0u, view.tips[1].find("KLINE|日   期:  20260111 \r\n")) << view.tips[1];
  // a pressed button shows nothing
  pane->HitTestHandle(five.x, five.y, &view, 0, MK_LBUTTON);
  EXPECT_EQ(2u, view.tips.size());
}

// Over the price region's moving averages, away from the bars, the figure
// of the averages gives the tip of the line under the mouse.
TEST_F(DataTipTest, AnAverageOverThePriceBarsGivesItsLine) {
  Make(FuturesType, "CU2601", Days(12));
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  CDrawTechKLine* averages = pane->FindFigureByName("MA");
  ASSERT_TRUE(kline && averages);
  ASSERT_EQ((std::vector<CDrawTechKLine*>{kline, averages}), pane->RegionFiguresOf(kline));
  CTechAnalysisObj* object = pane->IndicatorOf(averages);
  ASSERT_TRUE(object);
  const IndicatorLine* ten = nullptr;
  for (const IndicatorLine& line : object->Lines())
    if (line.name == "MA10") ten = &line;
  ASSERT_TRUE(ten && ten->values.size() == 12u);
  // bar 11's low lies above its ten-day average
  ASSERT_GT(kline->Bars()[11].low, ten->values[11]);
  const POINT at = kline->PointOfValue(11, ten->values[11]);
  DataTipInfo tip;
  ASSERT_EQ(1, kline->GetDataTip(tip, 11, at));
  char value[64];
  snprintf(value, sizeof value, "MA10:%-10.*lf ", averages->decimals, ten->values[11] / ten->unit);
  EXPECT_EQ("MA 指标|" + std::string(value), std::string(tip.title) + "|" + std::string(tip.text));
  EXPECT_EQ("20260116", std::string(tip.extra1));
}

}  // namespace datatip_tests
