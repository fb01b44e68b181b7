// The date-time picker and the month calendar: formats, values and ranges,
// field-by-field editing from the keyboard, the drop-down calendar, and the
// notifications each sends in order.
#include "platform/base/tests/suite_paths.h"
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

// Drives a date-time picker and a month calendar with simulated clicks and keys, then compares the
// text shown, the value read back and the notifications sent. Each fixture builds on NotifyTest
// and empties the log once its control is set up, so a test sees what its own input caused. The
// picker fixture also turns each DTN_DATETIMECHANGE into a string, which lets a test check the
// values reported as well as their order. Dates go in through a builder that neither validates nor
// fills in the weekday, and come out as year-month-day text, so the weekday and time never disturb
// a comparison.
SYSTEMTIME day(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  SYSTEMTIME st{};
  st.wYear = (WORD)y;
  st.wMonth = (WORD)m;
  st.wDay = (WORD)d;
  st.wHour = (WORD)hh;
  st.wMinute = (WORD)mm;
  st.wSecond = (WORD)ss;
  return st;
}
std::string ymd(const SYSTEMTIME& st) {
  char b[32];
  snprintf(b, sizeof b, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return b;
}

// A client point of the calendar that hits `st`.
bool pointOf(HWND cal, const SYSTEMTIME& st, POINT* out) {
  RECT rc;
  GetClientRect(cal, &rc);
  // Probes the client area row by row in 4-pixel steps and takes the first hit. The whole
  // MCHT_CALENDARDATE mask is compared because the value has several bits, some shared with other
  // parts of the calendar. Trailing days of the next month carry these bits too and so can be
  // found. The point returned lies 2 pixels further in, off the edge where the cell was first met.
  for (int y = 0; y < rc.bottom; y += 4)
    for (int x = 0; x < rc.right; x += 4) {
      MCHITTESTINFO hi{sizeof hi, {x, y}};
      if ((MonthCal_HitTest(cal, &hi) & MCHT_CALENDARDATE) == (UINT)MCHT_CALENDARDATE && ymd(hi.st) == ymd(st)) {
        *out = POINT{x + 2, y + 2};
        return true;
      }
    }
  return false;
}

class DateTimeTest : public NotifyTest {
 protected:
  // A function-local static, because the handler set in SetUp captures nothing and has to reach
  // the list without the fixture. It outlives each test, so SetUp must empty it.
  static std::vector<std::string>& changes() {
    static std::vector<std::string> v;
    return v;
  }
  void SetUp() override {
    NotifyTest::SetUp();
    changes().clear();
    // every DTN_DATETIMECHANGE as "date time" or "none"
    answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
      // The code is tested first, since lp points to an NMDATETIMECHANGE only for this
      // notification.
      if (m == WM_NOTIFY && ((NMHDR*)lp)->code == DTN_DATETIMECHANGE) {
        auto* nm = (NMDATETIMECHANGE*)lp;
        char b[48];
        snprintf(b, sizeof b, "%s %02d:%02d:%02d", ymd(nm->st).c_str(), nm->st.wHour, nm->st.wMinute, nm->st.wSecond);
        changes().push_back(nm->dwFlags == GDT_NONE ? std::string("none") : std::string(b));
      }
      return false;
    };
  }
  // Sets the format before the value and clears the log last, so notifications from the setup
  // don't count. The default time, 09:05:07, has single-digit parts, which shows whether a format
  // pads with zeros. Every picker made here has the same id and place, so a test that needs a
  // second one destroys the first or makes the other itself.
  HWND picker(DWORD style, const char* format = nullptr, SYSTEMTIME st = day(2026, 1, 31, 9, 5, 7)) {
    HWND h = make(DATETIMEPICK_CLASS, style, 600, 10, 10, 180, 24);
    if (format) DateTime_SetFormat(h, format);
    DateTime_SetSystemtime(h, GDT_VALID, &st);
    log().clear();
    return h;
  }
  static SYSTEMTIME value(HWND h) {
    SYSTEMTIME st{};
    EXPECT_EQ(DateTime_GetSystemtime(h, &st), GDT_VALID);
    return st;
  }
};

