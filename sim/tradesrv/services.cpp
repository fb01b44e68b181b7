// The customer services of the simulated exchange: what the customer-service
// windows ask about the customer's seat, its operators, its fund account,
// its partner institutions, its points and the persons who may take its
// delivered metal.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "sim/tradesrv/exchange.h"
#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {

constexpr char kServedOk[] = "00000000";
constexpr char kServiceRefused[] = "HJ400101";
constexpr char kBadFundPassword[] = "HJ202201";

std::string ServiceHead(const char* code, const std::string& msg, const std::string& operFlag) {
  return std::string("@code=") + code + "\noper_flag=" + (operFlag.empty() ? "1" : operFlag) + "\nrsp_msg=" + msg +
         "\n";
}

// The rows of a request's list: rows closed by the first separator, values
// by the second.
std::vector<std::vector<std::string>> ListRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  const std::string rowSep = kSep[0], cellSep = kSep[1];
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(rowSep, from);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> row;
    const std::string body = text.substr(from, end - from);
    std::size_t at = 0;
    while (at < body.size()) {
      std::size_t stop = body.find(cellSep, at);
      if (stop == std::string::npos) stop = body.size();
      row.push_back(body.substr(at, stop - at));
      at = stop + cellSep.size();
    }
    if (!row.empty()) rows.push_back(row);
    from = end + rowSep.size();
  }
  return rows;
}

// A list block of an answer, each value made a cell.
std::string ListBlock(const char* key, const std::vector<std::vector<std::string>>& rows) {
  std::string text = std::string("@list ") + key + "\n";
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + TableCell(row[i]);
    text += "\n";
  }
  return text + "@end\n";
}

// The customer's points changes: days before the exchange's day, kind,
// kind's name and the points gained or spent.
struct PointsChange {
  int daysBefore;
  const char* kind;
  const char* name;
  double points;
};
constexpr PointsChange kPointsChanges[] = {{62, "1", "交易积分", 1200.00}, {41, "1", "交易积分", 860.50},
                                           {33, "2", "活动奖励", 500.00},  {20, "3", "积分兑换", -300.00},
                                           {9, "1", "交易积分", 1045.00},  {0, "1", "交易积分", 240.25}};
constexpr double kOpeningPoints = 8799.75;

// The seat every customer trades through, as its login and the customer
// query name it.
constexpr char kCustomersSeat[] = "M001";

// The refusal of a seat query that names no seat or a seat the customer does
// not trade through (its business types, fund account and partner
// institutions are the seat's); empty when the seat is the customer's.
std::string SeatRefusal(const std::string& code, const std::string& seat, const std::string& flag) {
  if (code != "1011" && code != "1504" && code != "1505" && code != "2031" && code != "2203") return std::string();
  if (seat.empty()) return ServiceHead(kServiceRefused, "请求未指明席位", flag);
  if (seat != kCustomersSeat) return ServiceHead(kServiceRefused, "客户不在席位" + seat + "交易", flag);
  return std::string();
}

// The partner institutions an account can be bound to, by their codes of
// digits; a new customer is bound to the first.
struct Institution {
  const char* code;
  const char* name;
};
constexpr Institution kInstitutions[] = {
    {"100001", "演示期货经纪有限公司"}, {"100002", "示范证券股份有限公司"}, {"100003", "样例投资咨询有限公司"}};

const Institution* FindInstitution(const std::string& code) {
  for (const Institution& i : kInstitutions)
    if (code == i.code) return &i;
  return nullptr;
}

// The seat's business types, each with its legal document; the first one
// cannot be changed by the customer.
struct Business {
  const char* id;
  const char* nameCode;
  const char* description;
  const char* legalId;
  const char* legalName;
  const char* version;
  bool fixed;
};
constexpr Business kBusinesses[] = {{"01", "01", "现货交易业务", "L001", "现货交易风险揭示书", "1.0", true},
                                    {"02", "02", "延期交收交易业务", "L002", "延期交收交易风险揭示书", "2.1", false},
                                    {"03", "03", "黄金质押业务", "L003", "黄金质押业务协议", "1.2", false}};

const Business* FindBusiness(const std::string& id, const std::string& legalId) {
  for (const Business& b : kBusinesses)
    if (id == b.id && legalId == b.legalId) return &b;
  return nullptr;
}

