// Sockets with their network events delivered through the thread's queue.
//
// One watcher thread polls every selected socket of the process and posts
// WM_SOCKET_NOTIFY (wParam the socket, lParam event and error) to the
// hidden notification window of the thread that owns the socket. An event
// is posted once and then stays disabled until the call that re-enables it
// (Receive for FD_READ, a Send that would block for FD_WRITE, Accept for
// FD_ACCEPT), so a socket never floods its thread with messages.
#include <afxsock.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)
IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)
IMPLEMENT_DYNAMIC(CSocketFile, CFile)

namespace {

enum Phase { kIdle, kConnecting, kConnected, kListening, kDead };

int lastWsaError() { return WSAGetLastError(); }

// A socket number is reused by the system as soon as it is closed, while
// notifications posted for the closed socket may still wait in the queue
// (or in the auxiliary queue of a blocking call). Each socket the watcher
// takes on gets a generation of its own, carried in the upper half of the
// notification's lParam, above the event and error that WinSock puts in
// its lower 32 bits; a notification of an earlier generation is dropped.
static_assert(sizeof(LPARAM) >= 8, "the generation travels above the select reply");

LPARAM taggedReply(int event, int error, unsigned gen) {
  return (LPARAM)(((uint64_t)gen << 32) | (DWORD)WSAMAKESELECTREPLY(event, error));
}
unsigned replyGeneration(LPARAM lp) { return (unsigned)((uint64_t)lp >> 32); }
// The reply as WinSock posts it: the LONG of WSAMAKESELECTREPLY.
LPARAM plainReply(LPARAM lp) { return (LPARAM)(LONG)(DWORD)(uint64_t)lp; }

// ---- the watcher ----
struct Watch {
  HWND wnd = nullptr;
  long selected = 0;  // what AsyncSelect asked for
  int armed = 0;      // what may be posted now
  int pending = 0;    // posted and not yet taken from the queue
  int phase = kIdle;
  bool stream = true;
  bool hup = false;          // the peer has closed or the connection broke
  bool closePosted = false;  // FD_CLOSE goes out once
  unsigned gen = 0;
};

class Watcher {
 public:
  static Watcher& get() {
    static Watcher* w = new Watcher;  // lives as long as the process
    return *w;
  }

  void add(SOCKET s, HWND wnd, long events, int phase, bool stream) {
    std::lock_guard<std::mutex> g(m_);
    Watch& w = map_[s];
    w = Watch{};
    w.wnd = wnd;
    w.selected = events;
    w.armed = (int)events;
    w.phase = phase;
    w.stream = stream;
    if (++gen_ == 0) ++gen_;  // 0 marks a notification that carries none
    w.gen = gen_;
    wake();
  }
  void remove(SOCKET s) {
    std::lock_guard<std::mutex> g(m_);
    map_.erase(s);
    wake();
  }
  // A new selection re-enables every event it names.
  void select(SOCKET s, HWND wnd, long events) {
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    if (it == map_.end()) return;
    it->second.wnd = wnd;
    it->second.selected = events;
    it->second.armed = (int)events;
    wake();
  }
  void setPhase(SOCKET s, int phase) {
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    if (it == map_.end()) return;
    it->second.phase = phase;
    wake();
  }
  void rearm(SOCKET s, int events) {
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    if (it == map_.end()) return;
    int add = events & (int)it->second.selected & ~it->second.armed;
    if (!add) return;
    it->second.armed |= add;
    wake();
  }
  int phase(SOCKET s) {
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    return it == map_.end() ? kIdle : it->second.phase;
  }
  // A notification taken from the queue: TRUE when it is the one posted
  // for the socket as it is now (a socket closed and its number reused
  // leaves stale messages behind, which are dropped).
  bool take(SOCKET s, LPARAM lp) {
    int event = WSAGETSELECTEVENT(lp);
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    if (it == map_.end() || it->second.gen != replyGeneration(lp) || !(it->second.pending & event)) return false;
    it->second.pending &= ~event;
    return true;
  }
  // TRUE while the socket of that generation is still the one of its number.
  bool current(SOCKET s, unsigned gen) {
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    return it != map_.end() && it->second.gen == gen;
  }

