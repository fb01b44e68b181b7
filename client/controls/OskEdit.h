#pragma once
// The password edit. The window shows one asterisk per character; the
// characters live in a protected character store and leave the control
// only through GetPassword. A button at the right end of the edit (in its
// non-client area) opens the on-screen keyboard just below the edit; the
// keyboard hides again when the edit loses the focus, on Escape, or when
// the dialog it is registered with is dragged (WM_MOVING).
//
// What the edit does not support, so that the text can only be typed,
// inserted at the caret and deleted with Backspace: selection with the
// mouse or with Shift and the cursor keys, double-click selection, the
// context menu, the clipboard (Ctrl+C/V/X, Shift+Insert, WM_COPY, WM_CUT,
// WM_PASTE, WM_CLEAR), undo, Delete, and the cursor keys (the caret moves
// only by a click).
#include <afxwin.h>

#include "client/controls/BaseEdit.h"
#include "client/controls/OskWnd.h"
#include "client/controls/ProtectedCharStore.h"
#include "client/controls/WndMsgPass.h"

class COskEdit : public CBaseEdit, public IMsgPassHandleInterface {
 public:
  static constexpr int kDefaultMaxLength = 18;
  static constexpr UINT kButtonImage = 2014;
  static constexpr COLORREF kButtonFrame = 0x00FFC2A2;

  COskEdit() = default;
  ~COskEdit() override;

  void SetKeyboardOffset(POINT offset) { m_keyboardOffset = offset; }
  void ShowButton(int on);
  void HideButton(int hide);
  void SetMaxLength(int length) { m_maxLength = length; }
  void EnableShuffleDigits() { m_keyboard.EnableShuffleDigits(1); }
  void EnableShuffleLetters() { m_keyboard.EnableShuffleLetters(1); }
  void SetShowOnClick(int on) { m_showOnClick = on; }
  void SetReadOnlyInput(int on) { m_readOnly = on; }
  void SetSymbolsRefused(int on) { m_symbolsRefused = on; }
  void SetLettersRefused(int on) { m_lettersRefused = on; }

  // The password. The work buffer is wiped before it is freed.
  void GetPassword(CString& password);
  void ClearText();
  bool IsKeyboardVisible() const;
  bool ShowKeyboard(bool show);
  int GetCharCount() const { return m_count; }
  bool IsButtonShown() const { return m_buttonShown != 0; }
  // The keyboard button in window coordinates.
  RECT ButtonRect() const;
  COskWnd& Keyboard() { return m_keyboard; }

  // Lets the handle show the edit the messages of its dialog window.
  void RegisterWith(CWndMsgPassHandle* handle);
  // Messages of the dialog window the edit is registered with: a drag
  // (WM_MOVING) hides the keyboard.
  int OnMsgProcBegin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnMsgProcEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT onCreate(WPARAM wParam, LPARAM lParam);
  LRESULT onReselect();
  LRESULT onMouseMove(WPARAM wParam);
  LRESULT onLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT onNcLButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onNcHitTest(LPARAM lParam);
  LRESULT onNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT onKey(UINT message, WPARAM key);
  LRESULT onPaint(UINT message, WPARAM wParam, LPARAM lParam);
  void onChar(UINT character);
  void onSetFocus();
  void onKillFocus();
  void onDestroy();

  void CreateKeyboard();
  void InsertRecord(CProtectedChar* record);
  void DeleteBeforeCaret();
  void ShowAsterisks(int selStart, int selEnd);
  bool PointInButton(LPARAM screenPoint) const;
  void DrawButton();

  COskWnd m_keyboard;
  POINT m_keyboardOffset{0, 0};
  CProtectedCharStore m_store;
  int m_count = 0;
  int m_maxLength = kDefaultMaxLength;
  int m_readOnly = 0;
  int m_symbolsRefused = 0;
  int m_lettersRefused = 0;
  int m_showOnClick = 0;
  HBITMAP m_buttonImage = nullptr;
  int m_buttonShown = 0;
  COLORREF m_buttonColor = 0x00FFFFFF;
};
