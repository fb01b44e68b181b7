// The shell of the running program against the simulated quote server: the
// status window's index set, the colours of the pages' tab strips, the tab
// names of a page and the quote link's reconnection setting.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <afx.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/file_wait.h"
#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
#include "platform/winstr.h"
#include "platform/paths.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/spawned_program.h"
#include "quotation/shell/tests/picture_pixels.h"

namespace shell_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

using spawnedprogram::kSlower;
using spawnedprogram::Program;

std::string U(const char* gbk) { return platform::GbkToUtf8(gbk); }

class ShellProgramTest : public ::testing::Test {
 protected:
  ~ShellProgramTest() override { suitepaths::EndXServer(xvfb_, display_); }
  void SetUp() override {
    std::string why;
    xvfb_ = suitepaths::StartXServer(dir_.File("xvfb.out"), &display_, &why, {"-noreset"});
    if (xvfb_ < 0) GTEST_SKIP() << why;
    bin_ = dir_.File("bin/");
    ASSERT_EQ("", spawnedprogram::MakeProgramFolder(ProgramFolder(), bin_));
    // the tip of the day ticked away before
    ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n"));
    StartServer();
  }
  // The quote server on a port it picks, or on the port the test holds
  // (where it can start again after it was stopped).
  void StartServer() {
    const std::string portFile = dir_.File("quotesrv.port");
    std::filesystem::remove(portFile);
    const std::string port = held_ ? std::to_string(held_->Port()) : "0";
    ASSERT_TRUE(server_.Start(
        {ProgramFolder() + "quotesrv", "--port", port, "--port-file", portFile, "--log", dir_.File("quotesrv.log")},
        dir_.File("quotesrv.out")));
    port_ = testsupport::PortOfPortFile(portFile, 10000);
    ASSERT_GT(port_, 0) << ReadFile(dir_.File("quotesrv.out"));
  }
  void HoldThePort() { held_ = std::make_unique<testsupport::RefusingPort>(true); }

  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + display_, "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir_.Path(), "QUOTATION_TRACE=1"};
  }
  // Runs the program's demonstration to its end; its output.
  std::string Run(int* status, const std::vector<std::string>& more) {
    std::vector<std::string> env = Environment();
    env.push_back("QUOTATION_WAIT_SECONDS=" + std::to_string(20 * kSlower));
    env.push_back("QUOTATION_SCREENSHOT=" + dir_.File("main.png"));
    env.insert(env.end(), more.begin(), more.end());
    return spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation.out"), status);
  }
  // The line of the output that begins with `head` (its last one), without the head.
  static std::string LineAfter(const std::string& out, const std::string& head) {
    const size_t at = out.rfind(head);
    if (at == std::string::npos) return std::string();
    return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::RefusingPort> held_;
  testsupport::Child server_;
  pid_t xvfb_ = -1;
  std::string display_, bin_;
  int port_ = 0;
};

// ---- the status window's index set

// The index strip file as "指数条设置" saves it: its header, the current
// market, then each market's group of three instruments.
void WriteIndexStripFile(const std::string& path, uint16_t current,
                         const std::vector<std::pair<uint16_t, std::vector<const char*>>>& groups) {
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  CArchive archive(&file, CArchive::store);
  // the file's header: 0, the format version 1, two zero words
  archive << uint32_t(0) << uint32_t(1) << uint32_t(0) << uint32_t(0);
  archive << current << static_cast<int32_t>(groups.size());
  for (const auto& group : groups) {
    archive << group.first;
    for (size_t i = 0; i < 3; ++i) {
      StockUserInfo stock;
      if (i < group.second.size()) {
        stock.codeInfo.type = 0x6101;
        strncpy(stock.codeInfo.code, group.second[i], sizeof stock.codeInfo.code);
      }
      stock.Serialize(archive);
    }
  }
  archive.Close();
}

