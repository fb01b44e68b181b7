// Building the instrument index from a start-up answer of 50,000
// instruments, and looking up codes in it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"

namespace {

constexpr int InstrumentsPerMarket = 25000;

std::string Answer(const MarketSpec& first, const MarketSpec& second) {
  return EncodeMarket(first) + EncodeMarket(second);
}

// Steps from market to market by the size each one reports and stops at a size of zero, which
// would otherwise loop for ever. Each build is given all the bytes left, not just its own
// market's.
void StoreAll(const std::string& answer) {
  int offset = 0;
  while (offset < (int)answer.size()) {
    int left = (int)answer.size() - offset;
    const char* market = answer.data() + offset;
    int size = GetMarketAnswerSize(market, left);
    if (!size) break;
    BuildMarketFromAnswer(market, left, GetMarketAnswerStockCount(market, left), nullptr, nullptr, 1);
    offset += size;
  }
}

void BuildIndex(benchmark::State& state) {
  TempProgramFolder program;
  // The benchmark's argument is the total over both markets, so 50,000 means 25,000 in each.
  int perMarket = (int)state.range(0) / 2;
  std::string answer = Answer(MakeShanghaiStocks(perMarket), MakeShanghaiGold(perMarket));
  for (auto _ : state) {
    StoreAll(answer);  // the second and later rounds reuse every record
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(state.range(0));
}
// The sizes run are 6250, the powers of two in between (8192, 16384, 32768) and 50,000.
BENCHMARK(BuildIndex)->RangeMultiplier(2)->Range(6250, 2 * InstrumentsPerMarket)->Complexity();

void LookUpCodes(benchmark::State& state) {
  TempProgramFolder program;
  MarketSpec stocks = MakeShanghaiStocks(InstrumentsPerMarket), gold = MakeShanghaiGold(InstrumentsPerMarket);
  StoreAll(Answer(stocks, gold));
  std::vector<CodeInfo> keys;
  for (const InstrumentSpec& instrument : stocks.instruments) keys.push_back(instrument.key);
  for (const InstrumentSpec& instrument : gold.instruments) keys.push_back(instrument.key);
  // The fixed seed gives the same shuffled order in every run, so timings compare while lookups do
  // not follow the order of storage.
  std::mt19937 random(1);
  std::shuffle(keys.begin(), keys.end(), random);
  for (auto _ : state) {
    int found = 0;
    // With 50,000 keys, a million lookups pass over the whole list 20 times.
    for (int i = 0; i < 1000000; ++i) found += GetStockByCodeInfo(&keys[i % keys.size()], 0) != nullptr;
    // Using the count keeps the compiler from dropping the lookups.
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(LookUpCodes)->Unit(benchmark::kMillisecond);

}  // namespace
