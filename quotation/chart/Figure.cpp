/*
 * Keeps a plotted figure's pixel bounds, value range and slot positions together and converts
 * between mouse points and (slot, value) pairs. Changes of size, slot count or divisions store the
 * new number first and then call the virtual Recalc, where a derived figure rebuilds its series
 * and positions; the conversions and hit tests read what that left behind. A mouse drag runs in
 * its own message loop, which reports steps through OnDragStep and the finished range through
 * OnDragRange. The free functions after it scan price series and day records for ranges and sums,
 * pack minute times, and read the named groups of a page record.
 */
#include "quotation/chart/Figure.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/Linear.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/helpers/MessagePump.h"

int CQVMinuteFigure::lastFoundSlot = 0;

namespace {
// Both ends of the range start at this number, so max == min holds and ValueToPoint answers {-1,
// -1} until a range is set.
constexpr double UnsetRange = 2147483647.0;
constexpr uint32_t FigureObjectStyle = 8;
constexpr uint32_t HiddenShowFlag = 0x400;
constexpr uint8_t NoPanFromDrag = 1;
constexpr int LastTwoDigitYear = 2089;

bool IsUsable(int32_t value) { return value != NoSeriesValue; }
}  // namespace

// No plot is created on this path: plot_ stays null, so Draw returns early and GetPlotRect gives
// an empty rectangle.
CQVMinuteFigure::CQVMinuteFigure() : max(UnsetRange), min(UnsetRange) {}

// The base keeps the whole rectangle while bounds_ takes the inset one. Recalc is not called,
// since a virtual call here would not reach the derived figure; xPos stays empty until a later
// call fills it.
CQVMinuteFigure::CQVMinuteFigure(const RECT& rect, const FigureMargins& margins) : CQVDrawObj(rect) {
  plot_ = new CQVLinear<float>(this);
  AddStyle(FigureObjectStyle);
  StoreBounds(
      RECT{rect.left + margins.left, rect.top + margins.top, rect.right - margins.right, rect.bottom - margins.bottom});
}

CQVMinuteFigure::~CQVMinuteFigure() {
  // The list owns the studies; activeLine is a plain pointer to one and must not be deleted
  // separately.
  for (CLineStudy* study : lineStudies) delete study;
  delete plot_;
}

// A rectangle wholly left of or above the origin collapses to zero size on that axis: {-50, 10,
// -5, 90} becomes {0, 10, 0, 90}.
void CQVMinuteFigure::StoreBounds(const RECT& rect) {
  bounds_ = rect;
  if (bounds_.right < 0) bounds_.left = bounds_.right = 0;
  if (bounds_.bottom < 0) bounds_.top = bounds_.bottom = 0;
}

int CQVMinuteFigure::SetRect(const RECT& rect, CQVView* view) {
  // When the base answers 0, the old bounds stay and Recalc does not run.
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  StoreBounds(rect);
  Recalc();
  return 1;
}

// An empty rectangle means "recalculate within the present bounds", with a redraw for kind 2. A
// real one is stored without Recalc, unlike in SetRect, so the slot positions remain those of the
// last Recalc.
int CQVMinuteFigure::SetPlotBounds(const RECT& rect, CQVView* view, int kind) {
  if (IsRectEmpty(&rect)) {
    Recalc();
    if (kind == 2 && view) view->RedrawObject(this);
    return 1;
  }
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  StoreBounds(rect);
  return 1;
}

void CQVMinuteFigure::SetDataCount(int count) {
  slotCount = count;
  Recalc();
}

void CQVMinuteFigure::SetDivisionHeight(int pixels) {
  divHeight = pixels;
  Recalc();
}

void CQVMinuteFigure::SetDivisions(int count, int value) {
  divValue = value;
  divCount = count;
  // Integer division drops the remainder: 203 pixels in 4 divisions give 50 each and leave 3 over.
  // A count of 0 keeps the previous height.
  if (count != 0) divHeight = (bounds_.bottom - bounds_.top) / count;
  Recalc();
}

