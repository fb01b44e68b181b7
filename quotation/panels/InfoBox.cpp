/*
 * Makes, fills and draws the floating box that lists the figures under the cursor. DefineBox turns
 * the bits of a figure kind into alternating label and value rows, and SetValues then fills the
 * value rows by position, so the caller's values must follow the order DefineBox chose. Draw
 * paints whatever the rows and the rectangle hold at that moment. The chart panes reach all this
 * through maker objects, which InstallInfoBoxMaker registers together with the maker of the zoom
 * boxes.
 */
#include "quotation/panels/InfoBox.h"

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/panels/ZoomBox.h"

namespace {
// Chart colour items and the box's font.
constexpr int CodeTextColour = 7, VolumeRatioColour = 35;
// Measuring and drawing must use the same font, or the row height and the box size would not fit
// the text.
constexpr int BoxFontId = 2026;
// The chart settings' option that places the boxes at the right edge.
constexpr uint32_t RightEdgeOption = 0x100000;
constexpr uint32_t DailyBit = 0x4;
constexpr int Margin = 8;

// Id 0 means no colour item; it and an unknown id both give the fallback.
COLORREF ItemColour(int id, COLORREF fallback) {
  ColorProperty* item = id ? GetPublicData()->FindColorProperty(id) : nullptr;
  return item ? item->GetColor() : fallback;
}
}  // namespace

// A new box starts hidden, and Draw does nothing until it is shown.
CDrawBox::CDrawBox(const RECT& rect) : CQVDrawObj(rect) { Show(0, nullptr); }

// Adds the label row and its value row together, so that the number of rows stays even and an even
// index is a label; Draw relies on this when it cuts off rows. A value colour of 0 leaves the
// value in the label's colour.
void CDrawBox::AddPair(const char* label, int valueColour, uint16_t valueFlags) {
  Row name;
  name.label = label;
  name.flags = 0x0800;
  name.labelColour = CodeTextColour;
  rows_.push_back(name);
  rowNames_.push_back(name.label);
  Row value;
  value.isValue = true;
  value.flags = valueFlags;
  value.labelColour = CodeTextColour;
  value.valueColour = valueColour;
  rows_.push_back(value);
}

// Rebuilds the rows from scratch, so values set earlier are lost. Kind 0x1 gives 日期, 时间, 指数, 涨跌
// and 成交, which is 10 rows; kind 0x4 gives nine pairs from 日期 to 数值, which is 18.
int CDrawBox::DefineBox(CQVView* view, uint32_t kind) {
  if (view) SetView(view);
  rows_.clear();
  rowNames_.clear();
  boxKind_ = kind;
  const bool daily = (kind & DailyBit) != 0;
  const bool plain = (kind & 0x30) == 0;       // neither fund nor rate
  const bool notCost = (kind & 0x80) == 0;     // without cost
  const bool noHolding = (kind & 0x100) == 0;  // without total holding
  // A fund or rate kind gets the open, high, low and close rows even when it is not daily.
  const bool prices = daily || !plain;
  AddPair("日期", CodeTextColour);
  if (!daily) AddPair("时间", CodeTextColour);
  AddPair(prices ? "开盘" : !notCost ? "市值" : ((kind & 0x42) || !noHolding) ? "最新" : "指数");
  // The different flags apply only to kind 4 exactly, not to other kinds that contain the daily
  // bit.
  AddPair(prices ? "最高" : !notCost ? "净值" : (kind & 0x40) ? "涨跌    " : "涨跌", 0, kind == 4 ? 0x0A00 : 0x2A00);
  if (prices) {
    AddPair("最低");
    AddPair("收盘");
  } else if (notCost && ((kind & 0x2) || (kind & 0x900))) {
    AddPair("均价");
  } else if (!notCost) {
    AddPair("成本");
  }
  // The first matching case wins: kind 0x41 is labelled 跳动量 although bit 0x1 is also set, and kind
  // 0x80 falls through to 利率.
  const char* volume = daily && (kind & (0x800 | 0x1000 | 0x100 | 0x2)) ? "成交量"
                       : notCost && (kind & 0x40)                       ? "跳动量"
                       : notCost && (kind & 0x1)                        ? "成交"
                       : notCost                                        ? "手数"
                                                                        : "利率";
  // A daily kind with bit 0x40 has no volume row, so its caller must not pass a value for one.
  if (!(daily && (kind & 0x40))) AddPair(volume, CodeTextColour);
  if ((kind & 0x2) && !noHolding) AddPair("总持", VolumeRatioColour);
  if (prices) {
    if ((kind & (0x800 | 0x1000 | 0x2)) || !noHolding) AddPair(noHolding ? "金额" : "总持");
    AddPair("涨幅");
    if (kind & 0x2) AddPair("换手");
    if (kind & 0x10) AddPair("净值");
    if (kind & 0x20) AddPair("利率");
    AddPair("振幅");
    AddPair("数值");
  }
  return static_cast<int>(rows_.size());
}

