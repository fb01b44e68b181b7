// The internet functions on libcurl: a request's transfer runs in the
// calls that wait for it, HttpSendRequest to the answer's head and
// InternetReadFile to its next bytes.
#include <wininet.h>

#include <curl/curl.h>
#include <string.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A request's parent is a connection and a connection's parent is a session. HttpSendRequestA
// walks up that chain without a test, which it can because Find checks the parent's kind when a
// handle is made.
enum HandleKind { kSession = 1, kConnection = 2, kRequest = 3 };

constexpr DWORD kDefaultTimeoutMs = 30000;
// The longest a transfer waits in one go for curl; a close wakes it sooner.
constexpr int kPollMs = 1000;

// `set` with an empty text means no proxy at all; without `set` a session falls back to the
// process's proxy.
struct ProxyText {
  bool set = false;
  std::string text;  // "[SOCKS=|SOCKS5=]host:port"
};

// A request's transfer: an easy handle in a multi handle of its own, driven
// by the thread that sends the request or reads its body.
struct Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool follow = false;
  // The answer being received: its status line's code and whether it
  // names a place curl goes on to.
  long blockStatus = 0;
  bool blockLocation = false;
  bool headDone = false;
  long status = 0;
  curl_off_t contentLength = -1;  // the answer's Content-Length, -1 without
  bool lengthSeen = false;
  std::string pending;  // body bytes received and not yet read
  bool finished = false;
  CURLcode result = CURLE_OK;
  // The easy handle leaves the multi handle before either is cleaned up, as libcurl asks, and the
  // header list goes last because curl uses it without a copy. The tests cover a transfer whose
  // set-up failed halfway.
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }
};

struct Handle {
  int kind = 0;
  std::shared_ptr<Handle> parent;
  // session
  ProxyText proxy;
  DWORD connectTimeoutMs = kDefaultTimeoutMs, receiveTimeoutMs = kDefaultTimeoutMs;
  std::string agent;
  // connection
  std::string server;
  INTERNET_PORT port = 0;
  std::string proxyUser, proxyPassword;
  // request
  std::string verb, object, version;
  DWORD flags = 0;
  bool sent = false;
  // One call at a time works on the request; a close from another thread
  // does not wait for it but sets `closed` and wakes its transfer.
  std::mutex busy;
  // Atomic since Pump reads it without a lock while another thread closes the handle.
  std::atomic<bool> closed{false};
  std::mutex wakeLock;  // guards `transfer` against a close's wake-up
  std::unique_ptr<Transfer> transfer;
};

std::mutex g_lock;  // the handles and the process's proxy
ProxyText g_processProxy;
std::once_flag g_curlInit;
// The map holds one reference and a running call another, so closing a handle does not free it
// under that call.
std::map<uintptr_t, std::shared_ptr<Handle>> g_handles;
// Counts up without reuse, so the value of a closed handle finds nothing later, and the first one
// given out is 1, not null.
uintptr_t g_lastHandle = 0;

// A handle made on one that was closed meanwhile is refused: the close
// marks what it takes under the same lock, so nothing made on a closed
// handle outlives it.
HINTERNET Register(std::shared_ptr<Handle> handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (handle->parent && handle->parent->closed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uintptr_t id = ++g_lastHandle;
  g_handles[id] = std::move(handle);
  return reinterpret_cast<HINTERNET>(id);
}

// The live handle of a value, kept alive while the caller uses it.
std::shared_ptr<Handle> Find(HINTERNET h, int kind) {
  std::shared_ptr<Handle> handle;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it != g_handles.end()) handle = it->second;
  }
  // Kind 0 accepts a handle of any kind.
  if (!handle || (kind && handle->kind != kind)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isspace((unsigned char)s[a])) ++a;
  while (b > a && isspace((unsigned char)s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A line break would let one value run on into a further header line, and a NUL would cut the text
// where it becomes a C string.
bool SafeText(const std::string& s) {
  for (char c : s)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// The proxy of a text: its curl type and "host:port"; false for none.
bool ParseProxy(const std::string& text, long* type, std::string* address) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // The prefix is compared in upper case but cut from the original text: "socks=proxy:1080" gives
  // SOCKS4 and "proxy:1080". A text without a prefix is taken as an HTTP proxy.
  std::string upper;
  for (char c : t) upper += (char)toupper((unsigned char)c);
  *type = CURLPROXY_HTTP;
  if (upper.compare(0, 7, "SOCKS5=") == 0) {
    *type = CURLPROXY_SOCKS5_HOSTNAME;
    t = t.substr(7);
  } else if (upper.compare(0, 6, "SOCKS=") == 0) {
    *type = CURLPROXY_SOCKS4;
    t = t.substr(6);
  } else if (upper.compare(0, 5, "HTTP=") == 0) {
    t = t.substr(5);
  }
  t = Trim(t);
  if (t.empty() || !SafeText(t) || t.find(' ') != std::string::npos) return false;
  *address = t;
  return true;
}

// Body bytes show that the head is over, so they settle it where OnHeader did not, with the status
// curl has. The full count must be returned, as curl takes a smaller one for a failed write.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t.headDone) {
    t.headDone = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
  }
  t.pending.append(data, n);
  return n;
}

