// The simulated exchange behind tradesrv: customers with funds, positions
// and storage, the simulated market's book, orders of every kind the
// client's order panel sends, matching against the book, cancellations, the
// login checks and the queries of the customer's state. It answers in the
// answer files' text form and hands back the broadcasts the requests cause,
// each for one customer or for every link.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/market/market.h"

namespace tradesrv {

// The day `offset` days from the exchange's day (`daysAhead` days after
// the machine's), YYYYMMDD.
std::string ExchangeDay(int daysAhead, int offset);

// The fund password every customer starts with.
constexpr char kDefaultFundPassword[] = "fund1357";

struct CustomerSetting {
  std::string id, password, name;
  // The ten-digit customer number the bank keeps the customer's records
  // under (the pledge registrations name it); a request may name the
  // customer by it or by its login id.
  std::string account;
  // The certificate the customer opened the account with (its type as the
  // certificate list numbers it), the bank account the account was signed
  // with and the mobile number the bank sends its codes to.
  std::string certType = "1", certNum, bankAccount, mobile;
  double funds = 0;
  std::map<std::string, int> longs;     // deferred long positions, lots
  std::map<std::string, long> storage;  // grams per variety
};

// The deferred instruments' application windows after the day's trading,
// and their states.
constexpr char kDefaultDeliverySections[] = "1530-1540";
constexpr char kDefaultMiddleSections[] = "1540-1550";
constexpr char kStateDelivery[] = "7";
constexpr char kStateMiddle[] = "9";

struct ExchangeConfig {
  std::uint64_t seed = 20260101;
  std::string sections = simmarket::DefaultSections();
  // When the deferred instruments take delivery applications (state "7")
  // and middle (neutral) applications (state "9"), outside the sections.
  std::string deliverySections = kDefaultDeliverySections;
  std::string middleSections = kDefaultMiddleSections;
  std::string code = "8341";  // what the verification picture shows
  std::vector<CustomerSetting> customers;
  // Prices stand still: every step sends the quotes and works the resting
  // orders against the book, which only the orders taking from it change.
  bool still = false;
};

// "demo01:demo1234,demo02:demo5678" (id:password); false when malformed.
bool ParseCustomers(const std::string& text, std::vector<CustomerSetting>* out);
// demo01 and demo02 with their funds, positions and storage.
std::vector<CustomerSetting> DemoCustomers();

// A broadcast: pairs "#ApiName=...#k=v#" for one customer, or every link
// when `user` is empty.
struct Push {
  std::string user;
  std::string pairs;
};

class Exchange {
 public:
  explicit Exchange(ExchangeConfig cfg);
  // Whether the exchange answers a request of this code; when so *answer
  // holds the answer text. 8006 and 8001 answer only their refusals (a
  // wrong password or code) and leave the accepted login to the answer
  // files; `minute` is the minute of the day the request arrives in.
  bool Handle(const std::string& code, const std::string& headerUser, const std::map<std::string, std::string>& req,
              int minute, std::string* answer, std::vector<Push>* pushes);
  // One step of the market while a section is open: the book moves and the
  // working orders that now cross it match. Quotes go to every link.
  void Step(int minute, std::vector<Push>* pushes);
  // Quotes of every instrument (sent to a link after its login too).
  void Quotes(std::vector<Push>* pushes);
  // Every instrument's trading state at `minute` (sent to a link after its
  // login, after the quotes). A step that finds the state changed sends the
  // new one to every link.
  void States(int minute, std::vector<Push>* pushes);
  // The delivery quotes of every deferred instrument (to every link, after
  // the quotes at a link's login and again for an instrument whenever a
  // delivery or middle application of it is placed or cancelled): the lots
  // applied for on each side, the rest of the market's fixed applications
  // and the customers' working ones.
  void Deliveries(std::vector<Push>* pushes);
  // The customer's risk degree (a notice for its links only), sent after its
  // login and after each of its matches.
  void Risk(const std::string& user, std::vector<Push>* pushes);
  // The position statistics of the member's customers (the wind vane,
  // "onWindVane") of every deferred instrument and of the quote-driven one,
  // to every link: sent after a link's login, and for an instrument again
  // after each of its matches.
  void PositionStatistics(std::vector<Push>* pushes);
  // The trading sections from now on; the next step sends the state they
  // give when it differs.
  void SetSections(const std::vector<simmarket::Section>& sections);
  // The windows of the delivery (false: the middle) applications from now
  // on; outside the sections the deferred instruments are in state "7"
  // ("9") inside them.
  void SetApplicationSections(bool delivery, const std::vector<simmarket::Section>& sections);
  // The day's end: the customers' funds, positions and storage are settled
  // as the day's close (the past days' queries and the statements answer
  // it from then on), the working orders lapse, the day's orders, matches,
  // fees and transfers are forgotten, the positions opened today become
  // held ones, and the exchange's date moves to the next day, which every
  // link is told ("onSysInit" with the old and the new date). The new
  // date (YYYYMMDD).
  std::string EndDay(std::vector<Push>* pushes);
  // The days this exchange's date runs ahead of the clock: one more after
  // each of its day ends; every date it and its server answer count from it.
  int DaysAhead() const { return daysAhead_.load(); }
  // Issues a risk notice to a customer (its number, "RN000001" and on; empty
  // for a customer the exchange does not know): the customer's risk degree
  // and the margin the positions lack at that moment, dated by the
  // exchange's day. 3064 lists a customer's notices, one row each.
  std::string IssueRiskNotice(const std::string& user);
  // One line of a customer's state: "user= bal= can_use= froz= fee=
  // posi=ID:L/S,... stor=V:n,... orders= working= matches= logouts=".
  std::string State(const std::string& user);
  bool Knows(const std::string& user);
  // The numbers a logged-in customer's own records carry: its customer
  // number, then its login id; none for a user the exchange does not know.
  std::vector<std::string> OwnNumbers(const std::string& user);

