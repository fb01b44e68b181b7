// The moving averages MA, EMA, SMA and DMA. Every one computes the whole
// series; EMA, SMA and DMA leave their last running value in the context's
// scratch value.
#include <algorithm>
#include <cstring>
#include <memory>

#include "formulary/engine/BuiltinSupport.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/Recurrences.h"
#include "formulary/engine/SeriesCells.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

DoubleValue* Result(DoubleValue* result, double value) { return SetResult(result, value); }

bool HasBars(CExpression* formula, CalcContext* ctx) { return SourceWithBars(formula, ctx) != nullptr; }

// The mean of the valid cells of values[first..last] over divisor; no value
// when none is valid or the sum overflows.
inline double WindowMean(const DoubleValue* values, int first, int last, double divisor) {
  double sum = 0;
  bool any = false;
  for (int j = first; j <= last; j++) {
    if (values[j].m_dValue == kNoValue) continue;
    sum += values[j].m_dValue;
    any = true;
  }
  return any ? NumberOrNone(sum / divisor) : kNoValue;
}

// WindowMean of the four windows of `cells` cells that start at bars first
// to first + 3, into out[0..3]. The four sums run side by side, each adding
// its cells in bar order as WindowMean does; a missing cell adds 0, which
// leaves a sum exactly as it was (a sum that starts at +0 is never -0).
inline void FourWindowMeans(const DoubleValue* values, int first, int cells, double divisor, DoubleValue* out) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  bool a0 = false, a1 = false, a2 = false, a3 = false;
  auto add = [](double& sum, bool& any, double x) {
    bool valid = x != kNoValue;
    sum += valid ? x : 0.0;
    any = any || valid;
  };
  for (const DoubleValue *at = values + first, *end = at + cells; at < end; at++) {
    add(s0, a0, at[0].m_dValue);
    add(s1, a1, at[1].m_dValue);
    add(s2, a2, at[2].m_dValue);
    add(s3, a3, at[3].m_dValue);
  }
  PutCell(&out[0], a0 ? NumberOrNone(s0 / divisor) : kNoValue);
  PutCell(&out[1], a1 ? NumberOrNone(s1 / divisor) : kNoValue);
  PutCell(&out[2], a2 ? NumberOrNone(s2 / divisor) : kNoValue);
  PutCell(&out[3], a3 ? NumberOrNone(s3 / divisor) : kNoValue);
}

// Bars of one block of BlockMeans, and its longest window.
constexpr int kMeanBlock = 1024;
constexpr int kMaxBlockWindow = 256;
// Windows of this many cells or more are summed four to a register where
// the processor has AVX2, also where some cells are missing; shorter ones
// gain nothing by it there, unless it has AVX-512 too (eight to a
// register, thirty-two windows at a time). Where every window of a block
// has a value, the means of a lot go straight into the cells, which gains
// at every length.
constexpr int kLongWindow = 8;

#if defined(__x86_64__)
// CopyPlain eight or four cells a step, as many as fit in count; how many.
// A missing cell among them sets missing.
int CopyPlainEights(const DoubleValue* in, int count, double* plain, const DoubleValue* written, bool& missing);
int CopyPlainFours(const DoubleValue* in, int count, double* plain, const DoubleValue* written, bool& missing);
#endif

#if defined(__SSE2__)

