// The login context's answers from the instrument table, the system
// parameters and the quote cache.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/tests/context_fixture.h"
#include "client/foundation/tests/support.h"
#include "support.h"
#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/trade/CommHandler.h"

// The customer's list (from the Setting folder of a program folder of the
// test's own) comes first, without repeats, then the table's instruments of
// the kind that the list does not hold, in id order.
TEST_F(AppContextTest, MergedInstrumentListKeepsListOrderThenAddsTheTable) {
  TempDir dir;
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string programFolder = config.GetInstallDir();
  config.BuildPaths(dir.Path());
  WriteFileBytes(dir / "Setting/SGEOptional.ini",
                 "[Info]\nAllColumnIDs=MlAu(T+D)∧MlAg(T+D)∧MlmAu(T+D)∧MlOff(T+D)∧MlNone\n"
                 "UserColumnIndexs=0∧1∧0∧2∧3∧4\n");
  AddTableInst("MlAg(T+D)", 1, 1);
  AddTableInst("MlAu(T+D)", 1, 0.01);
  AddTableInst("MlmAu(T+D)", 1, 0.05);
  AddTableInst("MlOff(T+D)", 1, 0.01, false);  // inactive: never in the list
  AddTableInst("MlAu(T+N1)", 1, 0.01);
  AddTableInst("MlAu99.99", 0, 0.01);  // another kind
  AddTableInst("MlAu(T+N2)", 1, 0.01);
  CInstListMgr::Instance().Reload();
  std::vector<std::string> out;
  ctx.MergeInstLists(out, 1, 1, "ml");
  EXPECT_EQ(out, (std::vector<std::string>{"MlAu(T+D)", "MlAg(T+D)", "MlmAu(T+D)", "MlAu(T+N1)", "MlAu(T+N2)",
                                           "MlOff(T+D)"}));
  // Nothing matches the filter: nothing merged.
  out.clear();
  ctx.MergeInstLists(out, 1, 1, "no-such-inst");
  EXPECT_TRUE(out.empty());
  config.BuildPaths(programFolder);
  CInstListMgr::Instance().Reload();
}

namespace {
// The system parameters the simulated server answers (9030), by id; any
// other id is refused.
std::map<std::string, std::string> g_serverParams;

int AnswerSystemParams(CRspPacket& reply, CReqPacket& request, const std::string& code) {
  const auto it = g_serverParams.find(request.GetFieldValue("para_id"));
  if (code != "9030" || it == g_serverParams.end()) {
    reply.SetRspCode("HJ9999");
    return 0;
  }
  reply.SetRspCode("00000000");
  reply.SetField("htm_para_info", "para_id｜para_value｜∧" + it->first + "ˇ" + it->second + "ˇ｜∧");
  return 0;
}
}  // namespace

TEST_F(AppContextTest, DeferredDeliveryTestPriceByBaseAndRate) {
  struct Case {
    const char* base;  // nullptr: the parameter is not cached
    const char* rate;
    double average, lastClose, lastSettle;
    double test, delivery;
  } cases[] = {
      {nullptr, nullptr, 0, 300, 310, 1.07 * 310, 1.07 * 310},  // lastSettle and 0.07 by default
      {"average", "0.1", 305, 300, 310, 1.1 * 305, 305},        // a non-zero average is the price
      {"lastClose", "0", 0, 300, 310, 300, 300},
      {"lastSettle", "0.05", 0, 300, 0, 1.05 * 300, 1.05 * 300},  // zero settlement: the last close
      {"average", "0.05", 0, 0, 310, 0, 0},                       // zero and zero
      {"other", "0.05", 0, 300, 310, 1.05 * 310, 1.05 * 310},     // any other base: settlement
  };
  // The parameters come from the server through the simulation path.
  CConfigMgr::Instance().SetSimulationMode(true);
  CCommHandler::Instance().SetSimulator(AnswerSystemParams);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base ? c.base : "(default)");
    CSystemParamMgr::Instance().Clear();
    g_serverParams.clear();
    if (c.base) {
      g_serverParams["DeferDeliveryTestPriceBasePrice"] = c.base;
      g_serverParams["DeferDeliveryTestPriceUpRate"] = c.rate;
    }
    QuoteRecord q;
    q.key = InstKey("Au(T+D)");
    q.SetField(QuoteRecord::kAverage, c.average);
    q.SetField(QuoteRecord::kLastClose, c.lastClose);
    q.SetField(QuoteRecord::kLastSettle, c.lastSettle);
    CQuoteCache::Instance().UpdateQuote(q);
    EXPECT_NEAR(ctx.CalcDeferDeliveryTestPrice("Au(T+D)"), c.test, 1e-9);
    EXPECT_NEAR(ctx.GetDeferDeliveryPrice("Au(T+D)"), c.delivery, 1e-9);
  }
  // An instrument without a quote has no price.
  EXPECT_EQ(ctx.GetDeferDeliveryPrice("Ag(T+D)"), 0);
  CSystemParamMgr::Instance().Clear();
  CCommHandler::Instance().SetSimulator(nullptr);
  CConfigMgr::Instance().SetSimulationMode(false);
}
