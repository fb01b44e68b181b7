// The exported API end to end against the project's trading server:
// authentication, login, requests on every interface, the broadcast link
// (directly and through real proxies), heartbeat, reconnection, failover and
// the API state's refusals. The last test drives libVeltraApi.so itself.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "peers.h"
#include "support.h"
#include "tradeapi/ApiState.h"
#include "tradeapi/BroadcastProcess.h"
#include "tradeapi/ConnectPoint.h"
#include "tradeapi/Packet.h"
#include "tradeapi/TraderApi.h"

using std::string;
using namespace testsupport;

namespace {

string ReplyCode(const string& reply) { return reply.size() >= 60 ? reply.substr(52, 8) : string(); }

PACKET_INFO Info(const string& code, int iface) {
  PACKET_INFO info;
  info.m_sApiName = code;
  info.m_nInterface = static_cast<short>(iface);
  info.m_nTimeout = 5;
  return info;
}

// Everything the library hands to the client's receiver.
class Collector : public CNexloBroadcast {
 public:
  void OnRevPacket(const std::string packet) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_packets.push_back(packet);
    if (packet.find("#ApiName=onSimPush#") != string::npos) ++m_pushes;
    m_cv.notify_all();
  }
  bool WaitPushes(size_t n, int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_pushes >= n; });
  }
  bool WaitFor(const std::function<bool(const std::vector<string>&)>& pred, int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(m_packets); });
  }
  std::vector<string> Packets() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_packets;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_packets.clear();
    m_pushes = 0;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::vector<string> m_packets;
  size_t m_pushes = 0;
};

string Field(const string& text, const string& key) {
  CBroadcastPacket p;
  p.Decode(text.data(), static_cast<unsigned>(text.size()));
  return p.GetFieldValue(key);
}

size_t CountState(const std::vector<string>& v, const char* state) {
  string want = string("00000030#ApiName=ConState#con_state=") + state + "#";
  return static_cast<size_t>(std::count(v.begin(), v.end(), want));
}

// Sequence numbers of the pushes received, in arrival order.
std::vector<long> Seqs(const std::vector<string>& v) {
  std::vector<long> out;
  for (const string& p : v)
    if (Field(p, "ApiName") == "onSimPush") out.push_back(atol(Field(p, "seq").c_str()));
  return out;
}

// A trading server with its control port.
class Sim {
 public:
  bool Start(std::vector<string> extra = {}, const string& data = "") {
    extra.insert(extra.end(), {"--control-port", "0", "--control-port-file", m_dir.File("ctl")});
    if (!m_server.Start(extra, data)) return false;
    for (int i = 0; i < 250 && m_control <= 0; ++i) {
      string text = ReadFile(m_dir.File("ctl"));
      if (!text.empty() && text.back() == '\n') m_control = atoi(text.c_str());
      else usleep(20000);
    }
    return m_control > 0;
  }
  int Port() const { return m_server.Port(); }
  string Log() const { return m_server.Log(); }
  string Cmd(const string& line, int timeoutMs = 30000) {
    const int fd = ConnectLoopback(m_control);
    if (fd < 0) return "ERR connect";
    SendAllFd(fd, line + "\n");
    string answer;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (answer.find('\n') == string::npos && std::chrono::steady_clock::now() < end) {
      string part = RecvFd(fd, 1, 200);
      answer += part;
    }
    close(fd);
    return answer;
  }
  size_t LogCount(const string& what) {
    string log = Log();
    size_t n = 0;
    for (size_t pos = log.find(what); pos != string::npos; pos = log.find(what, pos + 1)) ++n;
    return n;
  }

 private:
  TempDir m_dir;
  TradeServer m_server;
  int m_control = 0;
};

