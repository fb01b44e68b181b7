// Small members of the formula and page records.
#include <gtest/gtest.h>

#include <cstring>

#include "formulary/engine/DrawItem.h"
#include "quotation/indicators/FormulaRecords.h"
#include "quotation/indicators/tests/formulas.h"

namespace indicators {
namespace {

TEST(FormulaRecords, ValuesFormattedByTheLinesFormat) {
  // An attached text replaces the formatted value. Otherwise kNoValue gives an empty text whatever
  // the format, and an empty format means three decimals. Integer formats cut toward zero (-3.9
  // gives -3), and "%D" takes numbers beyond 32 bits. In the last case 2.25 is an exact tie that
  // goes to the even digit, 2.2, padded to five characters.
  const struct {
    const char* format;
    double value;
    const char* attached;
    const char* text;
  } cases[] = {{"%d", 12.7, nullptr, "12"},
               {"%.2f", 12.7, nullptr, "12.70"},
               {"", 1.23456, nullptr, "1.235"},
               {"", kNoValue, nullptr, ""},
               {"%d", kNoValue, nullptr, ""},
               {"%i手", -3.9, nullptr, "-3手"},
               {"%D", 5000000000.0, nullptr, "5000000000"},
               {"%.1f", 2, "附文", "附文"},
               {"值%5.1f", 2.25, nullptr, "值  2.2"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.text, std::string(FormatLineValue(c.format, c.value, c.attached))) << c.format << " " << c.value;
}

// The integer part is cut toward zero, so -2.5 gives -2. A missing value, an index past the count
// and a line without cells are answered 0, which a caller cannot tell from a real zero.
TEST(FormulaRecords, IntegerPartsAndValueSlots) {
  FormulaLineData line;
  EXPECT_EQ(0, GetLineIntValue(line, 0));
  DoubleValue cells[3] = {{7.9, nullptr}, {kNoValue, nullptr}, {-2.5, nullptr}};
  line.m_pValues = cells;
  line.m_nCount = 3;
  EXPECT_EQ(7, GetLineIntValue(line, 0));
  EXPECT_EQ(0, GetLineIntValue(line, 1));
  EXPECT_EQ(-2, GetLineIntValue(line, 2));
  EXPECT_EQ(0, GetLineIntValue(line, 3));
  // The cells live on this function's stack and were only lent to the line, so they are detached
  // before the line goes out of scope.
  line.m_pValues = nullptr;
  line.m_nCount = 0;

  // A slot has a value only when its id is the one wanted, the id is not -1, and the number is
  // neither kNoValue nor kNotAvailable. Asking for -1 fails even on a slot whose id is -1, since
  // that id marks no column.
  const struct {
    int32_t id;
    double value;
    int32_t wanted;
    bool has;
  } slots[] = {{5, 1.0, 5, true},
               {5, 1.0, 6, false},
               {-1, 1.0, -1, false},
               {5, kNoValue, 5, false},
               {5, kNotAvailable, 5, false}};
  for (const auto& s : slots) EXPECT_EQ(s.has, (ValueSlot{s.id, s.value}.HasValueFor(s.wanted))) << s.id << s.value;
}

TEST(FormulaRecords, NamedRecordsArchiveTheirNumbersFromVersionOneOn) {
  NamedRecord record;
  record.first = 7;
  record.second = -2;
  record.codeType = 0x6100;
  record.code = "AU9999";
  record.SetName("0123456789abcdef0123456789abcdefXYZ");
  EXPECT_EQ("0123456789abcdef0123456789abcdef", std::string(record.GetName())) << "32 characters, no terminator";
  // Each number differs from its neighbours, so a shifted read would show. Number 4, checked
  // below, is 4 * 3 - 5 = 7.
  for (int i = 0; i < NamedRecord::NumberCount; i++) record.numbers[i] = static_cast<int16_t>(i * 3 - 5);

  CMemFile file;
  {
    // The inner block ends the archive's life before the length is taken, because a storing
    // archive flushes its buffer into the file when it is destroyed.
    CArchive out(&file, CArchive::store);
    record.Serialize(out, 2);
  }
  // In order: the two integers, the code type, the code as one length byte plus six characters,
  // the name at its fixed 32 bytes, and the numbers. A change to this sum means that stored files
  // no longer read back.
  EXPECT_EQ(4 + 4 + 2 + 7 + 32 + 24, file.GetLength());
  // Both passes read the same bytes. Version 0 stops before the numbers, so the 99 put in
  // beforehand must survive; version 1 reads them and replaces it with 7.
  for (int version : {0, 1}) {
    file.SeekToBegin();
    NamedRecord loaded;
    loaded.numbers[4] = 99;
    CArchive in(&file, CArchive::load);
    loaded.Serialize(in, version);
    EXPECT_EQ(7, loaded.first);
    EXPECT_EQ(-2, loaded.second);
    EXPECT_EQ(0x6100, static_cast<uint16_t>(loaded.codeType));
    EXPECT_EQ("AU9999", std::string(loaded.code));
    EXPECT_EQ(record.GetName(), loaded.GetName());
    EXPECT_EQ(version ? record.numbers[4] : 99, loaded.numbers[4]) << version;
  }
}

// The output line's layout is the one the formula library fills (both
// deliverables share the record); its style word, range, format and the
// texts of its values.
TEST(FormulaRecords, TheOutputLineKeepsItsLayoutStyleRangeFormatAndTexts) {
  static_assert(sizeof(FormulaLineData) == 128, "the output line record");
  FormulaLineData line;
  // Gives a member's byte offset within the line. It also works on the references returned by
  // Minimum and Maximum, which shows that these point into the record and not at copies.
  auto at = [&line](const void* member) {
    return static_cast<const char*>(member) - reinterpret_cast<const char*>(&line);
  };
  EXPECT_EQ(16, at(&line.m_pValues));
  EXPECT_EQ(28, at(&line.m_wFlags));
  EXPECT_EQ(40, at(&line.m_style));
  EXPECT_EQ(64, at(&line.Minimum()));
  EXPECT_EQ(80, at(&line.Maximum()));
  EXPECT_EQ(120, at(&line.m_pExtra));

  // Step by step: 0x8001 with 0x0110 added is 0x8111, and taking away 0x0101 leaves 0x8010.
  // IsStyle returns the bits shared with the mask, here 0x8000, and not a plain 0 or 1.
  line.SetStyle(0x8001);
  line.AddStyle(0x0110);
  line.RemoveStyle(0x0101);
  EXPECT_EQ(0x8010, line.m_wFlags);
  EXPECT_EQ(0x8000, line.IsStyle(0xF000));
  EXPECT_EQ(0, line.IsStyle(0x0001));
  // The empty range is inverted, with the largest 32-bit integer as minimum and the smallest as
  // maximum, so that the first value compared with it can replace both ends.
  line.ResetRange();
  EXPECT_EQ(2147483647.0, line.Minimum().m_dValue);
  EXPECT_EQ(-2147483648.0, line.Maximum().m_dValue);

  // without the host's hook there is no format: "%.3f"
  const HostAllocHook alloc = HostAlloc;
  const HostFreeHook release = HostFree;
  // With the hooks gone SetFormat has no means to allocate its copy, so m_pExtra stays null and
  // formatting falls back to three decimals. The saved hooks are put back afterwards, since they
  // are shared by the whole process.
  SetHostHooks(nullptr, nullptr);
  line.SetFormat("%d");
  EXPECT_EQ(nullptr, line.m_pExtra);
  EXPECT_EQ("12.700", std::string(line.FormatValue(DoubleValue{12.7, nullptr})));
  SetHostHooks(alloc, release);

  testing::TestFormulas engine;  // the host's hooks
  line.SetFormat("%d");
  EXPECT_EQ("%d", std::string(line.GetFormat()));
  EXPECT_EQ("12", std::string(line.FormatValue(DoubleValue{12.7, nullptr})));
  line.SetFormat(nullptr);
  EXPECT_TRUE(line.GetFormat().IsEmpty()) << "a new empty format";
  EXPECT_EQ("1.235", std::string(line.FormatValue(DoubleValue{1.23456, nullptr})));
  EXPECT_EQ("", std::string(line.FormatValue(DoubleValue{kNoValue, nullptr})));

  line.SetSize(4, 0);
  ASSERT_EQ(4, line.m_nCount);
  // Each cell holds its own index, so the results below show which cell was read: cell 2 gives
  // "2.000" and cell 3 gives 3.
  for (int i = 0; i < 4; i++) line.m_pValues[i].m_dValue = i;
  // The item none carries no text, to show that a cell with such a drawing still formats its
  // number.
  DrawItem buy{}, none{};
  buy.m_cKind = DRAW_TEXT;
  buy.SetText("买");
  AttachDrawItem(&line.m_pValues[1], buy);
  AttachDrawItem(&line.m_pValues[2], none);
  DrawItem sell{};
  sell.SetText("卖");
  AttachDrawItem(&line.m_pValues[3], sell);
  // The originals lose their texts before anything is read back. The checks below therefore pass
  // only if attaching gave each cell a text of its own.
  buy.ClearText();
  sell.ClearText();
  EXPECT_EQ("买", std::string(line.FormatValue(line.m_pValues[1]))) << "the value's own text";
  EXPECT_EQ("2.000", std::string(line.FormatValue(line.m_pValues[2]))) << "a drawing without a text";
  // The texts are joined in cell order with nothing between them; cells 0 and 2 have none and add
  // nothing.
  EXPECT_EQ("买卖", std::string(line.GetTexts()));
  EXPECT_EQ(3, line.GetIntValue(3));
  // Released while engine is still in scope, because the format's memory came through the hooks it
  // provides.
  line.FreeValues();
  line.FreeExtra();
}

TEST(FormulaRecords, TheSmallRecordsOfTheChartsAndTheFrame) {
  FormulaOutputItem reference;
  // Adding 0x0801 to 0x0400 gives 0x0C01, and removing 0x0400 leaves 0x0801. As with the output
  // line, IsStyle returns the shared bits, so the mask 0x0C00 gives 0x0800.
  reference.SetStyle(0x0400);
  reference.AddStyle(0x0801);
  reference.RemoveStyle(0x0400);
  EXPECT_EQ(0x0801, reference.flags);
  EXPECT_EQ(0x0800, reference.IsStyle(0x0C00));

  // The text follows a four-byte length, low byte first. The explicit size 9 is needed because the
  // length contains zero bytes, at which a string built from the bare literal would end. A length
  // of -1 (four bytes of 0xff) is read as an empty text.
  const std::string counted = std::string("\x05\x00\x00\x00MACDX", 9);
  EXPECT_EQ("MACD", std::string(CountedText::GetText(std::string("\x04\x00\x00\x00MACD", 8).data())));
  EXPECT_EQ("MACDX", std::string(CountedText::GetText(counted.data())));
  EXPECT_EQ("", std::string(CountedText::GetText(std::string("\xff\xff\xff\xff", 4).data())));

  CodeTextInfo info;
  info.code.type = static_cast<short>(0x8100);
  std::memcpy(info.code.code, "AU9999", sizeof info.code.code);
  // Only the text field counts here: a record with just a code has no text, although GetText still
  // answers with that code. Once a text is set it takes precedence.
  EXPECT_FALSE(info.HasText());
  EXPECT_EQ("AU9999", std::string(info.GetText())) << "without a text: the code";
  std::strcpy(info.text, "黄金");
  EXPECT_TRUE(info.HasText());
  EXPECT_EQ("黄金", std::string(info.GetText()));

  TripleTextInfo triple;
  EXPECT_TRUE(triple.first.IsEmpty() && triple.second.IsEmpty() && triple.third.IsEmpty());
  EXPECT_EQ(0, triple.texts.GetSize());
  EXPECT_EQ(0, triple.count);

  const IndexedTextItem item(1, 2, 3, "text", 4);
  EXPECT_EQ(1, item.first);
  EXPECT_EQ(2, item.second);
  EXPECT_EQ(3, item.third);
  EXPECT_EQ(4, item.fourth);
  EXPECT_TRUE(item.text.IsEmpty()) << "the text given is not kept";
}

}  // namespace
}  // namespace indicators

#include "platform/paths.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/CalcDataLink.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

TEST(StoreLink, ReadsTheDayFilesOfTheLocalStore) {
  TempProgramFolder folder;
  // Done once the temporary folder stands, so the store works out its roots anew for it, and
  // repeated at the end so that later tests do not inherit them.
  store::ResetStoreRoots();
  CodeInfo code = MakeKey(0x6102, "AU9999");
  const auto bars = testing::DayBars(20240301, {10, 11, 12});
  CString path;
  int16_t period = 1;
  // The path is asked of the store itself, so the file is written exactly where the link will look
  // for it. The file is just the day records one after another, without a header.
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(store::StockDay)));
  StoreCalcLink link;
  std::vector<store::StockDay> read;
  ASSERT_TRUE(link.ReadDayHistory(code, read));
  ASSERT_EQ(3u, read.size());
  EXPECT_EQ(20240303, read[2].date);
  // Prices are kept as integers in thousandths, so the close of 12 reads back as 12000.
  EXPECT_EQ(12000, read[2].close);
  HistoryAsk ask;
  ask.code = code;
  // A general history request for the day period finds the same file as the direct day read.
  ask.periodType = DayPeriodType;
  EXPECT_TRUE(link.ReadHistory(ask, false, read));
  EXPECT_FALSE(link.ReadDayHistory(MakeKey(0x6102, "AG9999"), read));
  EXPECT_EQ(MissingField, link.FinanceValue(code, 11157));
  store::ResetStoreRoots();
}

