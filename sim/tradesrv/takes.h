// The take-delivery desk behind tradesrv: the customers' take sheets, which
// 5101 lists by their application dates, applies for and revokes, 5103
// prints and G501 gives a new delivery password. It answers in the answer
// files' text form, where no answer file does.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

class TakeDesk {
 public:
  // `daysAhead`: the days the exchange's date runs ahead of the clock; the
  // sheets are applied for, end and are revoked on that day.
  explicit TakeDesk(std::function<int()> daysAhead = {});
  static bool Serves(const std::string& code);
  // Whether the desk answers this code; when so *answer holds the answer.
  // `user` is the request header's user, the customer of the sheets; a
  // request without one is refused, for a sheet needs its customer.
  bool Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
              std::string* answer);

 private:
  int Ahead() const { return daysAhead_ ? daysAhead_() : 0; }
  std::function<int()> daysAhead_;
  struct Sheet {
    std::map<std::string, std::string> fields;  // the columns of the sheet's row
    std::string password;
  };
  std::string Sheets(const std::string& user, const std::map<std::string, std::string>& req);
  std::string Apply(const std::string& user, const std::map<std::string, std::string>& req);
  std::string Revoke(const std::string& user, const std::map<std::string, std::string>& req);
  std::string Print(const std::string& user, const std::map<std::string, std::string>& req);
  std::string NewPassword(const std::string& user, const std::map<std::string, std::string>& req);
  Sheet* Find(const std::string& user, const std::string& key, const std::string& no);

  std::mutex mu_;
  std::vector<Sheet> sheets_;
  long seq_ = 0;
};

}  // namespace tradesrv
