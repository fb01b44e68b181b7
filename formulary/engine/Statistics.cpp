// The spread of a series over the last N bars (AVEDEV, DEVSQ, VAR, VARP,
// STD, STDP) and the least-squares line through them (FORCAST, SLOPE).
//
// Only the cells of a window that have a value take part: the mean, the
// divisors and the fitted line are those of the valid cells, and a window
// with fewer than two of them gives no value. The variances are computed
// from the deviations from the mean, without the cancellation of
// n*Sx2 - Sx^2. Except for the mean deviation, a window moves by running
// sums about a centre near its mean (see RunningSpread).
#include <algorithm>
#include <cmath>

#include "formulary/engine/BuiltinSupport.h"
#include "formulary/engine/SeriesCells.h"

namespace {

enum class Spread { MeanDeviation, SquaredDeviations, Sample, Population, SampleRoot, PopulationRoot };

// The spread of the valid cells of x[first..last]; kNoValue when fewer
// than two cells have a value.
double WindowSpread(const DoubleValue* x, int first, int last, Spread kind) {
  double sum = 0;
  int valid = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    sum += x[j].m_dValue;
    valid++;
  }
  if (valid < 2) return kNoValue;
  const double mean = sum / valid;
  double absolute = 0, squared = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    double deviation = x[j].m_dValue - mean;
    absolute += fabs(deviation);
    squared += deviation * deviation;
  }
  switch (kind) {
    case Spread::MeanDeviation:
      return absolute / valid;
    case Spread::SquaredDeviations:
      return squared;
    case Spread::Sample:
      return squared / (valid - 1);
    case Spread::SampleRoot:
      return sqrt(squared / (valid - 1));
    case Spread::Population:
      return squared / valid;
    case Spread::PopulationRoot:
      return sqrt(squared / valid);
  }
  return kNoValue;
}

// A sum kept with its rounding error beside it (Neumaier's summation).
struct CompensatedSum {
  double sum = 0, error = 0;
  void Add(double y) {
    double t = sum + y;
    error += fabs(sum) >= fabs(y) ? (sum - t) + y : (y - t) + sum;
    sum = t;
  }
  double Value() const { return sum + error; }
};

// The spread of kind from the squared deviations of `valid` cells.
inline double FinalSpread(Spread kind, double squared, long long valid) {
  switch (kind) {
    case Spread::SquaredDeviations:
      return squared;
    case Spread::Sample:
      return squared / (double)(valid - 1);
    case Spread::SampleRoot:
      return sqrt(squared / (double)(valid - 1));
    case Spread::Population:
      return squared / (double)valid;
    case Spread::PopulationRoot:
      return sqrt(squared / (double)valid);
    case Spread::MeanDeviation:
      break;
  }
  return kNoValue;
}

// The squared deviations of a moving window from running sums of the
// valid cells and their squares, both taken about a centre near the
// window's mean. Where those sums cancel too far to keep the result's
// digits (a spread small beside the distance to the centre), the centre
// moves to the window's mean and the sums are taken afresh; a window that
// still cancels (no spread at all) is computed from its deviations.
//
// The bars go in blocks. A block is first run with both sums in one vector
// register, each two bars' spreads worked out as soon as their sums are
// (the divisions then overlap the chain of additions); where every window
// of the block is full, two bars' cells are read and squared in one
// register and no cell count is kept. A block in which some window cancels,
// or whose sums go infinite or NaN, is run again, bar by bar, from the
// state it started with. Both give the same bits.
//
// The cells go into a series (through PutCell) or into plain doubles.
inline void Store(DoubleValue* cell, double value) { PutCell(cell, value); }
inline void Store(double* cell, double value) { *cell = value; }
inline void StoreBlock(DoubleValue* out, const double* cells, int count) { PutCells(out, cells, count); }
inline void StoreBlock(double* out, const double* cells, int count) { std::copy(cells, cells + count, out); }

template <typename Cell>
class MovingSpread {
 public:
  MovingSpread(const DoubleValue* x, int length, int n, long long first, Spread kind, Cell* out)
      : m_x(x), m_length(length), m_n(n), m_first(first), m_kind(kind), m_out(out) {}

