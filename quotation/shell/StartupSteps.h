#pragma once
// Steps of the program's start that belong to other parts of the program:
// the program's site record and the hold of the page tabs while pages come.
// Main thread only.
#include <afxwin.h>

#include <functional>
#include <memory>

#include "quotation/datalink/SiteConfig.h"

namespace qshell {

// The program's site record ("站点公共信息" of Communication.ini), read
// once at start.
siteconfig::SiteInfo& ProgramSiteRecord();
// Reads it from `iniPath`; a missing file leaves the record as it is
// (false then).
bool ReadProgramSiteRecord(const CString& iniPath);

// Holds the page tabs of the main window while it lives: the tab strip
// and the window tabs above the pages (WindowTabs.h) do not bring their
// tabs in line with the page frames until the last hold ends. It takes the
// strip and the window-tab manager there are when it is made; with none
// (before the main frame exists) it holds nothing.
class TabManagerLock {
 public:
  TabManagerLock();
  ~TabManagerLock();
  TabManagerLock(const TabManagerLock&) = delete;
  TabManagerLock& operator=(const TabManagerLock&) = delete;
  bool Holds() const { return strip_ != nullptr || windowTabs_ != nullptr; }

 private:
  HWND strip_ = nullptr;
  std::shared_ptr<void> windowTabs_;
};
// Whether the strip's tabs are held.
bool PageTabsHeld(HWND strip);

// The program-wide switch of the start's second File New (on at start).
void SetFileNewRetry(bool on);
bool FileNewRetry();
// The start's File New: `fileNew` is run; when it leaves no page frame in
// `main` and the switch is on, the profile's "System"/"LastOpenDoc" is
// deleted and it is run once more. The page frame it left (the one it
// returned, else the active one), null when none came either time.
CMDIChildWnd* StartFileNew(CWinApp* app, CMDIFrameWnd* main, const std::function<CMDIChildWnd*()>& fileNew);

}  // namespace qshell
