// The evaluation's report pages in a headless rich edit: the summary, the
// details and the settings of an evaluation, the colours of their parts,
// and the tips of the words under the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchReport.h"
#include "formulary/engine/tests/support.h"
#include "formulary/manager/FormularyState.h"
#include "platform/base/tests/temp_folder.h"
#include "quotation/controls/dialogs/DataTip.h"

namespace exch_report_tests {

// A popup window that serves as parent for the rich edit under test. The destructor destroys the
// window in its body, while the member report still exists, so the child's window goes before its
// C++ object does.
class ReportHost : public CWnd {
 public:
  ReportHost() {
    CreateEx(0, AfxRegisterWndClass(0), "report", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
    report.Create(this, 100);
    report.MoveWindow(0, 0, 900, 700);
  }
  ~ReportHost() override { DestroyWindow(); }
  CRichEditCtrlResult report;
};

// Splits the page at each CR LF. A blank line inside the page is kept as an empty string, but a
// break at the very end adds no line, so an empty page gives an empty vector.
std::vector<std::string> Lines(CRichEditCtrl& edit) {
  CString text;
  edit.GetWindowText(text);
  std::vector<std::string> lines;
  std::string all = text.GetString();
  size_t start = 0;
  for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(all.substr(start, at - start));
  if (start < all.size()) lines.push_back(all.substr(start));
  return lines;
}

// The line holding a text, with its runs of blanks made single.
std::string LineWith(CRichEditCtrl& edit, const std::string& part) {
  // The first line that matches wins. Only spaces are squeezed, tabs stay as they are; a run of
  // leading spaces becomes one and trailing ones go, which is why the expected lines start with a
  // single space.
  for (const std::string& line : Lines(edit)) {
    if (line.find(part) == std::string::npos) continue;
    std::string squeezed;
    for (char c : line)
      if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
  }
  return "(none: " + part + ")";
}

// The colour of the first character of the first match, read by selecting that character, so the
// control's selection is changed by the call. A text that is not found gives CLR_INVALID, which no
// expectation can mistake for a part's colour.
COLORREF ColourAt(CRichEditCtrl& edit, const char* part) {
  FINDTEXTEX find{};
  find.chrg.cpMin = 0;
  find.chrg.cpMax = -1;
  find.lpstrText = part;
  const long at = edit.FindText(FR_DOWN, &find);
  if (at < 0) return CLR_INVALID;
  edit.SetSel(at, at + 1);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  edit.GetSelectionCharFormat(format);
  return format.crTextColor;
}

class ExchReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    Library().settingFolder = (folder_.path() + "/").c_str();
    saved_ = {g_nBeginDate, g_nEndDate, g_dFeeRate};
    calc_ = std::make_unique<CExchCalcMain>();
    calc_->m_strSettingsPath.Empty();
  }
  // The evaluation goes first, while the library state it was made under is still in place; then
  // the globals get their old values back, so the dates a test sets do not reach the next one.
  void TearDown() override {
    calc_.reset();
    g_nBeginDate = saved_.begin;
    g_nEndDate = saved_.end;
    g_dFeeRate = saved_.fee;
    Library() = FormularyLibrary();
  }
  // The test keeps the pointer only to fill in the run; it is handed to calc_ and must not be
  // deleted by the caller.
  TExchCaclResult* AddRun() {
    auto* run = new TExchCaclResult;
    calc_->AddRun(run);
    return run;
  }
  suitepaths::TempFolder folder_{"exch-report"};
  EngineSetup engine_;
  std::unique_ptr<CExchCalcMain> calc_;
  ReportHost host_;
  struct {
    int begin, end;
    double fee;
  } saved_{};
};

