// tradesrv as an exchange: the login checks, orders that match the
// simulated book (wholly or partly) with their broadcasts, cancellations,
// the customers' funds, positions and storage, and what one customer sees
// of another's.
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>

#include <gtest/gtest.h>

#include "sim/market/market.h"
#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

using Pairs = std::map<std::string, std::string>;

// A one-minute section half a day from now: the market is closed.
std::string ClosedSections() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const int from = (tm.tm_hour * 60 + tm.tm_min + 720) % 1440, to = (from + 1) % 1440;
  char closed[16];
  std::snprintf(closed, sizeof closed, "%02d%02d-%02d%02d", from / 60, from % 60, to / 60, to % 60);
  return closed;
}

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A market that stays still during a test (one step in 100 s) and is
    // open all day.
    ASSERT_TRUE(srv_.Start(
        {"--log", dir_ / "req.log", "--exchange", "--seed", "42", "--tick-rate", "0.01", "--sections", "0000-2400"}));
  }
  void TearDown() override {
    for (int fd : links_) ::close(fd);
  }
  Reply Ask(const std::string& code, const std::string& user, const Pairs& pairs) {
    Reply r;
    int fd = Dial(srv_.port());
    EXPECT_GE(fd, 0);
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq_), user, pairs)) && ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  }
  // The customer's broadcast link; the quotes it is sent at login go to
  // *quotes, the delivery quotes of the deferred instruments to
  // *deliveries, the customer's risk degree that ends them (after the
  // instruments' trading states) to *risk.
  int Link(const std::string& user, std::map<std::string, Pairs>* quotes = nullptr, Pairs* risk = nullptr,
           std::map<std::string, Pairs>* deliveries = nullptr) {
    int fd = Dial(srv_.port());
    SendAll(fd, PairFrame("#again_flag=0#user_id=" + user + "#user_key=1#user_type=2#"));
    std::string f;
    EXPECT_TRUE(ReadFrame(fd, 3000, &f));
    EXPECT_EQ(FramePairs(f)["RspCode"], "0000");
    // The market's instruments and the quote-driven market's one.
    const std::size_t n = simmarket::DemoInstruments().size() + 1;
    std::size_t deferred = 0, delivered = 0;
    for (const simmarket::Instrument& inst : simmarket::DemoInstruments()) deferred += inst.marketId == "02";
    std::size_t trading = 0, fixing = 0, vanes = 0;
    // and the two fixing-price instruments' states (with what their
    // sessions have told by this time of day: reference prices, quotes,
    // statistics and fixing prices), the position
    // statistics of the deferred instruments and the quote-driven one, and
    // the customer's risk degree.
    for (std::size_t others = 0; others < 2 * n + deferred + deferred + 1 + 1;) {
      if (!ReadFrame(fd, 3000, &f)) {
        ADD_FAILURE() << "the market at login ends after " << others << " broadcasts";
        break;
      }
      Pairs q = FramePairs(f);
      if (q["ApiName"].rfind("onRecvRtnFp", 0) == 0) {
        fixing += q["ApiName"] == "onRecvRtnFpInstState" || q["ApiName"] == "onRecvRtnFpAgInstState";
        continue;
      }
      ++others;
      if (q["ApiName"] == "onWindVane") {
        ++vanes;
        continue;
      }
      if (q["ApiName"] == "onRecvDeferDeliveryQuotation") {
        ++delivered;
        if (deliveries) (*deliveries)[q["instID"]] = q;
        continue;
      }
      if (quotes && q["ApiName"].find("Quotation") != std::string::npos) (*quotes)[q["instID"]] = q;
      if (q["ApiName"].find("InstStateUpdate") != std::string::npos && q["tradeState"] == simmarket::kStateTrading)
        ++trading;
      if (risk && q["ApiName"] == "onCustRiskDegreeChange") *risk = q;
    }
    // The market is open all day.
    EXPECT_EQ(trading, n) << "the instruments' states at login";
    EXPECT_EQ(delivered, deferred) << "the delivery quotes at login";
    EXPECT_EQ(fixing, 2u) << "the fixing-price states at login";
    EXPECT_EQ(vanes, deferred + 1) << "the position statistics at login";
    links_.push_back(fd);
    return fd;
  }
  // The broadcasts a link is sent until one with `api` arrives.
  std::vector<Pairs> ReadUntil(int fd, const std::string& api) {
    std::vector<Pairs> got;
    std::string f;
    while (ReadFrame(fd, 3000, &f)) {
      got.push_back(FramePairs(f));
      if (got.back()["ApiName"] == api) break;
    }
    return got;
  }
  Pairs Order(const std::string& code, const std::string& bs, const std::string& offset, const std::string& price,
              int amount, const std::string& inst = "Au(T+D)") {
    return {{"acct_no", "demo01"},   {"prod_code", inst},   {"bs", bs},
            {"offset_flag", offset}, {"entr_price", price}, {"entr_amount", std::to_string(amount)}};
  }
  TempDir dir_;
  Server srv_;
  std::vector<int> links_;
  int seq_ = 0;
};

TEST_F(ExchangeTest, LoginChecksThePasswordDigestAndTheVerificationCode) {
  const struct {
    const char* user;
    const char* password;
    const char* code;
    const char* result;
  } cases[] = {
      {"demo01", "demo1234", "8341", "00000000"}, {"demo01", "wrong", "8341", "HJ100101"},
      {"demo01", "demo1234", "1111", "HJ100102"}, {"nobody", "demo1234", "8341", "HJ100101"},
      {"demo02", "demo5678", "8341", "00000000"}, {"demo02", "demo1234", "8341", "HJ100101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + c.code);
    Reply r =
        Ask("8006", c.user,
            {{"user_id", c.user}, {"user_pwd", Md5(c.password)}, {"validate_no", "DEMO1"}, {"validate_code", c.code}});
    EXPECT_EQ(r.code, c.result);
    if (r.code != "00000000") {
      EXPECT_FALSE(r.pairs["rsp_msg"].empty());
    }
  }
  // The login itself checks the digest again.
  EXPECT_EQ(Ask("8001", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("x")}}).code, "HJ100101");
  EXPECT_EQ(Ask("8001", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("demo1234")}}).code, "00000000");
}

// A password change (2022, digests) checks each old password it names
// before either changes; the next login takes the new login password, and
// the old one no more. The fund password starts as fund1357.
TEST_F(ExchangeTest, APasswordChangeChecksTheOldPasswordsAndTheNextLoginTakesTheNewOne) {
  const auto change = [&](const std::string& user, const Pairs& digests) {
    Pairs req = {{"oper_flag", "1"}, {"acct_no", user}};
    for (const auto& kv : digests) req[kv.first] = kv.second;
    return Ask("2022", user, req).code;
  };
  const struct {
    Pairs digests;
    const char* code;
  } refusals[] = {
      {{}, "HJ202201"},
      {{{"old_exch_pwd", Md5("wrong")}, {"exch_pwd", Md5("gold2580")}}, "HJ202201"},
      {{{"old_exch_pwd", Md5("demo1234")}, {"exch_pwd", "gold2580"}}, "HJ202201"},
      // a good login change beside a wrong old fund password changes nothing
      {{{"old_exch_pwd", Md5("demo1234")},
        {"exch_pwd", Md5("gold2580")},
        {"old_fund_pwd", Md5("wrong")},
        {"fund_pwd", Md5("fund9731")}},
       "HJ202201"},
  };
  for (const auto& r : refusals) EXPECT_EQ(change("demo01", r.digests), r.code);
  EXPECT_EQ(Ask("8001", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("demo1234")}}).code, "00000000");
  EXPECT_EQ(Ask("2022", "", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"exch_pwd", Md5("x")}}).code, "HJ100103");
  EXPECT_EQ(change("demo02", {{"old_exch_pwd", Md5("demo1234")}, {"exch_pwd", Md5("x")}}), "HJ202201");

  EXPECT_EQ(change("demo01", {{"old_exch_pwd", Md5("demo1234")},
                              {"exch_pwd", Md5("gold2580")},
                              {"old_fund_pwd", Md5("fund1357")},
                              {"fund_pwd", Md5("fund9731")}}),
            "00000000");
  EXPECT_EQ(
      Ask("8006", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("demo1234")}, {"validate_code", "8341"}}).code,
      "HJ100101");
  EXPECT_EQ(
      Ask("8006", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("gold2580")}, {"validate_code", "8341"}}).code,
      "00000000");
  EXPECT_EQ(Ask("8001", "demo01", {{"user_id", "demo01"}, {"user_pwd", Md5("gold2580")}}).code, "00000000");
  // The fund password alone, from its new value; demo02 kept its own.
  EXPECT_EQ(change("demo01", {{"old_fund_pwd", Md5("fund1357")}, {"fund_pwd", Md5("x")}}), "HJ202201");
  EXPECT_EQ(change("demo01", {{"old_fund_pwd", Md5("fund9731")}, {"fund_pwd", Md5("fund2468")}}), "00000000");
  EXPECT_EQ(Ask("8001", "demo02", {{"user_id", "demo02"}, {"user_pwd", Md5("demo5678")}}).code, "00000000");
}

// Transfers between the bank and the account (3101): the fund password's
// digest and the SMS code (the verification picture's, K003 sends it)
// checked, a withdrawal within the usable funds; the balance moves and
// the day's flow lists them.
TEST_F(ExchangeTest, DepositsAndWithdrawalsMoveTheBalanceAndAreListedInTheDaysFlow) {
  EXPECT_EQ(Ask("K003", "demo01", {{"oper_flag", "2"}, {"acct_no", "1000000001"}}).code, "00000000");
  const Pairs deposit = {{"oper_flag", "3"},     {"acct_no", "demo01"},         {"access_way", "1"},
                         {"exch_bal", "1000.5"}, {"fund_pwd", Md5("fund1357")}, {"dy_password", "8341"}};
  const struct {
    const char* key;
    std::string value;
  } refusals[] = {{"access_way", "3"}, {"exch_bal", "0"},          {"exch_bal", "-5"},
                  {"exch_bal", "x"},   {"fund_pwd", Md5("wrong")}, {"dy_password", "1111"}};
  for (const auto& refusal : refusals) {
    Pairs bad = deposit;
    bad[refusal.key] = refusal.value;
    EXPECT_EQ(Ask("3101", "demo01", bad).code, "HJ310101") << refusal.key << "=" << refusal.value;
  }
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "bal"), "500000.00") << "nothing moved";
  Reply r = Ask("3101", "demo01", deposit);
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "bal"), "501000.50");
  // A withdrawal without an SMS code, beyond the usable funds and within them.
  Pairs withdrawal = deposit;
  withdrawal["access_way"] = "2";
  withdrawal["dy_password"] = "";
  withdrawal["exch_bal"] = "999999";
  EXPECT_EQ(Ask("3101", "demo01", withdrawal).code, "HJ310101");
  withdrawal["exch_bal"] = "200";
  EXPECT_EQ(Ask("3101", "demo01", withdrawal).code, "00000000");
  EXPECT_EQ(Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_fund", "1"}}).pairs["f_curr_bal"], "500800.50");
  const std::string cell = "\xA1\xA6";
  const std::string flow = Ask("3101", "demo01", {{"oper_flag", "5"}, {"acct_no", "demo01"}}).pairs["htm_result"];
  EXPECT_NE(flow.find(r.pairs["serial_no"] + cell), std::string::npos) << flow;
  EXPECT_NE(flow.find(cell + "1" + cell + "1000.50" + cell), std::string::npos) << flow;
  EXPECT_NE(flow.find(cell + "2" + cell + "200.00" + cell), std::string::npos) << flow;
  EXPECT_EQ(Ask("3101", "demo02", {{"oper_flag", "5"}, {"acct_no", "demo02"}}).pairs["htm_result"].find("1000.50"),
            std::string::npos);
  EXPECT_EQ(Ask("3101", "demo02", deposit).code, "HJ400101") << "demo01's account";
}

