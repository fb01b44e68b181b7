// What the panes hand a K-line figure (a cursor bar, a new indicator, a
// dropped formula, an intraday pane's bars, the price bars' text, its
// properties, recompiled formulas) and the figure's title buttons and the
// selection of a drawn line by a press.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "platform/user_test.h"
#include "platform/wingdi_record.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/LineStudy.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/kline/tests/kline_formula_table_guard.h"
#include "quotation/kline/tests/test_days.h"

namespace figure_input_tests {

constexpr uint16_t GoldType = 0x6100;

std::vector<KLineBar> Days(int n) {
  // up and down, so that a line of closes is no straight line
  return klinetest::Days(n, 20250101, [](int i) { return (i % 3) * 40; });
}

class InputView : public CQVView {
 public:
  void RedrawObject(CQVBase*) override { ++redraws; }
  int OnObjectCommand(UINT command, void* argument) override {
    commands.push_back(command);
    if (command == CDrawTechKLine::TitleButtonCommand && argument) values.push_back(*static_cast<int32_t*>(argument));
    return 0;
  }
  int redraws = 0;
  std::vector<UINT> commands;
  std::vector<int> values;
};

// A main frame whose indicator dialog reports a change.
class ParamsFrame : public CQVBaseMainFrame {
 public:
  CWnd* GetFrameWnd() override { return &window; }
  int OnTechCommand(int command, const char* name, int kind) override {
    calls.push_back(std::to_string(command) + " " + name);
    return answer;
  }
  CWnd window;
  int answer = 1;
  std::vector<std::string> calls;
};

// A study that notes the properties it was asked to show.
class NotedStudy : public CLineStudy {
 public:
  explicit NotedStudy(CQVMinuteFigure* owner) : CLineStudy(30095, RECT{10, 10, 50, 50}, owner) {}
  void ShowProperties(int handle, CQVView* view) override { shown.push_back(handle); }
  std::vector<int> shown;
};

class FigureInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formulas = std::make_unique<KLineFormulaTableGuard>();
    folder = std::make_unique<ChartTestFolder>();
    AddTestMarket(GoldType, {TestKind{GoldType, {"AU9999", "AG9999"}}});
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
    flags = GetPublicData()->chartFlags;
    GetPublicData()->chartFlags &= ~KLineCross::Mode;
    platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    GetKLineHost().postRequests = nullptr;
    GetPublicData()->chartFlags = flags;
    pane.reset();
    formulas.reset();
    folder.reset();
  }
  StockUserInfo* Stock(const char* code) {
    const CodeInfo key = MakeCode(GoldType, code);
    return GetStockByCodeInfo(&key, 0);
  }
  CCutTechAnalysis* Make(int bars = 60) {
    pane.reset(new CCutTechAnalysis(&view, Stock("AU9999"), 3, 6, 0x24, 0));
    pane->SetRect(RECT{0, 0, 600, 400}, &view);
    pane->SetKLineData(Days(bars));
    pane->RecalcLayout(RECT{0, 0, 600, 400}, &view, false);
    return pane.get();
  }
  CTechAnalysisObj* Indicator(const char* name) { return pane->IndicatorOf(pane->FindFigureByName(name)); }
  // The value of the first line of a figure's indicator at a bar.
  int32_t ValueAt(CDrawTechKLine* figure, int bar) {
    CTechAnalysisObj* object = pane->IndicatorOf(figure);
    if (!object || object->Lines().empty()) return INT32_MAX;
    const std::vector<int32_t>& values = object->Lines().front().values;
    return bar < static_cast<int>(values.size()) ? values[bar] : INT32_MAX;
  }
  std::unique_ptr<ChartTestFolder> folder;
  std::unique_ptr<KLineFormulaTableGuard> formulas;
  InputView view;
  std::unique_ptr<CCutTechAnalysis> pane;
  uint64_t flags = 0;
};

