/*
 * Plots a group of stocks as points whose X and Y are two chosen quote or finance columns. The
 * pane owns the stars and their stocks; the figure scales, draws and hit-tests them by reading the
 * pane's vector directly. Setting a category collects its stocks, a request asks for the fields
 * both columns need, and the answer rebuilds the stars, sorts them by X and selects one; later
 * pushes update stars in place. The figure's ranges depend on the stars, so Recalc has to follow
 * whenever they are replaced. The chosen columns and the menu's entries are kept in the
 * application profile.
 */
#include "quotation/kline/StarField.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/TrendFormula.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
// The two packet types TakeAnswer accepts; the report type also heads the request that
// BuildRequest makes.
constexpr uint16_t ReportType = answertype::ListReport, PushType = answertype::Push;
// Pixels between the frame and the scaled range. It is also the offset from a star's centre to its
// picture's corner and the base of the hit tolerance, so a change moves all three together.
constexpr int Inset = 8;
constexpr int Rows = 10, Columns = 4;
// The limits of a 32-bit integer as doubles. Draw leaves out a star that has either of them as a
// coordinate.
constexpr double NoValueHigh = 2147483647.0, NoValueLow = -2147483648.0;
// Largest rise or fall, in percent, that a change-percent axis spans. Stars beyond it keep their
// true value but are drawn pressed to the edge of the plot.
constexpr double RiseLimit = 11.1;
constexpr int StarCrossColourItem = 55;
const char* const XSection = "星空图X";
const char* const YSection = "星空图Y";
const uint16_t DefaultXColumns[] = {11151, 11172, 11174, 11173, 11181, 11182, 11182, 11190, 11192, 11199};
const uint16_t DefaultYColumns[] = {10055, 10056, 10050, 10057, 10051, 10052, 10067, 10070, 10071, 10072};

// One selectable axis column. A fields value of 0 means the report has nothing to deliver for it:
// ColumnValue then takes the number from the stock's finance data.
struct ColumnInfo {
  uint16_t id;
  const char* title;
  uint32_t fields;  // bits of the first mask
};
// Change and change percent ask for the newest price alone, because the previous close comes from
// the stock record. A column absent from this table has no title and empty masks, yet ColumnValue
// still looks it up in the finance data.
const ColumnInfo Columns_[] = {
    {10049, "现价", 1u << starfield::Field::Newest},
    {10050, "涨跌", 1u << starfield::Field::Newest},
    {10051, "总手", 1u << starfield::Field::Volume},
    {10052, "现手", 1u << starfield::Field::Current},
    {10055, "买入", 1u << starfield::Field::BuyPrice},
    {10056, "卖出", 1u << starfield::Field::SellPrice},
    {10057, "涨幅%", 1u << starfield::Field::Newest},
    {10067, "金额", 1u << starfield::Field::AmountValue},
    {10070, "振幅", (1u << starfield::Field::High) | (1u << starfield::Field::Low)},
    {10071, "委比", (1u << starfield::Field::BidVolume) | (1u << starfield::Field::AskVolume)},
    {10072, "委差", (1u << starfield::Field::BidVolume) | (1u << starfield::Field::AskVolume)},
    {11151, "总股本(万)", 0},
    {11155, "流通股本", 0},
    {11157, "流通A股", 0},
    {11172, "总资产(千)", 0},
    {11173, "流动资产", 0},
    {11174, "固定资产", 0},
    {11181, "股东权益", 0},
    {11182, "主营收入", 0},
    {11190, "利润总额", 0},
    {11192, "净利润", 0},
    {11199, "净资收益率%", 0},
};
const ColumnInfo* FindColumn(uint16_t id) {
  for (const ColumnInfo& column : Columns_)
    if (column.id == id) return &column;
  return nullptr;
}

// Compares every byte of the two records, so bytes behind the code's text count as well as the
// text and the type.
bool SameCode(const CodeInfo& a, const CodeInfo& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Null when no application object exists; the two profile helpers then fall back to the given
// value or write nothing.
CWinApp* App() { return AfxGetApp(); }
int ProfileInt(const char* section, const char* key, int value) {
  return App() ? static_cast<int>(App()->GetProfileInt(section, key, value)) : value;
}
void WriteProfile(const char* section, const char* key, int value) {
  if (App()) App()->WriteProfileInt(section, key, value);
}
// The number of keys of a profile section.
int SectionKeys(const char* section) {
  CWinApp* app = App();
  if (!app || !app->m_pszProfileName) return 0;
  // The section arrives as null-terminated "key=value" strings one after another, closed by an
  // empty one. For "Current=5", null, "7=9", null, null the loop steps over two strings and
  // returns 2. Keys that do not fit in the 8192 bytes are not counted.
  std::vector<char> buffer(8192, 0);
  const DWORD size =
      GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), app->m_pszProfileName);
  int keys = 0;
  for (DWORD at = 0; at < size && buffer[at];) {
    ++keys;
    at += static_cast<DWORD>(strlen(buffer.data() + at)) + 1;
  }
  return keys;
}
}  // namespace

// ---- the columns

CString starfield::ColumnTitle(uint16_t column) {
  const ColumnInfo* info = FindColumn(column);
  return info ? CString(info->title) : CString();
}

// Tells which report fields a column needs, as bit masks. The table describes first-mask fields
// only, so second is 0 for every column, and both are 0 for finance columns and unknown ids.
void starfield::ColumnMasks(uint16_t column, uint32_t& first, uint32_t& second) {
  const ColumnInfo* info = FindColumn(column);
  first = info ? info->fields : 0;
  second = 0;
}

// Turns raw quote integers into the number shown on an axis. With a previous close of 1000, a
// newest price of 1050 and a unit of 100, the change is 0.5 and the change percent 5. A null quote
// makes the quote columns 0, while finance columns work without one.
double starfield::ColumnValue(const int32_t* quote, const StockUserInfo* stock, int priceUnit, uint16_t column) {
  if (!stock) return 0;
  // A unit of 0 or less would divide by zero or flip signs, so prices are then used as they are.
  const double unit = priceUnit > 0 ? priceUnit : 1;
  const double previous = stock->prevClose;
  auto field = [quote](int bit) { return quote ? static_cast<double>(quote[bit]) : 0.0; };
  const double newest = field(Field::Newest);
  switch (column) {
    case Price:
      return newest / unit;
    case Change:
      // A newest price of 0 counts as no price yet; without the test such a stock would show a
      // loss of its whole previous close.
      return quote && newest ? (newest - previous) / unit : 0;
    case TotalVolume:
      return field(Field::Volume);
    case CurrentVolume:
      return field(Field::Current);
    case Buy:
      return field(Field::BuyPrice) / unit;
    case Sell:
      return field(Field::SellPrice) / unit;
    case ChangePercent:
      return quote && newest && previous ? (newest - previous) * 100.0 / previous : 0;
    case Amount: {
      // the real-time record (and the report from it) holds the amount as a float
      if (!quote) return 0;
      // The integer slot carries the bits of a float. Copying them keeps the value, whereas a cast
      // would convert the bit pattern as if it were a number.
      float amount = 0;
      memcpy(&amount, &quote[Field::AmountValue], sizeof amount);
      return amount;
    }
    case Swing:
      return quote && previous ? (field(Field::High) - field(Field::Low)) * 100.0 / previous : 0;
    case BidRatio: {
      const double bid = field(Field::BidVolume), ask = field(Field::AskVolume);
      // Ranges from -100 to 100 for volumes that are not negative: a bid of 300 against an ask of
      // 100 gives 50. With both sides 0 the result is 0 instead of a division by zero.
      return bid + ask ? (bid - ask) * 100.0 / (bid + ask) : 0;
    }
    case BidDifference:
      return field(Field::BidVolume) - field(Field::AskVolume);
    default: {
      // Any id that is not a quote column ends here, and a stock without finance data gets 0, so
      // it still has a place on the axis.
      HisFinanceData* finance = FindHisFinanceData(&stock->codeInfo);
      return finance ? finance->GetItem(column) : 0;
    }
  }
}

