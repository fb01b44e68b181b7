// Speed of compiled formulas over 100,000 and 1,000,000 bars beside plain
// loops that compute the same values and, where it was built, the TA-Lib C
// library's functions for the same indicators; reports nanoseconds per bar.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SeriesCells.h"
#include "formulary/engine/tests/support.h"

#ifdef HAVE_TALIB
#include "ta_libc.h"
#endif

namespace {

constexpr int kBars = 1000000;
constexpr int kFewerBars = 100000;

// Series of a million bars are large blocks; the allocator keeps them for
// reuse instead of mapping fresh pages for every calculation (a host that
// calculates charts all day does the same), for the loops and the formulas
// alike. Blocks up to 32 MB (the allocator's largest threshold) come from
// the heap, and up to 1 GB of freed heap is kept.
constexpr int kHeapBlockBytes = 32 * 1024 * 1024;
constexpr int kKeptHeapBytes = 1024 * 1024 * 1024;
const bool allocatorTuned = mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes) && mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
constexpr char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2;";
constexpr char kRsi[] = "LC:=REF(CLOSE,1); RSI:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;";
constexpr char kBoll[] = "MID:MA(CLOSE,20); UPPER:MID+2*STD(CLOSE,20); LOWER:MID-2*STD(CLOSE,20);";
constexpr char kSar[] = "S:SAR(10,2,20);";
// Ten lines of the common indicators: bands, MACD and a stochastic line.
constexpr char kTenLines[] =
    "MID:MA(C,20); SD:=STD(C,20); UPPER:MID+2*SD; LOWER:MID-2*SD;"
    "DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2;"
    "LL:=LLV(L,9); RSV:=(C-LL)/(HHV(H,9)-LL)*100; K:SMA(RSV,3,1);";

std::vector<StockDay> MakeBars(int count) {
  std::vector<StockDay> bars((size_t)count);
  for (int i = 0; i < count; i++) {
    StockDay& bar = bars[(size_t)i];
    bar = StockDay();
    bar.m_lDate = 20000101 + i;
    int close = (int)(10000 + 500 * sin(i / 50.0) + (i % 7) * 10);
    bar.m_lOpenPrice = bar.m_lClosePrice = close;
    // A range around the close, for the stop-and-reverse.
    bar.m_lMaxPrice = close + 20 + (i % 5) * 4;
    bar.m_lMinPrice = close - 20 - (i % 3) * 6;
    bar.m_lTotal = 100;
  }
  return bars;
}

// The bars of a case: its argument.
int Bars(const benchmark::State& state) { return (int)state.range(0); }

