// The trade-system evaluation wizard over the library linked in: the sheet
// made from its template under the formula manager, its pages driven as the
// user drives them (tree picks, step marks, Next, Enter), a host window that
// answers the evaluation's requests as the market program does, and the
// evaluation run on its worker to the single-run result window.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/ExchBuyPage.h"
#include "formulary/analysis/ExchFormulaPage.h"
#include "formulary/analysis/ExchModelPage.h"
#include "formulary/analysis/ExchOptimizeDlg.h"
#include "formulary/analysis/ExchParamSetDlg.h"
#include "formulary/analysis/ExchRunsPage.h"
#include "formulary/analysis/ExchSellPage.h"
#include "formulary/analysis/ExchSettingsPage.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/analysis/ExchSingleResultDlg.h"
#include "formulary/analysis/tests/exch_host.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace exch_wizard_tests {
namespace pt = platform::test;
using namespace formulary_test;

using exch_host_support::ExchTestHost;
using exch_host_support::PumpUntil;

// Every test gets a library of its own with four formulas, a host window that knows one stock, and
// a record of the message boxes in place of the boxes themselves. No sheet is made here: a test
// opens one itself, after it has set what the sheet should find.
class ExchWizard : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // A failure inside the helper ends SetUp here, before the manager it provides is used.
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("exch-wizard"));
    RecordBoxes();
    Library().hostWindow = host.GetSafeHwnd();
    host.Add("000001", "平安银行", 0x1201);
    // The wizard's pages and the runs write these globals, so their values are kept for TearDown.
    saved_ = {g_dFeeRate, g_nBeginDate, g_nEndDate};
    // The four cover the cases that the pages tell apart: two named lines, one line without a
    // name, a trade system with its buy and sell lines, and a stock selection.
    Add("MAS", KIND_TECHNICAL, "MA5:MA(C,5);MA10:MA(C,10);");
    Add("ONE", KIND_TECHNICAL, "C;");
    Add("TS", KIND_TRADING_SYSTEM, "ENTERLONG:C>O;EXITLONG:C<O;");
    Add("XG", KIND_SELECTION, "C>O;");
    // The trees are loaded after the four formulas are in the library, since the picks below look
    // for them there.
    manager->LoadKindTrees();
  }
  void TearDown() override {
    // The sheet goes first, with its evaluation, while the host window and the library it works
    // with are still there.
    sheet.reset();
    g_dFeeRate = saved_.fee;
    g_nBeginDate = saved_.begin;
    g_nEndDate = saved_.end;
    Library().hostWindow = nullptr;
    OwnLibraryTest::TearDown();
  }
  // The library receives the formula wrapped in a value. The fixture's own list keeps the bare
  // pointer for lookup only and never deletes it.
  CExpression* Add(const char* name, BYTE kind, const char* source) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->m_strText = source;
    // The key is asked for after the name and the kind are set, so it is made from a finished
    // formula.
    Library().formulas->AddValue(formula->GetKey(), new CExpValue(formula));
    formulas.push_back(formula);
    return formula;
  }
  CExpression* Formula(const char* name) {
    for (CExpression* formula : formulas)
      if (formula->GetName() == name) return formula;
    return nullptr;
  }
  // The sheet made modeless under the manager, as its modal run makes it.
  void Open(const char* formula = "") {
    sheet = std::make_unique<CSheetExchMain>(manager, formula);
    sheet->GetCalc()->m_strSettingsPath.Empty();
    // This assertion ends only this helper, not the test that called it, which is why the tests
    // wrap Open in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(CreateFromTemplate(*sheet, IDD_EXCH_SHEET, manager));
  }
  template <class Page>
  Page* PageOf(UINT id) {
    // A page of another type gives null, as does an id that the sheet does not have.
    return dynamic_cast<Page*>(sheet->GetPageByID(id));
  }
  UINT Active() { return sheet->GetActivePage() ? sheet->GetActivePage()->m_nID : 0; }
  // Picks a formula in the formula page's tree, as a click does.
  void Pick(const char* name) {
    HWND tree = PageOf<CWizPageExchSelIndicator>(IDD_EXCH_FORMULA)->FormulaTabs().GetTree()->GetSafeHwnd();
    HTREEITEM item = nullptr;
    // Only the label after the last slash is compared, and only its beginning, so a label may go
    // on after the formula's name. The loop does not stop at a match: of several fitting labels
    // the last one is taken.
    for (const std::string& path : TreePaths(tree))
      if (path.size() >= strlen(name) && path.substr(path.rfind('/') + 1).rfind(name, 0) == 0)
        item = FindTreeItem(tree, path.substr(path.rfind('/') + 1));
    ASSERT_NE(nullptr, item) << name;
    // Selecting the item makes the tree send its selection change, so the page hears of it without
    // a mouse message.
    TreeView_SelectItem(tree, item);
  }
  // A click on step mark `index` of the strip.
  void ClickStep(int index) {
    // Marks count from 0: mark 2 is the third step, the closing rules.
    const CTabCtrlExch::tabItem* item = sheet->Steps().GetItem(index);
    ASSERT_NE(nullptr, item);
    // The strip gets the release of the button alone, at the middle of the mark's rectangle in its
    // own coordinates.
    const CPoint centre = CRect(item->rc).CenterPoint();
    sheet->Steps().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
  }
  std::string Caption(UINT id) {
    CString text;
    sheet->GetDlgItemText(id, text);
    return std::string(text);
  }
  // Thirty day bars of the default stock, of the last sixty days (inside
  // the default test period, the year before today), whose signal is 1 on
  // every seventh (as the first line, and as a trade system's buy line with
  // a sell line that never signals).
  void Bars() {
    std::vector<double> closes, signal;
    // The closes go round from 10 to 14, and the signal is 1 on bars 0, 7, 14, 21 and 28, five
    // times in all.
    for (int i = 0; i < 30; i++) {
      closes.push_back(10 + i % 5);
      signal.push_back(i % 7 == 0 ? 1 : 0);
    }
    exch_host_support::ExchStock& stock = host.Stock("000001");
    ExchTestHost::SetCloses(stock, closes);
    // The dates are counted from today so that the bars stay inside the default period whenever
    // the test runs. They are thirty calendar days in a row, weekends too, the last of them 31
    // days ago.
    CTime day = CTime::GetCurrentTime() - CTimeSpan(60, 0, 0, 0);
    for (StockDay& bar : stock.bars) {
      bar.m_lDate = day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
      day += CTimeSpan(1, 0, 0, 0);
    }
    stock.lines[""] = signal;
    stock.lines["ENTERLONG"] = signal;
    // A line of zeros as long as the signal: the sell line is there, but never asks for a close.
    stock.lines["EXITLONG"] = std::vector<double>(signal.size(), 0);
  }
  // Next from the formula page to the settings page, each step reached.
  void WalkToSettings(const std::function<void()>& next) {
    // Starts from the formula page with a formula already chosen. The caller decides how a step is
    // taken, by Enter or by Next, and the walk stops at the first page not reached.
    for (UINT step : {IDD_EXCH_BUY, IDD_EXCH_SELL, IDD_EXCH_MODEL, IDD_EXCH_SETTINGS}) {
      next();
      ASSERT_EQ(step, Active()) << boxes.size();
    }
  }
  // Waits until the run has ended in the result window; the window.
  CDlgSingleExchCalcResult* AwaitResult() {
    // Both conditions are needed. The button also reads 执行 before a run has started, and the
    // window may be left from an earlier run.
    PumpUntil([&] { return sheet->ResultWindow() && Caption(kWizardFinishId) == "执行"; });
    EXPECT_NE(nullptr, sheet->ResultWindow())
        << "no result window; boxes: " << boxes.size() << (boxes.empty() ? "" : " " + boxes[0]);
    // The pointer is null when the wait ran out, so the callers assert it before use.
    return sheet->ResultWindow();
  }
  bool Enabled(UINT id) { return sheet->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // Reads the window's own style. IsWindowVisible would also ask the parents, and so answer no for
  // every control of a sheet that is not shown.
  bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
  // The message is sent and not posted, so its effects can be checked as soon as this returns.
  LRESULT Notify(WPARAM code, LPARAM lParam = 0) {
    return sheet->SendMessage(RegisteredMessage(MessageId::CompileData), code, lParam);
  }
  std::vector<std::string> ComboItems(CWnd* page, UINT id) {
    std::vector<std::string> items;
    for (int i = 0; i < (int)page->SendDlgItemMessage(id, CB_GETCOUNT); i++) {
      char text[128] = {};
      page->SendDlgItemMessage(id, CB_GETLBTEXT, i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }

  ExchTestHost host;
  std::vector<CExpression*> formulas;
  std::unique_ptr<CSheetExchMain> sheet;
  struct {
    double fee;
    int begin, end;
  } saved_{};
};

TEST_F(ExchWizard, OpensOnTheFirstOfFiveStepsWithItsStripAndTheEvaluationCurrent) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(5, sheet->GetPageCount());
  EXPECT_EQ(IDD_EXCH_FORMULA, Active());
  // The global follows the sheet's evaluation; another test finds it null once the sheet has gone.
  EXPECT_EQ(sheet->GetCalc(), g_pCurrentCalc);
  EXPECT_EQ(sheet->GetSafeHwnd(), sheet->GetCalc()->m_Notify.m_hWnd);
  CString title;
  sheet->GetWindowText(title);
  // With a formula chosen, its name stands between the two parts of the title, as the next test
  // shows.
  EXPECT_EQ("系统评测-选择方法", std::string(title));
  const char* marks[] = {"①", "②", "③", "④", "⑤"};
  ASSERT_EQ(5, sheet->Steps().GetItemCount());
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(marks[i], std::string(sheet->Steps().GetItem(i)->strText)) << i;
    EXPECT_EQ(134 + i, sheet->Steps().GetItem(i)->nData) << i;
  }
  EXPECT_EQ(0, sheet->Steps().GetCurSel());
  EXPECT_TRUE(Shown(sheet->Steps()));
  EXPECT_FALSE(Shown(sheet->Progress()));
  EXPECT_FALSE(Enabled(kWizardBackId));
  EXPECT_TRUE(Enabled(kWizardNextId));
  // the strip and the progress bar sit left of the buttons
  CRect strip, back;
  sheet->Steps().GetWindowRect(&strip);
  sheet->GetDlgItem(kWizardBackId)->GetWindowRect(&back);
  // Both rectangles are in screen coordinates, so the edges compare directly: a gap of 8 pixels,
  // and the strip 1 pixel below the button's top.
  EXPECT_EQ(back.left - 8, strip.right);
  EXPECT_EQ(back.top + 1, strip.top);
}

