// Push throughput through the library on loopback: the simulated quote
// server answers one subscription with a burst of pushes; each iteration
// subscribes and pumps until the whole burst has been delivered to the host
// window. Reports answers per second and bytes per second.
//
// In the same iteration a bare socket reader takes the same burst from the
// same server on a connection of its own: it frames the bytes, inflates
// packed payloads and counts the answers, and nothing more. Its rate is the
// baseline; ratio_to_bare_reader is the library's time against it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "quotecomm/Communication.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;

namespace {

constexpr int PushesPerBurst = 2000;
constexpr uint16_t TypePacked = 0x8001;

void PutI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// "2010", the payload's length (32 bits, little-endian), the payload.
Bytes Framed(const Bytes& payload) {
  Bytes out = {'2', '0', '1', '0', 0, 0, 0, 0};
  PutI32(out.data() + 4, static_cast<int32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

class BareReader {
 public:
  ~BareReader() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // Connects and logs in with the plain login record.
  bool Open(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return false;
    Bytes login(48, 0);
    login[0] = 0x00;
    login[1] = 0x0A;
    memcpy(login.data() + 16, "bench", 5);
    if (!Send(Framed(login))) return false;
    int frames = 0;
    return Read([&](const uint8_t*, size_t) { ++frames; }, [&] { return frames >= 1; });
  }
  // Sends the request and reads until `count` answers of its type came.
  bool Burst(const Bytes& request, int count) {
    if (!Send(Framed(request))) return false;
    const uint16_t type = U16(request.data());
    int answers = 0;
    return Read(
        [&](const uint8_t* payload, size_t length) {
          if (length >= 2 && U16(payload) == type) ++answers;
        },
        [&] { return answers >= count; });
  }

 private:
  bool Send(const Bytes& bytes) {
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  template <class OnPayload, class Done>
  bool Read(OnPayload onPayload, Done done) {
    while (!done()) {
      if (m_buffer.size() - m_end < 65536) m_buffer.resize(m_end + 65536);
      const ssize_t got = ::recv(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end, 0);
      if (got <= 0) return false;
      m_end += static_cast<size_t>(got);
      size_t at = 0;
      while (m_end - at >= 8) {
        const int32_t length = I32(m_buffer.data() + at + 4);
        if (length < 0 || m_end - at - 8 < static_cast<size_t>(length)) break;
        const uint8_t* payload = m_buffer.data() + at + 8;
        if (length >= 12 && U16(payload) == TypePacked) {
          uLongf plain = static_cast<uLongf>(I32(payload + 8));
          m_plain.resize(plain);
          if (uncompress(m_plain.data(), &plain, payload + 12, static_cast<uLong>(I32(payload + 4))) == Z_OK)
            onPayload(m_plain.data(), plain);
        } else {
          onPayload(payload, static_cast<size_t>(length));
        }
        at += 8 + static_cast<size_t>(length);
      }
      memmove(m_buffer.data(), m_buffer.data() + at, m_end - at);
      m_end -= at;
    }
    return true;
  }
  int m_fd = -1;
  std::vector<uint8_t> m_buffer;
  size_t m_end = 0;
  Bytes m_plain;
};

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
  BareReader bare;
  if (!bare.Open(server.Port())) {
    state.SkipWithError("the bare reader got no login");
    return;
  }
  Bytes subscription = Request(0x0A02, "", 0);
  int64_t answers = 0, bytes = 0;
  double bareSeconds = 0;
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
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!bare.Burst(subscription, PushesPerBurst)) {
      state.SkipWithError("the bare reader lost the burst");
      break;
    }
    bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["answers/s"] = benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  if (bareSeconds > 0) {
    const double bareRate = static_cast<double>(answers) / bareSeconds;
    state.counters["bare_answers_per_second"] = bareRate;
    // answers/s over the bare reader's rate
    state.counters["ratio_to_bare_reader"] =
        benchmark::Counter(static_cast<double>(answers) / bareRate, benchmark::Counter::kIsRate);
  }
  QelDisconnect(host.Session());
}
// plain pushes, and pushes packed by the server and inflated by the library
BENCHMARK(BM_PushThroughput)->Arg(100000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