// The customer's profit and loss, asked with the funds: demo01's two lots
// of Au(T+D), held at the last settlement price, and one bought at the ask,
// at the last price, which that match set.
TEST_F(ExchangeTest, TheFundsQueryAnswersTheProfitAndLossAtTheLastPrice) {
  std::map<std::string, Pairs> quotes;
  Link("demo01", &quotes);
  const double last = std::atof(quotes["Au(T+D)"]["last"].c_str());
  const std::string ask = quotes["Au(T+D)"]["ask1"];
  ASSERT_GT(last, 0);
  ASSERT_GT(std::atof(ask.c_str()), last);
  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", ask, 1)).code, "00000000");
  Reply info = Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_fund", "1"}, {"qry_surplus", "1"}});
  ASSERT_EQ(info.pairs.count("r_surplus"), 1u);
  // The match is the last price now: the lot bought gains nothing yet.
  EXPECT_NEAR(std::atof(info.pairs["r_surplus"].c_str()), (std::atof(ask.c_str()) - 598.50) * 2 * 1000, 0.006);
  EXPECT_EQ(Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_fund", "1"}}).pairs.count("r_surplus"), 0u);
  EXPECT_EQ(Ask("1020", "demo02", {{"acct_no", "demo02"}, {"qry_surplus", "1"}}).pairs["r_surplus"], "0.00")
      << "demo02 holds no position";
}

TEST_F(ExchangeTest, AnOrderAtTheAskMatchesAndMovesFundsAndPosition) {
  std::map<std::string, Pairs> quotes;
  Pairs risk;
  const int mine = Link("demo01", &quotes, &risk);
  // Two lots' margin (10 % of 598.50 a gram) of the 500,000.00.
  EXPECT_EQ(risk["AcctNos"], "demo01");
  EXPECT_EQ(risk["risk_degree1"], "0.2394");
  EXPECT_EQ(risk["risk_grade"], "11");
  const int other = Link("demo02", nullptr, &risk);
  EXPECT_EQ(risk["AcctNos"], "demo02");
  EXPECT_EQ(risk["risk_degree1"], "0.0000");
  const std::string before = srv_.Cmd("state demo01");
  EXPECT_EQ(Field(before, "posi"), "Au(T+D):2/0") << before;
  const std::string ask = quotes["Au(T+D)"]["ask1"];
  ASSERT_FALSE(ask.empty());

  Reply r = Ask("4041", "demo01", Order("4041", "b", "0", ask, 1));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  const std::string local = r.pairs["local_order_no"];
  // The next-to-last digit of an ordinary order's number is no failure (2)
  // and no forced close (8).
  ASSERT_GE(local.size(), 2u);
  EXPECT_NE(local[local.size() - 2], '2');
  EXPECT_NE(local[local.size() - 2], '8');

  std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferMatch");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0]["ApiName"], "onRecvRtnDeferOrder");
  EXPECT_EQ(got[0]["status"], "o");
  EXPECT_EQ(got[0]["localOrderNo"], local);
  Pairs match = got.back();
  EXPECT_EQ(match["localOrderNo"], local);
  EXPECT_EQ(match["orderNo"], got[0]["orderNo"]);
  EXPECT_EQ(match["price"], ask);
  EXPECT_EQ(match["volume"], "1");
  EXPECT_EQ(match["offsetFlag"], "0");
  got = ReadUntil(mine, "onRecvRtnDeferOrder");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["status"], "c");
  EXPECT_EQ(got.back()["remainAmount"], "0");
  // The new lot's margin raises the risk degree, as the query reckons it.
  got = ReadUntil(mine, "onCustRiskDegreeChange");
  ASSERT_FALSE(got.empty());
  risk = got.back();
  EXPECT_EQ(risk["ApiName"], "onCustRiskDegreeChange");

  const std::string after = srv_.Cmd("state demo01");
  EXPECT_EQ(Field(after, "posi"), "Au(T+D):3/0") << after;
  EXPECT_EQ(Field(after, "matches"), "1");
  EXPECT_EQ(Field(after, "froz"), "0.00");
  // The fee of 0.04 % of the turnover is paid from the balance, and the new
  // lot's margin (10 %) is held.
  const double turnover = std::atof(ask.c_str()) * 1000;
  EXPECT_NEAR(std::atof(Field(after, "bal").c_str()), 500000 - turnover * 0.0004, 0.011);
  EXPECT_NEAR(std::atof(Field(before, "can_use").c_str()) - std::atof(Field(after, "can_use").c_str()),
              turnover * 0.1 + turnover * 0.0004, 0.02);
  // The query of the funds and positions answers the same.
  Reply info = Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_fund", "1"}, {"qry_defer", "1"}});
  EXPECT_EQ(info.pairs["f_can_use_bal"], Field(after, "can_use"));
  EXPECT_NE(info.pairs["htm_td_info"].find("Au(T+D)"), std::string::npos);
  // The day's matches page as the orders do, with the match's own values.
  {
    const std::string item = "\xA3\xFC", end = "\xA1\xC4";
    Reply flow = Ask("6002", "demo01",
                     {{"query_id", "AcctMatchFlow"},
                      {"paginal_num", "10"},
                      {"curr_page", "1"},
                      {"alm_view_field", "match_no" + end + "local_order_no" + end + "prod_code" + end + "match_price" +
                                             end + "match_amount" + end + "exch_code" + end + "offset_flag" + end}});
    ASSERT_EQ(flow.code, "00000000") << flow.pairs["rsp_msg"];
    EXPECT_EQ(flow.pairs["page_count"], "1");
    EXPECT_EQ(flow.pairs["alm_result"], match["matchNo"] + item + local + item + "Au(T+D)" + item + ask + item + "1" +
                                            item + "4041" + item + "0" + item + end);
  }
  // Of the three long lots, the one bought now is today's.
  EXPECT_NE(info.pairs["htm_td_info"].find("Au(T+D)ˇ3ˇ0ˇ3ˇ0ˇ1ˇ0ˇ"), std::string::npos) << info.pairs["htm_td_info"];
  // Its last cell the instrument's last settlement price.
  EXPECT_NE(info.pairs["htm_td_info"].find("ˇ598.50ˇ｜∧"), std::string::npos) << info.pairs["htm_td_info"];
  EXPECT_EQ(info.pairs.count("f_curr_bal"), 1u);
  EXPECT_EQ(info.pairs.count("c_cust_abbr"), 0u) << "groups the request does not ask for stay out";
  EXPECT_NEAR(std::atof(risk["risk_degree1"].c_str()),
              std::atof(info.pairs["f_posi_margin"].c_str()) / std::atof(info.pairs["f_curr_bal"].c_str()), 0.00005);
  EXPECT_GT(std::atof(risk["risk_degree1"].c_str()), 0.2394);

  // demo02's link heard the quotes and the customers' position statistics
  // only, none of demo01's orders or matches: after the match the long
  // side of Au(T+D) holds demo01's three lots, at their average price.
  std::string f;
  Pairs vane;
  while (ReadFrame(other, 300, &f)) {
    const Pairs pairs = FramePairs(f);
    if (pairs.at("ApiName") == "onWindVane" && pairs.at("prod_code") == "Au(T+D)") vane = pairs;
    else EXPECT_NE(pairs.at("ApiName").find("Quotation"), std::string::npos) << f;
  }
  EXPECT_EQ(vane["moreStorPer"], "50.00");
  EXPECT_EQ(vane["nullStorPer"], "0.00");
  EXPECT_EQ(vane["lookPer"], "50.00");
  EXPECT_EQ(vane["haveMoreStorPer"], "100.00");
  EXPECT_NEAR(std::atof(vane["openMoreStorAvg"].c_str()), (598.50 * 2 + std::atof(ask.c_str())) / 3, 0.006);
  EXPECT_EQ(Field(srv_.Cmd("state demo02"), "orders"), "0");
  // Nor can demo02's session act or look for demo01's account.
  EXPECT_NE(Ask("1020", "demo02", {{"acct_no", "demo01"}, {"qry_fund", "1"}}).code, "00000000");
  EXPECT_NE(Ask("4041", "demo02", Order("4041", "b", "0", ask, 1)).code, "00000000");
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "orders"), "1");

  // Closing two lots at a limit far below the bid closes the lots held
  // since before today first: the one left is today's.
  r = Ask("4043", "demo01", Order("4043", "s", "1", "540.00", 2));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  got = ReadUntil(mine, "onRecvRtnDeferMatch");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["volume"], "2");
  info = Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_defer", "1"}});
  EXPECT_NE(info.pairs["htm_td_info"].find("Au(T+D)ˇ1ˇ0ˇ1ˇ0ˇ1ˇ0ˇ"), std::string::npos) << info.pairs["htm_td_info"];
}

// An order whose answer is lost on the way back (the connection closed
// after the request was taken) stands at the exchange all the same, and its
// customer's link hears of it and of its match.
TEST_F(ExchangeTest, AnOrderWhoseAnswerIsLostIsStillBroadcast) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo01", &quotes);
  const std::string ask = quotes["Au(T+D)"]["ask1"];
  ASSERT_FALSE(ask.empty());
  ASSERT_EQ(srv_.Cmd("fault close code=4041 n=1"), "OK fault close");
  int fd = Dial(srv_.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, TradeRequest("4041", std::to_string(++seq_), "demo01", Order("4041", "b", "0", ask, 1))));
  bool closed = false;
  EXPECT_EQ(ReadUntilClose(fd, 5000, &closed), "");
  EXPECT_TRUE(closed);
  ::close(fd);
  std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferMatch");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0]["ApiName"], "onRecvRtnDeferOrder");
  EXPECT_EQ(got.back()["ApiName"], "onRecvRtnDeferMatch");
  EXPECT_EQ(got.back()["localOrderNo"], got[0]["localOrderNo"]);
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "matches"), "1");
}

// Silver is priced by the kilogram while its lots count grams: a lot of
// Ag(T+D) at the ask holds 10 % of the price of one kilogram and pays 0.04 %
// of it, its match's turnover is that price, and closing it again settles
// the difference of the prices per kilogram.
TEST_F(ExchangeTest, SilverIsReckonedByTheKilogram) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo02", &quotes);
  const std::string before = srv_.Cmd("state demo02");
  const std::string ask = quotes["Ag(T+D)"]["ask1"];
  ASSERT_FALSE(ask.empty());
  Pairs order = Order("4041", "b", "0", ask, 1, "Ag(T+D)");
  order["acct_no"] = "demo02";
  Reply r = Ask("4041", "demo02", order);
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  ASSERT_FALSE(ReadUntil(mine, "onRecvRtnDeferMatch").empty());
  const std::string after = srv_.Cmd("state demo02");
  EXPECT_EQ(Field(after, "posi"), "Ag(T+D):1/0") << after;
  const double turnover = std::atof(ask.c_str());
  EXPECT_NEAR(std::atof(Field(after, "fee").c_str()), turnover * 0.0004, 0.011) << after;
  EXPECT_NEAR(std::atof(Field(before, "can_use").c_str()) - std::atof(Field(after, "can_use").c_str()),
              turnover * 0.1 + turnover * 0.0004, 0.02)
      << after;
  const std::string end = "\xA1\xC4";
  Reply flow = Ask("6002", "demo02",
                   {{"acct_no", "demo02"},
                    {"query_id", "AcctMatchFlow"},
                    {"paginal_num", "10"},
                    {"curr_page", "1"},
                    {"alm_view_field", "exch_bal" + end}});
  ASSERT_EQ(flow.code, "00000000") << flow.pairs["rsp_msg"];
  EXPECT_NEAR(std::atof(flow.pairs["alm_result"].c_str()), turnover, 0.005) << flow.pairs["alm_result"];

  // Closed at the bid or better: the balance moves by the fees and the
  // difference of the two prices of one kilogram.
  const std::string bid = quotes["Ag(T+D)"]["bid1"];
  order = Order("4043", "s", "1", bid, 1, "Ag(T+D)");
  order["acct_no"] = "demo02";
  ASSERT_EQ(Ask("4043", "demo02", order).code, "00000000");
  const std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferMatch");
  ASSERT_FALSE(got.empty());
  const double sold = std::atof(got.back().at("price").c_str());
  const std::string closed = srv_.Cmd("state demo02");
  const double fees = std::atof(Field(closed, "fee").c_str());
  EXPECT_NEAR(std::atof(Field(closed, "bal").c_str()), std::atof(Field(before, "bal").c_str()) - fees + sold - turnover,
              0.011)
      << closed;
}

// Outside the trading sections an order is refused with its reason and
// holds nothing. The deferred instruments take delivery applications in
// their window only, where opens and closes are still taken, and middle
// applications in theirs; once the sections open again the same order is
// placed.
TEST_F(ExchangeTest, EachStateTakesItsOwnOrdersAndApplications) {
  const std::string closed = ClosedSections();
  ASSERT_EQ(srv_.Cmd("sections " + closed), "OK sections " + closed);
  const struct {
    const char* delivery;  // the windows of the applications
    const char* middle;
    const char* takes;  // the codes taken of 4041 4043 4011 4045 4047
  } states[] = {
      {closed.c_str(), closed.c_str(), ""},
      {"0000-2400", closed.c_str(), "4041 4043 4045"},
      {closed.c_str(), "0000-2400", "4047"},
  };
  for (const auto& st : states) {
    ASSERT_EQ(srv_.Cmd(std::string("delivery ") + st.delivery), std::string("OK delivery ") + st.delivery);
    ASSERT_EQ(srv_.Cmd(std::string("middle ") + st.middle), std::string("OK middle ") + st.middle);
    for (const char* code : {"4041", "4043", "4011", "4045", "4047"}) {
      SCOPED_TRACE(std::string(code) + " taking " + st.takes);
      const std::string c = code;
      const bool spot = c == "4011", application = c >= "4045";
      const std::string before = srv_.Cmd("state demo01");
      Reply r = Ask(code, "demo01",
                    Order(code, c == "4043" ? "s" : "b",
                          application   ? ""
                          : c == "4043" ? "1"
                                        : "0",
                          application   ? "0"
                          : spot        ? "598.80"
                          : c == "4043" ? "660.00"
                                        : "540.00",
                          1, spot ? "Au99.99" : "Au(T+D)"));
      if (std::string(st.takes).find(code) != std::string::npos) {
        EXPECT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
        ASSERT_EQ(Ask("4061", "demo01", {{"acct_no", "demo01"}, {"cancel_order_no", r.pairs["order_no"]}}).code,
                  "00000000");
        continue;
      }
      EXPECT_EQ(r.code, "HJ400101");
      const char* reason = c == "4045" ? "不在交收申报时段" : c == "4047" ? "不在中立仓申报时段" : "不在交易时段";
      EXPECT_NE(r.pairs["rsp_msg"].find(reason), std::string::npos) << r.pairs["rsp_msg"];
      EXPECT_EQ(r.pairs.count("order_no"), 0u);
      EXPECT_EQ(srv_.Cmd("state demo01"), before);
    }
  }
  ASSERT_EQ(srv_.Cmd("sections 0000-2400"), "OK sections 0000-2400");
  EXPECT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", "540.00", 1)).code, "00000000");
  EXPECT_EQ(Ask("4045", "demo01", Order("4045", "b", "", "0", 1)).code, "HJ400101") << "no application while trading";
  EXPECT_EQ(srv_.Cmd("delivery 25:00").substr(0, 3), "ERR");
}

