/*
 * Fills read-only rich edit controls with the pages of a trade-system evaluation and explains the
 * words on them when the mouse hovers. ShowResult picks a run's totals or one of its stock records
 * for the summary or details page; ShowSettings spells the settings out as sentences. Pages are
 * built by appending: the control is cleared, then coloured pieces go in at the end, so call order
 * is screen order. Hovering runs the other way, from a mouse position to a character, its line,
 * the word there and its entry in a tip file; it does nothing until CreateTip has been called.
 */
#include "formulary/analysis/ExchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/controls/dialogs/DataTip.h"

namespace {

constexpr char kTipFile[] = "EXCHTIP.INI";
constexpr char kTipSection[] = "设置";
// The most bytes of a line that GetWordAt reads back from the control; its buffer has one byte
// more, which stays zero.
constexpr int kMaxLineBytes = 1024;

// The arguments pass through varargs unchecked, so they must match the format exactly: strings go
// in as char pointers (GetString), and short and float values arrive promoted to int and double.
CString Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text;
}

// Divisor for averages over a count: 0 becomes 1, so an average without trades prints as its plain
// sum instead of dividing by zero. The double result also keeps integer numerators from being
// divided as integers.
double Max1(int n) { return n ? n : 1; }
// The same guard for amounts; negative values pass through unchanged, so the sign of a ratio
// survives.
double NonZeroOr1(double v) { return v == 0 ? 1 : v; }

// The stock of a page: a per-stock record's code, else the totals' count.
CString StockValue(const TCaclOneStockResult& r) {
  // The third character of the code tells the two kinds of record apart: zero there means totals.
  // The length is bounded by strnlen because a code that fills all six characters need not be
  // followed by a terminator.
  if (r.m_Code.code[2] != 0) return CString(r.m_Code.code, (int)strnlen(r.m_Code.code, kExchCodeChars));
  return Fmt("共%d支", r.GetStockCount());
}

CString Label(const char* word) { return Fmt("%s:", word); }

// Taking an unsigned char matters: bytes from 0x80 up count as word bytes, and isalnum must not be
// given a negative value. A slash is accepted just for the head, the part read rightwards from the
// column.
bool IsWordByte(unsigned char c, bool head) { return (c & 0x80) || isalnum(c) || (head && c == '/'); }

}  // namespace

// ---- the control

BOOL CRichEditCtrlEx::Create(CWnd* parent, UINT id) {
  // The window starts with an empty rectangle, so the caller has to size it before anything can be
  // seen.
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL;
  BOOL created = CRichEditCtrl::Create(style, CRect(0, 0, 0, 0), parent, id);
  // A stock font belongs to the system, so it is neither kept nor deleted here.
  if (created) SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return created;
}

// Selects everything (0 to -1) and replaces it with nothing, then leaves the control read-only
// again for the user.
void CRichEditCtrlEx::ClearText() {
  SetReadOnly(FALSE);
  SetSel(0, -1);
  ReplaceSel("");
  SetReadOnly(TRUE);
}

void CRichEditCtrlEx::AppendText(const CString& text, COLORREF colour) {
  // Positions in the control count characters, not bytes, hence GTL_NUMCHARS: a Chinese character
  // is one position although it takes two bytes in a GBK string. A byte count would point past the
  // end.
  const long end = GetTextLengthEx(GTL_NUMCHARS);
  SetSel(end, end);
  CHARFORMAT format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE;
  GetSelectionCharFormat(format);
  // While CFE_AUTOCOLOR is set the control uses the system text colour and ignores crTextColor, so
  // the flag has to go before the colour is applied.
  format.dwEffects &= ~CFE_AUTOCOLOR;
  // Narrowing the mask to the colour leaves font, size and bold as they are. The format is set on
  // the empty selection at the end, so it applies to the text inserted next and not to earlier
  // text.
  format.dwMask = CFM_COLOR;
  format.crTextColor = colour;
  SetSelectionCharFormat(format);
  ReplaceSel(text);
}

void CRichEditCtrlEx::AppendLine(const CString& text, COLORREF colour) { AppendText(text + "\r\n", colour); }

