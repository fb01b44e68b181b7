// What the simulated exchange tells a customer of its terms and rewards: the
// fee rates that apply to it, the bank's activities, the goods its points
// may be redeemed for and a redemption.
#include <cstdio>
#include <ctime>

#include "sim/tradesrv/exchange.h"
#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {

constexpr char kBenefitOk[] = "00000000";
constexpr char kBenefitRefused[] = "HJ400101";

std::string BenefitHead(const char* code, const std::string& msg, const std::string& flag) {
  return std::string("@code=") + code + "\noper_flag=" + (flag.empty() ? "1" : flag) + "\nrsp_msg=" + msg + "\n";
}

const std::string& BenefitField(const std::map<std::string, std::string>& req, const char* key) {
  static const std::string kNone;
  const auto it = req.find(key);
  return it == req.end() ? kNone : it->second;
}

std::string ListRowsText(const char* key, const std::vector<std::vector<std::string>>& rows) {
  std::string text = std::string("@list ") + key + "\n";
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + TableCell(row[i]);
    text += "\n";
  }
  return text + "@end\n";
}

// The goods the points may be redeemed for: id, name, description, the
// points they cost and the system they come from.
struct Good {
  const char *id, *name, *desc;
  double points;
};
constexpr Good kGoods[] = {{"S01", "金条(10克)", "足金金条一根，于指定仓库提取", 5000},
                           {"S02", "银条(100克)", "足银银条一根，于指定仓库提取", 1200},
                           {"S03", "手续费抵用券", "抵用交易手续费100元", 800}};
// The points every customer holds at the start (what its points flow sums
// to).
constexpr double kPointsHeld = 12345.50;

}  // namespace

bool Exchange::ServesBenefits(const std::string& code) {
  return code == "2001" || code == "7207" || code == "7229" || code == "7226";
}

std::string Exchange::Benefits(const std::string& code, Customer& c, const std::map<std::string, std::string>& req) {
  const std::string flag = BenefitField(req, "oper_flag");
  if (code == "2001") {
    // The exchange's fee of every trade (0.04 % of the turnover) and the
    // deferred instruments' daily deferral fee (0.02 % of the position's value).
    const std::string day =
        BenefitField(req, "exch_date").empty() ? ExchangeDay(daysAhead_, -1) : BenefitField(req, "exch_date");
    const std::string& asked = BenefitField(req, "prod_code");
    std::vector<std::vector<std::string>> rows;
    for (const simmarket::Instrument& inst : market_.Instruments()) {
      if (!asked.empty() && asked != inst.id) continue;
      rows.push_back({day, ExchangeDay(daysAhead_, -365), inst.id, "01", "交易手续费", "1", "0.0004", "长期"});
      if (inst.marketId == "02")
        rows.push_back({day, ExchangeDay(daysAhead_, -365), inst.id, "02", "延期费", "1", "0.0002", "每日"});
    }
    return BenefitHead(kBenefitOk, "查询成功", flag) + "exch_date=" + TableCell(day) +
           "\nacct_no=" + c.setting.account + "\nmember_id=M001\n" + ListRowsText("alm_fare_info", rows);
  }
  if (code == "7207") {
    // Two activities of the seat: one running through the exchange's day,
    // one ended a month before; 23 values a row.
    struct Activity {
      const char *id, *name, *desc, *status, *market, *prod;
      int from, to;
    };
    const Activity kActivities[] = {
        {"HD202601", "延期交易冬季奖励", "月均成交达标赠送积分", "1", "02", "Au(T+D)", -20, 40},
        {"HD202511", "现货交易秋季奖励", "现货合约成交赠送积分", "2", "00", "Au99.99", -80, -30}};
    const std::string from = BenefitField(req, "activity_start_date"), to = BenefitField(req, "activity_end_date");
    std::vector<std::vector<std::string>> rows;
    for (const Activity& a : kActivities) {
      const std::string start = ExchangeDay(daysAhead_, a.from), end = ExchangeDay(daysAhead_, a.to);
      if (!BenefitField(req, "activity_id").empty() && BenefitField(req, "activity_id") != a.id) continue;
      if (!BenefitField(req, "activity_status_id").empty() && BenefitField(req, "activity_status_id") != a.status)
        continue;
      // an activity whose period meets the asked one
      if ((!to.empty() && start > to) || (!from.empty() && end < from)) continue;
      rows.push_back({a.id,     a.name,   start,    end,      a.desc,
                      "M001",   "",       "",       "",       a.market,
                      a.prod,   a.status, a.market, a.prod,   ExchangeDay(daysAhead_, a.to + 30),
                      start,    end,      "1000",   "100000", "1000",
                      "100000", "500",    "50000"});
    }
    char pages[96];
    std::snprintf(pages, sizeof pages, "curr_page=1\npage_count=1\ntotal_num=%zu\n", rows.size());
    return BenefitHead(kBenefitOk, "查询成功", flag) + pages + ListRowsText("alm_result", rows);
  }
  if (code == "7229") {
    std::vector<std::vector<std::string>> rows;
    for (const Good& g : kGoods) {
      char points[32];
      std::snprintf(points, sizeof points, "%.2f", g.points);
      rows.push_back({g.id, g.name, g.desc, points, "积分系统"});
    }
    return BenefitHead(kBenefitOk, "查询成功", flag) + ListRowsText("alm_result", rows);
  }
  // 7226: a redemption, within the points the customer still holds.
  for (const Good& g : kGoods) {
    if (BenefitField(req, "subject_matter_id") != g.id) continue;
    if (g.points > kPointsHeld - c.pointsRedeemed + 1e-6) return BenefitHead(kBenefitRefused, "积分不足", flag);
    c.pointsRedeemed += g.points;
    return BenefitHead(kBenefitOk, "兑换申请成功", flag);
  }
  return BenefitHead(kBenefitRefused, "标的物不存在", flag);
}

}  // namespace tradesrv