// Both dates lie in 2024, so the difference of the years is 0 and 6 signals are divided by 1. With
// no trades the average profit is the whole -123.45, not a share per stock, and the winning part
// is 0.00%.
TEST_F(ExchReport, TheSummaryOfARunWithoutTradesDividesByOne) {
  TExchCaclResult* run = AddRun();
  run->m_Total.SetStockCount(2);
  run->m_Total.m_dNetProfit = -123.45;
  run->m_Total.m_dSignals = 6;
  run->m_Total.m_nBeginDate = 20240102;
  run->m_Total.m_nEndDate = 20241230;
  auto* stock = new TCaclOneStockResult;
  memcpy(stock->m_Code.code, "600000", 6);
  run->m_Total.m_arStocks.Add(stock);
  // The numbers choose the stock and then the run: -1 as stock takes the total, 0 the first stock.
  // The last argument is TRUE for the summary and FALSE for the details. The result is 1 when a
  // page was written and -1 when there was nothing to show.
  EXPECT_EQ(-1, host_.report.ShowResult(nullptr, -1, -1, TRUE));
  ASSERT_EQ(1, host_.report.ShowResult(calc_.get(), -1, -1, TRUE));
  CRichEditCtrl& edit = host_.report;
  EXPECT_EQ("------------------------------系统测试摘要-----------------------------------", Lines(edit)[0]);
  EXPECT_EQ(" 测试股票:共2支", LineWith(edit, "测试股票"));
  EXPECT_EQ(" 平均利润:-123.45元 年均信号数量:6.00次", LineWith(edit, "平均利润")) << "equal years count as one";
  EXPECT_EQ(" 交易次数:0次 盈利交易次数:0次 (占0.00%)", LineWith(edit, "盈利交易次数"));
  EXPECT_EQ(kReportTitle, ColourAt(edit, "系统测试摘要"));
  EXPECT_EQ(kReportLabel, ColourAt(edit, "平均利润"));
  EXPECT_EQ(kReportValue, ColourAt(edit, "-123.45"));
  EXPECT_EQ(kReportTitle, ColourAt(edit, "(占"));

  ASSERT_EQ(1, host_.report.ShowResult(calc_.get(), 0, -1, TRUE));
  EXPECT_EQ(" 测试股票:600000", LineWith(edit, "测试股票")) << "a stock shows its code";
  EXPECT_EQ(-1, host_.report.ShowResult(calc_.get(), -1, 5, TRUE));
  EXPECT_TRUE(Lines(edit).empty()) << "a run that is not there leaves the page empty";
}

// The averages follow from the fields: 300 / 2 = 150.00 per win, -100 / 1 = -100.00 per loss, 200
// / 3 = 66.67 per trade, and 150 / 100 = 1.50 for the two averages against each other.
TEST_F(ExchReport, TheDetailsReplaceZeroDivisorsAndAlignTheirColumns) {
  TExchCaclResult* run = AddRun();
  TCaclOneStockResult& r = run->m_Total;
  r.SetStockCount(1);
  r.m_dSignals = 3;
  r.m_nWinTrades = 2;
  r.m_nLossTrades = 1;
  r.m_dTotalProfit = 300;
  r.m_dTotalLoss = -100;
  r.m_dNetProfit = 200;
  r.m_nTrades = 3;
  ASSERT_EQ(1, host_.report.ShowResult(calc_.get(), -1, -1, FALSE));
  CRichEditCtrl& edit = host_.report;
  EXPECT_EQ(" 信号数量:3 年均信号数量:3.00次/年", LineWith(edit, "信号数量")) << "no bars: one year";
  EXPECT_EQ(" 平均盈利:150.00元 平均亏损:-100.00元", LineWith(edit, "平均盈利:"));
  EXPECT_EQ(" 平均利润:66.67元 平均盈利/平均亏损:1.50", LineWith(edit, "平均利润"));
  EXPECT_EQ(" 盈利系数:0.50", LineWith(edit, "盈利系数")) << "(300 - 100) / (300 + 100)";
  // the label takes 18 bytes right-aligned, the value 18 left-aligned
  for (const std::string& line : Lines(edit)) {
    if (line.find("净利润:") != std::string::npos) {
      // Compared on the raw line, since LineWith would squeeze the padding away. The 18 + 8 bytes
      // are the label column and "200.00元", six bytes of number and two for the last character, so
      // the count relies on a double-byte character set.
      EXPECT_EQ(std::string(18 - strlen("净利润:"), ' ') + "净利润:" + "200.00元", line.substr(0, 18 + 8));
    }
  }

  // r refers to the run held by calc_, so the next page shows the change. The net profit is still
  // 200; the 0.00 shows that the coefficient is built from the two sums alone and that their zero
  // divisor is replaced.
  r.m_dTotalProfit = r.m_dTotalLoss = 0;
  host_.report.ShowResult(calc_.get(), -1, -1, FALSE);
  EXPECT_EQ(" 盈利系数:0.00", LineWith(edit, "盈利系数"));
}

