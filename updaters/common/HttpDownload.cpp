// The updaters' HTTP download client and proxy handshakes.
#include "HttpDownload.h"

#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "UpdateHelpers.h"
#include "UpdateSecurity.h"
#include "platform/hostlookup.h"
#include "platform/https.h"
#include "platform/paths.h"
#include "platform/secrets.h"
#include "platform/winstr.h"

#include <cerrno>

// Prefix of the name ProxyPasswordSecretName builds. Changing this text makes every password
// already saved under it unreachable, because the name is the only key used to load one.
const char kProxyPasswordSecret[] = "updaters proxy password";

namespace {
constexpr int kIniValueSize = 1024;
// Includes the terminating zero, so a CONNECT request may be at most 511 bytes long;
// ConnectRequest returns an empty string for a longer one.
constexpr int kConnectRequestLimit = 512;
constexpr int kProxyReplyLimit = 1024;
constexpr unsigned char kSocks4Version = 4;
constexpr unsigned char kSocks5Version = 5;
constexpr unsigned char kSocksConnect = 1;
constexpr unsigned char kSocks4Granted = 90;
constexpr unsigned char kSocks5NoAuthentication = 0;
constexpr unsigned char kSocks5UserPassword = 2;
constexpr unsigned char kSocks5AddressIpv4 = 1;
constexpr unsigned char kSocks5AddressName = 3;
constexpr unsigned char kSocks5AddressIpv6 = 4;
constexpr int kMaxUserIdLength = 79;

int Fd(SOCKET s) { return (int)s; }

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
// would end the process. A partial send is reported as failure and the rest is not retried, so the
// stream cannot be used further after false.
bool SendAll(SOCKET s, const std::string& bytes) {
  return send(Fd(s), bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size();
}

// Reads exactly n bytes; false when the peer closes or fails first.
bool ReceiveExactly(SOCKET s, unsigned char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    // TCP may deliver a reply in several pieces, so one recv can return fewer bytes than asked
    // for. The loop keeps filling from the current offset until the fixed-size reply is whole.
    ssize_t got = recv(Fd(s), buffer + done, n - done, 0);
    if (got <= 0) return false;
    done += (size_t)got;
  }
  return true;
}

// The file name is appended with nothing between, so ProgramFolder has to end in a path separator.
std::string ProxyIniPath() { return std::string(ProgramFolder) + "proxy.ini"; }

// A missing key and an empty value both come back as "", and the callers treat both as not set.
// Values are cut at 1023 characters.
std::string ReadIni(const char* key) {
  char value[kIniValueSize] = "";
  GetPrivateProfileStringA("proxy", key, "", value, sizeof value, ProxyIniPath().c_str());
  return value;
}

// An empty value leaves the field as it was, so a key missing on a later read of the settings
// keeps the value read before. strncpy writes no terminator when the source fills the space, hence
// the explicit zero in the last byte.
void StoreField(char* field, size_t size, const std::string& value) {
  if (value.empty()) return;
  strncpy(field, value.c_str(), size - 1);
  field[size - 1] = 0;
}

std::string Base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus the zero that EVP_EncodeBlock
  // appends. Ten bytes make 4 groups, so the buffer is 17 bytes and n is 16; the zero is left out
  // of the returned string.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(out.data(), (const unsigned char*)bytes.data(), (int)bytes.size());
  return std::string((const char*)out.data(), (size_t)n);
}

// Characters a browser-mode canonicaliser escapes in a path.
bool IsUnsafeUrlByte(unsigned char c) {
  // The percent sign is not in this set. Escapes that are already in the URL, such as those
  // EncodeUrlNonAscii produced, therefore pass through CrackHttpUrl without being escaped twice.
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' ||
         c == '|' || c == '}';
}
}  // namespace

// ---------------------------------------------------------------- proxy.ini

void FreeProxySettings() {
  // The structure holds the proxy password in plain form, so it is overwritten before its memory
  // goes back to the heap. Calling this with no settings loaded is harmless.
  if (g_proxySettings) {
    SecureZeroMemory(g_proxySettings, sizeof *g_proxySettings);
    delete g_proxySettings;
  }
  g_proxySettings = nullptr;
}

// Loads g_proxySettings from proxy.ini. The pointer ends up null when the proxy is switched off or
// its type is not recognised, so a null pointer means a direct connection. An existing object is
// updated in place and is not allocated again.
void ReadProxyIni() {
  if (ReadIni("proxy") != "1") {
    FreeProxySettings();
    return;
  }
  if (!g_proxySettings) g_proxySettings = new ProxySettings();
  std::string type = ReadIni("proxytype");
  char* end = nullptr;
  long number = strtol(type.c_str(), &end, 10);
  LONG kind = 0;
  // The whole text must be a number: "2x" stops at the x and leaves kind at 0. The empty string
  // needs its own test, because strtol turns it into 0, which would select the first case below.
  if (!type.empty() && end && *end == 0) {
    switch (number) {
      case 0:
        kind = kProxySocks4User;
        break;
      case 1:
      case 3:
      case 4:
        kind = kProxyHttpConnect;
        break;
      case 2:
        kind = kProxySocks5;
        break;
      case 5:
        kind = kProxySocks4;
        break;
      default:
        break;
    }
  }
  if (kind == 0) {
    FreeProxySettings();
    return;
  }
  // Kind, address, port and user must be stored before the password is handled, because
  // ProxyPasswordSecretName builds the secret's name from the last three.
  g_proxySettings->kind = kind;
  StoreField(g_proxySettings->address, sizeof g_proxySettings->address, ReadIni("ip"));
  std::string port = ReadIni("port");
  if (!port.empty()) g_proxySettings->port = (LONG)strtol(port.c_str(), nullptr, 10);
  StoreField(g_proxySettings->user, sizeof g_proxySettings->user, ReadIni("usr"));
  // A password still written in the settings file moves into the secret
  // store and leaves the file; later runs read it from the store.
  std::string password = ReadIni("password");
  if (!password.empty()) {
    // The line is deleted from the file only after the store has accepted the password. If storing
    // fails, the password stays in the file and the next run tries again; the null value is what
    // removes the key.
    if (platform::StoreSecret(ProxyPasswordSecretName(*g_proxySettings).c_str(), password))
      WritePrivateProfileStringA("proxy", "password", nullptr, ProxyIniPath().c_str());
  } else {
    platform::LoadSecret(ProxyPasswordSecretName(*g_proxySettings).c_str(), &password);
  }
  StoreField(g_proxySettings->password, sizeof g_proxySettings->password, password);
  // The structure has its own copy by now, so the local one is wiped before its memory is
  // released.
  SecureZeroMemory(&password[0], password.size());
}

