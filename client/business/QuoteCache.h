#pragma once
// The local quote cache of the business data layer: the latest depth quote
// of every instrument, merged from the quote broadcasts, the application
// lots of the deferred-delivery quotations and the trading state of each
// instrument. Each table has its own lock; readers copy out under it and
// no lock is held while the cache calls the position cache, the pre-order
// manager or the windows.
//
// A quote broadcast carries only the fields that changed, as named pairs or
// packed into the base64 field "sZipBuff": entries of one head byte (packed
// id in the high six bits, value length minus 3 in the low two) and a 3 to
// 6 byte big-endian value. A packed buffer that does not decode whole changes
// nothing.
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "client/trade/TradeRecords.h"
#include "client/trade/BroadcastRecords.h"

// The depth quote of one instrument. Its numeric fields are kept by their
// number, the field numbers of the packed quote broadcast.
struct QuoteRecord {
  enum Field {
    kLastSettle = 0,
    kLastClose = 1,
    kOpen = 2,
    kHigh = 3,
    kLow = 4,
    kLast = 5,
    kClose = 6,
    kSettle = 7,
    kBid1 = 8,   // bid prices 8, 10, .. 16, lots 9, 11, .. 17
    kAsk1 = 18,  // ask prices 18, 20, .. 26, lots 19, 21, .. 27
    kVolume = 28,
    kWeight = 29,
    kHighLimit = 30,
    kLowLimit = 31,
    kPosi = 32,
    kTurnOver = 34,
    kAverage = 35,
    kSequenceNo = 36,
    kQuoteTime = 37,
    kQuoteDate = 59,
    kFieldCount = 64
  };

  InstKey key;
  double fields[kFieldCount] = {};
  double upDown = 0;
  double upDownRate = 0;

  // The field of that number; 0 for a number outside the record.
  double GetField(int number) const { return number >= 0 && number < kFieldCount ? fields[number] : 0; }
  void SetField(int number, double value) {
    if (number >= 0 && number < kFieldCount) fields[number] = value;
  }
  // By price-type code: 0 open, 1 last, 2 to 11 bid and ask of levels 1 to
  // 5 in turn, 12 previous settlement, 13 previous close, 14 to 23 bid and
  // ask of levels 6 to 10; 0 for any other code.
  double GetPriceByType(int code) const;
};

// The quoted sell and buy prices of an instrument, as the quote-driven order
// board shows them: price type 24 is the quoted sell price, 25 the quoted buy
// price; every other type has no price here.
struct ExtQuoteRecord {
  static constexpr int kAskPriceType = 24;
  static constexpr int kBidPriceType = 25;

  InstKey key;
  double askPrice = 0;
  double bidPrice = 0;

  double GetPriceByType(int code) const {
    return code == kAskPriceType ? askPrice : code == kBidPriceType ? bidPrice : 0;
  }
};

// The notices of the cache: a quote merged (group 5, 3032, the record's
// copy) and an instrument's trading state kept (group 28, 3059).
constexpr int kQuoteNotifyGroup = 5;
constexpr unsigned kQuoteNotifyMsg = 3032;
constexpr int kInstStateNotifyGroup = 28;
constexpr unsigned kInstStateNotifyMsg = 3059;

class CQuoteCache {
 public:
  static CQuoteCache& Instance();
  // Copies the cached quote of the record's instrument into the record;
  // false (record unchanged) when the cache holds none.
  bool FindQuote(QuoteRecord& quote);
  // Stores a copy as the instrument's latest quote.
  void UpdateQuote(const QuoteRecord& quote);
  // The same for the quoted prices of an instrument; a quote broadcast
  // hands both records to the pre-order triggers.
  bool FindExtQuote(ExtQuoteRecord& quote);
  void UpdateExtQuote(const ExtQuoteRecord& quote);
  // Empties every table and forgets the last state-sound date.
  void Clear();

  // Merges one quote broadcast into the instrument's record, then hands a
  // copy to the position cache and the pre-order manager and notifies
  // group 5 with 3032. A broadcast without "instID", or with a packed
  // buffer that does not decode whole, changes nothing.
  void HandleQuotation(const CPairPacket& packet);
  // Keeps the lots as the instrument's entry; notifies 5 with 3054.
  void HandleDeliveryQuote(const DeliveryQuoteLots& lots);
  // Keeps the trading state; plays the open/close/rest sound at most once
  // per exchange date; notifies 28 with 3059.
  void HandleInstState(const InstStateInfo& state);

  // The value of a price-type code of the cached quote; false when none.
  bool GetQuoteValue(double& value, int priceType, const InstKey& key);
  // 1 when there is no quote or its limits are unusable, 0 within the
  // limits (0.001 tolerance), -1 outside.
  int GetPriceLimitState(double price, const InstKey& key);
  std::string GetInstState(const std::string& instId);
  std::map<std::string, DeliveryQuoteLots> GetDeliveryQuotes();

  // The field merges of one broadcast; 0 when the whole packet was read.
  static int ParseQuoteFields(QuoteRecord& record, const CPairPacket& packet);
  static int UnpackZipQuote(QuoteRecord& record, const std::string& zipBuffer);
  // "h:m:s" as hhmmss; any other number of pieces leaves the time alone.
  static void ParseQuoteTime(QuoteRecord& record, const std::string& text);
  static void CalcUpDown(QuoteRecord& record);

 private:
  std::mutex m_quoteLock;
  std::map<InstKey, QuoteRecord> m_quotes;
  std::map<InstKey, ExtQuoteRecord> m_extQuotes;  // under m_quoteLock
  std::mutex m_lotsLock;
  std::map<std::string, DeliveryQuoteLots> m_lots;
  std::mutex m_stateLock;
  std::map<std::string, std::string> m_states;
  std::time_t m_lastStateSoundDate = 0;  // under the state lock
};