// Copies count cells of `in` into plain, a missing cell as 0; whether
// every cell had a value. The lines of as many cells from `written` on are
// asked for meanwhile, to be written.
__attribute__((always_inline)) inline bool CopyPlain(const DoubleValue* in, int count, double* plain,
                                                     const DoubleValue* written) {
  const __m128d none = _mm_set1_pd(kNoValue);
  __m128d missing = _mm_setzero_pd();
  int k = 0;
  bool wideMissing = false;
#if defined(__x86_64__)
  if (HasAvx512()) {
    k = CopyPlainEights(in, count, plain, written, wideMissing);
  } else if (HasAvx2()) {
    k = CopyPlainFours(in, count, plain, written, wideMissing);
  }
#endif
  for (; k + 2 <= count; k += 2) {
    PrefetchRead(in + k);
    __builtin_prefetch(written + k, 1, 3);
    __m128d x = LoadPair(in + k);
    __m128d absent = _mm_cmpeq_pd(x, none);
    missing = _mm_or_pd(missing, absent);
    _mm_storeu_pd(plain + k, _mm_andnot_pd(absent, x));
  }
  bool whole = !wideMissing && _mm_movemask_pd(missing) == 0;
  for (; k < count; k++) {
    double x = in[k].m_dValue;
    whole = whole && x != kNoValue;
    plain[k] = x != kNoValue ? x : 0.0;
  }
  return whole;
}

// Writes the two means of m into cells at[0] and at[1], a mean that is not
// a number as no value (NumberOrNone); false, and nothing written, when
// either cell carries a block.
__attribute__((always_inline)) inline bool PutPair(DoubleValue* at, __m128d m) {
  if (at[0].m_pAttached || at[1].m_pAttached) return false;
  __m128d number = _mm_cmpeq_pd(_mm_sub_pd(m, m), _mm_setzero_pd());
  __m128d cells = _mm_or_pd(_mm_and_pd(number, m), _mm_andnot_pd(number, _mm_set1_pd(kNoValue)));
  _mm_storel_pd(&at[0].m_dValue, cells);
  _mm_storeh_pd(&at[1].m_dValue, cells);
  return true;
}
#endif

#if defined(__x86_64__)
// The means over divisor of the windows of `cells` cells that start at
// plain[0] to plain[count - 1] for count a multiple of 16, into means:
// sixteen sums side by side, each adding its cells in bar order as the
// two-to-a-register sums do, so every mean has the same bits.
// The sixteen means of one lot, four to each of lots[0..3].
__attribute__((target("avx2"), always_inline)) inline void SixteenMeans(const double* plain, int cells, __m256d by,
                                                                        __m256d lots[4]) {
  __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd(), c = _mm256_setzero_pd(), d = _mm256_setzero_pd();
  for (const double *cell = plain, *end = cell + cells; cell < end; cell++) {
    a = _mm256_add_pd(a, _mm256_loadu_pd(cell));
    b = _mm256_add_pd(b, _mm256_loadu_pd(cell + 4));
    c = _mm256_add_pd(c, _mm256_loadu_pd(cell + 8));
    d = _mm256_add_pd(d, _mm256_loadu_pd(cell + 12));
  }
  lots[0] = _mm256_div_pd(a, by);
  lots[1] = _mm256_div_pd(b, by);
  lots[2] = _mm256_div_pd(c, by);
  lots[3] = _mm256_div_pd(d, by);
}

__attribute__((target("avx2"))) void SixteenWindowMeans(const double* plain, int count, int cells, double divisor,
                                                        double* means) {
  const LeavingWideLoop leaving;
  const __m256d by = _mm256_set1_pd(divisor);
  for (int k = 0; k < count; k += 16) {
    __m256d lots[4];
    SixteenMeans(plain + k, cells, by, lots);
    for (int q = 0; q < 4; q++) _mm256_storeu_pd(means + k + 4 * q, lots[q]);
  }
}

// Four means (of windows that all have a valid cell) into the cells at
// `at`, as PutCell(NumberOrNone(mean)) writes them, the pointers left
// null. False, and nothing written, where one of the cells carries a block.
__attribute__((target("avx2"), always_inline)) inline bool PutFourMeans(DoubleValue* at, __m256d m) {
  if (!FourCarryNoBlock(at)) return false;
  const __m256d number = _mm256_cmp_pd(_mm256_sub_pd(m, m), _mm256_setzero_pd(), _CMP_EQ_OQ);
  StoreFourCells(at, _mm256_blendv_pd(_mm256_set1_pd(kNoValue), m, number));
  return true;
}