// Text height plus 2, at least 4. With a device context the font selected in it is measured, so
// the caller has to select the box's font first, as SetValues and Draw do.
int CDrawBox::RowHeight(CDC* dc) const {
  TEXTMETRIC metric{};
  if (dc) {
    dc->GetTextMetrics(&metric);
  } else {
    // without a device context the rows are measured on the screen's, in
    // the box's font, as they are drawn
    HDC screen = ::GetDC(nullptr);
    if (!screen) return 18;
    FontProperty* font = GetPublicData()->FindFontProperty(BoxFontId);
    HGDIOBJ old = font && font->font ? ::SelectObject(screen, font->font->GetSafeHandle()) : nullptr;
    const BOOL measured = ::GetTextMetrics(screen, &metric);
    // The old font goes back before the screen's device context is released, since that context is
    // shared.
    if (old) ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    if (!measured) return 18;
  }
  return std::max<int>(metric.tmHeight + 2, 4);
}

// Values beyond the value rows are ignored, and value rows beyond the values become empty. No
// values at all leaves the old ones in place.
void CDrawBox::SetValues(const std::vector<CString>& values, CQVView* view, CDC* dc) {
  if (values.empty()) return;
  FontProperty* font = GetPublicData()->FindFontProperty(BoxFontId);
  CFont* old = dc && font && font->font ? dc->SelectObject(font->font) : nullptr;
  int widest = 0;
  size_t next = 0;
  for (Row& row : rows_) {
    if (!row.isValue) continue;
    row.value = next < values.size() ? values[next] : CString();
    ++next;
    // Without a device context the width is estimated at 8 per character, so a longest value of 10
    // characters gives a box 88 wide with the margin.
    if (dc) widest = std::max<int>(widest, dc->GetTextExtent(row.value).cx);
    else widest = std::max(widest, row.value.GetLength() * 8);
  }
  RECT box{};
  GetRect(box);
  const int width = widest + Margin;
  if (box.right - box.left != width) {
    const bool rightEdge = (boxKind_ & DailyBit) && (GetPublicData()->chartFlags & RightEdgeOption);
    // The edge that stays put depends on the placement: with the right edge at 500 and a width of
    // 88, the left edge moves to 412.
    if (rightEdge) box.left = box.right - width;
    else box.right = box.left + width;
    // The extra 2 leaves room for the frame above and below: 18 rows of 16 need 290. Draw takes
    // the same 2 off again when it counts the rows that fit.
    const int height = RowHeight(dc) * static_cast<int>(rows_.size()) + 2;
    box.bottom = box.top + height;
    CQVDrawObj::SetRect(box, nullptr);
  }
  // Draw selects the font for itself, so it is put back first.
  if (dc && old) dc->SelectObject(old);
  if (dc) Draw(dc, box);
  else if (view) view->RedrawObject(this);
}

