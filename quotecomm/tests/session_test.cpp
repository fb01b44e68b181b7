// Sessions against the simulated quote server on loopback: login, requests
// and answers, framing and compression, send progress, refusals, the probe,
// the receive scanner against a scripted peer, the trace, and a C program
// that binds the library by name.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;
using quotecomm::Bytes;

namespace {

// Flag bits the tests combine for a site: with Inflate packed answers reach the host unpacked, and
// with NoLogin the session is ready without a login of its own.
constexpr uint16_t SiteCredentials = 0x0800;
constexpr uint16_t Inflate = 0x4000;
constexpr uint16_t NoLogin = 0x8000;

// The buffer starts zeroed, so the result is an empty string if the call leaves it untouched.
std::string LastError() {
  char text[256] = {0};
  QelGetLastError(text, sizeof text);
  return text;
}

// A ready session to a quote server.
struct Ready : ::testing::Test {
  Profile profile;
  Host host;
  QuoteServer server;
  // The server has to start first, because the site needs its port. The ASSERT macros return from
  // this function and not from the calling test. Notice kind 4, awaited last, reports the accepted
  // login, so a test can send requests as soon as this is done.
  void Connect(const std::vector<std::string>& options = {"--user", "trader", "--password", "secret"},
               uint16_t flags = SiteCredentials | Inflate) {
    ASSERT_TRUE(server.Start(options));
    auto site = host.Site(server.Port(), flags);
    ASSERT_EQ(QelConnect(&site), 1) << LastError();
    ASSERT_NE(host.Session(), 0u);
    ASSERT_TRUE(host.WaitFor(4)) << server.Log();
  }
};

TEST_F(Ready, LogsInSendsRequestsAndReceivesAnswers) {
  Connect();
  // Kind 272 is 0x0110, the packet type that the login answers also carry.
  EXPECT_NE(server.Log().find("LOGIN user=trader kind=272 option=0 count=16 ok"), std::string::npos) << server.Log();
  EXPECT_EQ(QelIsConnect(host.Session()), 1);
  // The status values these tests rely on: 3 is ready, 1 is still logging in, 0 is closed but not
  // yet released, and -1 is an unknown handle.
  EXPECT_EQ(QelGetConnectStatus(host.Session(), 0), 3);

  Bytes list = Request(0x0101, "", 0);
  ASSERT_EQ(QelSendData(host.Session(), list.data(), static_cast<int>(list.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 1; }));
  Bytes answer = host.Answers()[0];
  ASSERT_EQ(TypeOf(answer), 0x0101) << "packed answers arrive inflated with flag 0x4000";
  // The contract name read below covers bytes 234 to 239, so the answer needs at least 240 bytes
  // before those offsets may be touched.
  ASSERT_GT(answer.size(), 240u);
  EXPECT_EQ(answer[16], 1) << "the gold bourse";
  // the bourse's kind slots 0 (the whole bourse) and 1 (its kind 0x6101)
  EXPECT_EQ(answer[42], 2) << "two kind slots";
  EXPECT_EQ(answer[212], 8) << "the eight contracts";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer.data()) + 234, 6), "AU9999");

  auto container = quotepackets::BuildContainer({Request(0x0301), Request(0x0400), Request(0x0A02, "AU9999")});
  ASSERT_EQ(QelSendData(host.Session(), container.data(), static_cast<int>(container.size())), 1);
  // One answer is already there from the list request, and the container brings five more. They
  // keep the order of the requests: 0x0301 at index 1, 0x0400 at index 2, and the last one, at
  // index 5, belongs to 0x0A02.
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 1 + 2 + 3; }));
  auto answers = host.Answers();
  EXPECT_EQ(TypeOf(answers[1]), 0x0301);
  EXPECT_EQ(TypeOf(answers[2]), 0x0400);
  EXPECT_EQ(TypeOf(answers[5]), 0x0A02);
  uint16_t days = 0;
  // Copied rather than read through a cast pointer, since offset 16 of a byte buffer carries no
  // alignment promise for a wider type.
  memcpy(&days, answers[2].data() + 16, 2);
  EXPECT_EQ(days, 120) << "the day count in the head";
}

TEST_F(Ready, ExportsRefuseUnknownHandlesAndSessionsNotReady) {
  // The silent server logs the login but never answers it, which holds the session between
  // connected and ready for as long as the checks need.
  ASSERT_TRUE(server.Start({"--login", "silent"}));
  auto site = host.Site(server.Port(), SiteCredentials);
  ASSERT_EQ(QelConnect(&site), 1);
  uint32_t session = host.Session();
  Bytes r = Request(0x0301);
  // No message has been pumped by the test since QelConnect, so this checks the earliest state;
  // the same call is repeated below once the server has seen the login.
  EXPECT_EQ(QelSendData(session, r.data(), static_cast<int>(r.size())), 0);
  EXPECT_EQ(LastError(), "连接断开") << "still connecting";
  ASSERT_TRUE(host.PumpUntil([&] { return server.Log().find("LOGIN") != std::string::npos; }));
  EXPECT_EQ(QelSendData(session, r.data(), static_cast<int>(r.size())), 0);
  EXPECT_EQ(LastError(), "连接断开") << "logging in";
  EXPECT_EQ(QelGetConnectStatus(session, 0), 1);
  // With 0 as its second argument this call releases the session. From here the handle is unknown,
  // which has its own error text and the status -1 instead of 1.
  EXPECT_EQ(QelSendFile(session, 0), 0);
  EXPECT_EQ(QelSendData(session, r.data(), static_cast<int>(r.size())), 0);
  EXPECT_EQ(LastError(), "非法的通讯句柄") << "released handle";
  EXPECT_EQ(QelGetConnectStatus(session, 0), -1);
  // Filled with 'x' so the written terminator can be told from an untouched buffer. With room for
  // one byte there is space for the terminating zero and no text.
  char one[2] = {'x', 'x'};
  EXPECT_EQ(QelGetLastError(one, 1), 1);
  EXPECT_EQ(one[0], 0);
}

