// Sockets with their network events delivered through the thread's queue:
// the classes of this copy of the framework, over the process's watcher
// and notification windows (socket_process.cpp).
#include <afxsock.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/user_waits.h"
#include "socket_process.h"

// Wraps native sockets in objects and turns their readiness notices into handler calls.
// CAsyncSocket makes one non-blocking system call per method, translates errno into a WSA error
// and re-arms the notice it used up; DoCallBack later finds the object by its handle and calls the
// matching handler. CSocket builds blocking calls on top: it tries the base call, waits in
// PumpMessages when that would block, then tries again. Its m_pbBlocking marks a wait in progress,
// and a second blocking call during it is refused. CSocketFile puts the CFile interface over a
// CSocket it does not own.
IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)
IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)
IMPLEMENT_DYNAMIC(CSocketFile, CFile)

const char afxSockModuleTag = 0;

namespace {

int lastWsaError() { return WSAGetLastError(); }

// What this copy of the framework does for the sockets it made, whichever
// copy's window their notifications come through.
BOOL blockedHere(CAsyncSocket* p) {
  // The kind is checked before the cast, so a plain CAsyncSocket gives FALSE: it has no blocking
  // calls to wait in.
  return p->IsKindOf(RUNTIME_CLASS(CSocket)) && static_cast<CSocket*>(p)->IsBlocking();
}
// Handed over with every handle in AttachHandle. The address of the tag, not its value, identifies
// this copy, and the destructor below passes the same address.
const AfxSocketOwner kOwnerHere{&CAsyncSocket::DoCallBack, blockedHere, &afxSockModuleTag};

// Each copy asks the process's state to forget its sockets when its library
// goes, while their code is still there.
struct SockModuleRelease {
  ~SockModuleRelease() { platform_mfc_sock_forget_module(&afxSockModuleTag); }
} g_sockModuleRelease;

// Tries the host as dotted text first and asks the resolver only when that fails, taking the first
// IPv4 result. Family and port are filled in before any failure return, and SendTo relies on that
// for its broadcast case.
bool fillAddress(SOCKADDR_IN& a, LPCSTR host, UINT port, bool anyWhenNull) {
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((u_short)port);
  if (!host || !*host) {
    if (!anyWhenNull) return false;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  if (inet_pton(AF_INET, host, &a.sin_addr) == 1) return true;
  addrinfo hints{}, *res = nullptr;
  hints.ai_family = AF_INET;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return false;
  a.sin_addr = ((sockaddr_in*)res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

void addressText(const SOCKADDR_IN& a, CString& addr, UINT& port) {
  char b[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a.sin_addr, b, sizeof b);
  addr = b;
  port = ntohs(a.sin_port);
}

// Returns SOCKET_ERROR so that a caller can set the error and leave in one statement.
int failWith(int err) {
  WSASetLastError(err);
  return SOCKET_ERROR;
}
// Call it directly after the failing system call, since any call in between may overwrite errno.
int failErrno() { return failWith(platform::ErrnoToWsaError(errno)); }

// When the query fails, type stays 0 and the socket counts as not a stream.
bool isStream(SOCKET s) {
  int type = 0;
  socklen_t len = sizeof type;
  getsockopt((int)s, SOL_SOCKET, SO_TYPE, &type, &len);
  return type == SOCK_STREAM;
}

}  // namespace

BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), lpwsaData ? lpwsaData : &data) != 0) return FALSE;
  platform_mfc_sock_window();
  return TRUE;
}

// ---- CAsyncSocket ----
CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

// Inside this destructor Close is the base version. A CSocket has already closed itself in its own
// destructor, so the handle is then invalid here.
CAsyncSocket::~CAsyncSocket() {
  if (m_hSocket != INVALID_SOCKET) Close();
}

// The non-blocking mode set here is what the waits of CSocket rest on: a call with nothing to do
// must fail with EAGAIN instead of stopping the thread inside the kernel, where no message would
// be handled. Handle, events and mode are in place before the socket is registered for notices.
void CAsyncSocket::AttachHandle(SOCKET hSocket, long lEvent, int phase) {
  m_hSocket = hSocket;
  m_lEvent = lEvent;
  // an asynchronous socket never blocks
  int fl = fcntl((int)hSocket, F_GETFL);
  if (fl >= 0) fcntl((int)hSocket, F_SETFL, fl | O_NONBLOCK);
  platform_mfc_sock_attach(hSocket, this, &kOwnerHere, lEvent, phase, isStream(hSocket));
}

