/*
 * Keeps registrations of pledged and of lent metal in memory and answers the requests to list,
 * file, change, cancel and return them. Handle is the entry: under one lock it notes whose
 * accounts the request may see and passes it to the method for its code, which writes a text
 * answer. Pledges and lendings run through the same code, told apart by a Kind that holds their
 * request codes, field names and number prefixes. A registration must be in state "3" before
 * cancellations or returns can draw on it, and together these may not take more grams than it
 * holds. The constructor puts two sample registrations in each book.
 */
#include "sim/tradesrv/pledges.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {
const char* const kPledgeOk = "00000000";

// The nested list's separators: elements, then cells.
const std::string kElement = "∧";
// Each separator is longer than one byte in UTF-8, hence a string and not a char; SplitText steps
// over it by its size.
const std::string kCell = "｜";

// A refusal carries the code and message but no oper_flag line, unlike a success. Callers return
// it whole and drop whatever they had built so far.
std::string PledgeRefusal(const std::string& code, const std::string& msg) {
  return "@code=" + code + "\nrsp_msg=" + msg + "\n";
}

// Empty pieces between separators are kept, so cells keep their positions, while a separator at
// the very end adds no piece: "a∧b∧" gives two. Empty text gives none. The separator must not be
// empty, or the position would never advance.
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

// The exchange's day, `daysAhead` days after the machine's.
std::string PledgeDay(int daysAhead) {
  // Moves the clock on by whole days of 24 hours before it is turned into a local date.
  std::time_t now = std::time(nullptr) + std::time_t(daysAhead) * 24 * 60 * 60;
  std::tm t;
  localtime_r(&now, &t);
  char text[16];
  // Year, month, day without separators, so that comparing two dates as text gives their calendar
  // order; the list queries rely on this.
  std::strftime(text, sizeof text, "%Y%m%d", &t);
  return text;
}

}  // namespace

// The callback is asked anew for each date, so the exchange's day can move while the desk exists.
// It already runs in this constructor through Seed, and later while Handle holds the lock, so it
// must not call back into Handle.
PledgeDesk::PledgeDesk(std::function<int()> daysAhead) : daysAhead_(std::move(daysAhead)) {
  Kind& p = pledges_.kind;
  // The strings are assigned by position and are all of one kind, so two swapped by mistake would
  // still compile; they must follow the order of Kind's members.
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
  // The columns are what Flows sends, in this order, and the conditions are the request fields it
  // filters by.
  p.columns = {"local_impawn_no", "impawn_no",  "impawn_stat", "check_stat", "impawn_flag", "in_cust_id",
               "out_cust_id",     "op_seat_id", "contact_no",  "loan_no",    "loan_bal",    "start_date",
               "due_date",        "days_count", "o_date",      "acct_no"};
  p.conditions = {"local_impawn_no", "impawn_no", "impawn_stat", "check_stat", "in_cust_id", "out_cust_id"};
  // The fields a client may fill in. Numbers, states, the seat and the day are left out because
  // the desk sets them itself in Change.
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
  // Each book starts with one registration in state "1" and one in state "2", so both a change and
  // an application at the exchange can be tried at once.
  for (Book* b : {&pledges_, &lends_}) {
    Seed(*b, "1", 3000);
    Seed(*b, "2", 2000);
  }
}

void PledgeDesk::Seed(Book& b, const std::string& stat, long long weight) {
  const Kind& k = b.kind;
  // Counted up before use, so the first pledge gets LI000001 and ZY000001. Change continues the
  // same counter.
  ++b.seq;
  char local[32], no[32];
  std::snprintf(local, sizeof local, "%s%06ld", k.localPrefix.c_str(), b.seq);
  std::snprintf(no, sizeof no, "%s%06ld", k.noPrefix.c_str(), b.seq);
  Registration r;
  // Holds the fields of both kinds together; the columns of the kind decide which are sent, so the
  // surplus ones do no harm.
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
              {"o_date", Today()},
              {"acct_no", "1000000001"}};
  // The order in a Line is customer, warehouse, variety, grams, the same as in the request's
  // nested list after its first cell.
  r.lines.push_back(Line{"1000000001", "S01", "Au99.99", weight});
  b.entries.push_back(r);
}

// The codes here must match those Handle branches on. It reads just the codes set in the
// constructor and takes no lock.
bool PledgeDesk::Serves(const std::string& code) const {
  return code == "5104" || code == "5105" || code == "5106" || code == "5107" || code == "5108" || code == "5109" ||
         code == pledges_.kind.flowCode || code == pledges_.kind.detailCode || code == lends_.kind.flowCode ||
         code == lends_.kind.detailCode;
}

