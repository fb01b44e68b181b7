// The fixing-price model and the flow rows without windows: time texts,
// countdowns, the clock, the state rules, the supplementary rule, the
// round rows with their returned values, the order rows and the tables.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "client/business/FpSessionMgr.h"
#include "client/fixing/FpFlows.h"
#include "client/fixing/FpModel.h"

namespace {

FpFields Fields(std::initializer_list<std::pair<int, const char*>> set, size_t size = 18) {
  std::vector<std::string> f(size);
  for (const auto& p : set) f[size_t(p.first)] = p.second;
  return FpFields(f);
}

TEST(FpTime, GoldAndSilverFormsReadTheSameMoment) {
  const CTiming gold = ParseFpTime("2026-12-16 10:30:05.250", false);
  const CTiming silver = ParseFpTime("20261216 10:30:05.250", true);
  EXPECT_EQ(gold, silver);
  EXPECT_EQ(gold.GetMilliseconds(), 250);
  EXPECT_EQ(TimeOfDayText(gold), "10:30:05");
  // Without milliseconds, and a date alone: the missing parts stay 0.
  EXPECT_EQ(ParseFpTime("2026-12-16 10:30:05", false).GetMilliseconds(), 0);
  EXPECT_EQ(TimeOfDayText(ParseFpTime("2026-12-16", false)), "00:00:00");
  // A text in the other metal's form does not read as the same moment.
  EXPECT_NE(ParseFpTime("20261216 10:30:05", false), silver);
}

TEST(FpTime, CountdownTexts) {
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {{-1, "--:--:--"}, {0, "00:00:00"}, {59, "00:00:59"}, {3723, "01:02:03"}, {25 * 3600 + 1, "01:00:01"}};
  for (const auto& c : cases) EXPECT_EQ(FormatCountdown(c.seconds), c.text) << c.seconds;
  const CTiming now = ParseFpTime("2026-12-16 10:00:00", false);
  EXPECT_EQ(RemainingSeconds(ParseFpTime("2026-12-16 10:01:00.500", false), now), 60);
  EXPECT_EQ(RemainingSeconds(ParseFpTime("2026-12-16 09:59:59", false), now), -1);
}

TEST(FpClockTest, AdvancesOnlyForward) {
  FpClock clock;
  clock.svrExchDate = ParseFpTime("2026-12-16 10:00:00", false);
  clock.lastTick = 1000;
  EXPECT_FALSE(clock.Advance(1000));
  EXPECT_FALSE(clock.Advance(900));  // a count that went back
  EXPECT_EQ(TimeOfDayText(clock.svrExchDate), "10:00:00");
  EXPECT_TRUE(clock.Advance(2500));
  EXPECT_EQ(TimeOfDayText(clock.svrExchDate), "10:00:01");
  EXPECT_EQ(clock.svrExchDate.GetMilliseconds(), 500);
  // Across the 32-bit wrap the delta is still the forward distance.
  clock.lastTick = 0xFFFFFF00u;
  EXPECT_TRUE(clock.Advance(0x00000100u));
  EXPECT_EQ(clock.svrExchDate.GetMilliseconds(), 12);
}

TEST(FpRules, StatesAndPhases) {
  EXPECT_EQ(GoldPhase("6"), FpPhase::kMarket);
  EXPECT_EQ(GoldPhase("8"), FpPhase::kSupplement);
  for (const char* s : {"2", "4", "5", "7", "9"}) EXPECT_EQ(GoldPhase(s), FpPhase::kTimed) << s;
  for (const char* s : {"1", "a", "b", ""}) EXPECT_EQ(GoldPhase(s), FpPhase::kOther) << s;
  EXPECT_EQ(SilverPhase("5", "1"), FpPhase::kMarket);
  EXPECT_EQ(SilverPhase("5", "3"), FpPhase::kSupplement);
  EXPECT_EQ(SilverPhase("5", "2"), FpPhase::kTimed);
  EXPECT_EQ(SilverPhase("3", ""), FpPhase::kTimed);
  EXPECT_EQ(SilverPhase("6", ""), FpPhase::kOther);
  EXPECT_EQ(GoldFixingCaption("a"), "定盘价");
  EXPECT_EQ(GoldFixingCaption("6"), "定盘中");
  EXPECT_EQ(GoldFixingCaption("4"), "");
  EXPECT_EQ(SilverFixingCaption("6", ""), "定盘价");
  EXPECT_EQ(SilverFixingCaption("5", "4"), "定盘中");
  EXPECT_TRUE(DeclarationsAllowed(false, "6"));
  EXPECT_TRUE(DeclarationsAllowed(false, "8"));
  EXPECT_FALSE(DeclarationsAllowed(false, "5"));
  EXPECT_TRUE(DeclarationsAllowed(true, "5"));
  EXPECT_FALSE(DeclarationsAllowed(true, "6"));
}

TEST(FpRules, SupplementaryRuleLeavesTheSideThatReducesTheImbalance) {
  const struct {
    const char *param, *buy, *sell;
    bool buyOn, sellOn;
  } cases[] = {{"", "30", "10", false, true},   {"", "10", "30", true, false}, {"", "20", "20", false, false},
               {"0", "30", "10", false, false}, {"1", "--", "10", true, true}, {"", "1,200", "300", false, true}};
  for (const auto& c : cases) {
    bool buy = true, sell = true;
    ApplySupplementaryRule(c.param, c.buy, c.sell, buy, sell);
    EXPECT_EQ(buy, c.buyOn) << c.param << " " << c.buy << "/" << c.sell;
    EXPECT_EQ(sell, c.sellOn) << c.param << " " << c.buy << "/" << c.sell;
  }
  // It only disables.
  bool buy = false, sell = false;
  ApplySupplementaryRule("1", "30", "10", buy, sell);
  EXPECT_FALSE(sell);
}

TEST(FpRules, LargestQuantityIsTheWholeHandsTheBalanceCovers) {
  const struct {
    double usable, cost;
    int most;
  } cases[] = {
      {10000, 3000, 3}, {10000, 3005.00000002, 3}, {9000, 3000, 3}, {8999.99, 3000, 2}, {10000, 0, 0}, {10000, -5, 0},
      {-1, 3000, 0},    {10000, 6e-8, INT_MAX}};
  for (const auto& c : cases) EXPECT_EQ(MostHands(c.usable, c.cost), c.most) << c.usable << "/" << c.cost;
}

TEST(FpRounds, GoldRoundsSortAndReturnTheLatest) {
  FpRowTable rounds(FpFlowKind::kGoldRounds);
  auto round = [](const char* id, const char* price, const char* bid, const char* ask, const char* mr, const char* fr) {
    return Fields(
        {{0, "Au99.99"}, {3, "G1"}, {4, id}, {5, price}, {6, "0.50"}, {7, bid}, {8, ask}, {12, mr}, {13, fr}});
  };
  rounds.AddRound(round("3", "280.50", "30", "10", "-20", "5"));
  rounds.AddRound(round("1", "279.00", "1", "1", "0", "0"));
  const FpRoundValues v = rounds.AddRound(round("2", "280.00", "30", "10", "-20", "20"));
  ASSERT_EQ(rounds.Rows().size(), 3u);
  EXPECT_EQ(rounds.Cell(0, "round_id"), "1");
  EXPECT_EQ(rounds.Cell(1, "round_id"), "2");
  EXPECT_EQ(rounds.Cell(2, "round_id"), "3");
  // Round 3: supplementary 5 below |market difference| 20 gives bid - ask.
  EXPECT_EQ(rounds.Cell(2, "difference"), "20");
  EXPECT_EQ(v[0], "280.50");
  EXPECT_EQ(v[6], "+20");
  // Round 2: supplementary 20 is not below 20, so 0.
  EXPECT_EQ(rounds.Cell(1, "difference"), "0");
  // The same round again replaces its row; FrAmount >= |MrDiff| returns "0".
  const FpRoundValues again = rounds.AddRound(round("3", "281.00", "30", "10", "-20", "20"));
  EXPECT_EQ(rounds.Rows().size(), 3u);
  EXPECT_EQ(again[0], "281.00");
  EXPECT_EQ(again[6], "0");
  // Rounds sort as numbers, not as texts.
  rounds.AddRound(round("10", "282.00", "1", "1", "0", "0"));
  EXPECT_EQ(rounds.Cell(3, "round_id"), "10");
}

TEST(FpRounds, SilverRoundsComputeTheirAmountsAndThePriceChange) {
  FpRowTable rounds(FpFlowKind::kSilverRounds);
  auto round = [](const char* id, const char* price, const char* mb, const char* ms, const char* fb, const char* fs) {
    return Fields({{0, "SHAG"}, {1, "S1"}, {2, id}, {3, price}, {9, mb}, {10, ms}, {11, fb}, {12, fs}});
  };
  FpRoundValues v = rounds.AddRound(round("1", "5600", "10", "4", "3", "2"));
  EXPECT_EQ(rounds.Cell(0, "difference"), "0");  // 5 - 14 clamped
  EXPECT_EQ(rounds.Cell(0, "MrDiffAmount"), "6");
  EXPECT_EQ(rounds.Cell(0, "FrAmount"), "5");
  EXPECT_EQ(rounds.Cell(0, "price"), "5,600");
  EXPECT_EQ(v[0], "5600");
  EXPECT_EQ(v[1], "--");
  v = rounds.AddRound(round("2", "5625", "10", "4", "3", "2"));
  EXPECT_EQ(v[1], "+25");
  v = rounds.AddRound(round("2", "5575", "10", "4", "3", "2"));
  EXPECT_EQ(v[1], "-25");
  // Without market quantities the difference is 0.
  rounds.AddRound(round("3", "5575", "", "", "3", "2"));
  EXPECT_EQ(rounds.Cell(2, "difference"), "0");
}

TEST(FpOrders, AddReplaceRemoveAndSessionChange) {
  GetFpSessionMgr().SetCurrentText("G1");
  FpRowTable orders(FpFlowKind::kGoldOrders);
  auto order = [](const char* no, const char* game, const char* round, const char* bs, const char* phase) {
    return Fields({{0, no}, {4, "Au99.99"}, {5, game}, {6, round}, {7, bs}, {9, "3"}, {14, phase}}, 15);
  };
  orders.OrderChanged(order("1", "G1", "1", "b", "1"), "G1");
  orders.OrderChanged(order("2", "G1", "1", "s", "2"), "G1");
  orders.OrderChanged(order("1", "G1", "1", "b", "1"), "G1");
  ASSERT_EQ(orders.Rows().size(), 2u);
  EXPECT_EQ(orders.Cell(1, "OrderNo"), "1");  // replaced and moved to the bottom
  // Removal by side, then by phase.
  orders.RemoveBySide(Fields({{0, "G1"}, {1, "1"}, {2, "Au99.99"}, {3, "s"}}, 4));
  ASSERT_EQ(orders.Rows().size(), 1u);
  EXPECT_EQ(orders.Cell(0, "OrderNo"), "1");
  orders.RemoveByPhase(Fields({{2, "Au99.99"}, {3, "2"}, {4, "G1"}, {5, "1"}}, 6));
  EXPECT_EQ(orders.Rows().size(), 1u);  // another phase: kept
  orders.RemoveByPhase(Fields({{2, "Au99.99"}, {3, "1"}, {4, "G1"}, {5, "1"}}, 6));
  EXPECT_TRUE(orders.Rows().empty());
  // An order of another session empties the list and is not shown.
  orders.OrderChanged(order("3", "G1", "1", "b", "1"), "G1");
  orders.OrderChanged(order("4", "G2", "1", "b", "1"), "G1");
  EXPECT_TRUE(orders.Rows().empty());
  orders.OrderChanged(order("5", "G1", "1", "b", "1"), "G1");
  EXPECT_EQ(orders.Rows().size(), 1u);
  GetFpSessionMgr().SetCurrentText("");
}

TEST(FpTablesTest, SilverReloadFiltersAndCopiesUnderTheLock) {
  FpTables& tables = SilverFpTables();
  tables.Clear();
  auto order = [](const char* no, const char* prod, const char* game) {
    return std::make_shared<FpFields>(Fields({{0, no}, {7, prod}, {8, game}, {12, "2"}}, 17));
  };
  tables.PutOrder("1", order("1", "SHAG", "S1"));
  tables.PutOrder("2", order("2", "SHAG", "S2"));
  tables.PutOrder("3", order("3", "OTHER", "S1"));
  FpRowTable rows(FpFlowKind::kSilverOrders);
  rows.ReloadOrders(tables.CopyOrders(), "SHAG", "S1");
  ASSERT_EQ(rows.Rows().size(), 1u);
  EXPECT_EQ(rows.Cell(0, "orderNo"), "1");
  // A producer replacing orders while the window copies the table: every
  // copy is a whole table and a record outlives its replacement.
  const FpRecordPtr held = tables.CopyOrders().at("1");
  std::thread producer([&] {
    for (int i = 0; i < 2000; ++i) tables.PutOrder(std::to_string(i % 50), order("x", "SHAG", "S1"));
  });
  for (int i = 0; i < 2000; ++i) EXPECT_GE(tables.CopyOrders().size(), 3u);
  producer.join();
  EXPECT_EQ((*held)[0], "1");
  tables.Clear();
}

// An order book is kept for one customer: another customer's login drops
// the declarations of the one before, the same customer's keeps them, and
// a book kept for nobody yet is taken over; with nobody logged in ("")
// the book stays as it is.
TEST(FpTablesTest, TheOrderBookIsTheLoggedInCustomers) {
  const struct {
    const char* keptFor;  // "" for a book kept for nobody
    const char* login;
    size_t left;
  } cases[] = {{"demo01", "demo01", 1}, {"demo01", "demo02", 0}, {"", "demo02", 1}, {"demo01", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keptFor) + " -> " + c.login);
    for (FpTables* tables : {&GoldFpTables(), &SilverFpTables()}) {
      tables->Clear();
      if (*c.keptFor) tables->KeepOrdersTo(c.keptFor);
      tables->PutOrder("1", std::make_shared<FpFields>(Fields({{0, "1"}}, 17)));
      tables->KeepOrdersTo(c.login);
      EXPECT_EQ(tables->CopyOrders().size(), c.left);
      // the book is now the login's: its declarations stay
      tables->PutOrder("2", std::make_shared<FpFields>(Fields({{0, "2"}}, 17)));
      tables->KeepOrdersTo(c.login);
      EXPECT_EQ(tables->CopyOrders().size(), c.left + 1);
      tables->Clear();
    }
  }
}

