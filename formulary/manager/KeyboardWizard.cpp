/*
 * Keeps the library's one wizard and serves the two requests for it. FeedKeyboardList may create
 * the wizard, while ShowKeyboardWizard only uses an existing one, so a feed must come first or
 * showing returns 0. Library() owns the wizard; replacing or clearing the factory leaves a wizard
 * already made in place.
 */
#include "formulary/manager/KeyboardWizard.h"

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/FormularyState.h"
#include "platform/idtable.h"

namespace {
KeyboardWizardFactory g_factory = nullptr;

IKeyboardWizard* CreateKeyboardWizard() {
  FormularyLibrary& lib = Library();
  if (!lib.keyboardWizard && g_factory) lib.keyboardWizard.reset(g_factory(lib.hostWindow));
  return lib.keyboardWizard.get();
}
}  // namespace

void InstallKeyboardWizardFactory(KeyboardWizardFactory factory) { g_factory = factory; }

intptr_t FeedKeyboardList(intptr_t value, const ExpressRequest& request) {
  if (IKeyboardWizard* wizard = CreateKeyboardWizard()) wizard->Feed(value, request);
  return 0;
}

// Moves the rectangle without resizing it. Edges apply in order, so RIGHT overrides LEFT and
// BOTTOM overrides TOP. For a width of 200, RIGHT at 150 gives left -50, which is then shifted to
// 0..200.
CRect PlaceKeyboardWizard(const CRect& current, const KeyboardPosition& position) {
  const int width = current.Width(), height = current.Height();
  CRect rect = current;
  if (position.flags & KeyboardPosition::LEFT) {
    rect.left = position.left < 0 ? 0 : position.left;
    rect.right = rect.left + width;
  }
  if (position.flags & KeyboardPosition::TOP) {
    rect.top = position.top;
    rect.bottom = rect.top + height;
  }
  if (position.flags & KeyboardPosition::RIGHT) {
    rect.right = position.right;
    rect.left = rect.right - width;
    if (rect.left < 0) rect.SetRect(0, rect.top, width, rect.bottom);
  }
  if (position.flags & KeyboardPosition::BOTTOM) {
    rect.bottom = position.bottom;
    rect.top = rect.bottom - height;
    if (rect.top < 0) rect.SetRect(rect.left, 0, rect.right, height);
  }
  return rect;
}

intptr_t ShowKeyboardWizard(intptr_t show, const ExpressRequest& request) {
  FormularyLibrary& lib = Library();
  IKeyboardWizard* wizard = lib.keyboardWizard.get();
  if (!wizard) return 0;
  HWND window = wizard->Window();
  const CString* text = static_cast<const CString*>(request.m_pFirst);
  // The cast to BYTE keeps the lead byte of a double-byte character at 0x80 or above where char is
  // signed; 0 stands for no character.
  const BYTE typed = text && !text->IsEmpty() ? static_cast<BYTE>((*text)[0]) : 0;
  const auto* position = static_cast<const KeyboardPosition*>(request.m_pSecond);
  if (position) lib.keyboardPosition = *position;
  // Old input is cleared only when a hidden wizard is about to appear, and before the character is
  // sent, which would otherwise be wiped with it.
  if (show == SW_SHOW && !::IsWindowVisible(window) && typed < 0x80) wizard->ClearTyped();
  if (typed) ::SendMessage(window, kMsgKeyboardChar, typed, reinterpret_cast<LPARAM>(wizard->List()));
  if (position) {
    wizard->SetReportWindow(platform::ResolveAs<HWND__>(position->window));
    if (!(wizard->Style() & kKeyboardFixedPosition) && (position->left != 0 || position->top != 0)) {
      CRect current;
      ::GetWindowRect(window, &current);
      const CRect placed = PlaceKeyboardWizard(current, *position);
      if (placed != current) ::MoveWindow(window, placed.left, placed.top, placed.Width(), placed.Height(), TRUE);
    }
  }
  ::ShowWindow(window, static_cast<int>(show));
  return reinterpret_cast<intptr_t>(window);
}
