// The fixing market of tradesrv's exchange: what a phase brings to every
// broadcast link (the server time, the reference price from the members'
// reports, the round's quote, the gold statistics and fixing price), and
// the customers' declarations: taken only in a declaration phase of the
// running session, told to the customer's own links, and added to the
// quote every link hears.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/market/market.h"
#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

using Pairs = std::map<std::string, std::string>;

int SecondOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::string Hms(int s) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return t;
}

class FixingMarket : public ::testing::Test {
 protected:
  // Gold SHAU and silver SHAG reach their market declaration `lead` seconds
  // from now; T1 opens a session now.
  bool StartMarket(int lead) {
    const int second = SecondOfDay();
    if (second < 400 || second + 400 > 86400) return false;
    const std::string start = Hms(second - 390 + lead);
    return srv_.Start({"--log", dir_ / "req.log", "--exchange", "--tick-rate", "20", "--sections", "0000-2400",
                       "--fixing-sessions", "SHAU@" + start + ",SHAG@" + start + ",T1@" + Hms(second)});
  }
  void TearDown() override {
    for (int fd : links_) ::close(fd);
  }
  Reply Ask(const std::string& code, const std::string& user, const Pairs& pairs) {
    Reply r;
    const int fd = Dial(srv_.port());
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq_), user, pairs)) && ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  }
  int Link(const std::string& user) {
    const int fd = Dial(srv_.port());
    EXPECT_TRUE(SendAll(fd, PairFrame("#again_flag=0#user_id=" + user + "#user_key=1#user_type=2#")));
    links_.push_back(fd);
    return fd;
  }
  // The link's broadcasts until one of `api` that `want` accepts (within
  // `ms`); the fixing market's are kept in *seen.
  Pairs Await(int fd, const std::string& api, std::function<bool(Pairs&)> want = {}, int ms = 15000,
              std::vector<Pairs>* seen = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string f;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadFrame(fd, static_cast<int>(left.count()), &f)) return {};
      Pairs p = FramePairs(f);
      if (seen && p["ApiName"].rfind("onRecvRtnFp", 0) == 0) seen->push_back(p);
      if (p["ApiName"] == api && (!want || want(p))) return p;
    }
  }
  Pairs Declaration(const std::string& prod, const std::string& bs, int amount, const std::string& type) {
    return {{"oper_flag", "1"},   {"acct_no", "demo01"},
            {"prod_code", prod},  {"market_id", "05"},
            {"bs", bs},           {"entr_amount", std::to_string(amount)},
            {"order_type", type}, {"client_serial_no", "demo01" + std::to_string(++seq_)}};
  }

  TempDir dir_;
  Server srv_;
  std::vector<int> links_;
  int seq_ = 0;
};