// ---- pages

CRichEditCtrlResult::~CRichEditCtrlResult() {
  if (m_pTip) {
    // The tip's window must be destroyed before its object is deleted; the object may exist
    // without a window if creating it failed.
    if (m_pTip->GetSafeHwnd()) m_pTip->DestroyWindow();
    delete m_pTip;
  }
}

void CRichEditCtrlResult::CreateTip() {
  // Repeated calls keep the first tip, so it is neither leaked nor created twice.
  if (m_pTip) return;
  m_pTip = new CQVDataTip;
  m_pTip->CreateTip(this, 0);
}

void CRichEditCtrlResult::AppendPair(const CString& label, const CString& value, COLORREF labelColour,
                                     COLORREF valueColour, BOOL lineEnd) {
  // The label is right-aligned and the value left-aligned in 18 bytes, where a GBK character
  // counts as two: "盈利/亏损交易次数:" fills the field exactly. Longer texts are not cut and push the
  // rest of the row to the right. Values are passed as arguments, never as the format, so their
  // percent signs print as they are.
  AppendText(Fmt("%18s", label.GetString()), labelColour);
  AppendText(Fmt("%-18s", value.GetString()), valueColour);
  if (lineEnd) AppendText("\r\n", valueColour);
}

void CRichEditCtrlResult::AppendTwoPairs(const CString& label1, const CString& value1, const CString& label2,
                                         const CString& value2, COLORREF labelColour, COLORREF valueColour,
                                         BOOL lineEnd) {
  // The first pair never ends the line, since the second has to follow it; a full row is 18 + 18 +
  // 4 + 18 + 18 = 76 bytes wide.
  AppendPair(label1, value1, labelColour, valueColour, FALSE);
  AppendText("    ", kReportFiller);
  AppendPair(label2, value2, labelColour, valueColour, lineEnd);
}

// Returns 1 when a page was written and -1 when there is nothing to show. Without an evaluation
// the old text stays; with an unknown run the control has already been cleared and remains empty.
int CRichEditCtrlResult::ShowResult(CExchCalcMain* calc, int nStock, int nRun, BOOL bSummary) {
  if (!calc) return -1;
  ClearText();
  TCaclOneStockResult* result = calc->GetTotal(nRun);
  if (!result) return -1;
  // An index outside the run's stocks, such as -1, keeps the totals record, which is how a caller
  // asks for the whole run.
  if (nStock >= 0 && nStock < result->m_arStocks.GetSize()) result = result->m_arStocks[nStock];
  return bSummary ? ShowSummary(result, calc) : ShowDetails(result, calc);
}

int CRichEditCtrlResult::ShowSummary(TCaclOneStockResult* result, CExchCalcMain* calc) {
  if (!result || !calc) return -1;
  const TCaclOneStockResult& r = *result;
  const double trades = Max1(r.m_nTrades);
  // Dates are yyyymmdd, so dividing by 10000 gives the year. Only calendar years are compared:
  // 20200601 to 20230131 counts as 3, and a test within one year counts as 1 to keep the division
  // below valid.
  int years = r.m_nEndDate / 10000 - r.m_nBeginDate / 10000;
  if (years == 0) years = 1;
  const COLORREF l = kReportLabel, v = kReportValue;
  AppendLine("------------------------------系统测试摘要-----------------------------------", kReportTitle);
  AppendPair(Label("测试股票"), StockValue(r), l, v, TRUE);
  AppendTwoPairs(Label("年回报率"), Fmt("%.2f%%", r.m_dYearReturn), Label("年均交易次数"),
                 Fmt("%.2f次", r.m_dTradesPerYear), l, v, TRUE);
  AppendTwoPairs(Label("胜率"), Fmt("%.2f%%", r.m_dWinRate), Label("成功率"), Fmt("%.2f%%", r.m_dSuccessRate), l, v,
                 TRUE);
  AppendTwoPairs(Label("平均利润"), Fmt("%.2f元", r.m_dNetProfit / trades), Label("年均信号数量"),
                 Fmt("%.2f次", r.m_dSignals / years), l, v, TRUE);
  AppendTwoPairs(Label("最大单次盈利"), Fmt("%.2f元", r.m_dMaxProfit), Label("最大单次亏损"),
                 Fmt("%.2f元", r.m_dMaxLoss), l, v, TRUE);
  // The row is left open so that the share of winning trades can follow on the same line: 3 wins
  // in 8 trades add "(占37.50%)".
  AppendTwoPairs(Label("交易次数"), Fmt("%d次", r.m_nTrades), Label("盈利交易次数"), Fmt("%d次", r.m_nWinTrades), l, v,
                 FALSE);
  AppendLine(Fmt("  (占%.2f%%)", r.m_nWinTrades * 100 / trades), kReportTitle);
  return 1;
}