std::string ProxyPasswordSecretName(const ProxySettings& proxy) {
  return std::string(kProxyPasswordSecret) + " " + ProgramFolder + " " + proxy.user + "@" + proxy.address + ":" +
         std::to_string((int)proxy.port);
}

// Makes a log line that names the kind, address, port and user but leaves the password out. The
// table is indexed by the numeric kind, so a new or renumbered kind needs a matching entry and a
// wider range test; other values print as "?".
std::string DescribeProxy(const ProxySettings& proxy) {
  static const char* const kinds[] = {"", "HTTP", "SOCKS4A", "SOCKS4", "SOCKS5"};
  const char* kind = proxy.kind >= 1 && proxy.kind <= 4 ? kinds[proxy.kind] : "?";
  char line[512];
  snprintf(line, sizeof line, "代理信息: [%s] [%s:%d] [%s]", kind, proxy.address, (int)proxy.port, proxy.user);
  return line;
}

// ---------------------------------------------------------------- URLs

bool CrackHttpUrl(const std::string& url, CrackedUrl* out) {
  constexpr size_t kMaxPart = 2083;
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  CrackedUrl u;
  u.scheme = url.substr(0, schemeEnd);
  for (char& c : u.scheme) c = (char)tolower((unsigned char)c);
  // DownloadToFile sends https URLs to DownloadHttps before it gets here, so any other scheme is
  // refused.
  if (u.scheme != "http") return false;
  size_t hostStart = schemeEnd + 3;
  size_t pathStart = url.find_first_of("/?#", hostStart);
  std::string authority =
      url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
  if (authority.find('@') != std::string::npos) return false;  // no user information
  size_t colon = authority.rfind(':');
  u.host = authority;
  if (colon != std::string::npos) {
    u.host = authority.substr(0, colon);
    std::string port = authority.substr(colon + 1);
    char* end = nullptr;
    long p = strtol(port.c_str(), &end, 10);
    // *end catches trailing characters as in "80x"; "host:" with no digits, port 0 and 65536 are
    // refused as well.
    if (port.empty() || *end || p <= 0 || p > 65535) return false;
    u.port = (int)p;
  }
  if (u.host.empty() || u.host.size() > kMaxPart) return false;
  // The host is copied into the Host line and into a proxy's CONNECT line, where a space or line
  // break would change the request. The set also shuts out bracketed IPv6 addresses, and non-ASCII
  // names, whose escapes contain a percent sign.
  for (char c : u.host)
    if (!(isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_')) return false;
  std::string rest = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  size_t fragment = rest.find('#');
  if (fragment != std::string::npos) rest.resize(fragment);
  if (rest.empty() || rest[0] != '/') rest = "/" + rest;
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : rest) {
    if (IsUnsafeUrlByte(c)) {
      // The high four bits give the first digit and the low four the second, so a space (0x20)
      // becomes "%20". Each escape triples a byte, which is why the length limit is tested on the
      // finished path below.
      u.path += '%';
      u.path += hex[c >> 4];
      u.path += hex[c & 15];
    } else {
      u.path += (char)c;
    }
  }
  if (u.path.size() > kMaxPart) return false;
  *out = u;
  return true;
}

// Encodes as for form data: a space becomes a plus sign, and everything except ASCII letters and
// digits becomes a percent escape, slashes and dots included. It is therefore unsuited to a whole
// URL, and EncodeUrlNonAscii hands it single characters only.
std::string CURLCode::Encode(const std::string& bytes) const {
  const char* hex = m_lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // The test against 0x80 is needed because isalnum may accept high bytes under some locales,
    // and those must be escaped.
    if (isalnum(c) && c < 0x80) {
      out += (char)c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Escapes only the non-ASCII characters of a URL, as their UTF-8 bytes, and copies the ASCII ones
// unchanged so that its structure survives. A character with three UTF-8 bytes turns into nine
// output characters.
std::string EncodeUrlNonAscii(const std::string& text) {
  std::string out;
  CURLCode code;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c < 0x80) {
      out += (char)c;
      continue;
    }
    // A byte of 0x80 or more is taken as the first of a two-byte character, or stands alone at the
    // end of the text. The index then skips the second byte, which may itself look like ASCII and
    // must not be copied as a character of its own.
    std::string character = text.substr(i, i + 1 < text.size() ? 2 : 1);
    i += character.size() - 1;
    WCHAR* wide = nullptr;
    char* utf8 = nullptr;
    // When either conversion fails, the original bytes are escaped as they are, so the result is
    // still pure ASCII. Both pointers start as null, so they can be freed on each path.
    if (AnsiToWide(character.c_str(), &wide) > 0 && WideToUtf8(wide, &utf8) > 0) out += code.Encode(utf8);
    else out += code.Encode(character);
    free(wide);
    free(utf8);
  }
  return out;
}

// ---------------------------------------------------------------- proxies

DWORD CProxy::ParseIpv4(const char* host) {
  int a, b, c, d;
  char extra;
  if (!host || sscanf(host, "%d.%d.%d.%d%c", &a, &b, &c, &d, &extra) != 4) return 0;
  if (a < 0 || a > 255 || b < 0 || b > 255 || c < 0 || c > 255 || d < 0 || d > 255) return 0;
  return htonl(((DWORD)a << 24) | ((DWORD)b << 16) | ((DWORD)c << 8) | (DWORD)d);
}

// Takes a dotted IPv4 address only and looks up no names, so a proxy's address must be given in
// numbers. Failures are left in the socket error, which DownloadToFile later reads to choose its
// error code.
CProxy::RETURN_VALUE CProxy::ConnectTcp(SOCKET s, const char* address, int port) {
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons((unsigned short)port);
  to.sin_addr.s_addr = ParseIpv4(address);
  if (to.sin_addr.s_addr == 0) {
    WSASetLastError(WSAEADDRNOTAVAIL);
    return kConnectFailed;
  }
  if (connect(Fd(s), (sockaddr*)&to, sizeof to) != 0) {
    WSASetLastError(platform::ErrnoToWsaError(errno));
    return kConnectFailed;
  }
  return kSuccess;
}

// Builds the whole request, or returns an empty string when it does not fit, which
// HttpConnectTunnel reports as a failed send. User "bob" with password "pw" is sent as "Ym9iOnB3",
// the Base64 form of "bob:pw". Without a user the authorization line is left out.
std::string CProxy::ConnectRequest(const char* host, int port, const char* user, const char* password) {
  char line[kConnectRequestLimit];
  int n;
  if (user && *user) {
    std::string credentials = Base64(std::string(user) + ":" + (password ? password : ""));
    n = snprintf(line, sizeof line,
                 "CONNECT %s:%d HTTP/1.1\r\nUser-Agent: Mozilla/4.0\r\nConnection: Keep-Alive\r\n"
                 "Proxy-Authorization: Basic %s\r\n\r\n",
                 host, port, credentials.c_str());
    SecureZeroMemory(&credentials[0], credentials.size());
  } else {
    n = snprintf(line, sizeof line,
                 "CONNECT %s:%d HTTP/1.1\r\nUser-Agent: Mozilla/4.0\r\nConnection: Keep-Alive\r\n\r\n", host, port);
  }
  // snprintf returns the length the full text would have had, so n of 512 or more means the line
  // was cut. A cut request would lack its closing empty line and leave the proxy waiting.
  std::string request = n > 0 && n < (int)sizeof line ? std::string(line, (size_t)n) : std::string();
  SecureZeroMemory(line, sizeof line);
  return request;
}

CProxy::RETURN_VALUE CProxy::HttpConnectTunnel(SOCKET s, const char* host, int port, const char* user,
                                               const char* password) {
  if (s == INVALID_SOCKET) return kNoSocket;
  std::string request = ConnectRequest(host, port, user, password);
  bool sent = !request.empty() && SendAll(s, request);
  SecureZeroMemory(&request[0], request.size());
  if (!sent) return kSendFailed;
  // The reply is read to its empty line, so that none of it is taken for
  // the tunnelled server's bytes.
  std::string reply;
  unsigned char c;
  // One byte is taken at a time because a larger read could run past the empty line into data
  // meant for the tunnel, and nothing here could put it back.
  while (reply.size() < (size_t)kProxyReplyLimit) {
    if (!ReceiveExactly(s, &c, 1)) return kReceiveFailed;
    reply += (char)c;
    if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  int major = 0, minor = 0, status = 0;
  if (sscanf(reply.c_str(), "HTTP/%d.%d %d", &major, &minor, &status) != 3) return kRefused;
  // Status 407 is kept apart from other refusals so that the caller can tell missing or wrong
  // credentials from a proxy that will not connect.
  if (status == 407) return kAuthenticationFailed;
  return status == 200 ? kSuccess : kRefused;
}

std::string CProxy::Socks4Request(DWORD address, int port, const char* userId) {
  std::string request;
  request += (char)kSocks4Version;
  request += (char)kSocksConnect;
  unsigned short networkPort = htons((unsigned short)port);
  request.append((const char*)&networkPort, 2);
  request.append((const char*)&address, 4);
  if (userId) request.append(userId, strnlen(userId, kMaxUserIdLength));
  request += '\0';
  return request;
}

namespace {
CProxy::RETURN_VALUE Socks4Exchange(SOCKET s, const std::string& request) {
  if (!SendAll(s, request)) return CProxy::kSendFailed;
  unsigned char reply[8];
  // The reply has a fixed length of 8 bytes. Only the second one decides the result, but all are
  // read so that the next byte on the socket belongs to the target server.
  if (!ReceiveExactly(s, reply, sizeof reply)) return CProxy::kReceiveFailed;
  return reply[1] == kSocks4Granted ? CProxy::kSuccess : CProxy::kRefused;
}
}  // namespace

CProxy::RETURN_VALUE CProxy::Socks4Connect(SOCKET s, const char* host, int port) {
  if (s == INVALID_SOCKET) return kNoSocket;
  DWORD address = ParseIpv4(host);
  if (address == 0) return kRefused;
  return Socks4Exchange(s, Socks4Request(address, port, nullptr));
}

// Does the same as Socks4Connect but names the account the process runs under. If the name cannot
// be read, or does not fit in 79 characters, an empty id is sent.
CProxy::RETURN_VALUE CProxy::Socks4UserConnect(SOCKET s, const char* host, int port) {
  if (s == INVALID_SOCKET) return kNoSocket;
  char user[kMaxUserIdLength + 1] = "";
  DWORD size = sizeof user;
  if (!GetUserNameA(user, &size)) user[0] = 0;
  return Socks4Exchange(s, Socks4Request(ParseIpv4(host), port, user));
}

// Runs the handshake in strict order: offer the login methods, read the proxy's choice, log in if
// it asks for that, then request the connection and read the reply. Each step reads its exact
// number of bytes, so the stream stays aligned for the next.
CProxy::RETURN_VALUE CProxy::Socks5Connect(SOCKET s, const char* user, const char* password, const char* host,
                                           int port) {
  if (s == INVALID_SOCKET) return kNoSocket;
  // Both parts must be non-empty. A user without a password is treated as no credentials, and then
  // only the method without a login is offered.
  bool credentials = user && *user && password && *password;
  std::string greeting;
  greeting += (char)kSocks5Version;
  // The count of the methods that follow: 05 01 00 without credentials, 05 02 00 02 with them. The
  // count must match the list, or the proxy would misread the message.
  greeting += (char)(credentials ? 2 : 1);
  greeting += (char)kSocks5NoAuthentication;
  if (credentials) greeting += (char)kSocks5UserPassword;
  if (!SendAll(s, greeting)) return kSendFailed;
  unsigned char choice[2];
  if (!ReceiveExactly(s, choice, 2)) return kReceiveFailed;
  if (choice[1] == kSocks5UserPassword) {
    // The proxy picked a login that was not offered, and there is nothing to send.
    if (!credentials) return kAuthenticationFailed;
    // Each length travels in a single byte, so both texts are cut at 255. User "bob" with password
    // "pw" gives 01, 03, "bob", 02, "pw"; the leading 01 is the version of this exchange, not the
    // SOCKS version.
    size_t userLength = strnlen(user, 255), passwordLength = strnlen(password, 255);
    std::string negotiation;
    negotiation += (char)1;
    negotiation += (char)userLength;
    negotiation.append(user, userLength);
    negotiation += (char)passwordLength;
    negotiation.append(password, passwordLength);
    bool sent = SendAll(s, negotiation);
    SecureZeroMemory(&negotiation[0], negotiation.size());
    if (!sent) return kSendFailed;
    unsigned char status[2];
    if (!ReceiveExactly(s, status, 2)) return kReceiveFailed;
    if (status[1] != 0) return kAuthenticationFailed;
  } else if (choice[1] != kSocks5NoAuthentication) {
    return kRefused;
  }
  std::string request;
  request += (char)kSocks5Version;
  request += (char)kSocksConnect;
  request += '\0';
  request += (char)kSocks5AddressIpv4;
  // The request always carries an IPv4 address, so host must be dotted text; ConnectThroughProxy
  // passes the address it resolved.
  DWORD address = ParseIpv4(host);
  request.append((const char*)&address, 4);
  unsigned short networkPort = htons((unsigned short)port);
  request.append((const char*)&networkPort, 2);
  if (!SendAll(s, request)) return kSendFailed;
  // The whole reply is read (its bound address by its kind), so that none of
  // it is taken for the tunnelled server's bytes.
  unsigned char reply[4];
  if (!ReceiveExactly(s, reply, 4)) return kReceiveFailed;
  if (reply[1] != 0) return kRefused;
  // Counts the bytes still to come: the address plus a two-byte port. That is 6 for IPv4, 18 for
  // IPv6, and the name's length plus 2 for a name, at most 257, which fits the 260-byte buffer.
  size_t rest = 0;
  if (reply[3] == kSocks5AddressIpv4) rest = 4 + 2;
  else if (reply[3] == kSocks5AddressIpv6) rest = 16 + 2;
  else if (reply[3] == kSocks5AddressName) {
    unsigned char length;
    if (!ReceiveExactly(s, &length, 1)) return kReceiveFailed;
    rest = (size_t)length + 2;
  } else {
    return kRefused;
  }
  unsigned char bound[260];
  if (!ReceiveExactly(s, bound, rest)) return kReceiveFailed;
  return kSuccess;
}

// ---------------------------------------------------------------- the socket

CHttpSocket::CHttpSocket() {
  m_requestHeader[0] = m_responseHeader[0] = m_addressText[0] = 0;
  m_socket = INVALID_SOCKET;
  WSADATA data;
  // The result is remembered because WSACleanup must be called only for a WSAStartup that
  // succeeded.
  m_winsockStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

CHttpSocket::~CHttpSocket() {
  CloseConnection();
  if (m_winsockStarted) WSACleanup();
}

// Calling this again keeps the socket that is already open. DownloadToFile relies on that: it
// opens the socket first, and the connect methods then call this once more.
bool CHttpSocket::OpenSocket() {
  if (m_connected) return true;
  if (m_socket != INVALID_SOCKET) return true;
  m_socket = socket(AF_INET, SOCK_STREAM, 0);
  if (m_socket == INVALID_SOCKET || (int)m_socket < 0) {
    m_socket = INVALID_SOCKET;
    return false;
  }
  // The socket is registered with m_stop before any blocking call uses it. When the registration
  // is turned down, the socket is closed directly and the open fails.
  if (m_stop && !m_stop->Attach(Fd(m_socket))) {
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    return false;
  }
  return true;
}

// Leaves the dotted form of the address in m_addressText, which ConnectDirect and the SOCKS
// requests use. Text that is already an address skips the lookup.
bool CHttpSocket::Resolve(const char* host) {
  if (!host || !*host) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return false;
  }
  in_addr address;
  address.s_addr = CProxy::ParseIpv4(host);
  if (address.s_addr == 0) {
    // The name is looked up on a worker, so that a stop ends the wait for a
    // resolver that does not answer at once.
    int found = platform::LookUpIpv4(host, m_stop, &address);
    if (found != platform::kLookupFound) {
      // A stopped lookup gets its own error code, so the caller can tell it from a name that does
      // not exist.
      WSASetLastError(found == platform::kLookupStopped ? WSAEINTR : WSAHOST_NOT_FOUND);
      return false;
    }
  }
  strncpy(m_addressText, inet_ntoa(address), sizeof m_addressText - 1);
  return true;
}

bool CHttpSocket::ConnectDirect(const char* host, int port) {
  // The old connection has to go first, since OpenSocket would otherwise hand back the connected
  // socket. Closing also clears the stored response header.
  if (m_connected) CloseConnection();
  m_port = port;
  if (!Resolve(host) || !OpenSocket()) return false;
  if (CProxy::ConnectTcp(m_socket, m_addressText, port) != CProxy::kSuccess) return false;
  m_connected = TRUE;
  return true;
}

// Connects to the proxy and then asks it for a tunnel to host. The host name is resolved here for
// each kind, HTTP included, so a name this machine cannot resolve fails before the proxy is
// contacted. m_connected is set only once the handshake has succeeded.
bool CHttpSocket::ConnectThroughProxy(const char* host, int port, const ProxySettings* proxy) {
  if (m_connected) CloseConnection();
  m_port = port;
  if (!proxy || !Resolve(host) || !OpenSocket()) return false;
  if (CProxy::ConnectTcp(m_socket, proxy->address, proxy->port) != CProxy::kSuccess) return false;
  const char* user = proxy->user[0] ? proxy->user : nullptr;
  const char* password = proxy->password[0] ? proxy->password : nullptr;
  // Stays refused when the kind matches no case, so an unknown proxy kind cannot pass as
  // connected.
  CProxy::RETURN_VALUE r = CProxy::kRefused;
  switch (proxy->kind) {
    case kProxyHttpConnect:
      r = CProxy::HttpConnectTunnel(m_socket, host, port, user, password);
      break;
    // The SOCKS requests carry the address the name resolved to.
    case kProxySocks4User:
      r = CProxy::Socks4UserConnect(m_socket, m_addressText, port);
      break;
    case kProxySocks4:
      r = CProxy::Socks4Connect(m_socket, m_addressText, port);
      break;
    case kProxySocks5:
      r = CProxy::Socks5Connect(m_socket, user, password, m_addressText, port);
      break;
    default:
      break;
  }
  if (r != CProxy::kSuccess) return false;
  m_connected = TRUE;
  return true;
}

// Leaves either a complete request in m_requestHeader or an empty string, which SendRequest
// refuses to send. A rangeStart of 1000 adds "Range: bytes=1000-"; If-Range is added only along
// with a range, because it has no meaning without one.
bool CHttpSocket::BuildGetRequest(const char* referer, const char* host, const char* path, long rangeStart,
                                  const char* ifRange) {
  std::string request = std::string("GET ") + path + " HTTP/1.1\r\n" + "Host:" + host + "\r\n" +
                        "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
                        "Accept: text/html, application/xhtml+xml, */*\r\n"
                        "Accept-Language: zh-CN\r\n"
                        "Accept-Encoding: gzip, deflate\r\n"
                        "DNT: 1\r\n"
                        "Cache-Control: no-cache\r\n"
                        "Connection: Keep-Alive\r\n";
  if (rangeStart > 0) request += "Range: bytes=" + std::to_string(rangeStart) + "-\r\n";
  if (rangeStart > 0 && ifRange && *ifRange) request += std::string("If-Range: ") + ifRange + "\r\n";
  if (referer) request += std::string("Referer: ") + referer + "\r\n";
  request += "\r\n";
  if (request.size() > (size_t)kHeaderSize - 1) {
    m_requestHeader[0] = 0;
    return false;
  }
  memcpy(m_requestHeader, request.c_str(), request.size() + 1);
  return true;
}

// Returns true only when the response header arrived up to its empty line. The header is stored,
// so later calls to ReadResponseHeader, StatusCode and HeaderField work from that copy.
bool CHttpSocket::SendRequest() {
  if (!m_connected || !m_requestHeader[0]) return false;
  if (!SendAll(m_socket, m_requestHeader)) return false;
  int length = 0;
  ReadResponseHeader(&length);
  return m_headerComplete;
}

// Reads the network once per connection; m_responseRead stays set until CloseConnection, even when
// the header was cut short. A partial header is kept and m_headerComplete stays false.
const char* CHttpSocket::ReadResponseHeader(int* length) {
  if (!m_responseRead) {
    int n = 0;
    m_headerComplete = false;
    while (n < kHeaderSize - 1) {
      char c;
      // Single-byte reads leave the start of the body in the socket, where ReceiveChunk expects
      // it.
      ssize_t got = recv(Fd(m_socket), &c, 1, 0);
      if (got <= 0) break;
      m_responseHeader[n++] = c;
      if (n >= 4 && memcmp(m_responseHeader + n - 4, "\r\n\r\n", 4) == 0) {
        m_headerComplete = true;
        break;
      }
    }
    m_responseHeader[n] = 0;
    m_responseLength = n;
    m_responseRead = TRUE;
  }
  if (length) *length = m_responseLength;
  return m_responseHeader;
}

// In "HTTP/1.1 200" the three digits stand at positions 9 to 11, which is why at least 12
// characters are needed. Anything else there gives -1.
int CHttpSocket::StatusCode() const {
  if (!m_responseRead || m_responseLength < 12) return -1;
  char digits[4] = {m_responseHeader[9], m_responseHeader[10], m_responseHeader[11], 0};
  for (int i = 0; i < 3; ++i)
    if (!isdigit((unsigned char)digits[i])) return -1;
  return atoi(digits);
}

// Returns -1 when the field is absent, 0 when it is empty or too long to store, and otherwise its
// length; "Content-Length: 42" gives 2. Callers test for 0 or more to learn that a field is
// present, and for more than 0 to use its value. The first match wins when a field is repeated.
int CHttpSocket::HeaderField(const char* name, char value[kFieldSize]) const {
  value[0] = 0;
  if (!m_responseRead || !name || !*name) return -1;
  // A field name starts a line of the header, and is compared without
  // regard to case as HTTP defines it.
  std::string header(m_responseHeader, (size_t)m_responseLength);
  size_t nameLength = strlen(name);
  // The search begins at the first line break, so the status line is not taken for a field.
  for (size_t line = header.find("\r\n"); line != std::string::npos; line = header.find("\r\n", line + 2)) {
    size_t start = line + 2;
    // The colon must follow the name directly, so asking for "ETag" does not match a longer field
    // name that begins with it. The size test comes first and keeps the index inside the header.
    if (header.size() < start + nameLength + 1 || _strnicmp(header.c_str() + start, name, nameLength) != 0 ||
        header[start + nameLength] != ':')
      continue;
    size_t valueStart = start + nameLength + 1;
    while (valueStart < header.size() && header[valueStart] == ' ') ++valueStart;
    size_t valueEnd = header.find("\r\n", valueStart);
    if (valueEnd == std::string::npos) valueEnd = header.size();
    size_t n = valueEnd - valueStart;
    // A value that is too long is reported as empty rather than cut, since a shortened validator
    // or length would be wrong without anyone noticing.
    if (n >= (size_t)kFieldSize) return 0;
    memcpy(value, header.data() + valueStart, n);
    value[n] = 0;
    return (int)n;
  }
  return -1;
}

bool CHttpSocket::SetReceiveTimeout(DWORD milliseconds) {
  return m_socket != INVALID_SOCKET && platform::SetSocketTimeout(m_socket, SO_RCVTIMEO, milliseconds) == 0;
}

// Returns the number of bytes read, 0 when the peer closed, or a negative number on failure; the
// last two also close the connection. The data is not zero-terminated.
int CHttpSocket::ReceiveChunk(char buffer[kChunkSize]) {
  ssize_t got = recv(Fd(m_socket), buffer, kChunkSize, 0);
  if (got <= 0) CloseConnection();
  return (int)got;
}

bool CHttpSocket::CloseConnection() {
  // Detaching comes before closing: once closed, the descriptor number can be given to another
  // file or socket, and a stop would then act on that one.
  if (m_socket != INVALID_SOCKET && m_stop) m_stop->Detach(Fd(m_socket));
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  m_socket = INVALID_SOCKET;
  m_connected = FALSE;
  // Clearing the stored response lets the next connection on this object read its own header.
  m_responseRead = FALSE;
  m_responseLength = -1;
  m_headerComplete = false;
  return true;
}

// ---------------------------------------------------------------- downloads

std::string FileMd5(const char* path) {
  FILE* f = fopen(platform::NativePath(path).c_str(), "rb");
  if (!f) return "";
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_md5(), nullptr);
  unsigned char buffer[8192];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) EVP_DigestUpdate(context, buffer, n);
  // fread returns 0 both at the end and on an error, so ferror has to be asked before the file is
  // closed. Otherwise the digest of a partly read file would be returned.
  bool failed = ferror(f) != 0;
  fclose(f);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  if (failed) return "";
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

namespace {
long long FileSize(const std::string& native) {
  FILE* f = fopen(native.c_str(), "rb");
  if (!f) return -1;
  fseeko(f, 0, SEEK_END);
  long long size = ftello(f);
  fclose(f);
  return size;
}

// A partial download is kept only with the validator of the file it is a
// part of, in a file beside it.
std::string ReadValidator(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "";
  char line[CHttpSocket::kFieldSize] = "";
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  // The text goes into the If-Range header line, where a line break would start a new header. Such
  // a file is treated as having no validator, so the download starts from the beginning.
  return strchr(line, '\r') || strchr(line, '\n') ? "" : line;
}

bool WriteValidator(const std::string& path, const std::string& validator) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(validator.data(), 1, validator.size(), f) == validator.size();
  // Closing writes out buffered data and can fail on its own, so its result counts too. fclose
  // stands first so that it also runs after a failed write.
  return fclose(f) == 0 && ok;
}

// Accepts only a complete, non-negative number; "", "12a" and "-1" are refused and leave *value
// alone.
bool ParseLength(const char* text, long long* value) {
  if (!*text) return false;
  char* end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (*end || v < 0) return false;
  *value = v;
  return true;
}
}  // namespace