 private:
  Watcher() {
    efd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::thread([this] { run(); }).detach();
  }
  void wake() {
    uint64_t one = 1;
    ssize_t r = write(efd_, &one, sizeof one);
    (void)r;
  }
  void post(SOCKET s, Watch& w, int event, int error) {
    w.pending |= event;
    ::PostMessage(w.wnd, WM_SOCKET_NOTIFY, (WPARAM)s, taggedReply(event, error, w.gen));
  }
  static int available(SOCKET s) {
    int n = 0;
    if (ioctl((int)s, FIONREAD, &n) != 0) return 0;
    return n;
  }
  // TRUE when the peer's end is all that is left to read (not merely data
  // that another thread has just read away).
  static bool atEnd(SOCKET s) {
    char c;
    return recv((int)s, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  static int socketError(SOCKET s) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt((int)s, SOL_SOCKET, SO_ERROR, &err, &len);
    return err;
  }

  // A connection whose peer has gone: the rest of the data is announced
  // first, FD_CLOSE when it has been read.
  void afterHangUp(SOCKET s, Watch& w) {
    int avail = available(s);
    if (w.armed & FD_READ) {
      w.armed &= ~FD_READ;
      if (avail > 0) post(s, w, FD_READ, 0);
    }
    w.armed &= ~(FD_WRITE | FD_OOB);
    if (!w.closePosted && (avail == 0 || !(w.selected & FD_READ))) {
      w.closePosted = true;
      if (w.selected & FD_CLOSE) post(s, w, FD_CLOSE, 0);
    }
  }

  void run() {
    std::vector<pollfd> fds;
    std::vector<std::pair<SOCKET, unsigned>> who;
    for (;;) {
      fds.clear();
      who.clear();
      fds.push_back({efd_, POLLIN, 0});
      who.push_back({INVALID_SOCKET, 0});
      {
        std::lock_guard<std::mutex> g(m_);
        for (auto& [s, w] : map_) {
          short ev = 0;
          switch (w.phase) {
            case kConnecting:
              ev = POLLOUT;
              break;
            case kListening:
              if (w.armed & FD_ACCEPT) ev = POLLIN;
              break;
            case kConnected:
              if (w.hup) {
                afterHangUp(s, w);
                break;
              }
              if (w.armed & FD_READ) ev |= POLLIN;
              if (w.armed & FD_OOB) ev |= POLLPRI;
              if (w.armed & FD_WRITE) ev |= POLLOUT;
              if (w.stream) ev |= POLLRDHUP;
              break;
            case kIdle:
              // datagram sockets need no connection
              if (!w.stream) {
                if (w.armed & FD_READ) ev |= POLLIN;
                if (w.armed & FD_WRITE) ev |= POLLOUT;
              }
              break;
            default:
              break;
          }
          if (ev) {
            fds.push_back({(int)s, ev, 0});
            who.push_back({s, w.gen});
          }
        }
      }
      int n = poll(fds.data(), fds.size(), -1);
      if (n < 0) {
        if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (fds[0].revents) {
        uint64_t v;
        while (read(efd_, &v, sizeof v) > 0) {
        }
      }
      std::lock_guard<std::mutex> g(m_);
      for (size_t i = 1; i < fds.size(); i++) {
        short re = fds[i].revents;
        if (!re) continue;
        SOCKET s = who[i].first;
        auto it = map_.find(s);
        if (it == map_.end() || it->second.gen != who[i].second) continue;
        handle(s, it->second, re);
      }
    }
  }

  void handle(SOCKET s, Watch& w, short re) {
    if (w.phase == kConnecting) {
      int err = socketError(s);
      w.phase = err ? kDead : kConnected;
      if (w.selected & FD_CONNECT) post(s, w, FD_CONNECT, platform::ErrnoToWsaError(err));
      return;
    }
    if (w.phase == kListening) {
      if ((re & POLLIN) && (w.armed & FD_ACCEPT)) {
        w.armed &= ~FD_ACCEPT;
        post(s, w, FD_ACCEPT, 0);
      }
      return;
    }
    if (!w.stream) {
      if (re & POLLERR) socketError(s);  // clears a pending error (a refused datagram)
      if ((re & POLLIN) && (w.armed & FD_READ)) {
        w.armed &= ~FD_READ;
        post(s, w, FD_READ, 0);
      }
      if ((re & POLLOUT) && (w.armed & FD_WRITE)) {
        w.armed &= ~FD_WRITE;
        post(s, w, FD_WRITE, 0);
      }
      return;
    }
    if (re & (POLLERR | POLLHUP | POLLRDHUP)) {
      w.hup = true;
      int err = (re & POLLERR) ? socketError(s) : 0;
      if (err) {
        // a broken connection reports at once, whatever was left unread
        w.armed = 0;
        w.closePosted = true;
        if (w.selected & FD_CLOSE) post(s, w, FD_CLOSE, platform::ErrnoToWsaError(err));
        return;
      }
    }
    if ((re & POLLIN) && (w.armed & FD_READ)) {
      if (available(s) > 0) {
        w.armed &= ~FD_READ;
        post(s, w, FD_READ, 0);
      } else if (atEnd(s)) {
        w.hup = true;  // readable with nothing to read: the end of the stream
      }
      // else a Receive of the owner took the data meanwhile: FD_READ stays
      // armed for what comes next
    }
    if ((re & POLLPRI) && (w.armed & FD_OOB)) {
      w.armed &= ~FD_OOB;
      post(s, w, FD_OOB, 0);
    }
    if ((re & POLLOUT) && (w.armed & FD_WRITE) && !w.hup) {
      w.armed &= ~FD_WRITE;
      post(s, w, FD_WRITE, 0);
    }
    if (w.hup) afterHangUp(s, w);
  }

  std::mutex m_;
  std::map<SOCKET, Watch> map_;
  unsigned gen_ = 0;
  int efd_ = -1;
};

// ---- per-thread state ----
LRESULT CALLBACK socketWndProc(HWND, UINT, WPARAM, LPARAM);

struct ThreadSockets {
  HWND wnd = nullptr;
  std::map<SOCKET, CAsyncSocket*> map;
  std::deque<MSG> aux;  // notifications held back while a call blocked
  int auxDepth = 0;
  HWND window() {
    if (!wnd) {
      static const char* cls = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = socketWndProc;
        wc.lpszClassName = "AfxSocketNotificationSink";
        RegisterClass(&wc);
        return "AfxSocketNotificationSink";
      }();
      wnd = CreateWindowEx(0, cls, "Socket Notification Sink", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
    }
    return wnd;
  }
};
thread_local ThreadSockets t_sockets;

LRESULT CALLBACK socketWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SOCKET_NOTIFY) {
    if (wp || lp) {
      if (!Watcher::get().take((SOCKET)wp, lp)) return 0;
      CSocket::AuxQueueAdd(msg, wp, lp);
    }
    CSocket::ProcessAuxQueue();
    return 0;
  }
  if (msg == WM_SOCKET_DEAD) return 0;
  return DefWindowProc(h, msg, wp, lp);
}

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

int failWith(int err) {
  WSASetLastError(err);
  return SOCKET_ERROR;
}
int failErrno() { return failWith(platform::ErrnoToWsaError(errno)); }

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
  t_sockets.window();
  return TRUE;
}