int CRichEditCtrlResult::ShowDetails(TCaclOneStockResult* result, CExchCalcMain* calc) {
  if (!result || !calc) return -1;
  const TCaclOneStockResult& r = *result;
  const COLORREF l = kReportLabel, v = kReportValue;
  // Separates the groups of figures with an empty line; it relies on the row before it having been
  // ended.
  auto blank = [this] { AppendText("\r\n", kReportFiller); };
  AppendLine("------------------------------系统测试详细结果-----------------------------------", kReportTitle);
  AppendPair(Label("测试股票"), StockValue(r), l, v, TRUE);
  AppendTwoPairs("净利润:", Fmt("%.2f元", r.m_dNetProfit), "净利润率:", Fmt("%.2f%%", r.m_dNetProfitRate), l, v, TRUE);
  AppendTwoPairs("总盈利:", Fmt("%.2f元", r.m_dTotalProfit), "总亏损:", Fmt("%.2f元", r.m_dTotalLoss), l, v, TRUE);
  blank();
  AppendTwoPairs("交易次数:", Fmt("%d次", r.m_nTrades), "胜率:", Fmt("%.2f%%", r.m_dWinRate), l, v, TRUE);
  AppendTwoPairs("年均交易次数:", Fmt("%.2f次", r.m_dTradesPerYear),
                 "盈利/亏损交易次数:", Fmt("%d/%d", r.m_nWinTrades, r.m_nLossTrades), l, v, TRUE);
  blank();
  AppendTwoPairs("最大单次盈利:", Fmt("%.2f元", r.m_dMaxProfit), "最大单次亏损:", Fmt("%.2f元", r.m_dMaxLoss), l, v,
                 TRUE);
  // Averages per winning and per losing trade; a side without trades has its total divided by 1.
  const double win = r.m_dTotalProfit / Max1(r.m_nWinTrades);
  const double loss = r.m_dTotalLoss / Max1(r.m_nLossTrades);
  AppendTwoPairs("平均盈利:", Fmt("%.2f元", win), "平均亏损:", Fmt("%.2f元", loss), l, v, TRUE);
  // The ratio is shown without sign, so it does not matter whether losses are stored as negative
  // amounts: 300 against -150 gives 2.00. An average loss of 0 is replaced by 1, which prints the
  // average win itself.
  AppendTwoPairs("平均利润:", Fmt("%.2f元", r.m_dNetProfit / Max1(r.m_nTrades)),
                 "平均盈利/平均亏损:", Fmt("%.2f", std::fabs(win / NonZeroOr1(loss))), l, v, TRUE);
  blank();
  AppendTwoPairs("最大连续盈利次数:", Fmt("%d次", r.m_nMaxWinRun), "最大连续亏损次数:", Fmt("%d次", r.m_nMaxLossRun), l,
                 v, TRUE);
  AppendPair("交易平均周期数:", Fmt("%.2f", r.m_dAvgPeriods), l, v, TRUE);
  AppendTwoPairs("盈利交易平均周期:", Fmt("%.2f", r.m_dAvgWinPeriods),
                 "亏损交易平均周期:", Fmt("%.2f", r.m_dAvgLossPeriods), l, v, TRUE);
  const double p = r.m_dTotalProfit, ls = r.m_dTotalLoss;
  // Net result over gross movement, for losses stored with either sign: a profit of 300 with a
  // loss of 100 or of -100 gives 200 / 400 = 0.50. With both at 0 the divisor becomes 1 and the
  // factor 0.
  const double factor = ls > 0 ? (p - ls) / NonZeroOr1(p + ls) : (p + ls) / NonZeroOr1(p - ls);
  AppendPair("盈利系数:", Fmt("%.2f", factor), l, v, TRUE);
  blank();
  AppendTwoPairs("最大浮动盈利:", Fmt("%.2f元", r.m_dMaxFloatProfit), "最大浮动亏损:", Fmt("%.2f元", r.m_dMaxFloatLoss),
                 l, v, TRUE);
  AppendPair("最大浮动盈亏差:", Fmt("%.2f", r.m_dMaxFloatProfit - r.m_dMaxFloatLoss), l, v, TRUE);
  blank();
  // The effective investment includes the fee: 10000 yuan at a rate of 0.003 shows as 10030.00.
  // The rate is the process-wide one, so it is the rate in force when the page is drawn.
  AppendTwoPairs("总投入:", Fmt("%.2f元", r.m_dFunds), "有效投入:", Fmt("%.2f元", (1 + g_dFeeRate) * r.m_dInvest), l, v,
                 TRUE);
  AppendTwoPairs("年回报率:", Fmt("%.2f%%", r.m_dYearReturn), "年有效回报率:", Fmt("%.2f%%", r.m_dYearEffReturn), l, v,
                 TRUE);
  AppendTwoPairs("简单买入持有回报:", Fmt("%.2f%%", r.m_dHoldReturn),
                 "买入持有年回报率:", Fmt("%.2f%%", r.m_dHoldYearReturn), l, v, TRUE);
  blank();
  AppendTwoPairs("总交易额:", Fmt("%.2f元", r.m_dTurnover), "交易费:", Fmt("%.2f元", r.m_dFee), l, v, TRUE);
  // With a net profit of exactly 0 the divisor is 1 and the fee itself is printed.
  AppendPair("交易费/利润:", Fmt("%.2f", r.m_dFee / NonZeroOr1(r.m_dNetProfit)), l, v, TRUE);
  blank();
  AppendTwoPairs("测试时间:", Fmt("%d-%d", r.m_nBeginDate, r.m_nEndDate), "测试周期数:", Fmt("%d", r.m_nBars), l, v,
                 TRUE);
  AppendTwoPairs("平均仓位:", Fmt("%.2f%%", r.m_dAvgPosition), "最大仓位:", Fmt("%.2f%%", r.m_dMaxPosition), l, v,
                 TRUE);
  AppendTwoPairs("平均持仓量:", Fmt("%.2f股", r.m_dAvgVolume), "最大持仓量:", Fmt("%.2f股", r.m_dMaxVolume), l, v,
                 TRUE);
  blank();
  AppendLine("------------------------------买入信号统计-----------------------------------", kReportTitle);
  AppendLine("(统计所有买入信号点情况，不考虑交易测试中资金及策略造成的信号删除问题)", kReportLabel);
  AppendPair("成功率:", Fmt("%.2f%%", r.m_dSuccessRate), l, v, TRUE);
  // Here a year is 250 bars, so 500 bars count as 2 years whatever the calendar says. A record
  // without bars is treated as one year.
  double years = r.m_nBars / 250.0;
  if (std::fabs(years) < 0.001) years = 1;
  AppendTwoPairs("信号数量:", Fmt("%.0f", r.m_dSignals), "年均信号数量:", Fmt("%.2f次/年", r.m_dSignals / years), l, v,
                 TRUE);
  AppendTwoPairs("五日获利概率:", Fmt("%.2f%%", r.m_dWin5Rate), "十日获利概率:", Fmt("%.2f%%", r.m_dWin10Rate), l, v,
                 TRUE);
  AppendTwoPairs("二十日获利概率:", Fmt("%.2f%%", r.m_dWin20Rate),
                 "目标周期获利概率:", Fmt("%.2f%%", r.m_dWinTargetRate), l, v, TRUE);
  // Appending has moved the caret to the end of the text; this puts it back at the start of the
  // page.
  SetSel(0, 0);
  return 1;
}

