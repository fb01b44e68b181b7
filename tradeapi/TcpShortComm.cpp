/*
 * Opens one blocking TCP socket at a time, optionally asks a proxy on it for a tunnel, then moves
 * raw bytes under time limits. Connect goes to the address it is given, while ProxyHandshake names
 * the stored server as the tunnel's target, so the server and proxy settings must be in place
 * before the handshake. The three handshakes share SendAll and HandshakeRecv and return 0 or -1.
 * Sending, receiving and closing hold m_csSocket while they use the descriptor, and m_nState tells
 * a lost connection from a mere timeout.
 */
#include "tradeapi/TcpShortComm.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>

#include "tradeapi/Diag.h"
#include "tradeapi/strutils.h"

using tradeapi_diag::Report;

namespace {
// Longest proxy reply header accepted before the tunnel counts as failed.
const size_t kMaxProxyHeader = 8192;
// Every proxy reply is awaited this long.
const int kProxyWaitSeconds = 3;

// Takes dotted IPv4 text only. For a host name it returns false, which Connect turns into
// ERR_REFUSED and the SOCKS handshakes take as the cue to send the name itself.
bool ParseDotted(const std::string& text, in_addr* out) {
  return !text.empty() && inet_pton(AF_INET, text.c_str(), out) == 1;
}
}  // namespace

int CBase64Coding::Encode(const std::string& in, std::string& out) {
  out = strutils::base64Encode(in);
  return 1;
}

std::string ResolveAddress(const std::string& name) {
  if (name.empty()) return std::string();
  WSADATA wsa;
  WSAStartup(0x0101, &wsa);
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return "0.0.0.0";
  const unsigned char* b =
      reinterpret_cast<const unsigned char*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  char text[32];
  snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  freeaddrinfo(found);
  return text;
}

CTcpShortComm::CTcpShortComm()
    : m_nServerPort(0),
      m_hSocket(INVALID_SOCKET),
      m_nState(STATE_CLOSED),
      m_nProxyKind(PROXY_NONE),
      m_nProxyPort(0),
      m_nHasCredentials(0) {}

CTcpShortComm::~CTcpShortComm() { Close(); }

int CTcpShortComm::Init(CConfig* config) {
  if (!config) return -1;
  std::string port, ip;
  config->GetProperty("port", port);
  config->GetProperty("ip", ip);
  m_nServerPort = atoi(port.c_str());
  m_strServerAddr = ip;
  return 0;
}

// A port of 0 or less leaves the earlier settings untouched, so this call cannot switch a proxy
// off that way; kind PROXY_NONE with a positive port does. The user name alone decides whether
// credentials are offered; an empty password is still sent.
void CTcpShortComm::SetProxy(int kind, const std::string& address, int port, const std::string& user,
                             const std::string& password) {
  if (port <= 0) return;
  m_nProxyKind = kind;
  m_strProxyAddr = address;
  m_nProxyPort = port;
  m_strProxyUser = user;
  m_strProxyPassword = password;
  m_nHasCredentials = user.empty() ? 0 : 1;
}

void CTcpShortComm::SetServer(const std::string& address, int port) {
  m_strServerAddr = address;
  m_nServerPort = port;
}

void CTcpShortComm::Close() {
  CVeltraGuard guard(m_csSocket);
  if (m_hSocket != INVALID_SOCKET) {
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;  // never close a number that may already belong to someone else
  }
  m_nState = STATE_CLOSED;
}

// The object should hold no socket here, since the old number is overwritten without being closed.
// Until Detach, Close and the destructor would close the lent socket.
void CTcpShortComm::Attach(int sock) {
  CVeltraGuard guard(m_csSocket);
  m_hSocket = static_cast<SOCKET>(sock);
  m_nState = STATE_CONNECTED;
}

// Forgetting the number is what keeps a later Close or the destructor from closing a socket the
// caller owns again.
int CTcpShortComm::Detach() {
  CVeltraGuard guard(m_csSocket);
  int sock = m_hSocket == INVALID_SOCKET ? -1 : static_cast<int>(m_hSocket);
  m_hSocket = INVALID_SOCKET;
  m_nState = STATE_CLOSED;
  return sock;
}

