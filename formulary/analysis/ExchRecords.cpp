/*
 * Implements the setting records of an evaluation: the formula, the funds and stocks, the entry,
 * the exit and the parameter optimisation. Their archive form has no field names, so the storing
 * and loading halves of each Serialize must keep the same order. The fee rate and test period are
 * process-wide values that travel inside the model and buy records, so loading one of those
 * changes them for the whole process. The optimisation record owns two parallel arrays;
 * SetFromExpression fills them from a formula's parameters, and GetCombination turns a run number
 * into parameter values.
 */
#include "formulary/analysis/ExchRecords.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formulary/analysis/ExchResults.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormularyState.h"

const char* const kExchFirstLine = "第1条指标线";

double g_dFeeRate = 0.0003;
// The batch dialog sets both dates for its own runs and restores them when it is destroyed.
int g_nBeginDate = 0;
int g_nEndDate = 0;

// Of the records here only TExchExp writes this type; the others start directly with their own
// fields, so adding the call there would shift their archive layout.
void TExchHead::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << m_cType;
  else ar >> m_cType;
}

// ---- TExchExp

TExchExp& TExchExp::operator=(const TExchExp& other) {
  // The formula is shared, not cloned: both records point to the same expression afterwards.
  m_pExpression = other.m_pExpression;
  m_nPeriod = other.m_nPeriod;
  m_bExactExRight = other.m_bExactExRight;
  return *this;
}

// The formula pointer, the period and the ex-right flag are not stored. Loading leaves them as
// they are, so the caller has to set them.
void TExchExp::Serialize(CArchive& ar) { TExchHead::Serialize(ar); }

// ---- TExchModel

TExchModel::TExchModel(const TExchModel& other) : TExchHead(EXCH_MODEL) { *this = other; }

// The finder is copied too, so that the copy can load stocks itself. The stock list is copied as
// pointers, and both records then refer to the same stocks.
TExchModel& TExchModel::operator=(const TExchModel& other) {
  if (this == &other) return *this;
  m_bStockByStock = other.m_bStockByStock;
  m_nMaxHoldStocks = other.m_nMaxHoldStocks;
  m_bBuyAllStocks = other.m_bBuyAllStocks;
  m_nMaxBuyStocks = other.m_nMaxBuyStocks;
  m_bRandomBuy = other.m_bRandomBuy;
  m_bSortDescending = other.m_bSortDescending;
  m_SortCondition.Copy(&other.m_SortCondition);
  m_dFunds = other.m_dFunds;
  m_pfnFindStock = other.m_pfnFindStock;
  m_arStocks.Copy(other.m_arStocks);
  return *this;
}

// The layout is the plain settings, the sort condition, the number of stocks, a code and type for
// each, and the fee rate last. Stocks are stored by code because their addresses mean nothing in
// another run.
void TExchModel::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_bStockByStock << m_nMaxHoldStocks << m_bBuyAllStocks << m_nMaxBuyStocks << m_bRandomBuy << m_bSortDescending
       << m_dFunds;
    m_SortCondition.Serialize(ar);
    ar << (int)m_arStocks.GetSize();
    for (INT_PTR i = 0; i < m_arStocks.GetSize(); i++) {
      // A null entry is written as six zero characters and type 0, so the number of pairs still
      // matches the count written before them.
      StockUserInfo* stock = m_arStocks[i];
      char code[kExchCodeChars + 1] = {};
      short type = 0;
      if (stock) {
        memcpy(code, stock->codeInfo.code, kExchCodeChars);
        type = stock->codeInfo.type;
      }
      // always six characters, so the reader can cut the code at six
      CString text(code, kExchCodeChars);
      ar << text << type;
    }
    ar << g_dFeeRate;
    return;
  }
  ar >> m_bStockByStock >> m_nMaxHoldStocks >> m_bBuyAllStocks >> m_nMaxBuyStocks >> m_bRandomBuy >>
      m_bSortDescending >> m_dFunds;
  m_SortCondition.Serialize(ar);
  int count = 0;
  ar >> count;
  m_arStocks.RemoveAll();
  for (int i = 0; i < count; i++) {
    CString text;
    short type = 0;
    ar >> text >> type;
    CodeInfo code{};
    code.type = type;
    // A text shorter than six characters leaves the rest of the zeroed code at 0, and a longer one
    // is cut.
    memcpy(code.code, text.GetString(), std::min(kExchCodeChars, text.GetLength()));
    // Without a finder the entry is null but still added, so positions and count survive. Set
    // m_pfnFindStock before loading, and expect null entries in the list.
    m_arStocks.Add(m_pfnFindStock ? m_pfnFindStock(&code) : nullptr);
  }
  ar >> g_dFeeRate;
}

