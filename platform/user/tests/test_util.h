#pragma once
// Helpers shared by the window layer's tests: a window class that records
// the messages it receives.
#include "platform/winbase.h"
#include "platform/winuser.h"

#include <algorithm>
#include <functional>
#include <cstring>

#include <string>
#include <vector>

namespace testutil {

struct Rec {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

std::vector<Rec>& log();
// Messages of interest only (no WM_GETICON, WM_NCPAINT etc. unless asked).
std::vector<UINT> messages(HWND h = nullptr, const std::vector<UINT>& only = {});
void clear();
const char* recorderClass();  // registers once; CS_DBLCLKS, white background
HWND makeTop(const char* title = "t", DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 10, int cx = 200,
             int cy = 150);
std::string names(const std::vector<UINT>& v);

// What a recorder window answers, per message (set before sending).
extern LRESULT (*g_answer)(HWND, UINT, WPARAM, LPARAM, bool* handled);
}  // namespace testutil