TEST_F(ExchangeTest, PartialMatchesCancellationsAndRefusals) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo01", &quotes);
  // The mini contract (100 g a lot), so that the funds hold the order.
  const std::string ask = quotes["mAu(T+D)"]["ask1"];
  const int lots = std::atoi(quotes["mAu(T+D)"]["askLot1"].c_str());
  ASSERT_GT(lots, 0);
  // More than the ask holds: part of it matches, the rest works on.
  Reply r = Ask("4041", "demo01", Order("4041", "b", "0", ask, lots + 3, "mAu(T+D)"));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferMatch");
  EXPECT_EQ(got.back()["volume"], std::to_string(lots));
  got = ReadUntil(mine, "onRecvRtnDeferOrder");
  EXPECT_EQ(got.back()["status"], "p");
  EXPECT_EQ(got.back()["remainAmount"], "3");
  const std::string orderNo = got.back()["orderNo"];
  std::string state = srv_.Cmd("state demo01");
  EXPECT_EQ(Field(state, "working"), "1");
  EXPECT_NE(Field(state, "froz"), "0.00");

  // Another customer cannot cancel it; its owner can, once.
  EXPECT_NE(Ask("4061", "demo02", {{"acct_no", "demo02"}, {"cancel_order_no", orderNo}}).code, "00000000");
  EXPECT_EQ(Ask("4061", "demo01", {{"acct_no", "demo01"}, {"cancel_order_no", orderNo}}).code, "00000000");
  got = ReadUntil(mine, "onRecvRtnDeferOrderCancel");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["status"], "d");
  EXPECT_EQ(got.back()["orderNo"], orderNo);
  EXPECT_NE(Ask("4061", "demo01", {{"acct_no", "demo01"}, {"cancel_order_no", orderNo}}).code, "00000000");
  state = srv_.Cmd("state demo01");
  EXPECT_EQ(Field(state, "froz"), "0.00") << "the cancelled rest keeps no margin";
  EXPECT_EQ(Field(state, "posi"), "Au(T+D):2/0,mAu(T+D):" + std::to_string(lots) + "/0");

  // A buy at the lower limit does not cross and works; closing more than
  // held, a price off the tick or beyond the limits, too much money and a
  // spot sell beyond the storage are refused and change nothing.
  EXPECT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", "540.00", 1)).code, "00000000");
  got = ReadUntil(mine, "onRecvRtnDeferOrder");
  EXPECT_EQ(got.back()["status"], "o");
  const struct {
    const char* code;
    const char* bs;
    const char* offset;
    const char* price;
    int amount;
    const char* inst;
  } refused[] = {
      {"4043", "s", "1", "600.00", 100, "Au(T+D)"}, {"4041", "b", "0", "600.005", 1, "Au(T+D)"},
      {"4041", "b", "0", "700.00", 1, "Au(T+D)"},   {"4041", "b", "0", "600.00", 5000, "Au(T+D)"},
      {"4012", "s", "", "600.00", 3, "Au99.99"},    {"4041", "b", "0", "600.00", 1, "Au99.99"},
      {"4041", "b", "0", "600.00", 0, "Au(T+D)"},   {"4041", "b", "0", "600.00", 1, "Xx(T+D)"},
  };
  const std::string held = srv_.Cmd("state demo01");
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.code) + " " + c.price + " " + std::to_string(c.amount) + " " + c.inst);
    Reply no = Ask(c.code, "demo01", Order(c.code, c.bs, c.offset, c.price, c.amount, c.inst));
    EXPECT_NE(no.code, "00000000");
    EXPECT_FALSE(no.pairs["rsp_msg"].empty());
  }
  EXPECT_EQ(srv_.Cmd("state demo01"), held);
  // A close of what is held works; its lots are no longer free to close.
  EXPECT_EQ(Ask("4043", "demo01", Order("4043", "s", "1", "660.00", 2)).code, "00000000");
  EXPECT_NE(Ask("4043", "demo01", Order("4043", "s", "1", "660.00", 1)).code, "00000000");
}

// A quote carries the book's ten levels a side, a tick apart outward from
// the bid and the ask, and the ask's first level is what a buy matches at.
TEST_F(ExchangeTest, QuotesCarryTheBooksDepth) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo01", &quotes);
  ASSERT_EQ(quotes.size(), simmarket::DemoInstruments().size() + 1);
  // The quote-driven instrument: the dealer's quote a spread outside the
  // best prices of the spot instrument it follows, one level, fixed lots.
  Pairs& quoted = quotes["Au100g"];
  Pairs& followed = quotes["Au99.99"];
  EXPECT_EQ(quoted["ApiName"], "onRecvSpotQuotation");
  EXPECT_NEAR(std::atof(quoted["ask1"].c_str()), std::atof(followed["ask1"].c_str()) + 0.20, 1e-9);
  EXPECT_NEAR(std::atof(quoted["bid1"].c_str()), std::atof(followed["bid1"].c_str()) - 0.20, 1e-9);
  EXPECT_EQ(quoted["askLot1"], "50");
  EXPECT_EQ(quoted["bidLot1"], "50");
  EXPECT_EQ(quoted["last"], followed["last"]);
  EXPECT_EQ(quoted["sequenceNo"], followed["sequenceNo"]);
  EXPECT_EQ(quoted.count("bid2"), 0u);
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments()) {
    SCOPED_TRACE(inst.id);
    Pairs& q = quotes[inst.id];
    const double bid = std::atof(q["bid1"].c_str()), ask = std::atof(q["ask1"].c_str());
    EXPECT_NEAR(ask - bid, 2 * inst.tick, 1e-9);
    for (int level = 1; level <= simmarket::kDepthLevels; ++level) {
      const std::string n = std::to_string(level);
      SCOPED_TRACE("level " + n);
      EXPECT_NEAR(std::atof(q["bid" + n].c_str()), bid - (level - 1) * inst.tick, 1e-9);
      EXPECT_NEAR(std::atof(q["ask" + n].c_str()), ask + (level - 1) * inst.tick, 1e-9);
      for (const std::string& lots : {q["bidLot" + n], q["askLot" + n]}) {
        ASSERT_FALSE(lots.empty());
        EXPECT_GE(std::atoi(lots.c_str()), 1);
        EXPECT_LE(std::atoi(lots.c_str()), 20);
      }
    }
    // No eleventh level.
    EXPECT_EQ(q.count("bid11"), 0u);
  }
  Reply r = Ask("4041", "demo01", Order("4041", "b", "0", quotes["Au(T+D)"]["ask3"], 1));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferMatch");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["price"], quotes["Au(T+D)"]["ask1"]);
}

// The delivery quotes: every link gets those of the deferred instruments at
// its login; a delivery or middle application placed or cancelled sends the
// instrument's lots again to every link, the customer's working applications
// added to the market's.
// The quote-driven instrument is bought at the dealer's ask and sold at
// its bid, whole, as a spot instrument of 100 g a lot; an order that does
// not reach the quote, or takes another market's order code, is refused
// with the reason and changes nothing.
TEST_F(ExchangeTest, TheDealerFillsQuoteDrivenOrdersAtItsQuote) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo01", &quotes);
  Pairs& quoted = quotes["Au100g"];
  const std::string ask = quoted["ask1"], bid = quoted["bid1"];
  ASSERT_FALSE(ask.empty());
  char below[32], above[32];
  std::snprintf(below, sizeof below, "%.2f", std::atof(ask.c_str()) - 0.01);
  std::snprintf(above, sizeof above, "%.2f", std::atof(bid.c_str()) + 0.01);
  const std::string held = srv_.Cmd("state demo01");
  const struct {
    const char* code;
    const char* bs;
    std::string price;
    const char* inst;
    const char* reason;
  } refused[] = {
      {"4110", "b", below, "Au100g", "买入价格低于当前报价"}, {"4112", "s", above, "Au100g", "卖出价格高于当前报价"},
      {"4011", "b", ask, "Au100g", "不能以此交易方式委托"},   {"4110", "b", ask, "Au99.99", "不能以此交易方式委托"},
      {"4110", "s", ask, "Au100g", "委托数量或买卖方向有误"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.code) + " " + c.bs + " " + c.price + " " + c.inst);
    Reply no = Ask(c.code, "demo01", Order(c.code, c.bs, "", c.price, 1, c.inst));
    EXPECT_EQ(no.code, "HJ400101");
    EXPECT_NE(no.pairs["rsp_msg"].find(c.reason), std::string::npos) << no.pairs["rsp_msg"];
  }
  EXPECT_EQ(srv_.Cmd("state demo01"), held);
  const long grams = std::atol(Field(held, "stor").substr(Field(held, "stor").find("Au:") + 3).c_str());

  // A buy above the ask is filled at the ask; the storage grows by 200 g.
  char high[32];
  std::snprintf(high, sizeof high, "%.2f", std::atof(ask.c_str()) + 0.50);
  ASSERT_EQ(Ask("4110", "demo01", Order("4110", "b", "", high, 2, "Au100g")).code, "00000000");
  std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnSpotMatch");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["instID"], "Au100g");
  EXPECT_EQ(got.back()["price"], ask);
  EXPECT_EQ(got.back()["volume"], "2");
  std::string state = srv_.Cmd("state demo01");
  EXPECT_NE(Field(state, "stor").find("Au:" + std::to_string(grams + 200)), std::string::npos) << state;
  EXPECT_LT(std::atof(Field(state, "bal").c_str()), std::atof(Field(held, "bal").c_str()) - 2 * 100 * 500);
  // One lot sold back at the bid.
  ASSERT_EQ(Ask("4112", "demo01", Order("4112", "s", "", bid, 1, "Au100g")).code, "00000000");
  got = ReadUntil(mine, "onRecvRtnSpotMatch");
  EXPECT_EQ(got.back()["price"], bid);
  state = srv_.Cmd("state demo01");
  EXPECT_NE(Field(state, "stor").find("Au:" + std::to_string(grams + 100)), std::string::npos) << state;
  EXPECT_EQ(Field(state, "working"), "0");
}

TEST_F(ExchangeTest, DeliveryQuotesFollowTheApplications) {
  std::map<std::string, Pairs> start;
  const int mine = Link("demo01", nullptr, nullptr, &start);
  const int other = Link("demo02");
  std::set<std::string> deferred;
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments())
    if (inst.marketId == "02") deferred.insert(inst.id);
  ASSERT_EQ(start.size(), deferred.size());
  for (auto& [id, q] : start) {
    EXPECT_EQ(deferred.count(id), 1u) << id;
    for (const char* key : {"bidLot", "askLot", "midBidLot", "midAskLot"}) {
      ASSERT_FALSE(q[key].empty()) << id << " " << key;
      EXPECT_GE(std::atoi(q[key].c_str()), 0) << id << " " << key;
    }
  }
  const auto lotsOf = [](Pairs& q, const char* key) { return std::atoi(q[key].c_str()); };
  const struct {
    const char* code;
    const char* bs;
    int amount;
    const char* raised;  // the key that grows by the amount
  } applications[] = {
      {"4045", "b", 3, "bidLot"},
      {"4046", "s", 2, "askLot"},
      {"4047", "b", 4, "midBidLot"},
      {"4048", "s", 5, "midAskLot"},
  };
  Pairs now = start["Au(T+D)"];
  std::vector<std::string> placed;
  // After the day's trading: the delivery applications' window, then the
  // middle ones'.
  const std::string closed = ClosedSections();
  ASSERT_EQ(srv_.Cmd("sections " + closed), "OK sections " + closed);
  ASSERT_EQ(srv_.Cmd("delivery 0000-2400"), "OK delivery 0000-2400");
  for (const auto& a : applications) {
    SCOPED_TRACE(a.code);
    if (a.code == std::string("4047")) {
      ASSERT_EQ(srv_.Cmd("delivery " + closed), "OK delivery " + closed);
      ASSERT_EQ(srv_.Cmd("middle 0000-2400"), "OK middle 0000-2400");
    }
    Reply r = Ask(a.code, "demo01", Order(a.code, a.bs, "", "0", a.amount));
    ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    placed.push_back(r.pairs["order_no"]);
    for (int fd : {mine, other}) {
      std::vector<Pairs> got = ReadUntil(fd, "onRecvDeferDeliveryQuotation");
      ASSERT_FALSE(got.empty());
      Pairs q = got.back();
      EXPECT_EQ(q["instID"], "Au(T+D)");
      for (const char* key : {"bidLot", "askLot", "midBidLot", "midAskLot"})
        EXPECT_EQ(lotsOf(q, key), lotsOf(now, key) + (std::string(key) == a.raised ? a.amount : 0)) << key;
      if (fd == other) now = q;
    }
  }
  // Cancelling the middle sell takes its lots off again.
  ASSERT_EQ(Ask("4061", "demo01", {{"acct_no", "demo01"}, {"cancel_order_no", placed.back()}}).code, "00000000");
  std::vector<Pairs> got = ReadUntil(other, "onRecvDeferDeliveryQuotation");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(lotsOf(got.back(), "midAskLot"), lotsOf(start["Au(T+D)"], "midAskLot"));
  EXPECT_EQ(lotsOf(got.back(), "bidLot"), lotsOf(start["Au(T+D)"], "bidLot") + 3);
  // A new link sees the applications that still work.
  ASSERT_EQ(srv_.Cmd("sections 0000-2400"), "OK sections 0000-2400");
  std::map<std::string, Pairs> later;
  Link("demo02", nullptr, nullptr, &later);
  EXPECT_EQ(later["Au(T+D)"]["midBidLot"], std::to_string(lotsOf(start["Au(T+D)"], "midBidLot") + 4));
  EXPECT_EQ(later["mAu(T+D)"], start["mAu(T+D)"]);
}

