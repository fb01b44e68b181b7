// Short connection and proxy tunnels: connect results, receive rules, and
// each proxy kind against real proxies (tinyproxy, microsocks, dante) and,
// for replies no real proxy sends, a small scripted one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "peers.h"
#include "support.h"
#include "tradeapi/TcpShortComm.h"

using std::string;
using namespace testsupport;

namespace {
// Echoes what it reads until the peer closes.
void Echo(int fd) {
  // RecvFd hands over one byte as soon as it arrives, so this buffer picks up whatever else is
  // already there: a 13-byte message that came in one piece is echoed as 1 + 12 bytes.
  char buf[4096];
  for (;;) {
    // An empty result means that the peer closed, the read failed or 3 seconds passed in silence;
    // each of these ends the echo.
    string got = RecvFd(fd, 1, 3000);
    if (got.empty()) return;
    // MSG_DONTWAIT keeps this from blocking when nothing more has arrived; then the single byte
    // goes back alone and the loop reads on.
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    if (!SendAllFd(fd, got)) return;
  }
}

// Opens a tunnel and checks that bytes pass through it both ways.
void ExpectTunnel(CTcpShortComm& comm) {
  // The TCP connection goes to the proxy; the address given to SetServer matters first in the
  // handshake, which asks the proxy to reach it. A failed ASSERT leaves just this helper, so the
  // calling test goes on with its next steps.
  ASSERT_EQ(comm.Connect(comm.ProxyAddress(), comm.ProxyPort()), 0);
  ASSERT_EQ(comm.ProxyHandshake(), 0);
  const string msg = "00000005hello";
  ASSERT_EQ(comm.SendAll(msg.data(), static_cast<int>(msg.size())), 0);
  string back;
  char buf[64];
  // TCP may deliver the echo in pieces, so they are collected until all 13 bytes are back. A
  // result of 0 or -1 fails the check and so ends the loop.
  while (back.size() < msg.size()) {
    int n = comm.RecvOnce(3, buf, sizeof buf);
    ASSERT_GT(n, 0);
    back.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(back, msg);
  // The echo server handles one connection at a time. Closing here lets Echo return at once, so
  // that the next tunnel to the same server need not wait for its 3 seconds of silence.
  comm.Close();
}

// A proxy that plays fixed steps: read so many bytes (0: an HTTP header up
// to its blank line), then answer; it records everything it read.
struct Step {
  size_t read;
  string answer;
};
struct ScriptedProxy {
  // The steps are captured by copy, since the server thread uses them after the constructor's
  // argument is gone.
  explicit ScriptedProxy(std::vector<Step> steps)
      : server([this, steps](int fd) {
          for (const Step& st : steps) {
            // A read that gets too few bytes ends after 2 seconds, and the answer is sent all the
            // same; the missing bytes then show up in Request().
            string got = st.read ? RecvFd(fd, st.read, 2000) : RecvUntilBlank(fd);
            {
              // The bytes are recorded before the answer is sent. A client that has read the last
              // answer can therefore rely on Request() being complete.
              std::lock_guard<std::mutex> g(lock);
              request += got;
            }
            if (!SendAllFd(fd, st.answer)) return;
          }
          // Ends early when the client closes or sends more; otherwise LoopbackServer closes the
          // connection after 300 ms. A client still waiting for the rest of a cut answer then sees
          // the end of the stream.
          RecvFd(fd, 1, 300);  // hold the connection a moment
        }) {}
  // A single step with a read count of 0: wait for the blank line of the request, then send the
  // answer.
  explicit ScriptedProxy(const string& httpAnswer) : ScriptedProxy(std::vector<Step>{{0, httpAnswer}}) {}
  static string RecvUntilBlank(int fd) {
    string req;
    // Reads byte by byte so that nothing after the blank line is consumed. If the peer closes, or
    // no byte comes for 2 seconds, the part read so far is returned.
    while (req.find("\r\n\r\n") == string::npos) {
      string b = RecvFd(fd, 1, 2000);
      if (b.empty()) break;
      req += b;
    }
    return req;
  }
  string Request() {
    // The server thread may still be appending, so the copy is made under the lock.
    std::lock_guard<std::mutex> g(lock);
    return request;
  }
  std::mutex lock;
  string request;
  // Must stay the last member: its thread uses lock and request, so it has to start after they are
  // built, and its destructor has to join the thread before they are destroyed.
  LoopbackServer server;
};
}  // namespace

TEST(ShortConnect, RefusedAndInvalidTargets) {
  CTcpShortComm comm;
  const RefusingPort port;
  EXPECT_EQ(comm.Connect("127.0.0.1", port), CTcpShortComm::ERR_REFUSED);
  // A failed connect leaves no descriptor behind, and the object is back in its closed state.
  EXPECT_EQ(comm.Socket(), -1);
  EXPECT_EQ(comm.State(), CTcpShortComm::STATE_CLOSED);
  EXPECT_EQ(comm.Connect("localhost", port), -100);  // no name resolution here
  EXPECT_EQ(comm.Connect("127.0.0.1", 0), -100);
}

TEST(ShortConnect, PeerThatNeverAnswersIsGivenUpAfterTheTimeout) {
  // A listener whose accept queue is full drops further connection requests,
  // so a connect to it waits: only the timeout ends it.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  // The port was bound as 0, so the kernel's choice is read back into sa, which the fillers and
  // the tested connect then use.
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  std::vector<int> fillers;
  // On Linux a backlog of 0 still admits one completed connection, so four attempts are more than
  // the queue holds. The descriptors stay open until the end to keep it full.
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, because the fillers that find no room would otherwise hang in connect
    // themselves.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    fillers.push_back(fd);
  }
  CTcpShortComm comm;
  auto start = std::chrono::steady_clock::now();
  // The last argument is the timeout of 1 second. Running out of time is reported with the same
  // code as a refusal, and the bound of 4 seconds below leaves room for a busy machine.
  EXPECT_EQ(comm.Connect("127.0.0.1", ntohs(sa.sin_port), 1), CTcpShortComm::ERR_REFUSED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(comm.Socket(), -1);
  for (int fd : fillers) close(fd);
  close(listener);
}

TEST(ShortConnect, ResolveAddress) {
  EXPECT_EQ(ResolveAddress(""), "");
  EXPECT_EQ(ResolveAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveAddress("no-such-host.invalid"), "0.0.0.0");
}

TEST(ShortConnect, InitAndProxySettings) {
  CConfigImpl cfg;
  cfg.SetProperty("ip", "127.0.0.1");
  cfg.SetProperty("port", "9100");
  CTcpShortComm comm;
  EXPECT_EQ(comm.Init(nullptr), -1);
  EXPECT_EQ(comm.Init(&cfg), 0);
  EXPECT_EQ(comm.ServerAddress(), "127.0.0.1");
  EXPECT_EQ(comm.ServerPort(), 9100);
  // A proxy port of 0 or below is not accepted: after both calls the kind is still PROXY_NONE,
  // although an address and credentials were given.
  comm.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", 0, "u", "p");
  comm.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", -3, "u", "p");
  EXPECT_EQ(comm.ProxyKind(), CTcpShortComm::PROXY_NONE);  // stays direct
  // The port is no number and the address is missing: the port reads as 0 and the address as an
  // empty string.
  CConfigImpl bad;
  bad.SetProperty("port", "x");
  CTcpShortComm other;
  other.Init(&bad);
  EXPECT_EQ(other.ServerPort(), 0);
  EXPECT_EQ(other.ServerAddress(), "");
}

TEST(ShortReceive, PeerCloseAndTimeout) {
  // The serve function returns at once, whereupon LoopbackServer closes the accepted connection
  // and the client reads the end of the stream.
  LoopbackServer closer([](int) {});
  CTcpShortComm comm;
  ASSERT_EQ(comm.Connect("127.0.0.1", closer.Port()), 0);
  EXPECT_EQ(comm.State(), CTcpShortComm::STATE_CONNECTED);
  char buf[16];
  // RecvOnce returns -1 for a closed peer as well as for a timeout; State() is what tells the two
  // apart.
  EXPECT_EQ(comm.RecvOnce(2, buf, sizeof buf), -1);
  EXPECT_EQ(comm.State(), CTcpShortComm::STATE_CLOSED);

  // silent well past the timeout (until the client closes), so that a wait
  // that overruns on a busy machine is not mistaken for one that waited for the peer
  LoopbackServer silent([](int fd) { RecvFd(fd, 1, 4000); });
  // The same object connects again after the peer's close, with no call to Close() in between.
  ASSERT_EQ(comm.Connect("127.0.0.1", silent.Port()), 0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(comm.RecvOnce(1, buf, sizeof buf), -1);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(waited, 0.95);
  // The bound lies below the 4 seconds after which the silent server hangs up, so a wait that was
  // ended by the peer would fail here.
  EXPECT_LT(waited, 3.0);
  EXPECT_EQ(comm.State(), CTcpShortComm::STATE_CONNECTED);  // a timeout changes nothing
  comm.Close();
}

TEST(ShortReceive, SocketIsClosedOnlyOnce) {
  LoopbackServer server([](int fd) { RecvFd(fd, 1, 500); });
  int other = -1;
  {
    CTcpShortComm comm;
    ASSERT_EQ(comm.Connect("127.0.0.1", server.Port()), 0);
    int fd = comm.Socket();
    // The server takes its end first, so that its accept cannot be handed
    // the number this close frees.
    for (int i = 0; i < 400 && server.Accepted() == 0; ++i) usleep(5000);
    ASSERT_EQ(server.Accepted(), 1);
    comm.Close();
    // The freed number goes to the next descriptor opened.
    other = socket(AF_INET, SOCK_STREAM, 0);
    // POSIX hands out the lowest free descriptor number. Were the number not reused, the second
    // close could do no visible harm and the test would prove nothing.
    ASSERT_EQ(other, fd);
    comm.Close();  // a second close and the destructor must leave it alone
    EXPECT_EQ(comm.SendAll("x", 1), -1);
  }
  // F_GETFD fails on a closed descriptor, so any other result shows that the new socket outlived
  // both the second Close() and the destructor.
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);
}

TEST(HttpConnect, RequestTextWithAndWithoutCredentials) {
  for (bool creds : {false, true}) {
    ScriptedProxy proxy("HTTP/1.1 200 Connection established\r\n\r\n");
    CTcpShortComm comm;
    comm.SetServer("10.1.2.3", 8443);
    // The password is passed in both rounds; an empty user name alone is enough to leave the
    // credentials out.
    comm.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", proxy.server.Port(), creds ? "user" : "", "pass12");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), 0);
    string want = "CONNECT 10.1.2.3:8443 HTTP/1.1\r\nHost: 10.1.2.3:8443\r\n";
    // The Base64 text encodes "user:pass12" and goes out under both header names, in this order,
    // since the whole request is compared.
    if (creds)
      want +=
          "Authorization: Basic dXNlcjpwYXNzMTI=\r\n"
          "Proxy-Authorization: Basic dXNlcjpwYXNzMTI=\r\n";
    want += "\r\n";
    EXPECT_EQ(proxy.Request(), want);
  }
}

TEST(HttpConnect, StatusLineDecides) {
  // The code after the first blank must be exactly 200: "2000" and "20" fail, while a missing
  // reason phrase passes. Later header lines neither help nor hurt.
  struct Case {
    string reply;
    int want;
  } cases[] = {
      {"HTTP/1.1 200 Connection established\r\nProxy-agent: x\r\n\r\n", 0},
      {"HTTP/1.0 200\r\n\r\n", 0},
      // "200" elsewhere in a refusal is no success
      {"HTTP/1.1 407 Proxy Authentication Required\r\nX-Code: 200\r\n\r\n", -1},
      {"HTTP/1.1 502 Bad Gateway 200\r\n\r\n", -1},
      {"HTTP/1.1 2000 Odd\r\n\r\n", -1},
      {"XTTP/1.1 200 OK\r\n\r\n", -1},
      {"HTTP/1.1 200 OK\r\n", -1},                                   // header never ends: read times out
      {"HTTP/1.1 200 OK\r\n" + string(9000, 'h') + "\r\n\r\n", -1},  // header too long
      // the only blank ends the status line: nothing is read past it
      {"HTTP/1.1 \r\n\r\n", -1},
      {"HTTP/1.1 20\r\n\r\n", -1},
      {"HTTP/1.1 200\r\nVia: proxy 200 \r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.reply);
    CTcpShortComm comm;
    // Port 1 is just text in the CONNECT line; the scripted proxy does not dial it.
    comm.SetServer("127.0.0.1", 1);
    comm.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", proxy.server.Port(), "", "");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), c.want) << c.reply.substr(0, 40);
  }
}

TEST(HttpConnect, TricklingProxyIsBoundedByTheRequestTimeout) {
  // One byte every half second never ends the header; each read succeeds in
  // time, so only the limit on the whole handshake ends it.
  std::atomic<bool> done{false};
  // Capturing by reference works because done is declared before the server, whose destructor
  // joins the thread while done still exists.
  LoopbackServer server([&](int fd) {
    ScriptedProxy::RecvUntilBlank(fd);
    // These are 25 + 100 bytes, so at half a second each the reply would take about a minute, far
    // beyond the limit under test.
    const string reply = "HTTP/1.1 200 OK\r\nX-Slow: " + string(100, 'x');
    for (char c : reply) {
      if (done || !SendAllFd(fd, string(1, c))) return;
      // Serves as a pause that ends early when the client closes.
      RecvFd(fd, 1, 500);
    }
  });
  CTcpShortComm comm;
  comm.SetServer("127.0.0.1", 1);
  comm.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", server.Port(), "", "");
  ASSERT_EQ(comm.Connect("127.0.0.1", server.Port()), 0);
  auto start = std::chrono::steady_clock::now();
  // With a limit of 2 seconds just a handful of bytes have arrived when the handshake gives up.
  EXPECT_EQ(comm.ProxyHandshake(2), -1);
  done = true;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  comm.Close();
}

TEST(SocksReplies, ShortAndOddRepliesFail) {
  // The lengths are explicit because the replies contain zero bytes, at which a plain C string
  // would end. This one is version 5 with method 0, no authentication.
  const string ok5("\x05\x00", 2);
  const string bound("\x7f\x00\x00\x01\x00\x50", 6);
  // Read counts match the requests without credentials: 3 for the SOCKS5 greeting, 4 + 4 + 2 = 10
  // for its connect request, and 8 + 1 = 9 for SOCKS4 with an empty user name. In SOCKS4 0x5A
  // grants the request and 0x5B rejects it.
  struct Case {
    int kind;
    std::vector<Step> steps;
    int want;
  } cases[] = {
      {CTcpShortComm::PROXY_SOCKS5, {{3, ok5}, {10, string("\x05\x00\x00\x01", 4) + bound}}, 0},
      // connect reply cut after four bytes: lengths are read exactly, so it fails
      {CTcpShortComm::PROXY_SOCKS5, {{3, ok5}, {10, string("\x05\x00\x00\x01", 4)}}, -1},
      {CTcpShortComm::PROXY_SOCKS5, {{3, ok5}, {10, string("\x05\x05\x00\x01", 4) + bound}}, -1},
      {CTcpShortComm::PROXY_SOCKS5, {{3, string("\x05\xFF", 2)}}, -1},
      {CTcpShortComm::PROXY_SOCKS5, {{3, string("\x04\x00", 2)}}, -1},
      {CTcpShortComm::PROXY_SOCKS5, {{3, string("\x05\x02", 2)}}, -1},  // no credentials to give
      {CTcpShortComm::PROXY_SOCKS5, {{3, string("\x05", 1)}}, -1},
      {CTcpShortComm::PROXY_SOCKS4, {{9, string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8)}}, 0},
      {CTcpShortComm::PROXY_SOCKS4, {{9, string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8)}}, -1},
      {CTcpShortComm::PROXY_SOCKS4, {{9, string("\x00\x5A\x00", 3)}}, -1},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(c.steps);
    CTcpShortComm comm;
    comm.SetServer("127.0.0.1", 80);
    comm.SetProxy(c.kind, "127.0.0.1", proxy.server.Port(), "", "");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), c.want) << c.kind << " " << c.steps.back().answer.size();
  }
}