// The order books lose what a removal names, as the lists lose their rows:
// the instrument, session and round, and the entry phase or the side.
TEST(FpTablesTest, RemovalsTakeTheirDeclarationsOutOfTheBook) {
  auto gold = [](const char* game, const char* bs, const char* phase) {
    return std::make_shared<FpFields>(Fields({{0, "x"}, {4, "SHAU"}, {5, game}, {6, "1"}, {7, bs}, {14, phase}}, 15));
  };
  auto silver = [](const char* game, const char* bs, const char* phase) {
    return std::make_shared<FpFields>(Fields({{0, "x"}, {4, phase}, {7, "SHAG"}, {8, game}, {9, "1"}, {10, bs}}, 17));
  };
  const struct {
    bool silver, bySide;
    FpFields removal;
    const char* left;  // the order numbers that stay
  } cases[] = {
      {false, false, Fields({{2, "SHAU"}, {3, "1"}, {4, "G01"}, {5, "1"}}, 6), "CD"},
      {false, true, Fields({{0, "G01"}, {1, "1"}, {2, "SHAU"}, {3, "b"}}, 4), "BD"},
      {false, true, Fields({{0, "G01"}, {1, "2"}, {2, "SHAU"}, {3, "b"}}, 4), "ABCD"},   // another round
      {false, false, Fields({{2, "SHAG"}, {3, "1"}, {4, "G01"}, {5, "1"}}, 6), "ABCD"},  // another instrument
      {true, false, Fields({{2, "SHAG"}, {3, "1"}, {4, "G01"}, {5, "1"}}, 6), "CD"},
      {true, false, Fields({{2, "SHAG"}, {3, "2"}, {4, "G01"}, {5, "1"}}, 6), "ABD"},
  };
  for (const auto& c : cases) {
    FpTables& tables = c.silver ? SilverFpTables() : GoldFpTables();
    tables.Clear();
    auto make = c.silver ? +silver : +gold;
    tables.PutOrder("A", make("G01", "b", "1"));
    tables.PutOrder("B", make("G01", "s", "1"));
    tables.PutOrder("C", make("G01", "b", "2"));
    tables.PutOrder("D", make("G02", "b", "1"));
    if (c.bySide) tables.RemoveOrdersBySide(c.removal);
    else tables.RemoveOrdersByPhase(c.removal);
    std::string left;
    for (const auto& entry : tables.CopyOrders()) left += entry.first;
    EXPECT_EQ(left, c.left) << (c.silver ? "silver " : "gold ") << (c.bySide ? "side" : "phase") << " " << &c - cases;
    tables.Clear();
  }
}

