// Throughput of the digest, cipher and string helpers (built, not run by CI).
// The cipher and Base64 figures run beside OpenSSL's EVP interface on the
// same data in the same iteration: each line reports the library's bytes per
// second, OpenSSL's (baseline_bytes_per_second) and their ratio.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "utility/BF_DesEnctypt.h"
#include "utility/Encode.h"
#include "utility/MD5.h"
#include "utility/strutils.h"

namespace {

// 1048576 bytes are exactly 131072 DES blocks of 8 bytes, so the ciphers need no padding. Divided
// by 3 it leaves 1, so the Base64 cases also cover an incomplete last group.
constexpr int kMegabyte = 1 << 20;

// The fixed seed gives the same bytes on every run, which keeps results comparable. Each generator
// call yields 32 bits, of which the cast keeps the low eight.
std::vector<char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<char> data(n);
  for (char& c : data) c = static_cast<char>(rng());
  return data;
}

// Times ours and the baseline alternately within each iteration; the
// iteration time is ours, the counters give the baseline beside it.
void RunPaired(benchmark::State& state, int64_t bytes, const std::function<void()>& ours,
               const std::function<void()>& baseline) {
  using Clock = std::chrono::steady_clock;
  // Sums over all iterations, so the ratio compares total times and is not an average of single
  // ratios.
  double oursSeconds = 0, baselineSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ours();
    // One reading ends our interval and starts the baseline's, so nothing between the two calls
    // goes uncounted.
    auto middle = Clock::now();
    baseline();
    auto end = Clock::now();
    const double own = std::chrono::duration<double>(middle - start).count();
    oursSeconds += own;
    baselineSeconds += std::chrono::duration<double>(end - middle).count();
    // Takes effect only for benchmarks registered with UseManualTime. Without it the library would
    // use its own clock and charge the baseline's time to ours.
    state.SetIterationTime(own);
  }
  const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  // The value is already a rate, so the counter carries no rate flag; with one it would be divided
  // by time again.
  state.counters["baseline_bytes_per_second"] = benchmark::Counter(total / baselineSeconds);
  // Both sides handle the same number of bytes, so the inverse ratio of times is the ratio of
  // speeds. With 2 s for the baseline and 4 s for ours it is 0.5: we run at half its speed.
  state.counters["ratio_to_baseline"] = benchmark::Counter(baselineSeconds / oursSeconds);
}

// An ECB cipher context of OpenSSL, with the legacy provider loaded for
// single DES.
class EvpCipher {
 public:
  // The key is set up once here, outside the timed part. The null IV fits ECB, which has no
  // chaining, so one context can serve every iteration without being initialised again.
  EvpCipher(const EVP_CIPHER* cipher, const unsigned char* key, bool encipher) {
    context_ = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context_, cipher, nullptr, key, nullptr, encipher ? 1 : 0);
    // With padding on, deciphering would hold back the last block until a final call. Switched
    // off, whole blocks come out of the update call at once.
    EVP_CIPHER_CTX_set_padding(context_, 0);
  }
  ~EvpCipher() { EVP_CIPHER_CTX_free(context_); }
  // n should be a multiple of the 8-byte block; a remainder would stay in the context and shift
  // the next call's data. out needs room for n bytes.
  void Run(const unsigned char* in, unsigned char* out, int n) {
    int written = 0;
    EVP_CipherUpdate(context_, out, &written, in, n);
    benchmark::DoNotOptimize(written);
  }

 private:
  EVP_CIPHER_CTX* context_;
};

// The function statics load the providers and fetch the cipher on the first call only and keep
// them until exit, so the returned pointer stays valid for every context built from it.
const EVP_CIPHER* SingleDes() {
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so it is
  // requested too; other ciphers still come from there.
  static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
  (void)legacy;
  (void)standard;
  // The fetch has to follow the loading, because single DES is found only in the legacy provider.
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
  return cipher;
}

}  // namespace

