// The quote fan-out of the trading client's quote panels: 200 instruments
// quoted in turn (the load of 10 quotes a second each, delivered as fast as
// the window thread takes them) to the quotation table with a row for each
// and to the depth ladder following one of them. Reports the window
// thread's time per quote (the synchronous send of notification 5) and the
// latency from a quote handed over on another thread to the changed cell.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/MultiQtDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuotationDlg.h"
#include "client/panels/TradeDlg.h"
#include "platform/user_test.h"

namespace {

constexpr int kInstruments = 200;

std::string InstId(int i) { return "I" + std::to_string(1000 + i); }

// The panels in a hidden top-level window, with their own program folder.
struct Panels {
  Panels() {
    char folder[] = "/tmp/quote-fanout-XXXXXX";
    if (mkdtemp(folder)) {
      m_folder = folder;
      CConfigMgr::Instance().BuildPaths(m_folder + "/");
    }
    CConfigMgr::Instance().m_QtLoadAllInst = true;
    for (int i = 0; i < kInstruments; ++i) {
      InstInfo info;
      info.key = InstKey(InstId(i), 1);
      info.marketKind = 1;
      info.tick = 0.01;
      info.measureUnit = 1000;
      info.UpdatePriceUnit();
      CInstMgr::Instance().AddInst(info);
    }
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1200, 800, nullptr, nullptr);
    table.Create(IDD_QUOTATION, &parent);
    table.MoveWindow(0, 0, 900, 800);
    ladder.Create(IDD_MULTI_QT, &parent);
    ladder.MoveWindow(900, 0, 285, 500);
    OrderParam chosen;
    chosen.key = InstKey(InstId(0));
    CMsgNotifyMgr::Instance().Notify(kGroupInstrumentChosen, kMsgOrderProposal, WPARAM(&chosen), 0);
  }
  ~Panels() {
    ladder.DestroyWindow();
    table.DestroyWindow();
    parent.DestroyWindow();
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
  }
  std::string m_folder;
  CWnd parent;
  CQuotationDlg table{&parent};
  CMultiQtDlg ladder{&parent};
};

QuoteRecord MakeQuote(int instrument, int tick) {
  QuoteRecord quote;
  quote.key = InstKey(InstId(instrument));
  const double last = 300 + (tick % 50) * 0.01;
  quote.SetField(QuoteRecord::kLast, last);
  quote.SetField(QuoteRecord::kVolume, 1000 + tick);
  for (int level = 1; level <= 10; ++level) {
    quote.SetField(QuoteLevelField(false, level, false), last - level * 0.01);
    quote.SetField(QuoteLevelField(true, level, false), last + level * 0.01);
    quote.SetField(QuoteLevelField(false, level, true), (tick + level) % 40 + 1);
    quote.SetField(QuoteLevelField(true, level, true), (tick * 3 + level) % 40 + 1);
  }
  return quote;
}

void BM_QuoteFanOutUiTime(benchmark::State& state) {
  Panels panels;
  int tick = 0;
  for (auto _ : state) {
    QuoteRecord quote = MakeQuote(tick % kInstruments, tick / kInstruments);
    CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, reinterpret_cast<WPARAM>(&quote), 0);
    ++tick;
    if (tick % kInstruments == 0) platform::test::Pump();  // the repaints of one round
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["quotes_per_s_needed"] = kInstruments * 10;
}
BENCHMARK(BM_QuoteFanOutUiTime)->Unit(benchmark::kMicrosecond);

// A quote handed to the window thread from a quote thread, as the quote
// cache does, until the table's cell shows it.
void BM_QuoteToCellLatency(benchmark::State& state) {
  Panels panels;
  CMsgNotifyMgr::Instance().AttachWindowThread();
  CMulLanListCtl& list = panels.table.GetList();
  int tick = 0;
  for (auto _ : state) {
    const int instrument = tick % kInstruments;
    const QuoteRecord quote = MakeQuote(instrument, 1000 + tick);
    const std::string expected = QuoteCellText(quote, "volume");
    const int row = list.FindRowByCellText("instID", InstId(instrument).c_str(), 0);
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&quote] { CMsgNotifyMgr::Instance().NotifyCopy(kGroupQuotes, kMsgQuoteUpdated, quote, 0); });
    while (std::string(list.GetCellTextById(row, "volume").GetString()) != expected) platform::test::Pump();
    const auto end = std::chrono::steady_clock::now();
    sender.join();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ++tick;
  }
}
BENCHMARK(BM_QuoteToCellLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
