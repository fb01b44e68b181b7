#pragma once
// The trend answers of the server in the layouts the market program's trend
// charts read: the day's minute trend (0x0301 and 0x0302), buy and sell
// volumes (0x0303: the sums of the book's five bid and ask levels, an
// index's its shares'), the index trends (0x0702-0x0706: the first 80 bytes
// of the real-time record at 16, the count at 96, from 100 the minutes'
// price and volume so far with the lead and the rising and falling shares
// (16 bits each, 2 bytes zero; 0x0702 and 0x0705), nothing more (0x0703),
// the advance-decline line (0x0704) or the bid and ask volumes (0x0706)),
// holdings (0x060B), a day's trend (0x0304, 0x0309),
// ticks (0x0305), the tick lists (0x0601 the day's, 0x0603 the latest, 0x0604
// a day's: a minute a tick) and the trend push (0x0A06), each beginning with the first
// 16 bytes of the request's head. `points` limits the minutes an answer
// carries (the rest follow as trend pushes).
#include "sim/quotesrv/marketdata.h"
#include "sim/quotesrv/protocol.h"

namespace quotesrv {

// The answer of a trend request, or an empty one for another type.
Bytes TrendAnswer(const Bytes& request, const Instrument& in, int points, int tradingDate);
bool IsTrendAnswerType(uint16_t type);
// Trend push `n`: one entry per instrument with minute `first + n`.
Bytes TrendPush(const Bytes& request, const std::vector<const Instrument*>& chosen, int minute);

}  // namespace quotesrv
