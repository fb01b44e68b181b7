/*
 * Turns the deals of each stock into statistics, combines them into totals and stores both.
 * ComputeStockResult walks one TDealFlowStock and fills a TCaclOneStockResult; once such records
 * are in the m_arStocks of a totals record, SummariseResults clears its values, adds each stock
 * through AddStockResult and then divides the sums into averages. The records own what their
 * pointer arrays hold, so copies are deep and destructors delete. The calculation reads
 * process-wide values such as g_dInitFunds, g_dFeeRate and g_bCountForcedClose, which must be set
 * before it runs and which loading a flow overwrites.
 */
#include "formulary/analysis/ExchResults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "formulary/analysis/ExchRecords.h"

double g_dInitFunds = 100000.0;
double g_dCash = 100000.0;
int g_bCountForcedClose = 1;
int g_nLastFlowCount = 0;

namespace {
// For divisors: 0 becomes 1, so a ratio over nothing yields its numerator instead of a division by
// zero. Other values, negative ones included, pass unchanged.
double ExchOrOne(double value) { return value == 0 ? 1 : value; }
}  // namespace

// ---- deals

void TDealFlowItem::Serialize(CArchive& ar) {
  // The field order is the stored format, and the widths add up to 2 + 4 + 8 + 4 + 8 + 4 = 30
  // bytes. Both branches must change together.
  if (ar.IsStoring()) ar << m_nKind << m_nDate << m_dPrice << m_nVolume << m_dProfit << m_nPeriods;
  else ar >> m_nKind >> m_nDate >> m_dPrice >> m_nVolume >> m_dProfit >> m_nPeriods;
}

// Closing after the hold periods and the forced close share one text, so the kind cannot be
// recovered from it.
CString DealKindText(int kind) {
  switch (kind) {
    case DEAL_CLOSE_PERIODS:
    case DEAL_FORCED_CLOSE:
      return "平仓";
    case DEAL_CLOSE_SIGNAL:
      return "卖出";
    case DEAL_STOP_LOSS:
      return "止损";
    case DEAL_STOP_PROFIT:
      return "止赢";
    case DEAL_FALL_BACK:
      return "回落";
    case DEAL_SIDEWAYS:
      return "横盘";
    case DEAL_BUY:
      return "买入";
    default:
      return "其它";
  }
}

TDealFlowStock::TDealFlowStock() { Reset(); }

// Does not pass through Reset, so the cash is the other flow's and not g_dInitFunds. The items are
// cloned because both destructors delete their own; a new member must be added to this list by
// hand.
TDealFlowStock::TDealFlowStock(const TDealFlowStock& other)
    : m_Code(other.m_Code),
      m_strName(other.m_strName),
      m_nVolume(other.m_nVolume),
      m_dCash(other.m_dCash),
      m_dFirstClose(other.m_dFirstClose),
      m_dLastClose(other.m_dLastClose),
      m_nBars(other.m_nBars),
      m_nSignals(other.m_nSignals),
      m_nSignalWins(other.m_nSignalWins),
      m_nWin5(other.m_nWin5),
      m_nWin10(other.m_nWin10),
      m_nWin20(other.m_nWin20),
      m_nWinTarget(other.m_nWinTarget),
      m_dCost(other.m_dCost),
      m_nAllSignals(other.m_nAllSignals),
      m_dMaxFloatProfit(other.m_dMaxFloatProfit),
      m_dMaxFloatLoss(other.m_dMaxFloatLoss) {
  for (INT_PTR i = 0; i < other.m_arFlow.GetSize(); i++) m_arFlow.Add(new TDealFlowItem(*other.m_arFlow[i]));
}

TDealFlowStock::~TDealFlowStock() { DeleteItems(); }

void TDealFlowStock::DeleteItems() {
  for (INT_PTR i = 0; i < m_arFlow.GetSize(); i++) delete m_arFlow[i];
  m_arFlow.RemoveAll();
}

