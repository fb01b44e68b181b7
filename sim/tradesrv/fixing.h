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
//
// With the exchange the desk is a fixing market: it keeps the customers'
// declarations of the running round (refusing them outside a declaration
// phase), adds them to the quantities of the rest of the market, and
// broadcasts what the windows show: when a phase begins, the state with the
// server time, the opening of a gold session, the reference price (the
// mean of the members' reports, or the last settlement price), the round's
// quote, the gold declaration statistics and the fixing price of both
// metals (silver's without a state key); after each declaration the
// customer's own declaration events (to its links only) and the new quote,
// statistics and fixing price (to every link).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/tradesrv/exchange.h"

namespace tradesrv {

// The default sessions of the day: a morning and an afternoon one for each
// instrument.
constexpr const char* kDefaultFixingSessions = "SHAU@10:00:00,SHAU@14:00:00,SHAG@09:00:00,SHAG@14:30:00";

class FixingDesk {
 public:
  // `daysAhead`: the days the exchange's date runs ahead of the clock; the
  // desk dates its records and sessions by that day.
  explicit FixingDesk(std::function<int()> daysAhead = {});
  // `sessions`: "PROD@HH:MM:SS,..."; an instrument whose code holds "SHAG"
  // is silver. False (and the defaults kept) for a list it cannot read.
  bool SetSessions(const std::string& sessions);
  static bool Serves(const std::string& code);
  // Of its codes, those that act for a customer: the declarations and the
  // order continuation.
  static bool ActsForCustomer(const std::string& code);
  // Whether the desk answers this code; when so *answer holds the answer.
  // `user` is the session's customer; *pushes receives the broadcasts the
  // request causes (the fixing market's only).
  bool Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
              std::string* answer, std::vector<Push>* pushes = nullptr);
  // The fixing market of the exchange (off: the answers alone).
  void SetMarket(bool on) { market_ = on; }
  // The broadcast pairs of every instrument's state now (`changedOnly`:
  // only those whose state changed since the last such call, which then
  // counts them as told).
  std::vector<std::string> States(bool changedOnly);
  // The broadcasts of what every instrument's running session has told so
  // far, as it stands now, as a new link of the market is to see them: the
  // reference price once its input has ended, and from the market
  // declaration on the round's quote, for gold the statistics, and the
  // fixing price.
  std::vector<std::string> SessionsTold();
  // The declarations a customer (named by any of `names`: its login id or
  // customer number) holds in every instrument's running session, as they
  // stand now, as a new link of that customer is to hear them: gold ones
  // still standing, silver ones with their withdrawal.
  std::vector<std::string> DeclarationsTold(const std::vector<std::string>& names);
  // The state pairs of an instrument at `secondOfDay` of `date` (YYYYMMDD).
  std::string StateAt(const std::string& prod, const std::string& date, int secondOfDay);
  // One step of the clock: for every instrument whose state changed, the
  // state and what its phase brings, with the server time first.
  void Step(std::vector<Push>* pushes);

 private:
  int Ahead() const { return daysAhead_ ? daysAhead_() : 0; }
  std::function<int()> daysAhead_;
  struct Session {
    std::string prod, gameId, name;
    int start = 0;  // second of the day
  };
  // The instruments of the sessions, each once, in the sessions' order.
  std::vector<std::string> Instruments();
  // Where an instrument stands at a second of the day: its latest started
  // session and the phase (-1 before the day's first session, kFixedPhase
  // once fixed), with the phase's start and length.
  static constexpr int kFixedPhase = 7;
  struct Standing {
    bool started = false;
    Session session;
    int phase = -1;
    int from = 0, length = 0;
    std::string state, roundPhase;
  };
  Standing StandingAt(const std::string& prod, int now);
  // A customer's declaration.
  struct Decl {
    std::string user;  // the session's customer that declared it
    std::string orderNo, localNo, acct, prod, game, round, bs, type, phase, cancelType, date, time, price;
    int amount = 0;
  };
  // The quantities of a session's round: market buy, market sell,
  // supplementary buy, supplementary sell.
  using Lots = std::array<int, 4>;
  Lots Totals(const Session& s, int phase);
  std::string Price(const Session& s);
  std::vector<std::string> PhaseNews(const std::string& prod, const std::string& date, const Standing& at);
  std::string QuotePairs(const Session& s, const std::string& date, int phase);
  std::string StatPairs(const Session& s, const std::string& date, int phase);
  std::string FixingPricePairs(const Session& s, const std::string& date, int phase);
  std::string DeclPairs(const Decl& d);
  std::string SessionTable();
  std::string ReferencePrices(const std::map<std::string, std::string>& req);
  std::string Continuation(const std::map<std::string, std::string>& req);
  std::string Declaration(const std::string& code, const std::string& user,
                          const std::map<std::string, std::string>& req, std::vector<Push>* pushes);
  std::string MarketDeclaration(const std::string& code, const std::string& user,
                                const std::map<std::string, std::string>& req, std::vector<Push>* pushes);

  std::vector<Session> sessions_;
  std::map<std::string, std::string> told_;  // prod -> the state last told
  bool market_ = false;
  std::vector<Decl> decls_;  // the customers' declarations, in their order

  std::mutex mu_;
  std::map<std::string, bool> continued_;  // acct|prod|game
  std::vector<std::map<std::string, std::string>> refPrices_;
  long seq_ = 0;
};

}  // namespace tradesrv
