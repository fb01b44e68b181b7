#pragma once
// Moving the doubles of series cells to and from plain arrays, two cells to
// a vector register where the machine has them. Internal to the engine.
#include "formulary/engine/FormulaValue.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// The doubles of cells 0 and 1 of `in`.
inline __m128d LoadPair(const DoubleValue* in) { return _mm_loadh_pd(_mm_load_sd(&in[0].m_dValue), &in[1].m_dValue); }
#endif

#if defined(__x86_64__)
// Set to keep to the two-double loops even where the processor has AVX2
// (the tests compare the two).
inline bool& TwoDoubleLoopsOnly() {
  static bool only = false;
  return only;
}

// Whether the loops built for AVX2 run: the processor has it and they are
// not switched off. Those loops enable AVX2 alone, not FMA, so they do the
// same operations as the two-double ones and no multiplication is fused
// with an addition: the same bits.
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !TwoDoubleLoopsOnly();
}
#endif

// plain[k] = in[k].m_dValue for count cells.
inline void CopyCells(const DoubleValue* in, int count, double* plain) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 2 <= count; k += 2) _mm_storeu_pd(plain + k, LoadPair(in + k));
#endif
  for (; k < count; k++) plain[k] = in[k].m_dValue;
}

// PutCell(&out[k], cells[k]) for count cells.
inline void PutCells(DoubleValue* out, const double* cells, int count) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 2 <= count; k += 2) {
    if (out[k].m_pAttached || out[k + 1].m_pAttached) {
      PutCell(&out[k], cells[k]);
      PutCell(&out[k + 1], cells[k + 1]);
      continue;
    }
    __m128d pair = _mm_loadu_pd(cells + k);
    _mm_storel_pd(&out[k].m_dValue, pair);
    _mm_storeh_pd(&out[k + 1].m_dValue, pair);
  }
#endif
  for (; k < count; k++) PutCell(&out[k], cells[k]);
}