// Makes the socket non-blocking for the attempt, so that connect returns at once and poll can
// bound the wait. The descriptor is not closed on failure; that stays with the caller.
bool ConnectWithin(int fd, const sockaddr_in& address, int timeoutMs) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  bool connected = rc == 0;
  // An interrupted connect goes on in the background, so EINTR is awaited just like EINPROGRESS
  // instead of calling connect again.
  if (rc < 0 && (errno == EINPROGRESS || errno == EINTR)) {
    pollfd pfd;
    pfd.fd = fd;
    pfd.events = POLLOUT;
    pfd.revents = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // The time left is worked out anew on each pass, so repeated signals cannot stretch the wait
      // beyond the deadline.
      long long left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      int ready = ::poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) {
        // Readiness only means that the attempt has ended, not that it succeeded; a refused
        // connection also wakes poll, and SO_ERROR tells the two apart.
        int error = 0;
        socklen_t length = sizeof error;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
      }
      break;
    }
  }
  fcntl(fd, F_SETFL, flags);
  return connected;
}

int CTcpShortComm::Connect(const std::string& address, int port, int timeoutSeconds) {
  Close();  // a socket left from an earlier exchange is closed first, once
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET || static_cast<int>(s) < 0) {
    Report(tradeapi_diag::E_SYSINFO, "Error at Connect socket()\n");
    return -1;
  }
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  // The range check keeps the 16-bit cast above from picking another port: 65537 would become 1.
  // The address must already be dotted text, as no name is looked up here.
  bool connected =
      port > 0 && port < 65536 && ParseDotted(address, &sa.sin_addr) &&
      ConnectWithin(static_cast<int>(s), sa, (timeoutSeconds > 0 ? timeoutSeconds : kConnectSeconds) * 1000);
  if (!connected) {
    closesocket(s);
    Report(tradeapi_diag::E_SYSINFO, "连[%s:%d]失败", address.c_str(), port);
    return ERR_REFUSED;
  }
  // The new socket becomes visible to the other methods only once it is connected, and the lock is
  // not held during the wait for the peer.
  CVeltraGuard guard(m_csSocket);
  m_hSocket = s;
  m_nState = STATE_CONNECTED;
  Report(tradeapi_diag::E_SYSINFO, "与[%s:%d]的连接成功", address.c_str(), port);
  return 0;
}

// Returns 0 only when every byte was accepted, otherwise -1, even if part has already gone out.
// With 100 bytes and a first send of 60, remaining drops to 40 and the next send starts at buffer
// + 60. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could
// end the process.
int CTcpShortComm::SendAll(const char* buffer, int length) {
  CVeltraGuard guard(m_csSocket);
  if (m_hSocket == INVALID_SOCKET) return -1;
  const int fd = static_cast<int>(m_hSocket);
  int remaining = length;
  ssize_t last = 0;
  while (remaining > 0) {
    last = ::send(fd, buffer + (length - remaining), static_cast<size_t>(remaining), MSG_NOSIGNAL);
    if (last < 0 && errno == EINTR) continue;
    if (last <= 0) break;
    remaining -= static_cast<int>(last);
  }
  return last < 0 ? -1 : (remaining > 0 ? -1 : 0);
}

// Multiplying in 64 bits and capping keeps long waits from overflowing: 3000000 seconds are
// 3000000000 ms, which becomes 2147483647.
int CTcpShortComm::RecvOnce(int timeoutSeconds, char* buffer, int capacity) {
  long long ms = static_cast<long long>(timeoutSeconds) * 1000;
  return RecvWithin(ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms), buffer, capacity);
}

// Returns as soon as some bytes arrive, so the count may be below capacity, but it is never 0. The
// lock is held during the wait, so a Close from another thread waits too.
int CTcpShortComm::RecvWithin(int timeoutMs, char* buffer, int capacity) {
  CVeltraGuard guard(m_csSocket);
  if (m_hSocket == INVALID_SOCKET || !buffer || capacity <= 0) return -1;
  const int fd = static_cast<int>(m_hSocket);
  // poll rather than select: a descriptor above FD_SETSIZE must not write
  // past the fd_set.
  pollfd pfd;
  pfd.fd = fd;
  pfd.events = POLLIN;
  pfd.revents = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int ready;
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    ready = ::poll(&pfd, 1, left > 0 ? left : 0);
    if (ready < 0 && errno == EINTR) continue;
    break;
  }
  if (ready <= 0) return -1;  // timed out or the wait failed; the state stays
  ssize_t got;
  do {
    got = ::recv(fd, buffer, static_cast<size_t>(capacity), 0);
  } while (got < 0 && errno == EINTR);
  // End of stream or a read error marks the connection closed but keeps the descriptor, which
  // Close still has to release.
  if (got <= 0) {
    m_nState = STATE_CLOSED;
    return -1;
  }
  return static_cast<int>(got);
}

