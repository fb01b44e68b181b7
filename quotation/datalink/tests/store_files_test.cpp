// The local store's files: position records, the per-market index file,
// dated history files, big-order files and the store's paths, each checked
// byte for byte against golden.py where the layout is fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/paths.h"
#include "quotation/datalink/HistoryFile.h"
#include "quotation/datalink/MassDataFile.h"
#include "quotation/datalink/StockPosition.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/TrendFile.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

using namespace store;

namespace {

// Byte i is (i * 7 + seed) % 251, so seed 1 gives 1, 8, 15 and the sequence repeats after 251
// bytes. Two seeds below 251 differ at every position, which lets a test tell which write a stored
// byte came from. Blocks made here end up in a file compared with golden bytes, so the formula
// must not change on its own.
std::string Pattern(size_t length, int seed) {
  std::string bytes(length, 0);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

std::string NativeOf(const CString& path) { return platform::NativePath(path); }

// Records go to and from files as raw memory, so a changed field type or padding would shift
// everything stored behind it. The two flag offsets pin the tail of the 40-byte day record as well
// as its total size.
TEST(StoreRecords, HaveTheirFileSizes) {
  EXPECT_EQ(sizeof(StockDay), 40u);
  EXPECT_EQ(sizeof(TrendFileHead), 16u);
  EXPECT_EQ(sizeof(HisDataHead), 28u);
  EXPECT_EQ(sizeof(MassDataHead), 20u);
  EXPECT_EQ(PositionHeadSize + SnapshotSize + 4 + 2, PositionExSize);
  EXPECT_EQ(offsetof(StockDay, flags), 32u);
  EXPECT_EQ(offsetof(StockDay, flagValue), 36u);
}

// ---- position records

class PositionRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Windows() + "positions.bin";
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
    // The filler puts the first record at offset 64 instead of 0, so a placed record can be told
    // from one that has no place yet.
    file.Write(std::string(64, 'x').data(), 64);  // bytes before the first record
  }
  // Declared before the file so that it is destroyed after it: members go in reverse order.
  TestProgramFolder folder;
  CString path;
  CFile file;
};

TEST_F(PositionRecords, PlacingAndWritingBlocks) {
  NewStockPositionEx record;
  // With 1 as the second argument a record that has no offset is refused and the file keeps its 64
  // bytes. With 0, below, the record is appended and remembers where it went.
  EXPECT_FALSE(record.Write(&file, 1)) << "an unplaced record is not written when only placed ones may be";
  EXPECT_EQ(file.GetLength(), 64u);
  ASSERT_TRUE(record.Write(&file, 0));
  EXPECT_EQ(record.entryOffset, 64);
  EXPECT_EQ(file.GetLength(), 64u + PositionExSize);

  std::string first = Pattern(600, 1);
  EXPECT_FALSE(record.WriteData(&file, first.data(), 500, 0)) << "an unplaced block needs a reserve";
  EXPECT_EQ(file.GetLength(), 64u + PositionExSize);
  // 600 bytes are reserved behind the record and 500 of them are in use. The later writes pass a
  // reserve of 0, which is enough once the block has a place.
  ASSERT_TRUE(record.WriteData(&file, first.data(), 500, 600));
  EXPECT_EQ(record.dataOffset, 64 + PositionExSize);
  EXPECT_EQ(record.dataLength, 500);

  std::string second = Pattern(433, 9);
  // 433 is one byte more than the 432-byte tick area, the smallest write that reaches past it.
  // Such a write replaces the stored length, here 500 by 433, while the 100-byte write after it
  // does not.
  ASSERT_TRUE(record.WriteData(&file, second.data(), 433, 0));
  EXPECT_EQ(record.dataLength, 433);
  std::string third = Pattern(100, 5);
  ASSERT_TRUE(record.WriteData(&file, third.data(), 100, 0));
  EXPECT_EQ(record.dataLength, 433) << "a short write keeps the stored length";
  file.Close();

  std::string bytes = ReadFileBytes(NativeOf(path));
  const size_t block = 64 + PositionExSize;
  EXPECT_EQ(bytes.substr(block, 100), third);
  // These bytes come from the first write, not the second: over a block that already exists, the
  // 433-byte write left the tick area alone and stored only from byte 432 on. Bytes 0 to 99 come
  // from the short third write.
  EXPECT_EQ(bytes.substr(block + 100, 332), first.substr(100, 332)) << "the tick area stays";
  EXPECT_EQ(bytes[block + 432], second[432]);
  // the head on file: reserved 0, entry, data offset, length
  const char* head = bytes.data() + 64;
  int32_t fields[4];
  // Copied out instead of read through a cast pointer, because the string's bytes need not be
  // aligned for int32_t.
  memcpy(fields, head, sizeof fields);
  EXPECT_EQ(fields[0], 0);
  EXPECT_EQ(fields[1], 64);
  EXPECT_EQ(fields[2], static_cast<int32_t>(block));
  EXPECT_EQ(fields[3], 433);
}