// ---- CAsyncSocket ----
CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

CAsyncSocket::~CAsyncSocket() {
  if (m_hSocket != INVALID_SOCKET) Close();
}

void CAsyncSocket::AttachHandle(SOCKET hSocket, long lEvent, int phase) {
  m_hSocket = hSocket;
  t_sockets.map[hSocket] = this;
  m_lEvent = lEvent;
  // an asynchronous socket never blocks
  int fl = fcntl((int)hSocket, F_GETFL);
  if (fl >= 0) fcntl((int)hSocket, F_SETFL, fl | O_NONBLOCK);
  Watcher::get().add(hSocket, t_sockets.window(), lEvent, phase, isStream(hSocket));
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent) {
  if (hSocket == INVALID_SOCKET) return FALSE;
  int phase = kIdle;
  if (isStream(hSocket)) {
    int acc = 0;
    socklen_t len = sizeof acc;
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    if (getsockopt((int)hSocket, SOL_SOCKET, SO_ACCEPTCONN, &acc, &len) == 0 && acc) phase = kListening;
    else if (getpeername((int)hSocket, (sockaddr*)&peer, &plen) == 0) phase = kConnected;
  }
  AttachHandle(hSocket, lEvent, phase);
  return TRUE;
}

SOCKET CAsyncSocket::Detach() {
  SOCKET s = m_hSocket;
  if (s != INVALID_SOCKET) {
    Watcher::get().remove(s);
    auto it = t_sockets.map.find(s);
    if (it != t_sockets.map.end() && it->second == this) t_sockets.map.erase(it);
    // what was held back for it must not reach a later socket of that number
    auto& aux = t_sockets.aux;
    aux.erase(std::remove_if(aux.begin(), aux.end(), [s](const MSG& m) { return (SOCKET)m.wParam == s; }), aux.end());
  }
  m_hSocket = INVALID_SOCKET;
  return s;
}

