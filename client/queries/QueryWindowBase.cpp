/*
 * Gives the query windows their in-memory template and a way to wait for a slow call without
 * freezing. RunQueryStep wraps RunWhileBusy, which starts a worker thread, dispatches the window
 * thread's messages until the worker sets its flag, joins it and reports whether the owner's
 * window survived. Waits can nest, since a dispatched message may start another one, so a
 * per-thread depth counts them. CQueryWindow builds its template at construction and uses it in
 * CreateWindowNow.
 */
#include "client/queries/QueryWindowBase.h"

#include <atomic>
#include <thread>

#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_dlgtemplate.h"

namespace {
constexpr UINT kMsgBusyDone = WM_APP + 0x1D0;
thread_local int t_busyDepth = 0;
}  // namespace

std::string QueryText(const char* section, const char* key, const char* def) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return std::string(texts.GetText(key, def).GetString());
}

std::vector<BYTE> QueryWindowTemplate(const std::string& caption, int cx, int cy) {
  platform::ui::DialogTemplateBuilder builder;
  builder.begin(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, cx, cy,
                caption, 9, "宋体");
  return builder.b;
}

void ShowDateOrderMessage() {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  std::string text = texts.GetTipsText("TimeError", "");
  std::string caption = texts.GetTipsText("Tips", "");
  if (text.empty()) text = "开始日期不能晚于结束日期！";
  if (caption.empty()) caption = "提示";
  CAppContext::Instance().ShowMessageBox(text, caption, nullptr, MB_ICONEXCLAMATION);
}

bool IsBusyWaiting() { return t_busyDepth > 0; }

bool RunWhileBusy(CWnd* owner, const std::function<void()>& work) {
  HWND window = owner ? owner->GetSafeHwnd() : nullptr;
  // EnableWindow tells whether the window was disabled before. A nested wait on the same owner
  // finds it disabled and leaves it so; the wait that disabled it enables it again.
  const BOOL wasEnabled = window ? !::EnableWindow(window, FALSE) : FALSE;
  std::atomic<bool> done{false};
  const DWORD thread = ::GetCurrentThreadId();
  ++t_busyDepth;
  // The lambda refers to locals of this frame, so both ways out join the worker before returning.
  // `work` must not let an exception escape, as that would end the program.
  std::thread worker([&] {
    work();
    // The flag must be set before the message is posted: the other way round, the loop could take
    // the message, still read false and sleep in GetMessage with nothing left to wake it.
    done.store(true);
    // Wakes the loop below; the message itself does nothing.
    ::PostThreadMessage(thread, kMsgBusyDone, 0, 0);
  });
  MSG msg;
  // The flag decides, not the message: a nested wait may swallow the outer wait's message, and the
  // outer loop still ends once its dispatch returns.
  while (!done.load()) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // WM_QUIT: hand it back to the outer loop once the work is over.
      worker.join();
      --t_busyDepth;
      if (window && ::IsWindow(window) && wasEnabled) ::EnableWindow(window, TRUE);
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return !window || ::IsWindow(window);
    }
    if (msg.message == kMsgBusyDone && msg.hwnd == nullptr) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  worker.join();
  --t_busyDepth;
  // Window handles are never handed out twice, so a live handle is still
  // the owner's window.
  if (!window) return true;
  if (!::IsWindow(window)) return false;
  if (wasEnabled) ::EnableWindow(window, TRUE);
  return true;
}

BEGIN_MESSAGE_MAP(CQueryWindow, CBaseDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQueryWindow::CQueryWindow(UINT templateId, CWnd* parent, bool hosted, const std::string& caption)
    : CBaseDialog(templateId, parent, hosted),
      m_templateId(templateId),
      m_parentWnd(parent),
      m_template(QueryWindowTemplate(caption, 520, 300)) {}

// Registers the window handle, so the window must exist before this call.
void CQueryWindow::FollowColumnSettings() {
  CMsgNotifyMgr::Instance().Register(kGroupColumnSettings, m_hWnd);
  m_followsColumns = true;
}

void CQueryWindow::OnDestroy() {
  // Has to run while m_hWnd is still the registered handle, hence ahead of the base class.
  if (m_followsColumns && m_hWnd) CMsgNotifyMgr::Instance().Unregister(kGroupColumnSettings, m_hWnd);
  CBaseDialog::OnDestroy();
}

BOOL CQueryWindow::CreateWindowNow() {
  return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_parentWnd);
}

bool RunQueryStep(CWnd* owner, const char* operation, const RspHeader& rsp, const std::function<int()>& call,
                  int& outcome) {
  // Display mode of the query transactions: a tip only on failure.
  constexpr int kTipOnFailure = 2;
  outcome = -1;
  // The worker writes `outcome`, and the join inside RunWhileBusy makes that write visible here.
  // When the window is gone the step returns ahead of the tip, so a failure is then not shown.
  if (!RunWhileBusy(owner, [&] { outcome = call(); })) return false;
  if (outcome != 0 && CTradeHandler::NeedShowResult(outcome, kTipOnFailure)) {
    const TipStyle style;
    CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, operation, rsp, style.append);
  }
  return true;
}

bool HandleClick(WPARAM wParam, UINT id, const std::function<void()>& act) {
  if (LOWORD(wParam) != id || HIWORD(wParam) != BN_CLICKED) return false;
  act();
  return true;
}

// `rect` is in this window's client coordinates. The box is a child and is destroyed with the
// window; when it cannot be created the result is null and nothing is skinned.
HWND CQueryWindow::AddGroupBox(const char* caption, const CRect& rect) {
  HWND box = ::CreateWindowEx(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, rect.left, rect.top,
                              rect.Width(), rect.Height(), m_hWnd, nullptr, nullptr, nullptr);
  if (!box) return nullptr;
  ::SendMessage(box, WM_SETFONT, ::SendMessage(m_hWnd, WM_GETFONT, 0, 0), FALSE);
  ::SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_groupBoxes.SkinGroupBox(box);
  return box;
}