// The risk degree asked by the customer is the one its link is told, after
// a match too; the risk notices are none; each session asks for its own.
TEST_F(ExchangeTest, TheRiskDegreeIsAnsweredAsItIsBroadcast) {
  std::map<std::string, Pairs> quotes;
  Pairs risk;
  const int mine = Link("demo01", &quotes, &risk);
  const auto askRisk = [this](const std::string& user) {
    const Reply r = Ask("3099", user, {{"oper_flag", "0"}});
    EXPECT_EQ(r.code, "00000000") << user;
    EXPECT_EQ(r.pairs.count("oper_flag") ? r.pairs.at("oper_flag") : "", "0");
    return r.pairs;
  };
  Pairs asked = askRisk("demo01");
  for (const char* key : {"risk_degree1", "risk_degree2", "risk_grade"}) EXPECT_EQ(asked[key], risk[key]) << key;
  EXPECT_GT(std::atof(asked["risk_degree1"].c_str()), 0) << "two lots held";

  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", quotes["Au(T+D)"]["ask1"], 3)).code, "00000000");
  const std::vector<Pairs> after = ReadUntil(mine, "onCustRiskDegreeChange");
  ASSERT_FALSE(after.empty());
  asked = askRisk("demo01");
  EXPECT_EQ(asked["risk_degree1"], after.back().at("risk_degree1"));
  EXPECT_GT(std::atof(asked["risk_degree1"].c_str()), std::atof(risk["risk_degree1"].c_str())) << "more margin held";
  EXPECT_EQ(askRisk("demo02")["risk_degree1"], "0.0000") << "demo02 holds no positions";

  const Reply notices = Ask("3064", "demo01", {{"oper_flag", "2"}});
  EXPECT_EQ(notices.code, "00000000");
  EXPECT_EQ(notices.pairs.count("alm_result"), 0u);
  EXPECT_EQ(Ask("3099", "nobody", {{"oper_flag", "0"}}).code, "99999999") << "not a customer of the exchange";
}

// A risk notice the exchange issues is listed by 3064 for its customer
// alone: the customer's number, risk degree, grade and margin call at the
// places the client reads, dated by the exchange's day; a second one makes
// two rows; an unknown customer gets none.
TEST_F(ExchangeTest, ARiskNoticeIsListedForItsCustomerAlone) {
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  const auto rows = [&](const std::string& user) {
    const Reply r = Ask("3064", user, {{"oper_flag", "2"}});
    EXPECT_EQ(r.code, "00000000") << user;
    std::vector<std::vector<std::string>> list;
    const std::string text = r.pairs.count("alm_result") ? r.pairs.at("alm_result") : "";
    for (std::size_t at = 0, next; (next = text.find(end, at)) != std::string::npos; at = next + end.size()) {
      std::vector<std::string> cells;
      const std::string row = text.substr(at, next - at);
      for (std::size_t from = 0, cut; (cut = row.find(item, from)) != std::string::npos; from = cut + item.size())
        cells.push_back(row.substr(from, cut - from));
      list.push_back(cells);
    }
    return list;
  };
  EXPECT_EQ(srv_.Cmd("risknotice nobody"), "ERR no customer nobody");
  ASSERT_EQ(srv_.Cmd("risknotice demo01"), "OK risknotice RN000001");
  const auto mine = rows("demo01");
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(mine[0].size(), 12u);
  const std::string risk = Ask("3099", "demo01", {{"oper_flag", "0"}}).pairs["risk_degree1"];
  std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  EXPECT_EQ(mine[0][0].substr(0, 8), today);
  EXPECT_EQ(mine[0][1], "1000000001");
  EXPECT_EQ(mine[0][3], "RN000001");
  EXPECT_EQ(mine[0][7], risk);
  EXPECT_EQ(mine[0][8], "11");
  EXPECT_EQ(mine[0][9], "0.00") << "the balance covers the margin";
  EXPECT_FALSE(mine[0][10].empty());
  EXPECT_NE(mine[0][11].find(risk), std::string::npos) << mine[0][11];
  EXPECT_TRUE(rows("demo02").empty());
  ASSERT_EQ(srv_.Cmd("risknotice demo01"), "OK risknotice RN000002");
  EXPECT_EQ(rows("demo01").size(), 2u);
}

// The daily statement of the day the exchange knows, and the statement of
// the month that holds that day, hold the customer's opening holdings (a
// month's sections under their monthly names, its fund cells in the monthly
// order); another day's or month's holds its title only.
TEST_F(ExchangeTest, TheStatementsOfThePastDayAndItsMonthHoldTheOpeningHoldings) {
  const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&yesterday, &tm);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", &tm);
  const std::string month = std::string(day).substr(0, 6);
  // The month before today's, which the client asks first, holds them too.
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &tm);
  char before[16];
  std::snprintf(before, sizeof before, "%04d%02d", tm.tm_mon ? tm.tm_year + 1900 : tm.tm_year + 1899,
                tm.tm_mon ? tm.tm_mon : 12);
  const struct {
    std::string date, suffix;
    bool held;
  } cases[] = {{day, "", true},
               {month, "Month", true},
               {before, "Month", true},
               {"20200102", "", false},
               {"202001", "Month", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    Reply r = Ask("6007", "demo01", {{"oper_flag", "1"}, {"exch_date", c.date}});
    ASSERT_EQ(r.code, "00000000");
    EXPECT_NE(r.pairs["Title" + c.suffix].find(c.date), std::string::npos) << r.pairs["Title" + c.suffix];
    const std::string other = c.suffix.empty() ? "Month" : "";
    for (const char* section : {"Title", "AcctSettleRisk", "AcctSettleFund", "AcctSettleStorage", "AcctSettleDefer"})
      EXPECT_EQ(r.pairs.count(section + other), 0u) << section << other << ": the other kind's name";
    if (!c.held) {
      EXPECT_EQ(r.pairs.count("AcctSettleFund" + c.suffix), 0u);
      continue;
    }
    EXPECT_NE(r.pairs["AcctSettleRisk" + c.suffix].find("demo01"), std::string::npos);
    const std::string fund = r.pairs["AcctSettleFund" + c.suffix];
    // The last balance first; the month's next cell is the balance, the day's the margin.
    const std::string balances =
        "500000.00\xA1\xA6"
        "500000.00";
    EXPECT_EQ(fund.find("500000.00"), fund.find("\xA1\xC4") + 2) << fund;
    EXPECT_EQ(fund.find(balances) != std::string::npos, !c.suffix.empty()) << fund;
    EXPECT_NE(r.pairs["AcctSettleDefer" + c.suffix].find("Au(T+D)"), std::string::npos);
    EXPECT_NE(r.pairs["AcctSettleStorage" + c.suffix].find("2000"), std::string::npos);
    EXPECT_EQ(Ask("6007", "demo02", {{"oper_flag", "1"}, {"exch_date", c.date}})
                  .pairs["AcctSettleDefer" + c.suffix]
                  .find("Au(T+D)"),
              std::string::npos)
        << "demo02 holds no gold positions";
  }
}

// The take-delivery desk: the sheet every customer starts with, a new
// application (refused when a field is missing or bad), its printing and
// password, and its revocation, after which it can be neither; a
// customer's sheets are its own.
TEST_F(ExchangeTest, TakeSheetsAreAppliedForPrintedGivenNewPasswordsAndRevoked) {
  const std::string row = "\xA1\xC4", cell = "\xA1\xA6", item = "\xA3\xFC";
  Reply r = Ask("5101", "demo01", {{"oper_flag", "1"}});
  ASSERT_EQ(r.code, "00000000");
  EXPECT_NE(r.pairs["htm_take_sheet_detail"].find("LT000001" + cell + "TH000001" + cell + "demo01"), std::string::npos)
      << r.pairs["htm_take_sheet_detail"];
  const Pairs apply = {{"oper_flag", "2"},    {"variety_id", "Au99.99"}, {"app_amount", "2000"},
                       {"city_code", "021"},  {"stor_id", "S001"},       {"take_man", "demo"},
                       {"cert_type_id", "1"}, {"cert_num", "X1"},        {"app_pwd", "246810"}};
  const struct {
    const char* key;
    const char* value;
    const char* code;
  } refusals[] = {{"variety_id", "", "HJ510101"},
                  {"app_amount", "0", "HJ510102"},
                  {"take_man", "", "HJ510103"},
                  {"app_pwd", "12345", "HJ510104"},
                  {"app_pwd", "12345a", "HJ510104"}};
  for (const auto& refusal : refusals) {
    Pairs bad = apply;
    bad[refusal.key] = refusal.value;
    EXPECT_EQ(Ask("5101", "demo01", bad).code, refusal.code) << refusal.key << "=" << refusal.value;
  }
  r = Ask("5101", "demo01", apply);
  ASSERT_EQ(r.code, "00000000");
  const std::string sheet = r.pairs["sheet_no"], local = r.pairs["local_sheet_no"];
  ASSERT_FALSE(sheet.empty());
  EXPECT_NE(Ask("5101", "demo01", {{"oper_flag", "1"}}).pairs["htm_take_sheet_detail"].find(local + cell + sheet),
            std::string::npos);
  EXPECT_EQ(Ask("5101", "demo02", {{"oper_flag", "1"}}).pairs["htm_take_sheet_detail"].find(sheet), std::string::npos)
      << "demo01's sheet";
  EXPECT_EQ(Ask("5101", "demo01", {{"oper_flag", "1"}, {"start_date", "20200101"}, {"end_date", "20200102"}})
                .pairs["htm_take_sheet_detail"]
                .find(sheet),
            std::string::npos)
      << "applied for outside the dates";

  // The printable sheet: local and sheet number first, the weight at position 9.
  r = Ask("5103", "demo01", {{"oper_flag", "1"}, {"sheet_no", sheet}});
  ASSERT_EQ(r.code, "00000000");
  const std::string printed = r.pairs["alm_take_sheet_detail"];
  EXPECT_EQ(printed.find(local + item + sheet + item + "demo01" + item), 0u) << printed;
  std::size_t at = 0;
  for (int i = 0; i < 9; ++i) at = printed.find(item, at) + 2;
  EXPECT_EQ(printed.substr(at, 5), "2000" + item.substr(0, 1)) << printed;
  EXPECT_EQ(Ask("5103", "demo02", {{"oper_flag", "1"}, {"sheet_no", sheet}}).code, "HJ510301");

  // A new password: six digits, the old one checked when given.
  EXPECT_EQ(Ask("G501", "demo01", {{"oper_flag", "1"}, {"sheet_no", sheet}, {"new_take_pwd", "1357"}}).code,
            "HJG50104");
  EXPECT_EQ(Ask("G501", "demo01", {{"oper_flag", "1"}, {"sheet_no", sheet}, {"new_take_pwd", "135790"}}).code,
            "00000000");
  EXPECT_EQ(Ask("G501", "demo01",
                {{"oper_flag", "1"}, {"sheet_no", sheet}, {"old_pwd", "246810"}, {"new_take_pwd", "111111"}})
                .code,
            "HJG50103")
      << "the password was replaced";

  // Revoked: listed in its new state, neither printed nor given a password, not revoked twice.
  EXPECT_EQ(Ask("5101", "demo01", {{"oper_flag", "3"}, {"local_sheet_no", local}}).code, "00000000");
  EXPECT_EQ(Ask("5101", "demo01", {{"oper_flag", "3"}, {"local_sheet_no", local}}).code, "HJ510107");
  EXPECT_EQ(Ask("5103", "demo01", {{"oper_flag", "1"}, {"sheet_no", sheet}}).code, "HJ510302");
  EXPECT_EQ(Ask("G501", "demo01", {{"oper_flag", "1"}, {"sheet_no", sheet}, {"new_take_pwd", "222222"}}).code,
            "HJG50102");
  EXPECT_EQ(Ask("5101", "demo01", {{"oper_flag", "9"}}).code, "HJ510106");
}