// When the market declaration begins every link hears the server time, the
// state, the reference price (the mean of the members' reports), the quote
// with the rest of the market's quantities, for gold the statistics, and
// the price each session is fixing at.
TEST_F(FixingMarket, TheMarketDeclarationBringsTheReferencePriceQuoteAndStatistics) {
  if (!StartMarket(8)) GTEST_SKIP() << "the sessions would cross midnight";
  for (const char* price : {"600.00", "603.00"})
    ASSERT_EQ(
        Ask("4301", "demo01", {{"oper_flag", "2"}, {"prod_code", "SHAU"}, {"game_id", "G01"}, {"report_price", price}})
            .code,
        "00000000");
  // Each report carries the state of its session's input, in the gold
  // states' codes: reported and listed just after the input, its end ("5").
  const std::string reports =
      Ask("4301", "demo01", {{"oper_flag", "1"}, {"prod_code", "SHAU"}, {"game_id", "G01"}}).pairs["htm_refprice_info"];
  // The table's text (GBK): the column names, each ending in "\xA3\xFC",
  // then "\xA1\xC4" and the rows, each ending in "\xA3\xFC", their cells
  // each in "\xA1\xA6".
  auto split = [](const std::string& text, const std::string& mark) {
    std::vector<std::string> parts;
    for (std::size_t from = 0, at; (at = text.find(mark, from)) != std::string::npos; from = at + mark.size())
      parts.push_back(text.substr(from, at - from));
    return parts;
  };
  const std::size_t body = reports.find("\xA1\xC4");
  ASSERT_NE(body, std::string::npos) << reports;
  const std::vector<std::string> rows = split(reports.substr(body + 2), "\xA3\xFC");
  ASSERT_EQ(rows.size(), 2u) << reports;
  for (const std::string& row : rows) {
    const std::vector<std::string> cells = split(row, "\xA1\xA6");
    ASSERT_EQ(cells.size(), 11u) << row;
    EXPECT_EQ(cells[10], "5") << row;
  }
  const int fd = Link("demo02");
  std::vector<Pairs> seen;
  Pairs state = Await(
      fd, "onRecvRtnFpInstState", [](Pairs& p) { return p["prod_code"] == "SHAU" && p["inst_stat"] == "6"; }, 20000,
      &seen);
  ASSERT_EQ(state["inst_stat"], "6");
  Pairs quote = Await(fd, "onRecvRtnFpQuote", {}, 5000, &seen);
  Pairs stat = Await(fd, "onRecvRtnFpDeclStat", {}, 5000, &seen);
  Pairs fixing = Await(
      fd, "onRecvRtnFpFixingPrice", [](Pairs& p) { return p["prod_code"] == "SHAU"; }, 5000, &seen);
  EXPECT_EQ(quote["state_key"], "G01.1");
  EXPECT_EQ(quote["game_id"], "G01");
  EXPECT_EQ(quote["price"], "601.50");
  EXPECT_EQ(quote["bid_lot"], "30");
  EXPECT_EQ(quote["ask_lot"], "10");
  EXPECT_EQ(quote["MrDiffAmount"], "20");
  EXPECT_EQ(quote["FrAmount"], "0") << "no supplementary declaration yet";
  EXPECT_EQ(stat["prod_code"], "SHAU");
  EXPECT_EQ(stat["state_key"], "G01.1");
  EXPECT_EQ(stat["mr_bid_lot"], "30");
  EXPECT_EQ(stat["mr_ask_lot"], "10");
  EXPECT_EQ(fixing["base_price"], "601.50");
  EXPECT_EQ(fixing["is_fixed"], "0");
  EXPECT_EQ(fixing["state_key"], "G01.1");
  Pairs ref, time, silverQuote, silverFixing;
  for (Pairs& p : seen) {
    if (p["ApiName"] == "onRecvRtnFpFixingPrice" && p["prod_code"] == "SHAG") silverFixing = p;
    if (p["ApiName"] == "onRecvRtnFpRefPrice" && p["prod_code"] == "SHAU") ref = p;
    if (p["ApiName"] == "onRecvRtnFpServerTime") time = p;
    if (p["ApiName"] == "onRecvRtnFpAgQuote") silverQuote = p;
  }
  EXPECT_EQ(ref["ref_price"], "601.50");
  EXPECT_EQ(time["server_time"].size(), 21u) << time["server_time"];
  if (silverQuote.empty()) silverQuote = Await(fd, "onRecvRtnFpAgQuote", {}, 5000);
  // No member reported for silver: the last settlement price, the silver
  // deferred contract's close, inside the market's limits.
  EXPECT_EQ(silverQuote["price"], "7450");
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments())
    if (inst.variety == "Ag") {
      SCOPED_TRACE(inst.id);
      EXPECT_GE(std::stod(silverQuote["price"]), inst.lower);
      EXPECT_LE(std::stod(silverQuote["price"]), inst.upper);
    }
  EXPECT_EQ(silverQuote["mr_bid_lot"], "12");
  EXPECT_EQ(silverQuote["mr_ask_lot"], "20");
  // Silver's round price is its fixing price too, without a state key.
  if (silverFixing.empty())
    silverFixing = Await(
        fd, "onRecvRtnFpFixingPrice", [](Pairs& p) { return p["prod_code"] == "SHAG"; }, 5000);
  EXPECT_EQ(silverFixing["game_id"], "S01");
  EXPECT_EQ(silverFixing["base_price"], "7450");
  EXPECT_EQ(silverFixing["is_fixed"], "0");
  ASSERT_EQ(silverFixing.count("state_key"), 1u);
  EXPECT_EQ(silverFixing["state_key"], "");
}

