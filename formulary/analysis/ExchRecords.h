#pragma once
// The settings of a trade-system evaluation ("评测"): the formula under test
// and its period (TExchExp), the market and money model (TExchModel), the
// buy rules (TExchBuy), the close rules (TExchSell) and the parameter
// optimisation (TExchOptimize). Every record serialises itself into a class
// library archive (the archive's direction decides whether it stores or
// loads); the evaluation keeps one set of them, stores them in
// "exchsetting.cfg" (the last settings used) and in its ".exh" result files.
// Each wizard page keeps its own copy of one record and hands it to the
// evaluation with CExchCalcMain::SetParam.
//
// A few values are one per process and travel with a record when it is
// serialised: the fee rate with the model, the test period with the buy
// rules.
#include <afx.h>
#include <afxtempl.h>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/foundation/stocks/CodeInfo.h"

class CExpression;
class CMapVariabile;

// The record types (TExchHead::m_cType).
enum ExchRecordType : char {
  EXCH_EXP = 1,
  EXCH_MODEL = 2,
  EXCH_BUY = 3,
  EXCH_SELL = 4,
  EXCH_OPTIMIZE = 5,
};

// Buy condition kinds (TExchBuy::m_cCond): the comparisons 0 to 7 of a
// selection condition, then the formula's own signal of a condition
// selection (8), a trade system (9) or a coloured K-line formula (10).
enum ExchBuyCondition : unsigned char {
  EXCH_COND_GREATER = 0,
  EXCH_COND_LESS = 1,
  EXCH_COND_EQUAL = 2,
  EXCH_COND_BETWEEN = 3,
  EXCH_COND_CROSS_ABOVE = 4,
  EXCH_COND_CROSS_BELOW = 5,
  EXCH_COND_ABOVE_AFTER = 6,
  EXCH_COND_BELOW_AFTER = 7,
  EXCH_COND_SELECTION = 8,
  EXCH_COND_TRADE_SYSTEM = 9,
  EXCH_COND_COLOURED_KLINE = 10,
  EXCH_COND_NONE = 255,
};

// The code characters of a stock's key.
constexpr int kExchCodeChars = 6;

// The text that stands for a formula's first output line.
extern const char* const kExchFirstLine;  // "第1条指标线"

// The fee rate, a fraction charged on every trade amount (serialised with
// the model), and the test period as yyyymmdd (serialised with the buy
// rules). One set for the process.
extern double g_dFeeRate;
extern int g_nBeginDate;
extern int g_nEndDate;

class TExchHead {
 public:
  explicit TExchHead(char type) : m_cType(type) {}
  virtual ~TExchHead() = default;
  virtual void Serialize(CArchive& ar);
  char m_cType;
};

// The formula under test. Its Serialize carries the type byte only; the
// formula and the two numbers go into the evaluation's header
// (CExchCalcMain::SerializeHeader).
class TExchExp : public TExchHead {
 public:
  TExchExp() : TExchHead(EXCH_EXP) {}
  TExchExp(const TExchExp& other) = default;
  TExchExp& operator=(const TExchExp& other);
  void Serialize(CArchive& ar) override;
  CExpression* m_pExpression = nullptr;  // not owned
  int m_nPeriod = 6;                     // the engine's period code, 6 "日线"
  int m_bExactExRight = 1;               // "精确除权"
};

// The host's stock record of a code record, used while loading the stocks.
using ExchFindStock = StockUserInfo* (*)(const CodeInfo* code);

class TExchModel : public TExchHead {
 public:
  TExchModel() : TExchHead(EXCH_MODEL) {}
  TExchModel(const TExchModel& other);
  TExchModel& operator=(const TExchModel& other);
  // Layout: stock-by-stock (int), most held (short), buy all (int), most
  // bought (short), random (int), descending (int), funds (double), the
  // sort condition, the stock count (int) and per stock its code (a text of
  // six characters) and code type (short), then the fee rate (double).
  // Loading appends whatever m_pfnFindStock answers for each stock (a null
  // entry without the callback).
  void Serialize(CArchive& ar) override;
  int m_bStockByStock = 1;  // 1 "单股票测试", 0 "全市场测试"
  short m_nMaxHoldStocks = 30;
  int m_bBuyAllStocks = 1;
  short m_nMaxBuyStocks = 10;
  int m_bRandomBuy = 1;
  int m_bSortDescending = 0;
  SingleSelCondition m_SortCondition;
  double m_dFunds = 100000.0;
  ExchFindStock m_pfnFindStock = nullptr;
  CArray<StockUserInfo*, StockUserInfo*> m_arStocks;  // the host's records, never freed here
};

