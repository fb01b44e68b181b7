#pragma once
// Sockets whose network events arrive as messages through the queue of the
// thread that created them: CAsyncSocket (non-blocking, with the On*
// callbacks), CSocket (blocking calls that keep the thread's socket
// notifications and paints going while they wait) and CSocketFile for
// CArchive over a CSocket.
//
// Events follow the re-enabling rules of asynchronous selection: FD_READ is
// posted once and again only after a Receive; FD_WRITE once the socket is
// connected and again only after a Send failed with WSAEWOULDBLOCK;
// FD_ACCEPT again after each Accept; FD_CONNECT and FD_CLOSE once. A new
// AsyncSelect re-enables every event it names.
//
// The event watcher and each thread's notification window are the
// process's: the sockets that the program and the libraries it loads make
// on one thread report through one window, a blocking call holds back the
// notifications of them all, and a library that is unloaded leaves the
// others' sockets working (its own sockets still open are forgotten).
#include <winsock.h>

#include "mfc/ui/wnd.h"
#include "mfc/ui/priv.h"

#ifndef FD_READ
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#endif
#define FD_ALL_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Starts the socket support of the process (WinSock 1.1); TRUE on success.
BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData = nullptr);

class CAsyncSocket : public CObject {
  DECLARE_DYNAMIC(CAsyncSocket)
 public:
  CAsyncSocket();
  ~CAsyncSocket() override;

  SOCKET m_hSocket;
  operator SOCKET() const { return m_hSocket; }

  // Takes over a socket made elsewhere and selects lEvent for it.
  BOOL Attach(SOCKET hSocket, long lEvent = FD_ALL_EVENTS);
  SOCKET Detach();
  // The object of a socket of the calling thread, or NULL.
  static CAsyncSocket* PASCAL FromHandle(SOCKET hSocket);
  static CAsyncSocket* PASCAL LookupHandle(SOCKET hSocket, BOOL bDead = FALSE);
  static int PASCAL GetLastError() { return WSAGetLastError(); }

  // Socket, then Bind to the port (0: any) and the dotted address (NULL: any).
  BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
              LPCSTR lpszSocketAddress = nullptr);
  BOOL Socket(int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS, int nProtocolType = 0,
              int nAddressFormat = PF_INET);
  BOOL Bind(UINT nSocketPort, LPCSTR lpszSocketAddress = nullptr);
  BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  // Connect by dotted address or host name; a non-blocking connect answers
  // FALSE with WSAEWOULDBLOCK and reports its result through OnConnect.
  BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
  BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  BOOL Listen(int nConnectionBacklog = 5);
  virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr, int* lpSockAddrLen = nullptr);
  virtual void Close();
  enum { receives = 0, sends = 1, both = 2 };
  BOOL ShutDown(int nHow = sends);

  virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
  virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
  int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags = 0);
  int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags = 0);
  int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCSTR lpszHostAddress = nullptr, int nFlags = 0);
  int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags = 0);

  BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
  BOOL IOCtl(long lCommand, DWORD* lpArgument);
  BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
  BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
  BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
  BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
  BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel = SOL_SOCKET);
  BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel = SOL_SOCKET);

  // Network events, with 0 or the WinSock error of the event.
  virtual void OnReceive(int nErrorCode) {}
  virtual void OnSend(int nErrorCode) {}
  virtual void OnOutOfBandData(int nErrorCode) {}
  virtual void OnAccept(int nErrorCode) {}
  virtual void OnConnect(int nErrorCode) {}
  virtual void OnClose(int nErrorCode) {}

  // Runs the callback of one WM_SOCKET_NOTIFY (wParam socket, lParam event
  // and error) for a socket of the calling thread.
  static void PASCAL DoCallBack(WPARAM wParam, LPARAM lParam);

 protected:
  virtual BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  virtual int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags);
  virtual int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags);
  // Enters the socket in the calling thread's map and its events in the
  // event watcher.
  void AttachHandle(SOCKET hSocket, long lEvent, int phase);
  long m_lEvent = 0;

  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;
};

// A socket whose calls block, as seen by the caller, while the thread keeps
// dispatching paints and collecting the notifications of its other sockets
// (handled once the call returns). OnMessagePending is called every
// m_nTimeOut milliseconds and whenever other messages wait; it may call
// CancelBlockingCall, which ends the call with WSAEINTR.
class CSocket : public CAsyncSocket {
  DECLARE_DYNAMIC(CSocket)
 public:
  CSocket();
  ~CSocket() override;
  BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, LPCSTR lpszSocketAddress = nullptr);
  BOOL Attach(SOCKET hSocket);
  static CSocket* PASCAL FromHandle(SOCKET hSocket);
  BOOL IsBlocking() { return m_pbBlocking != nullptr; }
  void CancelBlockingCall();

  BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr, int* lpSockAddrLen = nullptr) override;
  void Close() override;
  // Waits until some data (or the end) arrives.
  int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
  // Waits until all of it went out.
  int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;

  // Called while a call waits; the default dispatches pending paints.
  // TRUE asks to be called again soon.
  virtual BOOL OnMessagePending();

  int m_nTimeOut = 2000;

  // Handles the socket notifications that arrived while calls blocked;
  // the count handled.
  static int PASCAL ProcessAuxQueue();
  static void PASCAL AuxQueueAdd(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) override;
  int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags) override;
  int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags) override;
  virtual int SendChunk(const void* lpBuf, int nBufLen, int nFlags);
  // Waits for the notification uStopFlag of this socket (or FD_CLOSE);
  // FALSE when the call was cancelled.
  virtual BOOL PumpMessages(UINT uStopFlag);

  BOOL* m_pbBlocking = nullptr;
  int m_nConnectError = -1;
};

// A file over a connected CSocket, for CArchive: Read returns what one
// Receive brings (the whole count when not archive compatible), Write sends
// everything. Errors raise CFileException with the WinSock code.
class CSocketFile : public CFile {
  DECLARE_DYNAMIC(CSocketFile)
 public:
  explicit CSocketFile(CSocket* pSocket, BOOL bArchiveCompatible = TRUE);
  ~CSocketFile() override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  void Close() override;
  void Abort() override;
  void Flush() override {}
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  void SetLength(ULONGLONG dwNewLen) override;

  CSocket* m_pSocket;
  BOOL m_bArchiveCompatible;
};