namespace {
// An HTTPS download into the ".part" file, with the same resumption, checks
// and observer as the plain one; the server's certificate is checked
// against the configured CA file or the system's store.
class FileSink : public platform::HttpsSink {
 public:
  FileSink(const std::string& partial, long long resumeFrom, DownloadObserver* observer)
      : m_partial(partial), m_resumeFrom(resumeFrom), m_observer(observer) {}
  ~FileSink() override {
    if (m_file) fclose(m_file);
  }
  // Checks the answer and opens the file, so it has to succeed before Body can write. False ends
  // the transfer: with m_error set when a check failed, and with m_error still 0 when the observer
  // cancelled.
  bool Head(const platform::HttpsAnswer& answer) override {
    m_answered = true;
    if (m_observer) m_observer->Answered(answer.status);
    auto field = [&](const char* name) {
      auto it = answer.headers.find(name);
      return it == answer.headers.end() ? std::string() : it->second;
    };
    // A 206 counts as a resumption only if a range was asked for; otherwise the part of the file
    // it holds would be stored as if it were the whole.
    bool resumed = answer.status == 206 && m_resumeFrom > 0;
    if (answer.status != 200 && !resumed) {
      m_error = answer.status > 0 ? answer.status : kDownloadBadHeader;
      return false;
    }
    std::string encoding = field("content-encoding");
    if (!field("transfer-encoding").empty() || (!encoding.empty() && _stricmp(encoding.c_str(), "identity") != 0)) {
      m_error = kDownloadUnsupported;
      return false;
    }
    long long length = 0;
    if (!ParseLength(field("content-length").c_str(), &length)) {
      m_error = kDownloadShort;
      return false;
    }
    long long offset = 0;
    if (resumed) {
      long long first = -1, last = -1, total = -1;
      // With 1000 bytes on disk and a length of 500, only "bytes 1000-1499/1500" is accepted. The
      // rest must begin where the file ends, reach the end of the whole file and agree with
      // Content-Length.
      if (sscanf(field("content-range").c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) != 3 ||
          first != m_resumeFrom || last + 1 != total || last - first + 1 != length) {
        m_error = kDownloadBadHeader;
        return false;
      }
      offset = m_resumeFrom;
    } else {
      // The ETag is preferred and Last-Modified is the fallback. One that ReadValidator could not
      // read back whole is dropped. On a resumed answer m_validator stays empty and m_restarted
      // false, so DownloadHttps goes on using the validator it already has.
      m_validator = field("etag");
      if (m_validator.empty()) m_validator = field("last-modified");
      if (m_validator.size() >= (size_t)CHttpSocket::kFieldSize) m_validator.clear();
      m_restarted = true;
    }
    m_file = fopen(m_partial.c_str(), resumed ? "ab" : "wb");
    if (!m_file) {
      platform::SetLastErrorFromErrno(errno);
      m_error = (LONG)GetLastError();
      return false;
    }
    // m_total is -1 until this point, which is how DownloadHttps recognises that no usable answer
    // was accepted.
    m_total = offset + length;
    m_received = offset;
    if (m_observer) m_observer->Started(m_total);
    return !(m_observer && m_observer->Cancelled());
  }
  bool Body(const char* data, size_t length) override {
    // Bytes beyond the announced length are dropped: with 900 of 1000 received, a block of 200
    // adds only 100. The file can therefore not grow past m_total.
    size_t useful = (size_t)std::min<long long>((long long)length, m_total - m_received);
    if (useful && fwrite(data, 1, useful, m_file) != useful) {
      platform::SetLastErrorFromErrno(errno);
      m_error = (LONG)GetLastError();
      return false;
    }
    m_received += (long long)useful;
    if (m_observer) m_observer->Received(m_received, m_total);
    return !(m_observer && m_observer->Cancelled());
  }
  // Has to be called before the file is hashed or renamed, because buffered data reaches it only
  // here. With no file open it reports success.
  bool Close() {
    bool ok = !m_file || fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
  }
  LONG Error() const { return m_error; }
  long long Received() const { return m_received; }
  long long Total() const { return m_total; }
  bool Restarted() const { return m_restarted; }
  bool Answered() const { return m_answered; }
  const std::string& Validator() const { return m_validator; }

