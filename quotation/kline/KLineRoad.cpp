/*
 * Builds the K-line requests for a main instrument and its overlays, and files the answers as bars
 * per instrument. Item 0 is the main one and the overlays follow. SetMain starts a new road,
 * BeginAsking registers a serial, and the Build methods produce the request bytes from params_,
 * whose start is the place reached in the history. TakeAnswer matches an answer by serial, key and
 * code before merging it, and UpdateCurrentBar then carries the newest bar on from pushed quotes.
 */
#include "quotation/kline/KLineRoad.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"

// The id travels in the requests, and TakeAnswer accepts an answer only if its key resolves to
// this very object.
KLineRoad::KLineRoad() : key_(platform::IdOf(this)) {}

KLineRoad::~KLineRoad() { platform::ReleaseId(this); }

void KLineRoad::SetMain(const CodeInfo& code, int periodKind, Overlays overlays) {
  if (overlays == DropOverlays || items_.empty()) {
    items_.clear();
    items_.push_back(KLineItem{code, false, {}});
  } else {
    items_[0] = KLineItem{code, false, {}};
    // Overlays that stay must ask for their first page again, since the place in the history
    // restarts below. Their bars survive unless ClearOverlays was passed.
    for (KLineItem& overlay : items_) {
      overlay.firstRequested = false;
      if (overlays == ClearOverlays) overlay.received.clear();
    }
  }
  period_ = periodKind;
  params_ = KLineRequestParams();
  history_ = HistoryState();
  totals_ = PushTotals();
  barStart_ = 0;
  fromLocal_ = false;
  refreshAwaited_ = false;
}

void KLineRoad::BeginAsking(uint8_t serial) {
  asked_.reset();
  asked_.set(serial);
  // Serials are never negative, so -1 matches no answer and no refresh is pending.
  refresh_ = -1;
  refreshOfNewest_ = false;
  refreshAwaited_ = false;
}

std::vector<uint8_t> KLineRoad::BuildRefreshRequest(uint8_t serial, int figureBars, int newestBars, int newestRecords,
                                                    const CodeInfo* code) {
  refresh_ = serial;
  refreshOfNewest_ = false;
  refreshAwaited_ = !items_.empty();
  // With the road still at the newest page, an ordinary main request already covers the newest
  // bars.
  if (params_.start <= 0) return BuildMainRequest(serial, figureBars, code);
  KLinePeriodInfo info;
  if (items_.empty() || !GetKLinePeriodInfo(period_, info, multi_)) return {};
  // A copy, so that asking for the newest bars doesn't lose the older place params_ has reached.
  KLineRequestParams newest = params_;
  newest.multiplier = info.multiplier;
  newest.baseType = info.baseType;
  newest.start = 0;
  newest.count = std::max(ScaledRequestCount(newestBars, info.multiplier), ScaledRequestCount(newestRecords, 1));
  newest.code = code ? *code : items_[0].code;
  // TakeAnswer knows a refresh by its serial alone. If the serial is already in use for ordinary
  // requests, the answer is merged in the ordinary way instead.
  refreshOfNewest_ = !asked_.test(serial);
  return BuildKLineRequestBytes(newest, newest.code, serial, key_);
}

void KLineRoad::AddOverlay(const CodeInfo& code) { items_.push_back(KLineItem{code, false, {}}); }

int KLineRoad::FindItem(const CodeInfo& code) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].code.type == code.type && memcmp(items_[i].code.code, code.code, sizeof code.code) == 0)
      return static_cast<int>(i);
  return -1;
}

std::vector<uint8_t> KLineRoad::BuildMainRequest(uint8_t serial, int figureBars, const CodeInfo* code) {
  KLinePeriodInfo info;
  if (items_.empty() || !GetKLinePeriodInfo(period_, info, multi_)) return {};
  params_.multiplier = info.multiplier;
  params_.baseType = info.baseType;
  // A start of -1, left by a NoOlder answer, returns to 0 here and the newest page is asked for. A
  // count below 30 becomes 80: 20 figure bars ask for 80, 120 stay 120, before scaling.
  if (params_.start <= 0) {
    params_.start = 0;
    history_.morePending = 0;
    history_.start = 0;
    int count = figureBars > 0 ? figureBars : params_.count;
    if (count < 30) count = 80;
    params_.count = ScaledRequestCount(count, info.multiplier);
  }
  barStart_ = 0;  // the newest bar of pushes starts anew
  params_.code = code ? *code : items_[0].code;
  return BuildKLineRequestBytes(params_, params_.code, serial, key_);
}

std::vector<std::vector<uint8_t>> KLineRoad::BuildRequests(uint8_t serial, int figureBars) {
  std::vector<std::vector<uint8_t>> out;
  // Must come first: it settles the start and count in params_ that the overlay requests copy.
  std::vector<uint8_t> main = BuildMainRequest(serial, figureBars);
  if (main.empty()) return out;
  out.push_back(std::move(main));
  for (size_t i = 1; i < items_.size(); ++i) {
    KLineRequestParams overlay = params_;
    // An overlay's first request starts at the newest bar, even when the main instrument is
    // already further back. Later ones ask for the same stretch as the main request.
    if (!items_[i].firstRequested) {
      overlay.count = OverlayFirstCount(params_.count, params_.start);
      overlay.start = 0;
      items_[i].firstRequested = true;
    }
    out.push_back(BuildKLineRequestBytes(overlay, items_[i].code, serial, key_));
  }
  return out;
}

