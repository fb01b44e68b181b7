#pragma once
// The answers of the markets served on request (--stocks, --hong-kong):
// the real-time bodies of a stock (112 bytes) and of a Hong Kong stock (108
// bytes) and the report answer 0x0202 of the star field.
#include <cstdint>
#include <vector>

#include "sim/quotesrv/marketdata.h"
#include "sim/quotesrv/protocol.h"

namespace quotesrv {

// Whether the instrument belongs to a market served on request: the stock
// class (0x1000), Hong Kong (0x2000), the futures (0x4000) or the outer
// markets (0x5000).
bool IsRequestedMarket(const Instrument& in);

// The quote of an instrument's first `minutes` minutes (the whole day for
// -1; the previous close with 0 minutes): open, high, low, last, the
// cumulative volume, the amount (price x volume / 100), the last minute's
// volume and the volume's outer and inner part (`SidesOf`).
struct MinuteQuote {
  int32_t open, high, low, last;
  int64_t volume, amount;
  int32_t current;
  int64_t outer, inner;
};
MinuteQuote MinuteQuoteOf(const Instrument& in, int minutes);

// Writes the instrument's real-time body at `at`: for a stock the 112-byte
// record (open, high, low, last, volume, the amount as a float, five bid
// levels from 24 and five ask levels from 64 as price and volume one price
// unit apart from the best ones, which hold the last deal's price on its
// side (BestQuotesOf), the lot parameter 1 at 104); for
// Hong Kong the 108-byte record (open, high, low, last, volume, the
// turnover as a float, the best bid and ask one price unit below and above
// the last, yield 0, five bid and five ask
// volumes, five ask and bid order counts, the IEP and IEV 0, the lot size
// 500 at 104). `extra` (24 bytes before the body, or -1) gets the minute
// index and the current volume, and for a stock the outer and inner volume
// at 8 and 12 (Hong Kong's block has its spreads there, left 0).
// An index of the share class has the 80-byte index record instead, a
// listed contract of the futures or outer markets the futures record
// (PutContractBody); the outer market's kinds of 0x5100 the stock record.
void PutRequestedBody(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes);

// The 164-byte futures record of a listed contract (IsListedContract) as of
// its first `minutes` minutes: open, high, low, last, volume, the open
// interest, the previous settlement, the settlement so far (ContractDayOf),
// 0, the highest high and lowest low of its history and today at 36 and 40,
// the limits (the previous settlement plus and minus 6 percent) at 44 and
// 48, the lot 1 at 52, the previous open interest at 56, the long opened,
// long closed, short opened and short closed volume from 60, the amount
// (price x volume / 100) at 80 and five bid and ask levels from 84 and 124
// as a gold contract's. `extra` (or -1) gets the minute index, the current
// volume, the outer and inner volume and the volume opened and closed today.
void PutContractBody(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes);

// The 80-byte real-time record of a share index as of its first `minutes`
// minutes: open, high, low, last, volume, the amount as a float, then its
// breadth at the last of them (IndexBreadth): the rising and falling shares
// and the shares counted (16 bits each) at 24, 26 and 28, the bid volumes at 32, the
// ask volumes at 36, the lead (16 bits) at 42, the rising and falling
// shares (16 bits) at 44 and 46, the advance-decline line at 60.
void PutIndexBody(Bytes& out, size_t at, const Instrument& in, int minutes);

// The report 0x0202 (body: unit count at 16, first field mask at 20,
// second at 24, selection at 28, count at 30, listed codes or the code
// from 32): the request's first 16 head bytes, the two masks at 16 and 20,
// the data length at 24 and from 28 one record per selected stock
// instrument: its code, then a 32-bit field per bit of the first mask
// (bits 0 to 27: open, high, low, last, volume, amount (a float, as the
// real-time record holds it), current volume,
// buy, sell, bid volume, ask volume, others 0) and per bit of the second
// (bits 0 to 5, 0). The selection: 0x800 the listed codes, 0x400 a block
// (none known: no records), 0x13kk the kind kk of every bourse, a bourse
// (low byte 0) its kinds, else the code type.
Bytes ReportAnswer(const Bytes& request, const MarketData& market, int minutes);

// The order-book snapshots 0x0602 of a share or Hong Kong stock (the date
// asked at 32, 0 for today): the request's first 16 head bytes, the date at
// 20, the count at 24 and from 28 one 96-byte snapshot per trend point
// served: the minute (16 bits), the lot 100 (16 bits), the running volume,
// the price, the previous close, five bid levels (price one unit below the
// minute's price and down, volumes 10 to 50) and five ask levels (one unit
// above and up, volumes 20 to 100).
Bytes BookSnapshotAnswer(const Bytes& request, const Instrument& in, int minutes, int today);

// The finance record of a share, fixed per share and consistent in itself:
// two head words (0) and the 37 items of the columns 11151-11159 and
// 11172-11199 in that order: the share structure in 10,000 shares (no B or
// H shares), the balance sheet and the profits in 1,000 yuan, the figures
// per share in yuan, the ratios in percent. Empty for any other instrument.
constexpr size_t FinanceValueCount = 39;
std::vector<float> FinanceValuesOf(const Instrument& in);
// A finance item of a share by its column id (11151-11159, 11172-11199);
// false for another column or instrument.
bool FinanceItemOf(const Instrument& in, int column, double& value);

// The finance table of the shares, the file "curfinance.fin" of a 0x0505
// answer: the name at 160 and the source path at 224, the byte count at 416
// and from 420 the file (a zero 20-byte head, then per share 168 bytes: its
// code, 4 unused bytes, the 39 values of its finance record), then two zero
// bytes.
Bytes FinanceTableAnswer(const MarketData& market);

// The latest finance figures of the shares as the server pushes them
// (0x0801): the count (16 bits) at 16 and from 20 per share 168 bytes: its
// code, the 32-bit 1 (a valid record) and the 39 values of its finance
// record.
Bytes FinanceUpdateAnswer(const MarketData& market);

}  // namespace quotesrv