// States 0 to 2 map to pictures 91 to 93 and, when selected, to 94 to 96; any other state shows
// 91. Draw checks for more than 96 pictures because of this upper index.
int StarFieldItem::GetImageIndex() const {
  const int base = state <= 2 ? 91 + state : 91;
  return (flags & Selected) && state <= 2 ? base + 3 : base;
}

// ---- the figure

CDrawTStarField::CDrawTStarField(const RECT& rect, const FigureMargins& margins)
    : CDrawTechKLine(rect, margins, -1), margins_(margins) {
  ResetAxes();
}

// Puts the axes in the state of a figure without stars: a zero range, which Draw handles by its
// own substitute span, and -1 for the indexes of the extreme stars.
void CDrawTStarField::ResetAxes() {
  shownCount_ = Columns;
  divCount = Rows;
  divHeight = 100;
  maxX_ = minX_ = minY_ = maxY_ = 0;
  maxXIndex_ = minXIndex_ = -1;
  distinct_ = 0;
}

// Recalc derives the area from rect_, so it has to come after the base class has taken the new
// rectangle.
int CDrawTStarField::SetRect(const RECT& rect, CQVView* view) {
  CQVDrawObj::SetRect(rect, view);
  Recalc();
  return 1;
}

// Finds the value range of the stars in [first, end) and stores it for scaling. Works on the
// values of the current columns, so it must run after the stars are filled.
void CDrawTStarField::ComputeRange(int first, int end) {
  if (!pane_) return;
  std::vector<StarFieldItem>& stars = pane_->Items();
  const int count = static_cast<int>(stars.size());
  // Bounds that make no valid range select all stars; Recalc passes -1, -1 for exactly that.
  if (first < 0 || end < 0 || end <= first || end > count) first = 0, end = count;
  if (count == 0 || first >= end) {
    maxX_ = minX_ = minY_ = maxY_ = 0;
    return;
  }
  maxX_ = minX_ = stars[first].x;
  maxY_ = minY_ = stars[first].y;
  maxXIndex_ = minXIndex_ = first;
  const double f = pow(10.0, decimals_);
  for (int i = first + 1; i < end; ++i) {
    const StarFieldItem& star = stars[i];
    if (star.x > maxX_) maxX_ = star.x, maxXIndex_ = i;
    if (star.x < minX_) minX_ = star.x, minXIndex_ = i;
    // Y at the shown decimals
    const double scaled = static_cast<int>(star.y * f);
    if (scaled > f * maxY_) maxY_ = star.y;
    if (scaled < f * minY_) minY_ = star.y;
  }
  uint16_t xColumn = 0, yColumn = 0;
  pane_->GetAxisKinds(xColumn, yColumn);
  // Cuts a change-percent axis to the limit, so one star at 44 leaves the axis ending at 11.1 and
  // does not squeeze the others together.
  if (xColumn == starfield::ChangePercent) maxX_ = std::min(maxX_, RiseLimit), minX_ = std::max(minX_, -RiseLimit);
  if (yColumn == starfield::ChangePercent) maxY_ = std::min(maxY_, RiseLimit), minY_ = std::max(minY_, -RiseLimit);
  // Equal ends would make the scaling divide by zero, so a flat range gets a width of 1: stars
  // that all sit at 5 are shown on an axis from 5 to 6.
  if (minY_ == maxY_) maxY_ = minY_ + 1;
  if (minX_ == maxX_) maxX_ = minX_ + 1;
}

// Rebuilds the value range, the drawing area and the count of distinct X values. Needs rect_,
// margins_, decimals_ and the pane's sorted stars to be current, and does nothing until SetPane
// has been called.
void CDrawTStarField::Recalc() {
  if (!pane_) return;
  ComputeRange(-1, -1);
  area_ = RECT{rect_.left + margins_.left, rect_.top + margins_.top, rect_.right - margins_.right,
               rect_.bottom - margins_.bottom};
  // the bottom band of the X values and the title line
  CDC* dc = nullptr;
  // Height of the title line and of the band below the plot. It grows to the text height plus 2
  // when the view has a window to measure with, and stays 14 otherwise.
  int line = 14;
  CQVView* view = GetView();
  if (view && view->GetSafeHwnd()) {
    CClientDC client(view);
    line = std::max(line, static_cast<int>(client.GetTextExtent("8").cy) + 2);
  }
  (void)dc;
  area_.top += line;
  area_.bottom -= line;
  // In a rectangle too small for the margins the area collapses to zero size instead of turning
  // inside out.
  if (area_.bottom < area_.top) area_.bottom = area_.top;
  if (area_.right < area_.left) area_.right = area_.left;
  plot_ = area_;
  // the distinct X values of the sorted stars
  distinct_ = 0;
  // Counts by comparing neighbours, which works because equal X values are adjacent after sorting:
  // 1, 1, 2 gives 2.
  const std::vector<StarFieldItem>& stars = pane_->Items();
  for (size_t i = 0; i < stars.size(); ++i)
    if (i == 0 || stars[i].x != stars[i - 1].x) ++distinct_;
}

// Converts a pixel to axis values, with Y growing upwards. The point is first pulled inside the
// inset area, so a pixel outside yields the nearest axis end. With left 100, right 300 and an X
// range of 0 to 10, pixel 150 gives 2.5. An area without width or height gives 0.
void CDrawTStarField::PointToValue(double& x, double& y, int px, int py) const {
  const int left = area_.left + Inset, top = area_.top + Inset, right = area_.right - Inset,
            bottom = area_.bottom - Inset;
  px = std::max(left, std::min(px, right));
  py = std::max(top, std::min(py, bottom));
  x = right - left < 1 ? 0 : minX_ + static_cast<double>(px - left) / (right - left) * (maxX_ - minX_);
  y = bottom - top < 1 ? 0 : minY_ + static_cast<double>(bottom - py) / (bottom - top) * (maxY_ - minY_);
}

// Reverse of PointToValue, but with no clamping at the upper end: a value above the maximum is
// extrapolated past the edge. A value below the minimum, or an empty range, gives 0 for that
// coordinate instead of a position.
void CDrawTStarField::ValueToPoint(POINT& point, double x, double y) const {
  const int left = area_.left + Inset, top = area_.top + Inset, right = area_.right - Inset,
            bottom = area_.bottom - Inset;
  point.x = x < minX_ || minX_ >= maxX_ ? 0 : left + static_cast<int>((x - minX_) / (maxX_ - minX_) * (right - left));
  point.y = y < minY_ || minY_ >= maxY_ ? 0 : bottom - static_cast<int>((y - minY_) / (maxY_ - minY_) * (bottom - top));
}

