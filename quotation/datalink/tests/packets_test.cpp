// Quote packets: record sizes, the market class of a request, packed answers
// and containers, each reader against packets that lie about their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "platform/user_test.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/tests/support.h"

using namespace quotepackets;

namespace {

// Builds a zeroed packet of exactly the given length and lays the head over its front, so a
// request under 20 bytes keeps only the head fields that fit. The payload code word goes to offset
// 20, right behind the head, and is left out when fewer than 22 bytes exist to hold it.
std::vector<uint8_t> Request(uint16_t type, int length, uint8_t routing = 0, uint16_t headCodeType = 0,
                             uint16_t payloadCodeType = 0) {
  std::vector<uint8_t> p(static_cast<size_t>(length), 0);
  AskDataHead head{};
  head.type = type;
  head.routing = routing;
  head.code.type = static_cast<short>(headCodeType);
  if (headCodeType) memcpy(head.code.code, "AU9999", 6);
  // The smaller of the two sizes bounds the copy; a 16-byte request gets the first 16 head bytes
  // and loses the count behind them.
  memcpy(p.data(), &head, std::min<size_t>(sizeof head, p.size()));
  if (payloadCodeType && p.size() >= 22) memcpy(p.data() + 20, &payloadCodeType, 2);
  return p;
}

// The tests here read and write fields by raw byte offset (routing at 3, payload from 20), so a
// change of packing or field order has to fail here first.
TEST(QuotePackets, RecordsHaveTheirWireSizes) {
  EXPECT_EQ(sizeof(AskDataHead), 20u);
  EXPECT_EQ(sizeof(PackedAnswerHead), 12u);
  EXPECT_EQ(sizeof(CommNotifyData), 36u);
  EXPECT_EQ(sizeof(StoreCommand), 20u);
  EXPECT_EQ(offsetof(AskDataHead, key), 4u);
  EXPECT_EQ(offsetof(AskDataHead, count), 16u);
  EXPECT_EQ(offsetof(CommNotifyData, data), 32u);
}

// The length is the 20-byte head plus 8 bytes for each started unit: 8 bytes need one unit (28), 9
// need two (36), and 17 give three units.
TEST(QuotePackets, RequestLengthRoundsThePayloadUpToEightByteUnits) {
  EXPECT_EQ(RequestLength(0), 20);
  EXPECT_EQ(RequestLength(1), 28);
  EXPECT_EQ(RequestLength(8), 28);
  EXPECT_EQ(RequestLength(9), 36);
  EXPECT_EQ(PayloadCount(17), 3);
}

// The class sits in the routing byte above its two low bits: 8 >> 2 is 2, while 3 >> 2 is 0 and
// counts as no class, hence -1. With a zero routing byte the code decides, taken from the head
// first and from the payload when the head's word is 0, and only from 28 bytes on.
TEST(QuotePackets, MarketClassOfARequest) {
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    int expected;
  } cases[] = {
      {"16 bytes, routing 8", Request(0x0301, 16, 8), 2},
      {"16 bytes, routing 3", Request(0x0301, 16, 3), -1},
      {"head code of the gold market", Request(0x0301, 28, 0, 0x8100), 8},
      {"payload code when the head code word is 0", Request(0x0301, 28, 0, 0, 0x4200), 4},
      {"container never reads codes", Request(PacketContainer, 40, 0, 0x8100), -1},
      {"27 bytes reads no code", Request(0x0301, 27, 0, 0x8100), -1},
  };
  for (auto& c : cases)
    EXPECT_EQ(GetRequestMarketClass(c.packet.data(), static_cast<int>(c.packet.size())), c.expected) << c.what;
  // The length of 40 would be enough to read codes, so the null pointer alone decides the result.
  EXPECT_EQ(GetRequestMarketClass(nullptr, 40), -1);
}

// The low two routing bits belong to the requester and the upper six carry the class. Starting
// from 0x03 | (5 << 2) = 23, server kind 264 replaces class 5 by 2 and gives 0x03 | 8 = 11.
TEST(QuotePackets, MarkingARequestKeepsTheRequestersBits) {
  auto p = Request(0x0301, 28, 0x03 | (5 << 2));
  SetRequestMarketClass(p.data(), 28, 264);
  EXPECT_EQ(p[3], 0x03 | (2 << 2));
  SetRequestMarketClass(p.data(), 28, 999);  // unknown kind: class 0
  EXPECT_EQ(p[3], 0x03);
  // One byte short of 28 the marking does nothing, the same limit below which no code is read.
  auto shorter = Request(0x0301, 27, 0x01);
  SetRequestMarketClass(shorter.data(), 27, 264);
  EXPECT_EQ(shorter[3], 0x01);
}