// MSG_PEEK leaves the byte in place for the next read. A peer that has closed, an error and an
// empty queue all give false.
bool CTcpShortComm::HasPendingData() {
  CVeltraGuard guard(m_csSocket);
  if (m_hSocket == INVALID_SOCKET) return false;
  char byte;
  ssize_t n = ::recv(static_cast<int>(m_hSocket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n > 0;
}

// The earlier limit wins: with 1.5 seconds left of the whole handshake, this read gets 1.5 seconds
// and not 3. ProxyHandshake must have set m_handshakeDeadline first.
int CTcpShortComm::HandshakeRecv(char* buffer, int length) {
  auto deadline =
      std::min(std::chrono::steady_clock::now() + std::chrono::seconds(kProxyWaitSeconds), m_handshakeDeadline);
  return RecvUntil(buffer, length, deadline);
}

// One deadline covers all partial reads. Bytes taken before a failure are gone from the stream, so
// the exchange cannot be resumed after -1.
int CTcpShortComm::RecvUntil(char* buffer, int length, std::chrono::steady_clock::time_point deadline) {
  int got = 0;
  while (got < length) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return -1;
    int n = RecvWithin(left, buffer + got, length - got);
    if (n < 0) return -1;
    got += n;
  }
  return got;
}

int CTcpShortComm::ProxyHandshake(int timeoutSeconds) {
  // Every read of the handshake waits at most kProxyWaitSeconds, and all of
  // them together no longer than the request's own timeout, so a proxy that
  // trickles its answer cannot hold the caller.
  m_handshakeDeadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : kConnectSeconds);
  // PROXY_NONE and unknown kinds succeed without sending anything, so callers may run this step on
  // direct connections too.
  switch (m_nProxyKind) {
    case PROXY_HTTP:
      return HandshakeHttp();
    case PROXY_SOCKS4:
      return HandshakeSocks4();
    case PROXY_SOCKS5:
      return HandshakeSocks5();
    default:
      return 0;
  }
}

