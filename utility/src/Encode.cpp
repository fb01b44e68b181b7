/*
 * Offers Base64, two-key triple DES on buffers, and short password texts that combine the two.
 * Enciphered text is zero-filled to whole 8-byte blocks without a stored length, so deciphering
 * for text ends the result at the first zero byte. The password functions use a default key that
 * is shared by the whole process and guarded by a mutex; they take a copy of it for each
 * operation, so text encoded under one default key needs that same key to be decoded.
 */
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

// To be used only while KeyMutex is held. As a function-local static it is ready on first use,
// even from another file's static initialization.
std::string& KeySetting() {
  static std::string key = kDeliveredKey;
  return key;
}

// The value of each Base64 character; any other character counts as zero
// bits, as it always has (it is not rejected).
struct Base64Values {
  unsigned char value[256];
  Base64Values() {
    memset(value, 0, sizeof value);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
};

const Base64Values& Base64Table() {
  static const Base64Values table;
  return table;
}

// Two-key triple DES: K1 = key bytes 0..7, K2 = bytes 8..15.
void CryptBlocks(const char* key, char* buffer, int n, bool encipher) {
  if (buffer == nullptr || n <= 0) return;
  unsigned char raw[16] = {0};
  // A shorter key is filled with zero bytes and a longer one is cut at 16. rmt_encode and
  // rmt_decode rely on this, while encryptchar and unencryptchar refuse such keys beforehand.
  if (key != nullptr) memcpy(raw, key, strnlen(key, 16));
  utility_des::RoundKeys k1, k2;
  utility_des::BuildRoundKeys(raw, k1);
  utility_des::BuildRoundKeys(raw + 8, k2);
  // A last part shorter than a block is taken as a whole block, as the
  // callers' buffers are rounded up to blocks.
  unsigned char* data = reinterpret_cast<unsigned char*>(buffer);
  utility_des::TripleCryptBlocks(k1, k2, data, data, (static_cast<size_t>(n) + 7) / 8, encipher);
}

// Looking at up to 17 bytes is what tells a key of exactly 16 characters from a longer one.
bool KeyIs16(const char* key) { return key != nullptr && strnlen(key, 17) == 16; }

}  // namespace

CEncode::CEncode() {}
// Copying and assigning carry nothing over, as the key setting lives outside the objects.
CEncode::CEncode(const CEncode&) {}
CEncode& CEncode::operator=(const CEncode&) { return *this; }
CEncode::~CEncode() {}

const char* CEncode::DeliveredDefaultKey() { return kDeliveredKey; }

std::string CEncode::GetDefaultKey() {
  std::lock_guard<std::mutex> lock(KeyMutex());
  return KeySetting();
}

int CEncode::SetDefaultKey(const std::string& key) {
  // An embedded NUL is refused because the key is later passed on as a C string, where it would
  // end early and fail the length check.
  if (key.size() != 16 || key.find('\0') != std::string::npos) return -1;
  std::lock_guard<std::mutex> lock(KeyMutex());
  KeySetting() = key;
  return 0;
}

