#include "quotation/shell/PageTabs.h"

#include "platform/winstr.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

namespace {
// The bar's style as the frame docks it (visible, gripper, aligned left
// with a right border, tool tips, dynamic size).
constexpr DWORD PageTabBarStyle =
    WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;

// Activations that the bar's own selection starts (a maximised page made
// current is maximised again) do not select again.
bool g_showing = false;

CTabBar* BarOf(CFrameWnd* page) {
  if (!page || !::IsWindow(page->GetSafeHwnd())) return nullptr;
  // only the main window's pages have tabs there: the page of a window of
  // its own (the history window's day) has none
  if (auto* child = dynamic_cast<CMDIChildWnd*>(page))
    if (child->GetMDIFrame() != AfxGetMainWnd()) return nullptr;
  return MainPageTabBar();
}

void ActivatePage(CMDIFrameWnd* frame, CWnd* page) {
  if (frame && page && ::IsWindow(page->GetSafeHwnd()))
    ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(page->GetSafeHwnd()), 0);
}
}  // namespace

CString PageTabBarTheme() {
  // beside the program; where that folder cannot take it, in the temporary
  // folder
  char temp[MAX_PATH] = {};
  ::GetTempPath(sizeof temp, temp);
  CString tempFolder = temp;
  if (!tempFolder.IsEmpty() && tempFolder.Right(1) != "\\") tempFolder += "\\";
  const CString folders[] = {GetProgramPath() + "res\\", tempFolder.IsEmpty() ? CString() : tempFolder + "qv-tabbar\\"};
  for (const CString& folder : folders) {
    if (folder.IsEmpty()) continue;
    const CString theme = folder + "theme.ini";
    if (::GetFileAttributes(theme) != INVALID_FILE_ATTRIBUTES) return theme;
    const CString written = WriteTabBarTheme(folder);
    if (!written.IsEmpty()) return written;
  }
  return folders[0] + "theme.ini";
}

bool CreatePageTabBar(CFrameWnd* frame, CTabBar* bar) {
  if (!frame || !bar || !::IsWindow(frame->GetSafeHwnd())) return false;
  bar->LoadSkin(PageTabBarTheme(), TabBarSkinSection);
  return bar->Create(frame, IDD_TABBAR, PageTabBarStyle, IDD_TABBAR) != FALSE;
}

CTabBar* MainPageTabBar() {
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  CTabBar* bar = main ? main->GetPageTabBar() : nullptr;
  return bar && ::IsWindow(bar->GetSafeHwnd()) ? bar : nullptr;
}

void AddPageTab(CFrameWnd* page) {
  if (CTabBar* bar = BarOf(page)) bar->AddTab(page, "ab");
}

void NamePageTab(CFrameWnd* page) {
  CTabBar* bar = BarOf(page);
  if (!bar || g_frameClosing) return;
  CTabButton* button = bar->FindButton(page);
  if (!button) return;
  // a page frame names its tab itself; another frame by its caption
  CString text;
  if (auto* frame = dynamic_cast<CQVChildFrame*>(page)) text = frame->PageTabText();
  else page->GetWindowText(text);
  if (text.IsEmpty()) return;
  CString shown;
  button->GetWindowText(shown);
  if (shown != text) bar->SetTabText(page, text);
}

void ShowPageTab(CFrameWnd* page) {
  CTabBar* bar = BarOf(page);
  if (!bar || g_frameClosing) return;
  CTabButton* button = bar->FindButton(page);
  if (!button) return;
  NamePageTab(page);
  if (g_showing || (button->m_bSelected && bar->GetTabButton(bar->GetCurSel()) == button)) return;
  g_showing = true;
  bar->SelectButton(button);
  g_showing = false;
}

bool ClosePageTab(CFrameWnd* page) {
  CTabBar* bar = BarOf(page);
  if (!bar || g_frameClosing || bar->GetTabCount() <= 1 || !bar->FindButton(page)) return false;
  return bar->RemoveTabByFrame(page, TRUE) >= 0;
}

void ForgetPageTab(CFrameWnd* page) {
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (CTabBar* bar = main ? main->GetPageTabBar() : nullptr) bar->ForgetFrame(page);
}

void RunPageTabCommand(CMDIFrameWnd* frame, CTabBar* bar, UINT id) {
  if (!bar || !::IsWindow(bar->GetSafeHwnd()) || !bar->MenuButton()) return;
  CTabButton* target = bar->MenuButton();
  CWnd* page = bar->FindFrame(target);
  switch (id) {
    case ID_TAB_CLOSE:
      bar->CloseMenuTab();
      break;
    case ID_TAB_MAXIMIZE:
      ActivatePage(frame, page);
      bar->MaximizeMenuTab();
      break;
    case ID_TAB_CLOSEOTHERS: {
      const HWND kept = page ? page->GetSafeHwnd() : nullptr;
      bar->CloseOtherTabs();
      // the pages that closed may have taken the target with them
      if (kept && ::IsWindow(kept)) ActivatePage(frame, CWnd::FromHandle(kept));
      break;
    }
    case ID_TAB_RESTORE:
      ActivatePage(frame, page);
      bar->RestoreMenuTab();
      break;
    default:
      break;
  }
}

void UpdatePageTabCommand(CTabBar* bar, CCmdUI* cmd) {
  if (!cmd) return;
  const bool ready = bar && ::IsWindow(bar->GetSafeHwnd());
  // the commands that act on the menu's tab need it to be there still: a
  // tab that closed (or a menu never opened) leaves the bar without a
  // target, and maximising or keeping it would do nothing
  const bool target = ready && bar->MenuButton() && bar->FindFrame(bar->MenuButton());
  switch (cmd->m_nID) {
    case ID_TAB_CLOSE:
      cmd->Enable(TRUE);
      break;
    case ID_TAB_MAXIMIZE:
      cmd->Enable(target && !bar->IsMenuTabZoomed());
      break;
    case ID_TAB_CLOSEOTHERS:
      cmd->Enable(target && bar->GetTabCount() > 1);
      break;
    case ID_TAB_RESTORE:
      cmd->Enable(ready && bar->IsMenuTabZoomed());
      break;
    default:
      break;
  }
}

std::string DescribePageTabs() {
  CTabBar* bar = MainPageTabBar();
  if (!bar) return std::string();
  std::string out;
  for (int i = 0; i < bar->GetTabCount(); ++i) {
    CTabButton* button = bar->GetTabButton(i);
    CWnd* page = bar->GetTabFrame(i);
    CString text;
    if (button) button->GetWindowText(text);
    if (i) out += ", ";
    out += platform::GbkToUtf8(static_cast<const char*>(text));
    if (page && ::IsWindow(page->GetSafeHwnd()) && ::IsZoomed(page->GetSafeHwnd())) out += "+";
    if (button && button == bar->MenuButton()) out += "^";
    if (i == bar->GetCurSel()) out += "*";
  }
  return out;
}

}  // namespace qshell
