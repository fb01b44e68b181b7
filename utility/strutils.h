/*
 * Declares byte-string helpers for trimming, changing case, splitting and joining, escaping,
 * encoding and formatting numbers, whose results come back by value, so calls can be nested and
 * the argument keeps its old text.
 */
#pragma once
// Free functions on byte strings (ANSI or GBK text). Inputs by const
// reference, new values out, no state: callable from any thread.
// explode and replace match only on GBK character boundaries.
#include <string>
#include <vector>

#include "utility/UtilityExport.h"

namespace strutils {

UTILITY_API std::string trimLeft(const std::string& text);
UTILITY_API std::string trimRight(const std::string& text);
UTILITY_API std::string trim(const std::string& text);
UTILITY_API std::string lowerstr(const std::string& text);
UTILITY_API std::string upperstr(const std::string& text);
UTILITY_API std::string stripNewLines(const std::string& text);
UTILITY_API std::string stripQuotes(const std::string& text);
UTILITY_API std::string addSlashes(const std::string& text, bool escapeHigh = false,
                                   const std::string& extra = std::string());
UTILITY_API std::string stripSlashes(const std::string& text);
// The separator comes first here and in explodeQuoted and implode, while replace and SubRight take
// the text first. Where both are strings, swapped arguments still compile.
UTILITY_API std::vector<std::string> explode(const std::string& separator, const std::string& text);
UTILITY_API std::vector<std::string> explodeQuoted(const std::string& separator, const std::string& text);
UTILITY_API std::string implode(const std::string& separator, const std::vector<std::string>& items);
UTILITY_API std::string replace(const std::string& text, const std::string& pattern, const std::string& replacement);
UTILITY_API std::string SubRight(const std::string& text, const std::string& separator, unsigned int count);
// A quoted "," selects the string overload and ',' this one. The count is unsigned in both, so a
// negative argument arrives as a huge number.
UTILITY_API std::string SubRight(const std::string& text, char separator, unsigned int count);
UTILITY_API std::string urlEncode(const std::string& text);
UTILITY_API std::string urlDecode(const std::string& text);
UTILITY_API std::string hexEncode(const std::string& bytes);
UTILITY_API std::string hexDecode(const std::string& text);
UTILITY_API std::string base64Encode(const std::string& bytes);
UTILITY_API std::string base64Decode(const std::string& text);
UTILITY_API std::string intstr(long value, int base = 10, int width = 0);
// Takes unsigned long, so a negative argument wraps to a large value before the call; intstr keeps
// the sign.
UTILITY_API std::string uintstr(unsigned long value, int base = 10, int width = 0);

}  // namespace strutils
