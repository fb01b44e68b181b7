// Imported day-data files (".dad", ".dfx") and the ".dfx" export of the
// store's day and minute files.
#include <gtest/gtest.h>

#include <cstring>

#include "quotation/datalink/DayExport.h"
#include "quotation/datalink/DayImport.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

using dayfiles::CDadFile;
using dayfiles::CDfxFile;
using store::StockDay;

namespace {

// Day() puts this into the value field, and it comes back unchanged through a .dfx export, whereas
// a .dad import gives 0 there.
constexpr int32_t NoValue = 0x7FFFFFFF;

// Derives the whole record from the close, so a mixed-up field shows: a close of 100 gives open
// 95, high 110, low 90, amount 300 and volume 200.
StockDay Day(int32_t date, int32_t close) {
  StockDay day{};
  day.date = date;
  day.open = close - 5;
  day.high = close + 10;
  day.low = close - 10;
  day.close = close;
  day.amount = close * 3;
  day.volume = static_cast<uint32_t>(close * 2);
  day.value = NoValue;
  return day;
}

// The records' raw bytes, used both as the content of a .day file and to compare whole lists at
// once, so that every field takes part.
std::string DayBytes(const std::vector<StockDay>& days) {
  return std::string(reinterpret_cast<const char*>(days.data()), days.size() * sizeof(StockDay));
}

class DayFiles : public ::testing::Test {
 protected:
  // Writes through the native path but returns the Windows form, which is what the readers' Open()
  // is given.
  CString Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(folder.Native(name), bytes);
    return folder.Windows() + name.c_str();
  }
  // Lays a file out as the merger looks for it: data, then the market, then "day" or "min", then
  // the code with ".day". The folder has to exist before the file is written.
  void WriteDays(const std::string& market, const char* period, const char* code, const std::vector<StockDay>& days) {
    CreateDirectoryPath(folder.Windows() + "data\\" + market.c_str() + "\\" + period + "\\", 1);
    WriteFileBytes(folder.Native("data/" + market + "/" + period + "/" + code + ".day"), DayBytes(days));
  }
  // The end is either a date or a number of days counted from the start, so (20240131, 2) covers
  // 31 January and 1 February. The merger lives only for this call, so its head is copied to the
  // fixture for later checks.
  CString Export(int32_t start, int32_t end, int minute = 0, std::vector<CodeInfo> codes = {}) {
    dayfiles::CDataMerger merger(folder.Windows() + "data\\", std::move(codes));
    dayfiles::MergeParameters parameters;
    parameters.start = start;
    parameters.end = end;
    parameters.outputPath = folder.Windows() + "out.dfx";
    parameters.minuteFlag = minute;
    const CString result = merger.Run(parameters);
    head = merger.Head();
    return result;
  }
  TestProgramFolder folder;
  install::ProgressChannel noProgress;
  dayfiles::DfxHead head{};
};

