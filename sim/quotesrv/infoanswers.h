#pragma once
// The information answers of the server: the information indexes
// (0x0501 in date order, 0x0502 newest first), an item's text (0x0503),
// the user-defined items (0x0504) and whole files (0x0505, such as
// "notice.txt"), all from a small set of GBK demonstration texts of its own;
// and the finance and ex-rights requests (0x0801, 0x0803) of the shares.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/quotesrv/marketdata.h"
#include "sim/quotesrv/protocol.h"

namespace quotesrv {

// One item of an instrument's information index: its title, the time of
// day it came out (hhmmss), the file that holds it and its place there.
struct InfoItem {
  std::string title;
  int32_t time = 0;
  std::string file;
  int32_t start = 0, length = 0;
};
// The instrument's items in date order (three for every instrument) and the
// file that holds their texts one after the other ("<code>.txt").
std::vector<InfoItem> InfoItemsOf(const Instrument& in);
std::string InfoFileOf(const Instrument& in);
// The whole files served by name (compared without case): "notice.txt".
std::string ServedFile(const std::string& name, bool& found);

// The file-name part of a path (after its last "\" or "/", GBK-aware) with
// the characters / \ : * ? " < > | taken out.
std::string CleanFileName(const std::string& path);

// The answer to an information request 0x0501-0x0505 (request: the 20-byte
// head; state words at 20, the start offset of an item at 24 and its end at
// 28; the information key at 36 (128), the title at 164 (64), the path at
// 228 (192)); empty when nothing is to be sent. The answer: the request's
// 16 head bytes, its four state words at 16, the key at 32, the title at
// 160, the path at 224, the byte count at 416, the bytes from 420 and two
// zero bytes. `in` is the request's instrument (may be null).
Bytes InfoAnswer(const Bytes& request, const Instrument* in);

// The shares' latest finance figures asked for (0x0801; the codes listed
// after the head, none: every share): the request's 16 head bytes, the
// count (16 bits) at 16 and from 20 per share 168 bytes: its code, the
// 32-bit 1 and the 39 values of its finance record.
Bytes FinanceFiguresAnswer(const Bytes& request, const MarketData& market);

// The ex-rights items of a share: date YYYYMMDD, bonus and rights shares a
// share, rights price and dividend a share.
struct ExRightsItem {
  int32_t date;
  float bonus, rights, rightsPrice, dividend;
};
std::vector<ExRightsItem> ExRightsOf(const Instrument& in);
// The ex-rights data asked for (0x0803; the codes listed after the head,
// none: every share): the request's 16 head bytes, the payload length at
// 16 and from 20 per share with items a 16-byte head (its code, 8 zero
// bytes), 20 bytes per item (date, bonus, rights, rights price, dividend)
// and a 32-bit -1; the list ends with a 32-bit -1.
Bytes ExRightsAnswer(const Bytes& request, const MarketData& market);

}  // namespace quotesrv
