#include "quotation/shell/TesselApp.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/shell/QuoteLinkSession.h"
#include "quotation/shell/DownloadService.h"

#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/shell/StartModules.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "platform/idtable.h"
#include "platform/user_test.h"
#include "platform/winreg.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/ThreadTimer.h"
#include "quotation/datalink/LoginFiles.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLink.h"
#include "quotation/grid/TableHost.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/kline/GannAnalysis.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/CloseRequest.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/StatusTicker.h"
#include "quotation/shell/InitialData.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/FormularySweep.h"
#include "quotation/shell/KeyPresses.h"
#include "quotation/shell/WizardTyping.h"
#include "quotation/shell/DialogSteps.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/shell/ShellRules.h"
#include "quotation/shell/StartupSteps.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/shell/UpdateCheck.h"
#include "quotation/shell/DayTip.h"
#include "quotation/shell/StyleTemplates.h"
#include "quotation/shell/WriteDataManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
void TraceRightPane(CDlgToolBarRight* panel);

const char* const StepNames[] = {
    "common controls",  "program folder",    "end another copy",   "path functions",     "control application",
    "program location", "containment",       "command line",       "update check",       "site record",
    "hold page tabs",   "main frame",        "end trading client", "document templates", "shell command",
    "show maximised",   "page placement",    "update window",      "user window",        "tip of the day",
    "trading client",   "release page tabs",
};

// The program-wide run log of the start-up and exit lines.
CString g_logFile;

void Log(const CString& text) { qshell::AppendLogFile(text, text.GetLength(), g_logFile, true); }

// The message loop ended by an exception: logged unless the frame was closing.
int LoopBrokenOff() {
  if (!qshell::g_frameClosing) {
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\QelControl", 582,
                "CQVControlApp::Run()!");
    Log(line);
    fprintf(stderr, "Quotation: an exception ended the message loop\n");
  }
  return 0;
}

// The demonstration (QUOTATION_SCREENSHOT): the screenshot is taken once
// the instrument list has arrived, or when the wait runs out (20 seconds,
// or QUOTATION_WAIT_SECONDS: a program under the sanitizers on a loaded
// machine is a few times slower).
UINT DemonstrationWaitMs() {
  const char* seconds = getenv("QUOTATION_WAIT_SECONDS");
  const int value = seconds ? atoi(seconds) : 0;
  return value > 0 && value <= 3600 ? static_cast<UINT>(value) * 1000 : 20000;
}
// The program's title, the main frame's without a prefix of the profile.
const char* const ProductTitle = "Quotation 行情分析";
// How long start-up waits for a running copy asked to close.
constexpr int RunningCopyWaitMs = 10000;
constexpr int PushesBeforeShot = 3;
// The information page that outside requests open.
constexpr int InformationPageId = 30134;
// The new-window command.
constexpr UINT NewWindowCommand = 57613;
// The finance chart page and the type of its answer.
constexpr int FinancePageId = 30649;
constexpr uint16_t FinanceAnswerType = 2050;
int g_exitCode = 0;

// Whether a notification carries a whole finance answer.
bool IsFinanceAnswer(LPARAM lParam) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return false;
  const uint8_t* bytes = platform::ResolveAs<uint8_t>(note->data);
  return bytes && note->total >= 2 && (bytes[0] | bytes[1] << 8) == FinanceAnswerType;
}
bool g_shot = false;
// While the alarm demonstration waits for its first alarm, the shot (and
// the exit after it) waits too.
bool g_alarmWaiting = false;
bool g_shotDeferred = false;
// The demonstrations that hold the shot while their menus are tracked.
int g_endHolds = 0;

// The trace's line of the status clock: the time it shows beside the time of
// day in UTC, so that the zone it shows can be told.
void TraceStatusClock(CMainFrame* frame) {
  auto* status = frame ? dynamic_cast<qshell::CQVStatusWnd*>(frame->GetStatusWindow()) : nullptr;
  if (!status) return;
  const time_t now = time(nullptr);
  struct tm utc;
  gmtime_r(&now, &utc);
  char text[16];
  strftime(text, sizeof text, "%H:%M:%S", &utc);
  printf("Quotation: the status clock shows %s at %s UTC\n", static_cast<const char*>(status->ClockText()), text);
}

// The trace's line of the status window's marquee: where it lies in the
// status window, whether it shows, the window menu item's state and the
// line it scrolls.
void TraceMarquee(CMainFrame* frame) {
  auto* status = frame ? dynamic_cast<qshell::CQVStatusWnd*>(frame->GetStatusWindow()) : nullptr;
  qshell::CStatusMarquee* marquee = status ? status->Marquee() : nullptr;
  if (!marquee) {
    printf("Quotation: the status window has no marquee\n");
    return;
  }
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    int checked = 0;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCSTR) override {}
  } probe;
  probe.m_nID = 29798;
  CWnd* page = frame->MDIGetActive();
  (page ? page : frame)->OnCmdMsg(29798, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  CRect area, title = status->Layout().title;
  marquee->GetWindowRect(&area);
  status->ScreenToClient(&area);
  printf("Quotation: the marquee is %s at %ld,%ld %ldx%ld in the title %ld,%ld %ldx%ld, its menu item %s%s: %s\n",
         status->MarqueeShown() ? "shown" : "hidden", long(area.left), long(area.top), long(area.Width()),
         long(area.Height()), long(title.left), long(title.top), long(title.Width()), long(title.Height()),
         probe.enabled ? "enabled" : "disabled", probe.checked ? " and checked" : "",
         platform::GbkToUtf8(qshell::DescribeMarquee().c_str()).c_str());
}

// The windows a right view holds, by class and id, the shown ones with
// their size.
std::string RightViewWindows(CWnd* content) {
  std::string windows;
  for (HWND child = content ? ::GetWindow(content->GetSafeHwnd(), GW_CHILD) : nullptr; child;
       child = ::GetWindow(child, GW_HWNDNEXT))
    if (CWnd* window = CWnd::FromHandlePermanent(child)) {
      CRect place;
      window->GetWindowRect(&place);
      windows +=
          std::string(windows.empty() ? "" : ", ") + window->GetRuntimeClass()->m_lpszClassName + " " +
          std::to_string(window->GetDlgCtrlID()) +
          (window->IsWindowVisible() ? " shown " + std::to_string(place.Width()) + "x" + std::to_string(place.Height())
                                     : std::string());
    }
  return windows;
}

void Shoot(bool listed) {
  auto* app = static_cast<CTesselApp*>(AfxGetApp());
  if (g_alarmWaiting || (listed && g_endHolds > 0)) {
    g_shotDeferred = true;
    return;
  }
  if (g_shot || !app->GetMainFrame()) return;
  g_shot = true;
  const char* path = getenv("QUOTATION_SCREENSHOT");
  HWND frame = app->GetMainFrame()->GetSafeHwnd();
  if (getenv("QUOTATION_TRACE"))
    if (CMDIChildWnd* other = qshell::GetActiveChildFrame(app->GetMainFrame());
        other && !dynamic_cast<CQVChildFrame*>(other)) {
      // a page of its own kind (the analysis page): its caption and the frame's
      CString caption, title;
      other->GetWindowText(caption);
      app->GetMainFrame()->GetWindowText(title);
      printf("Quotation: the active page frame \"%s\" is a %s, main frame \"%s\"\n",
             platform::GbkToUtf8(static_cast<const char*>(caption)).c_str(), other->GetRuntimeClass()->m_lpszClassName,
             platform::GbkToUtf8(static_cast<const char*>(title)).c_str());
    }
  if (getenv("QUOTATION_TRACE"))
    if (auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(app->GetMainFrame()))) {
      CView* view = page->CMDIChildWnd::GetActiveView();
      CDocument* document = view ? view->GetDocument() : nullptr;
      printf("Quotation: the active page \"%s\" shows %s in %s\n",
             platform::GbkToUtf8(static_cast<const char*>(page->GetPageRecord().name)).c_str(),
             document ? document->GetRuntimeClass()->m_lpszClassName : "no document",
             view ? view->GetRuntimeClass()->m_lpszClassName : "no view");
      if (CDlgToolBarBase* panel = FindDockBar(page, BarKindRight)) {
        CRect area;
        panel->GetWindowRect(&area);
        CWnd* content = panel->GetDlgItem(RightViewId);
        printf("Quotation: the active page's right panel is %ld wide, %s, with %s\n", long(area.Width()),
               panel->IsShown() ? "shown" : "hidden",
               content ? content->GetRuntimeClass()->m_lpszClassName : "no view");
        // the windows the right view holds, by class and id
        const std::string windows = RightViewWindows(content);
        if (!windows.empty()) printf("Quotation: the right view holds %s\n", windows.c_str());
      }
    }
  if (getenv("QUOTATION_TRACE")) TraceStatusClock(app->GetMainFrame());
  if (getenv("QUOTATION_TRACE")) TraceMarquee(app->GetMainFrame());
  if (getenv("QUOTATION_TRACE"))
    if (auto* status = dynamic_cast<qshell::CQVStatusWnd*>(app->GetMainFrame()->GetStatusWindow()))
      printf("Quotation: the status window's alarm icon %s\n", status->Blinking() ? "blinks" : "is still");
  if (getenv("QUOTATION_TRACE")) printf("Quotation: the window tabs show %s\n", qshell::DescribeWindowTabs().c_str());
  if (getenv("QUOTATION_TRACE"))
    printf("Quotation: at the end the page tabs show %s\n", qshell::DescribePageTabs().c_str());
  if (path && platform::test::SaveWindowPNG(frame, path)) {
    printf("Quotation: screenshot of the main window: %s\n", path);
  } else {
    fprintf(stderr, "Quotation: the screenshot could not be written\n");
    g_exitCode = 1;
  }
  if (!listed) {
    const auto state = app->GetQuoteLink()->GetState();
    if (state == qshell::CQuoteLink::State::Listed || state == qshell::CQuoteLink::State::Priced)
      fprintf(stderr, "Quotation: the demonstration did not end within %u s\n", DemonstrationWaitMs() / 1000);
    else fprintf(stderr, "Quotation: no instrument list arrived: %s\n", app->GetQuoteLink()->Error().c_str());
    g_exitCode = 1;
  }
  fflush(stdout);
  ::PostMessage(frame, WM_CLOSE, 0, 0);
}

// Dispatches the messages waiting in the queue; false when the program's
// end (WM_QUIT) came among them, which is posted again for the message loop
// that ends the program: a wait that took it for itself left the program
// running without a window.
bool PumpWaitingMessages() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return true;
}

// Runs `run` once from the message loop, not from inside the handler that
// asks for it; asked again before it ran, it runs once. Once the main
// frame has gone (the program closing as the demonstration's bound ran
// out before the loop came to it) it does not run: every step works on the
// frame.
void RunFromLoop(ThreadTimer& timer, std::function<void()> run) {
  if (timer.Running()) return;
  timer.Start(0, [&timer, run] {
    timer.Stop();
    if (!AfxGetApp() || !AfxGetApp()->m_pMainWnd) return;
    run();
  });
}

// The connect flag that has the quote library inflate packed answers.
constexpr uint16_t InflatedAnswersFlag = 0x4000;

// The demonstration's steps that wait for the message loop, and its limit.
ThreadTimer g_repaintedShot, g_reportsShot, g_pageCommands, g_demonstrationTimeout, g_connectionMenuChoice,
    g_connectionMenuAgain, g_earlyKeys;
// How long the demonstration leaves a session the user closed before its
// second choice in the connection menu: three of the holders' ticks, where
// a holder that dials again would have dialled at the first.
constexpr UINT UserDownWaitMs = 3 * commlink::TimerPeriodMs + 500;

// From the message loop: the main frame painted anew, then the screenshot.
void ShootWhenRepainted() {
  RunFromLoop(g_repaintedShot, [] {
    auto* app = static_cast<CTesselApp*>(AfxGetApp());
    ::RedrawWindow(app->GetMainFrame()->GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Shoot(true);
  });
}

// The arguments of the command line, split at blanks.
std::vector<std::string> Arguments(const char* line) {
  std::vector<std::string> out;
  std::string word;
  for (const char* p = line ? line : "";; ++p) {
    if (*p == ' ' || *p == '\t' || *p == 0) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == 0) break;
    } else {
      word += *p;
    }
  }
  return out;
}

// QUOTATION_PAGE_CODES: instruments the demonstration shows in the active
// page in turn ("AU9999,AUTD"), as the page's chart-mode message hands one
// over; the trace tells how wide the page frame's right panel is then. An
// entry "tab<n>" chooses the right view's n-th tab as the user does; the
// trace tells the tab and the windows the view holds then.
void ShowPageCodes(CMDIFrameWnd* main, const char* list) {
  for (const char* p = list; p && *p;) {
    const char* end = strchr(p, ',');
    const std::string code(p, end ? size_t(end - p) : strlen(p));
    p = end ? end + 1 : nullptr;
    if (code.compare(0, 3, "tab") == 0) {
      CMDIChildWnd* frame = qshell::GetActiveChildFrame(main);
      CDlgToolBarBase* panel = frame ? FindDockBar(frame, BarKindRight) : nullptr;
      CWnd* content = panel ? panel->GetDlgItem(RightViewId) : nullptr;
      const auto& choose = qshell::InstalledPageViews().rightViewChooseTab;
      const int tab = content && choose ? choose(content, atoi(code.c_str() + 3)) : 0;
      printf("Quotation: the right view chose tab %d, it holds %s\n", tab, RightViewWindows(content).c_str());
      continue;
    }
    StockUserInfo* stock = FindStock(code.c_str(), 0, FindFlag::Code, 0);
    CMDIChildWnd* frame = qshell::GetActiveChildFrame(main);
    CQVView* page = qshell::FindFramePageView(frame);
    if (!stock || !page) {
      printf("Quotation: the page did not take %s\n", code.c_str());
      continue;
    }
    qshell::ViewStockRecord shown;
    shown.code = 1, shown.view = page, shown.stock = stock;
    page->SendMessage(WM_USER + 101, 0, reinterpret_cast<LPARAM>(&shown));
    CDlgToolBarBase* panel = FindDockBar(frame, BarKindRight);
    CRect area;
    if (panel) panel->GetWindowRect(&area);
    printf("Quotation: the page shows %s, its right panel is %ld wide\n", code.c_str(),
           panel ? long(area.Width()) : -1L);
    if (auto* right = dynamic_cast<CDlgToolBarRight*>(panel)) TraceRightPane(right);
  }
  fflush(stdout);
}