// Packs a plain answer, inflates it back, then falsifies one length field at a time to show that
// the reader checks each against the real data.
TEST(QuotePackets, PackedAnswerRoundTripsAndRefusesLies) {
  auto plain = Request(0x0301, 400, 0, 0x8100);
  for (size_t i = 20; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i % 7);
  auto packed = PackAnswer(plain.data(), static_cast<int>(plain.size()));
  // Must stop the test on failure, because the lambda below writes at offsets 4 and 8 of this
  // packet.
  ASSERT_GT(packed.size(), sizeof(PackedAnswerHead));
  std::vector<uint8_t> out;
  ASSERT_TRUE(InflatePacked(packed.data(), static_cast<int>(packed.size()), out));
  EXPECT_EQ(out, plain);

  // Works on a fresh copy per call, so the falsified lengths never add up. The packed length is at
  // offset 4 of the 12-byte head, the unpacked length at offset 8.
  auto withLength = [&](int32_t packedLength, int32_t unpackedLength) {
    auto copy = packed;
    memcpy(copy.data() + 4, &packedLength, 4);
    memcpy(copy.data() + 8, &unpackedLength, 4);
    std::vector<uint8_t> o;
    return InflatePacked(copy.data(), static_cast<int>(copy.size()), o);
  };
  // The true count of compressed bytes behind the head; passing it unchanged leaves the unpacked
  // length as the only false field.
  int32_t realPacked = static_cast<int32_t>(packed.size() - sizeof(PackedAnswerHead));
  EXPECT_FALSE(withLength(realPacked, 399)) << "unpacked length differs from what zlib produces";
  EXPECT_FALSE(withLength(realPacked, 0));
  EXPECT_FALSE(withLength(0, 400));
  EXPECT_FALSE(withLength(realPacked + 1, 400)) << "packed length beyond the packet";
  EXPECT_FALSE(withLength(realPacked, MaximumPacketLength + 1)) << "inflate size is capped";
  EXPECT_FALSE(InflatePacked(plain.data(), static_cast<int>(plain.size()), out)) << "not packed";
}

// A nested container is opened in place: the visitor sees its members, not the container itself,
// in the order they were built.
TEST(QuotePackets, ContainerSplitsInOrderAndRecursively) {
  auto a = Request(0x0301, 28, 0, 0x8100);
  auto b = Request(0x0400, 36, 0, 0x8100);
  auto c = Request(0x0A02, 20);
  auto inner = BuildContainer({b, c});
  // The second argument becomes the routing byte at offset 3 of the container.
  auto outer = BuildContainer({a, inner}, 1);
  // An 18-byte head, then a 2-byte length for each of the two members, then the members: 18 + 4 +
  // 28 + 78 = 128, the inner one being 18 + 4 + 36 + 20.
  EXPECT_EQ(outer.size(), 18u + 4 + a.size() + inner.size());
  EXPECT_EQ(outer[3], 1);
  std::vector<uint16_t> types;
  std::vector<int> lengths;
  EXPECT_TRUE(SplitContainer(outer.data(), static_cast<int>(outer.size()), [&](const uint8_t* m, int n) {
    types.push_back(static_cast<uint16_t>(m[0] | (m[1] << 8)));
    lengths.push_back(n);
  }));
  EXPECT_EQ(types, (std::vector<uint16_t>{0x0301, 0x0400, 0x0A02}));
  EXPECT_EQ(lengths, (std::vector<int>{28, 36, 20}));

  // True means the container is well formed, not that it delivered something; zero members is a
  // valid count.
  auto empty = BuildContainer({});
  int calls = 0;
  EXPECT_TRUE(SplitContainer(empty.data(), static_cast<int>(empty.size()), [&](const uint8_t*, int) { ++calls; }));
  EXPECT_EQ(calls, 0);
}

