#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

namespace {

// Guards g_log while the handler logs from several threads at once. The tests clear and read the
// list without the lock, so they may do so only when no worker thread is running.
std::mutex g_logLock;
std::vector<std::string> g_log;
void CaptureLog(const char* tag, const std::string& line) {
  std::lock_guard<std::mutex> g(g_logLock);
  g_log.push_back(std::string(tag) + "|" + line);
}

using tradetest::ScriptedApi;

class CommTest : public ::testing::Test {
 protected:
  // Restores what an earlier test may have changed in the singletons, such as a default timeout of
  // 90 or a stored session. The default of 5 set here is the one a test gets unless it sets its
  // own.
  void SetUp() override {
    SetTradeLogSink(&CaptureLog);
    g_log.clear();
    RspHeader h;
    comm().InitHeader(h);
    comm().SetDefaultTimeout(5);
    comm().SetApi(&api);
    CTradeSession::Instance().Reset();
    MessageBoxStandIn::Reset();
  }
  // The scripted library is a member of the fixture and is destroyed with it, so the singleton
  // must let go of the pointer first.
  void TearDown() override { comm().SetApi(nullptr); }
  static CCommHandler& comm() { return CCommHandler::Instance(); }
  // Counts the lines that contain the text, not its occurrences: a line holding it twice adds 1.
  // The tag is part of the searched line.
  int LogCount(const std::string& part) {
    int n = 0;
    for (const auto& l : g_log) n += l.find(part) != std::string::npos;
    return n;
  }
  ScriptedApi api;
};

// Every row of the route table, and the library call of each code.
TEST_F(CommTest, RouteTableSendsEachCodeToItsInterfaceAndCall) {
  // The kind names the interface and op the library call expected on it. Kind 1 goes through
  // Authenticate; the others use HandleReqAndRsp, except 8001, which has the Login call although
  // it shares kind 2 with ordinary queries.
  struct {
    const char* code;
    int kind;
    const char* op;
  } rows[] = {{"8006", 1, "Authenticate"},    {"1001", 1, "Authenticate"},      {"K010", 1, "Authenticate"},
              {"K004", 1, "Authenticate"},    {"K006", 1, "Authenticate"},      {"K001", 1, "Authenticate"},
              {"K002", 1, "Authenticate"},    {"1001_1", 2, "HandleReqAndRsp"}, {"K004_1", 2, "HandleReqAndRsp"},
              {"8001", 2, "Login"},           {"4041", 2, "HandleReqAndRsp"},   {"6002", 3, "HandleReqAndRsp"},
              {"6001", 3, "HandleReqAndRsp"}, {"3064", 4, "HandleReqAndRsp"},   {"3099", 4, "HandleReqAndRsp"},
              {"5501", 2, "HandleReqAndRsp"}, {"1011", 2, "HandleReqAndRsp"}};
  for (const auto& r : rows) {
    // Without this the calls of earlier rows would remain, and the size check of 1 could not show
    // that this code made exactly one call.
    api.calls.clear();
    RspHeader rsp;
    ReqOperFlag req;
    comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{r.code, "t", &kReqOperFlag, &kRspHeader}, rsp, req, r.code,
                         0);
    ASSERT_EQ(api.calls.size(), 1u) << r.code;
    EXPECT_EQ(api.calls[0].kind, r.kind) << r.code;
    EXPECT_EQ(api.calls[0].op, r.op) << r.code;
    EXPECT_EQ(rsp.rsp_code, "00000000") << r.code;
  }
  // 95 routes of the table plus 29 added for codes of the same families.
  EXPECT_EQ(comm().Routes().size(), 95u + 13u + 16u);
  // The rows above already name each code of kinds 1, 3 and 4: seven, two and two. A new route of
  // one of these kinds therefore needs a new row as well as a higher count here.
  int k1 = 0, k3 = 0, k4 = 0;
  for (const auto& e : comm().Routes()) {
    k1 += e.second == 1;
    k3 += e.second == 3;
    k4 += e.second == 4;
  }
  EXPECT_EQ(k1, 7);
  EXPECT_EQ(k3, 2);
  EXPECT_EQ(k4, 2);
}