void TDealFlowStock::Reset() {
  DeleteItems();
  m_Code = CodeInfo{};
  m_strName.Empty();
  m_nVolume = 0;
  // The account starts with the funds valid at this moment, so g_dInitFunds has to be set before a
  // flow is constructed or reset; a later change does not reach it.
  m_dCash = g_dInitFunds;
  m_dFirstClose = m_dLastClose = 0;
  m_nBars = m_nSignals = m_nSignalWins = m_nWin5 = m_nWin10 = m_nWin20 = m_nWinTarget = 0;
  m_dCost = 0;
  m_nAllSignals = 0;
  m_dMaxFloatProfit = m_dMaxFloatLoss = 0;
}

void TDealFlowStock::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The process-wide values are repeated in front of every flow. Loading therefore replaces them
    // for the whole process, and after several flows those of the last one remain.
    ar << g_nLastFlowCount << g_dInitFunds << g_bCountForcedClose << g_dCash;
    // Built with the full fixed length, so zero bytes that pad a short code are stored as well.
    CString code(m_Code.code, kExchCodeChars);
    ar << code << m_Code.type << m_strName << m_nVolume << m_dCash << m_dFirstClose << m_dLastClose << m_nBars
       << m_nSignals << m_nSignalWins << m_nWin5 << m_nWin10 << m_nWin20 << m_nWinTarget << m_dCost << m_nAllSignals
       << m_dMaxFloatProfit << m_dMaxFloatLoss << (int)m_arFlow.GetSize();
    for (INT_PTR i = 0; i < m_arFlow.GetSize(); i++) m_arFlow[i]->Serialize(ar);
    return;
  }
  // Clears the old items before new ones are added. The cash it sets from the current g_dInitFunds
  // is replaced by the stored cash further down.
  Reset();
  ar >> g_nLastFlowCount >> g_dInitFunds >> g_bCountForcedClose >> g_dCash;
  CString code;
  ar >> code >> m_Code.type;
  // Zeroed first so that a stored code shorter than kExchCodeChars leaves no characters behind; a
  // longer one is cut to the array's part.
  memset(m_Code.code, 0, sizeof(m_Code.code));
  memcpy(m_Code.code, code.GetString(), std::min(kExchCodeChars, code.GetLength()));
  int items = 0;
  ar >> m_strName >> m_nVolume >> m_dCash >> m_dFirstClose >> m_dLastClose >> m_nBars >> m_nSignals >> m_nSignalWins >>
      m_nWin5 >> m_nWin10 >> m_nWin20 >> m_nWinTarget >> m_dCost >> m_nAllSignals >> m_dMaxFloatProfit >>
      m_dMaxFloatLoss >> items;
  if (items < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  for (int i = 0; i < items; i++) {
    auto* item = new TDealFlowItem;
    // The flow owns the item before it is read, so an archive exception does not leak it.
    m_arFlow.Add(item);
    item->Serialize(ar);
  }
}

// ---- statistics records

TCaclOneStockResult::TCaclOneStockResult(const TCaclOneStockResult& other) { *this = other; }

TCaclOneStockResult& TCaclOneStockResult::operator=(const TCaclOneStockResult& other) {
  // Needed because DeleteStocks would otherwise destroy the very list that is copied at the end.
  if (this == &other) return *this;
  DeleteStocks();
  CArray<TCaclOneStockResult*, TCaclOneStockResult*> none;
  // the values member by member: the per-stock list is copied deeply below
  m_Code = other.m_Code;
  m_dNetProfit = other.m_dNetProfit;
  m_dNetProfitRate = other.m_dNetProfitRate;
  m_dTotalProfit = other.m_dTotalProfit;
  m_dTotalLoss = other.m_dTotalLoss;
  m_nTrades = other.m_nTrades;
  m_dWinRate = other.m_dWinRate;
  m_dTradesPerYear = other.m_dTradesPerYear;
  m_nWinTrades = other.m_nWinTrades;
  m_nLossTrades = other.m_nLossTrades;
  m_dMaxProfit = other.m_dMaxProfit;
  m_dMaxLoss = other.m_dMaxLoss;
  m_nMaxWinRun = other.m_nMaxWinRun;
  m_nMaxLossRun = other.m_nMaxLossRun;
  m_dAvgPeriods = other.m_dAvgPeriods;
  m_dAvgWinPeriods = other.m_dAvgWinPeriods;
  m_dAvgLossPeriods = other.m_dAvgLossPeriods;
  m_dMaxFloatProfit = other.m_dMaxFloatProfit;
  m_dMaxFloatLoss = other.m_dMaxFloatLoss;
  m_dFunds = other.m_dFunds;
  m_dInvest = other.m_dInvest;
  m_dYearReturn = other.m_dYearReturn;
  m_dYearEffReturn = other.m_dYearEffReturn;
  m_dHoldReturn = other.m_dHoldReturn;
  m_dHoldYearReturn = other.m_dHoldYearReturn;
  m_dTurnover = other.m_dTurnover;
  m_dFee = other.m_dFee;
  m_nBeginDate = other.m_nBeginDate;
  m_nEndDate = other.m_nEndDate;
  m_nBars = other.m_nBars;
  m_dAvgPosition = other.m_dAvgPosition;
  m_dMaxPosition = other.m_dMaxPosition;
  m_dAvgVolume = other.m_dAvgVolume;
  m_dMaxVolume = other.m_dMaxVolume;
  m_dSuccessRate = other.m_dSuccessRate;
  m_dSignals = other.m_dSignals;
  m_dWin5Rate = other.m_dWin5Rate;
  m_dWin10Rate = other.m_dWin10Rate;
  m_dWin20Rate = other.m_dWin20Rate;
  m_dWinTargetRate = other.m_dWinTargetRate;
  for (INT_PTR i = 0; i < other.m_arStocks.GetSize(); i++)
    m_arStocks.Add(new TCaclOneStockResult(*other.m_arStocks[i]));
  return *this;
}

