// Sockets whose events arrive through the thread's queue, against peers on
// loopback: a plain blocking server on its own thread, or framework sockets
// of the same thread.
#include <gtest/gtest.h>

#include <afxsock.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

using namespace platform::test;

namespace {

// Pumps the thread's messages until `done` holds or `ms` pass.
bool PumpUntil(const std::function<bool()>& done, unsigned ms = 3000) {
  ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    PumpFor(2);
  }
  return true;
}

// A blocking peer on its own thread: listens on a free loopback port and
// runs `script` with each accepted connection.
class Peer {
 public:
  // `receiveBuffer` > 0 fixes the accepted connections' receive buffer, so
  // the system never grows it (and frees the sender's buffer) on its own.
  explicit Peer(std::function<void(int fd)> script, int connections = 1, int receiveBuffer = 0) {
    lfd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(lfd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lfd_, (sockaddr*)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(lfd_, (sockaddr*)&a, &len);
    port_ = ntohs(a.sin_port);
    listen(lfd_, 4);
    th_ = std::thread([this, script, connections] {
      for (int i = 0; i < connections; i++) {
        int fd = accept(lfd_, nullptr, nullptr);
        if (fd < 0) return;
        script(fd);
        close(fd);
      }
    });
  }
  ~Peer() {
    shutdown(lfd_, SHUT_RDWR);
    th_.join();
    close(lfd_);
  }
  UINT port() const { return port_; }

  static std::string ReadSome(int fd, size_t n) {
    std::string s;
    while (s.size() < n) {
      char b[4096];
      ssize_t r = recv(fd, b, std::min(sizeof b, n - s.size()), 0);
      if (r <= 0) break;
      s.append(b, r);
    }
    return s;
  }
  static void Write(int fd, const std::string& s) { send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

 private:
  int lfd_;
  UINT port_ = 0;
  std::thread th_;
};

// Records every event as "<name>:<error>".
class CLoggingSocket : public CAsyncSocket {
 public:
  std::vector<std::string> log;
  std::string received;
  bool readOnReceive = true;
  std::function<void(CLoggingSocket*, const char*)> onEvent;
  void note(const char* what, int err) {
    log.push_back(std::string(what) + ":" + std::to_string(err));
    if (onEvent) onEvent(this, what);
  }
  void OnConnect(int e) override { note("connect", e); }
  void OnSend(int e) override { note("send", e); }
  void OnReceive(int e) override {
    if (readOnReceive) {
      char b[256];
      int n = Receive(b, sizeof b);
      if (n > 0) received.append(b, n);
    }
    note("receive", e);
  }
  void OnClose(int e) override { note("close", e); }
  void OnAccept(int e) override { note("accept", e); }
  void OnOutOfBandData(int e) override { note("oob", e); }
  bool saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  int count(const std::string& prefix) const {
    int n = 0;
    for (auto& s : log) n += s.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
};

// A window whose timer keeps ticking while the sockets talk.
class CTicker : public CWnd {
 public:
  int ticks = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_TIMER) ticks++;
    return CWnd::WindowProc(m, w, l);
  }
};

class SocketTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(AfxSocketInit()); }
  void TearDown() override { AfxDeleteTempMaps(); }
};

}  // namespace