// ---- the per-market index file

class TrendFiles : public ::testing::Test {
 protected:
  TestProgramFolder folder;
  // The first and third codes share their characters and differ only in type, so a position key
  // that ignored the type would merge them and give two positions instead of three.
  std::vector<CodeInfo> codes = {MakeCode(0x6101, "AU9999"), MakeCode(0x6101, "AG9999"), MakeCode(0x6102, "AU9999")};

  // The count starts at 0; LoadIndex fills it in from the instruments it is given, so a head that
  // has been through a load is no longer the same input.
  TrendFileHead HeadFor(int date) { return {TrendFileMagic, date, TrendFileMark, 0}; }
};

TEST_F(TrendFiles, IndexAndGrownBlockMatchTheLayout) {
  CQVBourseInfo* gold = AddMarket(0x6100, 20240102, codes);
  gold->trendFile = new CQVTrendFile(gold, 0);
  CQVTrendFile& trend = *gold->trendFile;
  TrendFileHead head = HeadFor(20240102);
  // The index has to be loaded before any block is written, since a write finds its place through
  // the instrument's position.
  ASSERT_EQ(trend.LoadIndex(&head, *gold->stocks, 0), 1);
  EXPECT_EQ(head.count, 3);
  EXPECT_EQ(gold->positionMap.GetCount(), 3) << "the same six characters of two kinds are two positions";

  // The second block is laid down after the first one's 1000 reserved bytes. The 1200 bytes that
  // follow for the first instrument exceed that reserve, so the block has to move or it would run
  // into its neighbour.
  std::string first = Pattern(1000, 1), second = Pattern(600, 2), grown = Pattern(1200, 3);
  ASSERT_TRUE(trend.WriteData(&codes[0], first.data(), 500, 1000));
  ASSERT_TRUE(trend.WriteData(&codes[1], second.data(), 300, 600));
  ASSERT_TRUE(trend.WriteData(&codes[0], grown.data(), 1200, 1200));
  std::string path = NativeOf(trend.GetPath());
  // Closed before the bytes are read back by path, and opened again further down for reading
  // through the object.
  trend.Close();
  std::string actual = ReadFileBytes(path), expected = GoldenBytes("fen");
  EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected);
  // The file is named after the market number in decimal: 0x6100 is 24832.
  EXPECT_NE(path.find("FenshiDat/24832.fen"), std::string::npos) << path;

  // the neighbour's block is intact and the grown block reads back whole
  ASSERT_TRUE(trend.Open(gold->trendFile->GetPath(), 0));
  std::vector<uint8_t> data;
  ASSERT_TRUE(trend.ReadData(&codes[1], data, nullptr, 0));
  // A read returns the 300 bytes written, not the 600 reserved.
  EXPECT_EQ(std::string(data.begin(), data.end()), second.substr(0, 300));
  ASSERT_TRUE(trend.ReadData(&codes[0], data, nullptr, 0));
  // The comparison starts at byte 432, behind the tick area, which a long write over an existing
  // block does not replace.
  EXPECT_EQ(std::string(data.begin() + 432, data.end()), grown.substr(432));
}

