// Sessions through real proxies on loopback (tinyproxy for HTTP CONNECT,
// microsocks for SOCKS5, dante for SOCKS4 and 4A) and through the HTTP
// tunnel, with the quote server behind them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/base/tests/temp_folder.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/Communication.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/SiteNames.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;

namespace {

constexpr uint16_t ProxySiteCredentials = 0x0800;
constexpr uint16_t ProxyInflate = 0x4000;
const char* const Refused = "SOCKS代理服务器拒绝提供代理服务.原因：";

struct Proxied : ::testing::Test {
  Profile profile;
  Host host;
  QuoteServer server;
  void SetUp() override { ASSERT_TRUE(server.Start({"--user", "trader", "--password", "secret"})); }
  // Connects to the server (by `address`) and waits for the login or a failure.
  bool LogIn(const char* address = "127.0.0.1") {
    auto site = host.Site(server.Port(), ProxySiteCredentials | ProxyInflate);
    strcpy(site.address, address);
    if (QelConnect(&site) != 1) return false;
    return host.PumpUntil([&] { return host.Count(4) > 0 || host.Count(8) > 0; }) && host.Count(4) > 0;
  }
  std::string FailureText() const {
    for (auto& n : host.notices)
      if (n.record.kind == 2) return n.text;
    return std::string();
  }
  // Disconnects and waits for the posted close record, so the next session
  // starts clean. A session that failed has posted its close already and
  // posts no other.
  void Disconnect() {
    const bool closed = host.Count(8) > 0;
    QelDisconnect(host.Session());
    if (!closed) {
      EXPECT_TRUE(host.PumpUntil([&] { return host.Count(8) > 0; }, 5000)) << "no close record";
    }
    host.notices.clear();
  }
  void RequestAndAnswer() {
    Bytes r = Request(0x0301);
    ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
    ASSERT_TRUE(host.PumpUntil([&] { return !host.Answers().empty(); }));
    EXPECT_EQ(TypeOf(host.Answers().back()), 0x0301);
  }
};

TEST_F(Proxied, HttpConnectWithAndWithoutBasicAuthentication) {
  struct Case {
    std::string proxyUser, proxyPassword;
  } cases[] = {{"", ""}, {"relay", "password"}};
  for (auto& c : cases) {
    testsupport::HttpProxy proxy;
    ASSERT_TRUE(proxy.Start(c.proxyUser, c.proxyPassword));
    profile.UseProxy(quotecomm::ProxyHttpConnect, proxy.Port(), c.proxyUser, c.proxyPassword);
    ASSERT_TRUE(LogIn()) << FailureText() << server.Log();
    RequestAndAnswer();
    Disconnect();
  }
}

TEST_F(Proxied, HttpConnectRefusalRetriesOnPort443ThenReports) {
  testsupport::HttpProxy proxy;
  ASSERT_TRUE(proxy.Start("relay", "password"));
  profile.UseProxy(quotecomm::ProxyHttpConnect, proxy.Port());  // no user: 407
  EXPECT_FALSE(LogIn());
  ASSERT_TRUE(host.WaitFor(2));
  EXPECT_EQ(host.Count(1), 2) << "a second connect, to port 443";
  EXPECT_EQ(host.Count(2, 1), 1);
  EXPECT_EQ(FailureText().rfind(Refused, 0), 0u) << FailureText();
  EXPECT_NE(FailureText().find("407"), std::string::npos) << FailureText();
}

// A user who starts with no settings file chooses a proxy (the proxy list
// stores the common record at once) and starts the program again: the
// record read back still names that proxy, password included, and the
// session goes through it.
TEST_F(Proxied, AProxyChosenInAFreshProfileIsUsedAfterARestart) {
  testsupport::TempDir config;
  suitepaths::ScopedVariable configHome("XDG_CONFIG_HOME", config.Path());  // the secret store
  struct Case {
    int type;
    std::string user, password;
  } cases[] = {{quotecomm::ProxyHttpConnect, "relay", "password"}, {quotecomm::ProxySocks5, "relay", "secret5"}};
  for (auto& c : cases) {
    Profile fresh;  // no Communication.ini yet
    testsupport::HttpProxy http;
    testsupport::Socks5Proxy socks;
    const bool started =
        c.type == quotecomm::ProxyHttpConnect ? http.Start(c.user, c.password) : socks.Start(c.user, c.password);
    ASSERT_TRUE(started);
    uint8_t* common = quotecomm::Settings().common;
    quotecomm::ProxyRecord chosen{};
    strcpy(chosen.user, c.user.c_str());
    strcpy(chosen.password, c.password.c_str());
    strcpy(chosen.address, "127.0.0.1");
    chosen.port = c.type == quotecomm::ProxyHttpConnect ? http.Port() : socks.Port();
    chosen.type = c.type;
    memcpy(common + quotecomm::CommonCurrentProxy, &chosen, sizeof chosen);
    common[quotecomm::CommonUseProxy] = 1;
    ASSERT_TRUE(quotecomm::WriteSiteCommonInfo());
    quotecomm::Communication().Init(fresh.Path().c_str());  // the next start reads the file
    quotecomm::ProxyRecord read{};
    memcpy(&read, quotecomm::Settings().common + quotecomm::CommonCurrentProxy, sizeof read);
    EXPECT_STREQ(read.address, "127.0.0.1");
    EXPECT_EQ(read.port, chosen.port);
    EXPECT_EQ(read.type, c.type);
    EXPECT_STREQ(read.password, c.password.c_str());
    ASSERT_TRUE(LogIn()) << c.type << " " << FailureText() << server.Log();
    RequestAndAnswer();
    Disconnect();
  }
}

TEST_F(Proxied, Socks5WithAndWithoutAPassword) {
  struct Case {
    std::string user, password, proxyPassword;
    bool accepted;
  } cases[] = {{"", "", "", true}, {"relay", "secret5", "secret5", true}, {"relay", "secret5", "wrong", false}};
  for (auto& c : cases) {
    testsupport::Socks5Proxy proxy;
    ASSERT_TRUE(proxy.Start(c.user, c.password));
    profile.UseProxy(quotecomm::ProxySocks5, proxy.Port(), c.user, c.proxyPassword);
    EXPECT_EQ(LogIn(), c.accepted) << c.proxyPassword << " " << FailureText() << " " << host.notices.size()
                                   << server.Log();
    if (c.accepted) {
      RequestAndAnswer();
    } else {
      EXPECT_EQ(host.Count(2, 1), 1);
      EXPECT_EQ(FailureText().rfind(Refused, 0), 0u) << FailureText();
    }
    Disconnect();
  }
}

TEST_F(Proxied, Socks5ThroughDante) {
  testsupport::Socks4Proxy dante;  // dante speaks SOCKS5 as well
  ASSERT_TRUE(dante.Start());
  profile.UseProxy(quotecomm::ProxySocks5, dante.Port());
  ASSERT_TRUE(LogIn()) << FailureText();
  RequestAndAnswer();
}

TEST_F(Proxied, Socks5WithAPasswordThroughDante) {
  testsupport::Socks4Proxy dante;
  if (!dante.StartWithUser("qsocks", "secret5")) {
    ASSERT_FALSE(dante.Why().empty()) << "dante did not start";
    GTEST_SKIP() << dante.Why();
  }
  profile.UseProxy(quotecomm::ProxySocks5, dante.Port(), dante.User(), "wrong");
  EXPECT_FALSE(LogIn());
  ASSERT_TRUE(host.WaitFor(2));
  EXPECT_EQ(FailureText().rfind(Refused, 0), 0u) << FailureText();
  Disconnect();
  profile.UseProxy(quotecomm::ProxySocks5, dante.Port(), dante.User(), "secret5");
  ASSERT_TRUE(LogIn()) << FailureText();
  RequestAndAnswer();
}

TEST_F(Proxied, Socks5RefusesAUserNameOver255Bytes) {
  testsupport::Socks5Proxy proxy;
  ASSERT_TRUE(proxy.Start("relay", "secret5"));
  // an outside host may pass any length; a SOCKS5 field holds 255 bytes
  std::string user(256, 'u');
  uint32_t session = XQVConnect("127.0.0.1", server.Port(), ProxySiteCredentials, host.Window(), 0, user.c_str(),
                                "secret5", "127.0.0.1", proxy.Port(), quotecomm::ProxySocks5, nullptr, 0);
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(host.WaitFor(2));
  EXPECT_EQ(host.Count(2, 1), 1);
  EXPECT_EQ(FailureText().rfind(Refused, 0), 0u) << FailureText();
  QelDisconnect(session);
}

TEST_F(Proxied, Socks4ByAddressAndByANameLookedUpHere) {
  testsupport::Socks4Proxy proxy;
  ASSERT_TRUE(proxy.Start());
  struct Case {
    int type;
    const char* address;
  } cases[] = {{quotecomm::ProxySocks4, "127.0.0.1"}, {quotecomm::ProxySocks4Local, "localhost"}};
  for (auto& c : cases) {
    profile.UseProxy(c.type, proxy.Port());
    ASSERT_TRUE(LogIn(c.address)) << c.type << " " << c.address << " " << FailureText();
    RequestAndAnswer();
    Disconnect();
  }
}

// dante speaks no SOCKS4A: a scripted proxy checks the request and then
// relays to the quote server.
TEST_F(Proxied, Socks4ASendsTheNameAndAnEmptyUserId) {
  std::string request;
  int serverPort = server.Port();
  testsupport::LoopbackServer proxy([&](int fd) {
    request = testsupport::RecvFd(fd, 8 + 1 + 10, 5000);  // head, empty user id, "localhost" and its zero
    testsupport::SendAllFd(fd, std::string("\0\x5A\0\0\0\0\0\0", 8));
    int upstream = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(serverPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(upstream, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::string login = testsupport::RecvFd(fd, 8 + 148, 5000);
    testsupport::SendAllFd(upstream, login);
    std::string frame = testsupport::RecvFd(upstream, 8, 5000);
    uint32_t length = 0;
    if (frame.size() == 8) memcpy(&length, frame.data() + 4, 4);
    frame += testsupport::RecvFd(upstream, length, 5000);
    testsupport::SendAllFd(fd, frame);
    testsupport::RecvFd(fd, 1, 5000);  // until the client closes
    close(upstream);
  });
  profile.UseProxy(quotecomm::ProxySocks4, proxy.Port());
  ASSERT_TRUE(LogIn("localhost")) << FailureText();
  uint16_t port = htons(static_cast<uint16_t>(serverPort));
  std::string expected = std::string("\x04\x01", 2) + std::string(reinterpret_cast<char*>(&port), 2) +
                         std::string("\0\0\0\x01\0localhost\0", 15);
  EXPECT_EQ(request, expected);
  Disconnect();
}

TEST_F(Proxied, Socks4RefusalGivesTheFailureAndItsText) {
  testsupport::Socks4Proxy proxy;
  ASSERT_TRUE(proxy.Start(server.Port()));
  profile.UseProxy(quotecomm::ProxySocks4, proxy.Port());
  EXPECT_FALSE(LogIn());
  ASSERT_TRUE(host.WaitFor(2));
  EXPECT_EQ(host.Count(2, 1), 1);
  EXPECT_EQ(FailureText().rfind(Refused, 0), 0u) << FailureText();
}

TEST_F(Proxied, UnreachableProxyGivesTheConnectFailure) {
  const testsupport::RefusingPort dead;
  profile.UseProxy(quotecomm::ProxySocks5, dead);
  EXPECT_FALSE(LogIn());
  ASSERT_TRUE(host.WaitFor(2));
  EXPECT_EQ(host.Count(2, 0), 1);
  EXPECT_EQ(FailureText(), "无法连接SOCKS代理服务器。");
}

TEST_F(Proxied, TunnelRequestsAreNumberedAcrossSessions) {
  // the quote server answers tunnel requests itself, as the proxy would relay them
  profile.UseProxy(quotecomm::ProxyTunnel, server.Port(), "relay", "pw");
  int before = quotecomm::CExSession::TunnelRequestCounter();
  ASSERT_TRUE(LogIn()) << FailureText() << server.Log() << host.notices.size() << " "
                       << host.notices.back().record.kind;
  RequestAndAnswer();
  Disconnect();
  ASSERT_TRUE(LogIn()) << FailureText();
  RequestAndAnswer();
  EXPECT_EQ(quotecomm::CExSession::TunnelRequestCounter(), before + 4);
  char serial[64];
  snprintf(serial, sizeof serial, "REQUEST %08d 148 Basic cmVsYXk6cHc=", before + 3);
  EXPECT_NE(server.Log().find(serial), std::string::npos) << "the second login is request " << before + 3 << "\n"
                                                          << server.Log();
}

TEST_F(Proxied, TunnelAnswersSplitOverReadsAndMergedInOneRead) {
  QuoteServer splitting;
  ASSERT_TRUE(splitting.Start({"--split", "5"}));
  profile.UseProxy(quotecomm::ProxyTunnel, splitting.Port());
  auto site = host.Site(splitting.Port(), ProxySiteCredentials | ProxyInflate);
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.WaitFor(4));
  // a container: three answers written together, each cut in pieces of 5 bytes
  auto container = quotepackets::BuildContainer({Request(0x0301), Request(0x0400), Request(0x0101, "", 0)});
  ASSERT_EQ(QelSendData(host.Session(), container.data(), static_cast<int>(container.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 3; }));
  auto answers = host.Answers();
  EXPECT_EQ(TypeOf(answers[0]), 0x0301);
  EXPECT_EQ(TypeOf(answers[1]), 0x0400);
  EXPECT_EQ(TypeOf(answers[2]), 0x0101);
}

TEST_F(Proxied, TunnelWithRawBytesIsRefusedWithAClearError) {
  profile.UseProxy(quotecomm::ProxyTunnelRaw, server.Port());
  auto site = host.Site(server.Port(), ProxySiteCredentials);
  EXPECT_EQ(QelConnect(&site), 0);
  char text[256] = {0};
  QelGetLastError(text, sizeof text);
  EXPECT_STREQ(text, quotecomm::ErrorRawTunnel);
  EXPECT_EQ(host.Count(1), 0) << "no connection was tried";
}

TEST(ProxyLabels, EachTypeIsLabelledByWhatItSends) {
  EXPECT_STREQ(quotecomm::ProxyTypeLabel(quotecomm::ProxySocks4), "Socks4A");
  EXPECT_STREQ(quotecomm::ProxyTypeLabel(quotecomm::ProxySocks4Local), "Socks4");
}

}  // namespace

namespace {

// tinyproxy relays each tunnel request to the quote server and closes the
// connection after the answer: the session stays ready, and each request
// after it goes on a new connection, one sent meanwhile included.
TEST_F(Proxied, TunnelThroughAProxyThatClosesAfterEachAnswer) {
  testsupport::HttpProxy proxy;
  ASSERT_TRUE(proxy.Start());
  profile.UseProxy(quotecomm::ProxyTunnel, proxy.Port());
  ASSERT_TRUE(LogIn()) << FailureText() << server.Log();
  RequestAndAnswer();
  Bytes r = Request(0x0400);
  // one sent at once after the answer, before the proxy's close arrives, and one after it
  ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 2; })) << server.Log();
  EXPECT_EQ(TypeOf(host.Answers().back()), 0x0400);
  quotecomm::CExSession* connection = quotecomm::Communication().Find(host.Session())->Connection();
  ASSERT_TRUE(host.PumpUntil([&] { return !connection->HasSocket(); })) << "the proxy closes after its answer";
  ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 3; })) << server.Log();
  EXPECT_EQ(host.Count(8), 0) << "the proxy's closes are not the session's";
  EXPECT_EQ(QelGetConnectStatus(host.Session(), 0), 3);
}

}  // namespace