// Two pages of one evaluation: first a single stock with three close rules, then the whole market
// with no close rule and one parameter to optimise. The close rules are found by their heading,
// and the lines after it are checked by their distance from it.
TEST_F(ExchReport, TheSettingsPageTellsTheFormulaStocksRulesAndOptimisation) {
  CExpression* formula = engine_.AddFormula("KDJ", "C;", KIND_TECHNICAL, "N=9,M1=3");
  calc_->SetFormula(formula);
  calc_->m_Buy.m_strLine = "K";
  calc_->m_Buy.m_cCond = EXCH_COND_BETWEEN;
  g_nBeginDate = 20230101;
  g_nEndDate = 20231231;
  StockUserInfo stock;
  strcpy(stock.name, "浦发银行");
  calc_->m_Model.m_arStocks.Add(&stock);
  // These two rules join the one for the holding periods, which is on without being set here; the
  // test turns it off further down. The 20 periods and the 4% are likewise values the evaluation
  // came with.
  calc_->m_Sell.m_bStopLoss = 1;
  calc_->m_Sell.m_bSideways = 1;
  CRichEditCtrl& edit = host_.report;
  EXPECT_EQ(-1, host_.report.ShowSettings(nullptr, FALSE, 0, nullptr));
  ASSERT_EQ(1, host_.report.ShowSettings(calc_.get(), FALSE, 0, nullptr));
  EXPECT_EQ("测试方法：技术指标-KDJ(9,3)", LineWith(edit, "测试方法"));
  EXPECT_EQ("测试时间：20230101-20231231\t\t计强制平仓", LineWith(edit, "测试时间"));
  EXPECT_EQ("测试周期：日线", LineWith(edit, "测试周期"));
  EXPECT_EQ("测试股票：浦发银行\t\t初始投入：100000.00元", LineWith(edit, "测试股票"));
  EXPECT_EQ("买入条件：技术指标-KDJ(9,3)指标线:K介于", LineWith(edit, "买入条件")) << "the word without bounds";
  EXPECT_EQ("卖出条件：无卖出条件", LineWith(edit, "卖出条件"));
  std::vector<std::string> lines = Lines(edit);
  size_t at = 0;
  while (at < lines.size() && lines[at] != "平仓条件：(按照收盘价平仓)") at++;
  ASSERT_LT(at + 2, lines.size());
  // Rules stand two to a line after a tab, the first padded to 30 bytes: 14 bytes of text here and
  // 16 blanks.
  EXPECT_EQ("\t" + std::string("买入20周期平仓") + std::string(30 - strlen("买入20周期平仓"), ' ') + "亏损达到4%止损",
            lines[at + 1]);
  EXPECT_EQ("\t20周期内横盘，振幅低于4%平仓  ", lines[at + 2]) << "an odd one stands alone";
  EXPECT_EQ(lines.size(), at + 3) << "nothing of the whole market or the optimisation";

  calc_->m_Model.m_arStocks.RemoveAll();
  calc_->m_Model.m_bStockByStock = 0;
  calc_->m_Sell.m_bHoldPeriods = calc_->m_Sell.m_bStopLoss = calc_->m_Sell.m_bSideways = 0;
  TExchOptimize optimize;
  optimize.SetFromExpression(formula, FALSE);
  // Index 1 is M1, the second parameter. From 1 to 5 by 2 gives the values 1, 3 and 5, hence the
  // count of 3 on the page, and the selected parameter is printed as "-" in KDJ(9,-).
  optimize.m_pSelected[1] = 'y';
  optimize.m_pItems[1].m_dMin = 1;
  optimize.m_pItems[1].m_dMax = 5;
  optimize.m_pItems[1].m_dStep = 2;
  calc_->m_Optimize.Copy(optimize);
  ASSERT_EQ(1, host_.report.ShowSettings(calc_.get(), TRUE, 0, &optimize));
  EXPECT_EQ("测试方法：技术指标-KDJ(9,-)", LineWith(edit, "测试方法"));
  EXPECT_EQ("测试股票：共0支\t\t初始投入：100000.00元", LineWith(edit, "测试股票"));
  lines = Lines(edit);
  at = 0;
  while (at < lines.size() && lines[at] != "平仓条件：(按照收盘价平仓)") at++;
  ASSERT_LT(at + 7, lines.size());
  EXPECT_EQ("", lines[at + 1]) << "no close rule: no line of rules";
  EXPECT_EQ("采用全市场模型测试", lines[at + 2]);
  EXPECT_EQ("\t最大持有股票数：30支", lines[at + 3]);
  EXPECT_EQ("\t最大单次买入股票数：全部买入", lines[at + 4]);
  EXPECT_EQ("系统将对以下参数进行优化:( 优化次数3)", lines[at + 6]);
  EXPECT_EQ("\t M1：范围( 1.00--5.00 )，步长：2.00", lines[at + 7]);
  EXPECT_EQ(kReportTitle, ColourAt(edit, "采用全市场"));
}