TEST_F(TrendFiles, StoredIndexIsReusedUntilDateOrCountChanges) {
  CQVBourseInfo* gold = AddMarket(0x6100, 20240102, codes);
  auto trend = std::make_unique<CQVTrendFile>(gold, 0);
  TrendFileHead head = HeadFor(20240102);
  ASSERT_EQ(trend->LoadIndex(&head, *gold->stocks, 0), 1);
  std::string block = Pattern(200, 4);
  // The block goes to the last of the three instruments, so finding it again also depends on the
  // stored entries being matched to the right codes.
  ASSERT_TRUE(trend->WriteData(&codes[2], block.data(), 200, 200));
  std::string path = NativeOf(trend->GetPath());
  // The file object is destroyed before the snapshot is taken, so the snapshot holds the final
  // state of this first run.
  trend.reset();
  const std::string stored = ReadFileBytes(path);

  // a new run: the same head reuses every position and writes nothing
  gold->ClearStocks();
  // The same codes in the same order stand in for a restarted program: the instruments are new
  // objects and only the file still knows where the block lies.
  gold->stocks = new std::vector<StockUserInfo*>;
  for (const CodeInfo& code : codes) {
    gold->stocks->push_back(new StockUserInfo);
    gold->stocks->back()->codeInfo = code;
  }
  trend = std::make_unique<CQVTrendFile>(gold, 0);
  // The head is built afresh because the first load wrote a count of 3 into the old one.
  head = HeadFor(20240102);
  ASSERT_EQ(trend->LoadIndex(&head, *gold->stocks, 0), 1);
  std::vector<uint8_t> data;
  ASSERT_TRUE(trend->ReadData(&codes[2], data, nullptr, 0));
  EXPECT_EQ(std::string(data.begin(), data.end()), block);
  // Compared while the file is still open, after both the load and the read, so neither may have
  // touched a byte.
  EXPECT_EQ(ReadFileBytes(path), stored);

  // a new trading date empties the file and starts without blocks
  head = HeadFor(20240103);
  ASSERT_EQ(trend->LoadIndex(&head, *gold->stocks, 0), 1);
  trend.reset();
  // What remains is the 16-byte head and three index entries; the 200-byte block of the earlier
  // date is gone.
  EXPECT_EQ(ReadFileBytes(path).size(), 16u + 3 * IndexEntrySize);

  // The start value of -1 shows that the call sets the count itself, both to 3 and to 0 below.
  int count = -1;
  trend = std::make_unique<CQVTrendFile>(gold, 0);
  EXPECT_NE(trend->ReadAllEntries(count), nullptr);
  EXPECT_EQ(count, 3);
  trend.reset();
  // Only the head is left, and it still announces three entries that no longer follow. Such an
  // index is refused as a whole: null, with the count set to 0.
  WriteFileBytes(path, ReadFileBytes(path).substr(0, 16));
  trend = std::make_unique<CQVTrendFile>(gold, 0);
  EXPECT_EQ(trend->ReadAllEntries(count), nullptr);
  EXPECT_EQ(count, 0);
  trend.reset();
  // truncating an existing file while no position is known yet gives 0
  gold->ClearStocks();
  // With 1 as the second argument the constructor empties the file and leaves it open, but nothing
  // counts as loaded until an index has been read or built.
  trend = std::make_unique<CQVTrendFile>(gold, 1);
  EXPECT_TRUE(trend->HasOpenFile());
  EXPECT_FALSE(trend->IsLoaded());
  EXPECT_EQ(ReadFileBytes(path).size(), 0u);
}