// The gold book reloads into the gold list as the silver one does: the
// instrument's declarations of the session.
TEST(FpTablesTest, GoldReloadFiltersByInstrumentAndSession) {
  std::map<std::string, FpRecordPtr> book;
  book["1"] = std::make_shared<FpFields>(Fields({{0, "1"}, {4, "SHAU"}, {5, "G01"}, {9, "3"}}, 15));
  book["2"] = std::make_shared<FpFields>(Fields({{0, "2"}, {4, "SHAU"}, {5, "G02"}, {9, "4"}}, 15));
  book["3"] = std::make_shared<FpFields>(Fields({{0, "3"}, {4, "SHAU2"}, {5, "G01"}, {9, "5"}}, 15));
  FpRowTable rows(FpFlowKind::kGoldOrders);
  rows.ReloadOrders(book, "SHAU", "G01");
  ASSERT_EQ(rows.Rows().size(), 1u);
  EXPECT_EQ(rows.Cell(0, "OrderNo"), "1");
  EXPECT_EQ(rows.Cell(0, "Amount"), "3");
}

TEST(FpSerial, TwoDeclarationsNeverShareANumber) {
  const std::string a = MakeFpSerialNo("U1"), b = MakeFpSerialNo("U1");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, 2), "U1");
  EXPECT_EQ(a.size(), 2u + 8u + 4u);
}

}  // namespace
