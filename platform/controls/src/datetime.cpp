#include "common.h"

// The date-time picker "SysDateTimePick32" and month calendar "SysMonthCal32": not yet available.
void ctl::registerDateTime() {}
