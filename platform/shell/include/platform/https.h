#pragma once
// HTTPS downloads in the manner of the system's internet functions: one GET
// over TLS, with the server's certificate checked against a CA file or the
// system's store and its name against the host, optionally through a proxy
// and from a byte offset. The body is handed to the caller as it arrives,
// and another thread may end the transfer at once.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Ends transfers from another thread at once, also one that waits on a
// silent server, on a connection not yet made or on a host name's lookup:
// every socket attached to it is shut down and every wait attached to it
// woken. Once stopped it stays so and refuses new sockets and waits, so a
// transfer given it fails at once.
class TransferStop {
 public:
  void Stop();
  bool Stopped() const { return m_stopped; }
  // A socket a transfer uses from now on; false (and not kept) when stopped.
  bool Attach(int socket);
  // Called before that socket is closed, so that no other socket that is
  // given its number is ever shut down.
  void Detach(int socket);
  // A wait without a socket: `wake` is called once when the stop comes (on
  // the stopping thread, so it must only signal). Its number for
  // DetachWake, or 0 (and not kept) when stopped already.
  int AttachWake(std::function<void()> wake);
  void DetachWake(int id);

 private:
  std::mutex m_lock;
  std::atomic<bool> m_stopped{false};
  std::vector<int> m_sockets;
  std::vector<std::pair<int, std::function<void()>>> m_wakes;
  int m_lastWake = 0;
};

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
  // The bound of the name lookups and the connection together (through the
  // proxy and the TLS handshake), and the longest silence while receiving.
  long timeoutMs = 10000;
  TransferStop* stop = nullptr;  // ends the transfer from another thread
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
  kHttpsStopped = 4,  // the sink said stop, or the request's stop was stopped
  kHttpsFailed = 5,   // any other transfer failure
};

// Runs the request. kHttpsOk once the answer has come whole, whatever its
// status (the sink saw it); `detail` gets the transfer's own message.
int HttpsGet(const HttpsRequest& request, HttpsSink& sink, std::string* detail = nullptr);

}  // namespace platform