bool Poll(const std::function<bool()>& pred, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

// Receivers live as long as the process: the library keeps their address.
Collector& CoreCollector() {
  static Collector* c = new Collector;
  return *c;
}
Collector& SharedLibCollector() {
  static Collector* c = new Collector;
  return *c;
}

class Api : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TradeServer::Binary().empty()) GTEST_SKIP() << "tradesrv is not built";
    ASSERT_FALSE(CertFolder().empty());
    tradeapi::EnvelopeSettings s = tradeapi::DefaultEnvelopeSettings();
    s.strCertFolder = CertFolder();
    tradeapi::SetEnvelopeSettings(s);
    tradeapi::SetDirectLogin(0);
    m_collector.Regist();
    m_collector.Clear();
  }
  // Every thread and socket of the long connection ends with the test.
  void TearDown() override {
    CCommHandler::Instance().Shutdown();
    tradeapi::SetBroadcastHeartbeatSeconds(tradeapi::kDefaultBroadcastHeartbeatSeconds);
  }

  PACKET_INFO InitInfo(int port, int proxyType = 0, int proxyPort = 0) {
    PACKET_INFO info = Info("", 1);
    info.m_mapParam["ip_info"] = "127.0.0.1:" + std::to_string(port);
    info.m_mapParam["is_log"] = "0";
    info.m_mapParam["cert_folder"] = CertFolder();
    if (proxyType) {
      info.m_mapParam["proxy_type"] = std::to_string(proxyType);
      info.m_mapParam["proxy_ip"] = "127.0.0.1";
      info.m_mapParam["proxy_port"] = std::to_string(proxyPort);
    }
    return info;
  }

  // InitApi, 8006, 8001 as the client runs them.
  void LogIn(int port, const string& user = "u01", int proxyType = 0, int proxyPort = 0) {
    string out;
    ASSERT_EQ(m_api.InitApi(out, InitInfo(port, proxyType, proxyPort)), 0) << out;
    ASSERT_EQ(m_api.Authenticate(out, TradeRequest("8006", "#user_id=" + user + "#"), Info("8006", 1)), 0);
    ASSERT_EQ(ReplyCode(out), "00000000");
    ASSERT_EQ(tradeapi::ApiState(), 2);
    ASSERT_EQ(m_api.Login(out, TradeRequest("8001", "#user_id=" + user + "#user_pwd=x#"), Info("8001", 2)), 0);
    ASSERT_EQ(ReplyCode(out), "00000000");
    ASSERT_EQ(tradeapi::ApiState(), 4);
  }

  void Subscribe() {
    string out;
    ASSERT_EQ(m_api.SubscribeYC(out), 0) << out;
    ASSERT_TRUE(m_collector.WaitFor([](const std::vector<string>& v) { return CountState(v, "1") >= 1; }, 10000))
        << "the link never became usable";
  }

  // Pushes n broadcasts and checks they arrive once each, in order.
  void PushAndCheck(Sim& sim, int n) {
    m_collector.Clear();
    std::vector<long> before;
    ASSERT_EQ(sim.Cmd("push " + std::to_string(n) + " 0").substr(0, 2), "OK");
    ASSERT_EQ(sim.Cmd("waitpush").substr(0, 2), "OK");
    ASSERT_TRUE(m_collector.WaitPushes(static_cast<size_t>(n), 60000))
        << "got " << Seqs(m_collector.Packets()).size() << " of " << n;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<long> seqs = Seqs(m_collector.Packets());
    ASSERT_EQ(seqs.size(), static_cast<size_t>(n));
    for (size_t i = 1; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], seqs[i - 1] + 1) << i;
  }

  void Requests(std::vector<int> ifaces = {2, 3, 4}) {
    for (int iface : ifaces) {
      string out;
      EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#acct_no=A1#"), Info("7001", iface)), 0) << iface;
      EXPECT_EQ(ReplyCode(out), "99999999") << iface;  // answered: no such code in the simulator
    }
  }

  CNexloTraderApi m_api;
  Collector& m_collector = CoreCollector();
};

}  // namespace