// The status window shows the group of the strip's current market that the
// user picked in "指数条设置" and saved; a start without picks shows the
// first three listed instruments (the gold market has no major indexes).
TEST_F(ShellProgramTest, TheStatusBarShowsTheIndexGroupPickedInTheStripSettingsAfterARestart) {
  const struct {
    const char* what;
    uint16_t current;
    std::vector<std::pair<uint16_t, std::vector<const char*>>> groups;
    std::vector<const char*> shown, notShown;
  } cases[] = {
      {"no picks", 0, {}, {"黄金9999", "黄金9995", "黄金100克"}, {"铂金9995"}},
      {"the first market's group",
       0x1000,
       {{0x1000, {"PT9995", "AGTD", "AU50"}}, {0x4000, {"AU9999"}}},
       {"铂金9995", "白银延期", "黄金50克"},
       {"黄金9999", "黄金9995"}},
      {"another market's group current",
       0x4000,
       {{0x1000, {"PT9995"}}, {0x4000, {"AG9999"}}},
       {"白银9999"},
       {"铂金9995", "黄金9999"}},
  };
  const std::string file = bin_ + "UserDefineIndex/UserDefineIndex.dat";
  std::filesystem::create_directories(bin_ + "UserDefineIndex");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.current) WriteIndexStripFile(file, c.current, c.groups);
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
    EXPECT_EQ(0, status) << out;
    const std::string line = LineAfter(out, "Quotation: status ticker ");
    ASSERT_FALSE(line.empty()) << out;
    for (const char* name : c.shown) EXPECT_NE(std::string::npos, line.find(U(name))) << name << ": " << line;
    for (const char* name : c.notShown) EXPECT_EQ(std::string::npos, line.find(U(name))) << name << ": " << line;
  }
}

// ---- the tab strips on the picked background

using picturepixels::CellsOf;

// The chart background picked on the colour page of "系统设置" is the
// ground of the right panel's tab strip and of the chart page's bottom tab
// strip too, as of the panes beside them.
TEST_F(ShellProgramTest, TheRightPanelsAndTheChartPagesTabStripsLieOnThePickedBackground) {
  constexpr COLORREF navy = RGB(0, 0, 128);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_SCHEME_COLOUR=8388608", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  HBITMAP picture = LoadPngFile(dir_.File("main.png").c_str());
  ASSERT_NE(nullptr, picture) << out;
  // the strips on the 1288 by 1032 screen: their tabs and texts cover the
  // rest (the right panel's chosen tab a third of it)
  const struct {
    const char* strip;
    CRect area;
    int share;  // at least 1/share of the cells
  } strips[] = {
      {"right panel's tabs", CRect(1062, 63, 1280, 75), 3},
      {"chart page's bottom tabs", CRect(62, 944, 1040, 957), 2},
  };
  for (const auto& strip : strips) {
    const int cells = ((strip.area.Width() + 3) / 4) * ((strip.area.Height() + 3) / 4);
    EXPECT_GT(CellsOf(picture, strip.area, navy), cells / strip.share) << strip.strip << "\n" << out;
  }
  ::DeleteObject(picture);
}

// ---- the reconnection setting

// The program while its quote server goes away and comes back: it runs
// until it is asked to close.
class ShellLinkLossTest : public ShellProgramTest {
 protected:
  void SetUp() override {
    HoldThePort();
    ShellProgramTest::SetUp();
  }
  // Waits for `text` in the program's output after `*from`, which then
  // points behind it; false when it did not come in time.
  bool WaitForOutput(const std::string& text, size_t* from, int seconds = 40 * kSlower) {
    const std::string utf8 = U(text.c_str());
    size_t at = std::string::npos;
    if (!suitepaths::AwaitFile(
            dir_.File("quotation.out"),
            [&](const std::string& out) { return (at = out.find(utf8, *from)) != std::string::npos; }, seconds * 1000))
      return false;
    *from = at + utf8.size();
    return true;
  }
  // The site record of the communication settings with "断线时自动重连"
  // ticked or not.
  void WriteSiteRecord(bool reconnect) {
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    site.classBytes[0] = 1;
    site.autoReconnect = reconnect ? 1 : 0;
    const CString value = siteconfig::EncodeLettersUnsigned(&site, sizeof site);
    ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, siteconfig::SiteSection, value,
                                           (bin_ + "Setting/Communication.ini").c_str()));
  }
};

