#pragma once
// A block of text (agreements, notices, information texts) in a child
// window that scrolls with drawn scroll bars when the text is larger than
// the window; one vertical scroll unit is one text line. The text is the
// window text; colours follow the scheme ("clrText" on "clrbk") from the
// first skin on, black on white before it.
#include "client/controls/ScrollDlg.h"

class CTextDlg : public CScrollDlgEx {
 public:
  // A text format that takes the alignment from the window style at the
  // next paint.
  static constexpr UINT kFormatFromStyle = UINT(-1);

  explicit CTextDlg(CWnd* parent);

  // Sets the text, measures it, scrolls back to the top-left and repaints.
  void SetText(const char* text);
  void SetTextFormat(UINT format) { m_textFormat = format; }
  void SetMargins(const RECT& margins) { m_margins = margins; }
  COLORREF GetTextColour() const { return m_textDrawColor; }
  COLORREF GetBackColour() const { return m_textBackColor; }
  void ApplySkin() override;

  // Creates the window as a child of the parent given at construction.
  BOOL CreateChild(CWnd* parent);

 protected:
  void PaintText(HDC dc, const RECT& area);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_textDrawColor = RGB(0, 0, 0);
  COLORREF m_textBackColor = RGB(255, 255, 255);
  UINT m_textFormat = 0;
  RECT m_margins = {2, 0, 2, 0};
  bool m_skinned = false;
};
