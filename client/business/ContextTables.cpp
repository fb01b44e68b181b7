// The application context's answers from the instrument table, the system
// parameters and the quote cache: members of the context that the business
// data folder compiles.
#include <cmath>
#include <cstdlib>

#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/foundation/AppContext.h"

// Appends to the caller's list without clearing it, and keeps only the instrument id of each
// candidate key.
void CAppContext::MergeInstLists(std::vector<std::string>& out, int market, int kind, const std::string& filter) {
  std::vector<InstKey> keys;
  FindInstCandidates(keys, market, kind, filter);
  for (const InstKey& key : keys) out.push_back(key.instId);
}

void CAppContext::FindInstCandidates(std::vector<InstKey>& out, int market, int kind, const std::string& typed) {
  std::vector<InstKey> keys;
  CInstListMgr::Instance().FindInsts(keys, kind, typed);
  CInstMgr::Instance().GetInstIds(keys, market, kind, typed);
  // Both sources can offer the same instrument, so duplicates are removed from the local list.
  // Entries already in the caller's list are not compared, so repeated calls can add an instrument
  // again.
  RemoveDuplicates(keys);
  out.insert(out.end(), keys.begin(), keys.end());
}

double CAppContext::CalcDeferDeliveryTestPrice(const std::string& instId) {
  CSystemParamMgr& params = CSystemParamMgr::Instance();
  const std::string base = params.GetParamValue("DeferDeliveryTestPriceBasePrice", "lastSettle", 0);
  const double rate = atof(params.GetParamValue("DeferDeliveryTestPriceUpRate", "0.07", 0).c_str());
  QuoteRecord quote;
  quote.key = InstKey(instId);
  CQuoteCache::Instance().FindQuote(quote);
  double price;
  if (base == "average") price = quote.GetField(QuoteRecord::kAverage);
  else if (base == "lastClose") price = quote.GetField(QuoteRecord::kLastClose);
  else price = quote.GetField(QuoteRecord::kLastSettle);
  // A zero base price means no such price yet, and the last close stands in. With a last
  // settlement of 500 and a rate of 0.07 the result is 1.07 * 500 = 535.
  if (std::fabs(price) <= 1e-6) price = quote.GetField(QuoteRecord::kLastClose);
  return (1 + rate) * price;
}

// The average price is preferred once there is one; until then the estimate of
// CalcDeferDeliveryTestPrice is used.
double CAppContext::GetDeferDeliveryPrice(const std::string& instId) {
  QuoteRecord quote;
  quote.key = InstKey(instId);
  CQuoteCache::Instance().FindQuote(quote);
  const double average = quote.GetField(QuoteRecord::kAverage);
  return std::fabs(average) <= 1e-6 ? CalcDeferDeliveryTestPrice(instId) : average;
}
