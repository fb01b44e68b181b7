#pragma once
// Scroll bars the client draws itself over another window. A bar is not a
// window: it follows the messages of the window it decorates through the
// shared hook registry (CWndProcDataMgr), paints itself into that window's
// DC after the window has painted, hit-tests the mouse there (the bar's
// area answers HTBORDER, so the mouse arrives as non-client messages),
// repeats held arrow and page presses (first after 500 ms, then every
// 100 ms), drags its thumb in a modal loop and reports scrolling to its
// owner window with WM_VSCROLL or WM_HSCROLL (lParam: the bar object).
//
// CDrawScrollBar holds geometry, state, mouse handling and timers; its six
// drawing hooks are empty. CColorScrollBar draws in three colours.
//
// Everything runs on the user-interface thread: the repeat timers are timers
// of that thread, so their ticks arrive through its message queue and no bar
// state is changed from another thread.
#include <map>

#include <windows.h>
#include "platform/wingdi.h"
#include "platform/winuser.h"

// A timer of the calling (user-interface) thread that calls a member
// function of its owner with the timer id; one-shot or periodic.
template <class Owner>
class timer {
 public:
  using Callback = void (Owner::*)(UINT_PTR timerId);
  timer(Owner* owner, Callback callback) : m_callback(callback), m_owner(owner) {}
  virtual ~timer() { Stop(); }
  timer(const timer&) = delete;
  timer& operator=(const timer&) = delete;

  // FALSE when already running.
  BOOL Start(UINT delayMs, BOOL periodic) {
    if (m_id) return FALSE;
    m_periodic = periodic;
    m_id = ::SetTimer(nullptr, 0, delayMs, &timer::TimerProc);
    if (!m_id) return FALSE;
    Timers()[m_id] = this;
    return TRUE;
  }
  BOOL Stop() {
    if (!m_id) return TRUE;
    ::KillTimer(nullptr, m_id);
    Timers().erase(m_id);
    m_id = 0;
    return TRUE;
  }
  UINT_PTR GetId() const { return m_id; }

 private:
  static std::map<UINT_PTR, timer*>& Timers() {
    static std::map<UINT_PTR, timer*> running;
    return running;
  }
  // The dynamic-type check stays off here: the compiler's check of the
  // object of a call through a member-function pointer reads a register
  // that only the virtual-callee branch sets, so a plain callee (ours)
  // is reported as an object of the wrong type.
  __attribute__((no_sanitize("vptr"))) static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Timers().find(id);
    if (found == Timers().end()) return;
    timer* self = found->second;
    // A one-shot timer counts as stopped once it has fired.
    if (!self->m_periodic) self->Stop();
    (self->m_owner->*(self->m_callback))(id);
  }

  Callback m_callback;
  Owner* m_owner;
  UINT_PTR m_id = 0;
  BOOL m_periodic = FALSE;
};

class CDrawScrollBar {
 public:
  // Parts of a bar; they also name the hot part and the drawing hooks.
  enum Part { kFirstArrow = 0, kSecondArrow = 1, kTrack = 2, kFirstPage = 3, kSecondPage = 4, kThumb = 5 };
  enum State { kNormal = 0, kHot = 1, kPressed = 2 };
  // Draw flags.
  static constexpr int kDrawClient = 1;
  static constexpr int kDrawWindow = 2;
  static constexpr int kScrollList = 4;
  static constexpr UINT kRepeatDelayMs = 500;
  static constexpr UINT kRepeatIntervalMs = 100;

  CDrawScrollBar();
  virtual ~CDrawScrollBar();
  CDrawScrollBar(const CDrawScrollBar&) = delete;
  CDrawScrollBar& operator=(const CDrawScrollBar&) = delete;

  virtual void DrawBack(HDC dc, const RECT* bar) {}
  virtual void DrawFirstArrow(HDC dc, const RECT* part, int state) {}
  virtual void DrawSecondArrow(HDC dc, const RECT* part, int state) {}
  virtual void DrawFirstPage(HDC dc, const RECT* part, int state) {}
  virtual void DrawSecondPage(HDC dc, const RECT* part, int state) {}
  virtual void DrawThumb(HDC dc, const RECT* part, int state) {}