TEST(SocksReplies, RequestBytes) {
  {
    ScriptedProxy proxy({{9, string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8)}});
    CTcpShortComm comm;
    comm.SetServer("127.0.0.2", 0x1F90);
    comm.SetProxy(CTcpShortComm::PROXY_SOCKS4, "127.0.0.1", proxy.server.Port(), "", "");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), 0);
    // Version 4, command 1, port 0x1F90 (8080) with the high byte first, the four address bytes,
    // then the zero that ends the empty user name.
    EXPECT_EQ(proxy.Request(), string("\x04\x01\x1F\x90\x7F\x00\x00\x02\x00", 9));
  }
  {
    // With credentials the greeting offers two methods, 2 (user and password) and 0, hence 4
    // bytes. Choosing 2 adds a round of its own: version 1, then each text behind its length, 1 +
    // 1 + 6 + 1 + 2 = 11 bytes.
    ScriptedProxy proxy({{4, string("\x05\x02", 2)},
                         {1 + 1 + 6 + 1 + 2, string("\x01\x00", 2)},
                         {10, string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10)}});
    CTcpShortComm comm;
    comm.SetServer("127.0.0.2", 0x1F90);
    comm.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", proxy.server.Port(), "trader", "pw");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), 0);
    EXPECT_EQ(proxy.Request(), string("\x05\x02\x02\x00"
                                      "\x01\x06trader\x02pw"
                                      "\x05\x01\x00\x01\x7F\x00\x00\x02\x1F\x90",
                                      4 + 11 + 10));
  }
}