bool PledgeDesk::Own(const std::map<std::string, std::string>& fields) const {
  // An empty list of accounts means no restriction, so the request then sees every customer's
  // entries.
  if (own_.empty()) return true;
  auto it = fields.find("acct_no");
  // A row without an account is compared as if its account were empty, so it does not match an
  // ordinary account number.
  const std::string acct = it == fields.end() ? std::string() : it->second;
  for (const std::string& n : own_)
    if (n == acct) return true;
  return false;
}

bool PledgeDesk::Handle(const std::string& code, const std::vector<std::string>& own,
                        const std::map<std::string, std::string>& req, std::string* answer) {
  // Held for the whole request. The handlers read own_ and change the books without locking again,
  // and a second lock in one of them would block for ever.
  std::lock_guard<std::mutex> g(mu_);
  // Set for this request and read by Own and Change, which is why it has to be stored under the
  // lock.
  own_ = own;
  if (code == "5104") {
    *answer = Cancellable(req);
    return true;
  }
  if (code == "5105") {
    *answer = Cancellations(req);
    return true;
  }
  if (code == "5106") {
    *answer = Cancel(req);
    return true;
  }
  if (code == "5107") {
    *answer = ReturnableLends(req);
    return true;
  }
  if (code == "5108") {
    *answer = Returns(req);
    return true;
  }
  if (code == "5109") {
    *answer = Return(req);
    return true;
  }
  for (Book* b : {&pledges_, &lends_}) {
    if (code == b->kind.flowCode) {
      *answer = Flows(*b, req);
      return true;
    }
    // One code serves both reading and writing: oper_flag "1" reads the detail lines, any other
    // flag goes to Change.
    if (code == b->kind.detailCode) {
      *answer = FieldOf(req, "oper_flag") == "1" ? Details(*b, req) : Change(*b, req);
      return true;
    }
  }
  // An unknown code leaves the answer untouched.
  return false;
}

// Another customer's registration is treated as missing, so callers answer "not found" for it. The
// pointer leads into b.entries and is valid until an entry is added or erased.
PledgeDesk::Registration* PledgeDesk::Find(Book& b, const std::string& localNo) {
  for (Registration& r : b.entries)
    if (!localNo.empty() && r.fields[b.kind.localKey] == localNo && Own(r.fields)) return &r;
  return nullptr;
}

// Without a callback the exchange's day is the machine's own.
std::string PledgeDesk::Today() const { return PledgeDay(daysAhead_ ? daysAhead_() : 0); }

