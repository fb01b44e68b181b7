// One request and its reply per interface against the project's trading
// server, directly and through each kind of proxy, with every reply wrapping
// and the server's misbehaviours.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <zlib.h>

#include "peers.h"
#include "support.h"
#include "tradeapi/ApiState.h"
#include "tradeapi/NestedMsg.h"
#include "tradeapi/Packet.h"
#include "tradeapi/ShortProcess.h"

using std::string;
using namespace testsupport;

namespace {

std::unique_ptr<CTcpShortProcess> MakeProcess(int iface) {
  switch (iface) {
    case 1:
      return std::unique_ptr<CTcpShortProcess>(new CProcessInterfaceB1C);
    case 2:
      return std::unique_ptr<CTcpShortProcess>(new CProcessInterfaceB2C);
    case 3:
      return std::unique_ptr<CTcpShortProcess>(new CProcessInterfaceB3C);
    default:
      return std::unique_ptr<CTcpShortProcess>(new CProcessInterfaceB4C);
  }
}

struct Proxy {
  int kind;
  int port;
  string user, password;
};

// One exchange in the order the connection point runs it: connect (to the
// proxy and through its tunnel, or straight), send and collect, close.
// 0 success, -1/-100 no connection, -2 the exchange failed.
int Exchange(int iface, int port, const string& request, string& reply, int timeout = 5, const Proxy* proxy = nullptr,
             const string& sessionId = "SIM0000000000001") {
  CConfigImpl cfg;
  cfg.SetProperty("ip", "127.0.0.1");
  cfg.SetProperty("port", std::to_string(port));
  cfg.SetProperty("SessionID", sessionId);
  CTcpShortComm comm;
  comm.Init(&cfg);
  std::unique_ptr<CTcpShortProcess> process = MakeProcess(iface);
  process->Init(&cfg);
  process->SetComm(&comm);
  int rc;
  if (proxy) {
    comm.SetProxy(proxy->kind, "127.0.0.1", proxy->port, proxy->user, proxy->password);
    rc = comm.Connect("127.0.0.1", proxy->port);
    if (rc == 0 && comm.ProxyHandshake() != 0) rc = -1;
  } else {
    rc = comm.Connect("127.0.0.1", port);
  }
  if (rc != 0) {
    comm.Close();
    return rc;
  }
  CTradePacket req(request), rsp;
  rc = process->SendPacket(req, rsp, timeout);
  comm.Close();
  reply = rsp.Data();
  return rc == 0 ? 0 : -2;
}

string Code(const string& reply) { return reply.size() >= 60 ? reply.substr(52, 8) : string(); }

class TradeExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TradeServer::Binary().empty()) GTEST_SKIP() << "tradesrv is not built";
    ASSERT_FALSE(CertFolder().empty()) << "certificates could not be made";
    tradeapi::EnvelopeSettings s = tradeapi::DefaultEnvelopeSettings();
    s.strCertFolder = CertFolder();
    tradeapi::SetEnvelopeSettings(s);
    tradeapi::SetDirectLogin(0);
    // Answers by code: each reply wrapping, a GBK text and a table.
    WriteFile(m_data.File("7001.txt"),
              "@code=00000000\nrsp_msg=查询成功\nname=黄金延期\n"
              "@table list\nprod_code|price\nAu(T+D)|480.50\nAg(T+D)|6120\n@end\n");
    WriteFile(m_data.File("7002.txt"), "@code=00000000\n@reply=gzip\nrsp_msg=压缩\n");
    WriteFile(m_data.File("7003.txt"), "@code=00000000\n@reply=des\nrsp_msg=加密\n");
    WriteFile(m_data.File("7004.txt"), "@code=00000000\n@reply=des3\nrsp_msg=加密三\n");
    WriteFile(m_data.File("7005.txt"), "@code=00000000\n@reply=plain\nrsp_msg=明文\n");
  }
  bool StartServer(const std::vector<string>& extra = {}) { return m_server.Start(extra, m_data.Path()); }
  TempDir m_data;
  TradeServer m_server;
};

}  // namespace

