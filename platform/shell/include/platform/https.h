#pragma once
// HTTPS downloads in the manner of the system's internet functions: one GET
// over TLS, with the server's certificate checked against a CA file or the
// system's store and its name against the host, optionally through a proxy
// and from a byte offset. The body is handed to the caller as it arrives.
#include <functional>
#include <map>
#include <string>

namespace platform {

enum HttpsProxyKind { kHttpsNoProxy = 0, kHttpsProxyConnect = 1, kHttpsProxySocks4 = 2, kHttpsProxySocks5 = 3 };

struct HttpsRequest {
  std::string url;     // "https://host[:port]/path"
  std::string caFile;  // PEM file of trusted CAs; empty: the system's store
  long long rangeStart = 0;
  std::string ifRange;  // with rangeStart: ask for the rest only while the file has this validator
  int proxyKind = kHttpsNoProxy;
  std::string proxyHost;
  int proxyPort = 0;
  std::string proxyUser, proxyPassword;
  long timeoutMs = 10000;  // connect, and the longest silence while receiving
};

struct HttpsAnswer {
  int status = 0;
  // Header names in lower case; the last value of a repeated field.
  std::map<std::string, std::string> headers;
};

struct HttpsSink {
  virtual ~HttpsSink() {}
  // The answer's head, before any byte of its body; false stops the download.
  virtual bool Head(const HttpsAnswer& answer) = 0;
  // Bytes of the body; false stops the download.
  virtual bool Body(const char* data, size_t length) = 0;
};

enum HttpsError {
  kHttpsOk = 0,
  kHttpsBadUrl = 1,
  kHttpsConnectFailed = 2,
  kHttpsCertificateRefused = 3,
  kHttpsStopped = 4,  // the sink said stop
  kHttpsFailed = 5,   // any other transfer failure
};

// Runs the request. kHttpsOk once the answer has come whole, whatever its
// status (the sink saw it); `detail` gets the transfer's own message.
int HttpsGet(const HttpsRequest& request, HttpsSink& sink, std::string* detail = nullptr);

}  // namespace platform
