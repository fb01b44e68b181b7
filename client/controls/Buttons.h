#pragma once
// The client's own buttons:
// - CCustomButtonBase: an owner-drawn push button with four looks (normal,
//   hover, pressed, disabled), a colour table per part of its face, hover
//   tracking, an optional tooltip and an optional state bitmap;
// - CSkinButton: paints each look from one frame of a state bitmap;
// - CMyButton: the push button of every dialog, a vertical gradient with a
//   one-pixel frame in the seven colours and the font of the scheme;
// - CMyCheckButton: a check box that also toggles on Enter and Space;
// - CGuiColorButton: a flat colour button (check, radio or push) that paints
//   itself with checked, unchecked and hover colours.
#include <string>

#include <afxcmn.h>
#include <afxwin.h>

// The look passed to DrawFace: one of these, plus kLookFocus with the focus.
constexpr UINT kLookNormal = 1;
constexpr UINT kLookHover = 2;
constexpr UINT kLookPressed = 4;
constexpr UINT kLookDisabled = 8;
constexpr UINT kLookFocus = 0x10;

// Index of the colour tables and state frames for a look.
int LookTableIndex(UINT look);

// An owner-drawn push button keeps its owner-draw type when the dialog
// manager makes it the default button or takes that away; it remembers
// which it is and answers the dialog manager accordingly.
class CDefaultButtonState {
 public:
  void Init(HWND button);
  // The style to pass on for BM_SETSTYLE.
  WPARAM OnSetStyle(WPARAM style);
  UINT DialogCode() const;
  bool IsDefault() const { return m_default; }

 private:
  bool m_default = false;
};

class CCustomButtonBase : public CButton {
 public:
  static constexpr int kLooks = 4;
  CCustomButtonBase();

  virtual HFONT SetTextFont(HFONT font);
  virtual void DrawFace(CDC* dc, CRect* item, UINT look);
  virtual void DrawBackground(CDC* dc, CRect* item);
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}

  void SetBorderColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);
  void SetFillColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);
  void SetTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);
  COLORREF SetBackColor(COLORREF color);
  COLORREF GetBackColor() const { return m_backColor; }
  // Splits the bitmap's width into `count` (1 to 4) frames, in look order.
  HBITMAP SetStateImage(HBITMAP bitmap, int count);
  const RECT& GetStateFrame(int index) const { return m_stateFrames[index]; }
  void SetToolTip(BOOL enable, const char* text);
  bool IsHovered() const { return m_hover != 0; }
  // The look DrawItem computes from the item state.
  UINT LookOf(UINT itemState) const;
  void LoadColors();

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetUp();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  afx_msg UINT OnGetDlgCode() { return m_defaultState.DialogCode(); }
  DECLARE_MESSAGE_MAP()

 protected:
  CDefaultButtonState m_defaultState;
  int m_hover = 0;
  COLORREF m_backColor;
  COLORREF m_frameColors[kLooks];
  COLORREF m_fillColors[kLooks];
  COLORREF m_textColors[kLooks];
  HFONT m_font;
  UINT m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  HBITMAP m_stateImage = nullptr;
  RECT m_stateFrames[kLooks];
  CToolTipCtrl m_toolTip;
  std::string m_toolTipText;
  int m_toolTipOn = 0;
  bool m_setUp = false;
};

class CSkinButton : public CCustomButtonBase {
 public:
  void DrawFace(CDC* dc, CRect* item, UINT look) override;
};

class CMyButton : public CButton {
 public:
  static constexpr int kColorSlots = 7;
  enum ColorSlot {
    kFocusFrame = 0,
    kHoverText = 1,
    kFrame = 2,
    kText = 3,
    kGradientTop = 4,
    kFocusText = 5,
    kGradientBottom = 6
  };
  // 0, or 3 for a slot above 6 (nothing changes then).
  DWORD SetColor(int slot, COLORREF color, BOOL repaint = TRUE);
  COLORREF GetColor(int slot) const { return slot >= 0 && slot < kColorSlots ? m_colors[slot] : 0; }
  void LoadStyle();
  void LoadColors();
  bool IsMouseOver() const { return m_mouseOver; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnFontsChanged(WPARAM, LPARAM);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  afx_msg UINT OnGetDlgCode() { return m_defaultState.DialogCode(); }
  DECLARE_MESSAGE_MAP()

 protected:
  CDefaultButtonState m_defaultState;
  COLORREF m_colors[kColorSlots] = {0, 0, 0, 0, 0, 0, 0};
  bool m_mouseOver = false;
};

class CMyCheckButton : public CButton {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
};

class CGuiColorButton : public CButton {
 public:
  void SetNormalColors(COLORREF fill, COLORREF text);
  void SetCheckedColors(COLORREF fill, COLORREF text);
  void SetHoverColors(COLORREF fill, COLORREF text);
  void SetBorderColor(COLORREF color) { m_frameColor = color; }
  void SetTextFormat(UINT format) { m_textFormat = format; }
  bool IsHovered() const { return m_hover != 0; }
  void DrawItem(LPDRAWITEMSTRUCT) override {}

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnEnable(BOOL enable);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_checkedText = 0x646F71;
  COLORREF m_normalText = 0x646F71;
  COLORREF m_checkedFill = 0xFEFCFC;
  COLORREF m_normalFill = 0xD7E5E5;
  COLORREF m_frameColor = 0x99A8AC;
  COLORREF m_hoverText = 0x0000FF;
  COLORREF m_hoverFill = 0xD7E5E5;
  UINT m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  int m_hover = 0;
};
