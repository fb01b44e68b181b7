/*
 * Drives one progress window from the shared download state and supplies a plain window where no
 * factory is installed. Each call of ShowDownloadProgress reads the state and makes, updates or
 * destroys the window to match. Closing runs back the other way: the window's destruction calls
 * the closed callback, which forgets the pointer and resets the state.
 */
#include "quotation/shell/ProgressWindow.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/winstr.h"

#include "quotation/shell/FrameServices.h"

namespace qshell {
namespace {

constexpr int CalcMode = 3, DownloadMode = 4, ConfirmedCalcMode = 6;

// made on first use: the tool dialogs install theirs while the program's
// statics are still being made
ProgressWindowFactory& Factory() {
  static ProgressWindowFactory factory;
  return factory;
}
// Owned by its window.
ProgressWindow* g_window = nullptr;

}  // namespace

ProgressWindow* MakeProgressWindow(CWnd* owner, std::function<void()> closed) {
  if (Factory()) return Factory()(owner, std::move(closed));
  auto* window = new CProgressStandIn(std::move(closed));
  if (!window->Create(owner)) {
    delete window;
    return nullptr;
  }
  return window;
}

void SetProgressWindowFactory(ProgressWindowFactory factory) { Factory() = std::move(factory); }

ProgressWindow* DownloadProgressWindow() { return g_window; }

void ReleaseDownloadProgressWindow() {
  if (g_window) g_window->DestroyProgress();
  g_window = nullptr;
}

void ShowDownloadProgress(CWnd* owner) {
  // A copy, because the closed callback assigns a fresh state to the shared one.
  const ProgressState state = DownloadProgress();
  if (!state.exists) {
    ReleaseDownloadProgressWindow();
    return;
  }
  if (!g_window) {
    // the user's closing ends the state the window showed
    g_window = MakeProgressWindow(owner, [] {
      // The window object is about to go, so the pointer must be dropped here; the next call with
      // an existing state then makes a new window.
      g_window = nullptr;
      DownloadProgress() = ProgressState();
    });
    if (!g_window) return;
  }
  g_window->SetMode(state.mode);
  g_window->AddMessage(state.text);
  g_window->SetPos(state.position);
  // Later updates of a visible window change only its contents and do not show it again.
  if (state.shown && !g_window->IsShown()) {
    g_window->ShowProgress();
    // the demonstration's trace tells what the user sees
    if (getenv("QUOTATION_TRACE") && g_window->IsShown()) {
      printf("Quotation: the progress window shows %s\n", platform::GbkToUtf8(state.text.GetString()).c_str());
      fflush(stdout);
    }
  }
}

// ---- the stand-in

BEGIN_MESSAGE_MAP(CProgressStandIn, CWnd)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

bool CProgressStandIn::Create(CWnd* owner) {
  const int width = 360, height = 110;
  // Centred on the primary screen: at 1920 by 1080 the corner is at 780, 485. Without WS_VISIBLE
  // the window stays hidden until ShowProgress.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  CWnd* parent = owner ? owner : AfxGetMainWnd();
  if (!CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "请等待...",
                WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, parent ? parent->GetSafeHwnd() : nullptr,
                nullptr))
    return false;
  m_text.Create("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 8, width - 20, 28), this, ProgressTextId);
  m_bar.Create(PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(10, 32, width - 20, 50), this,
               ProgressBarId);
  m_bar.SendMessage(PBM_SETRANGE32, 0, ProgressBarRange);
  m_stop.Create("BUTTON", "关闭", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(width - 100, 56, width - 20, 80), this,
                IDCANCEL);
  return true;
}

void CProgressStandIn::AddMessage(const CString& text) {
  m_messages.push_back(text.GetString());
  if (::IsWindow(m_text.m_hWnd)) m_text.SetWindowText(text);
}

void CProgressStandIn::SetPos(double fraction) {
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  // Adding 0.5 rounds to the nearest step: 0.3337 gives 334.2, cut to 334.
  if (::IsWindow(m_bar.m_hWnd)) m_bar.SendMessage(PBM_SETPOS, WPARAM(fraction * ProgressBarRange + 0.5));
}

void CProgressStandIn::ShowProgress() {
  // Shown without activation, so the user's input stays in the window being worked in.
  if (Exists()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CProgressStandIn::DestroyProgress() {
  if (Exists()) DestroyWindow();
}

void CProgressStandIn::StopWithoutAsking() {
  // The flag skips the question of mode 6, and the stop action then runs as it does after a Yes.
  m_noConfirm = true;
  Stop();
}

// A No to either question leaves the window open and the work running. Modes other than 3, 4 and 6
// close at once.
void CProgressStandIn::Stop() {
  if (m_mode == ConfirmedCalcMode && !m_noConfirm &&
      ::MessageBoxA(m_hWnd, "这将导致计算结果不完整甚至错误!\n确实要停止吗?", "提示", MB_YESNO | MB_ICONEXCLAMATION) !=
          IDYES)
    return;
  if ((m_mode == CalcMode || m_mode == ConfirmedCalcMode) && m_stopCalc) m_stopCalc();
  if (m_mode == DownloadMode && DownloadProcessingFlag().load()) {
    CWnd* main = AfxGetMainWnd();
    // No is the default button, so a stray Enter does not end the transfer.
    if (::MessageBoxA(main ? main->GetSafeHwnd() : m_hWnd, "当前正在处理，是否终止？", "提示：",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    RequestDownloadStop();
  }
  // This must stay last: destroying the window deletes the object.
  DestroyWindow();
}

BOOL CProgressStandIn::OnCommand(WPARAM wParam, LPARAM lParam) {
  // the close button's click (its press is no command)
  if (LOWORD(wParam) == IDCANCEL && (!lParam || HIWORD(wParam) == BN_CLICKED)) {
    Stop();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CProgressStandIn::OnDestroy() {
  // closing in the download mode ends the transfer's processing state
  if (m_mode == DownloadMode) DownloadProcessingFlag().store(0);
  CWnd::OnDestroy();
  // Every way of closing passes here, so the callback runs once for each window, while the object
  // still exists.
  if (m_closed) m_closed();
}

// The last call the window makes to its object; the object must therefore come from new, and no
// pointer to it may be used afterwards.
void CProgressStandIn::PostNcDestroy() { delete this; }

void CProgressStandIn::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The window class has no background brush, so the client area is filled here.
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace qshell