TEST_F(SocketTest, ClientEventsArriveInOrderWhileTheThreadKeepsHandlingMessages) {
  Peer peer([](int fd) {
    std::string req = Peer::ReadSome(fd, 4);
    Peer::Write(fd, req == "ping" ? "pong" : "????");
  });
  CTicker ticker;
  ASSERT_TRUE(ticker.CreateEx(0, AfxRegisterWndClass(0), "ticker", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
  ticker.SetTimer(1, 5);

  CLoggingSocket s;
  ASSERT_TRUE(s.Create());
  EXPECT_FALSE(s.Connect("127.0.0.1", peer.port()));
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);  // as Windows reports a connect under way
  s.onEvent = [](CLoggingSocket* p, const char* what) {
    if (!strcmp(what, "send")) {
      EXPECT_EQ(p->Send("ping", 4), 4);
    }
  };
  ASSERT_TRUE(PumpUntil([&] { return s.saw("close:0"); }));
  PumpFor(30);  // nothing more comes
  EXPECT_EQ(s.log, (std::vector<std::string>{"connect:0", "send:0", "receive:0", "close:0"}));
  EXPECT_EQ(s.received, "pong");
  EXPECT_GT(ticker.ticks, 0);

  char b[8];
  EXPECT_EQ(s.Receive(b, sizeof b), 0);  // the peer's end
  CString addr;
  UINT port = 0;
  EXPECT_TRUE(s.GetPeerName(addr, port));
  EXPECT_STREQ(addr, "127.0.0.1");
  EXPECT_EQ(port, peer.port());
  s.Close();
  EXPECT_EQ(s.m_hSocket, INVALID_SOCKET);
  ticker.DestroyWindow();
}

// A handler that runs a message loop of its own (a dialog's, a wait's)
// while the peer's next bytes come: their notification, held back meanwhile,
// comes once the handler has returned, with no other event to bring it.
TEST_F(SocketTest, AReadAnnouncedWhileAHandlerRunsItsOwnLoopComesAfterItReturns) {
  Peer peer([](int fd) {
    Peer::Write(fd, "one");
    Peer::ReadSome(fd, 4);  // "more"
    Peer::Write(fd, "two");
    Peer::ReadSome(fd, 1);  // the connection stays until the end
  });
  CLoggingSocket s;
  ASSERT_TRUE(s.Create());
  s.Connect("127.0.0.1", peer.port());
  bool inside = false, waited = false;
  int receivesInside = 0;
  s.onEvent = [&](CLoggingSocket* p, const char* what) {
    if (strcmp(what, "receive") != 0) return;
    if (inside) {
      ++receivesInside;
      return;
    }
    if (p->received != "one" || waited) return;
    inside = true;
    EXPECT_EQ(p->Send("more", 4), 4);
    // the loop runs until the peer's answer waits, and a little on, as the
    // announcement of the answer comes meanwhile
    waited = PumpUntil([&] {
      DWORD n = 0;
      return p->IOCtl(WINSOCK_FIONREAD, &n) && n == 3;
    });
    PumpFor(20);
    inside = false;
  };
  ASSERT_TRUE(PumpUntil([&] { return s.received == "onetwo"; })) << s.received;
  EXPECT_TRUE(waited);
  EXPECT_EQ(receivesInside, 0) << "nothing of the socket's runs inside its own handler";
  EXPECT_EQ(s.Send("x", 1), 1);
  s.Close();
}

TEST_F(SocketTest, FailuresReportWinSockCodes) {
  // a port nobody listens on (kept bound meanwhile, so no other program can
  // take it): the connect fails through OnConnect only
  UINT closedPort;
  CAsyncSocket probe;
  ASSERT_TRUE(probe.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
  {
    CString a;
    probe.GetSockName(a, closedPort);
  }
  CLoggingSocket s;
  ASSERT_TRUE(s.Create());
  EXPECT_FALSE(s.Connect("127.0.0.1", closedPort));
  ASSERT_TRUE(PumpUntil([&] { return !s.log.empty(); }));
  PumpFor(20);
  EXPECT_EQ(s.log, (std::vector<std::string>{"connect:" + std::to_string(WSAECONNREFUSED)}));
  probe.Close();

  struct Case {
    const char* what;
    std::function<bool()> call;
    int error;
  };
  CAsyncSocket unconnected, listener, second;
  ASSERT_TRUE(unconnected.Create());
  ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());
  CString a;
  UINT used;
  listener.GetSockName(a, used);
  char b[4];
  Case cases[] = {
      {"receive before connecting", [&] { return unconnected.Receive(b, 4) != SOCKET_ERROR; }, WSAENOTCONN},
      {"send before connecting", [&] { return unconnected.Send("x", 1) != SOCKET_ERROR; }, WSAENOTCONN},
      {"accept with nobody waiting",
       [&] {
         CAsyncSocket n;
         return (bool)listener.Accept(n);
       },
       WSAEWOULDBLOCK},
      {"a port in use", [&] { return (bool)second.Create(used, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"); },
       WSAEADDRINUSE},
      {"no address", [&] { return (bool)unconnected.Connect("", 80); }, WSAEINVAL},
  };
  for (auto& c : cases) {
    WSASetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(CAsyncSocket::GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(second.m_hSocket, INVALID_SOCKET);  // a failed Create leaves no socket
}

TEST_F(SocketTest, ListenAcceptAndBothWaysOfClosingInOneThread) {
  CLoggingSocket listener;
  ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());
  CString a;
  UINT port;
  listener.GetSockName(a, port);

  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "graceful");
    CLoggingSocket server, client;
    listener.log.clear();
    listener.onEvent = [&](CLoggingSocket* l, const char* what) {
      if (!strcmp(what, "accept")) {
        SOCKADDR_IN from{};
        int len = sizeof from;
        EXPECT_TRUE(l->Accept(server, (SOCKADDR*)&from, &len));
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
      }
    };
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([&] { return client.saw("send:0") && server.saw("send:0"); }));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"accept:0"}));
    EXPECT_EQ(server.log, (std::vector<std::string>{"send:0"}));  // an accepted socket is writable at once

    EXPECT_EQ(server.Send("黄金", 4), 4);
    ASSERT_TRUE(PumpUntil([&] { return client.received == "黄金"; }));
    if (reset) {
      LINGER l{1, 0};
      ASSERT_TRUE(server.SetSockOpt(SO_LINGER, &l, sizeof l));
    }
    server.Close();
    ASSERT_TRUE(PumpUntil([&] { return client.count("close") > 0; }));
    PumpFor(20);
    EXPECT_EQ(client.log.back(), "close:" + std::to_string(reset ? WSAECONNRESET : 0));
    EXPECT_EQ(client.count("close"), 1);
    EXPECT_EQ(client.count("send"), 1);
  }
}