TEST_F(ExchWizard, AStepMarkAsksTheCurrentPageAndMovesOnlyWhenItMayBeLeft) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The jump over the buy page is allowed as such; what stops it is the page being left, which
  // asks for a formula.
  ClickStep(2);
  EXPECT_EQ(IDD_EXCH_FORMULA, Active()) << "no formula chosen";
  EXPECT_EQ((std::vector<std::string>{"请选择指标!"}), boxes);
  EXPECT_EQ(0, sheet->Steps().GetCurSel());

  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  // No Next was needed: choosing in the tree already tells the sheet.
  EXPECT_EQ(Formula("MAS"), sheet->GetCalc()->m_Exp.m_pExpression) << "the pick reaches the evaluation at once";
  ClickStep(2);
  EXPECT_EQ(IDD_EXCH_SELL, Active());
  EXPECT_EQ(2, sheet->Steps().GetCurSel());
  EXPECT_TRUE(Enabled(kWizardBackId));
  EXPECT_TRUE(Enabled(kWizardNextId));
  // The finish button belongs to the last step alone, where Next is off in its turn.
  EXPECT_FALSE(Enabled(kWizardFinishId));
  CString title;
  sheet->GetWindowText(title);
  EXPECT_EQ("系统评测-MAS-平仓设置", std::string(title));
  ClickStep(2);
  EXPECT_EQ(IDD_EXCH_SELL, Active()) << "the current mark does nothing";
  ClickStep(4);
  EXPECT_EQ(IDD_EXCH_SETTINGS, Active());
  EXPECT_FALSE(Enabled(kWizardNextId));
  EXPECT_TRUE(Enabled(kWizardFinishId));
  ClickStep(0);
  EXPECT_EQ(IDD_EXCH_FORMULA, Active());
  EXPECT_FALSE(Enabled(kWizardBackId));
}

// The sheet is made by hand here and not by Open, because the stored record has to be in the
// evaluation before the pages are created and read it.
TEST_F(ExchWizard, TheFormulaPageTakesAFoundFormulaAndStoresAnUnnamedPeriodAsDaily) {
  TExchExp stored;
  stored.m_nPeriod = 0;
  sheet = std::make_unique<CSheetExchMain>(manager);
  sheet->GetCalc()->m_strSettingsPath.Empty();
  sheet->GetCalc()->SetParam(&stored);
  ASSERT_TRUE(CreateFromTemplate(*sheet, IDD_EXCH_SHEET, manager));
  auto* page = PageOf<CWizPageExchSelIndicator>(IDD_EXCH_FORMULA);
  char period[32] = {};
  ::GetDlgItemText(page->GetSafeHwnd(), 32796, period, sizeof period);
  EXPECT_EQ("日线", std::string(period)) << "a period code without a name";
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  // The code sent with the dragged formula decides: 4099 is answered with 0 and leaves the record
  // alone, 4098 is answered with 1 and takes the formula.
  EXPECT_EQ(0, page->SendMessage(drag, 4099, (LPARAM)Formula("TS")));
  EXPECT_EQ(nullptr, page->Record().m_pExpression);
  EXPECT_EQ(1, page->SendMessage(drag, 4098, (LPARAM)Formula("TS")));
  EXPECT_EQ(Formula("TS"), page->Record().m_pExpression);
  EXPECT_EQ(Formula("TS"), page->FormulaTabs().GetTree()->GetSelectedFormula()) << "selected in the tree";
  sheet->OnNext();
  EXPECT_EQ(IDD_EXCH_BUY, Active());
  // Leaving the page writes the daily period, code 6, in place of the stored 0 that had no name.
  EXPECT_EQ(6, sheet->GetCalc()->m_Exp.m_nPeriod);
}

TEST_F(ExchWizard, TheBuyPageListsTheFormulasLinesOrFixesTheConditionOfATradeSystem) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    const char* formula;
    std::vector<std::string> lines;
    bool conditionShown;
  } cases[] = {
      {"MAS", {"MA5", "MA10"}, true},
      {"ONE", {"第1条指标线"}, true},
      {"TS", {"ENTERLONG", "EXITLONG"}, false},
  };
  for (const Case& c : cases) {
    // Each pick happens in the formula page's tree, so every case first returns to step 0.
    ClickStep(0);
    ASSERT_NO_FATAL_FAILURE(Pick(c.formula));
    sheet->OnNext();
    ASSERT_EQ(IDD_EXCH_BUY, Active()) << c.formula;
    auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
    // A line without a name of its own is listed by its number, as for ONE with its single unnamed
    // line.
    EXPECT_EQ(c.lines, ComboItems(buy, 1351)) << c.formula;
    EXPECT_EQ(c.conditionShown, (buy->GetDlgItem(1465)->GetStyle() & WS_VISIBLE) != 0) << c.formula;
  }
  // Saving for the trade system stores its own signal, whatever the
  // hidden combos hold.
  auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
  // TS was the last case and is still the formula here. The 7 is typed only to show that it does
  // not reach the stored condition.
  buy->SetDlgItemText(1278, "7");
  ASSERT_TRUE(buy->SaveControls());
  const TExchBuy& applied = sheet->GetCalc()->m_Buy;
  EXPECT_EQ(EXCH_COND_TRADE_SYSTEM, applied.m_cCond);
  EXPECT_EQ("ENTERLONG", std::string(applied.m_strLine));
  EXPECT_EQ("EXITLONG", std::string(applied.m_strParam1));
  EXPECT_EQ("", std::string(applied.m_strParam2));
  // A loose bound, since the default period is 365 or 366 days long.
  EXPECT_GT(applied.m_nDataCount, 360) << "a year up to today";
}