// The risk evaluation's check before any session (the account opening's
// result step) goes over the authentication interface; with a session,
// over the trade interface its route names.
TEST_F(CommTest, TheRiskEvaluationCheckGoesUnauthenticatedOnlyWithoutASession) {
  struct {
    const char* sessionId;
    int kind;
    const char* op;
  } cases[] = {{"", 1, "Authenticate"}, {"S0001", 2, "HandleReqAndRsp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sessionId);
    // The key is the same in both cases, so the session id alone decides the interface.
    CTradeSession::Instance().SetSessionInfo(c.sessionId, "KEY");
    api.calls.clear();
    RspHeader rsp;
    ReqOperFlag req;
    comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{"3053", "t", &kReqOperFlag, &kRspHeader}, rsp, req, "3053",
                         0);
    ASSERT_EQ(api.calls.size(), 1u);
    EXPECT_EQ(api.calls[0].kind, c.kind);
    EXPECT_EQ(api.calls[0].op, c.op);
    // The switch to kind 1 is made for the single call and is not written back, so a later call
    // with a session still finds kind 2.
    EXPECT_EQ(comm().GetRouteKind("3053"), 2) << "the table keeps its route";
  }
  // Tests outside the fixture do not run SetUp and would otherwise start with session S0001.
  CTradeSession::Instance().Reset();
}

// Every code the handler sends either has a route or fails here, naming it.
TEST_F(CommTest, EveryHandlerCodeHasARouteOrAClearLocalFailure) {
  const char* codes[] = {"1001", "1001_1", "1002", "1004", "1005", "1006", "1007", "1011", "1012", "1013",   "1014",
                         "1020", "1031",   "1300", "1504", "1505", "2001", "2012", "2021", "2022", "2031",   "2040",
                         "2201", "2203",   "3053", "3064", "3069", "3099", "3101", "3201", "3601", "3602",   "3801",
                         "3803", "4000",   "4003", "4061", "4071", "4074", "4111", "4301", "4401", "4402",   "4405",
                         "4510", "4530",   "4551", "4552", "4553", "4610", "4611", "4612", "5019", "5029",   "5034",
                         "5035", "5036",   "5037", "5041", "5101", "5103", "5104", "5105", "5106", "5107",   "5108",
                         "5109", "6002",   "6005", "6007", "7207", "7213", "7226", "7229", "8001", "8002",   "8006",
                         "8031", "9030",   "F406", "G202", "G501", "K001", "K002", "K003", "K004", "K004_1", "K005",
                         "K006", "K007",   "K008", "K009", "K010", "4011", "4012", "4021", "4022", "4041",   "4042",
                         "4043", "4044",   "4045", "4046", "4047", "4048", "4110", "4112"};
  // Counts the codes without a route. The checks at the end of the loop run only for such a code,
  // and the final expectation of 0 then fails the test, so a new handler code belongs both in this
  // list and in the route table.
  int unrouted = 0;
  for (const char* code : codes) {
    api.calls.clear();
    RspHeader rsp;
    ReqOperFlag req;
    const int r = comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{code, "t", &kReqOperFlag, &kRspHeader}, rsp,
                                       req, code, 0);
    // Kind 0 means that the table has no route for the code.
    if (comm().GetRouteKind(code) != 0) {
      EXPECT_EQ(r, 0) << code;
      continue;
    }
    ++unrouted;
    EXPECT_TRUE(api.calls.empty()) << code << " must not reach the library";
    EXPECT_EQ(r, kLocalFailure);
    EXPECT_EQ(rsp.rsp_code, "CE000001") << code;
    EXPECT_NE(rsp.rsp_msg.find(code), std::string::npos) << rsp.rsp_msg;
    EXPECT_NE(rsp.rsp_msg.find("没有找到对应的处理接口！"), std::string::npos);
  }
  EXPECT_EQ(unrouted, 0);
}

