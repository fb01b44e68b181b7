#include "sim/tradesrv/fixing.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>

namespace tradesrv {

namespace {
const char* const kFixingOk = "00000000";

std::string FixingField(const std::map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

std::string FixingRefusal(const std::string& code, const std::string& msg) {
  return "@code=" + code + "\nrsp_msg=" + msg + "\n";
}

// A cell that the answer's table form can carry: no "|" and no line end.
std::string FixingCell(std::string v) {
  for (char& c : v)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return v;
}

std::string FixingNow(const char* format, bool millis) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm t;
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &t);
  char text[64];
  std::strftime(text, sizeof text, format, &t);
  std::string out = text;
  if (millis) {
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", int(tv.tv_usec / 1000));
    out += ms;
  }
  return out;
}

// The day's sessions: a morning and an afternoon one for each instrument.
const char kSessions[] =
    "@table htm_fp_round\n"
    "prod_code|game_id|game_name|game_date|count_start_time|is_settle_price|control_type|open_continue_time|"
    "refprice_start_continue_time|refprice_end_continue_time|first_mr_start_continue_time|"
    "first_mr_end_continue_time|first_fr_start_continue_time|first_fr_end_continue_time|"
    "other_mr_start_continue_time|other_mr_end_continue_time|other_fr_start_continue_time|"
    "other_fr_end_continue_time\n"
    "SHAU|G01|上午场|${date}|10:00:00|1|1|60|300|30|300|10|120|10|180|10|60|10\n"
    "SHAU|G02|下午场|${date}|14:00:00|0|1|60|300|30|300|10|120|10|180|10|60|10\n"
    "SHAG|S01|白银上午场|${date}|09:00:00|1|1|60|300|30|300|10|90|10|180|10|45|10\n"
    "SHAG|S02|白银下午场|${date}|14:30:00|0|1|60|300|30|300|10|90|10|180|10|45|10\n"
    "@end\n";
}  // namespace

bool FixingDesk::Handle(const std::string& code, const std::map<std::string, std::string>& req, std::string* answer) {
  if (code == "4000") {
    const bool silverForm = FixingField(req, "oper_flag") == "2";
    *answer = std::string("@code=") + kFixingOk + "\nrsp_msg=成功\noper_flag=" + FixingField(req, "oper_flag") +
              "\nserver_time=" + FixingNow(silverForm ? "%Y%m%d %H:%M:%S" : "%Y-%m-%d %H:%M:%S", true) + "\n";
    return true;
  }
  if (code == "4003") {
    std::string table = kSessions;
    const std::string date = FixingNow("%Y%m%d", false);
    for (std::size_t at; (at = table.find("${date}")) != std::string::npos;) table.replace(at, 7, date);
    *answer = std::string("@code=") + kFixingOk + "\nrsp_msg=查询成功\noper_flag=1\n" + table;
    return true;
  }
  if (code == "4111") {
    const std::string prod = FixingField(req, "prod_code");
    if (prod.empty()) {
      *answer = FixingRefusal("99999901", "合约代码不能为空");
      return true;
    }
    *answer = std::string("@code=") + kFixingOk +
              "\nrsp_msg=查询成功\nlast_settle_price=" + (prod == "SHAG" ? "5600" : "280.50") +
              "\nis_refPrice_flag=1\n";
    return true;
  }
  if (code == "4301") {
    *answer = ReferencePrices(req);
    return true;
  }
  if (code == "4401" || code == "4402" || code == "4405") {
    *answer = Declaration(code, req);
    return true;
  }
  if (code == "F406") {
    *answer = Continuation(req);
    return true;
  }
  return false;
}

