#pragma once
// The fixture of the edit controls' tests: the parent window of
// NotifyTest, and the control's text and the clipboard's as the tests read
// and set them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notify_fixture.h"

namespace ctltest {

class EditTest : public NotifyTest {
 protected:
  static std::string TextOf(HWND h) {
    char buf[64] = "";
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
  // The clipboard's text; empty when it holds none.
  static std::string Clipboard() {
    std::string s;
    if (!OpenClipboard(nullptr)) return s;
    if (HANDLE g = GetClipboardData(CF_TEXT)) {
      if (const char* p = (const char*)GlobalLock(g)) s = p;
      GlobalUnlock(g);
    }
    CloseClipboard();
    return s;
  }
  static void PutClipboard(const std::string& s) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(0x0002, s.size() + 1);
    strcpy((char*)GlobalLock(g), s.c_str());
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
  }
};

}  // namespace ctltest