// The cursor bar is brought onto the page: past the page it becomes the
// last shown bar, before the page the first; a negative one scrolls nothing;
// one past the bars names the newest.
TEST_F(FigureInputTest, TheCursorBarIsScrolledOntoThePage) {
  Make(300);
  CDrawTechKLine* figure = pane->GetMainFigure();
  const int shown = figure->ShownCount();
  ASSERT_GT(shown, 10);
  ASSERT_LT(shown, 250);
  const struct {
    int first, index, cursor, firstAfter;
  } cases[] = {
      {0, shown, shown, 1},                          // one past the page
      {0, 200, 200, 200 - shown + 1},                // far past it
      {100, 40, 40, 40},                             // before the page
      {100, 100, 100, 100},                          // its first bar
      {100, 100 + shown - 1, 100 + shown - 1, 100},  // its last bar
      {100, -1, -1, 100},                            // no cursor
      {0, 500, 299, 300 - shown},                    // past the bars: the newest
  };
  for (const auto& c : cases) {
    figure->ScrollTo(nullptr, c.first);
    ASSERT_EQ(c.first, figure->FirstShown());
    figure->SetCursorIndex(c.index, &view, nullptr);
    EXPECT_EQ(c.cursor, figure->CursorIndex()) << c.first << " " << c.index;
    EXPECT_EQ(c.firstAfter, figure->FirstShown()) << c.first << " " << c.index;
    const int cursor = figure->CursorIndex();
    if (cursor >= 0) EXPECT_TRUE(cursor >= figure->FirstShown() && cursor < figure->FirstShown() + shown);
  }
  // with a device context the title of the new bar is written at once
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  CDrawTechKLine* macd = pane->FindFigureByName("MACD");
  PlatformTakeRecords(recorder);
  macd->SetCursorIndex(250, &view, &dc);
  int texts = 0;
  for (const GdiRecord& record : PlatformTakeRecords(recorder)) texts += record.call == "TextOut";
  dc.Detach();
  ::DeleteDC(recorder);
  EXPECT_GT(texts, 0) << "the title of bar 250";
  EXPECT_EQ(250, macd->DrawnCursor());
}

// The quick scrolls of the pane move every figure's cursor a quarter page
// beyond the page and scroll it there.
TEST_F(FigureInputTest, TheQuickScrollsBringTheirBarOntoThePage) {
  Make(300);
  CDrawTechKLine* figure = pane->GetMainFigure();
  const int shown = figure->ShownCount();
  figure->ScrollTo(nullptr, 150);
  for (CDrawTechKLine* each : pane->Figures()) each->ScrollTo(nullptr, 150);
  ASSERT_EQ(1, pane->OnCommand(KLineCommand::ScrollRight, &view));
  const int right = 150 + shown + shown / 4;
  EXPECT_EQ(right, figure->CursorIndex());
  EXPECT_EQ(right - shown + 1, figure->FirstShown());
  const int first = figure->FirstShown();
  ASSERT_EQ(1, pane->OnCommand(KLineCommand::ScrollLeft, &view));
  EXPECT_EQ(first - shown / 4, figure->CursorIndex());
  EXPECT_EQ(first - shown / 4, figure->FirstShown());
}

// A new indicator takes the figure: its name in the pane and the title, its
// lines calculated over the pane's records, its range the figure's.
TEST_F(FigureInputTest, ANewIndicatorIsCalculatedAndRangedOverTheFiguresBars) {
  Make();
  CDrawTechKLine* figure = pane->FindFigureByName("MACD");
  ASSERT_TRUE(figure);
  EXPECT_EQ(0, figure->SetTechObj(nullptr, &view));
  EXPECT_EQ(Indicator("MACD"), pane->IndicatorOf(figure)) << "a null indicator changes nothing";
  const int redraws = view.redraws;
  auto* kdj = new CTechAnalysisFormula("KDJ");
  ASSERT_EQ(1, figure->SetTechObj(kdj, &view));
  EXPECT_EQ(kdj, figure->GetIndicator());
  EXPECT_EQ("KDJ", pane->FigureName(figure));
  EXPECT_TRUE(figure->TitleContains("KDJ"));
  EXPECT_EQ(nullptr, pane->FindFigureByName("MACD"));
  ASSERT_FALSE(kdj->Lines().empty());
  EXPECT_NE(INT32_MAX, kdj->Lines().front().values.at(59)) << "calculated";
  kdj->CalcMaxMin(figure->FirstShown(), figure->DrawEnd());
  EXPECT_DOUBLE_EQ(trunc(kdj->GetMax() - kdj->GetMin()), figure->max - figure->min);
  EXPECT_DOUBLE_EQ(kdj->GetMin(), figure->min);
  EXPECT_GT(view.redraws, redraws);
  // the pane's next preparation keeps it
  pane->PrepareMainData(false, true);
  EXPECT_EQ(kdj, figure->GetIndicator());
  EXPECT_NE(INT32_MAX, ValueAt(figure, 59));
}

