// Broadcasts through the long connection up to the client's receiver: the
// rate the library delivers a burst at, and the latency (p50, p99) from the
// server's write to OnRevPacket at 1,000 and 10,000 broadcasts a second.
// The server is a small loopback peer in this program: it accepts the link,
// accepts the login and writes framed broadcasts stamped with the time. The
// burst also runs, in the same iteration, against a bare framing reader
// connected to a second such peer: its rate is the baseline.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tradeapi/ConnectPoint.h"
#include "tradeapi/TraderApi.h"

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Frame(const std::string& pairs) {
  char d[16];
  snprintf(d, sizeof d, "%08u", static_cast<unsigned>(pairs.size()));
  return d + pairs;
}

class Receiver : public CNexloBroadcast {
 public:
  void OnRevPacket(const std::string packet) override {
    long long now = NowNs();
    size_t at = packet.find("#t=");
    if (at == std::string::npos) {
      if (packet.find("con_state=1") != std::string::npos) up.store(true);
      return;
    }
    long long sent = atoll(packet.c_str() + at + 3);
    std::lock_guard<std::mutex> g(lock);
    latencies.push_back(now - sent);
    // The waiter is woken once, when the count it waits for is reached (as
    // the bare reader wakes it at most once per read).
    if (latencies.size() == awaited) cv.notify_all();
  }
  void Reset() {
    std::lock_guard<std::mutex> g(lock);
    latencies.clear();
  }
  bool WaitCount(size_t n) {
    std::unique_lock<std::mutex> g(lock);
    awaited = n;
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return latencies.size() >= n; });
  }
  size_t awaited = 0;
  std::mutex lock;
  std::condition_variable cv;
  std::vector<long long> latencies;
  std::atomic<bool> up{false};
};

// The loopback broadcast server.
class Peer {
 public:
  Peer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    listen(m_listen, 4);
    m_thread = std::thread([this] { Accept(); });
  }
  ~Peer() {
    shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
  }
  int Port() const { return m_port; }
  void WaitReady() {
    while (!m_ready.load()) std::this_thread::yield();
  }
  // Writes n broadcasts, `rate` a second (0: as fast as the socket takes them).
  void Push(int n, int rate) {
    if (rate == 0) {
      // The whole burst is built first and written in large pieces, so
      // that the reader, not the writer, sets the pace.
      std::string burst;
      const std::string stamp = std::to_string(NowNs());
      for (int i = 0; i < n; ++i) burst += Frame("#ApiName=onRtnQuote#prod=Au(T+D)#price=480.50#t=" + stamp + "#");
      for (size_t sent = 0; sent < burst.size();) {
        const ssize_t wrote = send(m_fd, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return;
        sent += static_cast<size_t>(wrote);
      }
      return;
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      if (rate > 0) {
        auto due = start + std::chrono::microseconds(static_cast<long long>(i) * 1000000 / rate);
        std::this_thread::sleep_until(due);
      }
      std::string f = Frame("#ApiName=onRtnQuote#prod=Au(T+D)#price=480.50#t=" + std::to_string(NowNs()) + "#");
      send(m_fd, f.data(), f.size(), MSG_NOSIGNAL);
    }
  }

 private:
  void Accept() {
    int fd = accept(m_listen, nullptr, nullptr);
    if (fd < 0) return;
    char buf[4096];
    recv(fd, buf, sizeof buf, 0);  // the login
    std::string ok = Frame("#ApiName=RspLogin#RspCode=0000#RspMsg=ok#");
    send(fd, ok.data(), ok.size(), MSG_NOSIGNAL);
    m_fd = fd;
    m_ready.store(true);
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
  }
  int m_listen = -1, m_port = 0;
  std::atomic<int> m_fd{-1};
  std::atomic<bool> m_ready{false};
  std::thread m_thread;
};

