#pragma once
// The history day window: the market of one past day of an instrument in a
// window of its own beside the main frame, one for the program, hidden
// rather than closed.
//
// Stands in until the window is built: it keeps a copy of the day's request
// (and the chart's cursor step the request points to), takes the day as its
// caption ("%04d/%02d/%02d %s" with the weekday) and says in its client area
// that the day's chart and detail panel are not built yet. Main thread only.
#include <afxwin.h>

#include <stdint.h>

class StockUserInfo;

namespace history {
constexpr int32_t RequestCode = 40003;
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

class CHisFrameWnd : public CWnd {
 public:
  // Shows the day of the request (none: 0, nothing changes); 0.
  int OpenHistoryDay(int code, const HistoryRequest* request);
  // The frame's copy of the last request; null before the first.
  const HistoryRequest* Request() const { return hasRequest_ ? &request_ : nullptr; }
  int CursorStep() const { return cursorStep_; }
  // The note the window shows in place of the day's chart.
  static const char* const NotBuiltNote;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  HistoryRequest request_;
  bool hasRequest_ = false;
  int cursorStep_ = 0;
};

// With `create` the window is made when there is none (600 x 500, hidden);
// its frame, or null when there is no window.
CHisFrameWnd* ShowHistoryWindow(BOOL create);
// Hides the window when it is visible.
void HideHistoryWindow();
// Destroys the window.
void DestroyHistoryWindow();
