// The exchange's customer services: the seat's rights and business types,
// the operators, the fund account, the partner institutions, the points and
// the persons entitled to take delivery, asked of a running tradesrv.
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include "sim/tests/test_support.h"
#include "sim/tradesrv/exchange.h"

using namespace simtest;

namespace customerservices {

using Pairs = std::map<std::string, std::string>;

const std::string kItem = "\xA3\xFC", kRow = "\xA1\xC4";

std::vector<std::vector<std::string>> Split(const std::string& list) {
  std::vector<std::vector<std::string>> rows;
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t end = list.find(kRow, from);
    if (end == std::string::npos) end = list.size();
    std::vector<std::string> row;
    const std::string body = list.substr(from, end - from);
    for (std::size_t at = 0; at < body.size();) {
      std::size_t stop = body.find(kItem, at);
      if (stop == std::string::npos) stop = body.size();
      row.push_back(body.substr(at, stop - at));
      at = stop + kItem.size();
    }
    rows.push_back(row);
    from = end + kRow.size();
  }
  return rows;
}

std::string Rows(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const std::string& cell : row) text += cell + kItem;
    text += kRow;
  }
  return text;
}

std::string Day(int offset) {
  const std::time_t t = std::time(nullptr) + std::time_t(offset) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

class CustomerServices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(srv_.Start({"--exchange", "--tick-rate", "0.01", "--sections", "0000-2400"})); }
  Reply Ask(const std::string& code, const Pairs& pairs, const std::string& user = "demo01") {
    Reply r;
    const int fd = Dial(srv_.port());
    EXPECT_GE(fd, 0);
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq_), user, pairs)) && ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  }
  Server srv_;
  int seq_ = 0;
};

// Every query answers the logged-in customer's records in the positions the
// windows read them at.
TEST_F(CustomerServices, EachQueryAnswersTheCustomersRecords) {
  Reply seat = Ask("1011", {{"oper_flag", "3"}, {"acct_no", "demo01"}, {"member_id", "M001"}});
  ASSERT_EQ(seat.code, "00000000") << seat.pairs["rsp_msg"];
  const auto busi = Split(seat.pairs["alm_busi_info"]);
  ASSERT_EQ(busi.size(), 3u);
  for (const auto& row : busi) {
    ASSERT_GT(row.size(), 15u);
    EXPECT_EQ(row[1], "M001");  // the seat the windows compare
  }
  EXPECT_EQ(busi[2][15], "1");  // a type not open yet, its document unsigned
  EXPECT_EQ(busi[2][11], "0");
  EXPECT_FALSE(Split(seat.pairs["alm_prod_info"]).empty());

  const auto operators = Split(Ask("1013", {{"oper_flag", "5"}, {"acct_no", "demo01"}}).pairs["alm_user_info"]);
  ASSERT_EQ(operators.size(), 2u);
  EXPECT_GE(operators[0].size(), 5u);

  const auto fund =
      Split(Ask("2031", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"member_id", "M001"}}).pairs["alm_result_info"]);
  ASSERT_EQ(fund.size(), 1u);
  ASSERT_GE(fund[0].size(), 5u);
  EXPECT_EQ(fund[0][4], "6222000000000001");

  const auto insts =
      Split(Ask("2203", {{"oper_flag", "4"}, {"acct_no", "demo01"}, {"member_id", "M001"}}).pairs["alm_result_info"]);
  ASSERT_EQ(insts.size(), 1u);
  EXPECT_EQ(insts[0][0], "100001");
  EXPECT_FALSE(insts[0][1].empty());

  // The points flow keeps to the asked days and kind; the expiry gives all
  // six dates after the exchange's day.
  Reply all = Ask("5019", {{"oper_flag", "1"}, {"exch_start_date", Day(-90)}, {"exch_end_date", Day(0)}});
  ASSERT_EQ(all.code, "00000000") << all.pairs["rsp_msg"];
  const std::string trade = "交易积分";
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(all.pairs["htm_list_info"], trade), 4);
  EXPECT_EQ(count(all.pairs["htm_list_info"], "积分兑换"), 1);
  Reply recent = Ask(
      "5019",
      {{"oper_flag", "1"}, {"integral_change_type_id", "1"}, {"exch_start_date", Day(-30)}, {"exch_end_date", Day(0)}});
  EXPECT_EQ(count(recent.pairs["htm_list_info"], trade), 2);
  EXPECT_EQ(count(recent.pairs["htm_list_info"], "积分兑换"), 0);
  EXPECT_EQ(recent.pairs["htm_list_info"].find(Day(-41)), std::string::npos);

  Reply expiry = Ask("5029", {{"oper_flag", "1"}, {"cust_id", "demo01"}, {"query_date", Day(0)}});
  ASSERT_EQ(expiry.code, "00000000");
  EXPECT_EQ(expiry.pairs["integral_total"], "12345.50");
  for (int i = 1; i <= 6; ++i) {
    const std::string date = expiry.pairs["expire_date_" + std::to_string(i)];
    EXPECT_GT(date, Day(0)) << i;
    EXPECT_TRUE(expiry.pairs.count("expire_date_" + std::to_string(i) + "_integral")) << i;
  }

  const auto takers = Split(Ask("G202", {{"oper_flag", "1"}, {"acct_no", "1000000001"}}).pairs["alm_takeman_info"]);
  ASSERT_EQ(takers.size(), 2u);
  ASSERT_EQ(takers[0].size(), 4u);
  EXPECT_EQ(takers[0][2], "s");  // a certificate type the windows name
}

