// The session handle, the connection object's send queue, notifications and
// closing, and the socket.
#include "quotecomm/Session.h"

#include <zlib.h>

#include <cstring>

#include "platform/idtable.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace quotecomm {

// Connects a session handle to its connection object, queues outgoing packets and reports progress
// and closing to the host. CSession keeps the parameters and owns one CExSession, to which it
// forwards calls. Send frames a block and queues it; OnSendData hands the queue to the socket
// piece by piece, driven by the socket's events. Closing is put off through m_closeRequested while
// CanClose refuses it, and OnSendData makes up for it later. Work can re-enter at each
// notification, because the host may call back into the session from its handler.
void (*g_statusWindowSink)(HWND host, const CommNotifyData* record) = nullptr;

namespace {

// The three limits are compared with differences of CommNow. All use "greater than", so a blocking
// call is cancelled at 91 seconds and not at 90.
constexpr int64_t BlockingCallLimitSeconds = 90;
constexpr int64_t SendBlockedLimitSeconds = 20;
constexpr int64_t ProbeSilenceSeconds = 50;
constexpr int MinimumCompressible = 50;
constexpr uint16_t ProbeType = answertype::Probe;
// Close records are posted; each close gets its own copy from this ring, so
// a later close cannot overwrite the one the host has yet to read.
constexpr int CloseRecordRing = 256;
// Static storage lets a posted record outlive the session that closed. The slot of one close is
// used again 256 closes later.
CommNotifyData g_closeRecords[CloseRecordRing];
int g_nextCloseRecord = 0;

// Null becomes 0, which a reader of the record takes as "nothing there", as the speed test does
// with the failure text.
uint32_t IdOrZero(const void* p) { return p ? platform::IdOf(const_cast<void*>(p)) : 0; }

}  // namespace

const char* ProxyTypeLabel(int type) {
  switch (type) {
    case ProxySocks4:
      return "Socks4A";  // sends server names as they are
    case ProxyHttpConnect:
      return "HTTP";
    case ProxySocks5:
      return "Socks5";
    case ProxyTunnel:
      return "HTTP隧道";
    case ProxyTunnelRaw:
      return "HTTP隧道(原始)";
    case ProxySocks4Local:
      return "Socks4";  // looks server names up here
    default:
      return "";
  }
}

const char* ServerKindName(int serverKind) {
  switch (serverKind) {
    case 258:
      return "股票";
    case 263:
      return "港股";
    case 264:
      return "期货";
    case 265:
      return "外汇";
    case 266:
      return "外盘";
    case 267:
      return "资讯";
    case 272:
      return "黄金";
    default:
      return "未知服务器";
  }
}

// ---- CDataSocket ----

int CDataSocket::Send(const void* data, int length, int flags) {
  // A blocking CSocket call runs a message loop, and an event from that loop can lead back here.
  // The nested call is refused instead of disturbing the one that waits.
  if (IsBlocking()) {
    WriteModuleLog("DataSocket", __LINE__, "Send WSAEINPROGRESS");
    WSASetLastError(WSAEINPROGRESS);
    return SOCKET_ERROR;
  }
  // Starts the clock that OnMessagePending checks while this call waits.
  m_callStart = CommNow();
  int r = CSocket::Send(data, length, flags);
  if (r == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
    WriteModuleLog("DataSocket", __LINE__, "SOCKET_ERROR SendChunk");
  return r;
}

// A refused nested call returns 0 and not SOCKET_ERROR; ReceiveExactly treats both as failure.
int CDataSocket::Receive(void* data, int length, int flags) {
  if (IsBlocking()) {
    WriteModuleLog("DataSocket", __LINE__, "Receive WSAEINPROGRESS");
    WSASetLastError(WSAEINPROGRESS);
    return 0;
  }
  m_callStart = CommNow();
  int r = CSocket::Receive(data, length, flags);
  if (r == SOCKET_ERROR) WriteModuleLog("DataSocket", __LINE__, "SOCKET_ERROR Receive");
  return r;
}

// Goes past CSocket::Receive, which would wait in a message loop for data. With nothing to read,
// this returns an error at once.
int CDataSocket::ReceiveNow(void* data, int length) { return CAsyncSocket::Receive(data, length, 0); }

// A stream may deliver fewer bytes than asked for: 8 wanted bytes can come as 3 and then 5. On
// false the buffer may be partly filled, and those bytes are gone from the socket. A length of 0
// succeeds without reading.
bool CDataSocket::ReceiveExactly(void* data, int length) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (length > 0) {
    int r = Receive(p, length);
    if (r <= 0) return false;
    p += r;
    length -= r;
  }
  return true;
}