TEST_F(TrendFiles, MarketOfMoreThanTenThousandKeepsItsIndex) {
  std::vector<CodeInfo> many;
  // 12000 instruments exceed the index limit by 2000. Index 9999 is the last one inside it and
  // 10000 the first one outside, which is why those two are used below.
  for (int i = 0; i < 12000; ++i) {
    char code[16];
    // The names run from G00000 to G11999, so each fills exactly six characters and none repeats.
    snprintf(code, sizeof code, "G%05d", i);
    many.push_back(MakeCode(0x6101, code));
  }
  CQVBourseInfo* gold = AddMarket(0x6100, 20240102, many);
  auto trend = std::make_unique<CQVTrendFile>(gold, 0);
  TrendFileHead head = HeadFor(20240102);
  ASSERT_EQ(trend->LoadIndex(&head, *gold->stocks, 0), 1);
  // The head stores the capped count, not 12000. The next load compares counts, and one that
  // compared the full 12000 with the stored value would see a change and throw the blocks away.
  EXPECT_EQ(head.count, MaximumIndexEntries);
  EXPECT_EQ(gold->positionMap.GetCount(), MaximumIndexEntries);
  std::string block = Pattern(100, 6);
  ASSERT_TRUE(trend->WriteData(&many[9999], block.data(), 100, 100));
  EXPECT_FALSE(trend->WriteData(&many[10000], block.data(), 100, 100)) << "beyond the cap there is no position";
  trend.reset();

  trend = std::make_unique<CQVTrendFile>(gold, 0);
  head = HeadFor(20240102);
  // The same 12000 instruments are offered again, so the cap must be applied before the stored
  // index is judged.
  ASSERT_EQ(trend->LoadIndex(&head, *gold->stocks, 0), 1);
  std::vector<uint8_t> data;
  ASSERT_TRUE(trend->ReadData(&many[9999], data, nullptr, 0)) << "the next load keeps the stored blocks";
  EXPECT_EQ(std::string(data.begin(), data.end()), block);
}

TEST(TrendFileHeads, CompareByTheFirstDifferingByte) {
  CQVTrendFile file;
  TrendFileHead a{TrendFileMagic, 20240102, TrendFileMark, 3}, b = a;
  EXPECT_EQ(file.CompareHead(&a, &b), 0);
  b.date = 20240103;
  // The result is 1 when the second head holds the larger byte, the opposite sign of memcmp. The
  // dates 20240102 and 20240103 differ only in their lowest byte, 0xE6 against 0xE7. A null first
  // head also gives 1.
  EXPECT_EQ(file.CompareHead(&a, &b), 1);
  EXPECT_EQ(file.CompareHead(&b, &a), -1);
  EXPECT_EQ(file.CompareHead(nullptr, &a), 1);
}

// ---- dated history files

class HistoryFiles : public ::testing::Test {
 protected:
  TestProgramFolder folder;
  // Initialised from the folder, which must therefore stay declared above it.
  CString path = folder.Windows() + "AU9999.tik";

  // Each record is six 32-bit values, 24 bytes, starting with the day and the record's index.
  // Record 1 of 20240103 is 20240103, 1, 2, 3, 83, 7, so a record read from the wrong day or place
  // shows up.
  static std::string Ticks(int day, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      int32_t record[6] = {day, i, i * 2, i * 3, day % 97, 7};
      bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return bytes;
  }
  // Months are cut to 28 days so that every result is a real date and a larger n is a later day: 0
  // gives 20230101, 28 gives 20230201, 250 gives 20230927 and 336 gives 20240101.
  static int DayNumber(int n) {
    int month = n / 28, day = n % 28;
    int year = month / 12;
    month %= 12;
    return (2023 + year) * 10000 + (month + 1) * 100 + day + 1;
  }
  // Each call opens the file anew, so a day is added to what the file holds and not to a state
  // kept in memory. A failed ASSERT leaves only this helper; the calling test goes on.
  void WriteDay(int date, int count) {
    CHisDataBaseFile file(path, HisFileId::Ticks);
    ASSERT_TRUE(file.Load());
    std::string records = Ticks(date, count);
    ASSERT_TRUE(file.WriteDay(records.data(), count, nullptr, date));
  }
  // The file with its creation time cleared, and whether that time is now.
  std::string FileWithoutTime() {
    std::string bytes = ReadFileBytes(NativeOf(path));
    int64_t created = 0;
    memcpy(&created, bytes.data() + 4, 8);
    // The time sits in the 8 bytes from offset 4. It differs on every run, so it is checked here
    // with an hour of tolerance and then zeroed for the comparison with golden bytes.
    EXPECT_LE(std::llabs(created - static_cast<int64_t>(time(nullptr))), 3600);
    bytes.replace(4, 8, std::string(8, '\0'));
    return bytes;
  }
};

TEST_F(HistoryFiles, TwoHundredFiftyDaysRollOverIntoTheOldestPlace) {
  // The loop runs 251 times, one day more than the 250 places, so the last day, 20230927, has to
  // take the place of 20230101.
  for (int n = 0; n <= 250; ++n) WriteDay(DayNumber(n), 2);
  std::string actual = FileWithoutTime(), expected = GoldenBytes("rollover");
  EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected);
}