// The changes stay with the customer, a refused change changes nothing, and
// one customer's change leaves the other's records alone.
TEST_F(CustomerServices, ChangesStayAndRefusalsChangeNothing) {
  // Persons entitled to take delivery: sent as name, type, number, mobile.
  const std::string contacts = Rows({{"陈明", "s", "310000199001015678", "13600000031"}});
  ASSERT_EQ(Ask("G202", {{"oper_flag", "2"}, {"acct_no", "demo01"}, {"almCorpContact", contacts}}).code, "00000000");
  const std::string blank = Rows({{"", "s", "310000199001015678", "13600000031"}});
  EXPECT_NE(Ask("G202", {{"oper_flag", "2"}, {"acct_no", "demo01"}, {"almCorpContact", blank}}).code, "00000000");
  EXPECT_NE(Ask("G202", {{"oper_flag", "2"}, {"acct_no", "demo01"}, {"almCorpContact", ""}}).code, "00000000");
  EXPECT_EQ(Ask("G202", {{"oper_flag", "1"}, {"acct_no", "demo01"}}).pairs["alm_takeman_info"],
            Rows({{"陈明", "310000199001015678", "s", "13600000031"}}));
  EXPECT_EQ(Split(Ask("G202", {{"oper_flag", "1"}}, "demo02").pairs["alm_takeman_info"]).size(), 2u);

  // The fund account changes only with the fund password's digest.
  const std::string digest = Md5(tradesrv::kDefaultFundPassword).substr(8, 16);
  Pairs change = {{"oper_flag", "2"},
                  {"acct_no", "demo01"},
                  {"member_id", "M001"},
                  {"old_account_no", "6222000000000001"},
                  {"new_account_no", "6222000000009999"},
                  {"exch_pwd", Md5("wrong").substr(8, 16)}};
  EXPECT_EQ(Ask("2031", change).code, "HJ202201");
  change["exch_pwd"] = tradesrv::kDefaultFundPassword;  // never the password itself
  EXPECT_EQ(Ask("2031", change).code, "HJ202201");
  change["exch_pwd"] = digest;
  ASSERT_EQ(Ask("2031", change).code, "00000000");
  EXPECT_EQ(Split(Ask("2031", {{"oper_flag", "1"}, {"member_id", "M001"}}).pairs["alm_result_info"])[0][4],
            "6222000000009999");
  EXPECT_EQ(Split(Ask("2031", {{"oper_flag", "1"}, {"member_id", "M001"}}, "demo02").pairs["alm_result_info"])[0][4],
            "6222000000000002");

  // Operators: added, refused twice, deregistered.
  const Pairs add = {{"oper_flag", "1"},     {"user_id", "op013"}, {"user_name", "周敏"},
                     {"tel", "13900000013"}, {"cert_type", "s"},   {"cert_num", "310000199303033456"}};
  ASSERT_EQ(Ask("1013", add).code, "00000000");
  EXPECT_NE(Ask("1013", add).code, "00000000");
  auto ops = Split(Ask("1013", {{"oper_flag", "5"}}).pairs["alm_user_info"]);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[2], (std::vector<std::string>{"op013", "周敏", "13900000013", "s", "310000199303033456"}));
  ASSERT_EQ(Ask("1013", {{"oper_flag", "4"}, {"user_id", "op013"}}).code, "00000000");
  EXPECT_NE(Ask("1013", {{"oper_flag", "4"}, {"user_id", "op013"}}).code, "00000000");
  EXPECT_EQ(Split(Ask("1013", {{"oper_flag", "5"}}).pairs["alm_user_info"]).size(), 2u);
}