// Works out from the kernel how far a foreign handle has got: a listening stream, a stream with a
// peer, or idle for the rest. A datagram socket stays idle even when it has a peer.
BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent) {
  if (hSocket == INVALID_SOCKET) return FALSE;
  int phase = kSockIdle;
  if (isStream(hSocket)) {
    int acc = 0;
    socklen_t len = sizeof acc;
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    if (getsockopt((int)hSocket, SOL_SOCKET, SO_ACCEPTCONN, &acc, &len) == 0 && acc) phase = kSockListening;
    else if (getpeername((int)hSocket, (sockaddr*)&peer, &plen) == 0) phase = kSockConnected;
  }
  AttachHandle(hSocket, lEvent, phase);
  return TRUE;
}

// Gives the handle back to the caller, who must close it from now on. The registration is removed
// while the handle is still known.
SOCKET CAsyncSocket::Detach() {
  SOCKET s = m_hSocket;
  if (s != INVALID_SOCKET) {
    platform_mfc_sock_detach(s, this);
  }
  m_hSocket = INVALID_SOCKET;
  return s;
}

CAsyncSocket* PASCAL CAsyncSocket::LookupHandle(SOCKET hSocket, BOOL bDead) {
  if (bDead) return nullptr;  // sockets leave the map as they close
  return platform_mfc_sock_lookup(hSocket);
}

CAsyncSocket* PASCAL CAsyncSocket::FromHandle(SOCKET hSocket) { return LookupHandle(hSocket, FALSE); }

BOOL CAsyncSocket::Socket(int nSocketType, long lEvent, int nProtocolType, int nAddressFormat) {
  // SOCK_CLOEXEC keeps the descriptor from being inherited by programs this process executes.
  int s = socket(nAddressFormat, nSocketType | SOCK_CLOEXEC, nProtocolType);
  if (s < 0) {
    failErrno();
    return FALSE;
  }
  AttachHandle((SOCKET)s, lEvent, kSockIdle);
  return TRUE;
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCSTR lpszSocketAddress) {
  if (!Socket(nSocketType, lEvent)) return FALSE;
  if (nSocketType == SOCK_STREAM) {
    // Windows binds again to a port whose old connections linger in
    // TIME_WAIT; Linux needs the option for that (and still refuses a
    // second listener, as Windows does without SO_REUSEADDR).
    int on = 1;
    setsockopt((int)m_hSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (Bind(nSocketPort, lpszSocketAddress)) return TRUE;
  // Saved first because Close makes further calls that may replace the error, and the caller
  // should see why the bind failed.
  int err = GetLastError();
  Close();
  WSASetLastError(err);
  return FALSE;
}

// A null or empty address binds to all local interfaces, unlike Connect, which refuses it.
BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCSTR lpszSocketAddress) {
  SOCKADDR_IN a;
  if (!fillAddress(a, lpszSocketAddress, nSocketPort, true)) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  return Bind((SOCKADDR*)&a, sizeof a);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
  if (bind((int)m_hSocket, lpSockAddr, (socklen_t)nSockAddrLen) != 0) {
    failErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort) {
  SOCKADDR_IN a;
  if (!fillAddress(a, lpszHostAddress, nHostPort, false)) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  return Connect((SOCKADDR*)&a, sizeof a);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
  return ConnectHelper(lpSockAddr, nSockAddrLen);
}

// For a stream, FALSE with WSAEWOULDBLOCK is the normal result and means the connect is under way;
// other errors are real failures. CSocket replaces this helper to wait for the outcome, so both
// Connect overloads gain that.
BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
  int r = connect((int)m_hSocket, lpSockAddr, (socklen_t)nSockAddrLen);
  if (r != 0 && errno != EINPROGRESS) {
    failErrno();
    return FALSE;
  }
  if (!isStream(m_hSocket)) return TRUE;  // a datagram socket only keeps the peer
  // A non-blocking connect always reports WSAEWOULDBLOCK and its outcome
  // as FD_CONNECT, even when it completed at once.
  platform_mfc_sock_set_phase(m_hSocket, kSockConnecting);
  WSASetLastError(WSAEWOULDBLOCK);
  return FALSE;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
  if (listen((int)m_hSocket, nConnectionBacklog) != 0) {
    failErrno();
    return FALSE;
  }
  // The phase changes only after listen has succeeded, so a refused call leaves it as it was.
  platform_mfc_sock_set_phase(m_hSocket, kSockListening);
  return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  socklen_t len = lpSockAddrLen ? (socklen_t)*lpSockAddrLen : 0;
  int s = accept4((int)m_hSocket, lpSockAddr, lpSockAddrLen ? &len : nullptr, SOCK_CLOEXEC);
  // Kept because the re-arm below may itself change errno.
  int err = errno;
  // Done after success and failure alike, so that the next waiting connection is announced too.
  platform_mfc_sock_rearm(m_hSocket, FD_ACCEPT);
  if (s < 0) {
    failWith(platform::ErrnoToWsaError(err));
    return FALSE;
  }
  if (lpSockAddrLen) *lpSockAddrLen = (int)len;
  // the new socket takes over the events selected for the listening one
  rConnectedSocket.AttachHandle((SOCKET)s, m_lEvent, kSockConnected);
  return TRUE;
}

void CAsyncSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
  // Detaching comes before closing: once closed, the descriptor number can be given to a new
  // socket, and a registration left behind would then refer to the wrong one. Detach also
  // invalidates m_hSocket, so a second Close does nothing.
  SOCKET s = Detach();
  closesocket(s);
}

