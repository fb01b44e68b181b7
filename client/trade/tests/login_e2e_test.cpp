// The login road end to end: the trade handler over the real trading API
// library (libVeltraApi.so, no scripted seam installed) against the project's
// trading server on loopback, directly and through tinyproxy with basic
// authentication. What the server received is read from its request log.
//
// The library reads the client's certificates from the program folder's
// "cert" folder; the tests make them there (once, shared by every test
// process) and start the server with the same folder.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/tests/file_wait.h"
#include "platform/base/tests/suite_paths.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/TradeHandler.h"
#include "peers.h"
#include "support.h"

extern char** environ;

using namespace testsupport;
using std::string;

namespace {

const char kSessionId[] = "SIM0000000000001";
const char kPassword[] = "Secret#01";
const char kDigest[] = "279c6607c67c42ede2195e97be8968e9";  // md5sum of the password

// The trading server with answer files in its own data folder.
class Server {
 public:
  // `control`: also open the control port (broadcasts on demand).
  bool Start(const string& certs, bool control = false) {
    const string bin = ProgramFolder() + "tradesrv";
    const string portFile = m_dir.File("port");
    mkdir(m_dir.File("data").c_str(), 0755);
    std::vector<string> args = {
        bin,      "--port",          "0", "--port-file", portFile, "--cert-dir", certs, "--log", m_dir.File("srv.log"),
        "--data", m_dir.File("data")};
    if (control) args.insert(args.end(), {"--control-port", "0", "--control-port-file", m_dir.File("ctl")});
    if (!m_child.Start(args, m_dir.File("out.log"))) return false;
    // The server writes the port file whole once it listens, after the
    // control port's.
    string text;
    if (!suitepaths::AwaitFile(
            portFile, [](const string& t) { return !t.empty() && t.back() == '\n'; }, 15000, &text,
            [this] { return m_child.Running(); }))
      return false;
    m_port = atoi(text.c_str());
    return m_port > 0 && WaitForPort(m_port, 5000);
  }
  int Port() const { return m_port; }
  // One control command and its one-line answer.
  string Cmd(const string& line) {
    const int port = atoi(ReadFile(m_dir.File("ctl")).c_str());
    const int fd = ConnectLoopback(port);
    if (fd < 0) return "ERR connect";
    SendAllFd(fd, line + "\n");
    string answer;
    for (int i = 0; i < 100 && answer.find('\n') == string::npos; ++i) answer += RecvFd(fd, 1, 200);
    close(fd);
    return answer;
  }
  string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
  void Answer(const string& code, const string& text) { WriteFile(m_dir.File("data/" + code + ".txt"), text); }
  string Log() const { return ReadFile(m_dir.File("srv.log")); }
  // Waits on the log until it holds a request of the code.
  bool AwaitRequest(const string& code, int timeoutMs) const {
    return suitepaths::AwaitFile(
        m_dir.File("srv.log"), [&](const string& log) { return !RequestsIn(log, code).empty(); }, timeoutMs);
  }
  // Request lines of the log for a code.
  std::vector<string> Requests(const string& code) const { return RequestsIn(Log(), code); }
  static std::vector<string> RequestsIn(const string& log, const string& code) {
    std::vector<string> out;
    std::size_t pos = 0;
    while (pos < log.size()) {
      std::size_t end = log.find('\n', pos);
      if (end == string::npos) end = log.size();
      const string line = log.substr(pos, end - pos);
      if (line.find(" REQ ") != string::npos && line.find(" code=" + code + " ") != string::npos) out.push_back(line);
      pos = end + 1;
    }
    return out;
  }

