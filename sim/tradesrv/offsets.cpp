// The offset of margin with stored metal at the simulated exchange: the
// products a customer may offset with and their parameters, the customer's
// applications, their revocation, the offsets in force and the application
// to cancel one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sim/tradesrv/exchange.h"
#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {

constexpr char kOffsetOk[] = "00000000";
constexpr char kOffsetRefused[] = "HJ400101";

// The states of an offset, as the code table "offset_stat" names them:
// applied for, revoked, in force (whose cancellation may be applied for)
// and its cancellation applied for.
constexpr char kApplied[] = "101";
constexpr char kRevoked[] = "102";
constexpr char kInForce[] = "105";
constexpr char kCancelApplied[] = "106";

// A product to offset with: a variety of the storage, priced by the book of
// its spot instrument (silver by the kilogram, the storage by the gram).
struct OffsetProduct {
  const char* id;
  const char* name;
  const char* varietyType;  // code table "b_variety_type"
  const char* book;
  // How many grams the quoted price covers: 1 for a price per gram, 1000 for a price per kilogram.
  // The estimates divide by it, so it must not be zero.
  double gramsPerPriceUnit;
  // These stay text because 4611 sends them exactly as written; where arithmetic needs them they
  // go through atof or atoi, so each must hold a plain number. Only priceMul and disRate enter the
  // estimate, and mostDays bounds the due date of an application.
  const char *priceMul, *disRate, *fundMul, *mostDays;
};
// The ids serve two lookups and must fit both: the variety names under which a customer's storage
// is kept and the "offsetid" of a request.
constexpr OffsetProduct kOffsetProducts[] = {
    {"Au", "黄金", "1", "Au99.99", 1, "1.00", "0.80", "3.00", "180"},
    {"Ag", "白银", "3", "Ag(T+D)", 1000, "1.00", "0.70", "2.00", "90"},
};

// The foreign currencies a customer may pledge: the goods "F01", by cash
// (现汇) or notes (现钞), each currency with its reference price in yuan,
// its discount rate and the unit its quantity is counted in.
struct ForexVariety {
  const char* id;
  const char* name;
  double refRate, disRate;
};
constexpr char kForexGoods[] = "F01";
// The name of a currency also goes out as the unit it is counted in. The rates are yuan for one
// unit, so 1000 dollars count for 1000 * 7.10 * 0.90 = 6390.00 yuan of margin.
constexpr ForexVariety kForexVarieties[] = {
    {"USD", "美元", 7.10, 0.90}, {"HKD", "港币", 0.91, 0.85}, {"EUR", "欧元", 7.75, 0.85}};
constexpr const char* kForexSubTypes[][2] = {{"01", "现汇"}, {"02", "现钞"}};
constexpr int kForexMostDays = 180;

// The states of a pledge application ("pledge_state": applied for, pledged,
// cancelled) and of its review ("check_stat": not reviewed, refused,
// passed); a cancellation applied for is in the first state. A pledge may
// be cancelled once it is pledged and its review has passed.
constexpr char kPledgeApplied[] = "1";
constexpr char kPledgeInForce[] = "2";
constexpr char kPledgeCancelled[] = "3";
constexpr char kCheckNone[] = "0";
constexpr char kCheckPassed[] = "2";

// The pointer leads into a constant table and stays valid for the whole run. An unknown id gives
// null, which callers must test before they read a rate from it.
const ForexVariety* FindForexVariety(const std::string& id) {
  for (const ForexVariety& v : kForexVarieties)
    if (id == v.id) return &v;
  return nullptr;
}

// Compares the codes "01" and "02", not the names, so a request that sends the name is refused as
// an unknown subtype.
bool KnownSubType(const std::string& id) {
  for (const auto& t : kForexSubTypes)
    if (id == t[0]) return true;
  return false;
}

// What of a currency the customer holds and has not pledged (applied for or
// pledged), besides the application `except`.
template <typename Holder>
double ForexAvailable(const Holder& c, const std::string& variety, const std::string& except) {
  // Looked up with find because the holder may be const, and so that asking about a currency the
  // customer lacks adds no entry; such a currency counts as 0.
  const auto held = c.forex.find(variety);
  double left = held == c.forex.end() ? 0 : held->second;
  // An application takes its amount from the moment it is made, before it is reviewed, so the same
  // money cannot be applied for twice; a cancelled one takes nothing. Every row must carry these
  // keys, since at() throws on a missing one.
  for (const auto& p : c.pledges)
    if (p.at("variety_id") == variety && p.at("pledge_no") != except && p.at("pledge_state") != kPledgeCancelled)
      left -= std::atof(p.at("apply_bal").c_str());
  // With the opening data of demo01 the Hong Kong dollars come to 50000 - 20000 - 10000 = 20000,
  // since the applied and the pledged part both count.
  return left;
}

// Matches the id exactly, letter case included, and gives null for a variety that cannot be
// offset; OpenOffsets skips such a variety, while 4610 refuses it.
const OffsetProduct* FindOffsetProduct(const std::string& id) {
  for (const OffsetProduct& p : kOffsetProducts)
    if (id == p.id) return &p;
  return nullptr;
}