TCaclOneStockResult::~TCaclOneStockResult() { DeleteStocks(); }

void TCaclOneStockResult::DeleteStocks() {
  for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++) delete m_arStocks[i];
  m_arStocks.RemoveAll();
}

// Works by assigning a default record, so a new member is zeroed as soon as operator= copies it.
void TCaclOneStockResult::ZeroValues() {
  CArray<TCaclOneStockResult*, TCaclOneStockResult*> stocks;
  stocks.Copy(m_arStocks);
  // Empties the array without deleting: the pointers wait in the local copy. Otherwise the
  // assignment below would call DeleteStocks and free the stocks that are to be kept.
  m_arStocks.RemoveAll();
  TCaclOneStockResult zero;
  *this = zero;
  m_arStocks.Copy(stocks);
}

// Kinds 1 to 5 match the value columns of the result lists; an unknown kind falls back to the net
// profit rate.
double TCaclOneStockResult::GetValue(int kind) const {
  switch (kind) {
    case 2:
      return m_dYearReturn;
    case 3:
      return m_dWinRate;
    case 4:
      return m_nTrades;
    case 5:
      return m_dSuccessRate;
    default:
      return m_dNetProfitRate;
  }
}

// A totals record has no stock of its own, so the first bytes of m_Code carry the count. On a
// stock's record the same bytes are its code and the result is meaningless.
int TCaclOneStockResult::GetStockCount() const {
  int count = 0;
  memcpy(&count, &m_Code, sizeof(count));
  return count;
}

void TCaclOneStockResult::SetStockCount(int count) {
  // Clears the whole code first, so that nothing but the count remains in it.
  m_Code = CodeInfo{};
  memcpy(&m_Code, &count, sizeof(count));
}