// Nanoseconds per bar (the inverse of a rate of bars * 1e-9 per second).
void SetCounter(benchmark::State& state) {
  state.counters["bar_ns"] = benchmark::Counter(
      (double)Bars(state) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Checks the cells of a line after the runs: empty when they are right, else
// what is wrong.
using LineCheck = std::function<std::string(const std::string& line, const DoubleValue* cells)>;

// A formula compiled in an engine of its own, over the case's bars.
struct FormulaCase {
  EngineSetup engine;
  const int count;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
  CompiledFormula compiled;
  CMapVariabile* variables;
  FormulaCase(benchmark::State& state, const char* text)
      : count(Bars(state)),
        bars(MakeBars(count)),
        source(MakeDataSource(bars)),
        compiled(text),
        variables(compiled.formula.GetVariables()) {
    if (!allocatorTuned) state.SkipWithError("the allocator keeps no large blocks");
  }
};

void Formula(benchmark::State& state, const char* text, const LineCheck& check = nullptr) {
  FormulaCase formula(state, text);
  const int count = formula.count;
  CQVDataSource* source = formula.source.get();
  CMapVariabile* variables = formula.variables;
  // As the engine's union calculation does (CFormulaCalc::CalcLines): one
  // record per line, kept from one calculation to the next, sized for each
  // calculation without a fill of its own.
  std::vector<std::unique_ptr<FormulaLineData>> records;
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    records.emplace_back(new FormulaLineData);
    records.back()->m_pDataSource = source;
  }
  auto calculate = [&]() {
    for (int i = 0; i < variables->GetOrderCount(); i++) {
      FormulaLineData* record = records[(size_t)i].get();
      record->SizeForCalculation(count);
      variables->GetOrderAt(i)->CalcSeries(&record, 0, count, nullptr);
    }
    benchmark::DoNotOptimize(records.back()->m_pValues);
  };
  // The first calculation also builds the data source's series and brings
  // the memory of the records and of the largest blocks in; a chart that
  // calculates again has both.
  calculate();
  for (auto _ : state) calculate();
  for (int i = 0; check && i < variables->GetOrderCount(); i++) {
    std::string wrong =
        check(variables->GetKeyByValue(variables->GetOrderAt(i)).GetString(), records[(size_t)i]->m_pValues);
    if (!wrong.empty()) state.SkipWithError(wrong.c_str());
  }
  SetCounter(state);
}

// As the market program's formula bridge and the engine's own line values
// calculate a formula: every calculation into new records without cells,
// the series each line's calculation makes handed to its record, and all of
// them freed when the lines are read.
void FormulaIntoNewRecords(benchmark::State& state, const char* text) {
  FormulaCase formula(state, text);
  const int count = formula.count;
  CQVDataSource* source = formula.source.get();
  CMapVariabile* variables = formula.variables;
  auto calculate = [&]() {
    std::vector<std::unique_ptr<FormulaLineData>> records;
    for (int i = 0; i < variables->GetOrderCount(); i++) {
      records.emplace_back(new FormulaLineData);
      FormulaLineData* record = records.back().get();
      record->m_pDataSource = source;
      variables->GetOrderAt(i)->CalcSeries(&record, 0, 0, nullptr);
    }
    benchmark::DoNotOptimize(records.back()->m_pValues);
    if (records.back()->m_nCount != count) state.SkipWithError("the last line has not every bar");
  };
  calculate();
  for (auto _ : state) calculate();
  SetCounter(state);
}

std::vector<double> Closes(int count = kBars) {
  std::vector<StockDay> bars = MakeBars(count);
  std::vector<double> closes((size_t)count);
  for (int i = 0; i < count; i++) closes[(size_t)i] = bars[(size_t)i].m_lClosePrice / (double)kCsvPriceUnit;
  return closes;
}

std::vector<double> PlainMa(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = (size_t)n - 1; i < x.size(); i++) {
    double sum = 0;
    for (size_t j = i + 1 - (size_t)n; j <= i; j++) sum += x[j];
    out[i] = sum / n;
  }
  return out;
}

std::vector<double> PlainEma(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  size_t first = 0;
  while (first < x.size() && x[first] == kNoValue) first++;
  if (first >= x.size()) return out;
  double y = x[first];
  for (size_t i = first + 1; i < x.size(); i++) {
    if (x[i] == kNoValue) continue;
    y = (y * (n - 1) + 2 * x[i]) / (n + 1);
    out[i] = y;
  }
  return out;
}

std::vector<double> Highs() {
  std::vector<StockDay> bars = MakeBars(kBars);
  std::vector<double> highs((size_t)kBars);
  for (int i = 0; i < kBars; i++) highs[(size_t)i] = bars[(size_t)i].m_lMaxPrice / (double)kCsvPriceUnit;
  return highs;
}

std::vector<double> PlainHhv(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = 0; i < x.size(); i++) {
    double best = x[i];
    for (size_t j = i + 1 > (size_t)n ? i + 1 - (size_t)n : 0; j < i; j++) best = std::max(best, x[j]);
    out[i] = best;
  }
  return out;
}

std::vector<double> PlainSum(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = (size_t)n - 1; i < x.size(); i++) {
    double sum = 0;
    for (size_t j = i + 1 - (size_t)n; j <= i; j++) sum += x[j];
    out[i] = sum;
  }
  return out;
}

std::vector<double> PlainStd(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = (size_t)n - 1; i < x.size(); i++) {
    double sum = 0, squares = 0;
    for (size_t j = i + 1 - (size_t)n; j <= i; j++) sum += x[j];
    double mean = sum / n;
    for (size_t j = i + 1 - (size_t)n; j <= i; j++) squares += (x[j] - mean) * (x[j] - mean);
    out[i] = std::sqrt(squares / (n - 1));
  }
  return out;
}