// The right view's client area, the rectangle its pane was handed (turned
// into pixels: objects keep a hundredth of an inch) and the part of the
// view its frame lets show, all in the view's client coordinates.
void TraceRightPane(CDlgToolBarRight* panel) {
  auto* view = dynamic_cast<CQVView*>(panel->m_pContent);
  if (!view || !view->GetSafeHwnd()) return;
  CRect client, shown;
  view->GetClientRect(&client);
  view->GetWindowRect(&shown);
  for (CWnd* up = view->GetParent(); up && up->GetSafeHwnd(); up = up->GetParent()) {
    CRect inside;
    up->GetClientRect(&inside);
    up->ClientToScreen(&inside);
    shown.IntersectRect(&shown, &inside);
  }
  view->ScreenToClient(&shown);
  CClientDC dc(view);
  const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  const POINT origin = view->LPtoDPPoint(POINT{0, 0});
  auto pixels = [](long value, int dpi) { return static_cast<int>((value * dpi + (value < 0 ? -50 : 50)) / 100); };
  auto placed = [&](CQVBase* object) {
    RECT logical{};
    object->GetObjectRect(logical);
    return CRect(pixels(logical.left, dpiX) + origin.x, pixels(logical.top, dpiY) + origin.y,
                 pixels(logical.right, dpiX) + origin.x, pixels(logical.bottom, dpiY) + origin.y);
  };
  CRect pane(0, 0, 0, 0);
  if (CQVBase* active = view->GetActivePane()) pane = placed(active);
  printf("Quotation: the right view's client is %ldx%ld, its pane %ld,%ld-%ld,%ld, its shown part %ld,%ld-%ld,%ld\n",
         long(client.Width()), long(client.Height()), long(pane.left), long(pane.top), long(pane.right),
         long(pane.bottom), long(shown.left), long(shown.top), long(shown.right), long(shown.bottom));
  // the objects the pane shows, top to bottom as placed
  std::string objects;
  for (CQVBase* object : view->objects) {
    if (!object || !object->IsVisible()) continue;
    const CRect at = placed(object);
    char one[160];
    snprintf(one, sizeof one, "%s%s %ld,%ld-%ld,%ld", objects.empty() ? "" : ", ",
             object->GetRuntimeClass()->m_lpszClassName, long(at.left), long(at.top), long(at.right), long(at.bottom));
    objects += one;
  }
  printf("Quotation: the right view shows %s\n", objects.c_str());
}

// What the page in front shows after a page command: its frame's caption,
// its page view's class and display request (kind, flags, instrument).
void TracePageInFront(CMDIFrameWnd* main, UINT id) {
  CMDIChildWnd* frame = qshell::GetActiveChildFrame(main);
  CQVView* view = qshell::FindFramePageView(frame);
  CString caption;
  if (frame) frame->GetWindowText(caption);
  const DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  printf("Quotation: after page command %u the page in front \"%s\" shows %s display %d/%d of %s\n", id,
         platform::GbkToUtf8(static_cast<const char*>(caption)).c_str(),
         view ? view->GetRuntimeClass()->m_lpszClassName : "no view", request ? request->kind : 0,
         request ? int(request->flags) : 0,
         request ? FixedText(request->code.code, sizeof request->code.code).GetString() : "");
  fflush(stdout);
}

// The main window's title, as its title bar shows it.
void TraceMainTitle(CMDIFrameWnd* main) {
  CString title;
  main->GetWindowText(title);
  printf("Quotation: the main window's title \"%s\"\n", platform::GbkToUtf8(static_cast<const char*>(title)).c_str());
  fflush(stdout);
}

// A click on the page tab at a place; the trace tells the tabs after it.
void ClickPageTab(int place) {
  CTabBar* bar = qshell::MainPageTabBar();
  CTabButton* button = bar ? bar->GetTabButton(place) : nullptr;
  if (button) button->SendMessage(BM_CLICK);
  printf("Quotation: page tab %d %s: %s\n", place, button ? "clicked" : "not there",
         qshell::DescribePageTabs().c_str());
  if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())) TraceMainTitle(main);
  fflush(stdout);
}

// QUOTATION_RIGHT_PANEL_MENU: a right click in the middle of the right
// panel's page view, as the user gives it; the menus it tracks are closed
// with Escape and counted, with the view that took the click. With
// QUOTATION_RIGHT_PANEL_PICKS ("2,1") a right click for each entry, whose
// menu the user walks down that many of the items that can be chosen and
// takes with Enter.
void RightClickRightPanel(CMDIFrameWnd* main, int pick = 0) {
  CMDIChildWnd* frame = qshell::GetActiveChildFrame(main);
  CDlgToolBarBase* panel = frame ? FindDockBar(frame, BarKindRight) : nullptr;
  if (!panel || !panel->IsWindowVisible()) {
    printf("Quotation: no right panel to click\n");
    fflush(stdout);
    return;
  }
  // the innermost window under the panel's middle, a little below its top
  CRect area;
  panel->GetWindowRect(&area);
  POINT at = {area.CenterPoint().x, area.top + area.Height() * 3 / 4};
  HWND target = panel->GetSafeHwnd();
  for (;;) {
    POINT client = at;
    ::ScreenToClient(target, &client);
    HWND child = ::ChildWindowFromPointEx(target, client, CWP_SKIPINVISIBLE);
    if (!child || child == target) break;
    target = child;
  }
  CWnd* view = CWnd::FromHandlePermanent(target);
  int menus = 0;
  qshell::AnswerTrackedMenus(&menus, [pick](HWND menu) { qshell::PostMenuKeys(menu, pick, pick > 0); });
  POINT client = at;
  ::ScreenToClient(target, &client);
  ::SendMessage(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
  ::SendMessage(target, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  if (getenv("QUOTATION_CLOSE_MODALS")) qshell::CloseModalsWithCancel(main->GetSafeHwnd());
  else platform::test::SetModalHandler({});
  if (pick > 0)
    printf("Quotation: a right click on the right panel's %s opened %d menu, item %d taken\n",
           view ? view->GetRuntimeClass()->m_lpszClassName : "window", menus, pick);
  else
    printf("Quotation: a right click on the right panel's %s opened %d menu\n",
           view ? view->GetRuntimeClass()->m_lpszClassName : "window", menus);
  fflush(stdout);
}

// QUOTATION_PAGE_MENU ("0,3,0"): a right click in the middle of the page
// view in front for each entry, as the user gives it; the menus it tracks
// are counted, and closed with Escape for 0, else the user walks down that
// many of the items that can be chosen and takes the last with Enter.
void RightClickPage(CMDIFrameWnd* main, int pick) {
  CQVView* page = qshell::FindFramePageView(qshell::GetActiveChildFrame(main));
  if (!page || !::IsWindow(page->GetSafeHwnd())) {
    printf("Quotation: no page to click\n");
    fflush(stdout);
    return;
  }
  int menus = 0;
  qshell::AnswerTrackedMenus(&menus, [pick](HWND menu) { qshell::PostMenuKeys(menu, pick, pick > 0); });
  CRect client;
  page->GetClientRect(&client);
  CPoint at = client.CenterPoint();
  CPoint screen = at;
  page->ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  // the click goes to the window the user sees there: the deepest shown
  // child of the page under the point (a table's grid, a pane)
  HWND target = page->GetSafeHwnd();
  for (;;) {
    HWND child = ::ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!child || child == target) break;
    ::MapWindowPoints(target, child, &at, 1);
    target = child;
  }
  ::SendMessage(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  ::SendMessage(target, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  if (getenv("QUOTATION_CLOSE_MODALS")) qshell::CloseModalsWithCancel(main->GetSafeHwnd());
  else platform::test::SetModalHandler({});
  const DisplayRequest* request = page->GetDisplayRequest();
  printf("Quotation: a right click on the page %s opened %d menu, %s; it shows display %d\n",
         page->GetRuntimeClass()->m_lpszClassName, menus, pick > 0 ? "an item taken" : "closed",
         request ? request->kind : 0);
  fflush(stdout);
}

// QUOTATION_RIGHT_PANEL_COMMANDS: commands of the right panel's menu the
// demonstration gives the active page's panel in turn ("100,101"); the trace
// tells its width and whether it shows after each.
void RunRightPanelCommands(CMDIFrameWnd* main, const char* list) {
  CMDIChildWnd* frame = qshell::GetActiveChildFrame(main);
  CDlgToolBarBase* panel = frame ? FindDockBar(frame, BarKindRight) : nullptr;
  for (const char* p = list; panel && p && *p;) {
    const UINT id = static_cast<UINT>(strtoul(p, nullptr, 10));
    panel->SendMessage(WM_COMMAND, id, 0);
    printf("Quotation: after the right panel's command %u it is %d wide, %s\n", id, panel->Extent(),
           panel->IsShown() && panel->IsWindowVisible() ? "shown" : "hidden");
    p = strchr(p, ',');
    if (p) ++p;
  }
  // a key typed while the panel's view has the focus goes to the page view,
  // Up and Down stay with the panel (F5 twice: the page turns to its other
  // chart and back)
  CWnd* content = panel ? panel->GetDlgItem(RightViewId) : nullptr;
  for (UINT key : {UINT(VK_F5), UINT(VK_F5), UINT(VK_UP)}) {
    if (!content) break;
    content->SetFocus();
    MSG typed{content->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {0, 0}};
    panel->PreTranslateMessage(&typed);
    CWnd* focus = CWnd::GetFocus();
    printf("Quotation: after key %u in the right panel the focus is on %s\n", key,
           focus ? focus->GetRuntimeClass()->m_lpszClassName : "nothing");
  }
  // QUOTATION_RIGHT_VIEW_CHOICE=CODE: the keyboard wizard's choice of that
  // instrument handed to the panel's view as the frame hands it to a page
  auto* view = dynamic_cast<CQVView*>(content);
  if (const char* code = getenv("QUOTATION_RIGHT_VIEW_CHOICE"); code && view) {
    StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0);
    const auto& forward = qshell::InstalledFramePanes().forwardChoice;
    // the frame notes the choice as the wizard's current instrument first
    if (stock) CopyDragData(&stock->codeInfo);
    const int answer = stock && forward ? forward(view, stock) : -1;
    StockUserInfo* shown = view->GetCurrentStock();
    printf("Quotation: the choice %s handed to the right view, its answer %d, it shows %s\n", code, answer,
           shown ? FixedText(shown->codeInfo.code, sizeof shown->codeInfo.code).GetString() : "nothing");
  }
  // QUOTATION_RIGHT_VIEW_COMMANDS: commands given to the panel's view as its
  // menu gives them ("30024")
  for (const char* p = getenv("QUOTATION_RIGHT_VIEW_COMMANDS"); panel && p && *p;) {
    const UINT id = static_cast<UINT>(strtoul(p, nullptr, 10));
    // the panel of the page in front now, as the user reaches it: a command
    // may have brought another page frame to the front, and a page shown
    // anew may have made another view
    if (CMDIChildWnd* front = qshell::GetActiveChildFrame(main))
      if (CDlgToolBarBase* shown = FindDockBar(front, BarKindRight)) panel = shown;
    view = dynamic_cast<CQVView*>(panel->GetDlgItem(RightViewId));
    if (!view) break;
    CQVView* page = qshell::FindFramePageView(qshell::GetActiveChildFrame(main));
    const int kindBefore = page && page->GetDisplayRequest() ? page->GetDisplayRequest()->kind : 0;
    view->SendMessage(WM_COMMAND, id, 0);
    page = qshell::FindFramePageView(qshell::GetActiveChildFrame(main));
    const DisplayRequest* request = page ? page->GetDisplayRequest() : nullptr;
    const DisplayRequest* own = view->GetDisplayRequest();
    printf(
        "Quotation: after the right view's command %u the page in front (display %d before) shows %s display %d "
        "of %s, the right view display %d\n",
        id, kindBefore, page ? page->GetRuntimeClass()->m_lpszClassName : "no view", request ? request->kind : 0,
        request ? FixedText(request->code.code, sizeof request->code.code).GetString() : "", own ? own->kind : 0);
    p = strchr(p, ',');
    if (p) ++p;
  }
  fflush(stdout);
}

// The shown top-level windows of the thread.
BOOL CALLBACK AddSweepShown(HWND window, LPARAM shown) {
  if (::IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(shown)->insert(window);
  return TRUE;
}
std::set<HWND> SweepShownWindows() {
  std::set<HWND> shown;
  ::EnumThreadWindows(::GetCurrentThreadId(), &AddSweepShown, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// QUOTATION_MENU_SWEEP: every command of the program's menus in turn, to the
// main frame as the menus send them, with or without a page in front; each
// is named before it is given, so that a run that breaks off names it. With
// QUOTATION_MENU_SWEEP_PICTURES=<folder> the main frame is pictured after
// each command (command-<id>.png), with the windows of their own the command
// left shown (command-<id>-1.png, ...), and each dialog as the closer meets
// it.
void RunMenuSweep(CMDIFrameWnd* main) {
  const char* pictures = getenv("QUOTATION_MENU_SWEEP_PICTURES");
  const std::vector<UINT> commands = qshell::ProgramMenuCommands();
  int given = 0;
  for (UINT id : commands) {
    if (!::IsWindow(main->GetSafeHwnd())) break;
    if (const char* why = qshell::MenuSweepLeavesOut(id)) {
      printf("Quotation: menu command %u left out: %s\n", id, why);
      continue;
    }
    CMDIChildWnd* page = qshell::GetActiveChildFrame(main);
    HWND window = page ? page->GetSafeHwnd() : nullptr;
    printf("Quotation: menu command %u\n", id);
    fflush(stdout);
    const std::set<HWND> before = pictures ? SweepShownWindows() : std::set<HWND>();
    main->SendMessage(WM_COMMAND, id);
    ++given;
    if (pictures && ::IsWindow(main->GetSafeHwnd())) {
      const std::string name = std::string(pictures) + "/command-" + std::to_string(id);
      platform::test::SaveWindowPNG(main->GetSafeHwnd(), (name + ".png").c_str());
      // the windows of their own the command left shown (a modeless tool)
      int other = 0;
      for (HWND shown : SweepShownWindows())
        if (!before.count(shown) && shown != main->GetSafeHwnd()) {
          const std::string file = "-" + std::to_string(++other) + ".png";
          platform::test::SaveWindowPNG(shown, (name + file).c_str());
          printf("Quotation: menu command %u left [%s] shown in command-%u%s\n", id,
                 platform::GbkToUtf8(platform::test::Text(shown)).c_str(), id, file.c_str());
        }
    }
    printf("Quotation: menu command %u given, %s\n", id,
           !window              ? "no page was open"
           : ::IsWindow(window) ? "the page is open"
                                : "the page closed");
  }
  printf("Quotation: the menu sweep gave %d of %d commands\n", given, int(commands.size()));
  fflush(stdout);
}

// The tree of a popup after the main frame was told it opens, as its menu
// loop tells it; its popups are opened after it, as the user opens them.
void OpenMainMenuPopup(CWnd* main, CMenu* menu, int position, const std::string& indent, std::string& tree) {
  main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu->GetSafeHmenu()), MAKELPARAM(position, FALSE));
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      tree += indent + "> " + text.GetString() + "\n";
      OpenMainMenuPopup(main, sub, i, indent + "  ", tree);
    } else if (menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      tree += indent + "-\n";
    } else {
      const UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
      tree += indent + std::to_string(menu->GetMenuItemID(i)) + " " + text.GetString() +
              (state & MF_GRAYED ? " [grayed]" : "") + (state & MF_CHECKED ? " [checked]" : "") + "\n";
    }
  }
}

// QUOTATION_MAIN_MENU: every popup of the main menu opened in turn; the
// trace gives what each shows once its placeholders are filled.
void RunMainMenuOpening(CMDIFrameWnd* main) {
  CMenu menu;
  if (!menu.LoadMenu(qshell::MainMenuId)) return;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    CMenu* popup = menu.GetSubMenu(i);
    if (!popup) continue;
    CString title;
    menu.GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
    std::string tree;
    OpenMainMenuPopup(main, popup, i, "  ", tree);
    printf("Quotation: the main menu's popup %s shows\n%s", title.GetString(), tree.c_str());
  }
  printf("Quotation: the main menu's popups were opened\n");
  fflush(stdout);
}
}  // namespace