// Collects the stars around a value pair. The pointers go into the pane's own vector, so they are
// valid only until the stars are rebuilt.
int CDrawTStarField::FindStarsNear(std::vector<StarFieldItem*>& list, double v, double w) const {
  list.clear();
  if (!pane_) return 0;
  const int width = area_.right - area_.left - 2 * Inset, height = area_.bottom - area_.top - 2 * Inset;
  if (width <= 0 || height <= 0) return 0;
  // Inset pixels expressed in axis units. On a plot 400 pixels wide inside the insets, with a
  // range of 0 to 50, dx is 1, so a star matches within one unit to either side.
  const double dx = (maxX_ - minX_) * Inset / width, dy = (maxY_ - minY_) * Inset / height;
  uint16_t xColumn = 0, yColumn = 0;
  pane_->GetAxisKinds(xColumn, yColumn);
  for (StarFieldItem& star : pane_->Items()) {
    // A star past the limit is drawn at the edge, so its true X is not where the user points. It
    // is therefore compared with the axis end, while Y must agree within two tolerances.
    if (xColumn == starfield::ChangePercent) {
      // the stars pressed to a clamped edge
      if (star.y >= w - 2 * dy && star.y <= w + 2 * dy &&
          ((v > maxX_ - dx && v < maxX_ + dx && star.x >= maxX_) ||
           (v > minX_ - dx && v < minX_ + dx && star.x <= minX_)))
        list.push_back(&star);
    } else if (yColumn == starfield::ChangePercent && star.x >= v - 2 * dx && star.x <= v + 2 * dx) {
      if ((w >= maxY_ - 2 * dy && w <= maxY_ + 2 * dy && star.y >= maxY_) ||
          (w >= minY_ - dy && w <= minY_ + dy && star.y <= minY_))
        list.push_back(&star);
    }
    if (star.x < v - 2 * dx) continue;
    // Leaving the loop early relies on the stars being in ascending X order, which SetItems
    // establishes.
    if (star.x > v + 2 * dx) break;
    if (star.x > v - dx && star.x < v + dx && star.y > w - dy && star.y < w + dy) list.push_back(&star);
  }
  return static_cast<int>(list.size());
}

// Takes a pixel, converts it and searches in axis units. The area includes the inset margin, where
// PointToValue clamps to the nearest axis end; PtInRect leaves out the right and bottom edges.
int CDrawTStarField::HitTest(std::vector<StarFieldItem*>& list, int px, int py) const {
  list.clear();
  if (!::PtInRect(&area_, POINT{px, py})) return 0;
  double x = 0, y = 0;
  PointToValue(x, y, px, py);
  return FindStarsNear(list, x, y);
}

// Several stars may lie within the tolerance, so the closest one is chosen, with the distance
// taken in axis units and not in pixels. Returns 0 when no star was hit, which lets the pane pass
// the click on.
int CDrawTStarField::OnButtonDown(int px, int py) {
  std::vector<StarFieldItem*> found;
  if (!pane_ || !HitTest(found, px, py)) return 0;
  double x = 0, y = 0;
  PointToValue(x, y, px, py);
  StarFieldItem* nearest = found.front();
  // A negative value marks that no distance has been taken yet, so the first star is accepted
  // whatever its distance.
  double best = -1;
  for (StarFieldItem* star : found) {
    const double d = sqrt((star->x - x) * (star->x - x) + (star->y - y) * (star->y - y));
    if (best < 0 || d < best) best = d, nearest = star;
  }
  pane_->SelectStock(nearest->stock, nearest);
  return 1;
}

// Fills the tip with the axis values under the point and the details of the stars near it. The
// axis texts are written even for a point outside the area, where they show the nearest axis end,
// and the detail then stays empty. Only a null tip gives 0.
int CDrawTStarField::DataTip(StarFieldTip* tip, POINT point) const {
  if (!tip) return 0;
  tip->detail.Empty();
  tip->title.Empty();
  double x = 0, y = 0;
  PointToValue(x, y, point.x, point.y);
  CString format;
  // Builds a format from a format: with 2 decimals the result is "%.2f", which the next calls use.
  format.Format("%%.%df", decimals_);
  tip->xText.Format(format, x);
  tip->yText.Format(format, y);
  if (!::PtInRect(&area_, point)) return 1;
  std::vector<StarFieldItem*> near;
  FindStarsNear(near, x, y);
  CString lines;
  // Another format made once at the current decimals and then filled in for each star found.
  lines.Format(" X    :%%.%df\r\n Y    :%%.%df\r\n", decimals_, decimals_);
  for (StarFieldItem* star : near) {
    if (!star->stock) continue;
    CString text;
    text.Format("代码:%s\r\n名称:%s\r\n", star->stock->GetCode().GetString(), star->stock->GetName().GetString());
    CString values;
    values.Format(lines, star->x, star->y);
    tip->detail += text + values;
  }
  return 1;
}

