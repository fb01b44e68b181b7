/*
 * Implements the DES block cipher on 64-bit words, using tables computed once and shared by all
 * calls. A key is expanded bit by bit into 16 round keys, which are then packed into the two-word
 * layout the round function reads. A block is loaded as a big-endian number, put through the
 * initial permutation, split into halves for the rounds, joined again and put through the final
 * permutation. Blocks do not depend on each other, and apart from building the tables on first use
 * no state is kept between calls.
 */
#include "DesCore.h"

#include <string.h>

namespace utility_des {
namespace {

// The permutation tables in this namespace count bits from 1, starting at the most significant,
// which is why their users subtract 1.
const unsigned char kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                               14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                               27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

const unsigned char kFP[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                               62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                               51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

const unsigned char kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                              12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                              22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                              2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// No multiple of 8 appears here, so the lowest bit of each key byte never reaches a round key. The
// first 28 entries fill c and the other 28 fill d.
const unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

const unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so both key halves are back at their starting position after the
// sixteenth round.
const unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const unsigned char kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
};

// The round keys of the standard schedule, one bit per byte.
void BuildBitSchedule(const unsigned char key[8], unsigned char K[16][48]) {
  unsigned char bits[64];
  // Bit 0 is the top bit of the first byte; i = 9, for example, is the 0x40 bit of key[1].
  for (int i = 0; i < 64; ++i) bits[i] = (key[i / 8] >> (7 - i % 8)) & 1;
  unsigned char c[28], d[28];
  for (int i = 0; i < 28; ++i) {
    c[i] = bits[kPC1[i] - 1];
    d[i] = bits[kPC1[i + 28] - 1];
  }
  for (int round = 0; round < 16; ++round) {
    // The halves are turned left through copies, since turning them in place would overwrite bits
    // still to be read. They carry over to the next round, so the shifts accumulate.
    unsigned char tc[28], td[28];
    for (int i = 0; i < 28; ++i) {
      tc[i] = c[(i + kShifts[round]) % 28];
      td[i] = d[(i + kShifts[round]) % 28];
    }
    memcpy(c, tc, 28);
    memcpy(d, td, 28);
    for (int i = 0; i < 48; ++i) {
      // Positions 0 to 27 lie in c and 28 to 55 in d: an entry of 14 takes c[13], and one of 41
      // gives p = 40 and takes d[12].
      int p = kPC2[i] - 1;
      K[round][i] = p < 28 ? c[p] : d[p - 28];
    }
  }
}

// Input positions count from the most significant bit of the first byte.
// A permutation of 64 bits becomes eight tables, one per input byte, of the
// output bits that byte sets.
struct ByteTables {
  uint64_t t[8][256];
  explicit ByteTables(const unsigned char (&order)[64]) {
    memset(t, 0, sizeof t);
    for (int out = 0; out < 64; ++out) {
      // The first entry of kIP is 58, so in = 57: byte 7, mask 0x40. Every value v with that bit
      // set then gets the top output bit in t[7][v].
      const int in = order[out] - 1;
      const unsigned mask = 0x80u >> (in % 8);
      for (unsigned v = 0; v < 256; ++v)
        if (v & mask) t[in / 8][v] |= uint64_t{1} << (63 - out);
    }
  }
  // Each output bit comes from exactly one input bit, so the eight lookups set disjoint bits and
  // can simply be joined with OR.
  uint64_t Apply(uint64_t x) const {
    return t[0][x >> 56] | t[1][(x >> 48) & 0xff] | t[2][(x >> 40) & 0xff] | t[3][(x >> 32) & 0xff] |
           t[4][(x >> 24) & 0xff] | t[5][(x >> 16) & 0xff] | t[6][(x >> 8) & 0xff] | t[7][x & 0xff];
  }
};

// Each substitution box followed by the permutation, indexed by the six
// input bits as they stand (first bit most significant).
struct SpTables {
  uint32_t t[8][64];
  SpTables() {
    for (int s = 0; s < 8; ++s) {
      for (unsigned v = 0; v < 64; ++v) {
        // The outer two of the six bits choose the row and the middle four the column. For v = 39,
        // binary 100111, that is row 3 and column 3, so box 0 gives kS[0][51] = 2.
        const unsigned row = ((v >> 4) & 2) | (v & 1);
        const unsigned column = (v >> 1) & 15;
        const unsigned value = kS[s][row * 16 + column];
        uint32_t word = 0;
        for (int i = 0; i < 32; ++i) {
          const int from = kP[i] - 1;  // a bit of the 32 substitution outputs
          // Box s supplies outputs 4s to 4s + 3, and the other positions stay zero for the other
          // boxes. Continuing with box 0 and value 2, only output 2 is set; kP lists it as 3 at i
          // = 22, so the word is 1 << 9.
          if (from / 4 == s && ((value >> (3 - from % 4)) & 1)) word |= uint32_t{1} << (31 - i);
        }
        t[s][v] = word;
      }
    }
  }
};

struct Tables {
  ByteTables initial{kIP};
  ByteTables final{kFP};
  SpTables sp;
};

const Tables& GetTables() {
  // Built on the first call; the language runs this initialization once even when several threads
  // arrive together.
  static const Tables tables;
  return tables;
}

// n must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit word.
inline uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The expansion of a half takes, for group s, the six bits from position
// 4s - 1 on (wrapping). Turned right by one, groups 0, 2, 4, 6 stand at
// positions 0, 8, 16 and 24; turned left by three, groups 1, 3, 5, 7 do.
inline uint32_t Feistel(const SpTables& sp, uint32_t r, uint32_t keyEven, uint32_t keyOdd) {
  const uint32_t e = RotateRight(r, 1) ^ keyEven;
  const uint32_t o = RotateRight(r, 29) ^ keyOdd;
  // The lowest two bits of each byte in e and o belong to no group and are dropped by the shifts
  // and masks. The eight words have no set bits in common, so XOR merely joins them.
  return sp.t[0][e >> 26] ^ sp.t[2][(e >> 18) & 63] ^ sp.t[4][(e >> 10) & 63] ^ sp.t[6][(e >> 2) & 63] ^
         sp.t[1][o >> 26] ^ sp.t[3][(o >> 18) & 63] ^ sp.t[5][(o >> 10) & 63] ^ sp.t[7][(o >> 2) & 63];
}

// Sixteen rounds on the halves, the halves swapped after the last.
inline void Rounds(const SpTables& sp, const RoundKeys& k, uint32_t& left, uint32_t& right, bool encipher) {
  // Two rounds per pass let l and r trade roles without moving data. Deciphering is the same
  // network with the round keys taken from last to first, and the swap at the end is what lets it
  // start from the output of enciphering.
  uint32_t l = left, r = right;
  if (encipher) {
    for (int round = 0; round < 16; round += 2) {
      l ^= Feistel(sp, r, k.even[round], k.odd[round]);
      r ^= Feistel(sp, l, k.even[round + 1], k.odd[round + 1]);
    }
  } else {
    for (int round = 15; round > 0; round -= 2) {
      l ^= Feistel(sp, r, k.even[round], k.odd[round]);
      r ^= Feistel(sp, l, k.even[round - 1], k.odd[round - 1]);
    }
  }
  left = r;
  right = l;
}

// Load and Store put the first byte on top whatever the byte order of the machine, as the
// permutation tables require.
inline uint64_t Load(const unsigned char* p) {
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = (x << 8) | p[i];
  return x;
}

inline void Store(uint64_t x, unsigned char* p) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(x);
    x >>= 8;
  }
}

}  // namespace

