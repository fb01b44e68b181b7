// The fixing-price desk behind tradesrv: the server clock (4000), the day's
// fixing sessions of a gold and a silver instrument (4003), the last
// settlement price (4111), the members' reference prices (4301), the
// declarations (4401, 4402, 4405) and the order continuation kept per
// customer, instrument and session (F406). It answers in the answer files'
// text form, where no answer file does.
//
// The sessions run by the clock: each passes through the opening, the
// reference-price input and its end, then one round of market declaration,
// its end, supplementary declaration and its end, and is fixed until the
// next one. The desk tells each instrument's state as the broadcast of the
// fixing market sends it (`onRecvRtnFpInstState` for gold,
// `onRecvRtnFpAgInstState` for silver).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

// The default sessions of the day: a morning and an afternoon one for each
// instrument.
constexpr const char* kDefaultFixingSessions = "SHAU@10:00:00,SHAU@14:00:00,SHAG@09:00:00,SHAG@14:30:00";

class FixingDesk {
 public:
  FixingDesk();
  // `sessions`: "PROD@HH:MM:SS,..."; an instrument whose code holds "SHAG"
  // is silver. False (and the defaults kept) for a list it cannot read.
  bool SetSessions(const std::string& sessions);
  static bool Serves(const std::string& code);
  // Of its codes, those that act for a customer: the declarations and the
  // order continuation.
  static bool ActsForCustomer(const std::string& code);
  // Whether the desk answers this code; when so *answer holds the answer.
  bool Handle(const std::string& code, const std::map<std::string, std::string>& req, std::string* answer);
  // The broadcast pairs of every instrument's state now (`changedOnly`:
  // only those whose state changed since the last such call, which then
  // counts them as told).
  std::vector<std::string> States(bool changedOnly);
  // The state pairs of an instrument at `secondOfDay` of `date` (YYYYMMDD).
  std::string StateAt(const std::string& prod, const std::string& date, int secondOfDay);

 private:
  struct Session {
    std::string prod, gameId, name;
    int start = 0;  // second of the day
  };
  std::string SessionTable();
  std::string ReferencePrices(const std::map<std::string, std::string>& req);
  std::string Continuation(const std::map<std::string, std::string>& req);
  std::string Declaration(const std::string& code, const std::map<std::string, std::string>& req);

  std::vector<Session> sessions_;
  std::map<std::string, std::string> told_;  // prod -> the state last told

  std::mutex mu_;
  std::map<std::string, bool> continued_;  // acct|prod|game
  std::vector<std::map<std::string, std::string>> refPrices_;
  long seq_ = 0;
};

}  // namespace tradesrv