void SetRunLogFile(const CString& path) { g_logFile = path; }

void HoldDemonstrationEnd() { ++g_endHolds; }

void ReleaseDemonstrationEnd() {
  if (g_endHolds <= 0 || --g_endHolds > 0) return;
  if (g_shotDeferred && !g_alarmWaiting) Shoot(true);
}

const char* StartupStepName(StartupStep step) {
  const int i = static_cast<int>(step) - 1;
  return i >= 0 && i < int(sizeof StepNames / sizeof *StepNames) ? StepNames[i] : "";
}

// ---- CQVControlApp

CQVControlApp::CQVControlApp() : CWinApp("Orionel") {}

BOOL CQVControlApp::InitInstance() {
  const CString setting = GetSystemPath(FolderKind::Setting);
  m_profile = std::string(setting) + "Orionel.ini";
  m_pszProfileName = m_profile.c_str();
  m_strUiState = setting + "Orionel.UIstate";
  m_strSettingsName = "Orionel";
  // The resource library of the plug-in folder, called once and freed.
  qshell::LoadResourceLibrary(GetProgramPath());
  CPublicData* data = GetPublicData();
  data->InitProperties();
  // The page style's colour, font and shortcut-key schemes, over the
  // settings the profile keeps for want of a scheme.
  data->LoadCurrentPageStyle();
  qshell::ApplyKeptSettings();
  m_nSchemeItems = qshell::ApplyStyleTemplates("", "", qshell::ColourTemplates | qshell::FontTemplates);
  m_bShortcutKeys = qshell::ApplyShortcutTemplate("") != 0;
  qshell::ApplyExRights(static_cast<int>(GetProfileInt("system", "除权设置", 0)), data->chartFlags);
  return TRUE;
}

int CQVControlApp::Run() {
  try {
    return CWinApp::Run();
  } catch (CException* e) {  // from a timer's procedure or a message's translation, outside the windows' own
    e->Delete();
    return LoopBrokenOff();
  } catch (...) {
    return LoopBrokenOff();
  }
}

BOOL CQVControlApp::PreTranslateMessage(MSG* pMsg) {
  qshell::NoteLoopMessage(pMsg);
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_F12) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

int CQVControlApp::ExitInstance() {
  WriteProfileInt("system", "除权设置", qshell::ExRightsOfFlags(GetPublicData()->chartFlags));
  return CWinApp::ExitInstance();
}

BEGIN_MESSAGE_MAP(CQVControlApp, CWinApp)
ON_COMMAND(NewWindowCommand, OnFileNewFrame)
ON_COMMAND(ID_FILE_NEW, OnFileNewPage)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(qshell::DayTipCommand, ShowTipOfTheDay)
END_MESSAGE_MAP()

void CQVControlApp::OnAppAbout() { qshell::CAboutDlg(AfxGetMainWnd()).DoModal(); }

void CQVControlApp::ShowTipOfTheDay() { qshell::CQelDayTip(AfxGetMainWnd()).DoModal(); }

CQVChildFrame* CQVControlApp::OpenSystemPage(int pageId, bool activate, int argument) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!documents.openSystemPage) return nullptr;
  try {
    CQVChildFrame* frame = documents.openSystemPage(pageId, activate, argument);
    return frame && ::IsWindow(frame->GetSafeHwnd()) ? frame : nullptr;
  } catch (CException* e) {  // a page window the window layer refused
    e->Delete();
    Log("OpenSystemPage: the page did not open");
    return nullptr;
  } catch (...) {
    Log("OpenSystemPage: the page did not open");
    return nullptr;
  }
}

CQVChildFrame* CQVControlApp::OpenPageByRecord(const StockUserInfo* record, int pageId, bool activate, int argument) {
  if (!record || record->GetName().IsEmpty()) return nullptr;
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!documents.openPageForCode) return nullptr;
  try {
    CQVChildFrame* frame = documents.openPageForCode(record->codeInfo.GetCode(), pageId, activate, argument);
    return frame && ::IsWindow(frame->GetSafeHwnd()) ? frame : nullptr;
  } catch (CException* e) {  // a page window the window layer refused
    e->Delete();
    Log("OpenPageByRecord: the page did not open");
    return nullptr;
  } catch (...) {
    Log("OpenPageByRecord: the page did not open");
    return nullptr;
  }
}

void CQVControlApp::OnFileNewPage() {
  WriteProfileString("System", "LastOpenDoc", nullptr);
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (documents.fileNew) documents.fileNew();
  else CWinApp::OnFileNew();
}

void CQVControlApp::OnFileNewFrame() {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (documents.newWindowCommand) documents.newWindowCommand();
  else if (documents.newWindow) documents.newWindow();
}

int CQVControlApp::HandleExternalRequest(int code, const char* text) {
  if (!text) {
    // the information page takes the code as its command
    if (CQVChildFrame* page = OpenSystemPage(InformationPageId, true)) page->SendMessage(WM_COMMAND, code);
    return 0;
  }
  if (text && static_cast<UINT>(code) == RegisterWindowMessage("QEL_GET_QELMAIN")) return strchr(text, '.') ? 0 : 1;
  return 0;
}

// ---- CTesselApp

CTesselApp::CTesselApp() = default;

CTesselApp::~CTesselApp() = default;

bool CTesselApp::FormularyLoaded() const {
  binders::CApiCompile* formulary = qshell::GetFormulary();
  return formulary && formulary->IsBound();
}

CString CTesselApp::GetIniFileName() {
  static CString path;
  if (path.IsEmpty()) path = GetSystemPath(FolderKind::Setting) + "Communication.ini";
  return path;
}

void CTesselApp::Step(StartupStep step) {
  m_steps.push_back(step);
  if (m_trace) printf("Quotation: step %d %s\n", static_cast<int>(step), StartupStepName(step));
}

