#include "sim/tradesrv/exchange.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {

constexpr double kFeeRate = 0.0004;  // of the turnover, as the fee list of the demonstration

// The money of `lots` at `price`: gold is priced by the gram, silver by the
// kilogram, while a lot of either is counted in grams.
double Turnover(const simmarket::Instrument& inst, double price, double lots) {
  constexpr int kSilver = 3;
  constexpr double kGramsPerKilogram = 1000;
  const double weight = lots * inst.unit;
  return price * (inst.varietyType == kSilver ? weight / kGramsPerKilogram : weight);
}
constexpr char kOk[] = "00000000";
// The return codes of the refusals.
constexpr char kBadLogin[] = "HJ100101";
constexpr char kBadCode[] = "HJ100102";
constexpr char kRefused[] = "HJ400101";
constexpr char kNoLogin[] = "HJ100103";
constexpr char kBadPassword[] = "HJ202201";
constexpr char kBadTransfer[] = "HJ310101";
constexpr char kBadText[] = "HJ100104";

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string Money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  return buf;
}

std::string PriceText(const simmarket::Instrument& inst, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, inst.tick >= 1 ? "%.0f" : "%.2f", v);
  return buf;
}

// The exchange's clock, `daysAhead` days after the machine's, in `form`.
std::string Clock(int daysAhead, const char* form) {
  std::time_t now = std::time(nullptr) + std::time_t(daysAhead) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, form, &tm);
  return buf;
}

// The day before the exchange's today, YYYYMMDD: the last settled day.
std::string PreviousDay(int daysAhead) { return Clock(daysAhead - 1, "%Y%m%d"); }

// The month before today's, YYYYMM: the month the monthly statement opens on.
std::string PreviousMonth(int daysAhead) {
  std::time_t now = std::time(nullptr) + std::time_t(daysAhead) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&now, &tm);
  const int year = tm.tm_mon == 0 ? tm.tm_year + 1899 : tm.tm_year + 1900;
  const int month = tm.tm_mon == 0 ? 12 : tm.tm_mon;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
  return buf;
}

// The head of an answer: its return code, the operation flag and the message.
std::string AnswerHead(const char* code, const std::string& msg, const std::string& operFlag = "1") {
  return std::string("@code=") + code + "\noper_flag=" + operFlag + "\nrsp_msg=" + msg + "\n";
}

std::string Refusal(const char* code, const std::string& msg) { return AnswerHead(code, msg); }

// The delivery and middle applications (buy, sell, middle buy, middle sell)
// of the market's other members, by the instrument's place in the list.
constexpr int kMarketDeliveryLots[4][4] = {{120, 86, 40, 55}, {36, 51, 12, 9}, {210, 178, 64, 70}, {18, 25, 6, 4}};

std::size_t InstrumentIndex(const simmarket::Market& market, const std::string& id) {
  const std::vector<simmarket::Instrument>& insts = market.Instruments();
  for (std::size_t i = 0; i < insts.size(); ++i)
    if (insts[i].id == id) return i;
  return 0;
}

// The book's levels a side, "#bid1=...#bidLot1=...": a level beyond the
// day's limits goes as price 0 with no lots.
// The one instrument of the quote-driven market (market "60"): a dealer
// quotes it a fixed spread outside the best prices of the spot instrument it
// follows, with fixed lots, and it trades in that instrument's sections.
struct QuotedInstrument {
  const char* id;
  const char* name;
  const char* follows;
  double spread;
  int lots;
  int unit;  // grams a lot stands for
};
const QuotedInstrument kQuoted = {"Au100g", "黄金100克", "Au99.99", 0.20, 50, 100};
constexpr char kQuotedMarket[] = "60";

std::string DepthPairs(const simmarket::Instrument& inst, const simmarket::Book& b) {
  std::string pairs;
  for (const char* side : {"bid", "ask"})
    for (int level = 0; level < simmarket::kDepthLevels; ++level) {
      const bool bid = side[0] == 'b';
      const double price = bid ? b.bids[level] : b.asks[level];
      const int lots = bid ? b.bidLots[level] : b.askLots[level];
      const std::string n = std::to_string(level + 1);
      pairs += "#" + std::string(side) + n + "=" + (price > 0 ? PriceText(inst, price) : std::string("0")) + "#" +
               side + "Lot" + n + "=" + std::to_string(lots);
    }
  return pairs;
}

}  // namespace

static std::string PagedAnswer(const std::vector<std::map<std::string, std::string>>& all,
                               const std::map<std::string, std::string>& req);

bool ParseCustomers(const std::string& text, std::vector<CustomerSetting>* out) {
  std::vector<CustomerSetting> list;
  std::stringstream in(text);
  std::string item;
  const std::vector<CustomerSetting> demo = DemoCustomers();
  while (std::getline(in, item, ',')) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == item.size()) return false;
    CustomerSetting c;
    c.id = item.substr(0, colon);
    c.password = item.substr(colon + 1);
    c.name = "模拟客户" + c.id;
    c.funds = 500000;
    char account[16];
    std::snprintf(account, sizeof account, "11%08zu", list.size() + 1);
    c.account = account;
    // A demonstration account keeps its holdings under another password.
    for (const CustomerSetting& d : demo)
      if (d.id == c.id) {
        const std::string password = c.password;
        c = d;
        c.password = password;
      }
    list.push_back(c);
  }
  if (list.empty()) return false;
  *out = list;
  return true;
}

std::vector<CustomerSetting> DemoCustomers() {
  CustomerSetting a;
  a.id = "demo01";
  a.password = "demo1234";
  a.name = "演示客户";
  a.account = "1000000001";
  a.certNum = "310000000000000011";
  a.bankAccount = "6222000000000001";
  a.mobile = "13800000001";
  a.funds = 500000;
  a.longs["Au(T+D)"] = 2;
  a.storage["Au"] = 2000;
  CustomerSetting b;
  b.id = "demo02";
  b.password = "demo5678";
  b.name = "演示客户二";
  b.account = "1000000002";
  b.certNum = "310000000000000022";
  b.bankAccount = "6222000000000002";
  b.mobile = "13800000002";
  b.funds = 300000;
  b.storage["Ag"] = 30000;
  return {a, b};
}

Exchange::Exchange(ExchangeConfig cfg) : cfg_(std::move(cfg)), market_(cfg_.seed) {
  if (!simmarket::ParseSections(cfg_.sections, &sections_))
    simmarket::ParseSections(simmarket::DefaultSections(), &sections_);
  if (!simmarket::ParseSections(cfg_.deliverySections, &delivery_))
    simmarket::ParseSections(kDefaultDeliverySections, &delivery_);
  if (!simmarket::ParseSections(cfg_.middleSections, &middle_))
    simmarket::ParseSections(kDefaultMiddleSections, &middle_);
  for (const CustomerSetting& s : cfg_.customers) {
    Customer c;
    c.setting = s;
    c.loginDigest = Md5Hex(s.password);
    c.fundDigest = Md5Hex(kDefaultFundPassword);
    c.balance = s.funds;
    c.storage = s.storage;
    OpenServices(c);
    OpenOffsets(c);
    for (const auto& kv : s.longs) {
      const simmarket::Instrument* inst = market_.FindInstrument(kv.first);
      Position& p = c.positions[kv.first];
      p.longAmt = kv.second;
      p.longPrice = inst ? inst->lastClose : 0;
    }
    customers_[s.id] = c;
  }
  // The close the opening holdings come from, at the instruments' last
  // closes.
  SettledDay opening;
  for (const auto& kv : customers_) opening.closes[kv.first] = CloseOf(kv.second);
  for (const simmarket::Instrument& inst : market_.Instruments()) opening.settle[inst.id] = inst.lastClose;
  settled_.push_back(std::move(opening));
}

bool Exchange::Knows(const std::string& user) {
  std::lock_guard<std::mutex> g(mu_);
  return customers_.count(user) != 0;
}

std::vector<std::string> Exchange::OwnNumbers(const std::string& user) {
  std::lock_guard<std::mutex> g(mu_);
  auto it = customers_.find(user);
  if (it == customers_.end()) return {};
  return {it->second.setting.account, user};
}

std::string Exchange::Resolve(const std::string& named) const {
  if (named.empty() || customers_.count(named)) return named;
  for (const auto& kv : customers_)
    if (kv.second.setting.account == named) return kv.first;
  return named;
}

double Exchange::FeeOf(const simmarket::Instrument& inst, double price, int lots) const {
  return std::round(Turnover(inst, price, lots) * kFeeRate * 100) / 100;
}
double Exchange::MarginOf(const simmarket::Instrument& inst, double price, int lots) const {
  return std::round(Turnover(inst, price, lots) * inst.marginRate * 100) / 100;
}

double Exchange::PositionMargin(const Customer& c) const {
  double margin = 0;
  for (const auto& kv : c.positions) {
    const simmarket::Instrument* inst = market_.FindInstrument(kv.first);
    if (!inst) continue;
    margin += MarginOf(*inst, kv.second.longPrice, kv.second.longAmt) +
              MarginOf(*inst, kv.second.shortPrice, kv.second.shortAmt);
  }
  return margin;
}

double Exchange::CanUse(const Customer& c) const { return c.balance - c.frozen - PositionMargin(c); }

