/*
 * Builds session headers and framed reply text for the message tests, and finds and reads files by
 * their path in the source tree.
 */
#include "support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/base/tests/suite_paths.h"

namespace msgtest {

PacketHeader SessionHeader(const std::string& code, const std::string& seq, const std::string& user,
                           const std::string& branch) {
  PacketHeader h;
  h.SetA("1");
  h.SetB("1");
  h.SetC("22");
  h.SetD("2 ");
  h.SetE("    ");
  h.SetBranchId("            ");
  h.SetF("          ");
  h.SetG("          ");
  h.SetTransCode(code);
  h.SetSeqNo(seq);
  h.SetUserId(user);
  h.SetBranchId(branch);
  return h;
}

// Head is 44 characters, the padded code 8 and the blanks 12, so an empty body gives the prefix
// "00000064", which doesn't count its own 8 digits. The widths are minimums: a transCode over 4 or
// a userId over 10 characters shifts every later field.
std::string MakeReply(const std::string& code, const std::string& body, const std::string& userId,
                      const std::string& transCode) {
  char head[64];
  std::snprintf(head, sizeof head, "%8s1%4s1222 %-10s    %12s", "7", transCode.c_str(), userId.c_str(), "B0001");
  char rc[16];
  std::snprintf(rc, sizeof rc, "%-8s", code.c_str());
  const std::string rest = std::string(head) + rc + std::string(12, ' ') + body;
  char len[16];
  std::snprintf(len, sizeof len, "%08d", static_cast<int>(rest.size()));
  return len + rest;
}

std::string SourcePath(const std::string& relative) { return suitepaths::SourceDir() + "/" + relative; }

// Binary mode keeps the bytes unchanged; a file that can't be opened yields an empty string.
std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(SourcePath(relative), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace msgtest
