// The long-connection machinery without a server: component states, the
// connector's server list and pacing, the reactor's one-shot events and
// workers, and the broadcast process's sending order on a full socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support.h"
#include "tradeapi/BroadcastProcess.h"
#include "tradeapi/ConnectPoint.h"
#include "tradeapi/Selector.h"

using std::string;

namespace {

bool WaitUntil(const std::function<bool()>& pred, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

class Component : public CAction {
 public:
  int Init(CConfig*) override { return 0; }
  void Finish() override {}
  int Start() override { return 0; }
  void Stop() override {
    ++stops;
    Transit(OP_STOP);
  }
  int stops = 0;
};

}  // namespace

TEST(ActionStates, TransitionsAndRollback) {
  struct Step {
    int op;
    bool allowed;
    int state;
  };
  const std::vector<std::vector<Step>> runs = {
      {{CAction::OP_START, false, 0},
       {CAction::OP_STOP, false, 0},
       {CAction::OP_INIT, true, 1},
       {CAction::OP_INIT, false, 1},
       {CAction::OP_START, true, 2},
       {CAction::OP_START, false, 2},
       {CAction::OP_STOP, true, 3},
       {CAction::OP_START, true, 2},
       {CAction::OP_FINISH, true, 4},
       {CAction::OP_FINISH, false, 4},
       {CAction::OP_INIT, true, 1}},
  };
  for (const auto& run : runs) {
    Component c;
    for (const Step& s : run) {
      EXPECT_EQ(c.Transit(s.op), s.allowed) << "op " << s.op;
      EXPECT_EQ(c.State(), s.state) << "op " << s.op;
    }
    // The finish of a started component went through its Stop.
    EXPECT_EQ(c.stops, 1);
  }
  Component c;
  c.Transit(CAction::OP_INIT);
  c.Transit(CAction::OP_START);
  c.Rollback();
  EXPECT_EQ(c.State(), 1);
}

namespace {
// Records what the connector hands over.
class RecordingClient : public CProtocolCommClient {
 public:
  int SendPacket(CPacket*) override { return -1; }
  CAio* CreateAio() override { return nullptr; }
  void CloseProcess(CProtocolProcess*) override {}
  int OnConnect(int sock, const string&, int, const string& peer, int port, int failure) override {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back({port, failure, std::chrono::steady_clock::now()});
    if (sock >= 0) ::close(sock);
    return 0;
  }
  struct Call {
    int port, failure;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  std::mutex lock;
  std::vector<Call> calls;
};
}  // namespace

TEST(Connector, ReadsServerList) {
  struct Case {
    const char* ipPort;
    std::vector<std::pair<string, int>> servers;
  } cases[] = {
      {"127.0.0.1:7001,10.0.0.2:7002", {{"127.0.0.1", 7001}, {"10.0.0.2", 7002}}},
      {"127.0.0.1:7001, nohost, 127.0.0.1:, a:b:c, 127.0.0.1:7003", {{"127.0.0.1", 7001}, {"127.0.0.1", 7003}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    RecordingClient owner;
    CConnector connector(&owner);
    CConfigImpl cfg;
    cfg.SetProperty("ip_port", c.ipPort);
    ASSERT_EQ(connector.Init(&cfg), 0);
    std::vector<std::pair<string, int>> got;
    for (const tagServerAddr& s : connector.Servers()) got.push_back({s.strAddress, s.nPort});
    EXPECT_EQ(got, c.servers) << c.ipPort;
  }
}

TEST(Connector, AlternatesServersAndBacksOffBetweenRounds) {
  const testsupport::RefusingPort a, b;
  RecordingClient owner;
  CConnector connector(&owner);
  CConfigImpl cfg;
  cfg.SetProperty("ip_port", "127.0.0.1:" + std::to_string(a) + ",127.0.0.1:" + std::to_string(b));
  ASSERT_EQ(connector.Init(&cfg), 0);
  ASSERT_EQ(connector.Start(), 0);
  EXPECT_EQ(connector.Start(), -1);
  connector.NotifyConnect();
  ASSERT_TRUE(WaitUntil([&] { return owner.Calls().size() >= 6; }, 10000));
  connector.Stop();
  auto calls = owner.Calls();
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(calls[i].failure, -1);
    EXPECT_EQ(calls[i].port, i % 2 == 0 ? a.Port() : b.Port()) << i;
  }
  // Within a round the next server is tried at once; between rounds the
  // connector pauses, longer after each round.
  auto round1 = calls[2].at - calls[1].at, round2 = calls[4].at - calls[3].at;
  EXPECT_GE(round1, std::chrono::milliseconds(400));
  EXPECT_GE(round2, std::chrono::milliseconds(900));
  EXPECT_GT(round2, round1);
}

TEST(Connector, SingleRefusingServerWaitsFiveSecondsThenConnects) {
  // The port stays the test's while it refuses, so the server that
  // appears on it is the test's own.
  testsupport::RefusingPort port;
  RecordingClient owner;
  CConnector connector(&owner);
  CConfigImpl cfg;
  cfg.SetProperty("ip_port", "127.0.0.1:" + std::to_string(port.Port()));
  connector.Init(&cfg);
  connector.Start();
  connector.NotifyConnect();
  ASSERT_TRUE(WaitUntil([&] { return owner.Calls().size() >= 1; }, 2000));
  // A server appears; the next attempt comes after the 5-second pause.
  ASSERT_TRUE(port.Listen());
  ASSERT_TRUE(WaitUntil([&] { return owner.Calls().size() >= 2; }, 8000));
  connector.Stop();
  auto calls = owner.Calls();
  EXPECT_EQ(calls[1].failure, 0);
  auto gap = calls[1].at - calls[0].at;
  EXPECT_GE(gap, std::chrono::milliseconds(4000));
  EXPECT_LE(gap, std::chrono::milliseconds(7500));
}

// ------------------------------------------------------------------ reactor

namespace {
class TestSelector : public CSelectorIo {
 public:
  TestSelector() {}
  ~TestSelector() override {}
  int SignalSocket() const { return m_nSignalSocket; }
};

// Counts the reactor's calls; optionally throws on the first one.
class CountingComm : public CProtocolComm {
 public:
  int SendData(CProtocolProcess*, const char*, int) override { return -1; }
  int RecvData(tagConnection* record) override {
    // counted once the socket is drained: a test that writes again after
    // seeing the count must not have its byte taken by this call
    char buf[64];
    while (recv(record->nSocket, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    int n = ++reads;
    if (throwFirst && n == 1) throw std::runtime_error("handler failed");
    return 0;
  }
  int OnWritable(tagConnection*) override {
    ++writes;
    return 0;
  }
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  bool throwFirst = false;
};
}  // namespace

TEST(Reactor, WorkerCountFromConfiguration) {
  struct Case {
    const char* value;
    int workers;
  } cases[] = {{"0", 2}, {"200", 2}, {"abc", 2}, {"128", 128}, {"3", 3}, {nullptr, 2}};
  for (const Case& c : cases) {
    TestSelector reactor;
    CConfigImpl cfg;
    if (c.value) cfg.SetProperty("cpu_num", c.value);
    ASSERT_EQ(reactor.Init(&cfg), 0);
    EXPECT_EQ(reactor.WorkerCount(), c.workers) << (c.value ? c.value : "(none)");
    EXPECT_EQ(reactor.Init(&cfg), 0);  // a second Init changes nothing
    reactor.Shutdown();
  }
}

TEST(Reactor, SignalSocketTakesConfiguredFreePortOnLoopbackOnly) {
  // A busy port first, then a free one.
  int busy = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  getsockname(busy, reinterpret_cast<sockaddr*>(&sa), &len);
  int busyPort = ntohs(sa.sin_port);
  int freePort = testsupport::FreePort();
  TestSelector reactor;
  CConfigImpl cfg;
  cfg.SetProperty("aio.io", std::vector<string>{std::to_string(busyPort), std::to_string(freePort)});
  ASSERT_EQ(reactor.Init(&cfg), 0);
  EXPECT_EQ(reactor.SignalPort(), freePort);
  sockaddr_in bound{}, peer{};
  len = sizeof bound;
  getsockname(reactor.SignalSocket(), reinterpret_cast<sockaddr*>(&bound), &len);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
  // It takes datagrams from the reactor's own sender alone.
  len = sizeof peer;
  EXPECT_EQ(getpeername(reactor.SignalSocket(), reinterpret_cast<sockaddr*>(&peer), &len), 0);
  reactor.Shutdown();
  ::close(busy);
}

namespace {
// A started reactor and one end of a socket pair given a record of the
// counting communication object; the other end writes.
struct WatchedPair {
  explicit WatchedPair(const char* workers = nullptr) {
    if (workers) cfg.SetProperty("cpu_num", workers);
    EXPECT_EQ(reactor.Init(&cfg), 0);
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    rec = reactor.GetRecord();
    rec->pComm = &comm;
    rec->nSocket = sv[0];
  }
  ~WatchedPair() {
    reactor.Unregister(sv[0]);
    reactor.Forget(&comm);
    reactor.PutRecord(rec);
    reactor.Shutdown();
    close(sv[0]);
    close(sv[1]);
  }
  int Register(int kind) { return reactor.Register(tagAioEvent{sv[0], kind, rec}); }
  bool Write(const char* byte) { return write(sv[1], byte, 1) == 1; }
  CConfigImpl cfg;
  TestSelector reactor;
  int sv[2] = {-1, -1};
  CountingComm comm;
  tagConnection* rec = nullptr;
};
}  // namespace

TEST(Reactor, ReadEventFiresOnceUntilRegisteredAgain) {
  WatchedPair pair;
  // Registered while the reactor already waits: it is watched at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(pair.Register(tagAioEvent::READ), 0);
  ASSERT_TRUE(pair.Write("x"));
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.reads.load() == 1; }, 2000));
  ASSERT_TRUE(pair.Write("y"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pair.comm.reads.load(), 1);
  pair.Register(tagAioEvent::READ);
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.reads.load() == 2; }, 2000));
}

