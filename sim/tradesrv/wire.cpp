/*
 * Moves length-framed packets over sockets and takes their GBK text apart. ReadFull and WriteAll
 * carry exact byte counts, ParseLength checks an eight-digit prefix of the kind Len8 writes, and
 * ParseTradeHeader cuts the fixed columns out of a frame. The pair text is split by ParsePairs,
 * from which PairMap builds the map that FieldOf and HoldsLineBreak read. No function keeps state
 * between calls.
 */
#include "sim/tradesrv/wire.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tradesrv {

const char* const kSep[4] = {"\xA1\xC4", "\xA3\xFC", "\xA1\xA6", "\xA1\xA7"};

std::string Len8(std::size_t n) {
  // The padding gives exactly eight characters up to 99999999, and kMaxFrame lies below that, so a
  // length within the frame limit is never cut.
  char b[32];
  std::snprintf(b, sizeof b, "%08zu", n);
  return std::string(b).substr(0, 8);
}

IoResult ReadFull(int fd, char* buf, std::size_t n, int timeoutMs, const std::atomic<bool>* stop) {
  std::size_t got = 0;
  int waited = 0;
  while (got < n) {
    if (stop && stop->load()) return IoResult::Stopped;
    pollfd p{fd, POLLIN, 0};
    int slice = 200;
    // The last slice is shortened to what is left: a timeout of 500 polls for 200, 200 and 100 ms.
    // With 0 the poll does not block, yet bytes that have already arrived are still read.
    if (timeoutMs >= 0 && timeoutMs - waited < slice) slice = timeoutMs - waited;
    if (slice < 0) slice = 0;
    int r = ::poll(&p, 1, slice);
    if (r < 0) {
      if (errno == EINTR) continue;
      return IoResult::Error;
    }
    if (r == 0) {
      // Only slices that pass without data count, so the timeout limits the summed idle time and
      // not the length of the whole read.
      waited += slice;
      if (timeoutMs >= 0 && waited >= timeoutMs) return IoResult::Timeout;
      continue;
    }
    ssize_t k = ::recv(fd, buf + got, n - got, 0);
    // The peer closed before n bytes came; buf may hold a part of them, but the caller is not told
    // how many.
    if (k == 0) return IoResult::Closed;
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return IoResult::Error;
    }
    got += static_cast<std::size_t>(k);
  }
  return IoResult::Ok;
}

bool WriteAll(int fd, const void* buf, std::size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    // The kernel may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE.
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (k == 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool ParseLength(const char* d, unsigned long* value, std::string* why) {
  unsigned long v = 0;
  for (int i = 0; i < 8; ++i) {
    if (d[i] < '0' || d[i] > '9') {
      *why = "nondigit";
      return false;
    }
    v = v * 10 + static_cast<unsigned long>(d[i] - '0');
  }
  if (v == 0) {
    *why = "zero";
    return false;
  }
  // The announced value leaves out its own eight digits, so the largest one accepted is 83886080 -
  // 8 = 83886072.
  if (v + 8 > kMaxFrame) {
    *why = "toolong";
    return false;
  }
  *value = v;
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseTradeHeader(const std::string& pkt, TradeHeader* h) {
  // The last column read ends at byte 52, so after this check no substr can start beyond the end
  // and throw.
  if (pkt.size() < 72) return false;
  h->seq = Trim(pkt.substr(8, 8));
  h->transCode = Trim(pkt.substr(17, 4));
  h->userId = Trim(pkt.substr(26, 10));
  h->branchId = Trim(pkt.substr(40, 12));
  return true;
}

std::vector<std::pair<std::string, std::string>> ParsePairs(const std::string& text, std::size_t from) {
  // GBK trail bytes are 0x40 and above, so '#' and '"' are never inside a
  // double-byte character.
  std::vector<std::pair<std::string, std::string>> out;
  auto field = [&](std::size_t b, std::size_t e) {
    // The first '=' divides the piece: "a=b=c" gives key "a" and value "b=c". A piece without '='
    // is dropped, and quotes stay part of the value.
    std::size_t eq = static_cast<std::size_t>(std::find(text.begin() + b, text.begin() + e, '=') - text.begin());
    if (eq < e) out.emplace_back(text.substr(b, eq - b), text.substr(eq + 1, e - eq - 1));
  };
  bool quoted = false;
  std::size_t start = from;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == '#' && !quoted) {
      field(start, i);
      start = i + 1;
    }
  }
  // The last pair has no '#' behind it and is taken here. `from` must not exceed text.size(), or
  // the search range would be reversed.
  field(start, text.size());
  return out;
}

std::map<std::string, std::string> PairMap(const std::string& text, std::size_t from) {
  std::map<std::string, std::string> m;
  for (auto& kv : ParsePairs(text, from)) m[kv.first] = std::move(kv.second);
  return m;
}

std::string FieldOf(const std::map<std::string, std::string>& pairs, const std::string& key) {
  auto it = pairs.find(key);
  return it == pairs.end() ? std::string() : it->second;
}

std::vector<std::string> SplitGbk(const std::string& text, char sep) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte takes the next byte along unexamined, because a trail byte can equal an ASCII
    // separator such as '|' (0x7C). A lead byte at the very end is kept as a single character.
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
      out.back() += text[i];
      out.back() += text[++i];
    } else if (text[i] == sep) {
      out.emplace_back();
    } else {
      out.back() += text[i];
    }
  }
  return out;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool HoldsLineBreak(const std::map<std::string, std::string>& req) {
  for (const auto& kv : req)
    if (kv.second.find_first_of("\r\n") != std::string::npos) return true;
  return false;
}

std::string TableCell(std::string value) {
  for (char& c : value)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return value;
}

}  // namespace tradesrv