BOOL CTesselApp::InitInstance() {
  m_trace = getenv("QUOTATION_TRACE") != nullptr;
  Step(StartupStep::CommonControls);
  INITCOMMONCONTROLSEX icc{sizeof icc, 0xFF};
  InitCommonControlsEx(&icc);

  Step(StartupStep::ProgramFolder);
  char exe[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  CString folder = exe;
  folder = folder.Left(folder.ReverseFind('\\') + 1);
  SetCurrentDirectoryA(folder);

  if (const char* shot = getenv("QUOTATION_SCREENSHOT")) m_screenshot = shot;
  // The demonstration answers the questions as the user does: Yes.
  if (!m_screenshot.empty())
    platform::test::SetMessageBoxHandler([](const std::string& text, const std::string& caption, UINT) {
      printf("Quotation: [%s] %s Yes\n", platform::GbkToUtf8(caption).c_str(), platform::GbkToUtf8(text).c_str());
      fflush(stdout);
      return IDYES;
    });

  // Another copy of this program file, of this user only, is asked to
  // close in order once the user agrees; it is never killed.
  Step(StartupStep::EndOtherCopy);
  Step(StartupStep::PathFunctions);
  UseProgramFolder(folder);
  g_logFile = GetSystemPath(FolderKind::Setting) + "Quotation.log";
  const std::vector<DWORD> copies = qshell::FindProgramProcesses(exe);
  if (copies.empty()) {
    Log("ForceExit错误号:0,nProcess:0");
  } else if (qshell::AskProgramProcessesToClose(exe, "行情分析程序已在运行，是否关闭正在运行的程序？", nullptr,
                                                g_logFile)) {
    // the copy closes in order before this one builds its windows
    const bool ended = qshell::WaitForProcessesToEnd(copies, RunningCopyWaitMs);
    if (m_trace)
      printf("Quotation: the running copy was asked to close%s\n", ended ? " and has closed" : ", it still runs");
  }

  Step(StartupStep::ControlAppInit);
  if (!CQVControlApp::InitInstance()) return FALSE;
  if (m_trace)
    printf("Quotation: the page style's schemes set %d items%s\n", m_nSchemeItems,
           m_bShortcutKeys ? " and load its shortcut keys" : "");

  Step(StartupStep::RegisterLocation);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\Marex\\Quotation\\FilePath", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, "FileFullPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(exe),
                   static_cast<DWORD>(strlen(exe) + 1));
    RegCloseKey(key);
  }
  qshell::RegisterControlFile(folder);

  Step(StartupStep::ControlContainment);
  Step(StartupStep::CommandLine);
  qshell::CSplashWnd::EnableSplashScreen(false);
  const std::vector<std::string> args = Arguments(m_lpCmdLine);
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--server") m_server = args[i + 1];

  Step(StartupStep::UpdateCheck);
  qshell::StartUpdateCheck(folder);
  Step(StartupStep::SiteRecord);
  const bool site = qshell::ReadProgramSiteRecord(GetIniFileName());
  if (m_trace)
    printf("Quotation: the site record %s\n", site ? "was read from Communication.ini" : "stays as it was (no file)");
  // Until the end of start-up the page tabs do not follow the pages (when
  // there is a tab strip already; before the main frame there is none).
  Step(StartupStep::HoldTabManager);
  auto tabHold = std::make_unique<qshell::TabManagerLock>();
  if (m_trace) printf("Quotation: %s\n", tabHold->Holds() ? "the page tabs are held" : "no page tabs to hold yet");

  Step(StartupStep::MainFrame);
  m_frame = new CMainFrame;
  if (!m_frame->CreateMainFrame(ProductTitle)) {
    delete m_frame;
    m_frame = nullptr;
    return FALSE;
  }
  m_pMainWnd = m_frame;
  // QUOTATION_CLOSE_MODALS: the demonstration ends the modal windows the
  // commands open with Cancel, as the user does with Escape
  if (const char* pictures = getenv("QUOTATION_MENU_SWEEP_PICTURES")) qshell::PictureModalsIn(pictures);
  if (getenv("QUOTATION_CLOSE_MODALS")) qshell::CloseModalsWithCancel(m_frame->GetSafeHwnd());
  // QUOTATION_DIALOG_STEPS: the steps the user takes in the dialogs first
  // (DialogSteps.h), with the closer for what they leave
  if (const char* steps = getenv("QUOTATION_DIALOG_STEPS")) qshell::SetDialogSteps(steps);
  // the clock as the status window was made, before the libraries load
  if (m_trace) TraceStatusClock(m_frame);

  m_frame->SetShutdownHook([this] { Shutdown(); });
  // the trading client's window goes into the frame's trading area
  m_tradeArea = std::make_unique<qshell::CTradeArea>(m_frame);
  if (m_tradeArea->Create()) {
    m_tradeArea->tradeExeName = [folder] { return qshell::ReadTradeExeName(folder + "iconfig.ini"); };
    m_tradeArea->startClient = [] { qshell::StartTradingClientFor(nullptr); };
    qshell::SetTradeArea(m_tradeArea.get());
    // the trading area's place and floating state are kept for the next run
    m_frame->SetSaveBarState([frame = m_frame, area = m_tradeArea.get()] {
      // without the main tool bar nothing is kept, not even the other bars
      if (!qshell::SaveMainBarState(frame, AfxGetApp())) return;
      if (qshell::CLineStudyBar* bar = qshell::FindLineStudyBar(frame)) bar->SaveState(AfxGetApp());
      area->SaveState(AfxGetApp());
    });
    m_frame->SetCopyDataHook([area = m_tradeArea.get()](const COPYDATASTRUCT* data) { return area->OnCopyData(data); });
    m_tradingAwaited = getenv("QUOTATION_AWAIT_TRADING_WINDOW") != nullptr;
    m_tradeArea->embedded = [this] {
      m_tradingEmbedded = true;
      FinishDemonstration();
    };
  }
  if (qshell::InstalledDocumentServices().saveOpenPages)
    m_frame->SetSaveOpenPages([frame = m_frame] { qshell::InstalledDocumentServices().saveOpenPages(frame); });
  qshell::WatchCloseRequests(m_frame->GetSafeHwnd());

  // A running trading client (of this user, started from its own file) is
  // asked to close only when the user agrees: it may be in mid-trade.
  Step(StartupStep::EndTradingClient);
  const CString tradeExe = qshell::TradingClientPath(folder, qshell::ReadTradeExeName(folder + "iconfig.ini"));
  if (!tradeExe.IsEmpty() &&
      qshell::AskProgramProcessesToClose(tradeExe, "交易客户端正在运行，是否关闭交易客户端？", m_frame->GetSafeHwnd(),
                                         g_logFile) &&
      m_trace)
    printf("Quotation: the trading client was asked to close\n");

  Step(StartupStep::DocumentTemplates);
  RegisterTrendPanes();
  RegisterKLinePanes();
  RegisterGannPanes();
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  const int templates = documents.createTemplates ? documents.createTemplates(this) : 0;
  if (m_trace) printf("Quotation: %d page templates\n", templates);
  Step(StartupStep::ShellCommand);
  CreateConnectionHolders();
  m_link.reset(new qshell::CQuoteLink);
  m_link->SetTickHandler([this] { FollowLinkState(); });
  m_sessionFrame.reset(new qshell::CQuoteLinkSessionFrame);
  m_sessionFrame->trace = m_trace;
  m_sessionFrame->mainWindow = [this]() -> CWnd* { return m_frame; };
  // a server's move of the session goes to the frames' reconnect, on the
  // page in front (or straight to the link while no page is)
  m_sessionFrame->reconnect = [this](const CString& host, int port, uint32_t connection) {
    CQVChildFrame* page = m_frame ? dynamic_cast<CQVChildFrame*>(m_frame->MDIGetActive()) : nullptr;
    if (page) page->ReconnectConnection(host, port, connection);
    else if (m_link) m_link->MoveTo(static_cast<const char*>(host), port, connection);
  };
  m_sessionFrame->relayMember = [this](quotepackets::CommNotifyData& member) {
    if (m_frame) m_frame->RelayAnswer(reinterpret_cast<LPARAM>(&member));
  };
  // a login of another class's session starts its initial transfer, sent
  // on that class's connection
  m_sessionFrame->loginDone = [this](int serverKind) { StartOtherClassTransfer(serverKind); };
  m_sessionFrame->sendBatch = [this](const std::vector<uint8_t>& container, int marketClass, int flags) {
    return m_session
               ? m_session->SendToConnection(container.data(), static_cast<int>(container.size()), flags, marketClass)
               : 0;
  };
  if (const char* classes = getenv("QUOTATION_OTHER_CLASS_DATA")) m_otherClassDataAwaited = atoi(classes);
  m_wizardEarly = getenv("QUOTATION_WIZARD_EARLY") && getenv("QUOTATION_WIZARD_TYPE");
  if (const char* keys = getenv("QUOTATION_EARLY_KEYS")) m_earlyKeys = keys;
  if (const char* text = getenv("QUOTATION_TICKER_SHOWING")) m_tickerAwaited = text;
  if (const char* batches = getenv("QUOTATION_OTHER_CLASS_BATCHES")) m_otherClassBatchesAwaited = atoi(batches);
  m_session.reset(new commlink::QuoteSession(commlink::GetManager(), m_sessionFrame.get()));
  m_sessionFrame->messageId = m_session->messageId;
  // a class's code list at its login names the instruments its session's
  // part of the subscription names, those of the classes it covers too
  m_sessionFrame->connectionClassOf = [this](const CodeInfo& code) {
    return m_session ? m_session->ConnectionClassOf(code, qshell::CQuoteLink::MarketClass) : 0;
  };
  m_sessionFrame->codeListSent = [this](int marketClass, const std::vector<uint8_t>& subscription) {
    if (!m_link) return;
    m_link->KeepPushPart(marketClass, subscription);
    if (m_trace) {
      printf("Quotation: the initial batch of market class %d subscribed the pushes of %d instruments\n", marketClass,
             static_cast<int>(subscription.size() >= 20 ? (subscription[16] | subscription[17] << 8) : 0));
      fflush(stdout);
    }
    if (m_otherClassBatchesAwaited <= 0 || --m_otherClassBatchesAwaited > 0) return;
    if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
  };
  // the session's subscription of pushes: each class's instruments on the
  // session that serves that class, as the pages' requests go
  m_link->SetClassRoad(
      [this](const CodeInfo& code) {
        return m_session ? m_session->ConnectionClassOf(code, qshell::CQuoteLink::MarketClass) : 0;
      },
      [this](const void* bytes, int size, int how, int marketClass) {
        return m_session ? m_session->SendToConnection(bytes, size, how, marketClass) : 0;
      });
  // new picks of the index strip: shown and priced at once
  qshell::SetStatusIndexPicksListener([this] {
    SubscribeTickerPicks();
    FeedStatusTicker();
  });
  m_session->receivedDataHandler = [this](quotepackets::CommNotifyData& answer, int, uint32_t) {
    if (m_link && m_link->OnAnswer(answer)) m_answerChanged = true;
    else TakeOtherClassAnswer(answer);
  };
  // QUOTATION_INFO_ANSWERS: the screenshot waits for that many information
  // answers, each saved (or not) as it comes
  if (const char* answers = getenv("QUOTATION_INFO_ANSWERS")) m_infoAnswersAwaited = atoi(answers);
  m_link->SetInformationHandler([this](uint16_t type, bool saved) {
    if (m_trace) printf("Quotation: the information answer 0x%04X came, %s\n", type, saved ? "saved" : "not saved");
    if (m_infoAnswersAwaited <= 0 || --m_infoAnswersAwaited > 0) return;
    if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
  });
  // The files of the login: a formula file joins the formula library. No
  // window is told of a received block: the frame's notice of a block shows
  // it in the block page, which would replace the user's page at every
  // login; the formula side reads a block's file whenever it uses the block.
  {
    loginfiles::Frame files;
    files.importFormulas = [](const CString& path) {
      ExpressRequest request;
      request.Init(loginfiles::FormulaImportRequest);
      request.m_pFirst = const_cast<char*>(path.GetString());
      request.m_nValues[0] = loginfiles::FormulaImportOptions;
      const intptr_t joined = qshell::CallOpenExpress(0, &request);
      if (getenv("QUOTATION_TRACE"))
        printf("Quotation: the formula file %s went to the formula library, %d formulas joined\n", path.GetString(),
               int(joined));
    };
    loginfiles::SetFrame(files);
  }
  // The session follows every notification the main frame relays to the
  // page in front; the pages that show it repaint.
  // QUOTATION_REPORT_RUNS: the screenshot waits for the end of that many
  // report runs (the analysis reports the page commands start).
  if (const char* runs = getenv("QUOTATION_REPORT_RUNS")) m_reportRunsAwaited = atoi(runs);
  m_frame->SetCompileDataHook([this](WPARAM wParam, LPARAM) {
    if (wParam != compiledata::EndReport || m_reportRunsAwaited <= 0 || --m_reportRunsAwaited > 0) return;
    if (m_trace) printf("Quotation: the report runs ended\n");
    if (m_pageCommandsRun && !WaitsForPageAnswer()) RunFromLoop(g_reportsShot, [] { Shoot(true); });
  });
  m_frame->SetCommDataHook([this](WPARAM wParam, LPARAM lParam) {
    if (wParam == 0 && m_financeWaiting && IsFinanceAnswer(lParam)) {
      // the page had it first; the screenshot once it has painted it
      m_financeWaiting = false;
      printf("Quotation: the finance answer came back to the page\n");
      // while the page commands still run, the screenshot waits for their
      // end, and for whatever else the demonstration still waits for
      if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
    }
    if (wParam != 0 || !m_link) return;
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    if (!note || m_link->IsLocalAnswer(note)) return;  // the store's answers are the pages' own
    // every notification through the quote session and the manager (the
    // login and the answers: it splits containers, shows notices, stamps
    // the login and hands the rest on; a failure's text becomes the
    // holder's; a loss releases the session), the session's state to the
    // link; a loss reaches the link first, while the session is still known
    m_answerChanged = false;
    bool changed = false;
    const bool loss = note->kind == quotepackets::NotifyClosed;
    if (loss && m_link->OnNotify(lParam)) changed = true;
    if (m_session) {
      m_sessionFrame->handled = note;
      m_session->OnCommNotify(0, lParam);
      m_sessionFrame->handled = nullptr;
    }
    TraceOtherClassLogin(*note);
    changed = changed || m_answerChanged;
    if (!loss && note->kind != quotepackets::NotifyReceive && m_link->OnNotify(lParam)) changed = true;
    if (!changed) return;
    FollowLinkState();
    // what comes once the session is priced counts as pushed prices; once
    // prices were pushed the page frames refresh in turn (posted commands
    // go before the refresh timer, so their answers come before the
    // refresh's answers)
    if (m_link->GetState() == qshell::CQuoteLink::State::Priced) ++m_pushes;
    if (!m_refreshPassed && m_pushes >= PushesBeforeShot) m_refreshPassed = qshell::StartFrameRefresh(m_frame);
    FeedStatusTicker();
    if (m_linkChanged) m_linkChanged();
  });
  // The panes of the page the demonstration opened show the server's data:
  // the screenshot once the last one it waits for has (and nothing else is
  // awaited). Only the panes whose trace holds one of the texts of
  // QUOTATION_PANES_SHOWING count: the pages behind show data of their own
  // meanwhile. Without QUOTATION_PAGE_PANES nothing waits for them, and the
  // page views leave their panes undescribed unless they trace.
  if (getenv("QUOTATION_PAGE_PANES"))
    qshell::SetPaneDataHook([this](const std::string& shown) {
      if (!m_pageCommandsRun) m_panesShownBefore.push_back(shown);
      m_panesShownTexts.push_back(shown);
      ++m_panesShown;
      if (m_panesWaited <= 0) return;
      bool meant = m_panesShowing.empty();
      for (const std::string& text : m_panesShowing) meant = meant || shown.find(text) != std::string::npos;
      if (!meant || --m_panesWaited > 0) return;
      if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
    });
  if (const char* answers = getenv("QUOTATION_RIGHT_ANSWERS")) m_rightAnswersWaited = atoi(answers);
  // The detail page's demonstration runs on the detail's answers, often
  // before the page commands: the screenshot waits for it from the start.
  m_detailAwaited = getenv("QUOTATION_DETAIL_BOOK") || getenv("QUOTATION_DETAIL_CHANGE");
  qshell::SetDetailShownHook([this] {
    if (!m_detailAwaited) return;
    m_detailAwaited = false;
    if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
  });
  qshell::SetRightViewDataHook([this] {
    if (m_rightAnswersWaited <= 0 || --m_rightAnswersWaited > 0) return;
    if (!WaitsForPageAnswer()) ShootWhenRepainted();
  });
  // The quote form of the page in front took a trend or a tick answer:
  // counted from the page commands on (the commands' keys turn the page to
  // its trend, the tick chart's command to its ticks), the answers of the
  // pages behind not at all.
  qshell::SetRightFormAnswerHook([this](HWND view, int answerType) {
    const bool ticks = answerType == answertype::TickTrend;
    int& waited = ticks ? m_rightTicksWaited : m_rightTrendsWaited;
    CMDIChildWnd* front = qshell::GetActiveChildFrame(m_frame);
    if (waited <= 0 || !front || !view || !::IsChild(front->GetSafeHwnd(), view)) return;
    printf("Quotation: the quote form of the page in front took a %s answer\n", ticks ? "tick" : "trend");
    fflush(stdout);
    if (--waited > 0) return;
    if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
  });
  InstallFrameHooks();
  qshell::InstallToolButtonHost();
  qshell::InstallSplitHost();
  qshell::InstallManagerConnections(true);
  qshell::SetConnectionCounter([this] {
    using State = qshell::CQuoteLink::State;
    return m_link && m_link->GetState() >= State::LoggedIn && m_link->GetState() != State::Failed ? 1 : 0;
  });
  OpenStoreSession();
  // File New: the first page through its template (the market quote page,
  // or the last pages opened again: the one in front), else a page frame
  // of its own.
  // When File New leaves no page, it is tried once more without the last
  // opened page file.
  if (documents.fileNew) {
    bool again = false;
    m_page = dynamic_cast<CQVChildFrame*>(qshell::StartFileNew(this, m_frame, [&]() -> CMDIChildWnd* {
      if (m_trace && again) printf("Quotation: File New left no page, tried again without the last page file\n");
      again = true;
      return documents.fileNew();
    }));
  }
  if (m_page) {
    m_page->MDIMaximize();  // as every page frame opens
    if (m_trace) printf("Quotation: the first page opened through its template\n");
  } else {
    auto* page = new CChildFrame;
    qshell::FramePage record;
    record.name = "市场报价";
    if (!page->CreatePageFrame(m_frame, record)) return FALSE;
    m_page = page;
  }
  m_pages.push_back(m_page);
  // QUOTATION_PAGES: more page frames beside the first (at most 4 in all).
  if (const char* pages = getenv("QUOTATION_PAGES"))
    for (int i = 1; i < atoi(pages) && i < 4; ++i) {
      auto* page = new CChildFrame;
      qshell::FramePage record;
      record.name.Format("第%d页", i + 1);
      if (!page->CreatePageFrame(m_frame, record)) return FALSE;
      m_pages.push_back(page);
    }

  // The chart page of the first instrument, a page of the chart page
  // template; QUOTATION_CHARTS=0 leaves it out (it becomes the active page,
  // which the page demonstrations are not about).
  const char* charts = getenv("QUOTATION_CHARTS");
  if ((!charts || strcmp(charts, "0") != 0) && !qshell::CChartPage::Open(m_frame) && m_trace)
    printf("Quotation: the chart page did not open\n");

  // A page file named on the command line opens in front of the first
  // page, through the document manager as File Open does.
  const CString commandFile = qshell::CommandLineFile(m_lpCmdLine);
  if (!commandFile.IsEmpty()) {
    CDocument* document = OpenDocumentFile(commandFile);
    if (m_trace) printf("Quotation: the page file of the command line %s\n", document ? "opened" : "did not open");
  }

  Step(StartupStep::ShowMaximised);
  m_frame->ShowWindow(SW_SHOWMAXIMIZED);

  Step(StartupStep::ActiveChildPlacement);
  CString layout;
  if (qshell::LookupSetting(qshell::SaveLayoutSetting, &layout) && !qshell::SettingBeginsWithOne(layout))
    if (CMDIChildWnd* child = qshell::GetActiveChildFrame(m_frame)) child->MDIMaximize();

  Step(StartupStep::UpdateWindow);
  m_frame->UpdateWindow();
  if (m_trace) {
    CString title;
    m_frame->GetWindowText(title);
    printf("Quotation: main frame \"%s\" %s, %s\n", platform::GbkToUtf8(static_cast<const char*>(title)).c_str(),
           m_frame->IsZoomed() ? "maximised" : "not maximised",
           (m_frame->GetStyle() & WS_CAPTION) ? "with a caption" : "no caption");
    std::string menu;
    CMenuToolBar& bar = m_frame->GetTitleBar()->m_menuBar;
    for (int i = 0; i < bar.ItemCount(); ++i)
      menu += " " + platform::GbkToUtf8(static_cast<const char*>(bar.Item(i)->m_text));
    printf("Quotation: the menu bar shows%s\n", menu.c_str());
    const std::string bars = qshell::DescribeMainFrameBars(m_frame);
    for (size_t at = 0, end; (end = bars.find('\n', at)) != std::string::npos; at = end + 1)
      printf("Quotation: %s\n", bars.substr(at, end - at).c_str());
    if (auto* status = dynamic_cast<qshell::CQVStatusWnd*>(m_frame->GetStatusWindow()))
      if (CPictureEx* picture = status->Picture()) {
        CRect area;
        picture->GetWindowRect(&area);
        status->ScreenToClient(&area);
        printf("Quotation: the status picture shows %d frames at %ld,%ld\n", picture->FrameCount(), long(area.left),
               long(area.top));
      }
  }
  Step(StartupStep::RecordUserWindow);
  {
    CString title;
    m_frame->GetWindowText(title);
    // where other programs find it, as the page frames record it again
    const bool recorded = qshell::RecordMainWindowInRegistry(title);
    if (m_trace)
      printf("Quotation: the main window %s the user's registry\n", recorded ? "is recorded in" : "is not in");
  }
  Step(StartupStep::TipOfTheDay);
  // The tip of the day, unless the user switched it off at its last close
  // or the program runs embedded or automated (no start screen then).
  if (qshell::CommandLineShowsSplash(m_lpCmdLine)) {
    qshell::CQelDayTip tip(m_frame);
    if (tip.m_bStartUp) {
      if (m_trace) {
        printf("Quotation: the tip of the day shows at start\n");
        fflush(stdout);
      }
      tip.DoModal();
      if (m_trace) printf("Quotation: the tip of the day was closed\n");
    }
  }

  Step(StartupStep::StartTradingClient);
  if (qshell::StartsTradingClient(GetProfileString("TRADE", "立即启动", ""), qshell::UpdateAnnounced())) {
    const int started = qshell::StartTradingClientFor(nullptr);
    if (m_trace) printf("Quotation: the trading client is started at once (%d)\n", started);
  }

  Step(StartupStep::ReleaseTabManager);
  tabHold.reset();
  StartDemonstration();
  return TRUE;
}

namespace {
const qshell::CQuoteLink* g_storeLink = nullptr;
// The store answers history only while no server is logged in.
int LoggedInServers() {
  using State = qshell::CQuoteLink::State;
  if (!g_storeLink) return 0;
  const State state = g_storeLink->GetState();
  return state >= State::LoggedIn && state != State::Failed ? 1 : 0;
}
}  // namespace

void CTesselApp::OpenStoreSession() {
  // The local store's session answers, on the main frame's window, what
  // the quote link's server does not take.
  CQVDiskCommunication* store = GetDiskCommunication();
  siteconfig::ConnectInfo record;
  memset(&record, 0, sizeof record);
  record.window = platform::IdOf(m_frame->GetSafeHwnd());
  record.handleSlot = platform::IdOf(&m_storeSession);
  if (!store->Open(&record)) m_storeSession = 0;
  platform::ReleaseId(&m_storeSession);
  if (!m_storeSession) return;
  m_link->SetStore(store, m_storeSession);
  g_storeLink = m_link.get();
  SetHistoryConnectedCounter(LoggedInServers);
}