TEST_F(DateTimeTest, FormatsFromTheStyleAndFromFormatStrings) {
  // A null format leaves the one the style gives. The rows cover padded and unpadded fields,
  // quoted literals, a doubled quote standing for one quote, and fields that follow each other
  // with no separator.
  struct Case {
    DWORD style;
    const char* format;
    const char* text;
  } cases[] = {
      {DTS_SHORTDATEFORMAT, nullptr, "2026-1-31"},
      {DTS_LONGDATEFORMAT, nullptr, "2026年1月31日"},
      {DTS_TIMEFORMAT, nullptr, "9:05:07"},
      {0, "yyyy-MM-dd", "2026-01-31"},
      {0, "HH:mm:ss", "09:05:07"},
      {0, "yy/M/d hh:mm tt", "26/1/31 09:05 上午"},
      {0, "'交割日' dddd", "交割日 星期六"},
      {0, "'It''s' d MMM", "It's 31 一月"},
      {0, "yyyyMMdd", "20260131"},
  };
  for (auto& c : cases) {
    HWND h = picker(c.style, c.format);
    EXPECT_EQ(Text(h), c.text) << c.text;
    DestroyWindow(h);
  }
  // back to the style's format
  HWND h = picker(DTS_LONGDATEFORMAT, "yyyy");
  EXPECT_EQ(Text(h), "2026");
  DateTime_SetFormat(h, nullptr);
  EXPECT_EQ(Text(h), "2026年1月31日");
}