TEST(StoreLink, ReadsRealTimeFieldsFromTheMarketsTrendFile) {
  TempProgramFolder folder;
  store::ResetStoreRoots();
  const CodeInfo code = MakeKey(0x1101, "600000");
  auto* market = new CQVBourseInfo(static_cast<short>(0x1100));
  market->type = static_cast<short>(0x1100);
  market->date = 20240102;
  market->kindCount = 1;
  market->kinds[0].type = static_cast<short>(0x1101);
  // Every section boundary is first set to -1, then the first two are given, so the kind has a
  // single section.
  for (short& section : market->kinds[0].sections) section = -1;
  market->kinds[0].sections[0] = 570;
  market->kinds[0].sections[1] = 690;
  auto* stock = new StockUserInfo;
  stock->codeInfo = code;
  stock->prevClose = 1000;
  market->stocks = new std::vector<StockUserInfo*>{stock};
  market->stockCount = 1;
  market->AddStockKeys(code.GetCode(), code.GetCode(), code.GetCode(), 0);
  AddBourseInfo(market);
  // The market must be complete and registered before its trend file is opened, and the file must
  // be open before the real-time entry can be written into it.
  ASSERT_TRUE(store::OpenMarketTrendFile(market, FALSE));

  // open, high, low, newest, total volume, amount, the first bid and ask,
  // the hand size
  int32_t realTime[28] = {1000, 1100, 900, 1050, 50000};
  const float amount = 5.2e6f;
  // The amount is a float kept in an integer slot. Its bytes are copied, since an assignment would
  // convert it to a whole number and store a different bit pattern.
  memcpy(&realTime[5], &amount, sizeof amount);
  realTime[6] = 1049;
  realTime[7] = 300;
  realTime[16] = 1051;
  realTime[17] = 100;
  realTime[26] = 100;
  ASSERT_TRUE(store::WriteEntryPartOfCode(code, realTime, store::RealTimeEntryPart, sizeof realTime));

  StoreCalcLink link;
  // The unit comes from the link, so the expected prices follow it and no scale is fixed here.
  const double unit = link.PriceUnit(code);
  // The derived fields: 10057 is the change in percent, (1050 - 1000) / 1000 * 100 = 5, measured
  // from the previous close. 10051 is the volume in hands, 50000 / 100 = 500, and 10062 is the
  // first bid's 300 / 100 = 3. 10067 is the amount in ten-thousands, 5.2e6 / 10000 = 520. The
  // field 10000 is not one the link answers.
  const struct {
    int field;
    double value;
  } fields[] = {{10049, 1050 / unit}, {10048, 1000 / unit}, {10053, 1100 / unit}, {10057, 5.0},         {10051, 500},
                {10067, 520},         {10062, 3},           {10063, 1051 / unit}, {10000, MissingField}};
  for (const auto& f : fields) EXPECT_DOUBLE_EQ(f.value, link.RealTimeValue(code, f.field)) << f.field;
  EXPECT_EQ(MissingField, link.RealTimeValue(MakeKey(0x1101, "600001"), 10049)) << "no entry of its own";
  EXPECT_EQ(MissingField, link.RealTimeValue(MakeKey(0x6101, "AU9999"), 10049)) << "no such market";
  // the bourse does not own its trend file: freeing the bourses leaves it
  delete market->trendFile;
  // The market stays registered after this test, so it must not keep a pointer to the deleted
  // file.
  market->trendFile = nullptr;
  store::ResetStoreRoots();
}

}  // namespace
}  // namespace indicators

