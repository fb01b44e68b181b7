/*
 * Keeps one separate window that shows a single day of an instrument, its chart on the left and a
 * detail panel on the right. ShowHistoryWindow makes the outer window, whose WM_CREATE makes the
 * inner frame; OpenHistoryDay then builds the two views on its first call, fills them, shows the
 * window and requests the data. Quote notifications reach the frame through OnCommData, which
 * passes them to both views. Day steps start in the outer window and either become key presses for
 * the main window's page or open a copied request with a new date. Closing only hides the window;
 * destroying it saves its placement and clears the shared pointers.
 */
#include "quotation/views/HistoryWindow.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewRight.h"

namespace {
// Null while no window exists. It can outlive the window's handle, so the functions below test the
// handle before they use it.
CHisMainWnd* g_pHisMainWnd = nullptr;
// A function's own static: the tool dialogs install the dialog while the
// program's objects are constructed, maybe before this file's globals.
std::function<bool(CWnd*, time_t&)>& DateDialog() {
  static std::function<bool(CWnd*, time_t&)> dialog;
  return dialog;
}
constexpr UINT FirstPaneId = 0xE900;
constexpr int DaySeconds = 86400;
constexpr UINT ProgramIcon = 10111;
constexpr UINT ContextHelpCommand = 57669;
constexpr UINT HelpCommand = 57670;
constexpr int NumpadPlus = 107;

// Noon of a YYYYMMDD day, local time: a day's step never crosses a
// daylight-saving edge into the wrong day.
time_t DayTime(int32_t date) {
  // For example 20240315 gives year 124, month 2 and day 15, as tm counts years from 1900 and
  // months from 0. The -1 lets mktime find out itself whether daylight saving applies.
  struct tm when = {};
  when.tm_year = date / 10000 - 1900;
  when.tm_mon = date / 100 % 100 - 1;
  when.tm_mday = date % 100;
  when.tm_hour = 12;
  when.tm_isdst = -1;
  return mktime(&when);
}

// The reverse of DayTime: the local calendar day of a time, with its hour dropped.
int32_t PackedDay(time_t value) {
  struct tm when = {};
  localtime_r(&value, &when);
  return (when.tm_year + 1900) * 10000 + (when.tm_mon + 1) * 100 + when.tm_mday;
}

// Null without an application object; the name itself may be null or empty, so callers test for
// both.
const char* ProfileFile() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszProfileName : nullptr;
}

// Needs a live window handle, which is why WM_DESTROY calls it before anything is taken down.
void SavePlacement(CWnd* window) {
  const char* file = ProfileFile();
  if (!file || !*file || !window->GetSafeHwnd()) return;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (window->GetWindowPlacement(&placement))
    siteconfig::WriteIniBinary(history::PlacementSection, history::PlacementKey, &placement, sizeof placement, file);
}

// False means nothing usable was stored, and ShowHistoryWindow then takes the first size, centred.
bool RestorePlacement(CWnd* window) {
  const char* file = ProfileFile();
  if (!file || !*file) return false;
  WINDOWPLACEMENT placement = {};
  // the count of letters read: the record is written two letters a byte
  if (siteconfig::ReadIniBinary(history::PlacementSection, history::PlacementKey, &placement, sizeof placement, file) <
      static_cast<int>(sizeof placement))
    return false;
  // A stored rectangle without width or height would give a window nobody can see, so it counts as
  // not stored.
  const CRect normal(placement.rcNormalPosition);
  if (normal.Width() <= 0 || normal.Height() <= 0) return false;
  // Set again because the record read has overwritten it, and SetWindowPlacement needs the right
  // length.
  placement.length = sizeof placement;
  // the window is made hidden: the next day shows it
  placement.showCmd = SW_HIDE;
  return window->SetWindowPlacement(&placement) != FALSE;
}

// The page frame that gets the chart keys of the day steps: the main
// window's active page frame, never the history frame itself.
CQVChildFrame* MainPageFrame(CHisFrameWnd* history) {
  auto* frame = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(nullptr));
  // Null both when no page frame is active and when the history frame is the active one; callers
  // then treat it as no page.
  return frame == history ? nullptr : frame;
}
}  // namespace

