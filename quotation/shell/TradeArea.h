#pragma once
// The trading area of the main frame: the docked bar ("Trade Form Bar",
// id 4104, at the bottom) into which the trading client's window is put
// when the client, started with the main frame's window, reports itself
// by WM_COPYDATA ("%d %d": its window and a code). Codes: 9997 embeds the
// window (made a child of the bar, shown, watched every 5000 ms on the
// frame's timer), 9995 shows the area, 9994 keeps it embedded but hidden,
// 9992 and 9993 disable and enable the main frame around the client's
// modal states; every code sets the embedded and shown state its row
// gives. Showing needs a running client of "TradeExeName"; without one the
// client is started instead. The watch hides the area once the embedded
// window is gone. Main thread only.
#include <afxwin.h>

#include <functional>

#include "quotation/controls/bars/CoolBar.h"

class CMainFrame;

namespace qshell {

namespace tradecode {
constexpr int Embed = 9997;
constexpr int Show = 9995;
constexpr int EmbeddedHidden = 9994;
constexpr int DisableFrame = 9992;
constexpr int EnableFrame = 9993;
}  // namespace tradecode

// The text of a client's message: exactly `size` bytes, the window before
// the first blank and the code after it (both decimal; without a blank the
// window is 0 and the code the whole text).
struct TradeMessage {
  intptr_t window = 0;
  int code = 0;
};
TradeMessage ParseTradeMessage(const void* data, size_t size);

// The first of this user's processes whose program file name is `name`
// regardless of case ("X.exe" also names the file "X"); -1 when none (or
// without a name).
int FindProcessByName(const CString& name);

constexpr const char* BarStateSection = "工具条";
constexpr const char* TradeAreaStyleKey = "交易区";
constexpr const char* TradeAreaPlaceKey = "交易区-pos";
constexpr const char* TradeAreaFloatKey = "交易区-FLOAT";
constexpr DWORD ShownBarStyle = 0x50000000;

class CTradeArea {
 public:
  explicit CTradeArea(CMainFrame* frame) : frame_(frame) {}
  // The bar, docked at the bottom of the frame and hidden; false when it
  // cannot be made.
  bool Create();
  // WM_COPYDATA of the main frame: 0 for no text, else 1.
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  // Shows or hides the bar: showing needs a running trading client (else
  // the embedded state is cleared, the client is started and 0 returned);
  // 1 when the bar's visibility was set.
  int ShowTradeArea(bool show);
  // A state change: the bar's visibility unless it is so already.
  void SetTradeAreaShown(bool show);
  bool IsTradeAreaVisible() const;
  // One tick of the watch: once the embedded window is gone the watch
  // stops, the area is hidden and no longer embedded.
  void WatchTick();

  // The bar's state in the application profile (section "工具条"): its
  // bar style in "交易区", while shown with 0x50000000 added,
  // its screen rectangle in "交易区-pos" (16 bytes) and whether it floats in
  // "交易区-FLOAT". Written at exit; read by Create, which takes the size
  // of a stored rectangle and floats the bar at its corner when it floated.
  void SaveState(CWinApp* app) const;
  bool Floating() const { return bar_.GetSafeHwnd() && bar_.IsFloating(); }

  bool Embedded() const { return embedded_; }
  HWND EmbeddedWindow() const { return window_; }
  CCoolBar& Bar() { return bar_; }

  // The program's: the trading client's program file name ("TradeExeName"
  // of iconfig.ini) and its start (the page frames' trading command).
  std::function<CString()> tradeExeName;
  std::function<void()> startClient;
  // Told once a client's window is in the bar.
  std::function<void()> embedded;

 private:
  CMainFrame* frame_;
  CCoolBar bar_;
  bool embedded_ = false;
  HWND window_ = nullptr;
};

// Starts the trading client as the page frames' trading command does, with
// the services of `frame` (null: the active page frame's; nothing without
// one); its result.
int StartTradingClientFor(CWnd* frame);

// The program's trading area (null until the program makes one).
CTradeArea* GetTradeArea();
void SetTradeArea(CTradeArea* area);

}  // namespace qshell
