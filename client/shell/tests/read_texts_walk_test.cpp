// What the user reads in the real client against the simulated exchange:
// the silver fixing windows offer silver and the last settlement price the
// market trades around, the close trial's price keeps its first digit in
// view while it is typed, and the plain message boxes of a hot-key conflict
// and of a server list that cannot be deciphered carry the client's title.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "file_wait.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

class ReadTexts : public shelltest::ExchangeClientTest {
 protected:
  void SetInfo(const char* key, const char* value) {
    ASSERT_TRUE(::WritePrivateProfileStringA("info", key, value, (bin + "config.ini").c_str()));
  }
};

// What the run reported the control of a command's window to read.
std::string ReadOf(const std::string& out, int command, int control) {
  std::smatch m;
  const std::regex line("command " + std::to_string(command) + " control " + std::to_string(control) +
                        " shows \"([^\"]*)\"");
  return std::regex_search(out, m, line) ? std::string(m[1]) : std::string("(not read)");
}

// The silver trading and reference-price windows open on silver, not on
// the customer's gold listed first; silver's last settlement price lies
// inside the day's limits of the market's silver deferred contract
// (6700 to 8200 a kilogram), as gold's lies inside gold's.
TEST_F(ReadTexts, TheSilverFixingWindowsOfferSilverAtAPriceInsideTheMarketsLimits) {
  const std::string out =
      Run("1024x768",
          {"CORVANE_DEMO_WINDOWS=1156,1157,1095", "CORVANE_DEMO_PRESS=1156:2319?,1157:1051?,1157:2292?,1095:2292?"},
          "fixing");
  EXPECT_EQ(ReadOf(out, 1156, 2319), "SHAG") << out;
  EXPECT_EQ(ReadOf(out, 1157, 1051), "SHAG") << out;
  const struct {
    int command;
    double lower, upper;
  } windows[] = {{1157, 6700, 8200}, {1095, 540, 660}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.command);
    const std::string settled = ReadOf(out, w.command, 2292);
    ASSERT_FALSE(settled.empty() || settled == "(not read)" || settled == "--") << out;
    std::string plain;
    for (char c : settled)
      if (c != ',') plain += c;
    const double price = std::stod(plain);
    EXPECT_GE(price, w.lower) << settled;
    EXPECT_LE(price, w.upper) << settled;
  }
}

// The trial's price typed in whole, as the user types it over the preset
// one: every digit stays in view.
TEST_F(ReadTexts, TheCloseTrialsTypedPriceKeepsItsFirstDigitInView) {
  const std::string out =
      Run("1024x768", {"CORVANE_DEMO_WINDOWS=1030", "CORVANE_DEMO_PRESS=1030:1051#0,1030:1082=599.50,1030:1081=1"},
          "trial");
  EXPECT_NE(out.find("command 1030 typed into 1082 now \"599.50\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1030 typed into 1081 now \"1\"\n"), std::string::npos) << out;
}

// Opened from the menu the close trial starts on an instrument the
// customer works on, here the deferred one demo01 holds two lots of long:
// the close type sells, its usable quantities are told and preset.
TEST_F(ReadTexts, TheCloseTrialFromTheMenuStartsOnAnInstrumentHeld) {
  const std::string out =
      Run("1024x768", {"CORVANE_DEMO_WINDOWS=1030", "CORVANE_DEMO_PRESS=1030:1051?,1030:1010?,1030:1081?"}, "trial");
  EXPECT_NE(out.find("command 1030 control 1051 shows \"Au(T+D)"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1030 control 1010 shows \"多仓:2  空仓:0\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1030 control 1081 shows \"2\""), std::string::npos) << out;
}

// demo02 holds no position: the trial from the menu starts on the order
// panel's deferred instrument, with nothing to close of it.
TEST_F(ReadTexts, TheCloseTrialFromTheMenuStartsOnTheOrderPanelsInstrument) {
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"), {"-screen", "0", "1024x768x24"})) << ReadFile(dir.File("xvfb.out"));
  const std::vector<std::string> env =
      shelltest::DemoLogin(x.Display(), dir.File("bare.png"), "demo02", "demo5678",
                           {"CORVANE_DEMO_WINDOWS=1030", "CORVANE_DEMO_PRESS=1030:1051?,1030:1010?"});
  ASSERT_EQ(0, shelltest::RunClient(bin, env, dir.File("bare.out"))) << ReadFile(dir.File("bare.out"));
  const std::string out = ReadFile(dir.File("bare.out"));
  EXPECT_EQ(ReadOf(out, 1030, 1051), "Au(T+D)") << out;
  EXPECT_EQ(ReadOf(out, 1030, 1010), u8"多仓:0  空仓:0") << out;
}

// Ctrl+P held elsewhere when the main window registers its export key.
TEST_F(ReadTexts, AHotKeyConflictIsToldUnderTheClientsTitle) {
  // The option set in the shipped file's own section, spelt "info".
  std::string config = ReadFile(bin + "config.ini");
  const size_t section = config.find("[info]");
  ASSERT_NE(section, std::string::npos);
  config.insert(section + 6, "\nListToExcel=1");
  ASSERT_TRUE(WriteFile(bin + "config.ini", config));
  const std::string out = Run("1024x768", {"CORVANE_DEMO_HOTKEY_TAKEN=1"}, "hotkey");
  ASSERT_NE(out.find("Ctrl+P is held elsewhere"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"Corvane: [黄金交易系统] 热键Ctrl+P 冲突！\n"), std::string::npos) << out;
}

// A server list that cannot be deciphered: the login window says so as it
// asks for its first verification picture, and can go no further.
TEST_F(ReadTexts, AServerListThatCannotBeDecipheredIsToldUnderTheClientsTitle) {
  SetInfo("ip_info", "00009999abcdef");
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  const std::string out = dir.File("list.out");
  shelltest::Process client;
  ASSERT_TRUE(client.Start({bin + "Corvane"},
                           shelltest::DemoLogin(x.Display(), dir.File("list.png"), "demo01", "demo1234"), out));
  std::string text;
  EXPECT_TRUE(shelltest::AwaitFileHolding(out, u8"地址解密失败", 60000, &text)) << text;
  EXPECT_NE(text.find(u8"Corvane: [黄金交易系统] 地址解密失败\n"), std::string::npos) << text;
  client.Kill();
}

}  // namespace
