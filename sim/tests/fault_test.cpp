// Misbehaviour on request: faults from the control channel, the command line
// and the answer files, and the refused port.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

using Clock = std::chrono::steady_clock;

// Nothing runs until a test calls StartServer, so a test can first write answer files into data_.
// Each exchange then opens its own connection through Raw, while srv_.Cmd arms and clears faults
// between exchanges.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    data_ = dir_ / "data";
    log_ = dir_ / "req.log";
    ::mkdir(data_.c_str(), 0700);
  }
  void StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--data", data_, "--log", log_};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(srv_.Start(args));
  }
  // Raw bytes of one exchange on a given interface (3 plain, 2 with id "S1").
  std::string Raw(int iface, const std::string& code, bool* closed, int timeoutMs = 5000) {
    int fd = Dial(srv_.port());
    // This text can't be mistaken for the empty reply that a close or drop fault is expected to
    // give. *closed keeps the caller's value on this path.
    if (fd < 0) return "DIAL FAILED";
    std::string req = TradeRequest(code, "1", "u", {{"k", "v"}});
    SendAll(fd, WrapRequest(iface, req, "S1", ""));
    // The read ends when the server closes or when timeoutMs runs out, and *closed tells the two
    // apart.
    std::string got = ReadUntilClose(fd, timeoutMs, closed);
    ::close(fd);
    return got;
  }
  // Sends a real exchange on interface 3, so it also uses up the n= or skip= count of a fault that
  // matches the code.
  bool NormalReply(const std::string& code) {
    bool closed = false;
    std::string got = Raw(3, code, &closed);
    Reply r;
    return closed && ParseReply(got, &r) && r.transCode == code;
  }

  // Members are destroyed in reverse order, so srv_ goes before the directory that holds its data
  // and log.
  TempDir dir_;
  std::string data_, log_;
  Server srv_;
};