TEST_F(SocketTest, ReceiveReenablesReadNotificationsAndWouldBlockReenablesSend) {
  std::atomic<bool> drain{false};
  Peer peer(
      [&](int fd) {
        Peer::Write(fd, "one");
        while (!drain) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string all = Peer::ReadSome(fd, 1 << 30);  // until the client closes
      },
      1, 8192);
  CLoggingSocket s;
  s.readOnReceive = false;
  ASSERT_TRUE(s.Create());
  int small = 4096;
  s.SetSockOpt(SO_SNDBUF, &small, sizeof small);
  s.Connect("127.0.0.1", peer.port());
  ASSERT_TRUE(PumpUntil([&] { return s.count("receive") == 1; }));
  PumpFor(30);
  EXPECT_EQ(s.count("receive"), 1);  // unread data does not announce itself again

  char b[2];
  EXPECT_EQ(s.Receive(b, 2), 2);  // a partial read: the rest is announced anew
  ASSERT_TRUE(PumpUntil([&] { return s.count("receive") == 2; }));
  EXPECT_EQ(s.Receive(b, 2), 1);
  PumpFor(30);
  EXPECT_EQ(s.count("receive"), 2);

  // fill the connection until a send would block
  std::string chunk(65536, 'x');
  int sent = 0;
  for (int i = 0; i < 1000; i++) {
    int n = s.Send(chunk.data(), (int)chunk.size());
    if (n == SOCKET_ERROR) break;
    sent += n;
  }
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
  EXPECT_GT(sent, 0);
  PumpFor(30);
  EXPECT_EQ(s.count("send"), 1);  // still blocked: no FD_WRITE yet
  drain = true;
  ASSERT_TRUE(PumpUntil([&] { return s.count("send") == 2; }));
  s.Close();
}

TEST_F(SocketTest, DatagramsCarryTheSendersAddress) {
  CLoggingSocket a, b;
  a.readOnReceive = b.readOnReceive = false;
  ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_ALL_EVENTS, "127.0.0.1"));
  ASSERT_TRUE(b.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
  CString addr;
  UINT pa, pb;
  a.GetSockName(addr, pa);
  b.GetSockName(addr, pb);
  ASSERT_TRUE(PumpUntil([&] { return a.saw("send:0"); }));  // a datagram socket is writable at once
  EXPECT_EQ(a.SendTo("报价", 4, pb, "127.0.0.1"), 4);
  EXPECT_EQ(a.SendTo("", 0, pb, "127.0.0.1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return b.count("receive") == 1; }));
  char buf[16];
  CString from;
  UINT port = 0;
  EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, from, port), 4);
  EXPECT_EQ(std::string(buf, 4), "报价");
  EXPECT_STREQ(from, "127.0.0.1");
  EXPECT_EQ(port, pa);
  // an empty datagram is still announced and read as 0 bytes
  ASSERT_TRUE(PumpUntil([&] { return b.count("receive") == 2; }));
  EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, from, port), 0);
  EXPECT_TRUE(b.log == (std::vector<std::string>{"receive:0", "receive:0"}));  // only FD_READ selected
}