TEST_F(HistoryFiles, GrownDayMovesAndTheOthersCloseUp) {
  WriteDay(20240102, 2);
  WriteDay(20240103, 2);
  WriteDay(20240104, 2);
  // 20240102 was stored with 2 records, 48 bytes, and now needs 96. It no longer fits in front of
  // 20240103, so its block moves and the blocks of the other days shift.
  WriteDay(20240102, 4);
  std::string actual = FileWithoutTime(), expected = GoldenBytes("move");
  EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected);
  CHisDataBaseFile file(path, HisFileId::Ticks);
  ASSERT_TRUE(file.Load());
  std::vector<uint8_t> day;
  // Reading a shifted day by its date shows that its index entry was moved along with its records.
  ASSERT_TRUE(file.ReadDay(&day, nullptr, 20240103, -1, 0, 20240105));
  EXPECT_EQ(std::string(day.begin(), day.end()), Ticks(20240103, 2));
}

// The third argument picks the day: a date, 0 for today, or a negative number of stored days back.
// The fourth is how many records to leave out at the end, with -1 for the whole day, the fifth how
// many to take, and the last is today's date.
TEST_F(HistoryFiles, ReadDayChoosesDaysAndRecords) {
  WriteDay(20240102, 30);
  WriteDay(20240103, 20);
  CHisDataBaseFile file(path, HisFileId::Ticks);
  ASSERT_TRUE(file.Load());
  std::vector<uint8_t> day;
  uint8_t entry[HisIndexEntrySize];
  // today not stored yet: -1 is the latest stored day
  ASSERT_TRUE(file.ReadDay(&day, entry, -1, -1, 0, 20240104));
  EXPECT_EQ(std::string(day.begin(), day.end()), Ticks(20240103, 20));
  EXPECT_EQ(ReadHisEntry(entry).date, 20240103);
  // today stored: -1 is the day before
  ASSERT_TRUE(file.ReadDay(&day, entry, -1, -1, 0, 20240103));
  EXPECT_EQ(ReadHisEntry(entry).date, 20240102);
  // the last 10 records of a day, and the 5 that end 10 before its end
  ASSERT_TRUE(file.ReadDay(&day, nullptr, 20240102, 0, 10, 20240104));
  // 30 records less the first 20 leaves the last 10; a record takes 24 bytes.
  EXPECT_EQ(std::string(day.begin(), day.end()), Ticks(20240102, 30).substr(20 * 24));
  ASSERT_TRUE(file.ReadDay(&day, nullptr, 20240102, 10, 5, 20240104));
  // Leaving out 10 of 30 records and taking the 5 before them starts at record 30 - 10 - 5 = 15.
  EXPECT_EQ(std::string(day.begin(), day.end()), Ticks(20240102, 30).substr(15 * 24, 5 * 24));
  // 0 is today
  ASSERT_TRUE(file.ReadDay(&day, nullptr, 0, -1, 0, 20240102));
  EXPECT_EQ(day.size(), 30u * 24);
  EXPECT_FALSE(file.ReadDay(&day, nullptr, 20240105, -1, 0, 20240105)) << "a day not stored";
  EXPECT_FALSE(file.ReadDay(&day, nullptr, -3, -1, 0, 20240104)) << "further back than the stored days";
  // INT32_MIN has no positive counterpart in 32 bits, so turning it into a number of days by
  // negation would overflow.
  EXPECT_FALSE(file.ReadDay(&day, nullptr, INT32_MIN, -1, 0, 20240103)) << "the furthest back a request can ask";
}

TEST_F(HistoryFiles, FileOfAnotherKindIsStartedAgain) {
  WriteDay(20240102, 2);
  // The path is the same but the kind differs. Load still succeeds: it drops the tick data and
  // leaves an empty file of the new kind, just the 28-byte head.
  CHisDataBaseFile orders(path, HisFileId::Orders);
  ASSERT_TRUE(orders.Load());
  EXPECT_EQ(orders.Head().usedEntries, 0);
  EXPECT_EQ(orders.Head().recordSize, 96);
  orders.Close();
  EXPECT_EQ(ReadFileBytes(NativeOf(path)).size(), 28u);
}