void TCaclOneStockResult::SerializeValues(CArchive& ar) {
  if (ar.IsStoring()) {
    // The code goes out as raw memory, so the layout of CodeInfo is part of the format. The 31
    // doubles and 8 ints after it take 248 + 32 = 280 bytes, which leaves 8 of the 288 for the
    // code.
    ar.Write(&m_Code, sizeof(m_Code));
    ar << m_dNetProfit << m_dNetProfitRate << m_dTotalProfit << m_dTotalLoss << m_nTrades << m_dWinRate
       << m_dTradesPerYear << m_nWinTrades << m_nLossTrades << m_dMaxProfit << m_dMaxLoss << m_nMaxWinRun
       << m_nMaxLossRun << m_dAvgPeriods << m_dAvgWinPeriods << m_dAvgLossPeriods << m_dMaxFloatProfit
       << m_dMaxFloatLoss << m_dFunds << m_dInvest << m_dYearReturn << m_dYearEffReturn << m_dHoldReturn
       << m_dHoldYearReturn << m_dTurnover << m_dFee << m_nBeginDate << m_nEndDate << m_nBars << m_dAvgPosition
       << m_dMaxPosition << m_dAvgVolume << m_dMaxVolume << m_dSuccessRate << m_dSignals << m_dWin5Rate << m_dWin10Rate
       << m_dWin20Rate << m_dWinTargetRate;
    return;
  }
  // EnsureRead throws when the archive ends early, where Read would just return fewer bytes.
  ar.EnsureRead(&m_Code, sizeof(m_Code));
  ar >> m_dNetProfit >> m_dNetProfitRate >> m_dTotalProfit >> m_dTotalLoss >> m_nTrades >> m_dWinRate >>
      m_dTradesPerYear >> m_nWinTrades >> m_nLossTrades >> m_dMaxProfit >> m_dMaxLoss >> m_nMaxWinRun >>
      m_nMaxLossRun >> m_dAvgPeriods >> m_dAvgWinPeriods >> m_dAvgLossPeriods >> m_dMaxFloatProfit >> m_dMaxFloatLoss >>
      m_dFunds >> m_dInvest >> m_dYearReturn >> m_dYearEffReturn >> m_dHoldReturn >> m_dHoldYearReturn >> m_dTurnover >>
      m_dFee >> m_nBeginDate >> m_nEndDate >> m_nBars >> m_dAvgPosition >> m_dMaxPosition >> m_dAvgVolume >>
      m_dMaxVolume >> m_dSuccessRate >> m_dSignals >> m_dWin5Rate >> m_dWin10Rate >> m_dWin20Rate >> m_dWinTargetRate;
}

void TCaclOneStockResult::Serialize(CArchive& ar) {
  SerializeValues(ar);
  if (ar.IsStoring()) {
    ar << (int)m_arStocks.GetSize();
    // Stocks are stored by their values alone, one level deep: a list inside a stock's own record
    // would not be written.
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++) m_arStocks[i]->SerializeValues(ar);
    return;
  }
  DeleteStocks();
  int count = 0;
  ar >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  for (int i = 0; i < count; i++) {
    auto* stock = new TCaclOneStockResult;
    m_arStocks.Add(stock);
    stock->SerializeValues(ar);
  }
}

// ---- runs

TExchCaclResult::TExchCaclResult(const TExchCaclResult& other)
    : m_nIndex(other.m_nIndex), m_pOwner(other.m_pOwner), m_Total(other.m_Total) {
  // The values are copied only after the allocation succeeded; when it fails, the copy has
  // m_nParams 0 and a null pointer, which GetParamText shows as no parameters. m_pOwner is shared,
  // not cloned.
  if (other.m_nParams > 0 && other.m_pParams && AllocParams(other.m_nParams))
    std::copy(other.m_pParams, other.m_pParams + other.m_nParams, m_pParams);
  for (INT_PTR i = 0; i < other.m_arFlows.GetSize(); i++) m_arFlows.Add(new TDealFlowStock(*other.m_arFlows[i]));
}

TExchCaclResult::~TExchCaclResult() {
  delete[] m_pParams;
  DeleteFlows();
}

// Drops the old values first, so they are gone even on failure. The count is set only once the
// memory exists, which keeps m_nParams and m_pParams in step; new values start at 0, and n of 0 or
// less is a successful empty set.
bool TExchCaclResult::AllocParams(int n) {
  delete[] m_pParams;
  m_pParams = nullptr;
  m_nParams = 0;
  if (n <= 0) return true;
  m_pParams = new (std::nothrow) double[n]();
  if (!m_pParams) return false;
  m_nParams = n;
  return true;
}

void TExchCaclResult::DeleteFlows() {
  for (INT_PTR i = 0; i < m_arFlows.GetSize(); i++) delete m_arFlows[i];
  m_arFlows.RemoveAll();
}

double TExchCaclResult::GetValue(int kind) const { return kind == 0 ? m_nIndex : m_Total.GetValue(kind); }

CString TExchCaclResult::GetParamText() const {
  if (m_nParams <= 0 || !m_pParams) return "无参数";
  CString text = "(";
  for (int i = 0; i < m_nParams; i++) {
    if (i) text += ",";
    text += ExchFormatParam(m_pParams[i]);
  }
  return text + ")";
}

// ---- statistics

