#include "client/trade/TradeRecords.h"

int DoubleSign(double value) {
  if (value > 0.000001) return 1;
  if (value < -0.000001) return -1;
  return 0;
}

int TradeType::GetMarketIndex() const {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 0:
      return 7;
    default:
      return 1;
  }
}

bool TradeType::IsLongPosition() const {
  const int market = GetMarketIndex();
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
