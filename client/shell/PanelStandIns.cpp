/*
 * Shows a notice in the lower right corner of the work area and hides it on a single timer. The
 * window is hidden rather than destroyed, so the same object can be given new texts through
 * SetMessage and shown again.
 */
#include "client/shell/PanelStandIns.h"

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr UINT_PTR kHideTimer = 1;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 22;
}  // namespace

// ---- notice pop-up ----

BEGIN_MESSAGE_MAP(CPoupMessageExDlg, CBaseDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CPoupMessageExDlg::CPoupMessageExDlg(CWnd* parent) : CBaseDialog(IDD_POPUP_MESSAGE, parent, false) {}

BOOL CPoupMessageExDlg::CreatePopup(CWnd* parent) { return Create(IDD_POPUP_MESSAGE, parent); }

BOOL CPoupMessageExDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  return TRUE;
}

void CPoupMessageExDlg::SetMessage(int kind, const std::string& title, const std::string& text) {
  m_kind = kind;
  m_title = title;
  m_text = text;
  // Before creation the texts are only stored; OnInitDialog does not apply them.
  if (!m_hWnd) return;
  SetWindowText(title.c_str());
  SetDlgItemText(IDC_POPUP_TEXT, text.c_str());
}

void CPoupMessageExDlg::ShowSliding(UINT inMs, UINT shownMs, UINT outMs) {
  if (!m_hWnd) return;
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  CRect rc;
  GetWindowRect(&rc);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, work.right - rc.Width(), work.bottom - rc.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // One timer covers all three phases: 500, 3000 and 500 give 4000 ms. Showing again restarts it,
  // as the id is the same.
  SetTimer(kHideTimer, inMs + shownMs + outMs, nullptr);
}

void CPoupMessageExDlg::OnTimer(UINT_PTR id) {
  if (id != kHideTimer) return;
  KillTimer(kHideTimer);
  ShowWindow(SW_HIDE);
}

// The timer may still fire afterwards; hiding a hidden window changes nothing.
void CPoupMessageExDlg::OnCancel() { ShowWindow(SW_HIDE); }
