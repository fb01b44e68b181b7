/*
 * Paints two Gann tools, a numbered square and a set of nested hexagons, in a pane that shows at
 * most one of them at a time. The pane picks the tool from its display request, gives it the
 * stock's price and its own rectangle, and passes keys and mouse events on to it. A change of
 * parameters, zoom or rectangle clears layoutValid, and the next Draw splits the rectangle into
 * title and body and runs DoLayout before it paints. Scrolling is added while painting and hit
 * testing, so it needs no new layout. The hexagon finds a clicked number by the text boxes its
 * last Draw stored, while the square works it out from the grid.
 */
#include "quotation/kline/GannAnalysis.h"

#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <algorithm>
#include <cmath>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
constexpr int GannBackgroundItem = 4, GannTextItem = 5, LineItem = 18;
constexpr int NumberFont = 2010, TitleFont = 2013;
// A COLORREF holds blue, green and red from the high byte down, so 0x0000C8 is a red, 0xC80000 a
// blue and 0xC8C800 a cyan.
constexpr COLORREF CrossColour = 0xC8C800, DiagonalColour = 0xC80000, CentreColour = 0x0000C8,
                   SelectionColour = 0xFF64C8;
constexpr UINT ShowTipCommand = 30021;
constexpr int ScrollStep = 2;
constexpr int NameTextItem = 6, RiseItem = 9, FallItem = 10;
constexpr double Pi = 3.1415926535;
constexpr COLORREF DateCrossColour = 0xA2741E, DateTriangleColour = 0x00FFFF, MarkedColour = 0x0000FF;

double Radians(double degrees) { return degrees * Pi / 180; }
// Screen y grows downwards, so subtracting the sine makes angles run counter-clockwise from the
// right. Both offsets are cut towards zero: 45 degrees over 100 pixels gives 70 right and 70 up.
// The cut also turns the tiny rest of cos(90) into 0, so a vertical line ends exactly at the x it
// started from, which the label placing in DrawSpokes tests for.
POINT Along(POINT from, double degrees, double length) {
  return POINT{from.x + static_cast<LONG>(cos(Radians(degrees)) * length),
               from.y - static_cast<LONG>(sin(Radians(degrees)) * length)};
}

COLORREF ItemColour(int id, COLORREF fallback) {
  ColorProperty* item = GetPublicData()->FindColorProperty(id);
  return item ? item->GetColor() : fallback;
}

// On false the font may be left as the caller set it, so a caller that ignores the result has to
// zero the LOGFONT first.
bool FontOf(int id, LOGFONT& font) {
  FontProperty* item = GetPublicData()->FindFontProperty(id);
  return item && item->font && item->font->GetLogFont(&font);
}
}  // namespace

// ---- the tool base

CDrawGannBase::CDrawGannBase()
    : textColour(ItemColour(GannTextItem, RGB(255, 255, 255))),
      background(ItemColour(GannBackgroundItem, RGB(0, 0, 0))),
      lineColour(ItemColour(LineItem, RGB(128, 0, 0))) {
  // The date is kept as YYYYMMDD digits, which the hexagon's layout takes apart into month and
  // day.
  startDate = static_cast<int>(GetTodayNumber());
}

void CDrawGannBase::UpdateRects(const RECT& rect) {
  // A rectangle lower than the title height gives all its height to the title. The body is then
  // empty and Layout does nothing.
  title_ = RECT{rect.left, rect.top, rect.right, std::min<LONG>(rect.top + gann::TitleHeight, rect.bottom)};
  body_ = RECT{rect.left, title_.bottom, rect.right, rect.bottom};
}

RECT CDrawGannBase::ZoomedBody() const {
  // Multiplying before dividing keeps the tenths: a body 400 wide at zoom 15 becomes 600, where 15
  // / 10 taken first would give 1.
  return RECT{body_.left, body_.top, body_.left + (body_.right - body_.left) * zoom / 10,
              body_.top + (body_.bottom - body_.top) * zoom / 10};
}

void CDrawGannBase::Layout() {
  // An empty body leaves the flag false, so the layout is tried again at a later drawing once the
  // pane has a size.
  if (layoutValid || IsRectEmpty(&body_)) return;
  layoutValid = true;
  DoLayout();
}

void CDrawGannBase::Draw(CDC*, const RECT&) {
  // The rectangles come from the object's own rectangle, not from the clip. Both tools call this
  // before they test for a null dc, so the layout is brought up to date even without one.
  UpdateRects(rect_);
  Layout();
}

