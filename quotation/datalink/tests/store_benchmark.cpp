// Reading and extracting the store's history: 10 years of day bars and 60
// days of 5-minute bars for each of 1,000 instruments, extracted into weeks,
// months, 15- and 60-minute bars. Reports the time per pass and the bytes
// read (bytes_per_second and the bytes_read counter).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quotation/datalink/DataExtraction.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/tests/support.h"

using namespace store;

namespace {

// Each pass reads two files per instrument, 2,000 in all, so this value scales both the setup and
// the timed work.
constexpr int Instruments = 1000;
constexpr int TradingDaysPerYear = 250;
constexpr int Years = 10;
constexpr int MinuteDays = 60;
constexpr int FiveMinuteBarsPerDay = 48;

// Builds one set of day bars and one of 5-minute bars in memory, then writes the same two sets for
// each instrument. Index i refers to the same instrument in dayFiles, minuteFiles and codes.
struct StoreFixture {
  // Declared first so that it is constructed before the constructor body asks for paths and writes
  // files, and destroyed after the other members.
  TestProgramFolder folder;
  std::vector<CString> dayFiles, minuteFiles;
  std::vector<CodeInfo> codes;

  StoreFixture() {
    std::vector<StockDay> days, minutes;
    int date = 20140101;
    for (int i = 0; i < TradingDaysPerYear * Years; ++i) {
      // five trading days a week, skipping to the next month after the 28th
      int day = date % 100, month = date / 100 % 100, year = date / 10000;
      StockDay bar{date, 100 + i % 7, 110 + i % 5, 90, 105, 1000, 5000u, 0, 0, 0, 0};
      days.push_back(bar);
      if (++day > 28) {
        day = 1;
        if (++month > 12) month = 1, ++year;
      }
      // The date is packed as yyyymmdd, so 20140128 is followed by 20140201 and 20141228 by
      // 20150101.
      date = year * 10000 + month * 100 + day;
    }
    for (int d = 0; d < MinuteDays; ++d) {
      int monthDay = (1 + d / 28) * 100 + 1 + d % 28;
      for (int b = 1; b <= FiveMinuteBarsPerDay; ++b) {
        // Minutes since midnight at the bar's end: b = 1 gives 575 (9:35), 24 gives 690 (11:30),
        // 25 gives 785 (13:05) and 48 gives 900 (15:00).
        int minute = b <= 24 ? 570 + 5 * b : 780 + 5 * (b - 24);
        // Month, day, hour and minute share one integer without a year: the first bar is 1010935
        // and the last 3031500.
        StockDay bar{monthDay * 10000 + minute / 60 * 100 + minute % 60, 10, 12, 9, 11, 100, 500u, 0, 0, 0, 0};
        minutes.push_back(bar);
      }
    }
    const int16_t dayPeriod = 1;
    for (int i = 0; i < Instruments; ++i) {
      char code[16];
      snprintf(code, sizeof code, "B%05d", i);
      codes.push_back(MakeCode(0x6101, code));
      CString path;
      dayFiles.push_back(GetStoreFilePath(path, &codes.back(), StoreType::Day, PathKind::Normal, "", &dayPeriod));
      WriteRecords(dayFiles.back(), days);
      minuteFiles.push_back(
          GetStoreFilePath(path, &codes.back(), StoreType::FiveMinute, PathKind::Normal, "", &dayPeriod));
      WriteRecords(minuteFiles.back(), minutes);
    }
  }
  static void WriteRecords(const CString& path, const std::vector<StockDay>& records) {
    CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    // The records go out as a raw memory image, so the file layout follows StockDay in this build.
    file.Write(records.data(), static_cast<UINT>(records.size() * sizeof(StockDay)));
  }
};

void ReadAndExtract(benchmark::State& state) {
  // Static, so the files are written once, before the timed loop starts.
  static StoreFixture fixture;
  std::vector<StockDay> records;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < Instruments; ++i) {
      ExtractionRequest week{fixture.codes[i], WeekDays, PeriodType::Days};
      ExtractionRequest month{fixture.codes[i], MonthDays, PeriodType::Days};
      ReadHistoryFile(fixture.dayFiles[i], records);
      bytes += static_cast<int64_t>(records.size() * sizeof(StockDay));
      benchmark::DoNotOptimize(
          GetDataExtraction().Extract(records.data(), static_cast<int>(records.size()), &week, 0, 0));
      benchmark::DoNotOptimize(
          GetDataExtraction().Extract(records.data(), static_cast<int>(records.size()), &month, 1, 0));
      // Periods count 5-minute bars: 3 make 15 minutes and 12 make an hour.
      ExtractionRequest fifteen{fixture.codes[i], 3, PeriodType::FiveMinutes};
      ExtractionRequest hour{fixture.codes[i], 12, PeriodType::FiveMinutes};
      ReadHistoryFile(fixture.minuteFiles[i], records);
      bytes += static_cast<int64_t>(records.size() * sizeof(StockDay));
      benchmark::DoNotOptimize(
          GetDataExtraction().Extract(records.data(), static_cast<int>(records.size()), &fifteen, 0, 0));
      benchmark::DoNotOptimize(
          GetDataExtraction().Extract(records.data(), static_cast<int>(records.size()), &hour, 1, 0));
    }
  }
  state.SetBytesProcessed(bytes);
  // Dividing by the iterations gives bytes per pass, while SetBytesProcessed takes the total.
  state.counters["bytes_read"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(ReadAndExtract)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
