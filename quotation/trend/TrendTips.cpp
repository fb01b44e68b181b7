/*
 * Draws the small labels laid over the trend charts. A tip measures its text from its anchor
 * rectangle, mirrors or shifts the result where the anchor is too small, then fills, frames and
 * writes it. The box so drawn replaces the anchor, so SetRect without a view paints over just that
 * box, and with a view it sets a new anchor. Titles write straight into their rectangle.
 */
#include "quotation/trend/TrendTips.h"

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Pane.h"
#include "quotation/trend/TrendFigureBase.h"

namespace {
constexpr int TipFont = 2013;    // "图元顶部标题"
constexpr int TitleFont = 2004;  // "名称标题文本"
constexpr int TipsBackgroundStyle = 4;
constexpr int BorderStyle = 21;
// A COLORREF holds blue in its high byte, so this is pure blue; OtherFill, with red 0x50, green
// 0xA8 and blue 0xFF, is a lighter one.
constexpr COLORREF TipFill = 0xFF0000;
constexpr COLORREF OtherFill = 0xFFA850;
// DT_CALCRECT with DT_SINGLELINE and DT_WORDBREAK: DrawText measures and draws nothing.
// WrapMeasure lacks DT_SINGLELINE, so its text may wrap at the rectangle's width.
constexpr UINT OneLineMeasure = 0x430;
constexpr UINT WrapMeasure = 0x410;
constexpr uint64_t ValueAxisRight = 0x100000;

CFont* ChartFont(int id) {
  FontProperty* item = GetPublicData()->FindFontProperty(id);
  return item ? item->font : nullptr;
}

void Normalise(RECT& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}
}  // namespace

int CDrawTip::SetRect(const RECT& rect, CQVView* view) {
  if (!view) {
    CQVView* own = ownView_;
    if (!own || !own->GetSafeHwnd()) return 0;
    CClientDC dc(own);
    Erase(&dc);
    return 0;
  }
  rect_ = rect;
  redrawRect_ = rect;
  view->RedrawObject(this);
  return 1;
}

void CDrawTip::Erase(CDC* dc) const { dc->FillSolidRect(&rect_, ChartColour(TipsBackgroundStyle, 0)); }

// Expects the tip's font to be selected already, since DrawText measures with the font in the DC.
RECT CDrawTip::MeasureBox(CDC* dc, UINT* textFlags) const {
  const bool time = IsStyle(TipBits::Time), value = IsStyle(TipBits::Value);
  RECT box = rect_;
  CString measured = text;
  dc->DrawText(measured, &box, (time || value) ? OneLineMeasure : WrapMeasure);
  box.left = rect_.left;
  box.top = box.top;
  UINT flags = DT_WORDBREAK;
  if (value) {
    box.left = rect_.left;
    box.right = rect_.right;
    if (rect_.bottom < box.bottom) {
      // Mirrors the box above its top edge: top 100 and measured bottom 114 against an anchor
      // ending at 110 give 86, which Normalise turns into 86 to 100.
      box.bottom = 2 * box.top - box.bottom;
      Normalise(box);
    }
    flags = (GetPublicData()->chartFlags & ValueAxisRight) ? DT_WORDBREAK : (DT_WORDBREAK | DT_RIGHT);
  }
  if (time) {
    if (IsStyle(TipBits::AlignRight)) {
      // With the anchor's right at 200 and a box from 150 to 180, the shift is 20 and the box
      // becomes 169 to 200, one pixel wider than measured.
      const int shift = rect_.right - box.right;
      box.right += shift;
      box.left += shift - 1;
      flags |= DT_RIGHT;
    } else if (rect_.right < box.right) {
      // The same mirroring to the left: 300 to 360 with an anchor ending at 340 becomes 240 to
      // 300.
      box.right = 2 * box.left - box.right;
      Normalise(box);
    }
  }
  if (textFlags) *textFlags = flags;
  return box;
}

void CDrawTip::Draw(CDC* dc, const RECT&) {
  if (!dc || !IsVisible() || text.IsEmpty()) return;
  CFont* font = ChartFont(TipFont);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  UINT flags = 0;
  RECT box = MeasureBox(dc, &flags);
  const bool time = IsStyle(TipBits::Time), value = IsStyle(TipBits::Value);
  dc->FillSolidRect(&box, (time || value) ? TipFill : OtherFill);
  ColorProperty* border = GetPublicData()->FindColorProperty(BorderStyle);
  CPen pen(border && border->penStyle >= 0 ? border->penStyle : PS_SOLID, border ? std::max(border->penWidth, 1) : 1,
           border ? border->GetColor() : RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  if (time) {
    dc->MoveTo(box.left, box.top);
    dc->LineTo(box.left, box.bottom - 1);
    dc->LineTo(box.right - 1, box.bottom - 1);
    // LineTo leaves out its end pixel, so aiming one above the top still paints the corner.
    dc->LineTo(box.right - 1, box.top - 1);
  } else if (value) {
    dc->MoveTo(box.left, box.top);
    dc->LineTo(box.right, box.top);
    dc->MoveTo(box.left, box.bottom - 1);
    dc->LineTo(box.right, box.bottom - 1);
  }
  // The pen must leave the DC before its destructor deletes it.
  dc->SelectObject(oldPen);
  const COLORREF oldColour = dc->SetTextColor(0xFFFFFF);
  CString drawn = text;
  dc->DrawText(drawn, &box, flags);
  dc->SetTextColor(oldColour);
  // a later erase covers exactly the drawn box
  const_cast<CDrawTip*>(this)->rect_ = box;
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

CDrawTitle::CDrawTitle(const RECT& rect, const char* value, const COLORREF* colourItem, UINT textFormat)
    : CQVDrawObj(rect), text(value ? value : ""), colour(colourItem), format(textFormat) {}

void CDrawTitle::SetText(const char* value, CQVView* view) {
  text = value ? value : "";
  redrawRect_ = rect_;
  if (view) view->RedrawObject(this);
}

void CDrawTitle::Draw(CDC* dc, const RECT&) {
  if (!dc) return;
  CFont* font = ChartFont(TitleFont);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The pointed-to colour must outlive the title; without one the text is white.
  const COLORREF oldColour = dc->SetTextColor(colour ? *colour : 0xFFFFFF);
  RECT box = rect_;
  CString drawn = text;
  dc->DrawText(drawn, &box, format);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void InstallTrendTips() {
  SetTipFactory([](const RECT& rect) -> CQVDrawObj* { return new CDrawTip(rect); });
}