// The condition picks the wording: some codes compare the line with a value, 6 and 7 put a number
// of periods before it, and 9 drops the line's name altogether. A code without a wording, such as
// 255, leaves the formula and its line. A trading system gets its own text whatever line was set.
TEST_F(ExchReport, TheBuyAndSellTextsFollowTheConditionAndTheFormulaKind) {
  calc_->SetFormula(engine_.AddFormula("MA", "C;", KIND_TECHNICAL, "N=5"));
  calc_->m_Buy.m_strLine = "MA1";
  struct Case {
    unsigned char cond;
    const char* text;
  } cases[] = {{0, "技术指标-MA(5)指标线:MA1大于5"},
               {5, "技术指标-MA(5)指标线:MA1下破5"},
               {6, "技术指标-MA(5)指标线:MA1维持5周期后上穿5"},
               {7, "技术指标-MA(5)指标线:MA1保持5周期后下破5"},
               {9, "公式中定义的买入条件"},
               {255, "技术指标-MA(5)指标线:MA1"}};
  for (const Case& c : cases) {
    calc_->m_Buy.m_cCond = c.cond;
    // The cast makes a failure print the code as a number instead of a character.
    EXPECT_EQ(CString(c.text), CRichEditCtrlResult::GetBuyConditionText(calc_.get())) << (int)c.cond;
  }
  calc_->SetFormula(engine_.AddFormula("TS", "C;", KIND_TRADING_SYSTEM, ""));
  EXPECT_EQ(CString("交易系统-TS 公式定义的买入条件"), CRichEditCtrlResult::GetBuyConditionText(calc_.get()));
  EXPECT_EQ(CString("公式中定义的卖出条件"), CRichEditCtrlResult::GetSellConditionText(calc_.get()));
  EXPECT_EQ(CString(""), CRichEditCtrlResult::GetBuyConditionText(nullptr));
}