// The text of a date picker, and whether a control's text fits beside what
// it reserves on its right (a picker its button).
std::string PickerText(CWnd* picker) {
  CString text;
  picker->GetWindowText(text);
  return std::string(text);
}
// The default reserve is the width of a scroll bar's arrow, taken as the width of the picker's
// drop button. A plain field has no button and passes 0.
bool TextFits(CWnd* picker, int reserved = GetSystemMetrics(SM_CXVSCROLL)) {
  CString text;
  picker->GetWindowText(text);
  CClientDC dc(picker);
  // A new device context starts with the system font, so the text has to be measured in the
  // control's own font. The old font goes back before the context is released.
  CFont* old = dc.SelectObject(picker->GetFont());
  const CSize extent = dc.GetTextExtent(text);
  dc.SelectObject(old);
  CRect client;
  picker->GetClientRect(&client);
  // Four pixels are kept free as a margin around the text.
  return extent.cx + 4 <= client.Width() - reserved;
}

// The test dates are read whole, weekday and all, beside each picker's
// button, and so is the percentage of a repeated signal's buy.
TEST_F(ExchWizard, TheBuyPageShowsItsTestDatesAndItsPercentageWhole) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  sheet->OnNext();
  auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
  ASSERT_NE(nullptr, buy);
  CRect first, second;
  for (UINT id : {1019u, 1020u}) {
    auto* picker = static_cast<CDateTimeCtrl*>(buy->GetDlgItem(id));
    ASSERT_NE(nullptr, picker);
    // A month and a day of two digits each, so the text is as long as a date gets.
    picker->SetTime(CTime(2025, 12, 24, 0, 0, 0));
    EXPECT_EQ("2025年12月24日 星期三", PickerText(picker)) << id;
    EXPECT_TRUE(TextFits(picker)) << id;
    // The places are kept for the comparison after the loop, which needs both of them.
    picker->GetWindowRect(id == 1019 ? &first : &second);
  }
  // both inside their group, the first left of the second
  EXPECT_LT(first.right, second.left);
  CRect page;
  buy->GetWindowRect(&page);
  EXPECT_LE(second.right, page.right);
  // and the percentage of a repeated signal's smaller buy
  CString percent;
  buy->GetDlgItemText(1841, percent);
  // The page's own starting value, read without having typed anything.
  EXPECT_EQ("50.00", std::string(percent));
  EXPECT_TRUE(TextFits(buy->GetDlgItem(1841), 0));
}

TEST_F(ExchWizard, TheBuyPageRefusesAnEmptyPeriodAndBadIgnoreCounts) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  sheet->OnNext();
  auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
  ASSERT_NE(nullptr, buy);
  auto* begin = static_cast<CDateTimeCtrl*>(buy->GetDlgItem(1019));
  auto* end = static_cast<CDateTimeCtrl*>(buy->GetDlgItem(1020));
  // A message of nullptr marks a case that must save without a box.
  struct Case {
    CTime begin, end;
    bool ignore;
    const char* periods;
    const char* message;
  } cases[] = {
      {CTime(2024, 3, 1, 0, 0, 0), CTime(2024, 3, 1, 0, 0, 0), false, "10", "测试时间长度不能为0!"},
      {CTime(2024, 3, 1, 0, 0, 0), CTime(2024, 3, 1, 20, 0, 0), false, "10", "测试时间长度不能为0!"},
      {CTime(2024, 1, 1, 0, 0, 0), CTime(2024, 6, 1, 0, 0, 0), true, "", "请填写忽略周期"},
      {CTime(2024, 1, 1, 0, 0, 0), CTime(2024, 6, 1, 0, 0, 0), true, "0", "忽略周期必须大于0"},
      {CTime(2024, 1, 1, 0, 0, 0), CTime(2024, 6, 1, 0, 0, 0), false, "0", nullptr},
  };
  for (const Case& c : cases) {
    boxes.clear();
    begin->SetTime(c.begin);
    end->SetTime(c.end);
    // Tick and count are set for every case, so that nothing carries over from the case before.
    buy->CheckDlgButton(1847, c.ignore ? BST_CHECKED : BST_UNCHECKED);
    buy->SetDlgItemText(1840, c.periods);
    const BOOL saved = buy->SaveControls();
    // The result and the boxes must agree: a refusal names its reason once, and a success shows
    // nothing.
    EXPECT_EQ(c.message == nullptr, saved != FALSE) << c.periods;
    EXPECT_EQ(c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}, boxes) << c.periods;
    EXPECT_EQ(c.begin.GetYear() * 10000 + c.begin.GetMonth() * 100 + c.begin.GetDay(), g_nBeginDate)
        << "the dates are stored even when a check fails";
  }
  // The last case typed 0, which would have been refused had it been read, and the record still
  // holds 10.
  EXPECT_EQ(10, buy->Record().m_nIgnorePeriods) << "with 忽略 clear the count is not read";
  // 1 January to 1 June of a leap year: 31 + 29 + 31 + 30 + 31 days, the end day itself not
  // counted.
  EXPECT_EQ(152, buy->Record().m_nDataCount);
}

TEST_F(ExchWizard, TheClosePageNeedsOneRuleAndStoresWholeNumbers) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  ClickStep(2);
  auto* sell = PageOf<CWizPageExchSell>(IDD_EXCH_SELL);
  ASSERT_NE(nullptr, sell);
  struct Case {
    // Only the ticked rules are set per case; an unticked rule's field is left filled, yet draws
    // no message.
    std::vector<UINT> ticked;
    const char* periods;
    const char* profit;
    const char* message;
  } cases[] = {
      {{}, "20", "10", "平仓条件不能为空"},
      {{1194}, "", "10", "平仓周期不能为空"},
      {{1194}, "0", "10", "平仓周期必须大于0"},
      {{1185}, "20", "", "目标利润止赢不能为空"},
      {{1185}, "20", "-1", "目标利润止赢必须大于0"},
      {{1194}, "20", "10", nullptr},
      {{1185}, "20", "0.5", nullptr},
  };
  for (const Case& c : cases) {
    boxes.clear();
    // All five rules are cleared first, so a case stands on its own ticks alone.
    for (UINT id : {1194, 1185, 1184, 1186, 1187}) sell->CheckDlgButton(id, BST_UNCHECKED);
    for (UINT id : c.ticked) sell->CheckDlgButton(id, BST_CHECKED);
    sell->SetDlgItemText(1195, c.periods);
    sell->SetDlgItemText(1189, c.profit);
    // Leaving by Next runs the checks, and a refusal keeps the page active.
    EXPECT_EQ(c.message == nullptr, sell->OnKillActive(kWizardDirectionNext) != FALSE) << c.periods << c.profit;
    EXPECT_EQ(c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}, boxes)
        << c.periods << c.profit;
  }
  EXPECT_FLOAT_EQ(0.0f, sheet->GetCalc()->m_Sell.m_fStopProfit) << "0.5 passes the check and is stored as 0";
  // The fraction is cut and not rounded: 5.9 is stored as 5.
  sell->SetDlgItemText(1189, "5.9");
  ASSERT_TRUE(sell->OnKillActive(kWizardDirectionNext));
  EXPECT_FLOAT_EQ(5.0f, sheet->GetCalc()->m_Sell.m_fStopProfit);
  EXPECT_TRUE(sell->OnKillActive(kWizardDirectionOther)) << "a jump does not check";
}

