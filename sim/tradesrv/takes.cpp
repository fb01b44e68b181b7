/*
 * Answers requests about delivery sheets: listing, applying for, revoking and printing them, and
 * changing a sheet's password. Handle is the entry: it takes the lock, turns away a request
 * without a user, and picks the handler by request code and, for 5101, by operation flag. The
 * handlers share one in-memory collection of sheets, each a map of named text fields with its
 * password held beside it. Revoke, Print and NewPassword go through Find, which limits a customer
 * to their own sheets and the ownerless one, and then demand a sheet still in the applied state.
 */
#include "sim/tradesrv/takes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {
const char kTakeOk[] = "00000000";
// A sheet applied for successfully, and one revoked.
const char kApplied[] = "1";
const char kRevoked[] = "3";

// The columns of a sheet's row, in the order of the answer's table.
const char* const kSheetColumns[] = {"local_sheet_no", "sheet_no",     "acct_no",     "variety_id",   "app_amount",
                                     "city_code",      "stor_id",      "take_man",    "cert_type_id", "cert_num",
                                     "app_date",       "app_end_date", "draw_type",   "self_draw",    "trade_draw",
                                     "take_margin",    "stat",         "cancel_date", "cancel_time",  "rsp_msg"};

std::string TakeHead(const std::string& code, const std::string& msg, const std::string& operFlag) {
  return "@code=" + code + "\noper_flag=" + operFlag + "\nrsp_msg=" + msg + "\n";
}

// Refusals carry operation flag 1 whatever flag the request had, so a refused revocation (flag 3)
// is told apart by its code and message.
std::string TakeRefusal(const std::string& code, const std::string& msg) { return TakeHead(code, msg, "1"); }

