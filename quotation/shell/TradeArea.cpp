#include "quotation/shell/TradeArea.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "quotation/foundation/helpers/ProcessManager.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

namespace {
CTradeArea* g_area = nullptr;

struct CodeState {
  bool embedded;
  bool shown;
};

CodeState StateOfCode(int code) {
  switch (code) {
    case tradecode::Show:
      return {true, true};
    case tradecode::EmbeddedHidden:
      return {true, false};
    default:
      return {false, false};
  }
}

// The layer's IsWindow knows only this program's windows; a window of
// another program (the trading client's) answers through the link between
// the programs, and a handle that names no window there fails as a local
// one does.
bool WindowAlive(HWND window) {
  if (::IsWindow(window)) return true;
  ::SetLastError(0);
  ::SendMessage(window, WM_NULL, 0, 0);
  return ::GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
}
}  // namespace

CTradeArea* GetTradeArea() { return g_area; }
void SetTradeArea(CTradeArea* area) { g_area = area; }

TradeMessage ParseTradeMessage(const void* data, size_t size) {
  TradeMessage message;
  if (!data || size == 0) return message;
  const std::string text(static_cast<const char*>(data), size);
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    message.code = atoi(text.c_str());
  } else {
    message.window = static_cast<intptr_t>(strtoll(text.substr(0, blank).c_str(), nullptr, 10));
    message.code = atoi(text.c_str() + blank + 1);
  }
  return message;
}

int FindProcessByName(const CString& name) {
  ProcessManager manager;
  if (name.IsEmpty() || !manager.InitPSAPI()) return -1;
  const DWORD found = manager.FindProcessByName(name);
  return found ? static_cast<int>(found) : -1;
}

bool CTradeArea::Create() {
  if (!frame_ || !frame_->GetSafeHwnd()) return false;
  frame_->EnableDocking(CBRS_ALIGN_BOTTOM);
  if (!bar_.Create(CoolBarTitle, frame_, CSize(200, 200), TRUE, CoolBarId, WS_CHILD | CBRS_BOTTOM)) return false;
  bar_.EnableDocking(CBRS_ALIGN_BOTTOM);
  frame_->DockControlBar(&bar_, AFX_IDW_DOCKBAR_BOTTOM);
  frame_->SubclassDockBars();
  // hidden until the client reports itself or the user asks for it
  ShowTradeArea(false);
  return true;
}

bool CTradeArea::IsTradeAreaVisible() const { return bar_.GetSafeHwnd() && (bar_.GetStyle() & WS_VISIBLE) != 0; }

int CTradeArea::ShowTradeArea(bool show) {
  if (show && FindProcessByName(tradeExeName ? tradeExeName() : CString()) < 0) {
    embedded_ = false;
    if (startClient) startClient();
    return 0;
  }
  if (bar_.GetSafeHwnd()) frame_->ShowControlBar(&bar_, show ? TRUE : FALSE, FALSE);
  return 1;
}

void CTradeArea::SetTradeAreaShown(bool show) { ShowTradeArea(show); }

LRESULT CTradeArea::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->cbData == 0 || !data->lpData) return 0;
  const TradeMessage message = ParseTradeMessage(data->lpData, data->cbData);
  switch (message.code) {
    case tradecode::Embed:
      if (message.window != 0) {
        HWND window = reinterpret_cast<HWND>(message.window);
        // a window of another program goes into the bar's area on the screen
        if (!::SetParent(window, bar_.GetSafeHwnd())) {
          ::MessageBoxA(frame_->GetSafeHwnd(), "", "", MB_OK);
        } else {
          if (getenv("QUOTATION_TRACE")) printf("Quotation: the trading client's window is in the trading area\n");
          if (embedded) embedded();
        }
        ::ShowWindow(window, SW_SHOW);
        window_ = window;
        frame_->StartTradingWindowWatch([this] { WatchTick(); });
      }
      break;
    case tradecode::DisableFrame:
      frame_->EnableWindow(FALSE);
      break;
    case tradecode::EnableFrame:
      frame_->EnableWindow(TRUE);
      break;
    default:
      break;
  }
  const CodeState state = StateOfCode(message.code);
  embedded_ = state.embedded;
  SetTradeAreaShown(state.shown);
  return 1;
}

void CTradeArea::WatchTick() {
  if (window_ && WindowAlive(window_)) return;
  frame_->StopTradingWindowWatch();
  ShowTradeArea(false);
  embedded_ = false;
  window_ = nullptr;
}

}  // namespace qshell
