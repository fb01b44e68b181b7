// The alarm's records and their files: the bytes of a condition and of a
// record, the period the last condition read decides, stocks the host no
// longer knows, the new mark of records and the options word.
#include <gtest/gtest.h>

#include <string>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmRecords.h"
#include "formulary/analysis/tests/alarm_support.h"
#include "formulary/engine/SelectionCondition.h"

namespace {
using namespace alarm_test;

// Checks the stored form of alarm conditions and records by serializing objects into memory,
// comparing the bytes with strings built by hand, and reading them back. Stored and Load carry an
// object to bytes and back, while Le32, Le16 and Str spell out the expected fields. The later
// tests go through the manager's own files in the fixture's Setting folder. AlarmCalcPeriod is a
// global that saving a condition reads and loading one overwrites, so tests set it before each
// step that depends on it.
std::string Stored(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    // The inner scope destroys the archive, which flushes its buffer into the file. Without it
    // GetLength could miss the last bytes.
    CArchive ar(&file, CArchive::store);
    write(ar);
  }
  const ULONGLONG length = file.GetLength();
  // Detach hands the buffer over to the caller, so it is copied and then released with free,
  // matching the malloc of CMemFile.
  BYTE* bytes = file.Detach();
  std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  free(bytes);
  return out;
}

template <class Record>
void Load(Record& record, const std::string& bytes) {
  // The file reads straight from the string's buffer without owning it, so bytes must outlive the
  // call. The const_cast is only for the constructor's signature, as a loading archive does not
  // write.
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  record.Serialize(ar);
}

