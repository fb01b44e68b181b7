// Speed of compiled formulas over 1,000,000 bars beside plain loops that
// compute the same values; reports nanoseconds per bar.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/engine/tests/support.h"

namespace {

// Times formula texts run by the engine against hand-written loops over the same synthetic prices.
// MakeBars supplies the bars: Formula hands them to the engine through a data source, while
// Closes, Highs and Lows turn them into plain vectors for the Plain functions. This setup stays
// outside the timed loops, and both sides end in SetCounter, so their figures compare directly.
// The ten-line formula is also checked cell by cell against PlainTenLines after its runs. kNoValue
// marks a cell without a value, and the loops must leave it on the same bars as the engine for
// that check to pass.
constexpr int kBars = 1000000;

// Series of a million bars are large blocks; the allocator keeps them for
// reuse instead of mapping fresh pages for every calculation (a host that
// calculates charts all day does the same), for the loops and the formulas
// alike. Blocks up to 32 MB (the allocator's largest threshold) come from
// the heap, and up to 1 GB of freed heap is kept.
constexpr int kHeapBlockBytes = 32 * 1024 * 1024;
constexpr int kKeptHeapBytes = 1024 * 1024 * 1024;
// Initialised at namespace scope, so the limits are in place before a benchmark runs. mallopt
// returns 0 on failure, so false means that a limit was refused. A vector of a million doubles
// takes 8 MB, well under the 32 MB threshold, and so comes from the heap.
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

// Uses no random numbers, so separate calls return identical bars; the formulas and the loops rely
// on that, as each side builds its own.
std::vector<StockDay> MakeBars() {
  std::vector<StockDay> bars(kBars);
  for (int i = 0; i < kBars; i++) {
    StockDay& bar = bars[(size_t)i];
    bar = StockDay();
    // A rising serial number that keeps the bars in order, not a calendar date: it soon runs past
    // day 31.
    bar.m_lDate = 20000101 + i;
    // A slow wave plus a seven-bar sawtooth, cut to whole price units. Bar 0 gives 10000 and bar 1
    // gives 10019 (10000 + 9.999 + 10, truncated).
    int close = (int)(10000 + 500 * sin(i / 50.0) + (i % 7) * 10);
    bar.m_lOpenPrice = bar.m_lClosePrice = close;
    // A range around the close, for the stop-and-reverse.
    bar.m_lMaxPrice = close + 20 + (i % 5) * 4;
    // The low is at least 20 under the close and the high at least 20 over it, so a bar's range is
    // never zero. Bar 1 has high 10043 and low 9993.
    bar.m_lMinPrice = close - 20 - (i % 3) * 6;
    bar.m_lTotal = 100;
  }
  return bars;
}

// Nanoseconds per bar (the inverse of a rate of kBars * 1e-9 per second).
void SetCounter(benchmark::State& state) {
  // The library multiplies the value by the iterations, divides by the time and inverts the
  // result. With 2 ms per iteration: 0.001 / 0.002 s = 0.5, inverted to 2 ns per bar.
  state.counters["bar_ns"] = benchmark::Counter(
      (double)kBars * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Checks the cells of a line after the runs: empty when they are right, else
// what is wrong.
using LineCheck = std::function<std::string(const std::string& line, const DoubleValue* cells)>;

// Compiles the text once and times only the calculation of its lines. The text must yield at least
// one line, because records.back() is read in the timed loop. Without a check the values are not
// compared with anything.
void Formula(benchmark::State& state, const char* text, const LineCheck& check = nullptr) {
  if (!allocatorTuned) state.SkipWithError("the allocator keeps no large blocks");
  EngineSetup engine;
  std::vector<StockDay> bars = MakeBars();
  std::unique_ptr<CQVDataSource> source = MakeDataSource(bars);
  CompiledFormula compiled(text);
  // As a chart does: one record per line, kept from one calculation to the next.
  CMapVariabile* variables = compiled.formula.GetVariables();
  std::vector<std::unique_ptr<FormulaLineData>> records;
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    records.emplace_back(new FormulaLineData);
    // The record holds a plain pointer while the local source keeps ownership; records is declared
    // later, so it is destroyed first.
    records.back()->m_pDataSource = source.get();
  }
  for (auto _ : state) {
    // Record i belongs to variable i of GetOrderAt, here and in the check below; both loops must
    // keep the same index.
    for (int i = 0; i < variables->GetOrderCount(); i++) {
      FormulaLineData* record = records[(size_t)i].get();
      record->SetSize(kBars, record->m_nCount);
      variables->GetOrderAt(i)->CalcSeries(&record, 0, kBars, nullptr);
    }
    benchmark::DoNotOptimize(records.back()->m_pValues);
  }
  // Runs after timing has ended, so the comparison adds nothing to the measured time. The records
  // still hold the cells of the last iteration.
  for (int i = 0; check && i < variables->GetOrderCount(); i++) {
    std::string wrong =
        check(variables->GetKeyByValue(variables->GetOrderAt(i)).GetString(), records[(size_t)i]->m_pValues);
    if (!wrong.empty()) state.SkipWithError(wrong.c_str());
  }
  SetCounter(state);
}

std::vector<double> Closes() {
  std::vector<StockDay> bars = MakeBars();
  std::vector<double> closes((size_t)kBars);
  // Prices are stored as whole units; the cast makes this a floating-point division.
  for (int i = 0; i < kBars; i++) closes[(size_t)i] = bars[(size_t)i].m_lClosePrice / (double)kCsvPriceUnit;
  return closes;
}

// Adds up the whole window again for each bar, so the cost grows with n. The first n - 1 cells
// stay kNoValue: with n = 5 the first average is at index 4, over cells 0 to 4. Input cells are
// not tested for kNoValue.
std::vector<double> PlainMa(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = (size_t)n - 1; i < x.size(); i++) {
    double sum = 0;
    for (size_t j = i + 1 - (size_t)n; j <= i; j++) sum += x[j];
    out[i] = sum / n;
  }
  return out;
}

// The first valued cell only seeds the average and gets no output, so each chained call starts a
// bar later: DIF begins at bar 1 and DEA at bar 2. For n = 9 a step is (8 * y + 2 * x) / 10.
std::vector<double> PlainEma(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  size_t first = 0;
  while (first < x.size() && x[first] == kNoValue) first++;
  if (first >= x.size()) return out;
  double y = x[first];
  for (size_t i = first + 1; i < x.size(); i++) {
    // A gap leaves its output cell empty and carries y over unchanged to the next valued cell.
    if (x[i] == kNoValue) continue;
    y = (y * (n - 1) + 2 * x[i]) / (n + 1);
    out[i] = y;
  }
  return out;
}

std::vector<double> Highs() {
  std::vector<StockDay> bars = MakeBars();
  std::vector<double> highs((size_t)kBars);
  for (int i = 0; i < kBars; i++) highs[(size_t)i] = bars[(size_t)i].m_lMaxPrice / (double)kCsvPriceUnit;
  return highs;
}

// Unlike PlainMa, this has a value from bar 0, over as many cells as exist so far.
std::vector<double> PlainHhv(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), kNoValue);
  for (size_t i = 0; i < x.size(); i++) {
    double best = x[i];
    // Comparing before subtracting keeps the unsigned start from wrapping below zero. With n = 9,
    // bar 8 starts at 0 and bar 9 at 1. The loop stops before i because best already holds x[i].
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

// Sample deviation in two passes per window, the mean first. It divides by n - 1, so n must be at
// least 2. The window 1, 2, 3 has mean 2 and squares 2, giving sqrt(2 / 2) = 1.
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
  std::vector<StockDay> bars = MakeBars();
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

// Seeds and skips gaps as PlainEma does, but the new cell weighs m parts in n. With n = 3 and m =
// 1, y = 30 and x = 60 give (30 * 2 + 60) / 3 = 40.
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
  // Seven results are kept for comparison; SD, LL and RSV stay local to PlainTenLines.
  std::vector<double> mid, upper, lower, dif, dea, macd, k;
};