std::vector<double> Lows() {
  std::vector<StockDay> bars = MakeBars(kBars);
  std::vector<double> lows((size_t)kBars);
  for (int i = 0; i < kBars; i++) lows[(size_t)i] = bars[(size_t)i].m_lMinPrice / (double)kCsvPriceUnit;
  return lows;
}

std::vector<double> PlainLlv(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = 0; i < x.size(); i++) {
    double best = x[i];
    for (size_t j = i + 1 > (size_t)n ? i + 1 - (size_t)n : 0; j < i; j++) best = std::min(best, x[j]);
    out[i] = best;
  }
  return out;
}

std::vector<double> PlainSma(const std::vector<double>& x, int n, int m) {
  std::vector<double> out(x.size(), kNoValue);
  size_t first = 0;
  while (first < x.size() && x[first] == kNoValue) first++;
  if (first >= x.size()) return out;
  double y = x[first];
  for (size_t i = first + 1; i < x.size(); i++) {
    if (x[i] == kNoValue) continue;
    y = (y * (n - m) + x[i] * m) / n;
    out[i] = y;
  }
  return out;
}

// The ten lines of kTenLines, each in a vector of its own.
struct TenLines {
  std::vector<double> mid, upper, lower, dif, dea, macd, k;
};

TenLines PlainTenLines(const std::vector<double>& c, const std::vector<double>& h, const std::vector<double>& l) {
  const size_t n = c.size();
  TenLines out;
  out.mid = PlainMa(c, 20);
  std::vector<double> sd = PlainStd(c, 20);
  out.upper.assign(n, kNoValue);
  out.lower.assign(n, kNoValue);
  for (size_t i = 0; i < n; i++)
    if (out.mid[i] != kNoValue && sd[i] != kNoValue) {
      out.upper[i] = out.mid[i] + 2 * sd[i];
      out.lower[i] = out.mid[i] - 2 * sd[i];
    }
  std::vector<double> fast = PlainEma(c, 12), slow = PlainEma(c, 26);
  out.dif.assign(n, kNoValue);
  for (size_t i = 0; i < n; i++)
    if (fast[i] != kNoValue && slow[i] != kNoValue) out.dif[i] = fast[i] - slow[i];
  out.dea = PlainEma(out.dif, 9);
  out.macd.assign(n, kNoValue);
  for (size_t i = 0; i < n; i++)
    if (out.dif[i] != kNoValue && out.dea[i] != kNoValue) out.macd[i] = (out.dif[i] - out.dea[i]) * 2;
  std::vector<double> ll = PlainLlv(l, 9), hh = PlainHhv(h, 9), rsv(n, kNoValue);
  for (size_t i = 0; i < n; i++)
    if (hh[i] != ll[i]) rsv[i] = (c[i] - ll[i]) / (hh[i] - ll[i]) * 100;
  out.k = PlainSma(rsv, 3, 1);
  return out;
}

