#pragma once
// The notices the simulated server sends after an accepted login when a
// test asks for them: a text notice (0x0104), an account notice (0x0103)
// and the notice that moves the session to another server (0x010E); with
// `--notices-in-container` they travel in one container (0x8FFE). The
// login answer carries the server identifier `--server-id`; with
// `--answers-in-container` the answers to a request come in a container.
#include <string>
#include <vector>

#include "sim/quotesrv/protocol.h"

namespace quotesrv {

struct NoticeOptions {
  std::string text;         // the text notice ("": none)
  std::string accountUser;  // the account notice's user name
  int accountDays = -1;     // days until the account expires (-1: no account notice)
  std::string movedHost = "127.0.0.1";
  int movedPort = 0;  // the server the session is moved to (0: none)
  bool inContainer = false;
  int serverId = 0;  // the server identifier of the login answer
  // the answers to one request after the login travel in one container
  bool answersInContainer = false;
};

// Parses a notice option and its value; false when `option` is none of them.
bool ParseNoticeOption(const std::string& option, const std::string& value, NoticeOptions& notices);
void AppendNotices(const NoticeOptions& notices, std::vector<Bytes>& answers);
// Puts the answers to one request into one container (0x8FFE), unless one
// of them is shorter than a packet head (a probe's echo) or too long for a
// member (32,767 bytes at most).
void ContainAnswers(std::vector<Bytes>& answers);

}  // namespace quotesrv