BOOL CAsyncSocket::ShutDown(int nHow) {
  if (shutdown((int)m_hSocket, nHow) != 0) {
    failErrno();
    return FALSE;
  }
  return TRUE;
}

// Only the peek and out-of-band flags are passed on. On a stream a result of 0 means that the peer
// has finished sending, not that nothing has arrived; the latter is SOCKET_ERROR with
// WSAEWOULDBLOCK.
int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
  int flags = 0;
  if (nFlags & MSG_PEEK) flags |= MSG_PEEK;
  if (nFlags & MSG_OOB) flags |= MSG_OOB;
  ssize_t r = recv((int)m_hSocket, lpBuf, (size_t)nBufLen, flags);
  int err = errno;
  platform_mfc_sock_rearm(m_hSocket, (nFlags & MSG_OOB) ? FD_OOB : FD_READ);
  if (r < 0) return failWith(err == EAGAIN || err == EWOULDBLOCK ? WSAEWOULDBLOCK : platform::ErrnoToWsaError(err));
  return (int)r;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
  // Without MSG_NOSIGNAL, writing to a stream whose peer has gone would raise SIGPIPE, which ends
  // the process by default.
  int flags = MSG_NOSIGNAL;
  if (nFlags & MSG_OOB) flags |= MSG_OOB;
  if (nFlags & MSG_DONTROUTE) flags |= MSG_DONTROUTE;
  ssize_t r = send((int)m_hSocket, lpBuf, (size_t)nBufLen, flags);
  if (r < 0) {
    int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      // The write notice is re-armed only when the send buffer was full; a send that succeeds,
      // even in part, asks for none.
      platform_mfc_sock_rearm(m_hSocket, FD_WRITE);
      return failWith(WSAEWOULDBLOCK);
    }
    // Linux says EPIPE for a stream that never connected
    if (err == ENOTCONN || (err == EPIPE && platform_mfc_sock_phase(m_hSocket) == kSockIdle))
      return failWith(WSAENOTCONN);
    return failWith(platform::ErrnoToWsaError(err));
  }
  return (int)r;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags) {
  SOCKADDR_IN a{};
  int len = sizeof a;
  int r = ReceiveFromHelper(lpBuf, nBufLen, (SOCKADDR*)&a, &len, nFlags);
  // The caller's address and port are left untouched when the receive fails.
  if (r != SOCKET_ERROR) addressText(a, rSocketAddress, rSocketPort);
  return r;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags) {
  return ReceiveFromHelper(lpBuf, nBufLen, lpSockAddr, lpSockAddrLen, nFlags);
}

int CAsyncSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags) {
  socklen_t len = lpSockAddrLen ? (socklen_t)*lpSockAddrLen : 0;
  ssize_t r = recvfrom((int)m_hSocket, lpBuf, (size_t)nBufLen, nFlags & (MSG_PEEK | MSG_OOB), lpSockAddr,
                       lpSockAddrLen ? &len : nullptr);
  int err = errno;
  platform_mfc_sock_rearm(m_hSocket, FD_READ);
  if (r < 0) return failWith(err == EAGAIN || err == EWOULDBLOCK ? WSAEWOULDBLOCK : platform::ErrnoToWsaError(err));
  // Written only on success, so the loop in CSocket::ReceiveFromHelper can pass the same capacity
  // again on each try.
  if (lpSockAddrLen) *lpSockAddrLen = (int)len;
  return (int)r;
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCSTR lpszHostAddress, int nFlags) {
  SOCKADDR_IN a;
  if (!fillAddress(a, lpszHostAddress, nHostPort, false)) {
    // A name that was given but not resolved is an error; only a null or empty one goes on to
    // broadcast. The socket needs SO_BROADCAST set for that, or the system refuses the send.
    if (lpszHostAddress && *lpszHostAddress) return failWith(WSAEINVAL);
    a.sin_addr.s_addr = htonl(INADDR_BROADCAST);  // no address: the broadcast address
  }
  return SendToHelper(lpBuf, nBufLen, (SOCKADDR*)&a, sizeof a, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags) {
  return SendToHelper(lpBuf, nBufLen, lpSockAddr, nSockAddrLen, nFlags);
}

int CAsyncSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
                               int nFlags) {
  ssize_t r = sendto((int)m_hSocket, lpBuf, (size_t)nBufLen, MSG_NOSIGNAL | (nFlags & (MSG_OOB | MSG_DONTROUTE)),
                     lpSockAddr, (socklen_t)nSockAddrLen);
  if (r < 0) {
    int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      platform_mfc_sock_rearm(m_hSocket, FD_WRITE);
      return failWith(WSAEWOULDBLOCK);
    }
    return failWith(platform::ErrnoToWsaError(err));
  }
  return (int)r;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent) {
  if (m_hSocket == INVALID_SOCKET) {
    WSASetLastError(WSAENOTSOCK);
    return FALSE;
  }
  // Remembered as well as passed on, because Accept gives m_lEvent to the sockets it makes.
  m_lEvent = lEvent;
  platform_mfc_sock_select(m_hSocket, lEvent);
  return TRUE;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument) {
  // Works on a copy, so the caller's value changes only when the call succeeds.
  ULONG v = lpArgument ? *lpArgument : 0;
  if (ioctlsocket(m_hSocket, lCommand, &v) != 0) {
    failErrno();
    return FALSE;
  }
  if (lpArgument) *lpArgument = (DWORD)v;
  return TRUE;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort) {
  SOCKADDR_IN a{};
  int len = sizeof a;
  if (!GetPeerName((SOCKADDR*)&a, &len)) return FALSE;
  addressText(a, rPeerAddress, rPeerPort);
  return TRUE;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  // The length is the buffer's capacity on entry and the address's size on return, so the pointer
  // must not be null.
  socklen_t len = (socklen_t)*lpSockAddrLen;
  if (getpeername((int)m_hSocket, lpSockAddr, &len) != 0) {
    failErrno();
    return FALSE;
  }
  *lpSockAddrLen = (int)len;
  return TRUE;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort) {
  SOCKADDR_IN a{};
  int len = sizeof a;
  if (!GetSockName((SOCKADDR*)&a, &len)) return FALSE;
  addressText(a, rSocketAddress, rSocketPort);
  return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  socklen_t len = (socklen_t)*lpSockAddrLen;
  if (getsockname((int)m_hSocket, lpSockAddr, &len) != 0) {
    failErrno();
    return FALSE;
  }
  *lpSockAddrLen = (int)len;
  return TRUE;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel) {
  if (setsockopt((int)m_hSocket, nLevel, nOptionName, lpOptionValue, (socklen_t)nOptionLen) != 0) {
    failErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel) {
  socklen_t len = (socklen_t)*lpOptionLen;
  if (getsockopt((int)m_hSocket, nLevel, nOptionName, lpOptionValue, &len) != 0) {
    failErrno();
    return FALSE;
  }
  *lpOptionLen = (int)len;
  return TRUE;
}

// wParam is the handle; lParam holds the event in its low word and the error in its high word. For
// example 0x274D0010 is FD_CONNECT (0x10) with error 0x274D, 10061, connection refused. The pair
// 0, 0 is the wake-up posted by PumpMessages and names no socket.
void PASCAL CAsyncSocket::DoCallBack(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 && lParam == 0) return;
  CAsyncSocket* p = LookupHandle((SOCKET)wParam);
  // The socket may have been closed while its notice was still queued.
  if (!p) return;
  int err = WSAGETSELECTERROR(lParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ: {
      // a read announced earlier may have been taken by a Receive since
      DWORD n = 0;
      if (!p->IOCtl(WINSOCK_FIONREAD, &n)) err = lastWsaError();
      // A stream with 0 bytes waiting and no error has nothing to report. A datagram socket is
      // reported even so, since an empty datagram also counts 0 bytes. Nothing below reads p after
      // its handler, which may have closed or deleted it.
      if (n != 0 || err != 0 || !isStream(p->m_hSocket)) p->OnReceive(err);
      break;
    }
    case FD_WRITE:
      p->OnSend(err);
      break;
    case FD_OOB:
      p->OnOutOfBandData(err);
      break;
    case FD_ACCEPT:
      p->OnAccept(err);
      break;
    case FD_CONNECT:
      p->OnConnect(err);
      break;
    case FD_CLOSE:
      p->OnClose(err);
      break;
    default:
      break;
  }
}