// Copies the int as it lies in memory, low byte first: Le16(0xC04E) gives 4E C0.
std::string Le32(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Le16(int value) { return std::string(reinterpret_cast<const char*>(&value), 2); }
// A short CString is archived as one length byte and its text, so "600" becomes 03 36 30 30.
// Longer texts, from 255 bytes on, use another prefix that this helper does not build.
std::string Str(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

using AlarmRecords = AlarmTest;

TEST_F(AlarmRecords, AConditionIsStoredFieldByFieldAndReadBack) {
  StockUserInfo short_ = MakeStock(0x1101, "600", "短码");
  StockUserInfo gone = MakeStock(0x1201, "000002", "已退市");
  StockUserInfo fallback = MakeStock(0x1101, "000001", "默认");
  host.Know(short_);
  // The host answers an unknown code with its default instrument.
  host.stocks[KeyOf(gone.codeInfo)] = &fallback;
  CAdvancedAlarmData condition;
  EXPECT_EQ(0xC04E, condition.m_wFlags);
  EXPECT_EQ(kAlarmKindSingle, condition.m_nKind);
  EXPECT_EQ(std::string(SettingFolder() + "AlarmSound.wav"), std::string(condition.m_strSound));
  condition.m_strName = "突破";
  condition.m_strSound = "s.wav";
  condition.m_nAlarmCount = 3;
  condition.m_stocks = {&short_, &gone};
  AlarmCalcPeriod = 30;
  // Kind single without its object: stored with presence 0.
  const std::string bytes = Stored([&](CArchive& ar) { condition.Serialize(ar); });
  // The order is name, an unset text, flags, period, alarm count, sound, number of stocks, each
  // stock as code and then type, kind, and the presence of the kind's object. The 30 comes from
  // the global, not from a member.
  const std::string expected = Str("突破") + Str("") + Le16(0xC04E) + Le32(30) + Le32(3) + Str("s.wav") + Le32(2) +
                               Str("600") + Le16(0x1101) + Str("000002") + Le16(0x1201) + Le32(1) + Le32(0);
  EXPECT_EQ(expected, bytes);

  // A different period beforehand shows that the 30 below can only come from the bytes.
  AlarmCalcPeriod = 5;
  CAdvancedAlarmData read;
  Load(read, bytes);
  EXPECT_EQ(30, AlarmCalcPeriod) << "the period comes with the condition";
  EXPECT_EQ("突破", std::string(read.m_strName));
  EXPECT_EQ(3, read.m_nAlarmCount);
  // The host does answer for 000002, but with the stock 000001. A non-null answer is therefore not
  // enough: the code that comes back has to match the one asked for.
  ASSERT_EQ(1u, read.m_stocks.size()) << "the stock the host does not know is dropped";
  EXPECT_EQ(&short_, read.m_stocks[0]);
  EXPECT_EQ(nullptr, read.m_pSingle);
  EXPECT_EQ(nullptr, read.m_pUnion);
}

TEST_F(AlarmRecords, OnlyTheObjectOfTheKindIsStored) {
  CAdvancedAlarmData condition;
  auto* single = new SingleSelCondition;
  single->m_strName = "MACD";
  single->m_nKind = 2;
  single->m_item.m_cType = 8;
  EXPECT_EQ(0, condition.SetSingleCondition(nullptr));
  EXPECT_EQ(1, condition.SetSingleCondition(single));
  auto* groups = new UnionSelCondition;
  groups->m_strName = "组合";
  auto* group = new UnionSelConditionSub;
  group->m_strName = "下列条件同时成立";
  groups->m_pMembers->Add(group);
  condition.SetUnionCondition(groups);

  // The kind is still single here although a union was set last, so setting an object does not
  // switch the kind.
  CAdvancedAlarmData read;
  Load(read, Stored([&](CArchive& ar) { condition.Serialize(ar); }));
  ASSERT_NE(nullptr, read.m_pSingle);
  EXPECT_EQ("MACD", std::string(read.m_pSingle->m_strName));
  EXPECT_EQ(8, read.m_pSingle->m_item.m_cType);
  EXPECT_EQ(nullptr, read.m_pUnion);

  // Both objects are still attached and only the kind changes, so the kind alone picks what is
  // written.
  condition.m_nKind = kAlarmKindUnion;
  CAdvancedAlarmData combined;
  Load(combined, Stored([&](CArchive& ar) { condition.Serialize(ar); }));
  EXPECT_EQ(nullptr, combined.m_pSingle);
  ASSERT_NE(nullptr, combined.m_pUnion);
  EXPECT_EQ("组合", std::string(combined.m_pUnion->m_strName));
  ASSERT_EQ(1, combined.m_pUnion->m_pMembers->GetSize());
}

TEST_F(AlarmRecords, ARecordIsStoredWithoutItsNewMark) {
  AlarmDisplayData record;
  EXPECT_EQ(-1, record.m_nCondition);
  EXPECT_EQ(ALARMREC_NEW, record.m_wFlags);
  record.m_nTime = 3070905;
  // The four characters are padded with zeros to the six of the code field, and KeyOf compares all
  // eight bytes of type and code.
  record.m_code = MakeStock(0x1201, "0002", "").codeInfo;
  record.m_strDescription = "条件\r\n成立";
  record.m_strCondition = "突破";
  record.m_nCondition = 2;
  record.m_averages = {1.5, 2.25};
  record.m_wFlags = ALARMREC_NEW | 0x0100;
  // Serializing for storage changes the record itself, so the flags are checked again after the
  // bytes.
  const std::string bytes = Stored([&](CArchive& ar) { record.Serialize(ar); });
  double averages[2] = {1.5, 2.25};
  // Here the type comes before the code, the reverse of a condition's stocks. The averages follow
  // their count as raw doubles, two of 8 bytes making 16.
  const std::string expected = Le32(3070905) + Le16(0x1201) + Str("0002") + Str("条件\r\n成立") + Le32(2) +
                               Str("突破") + Le32(2) + std::string(reinterpret_cast<const char*>(averages), 16) +
                               Le16(0x0100);
  EXPECT_EQ(expected, bytes);
  EXPECT_EQ(0x0100, record.m_wFlags) << "writing clears the mark in memory too";

  AlarmDisplayData read;
  // A non-null value, only there to show that loading resets the pointer. It is not meant to be
  // followed.
  read.m_pSource = reinterpret_cast<AlarmCalcData*>(&record);
  Load(read, bytes);
  EXPECT_EQ(0x0100, read.m_wFlags);
  EXPECT_EQ(nullptr, read.m_pSource);
  EXPECT_EQ(KeyOf(record.m_code), KeyOf(read.m_code)) << "a short code reads back to the same key";
  EXPECT_EQ(std::vector<double>({1.5, 2.25}), read.m_averages);
}

// A time packs month, day, hour and minute as decimal digit pairs without a leading zero: 3070905
// is 3 * 1000000 + 7 * 10000 + 9 * 100 + 5, shown as 03-07 09:05.
TEST(AlarmTime, TimesShowAsMonthDayHourAndMinute) {
  struct Case {
    int time;
    const char* text;
  } cases[] = {
      {3070905, "03-07 09:05"}, {12312359, "12-31 23:59"}, {1010000, "01-01 00:00"}, {11151030, "11-15 10:30"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, std::string(AlarmDisplayData::FormatTime(c.time))) << c.time;
  const int now = AlarmTimeCodeNow();
  // Dividing by 1000000 leaves the month and the remainder of 100 the minute, so these bounds hold
  // whenever the test runs.
  EXPECT_GE(now / 1000000, 1);
  EXPECT_LE(now / 1000000, 12);
  EXPECT_LT(now % 100, 60);
}

TEST_F(AlarmRecords, TheLastConditionOfTheFileDecidesThePeriod) {
  {
    // Each condition carries the period at its writing.
    CAdvancedAlarmData conditions[3];
    CFile file(SettingFolder() + kAlarmConditionFile, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, kAlarmArchiveBuffer);
    // The file starts with the number of conditions, which must agree with the loop below.
    ar << 3;
    // The last period, 10, is neither the first, the largest nor the smallest, so no other rule
    // would give the expected result.
    const int periods[] = {5, 30, 10};
    for (int i = 0; i < 3; i++) {
      AlarmCalcPeriod = periods[i];
      conditions[i].Serialize(ar);
    }
  }
  AlarmCalcPeriod = 5;
  CDlgAlarmMan reader;
  reader.LoadConditions();
  EXPECT_EQ(3u, reader.Conditions().size());
  EXPECT_EQ(10, AlarmCalcPeriod);
  EXPECT_EQ(3u, reader.Entries().size()) << "loading rebuilds the entries";
}

TEST_F(AlarmRecords, WithoutSavingRecordsTheFileHoldsTheOptionsAlone) {
  {
    CDlgAlarmMan manager;
    manager.Records().push_back(std::make_unique<AlarmDisplayData>());
    manager.SetOptions(ALARMOPT_SHARE_SOUND);
    manager.SaveAlarmRecords();
    // Only the two bytes of the options word are there: the record in memory leaves no trace, not
    // even a count of zero.
    EXPECT_EQ(Le16(ALARMOPT_SHARE_SOUND), ReadFile(std::string(manager.RecordFile())));
  }
  CDlgAlarmMan next;
  next.LoadAlarmRecords();
  EXPECT_EQ(ALARMOPT_SHARE_SOUND, next.GetOptions());
  EXPECT_TRUE(next.Records().empty());

  // With the option the records come back, marked as seen.
  next.SetOptions(kDefaultAlarmOptions);
  // Fresh records carry the new mark from their constructor, so its absence after loading comes
  // from the saving.
  next.Records().push_back(std::make_unique<AlarmDisplayData>());
  next.Records().push_back(std::make_unique<AlarmDisplayData>());
  next.SaveAlarmRecords();
  CDlgAlarmMan last;
  last.LoadAlarmRecords();
  ASSERT_EQ(2u, last.Records().size());
  EXPECT_EQ(0, last.Records()[0]->m_wFlags & ALARMREC_NEW);
}

TEST_F(AlarmRecords, MissingFilesStartEmptyAndABrokenOneIsSaid) {
  CDlgAlarmMan manager;
  manager.LoadConditions();
  manager.LoadAlarmRecords();
  EXPECT_TRUE(manager.Conditions().empty());
  EXPECT_EQ(kDefaultAlarmOptions, manager.GetOptions());
  EXPECT_TRUE(boxes.empty());

  // A file that ends inside its second condition keeps the first.
  CAdvancedAlarmData one;
  one.m_strName = "一";
  // The count promises two conditions, but after the first whole one only the second's name
  // follows, so reading runs out in the middle of an object.
  std::string bytes = Le32(2) + Stored([&](CArchive& ar) { one.Serialize(ar); }) + Str("二");
  FILE* out = fopen(manager.ConditionFile(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  manager.LoadConditions();
  ASSERT_EQ(1u, manager.Conditions().size());
  EXPECT_EQ("一", std::string(manager.Conditions()[0]->m_strName));
  // The box comes from this load alone, since the missing files above raised none.
  ASSERT_EQ(1u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].find("AlarmCondition.dat"));
}

}  // namespace