// The member count is the word at offset 16 and the length table starts at 18, so the low byte of
// the second length is byte 20. Callers must expect that a refused container may already have
// delivered its leading members.
TEST(QuotePackets, ContainerWhoseTableRunsPastItsEndIsRefused) {
  auto a = Request(0x0301, 28);
  auto b = Request(0x0302, 28);
  auto packet = BuildContainer({a, b});
  int calls = 0;
  auto count = [&](const uint8_t*, int) { ++calls; };
  // second member claims more bytes than remain: the first is delivered, then the split stops
  auto longer = packet;
  longer[20] = 29;
  EXPECT_FALSE(SplitContainer(longer.data(), static_cast<int>(longer.size()), count));
  EXPECT_EQ(calls, 1);
  // a count larger than the table the packet can hold
  auto counted = packet;
  // Sets the count to 0x7FFF, whose table alone would need 65534 bytes in a packet of 78. The
  // table is checked before any member is handed out, so the visitor is not called.
  counted[16] = 0xFF;
  counted[17] = 0x7F;
  calls = 0;
  EXPECT_FALSE(SplitContainer(counted.data(), static_cast<int>(counted.size()), count));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(SplitContainer(packet.data(), 17, count)) << "shorter than its head";
}

// The refused types 0x0500 and 0x0506 lie directly beside the accepted ones, which pins both ends
// of the 0x05 group.
TEST(QuotePackets, AlwaysSavedTypes) {
  for (uint16_t t : {0x0501, 0x0503, 0x0505, 0x0A08}) {
    auto p = Request(t, 20);
    EXPECT_TRUE(IsAlwaysSavedType(p.data(), 20)) << std::hex << t;
  }
  for (uint16_t t : {0x0500, 0x0506, 0x0A02}) {
    auto p = Request(t, 20);
    EXPECT_FALSE(IsAlwaysSavedType(p.data(), 20)) << std::hex << t;
  }
}

}  // namespace

// ---- notifications of received answers

namespace {

using quotepackets::AnswerPacket;
using quotepackets::CommNotifyData;

// Describes the packet as a complete received answer. A negative total means the packet's size and
// a negative done means the total, so a test can falsify one count alone. The id registered here
// belongs to the caller, who must release it and must not resize the packet before that.
CommNotifyData Received(std::vector<uint8_t>& packet, int total = -1, int done = -1) {
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = 77;
  notify.kind = NotifyReceive;
  notify.serverKind = 272;
  notify.status = StatusComplete;
  notify.total = total < 0 ? static_cast<int>(packet.size()) : total;
  notify.done = done < 0 ? notify.total : done;
  // The field is a 32-bit id, not a pointer; platform::Resolve turns it back into the address.
  notify.data = platform::IdOf(packet.data());
  return notify;
}

// While the AnswerPacket lives, the notification itself is rewritten to describe the inflated
// bytes: total and done become 300 and the id resolves to the new buffer. Its destructor puts the
// old values back.
TEST(AnswerPackets, PackedAnswersInflateForTheirHandlingOnly) {
  auto plain = Request(0x0301, 300, 0, 0x8100);
  auto packed = PackAnswer(plain.data(), static_cast<int>(plain.size()));
  CommNotifyData notify = Received(packed);
  const CommNotifyData before = notify;
  {
    // The enclosing block ends this object's life before the comparison below, which would
    // otherwise still see the inflated lengths.
    AnswerPacket answer(notify);
    ASSERT_FALSE(answer.Dropped());
    EXPECT_TRUE(answer.Unpacked());
    EXPECT_EQ(answer.Type(), 0x0301);
    EXPECT_EQ(std::vector<uint8_t>(answer.Packet(), answer.Packet() + answer.Length()), plain);
    EXPECT_EQ(notify.total, 300);
    EXPECT_EQ(notify.done, 300);
    EXPECT_EQ(platform::Resolve(notify.data), answer.Packet());
  }
  EXPECT_EQ(memcmp(&notify, &before, sizeof notify), 0) << "the notification's fields are put back";
  platform::ReleaseId(packed.data());
}

// Every row is sound but for one point, so each reason for dropping an answer is proved alone. The
// -1 entries take the defaults of Received.
TEST(AnswerPackets, AnswersThatLieAreDropped) {
  auto plain = Request(0x0301, 300, 0, 0x8100);
  auto packed = PackAnswer(plain.data(), static_cast<int>(plain.size()));
  auto mismatched = packed;
  WriteI32(mismatched.data() + 8, 299);  // the stored unpacked length differs
  auto plainCopy = plain;
  auto low = Request(0x0042, 40);
  struct Case {
    const char* what;
    std::vector<uint8_t>* packet;
    int total, done, status;
  } cases[] = {
      {"unpacked length differs", &mismatched, -1, -1, StatusComplete},
      {"not complete", &plainCopy, -1, -1, StatusHead},
      {"fewer bytes received than announced", &plainCopy, 300, 200, StatusComplete},
      {"type below 0x0100", &low, -1, -1, StatusComplete},
  };
  for (Case& c : cases) {
    CommNotifyData notify = Received(*c.packet, c.total, c.done);
    // Overrides the complete status that Received always sets.
    notify.status = c.status;
    AnswerPacket answer(notify);
    EXPECT_TRUE(answer.Dropped()) << c.what;
    platform::ReleaseId(c.packet->data());
  }
  // Complete status and matching counts leave the missing id (0) as the only reason to drop it.
  CommNotifyData none{};
  none.status = StatusComplete;
  none.total = none.done = 40;
  EXPECT_TRUE(AnswerPacket(none).Dropped()) << "no packet";
}

// Members of nested containers come out flat, each in a notification that takes session, server
// kind and status from the container and has its own length as total and done. An AnswerPacket can
// therefore be built on a member just as on a whole answer.
TEST(AnswerPackets, ContainerMembersArriveAsNotificationsOfTheirOwn) {
  auto a = Request(0x0301, 28, 0, 0x8100);
  auto b = Request(0x0400, 36, 0, 0x8100);
  auto c = Request(0x0A02, 20);
  auto packet = BuildContainer({a, BuildContainer({b, c})});
  CommNotifyData notify = Received(packet);
  std::vector<std::pair<uint16_t, int>> seen;
  EXPECT_TRUE(quotepackets::DispatchMembers(notify, [&](CommNotifyData& member) {
    EXPECT_EQ(member.session, 77u);
    EXPECT_EQ(member.serverKind, 272);
    EXPECT_EQ(member.status, StatusComplete);
    EXPECT_EQ(member.total, member.done);
    AnswerPacket answer(member);
    // Inside the lambda this leaves only the current call, so the remaining members are still
    // visited.
    ASSERT_FALSE(answer.Dropped());
    seen.emplace_back(answer.Type(), answer.Length());
  }));
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, int>>{{0x0301, 28}, {0x0400, 36}, {0x0A02, 20}}));
  platform::ReleaseId(packet.data());

  // containers nested beyond the depth cap are handed on, not followed
  std::vector<uint8_t> deep = a;
  // Each pass wraps the packet in another container of one member, 20 levels in all and more than
  // the splitter follows.
  for (int i = 0; i < 20; ++i) deep = BuildContainer({deep});
  int members = 0;
  EXPECT_TRUE(SplitContainer(deep.data(), static_cast<int>(deep.size()), [&](const uint8_t* m, int) {
    ++members;
    EXPECT_EQ(ReadU16(m), PacketContainer);
  }));
  EXPECT_EQ(members, 1);
}