void CTesselApp::CloseStoreSession() {
  if (!m_storeSession) return;
  SetHistoryConnectedCounter(nullptr);
  g_storeLink = nullptr;
  if (m_link) m_link->SetStore(nullptr, 0);
  GetDiskCommunication()->Close(m_storeSession);
  m_storeSession = 0;
}

void CTesselApp::InstallFrameHooks() {
  qshell::FrameHooks hooks;
  hooks.isLocalAnswer = [this](const void* notification) { return m_link && m_link->IsLocalAnswer(notification); };
  hooks.startupPrompt = [](const CString& text) { qshell::COpenPromptThread::ShowPrompt(text); };
  hooks.startup = [this](HWND) {
    // What the first page frame sets up for every page: the pinyin table
    // (the instruments' abbreviations the keyboard wizard finds them by,
    // made as their markets are built), the built-in markets, the markets
    // of the previous run, the finance and ex-rights tables it kept, the
    // former names of their instruments (which the keyboard search offers)
    // and their trend files.
    LoadPyjcTable();
    GetPublicData()->LoadCurrentPageStyle();
    CreateSpecialBourses();
    ReadStockByFile(GetSystemPath(FolderKind::InitDat));
    LoadCurFinanceFile("");
    const int exRights = LoadChuQuanFile("");
    GetPublicData()->LoadFormerNames(false);
    store::OpenAllMarketTrendFiles();
    ++m_startups;
    if (m_trace) {
      printf("Quotation: the first page frame started the tables\n");
      if (exRights > 0) printf("Quotation: the ex-rights file gave the records of %d instruments\n", exRights);
      const CQVBourseInfo* former = GetBourseInfo(static_cast<short>(Bourse::Reserved));
      const int formerNames = former ? former->stockCount : 0;
      if (formerNames > 0) printf("Quotation: %d former names for the keyboard search\n", formerNames);
      if (PyjcTableCount() > 0)
        printf("Quotation: the pinyin table gives the initials of %d characters\n", PyjcTableCount());
      else puts("Quotation: no pinyin table (Setting/pyjc.dat), names are not found by their initials");
    }
  };
  hooks.openFormulary = [this](HWND main) {
    if (!qshell::OpenFormulary(main)) {
      printf("Quotation: Formulary is not there (libFormulary.so); the formula pages stay empty\n");
      return false;
    }
    printf("Quotation: Formulary loaded by the start request\n");
    return true;
  };
  hooks.reloadPages = [] {
    if (const auto& reload = qshell::InstalledDocumentServices().reloadPageRecords) reload();
  };
  hooks.connectAll = [this](CQVChildFrame*) { return ConnectAll(); };
  hooks.reconnect = [this](const CString& host, int port, uint32_t connection) {
    if (!m_link || !m_link->MoveTo(static_cast<const char*>(host), port, connection)) return;
    if (m_trace)
      printf("Quotation: the server moved the session to %s:%d (move %d)\n", host.GetString(), port, m_link->Moves());
  };
  // The frames' connection commands act on the program's quote session.
  hooks.connected = [this] {
    const auto state = m_link ? m_link->GetState() : qshell::CQuoteLink::State::Unbound;
    return state == qshell::CQuoteLink::State::LoggedIn || state == qshell::CQuoteLink::State::Listed ||
           state == qshell::CQuoteLink::State::Priced;
  };
  hooks.disconnectServer = [this] {
    if (!m_link) return;
    m_link->Disconnect();
    if (m_trace) printf("Quotation: a page command closed the quote session\n");
  };
  hooks.connectServer = [this] {
    if (!m_link) return;
    m_link->Disconnect();
    m_connectTried = false;
    ConnectAll();
  };
  hooks.reinitServerLink = hooks.connectServer;
  hooks.commSettings = [this] {
    if (!m_session) return;
    if (m_trace) printf("Quotation: the communication settings open\n");
    const bool confirmed = m_session->OnCommSettings();
    if (m_trace)
      printf("Quotation: the communication settings closed%s\n",
             confirmed ? " with OK, the connections are made again" : ", nothing changed");
  };
  // The pages' requests (the chart library's batches) leave on the session
  // of their instruments' class: another class's where it is served, else
  // the link's.
  hooks.sendRequest = [this](const void* packet, int length, int flags, int market) {
    return SendPagesRequest(packet, length, flags, market);
  };
  hooks.refreshData = [this](CQVChildFrame* frame) {
    // a frame counts as refreshed once its refresh asked the server again
    if (!m_link || !m_link->RefreshPage() || !m_refreshed.insert(frame).second) return;
    ++m_refreshes;
    m_pushesAtRefresh = m_pushes;
    if (m_refreshes == int(m_pages.size())) {
      if (m_trace) {
        if (m_refreshes == 1) printf("Quotation: the frame timer refreshed the page\n");
        else printf("Quotation: the frame timer refreshed %d page frames\n", m_refreshes);
      }
      FinishDemonstration();
    }
  };
  qshell::SetFrameHooks(hooks);
  qshell::InitDataServices services;
  services.marketsApplied = [this] {
    if (!m_trace) return;
    int markets = 0, contracts = 0;
    for (CQVBourseInfo* market : AllBourseInfo())
      if (market->GetStockCount() > 0) ++markets, contracts += market->GetStockCount();
    printf("Quotation: initial data applied: %d markets, %d contracts\n", markets, contracts);
  };
  qshell::SetInitDataServices(services);
}