// A dropped formula binds the figure's indicator to it; the same formula
// again takes it away; without a formula a name gives price bars of its
// style or a technical formula.
TEST_F(FigureInputTest, ADroppedFormulaReplacesTheIndicatorAndTheSameOneAgainRemovesIt) {
  Make();
  CExpression* ma = EnsureSettingsFormula("MA");
  ASSERT_TRUE(ma);
  CDrawTechKLine* figure = pane->FindFigureByName("MACD");
  ASSERT_EQ(1, figure->SetIndicatorByName(nullptr, ma));
  auto* bound = dynamic_cast<CTechAnalysisFormula*>(figure->GetIndicator());
  ASSERT_TRUE(bound);
  EXPECT_EQ("MA", bound->GetName());
  EXPECT_EQ(ma, bound->GetExpression());
  EXPECT_EQ(60, figure->DataCount());
  EXPECT_NE(INT32_MAX, ValueAt(figure, 59)) << "MA5 of the last bar";
  EXPECT_EQ(0, figure->SetIndicatorByName(nullptr, ma));
  EXPECT_EQ(nullptr, figure->GetIndicator()) << "dropped twice: switched off";
  EXPECT_EQ(0, figure->SetIndicatorByName(nullptr, nullptr)) << "nothing to bind";
  EXPECT_EQ(nullptr, figure->GetIndicator());

  const struct {
    const char* name;
    bool bars;
    int style;
  } names[] = {{"CLOSE", true, BarStyle::CloseLine}, {"twr", true, BarStyle::Tower}, {"KDJ", false, 0}};
  for (const auto& n : names) {
    ASSERT_EQ(1, figure->SetIndicatorByName(n.name, nullptr)) << n.name;
    auto* bars = dynamic_cast<CTechAnalysisKLine*>(figure->GetIndicator());
    EXPECT_EQ(n.bars, bars != nullptr) << n.name;
    if (bars) EXPECT_EQ(n.style, bars->GetBarStyle()) << n.name;
    if (!n.bars) {
      auto* formula = dynamic_cast<CTechAnalysisFormula*>(figure->GetIndicator());
      ASSERT_TRUE(formula) << n.name;
      EXPECT_EQ(n.name, formula->GetName());
      EXPECT_EQ(1, formula->GetKind());
    }
  }
}

