// Length framing: the length rule, cutting a stream into packets, and the
// send queue of the application process.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tradeapi/Packet.h"
#include "tradeapi/TcpHandler.h"

using std::string;

namespace {
class Rule : public CTcpHandler {
 public:
  explicit Rule(tagLengthRule r) : m_r(r) { InitLength(); }
  void GetLengthRule(tagLengthRule* rule) override { *rule = m_r; }
  tagLengthRule m_r;
};

tagLengthRule Standard() {
  tagLengthRule r;
  CTcpHandler::StandardRule(&r);
  return r;
}

// Collects every packet handed up; can be told to refuse the n-th.
class Cutter : public CTcpHandlerLong {
 public:
  Cutter() { InitLength(); }
  void GetLengthRule(tagLengthRule* rule) override { StandardRule(rule); }
  int OnPacket(const char* data, unsigned int length) override {
    if (static_cast<int>(packets.size()) == refuseAt) return -1;
    packets.emplace_back(data, length);
    return 0;
  }
  // Appends bytes the way the communication object does.
  int Feed(const string& bytes) {
    tagRecvBuffer* b = RecvBuffer(20480);
    size_t done = 0;
    int rc = 0;
    while (done < bytes.size()) {
      size_t room = b->nCapacity - b->nHeld;
      size_t n = std::min(room, bytes.size() - done);
      memcpy(b->pBuffer + b->nHeld, bytes.data() + done, n);
      b->nHeld += static_cast<unsigned>(n);
      done += n;
      rc = OnRecvTcp();
      if (rc < 0) return rc;
    }
    return rc;
  }
  const tagRecvBuffer& Buffer() const { return m_stRecv; }
  std::vector<string> packets;
  int refuseAt = -1;
};

string Frame(const string& body) {
  char d[16];
  snprintf(d, sizeof d, "%08u", static_cast<unsigned>(body.size()));
  return d + body;
}
}  // namespace

TEST(LengthRule, StandardDecimalField) {
  struct Case {
    string head;
    unsigned want;
  } cases[] = {
      {"00000012", 20},       {"00000000", 0},  // zero is a framing error
      {"83886072", 83886080},                   // the largest accepted total
      {"83886073", 0},                          // one more is refused
      {"99999999", 0},        {"0000001x", 9},  // digits stop at the first non-digit
      {"x0000001", 0},        {" 0000012", 0},  // no blanks or signs before the digits
      {"+0000012", 0},        {"-0000012", 0},
  };
  Rule r(Standard());
  for (const Case& c : cases) EXPECT_EQ(r.GetPacketLength(c.head.c_str()), c.want) << c.head;
  EXPECT_EQ(r.GetPacketLength(nullptr), 0u);
}

TEST(LengthRule, OtherKindsAndWidths) {
  const unsigned char be[] = {0x00, 0x00, 0x01, 0x00};
  struct Case {
    tagLengthRule rule;
    const char* buf;
    unsigned want;
  } cases[] = {
      {{4, 0, 0, 1, 0}, reinterpret_cast<const char*>(be), 256},
      {{2, 2, 0, 1, 0}, reinterpret_cast<const char*>(be), 256},
      {{1, 2, 0, 0, 4}, reinterpret_cast<const char*>(be), 5},
      {{3, 0, 0, 1, 0}, reinterpret_cast<const char*>(be), 0},  // no such width
      {{4, 0, 2, 1, 0}, "00ff", 255},
      {{4, 0, 2, 0, 8}, "0000", 0},      // zero gets no header added
      {{200, 0, 1, 1, 0}, "1", 0},       // text field too wide
      {{8, 0, 7, 1, 0}, "00000012", 0},  // no such kind
      {{4, 2, 1, 1, 0}, "xx0042zz", 42},
  };
  for (const Case& c : cases) {
    Rule r(c.rule);
    EXPECT_EQ(r.GetPacketLength(c.buf), c.want);
  }
}

