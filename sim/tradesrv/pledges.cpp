#include "sim/tradesrv/pledges.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace tradesrv {

namespace {
const char* const kOk = "00000000";
const char* const kFlowColumns[] = {"local_impawn_no", "impawn_no",  "impawn_stat", "check_stat",
                                    "impawn_flag",     "in_cust_id", "out_cust_id", "op_seat_id",
                                    "contact_no",      "loan_no",    "loan_bal",    "start_date",
                                    "due_date",        "days_count", "o_date",      "acct_no"};
// The nested list's separators: elements, then cells.
const std::string kElement = "∧";
const std::string kCell = "｜";

std::string Get(const std::map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

std::string Refusal(const std::string& code, const std::string& msg) {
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

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &t);
  return text;
}

// A cell that the answer's table form can carry: no "|" and no line end.
std::string Clean(std::string v) {
  for (char& c : v)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return v;
}
}  // namespace

PledgeDesk::PledgeDesk() {
  auto seed = [this](const std::string& stat, long long weight) {
    ++seq_;
    char local[16], no[16];
    std::snprintf(local, sizeof local, "LI%06ld", seq_);
    std::snprintf(no, sizeof no, "ZY%06ld", seq_);
    Registration r;
    r.fields = {{"local_impawn_no", local},
                {"impawn_no", no},
                {"impawn_stat", stat},
                {"check_stat", "0"},
                {"impawn_flag", "1"},
                {"in_cust_id", "2000000001"},
                {"out_cust_id", "1000000001"},
                {"op_seat_id", "000002"},
                {"contact_no", "HT" + std::string(no)},
                {"loan_no", "DK" + std::string(no)},
                {"loan_bal", "1200000.00"},
                {"start_date", "20150302"},
                {"due_date", "20150401"},
                {"days_count", "30"},
                {"o_date", Today()},
                {"acct_no", "1000000001"}};
    r.lines.push_back(Line{"1000000001", "S01", "Au99.99", weight});
    book_.push_back(r);
  };
  seed("1", 3000);
  seed("2", 2000);
}

bool PledgeDesk::Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
                        std::string* answer) {
  if (code != "5034" && code != "5035") return false;
  std::lock_guard<std::mutex> g(mu_);
  if (code == "5034") {
    *answer = Flows(req);
  } else if (Get(req, "oper_flag") == "1") {
    *answer = Details(req);
  } else {
    *answer = Change(user, req);
  }
  return true;
}

PledgeDesk::Registration* PledgeDesk::Find(const std::string& localNo) {
  for (Registration& r : book_)
    if (!localNo.empty() && r.fields["local_impawn_no"] == localNo) return &r;
  return nullptr;
}