TEST_F(Ready, DisconnectInsideANotificationIsDeferredUntilItReturns) {
  Connect();
  int inside = -1;
  // Installed after Connect, so the handler sees none of the login's notices. Kind 32 with status
  // 4 is a completely received packet. The -1 in inside doubles as a guard: once QelDisconnect has
  // returned, a further answer does not disconnect again.
  host.onNotice = [&](const Notice& n) -> LRESULT {
    if (n.record.kind == 32 && n.record.status == 4 && inside == -1) {
      inside = QelDisconnect(n.record.session);
      EXPECT_EQ(host.Count(8), 0) << "not closed inside the handler";
    }
    return 0;
  };
  Bytes r = Request(0x0301);
  ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
  // The close notice, kind 8, can come only after the handler has returned, so it is awaited here
  // and its absence is checked inside the handler.
  ASSERT_TRUE(host.WaitFor(8));
  EXPECT_EQ(inside, 1);
  const Notice& closed = host.notices.back();
  EXPECT_EQ(closed.record.size, 20);
  EXPECT_EQ(closed.record.status, 0) << "asked by the host";
  EXPECT_EQ(QelGetConnectStatus(host.Session(), 0), 0) << "the handle stays until released";
  // The session is already closed, so this call returns 0, and afterwards the handle counts as
  // unknown.
  EXPECT_EQ(QelDisconnect(host.Session()), 0);
  EXPECT_EQ(QelIsConnect(host.Session()), 0);
  EXPECT_EQ(LastError(), "非法的通讯句柄");
}

TEST_F(Ready, ReleasingASessionInsideItsOwnNotificationIsSafe) {
  Connect();
  uint32_t session = host.Session();
  bool released = false;
  host.onNotice = [&](const Notice& n) -> LRESULT {
    if (n.record.kind == 32 && n.record.status == 4 && !released) {
      // Set before the release, so that a notice arriving during that call could not release the
      // session a second time.
      released = true;
      EXPECT_EQ(QelSendFile(n.record.session, 0), 0);
      EXPECT_EQ(QelGetConnectStatus(n.record.session, 0), -1) << "the handle is gone at once";
    }
    return 0;
  };
  // two answers in one read: the scan goes on after the handler released the session
  auto container = quotepackets::BuildContainer({Request(0x0301), Request(0x0400)});
  ASSERT_EQ(QelSendData(session, container.data(), static_cast<int>(container.size())), 1);
  // The close notice still reaches the host although its handle was already unknown inside the
  // handler, so a host must not expect to look the session up when it arrives.
  ASSERT_TRUE(host.WaitFor(8));
  EXPECT_TRUE(released);
  EXPECT_EQ(QelIsConnect(session), 0);
  EXPECT_EQ(LastError(), "非法的通讯句柄");
}

TEST_F(Ready, EachCloseGetsItsOwnPostedRecord) {
  Connect();
  uint32_t first = host.Session();
  auto site = host.Site(server.Port(), SiteCredentials | Inflate);
  ASSERT_EQ(QelConnect(&site), 1);
  uint32_t second = host.Session();
  // The notice of the first login is still in the list, so two of kind 4 mean that both sessions
  // are ready.
  ASSERT_TRUE(host.PumpUntil([&] { return host.Count(4) == 2; }));
  // both close before the host reads either posted record
  quotecomm::Communication().Find(first)->Close();
  // Closed through the session objects, with no message pumped in between, so two posted records
  // wait at the same time. If both closes shared one record, the later would overwrite the earlier
  // and the host would read the second handle twice.
  quotecomm::Communication().Find(second)->Close();
  ASSERT_TRUE(host.PumpUntil([&] { return host.Count(8) == 2; }));
  std::vector<uint32_t> sessions;
  for (auto& n : host.notices)
    if (n.record.kind == 8) sessions.push_back(n.record.session);
  EXPECT_EQ(sessions, (std::vector<uint32_t>{first, second}));
}

