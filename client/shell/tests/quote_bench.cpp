// The real client following quote broadcasts: Corvane under a private X
// server, logged in to tradesrv, while the server pushes 1,000 quotes of
// Au(T+D) a second; the client measures how late a 10 ms timer of its UI
// thread runs over the minute (its demonstration driver's probe). Figures:
// the largest UI-thread delay and the quotes it took.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

constexpr int kFollowSeconds = 60;
constexpr int kRate = 1000;

double After(const std::string& text, const std::string& mark) {
  const std::size_t at = text.find(mark);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + mark.size());
}

void BM_FollowQuotes(benchmark::State& state) {
  for (auto _ : state) {
    TempDir dir;
    const std::string bin = dir.File("bin/");
    TradeServer server;
    int control = 0;
    shelltest::XServer x;
    if (!shelltest::MakeProgramFolder(bin, CertFolder()) ||
        !shelltest::StartExchange(server, dir, {"--tick-rate", "1"}, &control) ||
        !shelltest::PointAt(bin, server.Port(), dir.File("serverlist.out")) || !x.Start(dir.File("xvfb.out"))) {
      state.SkipWithError("the client's folder, the server or Xvfb could not be made");
      return;
    }
    // More than the minute: the client's login comes first.
    const int pushes = (kFollowSeconds + 30) * kRate;
    shelltest::Control(control, "push " + std::to_string(pushes) + " " + std::to_string(kRate) +
                                    " ApiName=onRecvDeferQuotation#instID=Au(T+D)#last=598.50#bid1=598.49#"
                                    "bidLot1=5#ask1=598.51#askLot1=7#sequenceNo=${seq}#quoteTime=10:00:00");
    shelltest::Process client;
    client.Start({bin + "Corvane"},
                 {"DISPLAY=" + x.Display(), "PLATFORM_HEADLESS=0", "CORVANE_DEMO_SCREENSHOT=" + dir.File("main.png"),
                  "CORVANE_DEMO_USER=demo01", "CORVANE_DEMO_PASSWORD=demo1234", "CORVANE_DEMO_CODE=8341",
                  "CORVANE_DEMO_FOLLOW=" + std::to_string(kFollowSeconds)},
                 dir.File("corvane.out"));
    const int status = client.Wait(kFollowSeconds + 120);
    const std::string out = ReadFile(dir.File("corvane.out"));
    const double delay = After(out, "largest UI-thread delay ");
    if (status != 0 || delay < 0) {
      state.SkipWithError(("the client did not follow the quotes: " + out.substr(0, 2000)).c_str());
      return;
    }
    state.counters["largest_ui_delay_ms"] = delay;
    state.counters["last_quote_seq"] = After(out, "last quote sequence ");
  }
}
BENCHMARK(BM_FollowQuotes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