// SixteenWindowMeans of one lot of sixteen windows that all have a valid
// cell, written into the cells at `at` while the sums are in their
// registers; the means of each four cells that carry a block are stored in
// means instead. The input from `ahead` on is asked for meanwhile. Which
// fours were left, a bit each.
__attribute__((target("avx2"))) unsigned SixteenMeansIntoCells(const double* plain, int cells, double divisor,
                                                               DoubleValue* at, const DoubleValue* ahead,
                                                               double* means) {
  const LeavingWideLoop leaving;
  __m256d lots[4];
  SixteenMeans(plain, cells, _mm256_set1_pd(divisor), lots);
  unsigned left = 0;
  for (int q = 0; q < 4; q++) {
    __builtin_prefetch(ahead + 4 * q, 0, 3);
    if (PutFourMeans(at + 4 * q, lots[q])) continue;
    _mm256_storeu_pd(means + 4 * q, lots[q]);
    left |= 1u << q;
  }
  return left;
}

// SixteenWindowMeans thirty-two windows at a time (count a multiple of 32),
// eight sums to a register.
// The thirty-two means of one lot, eight to each of lots[0..3].
__attribute__((target("avx512f"), always_inline)) inline void ThirtyTwoMeans(const double* plain, int cells, __m512d by,
                                                                             __m512d lots[4]) {
  __m512d a = _mm512_setzero_pd(), b = _mm512_setzero_pd(), c = _mm512_setzero_pd(), d = _mm512_setzero_pd();
  for (const double *cell = plain, *end = cell + cells; cell < end; cell++) {
    a = _mm512_add_pd(a, _mm512_loadu_pd(cell));
    b = _mm512_add_pd(b, _mm512_loadu_pd(cell + 8));
    c = _mm512_add_pd(c, _mm512_loadu_pd(cell + 16));
    d = _mm512_add_pd(d, _mm512_loadu_pd(cell + 24));
  }
  lots[0] = _mm512_div_pd(a, by);
  lots[1] = _mm512_div_pd(b, by);
  lots[2] = _mm512_div_pd(c, by);
  lots[3] = _mm512_div_pd(d, by);
}

__attribute__((target("avx512f"))) void ThirtyTwoWindowMeans(const double* plain, int count, int cells, double divisor,
                                                             double* means) {
  const LeavingWideLoop leaving;
  const __m512d by = _mm512_set1_pd(divisor);
  for (int k = 0; k < count; k += 32) {
    __m512d lots[4];
    ThirtyTwoMeans(plain + k, cells, by, lots);
    for (int q = 0; q < 4; q++) _mm512_storeu_pd(means + k + 8 * q, lots[q]);
  }
}

// Eight means (of windows that all have a valid cell) into the cells at
// `at`, as PutCell(NumberOrNone(mean)) writes them: four cells to a
// register, the pointers left null. False, and nothing written, where one
// of the cells carries a block.
__attribute__((target("avx512f"), always_inline)) inline bool PutEightMeans(DoubleValue* at, __m512d m) {
  if (!EightCarryNoBlock(at)) return false;
  const __mmask8 number = _mm512_cmp_pd_mask(_mm512_sub_pd(m, m), _mm512_setzero_pd(), _CMP_EQ_OQ);
  StoreEightCells(at, _mm512_mask_blend_pd(number, _mm512_set1_pd(kNoValue), m));
  return true;
}

// SixteenMeansIntoCells thirty-two windows at a time, eight sums to a
// register: which fours were left, a bit each (two for each eight).
__attribute__((target("avx512f"))) unsigned ThirtyTwoMeansIntoCells(const double* plain, int cells, double divisor,
                                                                    DoubleValue* at, const DoubleValue* ahead,
                                                                    double* means) {
  const LeavingWideLoop leaving;
  __m512d lots[4];
  ThirtyTwoMeans(plain, cells, _mm512_set1_pd(divisor), lots);
  unsigned left = 0;
  for (int q = 0; q < 4; q++) {
    __builtin_prefetch(ahead + 8 * q, 0, 3);
    __builtin_prefetch(ahead + 8 * q + 4, 0, 3);
    if (PutEightMeans(at + 8 * q, lots[q])) continue;
    _mm512_storeu_pd(means + 8 * q, lots[q]);
    left |= 3u << (2 * q);
  }
  return left;
}

