#pragma once
// The rows of the fixing-price flow lists, kept apart from their list
// controls: the customer's declarations of the session (gold and silver
// order flow) and the rounds of the session (gold and silver fixing-price
// flow) with the latest round's values handed back to the trading window.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/fixing/FpModel.h"

using FpRow = std::map<std::string, std::string>;

// The seven latest-round texts: price, adjustment, bid (market buy), ask
// (market sell), MrDiffAmount, FrAmount, difference.
using FpRoundValues = std::array<std::string, 7>;

enum class FpFlowKind { kGoldOrders, kSilverOrders, kGoldRounds, kSilverRounds };

class FpRowTable {
 public:
  explicit FpRowTable(FpFlowKind kind) : m_kind(kind) {}
  FpFlowKind Kind() const { return m_kind; }
  // The column keys of the list, in display order.
  const std::vector<std::string>& Keys() const;
  const std::vector<FpRow>& Rows() const { return m_rows; }
  std::string Cell(size_t row, const std::string& key) const;
  void Clear() { m_rows.clear(); }

  // An order notification (3164 / 3176): rows of the current session are
  // replaced and appended at the bottom; an order of another session
  // empties the list. `currentGame` is the cache's current session.
  void OrderChanged(const FpFields& order, const std::string& currentGame);
  // Removal by entry phase (3165 / 3177) or, gold only, by side (3166).
  void RemoveByPhase(const FpFields& record);
  void RemoveBySide(const FpFields& record);
  // The order book of the list's metal, filtered by instrument and session.
  void ReloadOrders(const std::map<std::string, FpRecordPtr>& orders, const std::string& inst, const std::string& game);

  // A round record: its rows are replaced, the rows sorted by round and the
  // latest round's values returned.
  FpRoundValues AddRound(const FpFields& round);

 private:
  FpRow GoldOrderRow(const FpFields& order) const;
  FpRow SilverOrderRow(const FpFields& order) const;
  void RemoveWhere(const std::string& inst, const std::string& game, const std::string& round,
                   const std::string& cellKey, const std::string& cellText);
  std::string PriceChange(size_t row) const;

  FpFlowKind m_kind;
  std::vector<FpRow> m_rows;
};

class CWnd;
// Asks the server for its time (display mode 2) and sets the clock's server
// date to it, moved on by half the round trip measured with `ticks`; a
// silver window's clock also takes its difference from the local time.
// False, after telling the user over `owner`, when the server does not
// answer. `halfTrip` receives the half round trip in milliseconds.
bool SyncClockWithServer(FpClock& clock, bool silverWindow, const std::function<uint32_t()>& ticks, CWnd* owner,
                         int32_t* halfTrip = nullptr);