namespace {
// Threads of this process and its open sockets.
size_t Entries(const char* dir, bool socketsOnly) {
  size_t n = 0;
  DIR* d = opendir(dir);
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (socketsOnly) {
      char target[256] = {0};
      string path = string(dir) + "/" + e->d_name;
      if (readlink(path.c_str(), target, sizeof target - 1) <= 0) continue;
      if (strncmp(target, "socket:", 7) != 0) continue;
    }
    ++n;
  }
  closedir(d);
  return n;
}
}  // namespace

TEST_F(Api, EndToEndDirect) {
  Sim sim;
  ASSERT_TRUE(sim.Start());
  // (A sanitizer's helper thread, if any, starts with the first thread.)
  std::thread([] {}).join();
  const size_t threadsBefore = Entries("/proc/self/task", false);
  const size_t socketsBefore = Entries("/proc/self/fd", true);
  LogIn(sim.Port());
  Requests();
  Subscribe();
  PushAndCheck(sim, 10000);
  // The server drops the link: "0", a new connection after the close delay,
  // a new login, "1", and broadcasts flow again.
  m_collector.Clear();
  ASSERT_EQ(sim.Cmd("bdrop").substr(0, 2), "OK");
  ASSERT_TRUE(m_collector.WaitFor([](const std::vector<string>& v) { return CountState(v, "0") >= 1; }, 8000));
  ASSERT_TRUE(m_collector.WaitFor([](const std::vector<string>& v) { return CountState(v, "1") >= 1; }, 15000));
  EXPECT_EQ(sim.LogCount("BLOGIN"), 2u);
  PushAndCheck(sim, 500);
  string out;
  EXPECT_EQ(m_api.Logout(out, TradeRequest("8002", "#user_id=u01#"), Info("8002", 2)), 0);
  EXPECT_EQ(tradeapi::ApiState(), 0);
  // Shut down: every thread the library started is joined, every socket closed.
  m_collector.Clear();
  tradeapi::Shutdown();
  EXPECT_EQ(CountState(m_collector.Packets(), "0"), 1u);
  EXPECT_EQ(Entries("/proc/self/fd", true), socketsBefore);
  // The timer thread leaves at the end of its current tick.
  EXPECT_TRUE(Poll([&] { return Entries("/proc/self/task", false) == threadsBefore; }, 3000))
      << Entries("/proc/self/task", false) << " threads, " << threadsBefore << " before";
}

TEST_F(Api, EndToEndThroughHttpProxy) {
  HttpProxy proxy;
  if (!proxy.Start()) GTEST_SKIP() << "tinyproxy is not installed";
  Sim sim;
  ASSERT_TRUE(sim.Start());
  LogIn(sim.Port(), "u01", 1, proxy.Port());
  Requests();
  Subscribe();
  PushAndCheck(sim, 10000);
}

TEST_F(Api, EndToEndThroughSocks5Proxy) {
  Socks5Proxy proxy;
  if (!proxy.Start()) GTEST_SKIP() << "microsocks is not installed";
  Sim sim;
  ASSERT_TRUE(sim.Start());
  LogIn(sim.Port(), "u01", 3, proxy.Port());
  Requests();
  Subscribe();
  PushAndCheck(sim, 10000);
}

TEST_F(Api, HeartbeatOnlyAfterQuietTick) {
  // The shortest interval: the link's timer ticks every 2 s.
  tradeapi::SetBroadcastHeartbeatSeconds(1);
  Sim sim;
  ASSERT_TRUE(sim.Start());
  LogIn(sim.Port());
  Subscribe();
  // Four broadcasts a second for 5 seconds: every tick (two or more) saw
  // traffic.
  ASSERT_EQ(sim.Cmd("push 20 4").substr(0, 2), "OK");
  ASSERT_EQ(sim.Cmd("waitpush").substr(0, 2), "OK");
  EXPECT_EQ(sim.LogCount("BRECV api=ConnectTest"), 0u) << sim.Log();
  // Then silence: the next quiet tick sends the heartbeat, within two ticks.
  EXPECT_TRUE(Poll([&] { return sim.LogCount("BRECV api=ConnectTest") >= 1; }, 9000)) << sim.Log();
}

