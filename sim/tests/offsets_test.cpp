// The offset of margin with stored metal at the exchange: the products and
// their parameters, the customer's applications and the offsets in force,
// an application, its revocation and the application to cancel an offset,
// asked of a running tradesrv.
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace offsets {

using Pairs = std::map<std::string, std::string>;

// A table of an answer: the header's keys and the rows by key.
std::vector<Pairs> TableRows(const std::string& text) {
  const std::string kCol = "\xA3\xFC", kRow = "\xA1\xC4", kCell = "\xA1\xA6";
  auto split = [](const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from < s.size()) {
      std::size_t end = s.find(sep, from);
      if (end == std::string::npos) end = s.size();
      parts.push_back(s.substr(from, end - from));
      from = end + sep.size();
    }
    return parts;
  };
  const std::vector<std::string> parts = split(text, kRow);
  std::vector<Pairs> rows;
  if (parts.empty()) return rows;
  const std::vector<std::string> keys = split(parts[0], kCol);
  for (const std::string& line : split(parts.size() > 1 ? parts[1] : "", kCol)) {
    const std::vector<std::string> cells = split(line, kCell);
    Pairs row;
    for (std::size_t i = 0; i < keys.size() && i < cells.size(); ++i) row[keys[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

std::string Day(int offset) {
  const std::time_t t = std::time(nullptr) + std::time_t(offset) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

class Offsets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(srv_.Start({"--exchange", "--tick-rate", "0.01", "--sections", "0000-2400"})); }
  Reply Ask(const std::string& code, Pairs pairs, const std::string& user = "demo01") {
    pairs.emplace("acct_no", user);
    Reply r;
    const int fd = Dial(srv_.port());
    EXPECT_GE(fd, 0);
    std::string frame;
    EXPECT_TRUE(SendAll(fd, TradeRequest(code, std::to_string(++seq_), user, pairs)) && ReadFrame(fd, 5000, &frame));
    ::close(fd);
    EXPECT_TRUE(ParseReply(frame, &r)) << frame;
    return r;
  }
  std::vector<Pairs> Applications(const Pairs& more = {}) {
    Pairs req = {{"oper_flag", "0"}};
    req.insert(more.begin(), more.end());
    Reply r = Ask("4610", req);
    EXPECT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    return TableRows(r.pairs["charge_resut"]);
  }
  std::vector<Pairs> InForce(const Pairs& more = {}) {
    Pairs req = {{"oper_flag", "0"}};
    req.insert(more.begin(), more.end());
    Reply r = Ask("4612", req);
    EXPECT_EQ(r.code, "00000000") << r.pairs["rsp_msg"];
    return TableRows(r.pairs["charge_cancel_resut"]);
  }
  Server srv_;
  int seq_ = 0;
};

// The products are the stored varieties, each with the parameters the
// application window reckons with; one asked for is listed alone.
TEST_F(Offsets, TheProductsCarryTheirParameters) {
  Reply all = Ask("4611", {{"oper_flag", "0"}, {"price_mul", "0.00000000"}, {"exch_date", Day(0)}});
  ASSERT_EQ(all.code, "00000000");
  const std::vector<Pairs> rows = TableRows(all.pairs["offset_prod_resut"]);
  ASSERT_EQ(rows.size(), 2u) << all.pairs["offset_prod_resut"];
  EXPECT_EQ(rows[0].at("offset_id"), "Au");
  EXPECT_EQ(rows[0].at("is_exch"), "1");
  EXPECT_EQ(rows[0].at("most_date"), "180");
  EXPECT_EQ(rows[0].at("exch_date"), Day(0));
  for (const char* key : {"offset_name", "price_mul", "dis_rate", "fund_mul", "offset_prod_stat"})
    EXPECT_FALSE(rows[1].at(key).empty()) << key;
  Reply one = Ask("4611", {{"oper_flag", "0"}, {"offset_id", "Ag"}});
  ASSERT_EQ(TableRows(one.pairs["offset_prod_resut"]).size(), 1u);
  EXPECT_EQ(TableRows(one.pairs["offset_prod_resut"])[0].at("offset_id"), "Ag");
}

// demo01 (2,000 g of gold) starts with a quarter of it in force from today
// and a tenth applied for today; the windows' default ranges (today) find
// each, a range of another day neither.
TEST_F(Offsets, TheCustomersOffsetsComeFromItsStorage) {
  const std::vector<Pairs> applied = Applications({{"e_exch_time_start", Day(0)},
                                                   {"e_exch_time_end", Day(0)},
                                                   {"charge_end_date_start", Day(0)},
                                                   {"charge_end_date_end", Day(0)}});
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].at("quantity"), "200");
  EXPECT_EQ(applied[0].at("charge_stat"), "101");
  EXPECT_EQ(applied[0].at("offsetname"), "黄金");
  EXPECT_FALSE(applied[0].at("local_serial_no").empty());
  EXPECT_GT(std::atof(applied[0].at("esti_amount").c_str()), 0);
  EXPECT_EQ(Applications().size(), 2u);
  const std::vector<Pairs> inForce = InForce({{"exch_date_start", Day(0)}, {"exch_date_end", Day(0)}});
  ASSERT_EQ(inForce.size(), 1u);
  EXPECT_EQ(inForce[0].at("quantity"), "500");
  EXPECT_EQ(inForce[0].at("state"), "105");
  EXPECT_EQ(inForce[0].at("appdate"), Day(-1));
  EXPECT_TRUE(InForce({{"exch_date_start", Day(-3)}, {"exch_date_end", Day(-2)}}).empty());
  // demo02 offsets silver, and never sees demo01's.
  Reply other = Ask("4612", {{"oper_flag", "0"}}, "demo02");
  const std::vector<Pairs> silver = TableRows(other.pairs["charge_cancel_resut"]);
  ASSERT_EQ(silver.size(), 1u);
  EXPECT_EQ(silver[0].at("offsetid"), "Ag");
}

// An application is listed as applied for and may be revoked once; an
// offset in force may have its cancellation applied for once.
TEST_F(Offsets, ApplyRevokeAndCancel) {
  struct Case {
    Pairs req;
    const char* code;
  };
  const Case refused[] = {
      {{{"oper_flag", "1"}, {"offsetid", "Cu"}, {"quantity", "10"}, {"duedate", Day(5)}}, "HJ400101"},
      {{{"oper_flag", "1"}, {"offsetid", "Au"}, {"quantity", "0"}, {"duedate", Day(5)}}, "HJ400101"},
      {{{"oper_flag", "1"}, {"offsetid", "Au"}, {"quantity", "1x"}, {"duedate", Day(5)}}, "HJ400101"},
      {{{"oper_flag", "1"}, {"offsetid", "Au"}, {"quantity", "10"}, {"duedate", Day(-1)}}, "HJ400101"},
      {{{"oper_flag", "1"}, {"offsetid", "Au"}, {"quantity", "10"}, {"duedate", Day(181)}}, "HJ400101"},
      {{{"oper_flag", "2"}, {"local_serial_no", "none"}}, "HJ400101"},
  };
  for (const Case& c : refused) EXPECT_EQ(Ask("4610", c.req).code, c.code) << c.req.at("oper_flag");
  EXPECT_EQ(Applications().size(), 2u);

  Reply made = Ask("4610", {{"oper_flag", "1"}, {"offsetid", "Au"}, {"quantity", "300"}, {"duedate", Day(180)}});
  ASSERT_EQ(made.code, "00000000") << made.pairs["rsp_msg"];
  const std::string serial = made.pairs["local_serial_no"];
  std::vector<Pairs> rows = Applications({{"b_offsetapplyno", ""}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].at("local_serial_no"), serial);
  EXPECT_EQ(rows[2].at("duedate"), Day(180));
  EXPECT_EQ(Ask("4610", {{"oper_flag", "2"}, {"local_serial_no", serial}}).code, "00000000");
  EXPECT_EQ(Applications()[2].at("charge_stat"), "102");
  EXPECT_EQ(Ask("4610", {{"oper_flag", "2"}, {"local_serial_no", serial}}).code, "HJ400101");

  const std::string applyNo = InForce()[0].at("offsetapplyno");
  EXPECT_EQ(Ask("4612", {{"oper_flag", "2"}, {"b_offsetapplyno", applyNo}}).code, "00000000");
  EXPECT_EQ(InForce()[0].at("state"), "106");
  EXPECT_EQ(Ask("4612", {{"oper_flag", "2"}, {"b_offsetapplyno", applyNo}}).code, "HJ400101");
  // another customer's offset is not demo01's to cancel
  const std::string theirs =
      TableRows(Ask("4612", {{"oper_flag", "0"}}, "demo02").pairs["charge_cancel_resut"])[0].at("offsetapplyno");
  EXPECT_EQ(Ask("4612", {{"oper_flag", "2"}, {"b_offsetapplyno", theirs}}).code, "HJ400101");
}

}  // namespace offsets