// While its session's reference-price input runs a report is listed in
// that state ("4"); the end of the input is another's (the test above).
TEST_F(FixingMarket, AReportIsListedInTheInputWhileTheInputRuns) {
  if (!StartMarket(200)) GTEST_SKIP() << "the sessions would cross midnight";
  ASSERT_EQ(
      Ask("4301", "demo01", {{"oper_flag", "2"}, {"prod_code", "SHAU"}, {"game_id", "G01"}, {"report_price", "601.00"}})
          .code,
      "00000000");
  const std::string reports =
      Ask("4301", "demo01", {{"oper_flag", "1"}, {"prod_code", "SHAU"}, {"game_id", "G01"}}).pairs["htm_refprice_info"];
  // the row's last cell, the state, each cell ending in "\xA1\xA6" and the
  // row in "\xA3\xFC"
  const std::size_t cellEnd = reports.rfind("\xA1\xA6\xA3\xFC");
  ASSERT_NE(cellEnd, std::string::npos) << reports;
  const std::size_t cell = reports.rfind("\xA1\xA6", cellEnd - 1);
  ASSERT_NE(cell, std::string::npos) << reports;
  EXPECT_EQ(reports.substr(cell + 2, cellEnd - cell - 2), "4") << reports;
}

// The states as they stand at the start, and what their sessions have told
// (the reference prices, and for the sessions in their declaration the
// round's quote, the gold statistics and the fixing prices), are told once
// at a link's login, not broadcast as if their phases had just begun: no
// opening, and nothing twice before the next phase.
TEST_F(FixingMarket, ALinkHearsOnlyThePhasesThatBeginAfterTheStart) {
  const int second = SecondOfDay();
  if (second < 400 || second + 400 > 86400) GTEST_SKIP() << "the sessions would cross midnight";
  // The clock's first step a second after the start, after the link's login;
  // T1's session opens a moment later.
  const std::string declaring = Hms(second - 395);
  ASSERT_TRUE(srv_.Start({"--exchange", "--tick-rate", "1", "--sections", "0000-2400", "--fixing-sessions",
                          "SHAU@" + declaring + ",SHAG@" + declaring + ",T1@" + Hms(second + 2)}));
  const int fd = Link("demo02");
  ASSERT_EQ(Await(fd, "RspLogin")["RspCode"], "0000");
  std::vector<Pairs> seen;
  ASSERT_EQ(Await(
                fd, "onRecvRtnFpInstState", [](Pairs& p) { return p["prod_code"] == "T1" && p["inst_stat"] == "2"; },
                10000, &seen)["prod_code"],
            "T1");
  std::map<std::string, int> told;  // "api prod" -> times
  for (Pairs& p : seen) {
    if (p["prod_code"] != "SHAU" && p["prod_code"] != "SHAG") continue;
    ++told[p["ApiName"] + " " + p["prod_code"]];
    if (p["ApiName"] == "onRecvRtnFpRefPrice" || p["ApiName"] == "onRecvRtnFpAgRefPrice") {
      // No member has reported: the last settlement price.
      EXPECT_EQ(p["ref_price"], p["prod_code"] == "SHAU" ? "598.50" : "7450") << p["prod_code"];
    }
    if (p["ApiName"] == "onRecvRtnFpQuote") {
      EXPECT_EQ(p["state_key"], "G01.1");
      EXPECT_EQ(p["bid_lot"], "30") << "the rest of the market's market declaration";
      EXPECT_EQ(p["ask_lot"], "10");
    }
    if (p["ApiName"] == "onRecvRtnFpAgQuote") {
      EXPECT_EQ(p["game_id"], "S01");
      EXPECT_EQ(p["mr_bid_lot"], "12");
      EXPECT_EQ(p["mr_ask_lot"], "20");
    }
  }
  const std::map<std::string, int> once = {
      {"onRecvRtnFpInstState SHAU", 1},  {"onRecvRtnFpRefPrice SHAU", 1},    {"onRecvRtnFpQuote SHAU", 1},
      {"onRecvRtnFpDeclStat SHAU", 1},   {"onRecvRtnFpFixingPrice SHAU", 1}, {"onRecvRtnFpAgInstState SHAG", 1},
      {"onRecvRtnFpAgRefPrice SHAG", 1}, {"onRecvRtnFpAgQuote SHAG", 1},     {"onRecvRtnFpFixingPrice SHAG", 1}};
  EXPECT_EQ(told, once) << "each session as it stands once, at the login";
}