// Builds the first three lines of an answer. An empty flag goes out as "0", and the text ends with
// a line break so that callers can append further fields or a table directly.
std::string OffsetHead(const char* code, const std::string& msg, const std::string& flag) {
  return std::string("@code=") + code + "\noper_flag=" + (flag.empty() ? "0" : flag) + "\nrsp_msg=" + msg + "\n";
}

// The time comes from the machine's local clock and is not moved by daysAhead_, unlike the dates
// beside it. localtime_r fills the local struct, so calls on several threads share no buffer.
std::string OffsetNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%H:%M:%S", &tm);
  return b;
}

// Amounts are also stored in this form and read back with atof, so whatever goes through here is
// kept to two decimals: 12.346 becomes "12.35".
std::string OffsetMoney(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Returns a reference, either into the request or to a static empty string, so a caller may hold
// it as long as the request lives. A missing field and an empty one look the same to callers.
const std::string& OffsetField(const std::map<std::string, std::string>& req, const char* key) {
  static const std::string kNone;
  const auto it = req.find(key);
  return it == req.end() ? kNone : it->second;
}

// Whether a date lies in a range whose ends may be left empty.
bool OffsetInRange(const std::string& day, const std::string& from, const std::string& to) {
  // Dates are compared as text, which gives calendar order as long as they are eight digits with
  // the year first. Both ends belong to the range.
  return (from.empty() || day >= from) && (to.empty() || day <= to);
}

// The column list decides what is sent and in which order; further keys of a row are ignored. The
// rows are passed as pointers and must outlive the call.
std::string OffsetTable(const char* key, const std::vector<const char*>& columns,
                        const std::vector<const std::map<std::string, std::string>*>& rows) {
  std::string text = std::string("@table ") + key + "\n";
  for (std::size_t i = 0; i < columns.size(); ++i) text += std::string(i ? "|" : "") + columns[i];
  text += "\n";
  for (const auto* row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A row without this key still yields a cell, so the later cells stay under their own
      // headings.
      const auto cell = row->find(columns[i]);
      text += (i ? "|" : "") + TableCell(cell == row->end() ? std::string() : cell->second);
    }
    text += "\n";
  }
  return text + "@end\n";
}

}  // namespace

// Must agree with the branches in Offsets. A code listed here without a branch of its own there
// would be treated as 4612, which is the last part and is not tested for.
bool Exchange::ServesOffsets(const std::string& code) {
  return code == "4610" || code == "4611" || code == "4612" || code == "3601" || code == "3602" || code == "1031" ||
         code == "3801" || code == "3803" || code == "3201";
}

