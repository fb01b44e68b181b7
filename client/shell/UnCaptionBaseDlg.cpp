#include "client/shell/UnCaptionBaseDlg.h"

#include "client/foundation/AppContext.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr COLORREF kTitleBack = RGB(32, 46, 72);
constexpr COLORREF kTitleText = RGB(236, 240, 246);
constexpr int kTextMargin = 8;
constexpr int kCaptionGap = 14;
constexpr DWORD kFramedStyles = WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kMaximisedStyles =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

std::string MenuText(HMENU menu, int index) {
  char text[128] = {0};
  GetMenuString(menu, static_cast<UINT>(index), text, sizeof text - 1, MF_BYPOSITION);
  return text;
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}
}  // namespace

BEGIN_MESSAGE_MAP(CFrameTitleBar, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CFrameTitleBar::Create(CWnd* parent, UINT id) {
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 10, kHeight), parent, id);
}

void CFrameTitleBar::SetTitle(const std::string& title) {
  m_title = title;
  if (m_hWnd) Invalidate();
}

int CFrameTitleBar::TitleWidth(HDC dc) { return kTextMargin + TextWidth(dc, m_title) + kCaptionGap * 2; }

CRect CFrameTitleBar::MenuCaptionRect(int index) {
  if (!m_menu || index < 0 || index >= GetMenuItemCount(m_menu)) return CRect();
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int x = TitleWidth(dc);
  CRect rc;
  for (int i = 0; i <= index; ++i) {
    const int w = TextWidth(dc, MenuText(m_menu, i)) + kCaptionGap;
    if (i == index) rc = CRect(x, 0, x + w, kHeight);
    x += w;
  }
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return rc;
}

void CFrameTitleBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  HBRUSH back = CreateSolidBrush(kTitleBack);
  FillRect(dc, &rc, back);
  DeleteObject(back);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTitleText);
  RECT text = {kTextMargin, 0, rc.right, rc.bottom};
  DrawTextA(dc, m_title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  const int count = m_menu ? GetMenuItemCount(m_menu) : 0;
  for (int i = 0; i < count; ++i) {
    RECT caption = MenuCaptionRect(i);
    DrawTextA(dc, MenuText(m_menu, i).c_str(), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

void CFrameTitleBar::OnLButtonDown(UINT, CPoint point) {
  const int count = m_menu ? GetMenuItemCount(m_menu) : 0;
  for (int i = 0; i < count; ++i) {
    CRect caption = MenuCaptionRect(i);
    if (!caption.PtInRect(point)) continue;
    HMENU popup = GetSubMenu(m_menu, i);
    if (!popup) return;
    POINT at = {caption.left, caption.bottom};
    ::ClientToScreen(m_hWnd, &at);
    const UINT command =
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr);
    if (command != 0) GetParent()->PostMessage(WM_COMMAND, command, 0);
    return;
  }
}

BEGIN_MESSAGE_MAP(CUnCaptionBaseDlg, CDialog)
ON_WM_SIZE()
ON_WM_SYSCOMMAND()
ON_WM_GETMINMAXINFO()
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CUnCaptionBaseDlg::CUnCaptionBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CUnCaptionBaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitStyle();
  ModifyStyle(WS_CAPTION, kFramedStyles, SWP_FRAMECHANGED);
  const bool linked = CAppContext::Instance().IsLinkMode();
  if (linked) m_titleBar.EnableSysButtons(false);
  m_titleBar.Create(this, IDC_TITLE_BAR);
  m_titleBar.SetTitle(m_title);
  if (linked) m_titleBar.ShowWindow(SW_HIDE);
  SetWindowText(m_title.c_str());
  LayoutTitleBar();
  return TRUE;
}

void CUnCaptionBaseDlg::LayoutTitleBar() {
  if (!m_titleBar.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_titleBar.MoveWindow(0, 0, rc.Width(), CFrameTitleBar::kHeight);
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

void CUnCaptionBaseDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if (!IsIconic()) {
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
