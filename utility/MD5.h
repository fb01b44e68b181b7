/*
 * Computes MD5 digests, in one call with ToMD5 or piece by piece: MD5Init, then MD5Update for each
 * piece in order, then MD5Final, with all progress kept in the caller's MD5_CTX.
 */
#pragma once
// MD5 digests (RFC 1321).
#include <string>

#include "utility/UtilityExport.h"

struct MD5_CTX {
  unsigned int state[4];
  // Three bytes of input count as 24; the second word takes the carry once the total reaches 2^32
  // bits.
  unsigned int count[2];  // length in bits, low word first
  // Keeps input that does not yet fill a 64-byte block.
  unsigned char buffer[64];
};

class UTILITY_API MD5 {
 public:
  static void MD5Init(MD5_CTX* context);
  static void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int length);
  static void MD5Final(unsigned char digest[16], MD5_CTX* context);
  // 32 lower-case hexadecimal digits.
  static std::string ToMD5(const char* data, unsigned int length);
  static void ToMD5(unsigned char digest[16], const char* data, unsigned int length);

 private:
  static void MD5Transform(unsigned int state[4], const unsigned char block[64]);
  static void Encode(unsigned char* output, const unsigned int* input, unsigned int length);
  static void Decode(unsigned int* output, const unsigned char* input, unsigned int length);
  static void MD5_memcpy(unsigned char* output, const unsigned char* input, unsigned int length);
  static void MD5_memset(unsigned char* output, int value, unsigned int length);
  static std::string bytesToHexString(const unsigned char* bytes, unsigned int length);
  static const unsigned char PADDING[64];
};