float CQVMinuteFigure::GetIndexX(int slot) const {
  if (slot < 0 || slot >= slotCount || slot >= static_cast<int>(xPos.size())) return -1.0f;
  return xPos[slot].x;
}

int CQVMinuteFigure::GetValueAt(int index) const {
  // index == valueCount is accepted because the series holds one entry more than valueCount. The
  // -1 for a bad index cannot be told from a stored value of -1.
  if (index < 0 || index > valueCount || index >= static_cast<int>(valueSeries.size())) return -1;
  return static_cast<int>(valueSeries[index]);
}

DoublePoint CQVMinuteFigure::PointToValue(int x, int y) {
  DoublePoint result{static_cast<double>(HitTestIndex(x, y, false)), 0.0};
  RECT area = GetPlotRect();
  int height = area.bottom - area.top;
  // Values grow upwards from the bottom edge: with min 100, max 200 and an area from 0 to 100, y =
  // 25 gives 100 * 75 / 100 + 100 = 175. Without height the value stays 0.
  if (height >= 1) result.y = (max - min) * (static_cast<double>(area.bottom - y) / height) + min;
  return result;
}

POINT CQVMinuteFigure::ValueToPoint(double index, double value) const {
  // An empty range has no scale, and the division below would be by zero.
  if (max == min) return POINT{-1, -1};
  int dy = 0;
  // A range below 1 truncates to 0 here, so dy stays 0 and the point lies on the bottom edge.
  if (static_cast<long long>(max - min) != 0)
    dy = static_cast<int>((value - min) * (bounds_.bottom - bounds_.top) / (max - min));
  POINT point{-1, bounds_.bottom - dy};
  if (!xPos.empty() && slotCount > 1) {
    // 241 slots across 482 pixels give 480 / 240 = 2 pixels a slot; index 10 then lies 10 * 2 + 1
    // = 21 pixels right of xPos[0], the middle of its slot. Without positions x stays -1.
    float width = static_cast<float>(bounds_.right - bounds_.left - 2) / (slotCount - 1);
    point.x = static_cast<int>(static_cast<int>(index * width + width * 0.5) + xPos[0].x);
  }
  return point;
}

int CQVMinuteFigure::HitTestIndex(int x, int y, bool exact) const {
  // The exact test gives slot i the pixels after the previous position up to and including its
  // own, since PtInRect leaves out the right edge: with positions 10 and 20, x = 15 is slot 1 and
  // x = 10 is slot 0.
  if (exact) {
    RECT slot{bounds_.left, bounds_.top, 0, bounds_.bottom};
    for (int i = 0; i < slotCount && i < static_cast<int>(xPos.size()); ++i) {
      slot.right = static_cast<int>(xPos[i].x + 1.0f);
      if (PtInRect(&slot, POINT{x, y})) return i;
      slot.left = static_cast<int>(xPos[i].x);
    }
    return -1;
  }
  if (xPos.empty() || slotCount <= 1) return -1;
  float width = static_cast<float>(bounds_.right - bounds_.left - 2) / (slotCount - 1);
  if (!(width > 0)) return -1;
  // The quick test ignores y and does not limit the result to the slots, so callers must check it.
  // The extra -1 keeps points left of the first slot negative: a distance of -0.5 at width 2 gives
  // -1.25, cut to -1, where plain truncation would give 0.
  float distance = x - xPos[0].x;
  return distance < 0 ? static_cast<int>(distance / width - 1) : static_cast<int>(distance / width);
}