void BuildRoundKeys(const unsigned char key[8], RoundKeys& keys) {
  unsigned char K[16][48];
  BuildBitSchedule(key, K);
  for (int round = 0; round < 16; ++round) {
    uint32_t even = 0, odd = 0;
    for (int g = 0; g < 8; ++g) {
      unsigned group = 0;
      for (int j = 0; j < 6; ++j) group = (group << 1) | K[round][6 * g + j];
      // Places each group where Feistel looks it up: groups 0 and 1 at shift 26, 2 and 3 at 18, 4
      // and 5 at 10, 6 and 7 at 2. Group 5, for instance, goes into the odd word at shift 10.
      // Changing this means changing the shifts in Feistel too.
      const int shift = 26 - 8 * (g / 2);
      if (g % 2 == 0) even |= group << shift;
      else odd |= group << shift;
    }
    keys.even[round] = even;
    keys.odd[round] = odd;
  }
}

void CryptBlocks(const RoundKeys& keys, const unsigned char* in, unsigned char* out, size_t blocks, bool encipher) {
  const Tables& tables = GetTables();
  for (size_t b = 0; b < blocks; ++b) {
    // The whole block is in x before anything is stored, so out may equal in or run behind it.
    const uint64_t x = tables.initial.Apply(Load(in + 8 * b));
    uint32_t l = static_cast<uint32_t>(x >> 32), r = static_cast<uint32_t>(x);
    Rounds(tables.sp, keys, l, r, encipher);
    Store(tables.final.Apply((uint64_t{l} << 32) | r), out + 8 * b);
  }
}

void TripleCryptBlocks(const RoundKeys& k1, const RoundKeys& k2, const unsigned char* in, unsigned char* out,
                       size_t blocks, bool encipher) {
  // The final permutation of one pass and the initial one of the next
  // cancel, so the three passes run between one of each.
  const Tables& tables = GetTables();
  for (size_t b = 0; b < blocks; ++b) {
    const uint64_t x = tables.initial.Apply(Load(in + 8 * b));
    uint32_t l = static_cast<uint32_t>(x >> 32), r = static_cast<uint32_t>(x);
    Rounds(tables.sp, k1, l, r, encipher);
    // The middle pass runs in the opposite direction with the second key. If both keys are equal
    // it undoes the first pass, and the result is that of CryptBlocks with the one key.
    Rounds(tables.sp, k2, l, r, !encipher);
    Rounds(tables.sp, k1, l, r, encipher);
    Store(tables.final.Apply((uint64_t{l} << 32) | r), out + 8 * b);
  }
}

}  // namespace utility_des
