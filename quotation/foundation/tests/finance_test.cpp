// Finance figures, ex-rights events and the adjustment of price records.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/tests/support.h"

namespace {

template <class T>
void Put(std::string& out, T value) {
  out.append((const char*)&value, sizeof value);
}

std::string FinanceRecord(const char* code, float tradable, float bShares) {
  std::string record(166, '\0');
  memcpy(&record[4], code, strlen(code) < 6 ? strlen(code) : 6);
  float items[37] = {};
  items[4] = bShares;   // 11155
  items[6] = tradable;  // 11157
  memcpy(&record[10 + 8], items, sizeof items);
  return record;
}

int32_t LocalMidnight(int year, int month, int day) {
  struct tm fields {};
  fields.tm_year = year - 1900, fields.tm_mon = month - 1, fields.tm_mday = day, fields.tm_isdst = -1;
  return (int32_t)mktime(&fields);
}

std::string ChuQuanFile(const char* code, std::vector<std::pair<int32_t, float>> bonuses) {
  std::string file(12, '\0');
  std::string head(16, '\0');
  memcpy(&head[2], code, strlen(code));
  file += head;
  for (auto& event : bonuses) {
    Put<int32_t>(file, event.first);
    Put<float>(file, event.second), Put<float>(file, 0), Put<float>(file, 0), Put<float>(file, 0);
  }
  Put<int32_t>(file, -1);
  return file;
}

ExRightsPriceRecord Daily(uint32_t date) {
  return ExRightsPriceRecord{date, 2000, 2200, 1800, 2100, 500, 700, 2050, 0, nullptr};
}

}  // namespace

TEST(Finance, RecordsAreReadWhole) {
  TempProgramFolder program;
  std::string file = std::string(8, '\0') + FinanceRecord("600000", 5000.f, 0) + FinanceRecord("900901", 0, 300.f) +
                     std::string(100, 'x');
  WriteFileBytes(program.Native("Setting/curfinance.fin"), file);
  EXPECT_EQ(LoadCurFinanceFile(""), 2);
  CodeInfo share = MakeKey(0x1101, "600000"), bShare = MakeKey(0x1102, "900901"), index = MakeKey(0x1100, "600000");
  HisFinanceData* data = FindHisFinanceData(&share);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetTradableShares(&share), 500000);
  EXPECT_EQ(data->GetTradableShares(&index), 0);
  EXPECT_EQ(data->GetItem(11150), (double)INT32_MIN);
  EXPECT_EQ(data->GetTradableShares(nullptr), (double)INT32_MIN);
  EXPECT_EQ(FindHisFinanceData(&bShare)->GetTradableShares(&bShare), 30000);

  // A file of 20 or 100 bytes, holding no whole record, keeps the table and
  // the Setting file.
  for (size_t size : {20u, 100u}) {
    WriteFileBytes(program.Native("cut.fin"), file.substr(0, size));
    EXPECT_EQ(LoadCurFinanceFile(program.Windows("cut.fin")), 0);
    EXPECT_NE(FindHisFinanceData(&share), nullptr);
    EXPECT_EQ(ReadFileBytes(program.Native("Setting/curfinance.fin")), file);
  }

  // Saving to the Setting file writes what was read (the stray tail goes).
  std::string setting = program.Native("Setting/curfinance.fin");
  EXPECT_EQ(LoadCurFinanceFile(program.Windows("Setting/CURFINANCE.fin")), 0);
  EXPECT_EQ(FileSize(setting), 8 + 2 * 166);
  ClearFinanceTable(true);
  EXPECT_EQ(FindHisFinanceData(&share), nullptr);
}