// Memory running out while a packed answer is unpacked drops the answer and
// says so in a box; the notification's fields stay as they came.
TEST(AnswerPackets, APackedAnswerWithoutMemoryIsDroppedWithABox) {
  // Unpacks to 4000 bytes, which is what the limit of 1000 set below refuses.
  auto plain = Request(0x0301, 4000);
  auto packed = PackAnswer(plain.data(), static_cast<int>(plain.size()));
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.status = StatusComplete;
  notify.total = notify.done = static_cast<int32_t>(packed.size());
  notify.data = platform::IdOf(packed.data());
  platform::test::ClearMessageBoxes();
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  quotepackets::SetUnpackMemoryLimit(1000);
  {
    AnswerPacket answer(notify);
    EXPECT_TRUE(answer.Dropped());
  }
  // Zero lifts the limit. It outlives the test, so it must be reset before the second attempt and
  // for the tests that follow.
  quotepackets::SetUnpackMemoryLimit(0);
  ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::test::MessageBoxes()[0].text, "数据解开！");
  EXPECT_EQ(notify.total, static_cast<int32_t>(packed.size()));
  {
    AnswerPacket answer(notify);
    EXPECT_FALSE(answer.Dropped()) << "with memory the same answer unpacks";
    EXPECT_EQ(answer.Length(), 4000);
  }
  // The stored length is off by one while memory is plentiful, so the answer is dropped for a
  // reason that must not raise a second box. The copy has the same size, so the notification's
  // counts still fit.
  auto lying = packed;
  int32_t wrong = 3999;
  memcpy(lying.data() + 8, &wrong, 4);
  notify.data = platform::IdOf(lying.data());
  {
    AnswerPacket answer(notify);
    EXPECT_TRUE(answer.Dropped());
  }
  EXPECT_EQ(platform::test::MessageBoxes().size(), 1u) << "other failures show no box";
  // The handler is shared test state and is removed so that it doesn't answer boxes of later
  // tests.
  platform::test::SetMessageBoxHandler(nullptr);
  platform::ReleaseId(lying.data());
  platform::ReleaseId(packed.data());
}

