/*
 * Keeps the trading client's window in a docked bar and follows the text messages the client
 * sends. OnCopyData parses a message, acts on its code, then sets the embedded state and the bar's
 * visibility through ShowTradeArea, which starts the client instead when it is not running. After
 * a window is embedded, the frame's timer calls WatchTick until that window is gone. Create must
 * come before the rest, since it makes the bar and restores the place that SaveState wrote.
 */
#include "quotation/shell/TradeArea.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "quotation/foundation/helpers/ProcessManager.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

namespace {
// A plain pointer that is not owned: setting another one does not delete the former.
CTradeArea* g_area = nullptr;

struct CodeState {
  bool embedded;
  bool shown;
};

// Just two codes count as embedded; the others, Embed included, give neither embedded nor shown.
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
  // The local test comes first because it is cheap. WM_NULL does nothing in the window that gets
  // it, and the error is cleared beforehand so that an older one is not taken for this call's.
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
  // Copied by size because the sender's bytes need not end in a zero, which atoi and strtoll rely
  // on.
  const std::string text(static_cast<const char*>(data), size);
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    message.code = atoi(text.c_str());
  } else {
    // "123456 9995" gives window 123456 and code 9995. The window is read as 64 bits so that a
    // large handle value is not cut.
    message.window = static_cast<intptr_t>(strtoll(text.substr(0, blank).c_str(), nullptr, 10));
    message.code = atoi(text.c_str() + blank + 1);
  }
  return message;
}

int FindProcessByName(const CString& name) {
  ProcessManager manager;
  if (name.IsEmpty() || !manager.InitPSAPI()) return -1;
  const DWORD found = manager.FindProcessByName(name);
  // The manager's 0 for no match becomes -1, so callers test for a negative result.
  return found ? static_cast<int>(found) : -1;
}

namespace {
// The stored rectangle of the bar: four 32-bit values, left, top, right,
// bottom; false without one of that size.
bool ReadPlace(CWinApp* app, CRect& place) {
  if (!app) return false;
  LPBYTE data = nullptr;
  UINT bytes = 0;
  if (!app->GetProfileBinary(BarStateSection, TradeAreaPlaceKey, &data, &bytes) || !data) return false;
  // Checked before the copy, so a stored value of another length is not read as a rectangle.
  const bool whole = bytes == 4 * sizeof(int32_t);
  if (whole) {
    int32_t v[4];
    memcpy(v, data, sizeof v);
    place.SetRect(v[0], v[1], v[2], v[3]);
  }
  // GetProfileBinary allocates the buffer and leaves it to the caller, also when its size is
  // wrong.
  delete[] data;
  return whole && place.Width() > 0 && place.Height() > 0;
}
}  // namespace

bool CTradeArea::Create() {
  if (!frame_ || !frame_->GetSafeHwnd()) return false;
  CWinApp* app = AfxGetApp();
  CRect place;
  const bool placed = ReadPlace(app, place);
  // A stored rectangle 100, 100, 500, 350 gives a bar of 400 by 250; without a usable one it
  // starts at 200 by 300.
  const CSize size = placed ? place.Size() : CSize(200, 300);
  // MFC needs docking enabled on the frame and on the bar, with a side in common, before
  // DockControlBar.
  frame_->EnableDocking(CBRS_ALIGN_BOTTOM);
  if (!bar_.Create(CoolBarTitle, frame_, size, TRUE, CoolBarId, WS_CHILD | CBRS_BOTTOM)) return false;
  bar_.EnableDocking(CBRS_ALIGN_BOTTOM);
  frame_->DockControlBar(&bar_, AFX_IDW_DOCKBAR_BOTTOM);
  if (placed && app && app->GetProfileInt(BarStateSection, TradeAreaFloatKey, 0) != 0)
    frame_->FloatControlBar(&bar_, place.TopLeft(), CBRS_ALIGN_TOP);
  frame_->SubclassDockBars();
  // hidden until the client reports itself or the user asks for it
  ShowTradeArea(false);
  return true;
}

void CTradeArea::SaveState(CWinApp* app) const {
  if (!app || !bar_.GetSafeHwnd()) return;
  DWORD style = bar_.GetBarStyle();
  // A hidden bar writes its style alone, so the place and floating state of an earlier save stay
  // for the next start.
  if (IsTradeAreaVisible()) {
    style |= ShownBarStyle;
    CRect place;
    bar_.GetWindowRect(&place);
    const int32_t v[4] = {place.left, place.top, place.right, place.bottom};
    app->WriteProfileBinary(BarStateSection, TradeAreaPlaceKey, reinterpret_cast<LPBYTE>(const_cast<int32_t*>(v)),
                            sizeof v);
    app->WriteProfileInt(BarStateSection, TradeAreaFloatKey, bar_.IsFloating() ? 1 : 0);
  }
  app->WriteProfileInt(BarStateSection, TradeAreaStyleKey, static_cast<int>(style));
}

// Tests the bar's own style bit, so the area still counts as visible while the frame around it is
// hidden.
bool CTradeArea::IsTradeAreaVisible() const { return bar_.GetSafeHwnd() && (bar_.GetStyle() & WS_VISIBLE) != 0; }

int CTradeArea::ShowTradeArea(bool show) {
  // Hiding skips the process search and so works after the client has ended. An unset name counts
  // as no running client.
  if (show && FindProcessByName(tradeExeName ? tradeExeName() : CString()) < 0) {
    embedded_ = false;
    if (startClient) startClient();
    return 0;
  }
  // FALSE for the delay makes the frame lay itself out at once.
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
        // Remembered for WatchTick, which tests this handle at each tick.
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
  // Set before the bar is shown, because ShowTradeArea clears it again when no client is running.
  embedded_ = state.embedded;
  SetTradeAreaShown(state.shown);
  return 1;
}

void CTradeArea::WatchTick() {
  // Without a remembered window the watch has nothing to follow and ends as well.
  if (window_ && WindowAlive(window_)) return;
  frame_->StopTradingWindowWatch();
  ShowTradeArea(false);
  embedded_ = false;
  window_ = nullptr;
}

}  // namespace qshell
