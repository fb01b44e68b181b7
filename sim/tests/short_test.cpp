// One exchange per interface and reply wrapping, the answers of the data
// folder, and requests whose framing is wrong.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include "platform/base/tests/suite_paths.h"
#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

// Interface 4 requests in this suite carry this id, and Exchange passes its length, 10, to
// UnwrapReply as the reply's id length.
const std::string kRiskId = "6357028419";
// The server's fixed answer to 8006 must return exactly this id. Its length, 16, is also the id
// length Exchange assumes for replies on interfaces 1 and 3, where the request itself is sent with
// an empty id.
const std::string kSessionId = "SIM0000000000001";

// Gives each test its own folder, certificates, log and running server. Tests write their answer
// files into data_ after the start, which works because the server reads them at each request.
// Members are destroyed in reverse order, so srv_ goes before the dir_ that holds its files; keep
// that declaration order.
class ShortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    cert_ = dir_ / "cert";
    data_ = dir_ / "data";
    log_ = dir_ / "req.log";
    // The certificates must exist before Start, which is given their folder; Exchange then wraps
    // and unwraps with the same ones. A failed ASSERT here keeps the test body from running.
    ASSERT_TRUE(MakeCerts(cert_));
    ::mkdir(data_.c_str(), 0700);
    ASSERT_TRUE(srv_.Start({"--cert-dir", cert_, "--data", data_, "--log", log_}));
  }

  // Sends one request on an interface and returns the unwrapped reply packet.
  bool Exchange(int iface, const std::string& req, const std::string& id, std::string* pkt, std::string* wrap) {
    // Each exchange has its own connection, so no reply can be left over for the next one.
    int fd = Dial(srv_.port());
    if (fd < 0) return false;
    std::string frame;
    bool ok = SendAll(fd, WrapRequest(iface, req, id, cert_)) && ReadFrame(fd, 5000, &frame);
    ::close(fd);
    // The id length depends on the interface: 10 for 4, the length of the id just sent for 2 ("S7"
    // gives 2), and 16 for 1 and 3.
    std::size_t idLen = iface == 4 ? kRiskId.size() : iface == 2 ? id.size() : kSessionId.size();
    return ok && UnwrapReply(iface, frame, idLen, cert_, pkt, wrap);
  }

  TempDir dir_;
  std::string cert_, data_, log_;
  Server srv_;
};

