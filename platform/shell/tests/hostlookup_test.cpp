// Host name lookups: what is found without a name server, and a stop that
// ends the wait for a name server on loopback that never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/hostlookup.h"
#include "platform/shell/tests/silent_resolver.h"

namespace {

using platform::test::SilentResolver;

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
