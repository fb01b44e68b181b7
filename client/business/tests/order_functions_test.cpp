// The shared order functions: the default order price of a quote and the
// empty-instrument test.
#include <gtest/gtest.h>

#include "client/business/InstMgr.h"
#include "client/business/OrderFunctions.h"
#include "support.h"

namespace {

TEST(OrderFunctions, DefaultOrderPriceFallsBackByMarketKind) {
  // Market ids "02" deferred (kind 1), "00" spot (kind 0), "05" kind 5.
  CInstMgr::Instance().LoadFromList(
      businesstest::ParseList("DEF｜延期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜∧"
                              "SPOT｜现货｜1｜Au｜0.01｜1｜1｜1｜克｜1｜00｜∧"
                              "OTHER｜其他｜1｜Au｜0.01｜1｜1｜1｜克｜1｜05｜∧"));
  struct Case {
    const char* inst;
    int bs;
    double bid, ask, last, settle, close;
    int result;
    double price;
  } cases[] = {
      {"DEF", 1, 300.1, 300.2, 300.5, 299, 298, 0, 300.2},  // buy takes the ask
      {"DEF", 2, 300.1, 300.2, 300.5, 299, 298, 0, 300.1},  // sell takes the bid
      {"DEF", 0, 300.1, 300.2, 300.5, 299, 298, 0, 300.2},  // no side: as a buy
      {"DEF", 1, 300.1, 0, 300.5, 299, 298, 0, 300.5},      // zero ask: the last
      {"DEF", 1, 0, 0, 0, 299, 298, 0, 299},                // kind 1: previous settlement
      {"SPOT", 2, 0, 0, 0, 299, 298, 0, 298},               // kind 0: previous close
      {"DEF", 1, 0, 0, 0, 0, 298, -1, 0},
      {"SPOT", 1, 0, 0, 0, 299, 0, -1, 0},
      {"OTHER", 1, 0, 0, 0, 299, 298, 0, 0},        // other kinds stop at the last
      {"UNKNOWN", 1, 0, 0, 0, 299, 298, 0, 0},      // not in the table: kind 7
      {"DEF", 1, 0, 0.0000005, 0, 299, 0, 0, 299},  // within 1e-6 counts as zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inst) + " bs " + std::to_string(c.bs));
    QuoteRecord q;
    q.key = InstKey(c.inst);
    q.SetField(QuoteRecord::kBid1, c.bid);
    q.SetField(QuoteRecord::kAsk1, c.ask);
    q.SetField(QuoteRecord::kLast, c.last);
    q.SetField(QuoteRecord::kLastSettle, c.settle);
    q.SetField(QuoteRecord::kLastClose, c.close);
    double price = -7;
    EXPECT_EQ(GetDefaultOrderPrice(price, q, c.bs), c.result);
    EXPECT_DOUBLE_EQ(price, c.price);
    EXPECT_DOUBLE_EQ(GetDefaultOrderPriceValue(q, c.bs), c.price);
  }
}

TEST(OrderFunctions, EmptyValueItem) {
  EXPECT_TRUE(IsEmptyValueItem(InstKey()));
  EXPECT_TRUE(IsEmptyValueItem(InstKey("", 1)));
  EXPECT_TRUE(IsEmptyValueItem(InstKey("Au99.99", 0)));
  EXPECT_FALSE(IsEmptyValueItem(InstKey("Au99.99", 1)));
  EXPECT_FALSE(IsEmptyValueItem(InstKey("Au99.99", 7)));
}

TEST(OrderFunctions, QuoteFieldsByNumberAndPriceType) {
  QuoteRecord q;
  q.SetField(QuoteRecord::kLast, 1);
  q.SetField(QuoteRecord::kBid1, 2);
  q.SetField(QuoteRecord::kAsk1, 3);
  q.SetField(QuoteRecord::kLastSettle, 12);
  q.SetField(QuoteRecord::kLastClose, 13);
  q.SetField(99, 5);  // outside the record: ignored
  for (int code : {1, 2, 3, 12, 13}) EXPECT_DOUBLE_EQ(q.GetPriceByType(code), code);
  for (int code : {0, 24, 26, -1}) EXPECT_DOUBLE_EQ(q.GetPriceByType(code), 0);
  EXPECT_DOUBLE_EQ(q.GetField(-1), 0);
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kFieldCount), 0);
}

}  // namespace
