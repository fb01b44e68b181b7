#include "quotation/shell/StartupSteps.h"

#include <map>

#include "quotation/shell/DockBars.h"
#include "quotation/shell/WindowTabs.h"

namespace qshell {

namespace {
siteconfig::SiteInfo* g_site = nullptr;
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
  if (it == g_heldStrips.end() || --it->second > 0) return;
  g_heldStrips.erase(it);
  // the tabs catch up with the pages that came meanwhile
  if (auto* strip = dynamic_cast<CPageTabStrip*>(CWnd::FromHandlePermanent(strip_)))
    if (::IsWindow(strip_)) strip->SyncPages();
}

bool PageTabsHeld(HWND strip) { return strip && g_heldStrips.count(strip) != 0; }

}  // namespace qshell
