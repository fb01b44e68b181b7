#pragma once
// The matches already announced to the user on this trading day, so that a
// match broadcast again raises no second match notice. Works only while the
// option "LocalMatchHis" of config.ini is on; the history of the exchange
// date is kept in config_user.ini, section "LocalMatchHis", key "MatchNo",
// as a nested list: the exchange date, then the list of match keys. The
// broadcast thread asks it, and the window thread for a match whose
// broadcast overtook its order's answer: one lock guards the history.
#include <mutex>
#include <set>
#include <string>

struct MatchRecord;

class CHisMatchNo {
 public:
  static CHisMatchNo& Instance();

  // Option off: false. Otherwise true (with a log line) when the match was
  // announced before; else the match is added to the history, which is
  // saved, and the answer is false.
  bool IsHisMatchFlow(const MatchRecord& match);
  // Option on: forgets every match and saves an empty history.
  void Reset();
  // Option on: takes the saved history when it was written for the current
  // exchange date, else resets it.
  void LoadHistory();

  // The key of a match: its match number followed by its order number.
  static std::string MatchKey(const MatchRecord& match);
  size_t Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_keys.size();
  }

 private:
  // Under the lock.
  void Save() const;
  mutable std::recursive_mutex m_lock;
  std::set<std::string> m_keys;
};
