/*
 * Turns rows of finance numbers into owned bar items and paints them as equal columns under a
 * title band. Draw fills the background, then draws the band, then the items; the band must come
 * first because it sets the title height from which GetItemRect takes the top of the columns. Hit
 * testing and tips use those same rectangles. Bar heights share one scale, the largest magnitude
 * among the items. The column must be set before LoadItems, and the items loaded before SetTitle,
 * whose unit is chosen from their values.
 */
#include "quotation/chart/FinanceFigure.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/FinanceTexts.h"

IMPLEMENT_DYNCREATE(CQVGraphicFinanceFigure, CQVDrawObj)

namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF NegativeTop = 0xD4D4D4;
constexpr int TitlePadding = 8;
constexpr UINT CentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// The colours keep only their red, green and blue bytes on the device.
COLORREF Rgb(COLORREF colour) { return colour & 0xFFFFFF; }

RECT Ordered(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

// Touching edges count as inside. DrawItem uses this to leave out parts that do not fit their
// column.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// An empty text is measured as "0", so it still yields a line height for the layout.
SIZE TextSize(CDC* dc, CFont* font, const CString& text) {
  CFont* previous = dc->SelectObject(font);
  const char* bytes = text.IsEmpty() ? "0" : static_cast<const char*>(text);
  SIZE size{};
  ::GetTextExtentPoint32(dc->GetSafeHdc(), bytes, static_cast<int>(strlen(bytes)), &size);
  dc->SelectObject(previous);
  return size;
}

void FillPolygon(CDC* dc, const POINT* points, int count, COLORREF colour) {
  CPen pen(PS_SOLID, 1, Rgb(colour));
  CBrush brush(Rgb(colour));
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Polygon(points, count);
  // The old objects go back before the local pen and brush are destroyed, because GDI does not
  // delete an object that is still selected.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

}  // namespace

CQVGraphicFinanceFigure::CQVGraphicFinanceFigure(CWnd* window) : m_pWnd(window) {
  // The size is in tenths of a point, so 120 means 12 points.
  m_font.CreatePointFont(120, "FixedSys");
  m_titleFont.CreatePointFont(120, "FixedSys");
  SetHelpID("[财务图示]");
}

CQVGraphicFinanceFigure::~CQVGraphicFinanceFigure() {
  for (int i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
}

void CQVGraphicFinanceFigure::Serialize(CArchive& archive) {
  CQVDrawObj::Serialize(archive);
  if (archive.IsStoring()) {
    archive.WriteCount(static_cast<DWORD_PTR>(m_items.GetSize()));
    for (int i = 0; i < m_items.GetSize(); ++i) archive << static_cast<DWORD>(0);
  } else {
    // The words carry nothing but must be read, or the next object in the archive would start at
    // the wrong place. m_items is left as it was.
    const DWORD_PTR count = archive.ReadCount();
    for (DWORD_PTR i = 0; i < count; ++i) {
      DWORD word = 0;
      archive >> word;
    }
  }
}

// LoadItems also empties the list this way, so the base class's release runs on every load too.
void CQVGraphicFinanceFigure::ReleaseStock() {
  for (int i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
  CQVDrawObj::ReleaseStock();
}

int CQVGraphicFinanceFigure::SetRect(const RECT& rect, CQVView* view) {
  const int done = CQVDrawObj::SetRect(rect, view);
  if (done) m_rcPlot = rect_;
  return done;
}

void CQVGraphicFinanceFigure::SetUnit(const FinanceUnit& unit) {
  m_unit = unit;
  // The 32 bytes may arrive full and without an end mark; this ends the text before it is turned
  // into a string.
  m_unit.text[sizeof m_unit.text - 1] = 0;
  m_nUnitFactor = unit.factor;
  m_strUnit = m_unit.text;
}

// The row table ends at a null pointer, and a null table leaves the figure empty.
void CQVGraphicFinanceFigure::LoadItems(const double* const* rows) {
  ReleaseStock();
  for (int i = 0; rows && rows[i]; ++i) {
    GFFITEMEX* item = new GFFITEMEX;
    item->date = static_cast<int32_t>(rows[i][0]);
    // Entry 0 of a row is the date, so column 0 is read from entry 1. The initial column of -1
    // would read the date as the value.
    item->value = rows[i][m_nColumn + 1];
    m_items.Add(item);
  }
  Invalidate(nullptr);
}

void CQVGraphicFinanceFigure::SetTitle(const CString& text) {
  m_strTitle = text;
  if (text.IsEmpty()) return;
  int divisor = 1;
  // Called for its effect on m_strUnit, which the next line appends in brackets; the divisor is
  // not used here.
  ChooseUnit(divisor);
  if (!m_strUnit.IsEmpty()) m_strTitle += "(" + m_strUnit + ")";
}

// Index -1 colours the items up to the first null one, and any other index outside the list is
// ignored. A second or third colour of -1 takes the main colour.
void CQVGraphicFinanceFigure::SetItemColors(int index, COLORREF colour, COLORREF second, COLORREF third, bool redraw) {
  auto paint = [&](GFFITEMEX* item) {
    item->barColour = colour;
    item->secondColour = second == static_cast<COLORREF>(-1) ? colour : second;
    item->thirdColour = third == static_cast<COLORREF>(-1) ? colour : third;
  };
  if (index == -1) {
    for (int i = 0; i < m_items.GetSize() && m_items[i]; ++i) paint(m_items[i]);
  } else if (index >= 0 && index < m_items.GetSize() && m_items[index]) {
    paint(m_items[index]);
  }
  if (redraw) Invalidate(nullptr);
}

void CQVGraphicFinanceFigure::SetMode(int value, bool redraw) {
  m_mode = value;
  if (redraw) Invalidate(nullptr);
}

void CQVGraphicFinanceFigure::SetStockRef(void* stock) {
  // A null argument is ignored, so a reference once set cannot be cleared here. The pointer is not
  // owned.
  if (stock && stock != m_pStock) m_pStock = stock;
}

void CQVGraphicFinanceFigure::SetColours(COLORREF back, COLORREF frame, COLORREF titleText, COLORREF titleBack) {
  m_clrBack = back;
  m_clrFrame = frame;
  m_clrTitleText = titleText;
  m_clrTitleBack = titleBack;
}

// A given window takes the place of the figure's own. The area is invalidated without erasing,
// since Draw fills the background itself.
void CQVGraphicFinanceFigure::Invalidate(CWnd* window) {
  CWnd* target = window ? window : m_pWnd;
  if (!target || !target->GetSafeHwnd()) return;
  ::InvalidateRect(target->GetSafeHwnd(), &rect_, FALSE);
}

RECT CQVGraphicFinanceFigure::GetItemRect(int index) const {
  const int count = static_cast<int>(m_items.GetSize());
  if (count == 0) return m_rcPlot;
  // The division drops the remainder: a plot 100 wide with 3 items gives columns of 33 and leaves
  // one pixel unused at the right.
  const int width = (m_rcPlot.right - m_rcPlot.left) / count;
  const int left = m_rcPlot.left + index * width;
  return RECT{left, m_rcPlot.top + m_nTitleHeight, left + width, m_rcPlot.bottom};
}

void CQVGraphicFinanceFigure::GetItemBarSize(int index, int& sideWidth, int& depth) const {
  const RECT column = GetItemRect(index);
  const GFFITEMEX* item = index >= 0 && index < m_items.GetSize() ? m_items[index] : nullptr;
  // A column 80 wide gives a side of 10 pixels when the item sets none, and the depth then follows
  // the side.
  sideWidth = item && item->sideWidth > 0 ? item->sideWidth : (column.right - column.left) / 8;
  depth = item && item->depth > 0 ? item->depth : sideWidth;
}

void CQVGraphicFinanceFigure::MaxMinAbs(double& maximum, double& minimum) const {
  maximum = 0;
  minimum = 0;
  bool first = true;
  for (int i = 0; i < m_items.GetSize() && m_items[i]; ++i) {
    const double magnitude = fabs(m_items[i]->value);
    maximum = std::max(maximum, magnitude);
    // The first magnitude replaces the starting 0, which would otherwise always remain the
    // minimum.
    minimum = first ? magnitude : std::min(minimum, magnitude);
    first = false;
  }
}

// With no items, both the divisor and the unit stay as they were, which is why callers start the
// divisor at 1. The values are passed together, so the bars share one unit.
void CQVGraphicFinanceFigure::ChooseUnit(int& divisor) {
  if (m_items.GetSize() == 0 || !m_items[0]) return;
  std::vector<double> values;
  for (int i = 0; i < m_items.GetSize() && m_items[i]; ++i) values.push_back(m_items[i]->value);
  ChooseFinanceUnit(values, m_nUnitFactor, m_strUnit, divisor);
}

void CQVGraphicFinanceFigure::FormatItemTexts(int index, CString& value, CString& date) {
  value.Empty();
  date.Empty();
  if (index < 0 || index >= m_items.GetSize() || !m_items[index]) return;
  date = FinanceDateText(m_items[index]->date);
  int divisor = 1;
  ChooseUnit(divisor);
  value = FormatFinanceValue(m_items[index]->value, m_nDecimals, divisor, true);
}

COLORREF CQVGraphicFinanceFigure::ShadeColor(COLORREF colour) {
  // The fraction is cut off: 192 becomes 153.
  const int red = static_cast<int>(GetRValue(colour) * 0.8);
  const int green = static_cast<int>(GetGValue(colour) * 0.8);
  const int blue = static_cast<int>(GetBValue(colour) * 0.8);
  return RGB(red, green, blue);
}

COLORREF CQVGraphicFinanceFigure::InvertColor(COLORREF colour) {
  return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
}

// The result -1 covers the title band and the strip at the right that the whole-pixel column width
// leaves over.
int CQVGraphicFinanceFigure::HitTestItem(POINT point) {
  const RECT plot = Ordered(m_rcPlot);
  if (!::PtInRect(&plot, point)) return -2;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const RECT column = GetItemRect(i);
    if (::PtInRect(&column, point)) return i;
  }
  return -1;
}

int CQVGraphicFinanceFigure::GetTipText(CString& out, POINT point) {
  out.Empty();
  const int hit = HitTestItem(point);
  if (hit == -2) return 0;
  if (hit < 0 || !m_items[hit]) {
    out = m_strTitle;
    return 1;
  }
  // Cuts off the unit that SetTitle added. A title that begins with a bracket is kept whole.
  const int bracket = m_strTitle.Find('(');
  out = bracket > 0 ? m_strTitle.Left(bracket) : m_strTitle;
  CString part;
  part.Format("  日期：%8d", m_items[hit]->date);
  out += part;
  // The value is shown as loaded, not divided, so it goes with the unit given to SetUnit and not
  // with the chosen m_strUnit.
  part.Format("  数据：%f (%4s)", m_items[hit]->value, m_unit.text);
  out += part;
  return 1;
}

void CQVGraphicFinanceFigure::Draw(CDC* dc, const RECT&) {
  if (!dc) return;
  // Ordered in place, because GetItemRect takes the column width from right minus left.
  m_rcPlot = Ordered(m_rcPlot);
  if (m_rcPlot.right - m_rcPlot.left < 1 || m_rcPlot.bottom - m_rcPlot.top < 1) return;
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF text = dc->GetTextColor();
  // The background colour must be saved before the first FillSolidRect, which changes it.
  const COLORREF back = dc->GetBkColor();
  dc->FillSolidRect(&m_rcPlot, Rgb(m_clrBack));
  CBrush frame(Rgb(m_clrFrame));
  dc->FrameRect(&m_rcPlot, &frame);
  DrawTitleBand(dc);
  for (int i = 0; i < m_items.GetSize(); ++i) DrawItem(dc, i);
  dc->SetTextColor(text);
  dc->SetBkColor(back);
  dc->SetBkMode(mode);
}

void CQVGraphicFinanceFigure::DrawTitleBand(CDC* dc) {
  // Reset first, so that without a title the columns start at the top of the plot.
  m_nTitleHeight = 0;
  if (!m_pOwnerView || (!m_pOwnerView->GetActiveStock() && !m_pStock) || m_strTitle.IsEmpty()) return;
  m_kept[0] = 0;
  const SIZE extent = TextSize(dc, &m_titleFont, m_strTitle);
  m_nTitleHeight = extent.cy < 0 ? TitlePadding : extent.cy + TitlePadding;
  RECT band{m_rcPlot.left + 1, m_rcPlot.top, m_rcPlot.right, m_rcPlot.top + m_nTitleHeight};
  // The height is already set at this point, so the columns keep clear of the band's space even
  // when the band is not drawn.
  if (band.bottom > m_rcPlot.bottom || band.right > m_rcPlot.right || band.right - band.left < extent.cx) return;
  if (Rgb(m_clrTitleBack) != Rgb(m_clrBack)) dc->FillSolidRect(&band, Rgb(m_clrTitleBack));
  CPen edge(PS_SOLID, 1, Rgb(m_clrBack));
  CPen* oldPen = dc->SelectObject(&edge);
  dc->MoveTo(band.right - 1, band.top);
  dc->LineTo(band.right - 1, band.bottom);
  dc->SelectObject(oldPen);
  CFont* oldFont = dc->SelectObject(&m_titleFont);
  dc->SetTextColor(Rgb(m_clrTitleText));
  dc->SetBkColor(Rgb(m_clrTitleBack));
  dc->DrawText(m_strTitle, m_strTitle.GetLength(), &band, CentredLine);
  dc->SelectObject(oldFont);
}

void CQVGraphicFinanceFigure::DrawItem(CDC* dc, int index) {
  if (index < 0 || index >= m_items.GetSize() || !m_items[index]) return;
  const RECT column = GetItemRect(index);
  // The dotted line separates neighbours, so the last column gets none.
  if (index + 1 < m_items.GetSize()) {
    CPen dotted(PS_DOT, 1, Rgb(m_clrFrame));
    CPen* oldPen = dc->SelectObject(&dotted);
    dc->MoveTo(column.right, column.top);
    dc->LineTo(column.right, column.bottom);
    dc->SelectObject(oldPen);
  }
  CString value, date;
  FormatItemTexts(index, value, date);
  GFFITEMEX* item = m_items[index];
  const int valueHeight = TextSize(dc, TextFont(item->valueFont), value).cy;
  const int dateHeight = TextSize(dc, TextFont(item->dateFont), date).cy;
  int sideWidth = 0, depth = 0;
  GetItemBarSize(0, sideWidth, depth);
  RECT dateRect{column.left, column.bottom - dateHeight, column.right, column.bottom};
  RECT valueRect{column.left, column.top, column.right, column.top + valueHeight};
  // Room for the value text and the top face is kept above the bar. In a column 200 high with
  // 16-pixel texts and a depth of 10, the bar area runs from 26 to 184; the tallest bar's top face
  // then reaches 16 and its value fits exactly above.
  RECT bar{column.left, column.top + valueHeight + depth, column.right, dateRect.top};

  if (Inside(dateRect, column)) DrawDateText(dc, index, date, dateRect);
  if (bar.top <= bar.bottom && Inside(bar, column)) {
    DrawItemBar(dc, index, column, bar);
    // DrawItemBar has moved bar.top to the top of what it drew, so the value sits directly on the
    // bar.
    valueRect.bottom = bar.top;
    valueRect.top = bar.top - valueHeight;
    if (valueRect.top >= column.top) DrawValueText(dc, index, value, valueRect);
  }
}

bool CQVGraphicFinanceFigure::DrawItemBar(CDC* dc, int index, const RECT& column, RECT& bar) {
  const GFFITEMEX* item = m_items[index];
  if (item->value == 0) {
    // A zero value has no bar, but the top still moves down so that its text stands just above the
    // base.
    bar.top = bar.bottom - 1;
    return false;
  }
  double maximum = 0, minimum = 0;
  MaxMinAbs(maximum, minimum);
  const int available = bar.bottom - bar.top;
  // With 158 pixels available and a maximum of 200, a value of 50 gives 39. The next line keeps a
  // tiny value visible as one pixel.
  int height = maximum > 0 ? static_cast<int>(fabs(item->value) * available / maximum) : 1;
  if (height < 1) height = 1;
  if (height > available) return false;
  bar.top = bar.bottom - height;

  // Negative bars also grow upwards, by magnitude; only their white and grey colours tell them
  // apart.
  const bool negative = item->value < 0;
  const COLORREF face = negative ? White : Rgb(item->barColour);
  int sideWidth = 0, depth = 0;
  GetItemBarSize(index, sideWidth, depth);
  const int frontWidth = (column.right - column.left) / 3;
  const int centre = (column.left + column.right) / 2;
  // The front and the side are centred as one shape. In a column from 0 to 80 with a side of 10,
  // the front is 26 wide and runs from 22 to 48, and the side ends at 58, leaving 22 pixels on
  // both sides.
  RECT front{centre - (frontWidth + sideWidth) / 2, bar.top, 0, bar.bottom};
  front.right = front.left + frontWidth;
  if (front.top > front.bottom - 1) front.top = front.bottom - 1;
  FillGradientRect(dc, front, negative ? NegativeTop : face, negative ? White : 0x000000, true);

  // The top face is the front's upper edge shifted right by the side width and up by the depth;
  // the side face shifts the right edge the same way.
  const POINT top[4] = {{front.left, front.top},
                        {front.left + sideWidth, front.top - depth},
                        {front.right + sideWidth, front.top - depth},
                        {front.right, front.top}};
  FillPolygon(dc, top, 4, ShadeColor(face));
  const POINT side[4] = {{front.right, front.bottom},
                         {front.right + sideWidth, front.bottom - depth},
                         {front.right + sideWidth, front.top - depth},
                         {front.right, front.top}};
  FillPolygon(dc, side, 4, face);
  bar.top = front.top - depth;
  return true;
}

void CQVGraphicFinanceFigure::DrawValueText(CDC* dc, int index, const CString& text, const RECT& rect) {
  if (text.IsEmpty() || index < 0 || index >= m_items.GetSize() || !m_items[index]) return;
  const GFFITEMEX* item = m_items[index];
  CFont* oldFont = dc->SelectObject(TextFont(item->valueFont));
  dc->SetTextColor(item->value < 0 ? White : Rgb(item->valueColour));
  dc->SetBkColor(Rgb(item->textBackground));
  RECT area = rect;
  dc->DrawText(text, text.GetLength(), &area, CentredLine);
  dc->SelectObject(oldFont);
}

void CQVGraphicFinanceFigure::DrawDateText(CDC* dc, int index, const CString& text, const RECT& rect) {
  if (text.IsEmpty() || index < 0 || index >= m_items.GetSize() || !m_items[index]) return;
  const GFFITEMEX* item = m_items[index];
  CFont* oldFont = dc->SelectObject(TextFont(item->dateFont));
  const COLORREF colour = Rgb(item->dateColour);
  // Odd columns use the inverted colour so that neighbouring dates stand apart: the default
  // 0x808000 turns into 0x7F7FFF.
  dc->SetTextColor(index % 2 ? InvertColor(colour) : colour);
  dc->SetBkColor(Rgb(item->textBackground));
  RECT area = rect;
  dc->DrawText(text, text.GetLength(), &area, CentredLine);
  dc->SelectObject(oldFont);
}
