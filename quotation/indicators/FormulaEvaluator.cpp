#include "quotation/indicators/FormulaEvaluator.h"

#include <cstring>

#include "formulary/engine/DataSource.h"
#include "quotation/indicators/CalcDataLink.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/UnionCalc.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/indicators/ResultHolder.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace indicators {

namespace {

constexpr int TestCount = 11;

// The thread's host: a calculation asks no window (the answers a window
// would give must not be asked for from a worker thread), and answers with
// copies of its own, never with records of the main thread's tables: an
// instrument's finance record (its capital too) and its snapshot in the
// store (DYNAINFO) from the run's data link, the price unit and decimals of
// a key. A snapshot is answered for the instrument of the loaded bars only,
// whose whole key the thread knows (another code names an instrument only
// the main thread's tables find); the ex-rights list, the instrument record
// and the history of another code are not answered.
class RunHost : public FormulaHost {
 public:
  INT_PTR Query(UINT kind, LPARAM argument) override {
    if (!link || !argument) return 0;
    const auto& key = *reinterpret_cast<const CodeInfo*>(argument);
    switch (kind) {
      case HOST_FINANCE:
        if (!link->FinanceRecord(key, finance) || finance.size() < FinanceRecordBytes) return 0;
        return reinterpret_cast<INT_PTR>(finance.data());
      case HOST_PRICE_UNIT:
        return std::max(1, link->PriceUnit(key));
      case HOST_PRICE_DECIMALS:
        return static_cast<INT_PTR>(static_cast<int16_t>(link->PriceDecimals(key)));
      case HOST_REALTIME:
        // the argument is six code characters
        if (!hasCurrent || memcmp(reinterpret_cast<const char*>(argument), current.code, sizeof current.code) != 0)
          return 0;
        return link->Snapshot(current, snapshot) ? reinterpret_cast<INT_PTR>(&snapshot) : 0;
      default:
        return 0;
    }
  }
  // The bytes of a finance record the data source copies.
  static constexpr size_t FinanceRecordBytes = 160;
  CalcDataLink* link = nullptr;
  // The instrument of the loaded bars.
  CodeInfo current{};
  bool hasCurrent = false;
  std::vector<uint8_t> finance;
  store::StockSnapshot snapshot;
};

SuccessFinder& Finder() {
  static SuccessFinder finder;
  return finder;
}

bool FindSuccesses(const CString& code, std::vector<SuccessDate>* list) {
  std::vector<SuccResult> found;
  if (!Finder() || !Finder()(code, &found)) return false;
  if (list)
    for (const SuccResult& success : found) list->push_back(SuccessDate{success.date, success.index});
  return true;
}

}  // namespace

void SetDataSourceSuccessFinder(SuccessFinder finder) {
  Finder() = std::move(finder);
  SetSuccessListLookup(Finder() ? &FindSuccesses : nullptr);
}

class EngineCondition {
 public:
  EngineCondition(UnionCalcSettings* settings, LineNameList* names) : calc(settings, names) {}
  ::UnionCalc condition;
  ::CFormulaCalc calc;
  int type = -1;
};

void EngineConditionDeleter::operator()(EngineCondition* condition) const { delete condition; }

struct FormulaEvaluator::Data {
  RunHost host;
  std::unique_ptr<CQVDataSource> source{new CQVDataSource(nullptr, SOURCE_DEFAULT_STYLE)};
  DataSourceHolder holder;
  UnionCalcSettings settings;
  std::vector<StockDay> bars;
};

FormulaEvaluator::FormulaEvaluator(CMapVariabile* formulas) : data_(new Data) {
  // The flag word is set before every evaluation from the condition.
  data_->source->m_dwStyle = 0;
  data_->holder.m_pSource = data_->source.get();
  data_->settings.m_pFormulas = formulas;
  data_->settings.m_pCurrent = &data_->holder;
}

FormulaEvaluator::~FormulaEvaluator() {
  // the thread keeps what it had before this evaluator: a single
  // calculation inside a run leaves the run's host in place
  if (hostBound_) SetThreadFormulaHost(previousHost_);
  if (sourceBound_) SetThreadDefaultDataSource(previousSource_);
}

void FormulaEvaluator::BindToThread() {
  if (!hostBound_) previousHost_ = GetThreadFormulaHost();
  hostBound_ = true;
  SetThreadFormulaHost(&data_->host);
  BindSourceToThread();
}

void FormulaEvaluator::BindSourceToThread() {
  // what the engine reads without a data source of its own (a formula's
  // check pass as it compiles on this thread) is this thread's, not the
  // charts' shared one that the main thread reloads meanwhile
  if (!sourceBound_) previousSource_ = GetThreadDefaultDataSource();
  sourceBound_ = true;
  SetThreadDefaultDataSource(data_->source.get());
}