TEST(Reactor, EventOfOneKindLeavesTheOtherKindWatched) {
  WatchedPair pair;
  // Watched for both kinds: the socket is writable at once, and its read
  // registration still fires when data comes afterwards.
  ASSERT_EQ(pair.Register(tagAioEvent::READ), 0);
  ASSERT_EQ(pair.Register(tagAioEvent::WRITE), 0);
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.writes.load() == 1; }, 2000));
  EXPECT_EQ(pair.comm.reads.load(), 0);
  ASSERT_TRUE(pair.Write("x"));
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.reads.load() == 1; }, 2000));
  // Registered again from the handler's side while the reactor waits, the
  // write kind fires again without anything else waking the reactor.
  ASSERT_EQ(pair.Register(tagAioEvent::WRITE), 0);
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.writes.load() == 2; }, 2000));
  EXPECT_EQ(pair.comm.reads.load(), 1);
}

TEST(Reactor, ThrowingHandlerDoesNotStallItsWorker) {
  WatchedPair pair("1");
  pair.comm.throwFirst = true;
  pair.Register(tagAioEvent::READ);
  ASSERT_TRUE(pair.Write("x"));
  ASSERT_TRUE(WaitUntil([&] { return pair.comm.reads.load() == 1; }, 2000));
  pair.Register(tagAioEvent::READ);
  ASSERT_TRUE(pair.Write("y"));
  EXPECT_TRUE(WaitUntil([&] { return pair.comm.reads.load() == 2; }, 2000));
}

