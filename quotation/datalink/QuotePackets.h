#pragma once
// The quote request and answer packets shared by the market program, its
// local store and the quote communication library: the 20-byte head that
// opens every packet, the packed answer, the container of several packets,
// the notification record that accompanies every received packet and the
// command record of the local store. Records are byte-exact and
// little-endian; packets are copied byte for byte, never field by field.
// Every reader here is bounded by the length it is given.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeKey.h"
#include "quotation/foundation/stocks/RequestMarketClass.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace quotepackets {

// The instrument: the program's 8-byte key, code type (market class in the
// top four bits) and six code characters, not terminated when all six are
// used.
using ::CodeInfo;

#pragma pack(push, 1)
struct AskDataHead {
  uint16_t type;
  uint8_t index;    // request serial byte, carried back by the answer
  uint8_t routing;  // bits 2-7 market class, bits 0-1 the requester's option
  uint32_t key;     // the requester's id, carried back unchanged
  CodeInfo code;
  int16_t count;  // payload size in 8-byte units (or entries, by type)
  int16_t option;
};

// Head of a packed answer: the zlib stream of a complete packet follows.
struct PackedAnswerHead {
  uint16_t type;  // PacketPacked
  uint16_t unused;
  int32_t packedLength;
  int32_t unpackedLength;
};

// The notification of "QEL Comm Data". Handles and pointers travel as ids of
// the platform's id table (platform::Resolve turns them back).
struct CommNotifyData {
  int32_t size;
  uint32_t session;
  int32_t kind;
  int32_t serverKind;
  int32_t status;
  uint32_t value;
  int32_t total;
  int32_t done;
  uint32_t data;
};

// What the frame passes to the local-store link.
struct StoreCommand {
  uint16_t command;
  uint16_t padding;
  int32_t date;
  int32_t length;
  uint32_t packet;  // id of the packet bytes
  int32_t option;
};
#pragma pack(pop)

static_assert(sizeof(AskDataHead) == 20, "AskDataHead is 20 bytes");
static_assert(sizeof(PackedAnswerHead) == 12, "PackedAnswerHead is 12 bytes");
static_assert(sizeof(CommNotifyData) == 36, "CommNotifyData is 36 bytes");
static_assert(sizeof(StoreCommand) == 20, "StoreCommand is 20 bytes");

// Packet types the data link builds, reads or routes.
enum PacketType : uint16_t {
  PacketKeepAlive = answertype::KeepConnection,
  PacketInitialise = answertype::Initialise,
  PacketLoginQuote = answertype::LoginQuote,
  PacketAccountNotice = answertype::AccountNotice,
  PacketTextNotice = answertype::TextNotice,
  PacketInstrumentUpdates = answertype::InstrumentUpdates,
  PacketLoginHongKong = answertype::LoginHongKong,
  PacketLoginFutures = answertype::LoginFutures,
  PacketLoginForex = answertype::LoginForex,
  PacketLoginOuter = answertype::LoginOuter,
  PacketLoginInformation = answertype::LoginInformation,
  PacketLoginGold = answertype::LoginGold,
  PacketTrend = answertype::Trend,
  PacketHistory = answertype::History,
  PacketHistoryAnalysis = answertype::HistoryAnalysis,
  PacketTestWrapper = answertype::TimeStamp,
  PacketProbe = answertype::Probe,
  PacketPushCommon = answertype::Push,
  PacketPushLean = answertype::PushLean,
  PacketPushRequested = answertype::PushRequested,
  PacketPacked = answertype::Packed,
  PacketContainer = answertype::Container,
};

// Kinds of a notification record.
enum NotifyKind : int32_t {
  NotifyConnecting = 1,
  NotifyFailed = 2,
  NotifyReady = 4,
  NotifyClosed = 8,
  NotifyCloseFrame = 16,
  NotifyReceive = 32,
  NotifySend = 64,
  NotifyHint = 256,
  NotifyIdle = 512,
  NotifyRelaySend = 1024,
};

// Statuses of receive and send progress.
enum NotifyStatus : int32_t {
  StatusHead = 1,
  StatusPart = 2,
  StatusComplete = 4,
  StatusNewMarker = 16,
};

// Local-store commands.
constexpr uint16_t StoreSaveAnswer = 0x0C11;
constexpr uint16_t StoreAnswerRequest = 0x0C12;

// No packet, packed or plain, may be larger than this.
constexpr int32_t MaximumPacketLength = 104857600;

// Market classes of the connection table.
enum MarketClass : int {
  MarketQuotes = 1,
  MarketFutures = 2,
  MarketInformation = 3,
  MarketForex = 4,
  MarketHongKong = 5,
  MarketOuter = 6,
  MarketTrading = 7,
  MarketGold = 8,
};