// An intraday pane's bars reach the figure's indicator only: a figure
// without one or a record without bars takes nothing; a real-time update
// ranges the indicator over the page.
TEST_F(FigureInputTest, AnIntradayPanesBarsAreCalculatedByTheFiguresIndicator) {
  const std::vector<KLineBar> bars = Days(80);
  CDrawTechKLine figure(RECT{0, 0, 402, 200}, FigureMargins{0, 0, 0, 0}, 4);
  CDrawTechKLine::DataRecord record;
  record.kind = CDrawTechKLine::RealTimeKind;
  record.count = 80;
  record.records = bars.data();
  EXPECT_EQ(0, figure.SetTrendData(record, &view, 1)) << "no indicator";
  EXPECT_EQ(0, figure.DataCount());
  auto* ma = new CTechAnalysisFormula("MA");
  figure.SetTechObj(ma, nullptr);
  record.count = 0;
  EXPECT_EQ(0, figure.SetTrendData(record, &view, 1)) << "no bars";
  record.count = 80;
  const int redraws = view.redraws;
  ASSERT_EQ(1, figure.SetTrendData(record, &view, 1));
  EXPECT_EQ(80, figure.DataCount());
  EXPECT_EQ(bars.data(), figure.Bars());
  EXPECT_GT(view.redraws, redraws);
  ASSERT_FALSE(ma->Lines().empty());
  // MA5 of the last bar, in the figure's unit
  double sum = 0;
  for (int i = 75; i < 80; ++i) sum += bars[i].close;
  EXPECT_NEAR(sum / 5, ma->Lines().front().values.at(79), 1.0);
  ma->CalcMaxMin(figure.FirstShown(), figure.DrawEnd());
  EXPECT_DOUBLE_EQ(ma->GetMin(), figure.min);
  // type 2 sizes the indicator anew for the same count
  record.kind = 0;
  EXPECT_EQ(1, figure.SetTrendData(record, &view, 2));
  EXPECT_EQ(80, ma->DataCount());
}

// The price bars' text is written after them in the title: an overlay's
// empty text names its instrument; a formula ignores the text; a figure
// without indicator takes it as its title.
TEST_F(FigureInputTest, ThePriceBarsTextIsTheirsOrTheirInstrumentsName) {
  Make();
  SetFixedText(Stock("AG9999")->name, sizeof Stock("AG9999")->name, "白银T+D");
  ASSERT_EQ(0, pane->AddOverlay(Stock("AG9999"), KLineFigureId::KLine, "KLINE"));
  CDrawTechKLine* overlay = pane->Figures().back();
  ASSERT_EQ(1u, pane->ItemOf(overlay));
  auto* bars = dynamic_cast<CTechAnalysisKLine*>(overlay->GetIndicator());
  ASSERT_TRUE(bars);
  EXPECT_STREQ("白银T+D", bars->titleText) << "an overlay is named when it is added";
  bars->titleText.Empty();
  overlay->SetText("");
  EXPECT_EQ(0x500u, bars->referenceFlags);
  EXPECT_STREQ("白银T+D", bars->titleText);
  bool titled = false;
  for (const TitleItem& item : pane->TitleItemsOf(overlay)) titled |= item.text == bars->titleText;
  EXPECT_TRUE(titled) << "the overlay's title names it";
  overlay->SetText("白银");
  EXPECT_STREQ("白银", bars->titleText);
  pane->GetMainFigure()->SetText("");
  EXPECT_TRUE(pane->IndicatorOf(pane->GetMainFigure())->titleText.IsEmpty()) << "the main instrument has no name here";

  CDrawTechKLine* macd = pane->FindFigureByName("MACD");
  macd->SetText("文字");
  EXPECT_TRUE(Indicator("MACD")->titleText.IsEmpty());
  CDrawTechKLine plain(RECT{0, 0, 100, 100}, FigureMargins{0, 0, 0, 0}, 4);
  plain.SetText("标题");
  EXPECT_TRUE(plain.TitleContains("标题"));
}

// The line-study handle shows the selected study's properties; otherwise a
// change of the indicator's parameters recalculates it, and an unchanged
// dialog (or none) leaves it.
TEST_F(FigureInputTest, PropertiesAreTheStudysOrTheIndicatorsParameters) {
  Make();
  CDrawTechKLine* kline = pane->GetMainFigure();
  auto* study = new NotedStudy(kline);
  kline->lineStudies.push_back(study);
  kline->activeLine = study;
  kline->activeHit = 2;
  kline->ShowProperties(LineStudyHit, &view);
  EXPECT_EQ(std::vector<int>{2}, study->shown);
  kline->activeLine = nullptr;
  kline->ShowProperties(LineStudyHit, &view);
  EXPECT_EQ(1u, study->shown.size()) << "no selected study";

  CDrawTechKLine* macd = pane->FindFigureByName("MACD");
  auto* formula = dynamic_cast<CTechAnalysisFormula*>(macd->GetIndicator());
  const int binds = formula->BindCount();
  macd->ShowProperties(0, &view);
  EXPECT_EQ(binds, formula->BindCount()) << "no main frame, no dialog";
  ParamsFrame frame;
  frame.answer = 0;
  macd->ShowProperties(0, &view);
  EXPECT_EQ(binds, formula->BindCount()) << "the dialog changed nothing";
  frame.answer = 1;
  const int redraws = view.redraws;
  macd->ShowProperties(0, &view);
  EXPECT_EQ(binds + 1, formula->BindCount()) << "read anew and calculated";
  EXPECT_GT(view.redraws, redraws);
  EXPECT_EQ(2u, frame.calls.size());
  EXPECT_EQ("28721 MACD", frame.calls.back());
}