TEST_F(DayFiles, DadBlocksAreIndexedByMarketAndCode) {
  EXPECT_EQ(36u, sizeof(dayfiles::DadRecord));
  const DadFixtureBlock first{"SH600000", {{20240102, 10.5f, 11.25f, 10.0f, 11.0f, 1234.9f, 5678.7f}}};
  // Lower-case prefix and a short code: the block is found below as 001234 of Shenzhen. The next
  // one has trailing blanks, which must not become part of its code.
  const DadFixtureBlock shenzhen{"sz1234", {{20240103, 8, 9, 7, 8.5f, 10, 20}, {20240104, 8.5f, 9, 8, 8.75f, 11, 21}}};
  const DadFixtureBlock sameCodeInShenzhen{"SZ600000  ", {{20240105, 1, 1, 1, 1, 1, 1}}};
  const DadFixtureBlock again{"SH600000", {{20240109, 99, 99, 99, 99, 99, 99}}};
  const DadFixtureBlock foreign{"HK000700", {{20240103, 1, 1, 1, 1, 1, 1}}};
  const DadFixtureBlock after{"SH600001", {{20240103, 1, 1, 1, 1, 1, 1}}};
  CDadFile reader;
  ASSERT_TRUE(reader.Open(Write("a.dad", DadFileBytes({first, shenzhen, sameCodeInShenzhen, again, foreign, after})),
                          noProgress));
  EXPECT_EQ(3, reader.IndexedCount());  // a second block of a code is skipped, a foreign prefix ends the index

  // Prices are multiplied by the price unit and the rest is cut to whole numbers: 10.5 * 100 gives
  // 1050, while a volume of 1234.9 becomes 1234. One record dated 20240102 also shows that the
  // first of the two SH600000 blocks was kept.
  const std::vector<StockDay>* days = reader.ReadDayRecords(MakeCode(0x1101, "600000"), 100);
  ASSERT_TRUE(days);
  ASSERT_EQ(1u, days->size());
  EXPECT_EQ(20240102, (*days)[0].date);
  EXPECT_EQ(1050, (*days)[0].open);
  EXPECT_EQ(1125, (*days)[0].high);
  EXPECT_EQ(1100, (*days)[0].close);
  EXPECT_EQ(1234u, (*days)[0].volume);
  EXPECT_EQ(5678, (*days)[0].amount);
  EXPECT_EQ(0, (*days)[0].value);

  days = reader.ReadDayRecords(MakeCode(0x1201, "001234"), 0);  // a price unit of 0 counts as 1
  ASSERT_TRUE(days);
  ASSERT_EQ(2u, days->size());
  EXPECT_EQ(20240104, (*days)[1].date);
  // 8.75 at a unit of 1 is cut to 8, not rounded to 9.
  EXPECT_EQ(8, (*days)[1].close);
  // The same digits as the Shanghai stock above but another market, so the index must tell the two
  // apart.
  days = reader.ReadDayRecords(MakeCode(0x1201, "600000"), 1);
  ASSERT_TRUE(days);
  EXPECT_EQ(20240105, (*days)[0].date);
  // This block is well formed but stands behind the HK one, where indexing stopped.
  EXPECT_FALSE(reader.ReadDayRecords(MakeCode(0x1101, "600001"), 1));
}

TEST_F(DayFiles, IndexAmountsAreStoredIntegers) {
  float amount;
  const int32_t stored = 123456789;
  // Copies the bits, not the value: converting 123456789 to float would round it to 123456792. For
  // an index the reader must take these four bytes as an integer, whereas a stock's amount is a
  // real float.
  memcpy(&amount, &stored, sizeof amount);
  CDadFile reader;
  ASSERT_TRUE(reader.Open(Write("i.dad", DadFileBytes({{"SH000001", {{20240102, 3000, 3010, 2990, 3005, 7, amount}}}})),
                          noProgress));
  const std::vector<StockDay>* days = reader.ReadDayRecords(MakeCode(0x1100, "000001"), 1);
  ASSERT_TRUE(days);
  EXPECT_EQ(stored, (*days)[0].amount);
}

TEST_F(DayFiles, ATornBlockEndsTheIndexAndTheBlocksBeforeStay) {
  const std::string whole = DadFileBytes({{"SH600000", {{20240102, 1, 1, 1, 1, 1, 1}}}});
  std::string bytes = DadFileBytes({{"SH600000", {{20240102, 1, 1, 1, 1, 1, 1}}},
                                    {"SH600001", {{20240102, 2, 2, 2, 2, 2, 2}, {20240103, 3, 3, 3, 3, 3, 3}}}});
  // One missing byte costs the whole second block, including its first record, which is still
  // complete.
  bytes.resize(bytes.size() - 1);  // the last record is short
  CDadFile reader;
  ASSERT_TRUE(reader.Open(Write("t.dad", bytes), noProgress));
  EXPECT_EQ(1, reader.IndexedCount());
  EXPECT_TRUE(reader.ReadDayRecords(MakeCode(0x1101, "600000"), 1));
  EXPECT_FALSE(reader.ReadDayRecords(MakeCode(0x1101, "600001"), 1));
}