TEST_F(DateTimeTest, ValuesRangesAndTheNoneState) {
  HWND h = picker(0, "yyyy-MM-dd HH:mm:ss");
  // The builder passes 30 February through unchecked, so the refusal has to come from the control,
  // and the value read below must still be 31 January.
  SYSTEMTIME bad = day(2026, 2, 30);
  EXPECT_FALSE(DateTime_SetSystemtime(h, GDT_VALID, &bad));
  EXPECT_FALSE(DateTime_SetSystemtime(h, GDT_NONE, nullptr));  // needs DTS_SHOWNONE
  SYSTEMTIME st = value(h);
  EXPECT_EQ(ymd(st), "2026-01-31");
  // The value was set with a weekday of 0, so the 6 for Saturday is worked out by the control.
  EXPECT_EQ(st.wDayOfWeek, 6);
  // The upper limit carries 23:59:59 so that all of 30 June lies within the range.
  SYSTEMTIME range[2] = {day(2025, 6, 1), day(2026, 6, 30, 23, 59, 59)};
  EXPECT_TRUE(DateTime_SetRange(h, GDTR_MIN | GDTR_MAX, range));
  SYSTEMTIME got[2];
  EXPECT_EQ(DateTime_GetRange(h, got), (DWORD)(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(ymd(got[0]), "2025-06-01");
  SYSTEMTIME late = day(2027, 1, 1);
  DateTime_SetSystemtime(h, GDT_VALID, &late);
  EXPECT_EQ(ymd(value(h)), "2026-06-30");  // kept inside
  EXPECT_TRUE(changes().empty());          // setting by message tells nobody
  DestroyWindow(h);
  HWND n = picker(DTS_SHOWNONE, "yyyy-MM-dd");
  EXPECT_TRUE(DateTime_SetSystemtime(n, GDT_NONE, nullptr));
  SYSTEMTIME out;
  EXPECT_EQ(DateTime_GetSystemtime(n, &out), GDT_NONE);
  // the check box gives the value back, and is told
  Click(n, 8, 12);
  EXPECT_EQ(DateTime_GetSystemtime(n, &out), GDT_VALID);
  // A click elsewhere keeps the two clicks on the check box from pairing up as a double click.
  Click(parent, 400, 300);
  Click(n, 8, 12);
  // One change for switching the value on and one for switching it off; setting GDT_NONE by
  // message added none.
  EXPECT_EQ(changes().size(), 2u);
  EXPECT_EQ(changes().back(), "none");
}

TEST_F(DateTimeTest, FieldByFieldEditingWithArrowsDigitsAndTab) {
  HWND h = picker(0, "yyyy-MM-dd");
  SetFocus(h);
  // The steps build on each other: the value and the current field carry over from one row to the
  // next. Editing starts in the year, so the first VK_RIGHT reaches the month.
  struct Step {
    std::vector<UINT> keys;
    const char* typed;
    const char* text;
  } steps[] = {
      {{VK_RIGHT, VK_UP}, "", "2026-02-28"},  // the day follows the shorter month
      {{VK_DOWN, VK_DOWN, VK_DOWN}, "", "2026-11-28"},
      {{VK_UP, VK_UP}, "", "2026-01-28"},  // wraps round within the field
      {{VK_TAB}, "15", "2026-01-15"},      // two digits fill the day
      {{}, "3", "2026-01-03"},             // and a new digit starts over
      {{VK_HOME}, "2024", "2024-01-03"},   // the year waits for its four digits
      {{VK_END, VK_LEFT}, "09", "2024-09-03"},
      {{}, "-", "2024-09-03"},  // a separator moves on
      {{}, "7", "2024-09-07"},
  };
  for (auto& s : steps) {
    for (UINT k : s.keys) Key(k);
    Type(s.typed);
    EXPECT_EQ(Text(h), s.text) << s.text;
  }
  // One entry per change of value, not per key. Typing "15" reports day 1 and then day 15, while
  // "2024" reports once, at its fourth digit. The 0 of "09" and the separator report nothing.
  EXPECT_EQ(changes(), (std::vector<std::string>{"2026-02-28 09:05:07", "2026-01-28 09:05:07", "2026-12-28 09:05:07",
                                                 "2026-11-28 09:05:07", "2026-12-28 09:05:07", "2026-01-28 09:05:07",
                                                 "2026-01-01 09:05:07", "2026-01-15 09:05:07", "2026-01-03 09:05:07",
                                                 "2024-01-03 09:05:07", "2024-09-03 09:05:07", "2024-09-07 09:05:07"}));
  // Shift+Tab goes back; the range stops the arrows
  SYSTEMTIME range[2] = {day(2024, 9, 1), day(2024, 9, 10)};
  DateTime_SetRange(h, GDTR_MIN | GDTR_MAX, range);
  changes().clear();
  // From the day back to the month. Up would give 7 October, which is later than the maximum, so
  // the value lands on the maximum itself, 10 September, and that counts as one change.
  Key(VK_TAB, {VK_SHIFT});
  Key(VK_UP);  // October is past the end
  EXPECT_EQ(Text(h), "2024-09-10");
  EXPECT_EQ(changes().size(), 1u);
}

TEST_F(DateTimeTest, TimeFieldsAndTheUpDownButtons) {
  HWND h = picker(DTS_TIMEFORMAT);
  SetFocus(h);
  Key(VK_DOWN);  // hours: 9 -> 8
  Key(VK_RIGHT);
  Type("59");
  EXPECT_EQ(Text(h), "8:59:07");
  RECT rc;
  GetClientRect(h, &rc);
  // The minutes are current after the typing. They wrap from 59 to 0 without carrying into the
  // hour, and the lower button below takes them back from 0 to 59.
  Click(h, rc.right - 4, 3);  // the upper spin button steps the current field
  EXPECT_EQ(Text(h), "8:00:07");
  Click(parent, 400, 300);
  Click(h, rc.right - 4, rc.bottom - 3);
  EXPECT_EQ(Text(h), "8:59:07");
  EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);  // no drop-down with the spin
  EXPECT_EQ(changes().back(), "2026-01-31 08:59:07");
}

TEST_F(DateTimeTest, DropDownCalendarPicksADate) {
  HWND h = picker(0, "yyyy-MM-dd");
  // Set while no calendar exists yet: the picker has to keep the colour and hand it to the
  // calendar it creates on dropping down.
  DateTime_SetMonthCalColor(h, MCSC_TITLEBK, RGB(0, 0, 128));
  RECT rc;
  GetClientRect(h, &rc);
  Click(h, rc.right - 4, rc.bottom / 2);
  EXPECT_EQ(notes(), (std::vector<UINT>{DTN_DROPDOWN}));
  HWND cal = DateTime_GetMonthCal(h);
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(MonthCal_GetColor(cal, MCSC_TITLEBK), RGB(0, 0, 128));
  SYSTEMTIME sel;
  MonthCal_GetCurSel(cal, &sel);
  EXPECT_EQ(ymd(sel), "2026-01-31");
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetWindowRect(cal, &cr);
  EXPECT_EQ(cr.top, wr.bottom);
  EXPECT_TRUE(SaveWindowPNG(cal, (suitepaths::BinaryDir() + "/monthcal.png").c_str()));
  POINT p;
  ASSERT_TRUE(pointOf(cal, day(2026, 1, 14), &p));
  log().clear();
  Click(cal, p.x, p.y);
  // The change is reported before the close-up, and by then the calendar window is gone. The log
  // was cleared after the drop-down, so DTN_DROPDOWN is not in the list.
  EXPECT_EQ(notes(), (std::vector<UINT>{DTN_DATETIMECHANGE, DTN_CLOSEUP}));
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);
  EXPECT_EQ(Text(h), "2026-01-14");
  EXPECT_EQ(changes(), (std::vector<std::string>{"2026-01-14 09:05:07"}));  // the time stays
  // Escape closes it with the value as it was; so does F4 to open
  SetFocus(h);
  log().clear();
  Key(VK_F4);
  cal = DateTime_GetMonthCal(h);
  ASSERT_NE(cal, nullptr);
  // The focus moves into the calendar while it is open and returns to the picker when Escape
  // closes it. No DTN_DATETIMECHANGE comes between the two notifications.
  EXPECT_EQ(GetFocus(), cal);
  Key(VK_ESCAPE);
  EXPECT_EQ(notes(), (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}));
  EXPECT_EQ(GetFocus(), h);
  EXPECT_EQ(Text(h), "2026-01-14");
}

