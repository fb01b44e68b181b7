#include "client/shell/MainPanel.h"

#include "client/controls/DragMgr.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr UINT kMsgQueryPanel = 3140;
constexpr UINT kMsgDockWindow = 11024;

constexpr int kStripLeft = 5;
constexpr int kStripGap = 8;
constexpr UINT kFirstStripCommand = 3118;
constexpr UINT kLastStripCommand = 3135;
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
  // The splitter goes with this panel: the manager keeps nothing of it.
  manager.ClearLayout();
  manager.SetHostPanel(nullptr);
  CDragBaseDlg::OnDestroy();
}

// ---- button strip ----

BEGIN_MESSAGE_MAP(CScrollPanelDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CScrollPanelDlg::CScrollPanelDlg(CWnd* parent) : CBaseDialog(kEmptyChildDialogTemplate, parent, true) {}

void CScrollPanelDlg::LayoutChildren() {
  if (m_children.empty() || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int x = kStripLeft;
  const int y = client.top + 1;
  for (CWnd* child : m_children) {
    if (!child || !::IsWindow(child->GetSafeHwnd())) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    child->MoveWindow(x, y, rc.Width(), client.Height() - y, TRUE);
    x += rc.Width() + kStripGap;
  }
}

void CScrollPanelDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutChildren();
}

BOOL CScrollPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kFirstStripCommand && id <= kLastStripCommand) {
    if (m_owner && m_owner->GetSafeHwnd()) m_owner->SendMessage(id, 0, 0);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

BOOL CScrollPanelDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_owner && m_owner->GetSafeHwnd()) {
    m_owner->SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

void CScrollPanelDlg::ApplyFonts() {
  CFontObj* system = CFontMgr::Instance().GetFont("System");
  HFONT font = system ? system->GetSafeHandle() : nullptr;
  if (!font) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
