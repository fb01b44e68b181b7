// Fuzz target: files and answers the quote server sends that the program
// keeps on disk: the finance and ex-rights tables (then read back and
// applied to a short price series), information files, commentary items,
// received files, and block files read back from the block folder. The
// first byte chooses the surface.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"

#include "platform/base/tests/temp_folder.h"

namespace {

void UseTemporaryProgramFolder() {
  static bool made = false;
  if (made) return;
  made = true;
  static suitepaths::TempFolder* folder = new suitepaths::TempFolder("received-fuzz");
  UseProgramFolder(CString(platform::WindowsPath((folder->path().empty() ? "/tmp" : folder->path()) + "/").c_str()));
  atexit([] {
    ClearFinanceTable(true);
    ClearChuQuanTable(true);
    delete folder;
  });
}

CodeInfo Key(short type, const char* code) {
  CodeInfo key;
  memset(&key, 0, sizeof key);
  key.type = type;
  memcpy(key.code, code, strnlen(code, sizeof key.code));
  return key;
}

// A week of daily bars around the events the table may hold, adjusted
// both ways.
void ApplyToSeries(const CodeInfo& key) {
  CPtrArray events;
  GetChuQuanData(&key, events);
  FindHisFinanceData(&key);
  for (int mode : {ExRightsForward, ExRightsBackward, ExRightsForward | ExRightsBackward}) {
    ExRightsPriceRecord records[7] = {};
    for (int i = 0; i < 7; ++i) {
      records[i].date = static_cast<uint32_t>(20090301 + i * 10000 + i);
      records[i].open = records[i].high = records[i].low = records[i].close = 1000 + i;
      records[i].volume = 100 * i;
    }
    ApplyExRights(records, 7, &key, mode);
  }
}

void WriteBlockFile(const uint8_t* data, size_t size) {
  const CString path = GetBlockFilePath("fuzz");
  if (path.IsEmpty()) return;
  const std::string native = platform::NativePath(path.GetString());
  if (FILE* file = fopen(native.c_str(), "wb")) {
    if (size) fwrite(data, 1, size, file);
    fclose(file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  UseTemporaryProgramFolder();
  const int surface = data[0] % 6;
  const std::vector<uint8_t> copy(data + 1, data + size);
  const int length = static_cast<int>(copy.size());
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  switch (surface) {
    case 0:
      received::InstallReceivedTables(bytes, length, "curfinance.fin");
      ApplyToSeries(Key(0x1101, "600000"));
      break;
    case 1:
      received::InstallReceivedTables(bytes, length, "exright.dat");
      ApplyToSeries(Key(0x1101, "600000"));
      ApplyToSeries(Key(0x6101, "AU9999"));
      break;
    case 2:
      received::SaveInformationFile(bytes, length);
      break;
    case 3:
      received::SaveCommentary(bytes, length);
      break;
    case 4:
      received::OnFileReceived(bytes, length);
      break;
    default: {
      WriteBlockFile(bytes, copy.size());
      GlobalMemBuffer buffer;
      ReadBlockCodes(buffer, "fuzz");
      std::vector<StockUserInfo*> stocks;
      ReadBlockStocks(&stocks, "fuzz");
      break;
    }
  }
  return 0;
}
