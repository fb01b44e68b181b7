/*
 * Runs a modeless window from its creation to its own deletion. The constructor creates it, a
 * computation feeds SendProgress, and the return value carries a stop back to that computation.
 * The user's ways of closing meet in Stop, which may ask first and then destroys the window.
 * WM_DESTROY sets m_destroyed and PostNcDestroy frees the object, so nothing may touch a member
 * after that.
 */
#include "quotation/tools/ProgressDlg.h"

#include "quotation/shell/FrameServices.h"

CProgressDlg::CProgressDlg(CProgressDlg** owner, CWnd* parent, bool showDetails)
    : CQelBaseDialog(TemplateId, parent), m_owner(owner), m_showDetails(showDetails) {
  // Set before Create, so code that runs during creation already finds the window through the
  // owner's pointer.
  if (m_owner) *m_owner = this;
  Create(TemplateId, parent);
}

void CProgressDlg::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, BarId, m_bar);
}

BOOL CProgressDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (CWnd* details = GetDlgItem(DetailsButton)) {
    details->ShowWindow(m_showDetails ? SW_SHOW : SW_HIDE);
    // the window ends 10 pixels below the details button, the box hidden
    CRect button, window;
    details->GetWindowRect(&button);
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), button.bottom + 10 - window.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  SetDlgItemText(IDCANCEL, "关闭");
  return TRUE;
}

void CProgressDlg::ToggleDetails() {
  CWnd* edit = GetDlgItem(DetailsEdit);
  if (!edit) return;
  CRect box, window;
  edit->GetWindowRect(&box);
  GetWindowRect(&window);
  // The current height itself tells whether the box is open. With the window's top at 100 and the
  // box from 320 to 420, a bottom of 300 grows to 425; the next call finds 425 below 420 and
  // shrinks to 315.
  const int bottom = window.bottom < box.bottom ? box.bottom + 5 : box.top - 5;
  SetWindowPos(nullptr, 0, 0, window.Width(), bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

int CProgressDlg::SendProgress(int done, int total, int reset, const CString& text) {
  if (m_destroyed || !Exists()) return 0;
  if (!text.IsEmpty()) AddMessage(text);
  if (reset) SetPos(0);
  else if (total != 0) SetPos(static_cast<double>(done) / total);
  return m_destroyed ? 0 : 1;
}

void CProgressDlg::AddMessage(const CString& text) {
  if (!Exists()) return;
  if (GetDlgItem(StatusId)) SetDlgItemText(StatusId, text);
  if (CWnd* edit = GetDlgItem(DetailsEdit)) {
    CString all;
    edit->GetWindowText(all);
    all += text + "\r\n";
    edit->SetWindowText(all);
    const int lines = static_cast<int>(edit->SendMessage(EM_GETLINECOUNT));
    // Scrolling by the whole line count overshoots on purpose; the edit stops at its last line, so
    // the newest message stays in view.
    edit->SendMessage(EM_LINESCROLL, 0, lines);
  }
}

void CProgressDlg::SetPos(double fraction) {
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  if (::IsWindow(m_bar.GetSafeHwnd())) m_bar.SetPos(static_cast<float>(fraction));
}

void CProgressDlg::ShowProgress() {
  if (Exists()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CProgressDlg::DestroyProgress() {
  if (Exists()) DestroyWindow();
}

void CProgressDlg::Stop() {
  // A No to either question returns before DestroyWindow, so the window and the work both go on.
  switch (m_nKind) {
    case CalcKind:
      if (stopCalc) stopCalc();
      break;
    case DownloadKind:
      if (qshell::DownloadProcessingFlag().load()) {
        CWnd* main = AfxGetMainWnd();
        if (::MessageBoxA(main ? main->GetSafeHwnd() : m_hWnd, "当前正在处理，是否终止？", "提示：",
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
          return;
        qshell::RequestDownloadStop();
      }
      break;
    case ConfirmedCalcKind:
      if (!m_bNoConfirm &&
          MessageBox("这将导致计算结果不完整甚至错误!\n确实要停止吗?", "提示", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
      if (stopCalc) stopCalc();
      break;
    default:
      break;
  }
  DestroyWindow();
}

BOOL CProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) {
    if (LOWORD(wParam) == DetailsButton) {
      ToggleDetails();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      Stop();
      return TRUE;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Stop();
    return 0;
  }
  if (message == WM_DESTROY) {
    m_destroyed = true;
    // closing the download window ends the transfer's processing state
    if (m_nKind == DownloadKind) qshell::DownloadProcessingFlag().store(0);
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CProgressDlg::PostNcDestroy() {
  // The slot is cleared only while it still points here; another window may have taken it over.
  if (m_owner && *m_owner == this) *m_owner = nullptr;
  // The callback is moved out first because the member dies with the object. It runs last, when
  // the owner's pointer no longer leads here.
  std::function<void()> done = std::move(closed);
  delete this;
  if (done) done();
}
