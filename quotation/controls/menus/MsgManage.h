#pragma once
// Watching the messages of windows that belong to other code: the manager
// puts its own window procedure in front of each hooked window's, lets every
// message run through the window's procedure first and then reports it with
// the caller's tag; a non-zero report replaces the window's answer.
#include <afxwin.h>

#include <map>

class CMSGManage {
 public:
  CMSGManage() = default;
  virtual ~CMSGManage();
  CMSGManage(const CMSGManage&) = delete;
  CMSGManage& operator=(const CMSGManage&) = delete;

  // 1 when the window's messages are now reported under `tag`. A window
  // already hooked keeps its first tag (0); after the release nothing more
  // is hooked (0).
  int HookWindow(HWND window, int tag);
  // Gives every hooked window its own procedure back; once per manager.
  void UnhookAll();
  // What the hooked windows report; a non-zero result replaces the answer.
  virtual LRESULT OnHookMessage(int tag, HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

  bool Released() const { return m_released != 0; }
  int HookedCount() const { return int(m_hooked.size()); }

  struct HookRecord {
    WNDPROC previous;
    HWND window;
    int tag;
  };

 private:
  static LRESULT CALLBACK HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::map<HWND, HookRecord*> m_hooked;
  BOOL m_released = FALSE;
};
