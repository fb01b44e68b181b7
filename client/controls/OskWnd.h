#pragma once
// The on-screen keyboard of the password edit: a pop-up of 51 keys (digits
// with Backspace, Shift with the symbols and Caps Lock, two rows of letters,
// a close key) on which a password is entered with the mouse. The window
// never takes the focus or the activation: it answers WM_MOUSEACTIVATE with
// MA_NOACTIVATE and carries WS_EX_NOACTIVATE. A key press becomes at once a
// protected character record, sent to the target window with the registered
// message "CCPopWnd MsgChar" (wParam the record, which the receiver owns);
// Backspace sends "CCPopWnd Backspace". No key text travels as a keyboard
// message. The digit and the letter keys can be put in a new random order
// each time the keyboard is shown.
#include <vector>

#include <afxwin.h>

// Kinds of the keys.
enum OskKeyKind : unsigned char {
  kOskDigit = 1,
  kOskSymbol = 2,
  kOskLetter = 3,
  kOskBackspace = 4,
  kOskShift = 5,
  kOskCapsLock = 6,
  kOskClose = 7
};

// States of a key.
constexpr int kOskNormal = 0;
constexpr int kOskShifted = 1;  // Shift and Caps Lock: latched
constexpr int kOskDisabled = 2;

struct COskKey {
  const char* label = nullptr;  // the special keys' text; null for character keys
  unsigned char normal = 0;
  unsigned char shifted = 0;
  RECT rect{};
  int state = kOskNormal;
  unsigned char kind = kOskDigit;

  // The character the key types now; 0 for the special keys and in the
  // disabled state.
  unsigned char Character() const;
};

class COskWnd : public CWnd {
 public:
  static constexpr int kKeyCount = 51;
  static constexpr int kWidth = 408;
  static constexpr int kHeight = 110;
  static constexpr COLORREF kBackground = 0x00C4882F;

  COskWnd() = default;
  ~COskWnd() override;

  // Creates the hidden keyboard, owned by the owner window (no parent).
  BOOL CreateKeyboard(HWND owner);
  void SetTarget(HWND target) { m_target = target; }
  HWND GetTarget() const { return m_target; }

  void SetShift(int on);
  void SetCaps(int on);
  void SetLettersOff(int on);
  void SetSymbolsOff(int on);
  void EnableShuffleDigits(int on) { m_shuffleDigits = on; }
  void EnableShuffleLetters(int on) { m_shuffleLetters = on; }
  // Shuffles what is to be shuffled and places the keys again.
  void PrepareShow();

  int GetShift() const { return m_shift; }
  int GetCaps() const { return m_caps; }
  const std::vector<COskKey*>& GetKeys() const { return m_keys; }
  const COskKey* GetHoverKey() const { return m_hover; }
  const COskKey* GetPressedKey() const { return m_pressed; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT onCreate(WPARAM wParam, LPARAM lParam);
  void onDestroy();
  LRESULT onMouseMove(LPARAM lParam);
  LRESULT onLButtonDown(LPARAM lParam);
  LRESULT onLButtonUp(LPARAM lParam);
  LRESULT onMouseLeave();
  void onPaint();

  void BuildKeys();
  void DeleteKeys();
  void PlaceKeys();
  COskKey* KeyAt(LPARAM lParam) const;
  void Press(COskKey* key);
  void SendChar(unsigned char character);
  void DrawKey(HDC dc, const COskKey& key);
  void DrawCharacterKey(HDC dc, const COskKey& key, COLORREF mainColor, COLORREF secondColor);
  void RepaintIfVisible();

  HWND m_target = nullptr;
  std::vector<COskKey*> m_keys;
  COLORREF m_background = kBackground;
  int m_tracking = 0;
  int m_shift = 0;
  int m_caps = 0;
  int m_symbolsOff = 0;
  int m_lettersOff = 0;
  int m_shuffleDigits = 0;
  int m_shuffleLetters = 0;
  HFONT m_largeFont = nullptr;
  HFONT m_smallFont = nullptr;
  HFONT m_labelFont = nullptr;
  HBITMAP m_closeImage = nullptr;
  HBITMAP m_closeHotImage = nullptr;
  // At most one of the two is set.
  COskKey* m_hover = nullptr;
  COskKey* m_pressed = nullptr;
};
