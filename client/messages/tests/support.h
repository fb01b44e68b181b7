#pragma once
// Shared helpers of the message tests.
#include <string>

#include "client/messages/TradePacket.h"

namespace msgtest {

// The header a session uses: the fixed marks and blanks of a fresh
// communication handler, plus the given code, serial, user and branch.
PacketHeader SessionHeader(const std::string& code, const std::string& seq, const std::string& user,
                           const std::string& branch);

// A reply text as the trading server writes it: eight length digits, the
// request header's 44 characters from the serial number to the branch id,
// the 8-character return code, twelve blanks and the body.
std::string MakeReply(const std::string& code, const std::string& body, const std::string& userId = "u01",
                      const std::string& transCode = "1001");

// Reads a file of the source tree; empty when missing.
std::string ReadSourceFile(const std::string& relative);
std::string SourcePath(const std::string& relative);

}  // namespace msgtest
