// The sockets' state of the process (see socket_process.h).
//
// One watcher thread polls every selected socket of the process and posts
// WM_SOCKET_NOTIFY (wParam the socket, lParam event and error) to the
// notification window of the thread that owns the socket. An event is
// posted once and then stays disabled until the call that re-enables it
// (Receive for FD_READ, a Send that would block for FD_WRITE, Accept for
// FD_ACCEPT), so a socket never floods its thread with messages.
#include "socket_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct SockWatch {
  HWND wnd = nullptr;
  long selected = 0;  // what AsyncSelect asked for
  int armed = 0;      // what may be posted now
  int pending = 0;    // posted and not yet taken from the queue
  int phase = kSockIdle;
  bool stream = true;
  bool hup = false;          // the peer has closed or the connection broke
  bool closePosted = false;  // FD_CLOSE goes out once
  unsigned gen = 0;
};

class SockWatcher {
 public:
  static SockWatcher& get() {
    static SockWatcher* w = new SockWatcher;  // lives as long as the process
    return *w;
  }

  void add(SOCKET s, HWND wnd, long events, int phase, bool stream) {
    std::lock_guard<std::mutex> g(m_);
    SockWatch& w = map_[s];
    w = SockWatch{};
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
    return it == map_.end() ? kSockIdle : it->second.phase;
  }
  // A notification taken from the queue: TRUE when it is the one posted
  // for the socket as it is now (a socket closed and its number reused
  // leaves stale messages behind, which are dropped).
  bool take(SOCKET s, LPARAM lp) {
    int event = WSAGETSELECTEVENT(lp);
    std::lock_guard<std::mutex> g(m_);
    auto it = map_.find(s);
    if (it == map_.end() || it->second.gen != AfxSockReplyGeneration(lp) || !(it->second.pending & event)) return false;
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
  SockWatcher() {
    efd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::thread([this] { run(); }).detach();
  }
  void wake() {
    uint64_t one = 1;
    ssize_t r = write(efd_, &one, sizeof one);
    (void)r;
  }
  // Under the lock: the notification goes out once the lock is left.
  void post(SOCKET s, SockWatch& w, int event, int error) {
    w.pending |= event;
    outbox_.push_back({w.wnd, s, AfxSockTaggedReply(event, error, w.gen)});
  }
  // The notifications made under the lock, posted outside it. The window
  // layer may wait on the loader's lock (a thread's first lookup of a
  // window sets up its thread-local state), which a library being loaded or
  // unloaded holds while its copy of the framework asks for this lock: the
  // watcher never holds this lock while it calls the window layer.
  void postOutbox() {
    std::vector<Notification> out;
    {
      std::lock_guard<std::mutex> g(m_);
      out.swap(outbox_);
    }
    for (const Notification& n : out) ::PostMessage(n.wnd, WM_SOCKET_NOTIFY, (WPARAM)n.socket, n.reply);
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
  void afterHangUp(SOCKET s, SockWatch& w) {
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
            case kSockConnecting:
              ev = POLLOUT;
              break;
            case kSockListening:
              if (w.armed & FD_ACCEPT) ev = POLLIN;
              break;
            case kSockConnected:
              if (w.hup) {
                afterHangUp(s, w);
                break;
              }
              if (w.armed & FD_READ) ev |= POLLIN;
              if (w.armed & FD_OOB) ev |= POLLPRI;
              if (w.armed & FD_WRITE) ev |= POLLOUT;
              if (w.stream) ev |= POLLRDHUP;
              break;
            case kSockIdle:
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
      postOutbox();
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
      {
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
      postOutbox();
    }
  }

  void handle(SOCKET s, SockWatch& w, short re) {
    if (w.phase == kSockConnecting) {
      int err = socketError(s);
      w.phase = err ? kSockDead : kSockConnected;
      if (w.selected & FD_CONNECT) post(s, w, FD_CONNECT, platform::ErrnoToWsaError(err));
      return;
    }
    if (w.phase == kSockListening) {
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

  struct Notification {
    HWND wnd;
    SOCKET socket;
    LPARAM reply;
  };
  std::mutex m_;
  std::map<SOCKET, SockWatch> map_;
  std::vector<Notification> outbox_;
  unsigned gen_ = 0;
  int efd_ = -1;
};

// ---- the sockets of the threads ----
struct SockEntry {
  CAsyncSocket* object = nullptr;
  AfxSocketOwner owner{};
  DWORD thread = 0;
};

struct SockMap {
  std::mutex lock;
  std::map<SOCKET, SockEntry> sockets;
};

// Made at first use and kept as long as the process: libraries that use it
// may still be unloading when the program's statics go.
SockMap& sockMap() {
  static SockMap* map = new SockMap;
  return *map;
}

// The calling thread's entry of a socket; false when it has none.
bool sockEntry(SOCKET s, SockEntry* out) {
  SockMap& m = sockMap();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.sockets.find(s);
  if (it == m.sockets.end() || it->second.thread != GetCurrentThreadId()) return false;
  *out = it->second;
  return true;
}

// ---- the thread's window and what it holds back ----
LRESULT CALLBACK sockSinkProc(HWND, UINT, WPARAM, LPARAM);

const char* sockSinkClass() {
  static const char* cls = [] {
    static char name[64] = "AfxSocketNotificationSink";
    WNDCLASS wc{};
    wc.lpfnWndProc = sockSinkProc;
    wc.lpszClassName = name;
    if (RegisterClass(&wc)) return name;
    // A class of that name that another state of sockets registered (a
    // library's, when the program carries none) stays its own.
    WNDCLASS there{};
    if (GetClassInfo(nullptr, name, &there) && there.lpfnWndProc == sockSinkProc) return name;
    snprintf(name, sizeof name, "AfxSocketNotificationSink:%p", (const void*)&afxSockModuleTag);
    RegisterClass(&wc);
    return name;
  }();
  return cls;
}

struct SockThread {
  HWND wnd = nullptr;
  std::deque<MSG> held;  // notifications held back while a call blocked
  int handling = 0;
};
thread_local SockThread t_sockThread;

HWND sockWindow() {
  SockThread& t = t_sockThread;
  if (!t.wnd)
    t.wnd = CreateWindowEx(0, sockSinkClass(), "Socket Notification Sink", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           nullptr, nullptr);
  return t.wnd;
}

void sockHold(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  t_sockThread.held.push_back(m);
}

int sockHandleHeld() {
  SockThread& t = t_sockThread;
  if (t.held.empty() || t.handling) return 0;
  t.handling++;
  int count = 0;
  std::deque<MSG> kept;
  // what a handler's own message loop held back meanwhile (a dialog's, or a
  // wait's, inside the handler) is handled after it, in its order: nothing
  // else would hand it on, as its socket's next event waits for a read
  while (!t.held.empty()) {
    MSG m = t.held.front();
    t.held.pop_front();
    // held back for a socket that has been closed since (its number may
    // already belong to a new one)
    unsigned gen = m.message == WM_SOCKET_NOTIFY ? AfxSockReplyGeneration(m.lParam) : 0;
    if (gen && !SockWatcher::get().current((SOCKET)m.wParam, gen)) continue;
    SockEntry e;
    const bool known = sockEntry((SOCKET)m.wParam, &e);
    if (known && e.owner.blocking(e.object)) {
      kept.push_back(m);  // its call in progress comes first
      continue;
    }
    // the copy that made the socket runs its handler
    if (known && m.message == WM_SOCKET_NOTIFY) e.owner.callBack(m.wParam, AfxSockPlainReply(m.lParam));
    count++;
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) t.held.push_front(*it);
  t.handling--;
  return count;
}

LRESULT CALLBACK sockSinkProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SOCKET_NOTIFY) {
    if (wp || lp) {
      if (!SockWatcher::get().take((SOCKET)wp, lp)) return 0;
      sockHold(msg, wp, lp);
    }
    sockHandleHeld();
    return 0;
  }
  if (msg == WM_SOCKET_DEAD) return 0;
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

extern "C" {

HWND platform_mfc_sock_window() { return sockWindow(); }

void platform_mfc_sock_attach(SOCKET s, CAsyncSocket* object, const AfxSocketOwner* owner, long events, int phase,
                              BOOL stream) {
  {
    SockMap& m = sockMap();
    std::lock_guard<std::mutex> g(m.lock);
    SockEntry& e = m.sockets[s];
    e.object = object;
    e.owner = *owner;
    e.thread = GetCurrentThreadId();
  }
  SockWatcher::get().add(s, sockWindow(), events, phase, stream != FALSE);
}

void platform_mfc_sock_detach(SOCKET s, CAsyncSocket* object) {
  SockWatcher::get().remove(s);
  {
    SockMap& m = sockMap();
    std::lock_guard<std::mutex> g(m.lock);
    auto it = m.sockets.find(s);
    if (it != m.sockets.end() && it->second.object == object) m.sockets.erase(it);
  }
  // what was held back for it must not reach a later socket of that number
  auto& held = t_sockThread.held;
  held.erase(std::remove_if(held.begin(), held.end(), [s](const MSG& m) { return (SOCKET)m.wParam == s; }), held.end());
}

CAsyncSocket* platform_mfc_sock_lookup(SOCKET s) {
  SockEntry e;
  return sockEntry(s, &e) ? e.object : nullptr;
}

void platform_mfc_sock_select(SOCKET s, long events) { SockWatcher::get().select(s, sockWindow(), events); }
void platform_mfc_sock_set_phase(SOCKET s, int phase) { SockWatcher::get().setPhase(s, phase); }
int platform_mfc_sock_phase(SOCKET s) { return SockWatcher::get().phase(s); }
void platform_mfc_sock_rearm(SOCKET s, int events) { SockWatcher::get().rearm(s, events); }
BOOL platform_mfc_sock_take(SOCKET s, LPARAM lParam) { return SockWatcher::get().take(s, lParam); }

void platform_mfc_sock_hold(UINT message, WPARAM wParam, LPARAM lParam) { sockHold(message, wParam, lParam); }
int platform_mfc_sock_handle_held() { return sockHandleHeld(); }

void platform_mfc_sock_forget_module(const void* module) {
  // The copy that holds the state goes with the process: everything stays.
  if (!module || module == &afxSockModuleTag) return;
  std::vector<SOCKET> gone;
  {
    SockMap& m = sockMap();
    std::lock_guard<std::mutex> g(m.lock);
    for (auto it = m.sockets.begin(); it != m.sockets.end();) {
      if (it->second.owner.module == module) {
        gone.push_back(it->first);
        it = m.sockets.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Their numbers stay taken (the sockets stay open), so what is queued or
  // held back for them is dropped as of another generation.
  for (SOCKET s : gone) SockWatcher::get().remove(s);
}

}  // extern "C"
