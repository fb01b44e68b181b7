#include "quotation/kline/KLineData.h"

#include <time.h>

#include <algorithm>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
template <class T>
void Put(std::vector<uint8_t>& out, size_t at, T value) {
  memcpy(out.data() + at, &value, sizeof value);
}
template <class T>
T Get(const uint8_t* data, size_t at) {
  T value;
  memcpy(&value, data + at, sizeof value);
  return value;
}

std::vector<uint8_t> Head(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code, size_t payload) {
  std::vector<uint8_t> out(20 + payload, 0);
  Put<uint16_t>(out, 0, type);
  out[2] = serial;
  Put<uint32_t>(out, 4, key);
  memcpy(out.data() + 8, &code, sizeof code);
  Put<uint16_t>(out, 16, static_cast<uint16_t>((payload + 7) / 8));
  return out;
}

bool DayOk(int year, int month, int day) {
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return false;
  static const int longest[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= longest[month];
}
}  // namespace

bool GetKLinePeriodInfo(int kind, KLinePeriodInfo& info, const MultiPeriodSetting& multi) {
  struct Row {
    int16_t multiplier;
    uint16_t baseType;
    const char* name;
  };
  static const Row rows[11] = {{0, 0, ""},        {1, 192, "1分钟"},  {1, 48, "5分钟"}, {3, 48, "15分钟"},
                               {6, 48, "30分钟"}, {12, 48, "60分钟"}, {1, 16, "日线"},  {7, 16, "周线"},
                               {30, 16, "月线"},  {0, 0, ""},         {36, 48, "180分"}};
  if (kind < 1 || kind > 10) return false;
  info = KLinePeriodInfo();
  if (kind == 9) {
    info.multiMode = multi.kind >= 0 && multi.kind <= 2 ? multi.kind : 0;
    static const uint16_t types[3] = {16, 192, 224};
    const int counts[3] = {multi.days, multi.minutes, multi.seconds};
    info.baseType = types[info.multiMode];
    info.multiplier = static_cast<int16_t>(std::max(1, std::min(counts[info.multiMode], 0x7FFF)));
    info.name = info.multiMode == 0 ? "多日线" : info.multiMode == 1 ? "多分钟线" : "多秒钟线";
    return true;
  }
  info.multiplier = rows[kind].multiplier;
  info.baseType = rows[kind].baseType;
  info.name = rows[kind].name;
  return true;
}

bool IsValidDayDate(uint32_t date) { return DayOk(date / 10000, date / 100 % 100, date % 100); }

bool IsValidMinuteDate(uint32_t date) {
  const uint32_t mmdd = date / 10000 % 10000;
  const uint32_t day = 19900000 + date / 100000000 * 10000 + mmdd;
  return IsValidDayDate(day) && date / 100 % 100 <= 24 && date % 100 <= 60;
}

bool IsValidSecondDate(uint32_t date) {
  // a day of 2000, a leap year: February has its 29 days as in the day rule
  const uint32_t day = 20000000 + date / 1000000;
  return date >= 1000000 && IsValidDayDate(day) && date / 10000 % 100 <= 24 && date / 100 % 100 <= 60 &&
         date % 100 <= 60;
}

bool IsValidBar(const KLineBar& bar, bool minute) {
  // bars of day periods may carry minute dates or MMDDhhmmss (a multi-period
  // of minutes or seconds)
  if (!(minute ? IsValidMinuteDate(bar.date)
               : IsValidDayDate(bar.date) || IsValidMinuteDate(bar.date) || IsValidSecondDate(bar.date)))
    return false;
  return bar.date != 0 && bar.open > 0 && bar.high > 0 && bar.low > 0 && bar.close > 0;
}

uint32_t PackDate(int kind, int year, int month, int day, int hour, int minute) {
  if (IsMinutePeriod(kind))
    return static_cast<uint32_t>(year - 1990) * 100000000u + month * 1000000u + day * 10000u + hour * 100u + minute;
  return static_cast<uint32_t>(year * 10000 + month * 100 + day);
}