// Fills a customer's opening data and reads c.setting and c.storage, so both must be set
// beforehand. The rows are appended, so a second call for the same customer would double them.
void Exchange::OpenOffsets(Customer& c) const {
  // The last four characters of the account make the numbers differ between customers: account
  // 1000012345 gives CM23451 for its first row. An account of four characters or fewer contributes
  // nothing.
  const std::string tail = c.setting.account.size() > 4 ? c.setting.account.substr(c.setting.account.size() - 4) : "";
  int seq = 0;
  // Builds one row of c.charges. Both day counts are relative to today: appliedDaysAgo goes back,
  // dueDays goes forward.
  auto add = [&](const OffsetProduct& p, long grams, int appliedDaysAgo, int dueDays, const char* state) {
    ++seq;
    std::map<std::string, std::string> row;
    row["local_serial_no"] = "CM" + tail + std::to_string(seq);
    row["offsetapplyno"] = row["b_offsetapplyno"] = "OA" + tail + std::to_string(seq);
    row["acct_no"] = c.setting.account;
    row["offsetid"] = p.id;
    row["offsetname"] = p.name;
    row["quantity"] = std::to_string(grams);
    row["appdate"] = ExchangeDay(0, -appliedDaysAgo);
    row["apptime"] = "10:15:00";
    row["duedate"] = ExchangeDay(0, dueDays);
    // This compares addresses, so the caller must pass the constant kInForce itself and not an
    // equal text. An offset comes in force the day after its application: applied for 1 day ago
    // gives 1 - 1 = 0, which is today.
    row["submitdate"] = state == kInForce ? ExchangeDay(0, 1 - appliedDaysAgo) : "";
    // 4612 selects by this day with at(), so it must be present in every row; one not yet in force
    // takes its application day.
    row["exch_date"] = row["submitdate"].empty() ? row["appdate"] : row["submitdate"];
    simmarket::Book b;
    // The last traded price is used, or the last close while nothing has traded. Without a book
    // the price is 0 and so is the estimate.
    const double price = market_.FindBook(p.book, &b) ? (b.last > 0 ? b.last : b.lastClose) : 0;
    // For 5000 grams of silver at 4000 yuan a kilogram: 5000 * 4000 / 1000 * 1.00 * 0.70 =
    // 14000.00. For 100 grams of gold at 500 yuan a gram: 100 * 500 / 1 * 1.00 * 0.80 = 40000.00.
    row["esti_amount"] =
        OffsetMoney(grams * price / p.gramsPerPriceUnit * std::atof(p.priceMul) * std::atof(p.disRate));
    // The state is kept under two keys because 4610 shows "charge_stat" and 4612 shows and tests
    // "state". Every change of state must write both.
    row["charge_stat"] = state;
    row["state"] = state;
    c.charges.push_back(row);
  };
  // The foreign currency kept with the bank: demo01 dollars and Hong Kong
  // dollars, a part of the dollars pledged five days ago, a
  // part of the Hong Kong dollars applied for today and another part
  // applied for, reviewed and pledged today; demo02 euros.
  if (c.setting.id == "demo01") c.forex = {{"USD", 20000}, {"HKD", 50000}};
  if (c.setting.id == "demo02") c.forex = {{"EUR", 10000}};
  // The due day runs from the day of application, so a pledge made 5 days ago falls due 180 - 5 =
  // 175 days from today.
  auto pledge = [&](const char* variety, double amount, int appliedDaysAgo, const char* state, const char* check) {
    c.pledges.push_back({{"pledge_no", "FP" + tail + std::to_string(c.pledges.size() + 1)},
                         {"acct_no", c.setting.account},
                         {"offset_id", kForexGoods},
                         {"offset_type_id", kForexSubTypes[0][0]},
                         {"variety_id", variety},
                         {"apply_bal", OffsetMoney(amount)},
                         {"apply_date", ExchangeDay(0, -appliedDaysAgo)},
                         {"due_date", ExchangeDay(0, kForexMostDays - appliedDaysAgo)},
                         {"check_stat", check},
                         {"pledge_state", state}});
  };
  // The pledges depend on the currencies set just above, so they must come after them. Of the
  // 20000 dollars of demo01 this leaves 10000 free.
  if (c.forex.count("USD")) pledge("USD", 10000, 5, kPledgeInForce, kCheckPassed);
  if (c.forex.count("HKD")) pledge("HKD", 20000, 0, kPledgeApplied, kCheckNone);
  if (c.forex.count("HKD")) pledge("HKD", 10000, 0, kPledgeInForce, kCheckPassed);
  // A part of each variety stored: a quarter applied for yesterday and in
  // force from today, a tenth applied for today for the day's margin.
  for (const auto& [variety, grams] : c.storage) {
    const OffsetProduct* p = FindOffsetProduct(variety);
    // Below 10 grams the tenth applied for would round down to 0 grams, a quantity that 4610
    // itself refuses.
    if (!p || grams < 10) continue;
    // The shares are cut to whole grams: 1005 grams stored give 251 in force and 100 applied for.
    // The 80 days stay within the longest term of both products, 180 and 90.
    add(*p, grams / 4, 1, 80, kInForce);
    add(*p, grams / 10, 0, 0, kApplied);
  }
}

