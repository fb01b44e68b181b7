// Fuzz target: the receive path of a quote session as a server feeds it:
// the bytes of one input are what a loopback peer writes after the session
// connects (in pieces of a size the input chooses, so frame heads are cut
// between reads), then the peer closes. The session scans them for frames,
// inflates packed packets, splits containers and hands every answer to the
// host window, until the close.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/idtable.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

namespace {

std::mutex g_lock;
std::string g_stream;
size_t g_piece = 0;

// One peer for the whole run: each connection gets the current input.
void Serve(int fd) {
  std::string stream;
  size_t piece = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    stream = g_stream;
    piece = g_piece;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (size_t at = 0; at < stream.size(); at += piece)
    if (!testsupport::SendAllFd(fd, stream.substr(at, piece))) break;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  static quotetest::Profile* profile = new quotetest::Profile;
  static quotetest::Host* host = new quotetest::Host;
  static testsupport::LoopbackServer* peer = new testsupport::LoopbackServer(Serve);
  static int external = -1;
  static const char cookie[] = "ticket";
  // The first byte: the low two bits the session (0 without a login, 1 the
  // same inflating packed answers, 2 logging in first, so the login answer is
  // scanned too, 3 logging in with a cookie, so cookie answers are read
  // between frames), the rest the piece size.
  const uint8_t options = data[0];
  const int mode = options & 3;
  if (external != (mode == 3)) {
    external = mode == 3;
    profile->External(external);
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_stream.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    g_piece = 1 + (options >> 2) * 16;
  }
  const uint16_t flags = mode == 0   ? quotecomm::FlagNoLogin
                         : mode == 1 ? quotecomm::FlagNoLogin | quotecomm::FlagInflate
                                     : quotecomm::FlagSiteCredentials | quotecomm::FlagInflate;
  host->notices.clear();
  const int accepted = peer->Accepted();
  quotecomm::SiteRecord site = host->Site(peer->Port(), flags);
  if (mode == 3) {
    site.cookie = platform::IdOf(const_cast<char*>(cookie));
    site.cookieLength = 6;
  }
  if (QelConnect(&site) != 1) return 0;
  host->PumpUntil([&] { return peer->Accepted() > accepted && QelGetConnectStatus(host->Session(), 0) == 0; }, 5000);
  QelDisconnect(host->Session());
  host->notices.clear();
  return 0;
}
