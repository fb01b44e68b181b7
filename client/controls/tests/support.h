#pragma once
// Helpers of the toolkit's tests: a colour scheme with a colour of its own
// per key (restored afterwards), a framework parent window, a message pump
// that gives windows their PreTranslateMessage as the program's loop does,
// and keyboard input through that pump.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/foundation/ColorFontMgr.h"
#include "platform/user_test.h"

// Installs the colours (merged over the scheme in use) and restores the
// scheme's colours when it goes.
class SchemeColors {
 public:
  explicit SchemeColors(const std::map<std::string, COLORREF>& colors);
  ~SchemeColors();
  void Set(const std::string& key, COLORREF color);

 private:
  ColorTable m_saved;
};

// A visible top-level framework window for controls, 400 by 300.
class ParentWindow : public CWnd {
 public:
  ParentWindow();
  ~ParentWindow() override;
  // Commands and notifications it received: (control id, code).
  std::vector<std::pair<int, int>> commands;
  std::vector<UINT> messages;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Handles what is pending; each message first goes through the
// PreTranslateMessage of the windows from its target up to `top`.
void PumpTranslated(HWND top);
void KeyTranslated(HWND top, UINT vk, std::initializer_list<UINT> modifiers = {});
void TypeTranslated(HWND top, const char* gbk);
// Puts GBK text on the clipboard.
void SetClipboardText(const char* text);
std::string TextOf(HWND hwnd);
// The colour at window coordinates of the window (its frame included).
COLORREF PixelAt(HWND hwnd, int x, int y);
// The colour at client coordinates of the window.
COLORREF ClientPixelAt(HWND hwnd, int x, int y);
