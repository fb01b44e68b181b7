/*
 * Runs a modal waiting box in which one timer both moves the dots and measures the time since
 * OnInitDialog. The time-out, EndBusy on the dialog's own thread and the message posted from
 * another thread all meet in EndHere, which sets m_closable and so lets OnOK and OnCancel through.
 * The atomic window handle marks a running dialog: it is set last at the start and cleared before
 * the dialog ends.
 */
#include "client/shell/BusyDlg.h"

#include "platform/user_dlgtemplate.h"

namespace {
constexpr UINT_PTR kAnimationTimer = 1001;
constexpr UINT kAnimationPeriodMs = 200;
constexpr int kMaxDots = 3;
constexpr int kDefaultTimeoutMs = 3000;
// Posted to the dialog by an end asked for on another thread.
constexpr UINT kMsgEndBusy = WM_APP + 0x125;
const char kBusyText[] = "正在处理中，请稍等";
const char kFullWidthDot[] = "．";
}  // namespace

BEGIN_MESSAGE_MAP(CBusyDlg, CDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kMsgEndBusy, OnEndBusy)
END_MESSAGE_MAP()

CBusyDlg::CBusyDlg() : m_text(kBusyText), m_timeoutMs(kDefaultTimeoutMs) {
  // A borderless box of 150 by 30 dialog units in the middle of its owner.
  platform::ui::DialogTemplateBuilder builder;
  builder.begin(WS_POPUP | DS_SETFONT | DS_CENTER, 0, 0, 150, 30, "", 9, "宋体");
  // InitModalIndirect keeps only the pointer, so the bytes must live in a member: the builder is
  // gone before DoModal runs.
  m_template = builder.b;
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()));
}

void CBusyDlg::SetTimeout(int ms) {
  m_timeoutMs = ms;
  m_closable = false;
}

BOOL CBusyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetForegroundWindow(m_hWnd);
  m_closable = false;
  m_dots = 0;
  UpdateText();
  m_startTick = ::GetTickCount();
  SetTimer(kAnimationTimer, kAnimationPeriodMs, nullptr);
  // The thread id goes in before the window handle, because EndBusy takes a non-null handle as the
  // sign that both are valid.
  m_threadId.store(::GetCurrentThreadId());
  m_window.store(m_hWnd);
  return TRUE;
}

void CBusyDlg::UpdateText() {
  m_text = kBusyText;
  for (int i = 0; i < m_dots; ++i) m_text += kFullWidthDot;
}

void CBusyDlg::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) {
    CDialog::OnTimer(id);
    return;
  }
  m_dots = m_dots >= kMaxDots ? 0 : m_dots + 1;
  UpdateText();
  InvalidateRect(nullptr, FALSE);
  // The unsigned difference stays right when the tick count wraps to 0. With 3000 ms and a tick
  // every 200 ms the end comes after about 15 ticks, as Cancel.
  if (::GetTickCount() - m_startTick >= DWORD(m_timeoutMs)) EndHere(false);
}

void CBusyDlg::EndBusy(bool ok) {
  const HWND window = m_window.load();
  if (window == nullptr) return;
  if (::GetCurrentThreadId() != m_threadId.load()) {
    ::PostMessage(window, kMsgEndBusy, ok ? 1 : 0, 0);
    return;
  }
  EndHere(ok);
}

LRESULT CBusyDlg::OnEndBusy(WPARAM ok, LPARAM) {
  EndHere(ok != 0);
  return 0;
}

void CBusyDlg::EndHere(bool ok) {
  if (!::IsWindow(m_hWnd)) return;
  KillTimer(kAnimationTimer);
  m_startTick = 0;
  m_dots = 0;
  m_closable = true;
  m_window.store(nullptr);
  EndDialog(ok ? IDOK : IDCANCEL);
}

void CBusyDlg::OnOK() {
  if (m_closable) EndDialog(IDOK);
}

void CBusyDlg::OnCancel() {
  if (m_closable) EndDialog(IDCANCEL);
}

void CBusyDlg::OnPaint() {
  CPaintDC screen(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  // The default pen and brush: a black frame, white inside.
  memory.Rectangle(&client);
  CFont* oldFont = memory.SelectObject(GetFont());
  memory.SetBkMode(TRANSPARENT);
  memory.DrawText(m_text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  memory.SelectObject(oldFont);
  screen.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, so it must be out of the DC by then.
  memory.SelectObject(oldBitmap);
}

void CBusyDlg::OnDestroy() {
  CDialog::OnDestroy();
  KillTimer(kAnimationTimer);
  m_startTick = 0;
  m_dots = 0;
  // Covers a window destroyed without EndHere: later calls of EndBusy find no dialog.
  m_window.store(nullptr);
}