std::string PledgeDesk::Flows(const std::map<std::string, std::string>& req) {
  const std::string from = Get(req, "start_date"), to = Get(req, "end_date");
  std::ostringstream a;
  a << "@code=" << kOk << "\noper_flag=1\nrsp_msg=查询成功\n@table htm_impawn_flow_detail\n";
  for (std::size_t i = 0; i < sizeof kFlowColumns / sizeof kFlowColumns[0]; ++i) a << (i ? "|" : "") << kFlowColumns[i];
  a << "\n";
  for (Registration& r : book_) {
    bool keep = true;
    for (const char* key : {"local_impawn_no", "impawn_no", "impawn_stat", "check_stat", "in_cust_id", "out_cust_id"}) {
      const std::string want = Get(req, key);
      if (!want.empty() && r.fields[key] != want) keep = false;
    }
    const std::string day = r.fields["o_date"];
    if (!from.empty() && day < from) keep = false;
    if (!to.empty() && day > to) keep = false;
    if (!keep) continue;
    for (std::size_t i = 0; i < sizeof kFlowColumns / sizeof kFlowColumns[0]; ++i)
      a << (i ? "|" : "") << Clean(r.fields[kFlowColumns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Details(const std::map<std::string, std::string>& req) {
  Registration* r = Find(Get(req, "local_impawn_no"));
  if (!r) return Refusal("HJ503501", "质押申报不存在");
  std::ostringstream a;
  a << "@code=" << kOk << "\noper_flag=1\nrsp_msg=查询成功\n@table htm_impawn_flow_detail\n"
    << "acct_no|variety_id|stor_id|impawn_std_amt\n";
  for (const Line& l : r->lines)
    a << Clean(l.acctNo) << "|" << Clean(l.varietyId) << "|" << Clean(l.storId) << "|" << l.weight << "\n";
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Change(const std::string& user, const std::map<std::string, std::string>& req) {
  const std::string op = Get(req, "oper_flag");
  // The detail lines: registration number, customer number, warehouse,
  // variety, grams; count and total must agree with them.
  std::vector<Line> lines;
  long long total = 0;
  for (const std::string& element : SplitText(Get(req, "alm_impawn_flow_detail"), kElement)) {
    const std::vector<std::string> cells = SplitText(element, kCell);
    if (cells.size() < 5) continue;
    lines.push_back(Line{cells[1], cells[2], cells[3], std::atoll(cells[4].c_str())});
    total += lines.back().weight;
  }
  if (op == "2" || op == "3") {
    if (lines.empty()) return Refusal("HJ503502", "没有质押明细");
    if (std::atol(Get(req, "count").c_str()) != static_cast<long>(lines.size()) ||
        std::atoll(Get(req, "impawn_std_amt").c_str()) != total)
      return Refusal("HJ503503", "明细笔数或重量合计不符");
    if (Get(req, "impawn_flag") != "1" && Get(req, "impawn_flag") != "2") return Refusal("HJ503504", "申报方无效");
  }
  Registration fresh;
  Registration* r = nullptr;
  if (op == "2") {
    ++seq_;
    char local[16], no[16];
    std::snprintf(local, sizeof local, "LI%06ld", seq_);
    std::snprintf(no, sizeof no, "ZY%06ld", seq_);
    fresh.fields["local_impawn_no"] = local;
    fresh.fields["impawn_no"] = no;
    fresh.fields["impawn_stat"] = "1";
    fresh.fields["check_stat"] = "0";
    fresh.fields["o_date"] = Today();
    r = &fresh;
  } else {
    r = Find(Get(req, "local_impawn_no"));
    if (!r) return Refusal("HJ503501", "质押申报不存在");
  }
  const std::string stat = r->fields["impawn_stat"];
  auto takeForm = [&](Registration& into) {
    for (const char* key : {"impawn_flag", "in_cust_id", "out_cust_id", "contact_no", "loan_no", "start_date",
                            "due_date", "days_count", "acct_no"})
      into.fields[key] = Get(req, key);
    into.fields["loan_bal"] = Get(req, "loan_bal");
    into.fields["op_seat_id"] = Get(req, "impawn_flag") == "1" ? Get(req, "in_member_id") : Get(req, "out_member_id");
    into.lines = lines;
  };
  if (op == "2") {
    takeForm(fresh);
    book_.push_back(fresh);
  } else if (op == "3") {
    if (stat != "1") return Refusal("HJ503505", "当前状态不允许修改");
    takeForm(*r);
  } else if (op == "4") {
    if (stat != "1" && stat != "2") return Refusal("HJ503505", "当前状态不允许删除");
    for (auto it = book_.begin(); it != book_.end(); ++it)
      if (&*it == r) {
        book_.erase(it);
        break;
      }
  } else if (op == "5") {
    if (stat != "2") return Refusal("HJ503505", "当前状态不允许申请");
    r->fields["impawn_stat"] = "3";
  } else if (op == "6") {
    if (stat != "3") return Refusal("HJ503505", "当前状态不允许撤销");
    r->fields["impawn_stat"] = "4";
  } else {
    return Refusal("HJ503506", "操作标志无效:" + op);
  }
  (void)user;
  return std::string("@code=") + kOk + "\noper_flag=" + op + "\nrsp_msg=操作成功\n";
}

}  // namespace tradesrv