// 1504: the business types that shall be open, one row each (business id,
// legal document id), replace those open: every row a business type of the
// seat, its document signed unless the type is fixed, the fixed type among
// them. 1505: the documents of the rows (business id, legal document id,
// version), each the current version of a business type's document, are
// signed. A refused request changes nothing.
std::string ChangeBusiness(const std::string& code, std::set<std::string>& openBusiness,
                           std::set<std::string>& signedDocuments, const std::map<std::string, std::string>& req) {
  const std::string flag = FieldOf(req, "oper_flag");
  if (code == "1505") {
    const auto rows = ListRows(FieldOf(req, "alm_sign_info"));
    if (rows.empty()) return ServiceHead(kServiceRefused, "未选择法律文本", flag);
    for (const auto& row : rows) {
      const Business* b = row.size() < 3 ? nullptr : FindBusiness(row[0], row[1]);
      if (!b || row[2] != b->version)
        return ServiceHead(kServiceRefused, "法律文本有误:" + (row.size() > 1 ? row[1] : std::string()), flag);
    }
    for (const auto& row : rows) signedDocuments.insert(row[1]);
    return ServiceHead(kServedOk, "签约成功", flag);
  }
  if (flag != "1" && flag != "2") return ServiceHead(kServiceRefused, "操作标志有误:" + flag, flag);
  std::set<std::string> open;
  for (const auto& row : ListRows(FieldOf(req, "alm_busi_info"))) {
    const Business* b = row.size() < 2 ? nullptr : FindBusiness(row[0], row[1]);
    if (!b) return ServiceHead(kServiceRefused, "业务类型有误:" + (row.empty() ? std::string() : row[0]), flag);
    if (!b->fixed && !signedDocuments.count(b->legalId))
      return ServiceHead(kServiceRefused, std::string("业务类型") + b->id + "的法律文本未签订", flag);
    open.insert(b->id);
  }
  for (const Business& b : kBusinesses)
    if (b.fixed && !open.count(b.id))
      return ServiceHead(kServiceRefused, std::string("业务类型") + b.id + "不可关闭", flag);
  openBusiness = open;
  return ServiceHead(kServedOk, "变更成功", flag);
}

}  // namespace