TEST_F(Ready, BlocksOverTheLimitGoCompressedAndInPiecesOfAtMost1024Bytes) {
  Connect();
  // 148 and 149 bytes lie on the two sides of the compression limit. The third case is far over it
  // but cannot be made smaller, and so it travels plain as well.
  struct Case {
    int length;
    bool compressible;
    bool packed;
  } cases[] = {{148, true, false}, {149, true, true}, {5000, false, false}};
  for (auto& c : cases) {
    // The request's head takes 20 bytes, so the body is the wanted length less 20 and the whole
    // block comes to exactly c.length.
    Bytes block = Request(0x0904, "AU9999", c.length - 20);
    uint32_t seed = 7;
    for (size_t i = 20; i < block.size(); ++i) {
      // A fixed seed gives the same noise on each run, and unsigned overflow wraps by definition.
      // The body takes bits 16 to 23 because the low bits of such a generator repeat after short
      // periods, which would let the block compress. The other body repeats 0, 1, 2 and packs
      // well.
      seed = seed * 1103515245u + 12345u;
      block[i] = c.compressible ? static_cast<uint8_t>(i % 3) : static_cast<uint8_t>(seed >> 16);
    }
    // Emptied for each case, so that the first notice below is the queued report of this block and
    // not one of the case before.
    host.notices.clear();
    ASSERT_EQ(QelSendData(host.Session(), block.data(), c.length), 1);
    ASSERT_TRUE(host.WaitFor(64, 4));
    std::vector<int> statuses, done;
    for (auto& n : host.notices) {
      if (n.record.kind != 64) continue;
      statuses.push_back(n.record.status);
      // Kind 64 reports sending: status 1 when the block is queued, 2 after a part, 4 when it is
      // complete. The queued report is left out of done, which collects the running totals of
      // bytes sent.
      if (n.record.status != 1) done.push_back(n.record.done);
    }
    const Notice& queued = host.notices.front();
    ASSERT_EQ(queued.record.kind, 64);
    EXPECT_EQ(std::string(queued.data.begin(), queued.data.begin() + 4), "2010");
    // Bytes 0 to 7 of the frame are the marker and the length, so 8 and 9 are the payload's type,
    // low byte first. A packed block shows 0x8001 there in place of its own 0x0904.
    EXPECT_EQ(queued.data[8] == 0x01 && queued.data[9] == 0x80, c.packed) << c.length;
    if (!c.packed) {
      EXPECT_EQ(static_cast<int>(queued.data.size()), c.length + 8);
    }
    EXPECT_EQ(statuses.front(), 1);
    EXPECT_EQ(statuses.back(), 4);
    // Starts after the queued report and stops before the final one. With just those two statuses
    // the loop has nothing to check.
    for (size_t i = 1; i + 1 < statuses.size(); ++i) EXPECT_EQ(statuses[i], 2);
    // The totals are cumulative, so the size of a piece is the difference from the total before
    // it, and the first piece counts from 0. For 5008 bytes the pieces can be four of 1024 and a
    // last one of 912.
    for (size_t i = 0; i < done.size(); ++i) EXPECT_LE(done[i] - (i == 0 ? 0 : done[i - 1]), 1024);
    if (c.length == 5000) {
      EXPECT_EQ(statuses.size(), 1u + 5u) << "5008 bytes: four parts, then complete";
    }
    // the server answers every request; the answer shows it read the block whole
    ASSERT_TRUE(host.WaitFor(32, 4));
  }
  // For a packed block the server's log has a line ending in the unpacked size directly before the
  // REQ line. Searching for both together tells a packed arrival from a plain one, which the REQ
  // line alone would not.
  EXPECT_NE(server.Log().find(" 149\nREQ 0x0904 149"), std::string::npos) << "the server inflated the 149-byte block";
  EXPECT_EQ(server.Log().find(" 148\nREQ 0x0904 148"), std::string::npos) << "148 bytes travel plain";
}

TEST_F(Ready, RefusedLoginsReportTheServersText) {
  // Three ways to be turned away: a wrong password, a refusal with a given text, and a notice in
  // place of a login answer. All must look alike to the host: one notice of kind 2, status 1, with
  // the server's words, then the close and never a kind 4.
  struct Case {
    std::vector<std::string> options;
    std::string text;
  } cases[] = {
      {{"--user", "trader", "--password", "other"}, "用户名或密码错误"},
      {{"--login", "refuse", "--refuse-text", "帐户已过期"}, "帐户已过期"},
      {{"--login", "notice", "--refuse-text", "系统维护"}, "系统维护"},
  };
  for (auto& c : cases) {
    QuoteServer refusing;
    ASSERT_TRUE(refusing.Start(c.options));
    host.notices.clear();
    auto site = host.Site(refusing.Port(), SiteCredentials);
    ASSERT_EQ(QelConnect(&site), 1);
    ASSERT_TRUE(host.WaitFor(8));
    ASSERT_EQ(host.Count(2, 1), 1);
    for (auto& n : host.notices) {
      if (n.record.kind == 2) {
        EXPECT_EQ(n.text, c.text);
      }
    }
    EXPECT_EQ(host.Count(4), 0);
    QelDisconnect(host.Session());
  }
}

TEST_F(Ready, AHostThatRejectsTheLoginAnswerClosesTheSession) {
  // The return value matters for kind 4: -1 rejects the answer. The handler has to be in place
  // before Connect, which waits for that same notice.
  host.onNotice = [](const Notice& n) -> LRESULT { return n.record.kind == 4 ? -1 : 0; };
  Connect();
  ASSERT_TRUE(host.WaitFor(8));
  ASSERT_EQ(host.Count(2, 1), 1);
  for (auto& n : host.notices) {
    if (n.record.kind == 2) {
      EXPECT_EQ(n.text, "发现错误的登录应答信息");
    }
  }
}

TEST_F(Ready, PlainLoginSendsUserAndPasswordInItsRecord) {
  // Bit 0x0001 selects the login that carries the user and password themselves instead of the
  // digest record; the server logs it under a different word.
  Connect({"--user", "trader", "--password", "secret"}, SiteCredentials | 0x0001);
  EXPECT_NE(server.Log().find("PLAINLOGIN user=trader ok"), std::string::npos) << server.Log();
}

// Kept at namespace scope because the clock is handed over as a plain function, which can carry no
// state of its own.
int64_t g_fakeNow = 1000000;
int64_t FakeClock() { return g_fakeNow; }