std::vector<uint8_t> BuildRealTimeRequest(const CodeInfo& code, uint8_t serial, uint32_t key) {
  std::vector<uint8_t> out = Head(KLineType::RealTime, serial, key, code, sizeof code);
  memcpy(out.data() + 20, &code, sizeof code);
  return out;
}

std::vector<uint8_t> BuildKLineRequestBytes(const KLineRequestParams& params, const CodeInfo& code, uint8_t serial,
                                            uint32_t key) {
  std::vector<uint8_t> out = Head(KLineType::Request, serial, key, code, 24);
  KLineRequestParams sent = params;
  sent.code = code;
  memcpy(out.data() + 20, &sent, sizeof sent);
  return out;
}

uint16_t ScaledRequestCount(int count, int multiplier) {
  const int64_t product = static_cast<int64_t>(count) * multiplier;
  if (product > 0x7FFF) return 32000;
  return product < 0 ? 0 : static_cast<uint16_t>(product);
}

uint16_t OverlayFirstCount(int count, int start) {
  const int64_t sum = static_cast<int64_t>(count) + std::max(start, 0);
  return sum > 0x7FFF ? 32000 : static_cast<uint16_t>(std::max<int64_t>(sum, 0));
}

bool ReadKLineAnswer(const uint8_t* data, size_t length, KLineAnswer& out) {
  out = KLineAnswer();
  if (!data || length < 16) return false;
  out.type = Get<uint16_t>(data, 0);
  out.serial = data[2];
  out.key = Get<uint32_t>(data, 4);
  memcpy(&out.code, data + 8, sizeof out.code);
  size_t first = 0;
  switch (out.type) {
    case KLineType::Records:
    case KLineType::MoreRecords:
      if (length < 20) return false;
      first = 20;
      break;
    case KLineType::RecordsWithStart:
      if (length < 24) return false;
      out.newStart = Get<int32_t>(data, 20);
      first = 24;
      break;
    case KLineType::NewStart:
      if (length < 20) return false;
      out.newStart = Get<int32_t>(data, 16);
      return true;
    case KLineType::NoOlder:
      return true;
    default:
      return false;
  }
  out.declared = Get<int32_t>(data, 16);
  const size_t room = (length - first) / KLineAnswerRecordSize;
  const size_t n = out.declared > 0 ? std::min(static_cast<size_t>(out.declared), room) : 0;
  out.records.resize(n);
  for (size_t i = 0; i < n; ++i) {
    KLineBar& bar = out.records[i];
    memset(&bar, 0, sizeof bar);
    memcpy(&bar, data + first + i * KLineAnswerRecordSize, KLineAnswerRecordSize);
  }
  return true;
}

namespace {
// The order of a record in a merge: its date, or for the MMDDhhmmss of a
// multi-period of seconds (`secondsNear` not 0) its time in the year nearest
// `secondsNear`, so the bars of 31 December come before those of 1 January.
int64_t MergeKey(uint32_t date, time_t secondsNear) {
  return secondsNear ? static_cast<int64_t>(SecondsDateTime(date, secondsNear)) : static_cast<int64_t>(date);
}

// The shared merge: `serverWins` lets a later record of an equal date replace
// the kept one unless it came from the local store.
void Merge(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer, bool minute, bool serverWins,
           time_t secondsNear) {
  if (answer.empty()) return;
  std::vector<KLineBar> work = received;
  const int64_t firstDate = MergeKey(answer.front().date, secondsNear),
                lastDate = MergeKey(answer.back().date, secondsNear);
  size_t at = 0;
  while (at < work.size()) {
    const int64_t date = MergeKey(work[at].date, secondsNear);
    if (date >= firstDate && date <= lastDate) {
      work.erase(work.begin() + at);
      continue;
    }
    if (date > lastDate) break;
    ++at;
  }
  work.insert(work.begin() + at, answer.begin(), answer.end());
  std::stable_sort(work.begin(), work.end(), [secondsNear](const KLineBar& a, const KLineBar& b) {
    return MergeKey(a.date, secondsNear) < MergeKey(b.date, secondsNear);
  });
  std::vector<KLineBar> result;
  result.reserve(work.size());
  for (const KLineBar& bar : work) {
    if (!IsValidBar(bar, minute)) continue;
    if (!result.empty() && result.back().date == bar.date) {
      if (serverWins && !(bar.flags & BarFromStore)) result.back() = bar;
      continue;
    }
    result.push_back(bar);
  }
  if (!result.empty()) received.swap(result);
}
}  // namespace

void MergeDayRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer, time_t secondsNear) {
  if (answer.empty()) return;
  if (received.empty()) {
    for (const KLineBar& bar : answer)
      if (IsValidBar(bar, false)) received.push_back(bar);
    return;
  }
  Merge(received, answer, false, false, secondsNear);
}

void MergeMinuteRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer) {
  if (answer.empty()) return;
  if (received.empty()) {
    for (const KLineBar& bar : answer)
      if (IsValidBar(bar, true)) received.push_back(bar);
  }
  Merge(received, answer, true, true, 0);
}

void ReplaceNewestRecords(std::vector<KLineBar>& received, const std::vector<KLineBar>& answer, bool minute,
                          time_t secondsNear) {
  std::vector<KLineBar> newest;
  for (const KLineBar& bar : answer)
    if (IsValidBar(bar, minute)) newest.push_back(bar);
  if (newest.empty()) return;
  auto earlier = [secondsNear](const KLineBar& a, const KLineBar& b) {
    return MergeKey(a.date, secondsNear) < MergeKey(b.date, secondsNear);
  };
  std::stable_sort(newest.begin(), newest.end(), earlier);
  std::vector<KLineBar> result;
  result.reserve(received.size() + newest.size());
  for (const KLineBar& bar : received)
    if (earlier(bar, newest.front())) result.push_back(bar);
  for (const KLineBar& bar : newest)
    if (result.empty() || result.back().date != bar.date) result.push_back(bar);
  received.swap(result);
}

void MergeTrendBars(std::vector<KLineBar>& working) {
  if (working.empty()) return;
  auto direction = [&](size_t i) {
    const int32_t close = working[i].close;
    const int32_t previous = i == 0 || working[i - 1].close == 0 ? close : working[i - 1].close;
    if (close == 0 || close == previous) return 0;
    return close > previous ? 1 : -1;
  };
  std::vector<KLineBar> out;
  KLineBar run = working[0];
  int runDirection = direction(0);
  auto flush = [&](const KLineBar& last) {
    KLineBar merged = run;
    merged.date = last.date;
    merged.close = last.close;
    out.push_back(merged);
  };
  KLineBar last = working[0];
  for (size_t i = 1; i < working.size(); ++i) {
    const KLineBar& bar = working[i];
    const int d = direction(i);
    if (d != 0 && runDirection != 0 && d != runDirection) {
      flush(last);
      run = bar;
      runDirection = d;
    } else {
      if (runDirection == 0) runDirection = d;
      run.high = std::max(run.high, bar.high);
      run.low = std::min(run.low, bar.low);
      run.amount += bar.amount;
      run.volume += bar.volume;
    }
    last = bar;
  }
  flush(last);
  working.swap(out);
}

