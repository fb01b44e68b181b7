#pragma once
// Small window functions: whether a window object still has a live window,
// and the interface through which the order-flow windows tell their
// container whether they show active orders.
#include <string>

#include <afxwin.h>

// Message sent to the container of the order-flow windows: wParam the flow
// window, lParam 1 when it shows active orders.
const UINT kActiveOrderShownMsg = 3135;

// The window object exists and its handle is a window.
bool IsWindowAlive(const CWnd* wnd);

class CShowActiveOrderInterface {
 public:
  CShowActiveOrderInterface() = default;
  virtual ~CShowActiveOrderInterface() = default;

  // Recomputes the state and reports it.
  virtual void RefreshActiveState() = 0;
  virtual bool IsActiveOrder(const std::string& orderNo) = 0;

  // Tells the window's parent whether the window shows active orders.
  // False when the window or its parent is not alive; the state itself,
  // without a message, when it equals the last one reported and `force` is
  // not set; otherwise the result of the message.
  LRESULT SetActiveOrderShown(CWnd* wnd, bool active, bool force);
  bool GetLastShown() const { return m_lastShown != 0; }

 private:
  unsigned char m_lastShown = 0;
};