void CDrawBox::Draw(CDC* dc, const RECT&) {
  if (!dc || !IsVisible()) return;
  RECT box{};
  GetRect(box);
  FontProperty* font = GetPublicData()->FindFontProperty(BoxFontId);
  CFont* old = font && font->font ? dc->SelectObject(font->font) : nullptr;
  CBrush back(ItemColour(1, RGB(0, 0, 0)));
  dc->FillRect(&box, &back);
  CPen frame(PS_SOLID, 1, ItemColour(3, RGB(128, 128, 128)));
  CPen* oldPen = dc->SelectObject(&frame);
  dc->MoveTo(box.left, box.top);
  // The right and bottom edges lie just outside the rectangle, so the frame runs one pixel inside
  // them, on the filled background.
  dc->LineTo(box.right - 1, box.top);
  dc->LineTo(box.right - 1, box.bottom - 1);
  dc->LineTo(box.left, box.bottom - 1);
  dc->LineTo(box.left, box.top);
  // The pen is a local object and must be out of the device context before it is destroyed.
  dc->SelectObject(oldPen);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int height = RowHeight(dc);
  // rows that the box's rectangle does not hold are left out, a label with
  // its value
  size_t fits = height > 0 ? static_cast<size_t>(std::max(0, static_cast<int>(box.bottom - box.top) - 2) / height) : 0;
  // Rounds down to whole pairs: a box 120 high with rows of 16 has room for 118 / 16 = 7 rows, and
  // 6 are drawn.
  fits = std::min(fits - fits % 2, rows_.size());
  int y = box.top + 1;
  for (size_t at = 0; at < fits; ++at) {
    const Row& row = rows_[at];
    const CString& text = row.isValue ? row.value : row.label;
    const COLORREF colour =
        ItemColour(row.isValue && row.valueColour ? row.valueColour : row.labelColour, RGB(255, 255, 255));
    const COLORREF oldColour = dc->SetTextColor(colour);
    // The box's width is fitted to the values only, so a label can be wider than the box; it then
    // starts 2 from the left edge instead of further left.
    const int textWidth = dc->GetTextExtent(text).cx;
    // labels and values are right-aligned in the column
    dc->TextOut(std::max<int>(box.left + 2, box.right - 3 - textWidth), y, text);
    dc->SetTextColor(oldColour);
    y += height;
  }
  dc->SetBkMode(oldMode);
  if (old) dc->SelectObject(old);
}

// The box comes back hidden and without values, and the maker keeps no pointer to it.
CQVDrawObj* DetailInfoBoxMaker::MakeInfoBox(const RECT& rect, CQVView* view, uint32_t kind) {
  auto* box = new CDrawBox(rect);
  box->DefineBox(view, kind);
  return box;
}

// data must point to a std::vector<CString>; the cast cannot check this. No device context is
// passed, so SetValues estimates the width and asks the box's view to redraw it.
void DetailInfoBoxMaker::FillInfoBox(CQVDrawObj* box, void*, void* data) {
  auto* own = dynamic_cast<CDrawBox*>(box);
  if (!own || !data) return;
  own->SetValues(*static_cast<const std::vector<CString>*>(data), own->GetView(), nullptr);
}

namespace {
// The K-line panes' zoom box: a CAmpliferBox framed on every side.
class DetailZoomBoxMaker : public ZoomBoxMaker {
 public:
  CQVDrawObj* MakeZoomBox(const RECT& rect) override { return new CAmpliferBox(rect); }
  // An existing picture is reused unless the caller asks for a new one; a box of another class has
  // none.
  CBitmap* ZoomBoxPicture(CQVDrawObj* box, CQVView* view, bool create) override {
    auto* own = dynamic_cast<CAmpliferBox*>(box);
    if (!own) return nullptr;
    if (create || !own->GetPicture()) own->CreatePicture(view, ZoomBoxStyle::Frame);
    return own->GetPicture();
  }
  void RefreshZoomBox(CQVDrawObj* box, CQVView* view) override {
    if (auto* own = dynamic_cast<CAmpliferBox*>(box)) own->Refresh(view, nullptr);
  }
};
}  // namespace

// The makers are static because only their addresses are registered; they must outlive every pane
// that uses them. A second call registers the same objects again.
void InstallInfoBoxMaker() {
  static DetailInfoBoxMaker maker;
  SetInfoBoxMaker(&maker);
  static DetailZoomBoxMaker zoom;
  SetZoomBoxMaker(&zoom);
}