uint32_t RedateNightRecord(uint32_t date, const short* sections) {
  uint32_t hhmm = date % 10000;
  const uint32_t mmdd = date / 10000 % 10000;
  // the record's own year: a record of another year than the trading date's
  // keeps its calendar, and one moved back over New Year's Day takes the
  // year before
  struct tm t = {};
  t.tm_year = static_cast<int>(date / 100000000) + 1990 - 1900;
  t.tm_mon = static_cast<int>(mmdd / 100) - 1;
  t.tm_mday = static_cast<int>(mmdd % 100);
  t.tm_hour = 12;
  const int minutes = static_cast<int>(hhmm / 100) * 60 + static_cast<int>(hhmm % 100);
  if (minutes >= NightFrom) t.tm_mday -= 1;  // the night's opening minute too
  // a bar dated at the opening of the afternoon (13:30) closes the section
  // before it; where 13:30 lies inside a section it is a bar of its own
  if (minutes == AfternoonOpenAfterBreak && sections) {
    for (int s = 1; s < SectionCount && sections[2 * s] >= 0 && sections[2 * s + 1] >= 0; ++s) {
      const short close = sections[2 * s - 1];
      if (sections[2 * s] == AfternoonOpenAfterBreak && close >= 0 && close < AfternoonOpenAfterBreak) {
        hhmm = static_cast<uint32_t>(close / 60 * 100 + close % 60);
        break;
      }
    }
  }
  timegm(&t);  // normalises the day moved back over a month's or a year's start
  if (t.tm_year + 1900 < 1990) return date;
  return static_cast<uint32_t>(t.tm_year + 1900 - 1990) * 100000000u + static_cast<uint32_t>(t.tm_mon + 1) * 1000000u +
         static_cast<uint32_t>(t.tm_mday) * 10000u + hhmm;
}

int GetMoreHistoryCount(HistoryState& state, int periodKind, int multiDays) {
  if (state.morePending == 1 || state.start == -1) return 0;
  int factor = 1;
  switch (periodKind) {
    case 3:
      factor = 3;
      break;
    case 4:
      factor = 6;
      break;
    case 5:
      factor = 12;
      break;
    case 7:
      factor = 5;
      break;
    case 8:
      factor = 30;
      break;
    case 9:
      factor = multiDays < 1 ? 10 : multiDays;
      break;
    case 10:
      factor = 36;
      break;
    default:
      break;
  }
  int64_t count = static_cast<int64_t>(factor) * 100;
  if (state.start / 2 > count) count = state.start / 2;
  if (count > 0x7FFF) count = 32000;
  state.morePending = 1;
  return static_cast<int>(count);
}

QuoteKind MakeQuoteKind(const CodeInfo& code, int priceUnit, int32_t recordLotSize) {
  QuoteKind kind;
  const uint16_t type = static_cast<uint16_t>(code.type);
  kind.codeType = type;
  kind.priceUnit = priceUnit;
  static const struct {
    const char* code;
    size_t length;
  } spots[] = {{"AG999", 6}, {"AG9999", 6}, {"AU100", 5}, {"AU50", 4}, {"AU9995", 6}, {"AU9999", 6}, {"PT9995", 6}};
  for (const auto& spot : spots)
    if (strncmp(code.code, spot.code, std::min(spot.length, sizeof code.code)) == 0) kind.listedSpot = true;
  const uint16_t marketClass = type & 0xF000, bourse = type & 0xFF00;
  kind.futuresLike = marketClass == 0x4000 || (marketClass == 0x5000 && bourse != 0x5100) ||
                     (marketClass == 0x6000 && !kind.listedSpot && bourse != 0x6300);
  if (marketClass == 0x8000 || marketClass == 0x6000) {
    kind.volumeDivisor = 1;
  } else if (IsIndexCode(code.type)) {
    kind.volumeDivisor = 1;
    kind.amountFactor = 100;
  } else if (bourse == 0x1100 && GetCodeKind(code.type) == 10) {
    kind.volumeDivisor = recordLotSize;
  } else {
    kind.volumeDivisor = GetLotSize(&code, 0);
  }
  if (kind.volumeDivisor == 0) kind.volumeDivisor = 1;
  return kind;
}

// The stock record carries its amount as a float; the futures record of
// the contracts marked futures-like carries its open interest there, an
// integer (as the quote forms read both records).
float QuoteAmount(const RealTimeQuote& quote, bool futuresLike) {
  if (futuresLike) return static_cast<float>(quote.amountBits);
  float value;
  memcpy(&value, &quote.amountBits, sizeof value);
  return value;
}