TEST_F(TradeExchange, EveryInterfaceEveryWrapping) {
  ASSERT_TRUE(StartServer());
  const char* codes[] = {"7001", "7002", "7003", "7004", "7005"};
  for (int iface = 1; iface <= 4; ++iface) {
    for (const char* code : codes) {
      string reply;
      ASSERT_EQ(Exchange(iface, m_server.Port(), TradeRequest(code, "#acct_no=A1#name=金#"), reply), 0)
          << "interface " << iface << " code " << code << "\n"
          << m_server.Log();
      EXPECT_EQ(Code(reply), "00000000") << iface << " " << code;
      CRspPacketHandler rsp;
      rsp.ReadReply(reply.data(), static_cast<unsigned>(reply.size()));
      EXPECT_EQ(rsp.GetRspCode(), "00000000");
      // The length digits count the rest of the reply.
      EXPECT_EQ(static_cast<size_t>(atoi(reply.substr(0, 8).c_str())) + 8, reply.size());
      if (string(code) == "7001") {
        EXPECT_EQ(rsp.GetFieldValue("name"), "黄金延期");
        HashtableMsg list;
        EXPECT_EQ(rsp.FindTableField(list, "list"), 0);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.GetString(0, "prod_code"), "Au(T+D)");
        EXPECT_DOUBLE_EQ(list.GetDouble(0, "price"), 480.5);
      }
      // The risk interface marks its unwrapped replies in the header.
      bool unwrapped = string(code) == "7002" || string(code) == "7003" || string(code) == "7004";
      if (iface == 4 && unwrapped) {
        EXPECT_EQ(reply[21], '2') << code;
      }
    }
  }
  string log = m_server.Log();
  EXPECT_NE(log.find("REQ iface=1 env=rsa"), string::npos);
  EXPECT_NE(log.find("REQ iface=2 env=des"), string::npos);
  EXPECT_NE(log.find("REQ iface=3 env=plain"), string::npos);
  EXPECT_NE(log.find("REQ iface=4 env=des code=7001 id=6357028419"), string::npos);
}

TEST_F(TradeExchange, AuthenticationReplyCarriesServerTable) {
  ASSERT_TRUE(StartServer());
  string reply;
  ASSERT_EQ(Exchange(1, m_server.Port(), TradeRequest("8006", "#user_id=U00001#"), reply), 0);
  CRspPacketHandler rsp;
  rsp.ReadReply(reply.data(), static_cast<unsigned>(reply.size()));
  EXPECT_EQ(rsp.GetRspCode(), "00000000");
  EXPECT_EQ(rsp.GetFieldValue("session_id"), "SIM0000000000001");
  HashtableMsg servers;
  rsp.FindTableField(servers, "htm_server_list");
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers.GetInt(0, "trans_port"), m_server.Port());
  EXPECT_EQ(servers.GetString(0, "trans_ip"), "127.0.0.1");
}

TEST_F(TradeExchange, LongRequestsAndReplies) {
  // 258 bytes on interface 1 make three RSA blocks; a long pair list makes a
  // reply of several receive chunks.
  ASSERT_TRUE(StartServer());
  string pad(258 - 72 - 6, 'p');
  string req = TradeRequest("7005", "#pad=" + pad + "#");
  ASSERT_EQ(req.size(), 258u);
  string reply;
  EXPECT_EQ(Exchange(1, m_server.Port(), req, reply), 0);
  string varied;
  for (int i = 0; varied.size() < 200000; ++i) varied += std::to_string(i * 7919 % 100003) + ",";
  for (const char* wrap : {"plain", "gzip", "des"}) {
    WriteFile(m_data.File("7006.txt"), string("@code=00000000\n@reply=") + wrap + "\nbig=" + varied + "\n");
    EXPECT_EQ(Exchange(2, m_server.Port(), TradeRequest("7006", "#"), reply), 0) << wrap;
    CRspPacketHandler rsp;
    rsp.ReadReply(reply.data(), static_cast<unsigned>(reply.size()));
    EXPECT_EQ(rsp.GetFieldValue("big"), varied) << wrap;
  }
}

TEST_F(TradeExchange, DirectLoginSendsTradeRequestsPlain) {
  ASSERT_TRUE(StartServer());
  tradeapi::SetDirectLogin(1);
  string reply;
  EXPECT_EQ(Exchange(2, m_server.Port(), TradeRequest("7001", "#a=1#"), reply), 0);
  tradeapi::SetDirectLogin(0);
  EXPECT_NE(m_server.Log().find("REQ iface=3 env=plain code=7001"), string::npos);
}

TEST_F(TradeExchange, RefusedConnection) {
  string reply = "unchanged";
  const RefusingPort dead;
  EXPECT_EQ(Exchange(3, dead, TradeRequest("7001", "#"), reply), -100);
  EXPECT_EQ(reply, "unchanged");
}

TEST_F(TradeExchange, TimeoutStopsAtTheLimit) {
  ASSERT_TRUE(StartServer({"--fault", "stall 2.5 code=7001"}));
  string reply;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Exchange(3, m_server.Port(), TradeRequest("7001", "#"), reply, 1), -2);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(took, 0.95);
  EXPECT_LT(took, 2.0);  // stops at the timeout, not when the server answers
  EXPECT_TRUE(reply.empty());
  // A reply that comes in time is taken.
  EXPECT_EQ(Exchange(3, m_server.Port(), TradeRequest("7005", "#"), reply, 1), 0);
}

