/*
 * Draws a coloured frame over a window's edge by putting a window procedure above the current one.
 * Attaching keeps the previous procedure both in the object and as a window property, and the
 * object's address in the window's user data. While the object lives, messages go to it, the
 * previous procedure runs first and the frame is redrawn after those that may have painted over
 * it. The destructor clears the user data but leaves the procedure installed, which from then on
 * forwards through the property.
 */
#include "client/controls/CustomBorder.h"

#include <cstdint>

namespace {
// The procedure under the frame's, kept on the window itself so that the
// window still works once its frame object is gone.
const char kOldProcProperty[] = "CustomBorderOldProc";
constexpr int kClientEdge = 2;
constexpr int kWindowEdgeExtra = 3;
constexpr int kSystemFrameAbove = 2;
}  // namespace

void GetBorderSize(HWND hwnd, SIZE& size) {
  size.cx = size.cy = 0;
  const LONG ex = ::GetWindowLong(hwnd, GWL_EXSTYLE);
  // The edges add up: a client edge gives 2, with a window edge 5. A static edge counts only when
  // neither is present.
  if (ex & WS_EX_CLIENTEDGE) size.cx = size.cy = kClientEdge;
  if (ex & WS_EX_WINDOWEDGE) {
    size.cx += kWindowEdgeExtra;
    size.cy += kWindowEdgeExtra;
  }
  if ((ex & WS_EX_STATICEDGE) && size.cx == 0) size.cx = size.cy = 1;
  // No extended style gave a width, so a plain border is recognised by the client area starting
  // one pixel inside the window.
  if (size.cx == 0) {
    RECT window;
    POINT origin{0, 0};
    ::GetWindowRect(hwnd, &window);
    ::ClientToScreen(hwnd, &origin);
    if (origin.x - window.left == 1) size.cx = size.cy = 1;
  }
}

CCustomBorder::CCustomBorder() {
  SetOuterColor(kBorderOuterDefault);
  SetFrameColor(kBorderFrameDefault);
  SetFocusColor(kBorderFocusDefault);
  SetDisableColor(kBorderDisabledDefault);
}

CCustomBorder::~CCustomBorder() {
  // The user data is cleared only while it still points to this object.
  if (m_window && ::IsWindow(m_window) &&
      ::GetWindowLongPtr(m_window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
    ::SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
  DeleteBrushes();
}

void CCustomBorder::ReplaceBrush(HBRUSH& slot, COLORREF color) {
  if (slot) ::DeleteObject(slot);
  slot = ::CreateSolidBrush(color);
}

void CCustomBorder::SetOuterColor(COLORREF color) { ReplaceBrush(m_outerBrush, color); }
void CCustomBorder::SetFrameColor(COLORREF color) { ReplaceBrush(m_frameBrush, color); }
void CCustomBorder::SetFocusColor(COLORREF color) { ReplaceBrush(m_focusBrush, color); }
void CCustomBorder::SetDisableColor(COLORREF color) { ReplaceBrush(m_disabledBrush, color); }

void CCustomBorder::DeleteBrushes() {
  for (HBRUSH* slot : {&m_outerBrush, &m_frameBrush, &m_focusBrush, &m_disabledBrush}) {
    if (*slot) ::DeleteObject(*slot);
    *slot = nullptr;
  }
}

void CCustomBorder::Attach(HWND hwnd) { SubclassBorderWindow(hwnd); }

// Call it once per window: a second call straight after would record BorderSubclassProc as the
// procedure below itself, and messages would never get past it.
void CCustomBorder::SubclassBorderWindow(HWND hwnd) {
  m_window = hwnd;
  m_oldProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CCustomBorder::BorderSubclassProc)));
  ::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetProp(hwnd, kOldProcProperty, reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(m_oldProc)));
}

LRESULT CALLBACK CCustomBorder::BorderSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // No window, no user data and no old procedure: 0.
  auto* self = reinterpret_cast<CCustomBorder*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (self) return self->BorderWndProc(message, wParam, lParam);
  // The frame object went before its window: the window carries on without
  // its frame.
  auto old = reinterpret_cast<WNDPROC>(reinterpret_cast<uintptr_t>(::GetProp(hwnd, kOldProcProperty)));
  // The last message a window receives; the old procedure has already been read and still gets it.
  if (message == WM_NCDESTROY) ::RemoveProp(hwnd, kOldProcProperty);
  return old ? ::CallWindowProc(old, hwnd, message, wParam, lParam) : 0;
}

LRESULT CCustomBorder::BorderWndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ::CallWindowProc(m_oldProc, m_window, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGED:
    case WM_NCPAINT:
      DrawBorder();
      break;
    default:
      break;
  }
  return result;
}

void CCustomBorder::DrawFrame(HDC dc, RECT rect, int kind) {
  HBRUSH frame = ::IsWindowEnabled(m_window) ? m_frameBrush : m_disabledBrush;
  if (kind == 1) {
    ::FrameRect(dc, &rect, frame);
  } else if (kind == 2) {
    ::FrameRect(dc, &rect, m_outerBrush);
    ::InflateRect(&rect, -1, -1);
    ::FrameRect(dc, &rect, frame);
  }
}

void CCustomBorder::FrameFocus(HDC dc, RECT rect) { ::FrameRect(dc, &rect, m_focusBrush); }

void CCustomBorder::DrawBorder() {
  if (!::IsWindow(m_window) || !::IsWindowVisible(m_window)) return;
  SIZE thickness;
  GetBorderSize(m_window, thickness);
  // No edge means no room for a frame, and an edge thicker than 2 is left to the system.
  if ((thickness.cx == 0 && thickness.cy == 0) ||
      (thickness.cx > kSystemFrameAbove && thickness.cy > kSystemFrameAbove))
    return;
  // The window DC covers the non-client area and has its origin at the window's corner, hence the
  // rectangle shifted to 0,0.
  HDC dc = ::GetWindowDC(m_window);
  RECT rect;
  ::GetWindowRect(m_window, &rect);
  ::OffsetRect(&rect, -rect.left, -rect.top);
  const int kind = thickness.cx;
  DrawFrame(dc, rect, kind);
  // Covers the outermost line, so a focused window shows the focus colour there and keeps the
  // frame line one pixel in.
  if (::GetFocus() == m_window && kind == 2) FrameFocus(dc, rect);
  ::ReleaseDC(m_window, dc);
}
