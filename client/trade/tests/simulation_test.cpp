// Offline mode through the trade handler: requests are answered from the
// canned answers of the simulator, nothing reaches the library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Simulator.h"
#include "client/trade/SimOrderPath.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

namespace {

// Counts each call and fails it. A request that slips past the simulator therefore shows twice, as
// a -1 and as a count above zero.
struct NoLibrary : ITraderApiCalls {
  int calls = 0;
  int InitApi(std::string&, const PACKET_INFO&) override { return ++calls, -1; }
  int Authenticate(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
  int Login(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
  int HandleReqAndRsp(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
};

TEST(OfflineMode, TransactionsAreAnsweredFromTheCannedAnswers) {
  testsupport::TempDir dir;
  // The file below goes into this subfolder, so the folder has to exist before the write.
  mkdir((dir.Path() + "Simulate").c_str(), 0755);
  // The first section is named by code and suffix, the second by the bare code. The blanks around
  // HJ0000 are deliberate: the code must come back without them.
  ASSERT_TRUE(testsupport::WriteFile(dir.File("Simulate/Data.ini"),
                                     "[8002_1]\nrsp_code= HJ0000 \nrsp_body=rsp_msg=已退出#x=1#\n"
                                     "[1020]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n"));
  CConfigMgr& cfg = CConfigMgr::Instance();
  // The paths belong to the process-wide configuration, so the old folder is kept to be put back
  // at the end.
  const std::string oldDir = cfg.GetInstallDir();
  cfg.BuildPaths(dir.Path());
  cfg.SetSimulationMode(true);
  NoLibrary api;
  CCommHandler::Instance().SetApi(&api);
  // No simulator is handed in, yet the answers must still come from the file written above.
  CCommHandler::Instance().SetSimulator(nullptr);

  RspHeader rsp;
  ReqLogout req;
  EXPECT_EQ(CTradeHandler::Instance().Logout(rsp, req, 3), 0);  // section 8002_1
  EXPECT_EQ(rsp.rsp_code, "HJ0000");
  EXPECT_EQ(rsp.rsp_msg, "已退出");

  // A failure code from the bare code's section is a failed transaction.
  RspUserInfo info;
  ReqUserInfo ureq;
  // The return value says only that an answer was obtained: it is 0 although the answer is HJ9999.
  // CheckResult turns that pair into -1.
  EXPECT_EQ(CCommHandler::Instance().DoTransaction(tx::QueryUserInfo, info, ureq, "1020", 0), 0);
  EXPECT_EQ(CTradeHandler::CheckResult(0, info.rsp_code), -1);
  EXPECT_EQ(info.rsp_msg, "失败");
  EXPECT_EQ(api.calls, 0);

  cfg.SetSimulationMode(false);
  // api is a local object, so the handler has to let go of it before the test returns.
  CCommHandler::Instance().SetApi(nullptr);
  cfg.BuildPaths(oldDir);
}

TEST(OfflineMode, SimulatedOrderPathSerials) {
  COrderHandlerSim& path = COrderHandlerSim::Instance();
  // The object is shared with other tests that may have drawn serials, so the counters are set
  // back before the first one is checked.
  path.InitSerials();
  // The argument picks one of three separate counters, starting at 10001, 20001 and 30001. Drawing
  // from one does not move the others, and an argument of 3 gives an empty string.
  EXPECT_EQ(path.NextSerial(0), "10001");
  EXPECT_EQ(path.NextSerial(1), "20001");
  EXPECT_EQ(path.NextSerial(2), "30001");
  EXPECT_EQ(path.NextSerial(2), "30002");
  EXPECT_EQ(path.NextSerial(3), "");
  path.InitSerials();  // a new start begins again
  EXPECT_EQ(path.NextSerial(2), "30001");
}

}  // namespace

#include "client/foundation/GlobalObjects.h"
#include "client/trade/TradeGlobals.h"

TEST(TradeGlobals, HandlersTakeTheirPlacesInTheConstructionOrder) {
  // Has to come before the construction, which can only build what has been installed by then.
  InstallTradeGlobalObjects();
  const std::vector<std::string> done = ConstructGlobalObjects();
  // Gives the position of a name, or the size of the list when the name is missing. The two
  // ASSERT_LT checks rule out that second case for the names the later comparisons build on.
  auto at = [&done](const char* name) { return std::find(done.begin(), done.end(), name) - done.begin(); };
  ASSERT_LT(at("CTradeHandler"), static_cast<long>(done.size()));
  ASSERT_LT(at("CCommHandler"), static_cast<long>(done.size()));
  // The + 1 demands direct neighbours, not just the right order; the last check below asks for
  // order alone.
  EXPECT_EQ(at("CTradeHandler"), at("CTipsStore") + 1);
  EXPECT_EQ(at("CMyLog"), at("CTradeHandler") + 1);
  EXPECT_EQ(at("CCommHandler"), at("CSimulator") + 1);
  EXPECT_EQ(at("CConnectStateMgr"), at("CCommHandler") + 1);
  EXPECT_LT(at("COrderHandlerSim"), at("CTradeHandler"));
}

#include "client/business/OrderHandler.h"
#include "client/business/tests/fill.h"
#include "client/trade/BroadcastHandler.h"

namespace {

// The simulated exchange steps its orders into notices for the broadcast
// handler: amount 1 is matched on the third pass, 31 fails, 32 stays
// entered, and a cancel request cancels.
TEST(OfflineMode, TheSimulatedExchangeWorksOrdersIntoNotices) {
  tablefill::ResetTables();
  tablefill::AddInst("Au(T+D)", 1, 0.01);
  COrderHandler::Instance().Clear();
  // A handler of the test's own instead of the shared one. The sink holds a reference to it, so
  // the sink must be removed before the test ends.
  CBroadcastHandler handler;
  handler.SetFirstStatePause(0);
  CSimulator::SetSink([&handler](const SimBroadcast& b) { handler.DispatchSimulated(b); });
  COrderHandlerSim& path = COrderHandlerSim::Instance();
  path.Clear();
  // Makes the first match number predictable: 30001, checked at the end.
  path.InitSerials();
  auto order = [](const char* local, int amount) {
    OrderRecord o;
    o.key = InstKey("Au(T+D)");
    o.tradeType.Set(1, 1);
    o.price = 300;
    o.amount = amount;
    o.localOrderNo = local;
    return o;
  };
  path.AddOrder(order("S1", 1));
  path.AddOrder(order("S31", 31));
  path.AddOrder(order("S32", 32));
  path.AddOrder(order("SD", 2));
  // Looks the order up by its local number alone. "none" keeps a missing order apart from one with
  // an unexpected status.
  auto status = [](const char* local) {
    OrderRecord o;
    o.localOrderNo = local;
    return COrderHandler::Instance().FindOrder(o) ? o.status : std::string("none");
  };
  // The passes are driven by hand instead of by the path's thread, so each status can be checked
  // at an exact step.
  path.StepOrders();
  for (const char* local : {"S1", "S31", "S32", "SD"}) EXPECT_EQ(status(local), "1") << local;
  // Only notes the request; the next pass carries it out and SD turns to "d".
  EXPECT_TRUE(path.RequestCancel("SD"));
  path.StepOrders();
  EXPECT_EQ(status("S1"), "o");
  EXPECT_EQ(status("S31"), "2");
  EXPECT_EQ(status("SD"), "d");
  path.StepOrders();
  // S1 has gone from "1" to "o" to "c" in three passes, and its match came with the last step.
  EXPECT_EQ(status("S1"), "c");
  EXPECT_EQ(status("S32"), "o");
  path.StepOrders();
  EXPECT_EQ(status("S32"), "o") << "amount 32 stays entered";
  // Just S32 is left in the path. The matched, failed and cancelled orders have been dropped
  // there, though the order handler still knows their final status.
  EXPECT_EQ(path.OrderCount(), 1u);
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CopyMatches(matches);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].matchNo, "30001");
  EXPECT_EQ(matches[0].localOrderNo, "S1");
  EXPECT_EQ(matches[0].matchTime.size(), 6u);
  CSimulator::SetSink(nullptr);
  path.Clear();
  COrderHandler::Instance().Clear();
}

TEST(OfflineMode, TheReplayReceiverEndsAtOnceOutsideTheOfflineMode) {
  // Other tests switch this mode on and off, so it is set here and not taken for granted.
  CConfigMgr::Instance().SetSimulationMode(false);
  CBroadcastReciver& receiver = CBroadcastReciver::Instance();
  receiver.BeginThread();
  // Nothing asks the thread to stop, so a true result means that its body returned unaided within
  // the wait.
  EXPECT_TRUE(receiver.WaitFor(5000)) << "the body ended by itself";
}

}  // namespace

TEST(SimOrders, BroadcastsFromTheOrderAndMatchRecords) {
  std::vector<SimBroadcast> got;
  // The notices are collected in call order, so got[0] to got[2] belong to the order, the
  // cancellation and the match.
  CSimulator::SetSink([&got](const SimBroadcast& b) { got.push_back(b); });
  OrderRecord o;
  o.key = InstKey("Au(T+D)");
  // Direction 2 must come out as buyOrSell "s", and kind 4 as offSetFlag "1" for the handler
  // onDeferOrder.
  o.tradeType.Set(2, 4);
  o.price = 412.5;
  o.amount = 3;
  o.orderNo = "10001";
  o.localOrderNo = "L1";
  o.remainAmount = 3;
  o.status = "1";
  o.applyTime = "101010";
  RspHeader rsp;
  rsp.rsp_msg = "报入二级系统成功";
  rsp.rsp_code = "RSP000000";
  NotifySimOrder(o, rsp);
  NotifySimCancel(o);
  MatchRecord m;
  m.key = InstKey("Ag(T+D)");
  // Kind 9 is what sends the match to onDeferDeliveryAppMatch with middleFlag "1"; such a match
  // has no offset flag.
  m.tradeType.Set(1, 9);
  m.price = 4000;
  m.amount = 2;
  m.matchNo = "30001";
  m.matchTime = "101011";
  NotifySimMatch(m);
  CSimulator::SetSink(nullptr);

  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].handler, BroadcastOp::onDeferOrder);
  const std::map<std::string, std::string> order = {
      {"buyOrSell", "s"},    {"offSetFlag", "1"},  {"instID", "Au(T+D)"},          {"price", "412.50000000"},
      {"amount", "3"},       {"orderNo", "10001"}, {"localOrderNo", "L1"},         {"applyTime", "101010"},
      {"remainAmount", "3"}, {"status", "1"},      {"RspMsg", "报入二级系统成功"}, {"RspCode", "RSP000000"}};
  // The whole map is compared, so an additional field fails the test as well. Prices are written
  // with eight decimals: 412.5 becomes 412.50000000.
  EXPECT_EQ(got[0].fields, order);
  EXPECT_EQ(got[1].handler, BroadcastOp::onDeferOrderCancel);
  // A cancellation carries nothing but the three fields that identify the order, although the
  // record passed in holds price, amount and status too.
  EXPECT_EQ(got[1].fields,
            (std::map<std::string, std::string>{{"instID", "Au(T+D)"}, {"orderNo", "10001"}, {"localOrderNo", "L1"}}));
  EXPECT_EQ(got[2].handler, BroadcastOp::onDeferDeliveryAppMatch);
  EXPECT_EQ(got[2].fields["middleFlag"], "1");
  // Absence needs count, because operator[] would insert the key with an empty value.
  EXPECT_EQ(got[2].fields.count("offsetFlag"), 0u);
  EXPECT_EQ(got[2].fields["matchNo"], "30001");
  EXPECT_EQ(got[2].fields["price"], "4000.00000000");
}

// The offline start runs the replay and the simulated order path with fresh
// serial generators; the end of the main dialog stops both.
TEST(OfflineMode, StartRunsReplayAndOrderPathUntilStopAll) {
  testsupport::TempDir dir;
  CConfigMgr& cfg = CConfigMgr::Instance();
  const std::string oldDir = cfg.GetInstallDir();
  // The replay works on an empty temporary folder, not on the data of the configured one.
  cfg.BuildPaths(dir.Path());
  StartSimulation();
  EXPECT_TRUE(CSimBrcProvider::Instance().IsWorking());
  EXPECT_TRUE(COrderHandlerSim::Instance().IsWorking());
  // Earlier tests have drawn from this counter, so 30001 shows that the start reset it.
  EXPECT_EQ(COrderHandlerSim::Instance().NextSerial(2), "30001");
  // Has to come before the paths are put back and the folder goes away, so that neither thread is
  // still working there.
  CSimulator::StopAll();
  EXPECT_FALSE(CSimBrcProvider::Instance().IsWorking());
  EXPECT_FALSE(COrderHandlerSim::Instance().IsWorking());
  cfg.BuildPaths(oldDir);
}
