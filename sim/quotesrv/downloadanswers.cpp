#include "sim/quotesrv/downloadanswers.h"

#include <algorithm>
#include <cstring>

namespace quotesrv {

namespace {

// Body of the request from 20: operation (u16), period (u32), start and end
// (u32, 0xFFFFFFFF open), four zero bytes, flags, three zero bytes, the
// entry count (u32) at 42 and the 8-byte entries from 46.
constexpr size_t OperationAt = 20, PeriodAt = 22, StartAt = 26, EndAt = 30, CountAt = 42, EntriesAt = 46;
constexpr uint16_t ListMarkets = 128, NewFile = 1, Finished = 4096;
constexpr uint32_t Open = 0xFFFFFFFFu;
constexpr size_t BarSize = 40, MarketEntrySize = 66, MarketTextSize = 64;
// An answer never lists more entries than a packet of the client's limit holds.
constexpr uint32_t MaximumEntries = 10000;

// The packed minute date of the server's today: (year - 1990), month, day,
// hour and minute as two digits each.
uint32_t PackedMinute(int today, int minuteOfDay) {
  const uint32_t year = static_cast<uint32_t>(today / 10000 - 1990), monthDay = static_cast<uint32_t>(today % 10000);
  return year * 100000000u + monthDay * 10000u + static_cast<uint32_t>(minuteOfDay / 60 * 100 + minuteOfDay % 60);
}

struct Bar {
  uint32_t date;
  int32_t open, high, low, close, amount;
  uint32_t volume;
};

// The instrument's bars of a period code (16 days, 48 five minutes, 192 one
// minute), oldest first; none for another period.
std::vector<Bar> BarsOf(const Instrument& in, uint32_t period, int today) {
  std::vector<Bar> bars;
  if (period == 16) {
    // a day's deals at the mean of its open, high, low and close, as the
    // day history answer has them
    for (const DayBar& d : in.days) {
      const int64_t mean = (int64_t(d.open) + d.high + d.low + d.close) / 4;
      bars.push_back({static_cast<uint32_t>(d.date), d.open, d.high, d.low, d.close,
                      BarAmount(in, mean * d.volume, d.volume), static_cast<uint32_t>(d.volume)});
    }
    return bars;
  }
  if (period != 48 && period != 192) return bars;
  const size_t step = period == 48 ? 5 : 1;
  int64_t dealt = in.trend.empty() ? 0 : in.trend[0].volume;
  for (size_t i = 1; i < in.trend.size(); i += step) {
    const size_t end = std::min(in.trend.size(), i + step);
    Bar bar{PackedMinute(today, TradingDayOf(in.codeType).MinuteOfPoint(static_cast<int>(end - 1))),
            in.trend[i - 1].price,
            0,
            0,
            0,
            0,
            0};
    bar.high = bar.low = bar.close = bar.open;
    int64_t priced = 0;
    for (size_t k = i; k < end; ++k) {
      bar.high = std::max(bar.high, in.trend[k].price);
      bar.low = std::min(bar.low, in.trend[k].price);
      bar.close = in.trend[k].price;
      bar.volume += static_cast<uint32_t>(in.trend[k].volume);
      priced += int64_t(in.trend[k].price) * in.trend[k].volume;
    }
    dealt += bar.volume;
    bar.amount = BarAmount(in, priced, dealt);
    bars.push_back(bar);
  }
  return bars;
}

Bytes HeadOf(const Bytes& request) {
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), HeadLength);
  return out;
}

// One instrument's data: the head with its code at 8 and the period at 18,
// sub-code 1 (a new file), the byte length at 22 and the records from 26.
Bytes InstrumentAnswer(const Bytes& request, const Instrument& in, uint32_t period, uint32_t start, uint32_t end,
                       int today) {
  Bytes out = HeadOf(request);
  memset(out.data() + 8, 0, 8);
  PutU16(out, 8, in.codeType);
  memcpy(out.data() + 10, in.code.data(), std::min<size_t>(6, in.code.size()));
  PutU16(out, 16, 0);
  PutU16(out, 18, static_cast<uint16_t>(period));
  std::vector<Bar> bars;
  for (const Bar& bar : BarsOf(in, period, today))
    if ((start == Open || bar.date >= start) && (end == Open || bar.date <= end)) bars.push_back(bar);
  out.resize(26 + BarSize * bars.size(), 0);
  PutU16(out, 20, NewFile);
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
    case 0x6100:
      return "\xbb\xc6\xbd\xf0-\xc9\xcf\xba\xa3\xcf\xd6\xbb\xf5";  // 黄金-上海现货
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<Bytes> DownloadAnswers(const Bytes& request, const MarketData& market, int today) {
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
  const uint32_t count = std::min(static_cast<uint32_t>(I32(request.data() + CountAt)), MaximumEntries);
  for (uint32_t n = 0; n < count && EntriesAt + 8 * (n + 1) <= request.size(); ++n) {
    const uint8_t* entry = request.data() + EntriesAt + 8 * n;
    const uint16_t type = U16(entry);
    char code[6];
    memcpy(code, entry + 2, 6);
    if (std::all_of(code, code + 6, [](char c) { return c == 0; })) {
      for (const Instrument& in : market.Instruments())
        if ((in.codeType & 0xFF00) == (type & 0xFF00))
          answers.push_back(InstrumentAnswer(request, in, period, start, end, today));
    } else if (const Instrument* in = market.Find(code)) {
      answers.push_back(InstrumentAnswer(request, *in, period, start, end, today));
    }
  }
  Bytes done = HeadOf(request);
  done.resize(26, 0);
  PutU16(done, 20, Finished);
  answers.push_back(done);
  return answers;
}

}  // namespace quotesrv
