#pragma once
// A toolbar that paints itself flat: every visible button is a coloured
// rectangle with its text centred on one line, coloured by its state
// (normal, under the mouse, pressed, disabled; a disabled button keeps its
// colours when pressed or under the mouse). The base supplies no texts:
// derived bars (the menu bar of the title bar) answer GetButtonText. The
// common toolbar underneath keeps the buttons, their states and hit
// testing, and sends their commands.
#include <string>

#include <afxcmn.h>

class CToolBarXP : public CToolBarCtrl {
 public:
  static constexpr COLORREF kNormalBack = RGB(0x33, 0x33, 0x33);
  static constexpr COLORREF kHotBack = RGB(0xC0, 0xDD, 0xFC);
  static constexpr COLORREF kPressedBack = RGB(0x56, 0x56, 0x56);
  static constexpr COLORREF kDisabledBack = RGB(0xFB, 0xFB, 0xFB);
  static constexpr COLORREF kNormalText = RGB(0xFF, 0xFF, 0xFF);
  static constexpr COLORREF kHotText = RGB(0, 0, 0);
  static constexpr COLORREF kPressedText = RGB(0, 0, 0);
  static constexpr COLORREF kDisabledText = RGB(0xE5, 0xE5, 0xE5);

  CToolBarXP() = default;

  // Paints one button; exactly one of the four states is true.
  virtual void DrawButton(HDC dc, const RECT& rect, int index, bool normal, bool disabled, bool hot, bool pressed);
  // The text and command id of the button at the index; false for none.
  virtual bool GetButtonText(int index, std::string& text, int& commandId);

  void SetNormalBack(COLORREF color) { m_normalBack = color; }
  void SetHotBack(COLORREF color) { m_hotBack = color; }
  void SetPressedBack(COLORREF color) { m_pressedBack = color; }
  void SetDisabledBack(COLORREF color) { m_disabledBack = color; }
  void SetNormalText(COLORREF color) { m_normalText = color; }
  void SetHotText(COLORREF color) { m_hotText = color; }
  void SetPressedText(COLORREF color) { m_pressedText = color; }
  void SetDisabledText(COLORREF color) { m_disabledText = color; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_normalBack = kNormalBack;
  COLORREF m_hotBack = kHotBack;
  COLORREF m_pressedBack = kPressedBack;
  COLORREF m_disabledBack = kDisabledBack;
  COLORREF m_normalText = kNormalText;
  COLORREF m_hotText = kHotText;
  COLORREF m_pressedText = kPressedText;
  COLORREF m_disabledText = kDisabledText;
};