namespace {
// A blocking socket that can be told what to do while it waits.
class CWaitingSocket : public CSocket {
 public:
  int pending = 0;
  std::function<void(CWaitingSocket*)> whileWaiting;
  BOOL OnMessagePending() override {
    pending++;
    if (whileWaiting) whileWaiting(this);
    return CSocket::OnMessagePending();
  }
};
}  // namespace

TEST_F(SocketTest, BlockingSocketWaitsWhileOtherSocketsWaitTheirTurn) {
  // the peer answers once the client has waited through two ticks (or after
  // two seconds), so a busy machine cannot make the wait shorter than that
  std::atomic<bool> waited{false};
  Peer peer([&waited](int fd) {
    std::string line = Peer::ReadSome(fd, 5);
    for (int i = 0; i < 200 && !waited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Peer::Write(fd, line + "!");
  });
  Peer quiet([](int fd) { Peer::ReadSome(fd, 1); });

  // an asynchronous socket of the same thread whose events fall inside the
  // blocking calls: they are handled after them, in order
  CLoggingSocket other;
  ASSERT_TRUE(other.Create());
  other.Connect("127.0.0.1", quiet.port());

  CWaitingSocket s;
  s.m_nTimeOut = 10;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));  // returns connected
  EXPECT_EQ(s.Send("hello", 5), 5);
  int during = -1;
  s.whileWaiting = [&](CWaitingSocket* p) {
    char b[1];
    if (p->pending >= 2) waited = true;
    if (during == -1) {
      during = (int)other.log.size();
      EXPECT_EQ(p->Receive(b, 1), SOCKET_ERROR);  // one call at a time
      EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINPROGRESS);
    }
  };
  char buf[16] = {};
  int n = s.Receive(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "hello!");
  EXPECT_GT(s.pending, 1);  // kept called while the peer thought
  EXPECT_EQ(during, 0);     // nothing of the other socket ran inside the call
  ASSERT_TRUE(PumpUntil([&] { return other.saw("send:0"); }));
  EXPECT_EQ(other.log, (std::vector<std::string>{"connect:0", "send:0"}));
}

// A blocking call while a message not its own waits in the queue (one
// OnMessagePending leaves there): it sleeps until its socket's notice comes,
// with no tick to wake it meanwhile, and leaves that message where it was.
TEST_F(SocketTest, ABlockingCallWaitsForItsNoticeWhileAMessageNotItsOwnWaits) {
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  Peer peer([go](int fd) {
    std::string line = Peer::ReadSome(fd, 4);
    WaitForSingleObject(go, 10000);
    Peer::Write(fd, line + "!");
  });
  HWND other = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  CWaitingSocket s;
  s.m_nTimeOut = 60000;  // no tick while the call waits
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));
  EXPECT_EQ(s.Send("ping", 4), 4);
  ASSERT_TRUE(PostMessage(other, WM_USER + 5, 7, 0));
  s.pending = 0;
  s.whileWaiting = [go](CWaitingSocket*) { SetEvent(go); };
  char buf[16] = {};
  int n = s.Receive(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "ping!");
  EXPECT_GE(s.pending, 1);  // the message was offered to it
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, other, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  s.Close();
  DestroyWindow(other);
  CloseHandle(go);
}

TEST_F(SocketTest, CancellingABlockingCallEndsItWithInterrupted) {
  Peer peer([](int fd) { Peer::ReadSome(fd, 1); });  // never answers; ends when the client goes
  CWaitingSocket s;
  s.m_nTimeOut = 5;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));
  s.pending = 0;  // the connect may have waited through ticks of its own
  s.whileWaiting = [](CWaitingSocket* p) {
    if (p->pending >= 3) p->CancelBlockingCall();
  };
  char b[4];
  EXPECT_EQ(s.Receive(b, 4), SOCKET_ERROR);
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINTR);
  EXPECT_FALSE(s.IsBlocking());
  s.Close();
}

