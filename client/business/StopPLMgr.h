#pragma once
// The stop profit-and-loss settings of deferred positions. An opening match of
// an order this client sent is protected at once by a take-profit and a
// stop-loss order: on the server as conditional orders (transaction 4074,
// sent by the worker thread, never by the broadcast thread that sees the
// match) or as local pre-orders that the pre-order store fires on quotes.
// The settings live in section "PreOrder" of the user settings file and are
// loaded after login; each match is handled once.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/trade/PreOrderInfo.h"
#include "client/trade/TradeRecords.h"

struct MatchRecord;

// The distances of one instrument, in ticks; 0 is none.
struct StopPLInstSetting {
  InstKey key;
  int stopLossTicks = 0;    // "StopLossAjust"
  int stopProfitTicks = 0;  // "StopProfitAjust"
  int dynamicTicks = 0;     // "DysAjust"
};

class CStopPLMgr {
 public:
  static CStopPLMgr& Instance();

  int GetBaseKind() const;
  int GetOrderPriceKind() const;
  int GetAdjustTicks() const;
  bool IsServerMode() const;
  std::map<InstKey, StopPLInstSetting> CopyInstSettings() const;
  std::optional<StopPLInstSetting> FindInstSetting(const InstKey& key) const;

  // Writes "StopPLSetting" (negative kinds raised to 0) and its log line;
  // the settings in memory change with the next LoadSettings.
  void SaveStopPLSetting(int baseKind, int orderPriceKind, int adjustTicks, bool serverMode);
  void WriteStopPLSettingLOG(int baseKind, int orderPriceKind, int adjustTicks, bool serverMode) const;
  // Writes "InstSetting" from the map, in key order, and logs it.
  void WriteInstSetting(const std::map<InstKey, StopPLInstSetting>& settings);
  // Reads both keys again; fewer than four setting values change nothing,
  // an instrument table that does not parse leaves no instrument settings.
  void LoadSettings();

  // Creates the stop orders of a deferred opening match of this client.
  void HandleOpenPosiMatch(const MatchRecord& match);

  bool IsMatchHandled(const std::string& key) const;
  void AddHandledMatch(const std::string& key);
  // The match number followed by "1" for a buy, "0" for a sell.
  static std::string HandledMatchKey(const MatchRecord& match);
  static std::optional<double> GetBasePrice(int baseKind, const MatchRecord& match, bool buy);
  static short GetStopLossTicks(const StopPLInstSetting& setting);
  static int GetOrderPriceType(int orderPriceKind, bool buy);
  static double OffsetPrice(int ticks, double base, bool buy, double tick);

  // Empties settings and handled matches (a new run of the tests).
  void Reset();

 private:
  void HandleOnServer(const PreOrderInfo& stop, const StopPLInstSetting& setting, const MatchRecord& match, double base,
                      bool buy, int orderPriceKind, int adjustTicks);
  void HandleLocally(PreOrderInfo stop, const StopPLInstSetting& setting, const MatchRecord& match, double base,
                     double tick, bool buy, int orderPriceKind, int adjustTicks);

  mutable std::mutex m_lock;
  int m_baseKind = 0;
  int m_orderPriceKind = 0;
  int m_adjustTicks = 0;
  bool m_serverMode = false;
  std::map<InstKey, StopPLInstSetting> m_instSettings;
  std::vector<std::string> m_handledMatches;
};
