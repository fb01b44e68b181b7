/*
 * Stateless checks on the values passed in: they return a fault code, a verdict or a filtered list
 * and leave showing a message to the caller. No call depends on another. Take days are turned into
 * day numbers before they are compared, so a window can run across the end of a month.
 */
#include "client/services/TakeRules.h"

#include <ctime>

namespace {
constexpr int kTakePasswordLength = 6;
constexpr long long kQueryDateSlack = 43200;

bool TakeRuleAllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Days since the epoch of an eight-digit date; false when it is none.
bool DayNumber(const std::string& text, long long& day) {
  // The digit test has to come first, since stoi throws on text that holds no number.
  if (text.size() != 8 || !TakeRuleAllDigits(text)) return false;
  std::tm tm{};
  tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(text.substr(4, 2)) - 1;
  tm.tm_mday = std::stoi(text.substr(6, 2));
  tm.tm_hour = 12;
  const int month = tm.tm_mon, mday = tm.tm_mday;
  const std::time_t t = timegm(&tm);
  // timegm rolls an impossible date forward instead of failing: 20240230 becomes March 1, and the
  // changed month gives it away.
  if (t == -1 || tm.tm_mon != month || tm.tm_mday != mday) return false;
  day = static_cast<long long>(t) / 86400;
  return true;
}
}  // namespace

TakeWeightFault CheckTakeWeightValue(int weight, double minPickup, double pickupBase) {
  const long long minimum = static_cast<long long>(minPickup);
  const long long step = static_cast<long long>(pickupBase);
  if (weight < minimum) return TakeWeightFault::kBelowMinimum;
  if (step <= 0) return TakeWeightFault::kNoStep;
  // The weight is at least the minimum here, so the remainder is not negative: with minimum 1000
  // and step 300, 1600 passes and 1700 leaves 100.
  if ((weight - minimum) % step != 0) return TakeWeightFault::kOffStep;
  return TakeWeightFault::kNone;
}

std::vector<std::string> TakeDaysInWindow(const std::vector<std::string>& days, const std::string& exchangeDate,
                                          int window) {
  std::vector<std::string> offered;
  long long first = 0;
  if (!DayNumber(exchangeDate, first)) return offered;
  for (const std::string& text : days) {
    long long day = 0;
    // A list entry that is no date is skipped without ending the search.
    if (DayNumber(text, day) && day >= first && day <= first + window) offered.push_back(text);
  }
  return offered;
}

TakePasswordFault CheckTakePasswordTexts(const std::string& password, const std::string& confirmation) {
  using F = TakePasswordFault;
  if (password.empty()) return F::kPasswordEmpty;
  if (!TakeRuleAllDigits(password)) return F::kPasswordNotDigits;
  if (confirmation.empty()) return F::kConfirmationEmpty;
  if (!TakeRuleAllDigits(confirmation)) return F::kConfirmationNotDigits;
  if (confirmation.size() != size_t(kTakePasswordLength)) return F::kConfirmationLength;
  // Only the confirmation's length was tested; equality then holds the password to six digits too.
  if (password != confirmation) return F::kDiffer;
  return F::kNone;
}

bool TakeQueryDatesValid(long long startSeconds, long long endSeconds) {
  return startSeconds - endSeconds <= kQueryDateSlack;
}