TEST(SocksReplies, HostNamesUseSocks4aAndDomainType) {
  {
    // The 8 fixed bytes, the zero of the empty user name, then "trade.test" with its own closing
    // zero.
    ScriptedProxy proxy({{8 + 1 + 11, string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8)}});
    CTcpShortComm comm;
    comm.SetServer("trade.test", 0x1F90);
    comm.SetProxy(CTcpShortComm::PROXY_SOCKS4, "127.0.0.1", proxy.server.Port(), "", "");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), 0);
    EXPECT_EQ(proxy.Request(), string("\x04\x01\x1F\x90\x00\x00\x00\x01\x00trade.test\x00", 20));
  }
  {
    // The literal is split after \x04 because a hex escape takes every hex digit that follows, so
    // "abcd" would become part of it. The request length is 4 + 1 + 10 + 2 = 17.
    ScriptedProxy proxy({{3, string("\x05\x00", 2)},
                         {4 + 1 + 10 + 2, string("\x05\x00\x00\x03\x04"
                                                 "abcd\x00\x50",
                                                 11)}});
    CTcpShortComm comm;
    comm.SetServer("trade.test", 0x1F90);
    comm.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", proxy.server.Port(), "", "");
    ASSERT_EQ(comm.Connect("127.0.0.1", proxy.server.Port()), 0);
    EXPECT_EQ(comm.ProxyHandshake(), 0);  // a bound address given as a name is read whole
    EXPECT_EQ(proxy.Request(), string("\x05\x01\x00\x05\x01\x00\x03\x0Atrade.test\x1F\x90", 20));
  }
}