TEST_F(ShortTest, EachInterfaceUnwrapsEveryReplyKind) {
  WriteFile(data_ + "/1234.txt",
            "rsp_msg=成功\n"
            "echo=${req.acct_no}\n"
            "iface=${iface}\n");
  // The reply command sets a mode that the wrap column then checks. Interface 1 answers as rsa
  // under both plain and gzip, while the others follow the mode. On the way in, env depends on the
  // interface alone.
  struct Case {
    int iface;
    const char* reply;  // run default
    const char* id;     // sent id for 2 and 4
    const char* env;    // how the server saw the request
    const char* wrap;   // how the reply came
  } cases[] = {
      {1, "plain", "", "rsa", "rsa"},     {1, "gzip", "", "rsa", "rsa"},           {2, "plain", "S7", "des", "plain"},
      {2, "gzip", "S7", "des", "gzip"},   {2, "des", "SESSION-ABC", "des", "des"}, {2, "des3", "S7", "des", "des3"},
      {3, "plain", "", "plain", "plain"}, {3, "gzip", "", "plain", "gzip"},        {3, "des", "", "plain", "des"},
      {3, "des3", "", "plain", "des3"},   {4, "plain", "", "des", "plain"},        {4, "gzip", "", "des", "gzip"},
      {4, "des", "", "des", "des"},       {4, "des3", "", "des", "des3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iface) + "/" + c.reply);
    ASSERT_EQ(srv_.Cmd(std::string("reply ") + c.reply), std::string("OK reply ") + c.reply);
    // The account differs in each case, A1 to A14, so the echoed value proves that the answer was
    // built from this request.
    std::string acct = "A" + std::to_string(++n);
    std::string id = c.iface == 4 ? kRiskId : c.id;
    std::string req = TradeRequest("1234", std::to_string(n), "u01", {{"acct_no", acct}, {"k", "v"}});
    std::string pkt, wrap;
    ASSERT_TRUE(Exchange(c.iface, req, id, &pkt, &wrap));
    EXPECT_EQ(wrap, c.wrap);
    Reply r;
    ASSERT_TRUE(ParseReply(pkt, &r)) << pkt;
    EXPECT_EQ(r.code, "00000000");
    // The sequence number is right-aligned in 8 columns: 12 comes back as six spaces and "12". The
    // user id below is left-aligned in 10.
    EXPECT_EQ(r.seq, std::string(8 - std::to_string(n).size(), ' ') + std::to_string(n));
    EXPECT_EQ(r.transCode, "1234");
    EXPECT_EQ(r.userId, "u01       ");
    EXPECT_EQ(r.pairs["echo"], acct);
    EXPECT_EQ(r.pairs["iface"], std::to_string(c.iface));
    EXPECT_EQ(r.pairs["rsp_msg"], "成功");
    // An empty id is logged as "-". The sequence number and account make the line unique to its
    // case, so a count of 1 means the request was logged once, not twice.
    std::string expect = std::string("REQ iface=") + std::to_string(c.iface) + " env=" + c.env +
                         " code=1234 id=" + (id.empty() ? "-" : id) + " seq=" + std::to_string(n) +
                         " user=u01 branch= body=#acct_no=" + acct + "#k=v#";
    EXPECT_EQ(CountLines(ReadFile(log_), expect), 1) << ReadFile(log_);
  }
  EXPECT_EQ(srv_.Stop(), 0);
}

TEST_F(ShortTest, LargePacketsBothWays) {
  WriteFile(data_ + "/1235.txt", "echo=${req.pad}\n");
  struct Case {
    int iface;
    std::size_t size;
    const char* reply;
  } cases[] = {{1, 20000, "plain"}, {2, 1 << 20, "gzip"}, {3, 1 << 20, "des"}, {4, 1 << 20, "plain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iface);
    ASSERT_EQ(srv_.Cmd(std::string("reply ") + c.reply).substr(0, 2), "OK");
    // Letters from a small generator: gzip cannot shrink them 50 times.
    std::string pad(c.size, 'p');
    // The fixed seed gives the same letters on every run, and unsigned arithmetic wraps without
    // undefined behaviour. The shift drops the low bits, which repeat quickly in such a generator.
    // The first step gives x = 3554416254, shifted 54236, which is 0 modulo 26, so the pad starts
    // with 'a'.
    unsigned x = 12345;
    for (char& ch : pad) ch = static_cast<char>('a' + ((x = x * 1103515245u + 12345u) >> 16) % 26);
    std::string pkt, wrap;
    ASSERT_TRUE(
        Exchange(c.iface, TradeRequest("1235", "5", "u", {{"pad", pad}}), c.iface == 4 ? kRiskId : "S9", &pkt, &wrap));
    Reply r;
    ASSERT_TRUE(ParseReply(pkt, &r));
    // EXPECT_EQ would print both strings on a mismatch, up to a megabyte each.
    EXPECT_TRUE(r.pairs["echo"] == pad);
  }
}

// This test writes no answer files, so the replies checked are the ones the server gives with an
// empty data folder.
TEST_F(ShortTest, AuthenticationLoginAndLogoutDefaults) {
  std::string pkt, wrap;
  ASSERT_TRUE(Exchange(1, TradeRequest("8006", "1", "u01", {{"user_id", "u01"}, {"user_pwd", "x"}}), "", &pkt, &wrap));
  Reply r;
  ASSERT_TRUE(ParseReply(pkt, &r));
  EXPECT_EQ(r.code, "00000000");
  EXPECT_EQ(r.pairs["session_id"], kSessionId);
  EXPECT_FALSE(r.pairs["session_key"].empty());
  std::string p = std::to_string(srv_.port());
  // A table value: "｜" follows each column name and each row, "ˇ" each field, and "∧" closes the
  // header and the body. All five address pairs name this one server, so its port appears five
  // times.
  EXPECT_EQ(r.pairs["htm_server_list"],
            "server_name｜trans_ip｜trans_port｜query_ip｜query_port｜risk_trans_ip｜"
            "risk_trans_port｜broadcast_ip｜broadcast_port｜risk_broadcast_ip｜"
            "risk_broadcast_port｜∧模拟服务器ˇ127.0.0.1ˇ" +
                p + "ˇ127.0.0.1ˇ" + p + "ˇ127.0.0.1ˇ" + p + "ˇ127.0.0.1ˇ" + p + "ˇ127.0.0.1ˇ" + p + "ˇ｜∧");

  // The session id from the first login is now also the id of the interface 2 wrapping.
  ASSERT_TRUE(Exchange(2, TradeRequest("8001", "2", "u01", {{"user_id", "u01"}, {"session_id", kSessionId}}),
                       kSessionId, &pkt, &wrap));
  ASSERT_TRUE(ParseReply(pkt, &r));
  EXPECT_EQ(r.code, "00000000");
  EXPECT_EQ(r.pairs["user_id"], "u01");
  EXPECT_EQ(r.branchId, "       B0001");
  EXPECT_EQ(r.pairs["rsp_msg"], "登录成功");
  // Today's exchange date, and the previous one the day before it.
  std::tm day{};
  ASSERT_TRUE(strptime(r.pairs["exch_date"].c_str(), "%Y%m%d", &day)) << r.pairs["exch_date"];
  // On the first of a month this leaves day 0, which mktime turns into the last day of the month
  // before. Noon and an unknown daylight-saving flag keep a clock change from shifting the date.
  day.tm_mday -= 1;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  std::mktime(&day);
  char before[16];
  std::strftime(before, sizeof before, "%Y%m%d", &day);
  EXPECT_EQ(r.pairs["last_exch_date"], before);

  ASSERT_TRUE(Exchange(2, TradeRequest("8002", "3", "u01", {{"oper_flag", "1"}}), kSessionId, &pkt, &wrap));
  ASSERT_TRUE(ParseReply(pkt, &r));
  EXPECT_EQ(r.code, "00000000");
  std::string log = ReadFile(log_);
  EXPECT_EQ(CountLines(log, "REQ iface=1 env=rsa code=8006 id=- seq=1 user=u01"), 1) << log;
  EXPECT_EQ(CountLines(log, "REQ iface=2 env=des code=8001 id=" + kSessionId), 1) << log;
  EXPECT_EQ(CountLines(log, "REQ iface=2 env=des code=8002"), 1) << log;
}

TEST_F(ShortTest, AnswerFilesBuildTablesListsAndHeaders) {
  // "亅" is GBK 81 7C: its trail byte is the ASCII column separator.
  WriteFile(data_ + "/5103.txt",
            "# comment\n"
            "@code=HJ1180\r\n"
            "@user_id=U9\n"
            "@branch_id=BR7\n"
            "rsp_msg=亅|x=y\n"
            "@table htm_t\n"
            "a|b\n"
            "亅|2\n"
            "3\n"
            "@end\n"
            "@list alm_l\n"
            "x\n"
            "y|亅|z\n"
            "@end\n"
            "@table htm_empty\n"
            "a|b\n"
            "@end\n");
  // A table left open spoils the whole answer: the reply is 99999998, with no partial pairs
  // expected.
  WriteFile(data_ + "/6000.txt", "@table t\na|b\n");  // no @end
  WriteFile(data_ + "/6001.txt", "just words\n");
  // The expected values show the rules: a code is padded to 8 and loses its carriage return, a
  // pair splits at its first "=" and keeps its "|", a short row gets empty fields ("3" becomes
  // "3ˇˇ"), and a table without rows gives an empty value.
  struct Case {
    const char* code;
    const char* rc;
    std::map<std::string, std::string> pairs;
  } cases[] = {
      {"5103",
       "HJ1180  ",
       {{"rsp_msg", "亅|x=y"}, {"htm_t", "a｜b｜∧亅ˇ2ˇ｜3ˇˇ｜∧"}, {"alm_l", "x∧y｜亅｜z｜∧"}, {"htm_empty", ""}}},
      {"7777", "99999999", {{"rsp_msg", "模拟服务器无此交易:7777"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::string pkt, wrap;
    ASSERT_TRUE(Exchange(3, TradeRequest(c.code, "9", "u1", {}), "", &pkt, &wrap));
    Reply r;
    ASSERT_TRUE(ParseReply(pkt, &r));
    EXPECT_EQ(r.code, c.rc);
    // The whole map is compared, so an "@" header line that leaked in as a pair would fail here.
    EXPECT_EQ(r.pairs, c.pairs);
  }
  std::string pkt, wrap;
  Reply r;
  ASSERT_TRUE(Exchange(3, TradeRequest("5103", "9", "u1", {}), "", &pkt, &wrap));
  ASSERT_TRUE(ParseReply(pkt, &r));
  EXPECT_EQ(r.userId, "U9        ");
  EXPECT_EQ(r.branchId, "         BR7");
  for (const char* bad : {"6000", "6001"}) {
    ASSERT_TRUE(Exchange(3, TradeRequest(bad, "9", "u1", {}), "", &pkt, &wrap));
    ASSERT_TRUE(ParseReply(pkt, &r));
    EXPECT_EQ(r.code, "99999998") << bad;
  }
  // One line for each broken file; the unknown code 7777 adds none.
  EXPECT_EQ(CountLines(ReadFile(log_), "ANSWERERR"), 2);
  // Files are read at every request.
  WriteFile(data_ + "/5103.txt", "@code=00000001\nrsp_msg=changed\n");
  ASSERT_TRUE(Exchange(3, TradeRequest("5103", "9", "u1", {}), "", &pkt, &wrap));
  ASSERT_TRUE(ParseReply(pkt, &r));
  EXPECT_EQ(r.code, "00000001");
  EXPECT_EQ(r.pairs["rsp_msg"], "changed");
}

// A later pair replaces an earlier one of the same key, so the unguarded f_curr_bal=0 is the
// default that the guarded 100.00 overrides. A field that is absent and one set to "0" both leave
// a block out.
TEST_F(ShortTest, GuardedPairsAnswerOnlyWhatTheRequestAsksFor) {
  WriteFile(data_ + "/1020.txt",
            "rsp_msg=ok\n"
            "f_curr_bal=0\n"
            "@if req.qry_fund=1\n"
            "f_curr_bal=100.00\n"
            "@endif\n"
            "@if req.qry_storage=1\n"
            "@table hlm_stor_info\n"
            "s_variety_id|s_curr_amt\n"
            "Au99.99|1000\n"
            "@end\n"
            "@endif\n");
  const std::string storage = "s_variety_id｜s_curr_amt｜∧Au99.99ˇ1000ˇ｜∧";
  struct Case {
    std::map<std::string, std::string> request;
    std::map<std::string, std::string> answer;
  } cases[] = {
      {{}, {{"rsp_msg", "ok"}, {"f_curr_bal", "0"}}},
      {{{"qry_fund", "1"}, {"qry_storage", "0"}}, {{"rsp_msg", "ok"}, {"f_curr_bal", "100.00"}}},
      {{{"qry_storage", "1"}}, {{"rsp_msg", "ok"}, {"f_curr_bal", "0"}, {"hlm_stor_info", storage}}},
      {{{"qry_fund", "1"}, {"qry_storage", "1"}},
       {{"rsp_msg", "ok"}, {"f_curr_bal", "100.00"}, {"hlm_stor_info", storage}}},
  };
  for (const Case& c : cases) {
    std::string pkt, wrap;
    ASSERT_TRUE(Exchange(3, TradeRequest("1020", "9", "u1", c.request), "", &pkt, &wrap));
    Reply r;
    ASSERT_TRUE(ParseReply(pkt, &r));
    EXPECT_EQ(r.pairs, c.answer);
  }
  // An unclosed @if, a stray @endif, a condition without "req." and a nested @if. The request
  // carries none of these fields, so a block is checked for form even when its condition is false.
  for (const char* bad : {"@if req.qry_fund=1\na=1\n", "@endif\n", "@if qry_fund=1\na=1\n@endif\n",
                          "@if req.a=1\n@if req.b=1\n@endif\n@endif\n"}) {
    WriteFile(data_ + "/1020.txt", bad);
    std::string pkt, wrap;
    ASSERT_TRUE(Exchange(3, TradeRequest("1020", "9", "u1", {}), "", &pkt, &wrap));
    Reply r;
    ASSERT_TRUE(ParseReply(pkt, &r));
    EXPECT_EQ(r.code, "99999998") << bad;
  }
}

TEST_F(ShortTest, BadRequestFramesAreClosedWithoutAnswer) {
  struct Case {
    const char* bytes;
    const char* reason;
  } cases[] = {
      {"00000000", "length-zero"}, {"83886073xxxx", "length-toolong"},    {"12AB5678", "length-nondigit"},
      {"00000100abc", "cut"},      {"00000010abcdefghij", "undecodable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int fd = Dial(srv_.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, c.bytes));
    // The header announces 100 bytes and 3 follow. Ending the sending side tells the server that
    // no more will come; the other cases need no such signal, being wrong in their length or
    // complete at 10 bytes.
    if (std::string(c.reason) == "cut") ::shutdown(fd, SHUT_WR);
    bool closed = false;
    EXPECT_EQ(ReadUntilClose(fd, 5000, &closed), "");
    EXPECT_TRUE(closed);
    ::close(fd);
  }
  std::string log = ReadFile(log_);
  for (const Case& c : cases) EXPECT_EQ(CountLines(log, std::string("BADREQ reason=") + c.reason), 1) << log;
  // The largest allowed length is accepted: 83886072 + 8 bytes in total.
  int fd = Dial(srv_.port());
  ASSERT_GE(fd, 0);
  // The rest of the packet takes 78 bytes, so this pad brings it to exactly 83886080. The check
  // below catches a change in TradeRequest's layout that would move the size off the limit.
  std::string big = TradeRequest("1001", "1", "u", {{"pad", std::string(83886080 - 78, 'x')}});
  ASSERT_EQ(big.size(), 83886080u);
  ASSERT_TRUE(SendAll(fd, big));
  std::string frame;
  // 80 MB through loopback and the server's parse: generous on a loaded
  // machine, where this alone has taken close to 20 seconds.
  EXPECT_TRUE(ReadFrame(fd, 90000, &frame));
  ::close(fd);
  EXPECT_EQ(srv_.Stop(), 0);
}

}  // namespace

namespace {

// Runs against the sample files in the source tree, so editing the answers for 1001 or 3069 means
// changing the values here too. The requests go out unwrapped, and the server starts without a
// certificate folder.
TEST(ShippedData, SampleAnswersParse) {
  TempDir dir;
  Server srv;
  ASSERT_TRUE(srv.Start({"--data", suitepaths::SourceDir() + "/sim/tradesrv/data"}));
  struct Case {
    const char* code;
    const char* key;
    std::string value;
  } cases[] = {
      {"1001", "htm_code_list",
       "prod_code｜prod_name｜market_id｜exch_unit｜tick｜∧Au99.99ˇ黄金99.99ˇ00ˇ1ˇ0.01ˇ｜"
       "Ag(T+D)ˇ白银延期ˇ10ˇ1ˇ1ˇ｜mAu(T+D)ˇ迷你黄金延期ˇ10ˇ100ˇ0.05ˇ｜∧"},
      {"3069", "alm_result", "O0001｜Au99.99｜b｜385.50｜1｜已成交｜∧O0002｜Ag(T+D)｜s｜5012｜3｜已报入｜∧"},
  };
  for (const Case& c : cases) {
    int fd = Dial(srv.port());
    ASSERT_GE(fd, 0);
    // The result of sending is not checked here; a failed send shows up as no frame at the next
    // ReadFrame.
    SendAll(fd, TradeRequest(c.code, "1", "u", {}));
    std::string f;
    ASSERT_TRUE(ReadFrame(fd, 3000, &f));
    ::close(fd);
    Reply r;
    ASSERT_TRUE(ParseReply(f, &r));
    EXPECT_EQ(r.code, "00000000");
    EXPECT_EQ(r.pairs[c.key], c.value) << c.code;
  }
}

}  // namespace