TEST_F(HistoryFiles, TrendEntriesKeepTheirTemplateAndCapacity) {
  CHisDataBaseFile file(path, HisFileId::Trend);
  ASSERT_TRUE(file.Load());
  std::string records(20 * 5, 'r');
  uint8_t entry[HisTrendEntrySize] = {};
  int32_t date = 20240102, valid = 1;
  // The date lies at offset 16 of the entry and the valid mark in its last 4 bytes. Without the
  // mark the entry read back could not pass IsValid below.
  memcpy(entry + 16, &date, 4);
  memcpy(entry + HisTrendEntrySize - 4, &valid, 4);
  entry[14] = 0xFF;  // a template's capacity field is not taken over
  ASSERT_TRUE(file.WriteDay(records.data(), 5, entry, date));
  uint8_t out[HisTrendEntrySize];
  std::vector<uint8_t> day;
  ASSERT_TRUE(file.ReadDay(&day, out, -1, -1, 0, 20240103));
  // The capacity comes from the 5 records written, not from the 0xFF in the template.
  EXPECT_EQ(ReadHisEntry(out).capacity, 5);
  EXPECT_TRUE(CHisTrendDataIndex().IsValid(out));
  EXPECT_EQ(day.size(), 100u);
}

// ---- big-order files

TEST(BigOrderFiles, RunsGoToTheirMarketsAndANewDateRestarts) {
  TestProgramFolder folder;
  CQVBourseInfo* shanghai = AddMarket(0x6100, 20240102, {});
  AddMarket(0x6200, 20240102, {});
  // Three records of the first market are followed by two of the second, with the heads cut off.
  // One call must split this run at the change of market and write each part under its own head.
  std::string records = GoldenBytes("mss").substr(MassHeadSize) + GoldenBytes("mss-second").substr(MassHeadSize);
  ASSERT_TRUE(CMassDataFile::SaveRecords(records.data(), 5));
  CString first = CMassDataFile::MassDataPath(0x6101, StoreType::BigOrders);
  CString second = CMassDataFile::MassDataPath(0x6201, StoreType::BigOrders);
  EXPECT_EQ(ReadFileBytes(NativeOf(first)), GoldenBytes("mss"));
  EXPECT_EQ(ReadFileBytes(NativeOf(second)), GoldenBytes("mss-second"));

  std::vector<uint8_t> read;
  ASSERT_TRUE(CMassDataFile::ReadMarketRecords(read, 0x6101));
  EXPECT_EQ(read.size(), 3u * MassRecordSize);
  // The market's date alone is changed. The next read notices that the file belongs to another
  // date and restarts it, so a read can write to disk here.
  shanghai->date = 20240103;
  EXPECT_FALSE(CMassDataFile::ReadMarketRecords(read, 0x6101)) << "a new trading date empties the file";
  EXPECT_EQ(ReadFileBytes(NativeOf(first)), GoldenBytes("mss-next"));
  EXPECT_FALSE(CMassDataFile::ReadMarketRecords(read, 0x7101)) << "a market without records";
}

TEST(BigOrderFiles, PathsOfTheMarketsOtherFolder) {
  TestProgramFolder folder;
  CString data = GetProgramPath() + "data\\";
  EXPECT_EQ(CMassDataFile::MassDataPath(0x1101, StoreType::Information), data + "国内股票-上证证券\\OTHER\\1101.GEN");
  EXPECT_EQ(CMassDataFile::MassDataPath(0x1101, StoreType::BigOrders), data + "国内股票-上证证券\\OTHER\\901.MSS");
  // A type without a file name of its own yields just the folder, with its trailing separator.
  EXPECT_EQ(CMassDataFile::MassDataPath(0x1101, 0x0301), data + "国内股票-上证证券\\OTHER\\");
  EXPECT_TRUE(PathExists(data + "国内股票-上证证券\\OTHER"));
}

// ---- store paths