  // Also copies the doubles of x's cells into copy, each block while its
  // cells are at hand (a full block as it reads them).
  void Run(double* copy = nullptr) {
    m_copy = copy;
    CopyInput(0, std::min<long long>(m_first, m_length));
    if (m_first >= m_length) return;
    const int start = (int)(m_first - m_n + 1);
    for (int j = start; j <= (int)m_first; j++)
      if (HasValue(m_x[j].m_dValue)) {
        m_centre = m_x[j].m_dValue;
        break;
      }
    Restart(start, (int)m_first, m_centre);
    for (long long block = m_first; block < m_length; block += kBlock) {
      const int count = (int)std::min<long long>(kBlock, m_length - block);
      const State saved = m_state;
      const double centre = m_centre;
      m_copied = false;
      if (!Paired(block, count)) {
        m_state = saved;
        m_centre = centre;
        BarByBar(block, count);
      }
      if (!m_copied) CopyInput(block, block + count);
    }
  }

 private:
  static constexpr int kBlock = 256;
  struct State {
    CompensatedSum s1, s2;
    long long valid = 0;
  };

  void Add(double value, int sign) {
    if (!HasValue(value)) return;
    m_state.valid += sign;
    double d = value - m_centre;
    m_state.s1.Add(sign * d);
    m_state.s2.Add(sign * d * d);
  }

  void Restart(int from, int to, double centre) {
    m_centre = centre;
    m_state = State();
    for (int j = from; j <= to; j++) Add(m_x[j].m_dValue, 1);
  }

  void CopyInput(long long from, long long to) {
    if (m_copy && to > from) CopyCells(m_x + from, (int)(to - from), m_copy + from);
  }

  void Put(long long i, double value) { Store(&m_out[i], NumberOrNone(value)); }

  // The bars of a block one by one, restarting where a window cancels.
  void BarByBar(long long block, int count) {
    for (long long i = block; i < block + count; i++) {
      const int from = (int)(i - m_n + 1);
      if (i > m_first) {
        Add(m_x[i].m_dValue, 1);
        Add(m_x[from - 1].m_dValue, -1);
      }
      long long& valid = m_state.valid;
      if (valid < 2) {
        if (valid == 0) m_state.s1 = m_state.s2 = CompensatedSum();
        Store(&m_out[i], kNoValue);
        continue;
      }
      double squares = m_state.s2.Value();
      double squared = squares - m_state.s1.Value() * m_state.s1.Value() / (double)valid;
      if (!(squared > 1e-4 * squares)) {
        Restart(from, (int)i, m_centre + m_state.s1.Value() / (double)valid);
        squares = m_state.s2.Value();
        squared = squares - m_state.s1.Value() * m_state.s1.Value() / (double)valid;
        if (!(squared > 1e-4 * squares)) {
          Put(i, WindowSpread(m_x, from, (int)i, m_kind));
          continue;
        }
      }
      Put(i, FinalSpread(m_kind, squared, valid));
    }
  }

#if defined(__SSE2__)
  // CompensatedSum::Add of y's two halves to the sums and errors of two
  // compensated sums at once. The error of t = sum + y is taken without
  // comparing magnitudes, as (sum - (t - b)) + (y - b) with b = t - sum:
  // where no operand, sum or step is infinite or NaN, both give the exact
  // rounding error of t, the same bits. Otherwise this error is NaN, and
  // the block is run again as CompensatedSum does it.
  static inline __attribute__((always_inline)) void AddPair(__m128d& sum, __m128d& error, __m128d y) {
    __m128d t = _mm_add_pd(sum, y);
    __m128d b = _mm_sub_pd(t, sum);
    error = _mm_add_pd(error, _mm_add_pd(_mm_sub_pd(sum, _mm_sub_pd(t, b)), _mm_sub_pd(y, b)));
    sum = t;
  }

  // All-ones halves where v is infinite or NaN.
  static inline __attribute__((always_inline)) __m128d NotFinite(__m128d v) {
    return _mm_cmpunord_pd(_mm_sub_pd(v, v), _mm_sub_pd(v, v));
  }

  // PairedBlock, in the three-operand AVX encoding where the processor has
  // it: the same operations on the same two-double registers, without the
  // copies the two-operand forms need.
#if defined(__x86_64__)
  __attribute__((target("avx2"))) bool PairedBlockAvx2(long long block, int count) {
    const LeavingWideLoop leaving;
    return PairedBlock(block, count);
  }
  bool Paired(long long block, int count) {
    return HasAvx2() ? PairedBlockAvx2(block, count) : PairedBlock(block, count);
  }
#else
  bool Paired(long long block, int count) { return PairedBlock(block, count); }
#endif

