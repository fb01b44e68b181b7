#pragma once
// Base64 text and back, and the parsed head of one HTTP answer of the tunnel.
//
// The coder keeps this library's own convention: the encoders always end the
// text with "=" (also when the length is a multiple of three), the text
// encoder breaks lines every 72 characters, and the decoder reports success
// only for a text that ends with "=". Proxy-Authorization uses
// EncodeStandard instead, which writes standard Base64 without line breaks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quotecomm {

class CBase64Coding {
 public:
  virtual ~CBase64Coding() = default;
  // Text to bytes; 1 on success. Blanks and line breaks are skipped.
  int Decode(const std::string& text, std::vector<uint8_t>& out);
  int Decode(const uint8_t* text, size_t length, std::vector<uint8_t>& out);
  // Bytes to text, line breaks every 72 characters; 1.
  int EncodeText(const std::vector<uint8_t>& in, std::string& out);
  // Bytes to Base64 bytes without line breaks; 1.
  int EncodeBytes(const uint8_t* in, size_t length, std::vector<uint8_t>& out);
  // RFC 4648 Base64: padding only to whole groups, no line breaks.
  static std::string EncodeStandard(const std::string& in);

 private:
  void BuildTable();
  static std::string Encode(const uint8_t* in, size_t length, bool lineBreaks);
  uint8_t m_table[256] = {0};
  bool m_built = false;
};

// One HTTP answer being read: its header fields (names lower-cased) and
// where its body lies in the receive buffer.
struct CHttpRequest {
  std::map<std::string, std::string> fields;
  int64_t created = 0;
  int bodyLength = 0;  // Content-Length minus the 8-byte frame head
  int bodyOffset = 0;  // header length + 4
  bool parsed = false;
  void Clear() {
    fields.clear();
    bodyLength = 0;
    bodyOffset = 0;
    parsed = false;
  }
};

}  // namespace quotecomm