TEST(StorePaths, TheTableOfTypesAndPeriods) {
  TestProgramFolder folder;
  const CodeInfo gold = MakeCode(0x6101, "AU9999");
  // Its market is not set up by the test, and the code carries four trailing spaces, so the row
  // covers both a folder without a known market and the trimming of a name.
  const CodeInfo unknown = MakeCode(0x7101, "AG    ");
  struct Row {
    uint16_t type;
    int16_t period;  // -1: none
    const CodeInfo* code;
  } rows[] = {
      {0x0010, 1, &gold},  {0x0010, 7, &gold},     {0x0010, 30, &gold}, {0x0010, 90, &gold}, {0x0010, 360, &gold},
      {0x0030, 1, &gold},  {0x0030, 3, &gold},     {0x0030, 6, &gold},  {0x0030, 12, &gold}, {0x0030, 24, &gold},
      {0x0030, 2, &gold},  {0x00C0, -1, &gold},    {0x0304, -1, &gold}, {0x0309, -1, &gold}, {0x0602, -1, &gold},
      {0x0305, -1, &gold}, {0x0802, -1, &gold},    {0x0B05, -1, &gold}, {0x0205, -1, &gold}, {0x0901, -1, &gold},
      {0x0505, -1, &gold}, {0x0B01, -1, &gold},    {0x0B02, -1, &gold}, {0x0B03, -1, &gold}, {0x0B04, -1, &gold},
      {0x0B06, -1, &gold}, {0x0010, -1, &unknown},
  };
  const CString root = GetDataRoot();
  std::string lines;
  // The lines are joined in table order, without a newline at the end, and compared as one text; a
  // new row needs a matching line at the same place in the golden file.
  for (const Row& row : rows) {
    CString path;
    GetStoreFilePath(path, row.code, row.type, PathKind::Normal, "", row.period < 0 ? nullptr : &row.period);
    ASSERT_EQ(path.Left(root.GetLength()), root);
    if (!lines.empty()) lines += "\n";
    // The root depends on the test's temporary folder, so only the part behind it is comparable.
    lines += std::string(path.Mid(root.GetLength()));
  }
  EXPECT_EQ(lines, GoldenBytes("paths"));
  EXPECT_TRUE(PathExists(root + "黄金-上海现货\\min120")) << "building a path makes its folder";
}

TEST(StorePaths, BasesShortCodesAndHostileNames) {
  TestProgramFolder folder;
  CString path;
  const int16_t week = 7;
  const CodeInfo shenzhen = MakeCode(0x1201, "SZ0001");
  const CodeInfo gold = MakeCode(0x6101, "AU9999");
  // With a base given, the normal kind puts the file straight into it: no market or period folder,
  // and no extension for this type, while 0x0802 keeps its .fin.
  EXPECT_EQ(GetStoreFilePath(path, &gold, 0x0010, PathKind::Normal, "C:\\export\\", &week), "C:\\export\\AU9999");
  EXPECT_EQ(GetStoreFilePath(path, &gold, 0x0802, PathKind::Normal, "C:\\export\\"), "C:\\export\\AU9999.fin");
  CString base = folder.Windows() + "out\\";
  EXPECT_EQ(GetStoreFilePath(path, &gold, 0x0010, PathKind::FolderUnderBase, base, &week), base + "week\\AU9999.week");
  // The short form drops the first two characters, SZ0001 becoming 0001, and adds neither folder
  // nor extension.
  EXPECT_EQ(GetStoreFilePath(path, &shenzhen, 0x0010, PathKind::ShortCode, base), base + "0001");
  EXPECT_TRUE(PathExists(base + "week"));

  // codes and market names from answers never leave the store
  const CodeInfo dots = MakeCode(0x6101, "..");
  const CodeInfo slash = MakeCode(0x6101, "a/b");
  const CodeInfo back = MakeCode(0x6101, "a\\b");
  // A code that is a parent folder or contains either separator gives an empty path, so callers
  // must be ready for one.
  EXPECT_EQ(GetStoreFilePath(path, &dots, 0x0010), "");
  EXPECT_EQ(GetStoreFilePath(path, &slash, 0x0010), "");
  EXPECT_EQ(GetStoreFilePath(path, &back, 0x0802), "");
  const CodeInfo hostile = MakeCode(0x6601, "AU9999");
  // The folder is the code type in hex, 6601, in place of a market name, so the path stays below
  // the data root.
  EXPECT_EQ(GetStoreFilePath(path, &hostile, 0x0010), GetDataRoot() + "6601\\day\\AU9999.day");
}