CString CRichEditCtrlResult::GetBuyConditionText(CExchCalcMain* calc) {
  if (!calc) return "";
  CExpression* formula = calc->m_Exp.m_pExpression;
  const TExchBuy& buy = calc->m_Buy;
  CString prefix = calc->GetModelText() + "-" + (formula ? formula->GetName() : CString()) + calc->GetParamText();
  // A trade system brings its own buy signal, so the formula's kind decides before the stored
  // condition is looked at.
  if (formula && formula->m_cKind == KIND_TRADING_SYSTEM) return prefix + " 公式定义的买入条件";
  CString phrase;
  switch (buy.m_cCond) {
    case EXCH_COND_GREATER:
      phrase = "大于" + buy.m_strParam1;
      break;
    case EXCH_COND_LESS:
      phrase = "小于" + buy.m_strParam1;
      break;
    case EXCH_COND_EQUAL:
      phrase = "等于" + buy.m_strParam1;
      break;
    case EXCH_COND_BETWEEN:
      phrase = "介于";
      break;
    case EXCH_COND_CROSS_ABOVE:
      phrase = "上穿" + buy.m_strParam1;
      break;
    case EXCH_COND_CROSS_BELOW:
      phrase = "下破" + buy.m_strParam1;
      break;
    case EXCH_COND_ABOVE_AFTER:
      phrase = "维持" + buy.m_strParam1 + "周期后上穿" + buy.m_strParam2;
      break;
    case EXCH_COND_BELOW_AFTER:
      phrase = "保持" + buy.m_strParam1 + "周期后下破" + buy.m_strParam2;
      break;
    // The signal comes from the formula itself, so neither an output line nor operands are named,
    // and the prefix is dropped too.
    case EXCH_COND_SELECTION:
    case EXCH_COND_TRADE_SYSTEM:
    case EXCH_COND_COLOURED_KLINE:
      return "公式中定义的买入条件";
    default:
      break;
  }
  return prefix + "指标线:" + buy.m_strLine + phrase;
}