// Finds the end of the final answer's head: an interim answer (1xx) or one
// that a followed redirect replaces is not it.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line = Trim(std::string(data, n));
  // Each answer opens with a status line, so what an interim or redirecting one left behind is
  // reset here. In "HTTP/1.1 200 OK" the first space is at 8, and strtol reads 200 and stops.
  if (line.compare(0, 5, "HTTP/") == 0) {
    size_t space = line.find(' ');
    t.blockStatus = space == std::string::npos ? 0 : strtol(line.c_str() + space + 1, nullptr, 10);
    t.blockLocation = false;
    t.lengthSeen = false;
    t.contentLength = -1;
    return n;
  }
  // The blank line ends a head. A 302 with a Location is passed over while curl follows redirects,
  // and counts as the answer when it does not.
  if (line.empty()) {
    bool interim = t.blockStatus >= 100 && t.blockStatus < 200;
    bool redirected = t.follow && t.blockLocation && t.blockStatus >= 300 && t.blockStatus < 400;
    if (!interim && !redirected) {
      t.headDone = true;
      t.status = t.blockStatus;
    }
    return n;
  }
  size_t colon = line.find(':');
  if (colon == std::string::npos) return n;
  std::string name = Trim(line.substr(0, colon));
  for (char& c : name) c = (char)tolower((unsigned char)c);
  std::string value = Trim(line.substr(colon + 1));
  if (name == "location" && !value.empty()) t.blockLocation = true;
  if (name == "content-length") {
    char* end = nullptr;
    long long length = strtoll(value.c_str(), &end, 10);
    // The whole value must be a number from 0 up: "12abc" leaves lengthSeen false, and
    // HttpQueryInfoA then reports the header as not found.
    if (!value.empty() && end && !*end && length >= 0) {
      t.contentLength = (curl_off_t)length;
      t.lengthSeen = true;
    }
  }
  return n;
}

// Drives the transfer until `enough` holds, it has ended, or the handle has
// been closed (false).
template <typename Enough>
bool Pump(Handle& r, Enough enough) {
  // False means closed and nothing else: a transfer that failed returns true, so callers look at
  // `finished` and `result` themselves. They hold `busy`, which keeps the transfer from being
  // replaced meanwhile.
  Transfer& t = *r.transfer;
  while (!enough() && !t.finished) {
    if (r.closed) return false;
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
      t.finished = true;
      // The failed call leaves no result for the transfer itself, so one is put in that callers
      // see as a failure.
      t.result = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(t.multi, &left))
      if (message->msg == CURLMSG_DONE) {
        t.finished = true;
        t.result = message->data.result;
      }
    // Asked again before the wait, as curl_multi_perform may just have brought what the caller
    // wants.
    if (enough() || t.finished) break;
    if (r.closed) return false;
    // curl keeps a wake-up sent before the poll begins and then ends it at once, so a close
    // between the test above and this line is not missed.
    curl_multi_poll(t.multi, nullptr, 0, kPollMs, nullptr);
  }
  return !r.closed;
}

// Marks a handle closed and wakes a transfer that waits in another thread.
void Close(Handle& h) {
  // Set before the lock is taken: either the transfer is already in place and gets the wake-up, or
  // it is put in place later and Pump sees `closed` on its first round.
  h.closed = true;
  std::lock_guard<std::mutex> lock(h.wakeLock);
  if (h.transfer && h.transfer->multi) curl_multi_wakeup(h.transfer->multi);
}

// A handle is not its own descendant; a request descends from both its connection and its session.
bool DescendsFrom(const Handle* h, const Handle* ancestor) {
  for (const Handle* p = h->parent.get(); p; p = p->parent.get())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR, DWORD) {
  // curl's global set-up must come before its other calls here. Requests need a session, so they
  // cannot get ahead of it.
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto h = std::make_shared<Handle>();
  h->kind = kSession;
  h->agent = agent ? agent : "";
  if (accessType == INTERNET_OPEN_TYPE_PROXY && proxy) {
    h->proxy.set = true;
    h->proxy.text = proxy;
  } else if (accessType == INTERNET_OPEN_TYPE_DIRECT) {
    h->proxy.set = true;  // no proxy, whatever the process's is
  }
  return Register(std::move(h));
}