TEST_F(SocketTest, ArchiveOverASocketFileRoundTrips) {
  Peer peer([](int fd) {
    // echoes everything until the client shuts its side
    for (;;) {
      char b[512];
      ssize_t n = recv(fd, b, sizeof b, 0);
      if (n <= 0) break;
      Peer::Write(fd, std::string(b, n));
    }
  });
  CSocket s;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.Connect("127.0.0.1", peer.port()));
  CSocketFile file(&s);
  std::string big(10000, 'q');
  {
    CArchive out(&file, CArchive::store);
    out << (int)42 << CString("上海黄金") << (double)3.5;
    out << CString(big.c_str());
    out.Close();
  }
  s.ShutDown();
  CArchive in(&file, CArchive::load);
  int i = 0;
  CString t, bigBack;
  double d = 0;
  in >> i >> t >> d >> bigBack;
  EXPECT_EQ(i, 42);
  EXPECT_STREQ(t, "上海黄金");
  EXPECT_EQ(d, 3.5);
  EXPECT_EQ(bigBack.GetLength(), 10000);
  char b;
  EXPECT_EQ(file.Read(&b, 1), 0u);  // the peer's end after the echo
}

namespace {
// A loopback listener of the test thread: connections wait in its backlog
// until taken, so no other thread opens or closes descriptors meanwhile and
// the system hands a new socket the lowest free number.
struct BacklogListener {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  UINT port = 0;
  BacklogListener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr*)&a, &len);
    port = ntohs(a.sin_port);
    listen(fd, 4);
  }
  ~BacklogListener() { close(fd); }
  int take() const { return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
};
}  // namespace

TEST_F(SocketTest, ANewSocketOnAReusedNumberGetsOnlyItsOwnEventsInOrder) {
  BacklogListener listener;
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };  // lets the watcher post
  // Ways to close a socket while its notifications still wait in the queue.
  struct Case {
    const char* what;
    std::function<SOCKET()> leave;  // returns the number it closed
  };
  Case cases[] = {
      {"a blocking connect returned before the socket's FD_WRITE was handled",
       [&]() -> SOCKET {
         CSocket old;
         EXPECT_TRUE(old.Create());
         EXPECT_TRUE(old.Connect("127.0.0.1", listener.port));
         int peer = listener.take();
         settle();
         SOCKET n = old.m_hSocket;
         old.Close();
         close(peer);
         return n;
       }},
      {"data and the end announced but not handled",
       [&]() -> SOCKET {
         CLoggingSocket old;
         EXPECT_TRUE(old.Create(0, SOCK_STREAM, FD_READ | FD_CLOSE));
         old.Connect("127.0.0.1", listener.port);
         int peer = listener.take();
         Peer::Write(peer, "old");
         close(peer);
         settle();
         SOCKET n = old.m_hSocket;
         old.Close();
         EXPECT_TRUE(old.log.empty());
         return n;
       }},
  };
  int reusedRounds = 0;
  for (int round = 0; round < 2; round++) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      SOCKET reused = c.leave();
      // the new socket must get the old number: numbers below it that
      // another thread freed meanwhile are taken by spare sockets first
      std::list<CLoggingSocket> spare;
      CLoggingSocket* p = nullptr;
      while (!p && spare.size() < 8) {
        CLoggingSocket& t = spare.emplace_back();
        ASSERT_TRUE(t.Create());
        if (t.m_hSocket == reused) p = &t;
        if (t.m_hSocket > reused) break;  // taken elsewhere: nothing to show this time
      }
      if (!p) continue;
      CLoggingSocket& s = *p;
      reusedRounds++;
      s.Connect("127.0.0.1", listener.port);
      int peer = listener.take();
      ASSERT_GE(peer, 0);
      Peer::Write(peer, "pong");
      s.onEvent = [&peer](CLoggingSocket*, const char* what) {
        if (!strcmp(what, "receive") && peer >= 0) {
          close(peer);
          peer = -1;
        }
      };
      settle();  // the new socket's own events queue up behind the old ones
      ASSERT_TRUE(PumpUntil([&] { return s.saw("close:0"); }));
      PumpFor(20);
      // data and writability may be seen in either order once connected
      ASSERT_EQ(s.log.size(), 4u) << ::testing::PrintToString(s.log);
      EXPECT_EQ(s.log.front(), "connect:0");
      EXPECT_EQ(s.log.back(), "close:0");
      EXPECT_EQ(s.count("send"), 1);
      EXPECT_EQ(s.count("receive"), 1);
      EXPECT_EQ(s.received, "pong");
      if (peer >= 0) close(peer);
    }
  }
  EXPECT_GT(reusedRounds, 0);
}