  // The sums of bar i added to; the bar's (S1, S2), zero where the window
  // has fewer than two cells (whose count is in valid).
  __attribute__((always_inline)) __m128d PairedStep(long long i, __m128d& sum, __m128d& error, long long& valid) {
    if (i > m_first) {
      // The bar coming in, then the one going out: (d, d * d) and their
      // negatives, as Add gives them.
      double in = m_x[i].m_dValue, out = m_x[i - m_n].m_dValue;
      const double centre = m_centre;
      if (HasValue(in)) {
        valid += 1;
        double d = in - centre;
        AddPair(sum, error, _mm_set_pd(d * d, d));
      }
      if (HasValue(out)) {
        valid -= 1;
        double d = out - centre;
        double y = -1 * d;
        AddPair(sum, error, _mm_set_pd(y * d, y));
      }
    }
    if (valid < 2) {
      if (valid == 0) sum = error = _mm_setzero_pd();
      return _mm_setzero_pd();
    }
    return _mm_add_pd(sum, error);
  }

  // The spreads of two bars from their (S1, S2) sums and cell counts c;
  // false where a window cancels.
  template <Spread kind>
  static __attribute__((always_inline)) bool TwoSpreads(__m128d f, __m128d sq, __m128d c, double* cells) {
    const __m128d two = _mm_set1_pd(2), one = _mm_set1_pd(1), none = _mm_set1_pd(kNoValue), zero = _mm_setzero_pd();
    const __m128d digits = _mm_set1_pd(1e-4);
    __m128d squared = _mm_sub_pd(sq, _mm_div_pd(_mm_mul_pd(f, f), c));
    __m128d spread = _mm_cmpge_pd(c, two);
    __m128d kept = _mm_cmpgt_pd(squared, _mm_mul_pd(digits, sq));
    if (_mm_movemask_pd(_mm_andnot_pd(kept, spread)) != 0) return false;
    __m128d value = squared;
    if (kind == Spread::Sample || kind == Spread::SampleRoot) value = _mm_div_pd(squared, _mm_sub_pd(c, one));
    if (kind == Spread::Population || kind == Spread::PopulationRoot) value = _mm_div_pd(squared, c);
    if (kind == Spread::SampleRoot || kind == Spread::PopulationRoot) value = _mm_sqrt_pd(value);
    // NumberOrNone, and no value for a window of fewer than two cells.
    __m128d number = _mm_and_pd(spread, _mm_cmpeq_pd(_mm_sub_pd(value, value), zero));
    _mm_storeu_pd(cells, _mm_or_pd(_mm_and_pd(number, value), _mm_andnot_pd(number, none)));
    return true;
  }

  // The new state and the cells of a block after its sums.
  __attribute__((always_inline)) bool FinishBlock(long long block, int count, const double* cells, __m128d sum,
                                                  __m128d error, long long valid) {
    // A sum or error gone infinite or NaN: the errors may differ from
    // CompensatedSum's.
    if (_mm_movemask_pd(_mm_or_pd(NotFinite(error), NotFinite(sum))) != 0) return false;
    StoreBlock(m_out + block, cells, count);
    double sums[2], errors[2];
    _mm_storeu_pd(sums, sum);
    _mm_storeu_pd(errors, error);
    m_state.s1.sum = sums[0];
    m_state.s2.sum = sums[1];
    m_state.s1.error = errors[0];
    m_state.s2.error = errors[1];
    m_state.valid = valid;
    return true;
  }

  // PairedBlock where every window of the block is full: the window before
  // it has n cells and every cell coming in has a value (false otherwise,
  // as where a window cancels), so each bar adds one cell and takes one
  // away, and two bars' cells are taken in one register. Where the
  // processor has AVX-512 the spreads are worked out eight to a register
  // (where the divisions and square roots cost what they cost on two), a
  // few bars behind the chain of sums; elsewhere each two bars' right
  // beside their sums.
  template <Spread kind>
  __attribute__((always_inline)) bool FullBlock(long long block, int count) {
#if defined(__x86_64__)
    if (HasAvx2() && count % 4 == 0)
      return HasAvx512() ? FullBlockAvx512<kind>(block, count) : FullBlockAvx2<kind>(block, count);
    if (HasAvx512()) return FullBlockOf<kind, true>(block, count);
#endif
    return FullBlockOf<kind, false>(block, count);
  }

#if defined(__x86_64__)
  // The doubles of cells 0 to 3 of `in`, in order.
  static __attribute__((target("avx2"), always_inline)) __m256d LoadFour(const DoubleValue* in) {
    // (v0, p0, v1, p1) and (v2, p2, v3, p3) give (v0, v2, v1, v3), then in order.
    return _mm256_permute4x64_pd(_mm256_unpacklo_pd(_mm256_loadu_pd(&in[0].m_dValue), _mm256_loadu_pd(&in[2].m_dValue)),
                                 0xd8);
  }

