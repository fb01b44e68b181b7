#include "client/shell/MainPanel.h"

#include "client/controls/DragMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr UINT kMsgQueryPanel = 3140;
constexpr UINT kMsgDockWindow = 11024;
}  // namespace

BEGIN_MESSAGE_MAP(CMainPanel, CDragBaseDlg)
ON_WM_DESTROY()
ON_MESSAGE(kMsgQueryPanel, OnQueryPanel)
ON_MESSAGE(kMsgDockWindow, OnDockWindow)
END_MESSAGE_MAP()

CMainPanel::CMainPanel(CWnd* mainWindow, CCommandBase* commands)
    : CDragBaseDlg(IDD_MAIN_PANEL, mainWindow, false), m_commands(commands) {}

BOOL CMainPanel::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  if (m_layoutFile.empty()) m_layoutFile = CConfigMgr::Instance().GetLayoutIniPath();
  // The layout's sizes are those of the maximised main window, which fills
  // the work area: the layout is built at that size, before the main window
  // places the panel, so that no side is squeezed to its minimum first.
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(0, 0, work.right - work.left, work.bottom - work.top, FALSE);
  CDragMgr& manager = CDragMgr::Instance();
  manager.SetHostPanel(this);
  manager.Init(&m_splitter, m_layoutFile, m_commands);
  manager.LoadInitialLayout();
  manager.Rebuild(true);
  manager.Recalc();
  return TRUE;
}

void CMainPanel::SaveCurrentLayout() { CDragMgr::Instance().SaveLayout(); }

void CMainPanel::OnDestroy() {
  CDragMgr& manager = CDragMgr::Instance();
  manager.SaveLayout();
  manager.DestroyAllPanels();
  // The splitter goes with this panel and the main window with it: the
  // manager keeps nothing of either.
  manager.Release();
  CDragBaseDlg::OnDestroy();
}