namespace history {
void SetDateDialog(std::function<bool(CWnd* parent, time_t& day)> dialog) { DateDialog() = std::move(dialog); }
// The first test keeps an empty function from being called, which would throw. False also stands
// for a dialog that returned false.
bool RunDateDialog(CWnd* parent, time_t& day) { return DateDialog() && DateDialog()(parent, day); }
}  // namespace history

int32_t ShiftPackedDay(int32_t date, int days) {
  // Counts calendar days, weekends included: 20240301 with -1 goes from noon of March 1 back 86400
  // seconds to noon of February 29, so 20240229. On a day when the clocks change, noon lands on 11
  // or 13 o'clock, still the right day.
  return PackedDay(DayTime(date) + static_cast<time_t>(days) * DaySeconds);
}

// ---- the window

CHisFrameWnd* ShowHistoryWindow(BOOL create) {
  if (g_pHisMainWnd && !::IsWindow(g_pHisMainWnd->GetSafeHwnd())) g_pHisMainWnd = nullptr;
  if (!g_pHisMainWnd && create) {
    // The window gets the address of the global pointer so that PostNcDestroy can clear it.
    auto* window = new CHisMainWnd(&g_pHisMainWnd);
    // a frame that fails to be made deletes itself
    if (!window->LoadFrame(history::FrameResource, history::WindowStyle, AfxGetMainWnd(), nullptr)) return nullptr;
    g_pHisMainWnd = window;
    if (!RestorePlacement(window)) {
      window->MoveWindow(0, 0, history::FirstWidth, history::FirstHeight, FALSE);
      window->CenterWindow(CWnd::GetDesktopWindow());
    }
  }
  // Null too when the outer window exists but its inner frame could not be made.
  return g_pHisMainWnd ? g_pHisMainWnd->m_pHisFrame : nullptr;
}

CHisMainWnd* GetHistoryMainWindow() {
  if (g_pHisMainWnd && !::IsWindow(g_pHisMainWnd->GetSafeHwnd())) g_pHisMainWnd = nullptr;
  return g_pHisMainWnd;
}

// The views and the last request stay in place behind the hidden window.
void HideHistoryWindow() {
  if (CHisMainWnd* window = GetHistoryMainWindow())
    if (window->IsWindowVisible()) window->ShowWindow(SW_HIDE);
}

void DestroyHistoryWindow() {
  // DestroyWindow ends in PostNcDestroy, which deletes the object, so the local pointer must not
  // be used after it.
  if (CHisMainWnd* window = GetHistoryMainWindow()) window->DestroyWindow();
  g_pHisMainWnd = nullptr;
}

CHisMainWnd::CHisMainWnd(CHisMainWnd** holder) : m_ppHolder(holder) {}

CHisMainWnd::~CHisMainWnd() = default;

BOOL CHisMainWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle |= WS_EX_CONTEXTHELP;
  return CMDIFrameWnd::PreCreateWindow(cs);
}

LRESULT CHisMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class goes first because it makes the MDI client window that the inner frame
      // needs as its parent.
      const LRESULT made = CMDIFrameWnd::WindowProc(message, wParam, lParam);
      if (made == -1) return -1;
      if (CWinApp* app = AfxGetApp())
        if (HICON icon = app->LoadIcon(ProgramIcon)) {
          // 1 sets the large icon, 0 the small one.
          SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(icon));
          SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(icon));
        }
      auto* frame = new CHisFrameWnd;
      // a frame that fails deletes itself
      if (frame->LoadFrame(history::FrameResource, history::FrameStyle, this, nullptr)) {
        // Stays null if the frame fails; the outer window lives on and the day commands then do
        // nothing.
        m_pHisFrame = frame;
        frame->MDIMaximize();
        frame->ShowWindow(SW_SHOWMAXIMIZED);
      }
      return made;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case history::PreviousDayCommand:
          StepDay(false);
          return 0;
        case history::NextDayCommand:
          StepDay(true);
          return 0;
        case history::ChooseDayCommand: {
          // The page is only tested: the date dialog opens just while the main window's active
          // page frame has a current page.
          CQVChildFrame* page = MainPageFrame(m_pHisFrame);
          if (page && page->GetActiveCutPage()) ShiftHistoryDay(0);
          return 0;
        }
        // Swallowed here, so the base frame does not start its own help mode.
        case ContextHelpCommand:
          return 0;
        default:
          break;
      }
      break;
    case WM_NCLBUTTONDOWN:
      // The close button acts on the press of the mouse; other hits on the window's border and
      // title go on to the base class.
      if (wParam == HTCLOSE) {
        ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    case WM_CLOSE:
      // one window for the program: closing it only hides it
      ShowWindow(SW_HIDE);
      return 0;
    case WM_HELP:
      if (m_pHisFrame && m_pHisFrame->GetSafeHwnd()) m_pHisFrame->SendMessage(WM_COMMAND, HelpCommand);
      return TRUE;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_DESTROY:
      // The order matters: the placement is read while the handle is valid, then the inner frame
      // is destroyed, and its pointer is cleared before the base class runs.
      SavePlacement(this);
      if (m_pHisFrame && m_pHisFrame->GetSafeHwnd()) m_pHisFrame->DestroyWindow();
      m_pHisFrame = nullptr;
      break;
    default:
      break;
  }
  return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

