#include "sim/tradesrv/pledges.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace tradesrv {

namespace {
const char* const kPledgeOk = "00000000";

// The nested list's separators: elements, then cells.
const std::string kElement = "∧";
const std::string kCell = "｜";

std::string PledgeField(const std::map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

std::string PledgeRefusal(const std::string& code, const std::string& msg) {
  return "@code=" + code + "\nrsp_msg=" + msg + "\n";
}

std::vector<std::string> SplitText(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(sep, pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + sep.size();
  }
  return out;
}

std::string PledgeToday() {
  std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &t);
  return text;
}

// A cell that the answer's table form can carry: no "|" and no line end.
std::string PledgeCell(std::string v) {
  for (char& c : v)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return v;
}
}  // namespace

PledgeDesk::PledgeDesk() {
  Kind& p = pledges_.kind;
  p = Kind{"5034",
           "5035",
           "htm_impawn_flow_detail",
           "alm_impawn_flow_detail",
           "local_impawn_no",
           "impawn_no",
           "impawn_stat",
           "impawn_flag",
           "impawn_std_amt",
           "op_seat_id",
           "LI",
           "ZY"};
  p.columns = {"local_impawn_no", "impawn_no",  "impawn_stat", "check_stat", "impawn_flag", "in_cust_id",
               "out_cust_id",     "op_seat_id", "contact_no",  "loan_no",    "loan_bal",    "start_date",
               "due_date",        "days_count", "o_date",      "acct_no"};
  p.conditions = {"local_impawn_no", "impawn_no", "impawn_stat", "check_stat", "in_cust_id", "out_cust_id"};
  p.formKeys = {"impawn_flag", "in_cust_id", "out_cust_id", "contact_no", "loan_no",
                "loan_bal",    "start_date", "due_date",    "days_count", "acct_no"};
  Kind& l = lends_.kind;
  l = Kind{"5036",
           "5037",
           "htm_lend_flow_detail",
           "alm_lend_flow_detail",
           "local_lend_no",
           "lend_no",
           "lend_stat",
           "lend_flag",
           "lend_std_amt",
           "op_member_id",
           "LL",
           "ZJ"};
  l.columns = {"local_lend_no", "lend_no",     "lend_stat",    "check_stat", "lend_flag",
               "in_cust_id",    "out_cust_id", "op_member_id", "contact_no", "notional_principal",
               "lend_rate",     "days",        "due_date",     "o_date",     "acct_no"};
  l.conditions = {"local_lend_no", "lend_no", "lend_stat", "in_cust_id", "out_cust_id"};
  l.formKeys = {"lend_flag", "in_cust_id", "out_cust_id", "contact_no", "notional_principal",
                "lend_rate", "days",       "due_date",    "acct_no"};
  for (Book* b : {&pledges_, &lends_}) {
    Seed(*b, "1", 3000);
    Seed(*b, "2", 2000);
  }
}

void PledgeDesk::Seed(Book& b, const std::string& stat, long long weight) {
  const Kind& k = b.kind;
  ++b.seq;
  char local[32], no[32];
  std::snprintf(local, sizeof local, "%s%06ld", k.localPrefix.c_str(), b.seq);
  std::snprintf(no, sizeof no, "%s%06ld", k.noPrefix.c_str(), b.seq);
  Registration r;
  r.fields = {{k.localKey, local},
              {k.noKey, no},
              {k.statKey, stat},
              {"check_stat", "0"},
              {k.flagKey, "1"},
              {"in_cust_id", "2000000001"},
              {"out_cust_id", "1000000001"},
              {k.seatKey, "000002"},
              {"contact_no", "HT" + std::string(no)},
              {"loan_no", "DK" + std::string(no)},
              {"loan_bal", "1200000.00"},
              {"notional_principal", "1000000"},
              {"lend_rate", "3.50"},
              {"start_date", "20150302"},
              {"due_date", "20150401"},
              {"days_count", "30"},
              {"days", "30"},
              {"o_date", PledgeToday()},
              {"acct_no", "1000000001"}};
  r.lines.push_back(Line{"1000000001", "S01", "Au99.99", weight});
  b.entries.push_back(r);
}

bool PledgeDesk::Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
                        std::string* answer) {
  (void)user;
  std::lock_guard<std::mutex> g(mu_);
  for (Book* b : {&pledges_, &lends_}) {
    if (code == b->kind.flowCode) {
      *answer = Flows(*b, req);
      return true;
    }
    if (code == b->kind.detailCode) {
      *answer = PledgeField(req, "oper_flag") == "1" ? Details(*b, req) : Change(*b, req);
      return true;
    }
  }
  return false;
}

PledgeDesk::Registration* PledgeDesk::Find(Book& b, const std::string& localNo) {
  for (Registration& r : b.entries)
    if (!localNo.empty() && r.fields[b.kind.localKey] == localNo) return &r;
  return nullptr;
}

