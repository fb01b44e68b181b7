#pragma once
// Whether the mouse is over a window, with the leave report asked of the
// system, and the lock button of the toolbar host: a four-frame picture
// whose state "主工具条锁定" lives in the application profile.
#include <afxwin.h>

struct CHoverTrack {
  enum : WORD { RepaintOwner = 1, RecalcFrame = 2 };
  HWND m_hWnd = nullptr;
  HWND m_hTracked = nullptr;
  WORD m_nFlags = 0;
  BYTE m_bHover = 0;

  void Reset() { m_bHover = 0; }
  void SetOwner(HWND owner, WORD flags) {
    m_hWnd = owner;
    m_nFlags = flags;
  }
  bool IsHovering() const { return m_bHover != 0; }
  // 1 when the mouse has just come over `window` (null: the owner).
  int NoteMouseMove(HWND window = nullptr);
  // 1 when the tracked window has just been left.
  int NoteMouseLeave(HWND window = nullptr);

 private:
  void ApplyFlags();
};

// The lock picture: four frames side by side (unlocked hot, unlocked, locked
// hot, locked).
constexpr UINT LockButtonBitmapId = 10370;
constexpr UINT LockButtonId = 1233;
// Sent to the parent with the new state in wParam when the lock is clicked.
constexpr UINT WM_LOCKBTN_SETLOCKED = WM_USER + 0x233;

class CLockBtn : public CWnd {
  DECLARE_DYNAMIC(CLockBtn)
 public:
  CRect m_rcImage;
  BOOL m_bLocked = FALSE;
  BOOL m_bTracking = FALSE;

  void LoadState();
  void SaveState() const;
  void Draw(CDC* dc, int frame);

 protected:
  // The button's own class takes no double clicks: a quick second click is
  // a second press that flips the lock back.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
