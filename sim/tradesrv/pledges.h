// The pledge desk behind tradesrv: the pledge registrations and the gold
// lending applications with their detail lines, listed by 5034 and 5036
// and kept by 5035 and 5037 (details, add, modify, delete, apply, revoke).
// Each book starts with two entries (one to modify, one to apply). The
// applied pledges can be cancelled in part: 5104 lists them, 5105 the
// cancellations, 5106 keeps these (details, what remains, add, modify,
// delete, send, withdraw). The applied lendings' gold can be returned in
// part: 5107 lists them, 5108 the returns, 5109 keeps these (details, what
// remains, add, modify, delete, send, revoke). The desk answers in the
// answer files' text form.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

class PledgeDesk {
 public:
  // `daysAhead`: how many days the exchange's day is after the machine's
  // (its day ends); the registrations made are dated by that day.
  explicit PledgeDesk(std::function<int()> daysAhead = {});
  bool Serves(const std::string& code) const;
  // Whether the desk answers this code; when so *answer holds the answer.
  // `own`: the customer numbers of the asking customer, its customer
  // number first; the desk lists and changes only the registrations (and
  // their cancellations) that carry one of them, and a new registration
  // without a customer gets the first. Empty: every registration is the
  // asker's.
  bool Handle(const std::string& code, const std::vector<std::string>& own,
              const std::map<std::string, std::string>& req, std::string* answer);

 private:
  struct Line {
    std::string acctNo, storId, varietyId;
    long long weight = 0;
  };
  struct Registration {
    std::map<std::string, std::string> fields;  // the list row
    std::vector<Line> lines;
  };
  // What tells the two books apart: codes, keys and the list's columns.
  struct Kind {
    std::string flowCode, detailCode, table, list, localKey, noKey, statKey, flagKey, amtKey, seatKey, localPrefix,
        noPrefix;
    std::vector<std::string> columns, conditions, formKeys;
  };
  struct Book {
    Kind kind;
    std::vector<Registration> entries;
    long seq = 0;
  };

  // A cancellation of part of an applied pledge registration.
  struct Cancellation {
    std::map<std::string, std::string> fields;  // the list row
    std::vector<Line> lines;
  };

  void Seed(Book& b, const std::string& stat, long long weight);
  // The exchange's day, YYYYMMDD.
  std::string Today() const;
  bool Own(const std::map<std::string, std::string>& fields) const;
  std::string Cancellable(const std::map<std::string, std::string>& req);
  std::string Cancellations(const std::map<std::string, std::string>& req);
  std::string Cancel(const std::map<std::string, std::string>& req);
  // The returns of lent gold: the applied lendings (5107), the returns
  // (5108) and what is kept of them (5109).
  std::string ReturnableLends(const std::map<std::string, std::string>& req);
  std::string Returns(const std::map<std::string, std::string>& req);
  std::string Return(const std::map<std::string, std::string>& req);
  // What of the registration's lines its cancellations (or returns) among
  // `takers` do not take: those naming its number under `checkKey`, but a
  // revoked one ("4" under `statKey`) and `leaving` (the one being changed).
  static std::vector<Line> Untaken(const Registration& r, const std::vector<Cancellation>& takers, const char* checkKey,
                                   const char* statKey, const Cancellation* leaving);
  // A request's detail lines (number, customer, warehouse, variety, grams)
  // and the total of their grams.
  static std::vector<Line> RequestLines(const std::string& list, long long* total);
  // Whether `left` still holds the grams of every line (more than none),
  // the lines of one customer, warehouse and variety taking from the same.
  static bool Within(const std::vector<Line>& lines, std::vector<Line> left);
  std::string Flows(Book& b, const std::map<std::string, std::string>& req);
  std::string Details(Book& b, const std::map<std::string, std::string>& req);
  std::string Change(Book& b, const std::map<std::string, std::string>& req);
  Registration* Find(Book& b, const std::string& localNo);

  std::function<int()> daysAhead_;
  std::mutex mu_;
  std::vector<std::string> own_;  // the asker's numbers while a request is handled
  Book pledges_, lends_;
  std::vector<Cancellation> cancellations_;
  long cancelSeq_ = 0;
  std::vector<Cancellation> returns_;
  long returnSeq_ = 0;
};

}  // namespace tradesrv