// The argument can only raise the timeout: with a default of 5, an argument of 30 gives 30, but
// with a default of 90 the same 30 gives 90.
TEST_F(CommTest, TimeoutIsTheLargerOfArgumentAndDefault) {
  struct {
    int def, arg, want;
  } rows[] = {{5, 0, 5}, {5, 30, 30}, {90, 30, 90}, {7, 7, 7}};
  for (const auto& r : rows) {
    api.calls.clear();
    comm().SetDefaultTimeout(r.def);
    RspHeader rsp;
    ReqOperFlag req;
    comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{"1002", "t", &kReqOperFlag, &kRspHeader}, rsp, req, "1002",
                         r.arg);
    ASSERT_EQ(api.calls.size(), 1u);
    EXPECT_EQ(api.calls[0].timeout, r.want);
  }
  // The login descriptor of 60 with a default of 90 goes with 90.
  api.calls.clear();
  comm().SetDefaultTimeout(90);
  RspLogin rsp;
  ReqLogin req;
  CIniSection ini;
  // Mode 3 shows no message box for either outcome, so only the recorded call matters here.
  CTradeHandler::Instance().Login(rsp, req, ini, 3);
  ASSERT_EQ(api.calls.size(), 1u);
  EXPECT_EQ(api.calls[0].timeout, 90);
}

// Library results reach the user as their texts, with the raw result logged
// and the closing line always written.
TEST_F(CommTest, LibraryResultsBecomeTexts) {
  // The first column is what the library returns, the third what the handler makes of it. Results
  // -2, -3 and -4 share one text, so only the log tells them apart. In the last row the library
  // reports success, but the reply it hands over still ends as -1 with the network text.
  struct {
    int lib;
    const char* reply;
    int result;
    const char* code;
    const char* msg;
  } rows[] = {
      {0, nullptr, 0, "00000000", "ok"},
      {-1, nullptr, -1, "Local001", "网络异常"},
      {-2, nullptr, -2, "Local001", "服务器无响应"},
      {-3, nullptr, -3, "Local001", "服务器无响应"},
      {-4, nullptr, -4, "Local001", "服务器无响应"},
      {0, "000000601234567890123456789012345678901234567890123456789012", -1, "Local001", "网络异常"},
  };
  for (const auto& r : rows) {
    // Each row expects its log lines exactly once, so the lines of the row before must go.
    g_log.clear();
    api.result = r.lib;
    api.reply = r.reply ? r.reply : "";
    RspHtmTable rsp;
    ReqOperFlag req;
    // Gives the record one table row in advance, so that a failed exchange can be seen to leave it
    // in place.
    rsp.table.Parse("a∧1ˇ｜");
    const int outcome = CTradeHandler::Instance().Run(
        Transaction<ReqOperFlag, RspHtmTable>{"1002", "t", &kReqOperFlag, &kRspHtmTable_htm_prod_code}, rsp, req,
        "1002", 0, 3, "查询");
    // Run reduces each failure to -1, so a raw -3 comes back as -1 here and survives only in the
    // log.
    EXPECT_EQ(outcome, r.result == 0 ? 0 : -1);
    EXPECT_EQ(rsp.rsp_code, r.code) << r.lib;
    EXPECT_EQ(rsp.rsp_msg, r.msg) << r.lib;
    EXPECT_EQ(LogCount("处理响应报文1002"), 1) << r.lib;
    // The comma after the number is part of the search, so a result is matched in full and not as
    // the start of a longer one.
    EXPECT_EQ(LogCount("请求结果：" + std::to_string(r.result) + "，"), 1) << r.lib;
    if (r.result != 0) {
      EXPECT_EQ(rsp.table.size(), 1u) << "a failed exchange leaves the record alone";
    }
  }
}

// Two threads send 50 requests each through the one handler. A serial given out twice would leave
// fewer than 100 entries in the set. The call itself keeps the full code 1001_1; only the header
// inside the request is shortened.
TEST_F(CommTest, HeaderCarriesShortCodeAndUniqueSerialsAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 50; ++i) {
        RspHeader rsp;
        ReqOperFlag req;
        comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{"1001_1", "t", &kReqOperFlag, &kRspHeader}, rsp, req,
                             "1001_1", 0);
      }
    });
  // Both threads must have ended before the recorded calls are read below.
  for (auto& t : threads) t.join();
  std::set<std::string> serials;
  for (const auto& c : api.calls) {
    EXPECT_EQ(c.code, "1001_1");
    EXPECT_EQ(c.request.substr(17, 4), "1001");  // header code cut to four
    // The serial takes the eight characters from offset 8 of the request, and the header code
    // starts at offset 17.
    serials.insert(c.request.substr(8, 8));
  }
  EXPECT_EQ(api.calls.size(), 100u);
  EXPECT_EQ(serials.size(), 100u);
}

