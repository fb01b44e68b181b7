// The start-up rules apart from windows: the ex-rights setting and the chart
// flags, the start switch of the trading client, the trading client's name,
// the run log, the server's instrument list and the running processes of a
// program file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/paths.h"
#include "platform/winbase.h"

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/QuoteLink.h"
#include "quotation/shell/ShellRules.h"
#include "../../../tradeapi/tests/support.h"

extern char** environ;

using namespace qshell;

TEST(ExRights, ModesSetTheirFlagsAndReadBack) {
  struct Case {
    int mode;
    bool autoOn, backwardOn, forwardSecond, backwardSecond;
    int readBack;
  } cases[] = {
      {-1, true, false, true, false, -1},  {1, true, true, false, true, 1},
      {0, false, false, false, false, 0},  {5, false, false, false, false, 0},  // anything else is off
      {-2, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    // Every flag starts set, so clearing shows as well as setting; the
    // other bits stay as they were.
    uint64_t flags = ~0ull;
    ApplyExRights(c.mode, flags);
    const uint32_t option = static_cast<uint32_t>(flags), second = static_cast<uint32_t>(flags >> 32);
    EXPECT_EQ(c.autoOn, (option & AutoExRightsOption) != 0) << c.mode;
    EXPECT_EQ(c.backwardOn, (option & BackwardExRightsOption) != 0) << c.mode;
    EXPECT_EQ(c.forwardSecond, (second & ForwardExRightsSecond) != 0) << c.mode;
    EXPECT_EQ(c.backwardSecond, (second & BackwardExRightsSecond) != 0) << c.mode;
    EXPECT_EQ(~0u, option | AutoExRightsOption | BackwardExRightsOption) << c.mode;
    EXPECT_EQ(~0u, second | ForwardExRightsSecond | BackwardExRightsSecond) << c.mode;
    EXPECT_EQ(c.readBack, ExRightsOfFlags(flags)) << c.mode;
  }
}

TEST(StartSwitch, OnlyTheTextOneStartsTheTradingClient) {
  struct Case {
    const char* value;
    bool update, starts;
  } cases[] = {{"1", false, true}, {"1", true, false},   {"2", false, false}, {"yes", false, false},
               {"", false, false}, {"1 ", false, false}, {"11", false, false}};
  for (const Case& c : cases) EXPECT_EQ(c.starts, StartsTradingClient(c.value, c.update)) << c.value;
}

TEST(StartSwitch, SettingTexts) {
  EXPECT_TRUE(SettingBeginsWithOne("1"));
  EXPECT_TRUE(SettingBeginsWithOne("10"));
  EXPECT_FALSE(SettingBeginsWithOne(""));
  EXPECT_FALSE(SettingBeginsWithOne("0"));
  EXPECT_TRUE(SettingIsNonZero("1"));
  EXPECT_TRUE(SettingIsNonZero("-3"));
  EXPECT_FALSE(SettingIsNonZero("0"));
  EXPECT_FALSE(SettingIsNonZero(""));
}

TEST(TradeExeName, CutToTwentyNineCharacters) {
  testsupport::TempDir dir;
  const std::string ini = dir.File("iconfig.ini");
  const std::string longName(40, 'x');
  ASSERT_TRUE(testsupport::WriteFile(ini, "[ICONFIG]\nTradeExeName=" + longName + "\n"));
  EXPECT_EQ(std::string(29, 'x'), std::string(ReadTradeExeName(ini.c_str())));
  EXPECT_EQ("", std::string(ReadTradeExeName(dir.File("missing.ini").c_str())));
}

TEST(RunLog, AppendsWithTimeLineAndEmptiesAnOverlongFile) {
  testsupport::TempDir dir;
  const std::string log = dir.File("run.log");
  AppendLogFile("one", 3, log.c_str(), false);
  AppendLogFile("two", 3, log.c_str(), true);
  const std::string text = testsupport::ReadFile(log);
  ASSERT_EQ(0u, text.find("one时间:")) << text;
  EXPECT_EQ("\r\ntwo\r\n", text.substr(text.size() - 7));
  // Nothing without a text, a length or a file.
  AppendLogFile(nullptr, 3, log.c_str(), true);
  AppendLogFile("x", 0, log.c_str(), true);
  AppendLogFile("x", 1, "", true);
  EXPECT_EQ(text, testsupport::ReadFile(log));
  // Above 3 MB the file starts anew; at 3 MB exactly it is kept.
  ASSERT_TRUE(testsupport::WriteFile(log, std::string(MaxLogFileBytes, 'a')));
  AppendLogFile("b", 1, log.c_str(), false);
  EXPECT_EQ(size_t(MaxLogFileBytes) + 1, testsupport::ReadFile(log).size());
  AppendLogFile("c", 1, log.c_str(), false);
  EXPECT_EQ("c", testsupport::ReadFile(log));
}

TEST(InstrumentList, ParsesEntriesAndRefusesShortOrForeignPackets) {
  // one market of one kind and two contracts
  std::vector<uint8_t> p(20 + 32 + 80 + 4 + 2 * 32, 0);
  p[0] = 0x01, p[1] = 0x01, p[16] = 1, p[20 + 22] = 1, p[20 + 32 + 80] = 2;
  auto entry = [&](int i, uint16_t type, const char* code, const char* name, int32_t close) {
    uint8_t* e = p.data() + 20 + 32 + 80 + 4 + i * 32;
    memcpy(e, name, strlen(name));
    memcpy(e + 16, &type, 2);
    memcpy(e + 18, code, strlen(code));
    memcpy(e + 24, &close, 4);
  };
  entry(0, 0x8100, "AU9999", "黄金9999", 39050);
  entry(1, 0x8100, "AGTD", "白银延期", 5120);
  std::vector<ListedInstrument> list;
  ASSERT_TRUE(ParseInstrumentList(p.data(), int(p.size()), list));
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("AU9999", list[0].code);
  EXPECT_EQ("黄金9999", list[0].name);
  EXPECT_EQ(39050, list[0].previousClose);
  EXPECT_EQ("AGTD", list[1].code);
  // the block's kind records, by its bourse
  p[20 + 20] = 0x00, p[20 + 21] = 0x61, p[20 + 32 + 20] = 0x01, p[20 + 32 + 21] = 0x61;
  std::vector<ListedKinds> blocks;
  ASSERT_TRUE(ParseInstrumentList(p.data(), int(p.size()), list, &blocks));
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(0x6100, blocks[0].bourse);
  ASSERT_EQ(1u, blocks[0].kinds.size());
  EXPECT_EQ(0x6101, static_cast<uint16_t>(blocks[0].kinds[0].type));
  EXPECT_FALSE(ParseInstrumentList(p.data(), int(p.size()) - 1, list, &blocks));  // shorter than its count
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(blocks.empty());
  p[20 + 32 + 80] = 0xFE, p[20 + 32 + 80 + 1] = 0xFF;  // a negative count
  EXPECT_FALSE(ParseInstrumentList(p.data(), int(p.size()), list));
  p[20 + 32 + 80] = 2, p[20 + 32 + 80 + 1] = 0, p[16] = 31;  // 31 markets
  EXPECT_FALSE(ParseInstrumentList(p.data(), int(p.size()), list));
  p[16] = 1;
  p[0] = 0x02;
  EXPECT_FALSE(ParseInstrumentList(p.data(), int(p.size()), list));
  EXPECT_FALSE(ParseInstrumentList(nullptr, 0, list));
}

TEST(QuoteServerAddress, HostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {{"127.0.0.1:7000", true, "127.0.0.1", 7000},
               {"localhost:1", true, "localhost", 1},
               {"127.0.0.1:0", false, "", 0},
               {"127.0.0.1:65536", false, "", 0},
               {"127.0.0.1", false, "", 0},
               {":7000", false, "", 0},
               {"127.0.0.1:70a0", false, "", 0},
               {"127.0.0.1:", false, "", 0}};
  for (const Case& c : cases) {
    QuoteServer server;
    EXPECT_EQ(c.ok, ParseServer(c.text, &server)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.host, server.address) << c.text;
      EXPECT_EQ(c.port, server.port) << c.text;
    }
  }
}

