// Saving and answering from the local store: trend answers of a whole
// trading day and 250 day bars for each of 1,000 instruments are saved,
// then requested back. Reports answers per second (items_per_second).
#include <benchmark/benchmark.h>
#include <windows.h>
#include "platform/winuser.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/tests/support.h"

namespace {

constexpr int AnswerInstruments = 1000;
// The two sessions set up below, minutes 570 to 690 and 780 to 900, are 120 minutes each; one more
// point makes 241.
constexpr int TrendPoints = 241;
constexpr int DayBars = 250;

// A window procedure is a plain function with no access to the fixture, so the count is global.
int g_answers = 0;

// Only completed answers are counted, yet the message is reported as handled whatever its status.
LRESULT CALLBACK CountAnswers(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    if (reinterpret_cast<const quotepackets::CommNotifyData*>(lParam)->status == quotepackets::StatusComplete)
      ++g_answers;
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Members are built in the order declared and destroyed in reverse, so the program folder is there
// before the store and outlives it.
struct AnswerFixture {
  TestProgramFolder folder;
  std::vector<CodeInfo> codes;
  HWND window = nullptr;
  std::unique_ptr<CQVDisk> disk;

  AnswerFixture() {
    for (int i = 0; i < AnswerInstruments; ++i) {
      char code[16];
      snprintf(code, sizeof code, "T%05d", i);
      codes.push_back(MakeCode(0x6102, code));
    }
    CQVBourseInfo* market = AddMarket(0x6100, 20240102, codes, {{570, 690}, {780, 900}});
    for (int i = 0; i < AnswerInstruments; ++i) market->AddStockKeys(codes[i].GetCode(), "", "", i);
    market->trendFile = new CQVTrendFile(market, 0);
    // The head carries the date given to the market above, so the index is loaded for the same
    // trading day.
    store::TrendFileHead head{store::TrendFileMagic, 20240102, store::TrendFileMark, 0};
    market->trendFile->LoadIndex(&head, *market->stocks, 0);
    WNDCLASS type{};
    type.lpfnWndProc = CountAnswers;
    type.lpszClassName = "StoreBenchmarkWindow";
    RegisterClass(&type);
    window = CreateWindowEx(0, "StoreBenchmarkWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The store takes the window handle in its constructor, so it is created last, through a
    // pointer.
    disk = std::make_unique<CQVDisk>(window, RegisterWindowMessage("QEL Comm Data"));
  }
  ~AnswerFixture() { DestroyWindow(window); }

  // One trend buffer and one set of day bars serve every instrument; just the code is rewritten
  // for each.
  void SaveAll() {
    std::vector<uint8_t> trend(208 + 8 * TrendPoints, 0);
    quotepackets::WriteU16(trend.data(), 0x0301);
    quotepackets::WriteU16(trend.data() + 16, TrendPoints);
    std::vector<store::StockDay> days(DayBars);
    // Months of 28 days keep the dates valid and rising: bar 28 is 20230201 and bar 249 is
    // 20230926.
    for (int d = 0; d < DayBars; ++d)
      days[d] = {20230101 + d % 28 + d / 28 * 100, 10, 12, 9, 11, 100, 500u, 0, 0, 0, 0};
    for (const CodeInfo& code : codes) {
      memcpy(trend.data() + 8, &code, sizeof code);
      disk->SaveAnswer(trend.data(), static_cast<int>(trend.size()));
      uint8_t payload[20] = {};
      quotepackets::WriteU16(payload, 1);
      quotepackets::WriteU16(payload + 10, store::StoreType::Day);
      memcpy(payload + 12, &code, sizeof code);
      store::SaveAfterCloseData(payload, days.data(), DayBars);
    }
  }

  // A payload starts at 20 and its size at 16 counts units of 8 bytes: 1 for the 28-byte request,
  // 3 for the 44-byte one. The history request leaves the number of bars already held at zero,
  // which makes it a first request.
  void AnswerAll() {
    for (const CodeInfo& code : codes) {
      uint8_t trend[28] = {};
      quotepackets::WriteU16(trend, 0x0301);
      quotepackets::WriteU16(trend + 16, 1);
      memcpy(trend + 20, &code, sizeof code);
      disk->DispatchRequest(trend, sizeof trend, 1);
      uint8_t history[44] = {};
      quotepackets::WriteU16(history, 0x0402);
      quotepackets::WriteU16(history + 16, 3);
      quotepackets::WriteU16(history + 20, 1);
      quotepackets::WriteU16(history + 28, DayBars);
      quotepackets::WriteU16(history + 30, store::StoreType::Day);
      memcpy(history + 32, &code, sizeof code);
      disk->DispatchRequest(history, sizeof history, 1);
    }
  }
};

void BM_SaveAndAnswerTrendAndDays(benchmark::State& state) {
  // The set-up stays outside the timed loop.
  AnswerFixture fixture;
  for (auto _ : state) {
    g_answers = 0;
    fixture.SaveAll();
    fixture.AnswerAll();
    // A trend and a history answer for each of 1,000 instruments make 2,000. No messages are
    // pumped here, so the answers have to arrive during the dispatch calls.
    if (g_answers != 2 * AnswerInstruments) state.SkipWithError("not every request was answered");
  }
  // An item is one answer, and its time includes the save before it.
  state.SetItemsProcessed(state.iterations() * 2 * AnswerInstruments);
}
BENCHMARK(BM_SaveAndAnswerTrendAndDays)->Unit(benchmark::kMillisecond);

}  // namespace
