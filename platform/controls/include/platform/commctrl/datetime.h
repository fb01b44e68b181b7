/*
 * Lets a program drive two related controls through macros that wrap SendMessage, with pointers
 * travelling in lParam and most answers converted by ccResult. Colours, fonts and the calendar
 * window of a picker are reached through the picker's own DTM messages. Dates cross the interface
 * as SYSTEMTIME, and a range is an array of two of them with GDTR flags saying which ends count.
 * Changes come back to the parent as notifications whose structures begin with an NMHDR.
 */
#pragma once
// The date-time picker "SysDateTimePick32" and the month calendar
// "SysMonthCal32": styles, messages, notifications and helpers.
#include "platform/commctrl/common.h"
#include "platform/winbase.h"

#define DATETIMEPICK_CLASSA "SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSA
#define MONTHCAL_CLASSA "SysMonthCal32"
#define MONTHCAL_CLASS MONTHCAL_CLASSA

// ---- month calendar ----
#define MCS_DAYSTATE 0x0001
#define MCS_MULTISELECT 0x0002
#define MCS_WEEKNUMBERS 0x0004
#define MCS_NOTODAYCIRCLE 0x0008
#define MCS_NOTODAY 0x0010

// The same base as DTM_FIRST, so numbers overlap: 0x1001 is MCM_GETCURSEL to a calendar and
// DTM_GETSYSTEMTIME to a picker. The window's class decides the meaning, so a message sent to the
// wrong handle is taken for another one.
#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_GETMAXSELCOUNT (MCM_FIRST + 3)
#define MCM_SETMAXSELCOUNT (MCM_FIRST + 4)
#define MCM_GETSELRANGE (MCM_FIRST + 5)
#define MCM_SETSELRANGE (MCM_FIRST + 6)
#define MCM_GETMONTHRANGE (MCM_FIRST + 7)
#define MCM_SETDAYSTATE (MCM_FIRST + 8)
#define MCM_GETMINREQRECT (MCM_FIRST + 9)
#define MCM_SETCOLOR (MCM_FIRST + 10)
#define MCM_GETCOLOR (MCM_FIRST + 11)
#define MCM_SETTODAY (MCM_FIRST + 12)
#define MCM_GETTODAY (MCM_FIRST + 13)
#define MCM_HITTEST (MCM_FIRST + 14)
#define MCM_SETFIRSTDAYOFWEEK (MCM_FIRST + 15)
#define MCM_GETFIRSTDAYOFWEEK (MCM_FIRST + 16)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)
#define MCM_GETMONTHDELTA (MCM_FIRST + 19)
#define MCM_SETMONTHDELTA (MCM_FIRST + 20)
#define MCM_GETMAXTODAYWIDTH (MCM_FIRST + 21)

#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

#define GMR_VISIBLE 0
#define GMR_DAYSTATE 1

// A hit code has three layers: the area in bits 16 and 17, a part number in the low word, and next
// or previous flags in the top byte. The area is a number, since TODAYLINK (3) equals TITLE |
// CALENDAR, so mask it out and compare rather than test single bits.
#define MCHT_TITLE 0x00010000
#define MCHT_CALENDAR 0x00020000
#define MCHT_TODAYLINK 0x00030000
#define MCHT_NEXT 0x01000000
#define MCHT_PREV 0x02000000
#define MCHT_NOWHERE 0x00000000
#define MCHT_TITLEBK (MCHT_TITLE)
#define MCHT_TITLEMONTH (MCHT_TITLE | 0x0001)
#define MCHT_TITLEYEAR (MCHT_TITLE | 0x0002)
#define MCHT_TITLEBTNNEXT (MCHT_TITLE | MCHT_NEXT | 0x0003)
#define MCHT_TITLEBTNPREV (MCHT_TITLE | MCHT_PREV | 0x0003)
#define MCHT_CALENDARBK (MCHT_CALENDAR)
#define MCHT_CALENDARDATE (MCHT_CALENDAR | 0x0001)
// Works out to 0x01020001: a date in the calendar area that belongs to the following month.
#define MCHT_CALENDARDATENEXT (MCHT_CALENDARDATE | MCHT_NEXT)
#define MCHT_CALENDARDATEPREV (MCHT_CALENDARDATE | MCHT_PREV)
#define MCHT_CALENDARDAY (MCHT_CALENDAR | 0x0002)
#define MCHT_CALENDARWEEKNUM (MCHT_CALENDAR | 0x0003)

