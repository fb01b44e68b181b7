#pragma once
// The stop profit-and-loss settings: for an instrument with settings, an
// opening match makes local take-profit and stop-loss pre-orders, and the
// exit of the client warns about working orders that would keep them.
#include <optional>

#include "client/business/TradeRecords.h"

// The distances of one instrument, in ticks.
struct StopPLInstSetting {
    InstKey key;
    int stopLossTicks = 0;
    int stopProfitTicks = 0;
    int dynamicTicks = 0;
};

class CStopPLMgr {
public:
    static CStopPLMgr& Instance();
    // A copy of the instrument's settings; none when it has none.
    std::optional<StopPLInstSetting> FindInstSetting(const InstKey& key) const;
};