__attribute__((target("avx2"))) int CopyPlainFours(const DoubleValue* in, int count, double* plain,
                                                   const DoubleValue* written, bool& missing) {
  const LeavingWideLoop leaving;
  const __m256d none = _mm256_set1_pd(kNoValue);
  __m256d absent = _mm256_setzero_pd();
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    PrefetchRead(in + k);
    __builtin_prefetch(written + k, 1, 3);
    // (v0, p0, v1, p1) and (v2, p2, v3, p3) give (v0, v2, v1, v3), then in order.
    __m256d x = _mm256_permute4x64_pd(
        _mm256_unpacklo_pd(_mm256_loadu_pd(&in[k].m_dValue), _mm256_loadu_pd(&in[k + 2].m_dValue)), 0xd8);
    __m256d here = _mm256_cmp_pd(x, none, _CMP_EQ_OQ);
    absent = _mm256_or_pd(absent, here);
    _mm256_storeu_pd(plain + k, _mm256_andnot_pd(here, x));
  }
  missing = missing || !_mm256_testz_pd(absent, absent);
  return k;
}

__attribute__((target("avx512f"))) int CopyPlainEights(const DoubleValue* in, int count, double* plain,
                                                       const DoubleValue* written, bool& missing) {
  const LeavingWideLoop leaving;
  const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
  const __m512d none = _mm512_set1_pd(kNoValue);
  __mmask8 absent = 0;
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    PrefetchRead(in + k);
    PrefetchRead(in + k + 4);
    __builtin_prefetch(written + k, 1, 3);
    __builtin_prefetch(written + k + 4, 1, 3);
    __m512d x = _mm512_permutex2var_pd(_mm512_loadu_pd(&in[k].m_dValue), even, _mm512_loadu_pd(&in[k + 4].m_dValue));
    __mmask8 here = _mm512_cmp_pd_mask(x, none, _CMP_EQ_OQ);
    absent |= here;
    _mm512_storeu_pd(plain + k, _mm512_maskz_mov_pd((__mmask8)~here, x));
  }
  missing = missing || absent != 0;
  return k;
}
#endif