// Columns count bytes: three blanks, then six bytes of word, put the colon at 9. A slash does not
// cut a word, and a column past the end gives an empty one.
TEST_F(ExchReport, WordsAreCutAtColonsAndPointsAndTheirTipsComeFromTheTipFile) {
  struct Case {
    const char* line;
    int column;
    const char* word;
  } cases[] = {{"   净利润:100.00元", 9, "净利润"},  // on the colon
               {"   净利润:100.00元", 5, "净利润"},  // inside the word
               {"盈利/亏损交易次数:2/1", 2, "盈利/亏损交易次数"},
               {"   净利润:100.00元", 12, "100"},
               {"", 0, ""},
               {"abc", 9, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.word), CRichEditCtrlResult::ExtractWord(c.line, c.column)) << c.line << " @" << c.column;

  EXPECT_EQ(CString(""), CRichEditCtrlResult::GetTipText("净利润")) << "no tip file";
  const std::string file = folder_ / "EXCHTIP.INI";
  // The tip file lies in the folder that SetUp made the settings folder. The word is the key and
  // the tip its value, so a word without a key has no tip.
  ASSERT_TRUE(WritePrivateProfileStringA("设置", "净利润", "总盈利与总亏损之和", file.c_str()));
  EXPECT_EQ(CString("总盈利与总亏损之和"), CRichEditCtrlResult::GetTipText("净利润"));
  EXPECT_EQ(CString(""), CRichEditCtrlResult::GetTipText("100"));

  TExchCaclResult* run = AddRun();
  run->m_Total.m_dNetProfit = 100;
  host_.report.CreateTip();
  host_.report.ShowResult(calc_.get(), -1, -1, FALSE);
  // the colon of "净利润:" on the second line of text
  FINDTEXTEX find{};
  find.chrg.cpMin = 0;
  find.chrg.cpMax = -1;
  find.lpstrText = "净利润:";
  const long label = host_.report.FindText(FR_DOWN, &find);
  ASSERT_GE(label, 0);
  // The label is three characters long, so label + 3 is the colon and label + 4 the first digit of
  // the value. PosFromChar gives a character's top left corner; the offset of (1, 2) used below
  // moves the point inside it.
  const CPoint colon = host_.report.PosFromChar((UINT)(label + 3));
  CString word;
  EXPECT_EQ(CString("总盈利与总亏损之和"), host_.report.GetWordAt(colon + CSize(1, 2), word));
  EXPECT_EQ(CString("净利润"), word);
  const CPoint number = host_.report.PosFromChar((UINT)(label + 4));
  EXPECT_EQ(CString(""), host_.report.GetWordAt(number + CSize(1, 2), word)) << "no tip for a number";

  const CPoint at = colon + CSize(1, 2);
  // SendMessage returns after the control has handled the move, so the tip can be checked at once.
  // The move with the button down has to come first, as the plain move fills in the title.
  host_.report.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_NE(nullptr, host_.report.Tip());
  EXPECT_EQ(CString(""), host_.report.Tip()->Title()) << "a button held down shows no tip";
  host_.report.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(CString("净利润"), host_.report.Tip()->Title());
  EXPECT_EQ(CString("总盈利与总亏损之和"), host_.report.Tip()->Text());
}

// The heading and the warning share one line, parted by a tab, and the colours are told apart
// within it: the warning has the title colour, the heading the value colour.
TEST_F(ExchReport, TheNoticeWarnsInRed) {
  ASSERT_EQ(1, host_.report.ShowTips());
  CRichEditCtrl& edit = host_.report;
  EXPECT_EQ(std::string(18, '-') + " 友情提示" + std::string(22, '-') + "\t本测试结果仅供参考，风险自担！",
            Lines(edit)[0]);
  EXPECT_EQ(kReportTitle, ColourAt(edit, "本测试"));
  EXPECT_EQ(kReportValue, ColourAt(edit, "友情"));
}

}  // namespace exch_report_tests
