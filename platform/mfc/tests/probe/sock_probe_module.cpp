// A library for the socket tests, built twice ("SockProbeA.dll" and
// "SockProbeB.dll"), each with its own copy of the framework's window half
// as the suite's libraries have: one asynchronous socket that connects to a
// port on loopback and keeps what it receives.
#include <afxsock.h>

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

// Made on the heap and deleted only by ProbeClose: a socket the library
// leaves open when it is unloaded stays open.
CProbeSocket* g_socket = nullptr;

}  // namespace

// Starts connecting to the port on 127.0.0.1; false when the socket failed.
PROBE_API bool ProbeConnect(UINT port) {
  if (!g_socket) g_socket = new CProbeSocket;
  g_socket->received.clear();
  if (!g_socket->Create()) return false;
  return g_socket->Connect("127.0.0.1", port) || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK;
}
PROBE_API const char* ProbeReceived() { return g_socket ? g_socket->received.c_str() : ""; }
PROBE_API void ProbeClose() {
  delete g_socket;
  g_socket = nullptr;
}