std::string PledgeDesk::Flows(Book& b, const std::map<std::string, std::string>& req) {
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table " << b.kind.table << "\n";
  for (std::size_t i = 0; i < b.kind.columns.size(); ++i) a << (i ? "|" : "") << b.kind.columns[i];
  a << "\n";
  for (Registration& r : b.entries) {
    bool keep = true;
    for (const std::string& key : b.kind.conditions) {
      const std::string want = FieldOf(req, key);
      // Exact match, and an empty condition is skipped. The operator adds a missing field as
      // empty, which is why the loop takes the registrations by non-const reference.
      if (!want.empty() && r.fields[key] != want) keep = false;
    }
    const std::string day = r.fields["o_date"];
    if (!Own(r.fields)) keep = false;
    // Both ends of the range are included, and an empty end is open.
    if (!from.empty() && day < from) keep = false;
    if (!to.empty() && day > to) keep = false;
    if (!keep) continue;
    for (std::size_t i = 0; i < b.kind.columns.size(); ++i)
      a << (i ? "|" : "") << TableCell(r.fields[b.kind.columns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Details(Book& b, const std::map<std::string, std::string>& req) {
  Registration* r = Find(b, FieldOf(req, b.kind.localKey));
  if (!r) return PledgeRefusal("HJ503501", "申报不存在");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table " << b.kind.table << "\n"
    << "acct_no|variety_id|stor_id|" << b.kind.amtKey << "\n";
  // Here the variety comes before the warehouse, as the heading says, although a Line holds them
  // the other way round.
  for (const Line& l : r->lines)
    a << TableCell(l.acctNo) << "|" << TableCell(l.varietyId) << "|" << TableCell(l.storId) << "|" << l.weight << "\n";
  a << "@end\n";
  return a.str();
}

// The flags move a registration along: "2" files it in state 1, "3" changes it, "4" deletes it,
// "5" takes it from state 2 to 3 and "6" from 3 to 4. The tests come before the writing, so a
// refusal leaves the book as it was.
std::string PledgeDesk::Change(Book& b, const std::map<std::string, std::string>& req) {
  const Kind& k = b.kind;
  const std::string op = FieldOf(req, "oper_flag");
  // The detail lines: application number, customer number, warehouse,
  // variety, grams; count and total must agree with them.
  std::vector<Line> lines;
  long long total = 0;
  for (const std::string& element : SplitText(FieldOf(req, k.list), kElement)) {
    const std::vector<std::string> cells = SplitText(element, kCell);
    // The first of the five cells, the application number, is not used. An element with fewer
    // cells is dropped, so the request's count no longer agrees and the request is refused below.
    if (cells.size() < 5) continue;
    lines.push_back(Line{cells[1], cells[2], cells[3], std::atoll(cells[4].c_str())});
    total += lines.back().weight;
  }
  // Only filing and changing need lines; the other flags name an existing registration and ignore
  // the list.
  if (op == "2" || op == "3") {
    if (lines.empty()) return PledgeRefusal("HJ503502", "没有明细");
    // Catches a list cut short or misread: lines of 1000 and 500 grams must come with a count of 2
    // and a total of 1500.
    if (std::atol(FieldOf(req, "count").c_str()) != static_cast<long>(lines.size()) ||
        std::atoll(FieldOf(req, k.amtKey).c_str()) != total)
      return PledgeRefusal("HJ503503", "明细笔数或重量合计不符");
    if (FieldOf(req, k.flagKey) != "1" && FieldOf(req, k.flagKey) != "2")
      return PledgeRefusal("HJ503504", "申报方无效");
  }
  Registration fresh;
  Registration* r = nullptr;
  if (op == "2") {
    // The counter rises after the list checks have passed and does not fall when an entry is
    // deleted, so a number is not given out twice.
    ++b.seq;
    char local[32], no[32];
    std::snprintf(local, sizeof local, "%s%06ld", k.localPrefix.c_str(), b.seq);
    std::snprintf(no, sizeof no, "%s%06ld", k.noPrefix.c_str(), b.seq);
    fresh.fields[k.localKey] = local;
    fresh.fields[k.noKey] = no;
    fresh.fields[k.statKey] = "1";
    fresh.fields["check_stat"] = "0";
    fresh.fields["o_date"] = Today();
    // Lets the state be read below in the same way for a new registration as for one found in the
    // book.
    r = &fresh;
  } else {
    // This comes before the flag itself is checked, so an unknown flag with an unknown number is
    // answered as "not found".
    r = Find(b, FieldOf(req, k.localKey));
    if (!r) return PledgeRefusal("HJ503501", "申报不存在");
  }
  const std::string stat = r->fields[k.statKey];
  auto takeForm = [&](Registration& into) {
    for (const std::string& key : k.formKeys) into.fields[key] = FieldOf(req, key);
    // Without an account the first of the request's own is entered; otherwise Own would hide the
    // new registration from the customer who filed it.
    if (into.fields["acct_no"].empty() && !own_.empty()) into.fields["acct_no"] = own_.front();
    // The seat is that of the filing side: flag "1" takes the receiving member's, "2" the
    // delivering member's.
    into.fields[k.seatKey] =
        FieldOf(req, k.flagKey) == "1" ? FieldOf(req, "in_member_id") : FieldOf(req, "out_member_id");
    into.lines = lines;
  };
  if (op == "2") {
    takeForm(fresh);
    // Added after the form is taken over, because push_back stores a copy and later changes to
    // fresh would be lost.
    b.entries.push_back(fresh);
  } else if (op == "3") {
    // A change is possible in state 1 alone, while deleting is still possible in state 2.
    if (stat != "1") return PledgeRefusal("HJ503505", "当前状态不允许修改");
    takeForm(*r);
  } else if (op == "4") {
    if (stat != "1" && stat != "2") return PledgeRefusal("HJ503505", "当前状态不允许删除");
    // erase needs an iterator, so the entry is found again by its address. The loop must stop at
    // once, since erase invalidates the iterator.
    for (auto it = b.entries.begin(); it != b.entries.end(); ++it)
      if (&*it == r) {
        b.entries.erase(it);
        break;
      }
  } else if (op == "5") {
    if (stat != "2") return PledgeRefusal("HJ503505", "当前状态不允许申请");
    r->fields[k.statKey] = "3";
    // The exchange's registration number, by which a cancellation or a
    // return names it.
    const bool lend = &b == &lends_;
    // The digits of the existing number get a new prefix: pledge ZY000002 becomes DJ000002 and
    // lending ZJ000002 becomes JD000002. Cancel and Return look for this number, so it must be set
    // together with state 3.
    r->fields[lend ? "lend_check_no" : "impawn_check_no"] =
        (lend ? "JD" : "DJ") + r->fields[k.noKey].substr(k.noPrefix.size());
  } else if (op == "6") {
    if (stat != "3") return PledgeRefusal("HJ503505", "当前状态不允许撤销");
    // In state 4 the registration is found neither by Cancel nor by Return, which both ask for
    // state 3.
    r->fields[k.statKey] = "4";
  } else {
    return PledgeRefusal("HJ503506", "操作标志无效:" + op);
  }
  return std::string("@code=") + kPledgeOk + "\noper_flag=" + op + "\nrsp_msg=操作成功\n";
}

namespace {
// The columns of the cancellations' list and of their details.
const char* const kCancelColumns[] = {
    "c_local_impawn_no", "c_impawn_no", "c_impawn_stat", "check_stat", "impawn_check_no", "impawn_no", "impawn_flag",
    "op_seat_id",        "acct_no",     "out_cust_id",   "in_cust_id", "c_impawn_amt",    "o_date"};
}  // namespace

std::string PledgeDesk::Cancellable(const std::map<std::string, std::string>& req) {
  // The pledges applied at the exchange, with their registration number.
  std::vector<std::string> columns = pledges_.kind.columns;
  // Added to a copy, so the ordinary pledge list keeps its own columns. The client needs this
  // number to apply for a cancellation.
  columns.push_back("impawn_check_no");
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table " << pledges_.kind.table << "\n";
  for (std::size_t i = 0; i < columns.size(); ++i) a << (i ? "|" : "") << columns[i];
  a << "\n";
  for (Registration& r : pledges_.entries) {
    // The state is fixed here and cannot be asked for, since a cancellation needs a pledge in
    // state 3.
    if (r.fields["impawn_stat"] != "3" || !Own(r.fields)) continue;
    bool keep = true;
    for (const char* key : {"impawn_no", "local_impawn_no", "in_cust_id", "out_cust_id"}) {
      const std::string want = FieldOf(req, key);
      if (!want.empty() && r.fields[key] != want) keep = false;
    }
    const std::string day = r.fields["o_date"];
    if (!keep || (!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    for (std::size_t i = 0; i < columns.size(); ++i) a << (i ? "|" : "") << TableCell(r.fields[columns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Cancellations(const std::map<std::string, std::string>& req) {
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table htm_impawn_flow_detail_cancel\n";
  for (std::size_t i = 0; i < std::size(kCancelColumns); ++i) a << (i ? "|" : "") << kCancelColumns[i];
  a << "\n";
  for (Cancellation& c : cancellations_) {
    // A cancellation has the pledge's account copied into it when it is made, so Own works on it
    // without looking up the pledge.
    bool keep = Own(c.fields);
    for (const char* key :
         {"impawn_check_no", "c_local_impawn_no", "c_impawn_no", "c_impawn_stat", "in_cust_id", "out_cust_id"}) {
      const std::string want = FieldOf(req, key);
      if (!want.empty() && c.fields[key] != want) keep = false;
    }
    const std::string day = c.fields["o_date"];
    if (!keep || (!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    for (std::size_t i = 0; i < std::size(kCancelColumns); ++i)
      a << (i ? "|" : "") << TableCell(c.fields[kCancelColumns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

// Starts from the lines registered and subtracts what the cancellations or returns with the same
// registration number hold. Of 2000 grams with 500 in one cancellation, 1500 are left. The result
// keeps the number and order of the lines, which Return relies on.
std::vector<PledgeDesk::Line> PledgeDesk::Untaken(const Registration& r, const std::vector<Cancellation>& takers,
                                                  const char* checkKey, const char* statKey,
                                                  const Cancellation* leaving) {
  std::vector<Line> left = r.lines;
  // at() throws on a missing key, so the registration must already have its exchange number;
  // callers pass only one in state 3.
  const std::string check = r.fields.at(checkKey);
  for (const Cancellation& c : takers) {
    // A request holds its weight from the moment it is saved and gives it back in state 4. The one
    // passed as leaving is being changed, so its old lines must not count against its new ones.
    if (&c == leaving || c.fields.at(checkKey) != check || c.fields.at(statKey) == "4") continue;
    for (const Line& taken : c.lines)
      for (Line& l : left)
        if (l.acctNo == taken.acctNo && l.storId == taken.storId && l.varietyId == taken.varietyId)
          l.weight -= taken.weight;
  }
  return left;
}

// Reads the same five-cell layout as Change. The total is summed from the lines that were
// accepted, so callers can hold it against the total the client declared.
std::vector<PledgeDesk::Line> PledgeDesk::RequestLines(const std::string& list, long long* total) {
  std::vector<Line> lines;
  *total = 0;
  for (const std::string& element : SplitText(list, kElement)) {
    const std::vector<std::string> cells = SplitText(element, kCell);
    if (cells.size() < 5) continue;
    lines.push_back(Line{cells[1], cells[2], cells[3], std::atoll(cells[4].c_str())});
    *total += lines.back().weight;
  }
  return lines;
}

// The remaining lines come by value because they are used up while checking; the caller's data is
// untouched. An empty request would pass, so callers refuse that first.
bool PledgeDesk::Within(const std::vector<Line>& lines, std::vector<Line> left) {
  for (const Line& l : lines) {
    // Zero or negative grams are refused; a negative line could otherwise make up for one that
    // takes too much in the declared total.
    if (l.weight <= 0) return false;
    // what this line takes is not there for a later line of the same
    // customer, warehouse and variety
    long long wanted = l.weight;
    // One requested line may draw on several remaining ones: 700 grams against 500 and 400 take
    // 500 and then 200. Two requested lines of 600 against 1000 fail, as the second finds just
    // 400.
    for (Line& r : left) {
      if (r.acctNo != l.acctNo || r.storId != l.storId || r.varietyId != l.varietyId || r.weight <= 0) continue;
      const long long taken = std::min(wanted, r.weight);
      r.weight -= taken;
      wanted -= taken;
    }
    if (wanted > 0) return false;
  }
  return true;
}

// Finds the pledge and the cancellation first and lets either be null; each flag then tests the
// one it needs. "8" and "1" read, "2" and "3" save, "4" deletes, "5" applies at the exchange and
// "9" withdraws.
std::string PledgeDesk::Cancel(const std::map<std::string, std::string>& req) {
  const std::string op = FieldOf(req, "oper_flag");
  const std::string check = FieldOf(req, "impawn_check_no");
  Registration* pledge = nullptr;
  for (Registration& r : pledges_.entries)
    if (!check.empty() && r.fields["impawn_stat"] == "3" && r.fields["impawn_check_no"] == check && Own(r.fields))
      pledge = &r;
  Cancellation* c = nullptr;
  for (Cancellation& x : cancellations_)
    if (!FieldOf(req, "c_local_impawn_no").empty() &&
        x.fields["c_local_impawn_no"] == FieldOf(req, "c_local_impawn_no") && Own(x.fields))
      c = &x;
  std::ostringstream a;
  // The success heading is written in advance. A refusal further down returns its own text, and
  // this one is discarded.
  a << "@code=" << kPledgeOk << "\noper_flag=" << op << "\nrsp_msg=操作成功\n";
  if (op == "8") {
    // What the registration still holds for a cancellation.
    if (!pledge) return PledgeRefusal("HJ510601", "质押登记不存在或未申报");
    a << "@list alm_impawn_flow_detail_can_cancel\n";
    for (const Line& l : Untaken(*pledge, cancellations_, "impawn_check_no", "c_impawn_stat", nullptr))
      if (l.weight > 0)
        a << TableCell(l.acctNo) << "|" << TableCell(l.storId) << "|" << TableCell(l.varietyId) << "|" << l.weight
          << "\n";
    a << "@end\n";
    return a.str();
  }
  if (op == "1") {
    if (!c) return PledgeRefusal("HJ510602", "注销申请不存在");
    a << "@table htm_impawn_flow_detail_cancel\nc_local_impawn_no|acct_no|stor_id|variety_id|c_impawn_amt\n";
    for (const Line& l : c->lines)
      a << c->fields["c_local_impawn_no"] << "|" << TableCell(l.acctNo) << "|" << TableCell(l.storId) << "|"
        << TableCell(l.varietyId) << "|" << l.weight << "\n";
    a << "@end\n";
    return a.str();
  }
  if (op == "2" || op == "3") {
    if (!pledge) return PledgeRefusal("HJ510601", "质押登记不存在或未申报");
    if (op == "3" && !c) return PledgeRefusal("HJ510602", "注销申请不存在");
    // A cancellation can be changed in state 1 alone; once it has moved on, its weight is fixed.
    if (op == "3" && c->fields["c_impawn_stat"] != "1") return PledgeRefusal("HJ510605", "当前状态不允许修改");
    // The lines: application number, customer, warehouse, variety, grams;
    // each within what the registration still holds.
    long long total = 0;
    const std::vector<Line> lines = RequestLines(FieldOf(req, "alm_impawn_flow_detail_cancel"), &total);
    if (lines.empty()) return PledgeRefusal("HJ510603", "没有明细");
    if (std::atol(FieldOf(req, "count").c_str()) != static_cast<long>(lines.size()) ||
        std::atoll(FieldOf(req, "c_impawn_amt").c_str()) != total)
      return PledgeRefusal("HJ510604", "明细笔数或重量合计不符");
    // When changing, the cancellation's own old weight is set free first. Raising 1500 to 1800 of
    // 2000 grams passes; counting the old 1500 would leave just 500.
    if (!Within(lines, Untaken(*pledge, cancellations_, "impawn_check_no", "c_impawn_stat", op == "3" ? c : nullptr)))
      return PledgeRefusal("HJ510606", "注销重量超过可注销重量");
    if (op == "2") {
      ++cancelSeq_;
      char local[32], no[32];
      std::snprintf(local, sizeof local, "LC%06ld", cancelSeq_);
      std::snprintf(no, sizeof no, "ZX%06ld", cancelSeq_);
      Cancellation fresh;
      // Customer, seat and flag are copied from the pledge, so the list can show and filter them
      // later without the pledge.
      fresh.fields = {{"c_local_impawn_no", local},
                      {"c_impawn_no", no},
                      {"c_impawn_stat", "1"},
                      {"check_stat", "0"},
                      {"impawn_check_no", check},
                      {"impawn_no", pledge->fields["impawn_no"]},
                      {"impawn_flag", pledge->fields["impawn_flag"]},
                      {"op_seat_id", pledge->fields["op_seat_id"]},
                      {"acct_no", pledge->fields["acct_no"]},
                      {"out_cust_id", pledge->fields["out_cust_id"]},
                      {"in_cust_id", pledge->fields["in_cust_id"]},
                      {"o_date", Today()}};
      cancellations_.push_back(fresh);
      // Points to the stored copy, taken after push_back because the vector may have moved. This
      // replaces whatever was found at the start, so the lines below go to the new entry.
      c = &cancellations_.back();
    }
    // The new lines replace the old ones completely, and the total follows them.
    c->lines = lines;
    c->fields["c_impawn_amt"] = std::to_string(total);
    return a.str();
  }
  // The flags from here on act on an existing cancellation and do not need the pledge.
  if (!c) return PledgeRefusal("HJ510602", "注销申请不存在");
  const std::string stat = c->fields["c_impawn_stat"];
  if (op == "4") {
    if (stat != "1" && stat != "2") return PledgeRefusal("HJ510605", "当前状态不允许删除");
    for (auto it = cancellations_.begin(); it != cancellations_.end(); ++it)
      if (&*it == c) {
        cancellations_.erase(it);
        break;
      }
  } else if (op == "5") {
    if (stat != "2") return PledgeRefusal("HJ510605", "当前状态不允许申请");
    c->fields["c_impawn_stat"] = "3";
  } else if (op == "9") {
    if (stat != "3") return PledgeRefusal("HJ510605", "当前状态不允许撤销");
    // State 4 makes Untaken skip this cancellation, so its grams can be cancelled again.
    c->fields["c_impawn_stat"] = "4";
  } else {
    return PledgeRefusal("HJ510607", "操作标志无效:" + op);
  }
  return a.str();
}

namespace {
// The columns of the applied lendings' list and of the returns' list.
const char* const kLendColumns[] = {"local_lend_no", "lend_no",      "lend_check_no", "lend_stat",
                                    "lend_flag",     "out_cust_id",  "out_cust_name", "in_cust_id",
                                    "in_cust_name",  "op_member_id", "acct_no",       "o_date"};
const char* const kReturnColumns[] = {"c_local_lend_no", "c_lend_no",  "c_lend_stat",  "c_lend_check_no",
                                      "lend_check_no",   "lend_flag",  "interest",     "out_cust_id",
                                      "out_cust_name",   "in_cust_id", "in_cust_name", "op_member_id",
                                      "acct_no",         "c_lend_amt", "o_date"};

bool WithinDates(const std::map<std::string, std::string>& req, const std::string& day) {
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  // Either end may be empty and both are included. It relies on eight-digit dates, whose order as
  // text is that of the calendar.
  return (from.empty() || day >= from) && (to.empty() || day <= to);
}
}  // namespace

std::string PledgeDesk::ReturnableLends(const std::map<std::string, std::string>& req) {
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=" << FieldOf(req, "oper_flag")
    << "\nrsp_msg=查询成功\n@table htm_lend_flow_detail\n";
  for (std::size_t i = 0; i < std::size(kLendColumns); ++i) a << (i ? "|" : "") << kLendColumns[i];
  a << "\n";
  for (Registration& r : lends_.entries) {
    // A lending gets its registration number on reaching state 3, and a return is filed under that
    // number, so earlier states are not listed.
    if (r.fields["lend_stat"] != "3" || !Own(r.fields) || !WithinDates(req, r.fields["o_date"])) continue;
    bool keep = true;
    for (const char* key : {"lend_no", "local_lend_no", "in_cust_id", "out_cust_id"}) {
      const std::string want = FieldOf(req, key);
      if (!want.empty() && r.fields[key] != want) keep = false;
    }
    if (!keep) continue;
    // The desk sets no customer names on a lending, so those cells are read as empty text; the
    // heading still needs them in place.
    for (std::size_t i = 0; i < std::size(kLendColumns); ++i)
      a << (i ? "|" : "") << TableCell(r.fields[kLendColumns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

std::string PledgeDesk::Returns(const std::map<std::string, std::string>& req) {
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=1\nrsp_msg=查询成功\n@table htm_lend_flow_detail_cancel\n";
  for (std::size_t i = 0; i < std::size(kReturnColumns); ++i) a << (i ? "|" : "") << kReturnColumns[i];
  a << "\n";
  for (Cancellation& c : returns_) {
    // Customers see their own returns only, by the account copied from the lending.
    bool keep = Own(c.fields) && WithinDates(req, c.fields["o_date"]);
    for (const char* key : {"lend_check_no", "c_local_lend_no", "c_lend_stat", "in_cust_id", "out_cust_id"}) {
      const std::string want = FieldOf(req, key);
      if (!want.empty() && c.fields[key] != want) keep = false;
    }
    if (!keep) continue;
    for (std::size_t i = 0; i < std::size(kReturnColumns); ++i)
      a << (i ? "|" : "") << TableCell(c.fields[kReturnColumns[i]]);
    a << "\n";
  }
  a << "@end\n";
  return a.str();
}

// Works like Cancel with the same two lookups, but on lendings and their returns. The differences
// are the interest, the state a return starts in and the flags: "9" shows what is left and "6"
// withdraws.
std::string PledgeDesk::Return(const std::map<std::string, std::string>& req) {
  const std::string op = FieldOf(req, "oper_flag");
  const std::string check = FieldOf(req, "lend_check_no");
  Registration* lend = nullptr;
  for (Registration& r : lends_.entries)
    if (!check.empty() && r.fields["lend_stat"] == "3" && r.fields["lend_check_no"] == check && Own(r.fields))
      lend = &r;
  Cancellation* c = nullptr;
  for (Cancellation& x : returns_)
    if (!FieldOf(req, "c_local_lend_no").empty() && x.fields["c_local_lend_no"] == FieldOf(req, "c_local_lend_no") &&
        Own(x.fields))
      c = &x;
  std::ostringstream a;
  a << "@code=" << kPledgeOk << "\noper_flag=" << op << "\nrsp_msg=操作成功\n";
  if (op == "9") {
    // What of each line is still to return, by position: customer,
    // warehouse, variety type, grams lent, held by returns on their way,
    // returned, still to return, the variety, and the changes and goods
    // returned, none of which the desk keeps.
    if (!lend) return PledgeRefusal("HJ510901", "租借登记不存在或未申报");
    // Runs parallel to the lending's lines, because Untaken keeps their order, so the index below
    // fits both.
    const std::vector<Line> left = Untaken(*lend, returns_, "lend_check_no", "c_lend_stat", nullptr);
    a << "@list alm_lend_flow_detail_can_cancel\n";
    for (std::size_t i = 0; i < lend->lines.size(); ++i) {
      const Line& l = lend->lines[i];
      long long held = 0, returned = 0;
      for (const Cancellation& x : returns_) {
        if (x.fields.at("lend_check_no") != check) continue;
        const std::string stat = x.fields.at("c_lend_stat");
        for (const Line& t : x.lines) {
          if (t.acctNo != l.acctNo || t.storId != l.storId || t.varietyId != l.varietyId) continue;
          // State 3 counts as returned, state 4 as nothing, the rest as held. With 2000 grams
          // lent, 500 in state 3 and 300 in state 2, the line shows 2000, 300, 500 and 1200 left.
          if (stat == "3") returned += t.weight;
          else if (stat != "4") held += t.weight;
        }
      }
      // Clients read these cells by position, so the constant ones must stay in place.
      a << TableCell(l.acctNo) << "|" << TableCell(l.storId) << "|1|" << l.weight << "|" << held << "|" << returned
        << "|" << left[i].weight << "|" << TableCell(l.varietyId) << "|0|0|0|0|0|0\n";
    }
    a << "@end\n";
    return a.str();
  }
  if (op == "1") {
    if (!c) return PledgeRefusal("HJ510902", "还金申请不存在");
    a << "@table htm_lend_flow_detail_cancel\nc_local_lend_no|acct_no|stor_id|variety_id|c_lend_amt\n";
    for (const Line& l : c->lines)
      a << c->fields["c_local_lend_no"] << "|" << TableCell(l.acctNo) << "|" << TableCell(l.storId) << "|"
        << TableCell(l.varietyId) << "|" << l.weight << "\n";
    a << "@end\n";
    return a.str();
  }
  if (op == "2" || op == "3") {
    if (!lend) return PledgeRefusal("HJ510901", "租借登记不存在或未申报");
    if (op == "3" && !c) return PledgeRefusal("HJ510902", "还金申请不存在");
    // State 2 is allowed here, unlike for a cancellation, because a new return starts in it and
    // could not be changed otherwise.
    if (op == "3" && c->fields["c_lend_stat"] != "1" && c->fields["c_lend_stat"] != "2")
      return PledgeRefusal("HJ510905", "当前状态不允许修改");
    const std::string interest = FieldOf(req, "interest");
    // Text that is not a number reads as 0, so "abc" and "0.00" are both refused.
    if (interest.empty() || std::atof(interest.c_str()) == 0) return PledgeRefusal("HJ510908", "租借利息不能为空或0");
    // The lines: return number, customer, warehouse, variety, grams; each
    // within what is still to return.
    long long total = 0;
    const std::vector<Line> lines = RequestLines(FieldOf(req, "alm_lend_flow_detail_cancel"), &total);
    if (lines.empty()) return PledgeRefusal("HJ510903", "没有明细");
    if (std::atol(FieldOf(req, "count").c_str()) != static_cast<long>(lines.size()) ||
        std::atoll(FieldOf(req, "c_lend_amt").c_str()) != total)
      return PledgeRefusal("HJ510904", "明细笔数或重量合计不符");
    // As in Cancel, a return being changed does not count against itself.
    if (!Within(lines, Untaken(*lend, returns_, "lend_check_no", "c_lend_stat", op == "3" ? c : nullptr)))
      return PledgeRefusal("HJ510906", "还金重量超过还须还金重量");
    if (op == "2") {
      ++returnSeq_;
      char local[32], no[32];
      std::snprintf(local, sizeof local, "LR%06ld", returnSeq_);
      std::snprintf(no, sizeof no, "HR%06ld", returnSeq_);
      Cancellation fresh;
      // The member checks a return as it is saved: it can be sent at once.
      fresh.fields = {{"c_local_lend_no", local},
                      {"c_lend_no", no},
                      {"c_lend_stat", "2"},
                      {"c_lend_check_no", ""},
                      {"lend_check_no", check},
                      {"lend_flag", lend->fields["lend_flag"]},
                      {"out_cust_id", lend->fields["out_cust_id"]},
                      {"out_cust_name", lend->fields["out_cust_name"]},
                      {"in_cust_id", lend->fields["in_cust_id"]},
                      {"in_cust_name", lend->fields["in_cust_name"]},
                      {"op_member_id", lend->fields["op_member_id"]},
                      {"acct_no", lend->fields["acct_no"]},
                      {"o_date", Today()}};
      returns_.push_back(fresh);
      // Points to the stored return, since the lines, total and interest below are written for new
      // and changed ones alike.
      c = &returns_.back();
      // The new numbers are sent back for filing only; the client names the return by the local
      // one in its next requests.
      a << "c_local_lend_no=" << local << "\nc_lend_no=" << no << "\n";
    }
    c->lines = lines;
    c->fields["c_lend_amt"] = std::to_string(total);
    c->fields["interest"] = interest;
    return a.str();
  }
  if (!c) return PledgeRefusal("HJ510902", "还金申请不存在");
  const std::string stat = c->fields["c_lend_stat"];
  if (op == "4") {
    if (stat != "1" && stat != "2") return PledgeRefusal("HJ510905", "当前状态不允许删除");
    for (auto it = returns_.begin(); it != returns_.end(); ++it)
      if (&*it == c) {
        returns_.erase(it);
        break;
      }
  } else if (op == "5") {
    if (stat != "2") return PledgeRefusal("HJ510905", "当前状态不允许申请");
    c->fields["c_lend_stat"] = "3";
    // The two-letter prefix is exchanged and the digits kept: HR000001 becomes HD000001. It stays
    // empty until the return is sent.
    c->fields["c_lend_check_no"] = "HD" + c->fields["c_lend_no"].substr(2);
  } else if (op == "6") {
    if (stat != "3") return PledgeRefusal("HJ510905", "当前状态不允许撤销");
    // The grams count as still to return again, since Untaken skips state 4.
    c->fields["c_lend_stat"] = "4";
  } else {
    return PledgeRefusal("HJ510907", "操作标志无效:" + op);
  }
  return a.str();
}

}  // namespace tradesrv
