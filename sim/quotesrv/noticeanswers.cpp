/*
 * Builds the notices a quote server can add to its answers and packs several answers into one
 * container. ParseNoticeOption fills a NoticeOptions from command-line options, AppendNotices
 * turns those set into byte records behind the answers already there, and ContainAnswers folds a
 * whole list into one record. No state is kept here between calls.
 */
#include "sim/quotesrv/noticeanswers.h"

#include <cstdlib>
#include <cstring>

namespace quotesrv {

namespace {
constexpr uint16_t TypeAccountNotice = 0x0103;
constexpr uint16_t TypeMovedNotice = 0x010E;
// 0x0103: the user name (20 characters) at 48, the days left at 68.
constexpr size_t AccountUserAt = 48, AccountUserLength = 20, AccountDaysAt = 68, AccountLength = 72;
// 0x010E (52 bytes): the host (20 characters) at 20, the port at 40; the
// client keeps its session at 44.
constexpr size_t MovedHostAt = 20, MovedHostLength = 20, MovedPortAt = 40, MovedLength = 52;

// The length at 16 leaves out the closing zero: "hello" gives 26 bytes with a length of 5.
Bytes TextNotice(const std::string& text) {
  Bytes b(20, 0);
  PutU16(b, 0, TypeTextNotice);
  PutI32(b, 16, static_cast<int32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

Bytes AccountNotice(const std::string& user, int days) {
  Bytes b(AccountLength, 0);
  PutU16(b, 0, TypeAccountNotice);
  // Copies at most 19 characters, so the zero-filled field keeps a terminating zero.
  memcpy(b.data() + AccountUserAt, user.data(), std::min(user.size(), AccountUserLength - 1));
  PutI32(b, AccountDaysAt, days);
  return b;
}

Bytes MovedNotice(const std::string& host, int port) {
  Bytes b(MovedLength, 0);
  PutU16(b, 0, TypeMovedNotice);
  memcpy(b.data() + MovedHostAt, host.data(), std::min(host.size(), MovedHostLength - 1));
  PutU16(b, MovedPortAt, static_cast<uint16_t>(port));
  return b;
}

// The size table precedes the members' bytes, in the same order: members of 26 and 72 bytes start
// at 22 and 48, 120 bytes in all.
Bytes Container(const std::vector<Bytes>& members) {
  Bytes b(18 + 2 * members.size(), 0);
  PutU16(b, 0, TypeContainer);
  PutU16(b, 16, static_cast<uint16_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    PutU16(b, 18 + 2 * i, static_cast<uint16_t>(members[i].size()));
    b.insert(b.end(), members[i].begin(), members[i].end());
  }
  return b;
}
}  // namespace

bool ParseNoticeOption(const std::string& option, const std::string& value, NoticeOptions& notices) {
  if (option == "--text-notice") {
    notices.text = value;
  } else if (option == "--account-notice") {
    // USER:DAYS
    const size_t colon = value.rfind(':');
    // Without a colon the whole value is the user and the days are 0, which AppendNotices still
    // sends; negative days send no notice.
    notices.accountUser = value.substr(0, colon);
    notices.accountDays = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
  } else if (option == "--moved-to") {
    // [HOST:]PORT
    const size_t colon = value.rfind(':');
    // A bare port leaves the host as it was.
    if (colon != std::string::npos) notices.movedHost = value.substr(0, colon);
    notices.movedPort = std::atoi(value.c_str() + (colon == std::string::npos ? 0 : colon + 1));
  } else if (option == "--server-id") {
    notices.serverId = std::atoi(value.c_str());
  } else {
    return false;
  }
  return true;
}

void AppendNotices(const NoticeOptions& notices, std::vector<Bytes>& answers) {
  std::vector<Bytes> out;
  if (!notices.text.empty()) out.push_back(TextNotice(notices.text));
  if (notices.accountDays >= 0) out.push_back(AccountNotice(notices.accountUser, notices.accountDays));
  if (notices.movedPort > 0) out.push_back(MovedNotice(notices.movedHost, notices.movedPort));
  // Returning here keeps an empty container from being added.
  if (out.empty()) return;
  if (notices.inContainer) {
    answers.push_back(Container(out));
    return;
  }
  answers.insert(answers.end(), out.begin(), out.end());
}

void ContainAnswers(std::vector<Bytes>& answers) {
  if (answers.empty()) return;
  // One answer outside these sizes leaves the whole list as it was, never partly packed.
  for (const Bytes& one : answers)
    if (one.size() < HeadLength || one.size() > 32767) return;
  answers.assign(1, Container(answers));
}

}  // namespace quotesrv