void ComputeStockResult(const TDealFlowStock& flow, TCaclOneStockResult& r) {
  // The sums below start from zero, so a record used before must be emptied; ZeroValues alone
  // would keep its stocks.
  r.DeleteStocks();
  r.ZeroValues();
  // pos is the money put into the position since the last counted close, buys the money of all
  // counted buys, and open the part of buys not closed yet, kept so that it can be taken back.
  double pos = 0, buys = 0, open = 0;
  // the current run of wins (1) or losses (-1) and its length
  int runKind = 0, runLength = 0;
  auto closeRun = [&r](int kind, int length) {
    if (kind > 0) r.m_nMaxWinRun = std::max(r.m_nMaxWinRun, length);
    else if (kind < 0) r.m_nMaxLossRun = std::max(r.m_nMaxLossRun, length);
  };
  for (INT_PTR i = 0; i < flow.m_arFlow.GetSize(); i++) {
    const TDealFlowItem* item = flow.m_arFlow[i];
    if (!item) continue;
    const double amount = item->m_nVolume * item->m_dPrice;
    r.m_dTurnover += amount;
    // The fee applies to buys and sales alike, and also to a forced close that is not counted as a
    // trade below.
    r.m_dFee += amount * g_dFeeRate;
    if (item->m_nKind == DEAL_BUY) {
      pos += amount;
      buys += amount;
      open += amount;
      continue;
    }
    // An uncounted forced close takes its buys back out and touches no trade figure. With buys of
    // 10000 closed by a signal and 8000 closed by force, buys goes from 18000 back to 10000.
    if (item->m_nKind == DEAL_FORCED_CLOSE && !g_bCountForcedClose) {
      buys -= open;
      open = 0;
      continue;
    }
    open = 0;
    // The largest position is taken at the close, when all its buys are in pos; setting pos to 0
    // first would lose it.
    r.m_dInvest = std::max(r.m_dInvest, pos);
    pos = 0;
    r.m_dAvgVolume += item->m_nVolume;
    r.m_dMaxVolume = std::max(r.m_dMaxVolume, (double)item->m_nVolume);
    r.m_nTrades++;
    r.m_dAvgPeriods += item->m_nPeriods;
    // A deal that ends at exactly 0 counts as a loss and breaks a run of wins.
    const int kind = item->m_dProfit > 0 ? 1 : -1;
    if (kind > 0) {
      r.m_nWinTrades++;
      r.m_dTotalProfit += item->m_dProfit;
      r.m_dMaxProfit = std::max(r.m_dMaxProfit, item->m_dProfit);
      r.m_dAvgWinPeriods += item->m_nPeriods;
    } else {
      r.m_nLossTrades++;
      r.m_dTotalLoss += item->m_dProfit;
      r.m_dMaxLoss = std::min(r.m_dMaxLoss, item->m_dProfit);
      r.m_dAvgLossPeriods += item->m_nPeriods;
    }
    // A run is recorded only when the kind changes. Win, win, loss, win records 2 wins, then 1
    // loss, and the final win after the loop, giving maxima of 2 and 1. The starting kind 0
    // matches neither branch of closeRun.
    if (kind == runKind) {
      runLength++;
    } else {
      closeRun(runKind, runLength);
      runKind = kind;
      runLength = 1;
    }
  }
  // The last run has no change of kind after it, so it must be recorded here.
  closeRun(runKind, runLength);

  const double trades = r.m_nTrades ? r.m_nTrades : 1;
  const double funds = ExchOrOne(g_dInitFunds);
  const int bars = flow.m_nBars;
  // A year is taken as 250 bars: 500 bars are 2 years, 125 are 0.5. One bar gives 0.004, so the
  // limit below catches a flow with no bars, which is treated as one year to keep the divisions
  // valid.
  double years = (float)(bars / 250.0);
  if (std::fabs(years) < 0.001) years = 1;
  // Average money per trade as a percentage of the initial funds: 30000 bought over 2 trades with
  // funds of 100000 gives 15.
  r.m_dAvgPosition = buys / trades * 100 / funds;
  // Must stay before the fee is added to m_dInvest below, as the position is measured without it.
  r.m_dMaxPosition = r.m_dInvest * 100 / funds;
  r.m_dAvgVolume /= trades;
  r.m_dInvest = (1 + g_dFeeRate) * r.m_dInvest;
  r.m_nBars = bars;
  r.m_nBeginDate = g_nBeginDate;
  r.m_nEndDate = g_nEndDate;
  r.m_Code = flow.m_Code;
  r.m_dNetProfit = r.m_dTotalLoss + r.m_dTotalProfit;
  // Relates to the largest position including its fee, not to the initial funds: a profit of 500
  // on 10000 gives 5. It needs m_dInvest in its final form.
  r.m_dNetProfitRate = r.m_dNetProfit * 100 / ExchOrOne(r.m_dInvest);
  // Until here the period averages hold sums; without wins or losses the divisor is 1 and the
  // result stays 0.
  r.m_dAvgWinPeriods /= r.m_nWinTrades ? r.m_nWinTrades : 1;
  r.m_dAvgLossPeriods /= r.m_nLossTrades ? r.m_nLossTrades : 1;
  r.m_dAvgPeriods /= trades;
  r.m_dTradesPerYear = r.m_nTrades / years;
  r.m_dWinRate = r.m_nWinTrades * 100 / trades;
  r.m_dFunds = g_dInitFunds;
  r.m_dYearReturn = r.m_dNetProfitRate / years;
  // Starts from the change of the account's cash, whereas m_dYearReturn comes from the summed
  // profits of the counted deals, so the two can differ.
  r.m_dYearEffReturn = (flow.m_dCash - g_dInitFunds) * 100 / (years * ExchOrOne(r.m_dInvest));
  const double first = ExchOrOne(flow.m_dFirstClose);
  // a stock of which no price was read in the period was neither bought nor
  // held: no return, rather than the loss of everything
  const bool priced = flow.m_dFirstClose != 0 || flow.m_dLastClose != 0;
  // What buying at the first close and holding to the last would have returned: 10 to 12 gives 20.
  r.m_dHoldReturn = priced ? (flow.m_dLastClose - first) * 100 / first : 0;
  r.m_dHoldYearReturn = r.m_dHoldReturn / years;
  r.m_dMaxFloatProfit = flow.m_dMaxFloatProfit;
  r.m_dMaxFloatLoss = flow.m_dMaxFloatLoss;
  // Without signals the rates below come out as 0, while m_dSignals keeps the true count of 0.
  const double signals = flow.m_nSignals ? flow.m_nSignals : 1;
  r.m_dSignals = flow.m_nSignals;
  r.m_dSuccessRate = flow.m_nSignalWins * 100 / signals;
  r.m_dWin5Rate = flow.m_nWin5 * 100 / signals;
  r.m_dWin10Rate = flow.m_nWin10 * 100 / signals;
  r.m_dWin20Rate = flow.m_nWin20 * 100 / signals;
  r.m_dWinTargetRate = flow.m_nWinTarget * 100 / signals;
}