TEST(LongFraming, CutsStreamIntoPackets) {
  Cutter c;
  string a = Frame("ABCDEFGHIJKL"), b = Frame("xyz"), third = Frame(string(30, 'q'));
  ASSERT_EQ(c.Feed(a + b + third.substr(0, 15)), 0);
  ASSERT_EQ(c.packets.size(), 2u);
  EXPECT_EQ(c.packets[0], a);
  EXPECT_EQ(c.packets[0].size(), 20u);
  EXPECT_EQ(c.packets[1], b);
  // The half packet waits at the start of the buffer.
  EXPECT_EQ(c.Buffer().nHeld, 15u);
  EXPECT_EQ(string(c.Buffer().pBuffer, 15), third.substr(0, 15));
  ASSERT_EQ(c.Feed(third.substr(15)), 0);
  ASSERT_EQ(c.packets.size(), 3u);
  EXPECT_EQ(c.packets[2], third);
  EXPECT_EQ(c.Buffer().nHeld, 0u);
}

TEST(LongFraming, ByteByByteAndShortHeads) {
  Cutter c;
  string a = Frame("hello");
  string stream = a + a;
  for (char ch : stream) ASSERT_EQ(c.Feed(string(1, ch)), 0);
  EXPECT_EQ(c.packets.size(), 2u);
  // A frame followed by fewer than eight bytes keeps them for later.
  ASSERT_EQ(c.Feed(a + "0000"), 0);
  EXPECT_EQ(c.packets.size(), 3u);
  EXPECT_EQ(c.Buffer().nHeld, 4u);
  ASSERT_EQ(c.Feed("0002ok"), 0);
  ASSERT_EQ(c.packets.size(), 4u);
  EXPECT_EQ(c.packets[3], "00000002ok");
}

TEST(LongFraming, LengthErrorsEmptyTheBuffer) {
  struct Case {
    string bytes;
    size_t delivered;
  } cases[] = {
      {"00000000", 0},
      {"abcdefgh", 0},
      {"83886073", 0},
      {Frame("ok") + "0000000000", 1},  // second length zero
      {Frame("ok") + Frame("ok") + "x234567890", 2},
  };
  for (const Case& k : cases) {
    Cutter c;
    EXPECT_EQ(c.Feed(k.bytes), -1) << k.bytes;
    EXPECT_EQ(c.packets.size(), k.delivered) << k.bytes;
    EXPECT_EQ(c.Buffer().nHeld, 0u) << k.bytes;
    // The next bytes start a new packet.
    EXPECT_EQ(c.Feed(Frame("again")), 0);
    EXPECT_EQ(c.packets.back(), Frame("again"));
  }
}

TEST(LongFraming, BufferGrowsToExactlyTheLongPacket) {
  Cutter c;
  string big = Frame(string(30000, 'b'));
  ASSERT_EQ(c.Feed(big.substr(0, 1000)), 0);
  EXPECT_EQ(c.Buffer().nCapacity, 30008u);
  ASSERT_EQ(c.Feed(big.substr(1000)), 0);
  ASSERT_EQ(c.packets.size(), 1u);
  EXPECT_EQ(c.packets[0], big);
  // A long packet behind a short one grows the buffer while cutting.
  Cutter d;
  string big2 = Frame(string(40000, 'c'));
  ASSERT_EQ(d.Feed(Frame("s") + big2.substr(0, 100)), 0);
  EXPECT_EQ(d.Buffer().nCapacity, 40008u);
  EXPECT_EQ(d.Buffer().nHeld, 100u);
  ASSERT_EQ(d.Feed(big2.substr(100)), 0);
  EXPECT_EQ(d.packets.back(), big2);
}

TEST(LongFraming, RefusedPacketStopsCuttingAndKeepsBytes) {
  Cutter c;
  c.refuseAt = 1;
  string a = Frame("one"), b = Frame("two"), d = Frame("three");
  EXPECT_EQ(c.Feed(a + b + d), -1);
  ASSERT_EQ(c.packets.size(), 1u);
  EXPECT_EQ(c.Buffer().nHeld, b.size() + d.size());
  EXPECT_EQ(string(c.Buffer().pBuffer, b.size()), b);
}