int CTcpShortComm::HandshakeHttp() {
  std::string target = m_strServerAddr + ":" + std::to_string(m_nServerPort);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target;
  if (m_nHasCredentials) {
    std::string b;
    CBase64Coding().Encode(m_strProxyUser + ":" + m_strProxyPassword, b);
    request += "\r\nAuthorization: Basic " + b + "\r\nProxy-Authorization: Basic " + b + "\r\n\r\n";
  } else {
    request += "\r\n\r\n";
  }
  if (SendAll(request.data(), static_cast<int>(request.size())) != 0) return -1;

  // Read the reply header byte by byte, so that nothing of the tunnel behind
  // it is taken, and judge it by its status line alone.
  static const char kPrefix[] = "HTTP/";
  std::string reply;
  for (;;) {
    char c;
    if (HandshakeRecv(&c, 1) != 1) return -1;
    reply += c;
    // Compares only what has arrived, at most the five characters of the prefix, so a peer that
    // does not speak HTTP is dropped at its first wrong byte.
    size_t n = std::min(reply.size(), sizeof kPrefix - 1);
    if (reply.compare(0, n, kPrefix, n) != 0) return -1;
    if (reply.size() > kMaxProxyHeader) return -1;
    if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  // Status line: "HTTP/x.y SP code [SP reason]".
  size_t lineEnd = reply.find("\r\n");
  std::string status = reply.substr(0, lineEnd);
  size_t sp = status.find(' ');
  if (sp == std::string::npos) return -1;
  // The code is three characters, followed by the end of the line or a blank.
  if (status.size() < sp + 4 || status.compare(sp + 1, 3, "200") != 0) return -1;
  bool endsCode = status.size() == sp + 4 || status[sp + 4] == ' ';
  return endsCode ? 0 : -1;
}

int CTcpShortComm::HandshakeSocks4() {
  in_addr addr;
  std::string request;
  request += '\x04';
  request += '\x01';
  // The port goes high byte first: 8080 is sent as 0x1F, 0x90.
  request += static_cast<char>((m_nServerPort >> 8) & 0xFF);
  request += static_cast<char>(m_nServerPort & 0xFF);
  // s_addr is already in network order and is copied as it stands. On the name path a zero byte
  // inside the name is refused, because zero ends that field.
  if (ParseDotted(m_strServerAddr, &addr)) {
    request.append(reinterpret_cast<const char*>(&addr.s_addr), 4);
    request += '\0';
  } else {
    // A host name goes as SOCKS4a: address 0.0.0.1, empty user id, the name.
    if (m_strServerAddr.empty() || m_strServerAddr.find('\0') != std::string::npos) return -1;
    // The length is explicit because the literal starts with zero bytes, at which a plain C string
    // would end.
    request.append("\0\0\0\x01", 4);
    request += '\0';
    request += m_strServerAddr;
    request += '\0';
  }
  if (SendAll(request.data(), static_cast<int>(request.size())) != 0) return -1;
  unsigned char reply[8];
  if (HandshakeRecv(reinterpret_cast<char*>(reply), 8) != 8) return -1;
  return (reply[0] == 0x00 && reply[1] == 0x5A) ? 0 : -1;
}

int CTcpShortComm::HandshakeSocks5() {
  // With credentials, both user/password (2) and no authentication (0) are offered and the proxy
  // picks one; without them only 0 is.
  if (m_nHasCredentials) {
    if (SendAll("\x05\x02\x02\x00", 4) != 0) return -1;
  } else {
    if (SendAll("\x05\x01\x00", 3) != 0) return -1;
  }
  unsigned char method[2];
  if (HandshakeRecv(reinterpret_cast<char*>(method), 2) != 2) return -1;
  if (method[0] != 0x05) return -1;
  if (method[1] == 0x02) {
    if (!m_nHasCredentials) return -1;
    // Each length travels in a single byte, so 255 is the limit for both fields.
    if (m_strProxyUser.size() > 255 || m_strProxyPassword.size() > 255) return -1;
    std::string auth;
    auth += '\x01';
    auth += static_cast<char>(m_strProxyUser.size());
    auth += m_strProxyUser;
    auth += static_cast<char>(m_strProxyPassword.size());
    auth += m_strProxyPassword;
    if (SendAll(auth.data(), static_cast<int>(auth.size())) != 0) return -1;
    unsigned char status[2];
    if (HandshakeRecv(reinterpret_cast<char*>(status), 2) != 2) return -1;
    if (status[1] != 0x00) return -1;
  } else if (method[1] != 0x00) {
    return -1;  // 0xFF: no acceptable method
  }

  std::string request("\x05\x01\x00", 3);
  in_addr addr;
  if (ParseDotted(m_strServerAddr, &addr)) {
    request += '\x01';
    request.append(reinterpret_cast<const char*>(&addr.s_addr), 4);
  } else {
    // A host name is sent as a domain name for the proxy to resolve.
    if (m_strServerAddr.empty() || m_strServerAddr.size() > 255) return -1;
    request += '\x03';
    request += static_cast<char>(m_strServerAddr.size());
    request += m_strServerAddr;
  }
  request += static_cast<char>((m_nServerPort >> 8) & 0xFF);
  request += static_cast<char>(m_nServerPort & 0xFF);
  if (SendAll(request.data(), static_cast<int>(request.size())) != 0) return -1;

  // Reply: version, status, reserved, address type, bound address, port.
  unsigned char head[4];
  if (HandshakeRecv(reinterpret_cast<char*>(head), 4) != 4) return -1;
  if (head[0] != 0x05 || head[1] != 0x00) return -1;
  // Counts what is left of the reply: the bound address and two port bytes. It must be read in
  // full although its value is not used, or it would be taken for the first bytes of the tunnel.
  int rest;
  if (head[3] == 0x01) {
    rest = 4 + 2;
  } else if (head[3] == 0x04) {
    rest = 16 + 2;
  } else if (head[3] == 0x03) {
    unsigned char len;
    if (HandshakeRecv(reinterpret_cast<char*>(&len), 1) != 1) return -1;
    rest = len + 2;
  } else {
    return -1;
  }
  // The longest case is a name of 255 bytes plus the port, 257 in all, which fits.
  char bound[260];
  if (HandshakeRecv(bound, rest) != rest) return -1;
  return 0;
}