// A formula changed and compiled again in the formula manager reaches the
// open figures: their lines take its new text.
TEST_F(FigureInputTest, ARecompiledFormulaReachesTheFiguresLines) {
  CExpression* ma = EnsureSettingsFormula("MA");
  ASSERT_TRUE(ma);
  Make();
  CDrawTechKLine* figure = pane->FindFigureByName("MA");
  ASSERT_TRUE(figure);
  const std::vector<KLineBar>& bars = pane->Working();
  const int32_t before = ValueAt(figure, 40);
  ASSERT_NE(INT32_MAX, before);
  ASSERT_EQ(0, ma->SetText("MA5:C*2;"));
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);
  for (UINT message : {update, update - 1}) {
    pane->Refresh(&view, message, reinterpret_cast<LPARAM>(ma));
    EXPECT_EQ(bars[40].close * 2, ValueAt(figure, 40)) << message;
    EXPECT_EQ(1u, pane->IndicatorOf(figure)->Lines().size()) << message;
    ASSERT_EQ(0, ma->SetText("MA5:C*3;"));
    EXPECT_EQ(1, figure->OnCompileNotify(0, message, ma));
    EXPECT_EQ(bars[40].close * 3, ValueAt(figure, 40)) << message;
    ASSERT_EQ(0, ma->SetText("MA5:C*2;"));
  }
  // another message binds the figure's formula anew
  ASSERT_EQ(0, ma->SetText("MA5:C+1;"));
  EXPECT_EQ(1, figure->OnCompileNotify(1, update + 7, nullptr));
  EXPECT_EQ(bars[40].close + pane->PriceUnit(), ValueAt(figure, 40));
  // nothing to calculate: no indicator, no bars
  CDrawTechKLine empty(RECT{0, 0, 100, 100}, FigureMargins{0, 0, 0, 0}, 4);
  EXPECT_EQ(0, empty.OnCompileNotify(0, update, ma));
  empty.SetTechObj(new CTechAnalysisFormula("MA"), nullptr);
  EXPECT_EQ(0, empty.OnCompileNotify(0, update, ma));
}