// A null handle is accepted for the proxy alone and sets the one of the process. Timeouts belong
// to a session, proxy credentials to a connection; a request sent later picks them up, one already
// running does not.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  std::shared_ptr<Handle> h;
  if (handle) {
    h = Find(handle, 0);
    if (!h) return FALSE;
  }
  switch (option) {
    case INTERNET_OPTION_PROXY: {
      if (!buffer || length < sizeof(INTERNET_PROXY_INFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const auto* info = static_cast<const INTERNET_PROXY_INFO*>(buffer);
      ProxyText p;
      // An access type other than INTERNET_OPEN_TYPE_PROXY leaves the text empty, which stands for
      // a direct connection.
      p.set = true;
      if (info->dwAccessType == INTERNET_OPEN_TYPE_PROXY && info->lpszProxy) p.text = info->lpszProxy;
      std::lock_guard<std::mutex> lock(g_lock);
      if (!h) {
        g_processProxy = p;
        return TRUE;
      }
      if (h->kind != kSession) break;
      h->proxy = p;
      return TRUE;
    }
    case INTERNET_OPTION_CONNECT_TIMEOUT:
    case INTERNET_OPTION_RECEIVE_TIMEOUT: {
      if (!h || h->kind != kSession || !buffer || length < sizeof(DWORD)) break;
      DWORD ms = *static_cast<const DWORD*>(buffer);
      std::lock_guard<std::mutex> lock(g_lock);
      (option == INTERNET_OPTION_CONNECT_TIMEOUT ? h->connectTimeoutMs : h->receiveTimeoutMs) = ms;
      return TRUE;
    }
    case INTERNET_OPTION_PROXY_USERNAME:
    case INTERNET_OPTION_PROXY_PASSWORD: {
      if (!h || h->kind != kConnection || !buffer) break;
      std::string text(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), length));
      std::lock_guard<std::mutex> lock(g_lock);
      (option == INTERNET_OPTION_PROXY_USERNAME ? h->proxyUser : h->proxyPassword) = text;
      return TRUE;
    }
    default:
      break;
  }
  SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return FALSE;
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR, LPCSTR, DWORD service, DWORD,
                           DWORD_PTR) {
  std::shared_ptr<Handle> s = Find(session, kSession);
  if (!s) return nullptr;
  if (service != INTERNET_SERVICE_HTTP || !server || !*server || !SafeText(server)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto h = std::make_shared<Handle>();
  h->kind = kConnection;
  h->parent = s;
  h->server = server;
  // 0 is kept and becomes the scheme's default port when the request is sent.
  h->port = port;
  return Register(std::move(h));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR, LPCSTR*,
                           DWORD flags, DWORD_PTR) {
  std::shared_ptr<Handle> c = Find(connection, kConnection);
  if (!c) return nullptr;
  std::string path = object && *object ? object : "/";
  std::string method = verb && *verb ? verb : "GET";
  // A space in the path would split the request line.
  if (!SafeText(path) || !SafeText(method) || path.find(' ') != std::string::npos) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto h = std::make_shared<Handle>();
  h->kind = kRequest;
  h->parent = c;
  h->verb = method;
  h->object = path[0] == '/' ? path : "/" + path;
  h->version = version ? version : "";
  h->flags = flags;
  return Register(std::move(h));
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  std::shared_ptr<Handle> r = Find(request, kRequest);
  if (!r) return FALSE;
  // Held to the end, so a read or a second send on the same request waits; a close does not take
  // it.
  std::lock_guard<std::mutex> use(r->busy);
  // Plain pointers will do, since the request holds its connection and that its session, even
  // after a close.
  Handle* c = r->parent.get();
  Handle* s = c->parent.get();
  auto t = std::make_unique<Transfer>();
  t->multi = curl_multi_init();
  t->easy = curl_easy_init();
  if (!t->multi || !t->easy) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  CURL* curl = t->easy;
  const bool secure = (r->flags & INTERNET_FLAG_SECURE) != 0;
  // A colon in the server name is taken for an IPv6 literal, which a URL needs in brackets.
  std::string host = c->server.find(':') != std::string::npos ? "[" + c->server + "]" : c->server;
  INTERNET_PORT port = c->port ? c->port : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + r->object;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r->verb == "GET" ? nullptr : r->verb.c_str());
  if (r->version == "HTTP/1.0") curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_0);
  ProxyText proxy;
  DWORD connectTimeoutMs, receiveTimeoutMs;
  std::string proxyUser, proxyPassword;
  {
    // Copied under the lock because InternetSetOptionA may change them from another thread. The
    // agent and the server are set before their handle is registered and are read without it.
    std::lock_guard<std::mutex> lock(g_lock);
    proxy = s->proxy.set ? s->proxy : g_processProxy;
    connectTimeoutMs = s->connectTimeoutMs;
    receiveTimeoutMs = s->receiveTimeoutMs;
    proxyUser = c->proxyUser;
    proxyPassword = c->proxyPassword;
  }
  if (!s->agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, s->agent.c_str());
  if (!(r->flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
    t->follow = true;
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect ends the transfer without a final head, and the call fails with
    // ERROR_INTERNET_CANNOT_CONNECT.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)connectTimeoutMs);
  // the longest silence while the answer comes
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // curl counts whole seconds here, so the time is rounded up: 1500 ms gives (1500 + 999) / 1000 =
  // 2, and 1 ms does not become 0, which would turn the check off.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)((receiveTimeoutMs + 999) / 1000));

  if (headers) {
    std::string all = headersLength == (DWORD)-1 ? std::string(headers) : std::string(headers, headersLength);
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos) end = all.size();
      std::string line = Trim(all.substr(start, end - start));
      if (!line.empty() && SafeText(line)) t->headers = curl_slist_append(t->headers, line.c_str());
      // Steps over the CR LF; after a last line without one it lies past the end and the loop
      // stops.
      start = end + 2;
    }
  }
  if (t->headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t->headers);
  if (optional && optionalLength) {
    // The size must be set first: COPYPOSTFIELDS copies that many bytes at once, and without it
    // would stop at the first zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)optionalLength);
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, optional);
  }

  long proxyType = 0;
  std::string proxyAddress;
  if (ParseProxy(proxy.text, &proxyType, &proxyAddress)) {
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyAddress.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, proxyType);
    // A tunnel's answer is no answer of the server's.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!proxyUser.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not the environment's
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  // Stays valid when `t` moves into the request below, as only the ownership changes hands.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, t.get());
  curl_multi_add_handle(t->multi, curl);
  {
    // From here on a close from another thread reaches the transfer.
    std::lock_guard<std::mutex> lock(r->wakeLock);
    // This also destroys the transfer of an earlier send, under the lock so that a close is not
    // waking it meanwhile.
    r->transfer = std::move(t);
  }
  // Until this send succeeds, queries and reads are refused.
  r->sent = false;
  Transfer& x = *r->transfer;
  if (!Pump(*r, [&x] { return x.headDone; })) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  if (!x.headDone && x.finished && x.result == CURLE_OK) {
    // An answer without a head of its own: what curl saw is all there is.
    curl_easy_getinfo(x.easy, CURLINFO_RESPONSE_CODE, &x.status);
    x.headDone = true;
  }
  // Once the head is in, the send succeeds even if the body breaks off later; InternetReadFile
  // reports that.
  if (!x.headDone || x.status == 0) {
    SetLastError(x.result == CURLE_URL_MALFORMAT ? ERROR_INTERNET_INVALID_URL : ERROR_INTERNET_CANNOT_CONNECT);
    return FALSE;
  }
  r->sent = true;
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  std::shared_ptr<Handle> r = Find(request, kRequest);
  if (!r) return FALSE;
  std::lock_guard<std::mutex> use(r->busy);
  const DWORD level = infoLevel & 0xFFFF;
  const Transfer* t = r->sent ? r->transfer.get() : nullptr;
  const bool known = t && (level == HTTP_QUERY_STATUS_CODE || (level == HTTP_QUERY_CONTENT_LENGTH && t->lengthSeen));
  if (!known || !bufferLength) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  const long long value = level == HTTP_QUERY_STATUS_CODE ? (long long)t->status : (long long)t->contentLength;
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    if (!buffer || *bufferLength < sizeof(DWORD)) {
      *bufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *static_cast<DWORD*>(buffer) = (DWORD)value;
    *bufferLength = sizeof(DWORD);
    return TRUE;
  }
  std::string text = std::to_string(value);
  // A status of 200 needs 4 bytes with its NUL, which is what the caller of a short buffer is
  // told; on success the length is 3, without it.
  if (!buffer || *bufferLength < text.size() + 1) {
    *bufferLength = (DWORD)text.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, text.c_str(), text.size() + 1);
  *bufferLength = (DWORD)text.size();
  return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
  std::shared_ptr<Handle> r = Find(request, kRequest);
  if (!r || !read) return FALSE;
  std::lock_guard<std::mutex> use(r->busy);
  *read = 0;
  if (!r->sent) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  Transfer& t = *r->transfer;
  // Waits for the first bytes only, so a read may give fewer than asked, and whatever is already
  // pending is handed out without touching the network.
  if (toRead && !Pump(*r, [&t] { return !t.pending.empty(); })) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  size_t n = t.pending.size() < toRead ? t.pending.size() : toRead;
  if (n == 0) {
    // Pending bytes go out before this is reached, so a broken transfer yields what it received
    // and only then the error. Success with 0 bytes is the regular end.
    if (toRead && t.finished && t.result != CURLE_OK) {
      SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
      return FALSE;
    }
    return TRUE;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(buffer, t.pending.data(), n);
  t.pending.erase(0, n);
  *read = (DWORD)n;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  // The handle and those made on it go at once; a call of another thread
  // still working on one of them ends with an error and lets it go.
  std::vector<std::shared_ptr<Handle>> closing;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    Handle* root = it->second.get();
    // `closing` keeps the root and the removed handles alive while the loop below compares and
    // follows pointers to them.
    closing.push_back(it->second);
    g_handles.erase(it);
    for (auto child = g_handles.begin(); child != g_handles.end();) {
      if (DescendsFrom(child->second.get(), root)) {
        closing.push_back(child->second);
        child = g_handles.erase(child);
      } else {
        ++child;
      }
    }
    for (auto& h : closing) h->closed = true;
  }
  // The wake-ups come after g_lock is released, and so does the clean-up of handles that no call
  // still uses, when `closing` goes.
  for (auto& h : closing) Close(*h);
  return TRUE;
}