TEST(RealProxies, HttpConnectThroughTinyproxy) {
  LoopbackServer echo(Echo);
  HttpProxy open, guarded;
  if (!open.Start() || !guarded.Start("trader", "s3cret")) GTEST_SKIP() << "tinyproxy unavailable";
  CTcpShortComm comm;
  comm.SetServer("127.0.0.1", echo.Port());
  comm.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", open.Port(), "", "");
  ExpectTunnel(comm);

  CTcpShortComm authed;
  authed.SetServer("127.0.0.1", echo.Port());
  authed.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", guarded.Port(), "trader", "s3cret");
  ExpectTunnel(authed);

  // An empty password goes with an empty user name, so the first round sends no credentials and
  // the second sends wrong ones.
  for (const char* pw : {"", "wrong"}) {
    CTcpShortComm refused;  // 407
    refused.SetServer("127.0.0.1", echo.Port());
    refused.SetProxy(CTcpShortComm::PROXY_HTTP, "127.0.0.1", guarded.Port(), *pw ? "trader" : "", pw);
    // Reaching the proxy succeeds even so; the refusal first shows in the handshake.
    ASSERT_EQ(refused.Connect("127.0.0.1", guarded.Port()), 0);
    EXPECT_EQ(refused.ProxyHandshake(), -1) << pw;
    refused.Close();
  }
}

