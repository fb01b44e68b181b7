// The thread and application objects.
#include "mfc/ui/wnd.h"

#include <string>

// Holds the process-wide application object and the current thread object of each thread, and
// drives the message loop with them. AfxWinMain needs an application object that was constructed
// beforehand; it fills in the start-up values, calls InitInstance and then Run. Run alternates
// idle passes with PumpMessage, which offers a message to PreTranslateMessage before the normal
// dispatch, until WM_QUIT leads to ExitInstance. The profile functions share one lookup for the
// settings file, and the message boxes take the application's name and main window when there is
// an application object.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

namespace {
// Constant-initialized, so it is already null when a global application object in another source
// file runs its constructor and registers itself here.
CWinApp* g_app = nullptr;
HINSTANCE g_resource = nullptr;
// Set by Run for the calling thread. Until then, and on a thread that never enters Run, the
// lookups below fall back to the application object.
thread_local CWinThread* t_thread = nullptr;
}  // namespace

CWinApp* AFXAPI AfxGetApp() { return g_app; }
CWinThread* AFXAPI AfxGetThread() { return t_thread ? t_thread : (CWinThread*)g_app; }
CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* t = t_thread;
  if (t && t->m_pMainWnd) return t->GetMainWnd();
  return g_app ? g_app->GetMainWnd() : nullptr;
}
HINSTANCE AFXAPI AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
// Resources come from the program itself until another module is set; setting null goes back to
// the program.
HINSTANCE AFXAPI AfxGetResourceHandle() { return g_resource ? g_resource : AfxGetInstanceHandle(); }
void AFXAPI AfxSetResourceHandle(HINSTANCE h) { g_resource = h; }
LPCSTR AFXAPI AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : ""; }

CWinThread::CWinThread() { m_nThreadID = ::GetCurrentThreadId(); }
CWinThread::~CWinThread() {
  // The variable is per thread, so this clears the entry of the thread that runs the destructor,
  // and only if it names this object.
  if (t_thread == this) t_thread = nullptr;
}

// Looks the message up in the map with code and id 0. TRUE means a handler was found and called;
// its result in r is dropped.
BOOL CWinThread::DispatchThreadMessageEx(MSG* m) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), m->message, 0, 0);
  if (!e) return FALSE;
  LRESULT r = 0;
  AFX_DISPATCH d{m->message, m->wParam, m->lParam, 0, nullptr, &r};
  e->pfn(this, d);
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* m) {
  // A message without a window has no window procedure to reach, so the thread's own message map
  // gets it first.
  if (!m->hwnd && DispatchThreadMessageEx(m)) return TRUE;
  // the windows from the target up to the main window (or, for a modeless
  // window outside it, up to its top) may translate the message
  return CWnd::WalkPreTranslateTree(_AfxHwnd(AfxGetMainWnd()), m);
}

BOOL CWinThread::PumpMessage() {
  // GetMessage returns 0 for WM_QUIT, which stays in m_msgCur so that ExitInstance can read the
  // exit code from it.
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

// Tells Run whether a message just handled calls for another round of idle work. TRUE restarts the
// idle count at 0.
BOOL CWinThread::IsIdleMessage(MSG* m) {
  // mouse moves to the same place and the caret's blink don't end idleness
  static thread_local POINT last{-1, -1};
  if (m->message == WM_MOUSEMOVE || m->message == WM_NCMOUSEMOVE) {
    // Windows may post a mouse move although the pointer stayed put. The position is in screen
    // coordinates, so client and non-client moves can share one remembered point.
    if (m->pt.x == last.x && m->pt.y == last.y) return FALSE;
    last = m->pt;
    return TRUE;
  }
  return m->message != WM_PAINT && m->message != 0x0118;
}

// Pass 0 refreshes the user interface and asks for another pass; a later pass frees the temporary
// handle maps and returns FALSE, which ends the idle phase.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // command states of the main window's controls are refreshed at idle
    if (CWnd* main = AfxGetMainWnd())
      if (main->m_hWnd && main->IsWindowVisible()) {
        // the frame itself first (its title, menu and layout), then its bars
        main->SendMessage(0x0363 /*WM_IDLEUPDATECMDUI*/, TRUE, 0);
        main->SendMessageToDescendants(0x0363 /*WM_IDLEUPDATECMDUI*/, TRUE, 0, TRUE, TRUE);
      }
    return TRUE;
  }
  AfxDeleteTempMaps();
  return FALSE;
}

int CWinThread::Run() {
  t_thread = this;
  BOOL idle = TRUE;
  LONG count = 0;
  MSG m;
  for (;;) {
    // PM_NOREMOVE leaves the message queued for PumpMessage. With a CWinApp, pass 0 updates the
    // controls, pass 1 frees the temporary maps and returns FALSE, and then GetMessage blocks
    // until something arrives.
    while (idle && !::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = FALSE;
    }
    // Drains the queue before idle work is considered again, so a burst of input is handled
    // without an update between messages.
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        count = 0;
      }
    } while (::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  }
}

int CWinThread::ExitInstance() {
  AfxDeleteTempMaps();
  return (int)m_msgCur.wParam;
}

CWinApp::CWinApp(LPCSTR name) {
  m_pszAppName = name;
  // The first application object wins; a later one does not replace it.
  if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
  // Documents are torn down before g_app is cleared, so code reached from there can still find
  // this object through AfxGetApp.
  AfxTermDocuments(this);
  if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() { return CWinThread::Run(); }

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    return TRUE;
  }
  // Passes after the second do nothing. The result here is FALSE for any count of 1 or more.
  if (lCount == 1) CWinThread::OnIdle(lCount);
  return lCount < 1;
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

