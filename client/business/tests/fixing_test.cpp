// The fixing-price caches: the games of the day in start order from the
// simulated trading server, their lookups and texts, and records that stay
// valid for their holders when their table is cleared.
#include <gtest/gtest.h>

#include "client/business/FpSessionMgr.h"
#include "support.h"

using std::string;

namespace {

using FixingGames = businesstest::ServerTest;

// The rows are deliberately out of start order, and G1 and G3 share 13:30:00, so the test covers
// both the sorting and the handling of ties. Fields the header doesn't name stay 0, which gives
// the run of zeros between 30 and 5 in the list text checked below.
const char kGames[] =
    "@code=00000000\n"
    "@table htm_fp_round\n"
    "prod_code|game_id|game_name|game_date|count_start_time|is_settle_price|control_type|open_continue_time|"
    "refprice_start_continue_time|other_fr_end_continue_time\n"
    "Au|G1|午盘|20261215|13:30:00|1|A|60|30|5\n"
    "Au|G2|早盘|20261215|09:30:00|0|A|60|30|5\n"
    "Ag|G3|银午盘|20261215|13:30:00|1|B|45|20|4\n"
    "@end\n";

TEST_F(FixingGames, GamesInStartOrderWithLookupsAndTexts) {
  // A local manager keeps these games out of the process-wide one, which the next test expects to
  // hold none.
  CFpSessionMgr games;
  server.Answer("4003", kGames);
  ASSERT_TRUE(games.LoadGames());
  std::vector<string> order;
  for (const auto& game : games.CopyGames()) order.push_back(game->game_id);
  EXPECT_EQ(order, (std::vector<string>{"G2", "G1", "G3"})) << "equal start times keep their answer order";
  EXPECT_TRUE(server.Requests("4003").at(0).find("#oper_flag=1#") != string::npos);

  EXPECT_EQ(games.GetGameName("Au", "G1"), "午盘");
  // The lookup needs instrument and game id to match together; without a match the id itself
  // serves as the name.
  EXPECT_EQ(games.GetGameName("Au", "G3"), "G3") << "another instrument's game";
  ASSERT_NE(games.FindGame("Ag", "G3"), nullptr);
  EXPECT_EQ(games.FindGame("Ag", "G3")->open_continue_time, 45);
  string start = "unchanged";
  EXPECT_TRUE(games.FindNextGameStart("Au", "09:30:00", false, start));
  EXPECT_EQ(start, "13:30:00") << "a game starting at the time itself is not next";
  // G1 is the last game of Au, and the comparison is strict, so its own start time finds nothing.
  EXPECT_FALSE(games.FindNextGameStart("Au", "13:30:00", false, start));

  string text = "unchanged";
  ASSERT_TRUE(games.GetGameListText(text));
  EXPECT_EQ(text.find("合约代码\t场次编号\t"), 0u);
  // The leading line break in the searched text ties the match to a whole row.
  EXPECT_NE(text.find("\nAu\tG2\t早盘\t20261215\t09:30:00\t0\tA\t60\t30\t0\t0\t0\t0\t0\t0\t0\t0\t5\t\n"), string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 3), "\t\n\n") << "a final line break ends the text";

  // The third field is the base price and the fourth the initial price, while the text prints the
  // initial price first. G9 belongs to no loaded game, so its id stands in for the name, and the
  // Ag record must stay out of the text for Au.
  games.PutPriceRecord("Au:G1", std::make_shared<FpPriceRecord>(FpPriceRecord{"Au", "G1", "400.10", "399.00"}));
  games.PutPriceRecord("Au:G9:x", std::make_shared<FpPriceRecord>(FpPriceRecord{"Au", "G9", "1", "2"}));
  games.PutPriceRecord("Ag:G3", std::make_shared<FpPriceRecord>(FpPriceRecord{"Ag", "G3", "5", "6"}));
  games.GetFixingPriceText("Au", text);
  EXPECT_EQ(text, "午盘初始价 399.00\r\n午盘基准价 400.10\r\n\r\nG9初始价 2\r\nG9基准价 1\r\n\r\n");

  // A failed query keeps the games; a reload before the search finds none.
  server.Answer("4003", "@code=99999999\nrsp_msg=查询失败\n");
  EXPECT_FALSE(games.LoadGames());
  EXPECT_EQ(games.CopyGames().size(), 3u);
  // Passing true reloads first. That query fails as well, so the kept games answer with G2, the
  // first start after 09:00:00.
  EXPECT_TRUE(games.FindNextGameStart("Au", "09:00:00", true, start));
  EXPECT_EQ(start, "09:30:00");

  CFpAgSessionMgr silver;
  EXPECT_FALSE(silver.FindNextGameStart("Ag", "", false, start));
}

TEST(FixingTables, RecordsOutliveAClear) {
  CFpSessionMgr& gold = GetFpSessionMgr();
  // The records are shared pointers: clearing a table drops its own reference, and a holder's copy
  // keeps the record alive. The three lookups therefore have to come before ClearAll.
  gold.instStates.Put("Au", std::make_shared<FpInstState>(FpInstState{"Au", "2"}));
  const auto state = gold.instStates.Find("Au");
  gold.SetCurrentPriceRecord("Au", std::make_shared<FpPriceRecord>(FpPriceRecord{"Au", "G1", "400", "399"}));
  const auto current = gold.FindCurrentPriceRecord("Au");
  gold.PutList(
      "Au", {std::make_shared<FpListRecord>(FpListRecord{"买"}), std::make_shared<FpListRecord>(FpListRecord{"卖"})});
  const auto element = gold.FindListElement("Au", "卖");
  gold.AddText("Au:G1");
  gold.SetCurrentText("G1");
  EXPECT_EQ(gold.GetCurrentText(), "G1");
  string text = "unchanged";
  EXPECT_FALSE(gold.GetGameListText(text));
  EXPECT_EQ(text, "unchanged") << "no games: the text stays";

  gold.ClearAll();
  EXPECT_EQ(gold.instStates.Find("Au"), nullptr);
  EXPECT_EQ(gold.FindCurrentPriceRecord("Au"), nullptr);
  EXPECT_EQ(gold.FindListElement("Au", "卖"), nullptr);
  EXPECT_TRUE(gold.CopyTexts().empty());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->state, "2") << "a record handed out stays valid";
  EXPECT_EQ(current->basePrice, "400");
  EXPECT_EQ(element->text, "卖");
  EXPECT_EQ(&GetFpAgSessionMgr(), &GetFpAgSessionMgr());
}

}  // namespace
