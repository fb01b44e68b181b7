#pragma once
// The local quote cache of the business data layer: the latest depth quote
// of every instrument, merged from the quote broadcasts.
#include <string>

#include "client/business/TradeRecords.h"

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
        kBid1 = 8,       // bid prices 8, 10, .. 16, lots 9, 11, .. 17
        kAsk1 = 18,      // ask prices 18, 20, .. 26, lots 19, 21, .. 27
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
    double GetField(int number) const
    {
        return number >= 0 && number < kFieldCount ? fields[number] : 0;
    }
    void SetField(int number, double value)
    {
        if (number >= 0 && number < kFieldCount)
            fields[number] = value;
    }
    // By price-type code: 1 last, 2 best bid, 3 best ask, 12 previous
    // settlement, 13 previous close; 0 for any other code.
    double GetPriceByType(int code) const;
};

class CQuoteCache {
public:
    static CQuoteCache& Instance();
    // Copies the cached quote of the record's instrument into the record;
    // false (record unchanged) when the cache holds none.
    bool FindQuote(QuoteRecord& quote);
    // Stores a copy as the instrument's latest quote.
    void UpdateQuote(const QuoteRecord& quote);
    void Clear();
};