TEST_F(ExchWizard, TheModelPageSortsByTheIndicatorPickedInTheBrowserAndItsFirstLine) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  ClickStep(3);
  auto* model = PageOf<CWizPageExchModel>(IDD_EXCH_MODEL);
  ASSERT_NE(nullptr, model);
  std::string caption;
  bool offersSelection = true;
  // Counts the handler's calls, since only the first may work on the browser.
  auto next = std::make_shared<int>(0);
  // The handler must be in place before the click below, because that click runs the browser
  // modally and returns only when it has closed.
  pt::SetModalHandler([&, next](HWND browser) {
    if (!browser || (*next)++) return;
    char text[64] = {};
    GetWindowText(browser, text, sizeof text);
    caption = text;
    // The tree is not a direct child of the browser: it sits inside control 1080.
    HWND tree = GetDlgItem(GetDlgItem(browser, 1080), kExpTabTreeId);
    offersSelection = FindTreeItem(tree, "XG") != nullptr;
    TreeView_SelectItem(tree, FindTreeItem(tree, "MAS"));
    SendMessage(browser, WM_COMMAND, IDOK, 0);
  });
  // Setting a check from code sends no click, so the two buttons are set by hand and the click
  // that opens the browser is sent separately.
  model->CheckDlgButton(1856, BST_UNCHECKED);
  model->CheckDlgButton(106, BST_CHECKED);
  model->SendMessage(WM_COMMAND, MAKEWPARAM(106, BN_CLICKED), 0);
  // The handler refers to this test's local variables and must not outlive them.
  pt::SetModalHandler(nullptr);
  EXPECT_EQ("选择指标!", caption);
  EXPECT_FALSE(offersSelection) << "indicators alone";
  EXPECT_EQ(CString("MAS"), model->Record().m_SortCondition.m_strName);
  // Nobody chose a line: MA5 is simply the first that MAS draws.
  EXPECT_EQ(CString("MA5"), model->Record().m_SortCondition.m_strLine);
  CString shown;
  model->GetDlgItemText(1873, shown);
  EXPECT_EQ("按指标MAS[日线]", std::string(shown));
}

TEST_F(ExchWizard, TheModelPageAddsPickedStocksOnceAndRemovesTheClickedRow) {
  host.Add("600000", "浦发银行", 0x1201);
  host.Add("600036", "招商银行", 0x1201);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  ClickStep(3);
  auto* model = PageOf<CWizPageExchModel>(IDD_EXCH_MODEL);
  ASSERT_NE(nullptr, model);
  // The page begins with one stock, so the picks below make rows 1 and 2.
  ASSERT_EQ(1u, model->TestStocks().size()) << "the host's 000001 when the list is empty";
  // Builds what a dragged stock delivers, its type and six-digit code at the front of the values.
  // The data may be a local, because the message is sent and handled before the lambda returns.
  auto pick = [&](const char* code) {
    CompileDragData data;
    CodeInfo key{};
    key.type = 0x1201;
    memcpy(key.code, code, 6);
    memcpy(data.m_nValues, &key, sizeof key);
    return sheet->SendMessage(RegisteredMessage(MessageId::CompileDragData), 0, (LPARAM)&data);
  };
  EXPECT_EQ(0, pick("600000"));
  EXPECT_EQ(0, pick("600036"));
  ASSERT_EQ(3u, model->TestStocks().size());
  // The row just added counts as the clicked one, so the remove button would take it next.
  EXPECT_EQ(2, model->ClickedItem());
  // A second pick of the same stock also answers 0; only the box and the unchanged count show that
  // nothing was added.
  EXPECT_EQ(0, pick("600000"));
  EXPECT_EQ((std::vector<std::string>{"已包含股票600000."}), boxes);
  EXPECT_EQ(3u, model->TestStocks().size());
  {
    CompileDragData unknown;
    // The same layout written as bytes: the type 0x1201 with its low byte first, then the six
    // digits. The literal is split because the nines would otherwise be read as part of the
    // hexadecimal escape.
    memcpy(unknown.m_nValues,
           "\x01\x12"
           "999999",
           8);
    EXPECT_EQ(-1, model->AddPickedStock(&unknown)) << "a code the host does not know";
    EXPECT_EQ(-1, model->AddPickedStock(nullptr));
  }

  auto* list = static_cast<CListCtrl*>(model->GetDlgItem(1335));
  EXPECT_EQ(3, list->GetItemCount());
  EXPECT_EQ("招商银行", std::string(list->GetItemText(2, 1)));
  // the middle row: the row that moves up is selected
  NMITEMACTIVATE click{};
  click.hdr = {list->GetSafeHwnd(), 1335, (UINT)NM_CLICK};
  // Row 1 is 600000. The page learns of the click through the notification and the button then
  // removes that row, so 600036 moves up from row 2.
  click.iItem = 1;
  model->SendMessage(WM_NOTIFY, 1335, (LPARAM)&click);
  model->SendMessage(WM_COMMAND, MAKEWPARAM(1016, BN_CLICKED), 0);
  ASSERT_EQ(2u, model->TestStocks().size());
  EXPECT_EQ("600036", std::string(model->TestStocks()[1]->codeInfo.code, 6));
  EXPECT_EQ(1, list->GetNextItem(-1, LVNI_SELECTED));
  // the last row: the new last row is selected
  model->SendMessage(WM_COMMAND, MAKEWPARAM(1016, BN_CLICKED), 0);
  ASSERT_EQ(1u, model->TestStocks().size());
  // Row 1 had stayed the clicked one, so pressing the button again took 600036, and the selection
  // falls back to row 0.
  EXPECT_EQ(0, list->GetNextItem(-1, LVNI_SELECTED));

  model->SetDlgItemText(1163, "100000.9");
  // Saving works while one stock is left; after the next removal the list is empty and the same
  // call is refused.
  ASSERT_TRUE(model->SaveControls());
  // Funds are whole yuan: the 0.9 is cut off.
  EXPECT_DOUBLE_EQ(100000.0, sheet->GetCalc()->m_Model.m_dFunds);
  model->SendMessage(WM_COMMAND, MAKEWPARAM(1016, BN_CLICKED), 0);
  boxes.clear();
  EXPECT_FALSE(model->SaveControls());
  EXPECT_EQ((std::vector<std::string>{"股票不能为空"}), boxes);
}

// Funds, fee rate and the size of a first buy that would run an evaluation
// buying nothing or booking more than it has are named, and the page stays
// with what was typed; the evaluation keeps the last good values.
TEST_F(ExchWizard, TheModelAndBuyPagesRefuseFundsFeesAndBuySizesOutOfReason) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  ClickStep(3);
  auto* model = PageOf<CWizPageExchModel>(IDD_EXCH_MODEL);
  ASSERT_NE(nullptr, model);
  const char* const fundsBox = "投入资金必须是大于0的整数元";
  const char* const feeBox = "手续费率必须是不小于0且小于1的小数";
  // The kept values are those of the last row that was accepted, so the order of the rows matters:
  // 50000 and 0.001 hold until the final row replaces them.
  struct ModelCase {
    const char *funds, *fee, *box;
    double keptFunds, keptFee;
  } models[] = {
      {"50000", "0.001", nullptr, 50000, 0.001}, {"", "0.001", fundsBox, 50000, 0.001},
      {"0", "0.001", fundsBox, 50000, 0.001},    {"20000", "abc", feeBox, 50000, 0.001},
      {"20000", "-0.1", feeBox, 50000, 0.001},   {"20000", "1", feeBox, 50000, 0.001},
      {"20000", " 0 ", nullptr, 20000, 0},
  };
  for (const ModelCase& c : models) {
    SCOPED_TRACE(std::string(c.funds) + " / " + c.fee);
    boxes.clear();
    model->SetDlgItemText(1163, c.funds);
    model->SetDlgItemText(1164, c.fee);
    EXPECT_EQ(c.box == nullptr, model->SaveControls() != FALSE);
    EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, boxes);
    // The rows with 20000 and a bad fee must leave 50000 here: good funds are not stored when the
    // fee beside them is refused.
    EXPECT_DOUBLE_EQ(c.keptFunds, sheet->GetCalc()->m_Model.m_dFunds);
    EXPECT_DOUBLE_EQ(c.keptFee, g_dFeeRate);
    CString typed;
    model->GetDlgItemText(1164, typed);
    EXPECT_EQ(std::string(c.fee), std::string(typed)) << "the field keeps what was typed";
  }

  ClickStep(1);
  auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
  ASSERT_NE(nullptr, buy);
  // A valid period comes first, so that any box below is about the amount.
  static_cast<CDateTimeCtrl*>(buy->GetDlgItem(1019))->SetTime(CTime(2024, 1, 1, 0, 0, 0));
  static_cast<CDateTimeCtrl*>(buy->GetDlgItem(1020))->SetTime(CTime(2024, 6, 1, 0, 0, 0));
  const char* const shareBox = "买入资金比例必须大于0且不大于100";
  const char* const sizeBox = "买入数量必须是大于0的数";
  // Method 0 does not need the amount, method 1 reads it as a percentage up to 100, and methods 2
  // and 3 want a number above 0.
  struct BuyCase {
    int method;
    const char *amount, *box;
  } buys[] = {
      {0, "", nullptr},    {1, "30", nullptr},   {1, "100", nullptr}, {1, "0", shareBox}, {1, "101", shareBox},
      {1, "3o", shareBox}, {2, "5000", nullptr}, {2, "-5", sizeBox},  {3, "", sizeBox},   {3, "200", nullptr},
  };
  for (const BuyCase& c : buys) {
    SCOPED_TRACE(std::to_string(c.method) + " " + c.amount);
    boxes.clear();
    buy->SendDlgItemMessage(1407, CB_SETCURSEL, c.method);
    // Selecting a combo entry from code sends no change notice, so the page is told by hand, as it
    // would be after a user's choice.
    buy->SendMessage(WM_COMMAND, MAKEWPARAM(1407, CBN_SELCHANGE), (LPARAM)buy->GetDlgItem(1407)->GetSafeHwnd());
    buy->SetDlgItemText(1834, c.amount);
    EXPECT_EQ(c.box == nullptr, buy->SaveControls() != FALSE);
    EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, boxes);
    // The stored method is compared only for accepted rows.
    if (!c.box) EXPECT_EQ(c.method, buy->Record().m_nBuyMethod);
  }
}