namespace {
// Communication object that takes a scripted number of bytes per call.
class ScriptedComm : public CProtocolComm {
 public:
  int SendData(CProtocolProcess*, const char* buffer, int length) override {
    int take = script.empty() ? length : script.front();
    if (!script.empty()) script.erase(script.begin());
    if (take > length) take = length;
    if (take > 0) sent.append(buffer, static_cast<size_t>(take));
    return take;
  }
  std::vector<int> script;
  string sent;
};

class Process : public CAppProcess {
 public:
  void OnClose() override {}
  int Init(CConfig*) override { return 0; }
  int OnRecv() override { return 0; }
  int OnHook(int, int) override { return 0; }
  tagRecvBuffer* GetRecvBuffer() override { return nullptr; }
};
}  // namespace

TEST(AppProcessQueue, PartialSendsAndQueueOrder) {
  ScriptedComm comm;
  Process p;
  CBroadcastPacket one("First"), two("Second"), three("Third");
  unsigned l1, l2, l3;
  string f1(one.Encode(l1)), f2(two.Encode(l2)), f3(three.Encode(l3));

  EXPECT_EQ(p.SendPacket(&one), -1);  // no communication object yet
  p.SetComm(&comm);
  comm.script = {5};  // only five bytes fit
  EXPECT_EQ(p.SendPacket(&one), 5);
  EXPECT_EQ(p.SendPacket(&two), -2);  // queued behind the rest
  comm.script = {-2};
  EXPECT_EQ(p.SendPacket(&three), -2);
  EXPECT_EQ(p.QueuedCount(), 2u);
  comm.script = {0};  // still blocked: nothing moves
  EXPECT_EQ(p.OnSend(0), 0);
  EXPECT_EQ(comm.sent, f1.substr(0, 5));
  comm.script = {static_cast<int>(f1.size()) - 5, 3};  // rest, then part of two
  p.OnSend(0);
  EXPECT_EQ(p.QueuedCount(), 1u);
  p.OnSend(0);  // the rest of two, then three
  EXPECT_EQ(p.QueuedCount(), 0u);
  EXPECT_EQ(comm.sent, f1 + f2 + f3);
  // With nothing pending, a packet goes straight out again.
  EXPECT_EQ(p.SendPacket(&one), static_cast<int>(f1.size()));
}

TEST(AppProcessQueue, WouldBlockQueuesWholePacket) {
  ScriptedComm comm;
  Process p;
  p.SetComm(&comm);
  CBroadcastPacket one("A");
  comm.script = {-2};
  EXPECT_EQ(p.SendPacket(&one), -2);
  EXPECT_EQ(p.QueuedCount(), 1u);
  p.OnSend(0);
  unsigned l;
  EXPECT_EQ(comm.sent, string(one.Encode(l)));
  p.SetPeerInfo("127.0.0.1", 5, "127.0.0.2", 6);
  string la, pa;
  int lp, pp;
  p.GetPeerInfo(la, lp, pa, pp);
  EXPECT_EQ(pa, "127.0.0.2");
  EXPECT_EQ(pp, 6);
  EXPECT_EQ(p.ReportPeer(1), -1);  // this object passes nothing on
}

#include <atomic>
#include <chrono>
#include <thread>

namespace {
class TimedProcess : public Process {
 public:
  int OnTimer(int& interval) override {
    ++calls;
    seen = interval;
    return 0;
  }
  std::atomic<int> calls{0};
  std::atomic<int> seen{0};
};
}  // namespace

TEST(AppProcessTimer, HeartbeatTimerCallsOnTimer) {
  CVeltraTimerMgrImp* mgr = CVeltraTimerMgrImp::Instance();
  mgr->Init(1);
  mgr->Start();
  SetHeartbeatInterval(1);
  TimedProcess p;
  ASSERT_EQ(p.StartTimer(), 0);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (p.calls == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  p.StopTimer();
  EXPECT_GE(p.calls.load(), 1);
  EXPECT_EQ(p.seen.load(), 1);
  int after = p.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_EQ(p.calls.load(), after);  // removed: no more calls
  mgr->Stop();
  SetHeartbeatInterval(16);
}