// ---- TExchBuy

TExchBuy& TExchBuy::operator=(const TExchBuy& other) {
  m_nDataCount = other.m_nDataCount;
  m_bNoForcedClose = other.m_bNoForcedClose;
  m_strLine = other.m_strLine;
  m_cCond = other.m_cCond;
  m_strParam1 = other.m_strParam1;
  m_strParam2 = other.m_strParam2;
  m_nBuyMethod = other.m_nBuyMethod;
  m_fBuyParam = other.m_fBuyParam;
  m_nRepeatMethod = other.m_nRepeatMethod;
  m_fRepeatPercent = other.m_fRepeatPercent;
  m_bIgnoreRepeat = other.m_bIgnoreRepeat;
  m_nIgnorePeriods = other.m_nIgnorePeriods;
  return *this;
}

// The two global dates sit between the day count and the forced-close flag.
void TExchBuy::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nDataCount << g_nBeginDate << g_nEndDate << m_bNoForcedClose << m_strLine << (BYTE)m_cCond << m_strParam1
       << m_strParam2 << m_nBuyMethod << m_fBuyParam << m_nRepeatMethod << m_fRepeatPercent << m_bIgnoreRepeat
       << m_nIgnorePeriods;
    return;
  }
  // The condition takes one byte in the archive whatever the type of the member, so it is read
  // through a BYTE.
  BYTE cond = 0;
  ar >> m_nDataCount >> g_nBeginDate >> g_nEndDate >> m_bNoForcedClose >> m_strLine >> cond;
  m_cCond = cond;
  ar >> m_strParam1 >> m_strParam2 >> m_nBuyMethod >> m_fBuyParam >> m_nRepeatMethod >> m_fRepeatPercent >>
      m_bIgnoreRepeat >> m_nIgnorePeriods;
}

// Puts the condition back to "greater" with both parameters at "5", then names the line to test
// after the formula's own lines. The formula is looked up again by name and kind, not used as
// passed. Each early return leaves m_strLine at its previous value.
void TExchBuy::ResetForFormula(CExpression* expression, const CString& defaultLine, CMapVariabile* formulas) {
  m_cCond = EXCH_COND_GREATER;
  m_strParam1 = "5";
  m_strParam2 = "5";
  if (!expression) return;
  if (!formulas) formulas = Library().formulas;
  CValue* value = nullptr;
  if (!formulas || !LookupExpression(formulas, expression->GetName(), expression->m_cKind, value) || !value) return;
  auto* holder = dynamic_cast<CExpValue*>(value);
  CExpression* found = holder ? holder->GetExpression() : nullptr;
  if (!found) return;
  // The lines are collected after compiling, so a formula not compiled yet is compiled now.
  if (!found->IsCompiled()) found->Compile();
  CArray<CFormulaDrawParam*, CFormulaDrawParam*> lines;
  CollectLineProperties(found, nullptr, &lines);
  if (lines.GetSize() == 0) m_strLine = defaultLine;
  // Each pass overwrites the name, so the last line wins: lines A and B leave B. An unnamed last
  // line gives the default. The collected objects are freed here, so the loop must not stop early.
  for (INT_PTR i = 0; i < lines.GetSize(); i++) {
    CString name = lines[i]->m_szName;
    m_strLine = name.IsEmpty() ? defaultLine : name;
    delete lines[i];
  }
}

// ---- TExchSell