TEST_F(Api, RefusedBroadcastLoginNeverReportsUsable) {
  // A heartbeat interval of the login's delay again: the first tick after
  // the refusal sends it (at the default interval the second one would).
  tradeapi::SetBroadcastHeartbeatSeconds(RELOGIN_DELAY_SECONDS);
  Sim sim;
  ASSERT_TRUE(sim.Start({"--blogin", "refuse"}));
  LogIn(sim.Port());
  m_collector.Clear();
  string out;
  ASSERT_EQ(m_api.SubscribeYC(out), 0);
  ASSERT_TRUE(Poll([&] { return sim.LogCount("result=refuse") >= 1; }, 5000)) << sim.Log();
  // A heartbeat tick passes with the refused link open and broadcasts on
  // it, and the login is sent again after its delay and refused again.
  ASSERT_EQ(sim.Cmd("push 3 0 to=all ApiName=onSimPush#seq=${seq}").substr(0, 2), "OK");
  ASSERT_TRUE(Poll([&] { return sim.LogCount("result=refuse") >= 2; }, 20000)) << sim.Log();
  EXPECT_EQ(CountState(m_collector.Packets(), "1"), 0u);
}

TEST_F(Api, SecondUserLogsTheBroadcastLinkInWithOwnId) {
  Sim sim;
  ASSERT_TRUE(sim.Start());
  LogIn(sim.Port(), "alice");
  Subscribe();
  string out;
  ASSERT_EQ(m_api.Logout(out, TradeRequest("8002", "#user_id=alice#"), Info("8002", 2)), 0);
  m_collector.Clear();
  LogIn(sim.Port(), "bob");
  Subscribe();
  EXPECT_EQ(sim.LogCount("BLOGIN user_id=alice"), 1u);
  EXPECT_EQ(sim.LogCount("BLOGIN user_id=bob"), 1u) << sim.Log();
}

namespace {
// An 8006 answer whose server table names the given trade ports, one row each.
string TableAnswer(const std::vector<int>& ports, int bport) {
  string t =
      "@code=00000000\nsession_id=${session_id}\nsession_key=${session_key}\n"
      "@table htm_server_list\n"
      "trans_ip|trans_port|query_ip|query_port|risk_trans_ip|risk_trans_port|broadcast_ip|broadcast_port\n";
  for (int p : ports) {
    string ps = std::to_string(p);
    t += "127.0.0.1|" + ps + "|127.0.0.1|" + ps + "|127.0.0.1|" + ps + "|127.0.0.1|" + std::to_string(bport) + "\n";
  }
  return t + "@end\n";
}
}  // namespace

TEST_F(Api, FailoverMovesThroughRowsAndBack) {
  Sim a, b;
  ASSERT_TRUE(b.Start());
  TempDir data;
  RefusingPort dead;
  // Rows: A (live, used for the login), a dead port, B.
  ASSERT_TRUE(a.Start({}, data.Path()));
  WriteFile(data.File("8006.txt"), TableAnswer({a.Port(), dead, b.Port()}, a.Port()));
  LogIn(a.Port());
  CCommHandler& h = CCommHandler::Instance();
  ASSERT_EQ(h.RowCount(), 3u);
  int startRow = h.CurrentRow();
  ASSERT_EQ(startRow, 0);
  Requests({2, 3});  // the risk point's row depends on earlier logins
  // A is stopped: the failed request moves every point to the next row.
  a.Cmd("refuse");
  string out = "untouched";
  EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 2)), -1);
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(h.CurrentRow(), 1);
  EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 3)), -1);
  EXPECT_EQ(h.CurrentRow(), 2);
  // Row 2 is B: trade, query and risk all answer there.
  Requests();
  EXPECT_GE(b.LogCount("REQ iface=2"), 1u);
  EXPECT_GE(b.LogCount("REQ iface=3"), 1u);
  EXPECT_GE(b.LogCount("REQ iface=4"), 1u);
  b.Cmd("refuse");
  EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 2)), -1);
  EXPECT_EQ(h.CurrentRow(), 0);
  a.Cmd("accept");
  EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 2)), 0);
  EXPECT_EQ(ReplyCode(out), "99999999");
}

