// Messages between processes of the suite: WM_COPYDATA (with its data),
// plain messages whose parameters are numbers, and FindWindow for windows
// of other processes. Each process with top-level windows listens on a Unix
// socket in a folder only its user can enter, and every connection is
// checked to come from the same user.
#include "internal.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace user {
namespace {

const uint32_t kMagic = 0x44434C50;  // "PLCD"
const uint32_t kMaxData = 64u << 20;
enum Op : uint32_t { OpSend = 1, OpPost = 2, OpFind = 3, OpQuery = 4 };

#pragma pack(push, 1)
struct Request {
  uint32_t magic;
  uint32_t op;
  uint64_t hwnd;
  uint32_t msg;
  uint64_t wp;
  int64_t lp;
  uint64_t dwData;
  uint32_t cbData;  // bytes that follow
};
struct Reply {
  uint32_t magic;
  uint32_t ok;
  int64_t result;
};
#pragma pack(pop)
static_assert(sizeof(Request) == 48, "request layout");
static_assert(sizeof(Reply) == 16, "reply layout");

std::string folder() {
  const char* base = getenv("XDG_RUNTIME_DIR");
  std::string dir =
      base && *base ? std::string(base) + "/platform-windows" : "/tmp/platform-windows-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st;
  // a folder of someone else, or open to others, is not used
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
    return std::string();
  return dir;
}

std::string socketPath(pid_t pid) {
  std::string d = folder();
  return d.empty() ? d : d + "/" + std::to_string(pid) + ".sock";
}

bool sameUser(int fd) {
  struct ucred cr;
  socklen_t len = sizeof cr;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0) return false;
  return cr.uid == getuid();
}

bool readAll(int fd, void* p, size_t n, bool pumpWhileWaiting) {
  char* c = (char*)p;
  while (n) {
    // the waiting sender handles messages sent to it meanwhile
    if (pumpWhileWaiting && !waitReadableHandlingSent(fd)) return false;
    ssize_t k = recv(fd, c, n, 0);
    if (k <= 0) {
      if (k < 0 && errno == EINTR) continue;
      return false;
    }
    c += k;
    n -= (size_t)k;
  }
  return true;
}

bool writeAll(int fd, const void* p, size_t n) {
  const char* c = (const char*)p;
  while (n) {
    ssize_t k = send(fd, c, n, MSG_NOSIGNAL);
    if (k <= 0) {
      if (k < 0 && errno == EINTR) continue;
      return false;
    }
    c += k;
    n -= (size_t)k;
  }
  return true;
}

int connectTo(pid_t pid) {
  std::string path = socketPath(pid);
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path.c_str());
  if (connect(fd, (sockaddr*)&a, sizeof a) != 0 || !sameUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

void serve(int fd) {
  Request rq;
  if (!sameUser(fd) || !readAll(fd, &rq, sizeof rq, false) || rq.magic != kMagic || rq.cbData > kMaxData) {
    close(fd);
    return;
  }
  std::vector<char> data(rq.cbData);
  if (rq.cbData && !readAll(fd, data.data(), rq.cbData, false)) {
    close(fd);
    return;
  }
  Reply rp{kMagic, 0, 0};
  HWND target = (HWND)(uintptr_t)rq.hwnd;
  if (rq.op == OpFind) {
    std::string cls, name;
    size_t z = std::string(data.data(), data.size()).find('\0');
    if (z != std::string::npos) {
      cls.assign(data.data(), z);
      name.assign(data.data() + z + 1, data.size() - z - 1);
      if (!name.empty() && name.back() == 0) name.pop_back();
    }
    bool anyCls = rq.msg & 1, anyName = rq.msg & 2;
    HWND h = FindWindowEx(nullptr, nullptr, anyCls ? nullptr : cls.c_str(), anyName ? nullptr : name.c_str());
    rp.ok = h != nullptr;
    rp.result = (int64_t)(uintptr_t)h;
  } else if (rq.op == OpQuery) {
    // answered here, without the window's thread
    rp.ok = rq.msg == QueryXWindow;
    if (rp.ok) rp.result = (int64_t)topLevelXWindow(target);
  } else if (get(target)) {
    // The answer leaves before the window's thread can go on: that thread may
    // end the process as soon as it has the message (WM_CLOSE, a last
    // WM_COPYDATA), and the sender must still learn that it arrived.
    auto answer = [fd](LRESULT r) {
      Reply a{kMagic, 1, (int64_t)r};
      writeAll(fd, &a, sizeof a);
    };
    bool answered;
    if (rq.op == OpPost && rq.msg != WM_COPYDATA) {
      answered = postForPeer(target, rq.msg, (WPARAM)rq.wp, (LPARAM)rq.lp, [&] { answer(TRUE); });
    } else if (rq.msg == WM_COPYDATA) {
      COPYDATASTRUCT cds{(ULONG_PTR)rq.dwData, rq.cbData, rq.cbData ? data.data() : nullptr};
      answered = sendForPeer(target, WM_COPYDATA, (WPARAM)rq.wp, (LPARAM)&cds, answer);
      rp.ok = 1;  // the window went away while it had the message: 0
    } else {
      answered = sendForPeer(target, rq.msg, (WPARAM)rq.wp, (LPARAM)rq.lp, answer);
      rp.ok = 1;
    }
    if (answered) {
      close(fd);
      return;
    }
  }
  writeAll(fd, &rp, sizeof rp);
  close(fd);
}

std::once_flag g_listenOnce;
std::string g_myPath;

void removeSocket() {
  if (!g_myPath.empty()) unlink(g_myPath.c_str());
}

// Messages whose parameters point into the sender's memory cannot travel.
bool pointerMessage(UINT msg) {
  switch (msg) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      return true;
  }
  return false;
}
}  // namespace

