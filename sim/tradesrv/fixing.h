// The fixing-price desk behind tradesrv: the server clock (4000), the day's
// fixing sessions of a gold and a silver instrument (4003), the last
// settlement price (4111), the members' reference prices (4301), the
// declarations (4401, 4402, 4405) and the order continuation kept per
// customer, instrument and session (F406). It answers in the answer files'
// text form, where no answer file does.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

class FixingDesk {
 public:
  // Whether the desk answers this code; when so *answer holds the answer.
  bool Handle(const std::string& code, const std::map<std::string, std::string>& req, std::string* answer);

 private:
  std::string ReferencePrices(const std::map<std::string, std::string>& req);
  std::string Continuation(const std::map<std::string, std::string>& req);
  std::string Declaration(const std::string& code, const std::map<std::string, std::string>& req);

  std::mutex mu_;
  std::map<std::string, bool> continued_;  // acct|prod|game
  std::vector<std::map<std::string, std::string>> refPrices_;
  long seq_ = 0;
};

}  // namespace tradesrv
