#include "utility/Encode.h"

#include <string.h>
#include <time.h>

#include <mutex>
#include <vector>

#include "DesCore.h"

namespace {

const char kDeliveredKey[] = "7093561820947315";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}

std::string& KeySetting() {
  static std::string key = kDeliveredKey;
  return key;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;  // not rejected: counts as zero bits
}

// Two-key triple DES: K1 = key bytes 0..7, K2 = bytes 8..15.
struct TripleKey {
  utility_des::Schedule k1, k2;
  explicit TripleKey(const char* key) {
    unsigned char raw[16] = {0};
    if (key != nullptr) memcpy(raw, key, strnlen(key, 16));
    utility_des::BuildSchedule(raw, k1);
    utility_des::BuildSchedule(raw + 8, k2);
  }
  void Encipher(unsigned char* block) const {
    unsigned char a[8], b[8];
    utility_des::CryptBlock(k1.K, block, a, true);
    utility_des::CryptBlock(k2.K, a, b, false);
    utility_des::CryptBlock(k1.K, b, block, true);
  }
  void Decipher(unsigned char* block) const {
    unsigned char a[8], b[8];
    utility_des::CryptBlock(k1.K, block, a, false);
    utility_des::CryptBlock(k2.K, a, b, true);
    utility_des::CryptBlock(k1.K, b, block, false);
  }
};

void CryptBlocks(const char* key, char* buffer, int n, bool encipher) {
  if (buffer == nullptr || n <= 0) return;
  TripleKey k(key);
  for (int off = 0; off < n; off += 8) {
    unsigned char* b = reinterpret_cast<unsigned char*>(buffer + off);
    if (encipher) k.Encipher(b);
    else k.Decipher(b);
  }
}

bool KeyIs16(const char* key) { return key != nullptr && strnlen(key, 17) == 16; }

}  // namespace

CEncode::CEncode() {}
CEncode::CEncode(const CEncode&) {}
CEncode& CEncode::operator=(const CEncode&) { return *this; }
CEncode::~CEncode() {}

const char* CEncode::DeliveredDefaultKey() { return kDeliveredKey; }

std::string CEncode::GetDefaultKey() {
  std::lock_guard<std::mutex> lock(KeyMutex());
  return KeySetting();
}

int CEncode::SetDefaultKey(const std::string& key) {
  if (key.size() != 16 || key.find('\0') != std::string::npos) return -1;
  std::lock_guard<std::mutex> lock(KeyMutex());
  KeySetting() = key;
  return 0;
}

