// The HTTPS client's refusals without a server; transfers over TLS are
// tested with a real server by the updaters' downloads.
#include <gtest/gtest.h>

#include "platform/https.h"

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

}  // namespace