 private:
  std::string m_partial;
  long long m_resumeFrom;
  DownloadObserver* m_observer;
  FILE* m_file = nullptr;
  LONG m_error = 0;
  long long m_received = 0, m_total = -1;
  bool m_restarted = false;
  bool m_answered = false;
  std::string m_validator;
};

platform::HttpsRequest HttpsRequestFor(const std::string& url, const ProxySettings* proxy, DWORD timeoutMs) {
  platform::HttpsRequest request;
  request.url = url;
  request.caFile = UpdateCaFile();
  request.timeoutMs = (long)timeoutMs;
  // Settings without an address count as no proxy. Both SOCKS4 kinds map to one request kind and
  // differ only in that kProxySocks4 sends no user; a kind that is not SOCKS goes out as CONNECT.
  if (proxy && proxy->address[0]) {
    request.proxyKind = proxy->kind == kProxySocks5                                      ? platform::kHttpsProxySocks5
                        : proxy->kind == kProxySocks4 || proxy->kind == kProxySocks4User ? platform::kHttpsProxySocks4
                                                                                         : platform::kHttpsProxyConnect;
    request.proxyHost = proxy->address;
    request.proxyPort = (int)proxy->port;
    if (proxy->kind != kProxySocks4) {
      request.proxyUser = proxy->user;
      request.proxyPassword = proxy->password;
    }
  }
  return request;
}

bool DownloadHttps(const std::string& url, LONG& err, const char* filePath, const ProxySettings* proxy,
                   const DownloadCheck* check, DownloadObserver* observer, DWORD receiveTimeoutMs) {
  std::string target = platform::NativePath(filePath);
  std::string partial = target + ".part";
  std::string validatorFile = partial + ".tag";
  std::string validator = ReadValidator(validatorFile);
  // Without a validator nobody can tell whether the server still has the same file, so the part is
  // ignored and the download begins at 0.
  long long resumeFrom = validator.empty() ? 0 : FileSize(partial);
  if (resumeFrom < 0) resumeFrom = 0;
  platform::HttpsRequest request = HttpsRequestFor(url, proxy, receiveTimeoutMs);
  request.rangeStart = resumeFrom;
  request.ifRange = validator;
  request.stop = observer ? observer->Stopper() : nullptr;
  FileSink sink(partial, resumeFrom, observer);
  std::string detail;
  int result = platform::HttpsGet(request, sink, &detail);
  bool closed = sink.Close();
  // The part now holds the server's current file, so the old validator no longer describes it and
  // its file is removed.
  if (sink.Restarted()) {
    validator = sink.Validator();
    remove(validatorFile.c_str());
  }
  bool ok = false, keepPartial = false;
  // The sink's own error is looked at first, because a refusal by Head or Body also ends the
  // transfer, and the result of HttpsGet would hide the real cause.
  if (sink.Error()) {
    err = sink.Error();
  } else if (result == platform::kHttpsCertificateRefused) {
    UpdateLog.Write(LOG_FAILED, "服务器证书校验失败 %s: %s", url.c_str(), detail.c_str());
    err = kDownloadCertificate;
  } else if (result == platform::kHttpsBadUrl) {
    err = kDownloadNotHttp;
  } else if (result == platform::kHttpsConnectFailed) {
    err = proxy && proxy->address[0] ? kDownloadProxyFailed : WSAECONNREFUSED;
  } else if (!closed) {
    platform::SetLastErrorFromErrno(errno);
    err = (LONG)GetLastError();
  } else if (sink.Total() < 0 || sink.Received() != sink.Total()) {
    err = kDownloadShort;
    if (observer && sink.Total() >= 0 && result != platform::kHttpsStopped) observer->Cut(result == platform::kHttpsOk);
    // If 600 of 1000 bytes arrived and the validator could be saved, the part stays and the next
    // call asks for bytes from 600 on. Without a saved validator it is deleted below.
    keepPartial = sink.Total() >= 0 && !validator.empty() && WriteValidator(validatorFile, validator);
  } else if (check && ((check->size >= 0 && check->size != sink.Total()) ||
                       (!check->md5.empty() &&
                        _stricmp(FileMd5(platform::WindowsPath(partial).c_str()).c_str(), check->md5.c_str()) != 0))) {
    // keepPartial stays false here: the bytes are complete but wrong, and resuming from them could
    // not put them right.
    err = kDownloadMismatch;
  } else if (rename(partial.c_str(), target.c_str()) != 0) {
    platform::SetLastErrorFromErrno(errno);
    err = (LONG)GetLastError();
  } else {
    MarkProgramFile(filePath);
    ok = true;
  }
  // Nothing answered: the part is kept for a later attempt.
  if (!ok && !sink.Answered()) keepPartial = true;
  if (!ok) {
    if (err == 0) err = kDownloadShort;
    if (!keepPartial) remove(partial.c_str());
  }
  if (!keepPartial) remove(validatorFile.c_str());
  return ok;
}
}  // namespace