std::string PledgeDesk::Flows(Book& b, const std::map<std::string, std::string>& req) {
  const std::string from = PledgeField(req, "start_date"), to = PledgeField(req, "end_date");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table " << b.kind.table << "\n";
  for (std::size_t i = 0; i < b.kind.columns.size(); ++i) a << (i ? "|" : "") << b.kind.columns[i];
  a << "\n";
  for (Registration& r : b.entries) {
    bool keep = true;
    for (const std::string& key : b.kind.conditions) {
      const std::string want = PledgeField(req, key);
      if (!want.empty() && r.fields[key] != want) keep = false;
    }
    const std::string day = r.fields["o_date"];
    if (!from.empty() && day < from) keep = false;
    if (!to.empty() && day > to) keep = false;
    if (!keep) continue;
    for (std::size_t i = 0; i < b.kind.columns.size(); ++i)
      a << (i ? "|" : "") << PledgeCell(r.fields[b.kind.columns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Details(Book& b, const std::map<std::string, std::string>& req) {
  Registration* r = Find(b, PledgeField(req, b.kind.localKey));
  if (!r) return PledgeRefusal("HJ503501", "申报不存在");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table " << b.kind.table << "\n"
    << "acct_no|variety_id|stor_id|" << b.kind.amtKey << "\n";
  for (const Line& l : r->lines)
    a << PledgeCell(l.acctNo) << "|" << PledgeCell(l.varietyId) << "|" << PledgeCell(l.storId) << "|" << l.weight
      << "\n";
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Change(Book& b, const std::map<std::string, std::string>& req) {
  const Kind& k = b.kind;
  const std::string op = PledgeField(req, "oper_flag");
  // The detail lines: application number, customer number, warehouse,
  // variety, grams; count and total must agree with them.
  std::vector<Line> lines;
  long long total = 0;
  for (const std::string& element : SplitText(PledgeField(req, k.list), kElement)) {
    const std::vector<std::string> cells = SplitText(element, kCell);
    if (cells.size() < 5) continue;
    lines.push_back(Line{cells[1], cells[2], cells[3], std::atoll(cells[4].c_str())});
    total += lines.back().weight;
  }
  if (op == "2" || op == "3") {
    if (lines.empty()) return PledgeRefusal("HJ503502", "没有明细");
    if (std::atol(PledgeField(req, "count").c_str()) != static_cast<long>(lines.size()) ||
        std::atoll(PledgeField(req, k.amtKey).c_str()) != total)
      return PledgeRefusal("HJ503503", "明细笔数或重量合计不符");
    if (PledgeField(req, k.flagKey) != "1" && PledgeField(req, k.flagKey) != "2")
      return PledgeRefusal("HJ503504", "申报方无效");
  }
  Registration fresh;
  Registration* r = nullptr;
  if (op == "2") {
    ++b.seq;
    char local[32], no[32];
    std::snprintf(local, sizeof local, "%s%06ld", k.localPrefix.c_str(), b.seq);
    std::snprintf(no, sizeof no, "%s%06ld", k.noPrefix.c_str(), b.seq);
    fresh.fields[k.localKey] = local;
    fresh.fields[k.noKey] = no;
    fresh.fields[k.statKey] = "1";
    fresh.fields["check_stat"] = "0";
    fresh.fields["o_date"] = PledgeToday();
    r = &fresh;
  } else {
    r = Find(b, PledgeField(req, k.localKey));
    if (!r) return PledgeRefusal("HJ503501", "申报不存在");
  }
  const std::string stat = r->fields[k.statKey];
  auto takeForm = [&](Registration& into) {
    for (const std::string& key : k.formKeys) into.fields[key] = PledgeField(req, key);
    into.fields[k.seatKey] =
        PledgeField(req, k.flagKey) == "1" ? PledgeField(req, "in_member_id") : PledgeField(req, "out_member_id");
    into.lines = lines;
  };
  if (op == "2") {
    takeForm(fresh);
    b.entries.push_back(fresh);
  } else if (op == "3") {
    if (stat != "1") return PledgeRefusal("HJ503505", "当前状态不允许修改");
    takeForm(*r);
  } else if (op == "4") {
    if (stat != "1" && stat != "2") return PledgeRefusal("HJ503505", "当前状态不允许删除");
    for (auto it = b.entries.begin(); it != b.entries.end(); ++it)
      if (&*it == r) {
        b.entries.erase(it);
        break;
      }
  } else if (op == "5") {
    if (stat != "2") return PledgeRefusal("HJ503505", "当前状态不允许申请");
    r->fields[k.statKey] = "3";
  } else if (op == "6") {
    if (stat != "3") return PledgeRefusal("HJ503505", "当前状态不允许撤销");
    r->fields[k.statKey] = "4";
  } else {
    return PledgeRefusal("HJ503506", "操作标志无效:" + op);
  }
  return std::string("@code=") + kPledgeOk + "\noper_flag=" + op + "\nrsp_msg=操作成功\n";
}

}  // namespace tradesrv
