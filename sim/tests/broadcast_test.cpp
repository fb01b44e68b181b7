// The long broadcast connection: login, heartbeat, pushes, drops and stalls;
// several instances side by side; the control port and stopping.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

using Clock = std::chrono::steady_clock;
using Pairs = std::map<std::string, std::string>;

// The login the server accepts by default; other tests change its user_id or user_key to be
// refused. It is only the body: PairFrame puts the length header in front before it is sent.
const char kLogin[] = "#again_flag=0#user_id=u01#user_key=123456789#user_type=2#";

// Each test gets its own directory, request log and server. srv_ is declared last and so destroyed
// first, while the directory holding its log and data files still exists.
class BroadcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    log_ = dir_ / "req.log";
  }
  // Call it once per test, before anything uses srv_.port(). A failed ASSERT here leaves only this
  // helper, so the test body still runs on and fails at its next check.
  void StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--log", log_};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(srv_.Start(args));
  }
  // Connects and logs in; *rsp receives the pairs of the answer (empty when
  // none came within the wait).
  int Login(const std::string& login, Pairs* rsp, int waitMs = 3000) {
    // The caller owns the returned descriptor and closes it. When the connection fails, -1 comes
    // back before *rsp is cleared, so a reused map still holds the previous answer.
    int fd = Dial(srv_.port());
    if (fd < 0) return -1;
    SendAll(fd, PairFrame(login));
    std::string f;
    rsp->clear();
    if (ReadFrame(fd, waitMs, &f)) *rsp = FramePairs(f);
    return fd;
  }
  TempDir dir_;
  std::string log_;
  Server srv_;
};

TEST_F(BroadcastTest, LoginHeartbeatAndServerPing) {
  StartServer();
  Pairs rsp;
  int fd = Login(kLogin, &rsp);
  ASSERT_GE(fd, 0);
  // Comparing the whole map also fails on an additional pair, not just on a wrong value.
  EXPECT_EQ(rsp, (Pairs{{"ApiName", "RspLogin"}, {"RspCode", "0000"}, {"RspMsg", "登录成功"}}));
  EXPECT_EQ(CountLines(ReadFile(log_), "BLOGIN user_id=u01 user_type=2 user_key=123456789 again_flag=0 result=accept"),
            1);

  // The eight digits count the bytes after them: "#ApiName=ConnectTest#" is 21 bytes long.
  ASSERT_TRUE(SendAll(fd, "00000021#ApiName=ConnectTest#"));
  std::string f;
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  EXPECT_EQ(f, "00000024#ApiName=ConnectTestRsp#");

  // An answer to the server's own heartbeat and an unknown packet get no reply.
  ASSERT_TRUE(SendAll(fd, "00000024#ApiName=ConnectTestRsp#" + PairFrame("#ApiName=Foo#x=1#")));
  // The wait shows the silence and also gives the server time to count both packets before stats
  // is asked.
  EXPECT_FALSE(ReadFrame(fd, 400, &f));
  std::string stats = srv_.Cmd("stats");
  // The spaces around the counters pin whole numbers, so ctest=1 cannot match a count such as 11.
  EXPECT_NE(stats.find(" ctest=1 ctestrsp=1 brecv=1 "), std::string::npos) << stats;
  EXPECT_EQ(CountLines(ReadFile(log_), "BRECV api=Foo body=#ApiName=Foo#x=1#"), 1);

  // Raw bytes with escapes, a frame split over two sends, and a frame given as pairs.
  EXPECT_EQ(srv_.Cmd("braw 00000016#ApiName=\\x41"), "OK sent=1");
  // The first send announced 16 bytes but brought only the 10 of "#ApiName=A"; these 6, "B#x= #",
  // complete it. The reader must join both parts, and \s arrives as a space.
  EXPECT_EQ(srv_.Cmd("braw \\x42#x=\\s#"), "OK sent=1");
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  EXPECT_EQ(f, "00000016#ApiName=AB#x= #");
  EXPECT_EQ(srv_.Cmd("bsend ApiName=onX#v=1"), "OK sent=1");
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  EXPECT_EQ(f, PairFrame("#ApiName=onX#v=1#"));
  EXPECT_EQ(srv_.Cmd("bping"), "OK pinged=1");
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  EXPECT_EQ(f, "00000021#ApiName=ConnectTest#");
  ::close(fd);
}

