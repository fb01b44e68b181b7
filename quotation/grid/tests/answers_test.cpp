// Answer walks bounded by the answer's bytes, and the bytes of the
// real-time request for a list of instruments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/grid/TableAnswers.h"

namespace {

// A six-character text fills the code field completely, and strncpy then writes no terminator;
// shorter texts are padded with zeros.
CodeInfo Code(short type, const char* text) {
  CodeInfo code{};
  code.type = type;
  std::strncpy(code.code, text, sizeof code.code);
  return code;
}

StockUserInfo Stock(short type, const char* text) {
  StockUserInfo stock;
  stock.codeInfo = Code(type, text);
  return stock;
}

// Copies the value's memory as it lies, so the test bytes have the machine's byte order and the
// struct's own layout. Use it for plain data only.
template <class T>
void Append(std::vector<BYTE>& bytes, const T& value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// The 20-byte head in front of the records: requester id at offset 4, record count at 16, zeros
// elsewhere. The count is whatever the test claims and is not tied to the records appended later.
std::vector<BYTE> Head(uint32_t count, uint32_t requester = 0) {
  std::vector<BYTE> bytes(20, 0);
  std::memcpy(bytes.data() + 4, &requester, 4);
  std::memcpy(bytes.data() + 16, &count, 4);
  return bytes;
}

// A record of variable length: code, entry count, 24-byte entries.
void AppendDetail(std::vector<BYTE>& bytes, const CodeInfo& code, uint32_t entries, uint32_t claimed) {
  // The bytes appended follow entries while the record states claimed, so a test can make the two
  // disagree. An honest record takes 8 + 4 + 24 * entries bytes.
  Append(bytes, code);
  Append(bytes, claimed);
  bytes.insert(bytes.end(), entries * 24, 0x11);
}

// The filler is size - 8 because the code already takes 8 bytes, which makes the whole record
// exactly size bytes long. ASSERT_GT needs a void function and leaves only this helper, not the
// calling test.
void AppendRealTime(std::vector<BYTE>& bytes, const CodeInfo& code) {
  const int size = GetRealTimeDataSize(&code, 32);
  ASSERT_GT(size, 32);
  Append(bytes, code);
  bytes.insert(bytes.end(), size - 8, 0x22);
}

// Offsets count from the end of the 20-byte head: the first record is at 0, and the second at 12 +
// 2 * 24 = 60, behind the first one's code, entry count and two entries.
TEST(AnswerWalks, VariableRecordsAreFoundByOffset) {
  const StockUserInfo silver = Stock(0x6100, "AG9999");
  const StockUserInfo gold = Stock(0x6100, "au9999");
  std::vector<BYTE> answer = Head(2);
  AppendDetail(answer, Code(0x6100, "AG9999"), 2, 2);
  AppendDetail(answer, Code(0x6100, "AU9999"), 1, 1);
  EXPECT_EQ(0, FindStockRecordOffset(answer.data(), answer.size(), &silver));
  EXPECT_EQ(12 + 2 * 24, FindStockRecordOffset(answer.data(), answer.size(), &gold)) << "codes match without case";
  const StockUserInfo other = Stock(0x6100, "PT9995");
  EXPECT_EQ(-1, FindStockRecordOffset(answer.data(), answer.size(), &other));
  EXPECT_EQ(-1, FindStockRecordOffset(nullptr, 0, &gold));

  struct Case {
    const char* name;
    uint32_t count, claimedEntries;
  } lies[] = {{"a count past the bytes", 1000, 1},
              {"an entry count past the bytes", 2, 0xFFFFFFFF},
              {"an entry count just past the bytes", 2, 2}};
  // A count of 1000 does no harm to a record that is really there, so gold is still found at 60.
  // In the other two cases gold's own entries run past the end: claiming 2 needs 60 bytes where 36
  // are left, and the record is refused although its code matches. The huge count also covers
  // wrapping, as 0xFFFFFFFF * 24 does not fit in 32 bits.
  for (const Case& c : lies) {
    std::vector<BYTE> bad = Head(c.count);
    AppendDetail(bad, Code(0x6100, "AG9999"), 2, 2);
    AppendDetail(bad, Code(0x6100, "AU9999"), 1, c.claimedEntries);
    const int expected = c.claimedEntries == 1 ? 12 + 2 * 24 : -1;
    EXPECT_EQ(expected, FindStockRecordOffset(bad.data(), bad.size(), &gold)) << c.name;
    EXPECT_EQ(-1, FindStockRecordOffset(bad.data(), bad.size(), &other)) << c.name;
  }
}

TEST(AnswerWalks, RealTimeRecordsStopAtInvalidCodesAndAtTheBytes) {
  const StockUserInfo gold = Stock(0x6100, "AU9999");
  std::vector<BYTE> answer = Head(1000);  // the count claims more than there is
  AppendRealTime(answer, Code(0x6100, "AG9999"));
  AppendRealTime(answer, Code(0x6100, "AU9999"));
  AppendRealTime(answer, Code(0x6100, "AU9999"));
  const BYTE* record = nullptr;
  // With a record pointer and no array the first match is enough, so the result is 1 although gold
  // is there twice; with an array both are collected. The expected address uses gold's size for
  // the silver record in front, which relies on both having the same size.
  EXPECT_EQ(1, FindStockRecords(answer.data(), answer.size(), &record, &gold, nullptr));
  EXPECT_EQ(answer.data() + 20 + GetRealTimeDataSize(&gold.codeInfo, 32), record);
  CArray<const BYTE*, const BYTE*> all;
  EXPECT_EQ(2, FindStockRecords(answer.data(), answer.size(), nullptr, &gold, &all));
  EXPECT_EQ(-1, FindStockRecords(answer.data(), answer.size(), nullptr, &gold, nullptr)) << "nowhere to put it";

  // A record with an invalid code ends the walk even though more follow.
  std::vector<BYTE> stopped = Head(3);
  AppendRealTime(stopped, Code(0x6100, "AG9999"));
  // The code text is the one searched for, so only the type 0x7000 sets this record apart. A walk
  // that skipped it and went on could reach the complete gold record behind the 200 zero bytes.
  Append(stopped, Code(0x7000, "AU9999"));
  stopped.insert(stopped.end(), 200, 0);
  AppendRealTime(stopped, Code(0x6100, "AU9999"));
  EXPECT_EQ(-1, FindStockRecords(stopped.data(), stopped.size(), &record, &gold, nullptr));
  // A record cut short is not read.
  std::vector<BYTE> cut = Head(1);
  AppendRealTime(cut, Code(0x6100, "AU9999"));
  // One byte less than the record needs: the code is still readable and matches, yet the record
  // must not be reported.
  cut.resize(cut.size() - 1);
  EXPECT_EQ(-1, FindStockRecords(cut.data(), cut.size(), &record, &gold, nullptr));
}

TEST(AnswerWalks, OwnAnswersCarryTheRequestersId) {
  int owner = 0, stranger = 0;
  std::vector<BYTE> answer = Head(0, platform::IdOf(&owner));
  EXPECT_TRUE(IsOwnAnswer(answer.data(), answer.size(), &owner));
  EXPECT_FALSE(IsOwnAnswer(answer.data(), answer.size(), &stranger));
  // 19 bytes still hold the id at offsets 4 to 7, but a head that is not complete is refused
  // before the id counts.
  EXPECT_FALSE(IsOwnAnswer(answer.data(), 19, &owner)) << "a short head";
  platform::ReleaseId(&owner);
  platform::ReleaseId(&stranger);
}

TEST(StockListRequest, BytesFollowTheList) {
  StockUserInfo gold = Stock(0x6100, "AU9999");
  StockUserInfo silver = Stock(0x6100, "AG9999");
  int requester = 0;
  const uint32_t key = platform::IdOf(&requester);
  CArray<StockUserInfo*, StockUserInfo*> one;
  one.Add(&gold);
  std::vector<BYTE> single = MakeStockListRequest(one, 7, &requester, nullptr);
  // The lengths are given because the bytes contain zeros, which would end a plain C string. The 7
  // passed to the call is expected in the third byte.
  std::string expected("\x01\x02\x07\x00", 4);
  expected.append(reinterpret_cast<const char*>(&key), 4);
  // The literal is split because the A of AU9999 is a hex digit and would be taken into the \x61
  // escape. 00 61 is the type 0x6100, low byte first.
  expected.append(
      "\x00\x61"
      "AU9999",
      8);
  expected.append("\x01\x00\x00\x00", 4);
  expected.append(
      "\x00\x61"
      "AU9999",
      8);
  EXPECT_EQ(expected, std::string(single.begin(), single.end()));

  // With several entries the single-code field at offset 8 stays zero. The null entry keeps its
  // place as 8 zero bytes and is counted in the 3 at offset 16, so silver starts at 20 + 2 * 8 =
  // 36; only the requested list leaves it out and has 2.
  CArray<StockUserInfo*, StockUserInfo*> three, requested;
  three.Add(&gold);
  three.Add(nullptr);
  three.Add(&silver);
  std::vector<BYTE> list = MakeStockListRequest(three, 1, &requester, &requested);
  ASSERT_EQ(20u + 3 * 8, list.size());
  EXPECT_EQ(std::string(8, '\0'), std::string(list.begin() + 8, list.begin() + 16)) << "no single code";
  EXPECT_EQ(3, list[16]);
  EXPECT_EQ(std::string(8, '\0'), std::string(list.begin() + 28, list.begin() + 36)) << "the null entry";
  EXPECT_EQ(std::string("\x00\x61"
                        "AG9999",
                        8),
            std::string(list.begin() + 36, list.end()));
  EXPECT_EQ(2, requested.GetSize());
  EXPECT_TRUE(MakeStockListRequest(CArray<StockUserInfo*, StockUserInfo*>(), 1, &requester, nullptr).empty());
  platform::ReleaseId(&requester);
}

}  // namespace
