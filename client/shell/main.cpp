// Corvane: the trading client.
#include "client/shell/CorvaneApp.h"
#include "client/foundation/MessageBoxSeam.h"

namespace {
CCorvaneApp theApp;

// The program's message boxes are real ones of the window layer.
int ShowLayerMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  return ::MessageBoxA(owner, text, caption, type);
}
}  // namespace

int main() {
  SetShellMessageBoxPresenter(&ShowLayerMessageBox);
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