TEST(InstrumentList, PushesUpdateTheListedInstrumentsByCode) {
  std::vector<ListedInstrument> list(2);
  list[0].codeType = 0x8100, list[0].code = "AU9999";
  list[1].codeType = 0x8200, list[1].code = "AGTD";
  // The real-time push: the count at 16, entries from 20, each sized by its
  // code type (56 bytes for the gold instruments of class 0x8000, 196 for a
  // futures contract), the newest price at 44 and the cumulative volume at
  // 48 of an entry.
  struct Entry {
    uint16_t type;
    const char* code;
    int32_t price;
  };
  auto push = [](std::vector<Entry> entries, int32_t count) {
    std::vector<uint8_t> p(20, 0);
    p[0] = 0x01, p[1] = 0x0A;
    memcpy(p.data() + 16, &count, 4);
    for (const Entry& entry : entries) {
      CodeInfo code{};
      code.type = static_cast<short>(entry.type);
      memcpy(code.code, entry.code, strlen(entry.code));
      const size_t at = p.size();
      p.resize(at + static_cast<size_t>(GetRealTimeDataSize(&code, 32)), 0);
      memcpy(p.data() + at, &code, sizeof code);
      memcpy(p.data() + at + 44, &entry.price, 4);
      const uint32_t volume = 7000;
      memcpy(p.data() + at + 48, &volume, 4);
      const float amount = 2.5e6f;
      memcpy(p.data() + at + 52, &amount, 4);
    }
    return p;
  };
  std::vector<uint8_t> p = push({{0x8100, "AU9999", 39100}, {0x4100, "CU2701", 5123}}, 2);
  EXPECT_EQ(20u + 56 + 196, p.size());
  // An unknown code changes nothing; a known one gets its price and volume.
  p = push({{0x4100, "CU2701", 1}, {0x8200, "AGTD", 5123}, {0x8100, "AU9995", 1}}, 3);
  ASSERT_TRUE(ApplyPush(p.data(), int(p.size()), list));
  EXPECT_EQ(0, list[0].lastPrice);
  EXPECT_EQ(5123, list[1].lastPrice);
  EXPECT_EQ(7000, list[1].volume);
  EXPECT_EQ(2.5e6f, list[1].amount);
  // A count beyond the packet, a negative count, an entry cut short, an
  // invalid code or another type: refused, nothing changed.
  for (int32_t count : {3, -1}) {
    p = push({{0x8100, "AU9999", 39100}, {0x8200, "AGTD", 1}}, count);
    EXPECT_FALSE(ApplyPush(p.data(), int(p.size()), list)) << count;
  }
  p = push({{0x8100, "AU9999", 39100}, {0x8200, "AGTD", 1}}, 2);
  EXPECT_FALSE(ApplyPush(p.data(), int(p.size()) - 1, list));
  p = push({{0x8100, "AU9999", 39100}, {0x8200, "AG-TD", 1}}, 2);
  EXPECT_FALSE(ApplyPush(p.data(), int(p.size()), list));
  p = push({{0x8100, "AU9999", 39100}}, 1);
  p[0] = 0x02;
  EXPECT_FALSE(ApplyPush(p.data(), int(p.size()), list));
  EXPECT_EQ(0, list[0].lastPrice);
  EXPECT_EQ(5123, list[1].lastPrice);
}