  // The running sums of a full block where the processor has AVX2, from
  // the spread's state: the block's cells (in, of windows of n cells), the
  // copy of their doubles (when not null) and the cells it writes.
  struct FourSums {
    __m128d sum, error;
    __m256d centre, none, sign, missing;
    const DoubleValue* in;
    int n;
    double* copy;
    const void* written;
    const int step;  // the bytes of the cells of a bar that is written
    __attribute__((target("avx2"), always_inline)) FourSums(const MovingSpread& spread, long long block)
        : sum(_mm_set_pd(spread.m_state.s2.sum, spread.m_state.s1.sum)),
          error(_mm_set_pd(spread.m_state.s2.error, spread.m_state.s1.error)),
          centre(_mm256_set1_pd(spread.m_centre)),
          none(_mm256_set1_pd(kNoValue)),
          sign(_mm256_set1_pd(-0.0)),
          missing(_mm256_setzero_pd()),
          in(spread.m_x + block),
          n(spread.m_n),
          copy(spread.m_copy ? spread.m_copy + block : nullptr),
          written(spread.m_out + block),
          step((int)sizeof(Cell)) {}

    // Bars k to k + 3 of the block: their cells coming in (copied) and
    // going out read, moved about the centre and squared in one register,
    // and added bar by bar as FullBlockOf adds them (the same operations,
    // the same bits); each bar's (S1, S2) into v.
    __attribute__((target("avx2"), always_inline)) void Add(int k, __m128d v[4]) {
      PrefetchRead(in + k);
      PrefetchWrite(static_cast<const char*>(written) + (size_t)k * step);
      const __m256d x = LoadFour(in + k), o = LoadFour(in + k - n);
      if (copy) {
        PrefetchWrite(copy + k);
        _mm256_storeu_pd(copy + k, x);
      }
      missing = _mm256_or_pd(missing, _mm256_cmp_pd(x, none, _CMP_EQ_OQ));
      const __m256d d = _mm256_sub_pd(x, centre), e = _mm256_sub_pd(o, centre);
      const __m256d dd = _mm256_mul_pd(d, d), y = _mm256_xor_pd(e, sign);
      const __m256d ye = _mm256_mul_pd(y, e);
      // Bars 0 and 2, then 1 and 3: (d, d * d) coming in, (-d, -d * d)
      // going out.
      const __m256d inEven = _mm256_unpacklo_pd(d, dd), inOdd = _mm256_unpackhi_pd(d, dd);
      const __m256d outEven = _mm256_unpacklo_pd(y, ye), outOdd = _mm256_unpackhi_pd(y, ye);
      AddPair(sum, error, _mm256_castpd256_pd128(inEven));
      AddPair(sum, error, _mm256_castpd256_pd128(outEven));
      v[0] = _mm_add_pd(sum, error);
      AddPair(sum, error, _mm256_castpd256_pd128(inOdd));
      AddPair(sum, error, _mm256_castpd256_pd128(outOdd));
      v[1] = _mm_add_pd(sum, error);
      AddPair(sum, error, _mm256_extractf128_pd(inEven, 1));
      AddPair(sum, error, _mm256_extractf128_pd(outEven, 1));
      v[2] = _mm_add_pd(sum, error);
      AddPair(sum, error, _mm256_extractf128_pd(inOdd, 1));
      AddPair(sum, error, _mm256_extractf128_pd(outOdd, 1));
      v[3] = _mm_add_pd(sum, error);
    }

    // Whether no cell that came in was missing.
    __attribute__((target("avx2"), always_inline)) bool Whole() const { return _mm256_testz_pd(missing, missing); }
  };

  // FullBlockOf where the processor has AVX2, for count a multiple of four,
  // the bars' sums four at a time (FourSums).
  template <Spread kind>
  __attribute__((target("avx2"))) bool FullBlockAvx2(long long block, int count) {
    const LeavingWideLoop leaving;
    FourSums sums(*this, block);
    const __m128d c = _mm_set1_pd((double)m_n);
    double cells[kBlock];
    __m128d v[4];
    for (int k = 0; k < count; k += 4) {
      sums.Add(k, v);
      if (!TwoSpreads<kind>(_mm_unpacklo_pd(v[0], v[1]), _mm_unpackhi_pd(v[0], v[1]), c, cells + k) ||
          !TwoSpreads<kind>(_mm_unpacklo_pd(v[2], v[3]), _mm_unpackhi_pd(v[2], v[3]), c, cells + k + 2))
        return false;
    }
    if (!sums.Whole()) return false;
    return m_copied = FinishBlock(block, count, cells, sums.sum, sums.error, m_n);
  }

