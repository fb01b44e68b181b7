/*
 * Shows the window text as a block that can be larger than the window. SetText stores and measures
 * the text and hands the size with margins to the scrolling base class; OnPaint then draws the
 * full block into a memory bitmap and copies the part at the current scroll offset.
 */
#include "client/controls/TextDlg.h"

#include <algorithm>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
// The character whose height is one text line.
const char kLineSample[] = "中";
}  // namespace

BEGIN_MESSAGE_MAP(CTextDlg, CScrollDlgEx)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTextDlg::CTextDlg(CWnd* parent) : CScrollDlgEx(kEmptyChildDialogTemplate, parent, false) {}

BOOL CTextDlg::CreateChild(CWnd* parent) { return Create(kEmptyChildDialogTemplate, parent); }

void CTextDlg::ApplySkin() {
  // The colours are set before the base class applies its part of the skin.
  m_textDrawColor = SchemeColor("clrText");
  m_textBackColor = SchemeColor("clrbk");
  CScrollDlgEx::ApplySkin();
}

void CTextDlg::SetText(const char* text) {
  SetWindowText(text ? text : "");
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  // Without a font nothing can be measured, and the scroll range keeps its previous size.
  if (font) {
    SIZE line;
    if (GetTextExtentSize(kLineSample, font, nullptr, line)) SetVerticalStep(line.cy);
    SIZE size = {0, 0};
    GetTextSize(GetWindowString(m_hWnd).c_str(), font, nullptr, size);
    size.cx += m_margins.left + m_margins.right;
    size.cy += m_margins.top + m_margins.bottom;
    // The offset goes back to the start before the new size is set, so an offset from a longer
    // text is not carried over.
    ResetOffset();
    SetContentSize(size, true);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTextDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientArea(client);
  // At least as large as the window, so a short text still has background behind it everywhere.
  RECT area = {0, 0, std::max<int>(client.Width(), m_contentSize.cx), std::max<int>(client.Height(), m_contentSize.cy)};
  {
    // The bitmap holds the whole content. An offset of -40 makes the copy below start at row 40.
    CMDC memory(m_hWnd, area.right, area.bottom);
    HDC dc = memory.GetSafeHdc();
    const int saved = ::SaveDC(dc);
    memory.FillSolid(m_textBackColor);
    PaintText(dc, area);
    ::BitBlt(paint, 0, 0, client.Width(), client.Height(), dc, -m_offset.x, -m_offset.y, SRCCOPY);
    ::RestoreDC(dc, saved);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CTextDlg::PaintText(HDC dc, const RECT& area) {
  const int saved = ::SaveDC(dc);
  // The alignment found in the style is stored, so it is looked up once per request.
  if (m_textFormat == kFormatFromStyle) {
    const DWORD style = GetStyle();
    m_textFormat = (style & SS_RIGHT) ? DT_RIGHT : (style & SS_CENTER) ? DT_CENTER : DT_LEFT;
  }
  if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))) ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textDrawColor);
  RECT inner = {area.left + m_margins.left, area.top + m_margins.top, area.right - m_margins.right,
                area.bottom - m_margins.bottom};
  const std::string text = GetWindowString(m_hWnd);
  ::DrawText(dc, text.c_str(), -1, &inner, m_textFormat);
  ::RestoreDC(dc, saved);
}