static void BM_Md5(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(MD5::ToMD5(data.data(), static_cast<unsigned>(data.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// MD5 pads its input, so 64 bytes take two 64-byte blocks and 4096 bytes take 65. The small size
// therefore shows the fixed cost per digest much more strongly.
BENCHMARK(BM_Md5)->Arg(64)->Arg(4096);

static void BM_DesTextContainer(benchmark::State& state) {
  CBF_DesEnctypt des;
  std::string plain(static_cast<size_t>(state.range(0)), 'p');
  // For the 256-byte argument this gives 537 bytes, since the enciphered text replaces the plain
  // text in the same buffer and needs more room.
  std::vector<char> buf(plain.size() * 2 + 25);
  for (auto _ : state) {
    // The previous round trip worked in this buffer, so the plain text is restored first. The copy
    // is part of the measured time, as are both directions.
    std::copy(plain.begin(), plain.end(), buf.begin());
    int n = des.encryptchar(buf.data(), static_cast<int>(plain.size()), "12345678");
    benchmark::DoNotOptimize(des.unencryptchar(buf.data(), n, "12345678"));
  }
}
BENCHMARK(BM_DesTextContainer)->Arg(256);

// Single DES of 1 MB through the binary container, against DES-ECB.
static void BM_DesBinaryContainerVsEvp(benchmark::State& state) {
  const std::vector<char> plain = RandomBytes(kMegabyte, 1);
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
  std::vector<char> buffer(plain.size() + 16);
  std::vector<unsigned char> evpOut(plain.size());
  CBF_DesEnctypt des;
  EvpCipher evp(SingleDes(), key, true);
  RunPaired(
      state, kMegabyte,
      [&] {
        // Enciphering overwrites the buffer, so each iteration starts from a fresh copy. That copy
        // counts towards our time, while OpenSSL reads the plain data directly.
        std::copy(plain.begin(), plain.end(), buffer.begin());
        // Set anew in each iteration, so that a call which updates its length argument cannot
        // affect the next one.
        int length = kMegabyte;
        benchmark::DoNotOptimize(des.encrypt64(buffer.data(), length, reinterpret_cast<const char*>(key)));
      },
      [&] { evp.Run(reinterpret_cast<const unsigned char*>(plain.data()), evpOut.data(), kMegabyte); });
}
BENCHMARK(BM_DesBinaryContainerVsEvp)->UseManualTime()->Unit(benchmark::kMillisecond);

// The container is built once before timing starts, and each iteration deciphers a fresh copy of
// it. The baseline starts 8 bytes into the container and processes exactly 1 MB from there, the
// same amount as the plain data.
static void BM_DesDecipherVsEvp(benchmark::State& state) {
  const std::vector<char> plain = RandomBytes(kMegabyte, 2);
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
  CBF_DesEnctypt des;
  std::vector<char> container(plain.size() + 16);
  std::copy(plain.begin(), plain.end(), container.begin());
  int containerLength = kMegabyte;
  des.encrypt64(container.data(), containerLength, reinterpret_cast<const char*>(key));
  std::vector<char> buffer(container.size());
  std::vector<unsigned char> evpOut(plain.size());
  EvpCipher evp(SingleDes(), key, false);
  RunPaired(
      state, kMegabyte,
      [&] {
        std::copy(container.begin(), container.begin() + containerLength, buffer.begin());
        int length = containerLength;
        benchmark::DoNotOptimize(des.unencrypt64(buffer.data(), length, reinterpret_cast<const char*>(key)));
      },
      [&] { evp.Run(reinterpret_cast<const unsigned char*>(container.data()) + 8, evpOut.data(), kMegabyte); });
}
BENCHMARK(BM_DesDecipherVsEvp)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two-key triple DES of 1 MB in place, against DES-EDE-ECB.
static void BM_TripleDesVsEvp(benchmark::State& state) {
  // The buffer is never restored: each iteration transforms the result of the one before. That
  // does not disturb the timing, as the work of DES does not depend on the data.
  std::vector<char> buffer = RandomBytes(kMegabyte, 3);
  const char key[] = "7093561820947315";
  std::vector<unsigned char> evpOut(buffer.size());
  // The baseline enciphers for both arguments. DES runs the same number of rounds in either
  // direction, so it also serves as a yardstick for decoding.
  EvpCipher evp(EVP_des_ede_ecb(), reinterpret_cast<const unsigned char*>(key), true);
  const bool encipher = state.range(0) != 0;
  RunPaired(
      state, kMegabyte,
      [&] {
        if (encipher) CEncode::rmt_encode(key, buffer.data(), kMegabyte);
        else CEncode::rmt_decode(key, buffer.data(), kMegabyte);
        benchmark::DoNotOptimize(buffer.data());
      },
      [&] { evp.Run(reinterpret_cast<const unsigned char*>(buffer.data()), evpOut.data(), kMegabyte); });
}
// Argument 1 measures encoding, 0 decoding.
BENCHMARK(BM_TripleDesVsEvp)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Base64 of 1 MB, against EVP_EncodeBlock and EVP_DecodeBlock.
static void BM_Base64EncodeVsEvp(benchmark::State& state) {
  const std::vector<char> plain = RandomBytes(kMegabyte, 4);
  // 1048576 / 3 * 4 + 8 is 1398108. The encoded text takes 349526 groups of four, 1398104
  // characters, and the spare bytes also hold the terminating zero that EVP_EncodeBlock writes.
  std::vector<char> out(kMegabyte / 3 * 4 + 8);
  std::vector<unsigned char> evpOut(out.size());
  RunPaired(
      state, kMegabyte, [&] { benchmark::DoNotOptimize(CEncode::enbase64(plain.data(), kMegabyte, out.data())); },
      [&] {
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(evpOut.data(), reinterpret_cast<const unsigned char*>(plain.data()), kMegabyte));
      });
}
BENCHMARK(BM_Base64EncodeVsEvp)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_Base64DecodeVsEvp(benchmark::State& state) {
  const std::vector<char> plain = RandomBytes(kMegabyte, 5);
  std::vector<char> text(kMegabyte / 3 * 4 + 8);
  // Encoded once, outside the timing, so that both decoders read identical text.
  const int textLength = CEncode::enbase64(plain.data(), kMegabyte, text.data());
  // EVP_DecodeBlock writes three bytes for every four characters, even for the padded last group:
  // 1048578 bytes, two more than the plain data. The spare 8 bytes cover that.
  std::vector<char> out(kMegabyte + 8);
  std::vector<unsigned char> evpOut(out.size());
  RunPaired(
      state, kMegabyte, [&] { benchmark::DoNotOptimize(CEncode::unbase64(text.data(), textLength, out.data())); },
      [&] {
        benchmark::DoNotOptimize(
            EVP_DecodeBlock(evpOut.data(), reinterpret_cast<const unsigned char*>(text.data()), textLength));
      });
}
BENCHMARK(BM_Base64DecodeVsEvp)->UseManualTime()->Unit(benchmark::kMillisecond);

// The string decoder of the same text, against EVP_DecodeBlock.
static void BM_StringBase64DecodeVsEvp(benchmark::State& state) {
  const std::vector<char> plain = RandomBytes(kMegabyte, 6);
  const std::string text = strutils::base64Encode(std::string(plain.begin(), plain.end()));
  // Decoding turns four characters into three bytes, so a buffer as long as the text is always
  // large enough.
  std::vector<unsigned char> evpOut(text.size());
  RunPaired(
      state, kMegabyte, [&] { benchmark::DoNotOptimize(strutils::base64Decode(text)); },
      [&] {
        benchmark::DoNotOptimize(EVP_DecodeBlock(evpOut.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                                 static_cast<int>(text.size())));
      });
}
BENCHMARK(BM_StringBase64DecodeVsEvp)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_Explode(benchmark::State& state) {
  std::string text;
  // Builds 400 short non-ASCII fields, each followed by a comma, so the text also ends with a
  // separator.
  for (int i = 0; i < 200; ++i) text += "黄金,白银,";
  for (auto _ : state) benchmark::DoNotOptimize(strutils::explode(",", text));
}
BENCHMARK(BM_Explode);
