#include "quotation/shell/MarketPictureBar.h"

#include <stdint.h>

#include <algorithm>

#include "quotation/foundation/helpers/Drawing.h"

namespace qshell {

IMPLEMENT_DYNAMIC(CMarketPictureBar, CPicToolBar)

HBITMAP PaintMarketPicture(int state) {
  void* bits = nullptr;
  HBITMAP picture = PlatformCreateBitmap32(MarketPictureWidth, MarketPictureHeight, &bits);
  if (!picture || !bits) return picture;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, picture);
  // the bar's dark face, a gold plate (lighter when hot, darker and lower
  // when pressed) and its text
  const COLORREF face = RGB(0x33, 0x33, 0x33);
  const COLORREF plate = state == 2 ? RGB(255, 214, 90) : state == 1 ? RGB(190, 140, 30) : RGB(230, 180, 50);
  HBRUSH back = ::CreateSolidBrush(face);
  const RECT all{0, 0, MarketPictureWidth, MarketPictureHeight};
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);
  const int shift = state == 1 ? 1 : 0;
  RECT box{2 + shift, 2 + shift, MarketPictureWidth - 2 + shift, MarketPictureHeight - 2 + shift};
  HBRUSH fill = ::CreateSolidBrush(plate);
  ::FillRect(dc, &box, fill);
  ::DeleteObject(fill);
  HFONT font = CreateFontHandle(14, "宋体", 0);
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0x33, 0x22, 0x00));
  ::DrawTextA(dc, "黄金", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) ::SelectObject(dc, oldFont);
  if (font) ::DeleteObject(font);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // every pixel opaque: the bar blends its pictures with their own alpha
  auto* pixel = static_cast<uint32_t*>(bits);
  for (int i = 0; i < MarketPictureWidth * MarketPictureHeight; ++i) pixel[i] |= 0xFF000000u;
  return picture;
}

CMarketPictureBar::~CMarketPictureBar() {
  for (HBITMAP& strip : m_strips)
    if (strip) ::DeleteObject(strip), strip = nullptr;
}

bool CMarketPictureBar::CreateIn(CWnd* parent, CWnd* owner, const CString& folder) {
  if (!parent || !parent->GetSafeHwnd()) return false;
  if (!CreateEx(parent, 0x800, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                CRect(0, 0, MarketButtonWidth, MarketButtonHeight), MarketPictureBarId))
    return false;
  // no gripper and no borders: the picture fills the bar
  SetBarStyle(GetBarStyle() & ~(CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_BORDER_3D));
  SetBorders(0, 0, 0, 0);
  if (owner) {
    // the presses go to the owner, not to the caption window holding the bar
    SetOwner(owner);
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(owner->GetSafeHwnd()));
  }
  const UINT ids[] = {GoldQuotationButton};
  SetButtons(ids, 1);
  SetTipText(0, "黄金报价");
  // the files in the order normal, pressed (the third file), hot (the second)
  static const char* const files[3] = {"MarketToolBarBmp1.png", "MarketToolBarBmp3.png", "MarketToolBarBmp2.png"};
  for (HBITMAP& strip : m_strips)
    if (strip) ::DeleteObject(strip), strip = nullptr;
  m_fromFiles = true;
  for (int i = 0; i < 3; ++i) {
    m_strips[i] = LoadPngFile(folder + "res\\" + files[i]);
    int cx = 0, cy = 0;
    if (!m_strips[i] || !GetBitmapExtent(m_strips[i], cx, cy) || cx < MarketPictureWidth || cy < MarketPictureHeight)
      m_fromFiles = false;
  }
  if (!m_fromFiles) {
    // a set without all three pictures is not applied: the bar's own
    for (int i = 0; i < 3; ++i) {
      if (m_strips[i]) ::DeleteObject(m_strips[i]);
      m_strips[i] = PaintMarketPicture(i);
    }
  }
  SetPngImages(m_strips[0], m_strips[1], m_strips[2], CSize(MarketPictureWidth, MarketPictureHeight));
  SetButtonSize(CSize(MarketButtonWidth, MarketButtonHeight));
  return true;
}

void CMarketPictureBar::Place(int left) {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent) return;
  CRect area;
  parent->GetClientRect(&area);
  const int top = std::max(0, (area.Height() - MarketButtonHeight) / 2);
  ::SetWindowPos(m_hWnd, HWND_TOP, left, top, MarketButtonWidth, MarketButtonHeight, SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace qshell