std::string ExchangeDay(int daysAhead, int offset) {
  const std::time_t t = std::time(nullptr) + std::time_t(daysAhead + offset) * 24 * 60 * 60;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

bool Exchange::ServesCustomer(const std::string& code) {
  return (code == "1011" || code == "1013" || code == "1504" || code == "1505" || code == "2031" || code == "2203" ||
          code == "5019" || code == "5029" || code == "G202");
}

void Exchange::OpenServices(Customer& c) {
  const std::string tail = c.setting.account.size() > 2 ? c.setting.account.substr(c.setting.account.size() - 2) : "";
  c.operators = {{"op" + tail + "1", "王建国", "13900000011", "s", "310000198001011234"},
                 {"op" + tail + "2", "李海燕", "13900000012", "s", "310000198502022345"}};
  c.takers = {{"张伟", "310000197703033456", "s", "13700000021"}, {"刘芳", "310000198204044567", "s", "13700000022"}};
  c.fundAccount = c.setting.bankAccount;
  c.institution = kInstitutions[0].code;
  c.openBusiness = {kBusinesses[0].id, kBusinesses[1].id};
  c.signedDocuments = {kBusinesses[0].legalId, kBusinesses[1].legalId};
}

std::string Exchange::CustomerService(const std::string& code, Customer& c,
                                      const std::map<std::string, std::string>& req) {
  const std::string flag = FieldOf(req, "oper_flag");
  // The seat the request names, as it names it: the windows keep the rows
  // of the seat they work on only.
  const std::string seat = FieldOf(req, "member_id");
  if (const std::string refused = SeatRefusal(code, seat, flag); !refused.empty()) return refused;
  if (code == "1504" || code == "1505") return ChangeBusiness(code, c.openBusiness, c.signedDocuments, req);
  if (code == "1011") {
    // Each business type with its legal document: 1 the seat, 2 the
    // business, 3 its code-table code, 5 to 7 the document and its version,
    // 9 and 10 dates, 11 "1" once signed, 14 "1" for a type that cannot be
    // changed, 15 the type's state ("2" open, "1" not open).
    const std::string opened = ExchangeDay(daysAhead_, -400), effective = ExchangeDay(daysAhead_, -30);
    std::vector<std::vector<std::string>> busi;
    for (const Business& b : kBusinesses) {
      const bool open = c.openBusiness.count(b.id) != 0;
      busi.push_back({c.setting.account, seat, b.id, b.nameCode, b.description, b.legalId, b.legalName, b.version,
                      open ? opened : "", effective, ExchangeDay(daysAhead_, 335),
                      c.signedDocuments.count(b.legalId) ? "1" : "0", open ? opened : "", "B0001", b.fixed ? "1" : "0",
                      open ? "2" : "1"});
    }
    return ServiceHead(kServedOk, "查询成功", flag) + "acct_no=" + c.setting.account + "\n" +
           ListBlock("alm_busi_info", busi) +
           ListBlock("alm_menu_info", {{"Query_Cust_Integral", "客户积分查询"}, {"Cust_Info", "客户信息"}}) +
           ListBlock("alm_exch_info", {{"4011", "现货实盘买入"},
                                       {"4012", "现货实盘卖出"},
                                       {"4041", "现货延期交收开多仓"},
                                       {"4042", "现货延期交收开空仓"},
                                       {"4043", "现货延期交收平多仓"},
                                       {"4044", "现货延期交收平空仓"}}) +
           ListBlock("alm_prod_info", {{"Au99.99", "黄金99.99"}, {"Au(T+D)", "黄金延期"}, {"Ag(T+D)", "白银延期"}});
  }
  if (code == "1013") {
    const std::string id = FieldOf(req, "user_id");
    auto found = c.operators.end();
    for (auto it = c.operators.begin(); it != c.operators.end(); ++it)
      if ((*it)[0] == id) found = it;
    const std::vector<std::string> row = {id, FieldOf(req, "user_name"), FieldOf(req, "tel"), FieldOf(req, "cert_type"),
                                          FieldOf(req, "cert_num")};
    if (flag == "1") {
      if (id.empty() || row[1].empty() || row[4].size() < 6)
        return ServiceHead(kServiceRefused, "操作员代码、姓名或证件号码有误", flag);
      if (found != c.operators.end()) return ServiceHead(kServiceRefused, "操作员" + id + "已存在", flag);
      c.operators.push_back(row);
      return ServiceHead(kServedOk, "操作员已增加", flag);
    }
    if (flag == "2" || flag == "4" || flag == "6") {
      if (found == c.operators.end()) return ServiceHead(kServiceRefused, "操作员" + id + "不存在", flag);
      if (flag == "2") {
        for (std::size_t i = 1; i < row.size(); ++i)
          if (!row[i].empty()) (*found)[i] = row[i];
      } else if (flag == "4") {
        c.operators.erase(found);
      }
      return ServiceHead(kServedOk, flag == "4" ? "操作员已注销" : "操作员已修改", flag);
    }
    if (flag != "5") return ServiceHead(kServiceRefused, "操作标志有误:" + flag, flag);
    return ServiceHead(kServedOk, "查询成功", flag) + ListBlock("alm_user_info", c.operators) +
           ListBlock("alm_exch_info", {{"4011"}, {"4012"}, {"4041"}, {"4042"}}) +
           ListBlock("alm_prod_info", {{"Au99.99"}, {"Au(T+D)"}}) +
           ListBlock("alm_menu_info", {{"Query_Cust_Integral"}});
  }
  if (code == "2031") {
    if (flag == "2") {
      // The password travels as the middle sixteen characters of its digest.
      std::string pwd = FieldOf(req, "exch_pwd");
      for (char& ch : pwd) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (pwd != c.fundDigest.substr(8, 16)) return ServiceHead(kBadFundPassword, "资金密码错误", flag);
      const std::string next = FieldOf(req, "new_account_no");
      if (next.empty() || !AllDigits(next)) return ServiceHead(kServiceRefused, "新资金账号有误", flag);
      if (!FieldOf(req, "old_account_no").empty() && FieldOf(req, "old_account_no") != c.fundAccount)
        return ServiceHead(kServiceRefused, "原资金账号不符", flag);
      c.fundAccount = next;
      return ServiceHead(kServedOk, "资金账号已变更", flag);
    }
    // 0 the customer, 1 the seat, 2 the branch, 3 the bank, 4 the fund account
    return ServiceHead(kServedOk, "查询成功", flag) +
           ListBlock("alm_result_info",
                     {{c.setting.account, seat, "B0001", "演示银行", c.fundAccount, c.setting.name, "1"}});
  }
  if (code == "2203") {
    // 1 binds the account to the institution `mid_branch_id`, 3 changes the
    // bound one to it; 4 lists the institution bound (none when unbound).
    const std::string wanted = FieldOf(req, "mid_branch_id");
    if (flag == "1" || flag == "3") {
      if (flag == "1" && !c.institution.empty()) return ServiceHead(kServiceRefused, "账户已绑定第三方机构", flag);
      if (flag == "3" && c.institution.empty()) return ServiceHead(kServiceRefused, "账户未绑定第三方机构", flag);
      if (!FindInstitution(wanted)) return ServiceHead(kServiceRefused, "第三方机构" + wanted + "不存在", flag);
      if (wanted == c.institution) return ServiceHead(kServiceRefused, "已绑定该第三方机构", flag);
      c.institution = wanted;
      return ServiceHead(kServedOk, flag == "1" ? "绑定成功" : "变更成功", flag);
    }
    if (flag != "4") return ServiceHead(kServiceRefused, "操作标志有误:" + flag, flag);
    std::vector<std::vector<std::string>> rows;
    if (const Institution* bound = FindInstitution(c.institution))
      rows.push_back({bound->code, bound->name, "B0001", "1"});
    return ServiceHead(kServedOk, "查询成功", flag) + ListBlock("alm_result_info", rows);
  }
  if (code == "5019") {
    const std::string from = FieldOf(req, "exch_start_date"), to = FieldOf(req, "exch_end_date"),
                      kind = FieldOf(req, "integral_change_type_id");
    std::ostringstream a;
    a << ServiceHead(kServedOk, "查询成功", flag)
      << "@table htm_list_info\nexch_date|integral_change_type_id|integral_change_type_name|change_integral|"
         "integral_total\n";
    double total = kOpeningPoints;
    for (const PointsChange& p : kPointsChanges) {
      total += p.points;
      const std::string day = ExchangeDay(daysAhead_, -p.daysBefore);
      if ((!from.empty() && day < from) || (!to.empty() && day > to) || (!kind.empty() && kind != p.kind)) continue;
      char points[32], sum[32];
      std::snprintf(points, sizeof points, "%.2f", p.points);
      std::snprintf(sum, sizeof sum, "%.2f", total);
      a << day << "|" << p.kind << "|" << p.name << "|" << points << "|" << sum << "\n";
    }
    a << "@end\n";
    return a.str();
  }
  if (code == "5029") {
    double total = kOpeningPoints - c.pointsRedeemed;
    for (const PointsChange& p : kPointsChanges) total += p.points;
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.2f", total);
    // The points expire at the ends of the next six months, the oldest first.
    static const char* const kExpiring[6] = {"1200.00", "860.50", "500.00", "0.00", "1045.00", "240.25"};
    std::ostringstream a;
    a << ServiceHead(kServedOk, "查询成功", flag) << "cust_id=" << c.setting.account << "\nintegral_total=" << sum
      << "\nIntegral_due_reminder_date=" << ExchangeDay(daysAhead_, 15) << "\n";
    for (int i = 0; i < 6; ++i)
      a << "expire_date_" << i + 1 << "=" << ExchangeDay(daysAhead_, 30 * (i + 1)) << "\nexpire_date_" << i + 1
        << "_integral=" << kExpiring[i] << "\n";
    return a.str();
  }
  // G202: the persons entitled to take delivery, replaced by a list of
  // name, certificate type, certificate number and mobile; kept and
  // answered as name, certificate number, type and mobile.
  if (flag == "2") {
    std::vector<std::vector<std::string>> takers;
    for (const auto& row : ListRows(FieldOf(req, "almCorpContact"))) {
      if (row.size() < 4 || row[0].empty() || row[1].empty() || row[2].empty())
        return ServiceHead(kServiceRefused, "提金人的姓名、证件类型或证件号码为空", flag);
      takers.push_back({row[0], row[2], row[1], row[3]});
    }
    if (takers.empty()) return ServiceHead(kServiceRefused, "提金人列表为空", flag);
    c.takers = takers;
    return "@code=" + std::string(kServedOk) + "\nrsp_msg=提金人已更新\n" + ListBlock("alm_takeman_info", c.takers);
  }
  if (flag != "1") return ServiceHead(kServiceRefused, "操作标志有误:" + flag, flag);
  return "@code=" + std::string(kServedOk) + "\nrsp_msg=查询成功\n" + ListBlock("alm_takeman_info", c.takers);
}

}  // namespace tradesrv
