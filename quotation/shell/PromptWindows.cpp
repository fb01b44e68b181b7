// The splash window, the about box and the prompt hand-over.
#include "quotation/shell/PromptWindows.h"

#include <deque>
#include <mutex>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace qshell {
namespace {

// In the WM_APP range, which the system leaves to applications.
constexpr UINT DrainMessage = WM_APP + 0x169;
// Timer ids belong to their window, so this 1 and the splash's 1 do not clash.
constexpr UINT_PTR ShowTimer = 1;
constexpr UINT SplashTimer = 1;
constexpr UINT SplashMs = 750;

// made on first use: the tool dialogs install theirs while the program's
// statics are still being made
PromptDialogFactory& Factory() {
  static PromptDialogFactory factory;
  return factory;
}
// Read when a new dialog starts its wait; a change leaves a wait already running as it is.
UINT g_showDelay = 1000;

// Takes the queued texts on the user-interface thread.
class CPromptHandOver : public CWnd {
 public:
  void Queue(const CString& text) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The text is copied into a std::string, so the queue shares no string buffer with the
      // caller.
      m_pending.push_back(static_cast<const char*>(text));
    }
    // Posted after the lock is released. One drain may take several texts, and the messages left
    // over then find an empty queue.
    PostMessage(DrainMessage);
  }
  // A dialog whose window the user closed counts as none, though its object stays until it is
  // replaced or released.
  PromptDialog* Dialog() { return m_dialog && m_dialog->Exists() ? m_dialog.get() : nullptr; }
  void ReleaseDialog() { m_dialog.reset(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == DrainMessage) {
      Drain();
      return 0;
    }
    if (message == WM_TIMER && wParam == ShowTimer) {
      // Windows timers repeat, so it is stopped at the first tick; the dialog may have been closed
      // during the wait, hence the test after it.
      KillTimer(ShowTimer);
      if (PromptDialog* dialog = Dialog()) dialog->ShowPrompt(SW_SHOW);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Drain() {
    std::deque<std::string> texts;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // Swapping empties the queue in one step, so the lock is not held while windows are made. A
      // text queued meanwhile brings its own message.
      texts.swap(m_pending);
    }
    for (const std::string& text : texts) {
      // With "A" and "B" queued, "A" makes the hidden dialog and starts the timer; "B" then finds
      // the dialog, replaces the text and shows it at once, before the wait is over.
      if (!Dialog()) {
        // a new dialog: shown once its wait has passed
        m_dialog = MakePromptDialog();
        if (!m_dialog || !m_dialog->Create(text.c_str())) {
          m_dialog.reset();
          // Only this text is dropped; the next one tries again with a new dialog.
          continue;
        }
        SetTimer(ShowTimer, g_showDelay, nullptr);
        continue;
      }
      m_dialog->SetPromptText(text.c_str());
      if (!m_dialog->IsShown()) m_dialog->ShowPrompt(SW_SHOW);
    }
  }

  std::mutex m_lock;
  std::deque<std::string> m_pending;
  std::unique_ptr<PromptDialog> m_dialog;
};

CPromptHandOver* g_handOver = nullptr;

// Reuses the hand-over while its window lives, else replaces it. The window has no size and is not
// shown; it is there to receive the posted message and the timer. Null when it cannot be made.
CPromptHandOver* HandOver() {
  if (g_handOver && ::IsWindow(g_handOver->GetSafeHwnd())) return g_handOver;
  delete g_handOver;
  g_handOver = new CPromptHandOver;
  if (!g_handOver->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) {
    delete g_handOver;
    g_handOver = nullptr;
  }
  return g_handOver;
}

CSplashWnd* g_splash = nullptr;
bool g_splashOn = false;

}  // namespace

