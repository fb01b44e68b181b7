// Encode and decode throughput of pair packets and nested values for inputs
// of 1 KB, 100 KB and 5 MB; the complexity fit shows whether cost grows
// linearly with size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Every allocation of the program is counted; the pair decode reports the
// difference over its timed loop per field.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line, as the library's are: inlined where the compiler sees
// the pointer come from operator new, free() looks mismatched to it.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
const char kGbk[] = "黄金延期";

// A pair packet whose frame is about `bytes` long.
CBroadcastPacket MakePacket(size_t bytes) {
  CBroadcastPacket p("onRtnOrder");
  size_t size = 0;
  for (int i = 0; size < bytes; ++i) {
    std::string key = "k" + std::to_string(i);
    std::string value = std::string(kGbk) + std::to_string(i * 31) + "\"x#y\"";
    size += key.size() + value.size() + 2;
    p.SetField(key, value);
  }
  return p;
}

// A table text of about `bytes` characters.
HashtableMsg MakeTable(size_t bytes) {
  HashtableMsg t;
  size_t size = 0;
  for (unsigned row = 0; size < bytes; ++row) {
    t.AddValue(row, "prod_code", "Au(T+D)");
    t.AddValue(row, "name", kGbk);
    t.AddValue(row, "price", 480.5 + row);
    t.AddValue(row, "amount", static_cast<int>(row));
    size += 40;
  }
  return t;
}

void PairEncode(benchmark::State& state) {
  CBroadcastPacket p = MakePacket(static_cast<size_t>(state.range(0)));
  unsigned len = 0;
  for (auto _ : state) benchmark::DoNotOptimize(p.Encode(len));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * len);
  state.SetComplexityN(state.range(0));
}

void PairDecode(benchmark::State& state) {
  CBroadcastPacket p = MakePacket(static_cast<size_t>(state.range(0)));
  unsigned len = 0;
  const char* bytes = p.Encode(len);
  std::string frame(bytes, len);
  const long before = g_allocations.load();
  for (auto _ : state) {
    CBroadcastPacket q;
    q.Decode(frame.data(), len);
    benchmark::DoNotOptimize(q.PairCount());
  }
  const double fields = static_cast<double>(p.PairCount());
  state.counters["allocations_per_field"] =
      static_cast<double>(g_allocations.load() - before) / state.iterations() / fields;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * len);
  state.SetComplexityN(state.range(0));
}

void TableEncode(benchmark::State& state) {
  HashtableMsg t = MakeTable(static_cast<size_t>(state.range(0)));
  size_t len = 0;
  for (auto _ : state) {
    std::string text = t.ToStringEx();
    len = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
  state.SetComplexityN(state.range(0));
}

void TableDecode(benchmark::State& state) {
  std::string text = MakeTable(static_cast<size_t>(state.range(0))).ToStringEx();
  for (auto _ : state) {
    HashtableMsg t(text);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

void ListRoundTrip(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0)))
    text += std::string(kGbk) +
            "\xA3\xFC"
            "480.50"
            "\xA3\xFC"
            "\xA1\xC4";
  for (auto _ : state) {
    ArrayListMsg l(text, 0);
    benchmark::DoNotOptimize(l.ToString().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

#define SIZES Arg(1 << 10)->Arg(100 << 10)->Arg(5 << 20)->Complexity(benchmark::oN)
BENCHMARK(PairEncode)->SIZES;
BENCHMARK(PairDecode)->SIZES;
BENCHMARK(TableEncode)->SIZES;
BENCHMARK(TableDecode)->SIZES;
BENCHMARK(ListRoundTrip)->SIZES;
}  // namespace