namespace {
bool IsDigest(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

std::string Exchange::ChangePasswords(Customer& c, const std::map<std::string, std::string>& req) {
  // The login password travels in the exchange-password fields, the fund
  // password in the fund-password fields, each old one beside its new one;
  // both are checked before either changes.
  const std::string oldLogin = Lower(FieldOf(req, "old_exch_pwd")), newLogin = Lower(FieldOf(req, "exch_pwd"));
  const std::string oldFund = Lower(FieldOf(req, "old_fund_pwd")), newFund = Lower(FieldOf(req, "fund_pwd"));
  const bool login = !oldLogin.empty() || !newLogin.empty(), fund = !oldFund.empty() || !newFund.empty();
  if (!login && !fund) return Refusal(kBadPassword, "未填写要修改的密码");
  if (login && oldLogin != c.loginDigest) return Refusal(kBadPassword, "原登录密码错误");
  if (fund && oldFund != c.fundDigest) return Refusal(kBadPassword, "原资金密码错误");
  if ((login && !IsDigest(newLogin)) || (fund && !IsDigest(newFund))) return Refusal(kBadPassword, "新密码有误");
  if (login) c.loginDigest = newLogin;
  if (fund) c.fundDigest = newFund;
  return AnswerHead(kOk, "密码修改成功");
}

std::string Exchange::CloseTrial(const Customer& c, const std::map<std::string, std::string>& req) const {
  const std::string instId = FieldOf(req, "prod_code"), side = FieldOf(req, "cov_bs");
  const simmarket::Instrument* inst = Inst(instId);
  if (!inst || inst->marketId != "02") return Refusal(kRefused, "合约代码不存在或不是延期合约:" + instId);
  const double price = std::atof(FieldOf(req, "cov_price").c_str());
  const int lots = std::atoi(FieldOf(req, "cov_amount").c_str());
  if ((side != "b" && side != "s") || lots <= 0 || !(price > 0)) return Refusal(kRefused, "平仓价格、数量或方向有误");
  Position p;
  const auto held = c.positions.find(instId);
  if (held != c.positions.end()) p = held->second;
  // A sale closes the long position, a purchase the short one.
  const bool longSide = side == "s";
  if (lots > (longSide ? p.longAmt - p.longFroz : p.shortAmt - p.shortFroz)) return Refusal(kRefused, "可平仓数量不足");
  const double open = longSide ? p.longPrice : p.shortPrice;
  const double fee = FeeOf(*inst, price, lots);
  const double surplus = std::round(Turnover(*inst, longSide ? price - open : open - price, lots) * 100) / 100;
  const double canUse = CanUse(c) + MarginOf(*inst, open, lots) + surplus - fee;
  return AnswerHead(kOk, "试算成功", "1") + "prod_code=" + instId + "\ncust_abbr=" + c.setting.name +
         "\ncov_exch_fare=" + Money(fee) + "\ncov_surplus=" + Money(surplus) +
         "\nremain_long=" + std::to_string(p.longAmt - (longSide ? lots : 0)) +
         "\nremain_short=" + std::to_string(p.shortAmt - (longSide ? 0 : lots)) + "\ncan_use_bal=" + Money(canUse) +
         "\n";
}

std::string Exchange::ChangeMobile(Customer& c, const std::map<std::string, std::string>& req) {
  const std::string mobile = FieldOf(req, "mobile_phone");
  if (FieldOf(req, "cert_type") != c.setting.certType || FieldOf(req, "cert_num") != c.setting.certNum)
    return Refusal(kBadPassword, "证件类型或证件号码与开户信息不符");
  if (Lower(FieldOf(req, "fund_pwd")) != c.fundDigest) return Refusal(kBadPassword, "资金密码错误");
  if (mobile.size() != 11 || mobile.find_first_not_of("0123456789") != std::string::npos)
    return Refusal(kBadPassword, "手机号码有误");
  c.setting.mobile = mobile;
  return AnswerHead(kOk, "手机号修改成功");
}

std::string Exchange::IdentityFields(const Customer& c) {
  return "c_cert_type=" + c.setting.certType + "\nc_cert_num=" + c.setting.certNum +
         "\nc_account_no=" + c.setting.bankAccount + "\n";
}

std::string Exchange::Transfer(Customer& c, const std::map<std::string, std::string>& req) {
  const std::string way = FieldOf(req, "access_way");
  const double amount = std::atof(FieldOf(req, "exch_bal").c_str());
  if (way != "1" && way != "2") return Refusal(kBadTransfer, "存取方向有误");
  if (!(amount > 0) || amount > 1e12) return Refusal(kBadTransfer, "转账金额必须大于0");
  if (Lower(FieldOf(req, "fund_pwd")) != c.fundDigest) return Refusal(kBadTransfer, "资金密码错误");
  const std::string sms = FieldOf(req, "dy_password");
  if (!sms.empty() && sms != cfg_.code) return Refusal(kBadTransfer, "手机验证码错误");
  const double cents = std::round(amount * 100) / 100;
  if (way == "2" && cents > CanUse(c) + 1e-6) return Refusal(kBadTransfer, "可提资金不足");
  c.balance += way == "1" ? cents : -cents;
  char serial[32], bank[32];
  ++transferSeq_;
  std::snprintf(serial, sizeof serial, "TF%08ld", transferSeq_);
  std::snprintf(bank, sizeof bank, "BK%08ld", transferSeq_);
  c.transfers.push_back({{"serial_no", serial},
                         {"exch_date", Clock(daysAhead_, "%Y%m%d")},
                         {"o_date", Clock(daysAhead_, "%Y-%m-%d %H:%M:%S") + ".000"},
                         {"access_way", way},
                         {"exch_bal", Money(cents)},
                         {"in_account_flag", "1"},
                         {"bk_seq_no", bank},
                         {"o_term_type", "1"}});
  return AnswerHead(kOk, way == "1" ? "入金成功" : "出金成功", "3") + "serial_no=" + serial + "\n";
}

std::string Exchange::Transfers(const Customer& c) const {
  static const char* const kColumns[] = {"serial_no", "exch_date",       "o_date",    "access_way",
                                         "exch_bal",  "in_account_flag", "bk_seq_no", "o_term_type"};
  std::string text = AnswerHead(kOk, "查询成功", "5") + "@table htm_result\n";
  for (std::size_t i = 0; i < std::size(kColumns); ++i) text += std::string(i ? "|" : "") + kColumns[i];
  text += "\n";
  for (const auto& row : c.transfers) {
    for (std::size_t i = 0; i < std::size(kColumns); ++i) text += (i ? "|" : "") + row.at(kColumns[i]);
    text += "\n";
  }
  return text + "@end\n";
}

namespace {
// Another customer's short name (2012 with oper_flag 7 naming a customer
// other than the session's), which the pledge and lending windows show
// beside a counterparty's number: a customer of the exchange by its name, a
// counterparty the desks' registrations name by its own; any other number
// is refused.
std::string OtherCustomersName(const std::string& number, const std::string& customerName) {
  static const std::map<std::string, std::string> kCounterparties = {{"2000000001", "华信实业"}};
  const auto known = kCounterparties.find(number);
  const std::string name = !customerName.empty() ? customerName : known != kCounterparties.end() ? known->second : "";
  if (name.empty()) return Refusal(kRefused, "客户号" + number + "不存在");
  return AnswerHead(kOk, "查询成功") + "cust_id=" + number + "\ncust_abbr=" + name + "\n";
}
}  // namespace

bool Exchange::Handle(const std::string& code, const std::string& headerUser,
                      const std::map<std::string, std::string>& req, int minute, std::string* answer,
                      std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  const std::string user = !FieldOf(req, "acct_no").empty() ? Resolve(FieldOf(req, "acct_no")) : headerUser;
  if (code == "8006" || code == "8001") {
    const std::string id = FieldOf(req, "user_id");
    auto it = customers_.find(id);
    if (it == customers_.end() || Lower(FieldOf(req, "user_pwd")) != it->second.loginDigest) {
      *answer = Refusal(kBadLogin, "客户号或密码错误");
      return true;
    }
    if (code == "8006" && FieldOf(req, "validate_code") != cfg_.code) {
      *answer = Refusal(kBadCode, "验证码错误，请重新输入");
      return true;
    }
    return false;
  }
  if (code == "8002") {
    auto it = customers_.find(headerUser);
    if (it != customers_.end()) ++it->second.logouts;
    return false;
  }
  const bool order = code == "4011" || code == "4012" || code == "4021" || code == "4022" ||
                     (code >= "4041" && code <= "4048") || code == "4110" || code == "4112";
  const bool loggedIn = customers_.count(headerUser) != 0;
  // What the exchange answers echoes parts of the request; a value with a
  // line break is refused before anything is done for it.
  static const char* const kAnswered[] = {"2012", "3064", "3099", "4061", "6002", "6007",
                                          "1020", "4074", "2022", "K005", "4071"};
  const bool answered = order || std::find(std::begin(kAnswered), std::end(kAnswered), code) != std::end(kAnswered) ||
                        ServesCustomer(code) || ServesOffsets(code) || ServesBenefits(code) ||
                        (code == "3101" && (FieldOf(req, "oper_flag") == "5" || FieldOf(req, "oper_flag") == "3")) ||
                        (code == "K003" && loggedIn);
  if (answered && HoldsLineBreak(req)) {
    *answer = Refusal(kBadText, "请求内容含有换行符");
    return true;
  }
  // A session acts for the customer it logged in as only: a request of a
  // session without a login (no or an unknown user in its header) that
  // names a customer, or that orders or cancels, is refused.
  const bool forCustomer =
      order || code == "4061" || code == "2022" || code == "K005" || (answered && customers_.count(user));
  if (forCustomer && !loggedIn) {
    *answer = Refusal(kNoLogin, "用户未登录，请先登录");
    return true;
  }
  if (code == "2012" && loggedIn && user != headerUser && FieldOf(req, "oper_flag") == "7") {
    const auto other = customers_.find(user);
    *answer = OtherCustomersName(FieldOf(req, "acct_no"), other != customers_.end() ? other->second.setting.name : "");
    return true;
  }
  if (loggedIn && user != headerUser) {
    // the refusal names the customer asked for: never one that holds lines
    *answer = user.find_first_of("\r\n") != std::string::npos ? Refusal(kBadText, "请求内容含有换行符")
                                                              : Refusal(kRefused, "无权操作客户号" + user);
    return true;
  }
  if (order) {
    *answer = Place(code, user, req, minute, pushes);
    return true;
  }
  if (code == "4061") {
    *answer = Cancel(user, req, pushes);
    return true;
  }
  if (code == "2022") {
    *answer = ChangePasswords(customers_[user], req);
    return true;
  }
  if (code == "K005") {
    *answer = ChangeMobile(customers_[user], req);
    return true;
  }
  if (code == "4071" && customers_.count(user)) {
    *answer = CloseTrial(customers_[user], req);
    return true;
  }
  if (code == "4074" && loggedIn) {
    *answer = ConditionOrders(user, req);
    return true;
  }
  if (ServesBenefits(code) && customers_.count(user)) {
    *answer = Benefits(code, customers_[user], req);
    return true;
  }
  if (ServesOffsets(code) && customers_.count(user)) {
    *answer = Offsets(code, customers_[user], req);
    return true;
  }
  if (ServesCustomer(code) && customers_.count(user)) {
    *answer = CustomerService(code, customers_[user], req);
    return true;
  }
  if (code == "2012" && customers_.count(user)) {
    const Customer& c = customers_[user];
    // The customer is named by its ten-digit number, as its records are.
    *answer = AnswerHead(kOk, "查询成功") + "member_no=M001\nmember_id=M001\nacct_no=" + c.setting.account +
              "\ncust_id=" + c.setting.account + "\ncust_abbr=" + c.setting.name + "\n";
    return true;
  }
  // The risk degree as the broadcast tells it, and the risk notices, of
  // which the exchange issues none.
  if (code == "3099" && customers_.count(headerUser)) {
    std::string degree, grade;
    RiskDegree(customers_[headerUser], &degree, &grade);
    *answer = AnswerHead(kOk, "查询成功", FieldOf(req, "oper_flag")) + "risk_degree1=" + degree +
              "\nrisk_degree2=" + degree + "\nrisk_grade=" + grade + "\n";
    return true;
  }
  if (code == "3064" && customers_.count(headerUser)) {
    const auto notices = riskNotices_.find(headerUser);
    if (notices == riskNotices_.end()) {
      *answer = AnswerHead(kOk, "无风险通知单", FieldOf(req, "oper_flag"));
      return true;
    }
    std::string text = AnswerHead(kOk, "查询成功", FieldOf(req, "oper_flag")) + "@list alm_result\n";
    for (const std::string& row : notices->second) text += row + "\n";
    *answer = text + "@end\n";
    return true;
  }
  // Today's transfers between bank and margin account: the exchange keeps
  // none, so the flow is an empty table.
  if (code == "3101" && FieldOf(req, "oper_flag") == "5" && customers_.count(user)) {
    *answer = Transfers(customers_[user]);
    return true;
  }
  if (code == "3101" && FieldOf(req, "oper_flag") == "3" && customers_.count(user)) {
    *answer = Transfer(customers_[user], req);
    return true;
  }
  if (code == "K003" && loggedIn) {
    // The code a transfer takes is the one the verification picture shows.
    *answer = AnswerHead(kOk, "验证码已发送", FieldOf(req, "oper_flag"));
    return true;
  }
  if (code == "6007" && customers_.count(headerUser)) {
    *answer = Statement(headerUser, req);
    return true;
  }
  if (code == "1020" && customers_.count(user)) {
    *answer = CustomerInfo(user, req);
    return true;
  }
  if (code == "6002" && FieldOf(req, "query_id") == "AcctEntrFlow" && customers_.count(user)) {
    *answer = DayOrders(user, req);
    return true;
  }
  if (code == "6002" && FieldOf(req, "query_id") == "AcctMatchFlow" && customers_.count(user)) {
    *answer = DayMatches(user, req);
    return true;
  }
  if (code == "6002" && customers_.count(user)) {
    const std::string query = FieldOf(req, "query_id");
    if (query == "AcctDeferPosiDetail") *answer = PositionDetails(user, req);
    else if (query == "AcctDeferPosiHis" || query == "AcctStorageHis" || query == "AcctFundHis")
      *answer = PastDay(user, query, req);
    // Transfers, fee details and the orders, matches and fund changes of
    // earlier days: the exchange keeps none, so every page is empty.
    else if (query == "AcctFundAutoInOutFlow" || query == "AcctEntrFlowHis" || query == "AcctMatchFlowHis" ||
             query == "AcctFundFlow" || query == "AcctFareDetail")
      *answer = PagedAnswer({}, req);
    else return false;
    return true;
  }
  return false;
}

std::string Exchange::Place(const std::string& code, const std::string& user,
                            const std::map<std::string, std::string>& req, int minute, std::vector<Push>* pushes) {
  auto cit = customers_.find(user);
  if (cit == customers_.end()) return Refusal(kRefused, "客户号不存在");
  Customer& c = cit->second;
  const std::string instId = FieldOf(req, "prod_code");
  const simmarket::Instrument* inst = Inst(instId);
  if (!inst) return Refusal(kRefused, "合约代码不存在:" + instId);
  Order o;
  o.user = user;
  o.code = code;
  o.instId = instId;
  o.bs = FieldOf(req, "bs");
  o.offset = FieldOf(req, "offset_flag");
  o.orderType = FieldOf(req, "order_type");
  o.marketId = inst->marketId;
  o.price = std::atof(FieldOf(req, "entr_price").c_str());
  o.amount = o.remain = std::atoi(FieldOf(req, "entr_amount").c_str());
  // The quote-driven market's orders are bought and sold as spot ones are,
  // against the dealer's quote.
  const bool quoted = code == "4110" || code == "4112";
  const bool spot = code == "4011" || code == "4012" || quoted;
  const bool forward = code == "4021" || code == "4022";
  const bool delivery = !quoted && code >= "4045";
  o.kind = spot ? 1 : forward ? 2 : delivery ? (code >= "4047" ? 9 : 8) : (code <= "4042" ? 3 : 4);
  if (quoted && o.bs.empty()) o.bs = code == "4110" ? "b" : "s";
  if ((o.bs != "b" && o.bs != "s") || o.amount <= 0 || (quoted && o.bs != (code == "4110" ? "b" : "s")))
    return Refusal(kRefused, "委托数量或买卖方向有误");
  const std::string& market = inst->marketId;
  if (quoted != (market == kQuotedMarket) || (spot && !quoted && market != "00") ||
      (!spot && !forward && market != "02"))
    return Refusal(kRefused, "合约" + instId + "不能以此交易方式委托");
  // What the instrument's state takes: orders of the spot and forward
  // markets in continuous trading; deferred opens and closes then and in
  // the delivery applications' window; a delivery application in its
  // window, a middle one in its own.
  const std::string state = StateOf(*inst, minute);
  const bool trading = state == simmarket::kStateTrading;
  if (o.kind == 8 && state != kStateDelivery) return Refusal(kRefused, "合约" + instId + "不在交收申报时段，不能申报");
  if (o.kind == 9 && state != kStateMiddle) return Refusal(kRefused, "合约" + instId + "不在中立仓申报时段，不能申报");
  if (!delivery && !trading && !((o.kind == 3 || o.kind == 4) && state == kStateDelivery))
    return Refusal(kRefused, "合约" + instId + "不在交易时段，不能委托");
  if (!delivery) {
    const long ticks = simmarket::Market::Ticks(*inst, o.price);
    if (o.price < inst->lower - 1e-9 || o.price > inst->upper + 1e-9 ||
        std::fabs(ticks * inst->tick - o.price) > inst->tick / 1000)
      return Refusal(kRefused, "委托价格超出涨跌停板或不是最小变动价位的整数倍");
  }
  if (quoted) {
    // The dealer sells at its ask and buys at its bid: an order that does
    // not reach its quote is not taken.
    double bid = 0, ask = 0;
    if (!DealerQuote(&bid, &ask)) return Refusal(kRefused, "合约" + instId + "当前没有报价，不能委托");
    if (o.bs == "b" && o.price < ask - 1e-9)
      return Refusal(kRefused, "买入价格低于当前报价" + PriceText(*inst, ask) + "，不能成交");
    if (o.bs == "s" && o.price > bid + 1e-9)
      return Refusal(kRefused, "卖出价格高于当前报价" + PriceText(*inst, bid) + "，不能成交");
  }
  const bool buy = o.bs == "b";
  Position& p = c.positions[instId];
  if (o.kind == 3 || o.kind == 2 || (o.kind == 1 && buy)) {
    const double hold = o.kind == 1 ? Turnover(*inst, o.price, o.amount) : MarginOf(*inst, o.price, o.amount);
    const double need = hold + FeeOf(*inst, o.price, o.amount);
    if (need > CanUse(c) + 1e-6) return Refusal(kRefused, "可用资金不足");
    o.frozenPerLot = need / o.amount;
    c.frozen += need;
  } else if (o.kind == 4) {
    // A sell closes longs, a buy closes shorts.
    const int free = buy ? p.shortAmt - p.shortFroz : p.longAmt - p.longFroz;
    if (o.amount > free) return Refusal(kRefused, "可平仓数量不足");
    (buy ? p.shortFroz : p.longFroz) += o.amount;
  } else if (o.kind == 1) {
    const long grams = static_cast<long>(o.amount) * inst->unit;
    const long free = c.storage[inst->variety] - c.storageFroz[inst->variety];
    if (grams > free) return Refusal(kRefused, "可用库存不足");
    c.storageFroz[inst->variety] += grams;
  }
  ++orderSeq_;
  char local[32], exch[32];
  // The local number's next-to-last digit tells the order's kind: 0 an
  // ordinary order (2 would be a failed one, 8 a forced close).
  std::snprintf(local, sizeof local, "%08ld0%ld", orderSeq_, orderSeq_ % 10);
  std::snprintf(exch, sizeof exch, "%s%07ld", spot ? "10" : forward ? "20" : "40", orderSeq_);
  o.localNo = local;
  o.orderNo = exch;
  o.applyTime = Clock(daysAhead_, "%H:%M:%S");
  o.exchDate = Clock(daysAhead_, "%Y%m%d");
  o.exchTime = Clock(daysAhead_, "%H%M%S");
  o.status = "o";
  orders_.push_back(o);
  Order& placed = orders_.back();
  pushes->push_back({user, OrderPush(placed, "委托成功")});
  if (delivery) pushes->push_back({"", DeliveryPush(*inst, InstrumentIndex(market_, instId))});
  if (!delivery) TryMatch(placed, pushes);
  return AnswerHead(kOk, "委托成功") + "client_serial_no=" + FieldOf(req, "client_serial_no") +
         "\nlocal_order_no=" + placed.localNo + "\norder_no=" + placed.orderNo + "\n";
}

void Exchange::TryMatch(Order& o, std::vector<Push>* pushes) {
  if (o.remain <= 0 || (o.status != "o" && o.status != "p") || o.kind >= 8) return;
  double price = 0;
  int lots = 0;
  if (o.marketId == kQuotedMarket) {
    // The dealer takes the whole order at its own price once the order
    // reaches it.
    double bid = 0, ask = 0;
    const bool buy = o.bs == "b";
    if (DealerQuote(&bid, &ask) && (buy ? o.price >= ask - 1e-9 : o.price <= bid + 1e-9)) {
      lots = o.remain;
      price = buy ? ask : bid;
    }
  } else {
    lots = market_.Take(o.instId, o.bs == "b", o.price, o.remain, &price);
  }
  if (lots > 0) Fill(o, lots, price, pushes);
}

void Exchange::Fill(Order& o, int lots, double price, std::vector<Push>* pushes) {
  Customer& c = customers_[o.user];
  const simmarket::Instrument& inst = *Inst(o.instId);
  const bool buy = o.bs == "b";
  const double fee = FeeOf(inst, price, lots);
  Position& p = c.positions[o.instId];
  if (o.frozenPerLot > 0) c.frozen = std::max(0.0, c.frozen - o.frozenPerLot * lots);
  c.balance -= fee;
  c.fees += fee;
  if (o.kind == 3 || o.kind == 2) {
    int& amt = buy ? p.longAmt : p.shortAmt;
    double& avg = buy ? p.longPrice : p.shortPrice;
    avg = (avg * amt + price * lots) / (amt + lots);
    amt += lots;
    (buy ? p.longToday : p.shortToday) += lots;
  } else if (o.kind == 4) {
    int& amt = buy ? p.shortAmt : p.longAmt;
    int& froz = buy ? p.shortFroz : p.longFroz;
    const double avg = buy ? p.shortPrice : p.longPrice;
    amt -= lots;
    froz -= lots;
    // The lots held since before today are closed first.
    int& today = buy ? p.shortToday : p.longToday;
    today = std::min(today, amt);
    // The closed lots' gain or loss is settled into the balance.
    c.balance += Turnover(inst, buy ? avg - price : price - avg, lots);
  } else if (o.kind == 1) {
    const long grams = static_cast<long>(lots) * inst.unit;
    if (buy) {
      c.balance -= Turnover(inst, price, lots);
      c.storage[inst.variety] += grams;
    } else {
      c.balance += Turnover(inst, price, lots);
      c.storage[inst.variety] -= grams;
      c.storageFroz[inst.variety] -= grams;
    }
  }
  o.remain -= lots;
  o.status = o.remain == 0 ? "c" : "p";
  ++matchSeq_;
  Match m;
  char no[32];
  std::snprintf(no, sizeof no, "M%08ld", matchSeq_);
  m.user = o.user;
  m.matchNo = no;
  m.orderNo = o.orderNo;
  m.localNo = o.localNo;
  m.instId = o.instId;
  m.bs = o.bs;
  m.offset = o.offset;
  m.price = price;
  m.amount = lots;
  m.time = Clock(daysAhead_, "%H:%M:%S");
  matches_.push_back(m);
  pushes->push_back({o.user, MatchPush(o, m)});
  pushes->push_back({o.user, OrderPush(o, o.status == "c" ? "全部成交" : "部分成交")});
  pushes->push_back({o.user, RiskPush(o.user, c)});
  if (inst.marketId == "02" || o.instId == kQuoted.id) pushes->push_back({"", PositionStatisticsPush(o.instId)});
}

std::string Exchange::Cancel(const std::string& user, const std::map<std::string, std::string>& req,
                             std::vector<Push>* pushes) {
  const std::string no = FieldOf(req, "cancel_order_no");
  for (Order& o : orders_) {
    if (o.orderNo != no && o.localNo != no) continue;
    if (o.user != user) break;  // another customer's order is not found
    if (o.status != "o" && o.status != "p") return Refusal(kRefused, "该委托已成交或已撤销，不能撤单");
    const simmarket::Instrument& inst = *Inst(o.instId);
    Release(o);
    o.status = "d";
    pushes->push_back({o.user, CancelPush(o)});
    if (o.kind >= 8) pushes->push_back({"", DeliveryPush(inst, InstrumentIndex(market_, o.instId))});
    return AnswerHead(kOk, "撤单成功");
  }
  return Refusal(kRefused, "委托不存在:" + no);
}

void Exchange::Release(const Order& o) {
  Customer& c = customers_[o.user];
  const simmarket::Instrument& inst = *Inst(o.instId);
  if (o.frozenPerLot > 0) c.frozen = std::max(0.0, c.frozen - o.frozenPerLot * o.remain);
  if (o.kind == 4) {
    Position& p = c.positions[o.instId];
    (o.bs == "b" ? p.shortFroz : p.longFroz) -= o.remain;
  } else if (o.kind == 1 && o.bs == "s") {
    c.storageFroz[inst.variety] -= static_cast<long>(o.remain) * inst.unit;
  }
}

std::string Exchange::EndDay(std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  const std::string old = Clock(daysAhead_, "%Y%m%d");
  // The day's working orders lapse, what they held is free again; the
  // day's orders, matches, fees and transfers are the old day's.
  for (const Order& o : orders_)
    if (o.status == "o" || o.status == "p") Release(o);
  // The day's close, which the past days' queries and the statements answer.
  SettledDay day;
  for (const auto& kv : customers_) day.closes[kv.first] = CloseOf(kv.second);
  for (const simmarket::Instrument& inst : market_.Instruments()) {
    simmarket::Book book;
    day.settle[inst.id] = market_.FindBook(inst.id, &book) && book.last > 0 ? book.last : inst.lastClose;
  }
  settled_.push_back(std::move(day));
  orders_.clear();
  matches_.clear();
  for (auto& kv : customers_) {
    Customer& c = kv.second;
    c.fees = 0;
    c.transfers.clear();
    for (auto& posi : c.positions) posi.second.longToday = posi.second.shortToday = 0;
  }
  ++daysAhead_;
  const std::string next = Clock(daysAhead_, "%Y%m%d");
  pushes->push_back({"", "#ApiName=onSysInit#old_exch_date=" + old + "#new_exch_date=" + next + "#"});
  return next;
}

void Exchange::Step(int minute, std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  for (const simmarket::Instrument& inst : market_.Instruments()) {
    const char* state = StateOf(inst, minute);
    std::string& told = told_[inst.id];
    if (told == state) continue;
    told = state;
    pushes->push_back({"", StatePush(inst, state)});
  }
  // the quote-driven market follows the trading sections alone
  const char* trading = simmarket::TradingState(sections_, minute);
  std::string& quotedState = told_[kQuoted.id];
  if (quotedState != trading) {
    quotedState = trading;
    pushes->push_back({"", QuotedStatePush(trading)});
  }
  if (!simmarket::InSections(sections_, minute)) return;
  if (!cfg_.still) market_.Step();
  for (Order& o : orders_) TryMatch(o, pushes);
  std::vector<Push> quotes;
  for (const simmarket::Book& b : market_.Books()) quotes.push_back({"", QuotePush(b)});
  const std::string quoted = QuotedPush();
  if (!quoted.empty()) quotes.push_back({"", quoted});
  // Quotes first: the matches they caused follow.
  pushes->insert(pushes->begin(), quotes.begin(), quotes.end());
}

void Exchange::Quotes(std::vector<Push>* pushes) {
  for (const simmarket::Book& b : market_.Books()) pushes->push_back({"", QuotePush(b)});
  const std::string quoted = QuotedPush();
  if (!quoted.empty()) pushes->push_back({"", quoted});
}

void Exchange::States(int minute, std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  for (const simmarket::Instrument& inst : market_.Instruments())
    pushes->push_back({"", StatePush(inst, StateOf(inst, minute))});
  pushes->push_back({"", QuotedStatePush(simmarket::TradingState(sections_, minute))});
}

const char* Exchange::StateOf(const simmarket::Instrument& inst, int minute) const {
  if (simmarket::InSections(sections_, minute)) return simmarket::kStateTrading;
  if (inst.marketId == "02" && simmarket::InSections(delivery_, minute)) return kStateDelivery;
  if (inst.marketId == "02" && simmarket::InSections(middle_, minute)) return kStateMiddle;
  return simmarket::kStateResting;
}

void Exchange::Deliveries(std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  const std::vector<simmarket::Instrument>& insts = market_.Instruments();
  for (std::size_t i = 0; i < insts.size(); ++i)
    if (insts[i].marketId == "02") pushes->push_back({"", DeliveryPush(insts[i], i)});
}

std::string Exchange::DeliveryPush(const simmarket::Instrument& inst, std::size_t index) const {
  // The other members' applications of the day stand still; the customers'
  // working ones add to them.
  int lots[4] = {kMarketDeliveryLots[index % 4][0], kMarketDeliveryLots[index % 4][1],
                 kMarketDeliveryLots[index % 4][2], kMarketDeliveryLots[index % 4][3]};
  for (const Order& o : orders_)
    if (o.instId == inst.id && o.kind >= 8 && (o.status == "o" || o.status == "p"))
      lots[(o.kind == 9 ? 2 : 0) + (o.bs == "s" ? 1 : 0)] += o.remain;
  return "#ApiName=onRecvDeferDeliveryQuotation#instID=" + inst.id + "#bidLot=" + std::to_string(lots[0]) +
         "#askLot=" + std::to_string(lots[1]) + "#midBidLot=" + std::to_string(lots[2]) +
         "#midAskLot=" + std::to_string(lots[3]) + "#";
}

void Exchange::PositionStatistics(std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  for (const simmarket::Instrument& inst : market_.Instruments())
    if (inst.marketId == "02") pushes->push_back({"", PositionStatisticsPush(inst.id)});
  pushes->push_back({"", PositionStatisticsPush(kQuoted.id)});
}

std::string Exchange::PositionStatisticsPush(const std::string& instId) const {
  const simmarket::Instrument& inst = *Inst(instId);
  const bool quoted = instId == kQuoted.id;
  int longs = 0, shorts = 0;
  double longLots = 0, shortLots = 0, longValue = 0, shortValue = 0;
  for (const auto& kv : customers_) {
    const Customer& c = kv.second;
    if (quoted) {
      auto stored = c.storage.find(inst.variety);
      const long grams = stored == c.storage.end() ? 0 : stored->second;
      if (grams >= inst.unit) {
        ++longs;
        longLots += grams / inst.unit;
      }
      continue;
    }
    auto held = c.positions.find(instId);
    if (held == c.positions.end()) continue;
    const Position& p = held->second;
    if (p.longAmt > p.shortAmt) ++longs;
    else if (p.shortAmt > p.longAmt) ++shorts;
    longLots += p.longAmt;
    shortLots += p.shortAmt;
    longValue += p.longPrice * p.longAmt;
    shortValue += p.shortPrice * p.shortAmt;
  }
  if (quoted) {
    // The day's purchases from the dealer give the long side's price.
    double bought = 0;
    for (const Match& m : matches_)
      if (m.instId == instId && m.bs == "b") {
        bought += m.amount;
        longValue += m.price * m.amount;
      }
    longValue = bought > 0 ? longValue / bought * longLots : 0;
  }
  const double customers = customers_.empty() ? 1 : double(customers_.size());
  const double lots = longLots + shortLots;
  auto percent = [](double part, double whole) { return Money(whole > 0 ? part * 100 / whole : 0); };
  auto average = [&](double value, double held) { return PriceText(inst, held > 0 ? value / held : 0); };
  return "#ApiName=onWindVane#prod_code=" + instId + "#memo=本会员客户" + inst.name + "持仓统计" +
         "#moreStorPer=" + percent(longs, customers) + "#openMoreStorAvg=" + average(longValue, longLots) +
         "#haveMoreSotrAvg=" + average(longValue, longLots) + "#haveMoreStorPer=" + percent(longLots, lots) +
         "#nullStorPer=" + percent(shorts, customers) + "#openNullStorAvg=" + average(shortValue, shortLots) +
         "#haveNullStorAvg=" + average(shortValue, shortLots) + "#haveNullStorPer=" + percent(shortLots, lots) +
         "#lookPer=" + percent(customers - longs - shorts, customers) + "#";
}

void Exchange::Risk(const std::string& user, std::vector<Push>* pushes) {
  std::lock_guard<std::mutex> g(mu_);
  auto it = customers_.find(user);
  if (it != customers_.end()) pushes->push_back({user, RiskPush(user, it->second)});
}

void Exchange::RiskDegree(const Customer& c, std::string* degree, std::string* grade) const {
  // The share of the balance that the positions' margin holds, as the
  // customer query's risk index; from 100 % on the customer is called for
  // more margin.
  const double share = c.balance > 0 ? PositionMargin(c) / c.balance : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", share);
  *degree = text;
  *grade = share < 1 ? "11" : "21";
}

std::string Exchange::RiskPush(const std::string& user, const Customer& c) const {
  std::string degree, grade;
  RiskDegree(c, &degree, &grade);
  return std::string("#ApiName=onCustRiskDegreeChange#AcctNos=") + user + "#risk_degree1=" + degree +
         "#risk_degree2=" + degree + "#risk_grade=" + grade + "#";
}

void Exchange::SetSections(const std::vector<simmarket::Section>& sections) {
  std::lock_guard<std::mutex> g(mu_);
  sections_ = sections;
}

void Exchange::SetApplicationSections(bool delivery, const std::vector<simmarket::Section>& sections) {
  std::lock_guard<std::mutex> g(mu_);
  (delivery ? delivery_ : middle_) = sections;
}

std::string Exchange::StatePush(const simmarket::Instrument& inst, const char* state) {
  const char* api = inst.marketId == "00"   ? "onRecvRtnSpotInstStateUpdate"
                    : inst.marketId == "01" ? "onRecvRtnForwardInstStateUpdate"
                                            : "onRecvRtnDeferInstStateUpdate";
  return std::string("#ApiName=") + api + "#instID=" + inst.id + "#tradeState=" + state +
         "#SequenceNo=" + std::to_string(++stateSeq_) + "#";
}

std::string Exchange::QuotedStatePush(const char* state) {
  return std::string("#ApiName=onRecvRtnSpotInstStateUpdate#instID=") + kQuoted.id + "#tradeState=" + state +
         "#SequenceNo=" + std::to_string(++stateSeq_) + "#";
}

const simmarket::Instrument* Exchange::Inst(const std::string& id) const {
  if (id == kQuoted.id) {
    const simmarket::Instrument* follows = market_.FindInstrument(kQuoted.follows);
    if (!follows) return nullptr;
    static simmarket::Instrument quoted;
    quoted = *follows;
    quoted.id = kQuoted.id;
    quoted.name = kQuoted.name;
    quoted.marketId = kQuotedMarket;
    quoted.unit = kQuoted.unit;
    return &quoted;
  }
  return market_.FindInstrument(id);
}

bool Exchange::DealerQuote(double* bid, double* ask) const {
  simmarket::Book b;
  if (!market_.FindBook(kQuoted.follows, &b) || b.ask <= 0 || b.bid <= 0) return false;
  *bid = b.bid - kQuoted.spread;
  *ask = b.ask + kQuoted.spread;
  return true;
}

std::string Exchange::QuotedPush() const {
  simmarket::Book b;
  const simmarket::Instrument* inst = market_.FindInstrument(kQuoted.follows);
  double bid = 0, ask = 0;
  if (!inst || !market_.FindBook(kQuoted.follows, &b) || !DealerQuote(&bid, &ask)) return "";
  const std::string lots = std::to_string(kQuoted.lots);
  return std::string("#ApiName=onRecvSpotQuotation#instID=") + kQuoted.id + "#name=" + kQuoted.name +
         "#ask1=" + PriceText(*inst, ask) + "#askLot1=" + lots + "#bid1=" + PriceText(*inst, bid) + "#bidLot1=" + lots +
         "#lastClose=" + PriceText(*inst, b.lastClose) + "#open=" + PriceText(*inst, b.open) +
         "#high=" + PriceText(*inst, b.high) + "#low=" + PriceText(*inst, b.low) + "#last=" + PriceText(*inst, b.last) +
         "#highLimit=" + PriceText(*inst, b.upper) + "#lowLimit=" + PriceText(*inst, b.lower) +
         "#quoteDate=" + Clock(daysAhead_, "%Y%m%d") + "#quoteTime=" + Clock(daysAhead_, "%H:%M:%S") +
         "#sequenceNo=" + std::to_string(b.sequence) + "#";
}

std::string Exchange::QuotePush(const simmarket::Book& b) const {
  const simmarket::Instrument& inst = *market_.FindInstrument(b.id);
  return std::string("#ApiName=") + (inst.marketId == "00" ? "onRecvSpotQuotation" : "onRecvDeferQuotation") +
         "#instID=" + b.id + "#name=" + inst.name + "#lastClose=" + PriceText(inst, b.lastClose) +
         "#open=" + PriceText(inst, b.open) + "#high=" + PriceText(inst, b.high) + "#low=" + PriceText(inst, b.low) +
         "#last=" + PriceText(inst, b.last) + DepthPairs(inst, b) + "#highLimit=" + PriceText(inst, b.upper) +
         "#lowLimit=" + PriceText(inst, b.lower) + "#volume=" + std::to_string(b.volume) +
         "#turnOver=" + Money(b.turnover) + "#quoteDate=" + Clock(daysAhead_, "%Y%m%d") +
         "#quoteTime=" + Clock(daysAhead_, "%H:%M:%S") + "#sequenceNo=" + std::to_string(b.sequence) + "#";
}

std::string Exchange::OrderPush(const Order& o, const std::string& msg) const {
  const char* api = o.kind == 1   ? "onRecvRtnSpotOrder"
                    : o.kind == 2 ? "onRecvRtnForwardOrder"
                    : o.kind >= 8 ? (o.kind == 8 ? "onRecvRtnDeferDeliveryAppOrder" : "onRecvRtnMiddleAppOrder")
                                  : "onRecvRtnDeferOrder";
  const simmarket::Instrument& inst = *Inst(o.instId);
  return std::string("#ApiName=") + api + "#instID=" + o.instId + "#buyOrSell=" + o.bs + "#offSetFlag=" + o.offset +
         "#order_type=" + o.orderType + "#price=" + PriceText(inst, o.price) + "#amount=" + std::to_string(o.amount) +
         "#remainAmount=" + std::to_string(o.remain) + "#orderNo=" + o.orderNo + "#localOrderNo=" + o.localNo +
         "#applyTime=" + o.applyTime + "#status=" + o.status + "#RspCode=RSP000000#RspMsg=" + msg + "#";
}

std::string Exchange::CancelPush(const Order& o) const {
  const char* api = o.kind == 1   ? "onRecvRtnSpotOrderCancel"
                    : o.kind == 2 ? "onRecvRtnForwardOrderCancel"
                    : o.kind >= 8
                        ? (o.kind == 8 ? "onRecvRtnDeferDeliveryAppOrderCancel" : "onRecvRtnMiddleAppOrderCancel")
                        : "onRecvRtnDeferOrderCancel";
  return std::string("#ApiName=") + api + "#instID=" + o.instId + "#buyOrSell=" + o.bs + "#offSetFlag=" + o.offset +
         "#orderNo=" + o.orderNo + "#localOrderNo=" + o.localNo + "#status=d#RspMsg=撤单成功#";
}

std::string Exchange::MatchPush(const Order& o, const Match& m) const {
  const char* api = o.kind == 1 ? "onRecvRtnSpotMatch" : o.kind == 2 ? "onRecvRtnForwardMatch" : "onRecvRtnDeferMatch";
  const simmarket::Instrument& inst = *Inst(o.instId);
  return std::string("#ApiName=") + api + "#instID=" + m.instId + "#buyOrSell=" + m.bs + "#offsetFlag=" + m.offset +
         "#price=" + PriceText(inst, m.price) + "#volume=" + std::to_string(m.amount) + "#matchNo=" + m.matchNo +
         "#orderNo=" + m.orderNo + "#localOrderNo=" + m.localNo + "#matchTime=" + m.time + "#";
}

std::string Exchange::ConditionOrders(const std::string& user, const std::map<std::string, std::string>& req) {
  // Positions of a row: 15 the trigger state ("0" waiting, "2" cancelled),
  // 26 the sending state, 27 the message.
  constexpr std::size_t kRowCells = 30, kTriggerState = 15;
  const std::string flag = FieldOf(req, "oper_flag");
  if (flag == "2") {
    const simmarket::Instrument* inst = market_.FindInstrument(FieldOf(req, "prod_code"));
    if (!inst) return Refusal(kRefused, "合约代码不存在:" + FieldOf(req, "prod_code"));
    if (std::atoi(FieldOf(req, "entr_amount").c_str()) <= 0) return Refusal(kRefused, "委托数量有误");
    if (FieldOf(req, "trigger_condition").empty() || FieldOf(req, "trigger_value").empty())
      return Refusal(kRefused, "触发条件有误");
    char serial[32];
    std::snprintf(serial, sizeof serial, "SV%06zu", conditions_.size() + 1);
    std::vector<std::string> row(kRowCells);
    const char* keys[] = {"serial_no",     "exch_date",        "acct_no",           "delegate_type",
                          "src_match_no",  "exch_type",        "prod_code",         "entr_price",
                          "entr_amount",   "entr_price_type",  "trigger_condition", "trigger_value_type",
                          "trigger_value", "base_adjust_step", "entr_adjust_step"};
    for (std::size_t i = 0; i < std::size(keys); ++i) row[i] = FieldOf(req, keys[i]);
    row[0] = serial;
    row[1] = Clock(daysAhead_, "%Y%m%d");
    row[2] = user;
    row[kTriggerState] = "0";
    row[16] = Clock(daysAhead_, "%H:%M:%S");
    row[26] = "0";
    row[28] = std::to_string(conditions_.size() + 1);
    conditions_.push_back({user, row});
    return AnswerHead(kOk, "添加成功", flag) + "serial_no=" + serial + "\n";
  }
  if (flag == "4") {
    for (Condition& c : conditions_) {
      if (c.row[0] != FieldOf(req, "serial_no") || c.user != user) continue;
      if (c.row[kTriggerState] != "0") return Refusal(kRefused, "该条件单已触发或已撤销，不能撤销");
      c.row[kTriggerState] = "2";
      return AnswerHead(kOk, "撤销成功", flag);
    }
    return Refusal(kRefused, "条件单不存在:" + FieldOf(req, "serial_no"));
  }
  if (flag != "1") return Refusal(kRefused, "操作标志有误");
  const std::string state = FieldOf(req, "trigger_status");
  std::string rows;
  for (const Condition& c : conditions_) {
    if (c.user != user || (!state.empty() && c.row[kTriggerState] != state)) continue;
    for (const std::string& cell : c.row) rows += cell + kSep[1];
    rows += kSep[0];
  }
  return AnswerHead(kOk, "查询成功", flag) + "alm_result=" + rows + "\n";
}

std::string Exchange::CustomerInfo(const std::string& user, const std::map<std::string, std::string>& req) {
  (void)req;
  Customer& c = customers_[user];
  const double margin = PositionMargin(c);
  std::ostringstream a;
  a << AnswerHead(kOk, "查询成功");
  a << "@if req.qry_cust_info=1\nc_acct_no=" << c.setting.account << "\nc_cust_id=" << c.setting.account
    << "\nc_cust_abbr=" << c.setting.name
    << "\nc_acct_type=1\nc_acct_stat=1\nc_branch_id=B0001\ncust_bank_name=演示银行\n"
    << IdentityFields(c) << "@endif\n";
  a << "@if req.qry_fund=1\nf_currency_id=CNY\nf_curr_bal=" << Money(c.balance)
    << "\nf_can_use_bal=" << Money(CanUse(c)) << "\nf_can_get_bal=" << Money(CanUse(c))
    << "\nf_exch_froz_bal=" << Money(c.frozen) << "\nf_posi_margin=" << Money(margin)
    << "\nf_exch_fare=" << Money(c.fees) << "\nf_in_bal=0.00\nf_out_bal=0.00\nf_buy_bal=0.00\nf_sell_bal=0.00"
    << "\nr_risk_index=" << Money(c.balance > 0 ? margin * 100 / c.balance : 0) << "\n@endif\n";
  // The positions' profit and loss at the last prices.
  double surplus = 0;
  for (const auto& kv : c.positions) {
    const simmarket::Instrument* inst = market_.FindInstrument(kv.first);
    simmarket::Book book;
    if (!inst || !market_.FindBook(kv.first, &book) || book.last <= 0) continue;
    surplus += Turnover(*inst, book.last - kv.second.longPrice, kv.second.longAmt) +
               Turnover(*inst, kv.second.shortPrice - book.last, kv.second.shortAmt);
  }
  a << "@if req.qry_surplus=1\nr_surplus=" << Money(surplus) << "\n@endif\n";
  a << "@if req.qry_forex=1\n" << ForexFunds(c) << "@endif\n";
  a << "@if req.qry_storage=1\n@table "
       "hlm_stor_info\ns_variety_id|s_curr_amt|s_can_use_amt|s_entr_sell_amt|s_offset_froz\n";
  for (const auto& kv : c.storage)
    a << kv.first << "|" << kv.second << "|" << kv.second - c.storageFroz[kv.first] << "|" << c.storageFroz[kv.first]
      << "|0\n";
  a << "@end\n@endif\n";
  a << "@if req.qry_defer=1\n@table htm_td_info\ntd_prod_code|td_long_amt|td_short_amt|td_can_use_long|"
       "td_can_use_short|td_day_open_long|td_day_open_short|td_long_open_avg_price|td_short_open_avg_price|"
       "td_long_posi_avg_price|td_short_posi_avg_price|td_long_margin|td_short_margin|td_last_settle_price\n";
  for (const auto& kv : c.positions) {
    const Position& p = kv.second;
    if (!p.longAmt && !p.shortAmt) continue;
    const simmarket::Instrument& inst = *Inst(kv.first);
    a << kv.first << "|" << p.longAmt << "|" << p.shortAmt << "|" << p.longAmt - p.longFroz << "|"
      << p.shortAmt - p.shortFroz << "|" << p.longToday << "|" << p.shortToday << "|" << Money(p.longPrice) << "|"
      << Money(p.shortPrice) << "|" << Money(p.longPrice) << "|" << Money(p.shortPrice) << "|"
      << Money(MarginOf(inst, p.longPrice, p.longAmt)) << "|" << Money(MarginOf(inst, p.shortPrice, p.shortAmt)) << "|"
      << Money(inst.lastClose) << "\n";
  }
  a << "@end\n@endif\n";
  a << "@if req.qry_forward=1\n@table htm_t5_info\nt5_prod_code|t5_long_amt|t5_short_amt|t5_can_use_long|"
       "t5_can_use_short|t5_day_open_long|t5_day_open_short\n@end\n@endif\n";
  a << "@if req.qry_large=1\n@table htm_large_info\ngroup_id|b_long_froz|b_short_froz|m_long_froz|m_short_froz\n@end\n"
       "@endif\n";
  return a.str();
}

// One page of a paged query (6002): of every row's values, the fields the
// request asks for (`alm_view_field`) in their order.
static std::string PagedAnswer(const std::vector<std::map<std::string, std::string>>& all,
                               const std::map<std::string, std::string>& req) {
  // The asked fields: a list of texts, each element closed by its separator.
  std::vector<std::string> fields;
  const std::string list = FieldOf(req, "alm_view_field");
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t end = list.size(), width = 0;
    for (const char* sep : {kSep[0], kSep[1]}) {
      const std::size_t at = list.find(sep, from);
      if (at < end) end = at, width = std::strlen(sep);
    }
    if (end > from) fields.push_back(list.substr(from, end - from));
    from = end + width;
  }
  // page sizes and numbers as the client sends them, however large
  const long long size = std::max(1LL, std::strtoll(FieldOf(req, "paginal_num").c_str(), nullptr, 10));
  const long long page = std::max(1LL, std::strtoll(FieldOf(req, "curr_page").c_str(), nullptr, 10));
  const long long count = static_cast<long long>(all.size());
  // (count + size - 1) / size would overflow for a size near the largest.
  const long long pages = count == 0 ? 1 : (count - 1) / size + 1;
  std::string rows;
  const long long first = page - 1 < count / size + 1 ? (page - 1) * size : count;
  for (long long i = first; i < count && i - first < size; ++i) {
    for (const std::string& f : fields) rows += FieldOf(all[i], f) + kSep[1];
    rows += kSep[0];
  }
  std::ostringstream a;
  a << AnswerHead(kOk, "查询成功") << "paginal_num=" << size << "\ncurr_page=" << page << "\npage_count=" << pages
    << "\nalm_result=" << rows << "\n";
  return a.str();
}

std::string Exchange::DayOrders(const std::string& user, const std::map<std::string, std::string>& req) {
  std::vector<std::map<std::string, std::string>> all;
  for (const Order& o : orders_) {
    if (o.user != user) continue;
    const simmarket::Instrument& inst = *Inst(o.instId);
    all.push_back({{"prod_code", o.instId},
                   {"bs", o.bs},
                   {"entr_price", PriceText(inst, o.price)},
                   {"entr_amount", std::to_string(o.amount)},
                   {"remain_amount", std::to_string(o.remain)},
                   {"exch_date", o.exchDate},
                   {"e_exch_time", o.exchTime},
                   {"local_order_no", o.localNo},
                   {"order_no", o.orderNo},
                   {"entr_stat", o.status},
                   {"exch_code", o.code},
                   {"offset_flag", o.offset},
                   {"order_type", o.orderType},
                   {"market_id", o.marketId}});
  }
  return PagedAnswer(all, req);
}

std::string Exchange::PositionDetails(const std::string& user, const std::map<std::string, std::string>& req) {
  const std::string inst = FieldOf(req, "prod_code"), side = FieldOf(req, "long_short");
  const std::string today = Clock(daysAhead_, "%Y%m%d"), before = PreviousDay(daysAhead_);
  std::vector<std::map<std::string, std::string>> all;
  for (const auto& [id, p] : customers_[user].positions) {
    if (!inst.empty() && id != inst) continue;
    const simmarket::Instrument& info = *Inst(id);
    for (const char* ls : {"l", "s"}) {
      if (!side.empty() && side != ls) continue;
      const bool isLong = ls[0] == 'l';
      const int amount = isLong ? p.longAmt : p.shortAmt, opened = isLong ? p.longToday : p.shortToday;
      const std::string price = PriceText(info, isLong ? p.longPrice : p.shortPrice);
      // The lots held from before today first, then those opened today at
      // the time of the last match that opened them.
      if (amount > opened)
        all.push_back({{"prod_code", id},
                       {"long_short", ls},
                       {"stor_amount", std::to_string(amount - opened)},
                       {"stor_price", price},
                       {"stor_date", before},
                       {"stor_time", "153000"}});
      if (opened > 0) {
        std::string time;
        for (const Match& m : matches_)
          if (m.user == user && m.instId == id && m.offset == "0" && (m.bs == "b") == isLong) time = m.time;
        time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
        all.push_back({{"prod_code", id},
                       {"long_short", ls},
                       {"stor_amount", std::to_string(opened)},
                       {"stor_price", price},
                       {"stor_date", today},
                       {"stor_time", time}});
      }
    }
  }
  return PagedAnswer(all, req);
}

Exchange::Close Exchange::CloseOf(const Customer& c) const {
  Close close;
  close.balance = c.balance;
  close.margin = PositionMargin(c);
  close.canUse = CanUse(c);
  close.fees = c.fees;
  for (const auto& t : c.transfers)
    (t.at("access_way") == "1" ? close.in : close.out) += std::atof(t.at("exch_bal").c_str());
  for (const auto& [id, p] : c.positions)
    if (p.longAmt || p.shortAmt) close.positions[id] = p;
  for (const auto& [variety, grams] : c.storage)
    if (grams) close.storage[variety] = grams;
  return close;
}

std::string Exchange::SettledDate(std::size_t k) const { return Clock(static_cast<int>(k) - 1, "%Y%m%d"); }

int Exchange::SettledOfMonth(const std::string& month) const {
  int last = -1, upTo = 0;
  for (std::size_t k = 0; k < settled_.size(); ++k) {
    const std::string of = SettledDate(k).substr(0, 6);
    if (of == month) last = static_cast<int>(k);
    if (of <= month) upTo = static_cast<int>(k);
  }
  if (last < 0 && month == PreviousMonth(daysAhead_)) last = upTo;
  return last;
}

const Exchange::Close* Exchange::FindClose(const std::map<std::string, Close>& closes, const std::string& user) {
  auto it = closes.find(user);
  return it == closes.end() ? nullptr : &it->second;
}

std::string Exchange::Statement(const std::string& user, const std::map<std::string, std::string>& req) {
  // The statement of a settled day (YYYYMMDD) or month (YYYYMM): the
  // customer's funds, storage and positions at the close of the day (of
  // the month's last settled day), beside those of the close before it (of
  // the last one before the month). The first settled day is the close the
  // customers' opening holdings come from; they stood so through the month
  // before today's too, which is the month the client asks first: its
  // statement holds them as well. Any other day's or month's statement
  // holds its title only. A month's sections carry their names with
  // "Month" after them.
  const std::string day = FieldOf(req, "exch_date");
  const bool month = day.size() == 6;
  const std::string suffix = month ? "Month" : "";
  std::ostringstream a;
  a << AnswerHead(kOk, "查询成功") << "@table Title" << suffix << "\nexch_date\n" << day << "\n@end\n";
  int at = -1, before = 0;
  if (month) {
    at = SettledOfMonth(day);
    for (std::size_t k = 0; k < settled_.size(); ++k)
      if (SettledDate(k).substr(0, 6) < day) before = static_cast<int>(k);
  } else {
    for (std::size_t k = 0; k < settled_.size(); ++k)
      if (SettledDate(k) == day) at = static_cast<int>(k);
    before = at > 0 ? at - 1 : 0;
  }
  if (at < 0) return a.str();
  static const Close kNone;
  const Close* found = FindClose(settled_[at].closes, user);
  const Close& now = found ? *found : kNone;
  const Close* earlier = FindClose(settled_[before].closes, user);
  const Close& last = earlier ? *earlier : kNone;
  char risk[32];
  std::snprintf(risk, sizeof risk, "%.2f%%", now.balance > 0 ? now.margin * 100 / now.balance : 0);
  a << "@table AcctSettleRisk" << suffix << "\nacct_no|cust_abbr|branch_id|risk_index|need_bal\n"
    << user << "|" << customers_[user].setting.name << "|B0001|" << risk << "|0.00\n@end\n";
  // A month's fund cells come in the monthly order.
  if (month)
    a << "@table AcctSettleFundMonth\nlast_bal|curr_bal|curr_can_use|margin|last_margin\n"
      << Money(last.balance) << "|" << Money(now.balance) << "|" << Money(now.canUse) << "|" << Money(now.margin) << "|"
      << Money(last.margin) << "\n@end\n";
  else
    a << "@table AcctSettleFund\nlast_bal|margin|curr_bal|curr_can_use|last_margin\n"
      << Money(last.balance) << "|" << Money(now.margin) << "|" << Money(now.balance) << "|" << Money(now.canUse) << "|"
      << Money(last.margin) << "\n@end\n";
  a << "@table AcctSettleStorage" << suffix
    << "\nvariety_id|last_amt|curr_can_use|app_froz_amt|impawn_amt|froz_amt|buy_amt|sell_amt|in_amt|out_amt|curr_amt\n";
  std::map<std::string, std::pair<long, long>> storage;  // last, now
  for (const auto& [variety, grams] : last.storage) storage[variety].first = grams;
  for (const auto& [variety, grams] : now.storage) storage[variety].second = grams;
  for (const auto& [variety, grams] : storage)
    a << variety << "|" << grams.first << "|" << grams.second << "|0|0|0|" << std::max(0L, grams.second - grams.first)
      << "|" << std::max(0L, grams.first - grams.second) << "|0|0|" << grams.second << "\n";
  a << "@end\n@table AcctSettleDefer" << suffix
    << "\nprod_code|long_short|last_amt|open_amt|cov_amt|deli_amt|mid_deli_amt|curr_amt|open_price|hold_price\n";
  std::map<std::string, std::pair<Position, Position>> positions;  // last, now
  for (const auto& [id, p] : last.positions) positions[id].first = p;
  for (const auto& [id, p] : now.positions) positions[id].second = p;
  for (const auto& [id, pair] : positions) {
    for (const bool isLong : {true, false}) {
      const Position &was = pair.first, &is = pair.second;
      const int lastAmt = isLong ? was.longAmt : was.shortAmt, amt = isLong ? is.longAmt : is.shortAmt;
      if (!lastAmt && !amt) continue;
      // The lots opened in the day (the days of the month) still held.
      int opened = 0;
      for (int k = before + 1; k <= at; ++k)
        if (const Close* c = FindClose(settled_[k].closes, user)) {
          auto it = c->positions.find(id);
          if (it != c->positions.end()) opened += isLong ? it->second.longToday : it->second.shortToday;
        }
      const std::string price = Money(isLong ? is.longPrice : is.shortPrice);
      a << id << "|" << (isLong ? "多" : "空") << "|" << lastAmt << "|" << opened << "|"
        << std::max(0, lastAmt + opened - amt) << "|0|0|" << amt << "|" << price << "|" << price << "\n";
    }
  }
  a << "@end\n";
  return a.str();
}

std::string Exchange::PastDay(const std::string& user, const std::string& query,
                              const std::map<std::string, std::string>& req) {
  // Every settled day within the range, oldest first: the close the
  // customers' opening holdings come from, then each ended day's close.
  const std::string from = FieldOf(req, "start_date"), to = FieldOf(req, "end_date");
  std::vector<std::map<std::string, std::string>> all;
  for (std::size_t k = 0; k < settled_.size(); ++k) {
    const std::string day = SettledDate(k);
    if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
    const SettledDay& settled = settled_[k];
    const Close* close = FindClose(settled.closes, user);
    if (!close) continue;
    if (query == "AcctDeferPosiHis") {
      for (const auto& [id, p] : close->positions) {
        if (!FieldOf(req, "prod_code").empty() && FieldOf(req, "prod_code") != id) continue;
        const auto price = [&](const SettledDay& d) {
          auto it = d.settle.find(id);
          return Money(it == d.settle.end() ? 0 : it->second);
        };
        all.push_back({{"exch_date", day},
                       {"prod_code", id},
                       {"long_amt", std::to_string(p.longAmt)},
                       {"short_amt", std::to_string(p.shortAmt)},
                       {"long_open_avg_price", Money(p.longPrice)},
                       {"short_open_avg_price", Money(p.shortPrice)},
                       {"long_posi_avg_price", Money(p.longPrice)},
                       {"short_posi_avg_price", Money(p.shortPrice)},
                       {"last_settle_price", price(settled_[k ? k - 1 : 0])},
                       {"day_settle_price", price(settled)}});
      }
    } else if (query == "AcctStorageHis") {
      for (const auto& [variety, grams] : close->storage) {
        if (!FieldOf(req, "variety_id").empty() && FieldOf(req, "variety_id") != variety) continue;
        all.push_back({{"exch_date", day},
                       {"variety_id", variety},
                       {"curr_amt", std::to_string(grams)},
                       {"can_use_amt", std::to_string(grams)},
                       {"storage_cost", "0.00"}});
      }
    } else {
      const Close* before = k ? FindClose(settled_[k - 1].closes, user) : close;
      all.push_back({{"exch_date", day},
                     {"last_bal", Money(before ? before->balance : 0)},
                     {"curr_bal", Money(close->balance)},
                     {"curr_can_use", Money(close->canUse)},
                     {"curr_can_get", Money(close->canUse)},
                     {"in_bal", Money(close->in)},
                     {"out_bal", Money(close->out)},
                     {"real_margin", Money(close->margin)},
                     {"real_exch_fare", Money(close->fees)},
                     {"float_surplus", "0.00"}});
    }
  }
  return PagedAnswer(all, req);
}

std::string Exchange::DayMatches(const std::string& user, const std::map<std::string, std::string>& req) {
  std::vector<std::map<std::string, std::string>> all;
  for (const Match& m : matches_) {
    if (m.user != user) continue;
    const Order* order = nullptr;
    for (const Order& o : orders_)
      if (o.orderNo == m.orderNo) order = &o;
    const simmarket::Instrument& inst = *Inst(m.instId);
    std::string time = m.time;
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    all.push_back({{"match_no", m.matchNo},
                   {"order_no", m.orderNo},
                   {"local_order_no", m.localNo},
                   {"prod_code", m.instId},
                   {"bs", m.bs},
                   {"offset_flag", m.offset},
                   {"match_price", PriceText(inst, m.price)},
                   {"match_amount", std::to_string(m.amount)},
                   {"exch_bal", Money(Turnover(inst, m.price, m.amount))},
                   {"exch_fare", Money(FeeOf(inst, m.price, m.amount))},
                   {"exch_date", order ? order->exchDate : Clock(daysAhead_, "%Y%m%d")},
                   {"exch_time", time},
                   {"exch_code", order ? order->code : ""},
                   {"market_id", order ? order->marketId : ""}});
  }
  return PagedAnswer(all, req);
}

std::string Exchange::IssueRiskNotice(const std::string& user) {
  std::lock_guard<std::mutex> g(mu_);
  auto it = customers_.find(user);
  if (it == customers_.end()) return "";
  const Customer& c = it->second;
  std::string degree, grade;
  RiskDegree(c, &degree, &grade);
  const double call = std::max(0.0, PositionMargin(c) - c.balance);
  char no[16];
  std::snprintf(no, sizeof no, "RN%06d", ++riskNoticeSeq_);
  // The row as the client reads it by position: 0 the date and time, 3 the
  // notice's number, 7 the risk degree, 8 the grade, 9 the margin call, 10
  // the title, 11 the text; between them the customer and its member.
  const std::vector<std::string> cells = {
      Clock(daysAhead_, "%Y%m%d%H%M%S"),
      c.setting.account,
      c.setting.name,
      no,
      "M001",
      "B0001",
      "1",
      degree,
      grade,
      Money(call),
      "追加保证金通知",
      "您的风险度为" + degree + "，请于下一交易日开市前追加保证金" + Money(call) + "元。"};
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "|" : "") + cells[i];
  riskNotices_[user].push_back(row);
  return no;
}

