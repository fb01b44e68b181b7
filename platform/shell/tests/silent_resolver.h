#pragma once
// A name server on loopback that reads queries and answers none; the
// process's lookups started while it lives ask it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "platform/hostlookup.h"

namespace platform {
namespace test {

class SilentResolver {
 public:
  SilentResolver() {
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, (sockaddr*)&a, sizeof a);
    socklen_t n = sizeof a;
    getsockname(m_socket, (sockaddr*)&a, &n);
    SetLookupNameServer(&a);
    m_thread = std::thread([this] {
      char query[512];
      if (recv(m_socket, query, sizeof query, 0) > 0) m_asked.set_value();
      while (recv(m_socket, query, sizeof query, 0) > 0) {
      }
    });
  }
  ~SilentResolver() {
    SetLookupNameServer(nullptr);
    shutdown(m_socket, SHUT_RDWR);  // wakes the reader
    m_thread.join();
    close(m_socket);
  }
  SilentResolver(const SilentResolver&) = delete;
  SilentResolver& operator=(const SilentResolver&) = delete;
  // Ready once the first query has come.
  std::future<void> Asked() { return m_asked.get_future(); }

 private:
  int m_socket = -1;
  std::promise<void> m_asked;
  std::thread m_thread;
};

}  // namespace test
}  // namespace platform