// Little-endian fields of packets, read and written byte by byte.
uint16_t ReadU16(const void* at);
int32_t ReadI32(const void* at);
void WriteU16(void* at, uint16_t value);
void WriteI32(void* at, int32_t value);

// Market classes of requests and server kinds (one copy, below).
using ::GetRequestMarketClass;
using ::MarketClassOfServerKind;
using ::SetRequestMarketClass;

// Total length of a request with a plain payload of n bytes: the count is
// ceil(n / 8) and the length count x 8 + 20.
int16_t PayloadCount(int payloadBytes);
int RequestLength(int payloadBytes);

// True for the answer types that are always saved to the store.
bool IsAlwaysSavedType(const void* packet, int length);
// True for the answer types the store never keeps: the pushes (0x0A01 to
// 0x0A04, 0x0A09) and the answers 0x010F and 0x0403.
bool IsNeverSavedType(uint16_t type);

// The initialisation request (0x0101) of a server kind: the head with the
// requester's key, then u16 n, u16 10813 and for each of the n bourses of
// the server kind's market class its code type and code-table stamp (i32
// each). Its length is 20 + 8c + 16 and its count (8c + 12) / 8 + 1, c
// being the number of bourses the program knows.
std::vector<uint8_t> BuildInitialiseRequest(int serverKind, uint32_t key);

// The common trading date of a save command: the equal trading dates of the
// bourses 0x1100 and 0x1200, else (when either is missing) of 0x4100 and
// 0x4200; 0 when they differ or neither pair exists.
int32_t CommonTradingDate();

// Inflates a packed answer into `out`. False when the packet is not packed,
// its lengths are not positive, larger than MaximumPacketLength or than the
// packet, or zlib does not give exactly the unpacked length, or memory for
// the unpacked packet runs out (then `outOfMemory`, when given, is set).
bool InflatePacked(const void* packet, int length, std::vector<uint8_t>& out, bool* outOfMemory = nullptr);

// For tests: unpacked packets larger than `bytes` are treated as if memory
// for them ran out (0, the default, sets no such limit).
void SetUnpackMemoryLimit(size_t bytes);

// Packs a complete packet into a packed answer; empty when zlib fails.
std::vector<uint8_t> PackAnswer(const void* packet, int length);

// Containers inside containers are followed this deep and no deeper, so a
// hostile packet cannot exhaust the stack; the same bound holds for
// containers that arrive packed inside a member.
constexpr int MaximumContainerDepth = 8;

// Builds a container of the members in order.
std::vector<uint8_t> BuildContainer(const std::vector<std::vector<uint8_t>>& members, uint8_t routing = 0);

// Calls `member` for each member of a container in order, descending into
// members that are containers themselves (to a bounded depth). False when the
// packet is not a container or its length table runs past its end; members
// before the fault have been delivered.
bool SplitContainer(const void* packet, int length,
                    const std::function<void(const uint8_t* member, int length)>& member);

// The packet of a notification ready to be handled: a packed answer is
// unpacked for as long as the object lives, with the notification's data,
// total and received fields pointing at the unpacked packet; they are put
// back when the object goes. A notification that carries no complete
// packet (status not complete, lengths that disagree or a missing packet),
// a packet type outside 0x0100-0x8FFF or a packed answer that does not
// unpack is dropped.
class AnswerPacket {
 public:
  explicit AnswerPacket(CommNotifyData& notify);
  ~AnswerPacket();
  AnswerPacket(const AnswerPacket&) = delete;
  AnswerPacket& operator=(const AnswerPacket&) = delete;

  bool Dropped() const { return packet_ == nullptr; }
  bool Unpacked() const { return unpacked_; }
  const uint8_t* Packet() const { return packet_; }
  int Length() const { return length_; }
  uint16_t Type() const { return packet_ ? ReadU16(packet_) : 0; }

 private:
  CommNotifyData& notify_;
  CommNotifyData saved_;
  std::vector<uint8_t> buffer_;
  const uint8_t* packet_ = nullptr;
  int length_ = 0;
  bool unpacked_ = false;
};

// Hands every member of a container notification (members of members in
// order) to `member` as a notification of its own: session, kind and
// server kind of the container, status complete, total = received = the
// member's length and data = the member (an id valid during the call).
// A notification that is not a container is handed on unchanged. False when
// the container's length table does not fit its bytes.
bool DispatchMembers(const CommNotifyData& notify, const std::function<void(CommNotifyData&)>& member);

// The text of a text notice (0x0104: i32 length at 16, the text from 20);
// false when the length is negative or runs past the packet.
bool ReadTextNotice(const void* packet, int length, std::string& text);
// The user name (text at 48, up to 20 characters) and the days until the
// account expires (i32 at 68) of an account notice (0x0103); false for a
// packet shorter than 72 bytes.
bool ReadAccountNotice(const void* packet, int length, std::string& user, int32_t& daysLeft);

}  // namespace quotepackets
