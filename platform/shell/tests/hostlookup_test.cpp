// Host name lookups: what is found without a name server, and a stop that
// ends the wait for a name server on loopback that never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/hostlookup.h"

namespace {

// A name server on loopback that reads queries and answers none; the
// lookups started while it lives ask it.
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
    platform::SetLookupNameServer(&a);
    m_thread = std::thread([this] {
      char query[512];
      if (recv(m_socket, query, sizeof query, 0) > 0) m_asked.set_value();
      while (recv(m_socket, query, sizeof query, 0) > 0) {
      }
    });
  }
  ~SilentResolver() {
    platform::SetLookupNameServer(nullptr);
    shutdown(m_socket, SHUT_RDWR);  // wakes the reader
    m_thread.join();
    close(m_socket);
  }
  // Ready once the first query has come.
  std::future<void> Asked() { return m_asked.get_future(); }

 private:
  int m_socket = -1;
  std::promise<void> m_asked;
  std::thread m_thread;
};

std::string Text(in_addr a) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

TEST(HostLookup, AddressesAndNamesOfTheHostsFileNeedNoNameServer) {
  SilentResolver resolver;  // any question to it would hang the lookup
  struct Case {
    const char* host;
    int result;
    const char* address;
  } cases[] = {
      {"127.0.0.1", platform::kLookupFound, "127.0.0.1"},
      {"localhost", platform::kLookupFound, "127.0.0.1"},
      {"", platform::kLookupNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    platform::TransferStop stop;
    in_addr address{};
    ASSERT_EQ(c.result, platform::LookUpIpv4(c.host, &stop, &address));
    if (c.result == platform::kLookupFound) {
      EXPECT_EQ(c.address, Text(address));
    }
  }
  platform::TransferStop stopped;
  stopped.Stop();
  in_addr address{};
  EXPECT_EQ(platform::kLookupStopped, platform::LookUpIpv4("localhost", &stopped, &address));
}

// The resolver's own wait would be 2 tries of 5 seconds.
TEST(HostLookup, AStopEndsTheWaitForANameServerThatNeverAnswersAtOnce) {
  SilentResolver resolver;
  platform::TransferStop stop;
  std::future<int> lookup = std::async(std::launch::async, [&] {
    in_addr address{};
    return platform::LookUpIpv4("updates.example.test", &stop, &address);
  });
  ASSERT_EQ(std::future_status::ready, resolver.Asked().wait_for(std::chrono::seconds(10)));
  stop.Stop();
  ASSERT_EQ(std::future_status::ready, lookup.wait_for(std::chrono::seconds(3)));
  EXPECT_EQ(platform::kLookupStopped, lookup.get());
}

}  // namespace