void CDrawGannBase::DrawTitle(CDC* dc) {
  if (!dc) return;
  dc->FillSolidRect(&title_, background);
  CFont own;
  LOGFONT logFont;
  CFont* old = nullptr;
  if (FontOf(TitleFont, logFont) && own.CreateFontIndirect(&logFont)) old = dc->SelectObject(&own);
  // The title is written in the inverse of its background, so black gives white and white gives
  // black. The mask keeps the flag byte of the COLORREF out of the result.
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255) ^ (background & 0xFFFFFF));
  RECT text = title_;
  text.left += 1;
  dc->DrawText(GetTitle(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc->SetTextColor(oldColour);
  CPen dotted(PS_DOT, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&dotted);
  dc->MoveTo(title_.left, title_.bottom - 1);
  dc->LineTo(title_.right, title_.bottom - 1);
  dc->SelectObject(oldPen);
  // The local font and pen must be out of the dc before their destructors delete them. A null old
  // means no font was selected and the title was drawn in the dc's own.
  if (old) dc->SelectObject(old);
}

int CDrawGannBase::GetDataTip(DataTipInfo& tip, POINT) {
  tip.title.Empty();
  tip.text = "江恩分析公具";
  return 1;
}

int CDrawGannBase::OnLButtonDown(UINT, int x, int y, CQVView*) {
  const POINT point{x, y};
  if (!PtInRect(&body_, point) && !ownView_) return 0;
  dragging = true;
  // The last point is remembered, not the first, because each move adds only its distance from the
  // point before.
  dragX = x;
  dragY = y;
  return 1;
}

int CDrawGannBase::OnMouseMove(UINT, int x, int y, CQVView*) {
  if (!dragging) return 1;
  if (!ownView_ || !ownView_->GetSafeHwnd()) return 0;
  // After a press at x 100, moves to 104 and 110 add 4 and 6, so the drawing has followed the
  // mouse by 10. The layout stays valid because the stored positions leave the scroll out.
  scrollX += x - dragX;
  scrollY += y - dragY;
  dragX = x;
  dragY = y;
  ownView_->RedrawObject(this);
  return 1;
}

int CDrawGannBase::OnLButtonUp(UINT, int, int, CQVView*) {
  dragging = false;
  return 1;
}

int CDrawGannBase::OnLButtonDblClk(UINT, int x, int y, CQVView*) {
  const POINT point{x, y};
  if (PtInRect(&title_, point)) EditParams();
  else SelectCellAt(1, x, y);
  return 0;
}

// ---- the square

int CDrawGannSquare::showNumbers = 0;
int CDrawGannSquare::pricesFit = 1;

CDrawGannSquare::CDrawGannSquare() {
  // The pane's ShowTool looks for this id among its children to find the tool again instead of
  // making a second one.
  SetObjectID(gann::SquareId, 2);
  SetHelpID("[江恩正方]");
}

CString CDrawGannSquare::GetTitle() const {
  CString format, title;
  // The title is formatted in two passes. The first puts the decimals in and turns each doubled
  // percent sign into a single one, so with 2 decimals the price becomes %.2f for the second pass.
  format.Format("江恩正方   起始价格:%%.%df   变换系数:%%.3f   格数:%%d   %%s   %%s   ", decimals);
  title.Format(format, static_cast<double>(startPrice), static_cast<double>(step), columns,
               algorithm == 0 ? "阻力位" : "支撑位", arrangement == 0 ? "逆时针螺旋排列" : "普通排列");
  // pricesFit is the result of the latest drawing, so Draw sets it before it calls DrawTitle.
  title += showNumbers || !pricesFit ? "显示编号" : "显示价格";
  return title;
}

void CDrawGannSquare::DoLayout() {
  // 25 is the size of numbers_ in both directions, so a larger grid would write past the array.
  // The grid is kept square by giving rows the same value.
  columns = rows = std::max(1, std::min(columns, 25));
  for (auto& column : numbers_)
    for (int& cell : column) cell = 0;
  const int total = columns * rows;
  if (arrangement == 1) {
    // column by column, each from the bottom row up
    int number = 1;
    for (int x = 0; x < columns; ++x)
      for (int y = rows - 1; y >= 0; --y) numbers_[x][y] = number++;
  } else {
    // Number 1 takes the centre, 2 the cell to its right, and the walk goes up, left, down and
    // right around it. The quarter the cell lies in and its larger distance from the centre choose
    // the next step. In a 3 x 3 grid, 3 is the top right corner, 5 the top left, 7 the bottom left
    // and 9 the bottom right. From the bottom right corner the step goes on to the right, which
    // enters the next ring, or leaves the grid and ends the loop.
    const int cx = columns / 2, cy = rows / 2;
    int x = cx, y = cy;
    numbers_[x][y] = 1;
    ++x;
    for (int number = 2; number <= total && x >= 0 && x < columns && y >= 0 && y < rows; ++number) {
      numbers_[x][y] = number;
      const int dx = std::abs(x - cx), dy = std::abs(y - cy);
      if (x >= cx && y >= cy) {
        if (dx <= dy) ++x;
        else --y;
      } else if (x >= cx) {
        if (dx <= dy) --x;
        else --y;
      } else if (y >= cy) {
        if (dx <= dy) ++x;
        else ++y;
      } else {
        // The comparison is strict here, unlike in the other quarters, because the top left corner
        // has equal distances and must turn down. With equality included the walk would go on to
        // the left and leave its ring.
        if (dx < dy) --x;
        else ++y;
      }
    }
  }
  cells_.clear();
  // Cells are made in the order of their numbers and the loop stops at the first failure, so
  // cells_[number - 1] belongs to that number. Draw, SelectCellAt and GetDataTip index by this
  // rule and check the size first.
  for (int number = 1; MakeCell(number); ++number) {
  }
}

bool CDrawGannSquare::MakeCell(int number) {
  if (number < 1 || number > columns * rows) return false;
  CellParam cell;
  cell.number = number;
  int column = -1, row = -1;
  for (int x = 0; x < columns && column < 0; ++x)
    for (int y = 0; y < rows; ++y)
      if (numbers_[x][y] == number) {
        column = x;
        row = y;
        break;
      }
  // A number without a place in the grid ends the layout's loop and leaves the cells made so far.
  if (column < 0) {
    WriteRunLogFailure("DrawGannSquare", 615, "GetDescStr() get rect error");
    return false;
  }
  const RECT body = ZoomedBody();
  // Whole pixels per cell: a body 400 wide with 9 columns gives 44 each and leaves 4 unused at the
  // right. NumberAt must use the same division, or clicks would fall on other cells than those
  // drawn.
  const int w = (body.right - body.left) / columns, h = (body.bottom - body.top) / rows;
  // Each cell starts 2 pixels into its share and ends on the share's edge, which leaves a gap of 2
  // pixels between neighbours.
  cell.rect.left = column * w + body.left + 2;
  cell.rect.top = row * h + body.top + 2;
  cell.rect.right = cell.rect.left + w - 2;
  cell.rect.bottom = cell.rect.top + h - 2;
  // Counting from 0 gives number 1 the start price itself. With start price 10 and step 0.1,
  // number 11 has k = 10, so it shows 11.000, 10 percent and 3.6 degrees, or 9.000 and -10 percent
  // when the prices fall.
  const int k = number - 1;
  // A start price of 0 would divide by zero in the percentage, so 1 stands in as the base.
  const float base = startPrice != 0 ? startPrice : 1.0f;
  const float price = algorithm == 0 ? startPrice + step * k : startPrice - step * k;
  snprintf(cell.priceText, sizeof cell.priceText, "%.3f", static_cast<double>(price));
  cell.percentage = (price - base) * 100 / base;
  cell.degrees = k * 0.36f;
  cells_.push_back(cell);
  return true;
}

int CDrawGannSquare::NumberAt(int x, int y) const {
  RECT body = ZoomedBody();
  // The cells are stored without the scroll, so the grid is moved here by the same amount as Draw
  // moves them.
  OffsetRect(&body, scrollX, scrollY);
  const int w = (body.right - body.left) / std::max(columns, 1), h = (body.bottom - body.top) / std::max(rows, 1);
  const POINT point{x, y};
  // The size test comes first because the divisions below need cells at least one pixel wide and
  // high.
  if (w <= 0 || h <= 0 || !PtInRect(&body, point)) return 0;
  // The pixels left over by the whole division count as the last column. With 9 columns of 44
  // pixels in a width of 400, offset 398 gives 9 and is brought back to 8.
  const int column = std::min((x - body.left) / w, static_cast<LONG>(columns - 1));
  const int row = std::min((y - body.top) / h, static_cast<LONG>(rows - 1));
  return numbers_[column][row];
}

int CDrawGannSquare::SelectCellAt(int, int x, int y) {
  const int number = NumberAt(x, y);
  // A point outside the grid gives number 0, which passes this test. It becomes the selection,
  // matches no cell and so clears the earlier one.
  if (number < 0 || number > static_cast<int>(cells_.size())) return 0;
  selected = number;
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

int CDrawGannSquare::GetDataTip(DataTipInfo& tip, POINT point) {
  tip.title.Empty();
  tip.text.Empty();
  const int number = NumberAt(point.x, point.y);
  // The tip's texts are emptied before this test, so a point without a cell leaves no old text
  // behind, and the 0 keeps the pane from showing the tip.
  if (number < 1 || number > static_cast<int>(cells_.size())) return 0;
  const CellParam& cell = cells_[static_cast<size_t>(number - 1)];
  tip.title = "江恩工具";
  tip.text.Format("编号：%d\r\n数据：%s\r\n度数：%.2f\r\n百分比：%.2f%%", cell.number, cell.priceText,
                  static_cast<double>(cell.degrees), static_cast<double>(cell.percentage));
  return 1;
}

void CDrawGannSquare::Draw(CDC* dc, const RECT& clip) {
  CDrawGannBase::Draw(dc, clip);
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&rect_, background);
  // the font: the numbers' item, or a small one when the widest text does
  // not fit a cell
  LOGFONT logFont{};
  const bool haveFont = FontOf(NumberFont, logFont);
  CString widest;
  // The text measured is the largest number or the highest price, which is the first cell's when
  // prices fall and the last cell's when they rise. A 9 x 9 grid from 10 by 0.1 measures 18.000.
  if (showNumbers) widest.Format("%d", columns * rows);
  else
    widest.Format("%.3f", static_cast<double>(algorithm == 1 ? startPrice : startPrice + (columns * rows - 1) * step));
  const int cellWidth = (ZoomedBody().right - ZoomedBody().left) / std::max(columns, 1);
  pricesFit = 1;
  auto made = std::make_unique<CFont>();
  // This measures with the font the dc came with, only to choose between the small font and the
  // normal one. Whether prices fit is decided below, once the chosen font is selected.
  if (cellWidth < dc->GetTextExtent(widest).cx) {
    LOGFONT small = logFont;
    small.lfHeight = 12;
    small.lfWidth = 4;
    made->CreateFontIndirect(&small);
  } else if (haveFont) {
    made->CreateFontIndirect(&logFont);
  } else {
    made->CreateStockObject(DEFAULT_GUI_FONT);
  }
  // The font of the drawing before is deleted here. That needs it to be out of every dc, which the
  // reselection of oldFont at the end of each drawing sees to.
  font = std::move(made);
  CFont* oldFont = dc->SelectObject(font.get());
  // The 2 pixels are the gap between cells. When the prices are too wide even in the chosen font,
  // the cells and the title fall back to numbers.
  if (!showNumbers) pricesFit = cellWidth - 2 >= dc->GetTextExtent(widest).cx ? 1 : 0;
  const int cx = columns / 2, cy = rows / 2;
  CPen border(PS_SOLID, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&border);
  const COLORREF oldColour = dc->SetTextColor(textColour);
  for (int x = 0; x < columns; ++x)
    for (int y = 0; y < rows; ++y) {
      const int number = numbers_[x][y];
      if (number < 1 || number > static_cast<int>(cells_.size())) continue;
      COLORREF fill;
      // The order of the tests sets which colour wins: the centre keeps its own even when
      // selected, and a selected cell hides its diagonal or cross colour. In a 9 x 9 grid with
      // centre 4,4 the cell 6,2 lies on a diagonal and 4,7 on the cross.
      if (x == cx && y == cy) fill = CentreColour;
      else if (number == selected) fill = SelectionColour;
      else if (x != cx && y != cy) fill = std::abs(x - cx) == std::abs(y - cy) ? DiagonalColour : background;
      else fill = CrossColour;
      const CellParam& cell = cells_[static_cast<size_t>(number - 1)];
      RECT place = cell.rect;
      OffsetRect(&place, scrollX, scrollY);
      RECT shown;
      // Cells wholly outside the body are skipped, but one that is partly inside is painted whole
      // and can reach into the title.
      if (!IntersectRect(&shown, &place, &body_)) continue;
      dc->FillSolidRect(&place, fill);
      CString text;
      if (showNumbers || !pricesFit) text.Format("%d", number);
      else text = cell.priceText;
      dc->DrawText(text, &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      dc->MoveTo(place.left, place.top);
      dc->LineTo(place.right, place.top);
      dc->LineTo(place.right, place.bottom);
      dc->LineTo(place.left, place.bottom);
      dc->LineTo(place.left, place.top);
    }
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldFont);
  // The title comes last so that it covers the parts of scrolled cells that reach above the body.
  DrawTitle(dc);
  dc->SetBkMode(oldMode);
}

int CDrawGannSquare::EditParams() {
  if (!ownView_) return 0;
  GannSquareParams params;
  params.startPrice = startPrice;
  params.step = step;
  params.gridSize = columns;
  params.arrangement = arrangement;
  params.algorithm = algorithm;
  params.showNumbers = showNumbers;
  // A 0 from the editor leaves the tool as it was, because the record is only a copy.
  if (!ownView_->EditToolParams(gann::SquareKind, &params)) return 0;
  bool changed = false;
  // Values are cast to the field's type before the comparison. A double 0.1 never equals the float
  // 0.1, so without the cast an unchanged step could count as a change.
  auto take = [&changed](auto& field, auto value) {
    if (field == value) return;
    field = value;
    changed = true;
  };
  // an editor's value out of its range keeps the tool's own
  if (std::isfinite(params.startPrice) && params.startPrice >= 0)
    take(startPrice, static_cast<float>(params.startPrice));
  if (std::isfinite(params.step) && params.step > 0) take(step, static_cast<float>(params.step));
  if (gann::IsGridSize(params.gridSize) && params.gridSize != columns) {
    columns = rows = params.gridSize;
    changed = true;
  }
  // The range is tested before the cast to a byte, since 256 would turn into 0 and pass as a valid
  // choice.
  if (params.arrangement == 0 || params.arrangement == 1) take(arrangement, static_cast<uint8_t>(params.arrangement));
  if (params.algorithm == 0 || params.algorithm == 1) take(algorithm, static_cast<uint8_t>(params.algorithm));
  // This setting is static, so a change here also shows in other squares when they are next drawn.
  take(showNumbers, params.showNumbers ? 1 : 0);
  if (!changed) return 0;
  // The layout has to be marked as old before the redraw, or the new parameters would be drawn
  // with the old numbers and prices.
  layoutValid = false;
  ownView_->RedrawObject(this);
  return 1;
}

// ---- the hexagon

CDrawGannHexagon::CDrawGannHexagon() {
  SetObjectID(gann::HexagonId, 2);
  SetHelpID("[江恩六角]");
}

CString CDrawGannHexagon::GetTitle() const {
  CString format, title;
  format.Format("江恩六角  起始时间:%%d   起始价格:%%.%df   变换系数:%%.3f", decimals);
  title.Format(format, startDate, static_cast<double>(startPrice), static_cast<double>(step));
  return title;
}

int CDrawGannHexagon::EditParams() {
  if (!ownView_) return 0;
  GannHexagonParams params;
  params.startPrice = startPrice;
  params.step = step;
  params.startDate = startDate;
  if (!ownView_->EditToolParams(gann::HexagonKind, &params)) return 0;
  bool changed = false;
  if (std::isfinite(params.startPrice) && params.startPrice >= 0 &&
      static_cast<float>(params.startPrice) != startPrice) {
    startPrice = static_cast<float>(params.startPrice);
    changed = true;
  }
  if (std::isfinite(params.step) && params.step > 0 && static_cast<float>(params.step) != step) {
    step = static_cast<float>(params.step);
    changed = true;
  }
  // a date the calendar knows: month 1 to 12, day 1 to 31
  const int month = params.startDate % 10000 / 100, day = params.startDate % 100;
  // The digits are split by whole division: 20240315 gives month 3 and day 15. A date that fails
  // the test leaves the old one, while a changed price or step is still taken.
  if (params.startDate > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && params.startDate != startDate) {
    startDate = params.startDate;
    changed = true;
  }
  if (!changed) return 0;
  layoutValid = false;
  ownView_->RedrawObject(this);
  return 1;
}

void CDrawGannHexagon::DoLayout() {
  LOGFONT logFont{};
  FontOf(NumberFont, logFont);
  // The division is whole, so zoom 19 still gives 1 and takes the small font. The font item's own
  // size is used from zoom 20.
  if (zoom / 10 <= 1) {
    logFont.lfHeight = 12;
    logFont.lfWidth = 4;
    logFont.lfWeight = 400;
    logFont.lfPitchAndFamily = logFont.lfQuality = logFont.lfCharSet = logFont.lfOutPrecision = 0;
  }
  auto made = std::make_unique<CFont>();
  made->CreateFontIndirect(&logFont);
  font = std::move(made);
  // The product is rounded to the nearest whole number: a start price of 1250 with step 0.1 marks
  // 125. It must be set before the rings are laid out, because SetRing compares each number with
  // it.
  marked_ = static_cast<int>(startPrice * step + 0.5);
  const RECT body = ZoomedBody();
  if (IsRectEmpty(&body)) return;
  const int width = body.right - body.left, height = body.bottom - body.top;
  centre_ = POINT{body.left + width / 2, body.top + height / 2};
  radius_ = std::min(width, height) / 2;
  // One sixteenth of the radius per ring, so the sixteenth ring lies on the outer radius where the
  // even spokes end.
  const double ringStep = radius_ * 0.0625;
  // Ring i has i + 1 numbers on each of its six sides, so the rings before it hold 3 * i * (i + 1)
  // numbers. The first ring has 1 to 6, the second 7 to 18, the third 19 to 36. The sixteenth
  // starts at 721, above LastDrawnNumber, so Draw gives it an outline without numbers.
  for (int i = 0; i < RingCount; ++i) SetRing(rings_[i], (i + 1) * ringStep, i + 1, 1 + 3 * i * (i + 1));
  dateOffset_ = 0;
  // Months count as 30 days, and 21 March gives 21 + 90 - 111 = 0, the direction of the spoke
  // labelled 21/3. 21 June gives 90, a quarter turn on. Dates before 21 March give negative
  // offsets, down to -80 for 1 January.
  if (startDate != -1) dateOffset_ = startDate % 100 + 30 * (startDate % 10000 / 100) - 111;
}

void CDrawGannHexagon::SetRing(Ring& ring, double radius, int sideLength, int first) {
  POINT corners[6];
  for (int k = 0; k < 6; ++k) corners[k] = Along(centre_, 60.0 * k + startAngle, radius);
  for (int k = 0; k < 6; ++k) {
    Side& side = ring.sides[k];
    side.start = corners[k];
    // The remainder joins the sixth side to the first corner and closes the hexagon.
    side.end = corners[(k + 1) % 6];
    // The cells are made anew only when their count differs. A later layout, after a zoom for
    // example, therefore keeps the frames the user has set.
    if (static_cast<int>(side.cells.size()) != sideLength) side.cells.assign(static_cast<size_t>(sideLength), Cell{});
    for (int j = 0; j < sideLength; ++j) {
      Cell& cell = side.cells[static_cast<size_t>(j)];
      // In the second ring, with first 7 and two numbers a side, side 0 holds 7 and 8 and side 1
      // holds 9 and 10.
      cell.number = first + k * sideLength + j;
      // The mark is set or cleared on every cell, so a number marked by an earlier price loses it.
      // The frame bits are left alone.
      if (cell.number == marked_) cell.state |= 0x10;
      else cell.state &= ~0x10;
    }
  }
}

int CDrawGannHexagon::SelectCellAt(int, int x, int y) {
  const POINT point{x, y};
  for (Ring& ring : rings_)
    for (Side& side : ring.sides)
      for (Cell& cell : side.cells) {
        // These are the text boxes stored by Draw with the scroll included, so the point needs no
        // conversion. A cell that has never been drawn has an empty box and cannot be hit.
        if (!PtInRect(&cell.rect, point)) continue;
        if (cell.state & 0x1) cell.state = (cell.state & ~0x1) | 0x2;
        else if (cell.state & 0x2) cell.state &= ~0x2;
        else cell.state |= 0x1;
        if (ownView_) ownView_->RedrawObject(this);
        return 1;
      }
  return 0;
}

void CDrawGannHexagon::DrawSpokes(CDC* dc) {
  const POINT centre = Centre();
  // Even spokes run to a corner of the outer hexagon and odd ones to the middle of a side, which
  // is cos(30) of the radius away: 173 pixels for a radius of 200.
  const int inner = static_cast<int>(cos(Radians(30)) * radius_);
  const COLORREF old = dc->SetTextColor(ItemColour(NameTextItem, RGB(255, 255, 0)));
  for (int q = 0; q < 12; ++q) {
    const POINT end = Along(centre, 30.0 * q + startAngle, q % 2 == 0 ? radius_ : inner);
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(end.x, end.y);
    CString label;
    // Spoke 0 is labelled 21/3 and each next one a month later. Spoke 9 gives a remainder of 0,
    // which is written as 12.
    label.Format("21/%d", (q + 3) % 12 == 0 ? 12 : (q + 3) % 12);
    const SIZE size = dc->GetTextExtent(label);
    // The label is put on the outer side of the spoke's end, and centred on it when the spoke is
    // exactly vertical or horizontal, so the text does not lie over the line.
    const int left = end.x < centre.x ? end.x - size.cx : end.x == centre.x ? end.x - size.cx / 2 : end.x;
    const int top = end.y < centre.y ? end.y - size.cy : end.y == centre.y ? end.y - size.cy / 2 : end.y;
    dc->TextOut(left, top, label);
  }
  dc->SetTextColor(old);
}

void CDrawGannHexagon::DrawDateLines(CDC* dc) {
  const POINT centre = Centre();
  // The remainder keeps the sign of the offset: -80 gives -20. That is why the lines below treat
  // negative values separately.
  const int l = dateOffset_ % 60;
  const bool odd = std::abs(l) >= 15 && std::abs(l) <= 45;
  const int turned = l < 0 ? std::abs(l + 30) : l > 30 ? l - 30 : l >= 1 ? 30 - l : 0;
  const double apothem = radius_ * cos(Radians(30));
  const int first = static_cast<int>(apothem / cos(Radians(30 - turned)));
  const int second = static_cast<int>(apothem / cos(Radians(turned)));
  CPen cross(PS_SOLID, 2, DateCrossColour), triangle(PS_SOLID, 2, DateTriangleColour);
  CPen* old = dc->SelectObject(&cross);
  // The four arms of the cross stand 90 degrees apart, the first in the direction of the start
  // date.
  for (int q = 0; q < 4; ++q) {
    const bool longer = (q % 2 == 0 && odd) || (q % 2 == 1 && !odd);
    const POINT end = Along(centre, static_cast<int>(90.0 * q + startAngle + dateOffset_), longer ? second : first);
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(end.x, end.y);
  }
  dc->SelectObject(&triangle);
  // Only two lines are drawn for the triangle, 120 and 240 degrees on from the date. Its third
  // direction is the first arm of the cross.
  for (int w = 1; w <= 2; ++w) {
    const int angle = static_cast<int>(120.0 * w + dateOffset_);
    // Adding 60 before the second remainder brings a negative angle into 0 to 59 as well.
    const int within = ((angle % 60) + 60) % 60;
    const POINT end = Along(centre, angle + startAngle, within >= 15 && within <= 45 ? second : first);
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(end.x, end.y);
  }
  dc->SelectObject(old);
}

void CDrawGannHexagon::Draw(CDC* dc, const RECT& clip) {
  // The layout may replace the font, so this has to run before the font is selected below. The
  // font is still null when the body has never had a size.
  CDrawGannBase::Draw(dc, clip);
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen line(PS_SOLID, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&line);
  CFont* oldFont = font ? dc->SelectObject(font.get()) : nullptr;
  dc->FillSolidRect(&rect_, background);
  DrawSpokes(dc);
  DrawDateLines(dc);
  const POINT centre = Centre();
  CPen rise(PS_SOLID, 1, ItemColour(RiseItem, RGB(255, 0, 0))),
      fall(PS_SOLID, 1, ItemColour(FallItem, RGB(0, 255, 255)));
  if (!IsRectEmpty(&clip))
    for (Ring& ring : rings_)
      for (Side& side : ring.sides) {
        const int n = static_cast<int>(side.cells.size());
        if (n == 0) continue;
        // The steps are kept as fractions, so rounding does not add up along a side and the last
        // number lands on its corner.
        const double stepX = static_cast<double>(side.end.x - side.start.x) / n;
        const double stepY = static_cast<double>(side.end.y - side.start.y) / n;
        // Counting from 1 puts a side's last number on its end corner and leaves the start corner
        // to the side before. In the second ring 7 is in the middle of side 0, 8 on the corner at
        // its end, and 18 closes the ring on the first corner.
        for (int j = 1; j <= n; ++j) {
          Cell& cell = side.cells[static_cast<size_t>(j - 1)];
          const POINT at{static_cast<LONG>(side.start.x + j * stepX + scrollX),
                         static_cast<LONG>(side.start.y + j * stepY + scrollY)};
          if (!PtInRect(&clip, at) || cell.number > LastDrawnNumber) continue;
          CString text;
          text.Format("%d", cell.number);
          const SIZE size = dc->GetTextExtent(text);
          const int left = at.x > centre.x ? at.x : at.x == centre.x ? at.x - size.cx / 2 : at.x - size.cx;
          const int top = at.y < centre.y ? at.y - size.cy : at.y == centre.y ? at.y - size.cy / 2 : at.y;
          const COLORREF oldColour = dc->SetTextColor(cell.state & 0x10 ? MarkedColour : textColour);
          dc->TextOut(left, top, text);
          dc->SetTextColor(oldColour);
          // The box is one pixel larger than the text on each side. It is both the frame drawn
          // below and the area SelectCellAt tests.
          cell.rect = RECT{left - 1, top - 1, left + size.cx + 1, top + size.cy + 1};
          if (cell.state & 0x3) {
            CPen* before = dc->SelectObject(cell.state & 0x1 ? &rise : &fall);
            dc->MoveTo(cell.rect.left, cell.rect.top);
            dc->LineTo(cell.rect.right, cell.rect.top);
            dc->LineTo(cell.rect.right, cell.rect.bottom);
            dc->LineTo(cell.rect.left, cell.rect.bottom);
            dc->LineTo(cell.rect.left, cell.rect.top);
            // The line pen must come back here, because the side itself is drawn with it after its
            // numbers.
            dc->SelectObject(before);
          }
        }
        dc->MoveTo(side.end.x + scrollX, side.end.y + scrollY);
        dc->LineTo(side.start.x + scrollX, side.start.y + scrollY);
      }
  if (oldFont) dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
  DrawTitle(dc);
  dc->SetBkMode(oldMode);
}

// ---- the pane

CCutGannAnalysis::CCutGannAnalysis(CQVView* view, StockUserInfo* stock) : CCutBase(RECT{}) {
  SetView(view);
  AddStyle(0x3000);
  if (stock) CQVDrawObj::SetStock(stock);
}

void CCutGannAnalysis::SetDisplayRequest(const DisplayRequest* request) {
  if (request) request_ = *request;
}

void CCutGannAnalysis::ShowTool(StockUserInfo* stock) {
  // The tool shown before is hidden, not deleted. It stays among the pane's figures and is found
  // again by its id, with its step, zoom and scroll as they were left.
  if (tool_) tool_->Show(0, nullptr);
  tool_ = nullptr;
  const int32_t kind = static_cast<int32_t>(request_.flags & 0xFFFF);
  const uint32_t id = kind == gann::SquareKind ? gann::SquareId : kind == gann::HexagonKind ? gann::HexagonId : 0;
  // With any other kind the pane has no tool, so Draw paints nothing and each handler that uses
  // tool_ tests it for null.
  if (!id) return;
  for (CQVDrawObj* child : GetFigures())
    if (child->GetObjectID() == id) tool_ = dynamic_cast<CDrawGannBase*>(child);
  bool made = false;
  if (!tool_) {
    if (kind == gann::SquareKind) tool_ = new CDrawGannSquare;
    else tool_ = new CDrawGannHexagon;
    made = true;
  }
  tool_->SetView(ownView_);
  tool_->SetParentCut(this);
  double unit = 1000.0;
  int decimals = 2;
  if (stock && GetBaseMainFrame(ownView_)) {
    const int own = GetPriceUnit(&stock->codeInfo);
    // The stock's price is divided by its unit, so a previous close of 12340 with unit 1000 starts
    // the tool at 12.34. The default of 1000 also covers a unit of 0, which could not be divided
    // by.
    unit = own != 0 ? own : 1000.0;
    decimals = GetPriceDecimals(&stock->codeInfo);
  }
  // Each showing with a stock sets the start price anew and so replaces one the user has edited.
  if (stock) tool_->startPrice = static_cast<float>(stock->prevClose / unit);
  tool_->decimals = static_cast<int16_t>(decimals);
  tool_->layoutValid = false;
  // Only a new tool is added, since one found by its id is a child already.
  if (made) AddFigure(tool_);
  tool_->Show(1, nullptr);
  tool_->CQVDrawObj::SetRect(rect_, nullptr);
}

int CCutGannAnalysis::SetRect(const RECT& rect, CQVView* view) {
  CQVDrawObj::SetRect(rect, view);
  if (tool_) {
    tool_->CQVDrawObj::SetRect(rect, nullptr);
    // The layout was made for the old rectangle. The tool's next Draw takes title and body from
    // the new one and lays out again.
    tool_->layoutValid = false;
  }
  return 1;
}

void CCutGannAnalysis::Draw(CDC* dc, const RECT& clip) {
  if (tool_ && tool_->IsVisible()) tool_->Draw(dc, clip);
}

int CCutGannAnalysis::OnKeyDown(UINT key, UINT, UINT, CQVView* view) {
  CQVView* own = view ? view : ownView_;
  if (!own || !tool_) return 0;
  // The zoom is held between its limits, and the layout is thrown away only when the value really
  // changes, so Page Down at the largest zoom costs no new layout.
  auto zoomTo = [&](int zoom) {
    zoom = std::max(gann::MinZoom, std::min(zoom, gann::MaxZoom));
    if (zoom != tool_->zoom) {
      tool_->zoom = zoom;
      tool_->layoutValid = false;
    }
  };
  switch (key) {
    case VK_PRIOR:
      zoomTo(tool_->zoom - 1);
      break;
    case VK_NEXT:
      zoomTo(tool_->zoom + 1);
      break;
    case VK_END:
      zoomTo(gann::DefaultZoom);
      break;
    case VK_HOME:
      // The scroll is added while drawing, so this and the arrow keys need only the redraw below.
      tool_->scrollX = tool_->scrollY = 0;
      break;
    case VK_LEFT:
      tool_->scrollX -= ScrollStep;
      break;
    case VK_UP:
      tool_->scrollY -= ScrollStep;
      break;
    case VK_RIGHT:
      tool_->scrollX += ScrollStep;
      break;
    case VK_DOWN:
      tool_->scrollY += ScrollStep;
      break;
    default:
      // Other keys return before the redraw but still count as handled.
      return 1;
  }
  own->RedrawObject(tool_);
  return 1;
}

int CCutGannAnalysis::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonDown(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonUp(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonUp(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnMouseMove(UINT flags, int x, int y, CQVView* view) {
  // The base class sees the move first, but its answer is dropped and the tool's is returned.
  CCutBase::OnMouseMove(flags, x, y, view);
  return tool_ ? tool_->OnMouseMove(flags, x, y, view) : 1;
}

int CCutGannAnalysis::GetContextMenuId(UINT, int, int) {
  return tool_ && tool_->IsVisible() ? tool_->GetContextMenuId() : -1;
}

int CCutGannAnalysis::OnCommand(UINT command, CQVView*) {
  if (command != gann::ParamsCommand || !tool_) return 0;
  tool_->EditParams();
  return 1;
}

int CCutGannAnalysis::ShowTip(POINT point) {
  if (!tool_ || !ownView_) return 0;
  if (!tool_->GetDataTip(tip_, point)) return 0;
  // The view gets a pointer to the member tip_, which outlives this call. A tool that answers 0,
  // as the hexagon does for each point, sends nothing to the view.
  return ownView_->OnObjectCommand(ShowTipCommand, &tip_);
}

CString CCutGannAnalysis::GetHelpID() const {
  const CString own = CCutBase::GetHelpID();
  // The pane's own help id goes first and the tool's is used only when that is empty.
  return own.IsEmpty() && tool_ ? tool_->GetHelpID() : own;
}

void RegisterGannPanes() {
  RegisterPaneFactory(PaneClass::GannAnalysis, [](const PaneRequest& request) -> CCutBase* {
    // Nothing here keeps the new pane, so it belongs to the caller of the factory. It starts
    // without a tool, which appears when ShowTool runs with a request.
    return new CCutGannAnalysis(request.view, request.stock);
  });
}
