/*
 * Turns the trade codes of small value records into a market index, a position side and a usable
 * price, with 0.000001 as the zero tolerance.
 */
#include "client/trade/TradeRecords.h"

#include "client/trade/TradeCodes.h"

int DoubleSign(double value) {
  if (value > 0.000001) return 1;
  if (value < -0.000001) return -1;
  return 0;
}

int TradeType::GetMarketIndex() const {
  // The market of a trade kind, except that kind 10 counts as deferred here.
  return kind == 10 ? 1 : TradeKindToMarketIndex(kind);
}

bool TradeType::IsLongPosition() const {
  const int market = GetMarketIndex();
  // A sell of kind 4 gives true here, a sell of kind 3 false.
  if (market == 1) return kind == 3 ? bs == 1 : bs != 1;
  if (market == 2) return bs == 1;
  return false;
}

void PosiEntry::Reset() {
  unitFactor = -1.0;
  lastPrice = 0;
  longSide.key = key;
  longSide.isLong = 1;
  shortSide.key = key;
  shortSide.isLong = 0;
}

double InstPriceRecord::GetPrice() const { return DoubleSign(prices[10]) != 0 ? prices[10] : prices[1]; }
