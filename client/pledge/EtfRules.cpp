#include "client/pledge/EtfRules.h"

#include <cstdlib>

#include "client/trade/TradeRecords.h"
#include "client/foundation/Formatting.h"

namespace {
constexpr const char* kPurchase = "022";
}  // namespace

EtfSummary ComputeEtfSummary(const EtfTradeInput& input) {
  EtfSummary summary;
  double cash[5];
  for (int i = 0; i < 5; ++i) cash[i] = std::atof(input.cashBalances[i].c_str());
  const double perShare = std::atof(input.weightOfShare.c_str());
  // Without grams per share no estimate is finite.
  const bool perShareValid = perShare > 0;
  if (input.tradeType == kEtfRedemption) {
    double lowest = cash[0];
    for (int i = 1; i < 5; ++i)
      if (cash[i] < 0 && cash[i] < lowest) lowest = cash[i];
    const double shares = std::atof(input.shares.c_str());
    const double weight = perShareValid ? perShare * shares : 0;
    double difference = lowest * weight / 1000;
    if (DoubleSign(difference) > 0) difference = 0;
    summary.totalShares = shares;
    summary.totalWeight = weight;
    summary.cashDifference = difference;
    summary.text = "赎回总份额为: " + input.shares + ", 预估总重量为: " + FormatAmount(weight, 2) +
                   "克, 预估现金差额为: " + FormatAmount(difference, 2) + "元";
    if (!perShareValid) summary.fault = "基金每份重量无效，不能交易！";
    else if (shares <= 0) summary.fault = "请输入有效赎回份额";
    return summary;
  }
  double weight = 0, difference = 0;
  for (int i = 0; i < 5; ++i) {
    const double w = std::atof(input.weights[i].c_str());
    if (w <= 0) continue;
    weight += w;
    difference += w / 1000 * cash[i];
  }
  if (input.tradeType == kPurchase) {
    if (DoubleSign(difference) < 0) difference = 0;
  } else {
    difference = 0;
  }
  const double shares = weight > 0 && perShareValid ? weight / perShare : 0;
  summary.totalWeight = weight;
  summary.totalShares = shares;
  summary.cashDifference = difference;
  summary.text = "购买总重量为: " + FormatAmount(weight, 2) + "克, 预估总份额为: " + FormatAmount(shares, 2) +
                 ", 预估现金差额为: " + FormatAmount(difference, 2) + "元";
  if (!perShareValid) summary.fault = "基金每份重量无效，不能交易！";
  else if (weight <= 0) summary.fault = "请输入有效重量";
  return summary;
}
