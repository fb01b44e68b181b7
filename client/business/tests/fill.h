#pragma once
// Fills the instrument table and the position cache the way a login's
// answers would, for the tests of this folder and of the folders that use
// these tables (the trade handling's tests include it too).
#include <string>

#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"

namespace tablefill {

// An instrument of the table: its market kind, tick and lot weight.
inline void AddInst(const std::string& id, int marketKind, double tick, int = 0, int = 0, double measureUnit = 0) {
  InstInfo info;
  info.key = InstKey(id, 1);
  info.marketKind = marketKind;
  info.tick = tick;
  info.measureUnit = measureUnit;
  info.UpdatePriceUnit();
  CInstMgr::Instance().AddInst(info);
}

inline void ResetTables() {
  CInstMgr::Instance().Clear();
  CCustPosiCache::Instance().Clear();
}

// Empties the position cache only.
inline void ResetPositions() { CCustPosiCache::Instance().Clear(); }

inline void SetPosition(const PosiEntry& entry, bool forward) {
  CCustPosiCache::Instance().PutPosition(entry, forward);
}

// Storage held under a variety name.
inline void SetStorage(const std::string& varietyName, const StorageEntry& entry) {
  StorageEntry named = entry;
  named.key = InstKey(varietyName, 1);
  CCustPosiCache::Instance().PutStorage(named);
}

}  // namespace tablefill