// Returns the characters written, not counting the NUL. The output needs 4 characters for every
// started group of 3 bytes plus one, and must not overlap the source, as it grows faster than the
// source is read.
int CEncode::enbase64(const char* source, int n, char* output) {
  if (output == nullptr) return 0;
  if (source == nullptr || n <= 0) {
    output[0] = '\0';
    return 0;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  const int whole = n / 3 * 3;
  int o = 0;
  for (int i = 0; i < whole; i += 3) {
    const unsigned v = (unsigned{s[i]} << 16) | (unsigned{s[i + 1]} << 8) | s[i + 2];
    output[o] = kAlphabet[v >> 18];
    output[o + 1] = kAlphabet[(v >> 12) & 63];
    output[o + 2] = kAlphabet[(v >> 6) & 63];
    output[o + 3] = kAlphabet[v & 63];
    o += 4;
  }
  if (whole < n) {
    const bool two = whole + 1 < n;
    // A single leftover byte 0x41 gives v = 0x410000, whose top two groups are both 16, so the
    // text is "QQ==".
    const unsigned v = (unsigned{s[whole]} << 16) | (two ? unsigned{s[whole + 1]} << 8 : 0u);
    output[o++] = kAlphabet[v >> 18];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = two ? kAlphabet[(v >> 6) & 63] : '=';
    output[o++] = '=';
  }
  output[o] = '\0';
  return o;
}

// Returns the number of bytes and writes no NUL. Output may be the text buffer itself, since four
// characters are read before their three bytes are written.
int CEncode::unbase64(const char* text, int length, char* output) {
  if (text == nullptr || output == nullptr || length <= 0) return 0;
  while (length > 0 && text[length - 1] == '=') --length;
  const unsigned char* value = Base64Table().value;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
  unsigned char* out = reinterpret_cast<unsigned char*>(output);
  const int whole = length / 4 * 4;
  int o = 0;
  for (int i = 0; i < whole; i += 4) {
    const unsigned v = (unsigned{value[in[i]]} << 18) | (unsigned{value[in[i + 1]]} << 12) |
                       (unsigned{value[in[i + 2]]} << 6) | value[in[i + 3]];
    out[o] = static_cast<unsigned char>(v >> 16);
    out[o + 1] = static_cast<unsigned char>(v >> 8);
    out[o + 2] = static_cast<unsigned char>(v);
    o += 3;
  }
  const int rest = length - whole;
  // Two characters left over carry one byte and three carry two. A single one holds only 6 bits
  // and is dropped.
  if (rest >= 2) {
    const unsigned v = (unsigned{value[in[whole]]} << 18) | (unsigned{value[in[whole + 1]]} << 12) |
                       (rest == 3 ? unsigned{value[in[whole + 2]]} << 6 : 0u);
    out[o++] = static_cast<unsigned char>(v >> 16);
    if (rest == 3) out[o++] = static_cast<unsigned char>(v >> 8);
  }
  return o;
}

void CEncode::rmt_encode(const char* key, char* buffer, int n) { CryptBlocks(key, buffer, n, true); }

void CEncode::rmt_decode(const char* key, char* buffer, int n) { CryptBlocks(key, buffer, n, false); }

void CEncode::EncodePass(const char* password, char* output) {
  if (output == nullptr) return;
  char block[8] = {0};
  if (password != nullptr) memcpy(block, password, strnlen(password, 6));
  // The low 16 bits of the clock fill the last two bytes, so the same password gives different
  // texts at different times. Only the first six password bytes are kept.
  unsigned salt = static_cast<unsigned>(time(nullptr)) & 0xFFFFu;
  block[6] = static_cast<char>(salt & 0xFF);
  block[7] = static_cast<char>(salt >> 8);
  std::string key = GetDefaultKey();
  rmt_encode(key.c_str(), block, 8);
  // Eight bytes become 11 characters and one '=', so output needs 13 bytes with the NUL.
  enbase64(block, 8, output);
}

void CEncode::DecodePass(const char* encoded, char* output) {
  if (output == nullptr) return;
  char block[16] = {0};
  // Eleven characters are all that matter: 8 give six bytes and the remaining 3 give two, filling
  // the block. The twelfth is padding.
  if (encoded != nullptr) unbase64(encoded, static_cast<int>(strnlen(encoded, 11)), block);
  std::string key = GetDefaultKey();
  rmt_decode(key.c_str(), block, 8);
  memcpy(output, block, 6);
  output[6] = '\0';
}

// Encoded texts of one password can differ in their clock bytes, so both are decoded and only the
// six password bytes are compared.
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
  // A length of 10 becomes 16, while 8 stays 8 with no extra block. The buffer needs m + 1 bytes
  // for the filling and the NUL.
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
  // The limit matches the fixed work buffer, so longer input is refused before anything is copied.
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
  // Rounded up to whole blocks, with one more byte for the NUL that encryptchar adds.
  std::vector<char> work((n + 7) / 8 * 8 + 1, 0);
  memcpy(work.data(), text, n);
  int m = static_cast<int>(n);
  std::string key = GetDefaultKey();
  if (encryptchar(work.data(), m, key.c_str()) < 0) return -1;
  // Checked before output is touched. Ten characters encipher to m = 16, which needs 4 * 6 + 1 =
  // 25 bytes.
  if (size < 4 * ((m + 2) / 3) + 1) return -1;
  return enbase64(work.data(), m, output);
}

int CEncode::PwdBase64Dec3Des(const char* text, char* output, int size) {
  if (text == nullptr || output == nullptr) return -1;
  const size_t len = strlen(text);
  // Room for the decoded bytes, for rounding them up to a block and for a NUL after the text.
  std::vector<char> work((len + 3) / 4 * 3 + 8 + 1, 0);
  int k = unbase64(text, static_cast<int>(len), work.data());
  std::string key = GetDefaultKey();
  if (unencryptchar(work.data(), k, key.c_str()) < 0) return -1;
  // The plain length is known only after deciphering, so the size is checked here, with one byte
  // counted for the NUL.
  if (k + 1 > size) return -1;
  memcpy(output, work.data(), static_cast<size_t>(k));
  output[k] = '\0';
  return k;
}