// CSocket calls this while a call waits. The clock restarts with each Receive, so the limit
// applies to one wait and not to a whole ReceiveExactly.
BOOL CDataSocket::OnMessagePending() {
  if (CommNow() - m_callStart > BlockingCallLimitSeconds) {
    WriteModuleLog("DataSocket", __LINE__, "SOCKET_ERROR Timeout");
    CancelBlockingCall();
    return FALSE;
  }
  return CSocket::OnMessagePending();
}

// CSocket's own version would wait for the connection in a message loop, so the CAsyncSocket one
// is called instead.
BOOL CDataSocket::ConnectHelper(const SOCKADDR* address, int length) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  // the result arrives as FD_CONNECT
  return CAsyncSocket::ConnectHelper(address, length);
}

// The Busy object is created first in all four event handlers, so it spans everything the owner
// does for the event. An error of -1 is treated as a close; another error reaches the owner as a
// failed connect.
void CDataSocket::OnConnect(int error) {
  CExSession::Busy hold(m_owner);
  if (error == -1) return m_owner->OnClose();
  m_owner->OnConnect(error == 0);
}
void CDataSocket::OnReceive(int error) {
  CExSession::Busy hold(m_owner);
  if (error == -1) return m_owner->OnClose();
  m_owner->OnReceive();
}
void CDataSocket::OnSend(int error) {
  CExSession::Busy hold(m_owner);
  if (error == -1) return m_owner->OnClose();
  m_owner->OnSendData();
}
void CDataSocket::OnClose(int) {
  CExSession::Busy hold(m_owner);
  m_owner->OnClose();
}

// ---- CSession ----

CSession::CSession(HWND host, UINT message) : m_host(host), m_message(message), m_handle(platform::IdOf(this)) {}

// The connection goes first: its destructor may still close the socket, and the close record asks
// this object for its handle and server kind.
CSession::~CSession() {
  delete m_connection;
  m_connection = nullptr;
  platform::ReleaseId(this);
}

CExSession* CSession::Open(const std::string& address, int port, const std::string& user, const std::string& password,
                           uint32_t flags, const ProxyInfo* proxy, int serverKind, const SiteRecord* site) {
  m_serverKind = serverKind;
  m_flags = flags;
  m_address = address;
  m_port = port;
  m_user = user;
  m_password = password;
  m_site = site;
  // The proxy data is copied, so the caller's structure is not needed after the call.
  if (proxy) m_proxy.reset(new ProxyInfo(*proxy));
  return GetExSession();
}

CExSession* CSession::GetExSession() {
  if (m_connection) return m_connection;
  CExSession* connection = new CExSession(this, m_host, m_message);
  // Set before Connect, so that a call back into this session during Connect finds the connection.
  // On failure it is cleared before the delete, so no method forwards to an object being
  // destroyed.
  m_connection = connection;
  if (!connection->Connect(m_address, m_port, m_user, m_password, m_flags, m_proxy.get(), m_site)) {
    m_connection = nullptr;
    delete connection;
    return nullptr;
  }
  return connection;
}

int CSession::Send(const void* data, int length, int mode) {
  return m_connection ? m_connection->Send(data, length, mode) : 0;
}
int CSession::SendLogin(const void* record, int length) {
  return m_connection ? m_connection->SendLogin(record, length) : 0;
}
bool CSession::IsConnect() { return m_connection && m_connection->IsConnect(); }
// -1 stands for no connection object, apart from the states the connection itself reports.
int CSession::GetStatus() { return m_connection ? m_connection->GetStatus() : -1; }
int CSession::ReadRecvData(void* buffer, int length) {
  return m_connection ? m_connection->ReadRecvData(buffer, length) : 0;
}
void CSession::SetTraceLevel(int level) {
  if (m_connection) m_connection->SetTraceLevel(level);
}
// Returns 0 when the connection is closed or there is none, and 1 when the close has been put off.
int CSession::Close() { return m_connection ? m_connection->RequestClose() : 0; }
const char* CSession::GetServerKindName() const { return ServerKindName(m_serverKind); }

// ---- CExSession: life, notifications, closing ----

CExSession::CExSession(CSession* parent, HWND host, UINT message) : m_parent(parent), m_host(host), m_message(message) {
  m_traceLevel = InitialTraceLevel();
}

CExSession::~CExSession() {
  m_proxy.reset();
  // Close only sets the socket aside in m_deadSockets, so the purge has to follow it.
  if (m_socket) Close();
  PurgeDeadSockets();
  if (m_traceFile) fclose(m_traceFile);
}

