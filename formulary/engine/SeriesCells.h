#pragma once
// Moving the doubles of series cells to and from plain arrays, two cells to
// a vector register where the machine has them. Internal to the engine.
#include <cstring>

#include "formulary/engine/FormulaValue.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
// The processor's own prefetching stops at each 4 KB page, so a long pass
// over a series would wait at every page for its first lines; the passes
// ask for the lines this far ahead themselves, one line per step of four
// cells (or one cell a step in the loops bound by their arithmetic).
constexpr int kPrefetchBytes = 4096;

// Asks for the cache line kPrefetchBytes past `at`, to be read or written.
// (A prefetch past the end of an array does nothing.)
inline void PrefetchRead(const void* at) {
  __builtin_prefetch(reinterpret_cast<const char*>(at) + kPrefetchBytes, 0, 3);
}
inline void PrefetchWrite(const void* at) {
  __builtin_prefetch(reinterpret_cast<const char*>(at) + kPrefetchBytes, 1, 3);
}

#if defined(__SSE2__)

// The doubles of cells 0 and 1 of `in`.
inline __m128d LoadPair(const DoubleValue* in) { return _mm_loadh_pd(_mm_load_sd(&in[0].m_dValue), &in[1].m_dValue); }
#endif

#if defined(__x86_64__)
// Declared first in every function built for AVX2 or AVX-512: on leaving
// it the upper halves of the vector registers are cleared. The compiler
// clears them by itself only when it optimises more than -O1 does; left
// set, they slow the two-double and scalar code after such a loop to a
// third of its speed on processors that carry them along (the chains of
// divisions of the running averages among it).
struct LeavingWideLoop {
  LeavingWideLoop() = default;
  LeavingWideLoop(const LeavingWideLoop&) = delete;
  LeavingWideLoop& operator=(const LeavingWideLoop&) = delete;
  __attribute__((target("avx"), always_inline)) ~LeavingWideLoop() { _mm256_zeroupper(); }
};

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

// Set to keep to loops of at most four doubles where the processor has
// AVX-512 (the tests compare them).
inline bool& FourDoubleLoopsAtMost() {
  static bool atMost = false;
  return atMost;
}

// Whether the few loops built for AVX-512 run (eight doubles to a register,
// where the divisions and square roots cost what they cost on two): the
// processor has it, and the AVX2 loops run and the wider ones are not
// switched off. The same operations as the narrower loops: the same bits.
inline bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has && HasAvx2() && !FourDoubleLoopsAtMost();
}
#endif

#if defined(__x86_64__)
static_assert(sizeof(DoubleValue) == 16, "a cell is its double and its block pointer");

// CopyCells four cells a step, as many as fit in count; how many.
__attribute__((target("avx2"))) inline int CopyFours(const DoubleValue* in, int count, double* plain) {
  const LeavingWideLoop leaving;
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    PrefetchRead(in + k);
    // (v0, p0, v1, p1) and (v2, p2, v3, p3) give (v0, v2, v1, v3), then in order.
    __m256d a = _mm256_loadu_pd(&in[k].m_dValue), b = _mm256_loadu_pd(&in[k + 2].m_dValue);
    _mm256_storeu_pd(plain + k, _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xd8));
  }
  return k;
}

// Whether none of cells 0 to 3 carries a block.
__attribute__((target("avx2"), always_inline)) inline bool FourCarryNoBlock(const DoubleValue* cells) {
  const __m256i pointers = _mm256_set_epi64x(-1, 0, -1, 0);
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&cells[0]));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&cells[2]));
  return _mm256_testz_si256(_mm256_or_si256(a, b), pointers);
}

// The doubles of v into cells 0 to 3 of out, their pointers null.
__attribute__((target("avx2"), always_inline)) inline void StoreFourCells(DoubleValue* out, __m256d v) {
  // (c0, c1, c2, c3) as (c0, 0, c1, 0) and (c2, 0, c3, 0).
  const __m256d zero = _mm256_setzero_pd();
  _mm256_storeu_pd(&out[0].m_dValue, _mm256_blend_pd(_mm256_permute4x64_pd(v, 0x50), zero, 0xa));
  _mm256_storeu_pd(&out[2].m_dValue, _mm256_blend_pd(_mm256_permute4x64_pd(v, 0xfa), zero, 0xa));
}

// PutCells four cells a step where none of them carries a block, as many
// as fit in count; how many.
__attribute__((target("avx2"))) inline int PutFours(DoubleValue* out, const double* cells, int count) {
  const LeavingWideLoop leaving;
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    PrefetchWrite(out + k);
    if (!FourCarryNoBlock(out + k)) {
      for (int q = 0; q < 4; q++) PutCell(&out[k + q], cells[k + q]);
      continue;
    }
    StoreFourCells(out + k, _mm256_loadu_pd(cells + k));
  }
  return k;
}
#endif

#if defined(__x86_64__)
// CopyCells, PutCells and SameCells eight cells a step where the processor
// has AVX-512: four cells (a line of the cache) to a register, the
// doubles of two such registers gathered into one or spread from it. The same doubles moved.

// CopyCells eight cells a step, as many as fit in count; how many.
__attribute__((target("avx512f"))) inline int CopyEights(const DoubleValue* in, int count, double* plain) {
  const LeavingWideLoop leaving;
  const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    PrefetchRead(in + k);
    PrefetchRead(in + k + 4);
    __m512d a = _mm512_loadu_pd(&in[k].m_dValue), b = _mm512_loadu_pd(&in[k + 4].m_dValue);
    _mm512_storeu_pd(plain + k, _mm512_permutex2var_pd(a, even, b));
  }
  return k;
}