// A worker copies a record again and again while the main thread changes it
// (a push) and replaces the whole table (an imported file): every copy is
// one whole record, all of whose figures were written together. (Under the
// sanitizers a reader in the table unguarded is a race, or a read of a
// replaced table's freed record.)
TEST(Finance, AnotherThreadCopiesWholeRecordsWhileTheTableChanges) {
  TempProgramFolder program;
  const auto fileOf = [](float value) {
    std::string record(166, '\0');
    memcpy(&record[4], "600000", 6);
    float items[37];
    for (float& item : items) item = value;
    memcpy(&record[10 + 8], items, sizeof items);
    return std::string(8, '\0') + record;
  };
  WriteFileBytes(program.Native("Setting/curfinance.fin"), fileOf(1));
  ASSERT_EQ(LoadCurFinanceFile(""), 1);
  const CodeInfo share = MakeKey(0x1101, "600000");
  std::atomic<bool> writing{true}, reading{false};
  int copies = 0, torn = 0, missing = 0;
  std::thread reader([&] {
    for (bool last = false; !last;) {
      last = !writing;
      HisFinanceData copy;
      if (!CopyHisFinanceData(&share, copy)) ++missing;
      for (float item : copy.items) torn += item != copy.items[0];
      ++copies;
      reading = true;
    }
  });
  while (!reading) std::this_thread::yield();
  for (int round = 2; round < 60; ++round) {
    if (round % 2) {
      WriteFileBytes(program.Native("import.fin"), fileOf(static_cast<float>(round)));
      ASSERT_EQ(LoadCurFinanceFile(program.Windows("import.fin")), 1);
    } else {
      ASSERT_TRUE(ChangeHisFinanceData(&share, [&](HisFinanceData& data) {
        for (float& item : data.items) item = static_cast<float>(round);
      }));
    }
  }
  writing = false;
  reader.join();
  EXPECT_GT(copies, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(missing, 0);
  HisFinanceData last;
  ASSERT_TRUE(CopyHisFinanceData(&share, last));
  EXPECT_EQ(last.items[36], 59);
  ClearFinanceTable(true);
  EXPECT_FALSE(CopyHisFinanceData(&share, last));
}

TEST(Finance, ImportedFilesReplaceTheTableAndTheSettingFile) {
  TempProgramFolder program;
  CWinApp app("QuoteTest");
  CString profile = program.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  WriteFileBytes(program.Native("Setting/Orionel.ini"), "");
  std::string received = ChuQuanFile("600000", {{LocalMidnight(2010, 6, 1), 1.0f}, {LocalMidnight(2009, 3, 2), 0.5f}});
  WriteFileBytes(program.Native("DownloadDataTemp/default.PWR"), received);
  EXPECT_EQ(LoadChuQuanFile(program.Windows("DownloadDataTemp/default.PWR")), 1);
  EXPECT_EQ(ReadFileBytes(program.Native("Setting/default.PWR")), received);
  EXPECT_EQ(std::string(app.GetProfileString("LastUpdated", "exright.dat", "")), "20100601");

  CodeInfo share = MakeKey(0x1101, "600000");
  CPtrArray events;
  ASSERT_EQ(GetChuQuanData(&share, events), 2);
  ChuQuanData* first = static_cast<ChuQuanData*>(events[0]);
  EXPECT_EQ(first->date, 20100601);
  EXPECT_FLOAT_EQ(first->ratio, 2.0f);

  // A file that cannot be read leaves the table and the Setting file.
  WriteFileBytes(program.Native("DownloadDataTemp/empty.PWR"), "");
  EXPECT_EQ(LoadChuQuanFile(program.Windows("DownloadDataTemp/empty.PWR")), 0);
  EXPECT_EQ(GetChuQuanData(&share, events), 2);
  EXPECT_EQ(ReadFileBytes(program.Native("Setting/default.PWR")), received);

  // Nor do files cut short or without a record, imported or received.
  for (const std::string& cut : {received.substr(0, 20), received.substr(0, received.size() - 4), std::string(12, '\0'),
                                 std::string(100, 'x')}) {
    SCOPED_TRACE(cut.size());
    WriteFileBytes(program.Native("DownloadDataTemp/cut.PWR"), cut);
    EXPECT_EQ(LoadChuQuanFile(program.Windows("DownloadDataTemp/cut.PWR")), 0);
    EXPECT_EQ(GetChuQuanData(&share, events), 2);
    EXPECT_EQ(ReadFileBytes(program.Native("Setting/default.PWR")), received);
  }

  // Saving and loading back keeps every event.
  EXPECT_EQ(LoadChuQuanFile(program.Windows("Setting/default.PWR")), 0);
  EXPECT_EQ(LoadChuQuanFile(""), 1);
  EXPECT_EQ(GetChuQuanData(&share, events), 2);
  EXPECT_EQ(static_cast<ChuQuanData*>(events[1])->date, 20090302);
  CodeInfo other = MakeKey(0x1101, "600001");
  EXPECT_EQ(GetChuQuanData(&other, events), 0);
  EXPECT_NE(FindChuQuanArray(&other), nullptr);
  ClearChuQuanTable(true);
  EXPECT_EQ(FindChuQuanArray(&other), nullptr);
}

// A damaged event (ratio 0, or a ratio that throws a price past the 32-bit
// field) leaves what it cannot express: no value that is not a number ever
// reaches a record's fields.
TEST(Finance, AnEventThatGivesNoNumberLeavesTheRecordAndAHugeOneIsHeldAtTheEnd) {
  ChuQuanArray events;
  ChuQuanData* broken = new ChuQuanData;
  broken->date = 20100601;
  broken->ratio = 0.0f;
  events.Add(broken);
  ExRightsPriceRecord before = Daily(20100531);
  ApplyExRightsToRecord(&before, &events, ExRightsForward, 1000, nullptr);
  EXPECT_EQ(before.open, 2000) << "a price over a ratio of 0 is no number";
  EXPECT_EQ(before.volume, 0) << "a volume times 0 is 0";

  ChuQuanArray huge;
  ChuQuanData* split = new ChuQuanData;
  split->date = 20100601;
  split->ratio = 1e30f;
  huge.Add(split);
  ExRightsPriceRecord after = Daily(20100602);
  ApplyExRightsToRecord(&after, &huge, ExRightsBackward, 1000, nullptr);
  EXPECT_EQ(after.open, INT32_MAX);
  EXPECT_EQ(after.volume, INT32_MAX);
}

TEST(Finance, ExRightsAdjustPricesAndMarkRecords) {
  ChuQuanArray events;
  ChuQuanData* bonus = new ChuQuanData;
  bonus->date = 20100601;
  bonus->bonus = 1.0f;
  bonus->ratio = 2.0f;
  events.Add(bonus);

  ExRightsPriceRecord before = Daily(20100531), on = Daily(20100601);
  ApplyExRightsToRecord(&before, &events, ExRightsForward, 1000, nullptr);
  ApplyExRightsToRecord(&on, &events, ExRightsForward, 1000, nullptr);
  EXPECT_EQ(before.open, 1000);
  EXPECT_EQ(before.close, 1050);
  EXPECT_EQ(before.furtherPrice, 1025);
  EXPECT_EQ(before.volume, 1000);
  EXPECT_EQ(before.secondVolume, 1400);
  EXPECT_EQ(on.open, 2000);
  EXPECT_EQ(on.volume, 500);

  ExRightsPriceRecord minuteAfter = Daily(2006011030u);  // 1 June 2010 10:30
  ApplyExRightsToRecord(&minuteAfter, &events, ExRightsBackward, 1000, nullptr);
  EXPECT_EQ(minuteAfter.open, 4000);

  MarkList marks;
  ExRightsPriceRecord marked = Daily(20100601);
  ApplyExRightsToRecord(&marked, &events, 0, 1000, &marks);
  EXPECT_EQ(marked.flags, ExRightsMarkFlag | ExRightsEventFlag);
  ASSERT_NE(marked.marks, nullptr);
  EXPECT_NE(marked.marks->GetSlot(1)->value, 0);
  EXPECT_EQ(marked.open, 2000);
  marked.date = 20100602;
  ApplyExRightsToRecord(&marked, &events, 0, 1000, &marks);
  EXPECT_EQ(marked.flags, ExRightsEventFlag);
  EXPECT_EQ(marked.marks->GetSlot(1)->value, 0);

  // the mark's id goes with its event: once the event is freed it names
  // nothing (the chart's tip reads no freed event)
  marked.date = 20100601;
  ApplyExRightsToRecord(&marked, &events, 0, 1000, &marks);
  const uint32_t id = static_cast<uint32_t>(marked.marks->GetSlot(1)->value);
  EXPECT_EQ(bonus, platform::Resolve(id));
  events.RemoveAll();
  delete bonus;
  EXPECT_EQ(nullptr, platform::Resolve(id));

  CodeInfo share = MakeKey(0x1101, "600000");
  ExRightsPriceRecord records[2] = {Daily(20100531), Daily(20100601)};
  EXPECT_EQ(ApplyExRights(records, 2, &share, 1), -1);  // no table
  EXPECT_EQ(ApplyExRights(nullptr, 2, &share, 1), -1);
  EXPECT_EQ(ApplyExRights(records, 2, &share, 0), -1);
}

// The share factor of a loaded event is bonus + 1 + rights, 1 where that
// sum is 0: an event whose ratios sum to -1 divides no price by 0, after a
// restart as when it was received.
TEST(Finance, LoadedEventsTakeTheShareFactorOfTheWholeSum) {
  TempProgramFolder program;
  struct Case {
    float bonus, rights, factor;
  } cases[] = {{1.0f, 0.0f, 2.0f},  {0.5f, 0.3f, 1.8f},   {0.0f, 0.0f, 1.0f},
               {0.0f, -1.0f, 1.0f}, {-0.5f, -0.5f, 1.0f}, {-0.25f, 0.0f, 0.75f}};
  std::string file(12, '\0');
  std::string head(16, '\0');
  memcpy(&head[2], "600000", 6);
  file += head;
  int day = 1;
  for (const Case& c : cases) {
    Put<int32_t>(file, LocalMidnight(2010, 6, day++));
    Put<float>(file, c.bonus), Put<float>(file, c.rights), Put<float>(file, 4.0f), Put<float>(file, 0.5f);
  }
  Put<int32_t>(file, -1);
  WriteFileBytes(program.Native("Setting/default.PWR"), file);
  ASSERT_EQ(LoadChuQuanFile(""), 1);
  CodeInfo share = MakeKey(0x1101, "600000");
  CPtrArray events;
  ASSERT_EQ(GetChuQuanData(&share, events), static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto* event = static_cast<ChuQuanData*>(events[static_cast<INT_PTR>(i)]);
    EXPECT_FLOAT_EQ(event->ratio, cases[i].factor);
    EXPECT_FLOAT_EQ(event->ratio, ExRightsFactor(cases[i].bonus, cases[i].rights));
    EXPECT_FLOAT_EQ(event->offset, cases[i].rights * 4.0f - 0.5f);
  }
  ClearChuQuanTable(true);
}
