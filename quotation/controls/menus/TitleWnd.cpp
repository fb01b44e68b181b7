/*
 * Places and paints the main window's caption strip and turns clicks on its buttons into system
 * commands. The outer window creates the menu bar and the button dialog, and on a resize gives the
 * dialog whatever width the menu bar leaves. The dialog then moves its buttons to its right edge
 * and repaints the title beside them. It learns which frame to command from its first paint, so
 * that paint has to come before a click can act. Both windows let hit tests fall through, which
 * leaves the empty caption area to the window below.
 */
#include "quotation/controls/menus/TitleWnd.h"

#include "quotation/controls/dialogs/CtrlManager.h"
#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CTitleWnd, CFrameCutWnd)

int TitleLeft(int clientWidth, int titleWidth) {
  // A width of 1000 and a title of 200 give (1000 - 200 - 74) * 0.382 - 25 = 252. The result turns
  // negative when the title takes up nearly the whole width.
  return int((clientWidth - titleWidth - SysButtonsWidth) * 0.382 - 25);
}

// ---- the system buttons -------------------------------------------------------------------
CSysButtonDlg::~CSysButtonDlg() {
  // Paint creates this raw handle once and keeps it between paints, so it is released here.
  if (m_titleFont) ::DeleteObject(m_titleFont);
}

void CSysButtonDlg::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, IDC_SYS_MINIMIZE, m_minimize);
  DDX_QelControl(dx, IDC_SYS_MAXIMIZE, m_maximize);
  DDX_QelControl(dx, IDC_SYS_RESTORE, m_restore);
  DDX_QelControl(dx, IDC_SYS_CLOSE, m_close);
}

BOOL CSysButtonDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Maximise and restore share the slot at 22 because one stands in for the other. The widths 22 +
  // 22 + 30 add up to SysButtonsWidth.
  struct Place {
    CSkinButton* button;
    int x, cx;
    UINT skin;
  } places[] = {
      {&m_minimize, 0, 22, 9973}, {&m_maximize, 22, 22, 9974}, {&m_restore, 22, 22, 9975}, {&m_close, 44, 30, 9976}};
  for (const Place& p : places) {
    if (!p.button->m_hWnd) continue;
    p.button->SetWindowPos(nullptr, p.x, 0, p.cx, 17, SWP_NOZORDER | SWP_NOACTIVATE);
    p.button->SetSkin(p.skin, 3);
  }
  if (m_restore.m_hWnd) m_restore.ShowWindow(SW_HIDE);
  return TRUE;
}