// The settings as constructed send two parameters; proxy type 3 raises that to seven, with the
// proxy password among them. The second run reuses the same response, which shows that a failure
// replaces the code and text left by the success.
TEST_F(CommTest, InitApiParametersFollowProxyType) {
  TradeApiSettings s;
  s.ip_info = "list";
  RspHeader rsp;
  EXPECT_EQ(CTradeHandler::Instance().InitTradeApi(rsp, s), 0);
  EXPECT_EQ(rsp.rsp_msg, "初始化成功");
  ASSERT_EQ(api.calls.size(), 1u);
  EXPECT_EQ(api.calls[0].params.size(), 2u);
  s.proxy_type = "3";
  api.result = -1;
  EXPECT_EQ(CTradeHandler::Instance().InitTradeApi(rsp, s), -1);
  EXPECT_EQ(api.calls[1].params.size(), 7u);
  EXPECT_EQ(api.calls[1].params.count("proxy_password"), 1u);
  EXPECT_EQ(rsp.rsp_code, "CE000001");
  EXPECT_EQ(rsp.rsp_msg, "初始化失败");
}

TEST_F(CommTest, LoginFillsItsFieldsAndShowsFailure) {
  CIniSection ini;
  // SetValue takes the value first and the key second; swapped arguments would compile just as
  // well.
  ini.SetValue("1", "login_mode");
  ini.SetValue("", "htm_server_list");
  RspLogin rsp;
  ReqLogin req;
  // The caller's user type does not reach the server: Login puts 2 in place of this 9, as the
  // request check below shows.
  req.user_type = "9";
  const int outcome = CTradeHandler::Instance().Login(rsp, req, ini, 2);
  EXPECT_EQ(outcome, 0);
  ASSERT_EQ(api.calls.size(), 1u);
  // An empty server list leaves the parameter out altogether instead of sending an empty one.
  EXPECT_EQ(api.calls[0].params.count("server_info"), 0u);
  EXPECT_NE(api.calls[0].request.find("#login_server_code=M006#"), std::string::npos);
  EXPECT_NE(api.calls[0].request.find("#user_type=2#"), std::string::npos);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);  // mode 2, success: nothing
  // A successful login hooks the shortcut keys of the login's thread.
  EXPECT_TRUE(CHotKeyMgr::Instance().IsHookInstalled());
  // The hook outlives the login, so it has to go before the refused logins below can show that
  // they install none.
  CHotKeyMgr::Instance().RemoveHook();

  // A refused login shows the server's message under "登录失败".
  api.code = "HJ9999";
  api.body = "#rsp_msg=密码错误#";
  // Mode 0 shows both outcomes and mode 2 only failures, so a refused login must raise exactly one
  // box in either.
  for (int mode : {0, 2}) {
    MessageBoxStandIn::Reset();
    g_log.clear();
    RspLogin bad;
    ReqLogin again;
    EXPECT_EQ(CTradeHandler::Instance().Login(bad, again, ini, mode), -1);
    EXPECT_EQ(MessageBoxStandIn::Count(), 1);
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "登录失败");
    EXPECT_EQ(MessageBoxStandIn::LastText(), "\r\n提示信息：密码错误\r\n");
    EXPECT_EQ(LogCount("请求报文8001，请求结果：-1，"), 1);
    EXPECT_FALSE(CHotKeyMgr::Instance().IsHookInstalled());
  }
  // With a server list in direct mode the descriptor carries it.
  ini.SetValue("srv", "htm_server_list");
  api.calls.clear();
  RspLogin again;
  ReqLogin q;
  // The scripted refusal is still in force, so this login fails too. That does not matter, because
  // the parameters are recorded when the call is made, and mode 3 keeps the box away.
  CTradeHandler::Instance().Login(again, q, ini, 3);
  EXPECT_EQ(api.calls.at(0).params.at("server_info"), "srv");
}

// Mode 0 shows both outcomes, mode 1 only success, mode 2 only failure and mode 3 neither.
TEST(TradeHandlerTest, DisplayModes) {
  struct {
    int outcome, mode;
    bool show;
  } rows[] = {{0, 0, true},  {-1, 0, true}, {0, 1, true},  {-1, 1, false},
              {0, 2, false}, {-1, 2, true}, {0, 3, false}, {-1, 3, false}};
  for (const auto& r : rows)
    EXPECT_EQ(CTradeHandler::NeedShowResult(r.outcome, r.mode), r.show) << r.outcome << "," << r.mode;
}