 private:
  TempDir m_dir;
  Child m_child;
  int m_port = 0;
};

bool Has(const string& text, const string& part) { return text.find(part) != string::npos; }

// The server table of the direct login mode, as config.ini holds it.
string DirectServerList(int port) {
  const string p = std::to_string(port);
  string cols =
      "server_name｜trans_ip｜trans_port｜query_ip｜query_port｜risk_trans_ip｜risk_trans_port｜"
      "broadcast_ip｜broadcast_port｜risk_broadcast_ip｜risk_broadcast_port｜∧";
  string row = "direct";
  for (int i = 0; i < 5; ++i) row += "ˇ127.0.0.1ˇ" + p;
  return cols + row + "ˇ｜∧";
}

struct RoadResult {
  int init = -99, auth = -99, login = -99;
  RspHeader initRsp;
  RspAuthenticate authRsp;
  RspLogin loginRsp;
};

class LoginRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access((ProgramFolder() + "tradesrv").c_str(), X_OK) != 0) GTEST_SKIP() << "tradesrv is not built";
    m_certs = ProgramCertFolder();
    ASSERT_FALSE(m_certs.empty()) << "certificates could not be made in " << ProgramFolder() << "cert/";
    CConfigMgr::Instance().m_Timeout = 5;
    comm().SetApi(nullptr);  // the real library
    CTradeSession::Instance().Reset();
    MessageBoxStandIn::Reset();
  }
  static CCommHandler& comm() { return CCommHandler::Instance(); }

  // The login dialog's order of calls: header, API start, authentication
  // unless the login mode is direct, login; both with display mode 2.
  RoadResult Road(const TradeApiSettings& s, const CIniSection& ini, const string& user) {
    RoadResult r;
    RspHeader h;
    comm().InitHeader(h);
    CTradeHandler& th = CTradeHandler::Instance();
    r.init = th.InitTradeApi(r.initRsp, s);
    if (r.init != 0) return r;
    if (ini.GetString("login_mode") != "1") {
      ReqAuthenticate a;
      a.user_id = user;
      a.user_pwd = CTradeHandler::HashPassword(kPassword, false);
      r.auth = th.Authenticate(r.authRsp, a, 2);
      if (r.auth != 0) return r;
    }
    ReqLogin q;
    q.user_id = user;
    q.user_pwd = CTradeHandler::HashPassword(kPassword, false);
    r.login = th.Login(r.loginRsp, q, ini, 2);
    return r;
  }
  static CIniSection Info(const string& mode, const string& servers = "") {
    CIniSection ini;
    ini.SetValue("0001", "bank_no");
    ini.SetValue("V1.0", "ver_num");
    ini.SetValue(mode, "login_mode");
    ini.SetValue(servers, "htm_server_list");
    return ini;
  }
  // A later business request after the login: what the server saw of it.
  string LaterRequest(Server& srv) {
    RspHeader rsp;
    ReqOperFlag req;
    comm().DoTransaction(Transaction<ReqOperFlag, RspHeader>{"1002", "t", &kReqOperFlag, &kRspHeader}, rsp, req, "1002",
                         0);
    const auto lines = srv.Requests("1002");
    return lines.empty() ? "" : lines.back();
  }

  string m_certs;
};