namespace {

// An answer head of a type for AUTD with a count at 16.
std::vector<uint8_t> AnswerHead(uint16_t type, uint16_t count, size_t size) {
  std::vector<uint8_t> packet(size, 0);
  packet[0] = static_cast<uint8_t>(type);
  packet[1] = static_cast<uint8_t>(type >> 8);
  packet[8] = 0x01;
  packet[9] = 0x61;
  memcpy(packet.data() + 10, "AUTD", 4);
  packet[16] = static_cast<uint8_t>(count);
  packet[17] = static_cast<uint8_t>(count >> 8);
  return packet;
}

void PutI32(std::vector<uint8_t>& packet, size_t at, int32_t value) { memcpy(packet.data() + at, &value, 4); }

}  // namespace

TEST(PageData, TrendAndHistoryAnswersInTheStoreLayouts) {
  std::vector<uint8_t> trend = AnswerHead(0x0301, 3, 208 + 3 * 8);
  PutI32(trend, 44 + 12, 41234);
  PutI32(trend, 44 + 16, 900);
  for (int i = 0; i < 3; ++i) PutI32(trend, 208 + 8 * i, 41000 + i);
  TrendOfDay day;
  ASSERT_TRUE(ParseTrendAnswer(trend.data(), int(trend.size()), day));
  EXPECT_EQ("AUTD", day.code);
  EXPECT_EQ(41234, day.lastPrice);
  EXPECT_EQ(900, day.volume);
  EXPECT_EQ((std::vector<int32_t>{41000, 41001, 41002}), day.prices);
  // A count beyond the packet, a packet shorter than the points' start, or
  // another type is no trend.
  EXPECT_FALSE(ParseTrendAnswer(trend.data(), int(trend.size()) - 1, day));
  EXPECT_FALSE(ParseTrendAnswer(trend.data(), 200, day));
  std::vector<uint8_t> other = trend;
  other[0] = 0x02;
  EXPECT_FALSE(ParseTrendAnswer(other.data(), int(other.size()), day));

  std::vector<uint8_t> history = AnswerHead(0x0402, 2, 20 + 2 * 32);
  PutI32(history, 20, 20261214);
  PutI32(history, 20 + 16, 40900);
  PutI32(history, 52, 20261215);
  PutI32(history, 52 + 16, 41100);
  std::string code;
  std::vector<HistoryDay> days;
  ASSERT_TRUE(ParseHistoryAnswer(history.data(), int(history.size()), code, days));
  EXPECT_EQ("AUTD", code);
  ASSERT_EQ(2u, days.size());
  EXPECT_EQ(20261215, days[1].date);
  EXPECT_EQ(41100, days[1].close);
  EXPECT_FALSE(ParseHistoryAnswer(history.data(), int(history.size()) - 1, code, days));
  EXPECT_FALSE(ParseHistoryAnswer(history.data(), 19, code, days));

  // The requests carry the code in the head and after it.
  std::vector<uint8_t> request = BuildTrendRequest(0x6101, "AUTD");
  EXPECT_EQ(0x0301, request[0] | request[1] << 8);
  EXPECT_EQ(0, memcmp(request.data() + 10, "AUTD", 4));
  EXPECT_EQ(0, memcmp(request.data() + 22, "AUTD", 4));
  request = BuildHistoryRequest(0x6101, "AUTD", 120);
  EXPECT_EQ(0x0402, request[0] | request[1] << 8);
  EXPECT_EQ(120, request[28]);
}

