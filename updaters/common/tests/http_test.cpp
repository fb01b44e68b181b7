// The download client: request and handshake bytes, downloads from nginx
// directly and through real proxies, byte ranges, and the replies that must
// fail.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "HttpDownload.h"
#include "UpdateHelpers.h"
#include "platform/secrets.h"
#include "platform/shell/tests/silent_resolver.h"
#include "platform/winstr.h"
#include "support.h"
#include "tradeapi/tests/peers.h"

using namespace updtest;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::RecvFd;
using testsupport::SendAllFd;
using testsupport::WriteFile;

namespace {

// nginx's strong validator of a file: its modification time and size in
// hexadecimal.
std::string NginxEtag(const std::string& path) {
  struct stat st;
  // A file that stat cannot read gives an empty tag, so the served file has to exist before its
  // tag is asked for.
  if (stat(path.c_str(), &st) != 0) return "";
  char tag[64];
  // Both numbers are printed in hexadecimal with a dash between them, and the quotes are part of
  // the validator: a file of 70000 bytes gives a tag ending in -11170". The casts fit the
  // arguments to %lx and %llx whatever the width of the stat fields.
  snprintf(tag, sizeof tag, "\"%lx-%llx\"", (unsigned long)st.st_mtime, (unsigned long long)st.st_size);
  return tag;
}

// Reads a request up to its empty line.
std::string ReadRequest(int fd) {
  std::string request;
  // Reading one byte at a time stops exactly at the empty line, so nothing after the header is
  // taken from the socket. The limit of 8192 bytes ends the loop for a client that sends no empty
  // line.
  while (request.size() < 8192 && request.find("\r\n\r\n") == std::string::npos) {
    std::string c = RecvFd(fd, 1, 10000);
    // An empty read ends the loop early, and the caller gets whatever part of the request had
    // come.
    if (c.empty()) break;
    request += c;
  }
  return request;
}

TEST(RequestBytes, GetConnectAndSocks4) {
  CHttpSocket http;
  // The first argument is the referring page. With null the Referer line is left out altogether,
  // as the exact comparison below shows.
  ASSERT_TRUE(http.BuildGetRequest(nullptr, "127.0.0.1", "/up/a%20b.txt"));
  EXPECT_STREQ(
      "GET /up/a%20b.txt HTTP/1.1\r\nHost:127.0.0.1\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Language: zh-CN\r\n"
      "Accept-Encoding: gzip, deflate\r\nDNT: 1\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n\r\n",
      http.RequestHeader());
  // The fourth argument is the offset to resume from: 300 gives the open range "bytes=300-",
  // meaning everything from byte 300 on. The range and the Referer follow the Connection line, and
  // the empty line still closes the header.
  ASSERT_TRUE(http.BuildGetRequest("http://h/x", "h", "/x", 300));
  std::string ranged = http.RequestHeader();
  EXPECT_NE(std::string::npos,
            ranged.find("Connection: Keep-Alive\r\nRange: bytes=300-\r\nReferer: http://h/x\r\n\r\n"));
  // The path alone has 1001 characters and the fixed lines take it past the limit. The call has to
  // fail rather than give a request that was cut off.
  EXPECT_FALSE(http.BuildGetRequest(nullptr, "h", ("/" + std::string(1000, 'a')).c_str()));  // over 1023 bytes

  // With null for user and password the request carries no Proxy-Authorization line.
  EXPECT_EQ("CONNECT 10.1.2.3:8080 HTTP/1.1\r\nUser-Agent: Mozilla/4.0\r\nConnection: Keep-Alive\r\n\r\n",
            CProxy::ConnectRequest("10.1.2.3", 8080, nullptr, nullptr));
  // The Basic scheme sends user and password joined by a colon, in base64, as one further header
  // line before the empty line.
  EXPECT_EQ(
      "CONNECT h:80 HTTP/1.1\r\nUser-Agent: Mozilla/4.0\r\nConnection: Keep-Alive\r\n"
      "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n",
      CProxy::ConnectRequest("h", 80, "user", "pass"));

  // The length is given because the request holds zero bytes, at which a plain C string would end.
  // The port stands high byte first, 8080 being 0x1f90, followed by the four address bytes. A null
  // user leaves just the closing zero, so 8 + 1 = 9 bytes.
  EXPECT_EQ(std::string("\x04\x01\x1f\x90\x7f\x00\x00\x01\x00", 9),
            CProxy::Socks4Request(CProxy::ParseIpv4("127.0.0.1"), 8080, nullptr));
  // The literal is split before "bob" because b is a hexadecimal digit: written together, the
  // escape would run on and swallow the first letter. The length is 8 fixed bytes, 3 for the name
  // and 1 for its closing zero, 12 in all.
  EXPECT_EQ(std::string("\x04\x01\x00\x50\x0a\x00\x00\x02"
                        "bob\x00",
                        12),
            CProxy::Socks4Request(CProxy::ParseIpv4("10.0.0.2"), 80, "bob"));
  // Zero is the answer for text that is not a dotted address, whether it is a name or, as in the
  // next line, has a part over 255.
  EXPECT_EQ(0u, CProxy::ParseIpv4("localhost"));
  EXPECT_EQ(0u, CProxy::ParseIpv4("1.2.3.256"));
}

// Each case plays the proxy's side of the handshake by script and gathers what the client sends,
// so the messages are compared byte for byte and in their order.
TEST(RequestBytes, Socks5WithAndWithoutPassword) {
  struct Case {
    const char* user;
    const char* password;
    // The method the scripted proxy picks: 0 is no authentication, 2 is user and password. It also
    // tells the script whether to expect the password message.
    char method;
    // Everything the client sends, put together: greeting, password message if there is one, then
    // the connect request. That makes 3 + 10 = 13 bytes without a password and 4 + 6 + 10 = 20
    // with "u" and "pw".
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, 0,
       std::string("\x05\x01\x00"
                   "\x05\x01\x00\x01\x7f\x00\x00\x01\x1f\x90",
                   13)},
      {"u", "pw", 2,
       std::string("\x05\x02\x00\x02"
                   "\x01\x01u\x02pw"
                   "\x05\x01\x00\x01\x7f\x00\x00\x01\x1f\x90",
                   20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    std::string received;
    LoopbackServer server([&](int fd) {
      // The greeting is the version, the number of methods and one byte for each: 3 bytes when
      // only method 0 is offered, 4 when method 2 is offered as well.
      received = RecvFd(fd, c.method ? 4 : 3, 10000);
      // The method is appended as a single char, so method 0 is sent as a real zero byte.
      SendAllFd(fd, std::string("\x05", 1) + c.method);
      if (c.method) {
        // The password message is a version byte and two fields with a length before each: 1 + (1
        // + 1) + (1 + 2) = 6 bytes for "u" and "pw".
        received += RecvFd(fd, 6, 10000);
        SendAllFd(fd, std::string("\x01\x00", 2));
      }
      received += RecvFd(fd, 10, 10000);
      // The proxy's reply takes 10 bytes, and "HTTP" goes out in the same send as the first bytes
      // of the server behind it. A client that read more than its 10 bytes would swallow them, and
      // the check after the handshake would find them missing.
      SendAllFd(fd, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50"
                                "HTTP",
                                14));
      // The client sends nothing more, so this read waits for it to close and keeps the connection
      // open until then.
      RecvFd(fd, 1, 10000);
    });
    int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(CProxy::kSuccess, CProxy::ConnectTcp((SOCKET)s, "127.0.0.1", server.Port()));
    EXPECT_EQ(CProxy::kSuccess, CProxy::Socks5Connect((SOCKET)s, c.user, c.password, "127.0.0.1", 8080));
    // The whole reply was taken: what follows is the server's.
    EXPECT_EQ("HTTP", RecvFd(s, 4, 10000));
    close(s);
    // The script filled the string before it sent its last reply, and the client has read that
    // reply by now, so every expected byte is in it.
    EXPECT_EQ(c.expected, received);
  }
  // A proxy asking for a password that is not configured.
  LoopbackServer asks([](int fd) {
    // With no user configured the greeting offers method 0 alone, yet the proxy answers with
    // method 2.
    RecvFd(fd, 3, 10000);
    SendAllFd(fd, std::string("\x05\x02", 2));
  });
  int s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(CProxy::kSuccess, CProxy::ConnectTcp((SOCKET)s, "127.0.0.1", asks.Port()));
  // This has its own result, kAuthenticationFailed, so that a missing password can be told from a
  // proxy that does not answer.
  EXPECT_EQ(CProxy::kAuthenticationFailed, CProxy::Socks5Connect((SOCKET)s, nullptr, nullptr, "127.0.0.1", 80));
  close(s);
}

TEST(Urls, SplittingAndEncoding) {
  CrackedUrl u;
  // One URL shows each part at work: the port is split from the host, the space becomes %20, the
  // query stays with the path and the fragment is dropped, as it is not sent to a server.
  ASSERT_TRUE(CrackHttpUrl("http://127.0.0.1:8080/up/a b.txt?x=1#frag", &u));
  EXPECT_EQ("127.0.0.1", u.host);
  EXPECT_EQ(8080, u.port);
  EXPECT_EQ("/up/a%20b.txt?x=1", u.path);
  // The scheme is matched without regard to case, a missing port means 80 and a missing path
  // becomes "/", since a request line needs a path.
  ASSERT_TRUE(CrackHttpUrl("HTTP://host", &u));
  EXPECT_EQ(80, u.port);
  EXPECT_EQ("/", u.path);
  // This function takes plain http alone, although DownloadToFile also fetches https in the tests
  // below. The others are another scheme, no scheme, port 0, a port above 65535, credentials
  // before the host, an empty host and a space within it.
  const char* refused[] = {"https://h/x",     "ftp://h/x",     "h/x",       "http://h:0/",
                           "http://h:99999/", "http://u:p@h/", "http:///x", "http://h h/"};
  for (const char* url : refused) EXPECT_FALSE(CrackHttpUrl(url, &u)) << url;

  // Only the bytes outside ASCII are escaped; the space and the slashes stay as they are. The
  // characters are converted from GBK to UTF-8 first, so each two-byte character becomes three
  // escaped bytes.
  EXPECT_EQ("/up/%e6%96%b0%e7%89%88/a b.txt", EncodeUrlNonAscii("/up/新版/a b.txt"));
  // This is form encoding: a space turns into a plus sign, and the slash is escaped too. It suits
  // a single value but would break the separators of a whole path.
  EXPECT_EQ("a+b%2f%7e", CURLCode().Encode("a b/~"));
}

// An nginx with a version tree and the files the tests fetch.
class Download : public ::testing::Test {
 protected:
  // The served tree and the folder downloads go to are two separate temporary folders, so a file
  // found at the target was put there by the download and not by the setup.
  void SetUp() override {
    InitHelperLibrary();
    InitUpdatePaths(Win(out.Path()).c_str());
    MakeFolders(root.File(platform::GbkToUtf8("up/新版")));  // names on disk are UTF-8
    MakeFolders(root.File("gz"));
    body = Bytes(70000, 7);
    WriteFile(root.File("up/file.bin"), body);
    // Only the path is converted to UTF-8. The contents are written as the bytes of the literal,
    // which is what the test later compares with.
    WriteFile(root.File(platform::GbkToUtf8("up/新版/说明.txt")), "中文名\n");
    WriteFile(root.File("up/empty.txt"), "");
    WriteFile(root.File("gz/text.txt"), std::string(5000, 'z'));
    // A fatal failure here makes the framework skip the test's body but still call TearDown, so
    // the tests can rely on a running server.
    ASSERT_TRUE(nginx.Start(root.Path())) << "nginx did not start";
  }
  void TearDown() override { ShutdownHelperLibrary(); }
  // Every fetch writes to the same target, got.bin, so a test can plant got.bin.part and
  // got.bin.part.tag beforehand and see whether they are used. On failure the reason comes back in
  // error.
  bool Fetch(const std::string& url, LONG* error, const ProxySettings* proxy = nullptr,
             const DownloadCheck* check = nullptr) {
    return DownloadToFile(url.c_str(), error, Win(out.File("got.bin")).c_str(), proxy, check);
  }
  std::string Got() { return ReadFile(out.File("got.bin")); }
  // Looks for the name alone, because an empty file and no file are different results of a
  // download.
  bool GotExists() { return access(out.File("got.bin").c_str(), F_OK) == 0; }
  // Members are destroyed in reverse order, so nginx, declared after the folders, goes before the
  // tree it serves is removed.
  TempDir root, out;
  Nginx nginx;
  std::string body;
};

TEST_F(Download, WholeFilesAndGbkNamesDirectly) {
  // Starts as 1 so that the check for 0 proves that a successful download writes the value.
  LONG error = 1;
  ASSERT_TRUE(Fetch(nginx.Url("/up/file.bin"), &error));
  EXPECT_EQ(0, error);
  EXPECT_EQ(body, Got());
  // After success nothing may remain under the part's name, or a later download would take it for
  // a cut one.
  EXPECT_NE(0, access(out.File("got.bin.part").c_str(), F_OK));
  // The URL holds GBK bytes while the folder on disk has a UTF-8 name, so this works only if the
  // download converts the path before escaping it.
  ASSERT_TRUE(Fetch(nginx.Url("/up/新版/说明.txt"), &error)) << error;
  EXPECT_EQ("中文名\n", Got());
  ASSERT_TRUE(Fetch(nginx.Url("/up/empty.txt"), &error));
  EXPECT_EQ("", Got());
  // An empty body is a complete download and still has to create the target.
  EXPECT_TRUE(GotExists());
}

TEST_F(Download, ACutDownloadResumesWithAByteRange) {
  // Plants what a cut download leaves behind: the first 12345 bytes and, beside them, the tag
  // nginx gives the current file. With a matching tag, only the other 57655 bytes need to come.
  WriteFile(out.File("got.bin.part"), body.substr(0, 12345));
  WriteFile(out.File("got.bin.part.tag"), NginxEtag(root.File("up/file.bin")));
  LONG error = 0;
  ASSERT_TRUE(Fetch(nginx.Url("/up/file.bin"), &error)) << error;
  EXPECT_EQ(body, Got());
  // A full download would give the same contents, so only the 206 status in the server's log
  // proves that the range was asked for and used.
  EXPECT_NE(std::string::npos, nginx.AccessLogWith("\" 206 ").find("\" 206 "));
  // The tag goes away together with the part, so it cannot be paired with a part of some later
  // download.
  EXPECT_NE(0, access(out.File("got.bin.part.tag").c_str(), F_OK));
  // Checked against the list's size and digest.
  DownloadCheck good;
  good.size = (long long)body.size();
  good.md5 = Md5(body);
  EXPECT_TRUE(Fetch(nginx.Url("/up/file.bin"), &error, nullptr, &good));
  // Removes the good copy, so that the last check of this test speaks of the mismatched downloads
  // alone.
  unlink(out.File("got.bin").c_str());
  DownloadCheck bad = good;
  // The size is still right here, so the digest has to be what refuses the file.
  bad.md5 = Md5("other");
  EXPECT_FALSE(Fetch(nginx.Url("/up/file.bin"), &error, nullptr, &bad));
  EXPECT_EQ(kDownloadMismatch, error);
  // Now the digest is left out and the size alone is wrong, 5 against 70000, so that each of the
  // two checks is seen to work without the other.
  bad.md5.clear();
  bad.size = 5;
  EXPECT_FALSE(Fetch(nginx.Url("/up/file.bin"), &error, nullptr, &bad));
  EXPECT_FALSE(GotExists());  // nothing unchecked takes the target's name
}

// A server that cannot be reached leaves the part and its version as they
// were, so that the attempt after it still resumes.
TEST_F(Download, APartOutlivesAnUnreachableServer) {
  // Both are kept as values to compare the files with after the failed attempt.
  const std::string part = body.substr(0, 12345), tag = NginxEtag(root.File("up/file.bin"));
  WriteFile(out.File("got.bin.part"), part);
  WriteFile(out.File("got.bin.part.tag"), tag);
  LONG error = 0;
  const testsupport::RefusingPort dead;
  EXPECT_FALSE(Fetch("http://127.0.0.1:" + std::to_string(dead.Port()) + "/up/file.bin", &error));
  // A failure of the connection is handed on as the socket error itself and not turned into one of
  // the kDownload codes.
  EXPECT_EQ((LONG)WSAECONNREFUSED, error);
  EXPECT_EQ(part, ReadFile(out.File("got.bin.part")));
  EXPECT_EQ(tag, ReadFile(out.File("got.bin.part.tag")));
  // This URL has a different port from the failed one and the download still resumes: the tag is
  // what ties the part to the file, not the address it came from.
  ASSERT_TRUE(Fetch(nginx.Url("/up/file.bin"), &error)) << error;
  EXPECT_EQ(body, Got());
  EXPECT_NE(std::string::npos, nginx.AccessLogWith("\" 206 ").find("\" 206 "));
}

// A partial file of another version of the file, or one whose version is
// not known, is never spliced with the server's file: the download starts
// over.
TEST_F(Download, APartOfAnotherVersionStartsOver) {
  // The first pass has a tag that differs from nginx's, the second has a part with no tag beside
  // it.
  for (const char* tag : {"\"5f0-1234\"", ""}) {
    SCOPED_TRACE(tag);
    // Clears the first pass's result, so that the second has to produce its own.
    unlink(out.File("got.bin").c_str());
    // The part is as long as a real one but filled with the letter o, so any splice would show up
    // in the contents.
    WriteFile(out.File("got.bin.part"), std::string(12345, 'o'));
    // The second pass writes no tag and relies on the first download having removed its own, which
    // the test of the byte range checks.
    if (*tag) WriteFile(out.File("got.bin.part.tag"), tag);
    LONG error = 0;
    ASSERT_TRUE(Fetch(nginx.Url("/up/file.bin"), &error)) << error;
    EXPECT_EQ(body, Got());
  }
  // The whole log is searched after both passes, so neither of them may have been answered with a
  // range.
  EXPECT_EQ(std::string::npos, nginx.AccessLog().find("\" 206 "));
}

// One error value carries three kinds of reason: the server's status, such as 404, the client's
// own kDownload codes, and the system's socket error.
TEST_F(Download, RepliesThatFail) {
  LONG error = 0;
  EXPECT_FALSE(Fetch(nginx.Url("/up/missing.bin"), &error));
  EXPECT_EQ(404, error);
  EXPECT_FALSE(Fetch(nginx.Url("/gz/text.txt"), &error));  // compressed and chunked
  EXPECT_EQ(kDownloadUnsupported, error);
  EXPECT_FALSE(Fetch("ftp://127.0.0.1/x", &error));
  EXPECT_EQ(kDownloadNotHttp, error);
  // Checked after three different failures in a row, none of which may have left a file under the
  // target's name.
  EXPECT_FALSE(GotExists());
  const testsupport::RefusingPort dead;
  EXPECT_FALSE(Fetch("http://127.0.0.1:" + std::to_string(dead.Port()) + "/x", &error));
  EXPECT_EQ((LONG)WSAECONNREFUSED, error);
}

// An https server is trusted only with a certificate of the configured CA
// (or, without one, of the system's store) for the host asked for.
TEST(Https, TheServersCertificateIsCheckedAgainstTheConfiguredCa) {
  // Two separate sets of keys are made, so that a well-formed CA file that did not sign this
  // server's certificate can be tried as well.
  TempDir tls, other, root, out;
  ASSERT_TRUE(MakeTlsFiles(tls.Path()) && MakeTlsFiles(other.Path())) << "openssl failed";
  WriteFile(root.File("file.bin"), Bytes(50000, 3));
  Nginx nginx;
  ASSERT_TRUE(nginx.Start(root.Path(), tls.File("server.pem"), tls.File("server.key"))) << "nginx did not start";
  InitHelperLibrary();
  InitUpdatePaths(Win(out.Path()).c_str());
  std::string target = Win(out.File("got.bin"));
  // Deletes the earlier result first, so that a target found after a fetch can only come from that
  // fetch.
  auto fetch = [&](LONG* error, const DownloadCheck* check = nullptr) {
    unlink(out.File("got.bin").c_str());
    return DownloadToFile(nginx.Url("/file.bin").c_str(), error, target.c_str(), nullptr, check);
  };
  LONG error = 0;
  // The test CA is in no system store.
  EXPECT_FALSE(fetch(&error));
  EXPECT_EQ(kDownloadCertificate, error);
  // The settings file is written after InitUpdatePaths and replaced between fetches, so the later
  // fetch can succeed only if the CA is read again and not just once at the start.
  WriteFile(out.File("security.ini"), "[Update]\r\nCAFile=" + other.File("ca.pem") + "\r\n");
  EXPECT_FALSE(fetch(&error));
  EXPECT_EQ(kDownloadCertificate, error);
  EXPECT_NE(0, access(out.File("got.bin").c_str(), F_OK));
  // Relative to the program folder, as the settings usually name it.
  CopyProgram(tls.File("ca.pem"), out.File("ca.pem"));
  WriteFile(out.File("security.ini"), "[Update]\r\nCAFile=ca.pem\r\n");
  ASSERT_TRUE(fetch(&error)) << error;
  EXPECT_EQ(Bytes(50000, 3), ReadFile(out.File("got.bin")));
  DownloadCheck bad;
  // Only the digest is set. A certificate that passes does not replace the check of the contents.
  bad.md5 = Md5("other");
  EXPECT_FALSE(fetch(&error, &bad));
  EXPECT_EQ(kDownloadMismatch, error);
  EXPECT_FALSE(DownloadToFile(nginx.Url("/missing").c_str(), &error, target.c_str(), nullptr));
  EXPECT_EQ(404, error);
  // A cut download resumes over TLS too.
  WriteFile(out.File("got.bin.part"), Bytes(50000, 3).substr(0, 20000));
  // The part holds 20000 of the 50000 bytes and the tag matches the served file, so 30000 bytes
  // are left to fetch.
  WriteFile(out.File("got.bin.part.tag"), NginxEtag(root.File("file.bin")));
  ASSERT_TRUE(DownloadToFile(nginx.Url("/file.bin").c_str(), &error, target.c_str(), nullptr)) << error;
  EXPECT_EQ(Bytes(50000, 3), ReadFile(out.File("got.bin")));
  EXPECT_NE(std::string::npos, nginx.AccessLogWith("\" 206 ").find("\" 206 "));
  ShutdownHelperLibrary();
}

// The server's name is looked up by the download itself (here on a name
// server on loopback that the system's resolver never asks), and the
// certificate is checked against that name, not the address it led to.
TEST(Https, TheServersNameIsLookedUpHereAndTheCertificateCheckedAgainstIt) {
  TempDir tls, root, out;
  // The certificate is made for this host name, which the next URLs either use or depart from.
  ASSERT_TRUE(MakeTlsFiles(tls.Path(), "updates.example.test")) << "openssl failed";
  WriteFile(root.File("file.bin"), Bytes(3000, 5));
  Nginx nginx;
  ASSERT_TRUE(nginx.Start(root.Path(), tls.File("server.pem"), tls.File("server.key"))) << "nginx did not start";
  InitHelperLibrary();
  InitUpdatePaths(Win(out.Path()).c_str());
  WriteFile(out.File("security.ini"), "[Update]\r\nCAFile=" + tls.File("ca.pem") + "\r\n");
  // From here on the lookups of the download are answered by this object, which has to live as
  // long as the downloads below.
  platform::test::LoopbackResolver resolver;
  const std::string target = Win(out.File("got.bin"));
  const std::string port = std::to_string(nginx.Port());
  LONG error = 0;
  ASSERT_TRUE(
      DownloadToFile(("https://updates.example.test:" + port + "/file.bin").c_str(), &error, target.c_str(), nullptr))
      << error;
  EXPECT_EQ(Bytes(3000, 5), ReadFile(out.File("got.bin")));
  unlink(out.File("got.bin").c_str());
  // The error has to be the certificate's and not a failed lookup: the second name is found and
  // leads to the same server and port, where only the name in the certificate does not fit.
  EXPECT_FALSE(
      DownloadToFile(("https://other.example.test:" + port + "/file.bin").c_str(), &error, target.c_str(), nullptr));
  EXPECT_EQ(kDownloadCertificate, error);
  EXPECT_NE(0, access(out.File("got.bin").c_str(), F_OK));
  ShutdownHelperLibrary();
}

// The name lookups (the server's, and through SOCKS4 the proxy's too) and
// the connection with its TLS handshake share the download's one time
// bound: with a name server that answers each name late and a server that
// never answers the handshake, the download ends at the bound, not that
// long after the lookups. A download whose steps fit in it together works.
TEST(Https, TheLookupsAndTheConnectionShareOneTimeBound) {
  TempDir tls, root, out;
  ASSERT_TRUE(MakeTlsFiles(tls.Path(), "updates.example.test")) << "openssl failed";
  WriteFile(root.File("file.bin"), Bytes(3000, 5));
  Nginx nginx;
  ASSERT_TRUE(nginx.Start(root.Path(), tls.File("server.pem"), tls.File("server.key"))) << "nginx did not start";
  testsupport::Socks4Proxy dante;
  ASSERT_TRUE(dante.Start());
  LoopbackServer silent([](int fd) { RecvFd(fd, 1 << 20, 30000); });  // until the client gives up
  InitHelperLibrary();
  InitUpdatePaths(Win(out.Path()).c_str());
  WriteFile(out.File("security.ini"), "[Update]\r\nCAFile=" + tls.File("ca.pem") + "\r\n");
  const std::string target = Win(out.File("got.bin"));
  // Starting from an all-zero struct leaves user and password empty. The address is copied without
  // a check of its length, so it has to fit the field.
  auto socks4 = [&](const char* address) {
    ProxySettings proxy = {};
    strcpy(proxy.address, address);
    proxy.port = dante.Port();
    proxy.kind = kProxySocks4;
    return proxy;
  };
  // Both halves of the test use this bound: the first needs more time than this, the second less.
  constexpr DWORD kBoundMs = 2500;
  {
    // Each lookup takes 1500 ms. Directly there is one, which leaves 1000 ms of the 2500 for the
    // handshake that never ends. With a named proxy there are two, 3000 ms together, so the bound
    // passes before the server is reached. The block ends this name server before the faster one
    // starts.
    platform::test::LoopbackResolver late(1500);
    const ProxySettings named = socks4("socks.example.test");
    struct Case {
      const char* what;
      const ProxySettings* proxy;
      // The code expected when the time runs out. It depends on the step reached: without a proxy
      // the unanswered handshake gives the same code as a refused connection, with one it counts
      // as the proxy's failure.
      LONG error;
      // Tells whether the time was enough for a connection to the silent server.
      bool reachesServer;
    } cases[] = {
        {"directly", nullptr, (LONG)WSAECONNREFUSED, true},
        {"through SOCKS4 named", &named, kDownloadProxyFailed, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The server counts its connections over both cases, so only the difference within one case
      // says anything.
      const int accepted = silent.Accepted();
      const std::string url = "https://updates.example.test:" + std::to_string(silent.Port()) + "/file.bin";
      LONG error = 0;
      // The steady clock does not jump when the system's time is set, which would spoil the
      // measured span.
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(DownloadToFile(url.c_str(), &error, target.c_str(), c.proxy, nullptr, nullptr, kBoundMs));
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(c.error, error);
      EXPECT_EQ(c.reachesServer, silent.Accepted() > accepted);
      // The lower limit shows that the download did not give up early, with 100 ms of slack for
      // timers. The upper one is 3500 ms: had the handshake been given a fresh 2500 ms after the
      // lookup of 1500, it would end at 4000 and fail here.
      EXPECT_GE(took, (long)kBoundMs - 100);
      EXPECT_LT(took, (long)kBoundMs + 1000);
    }
  }
  // Now each lookup takes 400 ms. Two of them use 800 of the 2500 ms and leave 1700 for the proxy,
  // the handshake and the file.
  platform::test::LoopbackResolver prompt(400);
  const ProxySettings named = socks4("socks.example.test");
  const std::string url = "https://updates.example.test:" + std::to_string(nginx.Port()) + "/file.bin";
  LONG error = 0;
  ASSERT_TRUE(DownloadToFile(url.c_str(), &error, target.c_str(), &named, nullptr, nullptr, kBoundMs)) << error;
  EXPECT_EQ(Bytes(3000, 5), ReadFile(out.File("got.bin")));
  ShutdownHelperLibrary();
}

TEST(Replies, ServerMisbehaviour) {
  struct Case {
    const char* what;
    // The raw bytes sent before the connection closes. The short bodies promise 100 bytes and
    // deliver 50. The length of 30 digits fits no 64-bit number, and the padding of 2000 bytes
    // takes the header over its limit.
    std::string reply;
    LONG error;
    // Rows that leave this out get false, as the rest of an aggregate is zeroed. It is true just
    // for the bodies cut short that came with an ETag or a Last-Modified date.
    bool keepsPart;
  } cases[] = {
      {"a short body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nETag: \"v1\"\r\n\r\n" + std::string(50, 'x'),
       kDownloadShort, true},
      {"a short body known by its date",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nLast-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n\r\n" +
           std::string(50, 'x'),
       kDownloadShort, true},
      {"a short body of no known version", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'x'),
       kDownloadShort, false},
      {"no length", "HTTP/1.1 200 OK\r\n\r\n" + std::string(50, 'x'), kDownloadShort},
      {"a length of 30 digits", "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(30, '1') + "\r\n\r\nxx",
       kDownloadShort},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", kDownloadUnsupported},
      {"gzip", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Encoding: gzip\r\n\r\nxx", kDownloadUnsupported},
      {"a header over its limit", "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(2000, 'p') + "\r\n\r\n",
       kDownloadBadHeader},
      {"no status line", "garbage\r\n\r\n", kDownloadBadHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that a part kept by one reply is not resumed by the next.
    TempDir out;
    LoopbackServer server([&](int fd) {
      // The request is read to its end before the answer goes out: closing a socket with unread
      // input can reset the connection and lose the reply on its way.
      ReadRequest(fd);
      SendAllFd(fd, c.reply);
    });
    LONG error = 0;
    std::string target = out.File("got.bin");
    EXPECT_FALSE(DownloadToFile(("http://127.0.0.1:" + std::to_string(server.Port()) + "/f").c_str(), &error,
                                Win(target).c_str(), nullptr));
    EXPECT_EQ(c.error, error);
    EXPECT_NE(0, access(target.c_str(), F_OK));
    // Only a cut body of a known version is kept, for the next attempt to
    // resume, with the version beside it.
    EXPECT_EQ(c.keepsPart, access((target + ".part").c_str(), F_OK) == 0);
    EXPECT_EQ(c.keepsPart, access((target + ".part.tag").c_str(), F_OK) == 0);
  }
}

TEST(Replies, AStalledServerEndsAtTheReceiveTimeout) {
  // Fixes the default, which the download below does not use: it passes 200 ms so that the test
  // need not wait ten seconds.
  EXPECT_EQ(10000u, CHttpSocket::kReceiveTimeoutMs);
  int stalled = -1;
  LoopbackServer server([&](int fd) {
    ReadRequest(fd);
    // Three of the ten promised bytes arrive and then nothing, while the connection stays open.
    // The timeout alone can end this download.
    SendAllFd(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    RecvFd(fd, 1, 20000);  // until the client gives up and closes
    stalled = 1;
  });
  TempDir out;
  LONG error = 0;
  EXPECT_FALSE(DownloadToFile(("http://127.0.0.1:" + std::to_string(server.Port()) + "/f").c_str(), &error,
                              Win(out.File("f")).c_str(), nullptr, nullptr, nullptr, 200));
  // A stalled body gets the same code as one cut by a closed connection.
  EXPECT_EQ(kDownloadShort, error);
}

TEST_F(Download, ThroughEveryKindOfProxy) {
  testsupport::HttpProxy tinyproxy, tinyproxyAuth;
  testsupport::Socks4Proxy dante;
  testsupport::Socks5Proxy microsocks;
  ASSERT_TRUE(tinyproxy.Start());
  ASSERT_TRUE(tinyproxyAuth.Start("user", "secret"));
  ASSERT_TRUE(dante.Start());
  ASSERT_TRUE(microsocks.Start("user", "secret"));
  // Each row picks a running proxy by its port and says how to talk to it. The refused rows differ
  // from working ones only in the password or in its absence, so a failure points to the
  // credentials.
  struct Case {
    const char* what;
    int port;
    LONG kind;
    const char* user;
    const char* password;
    bool works;
  } cases[] = {
      {"CONNECT", tinyproxy.Port(), kProxyHttpConnect, "", "", true},
      {"CONNECT with basic authentication", tinyproxyAuth.Port(), kProxyHttpConnect, "user", "secret", true},
      {"CONNECT with a wrong password", tinyproxyAuth.Port(), kProxyHttpConnect, "user", "wrong", false},
      {"CONNECT without a password", tinyproxyAuth.Port(), kProxyHttpConnect, "", "", false},
      {"SOCKS4", dante.Port(), kProxySocks4, "", "", true},
      {"SOCKS4 with user", dante.Port(), kProxySocks4User, "", "", true},
      {"SOCKS5", dante.Port(), kProxySocks5, "", "", true},
      {"SOCKS5 with a password", microsocks.Port(), kProxySocks5, "user", "secret", true},
      {"SOCKS5 with a wrong password", microsocks.Port(), kProxySocks5, "user", "wrong", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The zeroed struct leaves each string terminated and empty until it is filled in.
    ProxySettings proxy = {};
    strcpy(proxy.address, "127.0.0.1");
    proxy.port = c.port;
    proxy.kind = c.kind;
    strcpy(proxy.user, c.user);
    strcpy(proxy.password, c.password);
    // Without this a proxy that fetched nothing could pass on the file of the row before.
    unlink(out.File("got.bin").c_str());
    LONG error = 0;
    // The refused rows fix no error code; it is printed if the outcome is not the expected one.
    EXPECT_EQ(c.works, Fetch(nginx.Url("/up/file.bin"), &error, &proxy)) << error;
    if (c.works) {
      EXPECT_EQ(body, Got());
    }
  }
  // A host name reaches the SOCKS proxies as the address it resolves to.
  for (auto [kind, port] : {std::pair{kProxySocks4, dante.Port()}, std::pair{kProxySocks4User, dante.Port()},
                            std::pair{kProxySocks5, dante.Port()}}) {
    SCOPED_TRACE(kind);
    ProxySettings socks = {};
    strcpy(socks.address, "127.0.0.1");
    socks.port = port;
    socks.kind = kind;
    unlink(out.File("got.bin").c_str());
    LONG error = 0;
    EXPECT_TRUE(Fetch("http://localhost:" + std::to_string(nginx.Port()) + "/up/file.bin", &error, &socks)) << error;
    EXPECT_EQ(body, Got());
  }
}

// The address in the SOCKS requests, as a proxy reads it.
TEST(SocksRequest, AHostNameIsSentAsItsAddress) {
  std::string socks5, socks4;
  LoopbackServer five([&](int fd) {
    RecvFd(fd, 3, 10000);  // the greeting with one method
    SendAllFd(fd, std::string("\x05\x00", 2));
    // The request has 10 bytes only if the target is sent as an IPv4 address; with a name its
    // length would depend on the name.
    socks5 = RecvFd(fd, 10, 10000);
    SendAllFd(fd, std::string("\x05\x01\x00\x01\0\0\0\0\0\0", 10));  // refused
  });
  LoopbackServer four([&](int fd) {
    // Eight fixed bytes and the zero that closes an empty user name.
    socks4 = RecvFd(fd, 9, 10000);
    // The second byte, 0x5b, is the SOCKS4 code for a request that was rejected.
    SendAllFd(fd, std::string("\x00\x5b\0\0\0\0\0\0", 8));  // refused
  });
  for (auto [kind, port] : {std::pair{kProxySocks5, five.Port()}, std::pair{kProxySocks4, four.Port()}}) {
    ProxySettings proxy = {};
    strcpy(proxy.address, "127.0.0.1");
    proxy.port = port;
    proxy.kind = kind;
    CHttpSocket http;
    ASSERT_TRUE(http.OpenSocket());
    // Both proxies refuse, so the call has to fail. By then each has stored the request it read,
    // which is all this test needs.
    EXPECT_FALSE(http.ConnectThroughProxy("localhost", 8080, &proxy));
  }
  // localhost arrives as 7f 00 00 01, after the type byte 1 for an IPv4 address, and port 8080 as
  // 1f 90.
  EXPECT_EQ(std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x1f\x90", 10), socks5);
  EXPECT_EQ(std::string("\x04\x01\x1f\x90\x7f\x00\x00\x01\x00", 9), socks4);
}

// Each test gets its own program folder for proxy.ini and its own configuration folder, so nothing
// is written to the user's own configuration under XDG_CONFIG_HOME.
class ProxyIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that is unset and one that is set but empty are both kept as an empty string, and
    // TearDown unsets it for either.
    old_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    // Set before the library starts, so that the library does not see the user's own folder at any
    // point.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    InitHelperLibrary();
  }
  // The tests also shut the library down themselves, so ShutdownHelperLibrary has to put up with a
  // second call. It runs while the variable still names the temporary folder.
  void TearDown() override {
    ShutdownHelperLibrary();
    if (old_.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
  }
  TempDir dir, config;
  std::string old_;
};

TEST_F(ProxyIni, KindsFromTheTypeAndThePasswordInTheSecretStore) {
  struct Case {
    const char* on;
    // The number as the settings file has it, which is not the value of the kind: 0 is SOCKS4 with
    // a user, 1, 3 and 4 are all CONNECT, 2 is SOCKS5 and 5 is plain SOCKS4. An unknown or empty
    // type means a direct connection, and so does proxy=0 with a valid type.
    const char* type;
    LONG kind;  // 0: direct
  } cases[] = {{"1", "0", kProxySocks4User},
               {"1", "1", kProxyHttpConnect},
               {"1", "3", kProxyHttpConnect},
               {"1", "4", kProxyHttpConnect},
               {"1", "2", kProxySocks5},
               {"1", "5", kProxySocks4},
               {"1", "6", 0},
               {"1", "", 0},
               {"0", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on) + "/" + c.type);
    WriteFile(dir.File("proxy.ini"), std::string("[proxy]\r\nproxy=") + c.on + "\r\nproxytype=" + c.type +
                                         "\r\nip=127.0.0.1\r\nport=1080\r\nusr=bob\r\n");
    // InitUpdatePaths reads proxy.ini from the folder it is given and leaves g_proxySettings null
    // when no proxy is to be used.
    InitUpdatePaths(Win(dir.Path()).c_str());
    EXPECT_EQ(c.kind, g_proxySettings ? g_proxySettings->kind : 0);
    // Ends this run before the file is rewritten, so that the next pass shows its own settings.
    ShutdownHelperLibrary();
  }
  WriteFile(dir.File("proxy.ini"),
            "[proxy]\r\nproxy=1\r\nproxytype=2\r\nip=127.0.0.1\r\nport=1080\r\nusr=bob\r\npassword=s3cret\r\n");
  InitUpdatePaths(Win(dir.Path()).c_str());
  ASSERT_NE(nullptr, g_proxySettings);
  EXPECT_STREQ("s3cret", g_proxySettings->password);
  EXPECT_EQ(1080, g_proxySettings->port);
  // The password left the settings file for the secret store.
  std::string ini = ReadFile(dir.File("proxy.ini"));
  EXPECT_EQ(std::string::npos, ini.find("s3cret"));
  // Taking out the password must leave the other settings in the file as they were.
  EXPECT_NE(std::string::npos, ini.find("usr=bob"));
  std::string kept;
  // The name of the secret is derived from the settings, so the same settings lead to the same
  // entry on a later run.
  EXPECT_TRUE(platform::LoadSecret(ProxyPasswordSecretName(*g_proxySettings).c_str(), &kept));
  EXPECT_EQ("s3cret", kept);
  std::string line = DescribeProxy(*g_proxySettings);
  // The description names kind, address, port and user but leaves out the password.
  EXPECT_EQ("代理信息: [SOCKS5] [127.0.0.1:1080] [bob]", line);
  ShutdownHelperLibrary();
  InitUpdatePaths(Win(dir.Path()).c_str());  // later runs read the store
  ASSERT_NE(nullptr, g_proxySettings);
  EXPECT_STREQ("s3cret", g_proxySettings->password);
  ShutdownHelperLibrary();
}

// The two installs have the same proxy, port and user and differ only in their folder. A secret
// named after the proxy and user alone would let "second" overwrite "first".
TEST_F(ProxyIni, EachInstallKeepsItsOwnPassword) {
  TempDir other;
  const char* settings = "[proxy]\r\nproxy=1\r\nproxytype=2\r\nip=127.0.0.1\r\nport=1080\r\nusr=bob\r\npassword=";
  WriteFile(dir.File("proxy.ini"), std::string(settings) + "first\r\n");
  WriteFile(other.File("proxy.ini"), std::string(settings) + "second\r\n");
  // The first run in each folder moves its password into the store; the loop below runs both again
  // and has to find the right one for each.
  InitUpdatePaths(Win(dir.Path()).c_str());
  ShutdownHelperLibrary();
  InitUpdatePaths(Win(other.Path()).c_str());
  ShutdownHelperLibrary();
  for (auto [folder, password] : {std::pair{&dir, "first"}, std::pair{&other, "second"}}) {
    InitUpdatePaths(Win(folder->Path()).c_str());
    ASSERT_NE(nullptr, g_proxySettings);
    EXPECT_STREQ(password, g_proxySettings->password);
    ShutdownHelperLibrary();
  }
}

}  // namespace
