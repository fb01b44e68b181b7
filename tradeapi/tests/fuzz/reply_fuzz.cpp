// Fuzz target: a short connection's reply as the trade, query and risk
// interfaces unwrap it (marker byte, gzip, triple DES) and decode it.
#include <cstddef>
#include <cstdint>

#include "tradeapi/Packet.h"
#include "tradeapi/ShortProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  CProcessInterfaceB2C trade;
  CProcessInterfaceB4C risk;
  CTradePacket reply;
  trade.DecodeReply(bytes, static_cast<unsigned int>(size), reply);
  CTradePacket riskReply;
  risk.DecodeReply(bytes, static_cast<unsigned int>(size), riskReply);
  return 0;
}
