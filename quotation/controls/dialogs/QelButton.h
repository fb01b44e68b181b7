#pragma once
// Owner-drawn buttons of the control library.
//
// CQelButton: a flat button with an optional icon or bitmap (a second one
// while the mouse is over it), four frame styles, a tooltip and a hand
// cursor; its colours and font are those of the shared drawing resources,
// read at every drawing. CCustomButtonBase fills, frames and labels itself
// with fixed colours per state (normal, hover, pressed, disabled); its
// subclass CSkinButton paints one cell of a picture strip per state.
#include <afxcmn.h>
#include <afxwin.h>

class CQelButton : public CButton {
  DECLARE_DYNAMIC(CQelButton)
 public:
  CQelButton();
  ~CQelButton() override;

  void SetBitmaps(HBITMAP bitmap, BOOL own, HBITMAP hot = nullptr);
  void SetIcons(HICON icon, BOOL own, HICON hot = nullptr);
  void LoadBitmaps(UINT resourceId, UINT hotResourceId = 0);
  void SetGlyph(int glyph) { m_nGlyph = glyph; }
  void SetTooltipText(LPCSTR text);
  void SetBkColorRef(const COLORREF* color) { m_pBkColor = color; }
  void SetTextColorRef(const COLORREF* color) { m_pTextColor = color; }
  void SetFlatStyle(int style) { m_nFlatStyle = style; }
  void SetImageRight(BOOL right) { m_bImageRight = right; }
  void SetHandCursor(HCURSOR cursor) { m_hCursor = cursor; }
  int GetFlatStyle() const { return m_nFlatStyle; }
  BOOL IsHover() const { return m_bHover; }
  BOOL IsPressed() const { return m_bPressed; }
  CToolTipCtrl& Tooltip() { return m_tooltip; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  virtual void FreeImages();
  virtual CSize SizeToContent(BOOL getOnly);
  virtual void DrawFocus(CDC* dc, CRect rect);
  virtual void DrawContent(CDC* dc, CRect rect, UINT itemState);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnMouseMove(UINT flags, CPoint point);
  void Repaint();

  int m_nFlatStyle = 0;
  BOOL m_bImageRight = FALSE;
  CFont* m_pFont;
  BOOL m_bPressed = FALSE;
  BOOL m_bHover = FALSE;
  BOOL m_bCaptured = FALSE;
  BOOL m_bInside = FALSE;
  int m_cxImage = 0, m_cyImage = 0;
  HICON m_hIcon = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HICON m_hIconHot = nullptr;
  HBITMAP m_hBitmapHot = nullptr;
  BOOL m_bOwnImages = FALSE;
  int m_nGlyph = -1;
  CToolTipCtrl m_tooltip;
  HCURSOR m_hCursor = nullptr;
  int m_cxPressShift = 2, m_cyPressShift = 2;
  const COLORREF* m_pBkColor;
  const COLORREF* m_pTextColor;
};

class CCustomButtonBase : public CButton {
  DECLARE_DYNAMIC(CCustomButtonBase)
 public:
  // State codes of DrawFace; Focused is added to one of the others.
  enum : UINT { Normal = 1, Hover = 2, Pressed = 4, Disabled = 8, Focused = 0x10 };
  // Index of a state's colours and picture: 0 normal, 1 hover, 2 pressed,
  // 3 disabled.
  static int StateIndex(UINT state);

  CCustomButtonBase();
  ~CCustomButtonBase() override;

  void SetTip(BOOL active, LPCSTR text);
  void SetColors(int index, COLORREF frame, COLORREF fill, COLORREF text);
  void SetBkPicture(HBITMAP picture, int x, int y);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  virtual void DrawFace(CDC* dc, CRect rect, UINT state);
  virtual void DrawBackground(CDC* dc, CRect rect);
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL IsTracking() const { return m_bTracking; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bTracking = FALSE;
  COLORREF m_crBk;
  COLORREF m_crFrame[4];
  COLORREF m_crFill[4];
  COLORREF m_crText[4];
  HFONT m_hFont = nullptr;
  UINT m_nTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  HBITMAP m_hBkPicture = nullptr;
  int m_xBkPicture = 0, m_yBkPicture = 0;
  HBITMAP m_hSkin = nullptr;
  CRect m_rcStates[4];
  CToolTipCtrl m_tooltip;
  LPCSTR m_pszTip = nullptr;
  BOOL m_bTipActive = FALSE;
};

class CSkinButton : public CCustomButtonBase {
  DECLARE_DYNAMIC(CSkinButton)
 public:
  ~CSkinButton() override;
  // Loads the PNG resource and splits it into `states` equal cells side by
  // side (at most four are kept: one per state).
  void SetSkin(UINT resourceId, int states);
  // The same from a bitmap the button takes over.
  void SetSkinBitmap(HBITMAP bitmap, int states);
  void DrawFace(CDC* dc, CRect rect, UINT state) override;
  void DrawBackground(CDC* dc, CRect rect) override;
  const CRect& StateRect(int index) const { return m_rcStates[index]; }
};