TEST_F(Ready, ProbeRespectsTheSilenceOfTheServer) {
  // Installed before Connect, so the login is already stamped with fake time. The clock stands
  // still unless the test moves it, which makes the limit exact: 50 seconds after the last payload
  // a probe still goes out, 51 seconds after it is refused.
  quotecomm::SetCommClock(FakeClock);
  Connect();
  quotecomm::CExSession* connection = quotecomm::Communication().Find(host.Session())->Connection();
  ASSERT_TRUE(connection->ProbeEnabled());
  int64_t last = connection->LastPayloadTime();
  g_fakeNow = last + 50;
  // A null pointer with length -1 asks for a probe instead of sending data.
  EXPECT_EQ(QelSendData(host.Session(), nullptr, -1), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return server.Log().find("PROBE") != std::string::npos; }));
  ASSERT_TRUE(host.WaitFor(32, 4)) << "the server answers the probe";
  EXPECT_EQ(connection->LastPayloadTime(), g_fakeNow) << "a probe answer counts as payload";
  // Counted from the probe's answer, which moved the last payload time up to the present. Without
  // that the silence would already be 101 seconds.
  g_fakeNow += 51;
  host.notices.clear();
  EXPECT_EQ(QelSendData(host.Session(), nullptr, -1), 0) << "51 seconds of silence";
  EXPECT_EQ(host.Count(64), 0) << "nothing sent";
  // The clock is shared by the whole process, so the fake one is taken out before other tests run.
  quotecomm::SetCommClock(nullptr);
}

TEST_F(Ready, ProbeWithoutTheServersOfferSendsFourZeroBytes) {
  // The call stays the same when the server does not offer probes; what changes is the packet,
  // which the server then logs as KEEPALIVE and not as PROBE.
  Connect({"--no-probes"});
  EXPECT_EQ(QelSendData(host.Session(), nullptr, -1), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return server.Log().find("KEEPALIVE") != std::string::npos; }));
}

// The receive scanner against a peer that writes scripted bytes.
TEST(Scanner, SkipsGarbageAndImpossibleLengthsAndDeliversEmptyPackets) {
  Profile profile;
  Host host;
  // Builds one frame: the marker "2010", the payload's length in four bytes, then the payload. An
  // empty payload gives the bare 8-byte head.
  auto frame = [](const Bytes& payload) {
    Bytes f = {'2', '0', '1', '0', 0, 0, 0, 0};
    uint32_t n = static_cast<uint32_t>(payload.size());
    memcpy(f.data() + 4, &n, 4);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
  };
  // The garbage ends in "201" and the first frame starts with '2'. The scanner must take that '2'
  // as the start of a new marker when it fails to match '0'; if it dropped the byte, the first
  // real packet would be lost.
  Bytes stream = {'x', '2', '0', '1', '9', '2', '2', '0', '1'};  // garbage, a broken marker
  Bytes a = Request(0x0301, "AU9999", 4);
  Bytes b = Request(0x0400, "AG9999", 12);
  // The bytes 00 00 40 06 read low byte first are 0x06400000, which is 104857600, and four 0xFF
  // are -1. Neither head is followed by a payload, so the next marker comes right after the length
  // field.
  for (Bytes part : {frame(a), frame(Bytes()), Bytes{'2', '0', '1', '0', 0x00, 0x00, 0x40, 0x06}, frame(b),
                     Bytes{'2', '0', '1', '0', 0xFF, 0xFF, 0xFF, 0xFF}, frame(a)})
    stream.insert(stream.end(), part.begin(), part.end());
  testsupport::LoopbackServer peer([&](int fd) {
    testsupport::SendAllFd(fd, std::string(stream.begin(), stream.end()));
    testsupport::RecvFd(fd, 1, 20000);  // until the client closes
  });
  // Without a login the session delivers packets from the first byte, and the scripted peer need
  // not answer one.
  auto site = host.Site(peer.Port(), NoLogin);
  ASSERT_EQ(QelConnect(&site), 1);
  // Six frames are sent and two of them have refused lengths, which leaves a, the empty packet, b
  // and a again.
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 4; }));
  auto answers = host.Answers();
  EXPECT_EQ(answers[0], a);
  EXPECT_TRUE(answers[1].empty()) << "length 0 is delivered at once";
  EXPECT_EQ(answers[2], b) << "104857600 is refused and the scan goes on after the length field";
  EXPECT_EQ(answers[3], a) << "a negative length is refused";
  // a marker that finds the buffer of the last packet reports it dropped: after
  // a and after b (an empty packet leaves no buffer)
  EXPECT_EQ(host.Count(32, 16), 2);
  for (auto& n : host.notices)
    if (n.record.kind == 32 && n.record.status == 16) {
      EXPECT_EQ(n.record.total + n.record.done, 0);
      EXPECT_NE(n.record.data, 0u) << "the old buffer goes with the report";
    }
  QelDisconnect(host.Session());
}

TEST(Scanner, APacketSplitOverManyReadsIsDeliveredOnce) {
  Profile profile;
  Host host;
  QuoteServer server;
  // Pieces of 7 bytes are shorter than the 8-byte frame head, so even the head is split. The high
  // compression limit keeps the answer plain, at 20 + 120 * 32 = 3860 bytes.
  ASSERT_TRUE(server.Start({"--split", "7", "--compress-limit", "100000"}));
  auto site = host.Site(server.Port(), SiteCredentials | Inflate);
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.WaitFor(4));
  Bytes r = Request(0x0400);
  ASSERT_EQ(QelSendData(host.Session(), r.data(), static_cast<int>(r.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 1; }));
  EXPECT_EQ(host.Answers()[0].size(), 20u + 120 * 32) << "the head and 120 days of 32 bytes";
}

