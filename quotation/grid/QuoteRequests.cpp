/*
 * Lets the tables reach request services through GetQuoteRequests, which prefers the installed
 * object and otherwise falls back to one built-in default.
 */
#include "quotation/grid/QuoteRequests.h"

namespace {
QuoteRequests* g_installed = nullptr;
constexpr BYTE kPushClass = 0x0A;
}  // namespace

QuoteRequests::~QuoteRequests() = default;

BYTE QuoteRequests::AdvanceRequestSerial(int step) {
  // The cast wraps the serial to one byte: 255 moved by 1 gives 0.
  m_serial = static_cast<BYTE>(m_serial + step);
  return m_serial;
}

bool QuoteRequests::PostRequestPackets(BYTE, const std::vector<RequestPacket>&, int) { return false; }

bool QuoteRequests::PostPushStocks(BYTE, const std::vector<CodeInfo>&, int) { return false; }

bool QuoteRequests::IsCurrentAnswer(const BYTE* answer, size_t length) {
  if (!answer || length < 3) return false;
  return answer[1] == kPushClass || answer[2] == AdvanceRequestSerial(0);
}

QuoteRequests& GetQuoteRequests() {
  static QuoteRequests defaults;
  return g_installed ? *g_installed : defaults;
}

// Ownership stays with the caller; null brings the defaults back.
void InstallQuoteRequests(QuoteRequests* requests) { g_installed = requests; }