TEST_F(BroadcastTest, RefusedLoginsKeepOrCloseTheLink) {
  StartServer();
  struct Case {
    const char* setup;
    std::string login;
    const char* code;  // "" = no answer
    bool staysOpen;
  } cases[] = {
      {"blogin refuse", kLogin, "0001", true},
      {"busers someone,other", kLogin, "0001", true},
      {"busers u01,other", kLogin, "0000", true},
      {"busers *", "#again_flag=0#user_id=u01#user_key=12ab#user_type=2#", "0001", true},
      {"busers *", "#again_flag=0#user_id=#user_key=1#user_type=2#", "0001", true},
      {"blogin silent", kLogin, "", true},
      {"blogin close", kLogin, "", false},
  };
  // All rows share one server, so a row's setup lasts until it is undone at the end of the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + c.login);
    ASSERT_EQ(srv_.Cmd(c.setup).substr(0, 2), "OK");
    Pairs rsp;
    // The short wait keeps the rows without an answer quick, since silence can only be shown by
    // letting it run out.
    int fd = Login(c.login, &rsp, 500);
    ASSERT_GE(fd, 0);
    // For a missing key, operator[] yields an empty string, which is what the rows without an
    // answer expect.
    EXPECT_EQ(rsp["RspCode"], c.code);
    if (*c.code) {
      EXPECT_EQ(rsp["ApiName"], "RspLogin");
    }
    std::string f;
    SendAll(fd, "00000021#ApiName=ConnectTest#");
    // The heartbeat probes the link: an answer means it is still served, even where the login was
    // refused or ignored.
    EXPECT_EQ(ReadFrame(fd, 1000, &f), c.staysOpen);
    ::close(fd);
    // Back to the defaults; otherwise a refusing mode or a user list would decide the next row's
    // result as well.
    srv_.Cmd("blogin accept");
    srv_.Cmd("busers *");
  }
}

TEST_F(BroadcastTest, PushesArriveInOrderOnlyAtAcceptedLinks) {
  StartServer({"--busers", "u01,u02"});
  Pairs rsp;
  // The answers for a and b are overwritten unchecked; that both were accepted shows when the
  // pushes reach them.
  int a = Login(kLogin, &rsp);
  int b = Login("#again_flag=0#user_id=u02#user_key=5#user_type=2#", &rsp);
  int refused = Login("#again_flag=0#user_id=u03#user_key=5#user_type=2#", &rsp);
  ASSERT_EQ(rsp["RspCode"], "0001");
  ASSERT_TRUE(a >= 0 && b >= 0 && refused >= 0);

  const int n = 3000;
  EXPECT_EQ(srv_.Cmd("push " + std::to_string(n)), "OK push 3000");
  // Link a is drained completely before b is read, so b's 3000 frames have to wait without loss or
  // reordering.
  for (int fd : {a, b}) {
    for (int i = 1; i <= n; ++i) {
      std::string f;
      ASSERT_TRUE(ReadFrame(fd, 5000, &f)) << i;
      Pairs p = FramePairs(f);
      ASSERT_EQ(p["ApiName"], "onSimPush");
      ASSERT_EQ(p["seq"], std::to_string(i));
      ASSERT_EQ(p["i"], std::to_string(i));
    }
  }
  EXPECT_EQ(srv_.Cmd("waitpush"), "OK pushed=3000");
  std::string f;
  // The refused link is still open, as the to=all push below proves, so silence here means it was
  // left out.
  EXPECT_FALSE(ReadFrame(refused, 300, &f));

  // A template of one's own, written as given; "to=all" reaches every link.
  EXPECT_EQ(srv_.Cmd("push 2 0 to=all ApiName=onRtnOrder#order_no=${i}#text=黄金 T+D"), "OK push 2");
  for (int fd : {a, b, refused}) {
    for (int i = 1; i <= 2; ++i) {
      ASSERT_TRUE(ReadFrame(fd, 3000, &f));
      EXPECT_EQ(f, PairFrame("#ApiName=onRtnOrder#order_no=" + std::to_string(i) + "#text=黄金 T+D#"));
    }
  }
  // A file of broadcasts, one per line.
  WriteFile(dir_ / "push.txt", "ApiName=onA#v=1\n; comment\n#ApiName=onB#v=2#\n");
  // The comment line is not counted, and a line with or without its outer # signs ends up framed
  // the same way.
  EXPECT_EQ(srv_.Cmd("pushfile " + (dir_ / "push.txt")), "OK push 2");
  ASSERT_TRUE(ReadFrame(a, 3000, &f));
  EXPECT_EQ(f, PairFrame("#ApiName=onA#v=1#"));
  ASSERT_TRUE(ReadFrame(a, 3000, &f));
  EXPECT_EQ(f, PairFrame("#ApiName=onB#v=2#"));
  for (int fd : {a, b, refused}) ::close(fd);
}