TExchSell& TExchSell::operator=(const TExchSell& other) {
  m_bHoldPeriods = other.m_bHoldPeriods;
  m_bStopProfit = other.m_bStopProfit;
  m_bStopLoss = other.m_bStopLoss;
  m_bFallBack = other.m_bFallBack;
  m_bSideways = other.m_bSideways;
  m_fHoldPeriods = other.m_fHoldPeriods;
  m_fStopProfit = other.m_fStopProfit;
  m_fStopLoss = other.m_fStopLoss;
  m_nFallBackPercent = other.m_nFallBackPercent;
  m_nSidewaysPercent = other.m_nSidewaysPercent;
  m_nFallBackPeriods = other.m_nFallBackPeriods;
  m_nSidewaysPeriods = other.m_nSidewaysPeriods;
  return *this;
}

void TExchSell::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_bHoldPeriods << m_bStopProfit << m_bStopLoss << m_bFallBack << m_bSideways << m_fHoldPeriods
       << m_fStopProfit << m_fStopLoss << m_nFallBackPercent << m_nSidewaysPercent << m_nFallBackPeriods
       << m_nSidewaysPeriods;
  } else {
    ar >> m_bHoldPeriods >> m_bStopProfit >> m_bStopLoss >> m_bFallBack >> m_bSideways >> m_fHoldPeriods >>
        m_fStopProfit >> m_fStopLoss >> m_nFallBackPercent >> m_nSidewaysPercent >> m_nFallBackPeriods >>
        m_nSidewaysPeriods;
  }
}

// ---- TExchOptimize

int TExchOptimizeItem::GetStepCount() const {
  // A step of 0 counts as 1. The division is cut to whole steps and the lowest value added: 5 to
  // 10 by 2 gives 2 + 1 = 3 values, 5, 7 and 9. A highest value well below the lowest makes the
  // result negative, which GetCombinationCount turns into 0.
  const double step = m_dStep != 0 ? m_dStep : 1;
  return (int)((m_dMax - m_dMin) / step) + 1;
}

// A negative step number gives the lowest value, and no result exceeds the highest.
double TExchOptimizeItem::GetStepValue(int s) const {
  if (s < 0) return m_dMin;
  return std::min(s * m_dStep + m_dMin, m_dMax);
}

TExchOptimize::TExchOptimize(const TExchOptimize& other) : TExchHead(EXCH_OPTIMIZE) { Copy(other); }

TExchOptimize& TExchOptimize::operator=(const TExchOptimize& other) {
  if (this != &other) Copy(other);
  return *this;
}

TExchOptimize::~TExchOptimize() { Clear(); }

// The condition the other methods check before touching the arrays. A record with room but no
// items is valid; one that was cleared is not.
bool TExchOptimize::IsValid() const {
  return m_pItems && m_pSelected && m_nCapacity > 0 && m_nCount >= 0 && m_nCount <= m_nCapacity;
}

bool TExchOptimize::IsSelected(int i) const { return IsValid() && i >= 0 && i < m_nCount && m_pSelected[i] == 'y'; }

int TExchOptimize::GetSelectedCount() const {
  if (!IsValid()) return 0;
  int count = 0;
  for (int i = 0; i < m_nCount; i++)
    if (m_pSelected[i] == 'y') count++;
  return count;
}

