// The exchange's day ends: what the past days' queries and the statements
// answer after them, and the date each exchange keeps for itself.
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include "sim/tests/test_support.h"
#include "sim/tradesrv/exchange.h"

using namespace simtest;

namespace exchangedays {

using Pairs = std::map<std::string, std::string>;

const std::string kItem = "\xA3\xFC", kRow = "\xA1\xC4", kCell = "\xA1\xA6";

// The day `ahead` days after the clock's, YYYYMMDD.
std::string Day(int ahead) {
  const std::time_t t = std::time(nullptr) + std::time_t(ahead) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

std::string Rows(std::initializer_list<std::initializer_list<std::string>> rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const std::string& cell : row) text += cell + kItem;
    text += kRow;
  }
  return text;
}

class ExchangeDays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(srv_.Start({"--exchange", "--seed", "42", "--tick-rate", "0.01", "--sections", "0000-2400"}));
  }
  Reply Ask(const std::string& code, const Pairs& pairs) {
    Reply r;
    const int fd = Dial(srv_.port());
    EXPECT_GE(fd, 0);
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq_), "demo01", pairs)) &&
                ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  }
  // The rows of a past days' query over every day.
  std::string PastDays(const std::string& query, std::initializer_list<const char*> fields) {
    std::string list;
    for (const char* field : fields) list += field + kRow;
    Reply r = Ask("6002", {{"query_id", query}, {"paginal_num", "10"}, {"curr_page", "1"}, {"alm_view_field", list}});
    EXPECT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    return r.pairs["alm_result"];
  }
  Server srv_;
  int seq_ = 0;
};

// The day's deposit, fee and opened lot are the ended day's close: the past
// days list it after the opening holdings' day and its statement holds it,
// beside the day before; the next day end adds the next day.
TEST_F(ExchangeDays, ThePastDaysCarryWhatEachEndedDayLeft) {
  ASSERT_EQ(Ask("3101", {{"oper_flag", "3"},
                         {"access_way", "1"},
                         {"exch_bal", "1000"},
                         {"fund_pwd", Md5(tradesrv::kDefaultFundPassword)}})
                .code,
            "00000000");
  // A buy at the day's upper limit takes the ask at once.
  Reply bought = Ask("4041", {{"acct_no", "demo01"},
                              {"prod_code", "Au(T+D)"},
                              {"bs", "b"},
                              {"offset_flag", "0"},
                              {"entr_price", "660.00"},
                              {"entr_amount", "1"}});
  ASSERT_EQ(bought.code, "00000000") << bought.pairs["rsp_msg"];
  const std::string state = srv_.Cmd("state demo01");
  ASSERT_EQ(Field(state, "posi"), "Au(T+D):3/0") << state;
  const std::string balance = Field(state, "bal"), fee = Field(state, "fee"), canUse = Field(state, "can_use");
  const std::string yesterday = Day(-1), today = Day(0);

  ASSERT_EQ(srv_.Cmd("endday"), "OK endday " + Day(1));
  EXPECT_EQ(PastDays("AcctFundHis", {"exch_date", "last_bal", "curr_bal", "curr_can_use", "in_bal", "real_exch_fare"}),
            Rows({{yesterday, "500000.00", "500000.00", "380300.00", "0.00", "0.00"},
                  {today, "500000.00", balance, canUse, "1000.00", fee}}));
  const std::string positions = PastDays("AcctDeferPosiHis", {"exch_date", "prod_code", "long_amt", "short_amt"});
  EXPECT_EQ(positions, Rows({{yesterday, "Au(T+D)", "2", "0"}, {today, "Au(T+D)", "3", "0"}}));
  EXPECT_EQ(PastDays("AcctStorageHis", {"exch_date", "variety_id", "curr_amt"}),
            Rows({{yesterday, "Au", "2000"}, {today, "Au", "2000"}}));

  // The ended day's statement: two lots the day before, one opened, three held.
  Reply r = Ask("6007", {{"oper_flag", "1"}, {"exch_date", today}});
  ASSERT_EQ(r.code, "00000000");
  const std::string defer = r.pairs["AcctSettleDefer"];
  EXPECT_NE(defer.find("Au(T+D)" + kCell), std::string::npos) << defer;
  EXPECT_NE(defer.find(kCell + "2" + kCell + "1" + kCell + "0" + kCell + "0" + kCell + "0" + kCell + "3" + kCell),
            std::string::npos)
      << defer;
  const std::string fund = r.pairs["AcctSettleFund"];
  EXPECT_EQ(fund.substr(fund.find(kRow) + kRow.size(), 9), "500000.00") << "the last balance first: " << fund;
  EXPECT_NE(fund.find(kCell + balance + kCell + canUse + kCell), std::string::npos) << fund;
  // The day before still holds the opening holdings; the new day is not
  // settled yet.
  EXPECT_NE(Ask("6007", {{"oper_flag", "1"}, {"exch_date", yesterday}})
                .pairs["AcctSettleDefer"]
                .find(kCell + "2" + kCell + "0" + kCell + "0" + kCell + "0" + kCell + "0" + kCell + "2" + kCell),
            std::string::npos);
  EXPECT_EQ(Ask("6007", {{"oper_flag", "1"}, {"exch_date", Day(1)}}).pairs.count("AcctSettleFund"), 0u);

  // A quiet day carries the same holdings, its own day's fee and transfers none.
  ASSERT_EQ(srv_.Cmd("endday"), "OK endday " + Day(2));
  EXPECT_EQ(PastDays("AcctFundHis", {"exch_date", "last_bal", "curr_bal", "in_bal", "real_exch_fare"}),
            Rows({{yesterday, "500000.00", "500000.00", "0.00", "0.00"},
                  {today, "500000.00", balance, "1000.00", fee},
                  {Day(1), balance, balance, "0.00", "0.00"}}));
  EXPECT_EQ(PastDays("AcctDeferPosiHis", {"exch_date", "long_amt"}),
            Rows({{yesterday, "2"}, {today, "3"}, {Day(1), "3"}}));
}

