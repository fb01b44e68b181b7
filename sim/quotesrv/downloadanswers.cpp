#include "sim/quotesrv/downloadanswers.h"

#include <algorithm>
#include <cstring>

namespace quotesrv {

namespace {

// Body of the request from 20: operation (u16), period (u32), start and end
// (u32, 0xFFFFFFFF open), four zero bytes, flags, three zero bytes, the
// entry count (u32) at 42 and the 8-byte entries from 46.
constexpr size_t OperationAt = 20, PeriodAt = 22, StartAt = 26, EndAt = 30, FlagsAt = 38, CountAt = 42, EntriesAt = 46;
// Flag bit 0: today's data is not added (the day lines end with the day before).
constexpr uint8_t WithoutToday = 1;
constexpr uint16_t ListMarkets = 128, NewFile = 1, MergedFile = 8, Finished = 4096;
constexpr uint32_t Open = 0xFFFFFFFFu;
constexpr size_t BarSize = 40, MarketEntrySize = 66, MarketTextSize = 64;
// An answer never lists more entries than a packet of the client's limit holds.
constexpr uint32_t MaximumEntries = 10000;

Bytes HeadOf(const Bytes& request) {
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), HeadLength);
  return out;
}

// One instrument's data: the head with its code at 8 and the period at 18,
// the sub-code at 20, the byte length at 22 and the records from 26: the
// bars of the period dated inside the range, today's minutes up to the
// `minutes` traded (-1: the whole day), the day lines with today's so far
// when `withToday`. The whole history makes a new file (1); a range is
// merged into the file the client holds (8), whose bars outside it stay.
Bytes InstrumentAnswer(const Bytes& request, const Instrument& in, uint32_t period, uint32_t start, uint32_t end,
                       int today, int minutes, bool withToday) {
  Bytes out = HeadOf(request);
  memset(out.data() + 8, 0, 8);
  PutU16(out, 8, in.codeType);
  memcpy(out.data() + 10, in.code.data(), std::min<size_t>(6, in.code.size()));
  PutU16(out, 16, 0);
  PutU16(out, 18, static_cast<uint16_t>(period));
  std::vector<Bar> all = BarsOf(in, period, today, minutes), bars;
  Bar day;
  if (period == 16 && withToday && TodayBarOf(in, today, minutes, day)) all.push_back(day);
  for (const Bar& bar : all)
    if ((start == Open || bar.date >= start) && (end == Open || bar.date <= end)) bars.push_back(bar);
  out.resize(26 + BarSize * bars.size(), 0);
  PutU16(out, 20, start == Open && end == Open ? NewFile : MergedFile);
  PutI32(out, 22, static_cast<int32_t>(BarSize * bars.size()));
  for (size_t i = 0; i < bars.size(); ++i) {
    const size_t at = 26 + BarSize * i;
    const Bar& b = bars[i];
    const int32_t fields[] = {static_cast<int32_t>(b.date),  b.open, b.high, b.low, b.close, b.amount,
                              static_cast<int32_t>(b.volume)};
    for (size_t f = 0; f < 7; ++f) PutI32(out, at + 4 * f, fields[f]);
  }
  return out;
}

// The market display texts of the bourses the server serves.
const char* MarketText(uint16_t bourse) {
  switch (bourse) {
    case 0x1100:
      return "\xb9\xfa\xc4\xda\xb9\xc9\xc6\xb1-\xc9\xcf\xd6\xa4\xd6\xa4\xc8\xaf";  // 国内股票-上证证券
    case 0x6100:
      return "\xbb\xc6\xbd\xf0-\xc9\xcf\xba\xa3\xcf\xd6\xbb\xf5";  // 黄金-上海现货
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<Bytes> DownloadAnswers(const Bytes& request, const MarketData& market, int today, int minutes) {
  std::vector<Bytes> answers;
  if (request.size() < EntriesAt) return answers;
  const uint16_t operation = U16(request.data() + OperationAt);
  if (operation == ListMarkets) {
    std::vector<uint16_t> bourses;
    for (const Instrument& in : market.Instruments())
      if (std::find(bourses.begin(), bourses.end(), uint16_t(in.codeType & 0xFF00)) == bourses.end())
        bourses.push_back(uint16_t(in.codeType & 0xFF00));
    Bytes out = HeadOf(request);
    out.resize(26 + MarketEntrySize * bourses.size(), 0);
    PutU16(out, 20, ListMarkets);
    PutI32(out, 22, static_cast<int32_t>(bourses.size()));
    for (size_t i = 0; i < bourses.size(); ++i) {
      const size_t at = 26 + MarketEntrySize * i;
      PutU16(out, at, bourses[i]);
      char text[MarketTextSize] = {};
      if (const char* known = MarketText(bourses[i])) strncpy(text, known, sizeof text - 1);
      else snprintf(text, sizeof text, "%04x", bourses[i]);
      memcpy(out.data() + at + 2, text, sizeof text);
    }
    answers.push_back(out);
    return answers;
  }
  if (operation != 1) return answers;
  const uint32_t period = static_cast<uint32_t>(I32(request.data() + PeriodAt));
  const uint32_t start = static_cast<uint32_t>(I32(request.data() + StartAt));
  const uint32_t end = static_cast<uint32_t>(I32(request.data() + EndAt));
  const bool withToday = !(request[FlagsAt] & WithoutToday);
  // only the periods the store keeps files of (day, five-minute and
  // one-minute lines): another gets the end of the download alone
  const bool stored = period == 16 || period == 48 || period == 192;
  const uint32_t count = std::min(static_cast<uint32_t>(I32(request.data() + CountAt)), MaximumEntries);
  for (uint32_t n = 0; stored && n < count && EntriesAt + 8 * (n + 1) <= request.size(); ++n) {
    const uint8_t* entry = request.data() + EntriesAt + 8 * n;
    const uint16_t type = U16(entry);
    char code[6];
    memcpy(code, entry + 2, 6);
    if (std::all_of(code, code + 6, [](char c) { return c == 0; })) {
      for (const Instrument& in : market.Instruments())
        if ((in.codeType & 0xFF00) == (type & 0xFF00))
          answers.push_back(InstrumentAnswer(request, in, period, start, end, today, minutes, withToday));
    } else if (const Instrument* in = market.Find(type, code)) {
      answers.push_back(InstrumentAnswer(request, *in, period, start, end, today, minutes, withToday));
    }
  }
  Bytes done = HeadOf(request);
  done.resize(26, 0);
  PutU16(done, 20, Finished);
  answers.push_back(done);
  return answers;
}

}  // namespace quotesrv