// Authentication, then login with the password digest, through the real
// library: directly and through tinyproxy with basic authentication (a wrong
// proxy password fails the road at the first exchange).
TEST_F(LoginRoad, AuthenticatesLogsInAndCarriesTheSession) {
  HttpProxy proxy;
  const bool haveProxy = proxy.Start("trader", "px-pass");
  struct {
    const char* name;
    bool viaProxy;
    const char* proxyPassword;
    bool ok;
  } rows[] = {
      {"direct connection", false, "", true},
      {"tinyproxy, basic auth", true, "px-pass", true},
      {"tinyproxy, wrong password", true, "nope", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.viaProxy && !haveProxy) {
      if (!FindProgram("tinyproxy").empty()) ADD_FAILURE() << "tinyproxy could not be started";
      continue;  // not installed: the proxy rows are left out
    }
    Server srv;
    ASSERT_TRUE(srv.Start(m_certs)) << srv.Log();
    CTradeSession::Instance().Reset();
    MessageBoxStandIn::Reset();
    TradeApiSettings s;
    s.ip_info = srv.Address();
    if (row.viaProxy) {
      s.proxy_type = "1";
      s.proxy_ip = "127.0.0.1";
      s.proxy_port = std::to_string(proxy.Port());
      s.proxy_user = "trader";
      s.proxy_password = row.proxyPassword;
    }
    const RoadResult r = Road(s, Info("0"), "u01");
    ASSERT_EQ(r.init, 0) << r.initRsp.rsp_msg;
    EXPECT_EQ(r.initRsp.rsp_code, "00000000");
    EXPECT_EQ(r.initRsp.rsp_msg, "初始化成功");
    if (!row.ok) {
      EXPECT_NE(r.auth, 0);
      EXPECT_EQ(r.authRsp.rsp_code, "Local001");
      EXPECT_TRUE(srv.Requests("8006").empty()) << srv.Log();
      continue;
    }
    ASSERT_EQ(r.auth, 0) << r.authRsp.rsp_code << " " << r.authRsp.rsp_msg;
    EXPECT_EQ(CTradeSession::Instance().GetSessionId(), kSessionId);
    ASSERT_EQ(r.login, 0) << r.loginRsp.rsp_code << " " << r.loginRsp.rsp_msg;
    EXPECT_EQ(MessageBoxStandIn::Count(), 0);

    // 8006 once, then 8001 with the digest, the session id and fixed fields.
    const auto auth = srv.Requests("8006");
    const auto login = srv.Requests("8001");
    ASSERT_EQ(auth.size(), 1u) << srv.Log();
    ASSERT_EQ(login.size(), 1u) << srv.Log();
    EXPECT_TRUE(Has(auth[0], "iface=1")) << auth[0];
    EXPECT_TRUE(Has(auth[0], "user=u01")) << auth[0];
    EXPECT_LT(srv.Log().find(auth[0]), srv.Log().find(login[0]));
    EXPECT_TRUE(Has(login[0], "#user_pwd=" + string(kDigest) + "#")) << login[0];
    EXPECT_FALSE(Has(login[0], kPassword)) << "the password travels as its digest only";
    EXPECT_TRUE(Has(login[0], "#session_id=" + string(kSessionId) + "#")) << login[0];
    EXPECT_TRUE(Has(login[0], "#login_server_code=M006#")) << login[0];
    EXPECT_TRUE(Has(login[0], "#user_type=2#")) << login[0];
    EXPECT_TRUE(Has(login[0], "#bank_no=0001#")) << login[0];
    EXPECT_TRUE(Has(login[0], "#login_ip=" + CTradeHandler::GetLocalIp() + "#")) << login[0];

    // The login answer is kept; header user and branch ride on later requests.
    EXPECT_EQ(CTradeSession::Instance().GetUserId(), "u01");
    EXPECT_EQ(comm().GetHeaderUserId().substr(0, 3), "u01");
    EXPECT_EQ(comm().GetHeaderBranchId().substr(0, 5), "B0001");
    const string later = LaterRequest(srv);
    EXPECT_TRUE(Has(later, "iface=2")) << later;
    EXPECT_TRUE(Has(later, "id=" + string(kSessionId))) << later;
    EXPECT_TRUE(Has(later, "user=u01")) << later;
    EXPECT_TRUE(Has(later, "branch=B0001")) << later;
  }
}

