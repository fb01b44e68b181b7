/*
 * Reads and sets date-time controls by sending them window messages, or through CDateTimeCtrl
 * where the caller has the control object. The helpers that take a dialog and an id first resolve
 * the control's handle, and a null handle ends them without a message. Exchange dates come from
 * the application context as text and pass through DateStrToTime, where a value of 0 or less means
 * there is no usable date.
 */
#include "client/business/DateControls.h"

#include <cstdio>
#include <ctime>

#include "client/business/PreOrderRecords.h"
#include "client/foundation/AppContext.h"

namespace {

HWND DateControlOf(CWnd* dialog, int controlId) {
  if (dialog == nullptr || !::IsWindow(dialog->GetSafeHwnd())) return nullptr;
  return ::GetDlgItem(dialog->GetSafeHwnd(), controlId);
}

}  // namespace

std::string GetDlgDateText(CWnd* dialog, int controlId) {
  const HWND control = DateControlOf(dialog, controlId);
  if (control == nullptr) return std::string();
  SYSTEMTIME day = {};
  if (::SendMessage(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day)) != GDT_VALID) return std::string();
  char text[16];
  // The remainders cap the widths at 4, 2 and 2 digits, so the text is eight characters and fits
  // the buffer with its terminator.
  std::snprintf(text, sizeof text, "%04u%02u%02u", static_cast<unsigned>(day.wYear) % 10000u,
                static_cast<unsigned>(day.wMonth) % 100u, static_cast<unsigned>(day.wDay) % 100u);
  return text;
}

void SetDateCtrlToExchDate(CDateTimeCtrl* control) {
  if (control == nullptr || !::IsWindow(control->GetSafeHwnd())) return;
  const CTime day(DateStrToTime(CAppContext::Instance().GetLastExchDate()));
  control->SetTime(&day);
}

int SetDlgDateToNow(CWnd* dialog, int controlId) {
  const HWND control = DateControlOf(dialog, controlId);
  if (control == nullptr) return 0;
  SYSTEMTIME now = {};
  ::GetLocalTime(&now);
  return static_cast<int>(::SendMessage(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now)));
}

int SetDlgDateToExchDay(CWnd* dialog, int controlId, int daysBefore) {
  std::time_t day = DateStrToTime(CAppContext::Instance().GetExchDate());
  // Without an exchange date and without an offset the control gets the full local time; with an
  // offset the clock's day becomes the base for the subtraction below.
  if (day <= 0 && daysBefore == 0) return SetDlgDateToNow(dialog, controlId);
  if (day <= 0) day = std::time(nullptr);
  const HWND control = DateControlOf(dialog, controlId);
  if (control == nullptr) return 0;
  std::tm local{};
  localtime_r(&day, &local);
  if (daysBefore != 0) {
    // mktime normalises a day below 1 into the month before: 1 March 2024 less one day is day 0,
    // which becomes 29 February. The -1 lets it work out daylight saving for the new day itself.
    local.tm_mday -= daysBefore;
    local.tm_isdst = -1;
    std::mktime(&local);
  }
  SYSTEMTIME on = {};
  on.wYear = WORD(local.tm_year + 1900);
  on.wMonth = WORD(local.tm_mon + 1);
  on.wDay = WORD(local.tm_mday);
  return static_cast<int>(::SendMessage(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&on)));
}