// The means of the windows of `cells` cells (at most kMaxBlockWindow) that
// end at bars from to to - 1, each wholly inside the series, written into
// out through PutCell; a window without a valid cell has no value. Each
// block's cells are first copied into a plain array (a missing cell as 0,
// which leaves a sum exactly as it was, see FourWindowMeans), with a running
// count of valid cells where a cell is missing; every window is then summed
// in bar order as WindowMean does, two windows to a vector register.
__attribute__((always_inline)) inline void BlockMeansIn(const DoubleValue* values, int from, int to, int cells,
                                                        double divisor, DoubleValue* out) {
  double plain[kMeanBlock + kMaxBlockWindow];
  int valid[kMeanBlock + kMaxBlockWindow + 1];  // valid[k]: cells with a value in plain[0, k)
  for (int block = from; block < to; block += kMeanBlock) {
    const int count = std::min(kMeanBlock, to - block);
    const DoubleValue* in = values + block - (cells - 1);
    const int span = count + cells - 1;
#if defined(__SSE2__)
    // Every window of a block without a missing cell has a value. The
    // block's cells are asked for while its data are read, and the next
    // block's data while its cells are written: the passes go on from one
    // block to the next without waiting for their first lines.
    const bool whole = CopyPlain(in, span, plain, out + block);
#else
    const bool whole = false;
    for (int k = 0; k < span; k++) plain[k] = in[k].m_dValue != kNoValue ? in[k].m_dValue : 0.0;
#endif
    if (!whole) {
      valid[0] = 0;
      for (int k = 0; k < span; k++) valid[k + 1] = valid[k] + (in[k].m_dValue != kNoValue);
    }
    DoubleValue* at = out + block;
    auto put = [&](int k, double mean) {
      PutCell(&at[k], whole || valid[k + cells] > valid[k] ? NumberOrNone(mean) : kNoValue);
    };
    int k = 0;
#if defined(__x86_64__)
    if (HasAvx2() && (whole || cells >= kLongWindow || HasAvx512())) {
      // Thirty-two or sixteen means at a time, each lot written before the
      // next is summed, so the writes to memory go on beside the sums.
      double means[32];
      const int sixteens = count / 16 * 16;
      while (k < sixteens) {
        const int lot = HasAvx512() && k + 32 <= sixteens ? 32 : 16;
        if (whole) {
          // The means go straight into the cells; those of cells that
          // carry a block come back, for PutCell.
          const DoubleValue* ahead = in + kMeanBlock + k;
          const unsigned left = lot == 32 ? ThirtyTwoMeansIntoCells(plain + k, cells, divisor, at + k, ahead, means)
                                          : SixteenMeansIntoCells(plain + k, cells, divisor, at + k, ahead, means);
          for (int q = 0; left && q < lot; q++)
            if (left & (1u << (q / 4))) put(k + q, means[q]);
          k += lot;
          continue;
        }
        if (lot == 32) {
          ThirtyTwoWindowMeans(plain + k, 32, cells, divisor, means);
        } else {
          SixteenWindowMeans(plain + k, 16, cells, divisor, means);
        }
        for (int q = 0; q < lot; q += 2, k += 2) {
          __builtin_prefetch(in + kMeanBlock + k, 0, 3);
          if (whole && PutPair(at + k, _mm_loadu_pd(means + q))) continue;
          put(k, means[q]);
          put(k + 1, means[q + 1]);
        }
      }
    }
#endif
#if defined(__SSE2__)
    const __m128d by = _mm_set1_pd(divisor);
    for (; k + 4 <= count; k += 4) {
      __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
      for (const double *cell = plain + k, *end = cell + cells; cell < end; cell++) {
        low = _mm_add_pd(low, _mm_loadu_pd(cell));
        high = _mm_add_pd(high, _mm_loadu_pd(cell + 2));
      }
      __builtin_prefetch(in + kMeanBlock + k, 0, 3);
      low = _mm_div_pd(low, by);
      high = _mm_div_pd(high, by);
      if (whole && PutPair(at + k, low) && PutPair(at + k + 2, high)) continue;
      double means[4];
      _mm_storeu_pd(means, low);
      _mm_storeu_pd(means + 2, high);
      for (int q = 0; q < 4; q++) put(k + q, means[q]);
    }
#endif
    for (; k < count; k++) {
      double sum = 0;
      for (int j = 0; j < cells; j++) sum += plain[k + j];
      put(k, sum / divisor);
    }
  }
}

// BlockMeans in the three-operand AVX encoding where the processor has it
// (the same operations on the same registers, see HasAvx2).
#if defined(__x86_64__)
__attribute__((target("avx2"))) void BlockMeansAvx2(const DoubleValue* values, int from, int to, int cells,
                                                    double divisor, DoubleValue* out) {
  const LeavingWideLoop leaving;
  BlockMeansIn(values, from, to, cells, divisor, out);
}
#endif

void BlockMeans(const DoubleValue* values, int from, int to, int cells, double divisor, DoubleValue* out) {
#if defined(__x86_64__)
  if (HasAvx2()) return BlockMeansAvx2(values, from, to, cells, divisor, out);
#endif
  BlockMeansIn(values, from, to, cells, divisor, out);
}

}  // namespace

