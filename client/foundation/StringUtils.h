#pragma once
// Text functions on standard byte strings (GBK): trimming, case folding,
// line ends, C escapes, splitters that never cut a double-byte character and
// a Base64 decoder. Each returns a new text and leaves its argument alone.
#include <string>
#include <vector>

std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string TrimString(const std::string& text);
std::string ToLowerText(const std::string& text);
std::string RemoveCrLf(const std::string& text);
std::string UnescapeC(const std::string& text);
std::vector<std::string> SplitByString(const std::string& sep, const std::string& text);
std::vector<std::string> SplitQuoted(const std::string& sep, const std::string& text);
bool IsBase64Char(unsigned char c);
std::string Base64Decode(const std::string& text);

// Finds bytes and substrings only where a character starts: a byte of 0x80
// or above starts a double-byte character and the byte after it is never a
// start. An empty text has no map and every match counts.
class CharStartMap {
 public:
  static const size_t npos = std::string::npos;
  explicit CharStartMap(const std::string& text);
  size_t Find(char ch, size_t start) const;
  size_t Find(const std::string& sub, size_t start) const;

 private:
  bool IsStart(size_t pos) const { return m_starts.empty() || m_starts[pos]; }
  std::string m_text;
  std::vector<bool> m_starts;
};
