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

struct NoLibrary : ITraderApiCalls {
    int calls = 0;
    int InitApi(std::string&, const PACKET_INFO&) override { return ++calls, -1; }
    int Authenticate(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
    int Login(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
    int HandleReqAndRsp(std::string&, const std::string&, const PACKET_INFO&) override { return ++calls, -1; }
};

TEST(OfflineMode, TransactionsAreAnsweredFromTheCannedAnswers)
{
    testsupport::TempDir dir;
    mkdir((dir.Path() + "Simulate").c_str(), 0755);
    ASSERT_TRUE(testsupport::WriteFile(dir.File("Simulate/Data.ini"),
                                       "[8002_1]\nrsp_code= HJ0000 \nrsp_body=rsp_msg=已退出#x=1#\n"
                                       "[1020]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n"));
    CConfigMgr& cfg = CConfigMgr::Instance();
    const std::string oldDir = cfg.GetInstallDir();
    cfg.BuildPaths(dir.Path());
    cfg.SetSimulationMode(true);
    NoLibrary api;
    CCommHandler::Instance().SetApi(&api);
    CCommHandler::Instance().SetSimulator(nullptr);

    RspHeader rsp;
    ReqLogout req;
    EXPECT_EQ(CTradeHandler::Instance().Logout(rsp, req, 3), 0);  // section 8002_1
    EXPECT_EQ(rsp.rsp_code, "HJ0000");
    EXPECT_EQ(rsp.rsp_msg, "已退出");

    // A failure code from the bare code's section is a failed transaction.
    RspUserInfo info;
    ReqUserInfo ureq;
    EXPECT_EQ(CCommHandler::Instance().DoTransaction(tx::QueryUserInfo, info, ureq, "1020", 0), 0);
    EXPECT_EQ(CTradeHandler::CheckResult(0, info.rsp_code), -1);
    EXPECT_EQ(info.rsp_msg, "失败");
    EXPECT_EQ(api.calls, 0);

    cfg.SetSimulationMode(false);
    CCommHandler::Instance().SetApi(nullptr);
    cfg.BuildPaths(oldDir);
}

TEST(OfflineMode, SimulatedOrderPathSerials)
{
    COrderHandlerSim& path = COrderHandlerSim::Instance();
    path.InitSerials();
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

TEST(TradeGlobals, HandlersTakeTheirPlacesInTheConstructionOrder)
{
    InstallTradeGlobalObjects();
    const std::vector<std::string> done = ConstructGlobalObjects();
    auto at = [&done](const char* name) {
        return std::find(done.begin(), done.end(), name) - done.begin();
    };
    ASSERT_LT(at("CTradeHandler"), static_cast<long>(done.size()));
    ASSERT_LT(at("CCommHandler"), static_cast<long>(done.size()));
    EXPECT_EQ(at("CTradeHandler"), at("CTipsStore") + 1);
    EXPECT_EQ(at("CMyLog"), at("CTradeHandler") + 1);
    EXPECT_EQ(at("CCommHandler"), at("CSimulator") + 1);
    EXPECT_EQ(at("CConnectStateMgr"), at("CCommHandler") + 1);
}
