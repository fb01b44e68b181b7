#include "sim/tradesrv/etfs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {
const char kEtfOk[] = "00000000";
const char kBound[] = "1";
const char kUnbound[] = "0";
// A trade applied for, which the fund's registrar confirms later.
const char kTradeApplied[] = "1";
const char kSubscription[] = "020";
const char kPurchase[] = "022";
const char kRedemption[] = "024";

// The fields of a fund, in the order of the 4510 table.
const char* const kFundColumns[] = {"exch_date",
                                    "etf_id",
                                    "etf_name",
                                    "prod_code1",
                                    "day_cash_balance1",
                                    "last_cash_balance1",
                                    "prod_code2",
                                    "day_cash_balance2",
                                    "last_cash_balance2",
                                    "prod_code3",
                                    "day_cash_balance3",
                                    "last_cash_balance3",
                                    "prod_code4",
                                    "day_cash_balance4",
                                    "last_cash_balance4",
                                    "prod_code5",
                                    "day_cash_balance5",
                                    "last_cash_balance5",
                                    "min_exch_volumn",
                                    "min_exch_weight",
                                    "day_subscription_limit",
                                    "day_redemption_limit",
                                    "subs_rede_flag",
                                    "weight_of_share",
                                    "start_subscription_date",
                                    "end_subscription_date",
                                    "confirm_subscription_date",
                                    "etf_sub_state"};
const char* const kBindColumns[] = {"etf_id", "acct_stock_no", "deposit_unit", "etf_bind_flag", "acct_no", "cust_name"};
const char* const kFlowColumns[] = {"exch_date",    "local_serial_no", "b_etf_trade_type", "etf_id",
                                    "acct_no",      "acct_stock_no",   "deposit_unit",     "total_weight",
                                    "total_volume", "trade_state"};
const char kCustName[] = "演示客户";

std::string EtfHead(const std::string& code, const std::string& msg, const std::string& operFlag) {
  return "@code=" + code + "\noper_flag=" + operFlag + "\nrsp_msg=" + msg + "\n";
}

std::string EtfDay(int days = 0) {
  const std::time_t t = std::time(nullptr) + days * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

// A whole number of grams or shares, at most ten digits; -1 when the text
// is none (an empty text is 0).
long long WholeNumber(const std::string& text) {
  std::string digits = text;
  // "1000.00" as the client writes its totals.
  const std::size_t dot = digits.find('.');
  if (dot != std::string::npos) {
    if (digits.find_first_not_of('0', dot + 1) != std::string::npos) return -1;
    digits.erase(dot);
  }
  if (digits.empty()) return text.empty() ? 0 : -1;
  if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoll(digits.c_str());
}

std::string Row(const std::map<std::string, std::string>& fields, const char* const* columns, std::size_t count) {
  std::string row;
  for (std::size_t i = 0; i < count; ++i) row += (i ? "|" : "") + TableCell(FieldOf(fields, columns[i]));
  return row + "\n";
}

std::string Header(const char* const* columns, std::size_t count) {
  std::string row;
  for (std::size_t i = 0; i < count; ++i) row += std::string(i ? "|" : "") + columns[i];
  return row + "\n";
}
}  // namespace

EtfDesk::EtfDesk(std::function<int()> daysAhead) : daysAhead_(std::move(daysAhead)) {
  // A listed fund that takes purchases and redemptions of two contracts'
  // gold, and a new one in its subscription, which ends in a week.
  Fund listed;
  listed.fields = {{"etf_id", "518801"},
                   {"etf_name", "金衡黄金ETF"},
                   {"prod_code1", "Au99.99"},
                   {"day_cash_balance1", "3.00"},
                   {"last_cash_balance1", "2.50"},
                   {"prod_code2", "Au99.95"},
                   {"day_cash_balance2", "-4.00"},
                   {"last_cash_balance2", "-3.50"},
                   {"min_exch_volumn", "100"},
                   {"min_exch_weight", "1000"},
                   {"day_subscription_limit", "1000000"},
                   {"day_redemption_limit", "1000000"},
                   {"subs_rede_flag", "1"},
                   {"weight_of_share", "10"},
                   {"etf_sub_state", "1"}};
  Fund fresh;
  fresh.fields = {{"etf_id", "518802"},           {"etf_name", "金穗黄金ETF"},
                  {"prod_code1", "Au99.99"},      {"day_cash_balance1", "5.00"},
                  {"last_cash_balance1", "5.00"}, {"min_exch_volumn", "100"},
                  {"min_exch_weight", "1000"},    {"day_subscription_limit", "1000000"},
                  {"day_redemption_limit", "0"},  {"subs_rede_flag", "1"},
                  {"weight_of_share", "10"},      {"etf_sub_state", "0"}};
  funds_ = {listed, fresh};
}