// The pledge desk dates what it is given by the exchange's day: after a day
// end a registration and a cancellation entered are the new day's, listed
// for that day and not for the machine's.
TEST_F(ExchangeDays, PledgesAreDatedByTheExchangesDay) {
  ASSERT_EQ(srv_.Cmd("endday"), "OK endday " + Day(1));
  const std::string line = kItem + "1000000001" + kItem + "S01" + kItem + "Au99.99" + kItem;
  ASSERT_EQ(Ask("5035", {{"oper_flag", "2"},
                         {"impawn_flag", "1"},
                         {"count", "1"},
                         {"impawn_std_amt", "1000"},
                         {"alm_impawn_flow_detail", line + "1000" + kItem + kRow}})
                .code,
            "00000000");
  ASSERT_EQ(Ask("5035", {{"oper_flag", "5"}, {"local_impawn_no", "LI000002"}}).code, "00000000");
  ASSERT_EQ(Ask("5106", {{"oper_flag", "2"},
                         {"impawn_check_no", "DJ000002"},
                         {"count", "1"},
                         {"c_impawn_amt", "500"},
                         {"alm_impawn_flow_detail_cancel", line + "500" + kItem + kRow}})
                .code,
            "00000000");
  const struct {
    std::string code, table, entered;
  } lists[] = {{"5034", "htm_impawn_flow_detail", "LI000003"}, {"5105", "htm_impawn_flow_detail_cancel", "LC000001"}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.code);
    for (int ahead : {1, 0}) {
      const std::string day = Day(ahead);
      Reply r = Ask(list.code, {{"oper_flag", "1"}, {"start_date", day}, {"end_date", day}});
      ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
      EXPECT_EQ(r.pairs[list.table].find(list.entered) != std::string::npos, ahead == 1)
          << day << " " << r.pairs[list.table];
    }
  }
}