void FormulaEvaluator::SetLink(CalcDataLink* link) { data_->host.link = link; }

void FormulaEvaluator::SetBars(const void* bars, int count, int priceUnit, int decimals, const void* code,
                               uint32_t kindBits) {
  CQVDataSource& source = *data_->source;
  source.m_dwStyle = kindBits;
  StockRecord stock{};
  if (code) memcpy(&stock.m_code, code, sizeof stock.m_code);
  data_->host.current = stock.m_code;
  data_->host.hasCurrent = code != nullptr;
  source.SetStock(&stock, 0);
  // the finance record is the new instrument's, loaded when first read (the
  // data source keeps the one it loaded over a change of instrument)
  memset(source.m_finance, 0, sizeof source.m_finance);
  data_->bars.assign(static_cast<const StockDay*>(bars), static_cast<const StockDay*>(bars) + (bars ? count : 0));
  source.LoadBars(data_->bars.data(), static_cast<int>(data_->bars.size()), 1, 1, 0, priceUnit > 0 ? priceUnit : 1,
                  static_cast<short>(decimals), SERIES_ALL, FALSE);
}

int FormulaEvaluator::BarCount() const { return data_->source->GetBarCount(); }

std::vector<int32_t> FormulaEvaluator::Dates() const {
  std::vector<int32_t> dates;
  for (const StockDay& bar : data_->bars) dates.push_back(bar.m_lDate);
  return dates;
}

void FormulaEvaluator::SetAllBars(bool allBars) { data_->settings.m_bAllBars = allBars; }

int& FormulaEvaluator::LineCounter() { return data_->settings.m_nLineCounter; }

EngineConditionPtr FormulaEvaluator::Prepare(const SingleSelCondition& condition, LineNameList* names) {
  EngineConditionPtr prepared(new EngineCondition(&data_->settings, names));
  prepared->condition.m_strName = condition.m_strName;
  prepared->condition.m_nKind = condition.m_nKind;
  prepared->condition.m_strLineA = condition.m_strLine;
  prepared->condition.m_strValue1 = condition.m_item.m_strValue1;
  prepared->condition.m_strValue2 = condition.m_item.m_strValue2;
  // The comparison number is a signed byte: "none" (255) is -1.
  prepared->type = static_cast<signed char>(condition.m_item.m_cType);
  return prepared;
}

int FormulaEvaluator::Test(EngineCondition& condition, const char* valueText, std::vector<SuccResult>& successes) {
  if (condition.type < 0 || condition.type >= TestCount) return 0;
  UnionCalcFunction test = GetUnionCalcFunction(condition.type);
  if (!test) return 0;
  ErrorListScope ownErrors;
  condition.calc.m_hits.RemoveAll();
  const int result = test(&condition.condition, &condition.calc, 0, BarCount(), valueText);
  for (INT_PTR i = 0; i < condition.calc.m_hits.GetSize(); i++)
    successes.push_back(SuccResult{condition.calc.m_hits[i].m_nDate, condition.calc.m_hits[i].m_nIndex});
  condition.calc.m_hits.RemoveAll();
  return result;
}

namespace {

int Evaluate(EngineCondition& condition, int bars) {
  ErrorListScope ownErrors;
  const ::UnionCalc& c = condition.condition;
  return condition.calc.CalcLines(c.m_strName, c.m_nKind, c.m_strLineA, c.m_strValue1, c.m_strValue2, 0, bars);
}

void CopyLine(const FormulaLineData* line, std::vector<DoubleValue>& out) {
  out.clear();
  if (!line || !line->m_pValues) return;
  for (int i = 0; i < line->m_nCount; i++) out.push_back(DoubleValue{line->m_pValues[i].m_dValue, nullptr});
}

}  // namespace

bool FormulaEvaluator::LastValue(EngineCondition& condition, double* value) {
  const int last = Evaluate(condition, BarCount());
  const FormulaLineData* line = condition.calc.m_pLineA;
  if (last < 0 || !line || line->IsEmpty() || last >= line->m_nCount) return false;
  *value = line->m_pValues[last].m_dValue;
  return true;
}

bool FormulaEvaluator::Lines(EngineCondition& condition, std::vector<DoubleValue> lines[3]) {
  const int last = Evaluate(condition, BarCount());
  if (last < 0 || !condition.calc.m_pLineA || condition.calc.m_pLineA->IsEmpty()) return false;
  CopyLine(condition.calc.m_pLineA, lines[0]);
  CopyLine(condition.calc.m_pLineBNode ? condition.calc.m_pLineB : nullptr, lines[1]);
  CopyLine(condition.calc.m_pLineCNode ? condition.calc.m_pLineC : nullptr, lines[2]);
  return true;
}

// ---- the engine's functions as report columns

