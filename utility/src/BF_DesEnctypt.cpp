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

bool IsEncipher(int mode) { return mode == 0 || mode == 'E' || mode == 'e'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // the NUL filling of a short last group, or garbage
}

// The 8 header characters as a decimal number; -1 unless all are digits.
long StrictHeader(const char* p) {
  long v = 0;
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// The 8 header characters read with a plain decimal conversion.
long LooseHeader(const char* p) {
  char head[9];
  memcpy(head, p, 8);
  head[8] = '\0';
  return strtol(head, nullptr, 10);
}

}  // namespace

CBF_DesEnctypt::CBF_DesEnctypt() {
  memset(m_C, 0, sizeof m_C);
  memset(m_D, 0, sizeof m_D);
  memset(m_K, 0, sizeof m_K);
}

CBF_DesEnctypt::~CBF_DesEnctypt() {}

void CBF_DesEnctypt::SetKey(const unsigned char* key) {
  // The key is its first 8 bytes as given: binary keys may hold zero
  // bytes anywhere, so the key is no text to end at its first zero.
  unsigned char k[8] = {0};
  if (key != nullptr) memcpy(k, key, sizeof k);
  utility_des::BuildSchedule(k, m_C, m_D, m_K);
}

void CBF_DesEnctypt::Block(const unsigned char* in, unsigned char* out, bool encipher) {
  utility_des::CryptBlock(m_K, in, out, encipher);
}

void CBF_DesEnctypt::DES(const char* in, char* out, const char* key, int mode) {
  SetKey(reinterpret_cast<const unsigned char*>(key));
  unsigned char o[8];
  if (IsEncipher(mode)) {
    Block(reinterpret_cast<const unsigned char*>(in), o, true);
    snprintf(out, 17, "%02x%02x%02x%02x%02x%02x%02x%02x", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
  } else {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(HexDigit(in[2 * i]) * 16 + HexDigit(in[2 * i + 1]));
    Block(b, o, false);
    memcpy(out, o, 8);
  }
}

void CBF_DesEnctypt::DES64(const char* in, char* out, const char* key, int mode) {
  SetKey(reinterpret_cast<const unsigned char*>(key));
  unsigned char o[8];
  Block(reinterpret_cast<const unsigned char*>(in), o, IsEncipher(mode));
  memcpy(out, o, 8);
}

int CBF_DesEnctypt::encryptchar(char* buffer, int n, const char* key) {
  // The header holds at most eight digits.
  if (buffer == nullptr || n < 0 || n > 99999999) return -1;
  const size_t blocks = (static_cast<size_t>(n) + 7) / 8;
  std::vector<char> work;
  try {
    work.assign(8 + 16 * blocks + 1, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  char head[16];
  snprintf(head, sizeof head, "%08d", n);
  memcpy(work.data(), head, 8);
  size_t pos = 8;
  for (size_t b = 0; b < blocks; ++b) {
    char block[8] = {0};
    size_t take = static_cast<size_t>(n) - b * 8;
    memcpy(block, buffer + b * 8, take < 8 ? take : 8);
    DES(block, work.data() + pos, key, 'E');
    pos += 16;
  }
  memcpy(buffer, work.data(), pos);
  buffer[pos] = '\0';
  return static_cast<int>(pos);
}

int CBF_DesEnctypt::unencryptchar(char* buffer, int size, const char* key) {
  if (buffer == nullptr || size < 8) return -100;
  const long stated = StrictHeader(buffer);
  if (stated < 0) return -100;
  const size_t dataChars = static_cast<size_t>(size) - 8;
  const size_t groups = (dataChars + 15) / 16;
  // The header may not claim more bytes than the blocks give.
  if (static_cast<size_t>(stated) > groups * 8) return -101;
  std::vector<char> work;
  try {
    work.assign(groups * 8 + 1, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (size_t g = 0; g < groups; ++g) {
    char group[16] = {0};
    size_t take = dataChars - g * 16;
    memcpy(group, buffer + 8 + g * 16, take < 16 ? take : 16);
    DES(group, work.data() + g * 8, key, 'D');
  }
  memcpy(buffer, work.data(), static_cast<size_t>(stated));
  buffer[stated] = '\0';
  return static_cast<int>(stated);
}

int CBF_DesEnctypt::encrypt64(char* buffer, int& length, const char* key) {
  const int n = length;
  if (buffer == nullptr || n <= 0 || n > 99999999) return -1;
  const size_t blocks = (static_cast<size_t>(n) + 7) / 8;
  std::vector<char> work;
  try {
    work.assign(8 + 8 * blocks + 1, 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  char head[16];
  snprintf(head, sizeof head, "%08d", n);
  memcpy(work.data(), head, 8);
  for (size_t b = 0; b < blocks; ++b) {
    char block[8] = {0};
    size_t take = static_cast<size_t>(n) - b * 8;
    memcpy(block, buffer + b * 8, take < 8 ? take : 8);
    DES64(block, work.data() + 8 + b * 8, key, 'E');
  }
  const size_t total = 8 + 8 * blocks;
  memcpy(buffer, work.data(), total);
  buffer[total] = '\0';
  length = static_cast<int>(total);
  return length;
}

int CBF_DesEnctypt::unencrypt64(char* buffer, int& length, const char* key) {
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
  for (int off = 8; off < length; off += 8) DES64(buffer + off, buffer + off - 8, key, 'D');
  length = static_cast<int>(v);
  buffer[v] = '\0';
  return length;
}