namespace offsets {

// The foreign currency offset: the goods, their sub-types and currencies,
// the customer's pledges with what stays available, and a pledge applied
// for, changed, deleted and one cancelled.
TEST_F(Offsets, ForeignCurrencyPledges) {
  EXPECT_EQ(TableRows(Ask("3601", {{"oper_flag", "1"}}).pairs["offsetconfig_result"])[0].at("offseted_id"), "F01");
  EXPECT_EQ(TableRows(Ask("3602", {{"oper_flag", "1"}, {"offseted_id", "F01"}}).pairs["htm_result"]).size(), 2u);
  EXPECT_TRUE(TableRows(Ask("3602", {{"oper_flag", "1"}, {"offseted_id", "G01"}}).pairs["htm_result"]).empty());
  const std::vector<Pairs> currencies =
      TableRows(Ask("1031", {{"oper_flag", "1"}, {"offseted_id", "F01"}, {"offset_type_id", "01"}})
                    .pairs["currencyconfig_result"]);
  ASSERT_EQ(currencies.size(), 3u);
  EXPECT_EQ(currencies[0].at("variety_id"), "USD");
  EXPECT_FALSE(Ask("3801", {{"oper_flag", "5"}}).pairs["alm_code_list"].empty());

  auto pledges = [&](const Pairs& more) {
    Pairs req = {{"oper_flag", "1"}, {"start_date", Day(-30)}, {"end_date", Day(0)}};
    for (const auto& [key, value] : more) req[key] = value;
    return TableRows(Ask("3801", req).pairs["htm_result"]);
  };
  // The dollars pledged five days ago and reviewed, the Hong Kong dollars
  // applied for today and those pledged and reviewed today.
  std::vector<Pairs> rows = pledges({});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("pledge_state"), "2");
  EXPECT_EQ(rows[0].at("check_stat"), "2");
  EXPECT_EQ(rows[0].at("apply_date"), Day(-5));
  EXPECT_EQ(rows[1].at("check_stat"), "0");
  EXPECT_EQ(rows[2].at("pledge_state"), "2");
  EXPECT_EQ(rows[2].at("check_stat"), "2");
  EXPECT_EQ(pledges({{"start_date", Day(0)}}).size(), 2u);
  EXPECT_EQ(pledges({{"pledge_state", "2"}}).size(), 2u);