CString CRichEditCtrlResult::GetSellConditionText(CExchCalcMain* calc) {
  if (!calc) return "";
  CExpression* formula = calc->m_Exp.m_pExpression;
  if (formula && formula->m_cKind == KIND_TRADING_SYSTEM) return "公式中定义的卖出条件";
  return "无卖出条件";
}

// Adds one sentence per enabled close rule in a fixed order. The list is not emptied first, so
// pass an empty one; TRUE means there was an evaluation, even if no rule is enabled. "%.f" prints
// without decimals, so 20.0 periods read "20".
BOOL CRichEditCtrlResult::GetCloseConditions(CExchCalcMain* calc, CStringList& list) {
  if (!calc) return FALSE;
  const TExchSell& s = calc->m_Sell;
  if (s.m_bHoldPeriods) list.AddTail(Fmt("买入%.f周期平仓", s.m_fHoldPeriods));
  if (s.m_bStopProfit) list.AddTail(Fmt("利润达到%.f%%止赢", s.m_fStopProfit));
  if (s.m_bStopLoss) list.AddTail(Fmt("亏损达到%.f%%止损", s.m_fStopLoss));
  if (s.m_bFallBack) list.AddTail(Fmt("%d周期内回落亏损达到%d%%平仓", s.m_nFallBackPeriods, s.m_nFallBackPercent));
  if (s.m_bSideways) list.AddTail(Fmt("%d周期内横盘，振幅低于%d%%平仓", s.m_nSidewaysPeriods, s.m_nSidewaysPercent));
  return TRUE;
}