// The last call on the object, which was made with new and deletes itself here. Both pointers are
// compared first, so one that already names another window is left alone.
void CHisMainWnd::PostNcDestroy() {
  if (m_ppHolder && *m_ppHolder == this) *m_ppHolder = nullptr;
  if (g_pHisMainWnd == this) g_pHisMainWnd = nullptr;
  delete this;
}

// With a cursor step and a page in the main window, the step is played as keys on that page: an
// arrow with the negated step as its lParam (3 becomes -3), then Return. Otherwise the date moves
// by one calendar day.
void CHisMainWnd::StepDay(bool next) {
  CHisFrameWnd* frame = m_pHisFrame;
  if (!frame) return;
  CQVChildFrame* main = MainPageFrame(frame);
  CWnd* page = main ? main->GetActiveCutPage() : nullptr;
  if (page && frame->CursorStep() != 0) {
    page->SendMessage(WM_KEYDOWN, next ? VK_RIGHT : VK_LEFT, static_cast<LPARAM>(-frame->CursorStep()));
    page->SendMessage(WM_CHAR, VK_RETURN, 0);
  } else {
    ShiftHistoryDay(next ? 1 : -1);
  }
  // Takes the keyboard back, so the next Page Up or Page Down lands in this window again.
  if (GetSafeHwnd()) SetFocus();
}

// Direction 0 asks for a date; for other values only the sign counts, so 5 also moves one day.
// Nothing happens before a first request exists.
void CHisMainWnd::ShiftHistoryDay(int direction) {
  CHisFrameWnd* frame = m_pHisFrame;
  HistoryRequest* request = frame ? frame->MutableRequest() : nullptr;
  if (!request) return;
  int32_t day = request->date;
  if (direction == 0) {
    if (!DateDialog()) return;
    time_t chosen = DayTime(day);
    if (!DateDialog()(this, chosen)) return;
    const int32_t picked = PackedDay(chosen);
    // Choosing the day already shown does not load it again.
    if (picked == day) return;
    day = picked;
  } else {
    day = ShiftPackedDay(day, direction > 0 ? 1 : -1);
  }
  // Must be a copy: OpenHistoryDay replaces its stored request and goes on reading the one it was
  // given, which would be freed if it were the stored one.
  HistoryRequest next = *request;
  next.date = day;
  // Without a step pointer OpenHistoryDay sets the cursor step to 0, so later steps go by calendar
  // day and no longer through the main page's keys.
  next.cursorStep = nullptr;
  frame->OpenHistoryDay(history::RequestCode, &next);
}

// ---- the frame

IMPLEMENT_DYNCREATE(CHisFrameWnd, CQVChildFrame)

CHisFrameWnd::CHisFrameWnd() = default;

CHisFrameWnd::~CHisFrameWnd() = default;

BOOL CHisFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The frame is kept maximised inside the outer window, which has the title and the buttons the
  // user works with.
  cs.style &= ~(WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  return CQVChildFrame::PreCreateWindow(cs);
}

