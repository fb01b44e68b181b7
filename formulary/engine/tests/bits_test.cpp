// The exact bits of the common indicators: each formula's drawn lines over a
// set of bar series (fractional prices, missing fields and runs of them, a
// flat stretch, large prices that move little, series shorter than the
// windows, no bars at all) are hashed cell by cell, bit pattern by bit
// pattern, and compared with the hash the evaluator gave when the table was
// written. Any change of a single bit of any cell fails. Every line is
// calculated twice, into records without cells and into records whose
// cells exist (as a chart keeps them): both give the same bits.
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/DrawItem.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SeriesCells.h"
#include "formulary/engine/tests/support.h"

namespace {

constexpr int kMissingField = 2147483647;

StockDay Bar(int index, int close, int high, int low) {
  StockDay bar;
  memset(&bar, 0, sizeof(bar));
  bar.m_lDate = 20000101 + index;
  bar.m_lOpenPrice = close;
  bar.m_lClosePrice = close;
  bar.m_lMaxPrice = high;
  bar.m_lMinPrice = low;
  bar.m_lTotal = 100 + (DWORD)(index % 13) * 7;
  bar.m_lMoney = 1000;
  bar.m_lNationalDebtRatio = kMissingField;
  return bar;
}

// Prices in thousandths about `level`, moving by `swing` thousandths.
std::vector<StockDay> Wave(int count, int level, double swing) {
  std::vector<StockDay> bars;
  for (int i = 0; i < count; i++) {
    int close = level + (int)(swing * sin(i / 7.0)) + (i % 7) * 13 - (i % 3) * 29;
    bars.push_back(Bar(i, close, close + 20 + (i % 5) * 4, close - 20 - (i % 3) * 6));
  }
  return bars;
}

// The wave with the first closes missing, then single missing closes, a run
// of them, and missing highs and lows.
std::vector<StockDay> WaveWithGaps(int count) {
  std::vector<StockDay> bars = Wave(count, 10000, 500);
  for (int i = 0; i < count; i++) {
    StockDay& bar = bars[(size_t)i];
    if (i < 4 || i % 17 == 3 || (i >= 100 && i < 130)) bar.m_lClosePrice = kMissingField;
    if (i % 23 == 5) bar.m_lMaxPrice = kMissingField;
    if (i % 29 == 7) bar.m_lMinPrice = kMissingField;
  }
  return bars;
}

// A flat stretch (no spread at all), then a step and a flat stretch again.
std::vector<StockDay> Flat(int count) {
  std::vector<StockDay> bars;
  for (int i = 0; i < count; i++) {
    int close = i < count / 2 ? 5000 : 5125;
    if (i % 41 == 40) close += 1;
    bars.push_back(Bar(i, close, close, close));
  }
  return bars;
}

struct Series {
  const char* name;
  std::vector<StockDay> bars;
};

const std::vector<Series>& AllSeries() {
  static const std::vector<Series> series = {
      {"wave", Wave(700, 10000, 500)},
      {"gaps", WaveWithGaps(700)},
      {"flat", Flat(300)},
      {"large", Wave(400, 1900000000, 3)},
      {"twenty", Wave(20, 3000, 200)},
      {"nineteen", Wave(19, 3000, 200)},
      {"257", Wave(257, 8000, 300)},
      {"three", Wave(3, 3000, 200)},
      {"one", Wave(1, 3000, 200)},
      {"none", {}},
  };
  return series;
}

// FNV-1a over bytes.
void Mix(uint64_t& hash, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// How the records of a calculation start: without cells; with their cells
// made without value (SetSize); or with cells an earlier calculation left,
// sized for the calculation without a fill (SizeForCalculation).
enum class Records { kNew, kKept, kLeftOver };

// Cells as an earlier calculation may leave them: a value in each.
void LeaveOver(FormulaLineData* record, int count) {
  record->SetSize(count, record->m_nCount);
  for (int bar = 0; record->m_pValues && bar < count; bar++) record->m_pValues[bar].m_dValue = 7777.25 + bar;
}

// The hash of every drawn line's cells of text over every series, the
// records made as `how` says. The name and count of each line take
// part.
uint64_t HashLines(const char* text, Records how) {
  const bool kept = how != Records::kNew;
  uint64_t hash = 14695981039346656037ull;
  for (const Series& series : AllSeries()) {
    std::unique_ptr<CQVDataSource> source = MakeDataSource(series.bars);
    SetHostDefaults(source.get(), nullptr);
    CompiledFormula compiled(text);
    EXPECT_EQ(0, compiled.errors) << text << ": " << PrintErrors();
    CMapVariabile* variables = compiled.formula.GetVariables();
    if (!variables) continue;
    const int count = (int)series.bars.size();
    std::vector<std::unique_ptr<FormulaLineData>> records;
    for (int i = 0; i < variables->GetOrderCount(); i++) {
      records.emplace_back(new FormulaLineData);
      FormulaLineData* record = records.back().get();
      record->m_pDataSource = source.get();
      if (how == Records::kKept) record->SetSize(count, record->m_nCount);
      if (how == Records::kLeftOver) {
        LeaveOver(record, count);
        record->SizeForCalculation(count);
      }
      CValue* variable = variables->GetOrderAt(i);
      variable->CalcSeries(&record, 0, kept ? count : 0, nullptr);
      if (!variable->IsStyle(VALUE_DRAWN_LINE)) continue;
      std::string name = variables->GetKeyByValue(variable).GetString();
      Mix(hash, name.data(), name.size());
      int cells = record->m_pValues ? std::min(record->m_nCount, count) : 0;
      Mix(hash, &cells, sizeof(cells));
      for (int bar = 0; bar < cells; bar++) Mix(hash, &record->m_pValues[bar].m_dValue, sizeof(double));
    }
    SetHostDefaults(nullptr, nullptr);
  }
  return hash;
}

struct HashCase {
  const char* text;
  uint64_t hash;
};

// Each case's hash with the widest loops the processor has, with loops of
// at most four doubles and with the two-double ones: all give the same bits.
void ExpectHashes(const HashCase* cases, size_t count) {
  const char* const widths[] = {"", " (at most four doubles)", " (two-double loops)"};
  for (int width = 0; width < 3; width++) {
#if defined(__x86_64__)
    FourDoubleLoopsAtMost() = width == 1;
    TwoDoubleLoopsOnly() = width == 2;
#endif
    for (const HashCase* c = cases; c < cases + count; c++) {
      uint64_t fresh = HashLines(c->text, Records::kNew), kept = HashLines(c->text, Records::kKept);
      EXPECT_EQ(fresh, kept) << c->text;
      EXPECT_EQ(fresh, HashLines(c->text, Records::kLeftOver)) << c->text << ": cells left over";
      EXPECT_EQ(c->hash, fresh) << c->text << widths[width] << std::hex << " gives 0x" << fresh;
    }
  }
#if defined(__x86_64__)
  FourDoubleLoopsAtMost() = false;
  TwoDoubleLoopsOnly() = false;
#endif
}

TEST(ExactBits, CommonIndicatorsKeepTheirBitsOverEverySeries) {
  EngineSetup engine;
  const HashCase cases[] = {
      {"MA(C,5)", 0x918e206cb3ef2b55ull},
      {"MA(C,1)", 0x4a70674bf718c154ull},
      {"MA(C,20)", 0xfa67e1c028f8d635ull},
      {"MA(C,255)", 0x5823f269c5e29420ull},
      {"MA(C,256)", 0xe8657a2735880070ull},
      {"MA(C,257)", 0x40fcedcd8977c9f0ull},
      {"MA(C,2.5)", 0x671714eb694d2a02ull},
      {"MA(C,C*0+5)", 0xd29ba41827811c35ull},
      {"MA(5,C)", 0x918e206cb3ef2b55ull},
      {"EMA(C,12)", 0x221664b693b160faull},
      {"EMA(C,1)", 0x61404e563359e656ull},
      {"SMA(C,6,1)", 0x26e34c62446ad0eaull},
      {"SMA(C,3,2)", 0x731e03c2f1ff4eaeull},
      {"STD(C,20)", 0x79d55f12a306ba8cull},
      {"STD(C,2)", 0xace9c952a1e66c1cull},
      {"STDP(C,20)", 0x3a187b6b2bafe97ull},
      {"VAR(C,20)", 0x9116ead764295b1cull},
      {"VARP(C,5)", 0xb6f670e549ac7b0aull},
      {"DEVSQ(C,10)", 0x2e2eb15af8640d40ull},
      {"AVEDEV(C,10)", 0x43f9efc87a5c92c3ull},
      {"SUM(C,20)", 0x3a7db53bcadcac3dull},
      {"HHV(H,20)", 0x392561448aaecd7cull},
      {"LLV(L,9)", 0x61c0075a0b2177cbull},
      {"(C-L)/(H-L)*100", 0x55b297db5c833428ull},
      {"DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2;", 0xc6d8d2f1ddf194b3ull},
      {"MID:MA(CLOSE,20); UPPER:MID+2*STD(CLOSE,20); LOWER:MID-2*STD(CLOSE,20);", 0x39f203a5ccc945b9ull},
      {"LC:=REF(CLOSE,1); RSI:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;", 0xd336f9f4ba728808ull},
      {"MID:MA(C,20); SD:=STD(C,20); UPPER:MID+2*SD; LOWER:MID-2*SD;"
       "DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2;"
       "LL:=LLV(L,9); RSV:=(C-LL)/(HHV(H,9)-LL)*100; K:SMA(RSV,3,1);",
       0x467394b66fcdcd26ull},
      {"A:EMA(MA(C,3),4)-EMA(C,26)*2; B:EMA(A,3)+EMA(A,7); S:STD(A,5)+MA(B,4);", 0xf5826386bbb09f7aull},
  };
  ExpectHashes(cases, sizeof(cases) / sizeof(cases[0]));
}

// Spreads of values near the largest double: squares and running sums that
// overflow to infinities, and no value in the gaps, where the running sums
// start again from nothing. The cells keep the bits they had.
TEST(ExactBits, SpreadsOfHugeValuesKeepTheirBits) {
  EngineSetup engine;
  const HashCase cases[] = {
      {"STD(C*POW(10,150)*3,20)", 0xafffb9968f7354aeull},
      {"STD(C*POW(10,150)*5,20)", 0xee569f9fa4aafbf8ull},
      {"VAR((C-10000)*POW(10,151)*2,20)", 0xc9ba4c5967bdbea6ull},
      {"STDP((C-10000)*POW(10,152),5)", 0x57e8488edd6268aull},
      {"DEVSQ(C*POW(10,152),5)", 0x9c7327e43ecff2fdull},
      {"STD(C*POW(10,154),3)", 0xed1fed152270a6e0ull},
      {"STD(C*POW(10,304),20)", 0xc6173a9e617c853dull},
  };
  ExpectHashes(cases, sizeof(cases) / sizeof(cases[0]));
}

// Cells calculated ahead for a later line, over the same 600 bars.
class MadeAhead : public ::testing::Test {
 protected:
  MadeAhead() : bars(Wave(600, 10000, 500)), source(MakeDataSource(bars)) { SetHostDefaults(source.get(), nullptr); }
  ~MadeAhead() override { SetHostDefaults(nullptr, nullptr); }

  // The cells whose doubles differ, bit for bit.
  static int Differing(const DoubleValue* a, const DoubleValue* b, int count) {
    int differ = 0;
    for (int i = 0; i < count; i++) differ += memcmp(&a[i].m_dValue, &b[i].m_dValue, sizeof(double)) != 0;
    return differ;
  }

  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
};

// A line's average of an earlier line is made ahead while the earlier line
// is made; it is taken only where it is what the earlier line's cells give
// now: here one of them changed in between (by 1 or to no value; early,
// in the middle, last), and the average follows the changed cells; or a
// close had no value, and so the earlier line's cell. Checked with the
// wider loops and with the two-double ones.
TEST_F(MadeAhead, AnAverageOfALineFollowsItsCellsChangedInBetween) {
  CompiledFormula compiled("DIF:EMA(C,3)-EMA(C,5); DEA:EMA(DIF,4);");
  ASSERT_EQ(0, compiled.errors);
  CMapVariabile* lines = compiled.formula.GetVariables();
  enum Change { kNone, kByOne, kNoCell, kNoClose };
  const struct {
    Change change;
    int bar;
  } cases[] = {{kNone, 0}, {kByOne, 300}, {kByOne, 2}, {kByOne, 599}, {kNoCell, 300}, {kNoClose, 300}, {kNoClose, 1}};
  DoubleValue* closes = source->GetSeries(SERIES_CLOSE);
  for (int run = 0; run < 2 * (int)(sizeof(cases) / sizeof(cases[0])); run++) {
    const auto& c = cases[run / 2];
#if defined(__x86_64__)
    TwoDoubleLoopsOnly() = run % 2 == 1;
#endif
    FormulaLineData dif, dea;
    dif.m_pDataSource = dea.m_pDataSource = source.get();
    FormulaLineData* records[] = {&dif, &dea};
    const double close = closes[c.bar].m_dValue;
    if (c.change == kNoClose) closes[c.bar].m_dValue = kNoValue;
    lines->GetOrderAt(0)->CalcSeries(&records[0], 0, 0, nullptr);
    closes[c.bar].m_dValue = close;
    ASSERT_EQ(600, dif.m_nCount);
    double& cell = dif.m_pValues[c.bar].m_dValue;
    if (c.change == kByOne) cell += 1;
    if (c.change == kNoCell) cell = kNoValue;
    lines->GetOrderAt(1)->CalcSeries(&records[1], 0, 0, nullptr);
    // EMA(DIF,4) over the cells DIF has now.
    std::vector<DoubleValue> expected(600);
    double y = 0;
    bool started = false;
    for (int i = 0; i < 600; i++) {
      double x = dif.m_pValues[i].m_dValue;
      if (x != kNoValue && started) expected[(size_t)i].m_dValue = y = (y * 3 + x * 2) / 5;
      if (x != kNoValue && !started) y = x, started = true;
    }
    EXPECT_EQ(0, Differing(expected.data(), dea.m_pValues, 600))
        << "change " << c.change << " at bar " << c.bar << (run % 2 ? " (two-double loops)" : "");
  }
#if defined(__x86_64__)
  TwoDoubleLoopsOnly() = false;
#endif
}

// A later line's spread of a price is taken from the earlier line's same
// call only while the price has the cells it was made from (the records
// have their cells, as a chart keeps them).
TEST_F(MadeAhead, ASpreadOfAPriceFollowsItsCellsChangedInBetween) {
  CompiledFormula both("UB:C+STD(C,4); LB:C-STD(C,4);");
  CompiledFormula alone("LB:C-STD(C,4);");
  ASSERT_EQ(0, both.errors + alone.errors);
  // No close changed, then one in the first, a middle and the last block
  // of the later line's calculation.
  for (int changed : {-1, 2, 300, 599}) {
    FormulaLineData upper, lower, expected;
    upper.m_pDataSource = lower.m_pDataSource = expected.m_pDataSource = source.get();
    FormulaLineData* records[] = {&upper, &lower, &expected};
    for (FormulaLineData* record : records) record->SetSize(600, record->m_nCount);
    both.formula.GetVariables()->GetOrderAt(0)->CalcSeries(&records[0], 0, 600, nullptr);
    if (changed >= 0) source->GetSeries(SERIES_CLOSE)[changed].m_dValue += 1;
    both.formula.GetVariables()->GetOrderAt(1)->CalcSeries(&records[1], 0, 600, nullptr);
    alone.formula.GetVariables()->GetOrderAt(0)->CalcSeries(&records[2], 0, 600, nullptr);
    EXPECT_EQ(0, Differing(lower.m_pValues, expected.m_pValues, 600)) << "the close changed at bar " << changed;
  }
}

// A record sized for its calculation without a fill ends as one filled
// first: where the result is a series made in its cells, a number or no
// value over the range, a series shorter or longer than the record, or
// where nothing is calculated; its earlier cells left no trace.
TEST_F(MadeAhead, ARecordSizedForItsCalculationEndsAsOneFilledFirst) {
  const char* const texts[] = {"A:MA(C,5); B:A+1;", "A:3;", "A:C/0;", "A:IF(C>10000,C,0)+MA(C,3);", "A:2*STD(C,20);"};
  for (const char* text : texts) {
    CompiledFormula compiled(text);
    ASSERT_EQ(0, compiled.errors) << text;
    CMapVariabile* lines = compiled.formula.GetVariables();
    // Over all the bars, past them, short of them, and a range that ends early.
    const int sizes[][2] = {{600, 600}, {610, 610}, {590, 590}, {600, 300}};
    for (const auto& size : sizes) {
      const int n = size[0], end = size[1];
      // Every line into records filled first, then every line into records
      // sized without a fill; a later line reads its earlier line's record
      // of the same kind, so each lives until the formula is done.
      const int count = lines->GetOrderCount();
      std::vector<FormulaLineData> filled((size_t)count), sized((size_t)count);
      for (int i = 0; i < count; i++) {
        FormulaLineData* record = &filled[(size_t)i];
        record->m_pDataSource = source.get();
        record->SetSize(n, record->m_nCount);
        lines->GetOrderAt(i)->CalcSeries(&record, 0, end, nullptr);
      }
      for (int i = 0; i < count; i++) {
        FormulaLineData* record = &sized[(size_t)i];
        record->m_pDataSource = source.get();
        LeaveOver(record, n);
        record->SizeForCalculation(n);
        lines->GetOrderAt(i)->CalcSeries(&record, 0, end, nullptr);
      }
      for (int i = 0; i < count; i++) {
        ASSERT_EQ(filled[(size_t)i].m_nCount, sized[(size_t)i].m_nCount) << text;
        EXPECT_EQ(0, Differing(filled[(size_t)i].m_pValues, sized[(size_t)i].m_pValues, n))
            << text << " line " << i << ", " << n << " cells to " << end;
      }
    }
  }
  // A line that is not calculated at all.
  FormulaLineData untouched;
  LeaveOver(&untouched, 10);
  untouched.SizeForCalculation(10);
  FormulaLineData* record = &untouched;
  CExpression empty;
  EXPECT_EQ(0, empty.CalcSeries(&record, 0, 10, nullptr, nullptr));
  for (int bar = 0; bar < 10; bar++) EXPECT_EQ(kNoValue, untouched.m_pValues[bar].m_dValue) << bar;
}

// A kept record whose cells carry drawing blocks (as a drawing line left
// them) gets the same means as one without: each carried block is freed
// and its cell written, where the means go into the cells a lot of sixteen
// or thirty-two at a time (a block at the start, in the middle and at the
// end of a lot, in the last lot and past the lots), in every width.
TEST_F(MadeAhead, MeansIntoCellsThatCarryBlocksFreeThemAndKeepTheirBits) {
  const int carried[] = {32, 40, 47, 63, 64, 300, 511, 575, 590, 599};
  DrawItem drawing = {};
  drawing.m_cKind = DRAW_ICON;
  for (const char* text : {"MA(C,5);", "MA(C,20);"}) {
    CompiledFormula compiled(text);
    ASSERT_EQ(0, compiled.errors) << text;
    CValue* line = compiled.formula.GetVariables()->GetOrderAt(0);
    for (int width = 0; width < 3; width++) {
#if defined(__x86_64__)
      FourDoubleLoopsAtMost() = width == 1;
      TwoDoubleLoopsOnly() = width == 2;
#endif
      FormulaLineData clean, drawn;
      clean.m_pDataSource = drawn.m_pDataSource = source.get();
      FormulaLineData* records[] = {&clean, &drawn};
      for (FormulaLineData* record : records) record->SetSize(600, record->m_nCount);
      for (int bar : carried) AttachCopy(&drawn.m_pValues[bar], &drawing);
      line->CalcSeries(&records[0], 0, 600, nullptr);
      line->CalcSeries(&records[1], 0, 600, nullptr);
      EXPECT_EQ(0, Differing(clean.m_pValues, drawn.m_pValues, 600)) << text << " width " << width;
      for (int bar : carried) EXPECT_EQ(nullptr, drawn.m_pValues[bar].m_pAttached) << text << " bar " << bar;
    }
  }
#if defined(__x86_64__)
  FourDoubleLoopsAtMost() = false;
  TwoDoubleLoopsOnly() = false;
#endif
}

#if defined(__x86_64__)
// Whether the processor tells which parts of its register state are in use
// (XGETBV with ECX 1), and has the AVX2 loops.
bool TellsStateInUse() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & 4) && HasAvx2();
}
__attribute__((target("xsave"))) bool UpperHalvesInUse() { return (_xgetbv(1) & 4) != 0; }
__attribute__((target("avx"))) void ClearUpperHalves() { _mm256_zeroupper(); }