 private:
  struct Position {
    int longAmt = 0, shortAmt = 0;
    double longPrice = 0, shortPrice = 0;  // average open price
    int longFroz = 0, shortFroz = 0;       // lots held by working close orders
    int longToday = 0, shortToday = 0;     // lots of the position opened today
  };
  struct Customer {
    CustomerSetting setting;
    double balance = 0;  // money
    double frozen = 0;   // held by working orders (margin or price, and fee)
    double fees = 0;     // fees paid today
    std::map<std::string, Position> positions;
    std::map<std::string, long> storage, storageFroz;
    int logouts = 0;
    // The MD5 digests (hex) of the login and the fund password, which a
    // password change replaces.
    std::string loginDigest, fundDigest;
    // The day's transfers between the bank and the account, as the
    // transfer flow lists them.
    std::vector<std::map<std::string, std::string>> transfers;
    // The operators of the customer's seat (id, name, telephone,
    // certificate type, certificate number), the persons entitled to take
    // its delivered metal (name, certificate number, certificate type,
    // mobile) and the fund account its money is kept in.
    std::vector<std::vector<std::string>> operators, takers;
    std::string fundAccount;
    // The code of the partner institution the account is bound to; empty
    // when none is.
    std::string institution;
    // The seat's business types open and the legal documents signed, by id.
    std::set<std::string> openBusiness, signedDocuments;
    // The customer's applications to offset margin with stored metal, oldest
    // first, each a row by column key (its state at "charge_stat").
    std::vector<std::map<std::string, std::string>> charges;
    // The foreign currency the customer keeps with the bank, by currency,
    // its applications to pledge some of it as an offset of margin and the
    // cancellations applied for, each a row by column key.
    std::map<std::string, double> forex;
    std::vector<std::map<std::string, std::string>> pledges, pledgeCancels;
    // The settlements of foreign currency against yuan: the day's flow, each
    // row the 23 values the flow lists, and the quotes asked for and not yet
    // taken, by their inquiry number.
    std::vector<std::vector<std::string>> forexFlow;
    std::map<std::string, std::map<std::string, std::string>> forexQuotes;
    // The points spent on redemptions today.
    double pointsRedeemed = 0;
  };
  struct Order {
    std::string user, localNo, orderNo, code, instId, bs, offset, marketId, applyTime, status, orderType;
    std::string exchDate, exchTime;  // YYYYMMDD and HHMMSS of its acceptance
    double price = 0;
    int amount = 0, remain = 0;
    double frozenPerLot = 0;
    int kind = 0;  // 1 spot, 2 forward, 3 open, 4 close, 8/9 delivery
  };
  struct Match {
    std::string user, matchNo, orderNo, localNo, instId, bs, offset, time;
    double price = 0;
    int amount = 0;
  };

