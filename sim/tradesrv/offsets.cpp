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
  double gramsPerPriceUnit;
  const char *priceMul, *disRate, *fundMul, *mostDays;
};
constexpr OffsetProduct kOffsetProducts[] = {
    {"Au", "黄金", "1", "Au99.99", 1, "1.00", "0.80", "3.00", "180"},
    {"Ag", "白银", "3", "Ag(T+D)", 1000, "1.00", "0.70", "2.00", "90"},
};

const OffsetProduct* FindOffsetProduct(const std::string& id) {
  for (const OffsetProduct& p : kOffsetProducts)
    if (id == p.id) return &p;
  return nullptr;
}

std::string OffsetHead(const char* code, const std::string& msg, const std::string& flag) {
  return std::string("@code=") + code + "\noper_flag=" + (flag.empty() ? "0" : flag) + "\nrsp_msg=" + msg + "\n";
}

// The day `offset` days from the exchange's day, YYYYMMDD.
std::string OffsetDay(int daysAhead, int offset) {
  const std::time_t t = std::time(nullptr) + std::time_t(daysAhead + offset) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

std::string OffsetNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%H:%M:%S", &tm);
  return b;
}

std::string OffsetMoney(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

const std::string& OffsetField(const std::map<std::string, std::string>& req, const char* key) {
  static const std::string kNone;
  const auto it = req.find(key);
  return it == req.end() ? kNone : it->second;
}

// Whether a date lies in a range whose ends may be left empty.
bool OffsetInRange(const std::string& day, const std::string& from, const std::string& to) {
  return (from.empty() || day >= from) && (to.empty() || day <= to);
}

std::string OffsetTable(const char* key, const std::vector<const char*>& columns,
                        const std::vector<const std::map<std::string, std::string>*>& rows) {
  std::string text = std::string("@table ") + key + "\n";
  for (std::size_t i = 0; i < columns.size(); ++i) text += std::string(i ? "|" : "") + columns[i];
  text += "\n";
  for (const auto* row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto cell = row->find(columns[i]);
      text += (i ? "|" : "") + TableCell(cell == row->end() ? std::string() : cell->second);
    }
    text += "\n";
  }
  return text + "@end\n";
}

}  // namespace

bool Exchange::ServesOffsets(const std::string& code) { return code == "4610" || code == "4611" || code == "4612"; }

void Exchange::OpenOffsets(Customer& c) const {
  const std::string tail = c.setting.account.size() > 4 ? c.setting.account.substr(c.setting.account.size() - 4) : "";
  int seq = 0;
  auto add = [&](const OffsetProduct& p, long grams, int appliedDaysAgo, int dueDays, const char* state) {
    ++seq;
    std::map<std::string, std::string> row;
    row["local_serial_no"] = "CM" + tail + std::to_string(seq);
    row["offsetapplyno"] = row["b_offsetapplyno"] = "OA" + tail + std::to_string(seq);
    row["acct_no"] = c.setting.account;
    row["offsetid"] = p.id;
    row["offsetname"] = p.name;
    row["quantity"] = std::to_string(grams);
    row["appdate"] = OffsetDay(0, -appliedDaysAgo);
    row["apptime"] = "10:15:00";
    row["duedate"] = OffsetDay(0, dueDays);
    row["submitdate"] = state == kInForce ? OffsetDay(0, 1 - appliedDaysAgo) : "";
    row["exch_date"] = row["submitdate"].empty() ? row["appdate"] : row["submitdate"];
    simmarket::Book b;
    const double price = market_.FindBook(p.book, &b) ? (b.last > 0 ? b.last : b.lastClose) : 0;
    row["esti_amount"] =
        OffsetMoney(grams * price / p.gramsPerPriceUnit * std::atof(p.priceMul) * std::atof(p.disRate));
    row["charge_stat"] = state;
    row["state"] = state;
    c.charges.push_back(row);
  };
  // A part of each variety stored: a quarter applied for yesterday and in
  // force from today, a tenth applied for today for the day's margin.
  for (const auto& [variety, grams] : c.storage) {
    const OffsetProduct* p = FindOffsetProduct(variety);
    if (!p || grams < 10) continue;
    add(*p, grams / 4, 1, 80, kInForce);
    add(*p, grams / 10, 0, 0, kApplied);
  }
}

