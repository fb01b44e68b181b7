#include "support.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

HostWindow::HostWindow() {
  CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "panel host", WS_POPUP | WS_VISIBLE,
           0, 0, 400, 400, nullptr, nullptr);
  platform::test::Pump();
}

HostWindow::~HostWindow() {
  DestroyWindow();
  platform::test::Pump();
}

TempProgramFolder::TempProgramFolder() {
  char pattern[] = "/tmp/qpanels-XXXXXX";
  native = std::string(mkdtemp(pattern)) + "/";
  UseProgramFolder(platform::WindowsPath(native).c_str());
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(native, ignored);
}

TestMarket::TestMarket(uint16_t kindType, const std::vector<const char*>& codes) {
  CQVBourseInfo* record = new CQVBourseInfo(static_cast<short>(kindType & 0xFF00));
  const int slot = GetKindIndex(static_cast<short>(kindType));
  record->kindCount = static_cast<short>(slot + 1);
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(static_cast<int>(codes.size()));
  KindRecord& kind = record->kinds[slot];
  kind.type = static_cast<short>(kindType);
  kind.stockCount = static_cast<uint16_t>(codes.size());
  kind.priceUnit = 100;
  for (size_t i = 0; i < codes.size(); ++i) {
    StockUserInfo* stock = (*stocks)[i];
    stock->codeInfo.type = static_cast<short>(kindType);
    std::strncpy(stock->codeInfo.code, codes[i], sizeof stock->codeInfo.code);
    record->AddStockKeys(stock->GetCode(), "", "", static_cast<int>(i));
  }
  AddBourseInfo(record);
}

TestMarket::~TestMarket() { FreeAllBourseInfo(); }
