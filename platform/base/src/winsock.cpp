// WinSock names over BSD sockets.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "platform/winsock.h"
#include "platform/winbase.h"
#include "shared.h"

namespace platform {

// Turns an errno value into the WinSock code callers expect. Several values share one result:
// EPIPE and ECONNRESET both become WSAECONNRESET, and a closed descriptor (EBADF) counts as
// WSAENOTSOCK. A value without a case of its own comes out as WSAEINVAL.
int ErrnoToWsaError(int err) {
  switch (err) {
    case 0:
      return 0;
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAENOTSOCK;
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where the two names have one value, a second label would be a duplicate case and would not
    // compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK:
    case EINPROGRESS:
      return WSAEWOULDBLOCK;  // a connect under way, as Windows reports it
    case EALREADY:
      return WSAEALREADY;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EDESTADDRREQ:
      return WSAEDESTADDRREQ;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EPROTOTYPE:
      return WSAEPROTOTYPE;
    case ENOPROTOOPT:
      return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
      return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
      return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
      return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
      return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETOOMANYREFS:
      return WSAETOOMANYREFS;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case ELOOP:
      return WSAELOOP;
    case ENAMETOOLONG:
      return WSAENAMETOOLONG;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    case ENOTEMPTY:
      return WSAENOTEMPTY;
    default:
      return WSAEINVAL;
  }
}

// Splits the time into whole seconds and microseconds: 2500 ms gives tv_sec 2 and tv_usec 500000.
// With 0 both are zero, which a BSD socket takes as no timeout.
int SetSocketTimeout(SOCKET s, int optname, DWORD milliseconds) {
  struct timeval tv;
  tv.tv_sec = (time_t)(milliseconds / 1000);
  tv.tv_usec = (suseconds_t)(milliseconds % 1000) * 1000;
  return setsockopt((int)s, SOL_SOCKET, optname, &tv, sizeof tv);
}

}  // namespace platform

namespace {
// An error set with WSASetLastError stands until the next failing call
// changes errno; errno holds this marker meanwhile.
const int kMarker = 0x7FFF0001;
// The slot holds the number itself in place of a pointer, so nothing is freed; a thread that
// stored nothing reads 0.
int StoredWsaError() { return (int)(intptr_t)pthread_getspecific(platform::Shared().wsaErrorKey); }
}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  // The major version sits in the low byte: 0x0102 asks for 2.1.
  BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
  if (major < 1) return WSAVERNOTSUPPORTED;
  // Writes to a connection the peer closed report an error instead of
  // ending the process, as on Windows.
  signal(SIGPIPE, SIG_IGN);
  if (lpWSAData) {
    memset(lpWSAData, 0, sizeof *lpWSAData);
    // A request above 2.2 is answered with 2.2, a lower one as asked: 3.0 gives 2.2, 1.1 stays
    // 1.1.
    WORD v = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : wVersionRequested;
    lpWSAData->wVersion = v;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    strcpy(lpWSAData->szDescription, "WinSock 2.0");
    strcpy(lpWSAData->szSystemStatus, "Running");
    lpWSAData->iMaxSockets = 32767;
    lpWSAData->iMaxUdpDg = 65467;
  }
  return 0;
}

// No count of startups is kept, so sockets stay open and SIGPIPE stays ignored.
int WSACleanup() { return 0; }

// Translates errno at the time of asking, so ask right after the failing call, before another call
// changes errno.
int WSAGetLastError() {
  if (errno == kMarker) return StoredWsaError();
  return platform::ErrnoToWsaError(errno);
}

// errno is set last, so nothing done while storing can displace the marker. Zero needs no marker,
// as errno 0 already reads back as 0.
void WSASetLastError(int iError) {
  pthread_setspecific(platform::Shared().wsaErrorKey, (void*)(intptr_t)iError);
  errno = iError == 0 ? 0 : kMarker;
}

int closesocket(SOCKET s) {
  if (close((int)s) != 0) return SOCKET_ERROR;
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  int fd = (int)s;
  if (!argp) {
    errno = EFAULT;
    return SOCKET_ERROR;
  }
  if (cmd == (long)FIONBIO || cmd == WINSOCK_FIONBIO) {
    // The present flags are read first, so that only O_NONBLOCK changes.
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0) return SOCKET_ERROR;
    fl = *argp ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, fl) == 0 ? 0 : SOCKET_ERROR;
  }
  if (cmd == (long)FIONREAD || cmd == WINSOCK_FIONREAD) {
    // FIONREAD fills an int, which may be narrower than u_long, hence the local.
    int n = 0;
    if (ioctl(fd, FIONREAD, &n) != 0) return SOCKET_ERROR;
    *argp = (u_long)n;
    return 0;
  }
  errno = EINVAL;
  return SOCKET_ERROR;
}

// Goes through a u_long of its own, as ULONG may differ in size. When the inner call fails, v is
// unchanged and the caller's value stays.
int ioctlsocket(SOCKET s, long cmd, ULONG* argp) {
  if (!argp) {
    errno = EFAULT;
    return SOCKET_ERROR;
  }
  u_long v = *argp;
  int r = ioctlsocket(s, cmd, &v);
  *argp = (ULONG)v;
  return r;
}
