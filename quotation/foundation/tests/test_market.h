#pragma once
// A market for tests: one kind with the stocks given, known to the
// program's stock lookups; every market is removed with the object.
#include <stdint.h>

#include <cstring>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace quotetests {

class TestMarket {
 public:
  TestMarket(uint16_t kindType, const std::vector<const char*>& codes, uint16_t priceUnit = 1000) {
    CQVBourseInfo* record = new CQVBourseInfo(static_cast<short>(kindType & 0xFF00));
    const int slot = GetKindIndex(static_cast<short>(kindType));
    record->kindCount = static_cast<short>(slot + 1);
    std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(static_cast<int>(codes.size()));
    KindRecord& kind = record->kinds[slot];
    kind.type = static_cast<short>(kindType);
    kind.stockCount = static_cast<uint16_t>(codes.size());
    kind.priceUnit = priceUnit;
    for (size_t i = 0; i < codes.size(); ++i) {
      StockUserInfo* stock = (*stocks)[i];
      stock->codeInfo.type = static_cast<short>(kindType);
      std::strncpy(stock->codeInfo.code, codes[i], sizeof stock->codeInfo.code);
      record->AddStockKeys(stock->GetCode(), "", "", static_cast<int>(i));
    }
    if (!AddBourseInfo(record)) {
      // the market is there already: it stays, and this record goes
      record->ClearStocks();
      delete record;
    }
  }
  ~TestMarket() { FreeAllBourseInfo(); }
  TestMarket(const TestMarket&) = delete;
  TestMarket& operator=(const TestMarket&) = delete;
};

}  // namespace quotetests