// The partner institution listed is the one the account is bound to: a
// change to a known institution is listed next, a refused bind or change
// leaves it as it was.
TEST_F(CustomerServices, ThePartnerInstitutionListedIsTheOneBound) {
  const auto bound = [&] {
    const auto rows =
        Split(Ask("2203", {{"oper_flag", "4"}, {"acct_no", "demo01"}, {"member_id", "M001"}}).pairs["alm_result_info"]);
    return rows.empty() || rows[0].empty() ? std::string("none") : rows[0][0] + "/" + std::to_string(rows.size());
  };
  const struct {
    const char* flag;
    const char* code;
    bool served;
    const char* listed;
  } steps[] = {
      {"1", "100002", false, "100001/1"},  // already bound: no second binding
      {"3", "100009", false, "100001/1"},  // no such institution
      {"3", "100001", false, "100001/1"},  // the one already bound
      {"3", "100003", true, "100003/1"},  {"7", "100002", false, "100003/1"},
  };
  EXPECT_EQ(bound(), "100001/1");
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.flag) + " " + step.code);
    Reply r = Ask(
        "2203", {{"oper_flag", step.flag}, {"acct_no", "demo01"}, {"member_id", "M001"}, {"mid_branch_id", step.code}});
    EXPECT_EQ(r.code == "00000000", step.served) << r.pairs["rsp_msg"];
    EXPECT_EQ(bound(), step.listed);
  }
}

// The seat's queries and changes are served for the customer's seat only;
// the business types open are those a change names, once their documents
// are signed, the fixed one always among them; a refusal changes nothing.
TEST_F(CustomerServices, TheSeatsBusinessTypesChangeWithTheirSignatures) {
  for (const char* code : {"1011", "1504", "1505", "2031", "2203"}) {
    EXPECT_EQ(Ask(code, {{"oper_flag", "1"}, {"acct_no", "demo01"}}).code, "HJ400101") << code;
    EXPECT_EQ(Ask(code, {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"member_id", "M002"}}).code, "HJ400101") << code;
  }
  const auto types = [&] {
    std::vector<std::string> states;
    for (const auto& row : Split(Ask("1011", {{"oper_flag", "3"}, {"member_id", "M001"}}).pairs["alm_busi_info"]))
      states.push_back(row[2] + ":" + row[15] + row[11]);
    return states;
  };
  const auto change = [&](const std::string& flag, const std::vector<std::vector<std::string>>& rows) {
    return Ask("1504", {{"oper_flag", flag}, {"member_id", "M001"}, {"alm_busi_info", Rows(rows)}}).code;
  };
  const auto sign = [&](const std::vector<std::vector<std::string>>& rows) {
    return Ask("1505", {{"oper_flag", "1"}, {"member_id", "M001"}, {"alm_sign_info", Rows(rows)}}).code;
  };
  using States = std::vector<std::string>;
  ASSERT_EQ(types(), (States{"01:21", "02:21", "03:10"}));  // business:state signed
  EXPECT_EQ(change("1", {{"01", "L001"}, {"02", "L002"}, {"03", "L003"}}), "HJ400101") << "03 is unsigned";
  EXPECT_EQ(change("1", {{"02", "L002"}}), "HJ400101") << "01 is fixed";
  EXPECT_EQ(change("1", {{"01", "L001"}, {"09", "L009"}}), "HJ400101");
  EXPECT_EQ(change("3", {{"01", "L001"}}), "HJ400101");
  EXPECT_EQ(sign({{"03", "L003", "1.0"}}), "HJ400101") << "not the current version";
  EXPECT_EQ(sign({}), "HJ400101");
  EXPECT_EQ(types(), (States{"01:21", "02:21", "03:10"}));
  ASSERT_EQ(sign({{"03", "L003", "1.2"}}), "00000000");
  ASSERT_EQ(change("2", {{"01", "L001"}, {"03", "L003"}}), "00000000");
  EXPECT_EQ(types(), (States{"01:21", "02:11", "03:21"}));
  EXPECT_EQ(Split(Ask("1011", {{"oper_flag", "3"}, {"member_id", "M001"}}, "demo02").pairs["alm_busi_info"])[1][15],
            "2")
      << "the other customer's types stay";
}

