#pragma once
// String functions of the trading API library: byte strings (GBK text) in,
// new values out; no state, callable from any thread.
//
// Unlike the utility library's helpers, `explode` and `replace` search by
// plain byte comparison, so a match may begin on the trail byte of a
// double-byte character. The functions live in an inline namespace so that
// this library's build never collides at link time with the utility build
// it carries privately; callers still write strutils::explode.
#include <string>
#include <vector>

#include "tradeapi/ApiExport.h"

namespace strutils {
inline namespace api {

VELTRAAPI_API std::string trimLeft(const std::string& text);
VELTRAAPI_API std::string trimRight(const std::string& text);
VELTRAAPI_API std::string trim(const std::string& text);
VELTRAAPI_API std::string lowerstr(const std::string& text);
VELTRAAPI_API std::string upperstr(const std::string& text);
VELTRAAPI_API std::string stripNewLines(const std::string& text);
VELTRAAPI_API std::string stripQuotes(const std::string& text);
VELTRAAPI_API std::string addSlashes(const std::string& text, bool escapeHigh = false,
                                     const std::string& extra = std::string());
VELTRAAPI_API std::string stripSlashes(const std::string& text);
VELTRAAPI_API std::vector<std::string> explode(const std::string& separator, const std::string& text);
VELTRAAPI_API std::vector<std::string> explodeQuoted(const std::string& separator, const std::string& text);
VELTRAAPI_API std::string implode(const std::string& separator, const std::vector<std::string>& items);
VELTRAAPI_API std::string replace(const std::string& text, const std::string& pattern, const std::string& replacement);
VELTRAAPI_API std::string SubRight(const std::string& text, const std::string& separator, unsigned int count);
VELTRAAPI_API std::string SubRight(const std::string& text, char separator, unsigned int count);
VELTRAAPI_API std::string LeftSubRight(const std::string& text, const std::string& separator, unsigned int count);
VELTRAAPI_API std::string LeftSubRight(const std::string& text, char separator, unsigned int count);
VELTRAAPI_API std::string urlEncode(const std::string& text);
VELTRAAPI_API std::string urlDecode(const std::string& text);
VELTRAAPI_API std::string hexEncode(const std::string& bytes);
VELTRAAPI_API std::string hexDecode(const std::string& text);
VELTRAAPI_API std::string base64Encode(const std::string& bytes);
VELTRAAPI_API std::string base64Decode(const std::string& text);
VELTRAAPI_API std::string intstr(long value, int base = 10, int width = 0);
VELTRAAPI_API std::string uintstr(unsigned long value, int base = 10, int width = 0);

}  // namespace api
}  // namespace strutils
