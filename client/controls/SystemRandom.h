#pragma once
// Random numbers for what must not be guessed (password keyboards, the
// verification code, the scrambling of password characters): drawn from the
// system's random source, never from the time-seeded C library generator.
#include <algorithm>
#include <climits>

#include <windows.h>

// A uniform random bit generator for the standard algorithms.
struct SystemRandom {
  using result_type = unsigned int;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT_MAX; }
  result_type operator()() const {
    unsigned int value = 0;
    rand_s(&value);
    return value;
  }
};

// A random number from 0 to bound - 1 (bound at least 1), without the bias
// of a plain remainder.
inline unsigned int SystemRandomBelow(unsigned int bound) {
  const unsigned int limit = UINT_MAX - UINT_MAX % bound;
  SystemRandom random;
  unsigned int value = random();
  while (value >= limit) value = random();
  return value % bound;
}

// Puts the range in a random order.
template <typename Iterator>
void SystemShuffle(Iterator first, Iterator last) {
  std::shuffle(first, last, SystemRandom());
}
