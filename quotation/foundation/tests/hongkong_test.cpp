// Hong Kong static records and broker seats.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/foundation/tests/support.h"

namespace {

// Appends the object's bytes as they lie in memory, so the fields follow each other in the file
// with no padding between calls.
template <class T>
void HongKongPut(std::string& out, T value) {
  out.append((const char*)&value, sizeof value);
}

// Lays out a 16-byte head with the entry count 2, two 16-byte index entries (an 8-byte key, an
// offset and a length) and two 128-byte records. The records start at 48 and 176 and the file ends
// at 304.
std::string StaticFile(uint32_t magic, int32_t value) {
  std::string file;
  HongKongPut<uint32_t>(file, magic), HongKongPut<uint32_t>(file, 0), HongKongPut<uint32_t>(file, 0),
      HongKongPut<uint32_t>(file, 2);
  const uint32_t recordsAt = 16 + 2 * 16, length = 128;
  CodeInfo first = MakeKey(0x2101, "00001"), second = MakeKey(0x2101, "00005");
  HongKongPut(file, first), HongKongPut<uint32_t>(file, recordsAt), HongKongPut<uint32_t>(file, length);
  // The second entry claims 228 bytes from offset 176, which would end at 404 in a file of 304.
  HongKongPut(file, second), HongKongPut<uint32_t>(file, recordsAt + length),
      HongKongPut<uint32_t>(file, length + 100);  // runs past the end
  std::string record(length, 'r');
  // The value fills the record's last four bytes, 124 to 127; GetValue is expected to bring it
  // back from there.
  memcpy(&record[124], &value, 4);
  return file + record + record;
}

}  // namespace

TEST(HongKong, StaticRecordsAreReadThroughTheIndex) {
  TempProgramFolder program;
  WriteFileBytes(program.Native("Setting/hkstatic.dat"), StaticFile(HKStaticMagic, 4321));
  CQVHKStatic data;
  ASSERT_EQ(data.Load(nullptr), 1);
  EXPECT_EQ(data.Load(nullptr), 2);
  CodeInfo known = MakeKey(0x2101, "00001"), cut = MakeKey(0x2101, "00005"), unknown = MakeKey(0x2101, "00009");
  ASSERT_NE(data.ReadRecord(&known), nullptr);
  EXPECT_EQ(data.GetValue(&known), 4321);
  EXPECT_EQ(data.ReadRecord(&cut), nullptr);
  // A key with no record reads as 1, not 0, yet SetValue can still give it a value of its own.
  EXPECT_EQ(data.GetValue(&unknown), 1);
  EXPECT_EQ(data.SetValue(&unknown, 7), 1);
  EXPECT_EQ(data.GetValue(&unknown), 7);
  EXPECT_EQ(data.GetValue(nullptr), 1);
}

TEST(HongKong, DamagedStaticFilesAreLogged) {
  TempProgramFolder program;
  // The three damages are a wrong magic, a file cut inside the 16-byte head, and one cut at byte
  // 30, inside the first index entry.
  struct Case {
    std::string file;
    const char* line;
  } cases[] = {{StaticFile(999, 1), "行：3185"},
               {StaticFile(HKStaticMagic, 1).substr(0, 10), "行：3180"},
               {StaticFile(HKStaticMagic, 1).substr(0, 30), "行：3200"}};
  for (const Case& c : cases) {
    WriteFileBytes(program.Native("Setting/hkstatic.dat"), c.file);
    CQVHKStatic data;
    EXPECT_EQ(data.Load(nullptr), -1) << c.line;
    CodeInfo key = MakeKey(0x2101, "00001");
    EXPECT_EQ(data.ReadRecord(&key), nullptr);
    EXPECT_EQ(data.GetValue(&key), 1);
    EXPECT_NE(ReadFileBytes(program.Native("Setting/runlog.dat")).find(c.line), std::string::npos) << c.line;
  }
  CQVHKStatic missing;
  EXPECT_EQ(missing.Load(program.Windows("Setting/none.dat")), -1);
}

TEST(HongKong, BrokersAreFoundByNameAndSeat) {
  TempProgramFolder program;
  // Entry 0 holds seats 1234 to 1236 plus 1240, four in all. Entry 1 spans 200 seats and entry 2
  // repeats the name of entry 0; neither may be found, so Load answers 2 although NUM is 4.
  WriteFileBytes(program.Native("Setting/broker.ini"),
                 "[BROKER]\r\nNUM=4\r\n[DETAIL]\r\n"
                 "NC0=汇丰\r\nNE0=HSBC\r\nCS0=1234\r\nCE0=1236\r\nCO0=1240\r\nTEL0=2822\r\n"
                 "NC1=大户\r\nNE1=BIG\r\nCS1=1\r\nCE1=200\r\nCO1=9999\r\n"
                 "NC2=汇丰\r\nNE2=AGAIN\r\nCS2=5000\r\nCE2=5000\r\n"
                 "NC3=渣打\r\nNE3=SC\r\nCS3=42\r\nCE3=42\r\n");
  CQVHKBrokerList list;
  ASSERT_EQ(list.Load(nullptr), 2);
  QVHKBroker* hsbc = list.Find("汇丰");
  ASSERT_NE(hsbc, nullptr);
  EXPECT_EQ(hsbc->seatCount, 4);
  for (const char* seat : {"1234", "1235", "1236", "1240", "HSBC"}) EXPECT_EQ(list.Find(seat), hsbc) << seat;
  EXPECT_EQ(list.Find("BIG"), nullptr);
  EXPECT_EQ(list.Find("AGAIN"), nullptr);
  EXPECT_EQ(list.Find("5000"), nullptr);
  // Seat 42 is found with leading zeros too.
  EXPECT_STREQ(list.Find("0042")->nameE, "SC");
  EXPECT_EQ(list.Find(""), nullptr);
  EXPECT_STREQ(hsbc->phone, "2822");

  CQVHKBrokerList missing;
  EXPECT_EQ(missing.Load(program.Windows("Setting/none.ini")), -1);
}