CAsyncSocket* PASCAL CAsyncSocket::LookupHandle(SOCKET hSocket, BOOL bDead) {
  if (bDead) return nullptr;  // sockets leave the map as they close
  auto it = t_sockets.map.find(hSocket);
  return it == t_sockets.map.end() ? nullptr : it->second;
}

CAsyncSocket* PASCAL CAsyncSocket::FromHandle(SOCKET hSocket) { return LookupHandle(hSocket, FALSE); }

BOOL CAsyncSocket::Socket(int nSocketType, long lEvent, int nProtocolType, int nAddressFormat) {
  int s = socket(nAddressFormat, nSocketType | SOCK_CLOEXEC, nProtocolType);
  if (s < 0) {
    failErrno();
    return FALSE;
  }
  AttachHandle((SOCKET)s, lEvent, kIdle);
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
  int err = GetLastError();
  Close();
  WSASetLastError(err);
  return FALSE;
}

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

BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
  int r = connect((int)m_hSocket, lpSockAddr, (socklen_t)nSockAddrLen);
  if (r != 0 && errno != EINPROGRESS) {
    failErrno();
    return FALSE;
  }
  if (!isStream(m_hSocket)) return TRUE;  // a datagram socket only keeps the peer
  // A non-blocking connect always reports WSAEWOULDBLOCK and its outcome
  // as FD_CONNECT, even when it completed at once.
  Watcher::get().setPhase(m_hSocket, kConnecting);
  WSASetLastError(WSAEWOULDBLOCK);
  return FALSE;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
  if (listen((int)m_hSocket, nConnectionBacklog) != 0) {
    failErrno();
    return FALSE;
  }
  Watcher::get().setPhase(m_hSocket, kListening);
  return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  socklen_t len = lpSockAddrLen ? (socklen_t)*lpSockAddrLen : 0;
  int s = accept4((int)m_hSocket, lpSockAddr, lpSockAddrLen ? &len : nullptr, SOCK_CLOEXEC);
  int err = errno;
  Watcher::get().rearm(m_hSocket, FD_ACCEPT);
  if (s < 0) {
    failWith(platform::ErrnoToWsaError(err));
    return FALSE;
  }
  if (lpSockAddrLen) *lpSockAddrLen = (int)len;
  // the new socket takes over the events selected for the listening one
  rConnectedSocket.AttachHandle((SOCKET)s, m_lEvent, kConnected);
  return TRUE;
}

void CAsyncSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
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

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
  int flags = 0;
  if (nFlags & MSG_PEEK) flags |= MSG_PEEK;
  if (nFlags & MSG_OOB) flags |= MSG_OOB;
  ssize_t r = recv((int)m_hSocket, lpBuf, (size_t)nBufLen, flags);
  int err = errno;
  Watcher::get().rearm(m_hSocket, (nFlags & MSG_OOB) ? FD_OOB : FD_READ);
  if (r < 0) return failWith(err == EAGAIN || err == EWOULDBLOCK ? WSAEWOULDBLOCK : platform::ErrnoToWsaError(err));
  return (int)r;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
  int flags = MSG_NOSIGNAL;
  if (nFlags & MSG_OOB) flags |= MSG_OOB;
  if (nFlags & MSG_DONTROUTE) flags |= MSG_DONTROUTE;
  ssize_t r = send((int)m_hSocket, lpBuf, (size_t)nBufLen, flags);
  if (r < 0) {
    int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      Watcher::get().rearm(m_hSocket, FD_WRITE);
      return failWith(WSAEWOULDBLOCK);
    }
    // Linux says EPIPE for a stream that never connected
    if (err == ENOTCONN || (err == EPIPE && Watcher::get().phase(m_hSocket) == kIdle)) return failWith(WSAENOTCONN);
    return failWith(platform::ErrnoToWsaError(err));
  }
  return (int)r;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags) {
  SOCKADDR_IN a{};
  int len = sizeof a;
  int r = ReceiveFromHelper(lpBuf, nBufLen, (SOCKADDR*)&a, &len, nFlags);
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
  Watcher::get().rearm(m_hSocket, FD_READ);
  if (r < 0) return failWith(err == EAGAIN || err == EWOULDBLOCK ? WSAEWOULDBLOCK : platform::ErrnoToWsaError(err));
  if (lpSockAddrLen) *lpSockAddrLen = (int)len;
  return (int)r;
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCSTR lpszHostAddress, int nFlags) {
  SOCKADDR_IN a;
  if (!fillAddress(a, lpszHostAddress, nHostPort, false)) {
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
      Watcher::get().rearm(m_hSocket, FD_WRITE);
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
  m_lEvent = lEvent;
  Watcher::get().select(m_hSocket, t_sockets.window(), lEvent);
  return TRUE;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument) {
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

void PASCAL CAsyncSocket::DoCallBack(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 && lParam == 0) return;
  CAsyncSocket* p = LookupHandle((SOCKET)wParam);
  if (!p) return;
  int err = WSAGETSELECTERROR(lParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ: {
      // a read announced earlier may have been taken by a Receive since
      DWORD n = 0;
      if (!p->IOCtl(WINSOCK_FIONREAD, &n)) err = lastWsaError();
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
  if (m_hSocket != INVALID_SOCKET) Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCSTR lpszSocketAddress) {
  return CAsyncSocket::Create(nSocketPort, nSocketType, FD_ALL_EVENTS, lpszSocketAddress);
}

BOOL CSocket::Attach(SOCKET hSocket) { return CAsyncSocket::Attach(hSocket, FD_ALL_EVENTS); }

CSocket* PASCAL CSocket::FromHandle(SOCKET hSocket) {
  CAsyncSocket* p = CAsyncSocket::FromHandle(hSocket);
  return p && p->IsKindOf(RUNTIME_CLASS(CSocket)) ? static_cast<CSocket*>(p) : nullptr;
}

void CSocket::CancelBlockingCall() {
  if (m_pbBlocking) {
    *m_pbBlocking = FALSE;
    m_pbBlocking = nullptr;
  }
}

BOOL CSocket::OnMessagePending() {
  MSG msg;
  if (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);
  return FALSE;
}

BOOL CSocket::PumpMessages(UINT uStopFlag) {
  HWND sink = t_sockets.window();
  BOOL bBlocking = TRUE;
  m_pbBlocking = &bBlocking;
  // not a time-out: it keeps OnMessagePending called while nothing arrives
  UINT_PTR timer = ::SetTimer(sink, 1, (UINT)m_nTimeOut, nullptr);
  BOOL bPeek = TRUE;
  while (bBlocking) {
    MSG msg;
    if (::PeekMessage(&msg, sink, WM_SOCKET_NOTIFY, WM_SOCKET_DEAD, PM_REMOVE)) {
      if (msg.message == WM_SOCKET_NOTIFY && (msg.wParam || msg.lParam)) {
        UINT ev = WSAGETSELECTEVENT(msg.lParam);
        if (!Watcher::get().take((SOCKET)msg.wParam, msg.lParam)) continue;
        if ((SOCKET)msg.wParam == m_hSocket) {
          if (ev == FD_CLOSE) break;  // the call returns what the closed socket gives
          if (ev == uStopFlag) {
            if (uStopFlag == FD_CONNECT) m_nConnectError = WSAGETSELECTERROR(msg.lParam);
            break;
          }
        }
        AuxQueueAdd(msg.message, msg.wParam, msg.lParam);
      }
      bPeek = TRUE;
    } else if (::PeekMessage(&msg, sink, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (msg.wParam == timer) OnMessagePending();
      bPeek = TRUE;
    } else if (bPeek && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      bPeek = OnMessagePending();
    } else if (bPeek) {
      ::WaitMessage();
    } else {
      // other messages wait that are not ours to handle: sleep briefly
      // rather than spin on them, and look again
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      bPeek = TRUE;
    }
  }
  if (timer) ::KillTimer(sink, timer);
  // what arrived for other sockets meanwhile is handled once the call is
  // over, also when it was cancelled
  ::PostMessage(sink, WM_SOCKET_NOTIFY, 0, 0);
  if (!bBlocking) {
    WSASetLastError(WSAEINTR);
    return FALSE;
  }
  m_pbBlocking = nullptr;
  return TRUE;
}

void PASCAL CSocket::AuxQueueAdd(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  t_sockets.aux.push_back(m);
}

int PASCAL CSocket::ProcessAuxQueue() {
  ThreadSockets& ts = t_sockets;
  if (ts.aux.empty() || ts.auxDepth) return 0;
  ts.auxDepth++;
  int count = 0;
  size_t left = ts.aux.size();
  std::deque<MSG> held;
  while (left-- && !ts.aux.empty()) {
    MSG m = ts.aux.front();
    ts.aux.pop_front();
    // held back for a socket that has been closed since (its number may
    // already belong to a new one)
    unsigned gen = m.message == WM_SOCKET_NOTIFY ? replyGeneration(m.lParam) : 0;
    if (gen && !Watcher::get().current((SOCKET)m.wParam, gen)) continue;
    CSocket* blocking = CSocket::FromHandle((SOCKET)m.wParam);
    if (blocking && blocking->IsBlocking()) {
      held.push_back(m);  // its call in progress comes first
      continue;
    }
    if (m.message == WM_SOCKET_NOTIFY) CAsyncSocket::DoCallBack(m.wParam, plainReply(m.lParam));
    count++;
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) ts.aux.push_front(*it);
  ts.auxDepth--;
  return count;
}

BOOL CSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
  if (m_pbBlocking) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  while (!CAsyncSocket::Accept(rConnectedSocket, lpSockAddr, lpSockAddrLen)) {
    if (GetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_ACCEPT)) return FALSE;
  }
  return TRUE;
}

void CSocket::Close() {
  if (m_hSocket != INVALID_SOCKET) {
    CancelBlockingCall();
    CAsyncSocket::Close();
  }
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
  if (m_pbBlocking) return failWith(WSAEINPROGRESS);
  int r;
  while ((r = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags)) == SOCKET_ERROR) {
    if (GetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
    if (!PumpMessages(FD_READ)) return SOCKET_ERROR;
  }
  return r;
}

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
  m_nConnectError = -1;
  if (CAsyncSocket::ConnectHelper(lpSockAddr, nSockAddrLen)) return TRUE;
  if (GetLastError() != WSAEWOULDBLOCK) return FALSE;
  while (PumpMessages(FD_CONNECT)) {
    if (m_nConnectError != -1) {
      WSASetLastError(m_nConnectError);
      return m_nConnectError == 0;
    }
  }
  return FALSE;
}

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
  m_hFile = (HANDLE)(UINT_PTR)pSocket->m_hSocket;
  m_bCloseOnDelete = FALSE;
}

CSocketFile::~CSocketFile() { m_hFile = hFileNull; }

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
  if (m_pSocket->Send(lpBuf, (int)nCount) == SOCKET_ERROR) {
    int err = CAsyncSocket::GetLastError();
    AfxThrowFileException(CFileException::genericException, err);
  }
}

void CSocketFile::Close() {
  m_hFile = hFileNull;
  m_pSocket = nullptr;
}

void CSocketFile::Abort() { Close(); }

ULONGLONG CSocketFile::GetPosition() const { AfxThrowNotSupportedException(); }
ULONGLONG CSocketFile::GetLength() const { AfxThrowNotSupportedException(); }
ULONGLONG CSocketFile::Seek(LONGLONG, UINT) { AfxThrowNotSupportedException(); }
void CSocketFile::SetLength(ULONGLONG) { AfxThrowNotSupportedException(); }