void BM_FormulaMa(benchmark::State& state) { Formula(state, "MA(C,5)"); }
// BOLL's middle line.
void BM_FormulaMa20(benchmark::State& state) { Formula(state, "MA(C,20)"); }
void BM_FormulaHhv(benchmark::State& state) { Formula(state, "HHV(H,20)"); }
void BM_FormulaLlv(benchmark::State& state) { Formula(state, "LLV(L,20)"); }
// The period read per bar.
void BM_FormulaHhvPerBar(benchmark::State& state) { Formula(state, "HHV(H,C*0+20)"); }
void BM_FormulaSum(benchmark::State& state) { Formula(state, "SUM(C,20)"); }
void BM_FormulaStd(benchmark::State& state) { Formula(state, "STD(C,20)"); }
void BM_FormulaEma(benchmark::State& state) { Formula(state, "EMA(C,12)"); }
void BM_FormulaMacd(benchmark::State& state) { Formula(state, kMacd); }
void BM_FormulaRsi(benchmark::State& state) { Formula(state, kRsi); }
void BM_FormulaBoll(benchmark::State& state) { Formula(state, kBoll); }
void BM_FormulaSar(benchmark::State& state) { Formula(state, kSar); }
void BM_FormulaMaNewRecords(benchmark::State& state) { FormulaIntoNewRecords(state, "MA(C,5)"); }
void BM_FormulaMacdNewRecords(benchmark::State& state) { FormulaIntoNewRecords(state, kMacd); }
void BM_FormulaBollNewRecords(benchmark::State& state) { FormulaIntoNewRecords(state, kBoll); }
#if defined(__x86_64__)
// BOLL and STD with loops of at most four doubles, as on a processor
// without AVX-512.
template <const char* text>
void FourDoubles(benchmark::State& state) {
  FourDoubleLoopsAtMost() = true;
  Formula(state, text);
  FourDoubleLoopsAtMost() = false;
}
constexpr char kStd[] = "STD(C,20)";
void BM_FormulaBollFourDoubles(benchmark::State& state) { FourDoubles<kBoll>(state); }
void BM_FormulaStdFourDoubles(benchmark::State& state) { FourDoubles<kStd>(state); }
constexpr char kMa5[] = "MA(C,5)";
void BM_FormulaMaFourDoubles(benchmark::State& state) { FourDoubles<kMa5>(state); }
void BM_FormulaMacdFourDoubles(benchmark::State& state) { FourDoubles<kMacd>(state); }
#endif
void BM_FormulaTenLines(benchmark::State& state) {
  // The formula's lines are the plain loop's.
  TenLines plain = PlainTenLines(Closes(), Highs(), Lows());
  const std::map<std::string, const std::vector<double>*> lines = {
      {"MID", &plain.mid}, {"UPPER", &plain.upper}, {"LOWER", &plain.lower}, {"DIF", &plain.dif},
      {"DEA", &plain.dea}, {"MACD", &plain.macd},   {"K", &plain.k}};
  Formula(state, kTenLines, [&lines](const std::string& line, const DoubleValue* cells) {
    auto found = lines.find(line);
    if (found == lines.end()) return std::string();
    const std::vector<double>& expected = *found->second;
    for (size_t i = 0; i < expected.size(); i++) {
      double a = cells[i].m_dValue, e = expected[i];
      if ((a == kNoValue) != (e == kNoValue) || fabs(a - e) > 1e-9 * std::max(fabs(e), 1.0))
        return line + " differs at bar " + std::to_string(i);
    }
    return std::string();
  });
}

// The least any calculation of a formula of `lines` lines moves in the
// flow above, with no arithmetic: each line's record sized for its
// calculation (SizeForCalculation), one series of 16-byte cells read (the
// close as the data source holds it) and every cell of the record written. MA has one line, MACD and BOLL three;
// beside TA-Lib's times this bounds what the formulas can reach.
void RecordFlow(benchmark::State& state, int lines) {
  if (!allocatorTuned) state.SkipWithError("the allocator keeps no large blocks");
  EngineSetup engine;
  const int count = Bars(state);
  std::vector<StockDay> bars = MakeBars(count);
  std::unique_ptr<CQVDataSource> source = MakeDataSource(bars);
  const DoubleValue* closes = source->GetSeries(SERIES_CLOSE);
  if (!closes) state.SkipWithError("the data source has no closes");
  std::vector<std::unique_ptr<FormulaLineData>> records;
  for (int i = 0; i < lines; i++) records.emplace_back(new FormulaLineData);
  auto calculate = [&]() {
    for (int i = 0; closes && i < lines; i++) {
      FormulaLineData* record = records[(size_t)i].get();
      record->SizeForCalculation(count);
      DoubleValue* cells = record->m_pValues;
      for (int k = 0; cells && k < count; k++) cells[k].m_dValue = closes[k].m_dValue + i;
      record->SettleOwedFill();
      benchmark::DoNotOptimize(cells);
      benchmark::ClobberMemory();
    }
  };
  calculate();
  for (auto _ : state) calculate();
  SetCounter(state);
}
void BM_RecordFlowOneLine(benchmark::State& state) { RecordFlow(state, 1); }
void BM_RecordFlowThreeLines(benchmark::State& state) { RecordFlow(state, 3); }