std::string FixingDesk::ReferencePrices(const std::map<std::string, std::string>& req) {
  std::lock_guard<std::mutex> g(mu_);
  const std::string flag = FixingField(req, "oper_flag");
  if (flag == "2") {
    const double price = std::atof(FixingField(req, "report_price").c_str());
    if (price <= 0) return FixingRefusal("99999902", "报入价格必须大于0");
    std::map<std::string, std::string> row = {{"serial_no", std::to_string(++seq_)},
                                              {"exch_date", FixingField(req, "exch_date")},
                                              {"member_id", FixingField(req, "member_id")},
                                              {"acct_no", FixingField(req, "acct_no")},
                                              {"prod_code", FixingField(req, "prod_code")},
                                              {"game_id", FixingField(req, "game_id")},
                                              {"report_price", FixingField(req, "report_price")},
                                              {"report_term_type", "1"},
                                              {"report_teller_id", FixingField(req, "acct_no")},
                                              {"report_time", FixingNow("%H%M%S", false)},
                                              {"stat", "3"}};
    refPrices_.push_back(row);
    return std::string("@code=") + kFixingOk + "\nrsp_msg=报入成功\noper_flag=2\n";
  }
  static const char* const keys[] = {"serial_no",        "exch_date",   "member_id",    "acct_no",
                                     "prod_code",        "game_id",     "report_price", "report_term_type",
                                     "report_teller_id", "report_time", "stat"};
  std::string text = std::string("@code=") + kFixingOk + "\nrsp_msg=查询成功\noper_flag=1\n@table htm_refprice_info\n";
  for (std::size_t i = 0; i < std::size(keys); ++i) text += std::string(i ? "|" : "") + keys[i];
  text += "\n";
  for (const auto& row : refPrices_) {
    if (row.at("member_id") != FixingField(req, "member_id")) continue;
    for (std::size_t i = 0; i < std::size(keys); ++i) text += (i ? "|" : "") + FixingCell(row.at(keys[i]));
    text += "\n";
  }
  return text + "@end\n";
}

std::string FixingDesk::Declaration(const std::string& code, const std::map<std::string, std::string>& req) {
  std::lock_guard<std::mutex> g(mu_);
  if (FixingField(req, "prod_code").empty()) return FixingRefusal("99999903", "合约代码不能为空");
  if (code == "4405") {
    const std::string bs = FixingField(req, "bs");
    if (bs != "b" && bs != "s") return FixingRefusal("99999904", "买卖方向有误");
    return std::string("@code=") + kFixingOk + "\nrsp_msg=全撤成功\n";
  }
  if (FixingField(req, "bs") != (code == "4401" ? "b" : "s")) return FixingRefusal("99999904", "买卖方向有误");
  if (std::atoi(FixingField(req, "entr_amount").c_str()) <= 0) return FixingRefusal("99999905", "申报数量必须大于0");
  const std::string type = FixingField(req, "order_type");
  if (type != "1" && type != "2") return FixingRefusal("99999906", "申报类型有误");
  const std::string no = std::to_string(++seq_);
  return std::string("@code=") + kFixingOk +
         "\nrsp_msg=申报成功\noper_flag=1\nclient_serial_no=" + FixingField(req, "client_serial_no") +
         "\nlocal_order_no=FL" + no + "\norder_no=FX" + no + "\n";
}

std::string FixingDesk::Continuation(const std::map<std::string, std::string>& req) {
  std::lock_guard<std::mutex> g(mu_);
  const std::string key =
      FixingField(req, "acct_no") + "|" + FixingField(req, "prod_code") + "|" + FixingField(req, "game_id");
  const std::string flag = FixingField(req, "oper_flag");
  if (flag == "1" || flag == "2") continued_[key] = flag == "1";
  else if (flag != "3") return FixingRefusal("99999907", "操作标志有误");
  const auto it = continued_.find(key);
  const bool on = it != continued_.end() && it->second;
  return std::string("@code=") + kFixingOk + "\nrsp_msg=成功\noper_flag=" + flag +
         "\nexch_date=" + FixingField(req, "exch_date") + "\noperation_type=" + (on ? "1" : "0") +
         "\nacct_no=" + FixingField(req, "acct_no") + "\ncust_id=" + FixingField(req, "acct_no") +
         "\nmember_id=" + FixingField(req, "member_id") + "\nprod_code=" + FixingField(req, "prod_code") +
         "\ngame_id=" + FixingField(req, "game_id") + "\n";
}

}  // namespace tradesrv
