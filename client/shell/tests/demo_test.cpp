// The demonstration folder the client is shown with: every colour scheme it
// offers keeps text readable on its backgrounds, and after a login with its
// answers every query of the after-login start is answered, the order panel
// names its order code and offers the customer's own instruments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/base/tests/suite_paths.h"
#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

using namespace testsupport;
using shelltest::Has;

namespace {

const std::string kDemoSettings = suitepaths::SourceDir() + "/client/shell/demo/Setting/";

// The relative luminance of a colour and the contrast ratio of two, as the
// common accessibility rules measure them; 4.5 is the least ratio they ask
// of normal text.
double Luminance(COLORREF colour) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
         0.0722 * channel(GetBValue(colour));
}
double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
constexpr double kReadableContrast = 4.5;

TEST(DemonstrationColours, EverySchemeHoldsEveryColourAndKeepsTextReadable) {
  TempDir folder;
  mkdir(folder.File("Setting").c_str(), 0755);
  const std::string file = folder.File("Setting/Color.ini");
  WriteFile(file, ReadFile(kDemoSettings + "Color.ini"));
  CConfigMgr::Instance().BuildPaths(folder.Path());
  CColorMgr& colours = CColorMgr::Instance();
  colours.Reload();

  const auto schemes = colours.GetSchemeList();
  ASSERT_EQ(schemes.size(), 4u);
  EXPECT_EQ(schemes[0].first, "curscheme");
  const struct {
    const char* text;
    const char* background;
  } pairs[] = {
      {"clrTitleBarText", "clrTitleBarBk"}, {"clrMenuSelText", "clrMenuSelBk"}, {"clrText", "clrbk"},
      {"clrTabText", "clrTabSel"},          {"clrTabText", "clrTabUnSel"},      {"clrListText", "clrListbk"},
      {"clrListText", "clrListEven"},       {"clrListText", "clrListOdd"},      {"clrPriceText", "clrPriceEven"},
  };
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.first);
    // Every key is written out: applying a scheme copies it whole.
    for (const auto& key : DefaultColors()) {
      char value[64] = "";
      GetPrivateProfileStringA(scheme.first.c_str(), key.first, "", value, sizeof value, file.c_str());
      EXPECT_NE(value[0], '\0') << key.first;
    }
    ColorTable table;
    colours.LoadColorScheme(table, scheme.first);
    for (const auto& pair : pairs)
      EXPECT_GE(Contrast(table[pair.text].color, table[pair.background].color), kReadableContrast)
          << pair.text << " on " << pair.background;
  }
  // The colours in use are those of the title bar the client opens with.
  EXPECT_GE(Contrast(colours.GetColor("clrTitleBarText"), colours.GetColor("clrTitleBarBk")), kReadableContrast);
  CConfigMgr::Instance().BuildPaths("/nonexistent/");
  colours.Reload();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    usleep(20000);
  }
  return done();
}

// In a process of its own: the after-login start is once per program run.
TEST(DemonstrationRun, AfterLoginEveryQueryIsAnsweredAndTheOrderPanelHasItsData) {
  const char* marker = "SHELL_DEMONSTRATION_RUN_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(
        shelltest::RunInOwnProcess("DemonstrationRun.AfterLoginEveryQueryIsAnsweredAndTheOrderPanelHasItsData", marker))
        << "the demonstration run failed (its output is above)";
    return;
  }
  shelltest::Server server;
  ASSERT_TRUE(server.Start());
  for (const std::string& code : shelltest::DemoAnswerCodes()) server.Answer(code, shelltest::DemoAnswer(code));
  shelltest::ClientFolder folder(server.Address());
  WriteFile(folder.File("Setting/SGEOptional.ini"), ReadFile(kDemoSettings + "SGEOptional.ini"));
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler::Instance().SetApi(nullptr);
  CAppContext::Instance().Reset();
  CTipsStore::Instance().Clear();
  RspLogin login;
  shelltest::LogIn(server, &login);
  if (HasFatalFailure()) return;

  // The customer is named by its ten-digit number, as the exchange names it.
  EXPECT_EQ(login.acct_no, "1000000001");
  CTradeHandler::Instance().InitAfterLogin(login);
  // The delayed query of the customer's funds and positions comes last.
  EXPECT_TRUE(WaitFor([] { return CCustPosiCache::Instance().GetUsableFunds() > 0; }, 15000)) << server.Log();
  CAppContext::Instance().StopThreads();
  EXPECT_EQ(CAppContext::Instance().GetAcctNo(), "1000000001") << "the customer information's number";
  EXPECT_EQ(CAppContext::Instance().GetCustId(), "1000000001");

  const std::string log = server.Log();
  EXPECT_FALSE(Has(log, "source=unknown")) << "a query without a demonstration answer:\n" << log;
  std::list<PromptMsg> prompts;
  for (const PromptMsg& prompt : CTipsStore::Instance().GetTips(prompts, 0))
    EXPECT_FALSE(Has(prompt.title, "失败")) << prompt.title << ": " << prompt.body;

  TradeType openLong;
  openLong.Set(1, 3);
  EXPECT_EQ(GetTradeTypeName(openLong), "开多仓");
  // The largest opening the usable funds (380,300.00) cover holds each lot's
  // margin (10 %) besides its fees (0.06 %).
  const struct {
    const char* inst;
    double price;
    int lots;
  } largest[] = {{"Au(T+D)", 598.50, 6}, {"mAu(T+D)", 598.40, 63}};
  for (const auto& c : largest) {
    OrderParam order;
    order.key = InstKey(c.inst);
    order.tradeType = openLong;
    order.price = c.price;
    EXPECT_EQ(CCustPosiCache::Instance().GetMaxOrderAmount(order), c.lots) << c.inst;
  }
  std::vector<InstKey> own;
  CInstListMgr::Instance().GetInstList(own, 1, 7);
  std::vector<std::string> ids;
  for (const InstKey& key : own) ids.push_back(key.instId);
  // Au100g is the quote-driven market's, SHAU the fixing-price one.
  EXPECT_EQ(ids, (std::vector<std::string>{"Au(T+D)", "mAu(T+D)", "Ag(T+D)", "Au99.99", "Au99.95", "Au100g", "SHAU"}));
  // The contract details name each instrument's variety type.
  for (const InstKey& key : own) {
    const InstInfo* info = CInstMgr::Instance().FindInst(key);
    ASSERT_NE(info, nullptr) << key.instId;
    EXPECT_NE(GetVarietyTypeName(info->varietyType), GetVarietyTypeCode(info->varietyType)) << key.instId;
  }

  RspHeader out;
  ReqLogout bye;
  EXPECT_EQ(CTradeHandler::Instance().Logout(out, bye, 2), 0) << out.rsp_msg;
}

}  // namespace