// Every loop built for AVX2 leaves the upper halves of the vector registers
// clear: left set, they make the scalar and two-double code after it (the
// running averages' chains of divisions among it) run at a third of its
// speed on some processors. Each formula goes through some of those loops.
TEST_F(MadeAhead, LoopsBuiltForAvx2LeaveTheUpperHalvesClear) {
  if (!TellsStateInUse()) GTEST_SKIP() << "the processor does not tell its state in use, or has no AVX2";
  const char* const formulas[] = {
      "MA(C,5);",                                                 // window means
      "MA(C,C*0+5);",                                             // block means, a period per bar
      "STD(C,20);",                                               // spreads
      "DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9); M:(DIF-DEA)*2;",  // copies, operators, checks made ahead
      "MID:MA(C,20); UB:MID+2*STD(C,20); LB:MID-2*STD(C,20);",    // a spread kept for a later line
  };
  for (const char* text : formulas) {
    CompiledFormula compiled(text);
    ASSERT_EQ(0, compiled.errors) << text << ": " << PrintErrors();
    CMapVariabile* variables = compiled.formula.GetVariables();
    std::vector<std::unique_ptr<FormulaLineData>> records;
    for (int i = 0; i < variables->GetOrderCount(); i++) {
      records.emplace_back(new FormulaLineData);
      FormulaLineData* record = records.back().get();
      record->m_pDataSource = source.get();
      record->SetSize(600, record->m_nCount);
      ClearUpperHalves();
      variables->GetOrderAt(i)->CalcSeries(&record, 0, 600, nullptr);
      EXPECT_FALSE(UpperHalvesInUse()) << text << " line " << i + 1;
    }
  }
  std::vector<double> plain(600);
  DoubleValue* closes = source->GetSeries(SERIES_CLOSE);
  ClearUpperHalves();
  CopyCells(closes, 600, plain.data());
  EXPECT_FALSE(UpperHalvesInUse()) << "CopyCells";
  EXPECT_TRUE(SameCells(closes, plain.data(), 600));
  EXPECT_FALSE(UpperHalvesInUse()) << "SameCells";
  std::vector<DoubleValue> cells(600);
  PutCells(cells.data(), plain.data(), 600);
  EXPECT_FALSE(UpperHalvesInUse()) << "PutCells";
}
#endif

}  // namespace
