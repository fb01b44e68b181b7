#pragma once
// The WinSock names over BSD sockets. A SOCKET is the descriptor; errors
// read with WSAGetLastError carry the WinSock numbers (a non-blocking
// connect in progress reports WSAEWOULDBLOCK, as on Windows).
//
// Differences callers must mind: select() is the POSIX one, so pass the
// highest socket + 1 as its first argument (Windows ignores it); the
// receive and send timeouts (SO_RCVTIMEO, SO_SNDTIMEO) take a struct
// timeval, or use SetSocketTimeout below with the Windows milliseconds.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/time.h>
#include "platform/wintypes.h"
#include "platform/winerror.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)
#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02
#ifndef SOMAXCONN
#define SOMAXCONN 0x7fffffff
#endif
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* PSOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in* PSOCKADDR_IN;
typedef struct sockaddr_in* LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR;
typedef struct in_addr* PIN_ADDR;
typedef struct in_addr* LPIN_ADDR;
typedef struct hostent HOSTENT;
typedef struct hostent* PHOSTENT;
typedef struct hostent* LPHOSTENT;
typedef struct timeval TIMEVAL;
typedef struct linger LINGER;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

// Accepts versions 1.0 to 2.2; also makes writes to a closed connection
// fail with an error instead of ending the process (SIGPIPE is ignored).
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);
int closesocket(SOCKET s);
// FIONBIO and FIONREAD, by their POSIX or their Windows numbers.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int ioctlsocket(SOCKET s, long cmd, ULONG* argp);
#define WINSOCK_FIONBIO ((long)0x8004667EL)
#define WINSOCK_FIONREAD ((long)0x4004667FL)

namespace platform {
// The WinSock code for an errno value.
int ErrnoToWsaError(int err);
// Sets SO_RCVTIMEO or SO_SNDTIMEO from milliseconds, as Windows takes them.
int SetSocketTimeout(SOCKET s, int optname, DWORD milliseconds);
}  // namespace platform