// The server's side of the frame: it answers nothing before an accepted
// login, and a length the client itself would refuse closes the connection.
TEST(QuoteServer, AnswersOnlyTheLoginUntilALoginIsAccepted) {
  Profile profile;
  Host host;
  QuoteServer server;
  ASSERT_TRUE(server.Start({"--user", "trader", "--password", "secret"}));
  auto site = host.Site(server.Port(), NoLogin);  // the session is ready at once; the test logs in itself
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return QelGetConnectStatus(host.Session(), 0) == 3; }));
  Bytes request = Request(0x0999);
  Bytes wrong = quotecomm::CExSession::BuildLoginRecord(272, 0, "trader", "guess", "quintelbrax");
  Bytes right = quotecomm::CExSession::BuildLoginRecord(272, 0, "trader", "secret", "quintelbrax");
  Bytes probe = {0x05, 0x09, 0, 0};
  // Six packets go out and three answers are due. The request and the probe before any login get
  // none, the wrong password gets a refusal, the request after it gets none, the right password is
  // accepted, and the last request is answered.
  for (const Bytes* b : {&request, &probe, &wrong, &request, &right, &request}) {
    // The length is put into a single byte, which holds for payloads under 256 bytes; the largest
    // here is the login record with 148.
    Bytes frame = {'2', '0', '1', '0', static_cast<uint8_t>(b->size()), 0, 0, 0};  // such sessions send as they are
    frame.insert(frame.end(), b->begin(), b->end());
    ASSERT_EQ(QelSendData(host.Session(), frame.data(), static_cast<int>(frame.size())), 1);
  }
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() >= 3; })) << server.Log();
  auto answers = host.Answers();
  ASSERT_EQ(TypeOf(answers[0]), 0x0110) << "the refusal comes first: nothing before it was answered";
  // Byte 16 of a login answer is the result: 1 for refused, 0 for accepted.
  EXPECT_EQ(answers[0][16], 1);
  ASSERT_EQ(TypeOf(answers[1]), 0x0110) << "nothing after the refusal was answered";
  EXPECT_EQ(answers[1][16], 0);
  EXPECT_EQ(TypeOf(answers[2]), 0x0999) << "answered once logged in";
  std::string log = server.Log();
  // The 4 is the size of the probe, so this line shows that the probe was turned away, not just
  // the requests.
  EXPECT_NE(log.find("NOTLOGGEDIN 4"), std::string::npos) << "not even the probe";
  QelDisconnect(host.Session());
}

TEST(QuoteServer, ClosesOnALengthTheClientWouldRefuse) {
  // The limit of 100 MiB itself, the largest positive value and a negative one. The first and the
  // last are also the lengths the client's scanner refuses.
  for (int32_t length : {104857600, 0x7FFFFFFF, -1}) {
    SCOPED_TRACE(length);
    Profile profile;
    Host host;
    QuoteServer server;
    ASSERT_TRUE(server.Start());
    auto site = host.Site(server.Port(), SiteCredentials);
    ASSERT_EQ(QelConnect(&site), 1);
    ASSERT_TRUE(host.WaitFor(4));
    uint8_t head[8] = {'2', '0', '1', '0'};
    memcpy(head + 4, &length, 4);
    quotecomm::CExSession* connection = quotecomm::Communication().Find(host.Session())->Connection();
    // Sent unframed because these 8 bytes are themselves the frame head. A normal send would wrap
    // them as a valid 8-byte payload and the server would never see the bad length.
    ASSERT_EQ(connection->Send(head, 8, quotecomm::SendUnframed), 1);
    ASSERT_TRUE(host.WaitFor(8)) << "closed by the server, not waiting for 100 MiB";
    EXPECT_NE(server.Log().find("BADLENGTH " + std::to_string(length)), std::string::npos) << server.Log();
  }
}

// A timer callback gets no pointer to the caller's data, so the count has to live outside the
// test.
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// A server that stops in the middle of a frame: inside the marker, inside the
// length field, inside the payload. The host's own timer goes on firing
// meanwhile, and once the server goes on the packet arrives whole, followed
// by the answer of the next request.
TEST(Scanner, AStalledFrameLeavesTheHostsThreadRunningAndResumes) {
  // With a 4-byte marker and a 4-byte length, 1 and 3 stop inside the marker, 6 inside the length,
  // and 12 four bytes into the payload.
  for (int cut : {1, 3, 6, 12}) {
    SCOPED_TRACE("stall after " + std::to_string(cut) + " bytes");
    Profile profile;
    Host host;
    QuoteServer server;
    ASSERT_TRUE(server.Start({"--stall-after", std::to_string(cut), "--compress-limit", "100000"}));
    auto site = host.Site(server.Port(), SiteCredentials | Inflate);
    ASSERT_EQ(QelConnect(&site), 1);
    ASSERT_TRUE(host.WaitFor(4));
    Bytes first = Request(0x0400), second = Request(0x0999);
    ASSERT_EQ(QelSendData(host.Session(), first.data(), static_cast<int>(first.size())), 1);
    ASSERT_TRUE(host.PumpUntil([&] { return server.Log().find("STALL " + std::to_string(cut)) != std::string::npos; }));
    // The count survives from one pass of the loop to the next, so it starts again here. Five
    // ticks of a 10 ms timer must then come while the frame is incomplete, which fails if the
    // receiver blocks the thread waiting for the rest.
    g_ticks = 0;
    UINT_PTR timer = SetTimer(host.Window(), 77, 10, CountTick);
    EXPECT_TRUE(host.PumpUntil([&] { return g_ticks >= 5; }, 5000)) << "the host's timer stopped";
    KillTimer(host.Window(), timer);
    EXPECT_TRUE(host.Answers().empty());
    EXPECT_EQ(host.Count(32, 2), cut > 8 ? 1 : 0) << "progress only once the head is whole";
    // Sending has to work while a received frame is still half done; the unfinished packet must
    // not hold up the other direction.
    ASSERT_EQ(QelSendData(host.Session(), second.data(), static_cast<int>(second.size())), 1)
        << LastError() << " " << host.Count(16) << server.Log();
    ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 2; })) << server.Log();
    EXPECT_EQ(TypeOf(host.Answers()[0]), 0x0400);
    EXPECT_EQ(host.Answers()[0].size(), 20u + 120 * 32);
    EXPECT_EQ(TypeOf(host.Answers()[1]), 0x0999);
    EXPECT_EQ(QelGetConnectStatus(host.Session(), 0), 3);
    QelDisconnect(host.Session());
  }
}