bool EtfDesk::Serves(const std::string& code) {
  return code == "4510" || code == "4530" || code == "4551" || code == "4552" || code == "4553";
}

bool EtfDesk::Handle(const std::string& code, const std::string& user, const std::vector<std::string>& own,
                     const std::map<std::string, std::string>& req, std::string* answer) {
  std::lock_guard<std::mutex> g(mu_);
  if (!Serves(code)) return false;
  if (code == "4510") {
    *answer = Funds();
    return true;
  }
  if (user.empty()) {
    *answer = EtfHead("HJ100103", "用户未登录，请先登录", "1");
    return true;
  }
  // Every customer starts with the listed fund bound.
  if (!bindings_.count(user)) bindings_[user] = {{"518801", "A000000001", "20001", kBound}};
  const std::string acctNo = FieldOf(req, "acct_no");
  if (!acctNo.empty() && !own.empty() && std::find(own.begin(), own.end(), acctNo) == own.end()) {
    *answer = EtfHead("HJ400101", "不能代其他客户办理ETF业务", "1");
    return true;
  }
  const std::string named = acctNo.empty() ? (own.empty() ? user : own[0]) : acctNo;
  if (code == "4530") {
    const std::string flag = FieldOf(req, "oper_flag");
    if (flag == "1") *answer = Bindings(user, named, kCustName);
    else if (flag == "2") *answer = Bind(user, req);
    else if (flag == "3") *answer = Unbind(user, req);
    else *answer = EtfHead("HJ453001", "操作标志有误", flag);
  } else if (code == "4553") {
    *answer = Flow(user, req);
  } else {
    *answer = Trade(user, named, req, code == "4552");
  }
  return true;
}

const EtfDesk::Fund* EtfDesk::FindFund(const std::string& etfId) const {
  for (const Fund& f : funds_)
    if (!etfId.empty() && FieldOf(f.fields, "etf_id") == etfId) return &f;
  return nullptr;
}

EtfDesk::Binding* EtfDesk::FindBinding(const std::string& user, const std::string& etfId) {
  for (Binding& b : bindings_[user])
    if (b.etfId == etfId) return &b;
  return nullptr;
}

std::string EtfDesk::Funds() const {
  const std::string today = EtfDay(Ahead());
  std::string text =
      EtfHead(kEtfOk, "查询成功", "1") + "@table htm_result\n" + Header(kFundColumns, std::size(kFundColumns));
  for (const Fund& f : funds_) {
    std::map<std::string, std::string> row = f.fields;
    row["exch_date"] = today;
    if (row["etf_sub_state"] == "0") {
      row["start_subscription_date"] = EtfDay(Ahead() - 1);
      row["end_subscription_date"] = EtfDay(Ahead() + 7);
      row["confirm_subscription_date"] = EtfDay(Ahead() + 10);
    }
    text += Row(row, kFundColumns, std::size(kFundColumns));
  }
  return text + "@end\n";
}

std::string EtfDesk::Bindings(const std::string& user, const std::string& acctNo, const std::string& name) {
  std::string text = EtfHead(kEtfOk, "查询成功", "1") + "acct_no=" + acctNo + "\ncust_name=" + name +
                     "\n@table htm_bind_list\n" + Header(kBindColumns, std::size(kBindColumns));
  for (const Binding& b : bindings_[user])
    text += Row({{"etf_id", b.etfId},
                 {"acct_stock_no", b.stockNo},
                 {"deposit_unit", b.unit},
                 {"etf_bind_flag", b.flag},
                 {"acct_no", acctNo},
                 {"cust_name", name}},
                kBindColumns, std::size(kBindColumns));
  return text + "@end\n";
}

std::string EtfDesk::Bind(const std::string& user, const Fields& req) {
  const std::string etfId = FieldOf(req, "etf_id"), stockNo = FieldOf(req, "acct_stock_no");
  if (!FindFund(etfId)) return EtfHead("HJ453002", "基金不存在", "2");
  if (stockNo.empty()) return EtfHead("HJ453003", "证券账号不能为空", "2");
  Binding* b = FindBinding(user, etfId);
  if (b && b->flag == kBound) return EtfHead("HJ453004", "该基金已绑定", "2");
  if (!b) {
    bindings_[user].push_back({etfId, "", "", ""});
    b = &bindings_[user].back();
  }
  // The registrar confirms the binding at once.
  b->stockNo = stockNo;
  b->unit = FieldOf(req, "deposit_unit");
  b->flag = kBound;
  return EtfHead(kEtfOk, "绑定成功", "2") + "etf_id=" + etfId + "\nacct_stock_no=" + stockNo +
         "\netf_bind_flag=" + kBound + "\n";
}