TEST_F(DayFiles, BlocksBeyond32767BytesAreReadWhole) {
  DadFixtureBlock big{"SH600000", {}};
  // At 36 bytes a record, 1000 records take 36000 bytes, more than a signed 16-bit length can
  // hold. The dates repeat every 28 records, and all of them must still come back.
  for (int i = 0; i < 1000; ++i)
    big.records.push_back({20000101 + (i % 28), float(i), float(i), float(i), float(i), 1, 1});
  CDadFile reader;
  ASSERT_TRUE(
      reader.Open(Write("b.dad", DadFileBytes({big, {"SH600001", {{20240102, 1, 1, 1, 1, 1, 1}}}})), noProgress));
  const std::vector<StockDay>* days = reader.ReadDayRecords(MakeCode(0x1101, "600000"), 1);
  ASSERT_TRUE(days);
  ASSERT_EQ(1000u, days->size());
  EXPECT_EQ(999, days->back().close);
  // Finding the block behind the big one shows that the reader also steps over its full length.
  EXPECT_TRUE(reader.ReadDayRecords(MakeCode(0x1101, "600001"), 1));
}

TEST_F(DayFiles, ReadersRefuseWhatTheyCannotRead) {
  const struct {
    const char* what;
    bool dfx;
    std::string name, bytes;
  } cases[] = {
      {"a .dad reader for another extension", false, "x.txt", DadFileBytes({})},
      {"a .dfx file without the magic", true, "x.dfx", std::string(40, '\0')},
      {"a .dfx file of 19 bytes", true, "y.dfx", std::string("\x01\x5A\xBC\x00", 4) + std::string(15, '\0')},
      {"a missing file", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Either reader is held and deleted through the base class, so CDadFile needs a virtual
    // destructor.
    std::unique_ptr<CDadFile> reader(c.dfx ? new CDfxFile : new CDadFile);
    const CString path = c.name.empty() ? folder.Windows() + "none.dad" : Write(c.name, c.bytes);
    EXPECT_FALSE(reader->Open(path, noProgress));
  }
}

TEST_F(DayFiles, AnExportReadsBackWithTheSameDatesAndPrices) {
  EXPECT_EQ(30u, sizeof(dayfiles::DfxRecord));
  EXPECT_EQ(28u, sizeof(dayfiles::DfxBlockHead));
  const std::vector<StockDay> a = {Day(20240102, 100), Day(20240103, 101), Day(20240105, 102)};
  const std::vector<StockDay> b = {Day(20240103, 200)};
  const std::vector<StockDay> c = {Day(20240102, 300), Day(20240104, 301)};
  WriteDays("shase", "day", "600000", a);
  WriteDays("shase", "day", "600001", b);
  WriteDays("sznse", "day", "000001", c);
  EXPECT_STREQ("^_^ 数据生成成功,结果文件:" + folder.Windows() + "out.dfx\r\n\r\n", Export(20240101, 20240110));
  EXPECT_EQ(3, head.fileCount);
  CDfxFile reader;
  ASSERT_TRUE(reader.Open(folder.Windows() + "out.dfx", noProgress));
  const struct {
    CodeInfo code;
    const std::vector<StockDay>* days;
  } expected[] = {{MakeCode(0x1101, "600000"), &a}, {MakeCode(0x1101, "600001"), &b}, {MakeCode(0x1201, "000001"), &c}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.code.GetCode());
    // The stored prices are already whole numbers, so the unit of 1000 must leave them alone,
    // unlike in a .dad file.
    const std::vector<StockDay>* days = reader.ReadDayRecords(e.code, 1000);
    ASSERT_TRUE(days);
    EXPECT_EQ(DayBytes(*e.days), DayBytes(*days));
  }
  const std::string bytes = ReadFileBytes(folder.Native("out.dfx"));
  // A head of 20 bytes, three block heads of 28, six records of 30 and an end mark of 8 make 292
  // bytes.
  EXPECT_EQ(20u + 3 * 28 + 6 * 30 + 8, bytes.size());
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8), bytes.substr(bytes.size() - 8));
}