TEST_F(Api, OneRowTableNeverMoves) {
  Sim a;
  ASSERT_TRUE(a.Start());
  LogIn(a.Port());
  CCommHandler& h = CCommHandler::Instance();
  ASSERT_EQ(h.RowCount(), 1u);
  int row = h.CurrentRow();
  a.Cmd("refuse");
  string out;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 2)), -1);
    EXPECT_EQ(h.CurrentRow(), row);
  }
  a.Cmd("accept");
  EXPECT_EQ(m_api.HandleReqAndRsp(out, TradeRequest("7001", "#"), Info("7001", 2)), 0);
}

TEST_F(Api, EachStateRefusesItsCalls) {
  Sim sim;
  ASSERT_TRUE(sim.Start());
  string out;
  // Initialised (1): login, logout and the subscription are refused.
  ASSERT_EQ(m_api.InitApi(out, InitInfo(sim.Port())), 0);
  struct Case {
    std::function<int(string&)> call;
    int code;
    const char* text;
  };
  std::vector<Case> inState1 = {
      {[&](string& o) { return m_api.Login(o, TradeRequest("8001", "#"), Info("8001", 2)); }, -4,
       "未认证成功，不允许登陆！"},
      {[&](string& o) { return m_api.Logout(o, TradeRequest("8002", "#"), Info("8002", 2)); }, -4,
       "未登陆成功，无法签退！"},
      {[&](string& o) { return m_api.SubscribeYC(o); }, -1, "未登陆成功，不允许订阅广播！"},
      {[&](string& o) { return m_api.HandleReqAndRsp(o, TradeRequest("7001", "#"), Info("7001", 5)); }, -3, ""},
  };
  for (size_t i = 0; i < inState1.size(); ++i) {
    string o;
    EXPECT_EQ(inState1[i].call(o), inState1[i].code) << i;
    EXPECT_EQ(o, inState1[i].text) << i;
  }
  // A code other than 8006 travels but changes no state.
  ASSERT_EQ(m_api.Authenticate(out, TradeRequest("8010", "#"), Info("8010", 1)), 0);
  EXPECT_EQ(tradeapi::ApiState(), 1);
  LogIn(sim.Port());
  ASSERT_EQ(m_api.Logout(out, TradeRequest("8002", "#"), Info("8002", 2)), 0);
  // Logged out (0): authentication waits for the next InitApi.
  EXPECT_EQ(m_api.Authenticate(out, TradeRequest("8006", "#"), Info("8006", 1)), -4);
  EXPECT_EQ(out, "未初始化成功，不允许发此交易！");
  // A failed InitApi keeps state 1 but leaves no server to authenticate with:
  // that is a failure, not a success.
  ASSERT_EQ(m_api.InitApi(out, InitInfo(sim.Port())), 0);
  PACKET_INFO empty = InitInfo(sim.Port());
  empty.m_mapParam["ip_info"] = "nocolon,a:b:c";
  EXPECT_EQ(m_api.InitApi(out, empty), -1);
  EXPECT_EQ(out, "解析服务器失败或者无可用服务器");
  EXPECT_EQ(tradeapi::ApiState(), 1);
  out.clear();
  EXPECT_EQ(m_api.Authenticate(out, TradeRequest("8006", "#"), Info("8006", 1)), -1);
  EXPECT_EQ(tradeapi::ApiState(), 1);
  // Direct mode: server_info without rows is refused; with a row the login
  // goes straight to the trade interface.
  PACKET_INFO direct = Info("8001", 2);
  direct.m_mapParam["server_info"] = "x";
  EXPECT_EQ(m_api.Login(out, TradeRequest("8001", "#"), direct), -1);
  EXPECT_EQ(out, "直连模式服务器配置有误");
}

