/*
 * Runs a dialog as a window with its own title bar in place of the system caption. On creation the
 * derived class's style hook supplies title and menu, the title bar is built from them and takes
 * over the menu, and each later resize stretches the bar to the client width. Maximising and
 * restoring swap the window styles before the default handling moves the window, and the size
 * handlers hold a maximised window to the work area.
 */
#include "client/shell/UnCaptionBaseDlg.h"

#include "client/foundation/AppContext.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr DWORD kFramedStyles = WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kMaximisedStyles =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}  // namespace

BEGIN_MESSAGE_MAP(CUnCaptionBaseDlg, CDialog)
ON_WM_SIZE()
ON_WM_SYSCOMMAND()
ON_WM_GETMINMAXINFO()
ON_WM_WINDOWPOSCHANGING()
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CUnCaptionBaseDlg::CUnCaptionBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CUnCaptionBaseDlg::~CUnCaptionBaseDlg() { delete m_pendingMenu; }

// Replaces a menu still held here and deletes the earlier one; passing the same pointer again must
// not delete it.
void CUnCaptionBaseDlg::SetMenuBar(CMenuXP* menu) {
  if (m_pendingMenu != menu) delete m_pendingMenu;
  m_pendingMenu = menu;
}

CMenu* CUnCaptionBaseDlg::GetMenuBar() {
  if (::IsWindow(m_titleBar.GetMenuBar().GetSafeHwnd())) return m_titleBar.GetMenuBar().GetMenu();
  return m_pendingMenu;
}

BOOL CUnCaptionBaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Has to run before the title bar is set up below, since the hook may set m_title and
  // m_pendingMenu.
  InitStyle();
  ModifyStyle(WS_CAPTION, kFramedStyles, SWP_FRAMECHANGED);
  const bool linked = CAppContext::Instance().IsLinkMode();
  if (linked) {
    for (int button : {CTitleBar::kCloseButton, CTitleBar::kMaxButton, CTitleBar::kMinButton})
      m_titleBar.EnableButton(button, false);
  }
  m_titleBar.SetTitle(m_title);
  m_titleBar.SetMenu(m_pendingMenu);
  CRect client;
  GetClientRect(&client);
  if (m_titleBar.CreateBar(this, CRect(0, 0, client.Width(), kTitleBarHeight), IDC_TITLE_BAR)) {
    // The title bar's menu bar owns the menu from now on.
    if (m_pendingMenu && ::IsWindow(m_titleBar.GetMenuBar().GetSafeHwnd())) m_pendingMenu = nullptr;
  }
  m_titleBar.SetMenu(nullptr);
  if (linked) m_titleBar.ShowWindow(SW_HIDE);
  SetWindowText(m_title.c_str());
  LayoutTitleBar();
  return TRUE;
}

void CUnCaptionBaseDlg::LayoutTitleBar() {
  // WM_SIZE can arrive before OnInitDialog has created the bar.
  if (!m_titleBar.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_titleBar.MoveWindow(0, 0, rc.Width(), kTitleBarHeight);
}

void CUnCaptionBaseDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  LayoutTitleBar();
}

void CUnCaptionBaseDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  info->ptMaxSize.x = work.right - work.left;
  info->ptMaxSize.y = work.bottom - work.top;
  info->ptMaxPosition.x = 0;
  info->ptMaxPosition.y = 0;
  CDialog::OnGetMinMaxInfo(info);
}

void CUnCaptionBaseDlg::OnWindowPosChanging(WINDOWPOS* pos) {
  CDialog::OnWindowPosChanging(pos);
  // Maximised over the whole screen (and its frame beyond): the window takes
  // the maximised place its size limits give, the work area, so that its
  // edges and the status bar stay on the screen.
  if (!pos || (pos->flags & SWP_NOSIZE) || !(GetStyle() & WS_MAXIMIZE) || CAppContext::Instance().IsLinkMode()) return;
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // Only a place covering the whole screen is replaced: on 1920x1080, -8,-8 with 1936x1096 reaches
  // 1928,1088 and becomes 0,0 with 1920x1040 if a 40 pixel taskbar lies at the bottom.
  if (pos->x > 0 || pos->y > 0 || pos->x + pos->cx < screenWidth || pos->y + pos->cy < screenHeight) return;
  MINMAXINFO limits{};
  OnGetMinMaxInfo(&limits);
  if (limits.ptMaxSize.x <= 0 || limits.ptMaxSize.y <= 0) return;
  pos->x = limits.ptMaxPosition.x;
  pos->y = limits.ptMaxPosition.y;
  pos->cx = limits.ptMaxSize.x;
  pos->cy = limits.ptMaxSize.y;
  // With SWP_NOMOVE left set, the system would ignore the new x and y.
  pos->flags &= ~SWP_NOMOVE;
}

void CUnCaptionBaseDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // A minimised window keeps its styles, so one minimised while maximised comes back without a
  // frame.
  if (!IsIconic()) {
    // Windows uses the low four bits of the command internally, so they are masked off before
    // comparing.
    switch (id & 0xFFF0) {
      case SC_MAXIMIZE:
        ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(kMaximisedStyles));
        ::SetWindowLong(m_hWnd, GWL_EXSTYLE, 0);
        break;
      case SC_RESTORE:
        ModifyStyle(WS_CAPTION, kFramedStyles, SWP_FRAMECHANGED);
        break;
      case SC_MINIMIZE:
        if (::GetFocus()) ::SetFocus(nullptr);
        break;
      default:
        break;
    }
  }
  CDialog::OnSysCommand(id, lParam);
}