RECT CQVMinuteFigure::GetRangeRect(int first, int end) const {
  RECT rect = bounds_;
  // `end` is exclusive, so the last slot is the one before it. The two may come in either order;
  // the result is widened by a pixel on both sides and held within the bounds.
  if (end > 0) --end;
  auto xAt = [this](int i) {
    return i >= 0 && i < static_cast<int>(xPos.size()) ? xPos[i].x : static_cast<float>(bounds_.left);
  };
  rect.left = std::max(static_cast<int>(xAt(std::min(first, end)) - 1.0f), static_cast<int>(bounds_.left));
  rect.right = std::min(static_cast<int>(xAt(std::max(first, end)) + 1.0f), static_cast<int>(bounds_.right));
  return rect;
}

// The low byte of the type is read as signed: type 3 turns "ABC" into "ABC3", and 0xFF appends -1.
void CQVMinuteFigure::SetTitle(const char* text) { title_.Format("%s%i", text ? text : "", int(int8_t(objectType_))); }

// A figure without a name is not drawn, so SetName has to come before the first Draw; the title
// plays no part.
int CQVMinuteFigure::CanDraw() {
  CQVView* view = ownView_;
  return view && !view->TestShowFlag(HiddenShowFlag) && !name_.IsEmpty() ? 1 : 0;
}

void CQVMinuteFigure::Draw(CDC* dc, const RECT& clip) {
  if (!CanDraw() || !plot_ || !dc) return;
  CQVBaseDC wrapper(dc);
  plot_->BeginDraw(&wrapper);
  plot_->EndDraw(&wrapper);
  // The studies come after the plot so that they lie on top of it.
  DrawLineStudies(dc, clip);
}

int CQVMinuteFigure::FindIndexAtX(const SlotPosition* positions, float width, const float* x) {
  if (!positions || width == 0 || valueCount <= 0 || !x) return -1;
  // The search starts about one slot before the estimate and walks right to a position within half
  // a width. With positions from 10 at width 4 and *x = 30, the start is 19 / 4 - 1 = 3.75, cut to
  // 3, and slot 5 at 30 matches.
  int start = static_cast<int>((*x - positions[0].x - 1) / width - 1);
  if (start < 0) start = 0;
  if (start >= valueCount) return -1;
  int slot = start;
  for (; slot < valueCount; ++slot) {
    float position = positions[slot].x;
    if (position >= *x - width * 0.5f && position <= *x + width * 0.5f) break;
  }
  // Shared by all figures. A failed search leaves valueCount here, while the early returns above
  // leave the earlier slot. The function's result is the position's own index, which need not
  // equal the slot.
  lastFoundSlot = slot;
  return slot < valueCount ? positions[slot].index : -1;
}

double CQVMinuteFigure::CalcAxisStep(double range, double& halfStep) const {
  // A range of 100 in 4 divisions gives 12.5. Without divisions halfStep is not written, so the
  // caller must set it beforehand.
  if (divCount > 0) halfStep = range / divCount * 0.5;
  return range;
}

void CQVMinuteFigure::SetPriceUnit(int unit, int newDecimals, bool clamp) {
  priceUnit = unit;
  decimals = newDecimals;
  int limit = GetPublicData()->priceDecimals;
  if (clamp && decimals > limit) decimals = limit;
}

bool CQVMinuteFigure::TitleContains(const char* text) const {
  return !title_.IsEmpty() && text && strstr(title_.GetString(), text) != nullptr;
}

// ---- the drag loop

