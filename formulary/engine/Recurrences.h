#pragma once
// The running averages EMA and SMA as a recurrence y = (y * keep + x *
// weight) / divisor over the valid cells of their data: the first valid
// cell starts y and has no value itself, later valid cells get y, missing
// cells none. Shared by the functions and by arithmetic over them, which
// steps several recurrences side by side. Internal to the engine.
#include <algorithm>
#include <cstring>
#include <memory>

#include "formulary/engine/BuiltinSupport.h"
#include "formulary/engine/SeriesCells.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

struct Recurrence {
  Argument data;
  // The data's cells, kept when the data's series is handed on.
  const DoubleValue* cells = nullptr;
  int length = 0;
  double keep = 0, weight = 0, divisor = 1;
  // The running value and whether a valid cell started it.
  double running = 0;
  bool started = false;

  // Writes the cells of bars from to to - 1 of the data (see above) into
  // cells[0, to - from).
  void Run(int from, int to, double* cells) {
    Chain chain(*this);
    for (int i = from; i < to; i++) {
      PrefetchRead(this->cells + i);
      *cells++ = chain.Step(this->cells[i].m_dValue);
    }
    chain.Save(*this);
  }

  // Writes the cells of count plain data values into cells, as Run does.
  void RunPlain(const double* in, int count, double* cells) {
    Chain chain(*this);
    for (int k = 0; k < count; k++) cells[k] = chain.Step(in[k]);
    chain.Save(*this);
  }

  // Whether Run over bars from to to - 1 would write exactly made[from, to)
  // (made holds a cell for every bar; the one before `from` is read), bit
  // for bit; when it would, the state is left as Run leaves it. Where the
  // running value is the cell before, a stretch of bars is checked without
  // the chain of divisions: each bar's data has a value and its cell is a
  // number, the step from the cell before it (which is then the running
  // value), so every cell is checked on its own, four at a time. Elsewhere
  // the bars are run one by one.
  bool Reproduces(int from, int to, const double* made) {
    Chain chain(*this);
    int i = from;
    while (i < to) {
      if (chain.on && i > 0 && memcmp(&chain.y, &made[i - 1], sizeof(double)) == 0) {
        const int checked = CheckedSteps(i, to, made);
        i += checked;
        if (checked > 0) chain.y = made[i - 1];
      }
      // Where a step is not the one from the cell before: bar by bar.
      for (const int stop = std::min(to, i + 4); i < stop; i++) {
        const double cell = chain.Step(cells[i].m_dValue);
        if (memcmp(&cell, &made[i], sizeof(double)) != 0) return false;
      }
    }
    chain.Save(*this);
    return true;
  }

  // Run of two recurrences over bars from to to - 1, side by side in one
  // loop, so the divisions of one overlap those of the other.
  static void RunPair(Recurrence& r, Recurrence& s, int from, int to, double* rCells, double* sCells) {
    Chain first(r), second(s);
    for (int i = from; i < to; i++) {
      PrefetchRead(r.cells + i);
      PrefetchRead(s.cells + i);
      *rCells++ = first.Step(r.cells[i].m_dValue);
      *sCells++ = second.Step(s.cells[i].m_dValue);
    }
    first.Save(r);
    second.Save(s);
  }

  // RunPair of r and s over bars from to to - 1 with, in the same loop,
  // RunPlain of t over the first to - from values of tIn.
  static void RunTriple(Recurrence& r, Recurrence& s, Recurrence& t, int from, int to, double* rCells, double* sCells,
                        const double* tIn, double* tCells) {
    Chain first(r), second(s), third(t);
    for (int i = from; i < to; i++) {
      PrefetchRead(r.cells + i);
      PrefetchRead(s.cells + i);
      PrefetchWrite(tCells);
      *rCells++ = first.Step(r.cells[i].m_dValue);
      *sCells++ = second.Step(s.cells[i].m_dValue);
      *tCells++ = third.Step(*tIn++);
    }
    first.Save(r);
    second.Save(s);
    third.Save(t);
  }