// ---- CSocket ----
CSocket::CSocket() = default;

CSocket::~CSocket() {
  // Closing here still reaches CSocket::Close, which cancels a wait; in the base destructor the
  // CSocket part is already gone.
  if (m_hSocket != INVALID_SOCKET) Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCSTR lpszSocketAddress) {
  // All events are selected because the blocking calls wait for these same notices: a wait for an
  // event not selected would have nothing to end it.
  return CAsyncSocket::Create(nSocketPort, nSocketType, FD_ALL_EVENTS, lpszSocketAddress);
}

BOOL CSocket::Attach(SOCKET hSocket) { return CAsyncSocket::Attach(hSocket, FD_ALL_EVENTS); }

CSocket* PASCAL CSocket::FromHandle(SOCKET hSocket) {
  CAsyncSocket* p = CAsyncSocket::FromHandle(hSocket);
  return p && p->IsKindOf(RUNTIME_CLASS(CSocket)) ? static_cast<CSocket*>(p) : nullptr;
}

// The flag is a local variable of the PumpMessages call in progress, whose loop ends at its next
// test. Dropping the pointer at once marks the socket as free and keeps it from outliving that
// variable.
void CSocket::CancelBlockingCall() {
  if (m_pbBlocking) {
    *m_pbBlocking = FALSE;
    m_pbBlocking = nullptr;
  }
}

// Paints one window per call so that the screen keeps up during a wait. FALSE tells PumpMessages
// that there is no more to do and it may sleep; an override that returns TRUE is called again
// while messages wait.
BOOL CSocket::OnMessagePending() {
  MSG msg;
  if (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);
  return FALSE;
}