FORMULA_HANDLER(MaFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return Result(result, kNoValue);
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  if (!formula || !ctx || !dataNode || !periodNode || !HasBars(formula, ctx)) return Result(result, kNoValue);
  CalcContext dataCtx, periodCtx;
  dataCtx.InitFrom(ctx);
  periodCtx.InitFrom(ctx);
  double dataValue = formula->Calc(dataNode, &dataCtx);
  double periodValue = formula->Calc(periodNode, &periodCtx);
  bool dataSeries = dataCtx.HasSeries(), periodSeries = periodCtx.HasSeries();
  if (!dataSeries && !periodSeries) return Result(result, kNoValue);
  int length = std::max(dataSeries ? dataCtx.length : 0, periodSeries ? periodCtx.length : 0);
  if (dataSeries && periodSeries) {
    DoubleValue* out = StartResultSeries(ctx, length);
    if (!out) return Result(result, kNoValue);
    const DoubleValue* x = dataCtx.series;
    const DoubleValue* n = periodCtx.series;
    int common = std::min(dataCtx.length, periodCtx.length);
    for (int i = FirstValidIndex(n, common); i < common; i++) {
      int period = n[i].m_dValue != kNoValue ? (int)n[i].m_dValue : 1;
      if (period <= 1) {
        out[i].m_dValue = x[i].m_dValue;
        continue;
      }
      int first = i - (period - 1);
      if (first >= 0) out[i].m_dValue = WindowMean(x, first, i, period);
    }
    VouchForCells(ctx);
    return Result(result, kSeriesMarker);
  }
  // One series is the data, the other argument's value the period, in either order.
  const CalcContext& series = dataSeries ? dataCtx : periodCtx;
  double period = dataSeries ? periodValue : dataValue;
  double width = std::max(period, 1.0) - 1;
  if (period == kSeriesMarker || period == kNoValue || !(width < series.length)) {
    if (!StartResultSeries(ctx, length)) return Result(result, kNoValue);
    return Result(result, kSeriesMarker);
  }
  // Every cell is written once: no value up to the first whole window.
  DoubleValue* out = ctx->TakeResultSeries(length);
  if (!out) return Result(result, kNoValue);
  const DoubleValue* values = series.series;
  int start = FirstValidIndex(values, series.length);
  int firstMean = (int)(start + width);
  for (int i = 0; i < firstMean && i < length; i++) PutCell(&out[i], kNoValue);
  if (width > 0 && width < kMaxBlockWindow && width == (int)width) {
    BlockMeans(values, firstMean, length, (int)width + 1, width + 1, out);
    VouchForCells(ctx);
    return Result(result, kSeriesMarker);
  }
  for (int i = firstMean; i < length; i++) {
    int first = (int)(i - width);
    if (width == 0 || first < 0) {
      PutCell(&out[i], width == 0 ? values[i].m_dValue : kNoValue);
      continue;
    }
    // Four bars at a time while their windows are as long.
    if (i + 3 < length && (int)(i + 3 - width) == first + 3) {
      FourWindowMeans(values, first, i - first + 1, width + 1, out + i);
      i += 3;
      continue;
    }
    PutCell(&out[i], WindowMean(values, first, i, width + 1));
  }
  VouchForCells(ctx);
  return Result(result, kSeriesMarker);
}