TEST(LoginRecord, IsExactAndItsDigestIsTheDesChainOfThePassword) {
  Bytes record = quotecomm::CExSession::BuildLoginRecord(272, 0x1000, "trader", "secret", "quintelbrax");
  // With the 8-byte frame head this makes 156 bytes on the wire, the size the trace test looks
  // for.
  ASSERT_EQ(record.size(), 148u);
  EXPECT_EQ(record[0] | (record[1] << 8), 272);
  EXPECT_EQ(record[4], 3);
  EXPECT_EQ(record[16], 16);
  EXPECT_EQ(record[18], 8) << "option bit of flag 0x1000";
  // Built from a pointer, so the string ends at the first zero byte. That also checks that the
  // name, and below it the digest, is terminated inside its field.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data()) + 20), "trader");
  std::string digest(reinterpret_cast<char*>(record.data()) + 84);
  ASSERT_EQ(digest.size(), 32u);

  // the same chain through the openssl program: A = D(K0, P1), B = D(A, P2), C = D(B, P1)
  testsupport::TempDir dir;
  auto decrypt = [&](const std::string& keyHex, const std::string& block) {
    testsupport::WriteFile(dir.File("in"), block);
    // DES belongs to the legacy provider of OpenSSL, which has to be loaded by name next to the
    // default one. Padding is off because the input is one raw 8-byte block, not a padded message.
    std::string cmd = "openssl enc -des-ecb -d -nopad -provider legacy -provider default -K " + keyHex + " -in " +
                      dir.File("in") + " -out " + dir.File("out") + " 2>/dev/null";
    EXPECT_EQ(system(cmd.c_str()), 0);
    return testsupport::ReadFile(dir.File("out"));
  };
  auto hex = [](const std::string& s) {
    std::string h;
    char two[3];
    // The unsigned char keeps bytes from 0x80 up from being sign-extended, which would print eight
    // digits and be cut to the wrong two.
    for (unsigned char c : s) snprintf(two, sizeof two, "%02X", c), h += two;
    return h;
  };
  // The password is brought to 16 bytes: shorter ones are filled with blanks, so an empty one
  // becomes 16 blanks, and a 20-letter one loses its last four.
  struct Case {
    std::string password, padded;
  } cases[] = {
      {"secret", "secret          "}, {"", std::string(16, ' ')}, {"abcdefghijklmnopqrst", "abcdefghijklmnop"}};
  for (auto& c : cases) {
    // The first key is a zero byte and the first seven characters of the key string, 8 bytes in
    // all; what follows in that string has no effect.
    std::string a = decrypt("00" + hex("quintel"), c.padded.substr(0, 8));
    std::string b = decrypt(hex(a), c.padded.substr(8, 8));
    std::string cc = decrypt(hex(b), c.padded.substr(0, 8));
    ASSERT_EQ(cc.size(), 8u);
    std::string expected;
    // The digest alternates bytes of the last and the middle result, C first, each as two hex
    // digits: 8 * 4 = 32 characters. The first result is used just as a key.
    for (int i = 0; i < 8; ++i) expected += hex(cc.substr(i, 1)) + hex(b.substr(i, 1));
    EXPECT_EQ(quotecomm::CExSession::PasswordDigest(c.password, "quintelbrax"), expected) << c.password;
  }
}

