#pragma once
// A quote session: the handle the host holds (CSession) and its connection
// object (CExSession) with the socket, the send queue, the receive scanner,
// the proxy handshakes, the login and the trace. Everything runs on the
// thread of the host window; socket events arrive through its message loop.
// Every event is reported to the host window with "QEL Comm Data" and a
// notification record (quotepackets::CommNotifyData).
#include <afxsock.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/Base64Coding.h"
#include "quotecomm/CommRecords.h"

namespace quotecomm {

using quotepackets::CommNotifyData;
using Bytes = std::vector<uint8_t>;

enum ProxyType : int {
  ProxySocks4 = 0,  // SOCKS4A form for server names
  ProxyHttpConnect = 1,
  ProxySocks5 = 2,
  ProxyTunnel = 3,       // packets coded as letters in the query
  ProxyTunnelRaw = 4,    // packets raw in the request line: refused
  ProxySocks4Local = 5,  // SOCKS4, the name looked up here
};

// The label of a proxy type as the settings show it: by what it sends.
const char* ProxyTypeLabel(int type);

struct ProxyInfo {
  std::string user;
  std::string password;
  std::string host;
  int port = 0;
  int type = ProxyHttpConnect;
  std::string authorization;  // Base64 of user ":" password, made on first use
};

enum SessionFlag : uint32_t {
  FlagPlainLogin = 0x0001,
  FlagStatusWindowOnly = 0x0004,
  FlagRelay = 0x0010,
  FlagRelayDump = 0x0020,
  FlagSendExtra = 0x0040,
  FlagConnectionTest = 0x0400,
  FlagSiteCredentials = 0x0800,
  FlagLoginOption = 0x1000,
  FlagNoCompression = 0x2000,
  FlagInflate = 0x4000,
  FlagNoLogin = 0x8000,
};

enum SessionState : int { StateClosed = 0, StateConnected = 1, StateConnecting = 2, StateReady = 3 };

// Send modes: framed, or the bytes as they are.
constexpr int SendFramed = 0;
constexpr int SendUnframed = 512;
// Blocks longer than this go compressed.
constexpr int CompressionLimit = 148;
constexpr int SendPiece = 1024;
constexpr int ReadSize = 102400;
constexpr int LoginRecordSize = 148;
constexpr int PlainLoginSize = 48;

class CExSession;

// The socket of a connection: connects without waiting, and its blocking
// calls give up after 90 seconds.
class CDataSocket : public CSocket {
 public:
  explicit CDataSocket(CExSession* owner) : m_owner(owner) {}
  int Send(const void* data, int length, int flags = 0) override;
  int Receive(void* data, int length, int flags = 0) override;
  // What the socket holds now, without waiting; SOCKET_ERROR with
  // WSAEWOULDBLOCK when nothing.
  int ReceiveNow(void* data, int length);
  // Reads exactly `length` bytes, waiting; false when the peer closed or failed.
  bool ReceiveExactly(void* data, int length);

 protected:
  void OnConnect(int error) override;
  void OnReceive(int error) override;
  void OnSend(int error) override;
  void OnClose(int error) override;
  BOOL ConnectHelper(const SOCKADDR* address, int length) override;
  BOOL OnMessagePending() override;

 private:
  CExSession* m_owner;
  int64_t m_callStart = 0;
};

class CSession;

class CExSession {
 public:
  CExSession(CSession* parent, HWND host, UINT message);
  ~CExSession();

  int Connect(const std::string& address, int port, const std::string& user, const std::string& password,
              uint32_t flags, const ProxyInfo* proxy, const SiteRecord* site);
  void OnConnect(bool success);
  void OnReceive();
  void OnSendData();
  void OnClose();
  int Send(const void* data, int length, int mode);
  void SetTraceLevel(int level);
  bool CanClose() const { return m_notifyDepth <= 0; }
  void Close();
  // The host's disconnect: 0 when closed now, 1 when deferred.
  int RequestClose();
  int SendLogin(const void* record, int length) { return Send(record, length, SendFramed); }
  bool IsConnect();
  int GetStatus() const { return m_state; }
  int ReadRecvData(void* buffer, int length);

  const std::string& ServerAddress() const { return m_address; }
  int ServerPort() const { return m_port; }
  bool HasSocket() const { return m_socket != nullptr; }

  // Reports a record to the status window and, unless the session sends to
  // the status window only, to the host. Pointers travel as ids.
  LRESULT Notify(CommNotifyData& record, const void* value = nullptr, const void* data = nullptr);
  // To the status window only.
  void NotifyStatusWindow(CommNotifyData& record, const void* value = nullptr, const void* data = nullptr);
  // Progress: to both when ready, else to the status window only.
  void NotifyProgress(CommNotifyData& record, const void* value, const void* data);

  // Inflates a packed packet in place; unchanged when it does not inflate.
  static void InflateInPlace(Bytes& packet);
  // The 148-byte login record and its password digest.
  static Bytes BuildLoginRecord(int serverKind, uint32_t flags, const std::string& user, const std::string& password,
                                const std::string& key);
  static std::string PasswordDigest(const std::string& password, const std::string& key);
  static Bytes BuildPlainLogin(const std::string& user, const std::string& password);
  static Bytes BuildCookiePacket(const uint8_t* cookie, int length, const std::string& account);
  // The request line and head of one tunnel request; empty for type 4.
  static std::string BuildTunnelRequest(const Bytes& block, const std::string& address, int port, ProxyInfo& proxy,
                                        int type);
  // The library-wide number of the last tunnel request.
  static int TunnelRequestCounter();
  // The entries of a cookie answer: "[name]{length}bytes" blocks (the length
  // as four little-endian bytes) and "key=value" lines; reading stops at the
  // first block that does not fit the answer.
  static std::multimap<std::string, std::string> CookieAnswerEntries(const uint8_t* text, int length);