int RaiseToBarEnd(int m, int periodKind) {
  int length = 1;
  switch (periodKind) {
    case 2:
      length = 5;
      break;
    case 3:
      length = 15;
      break;
    case 4:
      length = 30;
      break;
    case 5:
      length = 60;
      break;
    case 10:
      length = 180;
      break;
    default:
      break;
  }
  if (!IsMinutePeriod(periodKind)) return m;
  return length * ((m - 1) / length + 1);
}

uint32_t TimeToPackedDate(time_t when, int periodKind, int multiMode) {
  struct tm t;
  gmtime_r(&when, &t);
  if (periodKind == 9 && multiMode == 1)
    return PackDate(1, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
  if (periodKind == 9 && multiMode == 2)
    return static_cast<uint32_t>(t.tm_mon + 1) * 100000000u + t.tm_mday * 1000000u + t.tm_hour * 10000u +
           t.tm_min * 100u + t.tm_sec;
  if (periodKind >= 6 && periodKind <= 9) return PackDate(6, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0, 0);
  return PackDate(1, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
}

namespace {
time_t DayTime(uint32_t yyyymmdd) {
  struct tm t = {};
  t.tm_year = static_cast<int>(yyyymmdd / 10000) - 1900;
  t.tm_mon = static_cast<int>(yyyymmdd / 100 % 100) - 1;
  t.tm_mday = static_cast<int>(yyyymmdd % 100);
  return timegm(&t);
}

}  // namespace

// The time of a seconds date (MMDDhhmmss, which carries no year) in the
// year that puts it nearest `near`: a bar of 31 December stays before a
// quote of 1 January.
time_t SecondsDateTime(uint32_t date, time_t near) {
  struct tm nearTm;
  gmtime_r(&near, &nearTm);
  time_t best = 0;
  int64_t nearest = -1;
  for (int year = nearTm.tm_year - 1; year <= nearTm.tm_year + 1; ++year) {
    struct tm t = {};
    t.tm_year = year;
    t.tm_mon = static_cast<int>(date / 100000000u) - 1;
    t.tm_mday = static_cast<int>(date / 1000000u % 100u);
    t.tm_hour = static_cast<int>(date / 10000u % 100u);
    t.tm_min = static_cast<int>(date / 100u % 100u);
    t.tm_sec = static_cast<int>(date % 100u);
    const time_t at = timegm(&t);
    const int64_t distance = at > near ? at - near : near - at;
    if (nearest < 0 || distance < nearest) {
      nearest = distance;
      best = at;
    }
  }
  return best;
}

int PushedBarPeriod(int periodKind, int multiMode, bool serverBars) {
  if (serverBars) return periodKind;
  if (periodKind == 7 || periodKind == 8 || (periodKind == 9 && multiMode == 0)) return 6;
  if (periodKind == 9 && multiMode == 1) return 1;
  return periodKind;
}

int BuildBarFromQuote(KLineBar& bar, const RealTimeQuote& q, time_t quoteTime, int periodKind, time_t& barStart,
                      PushTotals& totals, const QuoteKind& kind) {
  const int divisor = kind.volumeDivisor == 0 ? 1 : kind.volumeDivisor;
  // kind 9 of minutes or seconds: bars of `multiplier` minutes (seconds)
  const bool multiTime = periodKind == 9 && (kind.multiMode == 1 || kind.multiMode == 2);
  const bool dayPeriod = periodKind >= 6 && periodKind <= 9 && !multiTime;
  struct tm quoteTm;
  gmtime_r(&quoteTime, &quoteTm);
  bool isNew = bar.date == 0, absolute = false;
  if (multiTime && isNew) {
    barStart = quoteTime;  // the first bar's minutes (seconds) count from its first quote
  } else if (multiTime && barStart == 0) {
    // the first quote after the server's bars: the newest bar ends at its
    // date, a quote past it starts the next bar
    isNew = kind.multiMode == 2 ? quoteTime > SecondsDateTime(bar.date, quoteTime)
                                : TimeToPackedDate(quoteTime, periodKind, kind.multiMode) > bar.date;
    barStart = quoteTime;
  } else if (multiTime) {
    // the bar goes on while less than the multiplier's minutes (seconds)
    // have passed since its start
    const time_t unit = kind.multiMode == 1 ? 60 : 1;
    if ((quoteTime - barStart) / unit >= std::max(kind.multiplier, 1)) {
      isNew = true;
      barStart = quoteTime;
    }
  } else if (!isNew) {
    if (periodKind == 6 || periodKind == 8 || periodKind == 7 || periodKind == 9) {
      const time_t barTime = DayTime(bar.date);
      struct tm barTm;
      gmtime_r(&barTime, &barTm);
      if (periodKind == 6) isNew = barTm.tm_mday != quoteTm.tm_mday || barTm.tm_mon != quoteTm.tm_mon;
      else if (periodKind == 8) isNew = barTm.tm_mon != quoteTm.tm_mon || barTm.tm_year != quoteTm.tm_year;
      else if (periodKind == 7) isNew = !(quoteTm.tm_wday >= barTm.tm_wday && quoteTime - barTime < 7 * 86400);
      // only the day bar holds the day's totals; a longer one adds what
      // was dealt since the last quote
      absolute = !isNew && periodKind == 6;
    } else if (IsMinutePeriod(periodKind)) {
      // the newest bar (the server's last one too) ends at its date: a quote
      // of a later minute starts the next bar, one of its minute or a late
      // one of an earlier minute goes into it
      isNew = TimeToPackedDate(quoteTime, periodKind) > bar.date;
    } else {
      isNew = true;
    }
  }
  const float amount = QuoteAmount(q, kind.futuresLike);
  // a total below the last one (the day's totals started again) adds
  // nothing to a minute; a bar of several days takes the new day's totals
  const bool restarted = totals.lastVolume != 0 && q.volume < totals.lastVolume;
  const bool newDayOfLongBar = restarted && dayPeriod && periodKind != 6;
  const uint32_t lastVolume = newDayOfLongBar ? 0 : totals.lastVolume;
  const float lastAmount = newDayOfLongBar && !kind.futuresLike ? 0 : totals.lastAmount;
  const bool based = totals.lastVolume != 0 || totals.counted;
  const int32_t volumeStep = (based && q.volume > lastVolume) || newDayOfLongBar
                                 ? static_cast<int32_t>((static_cast<int64_t>(q.volume) - lastVolume) / divisor)
                                 : 0;
  int32_t amountStep = 0;
  if (kind.futuresLike) amountStep = static_cast<int32_t>(amount - lastAmount);
  else if (lastAmount > 0 || totals.counted || newDayOfLongBar)
    amountStep = static_cast<int32_t>((amount - lastAmount) * kind.amountFactor / 1000);
  // the day's totals as they stand, for the day period's bar
  auto takeDayTotals = [&] {
    bar.volume = q.volume / static_cast<uint32_t>(divisor);
    const uint16_t type = static_cast<uint16_t>(kind.codeType);
    if (kind.futuresLike || (type & 0xF000) == 0x4000) bar.amount = static_cast<int32_t>(amount);
    else if (kind.listedSpot || (type & 0xFF00) == 0x6300)
      bar.amount = static_cast<int32_t>(amount * kind.amountFactor * 10);
    else bar.amount = static_cast<int32_t>(amount * kind.amountFactor / (kind.priceUnit > 0 ? kind.priceUnit : 1));
  };
  if (isNew) {
    if (dayPeriod) {
      bar.open = q.open;
      bar.high = q.high;
      bar.low = q.low;
    } else {
      bar.open = bar.high = bar.low = q.newest;
    }
    bar.close = q.newest;
    if (periodKind == 6) {
      // a new day's totals start with it: the difference to the last push
      // (of the day before) is no volume of the day
      takeDayTotals();
    } else {
      bar.volume = static_cast<uint32_t>(volumeStep);
      bar.amount = amountStep;
    }
  } else {
    bar.close = q.newest;
    if (periodKind == 6) {
      bar.high = q.high;
      bar.low = q.low;
    } else {
      bar.high = std::max(bar.high, bar.close);
      bar.low = std::min(bar.low, bar.close);
    }
    if (!absolute) {
      bar.volume += static_cast<uint32_t>(volumeStep);
      bar.amount += amountStep;
    } else if (periodKind == 6) {
      takeDayTotals();
    }
  }
  totals.lastVolume = q.volume;
  totals.lastAmount = amount;
  totals.counted = true;
  const uint16_t type = static_cast<uint16_t>(kind.codeType);
  if ((type & 0xF000) == 0x8000 || (type & 0xFF00) == 0x6300 || (type & 0xFF00) == 0x6400) {
    bar.volume = 0;
    totals.lastVolume = 0;
  }
  bar.extra = q.extra * 10;
  // a minute bar keeps its end when a late quote goes into it
  if (isNew || !IsMinutePeriod(periodKind)) bar.date = TimeToPackedDate(quoteTime, periodKind, kind.multiMode);
  return isNew ? 1 : 0;
}

void InvertPrices(std::vector<KLineBar>& bars, int priceUnit) {
  const int64_t square = static_cast<int64_t>(priceUnit) * priceUnit;
  auto invert = [&](int32_t v) { return v > 0 ? static_cast<int32_t>(square / v) : v; };
  for (KLineBar& bar : bars) {
    bar.open = invert(bar.open);
    bar.close = invert(bar.close);
    bar.high = invert(bar.high);
    bar.low = invert(bar.low);
    if (bar.high > 0 && bar.low > 0) std::swap(bar.high, bar.low);  // the lowest price is now the highest
  }
}

namespace {
// A packed date as seconds of a calendar time; false for another kind. Kind 9
// of minutes (`multiMode` 1) carries the minute form, of seconds (2) the
// MMDDhhmmss read in the year nearest `secondsNear`.
bool PackedDateTime(int kind, uint32_t date, int multiMode, time_t secondsNear, int64_t& seconds) {
  struct tm fields {};
  if (kind == 9 && multiMode == 2) {
    seconds = static_cast<int64_t>(SecondsDateTime(date, secondsNear));
    return true;
  }
  if (IsMinutePeriod(kind) || (kind == 9 && multiMode == 1)) {
    fields.tm_year = static_cast<int>(date / 100000000u) + 1990 - 1900;
    const uint32_t rest = date % 100000000u;
    fields.tm_mon = static_cast<int>(rest / 1000000u) - 1;
    fields.tm_mday = static_cast<int>(rest / 10000u % 100u);
    fields.tm_hour = static_cast<int>(rest / 100u % 100u);
    fields.tm_min = static_cast<int>(rest % 100u);
  } else if (kind >= 6 && kind <= 9) {
    fields.tm_year = static_cast<int>(date / 10000u) - 1900;
    fields.tm_mon = static_cast<int>(date / 100u % 100u) - 1;
    fields.tm_mday = static_cast<int>(date % 100u);
  } else {
    return false;
  }
  seconds = static_cast<int64_t>(timegm(&fields));
  return true;
}
}  // namespace

int64_t PackedDateDistance(int kind, uint32_t a, uint32_t b, int multiMode, time_t secondsNear) {
  int64_t first = 0, second = 0;
  if (!PackedDateTime(kind, a, multiMode, secondsNear, first) ||
      !PackedDateTime(kind, b, multiMode, secondsNear, second))
    return 0;
  const int64_t seconds = first > second ? first - second : second - first;
  return seconds * 10000000;
}

int FindNearestDate(const std::vector<KLineBar>& records, uint32_t date, int kind, int multiMode, time_t secondsNear) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].date == date) return static_cast<int>(i);
  int best = 0;
  int64_t nearest = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const int64_t distance = PackedDateDistance(kind, records[i].date, date, multiMode, secondsNear);
    if (nearest < 0 || distance <= nearest) {
      nearest = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}
