// The internet functions: URL splitting, one request to a small server on
// loopback read in pieces, and a close from another thread that ends a
// request waiting on a silent server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wininet.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WinInet, UrlsSplitIntoHostPortPathAndQuery) {
  struct Case {
    const char* url;
    bool ok;
    int scheme;
    const char* host;
    int port;
    const char* path;
    const char* extra;
  } cases[] = {
      {"http://h/update.ini", true, INTERNET_SCHEME_HTTP, "h", 80, "/update.ini", ""},
      {"http://127.0.0.1:8080/a/b?x=1", true, INTERNET_SCHEME_HTTP, "127.0.0.1", 8080, "/a/b", "?x=1"},
      {"https://h", true, INTERNET_SCHEME_HTTPS, "h", 443, "", ""},
      {"update.ini", false, 0, "", 0, "", ""},
      {"ftp://h/x", false, 0, "", 0, "", ""},
      {"http://h:0/", false, 0, "", 0, "", ""},
      {"http://h:99999/", false, 0, "", 0, "", ""},
      {"http:///x", false, 0, "", 0, "", ""},
      {"http://h/a\r\nX: y", false, 0, "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    char host[64] = {0}, path[64] = {0}, extra[64] = {0};
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra;
    ASSERT_EQ(c.ok, InternetCrackUrl(c.url, 0, 0, &parts) != FALSE);
    if (!c.ok) continue;
    EXPECT_EQ(c.scheme, parts.nScheme);
    EXPECT_STREQ(c.host, host);
    EXPECT_EQ(c.port, parts.nPort);
    EXPECT_STREQ(c.path, path);
    EXPECT_STREQ(c.extra, extra);
  }
}

// Answers one connection with `answer` and keeps the request it read. A
// server that holds on sends nothing more and keeps the connection until
// the client closes it; another closes it after the answer.
class OneShotServer {
 public:
  enum Ending { kCloses, kHoldsOn };
  explicit OneShotServer(const std::string& answer, Ending ending = kCloses) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, (sockaddr*)&a, sizeof a);
    socklen_t n = sizeof a;
    getsockname(listen_, (sockaddr*)&a, &n);
    port_ = ntohs(a.sin_port);
    listen(listen_, 1);
    thread_ = std::thread([this, answer, ending] {
      int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      timeval bound{30, 0};  // a client that never lets go fails the test, not the run
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
      char buf[4096];
      while (request_.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = recv(fd, buf, sizeof buf, 0);
        if (got <= 0) break;
        request_.append(buf, (size_t)got);
      }
      (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      heard_.set_value();
      if (ending == kHoldsOn)
        while (recv(fd, buf, sizeof buf, 0) > 0) {
        }
      close(fd);
      ended_.set_value();
    });
  }
  ~OneShotServer() {
    shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listen_);
  }
  int Port() const { return port_; }
  const std::string& Request() const { return request_; }
  // The request has come and the answer gone out.
  std::future<void> Heard() { return heard_.get_future(); }
  // The connection is closed (by the client, for a server that holds on).
  std::future<void> Ended() { return ended_.get_future(); }

 private:
  int listen_ = -1, port_ = 0;
  std::string request_;
  std::promise<void> heard_, ended_;
  std::thread thread_;
};

TEST(WinInet, ARequestGivesItsStatusAndItsBodyInPiecesThenItsEnd) {
  const std::string body(3000, 'b');
  OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + body);
  HINTERNET session = InternetOpen("Agent/1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, session);
  HINTERNET connection = InternetConnect(session, "127.0.0.1", (INTERNET_PORT)server.Port(), nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, INTERNET_FLAG_NO_UI, 0);
  ASSERT_NE(nullptr, connection);
  // a request is not made on a session, nor read from a connection
  EXPECT_EQ(nullptr, HttpOpenRequest(session, "GET", "/", nullptr, nullptr, nullptr, 0, 0));
  DWORD read = 0;
  char piece[1024];
  EXPECT_FALSE(InternetReadFile(connection, piece, sizeof piece, &read));
  HINTERNET request = HttpOpenRequest(connection, "GET", "/update.ini", "HTTP/1.0", nullptr, nullptr,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0);
  ASSERT_NE(nullptr, request);
  const char header[] = "Content-Type: text/xml; charset=utf-8\r\n";
  ASSERT_TRUE(HttpSendRequest(request, header, sizeof header - 1, nullptr, 0));
  char status[16] = {0};
  DWORD length = sizeof status;
  ASSERT_TRUE(HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE, status, &length, nullptr));
  EXPECT_STREQ("200", status);
  DWORD size = 0, sizeLength = sizeof size;
  ASSERT_TRUE(HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &size, &sizeLength, nullptr));
  EXPECT_EQ(3000u, size);
  std::string got;
  for (;;) {
    ASSERT_TRUE(InternetReadFile(request, piece, sizeof piece, &read));
    if (!read) break;
    EXPECT_LE(read, sizeof piece);
    got.append(piece, read);
  }
  EXPECT_EQ(body, got);
  EXPECT_EQ(0u, server.Request().find("GET /update.ini HTTP/1.0\r\n")) << server.Request();
  EXPECT_NE(std::string::npos, server.Request().find("User-Agent: Agent/1\r\n"));
  EXPECT_NE(std::string::npos, server.Request().find("Content-Type: text/xml; charset=utf-8\r\n"));
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(session));
}

