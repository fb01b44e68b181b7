#pragma once
// The customer's price warnings: each watches one price type of one
// instrument against an upper and a lower condition and tells window group
// 25 when it is met (3055) or deleted (3081). Warnings live in memory only,
// grouped by instrument, under one recursive lock. Every quote of an
// instrument checks its warnings (OnQuote), as does adding one.
#include <map>
#include <string>
#include <vector>

#include "client/business/QuoteCache.h"
#include "utility/VeltraMutex.h"

// A condition: comparison 0 unused, 1 ">=", 2 "<=", 3 "=" (never true here),
// 4 "<", 5 ">"; prices within 0.001 count as equal.
struct PriceCondition {
  int compareType = 0;
  double price = 0;
};

struct PriceWarning {
  int id = 0;
  int priceType = 0;     // the quote's price type watched
  int triggered = 0;     // the result of the last check
  int bothRequired = 0;  // 1: both conditions, 0: either one
  PriceCondition upCond;
  PriceCondition downCond;
  unsigned char remind = 0;
  InstKey instKey;
};

using PriceWarningMap = std::map<InstKey, std::vector<PriceWarning>>;

class CPriceWarningMgr {
 public:
  static CPriceWarningMgr& Instance();

  // Gives the warning the next id (written back), files it under the
  // instrument and checks it against the instrument's cached quote; 0.
  int AddWarning(PriceWarning& warning, const InstKey& key);
  // 0, and 3081 to group 25 with the id after unlocking; -1 (nothing sent)
  // for an unknown id.
  int DeleteWarning(int id);
  int SetRemind(int id, unsigned char remind);
  bool HasTriggered() const;
  void CopyWarnings(PriceWarningMap& out) const;
  // Checks the warnings of the quote's instrument; each one met now or met
  // at the check before is told to group 25 (3055, wParam the quote,
  // lParam a copy of the warning) after the scan.
  void CheckWarnings(const QuoteRecord& quote);
  // The quote road: every quote checks the warnings of its instrument.
  void OnQuote(const QuoteRecord& quote) { CheckWarnings(quote); }

 private:
  mutable CVeltraMutex m_lock;
  PriceWarningMap m_warnings;
  int m_nextId = 0;
};

bool IsConditionMet(const PriceCondition& condition, double price);
// The conditions in words: operator and price with the instrument's tick
// decimals; two conditions joined by "or" when the lower price is at most
// the upper one, else "and".
std::string GetWarningText(const PriceWarning& warning, const InstKey& key);