TEST(Reactor, RegistrationsPerKindAreLimited) {
  TestSelector reactor;
  CConfigImpl cfg;
  ASSERT_EQ(reactor.Init(&cfg), 0);
  CountingComm comm;
  tagConnection rec{nullptr, &comm, -1};
  std::vector<int> fds;
  // The signal socket holds one of the 64 read places.
  int accepted = 0;
  for (int i = 0; i < 70; ++i) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    fds.push_back(fd);
    if (reactor.Register(tagAioEvent{fd, tagAioEvent::READ, &rec}) == 0) ++accepted;
  }
  EXPECT_EQ(accepted, 63);
  for (int fd : fds) reactor.Unregister(fd);
  reactor.Shutdown();
  for (int fd : fds) close(fd);
}

// ------------------------------------------------- sending on a full socket

namespace {
// A socket that takes only what the script allows: each SendData call takes
// the next allowance (bytes accepted; -2 = would block).
class ReactorScriptedComm : public CProtocolComm {
 public:
  int SendData(CProtocolProcess*, const char* buffer, int length) override {
    std::lock_guard<std::mutex> g(lock);
    int allow = script.empty() ? length : script.front();
    if (!script.empty()) script.erase(script.begin());
    if (allow < 0) return allow;
    int n = std::min(allow, length);
    wire.append(buffer, static_cast<size_t>(n));
    return n;
  }
  int OnRecvPacket(CPacket* packet) override {
    unsigned int len = 0;
    const char* b = packet->Encode(len);
    std::lock_guard<std::mutex> g(lock);
    up.push_back(string(b, len));
    return 0;
  }
  std::mutex lock;
  std::vector<int> script;
  string wire;
  std::vector<string> up;
};
}  // namespace

