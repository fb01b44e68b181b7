// Stand-in libraries the binder tests load by name: the exports of the quote
// communication library (PROBE_COMMUNICATION), of the formula library
// (PROBE_COMPILE) and of the download library (PROBE_DOWNLOAD). Each answers
// recognisable values and counts its calls; the download probe fetches every
// item of a task over HTTP from a loopback server into the task's folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// C linkage keeps the plain name that a lookup by name needs, and default visibility exports it
// even in a build that hides symbols.
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Internal to each library built from this code, so loading several of them gives each its own
// count.
int g_calls = 0;
}

PROBE_EXPORT int ProbeCallCount() { return g_calls; }

#ifdef PROBE_COMMUNICATION
PROBE_EXPORT int QelCommInit(const char*, int) { return ++g_calls, 1; }
// The 11 is a session QelIsConnect reports as not connected; only session 5 is.
PROBE_EXPORT int QelConnect(void*) { return ++g_calls, 11; }
PROBE_EXPORT int QelIsConnect(uint32_t session) { return ++g_calls, session == 5 ? 1 : 0; }
PROBE_EXPORT int QelDisconnect(uint32_t) { return ++g_calls, 1; }
PROBE_EXPORT int QelSendData(uint32_t, const void*, int length) { return ++g_calls, length; }
PROBE_EXPORT int QelSendFile(uint32_t, int) { return ++g_calls, 0; }
// The text is cut to the caller's buffer and still terminated: a length of 6 gives "probe".
PROBE_EXPORT int QelGetLastError(char* buffer, int length) {
  ++g_calls;
  snprintf(buffer, static_cast<size_t>(length), "probe error");
  return 1;
}
PROBE_EXPORT int QelSetCommOptions(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return ++g_calls, 1; }
PROBE_EXPORT void SetControlColor(int, const void*) { ++g_calls; }
PROBE_EXPORT int QelGetConnectStatus(uint32_t, int) { return ++g_calls, 2; }
#endif

#ifdef PROBE_COMPILE
// The result depends on the argument, so a caller can tell that it arrived: 5 gives 1005.
PROBE_EXPORT intptr_t QelOpenExpress(intptr_t code, intptr_t) { return ++g_calls, code + 1000; }
PROBE_EXPORT intptr_t QelOpenCompile(intptr_t a, intptr_t b, intptr_t c) { return ++g_calls, a + b + c; }
PROBE_EXPORT void QelCloseCompile(intptr_t) { ++g_calls; }
#endif

#ifdef PROBE_DOWNLOAD
#include "quotation/datalink/LibraryBinders.h"

namespace {

// GET of an http://127.x.x.x:port/... address; the body, or "" on failure.
std::string FetchLoopback(const std::string& url) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return "";
  size_t hostEnd = url.find('/', scheme.size());
  std::string host = url.substr(scheme.size(), hostEnd - scheme.size());
  std::string path = hostEnd == std::string::npos ? "/" : url.substr(hostEnd);
  int port = 80;
  size_t colon = host.find(':');
  if (colon != std::string::npos) {
    // The port is read before the resize below cuts it off the host.
    port = atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Takes dotted numbers only; a name such as localhost ends here with an empty result.
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return "";
  // In host byte order the top eight bits are the first number of the address, so all of 127.x.x.x
  // passes.
  if ((ntohl(address.sin_addr.s_addr) >> 24) != 127) return "";  // loopback only
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  std::string response;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Under HTTP/1.0 the server closes the connection after its answer, which is what ends the
    // recv loop.
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
    if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t got;
      while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  size_t body = response.find("\r\n\r\n");
  return body == std::string::npos ? "" : response.substr(body + 4);
}

std::string NativeFolder(const char* windowsFolder) {
  std::string folder = windowsFolder ? windowsFolder : "";
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
}

}  // namespace

PROBE_EXPORT intptr_t OperatorA(const void* record) {
  ++g_calls;
  if (!record) return 0;
  // The first four bytes of a record hold its size, and the size tells which record it is. They
  // are copied out because the type is not known yet.
  int32_t size = 0;
  memcpy(&size, record, sizeof size);
  if (size == sizeof(binders::DownloadStart)) return 1;
  if (size != sizeof(binders::DownloadTask)) return 0;
  const auto* task = static_cast<const binders::DownloadTask*>(record);
  int fetched = 0;
  for (int i = 0; i < task->itemCount; ++i) {
    std::string body = FetchLoopback(task->items[i].request);
    // A failed item is passed over and not counted, so a result below itemCount means some are
    // absent.
    if (body.empty()) continue;
    // Folder and name are joined as they are, so the folder has to end with its separator.
    std::string path = NativeFolder(task->downloadFolder) + task->items[i].name;
    if (FILE* out = fopen(path.c_str(), "wb")) {
      fwrite(body.data(), 1, body.size(), out);
      fclose(out);
      ++fetched;
    }
  }
  return fetched;
}
PROBE_EXPORT int QelStart() { return 1; }
#endif
