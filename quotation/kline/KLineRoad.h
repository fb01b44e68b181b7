#pragma once
// KLineRoad, the K-line pane's side of the data road: its request
// parameters, its items (the main instrument and the overlays, each with
// the records received for it), the requests it builds and the answers it
// takes. The road's key is an id of the platform's id table, released with
// the road, so a late answer never reaches a road that took its place.
#include <stdint.h>

#include <bitset>
#include <functional>
#include <utility>
#include <vector>

#include "quotation/kline/KLineData.h"

struct KLineItem {
  CodeInfo code{};
  bool firstRequested = false;
  std::vector<KLineBar> received;
  // Whether an answer to the item's records came (records, none, or no
  // older ones) since the item was set.
  bool answered = false;
};

class KLineRoad {
 public:
  KLineRoad();
  ~KLineRoad();
  KLineRoad(const KLineRoad&) = delete;
  KLineRoad& operator=(const KLineRoad&) = delete;

  uint32_t Key() const { return key_; }
  // The main instrument (item 0) and the overlays after it; a new main
  // instrument clears the items and the counters.
  // `overlays`: what becomes of the overlay items.
  enum Overlays { DropOverlays, KeepOverlays, ClearOverlays };
  void SetMain(const CodeInfo& code, int periodKind, Overlays overlays = DropOverlays);
  void AddOverlay(const CodeInfo& code);
  std::vector<KLineItem>& Items() { return items_; }
  const std::vector<KLineItem>& Items() const { return items_; }
  KLineRequestParams& Params() { return params_; }
  const KLineRequestParams& Params() const { return params_; }
  HistoryState& History() { return history_; }
  int PeriodKind() const { return period_; }
  // Kind 9's kind of base record and count.
  void SetMultiPeriod(const MultiPeriodSetting& multi) { multi_ = multi; }
  const MultiPeriodSetting& MultiPeriod() const { return multi_; }
  // The bars of a multi-period of seconds carry MMDDhhmmss, without a year:
  // it is the year nearest the clock's time (the current time unless set).
  bool SecondsDates() const { return period_ == 9 && multi_.kind == 2; }
  void SetClock(std::function<time_t()> clock) { clock_ = std::move(clock); }
  time_t Now() const { return clock_ ? clock_() : time(nullptr); }

  // The main request then one per overlay; `figureBars` is what the K-line
  // figure asks for (its bars, look-back, less what it holds), 0 without one.
  // Empty when the period is refused.
  std::vector<std::vector<uint8_t>> BuildRequests(uint8_t serial, int figureBars);
  // The main request alone, for `code` (null: the main instrument's);
  // empty when the period is refused. The overlays are left as they are.
  std::vector<uint8_t> BuildMainRequest(uint8_t serial, int figureBars, const CodeInfo* code = nullptr);

  // The serials the road's requests went out under since it asked afresh:
  // a new asking (a new instrument, period or a fresh request of every
  // record) begins with its serial, and an overlay's first request adds
  // its own. Besides them the serial of the latest refresh (a page's or
  // the frame's batch) counts, that one alone: a later refresh takes its
  // place. An answer under any of them is the road's; the answers of an
  // asking before, and of a refresh before the latest, are stale.
  void BeginAsking(uint8_t serial);
  void AddAsked(uint8_t serial) { asked_.set(serial); }
  bool Asked(uint8_t serial) const { return asked_.test(serial) || static_cast<int>(serial) == refresh_; }
  // The main request of a refresh under `serial` (for `code`, null: the
  // main instrument's). While the road holds nothing of the server's yet
  // it is the first request, as BuildMainRequest builds it. Once it holds
  // the server's records it asks for the newest `newestBars` bars or
  // `newestRecords` base records, whichever is more (start 0; above 0x7FFF
  // records 32000), and leaves the road's parameters alone: the answer's bars take the
  // place of the held bars from their first one's time on (the earlier
  // ones stay) without moving start, so paging back with older blocks
  // goes on where it stood. Empty when the period is refused.
  std::vector<uint8_t> BuildRefreshRequest(uint8_t serial, int figureBars, int newestBars, int newestRecords = 0,
                                           const CodeInfo* code = nullptr);

  // Takes an answer addressed to the road under one of its serials: answers
  // the index of the item that received records, -1 when nothing was taken.
  int TakeAnswer(const uint8_t* data, size_t length, bool fromLocalStore);
  bool LastFromLocalStore() const { return fromLocal_; }
  // A refresh's request was built and its answer has not come yet (a new
  // asking forgets it).
  bool RefreshAwaited() const { return refreshAwaited_; }
  // How many answers of a refresh of the newest bars the road has taken.
  int NewestAnswersTaken() const { return newestTaken_; }

  // The day's totals of the main instrument's real-time answer, which the
  // pane asks for with its bars: the first push counts on from them. Totals
  // a push gave stay.
  void TakeRealTimeTotals(const RealTimeQuote& quote, const QuoteKind& kind);
  // A real-time quote for the main instrument: a push after an instrument
  // change that has no totals to count on from only records its own; later
  // ones update the newest bar or start one. A push that comes before any
  // answer to the main instrument's records starts no bar either (it would
  // stand alone until the history came): it only gives its totals when
  // none were counted. Answers 1 when the received records changed.
  int UpdateCurrentBar(const RealTimeQuote& quote, time_t quoteTime, const QuoteKind& kind);
  const PushTotals& Totals() const { return totals_; }

 private:
  int FindItem(const CodeInfo& code) const;

  uint32_t key_ = 0;
  int period_ = 6;
  MultiPeriodSetting multi_;
  bool fromLocal_ = false;
  KLineRequestParams params_{};
  HistoryState history_;
  PushTotals totals_;
  time_t barStart_ = 0;
  std::function<time_t()> clock_;
  std::vector<KLineItem> items_;
  std::bitset<256> asked_;
  int refresh_ = -1;              // the latest refresh's serial
  bool refreshOfNewest_ = false;  // it asked for the newest bars only
  bool refreshAwaited_ = false;   // its answer has not come yet
  int newestTaken_ = 0;           // answers of the newest bars taken
};