// The profile functions below choose their file from m_pszProfileName or the program's path, not
// from this key.
void CWinApp::SetRegistryKey(LPCSTR key) { m_pszRegistryKey = key; }

// A set profile name is used as given if it holds a slash, or is placed in the program's directory
// if it is bare. Otherwise the program's path with the extension .ini is built once and kept in
// cache.
static std::string profilePath(CWinApp* app, CString& cache) {
  if (app->m_pszProfileName && *app->m_pszProfileName) {
    const char* p = app->m_pszProfileName;
    // a bare name lives beside the program
    if (!strchr(p, '/') && !strchr(p, '\\')) {
      char exe[MAX_PATH] = "";
      ::GetModuleFileName(nullptr, exe, MAX_PATH);
      std::string dir = exe;
      size_t s = dir.find_last_of("/\\");
      dir = s == std::string::npos ? std::string() : dir.substr(0, s + 1);
      return dir + p;
    }
    return p;
  }
  if (cache.IsEmpty()) {
    char exe[MAX_PATH] = "";
    ::GetModuleFileName(nullptr, exe, MAX_PATH);
    std::string s = exe;
    size_t dot = s.find_last_of('.'), slash = s.find_last_of("/\\");
    // A dot counts as an extension only after the last slash: C:\v1.2\tool keeps its directory and
    // becomes C:\v1.2\tool.ini, while C:\v1.2\tool.exe gives the same result.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s = s.substr(0, dot);
    cache = (s + ".ini").c_str();
  }
  return (LPCSTR)cache;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def) {
  std::string path = profilePath(this, m_strProfile);
  std::string buf(4096, '\0');
  DWORD n = ::GetPrivateProfileString(section, entry, def ? def : "", &buf[0], (DWORD)buf.size(), path.c_str());
  return CString(buf.c_str(), (int)n);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
  std::string path = profilePath(this, m_strProfile);
  return ::WritePrivateProfileString(section, entry, value, path.c_str());
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int def) {
  std::string path = profilePath(this, m_strProfile);
  return ::GetPrivateProfileInt(section, entry, def, path.c_str());
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
  // The longest int, -2147483648, takes 11 characters and the terminator.
  char buf[16];
  snprintf(buf, sizeof buf, "%d", value);
  return WriteProfileString(section, entry, buf);
}

// Decodes what WriteProfileBinary stored. On success the caller owns *data and must free it with
// delete[]; on failure the outputs are null and 0, provided both pointers were given. A missing or
// empty entry counts as failure.
BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE* data, UINT* bytes) {
  if (!data || !bytes) return FALSE;
  *data = nullptr;
  *bytes = 0;
  CString text = GetProfileString(section, entry, "");
  const int length = text.GetLength();
  if (length == 0 || length % 2 != 0) return FALSE;
  // All letters are checked before anything is allocated, so malformed text leaves nothing to
  // free.
  for (int i = 0; i < length; ++i)
    if (text[i] < 'A' || text[i] > 'P') return FALSE;
  *bytes = (UINT)(length / 2);
  *data = new BYTE[*bytes];
  // Low half first: "PC" gives 15 from P and 2 from C, so (2 << 4) | 15 = 0x2F.
  for (UINT i = 0; i < *bytes; ++i) (*data)[i] = (BYTE)(((text[2 * i + 1] - 'A') << 4) | (text[2 * i] - 'A'));
  return TRUE;
}

// Writes two letters from A to P per byte, low four bits first, which keeps the value plain text
// in the settings file. 0x2F becomes "PC".
BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE data, UINT bytes) {
  std::string text(2 * (size_t)bytes, 'A');
  for (UINT i = 0; i < bytes; ++i) {
    text[2 * i] = (char)('A' + (data[i] & 0x0F));
    text[2 * i + 1] = (char)('A' + ((data[i] >> 4) & 0x0F));
  }
  return WriteProfileString(section, entry, text.c_str());
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
  HWND owner = _AfxHwnd(AfxGetMainWnd());
  HWND active = ::GetActiveWindow();
  // The active window is preferred over the main window, so a box raised from an open dialog is
  // owned by that dialog.
  if (active) owner = active;
  return ::MessageBox(owner, prompt, AfxGetAppName(), type);
}

int AFXAPI AfxMessageBox(LPCSTR text, UINT type, UINT help) {
  if (CWinApp* a = AfxGetApp()) return a->DoMessageBox(text, type, help);
  return ::MessageBox(::GetActiveWindow(), text, "", type);
}

int AFXAPI AfxMessageBox(UINT id, UINT type, UINT help) {
  char buf[1024] = "";
  ::LoadString(AfxGetResourceHandle(), id, buf, sizeof buf);
  // Without an explicit help id the string's own id serves as one.
  return AfxMessageBox(buf, type, help == (UINT)-1 ? id : help);
}

BOOL AFXAPI AfxWinInit(HINSTANCE inst, HINSTANCE, LPSTR cmd, int show) {
  if (CWinApp* a = AfxGetApp()) {
    a->m_hInstance = inst;
    a->m_lpCmdLine = cmd;
    a->m_nCmdShow = show;
    a->m_nThreadID = ::GetCurrentThreadId();
  }
  return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show) {
  CWinApp* a = AfxGetApp();
  // Without an application object there is nothing to run, and the process exit code becomes -1.
  if (!a || !AfxWinInit(inst, prev, cmd, show)) return -1;
  if (!a->InitInstance()) {
    // A failed InitInstance may already have created the main window; it is destroyed before
    // ExitInstance, and the message loop is not entered.
    if (a->m_pMainWnd) a->m_pMainWnd->DestroyWindow();
    return a->ExitInstance();
  }
  return a->Run();
}
