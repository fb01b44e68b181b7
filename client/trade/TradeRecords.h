#pragma once
// Small value records shared by the order, broadcast, quote and position
// logic: the instrument key, the trade type, the order parameters and the
// records of the customer position cache.
#include <string>

// 1 above 0.000001, -1 below -0.000001, 0 in between.
int DoubleSign(double value);

// Instrument id and market kind (1 when built from an id alone).
struct InstKey {
  std::string instId;
  int marketKind = 1;

  InstKey() = default;
  explicit InstKey(const std::string& id, int kind = 1) : instId(id), marketKind(kind) {}
  bool IsEmpty() const { return instId.empty() || marketKind == 0; }
  bool operator==(const InstKey& o) const { return instId == o.instId && marketKind == o.marketKind; }
  bool operator!=(const InstKey& o) const { return !(*this == o); }
  bool operator<(const InstKey& o) const { return instId != o.instId ? instId < o.instId : marketKind < o.marketKind; }
};

// Direction (1 buy, 2 sell, 0 none) and trade kind (0..10) of an order.
struct TradeType {
  int bs = 0;
  int kind = 0;

  void Set(int direction, int tradeKind) {
    bs = direction;
    kind = tradeKind;
  }
  bool HasSide() const { return bs != 0; }
  bool IsKind8() const { return kind == 8; }
  bool IsKind9() const { return kind == 9; }
  bool IsKind3To7() const { return kind >= 3 && kind <= 7; }
  // 0 spot (kind 1), 2 forward (kind 2), 7 none (kind 0), 1 deferred for
  // every other kind, kind 10 included.
  int GetMarketIndex() const;
  // Whether the order concerns the long side of a position.
  bool IsLongPosition() const;
  bool operator==(const TradeType& o) const { return bs == o.bs && kind == o.kind; }
  bool operator!=(const TradeType& o) const { return !(*this == o); }
};

// The order parameters, also the head of the order and match records.
struct OrderParam {
  InstKey key;
  TradeType tradeType;
  double price = 0;
  int amount = 0;
  double price2 = 0;
  std::string preOrderId;
  std::string text;
  std::string orderCmd;  // order instruction code
};

// One direction of a position.
struct PosiSide {
  InstKey key;
  unsigned char isLong = 0;
  int counts[4] = {0, 0, 0, 0};
  double prices[4] = {0, 0, 0, 0};
};

// One instrument of the customer position cache.
struct PosiEntry {
  InstKey key;
  PosiSide longSide;
  PosiSide shortSide;
  double unitFactor = -1.0;
  double lastPrice = 0;

  PosiEntry() { Reset(); }
  explicit PosiEntry(const InstKey& k) : key(k) { Reset(); }
  void Reset();
};

// One variety of the customer's storage: counts 1 current, 2 usable,
// 6 in sell orders, 8 frozen for offsets.
struct StorageEntry {
  InstKey key;
  int counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Frozen amounts of one product group.
struct FrozenEntry {
  double m_long_froz = 0;
  double b_long_froz = 0;
  double m_short_froz = 0;
  double b_short_froz = 0;
};

struct InstPriceRecord {
  InstKey key;
  int counts[4] = {0, 0, 0, 0};
  std::string text;
  double prices[17] = {};

  // The eleventh price when it is not zero, else the second.
  double GetPrice() const;
};

struct FundSummary {
  double values[10] = {};  // 2 usable balance, 8 available offset quota

  double GetCanUseWithOffsetQuota() const { return values[1] + values[7]; }
};
