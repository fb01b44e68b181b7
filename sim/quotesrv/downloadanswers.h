#pragma once
// The history download 0x0403: the list of markets the server can deliver
// and, per instrument asked for (a market entry with an empty code stands
// for every instrument of that market), its bars of the asked period as
// 40-byte store records, then the end of the download.
#include <vector>

#include "sim/quotesrv/marketdata.h"
#include "sim/quotesrv/protocol.h"

namespace quotesrv {

constexpr uint16_t TypeDownload = 0x0403;

// The answers to one download request, in the order they are sent; none
// for a request too short to read. Today's minute bars cover the first
// `minutes` minutes traded (-1: the whole day); the day lines end with
// today's so far unless the request's flags leave today out (bit 0); a
// period other than the store's (16, 48 and 192) gets the end alone.
std::vector<Bytes> DownloadAnswers(const Bytes& request, const MarketData& market, int today, int minutes = -1);

}  // namespace quotesrv
