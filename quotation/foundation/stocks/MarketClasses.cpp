// Market classes of the quote link.
#include "quotation/foundation/stocks/MarketClasses.h"

namespace {

// Reads and writes the market class in a request head, keeps the per-class mask and state, and
// copies server settings into a connect record. The ServerKinds table ties these together: it
// turns a server kind into the class stamped on a request, and a class into the capability bit
// tested against its stored mask. The two global arrays are indexed by class and guarded by
// IsClass.
constexpr int ClassByteOffset = 3;
constexpr int ShortestHead = 16;
constexpr int ShortestKeyedHead = 28;
constexpr int TypedHeadLength = 27;
constexpr int FirstKeyOffset = 8;
constexpr int SecondKeyOffset = 20;

uint32_t g_masks[MarketClassCount];
int g_states[MarketClassCount];

struct ServerKind {
  int kind, marketClass;
  uint32_t capability;
};
// Class 7 has no entry and class 3 has no capability bit, so HasMarketCapability gives 0 for both
// whatever the mask.
const ServerKind ServerKinds[] = {{258, 1, 0x01}, {264, 2, 0x08}, {267, 3, 0},   {265, 4, 0x10},
                                  {263, 5, 0x02}, {266, 6, 0x04}, {272, 8, 0x20}};

bool IsClass(int marketClass) { return marketClass >= 0 && marketClass < MarketClassCount; }

void CopyText(unsigned char* field, const char* text, int size, bool onlyGiven) {
  if (onlyGiven && !text[0]) return;
  // Clearing the field first and copying at most size - 1 bytes leaves it terminated, with nothing
  // of a longer old text behind.
  memset(field, 0, size);
  strncpy(reinterpret_cast<char*>(field), text, size - 1);
}

}  // namespace

int MarketClassOfCodeType(uint16_t codeType) { return (codeType & 0xF000) >> 12; }

int GetCodeMarketClass(const CodeInfo* key) {
  return key ? MarketClassOfCodeType(static_cast<uint16_t>(key->type)) : -1;
}

int GetRequestMarketClass(const void* head, int length) {
  if (!head || length < ShortestHead) return -1;
  const unsigned char* bytes = static_cast<const unsigned char*>(head);
  // A value above 3 means that some class bit is set: 0x0E gives class 3. The low two bits are not
  // part of the class.
  if (bytes[ClassByteOffset] > 3) return bytes[ClassByteOffset] >> 2;
  uint16_t type = 0;
  memcpy(&type, bytes, 2);
  // From here on the keys are read up to byte 21, so shorter heads are refused, as are container
  // requests.
  if (type == ContainerRequestType || length <= TypedHeadLength) return -1;
  // The first instrument's code type; a head whose key is empty names it
  // in its second key.
  int32_t firstKey = 0;
  memcpy(&firstKey, bytes + FirstKeyOffset, 4);
  uint16_t codeType = 0;
  memcpy(&codeType, bytes + (firstKey ? FirstKeyOffset : SecondKeyOffset), 2);
  return MarketClassOfCodeType(codeType);
}

int MarketClassOfServerKind(int serverKind) {
  for (const ServerKind& entry : ServerKinds)
    if (entry.kind == serverKind) return entry.marketClass;
  return 0;
}

// Keeps the low two bits: kind 267 (class 3) turns 0x01 into 0x0D. An unknown kind writes class 0,
// after which GetRequestMarketClass falls back to the code type.
void SetRequestMarketClass(void* head, int length, int serverKind) {
  if (!head || length < ShortestKeyedHead) return;
  unsigned char* byte = static_cast<unsigned char*>(head) + ClassByteOffset;
  *byte = (unsigned char)((*byte & 0x03) | (MarketClassOfServerKind(serverKind) << 2));
}

int HasMarketCapability(int marketClass, uint32_t mask) {
  // Returns the matching bit itself, not 1: class 2 with mask 0x09 gives 8.
  for (const ServerKind& entry : ServerKinds)
    if (entry.marketClass == marketClass) return (int)(mask & entry.capability);
  return 0;
}

int IsMarketClassServed(int marketClass) {
  return IsClass(marketClass) ? HasMarketCapability(marketClass, g_masks[marketClass] & 0xFFFF) : 0;
}

int SetMarketClassMask(int marketClass, uint32_t mask) {
  // Class -1 resets the masks and the states together, whereas in SetMarketClassState it resets
  // the states alone.
  if (marketClass == -1) {
    memset(g_masks, 0, sizeof g_masks);
    memset(g_states, 0, sizeof g_states);
    return 0;
  }
  if (!IsClass(marketClass)) return 0;
  g_masks[marketClass] = mask;
  return (int)g_masks[marketClass];
}

int SetMarketClassState(int marketClass, int value) {
  if (marketClass == -1) {
    memset(g_states, 0, sizeof g_states);
    return 0;
  }
  if (!IsClass(marketClass)) return 0;
  g_states[marketClass] = value;
  return g_states[marketClass];
}

int GetMarketClassState(int marketClass) { return IsClass(marketClass) ? g_states[marketClass] : 0; }

void CopyServerRecord(unsigned char* record, const ServerRecord& server, bool onlyGiven) {
  CopyText(record + ConnectRecordField::FirstText, server.firstText, sizeof server.firstText, onlyGiven);
  CopyText(record + ConnectRecordField::SecondText, server.secondText, sizeof server.secondText, onlyGiven);
  // The port is copied bytewise because the record is a plain byte buffer. A zero port is written
  // too, unless onlyGiven is set.
  if (!onlyGiven || server.port) memcpy(record + ConnectRecordField::Port, &server.port, 2);
  CopyText(record + ConnectRecordField::Address, server.address, sizeof server.address, onlyGiven);
}