  // FullBlockAvx2 where the processor has AVX-512: each eight bars'
  // spreads are worked out in one register in the same loop, a group of
  // eight behind the sums (whose stores have gone out by then), so the
  // divisions and square roots run beside the chain of additions.
  template <Spread kind>
  __attribute__((target("avx512f"))) bool FullBlockAvx512(long long block, int count) {
    const LeavingWideLoop leaving;
    FourSums sums(*this, block);
    const __m128d c = _mm_set1_pd((double)m_n);
    // Each bar's (S1, S2).
    double firsts[kBlock], seconds[kBlock], cells[kBlock];
    __m128d v[4];
    int spread = 0;
    for (int k = 0; k < count; k += 4) {
      sums.Add(k, v);
      _mm_storeu_pd(firsts + k, _mm_unpacklo_pd(v[0], v[1]));
      _mm_storeu_pd(seconds + k, _mm_unpackhi_pd(v[0], v[1]));
      _mm_storeu_pd(firsts + k + 2, _mm_unpacklo_pd(v[2], v[3]));
      _mm_storeu_pd(seconds + k + 2, _mm_unpackhi_pd(v[2], v[3]));
      if (k + 4 - spread >= 16) {
        if (!EightSpreads<kind>(firsts + spread, seconds + spread, c, cells + spread)) return false;
        spread += 8;
      }
    }
    if (!sums.Whole()) return false;
    if (!FullSpreadsAvx512<kind>(firsts, seconds, count, spread, c, cells)) return false;
    return m_copied = FinishBlock(block, count, cells, sums.sum, sums.error, m_n);
  }
#endif

  template <Spread kind, bool kApart>
  __attribute__((always_inline)) bool FullBlockOf(long long block, int count) {
    __m128d sum = _mm_set_pd(m_state.s2.sum, m_state.s1.sum);
    __m128d error = _mm_set_pd(m_state.s2.error, m_state.s1.error);
    const __m128d centre = _mm_set1_pd(m_centre), none = _mm_set1_pd(kNoValue), sign = _mm_set1_pd(-0.0);
    const __m128d c = _mm_set1_pd((double)m_n);
    __m128d missing = _mm_setzero_pd();
    const DoubleValue* in = m_x + block;
    const DoubleValue* out = in - m_n;
    double* copy = m_copy ? m_copy + block : nullptr;
    // Each bar's (S1, S2), when the spreads are worked out apart.
    double firsts[kApart ? kBlock : 1], seconds[kApart ? kBlock : 1], cells[kBlock];
    for (int k = 0; k < count; k += 2) {
      PrefetchRead(in + k);
      PrefetchWrite(m_out + block + k);
      __m128d x = _mm_loadh_pd(_mm_load_sd(&in[k].m_dValue), &in[k + 1].m_dValue);
      if (copy) {
        PrefetchWrite(copy + k);
        _mm_storeu_pd(copy + k, x);
      }
      __m128d o = _mm_loadh_pd(_mm_load_sd(&out[k].m_dValue), &out[k + 1].m_dValue);
      missing = _mm_or_pd(missing, _mm_cmpeq_pd(x, none));
      // (d, d * d) coming in and (-d, -d * d) going out, as Add gives them
      // (-1 * d is -d; a NaN makes the sums NaN, and the block is taken
      // again).
      __m128d d = _mm_sub_pd(x, centre), e = _mm_sub_pd(o, centre);
      __m128d dd = _mm_mul_pd(d, d), y = _mm_xor_pd(e, sign);
      __m128d ye = _mm_mul_pd(y, e);
      AddPair(sum, error, _mm_unpacklo_pd(d, dd));
      AddPair(sum, error, _mm_unpacklo_pd(y, ye));
      __m128d v0 = _mm_add_pd(sum, error);
      AddPair(sum, error, _mm_unpackhi_pd(d, dd));
      AddPair(sum, error, _mm_unpackhi_pd(y, ye));
      __m128d v1 = _mm_add_pd(sum, error);
      if constexpr (kApart) {
        _mm_storeu_pd(firsts + k, _mm_unpacklo_pd(v0, v1));
        _mm_storeu_pd(seconds + k, _mm_unpackhi_pd(v0, v1));
      } else if (!TwoSpreads<kind>(_mm_unpacklo_pd(v0, v1), _mm_unpackhi_pd(v0, v1), c, cells + k)) {
        return false;
      }
    }
    if (_mm_movemask_pd(missing) != 0) return false;
#if defined(__x86_64__)
    if constexpr (kApart)
      if (!FullSpreadsAvx512<kind>(firsts, seconds, count, 0, c, cells)) return false;
#endif
    // The copy of the block's cells is made.
    return m_copied = FinishBlock(block, count, cells, sum, error, m_n);
  }

