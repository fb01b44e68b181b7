/*
 * Turns prices, weights and orders into text and proposes a default order for an instrument. Price
 * texts run through one chain: GetInstTick finds the tick, its decimal count sets the rounding,
 * and FormatInstPrice produces the grouped text the order descriptions build on. FillDefaultOrder
 * picks storage or positions by instrument kind, sets trade type and amount from the usable
 * counts, and then takes a price from the cached quote. No state is kept here; instruments,
 * positions, quotes and language texts are read from shared managers at each call.
 */
#include "client/business/PriceText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "client/foundation/AmountText.h"
#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/NameLookup.h"
#include "client/business/OrderFunctions.h"
#include "client/business/QuoteCache.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"

// Instruments missing from the table all end up with the same key, an empty code with market 1.
InstKey GetVarietyKeyOfInst(const std::string& instId) {
  const InstInfo* info = CInstMgr::Instance().FindInst(InstKey(instId));
  return InstKey(info ? CVarietyMgr::GetVarietyName(info->varietyId) : std::string(), 1);
}

namespace {

constexpr double kFallbackTick = 0.01;
constexpr double kPriceZeroTolerance = 0.000001;

// Declared apart from its definition because GCC does not accept the attribute on a definition;
// with it the compiler checks the arguments against the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf writes at most 511 bytes and a terminator, so a longer text is cut rather than
  // overrunning the buffer.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Trade kinds 8 and 9 and the market instructions carry no price of their
// own; instruction "3" is shown with its price all the same.
bool ShowsNoPrice(const OrderParam& order) {
  // Has to come first: instruction "3" overrides the trade kinds as well as the market test.
  if (order.orderCmd == "3") return false;
  return order.tradeType.IsKind8() || order.tradeType.IsKind9() || IsMarketOrderType(order.orderCmd);
}

std::string ExchangeCodeName(const TradeType& tradeType) {
  return CCodeTableMgr::GetCodeName("exch_code", GetOrderCode(tradeType));
}

std::string CustomOr(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

}  // namespace

double GetInstTick(const std::string& instId) {
  double tick = kFallbackTick;
  // Sets the fallback again on a miss, so the result does not depend on what GetTick left in tick.
  if (!CInstMgr::Instance().GetTick(instId, tick)) tick = kFallbackTick;
  return tick;
}

std::string FormatInstPrice(double value, const std::string& instId) {
  return FormatRoundedAmount(value, GetDecimalCount(GetInstTick(instId)));
}

std::string FormatInstPricePlain(double value, const std::string& instId) {
  return RemoveChar(FormatInstPrice(value, instId), ',');
}

std::string FormatPriceText(const std::string& text, const std::string& instId) {
  if (text.empty()) return text;
  // Normalising works in place, hence the copy. strtod yields 0 for a text that does not start
  // with a number, which then shows as a zero price.
  std::string normal = text;
  NormalizeNumberText(normal);
  return FormatInstPrice(std::strtod(normal.c_str(), nullptr), instId);
}

std::string FormatOrderPrice(const OrderParam& order) {
  return ShowsNoPrice(order) ? "--" : FormatInstPrice(order.price, order.key.instId);
}

bool IsZeroPrice(double value) { return std::fabs(value) <= kPriceZeroTolerance; }

// Uses no fallback tick, unlike GetInstTick. With tick 0.01, a price of 10.00 and -3 ticks give
// 9.97; the result is not rounded to the tick.
double AddTicksToPrice(double price, int ticks, const std::string& instId) {
  double tick = 0;
  if (!CInstMgr::Instance().GetTick(instId, tick)) return price;
  return price + ticks * tick;
}

// 1500 grams become "1.500000" and then "1.5".
std::string FormatGramsAsKg(double grams) { return FormatNumberText(Printf("%f", grams / 1000), false, 0, 3); }

int GetLotsFromWeight(double weight, const std::string& instId) {
  double unit = 0;
  if (!CInstMgr::Instance().GetMeasureUnit(instId, unit)) return 0;
  const long long rounded = std::llround(unit);
  // Keeps the division below from dividing by zero when a unit under 0.5 rounds down. The weight
  // loses its fraction first: 2999.9 at unit 1000 is 2999 / 1000, so 2 lots.
  if (rounded == 0) return 0;
  return static_cast<int>(static_cast<long long>(weight) / rounded);
}

namespace {

constexpr int kSpotMarketKind = 0;
constexpr int kDeferredMarketKind = 1;
constexpr int kForwardMarketKind = 2;
// The usable amounts: the second count of a storage entry, the fourth of a
// position side.
constexpr int kUsableStorageCount = 1;
constexpr int kUsableSideCount = 3;

// Usable storage is a weight and has to be turned into lots: 2500 at unit 1000 sets type (2, 1)
// with 2 lots. Zero lots become an amount of 1, which also covers an instrument without storage,
// set to (1, 1).
void FillFromStorage(OrderParam& order) {
  const auto storage = CCustPosiCache::Instance().CopyStorageMap();
  const auto it = storage.find(order.key.instId);
  const int usable = it == storage.end() ? 0 : it->second.counts[kUsableStorageCount];
  order.tradeType.Set(usable >= 1 ? 2 : 1, 1);
  const int lots = GetLotsFromWeight(usable, order.key.instId);
  order.amount = lots == 0 ? 1 : lots;
}

// The long side wins when both sides are usable: long 3 and short 5 give (2, 4) with amount 3,
// short 5 alone gives (1, 4) with 5. With neither usable, or no entry, it is (1, 3) with 1. Counts
// are taken as lots without conversion.
void FillFromPositions(OrderParam& order, bool forward) {
  const auto positions =
      forward ? CCustPosiCache::Instance().CopyForwardPosiMap() : CCustPosiCache::Instance().CopyPosiMap();
  const auto it = positions.find(order.key);
  if (it == positions.end()) {
    order.tradeType.Set(1, 3);
    order.amount = 1;
    return;
  }
  const int usableLong = it->second.longSide.counts[kUsableSideCount];
  const int usableShort = it->second.shortSide.counts[kUsableSideCount];
  if (usableLong >= 1) {
    order.tradeType.Set(2, 4);
    order.amount = usableLong;
  } else if (usableShort < 1) {
    order.tradeType.Set(1, 3);
    order.amount = 1;
  } else {
    order.tradeType.Set(1, 4);
    order.amount = usableShort;
  }
}

}  // namespace

bool FillDefaultOrder(OrderParam& order) {
  double tick = 0;
  // The tick value itself is not used; the call only tests that the table holds the instrument.
  // The order is still unchanged when this returns false.
  if (order.key.IsEmpty() || !CInstMgr::Instance().GetTick(order.key.instId, tick)) return false;
  switch (CInstMgr::Instance().GetInstKind(order.key.instId)) {
    case kSpotMarketKind:
      FillFromStorage(order);
      break;
    case kDeferredMarketKind:
      FillFromPositions(order, false);
      break;
    case kForwardMarketKind:
      FillFromPositions(order, true);
      break;
    // Any other kind keeps the caller's trade type and amount but can still get a price below.
    default:
      break;
  }
  QuoteRecord quote;
  quote.key = order.key;
  // Must follow the switch, because the price depends on the direction chosen there. Without a
  // cached quote the price stays as it was and the result is still true.
  if (CQuoteCache::Instance().FindQuote(quote)) GetDefaultOrderPrice(order.price, quote, order.tradeType.bs);
  return true;
}

std::string FormatOrderSummary(const OrderParam& order) {
  const std::string head =
      Printf("下单: %s %s %d手", order.key.instId.c_str(), ExchangeCodeName(order.tradeType).c_str(), order.amount);
  const bool noPrice = order.tradeType.IsKind8() || order.tradeType.IsKind9() || IsMarketOrderType(order.orderCmd);
  // An order without a price drops the whole price part instead of showing "--".
  return noPrice ? head : head + " 价格: " + FormatInstPrice(order.price, order.key.instId);
}

std::string FormatOrderConfirm(const OrderParam& order) {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  // The c_str() pointers belong to temporaries that live until the full expression ends, so they
  // stay valid throughout the Printf call.
  return Printf("%s：%s \r\n%s：%s \r\n%s：%s \r\n%s：%d \r\n", CustomOr(texts.Custom.Inst, "合约代码").c_str(),
                order.key.instId.c_str(), CustomOr(texts.Custom.TradeType, "交易方式").c_str(),
                GetTradeTypeName(order.tradeType).c_str(), CustomOr(texts.Custom.Price, "价格").c_str(),
                FormatOrderPrice(order).c_str(), texts.GetTipsText("Amount", "手数").c_str(), order.amount);
}

std::string FormatOrderLine(const OrderParam& order) {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  return Printf("%s%s%s %s %d%s", order.key.instId.c_str(), texts.GetTipsText("Useprice", "以价格").c_str(),
                FormatInstPrice(order.price, order.key.instId).c_str(), ExchangeCodeName(order.tradeType).c_str(),
                order.amount, texts.GetTipsText("Amounts", "手").c_str());
}

// At 09:30:15 the seconds are 32400 + 1800 + 15 = 34215, so "A" becomes "A342150". The same text
// within the same second gives the same result.
std::string MakeTimeSerial(const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long long seconds = local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec;
  return text + std::to_string(seconds * 10);
}
