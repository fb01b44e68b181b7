// Fuzz target: a trade reply as the client decodes it (header, body pairs,
// quoted GBK fields) and the nested values of its fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/messages/TradePacket.h"
#include "tradeapi/NestedMsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, size);
  CRspPacket reply;
  reply.Decode(bytes, static_cast<unsigned int>(size));
  reply.GetRspMsg();
  CBroadcastPacket broadcast;
  broadcast.Decode(text);
  SplitQuotedGbk(text, "#");
  MaskPacketText(text);
  HashtableMsg table;
  table.Parse(text);
  ArrayListMsg list;
  list.Parse(text, 0);
  return 0;
}