  // 20,000 dollars held, 10,000 pledged: 10,000 stay available
  const Pairs usd = {{"offset_id", "F01"}, {"offset_type_id", "01"}, {"variety_id", "USD"}};
  Pairs values = usd;
  values.insert({{"oper_flag", "6"}, {"apply_bal", "1000"}});
  Reply v = Ask("3801", values);
  EXPECT_EQ(v.pairs["variety_can_use"], "10000.00");
  EXPECT_EQ(v.pairs["ref_amount"], "6390.00");
  Pairs tooMuch = usd, none = usd, add = usd;
  tooMuch.insert({{"oper_flag", "2"}, {"apply_bal", "10000.01"}});
  none.insert({{"oper_flag", "2"}, {"apply_bal", "0"}});
  add.insert({{"oper_flag", "2"}, {"apply_bal", "4000"}});
  EXPECT_EQ(Ask("3801", tooMuch).code, "HJ400101");
  EXPECT_EQ(Ask("3801", none).code, "HJ400101");
  Reply added = Ask("3801", add);
  ASSERT_EQ(added.code, "00000000") << added.pairs["rsp_msg"];
  const std::string no = added.pairs["pledge_no"];
  Pairs change = usd;
  change.insert({{"oper_flag", "3"}, {"pledge_no", no}, {"apply_bal", "6000"}});
  EXPECT_EQ(Ask("3801", change).code, "00000000");
  EXPECT_EQ(pledges({{"pledge_no", no}})[0].at("apply_bal"), "6000.00");
  EXPECT_EQ(Ask("3801", values).pairs["variety_can_use"], "4000.00");
  EXPECT_EQ(Ask("3801", {{"oper_flag", "4"}, {"pledge_no", no}}).code, "00000000");
  EXPECT_TRUE(pledges({{"pledge_no", no}}).empty());

  // the pledged dollars' cancellation, once; the applied Hong Kong dollars
  // are not pledged yet
  const std::string pledged = rows[0].at("pledge_no"), applied = rows[1].at("pledge_no");
  EXPECT_EQ(Ask("3803", {{"oper_flag", "2"}, {"orig_pledge_no", applied}}).code, "HJ400101");
  EXPECT_EQ(Ask("3803", {{"oper_flag", "2"}, {"orig_pledge_no", pledged}}).code, "00000000");
  EXPECT_EQ(Ask("3803", {{"oper_flag", "2"}, {"orig_pledge_no", pledged}}).code, "HJ400101");
  const std::vector<Pairs> cancels =
      TableRows(Ask("3803", {{"oper_flag", "1"}, {"orig_pledge_no", pledged}}).pairs["htm_result"]);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].at("variety_id"), "USD");
  EXPECT_TRUE(TableRows(Ask("3803", {{"oper_flag", "1"}, {"orig_pledge_no", applied}}).pairs["htm_result"]).empty());
  // demo02's pledges are its own
  EXPECT_TRUE(TableRows(Ask("3801", {{"oper_flag", "1"}}, "demo02").pairs["htm_result"]).empty());
}

}  // namespace offsets

