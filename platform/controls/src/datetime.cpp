// "SysMonthCal32": one month of days to pick from; "SysDateTimePick32": a
// date or time shown field by field from a format, edited with arrows and
// digits, with a drop-down month calendar or an up-down pair.
#include "notify.h"

namespace ctl {
namespace {

// ---- calendar arithmetic ----
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The added 12 and the modulo keep the table index between 0 and 11 for months just outside the
// year: month 0 reads December and month 13 reads January.
int daysIn(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[(m - 1 + 12) % 12];
}
// Days since 1 January 1970 (proleptic Gregorian).
long serial(int y, int m, int d) {
  // January and February count as the last months of the previous year, so a leap day falls at the
  // very end of the counted year and needs no special case below.
  y -= m <= 2;
  // Whole 400-year blocks, rounded downwards for negative years as well, so that the year within
  // the block stays between 0 and 399.
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  // Day of the year counted from 1 March. The 153/5 term gives the days before each month: 0 for
  // March, 31 for April, 61 for May.
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A block holds 146097 days, and 719468 moves the origin to 1 January 1970. For 1 March 2000 the
  // era is 5 and doe is 0, which gives 730485 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}
// The exact inverse of serial(): the same March-based year and 400-year block, taken apart again.
// 11017 becomes 730485, era 5, day 0 of the block, and so 1 March 2000.
void fromSerial(long z, int& y, int& m, int& d) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  // The leap days passed so far are taken out before dividing by 365. On the last day of a block,
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would reach 400,
  // a year too many.
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long yy = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  // Month 0 here is March, so 0 to 9 become 3 to 12, and 10 and 11 become January and February,
  // which belong to the next calendar year; the line below adds that year back.
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y = (int)(yy + (m <= 2));
}
// Day 0 was a Thursday, and 11 % 7 is 4. Adding 11 rather than 4 keeps the sum positive for days
// before 1970, where the remainder can go down to -6: day -1 gives 10 % 7 = 3, Wednesday.
int weekday(int y, int m, int d) { return (int)(((serial(y, m, d) % 7) + 11) % 7); }  // 0 Sunday
long serialOf(const SYSTEMTIME& st) { return serial(st.wYear, st.wMonth, st.wDay); }
// Replaces the date and its weekday and leaves the time of day in `st` as it was. Callers that
// want midnight clear the record first.
void setDate(SYSTEMTIME& st, long s) {
  int y, m, d;
  fromSerial(s, y, m, d);
  st.wYear = (WORD)y;
  st.wMonth = (WORD)m;
  st.wDay = (WORD)d;
  st.wDayOfWeek = (WORD)weekday(y, m, d);
}
// Accepts the years a SYSTEMTIME can hold. wDayOfWeek is not looked at, since the controls work
// the weekday out from the date themselves.
bool validDate(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= daysIn(st.wYear, st.wMonth);
}
bool validTime(const SYSTEMTIME& st) { return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60; }
// Compares date and time (milliseconds ignored).
long long stamp(const SYSTEMTIME& st) {
  // The cast comes before the multiplication because seconds outgrow 32 bits: day 24856 times
  // 86400 is already 2147558400, above the largest 32-bit signed value.
  return ((long long)serialOf(st) * 24 + st.wHour) * 3600 + st.wMinute * 60 + st.wSecond;
}
// Milliseconds are cleared because the picker works in whole seconds, as stamp() compares them.
SYSTEMTIME localNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wMilliseconds = 0;
  return st;
}

// Indexed by weekday(), so Sunday must stay first in both lists.
const char* const kWeekShort[] = {"日", "一", "二", "三", "四", "五", "六"};
const char* const kWeekLong[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kMonthNames[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Maps an MCSC_* index to its system colour. Cal and Picker both fill their six colours from this,
// and the index left for the default case is the trailing text.
COLORREF defaultColour(int i) {
  switch (i) {
    case MCSC_BACKGROUND:
      return GetSysColor(COLOR_WINDOW);
    case MCSC_TEXT:
      return GetSysColor(COLOR_WINDOWTEXT);
    case MCSC_TITLEBK:
      return GetSysColor(COLOR_ACTIVECAPTION);
    case MCSC_TITLETEXT:
      return GetSysColor(COLOR_CAPTIONTEXT);
    case MCSC_MONTHBK:
      return GetSysColor(COLOR_WINDOW);
    default:
      return GetSysColor(COLOR_GRAYTEXT);
  }
}

// ======================= month calendar =======================
struct Cal {
  // `sel` is a single day whose time is kept at midnight; `today` is the day ringed in the grid
  // and named in the bottom line.
  SYSTEMTIME sel{}, today{};
  // Follows `sel`: each place that changes the selection also calls showSelectedMonth(), so the
  // selected day lies in the month on view.
  int year = 0, month = 0;  // the month shown
  // Each limit counts only while its GDTR_* bit is set in rangeFlags; otherwise the value here may
  // be stale or zero.
  SYSTEMTIME minD{}, maxD{};
  DWORD rangeFlags = 0;
  int firstDay = 6;  // MCM_SETFIRSTDAYOFWEEK numbering: 0 Monday ... 6 Sunday
  // Whether a program has set firstDay; reported in the high word of the first-day messages.
  bool firstDaySet = false;
  // Indexed by MCSC_*, from the background to the trailing text.
  COLORREF colours[6];
  HFONT font = nullptr;
  // How many months one press on a title arrow moves.
  int delta = 1;
  bool focus = false;
  HWND notifyTo = nullptr;  // CCM_SETNOTIFYWINDOW: instead of the parent
  Cal() {
    for (int i = 0; i < 6; ++i) colours[i] = defaultColour(i);
  }
};

// Pixel sizes shared by minRect(), calPaint() and calHit(). With the today line the calendar needs
// 7 * 26 + 8 = 190 by 24 + 18 + 6 * 17 + 18 + 8 = 170.
const int kCellW = 26, kCellH = 17, kTitleH = 24, kDaysH = 18, kTodayH = 18, kPad = 4;

Cal* mc(HWND h) { return state<Cal>(h); }
bool showToday(HWND h) { return !(style(h) & MCS_NOTODAY); }
RECT minRect(HWND h) {
  return RECT{0, 0, 7 * kCellW + 2 * kPad, kTitleH + kDaysH + 6 * kCellH + (showToday(h) ? kTodayH : 0) + 2 * kPad};
}
// Turns Monday-first numbering into Sunday-first numbering: 6 (Sunday) becomes 0 and 0 (Monday)
// becomes 1.
int firstColumnDay(Cal* c) { return (c->firstDay + 1) % 7; }  // as weekday(): 0 Sunday
// The serial day shown in the first cell.
long gridStart(Cal* c) {
  long first = serial(c->year, c->month, 1);
  // How many cells precede the 1st. June 2024 starts on a Saturday, so with Sunday first this is 6
  // and the grid begins on 26 May.
  int off = (weekday(c->year, c->month, 1) - firstColumnDay(c) + 7) % 7;
  // At most 7 leading days and 31 days of the month take 38 of the 42 cells, so the month still
  // fits.
  if (off == 0) off = 7;  // a full week of the previous month, as the calendar shows it
  return first - off;
}
// Compares whole days, so the time of day in a limit has no effect here.
bool inRange(Cal* c, long s) {
  if ((c->rangeFlags & GDTR_MIN) && s < serialOf(c->minD)) return false;
  if ((c->rangeFlags & GDTR_MAX) && s > serialOf(c->maxD)) return false;
  return true;
}
// The upper limit is applied last and wins if the two limits are crossed.
long clampDay(Cal* c, long s) {
  if ((c->rangeFlags & GDTR_MIN) && s < serialOf(c->minD)) s = serialOf(c->minD);
  if ((c->rangeFlags & GDTR_MAX) && s > serialOf(c->maxD)) s = serialOf(c->maxD);
  return s;
}

// Covers the entire client area itself, which is why calProc answers WM_ERASEBKGND with 1. The
// layout must stay in step with calHit(), which works out the same positions again.
void calPaint(HWND h, HDC dc) {
  Cal* c = mc(h);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bg = CreateSolidBrush(c->colours[MCSC_BACKGROUND]);
  FillRect(dc, &rc, bg);
  DeleteObject(bg);
  HGDIOBJ oldFont = SelectObject(dc, c->font ? c->font : platform::ui::DefaultFont());
  SetBkMode(dc, TRANSPARENT);
  RECT m = minRect(h);
  // The month is centred across a wider window and starts at the left edge of a narrower one;
  // vertically it stays at the top.
  int x0 = std::max(0, (int)(rc.right - m.right) / 2) + kPad, y0 = kPad;
  RECT title{x0, y0, x0 + 7 * kCellW, y0 + kTitleH};
  HBRUSH tb = CreateSolidBrush(c->colours[MCSC_TITLEBK]);
  FillRect(dc, &title, tb);
  DeleteObject(tb);
  SetTextColor(dc, c->colours[MCSC_TITLETEXT]);
  char buf[64];
  snprintf(buf, sizeof buf, "%d年%d月", c->year, c->month);
  DrawText(dc, buf, -1, &title, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // the two arrows
  for (int side = 0; side < 2; ++side) {
    // Each arrow sits 12 pixels in from its end, the middle of the 24-pixel zone that calHit()
    // treats as the button.
    int cx = side ? title.right - 12 : title.left + 12, cy = (title.top + title.bottom) / 2;
    POINT tri[3];
    if (side) tri[0] = {cx - 3, cy - 5}, tri[1] = {cx - 3, cy + 5}, tri[2] = {cx + 2, cy};
    else tri[0] = {cx + 3, cy - 5}, tri[1] = {cx + 3, cy + 5}, tri[2] = {cx - 2, cy};
    HBRUSH ab = CreateSolidBrush(c->colours[MCSC_TITLETEXT]);
    HGDIOBJ ob = SelectObject(dc, ab);
    // Without an outline pen the triangle is just its filled area.
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, op);
    // The brush is taken out of the DC before it is deleted, as GDI cannot delete an object that
    // is still selected.
    SelectObject(dc, ob);
    DeleteObject(ab);
  }
  int dy = y0 + kTitleH;
  SetTextColor(dc, c->colours[MCSC_TITLEBK]);
  for (int i = 0; i < 7; ++i) {
    RECT r{x0 + i * kCellW, dy, x0 + (i + 1) * kCellW, dy + kDaysH};
    // Starts from the weekday of the first column and wraps, so the headings agree with
    // gridStart().
    const char* n = kWeekShort[(firstColumnDay(c) + i) % 7];
    DrawText(dc, n, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  HPEN sep = CreatePen(PS_SOLID, 1, c->colours[MCSC_TRAILINGTEXT]);
  HGDIOBJ op = SelectObject(dc, sep);
  MoveToEx(dc, x0, dy + kDaysH - 1, nullptr);
  LineTo(dc, x0 + 7 * kCellW, dy + kDaysH - 1);
  SelectObject(dc, op);
  DeleteObject(sep);
  int gy = dy + kDaysH;
  // Worked out once for all 42 cells; the loop then compares plain day numbers.
  long start = gridStart(c), sel = serialOf(c->sel), today = serialOf(c->today);
  for (int i = 0; i < 42; ++i) {
    long s = start + i;
    int y, mo, d;
    fromSerial(s, y, mo, d);
    RECT r{x0 + (i % 7) * kCellW, gy + (i / 7) * kCellH, x0 + (i % 7 + 1) * kCellW, gy + (i / 7 + 1) * kCellH};
    bool trailing = mo != c->month;
    // Days out of range look like days of the neighbouring months, and a click on them has no
    // effect either.
    COLORREF tc = trailing || !inRange(c, s) ? c->colours[MCSC_TRAILINGTEXT] : c->colours[MCSC_TEXT];
    if (s == sel && !trailing) {
      RECT f = r;
      InflateRect(&f, -1, 0);
      HBRUSH sb = CreateSolidBrush(c->colours[MCSC_TITLEBK]);
      FillRect(dc, &f, sb);
      DeleteObject(sb);
      tc = c->colours[MCSC_TITLETEXT];
      if (c->focus) DrawFocusRect(dc, &f);
    }
    // Drawn after the selection's fill, so the ring stays visible when today is also the selected
    // day.
    if (s == today && !(style(h) & MCS_NOTODAYCIRCLE)) {
      RECT f = r;
      InflateRect(&f, -1, 0);
      HBRUSH rb = CreateSolidBrush(RGB(255, 0, 0));
      FrameRect(dc, &f, rb);
      DeleteObject(rb);
    }
    SetTextColor(dc, tc);
    snprintf(buf, sizeof buf, "%d", d);
    DrawText(dc, buf, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  if (showToday(h)) {
    RECT r{x0, gy + 6 * kCellH, x0 + 7 * kCellW, gy + 6 * kCellH + kTodayH};
    snprintf(buf, sizeof buf, "今天: %04d-%d-%d", c->today.wYear, c->today.wMonth, c->today.wDay);
    SetTextColor(dc, c->colours[MCSC_TEXT]);
    DrawText(dc, buf, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  // The font goes back because for WM_PRINTCLIENT the DC belongs to the sender.
  SelectObject(dc, oldFont);
}

// Tells which part of the calendar lies under `p`. `out` is written for points on a day cell, the
// days of neighbouring months included, and is left alone otherwise.
UINT calHit(HWND h, POINT p, SYSTEMTIME* out) {
  Cal* c = mc(h);
  RECT rc;
  GetClientRect(h, &rc);
  RECT m = minRect(h);
  int x0 = std::max(0, (int)(rc.right - m.right) / 2) + kPad, y0 = kPad;
  if (p.x < x0 || p.x >= x0 + 7 * kCellW || p.y < y0) return MCHT_NOWHERE;
  if (p.y < y0 + kTitleH) {
    if (p.x < x0 + 24) return MCHT_TITLEBTNPREV;
    if (p.x >= x0 + 7 * kCellW - 24) return MCHT_TITLEBTNNEXT;
    return MCHT_TITLEBK;
  }
  int gy = y0 + kTitleH + kDaysH;
  // The row of weekday names: inside the calendar, but no date.
  if (p.y < gy) return MCHT_CALENDARDAY;
  int row = (p.y - gy) / kCellH;
  if (row < 6) {
    // Cells run row by row from gridStart(), so the third cell of the second row is the start day
    // plus 9.
    long s = gridStart(c) + row * 7 + (p.x - x0) / kCellW;
    if (out) {
      *out = SYSTEMTIME{};
      setDate(*out, s);
    }
    int y, mo, d;
    fromSerial(s, y, mo, d);
    long mine = serial(c->year, c->month, 1);
    if (mo == c->month) return MCHT_CALENDARDATE;
    // A cell outside the shown month lies before its 1st or after its end; comparing day numbers
    // also works across a change of year.
    return s < mine ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT;
  }
  if (showToday(h) && p.y < gy + 6 * kCellH + kTodayH) return MCHT_TODAYLINK;
  return MCHT_NOWHERE;
}

void calNotify(HWND h, UINT code) {
  Cal* c = mc(h);
  NMSELCHANGE nm{};
  // One day can be selected, so the start and the end of the range are the same date.
  nm.stSelStart = nm.stSelEnd = c->sel;
  // The chosen window may have been destroyed since it was set; the notification then goes the
  // ordinary way.
  if (c->notifyTo && IsWindow(c->notifyTo)) {
    sendNotifyTo(c->notifyTo, h, (UINT_PTR)GetDlgCtrlID(h), code, &nm.nmhdr);
    return;
  }
  sendNotify(h, code, &nm.nmhdr);
}

// The calendar shows the month of the selection.
void showSelectedMonth(Cal* c) {
  c->year = c->sel.wYear;
  c->month = c->sel.wMonth;
}

// Moves the selection to serial day `s` as the user does.
void userSelect(HWND h, Cal* c, long s, bool select) {
  // Clamping comes before the comparison, so a key pressed at the edge of the range changes
  // nothing and sends no MCN_SELCHANGE.
  s = clampDay(c, s);
  bool changed = s != serialOf(c->sel);
  if (changed) {
    setDate(c->sel, s);
    showSelectedMonth(c);
    InvalidateRect(h, nullptr, FALSE);
    calNotify(h, MCN_SELCHANGE);
  }
  // `select` marks a final choice, as opposed to moving about with keys or arrows. The
  // MCN_SELCHANGE handler may have destroyed the window, hence the check. MCN_SELECT may close a
  // drop-down and destroy it too, so nothing uses `c` afterwards.
  if (select && IsWindow(h) && mc(h)) calNotify(h, MCN_SELECT);
}

// The serial day `n` months away, with the day cut to the length of the new month: 31 January plus
// 1 gives 28 or 29 February. November plus 3 is month 14, which becomes February of the next year.
long addMonths(const SYSTEMTIME& st, int n) {
  int y = st.wYear, m = st.wMonth + n;
  while (m > 12) m -= 12, ++y;
  while (m < 1) m += 12, --y;
  return serial(y, m, std::min<int>(st.wDay, daysIn(y, m)));
}

LRESULT calOnNcCreate(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Cal* c = new Cal;
  setState(h, c);
  // `sel` then loses its time of day, while `today` keeps it; whole days are what the calendar
  // compares.
  c->today = c->sel = localNow();
  c->sel.wHour = c->sel.wMinute = c->sel.wSecond = 0;
  showSelectedMonth(c);
  return DefWindowProc(h, msg, wp, lp);
}

// WM_SETFONT of the calendar and of the picker: both paint their whole face
// with the new font at once.
template <class Control>
LRESULT onSetFont(HWND h, Control* c, WPARAM wp) {
  // The handle is stored without taking ownership: destroying the control does not delete the
  // font. With none set, painting uses the default font.
  c->font = (HFONT)wp;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT calOnFocus(HWND h, Cal* c, UINT msg, WPARAM wp, LPARAM lp) {
  // One handler serves both focus messages; the flag decides whether the selected day gets a focus
  // rectangle.
  c->focus = msg == WM_SETFOCUS;
  InvalidateRect(h, nullptr, FALSE);
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT calOnLButtonDown(HWND h, Cal* c, LPARAM lp) {
  if (GetFocus() != h) SetFocus(h);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  SYSTEMTIME st{};
  UINT hit = calHit(h, p, &st);
  if (hit == MCHT_TITLEBTNPREV || hit == MCHT_TITLEBTNNEXT) {
    // The arrows move the selection, not just the view, and pass false so that a drop-down stays
    // open while the user looks through months.
    userSelect(h, c, addMonths(c->sel, hit == MCHT_TITLEBTNNEXT ? c->delta : -c->delta), false);
  } else if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) {
    // The mask also matches days of the previous and next month, whose codes contain the
    // MCHT_CALENDARDATE bits; picking one turns to its month. A day out of range is ignored here
    // rather than clamped.
    if (inRange(c, serialOf(st))) userSelect(h, c, serialOf(st), true);
  } else if (hit == MCHT_TODAYLINK) {
    // Unlike a clicked cell, today is clamped when it lies out of range, so the nearest allowed
    // day is chosen.
    userSelect(h, c, serialOf(c->today), true);
  }
  return 0;
}

// Moves go through serial days, so they cross month and year ends by themselves, and userSelect()
// keeps them in range. The keys pass false, as moving is not yet choosing.
LRESULT calOnKeyDown(HWND h, Cal* c, UINT msg, WPARAM wp, LPARAM lp) {
  long s = serialOf(c->sel);
  switch (wp) {
    case VK_LEFT:
      userSelect(h, c, s - 1, false);
      break;
    case VK_RIGHT:
      userSelect(h, c, s + 1, false);
      break;
    case VK_UP:
      userSelect(h, c, s - 7, false);
      break;
    case VK_DOWN:
      userSelect(h, c, s + 7, false);
      break;
    // Page Up and Page Down move one month whatever `delta` says; that setting is for the title
    // arrows.
    case VK_PRIOR:
      userSelect(h, c, addMonths(c->sel, -1), false);
      break;
    case VK_NEXT:
      userSelect(h, c, addMonths(c->sel, 1), false);
      break;
    case VK_HOME:
      userSelect(h, c, serial(c->sel.wYear, c->sel.wMonth, 1), false);
      break;
    case VK_END:
      userSelect(h, c, serial(c->sel.wYear, c->sel.wMonth, daysIn(c->sel.wYear, c->sel.wMonth)), false);
      break;
    // Confirms the current day without moving. In a drop-down this makes the picker take the date
    // and close the calendar.
    case VK_RETURN:
      calNotify(h, MCN_SELECT);
      break;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
  return 0;
}

LRESULT calOnSetNotifyWindow(Cal* c, WPARAM wp) {
  HWND old = c->notifyTo;
  c->notifyTo = (HWND)wp;
  return (LRESULT)old;
}

// Copies a date (or rectangle) into the caller's record; FALSE without one.
template <typename T>
LRESULT copyOut(const T& value, LPARAM lp) {
  if (!lp) return FALSE;
  *(T*)lp = value;
  return TRUE;
}

LRESULT calOnSetCurSel(HWND h, Cal* c, const SYSTEMTIME* st) {
  // A date out of range is refused, not clamped. No notification follows from here, so a picker
  // can set the date of its open calendar without being called back.
  if (!st || !validDate(*st) || !inRange(c, serialOf(*st))) return FALSE;
  c->sel = SYSTEMTIME{};
  setDate(c->sel, serialOf(*st));
  showSelectedMonth(c);
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT calOnSetColor(HWND h, Cal* c, WPARAM wp, LPARAM lp) {
  // `wp` is unsigned, so this one test keeps the index inside the six colours.
  if (wp > MCSC_TRAILINGTEXT) return (LRESULT)CLR_INVALID;
  return replaceAndRepaint(h, c->colours[wp], lp, FALSE);
}

LRESULT calOnSetToday(HWND h, Cal* c, LPARAM lp) {
  // Without a date the calendar goes back to the current local day.
  c->today = lp ? *(const SYSTEMTIME*)lp : localNow();
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT calOnHitTest(HWND h, MCHITTESTINFO* hi) {
  if (!hi) return MCHT_NOWHERE;
  hi->uHit = calHit(h, hi->pt, &hi->st);
  return hi->uHit;
}

LRESULT calOnSetFirstDayOfWeek(HWND h, Cal* c, LPARAM lp) {
  // The previous setting in the form MCM_GETFIRSTDAYOFWEEK gives: the day in the low word, whether
  // it was set by a program in the high word.
  DWORD old = MAKELONG(c->firstDay, c->firstDaySet);
  c->firstDay = std::max(0, std::min(6, (int)lp));
  c->firstDaySet = true;
  InvalidateRect(h, nullptr, FALSE);
  return old;
}

// The range of a calendar or a picker: its flags, and the limits it has.
template <typename Ranged>
LRESULT rangeOut(const Ranged* x, SYSTEMTIME* r) {
  if (r) {
    // A limit that is not in force comes back as an all-zero record, so a stale value kept in minD
    // or maxD does not leak out.
    r[0] = (x->rangeFlags & GDTR_MIN) ? x->minD : SYSTEMTIME{};
    r[1] = (x->rangeFlags & GDTR_MAX) ? x->maxD : SYSTEMTIME{};
  }
  return x->rangeFlags;
}

// The selection is kept inside the new range.
LRESULT calOnSetRange(HWND h, Cal* c, WPARAM wp, const SYSTEMTIME* r) {
  if (!r) return FALSE;
  // The flags are replaced as a whole: a limit not named in this call stops applying even if it
  // was set before.
  c->rangeFlags = (DWORD)wp & (GDTR_MIN | GDTR_MAX);
  if (wp & GDTR_MIN) c->minD = r[0];
  if (wp & GDTR_MAX) c->maxD = r[1];
  // The selection moves without a notification, because the program made the change and not the
  // user.
  long s = clampDay(c, serialOf(c->sel));
  if (s != serialOf(c->sel)) {
    setDate(c->sel, s);
    showSelectedMonth(c);
  }
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT calOnSetMonthDelta(Cal* c, WPARAM wp) {
  int old = c->delta;
  // 0 restores the default step of one month.
  c->delta = wp ? (int)wp : 1;
  return old;
}

LRESULT calOnGetMonthRange(Cal* c, SYSTEMTIME* r) {
  if (r) {
    r[0] = r[1] = SYSTEMTIME{};
    // The first and last day of the shown month itself, without the neighbouring days that fill
    // the grid.
    setDate(r[0], serial(c->year, c->month, 1));
    setDate(r[1], serial(c->year, c->month, daysIn(c->year, c->month)));
  }
  return 1;
}

LRESULT CALLBACK calProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Cal* c = mc(h);
  switch (msg) {
    case WM_NCCREATE:
      return calOnNcCreate(h, msg, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, c, msg, wp, lp);
  }
  // There is no state before WM_NCCREATE or after WM_NCDESTROY, and messages do arrive at both
  // ends of a window's life.
  if (!c) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks a dialog to leave the arrow keys to the calendar instead of moving the focus with
      // them.
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, msg, wp, calPaint);
    case WM_SETFONT:
      return onSetFont(h, c, wp);
    case WM_GETFONT:
      return (LRESULT)c->font;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return calOnFocus(h, c, msg, wp, lp);
    case WM_LBUTTONDOWN:
      return calOnLButtonDown(h, c, lp);
    case WM_KEYDOWN:
      return calOnKeyDown(h, c, msg, wp, lp);
    case CCM_SETNOTIFYWINDOW:
      return calOnSetNotifyWindow(c, wp);
    case MCM_GETCURSEL:
      return copyOut(c->sel, lp);
    case MCM_SETCURSEL:
      return calOnSetCurSel(h, c, (const SYSTEMTIME*)lp);
    case MCM_GETMAXSELCOUNT:
      return 1;
    // Refused: the calendar holds one selected day, as MCM_GETMAXSELCOUNT reports.
    case MCM_SETMAXSELCOUNT:
      return FALSE;
    case MCM_GETMINREQRECT:
      return copyOut(minRect(h), lp);
    case MCM_SETCOLOR:
      return calOnSetColor(h, c, wp, lp);
    case MCM_GETCOLOR:
      return wp > MCSC_TRAILINGTEXT ? (LRESULT)CLR_INVALID : (LRESULT)c->colours[wp];
    case MCM_SETTODAY:
      return calOnSetToday(h, c, lp);
    case MCM_GETTODAY:
      return copyOut(c->today, lp);
    case MCM_HITTEST:
      return calOnHitTest(h, (MCHITTESTINFO*)lp);
    case MCM_SETFIRSTDAYOFWEEK:
      return calOnSetFirstDayOfWeek(h, c, lp);
    case MCM_GETFIRSTDAYOFWEEK:
      return MAKELONG(c->firstDay, c->firstDaySet);
    case MCM_GETRANGE:
      return rangeOut(c, (SYSTEMTIME*)lp);
    case MCM_SETRANGE:
      return calOnSetRange(h, c, wp, (const SYSTEMTIME*)lp);
    case MCM_GETMONTHDELTA:
      return c->delta;
    case MCM_SETMONTHDELTA:
      return calOnSetMonthDelta(c, wp);
    case MCM_GETMAXTODAYWIDTH:
      return 7 * kCellW;
    case MCM_GETMONTHRANGE:
      return calOnGetMonthRange(c, (SYSTEMTIME*)lp);
  }
  return DefWindowProc(h, msg, wp, lp);
}

// ======================= date-time picker =======================
enum FieldKind { Literal, Year, Month, MonthName, Day, WeekDay, Hour12, Hour24, Minute, Second, AmPm };

struct Field {
  FieldKind kind;
  // How often the format letter was repeated, which picks the padding or the long form; 0 for
  // literals.
  int len;
  std::string text;  // literal text
};

struct Picker {
  SYSTEMTIME st{};
  // False while the check box is clear and the picker holds no date; `st` keeps its last value
  // meanwhile.
  bool valid = true;
  std::string format;  // empty: from the style
  std::vector<Field> fields;
  // An index into `fields`, or -1 when the format has no editable field. refreshFields() resets it
  // because a new format makes old indexes meaningless.
  int cur = -1;  // the field being edited
  // Digits typed into the current field that may still be continued by another one.
  std::string typed;
  SYSTEMTIME minD{}, maxD{};
  DWORD rangeFlags = 0;
  COLORREF mcColours[6];
  HFONT font = nullptr, mcFont = nullptr;
  // The open drop-down calendar, null while closed. It is cleared before the window is destroyed,
  // so messages sent during the destruction find it no longer current.
  HWND cal = nullptr;
  // checkFocus: the keyboard is on the check box and not on a field. A click on the box sets it;
  // Right or a click on the fields clears it.
  bool focus = false, checkFocus = false;
  // 1 while the upper spin button is held, -1 for the lower one, 0 for neither.
  int spinPressed = 0;
  bool closing = false;
  Picker() {
    for (int i = 0; i < 6; ++i) mcColours[i] = defaultColour(i);
  }
};

Picker* dp(HWND h) { return state<Picker>(h); }

std::string styleFormat(HWND h) {
  LONG st = style(h);
  // The format styles share bits, so each combined style is compared as a whole, and the century
  // style is tested before the long date whose bit it contains.
  if ((st & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "H:mm:ss";
  if ((st & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return "yyyy-M-d";
  if (st & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
  return "yyyy-M-d";
}
// DTS_TIMEFORMAT includes the DTS_UPDOWN bit, so time pickers get the spin buttons too.
bool usesSpin(HWND h) { return (style(h) & DTS_UPDOWN) != 0; }

// Splits a format into fields: a run of one letter is one field, everything else is literal text.
// "yyyy-M-d" gives a four-letter year, "-", a month, "-" and a day.
std::vector<Field> parseFormat(const std::string& f) {
  std::vector<Field> out;
  // Neighbouring literal pieces are joined, so quoted text followed by a separator makes one
  // field.
  auto lit = [&](const std::string& s) {
    if (!out.empty() && out.back().kind == Literal) out.back().text += s;
    else out.push_back({Literal, 0, s});
  };
  for (size_t i = 0; i < f.size();) {
    char ch = f[i];
    if (ch == '\'') {
      size_t j = i + 1;
      std::string s;
      for (; j < f.size(); ++j) {
        if (f[j] == '\'') {
          // Inside quotes, two quotes in a row stand for one quote character and do not end the
          // text.
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            s += '\'';
            ++j;
            continue;
          }
          break;
        }
        s += f[j];
      }
      // An empty pair of quotes outside quoted text also means one quote character. If the closing
      // quote is absent, the text runs to the end, and `i` past the end stops the loop.
      lit(s.empty() && j == i + 1 ? std::string("'") : s);
      i = j + 1;
      continue;
    }
    if (strchr("yMdhHmstg", ch) && !isLead(f, i)) {
      size_t j = i;
      while (j < f.size() && f[j] == ch) ++j;
      int n = (int)(j - i);
      FieldKind k = Literal;
      switch (ch) {
        case 'y':
          k = Year;
          break;
        case 'M':
          // One or two letters give the number, three or more the name; the days below follow the
          // same rule.
          k = n >= 3 ? MonthName : Month;
          break;
        case 'd':
          k = n >= 3 ? WeekDay : Day;
          break;
        case 'h':
          k = Hour12;
          break;
        case 'H':
          k = Hour24;
          break;
        case 'm':
          k = Minute;
          break;
        case 's':
          k = Second;
          break;
        case 't':
          k = AmPm;
          break;
        default:
          break;
      }
      // A letter from the list without a field of its own, such as "g", stays in the text as it
      // is.
      if (k == Literal) lit(f.substr(i, n));
      else out.push_back({k, n, ""});
      i = j;
      continue;
    }
    // A double-byte character is taken whole, since its second byte can have the value of a format
    // letter.
    size_t n = isLead(f, i) ? 2 : 1;
    lit(f.substr(i, n));
    i += n;
  }
  return out;
}

// The weekday follows from the date, so it cannot be edited. Month names and the half of the day
// can be stepped, though they take no digits.
bool editable(const Field& f) { return f.kind != Literal && f.kind != WeekDay; }

std::string fieldText(const Field& f, const SYSTEMTIME& st) {
  char b[32];
  auto num = [&](int v, int width) {
    snprintf(b, sizeof b, "%0*d", width, v);
    return std::string(b);
  };
  switch (f.kind) {
    case Literal:
      return f.text;
    case Year:
      // "yy" shows 2005 as "05" and a single "y" shows it as "5"; three or more letters give four
      // digits.
      if (f.len <= 2) return num(st.wYear % 100, f.len == 1 ? 1 : 2);
      return num(st.wYear, 4);
    case Month:
      return num(st.wMonth, f.len >= 2 ? 2 : 1);
    case MonthName:
      return kMonthNames[(st.wMonth + 11) % 12];
    case Day:
      return num(st.wDay, f.len >= 2 ? 2 : 1);
    case WeekDay:
      return f.len >= 4 ? kWeekLong[weekday(st.wYear, st.wMonth, st.wDay)]
                        : kWeekShort[weekday(st.wYear, st.wMonth, st.wDay)];
    case Hour12:
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      return num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, f.len >= 2 ? 2 : 1);
    case Hour24:
      return num(st.wHour, f.len >= 2 ? 2 : 1);
    case Minute:
      return num(st.wMinute, f.len >= 2 ? 2 : 1);
    case Second:
      return num(st.wSecond, f.len >= 2 ? 2 : 1);
    case AmPm:
      return st.wHour < 12 ? (f.len == 1 ? "上" : "上午") : (f.len == 1 ? "下" : "下午");
  }
  return "";
}

std::string wholeText(Picker* p) {
  std::string s;
  for (auto& f : p->fields) s += fieldText(f, p->st);
  return s;
}

void refreshFields(HWND h, Picker* p) {
  p->fields = parseFormat(p->format.empty() ? styleFormat(h) : p->format);
  p->cur = -1;
  for (size_t i = 0; i < p->fields.size(); ++i)
    if (editable(p->fields[i])) {
      p->cur = (int)i;
      break;
    }
  // Half-typed digits belonged to a field that may no longer exist.
  p->typed.clear();
  InvalidateRect(h, nullptr, FALSE);
}

int buttonWidth(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  // The spin buttons are no wider than the control is high; the drop-down button has the plain
  // scroll bar width.
  return usesSpin(h) ? std::min<int>(rc.bottom, GetSystemMetrics(SM_CXVSCROLL)) : GetSystemMetrics(SM_CXVSCROLL);
}
RECT buttonRect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return RECT{rc.right - buttonWidth(h), 0, rc.right, rc.bottom};
}
// Room kept for the check box, 18 pixels, or none without the style. Drawing, the field positions
// and the click test all use it.
int checkWidth(HWND h) { return (style(h) & DTS_SHOWNONE) ? 18 : 0; }

HFONT fontOf(Picker* p) { return p->font ? p->font : platform::ui::DefaultFont(); }

// The left edge of each field when drawn.
std::vector<int> fieldXs(HWND h, Picker* p, HDC dc) {
  // The result has one entry more than there are fields, so field i spans xs[i] to xs[i + 1]. The
  // caller must have selected the picker's font into `dc`, or the widths will not match the drawn
  // text.
  std::vector<int> xs;
  int x = 2 + checkWidth(h);
  for (auto& f : p->fields) {
    xs.push_back(x);
    std::string t = fieldText(f, p->st);
    SIZE sz{0, 0};
    if (!t.empty()) GetTextExtentPoint32(dc, t.c_str(), (int)t.size(), &sz);
    x += sz.cx;
  }
  xs.push_back(x);
  return xs;
}

void dtPaint(HWND h, HDC dc) {
  Picker* p = dp(h);
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h);
  FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, fontOf(p));
  SetBkMode(dc, TRANSPARENT);
  if (style(h) & DTS_SHOWNONE) {
    RECT b{3, (rc.bottom - 13) / 2, 16, (rc.bottom - 13) / 2 + 13};
    DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (p->valid ? DFCS_CHECKED : 0));
    if (p->focus && p->checkFocus) {
      RECT f = b;
      InflateRect(&f, 1, 1);
      DrawFocusRect(dc, &f);
    }
  }
  auto xs = fieldXs(h, p, dc);
  // A picker without a date still shows its last value, in gray.
  bool gray = !enabled || !p->valid;
  for (size_t i = 0; i < p->fields.size(); ++i) {
    std::string t = fieldText(p->fields[i], p->st);
    RECT r{xs[i], 0, xs[i + 1], rc.bottom};
    // The current field is highlighted while it can take keys: not when the check box has the
    // keyboard, there is no date, or the calendar is open.
    bool sel = p->focus && !p->checkFocus && (int)i == p->cur && p->valid && !p->cal;
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : gray ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, t.c_str(), (int)t.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  RECT b = buttonRect(h);
  if (usesSpin(h)) {
    RECT up = b, down = b;
    // The split at half height matches the one dtOnLButtonDown() uses to tell up from down.
    up.bottom = down.top = (b.top + b.bottom) / 2;
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (p->spinPressed == 1 ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (p->spinPressed == -1 ? DFCS_PUSHED : 0));
  } else {
    DrawFrameControl(dc, &b, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (p->cal ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  }
  SelectObject(dc, old);
}

void clampToRange(Picker* p) {
  // Date and time are compared together to the second, and a value past a limit becomes that
  // limit, time included.
  if ((p->rangeFlags & GDTR_MIN) && stamp(p->st) < stamp(p->minD)) p->st = p->minD;
  if ((p->rangeFlags & GDTR_MAX) && stamp(p->st) > stamp(p->maxD)) p->st = p->maxD;
  // Worked out again here because stepping or typing a field changes the date without touching the
  // weekday.
  p->st.wDayOfWeek = (WORD)weekday(p->st.wYear, p->st.wMonth, p->st.wDay);
}

void notifyChange(HWND h, Picker* p) {
  NMDATETIMECHANGE nm{};
  // The record goes along even when there is no date; the flag tells the parent whether it counts.
  nm.dwFlags = p->valid ? GDT_VALID : GDT_NONE;
  nm.st = p->st;
  sendNotify(h, DTN_DATETIMECHANGE, &nm.nmhdr);
}

// Puts a new value in as the user does: kept in range, told when it changed.
void userSet(HWND h, Picker* p, SYSTEMTIME st) {
  SYSTEMTIME before = p->st;
  p->st = st;
  clampToRange(p);
  InvalidateRect(h, nullptr, FALSE);
  // Compared after clamping, so a step that the range pushes back to the old value sends nothing.
  if (stamp(before) != stamp(p->st)) notifyChange(h, p);
}

// Brings `v` into lo..hi by going round. The second modulo handles values below `lo`: wrap(0, 1,
// 12) has remainder -1, then 11, and gives 12; wrap(13, 1, 12) gives 1.
int wrap(int v, int lo, int hi) {
  int n = hi - lo + 1;
  return lo + ((v - lo) % n + n) % n;
}

// Steps one field without carrying into the others: one minute after 23:59 is 23:00 on the same
// day. The year stops at its limits instead of going round.
SYSTEMTIME stepField(const SYSTEMTIME& in, FieldKind k, int d) {
  SYSTEMTIME st = in;
  switch (k) {
    case Year:
      st.wYear = (WORD)std::max(1601, std::min(9999, (int)st.wYear + d));
      break;
    case Month:
    case MonthName:
      st.wMonth = (WORD)wrap(st.wMonth + d, 1, 12);
      break;
    case Day:
      st.wDay = (WORD)wrap(st.wDay + d, 1, daysIn(st.wYear, st.wMonth));
      break;
    case Hour12:
    case Hour24:
      // Both hour forms go round the full 24 hours, so a 12-hour field stepped up from 11 in the
      // morning reaches 12 noon.
      st.wHour = (WORD)wrap(st.wHour + d, 0, 23);
      break;
    case Minute:
      st.wMinute = (WORD)wrap(st.wMinute + d, 0, 59);
      break;
    case Second:
      st.wSecond = (WORD)wrap(st.wSecond + d, 0, 59);
      break;
    case AmPm:
      // There are two halves, so either direction is the same switch of 12 hours.
      st.wHour = (WORD)((st.wHour + 12) % 24);
      break;
    default:
      break;
  }
  // A new month or year may be too short for the day: 31 March stepped back one month becomes 28
  // or 29 February.
  st.wDay = (WORD)std::min<int>(st.wDay, daysIn(st.wYear, st.wMonth));
  return st;
}

void moveField(HWND h, Picker* p, int dir) {
  p->typed.clear();
  int n = (int)p->fields.size();
  // Looks for the next editable field in the direction `dir` and stays put when there is none; the
  // ends do not join. Digits typed so far are dropped above, so callers run flushTyped() first to
  // save a partial year.
  for (int i = p->cur + dir; i >= 0 && i < n; i += dir)
    if (editable(p->fields[i])) {
      p->cur = i;
      break;
    }
  InvalidateRect(h, nullptr, FALSE);
}

// Applies what was typed into the current field.
void typeDigit(HWND h, Picker* p, char digit) {
  if (p->cur < 0 || !p->valid) return;
  Field& f = p->fields[p->cur];
  SYSTEMTIME st = p->st;
  p->typed += digit;
  int v = atoi(p->typed.c_str());
  // Each digit takes effect at once. For a month, "1" stores 1 and waits, since 10 would still
  // fit; a following "2" makes 12, while a following "3" would be 13, so it starts afresh and
  // stores 3.
  auto twoDigit = [&](int lo, int hi, WORD& slot) {
    if (v > hi || p->typed.size() > 2) {
      p->typed = std::string(1, digit);
      v = digit - '0';
    }
    // A leading 0 is not stored in a field starting at 1, but it stays in `typed`, so "0" and then
    // "5" gives 5.
    if (v >= lo && v <= hi) slot = (WORD)v;
    // Entry ends after two digits, or when no second digit could fit: a 5 typed for a month is
    // complete, because 50 is above 12.
    if (p->typed.size() >= 2 || v * 10 > hi) p->typed.clear();
  };
  switch (f.kind) {
    case Year:
      if (p->typed.size() >= 4 || (f.len <= 2 && p->typed.size() >= 2)) {
        int y = v;
        // Two digits below 30 mean the 2000s and the others the 1900s: 29 is 2029 and 30 is 1930.
        // flushTyped() uses the same rule.
        if (p->typed.size() <= 2) y += y < 30 ? 2000 : 1900;
        if (y >= 1601) st.wYear = (WORD)y;
        p->typed.clear();
      } else {
        return;  // the year waits for all its digits
      }
      break;
    case Month: {
      WORD m = st.wMonth;
      twoDigit(1, 12, m);
      st.wMonth = m;
      break;
    }
    case Day: {
      WORD d = st.wDay;
      // The upper limit depends on the month and year now set, so 30 cannot be entered in
      // February.
      twoDigit(1, daysIn(st.wYear, st.wMonth), d);
      st.wDay = d;
      break;
    }
    case Hour24: {
      WORD x = st.wHour;
      twoDigit(0, 23, x);
      st.wHour = x;
      break;
    }
    case Hour12: {
      WORD x = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
      twoDigit(1, 12, x);
      // Typing an hour keeps the half of the day: at 14:00 a 3 gives 15, and 12 gives 0 + 12,
      // noon.
      st.wHour = (WORD)((x % 12) + (st.wHour >= 12 ? 12 : 0));
      break;
    }
    case Minute: {
      WORD x = st.wMinute;
      twoDigit(0, 59, x);
      st.wMinute = x;
      break;
    }
    case Second: {
      WORD x = st.wSecond;
      twoDigit(0, 59, x);
      st.wSecond = x;
      break;
    }
    default:
      return;
  }
  // A month or year just typed may be too short for the day held so far.
  st.wDay = (WORD)std::min<int>(st.wDay, daysIn(st.wYear, st.wMonth));
  userSet(h, p, st);
}

// A year typed with fewer digits than it needs is taken on leaving the field.
void flushTyped(HWND h, Picker* p) {
  // Empties `typed` whatever the field is, but acts on years alone: the two-digit fields took each
  // digit as it was typed.
  if (p->cur < 0 || p->typed.empty()) return;
  Field& f = p->fields[p->cur];
  std::string t = p->typed;
  p->typed.clear();
  if (f.kind != Year) return;
  int y = atoi(t.c_str());
  // A lone "5" becomes 2005. Three digits are taken as they stand, and since they are below 1601
  // they are dropped.
  if (t.size() <= 2) y += y < 30 ? 2000 : 1900;
  if (y < 1601) return;
  SYSTEMTIME st = p->st;
  st.wYear = (WORD)y;
  st.wDay = (WORD)std::min<int>(st.wDay, daysIn(st.wYear, st.wMonth));
  userSet(h, p, st);
}

void closeUp(HWND h, Picker* p) {
  if (!p->cal || p->closing) return;
  // `closing` keeps a nested call from running, and the cleared `cal` makes dropProc() treat the
  // window as an ordinary calendar while it is being destroyed, so its loss of focus posts
  // nothing.
  p->closing = true;
  HWND cal = p->cal;
  p->cal = nullptr;
  // Read before the window goes, as afterwards the focus is no longer there to be found.
  bool hadFocus = GetFocus() == cal;
  DestroyWindow(cal);
  if (hadFocus || !GetFocus()) SetFocus(h);
  InvalidateRect(h, nullptr, FALSE);
  p->closing = false;
  // Sent last, when the picker is consistent again; `p` is not used after it, so the parent is
  // free to act on the picker.
  sendPlainNotify(h, DTN_CLOSEUP);
}

LRESULT CALLBACK dropProc(HWND c, UINT m, WPARAM wp, LPARAM lp);
// dropProc() hands on to this what it does not handle itself.
WNDPROC g_calProc = calProc;
// The window property through which dropProc() finds the picker that owns a calendar.
const char* const kPickerProp = "DateTimePickerOfCalendar";
// Posted by the dropped calendar when it loses the focus (lParam: the calendar).
constexpr UINT kCalendarLostFocus = WM_USER + 0x7E00;

void dropDown(HWND h, Picker* p) {
  // With the calendar open, the same button or key closes it again.
  if (p->cal) {
    closeUp(h, p);
    return;
  }
  RECT wr;
  GetWindowRect(h, &wr);
  // Created hidden and at a token size; it has to exist before it can be asked how much room it
  // needs.
  HWND cal =
      CreateWindowEx(0, MONTHCAL_CLASS, nullptr, WS_POPUP | WS_BORDER, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
  if (!cal) return;
  RECT need;
  SendMessage(cal, MCM_GETMINREQRECT, 0, (LPARAM)&need);
  RECT frame = need;
  // The calendar reports its client size, so the border is added to get the window size.
  AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, 0);
  int w = frame.right - frame.left, hh = frame.bottom - frame.top;
  int x = (style(h) & DTS_RIGHTALIGN) ? wr.right - w : wr.left;
  SetWindowPos(cal, HWND_TOP, x, wr.bottom, w, hh, SWP_NOACTIVATE);
  for (int i = 0; i < 6; ++i) SendMessage(cal, MCM_SETCOLOR, i, p->mcColours[i]);
  if (p->mcFont) SendMessage(cal, WM_SETFONT, (WPARAM)p->mcFont, FALSE);
  // The calendar is a fresh window each time, so colours, font, range and date are passed on from
  // the picker at each opening.
  SYSTEMTIME r[2] = {p->minD, p->maxD};
  if (p->rangeFlags) SendMessage(cal, MCM_SETRANGE, p->rangeFlags, (LPARAM)r);
  SendMessage(cal, MCM_SETCURSEL, 0, (LPARAM)&p->st);
  // a pop-up is owned by the top-level window: the calendar tells the picker directly
  SendMessage(cal, CCM_SETNOTIFYWINDOW, (WPARAM)h, 0);
  SetProp(cal, kPickerProp, (HANDLE)h);
  SetWindowLongPtr(cal, GWLP_WNDPROC, (LONG_PTR)dropProc);
  p->cal = cal;
  sendPlainNotify(h, DTN_DROPDOWN);
  // The DTN_DROPDOWN handler may have closed the calendar or destroyed the picker. The order
  // matters: destroying the picker destroys the calendar too, so IsWindow() fails first and `p`,
  // deleted by then, is not read.
  if (!IsWindow(cal) || p->cal != cal) return;
  ShowWindow(cal, SW_SHOWNOACTIVATE);
  SetFocus(cal);
  InvalidateRect(h, nullptr, FALSE);
}

// The dropped calendar closes on Escape, Enter, or when it loses the focus.
LRESULT CALLBACK dropProc(HWND c, UINT m, WPARAM wp, LPARAM lp) {
  HWND h = (HWND)GetProp(c, kPickerProp);
  // The picker was read just above, so the property can be removed in the window's last message.
  if (m == WM_NCDESTROY) RemoveProp(c, kPickerProp);
  Picker* p = h ? dp(h) : nullptr;
  if (p && p->cal == c) {
    // Closes without a final choice, yet does not undo anything: each MCN_SELCHANGE has already
    // put its date into the picker. Enter is left to the calendar, whose MCN_SELECT makes the
    // picker close it.
    if (m == WM_KEYDOWN && (wp == VK_ESCAPE || wp == VK_F4)) {
      closeUp(h, p);
      return 0;
    }
    if (m == WM_KILLFOCUS) {
      LRESULT r = CallWindowProc(g_calProc, c, m, wp, lp);
      // Closing is posted so that the calendar is not destroyed in the middle of its own focus
      // change. The handle goes along so the picker can tell whether the message is about the
      // calendar now open.
      if ((HWND)wp != c) PostMessage(h, kCalendarLostFocus, 0, (LPARAM)c);
      return r;
    }
  }
  return CallWindowProc(g_calProc, c, m, wp, lp);
}

void toggleValid(HWND h, Picker* p) {
  // A change of validity is reported even though the date itself stays the same.
  p->valid = !p->valid;
  InvalidateRect(h, nullptr, FALSE);
  notifyChange(h, p);
}

LRESULT dtOnNcCreate(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Picker* p = new Picker;
  setState(h, p);
  p->st = localNow();
  // the picker always has the sunken frame of an edit
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT dtOnCreate(HWND h, Picker* p) {
  // Also runs when the style changes, because without a format of its own the picker takes its
  // fields from the style.
  refreshFields(h, p);
  return 0;
}

LRESULT dtOnDestroy(Picker* p) {
  if (p->cal) {
    HWND c = p->cal;
    // Cleared first, so that dropProc() ignores what the destruction sends; no DTN_CLOSEUP goes
    // out for a picker that is itself ending.
    p->cal = nullptr;
    DestroyWindow(c);
  }
  return 0;
}

LRESULT dtOnGetText(Picker* p, WPARAM wp, LPARAM lp) {
  std::string s = p->valid ? wholeText(p) : std::string();
  if (!lp || !wp) return 0;
  copyText(s, (char*)lp, (int)wp);
  return (LRESULT)strlen((char*)lp);
}

LRESULT dtOnSetFocus(HWND h, Picker* p) {
  p->focus = true;
  InvalidateRect(h, nullptr, FALSE);
  sendPlainNotify(h, NM_SETFOCUS);
  return 0;
}

LRESULT dtOnKillFocus(HWND h, Picker* p) {
  // A partly typed year is taken before the focus is given up, so the parent hears of the change
  // before NM_KILLFOCUS.
  flushTyped(h, p);
  p->focus = false;
  InvalidateRect(h, nullptr, FALSE);
  sendPlainNotify(h, NM_KILLFOCUS);
  return 0;
}

LRESULT dtOnCalendarLostFocus(HWND h, Picker* p, LPARAM lp) {
  // By the time the message arrives, the calendar may have been closed, replaced or given the
  // focus back; each case is ruled out here.
  if (p->cal && p->cal == (HWND)lp && GetFocus() != p->cal) closeUp(h, p);
  return 0;
}

// A day chosen in the dropped calendar becomes the picker's date; a final
// choice closes the calendar.
LRESULT dtOnNotify(HWND h, Picker* p, LPARAM lp) {
  auto* nm = (NMHDR*)lp;
  // Accepts the open calendar alone. The null test matters because a null sender would otherwise
  // match a closed calendar.
  if (!nm || nm->hwndFrom != p->cal || !p->cal) return 0;
  if (nm->code != MCN_SELCHANGE && nm->code != MCN_SELECT) return 0;
  auto* sc = (NMSELCHANGE*)lp;
  SYSTEMTIME st = p->st;
  // Just the date is taken over; the picker's time of day stays.
  st.wYear = sc->stSelStart.wYear;
  st.wMonth = sc->stSelStart.wMonth;
  st.wDay = sc->stSelStart.wDay;
  // Picking a day also gives a date to a picker that had none. The parent is told in any case,
  // since userSet() would stay silent if the day were the same as the one kept.
  if (!p->valid) {
    p->valid = true;
    p->st = st;
    clampToRange(p);
    notifyChange(h, p);
  } else {
    userSet(h, p, st);
  }
  if (nm->code == MCN_SELECT) closeUp(h, p);
  return 0;
}

// The editable field under the point, or the nearest one before it.
int fieldAt(HWND h, Picker* p, int x) {
  HDC dc = GetDC(h);
  // fieldXs() measures with the font in the DC, so it must be the one used for painting.
  HGDIOBJ old = SelectObject(dc, fontOf(p));
  auto xs = fieldXs(h, p, dc);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  int pick = -1;
  for (size_t i = 0; i < p->fields.size(); ++i) {
    if (!editable(p->fields[i])) continue;
    // The first editable field is the fallback, so a click left of it still lands somewhere. In
    // "yyyy-M-d" a click on the first dash keeps the year, as the month's left edge is not
    // reached. -1 means that nothing can be edited.
    if (pick < 0 || x >= xs[i]) pick = (int)i;
    if (x < xs[i + 1]) break;
  }
  return pick;
}

// The button steps the field (spin) or drops the calendar down; the check
// box toggles the value; elsewhere the press picks a field.
LRESULT dtOnLButtonDown(HWND h, Picker* p, LPARAM lp) {
  if (GetFocus() != h) SetFocus(h);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  RECT b = buttonRect(h);
  if (PtInRect(&b, pt)) {
    if (usesSpin(h)) {
      int dir = pt.y < (b.top + b.bottom) / 2 ? 1 : -1;
      p->spinPressed = dir;
      if (p->cur >= 0 && p->valid) userSet(h, p, stepField(p->st, p->fields[p->cur].kind, dir));
      InvalidateRect(h, nullptr, FALSE);
      // The capture brings the button's release here even if the mouse has left the control.
      SetCapture(h);
    } else {
      // With the calendar open, taking the focus above has just posted kCalendarLostFocus. The
      // call here closes the calendar first, and the posted message then finds none open, so the
      // press does not reopen it.
      dropDown(h, p);
    }
    return 0;
  }
  if ((style(h) & DTS_SHOWNONE) && pt.x < checkWidth(h)) {
    p->checkFocus = true;
    toggleValid(h, p);
    return 0;
  }
  p->checkFocus = false;
  // The typed digits belong to the old field, so they are taken before `cur` moves.
  flushTyped(h, p);
  int pick = fieldAt(h, p, pt.x);
  if (pick >= 0) p->cur = pick;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT dtOnLButtonUp(HWND h, Picker* p) {
  if (p->spinPressed) {
    p->spinPressed = 0;
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
  }
  return 0;
}

LRESULT dtOnSysKeyDown(HWND h, Picker* p, UINT msg, WPARAM wp, LPARAM lp) {
  // Alt+Down arrives as a system key; it opens the calendar just as F4 does.
  if (wp == VK_DOWN && !usesSpin(h)) {
    dropDown(h, p);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// Home and End go to the first and the last editable field.
void endField(HWND h, Picker* p, bool first) {
  flushTyped(h, p);
  int n = (int)p->fields.size();
  for (int k = 0; k < n; ++k) {
    // Walks from the chosen end and stops at the first editable field, passing over literals and
    // weekdays.
    int i = first ? k : n - 1 - k;
    if (editable(p->fields[i])) {
      p->cur = i;
      break;
    }
  }
  InvalidateRect(h, nullptr, FALSE);
}

LRESULT dtOnKeyDown(HWND h, Picker* p, WPARAM wp) {
  switch (wp) {
    case VK_LEFT:
      flushTyped(h, p);
      if (!p->checkFocus) moveField(h, p, -1);
      break;
    case VK_RIGHT:
      flushTyped(h, p);
      // From the check box, Right returns to the field that was current before instead of moving
      // on.
      if (p->checkFocus) p->checkFocus = false;
      else moveField(h, p, 1);
      InvalidateRect(h, nullptr, FALSE);
      break;
    case VK_TAB:
      flushTyped(h, p);
      moveField(h, p, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      break;
    case VK_HOME:
    case VK_END:
      endField(h, p, wp == VK_HOME);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      // Stepping drops half-typed digits; the step starts from the stored value.
      p->typed.clear();
      if (p->cur >= 0 && p->valid && !p->checkFocus) {
        int d = (wp == VK_UP || wp == VK_PRIOR) ? 1 : -1;
        userSet(h, p, stepField(p->st, p->fields[p->cur].kind, d));
      }
      break;
    case VK_SPACE:
      if ((style(h) & DTS_SHOWNONE) && p->checkFocus) toggleValid(h, p);
      break;
    case VK_F4:
      if (!usesSpin(h)) dropDown(h, p);
      break;
  }
  return 0;
}

LRESULT dtOnChar(HWND h, Picker* p, WPARAM wp) {
  char ch = (char)wp;
  if (ch >= '0' && ch <= '9') {
    typeDigit(h, p, ch);
    return 0;
  }
  if (p->cur >= 0 && p->fields[p->cur].kind == AmPm && (ch == 'a' || ch == 'A' || ch == 'p' || ch == 'P')) {
    bool pm = ch == 'p' || ch == 'P';
    // Switches halves when the typed letter asks for the other one; the same letter again changes
    // nothing.
    if ((p->st.wHour >= 12) != pm) userSet(h, p, stepField(p->st, AmPm, 1));
    return 0;
  }
  // a separator typed moves on to the next field
  if (ch != '\t' && ch != ' ' && ispunct((unsigned char)ch)) {
    // Must come first, because moveField() throws the typed digits away.
    flushTyped(h, p);
    moveField(h, p, 1);
  }
  return 0;
}

LRESULT dtOnGetSystemTime(Picker* p, LPARAM lp) {
  if (!lp) return GDT_ERROR;
  // The caller's record is left untouched when there is no date.
  if (!p->valid) return GDT_NONE;
  *(SYSTEMTIME*)lp = p->st;
  return GDT_VALID;
}

LRESULT dtOnSetSystemTime(HWND h, Picker* p, WPARAM wp, const SYSTEMTIME* st) {
  if (wp == GDT_NONE) {
    // Without the check box the user would have no way to show or clear "no date", so the request
    // is refused.
    if (!(style(h) & DTS_SHOWNONE)) return FALSE;
    p->valid = false;
    InvalidateRect(h, nullptr, FALSE);
    return TRUE;
  }
  if (wp != GDT_VALID || !st || !validDate(*st) || !validTime(*st)) return FALSE;
  p->st = *st;
  p->st.wMilliseconds = 0;
  p->valid = true;
  p->typed.clear();
  // A valid value outside the range is accepted and moved to the nearest limit. The parent gets no
  // notification, and an open calendar is brought to the same date.
  clampToRange(p);
  if (p->cal) SendMessage(p->cal, MCM_SETCURSEL, 0, (LPARAM)&p->st);
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT dtOnSetRange(HWND h, Picker* p, WPARAM wp, const SYSTEMTIME* r) {
  // No limits together with no flags clears the range. In that case both tests below are skipped,
  // so a null `r` is not read.
  if (!r && wp) return FALSE;
  if ((wp & GDTR_MIN) && !validDate(r[0])) return FALSE;
  if ((wp & GDTR_MAX) && !validDate(r[1])) return FALSE;
  // Reached once the limits in use have been checked, so a refused call leaves the old range
  // whole.
  p->rangeFlags = (DWORD)wp & (GDTR_MIN | GDTR_MAX);
  if (wp & GDTR_MIN) p->minD = r[0];
  if (wp & GDTR_MAX) p->maxD = r[1];
  clampToRange(p);
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT dtOnSetFormat(HWND h, Picker* p, LPARAM lp) {
  // A null pointer brings back the format that follows from the style.
  p->format = lp ? (const char*)lp : "";
  refreshFields(h, p);
  return TRUE;
}

LRESULT dtOnSetMcColor(Picker* p, WPARAM wp, LPARAM lp) {
  if (wp > MCSC_TRAILINGTEXT) return (LRESULT)CLR_INVALID;
  COLORREF old = p->mcColours[wp];
  p->mcColours[wp] = (COLORREF)lp;
  // The colour is kept for the next opening and also passed to a calendar that is open now; the
  // font below works the same way.
  if (p->cal) SendMessage(p->cal, MCM_SETCOLOR, wp, lp);
  return (LRESULT)old;
}

LRESULT dtOnSetMcFont(Picker* p, WPARAM wp, LPARAM lp) {
  p->mcFont = (HFONT)wp;
  if (p->cal) SendMessage(p->cal, WM_SETFONT, wp, lp);
  return 0;
}

LRESULT CALLBACK dtProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Picker* p = dp(h);
  switch (msg) {
    case WM_NCCREATE:
      return dtOnNcCreate(h, msg, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, p, msg, wp, lp);
  }
  // No state yet, or no longer: the picker has it from WM_NCCREATE to WM_NCDESTROY.
  if (!p) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
    case WM_STYLECHANGED:
      return dtOnCreate(h, p);
    case WM_DESTROY:
      return dtOnDestroy(p);
    case WM_GETDLGCODE:
      // The picker needs arrow keys and typed characters, which a dialog would otherwise use for
      // moving about.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, msg, wp, dtPaint);
    case WM_SETFONT:
      return onSetFont(h, p, wp);
    case WM_GETFONT:
      return (LRESULT)p->font;
    case WM_ENABLE:
      return onEnableRepaint(h);
    case WM_GETTEXTLENGTH:
      // Must agree with dtOnGetText(): a picker without a date has an empty text.
      return p->valid ? (LRESULT)wholeText(p).size() : 0;
    case WM_GETTEXT:
      return dtOnGetText(p, wp, lp);
    case WM_SETFOCUS:
      return dtOnSetFocus(h, p);
    case WM_KILLFOCUS:
      return dtOnKillFocus(h, p);
    case kCalendarLostFocus:
      return dtOnCalendarLostFocus(h, p, lp);
    case WM_NOTIFY:
      return dtOnNotify(h, p, lp);
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives under this
    // message; without it every other fast click on the spin buttons would be lost.
    case WM_LBUTTONDBLCLK:
      return dtOnLButtonDown(h, p, lp);
    case WM_LBUTTONUP:
      return dtOnLButtonUp(h, p);
    case WM_SYSKEYDOWN:
      return dtOnSysKeyDown(h, p, msg, wp, lp);
    case WM_KEYDOWN:
      return dtOnKeyDown(h, p, wp);
    case WM_CHAR:
      return dtOnChar(h, p, wp);
    case DTM_GETSYSTEMTIME:
      return dtOnGetSystemTime(p, lp);
    case DTM_SETSYSTEMTIME:
      return dtOnSetSystemTime(h, p, wp, (const SYSTEMTIME*)lp);
    case DTM_GETRANGE:
      return rangeOut(p, (SYSTEMTIME*)lp);
    case DTM_SETRANGE:
      return dtOnSetRange(h, p, wp, (const SYSTEMTIME*)lp);
    case DTM_SETFORMATA:
      return dtOnSetFormat(h, p, lp);
    case DTM_SETMCCOLOR:
      return dtOnSetMcColor(p, wp, lp);
    case DTM_GETMCCOLOR:
      return wp > MCSC_TRAILINGTEXT ? (LRESULT)CLR_INVALID : (LRESULT)p->mcColours[wp];
    case DTM_GETMONTHCAL:
      return (LRESULT)p->cal;
    case DTM_SETMCFONT:
      return dtOnSetMcFont(p, wp, lp);
    case DTM_GETMCFONT:
      return (LRESULT)p->mcFont;
  }
  return DefWindowProc(h, msg, wp, lp);
}
}  // namespace

void registerDateTime() {
  // The picker creates its drop-down from this class, so both are registered together. Both
  // repaint fully on a size change because their layout depends on the window's size.
  registerControlClass(MONTHCAL_CLASS, calProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
  registerControlClass(DATETIMEPICK_CLASS, dtProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}
}  // namespace ctl