// Follows the order of the formula's dependencies: DEA needs all of DIF, and K needs all of RSV.
// The three inputs must have equal length, since c's size bounds the loops that index the others.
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
  // The price unit cancels out here. Bar 0 gives 20 / 40 * 100 = 50, which seeds K. Bar 1 gives 39
  // / 63 * 100 = 61.9, so K starts there at (50 * 2 + 61.9) / 3 = 53.97. A flat window would leave
  // the cell kNoValue instead of dividing by zero.
  for (size_t i = 0; i < n; i++)
    if (hh[i] != ll[i]) rsv[i] = (c[i] - ll[i]) / (hh[i] - ll[i]) * 100;
  out.k = PlainSma(rsv, 3, 1);
  return out;
}

// Periods here must match those in the BM_Loop functions, or the paired timings describe different
// work.
void BM_FormulaMa(benchmark::State& state) { Formula(state, "MA(C,5)"); }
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
void BM_FormulaTenLines(benchmark::State& state) {
  // The formula's lines are the plain loop's.
  TenLines plain = PlainTenLines(Closes(), Highs(), Lows());
  const std::map<std::string, const std::vector<double>*> lines = {
      {"MID", &plain.mid}, {"UPPER", &plain.upper}, {"LOWER", &plain.lower}, {"DIF", &plain.dif},
      {"DEA", &plain.dea}, {"MACD", &plain.macd},   {"K", &plain.k}};
  // The lambda holds lines by reference, which is valid because Formula calls it before returning.
  Formula(state, kTenLines, [&lines](const std::string& line, const DoubleValue* cells) {
    auto found = lines.find(line);
    // A name without a plain counterpart, such as SD, LL or RSV, passes unchecked.
    if (found == lines.end()) return std::string();
    const std::vector<double>& expected = *found->second;
    for (size_t i = 0; i < expected.size(); i++) {
      double a = cells[i].m_dValue, e = expected[i];
      // Both cells must have a value or both must lack one. The tolerance is relative for large
      // values and absolute below 1: 1e-7 for 100, but 1e-9 for 0.001, so that DIF and MACD near
      // zero are not held to an impossibly small margin.
      if ((a == kNoValue) != (e == kNoValue) || fabs(a - e) > 1e-9 * std::max(fabs(e), 1.0))
        return line + " differs at bar " + std::to_string(i);
    }
    return std::string();
  });
}

