#pragma once
// Short TCP connection of one request and its reply, optionally through an
// HTTP CONNECT, SOCKS4 or SOCKS5 proxy tunnel.
#include <chrono>
#include <string>

#include <winsock2.h>

#include "tradeapi/UtilityBridge.h"

class CBase64Coding {
 public:
  virtual ~CBase64Coding() {}
  // Replaces `out` with the standard Base64 text of `in`; always 1.
  virtual int Encode(const std::string& in, std::string& out);
};

// Dotted IPv4 text of the first address of a host name: "" for an empty
// name, "0.0.0.0" for one that does not resolve.
std::string ResolveAddress(const std::string& name);

// Connects the blocking socket `fd` to `address`, waiting at most
// `timeoutMs` (an unreachable host would otherwise hold the caller for the
// system's own limit); the socket stays blocking. True when connected.
bool ConnectWithin(int fd, const sockaddr_in& address, int timeoutMs);

// Seconds a connection attempt or a whole proxy handshake may take when the
// caller names no timeout of its own.
const int kConnectSeconds = 10;

class CTcpShortComm {
 public:
  enum { STATE_CONNECTED = 1, STATE_CLOSED = 2 };
  enum { PROXY_NONE = 0, PROXY_HTTP = 1, PROXY_SOCKS4 = 2, PROXY_SOCKS5 = 3 };
  // Result of Connect when the peer refused or could not be reached.
  enum { ERR_REFUSED = -100 };

  CTcpShortComm();
  virtual ~CTcpShortComm();
  CTcpShortComm(const CTcpShortComm&) = delete;
  CTcpShortComm& operator=(const CTcpShortComm&) = delete;

  // Reads "ip" and "port"; -1 for a null configuration.
  int Init(CConfig* config);
  void SetProxy(int kind, const std::string& address, int port, const std::string& user, const std::string& password);
  // Server address and port used by the next exchange.
  void SetServer(const std::string& address, int port);

  // Connects within `timeoutSeconds`: 0, or ERR_REFUSED when the peer
  // refused, did not answer in time or the address is invalid.
  int Connect(const std::string& address, int port, int timeoutSeconds = kConnectSeconds);
  // The tunnel request and its reply; every reply read waits a few seconds
  // at most, and the whole handshake no longer than `timeoutSeconds`.
  int ProxyHandshake(int timeoutSeconds = kConnectSeconds);
  int SendAll(const char* buffer, int length);
  // Waits up to `timeoutSeconds` for data and reads once: the count, or -1.
  int RecvOnce(int timeoutSeconds, char* buffer, int capacity);
  // The same with the wait in milliseconds.
  int RecvWithin(int timeoutMs, char* buffer, int capacity);
  // True when bytes are waiting to be read right now (no wait).
  bool HasPendingData();
  // Closes the socket once and marks the connection closed.
  void Close();
  // Lends a connected socket to this object (for a proxy handshake on a
  // long connection); Detach hands it back without closing it.
  void Attach(int sock);
  int Detach();

  const std::string& ServerAddress() const { return m_strServerAddr; }
  int ServerPort() const { return m_nServerPort; }
  int ProxyKind() const { return m_nProxyKind; }
  const std::string& ProxyAddress() const { return m_strProxyAddr; }
  int ProxyPort() const { return m_nProxyPort; }
  int State() const { return m_nState; }
  // The socket's descriptor, -1 while none is open.
  int Socket() const { return m_hSocket == INVALID_SOCKET ? -1 : static_cast<int>(m_hSocket); }

 private:
  // Reads exactly `length` bytes before `deadline`: the count, or -1.
  int RecvUntil(char* buffer, int length, std::chrono::steady_clock::time_point deadline);
  // RecvUntil within the handshake's step and overall limits.
  int HandshakeRecv(char* buffer, int length);
  int HandshakeHttp();
  int HandshakeSocks4();
  int HandshakeSocks5();

  std::string m_strServerAddr;
  int m_nServerPort;
  SOCKET m_hSocket;
  int m_nState;
  CVeltraMutex m_csSocket;
  int m_nProxyKind;
  std::string m_strProxyAddr;
  int m_nProxyPort;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  int m_nHasCredentials;
  std::chrono::steady_clock::time_point m_handshakeDeadline;
};
