/*
 * Converts bytes to Base64 text and back over one shared alphabet. Decoding looks each character
 * up in a per-object table, built on the first decode, gathers 6-bit values in groups of four that
 * give three bytes, and stops at the first "=". Encoding goes through a single static routine that
 * needs no table; the public encoders differ in line breaks and in whether its extra "=" stays.
 */
#include "quotecomm/Base64Coding.h"

namespace quotecomm {

namespace {
constexpr const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, the largest 6-bit value, so a table entry is either a value or a
// marker.
constexpr uint8_t Skip = 254;
constexpr uint8_t Invalid = 255;
constexpr size_t LineLength = 72;
}  // namespace

void CBase64Coding::BuildTable() {
  for (int i = 0; i < 256; ++i) m_table[i] = Invalid;
  for (int i = 0; i < 64; ++i) m_table[static_cast<uint8_t>(Alphabet[i])] = static_cast<uint8_t>(i);
  for (uint8_t c : {'\t', '\n', '\r', ' '}) m_table[c] = Skip;
  m_built = true;
}

int CBase64Coding::Decode(const std::string& text, std::vector<uint8_t>& out) {
  return Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

int CBase64Coding::Decode(const uint8_t* text, size_t length, std::vector<uint8_t>& out) {
  if (!m_built) BuildTable();
  out.clear();
  out.reserve(length * 3 / 4 + 1);
  int group[4];
  int filled = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (c == '=') {
      // the pad ends the data: what the group holds so far decides what it yields
      if (filled == 2) out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      // Three characters carry 18 bits, of which 16 are used: "TWE=" holds 19, 22, 4 and gives 77
      // and 97, "Ma". The casts drop the bits above eight.
      if (filled == 3) {
        out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
        out.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
      }
      return 1;
    }
    uint8_t v = m_table[c];
    if (v == Skip) continue;
    if (v == Invalid) {
      out.clear();
      return 0;
    }
    group[filled++] = v;
    if (filled == 4) {
      out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      out.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
      out.push_back(static_cast<uint8_t>((group[2] << 6) | group[3]));
      filled = 0;
    }
  }
  // A partly filled group discards the whole output, while text made of whole groups keeps its
  // bytes; both return 0.
  if (filled != 0) out.clear();
  return 0;  // no "=": the text is incomplete, whole groups are kept
}

std::string CBase64Coding::Encode(const uint8_t* in, size_t length, bool lineBreaks) {
  std::string out;
  size_t i = 0;
  size_t written = 0;  // characters, line breaks not counted
  for (; i + 3 <= length; i += 3) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += Alphabet[(v >> 6) & 63];
    out += Alphabet[v & 63];
    written += 4;
    // 72 is a multiple of 4, so a break falls only between groups, after every 54 input bytes.
    if (lineBreaks && written % LineLength == 0) out += "\r\n";
  }
  size_t rest = length - i;
  if (rest == 1) {
    uint32_t v = in[i] << 16;
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += Alphabet[(v >> 6) & 63];
    out += "=";
  } else {
    // Reached for multiples of three, empty input included; without this "=" Decode would return 0
    // for the text.
    out += "=";
  }
  return out;
}

int CBase64Coding::EncodeText(const std::vector<uint8_t>& in, std::string& out) {
  out = Encode(in.data(), in.size(), true);
  return 1;
}

int CBase64Coding::EncodeBytes(const uint8_t* in, size_t length, std::vector<uint8_t>& out) {
  std::string text = Encode(in, length, false);
  out.assign(text.begin(), text.end());
  return 1;
}

std::string CBase64Coding::EncodeStandard(const std::string& in) {
  std::string text = Encode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), false);
  if (in.size() % 3 == 0) text.pop_back();  // the library's own extra "="
  return text;
}

}  // namespace quotecomm