// Cookie answers are read within their bytes: a block cut after its length
// field is not read past the end (each answer lies in a buffer of its exact
// size, so the address sanitizer sees any byte beyond it).
TEST(CookieAnswer, EntriesAreReadWithinTheAnswer) {
  // Builds a block as "[name]{", four length bytes, "}" and the value. The length may contain zero
  // bytes, so it is appended with an explicit size.
  auto block = [](const std::string& name, const std::string& value) {
    std::string b = "[" + name + "]{";
    int32_t n = static_cast<int32_t>(value.size());
    b.append(reinterpret_cast<const char*>(&n), 4);
    return b + "}" + value;
  };
  const std::string whole = "errno=0\n" + block("cookie", "abc");
  // An empty block named "c" takes 9 bytes: cut to 8 it loses the brace, cut to 6 it keeps two of
  // four length bytes. With "abc" it takes 12, and 10 leaves one byte of the value. In each cut
  // case the line before still counts as one entry.
  const struct {
    const char* what;
    std::string text;
    size_t entries;
  } cases[] = {
      {"a line and a block", whole, 2},
      {"a block cut after its length", "x=1\n" + block("c", "").substr(0, 8), 1},
      {"a block cut in its length", "x=1\n" + block("c", "").substr(0, 6), 1},
      {"a block longer than the answer", "x=1\n" + block("c", "abc").substr(0, 10), 1},
      {"an unclosed name", "x=1\n[cookie", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> exact(c.text.begin(), c.text.end());
    auto entries = quotecomm::CExSession::CookieAnswerEntries(exact.data(), static_cast<int>(exact.size()));
    EXPECT_EQ(c.entries, entries.size());
  }
  std::vector<uint8_t> exact(whole.begin(), whole.end());
  auto entries = quotecomm::CExSession::CookieAnswerEntries(exact.data(), static_cast<int>(exact.size()));
  // A block's value is the bytes behind its brace, while a line's value runs from the '=' to the
  // line end, which is not part of it.
  EXPECT_EQ("abc", entries.find("cookie")->second);
  EXPECT_EQ("0", entries.find("errno")->second);
}

TEST(LoginRecord, CookiePacketCarriesTheAccountAndTheCookie) {
  const uint8_t cookie[10] = {'c', 'o', 'o', 'k', 'i', 'e', '1', '2', '3', '4'};
  Bytes p = quotecomm::CExSession::BuildCookiePacket(cookie, 10, "96374");
  // The cookie starts at 60: the account line takes 32 to 45, "[cookie]{" 46 to 54, the length 55
  // to 58 and the brace 59.
  ASSERT_EQ(p.size(), 73u);
  EXPECT_EQ(p[0] | (p[1] << 8), 7611);
  EXPECT_EQ(p[4], 65);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data()) + 32, 14), "account=96374\n");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data()) + 46, 9), "[cookie]{");
  EXPECT_EQ(p[55], 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data()) + 60, 10), "cookie1234");
}

TEST_F(Ready, TheDigestKeyAndCookieAccountAreSettings) {
  // The settings are written before QelConnect. The server is given the same digest key; with
  // differing keys the digests would not match and the login would fail.
  profile.Set("登录摘要密钥", "othersecretkey");
  profile.Set("外部验证帐号", "12345");
  profile.External(1);
  ASSERT_TRUE(server.Start({"--user", "trader", "--password", "secret", "--digest-key", "othersecretkey"}));
  static const char cookie[] = "ticket";
  auto site = host.Site(server.Port(), SiteCredentials);
  site.cookie = platform::IdOf(const_cast<char*>(cookie));
  site.cookieLength = 6;
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.WaitFor(4)) << server.Log();
  // 69 bytes are 4 fewer than the 73 of the packet test: the account again has five digits, but
  // the cookie has 6 bytes instead of 10.
  EXPECT_NE(server.Log().find("COOKIE 69 account=12345"), std::string::npos) << server.Log();
  EXPECT_NE(server.Log().find("LOGIN user=trader kind=272 option=0 count=16 ok"), std::string::npos);
  // Switched off again, so that a later session does not log in with a cookie.
  profile.External(0);
}

TEST_F(Ready, TraceWritesPacketsOnceReady) {
  std::string file = profile.Folder().File("trace.dat");
  profile.Set("写通信文件", file);
  profile.Set("写通信", "2");  // whole packets: a traced login would show its user
  Connect();
  EXPECT_EQ(QelSendData(host.Session(), nullptr, -1), 1);
  ASSERT_TRUE(host.WaitFor(32, 4));
  std::string trace = testsupport::ReadFile(file);
  const std::string end(8, '\xFF');
  // the probe: "S: date-time : 4 :" without its closing blank, its 4 bytes, 8 x 0xFF
  size_t s = trace.find("S: ");
  ASSERT_NE(s, std::string::npos) << "the login was not traced, the probe was";
  // The searched text is 7 characters long, so the packet's bytes begin at head + 7. Sent packets
  // are traced with their frame, 8 + 4 bytes, but received ones as the bare payload, hence the 4
  // below.
  size_t head = trace.find(" : 12 :", s);
  ASSERT_NE(head, std::string::npos) << "framed probe is 12 bytes";
  EXPECT_EQ(trace.substr(head + 7, 4), "2010");
  EXPECT_EQ(trace.substr(head + 7 + 12, 8), end);
  // its answer: the payload as it came, 4 bytes
  size_t r = trace.find("R: ");
  ASSERT_NE(r, std::string::npos) << trace;
  EXPECT_GT(r, s);
  size_t answerHead = trace.find(" : 4 :", r);
  ASSERT_NE(answerHead, std::string::npos);
  // The string is given its length because it contains zero bytes, where a plain literal would
  // stop.
  EXPECT_EQ(trace.substr(answerHead + 6, 4 + 8), std::string("\x05\x09\x00\x00", 4) + end);
  EXPECT_EQ(trace.find("trader"), std::string::npos) << "no login record in the trace";
  EXPECT_EQ(trace.find(" : 156 :"), std::string::npos) << "nor the framed login";
  EXPECT_EQ(trace.find("R: ", r + 1), std::string::npos) << "nor the login answer";

  // level 1 keeps the first 13 bytes of a packet
  quotecomm::Communication().Find(host.Session())->Connection()->SetTraceLevel(1);
  Bytes list = Request(0x0101, "", 0);
  ASSERT_EQ(QelSendData(host.Session(), list.data(), static_cast<int>(list.size())), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == 2; }));
  trace = testsupport::ReadFile(file);
  size_t last = trace.rfind("R: ");
  ASSERT_GT(last, r);
  size_t lengthAt = trace.find(" : ", last) + 3;  // "R: date-time : length :" then the bytes
  // The length written in the head is the packet's full size, even though just 13 of its bytes
  // follow at this level, so a reader of the trace cannot use it to find the next record.
  EXPECT_GT(std::atoi(trace.c_str() + lengthAt), 13) << trace.substr(last, 40);
  size_t bytes = trace.find(" :", lengthAt) + 2;
  EXPECT_EQ(trace.size(), bytes + 13 + 8) << "13 bytes and the end mark close the file";
  EXPECT_EQ(trace.substr(bytes + 13), end);

  // a second connection tracing to the same file cannot open it and writes nothing
  auto site = host.Site(server.Port(), SiteCredentials | Inflate);
  ASSERT_EQ(QelConnect(&site), 1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Count(4) == 2; }));
  QelSendData(host.Session(), nullptr, -1);
  ASSERT_TRUE(host.PumpUntil([&] { return host.Count(32, 4) >= 2; }));
  EXPECT_EQ(testsupport::ReadFile(file), trace) << "unchanged by the second connection";
  profile.Set("写通信", "0");
}