// The gold ETF desk: the funds, a customer's bindings (each customer
// starts with the listed fund bound), trades of bound funds only, checked
// against the fund, and the customer's own flow of them.
TEST_F(ExchangeTest, EtfFundsAreBoundTradedOnlyWhenBoundAndListedInTheCustomersFlow) {
  const std::string cell = "\xA1\xA6";
  Reply r = Ask("4510", "demo01", {{"oper_flag", "1"}});
  ASSERT_EQ(r.code, "00000000");
  EXPECT_NE(r.pairs["htm_result"].find("518801" + cell), std::string::npos) << r.pairs["htm_result"];
  EXPECT_NE(r.pairs["htm_result"].find("518802" + cell), std::string::npos);
  const auto bound = [&](const std::string& user, const std::string& fund) {
    const std::string list = Ask("4530", user, {{"oper_flag", "1"}}).pairs["htm_bind_list"];
    const std::size_t at = list.find(fund + cell);
    if (at == std::string::npos) return std::string("none");
    // etf_id, acct_stock_no, deposit_unit, etf_bind_flag
    std::size_t from = at;
    for (int i = 0; i < 3; ++i) from = list.find(cell, from) + cell.size();
    return list.substr(from, 1);
  };
  EXPECT_EQ(bound("demo01", "518801"), "1");
  EXPECT_EQ(bound("demo01", "518802"), "none");
  EXPECT_EQ(Ask("4530", "demo01", {{"oper_flag", "1"}, {"acct_no", "1000000002"}}).code, "HJ400101")
      << "demo02's customer number";

  const Pairs purchase = {{"oper_flag", "0"},
                          {"b_etf_trade_type", "022"},
                          {"acct_no", "1000000001"},
                          {"etf_id", "518801"},
                          {"acct_stock_no", "A000000001"},
                          {"deposit_unit", "20001"},
                          {"prod_code1", "Au99.99"},
                          {"weight1", "1000"},
                          {"prod_code2", "Au99.95"},
                          {"weight2", "2000"},
                          {"total_weight", "3000.00"},
                          {"total_volume", "300.00"}};
  const struct {
    const char* key;
    const char* value;
    const char* code;
  } refusals[] = {{"etf_id", "999999", "HJ455101"},      {"b_etf_trade_type", "020", "HJ455102"},
                  {"acct_stock_no", "B1", "HJ455103"},   {"total_weight", "2000.00", "HJ455104"},
                  {"prod_code2", "Ag99.99", "HJ455104"}, {"weight1", "-5", "HJ455104"}};
  for (const auto& refusal : refusals) {
    Pairs bad = purchase;
    bad[refusal.key] = refusal.value;
    EXPECT_EQ(Ask("4551", "demo01", bad).code, refusal.code) << refusal.key << "=" << refusal.value;
  }
  Pairs small = purchase;
  small["weight2"] = "";
  small["weight1"] = "500";
  small["total_weight"] = "500.00";
  EXPECT_EQ(Ask("4551", "demo01", small).code, "HJ455105") << "below the least weight";
  r = Ask("4551", "demo01", purchase);
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  const std::string serial = r.pairs["local_serial_no"];
  EXPECT_FALSE(serial.empty());
  EXPECT_EQ(Ask("4551", "demo02", purchase).code, "HJ400101");

  // The new fund: subscribed once bound, never redeemed while it is raised.
  Pairs subscription = purchase;
  subscription["b_etf_trade_type"] = "020";
  subscription["etf_id"] = "518802";
  subscription["weight2"] = "";
  subscription["prod_code2"] = "";
  subscription["total_weight"] = "1000.00";
  EXPECT_EQ(Ask("4551", "demo01", subscription).code, "HJ455103") << "not bound yet";
  EXPECT_EQ(Ask("4530", "demo01",
                {{"oper_flag", "2"},
                 {"etf_id", "518802"},
                 {"acct_stock_no", "A000000002"},
                 {"deposit_unit", "20002"},
                 {"etf_bind_flag", "2"}})
                .code,
            "00000000");
  EXPECT_EQ(bound("demo01", "518802"), "1");
  EXPECT_EQ(bound("demo02", "518802"), "none") << "demo01's binding";
  subscription["acct_stock_no"] = "A000000002";
  EXPECT_EQ(Ask("4551", "demo01", subscription).code, "00000000");
  const Pairs redemption = {{"oper_flag", "0"},
                            {"acct_no", "1000000001"},
                            {"etf_id", "518802"},
                            {"acct_stock_no", "A000000002"},
                            {"total_volume", "10"}};
  EXPECT_EQ(Ask("4552", "demo01", redemption).code, "HJ455102");
  Pairs listed = redemption;
  listed["etf_id"] = "518801";
  listed["acct_stock_no"] = "A000000001";
  listed["total_volume"] = "0";
  EXPECT_EQ(Ask("4552", "demo01", listed).code, "HJ455204");
  listed["total_volume"] = "20";
  EXPECT_EQ(Ask("4552", "demo01", listed).code, "00000000");

  // The flow by kind and fund: the purchase of 3,000 g as 300 shares, the
  // redemption of 20 shares as 200 g.
  const auto flow = [&](const std::string& user, const Pairs& filter) {
    return Ask("4553", user, filter).pairs["htm_result"];
  };
  const std::string all = flow("demo01", {{"acct_no", "1000000001"}});
  EXPECT_NE(all.find(serial + cell + "022" + cell + "518801"), std::string::npos) << all;
  EXPECT_NE(all.find("3000" + cell + "300" + cell), std::string::npos) << all;
  EXPECT_NE(all.find("024" + cell + "518801"), std::string::npos) << all;
  EXPECT_NE(all.find("200" + cell + "20" + cell), std::string::npos) << all;
  EXPECT_EQ(flow("demo01", {{"b_etf_trade_type", "024"}}).find("022" + cell), std::string::npos);
  EXPECT_EQ(flow("demo01", {{"etf_id", "518802"}}).find("518801"), std::string::npos);
  EXPECT_EQ(flow("demo02", {}).find(serial), std::string::npos);

  // Unbound: no more trades; a second unbind and a wrong account are refused.
  EXPECT_EQ(Ask("4530", "demo01", {{"oper_flag", "3"}, {"etf_id", "518801"}, {"acct_stock_no", "X"}}).code, "HJ453006");
  EXPECT_EQ(Ask("4530", "demo01", {{"oper_flag", "3"}, {"etf_id", "518801"}, {"acct_stock_no", "A000000001"}}).code,
            "00000000");
  EXPECT_EQ(bound("demo01", "518801"), "0");
  EXPECT_EQ(Ask("4530", "demo01", {{"oper_flag", "3"}, {"etf_id", "518801"}, {"acct_stock_no", "A000000001"}}).code,
            "HJ453005");
  EXPECT_EQ(Ask("4551", "demo01", purchase).code, "HJ455103");
  EXPECT_EQ(Ask("4530", "", {{"oper_flag", "1"}}).code, "HJ100103");
}