TEST_F(ExchWizard, NotificationsSwitchTheRunningStateAndShowFailuresOfTheTable) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The notifications are sent by the test itself and no worker runs, so each change of state can
  // be looked at alone.
  Notify(EXCH_NOTIFY_STARTED);
  EXPECT_EQ("停止", Caption(kWizardFinishId));
  EXPECT_TRUE(Shown(sheet->Progress()));
  EXPECT_FALSE(Shown(sheet->Steps()));
  EXPECT_EQ(0, sheet->GetCalc()->m_bEditable);
  Notify(EXCH_NOTIFY_PROGRESS, 40);
  EXPECT_EQ(40, sheet->Progress().GetPos());
  // Failure ends the running state in full: the caption, the strip in place of the progress bar,
  // and the evaluation open for editing again.
  Notify(EXCH_NOTIFY_FAILED, 100);
  EXPECT_EQ("执行", Caption(kWizardFinishId));
  EXPECT_FALSE(Shown(sheet->Progress()));
  EXPECT_TRUE(Shown(sheet->Steps()));
  EXPECT_EQ(1, sheet->GetCalc()->m_bEditable);
  EXPECT_EQ((std::vector<std::string>{"计算失败:没有用于计算的数据!"}), boxes);
  // The three codes end the run without a word, so the count stays at the one box from code 100.
  for (LPARAM code : {0, 106, 999}) Notify(EXCH_NOTIFY_FAILED, code);
  EXPECT_EQ(1u, boxes.size()) << "codes outside the table show nothing";
}

TEST_F(ExchWizard, TheSameFormulaAgainChangesNothingAnotherResetsTheBuyRules) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  auto* buy = PageOf<CWizPageExchBuy>(IDD_EXCH_BUY);
  TExchBuy marked;
  // Neither value is what a reset would leave, so a reset that should not happen would show.
  marked.m_strLine = "X";
  marked.m_cCond = EXCH_COND_LESS;
  buy->LoadFrom(&marked);
  Notify(kExchFormulaChosen, (LPARAM)Formula("MAS"));
  EXPECT_EQ("X", std::string(buy->Record().m_strLine));
  // A notice without a formula is passed over as well.
  Notify(kExchFormulaChosen, 0);
  EXPECT_EQ("X", std::string(buy->Record().m_strLine));
  ASSERT_NO_FATAL_FAILURE(Pick("ONE"));
  // The page's record goes back to the first line and the greater-than condition, while the
  // evaluation's own copy, checked next, gets an empty line and a 5.
  EXPECT_EQ(kExchFirstLine, std::string(buy->Record().m_strLine));
  EXPECT_EQ(EXCH_COND_GREATER, buy->Record().m_cCond);
  const TExchBuy& applied = sheet->GetCalc()->m_Buy;
  EXPECT_EQ("", std::string(applied.m_strLine)) << "the evaluation's buy condition starts afresh";
  EXPECT_EQ("5", std::string(applied.m_strParam1));
  EXPECT_EQ(Formula("ONE"), sheet->GetCalc()->m_Exp.m_pExpression);
}

TEST_F(ExchWizard, AnOptimisedRunAddsThePageOfRunsWhichBackRemovesAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("MAS"));
  // The run is started from the last step, so that is where Back has to return to later.
  ClickStep(4);
  TExchOptimize& optimize = sheet->GetCalc()->m_Optimize;
  ASSERT_TRUE(optimize.Alloc(1));
  optimize.m_nCount = 1;
  strcpy(optimize.m_pItems[0].m_szName, "N");
  // N goes from 1 to 3 in steps of 1, and the mark y below selects it. One selected parameter is
  // what makes the finished run an optimised one here.
  optimize.m_pItems[0] = {{'N'}, 1, 3, 1};
  optimize.m_pSelected[0] = 'y';
  Notify(EXCH_NOTIFY_STARTED);
  Notify(EXCH_NOTIFY_FINISHED);
  EXPECT_EQ(6, sheet->GetPageCount());
  EXPECT_EQ(IDD_EXCH_RUNS, Active());
  // On the page of runs the finish button opens a run's details and no longer starts an
  // evaluation.
  EXPECT_EQ("详情", Caption(kWizardFinishId));
  auto* runs = PageOf<CWizPageUnionExchCaclResult>(IDD_EXCH_RUNS);
  ASSERT_NE(nullptr, runs);
  EXPECT_EQ(6, runs->Runs().GetHeaderCtrl()->GetItemCount()) << "the evaluation's columns";
  // Back does more than turn the page: it takes the sixth page out of the sheet, which returns to
  // five.
  sheet->OnBack();
  EXPECT_EQ(5, sheet->GetPageCount());
  EXPECT_EQ(IDD_EXCH_SETTINGS, Active());
  EXPECT_EQ(4, sheet->Steps().GetCurSel());
  EXPECT_EQ("执行", Caption(kWizardFinishId)) << "the page of runs, left, gives the caption back";
  Notify(EXCH_NOTIFY_FAILED, 0);
  EXPECT_EQ("执行", Caption(kWizardFinishId));
}

TEST_F(ExchWizard, NextAndEnterWalkTheStepsAndTheRunEndsInTheResultWindow) {
  g_dFeeRate = 0.0003;
  // The bars go to the host before the run asks for them.
  Bars();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Pick("XG"));
  // Enter reaches the sheet as a key message and must act as Next on each of the four steps.
  ASSERT_NO_FATAL_FAILURE(WalkToSettings([&] { sheet->SendMessage(WM_KEYDOWN, VK_RETURN, 0); }));
  EXPECT_EQ(EXCH_COND_SELECTION, sheet->GetCalc()->m_Buy.m_cCond);
  EXPECT_EQ(1, sheet->GetCalc()->m_Model.m_arStocks.GetSize());
  // Enter on the last step runs the evaluation.
  sheet->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  CDlgSingleExchCalcResult* result = AwaitResult();
  ASSERT_NE(nullptr, result);
  // The text after the check is evaluated only when the check fails, so boxes[0] is not read from
  // an empty list.
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  CString title;
  result->GetWindowText(title);
  EXPECT_EQ("条件选股-XG无参数-评测结果", std::string(title));
  EXPECT_TRUE(result->IsWindowVisible());
  EXPECT_GT(result->Report().GetWindowTextLength(), 0) << "the summary";
  EXPECT_FALSE(Shown(result->Stocks())) << "one stock: no stock list";
  CRect client, report;
  result->GetClientRect(&client);
  result->Report().GetWindowRect(&report);
  // The report's place comes in screen coordinates and is converted before it is compared with the
  // client area, 5 pixels above its bottom edge.
  result->ScreenToClient(&report);
  EXPECT_EQ(client.bottom - 5, report.bottom);
  EXPECT_GE(sheet->GetCalc()->GetRunCount(), 1);
  // 关闭窗口 hides it; the next run shows the same window again
  result->SendMessage(WM_COMMAND, MAKEWPARAM(7087, BN_CLICKED), 0);
  EXPECT_FALSE(result->IsWindowVisible());
  sheet->ShowSingleResult(0);
  // The window was hidden, not destroyed: the pointer from the first run is still the sheet's
  // window.
  EXPECT_EQ(result, sheet->ResultWindow());
  EXPECT_TRUE(result->IsWindowVisible());
  sheet->OnClose();
  EXPECT_EQ(nullptr, sheet->ResultWindow()) << "closing the sheet takes the result window";
}