// The indicator figures' title band holds the close and indicator-list
// buttons at its right end; the price figure and the overlays have none.
// Close removes the figure, the list button is the view's command.
TEST_F(FigureInputTest, TheTitleButtonsCloseTheFigureOrGoToTheView) {
  Make();
  CDrawTechKLine* macd = pane->FindFigureByName("MACD");
  const std::vector<CDrawTechKLine::TitleButton> buttons = macd->TitleButtons();
  ASSERT_EQ(2u, buttons.size());
  EXPECT_EQ(CDrawTechKLine::CloseButton, buttons[0].value);
  EXPECT_EQ(CDrawTechKLine::IndicatorMenuButton, buttons[1].value);
  const RECT plot = macd->PlotRect();
  EXPECT_LE(buttons[0].rect.right, plot.right);
  EXPECT_LE(buttons[0].rect.bottom, plot.top) << "above the plot";
  EXPECT_LT(buttons[1].rect.right, buttons[0].rect.left);
  EXPECT_TRUE(pane->GetMainFigure()->TitleButtons().empty());
  EXPECT_TRUE(pane->FindFigureByName("MA")->TitleButtons().empty()) << "overlaid on the bars";
  EXPECT_EQ(-1, macd->HitTestTitleButtons(plot.left + 2, plot.top - 3));

  // drawn with the figure, above its plot
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  PlatformTakeRecords(recorder);
  macd->DrawTitleButtons(&dc);
  int frames = 0;
  for (const GdiRecord& record : PlatformTakeRecords(recorder)) frames += record.call == "FrameRect";
  dc.Detach();
  ::DeleteDC(recorder);
  EXPECT_EQ(2, frames);

  const POINT list{(buttons[1].rect.left + buttons[1].rect.right) / 2,
                   (buttons[1].rect.top + buttons[1].rect.bottom) / 2};
  uint8_t code = 1;
  EXPECT_EQ(1, macd->PressTitleButton(list.x, list.y, &code));
  EXPECT_EQ(19, code);
  EXPECT_EQ(std::vector<int>{CDrawTechKLine::IndicatorMenuButton}, view.values);

  // the pane's press on the close button
  const size_t figures = pane->Figures().size();
  const POINT close{(buttons[0].rect.left + buttons[0].rect.right) / 2,
                    (buttons[0].rect.top + buttons[0].rect.bottom) / 2};
  EXPECT_EQ(1, pane->OnLButtonDown(MK_LBUTTON, close.x, close.y, &view));
  EXPECT_EQ(nullptr, pane->FindFigureByName("MACD"));
  EXPECT_EQ(figures - 1, pane->Figures().size());
  EXPECT_EQ(0, pane->CloseFigure(pane->GetMainFigure())) << "the price figure stays";
}

// A button without action gives the press code back; the others report 19.
class IdleButtonFigure : public CDrawTechKLine {
 public:
  using CDrawTechKLine::CDrawTechKLine;
  std::vector<TitleButton> TitleButtons() const override {
    return {TitleButton{IdleButton, RECT{10, 0, 20, 10}}, TitleButton{256, RECT{30, 0, 40, 10}}};
  }
};

TEST_F(FigureInputTest, AButtonWithoutActionKeepsThePressCode) {
  IdleButtonFigure figure(RECT{0, 0, 200, 100}, FigureMargins{0, 0, 0, 0}, 4);
  uint8_t code = 17;
  EXPECT_EQ(0, figure.PressTitleButton(15, 5, &code)) << "no indicator";
  figure.SetTechObj(new CTechAnalysisFormula("MA"), nullptr);
  EXPECT_EQ(1, figure.PressTitleButton(15, 5, &code));
  EXPECT_EQ(17, code);
  EXPECT_EQ(0, figure.PressTitleButton(25, 5, &code)) << "between the buttons";
  figure.SetView(&view);
  EXPECT_EQ(1, figure.PressTitleButton(35, 5, &code));
  EXPECT_EQ(19, code);
  EXPECT_EQ(std::vector<int>{256}, view.values);
}

