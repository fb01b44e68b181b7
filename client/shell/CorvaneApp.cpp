#include "client/shell/CorvaneApp.h"

#include <afxcmn.h>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/DemoDriver.h"
#include "client/shell/LoginDlg.h"
#include "client/shell/Startup.h"
#include "client/shell/ThreadStop.h"

namespace {
constexpr DWORD kAllControlClasses = 0xFF;
constexpr char kRegistryKey[] = "应用程序向导生成的本地应用程序";
constexpr unsigned kSimulationStopWaitMs = 2000;
}  // namespace

BOOL CCorvaneApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, kAllControlClasses};
    InitCommonControlsEx(&controls);
    AfxInitRichEdit2();
    CWinApp::InitInstance();
    SetRegistryKey(kRegistryKey);

    CConfigMgr& config = CConfigMgr::Instance();
    if (!config.Init())
        return FALSE;
    CGDIMgr::Instance().Init();
    const std::string peer = ExpectedPeerProgram(config.GetInstallDir(), config.GetQuotationAppPath() == config.GetInstallDir()
                                                                             ? std::string()
                                                                             : config.GetQuotationAppPath());
    if (CheckUpdateArgs(GetCommandLineA(), config.GetInstallDir(), peer) == kStartUpdaterMissing)
        return FALSE;

    CDemoDriver demo;
    CLoginDlg login;
    if (login.DoModal() == IDOK) {
        CMenuMgr::GetInstance().Initialize(login.GetLoginAnswer().alm_menu_info);
        CCorvaneDlg main;
        m_pMainWnd = &main;
        main.DoModal();
        m_pMainWnd = nullptr;
        StopClientThreads(kSimulationStopWaitMs);
    }
    return FALSE;
}

int CCorvaneApp::ExitInstance() { return CWinApp::ExitInstance(); }