 private:
  friend class CDataSocket;
  struct QueuedPacket {
    Bytes bytes;
    size_t sent = 0;
  };
  CommNotifyData Record(int kind, int size) const;
  void ConnectFailed();
  void LoginStep();
  void ProxyAnswer(const uint8_t* bytes, int length);
  void ProxyRefused(const std::string& reason);
  void ProxyAccepted(const uint8_t* rest, int length);
  bool NegotiateSocks5();
  void ReceiveTunnel();
  void ReceiveRelay();
  void Scan(const uint8_t* bytes, int length);
  // Whether `count` bytes from `position` have arrived; the scanner never
  // waits for them on the host's thread.
  bool EnsureBytes(size_t position, size_t count);
  void KeepPartialHead(size_t start);
  void PacketComplete();
  int AnswerHandler(const Bytes& packet);
  void ParseCookieAnswer(const uint8_t* text, int length);
  void FailQueue();
  void Trace(bool sent, const uint8_t* bytes, int length);
  void ReportRelay(int code, LPARAM value);
  void DumpRelay(const uint8_t* bytes, int length);
  void SendExtraData();
  std::string CompressIfLonger(Bytes& block);

  CSession* m_parent;
  HWND m_host;
  UINT m_message;
  CDataSocket* m_socket = nullptr;
  // sockets closed from inside their own events, deleted at the next event
  std::vector<CDataSocket*> m_deadSockets;
  void PurgeDeadSockets();
  std::deque<QueuedPacket> m_queue;
  std::recursive_mutex m_queueLock;
  bool m_sending = false;
  int m_markerCount = 0;
  // receive scanner
  Bytes m_read;         // the bytes of the current read
  Bytes m_chunk;        // the socket's read buffer
  Bytes m_partialHead;  // a frame or cookie head cut short by the last read
  Bytes m_receive;
  int m_expected = 0;
  int m_filled = 0;
  bool m_dropRest = false;
  // relay and proxy answers
  Bytes m_relay;
  size_t m_relayPosition = 0;
  Bytes m_handshake;  // bytes of a proxy answer so far
  CHttpRequest m_http;
  int m_notifyDepth = 0;
  bool m_closeRequested = false;
  bool m_closedByPeer = false;
  int m_state = StateClosed;
  uint32_t m_flags = 0;
  std::string m_user, m_password, m_address;
  int m_port = 0;
  std::unique_ptr<ProxyInfo> m_proxy;
  int64_t m_lastReceive = 0;
  const SiteRecord* m_site = nullptr;
  int m_traceLevel = 0;
  FILE* m_traceFile = nullptr;
  bool m_traceFailed = false;
  bool m_sendBlocked = false;
  int64_t m_sendBlockedSince = 0;
  int64_t m_lastPayload = 0;
  bool m_probeEnabled = false;
  bool m_cookieSent = false;
  bool m_retriedOn443 = false;
  // The tunnel through a proxy that closes after each answer: the session
  // stays ready without a socket, and the next request opens a new one.
  bool m_tunnelIdle = false;
  bool m_tunnelReopening = false;
  std::deque<Bytes> m_tunnelInFlight;  // requests sent and not yet answered
  bool TunnelClosedBetweenAnswers();
  void ReopenTunnel();

 public:
  int ServerKind() const;
  // Held while an event or a send of this connection runs: a session the
  // host releases meanwhile is deleted only once nothing of it runs.
  struct Busy {
    explicit Busy(CExSession* s) : session(s) { ++session->m_busy; }
    ~Busy() { --session->m_busy; }
    CExSession* session;
  };
  bool InUse() const { return m_busy > 0; }
  int m_busy = 0;
  int64_t LastPayloadTime() const { return m_lastPayload; }
  bool ProbeEnabled() const { return m_probeEnabled; }
  int QueuedCount() {
    std::lock_guard<std::recursive_mutex> hold(m_queueLock);
    return static_cast<int>(m_queue.size());
  }
};

class CSession {
 public:
  CSession(HWND host, UINT message);
  ~CSession();
  CExSession* Open(const std::string& address, int port, const std::string& user, const std::string& password,
                   uint32_t flags, const ProxyInfo* proxy, int serverKind, const SiteRecord* site);
  CExSession* GetExSession();
  CExSession* Connection() const { return m_connection; }
  int Send(const void* data, int length, int mode);
  int SendLogin(const void* record, int length);
  bool IsConnect();
  int GetStatus();
  int ReadRecvData(void* buffer, int length);
  void SetTraceLevel(int level);
  int Close();
  const char* GetServerKindName() const;
  // The 32-bit handle the host holds: the session's id, taken when it is
  // made and given back when it goes.
  uint32_t Handle() const { return m_handle; }

  HWND m_host;
  UINT m_message;
  uint32_t m_flags = 0;
  int m_serverKind = 0;
  std::string m_address, m_user, m_password;
  int m_port = 0;
  std::unique_ptr<ProxyInfo> m_proxy;
  const SiteRecord* m_site = nullptr;
  const uint8_t* m_extra = nullptr;
  int m_extraLength = 0;

 private:
  CExSession* m_connection = nullptr;
  const uint32_t m_handle;
};

// The display name of a server kind ("未知服务器" when unknown).
const char* ServerKindName(int serverKind);

// Hook of the status window: gets every record that a session reports, with
// the host window. Null while no status window exists.
extern void (*g_statusWindowSink)(HWND host, const CommNotifyData* record);

}  // namespace quotecomm
