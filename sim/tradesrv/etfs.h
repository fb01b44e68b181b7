// The gold ETF desk behind tradesrv: the funds the exchange lists (4510),
// each customer's bindings of a fund to a securities account (4530: list,
// bind, unbind), and the subscriptions, purchases (4551) and redemptions
// (4552) of bound funds, which the customer's ETF flow (4553) lists. It
// answers in the answer files' text form, where no answer file does.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

class EtfDesk {
 public:
  // `daysAhead`: the days the exchange's date runs ahead of the clock; the
  // desk dates the funds' rows and the flow by that day.
  explicit EtfDesk(std::function<int()> daysAhead = {});
  static bool Serves(const std::string& code);
  // Whether the desk answers this code; when so *answer holds the answer.
  // `user` is the request header's user, whose bindings and flow these
  // are; `own` its customer numbers (the customer number first), one of
  // which a request's `acct_no` must be when given (empty: any).
  bool Handle(const std::string& code, const std::string& user, const std::vector<std::string>& own,
              const std::map<std::string, std::string>& req, std::string* answer);

 private:
  int Ahead() const { return daysAhead_ ? daysAhead_() : 0; }
  std::function<int()> daysAhead_;
  struct Fund {
    std::map<std::string, std::string> fields;  // the 4510 row
  };
  struct Binding {
    std::string etfId, stockNo, unit, flag;
  };
  using Fields = std::map<std::string, std::string>;
  std::string Funds() const;
  std::string Bindings(const std::string& user, const std::string& acctNo, const std::string& name);
  std::string Bind(const std::string& user, const Fields& req);
  std::string Unbind(const std::string& user, const Fields& req);
  std::string Trade(const std::string& user, const std::string& acctNo, const Fields& req, bool redeem);
  std::string Flow(const std::string& user, const Fields& req);
  const Fund* FindFund(const std::string& etfId) const;
  Binding* FindBinding(const std::string& user, const std::string& etfId);

  std::mutex mu_;
  std::vector<Fund> funds_;
  std::map<std::string, std::vector<Binding>> bindings_;  // by login user
  std::map<std::string, std::vector<Fields>> flows_;      // by login user
  long seq_ = 0;
};

}  // namespace tradesrv