// Dispatches on the code first and then on oper_flag. A flag without its own branch counts as a
// query, and each refusal returns before the customer's data is changed.
std::string Exchange::Offsets(const std::string& code, Customer& c, const std::map<std::string, std::string>& req) {
  const std::string flag = OffsetField(req, "oper_flag");
  // The exchange's day, moved on by daysAhead_; the due dates and the new rows below are measured
  // against this one and not against the machine's date.
  const std::string today = ExchangeDay(daysAhead_, 0);
  if (code == "3201") return ForexSettlement(c, req);
  if (code == "3601" || code == "3602" || code == "1031" || code == "3801" || code == "3803")
    return ForexOffsets(code, c, req);
  if (code == "4611") {
    static const std::vector<const char*> kColumns = {
        "offset_id", "offset_name", "offset_prod_type", "offset_name_2",    "price_mul", "dis_rate",
        "fund_mul",  "most_date",   "is_exch",          "offset_prod_stat", "exch_date"};
    std::vector<std::map<std::string, std::string>> rows;
    const std::string& asked = OffsetField(req, "offset_id");
    for (const OffsetProduct& p : kOffsetProducts) {
      // An empty id lists all products. An unknown one gives a successful answer with an empty
      // table, not a refusal.
      if (!asked.empty() && asked != p.id) continue;
      rows.push_back({{"offset_id", p.id},
                      {"offset_name", p.name},
                      {"offset_prod_type", "1"},
                      {"offset_name_2", p.varietyType},
                      {"price_mul", p.priceMul},
                      {"dis_rate", p.disRate},
                      {"fund_mul", p.fundMul},
                      {"most_date", p.mostDays},
                      {"is_exch", "1"},
                      {"offset_prod_stat", "3"},
                      {"exch_date", OffsetField(req, "exch_date").empty() ? today : OffsetField(req, "exch_date")}});
    }
    // The pointers are taken once rows is complete, because a vector that grows may move its
    // elements and leave earlier pointers dangling.
    std::vector<const std::map<std::string, std::string>*> shown;
    for (const auto& r : rows) shown.push_back(&r);
    return OffsetHead(kOffsetOk, "查询成功", flag) + OffsetTable("offset_prod_resut", kColumns, shown);
  }
  if (code == "4610" && flag == "1") {
    const OffsetProduct* p = FindOffsetProduct(OffsetField(req, "offsetid"));
    if (!p) return OffsetHead(kOffsetRefused, "充抵物不存在:" + OffsetField(req, "offsetid"), flag);
    const std::string& quantity = OffsetField(req, "quantity");
    // Ten digits at most keep the number within a 64-bit long. Everything else, such as "-5",
    // "1.5" or an empty field, comes to 0 and is refused by the next test.
    const long grams = AllDigits(quantity) && quantity.size() <= 10 ? std::atol(quantity.c_str()) : 0;
    if (grams < 1) return OffsetHead(kOffsetRefused, "充抵申请数量必须大于0", flag);
    const std::string& due = OffsetField(req, "duedate");
    // The length and digit checks come first because the comparison with today is one of texts and
    // means calendar order only for eight digits. Today itself is accepted.
    if (due.size() != 8 || !AllDigits(due) || due < today)
      return OffsetHead(kOffsetRefused, "充抵到期日不能小于当前交易日", flag);
    // The last day allowed is still accepted: silver may run up to and including the 90th day
    // after the exchange's day.
    if (due > ExchangeDay(daysAhead_, std::atoi(p->mostDays)))
      return OffsetHead(kOffsetRefused, "充抵到期日超出最长充抵期限", flag);
    const std::string tail = c.setting.account.size() > 4 ? c.setting.account.substr(c.setting.account.size() - 4) : "";
    // Neither revoking nor cancelling removes a row from c.charges, so the count plus one is a
    // number not yet given out. It also carries on the numbers from OpenOffsets.
    const std::string no = std::to_string(c.charges.size() + 1);
    simmarket::Book b;
    const double price = market_.FindBook(p->book, &b) ? (b.last > 0 ? b.last : b.lastClose) : 0;
    // The row needs every key that the queries read with at(). "exch_date" is the application day
    // here because the offset is not yet in force.
    c.charges.push_back({{"local_serial_no", "CM" + tail + no},
                         {"offsetapplyno", "OA" + tail + no},
                         {"b_offsetapplyno", "OA" + tail + no},
                         {"acct_no", c.setting.account},
                         {"offsetid", p->id},
                         {"offsetname", p->name},
                         {"quantity", std::to_string(grams)},
                         {"appdate", today},
                         {"apptime", OffsetNow()},
                         {"duedate", due},
                         {"submitdate", ""},
                         {"exch_date", today},
                         {"esti_amount", OffsetMoney(grams * price / p->gramsPerPriceUnit * std::atof(p->priceMul) *
                                                     std::atof(p->disRate))},
                         {"charge_stat", kApplied},
                         {"state", kApplied}});
    // The serial number goes back to the client because a revocation (flag 2) finds the
    // application by it.
    return OffsetHead(kOffsetOk, "充抵申请已受理", flag) + "local_serial_no=CM" + tail + no + "\n";
  }
  if (code == "4610" && flag == "2") {
    for (auto& row : c.charges) {
      if (row["local_serial_no"] != OffsetField(req, "local_serial_no")) continue;
      // Only an application still waiting can be revoked. One in force goes through 4612 instead,
      // and one already revoked is refused here as well.
      if (row["charge_stat"] != kApplied) return OffsetHead(kOffsetRefused, "该充抵申请不能撤销", flag);
      row["charge_stat"] = row["state"] = kRevoked;
      return OffsetHead(kOffsetOk, "充抵申请已撤销", flag);
    }
    return OffsetHead(kOffsetRefused, "充抵申请不存在", flag);
  }
  // Any other flag of 4610 is a query over all states, revoked ones included. An empty condition
  // lets every row pass, and the conditions given must all hold.
  if (code == "4610") {
    static const std::vector<const char*> kColumns = {"local_serial_no", "b_offsetapplyno", "appdate",  "apptime",
                                                      "offsetid",        "offsetname",      "quantity", "duedate",
                                                      "esti_amount",     "charge_stat"};
    std::vector<const std::map<std::string, std::string>*> rows;
    for (const auto& row : c.charges) {
      if (!OffsetField(req, "offsetid").empty() && row.at("offsetid") != OffsetField(req, "offsetid")) continue;
      // The request names the field "b_offsetapplyno" while the row is tested on "offsetapplyno";
      // both keys get the same number when a row is made.
      if (!OffsetField(req, "b_offsetapplyno").empty() &&
          row.at("offsetapplyno") != OffsetField(req, "b_offsetapplyno"))
        continue;
      // Despite its name this pair of fields is matched against the application date and not
      // against a time or "exch_date".
      if (!OffsetInRange(row.at("appdate"), OffsetField(req, "e_exch_time_start"), OffsetField(req, "e_exch_time_end")))
        continue;
      if (!OffsetInRange(row.at("duedate"), OffsetField(req, "charge_end_date_start"),
                         OffsetField(req, "charge_end_date_end")))
        continue;
      rows.push_back(&row);
    }
    return OffsetHead(kOffsetOk, "查询成功", flag) + OffsetTable("charge_resut", kColumns, rows);
  }
  // 4612: the offsets in force (and those whose cancellation is applied
  // for), by the day they came in force.
  if (flag == "2") {
    for (auto& row : c.charges) {
      if (row["offsetapplyno"] != OffsetField(req, "b_offsetapplyno")) continue;
      // A second application to cancel is refused here too, since the first has moved the state
      // from 105 to 106.
      if (row["state"] != kInForce) return OffsetHead(kOffsetRefused, "该充抵不能申请撤销", flag);
      // The offset stays in the 4612 list after this, now shown with state 106.
      row["state"] = row["charge_stat"] = kCancelApplied;
      return OffsetHead(kOffsetOk, "充抵撤销申请已受理", flag);
    }
    return OffsetHead(kOffsetRefused, "充抵申请单不存在", flag);
  }
  static const std::vector<const char*> kColumns = {"offsetapplyno", "appdate", "apptime",    "offsetid", "offsetname",
                                                    "quantity",      "duedate", "submitdate", "state",    "exch_date"};
  std::vector<const std::map<std::string, std::string>*> rows;
  for (const auto& row : c.charges) {
    if (row.at("state") != kInForce && row.at("state") != kCancelApplied) continue;
    if (!OffsetField(req, "offsetid").empty() && row.at("offsetid") != OffsetField(req, "offsetid")) continue;
    if (!OffsetField(req, "b_offsetapplyno").empty() && row.at("offsetapplyno") != OffsetField(req, "b_offsetapplyno"))
      continue;
    if (!OffsetInRange(row.at("exch_date"), OffsetField(req, "exch_date_start"), OffsetField(req, "exch_date_end")))
      continue;
    rows.push_back(&row);
  }
  return OffsetHead(kOffsetOk, "查询成功", flag) + OffsetTable("charge_cancel_resut", kColumns, rows);
}