TEST(TradeHandlerTest, PasswordDigestsAndSerials) {
  const std::string full = CTradeHandler::HashPassword("", false);
  EXPECT_EQ(full, "d41d8cd98f00b204e9800998ecf8427e");
  // The short form is the middle of the long one: 16 of its 32 characters, from offset 8.
  EXPECT_EQ(CTradeHandler::HashPassword("", true), full.substr(8, 16));
  // The session holds the long digest, while VerifyLoginPassword takes the plain password, so
  // storing plain text or the short form here would make the check fail.
  CTradeSession::Instance().SetLoginPwd(CTradeHandler::HashPassword("abc", false));
  EXPECT_EQ(CTradeHandler::VerifyLoginPassword("abc"), 0);
  EXPECT_EQ(CTradeHandler::VerifyLoginPassword("abd"), -1);

  // A handler of its own, not the singleton, so the counter starts at 0 whatever other tests have
  // sent.
  CTradeHandler h;
  EXPECT_EQ(h.NextClientSerialNo(), "0");
  // The two digit strings are joined and read as one decimal number: 1234 and 15101010 give
  // 123415101010.
  h.SeedFrom("1234", "15101010");
  EXPECT_EQ(h.SerialCounter(), 123415101010ULL);
  char want[32];
  std::snprintf(want, sizeof(want), "%llx", 123415101010ULL);
  // The serial is the counter in lowercase hex without padding. It is taken before the counter
  // moves on, so the first call after seeding returns the seed itself.
  EXPECT_EQ(h.NextClientSerialNo(), want);
  std::snprintf(want, sizeof(want), "%llx", 123415101011ULL);
  EXPECT_EQ(h.NextClientSerialNo(), want);
  h.SeedFrom("A12", "15101010");  // a letter first keeps the counter
  // Two serials were drawn since the seed, which puts the counter at 123415101012, and the refused
  // seed neither resets nor advances it.
  EXPECT_EQ(h.SerialCounter(), 123415101012ULL);
  h.SeedFrom("99999999999999999999", "15101010");  // past 64 bits: no wrap to garbage
  // Only an upper bound is checked, so the exact counter after an overlong seed is left open.
  EXPECT_LT(h.SerialCounter(), 10000000000000000000ULL);
}

}  // namespace

// Without a sink of their own the trade handling and the packet layer write
// to the client log.
TEST(TradeLogTest, DefaultSinksAreTheClientLog) {
  // The log opens once per process: its folder lives as long as the
  // process, and each run writes texts of its own.
  static testsupport::TempDir dir;
  // Numbers the runs within one process, as with a repeated test run. The log file is shared
  // between them, so a text without the number could be found from an earlier run.
  static int run = 0;
  ++run;
  CMyLog& log = CMyLog::Instance();
  log.SetNameMode(1);
  ASSERT_TRUE(log.SetBaseName(dir.Path() + "client"));
  ASSERT_TRUE(log.Open());
  // The fixture tests leave their capturing sink installed, and it would keep the line away from
  // the file.
  SetTradeLogSink(nullptr);  // back to the default
  SetPacketLogSink(nullptr);
  TradeLog("Test::Trade", "交易%d", run);
  CConfigMgr& cfg = CConfigMgr::Instance();
  // The configuration is shared by the whole process, so the value is kept and put back right
  // after the decode.
  const long saved = cfg.m_print;
  cfg.m_print = 1;
  CRspPacket rsp;
  const std::string reply =
      ScriptedApi::Answer(std::string(72, '0'), "00000000", "#rsp_msg=ok" + std::to_string(run) + "#");
  rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size()));
  cfg.m_print = saved;
  // The file may be read only once the queued lines are written; if the wait fails, the searches
  // below would prove nothing.
  ASSERT_TRUE(log.Drain(5000));
  const std::string text = testsupport::ReadFile(log.FileName());
  EXPECT_NE(text.find("rsp_msg=ok" + std::to_string(run) + "#"), std::string::npos);
  EXPECT_NE(text.find("交易" + std::to_string(run)), std::string::npos);
}
