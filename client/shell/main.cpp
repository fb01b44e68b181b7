// Corvane: the trading client.
#include "client/business/BusinessGlobals.h"
#include "client/foundation/GlobalObjects.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/CorvaneApp.h"
#include "client/trade/TradeGlobals.h"

namespace {
CCorvaneApp theApp;

// The program's message boxes are real ones of the window layer.
int ShowLayerMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  return ::MessageBoxA(owner, text, caption, type);
}
}  // namespace

int main() {
  SetShellMessageBoxPresenter(&ShowLayerMessageBox);
  // The folders above the foundation give their process-wide objects their
  // places, then all of them are constructed in their order.
  InstallTradeGlobalObjects();
  InstallBusinessGlobalObjects();
  ConstructGlobalObjects();
  // What the trade handling asks of the business data.
  InstallBusinessServices();
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
