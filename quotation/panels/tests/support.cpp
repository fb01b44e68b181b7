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

PanelsProgramFolder::PanelsProgramFolder() {
  char pattern[] = "/tmp/qpanels-XXXXXX";
  native = std::string(mkdtemp(pattern)) + "/";
  UseProgramFolder(platform::WindowsPath(native).c_str());
}

PanelsProgramFolder::~PanelsProgramFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(native, ignored);
}