namespace {

// A formula that only lends the evaluator's data source to a function.
class SourceFormula : public CExpression {
 public:
  explicit SourceFormula(CQVDataSource* source) : source_(source) {}
  CQVDataSource* GetOwnDataSource() override { return source_; }

 private:
  CQVDataSource* source_;
};

// The handlers of the engine's function names, read once.
const std::map<std::string, FunctionHandler>& Handlers() {
  static const std::map<std::string, FunctionHandler> handlers = [] {
    std::map<std::string, FunctionHandler> found;
    CMapVariabile functions;
    RegisterBuiltinFunctions(&functions);
    POSITION position = functions.GetStartPosition();
    while (position) {
      CString key;
      CValue* value = nullptr;
      functions.GetNextAssoc(position, key, value);
      if (auto* function = dynamic_cast<CFunExpresion*>(value))
        if (function->m_pHandler) found[std::string(key.GetString())] = function->m_pHandler;
    }
    ClearMap(&functions, FALSE);
    return found;
  }();
  return handlers;
}

WORD SeriesOfName(const std::string& name) {
  if (name == "OPEN") return SERIES_OPEN;
  if (name == "CLOSE") return SERIES_CLOSE;
  if (name == "LOW") return SERIES_LOW;
  if (name == "HIGH") return SERIES_HIGH;
  if (name == "VOL") return SERIES_VOLUME;
  if (name == "AMOUNT") return SERIES_AMOUNT;
  return 0;
}

// The names the report columns use, each with a column function of its
// own that calls it by name.
const char* const kColumnNames[] = {"OPEN",
                                    "CLOSE",
                                    "LOW",
                                    "HIGH",
                                    "VOL",
                                    "AMOUNT",
                                    "QIANGDU",
                                    "ZHANGDIEFUDU",
                                    "HUANSHOULV",
                                    "LIANGBIFUDU",
                                    "ZHENGDANGFUDU",
                                    "BETWEENSHICHANGBILI",
                                    "BETWEENOPEN",
                                    "BETWEENCLOSE",
                                    "BETWEENHIGH",
                                    "BETWEENLOW",
                                    "BETWEENVOL",
                                    "BETWEENAMOUNT",
                                    "BETWEENBEGINDATE",
                                    "BETWEENENDDATE"};
constexpr int kColumnNameCount = sizeof kColumnNames / sizeof *kColumnNames;

template <int I>
DoubleValue* CallColumn(DoubleValue* result, const ColumnCall& call, int* status) {
  if (!result || !call.evaluator || !call.argument) return nullptr;
  static const std::vector<double> none;
  double value = kNoValue;
  if (!call.evaluator->CallBuiltIn(kColumnNames[I], call.arguments ? *call.arguments : none, call.argument->m_nFirst,
                                   &value, status))
    return nullptr;
  result->m_dValue = value;
  return result;
}

template <int... I>
constexpr std::array<ColumnFunctionPointer, sizeof...(I)> MakeColumnFunctions(std::integer_sequence<int, I...>) {
  return {&CallColumn<I>...};
}

}  // namespace

bool FormulaEvaluator::CallBuiltIn(const char* name, const std::vector<double>& arguments, int bar, double* value,
                                   int* status) {
  if (!name || !value) return false;
  CQVDataSource* source = data_->source.get();
  const std::string key(name);
  if (const WORD series = SeriesOfName(key)) {
    const DoubleValue* values = source->GetSeries(series);
    if (!values || bar < 0 || bar >= source->GetBarCount() || values[bar].m_dValue == kNoValue) return false;
    *value = values[bar].m_dValue;
    return true;
  }
  auto found = Handlers().find(key);
  if (found == Handlers().end()) return false;
  SourceFormula formula(source);
  FunctionArgs args;
  std::vector<std::unique_ptr<nodElement>> nodes;
  for (double argument : arguments) {
    nodes.push_back(std::make_unique<nodElement>());
    nodes.back()->code = NODE_CONSTANT;
    nodes.back()->m_dValue = argument;
    args.Append(nodes.back().get());
  }
  DoubleValue result;
  int own = 1;
  const DoubleValue* answer = found->second(&result, &formula, &args, nullptr, &own);
  args.RemoveAll();
  if (status) *status = own;
  if (!answer || answer->m_dValue == kNoValue) return false;
  *value = answer->m_dValue;
  return true;
}

ColumnFunctionPointer BuiltInColumnFunction(const CString& name) {
  static const auto functions = MakeColumnFunctions(std::make_integer_sequence<int, kColumnNameCount>());
  // the engine's table is read here, on the thread that builds the
  // columns, before any run calls a column
  (void)Handlers();
  CString upper = name;
  upper.MakeUpper();
  for (int i = 0; i < kColumnNameCount; ++i)
    if (upper == kColumnNames[i]) return functions[static_cast<size_t>(i)];
  return nullptr;
}

}  // namespace indicators
