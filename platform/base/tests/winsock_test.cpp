/*
 * Runs the WinSock calls over TCP on the loopback address and checks that results and error
 * numbers are those Windows programs expect. Listen opens the server end on a port the system
 * picks, and Loopback builds the address a client needs to reach it, so no test depends on a fixed
 * port. Each error is read straight after the call that failed, before another call can replace
 * it.
 */
#include <windows.h>
#include <winsock2.h>
#include <unistd.h>
#include "test_util.h"

namespace {

// A listening socket on 127.0.0.1 with an ephemeral port.
SOCKET Listen(u_short* port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, which asks the system for a free one; getsockname below reads back
  // which it was.
  bind(s, (SOCKADDR*)&a, sizeof a);
  listen(s, 4);
  socklen_t len = sizeof a;
  getsockname(s, (SOCKADDR*)&a, &len);
  *port = ntohs(a.sin_port);
  return s;
}

SOCKADDR_IN Loopback(u_short port) {
  SOCKADDR_IN a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = inet_addr("127.0.0.1");
  a.sin_port = htons(port);
  return a;
}

TEST(WinSock, StartupAndErrorCodes) {
  WSADATA wsa;
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
  EXPECT_EQ(MAKEWORD(2, 2), wsa.wVersion);

  // A port nobody listens on: refused, with the WinSock number.
  u_short port;
  SOCKET l = Listen(&port);
  // Closing the listener leaves a port number that was free a moment ago and now has nobody behind
  // it.
  closesocket(l);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(port);
  EXPECT_EQ(SOCKET_ERROR, connect(c, (SOCKADDR*)&a, sizeof a));
  EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
  closesocket(c);
  EXPECT_EQ(SOCKET_ERROR, closesocket(c));
  EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
  WSASetLastError(WSAECONNRESET);
  EXPECT_EQ(WSAECONNRESET, WSAGetLastError());
  WSASetLastError(0);
  EXPECT_EQ(0, WSAGetLastError());
  WSACleanup();
}

TEST(WinSock, NonBlockingSocketsReportWouldBlock) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  u_short port;
  SOCKET l = Listen(&port);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  u_long on = 1;
  ASSERT_EQ(0, ioctlsocket(c, FIONBIO, &on));
  SOCKADDR_IN a = Loopback(port);
  int r = connect(c, (SOCKADDR*)&a, sizeof a);
  // A loopback connect may also finish at once, so success is accepted too.
  if (r == SOCKET_ERROR) {
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());  // in progress, as Windows says it
  }
  fd_set w;
  FD_ZERO(&w);
  FD_SET(c, &w);
  timeval tv = {5, 0};
  // The socket turns writable once the connect has ended, so accept then finds a connection
  // waiting. The first argument must be the highest descriptor plus one on POSIX systems.
  ASSERT_EQ(1, select((int)c + 1, nullptr, &w, nullptr, &tv));
  SOCKET s = accept(l, nullptr, nullptr);
  ASSERT_NE(INVALID_SOCKET, s);
  ULONG on32 = 1;
  ASSERT_EQ(0, ioctlsocket(s, WINSOCK_FIONBIO, &on32));  // the Windows number works too
  char buf[16];
  EXPECT_EQ(SOCKET_ERROR, recv(s, buf, sizeof buf, 0));
  EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
  ASSERT_EQ(5, send(c, "hello", 5, 0));
  u_long avail = 0;
  // FIONREAD only counts the waiting bytes, so the recv below still gets all five. The wait is
  // about a second at most.
  for (int i = 0; i < 100 && avail < 5; ++i) {
    ioctlsocket(s, FIONREAD, &avail);
    if (avail < 5) Sleep(10);
  }
  EXPECT_EQ(5u, avail);
  EXPECT_EQ(5, recv(s, buf, sizeof buf, 0));

  // Writing to a connection the peer closed is an error, not the end of the process.
  closesocket(s);
  int result = 0;
  // The first send can still succeed, as the peer's reset arrives only in answer to it; later ones
  // meet the error.
  for (int i = 0; i < 50 && result != SOCKET_ERROR; ++i) {
    result = send(c, "x", 1, 0);
    Sleep(5);
  }
  EXPECT_EQ(SOCKET_ERROR, result);
  EXPECT_EQ(WSAECONNRESET, WSAGetLastError());
  closesocket(c);
  closesocket(l);
}

TEST(WinSock, TimeoutsInMilliseconds) {
  u_short port;
  SOCKET l = Listen(&port);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(port);
  // Completes without an accept, since the system finishes the handshake for a listening socket.
  // Nobody sends, so recv below can only time out.
  ASSERT_EQ(0, connect(c, (SOCKADDR*)&a, sizeof a));
  ASSERT_EQ(0, platform::SetSocketTimeout(c, SO_RCVTIMEO, 80));
  DWORD t0 = GetTickCount();
  char b;
  EXPECT_EQ(SOCKET_ERROR, recv(c, &b, 1, 0));
  EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
  // Ten milliseconds under the timeout, for the grain of the tick count.
  EXPECT_GE(GetTickCount() - t0, 70u);
  closesocket(c);
  closesocket(l);
}

}  // namespace
