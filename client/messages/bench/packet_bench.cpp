// Reading replies and writing requests of the trade packet: time per byte
// and heap allocations per field, from 100 bytes to 1 MB of reply, and a
// request text from a filled header and record.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "client/messages/MsgUserInfo.h"
#include "client/messages/TradePacket.h"

#ifdef HAVE_QUICKFIX
#include "client/messages/bench/quickfix_anchor.h"
#endif

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every allocation of the program is counted; the figures take the
// difference over the timed loop.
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

// Values as the server writes them: amounts, codes, dates and GBK names.
const char* const kValues[] = {"1234567.89", "00000000", "20261215", "黄金延期", "Au(T+D)", "0", "白银现货", "A001"};

// A reply of about `size` bytes: the 52-character head, the return code and
// fields "key=value" until the size is reached, in key order as the server
// writes them or not.
std::string MakeReply(std::size_t size, int* fields, bool keyOrder = false) {
  std::string body;
  int n = 0;
  while (body.size() + 60 < size || n == 0) {
    char key[32];
    std::snprintf(key, sizeof key, keyOrder ? "#field_%07d=" : "#field_%d=", n);
    body += key;
    body += kValues[n % 8];
    ++n;
  }
  *fields = n;
  std::string rest =
      std::string("00000001 1020 0000u01       0000000000010000000000") + "00000000" + std::string(12, ' ') + body;
  char length[16];
  std::snprintf(length, sizeof length, "%08d", static_cast<int>(rest.size()));
  return length + rest.substr(8);
}

void CountPerField(benchmark::State& state, long allocationsBefore, int fields, std::size_t bytes) {
  const long allocations = g_allocations.load() - allocationsBefore;
  state.counters["allocations_per_field"] = static_cast<double>(allocations) / state.iterations() / fields;
  state.counters["fields"] = fields;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

}  // namespace

// A reply of 100 B to 1 MB decoded into a fresh packet, its keys in order
// as the trading server writes them or not.
static void DecodeReplies(benchmark::State& state, bool keyOrder) {
  int fields = 0;
  const std::string reply = MakeReply(static_cast<std::size_t>(state.range(0)), &fields, keyOrder);
  const long before = g_allocations.load();
  for (auto _ : state) {
    CRspPacket packet;
    benchmark::DoNotOptimize(packet.Decode(reply.data(), static_cast<unsigned>(reply.size())));
  }
  CountPerField(state, before, fields, reply.size());
}
static void BM_ReplyDecode(benchmark::State& state) { DecodeReplies(state, false); }
BENCHMARK(BM_ReplyDecode)->RangeMultiplier(10)->Range(100, 1000000);
static void BM_ReplyDecodeKeyOrder(benchmark::State& state) { DecodeReplies(state, true); }
BENCHMARK(BM_ReplyDecodeKeyOrder)->RangeMultiplier(10)->Range(100, 1000000);

// The user information reply (56 fields, about 1 KB) decoded and read into
// its record.
static void BM_ReplyDecodeIntoRecord(benchmark::State& state) {
  CRspPacket filled;
  int fields = 0;
  for (std::size_t i = 0; i < kRspUserInfo.count; ++i) {
    filled.SetField(kRspUserInfo.fields[i].key, kValues[i % 8]);
    ++fields;
  }
  const std::string body = filled.FormatBody();
  std::string rest =
      std::string("00000001 1020 0000u01       0000000000010000000000") + "00000000" + std::string(12, ' ') + body;
  char length[16];
  std::snprintf(length, sizeof length, "%08d", static_cast<int>(rest.size()));
  const std::string reply = length + rest.substr(8);
  const long before = g_allocations.load();
  for (auto _ : state) {
    CRspPacket packet;
    packet.Decode(reply.data(), static_cast<unsigned>(reply.size()));
    RspUserInfo record;
    DecodeRecord(kRspUserInfo, record, packet);
    benchmark::DoNotOptimize(record.oper_flag);
  }
  CountPerField(state, before, fields, reply.size());
}
BENCHMARK(BM_ReplyDecodeIntoRecord);

// A request of a filled header and the user information query's fields.
static void BM_RequestEncode(benchmark::State& state) {
  CReqPacket packet;
  PacketHeader& header = packet.Header();
  header.SetSeqNo("00000001");
  header.SetA("0");
  header.SetTransCode("1020");
  header.SetB("0");
  header.SetC("00");
  header.SetD("00");
  header.SetUserId("u01");
  header.SetE("0000");
  header.SetBranchId("000001");
  header.SetF("0");
  header.SetG("0");
  ReqUserInfo request;
  request.acct_no = "1001234567";
  EncodeRecord(kReqUserInfo, request, packet);
  std::size_t bytes = 0;
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(packet.Encode(length));
    bytes += length;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RequestEncode);

// A request of about 1 KB: forty fields of some twenty bytes each; the
// values in field order.
static std::vector<std::string> FillKilobyteRequest(CReqPacket& packet) {
  PacketHeader& header = packet.Header();
  header.SetSeqNo("00000001");
  header.SetTransCode("4041");
  header.SetUserId("u01");
  header.SetBranchId("000001");
  std::vector<std::string> values;
  for (int i = 0; i < 40; ++i) {
    char key[16], value[24];
    std::snprintf(key, sizeof key, "field_%02d", i);
    std::snprintf(value, sizeof value, "value%010d", i * 7919);
    packet.SetField(key, value);
    values.push_back(value);
  }
  return values;
}

static void BM_RequestEncode1K(benchmark::State& state) {
  CReqPacket packet;
  FillKilobyteRequest(packet);
  std::size_t bytes = 0;
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(packet.Encode(length));
    bytes += length;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RequestEncode1K);

#ifdef HAVE_QUICKFIX
// The same forty fields as a FIX message written out by QuickFIX, each run
// side by side with our request: the counter ratio_to_quickfix is their
// time over ours.
static void BM_RequestEncode1KVsQuickFix(benchmark::State& state) {
  CReqPacket packet;
  QuickFixAnchor anchor(FillKilobyteRequest(packet));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    unsigned length = 0;
    benchmark::DoNotOptimize(packet.Encode(length));
    auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(anchor.Write().data());
    auto end = std::chrono::steady_clock::now();
    const double own = std::chrono::duration<double>(middle - start).count();
    ours += own;
    theirs += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(own);
  }
  state.counters["ratio_to_quickfix"] = benchmark::Counter(theirs / ours);
}
BENCHMARK(BM_RequestEncode1KVsQuickFix)->UseManualTime();
#endif