TEST_F(TradeExchange, MisbehavingServerFailsTheExchange) {
  struct Case {
    const char* fault;
    int iface;
  } cases[] = {
      {"close", 3},       {"short", 3},           {"short 5", 3},     {"short", 2},       {"badlen zero", 3},
      {"badlen huge", 3}, {"badlen nondigit", 3}, {"badlen less", 3}, {"badlen more", 3}, {"badgzip", 3},
      {"badgzip crc", 2}, {"bigzip", 3},          {"badpad", 2},      {"badpad", 4},      {"short", 1},
  };
  ASSERT_TRUE(StartServer());
  // Faults are armed through the server's control channel-free start-up
  // options: one server per fault keeps the cases apart.
  for (const Case& c : cases) {
    TradeServer srv;
    ASSERT_TRUE(srv.Start({"--fault", string(c.fault) + " n=1"}, m_data.Path())) << c.fault;
    string reply;
    EXPECT_EQ(Exchange(c.iface, srv.Port(), TradeRequest("7001", "#k=v#"), reply, 3), -2)
        << c.fault << " on interface " << c.iface;
    EXPECT_TRUE(reply.empty()) << c.fault;
    // The next exchange with the same server works again.
    EXPECT_EQ(Exchange(c.iface, srv.Port(), TradeRequest("7001", "#k=v#"), reply, 3), 0) << c.fault;
  }
}

TEST_F(TradeExchange, MissingCertificatesFailInterfaceOne) {
  ASSERT_TRUE(StartServer());
  tradeapi::EnvelopeSettings s = tradeapi::GetEnvelopeSettings();
  s.strCertFolder = m_data.Path();  // no certificates here
  tradeapi::SetEnvelopeSettings(s);
  string reply;
  EXPECT_EQ(Exchange(1, m_server.Port(), TradeRequest("8006", "#"), reply), -2);
  s.strCertFolder = CertFolder();
  s.strCertPassword = "000000";  // wrong password of the client file
  tradeapi::SetEnvelopeSettings(s);
  EXPECT_EQ(Exchange(1, m_server.Port(), TradeRequest("8006", "#"), reply), -2);
}

TEST_F(TradeExchange, ThroughEveryProxyKind) {
  ASSERT_TRUE(StartServer());
  HttpProxy http, httpAuth;
  Socks5Proxy socks5, socks5Auth;
  Socks4Proxy socks4;
  struct Case {
    const char* name;
    bool started;
    Proxy proxy;
  } cases[] = {
      {"http", http.Start(), {CTcpShortComm::PROXY_HTTP, http.Port(), "", ""}},
      {"http+auth",
       httpAuth.Start("trader", "s3cret"),
       {CTcpShortComm::PROXY_HTTP, httpAuth.Port(), "trader", "s3cret"}},
      {"socks5", socks5.Start(), {CTcpShortComm::PROXY_SOCKS5, socks5.Port(), "", ""}},
      {"socks5+auth",
       socks5Auth.Start("trader", "s3cret"),
       {CTcpShortComm::PROXY_SOCKS5, socks5Auth.Port(), "trader", "s3cret"}},
      {"socks4", socks4.Start(), {CTcpShortComm::PROXY_SOCKS4, socks4.Port(), "", ""}},
  };
  for (const Case& c : cases) {
    if (!c.started) {
      ADD_FAILURE() << c.name << " proxy did not start";
      continue;
    }
    for (int iface = 1; iface <= 4; ++iface) {
      string reply;
      EXPECT_EQ(Exchange(iface, m_server.Port(), TradeRequest("7001", "#x=1#"), reply, 5, &c.proxy), 0)
          << c.name << " interface " << iface;
      EXPECT_EQ(Code(reply), "00000000") << c.name << " interface " << iface;
    }
  }
  // Refusals by the proxy fail before anything is sent.
  Proxy noAuth{CTcpShortComm::PROXY_HTTP, httpAuth.Port(), "", ""};
  Proxy noMethod{CTcpShortComm::PROXY_SOCKS5, socks5Auth.Port(), "", ""};
  for (const Proxy* p : {&noAuth, &noMethod}) {
    string reply;
    EXPECT_EQ(Exchange(3, m_server.Port(), TradeRequest("7001", "#"), reply, 5, p), -1);
  }
}

namespace {
// A server that keeps the request frame it read and answers with fixed bytes.
struct CapturingServer {
  explicit CapturingServer(string answer)
      : server([this, answer](int fd) {
          string head = RecvFd(fd, 8, 2000);
          string body = head.size() == 8 ? RecvFd(fd, atoi(head.c_str()), 2000) : string();
          frame = head + body;
          SendAllFd(fd, answer);
        }) {}
  string frame;
  LoopbackServer server;
};
}  // namespace

