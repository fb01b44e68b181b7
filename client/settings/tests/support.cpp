/*
 * Gives the settings tests a program folder of their own and two windows that write what they
 * receive into one shared log. The folder points the configuration, color, font and hot key
 * singletons at its files. The host window acts as the application's main window, and the recorder
 * registers for notification groups. As both append to the same log, a test can check the order of
 * messages across them. The log must outlive both windows.
 */
#include "support.h"

#include <sys/stat.h>

#include "client/controls/OptionPageMessage.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "platform/user_test.h"

namespace settingstest {

namespace {
constexpr UINT kMsgClose = 3044;
}  // namespace

ProgramFolder::ProgramFolder() {
  // The subfolders must exist before a test writes files such as List/Posi.ini.
  mkdir(m_dir.File("Setting").c_str(), 0755);
  mkdir(m_dir.File("List").c_str(), 0755);
  Restart();
}

ProgramFolder::~ProgramFolder() {
  // Language and start mode live in singletons and would otherwise carry over into the next test.
  CConfigMgr::Instance().SetLanguage(0);
  CAppContext::Instance().SetStartMode(1);
}

std::string ProgramFolder::Read(const std::string& name) const { return testsupport::ReadFile(m_dir.File(name)); }

void ProgramFolder::Write(const std::string& name, const std::string& text) const {
  testsupport::WriteFile(m_dir.File(name), text);
}

void ProgramFolder::Restart() const {
  // The paths come first, because the loading steps after it read from them.
  CConfigMgr::Instance().BuildPaths(m_dir.Path());
  CConfigMgr::Instance().LoadUserOptions();
  CColorMgr::Instance().Reload();
  CFontMgr::Instance().Reload();
  // Emptied first so that no hot key of an earlier folder remains.
  CHotKeyMgr::Instance().Clear();
  CHotKeyMgr::Instance().LoadOrDefault();
}

HostWindow::HostWindow(SeenLog& log) : m_log(log) {
  CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  CAppContext::Instance().SetMainWnd(this);
}

HostWindow::~HostWindow() {
  // Withdrawn before the window is destroyed, so the application does not hold a dead main window.
  CAppContext::Instance().SetMainWnd(nullptr);
  if (m_hWnd) DestroyWindow();
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgClose || message == WM_CLOSE || message == kMsgShowOptionPage)
    m_log.push_back({"main", message, wParam, lParam});
  if (message == kMsgClose) {
    // The sender passes itself in wParam and hands over ownership: its window is destroyed if it
    // still exists, and the object is deleted in either case.
    CWnd* window = reinterpret_cast<CWnd*>(wParam);
    if (::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete window;
    return 1;
  }
  // Logged above but not carried out, so the host stays open.
  if (message == WM_CLOSE) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

GroupRecorder::GroupRecorder(SeenLog& log, std::vector<int> groups) : m_log(log), m_groups(std::move(groups)) {
  CreateEx(0, AfxRegisterWndClass(0), "recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  // Registration needs the handle, so it follows CreateEx.
  for (int group : m_groups) CMsgNotifyMgr::Instance().Register(group, m_hWnd);
}

GroupRecorder::~GroupRecorder() {
  for (int group : m_groups) CMsgNotifyMgr::Instance().Unregister(group, m_hWnd);
  if (m_hWnd) DestroyWindow();
}

LRESULT GroupRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages from 1024 upwards are logged and answered with 1, and the window's own system
  // messages take the normal way.
  if (message >= WM_USER) {
    m_log.push_back({"group", message, wParam, lParam});
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<Seen> Only(const SeenLog& log, UINT message) {
  std::vector<Seen> out;
  for (const Seen& seen : log)
    if (seen.message == message) out.push_back(seen);
  return out;
}

// Sent, not posted, so the page has handled the click when this returns.
void ClickButton(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace settingstest
