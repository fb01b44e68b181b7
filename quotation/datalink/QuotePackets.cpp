/*
 * Builds, packs, unpacks and splits quote packets, working on raw bytes through the small
 * little-endian helpers. A received notification goes first through AnswerPacket, which inflates a
 * packed answer and points the notification at the result, and can then go to DispatchMembers,
 * which looks for a container and passes on its members one by one. That order matters, because
 * DispatchMembers does not unpack and would hand on a packed container as a single packet. Ids
 * made for packet bytes are released again by the code that made them, so they must not be kept
 * beyond that point.
 */
#include "quotation/datalink/QuotePackets.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>

#include <new>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace quotepackets {

namespace {

constexpr int HeadSize = sizeof(AskDataHead);
// The table of 16-bit member lengths starts right after the count at 16, where an ordinary head
// has its option field.
constexpr int ContainerTableOffset = 18;

// Walks the length table and the member bytes side by side, checking each size against the
// packet's end before the member is touched. A fault in a nested container ends the outer walk
// too. Bytes left over behind the last member are ignored.
bool SplitLevel(const uint8_t* p, int length, int depth, const std::function<void(const uint8_t*, int)>& member) {
  if (length < ContainerTableOffset || ReadU16(p) != PacketContainer) return false;
  int count = static_cast<int16_t>(ReadU16(p + 16));
  if (count < 0) return false;
  int table = ContainerTableOffset;
  if (table + 2 * count > length) return false;
  int position = table + 2 * count;
  for (int i = 0; i < count; ++i) {
    int size = static_cast<int16_t>(ReadU16(p + table + 2 * i));
    if (size < 0 || position + size > length) return false;
    const uint8_t* start = p + position;
    // The outermost container has depth 0, so eight levels are opened; a container found inside
    // the eighth goes to the callback whole, like a plain member.
    if (size >= 2 && ReadU16(start) == PacketContainer && depth + 1 < MaximumContainerDepth) {
      if (!SplitLevel(start, size, depth + 1, member)) return false;
    } else {
      member(start, size);
    }
    position += size;
  }
  return true;
}

}  // namespace

