#pragma once
// One pre-order: an order the client keeps and sends later, by hand, on the
// instrument's trading state, at a local time or when a price condition is
// met. Copied by value between the pre-order manager, the worker thread and
// the windows.
#include <cstdint>
#include <cstring>
#include <string>

#include "client/trade/TradeRecords.h"

// What fires a pre-order of kinds 0, 1, 2 and 6 and how its price is made;
// kind 5 uses only triggerTime.
struct PreOrderTrigger {
  int triggerBasis = 0;  // price-type code compared (24 ask, 25 bid for kind 6)
  double triggerPrice = 0;
  int comparison = 0;      // 1 >=, 2 <=, 3 =, 4 <, 5 >
  int orderPriceType = 0;  // kinds 1 and 2: 1 last, 2 and 3 the book sides
  unsigned char positionIsLong = 0;
  char matchNoText[131];  // kinds 1 and 2: the opening match number
  int slippageTicks = 0;
  double basePrice = 0;
  double stopLossPrice = 0;
  double dynamicPrice = 0;
  std::int64_t triggerTime = 0;  // kind 5: seconds since 1970

  PreOrderTrigger() { std::memset(matchNoText, 0, sizeof matchNoText); }
};

struct PreOrderInfo {
  int id = 0;
  OrderParam order;
  int kind = 7;   // 0 condition, 1 stop loss, 2 take profit, 3 manual, 4 automatic, 5 timed, 6 ask/bid condition
  int state = 0;  // 0 waiting, 1 sent, 2 send failed, 3 sending, 4 frozen, 5 revoked
  std::string createText;
  unsigned char serverFlag = 0;  // a server conditional order, never saved locally
  PreOrderTrigger trigger;
};