  // The spreads of the bars from `from` on (before count, an even number)
  // of a block whose windows are full (c cells each), from their sums,
  // two to a register; false where a window cancels.
  template <Spread kind>
  static __attribute__((always_inline)) bool FullSpreads(const double* firsts, const double* seconds, int count,
                                                         int from, __m128d c, double* cells) {
    for (int k = from; k < count; k += 2)
      if (!TwoSpreads<kind>(_mm_loadu_pd(firsts + k), _mm_loadu_pd(seconds + k), c, cells + k)) return false;
    return true;
  }

#if defined(__x86_64__)
  // The spreads of eight bars of a block whose windows are full (c cells
  // each) in one register: TwoSpreads's operations (a window of c >= 2
  // cells always has a spread); false where a window cancels.
  template <Spread kind>
  static __attribute__((target("avx512f"), always_inline)) bool EightSpreads(const double* firsts,
                                                                             const double* seconds, __m128d c,
                                                                             double* cells) {
    const __m512d n = _mm512_set1_pd(_mm_cvtsd_f64(c)), one = _mm512_set1_pd(1), none = _mm512_set1_pd(kNoValue);
    const __m512d zero = _mm512_setzero_pd(), digits = _mm512_set1_pd(1e-4);
    const __m512d f = _mm512_loadu_pd(firsts), sq = _mm512_loadu_pd(seconds);
    const __m512d squared = _mm512_sub_pd(sq, _mm512_div_pd(_mm512_mul_pd(f, f), n));
    if (_mm512_cmp_pd_mask(squared, _mm512_mul_pd(digits, sq), _CMP_GT_OS) != 0xff) return false;
    __m512d value = squared;
    if (kind == Spread::Sample || kind == Spread::SampleRoot) value = _mm512_div_pd(squared, _mm512_sub_pd(n, one));
    if (kind == Spread::Population || kind == Spread::PopulationRoot) value = _mm512_div_pd(squared, n);
    // (All lanes through the masked form: GCC 12 takes the unmasked one's
    // source of the lanes left out as unset.)
    if (kind == Spread::SampleRoot || kind == Spread::PopulationRoot) value = _mm512_mask_sqrt_pd(value, 0xff, value);
    const __mmask8 number = _mm512_cmp_pd_mask(_mm512_sub_pd(value, value), zero, _CMP_EQ_OQ);
    _mm512_storeu_pd(cells, _mm512_mask_blend_pd(number, none, value));
    return true;
  }

  // FullSpreads from bar `from` on, eight bars to a register, then two.
  template <Spread kind>
  static __attribute__((target("avx512f"))) bool FullSpreadsAvx512(const double* firsts, const double* seconds,
                                                                   int count, int from, __m128d c, double* cells) {
    const LeavingWideLoop leaving;
    int k = from;
    for (; k + 8 <= count; k += 8)
      if (!EightSpreads<kind>(firsts + k, seconds + k, c, cells + k)) return false;
    return FullSpreads<kind>(firsts, seconds, count, k, c, cells);
  }
#endif

  // TwoSpreads and FullBlock of the spread's kind.
  __attribute__((always_inline)) bool TwoSpreadsOfKind(__m128d f, __m128d sq, __m128d c, double* cells) {
    switch (m_kind) {
      case Spread::Sample:
        return TwoSpreads<Spread::Sample>(f, sq, c, cells);
      case Spread::SampleRoot:
        return TwoSpreads<Spread::SampleRoot>(f, sq, c, cells);
      case Spread::Population:
        return TwoSpreads<Spread::Population>(f, sq, c, cells);
      case Spread::PopulationRoot:
        return TwoSpreads<Spread::PopulationRoot>(f, sq, c, cells);
      default:
        return TwoSpreads<Spread::SquaredDeviations>(f, sq, c, cells);
    }
  }
  __attribute__((always_inline)) bool FullBlockOfKind(long long block, int count) {
    switch (m_kind) {
      case Spread::Sample:
        return FullBlock<Spread::Sample>(block, count);
      case Spread::SampleRoot:
        return FullBlock<Spread::SampleRoot>(block, count);
      case Spread::Population:
        return FullBlock<Spread::Population>(block, count);
      case Spread::PopulationRoot:
        return FullBlock<Spread::PopulationRoot>(block, count);
      default:
        return FullBlock<Spread::SquaredDeviations>(block, count);
    }
  }

