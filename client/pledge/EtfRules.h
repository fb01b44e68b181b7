#pragma once
// The trade summary of the ETF trade window: from the typed weights (or the
// shares to redeem) and the fund's cash balances and grams per share, the
// total weight, the estimated shares and the estimated cash difference, with
// the summary line. Submitting recomputes it, so a total never outlives the
// inputs it came from.
#include <string>

struct EtfTradeInput {
  std::string tradeType;  // "020" subscription, "022" purchase, "024" redemption
  std::string weights[5];
  std::string shares;
  std::string cashBalances[5];  // the fund's daily cash balance per kilogram
  std::string weightOfShare;    // grams per share
};

struct EtfSummary {
  double totalWeight = 0, totalShares = 0, cashDifference = 0;
  std::string text;
  // Why the inputs cannot be submitted; empty when they can.
  std::string fault;
};

// The trade type of a redemption, which the window and the summary treat
// apart (by shares, not weights).
inline constexpr const char* kEtfRedemption = "024";

EtfSummary ComputeEtfSummary(const EtfTradeInput& input);
