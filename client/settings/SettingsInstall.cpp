/*
 * Hands the main window the functions that create the options dialog and the cache clearing window
 * and that show a given options page. MakeWindow creates a window as a child of the main window
 * and then frees it as a pop-up.
 */
#include "client/settings/SettingsInstall.h"

#include "client/settings/CacheDataMgrDlg.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/shell/SettingsWindows.h"

namespace {
// A window made as a child of the main window becomes a free pop-up with a
// caption.
void MakePopup(CWnd* window) {
  window->SetParent(nullptr);
  // Windows doesn't change these styles in SetParent, so the child style is replaced by hand
  // afterwards.
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
}

template <class Window>
CWnd* MakeWindow(CWnd* mainWindow) {
  auto* window = new Window(mainWindow);
  window->Create();
  // Success is judged by the window handle; without one the object is deleted and the caller gets
  // null.
  if (!::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  MakePopup(window);
  return window;
}
}  // namespace

void InstallClientSettings() {
  SettingsWindowMakers makers;
  makers.makeOptions = &MakeWindow<COptionSettingDlg>;
  makers.makeCacheClearing = &MakeWindow<CCacheDataMgrDlg>;
  makers.showOptionPage = [](CWnd* window, int pageId) {
    if (auto* options = dynamic_cast<COptionSettingDlg*>(window)) options->ShowPage(pageId);
  };
  InstallSettingsWindows(makers);
}