// Returns at once when the splitter is there. A failure leaves no splitter and no view pointers
// behind, so the next opening can try again from the start.
bool CHisFrameWnd::MakeSplitter() {
  if (m_pSplitter && ::IsWindow(m_pSplitter->GetSafeHwnd())) return true;
  auto bars = std::make_unique<CQVSplitterWnd>();
  bars->SetBarStyle(splitter::PageGrid, &splitter::SplitterColour());
  if (!bars->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, FirstPaneId)) return false;
  // the day's chart is the chart page's view once built, a page view until then
  CRuntimeClass* dayClass = GetViewClass("CViewQuote");
  // CViewCutPage stands in when the class is unknown or of another family, as the cast below needs
  // that base.
  if (!dayClass || !dayClass->IsDerivedFrom(RUNTIME_CLASS(CViewCutPage))) dayClass = RUNTIME_CLASS(CViewCutPage);
  if (!bars->CreateView(0, 0, dayClass, CSize(100, 100), nullptr) ||
      !bars->CreateView(0, 1, RUNTIME_CLASS(CViewRight), CSize(100, 100), nullptr)) {
    // Destroys a pane already made along with the splitter; the unique pointer then frees the
    // splitter object.
    bars->DestroyWindow();
    return false;
  }
  m_pDayView = dynamic_cast<CViewCutPage*>(bars->GetPane(0, 0));
  m_pDetailView = dynamic_cast<CViewRight*>(bars->GetPane(0, 1));
  if (!m_pDayView || !m_pDetailView) {
    m_pDayView = nullptr;
    m_pDetailView = nullptr;
    bars->DestroyWindow();
    return false;
  }
  m_pSplitter = std::move(bars);
  RegisterPageFrame(this, &m_state);
  m_state.pages = {m_pDayView};
  m_state.frameView = m_pDayView;
  // The view keeps using this frame's own list, so WM_DESTROY takes the list away again before the
  // frame goes.
  m_pDayView->SetPageArray(&m_state.pages);
  // New views need the detail panel's one-time setup in OpenHistoryDay.
  m_bDetailMade = false;
  return true;
}

// Serves the first opening and each later day alike. It returns 0 on failure and on success, so
// the result tells a caller nothing.
int CHisFrameWnd::OpenHistoryDay(int, const HistoryRequest* request) {
  if (!request || !GetSafeHwnd()) return 0;
  if (!MakeSplitter()) return 0;
  m_pRequest = std::make_unique<HistoryRequest>(*request);
  m_nCursorStep = request->cursorStep ? *request->cursorStep : 0;

  DisplayRequest shown;
  shown.kind = history::DayKind;
  shown.flags = history::DayFlags;
  if (request->stock) shown.code = request->stock->codeInfo;

  // the day's chart: a view of sub-kind 2 leaves the history window shown
  CViewCutPage* day = m_pDayView;
  day->pageSubKind = 2;
  day->SetViewMode(2);
  day->displayRequest = shown;
  // ShowRequest gets its own copy through a non-const pointer, which keeps `shown` unchanged for
  // the detail panel below.
  DisplayRequest asked = shown;
  if (!day->frame) day->frame = this;
  day->ShowRequest(&asked, true, true, 0, true);
  day->LayoutPanes(CRect());
  // Looked up only after the request is shown and laid out; a pane of another type gets no day.
  if (auto* trend = dynamic_cast<CCutStockTrend*>(day->activePane)) {
    // the pane asks for the day its history record names
    trend->AddStyle(history::DayPaneStyle);
    uint8_t record[history::DayRecordSize] = {};
    // The date fills the first four bytes and the rest of the record stays zero.
    memcpy(record, &request->date, sizeof request->date);
    trend->SetDayHead(record);
  }

  // the detail panel: its one page tab, its objects in the history styles
  CViewRight* detail = m_pDetailView;
  detail->displayRequest = shown;
  if (!m_bDetailMade) {
    detail->pageSubKind = 2;
    detail->SetViewMode(2);
    detail->OnInitialUpdate();
    detail->MakeTabWindows({history::DetailTab});
    m_bDetailMade = true;
  }
  // A tab chosen earlier is kept as long as the strip still has it; otherwise the detail tab is
  // chosen.
  if (std::find(detail->StripTabs().begin(), detail->StripTabs().end(), detail->CurrentTab()) ==
      detail->StripTabs().end())
    detail->ChooseTab(history::DetailTab);
  if (request->stock) detail->ShowManagerFor(request->stock, history::DetailPanelKind);
  for (CQVBase* object : detail->objects) object->AddStyle(history::DetailObjectStyle);

  day->LinkPages(detail);
  m_state.SetCurrentCutPage(day, false);

  LayoutSplitter();
  CWnd* window = GetParentFrame();
  if (window && window->GetSafeHwnd()) {
    // A visible maximised window is left alone, since SW_SHOWNORMAL would shrink it to its normal
    // size; hidden or minimised ones are brought up.
    if (!window->IsWindowVisible() || !window->IsZoomed()) window->ShowWindow(SW_SHOWNORMAL);
    window->SetFocus();
  }
  const time_t when = DayTime(request->date);
  struct tm parts = {};
  localtime_r(&when, &parts);
  // tm_wday counts from 0 for Sunday and the weekday text from 1: 20240315, a Friday, has 5 and
  // asks for 6, after "2024/03/15".
  m_strTitle.Format("%04d/%02d/%02d %s", request->date / 10000, request->date / 100 % 100, request->date % 100,
                    static_cast<const char*>(GetWeekdayText(parts.tm_wday + 1)));
  SetWindowText(m_strTitle);
  if (window && window->GetSafeHwnd()) window->SetWindowText(m_strTitle);
  m_bDayShown = false;
  if (getenv("QUOTATION_TRACE")) {
    CRect detail;
    m_pDetailView->GetWindowRect(&detail);
    printf("Quotation: the history window opened on %s: %s beside %s %d wide\n", static_cast<const char*>(m_strTitle),
           m_pDayView->GetRuntimeClass()->m_lpszClassName, m_pDetailView->GetRuntimeClass()->m_lpszClassName,
           detail.Width());
    fflush(stdout);
  }
  // Comes last, because OnCommData drops answers while the frame is not visible and the views must
  // already hold the new day.
  RefreshDay();
  return 0;
}