// Another customer's short name is told (the pledge windows show it beside
// a counterparty's number): a customer of the exchange's, a counterparty of
// the desks'; an unknown number and any other question about another
// customer are refused.
TEST_F(CustomerServices, AnotherCustomersShortNameIsToldAndNothingElse) {
  Reply pledgee = Ask("2012", {{"oper_flag", "7"}, {"acct_no", "2000000001"}});
  ASSERT_EQ(pledgee.code, "00000000") << pledgee.pairs["rsp_msg"];
  EXPECT_EQ(pledgee.pairs["cust_abbr"], "华信实业");
  EXPECT_EQ(pledgee.pairs["cust_id"], "2000000001");
  Reply other = Ask("2012", {{"oper_flag", "7"}, {"acct_no", "1000000002"}});
  ASSERT_EQ(other.code, "00000000");
  EXPECT_FALSE(other.pairs["cust_abbr"].empty());
  EXPECT_EQ(other.pairs.count("member_id"), 0u) << "only the name";
  EXPECT_EQ(Ask("2012", {{"oper_flag", "7"}, {"acct_no", "3000000009"}}).code, "HJ400101");
  EXPECT_EQ(Ask("2012", {{"oper_flag", "1"}, {"acct_no", "2000000001"}}).code, "HJ400101");
  EXPECT_EQ(Ask("2012", {{"oper_flag", "7"}, {"acct_no", "2000000001"}}, "nobody").pairs.count("cust_abbr"), 0u)
      << "not without a login";
}

// A session without a login, or one naming another customer, is refused,
// and a value holding a line break is never written into an answer.
TEST_F(CustomerServices, OnlyTheLoggedInCustomerIsServed) {
  for (const char* code : {"1011", "1013", "2031", "2203", "5019", "5029", "G202"}) {
    EXPECT_EQ(Ask(code, {{"oper_flag", "1"}, {"acct_no", "demo01"}}, "nobody").code, "HJ100103") << code;
    EXPECT_EQ(Ask(code, {{"oper_flag", "1"}, {"acct_no", "demo02"}}).code, "HJ400101") << code;
  }
  EXPECT_EQ(Ask("1011", {{"oper_flag", "3"}, {"member_id", "M001\n@code=00000000"}}).code, "HJ100104");
}

// The fee rates of each instrument (the deferred ones with their deferral
// fee), the activities whose period meets the asked one, and the goods the
// points are redeemed for while the points last, the balance falling with
// each.
TEST_F(CustomerServices, FeesActivitiesAndRedemptions) {
  const auto all = Split(Ask("2001", {{"oper_flag", "1"}, {"exch_date", Day(-1)}}).pairs["alm_fare_info"]);
  const auto deferred = Split(Ask("2001", {{"oper_flag", "1"}, {"prod_code", "Au(T+D)"}}).pairs["alm_fare_info"]);
  ASSERT_EQ(deferred.size(), 2u);
  EXPECT_EQ(deferred[0].size(), 8u);
  EXPECT_EQ(deferred[0][6], "0.0004");
  EXPECT_GT(all.size(), deferred.size());
  EXPECT_EQ(all[0][0], Day(-1));

  auto activities = [&](const std::string& from, const std::string& to, const std::string& status = "") {
    return Split(Ask("7207", {{"oper_flag", "1"},
                              {"activity_start_date", from},
                              {"activity_end_date", to},
                              {"activity_status_id", status}})
                     .pairs["alm_result"]);
  };
  ASSERT_EQ(activities(Day(0), Day(0)).size(), 1u);
  EXPECT_EQ(activities(Day(0), Day(0))[0].size(), 23u);
  EXPECT_EQ(activities(Day(-90), Day(0)).size(), 2u);
  EXPECT_EQ(activities(Day(-90), Day(0), "2").size(), 1u);
  EXPECT_TRUE(activities(Day(50), Day(60)).empty());

  ASSERT_EQ(Split(Ask("7229", {{"oper_flag", "1"}}).pairs["alm_result"]).size(), 3u);
  // 12,345.50 points: two gold bars, then too few for a third
  EXPECT_EQ(Ask("7226", {{"oper_flag", "2"}, {"subject_matter_id", "S01"}}).code, "00000000");
  EXPECT_EQ(Ask("7226", {{"oper_flag", "2"}, {"subject_matter_id", "S01"}}).code, "00000000");
  EXPECT_EQ(Ask("7226", {{"oper_flag", "2"}, {"subject_matter_id", "S01"}}).code, "HJ400101");
  EXPECT_EQ(Ask("7226", {{"oper_flag", "2"}, {"subject_matter_id", "S99"}}).code, "HJ400101");
  EXPECT_EQ(Ask("5029", {{"oper_flag", "1"}}).pairs["integral_total"], "2345.50");
}

}  // namespace customerservices