void BM_LoopMa(benchmark::State& state) {
  std::vector<double> closes = Closes(Bars(state));
  for (auto _ : state) benchmark::DoNotOptimize(PlainMa(closes, 5).data());
  SetCounter(state);
}

void BM_LoopEma(benchmark::State& state) {
  std::vector<double> closes = Closes(Bars(state));
  for (auto _ : state) benchmark::DoNotOptimize(PlainEma(closes, 12).data());
  SetCounter(state);
}

void BM_LoopMacd(benchmark::State& state) {
  std::vector<double> closes = Closes(Bars(state));
  for (auto _ : state) {
    std::vector<double> fast = PlainEma(closes, 12), slow = PlainEma(closes, 26), dif(closes.size(), kNoValue);
    for (size_t i = 0; i < closes.size(); i++)
      if (fast[i] != kNoValue && slow[i] != kNoValue) dif[i] = fast[i] - slow[i];
    std::vector<double> dea = PlainEma(dif, 9), macd(closes.size(), kNoValue);
    for (size_t i = 0; i < closes.size(); i++)
      if (dif[i] != kNoValue && dea[i] != kNoValue) macd[i] = (dif[i] - dea[i]) * 2;
    benchmark::DoNotOptimize(macd.data());
  }
  SetCounter(state);
}

void BM_LoopHhv(benchmark::State& state) {
  std::vector<double> highs = Highs();
  for (auto _ : state) benchmark::DoNotOptimize(PlainHhv(highs, 20).data());
  SetCounter(state);
}

void BM_LoopSum(benchmark::State& state) {
  std::vector<double> closes = Closes();
  for (auto _ : state) benchmark::DoNotOptimize(PlainSum(closes, 20).data());
  SetCounter(state);
}

void BM_LoopStd(benchmark::State& state) {
  std::vector<double> closes = Closes();
  for (auto _ : state) benchmark::DoNotOptimize(PlainStd(closes, 20).data());
  SetCounter(state);
}

void BM_LoopTenLines(benchmark::State& state) {
  std::vector<double> closes = Closes(), highs = Highs(), lows = Lows();
  for (auto _ : state) benchmark::DoNotOptimize(PlainTenLines(closes, highs, lows).k.data());
  SetCounter(state);
}

// TA-Lib over the same closes, its output arrays kept from one run to the
// next as a caller of it keeps them: MA as its simple average, MACD with
// its signal and histogram, BOLL as its bands of two deviations about a
// simple average, RSI of 6 bars.
#ifdef HAVE_TALIB
struct TaLibRun {
  std::vector<double> closes, first, second, third;
  int begin = 0, written = 0;
  explicit TaLibRun(benchmark::State& state)
      : closes(Closes(Bars(state))), first(closes.size()), second(closes.size()), third(closes.size()) {
    if (TA_Initialize() != TA_SUCCESS) state.SkipWithError("TA-Lib did not initialise");
  }
  int Last() const { return (int)closes.size() - 1; }
};

template <typename Call>
void TaLib(benchmark::State& state, Call call) {
  TaLibRun run(state);
  for (auto _ : state) {
    if (call(run) != TA_SUCCESS) {
      state.SkipWithError("TA-Lib refused the call");
      break;
    }
    benchmark::DoNotOptimize(run.first.data());
  }
  SetCounter(state);
}