// Writes the settings page from the evaluation's current records. When optimize is given, its
// parameter set is listed in place of the evaluation's own, so a set not yet handed over can be
// previewed.
int CRichEditCtrlResult::ShowSettings(CExchCalcMain* calc, BOOL bMark, int nRun, TExchOptimize* optimize) {
  if (!calc) return -1;
  ClearText();
  const COLORREF l = kReportLabel, v = kReportValue;
  CExpression* formula = calc->m_Exp.m_pExpression;
  const TExchBuy& buy = calc->m_Buy;
  const TExchModel& model = calc->m_Model;
  AppendLine("                           系统测试设定", kReportLabel);
  AppendText("测试方法：", l);
  AppendLine(
      calc->GetModelText() + "-" + (formula ? formula->GetName() : CString()) + calc->GetOptimizeParamText(nRun, bMark),
      v);
  AppendText("测试时间：", l);
  // The test period comes from the process-wide dates and not from the evaluation's buy record.
  AppendLine(Fmt("%d-%d\t\t", g_nBeginDate, g_nEndDate) + (buy.m_bNoForcedClose ? "不计强制平仓" : "计强制平仓"), v);
  AppendText("测试周期：", l);
  AppendLine(PeriodNameFromType(calc->m_Exp.m_nPeriod, nullptr), v);
  AppendText("测试股票：", l);
  // A single stock is shown by name, read within the bounds of its field; otherwise, or when the
  // single entry is null, the count is shown. Both branches leave the line open for the initial
  // funds.
  if (model.m_arStocks.GetSize() == 1 && model.m_arStocks[0]) {
    const StockUserInfo* stock = model.m_arStocks[0];
    AppendText(CString(stock->name, (int)strnlen(stock->name, sizeof(stock->name))) + "\t\t", v);
  } else {
    AppendText(Fmt("共%d支\t\t", (int)model.m_arStocks.GetSize()), v);
  }
  AppendText("初始投入：", l);
  AppendLine(Fmt("%.2f元", model.m_dFunds), v);
  AppendText("买入条件：", l);
  AppendLine(GetBuyConditionText(calc), v);
  AppendText("\t", kReportFiller);
  AppendText("  当条件满足时：", l);
  CString method;
  // Method 0 and unknown values fall to the default, buying with all funds.
  switch (buy.m_nBuyMethod) {
    case 1:
      method = Fmt("使用%.f%%资金买入", buy.m_fBuyParam);
      break;
    case 2:
      method = Fmt("投入%.2f元购买", buy.m_fBuyParam);
      break;
    case 3:
      method = Fmt("买入%.f股", buy.m_fBuyParam);
      break;
    default:
      method = "使用全部资金买入";
      break;
  }
  AppendLine("在本周期按照收盘价" + method, v);
  AppendText("\t", kReportFiller);
  AppendText("出现连续信号时：", l);
  CString repeat;
  switch (buy.m_nRepeatMethod) {
    case 0:
      repeat = "不再买入";
      break;
    case 1:
      repeat = "与上一信号等同买入";
      break;
    case 2:
      repeat = Fmt("较前一信号减少%.2f%%买入", buy.m_fRepeatPercent);
      break;
    case 3:
      repeat = Fmt("较前一信号增加%.2f%%买入", buy.m_fRepeatPercent);
      break;
    default:
      break;
  }
  // Ignoring repeats has meaning only if repeated signals buy at all, so the clause is left out
  // for method 0.
  if (buy.m_nRepeatMethod != 0 && buy.m_bIgnoreRepeat == 1)
    repeat += "," + Fmt("忽略%d周期内的连续信号", buy.m_nIgnorePeriods);
  AppendLine(repeat, v);
  AppendText("卖出条件：", l);
  AppendLine(GetSellConditionText(calc), v);
  AppendLine("平仓条件：(按照收盘价平仓)", kReportLabel);
  CStringList closes;
  GetCloseConditions(calc, closes);
  CStringArray rules;
  // The list is copied into an array because the rows below need access by index, two rules at a
  // time.
  for (POSITION at = closes.GetHeadPosition(); at;) rules.Add(closes.GetNext(at));
  for (INT_PTR i = 0; i < rules.GetSize(); i += 2) {
    AppendText("\t", kReportFiller);
    // An odd number of rules leaves the second column of the last row empty: all five rules make
    // three rows.
    const CString second = i + 1 < rules.GetSize() ? rules[i + 1] : CString();
    AppendLine(Fmt("%-30s%-s", rules[i].GetString(), second.GetString()), v);
  }
  // The limits on held and bought stocks are listed for the whole-market model only;
  // stock-by-stock tests skip the block.
  if (!model.m_bStockByStock) {
    AppendText("\r\n", kReportFiller);
    AppendLine("采用全市场模型测试", kReportTitle);
    AppendText("\t", kReportFiller);
    AppendText("最大持有股票数：", l);
    AppendLine(Fmt("%d支", model.m_nMaxHoldStocks), v);
    AppendText("\t", kReportFiller);
    AppendText("最大单次买入股票数：", l);
    AppendLine(model.m_bBuyAllStocks ? CString("全部买入") : Fmt("%d支", model.m_nMaxBuyStocks), v);
  }
  // A reference avoids copying the set; it is used only within this call.
  const TExchOptimize& set = optimize ? *optimize : calc->m_Optimize;
  if (set.GetSelectedCount() > 0) {
    AppendText("\r\n", kReportFiller);
    AppendText("系统将对以下参数进行优化:( 优化次数", kReportTitle);
    // The number of runs is the product of the step counts: 1 to 5 by 1 (5 values) with 10 to 20
    // by 5 (3 values) gives 15.
    AppendText(Fmt("%d", set.GetCombinationCount()), v);
    AppendLine(")", kReportTitle);
    for (int n = 0; n < set.GetSelectedCount(); n++) {
      const TExchOptimizeItem* item = set.GetSelectedItem(n);
      if (!item) continue;
      AppendText("\t", kReportFiller);
      AppendLine(Fmt(" %s：范围( %.2f--%.2f )，步长：%.2f", item->m_szName, item->m_dMin, item->m_dMax, item->m_dStep),
                 v);
    }
  }
  return 1;
}

