// Each family's request goes to the simulated trading server as a plain
// framed trade packet on loopback; the answer it sends from its data files is
// decoded into the family's response record.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "client/messages/Messages.h"
#include "families.h"
#include "support.h"

using namespace msgtest;

namespace {

// tradesrv as a child process on a free loopback port.
class SimServer {
 public:
  // Starts the child, then reads its standard output until a full "PORT <number>" line has
  // arrived. Gives up after 20 seconds, when the pipe closes, or when the number isn't positive.
  // Whatever the outcome, a started child stays recorded in pid_ for the destructor to stop.
  bool Start(const std::string& dataDir) {
    int out[2];
    if (pipe(out) != 0) return false;
    const std::string exe = suitepaths::BinaryDir() + "/bin/tradesrv";
    pid_ = fork();
    if (pid_ == 0) {
      // The child's standard output becomes the pipe, which is how the chosen port gets back to
      // the parent. Both original descriptors can then be closed, since descriptor 1 keeps the
      // write end open.
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      // Port 0 lets the system pick a free port, so parallel runs don't collide on a fixed number.
      execl(exe.c_str(), exe.c_str(), "--port", "0", "--bind", "127.0.0.1", "--data", dataDir.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and stdio buffers copied from
      // the test process, and the closing pipe tells the parent to stop waiting.
      _exit(127);
    }
    // The parent must drop its own write end; otherwise the pipe would stay open after the child
    // died and read would never report end of file.
    close(out[1]);
    out_ = out[0];
    std::string buf;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{out_, POLLIN, 0};
      // Waiting in slices of 200 ms lets the loop look at the deadline again even when the child
      // prints nothing.
      if (poll(&pfd, 1, 200) <= 0) continue;
      char c[256];
      const ssize_t n = read(out_, c, sizeof c);
      if (n <= 0) return false;
      buf.append(c, static_cast<std::size_t>(n));
      const std::size_t at = buf.find("PORT ");
      // Output may arrive in pieces, so the newline is required too: "PORT 51" followed by "234\n"
      // must give 51234, not 51. The 5 added to the position skips "PORT ".
      if (at != std::string::npos && buf.find('\n', at) != std::string::npos) {
        port_ = std::atoi(buf.c_str() + at + 5);
        return port_ > 0;
      }
    }
    return false;
  }
  // Stops the child and waits for it, so no process outlives the suite. The pid_ check matters
  // because kill with -1 would signal every process the user may signal. The read end stays open
  // until here, so the server can still write to its output while tests run.
  ~SimServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

// Grows out until it holds n bytes in total, not n more, so a caller can extend what it already
// has. The 5 second limit applies to each wait, not to the whole read. On failure, the bytes read
// so far stay in out.
bool ReadExact(int fd, std::string& out, std::size_t n) {
  while (out.size() < n) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 5000) <= 0) return false;
    char buf[4096];
    const ssize_t got = read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (got <= 0) return false;
    out.append(buf, static_cast<std::size_t>(got));
  }
  return true;
}

// One exchange over a short connection: the request text out, one framed
// reply back.
std::string Exchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  // A short send counts as failure and isn't retried. MSG_NOSIGNAL turns a connection closed by
  // the server into an error return instead of a signal that would end the test process.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
      ReadExact(fd, reply, 8)) {
    // The first 8 bytes are a decimal count of the bytes after them: "00000120" means reading on
    // until reply holds 128. The prefix stays in the returned text, and a reply cut off in its
    // body is returned as empty.
    const std::size_t len = static_cast<std::size_t>(std::atoi(reply.c_str()));
    if (!ReadExact(fd, reply, 8 + len)) reply.clear();
  }
  close(fd);
  return reply;
}