void CExSession::PurgeDeadSockets() {
  for (CDataSocket* s : m_deadSockets) delete s;
  m_deadSockets.clear();
}

int CExSession::ServerKind() const { return m_parent ? m_parent->m_serverKind : 0; }

// The record starts zeroed, so fields the caller does not fill read as 0. The size depends on the
// kind: 20 bytes for a close, 36 for sending.
CommNotifyData CExSession::Record(int kind, int size) const {
  CommNotifyData r{};
  r.size = size;
  r.session = m_parent ? m_parent->Handle() : 0;
  r.kind = kind;
  r.serverKind = ServerKind();
  return r;
}

void CExSession::NotifyStatusWindow(CommNotifyData& record, const void* value, const void* data) {
  if (!g_statusWindowSink) return;
  if (value) record.value = IdOrZero(value);
  if (data) record.data = IdOrZero(data);
  g_statusWindowSink(m_host, &record);
}

// SendMessage returns after the host's handler has run, so the caller's buffers need to live just
// for this call. The handler may call back into the session, as the speed test does when it
// disconnects on login; m_notifyDepth is raised for that time. The result is 0 if the window is
// gone.
LRESULT CExSession::Notify(CommNotifyData& record, const void* value, const void* data) {
  if (value) record.value = IdOrZero(value);
  if (data) record.data = IdOrZero(data);
  if (g_statusWindowSink) g_statusWindowSink(m_host, &record);
  LRESULT result = 0;
  if (IsWindow(m_host)) {
    ++m_notifyDepth;
    if (!(m_flags & FlagStatusWindowOnly))
      result = SendMessage(m_host, m_message, 0, reinterpret_cast<LPARAM>(&record));
    --m_notifyDepth;
  }
  // what the record pointed to is valid only while the message was handled
  if (value) platform::ReleaseId(const_cast<void*>(value));
  if (data) platform::ReleaseId(const_cast<void*>(data));
  return result;
}

// Until the session is ready, progress goes to the status window alone and the host gets no
// message.
void CExSession::NotifyProgress(CommNotifyData& record, const void* value, const void* data) {
  if (m_state == StateReady) {
    Notify(record, value, data);
  } else {
    NotifyStatusWindow(record, value, data);
    if (data) platform::ReleaseId(const_cast<void*>(data));
  }
}

void CExSession::ReportRelay(int code, LPARAM value) {
  if (IsWindow(m_host)) {
    ++m_notifyDepth;
    // wParam holds the message number plus the code, which tells these reports from records sent
    // with wParam 0. With message 0xC100, code 3 arrives as 0xC103.
    SendMessage(m_host, m_message, static_cast<WPARAM>(m_message + code), value);
    --m_notifyDepth;
  }
}

int CExSession::RequestClose() {
  // Close copies this flag into the record's status: 0 for a close asked for here, 1 for one that
  // came from the socket.
  m_closedByPeer = false;
  if (CanClose()) {
    Close();
    return 0;
  }
  m_closeRequested = true;
  return 1;
}

void CExSession::OnClose() {
  // A tunnel's proxy may drop its connection between two answers; that does not end the session.
  if (TunnelClosedBetweenAnswers()) return;
  m_closedByPeer = true;
  if (CanClose()) Close();
  else m_closeRequested = true;
}

void CExSession::Close() {
  m_closeRequested = false;
  // A repeated call stops here, so one close yields one record.
  if (!m_socket && m_state == StateClosed) return;
  if (m_socket) {
    CDataSocket* socket = m_socket;
    // Cleared before the socket closes, so code that runs meanwhile sees no socket. The object is
    // set aside and not deleted, because this call may come from that socket's own event handler.
    m_socket = nullptr;
    socket->Close();
    m_deadSockets.push_back(socket);
  }
  if (m_flags & FlagRelay) ReportRelay(3, 0);
  m_state = StateClosed;
  m_partialHead.clear();
  m_tunnelIdle = m_tunnelReopening = false;
  m_tunnelInFlight.clear();
  CommNotifyData& record = g_closeRecords[g_nextCloseRecord];
  g_nextCloseRecord = (g_nextCloseRecord + 1) % CloseRecordRing;
  record = Record(quotepackets::NotifyClosed, 20);
  record.status = m_closedByPeer ? 1 : 0;
  if (IsWindow(m_host) && !(m_flags & FlagStatusWindowOnly))
    PostMessage(m_host, m_message, 0, reinterpret_cast<LPARAM>(&record));
  if (g_statusWindowSink) g_statusWindowSink(m_host, &record);
}