TEST_F(DateTimeTest, RightAlignedCalendarEndsAtTheRightEdge) {
  HWND h = picker(DTS_RIGHTALIGN, "yyyy-MM-dd");
  SetFocus(h);
  Key(VK_DOWN, {VK_MENU});  // Alt+Down drops it too
  HWND cal = DateTime_GetMonthCal(h);
  ASSERT_NE(cal, nullptr);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetWindowRect(cal, &cr);
  EXPECT_EQ(cr.right, wr.right);
  // the focus moving away closes it
  HWND other = make(WC_EDIT, WS_BORDER, 602, 10, 200, 100, 22);
  SetFocus(other);
  // Messages are run before the check, so a close that is queued rather than immediate is seen as
  // well.
  Pump();
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_EQ(notes().back(), (UINT)DTN_CLOSEUP);
}

// Checks that the picture can be written, not what it shows. The second picker gets its own id and
// sits lower, so both are visible in the parent.
TEST_F(DateTimeTest, PictureOfAPicker) {
  HWND a = picker(DTS_SHOWNONE, "yyyy-MM-dd");
  HWND b = make(DATETIMEPICK_CLASS, DTS_TIMEFORMAT, 601, 10, 40, 180, 24);
  SYSTEMTIME t = day(2026, 1, 31, 14, 30, 0);
  DateTime_SetSystemtime(b, GDT_VALID, &t);
  SetFocus(a);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_TRUE(SaveWindowPNG(parent, (suitepaths::BinaryDir() + "/datetime.png").c_str()));
}

class MonthCalTest : public NotifyTest {
 protected:
  HWND cal = nullptr;
  void SetUp() override {
    NotifyTest::SetUp();
    cal = make(MONTHCAL_CLASS, 0, 700, 10, 10, 10, 10);
    RECT r;
    // The calendar is created at a token size and then grown to the size it asks for, as the tests
    // look for dates and buttons by probing its client area.
    ASSERT_TRUE(MonthCal_GetMinReqRect(cal, &r));
    SetWindowPos(cal, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER);
    SYSTEMTIME st = day(2026, 1, 31);
    ASSERT_TRUE(MonthCal_SetCurSel(cal, &st));
    Pump();
    log().clear();
  }
  std::string sel() {
    SYSTEMTIME st;
    MonthCal_GetCurSel(cal, &st);
    return ymd(st);
  }
};