namespace {
// A copy of sleep under another name, running until it is ended.
struct Dummy {
  pid_t pid = -1;
  bool Start(const std::string& path) {
    if (!testsupport::WriteFile(path, testsupport::ReadFile("/bin/sleep")) || chmod(path.c_str(), 0755) != 0)
      return false;
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
  }
  ~Dummy() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};
}  // namespace

TEST(RunningPrograms, OnlyThisUsersProcessesOfTheSameFileAreFound) {
  testsupport::TempDir dir;
  mkdir(dir.File("a").c_str(), 0755);
  mkdir(dir.File("b").c_str(), 0755);
  Dummy here, elsewhere;
  ASSERT_TRUE(here.Start(dir.File("a/TradeDummy")));
  ASSERT_TRUE(elsewhere.Start(dir.File("b/TradeDummy")));  // the same name in another folder
  const std::string a = platform::WindowsPath(dir.File("a/"));
  struct Case {
    std::string path;
    bool found;
  } cases[] = {
      {a + "TradeDummy", true},
      {a + "TradeDummy.exe", true},  // the Windows name of the file
      {a + "TRADEDUMMY.EXE", true},  // without regard to case
      {a + "TradeDumm", false},
      {platform::WindowsPath(dir.File("c/TradeDummy")), false},
      {"TradeDummy.exe", false},  // a bare name matches no path
      {"", false},
  };
  for (const Case& c : cases) {
    const std::vector<DWORD> found = FindProgramProcesses(c.path.c_str());
    EXPECT_EQ(c.found ? std::vector<DWORD>{DWORD(here.pid)} : std::vector<DWORD>{}, found) << c.path;
  }
  // this process is never among them
  char self[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, self, sizeof self);
  const std::vector<DWORD> copies = FindProgramProcesses(self);  // other runs of these tests may be listed
  EXPECT_EQ(copies.end(), std::find(copies.begin(), copies.end(), DWORD(getpid())));
}

