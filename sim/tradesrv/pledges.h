// The pledge desk behind tradesrv: the pledge registrations of the
// customers with their detail lines, listed by 5034 and kept by 5035
// (details, add, modify, delete, apply, revoke). It starts with two
// registrations of demo01 (one to modify, one to apply) and answers in the
// answer files' text form.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tradesrv {

class PledgeDesk {
 public:
  PledgeDesk();
  // Whether the desk answers this code; when so *answer holds the answer.
  bool Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
              std::string* answer);

 private:
  struct Line {
    std::string acctNo, storId, varietyId;
    long long weight = 0;
  };
  struct Registration {
    std::map<std::string, std::string> fields;  // the 5034 row
    std::vector<Line> lines;
  };

  std::string Flows(const std::map<std::string, std::string>& req);
  std::string Details(const std::map<std::string, std::string>& req);
  std::string Change(const std::string& user, const std::map<std::string, std::string>& req);
  Registration* Find(const std::string& localNo);

  std::mutex mu_;
  std::vector<Registration> book_;
  long seq_ = 0;
};

}  // namespace tradesrv
