#include "quotation/shell/LineStudyBar.h"

#include <stdint.h>

#include <cmath>

#include "quotation/shell/TradeArea.h"

namespace qshell {

IMPLEMENT_DYNAMIC(CLineStudyBar, CNewToolBar)

const std::vector<LineStudyButton>& LineStudyButtons() {
  static const std::vector<LineStudyButton> buttons = {
      {30095, "阻速线"},     {30096, "上下甘线"},    {30097, "线段"},       {30098, "直线"},     {30099, "平行线"},
      {30100, "黄金分割线"}, {30101, "波段线"},      {30102, "百分比线"},   {30103, "线性回归"}, {30104, "线性回归带"},
      {30105, "回归通道"},   {30106, "周期线"},      {30107, "费波拉契线"}, {30108, "矩形"},     {30109, "圆弧"},
      {30110, "半圆弧"},     {30111, "文本"},        {30112, "上箭头"},     {30113, "下箭头"},   {30114, "画线列表"},
      {30118, "删除"},       {30115, "清除所有画线"}};
  return buttons;
}

namespace {
// The glyphs' colours on the dark bar; none of them reads as the mask in
// the disabled look (the mask's grey is 170).
constexpr COLORREF Ink = RGB(235, 235, 235), Accent = RGB(255, 200, 80), Cold = RGB(120, 200, 255),
                   Warm = RGB(255, 110, 90);

// Draws into one 16 by 16 cell of the strip.
class GlyphPen {
 public:
  GlyphPen(HDC dc, int cell) : dc_(dc), x0_(cell * LineStudyGlyphSize) {}
  void Line(int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc_, pen);
    ::MoveToEx(dc_, x0_ + x1, y1, nullptr);
    ::LineTo(dc_, x0_ + x2, y2);
    ::SetPixel(dc_, x0_ + x2, y2, colour);  // the end point too
    ::SelectObject(dc_, old);
    ::DeleteObject(pen);
  }
  void Dot(int x, int y, COLORREF colour) {
    if (x >= 0 && y >= 0 && x < LineStudyGlyphSize && y < LineStudyGlyphSize) ::SetPixel(dc_, x0_ + x, y, colour);
  }
  void Box(int left, int top, int right, int bottom, COLORREF colour) {
    Line(left, top, right, top, colour);
    Line(right, top, right, bottom, colour);
    Line(right, bottom, left, bottom, colour);
    Line(left, bottom, left, top, colour);
  }
  void Fill(int left, int top, int right, int bottom, COLORREF colour) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Dot(x, y, colour);
  }
  // The arc of the ellipse around (cx, cy) from `from` to `to` degrees
  // (counter-clockwise, 0 to the right, y up).
  void Arc(double cx, double cy, double rx, double ry, int from, int to, COLORREF colour) {
    for (int step = from * 4; step <= to * 4; ++step) {
      const double angle = step / 4.0 * 3.14159265358979 / 180;
      Dot(int(std::lround(cx + rx * std::cos(angle))), int(std::lround(cy - ry * std::sin(angle))), colour);
    }
  }
  // A small filled arrow head of `size` pointing up (dir -1) or down (+1).
  void Arrow(int x, int tipY, int dir, int size, COLORREF colour) {
    for (int row = 0; row < size; ++row) Line(x - row, tipY - dir * row, x + row, tipY - dir * row, colour);
  }

 private:
  HDC dc_;
  int x0_;
};

