/*
 * Enciphers and deciphers caller buffers with single DES, either one block at a time or as whole
 * messages that start with an eight-digit decimal length. One message form writes each cipher
 * block as 16 hexadecimal characters, the other keeps the raw bytes. An operation hands its key to
 * SetKey, which leaves the round keys in the object, and then runs Blocks on them, so the object
 * holds one key at a time and SetKey has to come first. The length in front is what lets
 * deciphering cut off the zero filling of the last block.
 */
#include "utility/BF_DesEnctypt.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "DesCore.h"

namespace {

// Zero and either case of the letter E encipher; every other mode value deciphers.
bool IsEncipher(int mode) { return mode == 0 || mode == 'E' || mode == 'e'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // the NUL filling of a short last group, or garbage
}

const char kHexDigits[] = "0123456789abcdef";

// Eight bytes as 16 lower-case hexadecimal characters (no NUL).
void WriteHex(const unsigned char* bytes, char* out) {
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
}

// 16 hexadecimal characters of either case as eight bytes.
void ReadHex(const char* in, unsigned char* bytes) {
  // The high digit comes first: "4f" gives 4 * 16 + 15 = 79.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(HexDigit(in[2 * i]) * 16 + HexDigit(in[2 * i + 1]));
}

// The 8 header characters as a decimal number; -1 unless all are digits.
long StrictHeader(const char* p) {
  // Eight digits give at most 99999999, so the sum cannot overflow even a 32-bit long.
  long v = 0;
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// The 8 header characters read with a plain decimal conversion.
long LooseHeader(const char* p) {
  // The header has no terminator and cipher bytes follow it, so it is copied out before strtol
  // sees it. Unlike StrictHeader this takes leading blanks and a sign and stops at the first other
  // character: "12abcdef" reads as 12, and text without a number as 0.
  char head[9];
  memcpy(head, p, 8);
  head[8] = '\0';
  return strtol(head, nullptr, 10);
}

}  // namespace

CBF_DesEnctypt::CBF_DesEnctypt() : m_HasKey(false) {
  memset(m_RoundKeys, 0, sizeof m_RoundKeys);
  memset(m_Key, 0, sizeof m_Key);
}

CBF_DesEnctypt::~CBF_DesEnctypt() {}

size_t CBF_DesEnctypt::TextKeyLength(const char* key) { return key ? strnlen(key, 8) : 0; }

void CBF_DesEnctypt::SetKey(const char* key, size_t length) {
  // The key is its first 8 bytes, zero-padded when shorter: nothing past
  // the given length is read.
  unsigned char k[8] = {0};
  if (key != nullptr) memcpy(k, key, length < sizeof k ? length : sizeof k);
  // A repeated key keeps the round keys already built. m_HasKey is needed because m_Key starts out
  // zeroed and could otherwise match before any schedule exists.
  if (m_HasKey && memcmp(k, m_Key, sizeof k) == 0) return;
  utility_des::RoundKeys keys;
  utility_des::BuildRoundKeys(k, keys);
  static_assert(sizeof keys.even == sizeof m_RoundKeys[0] && sizeof keys.odd == sizeof m_RoundKeys[1],
                "round key layout");
  memcpy(m_RoundKeys[0], keys.even, sizeof keys.even);
  memcpy(m_RoundKeys[1], keys.odd, sizeof keys.odd);
  memcpy(m_Key, k, sizeof k);
  m_HasKey = true;
}

void CBF_DesEnctypt::Blocks(const unsigned char* in, unsigned char* out, size_t blocks, bool encipher) const {
  utility_des::RoundKeys keys;
  memcpy(keys.even, m_RoundKeys[0], sizeof keys.even);
  memcpy(keys.odd, m_RoundKeys[1], sizeof keys.odd);
  utility_des::CryptBlocks(keys, in, out, blocks, encipher);
}

// Enciphering reads 8 bytes and writes 16 characters and a NUL, so out needs 17 bytes. Deciphering
// reads 16 characters and writes 8 bytes without a NUL. The result passes through o, so in and out
// may overlap.
void CBF_DesEnctypt::DES(const char* in, char* out, const char* key, size_t keyLength, int mode) {
  SetKey(key, keyLength);
  unsigned char o[8];
  if (IsEncipher(mode)) {
    Blocks(reinterpret_cast<const unsigned char*>(in), o, 1, true);
    WriteHex(o, out);
    out[16] = '\0';
  } else {
    unsigned char b[8];
    ReadHex(in, b);
    Blocks(b, o, 1, false);
    memcpy(out, o, 8);
  }
}

void CBF_DesEnctypt::DES64(const char* in, char* out, const char* key, size_t keyLength, int mode) {
  SetKey(key, keyLength);
  unsigned char o[8];
  Blocks(reinterpret_cast<const unsigned char*>(in), o, 1, IsEncipher(mode));
  memcpy(out, o, 8);
}

// Returns the characters written, not counting the NUL, or -1 with the buffer unchanged. The
// buffer must have room for the growth: n = 10 makes 2 blocks, so 8 + 32 = 40 characters and the
// NUL, 41 bytes.
int CBF_DesEnctypt::encryptchar(char* buffer, int n, const char* key, size_t keyLength) {
  // The header holds at most eight digits.
  if (buffer == nullptr || n < 0 || n > 99999999) return -1;
  const size_t blocks = (static_cast<size_t>(n) + 7) / 8;
  std::vector<unsigned char> cipher;
  try {
    cipher.assign(8 * blocks, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (n > 0) memcpy(cipher.data(), buffer, static_cast<size_t>(n));
  SetKey(key, keyLength);
  Blocks(cipher.data(), cipher.data(), blocks, true);
  // A block doubles in size as text, so the hexadecimal form is written from the separate cipher
  // copy; expanding inside the buffer would overwrite blocks not yet read.
  for (size_t b = 0; b < blocks; ++b) WriteHex(cipher.data() + 8 * b, buffer + 8 + 16 * b);
  char head[16];
  snprintf(head, sizeof head, "%08d", n);
  memcpy(buffer, head, 8);
  const size_t pos = 8 + 16 * blocks;
  buffer[pos] = '\0';
  return static_cast<int>(pos);
}

// Returns the plain length. A null buffer or a header that is short or not all digits gives -100,
// a header larger than the data gives -101, and failed memory gives -1; the buffer is changed only
// on success.
int CBF_DesEnctypt::unencryptchar(char* buffer, int size, const char* key, size_t keyLength) {
  if (buffer == nullptr) return -100;
  // The same log lines as the binary container's checks.
  const long stated = size < 8 ? -1 : StrictHeader(buffer);
  if (stated < 0) {
    utility_console::WriteLine(stderr, "要解密的数据长度不符[" + std::to_string(size) + "]");
    return -100;
  }
  const size_t dataChars = static_cast<size_t>(size) - 8;
  // A short last group still counts as a block: 33 characters make 3 groups, the third with one
  // real digit and 15 that read as zero.
  const size_t groups = (dataChars + 15) / 16;
  // The header may not claim more bytes than the blocks give.
  if (static_cast<size_t>(stated) > groups * 8) {
    utility_console::WriteLine(
        stderr, "要解密的数据头[" + std::to_string(stated) + "]和数据长度[" + std::to_string(size) + "]不符");
    return -101;
  }
  std::vector<unsigned char> work;
  try {
    work.assign(groups * 8, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (size_t g = 0; g < groups; ++g) {
    char group[16] = {0};
    size_t take = dataChars - g * 16;
    memcpy(group, buffer + 8 + g * 16, take < 16 ? take : 16);
    ReadHex(group, work.data() + g * 8);
  }
  SetKey(key, keyLength);
  Blocks(work.data(), work.data(), groups, false);
  if (stated > 0) memcpy(buffer, work.data(), static_cast<size_t>(stated));
  // This index stays inside the size given: with at least one data character, groups * 8 is at
  // most dataChars + 7, which is size - 1.
  buffer[stated] = '\0';
  return static_cast<int>(stated);
}

// Works in the caller's buffer, which needs total + 1 bytes: n = 10 gives 8 + 16 = 24 and the NUL.
// On success length becomes the total; on failure it keeps its value.
int CBF_DesEnctypt::encrypt64(char* buffer, int& length, const char* key, size_t keyLength) {
  const int n = length;
  if (buffer == nullptr || n <= 0 || n > 99999999) return -1;
  const size_t blocks = (static_cast<size_t>(n) + 7) / 8;
  const size_t total = 8 + 8 * blocks;
  // The blocks move up by the header's 8 bytes, the last one filled with
  // zero bytes, and are enciphered in place.
  memmove(buffer + 8, buffer, static_cast<size_t>(n));
  memset(buffer + 8 + n, 0, total - 8 - static_cast<size_t>(n));
  char head[16];
  snprintf(head, sizeof head, "%08d", n);
  memcpy(buffer, head, 8);
  SetKey(key, keyLength);
  unsigned char* data = reinterpret_cast<unsigned char*>(buffer + 8);
  Blocks(data, data, blocks, true);
  buffer[total] = '\0';
  length = static_cast<int>(total);
  return length;
}

int CBF_DesEnctypt::unencrypt64(char* buffer, int& length, const char* key, size_t keyLength) {
  if (buffer == nullptr || length <= 8) return -1;
  const long v = LooseHeader(buffer);
  if (v < 1) {
    utility_console::WriteLine(stderr, "要解密的数据长度不符[" + std::to_string(length) + "]");
    return -102;
  }
  if (length % 8 != 0) {
    utility_console::WriteLine(stderr, "要解密的数据长度不符[" + std::to_string(length) + "]");
    return -100;
  }
  // The header may not claim more bytes than the blocks after it hold.
  if (v > length - 8) {
    utility_console::WriteLine(
        stderr, "要解密的数据头[" + std::to_string(v) + "]和数据长度[" + std::to_string(length) + "]不符");
    return -101;
  }
  SetKey(key, keyLength);
  // The output runs one block behind the input. That works in place because each block is loaded
  // whole before its result is stored, so only the header or a block already read is overwritten.
  Blocks(reinterpret_cast<const unsigned char*>(buffer) + 8, reinterpret_cast<unsigned char*>(buffer),
         static_cast<size_t>(length - 8) / 8, false);
  length = static_cast<int>(v);
  buffer[v] = '\0';
  return length;
}
