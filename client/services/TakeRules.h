#pragma once
// The rules of a take-delivery application: the weight against the
// variety's minimum and step, the take days offered, the delivery password
// and the query's date order.
#include <string>
#include <vector>

enum class TakeWeightFault { kNone, kBelowMinimum, kOffStep, kNoStep };
// The weight must be the minimum plus a whole number of steps; a step that
// truncates to 0 or less is refused before anything is divided.
TakeWeightFault CheckTakeWeightValue(int weight, double minPickup, double pickupBase);

// The days of the list, in list order, from the exchange date to `window`
// days after it (both included); nothing when the exchange date is no date.
std::vector<std::string> TakeDaysInWindow(const std::vector<std::string>& days, const std::string& exchangeDate,
                                          int window);

enum class TakePasswordFault {
  kNone,
  kPasswordEmpty,
  kPasswordNotDigits,
  kConfirmationEmpty,
  kConfirmationNotDigits,
  kConfirmationLength,
  kDiffer
};
TakePasswordFault CheckTakePasswordTexts(const std::string& password, const std::string& confirmation);

// The start may lie at most 12 hours after the end (dates as "%Y%m%d"
// plus the time of day in seconds).
bool TakeQueryDatesValid(long long startSeconds, long long endSeconds);