// A declaration in the market declaration is told to its customer's links
// and raises the quote every link hears; a cut of more than was declared,
// a declaration of another session and one outside a declaration phase
// are refused and change nothing; the cancel-all takes the side's
// declarations back.
TEST_F(FixingMarket, DeclarationsAreToldToTheirCustomerAndMoveTheQuote) {
  if (!StartMarket(-5)) GTEST_SKIP() << "the sessions would cross midnight";
  const int mine = Link("demo01"), other = Link("demo02");
  for (int fd : {mine, other}) ASSERT_EQ(Await(fd, "RspLogin")["RspCode"], "0000");

  const struct {
    Pairs pairs;
    const char* code;
  } refused[] = {
      {Declaration("SHAU", "s", 3, "2"), "99999910"},  // nothing to cut
      {Declaration("T1", "b", 1, "1"), "99999908"},    // T1 is opening
      {[&] {
         Pairs p = Declaration("SHAU", "b", 1, "1");
         p["game_id"] = "G02";
         return p;
       }(),
       "99999909"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.pairs.at("prod_code") + " " + c.code);
    Reply r = Ask(c.pairs.at("bs") == "b" ? "4401" : "4402", "demo01", c.pairs);
    EXPECT_EQ(r.code, c.code) << r.pairs["rsp_msg"];
    EXPECT_EQ(r.pairs.count("order_no"), 0u);
  }

  Reply r = Ask("4401", "demo01", Declaration("SHAU", "b", 5, "1"));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  Pairs order = Await(mine, "onRecvRtnFpOrder");
  EXPECT_EQ(order["order_no"], r.pairs["order_no"]);
  EXPECT_EQ(order["local_order_no"], r.pairs["local_order_no"]);
  EXPECT_EQ(order["game_id"], "G01");
  EXPECT_EQ(order["round_id"], "1");
  EXPECT_EQ(order["amount"], "5");
  // No member reported for gold: the round's price is the last settlement
  // price, the gold deferred contract's close, inside the market's limits.
  EXPECT_EQ(order["price"], "598.50");
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments())
    if (inst.variety == "Au") {
      SCOPED_TRACE(inst.id);
      EXPECT_GE(std::stod(order["price"]), inst.lower);
      EXPECT_LE(std::stod(order["price"]), inst.upper);
    }
  EXPECT_EQ(order["entr_phase"], "1");
  for (int fd : {mine, other}) {
    Pairs quote = Await(
        fd, "onRecvRtnFpQuote", [](Pairs& p) { return p["bid_lot"] == "35"; }, 5000);
    EXPECT_EQ(quote["MrDiffAmount"], "25");
  }
  EXPECT_EQ(Await(mine, "onRecvRtnFpDeclStat")["mr_bid_lot"], "35");
  // A cut within what was declared.
  ASSERT_EQ(Ask("4401", "demo01", Declaration("SHAU", "b", 2, "2")).code, "00000000");
  EXPECT_EQ(Await(
                other, "onRecvRtnFpQuote", [](Pairs& p) { return p["bid_lot"] == "33"; }, 5000)["ask_lot"],
            "10");

  // Silver: the order and, after the cancel-all, the same order withdrawn
  // and the phase's rows taken away.
  r = Ask("4402", "demo01", Declaration("SHAG", "s", 4, "1"));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  EXPECT_EQ(Await(mine, "onRecvRtnFpAgOrder")["amount"], "4");
  EXPECT_EQ(Await(
                other, "onRecvRtnFpAgQuote", [](Pairs& p) { return p["mr_ask_lot"] == "24"; }, 5000)["mr_bid_lot"],
            "12");
  EXPECT_EQ(Await(
                other, "onRecvRtnFpFixingPrice", [](Pairs& p) { return p["prod_code"] == "SHAG"; }, 5000)["base_price"],
            "7450");
  ASSERT_EQ(Ask("4405", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"prod_code", "SHAG"}, {"bs", "s"}}).code,
            "00000000");
  Pairs withdrawn = Await(mine, "onRecvRtnFpAgOrder");
  EXPECT_EQ(withdrawn["order_no"], r.pairs["order_no"]);
  EXPECT_EQ(withdrawn["cancel_type"], "3");
  EXPECT_EQ(Await(mine, "onRecvRtnFpAgOrderRemovedByPhase")["entr_phase"], "1");
  EXPECT_EQ(Await(
                other, "onRecvRtnFpAgQuote", [](Pairs& p) { return p["mr_ask_lot"] == "20"; }, 5000)["price"],
            "7450");

  // Gold: the buy side's declarations go, the sell side has none.
  ASSERT_EQ(Ask("4405", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"prod_code", "SHAU"}, {"bs", "b"}}).code,
            "00000000");
  EXPECT_EQ(Await(mine, "onRecvRtnFpOrderRemovedBySide")["bs"], "b");
  EXPECT_EQ(Await(mine, "onRecvRtnFpOrderRemovedByPhase")["prod_code"], "SHAU");
  EXPECT_EQ(Await(
                other, "onRecvRtnFpQuote", [](Pairs& p) { return p["bid_lot"] == "30"; }, 5000)["bid_lot"],
            "30");

  // demo02's link heard none of demo01's declarations.
  const std::string log = ReadFile(dir_ / "req.log");
  for (const char* api : {"onRecvRtnFpOrder#", "onRecvRtnFpAgOrder#", "RemovedBy"})
    EXPECT_EQ(Grep(log, api).find("user=*"), std::string::npos) << Grep(log, api);
  EXPECT_EQ(CountLines(log, "BPUSH user=demo01 body=#ApiName=onRecvRtnFpOrder#"), 2);
}

