/*
 * Tests the offline simulator: canned answers from an ini file, broadcast lines replayed from text
 * files, and records built for orders and matches. The fixture makes a temporary folder the
 * program folder, and the tests put their files below it. A request's fields and code select an
 * ini section, which yields an answer code and body fields. The replay provider reads its folder
 * pass by pass into a queue, from which TakeNext removes lines. Tests drive it with RunOnce, or as
 * a thread that has to be ended again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../ConfigMgr.h"
#include "../Simulator.h"
#include "support.h"

namespace {

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override { CConfigMgr::Instance().BuildPaths(dir.Path()); }
  // Builds the lookup that AnswerRequest asks for request fields; a field that is not there reads
  // as an empty string.
  std::function<std::string(const std::string&)> Req(std::map<std::string, std::string> f) {
    // The map is captured by value because the parameter is gone once Req returns, while the
    // function is called later.
    return [f](const std::string& k) {
      auto it = f.find(k);
      return it == f.end() ? std::string() : it->second;
    };
  }
  TempDir dir;
};

}  // namespace

// A missing folder is not an error: the answer carries the success code with no fields, and a
// replay pass queues nothing.
TEST_F(SimFixture, WithoutSimulateFolderEverythingSucceedsEmpty) {
  SimAnswer a;
  EXPECT_EQ(CSimulator::AnswerRequest(a, Req({{"oper_flag", "1"}}), "4610"), 0);
  EXPECT_EQ(a.rspCode, "00000000");
  EXPECT_TRUE(a.fields.empty());
  CSimBrcProvider p;
  p.SetPassSleep(0);
  p.SetFolder(CSimulator::GetBrcFolder());
  p.RunOnce();
  EXPECT_EQ(p.QueueSize(), 0u);
}

TEST_F(SimFixture, AnswersPickSectionAndFallBackToBareCode) {
  // The blanks around HJ0000 must be trimmed off, and the body is a run of name=value pairs, each
  // closed by "#".
  WriteFileBytes(dir / "Simulate/Data.ini",
                 "[4610]\nrsp_code= HJ0000 \nrsp_body=a=1#b=2#\n"
                 "[4611_2]\nrsp_body=x=9#\n[4611]\nrsp_code=HJ1180\nrsp_body=x=0#\n"
                 "[Q77]\nrsp_body=q=1#\n[9030_P1]\nrsp_code=E1\n");
  struct {
    const char* code;
    std::map<std::string, std::string> req;
    const char* rsp;
    std::map<std::string, std::string> body;
  } cases[] = {
      {"4610", {{"oper_flag", "1"}}, "HJ0000", {{"a", "1"}, {"b", "2"}}},  // 4610_1 missing
      {"4611", {{"oper_flag", "2"}}, "HJ1180", {{"x", "9"}}},              // code from bare, body own
      {"6002", {{"query_id", "Q77"}, {"oper_flag", "1"}}, "00000000", {{"q", "1"}}},
      {"9030", {{"para_id", "P1"}}, "E1", {}},
      {"9999", {}, "00000000", {}},
  };
  // The section is the code plus "_" and a flag or parameter, then the bare code; a query_id takes
  // the place of the code. So 9030 with P1 finds [9030_P1], and 6002 with Q77 finds [Q77], which
  // has no rsp_code and gets the success code.
  for (auto& c : cases) {
    SimAnswer a;
    CSimulator::AnswerRequest(a, Req(c.req), c.code);
    EXPECT_EQ(a.rspCode, c.rsp) << c.code;
    EXPECT_EQ(a.fields, c.body) << c.code;
  }
}

TEST_F(SimFixture, ReplayQueuesSequencedLinesOnceAndOnlyLowerCaseTxt) {
  const std::string brc = dir.Path() + "Simulate/Brc/";
  // The file lies in a subfolder to show that the search descends. The comment and the blank line
  // are skipped, and the blanks around the second record are cut.
  WriteFileBytes(brc + "sub/a.txt",
                 "# comment\n\n00000030ApiName=onSysStatChange#seqNo=1#\n"
                 "  00000030ApiName=onSysStatChange#seqNo=2#  \n");
  CSimBrcProvider p;
  p.SetPassSleep(0);
  p.SetFolder(CSimulator::GetBrcFolder());
  p.RunOnce();
  ASSERT_EQ(p.QueueSize(), 2u);
  p.RunOnce();
  EXPECT_EQ(p.QueueSize(), 2u);  // already seen
  std::string line;
  // Takes one of the two lines, which leaves one in the queue for the count below.
  p.TakeNext(line, 0);
  EXPECT_EQ(line, "00000030ApiName=onSysStatChange#seqNo=1#");

  // A file without sequence numbers is queued every time; TXT never.
  TempDir other;
  WriteFileBytes(other / "b.txt", "00000010ApiName=x#\n");
  p.SetFolder(other.Path());
  p.RunOnce();
  p.RunOnce();
  // One line left from the first folder plus one from each of the two passes over b.txt.
  EXPECT_EQ(p.QueueSize(), 3u);
  TempDir upper;
  WriteFileBytes(upper / "c.TXT", "00000010ApiName=x#\n");
  // A new provider starts with an empty queue, so a size of 0 shows that the file was not read.
  CSimBrcProvider q;
  q.SetPassSleep(0);
  q.SetFolder(upper.Path());
  q.RunOnce();
  EXPECT_EQ(q.QueueSize(), 0u);
}

TEST_F(SimFixture, FullQueueIsEmptied) {
  std::string body;
  // The lines carry no sequence number, so the second pass would queue them again and reach 200 if
  // the limit did not act.
  for (int i = 0; i < 100; ++i) body += "00000010ApiName=x#\n";
  WriteFileBytes(dir / "f.txt", body);
  CSimBrcProvider p;
  p.SetPassSleep(0);
  p.SetFolder(dir.Path());
  // The limit is tested at the start of a pass, not for each line, so a single pass may fill the
  // queue beyond 99.
  p.RunOnce();
  EXPECT_EQ(p.QueueSize(), 100u);
  p.RunOnce();  // more than 99: emptied, nothing read this pass
  EXPECT_EQ(p.QueueSize(), 0u);
}

TEST(SimOrders, RecordsAndDispatchByTradeKind) {
  SimMatch m;
  m.tradeKind = 9;
  m.side = 2;
  SimBroadcast b = CSimulator::BuildMatch(m);
  EXPECT_EQ(b.handler, BroadcastOp::onDeferDeliveryAppMatch);
  EXPECT_EQ(b.fields["middleFlag"], "1");
  EXPECT_EQ(b.fields.count("offsetFlag"), 0u);
  EXPECT_EQ(b.fields["buyOrSell"], "s");

  struct {
    int kind;
    const char* offset;
    BroadcastOp order, cancel, match;
  } cases[] = {
      {1, nullptr, BroadcastOp::onSpotOrder, BroadcastOp::onSpotOrderCancel, BroadcastOp::onSpotMatch},
      {2, nullptr, BroadcastOp::onForwardOrder, BroadcastOp::onForwardOrderCancel, BroadcastOp::onForwardMatch},
      {3, "0", BroadcastOp::onDeferOrder, BroadcastOp::onDeferOrderCancel, BroadcastOp::onDeferMatch},
      {7, "2", BroadcastOp::onDeferOrder, BroadcastOp::onDeferOrderCancel, BroadcastOp::onDeferMatch},
      {5, "3", BroadcastOp::onDeferOrder, BroadcastOp::onDeferOrderCancel, BroadcastOp::onDeferMatch},
      {8, nullptr, BroadcastOp::onDeferDeliveryAppOrder, BroadcastOp::onDeferDeliveryAppOrderCancel,
       BroadcastOp::onDeferDeliveryAppMatch},
      {9, nullptr, BroadcastOp::onMiddleAppOrder, BroadcastOp::onMiddleAppOrderCancel,
       BroadcastOp::onDeferDeliveryAppMatch},
  };
  // Kinds 3, 7 and 5 share their handlers and differ in the offset value: "0", "2" and "3". Kinds
  // 8 and 9 have order and cancel handlers of their own but the same match handler.
  for (auto& c : cases) {
    SimOrder o;
    o.tradeKind = c.kind;
    o.side = 1;
    o.amount = 3;
    SimBroadcast ob = CSimulator::BuildOrder(o, "ok", "HJ0000");
    EXPECT_EQ(ob.handler, c.order) << c.kind;
    // Counted before the field is read with [], which would add a missing key to a map.
    EXPECT_EQ(ob.fields.count("offSetFlag"), c.offset ? 1u : 0u) << c.kind;
    if (c.offset) {
      EXPECT_EQ(ob.fields["offSetFlag"], c.offset);
    }
    EXPECT_EQ(ob.fields["RspCode"], "HJ0000");
    EXPECT_EQ(ob.fields["amount"], "3");
    EXPECT_EQ(CSimulator::BuildCancel(o).handler, c.cancel) << c.kind;
    SimMatch mm;
    mm.tradeKind = c.kind;
    EXPECT_EQ(CSimulator::BuildMatch(mm).handler, c.match) << c.kind;
  }
}

// The provider runs as a thread of the client's thread base: started, it
// replays the folder; told to end, it stops after its current pass.
TEST_F(SimFixture, ProviderThreadReplaysUntilEnded) {
  WriteFileBytes(dir / "Simulate/Brc/a.txt", "00000030ApiName=onSysStatChange#seqNo=7#\n");
  CSimBrcProvider p;
  p.SetPassSleep(20);
  p.SetFolder(CSimulator::GetBrcFolder());
  ASSERT_EQ(p.BeginThread(), 0);
  EXPECT_TRUE(p.IsWorking());
  std::string line;
  // The queue stays empty until the thread has finished reading, so the test polls and stops at
  // the first line.
  for (int i = 0; i < 100 && line.empty(); ++i) p.TakeNext(line, 10);
  EXPECT_EQ(line, "00000030ApiName=onSysStatChange#seqNo=7#");
  p.EndThread();
  // The thread must already count as stopped when EndThread returns; the stop request itself stays
  // set.
  EXPECT_FALSE(p.IsWorking());
  EXPECT_TRUE(p.IsStopRequested());
}

// The offline start runs the replay and the order path that the trade
// handling installed; StopAll ends both.
TEST_F(SimFixture, StartRunsReplayAndInstalledOrderPathUntilStopAll) {
  std::vector<std::string> calls;
  // Both functions hold a reference to the local list, so they must be taken out again before the
  // test returns.
  CSimulator::SetOrderPath([&calls] { calls.push_back("start"); }, [&calls] { calls.push_back("end"); });
  CSimulator::Start();
  EXPECT_TRUE(CSimBrcProvider::Instance().IsWorking());
  EXPECT_EQ(calls, std::vector<std::string>{"start"});
  CSimulator::StopAll();
  EXPECT_FALSE(CSimBrcProvider::Instance().IsWorking());
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
  // The simulator keeps the functions beyond this test; left in place, a later start would write
  // to a list that no longer exists.
  CSimulator::SetOrderPath(nullptr, nullptr);
}
