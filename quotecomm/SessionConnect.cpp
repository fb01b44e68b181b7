// Opening a connection: straight to the server or to a proxy, the proxy
// handshakes (SOCKS4 and 4A, HTTP CONNECT, SOCKS5) and the HTTP tunnel's
// requests and answers.
#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>

#include "platform/idtable.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Session.h"

namespace quotecomm {

namespace {

constexpr int HttpsPort = 443;
constexpr size_t Socks4ReplySize = 8;
constexpr uint8_t Socks4Granted = 0x5A;
// SOCKS5 sends the length of a name, user or password in a single byte, so 255 is the longest
// field that fits.
constexpr size_t MaximumSocksField = 255;
// ProxyAnswer collects bytes until the answer is whole; this bounds what a proxy that never ends
// its head can make it hold.
constexpr size_t MaximumHandshakeAnswer = 16384;
// Shared by all sessions and raised before use, so the first request carries 00000001.
int g_tunnelCounter = 0;

const char* TextConnectFailed = "连接站点失败";
const char* TextProxyConnectFailed = "无法连接SOCKS代理服务器。";
const char* TextProxyRefused = "SOCKS代理服务器拒绝提供代理服务.";

// A dotted IPv4 address: only digits and dots, exactly three dots.
bool DottedAddress(const std::string& text, uint8_t out[4]) {
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  if (dots != 3 || text.empty()) return false;
  unsigned a = 0, b = 0, c = 0, d = 0;
  // The dot count alone lets "1..2.3" through; sscanf stops there after one number, so the text is
  // treated as a name.
  if (sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
  out[0] = static_cast<uint8_t>(a);
  out[1] = static_cast<uint8_t>(b);
  out[2] = static_cast<uint8_t>(c);
  out[3] = static_cast<uint8_t>(d);
  return true;
}

const char* Socks5ReplyText(int code) {
  switch (code) {
    case 1:
      return "general SOCKS server failure";
    case 2:
      return "connection not allowed by ruleset";
    case 3:
      return "network unreachable";
    case 4:
      return "host unreachable";
    case 5:
      return "connection refused";
    case 6:
      return "TTL expired";
    case 7:
      return "command not supported";
    case 8:
      return "address type not supported";
    default:
      return "unknown reply";
  }
}

}  // namespace

int CExSession::TunnelRequestCounter() { return g_tunnelCounter; }

std::string CExSession::BuildTunnelRequest(const Bytes& block, const std::string& address, int port, ProxyInfo& proxy,
                                           int type) {
  // An empty result means that nothing can be sent for this type.
  if (type != ProxyTunnel) return std::string();  // raw bytes cannot travel in a request line
  std::string request = "GET http://" + address + ":" + std::to_string(port) + "/hqKwl.dll?";
  char serial[16];
  // Padded to eight digits, with the coded block directly behind it; two requests for the same
  // block still have different URLs.
  snprintf(serial, sizeof serial, "%08d", ++g_tunnelCounter);
  request += serial;
  for (uint8_t byte : block) {
    // Each byte is taken as signed and becomes two characters, remainder first, then quotient.
    // 0x35 is 53, giving 5 and 3, so "FD". 0xFF is -1, giving -1 and 0, so "@A". The byte comes
    // back as first + 16 * second, each counted from 'A', so the characters may lie below 'A'.
    int v = static_cast<int8_t>(byte);
    request += static_cast<char>('A' + v % 16);
    request += static_cast<char>('A' + v / 16);
  }
  request += " HTTP/1.1\r\nHost: " + proxy.host + ":" + std::to_string(proxy.port) + "\r\nProxy-Connection: Keep-Alive";
  // Stored in the caller's ProxyInfo and reused by later requests; changing the user or password
  // there means clearing this field too.
  if (proxy.authorization.empty())
    proxy.authorization = CBase64Coding::EncodeStandard(proxy.user + ":" + proxy.password);
  request += "\r\nProxy-Authorization: Basic " + proxy.authorization + "\r\n\r\n";
  return request;
}

// Returns 1 once the connection attempt is under way and 0 when it could not start. The outcome
// comes later through OnConnect, so 1 does not yet mean connected.
int CExSession::Connect(const std::string& address, int port, const std::string& user, const std::string& password,
                        uint32_t flags, const ProxyInfo* proxy, const SiteRecord* site) {
  try {
    m_user = user;
    m_password = password;
    m_address = address;
    m_port = port;
    m_flags = flags;
    m_site = site;
    if (proxy) {
      if (!m_proxy) m_proxy.reset(new ProxyInfo);
      *m_proxy = *proxy;
    }
    if (!AfxSocketInit()) return 0;
    std::string target = m_proxy ? m_proxy->host : m_address;
    int targetPort = m_proxy ? m_proxy->port : m_port;
    m_socket = new CDataSocket(this);
    if (!m_socket->Create()) {
      delete m_socket;
      m_socket = nullptr;
      return 0;
    }
    // WSAEWOULDBLOCK is the normal result of a connect that does not wait: the attempt goes on and
    // its event follows.
    if (!m_socket->Connect(target.c_str(), static_cast<UINT>(targetPort)) && WSAGetLastError() != WSAEWOULDBLOCK) {
      m_socket->Close();
      delete m_socket;
      m_socket = nullptr;
      return 0;
    }
    CommNotifyData record = Record(quotepackets::NotifyConnecting, 16);
    // OnConnect ignores a first connection in any other state. Set before Notify, so a host that
    // asks for the status while handling the record sees it connecting.
    m_state = StateConnecting;
    Notify(record);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Ends an attempt that got no usable connection. With FlagRelay the message also becomes the relay
// data, reported by code 2 and its length; then the host gets the failure record with status 0,
// where a proxy's refusal has status 1.
void CExSession::ConnectFailed() {
  const char* message = m_proxy ? TextProxyConnectFailed : TextConnectFailed;
  if (m_flags & FlagRelay) {
    m_relay.assign(message, message + strlen(message));
    m_relayPosition = 0;
    m_receive = m_relay;
    DumpRelay(m_relay.data(), static_cast<int>(m_relay.size()));
    ReportRelay(2, static_cast<LPARAM>(m_relay.size()));
  }
  CommNotifyData record = Record(quotepackets::NotifyFailed, 24);
  record.status = 0;
  Notify(record, message);
  m_state = StateClosed;
  RequestClose();
}

// Returns true when the close was only the proxy ending the connection between two answers, which
// the session survives. A parsed head or bytes in m_receive mean that an answer was cut short, so
// the close counts as a real one.
bool CExSession::TunnelClosedBetweenAnswers() {
  if (!m_proxy || m_proxy->type != ProxyTunnel || (m_flags & FlagRelay) || m_state != StateReady || !m_socket ||
      m_tunnelReopening || m_http.parsed || !m_receive.empty())
    return false;
  CDataSocket* socket = m_socket;
  // Detached but not deleted, since this may run inside the socket's own close event;
  // m_deadSockets keeps it until a later event.
  m_socket = nullptr;
  socket->Close();
  m_deadSockets.push_back(socket);
  m_tunnelIdle = true;
  bool waiting;
  {
    // requests the proxy took but never relayed go again on the next connection
    std::lock_guard<std::recursive_mutex> hold(m_queueLock);
    // Walked from the back because each goes to the front of the queue: with A and B in flight and
    // C queued, B then A are pushed and the order is A, B, C again.
    for (auto it = m_tunnelInFlight.rbegin(); it != m_tunnelInFlight.rend(); ++it) {
      QueuedPacket again;
      again.bytes = std::move(*it);
      m_queue.push_front(std::move(again));
    }
    m_tunnelInFlight.clear();
    if (!m_queue.empty() && m_queue.front().sent > 0) m_queue.front().sent = 0;
    waiting = !m_queue.empty();
    if (waiting) m_sending = true;
  }
  if (waiting) ReopenTunnel();
  return true;
}

// Opens a new socket to the same proxy while m_state stays StateReady. m_tunnelReopening is what
// tells OnConnect that this is no first connection. If the attempt cannot start, the queued
// packets fail and the session closes.
void CExSession::ReopenTunnel() {
  m_tunnelReopening = true;
  m_socket = new CDataSocket(this);
  if (!m_socket->Create() || (!m_socket->Connect(m_proxy->host.c_str(), static_cast<UINT>(m_proxy->port)) &&
                              WSAGetLastError() != WSAEWOULDBLOCK)) {
    m_socket->Close();
    m_deadSockets.push_back(m_socket);
    m_socket = nullptr;
    m_tunnelReopening = false;
    FailQueue();
    RequestClose();
  }
}

void CExSession::OnConnect(bool success) {
  // Must come before the state check: a reopening session is still StateReady, and the check below
  // would drop the event.
  if (m_tunnelReopening) {
    m_tunnelReopening = false;
    m_tunnelIdle = false;
    if (!success) {
      FailQueue();
      RequestClose();
      return;
    }
    // The waiting requests go out directly, without another login step.
    OnSendData();
    return;
  }
  if (m_state != StateConnecting) return;
  if (!success) return ConnectFailed();
  m_state = StateConnected;
  if (!m_proxy) return LoginStep();
  // ProxyAnswer appends to this buffer, so bytes of an earlier attempt would be read as the start
  // of the new reply.
  m_handshake.clear();
  // SOCKS4 and CONNECT only send their request here and leave the reply to ProxyAnswer. SOCKS5
  // runs to its end inside this call, and the tunnel has no handshake.
  switch (m_proxy->type) {
    case ProxySocks4:
    case ProxySocks4Local: {
      uint8_t address[4];
      bool dotted = DottedAddress(m_address, address);
      if (!dotted && m_proxy->type == ProxySocks4Local) {
        // looked up here; a name that cannot be found fails the connection
        addrinfo hints{}, *found = nullptr;
        // IPv4 only, because a SOCKS4 request has room for just four address bytes.
        hints.ai_family = AF_INET;
        if (getaddrinfo(m_address.c_str(), nullptr, &hints, &found) != 0 || !found) return ConnectFailed();
        memcpy(address, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, 4);
        freeaddrinfo(found);
        dotted = true;
      }
      // Version 4, command 1 (connect), then the port with its high byte first: port 8001 is
      // 0x1F41 and goes as 0x1F, 0x41. The address follows, then the user id with its closing
      // zero.
      Bytes request = {4, 1, static_cast<uint8_t>(m_port >> 8), static_cast<uint8_t>(m_port & 0xFF)};
      if (dotted) request.insert(request.end(), address, address + 4);
      else request.insert(request.end(), {0, 0, 0, 1});
      // the user id is the configured proxy user, empty when none is set
      if (m_proxy->type == ProxySocks4) request.insert(request.end(), m_proxy->user.begin(), m_proxy->user.end());
      request.push_back(0);
      if (!dotted) {
        request.insert(request.end(), m_address.begin(), m_address.end());
        request.push_back(0);
      }
      // Unframed, because the proxy reads these bytes itself and knows nothing of the session's
      // packet frame.
      Send(request.data(), static_cast<int>(request.size()), SendUnframed);
      return;
    }
    case ProxyHttpConnect: {
      std::string target = m_address + ":" + std::to_string(m_port);
      std::string request =
          "CONNECT " + target + " HTTP/1.0\r\nHost: " + target + "\r\nProxy-Connection: Keep-Alive\r\n";
      // Without a user the header is left out altogether.
      if (!m_proxy->user.empty()) {
        if (m_proxy->authorization.empty())
          m_proxy->authorization = CBase64Coding::EncodeStandard(m_proxy->user + ":" + m_proxy->password);
        request += "Proxy-Authorization: Basic " + m_proxy->authorization + "\r\n";
      }
      request += "\r\n";
      Send(request.data(), static_cast<int>(request.size()), SendUnframed);
      return;
    }
    case ProxySocks5:
      // A false result needs no handling, as NegotiateSocks5 has already reported the failure. It
      // reads exact lengths, so no server bytes are left over to pass on.
      if (NegotiateSocks5()) ProxyAccepted(nullptr, 0);
      return;
    case ProxyTunnel:
      // A relay session sends no login of its own: it is ready at once and the host is told with
      // code 0.
      if (m_flags & FlagRelay) {
        m_state = StateReady;
        if (m_flags & FlagSendExtra) SendExtraData();
        ReportRelay(0, 0);
        return;
      }
      {
        // The login travels as the first tunnel request. m_proxy stays set, unlike after the other
        // handshakes, because requests and answers keep passing through the proxy's HTTP form.
        Bytes record = BuildLoginRecord(ServerKind(), m_flags, m_user, m_password, DigestKey());
        SendLogin(record.data(), static_cast<int>(record.size()));
      }
      return;
    // ProxyTunnelRaw ends here as well as unknown types.
    default:
      return ConnectFailed();
  }
}

// Runs the whole exchange with waiting calls: greeting, optional login, connect request, reply.
// Lost or failed reads go to ConnectFailed, answers that say no go to ProxyRefused; true means the
// stream now belongs to the server.
bool CExSession::NegotiateSocks5() {
  // These refer into *m_proxy, which ProxyRefused frees, so they must not be used after a refusal;
  // each one returns at once.
  const std::string& user = m_proxy->user;
  const std::string& password = m_proxy->password;
  if (user.size() > MaximumSocksField || password.size() > MaximumSocksField) {
    ProxyRefused("用户名或密码超过255个字符");
    return false;
  }
  bool offerPassword = !password.empty();
  // Version 5, the number of methods, then the methods: 2 is user and password, 0 is none. Only a
  // password makes method 2 an offer; a user name alone does not.
  Bytes greeting = offerPassword ? Bytes{5, 2, 2, 0} : Bytes{5, 1, 0};
  uint8_t choice[2];
  if (m_socket->Send(greeting.data(), static_cast<int>(greeting.size())) <= 0 || !m_socket->ReceiveExactly(choice, 2)) {
    ConnectFailed();
    return false;
  }
  // The proxy must pick something that was offered. 255, its way of saying that no method suits,
  // is refused here too.
  if (choice[0] != 5 || (choice[1] != 0 && choice[1] != 2) || (choice[1] == 2 && !offerPassword)) {
    ProxyRefused("不支持的验证方式");
    return false;
  }
  if (choice[1] == 2) {
    // The login exchange has its own version number, 1. Both length bytes are exact because longer
    // fields were refused at the start.
    Bytes login = {1, static_cast<uint8_t>(user.size())};
    login.insert(login.end(), user.begin(), user.end());
    login.push_back(static_cast<uint8_t>(password.size()));
    login.insert(login.end(), password.begin(), password.end());
    uint8_t verdict[2];
    if (m_socket->Send(login.data(), static_cast<int>(login.size())) <= 0 || !m_socket->ReceiveExactly(verdict, 2)) {
      ConnectFailed();
      return false;
    }
    if (verdict[1] != 0) {
      ProxyRefused("用户名或密码错误");
      return false;
    }
  }
  Bytes request = {5, 1, 0};
  uint8_t address[4];
  if (DottedAddress(m_address, address)) {
    request.push_back(1);
    request.insert(request.end(), address, address + 4);
  } else {
    if (m_address.size() > MaximumSocksField) {
      ProxyRefused("服务器名称过长");
      return false;
    }
    // Type 3 is a name led by its length, so the proxy looks it up: "abc.com" goes as 3, 7 and the
    // seven letters.
    request.push_back(3);
    request.push_back(static_cast<uint8_t>(m_address.size()));
    request.insert(request.end(), m_address.begin(), m_address.end());
  }
  request.push_back(static_cast<uint8_t>(m_port >> 8));
  request.push_back(static_cast<uint8_t>(m_port & 0xFF));
  // Version, reply code, a reserved byte and the address type. Only the type tells how much
  // follows, so the rest is read separately.
  uint8_t reply[4];
  if (m_socket->Send(request.data(), static_cast<int>(request.size())) <= 0 || !m_socket->ReceiveExactly(reply, 4)) {
    ConnectFailed();
    return false;
  }
  if (reply[0] != 5 || reply[1] != 0) {
    ProxyRefused(reply[0] != 5 ? "not a SOCKS5 reply" : Socks5ReplyText(reply[1]));
    return false;
  }
  // the bound address and port follow; read all of it so none is taken for a packet
  size_t rest = 0;
  uint8_t length = 0;
  // The two extra bytes are the port: 6 in all for IPv4, 18 for IPv6, and for a name its length
  // plus 2.
  if (reply[3] == 1) rest = 4 + 2;
  else if (reply[3] == 4) rest = 16 + 2;
  else if (reply[3] == 3 && m_socket->ReceiveExactly(&length, 1)) rest = static_cast<size_t>(length) + 2;
  else {
    ProxyRefused("address type not supported");
    return false;
  }
  Bytes bound(rest);
  if (!m_socket->ReceiveExactly(bound.data(), static_cast<int>(rest))) {
    ConnectFailed();
    return false;
  }
  return true;
}

// Called once the proxy has opened the way. `rest` holds bytes that came behind the proxy's answer
// and already belong to the server; it must not point into m_handshake, which is emptied first.
void CExSession::ProxyAccepted(const uint8_t* rest, int length) {
  m_proxy.reset();  // from now on the session frames its packets
  m_handshake.clear();
  LoginStep();
  // The login step may have closed the connection, hence the check of m_socket.
  if (rest && length > 0 && m_socket) Scan(rest, length);
}

// Drops the proxy settings, so callers must not touch m_proxy afterwards. The reason is appended
// to the message, which goes out as relay data and in a failure record with status 1.
void CExSession::ProxyRefused(const std::string& reason) {
  m_proxy.reset();
  std::string message = std::string(TextProxyRefused) + "原因：" + reason;
  if (m_flags & FlagRelay) {
    m_relay.assign(message.begin(), message.end());
    m_relayPosition = 0;
    DumpRelay(m_relay.data(), static_cast<int>(m_relay.size()));
    ReportRelay(2, static_cast<LPARAM>(m_relay.size()));
  }
  CommNotifyData record = Record(quotepackets::NotifyFailed, 24);
  record.status = 1;
  Notify(record, message.c_str());
  RequestClose();
}

void CExSession::ProxyAnswer(const uint8_t* bytes, int length) {
  // The answer may come in several pieces; each call adds one and returns until enough is there to
  // judge.
  m_handshake.insert(m_handshake.end(), bytes, bytes + length);
  if (m_handshake.size() > MaximumHandshakeAnswer) return ProxyRefused("代理应答过长");
  if (m_proxy->type == ProxySocks4 || m_proxy->type == ProxySocks4Local) {
    if (m_handshake.size() < Socks4ReplySize) return;  // the reply is 8 bytes
    if (m_handshake[1] != Socks4Granted) {
      char code[32];
      snprintf(code, sizeof code, "SOCKS4 0x%02X", m_handshake[1]);
      return ProxyRefused(code);
    }
    // Copied out because ProxyAccepted clears m_handshake before it scans these bytes.
    Bytes rest(m_handshake.begin() + Socks4ReplySize, m_handshake.end());
    return ProxyAccepted(rest.data(), static_cast<int>(rest.size()));
  }
  // HTTP CONNECT: the whole head, then its status line
  std::string text(m_handshake.begin(), m_handshake.end());
  size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return;
  std::string status = text.substr(0, text.find("\r\n"));
  int code = 0;
  // "%*s" skips the version and is not counted, so 1 means that the code was read: "HTTP/1.0 200
  // OK" gives 200. Any 2xx code opens the tunnel.
  bool accepted = (status.compare(0, 5, "HTTP/") == 0) && sscanf(status.c_str(), "HTTP/%*s %d", &code) == 1 &&
                  code >= 200 && code < 300;
  if (accepted) {
    Bytes rest(m_handshake.begin() + static_cast<long>(end) + 4, m_handshake.end());
    return ProxyAccepted(rest.data(), static_cast<int>(rest.size()));
  }
  // Many proxies allow CONNECT to port 443 only, so a refusal on another port gets one more
  // attempt there. m_retriedOn443 keeps it to one, and Connect stores 443 as the session's port.
  if (m_port != HttpsPort && !m_retriedOn443) {
    WriteModuleLog("Session", __LINE__, "HTTP CONNECT refused (" + status + "), trying port 443 through the proxy");
    m_retriedOn443 = true;
    // A copy, so the settings outlast whatever closing does to m_proxy.
    ProxyInfo proxy = *m_proxy;
    RequestClose();
    Connect(m_address, HttpsPort, m_user, m_password, m_flags, &proxy, m_site);
    return;
  }
  ProxyRefused(status);
}

// Collects HTTP answers in m_receive and takes out each one that is whole. A body is 8 bytes
// followed by the packet; m_http keeps the parsed head between calls while the body is still
// arriving.
void CExSession::ReceiveTunnel() {
  Bytes chunk(ReadSize);
  int n = m_socket->ReceiveNow(chunk.data(), ReadSize);
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
  if (n <= 0) return OnClose();
  m_lastReceive = CommNow();
  // True while a body is incomplete. Its bytes may happen to begin with "HTTP", so only outside a
  // body does such a chunk start a new answer and discard the partial head held so far.
  bool reading = m_http.parsed && static_cast<int>(m_receive.size()) < m_http.bodyOffset + m_http.bodyLength + 8;
  if (!reading && !m_receive.empty() && n >= 4 && strncasecmp(reinterpret_cast<char*>(chunk.data()), "HTTP", 4) == 0) {
    m_receive.clear();
    m_http.Clear();
  }
  m_receive.insert(m_receive.end(), chunk.begin(), chunk.begin() + n);
  CommNotifyData progress = Record(quotepackets::NotifyReceive, 36);
  progress.status = quotepackets::StatusPart;
  progress.value = ProxyTunnel;
  progress.total = m_http.parsed ? m_http.bodyLength : static_cast<int32_t>(m_receive.size());
  progress.done = static_cast<int32_t>(m_receive.size());
  if (g_statusWindowSink) g_statusWindowSink(m_host, &progress);
  // One read may hold several answers, so the loop goes on until the bytes run out or an answer is
  // incomplete.
  for (;;) {
    if (!m_http.parsed) {
      std::string text(m_receive.begin(), m_receive.end());
      size_t end = text.find("\r\n\r\n");
      if (end == std::string::npos) return;
      size_t position = 0;
      bool first = true;
      while (position < end) {
        size_t lineEnd = text.find('\n', position);
        // The last header line has its line end at `end` itself, so the line is cut there.
        if (lineEnd == std::string::npos || lineEnd > end) lineEnd = end;
        std::string line = text.substr(position, lineEnd - position);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        position = lineEnd + 1;
        if (first) {
          first = false;
          continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Header names are the same in any case; lower case lets the lookup of "content-length"
        // find each spelling.
        for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        m_http.fields[name] = value;
      }
      auto length = m_http.fields.find("content-length");
      long contentLength = length == m_http.fields.end() ? 0 : atol(length->second.c_str());
      // With a length outside the range the end of this answer cannot be placed, so everything
      // held is dropped.
      if (contentLength < 0 || contentLength > quotepackets::MaximumPacketLength) {
        m_receive.clear();
        m_http.Clear();
        return;
      }
      // The length without the 8 leading bytes. With Content-Length 108 and the blank line found
      // at 150, bodyLength is 100, bodyOffset 154 and bodyEnd 262. Without the header bodyLength
      // is -8 and bodyEnd equals bodyOffset: an empty body.
      m_http.bodyLength = static_cast<int>(contentLength) - 8;
      m_http.bodyOffset = static_cast<int>(end) + 4;
      m_http.parsed = true;
    }
    size_t bodyEnd = static_cast<size_t>(m_http.bodyOffset) + static_cast<size_t>(m_http.bodyLength + 8);
    if (m_receive.size() < bodyEnd) return;
    // Answers come in the order of the requests, so this one settles the oldest; it need not be
    // sent again if the proxy closes.
    if (!m_tunnelInFlight.empty()) m_tunnelInFlight.pop_front();
    if (m_flags & FlagRelay) {
      // The relay gets the whole body, with the 8 leading bytes that the packet path skips.
      m_relay.assign(m_receive.begin() + m_http.bodyOffset, m_receive.begin() + static_cast<long>(bodyEnd));
      m_relayPosition = 0;
      if (m_parent && m_parent->m_extra) ReportRelay(1, static_cast<LPARAM>(m_relay.size()));
    } else if (m_http.bodyLength >= 4) {
      m_expected = m_http.bodyLength;
      Bytes packet(m_receive.begin() + m_http.bodyOffset + 8, m_receive.begin() + static_cast<long>(bodyEnd));
      // Set aside first, because m_receive is about to hold the packet alone, filled to its
      // expected length, for PacketComplete.
      Bytes rest(m_receive.begin() + static_cast<long>(bodyEnd), m_receive.end());
      m_receive = packet;
      m_filled = m_expected;
      PacketComplete();
      m_receive = rest;
      m_http.Clear();
      // Handling the packet may have closed the connection; what is left of the read is then
      // dropped.
      if (m_receive.empty() || !m_socket) {
        m_receive.clear();
        return;
      }
      continue;
    }
    // Reached by relay answers and by bodies too short for a packet: the answer is removed and the
    // loop goes on with what follows it.
    Bytes rest(m_receive.begin() + static_cast<long>(bodyEnd), m_receive.end());
    m_receive = rest;
    m_http.Clear();
    if (m_receive.empty()) return;
  }
}

}  // namespace quotecomm