// A new link of the customer (a new login) hears, after the sessions as they
// stand, its own declarations of the running sessions: the gold ones still
// standing (a withdrawn side is gone from its list), the silver ones with
// their withdrawal; another customer's link hears none of them.
TEST_F(FixingMarket, ANewLinkOfTheCustomerHearsItsDeclarationsOfTheRunningSessions) {
  if (!StartMarket(-5)) GTEST_SKIP() << "the sessions would cross midnight";
  Reply bought = Ask("4401", "demo01", Declaration("SHAU", "b", 5, "1"));
  ASSERT_EQ(bought.code, "00000000") << bought.pairs["rsp_msg"];
  ASSERT_EQ(Ask("4402", "demo01", Declaration("SHAU", "s", 3, "1")).code, "00000000");
  ASSERT_EQ(Ask("4405", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"prod_code", "SHAU"}, {"bs", "s"}}).code,
            "00000000");
  Reply sold = Ask("4402", "demo01", Declaration("SHAG", "s", 4, "1"));
  ASSERT_EQ(sold.code, "00000000") << sold.pairs["rsp_msg"];
  ASSERT_EQ(Ask("4405", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"prod_code", "SHAG"}, {"bs", "s"}}).code,
            "00000000");

  // The customer's risk degree comes last at a login.
  std::vector<Pairs> mine, others;
  const int fd = Link("demo01"), other = Link("demo02");
  ASSERT_EQ(Await(fd, "onCustRiskDegreeChange", {}, 10000, &mine)["ApiName"], "onCustRiskDegreeChange");
  ASSERT_EQ(Await(other, "onCustRiskDegreeChange", {}, 10000, &others)["ApiName"], "onCustRiskDegreeChange");
  std::vector<Pairs> gold, silver;
  for (Pairs& p : mine) {
    if (p["ApiName"] == "onRecvRtnFpOrder") gold.push_back(p);
    if (p["ApiName"] == "onRecvRtnFpAgOrder") silver.push_back(p);
  }
  ASSERT_EQ(gold.size(), 1u) << "the withdrawn sell is not told again";
  EXPECT_EQ(gold[0]["order_no"], bought.pairs["order_no"]);
  EXPECT_EQ(gold[0]["bs"], "b");
  EXPECT_EQ(gold[0]["amount"], "5");
  EXPECT_EQ(gold[0]["game_id"], "G01");
  EXPECT_EQ(gold[0]["entr_phase"], "1");
  ASSERT_EQ(silver.size(), 1u);
  EXPECT_EQ(silver[0]["order_no"], sold.pairs["order_no"]);
  EXPECT_EQ(silver[0]["cancel_type"], "3");
  EXPECT_EQ(silver[0]["game_id"], "S01");
  for (Pairs& p : others)
    EXPECT_TRUE(p["ApiName"] != "onRecvRtnFpOrder" && p["ApiName"] != "onRecvRtnFpAgOrder") << p["order_no"];
}

}  // namespace