// The day shift is added in seconds before the date is broken down, so month ends carry over:
// January 30 with 7 days gives February 6. The time of day comes from the system clock.
std::string TakeNow(const char* format, int days = 0) {
  const std::time_t t = std::time(nullptr) + days * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

// Length is counted in bytes and each must be an ASCII digit, so "12345" and "12 456" both fail,
// while leading zeros as in "000123" are kept.
bool SixDigits(const std::string& v) {
  if (v.size() != 6) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

TakeDesk::TakeDesk(std::function<int()> daysAhead) : daysAhead_(std::move(daysAhead)) {
  // One sheet applied for today by whichever customer asks: 1,000 g of
  // gold (Au) from the first warehouse of Shanghai, its password 123456.
  Sheet s;
  // The empty acct_no marks the sheet as ownerless: Find and Sheets match it for every user, so a
  // revocation or new password by one customer is seen by all of them.
  s.fields = {{"local_sheet_no", "LT000001"},
              {"sheet_no", "TH000001"},
              {"acct_no", ""},
              {"variety_id", "Au"},
              {"app_amount", "1000"},
              {"city_code", "021"},
              {"stor_id", "S001"},
              {"take_man", "演示客户"},
              {"cert_type_id", "1"},
              {"cert_num", "110101199001011234"},
              {"app_date", TakeNow("%Y%m%d", Ahead())},
              {"app_end_date", TakeNow("%Y%m%d", Ahead() + 7)},
              {"draw_type", "1"},
              {"self_draw", "1000"},
              {"trade_draw", "0"},
              {"take_margin", "0.00"},
              {"stat", kApplied},
              {"cancel_date", ""},
              {"cancel_time", ""},
              {"rsp_msg", "申请成功"}};
  s.password = "123456";
  sheets_.push_back(s);
  // Number 1 is taken by the sheet above; the first application therefore gets LT000002 and
  // TH000002.
  seq_ = 1;
}

bool TakeDesk::Serves(const std::string& code) { return code == "5101" || code == "5103" || code == "G501"; }

bool TakeDesk::Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
                      std::string* answer) {
  // Held until the answer is built. The handlers below take no lock themselves and work on
  // pointers into sheets_, so they must be called only from here.
  std::lock_guard<std::mutex> g(mu_);
  // False means the code belongs to another desk and leaves the answer untouched; a refusal still
  // counts as handled and returns true.
  if (!Serves(code)) return false;
  if (user.empty()) {
    *answer = TakeRefusal("HJ100103", "用户未登录，请先登录");
    return true;
  }
  if (code == "5101") {
    const std::string flag = FieldOf(req, "oper_flag");
    if (flag == "1") *answer = Sheets(user, req);
    else if (flag == "2") *answer = Apply(user, req);
    else if (flag == "3") *answer = Revoke(user, req);
    else *answer = TakeRefusal("HJ510106", "操作标志有误");
    return true;
  }
  if (code == "5103") {
    *answer = Print(user, req);
    return true;
  }
  if (code == "G501") {
    *answer = NewPassword(user, req);
    return true;
  }
  return false;
}

// The key names the field to search: Revoke looks up by local_sheet_no, Print and NewPassword by
// sheet_no. Another customer's sheet gives null just like an unknown number, so the caller's
// refusal doesn't reveal that it exists.
TakeDesk::Sheet* TakeDesk::Find(const std::string& user, const std::string& key, const std::string& no) {
  if (no.empty()) return nullptr;
  for (Sheet& s : sheets_) {
    const std::string owner = s.fields["acct_no"];
    if (s.fields[key] == no && (owner.empty() || owner == user)) return &s;
  }
  return nullptr;
}

std::string TakeDesk::Sheets(const std::string& user, const std::map<std::string, std::string>& req) {
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  std::string text = TakeHead(kTakeOk, "查询成功", "1") + "@table htm_take_sheet_detail\n";
  for (std::size_t i = 0; i < std::size(kSheetColumns); ++i) text += std::string(i ? "|" : "") + kSheetColumns[i];
  text += "\n";
  for (Sheet& s : sheets_) {
    const std::string owner = s.fields["acct_no"], day = s.fields["app_date"];
    if (!owner.empty() && owner != user) continue;
    // Dates are compared as text, which works because YYYYMMDD sorts in calendar order. Both ends
    // are included, and an empty bound leaves that side open.
    if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    // An ownerless sheet is shown under the asking customer's account, but the stored field stays
    // empty so that the next customer sees it as theirs too.
    for (std::size_t i = 0; i < std::size(kSheetColumns); ++i)
      text +=
          (i ? "|" : "") +
          TableCell(kSheetColumns[i] == std::string("acct_no") && owner.empty() ? user : s.fields[kSheetColumns[i]]);
    text += "\n";
  }
  return text + "@end\n";
}

std::string TakeDesk::Apply(const std::string& user, const std::map<std::string, std::string>& req) {
  // Leading digits are enough: "500g" counts as 500, while "abc" gives 0 and is refused below.
  const long grams = std::atol(FieldOf(req, "app_amount").c_str());
  if (FieldOf(req, "variety_id").empty()) return TakeRefusal("HJ510101", "提货品种不能为空");
  if (grams <= 0) return TakeRefusal("HJ510102", "提货重量必须大于0");
  if (FieldOf(req, "take_man").empty() || FieldOf(req, "cert_num").empty())
    return TakeRefusal("HJ510103", "提货人及证件不能为空");
  if (!SixDigits(FieldOf(req, "app_pwd"))) return TakeRefusal("HJ510104", "提货密码必须为6位数字");
  char local[32], no[32];
  // Advanced only after every check has passed, so a refused application uses up no number.
  ++seq_;
  std::snprintf(local, sizeof local, "LT%06ld", seq_);
  std::snprintf(no, sizeof no, "TH%06ld", seq_);
  Sheet s;
  // Every column is first copied from the request, then those the desk decides are overwritten.
  // The order matters: it keeps a customer from choosing the sheet's number, owner, dates or
  // state. What is not overwritten, such as the warehouse and draw type, stays as sent.
  for (const char* key : kSheetColumns) s.fields[key] = FieldOf(req, key);
  s.fields["local_sheet_no"] = local;
  s.fields["sheet_no"] = no;
  s.fields["acct_no"] = user;
  // Stores the parsed number rather than the text sent, so "0500" is listed as 500.
  s.fields["app_amount"] = std::to_string(grams);
  s.fields["app_date"] = TakeNow("%Y%m%d", Ahead());
  s.fields["app_end_date"] = TakeNow("%Y%m%d", Ahead() + 7);
  s.fields["take_margin"] = "0.00";
  s.fields["stat"] = kApplied;
  s.fields["cancel_date"] = s.fields["cancel_time"] = "";
  s.fields["rsp_msg"] = "申请成功";
  // Kept outside the fields, so the tables built from them never show it.
  s.password = FieldOf(req, "app_pwd");
  sheets_.push_back(s);
  return TakeHead(kTakeOk, "提货申请成功", "2") + "local_sheet_no=" + local + "\nsheet_no=" + no + "\n";
}

std::string TakeDesk::Revoke(const std::string& user, const std::map<std::string, std::string>& req) {
  Sheet* s = Find(user, "local_sheet_no", FieldOf(req, "local_sheet_no"));
  if (!s) return TakeRefusal("HJ510105", "提货单不存在");
  // A revoked sheet stays in the collection with its new state, so a second revocation ends here
  // and the first cancellation's date and time survive.
  if (s->fields["stat"] != kApplied) return TakeRefusal("HJ510107", "非申请成功状态提货单不能撤销");
  s->fields["stat"] = kRevoked;
  s->fields["cancel_date"] = TakeNow("%Y%m%d", Ahead());
  s->fields["cancel_time"] = TakeNow("%H%M%S", Ahead());
  s->fields["rsp_msg"] = "撤销成功";
  return TakeHead(kTakeOk, "撤销成功", "3");
}

std::string TakeDesk::Print(const std::string& user, const std::map<std::string, std::string>& req) {
  Sheet* s = Find(user, "sheet_no", FieldOf(req, "sheet_no"));
  if (!s) return TakeRefusal("HJ510301", "提货单不存在");
  if (s->fields["stat"] != kApplied) return TakeRefusal("HJ510302", "非申请成功状态提货单不能打印");
  std::map<std::string, std::string>& f = s->fields;
  // The printable sheet by position: its numbers, customer, seat,
  // variety and weight, warehouse, contact, taker, dates and state; the
  // member's code and name, the customer's English name and the
  // warehouse's English name at the end.
  std::vector<std::string> cells(40);
  // Cells are found by position, so those not set here must stay as empty placeholders; dropping
  // one would shift everything after it. The highest index used is 39, the last of the 40.
  cells[0] = f["local_sheet_no"];
  cells[1] = f["sheet_no"];
  cells[2] = f["acct_no"].empty() ? user : f["acct_no"];
  cells[3] = "模拟交易所";
  cells[4] = "演示客户";
  cells[5] = "S0001";
  cells[6] = "演示席位";
  cells[7] = f["variety_id"];
  cells[8] = f["variety_id"];
  cells[9] = f["app_amount"];
  cells[14] = f["stor_id"];
  cells[15] = "上海一号金库";
  cells[16] = "上海市浦东新区金库路1号";
  cells[17] = "库管员";
  cells[18] = "021-00000000";
  cells[19] = f["take_man"];
  cells[20] = f["cert_type_id"] == "1" ? "身份证" : f["cert_type_id"];
  cells[21] = f["cert_num"];
  cells[22] = f["app_date"];
  cells[23] = f["app_date"];
  cells[24] = f["app_end_date"];
  cells[25] = "申请提货";
  cells[32] = "M001";
  cells[33] = "模拟会员";
  cells[39] = "Shanghai,Vault No. 1";
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "|" : "") + TableCell(cells[i]);
  return TakeHead(kTakeOk, "查询成功", "1") + "@list alm_take_sheet_detail\n" + row + "\n@end\n";
}

std::string TakeDesk::NewPassword(const std::string& user, const std::map<std::string, std::string>& req) {
  Sheet* s = Find(user, "sheet_no", FieldOf(req, "sheet_no"));
  if (!s) return TakeRefusal("HJG50101", "提货单不存在");
  if (s->fields["stat"] != kApplied) return TakeRefusal("HJG50102", "非申请成功状态提货单不能重置密码");
  const std::string old = FieldOf(req, "old_pwd"), fresh = FieldOf(req, "new_take_pwd");
  if (!old.empty() && old != s->password) return TakeRefusal("HJG50103", "原提货密码错误");
  if (!SixDigits(fresh)) return TakeRefusal("HJG50104", "提货密码必须为6位数字");
  // Replaced only once all checks have passed; a refused request leaves the former password in
  // force.
  s->password = fresh;
  return TakeHead(kTakeOk, "提货密码重置成功", "1");
}

}  // namespace tradesrv