TEST(OutsideHosts, RelayModeSendsTheExtraDataAndHandsOverRawBytes) {
  Profile profile;
  Host host;
  QuoteServer server;
  ASSERT_TRUE(server.Start());
  Bytes request = Request(0x0999);  // answered with its head alone, not packed
  // the outside host logs in itself: its extra data is a login and a request, framed
  Bytes frame;
  for (const Bytes& payload :
       {quotecomm::CExSession::BuildLoginRecord(272, 0, "trader", "secret", "quintelbrax"), request}) {
    Bytes head = {'2', '0', '1', '0', static_cast<uint8_t>(payload.size()), 0, 0, 0};
    frame.insert(frame.end(), head.begin(), head.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
  }
  // The session does no login of its own: the extra data goes out once the connection is up and
  // contains the login. The host then gets relay messages instead of packet notices.
  uint32_t session = XQVConnect("127.0.0.1", server.Port(), 0x8000 | 0x0010 | 0x0040, host.Window(), 0, nullptr,
                                nullptr, nullptr, 0, 0, frame.data(), static_cast<int>(frame.size()));
  ASSERT_NE(session, 0u);
  const size_t loginAnswer = 8 + 64, answer = 8 + 20;
  ASSERT_TRUE(host.PumpUntil([&] {
    size_t relayed = 0;
    // Code 1 announces received bytes and their count. The stream may arrive in any number of
    // reads, so the counts are added up until both frames are in: 72 + 28 = 100 bytes.
    for (auto& r : host.relays)
      if (r.first == 1) relayed += static_cast<size_t>(r.second);
    return relayed >= loginAnswer + answer;
  }));
  EXPECT_EQ(host.relays.front().first, 0) << "ready first";
  Bytes raw(4096);
  int n = XQVReadRecvData(session, raw.data(), static_cast<int>(raw.size()));
  ASSERT_GE(n, static_cast<int>(answer));
  const uint8_t* last = raw.data() + n - answer;  // the last read ends with the request's answer
  EXPECT_EQ(std::string(last, last + 4), "2010") << "relay data comes as it arrived";
  EXPECT_EQ(last[8] | (last[9] << 8), 0x0999);

  // an outside host's send request: 0x10101 sends, 0x100000 does not
  uint32_t data = platform::IdOf(request.data());
  DuplexaRequest send{0x10101, data, static_cast<int32_t>(request.size()), session};
  DuplexaRequest none{0x100000, data, static_cast<int32_t>(request.size()), session};
  DuplexaRequest other{0x10777, data, 4, session};
  // 0 means that nothing was to be sent, -1 that the code is not known, and 1 that the data was
  // sent.
  EXPECT_EQ(QelDelphiConnect(&none), 0);
  EXPECT_EQ(QelDelphiConnect(&other), -1);
  EXPECT_EQ(QelDelphiConnect(&send), 1);
  platform::ReleaseId(request.data());
  QelDisconnect(session);
}

TEST(Library, ACProgramBindsTheExportsByName) {
  QuoteServer server;
  ASSERT_TRUE(server.Start());
  testsupport::TempDir dir;
  // Error output goes into the same file, so a failure message shows it, and any stray line
  // besides "OK" fails the comparison below.
  std::string cmd = testsupport::ProgramFolder() + "quotecomm_c_host " + std::to_string(server.Port()) + " " +
                    dir.File("Communication.ini") + " > " + dir.File("out") + " 2>&1";
  EXPECT_EQ(system(cmd.c_str()), 0) << testsupport::ReadFile(dir.File("out"));
  EXPECT_EQ(testsupport::ReadFile(dir.File("out")), "OK\n");
}

}  // namespace

namespace {

// A program with a window layer of its own: the library's windows, socket
// events and notifications must all run in that program's message loop.
TEST(Library, AProgramWithItsOwnWindowLayerLogsInAndReceivesAnswers) {
  QuoteServer server;
  ASSERT_TRUE(server.Start({"--user", "trader", "--password", "secret"}));
  testsupport::TempDir dir;
  std::string cmd = testsupport::ProgramFolder() + "quotecomm_cpp_host " + std::to_string(server.Port()) + " " +
                    dir.File("Communication.ini") + " > " + dir.File("out") + " 2>&1";
  EXPECT_EQ(system(cmd.c_str()), 0) << testsupport::ReadFile(dir.File("out")) << server.Log();
  EXPECT_EQ(testsupport::ReadFile(dir.File("out")), "OK\n");
  // The program's own "OK" is checked against the server's log, which shows that the login really
  // reached this server.
  EXPECT_NE(server.Log().find("LOGIN user=trader"), std::string::npos) << server.Log();
}

}  // namespace