// Paints frame, grid, labels, stars and titles from the ranges that Recalc left, computing no
// range itself. The corner of each star it places is kept in drawn_.
void CDrawTStarField::Draw(CDC* dc, const RECT& clip) {
  if (!dc || !pane_) return;
  drawn_.clear();
  CPublicData* settings = GetPublicData();
  // Looks up a configured colour by id and uses the given one when the settings have no such item.
  auto colour = [settings](int id, COLORREF fallback) {
    const ColorProperty* item = settings->GetColorItem(id);
    return item ? item->colour : fallback;
  };
  uint16_t xColumn = 0, yColumn = 0;
  pane_->GetAxisKinds(xColumn, yColumn);
  // Volumes and share counts are whole numbers, so their labels drop the decimals that prices get
  // from the selected stock.
  auto decimalsOf = [this](uint16_t column) {
    return column == starfield::TotalVolume || column == starfield::CurrentVolume ||
                   column == starfield::BidDifference || column == starfield::TotalShares
               ? 0
               : decimals_;
  };
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // the grid: 4 columns and 10 rows inside the plot
  CPen rows(PS_DOT, 1, colour(87, RGB(128, 0, 0))), columns(PS_DOT, 1, colour(88, RGB(128, 0, 0)));
  CPen frame(PS_SOLID, 1, colour(88, RGB(128, 0, 0)));
  CPen* old = dc->SelectObject(&frame);
  dc->MoveTo(area_.left, area_.top);
  dc->LineTo(area_.right, area_.top);
  dc->LineTo(area_.right, area_.bottom);
  dc->LineTo(area_.left, area_.bottom);
  dc->LineTo(area_.left, area_.top);
  // The labelled range runs between the insets, not between the frame lines, which is the same
  // mapping the stars use; grid lines and stars would drift apart if one of them changed.
  const int left = area_.left + Inset, right = area_.right - Inset, top = area_.top + Inset,
            bottom = area_.bottom - Inset;
  dc->SetTextColor(colour(5, RGB(192, 192, 192)));
  CString text;
  dc->SelectObject(&columns);
  for (int i = 0; i <= Columns; ++i) {
    // Divides the inset width evenly. On an axis from 0 to 20 the second label, i = 1, stands at a
    // quarter of the width and reads 5.
    const int x = left + static_cast<int>(static_cast<float>(i) * (right - left) / Columns);
    if (i > 0 && i < Columns) {
      dc->MoveTo(x, area_.top);
      dc->LineTo(x, area_.bottom);
    }
    text.Format("%.*f", decimalsOf(xColumn), minX_ + (maxX_ - minX_) * i / Columns);
    const int width = dc->GetTextExtent(text).cx;
    // The last label is left out because the column title is written right-aligned in the same
    // band.
    if (i < Columns) dc->TextOut(std::max<int>(area_.left, x - width / 2), area_.bottom + 2, text);
  }
  dc->SelectObject(&rows);
  for (int i = 0; i <= Rows; ++i) {
    const int y = bottom - static_cast<int>(static_cast<float>(i) * (bottom - top) / Rows);
    if (i > 0 && i < Rows) {
      dc->MoveTo(area_.left, y);
      dc->LineTo(area_.right, y);
    }
    text.Format("%.*f", decimalsOf(yColumn), minY_ + (maxY_ - minY_) * i / Rows);
    const int width = dc->GetTextExtent(text).cx;
    // Right-aligned to end 3 pixels before the frame; a text too wide for the margin starts at the
    // figure's left edge instead.
    dc->TextOut(std::max<int>(rect_.left, area_.left - 3 - width), y - 6, text);
  }
  // Takes the local pens out of the device context before they are destroyed, since a pen that is
  // still selected must not be deleted.
  dc->SelectObject(old);
  // the stars
  CImageList& images = settings->GetImageList();
  // Without a complete picture list the stars are drawn by lines further down.
  const bool pictures = images.GetSafeHandle() && images.GetImageCount() > 96;
  // A span that is practically zero is replaced by 1 so that the divisions below hold, as for the
  // zero range of an empty figure.
  const double spanX = (maxX_ - minX_ > -0.000005 && maxX_ - minX_ < 0.00005) ? 1 : maxX_ - minX_;
  const double spanY = (maxY_ - minY_ > -0.000005 && maxY_ - minY_ < 0.00005) ? 1 : maxY_ - minY_;
  const int width = area_.right - area_.left, height = area_.bottom - area_.top;
  for (const StarFieldItem& star : pane_->Items()) {
    if (star.x == NoValueHigh || star.x == NoValueLow || star.y == NoValueHigh || star.y == NoValueLow) continue;
    // The 16 is twice Inset. With a width of 216 and a range of 0 to 10, a star at 5 lands 8 + 100
    // = 108 pixels from the left.
    int x = area_.left + Inset + static_cast<int>((width - 16) * (star.x - minX_) / spanX);
    int y = area_.bottom - Inset - static_cast<int>((height - 16) * (star.y - minY_) / spanY);
    // These limits together with the ones in corner keep stars outside the range on the frame;
    // this is how values past a cut axis end up at its edge.
    x = std::max<int>(x, area_.left);
    y = std::max<int>(y, area_.top);
    const POINT corner{std::min<int>(x, area_.right) - Inset, std::min<int>(y, area_.bottom) - Inset};
    drawn_.push_back(corner);
    if (pictures) {
      images.Draw(dc, star.GetImageIndex(), CPoint(corner.x, corner.y), ILD_TRANSPARENT);
      continue;
    }
    // a small star of the state's colour, framed when selected
    const COLORREF shade = star.state == 1 ? RGB(0, 255, 0) : star.state == 2 ? RGB(255, 255, 255) : RGB(255, 0, 0);
    // Corner is already shifted by Inset for the picture, so adding it again returns to the star's
    // centre.
    const int cx = corner.x + Inset, cy = corner.y + Inset;
    CPen pen(PS_SOLID, 1, shade);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(cx - 3, cy);
    dc->LineTo(cx + 4, cy);
    dc->MoveTo(cx, cy - 3);
    dc->LineTo(cx, cy + 4);
    dc->MoveTo(cx - 2, cy - 2);
    dc->LineTo(cx + 3, cy + 3);
    dc->MoveTo(cx + 2, cy - 2);
    dc->LineTo(cx - 3, cy + 3);
    if (star.flags & StarFieldItem::Selected) {
      RECT box{cx - 5, cy - 5, cx + 6, cy + 6};
      CBrush ring(RGB(255, 255, 0));
      dc->FrameRect(&box, &ring);
    }
    dc->SelectObject(previous);
  }
  // the axis titles and the title line
  const CString xTitle = xColumn == starfield::CirculatingShares || xColumn == starfield::CirculatingShares2
                             ? CString("流通盘(万股)")
                             : starfield::ColumnTitle(xColumn);
  dc->SetTextColor(colour(5, RGB(192, 192, 192)));
  const int xWidth = dc->GetTextExtent(xTitle).cx;
  dc->TextOut(area_.right - xWidth, area_.bottom + 2, xTitle);
  dc->TextOut(rect_.left + 2, area_.top + 1, starfield::ColumnTitle(yColumn));
  // Running position of the title line: each part written moves it on by its own width and 8
  // pixels, so the calls below must stay in reading order.
  int at = rect_.left + 2;
  const int titleY = rect_.top + 1;
  auto write = [&](const CString& part, COLORREF ink) {
    dc->SetTextColor(ink);
    dc->TextOut(at, titleY, part);
    at += dc->GetTextExtent(part).cx + 8;
  };
  write("星空图", colour(8, RGB(255, 255, 0)));
  write(title_, colour(6, RGB(255, 255, 255)));
  CString count;
  count.Format("星星数： %d 个", static_cast<int>(pane_->Items().size()));
  write(count, colour(5, RGB(192, 192, 192)));
  dc->SetBkMode(oldMode);
}

// ---- the pane

CCutStarField::CCutStarField(CQVView* view, StockUserInfo* stock) : CCutBase(RECT{}) {
  // The view is set first because CreateFigure hands ownView_ on to the figure.
  SetView(view);
  AddStyle(0x3000);
  InitMembers();
  if (stock) {
    // The pane keeps a copy of its own, freed in the destructor, and holds no pointer to the
    // caller's record.
    stock_ = new StockUserInfo;
    stock_->Copy(stock);
  }
  CreateFigure();
}

CCutStarField::~CCutStarField() { delete stock_; }

// The chosen columns outlive the pane through the "Current" keys, which OnCommand writes; the
// defaults apply while a key does not exist.
void CCutStarField::ReadAxes() {
  xColumn_ = static_cast<uint16_t>(ProfileInt(XSection, "Current", starfield::DefaultX));
  yColumn_ = static_cast<uint16_t>(ProfileInt(YSection, "Current", starfield::DefaultY));
}

void CCutStarField::InitMembers() {
  // A negative x means no crosshair has been placed yet; Draw, MoveCrosshair and OnKeyDown test
  // for it.
  crosshair_ = POINT{-1, -1};
  ReadAxes();
  // the default axis entries of a profile that has none
  CString key;
  // A section with at most one key, such as "Current" alone, counts as having no menu entries. Ten
  // are then written, keyed by command number, which is how OnCommand and InitMenu look them up.
  // Existing entries are not overwritten.
  if (SectionKeys(XSection) <= 1)
    for (int i = 0; i < 10; ++i) {
      key.Format("%d", static_cast<int>(starfield::FirstXCommand) + i);
      WriteProfile(XSection, key, DefaultXColumns[i]);
    }
  if (SectionKeys(YSection) <= 1)
    for (int i = 0; i < 10; ++i) {
      key.Format("%d", static_cast<int>(starfield::FirstYCommand) + i);
      WriteProfile(YSection, key, DefaultYColumns[i]);
    }
  SetHelpID("[星空图]");
  request_.Clear();
}

void CCutStarField::CreateFigure() {
  // Until SetPane is called the figure ignores drawing, hits and recalculation, since its stars
  // all come from the pane.
  figure_ = new CDrawTStarField(RECT{}, FigureMargins{70, 0, 1, 0});
  figure_->SetPane(this);
  figure_->SetView(ownView_);
  figure_->SetParentCut(this);
  AddFigure(figure_);
}

int CCutStarField::SetRect(const RECT& rect, CQVView* view) {
  rect_ = rect;
  return figure_ ? figure_->SetRect(rect, view) : 0;
}

void CCutStarField::Draw(CDC* dc, const RECT& clip) {
  // the figure draws as the view's object; the crosshair over it
  if (crosshair_.x >= 0) DrawCrosshair(dc, crosshair_);
}