// Only accumulates: the averages and rates of the total are plain sums until SummariseResults
// divides them, so a total is not readable in between. The total must have been zeroed before the
// first call.
void AddStockResult(TCaclOneStockResult& t, const TCaclOneStockResult& r) {
  t.SetStockCount(t.GetStockCount() + 1);
  t.m_dNetProfit += r.m_dNetProfit;
  t.m_dNetProfitRate += r.m_dNetProfitRate;
  t.m_dTotalProfit += r.m_dTotalProfit;
  t.m_dTotalLoss += r.m_dTotalLoss;
  t.m_nTrades += r.m_nTrades;
  t.m_dTradesPerYear += r.m_dTradesPerYear;
  t.m_nWinTrades += r.m_nWinTrades;
  t.m_nLossTrades += r.m_nLossTrades;
  t.m_dAvgPeriods += r.m_dAvgPeriods;
  t.m_dAvgWinPeriods += r.m_dAvgWinPeriods;
  t.m_dAvgLossPeriods += r.m_dAvgLossPeriods;
  t.m_dFunds += r.m_dFunds;
  t.m_dInvest += r.m_dInvest;
  t.m_dYearReturn += r.m_dYearReturn;
  t.m_dYearEffReturn += r.m_dYearEffReturn;
  t.m_dHoldReturn += r.m_dHoldReturn;
  t.m_dHoldYearReturn += r.m_dHoldYearReturn;
  t.m_dTurnover += r.m_dTurnover;
  t.m_dFee += r.m_dFee;
  t.m_nBars += r.m_nBars;
  t.m_dAvgPosition += r.m_dAvgPosition;
  t.m_dAvgVolume += r.m_dAvgVolume;
  t.m_dSuccessRate += r.m_dSuccessRate;
  t.m_dSignals += r.m_dSignals;
  t.m_dWin5Rate += r.m_dWin5Rate;
  t.m_dWin10Rate += r.m_dWin10Rate;
  t.m_dWin20Rate += r.m_dWin20Rate;
  t.m_dWinTargetRate += r.m_dWinTargetRate;
  // Weighted by trades, and divided by the total trades later. 10 trades at 60 and 30 trades at 40
  // add up to 1800, and 1800 / 40 gives 45, not the plain mean of 50.
  t.m_dWinRate += r.m_nTrades * r.m_dWinRate;
  t.m_dMaxProfit = std::max(t.m_dMaxProfit, r.m_dMaxProfit);
  t.m_nMaxWinRun = std::max(t.m_nMaxWinRun, r.m_nMaxWinRun);
  t.m_nMaxLossRun = std::max(t.m_nMaxLossRun, r.m_nMaxLossRun);
  t.m_dMaxFloatProfit = std::max(t.m_dMaxFloatProfit, r.m_dMaxFloatProfit);
  t.m_dMaxPosition = std::max(t.m_dMaxPosition, r.m_dMaxPosition);
  t.m_dMaxVolume = std::max(t.m_dMaxVolume, r.m_dMaxVolume);
  // Losses are 0 or below, so the worst one is the minimum.
  t.m_dMaxLoss = std::min(t.m_dMaxLoss, r.m_dMaxLoss);
  t.m_dMaxFloatLoss = std::min(t.m_dMaxFloatLoss, r.m_dMaxFloatLoss);
  // A begin date of 0 marks a total without dates; the first stock's are taken as they are,
  // because a minimum with 0 would stay 0.
  if (t.m_nBeginDate == 0) {
    t.m_nBeginDate = r.m_nBeginDate;
    t.m_nEndDate = r.m_nEndDate;
  } else {
    t.m_nBeginDate = std::min(t.m_nBeginDate, r.m_nBeginDate);
    t.m_nEndDate = std::max(t.m_nEndDate, r.m_nEndDate);
  }
}