// Downloads url to filePath by way of a ".part" file beside it, and returns true only after the
// size and digest checks have passed and the part was renamed. On false the error is not 0. The
// error pointer may be null; the code then goes to a local variable.
bool DownloadToFile(const char* url, LONG* error, const char* filePath, const ProxySettings* proxy,
                    const DownloadCheck* check, DownloadObserver* observer, DWORD receiveTimeoutMs) {
  LONG unused = 0;
  LONG& err = error ? *error : unused;
  err = 0;
  // An https URL without a file path falls through, and CrackHttpUrl's scheme test or the path
  // test then reports kDownloadNotHttp.
  if (url && _strnicmp(url, "https://", 8) == 0 && filePath && *filePath)
    return DownloadHttps(EncodeUrlNonAscii(url), err, filePath, proxy, check, observer, receiveTimeoutMs);
  std::string encoded = EncodeUrlNonAscii(url ? url : "");
  CrackedUrl parts;
  if (!CrackHttpUrl(encoded, &parts) || !filePath || !*filePath) {
    err = kDownloadNotHttp;
    return false;
  }
  std::string target = platform::NativePath(filePath);
  std::string partial = target + ".part";
  std::string validatorFile = partial + ".tag";
  // Only a partial file whose validator is known is resumed, and only while
  // the server's file has that validator still (If-Range); a 200 answer
  // starts the file over.
  std::string validator = ReadValidator(validatorFile);
  long long resumeFrom = validator.empty() ? 0 : FileSize(partial);
  if (resumeFrom < 0) resumeFrom = 0;

  CHttpSocket http;
  // Must come before OpenSocket, which registers the new socket with the stop object.
  http.SetStop(observer ? observer->Stopper() : nullptr);
  bool ok = false;
  bool keepPartial = false;
  // Until the server answers, a partial file and its validator stay as they
  // were: a server that cannot be reached now does not cost the part a
  // later attempt resumes from.
  bool answered = false;
  FILE* file = nullptr;
  // Runs once; each break jumps to the common cleanup below. A break that leaves err at 0 has the
  // last system error filled in there.
  do {
    if (!http.BuildGetRequest(encoded.c_str(), parts.host.c_str(), parts.path.c_str(), (long)resumeFrom,
                              validator.c_str()))
      break;
    // Clears an older error, so that a zero after a failed connection can only mean a proxy that
    // refused its handshake.
    WSASetLastError(0);
    if (!http.OpenSocket()) break;
    bool connected = proxy ? http.ConnectThroughProxy(parts.host.c_str(), parts.port, proxy)
                           : http.ConnectDirect(parts.host.c_str(), parts.port);
    if (!connected) {
      // The socket's error, or else a proxy that refused its handshake.
      err = (LONG)WSAGetLastError();
      if (err == 0) err = kDownloadProxyFailed;
      break;
    }
    http.SetReceiveTimeout(receiveTimeoutMs);  // also while the header arrives
    bool sent = http.SendRequest();
    int headerLength = 0;
    http.ReadResponseHeader(&headerLength);
    answered = headerLength > 0;
    if (!sent) {
      err = kDownloadBadHeader;
      break;
    }
    int status = http.StatusCode();
    if (observer && answered) observer->Answered(status);
    bool resumed = status == 206 && resumeFrom > 0;
    // The status itself becomes the error code, such as 404. Since the server has answered, the
    // part is dropped and the next attempt starts at 0.
    if (status != 200 && !resumed) {
      err = status > 0 ? status : kDownloadBadHeader;
      break;
    }
    char value[CHttpSocket::kFieldSize];
    if (http.HeaderField("Transfer-Encoding", value) >= 0 ||
        (http.HeaderField("Content-Encoding", value) >= 0 && _stricmp(value, "identity") != 0)) {
      err = kDownloadUnsupported;
      break;
    }
    long long length = 0;
    if (http.HeaderField("Content-Length", value) <= 0 || !ParseLength(value, &length)) {
      err = kDownloadShort;
      break;
    }
    long long offset = 0;
    if (resumed) {
      // The rest must start where the partial file ends.
      long long first = -1, last = -1, total = -1;
      if (http.HeaderField("Content-Range", value) <= 0 ||
          sscanf(value, "bytes %lld-%lld/%lld", &first, &last, &total) != 3 || first != resumeFrom ||
          last + 1 != total || last - first + 1 != length) {
        err = kDownloadBadHeader;
        break;
      }
      offset = resumeFrom;
    }
    if (!resumed) {
      // What arrives now belongs to the server's current file.
      validator.clear();
      // The first field that has a value ends the test and leaves its text in value, so the ETag
      // is used when there is one and Last-Modified otherwise. With neither, an interrupted
      // download cannot be resumed.
      if (http.HeaderField("ETag", value) > 0 || http.HeaderField("Last-Modified", value) > 0) validator = value;
      // Removed before the file is rewritten: if the process ended midway, an old validator beside
      // new bytes would make the next run append to the wrong content.
      remove(validatorFile.c_str());
    }
    file = fopen(partial.c_str(), resumed ? "ab" : "wb");
    if (!file) {
      platform::SetLastErrorFromErrno(errno);
      break;
    }
    long long total = offset + length;
    long long received = offset;
    if (observer) observer->Started(total);
    char chunk[CHttpSocket::kChunkSize];
    bool writeFailed = false;
    // Cancellation is looked at between chunks. A cancelled download leaves received below total,
    // so it is handled like a broken connection and its part may be kept.
    while (received < total && !(observer && observer->Cancelled())) {
      int n = http.ReceiveChunk(chunk);
      if (n <= 0) {
        if (observer) observer->Cut(n == 0);
        break;
      }
      // The last chunk may carry more than the announced length; the surplus is not written, so
      // received never passes total.
      size_t useful = (size_t)std::min<long long>(n, total - received);
      if (fwrite(chunk, 1, useful, file) != useful) {
        writeFailed = true;
        break;
      }
      received += (long long)useful;
      if (observer) observer->Received(received, total);
    }
    if (fclose(file) != 0) writeFailed = true;
    file = nullptr;
    if (writeFailed) {
      platform::SetLastErrorFromErrno(errno);
      break;
    }
    if (received != total) {
      err = kDownloadShort;
      // The next attempt resumes here, when the file can be recognised.
      keepPartial = !validator.empty() && WriteValidator(validatorFile, validator);
      break;
    }
    // A negative size or an empty md5 switches that check off. The size is compared first, so a
    // wrong length is found without reading the file. The part must be closed by now for the
    // digest to cover all of it.
    if (check && ((check->size >= 0 && check->size != total) ||
                  (!check->md5.empty() &&
                   _stricmp(FileMd5(platform::WindowsPath(partial).c_str()).c_str(), check->md5.c_str()) != 0))) {
      err = kDownloadMismatch;
      break;
    }
    // Both names lie in the same folder, so the rename replaces the target in one step, and the
    // target holds either the old file or the complete new one.
    if (rename(partial.c_str(), target.c_str()) != 0) {
      platform::SetLastErrorFromErrno(errno);
      break;
    }
    MarkProgramFile(filePath);
    ok = true;
  } while (false);
  if (file) fclose(file);
  if (!ok && !answered) keepPartial = true;
  if (!ok) {
    // The system error is taken before remove can change it. The second fallback makes sure that a
    // failure is not reported with code 0.
    if (err == 0) err = (LONG)GetLastError();
    if (err == 0) err = kDownloadShort;
    if (!keepPartial) remove(partial.c_str());
  }
  // The validator is kept only together with its part; after a success or a discarded part it
  // would describe nothing.
  if (!keepPartial) remove(validatorFile.c_str());
  http.CloseConnection();
  return ok;
}