namespace {
// The alarm manager's start button and record list (the formula library's
// template), and how long the demonstration waits for a first alarm.
constexpr int AlarmStartButton = 1529;
constexpr int AlarmRecordList = 1219;
constexpr DWORD AlarmWaitMs = 30000;
constexpr DWORD AlarmPollMs = 50;
constexpr int AlarmConditionList = 1349;
constexpr int FormulaTree = 1001;
constexpr int AlarmNameEdit = 1089;
constexpr WPARAM AlarmNewCondition = 2;  // the manager's request: a new condition for a stock

// 新增条件 for an instrument, as the adding of a stock asks for it: the
// editor picks its tree's first formula and saves.
void AddAlarmCondition(HWND manager, const char* code) {
  StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0);
  if (!stock) {
    printf("Quotation: no instrument %s for a new alarm condition\n", code);
    return;
  }
  auto answered = std::make_shared<HWND>(nullptr);
  platform::test::SetModalHandler([answered](HWND modal) {
    if (!modal || *answered == modal || platform::test::Text(modal) != "预警条件设定") return;
    HWND tree = platform::test::FindControl(modal, FormulaTree);
    HTREEITEM formula = nullptr;
    for (HTREEITEM root = TreeView_GetRoot(tree); root && !formula; root = TreeView_GetNextSibling(tree, root))
      formula = TreeView_GetChild(tree, root);
    if (!formula) return;
    *answered = modal;
    TreeView_SelectItem(tree, formula);
    printf("Quotation: [%s] took its first formula as %s and OK\n",
           platform::GbkToUtf8(platform::test::Text(modal)).c_str(),
           platform::GbkToUtf8(platform::test::Text(::GetDlgItem(modal, AlarmNameEdit))).c_str());
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  ::SendMessage(manager, RegisteredMessage(MessageId::CompileData), AlarmNewCondition, reinterpret_cast<LPARAM>(stock));
  platform::test::SetModalHandler({});
  printf("Quotation: the alarm manager holds %d conditions\n",
         ListView_GetItemCount(::GetDlgItem(manager, AlarmConditionList)));
}

// The passes the alarm manager's title counts ("共进行N次计算"); 0 before
// its first.
int AlarmPassesOf(HWND manager) {
  const std::string title = platform::test::Text(manager);
  const size_t at = title.find("共进行");
  return at == std::string::npos ? 0 : atoi(title.c_str() + at + strlen("共进行"));
}

// The alarm manager the page commands opened starts alarming, as its
// button does; the messages are handled until its record list shows a
// first alarm (or the wait's bound). Alarming goes on into the exit.
void RunAlarmDemonstration() {
  HWND manager = GetCompileDataService()->GetAlarmManagerWindow();
  if (!manager || !::IsWindow(manager)) {
    printf("Quotation: no alarm manager to start\n");
    return;
  }
  // The shot (and the exit after it) waits from here: the editor's modal
  // loop below takes the program's messages too, the page answer the shot
  // waits for among them, and a close then would cancel the editor.
  g_alarmWaiting = true;
  // QUOTATION_ALARM_NEW: a new condition for that instrument first
  if (const char* code = getenv("QUOTATION_ALARM_NEW")) AddAlarmCondition(manager, code);
  HWND start = ::GetDlgItem(manager, AlarmStartButton);
  ::SendMessage(manager, WM_COMMAND, MAKEWPARAM(AlarmStartButton, BN_CLICKED), reinterpret_cast<LPARAM>(start));
  HWND records = ::GetDlgItem(manager, AlarmRecordList);
  const DWORD deadline = ::GetTickCount() + AlarmWaitMs;
  // QUOTATION_ALARM_PASSES=N: the wait lasts until the manager's title
  // counts N passes of the alarm thread over its conditions (each pass's
  // alarms are in the record list by then), not only to a first alarm
  const char* passesWanted = getenv("QUOTATION_ALARM_PASSES");
  const int wantedPasses = passesWanted ? atoi(passesWanted) : 0;
  auto waiting = [&] {
    if (!::IsWindow(records)) return false;
    if (wantedPasses <= 0) return ListView_GetItemCount(records) == 0;
    return AlarmPassesOf(manager) < wantedPasses;
  };
  while (waiting() && ::GetTickCount() < deadline) {
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, AlarmPollMs, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  const int alarms = ::IsWindow(records) ? ListView_GetItemCount(records) : 0;
  char code[32] = {}, condition[64] = {};
  if (alarms > 0) {
    ListView_GetItemText(records, 0, 0, code, sizeof code);
    ListView_GetItemText(records, 0, 1, condition, sizeof condition);
  }
  printf("Quotation: the alarm manager [%s] started and raised %d alarms, the first %s of %s\n",
         platform::GbkToUtf8(platform::test::Text(manager)).c_str(), alarms, code,
         platform::GbkToUtf8(condition).c_str());
  if (wantedPasses > 0) {
    // every record's instrument, in the list's order
    std::string codes;
    for (int i = 0; i < alarms; ++i) {
      char text[32] = {};
      ListView_GetItemText(records, i, 0, text, sizeof text);
      codes += std::string(codes.empty() ? "" : " ") + text;
    }
    printf("Quotation: the alarm records after %d passes: %s\n", AlarmPassesOf(manager), codes.c_str());
  }
  g_alarmWaiting = false;
  if (g_shotDeferred) Shoot(true);
}
}  // namespace

void CTesselApp::RunPageCommands() {
  // QUOTATION_OPEN_PAGE: a user page the demonstration opens by its name,
  // as the page menu does; the commands below go to it.
  // QUOTATION_PAGE_PANES: the panes whose first server data the
  // demonstration waits for (of the page opened, or of the pages the
  // commands open); QUOTATION_PANES_SHOWING: the texts one of which their
  // trace holds, split at '|' ("the multi-chart cell of "), any pane
  // without it.
  if (const char* panes = getenv("QUOTATION_PAGE_PANES")) m_panesWaited = atoi(panes);
  if (const char* trends = getenv("QUOTATION_RIGHT_TREND_ANSWERS")) m_rightTrendsWaited = atoi(trends);
  if (const char* ticks = getenv("QUOTATION_RIGHT_TICK_ANSWERS")) m_rightTicksWaited = atoi(ticks);
  m_panesShowing.clear();
  for (const char* p = getenv("QUOTATION_PANES_SHOWING"); p && *p;) {
    const char* end = strchr(p, '|');
    m_panesShowing.emplace_back(p, end ? static_cast<size_t>(end - p) : strlen(p));
    p = end ? end + 1 : nullptr;
  }
  // QUOTATION_PANES_EARLIER=1: the panes of the pages already open count
  // too when they showed their data before the commands (a page restored
  // at the start, whose answers may come before or after them)
  if (getenv("QUOTATION_PANES_EARLIER"))
    for (const std::string& shown : m_panesShownBefore) {
      bool meant = m_panesShowing.empty();
      for (const std::string& text : m_panesShowing) meant = meant || shown.find(text) != std::string::npos;
      if (meant && m_panesWaited > 0) --m_panesWaited;
    }
  if (const char* name = getenv("QUOTATION_OPEN_PAGE")) {
    const CString page = platform::Utf8ToGbk(name).c_str();
    CQVChildFrame* frame = qshell::OpenPageByName(page, false);
    printf("Quotation: page %s %s\n", name, frame ? "opened from its page file" : "not opened");
  }
  // QUOTATION_FINANCE_PAGE: the finance chart page of an instrument; its
  // request leaves through the page frame's send routine and the program
  // waits for the answer before the screenshot. The commands below go to it.
  if (const char* code = getenv("QUOTATION_FINANCE_PAGE")) OpenFinanceDemonstration(code);
  // QUOTATION_PAGE_TAB: the page tab at this place clicked as the user
  // clicks it (its page comes to the front and it is the target of the tab
  // menu's commands, which the page commands below may give).
  if (const char* place = getenv("QUOTATION_PAGE_TAB")) ClickPageTab(atoi(place));
  // QUOTATION_PAGE_COMMANDS: commands the demonstration gives the page, as
  // the menus do ("40507,40614"); "code" and an instrument code in the list
  // has the page in front show that instrument first, as QUOTATION_PAGE_CODES
  // does ("code600001,30035"); "shown" waits for the command's data (it
  // needs QUOTATION_PAGE_PANES, which counts the panes that showed theirs).
  const char* list = getenv("QUOTATION_PAGE_COMMANDS");
  // the waits below take the messages of the program, a close of the main
  // frame among them (the end of a run): nothing is given after it
  const HWND frameWindow = m_frame->GetSafeHwnd();
  int shownAtCommand = m_panesShown;
  for (const char* p = list; p && *p;) {
    // "key" and a virtual key ("key34", Page Down): the key pressed in the
    // page view in front, as the user presses it there; "key116+refresh":
    // the frame in front refreshes its data right after the key, before any
    // answer to what the key asked comes in (as its refresh timer may)
    if (strncmp(p, "key", 3) == 0) {
      char* after = nullptr;
      const UINT key = static_cast<UINT>(strtoul(p + 3, &after, 10));
      const bool refresh = after && strncmp(after, "+refresh", 8) == 0;
      auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame));
      if (CQVView* view = page ? qshell::FindFramePageView(page) : nullptr) {
        view->SetFocus();
        view->SendMessage(WM_KEYDOWN, key, 1);
        if (::IsWindow(view->GetSafeHwnd())) view->SendMessage(WM_KEYUP, key, 1);
        if (refresh && ::IsWindow(page->GetSafeHwnd())) {
          const int asked = AdvanceRequestSerial(0);
          page->RefreshData();
          printf(
              "Quotation: the frame in front refreshed after the key, the request serial went from %d to %d, "
              "%d requests sent\n",
              asked, AdvanceRequestSerial(0), page->LastRefreshRequests());
        }
      }
      if (!::IsWindow(frameWindow)) return;
      PumpWaitingMessages();
      page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame));
      StockUserInfo* shown = page ? page->PageViewStock() : nullptr;
      printf("Quotation: the key %u went to the page in front, it shows %s\n", key,
             shown ? FixedText(shown->codeInfo.code, sizeof shown->codeInfo.code).GetString() : "nothing");
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    // "tabletoggle": the unit the page in front lies in toggles its size as
    // a table in it does on the user's double click (the toggle with the
    // requests held back, before the table opens the row's chart)
    if (strncmp(p, "tabletoggle", 11) == 0) {
      auto* front = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame));
      const auto& panes = qshell::InstalledFramePanes();
      CWnd* view = front && panes.activePage ? panes.activePage(front) : nullptr;
      const bool toggled = view && GetTableHost().ToggleSplitUnit(view);
      PumpWaitingMessages();
      printf("Quotation: the table's double click %s\n", toggled ? "toggled its unit" : "found no unit to toggle");
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    // "refreshed": wait (bounded) until the page frames' refresh pass has
    // ended: each frame's refresh moves the request serial on, and an
    // answer of a request asked before it is no longer the current one for
    // the objects that did not ask it (the right panel's quote forms)
    if (strncmp(p, "refreshed", 9) == 0) {
      const DWORD until = ::GetTickCount() + 20000;
      while (qshell::FrameRefreshRunning() && static_cast<int>(until - ::GetTickCount()) > 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
      }
      if (m_trace)
        printf("Quotation: the page frames' refresh pass %s\n",
               qshell::FrameRefreshRunning() ? "still runs" : "has ended");
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    // "sortsN": wait (bounded) until N sorts of the market quote tables
    // that the server ranks have ended in this run (each table showed its
    // sorted pages): a table of a page the commands opened sorts once its
    // rows came, after the command that opened it has returned
    if (strncmp(p, "sorts", 5) == 0) {
      const int sorts = std::max(1, atoi(p + 5));
      const DWORD until = ::GetTickCount() + 30000;
      while (qshell::TableSortsEnded() < sorts && static_cast<int>(until - ::GetTickCount()) > 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
      }
      if (m_trace)
        printf("Quotation: %d sorts of the market quote tables have ended, %d waited for\n", qshell::TableSortsEnded(),
               sorts);
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    // "newest": the chart page in front refreshes its data as its frame's
    // refresh does, and the step waits (bounded) until its K-line pane took
    // the refresh's newest bars; the trace tells the bars the pane then
    // holds: their count, the newest one's date with the number of bars of
    // that date, and the date of the bar before it
    if (strncmp(p, "newest", 6) == 0) {
      auto* front = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame));
      const HWND frontWindow = front ? front->GetSafeHwnd() : nullptr;
      auto pane = [frontWindow]() -> CCutTechAnalysis* {
        if (!frontWindow || !::IsWindow(frontWindow)) return nullptr;
        qshell::CChartPage* chart = qshell::CChartPage::Of(CWnd::FromHandlePermanent(frontWindow));
        return chart ? dynamic_cast<CCutTechAnalysis*>(chart->KLinePane()) : nullptr;
      };
      // first the pane's history and the refresh pass of the login, whose
      // answers would otherwise be taken for this one's
      auto settled = [&pane] {
        CCutTechAnalysis* kline = pane();
        return kline && !kline->Working().empty() && !kline->Road().RefreshAwaited() &&
               qshell::FrameRefreshPasses() > 0 && !qshell::FrameRefreshRunning();
      };
      const DWORD settle = ::GetTickCount() + 20000;
      while (frontWindow && ::IsWindow(frontWindow) && !settled() && static_cast<int>(settle - ::GetTickCount()) > 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
      }
      if (CCutTechAnalysis* kline = pane()) {
        const int before = kline->Road().NewestAnswersTaken();
        front->RefreshData();
        const DWORD until = ::GetTickCount() + 10000;
        while ((kline = pane()) && kline->Road().NewestAnswersTaken() == before &&
               static_cast<int>(until - ::GetTickCount()) > 0) {
          ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
          if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
        }
        if (kline && kline->Road().NewestAnswersTaken() != before && !kline->Working().empty()) {
          const std::vector<KLineBar>& bars = kline->Working();
          const uint32_t newest = bars.back().date;
          const int ofDay = static_cast<int>(
              std::count_if(bars.begin(), bars.end(), [newest](const KLineBar& bar) { return bar.date == newest; }));
          uint32_t earlier = 0;
          for (const KLineBar& bar : bars)
            if (bar.date < newest) earlier = std::max(earlier, bar.date);
          printf(
              "Quotation: the K-line pane of %s took the refresh's newest bars: %d bars, the newest dated %u (%d of "
              "that date), the one before %u\n",
              kline->GetStock() ? kline->GetStock()->GetCode().GetString() : "", static_cast<int>(bars.size()), newest,
              ofDay, earlier);
        } else {
          printf("Quotation: the K-line pane of the page in front took no refresh's newest bars\n");
        }
      } else {
        printf("Quotation: the page in front has no K-line pane to refresh\n");
      }
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    // "shown": wait (bounded) for a pane to show the data the command
    // before asked for, as the user acts on what the page shows; "shownN"
    // for N panes (those of a page of several units)
    if (strncmp(p, "shown", 5) == 0) {
      const int panes = std::max(1, atoi(p + 5));
      const DWORD until = ::GetTickCount() + 10000;
      while (m_panesShown<shownAtCommand + panes&& static_cast<int>(until - ::GetTickCount())> 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
      }
      p = strchr(p, ',');
      if (p) ++p;
      continue;
    }
    if (strncmp(p, "code", 4) == 0) {
      const char* end = strchr(p, ',');
      ShowPageCodes(m_frame, std::string(p + 4, end ? size_t(end - p - 4) : strlen(p + 4)).c_str());
      p = end ? end + 1 : nullptr;
      if (!::IsWindow(frameWindow)) return;
      continue;
    }
    char* afterId = nullptr;
    UINT id = static_cast<UINT>(strtoul(p, &afterId, 10));
    // "kind" and a code type in hexadecimal ("kind5101"): the menu command
    // of that market kind, as the market kinds' menu sends it (a kind of
    // another class's server is known once its initial data came)
    if (strncmp(p, "kind", 4) == 0) {
      const short type = static_cast<short>(strtoul(p + 4, &afterId, 16));
      const uint16_t bourse = GetMarketBourse(type);
      const int kind = FindKindCommandId(bourse, static_cast<uint16_t>(static_cast<uint16_t>(type) ^ bourse));
      printf("Quotation: the market kind %04x's command is %d\n", static_cast<unsigned>(type & 0xFFFF), kind);
      id = kind > 0 ? static_cast<UINT>(kind) : 0;
    }
    // "30049+refresh": the frame in front refreshes its data right after
    // the command, before any answer to what it asked comes in
    const bool refreshAfter = afterId && strncmp(afterId, "+refresh", 8) == 0;
    // a command waits for the calculation the one before started (bounded),
    // as a user waits for a report before changing its settings
    if (p != list) {
      const DWORD until = ::GetTickCount() + 20000;
      bool quit = false;
      while (!quit && GetCompileDataHost()->FormulaWorkerRunning() && static_cast<int>(until - ::GetTickCount()) > 0) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        quit = !PumpWaitingMessages();
      }
      if (!quit) quit = !PumpWaitingMessages();
      if (quit || !::IsWindow(frameWindow)) return;
    }
    // to the main frame, as the menus send them: the active page frame
    // takes them first, then the program
    CMDIChildWnd* page = qshell::GetActiveChildFrame(m_frame);
    HWND window = page ? page->GetSafeHwnd() : nullptr;
    if (id && window) {
      if (m_trace)
        printf("Quotation: page command %u is %s\n", id,
               qshell::CommandEnabledNow(m_frame, id) ? "enabled" : "disabled");
      shownAtCommand = m_panesShown;
      m_frame->SendMessage(WM_COMMAND, id);
      // (the command's own waits may have taken the main frame's close)
      auto* front =
          ::IsWindow(frameWindow) ? dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame)) : nullptr;
      if (refreshAfter && front) {
        const int asked = AdvanceRequestSerial(0);
        front->RefreshData();
        printf(
            "Quotation: the frame in front refreshed after the command, the request serial went from %d to %d, "
            "%d requests sent\n",
            asked, AdvanceRequestSerial(0), front->LastRefreshRequests());
      }
      // a modeless window it opened is the steps' before the end can come
      qshell::ServeModelessDialogs(false);
      if (::IsWindow(window)) printf("Quotation: page command %u, the page is open\n", id);
      else printf("Quotation: page command %u, the page closed\n", id);
      // the command's own waits may have taken the main frame's close
      if (!::IsWindow(frameWindow)) return;
      if (m_trace) TracePageInFront(m_frame, id);
      if (m_trace) printf("Quotation: the page tabs show %s\n", qshell::DescribePageTabs().c_str());
      if (m_trace) TraceMainTitle(m_frame);
    }
    p = strchr(p, ',');
    if (p) ++p;
    if (!::IsWindow(frameWindow)) return;
  }
  // QUOTATION_HISTORY_DAY=CODE,YYYYMMDD: the active page's chart asks for
  // the history window of that day, as a chart's pane notifies its page
  // (notification 40003 with the day's record).
  if (const char* day = getenv("QUOTATION_HISTORY_DAY")) OpenHistoryDemonstration(day);
  // QUOTATION_ALARM_START: the alarm manager the commands above opened
  // starts alarming and shows its first alarm.
  if (getenv("QUOTATION_ALARM_START") && ::IsWindow(frameWindow)) RunAlarmDemonstration();
  if (!::IsWindow(frameWindow)) return;
  // QUOTATION_KLINE_OFFLINE: the quote link closes its session, as
  // "断开所有" does, and the chart page's K-line pane asks for its bars
  // again: the local store answers with what the server's answer left.
  if (getenv("QUOTATION_KLINE_OFFLINE")) {
    m_link->Disconnect();
    for (HWND child = ::GetWindow(m_frame->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (qshell::CChartPage* chart = qshell::CChartPage::Of(CWnd::FromHandlePermanent(child))) chart->AskKLineAgain();
  }
  if (const char* codes = getenv("QUOTATION_PAGE_CODES")) ShowPageCodes(m_frame, codes);
  // QUOTATION_DRAG_CODE: the keyboard wizard's instrument handed to the
  // page in front as the wizard hands it ("Compile Drag Data", show a code)
  if (const char* code = getenv("QUOTATION_DRAG_CODE")) {
    StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0);
    CMDIChildWnd* before = qshell::GetActiveChildFrame(m_frame);
    const LRESULT answer = stock ? qshell::SendShowCode(before, stock->codeInfo) : 0;
    CMDIChildWnd* after = qshell::GetActiveChildFrame(m_frame);
    auto* page = dynamic_cast<CQVChildFrame*>(after);
    StockUserInfo* shown = page ? page->PageViewStock() : nullptr;
    printf("Quotation: the dragged %s went to the page (answer %ld), %s page in front shows %s\n", code, long(answer),
           after == before ? "the same" : "another",
           shown ? FixedText(shown->codeInfo.code, sizeof shown->codeInfo.code).GetString() : "nothing");
  }
  // QUOTATION_FORMULA_WALK: a new formula written and saved in the formula
  // manager first, so that the page can be handed it below
  if (const char* name = getenv("QUOTATION_FORMULA_WALK")) qshell::RunFormulaWalk(m_frame, name);
  if (const char* name = getenv("QUOTATION_FORMULA_CHANGE")) qshell::RunFormulaChange(m_frame, name);
  if (const char* name = getenv("QUOTATION_FORMULA_DROP")) qshell::RunFormulaDrop(m_frame, name);
  if (const char* name = getenv("QUOTATION_TREE_DRAG")) qshell::RunHostDragOverTree(m_frame, name);
  if (const char* what = getenv("QUOTATION_FORMULA_KEEP")) qshell::RunFormulaKeepWalk(m_frame, what);
  if (const char* what = getenv("QUOTATION_FORMULA_RENAME")) qshell::RunFormulaRenameWalk(m_frame, what);
  if (const char* items = getenv("QUOTATION_INDICATOR_MENU")) qshell::RunIndicatorMenuWalk(m_frame, items);
  if (getenv("QUOTATION_INTELLIGENT_SELECTION")) qshell::RunIntelligentSelectionWalk(m_frame);
  for (const char* p = getenv("QUOTATION_CHART_PICK"); p && *p;) {
    const char* end = strchr(p, ',');
    qshell::RunChartFormulaPick(m_frame, std::string(p, end ? size_t(end - p) : strlen(p)).c_str());
    p = end ? end + 1 : nullptr;
  }
  for (const char* p = getenv("QUOTATION_COMMAND_MENU"); p && *p;) {
    const char* end = strchr(p, ',');
    qshell::RunCommandMenuPick(m_frame, std::string(p, end ? size_t(end - p) : strlen(p)).c_str());
    p = end ? end + 1 : nullptr;
  }
  for (const char* p = getenv("QUOTATION_TOOL_BUTTON_MENU"); p && *p;) {
    const char* end = strchr(p, ',');
    qshell::RunToolButtonMenuPick(m_frame, std::string(p, end ? size_t(end - p) : strlen(p)).c_str());
    p = end ? end + 1 : nullptr;
  }
  // QUOTATION_TOOL_BAND: the tool band walked with the mouse
  if (const char* steps = getenv("QUOTATION_TOOL_BAND")) qshell::RunToolBandWalk(m_frame, steps);
  // QUOTATION_TOOL_COLUMN: the tool column's buttons clicked
  if (const char* ids = getenv("QUOTATION_TOOL_COLUMN")) qshell::RunToolColumnClicks(m_frame, ids);
  // QUOTATION_WIZARD_TYPE: an instrument code typed on the page, picked in
  // the keyboard wizard with Enter; with QUOTATION_WIZARD_ON=table typed on
  // the page's quote table, with QUOTATION_WIZARD_ON=focused on whatever
  // has the focus once the page that took it at the start lists its rows
  // (QUOTATION_WIZARD_EARLY: typed before, once the markets were listed)
  if (const char* code = getenv("QUOTATION_WIZARD_TYPE"); code && !m_wizardEarly) StartTypingDemonstration(code);
  // QUOTATION_KEYS: the menus' keys pressed on the page in front
  if (const char* keys = getenv("QUOTATION_KEYS")) {
    m_keysPressing = true;
    qshell::StartKeyPresses(m_frame, keys, [this] {
      m_keysPressing = false;
      // the panes a key opened may still wait for the server's data
      if (!WaitsForPageAnswer()) ShootWhenRepainted();
    });
  }
  if (const char* ids = getenv("QUOTATION_RIGHT_PANEL_COMMANDS")) RunRightPanelCommands(m_frame, ids);
  if (getenv("QUOTATION_RIGHT_PANEL_MENU")) RightClickRightPanel(m_frame);
  for (const char* p = getenv("QUOTATION_PAGE_MENU"); p && *p;) {
    RightClickPage(m_frame, atoi(p));
    p = strchr(p, ',');
    if (p) ++p;
  }
  for (const char* p = getenv("QUOTATION_RIGHT_PANEL_PICKS"); p && *p;) {
    RightClickRightPanel(m_frame, atoi(p));
    p = strchr(p, ',');
    if (p) ++p;
  }
  // QUOTATION_WINDOW_MODE: the main frame's window mode set as the page
  // frames set it; the window tabs are made again
  if (const char* mode = getenv("QUOTATION_WINDOW_MODE")) {
    const HWND before = qshell::InstalledWindowTabServices().bar ? qshell::InstalledWindowTabServices().bar() : nullptr;
    qshell::SetWindowMode(static_cast<uint16_t>(strtoul(mode, nullptr, 0)));
    const HWND after = qshell::InstalledWindowTabServices().bar ? qshell::InstalledWindowTabServices().bar() : nullptr;
    printf("Quotation: window mode %u, %s window tabs show %s\n", unsigned(qshell::TestWindowMode(0xFFFF)),
           after && after != before && !::IsWindow(before) ? "new" : "the same", qshell::DescribeWindowTabs().c_str());
  }
  // QUOTATION_WINDOW_TAB_CLOSED: tabs of these pages ("多股页面|第2页") that
  // are not open, as a tab group lists its pages
  for (const char* p = getenv("QUOTATION_WINDOW_TAB_CLOSED"); p && *p;) {
    const char* end = strchr(p, '|');
    const std::string name(p, end ? static_cast<size_t>(end - p) : strlen(p));
    if (const auto& add = qshell::InstalledWindowTabServices().add) add(platform::Utf8ToGbk(name).c_str(), nullptr, 0);
    p = end ? end + 1 : nullptr;
  }
  // QUOTATION_WINDOW_TAB_PRESS: the window tabs at these places pressed in
  // turn, as the tab bar tells the main frame of a press ("0,1"); with
  // QUOTATION_WINDOW_TAB_SHOWING, a press waits (bounded) for a pane whose
  // data holds that text, as the user looks at the page it brought
  const char* showing = getenv("QUOTATION_WINDOW_TAB_SHOWING");
  if (const char* places = getenv("QUOTATION_WINDOW_TAB_PRESS"))
    for (const char* p = places; p && *p && ::IsWindow(frameWindow);) {
      const int place = atoi(p);
      const size_t shownBefore = m_panesShownTexts.size();
      const LRESULT answer = m_frame->SendMessage(RegisteredMessage(MessageId::ChangeActiveTab), place, 0);
      printf("Quotation: window tab %d pressed (answer %ld): %s\n", place, long(answer),
             qshell::DescribeWindowTabs().c_str());
      if (showing && *showing) {
        auto shown = [&] {
          for (size_t i = shownBefore; i < m_panesShownTexts.size(); ++i)
            if (m_panesShownTexts[i].find(showing) != std::string::npos) return true;
          return false;
        };
        const DWORD until = ::GetTickCount() + 10000;
        while (!shown() && static_cast<int>(until - ::GetTickCount()) > 0) {
          ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
          if (!PumpWaitingMessages() || !::IsWindow(frameWindow)) return;
        }
        printf("Quotation: window tab %d's page %s\n", place,
               shown() ? "showed its data" : "showed no data within 10 seconds");
      }
      p = strchr(p, ',');
      if (p) ++p;
    }
  if (getenv("QUOTATION_MAIN_MENU")) RunMainMenuOpening(m_frame);
  if (getenv("QUOTATION_MENU_SWEEP")) RunMenuSweep(m_frame);
  // QUOTATION_FORMULARY_SWEEP: the formula library's windows, their buttons
  // and menus, with the formula files of the sweep in the named folder
  if (const char* folder = getenv("QUOTATION_FORMULARY_SWEEP")) {
    const char* pictures = getenv("QUOTATION_FORMULARY_PICTURES");
    qshell::RunFormularySweep(m_frame, folder, pictures ? pictures : "");
  }
  if (const char* formula = getenv("QUOTATION_SELECTION")) qshell::RunSelectionDemonstration(m_frame, formula, false);
  if (const char* formula = getenv("QUOTATION_INDICATOR_SELECTION"))
    qshell::RunSelectionDemonstration(m_frame, formula, true);
  // the condition dialog in its sorting mode (request 0xA00)
  if (const char* formula = getenv("QUOTATION_RANKING_SELECTION"))
    qshell::RunSelectionDemonstration(m_frame, formula, false, true);
  if (const char* formula = getenv("QUOTATION_EVALUATION")) qshell::RunEvaluationDemonstration(m_frame, formula);
  if (getenv("QUOTATION_BATCH_EVALUATION")) qshell::RunBatchEvaluationDemonstration(m_frame);
  qshell::RunDemonstrationDownload(qshell::GetActiveChildFrame(m_frame));
  m_pageCommandsRun = true;
}