std::string Exchange::State(const std::string& user) {
  std::lock_guard<std::mutex> g(mu_);
  auto it = customers_.find(user);
  if (it == customers_.end()) return "ERR no customer " + user;
  Customer& c = it->second;
  std::ostringstream o;
  o << "OK user=" << user << " bal=" << Money(c.balance) << " can_use=" << Money(CanUse(c))
    << " froz=" << Money(c.frozen) << " fee=" << Money(c.fees) << " posi=";
  bool first = true;
  for (const auto& kv : c.positions) {
    if (!kv.second.longAmt && !kv.second.shortAmt) continue;
    o << (first ? "" : ",") << kv.first << ":" << kv.second.longAmt << "/" << kv.second.shortAmt;
    first = false;
  }
  o << " stor=";
  first = true;
  for (const auto& kv : c.storage) {
    o << (first ? "" : ",") << kv.first << ":" << kv.second;
    first = false;
  }
  int orders = 0, working = 0, cancelled = 0, matches = 0;
  for (const Order& x : orders_)
    if (x.user == user) {
      ++orders;
      working += x.status == "o" || x.status == "p";
      cancelled += x.status == "d";
    }
  for (const Match& m : matches_) matches += m.user == user;
  o << " orders=" << orders << " working=" << working << " cancelled=" << cancelled << " matches=" << matches
    << " logouts=" << c.logouts << " mobile=" << c.setting.mobile;
  return o.str();
}

}  // namespace tradesrv