TEST_F(DayFiles, ExportRangesAndMinuteDays) {
  WriteDays("shase", "day", "600000", {Day(20240131, 1), Day(20240201, 2), Day(20240203, 3), Day(20240206, 4)});
  WriteDays("shase", "day", "600001", {Day(20230101, 9)});
  // Both ends of the range belong to it. Of the four records, those of 31 January and 6 February
  // fall outside.
  EXPECT_STREQ("^_^ 数据生成成功,结果文件:" + folder.Windows() + "out.dfx\r\n\r\n", Export(20240201, 20240205));
  EXPECT_EQ(2, head.fileCount);  // also the file that gave no block
  CDfxFile reader;
  ASSERT_TRUE(reader.Open(folder.Windows() + "out.dfx", noProgress));
  const std::vector<StockDay>* days = reader.ReadDayRecords(MakeCode(0x1101, "600000"), 1);
  ASSERT_TRUE(days);
  ASSERT_EQ(2u, days->size());  // the five days 1 to 5 February hold two records
  EXPECT_EQ(20240201, (*days)[0].date);
  EXPECT_EQ(20240203, (*days)[1].date);
  EXPECT_FALSE(reader.ReadDayRecords(MakeCode(0x1101, "600001"), 1));

  // a number of days, and a single day
  Export(20240131, 2);
  ASSERT_TRUE(reader.Open(folder.Windows() + "out.dfx", noProgress));
  EXPECT_EQ(2u, reader.ReadDayRecords(MakeCode(0x1101, "600000"), 1)->size());
  // A single day has its own wording of the success message, so the two forms cannot share one
  // expected text.
  EXPECT_STREQ(CString("^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:") + folder.Windows() + "out.dfx!\r\n\r\n",
               Export(20240206, 1));

  // minute records of one January day at two minutes, and one of the next day
  WriteDays("sznse", "min", "000001", {Day(1150930, 5), Day(1151001, 6), Day(1160930, 7)});
  // Minute records carry month, day, hour and minute in one number: 1150930 is 15 January 09:30
  // and 1151001 is 10:01 of that day. 1160930 is on the 16th and must stay out.
  Export(20240115, 1, 1, {MakeCode(0x1201, "000001")});
  ASSERT_TRUE(reader.Open(folder.Windows() + "out.dfx", noProgress));
  days = reader.ReadDayRecords(MakeCode(0x1201, "000001"), 1);
  ASSERT_TRUE(days);
  ASSERT_EQ(2u, days->size());
  EXPECT_EQ(1151001, (*days)[1].date);
}

TEST_F(DayFiles, AnExportWithoutDataOrTargetSaysSo) {
  const CString noData = ":-( 没有找到任何数据,生成 " + folder.Windows() + "out.dfx 失败!\r\n\r\n";
  EXPECT_STREQ(noData, Export(20240201, 20240205));       // neither source folder exists
  EXPECT_TRUE(PathExists(folder.Windows() + "out.dfx"));  // the multi-day form keeps its head
  // The single-day form removes its target when nothing was found, and with it the file that the
  // call before left behind. The order of these checks therefore matters.
  EXPECT_STREQ(noData, Export(20240201, 1));
  EXPECT_FALSE(PathExists(folder.Windows() + "out.dfx"));
  // 30 February is not a date. The same message answers both a missing target and an invalid date.
  EXPECT_STREQ("^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n", Export(20240230, 5));
  // Zero tells the merger to stop. The flag is declared before the merger because the progress
  // channel keeps a pointer to it.
  std::atomic<int> goOn{0};
  // With a record inside the range, the result can only be put down to the cancelling and not to
  // missing data.
  WriteDays("shase", "day", "600000", {Day(20240201, 2)});
  dayfiles::CDataMerger merger(folder.Windows() + "data", {});
  merger.SetProgressWindow(install::ProgressChannel(nullptr, &goOn));
  dayfiles::MergeParameters parameters;
  parameters.start = 20240201;
  parameters.end = 20240202;
  parameters.outputPath = folder.Windows() + "cancel.dfx";
  EXPECT_STREQ("O_O 用户终止生成" + parameters.outputPath + "\r\n\r\n", merger.Run(parameters));
  // A cancelled run leaves no partly written target behind.
  EXPECT_FALSE(PathExists(parameters.outputPath));
}

}  // namespace