CString CRichEditCtrlResult::NoticeAddress() { return ""; }

int CRichEditCtrlResult::ShowTips() {
  ClearText();
  AppendText(CString('-', 18) + NoticeAddress() + " 友情提示" + CString('-', 22), kReportValue);
  AppendText("\t", kReportFiller);
  AppendLine("本测试结果仅供参考，风险自担！", kReportTitle);
  return 1;
}

// ---- hover tips

CString CRichEditCtrlResult::GetTipText(const CString& word) {
  if (word.IsEmpty()) return "";
  // Looks the word up as a key of the tip file in the settings folder. A missing file or key gives
  // an empty text, which callers take as "no tip"; an entry longer than the buffer is cut to 2047
  // bytes.
  CString file = SettingFolder() + kTipFile;
  if (::GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return "";
  char text[2048] = {};
  ::GetPrivateProfileStringA(kTipSection, word, "", text, sizeof(text), file);
  return text;
}

// Joins the word bytes left of the column with those from the column on. The column is a byte
// offset and has to fall on a character boundary. In "盈利/亏损交易次数:" a column on "利" gives the whole
// label without its colon, while one on "亏" gives "亏损交易次数", because the leftward scan stops at the
// slash.
CString CRichEditCtrlResult::ExtractWord(const CString& line, int column) {
  const int length = line.GetLength();
  if (length == 0 || column < 0 || column > length) return "";
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.GetString());
  // the tail word of the text left of the column
  int start = column;
  while (start > 0 && IsWordByte(bytes[start - 1], false)) start--;
  CString tail = line.Mid(start, column - start);
  // the head word from the column on, after its leading blanks
  int at = column;
  while (at < length && (bytes[at] == ' ' || bytes[at] == '\t')) at++;
  int end = at;
  while (end < length && IsWordByte(bytes[end], true)) end++;
  return tail + line.Mid(at, end - at);
}