uint16_t ReadU16(const void* at) {
  const uint8_t* p = static_cast<const uint8_t*>(at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int32_t ReadI32(const void* at) {
  const uint8_t* p = static_cast<const uint8_t*>(at);
  // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void WriteU16(void* at, uint16_t v) {
  uint8_t* p = static_cast<uint8_t*>(at);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void WriteI32(void* at, int32_t v) {
  uint8_t* p = static_cast<uint8_t*>(at);
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Rounds up to whole 8-byte units: 12 bytes give 19 / 8 = 2, and RequestLength then gives 2 x 8 +
// 20 = 36. The 16-bit count limits the payload to 262136 bytes.
int16_t PayloadCount(int payloadBytes) { return static_cast<int16_t>((payloadBytes + 7) / 8); }
int RequestLength(int payloadBytes) { return PayloadCount(payloadBytes) * 8 + HeadSize; }

bool IsAlwaysSavedType(const void* packet, int length) {
  if (!packet || length < 2) return false;
  uint16_t type = ReadU16(static_cast<const uint8_t*>(packet));
  // The range test relies on the numeric order of the answer type constants, so a new type
  // numbered between the two ends is saved as well.
  return (type >= answertype::InfoIndex && type <= answertype::ServerFile) || type == answertype::PushCommentary;
}

bool IsNeverSavedType(uint16_t type) {
  switch (type) {
    case answertype::NotSavedAnswer:
    case answertype::Download:
    case answertype::Push:
    case answertype::PushLean:
    case answertype::PushRequested:
    case answertype::PushNotSaved:
    case answertype::PushNotSavedToo:
      return true;
    default:
      return false;
  }
}

namespace {
size_t g_unpackMemoryLimit = 0;
}

void SetUnpackMemoryLimit(size_t bytes) { g_unpackMemoryLimit = bytes; }

// Both lengths come from the packet, so they are checked before they size the buffer or bound the
// input. On failure `out` keeps its former contents, since the result is swapped in at the very
// end.
bool InflatePacked(const void* packet, int length, std::vector<uint8_t>& out, bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  if (!p || length < static_cast<int>(sizeof(PackedAnswerHead)) || ReadU16(p) != PacketPacked) return false;
  int32_t packed = ReadI32(p + 4);
  int32_t unpacked = ReadI32(p + 8);
  if (packed <= 0 || unpacked <= 0 || unpacked > MaximumPacketLength) return false;
  if (packed > length - static_cast<int>(sizeof(PackedAnswerHead))) return false;
  std::vector<uint8_t> result;
  try {
    // Throws the same exception a failed allocation would, so the test limit runs through the real
    // out-of-memory path.
    if (g_unpackMemoryLimit && static_cast<size_t>(unpacked) > g_unpackMemoryLimit) throw std::bad_alloc();
    result.resize(static_cast<size_t>(unpacked));
  } catch (const std::bad_alloc&) {
    if (outOfMemory) *outOfMemory = true;
    return false;
  }
  uLongf produced = static_cast<uLongf>(unpacked);
  // A stream that ends early still returns Z_OK with a smaller `produced`, hence the second
  // comparison.
  if (uncompress(result.data(), &produced, p + sizeof(PackedAnswerHead), static_cast<uLong>(packed)) != Z_OK ||
      produced != static_cast<uLongf>(unpacked))
    return false;
  out.swap(result);
  return true;
}

// The packet is sized for all known bourses though just those of the matching class are written;
// unused entries stay zero and n tells how many count. With 5 known bourses the length is 20 + 40
// + 16 = 76 and the count 52 / 8 + 1 = 7, which agrees with 7 x 8 + 20.
std::vector<uint8_t> BuildInitialiseRequest(int serverKind, uint32_t key) {
  constexpr uint16_t InitialiseMark = 10813;
  constexpr int EntrySize = 8;
  constexpr int PayloadHead = 4;
  const std::vector<CQVBourseInfo*> bourses = AllBourseInfo();
  const int known = static_cast<int>(bourses.size());
  std::vector<uint8_t> packet(static_cast<size_t>(HeadSize + EntrySize * known + 16), 0);
  WriteU16(packet.data(), PacketInitialise);
  WriteI32(packet.data() + 4, static_cast<int32_t>(key));
  WriteU16(packet.data() + 16, static_cast<uint16_t>((EntrySize * known + 12) / EntrySize + 1));
  const int marketClass = MarketClassOfServerKind(serverKind);
  int n = 0;
  for (const CQVBourseInfo* bourse : bourses) {
    if (MarketClassOfCodeType(static_cast<uint16_t>(bourse->type)) != marketClass) continue;
    uint8_t* entry = packet.data() + HeadSize + PayloadHead + EntrySize * n++;
    WriteI32(entry, static_cast<uint16_t>(bourse->type));
    WriteI32(entry + 4, bourse->crc);
  }
  WriteU16(packet.data() + HeadSize, static_cast<uint16_t>(n));
  WriteU16(packet.data() + HeadSize + 2, InitialiseMark);
  return packet;
}

int32_t CommonTradingDate() {
  struct Pair {
    short first, second;
  };
  constexpr Pair pairs[] = {{0x1100, 0x1200}, {0x4100, 0x4200}};
  for (const Pair& pair : pairs) {
    const CQVBourseInfo* first = GetBourseInfo(pair.first);
    const CQVBourseInfo* second = GetBourseInfo(pair.second);
    // The first pair with both bourses present decides, so differing dates there give 0 without a
    // look at the second pair.
    if (first && second) return first->date == second->date ? first->date : 0;
  }
  return 0;
}

std::vector<uint8_t> PackAnswer(const void* packet, int length) {
  if (!packet || length <= 0) return {};
  uLongf bound = compressBound(static_cast<uLong>(length));
  std::vector<uint8_t> out(sizeof(PackedAnswerHead) + bound);
  // `bound` goes in as the room available and comes back as the real stream length, which then
  // trims the buffer and fills the head.
  if (compress(out.data() + sizeof(PackedAnswerHead), &bound, static_cast<const Bytef*>(packet),
               static_cast<uLong>(length)) != Z_OK)
    return {};
  out.resize(sizeof(PackedAnswerHead) + bound);
  WriteU16(out.data(), PacketPacked);
  WriteU16(out.data() + 2, 0);
  WriteI32(out.data() + 4, static_cast<int32_t>(bound));
  WriteI32(out.data() + 8, length);
  return out;
}

// Members of 5 and 3 bytes put the table at 18, the data at 22 and 27, and make 30 bytes in total.
// SplitLevel reads count and sizes as signed 16-bit values, so neither may exceed 32767.
std::vector<uint8_t> BuildContainer(const std::vector<std::vector<uint8_t>>& members, uint8_t routing) {
  size_t total = ContainerTableOffset + 2 * members.size();
  for (const auto& m : members) total += m.size();
  std::vector<uint8_t> out(total, 0);
  WriteU16(out.data(), PacketContainer);
  out[3] = routing;
  WriteU16(out.data() + 16, static_cast<uint16_t>(members.size()));
  size_t position = ContainerTableOffset + 2 * members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    WriteU16(out.data() + ContainerTableOffset + 2 * i, static_cast<uint16_t>(members[i].size()));
    if (!members[i].empty()) memcpy(out.data() + position, members[i].data(), members[i].size());
    position += members[i].size();
  }
  return out;
}

bool SplitContainer(const void* packet, int length, const std::function<void(const uint8_t*, int)>& member) {
  if (!packet) return false;
  return SplitLevel(static_cast<const uint8_t*>(packet), length, 0, member);
}

namespace {

// The received packet of a notification, or null when it carries none: the
// record must say the packet is complete and hold as many bytes as it
// announces.
const uint8_t* ReceivedPacket(const CommNotifyData& notify, int& length) {
  length = 0;
  // The minimum of 2 bytes lets callers read the packet type without a further length check.
  if (notify.status != StatusComplete || notify.total < 2 || notify.done != notify.total) return nullptr;
  const uint8_t* p = platform::ResolveAs<const uint8_t>(notify.data);
  if (!p) return nullptr;
  length = notify.total;
  return p;
}

constexpr uint16_t LowestAnswerType = 0x0100;
constexpr uint16_t HighestAnswerType = 0x8FFF;

}  // namespace

// A plain packet is not copied: packet_ points at the notification's own bytes, which must outlive
// this object, as must the notification itself. The early returns leave packet_ null, which is
// what Dropped reports.
AnswerPacket::AnswerPacket(CommNotifyData& notify) : notify_(notify), saved_(notify) {
  int length = 0;
  const uint8_t* p = ReceivedPacket(notify, length);
  if (!p) return;
  uint16_t type = ReadU16(p);
  if (type < LowestAnswerType || type > HighestAnswerType) return;
  if (type != PacketPacked) {
    packet_ = p;
    length_ = length;
    return;
  }
  bool outOfMemory = false;
  if (!InflatePacked(p, length, buffer_, &outOfMemory) || buffer_.size() < 2) {
    if (outOfMemory) MessageBox(nullptr, "数据解开！", nullptr, MB_OK);
    return;
  }
  packet_ = buffer_.data();
  length_ = static_cast<int>(buffer_.size());
  unpacked_ = true;
  // Handlers that resolve the notification's id now reach buffer_, so the buffer must not be
  // resized while the object lives.
  notify_.data = platform::IdOf(buffer_.data());
  notify_.total = length_;
  notify_.done = length_;
}

// Runs before buffer_ is destroyed, so the id is released while its bytes still exist. Just the
// three redirected fields are restored; other changes a handler made to the notification remain.
AnswerPacket::~AnswerPacket() {
  if (!unpacked_) return;
  platform::ReleaseId(buffer_.data());
  notify_.data = saved_.data;
  notify_.total = saved_.total;
  notify_.done = saved_.done;
}

bool DispatchMembers(const CommNotifyData& notify, const std::function<void(CommNotifyData&)>& member) {
  int length = 0;
  const uint8_t* p = ReceivedPacket(notify, length);
  if (!p || ReadU16(p) != PacketContainer) {
    // Incomplete notifications, such as connection or progress reports, also take this path and
    // return true. The callback gets a copy, so its changes do not reach the caller's record.
    CommNotifyData copy = notify;
    member(copy);
    return true;
  }
  return SplitContainer(p, length, [&](const uint8_t* start, int size) {
    CommNotifyData part{};
    part.size = sizeof(CommNotifyData);
    part.session = notify.session;
    part.kind = notify.kind;
    part.serverKind = notify.serverKind;
    part.status = StatusComplete;
    part.total = size;
    part.done = size;
    void* address = const_cast<uint8_t*>(start);
    part.data = platform::IdOf(address);
    member(part);
    platform::ReleaseId(address);
  });
}

bool ReadTextNotice(const void* packet, int length, std::string& text) {
  constexpr int LengthOffset = 16;
  constexpr int TextOffset = 20;
  text.clear();
  if (!packet || length < TextOffset) return false;
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  int32_t size = ReadI32(p + LengthOffset);
  // Subtracting from `length` avoids the overflow that adding 20 to a very large announced size
  // could cause.
  if (size < 0 || size > length - TextOffset) return false;
  const char* start = reinterpret_cast<const char*>(p + TextOffset);
  // The text ends at the first zero byte or at the announced size, whichever comes first, so it
  // needs no terminator.
  text.assign(start, strnlen(start, static_cast<size_t>(size)));
  return true;
}

// Both outputs are reset before the length check, so a refused packet leaves an empty name and 0
// days. A name filling all 20 bytes has no terminator, hence strnlen.
bool ReadAccountNotice(const void* packet, int length, std::string& user, int32_t& daysLeft) {
  constexpr int UserOffset = 48;
  constexpr int UserLength = 20;
  constexpr int DaysOffset = 68;
  user.clear();
  daysLeft = 0;
  if (!packet || length < DaysOffset + 4) return false;
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  const char* start = reinterpret_cast<const char*>(p + UserOffset);
  user.assign(start, strnlen(start, UserLength));
  daysLeft = ReadI32(p + DaysOffset);
  return true;
}

}  // namespace quotepackets
