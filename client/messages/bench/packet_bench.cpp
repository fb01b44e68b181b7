// Reading replies and writing requests of the trade packet: time per byte
// and heap allocations per field, from 100 bytes to 1 MB of reply, and a
// request text from a filled header and record.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "client/messages/MsgUserInfo.h"
#include "client/messages/TradePacket.h"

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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Values as the server writes them: amounts, codes, dates and GBK names.
const char* const kValues[] = {"1234567.89", "00000000", "20261215", "黄金延期", "Au(T+D)", "0", "白银现货", "A001"};

// A reply of about `size` bytes: the 52-character head, the return code and
// fields "key=value" until the size is reached.
std::string MakeReply(std::size_t size, int* fields) {
  std::string body;
  int n = 0;
  while (body.size() + 60 < size || n == 0) {
    char key[32];
    std::snprintf(key, sizeof key, "#field_%d=", n);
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

// A reply of 100 B to 1 MB decoded into a fresh packet.
static void BM_ReplyDecode(benchmark::State& state) {
  int fields = 0;
  const std::string reply = MakeReply(static_cast<std::size_t>(state.range(0)), &fields);
  const long before = g_allocations.load();
  for (auto _ : state) {
    CRspPacket packet;
    benchmark::DoNotOptimize(packet.Decode(reply.data(), static_cast<unsigned>(reply.size())));
  }
  CountPerField(state, before, fields, reply.size());
}
BENCHMARK(BM_ReplyDecode)->RangeMultiplier(10)->Range(100, 1000000);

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