std::string EtfDesk::Unbind(const std::string& user, const Fields& req) {
  const std::string etfId = FieldOf(req, "etf_id");
  Binding* b = FindBinding(user, etfId);
  if (!b || b->flag != kBound) return EtfHead("HJ453005", "该基金未绑定", "3");
  if (b->stockNo != FieldOf(req, "acct_stock_no")) return EtfHead("HJ453006", "证券账号与绑定的不符", "3");
  b->flag = kUnbound;
  return EtfHead(kEtfOk, "解绑成功", "3") + "etf_id=" + etfId + "\netf_bind_flag=" + kUnbound + "\n";
}

std::string EtfDesk::Trade(const std::string& user, const std::string& acctNo, const Fields& req, bool redeem) {
  const std::string etfId = FieldOf(req, "etf_id");
  const Fund* fund = FindFund(etfId);
  if (!fund) return EtfHead("HJ455101", "基金不存在", "0");
  const std::string type = redeem ? kRedemption : FieldOf(req, "b_etf_trade_type");
  const std::string state = FieldOf(fund->fields, "etf_sub_state"), flag = FieldOf(fund->fields, "subs_rede_flag");
  const bool offered = type == kSubscription ? state == "0" && flag == "1"
                       : type == kPurchase   ? state == "1" && (flag == "1" || flag == "2")
                       : type == kRedemption ? state == "1" && (flag == "1" || flag == "3")
                                             : false;
  if (!offered) return EtfHead("HJ455102", "该基金当前不办理此业务", "0");
  const Binding* b = FindBinding(user, etfId);
  if (!b || b->flag != kBound || b->stockNo != FieldOf(req, "acct_stock_no"))
    return EtfHead("HJ455103", "未绑定ETF不能参加交易", "0");
  const long long share = WholeNumber(FieldOf(fund->fields, "weight_of_share"));
  long long weight = 0, volume = 0;
  if (redeem) {
    volume = WholeNumber(FieldOf(req, "total_volume"));
    if (volume <= 0) return EtfHead("HJ455204", "赎回份额必须为正整数", "0");
    weight = volume * share;
  } else {
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      const long long w = WholeNumber(FieldOf(req, "weight" + n));
      if (w < 0) return EtfHead("HJ455104", "第" + n + "个合约的重量有误", "0");
      if (w > 0 && FieldOf(req, "prod_code" + n) != FieldOf(fund->fields, "prod_code" + n))
        return EtfHead("HJ455104", "第" + n + "个合约不是该基金的合约", "0");
      weight += w;
    }
    if (weight <= 0 || weight != WholeNumber(FieldOf(req, "total_weight")))
      return EtfHead("HJ455104", "总重量与各合约重量之和不符", "0");
    if (weight < WholeNumber(FieldOf(fund->fields, "min_exch_weight")))
      return EtfHead("HJ455105", "总重量不足最小交易重量" + FieldOf(fund->fields, "min_exch_weight") + "克", "0");
    volume = share > 0 ? weight / share : 0;
  }
  char serial[32];
  std::snprintf(serial, sizeof serial, "EF%08ld", ++seq_);
  flows_[user].push_back({{"exch_date", EtfDay(Ahead())},
                          {"local_serial_no", serial},
                          {"b_etf_trade_type", type},
                          {"etf_id", etfId},
                          {"acct_no", acctNo},
                          {"acct_stock_no", b->stockNo},
                          {"deposit_unit", FieldOf(req, "deposit_unit")},
                          {"total_weight", std::to_string(weight)},
                          {"total_volume", std::to_string(volume)},
                          {"trade_state", kTradeApplied}});
  return EtfHead(kEtfOk, redeem ? "赎回申请成功" : "申请成功", "0") + "acct_no=" + acctNo + "\netf_id=" + etfId +
         "\nlocal_serial_no=" + serial + "\n";
}

std::string EtfDesk::Flow(const std::string& user, const Fields& req) {
  const std::string type = FieldOf(req, "b_etf_trade_type"), etfId = FieldOf(req, "etf_id");
  std::string text =
      EtfHead(kEtfOk, "查询成功", "1") + "@table htm_result\n" + Header(kFlowColumns, std::size(kFlowColumns));
  for (const Fields& row : flows_[user]) {
    if ((!type.empty() && FieldOf(row, "b_etf_trade_type") != type) ||
        (!etfId.empty() && FieldOf(row, "etf_id") != etfId))
      continue;
    text += Row(row, kFlowColumns, std::size(kFlowColumns));
  }
  return text + "@end\n";
}

}  // namespace tradesrv