// Returns the tip for the word under a client point and stores the word itself in the second
// argument. The word may be set while the result is empty, namely when the file has no entry for
// it.
CString CRichEditCtrlResult::GetWordAt(CPoint point, CString& word) {
  word.Empty();
  CSize cell(8, 16);
  {
    // The character cell is measured with the control's own font. The old font is selected back
    // before the block ends and releases the device context.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    cell = dc.GetTextExtent("A", 1);
    if (old) dc.SelectObject(old);
  }
  const long length = GetTextLengthEx(GTL_NUMCHARS);
  const int firstLine = GetFirstVisibleLine();
  // The scan starts at the first visible line, since text scrolled off the top cannot be under the
  // mouse.
  long i = firstLine > 0 ? LineIndex(firstLine) : 0;
  while (i >= 0 && i < length) {
    const CPoint p = PosFromChar((UINT)i);
    const int line = (int)LineFromChar(i);
    if (p.y < point.y - cell.cy) {
      const int next = line + 1 < GetLineCount() ? LineIndex(line + 1) : -1;
      // Lines more than a cell height above the point are skipped whole. The jump is taken only if
      // it moves forward; otherwise the scan goes on by one character, so the loop cannot stall.
      if (next > i) {
        i = next;
        continue;
      }
    }
    // Positions run downwards, so once a character lies below the point nothing later can match.
    if (point.y < p.y) return "";
    // a character's cell ends where the next one on its line starts
    int right = p.x + cell.cx - 1;
    if (i + 1 < length && LineFromChar(i + 1) == line) {
      const CPoint next = PosFromChar((UINT)(i + 1));
      if (next.x > p.x) right = next.x - 1;
    }
    if (p.x <= point.x && point.x <= right && p.y <= point.y && point.y <= p.y + cell.cy) {
      char buffer[kMaxLineBytes + 1] = {};
      const int got = GetLine(line, buffer, kMaxLineBytes);
      // The text is built from the returned length, clamped to the buffer, because GetLine does
      // not terminate what it copies.
      CString text(buffer, std::max(0, std::min(got, kMaxLineBytes)));
      text.TrimRight("\r\n");
      if (text.IsEmpty()) return "";
      // the column in bytes of the GBK line
      const int chars = (int)(i - LineIndex(line));
      int column = 0;
      for (int c = 0; c < chars && column < text.GetLength(); c++)
        column += ((unsigned char)text[column] >= 0x81 && column + 1 < text.GetLength()) ? 2 : 1;
      word = ExtractWord(text, column);
      return word.IsEmpty() ? CString() : GetTipText(word);
    }
    i++;
  }
  return "";
}

void CRichEditCtrlResult::OnHover(CPoint point) {
  if (!m_pTip) return;
  CString word;
  const CString tip = GetWordAt(point, word);
  // Without a tip text nothing is done, so words missing from the tip file show nothing.
  if (tip.IsEmpty()) return;
  CPoint screen = point;
  // The tip is placed in screen coordinates, while mouse messages and the word search use client
  // ones.
  ClientToScreen(&screen);
  m_pTip->ShowTip(screen.x, screen.y, word, tip, nullptr, DTF_ATPOINT);
}

LRESULT CRichEditCtrlResult::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    LRESULT result = CRichEditCtrlEx::WindowProc(message, wParam, lParam);
    // Options can be set only once the base class has handled the creation successfully. ECOOP_AND
    // with the inverted flag clears automatic horizontal scrolling and leaves the other options
    // alone.
    if (result != -1) SetOptions(ECOOP_AND, (DWORD)~ECO_AUTOHSCROLL);
    return result;
  }
  // Hovering counts only with no mouse button and no modifier key down, so dragging a selection
  // raises no tips. wParam carries the buttons, Shift and Ctrl but not Alt, which needs
  // GetKeyState; a negative state means pressed. The short casts keep negative coordinates
  // negative.
  if (message == WM_MOUSEMOVE && wParam == 0 && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 &&
      ::GetKeyState(VK_MENU) >= 0)
    OnHover(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
  // Mouse moves still reach the control after the tip has been handled, so its normal behaviour is
  // unchanged.
  return CRichEditCtrlEx::WindowProc(message, wParam, lParam);
}