namespace indicators {
namespace {

TEST(FormulaRecords, DragRecordsTestAndCopy) {
  CompileDragData data;
  EXPECT_TRUE(IsDragDataEmpty(data));
  const CodeInfo code = MakeKey(0x6100, "AU9999");
  // Either a name or a code is enough to make a record count as filled; it is empty only when both
  // are missing.
  const struct {
    const char* name;
    const char* text;
    bool withCode;
    bool empty;
  } cases[] = {{"a name", "MACD", false, false}, {"a code", "", true, false}, {"neither", "", false, true}};
  for (const auto& c : cases) {
    CompileDragData record;
    record.SetName(c.text);
    // The code has no field of its own: its bytes lie at the start of m_nValues.
    if (c.withCode) memcpy(record.m_nValues, &code, sizeof code);
    EXPECT_EQ(c.empty, IsDragDataEmpty(record)) << c.name;
  }

  CompileDragData source;
  source.SetName("KDJ");
  memcpy(source.m_nValues, &code, sizeof code);
  // One byte well inside the item serves as a marker: it must arrive with the copy and be zero
  // again after the copy from null.
  source.m_item.m_bytes[40] = 7;
  CompileDragData copy;
  CopyDragData(copy, &source);
  EXPECT_STREQ("KDJ", copy.m_szName);
  EXPECT_EQ(0, memcmp(copy.m_nValues, &code, sizeof code));
  EXPECT_EQ(7, copy.m_item.m_bytes[40]);
  // A null source clears the target and does not leave it as it was; the name, the code and the
  // item all go.
  CopyDragData(copy, nullptr);
  EXPECT_TRUE(IsDragDataEmpty(copy));
  EXPECT_EQ(0, copy.m_item.m_bytes[40]);
}

// The engine's data sources load the success dates of the service that
// shares them, for their own instrument or a code given; the buffer goes
// through the host's hook or without one.
TEST(DataSourceMembers, SuccessListsOfTheSharingServiceAndTheBufferFreed) {
  using Dates = std::vector<std::pair<int, int>>;
  // Starts as true so that the false expected below can only have been written by the call.
  bool found = true;
  EXPECT_TRUE(testing::DataSourceSuccesses("AU9999", nullptr, &found).empty());
  EXPECT_FALSE(found) << "no service shares its lists";
  {
    // The inner block bounds the service's life, so that the check after it can show its lists are
    // no longer reachable.
    CFormulaCalc calc;
    calc.ShareSuccessLists();
    ASSERT_TRUE(calc.AddSuccessList("AU9999", {{20240301, 0}, {20240305, 4}}));
    EXPECT_EQ((Dates{{20240301, 0}, {20240305, 4}}), testing::DataSourceSuccesses("AU9999", nullptr, &found));
    EXPECT_TRUE(found) << "its own instrument's";
    // The second argument takes the place of the source's own instrument. A source for AG9999
    // given AU9999 finds that list, while one for AU9999 given AG9999 finds nothing and does not
    // fall back to its own.
    EXPECT_EQ((Dates{{20240301, 0}, {20240305, 4}}), testing::DataSourceSuccesses("AG9999", "AU9999", &found));
    EXPECT_TRUE(testing::DataSourceSuccesses("AU9999", "AG9999", &found).empty());
    EXPECT_FALSE(found);
  }
  testing::DataSourceSuccesses("AU9999", nullptr, &found);
  EXPECT_FALSE(found) << "the lists went with the service";

  // This check has to come before the engine below is created, because from then on the host's
  // hooks are in place.
  EXPECT_TRUE(testing::DataSourceFreesItsBuffer(64)) << "without the host's hooks";
  testing::TestFormulas engine;
  EXPECT_TRUE(testing::DataSourceFreesItsBuffer(64)) << "through the host's hooks";
}

}  // namespace
}  // namespace indicators
