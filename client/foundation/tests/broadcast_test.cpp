/*
 * Checks the table that gives each broadcast name an operation and a log category, and the routing
 * built on it. The first test looks rows up by name and compares the row found; the second routes
 * names through two callbacks, one for the operation and one for the log line, and judges them
 * separately.
 */
#include <gtest/gtest.h>

#include <set>

#include "../BroadcastTable.h"

TEST(BroadcastTable, RowsAreUniqueAndReachTheirOperation) {
  ASSERT_EQ(g_BroadcastCmdCount, 37);
  std::set<std::string> names;
  for (int i = 0; i < g_BroadcastCmdCount; ++i) {
    EXPECT_TRUE(names.insert(g_BroadcastCmds[i].name).second) << g_BroadcastCmds[i].name;
    // Comparing addresses proves that the lookup finds this very row and not another with equal
    // contents.
    EXPECT_EQ(FindBroadcastCmd(g_BroadcastCmds[i].name), &g_BroadcastCmds[i]);
  }
  struct {
    const char* name;
    BroadcastOp op;
    int cat;
  } cases[] = {
      {"ReqSpotOrder", BroadcastOp::onSpotOrder, 3},
      {"onRecvRtnSpotOrder", BroadcastOp::onSpotOrder, 3},
      {"onRecvRspSpotOrder", BroadcastOp::onSpotOrder, 3},
      {"ConState", BroadcastOp::onConState, 7},
      {"onWindVane", BroadcastOp::onWindVane, 2},
      {"onRecvRtnDeferDeliveryAppMatch", BroadcastOp::onDeferDeliveryAppMatch, 4},
      {"onRecvRtnMiddleAppOrderCancel", BroadcastOp::onMiddleAppOrderCancel, 5},
      {"onRecvRtnDeferInstStateUpdate", BroadcastOp::onDeferInstStateUpdate, 1},
  };
  for (auto& c : cases) {
    const BroadcastCmd* r = FindBroadcastCmd(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->handler, c.op) << c.name;
    EXPECT_EQ(r->category, c.cat) << c.name;
  }
  // The forward group has its answer before its return.
  EXPECT_STREQ(g_BroadcastCmds[17].name, "onRecvRspForwardOrder");
  EXPECT_STREQ(g_BroadcastCmds[18].name, "onRecvRtnForwardOrder");
}

TEST(BroadcastTable, RoutingLogsByTraceMask) {
  struct {
    const char* name;
    long mask;
    bool handled;
    std::string log;
  } cases[] = {
      {"ConState", 8, true, "广播[7]P"},
      {"ConState", 4, true, ""},
      {"onRecvRtnSpotOrder", 2, true, "广播[3]P"},
      {"onRecvSpotQuotation", 2, true, ""},
      {"onRecvSpotQuotation", 4, true, "广播[0]P"},
      {"onrecvspotquotation", 32, false, "广播[8]P"},  // case counts
      {"onrecvspotquotation", 31, false, ""},
      {"", 63, false, "广播[8]P"},
  };
  // The mask decides only about logging: "ConState" is handled with mask 8 and with 4, but logged
  // only with 8. An unknown name runs nothing and is logged under bit 32, so 31, with the five
  // lower bits set, stays silent.
  for (auto& c : cases) {
    std::string log;
    int calls = 0;
    bool r = RouteBroadcast(
        c.name, "P", c.mask, [&](BroadcastOp) { ++calls; }, [&](const std::string& t) { log = t; });
    EXPECT_EQ(r, c.handled) << c.name << " " << c.mask;
    EXPECT_EQ(calls, c.handled ? 1 : 0) << c.name;
    EXPECT_EQ(log, c.log) << c.name << " " << c.mask;
  }
}