// One server serves all tests of the suite, while GoogleTest builds a new fixture object for each
// test.
class SimRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new SimServer;
    // A failed start leaves server_ null, so each test must assert on it before calling Ask, which
    // dereferences it.
    if (!server_->Start(SourcePath("sim/tradesrv/data"))) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Sends the family's request under `code` and decodes the answer.
  CRspPacket Ask(const Family& f, const std::string& code = std::string()) {
    CReqPacket req;
    req.CopyHeader(SessionHeader(code.empty() ? f.code : code, std::to_string(++seq_), "u01", "B0001"));
    EXPECT_TRUE(f.encodeRequest(req));
    const std::string reply = Exchange(server_->port(), req.ToString());
    CRspPacket rsp;
    EXPECT_EQ(rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size())), 0) << reply;
    EXPECT_EQ(rsp.Header().GetUserId(), "u01");
    return rsp;
  }

  // An unknown code is recorded as a failure, and the first family is returned just to have a
  // valid reference, so Families() must not be empty.
  const Family& FamilyOf(const std::string& code) {
    for (const Family& f : Families())
      if (f.code == code) return f;
    ADD_FAILURE() << "no family " << code;
    return Families()[0];
  }

  static SimServer* server_;
  // Raised before each request, so the first request of every test carries sequence number 1.
  int seq_ = 0;
};
SimServer* SimRoundTrip::server_ = nullptr;

// The expected literals must match the data under sim/tradesrv/data. Each block's trace names the
// family in failure output; a failed ASSERT ends the whole test, so the blocks after it don't run.
TEST_F(SimRoundTrip, EveryFamilyIsAnsweredAndDecoded) {
  ASSERT_NE(server_, nullptr) << "tradesrv did not start";
  {
    SCOPED_TRACE("login");
    const CRspPacket p = Ask(FamilyOf("8001"));
    RspLogin r;
    // The code is taken from the packet and set before decoding; the check below reads it from the
    // record afterwards.
    r.rsp_code = p.GetRspCode();
    tx::Login.Decode(r, p);
    EXPECT_EQ(CheckResult(0, r.rsp_code), 0);
    EXPECT_EQ(r.rsp_msg, "登录成功");
    EXPECT_EQ(r.user_id, "u01");
    EXPECT_EQ(r.branch_id, "B0001");
    EXPECT_EQ(r.user_name, "模拟用户");
    EXPECT_EQ(r.no_affirm_rpt_num, 0);
    EXPECT_EQ(p.Header().GetBranchId(), "B0001");
  }
  {
    SCOPED_TRACE("user information");
    const CRspPacket p = Ask(FamilyOf("1020"));
    RspUserInfo r;
    tx::QueryUserInfo.Decode(r, p);
    EXPECT_EQ(CheckResult(0, p.GetRspCode()), 0);
    EXPECT_EQ(r.c_acct_no, "u01");
    EXPECT_EQ(r.c_cust_abbr, "模拟客户");
    EXPECT_EQ(r.f_can_use_bal, "98765.43");
    ASSERT_EQ(r.hlm_stor_info.size(), 2u);
    EXPECT_EQ(r.hlm_stor_info.GetString(1, "s_variety_id"), "Ag99.9");
    ASSERT_EQ(r.htm_td_info.size(), 1u);
    // Exact comparison works because 5012 has an exact binary form.
    EXPECT_EQ(r.htm_td_info.GetDouble(0, "td_long_posi_avg_price"), 5012.0);
    EXPECT_EQ(r.htm_large_info.size(), 1u);
    EXPECT_EQ(r.htm_t5_info.size(), 0u);
  }
  {
    SCOPED_TRACE("reference data");
    const CRspPacket p = Ask(FamilyOf("8031"));
    RspAlmList r;
    tx::QueryBulletins.Decode(r, p);
    ASSERT_EQ(r.list.size(), 3u);
    EXPECT_EQ(r.list.GetStringEx(0, 1), "交割通知");
    EXPECT_EQ(r.list.GetValue(2).size(), 3u);
  }
  {
    SCOPED_TRACE("paged query");
    const CRspPacket p = Ask(FamilyOf("6002"));
    RspQueryPaged r;
    tx::QueryPaged.Decode(r, p);
    EXPECT_EQ(r.paginal_num, 20);
    EXPECT_EQ(r.curr_page, 1);
    // The page figures are read from the reply, not worked out from the rows: two rows arrive here
    // alongside a count of three pages.
    EXPECT_EQ(r.page_count, 3);
    ASSERT_EQ(r.alm_result.size(), 2u);
    EXPECT_EQ(r.alm_result.GetStringEx(1, 1), "Ag(T+D)");
  }
  {
    SCOPED_TRACE("order");
    const CRspPacket p = Ask(FamilyOf("4011"));
    RspPlaceOrder r;
    tx::PlaceOrder.Decode(r, p);
    EXPECT_EQ(r.rsp_msg, "报单成功");
    EXPECT_EQ(r.client_serial_no, "1a");
    // Only the leading letter is compared, so the rest of the number is free to vary. An empty
    // string fails the check without throwing.
    EXPECT_EQ(r.local_order_no.compare(0, 1, "L"), 0);
  }
  {
    SCOPED_TRACE("fund transfer");
    const CRspPacket p = Ask(FamilyOf("3101"));
    RspHtmTable r;
    tx::TransferFunds.Decode(r, p);
    ASSERT_EQ(r.table.size(), 1u);
    // The amount went out with eight decimals and came back as sent.
    EXPECT_EQ(r.table.GetString(0, "exch_bal"), "10000.25000000");
    EXPECT_EQ(r.table.GetString(0, "access_way"), "1");
  }
  {
    SCOPED_TRACE("system");
    const CRspPacket p = Ask(FamilyOf("3099"));
    RspQueryRiskDegree r;
    r.rsp_code = p.GetRspCode();
    tx::QueryRiskDegree.Decode(r, p);
    // A non-success code doesn't empty the record: CheckResult gives -1, yet the message and the
    // risk degree are still decoded.
    EXPECT_EQ(r.rsp_code, "99999992");
    EXPECT_EQ(CheckResult(0, r.rsp_code), -1);
    EXPECT_EQ(r.rsp_msg, "风险度隔日生效");
    EXPECT_EQ(r.risk_degree1, "35.20%");
  }
}