TEST(BroadcastProcess, FullSocketKeepsFramesWholeAndInOrder) {
  CProcessInterfaceYC process;
  ReactorScriptedComm comm;
  process.SetComm(&comm);
  // Half of the first frame, then the socket is full for the next two.
  comm.script = {10};
  EXPECT_EQ(process.SendConnectTest(), 0);      // partly sent
  EXPECT_EQ(process.SendConnectTestRsp(), -1);  // queued behind it
  EXPECT_EQ(process.SendConnectTest(), -1);     // queued too
  EXPECT_EQ(comm.wire, string("00000021#A"));
  // Still full at the first writable report, then the tail and the queue
  // go out in order.
  comm.script = {-2};
  process.OnSend(0);
  EXPECT_EQ(comm.wire, string("00000021#A"));
  process.OnSend(0);
  EXPECT_EQ(comm.wire, string("00000021#ApiName=ConnectTest#") + "00000024#ApiName=ConnectTestRsp#" +
                           "00000021#ApiName=ConnectTest#");
  EXPECT_EQ(process.QueuedCount(), 0u);
}

TEST(BroadcastProcess, RefusedLoginIsNeverReportedUsable) {
  CProcessInterfaceYC process;
  ReactorScriptedComm comm;
  process.SetComm(&comm);
  CConfigImpl cfg;
  cfg.SetProperty("user_id", "u01");
  cfg.SetProperty("user_type", "2");
  process.Init(&cfg);
  auto feed = [&](const string& frame) {
    tagRecvBuffer* b = process.GetRecvBuffer();
    memcpy(b->pBuffer + b->nHeld, frame.data(), frame.size());
    b->nHeld += static_cast<unsigned>(frame.size());
    process.OnRecv();
  };
  auto frame = [](const string& pairs) {
    char d[16];
    snprintf(d, sizeof d, "%08u", static_cast<unsigned>(pairs.size()));
    return d + pairs;
  };
  feed(frame("#ApiName=RspLogin#RspCode=0001#RspMsg=x#"));
  EXPECT_EQ(process.IsLogin(), 0);
  int interval = 3;
  feed(frame("#ApiName=onQuote#p=1#"));
  process.OnTimer(interval);  // a tick after traffic
  process.OnTimer(interval);  // a quiet tick: no heartbeat for a refused link
  EXPECT_EQ(process.IsLogin(), 0);
  EXPECT_EQ(comm.wire.find("ConnectTest"), string::npos);
  for (const string& p : comm.up) EXPECT_EQ(p.find("con_state=1"), string::npos) << p;
  comm.wire.clear();
  // An accepted login makes it usable, once.
  feed(frame("#ApiName=RspLogin#RspCode=0000#RspMsg=ok#"));
  feed(frame("#ApiName=RspLogin#RspCode=0000#RspMsg=ok#"));
  EXPECT_EQ(process.IsLogin(), 1);
  int ones = 0;
  for (const string& p : comm.up) ones += p == "00000030#ApiName=ConState#con_state=1#";
  EXPECT_EQ(ones, 1);
  // A quiet tick now sends the heartbeat; a server "ConnectTest" is answered.
  process.OnTimer(interval);
  process.OnTimer(interval);
  EXPECT_EQ(comm.wire, "00000021#ApiName=ConnectTest#");
  feed(frame("#ApiName=ConnectTest#"));
  EXPECT_EQ(comm.wire, "00000021#ApiName=ConnectTest#00000024#ApiName=ConnectTestRsp#");
}

