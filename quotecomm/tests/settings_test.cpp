// Settings the library reads besides its profile: the system's proxy from
// the registry, dial-up (absent on this system), proxy records; the time
// zone it settles when it is loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/tests/temp_folder.h"
#include "platform/winreg.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;

namespace {

const char* const InternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// A registry of its own for the test, then the run's again.
struct Registry : ::testing::Test {
  testsupport::TempDir dir;
  suitepaths::ScopedVariable registry{"PLATFORM_REGISTRY_DIR", dir.Path()};
  void Proxy(DWORD enabled, const char* server) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, InternetSettings, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled), sizeof enabled);
    RegSetValueEx(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server), strlen(server) + 1);
    RegCloseKey(key);
  }
};

TEST_F(Registry, SystemProxyTakesTheEntryOfTheRequestedType) {
  struct Case {
    DWORD enabled;
    const char* server;
    int type;
    int found;
    const char* host;
    int port;
    int typeFound;
  } cases[] = {
      {1, "http=web.proxy:8080;https=secure.proxy:8443;socks=socks.proxy:1080", 1, 1, "web.proxy", 8080, 1},
      {1, "http=web.proxy:8080;https=secure.proxy:8443;socks=socks.proxy:1080", -1, 1, "web.proxy", 8080, 1},
      {1, "http=web.proxy:8080;https=secure.proxy:8443;socks=socks.proxy:1080", 0, 1, "socks.proxy", 1080, 0},
      {1, "single.proxy:3128", 0, 1, "single.proxy", 3128, 0},
      {1, "https=secure.proxy:8443;ftp=f:21", 1, 1, "secure.proxy", 8443, 1},  // "http" is part of "https"
      {1, "ftp=f:21;gopher=g:70", 1, 0, "", 0, 0},
      {0, "web.proxy:8080", 1, 0, "", 0, 0},
      {1, "web.proxy", 1, 0, "", 0, 0},
  };
  for (auto& c : cases) {
    Proxy(c.enabled, c.server);
    quotecomm::ProxyInfo proxy;
    EXPECT_EQ(quotecomm::GetSystemProxy(proxy, c.type), c.found) << c.server << " " << c.type;
    if (c.found) {
      EXPECT_EQ(proxy.host, c.host);
      EXPECT_EQ(proxy.port, c.port);
      EXPECT_EQ(proxy.type, c.typeFound);
    }
  }
}

TEST_F(Registry, NoProxyKeyMeansNoSystemProxy) {
  quotecomm::ProxyInfo proxy;
  EXPECT_EQ(quotecomm::GetSystemProxy(proxy, -1), 0);
  std::string entry = "x";
  EXPECT_EQ(quotecomm::GetSystemDialEntry(entry), 0);
  EXPECT_TRUE(entry.empty());
}

TEST(DialUp, IsAbsentAndAConfiguredEntryIsSkipped) {
  EXPECT_FALSE(quotecomm::DialUpAvailable());
  Profile profile;
  uint8_t common[quotecomm::CommonSiteRecordSize] = {0};
  int32_t migrated = 1;
  memcpy(common + 1341, &migrated, 4);
  common[quotecomm::CommonUseDialUp] = 1;
  strcpy(reinterpret_cast<char*>(common + quotecomm::CommonDialEntry), "Office line");
  quotecomm::WriteIniBinary("站点公共信息", "站点公共信息", common, sizeof common, profile.Path().c_str());
  QelCommInit(profile.Path().c_str(), 0);
  Host host;
  QuoteServer server;
  ASSERT_TRUE(server.Start());
  auto site = host.Site(server.Port(), 0x0800);
  EXPECT_EQ(QelConnect(&site), 1) << "connects without dialing";
  EXPECT_TRUE(host.WaitFor(4));
}