// A lending applied at the exchange is returned in part: it is listed as
// returnable with its registration number, a return (checked as it is
// saved) takes no more than is still to return, is listed, sent and
// revoked, and what it takes comes back once revoked.
TEST_F(ExchangeTest, AnAppliedLendingIsReturnedInPart) {
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  const auto returnable = [&](const char* flag) {
    return Ask("5107", "demo01", {{"oper_flag", flag}}).pairs["htm_lend_flow_detail"];
  };
  EXPECT_EQ(returnable("1").find("LL000002"), std::string::npos) << "not applied yet";
  ASSERT_EQ(Ask("5037", "demo01", {{"oper_flag", "5"}, {"local_lend_no", "LL000002"}}).code, "00000000");
  for (const char* flag : {"1", "2"}) {
    const std::string listed = returnable(flag);
    EXPECT_NE(listed.find("LL000002"), std::string::npos) << listed;
    EXPECT_NE(listed.find("JD000002"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("LL000001"), std::string::npos) << "not applied";
  }
  EXPECT_EQ(Ask("5107", "demo02", {{"oper_flag", "1"}}).pairs["htm_lend_flow_detail"].find("LL000002"),
            std::string::npos);
  // customer, warehouse, variety type, lent, on their way, returned, still to return
  const auto left = [&]() {
    const std::string rows = Ask("5109", "demo01", {{"oper_flag", "9"}, {"lend_check_no", "JD000002"}})
                                 .pairs["alm_lend_flow_detail_can_cancel"];
    std::vector<std::string> cells;
    for (std::size_t from = 0, at; (at = rows.find(item, from)) != std::string::npos && cells.size() < 7;
         from = at + item.size())
      cells.push_back(rows.substr(from, at - from));
    return cells;
  };
  EXPECT_EQ(left(), (std::vector<std::string>{"1000000001", "S01", "1", "2000", "0", "0", "2000"}));
  const auto lines = [&](const char* grams, const char* count, const char* total, const char* interest = "12.50") {
    return Pairs{{"oper_flag", "2"},
                 {"lend_check_no", "JD000002"},
                 {"count", count},
                 {"c_lend_amt", total},
                 {"interest", interest},
                 {"alm_lend_flow_detail_cancel",
                  std::string(item) + "1000000001" + item + "S01" + item + "Au99.99" + item + grams + item + end}};
  };
  EXPECT_EQ(Ask("5109", "demo01", lines("2500", "1", "2500")).code, "HJ510906") << "more than is to return";
  // two lines of the one customer, warehouse and variety take their grams together
  Pairs twice = lines("1500", "2", "3000");
  twice["alm_lend_flow_detail_cancel"] += twice["alm_lend_flow_detail_cancel"];
  EXPECT_EQ(Ask("5109", "demo01", twice).code, "HJ510906") << "more than is to return, in two lines";
  EXPECT_EQ(Ask("5109", "demo01", lines("500", "2", "500")).code, "HJ510904") << "count";
  EXPECT_EQ(Ask("5109", "demo01", lines("500", "1", "500", "0")).code, "HJ510908") << "no interest";
  Pairs other = lines("500", "1", "500");
  other["lend_check_no"] = "JD000001";
  EXPECT_EQ(Ask("5109", "demo01", other).code, "HJ510901") << "no such applied lending";
  Reply r = Ask("5109", "demo01", lines("500", "1", "500"));
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  const std::string local = r.pairs["c_local_lend_no"];
  EXPECT_EQ(local, "LR000001");
  EXPECT_EQ(left(), (std::vector<std::string>{"1000000001", "S01", "1", "2000", "500", "0", "1500"}));
  const std::string flows = Ask("5108", "demo01", {{"oper_flag", "1"}}).pairs["htm_lend_flow_detail_cancel"];
  const std::string cell = "\xA1\xA6";
  EXPECT_NE(flows.find(local + cell + "HR000001" + cell + "2" + cell), std::string::npos) << flows;
  EXPECT_EQ(Ask("5108", "demo02", {{"oper_flag", "1"}}).pairs["htm_lend_flow_detail_cancel"].find(local),
            std::string::npos);
  EXPECT_NE(Ask("5109", "demo01", {{"oper_flag", "1"}, {"c_local_lend_no", local}})
                .pairs["htm_lend_flow_detail_cancel"]
                .find("S01" + cell + "Au99.99" + cell + "500"),
            std::string::npos);

  // Sent: returned, with its registration number; neither deleted nor sent twice.
  const auto act = [&](const char* op) {
    return Ask("5109", "demo01", {{"oper_flag", op}, {"c_local_lend_no", local}});
  };
  EXPECT_EQ(act("6").code, "HJ510905") << "not sent yet";
  EXPECT_EQ(act("5").code, "00000000");
  EXPECT_EQ(act("5").code, "HJ510905");
  EXPECT_EQ(act("4").code, "HJ510905");
  EXPECT_EQ(left(), (std::vector<std::string>{"1000000001", "S01", "1", "2000", "0", "500", "1500"}));
  EXPECT_NE(Ask("5108", "demo01", {{"oper_flag", "1"}, {"c_lend_stat", "3"}})
                .pairs["htm_lend_flow_detail_cancel"]
                .find("HD000001"),
            std::string::npos);
  // Revoked: all of it to return again.
  EXPECT_EQ(act("6").code, "00000000");
  EXPECT_EQ(left(), (std::vector<std::string>{"1000000001", "S01", "1", "2000", "0", "0", "2000"}));
  EXPECT_EQ(act("7").code, "HJ510907");
  EXPECT_EQ(Ask("5109", "demo02", {{"oper_flag", "5"}, {"c_local_lend_no", local}}).code, "HJ510902");
}

// A pledge applied at the exchange can be cancelled in part: it is listed
// with its registration number, a cancellation takes no more than what
// remains of each line, is listed, modified while entered, and what it
// takes is given back when it is deleted.
TEST_F(ExchangeTest, AnAppliedPledgeIsCancelledInPart) {
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  EXPECT_EQ(Ask("5104", "demo01", {{"oper_flag", "1"}}).pairs["htm_impawn_flow_detail"].find("LI000002"),
            std::string::npos)
      << "not applied yet";
  ASSERT_EQ(Ask("5035", "demo01", {{"oper_flag", "5"}, {"local_impawn_no", "LI000002"}}).code, "00000000");
  const std::string listed = Ask("5104", "demo01", {{"oper_flag", "1"}}).pairs["htm_impawn_flow_detail"];
  EXPECT_NE(listed.find("LI000002"), std::string::npos) << listed;
  EXPECT_NE(listed.find("DJ000002"), std::string::npos) << listed;
  const auto remaining = [&] {
    return Ask("5106", "demo01", {{"oper_flag", "8"}, {"impawn_check_no", "DJ000002"}})
        .pairs["alm_impawn_flow_detail_can_cancel"];
  };
  EXPECT_EQ(remaining(), "1000000001" + item + "S01" + item + "Au99.99" + item + "2000" + item + end);
  const auto lines = [&](const char* no, const char* grams, const char* count, const char* total) {
    return Pairs{{"oper_flag", "2"},
                 {"impawn_check_no", "DJ000002"},
                 {"c_local_impawn_no", no},
                 {"count", count},
                 {"c_impawn_amt", total},
                 {"alm_impawn_flow_detail_cancel",
                  std::string(no) + item + "1000000001" + item + "S01" + item + "Au99.99" + item + grams + item + end}};
  };
  EXPECT_EQ(Ask("5106", "demo01", lines("", "2500", "1", "2500")).code, "HJ510606") << "more than remains";
  Pairs twice = lines("", "1500", "2", "3000");
  twice["alm_impawn_flow_detail_cancel"] += twice["alm_impawn_flow_detail_cancel"];
  EXPECT_EQ(Ask("5106", "demo01", twice).code, "HJ510606") << "more than remains, in two lines";
  EXPECT_EQ(Ask("5106", "demo01", lines("", "500", "2", "500")).code, "HJ510604") << "count";
  ASSERT_EQ(Ask("5106", "demo01", lines("", "500", "1", "500")).code, "00000000");
  EXPECT_NE(remaining().find(item + "1500" + item), std::string::npos) << remaining();
  const std::string flows = Ask("5105", "demo01", {{"oper_flag", "1"}, {"impawn_check_no", "DJ000002"}})
                                .pairs["htm_impawn_flow_detail_cancel"];
  EXPECT_NE(flows.find("LC000001"), std::string::npos) << flows;
  Pairs modify = lines("LC000001", "700", "1", "700");
  modify["oper_flag"] = "3";
  EXPECT_EQ(Ask("5106", "demo01", modify).code, "00000000");
  EXPECT_NE(remaining().find(item + "1300" + item), std::string::npos) << remaining();
  EXPECT_EQ(Ask("5106", "demo01", {{"oper_flag", "5"}, {"c_local_impawn_no", "LC000001"}}).code, "HJ510605")
      << "an entered cancellation is checked before it is sent";
  EXPECT_EQ(Ask("5106", "demo01", {{"oper_flag", "4"}, {"c_local_impawn_no", "LC000001"}}).code, "00000000");
  EXPECT_NE(remaining().find(item + "2000" + item), std::string::npos) << remaining();
  EXPECT_EQ(Ask("5106", "demo01", {{"oper_flag", "1"}, {"c_local_impawn_no", "LC000001"}}).code, "HJ510602");
}

// The position details of today and the past day's positions, storage and
// funds (the customers' opening holdings), each row the asked fields; the
// queries of what the exchange keeps no history of answer empty pages.
TEST_F(ExchangeTest, PositionDetailsAndThePastDayAreQueried) {
  std::map<std::string, Pairs> quotes;
  const int mine = Link("demo01", &quotes);
  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", quotes["Au(T+D)"]["ask1"], 1)).code, "00000000");
  ASSERT_FALSE(ReadUntil(mine, "onRecvRtnDeferMatch").empty());
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  const auto fieldsOf = [&end](std::initializer_list<const char*> names) {
    std::string list;
    for (const char* name : names) list += name + end;
    return list;
  };
  const auto rowOf = [&item, &end](std::initializer_list<std::string> cells) {
    std::string row;
    for (const std::string& cell : cells) row += cell + item;
    return row + end;
  };
  std::time_t then = std::time(nullptr) - 24 * 60 * 60, now = std::time(nullptr);
  char yesterday[16], today[16];
  std::strftime(yesterday, sizeof yesterday, "%Y%m%d", std::localtime(&then));
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  const struct {
    const char* user;
    const char* query;
    Pairs conditions;
    std::string fields;
    std::string rows;  // the answer's rows; for today's lots the time is left off
  } cases[] = {
      // The lots held from before today, then today's.
      {"demo01",
       "AcctDeferPosiDetail",
       {},
       fieldsOf({"prod_code", "long_short", "stor_amount", "stor_date"}),
       rowOf({"Au(T+D)", "l", "2", yesterday}) + rowOf({"Au(T+D)", "l", "1", today})},
      {"demo01", "AcctDeferPosiDetail", {{"long_short", "s"}}, fieldsOf({"prod_code"}), ""},
      {"demo01", "AcctDeferPosiDetail", {{"prod_code", "mAu(T+D)"}}, fieldsOf({"prod_code"}), ""},
      {"demo02", "AcctDeferPosiDetail", {}, fieldsOf({"prod_code"}), ""},
      // The past day within the range, nothing outside it.
      {"demo01",
       "AcctDeferPosiHis",
       {{"start_date", yesterday}, {"end_date", yesterday}},
       fieldsOf({"exch_date", "prod_code", "long_amt", "short_amt", "long_posi_avg_price"}),
       rowOf({yesterday, "Au(T+D)", "2", "0", "598.50"})},
      {"demo01", "AcctDeferPosiHis", {{"start_date", today}, {"end_date", today}}, fieldsOf({"prod_code"}), ""},
      {"demo01",
       "AcctStorageHis",
       {{"start_date", "20000101"}, {"end_date", today}},
       fieldsOf({"variety_id", "curr_amt", "nosuch"}),
       rowOf({"Au", "2000", ""})},
      {"demo02", "AcctStorageHis", {{"variety_id", "Au"}}, fieldsOf({"variety_id"}), ""},
      {"demo02",
       "AcctStorageHis",
       {{"variety_id", "Ag"}},
       fieldsOf({"variety_id", "can_use_amt"}),
       rowOf({"Ag", "30000"})},
      // Two lots' margin at yesterday's close held of the balance.
      {"demo01",
       "AcctFundHis",
       {},
       fieldsOf({"last_bal", "curr_can_use", "real_margin"}),
       rowOf({"500000.00", "380300.00", "119700.00"})},
      {"demo01", "AcctEntrFlowHis", {{"start_date", "20000101"}, {"end_date", today}}, fieldsOf({"prod_code"}), ""},
      {"demo01", "AcctMatchFlowHis", {}, fieldsOf({"prod_code"}), ""},
      {"demo01", "AcctFundAutoInOutFlow", {}, fieldsOf({"exch_bal"}), ""},
      {"demo01", "AcctFundFlow", {}, fieldsOf({"exch_bal"}), ""},
      {"demo01", "AcctFareDetail", {}, fieldsOf({"fee_value"}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.query);
    Pairs request = c.conditions;
    request.insert({{"query_id", c.query}, {"paginal_num", "10"}, {"curr_page", "1"}, {"alm_view_field", c.fields}});
    Reply r = Ask("6002", c.user, request);
    ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    EXPECT_EQ(r.pairs["page_count"], "1");
    EXPECT_EQ(r.pairs["alm_result"], c.rows);
  }
  // Today's lots carry the time of the match that opened them.
  Reply r = Ask("6002", "demo01",
                {{"query_id", "AcctDeferPosiDetail"},
                 {"paginal_num", "10"},
                 {"curr_page", "2"},
                 {"alm_view_field", fieldsOf({"stor_time"})}});
  EXPECT_EQ(r.pairs["alm_result"], "") << "one page only";
  r = Ask("6002", "demo01",
          {{"query_id", "AcctDeferPosiDetail"},
           {"paginal_num", "1"},
           {"curr_page", "2"},
           {"alm_view_field", fieldsOf({"stor_price", "stor_time"})}});
  EXPECT_EQ(r.pairs["page_count"], "2");
  const std::string& row = r.pairs["alm_result"];
  ASSERT_GE(row.size(), 6u + 2 * item.size() + end.size()) << row;
  const std::string time = row.substr(row.size() - item.size() - end.size() - 6, 6);
  for (char ch : time) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch))) << row;
  // Both rows carry the position's average price.
  const double average = std::atof(row.substr(0, row.find(item)).c_str());
  EXPECT_GE(average, 598.50) << row;
  EXPECT_LE(average, std::atof(quotes["Au(T+D)"]["ask1"].c_str())) << row;
}

// The paged query of the day's orders answers the customer's own orders,
// page by page, each row the asked fields in their order.
TEST_F(ExchangeTest, TheDaysOrdersArePagedWithTheAskedFields) {
  const int mine = Link("demo01");
  // Two buys at the lower limits rest; demo02 places nothing.
  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", "540.00", 1)).code, "00000000");
  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", "541.00", 2)).code, "00000000");
  // the first order's number: the lower of the two orders' returns, in
  // whatever order the broadcasts come
  std::string firstNo;
  for (int returns = 0; returns < 2; ++returns) {
    std::vector<Pairs> got = ReadUntil(mine, "onRecvRtnDeferOrder");
    ASSERT_FALSE(got.empty());
    ASSERT_EQ(got.back()["ApiName"], "onRecvRtnDeferOrder");
    const std::string no = got.back()["localOrderNo"];
    if (firstNo.empty() || no < firstNo) firstNo = no;
  }
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  const std::string fields = "prod_code" + end + "bs" + end + "entr_price" + end + "entr_amount" + end +
                             "local_order_no" + end + "nosuch" + end + "e_exch_time" + end;
  const struct {
    const char* user;
    const char* size;
    const char* page;
    const char* pages;
    std::string rows;  // without the time
  } cases[] = {
      {"demo01", "1", "1", "2", "Au(T+D)" + item + "b" + item + "540.00" + item + "1" + item + firstNo + item + item},
      {"demo01", "1", "2", "2", "Au(T+D)" + item + "b" + item + "541.00" + item + "2" + item},
      {"demo01", "5", "1", "1", "540.00" + item + "1" + item},
      {"demo01", "1", "3", "2", ""},
      {"demo02", "5", "1", "1", ""},
      // sizes and pages as large as the client's numbers go
      {"demo01", "2147483647", "1", "1", "540.00" + item + "1" + item},
      {"demo01", "2147483647", "2147483647", "1", ""},
      {"demo01", "1", "2147483647", "2", ""},
      // the largest the server's numbers hold, and past them
      {"demo01", "9223372036854775807", "1", "1", "540.00" + item + "1" + item},
      {"demo01", "9223372036854775807", "9223372036854775807", "1", ""},
      {"demo01", "99999999999999999999", "1", "1", "541.00" + item + "2" + item},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " size " + c.size + " page " + c.page);
    Reply r =
        Ask("6002", c.user,
            {{"query_id", "AcctEntrFlow"}, {"paginal_num", c.size}, {"curr_page", c.page}, {"alm_view_field", fields}});
    ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    EXPECT_EQ(r.pairs["page_count"], c.pages);
    EXPECT_EQ(r.pairs["curr_page"], c.page);
    const std::string& rows = r.pairs["alm_result"];
    if (c.rows.empty()) {
      EXPECT_EQ(rows, "");
      continue;
    }
    EXPECT_NE(rows.find(c.rows), std::string::npos) << rows;
    // Every row ends in the time of its acceptance, six digits.
    const std::size_t close = rows.find(item + end);
    ASSERT_NE(close, std::string::npos) << rows;
    ASSERT_GE(close, 6u);
    for (std::size_t i = close - 6; i < close; ++i)
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(rows[i]))) << rows;
  }
  // Another customer's session reads none of them.
  Reply foreign = Ask("6002", "demo02",
                      {{"acct_no", "demo01"},
                       {"query_id", "AcctEntrFlow"},
                       {"paginal_num", "5"},
                       {"curr_page", "1"},
                       {"alm_view_field", fields}});
  EXPECT_EQ(foreign.code, "HJ400101");
  EXPECT_EQ(foreign.pairs["alm_result"], "");
}

// A session without a login (no user in its header, or one the exchange
// does not know) acts for no customer; a request value with a line break
// is refused before it could write lines of its own into the answer.
TEST_F(ExchangeTest, ASessionWithoutLoginAndValuesWithLineBreaksAreRefused) {
  Link("demo01");
  ASSERT_EQ(Ask("4041", "demo01", Order("4041", "b", "0", "540.00", 1)).code, "00000000");
  const std::string placed = Field(srv_.Cmd("state demo01"), "orders");
  const Pairs ownOrder = Order("4041", "b", "0", "540.00", 1);
  const struct {
    const char* code;
    const char* user;
    Pairs pairs;
    const char* result;
  } cases[] = {
      {"4041", "", ownOrder, "HJ100103"},
      {"4041", "nobody", ownOrder, "HJ100103"},
      {"4043", "nobody", Order("4043", "s", "1", "540.00", 1), "HJ100103"},
      {"4061", "nobody", {{"acct_no", "demo01"}, {"cancel_order_no", "x"}}, "HJ100103"},
      {"1020", "", {{"acct_no", "demo01"}, {"qry_fund", "1"}}, "HJ100103"},
      {"6002", "nobody", {{"acct_no", "demo01"}, {"query_id", "AcctEntrFlow"}, {"paginal_num", "5"}}, "HJ100103"},
      {"3099", "demo01", {{"oper_flag", "0\n@code=00000000\nrisk_grade=99"}}, "HJ100104"},
      {"3064", "demo01", {{"oper_flag", "2\r\nalm_result=x"}}, "HJ100104"},
      {"6007", "demo01", {{"oper_flag", "1"}, {"exch_date", "202601\n@table AcctSettleRiskMonth"}}, "HJ100104"},
      // another customer's refusal names the customer asked for
      {"3101", "demo01", {{"acct_no", "demo02\n@code=00000000\nf_curr_bal=1"}, {"oper_flag", "1"}}, "HJ100104"},
      {"4041", "demo01",
       [&] {
         Pairs p = ownOrder;
         p["client_serial_no"] = "1\nlocal_order_no=FAKE";
         return p;
       }(),
       "HJ100104"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " as '" + c.user + "'");
    Reply r = Ask(c.code, c.user, c.pairs);
    EXPECT_EQ(r.code, c.result) << r.pairs["rsp_msg"];
    for (const char* key : {"risk_grade", "alm_result", "AcctSettleRiskMonth", "local_order_no", "f_curr_bal"})
      EXPECT_EQ(r.pairs.count(key), 0u) << key;
  }
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "orders"), placed) << "no order placed for demo01";
  // The logged-in session itself is answered.
  EXPECT_EQ(Ask("1020", "demo01", {{"acct_no", "demo01"}, {"qry_fund", "1"}}).code, "00000000");
}