TEST_F(BroadcastTest, PushRateIsKept) {
  StartServer();
  Pairs rsp;
  int fd = Login(kLogin, &rsp);
  ASSERT_GE(fd, 0);
  // Taken before the command, as the first frames may leave before its reply is read.
  auto t0 = Clock::now();
  ASSERT_EQ(srv_.Cmd("push 41 80"), "OK push 41");
  std::string f;
  for (int i = 0; i < 41; ++i) ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  auto took = Clock::now() - t0;
  // 40 gaps of 12.5 ms make 500 ms; the bound leaves 20 ms for timer inaccuracy.
  EXPECT_GE(took, std::chrono::milliseconds(480));  // 40 gaps of 12.5 ms
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  ::close(fd);
}

TEST_F(BroadcastTest, DropAndStalledReads) {
  StartServer();
  Pairs rsp;
  int fd = Login(kLogin, &rsp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(srv_.Cmd("bdrop"), "OK dropped=1");
  bool closed = false;
  EXPECT_EQ(ReadUntilClose(fd, 3000, &closed), "");
  // An empty result alone could also be a timeout; the flag tells the two apart.
  EXPECT_TRUE(closed);
  ::close(fd);

  fd = Login(kLogin, &rsp);  // a new link logs in again
  ASSERT_EQ(rsp["RspCode"], "0000");
  ASSERT_EQ(srv_.Cmd("bstall 1"), "OK bstall");
  auto t0 = Clock::now();
  SendAll(fd, "00000021#ApiName=ConnectTest#");
  std::string f;
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  // The clock starts after the stall was set, so slightly less than its full second may be left to
  // measure.
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(850)) << "read while stalled";
  EXPECT_EQ(f, "00000024#ApiName=ConnectTestRsp#");
  // A stalled reader still pushes.
  ASSERT_EQ(srv_.Cmd("bstall 2"), "OK bstall");
  ASSERT_EQ(srv_.Cmd("push 1"), "OK push 1");
  // The 1000 ms wait is shorter than the 2 second stall, so the push must have come during it.
  EXPECT_TRUE(ReadFrame(fd, 1000, &f));
  // A bad frame on the long link closes it.
  srv_.Cmd("bstall 0");
  // Eight characters fill the length field, and the x among them is enough to reject the frame
  // without any body.
  SendAll(fd, "0000000x");
  EXPECT_EQ(ReadUntilClose(fd, 3000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(CountLines(ReadFile(log_), "BBADFRAME reason=length-nondigit"), 1);
  ::close(fd);
}

TEST_F(BroadcastTest, InstancesFormAServerTable) {
  Server other;
  // Started first because its port has to be written into the data file of the other server.
  ASSERT_TRUE(other.Start({}));
  std::string data = dir_ / "data";
  ::mkdir(data.c_str(), 0700);
  std::string p2 = std::to_string(other.port());
  // The first row's placeholders are filled in by the answering server with its own address; the
  // second row carries the other instance's port as a literal.
  WriteFile(data + "/8006.txt",
            "session_id=${session_id}\n"
            "@table htm_server_list\n"
            "trans_ip|trans_port|query_ip|query_port|broadcast_ip|broadcast_port\n"
            "${host}|${port}|${host}|${port}|${host}|${port}\n"
            "${host}|" +
                p2 + "|${host}|" + p2 + "|${host}|" + p2 +
                "\n"
                "@end\n");
  StartServer({"--data", data});
  int fd = Dial(srv_.port());
  ASSERT_GE(fd, 0);
  SendAll(fd, TradeRequest("8006", "1", "u", {}));  // plain, as a query
  std::string f;
  ASSERT_TRUE(ReadFrame(fd, 3000, &f));
  ::close(fd);
  Reply r;
  ASSERT_TRUE(ParseReply(f, &r));
  std::string p1 = std::to_string(srv_.port());
  // Header cells end in ｜ and the header in ∧; row cells end in ˇ, each row in ｜ and the table in
  // ∧.
  EXPECT_EQ(r.pairs["htm_server_list"],
            "trans_ip｜trans_port｜query_ip｜query_port｜broadcast_ip｜broadcast_port｜∧"
            "127.0.0.1ˇ" +
                p1 + "ˇ127.0.0.1ˇ" + p1 + "ˇ127.0.0.1ˇ" + p1 +
                "ˇ｜"
                "127.0.0.1ˇ" +
                p2 + "ˇ127.0.0.1ˇ" + p2 + "ˇ127.0.0.1ˇ" + p2 + "ˇ｜∧");
  // Each row's server answers on its own, and stopping one leaves the other.
  Pairs rsp;
  for (Server* s : {&srv_, &other}) {
    int b = Dial(s->port());
    ASSERT_GE(b, 0);
    SendAll(b, PairFrame(kLogin));
    ASSERT_TRUE(ReadFrame(b, 3000, &f));
    EXPECT_EQ(FramePairs(f)["RspCode"], "0000");
    ::close(b);
  }
  int port2 = other.port();
  EXPECT_EQ(other.Stop(), 0);
  // Cleared so that the value checked below comes from this failed connect and not from an earlier
  // call.
  errno = 0;
  EXPECT_EQ(Dial(port2), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  fd = Dial(srv_.port());
  EXPECT_GE(fd, 0);
  ::close(fd);
}

TEST_F(BroadcastTest, ControlPortAndPortFiles) {
  // Port 0 lets the system choose a free control port, so the files are compared with what the
  // server reports.
  StartServer({"--control-port", "0", "--port-file", dir_ / "port", "--control-port-file", dir_ / "cport"});
  EXPECT_EQ(std::atoi(ReadFile(dir_ / "port").c_str()), srv_.port());
  ASSERT_GT(srv_.controlPort(), 0);
  EXPECT_EQ(std::atoi(ReadFile(dir_ / "cport").c_str()), srv_.controlPort());
  int c = Dial(srv_.controlPort());
  ASSERT_GE(c, 0);
  // Four lines but three replies: the carriage return is dropped and the blank line gets no
  // answer.
  ASSERT_TRUE(SendAll(c, "ping\r\n\nport\nnonsense\n"));
  std::string got;
  auto t0 = Clock::now();
  // One recv may bring part of a reply or several, so reading goes on until three line ends have
  // arrived.
  while (std::count(got.begin(), got.end(), '\n') < 3 && Clock::now() - t0 < std::chrono::seconds(3)) {
    char b[256];
    ssize_t k = ::recv(c, b, sizeof b, 0);
    if (k <= 0) break;
    got.append(b, static_cast<std::size_t>(k));
  }
  EXPECT_EQ(got, "OK pong\nOK " + std::to_string(srv_.port()) + "\nERR unknown command nonsense\n");
  ::close(c);
}

TEST_F(BroadcastTest, StopsPromptlyWithBusyLinks) {
  StartServer({"--fault", "stall"});
  Pairs rsp;
  int fd = Login(kLogin, &rsp);
  ASSERT_GE(fd, 0);
  // At 5 a second, 1000 pushes need about 200 seconds, so the job is certainly still running when
  // the server is stopped.
  ASSERT_EQ(srv_.Cmd("push 1000 5"), "OK push 1000");
  int s = Dial(srv_.port());  // a short exchange held by the stall
  ASSERT_GE(s, 0);
  SendAll(s, TradeRequest("1001", "1", "u", {}));
  // Gives the request time to reach the server and be held there before the stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto t0 = Clock::now();
  EXPECT_EQ(srv_.Stop(), 0);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
  bool closed = false;
  // The text is ignored because pushes sent before the stop are read first; only the close
  // matters.
  ReadUntilClose(fd, 2000, &closed);
  EXPECT_TRUE(closed);
  ::close(fd);
  ::close(s);
}

}  // namespace

namespace {

TEST(Lifecycle, StopsRightAfterStartAndRejectsBadOptions) {
  for (int i = 0; i < 3; ++i) {
    Server s;
    ASSERT_TRUE(s.Start({}));
    EXPECT_EQ(s.Stop(), 0);
  }
  // Keeps its port occupied for the last case, which tries to start a second server on it.
  Server busy;
  ASSERT_TRUE(busy.Start({}));
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--reply", "zip"}, 2}, {{"--des-key", "123"}, 2},    {{"--blogin", "maybe"}, 2},
      {{"--bogus", "1"}, 2},   {{"--fault", "sideways"}, 1}, {{"--port", std::to_string(busy.port())}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Server s;
    EXPECT_FALSE(s.Start(c.args));
    // Stop gives the exit status even after a failed start: 2 for the first four cases, 1 for the
    // unknown fault name and the occupied port.
    EXPECT_EQ(s.Stop(), c.status);
  }
}

}  // namespace