TEST(RunningPrograms, TheTradingClientRunsFromTheProgramFolderUnlessItsNameHoldsOne) {
  EXPECT_EQ(CString("C:\\Gold\\Corvane.exe"), TradingClientPath("C:\\Gold\\", "Corvane.exe"));
  EXPECT_EQ(CString("D:\\Trade\\Corvane.exe"), TradingClientPath("C:\\Gold\\", "D:\\Trade\\Corvane.exe"));
  EXPECT_EQ(CString(), TradingClientPath("C:\\Gold\\", ""));
}

TEST(RunningPrograms, WaitingEndsWhenTheProcessesHaveEnded) {
  testsupport::TempDir dir;
  Dummy running, ended;
  ASSERT_TRUE(running.Start(dir.File("Running")));
  ASSERT_TRUE(ended.Start(dir.File("Ended")));
  EXPECT_FALSE(WaitForProcessesToEnd({DWORD(running.pid), DWORD(ended.pid)}, 0));
  // ended but not collected by its parent yet: it counts as ended
  kill(ended.pid, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(0, waitid(P_PID, ended.pid, &info, WEXITED | WNOWAIT));
  EXPECT_TRUE(WaitForProcessesToEnd({DWORD(ended.pid)}, 1000));
  EXPECT_FALSE(WaitForProcessesToEnd({DWORD(running.pid), DWORD(ended.pid)}, 0));
  EXPECT_TRUE(WaitForProcessesToEnd({}, 0));
}

TEST(CommandLine, ThePageFileIsTheFirstWordAfterTheProgramThatIsNoOption) {
  struct Case {
    const char* line;
    const char* file;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"/opt/q/Quotation", ""},
      {"/opt/q/Quotation --server 127.0.0.1:1", ""},
      {"/opt/q/Quotation --server 127.0.0.1:1 /tmp/page.qte", "/tmp/page.qte"},
      {"Quotation /tmp/page.qte --server 127.0.0.1:1", "/tmp/page.qte"},
      {"Quotation -x page.qte other.qte", "page.qte"},
      {"\"/opt/my q/Quotation\" \"C:\\My Pages\\a b.qte\" --server h:1", "C:\\My Pages\\a b.qte"},
      {"Quotation --server", ""},
      {"Quotation \"\" page.qte", "page.qte"},
  };
  for (const Case& c : cases) EXPECT_EQ(CString(c.file), qshell::CommandLineFile(c.line)) << (c.line ? c.line : "null");
}

// Only an embedded or automated run goes without the start screen (and the
// tip of the day with it); the program's own path and a page file do not.
TEST(CommandLine, OnlyAnEmbeddedOrAutomatedRunGoesWithoutTheStartScreen) {
  struct Case {
    const char* line;
    bool shows;
  } cases[] = {
      {nullptr, true},
      {"Quotation", true},
      {"Quotation --server 127.0.0.1:1 page.qte", true},
      {"/Embedding/Quotation", true},
      {"Quotation /Embedding", false},
      {"Quotation -embedding", false},
      {"Quotation --server h:1 /AUTOMATION", false},
      {"Quotation \"/Automation\"", false},
      {"Quotation /EmbeddingX -Auto Embedding", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shows, qshell::CommandLineShowsSplash(c.line)) << (c.line ? c.line : "null");
}