TEST(StorePaths, RootsComeFromTheProfile) {
  TestProgramFolder folder;
  CString profile = GetSystemPath(FolderKind::Setting) + "Orionel.ini";
  CString elsewhere = folder.Windows() + "elsewhere";
  WritePrivateProfileStringA("数据读取路径", "盘后数据", elsewhere, profile);
  // The profile value has no trailing separator; the root returned always ends in one here,
  // because file names are appended directly to it.
  EXPECT_EQ(GetDataRoot(), elsewhere + "\\");
  EXPECT_EQ(GetIntradayRoot(), GetProgramPath() + "LOND\\dat\\");
  // Both the buffer and the default say "unset", so an empty result can only come from a key that
  // exists with an empty value.
  char value[64] = "unset";
  GetPrivateProfileStringA("数据读取路径", "盘中数据", "unset", value, sizeof value, profile);
  EXPECT_STREQ(value, "") << "an empty root is written back for the user to fill";
  EXPECT_TRUE(PathExists(elsewhere + "\\qsinfo"));
  EXPECT_TRUE(PathExists(GetProgramPath() + "LOND\\dat"));
}

TEST(HistoryRecords, LongFilesKeepTheirNewestRecords) {
  TestProgramFolder folder;
  std::string native = folder.Native("AU9999.day");
  std::string bytes;
  // Five records more than the limit, dated by their index, so the dates show which ones survive:
  // 0 to 4 go and 5 becomes the first.
  for (int i = 0; i < MaximumHistoryRecords + 5; ++i) {
    StockDay day{};
    day.date = i;
    bytes.append(reinterpret_cast<const char*>(&day), sizeof day);
  }
  // Four stray bytes imitate a record cut off while being written. They must neither become a
  // record nor shift the choice of the newest ones.
  bytes += "torn";
  WriteFileBytes(native, bytes);
  std::vector<StockDay> records;
  ASSERT_TRUE(ReadHistoryFile(folder.Windows() + "AU9999.day", records));
  ASSERT_EQ(records.size(), static_cast<size_t>(MaximumHistoryRecords));
  EXPECT_EQ(records.front().date, 5);
  EXPECT_EQ(records.back().date, MaximumHistoryRecords + 4);
  // Reading also trims the file itself: the old records and the partial one are gone from disk.
  EXPECT_EQ(ReadFileBytes(native).size(), MaximumHistoryRecords * sizeof(StockDay));

  std::vector<StockDay> many(MaximumHistoryRecords + 1);
  many.back().date = 42;
  KeepNewestRecords(many);
  EXPECT_EQ(many.size(), static_cast<size_t>(MaximumHistoryRecords));
  EXPECT_EQ(many.back().date, 42);
  // Five bytes are less than one 40-byte record, so there is nothing to read and the call fails.
  WriteFileBytes(native, "short");
  EXPECT_FALSE(ReadHistoryFile(folder.Windows() + "AU9999.day", records));
}

}  // namespace

namespace {

TEST(StoreRecords, StoredLengthPastTheFileIsNotBelieved) {
  TestProgramFolder folder;
  CFile file;
  ASSERT_TRUE(file.Open(folder.Windows() + "lying.bin", CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  file.Write("head", 4);  // offset 0 would mean an unplaced record
  store::NewStockPositionEx record;
  ASSERT_TRUE(record.Write(&file, 0));
  std::string block(100, 'b');
  ASSERT_TRUE(record.WriteData(&file, block.data(), 100, 100));
  // Close to the largest 32-bit value, so offset plus length computed in 32 bits would wrap to a
  // negative number and seem to lie inside the file.
  record.dataLength = 0x7FFFFFF0;
  std::vector<uint8_t> buffer;
  EXPECT_FALSE(record.ReadData(&file, buffer, nullptr, 0));
  // With the true length restored the same block reads well, which shows that the length alone
  // caused the refusal.
  record.dataLength = 100;
  EXPECT_TRUE(record.ReadData(&file, buffer, nullptr, 0));
  EXPECT_EQ(buffer.size(), 100u);
}

}  // namespace
