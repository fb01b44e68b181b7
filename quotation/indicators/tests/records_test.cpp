// Small members of the formula and page records.
#include <gtest/gtest.h>

#include "quotation/indicators/FormulaRecords.h"

namespace indicators {
namespace {

TEST(FormulaRecords, ValuesFormattedByTheLinesFormat) {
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
  line.m_pValues = nullptr;
  line.m_nCount = 0;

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
  for (int i = 0; i < NamedRecord::NumberCount; i++) record.numbers[i] = static_cast<int16_t>(i * 3 - 5);

  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    record.Serialize(out, 2);
  }
  EXPECT_EQ(4 + 4 + 2 + 7 + 32 + 24, file.GetLength());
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

}  // namespace
}  // namespace indicators

#include "platform/paths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/CalcDataLink.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

TEST(StoreLink, ReadsTheDayFilesOfTheLocalStore) {
  TempProgramFolder folder;
  store::ResetStoreRoots();
  CodeInfo code = MakeKey(0x6102, "AU9999");
  const auto bars = testing::DayBars(20240301, {10, 11, 12});
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(store::StockDay)));
  StoreCalcLink link;
  std::vector<store::StockDay> read;
  ASSERT_TRUE(link.ReadDayHistory(code, read));
  ASSERT_EQ(3u, read.size());
  EXPECT_EQ(20240303, read[2].date);
  EXPECT_EQ(12000, read[2].close);
  HistoryAsk ask;
  ask.code = code;
  ask.periodType = DayPeriodType;
  EXPECT_TRUE(link.ReadHistory(ask, false, read));
  EXPECT_FALSE(link.ReadDayHistory(MakeKey(0x6102, "AG9999"), read));
  EXPECT_EQ(MissingField, link.FinanceValue(code, 11157));
  store::ResetStoreRoots();
}

}  // namespace
}  // namespace indicators