void CHisFrameWnd::RefreshDay() {
  if (!m_pDayView) return;
  // the panes of the two views send their own requests
  m_pDayView->PrepareData();
  if (m_pDayView->activePane) m_pDayView->activePane->RequestData();
  if (m_pDetailView)
    if (CCutBase* manager = m_pDetailView->GetRightManager()) manager->RequestData();
}

LRESULT CHisFrameWnd::OnCommData(WPARAM, LPARAM lParam) {
  // Answers that arrive while hidden are lost, which does no lasting harm: each opening requests
  // its data anew.
  if (!IsWindowVisible()) return 0;
  const UINT message = RegisteredMessage(MessageId::CommData);
  if (m_pDayView && m_pDayView->GetSafeHwnd()) m_pDayView->SendMessage(message, 0, lParam);
  if (m_pDetailView && m_pDetailView->GetSafeHwnd()) m_pDetailView->SendMessage(message, 0, lParam);
  // the first points of the day's trend are told to the program
  auto* trend = m_pDayView ? dynamic_cast<CCutStockTrend*>(m_pDayView->activePane) : nullptr;
  // An answer without points leaves the flag down, so the message goes out once per opening, with
  // the first real points.
  if (trend && trend->m_nCount > 0 && !m_bDayShown) {
    m_bDayShown = true;
    CString shown;
    shown.Format("the history window shows %s of %s: trend pane, %d points, its volumes in lots of %d",
                 static_cast<const char*>(m_strTitle), trend->m_pStock ? trend->m_pStock->GetCode().GetString() : "",
                 trend->m_nCount, trend->m_nVolumeUnit);
    if (getenv("QUOTATION_TRACE")) {
      printf("Quotation: %s\n", shown.GetString());
      fflush(stdout);
    }
    qshell::NotifyPaneData(shown.GetString());
  }
  return 0;
}

void CHisFrameWnd::LayoutSplitter() {
  // WM_SIZE can arrive before the first opening has built the splitter.
  if (!m_pSplitter || !m_pDayView || !::IsWindow(m_pSplitter->GetSafeHwnd())) return;
  CRect client;
  GetClientRect(&client);
  m_pSplitter->MoveWindow(&client, FALSE);
  const int rows = std::max(1, m_pSplitter->GetRowCount());
  for (int row = 0; row < rows; ++row) m_pSplitter->SetRowInfo(row, client.Height() / rows, 0);
  // The chart takes what the fixed detail column leaves, and 0 when the client area is narrower
  // than that column.
  m_pSplitter->SetColumnInfo(0, std::max<int>(0, client.Width() - history::DetailWidth), 0);
  for (int col = 1; col < m_pSplitter->GetColumnCount(); ++col)
    m_pSplitter->SetColumnInfo(col, history::DetailWidth, 0);
  // The calls above only store sizes; this one moves the panes.
  m_pSplitter->RecalcLayout();
}