void CTesselApp::StartTypingDemonstration(const char* code) {
  m_wizardTyping = true;
  const char* on = getenv("QUOTATION_WIZARD_ON");
  const qshell::TypingOn where = !on                          ? qshell::TypingOn::Page
                                 : strcmp(on, "table") == 0   ? qshell::TypingOn::Table
                                 : strcmp(on, "focused") == 0 ? qshell::TypingOn::FocusedPage
                                                              : qshell::TypingOn::Page;
  std::function<void(const CString&)> typed;
  if (m_wizardEarly)
    typed = [this](const CString& firstRow) {
      // the keys show in the open wizard: the other classes' markets may
      // come now
      printf("Quotation: the keyboard wizard shows the keys typed, its first row \"%s\", %d initial transfers held\n",
             platform::GbkToUtf8(firstRow.GetString()).c_str(), static_cast<int>(m_heldTransfers.size()));
      fflush(stdout);
      ReleaseHeldTransfers();
    };
  qshell::StartWizardTyping(
      m_frame, code,
      [this] {
        m_wizardTyping = false;
        ReleaseHeldTransfers();  // a typing that never showed its keys holds nothing
        // a typing before the page commands leaves the end to them
        if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
      },
      where, std::move(typed));
}

void CTesselApp::PressEarlyKeys() {
  const HWND frameWindow = m_frame ? m_frame->GetSafeHwnd() : nullptr;
  for (const char* p = m_earlyKeys.c_str(); p && *p && ::IsWindow(frameWindow);) {
    const UINT key = static_cast<UINT>(strtoul(p, nullptr, 10));
    auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(m_frame));
    if (CQVView* view = page ? qshell::FindFramePageView(page) : nullptr) {
      // where the page puts the focus (its table on a table's page)
      view->SetFocus();
      const HWND focus = ::GetFocus() ? ::GetFocus() : view->GetSafeHwnd();
      ::SendMessage(focus, WM_KEYDOWN, key, 1);
      if (::IsWindow(focus)) ::SendMessage(focus, WM_KEYUP, key, 1);
    }
    if (!::IsWindow(frameWindow)) return;
    PumpWaitingMessages();
    printf("Quotation: the early key %u went to the page in front, %d initial transfers held\n", key,
           static_cast<int>(m_heldTransfers.size()));
    fflush(stdout);
    p = strchr(p, ',');
    if (p) ++p;
  }
  ReleaseHeldTransfers();
}

void CTesselApp::ReleaseHeldTransfers() {
  if (!HoldsTransfers() || m_earlyTyped) return;
  m_earlyTyped = true;
  const std::vector<int> held = std::move(m_heldTransfers);
  m_heldTransfers.clear();
  for (int serverKind : held) StartOtherClassTransfer(serverKind);
}

void CTesselApp::OpenFinanceDemonstration(const char* code) {
  StockUserInfo* stock = FindStock(code, 0, FindFlag::Code, 0);
  CQVChildFrame* frame = stock ? OpenSystemPage(FinancePageId, true) : nullptr;
  CQVView* page = qshell::FindFramePageView(frame);
  if (!page) {
    printf("Quotation: the finance page of %s did not open\n", code);
    return;
  }
  printf("Quotation: the finance page of %s opened in %s\n", code, page->GetRuntimeClass()->m_lpszClassName);
  m_financeWaiting = true;
  page->SetCurrentStock(stock);
}

void CTesselApp::OpenHistoryDemonstration(const char* text) {
  const char* comma = strchr(text, ',');
  const std::string code(text, comma ? static_cast<size_t>(comma - text) : strlen(text));
  StockUserInfo* stock = FindStock(code.c_str(), 0, FindFlag::Code, 0);
  CQVView* page = qshell::FindFramePageView(qshell::GetActiveChildFrame(m_frame));
  if (!stock || !page || !comma) {
    printf("Quotation: no history day of %s\n", text);
    return;
  }
  // the pane notification's record of a day: its code, the day, a value,
  // the chart's cursor step and the instrument
  struct DayRecord {
    int32_t code = 40003;
    int32_t date = 0;
    int32_t value = 0;
    int32_t* cursorStep = nullptr;
    StockUserInfo* stock = nullptr;
    int32_t rest[3] = {0, 0, 0};
  } record;
  record.date = atoi(comma + 1);
  record.stock = stock;
  page->OnObjectCommand(40003, &record);
}

void CTesselApp::FinishDemonstration() {
  // Once the demonstration started, the prices came, the frame timer
  // refreshed the page, an answer came after the refresh and, when awaited,
  // the trading client's window is in the frame.
  if (m_screenshot.empty() || !m_linkChanged || m_pushes < PushesBeforeShot || m_refreshes < int(m_pages.size()) ||
      m_pushes <= m_pushesAtRefresh || m_finished || (m_tradingAwaited && !m_tradingEmbedded) ||
      m_otherClassData < m_otherClassDataAwaited)
    return;
  m_finished = true;
  // From the message loop, not from inside the handler that got here.
  RunFromLoop(g_pageCommands, [] {
    auto* app = static_cast<CTesselApp*>(AfxGetApp());
    app->RunPageCommands();
    if (!app->WaitsForPageAnswer()) Shoot(true);
  });
}

void CTesselApp::StartDemonstration() {
  if (!m_link->Bound()) printf("Quotation: Duplexa is not there (libDuplexa.so)\n");
  else printf("Quotation: Duplexa loaded\n");
  // the first page connected through its after-open step; a page frame
  // opened without its template did not
  if (!m_connectTried) ConnectAll();
  fflush(stdout);
  if (m_screenshot.empty()) return;
  // QUOTATION_WIZARD_ON=focused: the page in front takes the focus now,
  // before the server's answers fill it
  if (const char* on = getenv("QUOTATION_WIZARD_ON"); on && strcmp(on, "focused") == 0)
    qshell::FocusPageInFront(m_frame);
  auto changed = [this] {
    if (m_link->GetState() == qshell::CQuoteLink::State::Listed)
      printf("Quotation: %d instruments listed\n", int(m_link->Instruments().size()));
    // QUOTATION_WIZARD_EARLY: typed once the link's markets are there
    if (m_wizardEarly && !m_earlyTypingStarted &&
        (m_link->GetState() == qshell::CQuoteLink::State::Listed ||
         m_link->GetState() == qshell::CQuoteLink::State::Priced)) {
      m_earlyTypingStarted = true;
      StartTypingDemonstration(getenv("QUOTATION_WIZARD_TYPE"));
    }
    if (!m_earlyKeys.empty() && !m_earlyKeysPressed &&
        (m_link->GetState() == qshell::CQuoteLink::State::Listed ||
         m_link->GetState() == qshell::CQuoteLink::State::Priced)) {
      m_earlyKeysPressed = true;
      RunFromLoop(g_earlyKeys, [] { static_cast<CTesselApp*>(AfxGetApp())->PressEarlyKeys(); });
    }
    if (!m_trendShown && !m_link->Trend().prices.empty()) {
      m_trendShown = true;
      printf("Quotation: trend of %s, %d points, last %d\n", m_link->Trend().code.c_str(),
             int(m_link->Trend().prices.size()), m_link->Trend().lastPrice);
    }
    if (!m_historyShown && !m_link->History().empty()) {
      m_historyShown = true;
      printf("Quotation: history of %s, %d days, last %d close %d\n", m_link->PageInstrument().c_str(),
             int(m_link->History().size()), m_link->History().back().date, m_link->History().back().close);
    }
    if (m_pushes >= PushesBeforeShot && !m_pricesShown) {
      m_pricesShown = true;
      printf("Quotation: prices pushed\n");
    }
    // the answers after the frames' refresh may be what it waited for
    FinishDemonstration();
  };
  m_linkChanged = changed;
  // what came while start-up still ran (the tip of the day's own loop)
  changed();
  g_demonstrationTimeout.Start(DemonstrationWaitMs(), [] {
    g_demonstrationTimeout.Stop();
    Shoot(false);
  });
}

namespace {
// The items of a connection menu, "text (id)" each and a popup's items in
// brackets, separated by " | ".
std::string DescribeMenu(CMenu& menu) {
  std::string all;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    if (!all.empty()) all += " | ";
    if (CMenu* popup = menu.GetSubMenu(i)) {
      all += std::string(text.GetString()) + " [" + DescribeMenu(*popup) + "]";
    } else if (text.IsEmpty()) {
      all += "-";
    } else {
      all += std::string(text.GetString()) + " (" + std::to_string(menu.GetMenuItemID(i)) + ")";
    }
  }
  return all;
}

// QUOTATION_STATUS_MENU_CHOICE: once the session is up, the status bar's
// connection menu is built as a click on the connection icon builds it, and
// the item of that id is chosen. QUOTATION_STATUS_MENU_AGAIN: once the user's
// choice closed the session, and it stayed down for three ticks of the
// holders, the menu is built again and that item chosen.
void ChooseInConnectionMenu(const char* variable) {
  const char* choice = getenv(variable);
  qshell::StatusConnections* connections = qshell::GetStatusConnections();
  if (!choice || !connections) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  connections->BuildMenu(menu);
  const UINT chosen = static_cast<UINT>(strtoul(choice, nullptr, 0));
  CString text;
  menu.GetMenuString(chosen, text, MF_BYCOMMAND);
  printf("Quotation: the connection menu holds %s; %u chosen\n",
         platform::GbkToUtf8(DescribeMenu(menu).c_str()).c_str(), chosen);
  fflush(stdout);
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  qshell::RunConnectionChoice(*connections, chosen, text, main ? main->MDIGetActive() : nullptr);
}
}  // namespace