TEST_F(ShellLinkLossTest, ALostSessionIsDialledAgainOnlyWhileAutomaticReconnectionIsTicked) {
  for (const bool reconnect : {true, false}) {
    SCOPED_TRACE(reconnect ? "ticked" : "unticked");
    WriteSiteRecord(reconnect);
    if (!server_.Running()) StartServer();
    Program program;
    ASSERT_TRUE(program.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)}, Environment(),
                              dir_.File("quotation.out")));
    size_t at = 0;
    ASSERT_TRUE(WaitForOutput("Quotation: login 1 subscribed the pushes", &at)) << ReadFile(dir_.File("quotation.out"));
    server_.Stop();
    ASSERT_TRUE(WaitForOutput("Quotation: the quote link is down (连接断开)", &at))
        << ReadFile(dir_.File("quotation.out"));
    if (!reconnect)
      ASSERT_TRUE(WaitForOutput("Quotation: the quote link stays down: 断线时自动重连 is off", &at))
          << ReadFile(dir_.File("quotation.out"));
    StartServer();
    if (reconnect)
      ASSERT_TRUE(WaitForOutput("Quotation: logged in again (login 2)", &at)) << ReadFile(dir_.File("quotation.out"));
    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.Wait(30 * kSlower)) << ReadFile(dir_.File("quotation.out"));
    const std::string out = ReadFile(dir_.File("quotation.out"));
    EXPECT_EQ(reconnect, out.find("Quotation: logged in again") != std::string::npos) << out;
    EXPECT_EQ(!reconnect, out.find(U("stays down: 断线时自动重连")) != std::string::npos) << out;
  }
}

// ---- the names of a page's tabs

// A page file of one view: the view's request (kind, flags, instrument) and
// its class, with nothing else kept.
std::string OneViewPageFile(unsigned kind, unsigned flags, unsigned codeType, const std::string& code,
                            const std::string& viewClass) {
  std::string bytes;
  auto u16 = [&](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8 & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto text = [&](const std::string& t) {
    bytes += static_cast<char>(t.size());
    bytes += t;
  };
  u16(1), u16(2), u32(0), u32(0), u32(kind), u32(flags), u16(codeType);
  text(code);
  bytes += std::string(32, '\0');
  for (int i = 0; i < 12; ++i) u16(0);
  text(viewClass);
  bytes += '\0';
  u32(0), u32(0);
  bytes += '\0';
  u16(0xFFFF);
  return bytes;
}

// A chart page the user stored under a name of its own goes by it: its
// caption (the name and the instrument) on its page tab at the left edge
// and its name on its window tab above the pages. The technical-analysis
// page, whose page name every such page shares, has its instrument's code
// on the narrow page tab and the page name with the code on its window
// tab, as its saved page is named ("技术分析-AUTD").
TEST_F(ShellProgramTest, AChartPageGoesByItsSavedPageNameOnItsPageTabAndItsWindowTab) {
  std::filesystem::create_directories(bin_ + "SelfDir");
  ASSERT_TRUE(WriteFile(bin_ + U("SelfDir/页面设置.cfg"), U("[我的K线]\r\n页面ID=29900\r\n描述=K线\r\n")));
  ASSERT_TRUE(WriteFile(bin_ + "SelfDir/" + U("我的K线") + ".qte",
                        OneViewPageFile(105, 0x30006, 0x6101, "AUTD", "CViewQuote")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_OPEN_PAGE=" + U("我的K线")});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find(U("Quotation: page 我的K线 opened from its page file"))) << out;
  // the market quote page, the technical-analysis page of AUTD, the stored page in front
  EXPECT_EQ(U("市场报价, AUTD, 我的K线-黄金延期+*"), LineAfter(out, "Quotation: at the end the page tabs show "))
      << out;
  EXPECT_EQ(U("市场报价, 技术分析-AUTD, 我的K线*"), LineAfter(out, "Quotation: the window tabs show ")) << out;
}

// ---- the intelligent selection's instruments

// The strategy 智能选股 shows first has its instruments shown on the market
// quote page (as the block of the selections' results), the chart page's
// AUTD for a strategy that holds on every stored day.
TEST_F(ShellProgramTest, TheIntelligentSelectionsPickedStrategyHasItsInstrumentsShownOnTheMarketQuotePage) {
  if (!std::filesystem::exists(bin_ + "libFormulary.so")) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGALL", "C>0;"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WritePrivateProfileStringA("趋势", "XGALL", "", (bin_ + "Setting/IntelligentGroup.ini").c_str()));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_INTELLIGENT_SELECTION=1"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos,
            out.find(U("Quotation: [智能选股] shows the groups 趋势, the strategies XGALL: 共选中1")))
      << out;
  // the market quote page comes in front (the chart page was) with the block
  EXPECT_EQ(0u, LineAfter(out, "Quotation: the page in front is ").find(U("\"市场报价"))) << out;
  const std::string block = ReadFile(platform::NativePath((bin_ + "Block/条件选股.blk").c_str()));
  ASSERT_EQ(4u + 8u, block.size());
  EXPECT_EQ(888, *reinterpret_cast<const int32_t*>(block.data()));
  EXPECT_EQ(std::string("AUTD"), block.substr(6, 4));
}

}  // namespace shell_program