bool PrepareEma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status) {
  if (!args || args->Count() == 0) {
    *status = 0;
    Result(result, kNoValue);
    return false;
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  Result(result, kNoValue);
  if (!formula || !ctx || !dataNode || !periodNode) return false;
  CalcContext periodCtx;
  periodCtx.InitFrom(ctx);
  int period = TruncToInt(formula->Calc(periodNode, &periodCtx));
  if (!HasBars(formula, ctx) || period <= 0) return false;
  recurrence.data.Evaluate(formula, dataNode, ctx);
  if (recurrence.data.value == kNoValue || !recurrence.data.IsSeries()) return false;
  recurrence.cells = recurrence.data.Cells();
  recurrence.length = recurrence.data.Length();
  recurrence.keep = (double)period - 1;
  recurrence.weight = 2;
  recurrence.divisor = (double)period + 1;
  return true;
}

bool PrepareSma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status) {
  if (IsEmptyCall(args)) {
    FailCall(result, status);
    return false;
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  nodElement* weightNode = args->Item(2);
  Result(result, kNoValue);
  if (!formula || !ctx || !dataNode || !periodNode || !weightNode) return false;
  Argument period, weight;
  period.Evaluate(formula, periodNode, ctx);
  weight.Evaluate(formula, weightNode, ctx);
  int n = TruncToInt(period.value), m = TruncToInt(weight.value);
  if (!HasBars(formula, ctx) || n <= 0 || m <= 0 || m > n) return false;
  recurrence.data.Evaluate(formula, dataNode, ctx);
  if (recurrence.data.value == kNoValue || !recurrence.data.IsSeries()) return false;
  recurrence.cells = recurrence.data.Cells();
  recurrence.length = recurrence.data.Length();
  recurrence.keep = n - m;
  recurrence.weight = m;
  recurrence.divisor = n;
  return true;
}

void KeepAverage(CExpression* line, KeptAverage* kept) {
  DropKeptAverage(line);
  line->m_pKept = kept;
}

void DropKeptAverage(CExpression* line) {
  delete line->m_pKept;
  line->m_pKept = nullptr;
}

bool FindAverageOfLine(CExpression* line, CExpression*& follower, Recurrence& recurrence) {
  CExpression* parent = line ? line->m_pParent : nullptr;
  CMapVariabile* lines = parent ? parent->GetVariables() : nullptr;
  if (!lines) return false;
  int at = 0;
  CString name;
  for (; at < lines->GetOrderCount(); at++) {
    CValue* value = lines->GetOrderAt(at);
    if (value && value->IsStyle(VALUE_FORMULA) && static_cast<CExpValue*>(value)->GetExpression() == line) {
      name = lines->GetKeyByValue(value);
      break;
    }
  }
  for (int i = at + 1; i < lines->GetOrderCount(); i++) {
    CValue* value = lines->GetOrderAt(i);
    if (!value || !value->IsStyle(VALUE_FORMULA)) continue;
    CExpression* later = static_cast<CExpValue*>(value)->GetExpression();
    nodElement* root = later ? later->GetRoot() : nullptr;
    FunctionParam* param = root ? root->GetFunctionParam() : nullptr;
    FunctionHandler handler = param && param->m_pFunction ? param->m_pFunction->m_pHandler : nullptr;
    FunctionArgs* args = param ? param->m_pArgs : nullptr;
    if ((handler != EmaFunction && handler != SmaFunction) || !args) continue;
    const bool ema = handler == EmaFunction;
    if (args->Count() != (ema ? 2 : 3)) continue;
    nodElement* data = args->Item(0);
    LPCSTR text = data && data->code == NODE_IDENTIFIER ? data->GetText() : nullptr;
    if (!text || name.CompareNoCase(text) != 0) continue;
    double numbers[2] = {0, 0};
    bool written = true;
    for (int k = 1; k < args->Count(); k++) {
      nodElement* number = args->Item(k);
      written = written && number && number->code == NODE_CONSTANT;
      if (written) numbers[k - 1] = number->m_dValue;
    }
    if (!written) continue;
    if (ema) {
      int period = TruncToInt(numbers[0]);
      if (period <= 0) continue;
      recurrence.keep = (double)period - 1;
      recurrence.weight = 2;
      recurrence.divisor = (double)period + 1;
    } else {
      int n = TruncToInt(numbers[0]), m = TruncToInt(numbers[1]);
      if (n <= 0 || m <= 0 || m > n) continue;
      recurrence.keep = n - m;
      recurrence.weight = m;
      recurrence.divisor = n;
    }
    follower = later;
    return true;
  }
  return false;
}

namespace {

// The kept cells of this call (see KeptAverage), when they were made by
// the same recurrence over as many cells (whether its data reproduces them
// is checked as they are written); the kept cells are dropped.
std::unique_ptr<KeptAverage> TakeKept(CExpression* formula, FunctionArgs* args, const Recurrence& recurrence) {
  std::unique_ptr<KeptAverage> kept(formula ? formula->m_pKept : nullptr);
  if (!kept) return nullptr;
  formula->m_pKept = nullptr;
  const Recurrence& made = kept->recurrence;
  if (kept->call != args || made.keep != recurrence.keep || made.weight != recurrence.weight ||
      made.divisor != recurrence.divisor || kept->length != recurrence.length)
    return nullptr;
  return kept;
}

constexpr int kRunBlock = 512;

// The kept cells into out a block at a time, each block once the
// recurrence reproduces it over its data; false, the recurrence back at its
// start, at the first block it does not (the blocks before it written).
bool PutKept(Recurrence& recurrence, const KeptAverage& kept, DoubleValue* out) {
  const double running = recurrence.running;
  const bool started = recurrence.started;
  for (int block = 0; block < recurrence.length; block += kRunBlock) {
    const int count = std::min(kRunBlock, recurrence.length - block);
    if (!recurrence.Reproduces(block, block + count, kept.output.get())) {
      recurrence.running = running;
      recurrence.started = started;
      return false;
    }
    PutCells(out + block, kept.output.get() + block, count);
  }
  return true;
}

// The recurrence over its data into the context's result series, every
// cell written once (but where kept cells stop being reproduced); the last
// running value stays in the scratch value.
DoubleValue* RunRecurrence(Recurrence& recurrence, DoubleValue* result, CalcContext* ctx, CExpression* formula,
                           FunctionArgs* args) {
  const int length = recurrence.length;
  std::unique_ptr<KeptAverage> kept = TakeKept(formula, args, recurrence);
  DoubleValue* out = ctx->TakeResultSeries(length);
  if (!out) return Result(result, kNoValue);
  if (kept && PutKept(recurrence, *kept, out)) {
    VouchForCells(ctx);
    ctx->scratch.m_dValue = recurrence.running;
    return Result(result, kSeriesMarker);
  }
  constexpr int kBlock = kRunBlock;
  double cells[kBlock];
  for (int block = 0; block < length; block += kBlock) {
    const int count = std::min(kBlock, length - block);
    recurrence.Run(block, block + count, cells);
    PutCells(out + block, cells, count);
  }
  VouchForCells(ctx);
  ctx->scratch.m_dValue = recurrence.running;
  return Result(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(EmaFunction) {
  Recurrence recurrence;
  if (!PrepareEma(recurrence, result, formula, args, ctx, status)) return result;
  return RunRecurrence(recurrence, result, ctx, formula, args);
}

FORMULA_HANDLER(SmaFunction) {
  Recurrence recurrence;
  if (!PrepareSma(recurrence, result, formula, args, ctx, status)) return result;
  return RunRecurrence(recurrence, result, ctx, formula, args);
}

FORMULA_HANDLER(DmaFunction) {
  Argument data, weight;
  if (!EvaluatePair(data, weight, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries() && !weight.IsSeries()) return Result(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, std::max(data.Length(), weight.Length()));
  if (!out) return Result(result, kNoValue);
  bool first = true;
  double running = 0;
  auto step = [&](int i, double x, double a) {
    if (first) {
      running = x;
      first = false;
    }
    running = running * (1 - a) + x * a;
    out[i].m_dValue = running;
  };
  if (data.IsSeries() && weight.IsSeries()) {
    int common = std::min(data.Length(), weight.Length());
    for (int i = 0; i < common; i++) {
      double x = data.At(i), a = weight.At(i);
      if (HasValue(x) && HasValue(a)) step(i, x, a);
    }
  } else {
    // The series argument is the data, the other one's value the weight.
    const Argument& series = data.IsSeries() ? data : weight;
    double a = data.IsSeries() ? weight.value : data.value;
    if (a != kSeriesMarker)
      for (int i = 0; i < series.Length(); i++)
        if (HasValue(series.At(i))) step(i, series.At(i), a);
  }
  ctx->scratch.m_dValue = running;
  return Result(result, kSeriesMarker);
}