// More than a query: a socket object whose system handle has become invalid is handled as a close
// from the other side.
bool CExSession::IsConnect() {
  if (!m_socket) return false;
  if (m_socket->m_hSocket != INVALID_SOCKET) return m_state == StateReady;
  WriteModuleLog("Session", __LINE__, "BOOL CExSession::IsConnect()");
  OnClose();
  return false;
}

int CExSession::ReadRecvData(void* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  // Tunnel data is consumed: with 100 bytes waiting and a buffer of 60, calls return 60, 40 and
  // then 0. The other branch copies from the start of m_receive and removes nothing.
  if (m_proxy && (m_proxy->type == ProxyTunnel || m_proxy->type == ProxyTunnelRaw)) {
    int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(length), m_relay.size() - m_relayPosition));
    if (n <= 0) return 0;
    memcpy(buffer, m_relay.data() + m_relayPosition, static_cast<size_t>(n));
    m_relayPosition += static_cast<size_t>(n);
    return n;
  }
  int n = std::min(length, static_cast<int>(m_receive.size()));
  if (n <= 0) return 0;
  memcpy(buffer, m_receive.data(), static_cast<size_t>(n));
  return n;
}

// ---- sending ----

std::string CExSession::CompressIfLonger(Bytes& block) {
  if (static_cast<int>(block.size()) <= CompressionLimit || static_cast<int>(block.size()) < MinimumCompressible)
    return std::string();
  // The input size is given as the room for the output, so compress fails when the result would be
  // larger, and the block stays as it was.
  uLongf packed = static_cast<uLongf>(block.size());
  Bytes out(12 + block.size() + 1);
  if (compress(out.data() + 12, &packed, block.data(), static_cast<uLong>(block.size())) != Z_OK) return std::string();
  out.resize(12 + packed + 1);
  // Layout: four marker bytes, packed length, original length, data, one zero byte. If 1000 bytes
  // pack to 300, the block becomes 313 bytes.
  out[0] = 0x01;
  out[1] = 0x80;
  out[2] = out[3] = 0;
  uint32_t p = static_cast<uint32_t>(packed), u = static_cast<uint32_t>(block.size());
  memcpy(out.data() + 4, &p, 4);
  memcpy(out.data() + 8, &u, 4);
  out.back() = 0;
  block.swap(out);
  return "packed";
}

