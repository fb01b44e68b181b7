// HTTPS downloads on libcurl.
#include "platform/https.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <mutex>

#include "platform/hostlookup.h"

namespace platform {
namespace {

std::once_flag g_curlInit;

struct Transfer {
  HttpsSink* sink = nullptr;
  HttpsAnswer answer;
  bool headDelivered = false;
  bool stopped = false;
  CURL* curl = nullptr;
};

// The transfer's sockets are attached to its stop while they are open.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* stop = static_cast<TransferStop*>(user);
  int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  if (!stop->Attach(fd)) {
    close(fd);
    return CURL_SOCKET_BAD;
  }
  return fd;
}

int OnCloseSocket(void* user, curl_socket_t fd) {
  static_cast<TransferStop*>(user)->Detach(fd);
  return close(fd);
}

// Also ends a transfer stopped while it holds no socket.
int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TransferStop*>(user)->Stopped() ? 1 : 0;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new answer (after a proxy's CONNECT answer, or an interim one).
    t.answer.headers.clear();
    return n;
  }
  size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = (char)tolower((unsigned char)c);
    t.answer.headers[Trim(name)] = Trim(line.substr(colon + 1));
  }
  return n;
}

bool DeliverHead(Transfer& t) {
  if (t.headDelivered) return !t.stopped;
  t.headDelivered = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  t.answer.status = (int)status;
  if (!t.sink->Head(t.answer)) t.stopped = true;
  return !t.stopped;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!DeliverHead(t)) return 0;
  if (!t.sink->Body(data, n)) {
    t.stopped = true;
    return 0;
  }
  return n;
}

// The one time bound of a transfer's lookups and its connection (through
// the proxy and the TLS handshake): each step has what the steps before it
// left.
class Deadline {
 public:
  explicit Deadline(long ms) : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  long LeftMs() const {
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now())
        .count();
  }

 private:
  std::chrono::steady_clock::time_point m_end;
};

// Host names are looked up here rather than by curl's own resolver, which
// a stop reaches only between its progress calls: a stop ends the wait at
// once. A name (not an address) is looked up within what is left of the
// transfer's time bound; false with *result set when it was not found in
// time or the transfer was stopped.
bool LookUp(const std::string& host, const HttpsRequest& request, const Deadline& deadline, std::string* address,
            int* result, std::string* detail) {
  in_addr found{};
  if (host.empty() || host.find(':') != std::string::npos || inet_pton(AF_INET, host.c_str(), &found) == 1) {
    *address = host;  // an address already
    return true;
  }
  const long left = deadline.LeftMs();
  const int r = left > 0 ? LookUpIpv4(host, request.stop, &found, left) : kLookupTimedOut;
  if (r == kLookupFound) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &found, text, sizeof text);
    *address = text;
    return true;
  }
  *result = r == kLookupStopped ? kHttpsStopped : kHttpsConnectFailed;
  if (detail)
    *detail = (r == kLookupStopped    ? "Stopped while resolving host: "
               : r == kLookupTimedOut ? "Timed out resolving host: "
                                      : "Could not resolve host: ") +
              host;
  return false;
}

// The host and port of an https URL, as curl reads them.
bool HostAndPort(const std::string& url, std::string* host, std::string* port) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char *h = nullptr, *p = nullptr;
  ok = ok && curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
       curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    *host = h;
    *port = p;
  }
  curl_free(h);
  curl_free(p);
  curl_url_cleanup(u);
  return ok;
}

}  // namespace

void TransferStop::Stop() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_stopped = true;
  // Wakes a receive or a connection attempt that waits.
  for (int fd : m_sockets) shutdown(fd, SHUT_RDWR);
  for (auto& wake : m_wakes) wake.second();
  m_wakes.clear();
}

int TransferStop::AttachWake(std::function<void()> wake) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_stopped) return 0;
  if (++m_lastWake <= 0) m_lastWake = 1;
  m_wakes.emplace_back(m_lastWake, std::move(wake));
  return m_lastWake;
}

void TransferStop::DetachWake(int id) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (size_t i = 0; i < m_wakes.size(); ++i)
    if (m_wakes[i].first == id) {
      m_wakes.erase(m_wakes.begin() + (long)i);
      return;
    }
}

