#pragma once
// The quote session's one subscription of pushes (0x0A01). Each request
// replaces the one before, so every request names the instruments of every
// view, each once: the rows of every table, then the instruments the other
// views (the chart pages) show. A request identical to the one the session
// sent last is not sent again. Main thread only.
#include <stdint.h>

#include <functional>
#include <utility>
#include <vector>

#include "quotation/foundation/stocks/CodeKey.h"

class PushSubscription {
 public:
  // Sends a request on the session; false when it did not leave.
  using Sender = std::function<bool(const std::vector<uint8_t>& request)>;
  // The session's sender, installed by `owner`; a sender installed anew (a
  // new session) sends its first request whatever went before.
  void SetSender(const void* owner, Sender sender);
  // Takes the sender back when `owner` installed it.
  void DropSender(const void* owner);
  bool HasSender() const { return static_cast<bool>(m_sender); }
  // The instruments a view other than a table shows (none: it shows none
  // any more, as when it closes).
  void SetViewStocks(const void* view, const std::vector<CodeInfo>& stocks);
  // Every view's instruments, each once: the tables' rows first.
  std::vector<CodeInfo> Collect() const;
  // Subscribes the pushes of every view's instruments unless the session
  // sent that very request last. While no view shows an instrument the
  // `fallback` is subscribed (the first view's request still goes out
  // after it), and without one nothing is sent: a request naming none
  // would stand for every instrument. The number of
  // instruments the request sent named, 0 when nothing left. While the
  // request switch is off (a page being built) nothing leaves: the renewal
  // is held and made once the switch is on again.
  int Renew(const std::vector<CodeInfo>& fallback = {});
  // Whether the request being sent is the stand-in's (no view shows an
  // instrument): the sender's to ask while it sends; what it names is no
  // view's, so the first view's request goes out whatever it names.
  bool SendingStandIn() const { return m_sendingStandIn; }
  // Whether a renewal waits for the request switch.
  bool Held() const { return m_held; }
  // The switch is on again: the renewal held, if any, is made now.
  int RenewHeld();
  // The session's subscription was replaced on another road (a chart batch
  // that resets and subscribes): the next request goes out whatever it names.
  void Forget() { m_last.clear(); }
  // The request naming the instruments, as the batches' subscriptions: the
  // 20-byte head (type 0x0A01, serial 0, market 1 at byte 3 as 4, their
  // number at offset 16), their codes and 8 zero bytes.
  static std::vector<uint8_t> BuildRequest(const std::vector<CodeInfo>& stocks);

 private:
  const void* m_owner = nullptr;
  Sender m_sender;
  std::vector<uint8_t> m_last;  // the request the session sent last
  bool m_held = false;          // a renewal waits for the request switch
  bool m_sendingStandIn = false;
  std::vector<CodeInfo> m_heldFallback;
  std::vector<std::pair<const void*, std::vector<CodeInfo>>> m_views;
};

PushSubscription& GetPushSubscription();