// SetCategory has to come first: BuildRequest reads the request and the stock list that it stores.
void CCutStarField::ChangeRequest(const DisplayRequest& request) {
  SetCategory(&request);
  RequestData();
}

// Fills out with the category's stocks from one of three sources: a named block, the view's paging
// list, or the kinds of a bourse. The pointers are borrowed from those lists. A source that is
// missing leaves out empty.
void CCutStarField::CollectStocks(const DisplayRequest& request, CQVView* view, std::vector<StockUserInfo*>& out) {
  out.clear();
  const uint32_t list = request.GetListKind();
  // Keeps out null entries, indexes and instruments of other market classes, whatever the source.
  auto listed = [](StockUserInfo* stock) {
    return stock && GetMarketClass(stock->codeInfo.type) == MarketClass::Stocks && !IsIndexCode(stock->codeInfo.type);
  };
  if (list == ListKind::Block) {
    std::vector<StockUserInfo*> members;
    // The name is a fixed array that may fill its whole length without a terminator, hence the
    // bounded length.
    const CString name(request.name, static_cast<int>(strnlen(request.name, sizeof request.name)));
    GetPublicData()->LoadBlockStocks(&members, name, false, nullptr, nullptr);
    for (StockUserInfo* stock : members)
      if (listed(stock)) out.push_back(stock);
    return;
  }
  if (list == ListKind::UserBlock) {
    // a list request's stocks are the view's list
    if (view)
      if (std::vector<StockUserInfo*>* paging = view->GetPagingList())
        for (StockUserInfo* stock : *paging)
          if (listed(stock)) out.push_back(stock);
    return;
  }
  const short type = request.code.type;
  // The high byte of the type selects the bourse and bit 0x40 asks for all of its kinds: 0x1140
  // looks up 0x1100 and takes every kind, while 0x1101 takes just the kind of that exact type.
  CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(type & 0xFF00));
  if (!bourse || !bourse->stocks) return;
  const bool all = (type & 0x40) != 0;
  for (int k = 0; k < bourse->kindCount; ++k) {
    const KindRecord& kind = bourse->kinds[k];
    if (!all && kind.type != type) continue;
    for (int i = 0; i < kind.stockCount; ++i) {
      // The kind table gives positions in a separate list, so each position is checked against
      // that list's size before use.
      const size_t at = static_cast<size_t>(kind.firstIndex) + static_cast<size_t>(i);
      if (at < bourse->stocks->size() && listed((*bourse->stocks)[at])) out.push_back((*bourse->stocks)[at]);
    }
  }
}

// Switches the pane to a category: drops the old stars, collects the stocks and sets the title. It
// makes no stars; these come from SetItems, after an answer or at once for finance columns. A null
// request means the view's current one.
void CCutStarField::SetCategory(const DisplayRequest* request) {
  if (!ownView_) return;
  if (!request) request = ownView_->GetDisplayRequest();
  if (!request) return;
  // The pointer may refer to request_ itself or to the view's own request. The copy keeps the
  // values fixed while SelectStock notifies the view.
  const DisplayRequest copy = *request;
  stars_.clear();
  stocks_.clear();
  CollectStocks(copy, ownView_, stocks_);
  if (!stocks_.empty())
    for (StockUserInfo* stock : stocks_)
      if (memcmp(stock->codeInfo.code, copy.code.code, 6) == 0 && stock->codeInfo.type == copy.code.type) {
        // The stars are already cleared, so this changes just the pane's stock; SetItems looks for
        // the same stock later and marks its star.
        SelectStock(stock);
        break;
      }
  request_ = copy;
  CString title;
  const uint32_t list = copy.GetListKind();
  if (list == ListKind::Block || list == ListKind::UserBlock) {
    title = CString(copy.name, static_cast<int>(strnlen(copy.name, sizeof copy.name)));
  } else {
    title = GetPublicData()->GetCategoryName(&copy, 0);
    if (copy.code.type & 0x40) title = "所有" + title;
  }
  if (figure_) {
    figure_->SetTitle(title);
    // With the stars gone this resets the ranges, so the empty figure does not keep the previous
    // category's axes.
    figure_->Recalc();
  }
  ownView_->RedrawObject(this);
}

// Builds the report request for the two axis columns and the current category. An empty result
// means there is nothing to send: either the stars were made here from finance data, or a list
// request has no stocks.
std::vector<uint8_t> CCutStarField::BuildRequest(uint8_t serial) {
  uint32_t xFirst = 0, xSecond = 0, yFirst = 0, ySecond = 0;
  starfield::ColumnMasks(xColumn_, xFirst, xSecond);
  starfield::ColumnMasks(yColumn_, yFirst, ySecond);
  uint32_t first = xFirst | yFirst;
  const uint32_t second = xSecond | ySecond;
  // Neither column needs the report, so the stars can be made at once from data the program
  // already holds.
  if (!first && !second) {
    SetItems(nullptr, 0, 0, 0);
    return {};
  }
  // UpdateItem compares the newest price with the previous close to choose a star's state, even
  // when neither axis shows a price.
  first |= 1u << starfield::Field::Newest;  // the rise or fall of every star
  const uint32_t list = request_.GetListKind();
  const bool isList = list == ListKind::UserBlock, isBlock = list == ListKind::Block;
  std::vector<uint8_t> packet;
  // A category fits the fixed 44 bytes; a list adds 8 bytes for each stock, so 10 stocks take 124.
  size_t size = 44;
  if (isList) {
    if (stocks_.empty()) return {};
    size = 44 + 8 * stocks_.size();
  } else if (isBlock) {
    size = 468;
  }
  // Zero-filled, so gaps, null stocks and the rest of a short name need no writing of their own.
  packet.assign(size, 0);
  auto put16 = [&packet](size_t at, uint16_t v) { memcpy(packet.data() + at, &v, 2); };
  auto put32 = [&packet](size_t at, uint32_t v) { memcpy(packet.data() + at, &v, 4); };
  put16(0, ReportType);
  packet[2] = serial;
  put32(4, GetRequestKey());
  if (stock_) memcpy(packet.data() + 8, &stock_->codeInfo, 8);
  put16(16, static_cast<uint16_t>(isList ? 1 : isBlock ? 56 : 3));
  put32(20, first);
  put32(24, second);
  uint16_t selection = static_cast<uint16_t>(request_.code.type);
  // A list and a block have their own codes here. A category with bit 0x40 loses that bit and its
  // high byte and gets 0x1300 instead: 0x1141 becomes 0x1301.
  if (isList) selection = 0x800;
  else if (isBlock) selection = 0x400;
  else if (selection & 0x40) selection = static_cast<uint16_t>((selection & 0xBF) | 0x1300);
  put16(28, selection);
  if (isList) {
    put16(30, static_cast<uint16_t>(stocks_.size()));
    // Codes follow one another from offset 32, so the third one is at 48. A null entry keeps its
    // slot and stays zero, which keeps the count at offset 30 right.
    for (size_t i = 0; i < stocks_.size(); ++i)
      if (stocks_[i]) memcpy(packet.data() + 32 + 8 * i, &stocks_[i]->codeInfo, 8);
  } else if (isBlock) {
    put16(30, 44);
    memcpy(packet.data() + 36, request_.name, strnlen(request_.name, 32));
  } else {
    memcpy(packet.data() + 32, &request_.code, 8);
  }
  return packet;
}