void PaintGlyph(GlyphPen& g, UINT command) {
  switch (command) {
    case 30095:  // speed resistance lines: a fan from the low corner
      g.Line(1, 14, 14, 2, Ink);
      g.Line(1, 14, 14, 6, Accent);
      g.Line(1, 14, 14, 10, Accent);
      break;
    case 30096:  // the Gann lines up and down from one point
      g.Line(1, 8, 14, 1, Ink);
      g.Line(1, 8, 14, 15, Ink);
      g.Line(1, 8, 14, 8, Accent);
      break;
    case 30097:  // a segment between its two handles
      g.Line(3, 12, 12, 3, Ink);
      g.Fill(1, 11, 3, 13, Accent);
      g.Fill(12, 2, 14, 4, Accent);
      break;
    case 30098:  // a straight line across
      g.Line(0, 13, 15, 2, Ink);
      break;
    case 30099:  // two parallel lines
      g.Line(0, 10, 10, 0, Ink);
      g.Line(5, 15, 15, 5, Accent);
      break;
    case 30100:  // golden section levels
      for (int y : {2, 6, 9, 14}) g.Line(1, y, 14, y, y == 9 ? Accent : Ink);
      g.Line(1, 2, 1, 14, Cold);
      break;
    case 30101:  // a zigzag of waves
      g.Line(0, 12, 4, 3, Ink);
      g.Line(4, 3, 8, 10, Ink);
      g.Line(8, 10, 12, 2, Ink);
      g.Line(12, 2, 15, 7, Ink);
      break;
    case 30102:  // percentage levels, evenly apart
      for (int y = 2; y <= 14; y += 4) g.Line(1, y, 14, y, Ink);
      g.Line(14, 2, 1, 14, Accent);
      break;
    case 30103:  // a regression line through scattered points
    {
      static const POINT points[] = {{2, 10}, {5, 12}, {7, 6}, {10, 7}, {12, 2}, {4, 8}};
      for (const POINT& p : points) g.Fill(p.x, p.y, p.x + 1, p.y + 1, Accent);
    }
      g.Line(0, 13, 15, 2, Ink);
      break;
    case 30104:  // a regression band: the line between two
      g.Line(0, 12, 15, 4, Ink);
      for (int x = 0; x < 16; x += 2) {
        g.Dot(x, 8 - x / 2, Accent);
        g.Dot(x, 15 - x / 2, Accent);
      }
      break;
    case 30105:  // a regression channel: three parallel lines
      g.Line(0, 6, 15, 0, Cold);
      g.Line(0, 11, 15, 5, Ink);
      g.Line(0, 15, 15, 10, Cold);
      break;
    case 30106:  // cycle lines, evenly apart
      for (int x = 1; x <= 13; x += 4) g.Line(x, 2, x, 14, Ink);
      g.Line(0, 14, 15, 14, Accent);
      break;
    case 30107: {  // Fibonacci time lines
      int x = 1;
      for (int step : {1, 1, 2, 3, 5}) {
        g.Line(x, 2, x, 14, Ink);
        x += step + 1;
      }
      g.Line(x > 15 ? 15 : x, 2, x > 15 ? 15 : x, 14, Ink);
      g.Line(0, 14, 15, 14, Accent);
      break;
    }
    case 30108:  // a rectangle
      g.Box(2, 3, 13, 12, Ink);
      break;
    case 30109:  // an arc
      g.Arc(7.5, 13, 6.5, 10, 0, 180, Ink);
      g.Line(0, 14, 15, 14, Accent);
      break;
    case 30110:  // a half circle on its diameter
      g.Arc(7.5, 11, 6.5, 6.5, 0, 180, Ink);
      g.Line(1, 11, 14, 11, Accent);
      break;
    case 30111:  // the letter A
      g.Line(2, 14, 7, 1, Ink);
      g.Line(8, 1, 13, 14, Ink);
      g.Line(4, 9, 11, 9, Ink);
      break;
    case 30112:  // an up arrow
      g.Arrow(7, 1, -1, 6, Warm);
      g.Fill(6, 7, 8, 14, Warm);
      break;
    case 30113:  // a down arrow
      g.Arrow(7, 14, 1, 6, Cold);
      g.Fill(6, 1, 8, 8, Cold);
      break;
    case 30114:  // a list
      for (int y = 3; y <= 12; y += 3) {
        g.Fill(1, y, 2, y + 1, Accent);
        g.Line(5, y, 14, y, Ink);
      }
      break;
    case 30118:  // delete the selected study: a line crossed out
      g.Line(1, 13, 14, 2, Cold);
      g.Line(5, 5, 11, 11, Warm);
      g.Line(11, 5, 5, 11, Warm);
      break;
    case 30115:  // delete all: a bin
      g.Line(2, 3, 13, 3, Ink);
      g.Line(6, 1, 9, 1, Ink);
      g.Box(3, 4, 12, 14, Ink);
      for (int x = 5; x <= 10; x += 2) g.Line(x, 6, x, 12, Accent);
      break;
    default:
      break;
  }
}