// ---- the parameter optimisation settings

class ParamSet : public ExchWizard {
 protected:
  // The string holds one mark per item, at the same index: y for a parameter that takes part, n
  // for one that does not.
  TExchOptimize Record(std::vector<TExchOptimizeItem> items, const char* selected) {
    TExchOptimize record;
    record.Alloc((int)items.size());
    record.m_nCount = (int)items.size();
    for (size_t i = 0; i < items.size(); i++) {
      record.m_pItems[i] = items[i];
      record.m_pSelected[i] = selected[i];
    }
    return record;
  }
  // Runs the dialog; each step sees it open.
  INT_PTR Run(CDlgExchParamSet& dialog, std::vector<std::function<void(HWND)>> steps) {
    // The position in the list of steps is shared by the handler's copies, so each step runs once.
    // The steps are copied into the handler, which stays valid after this function has returned.
    auto next = std::make_shared<size_t>(0);
    pt::SetModalHandler([steps, next](HWND modal) {
      if (!modal || *next >= steps.size()) return;
      // The position moves on before the step runs, so a step that leads back into the handler
      // meets the next one and not itself.
      steps[(*next)++](modal);
      // The empty message wakes the modal loop for the next step. It is left out when the step has
      // closed the dialog.
      if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
    });
    // Returns only when a step has closed the dialog, so the last step of every list has to do
    // that.
    return dialog.DoModal();
  }
  static std::string Text(HWND dialog, UINT id) {
    char text[128] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
};

TEST_F(ParamSet, ShowsTheRowsOfTheParametersWithTrimmedValuesAndADefaultStep) {
  // N has no step of its own and M is not selected. The dialog gives N a step of 1, which makes
  // (30 - 5) / 1 + 1 = 26 calculations, and M adds none.
  TExchOptimize record = Record({{"N", 5, 30, 0}, {"M", 12.5, 20, 0.5}}, "yn");
  CDlgExchParamSet dialog(&record, nullptr);
  Run(dialog, {[](HWND h) {
                 EXPECT_EQ("N", Text(h, 7082));
                 EXPECT_EQ("5", Text(h, 40011));
                 EXPECT_EQ("30", Text(h, 40012));
                 EXPECT_EQ("1", Text(h, 40013)) << "25 / 20 + 0.5, truncated";
                 EXPECT_EQ("12.5", Text(h, 40021));
                 EXPECT_EQ("20", Text(h, 40022));
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 40011)));
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 40021))) << "not selected";
                 // Two parameters fill two rows; the name fields beyond them stay hidden.
                 EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 7084)));
                 EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 7085)));
                 EXPECT_EQ("总共要进行26次计算", Text(h, 1416));
               },
               [](HWND h) { SendMessage(h, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0); }});
  EXPECT_DOUBLE_EQ(1.0, dialog.WorkingCopy().m_pItems[0].m_dStep) << "the working copy holds the shown step";
  EXPECT_TRUE(dialog.m_bChanged);
  // The dialog works on a copy and writes to the caller's record only when it is accepted, even
  // though the change is already flagged.
  EXPECT_DOUBLE_EQ(0.0, record.m_pItems[0].m_dStep) << "cancelled: the record is as it was";
}

TEST_F(ParamSet, AcceptsTenThousandCalculationsAndRefusesMore) {
  // From 0 in steps of 1, both ends count: 9999 gives exactly the 10000 allowed, 10000 gives one
  // too many.
  struct Case {
    double highest;
    bool accepted;
  } cases[] = {{9999, true}, {10000, false}};
  for (const Case& c : cases) {
    boxes.clear();
    TExchOptimize record = Record({{"N", 0, c.highest, 1}}, "y");
    CDlgExchParamSet dialog(&record, nullptr);
    // Button 3 accepts and button 2 cancels. When the first step is accepted the dialog is gone
    // and the second never runs; when it is refused, the second closes the dialog that stayed
    // open.
    const INT_PTR result = Run(dialog, {[](HWND h) { SendMessage(h, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0); },
                                        [](HWND h) { SendMessage(h, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0); }});
    EXPECT_EQ(c.accepted ? IDOK : IDCANCEL, result) << c.highest;
    EXPECT_EQ(c.accepted ? std::vector<std::string>{}
                         : std::vector<std::string>{"优化计算次数不能大于10000次!\n请您重新设置!"},
              boxes)
        << c.highest;
  }
  // Enter is checked as "确定" is: refused, nothing written back.
  {
    boxes.clear();
    TExchOptimize record = Record({{"N", 0, 20000, 1}}, "y");
    CDlgExchParamSet dialog(&record, nullptr);
    Run(dialog, {[](HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); },
                 [](HWND h) { SendMessage(h, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0); }});
    EXPECT_EQ(1u, boxes.size());
  }
  TExchOptimize empty;
  // With no parameters there is nothing to check, so accepting goes through.
  CDlgExchParamSet dialog(&empty, nullptr);
  EXPECT_EQ(IDOK, Run(dialog, {[](HWND h) {
                        EXPECT_EQ("无参数，无法进行优化设置!", Text(h, 1416));
                        SendMessage(h, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
                      }}));
  EXPECT_FALSE(dialog.m_bChanged) << "nothing shown, nothing changed";
}

