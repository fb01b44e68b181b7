#pragma once
// Date texts of the date-time controls on the query and order dialogs: the
// chosen day as "YYYYMMDD", a control set to the login's last exchange date,
// to the exchange's day, and to now. Each helper does nothing for a dialog or control
// that is not a window.
#include <string>

#include <afxcmn.h>

// The day of the date-time control `controlId` of the dialog as "%Y%m%d";
// empty when the dialog is not a window, has no such control, or the control
// holds no date.
std::string GetDlgDateText(CWnd* dialog, int controlId);
// Sets the control to the last exchange date of the login context (the time
// value 0 when that date is not eight digits).
void SetDateCtrlToExchDate(CDateTimeCtrl* control);
// Sets the date-time control `controlId` of the dialog to the current local
// time; the control's answer, or 0 when there is no such window.
int SetDlgDateToNow(CWnd* dialog, int controlId);
// Sets the date-time control `controlId` of the dialog to the exchange's
// day of the login context, which its day end moves on (the night session
// trades the next day's before the clock reaches it); to the current local
// time while that date is not eight digits; `daysBefore` days before that
// day (the clock's day when there is none). The control's answer, or 0 when
// there is no such window.
int SetDlgDateToExchDay(CWnd* dialog, int controlId, int daysBefore = 0);