// ------------------------------------------------ through libVeltraApi.so

namespace {
template <class F>
F Sym(void* lib, const char* name) {
  return reinterpret_cast<F>(dlsym(lib, name));
}
}  // namespace

TEST_F(Api, SharedLibraryExportsDriveTheWholeRoad) {
  string path = ProgramFolder() + "libVeltraApi.so";
  if (access(path.c_str(), R_OK) != 0) path = ProgramFolder() + "../lib/libVeltraApi.so";
  // Kept loaded to the end: its exit handler stops what it started.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Call = int (*)(CNexloTraderApi*, string&, const string&, const PACKET_INFO&);
  auto init = Sym<int (*)(CNexloTraderApi*, string&, const PACKET_INFO&)>(
      lib, "_ZN15CNexloTraderApi7InitApiERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERK11PACKET_INFO");
  auto auth = Sym<Call>(
      lib,
      "_ZN15CNexloTraderApi12AuthenticateERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKS5_RK11PACKET_INFO");
  auto login = Sym<Call>(
      lib, "_ZN15CNexloTraderApi5LoginERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKS5_RK11PACKET_INFO");
  auto req = Sym<Call>(lib,
                       "_ZN15CNexloTraderApi15HandleReqAndRspERNSt7__cxx1112basic_stringIcSt11char_"
                       "traitsIcESaIcEEERKS5_RK11PACKET_INFO");
  auto logout = Sym<Call>(
      lib, "_ZN15CNexloTraderApi6LogoutERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKS5_RK11PACKET_INFO");
  auto sub = Sym<int (*)(CNexloTraderApi*, string&)>(
      lib, "_ZN15CNexloTraderApi11SubscribeYCERNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
  auto regist = Sym<void (*)(CNexloBroadcast*)>(lib, "_ZN15CNexloBroadcast6RegistEv");
  ASSERT_TRUE(init && auth && login && req && logout && sub && regist);
  // The library's own classes stay inside it.
  EXPECT_EQ(dlsym(lib, "_ZN12CCommHandler8InstanceEv"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN8tradeapi8ShutdownEv"), nullptr);

  Sim sim;
  ASSERT_TRUE(sim.Start());
  CNexloTraderApi api;
  Collector& collector = SharedLibCollector();
  collector.Clear();  // it outlives the test: nothing of an earlier run counts
  regist(&collector);
  string out;
  ASSERT_EQ(init(&api, out, InitInfo(sim.Port())), 0) << out;
  ASSERT_EQ(auth(&api, out, TradeRequest("8006", "#user_id=so1#"), Info("8006", 1)), 0);
  ASSERT_EQ(login(&api, out, TradeRequest("8001", "#user_id=so1#"), Info("8001", 2)), 0);
  ASSERT_EQ(ReplyCode(out), "00000000");
  for (int iface = 2; iface <= 4; ++iface)
    EXPECT_EQ(req(&api, out, TradeRequest("7001", "#"), Info("7001", iface)), 0) << iface;
  ASSERT_EQ(sub(&api, out), 0);
  ASSERT_TRUE(collector.WaitFor([](const std::vector<string>& v) { return CountState(v, "1") >= 1; }, 10000));
  ASSERT_EQ(sim.Cmd("push 10000 0").substr(0, 2), "OK");
  ASSERT_EQ(sim.Cmd("waitpush").substr(0, 2), "OK");
  ASSERT_TRUE(collector.WaitPushes(10000, 60000));
  std::vector<long> seqs = Seqs(collector.Packets());
  ASSERT_EQ(seqs.size(), 10000u);
  for (size_t i = 1; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], seqs[i - 1] + 1);
  EXPECT_EQ(logout(&api, out, TradeRequest("8002", "#"), Info("8002", 2)), 0);
}