TEST_F(MonthCalTest, SelectionByClickArrowsAndKeys) {
  POINT p;
  ASSERT_TRUE(pointOf(cal, day(2026, 1, 5), &p));
  Click(cal, p.x, p.y);
  EXPECT_EQ(notes(), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
  EXPECT_EQ(sel(), "2026-01-05");
  // a trailing day of the next month is taken too, and shows that month
  ASSERT_TRUE(pointOf(cal, day(2026, 2, 3), &p));
  MCHITTESTINFO hi{sizeof hi, p};
  EXPECT_EQ(MonthCal_HitTest(cal, &hi), (DWORD)MCHT_CALENDARDATENEXT);
  RECT rc;
  GetClientRect(cal, &rc);
  MCHITTESTINFO nx{sizeof nx, {rc.right - 10, 12}};
  EXPECT_EQ(MonthCal_HitTest(cal, &nx), (DWORD)MCHT_TITLEBTNNEXT);
  log().clear();
  Click(parent, 400, 300);
  // The trailing day was hit-tested but not clicked, so the selection moves from 5 January to 5
  // February. The title button sends MCN_SELCHANGE without the MCN_SELECT that a click on a date
  // adds.
  Click(cal, rc.right - 10, 12);  // the next month: same day where it exists
  EXPECT_EQ(notes(), (std::vector<UINT>{MCN_SELCHANGE}));
  EXPECT_EQ(sel(), "2026-02-05");
  SetFocus(cal);
  struct Step {
    UINT vk;
    const char* sel;
  } steps[] = {{VK_RIGHT, "2026-02-06"}, {VK_DOWN, "2026-02-13"}, {VK_NEXT, "2026-03-13"}, {VK_END, "2026-03-31"},
               {VK_PRIOR, "2026-02-28"}, {VK_HOME, "2026-02-01"}, {VK_LEFT, "2026-01-31"}};
  // Each key starts from the selection the one before left. VK_PRIOR from 31 March gives 28
  // February, the last day that month has, and VK_LEFT from 1 February crosses into January.
  for (auto& s : steps) {
    Key(s.vk);
    EXPECT_EQ(sel(), s.sel) << s.vk;
  }
}

TEST_F(MonthCalTest, RangeTodayAndColours) {
  SYSTEMTIME r[2] = {day(2026, 1, 10), day(2026, 1, 20)};
  EXPECT_TRUE(MonthCal_SetRange(cal, GDTR_MIN | GDTR_MAX, r));
  EXPECT_EQ(sel(), "2026-01-20");  // pulled inside
  SYSTEMTIME out = day(2026, 1, 25);
  // A date outside the range is refused here, whereas the picker moves such a date to its limit.
  EXPECT_FALSE(MonthCal_SetCurSel(cal, &out));
  SetFocus(cal);
  log().clear();
  // The selection already stands on the maximum, so the key changes nothing and nothing is sent.
  Key(VK_RIGHT);
  EXPECT_EQ(sel(), "2026-01-20");
  EXPECT_TRUE(notes().empty());
  SYSTEMTIME t = day(2026, 1, 15), back{};
  MonthCal_SetToday(cal, &t);
  MonthCal_GetToday(cal, &back);
  EXPECT_EQ(ymd(back), "2026-01-15");
  // Setting a colour returns the one before it, here the default window colour.
  EXPECT_EQ(MonthCal_SetColor(cal, MCSC_BACKGROUND, RGB(1, 2, 3)), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(MonthCal_GetColor(cal, MCSC_BACKGROUND), RGB(1, 2, 3));
  // Forces the pending repaint, so that the pixel read below already has the new background.
  UpdateWindow(cal);
  RECT rc;
  GetClientRect(cal, &rc);
  EXPECT_EQ(WindowPixel(cal, 1, rc.bottom - 2), RGB(1, 2, 3));
}

}  // namespace