TEST(RealProxies, Socks5ThroughMicrosocks) {
  LoopbackServer echo(Echo);
  Socks5Proxy open, guarded;
  if (!open.Start() || !guarded.Start("trader", "s3cret")) GTEST_SKIP() << "microsocks unavailable";
  CTcpShortComm comm;
  comm.SetServer("127.0.0.1", echo.Port());
  comm.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", open.Port(), "", "");
  ExpectTunnel(comm);

  CTcpShortComm authed;
  authed.SetServer("127.0.0.1", echo.Port());
  authed.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", guarded.Port(), "trader", "s3cret");
  ExpectTunnel(authed);

  CTcpShortComm named;  // the proxy resolves the name
  named.SetServer("localhost", echo.Port());
  named.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", open.Port(), "", "");
  ExpectTunnel(named);

  CTcpShortComm noMethod;  // offers no authentication: method 0xFF
  noMethod.SetServer("127.0.0.1", echo.Port());
  noMethod.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", guarded.Port(), "", "");
  ASSERT_EQ(noMethod.Connect("127.0.0.1", guarded.Port()), 0);
  EXPECT_EQ(noMethod.ProxyHandshake(), -1);

  // Here the user and password method is offered, so the refusal comes a step later than for
  // noMethod, in answer to the credentials.
  CTcpShortComm badPassword;
  badPassword.SetServer("127.0.0.1", echo.Port());
  badPassword.SetProxy(CTcpShortComm::PROXY_SOCKS5, "127.0.0.1", guarded.Port(), "trader", "no");
  ASSERT_EQ(badPassword.Connect("127.0.0.1", guarded.Port()), 0);
  EXPECT_EQ(badPassword.ProxyHandshake(), -1);
}

TEST(RealProxies, Socks4ThroughDante) {
  LoopbackServer echo(Echo);
  // Something does listen on the blocked port, so the failure below comes from the proxy's rule
  // and not from a dead target.
  LoopbackServer blocked([](int) {});
  Socks4Proxy proxy;
  if (!proxy.Start(blocked.Port())) GTEST_SKIP() << "dante unavailable";
  CTcpShortComm comm;
  comm.SetServer("127.0.0.1", echo.Port());
  comm.SetProxy(CTcpShortComm::PROXY_SOCKS4, "127.0.0.1", proxy.Port(), "", "");
  ExpectTunnel(comm);

  CTcpShortComm refused;  // a rule refuses the target: 0x5B
  refused.SetServer("127.0.0.1", blocked.Port());
  refused.SetProxy(CTcpShortComm::PROXY_SOCKS4, "127.0.0.1", proxy.Port(), "", "");
  ASSERT_EQ(refused.Connect("127.0.0.1", proxy.Port()), 0);
  EXPECT_EQ(refused.ProxyHandshake(), -1);
}