// The pledge, fixing-price and take-delivery desks act for the session's
// own customer only, named by its login id or by the customer number its
// pledge registrations carry: another customer's number, a session without
// a login and a value with a line break are refused, and nothing is done
// or told for them.
TEST_F(ExchangeTest, TheSideDesksActForTheSessionsOwnCustomerOnly) {
  const Pairs on = {{"oper_flag", "1"}, {"acct_no", "demo02"}, {"prod_code", "SHAU"}, {"game_id", "G01"}};
  const Pairs apply = {{"oper_flag", "2"}, {"variety_id", "Au"}, {"app_amount", "100"},
                       {"take_man", "x"},  {"cert_num", "1"},    {"app_pwd", "123456"}};
  const struct {
    const char* code;
    const char* user;
    Pairs pairs;
    const char* result;
  } cases[] = {
      {"F406", "demo01", on, "HJ400101"},
      {"5106", "demo02", {{"oper_flag", "8"}, {"impawn_check_no", "DJ000002"}, {"acct_no", "1000000001"}}, "HJ400101"},
      {"5035", "demo02", {{"oper_flag", "4"}, {"local_impawn_no", "LI000001"}, {"acct_no", "1000000002"}}, "HJ503501"},
      {"5035", "demo02", {{"oper_flag", "5"}, {"local_impawn_no", "LI000002"}}, "HJ503501"},
      {"F406", "nobody", {{"oper_flag", "1"}, {"prod_code", "SHAU"}, {"game_id", "G01"}}, "HJ100103"},
      {"4401", "", {{"prod_code", "SHAU"}, {"bs", "b"}, {"entr_amount", "1"}, {"order_type", "1"}}, "HJ100103"},
      {"5034", "nobody", {{"oper_flag", "1"}}, "HJ100103"},
      {"5101", "", apply, "HJ100103"},
      {"G501", "nobody", {{"oper_flag", "1"}, {"sheet_no", "TH000001"}, {"new_take_pwd", "111111"}}, "HJ100103"},
      {"F406", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"game_id", "G01\noperation_type=1"}}, "HJ100104"},
      {"4401",
       "demo01",
       {{"prod_code", "SHAU"},
        {"bs", "b"},
        {"entr_amount", "1"},
        {"order_type", "1"},
        {"client_serial_no", "7\r\norder_no=FAKE"}},
       "HJ100104"},
      {"5101", "demo01",
       [&] {
         Pairs p = apply;
         p["take_man"] = "x\n@table htm_take_sheet_detail";
         return p;
       }(),
       "HJ100104"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " as '" + c.user + "'");
    Reply r = Ask(c.code, c.user, c.pairs);
    EXPECT_EQ(r.code, c.result) << r.pairs["rsp_msg"];
    for (const char* key : {"operation_type", "order_no", "local_sheet_no", "alm_impawn_flow_detail_can_cancel"})
      EXPECT_EQ(r.pairs.count(key), 0u) << key;
  }
  // demo02's continuation stayed off; its own switch is kept.
  Pairs ask = on;
  ask["oper_flag"] = "3";
  EXPECT_EQ(Ask("F406", "demo02", ask).pairs["operation_type"], "0");
  EXPECT_EQ(Ask("F406", "demo02", on).pairs["operation_type"], "1");
  // The registrations are demo01's, whose customer number they carry: its
  // session acts on them by that number, demo02's sees none of them.
  EXPECT_EQ(
      Ask("5035", "demo01", {{"oper_flag", "5"}, {"local_impawn_no", "LI000002"}, {"acct_no", "1000000001"}}).code,
      "00000000");
  const auto listed = [&](const char* code, const char* user, const char* table) {
    return Ask(code, user, {{"oper_flag", "1"}}).pairs[table];
  };
  EXPECT_NE(listed("5034", "demo01", "htm_impawn_flow_detail").find("LI000001"), std::string::npos);
  EXPECT_NE(listed("5104", "demo01", "htm_impawn_flow_detail").find("DJ000002"), std::string::npos);
  for (const char* code : {"5034", "5036", "5104"})
    EXPECT_EQ(listed(code, "demo02", code == std::string("5036") ? "htm_lend_flow_detail" : "htm_impawn_flow_detail")
                  .find("000001"),
              std::string::npos)
        << code;
  // A new registration without a customer number is its maker's.
  const std::string item = "\xA3\xFC", end = "\xA1\xC4";
  ASSERT_EQ(
      Ask("5035", "demo02",
          {{"oper_flag", "2"},
           {"impawn_flag", "1"},
           {"count", "1"},
           {"impawn_std_amt", "10"},
           {"alm_impawn_flow_detail", item + "1000000002" + item + "S01" + item + "Ag99.9" + item + "10" + item + end}})
          .code,
      "00000000");
  const std::string mine = listed("5034", "demo02", "htm_impawn_flow_detail");
  EXPECT_NE(mine.find("1000000002"), std::string::npos) << mine;
  EXPECT_EQ(listed("5034", "demo01", "htm_impawn_flow_detail").find("1000000002"), std::string::npos);
  // No sheet was filed without a login: demo01 sees the day's one only.
  const std::string sheets = listed("5101", "demo01", "htm_take_sheet_detail");
  EXPECT_NE(sheets.find("TH000001"), std::string::npos) << sheets;
  EXPECT_EQ(sheets.find("TH000002"), std::string::npos) << sheets;
}

// The login and the customer information name the customer by its
// ten-digit customer number, the number its pledge registrations carry and a pledge detail
// line needs; the order continuation it switches under that number is the
// one it switches under its login id, and another customer's stays apart.
TEST_F(ExchangeTest, TheCustomerInformationNamesTheCustomerNumberTheDesksKeepItsRecordsUnder) {
  for (const char* user : {"demo01", "demo02"}) {
    SCOPED_TRACE(user);
    const std::string password = user[5] == '1' ? "demo1234" : "demo5678";
    Reply login = Ask("8001", user, {{"user_id", user}, {"user_pwd", Md5(password)}});
    ASSERT_EQ(login.code, "00000000");
    EXPECT_EQ(login.pairs["acct_no"], std::string("100000000") + user[5]) << "the login's account";
    Reply info = Ask("2012", user, {{"oper_flag", "7"}, {"acct_no", user}});
    ASSERT_EQ(info.code, "00000000");
    const std::string number = std::string("100000000") + user[5];
    EXPECT_EQ(info.pairs["acct_no"], number);
    EXPECT_EQ(info.pairs["cust_id"], number);
    // and the session names itself by that number again
    EXPECT_EQ(Ask("2012", user, {{"oper_flag", "7"}, {"acct_no", number}}).pairs["acct_no"], number);
    EXPECT_EQ(Ask("1020", user, {{"acct_no", number}, {"qry_cust_info", "1"}}).pairs["c_acct_no"], number);
  }
  const auto continuation = [&](const char* user, const char* acct, const char* flag) {
    return Ask("F406", user, {{"oper_flag", flag}, {"acct_no", acct}, {"prod_code", "SHAU"}, {"game_id", "G01"}});
  };
  EXPECT_EQ(continuation("demo01", "demo01", "1").pairs["operation_type"], "1");
  Reply asked = continuation("demo01", "1000000001", "3");
  EXPECT_EQ(asked.pairs["operation_type"], "1") << "switched on by the login id, asked by the number";
  EXPECT_EQ(asked.pairs["acct_no"], "1000000001");
  EXPECT_EQ(continuation("demo02", "1000000002", "3").pairs["operation_type"], "0");
  EXPECT_EQ(continuation("demo01", "1000000001", "2").pairs["operation_type"], "0");
  EXPECT_EQ(continuation("demo01", "demo01", "3").pairs["operation_type"], "0") << "switched off by the number";
}

// The server keeps a customer's conditional orders: one added is listed
// with what it was given, waiting, under a new serial number; cancelled
// once, it is listed as cancelled and cannot be cancelled again; another
// customer neither sees nor cancels it, and a bad order is refused.
TEST_F(ExchangeTest, TheServerKeepsEachCustomersConditionalOrders) {
  const Pairs add = {{"oper_flag", "2"},          {"acct_no", "demo01"},      {"exch_type", "4041"},
                     {"prod_code", "Au(T+D)"},    {"entr_price", "0"},        {"entr_amount", "2"},
                     {"entr_price_type", "0"},    {"trigger_condition", "1"}, {"trigger_value_type", "2"},
                     {"trigger_value", "600.00"}, {"delegate_type", "0"}};
  Reply added = Ask("4074", "demo01", add);
  ASSERT_EQ(added.code, "00000000") << added.pairs["rsp_msg"];
  const std::string serial = added.pairs["serial_no"];
  EXPECT_EQ(serial.rfind("SV", 0), 0u) << serial;
  const std::string cell = "\xA3\xFC", row = "\xA1\xC4";
  const auto list = [&](const char* user, const char* state = "") {
    return Ask("4074", user, {{"oper_flag", "1"}, {"acct_no", user}, {"trigger_status", state}}).pairs["alm_result"];
  };
  const auto cells = [&](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t from = 0, at; (at = text.find(cell, from)) != std::string::npos && text.compare(from, 2, row);
         from = at + 2)
      out.push_back(text.substr(from, at - from));
    return out;
  };
  std::vector<std::string> listed = cells(list("demo01"));
  ASSERT_GE(listed.size(), 30u) << list("demo01");
  EXPECT_EQ(listed[0], serial);
  EXPECT_EQ(listed[5], "4041");
  EXPECT_EQ(listed[6], "Au(T+D)");
  EXPECT_EQ(listed[8], "2");
  EXPECT_EQ(listed[10], "1");
  EXPECT_EQ(listed[11], "2");
  EXPECT_EQ(listed[12], "600.00");
  EXPECT_EQ(listed[15], "0") << "waiting";
  EXPECT_EQ(list("demo02"), "");
  const Pairs cancel = {{"oper_flag", "4"}, {"serial_no", serial}};
  EXPECT_EQ(Ask("4074", "demo02", cancel).code, "HJ400101") << "another customer's";
  EXPECT_EQ(Ask("4074", "demo01", cancel).code, "00000000");
  EXPECT_EQ(cells(list("demo01"))[15], "2") << "cancelled";
  EXPECT_EQ(list("demo01", "0"), "") << "none waits";
  EXPECT_EQ(Ask("4074", "demo01", cancel).code, "HJ400101") << "cancelled already";
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"prod_code", "Nope"}, {"entr_amount", "0"}, {"trigger_value", ""}, {"trigger_condition", "1\nx=1"}}) {
    Pairs bad = add;
    bad[key] = value;
    EXPECT_NE(Ask("4074", "demo01", bad).code, "00000000") << key;
  }
  EXPECT_EQ(cells(list("demo01")).size(), listed.size()) << "nothing added";
  EXPECT_EQ(Ask("4074", "nobody", add).code, "HJ100103");
}

// The close-position trial (4071) reckons a close of held lots at a price
// from the position's opening price and changes nothing; lots not held, a
// side without a position and an instrument that is not deferred are
// refused.
TEST_F(ExchangeTest, TheCloseTrialReckonsTheFeeTheProfitAndWhatRemains) {
  const simmarket::Instrument* gold = nullptr;
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments())
    if (inst.id == "Au(T+D)") gold = &inst;
  ASSERT_NE(gold, nullptr);
  const std::string before = srv_.Cmd("state demo01");
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", gold->lastClose + 1);
  const auto trial = [&](const std::string& inst, const std::string& side, int lots) {
    return Ask("4071", "demo01",
               {{"oper_flag", "1"},
                {"acct_no", "demo01"},
                {"prod_code", inst},
                {"cov_bs", side},
                {"cov_price", price},
                {"cov_amount", std::to_string(lots)}});
  };
  Reply r = trial("Au(T+D)", "s", 1);
  ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
  const double turnover = (gold->lastClose + 1) * gold->unit;
  EXPECT_NEAR(std::atof(r.pairs["cov_exch_fare"].c_str()), turnover * 0.0004, 0.006);
  EXPECT_EQ(r.pairs["cov_surplus"], std::to_string(gold->unit) + ".00") << "one yuan a gram above its opening";
  EXPECT_EQ(r.pairs["remain_long"], "1");
  EXPECT_EQ(r.pairs["remain_short"], "0");
  EXPECT_GT(std::atof(r.pairs["can_use_bal"].c_str()), std::atof(Field(before, "can_use").c_str()))
      << "the margin of the lot is freed";
  for (Reply refused : {trial("Au(T+D)", "s", 3), trial("Au(T+D)", "b", 1), trial("Au99.99", "s", 1)})
    EXPECT_EQ(refused.code, "HJ400101") << refused.pairs["rsp_msg"];
  EXPECT_EQ(srv_.Cmd("state demo01"), before) << "a trial changes nothing";
}

