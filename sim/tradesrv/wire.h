// Byte-level helpers of the trading server: sockets, length framing,
// trade-packet header and pair text. Everything here works on GBK bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tradesrv {

// Largest total frame (length digits included) a peer may announce.
constexpr unsigned long kMaxFrame = 83886080UL;

// "%08d" of n, cut to eight characters.
std::string Len8(std::size_t n);

// Result of waiting for bytes.
enum class IoResult { Ok, Closed, Timeout, Stopped, Error };

// Reads exactly n bytes. timeoutMs < 0 waits without limit; the wait is cut
// into short slices so that *stop (when given) ends it promptly.
IoResult ReadFull(int fd, char* buf, std::size_t n, int timeoutMs, const std::atomic<bool>* stop);
// Writes all bytes (MSG_NOSIGNAL); false on any error.
bool WriteAll(int fd, const void* buf, std::size_t n);

// Parses eight ASCII decimal digits. Returns false for a non-digit, for 0 and
// for a total (value + 8) above kMaxFrame; *why names the fault.
bool ParseLength(const char* digits, unsigned long* value, std::string* why);

// Fields of a request's fixed header (offsets count from the frame start).
struct TradeHeader {
  std::string seq;        // 8..15
  std::string transCode;  // 17..20, trimmed
  std::string userId;     // 26..35, trimmed
  std::string branchId;   // 40..51, trimmed
};
// A trade packet needs its 8 digits and the 64 header characters.
bool ParseTradeHeader(const std::string& pkt, TradeHeader* h);

// Splits the pair text at '#' outside double quotes and returns key/value
// pairs in text order (a later key replaces an earlier one in the map form).
// Parsing starts at byte `from`.
std::vector<std::pair<std::string, std::string>> ParsePairs(const std::string& text, std::size_t from = 0);
std::map<std::string, std::string> PairMap(const std::string& text, std::size_t from = 0);
// The value of `key` in a request's pairs, empty when it is not there.
std::string FieldOf(const std::map<std::string, std::string>& pairs, const std::string& key);

// Splits a GBK text at an ASCII separator, never inside a double-byte
// character. Every chunk is kept (also empty ones).
std::vector<std::string> SplitGbk(const std::string& text, char sep);

// True when every byte is a digit and the text is not empty.
bool AllDigits(const std::string& s);

std::string Trim(const std::string& s);

// Nested value separators by depth, as GBK bytes.
extern const char* const kSep[4];

// Whether a request value holds a line break: the answers are written as
// lines, so such a value echoed into one would add lines of its own.
bool HoldsLineBreak(const std::map<std::string, std::string>& req);
// A value as a cell of an answer's table or list form carries it: each "|"
// and line end made a blank.
std::string TableCell(std::string value);

}  // namespace tradesrv