// 3601, 3602 and 1031 answer from the constant tables and touch no customer data. 3801 keeps
// c.pledges, and 3803, which is not tested for, keeps c.pledgeCancels.
std::string Exchange::ForexOffsets(const std::string& code, Customer& c,
                                   const std::map<std::string, std::string>& req) {
  const std::string flag = OffsetField(req, "oper_flag");
  const std::string today = ExchangeDay(daysAhead_, 0);
  const std::string tail = c.setting.account.size() > 4 ? c.setting.account.substr(c.setting.account.size() - 4) : "";
  if (code == "3601") {
    const std::map<std::string, std::string> goods = {{"offseted_id", kForexGoods},
                                                      {"offseted_type", "外币"},
                                                      {"offset_max_day", std::to_string(kForexMostDays)},
                                                      {"offset_grace_day", "5"}};
    return OffsetHead(kOffsetOk, "查询成功", flag) +
           OffsetTable("offsetconfig_result", {"offseted_id", "offseted_type", "offset_max_day", "offset_grace_day"},
                       {&goods});
  }
  const std::string& goodsId = OffsetField(req, "offseted_id");
  if (code == "3602") {
    std::vector<std::map<std::string, std::string>> rows;
    // Goods other than "F01" leave the table empty; the answer is still a success and carries the
    // goods id that was asked for.
    if (goodsId == kForexGoods)
      for (const auto& t : kForexSubTypes)
        rows.push_back({{"offset_type_id", t[0]}, {"offset_type_name", t[1]}, {"offset_type_short_name", t[1]}});
    std::vector<const std::map<std::string, std::string>*> shown;
    for (const auto& r : rows) shown.push_back(&r);
    return OffsetHead(kOffsetOk, "查询成功", flag) + "offseted_id=" + TableCell(goodsId) +
           "\noffseted_name=" + (goodsId == kForexGoods ? "外币" : "") + "\n" +
           OffsetTable("htm_result", {"offset_type_id", "offset_type_name", "offset_type_short_name"}, shown);
  }
  if (code == "1031") {
    std::vector<std::map<std::string, std::string>> rows;
    // Goods and subtype must both be known for a row to appear. Cash and notes offer the same
    // currencies.
    if (goodsId == kForexGoods && KnownSubType(OffsetField(req, "offset_type_id")))
      for (const ForexVariety& v : kForexVarieties)
        rows.push_back({{"variety_id", v.id}, {"variety_name", v.name}, {"count_unit", v.name}});
    std::vector<const std::map<std::string, std::string>*> shown;
    for (const auto& r : rows) shown.push_back(&r);
    return OffsetHead(kOffsetOk, "查询成功", flag) +
           OffsetTable("currencyconfig_result", {"variety_id", "variety_name", "count_unit"}, shown);
  }
  auto available = [&](const std::string& variety, const std::string& except) {
    return ForexAvailable(c, variety, except);
  };
  // Gives a pointer into c.pledges, which is good until a row is added or erased. An empty number
  // finds nothing, so a request without one gets the refusal for a missing application.
  auto find = [&](const std::string& no) -> std::map<std::string, std::string>* {
    for (auto& p : c.pledges)
      if (!no.empty() && p.at("pledge_no") == no) return &p;
    return nullptr;
  };
  static const std::vector<const char*> kPledgeColumns = {"pledge_no",  "acct_no",     "offset_id",  "offset_type_id",
                                                          "variety_id", "apply_bal",   "apply_date", "due_date",
                                                          "check_stat", "pledge_state"};
  if (code == "3801") {
    // A "@list" has no heading row, unlike a "@table", so the client reads each line by position:
    // the state's code, then its name.
    if (flag == "5") {
      return OffsetHead(kOffsetOk, "查询成功", flag) + "@list alm_code_list\n" + kPledgeApplied + "|已申请\n" +
             kPledgeInForce + "|已质押\n" + kPledgeCancelled + "|已注销\n@end\n";
    }
    if (flag == "1") {
      std::vector<const std::map<std::string, std::string>*> rows;
      for (const auto& p : c.pledges) {
        // The four keys have the same names in the request and in the row, so one loop tests them;
        // an empty field sets no condition.
        bool shown = OffsetInRange(p.at("apply_date"), OffsetField(req, "start_date"), OffsetField(req, "end_date"));
        for (const char* key : {"pledge_no", "offset_id", "offset_type_id", "pledge_state"})
          shown = shown && (OffsetField(req, key).empty() || OffsetField(req, key) == p.at(key));
        if (shown) rows.push_back(&p);
      }
      return OffsetHead(kOffsetOk, "查询成功", flag) + OffsetTable("htm_result", kPledgeColumns, rows);
    }
    // Looked up ahead of the flags and possibly null, so each branch that reads it tests it first.
    // Deleting (flag 4) needs no currency and ignores it.
    const ForexVariety* v = FindForexVariety(OffsetField(req, "variety_id"));
    const double amount = std::atof(OffsetField(req, "apply_bal").c_str());
    if (flag == "6") {
      if (!v) return OffsetHead(kOffsetRefused, "充抵品种不存在", flag);
      char values[160];
      // The margin value of an amount, without storing anything: 10000 Hong Kong dollars give
      // 10000 * 0.91 * 0.85 = 7735.00. The free amount is sent beside it and is not enforced here.
      std::snprintf(values, sizeof values, "ref_rate=%.4f\ndis_rate=%.2f\nref_amount=%.2f\nvariety_can_use=%.2f\n",
                    v->refRate, v->disRate, amount * v->refRate * v->disRate, available(v->id, ""));
      return OffsetHead(kOffsetOk, "查询成功", flag) + values + "count_unit=" + v->name + "\n";
    }
    if (flag == "2" || flag == "3") {
      // Null stands for a new application from here on, and a found row for a change; the tests
      // and the writing below depend on that.
      std::map<std::string, std::string>* p = flag == "3" ? find(OffsetField(req, "pledge_no")) : nullptr;
      if (flag == "3" && !p) return OffsetHead(kOffsetRefused, "充抵申请不存在", flag);
      if (flag == "3" && p->at("pledge_state") == kPledgeCancelled)
        return OffsetHead(kOffsetRefused, "充抵申请已注销，不能修改", flag);
      if (OffsetField(req, "offset_id") != kForexGoods) return OffsetHead(kOffsetRefused, "充抵物不存在", flag);
      if (!KnownSubType(OffsetField(req, "offset_type_id")))
        return OffsetHead(kOffsetRefused, "充抵物子类型不存在", flag);
      if (!v) return OffsetHead(kOffsetRefused, "充抵品种不存在", flag);
      // Written as a negation so that a value that is not a number is refused too. Text that atof
      // cannot read gives 0 and ends here as well.
      if (!(amount > 0)) return OffsetHead(kOffsetRefused, "充抵量需大于0", flag);
      // A change is measured without its own old amount. With 20000 held and 10000 in this
      // application, raising it to 15000 passes, whereas counting the old amount would leave just
      // 10000. The small margin absorbs rounding of doubles.
      if (amount > available(v->id, p ? p->at("pledge_no") : "") + 1e-6)
        return OffsetHead(kOffsetRefused, "外币可用不足", flag);
      // These fields are set once, when the application is made; a change keeps the number, both
      // dates and both states and rewrites the four fields below.
      if (!p) {
        c.pledges.push_back({{"pledge_no", "FP" + tail + std::to_string(c.pledges.size() + 1)},
                             {"acct_no", c.setting.account},
                             {"apply_date", today},
                             {"due_date", ExchangeDay(daysAhead_, kForexMostDays)},
                             {"check_stat", kCheckNone},
                             {"pledge_state", kPledgeApplied}});
        // Taken after push_back, since growing the vector may move its rows.
        p = &c.pledges.back();
      }
      (*p)["offset_id"] = kForexGoods;
      (*p)["offset_type_id"] = OffsetField(req, "offset_type_id");
      (*p)["variety_id"] = v->id;
      (*p)["apply_bal"] = OffsetMoney(amount);
      return OffsetHead(kOffsetOk, flag == "2" ? "充抵申请已受理" : "充抵申请已修改", flag) +
             "pledge_no=" + p->at("pledge_no") + "\n";
    }
    if (flag == "4") {
      std::map<std::string, std::string>* p = find(OffsetField(req, "pledge_no"));
      if (!p) return OffsetHead(kOffsetRefused, "充抵申请不存在", flag);
      if (p->at("pledge_state") == kPledgeCancelled)
        return OffsetHead(kOffsetRefused, "充抵申请已注销，不能删除", flag);
      // Turns the pointer into an index and then into an iterator for erase. With the row gone
      // ForexAvailable no longer subtracts it, which frees the amount.
      c.pledges.erase(c.pledges.begin() + (p - c.pledges.data()));
      return OffsetHead(kOffsetOk, "删除成功", flag);
    }
    return OffsetHead(kOffsetRefused, "不支持的操作:" + TableCell(flag), flag);
  }
  // 3803: the cancellations of an application, and a new one.
  const std::string& orig = OffsetField(req, "orig_pledge_no");
  if (flag == "2") {
    std::map<std::string, std::string>* p = find(orig);
    if (!p) return OffsetHead(kOffsetRefused, "充抵申请不存在", flag);
    // The order of the two tests decides the message: an application not yet pledged is reported
    // as such before its review is looked at.
    if (p->at("pledge_state") != kPledgeInForce) return OffsetHead(kOffsetRefused, "充抵申请未质押，不能注销", flag);
    if (p->at("check_stat") != kCheckPassed) return OffsetHead(kOffsetRefused, "充抵申请未复核通过，不能注销", flag);
    // One cancellation for each application. The pledge's own state stays as it is, so its amount
    // remains taken and this list is what stops a second request.
    for (const auto& k : c.pledgeCancels)
      if (k.at("orig_pledge_no") == orig) return OffsetHead(kOffsetRefused, "该充抵申请已申请注销", flag);
    c.pledgeCancels.push_back({{"pledge_no", "FC" + tail + std::to_string(c.pledgeCancels.size() + 1)},
                               {"orig_pledge_no", orig},
                               {"acct_no", c.setting.account},
                               {"offset_id", p->at("offset_id")},
                               {"offset_type_id", p->at("offset_type_id")},
                               {"variety_id", p->at("variety_id")},
                               {"apply_date", today},
                               {"pledge_cancel_state", kPledgeApplied}});
    return OffsetHead(kOffsetOk, "注销申请已受理", flag);
  }
  // Other flags of 3803 list the cancellations, by the original application's number and the day
  // they were applied for, each condition optional.
  std::vector<const std::map<std::string, std::string>*> rows;
  for (const auto& k : c.pledgeCancels)
    if ((orig.empty() || k.at("orig_pledge_no") == orig) &&
        OffsetInRange(k.at("apply_date"), OffsetField(req, "start_date"), OffsetField(req, "end_date")))
      rows.push_back(&k);
  return OffsetHead(kOffsetOk, "查询成功", flag) +
         OffsetTable("htm_result",
                     {"pledge_no", "orig_pledge_no", "acct_no", "offset_id", "offset_type_id", "variety_id",
                      "apply_date", "pledge_cancel_state"},
                     rows);
}