  // The block with paired sums; false, with the state and cells to be
  // taken again, where a window cancels. Each two bars' spreads are worked
  // out as soon as their sums are, beside the chain of the next sums.
  __attribute__((always_inline)) bool PairedBlock(long long block, int count) {
    if (block > m_first && m_state.valid == m_n && m_n >= 2 && count % 2 == 0 && FullBlockOfKind(block, count))
      return true;
    __m128d sum = _mm_set_pd(m_state.s2.sum, m_state.s1.sum);
    __m128d error = _mm_set_pd(m_state.s2.error, m_state.s1.error);
    long long valid = m_state.valid;
    double cells[kBlock];
    int k = 0;
    for (; k + 2 <= count; k += 2) {
      const long long i = block + k;
      PrefetchRead(m_x + i);
      PrefetchWrite(m_out + i);
      if (m_copy) PrefetchWrite(m_copy + i);
      __m128d v0 = PairedStep(i, sum, error, valid);
      const double c0 = (double)valid;
      __m128d v1 = PairedStep(i + 1, sum, error, valid);
      const double c1 = (double)valid;
      const __m128d f = _mm_unpacklo_pd(v0, v1), sq = _mm_unpackhi_pd(v0, v1), c = _mm_set_pd(c1, c0);
      if (!TwoSpreadsOfKind(f, sq, c, cells + k)) return false;
    }
    if (k < count) {
      double sums[2];
      _mm_storeu_pd(sums, PairedStep(block + k, sum, error, valid));
      if (valid < 2) {
        cells[k] = kNoValue;
      } else {
        double squared = sums[1] - sums[0] * sums[0] / (double)valid;
        if (!(squared > 1e-4 * sums[1])) return false;
        cells[k] = NumberOrNone(FinalSpread(m_kind, squared, valid));
      }
    }
    return FinishBlock(block, count, cells, sum, error, valid);
  }
#else
  bool Paired(long long, int) { return false; }
#endif

  const DoubleValue* m_x;
  const int m_length, m_n;
  const long long m_first;
  const Spread m_kind;
  Cell* m_out;
  double* m_copy = nullptr;
  bool m_copied = false;  // the block's cells are in m_copy
  double m_centre = 0;
  State m_state;
};

// A spread call's series argument and period, evaluated: false when the
// call gives no series (result set).
bool SpreadArguments(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                     Argument& data, int& n) {
  if (IsEmptyCall(args)) {
    FailCall(result, status);
    return false;
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  SetResult(result, kNoValue);
  if (!formula || !ctx || !dataNode || !periodNode) return false;
  Argument period;
  period.Evaluate(formula, periodNode, ctx);
  n = TruncToInt(period.value);
  if (!SourceWithBars(formula, ctx) || n <= 0) return false;
  data.Evaluate(formula, dataNode, ctx);
  return data.value != kNoValue && data.IsSeries();
}

// The first bar with a spread: STD starts n - 1 bars after the first cell
// with a value, the others at bar n - 1.
long long FirstSpreadBar(const Argument& data, int n, Spread kind) {
  long long first = (long long)n - 1;
  if (kind == Spread::SampleRoot) first += FirstValidIndex(data.Cells(), data.Length());
  return first;
}

// Every cell is written once: no value before the first window, then each
// window's spread.
template <typename Cell>
void MovingSpreadCells(const Argument& data, int n, Spread kind, Cell* out, double* copy = nullptr) {
  const int length = data.Length();
  const long long first = FirstSpreadBar(data, n, kind);
  for (long long i = 0; i < first && i < length; i++) Store(&out[i], kNoValue);
  MovingSpread<Cell>(data.Cells(), length, n, first, kind, out).Run(copy);
}

DoubleValue* SpreadSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                          Spread kind) {
  Argument data;
  int n = 0;
  if (!SpreadArguments(result, formula, args, ctx, status, data, n)) return result;
  const int length = data.Length();
  const DoubleValue* x = data.Cells();
  const long long first = FirstSpreadBar(data, n, kind);
  if (kind != Spread::MeanDeviation) {
    DoubleValue* out = ctx->TakeResultSeries(length);
    if (!out) return SetResult(result, kNoValue);
    MovingSpreadCells(data, n, kind, out);
    VouchForCells(ctx);
    return SetResult(result, kSeriesMarker);
  }
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  for (long long i = first; i < length; i++) {
    // The mean deviation of a bar that has no value of its own stays empty.
    if (kind == Spread::MeanDeviation && !HasValue(x[i].m_dValue)) continue;
    out[i].m_dValue = WindowSpread(x, (int)(i - n + 1), (int)i, kind);
  }
  return SetResult(result, kSeriesMarker);
}