// Waits until uStopFlag or FD_CLOSE arrives for this socket. TRUE means only that the call is
// worth trying again, not that it will succeed; FALSE means that the wait was cancelled, with
// WSAEINTR set. The notice that ends the wait is consumed here, while other notices taken
// meanwhile are held for later.
BOOL CSocket::PumpMessages(UINT uStopFlag) {
  HWND sink = platform_mfc_sock_window();
  BOOL bBlocking = TRUE;
  m_pbBlocking = &bBlocking;
  // not a time-out: it keeps OnMessagePending called while nothing arrives
  UINT_PTR timer = ::SetTimer(sink, 1, (UINT)m_nTimeOut, nullptr);
  BOOL bPeek = TRUE;
  while (bBlocking) {
    // what comes from here on ends the wait below
    const int mark = platform::ui::QueueMark();
    // The mark is taken before the queue is looked at; taken after, a message arriving between the
    // look and the sleep could be missed.
    MSG msg;
    // Only the socket messages of the notification window are removed. An empty wake-up left by an
    // earlier wait is dropped, as the one posted at the end takes its place.
    if (::PeekMessage(&msg, sink, WM_SOCKET_NOTIFY, WM_SOCKET_DEAD, PM_REMOVE)) {
      if (msg.message == WM_SOCKET_NOTIFY && (msg.wParam || msg.lParam)) {
        UINT ev = WSAGETSELECTEVENT(msg.lParam);
        if (!platform_mfc_sock_take((SOCKET)msg.wParam, msg.lParam)) continue;
        if ((SOCKET)msg.wParam == m_hSocket) {
          // Tested before the stop flag, so a closing peer ends any wait; otherwise a Receive
          // could wait for data that never comes.
          if (ev == FD_CLOSE) break;  // the call returns what the closed socket gives
          if (ev == uStopFlag) {
            if (uStopFlag == FD_CONNECT) m_nConnectError = WSAGETSELECTERROR(msg.lParam);
            break;
          }
        }
        // Reached by notices for other sockets and by other events of this one. Calling their
        // handlers here would run them in the middle of the blocking call.
        AuxQueueAdd(msg.message, msg.wParam, msg.lParam);
      }
      bPeek = TRUE;
    } else if (::PeekMessage(&msg, sink, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (msg.wParam == timer) OnMessagePending();
      bPeek = TRUE;
    } else if (bPeek && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The message is only looked at and stays queued for the program's own loop, apart from what
      // OnMessagePending takes out.
      bPeek = OnMessagePending();
    } else if (bPeek) {
      ::WaitMessage();
    } else {
      // other messages wait that are not ours to handle: asleep until
      // something comes (a notice of ours, the timer, or anything that
      // OnMessagePending may want), then a look again
      platform::ui::WaitForQueueChange(mark);
      bPeek = TRUE;
    }
  }
  if (timer) ::KillTimer(sink, timer);
  // what arrived for other sockets meanwhile is handled once the call is
  // over, also when it was cancelled
  ::PostMessage(sink, WM_SOCKET_NOTIFY, 0, 0);
  // CancelBlockingCall has already cleared m_pbBlocking, so this path uses no member of the
  // socket.
  if (!bBlocking) {
    WSASetLastError(WSAEINTR);
    return FALSE;
  }
  m_pbBlocking = nullptr;
  return TRUE;
}

void PASCAL CSocket::AuxQueueAdd(UINT message, WPARAM wParam, LPARAM lParam) {
  platform_mfc_sock_hold(message, wParam, lParam);
}

int PASCAL CSocket::ProcessAuxQueue() { return platform_mfc_sock_handle_held(); }

BOOL CSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  if (m_pbBlocking) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  // Tried in a loop because a notice is no promise: the connection may be gone by the time it is
  // accepted. A cancelled wait leaves WSAEINTR as the error.
  while (!CAsyncSocket::Accept(rConnectedSocket, lpSockAddr, lpSockAddrLen)) {
    if (GetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_ACCEPT)) return FALSE;
  }
  return TRUE;
}

void CSocket::Close() {
  if (m_hSocket != INVALID_SOCKET) {
    // The wait is cancelled first, so a PumpMessages further up the stack returns FALSE and its
    // caller does not try again on the closed handle.
    CancelBlockingCall();
    CAsyncSocket::Close();
  }
}

// Waits only until something can be read, then returns what one call gave, which may be less than
// nBufLen, or 0 once the peer has finished sending.
int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
  if (m_pbBlocking) return failWith(WSAEINPROGRESS);
  int r;
  while ((r = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags)) == SOCKET_ERROR) {
    if (GetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
    if (!PumpMessages(FD_READ)) return SOCKET_ERROR;
  }
  return r;
}

// Returns only when the whole buffer has been taken or an error occurs. With 10000 bytes of which
// the first chunk takes 6000, left becomes 4000 and p moves on by 6000; the next SendChunk waits
// for room if need be, and the result is 10000. An empty buffer makes no system call and gives 0.
int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
  if (m_pbBlocking) return failWith(WSAEINPROGRESS);
  const BYTE* p = static_cast<const BYTE*>(lpBuf);
  int left = nBufLen;
  while (left > 0) {
    int n = SendChunk(p, left, nFlags);
    if (n == SOCKET_ERROR) return SOCKET_ERROR;
    left -= n;
    p += n;
  }
  return nBufLen - left;
}