// Multiplies the value counts of the ticked parameters: 3 and 4 values make 12 runs. Nothing
// ticked gives 0, as does a ticked parameter with an empty range.
int TExchOptimize::GetCombinationCount() const {
  if (!IsValid() || GetSelectedCount() == 0) return 0;
  // Before each multiplication the product is at most 0x7FFFFFFF and the factor is an int, so 64
  // bits always hold the result.
  long long product = 1;
  for (int i = 0; i < m_nCount; i++) {
    if (m_pSelected[i] != 'y') continue;
    product *= std::max(0, m_pItems[i].GetStepCount());
    // far beyond what any dialog accepts; kept from overflowing
    if (product > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return (int)product;
}

// Turns a rank among the ticked parameters into a position among all of them. With the flags n, y,
// y rank 0 gives 1 and rank 1 gives 2; a rank too high gives -1.
int TExchOptimize::GetSelectedIndex(int n) const {
  if (!IsValid() || n < 0) return -1;
  for (int i = 0; i < m_nCount; i++) {
    if (m_pSelected[i] != 'y') continue;
    if (n-- == 0) return i;
  }
  return -1;
}

// The pointer leads into the record's own array and is dead after the next Alloc, Copy or Clear.
TExchOptimizeItem* TExchOptimize::GetSelectedItem(int n) const {
  const int i = GetSelectedIndex(n);
  return i < 0 ? nullptr : &m_pItems[i];
}

// Drops the old contents first, even if it then fails. Success leaves nothing ticked and a count
// of 0, so the caller sets m_nCount after filling the items.
int TExchOptimize::Alloc(int n) {
  Clear();
  if (n <= 0) return 0;
  m_pItems = new (std::nothrow) TExchOptimizeItem[n];
  m_pSelected = new (std::nothrow) char[n];
  // One of the two allocations may have succeeded; Clear frees it and leaves the record empty.
  if (!m_pItems || !m_pSelected) {
    Clear();
    return 0;
  }
  memset(m_pSelected, 'n', n);
  m_nCapacity = n;
  m_nCount = 0;
  return 1;
}

void TExchOptimize::Clear() {
  delete[] m_pItems;
  delete[] m_pSelected;
  m_pItems = nullptr;
  m_pSelected = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
}

// The self check is essential, since Clear would free the source before it is read. The type is
// taken over even from an empty source, and the count is held between 0 and the capacity.
void TExchOptimize::Copy(const TExchOptimize& source) {
  if (&source == this) return;
  Clear();
  m_cType = source.m_cType;
  if (!source.m_pItems || !source.m_pSelected || source.m_nCapacity <= 0 || !Alloc(source.m_nCapacity)) return;
  const int count = std::min(std::max(source.m_nCount, 0), m_nCapacity);
  for (int i = 0; i < count; i++) {
    m_pItems[i] = source.m_pItems[i];
    m_pSelected[i] = source.m_pSelected[i];
  }
  m_nCount = count;
}

void TExchOptimize::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const int count = IsValid() ? m_nCount : 0;
    ar << count << (IsValid() ? m_nCapacity : 0);
    for (int i = 0; i < count; i++) {
      CString name(m_pItems[i].m_szName);
      ar << name << m_pItems[i].m_dMin << m_pItems[i].m_dMax << m_pItems[i].m_dStep;
    }
    // The flags have no terminating zero, so their length is passed along. An invalid record
    // writes a count of 0 and an empty text.
    CString flags(m_pSelected ? m_pSelected : "", count);
    ar << flags;
    return;
  }
  int count = 0, capacity = 0;
  ar >> count >> capacity;
  Clear();
  // a capacity that cannot hold the count would let the items run past the
  // arrays: read them into scratch space then
  const bool usable = count >= 0 && capacity >= count && Alloc(capacity);
  // Each item is read even when it cannot be kept, so that the flags and whatever follows in the
  // archive are read from the right place.
  for (int i = 0; i < count; i++) {
    CString name;
    TExchOptimizeItem item;
    ar >> name >> item.m_dMin >> item.m_dMax >> item.m_dStep;
    strncpy(item.m_szName, name.GetString(), sizeof(item.m_szName) - 1);
    if (usable) m_pItems[i] = item;
  }
  CString flags;
  ar >> flags;
  if (!usable) {
    Clear();
    return;
  }
  // Flags missing from a short text stay 'n' from Alloc, and surplus ones are cut at the capacity.
  const int copied = std::min(flags.GetLength(), m_nCapacity);
  memcpy(m_pSelected, flags.GetString(), copied);
  m_nCount = count;
}