void CHisFrameWnd::OnFrameKeyDown(UINT key, LPARAM lParam) {
  auto* window = dynamic_cast<CHisMainWnd*>(GetParentFrame());
  switch (key) {
    case VK_ESCAPE:
      // The current page decides what Escape does; the window is hidden from here only when there
      // is no page.
      if (m_state.currentPage && m_state.currentPage->GetSafeHwnd()) {
        m_state.currentPage->HandleKeyDown(key, 1, 0);
      } else if (window) {
        window->ShowWindow(SW_HIDE);
      }
      return;
    case VK_PRIOR:
      // Sent as a command, so the key and the menu command share the same path through StepDay.
      if (window) window->SendMessage(WM_COMMAND, history::PreviousDayCommand);
      return;
    case VK_NEXT:
      if (window) window->SendMessage(WM_COMMAND, history::NextDayCommand);
      return;
    default:
      break;
  }
  // The high bit of the key state is set while the key is down.
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (m_pDetailView && m_pDetailView->GetSafeHwnd() &&
      (((key == VK_UP || key == VK_DOWN) && ctrl) || key == NumpadPlus)) {
    m_pDetailView->SendMessage(WM_KEYDOWN, key, lParam);
    return;
  }
  // Names the base class outright; sending the message again would come straight back to this
  // method.
  CQVChildFrame::WindowProc(WM_KEYDOWN, key, lParam);
}

LRESULT CHisFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // the main frame hands the frame every quote notification (the
      // answers to the day's requests), which OnCommData takes while shown
      const LRESULT result = CQVChildFrame::WindowProc(message, wParam, lParam);
      // Registered only once the window really exists; WM_DESTROY removes it again.
      if (result != -1) qshell::AddCommDataReceiver(m_hWnd);
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CQVChildFrame::WindowProc(message, wParam, lParam);
      // After the base class, so that the splitter is fitted to the new client size.
      LayoutSplitter();
      return result;
    }
    case WM_KEYDOWN:
      OnFrameKeyDown(static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel goes to the chart, even with the pointer over the detail panel.
      if (m_pDayView && m_pDayView->GetSafeHwnd()) return m_pDayView->SendMessage(message, wParam, lParam);
      break;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_CLOSE:
      // the window is hidden, not closed
      if (CWnd* window = GetParentFrame()) window->ShowWindow(SW_HIDE);
      return 0;
    // lParam names the child being activated and wParam the one losing activation. Calling
    // CMDIChildWnd directly skips what CQVChildFrame would do here.
    case WM_MDIACTIVATE:
      // the history frame never becomes the program's active page frame
      CMDIChildWnd::OnMDIActivate(reinterpret_cast<HWND>(lParam) == m_hWnd, CWnd::FromHandle(HWND(lParam)),
                                  CWnd::FromHandle(HWND(wParam)));
      return 0;
    // A parent gets this message before its children are destroyed, so the views can still be
    // unlinked from each other and from the page list held in this frame.
    case WM_DESTROY:
      qshell::RemoveCommDataReceiver(m_hWnd);
      UnregisterPageFrame(this);
      if (m_pDayView) m_pDayView->LinkPages(nullptr);
      if (m_pDetailView) m_pDetailView->LinkPages(nullptr);
      m_state.pages.clear();
      m_state.currentPage = nullptr;
      if (m_pDayView) m_pDayView->SetPageArray(nullptr);
      break;
    default:
      break;
  }
  return CQVChildFrame::WindowProc(message, wParam, lParam);
}

void CHisFrameWnd::PostNcDestroy() {
  if (auto* window = GetHistoryMainWindow())
    if (window->m_pHisFrame == this) window->m_pHisFrame = nullptr;
  m_pDayView = nullptr;
  m_pDetailView = nullptr;
  // Last, since the base frame's version may delete this object; no member may be touched after
  // it.
  CQVChildFrame::PostNcDestroy();
}
