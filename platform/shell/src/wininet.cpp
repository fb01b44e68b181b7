// The internet functions on libcurl.
#include <wininet.h>

#include <curl/curl.h>
#include <string.h>

#include <cctype>
#include <mutex>
#include <string>

namespace {

enum HandleKind { kSession = 1, kConnection = 2, kRequest = 3 };

// The body a request keeps until it is read.
constexpr size_t kBodyLimit = 64u << 20;
constexpr DWORD kDefaultTimeoutMs = 30000;

struct ProxyText {
  bool set = false;
  std::string text;  // "[SOCKS=|SOCKS5=]host:port"
};

struct Handle {
  int kind = 0;
  Handle* parent = nullptr;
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
  long status = 0;
  curl_off_t contentLength = -1;  // the answer's Content-Length, -1 without
  std::string body;
  size_t readAt = 0;
  bool broken = false;  // the transfer ended before the body was whole
};

std::mutex g_lock;
ProxyText g_processProxy;
std::once_flag g_curlInit;

Handle* AsHandle(HINTERNET h, int kind) {
  auto* handle = static_cast<Handle*>(h);
  if (!handle || handle->kind != kind) {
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

bool SafeText(const std::string& s) {
  for (char c : s)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// The proxy of a text: its curl type and "host:port"; false for none.
bool ParseProxy(const std::string& text, long* type, std::string* address) {
  std::string t = Trim(text);
  if (t.empty()) return false;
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

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Handle& r = *static_cast<Handle*>(user);
  size_t n = size * count;
  if (r.body.size() + n > kBodyLimit) return 0;
  r.body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void*) { return size * count; }

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR, DWORD) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto* h = new Handle;
  h->kind = kSession;
  h->agent = agent ? agent : "";
  if (accessType == INTERNET_OPEN_TYPE_PROXY && proxy) {
    h->proxy.set = true;
    h->proxy.text = proxy;
  } else if (accessType == INTERNET_OPEN_TYPE_DIRECT) {
    h->proxy.set = true;  // no proxy, whatever the process's is
  }
  return h;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  auto* h = static_cast<Handle*>(handle);
  switch (option) {
    case INTERNET_OPTION_PROXY: {
      if (!buffer || length < sizeof(INTERNET_PROXY_INFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const auto* info = static_cast<const INTERNET_PROXY_INFO*>(buffer);
      ProxyText p;
      p.set = true;
      if (info->dwAccessType == INTERNET_OPEN_TYPE_PROXY && info->lpszProxy) p.text = info->lpszProxy;
      if (!h) {
        std::lock_guard<std::mutex> lock(g_lock);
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
      (option == INTERNET_OPTION_CONNECT_TIMEOUT ? h->connectTimeoutMs : h->receiveTimeoutMs) = ms;
      return TRUE;
    }
    case INTERNET_OPTION_PROXY_USERNAME:
    case INTERNET_OPTION_PROXY_PASSWORD: {
      if (!h || h->kind != kConnection || !buffer) break;
      std::string text(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), length));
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
  Handle* s = AsHandle(session, kSession);
  if (!s) return nullptr;
  if (service != INTERNET_SERVICE_HTTP || !server || !*server || !SafeText(server)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto* h = new Handle;
  h->kind = kConnection;
  h->parent = s;
  h->server = server;
  h->port = port;
  return h;
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR, LPCSTR*,
                           DWORD flags, DWORD_PTR) {
  Handle* c = AsHandle(connection, kConnection);
  if (!c) return nullptr;
  std::string path = object && *object ? object : "/";
  std::string method = verb && *verb ? verb : "GET";
  if (!SafeText(path) || !SafeText(method) || path.find(' ') != std::string::npos) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto* h = new Handle;
  h->kind = kRequest;
  h->parent = c;
  h->verb = method;
  h->object = path[0] == '/' ? path : "/" + path;
  h->version = version ? version : "";
  h->flags = flags;
  return h;
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  Handle* r = AsHandle(request, kRequest);
  if (!r) return FALSE;
  Handle* c = r->parent;
  Handle* s = c->parent;
  CURL* curl = curl_easy_init();
  if (!curl) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const bool secure = (r->flags & INTERNET_FLAG_SECURE) != 0;
  std::string host = c->server.find(':') != std::string::npos ? "[" + c->server + "]" : c->server;
  INTERNET_PORT port = c->port ? c->port : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + r->object;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r->verb == "GET" ? nullptr : r->verb.c_str());
  if (r->version == "HTTP/1.0") curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_0);
  if (!s->agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, s->agent.c_str());
  if (!(r->flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)s->connectTimeoutMs);
  // the longest silence while the answer comes
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)((s->receiveTimeoutMs + 999) / 1000));

  struct curl_slist* list = nullptr;
  if (headers) {
    std::string all = headersLength == (DWORD)-1 ? std::string(headers) : std::string(headers, headersLength);
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos) end = all.size();
      std::string line = Trim(all.substr(start, end - start));
      if (!line.empty() && SafeText(line)) list = curl_slist_append(list, line.c_str());
      start = end + 2;
    }
  }
  if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (optional && optionalLength) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, optional);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)optionalLength);
  }

  ProxyText proxy = s->proxy;
  if (!proxy.set) {
    std::lock_guard<std::mutex> lock(g_lock);
    proxy = g_processProxy;
  }
  long proxyType = 0;
  std::string proxyAddress;
  if (ParseProxy(proxy.text, &proxyType, &proxyAddress)) {
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyAddress.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, proxyType);
    if (!c->proxyUser.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, c->proxyUser.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, c->proxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not the environment's
  }

  r->body.clear();
  r->readAt = 0;
  r->status = 0;
  r->broken = false;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, r);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  CURLcode result = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r->status);
  r->contentLength = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &r->contentLength);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  r->sent = true;
  if (result != CURLE_OK) {
    if (r->status == 0) {
      SetLastError(result == CURLE_URL_MALFORMAT ? ERROR_INTERNET_INVALID_URL : ERROR_INTERNET_CANNOT_CONNECT);
      r->sent = false;
      return FALSE;
    }
    r->broken = true;  // the head came, the body did not come whole
  }
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  Handle* r = AsHandle(request, kRequest);
  if (!r) return FALSE;
  const DWORD level = infoLevel & 0xFFFF;
  const bool known = level == HTTP_QUERY_STATUS_CODE || (level == HTTP_QUERY_CONTENT_LENGTH && r->contentLength >= 0);
  if (!known || !r->sent || !bufferLength) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  const long long value = level == HTTP_QUERY_STATUS_CODE ? (long long)r->status : (long long)r->contentLength;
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
  Handle* r = AsHandle(request, kRequest);
  if (!r || !read) return FALSE;
  *read = 0;
  size_t left = r->body.size() - r->readAt;
  if (left == 0) {
    if (r->broken) {
      SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
      return FALSE;
    }
    return TRUE;
  }
  size_t n = left < toRead ? left : toRead;
  if (n && !buffer) return FALSE;
  memcpy(buffer, r->body.data() + r->readAt, n);
  r->readAt += n;
  *read = (DWORD)n;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto* h = static_cast<Handle*>(handle);
  if (!h || h->kind < kSession || h->kind > kRequest) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  h->kind = 0;
  delete h;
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
  size_t slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "" : rest.substr(slash);
  std::string user, password;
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