// With the chart option a press on a drawn line selects it (its figure
// becomes the active one, the line is marked when drawn); a press beside
// the lines, or without the option, selects none.
TEST_F(FigureInputTest, APressOnADrawnLineSelectsIt) {
  GetPublicData()->chartFlags |= CDrawTechKLine::CurveSelectionOption;
  Make();
  CDrawTechKLine* figure = pane->FindFigureByName("MACD");
  // lines only, no sticks
  auto* object = new CTechAnalysisFormula("KDJ");
  ASSERT_EQ(1, figure->SetTechObj(object, &view));
  const int bar = figure->FirstShown() + figure->ShownCount() / 2;
  double hi = 0, lo = 0;
  ASSERT_TRUE(figure->DrawnRange(hi, lo));
  ASSERT_GE(object->Lines().size(), 2u);
  const int x = static_cast<int>(figure->XOfBar(bar));
  auto yOf = [&](size_t line) { return figure->YOfValue(object->Lines()[line].values.at(bar), hi, lo); };
  // the line pressed, and a point of the plot far from every line about the bar
  const RECT plot = figure->PlotRect();
  int far = -1;
  for (int y = plot.top + 1; y < plot.bottom - 1 && far < 0; ++y) {
    bool clear = true;
    for (const IndicatorLine& line : object->Lines())
      for (int i = bar - 2; i <= bar + 2; ++i)
        if (line.values.at(i) != INT32_MAX && abs(figure->YOfValue(line.values[i], hi, lo) - y) < 10) clear = false;
    if (clear) far = y;
  }
  ASSERT_GE(far, 0);
  EXPECT_EQ(1, pane->OnLButtonDown(MK_LBUTTON, x, yOf(1), &view));
  const int selected = figure->SelectedCurve();
  ASSERT_GE(selected, 0);
  EXPECT_LE(abs(yOf(static_cast<size_t>(selected)) - yOf(1)), 8) << "a line passing near the press";
  EXPECT_EQ(figure, pane->ActiveFigure());

  // drawn with its marks
  auto fills = [&] {
    HDC recorder = PlatformCreateRecordingDC(nullptr);
    CDC dc;
    dc.Attach(recorder);
    PlatformTakeRecords(recorder);
    figure->Draw(&dc, RECT{0, 0, 600, 400});
    int count = 0;
    for (const GdiRecord& record : PlatformTakeRecords(recorder)) count += record.call == "FillRect";
    dc.Detach();
    ::DeleteDC(recorder);
    return count;
  };
  const int marked = fills();

  // beside every line: none, and the marks go
  pane->OnLButtonDown(MK_LBUTTON, x, far, &view);
  EXPECT_EQ(-1, figure->SelectedCurve());
  EXPECT_GE(marked - fills(), 5) << "about ten squares along the line";

  // the right press selects too: the menu's indicator commands go to the
  // line's figure (the active one is the price figure's before)
  pane->OnLButtonDown(MK_LBUTTON, x, far, &view);
  pane->FindFigure(KLineFigureId::KLine)->SetActive(1);
  pane->OnRButtonDown(MK_RBUTTON, x, yOf(0), &view, 0);
  EXPECT_GE(figure->SelectedCurve(), 0);
  pane->OnRButtonUp(0, x, yOf(0), &view, 0);
  ParamsFrame frame;
  EXPECT_EQ(1, pane->OnCommand(CTechAnalysisObj::AdjustParamsCommand, &view));
  ASSERT_EQ(1u, frame.calls.size());
  EXPECT_EQ("28721 KDJ", frame.calls.front());
  // after a right press on the volume, a left press on the line takes the
  // menu's commands back to the line's figure
  CDrawTechKLine* volume = pane->FindFigureByName("VOL");
  pane->OnRButtonDown(MK_RBUTTON, volume->PlotRect().left + 5, volume->PlotRect().top + 3, &view, 0);
  EXPECT_EQ(volume, pane->SelectedFigure());
  pane->OnLButtonDown(MK_LBUTTON, x, yOf(1), &view);
  EXPECT_EQ(figure, pane->SelectedFigure());
  EXPECT_EQ(1, pane->OnCommand(CTechAnalysisObj::AdjustParamsCommand, &view));
  EXPECT_EQ((std::vector<std::string>{"28721 KDJ", "28721 KDJ"}), frame.calls);
  // a press on the price figure's bars selects no line
  CDrawTechKLine* kline = pane->GetMainFigure();
  const int priceBar = kline->FirstShown() + 3;
  const KLineBar& day = pane->Working()[priceBar];
  double top = 0, bottom = 0;
  ASSERT_TRUE(kline->DrawnRange(top, bottom));
  pane->OnLButtonDown(MK_LBUTTON, static_cast<int>(kline->XOfBar(priceBar)),
                      kline->YOfValue((day.open + day.close) / 2.0, top, bottom), &view);
  EXPECT_EQ(-1, figure->SelectedCurve()) << "the other figure's selection goes";
  EXPECT_EQ(-1, kline->SelectedCurve());

  GetPublicData()->chartFlags &= ~CDrawTechKLine::CurveSelectionOption;
  pane->OnLButtonDown(MK_LBUTTON, x, yOf(1), &view);
  EXPECT_EQ(-1, figure->SelectedCurve()) << "without the option";
}

}  // namespace figure_input_tests