  // The login id of the customer a request names by its id or its
  // customer number; any other value as it stands.
  std::string Resolve(const std::string& named) const;
  std::string Place(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
                    int minute, std::vector<Push>* pushes);
  std::string Cancel(const std::string& user, const std::map<std::string, std::string>& req, std::vector<Push>* pushes);
  std::string ChangePasswords(Customer& c, const std::map<std::string, std::string>& req);
  // The close-position trial (4071): what closing lots of a deferred
  // position at a price would cost and leave; nothing changes.
  std::string CloseTrial(const Customer& c, const std::map<std::string, std::string>& req) const;
  // A change of the mobile number (K005), checked against the customer's
  // certificate and fund password.
  std::string ChangeMobile(Customer& c, const std::map<std::string, std::string>& req);
  // The customer's certificate and signed bank account as the customer
  // information (1020) gives them.
  static std::string IdentityFields(const Customer& c);
  // A deposit or a withdrawal (3101) and the day's transfers.
  std::string Transfer(Customer& c, const std::map<std::string, std::string>& req);
  std::string Transfers(const Customer& c) const;
  // The customer's conditional orders kept by the server (4074): added,
  // listed (by trigger state when asked) and cancelled by serial number.
  std::string ConditionOrders(const std::string& user, const std::map<std::string, std::string>& req);
  std::string CustomerInfo(const std::string& user, const std::map<std::string, std::string>& req);
  // The customer services: the seat's rights and business types (1011),
  // the change of the open business types and the signing of their legal
  // documents (1504, 1505), the operators (1013), the fund account (2031), the partner
  // institutions (2203), the points flow and their expiry (5019, 5029) and
  // the persons entitled to take delivery (G202), each for customer c.
  static bool ServesCustomer(const std::string& code);
  // What a new customer's services start with: two operators, two persons
  // entitled to take delivery, the fund account its bank account is, the
  // first partner institution bound, and the seat's first two business
  // types open with their documents signed.
  static void OpenServices(Customer& c);
  std::string CustomerService(const std::string& code, Customer& c, const std::map<std::string, std::string>& req);
  // The fee rates that apply to the customer (2001), the bank's activities
  // (7207), the goods its points may be redeemed for (7229) and a
  // redemption (7226).
  static bool ServesBenefits(const std::string& code);
  std::string Benefits(const std::string& code, Customer& c, const std::map<std::string, std::string>& req);
  // The offset of margin with stored metal: the offset products and their
  // parameters (4611), the applications with their query and revocation
  // (4610) and the offsets in force with the application for their
  // cancellation (4612); the offset with foreign currency: the goods, their
  // sub-types and currencies (3601, 3602, 1031), the pledge applications
  // (3801), their cancellations (3803) and the settlement of the currencies
  // against yuan (3201).
  static bool ServesOffsets(const std::string& code);
  // What a customer holding metal starts with: an offset in force and one
  // applied for today, each of a part of its storage.
  void OpenOffsets(Customer& c) const;
  std::string Offsets(const std::string& code, Customer& c, const std::map<std::string, std::string>& req);
  std::string ForexOffsets(const std::string& code, Customer& c, const std::map<std::string, std::string>& req);
  // The settlement of foreign currency (3201): the currencies, the bank's
  // quote, an inquiry, its confirmation and the day's flow.
  std::string ForexSettlement(Customer& c, const std::map<std::string, std::string>& req);
  // The customer's foreign currency funds as 1020 tells them (`qry_forex`):
  // the table `htm_forex_info`, a row a currency held: `f_currency_id`, the
  // amount held (`f_can_use_bal`), `f_manual_frozen` 0 and what its pledges
  // not cancelled hold (`f_pledge_bal`).
  std::string ForexFunds(const Customer& c) const;
  // One page of the customer's orders of the day (paged query "AcctEntrFlow"),
  // each row the values of the asked fields in their order.
  std::string DayOrders(const std::string& user, const std::map<std::string, std::string>& req);
  std::string DayMatches(const std::string& user, const std::map<std::string, std::string>& req);
  // The customer's deferred positions of today by the day their lots were
  // opened (paged query "AcctDeferPosiDetail").
  std::string PositionDetails(const std::string& user, const std::map<std::string, std::string>& req);
  // The history queries of positions, storage and funds: every settled day
  // in the asked range, oldest first.
  std::string PastDay(const std::string& user, const std::string& query, const std::map<std::string, std::string>& req);
  // The daily or monthly statement (6007) of a settled day or month.
  std::string Statement(const std::string& user, const std::map<std::string, std::string>& req);
  // Frees what a working order holds: its funds, its lots, its storage.
  void Release(const Order& o);
  void TryMatch(Order& o, std::vector<Push>* pushes);
  void Fill(Order& o, int lots, double price, std::vector<Push>* pushes);
  double FeeOf(const simmarket::Instrument& inst, double price, int lots) const;
  double MarginOf(const simmarket::Instrument& inst, double price, int lots) const;
  double CanUse(const Customer& c) const;
  double PositionMargin(const Customer& c) const;
  std::string QuotePush(const simmarket::Book& b) const;
  // The quote-driven market's instrument: the dealer's quote around the
  // book of the spot instrument it follows; empty without that book.
  std::string QuotedPush() const;
  // An instrument of the market or the quote-driven one; null for neither.
  const simmarket::Instrument* Inst(const std::string& id) const;
  // The dealer's quote of the quote-driven instrument; false without one.
  bool DealerQuote(double* bid, double* ask) const;
  std::string StatePush(const simmarket::Instrument& inst, const char* state);
  std::string QuotedStatePush(const char* state);
  // The customer's risk degree (four decimals) and its grade.
  void RiskDegree(const Customer& c, std::string* degree, std::string* grade) const;
  std::string RiskPush(const std::string& user, const Customer& c) const;
  std::string DeliveryPush(const simmarket::Instrument& inst, std::size_t index) const;
  // The customers long, short and watching an instrument, in percent of the
  // customers, with the long and the short side's average prices and the
  // sides' shares of the lots held. Deferred: by each customer's net
  // position. The quote-driven instrument: long the customers holding a lot
  // or more of its variety in storage, at the average price of the day's
  // purchases from the dealer; no short side.
  std::string PositionStatisticsPush(const std::string& instId) const;
  std::string OrderPush(const Order& o, const std::string& msg) const;
  std::string CancelPush(const Order& o) const;
  std::string MatchPush(const Order& o, const Match& m) const;