BOOL InternetCrackUrlA(LPCSTR url, DWORD urlLength, DWORD, URL_COMPONENTSA* parts) {
  if (!url || !parts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string u = urlLength ? std::string(url, urlLength) : std::string(url);
  auto fail = [] {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  };
  size_t colon = u.find("://");
  if (colon == std::string::npos || colon == 0 || !SafeText(u)) return fail();
  std::string scheme = u.substr(0, colon);
  for (char& ch : scheme) ch = (char)tolower((unsigned char)ch);
  int nScheme = scheme == "http" ? INTERNET_SCHEME_HTTP : scheme == "https" ? INTERNET_SCHEME_HTTPS : 0;
  if (!nScheme) return fail();
  std::string rest = u.substr(colon + 3);
  // A query may follow the host directly: "host?x=1" gives an empty path and "?x=1" as extra.
  size_t slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "" : rest.substr(slash);
  std::string user, password;
  // The last @ marks the start of the host, so the credentials before it may hold an @ of their
  // own.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string cred = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t c = cred.find(':');
    user = cred.substr(0, c);
    if (c != std::string::npos) password = cred.substr(c + 1);
  }
  std::string host = authority;
  long port = nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  size_t portColon = authority.rfind(':');
  if (portColon != std::string::npos && authority.find(']') == std::string::npos) {
    host = authority.substr(0, portColon);
    std::string digits = authority.substr(portColon + 1);
    // Five digits at most keep strtol in range; the test after it refuses 0 and 70000.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return fail();
    port = strtol(digits.c_str(), nullptr, 10);
    if (port < 1 || port > 65535) return fail();
  }
  if (host.empty() || host.find(' ') != std::string::npos) return fail();
  std::string extra;
  size_t q = path.find('?');
  if (q != std::string::npos) {
    extra = path.substr(q);
    path = path.substr(0, q);
  }
  // A part without a buffer or with a length of 0 only gets its length. Going in, the length
  // counts the NUL; coming out, it does not: "host" needs 5 and reports 4. When one part does not
  // fit, those before it are already written.
  auto put = [](LPSTR out, DWORD& length, const std::string& value) {
    if (!out || !length) {
      length = (DWORD)value.size();
      return true;
    }
    if (value.size() + 1 > length) return false;
    memcpy(out, value.c_str(), value.size() + 1);
    length = (DWORD)value.size();
    return true;
  };
  if (!put(parts->lpszScheme, parts->dwSchemeLength, scheme) ||
      !put(parts->lpszHostName, parts->dwHostNameLength, host) ||
      !put(parts->lpszUserName, parts->dwUserNameLength, user) ||
      !put(parts->lpszPassword, parts->dwPasswordLength, password) ||
      !put(parts->lpszUrlPath, parts->dwUrlPathLength, path) ||
      !put(parts->lpszExtraInfo, parts->dwExtraInfoLength, extra)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  parts->nScheme = nScheme;
  parts->nPort = (INTERNET_PORT)port;
  return TRUE;
}