// The login's own address is one another host could reach: an interface's
// first address that is not loopback, then the resolver's, then none.
TEST(LocalAddress, FirstReachableAddressOfTheInterfacesThenTheResolver) {
  struct Case {
    const char* name;
    std::vector<std::string> interfaces;
    std::vector<std::string> resolved;
    std::string expected;
  };
  const Case cases[] = {
      {"interface first", {"192.0.2.7", "198.51.100.1"}, {"203.0.113.9"}, "192.0.2.7"},
      {"loopback interfaces are passed over", {"127.0.0.1", "127.3.4.5", "192.0.2.8"}, {}, "192.0.2.8"},
      {"the resolver when no interface serves", {"127.0.0.1"}, {"127.0.1.1", "203.0.113.9"}, "203.0.113.9"},
      {"unspecified and malformed texts are passed over", {"0.0.0.0", ""}, {"not an address"}, ""},
      {"nothing at all", {}, {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CTradeHandler::PickLocalIp(c.interfaces, c.resolved), c.expected) << c.name;

  // On this host: never a loopback address, whatever the host name resolves
  // to.
  const std::string own = CTradeHandler::GetLocalIp();
  EXPECT_NE(own.rfind("127.", 0), 0u) << own;
}

// The server refuses 8001 (answer file), or nothing listens: the road stops
// with the handler's texts and the login's message box.
TEST_F(LoginRoad, RefusedAndUnreachable) {
  Server srv;
  ASSERT_TRUE(srv.Start(m_certs)) << srv.Log();
  srv.Answer("8001", "@code=HJ9999\nrsp_msg=用户密码错误\n");
  TradeApiSettings s;
  s.ip_info = srv.Address();
  RoadResult r = Road(s, Info("0"), "u02");
  ASSERT_EQ(r.auth, 0) << r.authRsp.rsp_msg;
  EXPECT_EQ(r.login, -1);
  EXPECT_EQ(r.loginRsp.rsp_code, "HJ9999");
  EXPECT_EQ(r.loginRsp.rsp_msg, "用户密码错误");
  EXPECT_EQ(MessageBoxStandIn::Count(), 1);
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "登录失败");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "\r\n提示信息：用户密码错误\r\n");
  EXPECT_EQ(MessageBoxStandIn::LastType(), 48u);
  EXPECT_EQ(srv.Requests("8001").size(), 1u);
  // Nothing of the refused login is kept; the header keeps the typed user.
  EXPECT_EQ(CTradeSession::Instance().GetUserId(), "");
  EXPECT_EQ(comm().GetHeaderUserId().substr(0, 3), "u02");

  // No server at the address: authentication fails with the handler's text.
  CTradeSession::Instance().Reset();
  MessageBoxStandIn::Reset();
  const RefusingPort dead;
  s.ip_info = "127.0.0.1:" + std::to_string(dead.Port());
  r = Road(s, Info("0"), "u03");
  EXPECT_EQ(r.init, 0) << "the list parses; nothing is contacted yet";
  EXPECT_EQ(r.auth, -1);
  EXPECT_EQ(r.authRsp.rsp_code, "Local001");
  EXPECT_EQ(r.authRsp.rsp_msg, "网络异常");
  EXPECT_EQ(r.login, -99) << "the road stops before the login";
  EXPECT_EQ(CTradeSession::Instance().GetSessionId(), "");
  EXPECT_EQ(MessageBoxStandIn::Count(), 0) << "authentication shows a tip, not a message box";

  // A server list that yields no server: the library's text.
  s.ip_info = "";
  r = Road(s, Info("0"), "u03");
  EXPECT_EQ(r.init, -1);
  EXPECT_EQ(r.initRsp.rsp_code, "CE000001");
  EXPECT_EQ(r.initRsp.rsp_msg, "解析服务器失败或者无可用服务器");
}

// Runs this test program again in a process of its own for the one test
// `filter`, with `marker` set in its environment; true when it passed.

// Direct login mode: no 8006, the login goes straight to the configured
// servers with an empty session id. The library keeps the direct mode for the
// rest of the process, so the test runs in a process of its own and leaves
// this one (and any later run of the other tests) in the normal mode.
TEST_F(LoginRoad, DirectModeSkipsAuthentication) {
  const char* marker = "LOGIN_ROAD_DIRECT_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(RunInOwnProcess("LoginRoad.DirectModeSkipsAuthentication", marker))
        << "the direct-mode run failed (its output is above)";
    return;
  }
  Server srv;
  ASSERT_TRUE(srv.Start(m_certs)) << srv.Log();
  TradeApiSettings s;
  s.ip_info = srv.Address();
  RoadResult r = Road(s, Info("1", DirectServerList(srv.Port())), "u04");
  ASSERT_EQ(r.init, 0);
  EXPECT_EQ(r.auth, -99);
  ASSERT_EQ(r.login, 0) << r.loginRsp.rsp_code << " " << r.loginRsp.rsp_msg;
  EXPECT_TRUE(srv.Requests("8006").empty()) << srv.Log();
  const auto login = srv.Requests("8001");
  ASSERT_EQ(login.size(), 1u) << srv.Log();
  EXPECT_TRUE(Has(login[0], "#user_pwd=" + string(kDigest) + "#")) << login[0];
  EXPECT_TRUE(Has(login[0], "#session_id=#")) << login[0];
  const string later = LaterRequest(srv);
  EXPECT_TRUE(Has(later, "user=u04")) << later;
  EXPECT_TRUE(Has(later, "branch=B0001")) << later;

  // The configured servers are unreachable: the login's message box.
  MessageBoxStandIn::Reset();
  const RefusingPort dead;
  r = Road(s, Info("1", DirectServerList(dead)), "u05");
  EXPECT_EQ(r.login, -1);
  EXPECT_EQ(r.loginRsp.rsp_code, "Local001");
  EXPECT_EQ(MessageBoxStandIn::Count(), 1);
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "登录失败");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "\r\n提示信息：" + r.loginRsp.rsp_msg + "\r\n");
  EXPECT_TRUE(r.loginRsp.rsp_msg == "网络异常" || r.loginRsp.rsp_msg == "服务器无响应") << r.loginRsp.rsp_msg;
}

}  // namespace