namespace {
// Draws (and erases, being XOR) a rubber band.
void DrawBand(HDC dc, const RECT& band) {
  // Polyline does not close a shape, so the first corner is repeated as the fifth point.
  POINT corners[] = {{band.left, band.top},
                     {band.right, band.top},
                     {band.right, band.bottom},
                     {band.left, band.bottom},
                     {band.left, band.top}};
  Polyline(dc, corners, 5);
}

RECT Between(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
}  // namespace

// Runs until a button is released, Escape is pressed or the capture is lost, and returns 1 when
// the drag was handled. OnDragStep receives device points, OnDragRange logical ones.
int CQVMinuteFigure::TrackDrag(int button, int x, int y, uint8_t* mouseState) {
  CQVView* view = ownView_;
  HWND window = view ? view->GetSafeHwnd() : nullptr;
  if (!window) return 0;
  uint8_t state = mouseState ? *mouseState : 0;
  RECT clip{};
  if (state == DragCode::BottomStrip || state == DragCode::BottomStripRight) {
    RECT area = GetPlotRect();
    clip = RECT{area.left, area.bottom, area.right, area.bottom + (plot_ ? plot_->m_nMarginBottom : 0)};
    POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
    // ClipCursor takes screen coordinates, so the strip's corners are converted.
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    clip = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  } else if (!GetDragLimitRect(clip, x, y)) {
    // Nothing has been captured or created yet, so there is nothing to undo.
    return 0;
  }
  SetCapture(window);
  HDC dc = GetDC(window);
  POINT start = view->LPtoDPPoint(POINT{x, y});
  POINT current = start;
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  COLORREF inverse = background ? background->GetInverseColor() : 0xFFFFFF;
  HPEN pen = CreatePen(PS_SOLID, 1, inverse);
  HBRUSH brush = CreateSolidBrush(inverse);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int oldMode = SetROP2(dc, R2_XORPEN);
  bool panMode = view->ActivePaneHasStyle(PanStyle::Mode);
  bool selecting = button == 2 && state != DragCode::BottomStripRight && !panMode;
  bool clipped = false, handled = false, ended = false, escaped = false, drawnBand = false, panStarted = false;
  RECT band{};
  // `origin` stays at the press point for the band and the final range; `start` moves along with
  // each reported step.
  POINT origin = start;
  MSG message;
  while (!ended && GetCapture() == window) {
    if (!messagepump::NextMessage(message)) break;
    // The flag makes the cleanup free the cursor only if this loop confined it.
    if (!clipped) {
      ClipCursor(&clip);
      clipped = true;
    }
    switch (message.message) {
      case WM_KEYDOWN:
        if (message.wParam == VK_ESCAPE) {
          escaped = true;
          ended = true;
          break;
        }
        // Keys other than Escape act like a left click during a right-button drag. The first one
        // switches pan mode on and ends the loop; in pan mode already, it sets Moving instead,
        // which holds back further steps.
        [[fallthrough]];
      case WM_LBUTTONDOWN:
        if (button == 2 && !(figureFlags & NoPanFromDrag) && IsKLineFigure() && state != DragCode::BottomStripRight) {
          if (!panMode) {
            view->AddObjectStyle(PanStyle::Mode);
            panMode = true;
            uint8_t code = DragCode::PanOn;
            OnDragStep(2, start.x, start.y, current.x, current.y, &code);
            ended = true;
          } else {
            view->AddObjectStyle(PanStyle::Moving);
          }
        }
        break;
      case WM_MOUSEMOVE: {
        // The coordinates are signed: with the mouse captured, points left of or above the window
        // arrive as negative numbers.
        current = POINT{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
        bool moved = current.x != start.x || current.y != start.y;
        bool rightHeld = (message.wParam & MK_RBUTTON) != 0, leftHeld = (message.wParam & MK_LBUTTON) != 0;
        uint8_t stripState = button == 2 ? DragCode::BottomStripRight : DragCode::BottomStrip;
        bool held = button == 2 ? rightHeld : leftHeld;
        if (state == stripState && moved) {
          OnDragStep(button, start.x, start.y, current.x, current.y, &state);
          start = current;
        } else if (!panMode && held) {
          // Drawing the old band again erases it, which has to happen before `band` is
          // overwritten.
          if (drawnBand) DrawBand(dc, band);
          band = Between(origin, current);
          DrawBand(dc, band);
          drawnBand = true;
        } else if (panMode && held && moved) {
          // PanStart goes out once, ahead of the first PanStep, and leaves `start` alone, so both
          // report the same movement.
          if (!panStarted && button == 2) {
            panStarted = true;
            view->AddObjectStyle(PanStyle::Started);
            uint8_t code = DragCode::PanStart;
            OnDragStep(2, start.x, start.y, current.x, current.y, &code);
          }
          // While Moving is set, `start` stands still, so the PanEnd after the loop covers the
          // whole distance since the last step.
          if (!view->ActivePaneHasStyle(PanStyle::Moving)) {
            uint8_t code = DragCode::PanStep;
            OnDragStep(button, start.x, start.y, current.x, current.y, button == 2 ? &code : nullptr);
            start = current;
          }
        }
        break;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        ended = true;
        break;
      default:
        // Other messages, such as paints and timers, still reach their windows while the loop
        // runs.
        TranslateMessage(&message);
        DispatchMessage(&message);
        break;
    }
  }
  // Another window may have taken the capture, which must not be released on its behalf.
  if (GetCapture() == window) ReleaseCapture();
  view->mouseTool = 0;
  if (clipped) ClipCursor(nullptr);
  if (view->ActivePaneHasStyle(PanStyle::Moving)) {
    uint8_t code = DragCode::PanEnd;
    OnDragStep(button, start.x, start.y, current.x, current.y, &code);
  }
  if (panMode) {
    view->RedrawObject(nullptr);
    // The loop consumes the button-up without dispatching it, so the window is sent one here,
    // after the capture is gone.
    SendMessage(window, WM_RBUTTONUP, 0, 0);
    handled = true;
  } else if (!escaped && (current.x != origin.x || current.y != origin.y)) {
    // The points are ordered by x alone. A drag from (200, 50) to (120, 90) passes (120, 90)
    // first, so top may exceed bottom and a handler must allow for both.
    POINT left = origin.x <= current.x ? origin : current, right = origin.x <= current.x ? current : origin;
    RECT logical = view->DPtoLPRect(RECT{left.x, left.y, right.x, right.y});
    if (button == 2) {
      uint8_t code = selecting ? DragCode::Selection : DragCode::Range;
      handled = OnDragRange(logical.left, logical.top, logical.right, logical.bottom, &code) != 0;
      if (handled && code == DragCode::Selection && drawnBand) {
        RECT chart = view->GetChartRect();
        // A handled selection takes the band's left and right edges and the chart's full height.
        view->SetViewRect(RECT{band.left, chart.top, band.right, chart.bottom});
      }
    } else {
      handled = OnDragRange(logical.left, logical.top, logical.right, logical.bottom, nullptr) != 0;
    }
  }
  // The last band is erased while the XOR mode and the pen are still selected. The old pen and
  // brush go back before the deletes, as GDI objects must not be deleted while selected.
  if (drawnBand) DrawBand(dc, band);
  SetROP2(dc, oldMode);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  ReleaseDC(window, dc);
  return handled ? 1 : 0;
}

// ---- range helpers

namespace {
// The range of the usable values of series[first, end) widened from max, min.
template <typename Value>
Value WidenByUsable(const int32_t* series, int first, int end, Value max, Value& min) {
  if (!series) return max;
  for (int i = first; i < end; ++i) {
    int32_t value = series[i];
    if (!IsUsable(value)) continue;
    if (value > max) max = value;
    if (value < min) min = value;
  }
  return max;
}
}  // namespace

// `min` is read as well as written, so the caller must set it: {5, NoSeriesValue, 9} with
// initialMax 0 and min 100 returns 9 and lowers min to 5.
double CalcMaxMin(const int32_t* series, int first, int end, double initialMax, double& min) {
  return WidenByUsable<double>(series, first, end, initialMax, min);
}

int CalcMaxMinInt(const int32_t* series, int first, int end, int initialMax, int& min) {
  return WidenByUsable<int>(series, first, end, initialMax, min);
}

namespace {
double DayField(const StockDayRecord& day, int kind) {
  switch (kind) {
    case 1:
      return day.open;
    case 2:
      return day.high;
    case 3:
      return day.low;
    case 4:
      return day.close;
    case 5:
      return day.volume;
    case 6:
      return day.amount;
    default:
      // An unknown kind yields the no-value marker, which the callers skip; a double holds it
      // exactly, so their comparison is reliable.
      return NoSeriesValue;
  }
}

bool UsableDay(const StockDayRecord& day) {
  return day.date != 0 && day.date != NoSeriesValue && day.date != static_cast<int32_t>(0x80000000u);
}
}  // namespace

void MaxMinOfDays(int kind, const StockDayRecord* days, int first, int end, int& maxIndex, int& minIndex, double& max,
                  double& min) {
  // Highs and lows start afresh for their own side; otherwise the caller's max and min compete
  // with the records. An index changes only when a record beats the present value, so of equal
  // days the first one wins.
  if (kind == 2) max = -2147483648.0;
  if (kind == 3) min = 2147483647.0;
  if (!days) return;
  for (int i = first; i < end; ++i) {
    if (!UsableDay(days[i])) continue;
    double value = DayField(days[i], kind);
    if (value == NoSeriesValue) continue;
    if (value > max) {
      max = value;
      maxIndex = i;
    }
    if (value < min) {
      min = value;
      minIndex = i;
    }
  }
}

// `last` is included here, unlike `end` in MaxMinOfDays. Without a usable day the sum stays
// -2147483648.0, which tells "no data" from a true sum of 0.
void SumOfDays(int kind, const StockDayRecord* days, int first, int last, double& sum) {
  sum = -2147483648.0;
  if (!days) return;
  bool started = false;
  for (int i = first; i <= last; ++i) {
    if (!UsableDay(days[i])) continue;
    double value = DayField(days[i], kind);
    if (value == NoSeriesValue) continue;
    if (!started) {
      sum = 0;
      started = true;
    }
    sum += value;
  }
}

double MaxDeviation(const int32_t* series, int first, int end, double reference, double initial) {
  if (!series) return 0;
  // `initial` also selects the measure. For {70, 110} and reference 100, an initial 5 gives the
  // largest distance, 30; an initial 0 gives the largest value less the reference, 10.
  if (initial != 0) {
    double largest = initial;
    for (int i = first; i < end; ++i)
      if (IsUsable(series[i])) largest = std::max(largest, fabs(series[i] - reference));
    return largest;
  }
  double largest = 0;
  for (int i = first; i < end; ++i)
    if (IsUsable(series[i])) largest = std::max(largest, static_cast<double>(series[i]));
  return largest - reference;
}

double CalcMaxMinDouble(const double* series, int first, int end, double initialMax, double& min) {
  double largest = initialMax;
  if (!series) return largest;
  for (int i = first; i < end; ++i) {
    if (series[i] == 2147483647.0) continue;
    largest = std::max(largest, series[i]);
    min = std::min(min, series[i]);
  }
  return largest;
}

double MaxDeviationOfTicks(const PriceRecord* records, int first, int end, double reference, double initial) {
  if (!records) return 0;
  if (initial != 0) {
    // Converting a negative or too large double to unsigned is undefined, so the start is limited
    // to the 32-bit range first.
    uint32_t largest = initial > 0 ? static_cast<uint32_t>(std::min(initial, 4294967295.0)) : 0;
    for (int i = first; i < end; ++i) largest = std::max(largest, records[i].price);
    return largest - reference;
  }
  double largest = 0;
  for (int i = first; i < end; ++i)
    if (records[i].price != 0) largest = std::max(largest, fabs(static_cast<double>(records[i].price) - reference));
  return largest;
}

int64_t PackMinuteTime(int year, int month, int day, int hour, int minute) {
  // 2089 gives code 99, the last with two digits; month, day and time are not checked.
  if (year < 1 || year > LastTwoDigitYear) return 0;
  // 2012-03-04 09:30 has code 12 + 10 = 22 and packs to 2203040930; 1999 has code 9.
  int code = year >= 2000 ? year % 100 + 10 : year % 10;
  return (((static_cast<int64_t>(code) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute;
}

// Drops hhmm and adds the base: 2203040930 becomes 220304 + 19900000 = 20120304. A packed 0
// becomes 19900000, not 0.
int32_t PackedToDate(int64_t packed) { return static_cast<int32_t>(packed / 10000 + 19900000); }

bool IsEmptyRecord5(const int32_t record[5]) {
  if (!record || record[0] == 0) return true;
  for (int i = 1; i < 5; ++i)
    if (record[i] <= 0) return true;
  return false;
}

CString TrimmedName32(const void* record, bool afterTwoWords) {
  if (!record) return CString();
  const char* name = static_cast<const char*>(record) + (afterTwoWords ? 8 : 4);
  // The name may fill its 32 bytes without a terminator, so the length is bounded.
  CString text(name, static_cast<int>(strnlen(name, 32)));
  text.Trim();
  return text;
}

bool HasCommonId(const DisplayRequest& record, const DisplayRequest* other) {
  for (int i = 0; i < DisplayValueCount; ++i) {
    // Zero means an unset id; skipping it keeps two empty places from counting as a match.
    if (record.values[i] == 0) continue;
    if (!other || other->values[i] == record.values[i]) return true;
  }
  return false;
}

void ClearPageBlock(TechPageRecord& record) { memset(record.block, 0, sizeof record.block); }

uint8_t* PageBlockAddress(TechPageRecord& record) { return record.block; }

void SetPageName(TechPageRecord& record, const char* text) {
  memset(record.name, 0, sizeof record.name);
  // A text of 32 bytes or more leaves no terminator, so readers must limit the length themselves.
  if (text) memcpy(record.name, text, strnlen(text, sizeof record.name));
}

int ReadPageGroups(const TechPageRecord& record, std::vector<TechNameGroup>& groups) {
  groups.clear();
  size_t at = 0;
  for (int32_t g = 0; g < record.groupCount; ++g) {
    int32_t count = 0;
    // This check also keeps the unsigned subtraction below from wrapping. At the start of the
    // block, (2048 - 4) / 36 allows at most 56 entries.
    if (at + sizeof count > sizeof record.block) break;
    memcpy(&count, record.block + at, sizeof count);
    // A count the block cannot hold ends the list (the block is the record's
    // whole room).
    if (count < 0 ||
        count > static_cast<int32_t>((sizeof record.block - at - sizeof count) / TechPageRecord::EntrySize))
      break;
    at += sizeof count;
    TechNameGroup group;
    for (int32_t e = 0; e < count; ++e, at += TechPageRecord::EntrySize) {
      CString name = TrimmedName32(record.block + at);
      int32_t kind = 0;
      memcpy(&kind, record.block + at, sizeof kind);
      // The first entry names the group itself, so `names` and `kinds` hold count - 1 items. A
      // count of 0 still adds an empty group, which keeps the groups' order in step with the
      // block.
      if (e == 0) {
        group.text = name;
        group.kind = kind;
      } else {
        group.names.push_back(name);
        group.kinds.push_back(kind);
      }
    }
    groups.push_back(std::move(group));
  }
  return static_cast<int>(groups.size());
}

CString CQVMinuteFigure::GetTimeText(int index, int kind) {
  CCutBase* pane = GetParentCut();
  if (!pane) return CString();
  CString out, second;
  // `second` receives a further text that is dropped here.
  return pane->GetTimeText(out, index, second, kind);
}

uint32_t CQVMinuteFigure::GetParentStyle() {
  CCutBase* pane = GetParentCut();
  return pane ? pane->GetStyle() : 0;
}