  // What a customer held at a settled day's close.
  struct Close {
    double balance = 0, margin = 0, canUse = 0;
    double fees = 0, in = 0, out = 0;  // the day's fees and transfers
    // Lots held and their open prices; the lots opened that day stay in
    // the today counts.
    std::map<std::string, Position> positions;
    std::map<std::string, long> storage;
  };
  struct SettledDay {
    std::map<std::string, Close> closes;   // by customer
    std::map<std::string, double> settle;  // the day's settle price by instrument
  };
  Close CloseOf(const Customer& c) const;
  static const Close* FindClose(const std::map<std::string, Close>& closes, const std::string& user);
  // The date (YYYYMMDD) of settled day k: the first is the day before the
  // exchange's first day, each later one the day a day end ended.
  std::string SettledDate(std::size_t k) const;
  // The settled day a month's statement shows, or none (-1): the month's
  // last; the month before today's shows the last one up to its end, the
  // opening close when none is.
  int SettledOfMonth(const std::string& month) const;

  ExchangeConfig cfg_;
  // The settled days, oldest first: the close the customers' opening
  // holdings come from, then one for each day end.
  std::vector<SettledDay> settled_;
  std::atomic<int> daysAhead_{0};
  // The risk notices issued, by customer: each the row 3064 lists.
  std::map<std::string, std::vector<std::string>> riskNotices_;
  int riskNoticeSeq_ = 0;
  std::vector<simmarket::Section> sections_;
  // An instrument's trading state at `minute`: continuous trading inside
  // a section; outside, a deferred instrument takes the applications of
  // its windows; resting else.
  const char* StateOf(const simmarket::Instrument& inst, int minute) const;
  std::vector<simmarket::Section> delivery_, middle_;
  std::map<std::string, std::string> told_;  // the trading state the steps last sent, by instrument
  long stateSeq_ = 0;
  simmarket::Market market_;
  std::mutex mu_;
  std::map<std::string, Customer> customers_;
  std::vector<Order> orders_;
  std::vector<Match> matches_;
  // A server conditional order: its customer and its row as the list
  // answers it (serial number first, trigger state at 15).
  struct Condition {
    std::string user;
    std::vector<std::string> row;
  };
  std::vector<Condition> conditions_;
  long orderSeq_ = 0, matchSeq_ = 0, transferSeq_ = 0;
};

}  // namespace tradesrv