// Whether none of cells 0 to 7 carries a block.
__attribute__((target("avx512f"), always_inline)) inline bool EightCarryNoBlock(const DoubleValue* cells) {
  const __m512i pointers = _mm512_set_epi64(-1, 0, -1, 0, -1, 0, -1, 0);
  __m512i a = _mm512_loadu_si512(&cells[0]), b = _mm512_loadu_si512(&cells[4]);
  return _mm512_test_epi64_mask(_mm512_or_si512(a, b), pointers) == 0;
}

// The doubles of v into cells 0 to 7 of out, their pointers null.
__attribute__((target("avx512f"), always_inline)) inline void StoreEightCells(DoubleValue* out, __m512d v) {
  // (c0, .., c7) as (c0, 0, c1, 0, c2, 0, c3, 0) and (c4, 0, .., c7, 0).
  const __m512i low = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0), high = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
  _mm512_storeu_pd(&out[0].m_dValue, _mm512_maskz_permutexvar_pd(0x55, low, v));
  _mm512_storeu_pd(&out[4].m_dValue, _mm512_maskz_permutexvar_pd(0x55, high, v));
}

// PutFours eight cells a step.
__attribute__((target("avx512f"))) inline int PutEights(DoubleValue* out, const double* cells, int count) {
  const LeavingWideLoop leaving;
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    PrefetchWrite(out + k);
    PrefetchWrite(out + k + 4);
    if (!EightCarryNoBlock(out + k)) {
      for (int q = 0; q < 8; q++) PutCell(&out[k + q], cells[k + q]);
      continue;
    }
    StoreEightCells(out + k, _mm512_loadu_pd(cells + k));
  }
  return k;
}

// Whether the doubles of the first cells of count (a multiple of eight)
// are those of plain, bit for bit.
__attribute__((target("avx512f"))) inline bool SameEights(const DoubleValue* cells, const double* plain, int count) {
  const LeavingWideLoop leaving;
  const __m512i even = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
  __mmask8 differ = 0;
  for (int k = 0; k < count; k += 8) {
    PrefetchRead(cells + k);
    PrefetchRead(cells + k + 4);
    __m512d a = _mm512_loadu_pd(&cells[k].m_dValue), b = _mm512_loadu_pd(&cells[k + 4].m_dValue);
    __m512i values = _mm512_castpd_si512(_mm512_permutex2var_pd(a, even, b));
    differ |= _mm512_cmpneq_epi64_mask(values, _mm512_loadu_si512(plain + k));
    if ((k & 1016) == 1016 && differ) return false;
  }
  return differ == 0;
}
#endif

#if defined(__x86_64__)
// Whether the doubles of the first cells of count (a multiple of four) are
// those of plain, bit for bit.
__attribute__((target("avx2"))) inline bool SameFours(const DoubleValue* cells, const double* plain, int count) {
  const LeavingWideLoop leaving;
  __m256i differ = _mm256_setzero_si256();
  for (int k = 0; k < count; k += 4) {
    PrefetchRead(cells + k);
    __m256d a = _mm256_loadu_pd(&cells[k].m_dValue), b = _mm256_loadu_pd(&cells[k + 2].m_dValue);
    __m256i values = _mm256_castpd_si256(_mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xd8));
    __m256i same = _mm256_cmpeq_epi64(values, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + k)));
    differ = _mm256_or_si256(differ, _mm256_xor_si256(same, _mm256_set1_epi64x(-1)));
    if ((k & 1020) == 1020 && !_mm256_testz_si256(differ, differ)) return false;
  }
  return _mm256_testz_si256(differ, differ);
}
#endif

// Whether the doubles of count cells are those of plain, bit for bit.
inline bool SameCells(const DoubleValue* cells, const double* plain, int count) {
  int k = 0;
#if defined(__x86_64__)
  if (HasAvx512()) {
    k = count / 8 * 8;
    if (!SameEights(cells, plain, k)) return false;
  } else if (HasAvx2()) {
    k = count / 4 * 4;
    if (!SameFours(cells, plain, k)) return false;
  }
#endif
  for (; k < count; k++)
    if (memcmp(&cells[k].m_dValue, &plain[k], sizeof(double)) != 0) return false;
  return true;
}

// plain[k] = in[k].m_dValue for count cells.
inline void CopyCells(const DoubleValue* in, int count, double* plain) {
  int k = 0;
#if defined(__x86_64__)
  if (HasAvx512()) {
    k = CopyEights(in, count, plain);
  } else if (HasAvx2()) {
    k = CopyFours(in, count, plain);
  }
#endif
#if defined(__SSE2__)
  for (; k + 2 <= count; k += 2) {
    PrefetchRead(in + k);
    _mm_storeu_pd(plain + k, LoadPair(in + k));
  }
#endif
  for (; k < count; k++) plain[k] = in[k].m_dValue;
}

// PutCell(&out[k], cells[k]) for count cells.
inline void PutCells(DoubleValue* out, const double* cells, int count) {
  int k = 0;
#if defined(__x86_64__)
  if (HasAvx512()) {
    k = PutEights(out, cells, count);
  } else if (HasAvx2()) {
    k = PutFours(out, cells, count);
  }
#endif
#if defined(__SSE2__)
  for (; k + 2 <= count; k += 2) {
    PrefetchWrite(out + k);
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