TEST_F(SimRoundTrip, LaterFamiliesAreAnsweredAndDecoded) {
  ASSERT_NE(server_, nullptr) << "tradesrv did not start";
  {
    SCOPED_TRACE("forex settlement");
    const CRspPacket p = Ask(FamilyOf("3201"));
    RspQueryForexFlow r;
    tx::QueryForexFlow.Decode(r, p);
    EXPECT_EQ(CheckResult(0, p.GetRspCode()), 0);
    EXPECT_EQ(r.oper_flag, 3);
    EXPECT_EQ(r.ask_serial_no, "Q0001");
    // The quoted price went out with eight decimals and came back as sent.
    EXPECT_DOUBLE_EQ(r.forex_pre_exch_price, 7.1234);
    EXPECT_DOUBLE_EQ(r.sell_price, 7.14);
    EXPECT_EQ(r.settle_bank_name, "模拟银行");
    ASSERT_EQ(r.alm_forex_list.size(), 2u);
    EXPECT_EQ(r.alm_forex_list.GetStringEx(1, 1), "港币");
    EXPECT_EQ(r.alm_result.size(), 1u);
  }
  {
    SCOPED_TRACE("etf");
    const CRspPacket p = Ask(FamilyOf("4551"));
    RspEtfPurchase r;
    tx::EtfPurchase.Decode(r, p);
    EXPECT_EQ(r.rsp_msg, "申购成功");
    EXPECT_EQ(r.etf_id, "518880");
    EXPECT_EQ(r.local_serial_no.compare(0, 1, "E"), 0);
  }
  {
    SCOPED_TRACE("pledge");
    const CRspPacket p = Ask(FamilyOf("5106"));
    RspCancelImpawn r;
    tx::CancelImpawn.Decode(r, p);
    EXPECT_EQ(r.oper_flag, 2);
    ASSERT_EQ(r.htm_impawn_flow_detail_cancel.size(), 2u);
    EXPECT_EQ(r.htm_impawn_flow_detail_cancel.GetString(0, "c_local_impawn_no"), "CI0001");
    EXPECT_EQ(r.htm_impawn_flow_detail_cancel.GetInt(1, "c_impawn_amt"), 2);
    EXPECT_EQ(r.alm_impawn_flow_detail_can_cancel.GetStringEx(0, 3), "10");
  }
  {
    SCOPED_TRACE("gold lending");
    const CRspPacket p = Ask(FamilyOf("5109"));
    RspReturnLend r;
    tx::ReturnLend.Decode(r, p);
    ASSERT_EQ(r.htm_lend_flow_detail_cancel.size(), 1u);
    EXPECT_EQ(r.htm_lend_flow_detail_cancel.GetString(0, "interest"), "12.50");
    EXPECT_EQ(r.htm_lend_flow_detail_cancel.GetString(0, "out_cust_id"), "C0009");
    ASSERT_EQ(r.alm_lend_flow_detail_can_cancel.size(), 1u);
    EXPECT_EQ(r.alm_lend_flow_detail_can_cancel.GetValue(0).size(), 7u);
  }
  {
    SCOPED_TRACE("fixing price");
    const CRspPacket p = Ask(FamilyOf("4401"));
    RspFpOrder r;
    tx::FpBuy.Decode(r, p);
    EXPECT_EQ(r.rsp_msg, "申报成功");
    EXPECT_EQ(r.client_serial_no, "FP01");
    EXPECT_EQ(r.order_no.compare(0, 2, "FX"), 0);
    // The same record travels under the sell declaration's own code and
    // gets that code's answer.
    const CRspPacket sell = Ask(FamilyOf("4401"), "4402");
    RspFpOrder sold;
    tx::FpSell.Decode(sold, sell);
    EXPECT_EQ(sell.GetRspCode(), "00000000");
    EXPECT_EQ(sold.client_serial_no, "FP01");
    EXPECT_EQ(sold.local_order_no.compare(0, 2, "FS"), 0);
  }
  {
    SCOPED_TRACE("operators");
    const CRspPacket p = Ask(FamilyOf("1013"));
    RspQueryOperatorInfo r;
    tx::QueryOperatorInfo.Decode(r, p);
    EXPECT_EQ(r.oper_flag, 6);
    ASSERT_EQ(r.alm_user_info.size(), 2u);
    EXPECT_EQ(r.alm_user_info.GetStringEx(1, 1), "赵六");
    EXPECT_EQ(r.alm_user_info.GetStringEx(1, 4), "110101199202022345");
    EXPECT_EQ(r.alm_prod_info.GetStringEx(1, 0), "Ag(T+D)");
    EXPECT_EQ(r.alm_menu_info.size(), 1u);
  }
  {
    SCOPED_TRACE("points expiry");
    const CRspPacket p = Ask(FamilyOf("5029"));
    RspQueryIntegralExpiry r;
    tx::QueryIntegralExpiry.Decode(r, p);
    EXPECT_EQ(r.cust_id, "u01");
    EXPECT_DOUBLE_EQ(r.integral_total, 12345.5);
    EXPECT_DOUBLE_EQ(r.expire_date_2_integral, 250.25);
    // Expiry slots without data decode to an empty date and a zero amount, not to an error.
    EXPECT_EQ(r.expire_date_3, "");
    EXPECT_EQ(r.expire_date_4_integral, 0.0);
  }
  {
    SCOPED_TRACE("open card");
    const CRspPacket p = Ask(FamilyOf("K009"));
    RspQueryOpenCardInfo r;
    tx::QueryOpenCardInfo.Decode(r, p);
    EXPECT_EQ(r.cust_name, "模拟客户");
    EXPECT_EQ(r.account_no, "6222000011112222");
    ASSERT_EQ(r.pay_way.size(), 2u);
    EXPECT_EQ(r.pay_way.GetString(1, "key"), "2");
    EXPECT_EQ(r.pay_way.GetString(1, "value"), "他行卡");
    EXPECT_EQ(r.second_class_card_hstm.size(), 0u);
    EXPECT_EQ(p.Header().GetUserId(), "u01");
  }
}

// A refusal is still a well-formed packet: Ask expects Decode to return 0 here too, and the
// failure shows only in the response code. The message must name the refused code, and the table
// must stay empty.
TEST_F(SimRoundTrip, UnknownCodeIsDecodedAsAFailure) {
  ASSERT_NE(server_, nullptr) << "tradesrv did not start";
  const CRspPacket p = Ask(FamilyOf("3101"), "7777");
  RspHtmTable r;
  r.rsp_code = p.GetRspCode();
  tx::TransferFunds.Decode(r, p);
  EXPECT_EQ(r.rsp_code, "99999999");
  EXPECT_EQ(CheckResult(0, r.rsp_code), -1);
  EXPECT_NE(r.rsp_msg.find("7777"), std::string::npos);
  EXPECT_EQ(r.table.size(), 0u);
}

}  // namespace