void SetPromptDialogFactory(PromptDialogFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<PromptDialog> MakePromptDialog() {
  return Factory() ? Factory()() : std::unique_ptr<PromptDialog>(new CPromptStandIn);
}

void COpenPromptThread::ShowPrompt(const CString& text) {
  CString trimmed = text;
  trimmed.Trim();
  // Tested before the hand-over is fetched, so a blank text does not make its window either.
  if (trimmed.IsEmpty()) return;  // a blank prompt changes nothing
  if (CPromptHandOver* handOver = HandOver()) handOver->Queue(trimmed);
}

PromptDialog* COpenPromptThread::Dialog() { return g_handOver ? g_handOver->Dialog() : nullptr; }

void COpenPromptThread::SetShowDelay(UINT ms) { g_showDelay = ms; }

// The dialog goes before the window that drives it, and texts still queued are lost. A later
// ShowPrompt would make a new hand-over.
void COpenPromptThread::Release() {
  if (!g_handOver) return;
  g_handOver->ReleaseDialog();
  if (::IsWindow(g_handOver->GetSafeHwnd())) g_handOver->DestroyWindow();
  delete g_handOver;
  g_handOver = nullptr;
}

// ---- the stand-in prompt dialog

BEGIN_MESSAGE_MAP(CPromptStandIn, CWnd)
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

bool CPromptStandIn::Create(const CString& text) {
  m_text = text;
  // The history grows with each text, while painting uses only the latest.
  m_texts.push_back(static_cast<const char*>(text));
  const int width = 320, height = 120;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "提示",
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height,
                  AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, nullptr) != FALSE;
}

void CPromptStandIn::SetPromptText(const CString& text) {
  m_text = text;
  m_texts.push_back(static_cast<const char*>(text));
  if (Exists()) Invalidate();
}

void CPromptStandIn::ShowPrompt(int show) {
  if (Exists() && !m_text.IsEmpty()) ShowWindow(show);
}

void CPromptStandIn::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  client.DeflateRect(10, 10);
  // Long texts wrap within the margin of 10 pixels; what does not fit the height is clipped.
  dc.DrawText(m_text, &client, DT_LEFT | DT_WORDBREAK);
}

// ---- the splash window

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::~CSplashWnd() {
  if (m_bitmap) ::DeleteObject(m_bitmap);
  // Clears the pointer only if it names this object, so that a new splash can be made afterwards.
  if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool on) { g_splashOn = on; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowSplashScreen(CWnd* parent) {
  if (!g_splashOn || g_splash) return;
  auto* splash = new CSplashWnd;
  if (!splash->Create(parent)) {
    delete splash;
    return;
  }
  g_splash = splash;
  // Paints at once instead of waiting for the message loop.
  splash->UpdateWindow();
}

void CSplashWnd::HideSplashScreen() {
  // The destruction also clears g_splash through the destructor, so a second call finds no splash.
  if (g_splash && ::IsWindow(g_splash->GetSafeHwnd())) g_splash->DestroyWindow();  // deletes itself
  // Repaints what the splash had covered.
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

BOOL CSplashWnd::Create(CWnd* parent) {
  const CString path = GetSettingFilePath("Splash.bmp");
  m_bitmap = static_cast<HBITMAP>(::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  // Without the picture no window is made.
  if (!m_bitmap) return FALSE;
  BITMAP info{};
  ::GetObject(m_bitmap, sizeof info, &info);
  // The window takes the picture's size, so one plain copy fills it.
  m_size = {info.bmWidth, info.bmHeight};
  return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                  m_size.cx, m_size.cy, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The window was created at 0, 0 with its final size, which centring needs.
  CenterWindow();
  SetTimer(SplashTimer, SplashMs, nullptr);
  return 0;
}

void CSplashWnd::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  // The former object is kept to be selected back, since a bitmap should not stay selected in a
  // device context that goes away.
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), m_bitmap);
  dc.BitBlt(0, 0, m_size.cx, m_size.cy, &memory, 0, 0, SRCCOPY);
  ::SelectObject(memory.GetSafeHdc(), old);
}

// The object is deleted inside this call, so nothing may follow it; the timer ends with the
// window.
void CSplashWnd::OnTimer(UINT_PTR) { HideSplashScreen(); }

// ---- the about box

CString AboutText(const char* updateIni) {
  char version[1024] = {0};
  // A missing file or key gives the empty default, and the text is then the name alone.
  GetPrivateProfileStringA("Update", "VERSION", "", version, sizeof version, updateIni);
  return CString("Halden银行黄金交易行情软件") + version;
}

CString ProgramUpdateIni() {
  char path[MAX_PATH] = {0};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  CString folder = path;
  // The last backslash is kept: in "C:\qv\a.exe" it is at 5, so Left(6) gives "C:\qv\".
  return folder.Left(folder.ReverseFind('\\') + 1) + "update.ini";
}

BOOL CAboutDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // After the base call; m_updateIni is read only now, so a caller can set another path before
  // opening the dialog.
  SetDlgItemText(AboutTextControl, AboutText(m_updateIni));
  return TRUE;
}

}  // namespace qshell