// Hands the request out as a buffer allocated with new[], to which the pane keeps no pointer. When
// there is nothing to ask, the result is null and the length 0.
void* CCutStarField::MakeAskData(void*, int serial, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  const std::vector<uint8_t> packet = BuildRequest(static_cast<uint8_t>(serial));
  if (packet.empty()) return nullptr;
  auto* copy = new uint8_t[packet.size()];
  memcpy(copy, packet.data(), packet.size());
  if (length) *length = static_cast<int16_t>(packet.size());
  return copy;
}

// Advances the serial before building, as the packet carries its low byte. An empty packet ends
// the call without sending; for finance columns BuildRequest has then already refreshed the stars.
void CCutStarField::RequestData() {
  if (!ownView_) return;
  const int serial = AdvanceRequestSerial(1);
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> packet = BuildRequest(static_cast<uint8_t>(serial));
  if (packet.empty()) return;
  packets.push_back(std::move(packet));
  PostKLinePackets(serial, packets, 2);
}

// Passes on finished receives with data and ignores other notifications. The pane is redrawn only
// if TakeAnswer used the packet.
void CCutStarField::OnAnswerData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  const void* data = platform::Resolve(note->data);
  if (!data || note->done <= 0) return;
  if (TakeAnswer(static_cast<const uint8_t*>(data), static_cast<size_t>(note->done)) && ownView_)
    ownView_->RedrawObject(this);
}

// Handles two layouts. A report has its key at offset 4, masks at 16 and 20, the data size at 24
// and records from 28; a push has a count at 16 and records from 20. Returns 1 when the stars were
// affected.
int CCutStarField::TakeAnswer(const uint8_t* data, size_t length) {
  if (!data || length < 28) return 0;
  uint16_t type = 0;
  memcpy(&type, data, 2);
  if (type == ReportType) {
    uint32_t key = 0;
    memcpy(&key, data + 4, 4);
    // A report made for another request key is not this pane's and is left alone.
    if (key != GetRequestKey()) return 0;
    uint32_t first = 0, second = 0, size = 0;
    memcpy(&first, data + 16, 4);
    memcpy(&second, data + 20, 4);
    memcpy(&size, data + 24, 4);
    // SetItems reduces stocks_ to the stocks that were answered, and its size also limits the
    // number of stars. Collecting anew lets every report start from the full category.
    CollectStocks(request_, ownView_, stocks_);
    // The size stated in the packet is cut to the bytes that really arrived.
    const size_t available = std::min<size_t>(size, length - 28);
    SetItems(data + 28, available, first, second);
    if (getenv("QUOTATION_TRACE")) {
      int selected = 0;
      const char* code = "";
      for (const StarFieldItem& star : stars_)
        if ((star.flags & StarFieldItem::Selected) && star.stock) {
          ++selected;
          code = star.stock->codeInfo.code;
        }
      printf("Quotation: the star field took its report: %d stars of %s, %d selected: %.6s\n",
             static_cast<int>(stars_.size()), figure_ ? figure_->GetTitle().GetString() : "", selected, code);
      fflush(stdout);
    }
    return 1;
  }
  // A push can only update existing stars, so before the first report there is nothing to do.
  if (type != PushType || stars_.empty() || length < 20) return 0;
  int32_t count = 0;
  memcpy(&count, data + 16, 4);
  size_t at = 20;
  int changed = 0;
  // The count comes from the packet, so the loop also stops when no whole 32-byte record head is
  // left.
  for (int i = 0; i < count && at + 32 <= length; ++i) {
    CodeInfo code;
    memcpy(&code, data + at, sizeof code);
    const int size = GetRealTimeDataSize(&code, 32);
    // Records have no fixed size: the next one is found by this record's size alone. With an
    // invalid code or a record that runs past the end, the rest cannot be located and the loop
    // stops.
    if (!IsValidCode(&code) || size <= 32 || at + static_cast<size_t>(size) > length) break;
    // the push's real-time record: open, high, low, newest, volume, amount
    int32_t fields[16] = {0};
    const uint8_t* quote = data + at + 32;
    memcpy(&fields[starfield::Field::Open], quote, 4);
    memcpy(&fields[starfield::Field::High], quote + 4, 4);
    memcpy(&fields[starfield::Field::Low], quote + 8, 4);
    memcpy(&fields[starfield::Field::Newest], quote + 12, 4);
    memcpy(&fields[starfield::Field::Volume], quote + 16, 4);
    memcpy(&fields[starfield::Field::AmountValue], quote + 20, 4);
    for (StarFieldItem& star : stars_)
      if (star.stock && SameCode(star.stock->codeInfo, code)) {
        UpdateItem(&star, fields, star.stock);
        ++changed;
      }
    at += static_cast<size_t>(size);
  }
  return changed ? 1 : 0;
}

// Rebuilds all stars, either from report records or, with null data, from the collected stocks
// alone. Then sorts, selects and recalculates. Without stocks it returns at once and leaves the
// stars as they are.
void CCutStarField::SetItems(const uint8_t* data, size_t length, uint32_t firstMask, uint32_t secondMask) {
  if (stocks_.empty()) return;
  const size_t n = stocks_.size();
  stars_.assign(n, StarFieldItem{});
  if (data) {
    std::vector<StockUserInfo*> listed;
    // Records carry just the fields whose mask bits are set, so their length follows from the bit
    // count: three bits in total make 8 + 4 * 3 = 20 bytes.
    int firstFields = 0, secondFields = 0;
    for (int bit = 0; bit < 28; ++bit) firstFields += (firstMask >> bit) & 1;
    for (int bit = 0; bit < 6; ++bit) secondFields += (secondMask >> bit) & 1;
    const size_t record = 8 + 4 * static_cast<size_t>(firstFields + secondFields);
    size_t made = 0;
    for (size_t at = 0; at + record <= length && made < n; at += record) {
      CodeInfo code;
      memcpy(&code, data + at, sizeof code);
      // Spreads the packed fields out by bit number, so ColumnValue can index by field whatever
      // was requested. With bits 1 and 4 set, the first value goes to quote[1] and the second to
      // quote[4]. Fields of the second mask are stepped over by the record size.
      int32_t quote[32] = {0};
      size_t field = at + 8;
      for (int bit = 0; bit < 28; ++bit)
        if ((firstMask >> bit) & 1) {
          memcpy(&quote[bit], data + field, 4);
          field += 4;
        }
      // Records that are skipped do not advance made, so the stars stay gapless from the front.
      if (GetMarketClass(code.type) != MarketClass::Stocks || IsIndexCode(code.type)) continue;
      StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
      if (!stock) continue;
      UpdateItem(&stars_[made], quote, stock);
      listed.push_back(stock);
      ++made;
    }
    // Drops the unused stars at the end; stocks_ then holds exactly the stocks that have one.
    stars_.resize(made);
    stocks_ = listed;
  } else {
    for (size_t i = 0; i < n; ++i) UpdateItem(&stars_[i], nullptr, stocks_[i]);
  }
  // Looks for the pane's stock in the new list by code, so the selection survives a reload. If it
  // is not there, the first stock is selected instead.
  StockUserInfo* own = nullptr;
  if (stock_)
    for (StockUserInfo* stock : stocks_)
      if (SameCode(stock->codeInfo, stock_->codeInfo)) own = stock;
  // FindStarsNear's early exit and the distinct count in Recalc need this order. Being stable, it
  // keeps stars with the same X in the order they came.
  std::stable_sort(stars_.begin(), stars_.end(),
                   [](const StarFieldItem& a, const StarFieldItem& b) { return a.x < b.x; });
  if (!stocks_.empty()) SelectStock(own ? own : stocks_.front());
  // Comes after SelectStock because that sets the decimals ComputeRange uses.
  if (figure_) figure_->Recalc();
  if (ownView_) ownView_->RedrawObject(this);
}