TEST(ProxyRecords, RoundTripUnderTheirSectionOnly) {
  Profile profile;
  quotecomm::ProxyRecord record{};
  strcpy(record.user, "relay");
  strcpy(record.address, "127.0.0.1");
  record.port = 3128;
  record.type = quotecomm::ProxyHttpConnect;
  EXPECT_EQ(quotecomm::WriteProxyRecord("代理-办公室", record, profile.Path().c_str()), 1);
  quotecomm::ProxyRecord read{};
  EXPECT_EQ(quotecomm::ReadProxyRecord("代理-办公室", read, profile.Path().c_str()), 264);
  EXPECT_EQ(memcmp(&read, &record, sizeof record), 0);
  EXPECT_EQ(quotecomm::ReadProxyRecord("行情-办公室", read, profile.Path().c_str()), 0) << "not a proxy name";

  // The password is kept beside the file, in the user's secret store.
  testsupport::TempDir config;
  suitepaths::ScopedVariable configHome("XDG_CONFIG_HOME", config.Path());
  strcpy(record.password, "relay-pw");
  EXPECT_EQ(quotecomm::WriteProxyRecord("代理-办公室", record, profile.Path().c_str()), 1);
  quotecomm::ProxyRecord raw{};
  quotecomm::ReadIniBinary("代理-办公室", "代理-办公室", &raw, sizeof raw, profile.Path().c_str());
  EXPECT_STREQ(raw.password, "");
  EXPECT_STREQ(raw.user, "relay");
  EXPECT_EQ(quotecomm::ReadProxyRecord("代理-办公室", read, profile.Path().c_str()), 264);
  EXPECT_STREQ(read.password, "relay-pw");
}

TEST(ProxyRecords, RecordsTheMarketProgramWroteReadBackByteForByte) {
  // the market program writes the signed letter form; every byte value
  // comes back as it was, as do values written in the unsigned form
  testsupport::TempDir dir;
  std::string file = dir.File("Communication.ini");
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(siteconfig::WriteIniBinary("站点公共信息", "站点公共信息", bytes, sizeof bytes, file.c_str()));
  uint8_t read[256];
  EXPECT_EQ(quotecomm::ReadIniBinary("站点公共信息", "站点公共信息", read, sizeof read, file.c_str()), 256);
  EXPECT_EQ(memcmp(read, bytes, sizeof bytes), 0);
  ASSERT_TRUE(quotecomm::WriteIniBinary("代理-x", "代理-x", bytes, sizeof bytes, file.c_str()));
  EXPECT_EQ(quotecomm::ReadIniBinary("代理-x", "代理-x", read, sizeof read, file.c_str()), 256);
  EXPECT_EQ(memcmp(read, bytes, sizeof bytes), 0);
}

TEST(QuoteServerProgram, HelpSaysHowToStartItForTheMarketProgram) {
  testsupport::TempDir dir;
  std::string cmd = testsupport::ProgramFolder() + "quotesrv --help > " + dir.File("help");
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::string help = testsupport::ReadFile(dir.File("help"));
  EXPECT_NE(help.find("For the market program"), std::string::npos);
  EXPECT_NE(help.find("--data DIR"), std::string::npos);
}

TEST(QuoteServerProgram, GeneratesItsDataFilesOnceAndServesThem) {
  testsupport::TempDir dir;
  {
    QuoteServer server;
    ASSERT_TRUE(server.Start({"--data", dir.File("market")}));
  }
  std::string list = testsupport::ReadFile(dir.File("market/instruments.txt"));
  EXPECT_NE(list.find("AU9999"), std::string::npos);
  // an edited file is what the next start serves
  testsupport::WriteFile(dir.File("market/instruments.txt"), "33024 AU9999 黄金9999 40000\n");
  QuoteServer server;
  ASSERT_TRUE(server.Start({"--data", dir.File("market")}));
  Profile profile;
  Host host;
  auto site = host.Site(server.Port(), 0x0800 | 0x4000);
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.WaitFor(4));
  Bytes r = Request(0x0101, "", 0);
  ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return !host.Answers().empty(); }));
  ASSERT_GT(host.Answers()[0].size(), 212u);
  EXPECT_EQ(host.Answers()[0][212], 1) << "one instrument, after the bourse's two kind slots";
}

// The library makes Beijing time the process's zone when it is loaded, on
// the thread that loads it: a host whose worker thread asks for the settings
// first reads that zone on its main thread from the load on, and no other;
// a zone the host's environment names (an empty one is UTC) stays.
TEST(LibraryTimeZone, IsSettledAtTheLoadAndAZoneTheEnvironmentNamesStays) {
  struct Case {
    const char* name;
    const char* environment;  // of the host's command
    const char* expected;
  };
  const Case cases[] = {
      {"no zone named", "env -u TZ", "TZ=CST-8 offsets=28800\n"},
      {"the user's zone", "env TZ=JST-9", "TZ=JST-9 offsets=32400\n"},
      {"an empty zone", "env TZ=", "TZ= offsets=0\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const std::string cmd = std::string(c.environment) + " " + testsupport::ProgramFolder() + "quotecomm_zone_host " +
                            dir.File("Communication.ini") + " > " + dir.File("out") + " 2>&1";
    const int status = system(cmd.c_str());
    const std::string out = testsupport::ReadFile(dir.File("out"));
    EXPECT_EQ(status, 0) << c.name << ": " << out;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

}  // namespace
