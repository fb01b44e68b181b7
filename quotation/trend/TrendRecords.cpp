/*
 * Builds chart requests as a 20-byte head, its numbers written low byte first, followed by the
 * payload, and caps the record counts an answer claims by its length.
 */
#include "quotation/trend/TrendRecords.h"

#include <algorithm>

namespace {
void PutU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

std::vector<uint8_t> MakeAskPacketSized(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                                        const std::vector<uint8_t>& payload, uint16_t size) {
  std::vector<uint8_t> packet(AskHeadSize, 0);
  PutU16(packet.data(), type);
  packet[2] = serial;
  packet[3] = 0;
  PutU32(packet.data() + 4, key);
  memcpy(packet.data() + 8, &code, sizeof code);
  PutU16(packet.data() + 16, size);
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

std::vector<uint8_t> MakeAskPacket(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                                   const std::vector<uint8_t>& payload) {
  // Adding 7 rounds up to whole 8-byte units: 17 payload bytes give 24 / 8 = 3.
  return MakeAskPacketSized(type, serial, key, code, payload, static_cast<uint16_t>((payload.size() + 7) / 8));
}

int AnswerReader::Fitting(int64_t offset, int64_t count, int64_t size) const {
  if (count <= 0 || size <= 0 || offset < 0 || offset > length_) return 0;
  // The division drops a record that is cut off at the end: length 105, offset 16 and size 12 give
  // 89 / 12 = 7.
  return static_cast<int>(std::min<int64_t>(count, (length_ - offset) / size));
}