DWORD ReadStoredStyle(CWinApp* app) {
  if (!app) return LineStudyBarDefaultStyle;
  return static_cast<DWORD>(
      app->GetProfileInt(BarStateSection, LineStudyBarStyleKey, static_cast<int>(LineStudyBarDefaultStyle)));
}
}  // namespace

HBITMAP PaintLineStudyGlyphs() {
  const std::vector<LineStudyButton>& buttons = LineStudyButtons();
  const int cx = LineStudyGlyphSize * static_cast<int>(buttons.size()), cy = LineStudyGlyphSize;
  void* bits = nullptr;
  HBITMAP strip = PlatformCreateBitmap32(cx, cy, &bits);
  if (!strip) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  HBRUSH mask = ::CreateSolidBrush(LineStudyGlyphMask);
  const RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, mask);
  ::DeleteObject(mask);
  for (size_t i = 0; i < buttons.size(); ++i) {
    GlyphPen pen(dc, static_cast<int>(i));
    PaintGlyph(pen, buttons[i].command);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return strip;
}

DWORD LineStudyBarStyle(DWORD stored) {
  // the bar bits are the low word and the gripper; of the window bits only
  // the shown one is taken
  DWORD style = (stored & (0xFFFF | CBRS_GRIPPER)) | WS_CHILD | (stored & WS_VISIBLE);
  if (!(style & CBRS_ALIGN_ANY)) style |= CBRS_ALIGN_LEFT;
  return style;
}

bool CLineStudyBar::CreateIn(CFrameWnd* frame, CWinApp* app) {
  if (!frame || !frame->GetSafeHwnd()) return false;
  const DWORD style = LineStudyBarStyle(ReadStoredStyle(app));
  if (!CreateEx(frame, LineStudyBarControlStyle, style, CRect(0, 0, 0, 0), LineStudyBarId)) return false;
  const std::vector<LineStudyButton>& buttons = LineStudyButtons();
  std::vector<UINT> ids;
  for (const LineStudyButton& button : buttons) ids.push_back(button.command);
  SetSizes(LineStudyGlyphSize + 7, LineStudyGlyphSize + 6, LineStudyGlyphSize, LineStudyGlyphSize);
  SetButtons(ids.data(), static_cast<int>(ids.size()));
  HBITMAP strip = PaintLineStudyGlyphs();
  SetToolbarBitmap(strip, LineStudyGlyphMask);
  if (strip) ::DeleteObject(strip);
  for (size_t i = 0; i < buttons.size(); ++i) SetTipText(static_cast<int>(i), buttons[i].tip);
  SetWindowText(LineStudyBarStyleKey);
  EnableDocking(CBRS_ALIGN_ANY);
  // the frame's bottom dock bar is the trading area's, which makes it
  // (and then the bar docks there too); a bar kept at the bottom waits on
  // the left until then
  frame->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT);
  // the frame's default place for the bar: the side it is aligned to
  const DWORD align = style & CBRS_ALIGN_ANY;
  const UINT dock = (align & CBRS_ALIGN_LEFT)    ? AFX_IDW_DOCKBAR_LEFT
                    : (align & CBRS_ALIGN_TOP)   ? AFX_IDW_DOCKBAR_TOP
                    : (align & CBRS_ALIGN_RIGHT) ? AFX_IDW_DOCKBAR_RIGHT
                                                 : AFX_IDW_DOCKBAR_LEFT;
  frame->DockControlBar(this, dock);
  if (!(style & WS_VISIBLE)) frame->ShowControlBar(this, FALSE, FALSE);
  return true;
}

