// tradesrv as an exchange under load: 200 customers on loopback placing an
// order below the market and cancelling it again, one request a connection
// as the client sends them. Figures: orders a second the server holds (one
// order and its cancellation each) and the latency percentiles of one
// request's round trip, from one and from eight senders at once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

constexpr int kCustomers = 200;

std::string CustomerId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "c%03d", i);
  return id;
}

simtest::Server& Exchange() {
  static std::unique_ptr<simtest::Server> server = [] {
    std::string customers;
    for (int i = 0; i < kCustomers; ++i) customers += (i ? "," : "") + CustomerId(i) + ":pw" + std::to_string(i);
    auto s = std::make_unique<simtest::Server>();
    if (!s->Start({"--customers", customers, "--sections", "0000-2400", "--tick-rate", "10"})) std::abort();
    return s;
  }();
  return *server;
}

// One request and its reply; false when the exchange did not answer 0.
bool Ask(int port, const std::string& code, const std::string& user, const std::map<std::string, std::string>& pairs,
         Reply* reply) {
  const int fd = Dial(port);
  if (fd < 0) return false;
  std::string frame;
  const bool ok = SendAll(fd, TradeRequest(code, "1", user, pairs)) && ReadFrame(fd, 5000, &frame);
  ::close(fd);
  return ok && ParseReply(frame, reply) && reply->code == "00000000";
}

void BM_PlaceAndCancel(benchmark::State& state) {
  const int port = Exchange().port();
  std::vector<double> micros;
  int next = static_cast<int>(state.thread_index());
  auto timed = [&micros](const std::function<bool()>& request) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = request();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    return ok;
  };
  for (auto _ : state) {
    const std::string user = CustomerId(next % kCustomers);
    next += static_cast<int>(state.threads());
    Reply placed, cancelled;
    const bool ok = timed([&] {
                      return Ask(port, "4041", user,
                                 {{"acct_no", user},
                                  {"prod_code", "mAu(T+D)"},
                                  {"bs", "b"},
                                  {"offset_flag", "0"},
                                  {"entr_price", "541.00"},
                                  {"entr_amount", "1"}},
                                 &placed);
                    }) &&
                    timed([&] {
                      return Ask(port, "4061", user, {{"acct_no", user}, {"cancel_order_no", placed.pairs["order_no"]}},
                                 &cancelled);
                    });
    if (!ok) {
      state.SkipWithError("the exchange refused an order or its cancellation");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&micros](double share) { return micros[std::min(micros.size() - 1, size_t(share * micros.size()))]; };
  state.counters["p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
  state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
  state.counters["max_us"] = benchmark::Counter(micros.back(), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_PlaceAndCancel)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace
