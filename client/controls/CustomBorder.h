#pragma once
// The skinned frame of the client's windows: a mix-in (second base of a
// window class) that subclasses the window once more, lets it paint as
// usual and then draws a one- or two-line frame over its non-client edge in
// colours its owner sets. A window carries at most one such frame; the
// mix-in keeps its object pointer in the window's user data.
#include <windows.h>
#include "platform/wingdi.h"
#include "platform/winuser.h"

// Frame default colours.
constexpr COLORREF kBorderOuterDefault = 0x00282828;
constexpr COLORREF kBorderFrameDefault = 0x00E7AC49;
constexpr COLORREF kBorderFocusDefault = 0x00FDC860;
constexpr COLORREF kBorderDisabledDefault = 0x00EEEEEE;

// The thickness of the window's edge from its extended style (2 for a client
// edge, 3 more for a window edge, 1 for a static edge or a plain border).
void GetBorderSize(HWND hwnd, SIZE& size);

class CCustomBorder {
 public:
  CCustomBorder();
  virtual ~CCustomBorder();
  CCustomBorder(const CCustomBorder&) = delete;
  CCustomBorder& operator=(const CCustomBorder&) = delete;

  // Subclasses the window; owners override it to add their own start-up
  // and call this first.
  virtual void Attach(HWND hwnd);
  // Passes every message to the previous procedure first, then redraws the
  // frame after focus, paint, erase, position and non-client paint.
  virtual LRESULT BorderWndProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void DrawBorder();

  // Each replaces the brush of its slot; none repaints.
  void SetOuterColor(COLORREF color);
  void SetFrameColor(COLORREF color);
  void SetFocusColor(COLORREF color);
  void SetDisableColor(COLORREF color);
  void DeleteBrushes();

  // Kind 1: one line in the frame brush; kind 2: the outer line and, one
  // pixel in, the frame line (the disabled brush replaces the frame brush
  // while the window is disabled). Other kinds draw nothing.
  void DrawFrame(HDC dc, RECT rect, int kind);
  void FrameFocus(HDC dc, RECT rect);
  HWND GetBorderWindow() const { return m_window; }

  static LRESULT CALLBACK BorderSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  void SubclassBorderWindow(HWND hwnd);
  static void ReplaceBrush(HBRUSH& slot, COLORREF color);

  WNDPROC m_oldProc = nullptr;
  HBRUSH m_outerBrush = nullptr;
  HBRUSH m_frameBrush = nullptr;
  HBRUSH m_focusBrush = nullptr;
  HBRUSH m_disabledBrush = nullptr;
  HWND m_window = nullptr;
};