// Recomputes a star for the current columns. The flags are not touched, so a push leaves the
// selection as it was.
void CCutStarField::UpdateItem(StarFieldItem* star, const int32_t* quote, StockUserInfo* stock) {
  if (!star || !stock) return;
  star->state = 0;
  if (quote) {
    const int32_t newest = quote[starfield::Field::Newest];
    // State 0 is above the previous close, 1 below and 2 equal. Without a quote the state stays 0.
    star->state = newest > stock->prevClose ? 0 : newest < stock->prevClose ? 1 : 2;
  }
  const int unit = GetPriceUnit(&stock->codeInfo);
  star->x = starfield::ColumnValue(quote, stock, unit, xColumn_);
  star->y = starfield::ColumnValue(quote, stock, unit, yColumn_);
  star->stock = stock;
}

// Makes a stock the pane's current one and marks its star. The caller may pass the star it already
// knows; otherwise it is searched by code, and having none is allowed, as before the first report.
void CCutStarField::SelectStock(StockUserInfo* stock, StarFieldItem* star) {
  if (!stock) return;
  if (!star)
    for (StarFieldItem& each : stars_)
      if (each.stock && SameCode(each.stock->codeInfo, stock->codeInfo)) {
        star = &each;
        break;
      }
  if (ownView_ && star) {
    // Clearing every flag first leaves exactly one star selected. When no star was found this is
    // skipped and the old mark stays.
    for (StarFieldItem& each : stars_) each.flags &= ~StarFieldItem::Selected;
    star->flags |= StarFieldItem::Selected;
  }
  // Has to be worked out before the copy below, after which both codes are equal.
  const bool changed = !stock_ || !SameCode(stock_->codeInfo, stock->codeInfo);
  if (!stock_) stock_ = new StockUserInfo;
  // The caller may pass the pane's own record, which needs no copy.
  if (stock_ != stock) stock_->Copy(stock);
  // The selected stock decides the decimals of the labels, the tip and the Y range.
  if (figure_) figure_->SetDecimals(GetPriceDecimals(&stock->codeInfo));
  if (ownView_) {
    // the view's current stock is the pane's (the request keeps its
    // category); the page's quote view asks the new one's quote
    if (changed || star) ownView_->OnStockChanged(stock_);
    ownView_->RedrawObject(this);
  }
}

// Takes over a stock announced from elsewhere if it belongs to the category, trying the stars,
// then the collected stocks, then the category's type. Returns 1 when the stock was taken.
int CCutStarField::OnStockNotify(const void* notification) {
  const auto* record = static_cast<const CutDropRecord*>(notification);
  if (!record || record->kind != DropKind::Instrument || !record->payload) return 0;
  const auto* stock = static_cast<const StockUserInfo*>(record->payload);
  StarFieldItem* star = nullptr;
  for (StarFieldItem& each : stars_)
    if (!star && each.stock && SameCode(each.stock->codeInfo, stock->codeInfo)) star = &each;
  // before the report made the stars, a stock of the category becomes the
  // pane's: the stars made then select it
  StockUserInfo* listed = star ? star->stock : nullptr;
  if (!listed && stars_.empty())
    for (StockUserInfo* each : stocks_)
      if (!listed && each && SameCode(each->codeInfo, stock->codeInfo)) listed = each;
  // a market category (the page's, while the pane has none) whose stocks
  // are not listed yet: a stock of its kind, or of its bourse when the
  // category is a whole bourse
  const DisplayRequest* category = request_.kind || !ownView_ ? &request_ : ownView_->GetDisplayRequest();
  if (!listed && stars_.empty() && stocks_.empty() && category && (category->flags & 0xF00) == 0x100) {
    // A low byte of 0 stands for the whole bourse: 0x1100 accepts 0x1105, while 0x1101 accepts
    // only itself. The unsigned casts keep types above 0x7FFF from turning negative, which would
    // never equal the masked value.
    const uint16_t wanted = static_cast<uint16_t>(category->code.type),
                   type = static_cast<uint16_t>(stock->codeInfo.type);
    if ((wanted & 0xFF) == 0 ? (type & 0xFF00) == wanted : type == wanted)
      listed = FindStockInfo(&stock->codeInfo, false);
  }
  if (!listed) return 0;
  SelectStock(listed, star);
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: the star field took %s from a stock notification, %s\n",
           static_cast<const char*>(listed->GetCode()), star ? "its star selected" : "before its stars");
    fflush(stdout);
  }
  return 1;
}

// A click on a star is used up here; any other goes to the base class.
int CCutStarField::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  if (figure_ && figure_->OnButtonDown(x, y)) return 1;
  return CCutBase::OnLButtonDown(flags, x, y, view);
}

// Moves the crosshair and refreshes the tip, but returns 0 in every case, so the result does not
// tell whether the figure reacted.
int CCutStarField::OnMouseMove(UINT flags, int x, int y, CQVView* view) {
  if (!figure_) return 0;
  RECT rect{};
  figure_->GetObjectRect(rect);
  if (!::PtInRect(&rect, POINT{x, y})) return 0;
  MoveCrosshair(x, y);
  figure_->DataTip(&tip_, POINT{x, y});
  return 0;
}

// Draws in XOR mode, so drawing twice at one point restores the pixels. The point is stored even
// without a device context or outside the plot, where no lines appear.
void CCutStarField::DrawCrosshair(CDC* dc, POINT point) {
  if (dc && figure_) {
    const RECT area = figure_->PlotArea();
    if (::PtInRect(&area, point)) {
      const ColorProperty* item = GetPublicData()->GetColorItem(StarCrossColourItem);
      CPen pen(PS_SOLID, 1, item ? item->colour : RGB(255, 255, 255));
      CPen* old = dc->SelectObject(&pen);
      const int rop = dc->SetROP2(R2_XORPEN);
      dc->MoveTo(point.x, area.top + 1);
      dc->LineTo(point.x, area.bottom - 1);
      dc->MoveTo(area.left + 1, point.y);
      dc->LineTo(area.right - 1, point.y);
      dc->SetROP2(rop);
      dc->SelectObject(old);
    }
  }
  crosshair_ = point;
}

// Erases the old cross by drawing it again and then draws the new one; in the other order
// DrawCrosshair would already have overwritten the old position. Without a window only the
// position is stored.
void CCutStarField::MoveCrosshair(int x, int y) {
  CClientDC* dc = ownView_ && ::IsWindow(ownView_->GetSafeHwnd()) ? new CClientDC(ownView_) : nullptr;
  if (dc) {
    const POINT origin = ownView_->LPtoDPPoint(POINT{0, 0});
    // Aligns this context with the view's own origin, so the lines fall on the same pixels as
    // those Draw made.
    dc->SetViewportOrg(origin.x, origin.y);
    if (crosshair_.x >= 0) DrawCrosshair(dc, crosshair_);
  }
  DrawCrosshair(dc, POINT{x, y});
  delete dc;
}

