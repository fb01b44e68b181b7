/*
 * Surrounds a control under test with a temporary colour scheme and a parent window that records
 * what reaches it, and drives it with input. Keys and characters go in one at a time, and the
 * queue is emptied after each, so a handler that moves the focus affects the next one. Pixel reads
 * also empty the queue first, so that pending paints are done before a colour is taken.
 */
#include "support.h"

#include <cstring>

// The current map is saved before the body merges the new colours in; the other way round the
// destructor would put the test's colours back.
SchemeColors::SchemeColors(const std::map<std::string, COLORREF>& colors)
    : m_saved(CColorMgr::Instance().GetColorMap()) {
  ColorTable table;
  for (const auto& entry : colors) table[entry.first] = ColorEntry{entry.second, true};
  CColorMgr::Instance().SetColorMap(table);
}

SchemeColors::~SchemeColors() { CColorMgr::Instance().SetColorMap(m_saved); }

void SchemeColors::Set(const std::string& key, COLORREF color) {
  ColorTable table;
  table[key] = ColorEntry{color, true};
  CColorMgr::Instance().SetColorMap(table);
}

ParentWindow::ParentWindow() {
  CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "parent", WS_POPUP | WS_VISIBLE, 0, 0,
           400, 300, nullptr, nullptr);
  platform::test::Pump();
}

ParentWindow::~ParentWindow() {
  // Destroying the window here, not in the base destructor, keeps the overrides and the two
  // vectors alive for the messages that destruction sends.
  DestroyWindow();
  platform::test::Pump();
}

BOOL ParentWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  // lParam is the control's window; it is 0 for menu and accelerator commands, which are not
  // recorded.
  if (lParam) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT ParentWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  messages.push_back(message);
  return CWnd::WindowProc(message, wParam, lParam);
}

void PumpTranslated(HWND top) {
  MSG msg;
  // The guard ends the loop even if a window posts itself messages without end.
  for (int guard = 0; guard < 100000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    // A message consumed by PreTranslateMessage must be neither translated nor dispatched.
    if (CWnd::WalkPreTranslateTree(top, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

void KeyTranslated(HWND top, UINT vk, std::initializer_list<UINT> modifiers) {
  for (UINT m : modifiers) {
    platform::test::KeyDown(m);
    PumpTranslated(top);
  }
  platform::test::KeyDown(vk);
  PumpTranslated(top);
  platform::test::KeyUp(vk);
  PumpTranslated(top);
  // Modifiers are released in reverse order, the last one pressed first.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
    platform::test::KeyUp(*it);
    PumpTranslated(top);
  }
}

void TypeTranslated(HWND top, const char* gbk) {
  // Bytes are read as unsigned, since GBK bytes from 0x80 up would otherwise be sign-extended in
  // WPARAM. A two-byte character arrives as two WM_CHAR messages.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk); *p; ++p) {
    HWND target = ::GetFocus();
    if (!target) return;
    ::PostMessage(target, WM_CHAR, *p, 1);
    PumpTranslated(top);
  }
}

void SetClipboardText(const char* text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  const size_t size = std::strlen(text) + 1;
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  // The size includes the terminating zero that CF_TEXT needs. Once SetClipboardData succeeds the
  // system owns the block, so it is not freed here.
  std::memcpy(::GlobalLock(memory), text, size);
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_TEXT, memory);
  ::CloseClipboard();
}

std::string TextOf(HWND hwnd) { return platform::test::Text(hwnd); }

COLORREF PixelAt(HWND hwnd, int x, int y) {
  platform::test::Pump();
  return platform::test::WindowPixel(hwnd, x, y);
}

COLORREF ClientPixelAt(HWND hwnd, int x, int y) {
  RECT window;
  ::GetWindowRect(hwnd, &window);
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  // With the window at (100, 100) and its client origin at (102, 102), client point (0, 5) becomes
  // window point (2, 7).
  return PixelAt(hwnd, x + origin.x - window.left, y + origin.y - window.top);
}
