#pragma once
// Message boxes of the trading client. Without a presenter nothing
// is shown: the question is recorded and the answer a test (or a head-less
// run) has set is given, 0 ("could not be shown") when none is set.
#include <string>

#include <windows.h>

// The documented values, spelled as the window layer spells them.
#ifndef MB_OK
#define MB_OK 0x00000000L
#endif
#ifndef MB_OKCANCEL
#define MB_OKCANCEL 0x00000001L
#endif
#ifndef MB_YESNO
#define MB_YESNO 0x00000004L
#endif
#ifndef MB_ICONEXCLAMATION
#define MB_ICONEXCLAMATION 0x00000030L
#endif
#ifndef MB_ICONWARNING
#define MB_ICONWARNING MB_ICONEXCLAMATION
#endif
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDYES
#define IDYES 6
#endif
#ifndef IDNO
#define IDNO 7
#endif

// Shows a message box and returns the button pressed (IDYES, IDNO, ...), or 0
// when it could not be shown.
int ShellMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The function that shows message boxes for real (the program sets the
// window layer's message box; tests leave it unset). Every message box is
// recorded as below either way; with a presenter its answer is the
// presenter's. Null removes it.
using ShellMessageBoxPresenter = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetShellMessageBoxPresenter(ShellMessageBoxPresenter presenter);

// What the stand-in was last asked and what it answers.
struct MessageBoxStandIn {
  static void SetAnswer(int answer);
  static int Count();  // message boxes asked for so far
  static std::string LastText();
  static std::string LastCaption();
  static UINT LastType();
  static HWND LastOwner();
  static void Reset();
};