void CTesselApp::FollowLinkState() {
  using State = qshell::CQuoteLink::State;
  const State state = m_link->GetState();
  const bool up = state == State::LoggedIn || state == State::Listed || state == State::Priced;
  const bool wasUp = m_linkShownUp;
  m_linkShownUp = up;
  if (up != wasUp) {
    // the status bar's connection icon and text follow the session
    if (CWnd* status = m_frame ? m_frame->GetStatusWindow() : nullptr)
      if (::IsWindow(status->GetSafeHwnd())) status->Invalidate(FALSE);
  }
  if (up && !wasUp && m_trace) {
    qshell::StatusConnections* connections = qshell::GetStatusConnections();
    printf("Quotation: the quote link is up (login %d), the status bar shows %s\n", m_link->Logins(),
           connections ? platform::GbkToUtf8(connections->StateText().GetString()).c_str() : "nothing");
    fflush(stdout);
  }
  if (state == State::Priced && !m_menuChosen && getenv("QUOTATION_STATUS_MENU_CHOICE")) {
    m_menuChosen = true;
    RunFromLoop(g_connectionMenuChoice, [] { ChooseInConnectionMenu("QUOTATION_STATUS_MENU_CHOICE"); });
  }
  if (m_trace && !up && (wasUp || static_cast<int>(state) != m_linkShownState) && state == State::Failed) {
    qshell::StatusConnections* connections = qshell::GetStatusConnections();
    printf("Quotation: the quote link is down (%s), the status bar shows %s\n",
           platform::GbkToUtf8(m_link->Error().c_str()).c_str(),
           connections ? platform::GbkToUtf8(connections->StateText().GetString()).c_str() : "nothing");
    fflush(stdout);
  }
  if (m_link->Refused() && !m_refusalShown) {
    // the quote session has shown the user why the session stays down
    m_refusalShown = true;
    if (m_trace) {
      printf("Quotation: the quote server refused the login (%s), it is not tried again\n",
             platform::GbkToUtf8(m_link->Error().c_str()).c_str());
      fflush(stdout);
    }
  }
  if (!m_link->Refused()) m_refusalShown = false;
  if (m_link->HeldDown() && !m_heldDownShown) {
    m_heldDownShown = true;
    if (m_trace) {
      printf("Quotation: the quote link stays down: %s is off\n", platform::GbkToUtf8("断线时自动重连").c_str());
      fflush(stdout);
    }
  }
  if (!m_link->HeldDown()) m_heldDownShown = false;
  if (m_link->UserDown() && !m_userDownShown) {
    m_userDownShown = true;
    if (m_trace) {
      qshell::StatusConnections* connections = qshell::GetStatusConnections();
      printf("Quotation: the quote link was closed from the connection menu and stays down, the status bar shows %s\n",
             connections ? platform::GbkToUtf8(connections->StateText().GetString()).c_str() : "nothing");
      fflush(stdout);
    }
    if (!m_menuChosenAgain && getenv("QUOTATION_STATUS_MENU_AGAIN")) {
      m_menuChosenAgain = true;
      g_connectionMenuAgain.Start(UserDownWaitMs, [] {
        g_connectionMenuAgain.Stop();
        ChooseInConnectionMenu("QUOTATION_STATUS_MENU_AGAIN");
      });
    }
  }
  if (!m_link->UserDown()) m_userDownShown = false;
  m_linkShownState = static_cast<int>(state);
  const int login = m_link->Logins();
  if (login < 2) return;
  // a session made again: once its instruments are listed every page asks
  // its data again on it, and its pushes are followed
  if (state == State::Listed && m_askedAgainAt != login) {
    m_askedAgainAt = login;
    const bool refreshed = qshell::StartFrameRefresh(m_frame);
    if (m_trace) {
      printf("Quotation: logged in again (login %d) at port %d, %s\n", login, m_link->Server().port,
             refreshed ? "the pages ask their data again" : "no page to ask");
      fflush(stdout);
    }
  }
  if (state == State::Priced && m_pushedAgainAt != login) {
    m_pushedAgainAt = login;
    if (m_trace) {
      qshell::StatusConnections* connections = qshell::GetStatusConnections();
      printf("Quotation: pushes came again on login %d, the status bar shows %s\n", login,
             connections ? platform::GbkToUtf8(connections->StateText().GetString()).c_str() : "nothing");
      fflush(stdout);
    }
  }
}

void CTesselApp::FeedStatusTicker() {
  // the status window's index ticker follows the session's prices
  std::vector<qshell::TickerQuote> quotes;
  for (const qshell::ListedInstrument& instrument : m_link->Instruments())
    quotes.push_back({instrument.codeType, instrument.code, instrument.lastPrice, instrument.amount});
  for (const qshell::ListedInstrument& instrument : m_otherListed)
    quotes.push_back({instrument.codeType, instrument.code, instrument.lastPrice, instrument.amount});
  if (!qshell::FeedStatusTicker(quotes)) return;
  if (CWnd* status = m_frame ? m_frame->GetStatusWindow() : nullptr)
    if (::IsWindow(status->GetSafeHwnd())) status->Invalidate(FALSE);
  const std::string shown = platform::GbkToUtf8(qshell::DescribeStatusTicker().c_str());
  if (m_trace && !m_tickerShown) {
    m_tickerShown = true;
    m_tickerTraced = shown;
    printf("Quotation: status ticker %s\n", shown.c_str());
  } else if (m_trace && shown != m_tickerTraced && !m_otherListed.empty()) {
    // what another class's prices (or the user's new picks) made of it
    m_tickerTraced = shown;
    printf("Quotation: status ticker now %s\n", shown.c_str());
  }
  if (!m_tickerAwaited.empty() && shown.find(m_tickerAwaited) != std::string::npos) {
    m_tickerAwaited.clear();
    if (m_pageCommandsRun && !WaitsForPageAnswer()) ShootWhenRepainted();
  }
}

void CTesselApp::SubscribeTickerPicks() {
  std::vector<CodeInfo> picks;
  for (const CodeInfo& code : qshell::StatusIndexPicks())
    if (commlink::ServingClassOfCodeType(static_cast<uint16_t>(code.type)) != qshell::CQuoteLink::MarketClass)
      picks.push_back(code);
  static const char tickerKey = 0;  // the ticker's place among the subscription's views
  GetPushSubscription().SetViewStocks(&tickerKey, picks);
  if (!picks.empty()) GetPushSubscription().Renew();
}

void CTesselApp::TraceOtherClassLogin(const quotepackets::CommNotifyData& note) {
  if (!m_trace || note.kind != quotepackets::NotifyReady) return;
  int marketClass = 0;
  if (!commlink::GetManager().FindBySession(note.session, &marketClass) ||
      marketClass == qshell::CQuoteLink::MarketClass)
    return;
  qshell::StatusConnections* connections = qshell::GetStatusConnections();
  CString shown = connections ? connections->StateText() : CString("nothing");
  shown.Replace("\r\n", " | ");
  printf("Quotation: the connection of market class %d logged in, the status bar shows %s\n", marketClass,
         platform::GbkToUtf8(shown.GetString()).c_str());
  fflush(stdout);
}

void CTesselApp::StartOtherClassTransfer(int serverKind) {
  // the link's class asks for its own initial data at its login
  const int marketClass = quotepackets::MarketClassOfServerKind(serverKind);
  if (!m_session || !marketClass || marketClass == qshell::CQuoteLink::MarketClass) return;
  // QUOTATION_WIZARD_EARLY: not before the wizard shows the keys typed
  if (HoldsTransfers() && !m_earlyTyped) {
    m_heldTransfers.push_back(serverKind);
    return;
  }
  if (m_trace) {
    printf("Quotation: the session of market class %d (server kind %d) starts its initial transfer\n", marketClass,
           serverKind);
    fflush(stdout);
  }
  // the class's new session has no subscription of pushes: what its part
  // was before is no longer its own (its initial batch's code list is)
  if (m_link) m_link->ForgetPushPart(marketClass);
  m_session->InitTransfer(serverKind);
}

bool CTesselApp::TakeOtherClassAnswer(const quotepackets::CommNotifyData& answer) {
  int marketClass = 0;
  if (answer.kind != quotepackets::NotifyReceive || answer.status != quotepackets::StatusComplete || !answer.data ||
      !commlink::GetManager().FindBySession(answer.session, &marketClass) ||
      marketClass == qshell::CQuoteLink::MarketClass)
    return false;
  // the class's answers are kept in the local store as the gold ones are,
  // so that its pages open without its server
  if (m_link && m_link->KeepInStore(answer) && m_trace && m_storedClasses.insert(marketClass).second) {
    printf("Quotation: the answers of market class %d go to the local store\n", marketClass);
    fflush(stdout);
  }
  const auto* bytes = platform::ResolveAs<uint8_t>(answer.data);
  // a push of the class's instruments prices the ticker's picks among them
  // (the pages take it as well)
  if (bytes && !m_otherListed.empty() && qshell::ApplyPush(bytes, answer.total, m_otherListed)) {
    FeedStatusTicker();
    return false;
  }
  if (!bytes || answer.total < 2 || quotepackets::ReadU16(bytes) != answertype::Initialise) return false;
  // the class's markets go to the stock manager beside the link's, here on
  // the main thread
  int32_t status = qshell::InitStatusWorking;
  qshell::ApplyInitData(bytes, answer.total, answer.done ? answer.done : answer.total, answer.session, &status,
                        nullptr);
  // a server that serves none of its class's markets is told plainly: the
  // pages' requests of that class then have no session to go to
  int own = 0;
  for (CQVBourseInfo* bourse : AllBourseInfo())
    if (bourse->GetStockCount() > 0 &&
        commlink::ServingClassOfCodeType(static_cast<uint16_t>(bourse->type)) == marketClass)
      ++own;
  if (m_trace) {
    if (status != qshell::InitStatusDone)
      printf("Quotation: the initial data of market class %d came, refused\n", marketClass);
    else if (own)
      printf("Quotation: the initial data of market class %d came, applied, %d markets of the class\n", marketClass,
             own);
    else
      printf("Quotation: the initial data of market class %d came, applied, but it holds no market of the class\n",
             marketClass);
    fflush(stdout);
  }
  if (status != qshell::InitStatusDone) return true;
  // the class's instruments, for the ticker: a pick of theirs shows now
  // and is priced by their pushes
  std::vector<qshell::ListedInstrument> listed;
  if (qshell::ParseInstrumentList(bytes, answer.total, listed))
    for (qshell::ListedInstrument& instrument : listed) {
      auto held = std::find_if(m_otherListed.begin(), m_otherListed.end(), [&](const qshell::ListedInstrument& one) {
        return one.codeType == instrument.codeType && one.code == instrument.code;
      });
      if (held == m_otherListed.end()) m_otherListed.push_back(std::move(instrument));
    }
  SubscribeTickerPicks();
  FeedStatusTicker();
  commlink::SetProbeSwitch(true);
  ++m_otherClassData;
  FinishDemonstration();
  return true;
}

int CTesselApp::SendPagesRequest(const void* packet, int length, int flags, int market) {
  if (!m_link) return 0;
  qshell::PagesRequestRoad road;
  road.link = [this](const void* bytes, int size, int how, int to) {
    return m_link->SendRequest(bytes, size, how, to);
  };
  if (m_session) {
    road.classOf = [this](const CodeInfo& code) { return m_session->RouteOf(code, qshell::CQuoteLink::MarketClass); };
    road.session = [this](const void* bytes, int size, int how, int marketClass) {
      return m_session->SendToConnection(bytes, size, how, marketClass);
    };
  }
  road.routed = [this](int marketClass, int out) {
    if (!m_trace || !m_routedClasses.insert(marketClass).second) return;
    if (marketClass == commlink::QuoteSession::StoreRoute)
      printf("Quotation: a page's request of a market class that is down went to the local store\n");
    else
      printf("Quotation: a page's request went to the session of market class %d, %s\n", marketClass,
             out > 0 ? "sent" : "not sent");
    fflush(stdout);
  };
  // a part that subscribes pushes on a class's session replaced that
  // session's subscription: its part of the session's one goes again
  road.replaced = [this](int marketClass) {
    if (m_link && m_session) m_link->ForgetPushPart(m_session->ConnectionClassFor(marketClass));
  };
  return qshell::SendPagesRequest(road, packet, length, flags, market);
}

void CTesselApp::CreateConnectionHolders() {
  // the communication manager's holders of every market class the profile
  // keeps switched on and the site list names servers of; their timers
  // start with the first page's connect
  commlink::CCommDataManager& manager = commlink::GetManager();
  manager.relay = false;
  manager.SetConfigurationFile(static_cast<const char*>(GetIniFileName()));
  const bool startTimers = manager.startTimers;
  manager.startTimers = false;
  commlink::ClassSwitches all;
  all.quotes = all.information = all.futures = all.forex = all.hongKong = all.outer = all.gold = true;
  manager.CreateConfiguredConnections(m_frame ? m_frame->GetSafeHwnd() : nullptr, all);
  manager.startTimers = startTimers;
  // the pages read the answers as they come: the library inflates packed
  // ones, as it does on the link's connection
  for (const auto& [marketClass, holder] : manager.Holders())
    if (holder->connection) holder->connection->info.connectFlags |= InflatedAnswersFlag;
  if (!m_trace || manager.Holders().empty()) return;
  std::string classes;
  for (const auto& [marketClass, holder] : manager.Holders())
    classes +=
        (classes.empty() ? "" : ", ") + std::to_string(marketClass) + (holder->connection ? "" : " (no library)");
  printf("Quotation: the communication manager holds the connections of the market classes %s\n", classes.c_str());
}

bool CTesselApp::ConnectAll() {
  if (m_connectTried || !m_link) return false;
  m_connectTried = true;
  // the holders of the other classes dial their configured servers on
  // their own timers (a connection the user closed too); the gold class is
  // the quote link's
  for (const auto& [marketClass, holder] : commlink::GetManager().Holders()) {
    if (marketClass == qshell::CQuoteLink::MarketClass || !holder->connection) continue;
    holder->userDown = false;
    holder->SetTimer(true);
  }
  if (m_server.empty()) return false;
  qshell::QuoteServer server;
  if (!qshell::ParseServer(m_server, &server)) {
    fprintf(stderr, "Quotation: not a server address: %s\n", m_server.c_str());
  } else if (!m_link->Connect(server, GetIniFileName(), m_frame->GetSafeHwnd())) {
    fprintf(stderr, "Quotation: %s\n", m_link->Error().c_str());
  } else {
    printf("Quotation: connecting to %s:%d\n", server.address.c_str(), server.port);
    if (m_trace) printf("Quotation: the first page connected\n");
  }
  return true;
}

void CTesselApp::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  qshell::StopCloseRequests();
  qshell::CloseModalsWithCancel(nullptr);
  GetWriteDataManager().Stop();
  qshell::COpenPromptThread::Release();
  if (m_sessionFrame) m_sessionFrame->Release();
  qshell::InstallManagerConnections(false);
  qshell::StopUpdateCheck();
  WriteProfileInt("system", "除权设置", qshell::ExRightsOfFlags(GetPublicData()->chartFlags));
  CloseStoreSession();
  if (m_link) m_link->Disconnect();
  m_session.reset();
  // the manager's holders and their library binders go with the link
  commlink::GetManager().Shutdown();
  loginfiles::SetFrame(loginfiles::Frame());
  // the library goes now, while the layer's module table still stands (the
  // application object itself goes after the statics made later than it)
  m_link.reset();
  qshell::ReleaseGlobalObjects();
  qshell::SetTradeArea(nullptr);
  Log("Quotation: closed");
  if (m_trace) printf("Quotation: closed in order\n");
}

BOOL CTesselApp::OnIdle(LONG count) {
  if (count == 0) qshell::ServeModelessDialogs(true);
  if (count == 0 && m_frame) m_frame->GetToolBand()->UpdateButtons();
  return CQVControlApp::OnIdle(count);
}

int CTesselApp::ExitInstance() {
  Shutdown();
  const int code = CQVControlApp::ExitInstance();
  if (m_trace) printf("Quotation: exit %d\n", g_exitCode ? g_exitCode : code);
  fflush(stdout);
  return g_exitCode ? g_exitCode : code;
}