std::string Exchange::ForexFunds(const Customer& c) const {
  std::string table = "@table htm_forex_info\nf_currency_id|f_can_use_bal|f_manual_frozen|f_pledge_bal\n";
  // The pledged amount is not stored but derived as what ForexAvailable leaves out. For the Hong
  // Kong dollars of demo01 it is 50000 - 20000 = 30000.00, the part applied for today included.
  for (const auto& [variety, held] : c.forex)
    table += variety + "|" + OffsetMoney(held) + "|0.00|" + OffsetMoney(held - ForexAvailable(c, variety, "")) + "\n";
  return table + "@end\n";
}

// An exchange takes two requests: flag 2 fixes price and amounts under an ask number, and flag 3
// carries out exactly that quote. Flags 5, 4 and 1 are queries for the currencies, the prices and
// the deals done.
std::string Exchange::ForexSettlement(Customer& c, const std::map<std::string, std::string>& req) {
  const std::string flag = OffsetField(req, "oper_flag");
  const ForexVariety* v = FindForexVariety(OffsetField(req, "currency_id"));
  // The bank's prices of a currency in yuan: the middle one, and the ones it
  // buys and sells at.
  auto buy = [](const ForexVariety& f) { return f.refRate * 0.997; };
  // The customer gets less than the middle price and pays more: for the dollar at 7.10 the bank
  // buys at 7.0787 and sells at 7.1213, which flag 4 sends as 70787 and 71213.
  auto sell = [](const ForexVariety& f) { return f.refRate * 1.003; };
  char b[256];
  if (flag == "5") {
    std::string text = OffsetHead(kOffsetOk, "查询成功", flag) + "@list alm_result\n";
    for (const ForexVariety& f : kForexVarieties) text += std::string(f.id) + "|" + f.name + "\n";
    return text + "@end\n";
  }
  if (flag == "4") {
    if (!v) return OffsetHead(kOffsetRefused, "币种不存在", flag);
    // the buying and selling prices go in ten thousandths
    std::snprintf(b, sizeof b, "middle_price=%.4f\nbuy_price=%.0f\nsell_price=%.0f\n", v->refRate,
                  std::round(buy(*v) * 10000), std::round(sell(*v) * 10000));
    return OffsetHead(kOffsetOk, "查询成功", flag) + b + "settle_bank_name=模拟银行上海分行\n";
  }
  if (flag == "1") {
    std::string text = OffsetHead(kOffsetOk, "查询成功", flag) + "@list alm_forex_list\n";
    for (const auto& row : c.forexFlow) {
      for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + TableCell(row[i]);
      text += "\n";
    }
    return text + "@end\n";
  }
  const std::string& type = OffsetField(req, "forex_type");
  if (flag == "2") {
    if (type != "1" && type != "2") return OffsetHead(kOffsetRefused, "结售汇类型不能为空", flag);
    if (!v) return OffsetHead(kOffsetRefused, "币种不存在", flag);
    const double amount = std::atof(OffsetField(req, "exch_bal").c_str());
    if (!(amount > 0)) return OffsetHead(kOffsetRefused, "发生金额必须大于0", flag);
    // 1 settles the currency into yuan, 2 buys the currency with yuan
    const double price = type == "1" ? buy(*v) : sell(*v);
    // Rounded to the cent, so that the quote, the balance and the record hold the same figure:
    // 1000 dollars settled give 7078.70 yuan, and 1000 bought cost 7121.30.
    const double deal = std::round(amount * price * 100) / 100;
    // Pledged currency cannot be settled, since only the unpledged part counts. For a purchase the
    // limit is the yuan the customer can use.
    if (type == "1" && amount > ForexAvailable(c, v->id, "") + 1e-6)
      return OffsetHead(kOffsetRefused, "外币结售汇可用不足", flag);
    if (type == "2" && deal > CanUse(c) + 1e-6) return OffsetHead(kOffsetRefused, "可用资金不足", flag);
    const std::string ask = "XJ" + std::to_string(c.forexFlow.size() + 1) + OffsetField(req, "serial_no");
    const std::string serial = "JS" + std::to_string(c.forexFlow.size() + 1);
    // Assignment replaces an earlier quote under the same ask number. That number changes with the
    // count of deals done and with the client's serial_no.
    c.forexQuotes[ask] = {{"type", type}, {"currency", v->id}, {"serial", serial}};
    c.forexQuotes[ask]["amount"] = OffsetMoney(amount);
    c.forexQuotes[ask]["deal"] = OffsetMoney(deal);
    std::snprintf(b, sizeof b, "forex_pre_exch_price=%.4f\nforex_pre_exch_bal=%.2f\nforex_pre_deal_bal=%.2f\n", price,
                  amount, deal);
    return OffsetHead(kOffsetOk, "询价成功", flag) + "cust_id=" + c.setting.account + "\nforex_type=" + type + "\n" +
           b + "ask_serial_no=" + TableCell(ask) + "\nserial_no=" + serial + "\n";
  }
  if (flag == "3") {
    const auto quote = c.forexQuotes.find(OffsetField(req, "ask_serial_no"));
    if (quote == c.forexQuotes.end()) return OffsetHead(kOffsetRefused, "询价已失效，请重新询价", flag);
    // A copy, because the erase below destroys the entry that the iterator points to.
    const std::map<std::string, std::string> q = quote->second;
    // A quote is used up before the funds are tested again, so a repeated request cannot carry it
    // out twice, and after a refusal the customer must ask for a new price.
    c.forexQuotes.erase(quote);
    // Not tested for null: the id was taken from the currency table when the quote was made.
    const ForexVariety* f = FindForexVariety(q.at("currency"));
    const double amount = std::atof(q.at("amount").c_str()), deal = std::atof(q.at("deal").c_str());
    if (q.at("type") == "1") {
      // Tested again, because another deal or a pledge may have used the currency since the quote.
      if (amount > ForexAvailable(c, f->id, "") + 1e-6) return OffsetHead(kOffsetRefused, "外币结售汇可用不足", flag);
      c.forex[f->id] -= amount;
      c.balance += deal;
    } else {
      if (deal > CanUse(c) + 1e-6) return OffsetHead(kOffsetRefused, "可用资金不足", flag);
      // The operator adds the currency at 0 if the customer did not hold it before.
      c.forex[f->id] += amount;
      c.balance -= deal;
    }
    // The price is recovered from the stored figures, 7078.70 / 1000 = 7.0787, since the quote
    // keeps the amounts and not the price.
    std::snprintf(b, sizeof b, "%.4f", deal / amount);
    // Flag 1 sends these cells as a list without headings, so their order is the format; a cell
    // moved or left out shifts all that follow.
    c.forexFlow.push_back({q.at("serial"),
                           c.setting.account,
                           c.setting.name,
                           "1",
                           q.at("type"),
                           q.at("amount"),
                           b,
                           q.at("deal"),
                           f->id,
                           "B001",
                           "模拟银行",
                           c.setting.bankAccount,
                           "SB01",
                           "B0001",
                           "模拟银行上海分行",
                           "",
                           "1",
                           "1",
                           TableCell(OffsetField(req, "remark")),
                           OffsetField(req, "ask_serial_no"),
                           q.at("serial"),
                           ExchangeDay(daysAhead_, 0),
                           "交易成功"});
    return OffsetHead(kOffsetOk, "结售汇成功", flag);
  }
  return OffsetHead(kOffsetRefused, "不支持的操作:" + TableCell(flag), flag);
}

}  // namespace tradesrv