std::string Exchange::Offsets(const std::string& code, Customer& c, const std::map<std::string, std::string>& req) {
  const std::string flag = OffsetField(req, "oper_flag");
  const std::string today = OffsetDay(daysAhead_, 0);
  if (code == "4611") {
    static const std::vector<const char*> kColumns = {
        "offset_id", "offset_name", "offset_prod_type", "offset_name_2",    "price_mul", "dis_rate",
        "fund_mul",  "most_date",   "is_exch",          "offset_prod_stat", "exch_date"};
    std::vector<std::map<std::string, std::string>> rows;
    const std::string& asked = OffsetField(req, "offset_id");
    for (const OffsetProduct& p : kOffsetProducts) {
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
    std::vector<const std::map<std::string, std::string>*> shown;
    for (const auto& r : rows) shown.push_back(&r);
    return OffsetHead(kOffsetOk, "查询成功", flag) + OffsetTable("offset_prod_resut", kColumns, shown);
  }
  if (code == "4610" && flag == "1") {
    const OffsetProduct* p = FindOffsetProduct(OffsetField(req, "offsetid"));
    if (!p) return OffsetHead(kOffsetRefused, "充抵物不存在:" + OffsetField(req, "offsetid"), flag);
    const std::string& quantity = OffsetField(req, "quantity");
    const long grams = AllDigits(quantity) && quantity.size() <= 10 ? std::atol(quantity.c_str()) : 0;
    if (grams < 1) return OffsetHead(kOffsetRefused, "充抵申请数量必须大于0", flag);
    const std::string& due = OffsetField(req, "duedate");
    if (due.size() != 8 || !AllDigits(due) || due < today)
      return OffsetHead(kOffsetRefused, "充抵到期日不能小于当前交易日", flag);
    if (due > OffsetDay(daysAhead_, std::atoi(p->mostDays)))
      return OffsetHead(kOffsetRefused, "充抵到期日超出最长充抵期限", flag);
    const std::string tail = c.setting.account.size() > 4 ? c.setting.account.substr(c.setting.account.size() - 4) : "";
    const std::string no = std::to_string(c.charges.size() + 1);
    simmarket::Book b;
    const double price = market_.FindBook(p->book, &b) ? (b.last > 0 ? b.last : b.lastClose) : 0;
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
    return OffsetHead(kOffsetOk, "充抵申请已受理", flag) + "local_serial_no=CM" + tail + no + "\n";
  }
  if (code == "4610" && flag == "2") {
    for (auto& row : c.charges) {
      if (row["local_serial_no"] != OffsetField(req, "local_serial_no")) continue;
      if (row["charge_stat"] != kApplied) return OffsetHead(kOffsetRefused, "该充抵申请不能撤销", flag);
      row["charge_stat"] = row["state"] = kRevoked;
      return OffsetHead(kOffsetOk, "充抵申请已撤销", flag);
    }
    return OffsetHead(kOffsetRefused, "充抵申请不存在", flag);
  }
  if (code == "4610") {
    static const std::vector<const char*> kColumns = {"local_serial_no", "b_offsetapplyno", "appdate",  "apptime",
                                                      "offsetid",        "offsetname",      "quantity", "duedate",
                                                      "esti_amount",     "charge_stat"};
    std::vector<const std::map<std::string, std::string>*> rows;
    for (const auto& row : c.charges) {
      if (!OffsetField(req, "offsetid").empty() && row.at("offsetid") != OffsetField(req, "offsetid")) continue;
      if (!OffsetField(req, "b_offsetapplyno").empty() &&
          row.at("offsetapplyno") != OffsetField(req, "b_offsetapplyno"))
        continue;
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
      if (row["state"] != kInForce) return OffsetHead(kOffsetRefused, "该充抵不能申请撤销", flag);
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

}  // namespace tradesrv
