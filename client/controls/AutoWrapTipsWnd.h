#pragma once
// The tip or notice text of a popup dialog: a list of lines where a line
// "label：value" (full-width or ASCII colon) is a two-column row (labels
// right-aligned in a column as wide as the widest, the value wrapped to the
// rest) and any other line is wrapped over the whole width. The window grows
// with its text up to 250 pixels of text height and scrolls beyond.
#include <memory>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/DrawHelpers.h"

class CAutoWrapTipsWnd : public CWnd {
 public:
  static constexpr int kMaxTextHeight = 250;
  static constexpr int kMinTextHeight = 20;
  static constexpr int kMinLabelWidth = 80;
  static constexpr UINT kChildId = 10000;

  CAutoWrapTipsWnd();
  ~CAutoWrapTipsWnd() override;

  void SetTipText(const CString& text) { m_text = text; }
  // Lays the text out in the area (the window's own client area when
  // null), moves the window around it and sets the scroll range.
  void Layout(const RECT* area);
  // The text rectangle widened for the owner to size itself around.
  RECT GetTipRect() const;
  BOOL Create(CWnd* parent, const RECT& rect);

  const RECT& GetTextRect() const { return m_textRect; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetLabelWidth() const { return m_labelWidth; }
  bool HasScrollBar() const { return m_scrollShown; }
  int GetScrollPosition() const { return m_scrollPosition; }

  // The end of the label of the line starting at `from` of the text (the
  // earlier of "：" and ":"), -1 when the line has none; `colon` receives
  // the colon found.
  static int FindColon(const std::string& text, size_t from, std::string& colon);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnFontsChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  struct Line {
    std::string text;
    int labelEnd;  // -1 without a label
    std::string colon;
  };
  std::vector<Line> SplitLines() const;
  void Measure();
  // The value wrapped to the width, lines joined by "\r\n".
  std::string WrapValue(const std::string& value, int width) const;
  int LineHeight(HDC dc, const std::string& text, RECT rect) const;
  HFONT Font() const;

  std::unique_ptr<CMDC> m_buffer;
  HFONT m_font;
  RECT m_textRect{0, 0, 0, 0};
  bool m_scrollShown = false;
  CString m_text;
  int m_contentHeight = 1500;
  int m_labelWidth = kMinLabelWidth;
  int m_scrollPosition = 0;
  // The window as it joined the font group (the handle is gone when the
  // destructor runs).
  HWND m_registered = nullptr;
};
