#include "quotation/views/HistoryWindow.h"

#include <time.h>

#include "quotation/chart/ChartHelpers.h"

const char* const CHisFrameWnd::NotBuiltNote = "历史回忆窗口尚未建成：这里将显示当日分时走势和明细。";

namespace {
CHisFrameWnd* g_pHisMainWnd = nullptr;
constexpr int Width = 600, Height = 500;
}  // namespace

CHisFrameWnd* ShowHistoryWindow(BOOL create) {
  if (g_pHisMainWnd && !::IsWindow(g_pHisMainWnd->GetSafeHwnd())) g_pHisMainWnd = nullptr;
  if (!g_pHisMainWnd && create) {
    auto* window = new CHisFrameWnd;
    CWnd* main = AfxGetMainWnd();
    if (!window->CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, Width, Height,
                          main ? main->GetSafeHwnd() : nullptr, 0)) {
      delete window;
      return nullptr;
    }
    g_pHisMainWnd = window;
  }
  return g_pHisMainWnd;
}

void HideHistoryWindow() {
  if (CHisFrameWnd* window = ShowHistoryWindow(FALSE))
    if (window->IsWindowVisible()) window->ShowWindow(SW_HIDE);
}

void DestroyHistoryWindow() {
  if (CHisFrameWnd* window = ShowHistoryWindow(FALSE)) window->DestroyWindow();
  g_pHisMainWnd = nullptr;
}

int CHisFrameWnd::OpenHistoryDay(int, const HistoryRequest* request) {
  if (!request) return 0;
  request_ = *request;
  hasRequest_ = true;
  cursorStep_ = request->cursorStep ? *request->cursorStep : 0;
  const int year = request->date / 10000, month = request->date / 100 % 100, day = request->date % 100;
  struct tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = 12;
  mktime(&when);
  CString title;
  title.Format("%04d/%02d/%02d %s", year, month, day, static_cast<const char*>(GetWeekdayText(when.tm_wday + 1)));
  SetWindowText(title);
  if (!IsWindowVisible() || IsIconic()) ShowWindow(SW_SHOWNORMAL);
  SetFocus();
  Invalidate();
  return 0;
}

LRESULT CHisFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      ShowWindow(SW_HIDE);  // hidden, not closed
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      CDC* dc = BeginPaint(&paint);
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(&client, RGB(0, 0, 0));
      dc->SetTextColor(RGB(192, 192, 192));
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(NotBuiltNote, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(&paint);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CHisFrameWnd::PostNcDestroy() {
  if (g_pHisMainWnd == this) g_pHisMainWnd = nullptr;
  delete this;
}