namespace {

// After a login through the real library, operations reach the server over
// each of the four interfaces with the fields they set themselves.
TEST_F(LoginRoad, OperationsReachEachInterface) {
  Server srv;
  ASSERT_TRUE(srv.Start(m_certs)) << srv.Log();
  srv.Answer("K006", "rsp_msg=限额\n");
  srv.Answer("4041", "rsp_msg=委托成功\nlocal_order_no=L0042\n");
  srv.Answer("2022", "rsp_msg=改好了\n");
  srv.Answer("6002", "rsp_msg=分页\n");
  srv.Answer("3099", "@code=99999992\nrsp_msg=服务器的话\n");
  TradeApiSettings s;
  s.ip_info = srv.Address();
  CTradeHandler& th = CTradeHandler::Instance();
  // The authentication interface serves the account-opening codes before
  // a session exists.
  RspHeader started;
  comm().InitHeader(started);
  ASSERT_EQ(th.InitTradeApi(started, s), 0);
  RspQueryBankLimitList limits;
  ReqOperFlag flag;
  EXPECT_EQ(th.QueryBankLimitList(limits, flag, "限额查询", 3), 0) << limits.rsp_msg;
  EXPECT_EQ(limits.rsp_msg, "限额");

  const RoadResult road = Road(s, Info("0"), "u01");
  ASSERT_EQ(road.login, 0) << road.loginRsp.rsp_msg;

  OrderParam order;
  order.key = InstKey("Au(T+D)");
  order.tradeType.Set(1, 3);
  order.price = 300.5;
  order.amount = 2;
  RspPlaceOrder placed;
  EXPECT_EQ(th.PlaceOrder(placed, order, 3), 0) << placed.rsp_msg;
  EXPECT_EQ(placed.local_order_no, "L0042");

  RspHeader changed;
  ReqModifyPassword pwd;
  pwd.old_exch_pwd = "old#1";
  pwd.exch_pwd = "new#2";
  EXPECT_EQ(th.ModifyPassword(changed, pwd, 3), 0) << changed.rsp_msg;

  RspQueryPaged paged;
  ReqQueryPaged page;
  page.query_id = "Q7";
  EXPECT_EQ(th.QueryPaged(paged, page, {{"start_date", "20260101"}}, 3, "查询"), 0) << paged.rsp_msg;

  RspQueryRiskDegree risk;
  ReqOperFlag riskReq;
  EXPECT_EQ(th.QueryRiskDegree(risk, riskReq, 3), -1);
  EXPECT_EQ(risk.rsp_code, "99999992");
  EXPECT_EQ(risk.rsp_msg, "风险度隔日生效");

  struct {
    const char* code;
    const char* iface;
    std::vector<string> pairs;
  } seen[] = {
      {"K006", "iface=1", {}},
      {"4041", "iface=2", {"#acct_no=u01#", "#b_market_id=02#", "#bs=b#", "#offset_flag=0#", "#prod_code=Au(T+D)#"}},
      {"2022",
       "iface=2",
       {"#old_exch_pwd=" + CTradeHandler::HashPassword("old#1", false) + "#",
        "#exch_pwd=" + CTradeHandler::HashPassword("new#2", false) + "#", "#old_fund_pwd=#"}},
      {"6002", "iface=3", {"#start_date=20260101#", "#query_id=Q7#"}},
      {"3099", "iface=4", {"#oper_flag=0#"}},
  };
  for (const auto& row : seen) {
    SCOPED_TRACE(row.code);
    const auto lines = srv.Requests(row.code);
    ASSERT_EQ(lines.size(), 1u) << srv.Log();
    EXPECT_TRUE(Has(lines[0], row.iface)) << lines[0];
    for (const string& pair : row.pairs) EXPECT_TRUE(Has(lines[0], pair)) << pair << " in " << lines[0];
  }
  EXPECT_FALSE(Has(srv.Log(), "new#2")) << "passwords travel as digests only";
}

// Every code of the catalogue reaches the trading server over the interface
// its route names (the login road's own codes are checked by the road), and
// the codes routed by their families are answered from the server's answer
// files and read back by their operations.
TEST_F(LoginRoad, EveryCatalogueCodeReachesTheServerOverItsRoute) {
  Server srv;
  ASSERT_TRUE(srv.Start(m_certs)) << srv.Log();
  const char* const familyRouted[] = {"1300", "1504", "1505", "3053", "3601", "3602", "3801", "3803",
                                      "4301", "4401", "4402", "4405", "7207", "7213", "7226", "7229"};
  const string answers = suitepaths::SourceDir() + "/sim/tradesrv/data/";
  for (const char* code : familyRouted) {
    const string text = ReadFile(answers + code + ".txt");
    ASSERT_FALSE(text.empty()) << "no answer file for " << code;
    srv.Answer(code, text);
  }
  std::set<string> codes;
  for (const CatalogueEntry& entry : Catalogue()) codes.insert(entry.code);
  for (const char* roadCode : {"8006", "8001", "8002"}) codes.erase(roadCode);
  auto send = [&](const string& code) {
    SCOPED_TRACE(code);
    const int kind = comm().GetRouteKind(code);
    ASSERT_NE(kind, 0) << "no route";
    // The header carries four characters of the code (1001_1 travels as 1001).
    const string wireCode = code.substr(0, 4);
    const std::size_t before = srv.Requests(wireCode).size();
    RspHeader rsp;
    ReqOperFlag req;
    const int result = comm().DoTransaction(
        Transaction<ReqOperFlag, RspHeader>{code.c_str(), "t", &kReqOperFlag, &kRspHeader}, rsp, req, code, 0);
    const auto lines = srv.Requests(wireCode);
    ASSERT_EQ(lines.size(), before + 1) << result << " " << rsp.rsp_code << " " << rsp.rsp_msg << "\n" << srv.Log();
    EXPECT_TRUE(Has(lines.back(), "iface=" + std::to_string(kind))) << lines.back();
  };
  // The authentication interface serves its codes before a session exists,
  // the other interfaces theirs after the login.
  TradeApiSettings s;
  s.ip_info = srv.Address();
  RspHeader started;
  comm().InitHeader(started);
  ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, s), 0);
  for (const string& code : codes)
    if (comm().GetRouteKind(code) == 1) send(code);
  const RoadResult road = Road(s, Info("0"), "u01");
  ASSERT_EQ(road.login, 0) << road.loginRsp.rsp_msg;
  for (const string& code : codes)
    if (comm().GetRouteKind(code) != 1) send(code);

  CTradeHandler& th = CTradeHandler::Instance();
  struct Operation {
    const char* code;
    std::function<string()> run;  // the operation's outcome, then what it read
    string expected;
  };
  const Operation operations[] = {
      {"1300",
       [&] {
         RspQueryLegalDocDetail r;
         ReqQueryLegalDocDetail q;
         q.oper_flag = 1;
         q.legal_id = "L1";
         const int outcome = th.QueryLegalDocDetail(r, q, "", 3);
         return std::to_string(outcome) + " " + r.alm_legal_info.GetStringEx(0, 2) + " " +
                r.alm_legal_info.GetStringEx(0, 11);
       },
       "0 L1 /docs/L1.pdf"},
      {"1504",
       [&] {
         RspOperFlag r;
         ReqChangeOperatorBusiType q;
         q.oper_flag = 2;
         const int outcome = th.ChangeOperatorBusiType(r, q, "", 3);
         return std::to_string(outcome) + " " + std::to_string(r.oper_flag);
       },
       "0 2"},
      {"1505",
       [&] {
         RspHeader r;
         ReqSignLegalDoc q;
         const int outcome = th.SignLegalDoc(r, q, "", 3);
         return std::to_string(outcome) + " " + r.rsp_msg;
       },
       "0 签约成功"},
      {"3053",
       [&] {
         RspCheckRiskEvaluationValid r;
         ReqCheckRiskEvaluationValid q;
         const int outcome = th.CheckRiskEvaluationValid(r, q, "", 3);
         return std::to_string(outcome) + " " + r.Is_avail;
       },
       "0 1"},
      {"3601",
       [&] {
         RspQueryOffsetConfig r;
         ReqQueryOffsetConfig q;
         const int outcome = th.QueryOffsetConfig(r, q, "", 3);
         return std::to_string(outcome) + " " + r.offsetconfig_result.GetString(1, "offseted_type");
       },
       "0 其他"},
      {"3602",
       [&] {
         RspQueryOffsetSubTypes r;
         ReqQueryOffsetSubTypes q;
         q.offseted_id = "F01";
         const int outcome = th.QueryOffsetSubTypes(r, q, "", 3);
         return std::to_string(outcome) + " " + r.offseted_id + " " + r.htm_result.GetString(1, "offset_type_name");
       },
       "0 F01 港币"},
      {"3801",
       [&] {
         RspOffsetPledge r;
         ReqOffsetPledge q;
         const int outcome = th.QueryOffsetPledgeState(r, q, "", 3);
         return std::to_string(outcome) + " " + r.htm_result.GetString(0, "pledge_no") + " " +
                r.alm_code_list.GetStringEx(1, 1) + " " + r.count_unit;
       },
       "0 P0001 已质押 元"},
      {"3803",
       [&] {
         RspQueryOffsetPledgeCancelFlow r;
         ReqQueryOffsetPledgeCancelFlow q;
         const int outcome = th.QueryOffsetPledgeCancelFlow(r, q, "", 3);
         return std::to_string(outcome) + " " + r.htm_result.GetString(0, "orig_pledge_no");
       },
       "0 P0001"},
      {"4301",
       [&] {
         RspReportReferencePrice r;
         ReqReportReferencePrice q;
         const int outcome = th.ReportReferencePrice(r, q, "", 3);
         return std::to_string(outcome) + " " + r.htm_refprice_info.GetString(0, "report_price");
       },
       "0 400.50"},
      {"4401",
       [&] {
         RspFpOrder r;
         ReqFpOrder q;
         const int outcome = th.FpBuy(r, q, 3);
         return std::to_string(outcome) + " " + r.local_order_no.substr(0, 2);
       },
       "0 FL"},
      {"4402",
       [&] {
         RspFpOrder r;
         ReqFpOrder q;
         const int outcome = th.FpSell(r, q, 3);
         return std::to_string(outcome) + " " + r.local_order_no.substr(0, 2);
       },
       "0 FS"},
      {"4405",
       [&] {
         RspHeader r;
         ReqCancelAllFpOrders q;
         const int outcome = th.CancelAllFpOrders(r, q, 3);
         return std::to_string(outcome) + " " + r.rsp_msg;
       },
       "0 全撤成功"},
      {"7207",
       [&] {
         RspQueryActivities r;
         ReqQueryActivities q;
         const int outcome = th.QueryActivities(r, q, "", 3);
         return std::to_string(outcome) + " " + r.alm_result.GetStringEx(0, 1) + " " +
                std::to_string(r.alm_result.GetValue(0).size());
       },
       "0 春季活动 23"},
      {"7213",
       [&] {
         RspHeader r;
         ReqBuyPackage q;
         const int outcome = th.BuyPackage(r, q, "", 3);
         return std::to_string(outcome) + " " + r.rsp_msg;
       },
       "0 购买成功"},
      {"7226",
       [&] {
         RspHeader r;
         ReqApplySubjectExchange q;
         const int outcome = th.ApplySubjectExchange(r, q, "", 3);
         return std::to_string(outcome) + " " + r.rsp_msg;
       },
       "0 兑换申请成功"},
      {"7229",
       [&] {
         RspAlmList r;
         ReqQueryExchangeSubjects q;
         const int outcome = th.QueryExchangeSubjects(r, q, "", 3);
         return std::to_string(outcome) + " " + r.list.GetStringEx(1, 1);
       },
       "0 银条"},
  };
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.code);
    EXPECT_EQ(operation.run(), operation.expected) << srv.Log().substr(srv.Log().rfind(" REQ "));
  }
}

}  // namespace