// The caller sets cbSize and pt before sending MCM_HITTEST; uHit and, when a date is hit, st carry
// the answer.
typedef struct {
  UINT cbSize;
  POINT pt;
  UINT uHit;
  SYSTEMTIME st;
} MCHITTESTINFO, *PMCHITTESTINFO;

// One month as a bit mask, with bit 0 for day 1; a set bit shows that day in bold. Day 15 is 1 <<
// 14, or 0x4000.
typedef DWORD MONTHDAYSTATE, *LPMONTHDAYSTATE;

typedef struct tagNMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE;
// MCN_SELECT carries the same layout as MCN_SELCHANGE, so one handler can read either through the
// same type.
typedef NMSELCHANGE NMSELECT, *LPNMSELECT;

// The parent answers with cDayState masks, the first for the month of stStart. If it points
// prgDayState at an array of its own, that array must outlive the handler, because the control
// reads it after the handler returns.
typedef struct tagNMDAYSTATE {
  NMHDR nmhdr;
  SYSTEMTIME stStart;
  int cDayState;
  LPMONTHDAYSTATE prgDayState;
} NMDAYSTATE, *LPNMDAYSTATE;

#define MCN_SELCHANGE (MCN_FIRST - 3)
#define MCN_GETDAYSTATE (MCN_FIRST - 1)
#define MCN_SELECT (MCN_FIRST)

#define MonthCal_GetCurSel(hmc, pst) ccResult<BOOL>(SendMessage(hmc, MCM_GETCURSEL, 0, (LPARAM)(pst)))
#define MonthCal_SetCurSel(hmc, pst) ccResult<BOOL>(SendMessage(hmc, MCM_SETCURSEL, 0, (LPARAM)(pst)))
#define MonthCal_GetMinReqRect(hmc, prc) ccResult<BOOL>(SendMessage(hmc, MCM_GETMINREQRECT, 0, (LPARAM)(prc)))
#define MonthCal_SetColor(hmc, iColor, clr) ccResult<COLORREF>(SendMessage(hmc, MCM_SETCOLOR, iColor, clr))
#define MonthCal_GetColor(hmc, iColor) ccResult<COLORREF>(SendMessage(hmc, MCM_GETCOLOR, iColor, 0))
#define MonthCal_SetToday(hmc, pst) ccResult<BOOL>(SendMessage(hmc, MCM_SETTODAY, 0, (LPARAM)(pst)))
#define MonthCal_GetToday(hmc, pst) ccResult<BOOL>(SendMessage(hmc, MCM_GETTODAY, 0, (LPARAM)(pst)))
#define MonthCal_HitTest(hmc, pinfo) ccResult<DWORD>(SendMessage(hmc, MCM_HITTEST, 0, (LPARAM)(PMCHITTESTINFO)(pinfo)))
#define MonthCal_SetFirstDayOfWeek(hmc, iDay) ccResult<DWORD>(SendMessage(hmc, MCM_SETFIRSTDAYOFWEEK, 0, iDay))
// The answer packs two values: the low word is the day (0 for Monday to 6 for Sunday) and the high
// word tells whether it departs from the locale's setting. Take the LOWORD before using it as a
// day.
#define MonthCal_GetFirstDayOfWeek(hmc) ccResult<DWORD>(SendMessage(hmc, MCM_GETFIRSTDAYOFWEEK, 0, 0))
#define MonthCal_GetRange(hmc, rgst) ccResult<DWORD>(SendMessage(hmc, MCM_GETRANGE, 0, (LPARAM)(rgst)))
// rgst points to two SYSTEMTIMEs, the minimum first and the maximum second; gd combines GDTR_MIN
// and GDTR_MAX to say which of them apply.
#define MonthCal_SetRange(hmc, gd, rgst) ccResult<BOOL>(SendMessage(hmc, MCM_SETRANGE, (WPARAM)(gd), (LPARAM)(rgst)))
#define MonthCal_GetMonthDelta(hmc) ccResult<int>(SendMessage(hmc, MCM_GETMONTHDELTA, 0, 0))
#define MonthCal_SetMonthDelta(hmc, n) ccResult<int>(SendMessage(hmc, MCM_SETMONTHDELTA, n, 0))
#define MonthCal_GetMaxTodayWidth(hmc) ccResult<DWORD>(SendMessage(hmc, MCM_GETMAXTODAYWIDTH, 0, 0))