int CEncode::enbase64(const char* source, int n, char* output) {
  if (output == nullptr) return 0;
  if (source == nullptr || n <= 0) {
    output[0] = '\0';
    return 0;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  int o = 0;
  for (int i = 0; i < n; i += 3) {
    unsigned v = static_cast<unsigned>(s[i]) << 16;
    if (i + 1 < n) v |= static_cast<unsigned>(s[i + 1]) << 8;
    if (i + 2 < n) v |= s[i + 2];
    output[o++] = kAlphabet[(v >> 18) & 63];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    output[o++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  output[o] = '\0';
  return o;
}

int CEncode::unbase64(const char* text, int length, char* output) {
  if (text == nullptr || output == nullptr || length <= 0) return 0;
  while (length > 0 && text[length - 1] == '=') --length;
  int o = 0;
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    unsigned v = (Base64Digit(text[i]) << 18) | (Base64Digit(text[i + 1]) << 12) | (Base64Digit(text[i + 2]) << 6) |
                 Base64Digit(text[i + 3]);
    output[o++] = static_cast<char>(v >> 16);
    output[o++] = static_cast<char>(v >> 8);
    output[o++] = static_cast<char>(v);
  }
  int rest = length - i;
  if (rest == 2) {
    unsigned v = (Base64Digit(text[i]) << 18) | (Base64Digit(text[i + 1]) << 12);
    output[o++] = static_cast<char>(v >> 16);
  } else if (rest == 3) {
    unsigned v = (Base64Digit(text[i]) << 18) | (Base64Digit(text[i + 1]) << 12) | (Base64Digit(text[i + 2]) << 6);
    output[o++] = static_cast<char>(v >> 16);
    output[o++] = static_cast<char>(v >> 8);
  }
  return o;
}

void CEncode::rmt_encode(const char* key, char* buffer, int n) { CryptBlocks(key, buffer, n, true); }

void CEncode::rmt_decode(const char* key, char* buffer, int n) { CryptBlocks(key, buffer, n, false); }

void CEncode::EncodePass(const char* password, char* output) {
  if (output == nullptr) return;
  char block[8] = {0};
  if (password != nullptr) memcpy(block, password, strnlen(password, 6));
  unsigned salt = static_cast<unsigned>(time(nullptr)) & 0xFFFFu;
  block[6] = static_cast<char>(salt & 0xFF);
  block[7] = static_cast<char>(salt >> 8);
  std::string key = GetDefaultKey();
  rmt_encode(key.c_str(), block, 8);
  enbase64(block, 8, output);
}

void CEncode::DecodePass(const char* encoded, char* output) {
  if (output == nullptr) return;
  char block[16] = {0};
  if (encoded != nullptr) unbase64(encoded, static_cast<int>(strnlen(encoded, 11)), block);
  std::string key = GetDefaultKey();
  rmt_decode(key.c_str(), block, 8);
  memcpy(output, block, 6);
  output[6] = '\0';
}

int CEncode::CheckPass(const char* a, const char* b) {
  char pa[7], pb[7];
  DecodePass(a, pa);
  DecodePass(b, pb);
  return memcmp(pa, pb, 6) == 0 ? 1 : 0;
}

int CEncode::CheckPassB(const char* encoded, const char* password) {
  char p[7];
  DecodePass(encoded, p);
  return strncmp(p, password != nullptr ? password : "", 6) == 0 ? 1 : 0;
}

int CEncode::encryptchar(char* buffer, int& length, const char* key) {
  if (!KeyIs16(key)) return -1;
  if (buffer == nullptr || length <= 0) {
    length = 0;
    return 0;
  }
  const int n = length;
  const int m = (n + 7) / 8 * 8;
  memset(buffer + n, 0, static_cast<size_t>(m - n));
  rmt_encode(key, buffer, m);
  buffer[m] = '\0';
  length = m;
  return m;
}

int CEncode::unencryptchar(char* buffer, int& length, const char* key) {
  if (!KeyIs16(key)) return -1;
  if (buffer == nullptr || length <= 0) {
    length = 0;
    return 0;
  }
  const int n = length;
  if (n > 8192) return -1;
  char work[8193 + 8];
  memset(work, 0, sizeof work);
  memcpy(work, buffer, static_cast<size_t>(n));
  rmt_decode(key, work, (n + 7) / 8 * 8);
  // The plain text ends at its first zero byte, and never beyond the
  // ciphertext's own length: the rest of the last block is not the caller's.
  const size_t plain = strnlen(work, static_cast<size_t>(n));
  memcpy(buffer, work, plain);
  buffer[plain] = '\0';
  length = static_cast<int>(plain);
  return length;
}

int CEncode::Pwd3DesBase64Enc(const char* text, char* output, int size) {
  if (text == nullptr || output == nullptr) return -1;
  // Works on a copy: the caller's text stays as it was.
  const size_t n = strlen(text);
  std::vector<char> work((n + 7) / 8 * 8 + 1, 0);
  memcpy(work.data(), text, n);
  int m = static_cast<int>(n);
  std::string key = GetDefaultKey();
  if (encryptchar(work.data(), m, key.c_str()) < 0) return -1;
  if (size < 4 * ((m + 2) / 3) + 1) return -1;
  return enbase64(work.data(), m, output);
}

int CEncode::PwdBase64Dec3Des(const char* text, char* output, int size) {
  if (text == nullptr || output == nullptr) return -1;
  const size_t len = strlen(text);
  std::vector<char> work((len + 3) / 4 * 3 + 8 + 1, 0);
  int k = unbase64(text, static_cast<int>(len), work.data());
  std::string key = GetDefaultKey();
  if (unencryptchar(work.data(), k, key.c_str()) < 0) return -1;
  if (k + 1 > size) return -1;
  memcpy(output, work.data(), static_cast<size_t>(k));
  output[k] = '\0';
  return k;
}