TEST_F(SocketTest, EventsHeldForABlockingSocketClosedMeanwhileDoNotReachItsSuccessor) {
  // A blocking call keeps its own socket's FD_WRITE back; while it waits,
  // the thread handles the other notifications, and one of them closes the
  // blocking socket and opens a new one, which gets the same number.
  BacklogListener listener;
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  CWaitingSocket blocking;
  blocking.m_nTimeOut = 5;
  ASSERT_TRUE(blocking.Create());
  ASSERT_TRUE(blocking.Connect("127.0.0.1", listener.port));
  int bp = listener.take();
  settle();  // its FD_WRITE is queued
  CLoggingSocket other;
  ASSERT_TRUE(other.Create());
  other.Connect("127.0.0.1", listener.port);
  int op = listener.take();
  settle();

  SOCKET number = blocking.m_hSocket;
  CLoggingSocket successor;
  other.onEvent = [&](CLoggingSocket*, const char* what) {
    if (strcmp(what, "connect")) return;
    blocking.Close();
    EXPECT_TRUE(successor.Create());
  };
  blocking.whileWaiting = [](CWaitingSocket*) { CSocket::ProcessAuxQueue(); };
  char b[4];
  EXPECT_EQ(blocking.Receive(b, sizeof b), SOCKET_ERROR);
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINTR);  // closed under the call
  EXPECT_EQ(other.log, (std::vector<std::string>{"connect:0", "send:0"}));
  if (successor.m_hSocket != number) GTEST_SKIP() << "another thread took the number";

  successor.Connect("127.0.0.1", listener.port);
  int sp = listener.take();
  ASSERT_TRUE(PumpUntil([&] { return successor.saw("send:0"); }));
  PumpFor(20);
  EXPECT_EQ(successor.log, (std::vector<std::string>{"connect:0", "send:0"}));
  for (int fd : {bp, op, sp}) close(fd);
}

TEST_F(SocketTest, EventsHeldBackDuringACancelledCallAreHandledAfterIt) {
  BacklogListener listener;
  CWaitingSocket s;
  s.m_nTimeOut = 5;
  ASSERT_TRUE(s.Create());
  ASSERT_TRUE(s.Connect("127.0.0.1", listener.port));
  int sp = listener.take();
  CLoggingSocket other;
  ASSERT_TRUE(other.Create());
  other.Connect("127.0.0.1", listener.port);
  int op = listener.take();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the other socket's events are queued
  // counted from the call on: the blocking connect above may have waited
  // through ticks of its own on a slow machine
  s.pending = 0;
  s.whileWaiting = [](CWaitingSocket* p) {
    if (p->pending >= 2) p->CancelBlockingCall();
  };
  char b[4];
  EXPECT_EQ(s.Receive(b, sizeof b), SOCKET_ERROR);
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINTR);
  EXPECT_TRUE(other.log.empty());  // not inside the call
  // nothing else arrives for any socket: what was held back still comes
  EXPECT_TRUE(PumpUntil([&] { return other.saw("send:0"); }, 1000));
  EXPECT_EQ(other.log, (std::vector<std::string>{"connect:0", "send:0"}));
  close(sp);
  close(op);
}

// ---- the program and the libraries it loads, each with its own copy of
// the socket classes, keep their sockets on one thread: every socket hears
// its own peer whichever copy made the first one, and a library that goes
// takes nothing of the others with it