// Builds one item per formula parameter, in the formula's order, so an item's index is also the
// parameter's. A formula without a parameter map clears the record and still counts as success; 0
// means only that memory ran out.
int TExchOptimize::SetFromExpression(CExpression* expression, BOOL selectAll) {
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  if (!params) {
    Clear();
    return 1;
  }
  const int count = ExchParamCount(expression);
  // Alloc refuses 0, so an empty parameter map still gets room for one item, and the record stays
  // valid with a count of 0.
  if (!Alloc(std::max(count, 1))) return 0;
  for (int i = 0; i < count; i++) {
    TExchOptimizeItem& item = m_pItems[i];
    item = TExchOptimizeItem();
    m_pSelected[i] = selectAll ? 'y' : 'n';
    CNumericValue* param = ExchParamAt(expression, i);
    // A parameter that is not numeric keeps its place with a default item; leaving it out would
    // shift the indexes after it.
    if (!param) continue;
    strncpy(item.m_szName, ExchParamName(expression, i).GetString(), sizeof(item.m_szName) - 1);
    const double max = param->GetMax(), min = param->GetMin();
    item.m_dMax = max;
    item.m_dMin = min;
    // With everything ticked, a wide range is narrowed around the current value to limit the runs.
    // Value 12 in 1 to 100 gives 7 to 17 by 1, which is 11 values; value 3 gives 1 to 8, cut at
    // the lowest.
    if (selectAll && (int)(max - min) > 5) {
      const double value = param->GetValue(nullptr);
      item.m_dMax = std::min(value + 5, max);
      item.m_dMin = std::max(value - 5, min);
      item.m_dStep = 1;
    } else {
      double step = param->GetStep();
      // A formula without a step gets a tenth of the range, so 0 to 50 gives 5. If lowest and
      // highest are equal that is 0 again, and 1 is used.
      if (step == 0) step = (max - min) / 10;
      if (step == 0) step = 1;
      item.m_dStep = step;
    }
  }
  m_nCount = count;
  return 1;
}

// Reads k as a number whose digits are the step numbers of the ticked parameters, the last one
// changing fastest. With 3 and 4 values, k = 7 gives 7 % 4 = 3 for the last and 7 / 4 = 1 for the
// first. The loop ends once k is 0, so parameters not reached keep what the run already holds; the
// caller must have put their lowest values there.
int TExchOptimize::GetCombination(int k, TExchCaclResult* run) const {
  if (!IsValid() || k < 0 || k >= GetCombinationCount() || !run || !run->m_pParams) return 0;
  for (int n = GetSelectedCount() - 1; n >= 0 && k > 0; n--) {
    const TExchOptimizeItem* item = GetSelectedItem(n);
    const int index = GetSelectedIndex(n);
    const int steps = item ? std::max(1, item->GetStepCount()) : 1;
    if (item && index >= 0 && index < run->m_nParams) run->m_pParams[index] = item->GetStepValue(k % steps);
    k /= steps;
  }
  return 1;
}

// ---- parameters of a formula

int ExchParamCount(CExpression* expression) {
  // A null formula counts 0, so a loop over its parameters simply does not run.
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  return params ? params->GetOrderCount() : 0;
}

// Null stands for a missing map or value as well as for a parameter that is not numeric, so
// callers check before use.
CNumericValue* ExchParamAt(CExpression* expression, int i) {
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  CValue* value = params ? params->GetOrderAt(i) : nullptr;
  return dynamic_cast<CNumericValue*>(value);
}

// The value does not supply its name; the map is searched backwards for the key it is stored
// under.
CString ExchParamName(CExpression* expression, int i) {
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  CValue* value = params ? params->GetOrderAt(i) : nullptr;
  return value ? params->GetKeyByValue(value) : CString();
}

CString ExchFormatParam(double value) {
  CString text;
  text.Format("%.2f", value);
  if (text.Right(1) == "0") {
    text = text.Left(text.GetLength() - 1);
    if (text.Right(1) == "0") text = text.Left(text.GetLength() - 2);
  }
  return text;
}

// Kind 4 is the one the batch dialog collects from the manager. An unknown kind, or several kinds
// added together, gives an empty text.
CString ExchKindText(int kind) {
  switch (kind) {
    case 1:
      return "技术指标";
    case 2:
      return "条件选股";
    case 4:
      return "交易系统";
    case 8:
      return "五彩Ｋ线";
    default:
      return "";
  }
}
