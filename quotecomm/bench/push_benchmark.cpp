// Push throughput through the library on loopback: the simulated quote
// server answers one subscription with a burst of pushes; each iteration
// subscribes and pumps until the whole burst has been delivered to the host
// window. Reports answers per second and bytes per second.
#include <benchmark/benchmark.h>

#include "quotecomm/Communication.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;

namespace {

constexpr int PushesPerBurst = 2000;

void BM_PushThroughput(benchmark::State& state) {
  Profile profile;
  Host host;
  QuoteServer server;
  if (!server.Start({"--pushes", std::to_string(PushesPerBurst), "--compress-limit", std::to_string(state.range(0))})) {
    state.SkipWithError("quotesrv did not start");
    return;
  }
  auto site = host.Site(server.Port(), 0x0800 | 0x4000);
  if (QelConnect(&site) != 1 || !host.WaitFor(4)) {
    state.SkipWithError("no login");
    return;
  }
  Bytes subscription = Request(0x0A02, "", 0);
  int64_t answers = 0, bytes = 0;
  for (auto _ : state) {
    host.notices.clear();
    QelSendData(host.Session(), subscription.data(), static_cast<int>(subscription.size()));
    int received = 0;
    host.onNotice = [&](const Notice& n) -> LRESULT {
      if (n.record.kind == 32 && n.record.status == 4) {
        ++received;
        bytes += n.record.total;
      }
      return 0;
    };
    if (!host.PumpUntil([&] { return received >= PushesPerBurst; }, 60000)) {
      state.SkipWithError("burst incomplete");
      break;
    }
    answers += received;
    host.notices.clear();
  }
  state.counters["answers/s"] = benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  QelDisconnect(host.Session());
}
// plain pushes, and pushes packed by the server and inflated by the library
BENCHMARK(BM_PushThroughput)->Arg(100000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
