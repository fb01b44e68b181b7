#pragma once
// Static controls that paint themselves flicker-free in the scheme colours,
// and a progress bar with a colour gradient:
// - CTextCtrl: a label with a scheme background and text colour and a
//   colour of its own while disabled;
// - CRoundText: the same label on a filled ellipse;
// - CQuotaText: a price cell that shows a new value in an up or down colour
//   for one second, then in the normal price colour;
// - CImageStatic: a background colour with a bitmap at its natural size;
// - CAutoTimeText: a clock HH:MM:SS that moves one second on every tick;
// - CGradientProgressCtrl: a bar whose filled part runs through a gradient,
//   with an optional percentage and caption.
#include <string>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/controls/Timing.h"

class CTextCtrl : public CStatic {
 public:
  static constexpr int kFormatFromStyle = -1;

  virtual void DrawContent(CDC* dc, const RECT* client);
  virtual void LoadColors();
  void SetText(const char* text, BOOL invalidate);
  // Sets the text colour and keeps it through scheme changes.
  void SetTextColor(COLORREF color);
  void SetTextFormat(int format) { m_textFormat = format; }
  int GetTextFormat() const { return m_textFormat; }
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF GetDisabledTextColor() const { return m_disabledTextColor; }
  COLORREF GetBackColor() const { return m_backColor; }

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_textColor = 0;
  COLORREF m_disabledTextColor = 0xEEEEEE;
  COLORREF m_backColor = 0xFFFFFF;
  int m_textFormat = kFormatFromStyle;
  BOOL m_textColorFixed = FALSE;
};

class CRoundText : public CTextCtrl {
 public:
  CRoundText();
  ~CRoundText() override;
  void DrawContent(CDC* dc, const RECT* client) override;
  void LoadColors() override;

 private:
  HBRUSH m_brush = nullptr;
};

class CQuotaText : public CTextCtrl {
 public:
  static constexpr UINT_PTR kHighlightTimer = 2000;
  static constexpr UINT kHighlightMilliseconds = 1000;
  enum PaletteIndex { kNormal = 0, kBull = 1, kBear = 2, kPaletteSize = 3 };

  void LoadColors() override;
  // Shows the text in the palette colour for one second.
  void SetHighlightText(const char* text, int index);
  void ShowPaletteColor(int index);
  COLORREF GetPaletteColor(int index) const { return m_palette[index]; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_palette[kPaletteSize] = {0, 0, 0};
};

class CImageStatic : public CStatic {
 public:
  // The caller keeps the handle; it is read at every paint.
  void SetImage(HBITMAP& image) { m_image = &image; }
  void SetBkColor(COLORREF color) { m_backColor = color; }

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 protected:
  HBITMAP* m_image = nullptr;
  COLORREF m_backColor = 0xFFFFFF;
};

class CAutoTimeText : public CTextCtrl {
 public:
  static constexpr UINT_PTR kTickTimer = 2000;

  void SetCountUp(bool up) { m_countUp = up ? 1 : 0; }
  CTiming& Time() { return m_time; }
  void ShowTime();

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  int m_countUp = 1;
  CTiming m_time;
};

// The filled width of a progress bar of that client width: the part of the
// range up to the position, 0 for an empty range.
int ProgressFilledWidth(int lower, int upper, int position, int clientWidth);
// The percentage shown: the same part in hundredths, 0 for an empty range.
int ProgressPercent(int lower, int upper, int position);

class CGradientProgressCtrl : public CProgressCtrl {
 public:
  void SetRange(int lower, int upper);
  void SetPos(int position);
  void SetStartColor(COLORREF color) { m_startColor = color; }
  void SetEndColor(COLORREF color) { m_endColor = color; }
  void SetBkColor(COLORREF color) { m_backColor = color; }
  void SetTextColor(COLORREF color) { m_textColor = color; }
  void ShowPercent(BOOL show) { m_showPercent = show; }
  void ShowCaption(BOOL show, const char* caption);
  int GetLower() const { return m_lower; }
  int GetUpper() const { return m_upper; }
  int GetPosition() const { return m_position; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 protected:
  int m_lower = 0;
  int m_upper = 100;
  int m_position = 0;
  COLORREF m_startColor = RGB(0, 0, 255);
  COLORREF m_endColor = RGB(255, 0, 0);
  COLORREF m_backColor = RGB(255, 255, 255);
  COLORREF m_textColor = RGB(0, 0, 0);
  BOOL m_showPercent = FALSE;
  BOOL m_showCaption = FALSE;
  CFont m_font;
  CString m_caption;
};
