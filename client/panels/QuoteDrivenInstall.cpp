#include "client/panels/QuoteDrivenInstall.h"

#include <cstdio>

#include "client/business/InstMgr.h"
#include "client/business/PreOrderMgr.h"
#include "client/panels/OrderChecks.h"
#include "client/shell/QuoteDrivenFeed.h"
#include "client/trade/BroadcastHandler.h"

namespace {

// The decimal digits of a whole value, at least `width` of them; empty for
// none.
std::string Digits(double value, int width = 1) {
  const long whole = long(value + 0.5);
  if (whole <= 0) return "";
  char text[24];
  std::snprintf(text, sizeof text, "%0*ld", width, whole);
  return text;
}

int Whole(double value) { return int(value + 0.5); }

}  // namespace

QuotePriceRecord QuotedPriceOf(const QuoteRecord& quote) {
  QuotePriceRecord record;
  record.key = quote.key;
  // the customer's prices: the dealer's ask is the customer's buy price
  // ("bidPrice", 买价), its bid the customer's sell price ("askPrice", 卖价)
  record.bidPrice = quote.GetField(QuoteRecord::kAsk1);
  record.bidLot = quote.GetField(QuoteRecord::kAsk1 + 1);
  record.askPrice = quote.GetField(QuoteRecord::kBid1);
  record.askLot = quote.GetField(QuoteRecord::kBid1 + 1);
  record.quoteDate = Digits(quote.GetField(QuoteRecord::kQuoteDate));
  record.quoteTime = Digits(quote.GetField(QuoteRecord::kQuoteTime), 6);  // hhmmss
  record.naturalDate = record.quoteDate;
  record.seqNo = Digits(quote.GetField(QuoteRecord::kSequenceNo));
  return record;
}

QuotedDealRecord QuotedDealOf(const QuoteRecord& quote) {
  QuotedDealRecord record;
  record.key = quote.key;
  record.seqNo = Whole(quote.GetField(QuoteRecord::kSequenceNo));
  record.quoteDate = Whole(quote.GetField(QuoteRecord::kQuoteDate));
  record.quoteTime = Whole(quote.GetField(QuoteRecord::kQuoteTime));
  record.naturalDate = record.quoteDate;
  record.lastClosePrice = quote.GetField(QuoteRecord::kLastClose);
  record.lastSettlePrice = quote.GetField(QuoteRecord::kLastSettle);
  record.settlePrice = quote.GetField(QuoteRecord::kSettle);
  record.openPrice = quote.GetField(QuoteRecord::kOpen);
  record.highPrice = quote.GetField(QuoteRecord::kHigh);
  record.lowPrice = quote.GetField(QuoteRecord::kLow);
  record.closePrice = quote.GetField(QuoteRecord::kClose);
  record.averagePrice = quote.GetField(QuoteRecord::kAverage);
  record.highLimitPrice = quote.GetField(QuoteRecord::kHighLimit);
  record.lowLimitPrice = quote.GetField(QuoteRecord::kLowLimit);
  record.lastPrice = quote.GetField(QuoteRecord::kLast);
  record.tradeVolume = quote.GetField(QuoteRecord::kVolume);
  record.tradeWeight = quote.GetField(QuoteRecord::kWeight);
  record.turnOver = quote.GetField(QuoteRecord::kTurnOver);
  record.Posi = quote.GetField(QuoteRecord::kPosi);
  record.upDown = quote.upDown;
  record.upDownRate = quote.upDownRate;
  return record;
}

void InstallQuoteDrivenLists() {
  QuoteDrivenReceiver receiver;
  receiver.quote = [](const QuoteRecord& quote) {
    const QuotePriceRecord prices = QuotedPriceOf(quote);
    PublishQuotedPrice(prices);
    // The cache tested the conditional orders on the quoted prices with the
    // ones it held before this quote; they are tested on the new ones now
    // (a quote without an instrument leaves every other kind untested).
    ExtQuoteRecord quoted;
    quoted.key = prices.key;
    quoted.askPrice = prices.askPrice;
    quoted.bidPrice = prices.bidPrice;
    CPreOrderMgr::Instance().HandleRevQuotation(QuoteRecord(), quoted);
    PublishQuotedDeal(QuotedDealOf(quote));
  };
  receiver.state = [](const std::string& instId, const std::string& state) {
    QuotedStateRecord record;
    record.instId = instId;
    record.state = state;
    PublishQuotedState(record);
  };
  InstallQuoteDrivenReceiver(receiver);
  // The exchange tells this market's orders and matches as spot ones: they
  // keep the market's own kind, by which the flows name them, re-query
  // after them and modify them.
  CBroadcastHandler::SetSpotKindOf([](const std::string& instId) {
    return CInstMgr::Instance().GetInstKind(InstKey(instId)) == kQuoteDrivenMarketKind ? kQuoteDrivenTradeKind : 1;
  });
}

void UninstallQuoteDrivenLists() {
  UninstallQuoteDrivenReceiver();
  CBroadcastHandler::SetSpotKindOf({});
}
