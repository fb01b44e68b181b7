// The order and quote records as the panels rely on them: prices by
// price-type code, the change and its rate, the quote time, key comparisons,
// the sign of a price, and copies of orders and pre-orders.
#include <gtest/gtest.h>

#include <cstring>

#include "client/trade/PreOrderInfo.h"
#include "client/business/QuoteCache.h"
#include "client/trade/BroadcastRecords.h"

TEST(Records, PriceByTypeCoversEveryCodeAndNothingElse) {
  QuoteRecord quote;
  EXPECT_EQ(quote.key.marketKind, 1);
  for (int code = -1; code <= 26; ++code)
    EXPECT_DOUBLE_EQ(quote.GetPriceByType(code), 0) << code;  // a new record is all zero
  // Each field its own value: open, last, the ten levels of both sides,
  // the previous settlement and close.
  quote.SetField(QuoteRecord::kOpen, 100);
  quote.SetField(QuoteRecord::kLast, 101);
  quote.SetField(QuoteRecord::kLastSettle, 112);
  quote.SetField(QuoteRecord::kLastClose, 113);
  // Price and lot alternate, so a level is two fields further on. Levels 6 to 10 do not follow
  // level 5 but have blocks of their own, bids from field 39 and asks from 49.
  for (int level = 0; level < 5; ++level) {
    quote.SetField(QuoteRecord::kBid1 + 2 * level, 200 + level);
    // A bid lot of 1 differs from all the prices, so a code that read the lot beside its price
    // would be noticed.
    quote.SetField(QuoteRecord::kBid1 + 2 * level + 1, 1);  // lots
    quote.SetField(QuoteRecord::kAsk1 + 2 * level, 300 + level);
    quote.SetField(39 + 2 * level, 205 + level);  // bid levels 6 to 10
    quote.SetField(49 + 2 * level, 305 + level);  // ask levels 6 to 10
  }
  // From 2 to 11 even codes are bids and odd ones asks of levels 1 to 5; 12 and 13 are the
  // settlement and the close; 14 to 23 go on with levels 6 to 10. Code 16, for example, is bid
  // level 7, field 41, value 206. Codes outside 0 to 23 give 0.
  const struct {
    int code;
    double price;
  } cases[] = {
      {0, 100},  {1, 101},  {2, 200},  {3, 300},  {4, 201},  {5, 301},  {6, 202},  {7, 302},  {8, 203},  {9, 303},
      {10, 204}, {11, 304}, {12, 112}, {13, 113}, {14, 205}, {15, 305}, {16, 206}, {17, 306}, {18, 207}, {19, 307},
      {20, 208}, {21, 308}, {22, 209}, {23, 309}, {24, 0},   {25, 0},   {26, 0},   {-1, 0},   {99, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(quote.GetPriceByType(c.code), c.price) << c.code;
}

TEST(Records, ChangeAndRateAgainstTheReferencePrice) {
  // The reference is the settlement, or the close when the settlement is below 1, as 0.9 is. With
  // 9.0 against 10.0 the change is -1.0 and the rate -10 percent; the close of 20.0 plays no part.
  // Without a reference the change is the last price itself, but the rate stays 0 because there is
  // nothing to divide by.
  const struct {
    double last, lastSettle, lastClose, change, rate;
  } cases[] = {
      {0.5, 10, 10, 0, 0},                                          // a last price below 1: nothing
      {10.5, 0, 10.0, 0.5, 5.0},                                    // no settlement: the close
      {10.5, 0.9, 10.0, 0.5, 5.0}, {9.0, 10.0, 20.0, -1.0, -10.0},  // the settlement goes first
      {10.0, 0, 0, 10.0, 0},                                        // no reference at all: no rate
  };
  for (const auto& c : cases) {
    QuoteRecord quote;
    quote.SetField(QuoteRecord::kLast, c.last);
    quote.SetField(QuoteRecord::kLastSettle, c.lastSettle);
    quote.SetField(QuoteRecord::kLastClose, c.lastClose);
    CQuoteCache::CalcUpDown(quote);
    // Differences and quotients of doubles are compared with a small tolerance, not for equality.
    EXPECT_NEAR(quote.upDown, c.change, 1e-9) << c.last;
    EXPECT_NEAR(quote.upDownRate, c.rate, 1e-9) << c.last;
  }
}

TEST(Records, QuoteTimeNeedsThreeParts) {
  // The parts are joined as hour * 10000 + minute * 100 + second, so 9, 30 and 5 give 93005 with
  // or without leading zeros.
  const struct {
    const char* text;
    double time;
  } cases[] = {
      {"09:30:05", 93005}, {"9:30:5", 93005}, {"23:59:59", 235959},
      {"09:30", 11},       {"", 11},          {"1:2:3:4", 11},  // not three parts: unchanged
  };
  for (const auto& c : cases) {
    QuoteRecord quote;
    // A start value of 11 can be told from a time of 0, so a text that is refused is seen to leave
    // the field alone.
    quote.SetField(QuoteRecord::kQuoteTime, 11);
    CQuoteCache::ParseQuoteTime(quote, c.text);
    EXPECT_DOUBLE_EQ(quote.GetField(QuoteRecord::kQuoteTime), c.time) << c.text;
  }
}

TEST(Records, KeysCompareByIdAndTableAndSignsHaveATolerance) {
  EXPECT_EQ(InstKey().marketKind, 1);
  EXPECT_EQ(InstKey("Au(T+D)").marketKind, 1);
  EXPECT_FALSE(InstKey("Au(T+D)") != InstKey("Au(T+D)"));
  // The same id with another market kind is a different key.
  EXPECT_TRUE(InstKey("Au(T+D)") != InstKey("Au(T+D)", 0));
  EXPECT_TRUE(InstKey("Au(T+D)") != InstKey("AU(T+D)"));  // exact bytes
  // The limit itself still counts as zero: 0.000001 has sign 0 and 0.0000011 has sign 1, and the
  // same holds below zero.
  const struct {
    double value;
    int sign;
  } signs[] = {{0, 0}, {0.000001, 0}, {-0.000001, 0}, {0.0000011, 1}, {-0.0000011, -1}, {2.5, 1}, {-3, -1}};
  for (const auto& s : signs) EXPECT_EQ(DoubleSign(s.value), s.sign) << s.value;
}

TEST(Records, OrderDefaultsAndCopiesKeepEveryMember) {
  OrderParam order;
  EXPECT_TRUE(order.key.instId.empty());
  EXPECT_EQ(order.key.marketKind, 1);
  EXPECT_EQ(order.tradeType.bs, 0);
  EXPECT_EQ(order.tradeType.kind, 0);
  EXPECT_EQ(order.amount, 0);
  EXPECT_TRUE(order.orderCmd.empty());

  order.key = InstKey("Ag(T+D)");
  // The side comes first and the kind second: 2 sells and 4 closes.
  order.tradeType.Set(2, 4);
  order.price = 5123.5;
  order.amount = 7;
  order.price2 = 1.234;
  order.preOrderId = "12";
  order.text = "x";
  order.orderCmd = "3";
  OrderRecord record;
  // Assigning through the base reference fills the order part of the record and leaves the
  // record's own members alone. The next line copies that part out again, so the values pass
  // through both directions.
  static_cast<OrderParam&>(record) = order;
  const OrderParam copy = record;
  EXPECT_EQ(copy.key, order.key);
  EXPECT_EQ(copy.tradeType, order.tradeType);
  EXPECT_DOUBLE_EQ(copy.price, order.price);
  EXPECT_EQ(copy.amount, 7);
  EXPECT_DOUBLE_EQ(copy.price2, 1.234);
  EXPECT_EQ(copy.preOrderId, "12");
  EXPECT_EQ(copy.text, "x");
  EXPECT_EQ(copy.orderCmd, "3");

  // A new pre-order starts with kind 7 and not 0, so code that leaves the kind unset gets this
  // value.
  PreOrderInfo pre;
  EXPECT_EQ(pre.kind, 7);
  EXPECT_EQ(pre.state, 0);
  pre.order = order;
  pre.trigger.triggerBasis = 3;
  pre.trigger.triggerPrice = 0.1 + 0.2;  // not exactly 0.3: copied bit for bit
  pre.trigger.comparison = 4;
  pre.trigger.positionIsLong = 1;
  pre.trigger.slippageTicks = -2;
  pre.trigger.basePrice = 1.0 / 3;
  pre.trigger.stopLossPrice = 2.0 / 3;
  pre.trigger.dynamicPrice = 4.0 / 7;
  // The field must have room for the ten characters and the closing null, as strcpy does not
  // check.
  std::strcpy(pre.trigger.matchNoText, "HSPL001234");
  const PreOrderInfo copied = pre;
  const PreOrderTrigger& a = copied.trigger;
  const PreOrderTrigger& b = pre.trigger;
  EXPECT_EQ(a.triggerBasis, 3);
  EXPECT_EQ(a.comparison, 4);
  EXPECT_EQ(a.positionIsLong, 1);
  EXPECT_EQ(a.slippageTicks, -2);
  EXPECT_STREQ(a.matchNoText, "HSPL001234");
  // EXPECT_DOUBLE_EQ would accept values a few units apart in the last place, so the bytes are
  // compared. The fractions assigned above have no exact binary form, which would expose a copy
  // made through text or a narrower type.
  for (const auto member : {&PreOrderTrigger::triggerPrice, &PreOrderTrigger::basePrice,
                            &PreOrderTrigger::stopLossPrice, &PreOrderTrigger::dynamicPrice})
    EXPECT_EQ(std::memcmp(&(a.*member), &(b.*member), sizeof(double)), 0);
  EXPECT_EQ(copied.order.tradeType, order.tradeType);
}