// ---- date-time picker ----
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// The formats overlap in their bits: 0x000C contains DTS_LONGDATEFORMAT, and DTS_TIMEFORMAT
// (0x0009) contains DTS_UPDOWN. Mask with 0x000C and compare: 0 is short, 4 long, 8 time and 0xC
// short with century.
#define DTS_SHORTDATECENTURYFORMAT 0x000C
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETFORMAT DTM_SETFORMATA
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)

// DateTime_GetSystemtime returns a DWORD, in which this value appears as 0xFFFFFFFF; a test for
// less than zero on that result would not catch it.
#define GDT_ERROR -1
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

// Counted from DTN_FIRST2, not DTN_FIRST: this is 0U - 759, while DTN_CLOSEUP is the base itself,
// 0U - 753. That keeps the picker's codes clear of the calendar's, which reach 0U - 749.
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_USERSTRINGA (DTN_FIRST2 - 5)
#define DTN_WMKEYDOWNA (DTN_FIRST2 - 4)
#define DTN_FORMATA (DTN_FIRST2 - 3)
#define DTN_FORMATQUERYA (DTN_FIRST2 - 2)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_CLOSEUP (DTN_FIRST2)
#define DTN_USERSTRING DTN_USERSTRINGA
#define DTN_WMKEYDOWN DTN_WMKEYDOWNA
#define DTN_FORMAT DTN_FORMATA
#define DTN_FORMATQUERY DTN_FORMATQUERYA

typedef struct tagNMDATETIMECHANGE {
  NMHDR nmhdr;
  // GDT_VALID or GDT_NONE. With GDT_NONE the user has cleared the date, and st holds nothing to
  // use.
  DWORD dwFlags;
  SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

#define DateTime_GetSystemtime(hdp, pst) ccResult<DWORD>(SendMessage(hdp, DTM_GETSYSTEMTIME, 0, (LPARAM)(pst)))
// gd is GDT_VALID to set the time in pst, or GDT_NONE to clear the picker, which needs the
// DTS_SHOWNONE style.
#define DateTime_SetSystemtime(hdp, gd, pst) \
  ccResult<BOOL>(SendMessage(hdp, DTM_SETSYSTEMTIME, (WPARAM)(gd), (LPARAM)(pst)))
#define DateTime_GetRange(hdp, rgst) ccResult<DWORD>(SendMessage(hdp, DTM_GETRANGE, 0, (LPARAM)(rgst)))
#define DateTime_SetRange(hdp, gd, rgst) ccResult<BOOL>(SendMessage(hdp, DTM_SETRANGE, (WPARAM)(gd), (LPARAM)(rgst)))
#define DateTime_SetFormat(hdp, sz) ccResult<BOOL>(SendMessage(hdp, DTM_SETFORMAT, 0, (LPARAM)(sz)))
// This macro, its getter and the font pair below yield the plain LRESULT without ccResult, so
// callers convert it to COLORREF or HFONT themselves.
#define DateTime_SetMonthCalColor(hdp, iColor, clr) SendMessage(hdp, DTM_SETMCCOLOR, iColor, clr)
#define DateTime_GetMonthCalColor(hdp, iColor) SendMessage(hdp, DTM_GETMCCOLOR, iColor, 0)
#define DateTime_GetMonthCal(hdp) ccResult<HWND>(SendMessage(hdp, DTM_GETMONTHCAL, 0, 0))
#define DateTime_SetMonthCalFont(hdp, hfont, fRedraw) \
  SendMessage(hdp, DTM_SETMCFONT, (WPARAM)(hfont), (LPARAM)(fRedraw))
#define DateTime_GetMonthCalFont(hdp) SendMessage(hdp, DTM_GETMCFONT, 0, 0)
