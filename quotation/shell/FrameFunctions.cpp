/*
 * Closes the program's other frames, publishes the main window in the registry and wraps small
 * window-mode, folder-picker and page requests. Functions that need the main window ask for it
 * afresh on each call, and do without it when there is none. Closing takes two passes:
 * CollectFrame gathers handles, then CloseOtherFrames sends the messages while a shared flag tells
 * handlers that a mass close is running.
 */
#include "quotation/shell/FrameFunctions.h"

#include <afxdlgs.h>

#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/WindowTabs.h"

#include "platform/idtable.h"
#include "platform/winreg.h"

namespace qshell {

namespace {

bool g_closingFrames = false;

CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// FromHandlePermanent finds only windows that already have a lasting MFC object on this thread, so
// plain Win32 windows and non-frame windows are skipped.
BOOL CALLBACK CollectFrame(HWND window, LPARAM list) {
  if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window)))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(frame->GetSafeHwnd());
  return TRUE;
}

}  // namespace

void SetWindowMode(uint16_t flags) {
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  frame->SetWindowModeFlags(flags);
  // the window tabs are made again for the new mode
  RecreateTabManager(frame);
}

// The answer is the masked bits, not 0 or 1: mode 10 tested with 8 gives 8.
uint16_t TestWindowMode(uint16_t bits) {
  CMainFrame* frame = MainFrame();
  return frame ? static_cast<uint16_t>(frame->GetWindowMode() & bits) : 0;
}

int CloseOtherFrames(CFrameWnd* keep) {
  std::vector<HWND> frames;
  // This enumeration does not reach child windows, so the MDI client's children are walked
  // separately below.
  EnumThreadWindows(GetCurrentThreadId(), &CollectFrame, reinterpret_cast<LPARAM>(&frames));
  CWnd* main = AfxGetMainWnd();
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(main))
    if (mdi->m_hWndMDIClient)
      for (HWND child = ::GetWindow(mdi->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        CollectFrame(child, reinterpret_cast<LPARAM>(&frames));
  g_closingFrames = true;
  for (HWND frame : frames) {
    // Closing one frame can destroy another in the list; handles are kept instead of pointers so
    // that each can be checked again here.
    if (!::IsWindow(frame) || (main && frame == main->GetSafeHwnd()) || (keep && frame == keep->GetSafeHwnd()))
      continue;
    ::SendMessage(frame, WM_CLOSE, 0, 0);
  }
  g_closingFrames = false;
  return 1;
}

bool IsClosingFrames() { return g_closingFrames; }

CString BrowseForFolder(const char* title, UINT flags) {
  char name[MAX_PATH] = "";
  BROWSEINFO info{};
  CWnd* main = AfxGetMainWnd();
  info.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
  info.lpszTitle = title;
  info.ulFlags = flags;
  info.pszDisplayName = name;
  LPITEMIDLIST item = SHBrowseForFolder(&info);
  if (!item) return CString();
  char path[MAX_PATH] = "";
  const BOOL found = SHGetPathFromIDList(item, path);
  // The caller owns the item list, so it is freed before either return below.
  CoTaskMemFree(item);
  // A virtual folder has no file system path and ends like a cancel.
  if (!found || !path[0]) return CString();
  CString folder(path);
  if (folder.Right(1) != "\\") folder += "\\";
  return folder;
}

int ShowWindowIfChanged(CWnd* window, int show) {
  if (!window || !window->GetSafeHwnd()) return show;
  const bool visible = window->IsWindowVisible() != FALSE;
  // Only plain show and hide are skipped; SW_MAXIMIZE, for instance, still reaches a visible
  // window.
  if ((show == SW_SHOW && visible) || (show == SW_HIDE && !visible)) return show;
  return window->ShowWindow(show);
}

const char* const MainWindowKey = "Software\\Marex\\Quotation\\MainWindow";

namespace {
std::function<int(const CString&)>& WindowRegistryWriter() {
  static std::function<int(const CString&)> writer;
  return writer;
}
}  // namespace

void SetWindowRegistryWriter(std::function<int(const CString& title)> writer) {
  WindowRegistryWriter() = std::move(writer);
}

bool RecordMainWindowInRegistry(const CString& title) {
  // The writer runs even if the key then fails to open, and its result is ignored.
  if (WindowRegistryWriter()) WindowRegistryWriter()(title);
  CWnd* main = AfxGetMainWnd();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, MainWindowKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD handle = main && main->GetSafeHwnd() ? platform::IdOf(main->GetSafeHwnd()) : 0;
  const CString name = AfxGetAppName() ? AfxGetAppName() : "Quotation";
  CString text;
  text.Format("%s - [%s]", static_cast<const char*>(name), static_cast<const char*>(title));
  bool written = RegSetValueExA(key, "Handle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handle), sizeof handle) ==
                 ERROR_SUCCESS;
  // &= still attempts the later values after a failure; the sizes include the terminating null.
  written &= RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(name)),
                            static_cast<DWORD>(name.GetLength() + 1)) == ERROR_SUCCESS;
  written &= RegSetValueExA(key, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                            static_cast<DWORD>(text.GetLength() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

}  // namespace qshell

uint8_t* CMainFrame::ChildMakeAskData(int serial, int16_t* length) {
  // Cleared first, so a null answer without a view comes with length 0.
  if (length) *length = 0;
  auto* child = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(this));
  CQVView* view = child ? child->CQVBaseMainFrame::GetActiveView() : nullptr;
  return view ? view->MakeAskData(serial, length) : nullptr;
}
