/*
 * Lays out and paints a scrollable text of plain lines and label/value rows. Layout does the
 * sizing: it makes an off-screen buffer with the font selected, has Measure work out the label
 * column and the content height in it, then fits the window and the scroll range. Painting splits
 * the text again, draws it into that buffer shifted by the scroll position and copies the result
 * to the screen. Scrolling changes just the position and repaints. Setting a text only stores it,
 * so Layout has to follow before the sizes fit; a font change runs Layout by itself.
 */
#include "client/controls/AutoWrapTipsWnd.h"

#include <algorithm>
#include <list>

#include "client/controls/SchemeLink.h"

namespace {
// Takes more than one byte, which is why the code steps over a colon by the size of the string
// found and not by 1.
const char kFullWidthColon[] = "：";
constexpr int kRightInset = 25;
constexpr int kScrollInset = 15;
constexpr int kWindowMargin = 10;
constexpr int kTipRectExtra = 40;
constexpr int kTipRectExtraScrolled = 70;
constexpr int kColonGap = 7;
constexpr int kValueGap = 14;
constexpr int kLineStep = 20;
constexpr int kPageStep = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CAutoWrapTipsWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
END_MESSAGE_MAP()

CAutoWrapTipsWnd::CAutoWrapTipsWnd() : m_font(SchemeFont("System")) {}

CAutoWrapTipsWnd::~CAutoWrapTipsWnd() {
  // The handle stays null if the window was never created, and then there is no group to leave.
  if (m_registered) LeaveGroup(kGroupFonts, m_registered);
}

HFONT CAutoWrapTipsWnd::Font() const {
  return m_font ? m_font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// A class registered with style 0 and no brush has no background of its own, so OnPaint has to
// fill it. The scroll bar style is given from the start; Layout shows or hides the bar later.
BOOL CAutoWrapTipsWnd::Create(CWnd* parent, const RECT& rect) {
  return CWnd::Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, kChildId);
}

int CAutoWrapTipsWnd::OnCreate(LPCREATESTRUCT) {
  Default();
  JoinGroup(kGroupFonts, m_hWnd);
  m_registered = m_hWnd;
  Layout(nullptr);
  // Only -1 from WM_CREATE stops the creation, so 1 lets it go on.
  return 1;
}

// Offsets count from the start of the whole text, not of the line. In "a\r\nb:c" a search from 0
// finds the colon at 4, beyond the line end at 1, and gives -1; a search from 3 gives 4.
int CAutoWrapTipsWnd::FindColon(const std::string& text, size_t from, std::string& colon) {
  const size_t wide = text.find(kFullWidthColon, from);
  const size_t ascii = text.find(':', from);
  // npos is the largest size_t, so when one kind of colon is missing the minimum is the other one.
  size_t found = std::min(wide, ascii);
  if (found == std::string::npos) return -1;
  const size_t lineEnd = text.find("\r\n", from);
  if (lineEnd != std::string::npos && found > lineEnd) return -1;
  colon = found == wide ? kFullWidthColon : ":";
  return int(found);
}

// An empty text gives one empty line, and a text ending in "\r\n" gives an empty last line.
std::vector<CAutoWrapTipsWnd::Line> CAutoWrapTipsWnd::SplitLines() const {
  const std::string text(m_text.GetString(), size_t(m_text.GetLength()));
  std::vector<Line> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    Line line{text.substr(start, end - start), -1, ""};
    std::string colon;
    const int found = FindColon(text, start, colon);
    // A colon in the first place has no label before it, so the line stays plain. Otherwise the
    // offset is made relative to the line: a colon at 13 in a line starting at 10 gives a labelEnd
    // of 3.
    if (found > int(start)) {
      line.labelEnd = found - int(start);
      line.colon = colon;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 2;
  }
  return lines;
}

std::string CAutoWrapTipsWnd::WrapValue(const std::string& value, int width) const {
  std::list<std::string> wrapped;
  // When wrapping yields no lines, the value is used as it is.
  if (WrapTextLines(value.c_str(), width, Font(), wrapped) <= 0) return value;
  std::string joined;
  for (const std::string& piece : wrapped) {
    if (!joined.empty()) joined += "\r\n";
    joined += piece;
  }
  return joined;
}

// The rectangle comes by value because DT_CALCRECT overwrites it; the caller still draws into its
// own.
int CAutoWrapTipsWnd::LineHeight(HDC dc, const std::string& text, RECT rect) const {
  ::DrawText(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK);
  int height = rect.bottom - rect.top;
  if (height == 0) {
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &extent);
    height = extent.cy;
  }
  return height;
}

