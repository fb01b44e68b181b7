#pragma once
// The keyboard wizard, a window of the analysis tools that sit above the
// manager: the tools install a factory at start and the library makes its
// one wizard through it. Without a factory there is no wizard, and requests
// 0x500 and 0x600 answer 0.
#include <afxwin.h>

struct ExpressRequest;
struct KeyboardPosition;

// The wizard's message with a typed character (wParam) and its data list
// (lParam).
constexpr UINT kMsgKeyboardChar = WM_USER + 10;
// The wizard's style bit that keeps it where it is.
constexpr DWORD kKeyboardFixedPosition = 0x400;

class IKeyboardWizard {
 public:
  virtual ~IKeyboardWizard() = default;
  // The wizard's window, a hidden pop-up at first.
  virtual HWND Window() const = 0;
  // Its style flags (0x220 at creation; 0x400 keeps its position).
  virtual DWORD Style() const = 0;
  // Its data list, handed to the wizard's window with every character.
  virtual void* List() = 0;
  // Empties and focuses the edit field and clears the typed text.
  virtual void ClearTyped() = 0;
  // The window the wizard reports what was picked to.
  virtual void SetReportWindow(HWND window) = 0;
  // Request 0x500: the value and the request go to the data list.
  virtual void Feed(intptr_t value, const ExpressRequest& request) = 0;
};
using KeyboardWizardFactory = IKeyboardWizard* (*)(HWND host);

// Installed by the tools at start; null removes it.
void InstallKeyboardWizardFactory(KeyboardWizardFactory factory);

// Request 0x500: makes the wizard when there is none, then feeds it; 0.
intptr_t FeedKeyboardList(intptr_t value, const ExpressRequest& request);
// Request 0x600: places, primes and shows the wizard with show command
// `show`; its window, or 0 without a wizard.
intptr_t ShowKeyboardWizard(intptr_t show, const ExpressRequest& request);
// The wizard's rectangle for a position record, from its current one.
CRect PlaceKeyboardWizard(const CRect& current, const KeyboardPosition& position);
