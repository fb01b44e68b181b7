// The HTTPS client's refusals without a server, and its stop against a
// peer that never answers the TLS handshake; transfers over TLS are tested
// with a real server by the updaters' downloads.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/https.h"
#include "platform/shell/tests/silent_resolver.h"

namespace {

struct NullSink : platform::HttpsSink {
  bool Head(const platform::HttpsAnswer&) override {
    ++heads;
    return true;
  }
  bool Body(const char*, size_t) override { return true; }
  int heads = 0;
};

TEST(Https, OnlyWellFormedHttpsUrlsAreTried) {
  for (const char* url : {"http://127.0.0.1/x", "ftp://h/x", "https://", "https://h/a b", "https://h/\r\nX: y", ""}) {
    SCOPED_TRACE(url);
    platform::HttpsRequest request;
    request.url = url;
    NullSink sink;
    EXPECT_EQ(platform::kHttpsBadUrl, platform::HttpsGet(request, sink));
    EXPECT_EQ(0, sink.heads);
  }
}

TEST(Https, ANonexistentCaFileTrustsNobody) {
  platform::HttpsRequest request;
  request.url = "https://127.0.0.1:1/x";
  request.caFile = "/nonexistent/ca.pem";
  request.timeoutMs = 2000;
  NullSink sink;
  int result = platform::HttpsGet(request, sink);
  EXPECT_NE(platform::kHttpsOk, result);
  EXPECT_EQ(0, sink.heads);
}

// Accepts one connection and reads what comes, answering nothing.
class SilentPeer {
 public:
  SilentPeer() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, (sockaddr*)&a, sizeof a);
    socklen_t n = sizeof a;
    getsockname(m_listen, (sockaddr*)&a, &n);
    m_port = ntohs(a.sin_port);
    listen(m_listen, 4);
    m_thread = std::thread([this] {
      int fd = accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      char c;
      bool first = true;
      while (recv(fd, &c, 1, 0) == 1)
        if (first) {
          first = false;
          m_heard.set_value();  // the client's hello has begun
        }
      close(fd);
    });
  }
  ~SilentPeer() {
    shutdown(m_listen, SHUT_RDWR);  // ends a wait for a client that never came
    m_thread.join();
    close(m_listen);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/x"; }
  std::future<void> Heard() { return m_heard.get_future(); }

 private:
  int m_listen = -1, m_port = 0;
  std::promise<void> m_heard;
  std::thread m_thread;
};

TEST(Https, AStopEndsATransferAtOnceAndRefusesTheNext) {
  SilentPeer peer;
  std::future<void> heard = peer.Heard();
  platform::TransferStop stop;
  platform::HttpsRequest request;
  request.url = peer.Url();
  request.timeoutMs = 20000;
  request.stop = &stop;
  NullSink sink;
  std::future<int> result = std::async(std::launch::async, [&] { return platform::HttpsGet(request, sink); });
  ASSERT_EQ(std::future_status::ready, heard.wait_for(std::chrono::seconds(10)));
  stop.Stop();
  // Well below the timeout, which the handshake would wait for.
  ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(5)));
  EXPECT_EQ(platform::kHttpsStopped, result.get());
  EXPECT_EQ(0, sink.heads);
  // Stopped, it stays so: the next transfer ends before it connects.
  SilentPeer other;
  request.url = other.Url();
  EXPECT_EQ(platform::kHttpsStopped, platform::HttpsGet(request, sink));
  EXPECT_EQ(std::future_status::timeout, other.Heard().wait_for(std::chrono::seconds(0)));
}

// The server's name (directly or through a SOCKS4 proxy) or the proxy's is
// looked up before any connection, on a name server that never answers: a
// stop ends the transfer at once, and without one the transfer's time bound
// ends the wait.
TEST(Https, AStopEndsATransferWhoseNameIsStillLookedUpAtOnce) {
  struct Case {
    const char* name;
    int proxyKind;
    const char* proxyHost;
  } cases[] = {
      {"directly", platform::kHttpsNoProxy, ""},
      {"through SOCKS4", platform::kHttpsProxySocks4, "127.0.0.1"},
      {"the proxy's name", platform::kHttpsProxyConnect, "proxy.example.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::test::SilentResolver resolver;
    platform::TransferStop stop;
    platform::HttpsRequest request;
    request.url = "https://updates.example.test/x";
    request.proxyKind = c.proxyKind;
    request.proxyHost = c.proxyHost;
    request.proxyPort = 1;  // never reached
    request.timeoutMs = 20000;
    request.stop = &stop;
    NullSink sink;
    std::future<int> result = std::async(std::launch::async, [&] { return platform::HttpsGet(request, sink); });
    ASSERT_EQ(std::future_status::ready, resolver.Asked().wait_for(std::chrono::seconds(10)));
    stop.Stop();
    ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(3)));
    EXPECT_EQ(platform::kHttpsStopped, result.get());
    EXPECT_EQ(0, sink.heads);
  }
  platform::test::SilentResolver resolver;
  platform::HttpsRequest request;
  request.url = "https://updates.example.test/x";
  request.timeoutMs = 200;
  NullSink sink;
  std::string detail;
  EXPECT_EQ(platform::kHttpsConnectFailed, platform::HttpsGet(request, sink, &detail));
  EXPECT_NE(std::string::npos, detail.find("updates.example.test")) << detail;
}

}  // namespace
