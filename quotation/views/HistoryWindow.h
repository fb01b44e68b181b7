#pragma once
// The history day window: the market of one past day of an instrument in a
// window of its own beside the main frame. CHisMainWnd is a small MDI frame
// (one for the program, hidden rather than closed) that holds one maximised
// page frame, CHisFrameWnd, split into the day's chart (a chart page view)
// on the left and the detail panel (a right-hand view, 200 pixels) on the
// right. The frame keeps a copy of the day's request and the chart's cursor
// step; the window takes the day as its caption ("%04d/%02d/%02d %s" with
// the weekday) and steps to the previous or next day, or to a date the
// installed date dialog gives. Its placement is kept in the profile
// (section and key "CHisMainWnd"). Main thread only.
#include <afxwin.h>
#include <stdint.h>
#include <time.h>

#include <functional>
#include <memory>

#include "quotation/shell/ChildFrame.h"
#include "quotation/views/PageFrame.h"

class CQVSplitterWnd;
class CViewCutPage;
class CViewRight;
class StockUserInfo;

namespace history {
constexpr int32_t RequestCode = 40003;
// The window's frame resource (menu and accelerators) and its commands.
constexpr UINT FrameResource = 10084;
constexpr UINT PreviousDayCommand = 10085, NextDayCommand = 10086, ChooseDayCommand = 33409;
// The window's style and the frame's.
constexpr DWORD WindowStyle = 0xC88000, FrameStyle = 0xCF8000;
// The width of the detail panel; the day's chart takes the rest.
constexpr int DetailWidth = 200;
// The size of a first window (centred) without a saved placement.
constexpr int FirstWidth = 600, FirstHeight = 500;
constexpr const char* PlacementSection = "CHisMainWnd";
constexpr const char* PlacementKey = "CHisMainWnd";
// The styles the day's panes take in the window.
constexpr uint32_t DayPaneStyle = 0x800000, DetailObjectStyle = 0x804000;
// The day's trend pane takes a history record of this size that starts
// with the day.
constexpr int DayRecordSize = 176;
// The display the day's chart shows, and the detail tab the panel keeps.
constexpr int32_t DayKind = 96;
constexpr uint32_t DayFlags = 0x20030;
constexpr int DetailTab = 40000, DetailPanelKind = 3;
// The date dialog the tool dialogs install: a day as a C library time
// value, changed in place; false when it is cancelled. None: the date
// command changes nothing.
void SetDateDialog(std::function<bool(CWnd* parent, time_t& day)> dialog);
// Runs the installed date dialog on `day`; false when it is cancelled or
// none is installed.
bool RunDateDialog(CWnd* parent, time_t& day);
}  // namespace history

// The request of a day: its code (40003), the day as YYYYMMDD, a value
// copied along, the chart's cursor step (may be null) and the instrument
// (may be null); the rest is copied along.
struct HistoryRequest {
  int32_t code = history::RequestCode;
  int32_t date = 0;
  int32_t value = 0;
  int32_t* cursorStep = nullptr;
  StockUserInfo* stock = nullptr;
  int32_t rest[3] = {0, 0, 0};
};

// A YYYYMMDD day moved by `days` (the calendar's days).
int32_t ShiftPackedDay(int32_t date, int days);

class CHisFrameWnd : public CQVChildFrame {
  DECLARE_DYNCREATE(CHisFrameWnd)
 public:
  CHisFrameWnd();
  ~CHisFrameWnd() override;

  // Shows the day of the request in the frame and its window (none: 0,
  // nothing changes); 0. The code is not read.
  int OpenHistoryDay(int code, const HistoryRequest* request);
  // The frame's copy of the last request; null before the first.
  const HistoryRequest* Request() const { return m_pRequest.get(); }
  HistoryRequest* MutableRequest() { return m_pRequest.get(); }
  int CursorStep() const { return m_nCursorStep; }
  const CString& Title() const { return m_strTitle; }
  // The day's requests leave again (the day's chart and the panel).
  void RefreshDay();
  void RefreshData() override { RefreshDay(); }
  // An answer reaches the two views while the frame is visible.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // The splitter over the client area: the detail column 200 pixels wide.
  virtual void LayoutSplitter();

  CQVSplitterWnd* Splitter() const { return m_pSplitter.get(); }
  CViewCutPage* DayView() const { return m_pDayView; }
  CViewRight* DetailView() const { return m_pDetailView; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  bool MakeSplitter();
  void OnFrameKeyDown(UINT key, LPARAM lParam);

  std::unique_ptr<CQVSplitterWnd> m_pSplitter;
  CViewCutPage* m_pDayView = nullptr;
  CViewRight* m_pDetailView = nullptr;
  int m_nCursorStep = 0;
  std::unique_ptr<HistoryRequest> m_pRequest;
  CString m_strTitle;
  CPageFrameState m_state;
  bool m_bDetailMade = false;
  bool m_bDayShown = false;
};

class CHisMainWnd : public CMDIFrameWnd {
 public:
  // `holder` is the program's pointer to its window, cleared when the
  // window goes.
  explicit CHisMainWnd(CHisMainWnd** holder);
  ~CHisMainWnd() override;

  CHisFrameWnd* m_pHisFrame = nullptr;
  // -1 the previous day, +1 the next day, 0 a date from the date dialog
  // (nothing unless it gives another day).
  void ShiftHistoryDay(int direction);
  // 10085 and 10086: with a cursor step the main window's current page
  // moves its cursor (Left or Right by the step, then Enter), otherwise
  // the day steps.
  void StepDay(bool next);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CHisMainWnd** m_ppHolder;
};

// With `create` the window is made when there is none (hidden, at its saved
// placement or 600 x 500 in the middle of the screen); its frame, or null
// when there is no window.
CHisFrameWnd* ShowHistoryWindow(BOOL create);
// The window itself; null when there is none.
CHisMainWnd* GetHistoryMainWindow();
// Hides the window when it is visible.
void HideHistoryWindow();
// Destroys the window (its placement saved).
void DestroyHistoryWindow();