// A change of the mobile number (K005) takes the customer's certificate as
// the customer information gives it and the fund password's digest.
TEST_F(ExchangeTest, TheMobileNumberChangesWithTheCustomersCertificateAndFundPassword) {
  Reply info = Ask("1020", "demo01", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"qry_cust_info", "1"}});
  ASSERT_EQ(info.code, "00000000");
  const Pairs change = {{"oper_flag", "1"},
                        {"acct_no", "1000000001"},
                        {"cert_type", info.pairs["c_cert_type"]},
                        {"cert_num", info.pairs["c_cert_num"]},
                        {"mobile_phone", "13912345678"},
                        {"fund_pwd", Md5("fund1357")}};
  const struct {
    const char* key;
    std::string value;
  } refusals[] = {{"cert_num", "310000000000000099"},
                  {"cert_type", "2"},
                  {"fund_pwd", Md5("wrong")},
                  {"mobile_phone", "1391234567"},
                  {"mobile_phone", "1391234567x"}};
  for (const auto& refusal : refusals) {
    Pairs bad = change;
    bad[refusal.key] = refusal.value;
    EXPECT_EQ(Ask("K005", "demo01", bad).code, "HJ202201") << refusal.key << "=" << refusal.value;
  }
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "mobile"), "13800000001");
  EXPECT_EQ(Ask("K005", "", change).code, "HJ100103");
  EXPECT_EQ(Ask("K005", "demo01", change).code, "00000000");
  EXPECT_EQ(Field(srv_.Cmd("state demo01"), "mobile"), "13912345678");
  EXPECT_EQ(Field(srv_.Cmd("state demo02"), "mobile"), "13800000002");
}

// Without the exchange the desks still refuse a value with a line break,
// and a take sheet needs the customer of the session's header.
TEST(SideDesks, RefuseLineBreaksAndSheetsWithoutACustomerWithoutTheExchange) {
  Server srv;
  ASSERT_TRUE(srv.Start({}));
  int seq = 0;
  const auto ask = [&](const std::string& code, const std::string& user, const Pairs& pairs) {
    Reply r;
    const int fd = Dial(srv.port());
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq), user, pairs)) && ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  };
  const Pairs apply = {{"oper_flag", "2"}, {"variety_id", "Au"}, {"app_amount", "100"},
                       {"take_man", "x"},  {"cert_num", "1"},    {"app_pwd", "123456"}};
  EXPECT_EQ(ask("5101", "", apply).code, "HJ100103");
  EXPECT_EQ(ask("5103", "", {{"sheet_no", "TH000001"}}).code, "HJ100103");
  Reply r = ask("F406", "u1", {{"oper_flag", "1"}, {"acct_no", "u1\noperation_type=1"}, {"game_id", "G01"}});
  EXPECT_EQ(r.code, "HJ100104");
  EXPECT_EQ(r.pairs.count("operation_type"), 0u);
  r = ask("4402", "u1",
          {{"prod_code", "SHAU"},
           {"bs", "s"},
           {"entr_amount", "1"},
           {"order_type", "1"},
           {"client_serial_no", "7\norder_no=FAKE"}});
  EXPECT_EQ(r.code, "HJ100104");
  EXPECT_EQ(r.pairs.count("order_no"), 0u);
  // The customer of the header is served.
  EXPECT_EQ(ask("5101", "u1", apply).code, "00000000");
  EXPECT_EQ(ask("F406", "u1", {{"oper_flag", "1"}, {"acct_no", "u1"}, {"game_id", "G01"}}).pairs["operation_type"],
            "1");
}

// Every link hears each instrument's trading state at its login, and every
// link hears it again when the sections open or close the market.
// With --still the steps go on sending the quotes, but the prices stand:
// a moving market at twenty steps a second would hardly hold its last price
// and book for eight quotes in a row.
TEST(ExchangeStates, AStillMarketQuotesTheSamePricesAtEveryStep) {
  TempDir dir;
  Server srv;
  ASSERT_TRUE(srv.Start({"--log", dir / "req.log", "--still", "--tick-rate", "20", "--sections", "0000-2400"}));
  const int fd = Dial(srv.port());
  ASSERT_TRUE(SendAll(fd, PairFrame("#again_flag=0#user_id=demo01#user_key=1#user_type=2#")));
  std::vector<Pairs> quotes;
  std::string f;
  while (quotes.size() < 8 && ReadFrame(fd, 5000, &f)) {
    Pairs p = FramePairs(f);
    if (p["ApiName"] == "onRecvDeferQuotation" && p["instID"] == "Au(T+D)") quotes.push_back(p);
  }
  ::close(fd);
  ASSERT_EQ(quotes.size(), 8u) << "the quotes stopped";
  for (Pairs& q : quotes)
    for (const char* key : {"last", "bid1", "ask1"}) EXPECT_EQ(q[key], quotes[0][key]) << key;
}

TEST(ExchangeStates, ALinkHearsTheStatesAtLoginAndWhenTheSectionsChangeThem) {
  TempDir dir;
  Server srv;
  // A one-minute section half a day from now closes the market; the
  // deferred instruments' delivery and middle applications lie there too, so
  // that outside the trading sections every instrument rests whatever the
  // hour (by default they are taken after the day's close).
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const int from = (tm.tm_hour * 60 + tm.tm_min + 720) % 1440, to = (from + 1) % 1440;
  char closed[16];
  std::snprintf(closed, sizeof closed, "%02d%02d-%02d%02d", from / 60, from % 60, to / 60, to % 60);
  // Steps often enough that a change of the sections is heard at once.
  ASSERT_TRUE(srv.Start({"--log", dir / "req.log", "--exchange", "--tick-rate", "20", "--sections", "0000-2400",
                         "--delivery-sections", closed, "--middle-sections", closed}));
  // The market's instruments and the quote-driven one, a spot instrument.
  std::vector<simmarket::Instrument> instruments = simmarket::DemoInstruments();
  instruments.push_back(instruments.back());
  instruments.back().id = "Au100g";
  instruments.back().marketId = "00";
  std::vector<int> links;
  auto login = [&](const std::string& user) {
    int fd = Dial(srv.port());
    EXPECT_TRUE(SendAll(fd, PairFrame("#again_flag=0#user_id=" + user + "#user_key=1#user_type=2#")));
    links.push_back(fd);
  };
  // Reads the link until each instrument's last state is `want`; false when
  // that does not come within 5 s (the quotes go on meanwhile).
  auto hears = [&](int fd, const std::string& want) {
    std::map<std::string, Pairs> last;
    std::string f;
    auto all = [&] {
      for (const auto& inst : instruments)
        if (last[inst.id]["tradeState"] != want) return false;
      return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!all()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadFrame(fd, static_cast<int>(left.count()), &f)) return false;
      Pairs p = FramePairs(f);
      if (p["ApiName"].find("InstStateUpdate") == std::string::npos) continue;
      const simmarket::Instrument* inst = nullptr;
      for (const auto& i : instruments)
        if (i.id == p["instID"]) inst = &i;
      EXPECT_NE(inst, nullptr) << f;
      if (!inst) continue;
      EXPECT_EQ(p["ApiName"],
                inst->marketId == "00" ? "onRecvRtnSpotInstStateUpdate" : "onRecvRtnDeferInstStateUpdate");
      EXPECT_FALSE(p["SequenceNo"].empty()) << f;
      last[inst->id] = p;
    }
    return true;
  };
  login("demo01");
  ASSERT_TRUE(hears(links[0], simmarket::kStateTrading)) << "no trading states at login";
  const struct {
    std::string sections;
    const char* state;
  } changes[] = {{closed, simmarket::kStateResting}, {"0000-2400", simmarket::kStateTrading}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.sections);
    EXPECT_EQ(srv.Cmd("sections " + c.sections), "OK sections " + c.sections);
    // Every link hears the change; one that logs in now the new state.
    login("demo02");
    for (int fd : links) EXPECT_TRUE(hears(fd, c.state));
  }
  EXPECT_EQ(srv.Cmd("sections 25:00").substr(0, 3), "ERR");
  for (int fd : links) ::close(fd);
}

}  // namespace

// The fixing-price sessions run by the clock: a link hears each
// instrument's state at login, in the record the client files (its start
// where its phase began, its length), and hears the next state when a
// phase ends; the session table names the same sessions.
TEST(FixingStates, ALinkHearsEachInstrumentsStateByTheSessionsClock) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const int second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  // the earliest session began 2000 s ago, the latest begins in 600 s
  if (second < 2100 || second > 86400 - 700) GTEST_SKIP() << "the sessions would cross midnight";
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &tm);
  const std::string day(date), dashed = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
  auto hms = [](int s) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return std::string(t);
  };
  const struct {
    const char* prod;
    int ago;  // the session started this many seconds ago; negative: is to start
    const char* state;
    const char* phase;
    int phaseFrom;  // where the phase began, seconds after the start
    int length;
  } cases[] = {
      {"T1", 30, "2", "", 0, 60},        {"T2", 100, "4", "", 60, 300},     {"T3", 450, "6", "", 390, 300},
      {"T4", 750, "8", "", 700, 120},    {"T5", 2000, "a", "", 830, 0},     {"T6", -600, "1", "", 0, 0},
      {"SHAG", 450, "5", "1", 390, 300}, {"SHAGX", 750, "5", "3", 700, 90}, {"SHAGY", 2000, "6", "", 800, 0},
      {"T7", -3, "1", "", 0, 0},
  };
  std::string list;
  for (const auto& c : cases) list += std::string(list.empty() ? "" : ",") + c.prod + "@" + hms(second - c.ago);
  TempDir dir;
  Server srv;
  ASSERT_TRUE(srv.Start({"--log", dir / "req.log", "--exchange", "--tick-rate", "20", "--sections", "0000-2400",
                         "--fixing-sessions", list}));
  const int fd = Dial(srv.port());
  ASSERT_TRUE(SendAll(fd, PairFrame("#again_flag=0#user_id=demo01#user_key=1#user_type=2#")));
  std::map<std::string, Pairs> told;
  std::string f;
  while (told.size() < std::size(cases) && ReadFrame(fd, 3000, &f)) {
    Pairs p = FramePairs(f);
    if (p["ApiName"] == "onRecvRtnFpInstState" || p["ApiName"] == "onRecvRtnFpAgInstState") told[p["prod_code"]] = p;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prod);
    Pairs& p = told[c.prod];
    const bool silver = std::string(c.prod).find("SHAG") != std::string::npos;
    EXPECT_EQ(p["ApiName"], silver ? "onRecvRtnFpAgInstState" : "onRecvRtnFpInstState");
    EXPECT_EQ(p["inst_stat"], c.state);
    EXPECT_EQ(p["round_phase"], c.phase);
    EXPECT_EQ(p["continue_time"], std::to_string(c.length));
    if (c.ago < 0) {
      EXPECT_EQ(p["start_time"], "");
      EXPECT_EQ(p["game_id"], "");
      continue;
    }
    EXPECT_EQ(p["start_time"], (silver ? day : dashed) + " " + hms(second - c.ago + c.phaseFrom));
    EXPECT_EQ(p["game_id"], std::string(silver ? "S" : "G") + "01");
    EXPECT_EQ(p["round_id"], "1");
    if (!silver) {
      EXPECT_EQ(p["state_key"], "G01.1");
    }
  }
  // T7's session opens: the link hears its opening.
  Pairs opened;
  while (opened["inst_stat"] != "2" && ReadFrame(fd, 5000, &f)) {
    Pairs p = FramePairs(f);
    if (p["ApiName"] == "onRecvRtnFpInstState" && p["prod_code"] == "T7") opened = p;
  }
  EXPECT_EQ(opened["inst_stat"], "2") << "T7 opened";
  EXPECT_EQ(opened["start_time"], dashed + " " + hms(second + 3));
  ::close(fd);

  // The session table answers the same sessions.
  const int q = Dial(srv.port());
  ASSERT_TRUE(SendAll(q, TradeRequest("4003", "1", "demo01", {{"oper_flag", "1"}})) && ReadFrame(q, 5000, &f));
  ::close(q);
  Reply r;
  ASSERT_TRUE(ParseReply(f, &r));
  const std::string& table = r.pairs["htm_fp_round"];
  for (const auto& c : cases) {
    EXPECT_NE(table.find(c.prod), std::string::npos) << c.prod;
    EXPECT_NE(table.find(hms(second - c.ago)), std::string::npos) << c.prod;
  }
}

// A session list the desk cannot read stops the server with status 2.
TEST(FixingStates, AnUnreadableSessionListIsRefused) {
  for (const char* list : {"SHAU", "SHAU@25:00:00", "@10:00:00", "SHAU@10:00", "SHAU@10:00:00,", "A|B@10:00:00"}) {
    SCOPED_TRACE(list);
    Server srv;
    EXPECT_FALSE(srv.Start({"--exchange", "--fixing-sessions", list}));
  }
}