namespace {

// A socket library loaded by its Windows name, unloaded at the end.
struct SockProbe {
  explicit SockProbe(const char* name) : module(LoadLibraryA(name)) {
    if (!module) return;
    connect = reinterpret_cast<bool (*)(UINT)>(GetProcAddress(module, "ProbeConnect"));
    received = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "ProbeReceived"));
    close = reinterpret_cast<void (*)()>(GetProcAddress(module, "ProbeClose"));
  }
  ~SockProbe() { Unload(); }
  bool bound() const { return connect && received && close; }
  // Leaves the library's socket as it is: open, when it was.
  void Unload() {
    if (module) FreeLibrary(module);
    module = nullptr;
  }
  HMODULE module;
  bool (*connect)(UINT) = nullptr;
  const char* (*received)() = nullptr;
  void (*close)() = nullptr;
};

// A plain listener on loopback that the sockets connect to.
class LoopbackListener {
 public:
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, (sockaddr*)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, (sockaddr*)&a, &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
  }
  ~LoopbackListener() {
    for (int fd : accepted_) close(fd);
    close(fd_);
  }
  UINT port() const { return port_; }
  // The next connection (a connect started on this thread has reached the
  // kernel already); -1 when none comes.
  int Next() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return -1;
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) accepted_.push_back(fd);
    return fd;
  }
  static void Write(int fd, const std::string& s) { send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

 private:
  int fd_ = -1;
  UINT port_ = 0;
  std::vector<int> accepted_;
};

class SocketCopiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(AfxSocketInit()); }
  void SetUp() override {
    ASSERT_TRUE(a.module && b.module) << "the probe libraries are not beside the test program";
    ASSERT_TRUE(a.bound() && b.bound());
    // a library's socket first: in the process, its copy comes first
    ASSERT_TRUE(a.connect(listener.port()));
    ASSERT_GE(peerA = listener.Next(), 0);
    ASSERT_TRUE(mine.Create());
    mine.Connect("127.0.0.1", listener.port());
    ASSERT_GE(peerMine = listener.Next(), 0);
    ASSERT_TRUE(b.connect(listener.port()));
    ASSERT_GE(peerB = listener.Next(), 0);
  }
  void TearDown() override {
    if (a.module) a.close();
    if (b.module) b.close();
    AfxDeleteTempMaps();
  }

  LoopbackListener listener;
  SockProbe a{"SockProbeA.dll"}, b{"SockProbeB.dll"};
  CLoggingSocket mine;
  int peerA = -1, peerMine = -1, peerB = -1;
};

}  // namespace

TEST_F(SocketCopiesTest, EverySocketHearsItsOwnPeerWhicheverCopyMadeTheFirst) {
  LoopbackListener::Write(peerB, "给 B");
  LoopbackListener::Write(peerMine, "给程序");
  LoopbackListener::Write(peerA, "给 A");
  EXPECT_TRUE(PumpUntil([&] {
    return std::string(a.received()) == "给 A" && mine.received == "给程序" && std::string(b.received()) == "给 B";
  })) << "A got \""
      << a.received() << "\", the program \"" << mine.received << "\", B \"" << b.received() << "\"";
}

// The library goes with its socket still open: data for that socket calls
// nothing, and the program's and the other library's sockets, old and new,
// go on; the library loaded again has sockets that work.
TEST_F(SocketCopiesTest, ALibraryThatGoesTakesNothingOfTheOthersWithIt) {
  a.Unload();
  ASSERT_EQ(GetModuleHandleA("SockProbeA.dll"), nullptr) << "the library stayed loaded";
  LoopbackListener::Write(peerA, "给走了的 A");
  LoopbackListener::Write(peerMine, "给程序");
  LoopbackListener::Write(peerB, "给 B");
  EXPECT_TRUE(PumpUntil([&] { return mine.received == "给程序" && std::string(b.received()) == "给 B"; }));

  CLoggingSocket later;
  ASSERT_TRUE(later.Create());
  later.Connect("127.0.0.1", listener.port());
  const int peerLater = listener.Next();
  ASSERT_GE(peerLater, 0);
  LoopbackListener::Write(peerLater, "新的");
  EXPECT_TRUE(PumpUntil([&] { return later.received == "新的"; }));

  SockProbe again("SockProbeA.dll");
  ASSERT_TRUE(again.bound());
  ASSERT_TRUE(again.connect(listener.port()));
  const int peerAgain = listener.Next();
  ASSERT_GE(peerAgain, 0);
  LoopbackListener::Write(peerAgain, "又来了");
  EXPECT_TRUE(PumpUntil([&] { return std::string(again.received()) == "又来了"; }));
  again.close();
}