// Needs m_textRect and a buffer with the font selected, and keeps the former figures when there is
// no DC. It takes two passes, because where the values start, and so how they wrap, depends on the
// widest label of the whole text.
void CAutoWrapTipsWnd::Measure() {
  HDC dc = m_buffer ? m_buffer->GetSafeHdc() : nullptr;
  if (!dc) return;
  const std::vector<Line> lines = SplitLines();
  m_labelWidth = kMinLabelWidth;
  for (const Line& line : lines) {
    if (line.labelEnd <= 0) continue;
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(dc, line.text.c_str(), line.labelEnd, &extent);
    m_labelWidth = std::max<int>(m_labelWidth, extent.cx);
  }
  m_contentHeight = 0;
  for (const Line& line : lines) {
    if (line.labelEnd < 0) {
      RECT r = m_textRect;
      ::DrawText(dc, line.text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
      m_contentHeight += r.bottom - r.top;
      continue;
    }
    SIZE colonExtent{0, 0};
    ::GetTextExtentPoint32(dc, line.colon.c_str(), int(line.colon.size()), &colonExtent);
    RECT value = m_textRect;
    // With a widest label of 95 and a colon 7 wide, values start 95 + 7 + 14 = 116 pixels from the
    // left edge; labels narrower than 80 still take 80.
    value.left = m_textRect.left + m_labelWidth + colonExtent.cx + kValueGap;
    const std::string text =
        WrapValue(line.text.substr(size_t(line.labelEnd) + line.colon.size()), value.right - value.left);
    RECT r = value;
    ::DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
    int height = r.bottom - r.top;
    // A value without height still has to take up a row. GetTextExtentPoint32 ignores line breaks,
    // so the whole text measured as one run gives the height of a single line.
    if (height == 0) {
      const std::string whole(m_text.GetString(), size_t(m_text.GetLength()));
      SIZE extent{0, 0};
      ::GetTextExtentPoint32(dc, whole.c_str(), int(whole.size()), &extent);
      height = extent.cy;
    }
    m_contentHeight += height;
  }
}

void CAutoWrapTipsWnd::Layout(const RECT* area) {
  if (area) m_textRect = *area;
  else ::GetClientRect(m_hWnd, &m_textRect);
  m_textRect.right -= kRightInset;
  m_scrollShown = false;
  // The buffer must exist before Measure, which measures in its DC. Its width is at least 1 even
  // for a very narrow area, and its height is the maximum because no more text than that shows at
  // once.
  m_buffer.reset(new CMDC(m_hWnd, std::max<int>(1, m_textRect.right - m_textRect.left), kMaxTextHeight));
  HDC dc = m_buffer->GetSafeHdc();
  if (dc) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SelectObject(dc, Font());
    ::SetTextColor(dc, SchemeColor("clrText"));
  }
  Measure();
  // Content of 12 pixels gives a text height of 20, 140 stays 140, and 600 is cut to 250.
  m_textRect.bottom = m_textRect.top + std::min(std::max(m_contentHeight, kMinTextHeight), kMaxTextHeight);
  RECT window = m_textRect;
  ::InflateRect(&window, kWindowMargin, kWindowMargin);
  if (::IsWindow(m_hWnd)) {
    MoveWindow(&window, TRUE);
    m_scrollPosition = 0;
    // The range ends at the hidden part, 600 - 250 = 350 in that case. No page size is set, so the
    // thumb can reach the maximum itself. The position returns to 0, so a new layout starts at the
    // top.
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_POS,
                    0,
                    std::max<int>(0, m_contentHeight - (m_textRect.bottom - m_textRect.top)),
                    0,
                    0,
                    0};
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  }
  if (m_contentHeight > kMaxTextHeight) {
    m_textRect.right -= kScrollInset;
    m_scrollShown = true;
  }
  if (::IsWindow(m_hWnd)) ::ShowScrollBar(m_hWnd, SB_VERT, m_scrollShown);
}

// From a right edge of 275 the result is 315 without a scroll bar. With one, Layout has already
// taken off 15, so it is 260 + 70 = 330.
RECT CAutoWrapTipsWnd::GetTipRect() const {
  RECT r = m_textRect;
  r.right += m_scrollShown ? kTipRectExtraScrolled : kTipRectExtra;
  return r;
}

void CAutoWrapTipsWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  HDC dc = m_buffer ? m_buffer->GetSafeHdc() : nullptr;
  // BeginPaint and EndPaint run even without a buffer; otherwise the window would stay invalid and
  // WM_PAINT would keep coming.
  if (!dc) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  // The buffer is kept between paints, so the clipping set below has to be undone at the end or it
  // would carry over into the next one.
  const int saved = ::SaveDC(dc);
  FillRectColor(dc, m_textRect, SchemeColor("clrbk"));
  ::IntersectClipRect(dc, m_textRect.left, m_textRect.top, m_textRect.right, m_textRect.bottom);
  ::SetTextColor(dc, SchemeColor("clrText"));
  const RECT running{m_textRect.left, m_textRect.top - m_scrollPosition, m_textRect.right,
                     m_contentHeight - m_scrollPosition};
  // Four rectangles, for label, colon, value and plain line, move down together by the height of
  // each row, so the next line can be of either kind.
  RECT label = running, colonRect = running, value = running, plain = running;
  label.right = m_labelWidth;
  colonRect.left = m_labelWidth + kColonGap;
  value.right = m_textRect.right;
  for (const Line& line : SplitLines()) {
    int height = 0;
    if (line.labelEnd >= 0) {
      SIZE colonExtent{0, 0};
      ::GetTextExtentPoint32(dc, line.colon.c_str(), int(line.colon.size()), &colonExtent);
      value.left = m_labelWidth + colonExtent.cx + kValueGap;
      const std::string labelText = line.text.substr(0, size_t(line.labelEnd));
      ::DrawText(dc, labelText.c_str(), -1, &label, DT_RIGHT | DT_SINGLELINE);
      ::DrawText(dc, line.colon.c_str(), -1, &colonRect, DT_SINGLELINE);
      std::string valueText = line.text.substr(size_t(line.labelEnd) + line.colon.size());
      // A space gives an empty value something to measure, so that the row keeps a height and the
      // next line is not drawn over it.
      if (valueText.empty()) valueText = " ";
      valueText = WrapValue(valueText, value.right - value.left);
      height = LineHeight(dc, valueText, value);
      ::DrawText(dc, valueText.c_str(), -1, &value, DT_WORDBREAK);
    } else {
      ::DrawText(dc, line.text.c_str(), -1, &plain, DT_WORDBREAK);
      height = LineHeight(dc, line.text, plain);
    }
    label.top += height;
    colonRect.top += height;
    value.top += height;
    plain.top += height;
  }
  ::RestoreDC(dc, saved);
  ::BitBlt(paint, 0, 0, m_textRect.right - m_textRect.left, m_textRect.bottom - m_textRect.top, dc, 0, 0, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

// With 600 pixels of content in 250 the range is 350, so a line down from 340 stops at 350 and not
// 360. When the text fits, the range is 0 and the position stays there.
void CAutoWrapTipsWnd::OnVScroll(UINT code, UINT position, CScrollBar*) {
  const int range = std::max<int>(0, m_contentHeight - (m_textRect.bottom - m_textRect.top));
  int next = m_scrollPosition;
  switch (code) {
    case SB_LINEUP:
      next -= kLineStep;
      break;
    case SB_LINEDOWN:
      next += kLineStep;
      break;
    case SB_PAGEUP:
      next -= kPageStep;
      break;
    case SB_PAGEDOWN:
      next += kPageStep;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      next = int(position);
      break;
    case SB_TOP:
      next = 0;
      break;
    case SB_BOTTOM:
      next = range;
      break;
    // Other codes, such as the end of a scroll, leave the position alone.
    default:
      return;
  }
  m_scrollPosition = std::min(std::max(next, 0), range);
  ::SetScrollPos(m_hWnd, SB_VERT, m_scrollPosition, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CAutoWrapTipsWnd::OnMouseWheel(UINT, short delta, CPoint) {
  // One message moves one line step of 20 pixels, however large the delta, and passes through the
  // same limits as the scroll bar.
  OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
  return TRUE;
}

void CAutoWrapTipsWnd::OnLButtonDown(UINT, CPoint) {
  // Wheel messages go to the window with the focus, so a click makes the text scrollable by wheel.
  SetFocus();
  Default();
}

LRESULT CAutoWrapTipsWnd::OnFontsChanged(WPARAM, LPARAM) {
  // The new font has to be stored first, because Layout selects it into the buffer and measures
  // with it.
  m_font = SchemeFont("System");
  Layout(nullptr);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 1;
}