class TExchBuy : public TExchHead {
 public:
  TExchBuy() : TExchHead(EXCH_BUY) {}
  TExchBuy(const TExchBuy& other) = default;
  TExchBuy& operator=(const TExchBuy& other);
  // Layout: data count, begin date, end date, no forced close (int each),
  // line (text), condition (byte), both operands (texts), buy method
  // (short), its parameter (float), repeat method (short), its percent
  // (float), ignore repeats (int), their count (short).
  void Serialize(CArchive& ar) override;
  // When the wizard's formula changes: condition "大于" with both operands
  // "5"; the line becomes the formula's last output line (an unnamed line,
  // or a formula without lines, gives defaultLine).
  void ResetForFormula(CExpression* expression, const CString& defaultLine, CMapVariabile* formulas = nullptr);
  int m_nDataCount = 0;  // calendar days from the start to the end date
  int m_bNoForcedClose = 0;
  CString m_strLine;
  unsigned char m_cCond = EXCH_COND_NONE;
  CString m_strParam1 = "5";
  CString m_strParam2 = "5";
  short m_nBuyMethod = 0;  // 0 all funds, 1 percent, 2 yuan, 3 shares
  float m_fBuyParam = 30.0f;
  short m_nRepeatMethod = 0;  // 0 none, 1 same, 2 less, 3 more
  float m_fRepeatPercent = 50.0f;
  int m_bIgnoreRepeat = 0;
  short m_nIgnorePeriods = 10;
};

class TExchSell : public TExchHead {
 public:
  TExchSell() : TExchHead(EXCH_SELL) {}
  TExchSell(const TExchSell& other) = default;
  TExchSell& operator=(const TExchSell& other);
  // 40 bytes: the five switches (int), three floats, four shorts.
  void Serialize(CArchive& ar) override;
  int m_bHoldPeriods = 1;
  int m_bStopProfit = 0;
  int m_bStopLoss = 0;
  int m_bFallBack = 0;
  int m_bSideways = 0;
  float m_fHoldPeriods = 20.0f;
  float m_fStopProfit = 10.0f;
  float m_fStopLoss = 4.0f;
  short m_nFallBackPercent = 4;
  short m_nSidewaysPercent = 4;
  short m_nFallBackPeriods = 10;
  short m_nSidewaysPeriods = 20;
};

struct TExchOptimizeItem {
  char m_szName[64] = {};  // at most 63 characters
  double m_dMin = 0;
  double m_dMax = 0;
  double m_dStep = 0;
  // (int)((max - min) / step) + 1, a step of 0 counting as 1.
  int GetStepCount() const;
  // min for s < 0, else s × step + min, at most max.
  double GetStepValue(int s) const;
};

class TExchCaclResult;

class TExchOptimize : public TExchHead {
 public:
  TExchOptimize() : TExchHead(EXCH_OPTIMIZE) {}
  TExchOptimize(const TExchOptimize& other);
  TExchOptimize& operator=(const TExchOptimize& other);
  ~TExchOptimize() override;
  // Layout: count, capacity (int), the items (name as text, min, max,
  // step), then the flags as a text of count characters.
  void Serialize(CArchive& ar) override;

  bool IsValid() const;
  bool IsSelected(int i) const;
  int GetSelectedCount() const;
  // The product of the selected items' step counts; 0 when invalid or
  // nothing is selected.
  int GetCombinationCount() const;
  int GetSelectedIndex(int n) const;
  TExchOptimizeItem* GetSelectedItem(int n) const;
  // n items and flags, count 0; 0 (and empty) when the allocation fails.
  int Alloc(int n);
  void Clear();
  void Copy(const TExchOptimize& source);
  // One item per parameter of the formula, selected when selectAll.
  int SetFromExpression(CExpression* expression, BOOL selectAll);
  // Writes the parameter values of combination k into the run (the last
  // selected parameter changes fastest); 0 when k or the run is unusable.
  int GetCombination(int k, TExchCaclResult* run) const;

  int m_nCount = 0;
  int m_nCapacity = 0;
  TExchOptimizeItem* m_pItems = nullptr;
  char* m_pSelected = nullptr;  // 'y' optimised, 'n' not
};

// The numeric parameters of a formula in order (null entries for others).
class CNumericValue;
int ExchParamCount(CExpression* expression);
CNumericValue* ExchParamAt(CExpression* expression, int i);
CString ExchParamName(CExpression* expression, int i);
// "%.2f" without its trailing zeros and then point: 5 -> "5", 5.5 -> "5.5".
CString ExchFormatParam(double value);
// The formula kind's name: "技术指标", "条件选股", "交易系统", "五彩Ｋ线", else "".
CString ExchKindText(int kind);