enum class LineValue { Forecast, Slope };

// The least-squares line through the valid cells of x[first..last], with
// each cell at its bar index: its slope, or its value at bar `at`. The sums
// are taken relative to bar `at`, so large indices add no cancellation.
// kNoValue with fewer than two valid cells.
double FittedLine(const DoubleValue* x, int first, int last, int at, LineValue which) {
  double sy = 0, sx = 0, sxy = 0, sxx = 0, k = 0;
  for (int j = first; j <= last; j++) {
    double y = x[j].m_dValue;
    if (!HasValue(y)) continue;
    double offset = (double)j - at;
    sy += y;
    sx += offset;
    sxy += offset * y;
    sxx += offset * offset;
    k += 1;
  }
  if (k < 2) return kNoValue;
  const double denominator = k * sxx - sx * sx;
  if (denominator == 0) return kNoValue;
  const double slope = (k * sxy - sx * sy) / denominator;
  if (which == LineValue::Slope) return slope;
  // The line's value at offset 0: (Sy - b * Sx) / k.
  return (sy - slope * sx) / k;
}

DoubleValue* LineSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                        LineValue which) {
  Argument data, period;
  if (!EvaluatePair(data, period, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries() && !period.IsSeries()) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, std::max(data.Length(), period.Length()));
  if (!out) return SetResult(result, kNoValue);
  if (data.IsSeries() && period.IsSeries()) {
    const int length = std::min(data.Length(), period.Length());
    for (int i = FirstValidIndex(period.Cells(), length); i < length; i++) {
      double p = period.At(i);
      int whole = HasValue(p) ? TruncToInt(p) : 1;
      int m = (whole >= 2 ? whole : 1) - 1;
      if (m == 0 || i - m < 0) continue;
      out[i].m_dValue = FittedLine(data.Cells(), i - m, i, i, which);
    }
    return SetResult(result, kSeriesMarker);
  }
  // One series is the data, the other argument's number the window.
  const Argument& series = data.IsSeries() ? data : period;
  double window = data.IsSeries() ? period.value : data.value;
  if (!HasValue(window) || window == kSeriesMarker) return SetResult(result, kSeriesMarker);
  // A line through one bar has no slope: N of 1 or less gives no value.
  if (!(window >= 2)) return SetResult(result, kSeriesMarker);
  const double m = window - 1;
  const int length = series.Length();
  if (!(m < length)) return SetResult(result, kSeriesMarker);
  for (long long i = (long long)(FirstValidIndex(series.Cells(), length) + m); i < length; i++)
    out[i].m_dValue = FittedLine(series.Cells(), (int)(i - (long long)m), (int)i, (int)i, which);
  return SetResult(result, kSeriesMarker);
}

}  // namespace

bool CalcSpreadCells(FunctionHandler handler, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                     PlainCells& cells, int& length, PlainCells* input) {
  const Spread kind = handler == DevsqFunction  ? Spread::SquaredDeviations
                      : handler == VarFunction  ? Spread::Sample
                      : handler == VarpFunction ? Spread::Population
                      : handler == StdFunction  ? Spread::SampleRoot
                      : handler == StdpFunction ? Spread::PopulationRoot
                                                : Spread::MeanDeviation;
  if (kind == Spread::MeanDeviation) return false;
  DoubleValue result;
  int status = -1, n = 0;
  Argument data;
  // Without cells the call gives no series (no array of 0 cells is made).
  if (!SpreadArguments(&result, formula, args, ctx, &status, data, n) || data.Length() <= 0) return false;
  length = data.Length();
  cells = NewPlainCells((size_t)length);
  if (input) *input = NewPlainCells((size_t)length);
  MovingSpreadCells(data, n, kind, cells.get(), input ? input->get() : nullptr);
  return true;
}

FORMULA_HANDLER(AvedevFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::MeanDeviation); }
FORMULA_HANDLER(DevsqFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::SquaredDeviations); }
FORMULA_HANDLER(VarFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::Sample); }
FORMULA_HANDLER(VarpFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::Population); }
FORMULA_HANDLER(StdFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::SampleRoot); }
FORMULA_HANDLER(StdpFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::PopulationRoot); }
FORMULA_HANDLER(ForcastFunction) { return LineSeries(result, formula, args, ctx, status, LineValue::Forecast); }
FORMULA_HANDLER(SlopeFunction) { return LineSeries(result, formula, args, ctx, status, LineValue::Slope); }
