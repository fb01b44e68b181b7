// The codes of the user's own block, kept for the painting of fixed
// columns. One set for the process, used on the UI thread only.
#include "quotation/grid/UserBlocks.h"

#include <set>
#include <string>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
std::set<std::string>& Codes() {
  static std::set<std::string> codes;
  return codes;
}
constexpr char kDefaultSelfBlock[] = "自选板块";
constexpr int kCodeLength = 6;
// Whether the set was made once the markets listed their instruments: the
// block's codes are kept only for instruments the markets know.
bool g_built = false;

bool MarketsListed() {
  for (CQVBourseInfo* market : AllBourseInfo())
    if (market && market->GetStockCount() > 0) return true;
  return false;
}
}  // namespace

void RebuildUserBlockMap() {
  g_built = MarketsListed();
  Codes().clear();
  CPublicData* settings = GetPublicData();
  CString name = settings->GetSelfBlockName();
  if (name.IsEmpty()) name = kDefaultSelfBlock;
  std::vector<StockUserInfo*> stocks;
  settings->LoadBlockStocks(&stocks, name, false, nullptr, nullptr);
  for (const StockUserInfo* stock : stocks) {
    const char* code = stock->codeInfo.code;
    size_t length = 0;
    while (length < kCodeLength && code[length]) ++length;
    Codes().insert(std::string(code, length));
  }
}

bool IsInUserBlockMap(const char* code) {
  // a program that has not made the set yet makes it at the first question
  // after its markets are in, so that the block of the last run is shown
  if (!g_built && MarketsListed()) RebuildUserBlockMap();
  return code && Codes().count(code) != 0;
}
