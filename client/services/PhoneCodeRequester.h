#pragma once
// The get-code button of the windows that need a one-time SMS code: asks
// the server to send a code to the customer's bound mobile (K003, operation
// 2), then counts the code's 120 seconds down on the button and gives the
// button back when they have passed or when the window resets it. The
// countdown is the owner window's timer 1000, so it runs on the window's
// thread and ends with Stop or with the window; the owner passes its timer
// ticks to OnTimer. The code itself is read by the window from the code edit.
#include <functional>
#include <string>

#include <afxwin.h>

class CPhoneCodeRequester {
 public:
  // The captions of the countdown: "等待%d秒" (shown at once, the last one
  // "等待1秒") or the plain number (the first tick shows 120, the 120th tick
  // shows 1 and gives the button back).
  enum Style { kWaitCaption = 0, kNumberCaption = 1 };
  static constexpr UINT_PTR kTimerId = 1000;
  static constexpr UINT kTimerPeriod = 1000;
  static constexpr int kValiditySeconds = 120;

  // The request that sends the code; returns 0 when the server sent one,
  // else its message in `message`.
  using Request = std::function<int(std::string& message)>;

  void Attach(CWnd* owner, int buttonId, int codeEditId, Style style);
  // The request of the windows inside a login session: K003 with operation
  // 2 and the logged-in customer's account (the default).
  void SetRequest(Request request) { m_request = std::move(request); }
  static int RequestSessionCode(std::string& message, const std::string& operation = "请求验证码");
  // The operation name of the default request.
  void SetOperationName(const std::string& name) { m_operation = name; }
  // The failure's text (the server's message follows it) and its caption.
  void SetFailureTexts(const std::string& text, const std::string& caption) {
    m_failureText = text;
    m_failureCaption = caption;
  }

  // The get-code button's handler: a failure shows the server's message and
  // leaves the button as it was; a sent code starts the countdown and then
  // says so.
  void RequestCode();
  // Ends the countdown, gives the button back and empties the code edit.
  void Reset();
  // Ends the countdown without touching the controls.
  void Stop();
  // True when the tick was the countdown's (the owner handles the others).
  bool OnTimer(UINT_PTR id);

  bool IsCounting() const { return m_counting; }
  int RemainingSeconds() const { return m_remaining; }

 private:
  CWnd* Button() const;
  void GiveButtonBack();

  CWnd* m_owner = nullptr;
  int m_buttonId = 0;
  int m_codeEditId = 0;
  Style m_style = kWaitCaption;
  int m_remaining = 0;
  bool m_counting = false;
  Request m_request;
  std::string m_operation = "请求验证码";
  std::string m_failureText = "请求验证码失败，失败信息：";
  std::string m_failureCaption = "请求验证码失败";
};

extern const char kGetCodeCaption[];