// Moves the crosshair by keyboard, from the middle of the plot if none is placed yet, one pixel at
// a time or 80 with Shift. Return acts like a click at that point, and the page keys go through
// the view's paging list.
int CCutStarField::OnKeyDown(UINT key, UINT, UINT, CQVView* view) {
  if (!ownView_ || !figure_) return 0;
  const RECT area = figure_->PlotArea();
  const RECT inner{area.left + Inset, area.top + Inset, area.right - Inset, area.bottom - Inset};
  POINT at = crosshair_.x < 0 ? POINT{(inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2} : crosshair_;
  const int step = (::GetKeyState(VK_SHIFT) & 0x8000) ? 80 : 1;
  switch (key) {
    case VK_RETURN:
      return figure_->OnButtonDown(at.x, at.y);
    case VK_PRIOR:
    case VK_NEXT: {
      StockUserInfo* next = ownView_->NextPagingStock(stock_, key == VK_NEXT);
      if (next) SelectStock(next);
      return next ? 1 : 0;
    }
    case VK_HOME:
      at.x = inner.left;
      break;
    case VK_END:
      at.x = inner.right;
      break;
    case VK_LEFT:
      at.x -= step;
      break;
    case VK_RIGHT:
      at.x += step;
      break;
    case VK_UP:
      at.y -= step;
      break;
    case VK_DOWN:
      at.y += step;
      break;
    default:
      return 0;
  }
  // A large step stops at the inset edge: 80 pixels to the right from 50 before the edge moves by
  // 50.
  at.x = std::max<int>(inner.left, std::min<int>(at.x, inner.right));
  at.y = std::max<int>(inner.top, std::min<int>(at.y, inner.bottom));
  // Takes the same path as the mouse, so the tip follows the keyboard as well.
  OnMouseMove(0, at.x, at.y, ownView_);
  return 1;
}

// The menu belongs to the plot alone; -1 means none for this point.
int CCutStarField::GetContextMenuId(UINT, int x, int y) {
  if (!figure_) return -1;
  const RECT area = figure_->PlotArea();
  return ::PtInRect(&area, POINT{x, y}) ? starfield::Menu : -1;
}

// Changes one or both axes, stores the choice and reloads. An axis command gets its column from
// the profile entry named by its number; without an entry the axis stays, though the reload still
// happens. The two field commands set both axes. Returns 0 for commands that are not the pane's.
int CCutStarField::OnCommand(UINT command, CQVView* view) {
  CString key;
  key.Format("%u", command);
  if (command >= starfield::FirstXCommand && command <= starfield::LastXCommand) {
    const int column = ProfileInt(XSection, key, 0);
    if (column) xColumn_ = static_cast<uint16_t>(column);
  } else if (command >= starfield::FirstYCommand && command <= starfield::LastYCommand) {
    const int column = ProfileInt(YSection, key, 0);
    if (column) yColumn_ = static_cast<uint16_t>(column);
  } else if (command == starfield::PriceField || command == starfield::RiseField) {
    yColumn_ = command == starfield::PriceField ? starfield::Price : starfield::ChangePercent;
    xColumn_ = starfield::CirculatingShares;
  } else {
    return 0;
  }
  WriteProfile(XSection, "Current", xColumn_);
  WriteProfile(YSection, "Current", yColumn_);
  // The stars hold values of the old columns, so they are dropped and the category collected again
  // before the new fields are asked for.
  SetCategory(&request_);
  RequestData();
  return 1;
}

int CCutStarField::InitMenu(CMenu* menu) {
  if (!menu) return 0;
  // the placeholders become the profile's entries, titled by their columns
  auto fill = [&](UINT placeholder, UINT firstCommand, UINT lastCommand, const char* section, uint16_t current) {
    HMENU handle = menu->GetSafeHmenu();
    for (int i = 0; i < ::GetMenuItemCount(handle); ++i) {
      HMENU sub = ::GetSubMenu(handle, i);
      // The wanted submenu is recognised by its first item. The placeholder shares its id with the
      // first entry added below, so it is deleted before that one is appended.
      if (!sub || ::GetMenuItemID(sub, 0) != placeholder) continue;
      ::DeleteMenu(sub, placeholder, MF_BYCOMMAND);
      bool marked = false;
      for (UINT command = firstCommand; command <= lastCommand; ++command) {
        CString key;
        key.Format("%u", command);
        const int column = ProfileInt(section, key, 0);
        if (!column) continue;
        CString title = starfield::ColumnTitle(static_cast<uint16_t>(column));
        // A column that has no title is listed by its number, so it can still be chosen.
        if (title.IsEmpty()) title.Format("%d", column);
        // The same column may be stored under two commands; only the first one gets the check
        // mark.
        const bool mark = !marked && column == current;
        marked = marked || mark;
        ::AppendMenu(sub, MF_STRING | (mark ? MF_CHECKED : 0), command, title);
      }
    }
  };
  fill(starfield::FirstXCommand, starfield::FirstXCommand, starfield::LastXCommand, XSection, xColumn_);
  fill(starfield::FirstYCommand, starfield::FirstYCommand, starfield::LastYCommand, YSection, yColumn_);
  // The two field commands both put this column on X, so with any other X neither is checked.
  if (xColumn_ == starfield::CirculatingShares) {
    if (yColumn_ == starfield::Price) menu->CheckMenuItem(starfield::PriceField, MF_BYCOMMAND | MF_CHECKED);
    if (yColumn_ == starfield::ChangePercent) menu->CheckMenuItem(starfield::RiseField, MF_BYCOMMAND | MF_CHECKED);
  }
  return 1;
}

// Writes the stars as tab-separated text, in their order by X, and returns 1, or -1 on failure.
// Kind 2 is left to the base class. With nothing to export, a message appears if the parent has a
// window.
int CCutStarField::Export(const char* path, int kind, CWnd* parent) {
  if (kind == 2) return CCutBase::Export(path, kind, parent);
  if (stars_.empty() || stocks_.empty() || !figure_) {
    CString text;
    text.Format("没有任何%s数据", "星空图");
    if (parent && parent->GetSafeHwnd()) ::MessageBox(parent->GetSafeHwnd(), text, "星空图", MB_OK | MB_ICONERROR);
    return -1;
  }
  if (!path) return -1;
  // Binary mode, so the line ends written as \r\n are not translated again.
  FILE* file = fopen(path, "wb");
  if (!file) return -1;
  char when[64] = {0};
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  strftime(when, sizeof when, "%Y-%m-%d %A %H:%M", &local);
  CString head;
  head.Format(
      "标    题:星空图数据文本导出文件\r\n导出时间:%s\r\n分类名称:%s; 总:%d个\r\n横轴(X) :%s\r\n纵轴(Y) :%s\r\n\r\n"
      "代码   \t名称   \t\t横轴数值\t纵轴数值\r\n",
      when, figure_->GetTitle().GetString(), static_cast<int>(stocks_.size()),
      starfield::ColumnTitle(xColumn_).GetString(), starfield::ColumnTitle(yColumn_).GetString());
  fwrite(head.GetString(), 1, static_cast<size_t>(head.GetLength()), file);
  for (const StarFieldItem& star : stars_) {
    if (!star.stock) continue;
    CString line;
    line.Format("%s\t%s\t%.2f\t%.2f\r\n", star.stock->GetCode().GetString(), star.stock->GetName().GetString(), star.x,
                star.y);
    fwrite(line.GetString(), 1, static_cast<size_t>(line.GetLength()), file);
  }
  // Buffered text may reach the disk only on closing, so a failed close counts as a failed export.
  const bool written = fclose(file) == 0;
  return written ? 1 : -1;
}

void RegisterStarFieldPane() {
  // Lets panes of this class be made from a request; the new pane is handed to the caller.
  RegisterPaneFactory(PaneClass::StarField, [](const PaneRequest& request) -> CCutBase* {
    return new CCutStarField(request.view, request.stock);
  });
}