// The ETF, take-delivery and fixing desks date their records by the
// exchange's day: after a day end the funds list the new day with their
// subscription window counted from it, a take sheet applied for and revoked
// is the new day's (listed for it, not for the machine's), and the fixing
// sessions are the new day's.
TEST_F(ExchangeDays, TheEtfTakeAndFixingDesksDateByTheExchangesDay) {
  ASSERT_EQ(srv_.Cmd("endday"), "OK endday " + Day(1));
  Reply funds = Ask("4510", {{"oper_flag", "1"}});
  ASSERT_EQ(funds.code, "00000000") << funds.pairs["rsp_msg"];
  std::string table;
  for (const auto& pair : funds.pairs) table += pair.second + "\n";
  for (int ahead : {1, 8, 11}) EXPECT_NE(table.find(Day(ahead)), std::string::npos) << ahead << "\n" << table;

  Reply applied = Ask("5101", {{"oper_flag", "2"},
                               {"variety_id", "Au99.99"},
                               {"app_amount", "1000"},
                               {"take_man", "demo"},
                               {"cert_num", "110101199001011234"},
                               {"app_pwd", "123456"}});
  ASSERT_EQ(applied.code, "00000000") << applied.pairs["rsp_msg"];
  const std::string sheet = applied.pairs["local_sheet_no"];
  ASSERT_FALSE(sheet.empty());
  ASSERT_EQ(Ask("5101", {{"oper_flag", "3"}, {"local_sheet_no", sheet}}).code, "00000000");
  for (int ahead : {1, 0}) {
    const std::string day = Day(ahead);
    Reply r = Ask("5101", {{"oper_flag", "1"}, {"start_date", day}, {"end_date", day}});
    ASSERT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    const std::string rows = r.pairs["htm_take_sheet_detail"];
    EXPECT_EQ(rows.find(sheet) != std::string::npos, ahead == 1) << day << " " << rows;
    // Its end is a week on, its revocation the new day's.
    if (ahead == 1) EXPECT_NE(rows.find(Day(8)), std::string::npos) << rows;
  }

  Reply sessions = Ask("4003", {{"oper_flag", "1"}});
  ASSERT_EQ(sessions.code, "00000000") << sessions.pairs["rsp_msg"];
  const std::string rounds = sessions.pairs["htm_fp_round"];
  EXPECT_NE(rounds.find(Day(1)), std::string::npos) << rounds;
  EXPECT_EQ(rounds.find(Day(0)), std::string::npos) << rounds;
}

// Each exchange counts its own day ends: one that ends days moves no other's
// date, and a new one starts on the clock's day.
TEST(ExchangeDate, EachExchangeKeepsItsOwnDate) {
  tradesrv::ExchangeConfig config;
  config.customers = tradesrv::DemoCustomers();
  tradesrv::Exchange first(config), second(config);
  std::vector<tradesrv::Push> pushes;
  EXPECT_EQ(first.EndDay(&pushes), Day(1));
  EXPECT_EQ(first.EndDay(&pushes), Day(2));
  EXPECT_EQ(first.DaysAhead(), 2);
  EXPECT_EQ(second.DaysAhead(), 0);
  EXPECT_EQ(second.EndDay(&pushes), Day(1));
  tradesrv::Exchange third(config);
  EXPECT_EQ(third.DaysAhead(), 0);
  // Its past days are the one before the clock's day.
  std::string answer;
  ASSERT_TRUE(third.Handle(
      "6002", "demo01",
      {{"query_id", "AcctFundHis"}, {"paginal_num", "10"}, {"curr_page", "1"}, {"alm_view_field", "exch_date" + kRow}},
      0, &answer, &pushes));
  EXPECT_NE(answer.find(Day(-1) + kItem + kRow), std::string::npos) << answer;
  EXPECT_EQ(answer.find(Day(0)), std::string::npos) << answer;
}

}  // namespace exchangedays
