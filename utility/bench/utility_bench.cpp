// Throughput of the digest, cipher and string helpers (built, not run by CI).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "utility/BF_DesEnctypt.h"
#include "utility/MD5.h"
#include "utility/strutils.h"

static void BM_Md5(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(MD5::ToMD5(data.data(), static_cast<unsigned>(data.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(4096);

static void BM_DesTextContainer(benchmark::State& state) {
  CBF_DesEnctypt des;
  std::string plain(static_cast<size_t>(state.range(0)), 'p');
  std::vector<char> buf(plain.size() * 2 + 25);
  for (auto _ : state) {
    std::copy(plain.begin(), plain.end(), buf.begin());
    int n = des.encryptchar(buf.data(), static_cast<int>(plain.size()), "12345678");
    benchmark::DoNotOptimize(des.unencryptchar(buf.data(), n, "12345678"));
  }
}
BENCHMARK(BM_DesTextContainer)->Arg(256);

static void BM_Explode(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "黄金,白银,";
  for (auto _ : state) benchmark::DoNotOptimize(strutils::explode(",", text));
}
BENCHMARK(BM_Explode);
