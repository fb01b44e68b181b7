/*
 * Turns a menu command or a product code into a modeless window of this folder. Both creators pass
 * a new object to Made, which returns it with a live window or deletes it and returns null.
 */
#include "client/panels/PanelWindows.h"

#include "client/panels/ContractDetailsDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenDlgs.h"
#include "client/panels/ServerDataDlg.h"
#include "client/panels/TestDlg.h"
#include "client/panels/TradeStateDlg.h"

namespace {
template <class Window>
CWnd* Made(Window* window, UINT templateId, CWnd* mainWindow) {
  // The handle is tested besides the result of Create, because a window can be destroyed during
  // its own initialisation. The caller therefore never gets an object without a window.
  if (window->Create(templateId, mainWindow) && ::IsWindow(window->GetSafeHwnd())) return window;
  delete window;
  return nullptr;
}
}  // namespace

CWnd* CreatePanelWindow(int commandId, CWnd* mainWindow) {
  switch (commandId) {
    case kCommandTradeState:
      return Made(new CTradeStateDlg(mainWindow, true), IDD_TRADE_STATE, mainWindow);
    case kCommandContractDetails:
      return Made(new CContractDetailsDlg(mainWindow, true), IDD_CONTRACT_DETAILS, mainWindow);
    case kCommandCustomerData:
      return Made(new CCurCustomDataDlg(mainWindow, true), IDD_CUSTOMER_DATA, mainWindow);
    case kCommandTestWindow:
      return Made(new CTestDlg(mainWindow, true), IDD_TEST, mainWindow);
    default:
      return nullptr;
  }
}

CWnd* CreateWindVaneBox(const std::string& prodCode, CWnd* mainWindow) {
  return Made(new CWindVaneDlg(prodCode, mainWindow), IDD_WIND_VANE, mainWindow);
}