bool TransferStop::Attach(int socket) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_stopped) return false;
  m_sockets.push_back(socket);
  return true;
}

void TransferStop::Detach(int socket) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (size_t i = 0; i < m_sockets.size(); ++i)
    if (m_sockets[i] == socket) {
      m_sockets.erase(m_sockets.begin() + (long)i);
      return;
    }
}

int HttpsGet(const HttpsRequest& request, HttpsSink& sink, std::string* detail) {
  if (detail) detail->clear();
  if (request.url.compare(0, 8, "https://") != 0 || request.url.size() <= 8) return kHttpsBadUrl;
  for (char c : request.url)
    if ((unsigned char)c <= ' ' || c == 0x7f) return kHttpsBadUrl;
  if (request.stop && request.stop->Stopped()) return kHttpsStopped;
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string host, port;
  if (!HostAndPort(request.url, &host, &port)) return kHttpsBadUrl;
  const long timeout = request.timeoutMs > 0 ? request.timeoutMs : 10000;
  const bool proxied = request.proxyKind != kHttpsNoProxy && !request.proxyHost.empty();
  // Through an HTTP or SOCKS5 proxy the proxy looks the server's name up;
  // directly or through SOCKS4 it is looked up here, and curl is handed the
  // address for the name (it still checks the certificate against the name).
  const Deadline deadline(timeout);
  std::string serverAddress, proxyAddress;
  int failed = kHttpsFailed;
  if ((!proxied || request.proxyKind == kHttpsProxySocks4) &&
      !LookUp(host, request, deadline, &serverAddress, &failed, detail))
    return failed;
  if (proxied && !LookUp(request.proxyHost, request, deadline, &proxyAddress, &failed, detail)) return failed;
  const long connectLeft = deadline.LeftMs();
  if (connectLeft <= 0) {
    if (detail) *detail = "Timed out before connecting to " + host;
    return kHttpsConnectFailed;
  }
  CURL* curl = curl_easy_init();
  if (!curl) return kHttpsFailed;
  Transfer t;
  t.sink = &sink;
  t.curl = curl;
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Only this one request: no redirects to other places or schemes.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Stored as sent: no compressed transfer is asked for.
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // what the lookups left, for the connection, the proxy's and the handshake
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectLeft);
  // A transfer slower than one byte a second for the timeout ends.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (timeout + 999) / 1000);
  curl_slist* resolved = nullptr;
  if (!serverAddress.empty() && serverAddress != host)
    resolved = curl_slist_append(resolved, (host + ":" + port + ":" + serverAddress).c_str());
  if (resolved) curl_easy_setopt(curl, CURLOPT_RESOLVE, resolved);
  curl_slist* headers = nullptr;
  if (request.rangeStart > 0) {
    curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, (curl_off_t)request.rangeStart);
    if (!request.ifRange.empty() && request.ifRange.find_first_of("\r\n") == std::string::npos)
      headers = curl_slist_append(headers, ("If-Range: " + request.ifRange).c_str());
  }
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (proxied) {
    long type = request.proxyKind == kHttpsProxySocks4   ? CURLPROXY_SOCKS4
                : request.proxyKind == kHttpsProxySocks5 ? CURLPROXY_SOCKS5_HOSTNAME
                                                         : CURLPROXY_HTTP;
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyAddress.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, (long)request.proxyPort);
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
    curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!request.proxyUser.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not the environment's
  }
  if (request.stop) {
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, request.stop);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, request.stop);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.stop);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) DeliverHead(t);  // an empty body still has a head
  curl_slist_free_all(headers);
  curl_slist_free_all(resolved);
  curl_easy_cleanup(curl);
  if (detail) *detail = error[0] ? error : curl_easy_strerror(code);
  if (t.stopped || (code != CURLE_OK && request.stop && request.stop->Stopped())) return kHttpsStopped;
  switch (code) {
    case CURLE_OK:
      return kHttpsOk;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kHttpsBadUrl;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_OPERATION_TIMEDOUT:
      return kHttpsConnectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
      return kHttpsCertificateRefused;
    default:
      return kHttpsFailed;
  }
}

}  // namespace platform