int KLineRoad::TakeAnswer(const uint8_t* data, size_t length, bool fromLocalStore) {
  KLineAnswer answer;
  if (!ReadKLineAnswer(data, length, answer)) return -1;
  if (!Asked(answer.serial)) return -1;
  if (answer.key == 0 || platform::Resolve(answer.key) != this) return -1;
  const int item = FindItem(answer.code);
  if (item < 0) return -1;
  // Set even if the answer brings no bars. UpdateCurrentBar can then tell an empty history from
  // one that hasn't arrived, and lets a push open the first bar.
  items_[static_cast<size_t>(item)].answered = true;
  if (static_cast<int>(answer.serial) == refresh_) refreshAwaited_ = false;
  // the newest bars a refresh asked for: they take the place of the held
  // bars from their first one's time on, and start (the road's place in
  // the history) stays where it stood
  const bool newest = refreshOfNewest_ && static_cast<int>(answer.serial) == refresh_;
  // A refresh must not move the place in the history, which both of these answers would do.
  if (newest && (answer.type == KLineType::NewStart || answer.type == KLineType::NoOlder)) return -1;
  switch (answer.type) {
    case KLineType::NewStart:
      params_.start = history_.start = answer.newStart;
      return -1;
    case KLineType::NoOlder:
      params_.start = history_.start = -1;
      history_.morePending = 0;
      return -1;
    default:
      break;
  }
  if (!fromLocalStore && !newest) {
    // An answer either names its new start or moves it on by its length: 200 plus 150 records
    // gives 350.
    if (answer.type == KLineType::RecordsWithStart) params_.start = answer.newStart;
    else params_.start += static_cast<int32_t>(answer.records.size());
    history_.start = params_.start;
    history_.morePending = 0;
  }
  fromLocal_ = fromLocalStore;
  const bool minute = period_ >= 1 && period_ <= 5;
  // every period built of minute records (the 180-minute one and a
  // multi-period of minutes too) takes the night's bars back a day
  KLinePeriodInfo info;
  const bool minuteBase = GetKLinePeriodInfo(period_, info, multi_) &&
                          (info.baseType == MinuteRecords || info.baseType == FiveMinuteRecords);
  const bool night = minuteBase && (static_cast<uint16_t>(items_[0].code.type) & 0xFF00) == 0x6100;
  const KindRecord* kind = night ? GetKindInfo(items_[0].code.type) : nullptr;
  if (fromLocalStore) {
    params_.storedCount = static_cast<int16_t>(params_.storedCount + answer.records.size());
    for (KLineBar& bar : answer.records) bar.flags |= BarFromStore;
  } else {
    const uint16_t type = static_cast<uint16_t>(answer.code.type);
    for (KLineBar& bar : answer.records) {
      if ((type & 0xFF00) == 0x6300 || (type & 0xF000) == 0x8000) bar.volume = 0;
      // Dates are corrected before the merge below, which places the bars by time.
      if (night) bar.date = RedateNightRecord(bar.date, kind ? kind->sections : nullptr);
    }
  }
  try {
    if (newest && !fromLocalStore) {
      ReplaceNewestRecords(items_[item].received, answer.records, minute, SecondsDates() ? Now() : 0);
      ++newestTaken_;
    } else if (minute) MergeMinuteRecords(items_[item].received, answer.records);
    else MergeDayRecords(items_[item].received, answer.records, SecondsDates() ? Now() : 0);
  } catch (const std::bad_alloc&) {
    return -1;  // the item keeps its records
  }
  return item;
}

void KLineRoad::TakeRealTimeTotals(const RealTimeQuote& quote, const QuoteKind& kind) {
  // the foreign-exchange class's record holds no volume
  if (totals_.counted || (static_cast<uint16_t>(kind.codeType) & 0xF000) == 0x8000) return;
  // The first quote fixes the base. Later calls change nothing until SetMain resets the totals.
  totals_.lastVolume = quote.volume;
  totals_.lastAmount = QuoteAmount(quote, kind.futuresLike);
  totals_.counted = true;
}

int KLineRoad::UpdateCurrentBar(const RealTimeQuote& quote, time_t quoteTime, const QuoteKind& kind) {
  if (items_.empty() || period_ == 10) return 0;
  // without a base to count on from, the push's totals become it
  if (!totals_.counted && (static_cast<uint16_t>(kind.codeType) & 0xF000) != 0x8000) {
    TakeRealTimeTotals(quote, kind);
    return 0;
  }
  std::vector<KLineBar>& received = items_[0].received;
  // before the history: no bar of its own, the totals to count on from
  if (received.empty() && !items_[0].answered) {
    TakeRealTimeTotals(quote, kind);
    return 0;
  }
  KLineBar bar{};
  if (!received.empty()) {
    // The last bar is the starting point for the new state. Its flags and mark are cleared so that
    // they don't carry over to a bar built from a push.
    bar = received.back();
    bar.flags = 0;
    bar.mark = 0;
  }
  // the received records of the longer periods are the base records the
  // pane turns into their bars
  const int period = PushedBarPeriod(period_, kind.multiMode, ServerOptions::Test(SavedPeriodsOption) != 0);
  // True means the quote opened a new bar, which is appended; otherwise bar is the last one
  // brought up to date and is written back over it.
  if (BuildBarFromQuote(bar, quote, quoteTime, period, barStart_, totals_, kind)) {
    received.push_back(bar);
    return 1;
  }
  if (received.empty()) return 0;
  received.back() = bar;
  return 1;
}