TEST(BroadcastProcess, RefusedLoginReportsStateZeroAndLogsInAgainAfterTheDelay) {
  CProcessInterfaceYC process;
  ReactorScriptedComm comm;
  process.SetComm(&comm);
  CConfigImpl cfg;
  cfg.SetProperty("user_id", "u01");
  cfg.SetProperty("user_type", "2");
  process.Init(&cfg);
  const string pairs = "#ApiName=RspLogin#RspCode=0001#RspMsg=x#";
  char digits[16];
  snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(pairs.size()));
  const string frame = digits + pairs;
  tagRecvBuffer* b = process.GetRecvBuffer();
  memcpy(b->pBuffer + b->nHeld, frame.data(), frame.size());
  b->nHeld += static_cast<unsigned>(frame.size());
  process.OnRecv();
  ASSERT_EQ(comm.up.size(), 1u);
  EXPECT_EQ(comm.up[0], "00000030#ApiName=ConState#con_state=0#");
  // Ticks before the delay send nothing; the one that reaches it sends the
  // login again, and only once.
  int interval = 3;  // the heartbeat interval: seconds between ticks
  process.OnTimer(interval);
  EXPECT_EQ(comm.wire, "");
  process.OnTimer(interval);
  EXPECT_NE(comm.wire.find("user_id=u01"), string::npos) << comm.wire;
  size_t sent = comm.wire.size();
  process.OnTimer(interval);
  process.OnTimer(interval);
  EXPECT_EQ(comm.wire.size(), sent);
}

TEST(BroadcastProcess, EighthFailedHeartbeatClosesAndReportsLost) {
  CProcessInterfaceYC process;
  ReactorScriptedComm comm;
  process.SetComm(&comm);
  auto feed = [&](const string& frame) {
    tagRecvBuffer* b = process.GetRecvBuffer();
    memcpy(b->pBuffer + b->nHeld, frame.data(), frame.size());
    b->nHeld += static_cast<unsigned>(frame.size());
    process.OnRecv();
  };
  feed("00000040#ApiName=RspLogin#RspCode=0000#RspMsg=ok#");
  ASSERT_EQ(process.IsLogin(), 1);
  int interval = 3;
  EXPECT_EQ(process.OnTimer(interval), 0);  // traffic came: no heartbeat
  comm.script.assign(20, -100);             // every send fails with an error
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(process.OnTimer(interval), 0) << i;
  EXPECT_EQ(process.IsLogin(), 1);
  EXPECT_EQ(process.OnTimer(interval), -1);
  EXPECT_EQ(process.IsLogin(), 0);
  EXPECT_EQ(comm.up.back(), "00000030#ApiName=ConState#con_state=0#");
}