  // FALSE unless both are windows. Hooks the watched window (its procedure
  // is replaced once, whatever the number of bars on it).
  BOOL AttachWindow(HWND watched, HWND owner);
  void SetBarRect(const RECT* rect);
  const RECT& GetBarRect() const { return m_barRect; }
  void SetBarType(int type) { m_barType = type; }
  int GetBarType() const { return m_barType; }
  void SetDrawFlags(int flags) { m_drawFlags = flags; }
  void SetShown(BOOL shown) { m_shown = shown; }
  BOOL IsShown() const { return m_shown; }
  // Copies the whole record, whatever its mask; neither repaints.
  int SetScrollInfo(const SCROLLINFO* info);
  int GetScrollInfo(SCROLLINFO* info) const;

  // Geometry along the bar (lengths in pixels, in bar-local coordinates).
  int GetArrowLength() const;
  int GetTrackLength() const;
  int GetThumbLength() const;
  int ThumbOffsetFromPos(int position) const;
  int PosFromThumbOffset(int offset) const;
  RECT GetPartRect(int part, int thumbOffset) const;
  // The part under a bar-local point, or -1.
  int HitTest(POINT local) const;
  int GetHotPart() const { return static_cast<signed char>(m_hotState) >> 4; }
  int GetHotStateKind() const { return m_hotState & 0x0F; }
  BOOL IsDragging() const { return m_dragging; }

  // Composes the bar in memory and copies it to the DC (the watched
  // window's own when none is given) with the thumb at the offset.
  void Draw(HDC dc, int thumbOffset);

 private:
  static LRESULT CALLBACK SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnWatchedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool LocalPoint(POINT screen, POINT& local) const;
  int BarLength() const;
  int BarThickness() const;
  void SetHotState(int part, int state);
  void OnButtonDown(POINT local);
  void OnButtonUp(POINT local);
  void OnTimer(UINT_PTR timerId);
  void SendScrollCode(int part);
  void DragThumb(POINT local);
  void MoveThumbTo(int offset);
  void TrackTo(int position);
  UINT ScrollMessage() const { return m_barType == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

  RECT m_barRect = {};
  int m_drawFlags = 0;
  int m_barType = SB_HORZ;
  HWND m_watched = nullptr;
  HWND m_owner = nullptr;
  BOOL m_shown = FALSE;
  SCROLLINFO m_info = {};
  BYTE m_hotState;
  int m_arrowLength = 0;
  WNDPROC m_previousProcedure = nullptr;
  HDC m_drawingDc = nullptr;
  BOOL m_dragging = FALSE;
  int m_dragOffset = -1;
  BOOL m_buttonDown = FALSE;
  timer<CDrawScrollBar> m_delayTimer;
  timer<CDrawScrollBar> m_repeatTimer;

  static int s_repeatingPart;
};

// The position a scroll-bar code moves to from `info` (`track` for
// SB_THUMBTRACK), kept within the range that a page leaves; for any other
// code the current position, kept within, with `known` (when given) false.
int ScrollCodePosition(const SCROLLINFO& info, int code, int track, bool* known = nullptr);

class CColorScrollBar : public CDrawScrollBar {
 public:
  static constexpr COLORREF kBackground = RGB(255, 255, 255);
  static constexpr COLORREF kThumb = RGB(42, 42, 42);
  static constexpr COLORREF kFrame = RGB(0, 0, 0);

  CColorScrollBar();
  ~CColorScrollBar() override;

  void SetFirstBrushColor(COLORREF color);   // frame and arrows
  void SetSecondBrushColor(COLORREF color);  // thumb
  void SetThirdBrushColor(COLORREF color);   // background

  void DrawBack(HDC dc, const RECT* bar) override;
  void DrawFirstArrow(HDC dc, const RECT* part, int state) override;
  void DrawSecondArrow(HDC dc, const RECT* part, int state) override;
  void DrawThumb(HDC dc, const RECT* part, int state) override;

 private:
  void DrawArrow(HDC dc, const RECT* part, int state, bool first);
  static void Replace(HBRUSH& brush, COLORREF color);

  HBRUSH m_backBrush;
  HBRUSH m_thumbBrush;
  HBRUSH m_frameBrush;
};