namespace offsets {

// A settlement: the bank's quote of a currency, an inquiry that the held
// currency (less what is pledged) or the usable yuan must cover, its
// confirmation once, and the day's flow then holding it.
TEST_F(Offsets, ForeignCurrencySettlement) {
  EXPECT_FALSE(Ask("3201", {{"oper_flag", "5"}}).pairs["alm_result"].empty());
  Reply quote = Ask("3201", {{"oper_flag", "4"}, {"currency_id", "USD"}});
  EXPECT_EQ(quote.pairs["middle_price"], "7.1000");
  EXPECT_EQ(quote.pairs["buy_price"], "70787");
  EXPECT_EQ(quote.pairs["sell_price"], "71213");
  EXPECT_TRUE(Ask("3201", {{"oper_flag", "1"}}).pairs["alm_forex_list"].empty());
  struct Case {
    const char *type, *currency, *amount, *code;
  };
  const Case inquiries[] = {
      {"", "USD", "100", "HJ400101"},    {"1", "JPY", "100", "HJ400101"},
      {"1", "USD", "0", "HJ400101"},     {"1", "USD", "10000.01", "HJ400101"},  // 10,000 pledged of 20,000
      {"2", "USD", "60000", "HJ400101"},                                        // 426,000 yuan beyond the usable funds
      {"1", "USD", "1000", "00000000"},
  };
  Reply asked;
  for (const Case& c : inquiries) {
    asked = Ask("3201", {{"oper_flag", "2"},
                         {"forex_type", c.type},
                         {"currency_id", c.currency},
                         {"exch_bal", c.amount},
                         {"serial_no", "demo01123"}});
    EXPECT_EQ(asked.code, c.code) << c.type << " " << c.currency << " " << c.amount;
  }
  EXPECT_EQ(asked.pairs["forex_pre_deal_bal"], "7078.70");
  const Pairs confirm = {{"oper_flag", "3"}, {"ask_serial_no", asked.pairs["ask_serial_no"]}};
  EXPECT_EQ(Ask("3201", confirm).code, "00000000");
  EXPECT_EQ(Ask("3201", confirm).code, "HJ400101");
  const std::string flow = Ask("3201", {{"oper_flag", "1"}}).pairs["alm_forex_list"];
  EXPECT_NE(flow.find("7078.70"), std::string::npos) << flow;
  EXPECT_EQ(Ask("3801", {{"oper_flag", "6"}, {"variety_id", "USD"}}).pairs["variety_can_use"], "9000.00");
}

// The customer's foreign currency funds (1020 with `qry_forex`): a row a
// currency held, with what its pledges not cancelled hold, so that the held
// amount less the pledged one is what 3801 gives as the currency's usable
// amount; another customer's are its own.
TEST_F(Offsets, TheForexFundsTellTheCurrencyHeldAndPledged) {
  const std::vector<Pairs> rows =
      TableRows(Ask("1020", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"qry_forex", "1"}}).pairs["htm_forex_info"]);
  ASSERT_EQ(rows.size(), 2u);
  const struct {
    const char *currency, *held, *pledged, *usable;
  } cases[] = {{"HKD", "50000.00", "30000.00", "20000.00"}, {"USD", "20000.00", "10000.00", "10000.00"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].currency);
    EXPECT_EQ(rows[i].at("f_currency_id"), cases[i].currency);
    EXPECT_EQ(rows[i].at("f_can_use_bal"), cases[i].held);
    EXPECT_EQ(rows[i].at("f_manual_frozen"), "0.00");
    EXPECT_EQ(rows[i].at("f_pledge_bal"), cases[i].pledged);
    EXPECT_EQ(Ask("3801", {{"oper_flag", "6"}, {"variety_id", cases[i].currency}}).pairs["variety_can_use"],
              cases[i].usable);
  }
  EXPECT_EQ(Ask("1020", {{"oper_flag", "1"}, {"acct_no", "demo01"}, {"qry_fund", "1"}}).pairs.count("htm_forex_info"),
            0u)
      << "only when asked for";
  const std::vector<Pairs> euros = TableRows(
      Ask("1020", {{"oper_flag", "1"}, {"acct_no", "demo02"}, {"qry_forex", "1"}}, "demo02").pairs["htm_forex_info"]);
  ASSERT_EQ(euros.size(), 1u);
  EXPECT_EQ(euros[0].at("f_currency_id"), "EUR");
  EXPECT_EQ(euros[0].at("f_pledge_bal"), "0.00");
}

}  // namespace offsets
