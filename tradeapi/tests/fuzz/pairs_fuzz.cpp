// Fuzz target: the pair packets of the broadcast and trade connections and
// the nested values inside their fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, size);
  CBroadcastPacket broadcast;
  broadcast.Decode(bytes, static_cast<unsigned int>(size));
  broadcast.RouteKey();
  CTradePacket trade;
  trade.Decode(bytes, static_cast<unsigned int>(size));
  HashtableMsg table;
  table.Parse(text);
  ArrayListMsg list;
  list.Parse(text, 0);
  return 0;
}
