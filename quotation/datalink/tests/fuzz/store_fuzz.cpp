// Fuzz target: answers that servers send, saved into a store of two
// markets, and the same bytes taken as requests to answer from it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"

#include "platform/base/tests/temp_folder.h"

namespace {

// A market of one kind with its instruments and an open trend file.
void AddStoreMarket(uint16_t type, const std::vector<const char*>& codes) {
  auto* market = new CQVBourseInfo(static_cast<short>(type));
  market->type = static_cast<short>(type);
  market->date = 20240102;
  market->kindCount = 1;
  market->kinds[0].type = static_cast<short>(type);
  market->kinds[0].totalMinutes = 240;
  for (short& section : market->kinds[0].sections) section = -1;
  market->stocks = new std::vector<StockUserInfo*>;
  for (const char* text : codes) {
    auto* stock = new StockUserInfo;
    stock->codeInfo.type = static_cast<short>(type + 1);
    memcpy(stock->codeInfo.code, text, strnlen(text, sizeof stock->codeInfo.code));
    market->stocks->push_back(stock);
    market->AddStockKeys(stock->codeInfo.GetCode(), stock->codeInfo.GetCode(), stock->codeInfo.GetCode(),
                         static_cast<int>(market->stocks->size()) - 1);
  }
  market->stockCount = static_cast<int>(codes.size());
  AddBourseInfo(market);
  store::OpenMarketTrendFile(market, FALSE);
}

CQVDisk* g_disk = nullptr;
suitepaths::TempFolder* g_folder = nullptr;

// The markets and their files go before the market table itself, and the
// program folder last.
void ReleaseStore() {
  for (CQVBourseInfo* market : AllBourseInfo()) {
    delete market->trendFile;
    market->trendFile = nullptr;
  }
  FreeAllBourseInfo();
  delete g_disk;
  delete g_folder;
}

CQVDisk& Store() {
  if (g_disk) return *g_disk;
  {
    g_folder = new suitepaths::TempFolder("store-fuzz");
    const std::string made = g_folder->path();
    UseProgramFolder(CString(platform::WindowsPath((made.empty() ? "/tmp" : made) + "/").c_str()));
    SetPositionObjectRelease(store::ReleasePositionObject);
    AddStoreMarket(0x6100, {"AU9999", "AG9999"});
    AddStoreMarket(0x1100, {"600000", "1A0001"});
    g_disk = new CQVDisk();
    atexit(ReleaseStore);
  }
  return *g_disk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  CQVDisk& disk = Store();
  const std::vector<uint8_t> copy(data, data + size);
  const int length = static_cast<int>(size);
  disk.SaveAnswer(copy.data(), length);
  disk.AnswerRequest(copy.data(), length, 1);
  return 0;
}