// A ticked row of no number, upside down or without a step is named and the
// dialog stays open with what was typed; an unticked row is not read.
TEST_F(ParamSet, RefusesATickedRowThatIsNoNumberUpsideDownOrWithoutAStep) {
  struct Case {
    const char *lowest, *highest, *step;
    const char* box;
  } cases[] = {
      {"5", "30", "1", nullptr},
      {"abc", "30", "1", "参数N必须是数字!"},
      {"5", "", "1", "参数N必须是数字!"},
      {"30", "5", "1", "参数N的最小值不能大于最大值!"},
      {"5", "30", "0", "参数N的测试步长必须大于0!"},
      {"5", "30", "-1", "参数N的测试步长必须大于0!"},
      {" 5 ", "5", "0.5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowest) + " " + c.highest + " " + c.step);
    boxes.clear();
    // M is not ticked, and its step of 0 and the letter typed into it below would both be refused
    // if it were read.
    TExchOptimize record = Record({{"N", 5, 30, 1}, {"M", 0, 0, 0}}, "yn");
    CDlgExchParamSet dialog(&record, nullptr);
    std::string kept;
    const INT_PTR result = Run(dialog, {[&](HWND h) {
                                          SetDlgItemText(h, 40011, c.lowest);
                                          SetDlgItemText(h, 40012, c.highest);
                                          SetDlgItemText(h, 40013, c.step);
                                          SetDlgItemText(h, 40023, "x");  // unticked
                                          SendMessage(h, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
                                        },
                                        [&](HWND h) {
                                          // Reached only when the dialog stayed open after the
                                          // refusal, so for accepted cases this text stays empty.
                                          kept = Text(h, 40011);
                                          SendMessage(h, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
                                        }});
    EXPECT_EQ(c.box ? IDCANCEL : IDOK, result);
    EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, boxes);
    if (c.box) EXPECT_EQ(c.lowest, kept) << "the field keeps what was typed";
    // The record keeps the step of 1 it came with, whatever was typed.
    if (c.box) EXPECT_DOUBLE_EQ(1.0, record.m_pItems[0].m_dStep) << "nothing written back";
  }
}

TEST_F(ExchWizard, TheRequestRunsTheSheetModallyUnderTheManager) {
  ExpressRequest request;
  // Request 0x950 opens the wizard; the batch tests further down use 0x960.
  request.Init(0x950);
  HWND seen = nullptr;
  pt::SetModalHandler([&](HWND modal) {
    if (!modal || seen) return;
    seen = modal;
    // A popup's owner and a child's parent are asked for in different ways; either one must be the
    // manager.
    EXPECT_EQ(manager->GetSafeHwnd(), ::GetParent(modal) ? ::GetParent(modal) : ::GetWindow(modal, GW_OWNER));
    // Posted, so that the sheet closes after the handler has returned and not from inside it.
    PostMessage(modal, WM_COMMAND, MAKEWPARAM(kExchCloseId, BN_CLICKED), 0);
  });
  // The call blocks for as long as the sheet is open, so the handler has to be set before it.
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  ASSERT_NE(nullptr, seen);
  EXPECT_EQ(nullptr, g_pCurrentCalc) << "the evaluation went with the sheet";
}

TEST_F(ExchWizard, LastSettingsWithoutStockOrPeriodTakeTheDefaultStockTheLastYearAndTheFormulasOwnSignal) {
  // A begin and end of 0 stand for settings that hold no period.
  g_nBeginDate = g_nEndDate = 0;
  ASSERT_NO_FATAL_FAILURE(Open("TS"));
  CExchCalcMain* calc = sheet->GetCalc();
  // Emptied after opening but before the model page is reached, which then puts in the host's
  // default stock.
  calc->m_Model.m_arStocks.RemoveAll();
  EXPECT_EQ(Formula("TS"), calc->m_Exp.m_pExpression) << "the named formula";
  ASSERT_NO_FATAL_FAILURE(WalkToSettings([&] { sheet->OnNext(); }));
  ASSERT_EQ(1, calc->m_Model.m_arStocks.GetSize());
  EXPECT_EQ(host.First(), calc->m_Model.m_arStocks[0]) << "the default stock";
  const CTime now = CTime::GetCurrentTime();
  const int today = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
  EXPECT_EQ(today, g_nEndDate);
  // Dates are year, month and day in one number, so 10000 less is the same day one year earlier.
  EXPECT_EQ(today - 10000, g_nBeginDate) << "a year before today";
  // 365 or 366, depending on whether a 29 February lies in between.
  EXPECT_GE(calc->m_Buy.m_nDataCount, 365);
  EXPECT_LE(calc->m_Buy.m_nDataCount, 366);
  EXPECT_EQ(EXCH_COND_TRADE_SYSTEM, calc->m_Buy.m_cCond);
  EXPECT_EQ("ENTERLONG", std::string(calc->m_Buy.m_strLine));
  EXPECT_EQ("EXITLONG", std::string(calc->m_Buy.m_strParam1));
}

TEST_F(ExchWizard, TheRequestOpensOnTheNamedFormulaWhoseRunShowsTheSummaryAndDetails) {
  // the request's name reaches the sheet; an unknown name keeps the last settings' formula
  for (const char* name : {"XG", "NOSUCH"}) {
    ExpressRequest request;
    request.Init(0x950);
    request.m_pFirst = const_cast<char*>(name);
    // A marker that is compared but never followed. It tells a sheet that was never seen from one
    // that opened with no formula at all.
    CExpression* shown = reinterpret_cast<CExpression*>(1);
    CExpression* before = nullptr;
    {
      // A new evaluation takes up the last settings by itself, so its formula is the one that an
      // unknown name must leave in place. It is gone again before the sheet opens.
      CExchCalcMain last;
      before = last.m_Exp.m_pExpression;
    }
    pt::SetModalHandler([&](HWND modal) {
      // The handler is also called for windows that are not the sheet; those give null here and
      // are passed over.
      auto* opened = dynamic_cast<CSheetExchMain*>(CWnd::FromHandlePermanent(modal));
      if (!opened || shown != reinterpret_cast<CExpression*>(1)) return;
      shown = opened->GetCalc()->m_Exp.m_pExpression;
      PostMessage(modal, WM_COMMAND, MAKEWPARAM(kExchCloseId, BN_CLICKED), 0);
    });
    EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
    pt::SetModalHandler(nullptr);
    EXPECT_EQ(strcmp(name, "XG") == 0 ? Formula("XG") : before, shown) << name;
  }
  Bars();
  ASSERT_NO_FATAL_FAILURE(Open("XG"));
  ASSERT_NO_FATAL_FAILURE(WalkToSettings([&] { sheet->OnNext(); }));
  sheet->OnExecute();
  CDlgSingleExchCalcResult* result = AwaitResult();
  ASSERT_NE(nullptr, result);
  CString text;
  result->Report().GetWindowText(text);
  EXPECT_NE(std::string::npos, std::string(text).find("系统测试摘要"));
  result->Tabs().SetCurSel(CDlgSingleExchCalcResult::kDetails);
  // Setting the tab from code sends no notice, so the page is switched by an explicit call.
  result->ShowCurrentTab();
  result->Report().GetWindowText(text);
  EXPECT_NE(std::string::npos, std::string(text).find("系统测试详细结果"));
  EXPECT_NE(std::string::npos, std::string(text).find("交易次数:"));
  // One entry also means one request: the run asked the host for this stock a single time.
  EXPECT_EQ((std::vector<std::string>{"000001"}), host.calcs) << "the one stock";
  sheet->OnClose();
}

TEST_F(ExchWizard, ClosingTheWizardWhileItRunsStopsTheWorkerFirst) {
  Bars();
  ExpressRequest request;
  request.Init(0x950);
  request.m_pFirst = const_cast<char*>("XG");
  HWND sheetWindow = nullptr;
  bool started = false;
  // the sheet closes as soon as the worker has asked for its first stock
  host.onCalc = [&](const indicators::ExchCalcRequest&) {
    // Posted, so that the worker gets its answer while the closing waits in the sheet's queue.
    // Before the sheet is known, requests pass without effect.
    if (sheetWindow) ::PostMessage(sheetWindow, WM_COMMAND, MAKEWPARAM(kExchCloseId, BN_CLICKED), 0);
  };
  pt::SetModalHandler([&](HWND modal) {
    auto* opened = dynamic_cast<CSheetExchMain*>(CWnd::FromHandlePermanent(modal));
    if (!opened || started) return;
    started = true;
    // Four steps from the formula page to the settings page; the formula came with the request.
    for (int i = 0; i < 4; i++) opened->OnNext();
    // Set before the run starts, so that the very first request already finds the window to close.
    sheetWindow = modal;
    opened->OnExecute();
  });
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  pt::SetModalHandler(nullptr);
  // The callback refers to local variables of this test and is taken off the host before they go.
  host.onCalc = nullptr;
  EXPECT_TRUE(started);
  EXPECT_GE(host.calcs.size(), 1u);
  // OpenAnalysisTool has returned, so by now the worker must have ended: the state is back at -1
  // and no evaluation is marked as running.
  EXPECT_TRUE(g_RunState.Is(-1)) << "the worker ended with the sheet";
  EXPECT_EQ(nullptr, g_pRunningCalc);
}

// The batch's test period has no room for the weekday: its pickers show
// the dates whole without it, inside the dialog and clear of their label.
TEST_F(ExchWizard, TheBatchsTestDatesAreShownWholeInsideTheDialog) {
  ExpressRequest request;
  request.Init(0x960);
  std::vector<std::string> texts;
  pt::SetModalHandler([&](HWND modal) {
    auto* dialog = modal ? dynamic_cast<CDlgExchOptimize*>(CWnd::FromHandlePermanent(modal)) : nullptr;
    if (!dialog) return;
    CRect client, previous;
    dialog->GetClientRect(&client);
    dialog->ClientToScreen(&client);
    // The check box left of the pickers is the first neighbour; each picker then becomes the
    // neighbour of the next, so the three are proved to stand side by side without touching.
    dialog->GetDlgItem(7114)->GetWindowRect(&previous);
    for (UINT id : {7109u, 7110u}) {
      auto* picker = static_cast<CDateTimeCtrl*>(dialog->GetDlgItem(id));
      picker->SetTime(CTime(2025, 12, 24, 0, 0, 0));
      texts.push_back(PickerText(picker));
      EXPECT_TRUE(TextFits(picker)) << id;
      CRect place;
      picker->GetWindowRect(&place);
      EXPECT_LE(place.right, client.right) << id;
      EXPECT_LT(previous.right, place.left) << id;
      previous = place;
    }
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  // The handler fills the local list of texts and is removed before the test ends.
  pt::SetModalHandler({});
  EXPECT_EQ((std::vector<std::string>{"2025年12月24日", "2025年12月24日"}), texts);
}

TEST_F(ExchWizard, TheBatchListsTheTradeSystemsAndItsButtonStartsAndStops) {
  ExpressRequest request;
  request.Init(0x960);
  std::vector<std::string> rows;
  std::vector<std::string> captions;
  // The first turn reads the list and presses the button twice, the second closes the dialog.
  int step = 0;
  pt::SetModalHandler([&](HWND modal) {
    if (!modal) return;
    auto* dialog = dynamic_cast<CDlgExchOptimize*>(CWnd::FromHandlePermanent(modal));
    if (!dialog) return;
    char text[64] = {};
    if (step == 0) {
      // Of the four formulas only the trade system may appear.
      for (int i = 0; i < dialog->List().GetItemCount(); i++)
        rows.push_back(std::string(dialog->List().GetItemText(i, 0)));
      GetDlgItemText(modal, IDOK, text, sizeof text);
      captions.push_back(text);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(modal, 7109))) << "all local data: no dates";
      SendMessage(modal, WM_COMMAND, MAKEWPARAM(7114, BN_CLICKED), 0);
      // The dates must be open exactly when the all-data box is clear, whichever state the message
      // left it in.
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(modal, 7109)) == (IsDlgButtonChecked(modal, 7114) != BST_CHECKED));
      SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      GetDlgItemText(modal, IDOK, text, sizeof text);
      captions.push_back(text);
      // The same button now stops the batch, and its caption is back by the time the message
      // returns.
      SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      GetDlgItemText(modal, IDOK, text, sizeof text);
      captions.push_back(text);
    } else if (step == 1) {
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    }
    ++step;
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  EXPECT_EQ((std::vector<std::string>{"TS"}), rows);
  EXPECT_EQ((std::vector<std::string>{"开始", "停止", "开始"}), captions);
}

// Read in binary, so that two reads compare byte by byte. A file that cannot be opened gives an
// empty string, which is why the test below checks that the first read was not empty.
std::string ReadBytes(const CString& path) {
  std::ifstream in(path.GetString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The batch runs over the test period picked, or over all local data, and
// keeps the best runs by the target picked, on the default stock when no
// test stocks were chosen; an empty period is refused. The wizard's own
// period comes back when the dialog goes.
TEST_F(ExchWizard, TheBatchRunsOverThePickedPeriodByThePickedTarget) {
  Bars();
  exch_host_support::ExchStock& stock = host.Stock("000001");
  stock.lines["ENTERLONG"] = stock.lines[""];
  stock.lines["EXITLONG"] = std::vector<double>(30, 0);
  const CTime now = CTime::GetCurrentTime();
  const int today = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
  struct Case {
    bool allData;
    CTime begin, end;
    // A refused case has 0 for both dates, because no calculation may be asked for.
    int startDate, endDate;  // of the calculation asked; 0 none
    const char* box;
  } cases[] = {
      {false, CTime(2024, 1, 5, 0, 0, 0), CTime(2024, 1, 20, 0, 0, 0), 20240105, 20240120, nullptr},
      {true, CTime(2024, 1, 5, 0, 0, 0), CTime(2024, 1, 20, 0, 0, 0), 19780101, today, nullptr},
      {false, CTime(2024, 1, 20, 0, 0, 0), CTime(2024, 1, 5, 0, 0, 0), 0, 0, "测试时间长度不能为0!"},
  };
  const CString settings = CExchCalcMain::DefaultSettingsPath();
  for (const Case& c : cases) {
    // A period unlike any in the cases, so that one left behind by the batch would show at the
    // end.
    g_nBeginDate = 20230101;
    g_nEndDate = 20230601;
    {
      // the wizard's last settings, with its own period
      CExchCalcMain wizard;
    }
    const std::string before = ReadBytes(settings);
    boxes.clear();
    std::vector<std::pair<int, int>> asked;
    host.calcs.clear();
    // Notes the period of every request, so that all of them can be compared and not just the
    // last.
    host.onCalc = [&](const indicators::ExchCalcRequest& r) { asked.emplace_back(r.startDate, r.endDate); };
    int step = 0, criterion = -1;
    std::string note, caption;
    ExpressRequest request;
    request.Init(0x960);
    pt::SetModalHandler([&](HWND modal) {
      auto* dialog = modal ? dynamic_cast<CDlgExchOptimize*>(CWnd::FromHandlePermanent(modal)) : nullptr;
      if (!dialog) return;
      char text[64] = {};
      // The dialog is filled in and started on the first turn only; later turns go straight to
      // reading the note below.
      if (step == 0) {
        step = 1;
        CheckDlgButton(modal, 7115, BST_CHECKED);
        SendMessage(modal, WM_COMMAND, MAKEWPARAM(7115, BN_CLICKED), 0);
        // The dialog opens with all local data ticked, so only the cases with a period of their
        // own clear it.
        if (!c.allData) {
          CheckDlgButton(modal, 7114, BST_UNCHECKED);
          SendMessage(modal, WM_COMMAND, MAKEWPARAM(7114, BN_CLICKED), 0);
        }
        static_cast<CDateTimeCtrl*>(dialog->GetDlgItem(7109))->SetTime(c.begin);
        static_cast<CDateTimeCtrl*>(dialog->GetDlgItem(7110))->SetTime(c.end);
        SendDlgItemMessage(modal, 7111, CB_SETCURSEL, 2, 0);  // "胜率"
        SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Read right after the start: entry 2 of the list, counted from 0, is stored as criterion
        // 3.
        criterion = dialog->Batch().m_nCriterion;
        GetDlgItemText(modal, IDOK, text, sizeof text);
        caption = text;
      }
      GetDlgItemText(modal, 7116, text, sizeof text);
      note = text;
      // The handler asks again on each turn until the batch reports its end. A caption that never
      // left 开始 means it was refused, and then too the dialog is closed; otherwise an empty
      // message brings the next turn.
      if (note == "完成优选!" || caption == "开始") PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      else PostMessage(modal, WM_NULL, 0, 0);
    });
    EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
    pt::SetModalHandler({});
    host.onCalc = nullptr;
    if (c.box) {
      EXPECT_EQ(std::vector<std::string>{c.box}, boxes);
      // The check comes before the start, so the caption was never switched and the host was never
      // asked.
      EXPECT_EQ("开始", caption) << "the batch did not start";
      EXPECT_TRUE(asked.empty());
    } else {
      EXPECT_EQ("完成优选!", note);
      EXPECT_EQ(3, criterion) << "the win rate";
      ASSERT_FALSE(asked.empty());
      for (const auto& dates : asked) EXPECT_EQ(std::make_pair(c.startDate, c.endDate), dates);
      EXPECT_EQ((std::vector<std::string>{"000001"}), host.calcs) << "the default stock";
    }
    EXPECT_EQ(20230101, g_nBeginDate) << "the wizard's period back";
    EXPECT_EQ(20230601, g_nEndDate);
    EXPECT_FALSE(before.empty());
    // The comparison is of the whole file: running a batch, or having one refused, must leave no
    // trace in the wizard's settings.
    EXPECT_EQ(before, ReadBytes(settings)) << "the wizard's last settings untouched";
  }
}

}  // namespace exch_wizard_tests