#include <filesystem>

#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/AppContext.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/WorkThreadHandler.h"

namespace {

bool PollFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    usleep(20000);
  }
  return done();
}

// The threads of this process, as the kernel lists them.
int ThreadsOfProcess() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count += entry.is_directory();
  return count;
}

// After the login the caches fill, the threads start and the broadcast link
// opens; a broadcast of the server reaches its handler and the order book;
// the context's thread stop ends every thread the start began, and the
// logout reaches the server. In a process of its own: the start is once
// per program run.
TEST_F(LoginRoad, AfterLoginTheThreadsRunAndBroadcastsReachTheBook) {
  const char* marker = "LOGIN_ROAD_AFTER_LOGIN_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(RunInOwnProcess("LoginRoad.AfterLoginTheThreadsRunAndBroadcastsReachTheBook", marker))
        << "the after-login run failed (its output is above)";
    return;
  }
  Server srv;
  ASSERT_TRUE(srv.Start(m_certs, true)) << srv.Log();
  TradeApiSettings s;
  s.ip_info = srv.Address();
  const RoadResult r = Road(s, Info("0"), "u01");
  ASSERT_EQ(r.login, 0) << r.loginRsp.rsp_code << " " << r.loginRsp.rsp_msg;

  // A pre-order whose sending was in flight at the last exit, saved in a
  // program folder of this test's; the day's list of orders is empty.
  businesstest::ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
  ASSERT_TRUE(CConfigMgr::Instance().SetPreOrderIniName("u01"));
  PreOrderInfo inFlight;
  inFlight.id = 5;
  inFlight.kind = kPreOrderManual;
  inFlight.order.key = InstKey("Au(T+D)");
  inFlight.order.tradeType.Set(1, 3);
  inFlight.order.price = 541;
  inFlight.order.amount = 1;
  inFlight.state = kPreOrderSending;
  CPreOrderMgr::Instance().RestorePreOrder(inFlight);
  CPreOrderMgr::Instance().SavePreOrders();
  CPreOrderMgr::Instance().ClearPreOrders();
  srv.Answer("6002", "oper_flag=1\npage_count=1\ncurr_page=${req.curr_page}\n");

  const int threadsBefore = ThreadsOfProcess();
  CTradeHandler::Instance().InitAfterLogin(r.loginRsp);
  EXPECT_TRUE(CWorkThreadHandler::Instance().IsWorking());
  EXPECT_GT(ThreadsOfProcess(), threadsBefore);
  EXPECT_TRUE(CDelayReqHandler::Instance().IsWorking());
  // The first re-query of funds and positions reaches the server.
  EXPECT_TRUE(srv.AwaitRequest("1020", 10000)) << srv.Log();
  ASSERT_TRUE(PollFor([&] { return Has(srv.Cmd("stats"), "bactive=1"); }, 10000)) << srv.Cmd("stats");

  EXPECT_EQ(srv.Cmd("bsend ApiName=onRecvRtnSpotOrder#localOrderNo=E2E1#orderNo=X1#instID=Au99.99#"
                    "buyOrSell=b#status=o#amount=1#")
                .substr(0, 2),
            "OK");
  EXPECT_TRUE(PollFor([] { return COrderHandler::Instance().HasOrder("E2E1"); }, 10000)) << srv.Log();
  // The in-flight pre-order came back unknown and, with no order of the
  // day, is settled as never placed.
  EXPECT_TRUE(PollFor([] { return CPreOrderMgr::Instance().IsSendableAgain(5); }, 10000)) << srv.Log();
  const auto asked = srv.Requests("6002");
  ASSERT_EQ(asked.size(), 1u) << srv.Log();
  EXPECT_TRUE(Has(asked[0], "#query_id=AcctEntrFlow#")) << asked[0];

  CAppContext::Instance().StopThreads();
  EXPECT_FALSE(CWorkThreadHandler::Instance().IsWorking());
  EXPECT_FALSE(CDelayReqHandler::Instance().IsWorking());
  // Every thread of the client's own that the start began has ended, the
  // timer thread included. The trading library's broadcast link (selector,
  // two selector workers, protocol worker, connector and its timer) lives
  // as long as the process: the library has no call that closes it.
  constexpr int kBroadcastLinkThreads = 6;
#if defined(__SANITIZE_THREAD__)
  constexpr int kRuntimeThreads = 1;  // the thread sanitizer's own, started with the first thread
#else
  constexpr int kRuntimeThreads = 0;
#endif
  EXPECT_TRUE(
      PollFor([&] { return ThreadsOfProcess() == threadsBefore + kBroadcastLinkThreads + kRuntimeThreads; }, 5000))
      << ThreadsOfProcess() << " threads, " << threadsBefore << " before the start";
  RspHeader out;
  ReqLogout bye;
  EXPECT_EQ(CTradeHandler::Instance().Logout(out, bye, 2), 0) << out.rsp_msg;
  EXPECT_EQ(srv.Requests("8002").size(), 1u) << srv.Log();
}

}  // namespace