 private:
  // The bars from `from` on (before to) whose cells are each the step from
  // the cell before with a data value (see Reproduces), counted in fours
  // up to the first four that are not.
  int CheckedSteps(int from, int to, const double* made) const {
#if defined(__x86_64__)
    if (HasAvx2()) return CheckedFours(from, to, made);
#endif
    int i = from;
    for (; i + 4 <= to; i += 4)
      for (int q = i; q < i + 4; q++)
        if (!IsStep(made[q - 1], cells[q].m_dValue, made[q])) return i - from;
    return i - from;
  }

  // Whether cell is the number the step from the running value y over a
  // data value gives.
  bool IsStep(double y, double value, double cell) const {
    if (value == kNoValue) return false;
    const double next = (y * keep + value * weight) / divisor;
    return next - next == 0 && memcmp(&next, &cell, sizeof(double)) == 0;
  }

#if defined(__x86_64__)
  // CheckedSteps four bars to a register: the same operations, AVX2 alone
  // (no multiplication fused with an addition).
  __attribute__((target("avx2"))) int CheckedFours(int from, int to, const double* made) const {
    const LeavingWideLoop leaving;
    const __m256d none = _mm256_set1_pd(kNoValue), zero = _mm256_setzero_pd();
    const __m256d k = _mm256_set1_pd(keep), w = _mm256_set1_pd(weight), d = _mm256_set1_pd(divisor);
    int i = from;
    for (; i + 4 <= to; i += 4) {
      PrefetchRead(cells + i);
      PrefetchRead(made + i);
      __m256d a = _mm256_loadu_pd(&cells[i].m_dValue), b = _mm256_loadu_pd(&cells[i + 2].m_dValue);
      __m256d value = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xd8);
      __m256d next =
          _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(made + i - 1), k), _mm256_mul_pd(value, w)), d);
      __m256d ok = _mm256_and_pd(_mm256_cmp_pd(value, none, _CMP_NEQ_UQ),
                                 _mm256_cmp_pd(_mm256_sub_pd(next, next), zero, _CMP_EQ_OQ));
      __m256i same =
          _mm256_cmpeq_epi64(_mm256_castpd_si256(next), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(made + i)));
      if (_mm256_movemask_pd(_mm256_and_pd(ok, _mm256_castsi256_pd(same))) != 0xf) break;
    }
    return i - from;
  }
#endif

  // The running state of a recurrence in locals through a loop that calls
  // nothing, so it stays in registers: a store of it per bar would lengthen
  // the chain of divisions.
  struct Chain {
    double y;
    bool on;
    const double keep, weight, divisor;
    explicit Chain(const Recurrence& r)
        : y(r.running), on(r.started), keep(r.keep), weight(r.weight), divisor(r.divisor) {}
    // The cell of a data value (see above).
    __attribute__((always_inline)) double Step(double value) {
      double cell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * keep + value * weight) / divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      return cell;
    }
    void Save(Recurrence& r) const {
      r.running = y;
      r.started = on;
    }
  };
};

// The arguments of EMA (data, period) and SMA (data, period, weight)
// evaluated as the functions evaluate them. True with `recurrence` set up
// when the function gives a series over its data; otherwise false with the
// function's result and status set.
bool PrepareEma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status);
bool PrepareSma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status);

// The cells of a line's EMA or SMA of an earlier line, made while the
// earlier line was made (its pair of averages and this one step in one loop,
// see ArithmeticTree.cpp): the call, its recurrence and its cells. The
// line's function takes them only when its recurrence is the same and
// reproduces them, bit for bit, over the data it has now (Reproduces, which
// needs no copy of the earlier line's cells and no chain of divisions where
// they are numbers); else it calculates as always. Taken or not, they are
// dropped.
struct KeptAverage {
  const FunctionArgs* call = nullptr;
  Recurrence recurrence;
  // Of `length` cells, left unset until written.
  PlainCells output;
  int length = 0;
};

// Gives line the kept cells, replacing any it had.
void KeepAverage(CExpression* line, KeptAverage* kept);
void DropKeptAverage(CExpression* line);
// For a line of one EMA or SMA over an earlier line (a formula line whose
// root is the call, its data the earlier line's name, its other arguments
// numbers written in the formula): the line and its recurrence as the
// function would set it up.
bool FindAverageOfLine(CExpression* line, CExpression*& follower, Recurrence& recurrence);