// Waits until the socket takes at least part of the buffer and returns how much; the loop in Send
// deals with the rest.
int CSocket::SendChunk(const void* lpBuf, int nBufLen, int nFlags) {
  int r;
  while ((r = CAsyncSocket::Send(lpBuf, nBufLen, nFlags)) == SOCKET_ERROR) {
    if (GetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
    if (!PumpMessages(FD_WRITE)) return SOCKET_ERROR;
  }
  return r;
}

BOOL CSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
  if (m_pbBlocking) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  // -1 stands for no outcome yet, since 0 is a real one: connected.
  m_nConnectError = -1;
  if (CAsyncSocket::ConnectHelper(lpSockAddr, nSockAddrLen)) return TRUE;
  if (GetLastError() != WSAEWOULDBLOCK) return FALSE;
  while (PumpMessages(FD_CONNECT)) {
    // FD_CLOSE also ends the pump but sets no outcome, so the wait then starts again. An outcome
    // of 0 gives TRUE; 10061 becomes the last error and gives FALSE.
    if (m_nConnectError != -1) {
      WSASetLastError(m_nConnectError);
      return m_nConnectError == 0;
    }
  }
  return FALSE;
}

// Both ReceiveFrom overloads of the base class come through this helper, so waiting here makes
// both of them block.
int CSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags) {
  if (m_pbBlocking) return failWith(WSAEINPROGRESS);
  int r;
  while ((r = CAsyncSocket::ReceiveFromHelper(lpBuf, nBufLen, lpSockAddr, lpSockAddrLen, nFlags)) == SOCKET_ERROR) {
    if (GetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_READ)) return SOCKET_ERROR;
  }
  return r;
}

int CSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags) {
  if (m_pbBlocking) return failWith(WSAEINPROGRESS);
  int r;
  while ((r = CAsyncSocket::SendToHelper(lpBuf, nBufLen, lpSockAddr, nSockAddrLen, nFlags)) == SOCKET_ERROR) {
    if (GetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_WRITE)) return SOCKET_ERROR;
  }
  return r;
}

// ---- CSocketFile ----
CSocketFile::CSocketFile(CSocket* pSocket, BOOL bArchiveCompatible)
    : m_pSocket(pSocket), m_bArchiveCompatible(bArchiveCompatible) {
  // Only a copy of the handle, which still belongs to the CSocket; pSocket must not be null and
  // must outlive its use here.
  m_hFile = (HANDLE)(UINT_PTR)pSocket->m_hSocket;
  m_bCloseOnDelete = FALSE;
}

// Cleared so that the CFile destructor finds no handle to act on.
CSocketFile::~CSocketFile() { m_hFile = hFileNull; }

// With 4096 bytes asked for and 1000 arrived, an archive-compatible file returns 1000 at once;
// otherwise the loop goes on for the other 3096. A peer that has finished sending ends it early
// with a short count, not an exception.
UINT CSocketFile::Read(void* lpBuf, UINT nCount) {
  BYTE* p = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nCount) {
    int n = m_pSocket->Receive(p + done, (int)(nCount - done));
    if (n == SOCKET_ERROR) {
      int err = CAsyncSocket::GetLastError();
      AfxThrowFileException(CFileException::genericException, err);
    }
    if (n == 0) break;
    done += (UINT)n;
    if (m_bArchiveCompatible) break;  // what arrived is enough for the archive
  }
  return done;
}

void CSocketFile::Write(const void* lpBuf, UINT nCount) {
  // Send takes all the bytes or fails, so there is no short count to check.
  if (m_pSocket->Send(lpBuf, (int)nCount) == SOCKET_ERROR) {
    int err = CAsyncSocket::GetLastError();
    AfxThrowFileException(CFileException::genericException, err);
  }
}

// Lets go of the socket without closing it. Read and Write use m_pSocket unchecked and must not be
// called afterwards.
void CSocketFile::Close() {
  m_hFile = hFileNull;
  m_pSocket = nullptr;
}

void CSocketFile::Abort() { Close(); }

// A socket stream has no position or length, so these four calls throw.
ULONGLONG CSocketFile::GetPosition() const { AfxThrowNotSupportedException(); }
ULONGLONG CSocketFile::GetLength() const { AfxThrowNotSupportedException(); }
ULONGLONG CSocketFile::Seek(LONGLONG, UINT) { AfxThrowNotSupportedException(); }
void CSocketFile::SetLength(ULONGLONG) { AfxThrowNotSupportedException(); }