TEST(WinInet, NoServerFailsTheSendAndACutBodyFailsTheRead) {
  HINTERNET session = InternetOpen("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  DWORD timeout = 2000;
  EXPECT_TRUE(InternetSetOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout));
  {
    int closedPort;
    {
      OneShotServer probe("");
      closedPort = probe.Port();
    }
    HINTERNET c =
        InternetConnect(session, "127.0.0.1", (INTERNET_PORT)closedPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r = HttpOpenRequest(c, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(HttpSendRequest(r, nullptr, 0, nullptr, 0));
    InternetCloseHandle(r);
    InternetCloseHandle(c);
  }
  OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort");
  HINTERNET c = InternetConnect(session, "127.0.0.1", (INTERNET_PORT)server.Port(), nullptr, nullptr,
                                INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET r = HttpOpenRequest(c, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_TRUE(HttpSendRequest(r, nullptr, 0, nullptr, 0));
  char piece[64];
  DWORD read = 0;
  ASSERT_TRUE(InternetReadFile(r, piece, sizeof piece, &read));
  EXPECT_EQ("short", std::string(piece, read));
  EXPECT_FALSE(InternetReadFile(r, piece, sizeof piece, &read));
  EXPECT_EQ(0u, read);
  InternetCloseHandle(r);
  InternetCloseHandle(c);
  InternetCloseHandle(session);
}

// A close from another thread ends a send that waits for the head of a
// silent server's answer, or a read that waits for the rest of its body, at
// once instead of at the receive timeout; the handle and those made on it
// are gone, and the connection is let go.
TEST(WinInet, ACloseFromAnotherThreadEndsAWaitOnASilentServerAtOnce) {
  const std::string half = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'x');
  struct Case {
    const char* name;
    std::string answer;
    bool closeSession;
  } cases[] = {
      {"no head", "", false},
      {"half the body", half, false},
      {"half the body, the session closed", half, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneShotServer server(c.answer, OneShotServer::kHoldsOn);
    std::future<void> heard = server.Heard(), ended = server.Ended();
    HINTERNET session = InternetOpen("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    DWORD timeout = 20000;
    ASSERT_TRUE(InternetSetOption(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
    HINTERNET connection = InternetConnect(session, "127.0.0.1", (INTERNET_PORT)server.Port(), nullptr, nullptr,
                                           INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequest(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(nullptr, request);
    std::promise<void> halfRead;
    struct Outcome {
      bool sent = false, read = true;
      DWORD error = 0;
      std::string body;
    };
    std::future<Outcome> run = std::async(std::launch::async, [&] {
      Outcome o;
      o.sent = HttpSendRequest(request, nullptr, 0, nullptr, 0) != FALSE;
      if (!o.sent) {
        o.error = GetLastError();
        return o;
      }
      char piece[200];
      DWORD read = 0;
      while (o.body.size() < 50 && (o.read = InternetReadFile(request, piece, sizeof piece, &read) != FALSE) && read)
        o.body.append(piece, read);
      if (!o.read) return o;
      halfRead.set_value();
      o.read = InternetReadFile(request, piece, sizeof piece, &read) != FALSE;
      o.error = GetLastError();
      return o;
    });
    if (c.answer.empty()) {
      ASSERT_EQ(std::future_status::ready, heard.wait_for(std::chrono::seconds(10)));  // the send waits now
    } else {
      ASSERT_EQ(std::future_status::ready, halfRead.get_future().wait_for(std::chrono::seconds(10)));
    }
    EXPECT_TRUE(InternetCloseHandle(c.closeSession ? session : request));
    // Well below the receive timeout.
    ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(5)));
    Outcome o = run.get();
    if (c.answer.empty()) {
      EXPECT_FALSE(o.sent);
      EXPECT_EQ((DWORD)ERROR_INTERNET_OPERATION_CANCELLED, o.error);
    } else {
      EXPECT_TRUE(o.sent);
      EXPECT_EQ(std::string(50, 'x'), o.body);
      EXPECT_FALSE(o.read);
      // Cancelled in its wait, or refused when the close came before it.
      EXPECT_TRUE(o.error == ERROR_INTERNET_OPERATION_CANCELLED || o.error == ERROR_INVALID_HANDLE) << o.error;
    }
    EXPECT_EQ(std::future_status::ready, ended.wait_for(std::chrono::seconds(5)));
    // Closed once, a handle is no handle; a session takes its own with it.
    EXPECT_FALSE(InternetCloseHandle(request));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(c.closeSession, !InternetCloseHandle(connection));
    if (!c.closeSession) {
      EXPECT_TRUE(InternetCloseHandle(session));
    }
  }
}

// A connection or a request made while another thread closes the session
// it is made on is refused or goes with the session: none outlives it.
TEST(WinInet, WhatIsMadeOnASessionWhileItClosesGoesWithIt) {
  for (int round = 0; round < 200; ++round) {
    HINTERNET session = InternetOpen("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
    std::promise<void> making;
    std::future<std::vector<HINTERNET>> made = std::async(std::launch::async, [&] {
      std::vector<HINTERNET> handles;
      for (;;) {
        HINTERNET c = InternetConnect(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        if (!c) break;
        handles.push_back(c);
        if (handles.size() == 1) making.set_value();
        if (HINTERNET r = HttpOpenRequest(c, "GET", "/", nullptr, nullptr, nullptr, 0, 0)) handles.push_back(r);
      }
      return handles;
    });
    making.get_future().wait();
    ASSERT_TRUE(InternetCloseHandle(session));
    for (HINTERNET h : made.get()) ASSERT_FALSE(InternetCloseHandle(h)) << "round " << round;
  }
}

}  // namespace