void CSysButtonDlg::LayoutButtons() {
  CRect client;
  GetClientRect(&client);
  // In a client 800 wide the buttons start at 726, 748 and 770, and the close button, 30 wide,
  // ends exactly at 800.
  const int x = client.Width() - SysButtonsWidth;
  m_minimize.SetWindowPos(nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_maximize.SetWindowPos(nullptr, x + 22, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_restore.SetWindowPos(nullptr, x + 22, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_close.SetWindowPos(nullptr, x + 44, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The title's start depends on the width, so the whole area left of the buttons has to be drawn
  // again.
  CRect left(0, 0, x, client.bottom);
  InvalidateRect(&left, FALSE);
}

BOOL CSysButtonDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  if (id != IDC_SYS_MINIMIZE && id != IDC_SYS_MAXIMIZE && id != IDC_SYS_RESTORE && id != IDC_SYS_CLOSE)
    return CQelBaseDialog::OnCommand(wParam, lParam);
  CFrameWnd* frame = m_pMainFrame;
  if (!frame || !::IsWindow(frame->m_hWnd)) return TRUE;  // known from the first paint on
  switch (id) {
    case IDC_SYS_MINIMIZE:
      frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
      break;
    case IDC_SYS_MAXIMIZE:
      // The sizing border comes off before the frame is maximised and goes back on before it is
      // restored. SendMessage returns only after the frame has handled the command, so the two
      // buttons swap last.
      frame->ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
      frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
      m_maximize.ShowWindow(SW_HIDE);
      m_restore.ShowWindow(SW_SHOW);
      break;
    case IDC_SYS_RESTORE:
      frame->ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
      frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
      m_maximize.ShowWindow(SW_SHOW);
      m_restore.ShowWindow(SW_HIDE);
      break;
    // The test of the ids above leaves only the close button for this case.
    default:
      frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      break;
  }
  return TRUE;
}

void CSysButtonDlg::Paint() {
  // Constructed ahead of the size check so that the update region is validated even when there is
  // nothing to draw; otherwise WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  CDC dc;
  dc.CreateCompatibleDC(&paint);
  CBitmap image;
  image.CreateCompatibleBitmap(&paint, w, h);
  CBitmap* oldImage = dc.SelectObject(&image);
  CBrush back(RGB(0x33, 0x33, 0x33));
  dc.FillRect(&client, &back);
  // the program's main window: a frame with a window
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (frame && frame->m_hWnd) {
    if (!m_pMainFrame) m_pMainFrame = frame;
    CString title;
    frame->GetWindowText(title);
    if (!m_titleFont) m_titleFont = CreateFontHandle(25 - 3, "楷体", FontHandleFlag::Bold);
    HGDIOBJ oldFont = m_titleFont ? ::SelectObject(dc.m_hDC, m_titleFont) : nullptr;
    const CSize extent = dc.GetTextExtent(title);
    const int x = TitleLeft(w, extent.cx);
    // With x = 252 the icon is drawn at 259 and the text starts at 287.
    CRect iconBox(x + 5, 2, x + 30, 27);
    if (HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(ProgramIconId) : nullptr)
      ::DrawIconEx(dc.m_hDC, x + 7, 4, icon, 21, 21, 0, nullptr, DI_NORMAL);
    dc.SetTextColor(0x0A64C8);
    dc.SetBkMode(TRANSPARENT);
    // the title ends before the buttons and before any other window the
    // program put beside them (the market bar), with "..." when it is
    // longer than that
    CRect text(iconBox.right + 5, 0, w - SysButtonsWidth, h);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(child)) continue;
      CRect place;
      ::GetWindowRect(child, &place);
      ScreenToClient(&place);
      // The minimise button is a child too: in a width of 1000 it starts at 926, so the text ends
      // at 922 at the latest. Children that start left of the text do not shorten it.
      if (place.left > text.left && place.left - 4 < text.right) text.right = place.left - 4;
    }
    dc.DrawText(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (oldFont) ::SelectObject(dc.m_hDC, oldFont);
    paint.BitBlt(0, 0, w, h, &dc, 0, 0, SRCCOPY);
  }
  // The bitmap is destroyed before the memory DC, so it must no longer be selected by then.
  dc.SelectObject(oldImage);
}

LRESULT CSysButtonDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      LRESULT hit = CQelBaseDialog::WindowProc(message, wParam, lParam);
      // The buttons are windows of their own and still get their clicks; only the dialog's bare
      // surface lets the mouse through.
      return hit == HTCLIENT ? HTTRANSPARENT : hit;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // WM_SIZE can arrive while the dialog is being created, before the buttons are attached.
      if (m_minimize.m_hWnd && m_maximize.m_hWnd && m_restore.m_hWnd && m_close.m_hWnd) {
        LayoutButtons();
        CWnd* main = AfxGetMainWnd();
        // The frame can also be maximised or restored without these buttons, so the visible one is
        // matched to its real state here.
        const bool zoomed = main && main->m_hWnd && main->IsZoomed();
        if (zoomed && !m_restore.IsWindowVisible()) {
          m_restore.ShowWindow(SW_SHOW);
          m_maximize.ShowWindow(SW_HIDE);
        } else if (!zoomed && !m_maximize.IsWindowVisible()) {
          m_maximize.ShowWindow(SW_SHOW);
          m_restore.ShowWindow(SW_HIDE);
        }
      }
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the caption bar ----------------------------------------------------------------------
CTitleWnd::CTitleWnd() {
  m_nSide = Top;
  m_crBack = 0x787878;
}

LRESULT CTitleWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class handles creation first, and the children are made only if it succeeds.
      // Returning 0 afterwards keeps the message from reaching it twice.
      if (CFrameCutWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      m_menuBar.Create(this, 1001, 24101);
      if (m_sysButtons.Create(IDD_SYSBUTTONS, this)) m_sysButtons.ShowWindow(SW_SHOW);
      return 0;
    }
    case WM_SIZE:
      if (m_sysButtons.m_hWnd) {
        CRect client, menu;
        GetClientRect(&client);
        int left = 0;
        if (m_menuBar.m_hWnd) {
          m_menuBar.GetWindowRect(&menu);
          // Without a menu bar the dialog starts at 0 and takes the full width.
          left = menu.Width();
        }
        m_sysButtons.SetWindowPos(nullptr, left, client.top, client.right - left, client.Height(),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_DESTROY:
      if (m_menuBar.m_hWnd) m_menuBar.DestroyWindow();
      if (m_sysButtons.m_hWnd) m_sysButtons.DestroyWindow();
      break;
    default:
      break;
  }
  return CFrameCutWnd::WindowProc(message, wParam, lParam);
}