// The least a client can do with the broadcasts: read each frame by its
// eight length digits and count those stamped with a time.
class BareReader {
 public:
  explicit BareReader(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    const std::string login = Frame("#ApiName=ReqLogin#");
    send(m_fd, login.data(), login.size(), MSG_NOSIGNAL);
    m_thread = std::thread([this] { Read(); });
  }
  ~BareReader() {
    shutdown(m_fd, SHUT_RDWR);
    m_thread.join();
    ::close(m_fd);
  }
  void Reset() {
    std::lock_guard<std::mutex> g(m_lock);
    m_count = 0;
    m_latencies.clear();
  }
  std::vector<long long> Latencies() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_latencies;
  }
  bool WaitCount(long n) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::seconds(30), [&] { return m_count >= n; });
  }

 private:
  void Read() {
    std::string buffer;
    char chunk[65536];
    for (;;) {
      const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      buffer.append(chunk, static_cast<size_t>(got));
      size_t pos = 0;
      long stamped = 0;
      const long long now = NowNs();
      std::vector<long long> latencies;
      while (buffer.size() - pos >= 8) {
        const size_t body = strtoul(buffer.substr(pos, 8).c_str(), nullptr, 10);
        if (buffer.size() - pos - 8 < body) break;
        if (buffer.compare(pos + 8, 12, "#ApiName=onR") == 0) {
          ++stamped;
          const size_t at = buffer.find("#t=", pos + 8);
          if (at != std::string::npos && at < pos + 8 + body) latencies.push_back(now - atoll(buffer.c_str() + at + 3));
        }
        pos += 8 + body;
      }
      buffer.erase(0, pos);
      if (stamped > 0) {
        std::lock_guard<std::mutex> g(m_lock);
        m_count += stamped;
        m_latencies.insert(m_latencies.end(), latencies.begin(), latencies.end());
        m_cv.notify_all();
      }
    }
  }
  int m_fd = -1;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_cv;
  long m_count = 0;
  std::vector<long long> m_latencies;
};

struct Link {
  Link() {
    HashtableMsg table;
    std::map<std::string, std::string> row;
    row["broadcast_ip"] = "127.0.0.1";
    row["broadcast_port"] = std::to_string(peer.Port());
    table.InsertMap(row);
    CCommHandler& h = CCommHandler::Instance();
    h.LoadServerTable(table);
    h.SetLoginUser("bench");
    h.AddReceiver(&CBroadcastReceiver::Instance());
    receiver.Regist();
    h.OpenBroadcast();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!receiver.up.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Link() { CCommHandler::Instance().Shutdown(); }
  Peer peer;
  Receiver receiver;
};

Link& TheLink() {
  static Link* link = new Link;
  return *link;
}

struct BareLink {
  BareLink() : reader(peer.Port()) { peer.WaitReady(); }
  Peer peer;
  BareReader reader;
};

BareLink& TheBareLink() {
  static BareLink* link = new BareLink;
  return *link;
}

void BM_BroadcastBurst(benchmark::State& state) {
  Link& link = TheLink();
  BareLink& bare = TheBareLink();
  const int n = static_cast<int>(state.range(0));
  double bareSeconds = 0;
  for (auto _ : state) {
    link.receiver.Reset();
    link.peer.Push(n, 0);
    if (!link.receiver.WaitCount(static_cast<size_t>(n))) state.SkipWithError("broadcasts lost");
    state.PauseTiming();
    bare.reader.Reset();
    const auto start = std::chrono::steady_clock::now();
    bare.peer.Push(n, 0);
    if (!bare.reader.WaitCount(n)) state.SkipWithError("bare reader lost broadcasts");
    bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  const double bareRate = static_cast<double>(n) * static_cast<double>(state.iterations()) / bareSeconds;
  state.counters["baseline_items_per_second"] = bareRate;
  state.counters["ratio_to_baseline"] =
      benchmark::Counter(static_cast<double>(n) / bareRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BroadcastBurst)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BroadcastLatency(benchmark::State& state) {
  Link& link = TheLink();
  const int rate = static_cast<int>(state.range(0));
  const int n = rate * 2;  // two seconds of traffic
  std::vector<long long> all;
  for (auto _ : state) {
    link.receiver.Reset();
    link.peer.Push(n, rate);
    if (!link.receiver.WaitCount(static_cast<size_t>(n))) state.SkipWithError("broadcasts lost");
    std::lock_guard<std::mutex> g(link.receiver.lock);
    all.insert(all.end(), link.receiver.latencies.begin(), link.receiver.latencies.end());
  }
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    state.counters["p50_us"] = all[all.size() / 2] / 1000.0;
    state.counters["p99_us"] = all[all.size() * 99 / 100] / 1000.0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(all.size()));
  // The same traffic to the bare framing reader: the latency floor of this
  // machine's scheduler and loopback.
  BareLink& bare = TheBareLink();
  bare.reader.Reset();
  bare.peer.Push(n, rate);
  if (!bare.reader.WaitCount(n)) state.SkipWithError("bare reader lost broadcasts");
  std::vector<long long> floor = bare.reader.Latencies();
  std::sort(floor.begin(), floor.end());
  if (!floor.empty()) {
    state.counters["baseline_p50_us"] = floor[floor.size() / 2] / 1000.0;
    state.counters["baseline_p99_us"] = floor[floor.size() * 99 / 100] / 1000.0;
  }
}
BENCHMARK(BM_BroadcastLatency)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