TEST_F(FaultTest, OneShotFaultsShapeTheNextReply) {
  StartServer();
  bool closed = false;
  // Taken before a fault is armed, as the byte-for-byte reference for the cases below. They rely
  // on the server answering the same request with the same bytes.
  const std::string full = Raw(3, "1001", &closed);
  ASSERT_TRUE(closed);
  Reply plain;
  ASSERT_TRUE(ParseReply(full, &plain));
  // The first 8 bytes are the decimal length of what follows. For a reply of 108 bytes body is
  // 100: "less" announces 50, "more" announces 200, and a plain "short" sends 54 bytes.
  const std::size_t body = full.size() - 8;
  struct Case {
    const char* cmd;
    std::function<void(const std::string&)> check;
  } cases[] = {
      {"fault close n=1", [&](const std::string& g) { EXPECT_EQ(g, ""); }},
      {"fault drop n=1", [&](const std::string& g) { EXPECT_EQ(g, ""); }},
      {"fault short n=1", [&](const std::string& g) { EXPECT_EQ(g, full.substr(0, full.size() / 2)); }},
      {"fault short 20 n=1", [&](const std::string& g) { EXPECT_EQ(g, full.substr(0, 20)); }},
      {"fault badlen zero n=1", [&](const std::string& g) { EXPECT_EQ(g, "00000000" + full.substr(8)); }},
      {"fault badlen huge n=1", [&](const std::string& g) { EXPECT_EQ(g, "99999999" + full.substr(8)); }},
      {"fault badlen nondigit n=1", [&](const std::string& g) { EXPECT_EQ(g, "12AB5678" + full.substr(8)); }},
      {"fault badlen less n=1", [&](const std::string& g) { EXPECT_EQ(g, Len8(body / 2) + full.substr(8)); }},
      {"fault badlen more n=1", [&](const std::string& g) { EXPECT_EQ(g, Len8(body + 100) + full.substr(8)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    ASSERT_EQ(srv_.Cmd(c.cmd).substr(0, 2), "OK");
    bool cl = false;
    c.check(Raw(3, "1001", &cl));
    // The server closes the connection after every one of these faults, even when it sent nothing
    // or announced more than it sent.
    EXPECT_TRUE(cl);
    EXPECT_TRUE(NormalReply("1001")) << "a fault with n=1 must apply once";
  }
  // One log line for each of the nine cases; the normal replies between them add none.
  EXPECT_EQ(CountLines(ReadFile(log_), "FAULT mode="), 9);
  EXPECT_EQ(srv_.Cmd("fault sideways"), "ERR unknown fault sideways");
  EXPECT_EQ(srv_.Cmd("fault badlen odd"), "ERR badlen takes zero, huge, nondigit, less or more");
}

TEST_F(FaultTest, FiltersCountsAndClearing) {
  StartServer();
  ASSERT_EQ(srv_.Cmd("fault close code=2222 n=2"), "OK fault close");
  ASSERT_EQ(srv_.Cmd("fault short iface=2"), "OK fault short");
  bool closed = false;
  // Both faults are armed, but neither matches: the code is not 2222 and the interface is not 2.
  EXPECT_TRUE(NormalReply("1001"));
  EXPECT_EQ(Raw(3, "2222", &closed), "");
  EXPECT_EQ(Raw(3, "2222", &closed), "");
  EXPECT_TRUE(NormalReply("2222")) << "the count is used up";
  // A fault that skips exchanges lets them pass first.
  ASSERT_EQ(srv_.Cmd("fault close code=3333 n=1 skip=2"), "OK fault close");
  EXPECT_TRUE(NormalReply("3333"));
  EXPECT_TRUE(NormalReply("3333"));
  EXPECT_EQ(Raw(3, "3333", &closed), "");
  EXPECT_TRUE(NormalReply("3333"));
  for (int i = 0; i < 2; ++i) {  // without n= the fault stays
    std::string g = Raw(2, "1001", &closed);
    ASSERT_GT(g.size(), 8u);
    // The header still announces the whole body. A frame of 100 bytes cut to 50 says 92, and 92 +
    // 8 is more than 50.
    EXPECT_GT(std::strtoul(g.substr(0, 8).c_str(), nullptr, 10) + 8, g.size()) << "cut short";
  }
  EXPECT_EQ(srv_.Cmd("fault none"), "OK faults cleared");
  std::string g = Raw(2, "1001", &closed);
  Reply r;
  EXPECT_TRUE(ParseReply(g, &r));
}

TEST_F(FaultTest, StallsDelayOrWithholdTheReply) {
  // Each file is named after the transaction code it answers. Its @ lines steer the server, the
  // others are pairs of the reply.
  WriteFile(data_ + "/3001.txt", "@delay=0.5\nrsp_msg=slow\n");
  WriteFile(data_ + "/3002.txt", "@fault=close\nrsp_msg=never\n");
  StartServer({"--fault", "stall 0.4 code=1001 n=1"});
  bool closed = false;
  auto t0 = Clock::now();
  Reply r;
  EXPECT_TRUE(ParseReply(Raw(3, "1001", &closed), &r));
  // The bound sits 50 ms under the stall of 0.4 s, as slack for timing.
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(350));
  t0 = Clock::now();
  EXPECT_TRUE(ParseReply(Raw(3, "3001", &closed), &r));
  EXPECT_EQ(r.pairs["rsp_msg"], "slow");
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(450));
  EXPECT_EQ(Raw(3, "3002", &closed), "");
  EXPECT_TRUE(closed);
  // A stall without seconds holds the reply until the client gives up.
  ASSERT_EQ(srv_.Cmd("fault stall n=1"), "OK fault stall");
  t0 = Clock::now();
  EXPECT_EQ(Raw(3, "1001", &closed, 400), "");
  // An empty reply alone would also fit a close fault; the connection still being open shows that
  // the server was holding it.
  EXPECT_FALSE(closed);
  EXPECT_TRUE(NormalReply("1001"));
  // The stalled connection does not keep the server from stopping.
  EXPECT_EQ(srv_.Stop(), 0);
}

// Whether another program could take the loopback port now and listen
// there, as a test server of a parallel run does with a port it was handed.
bool OthersCanListenOn(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool took = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
  ::close(fd);
  return took;
}

TEST_F(FaultTest, RefuseClosesThePortAndAcceptReopensIt) {
  StartServer();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(srv_.Cmd("refuse"), "OK refuse");
    // Cleared so that an older error can't pass for the refusal checked after Dial.
    errno = 0;
    EXPECT_EQ(Dial(srv_.port()), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    // the port stays the server's while it refuses: no other program takes
    // it and answers in its place, and "accept" finds it free
    EXPECT_FALSE(OthersCanListenOn(srv_.port()));
    ASSERT_EQ(srv_.Cmd("accept"), "OK accept");
    EXPECT_TRUE(NormalReply("1001"));
  }
}

TEST_F(FaultTest, BrokenEnvelopesFailToUnwrap) {
  StartServer();
  // marker is the byte after the 8 length digits. payload starts behind it, and frame is the size
  // of the whole message, digits included.
  struct Case {
    const char* cmd;
    char marker;
    std::function<void(const std::string& payload, std::size_t frame)> check;
  } cases[] = {
      {"fault badgzip n=1", 1,
       [](const std::string& p, std::size_t) {
         std::string out;
         EXPECT_FALSE(Gunzip(p, 1 << 20, &out));
         EXPECT_FALSE(out.empty()) << "a cut stream still yields its first bytes";
       }},
      {"fault badgzip crc n=1", 1,
       [](const std::string& p, std::size_t) {
         std::string out;
         EXPECT_FALSE(Gunzip(p, 1 << 20, &out));
       }},
      {"fault bigzip n=1", 1,
       [](const std::string& p, std::size_t frame) {
         std::string out;
         EXPECT_FALSE(Gunzip(p, 50 * frame, &out)) << "must inflate past 50 times its size";
         // The same bytes inflate under a limit of 8 MiB, so the failure above came from the size
         // limit and not from a damaged stream.
         EXPECT_TRUE(Gunzip(p, 8 << 20, &out));
         Reply r;
         EXPECT_TRUE(ParseReply(out, &r));
       }},
      {"fault badpad n=1", 2,
       [](const std::string& p, std::size_t) {
         std::string out;
         ASSERT_GT(p.size(), 2u);
         // Whole 8-byte blocks show that the decryption fails on the padding, not on a wrong
         // length.
         EXPECT_EQ((p.size() - 2) % 8, 0u);
         EXPECT_FALSE(Des3(false, p.substr(2), &out));  // after the id "S1"
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    ASSERT_EQ(srv_.Cmd(c.cmd).substr(0, 2), "OK");
    bool closed = false;
    std::string g = Raw(2, "1001", &closed);
    ASSERT_GT(g.size(), 9u);
    // The announced length stays right here, so only the content of the envelope is broken.
    EXPECT_EQ(std::strtoul(g.substr(0, 8).c_str(), nullptr, 10) + 8, g.size());
    EXPECT_EQ(g[8], c.marker);
    c.check(g.substr(9), g.size());
  }
}

}  // namespace
