/*
 * Converts bytes to and from Base64 text and builds XOR-scrambled blocks. Both Base64 directions
 * use a small bit buffer that is filled from one side and drained from the other, 8 bits against
 * 6. CEncryption needs SetKey before Encrypt, and it owns both its key copy and the last block it
 * built.
 */
#include "client/foundation/Base64Coder.h"

#include <cstdlib>
#include <cstring>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

CBase64Decoder::CBase64Decoder() : m_bitCount(0) {}

std::string CBase64Decoder::EncodeToString(const unsigned char* data, int length) {
  std::string out;
  if (data == nullptr || length <= 0) return out;
  out.reserve(static_cast<size_t>(length) * 4 / 3 + 4);
  unsigned int bits = 0;
  int bitCount = 0;
  int pos = 0;
  for (;;) {
    while (bitCount < 6 && pos < length) {
      bits = (bits << 8) | data[pos++];
      bitCount += 8;
    }
    // Bytes 4D 61 show the flow: 4D gives "T" and leaves 2 bits, 61 makes 10 bits, gives "W" and
    // leaves 4. The tail step pads those to "E", and one "=" completes "TWE=".
    while (bitCount >= 6) {
      bitCount -= 6;
      out += kAlphabet[(bits >> bitCount) & 0x3F];
    }
    bits &= (1u << bitCount) - 1;
    if (pos >= length) break;
  }
  if (bitCount > 0) out += kAlphabet[(bits << (6 - bitCount)) & 0x3F];
  while (out.size() % 4 != 0) out += '=';
  return out;
}

int CBase64Decoder::Decode(const char* text, unsigned char* out, int length) {
  if (text == nullptr || out == nullptr || length <= 0) return 0;
  int table[256];
  for (int& t : table) t = -2;
  for (int i = 0; i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(kAlphabet[i]);
    table[c] = i;
    table[c | 0x80] = i;
  }
  table['='] = -1;
  table['=' | 0x80] = -1;

  // Clearing first means text and out must not overlap. The extra byte leaves a zero after the
  // decoded data.
  memset(out, 0, static_cast<size_t>(length) + 1);
  m_bits = 0;
  m_bitCount = 0;
  int written = 0;
  for (int i = 0; i < length; ++i) {
    // Masking with 0x7F is what makes a byte with the high bit set decode like its plain form.
    const int v = table[static_cast<unsigned char>(text[i]) & 0x7F];
    if (v == -2) return 0;
    if (v == -1) continue;
    // At most 12 bits are pending at once, so keeping 16 loses nothing and stops the value from
    // growing.
    m_bits = ((m_bits << 6) | v) & 0xFFFF;
    m_bitCount += 6;
    if (m_bitCount >= 8) {
      m_bitCount -= 8;
      out[written++] = static_cast<unsigned char>((m_bits >> m_bitCount) & 0xFF);
    }
  }
  return written;
}

CEncryption::CEncryption() : m_tag("ENCN") {}

CEncryption::~CEncryption() { Release(); }

// Keeps its own copy. A null key or a failed allocation leaves no key, and Encrypt then returns
// null.
void CEncryption::SetKey(const char* key) {
  free(m_key);
  m_key = nullptr;
  if (key != nullptr) {
    const size_t n = strlen(key);
    m_key = static_cast<char*>(malloc(n + 1));
    if (m_key != nullptr) memcpy(m_key, key, n + 1);
  }
}

unsigned char* CEncryption::Encrypt(const void* data, unsigned int length, int* outLength) {
  if (m_key == nullptr || m_key[0] == '\0') return nullptr;
  if (data == nullptr && length != 0) return nullptr;
  // The previous block is freed before data is read, so data must not point into it.
  free(m_output);
  m_output = nullptr;
  m_outputLength = 0;

  const size_t tagLen = strlen(m_tag);
  const size_t total = tagLen + 8 + static_cast<size_t>(length);
  // The zeroed allocation supplies the zero word after the length. Five data bytes give 4 + 8 + 5
  // = 17 bytes.
  m_output = static_cast<unsigned char*>(calloc(total, 1));
  if (m_output == nullptr) return nullptr;
  memcpy(m_output, m_tag, tagLen);
  const uint32_t len32 = length;
  m_output[tagLen + 0] = static_cast<unsigned char>(len32 & 0xFF);
  m_output[tagLen + 1] = static_cast<unsigned char>((len32 >> 8) & 0xFF);
  m_output[tagLen + 2] = static_cast<unsigned char>((len32 >> 16) & 0xFF);
  m_output[tagLen + 3] = static_cast<unsigned char>((len32 >> 24) & 0xFF);
  if (length != 0) memcpy(m_output + tagLen + 8, data, length);

  const size_t keyLen = strlen(m_key);
  // The tag and length are covered too; with a 3-byte key, position 4 uses key byte 1.
  for (size_t p = 0; p < total; ++p) m_output[p] ^= static_cast<unsigned char>(m_key[p % keyLen]);

  m_outputLength = static_cast<int>(total);
  if (outLength != nullptr) *outLength = m_outputLength;
  return m_output;
}

// The key goes as well, so SetKey is needed before the next Encrypt. Nulling the pointers lets the
// destructor call this again.
void CEncryption::Release() {
  free(m_output);
  free(m_spare);
  free(m_key);
  m_output = nullptr;
  m_spare = nullptr;
  m_key = nullptr;
  m_outputLength = 0;
  m_spareLength = 0;
}
