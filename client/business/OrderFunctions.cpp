#include "client/business/OrderFunctions.h"

#include <cmath>

#include "client/business/FareAmounts.h"
#include "client/business/InstMgr.h"

namespace {
bool IsZeroPrice(double v) { return std::fabs(v) <= 0.000001; }
}  // namespace

double QuoteRecord::GetPriceByType(int code) const {
  // Price-type codes 2 to 11 are the bid and ask of levels 1 to 5, 14 to 23
  // those of levels 6 to 10; a level's bid price comes before its lots, and
  // the ask side of levels 1 to 5 follows theirs by ten fields.
  constexpr int kLevel6Bid = 39;
  constexpr int kLevel6Ask = 49;
  if (code >= 2 && code <= 11) {
    const int level = (code - 2) / 2;
    return fields[(code % 2 == 0 ? kBid1 : kAsk1) + 2 * level];
  }
  if (code >= 14 && code <= 23) {
    const int level = (code - 14) / 2;
    return fields[(code % 2 == 0 ? kLevel6Bid : kLevel6Ask) + 2 * level];
  }
  switch (code) {
    case 0:
      return fields[kOpen];
    case 1:
      return fields[kLast];
    case 12:
      return fields[kLastSettle];
    case 13:
      return fields[kLastClose];
    default:
      return 0;
  }
}

int GetDefaultOrderPrice(double& price, const QuoteRecord& quote, int bs) {
  price = quote.GetPriceByType(bs == 2 ? 2 : 3);
  if (!IsZeroPrice(price)) return 0;
  price = quote.GetPriceByType(1);
  if (!IsZeroPrice(price)) return 0;
  const int kind = CInstMgr::Instance().GetInstKind(quote.key);
  if (kind == 1) price = quote.GetPriceByType(12);
  else if (kind == 0) price = quote.GetPriceByType(13);
  else return 0;
  return IsZeroPrice(price) ? -1 : 0;
}

double FareAmounts::GetTotal() const { return (part1[0] + part1[1]) + (part2[0] + part2[1]) + (part3[0] + part3[1]); }

double GetDefaultOrderPriceValue(const QuoteRecord& quote, int bs) {
  double price = 0;
  GetDefaultOrderPrice(price, quote, bs);
  return price;
}

bool IsEmptyValueItem(const InstKey& key) { return key.instId.empty() || key.marketKind == 0; }
