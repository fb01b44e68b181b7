// A library for the socket tests, built twice ("SockProbeA.dll" and
// "SockProbeB.dll"), each with its own copy of the framework's window half
// as the suite's libraries have: one asynchronous socket that connects to a
// port on loopback and keeps what it receives.
#include <afxsock.h>

#include <new>
#include <string>

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

class CProbeSocket : public CAsyncSocket {
 public:
  std::string received;
  void OnReceive(int) override {
    char b[256];
    int n = Receive(b, sizeof b);
    if (n > 0) received.append(b, n);
  }
};

// In the library's own storage and ended only by ProbeClose: a socket the
// library leaves open when it is unloaded stays open, and its object goes
// with the library.
alignas(CProbeSocket) unsigned char g_storage[sizeof(CProbeSocket)];
CProbeSocket* g_socket = nullptr;

void CloseSocket() {
  if (g_socket) g_socket->~CProbeSocket();
  g_socket = nullptr;
}

}  // namespace

// Starts connecting to the port on 127.0.0.1 with a new socket; false when
// the socket failed.
PROBE_API bool ProbeConnect(UINT port) {
  CloseSocket();
  g_socket = new (g_storage) CProbeSocket;
  if (!g_socket->Create()) return false;
  return g_socket->Connect("127.0.0.1", port) || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK;
}
PROBE_API const char* ProbeReceived() { return g_socket ? g_socket->received.c_str() : ""; }
PROBE_API void ProbeClose() { CloseSocket(); }