// A text notice holds its length at offset 16 and its text from 20, so 40 bytes leave room for 20
// characters: 21 is the first length refused.
TEST(AnswerPackets, NoticesAreReadWithinTheirBytes) {
  auto notice = Request(PacketTextNotice, 40);
  WriteI32(notice.data() + 16, 5);
  memcpy(notice.data() + 20, "hello", 5);
  std::string text;
  ASSERT_TRUE(quotepackets::ReadTextNotice(notice.data(), 40, text));
  EXPECT_EQ(text, "hello");
  WriteI32(notice.data() + 16, 21);
  EXPECT_FALSE(quotepackets::ReadTextNotice(notice.data(), 40, text)) << "a length past the packet";
  WriteI32(notice.data() + 16, -1);
  EXPECT_FALSE(quotepackets::ReadTextNotice(notice.data(), 40, text));

  // The account name starts at offset 48 and ends at the first zero byte; the days fill 68 to 71.
  // A packet of 71 bytes cuts the last byte of the days and is refused whole.
  auto account = Request(PacketAccountNotice, 72);
  memcpy(account.data() + 48, "customer", 8);
  WriteI32(account.data() + 68, 12);
  std::string user;
  int32_t days = 0;
  ASSERT_TRUE(quotepackets::ReadAccountNotice(account.data(), 72, user, days));
  EXPECT_EQ(user, "customer");
  EXPECT_EQ(days, 12);
  EXPECT_FALSE(quotepackets::ReadAccountNotice(account.data(), 71, user, days));
}

}  // namespace

namespace {

// The pair 0x1100 and 0x1200 decides whenever both exist, otherwise 0x4100 and 0x4200. A pair
// whose dates differ gives 0 and does not fall back to the other pair.
TEST(StoreCommands, CommonTradingDateOfTheStockOrFuturesBourses) {
  TestProgramFolder folder;
  EXPECT_EQ(quotepackets::CommonTradingDate(), 0) << "no bourse at all";
  AddMarket(0x4100, 20240105, {});
  AddMarket(0x4200, 20240105, {});
  EXPECT_EQ(quotepackets::CommonTradingDate(), 20240105) << "the futures pair when a stock bourse is missing";
  CQVBourseInfo* shanghai = AddMarket(0x1100, 20240104, {});
  EXPECT_EQ(quotepackets::CommonTradingDate(), 20240105);
  AddMarket(0x1200, 20240103, {});
  EXPECT_EQ(quotepackets::CommonTradingDate(), 0) << "the stock pair decides, and differs";
  // The change goes through the pointer AddMarket returned and shows in the next call, so the date
  // is read anew each time.
  shanghai->date = 20240103;
  EXPECT_EQ(quotepackets::CommonTradingDate(), 20240103);
}

}  // namespace

namespace {

// Only the bourses of the kind's class are listed, but the size counts all three known ones: 20 +
// 24 + 16 = 60 bytes with two entries filled.
TEST(StoreCommands, InitialiseRequestListsTheBoursesOfTheServerKind) {
  TestProgramFolder folder;
  AddMarket(0x1100, 20240104, {})->crc = 11;
  AddMarket(0x8100, 20240104, {})->crc = 81;
  AddMarket(0x8200, 20240104, {})->crc = -82;
  std::vector<uint8_t> packet = quotepackets::BuildInitialiseRequest(272, 0xABCD);
  ASSERT_EQ(packet.size(), 20u + 8 * 3 + 16);
  EXPECT_EQ(ReadU16(packet.data()), PacketInitialise);
  EXPECT_EQ(ReadI32(packet.data() + 4), 0xABCD);
  // Integer division: (24 + 12) / 8 is 4, plus 1 makes 5 units.
  EXPECT_EQ(static_cast<int16_t>(ReadU16(packet.data() + 16)), (8 * 3 + 12) / 8 + 1);
  EXPECT_EQ(ReadU16(packet.data() + 20), 2) << "the two bourses of the gold class";
  EXPECT_EQ(ReadU16(packet.data() + 22), 10813);
  // Entries start at offset 24 and take 8 bytes each, the bourse code first and its crc 4 bytes
  // behind.
  EXPECT_EQ(ReadI32(packet.data() + 24), 0x8100);
  EXPECT_EQ(ReadI32(packet.data() + 28), 81);
  EXPECT_EQ(ReadI32(packet.data() + 32), 0x8200);
  EXPECT_EQ(ReadI32(packet.data() + 36), -82);
}

}  // namespace
