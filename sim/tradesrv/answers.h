// Answers per transaction code, read from text files of the data folder.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tradesrv {

struct Answer {
  std::string code = "00000000";  // return code, written as 8 characters
  std::string reply;              // plain, gzip, des, des3; empty = run default
  double delay = 0;               // seconds to wait before answering
  std::string fault;              // a fault applied to every exchange of this code
  bool hasUserId = false, hasBranchId = false;
  std::string userId, branchId;                            // header fields of the reply
  std::vector<std::pair<std::string, std::string>> pairs;  // values still hold ${...}
  // Pairs given only when a pair of the request has a value (an @if block).
  struct GuardedPair {
    std::string requestKey, requestValue;
    std::pair<std::string, std::string> pair;
  };
  std::vector<GuardedPair> guarded;
};

// The pairs of the reply to a request: every plain pair, and each guarded
// pair whose request pair holds its value. Values still hold ${...}.
std::vector<std::pair<std::string, std::string>> ReplyPairs(const Answer& a,
                                                            const std::map<std::string, std::string>& req);

// Parses the text form (see README.md). False with *err on a malformed file.
bool ParseAnswer(const std::string& text, Answer* a, std::string* err);

// The answer for a code: <dir>/<code>.txt when it exists, else the built-in
// answer for 8006, 8001 and 8002, else the "no such transaction" answer.
// *source tells which one was used.
bool LoadAnswer(const std::string& dir, const std::string& code, Answer* a, std::string* source, std::string* err);

// Replaces ${name} in a value: ${req.KEY} from the request pairs, the rest
// from vars. Unknown names become empty.
std::string Expand(const std::string& v, const std::map<std::string, std::string>& vars,
                   const std::map<std::string, std::string>& req);

}  // namespace tradesrv
