// Small members of other classes of the client that many places rely on.
#include <string>

#include "client/business/FareAmounts.h"
#include "client/business/OrderFunctions.h"
#include "client/trade/ActionPara.h"

// The brackets fix the order of the floating-point additions, so regrouping can change the last
// digits.
double FareAmounts::GetTotal() const { return (part1[0] + part1[1]) + (part2[0] + part2[1]) + (part3[0] + part3[1]); }

std::string ActionPara::GetFlag(const std::string& key) const {
  // find is used because operator[] would insert missing keys and is not allowed on a const map.
  auto it = flags.find(key);
  return it == flags.end() ? std::string() : it->second;
}

void ActionPara::SetFlag(const std::string& key, const std::string& value) { flags[key] = value; }

double GetDefaultOrderPriceValue(const QuoteRecord& quote, int bs) {
  // Stays 0 if the call below sets no price.
  double price = 0;
  GetDefaultOrderPrice(price, quote, bs);
  return price;
}

// Either missing half makes the key empty.
bool IsEmptyValueItem(const InstKey& key) { return key.instId.empty() || key.marketKind == 0; }
