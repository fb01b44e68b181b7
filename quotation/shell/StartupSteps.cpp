/*
 * Keeps the site record, holds the page tabs still while pages open, and runs the first File New
 * with one possible retry. TabManagerLock counts its holds per strip in a shared map that
 * PageTabsHeld consults, and the last lock to go brings the strip up to date.
 */
#include "quotation/shell/StartupSteps.h"

#include <map>

#include "quotation/shell/DockBars.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/WindowTabs.h"

namespace qshell {

namespace {
siteconfig::SiteInfo* g_site = nullptr;
// Live locks per strip; an entry exists only while its count is above 0, which PageTabsHeld relies
// on.
std::map<HWND, int> g_heldStrips;

HWND MainTabStrip() {
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  auto* bar = frame && ::IsWindow(frame->GetSafeHwnd())
                  ? dynamic_cast<CDlgToolBarPage*>(FindDockBar(frame, BarKindPage))
                  : nullptr;
  auto* strip = bar ? dynamic_cast<CPageTabStrip*>(bar->m_pContent) : nullptr;
  return strip && ::IsWindow(strip->GetSafeHwnd()) ? strip->GetSafeHwnd() : nullptr;
}

}  // namespace

siteconfig::SiteInfo& ProgramSiteRecord() {
  if (!g_site) {
    g_site = new siteconfig::SiteInfo;
    siteconfig::InitSiteInfo(*g_site);
  }
  return *g_site;
}

bool ReadProgramSiteRecord(const CString& iniPath) {
  if (::GetFileAttributesA(iniPath) == INVALID_FILE_ATTRIBUTES) return false;
  siteconfig::ReadSiteInfo(ProgramSiteRecord(), iniPath);
  return true;
}

TabManagerLock::TabManagerLock() : strip_(MainTabStrip()) {
  if (strip_) ++g_heldStrips[strip_];
  const WindowTabServices& windowTabs = InstalledWindowTabServices();
  if (windowTabs.hold && windowTabs.ready && windowTabs.ready()) windowTabs_ = windowTabs.hold();
}

TabManagerLock::~TabManagerLock() {
  windowTabs_.reset();
  if (!strip_) return;
  auto it = g_heldStrips.find(strip_);
  // Locks may nest: with two alive, the first to go lowers the count to 1 and leaves the tabs
  // held.
  if (it == g_heldStrips.end() || --it->second > 0) return;
  // Erased before SyncPages runs, so PageTabsHeld already answers false by then.
  g_heldStrips.erase(it);
  // the tabs catch up with the pages that came meanwhile
  if (auto* strip = dynamic_cast<CPageTabStrip*>(CWnd::FromHandlePermanent(strip_)))
    if (::IsWindow(strip_)) strip->SyncPages();
}

bool PageTabsHeld(HWND strip) { return strip && g_heldStrips.count(strip) != 0; }

namespace {
bool g_fileNewRetry = true;
}  // namespace

void SetFileNewRetry(bool on) { g_fileNewRetry = on; }

bool FileNewRetry() { return g_fileNewRetry; }

CMDIChildWnd* StartFileNew(CWinApp* app, CMDIFrameWnd* main, const std::function<CMDIChildWnd*()>& fileNew) {
  if (!fileNew) return nullptr;
  // Falls back to the active page when File New returned none or its window is gone.
  auto left = [&](CMDIChildWnd* page) -> CMDIChildWnd* {
    if (page && ::IsWindow(page->GetSafeHwnd())) return page;
    return main ? GetActiveChildFrame(main) : nullptr;
  };
  CMDIChildWnd* page = left(fileNew());
  if (page || !g_fileNewRetry) return page;
  // the page file the last run opened may be what failed: File New again
  // without it
  if (app) app->WriteProfileString("System", "LastOpenDoc", nullptr);
  // This second result is final, null included.
  return left(fileNew());
}

}  // namespace qshell