int LineStudyBarColumns(int buttons, int buttonHeight, int borders, int room) {
  if (buttons <= 1 || buttonHeight <= 0 || room <= 0) return 1;
  int columns = 1;
  while (columns < buttons && ((buttons + columns - 1) / columns) * buttonHeight + borders > room) ++columns;
  return columns;
}

CSize CLineStudyBar::CalcDynamicLayout(int length, DWORD mode) {
  if ((mode & LM_VERTDOCK) && !(mode & LM_HORZDOCK) && !IsFloating() && GetSafeHwnd()) {
    // the height the dock bar on the frame's side is given now
    auto* dock = dynamic_cast<CDockBar*>(GetParent());
    const int room = dock ? dock->m_rectLayout.Height() : 0;
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    CRect first(0, 0, 0, 0);
    if (count > 0) GetItemRect(0, &first);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, FALSE);
    WrapIntoColumns(LineStudyBarColumns(count, first.Height(), -inside.Height(), room));
  }
  return CNewToolBar::CalcDynamicLayout(length, mode);
}

void CLineStudyBar::WrapIntoColumns(int columns) {
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  m_columns = columns;
  for (int i = 0; i < count; ++i) {
    const UINT id = GetItemID(i);
    const int state = static_cast<int>(SendMessage(TB_GETSTATE, id, 0));
    if (state < 0) continue;
    // the last of each row, and the last button, ends its row
    const bool wrap = (i + 1) % columns == 0 || i + 1 == count;
    const int wanted = wrap ? (state | TBSTATE_WRAP) : (state & ~TBSTATE_WRAP);
    if (wanted != state) SendMessage(TB_SETSTATE, id, MAKELONG(wanted, 0));
  }
}

DWORD CLineStudyBar::StateStyle() const {
  const DWORD bar = GetBarStyle();
  return (GetStyle() & WS_VISIBLE) ? bar | 0x50000000 : bar | 0x40000000;
}

void CLineStudyBar::SaveState(CWinApp* app) const {
  if (!app || !GetSafeHwnd()) return;
  const DWORD style = StateStyle();
  if (style & WS_VISIBLE) {
    CRect place;
    GetWindowRect(&place);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&place);
    int32_t v[4] = {place.left, place.top, place.right, place.bottom};
    app->WriteProfileBinary(BarStateSection, LineStudyBarPlaceKey, reinterpret_cast<LPBYTE>(v), sizeof v);
    app->WriteProfileInt(BarStateSection, LineStudyBarFloatKey, IsFloating() ? 1 : 0);
  }
  app->WriteProfileInt(BarStateSection, LineStudyBarStyleKey, static_cast<int>(style));
}

CLineStudyBar* FindLineStudyBar(CFrameWnd* frame) {
  if (!frame || !frame->GetSafeHwnd()) return nullptr;
  auto* bar = dynamic_cast<CLineStudyBar*>(frame->GetControlBar(LineStudyBarId));
  return bar && ::IsWindow(bar->GetSafeHwnd()) ? bar : nullptr;
}

bool IsLineStudyBarShown(CFrameWnd* frame) {
  CLineStudyBar* bar = FindLineStudyBar(frame);
  return bar && (bar->GetStyle() & WS_VISIBLE) != 0;
}

bool ToggleLineStudyBar(CFrameWnd* frame) {
  CLineStudyBar* bar = FindLineStudyBar(frame);
  if (!bar) return false;
  const bool show = !(bar->GetStyle() & WS_VISIBLE);
  frame->ShowControlBar(bar, show ? TRUE : FALSE, FALSE);
  frame->RecalcLayout();
  return show;
}

}  // namespace qshell