int SummariseResults(TCaclOneStockResult& t, BOOL stockByStock) {
  // Keeps the stock list and clears the values, the count in m_Code included, so the summary can
  // be repeated without adding up twice.
  t.ZeroValues();
  for (INT_PTR i = 0; i < t.m_arStocks.GetSize(); i++)
    if (t.m_arStocks[i]) AddStockResult(t, *t.m_arStocks[i]);
  const int stocks = t.GetStockCount();
  // Stock by stock, the investment stays the sum over the stocks; otherwise it becomes their mean.
  // Three stocks with 10000 each give 30000 or 10000.
  if (!stockByStock) t.m_dInvest /= stocks ? stocks : 1;
  int count = stocks;
  // An empty list is reported as one stock, with all other values at 0, and the divisions below
  // stay valid.
  if (count == 0) {
    count = 1;
    t.SetStockCount(1);
  }
  // A plain mean over the stocks, each with equal weight whatever its investment. Net profit,
  // trades, trades per year, funds, turnover, fee and signals are not divided and remain sums.
  t.m_dNetProfitRate /= count;
  t.m_dWinRate /= t.m_nTrades ? t.m_nTrades : 1;
  // Integer division drops the fraction: 501 bars over 2 stocks give 250.
  t.m_nBars = t.m_nBars / count;
  t.m_dAvgPeriods /= count;
  t.m_dAvgWinPeriods /= count;
  t.m_dAvgLossPeriods /= count;
  t.m_dYearReturn /= count;
  t.m_dYearEffReturn /= count;
  t.m_dHoldReturn /= count;
  t.m_dHoldYearReturn /= count;
  t.m_dAvgPosition /= count;
  t.m_dAvgVolume /= count;
  t.m_dSuccessRate /= count;
  t.m_dWin5Rate /= count;
  t.m_dWin10Rate /= count;
  t.m_dWin20Rate /= count;
  t.m_dWinTargetRate /= count;
  return 1;
}
