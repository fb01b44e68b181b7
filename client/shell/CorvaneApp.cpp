/*
 * Carries the client from start to end inside InitInstance: controls and configuration, then
 * drawing resources, the notice hook-up and the updater check, then the login dialog and, after
 * IDOK, the main window as a modal dialog. A failed configuration or a missing updater ends the
 * start early. ExitInstance destroys the handle map made during the start.
 */
#include "client/shell/CorvaneApp.h"

#include <afxcmn.h>

#include "client/controls/WndMsgPass.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/MainPanels.h"
#include "client/shell/LoginDlg.h"
#include "client/shell/Startup.h"
#include "client/shell/ThreadStop.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr DWORD kAllControlClasses = 0xFF;
constexpr char kRegistryKey[] = "应用程序向导生成的本地应用程序";
constexpr unsigned kSimulationStopWaitMs = 2000;
}  // namespace

BOOL CCorvaneApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, kAllControlClasses};
  InitCommonControlsEx(&controls);
  AfxInitRichEdit2();
  CWinApp::InitInstance();
  SetRegistryKey(kRegistryKey);

  CConfigMgr& config = CConfigMgr::Instance();
  if (!config.Init()) return FALSE;
  CGDIMgr::Instance().Init();
  CWndMsgPassHandle::CreateHandleMap();
  // Records announced by the broadcast, quote and worker threads reach the
  // windows as copies sent on this thread.
  CMsgNotifyMgr::Instance().AttachWindowThread();
  // A quotation path equal to the install directory is passed as empty, so only a differing one
  // counts.
  const std::string peer = ExpectedPeerProgram(
      config.GetInstallDir(),
      config.GetQuotationAppPath() == config.GetInstallDir() ? std::string() : config.GetQuotationAppPath());
  if (CheckUpdateArgs(GetCommandLineA(), config.GetInstallDir(), peer) == kStartUpdaterMissing) return FALSE;

  const std::shared_ptr<void> companion = MakeProgramCompanion();
  CLoginDlg login;
  if (login.DoModal() == IDOK) {
    CTradeHandler::Instance().InitAfterLogin(login.GetLoginAnswer());
    CCorvaneDlg main;
    m_pMainWnd = &main;
    main.DoModal();
    // main is a local object; the pointer is cleared before it goes out of scope.
    m_pMainWnd = nullptr;
    StopClientThreads(kSimulationStopWaitMs);
  }
  CMsgNotifyMgr::Instance().DetachWindowThread();
  return FALSE;
}

int CCorvaneApp::ExitInstance() {
  CWndMsgPassHandle::DestroyHandleMap();
  return CWinApp::ExitInstance();
}