TEST(EnvelopeFrames, RequestFramesPerInterface) {
  tradeapi::SetDirectLogin(0);
  tradeapi::SetEnvelopeSettings(tradeapi::DefaultEnvelopeSettings());
  const string request = "00000012abcdefghijkl";  // 20 bytes
  const string plainReply = "00000004RSP!";
  struct Case {
    int iface;
    string prefix;  // what follows the eight length digits
    size_t cipher;  // ciphertext bytes after the prefix
  } cases[] = {
      {3, "abcdefghijkl", 0},  // unchanged
      {2, "2SID-42", 24},      // "2", session id, 20 bytes padded to 24
      {4, "26357028419", 24},  // the fixed risk id instead
  };
  for (const Case& c : cases) {
    CapturingServer srv(plainReply);
    string reply;
    ASSERT_EQ(Exchange(c.iface, srv.server.Port(), request, reply, 3, nullptr, "SID-42"), 0) << c.iface;
    EXPECT_EQ(reply, plainReply);  // a reply without marker is taken as received
    ASSERT_GE(srv.frame.size(), 8u);
    EXPECT_EQ(static_cast<size_t>(atoi(srv.frame.substr(0, 8).c_str())), srv.frame.size() - 8);
    EXPECT_EQ(srv.frame.substr(8, c.prefix.size()), c.prefix) << c.iface;
    EXPECT_EQ(srv.frame.size(), 8 + c.prefix.size() + c.cipher) << c.iface;
  }
}

TEST(EnvelopeFrames, RsaBlocksOfOneHundredBytes) {
  if (CertFolder().empty()) GTEST_SKIP() << "no certificates";
  tradeapi::EnvelopeSettings s = tradeapi::DefaultEnvelopeSettings();
  s.strCertFolder = CertFolder();
  tradeapi::SetEnvelopeSettings(s);
  string request = "00000250" + string(250, 'r');  // 258 bytes: 100 + 100 + 50
  CapturingServer srv("00000004RSP!");
  string reply;
  // The reply is no RSA data, so the exchange fails; the request frame counts.
  EXPECT_EQ(Exchange(1, srv.server.Port(), request, reply, 3), -2);
  EXPECT_EQ(srv.frame.substr(0, 8), "00000384");
  EXPECT_EQ(srv.frame.size(), 8u + 3 * 128);
}

TEST(EnvelopeFrames, MarkerBytesOfReplies) {
  tradeapi::SetEnvelopeSettings(tradeapi::DefaultEnvelopeSettings());
  // "2" as a character is no marker: the reply is taken as received.
  const string charMarker = "000000052ABCD";
  CapturingServer asText(charMarker);
  string reply;
  EXPECT_EQ(Exchange(3, asText.server.Port(), "00000004ping", reply, 3), 0);
  EXPECT_EQ(reply, charMarker);
  // A marker byte with nothing behind it cannot be unwrapped.
  CapturingServer empty(string("00000001\x01", 9));
  EXPECT_EQ(Exchange(3, empty.server.Port(), "00000004ping", reply, 3), -2);
}

// The largest single allocation made while a test watches, counted by the
// program's operator new.
namespace {
std::atomic<bool> g_watchAllocations{false};
std::atomic<size_t> g_largestAllocation{0};
}  // namespace

void* operator new(size_t size) {
  if (g_watchAllocations.load(std::memory_order_relaxed)) {
    size_t seen = g_largestAllocation.load();
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
  }
  void* p = malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
// Kept out of line, as the library's are: inlined where the compiler sees
// the pointer come from operator new, free() looks mismatched to it.
__attribute__((noinline)) void operator delete(void* p) noexcept { free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { free(p); }

TEST(EnvelopeFrames, InflateHoldsOnlyWhatTheStreamProduces) {
  // Eight megabytes of junk behind a gzip header: refused without setting
  // aside the fifty-fold bound first.
  string junk("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  junk += string(8 << 20, '\x07');  // a block of the reserved type
  string out;
  g_largestAllocation = 0;
  g_watchAllocations = true;
  bool inflated = envelope::GzipInflate(junk.data(), junk.size(), 50 * junk.size(), out);
  g_watchAllocations = false;
  EXPECT_FALSE(inflated);
  EXPECT_LT(g_largestAllocation.load(), size_t(1) << 20);

  // A real stream inflates to its end, up to the bound and not one byte past.
  const string plain(300000, 'q');
  uLongf packedLength = compressBound(plain.size()) + 32;
  string packed(packedLength, '\0');
  z_stream zs{};
  ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(&packed[0]);
  zs.avail_out = static_cast<uInt>(packed.size());
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  EXPECT_TRUE(envelope::GzipInflate(packed.data(), packed.size(), plain.size(), out));
  EXPECT_EQ(out, plain);
  EXPECT_FALSE(envelope::GzipInflate(packed.data(), packed.size(), plain.size() - 1, out));
  EXPECT_FALSE(envelope::GzipInflate(packed.data(), packed.size() - 4, plain.size(), out));
}
