#pragma once
// Single-DES block primitive shared by the DES and triple-DES helpers. A key
// becomes its 16 round keys once; blocks are then enciphered through tables
// that join each substitution box with the permutation after it, and
// through byte tables for the initial and final permutations. Internal to
// the library.
#include <stddef.h>
#include <stdint.h>

namespace utility_des {

// The 16 round keys of 48 bits, each as two words of four 6-bit groups
// placed where the round function expects them.
struct RoundKeys {
  uint32_t even[16];
  uint32_t odd[16];
};

// Builds the round keys of an 8-byte key (most significant bit of the first
// byte first; parity bits ignored).
void BuildRoundKeys(const unsigned char key[8], RoundKeys& keys);
// Enciphers or deciphers blocks of 8 bytes; in and out may be the same.
void CryptBlocks(const RoundKeys& keys, const unsigned char* in, unsigned char* out, size_t blocks, bool encipher);
// Two-key triple DES, enciphering E(k1) D(k2) E(k1) and deciphering
// D(k1) E(k2) D(k1), of blocks of 8 bytes; in and out may be the same.
void TripleCryptBlocks(const RoundKeys& k1, const RoundKeys& k2, const unsigned char* in, unsigned char* out,
                       size_t blocks, bool encipher);

}  // namespace utility_des