int CExSession::Send(const void* data, int length, int mode) {
  Busy hold(this);
  if (!data && length == -1) {  // the host's keep-alive probe
    // A packet already waiting serves as the sign of life, so no probe is added.
    if (QueuedCount() > 0) return 1;
    uint8_t probe[4] = {0, 0, 0, 0};
    if (m_probeEnabled) {
      int64_t now = CommNow();
      // The first probe starts the clock. If it was sent at 1000 and no payload updates the time,
      // a probe at 1050 still goes out and one at 1051 returns 0.
      if (m_lastPayload == 0) m_lastPayload = now;
      if (now - m_lastPayload > ProbeSilenceSeconds) return 0;
      probe[0] = ProbeType & 0xFF;
      probe[1] = ProbeType >> 8;
    }
    return Send(probe, 4, SendFramed);
  }
  if (!data || length <= 0 || !m_parent) return 0;
  Bytes block(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  bool tunnel = m_proxy && (m_proxy->type == ProxyTunnel || m_proxy->type == ProxyTunnelRaw);
  if (tunnel) {
    // Packing comes before the request is built, since the request wraps the final bytes.
    if (!(m_flags & (FlagNoCompression | FlagRelay))) CompressIfLonger(block);
    std::string request = BuildTunnelRequest(block, m_address, m_port, *m_proxy, m_proxy->type);
    if (request.empty()) return 0;
    block.assign(request.begin(), request.end());
  }
  QueuedPacket packet;
  bool drain = false;
  if (m_proxy || mode == SendUnframed || (m_flags & FlagNoLogin)) {
    packet.bytes = std::move(block);
  } else {
    if (!(m_flags & FlagNoCompression)) CompressIfLonger(block);
    // The length counts the block after packing and without this header: a block of 300 bytes
    // gives a packet of 308.
    packet.bytes = {'2', '0', '1', '0', 0, 0, 0, 0};
    uint32_t n = static_cast<uint32_t>(block.size());
    memcpy(packet.bytes.data() + 4, &n, 4);
    packet.bytes.insert(packet.bytes.end(), block.begin(), block.end());
  }
  Bytes shown = packet.bytes;  // the record points to a copy: the queue may move
  {
    std::lock_guard<std::recursive_mutex> hold(m_queueLock);
    m_queue.push_back(std::move(packet));
    // Only the call that finds no sending under way starts it. A Send made from inside the
    // notification below just queues its packet, which keeps the packets in order.
    drain = !m_sending;
    m_sending = true;
  }
  CommNotifyData record = Record(quotepackets::NotifySend, 36);
  record.status = quotepackets::StatusHead;
  record.total = record.done = static_cast<int32_t>(shown.size());
  record.value = m_proxy ? static_cast<uint32_t>(m_proxy->type) : 0;
  NotifyProgress(record, nullptr, shown.data());
  if (drain) OnSendData();
  return 1;
}

// Drops all waiting packets and asks for a close without closing. Since m_sending is cleared, a
// later Send reaches OnSendData, which closes if it can.
void CExSession::FailQueue() {
  std::lock_guard<std::recursive_mutex> hold(m_queueLock);
  m_queue.clear();
  m_sending = false;
  m_closeRequested = true;
}

// Passes at most one piece to the socket per call and then waits for the next send event, so the
// message loop gets its turn between pieces.
void CExSession::OnSendData() {
  PurgeDeadSockets();
  if (m_closeRequested && CanClose()) {
    Close();
    return;
  }
  try {
    std::unique_lock<std::recursive_mutex> hold(m_queueLock);
    if (m_queue.empty()) {
      m_sending = false;
      return;
    }
    if (m_tunnelIdle) {  // the proxy closed after its last answer
      m_sending = true;
      // The lock is released before reopening, and the packets stay queued. m_tunnelReopening
      // prevents a second attempt while one runs.
      hold.unlock();
      if (!m_tunnelReopening) ReopenTunnel();
      return;
    }
    m_sending = true;
    QueuedPacket& head = m_queue.front();
    int piece = static_cast<int>(std::min<size_t>(SendPiece, head.bytes.size() - head.sent));
    int r = m_socket ? m_socket->Send(head.bytes.data() + head.sent, piece) : SOCKET_ERROR;
    if (r > 0) {
      m_sendBlocked = false;
      // The socket may take less than the piece offered, so the position moves by what it
      // accepted.
      head.sent += static_cast<size_t>(r);
      CommNotifyData record = Record(quotepackets::NotifySend, 36);
      record.value = m_proxy ? static_cast<uint32_t>(m_proxy->type) : 0;
      record.total = static_cast<int32_t>(head.bytes.size());
      if (head.sent < head.bytes.size()) {
        record.status = quotepackets::StatusPart;
        record.done = static_cast<int32_t>(head.sent);
        // Once the lock is gone the queue may change or be cleared, and then head would no longer
        // be valid; the notification uses a copy.
        Bytes shown = head.bytes;
        hold.unlock();
        NotifyProgress(record, nullptr, shown.data());
        // Selecting the events again makes Winsock report a writable socket once more, which
        // brings the next piece. The socket is tested again because the host may have closed it
        // during the notification.
        if (m_socket) m_socket->AsyncSelect(FD_ALL_EVENTS);
        return;
      }
      Bytes sent = std::move(head.bytes);
      m_queue.pop_front();
      bool more = !m_queue.empty();
      // Cleared under the same lock that saw the queue empty, so a Send arriving right after
      // starts the sending itself.
      if (!more) m_sending = false;
      hold.unlock();
      if (m_state == StateReady) Trace(true, sent.data(), static_cast<int>(sent.size()));
      if (m_state == StateReady && m_proxy && m_proxy->type == ProxyTunnel && !(m_flags & FlagRelay))
        m_tunnelInFlight.push_back(sent);
      record.status = quotepackets::StatusComplete;
      record.done = record.total;
      NotifyProgress(record, nullptr, sent.data());
      if (more && m_socket) m_socket->AsyncSelect(FD_ALL_EVENTS);
      return;
    }
    m_sending = false;
    // Read at once, before another call can overwrite it.
    int error = WSAGetLastError();
    hold.unlock();
    if (m_sendBlocked && CommNow() - m_sendBlockedSince > SendBlockedLimitSeconds) {
      m_sendBlocked = false;
      FailQueue();
    } else if (m_socket && error == WSAEWOULDBLOCK) {
      // The time is noted at the first refusal only, and a successful send clears the flag.
      // Blocked since 100, the queue is given up on a failed try at 121. Until then Winsock
      // reports when there is room again.
      if (!m_sendBlocked) m_sendBlockedSince = CommNow();
      m_sendBlocked = true;
    } else {
      FailQueue();
    }
  } catch (...) {
    // the session keeps its state; the next event tries again
  }
}

}  // namespace quotecomm