bool isRemote(HWND h) {
  uintptr_t v = (uintptr_t)h;
  pid_t pid = (pid_t)(v >> 32);
  return pid > 0 && pid != getpid();
}

void startCopyDataListener() {
  std::call_once(g_listenOnce, [] {
    std::string path = socketPath(getpid());
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(path.c_str());
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, path.c_str());
    mode_t old = umask(077);
    int r = bind(fd, (sockaddr*)&a, sizeof a);
    umask(old);
    if (r != 0 || listen(fd, 16) != 0) {
      close(fd);
      return;
    }
    g_myPath = path;
    atexit(removeSocket);
    std::thread([fd] {
      for (;;) {
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;
        }
        // each connection on its own thread, so that a peer that sends back
        // to us while we are serving it is served too
        std::thread(serve, c).detach();
      }
    }).detach();
  });
}

bool remoteSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool post, LRESULT* result) {
  if (msg != WM_COPYDATA && pointerMessage(msg)) return false;
  if (post && msg == WM_COPYDATA) return false;
  pid_t pid = (pid_t)((uintptr_t)h >> 32);
  int fd = connectTo(pid);
  if (fd < 0) return false;
  Request rq{
      kMagic, post ? (uint32_t)OpPost : (uint32_t)OpSend, (uint64_t)(uintptr_t)h, msg, (uint64_t)wp, (int64_t)lp, 0, 0};
  const void* data = nullptr;
  if (msg == WM_COPYDATA) {
    auto cds = (const COPYDATASTRUCT*)lp;
    if (!cds || cds->cbData > kMaxData || (cds->cbData && !cds->lpData)) {
      close(fd);
      setError(ERROR_INVALID_PARAMETER);
      return false;
    }
    rq.dwData = cds->dwData;
    rq.cbData = cds->cbData;
    rq.lp = 0;
    data = cds->lpData;
  }
  Reply rp{};
  bool ok = writeAll(fd, &rq, sizeof rq) && (!rq.cbData || writeAll(fd, data, rq.cbData)) &&
            readAll(fd, &rp, sizeof rp, true) && rp.magic == kMagic;
  close(fd);
  if (!ok || !rp.ok) return false;
  if (result) *result = (LRESULT)rp.result;
  return true;
}

bool remoteQuery(HWND h, uint32_t what, int64_t* result) {
  if (!isRemote(h)) return false;
  int fd = connectTo((pid_t)((uintptr_t)h >> 32));
  if (fd < 0) return false;
  Request rq{kMagic, OpQuery, (uint64_t)(uintptr_t)h, what, 0, 0, 0, 0};
  Reply rp{};
  bool ok = writeAll(fd, &rq, sizeof rq) && readAll(fd, &rp, sizeof rp, false) && rp.magic == kMagic && rp.ok;
  close(fd);
  if (ok && result) *result = rp.result;
  return ok;
}

HWND remoteFindWindow(LPCSTR cls, LPCSTR name) {
  if (cls && IS_INTRESOURCE(cls)) return nullptr;
  std::string dir = folder();
  if (dir.empty()) return nullptr;
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  std::vector<pid_t> pids;
  while (dirent* e = readdir(d)) {
    int pid = atoi(e->d_name);
    if (pid > 0 && pid != getpid() && strstr(e->d_name, ".sock")) pids.push_back(pid);
  }
  closedir(d);
  for (pid_t pid : pids) {
    if (kill(pid, 0) != 0 && errno == ESRCH) {
      unlink(socketPath(pid).c_str());  // left behind by a process that is gone
      continue;
    }
    int fd = connectTo(pid);
    if (fd < 0) continue;
    std::string body = std::string(cls ? cls : "") + '\0' + (name ? name : "") + '\0';
    Request rq{kMagic, OpFind, 0, (uint32_t)((cls ? 0 : 1) | (name ? 0 : 2)), 0, 0, 0, (uint32_t)body.size()};
    Reply rp{};
    bool ok =
        writeAll(fd, &rq, sizeof rq) && writeAll(fd, body.data(), body.size()) && readAll(fd, &rp, sizeof rp, true);
    close(fd);
    if (ok && rp.magic == kMagic && rp.ok) return (HWND)(uintptr_t)rp.result;
  }
  return nullptr;
}

}  // namespace user