void BM_LoopMa(benchmark::State& state) {
  std::vector<double> closes = Closes();
  // The temporary vector lives until the end of the full expression, so its pointer is still valid
  // inside DoNotOptimize. Allocating and filling it is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(PlainMa(closes, 5).data());
  SetCounter(state);
}

void BM_LoopEma(benchmark::State& state) {
  std::vector<double> closes = Closes();
  for (auto _ : state) benchmark::DoNotOptimize(PlainEma(closes, 12).data());
  SetCounter(state);
}

void BM_LoopMacd(benchmark::State& state) {
  std::vector<double> closes = Closes();
  for (auto _ : state) {
    // The intermediate vectors are created inside the timed loop, so their allocation counts too.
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

// Formula and loop are registered in pairs so that they appear together in the report. The unit
// changes the time columns, not bar_ns.
BENCHMARK(BM_FormulaMa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopMa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaEma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopEma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaMacd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopMacd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaHhv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopHhv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaLlv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaHhvPerBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaStd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopStd)->Unit(benchmark::kMillisecond);
// Both ten-line runs are measured for at least two seconds, so the pair is averaged under the same
// terms.
BENCHMARK(BM_FormulaTenLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoopTenLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FormulaRsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaBoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaSar)->Unit(benchmark::kMillisecond);

}  // namespace