void BM_TaLibMa(benchmark::State& state) {
  TaLib(state, [](TaLibRun& r) {
    return TA_MA(0, r.Last(), r.closes.data(), 5, TA_MAType_SMA, &r.begin, &r.written, r.first.data());
  });
}
void BM_TaLibEma(benchmark::State& state) {
  TaLib(state,
        [](TaLibRun& r) { return TA_EMA(0, r.Last(), r.closes.data(), 12, &r.begin, &r.written, r.first.data()); });
}
void BM_TaLibMacd(benchmark::State& state) {
  TaLib(state, [](TaLibRun& r) {
    return TA_MACD(0, r.Last(), r.closes.data(), 12, 26, 9, &r.begin, &r.written, r.first.data(), r.second.data(),
                   r.third.data());
  });
}
void BM_TaLibBoll(benchmark::State& state) {
  TaLib(state, [](TaLibRun& r) {
    return TA_BBANDS(0, r.Last(), r.closes.data(), 20, 2, 2, TA_MAType_SMA, &r.begin, &r.written, r.first.data(),
                     r.second.data(), r.third.data());
  });
}
void BM_TaLibRsi(benchmark::State& state) {
  TaLib(state,
        [](TaLibRun& r) { return TA_RSI(0, r.Last(), r.closes.data(), 6, &r.begin, &r.written, r.first.data()); });
}
#else
// Built without TA-Lib (no npm when the build was configured): each of its
// cases says so instead of timing.
void NoTaLib(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.SkipWithError("TA-Lib was not built (npm was not found when the build was configured); no comparison");
}
void BM_TaLibMa(benchmark::State& state) { NoTaLib(state); }
void BM_TaLibEma(benchmark::State& state) { NoTaLib(state); }
void BM_TaLibMacd(benchmark::State& state) { NoTaLib(state); }
void BM_TaLibBoll(benchmark::State& state) { NoTaLib(state); }
void BM_TaLibRsi(benchmark::State& state) { NoTaLib(state); }
#endif

// The indicators also timed against TA-Lib run over both bar counts, so the
// growth of the time per bar shows; the rest over a million bars.
void BothCounts(benchmark::internal::Benchmark* b) { b->Arg(kFewerBars)->Arg(kBars)->Unit(benchmark::kMillisecond); }
void Million(benchmark::internal::Benchmark* b) { b->Arg(kBars)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_RecordFlowOneLine)->Apply(BothCounts);
BENCHMARK(BM_RecordFlowThreeLines)->Apply(BothCounts);
BENCHMARK(BM_FormulaMa)->Apply(BothCounts);
BENCHMARK(BM_LoopMa)->Apply(BothCounts);
BENCHMARK(BM_TaLibMa)->Apply(BothCounts);
BENCHMARK(BM_FormulaEma)->Apply(BothCounts);
BENCHMARK(BM_LoopEma)->Apply(BothCounts);
BENCHMARK(BM_TaLibEma)->Apply(BothCounts);
BENCHMARK(BM_FormulaMacd)->Apply(BothCounts);
BENCHMARK(BM_LoopMacd)->Apply(BothCounts);
BENCHMARK(BM_TaLibMacd)->Apply(BothCounts);
BENCHMARK(BM_FormulaBoll)->Apply(BothCounts);
BENCHMARK(BM_FormulaMa20)->Apply(BothCounts);
BENCHMARK(BM_FormulaStd)->Apply(BothCounts);
BENCHMARK(BM_TaLibBoll)->Apply(BothCounts);
BENCHMARK(BM_FormulaMaNewRecords)->Apply(BothCounts);
BENCHMARK(BM_FormulaMacdNewRecords)->Apply(BothCounts);
BENCHMARK(BM_FormulaBollNewRecords)->Apply(BothCounts);
#if defined(__x86_64__)
BENCHMARK(BM_FormulaBollFourDoubles)->Apply(BothCounts);
BENCHMARK(BM_FormulaStdFourDoubles)->Apply(BothCounts);
BENCHMARK(BM_FormulaMaFourDoubles)->Apply(BothCounts);
BENCHMARK(BM_FormulaMacdFourDoubles)->Apply(BothCounts);
#endif
BENCHMARK(BM_FormulaRsi)->Apply(BothCounts);
BENCHMARK(BM_TaLibRsi)->Apply(BothCounts);
BENCHMARK(BM_FormulaHhv)->Apply(Million);
BENCHMARK(BM_LoopHhv)->Apply(Million);
BENCHMARK(BM_FormulaLlv)->Apply(Million);
BENCHMARK(BM_FormulaHhvPerBar)->Apply(Million);
BENCHMARK(BM_FormulaSum)->Apply(Million);
BENCHMARK(BM_LoopSum)->Apply(Million);
BENCHMARK(BM_LoopStd)->Apply(Million);
BENCHMARK(BM_FormulaTenLines)->Apply(Million);
BENCHMARK(BM_LoopTenLines)->Apply(Million);
BENCHMARK(BM_FormulaSar)->Apply(Million);

}  // namespace
