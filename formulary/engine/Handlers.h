#pragma once
// Handlers of the built-in functions, by family. Each follows the handler
// convention: it fills result, returns it, and sets the status only where
// its function says so.
#include "formulary/engine/ValueNodes.h"

#define FORMULA_HANDLER(name) \
  DoubleValue* name(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status)

// Market data: the data source's own series, lent to the context.
FORMULA_HANDLER(OpenFunction);
FORMULA_HANDLER(HighFunction);
FORMULA_HANDLER(LowFunction);
FORMULA_HANDLER(CloseFunction);
FORMULA_HANDLER(VolumeFunction);
FORMULA_HANDLER(AmountFunction);
FORMULA_HANDLER(NetValueFunction);

// The order book of levels 1-3 (real-time fields).
FORMULA_HANDLER(AskPriceFunction);
FORMULA_HANDLER(AskVolumeFunction);
FORMULA_HANDLER(BidPriceFunction);
FORMULA_HANDLER(BidVolumeFunction);

// Parts of each bar's date.
FORMULA_HANDLER(DateFunction);
FORMULA_HANDLER(YearFunction);
FORMULA_HANDLER(MonthFunction);
FORMULA_HANDLER(DayFunction);
FORMULA_HANDLER(WeekdayFunction);
FORMULA_HANDLER(HourFunction);
FORMULA_HANDLER(MinuteFunction);
FORMULA_HANDLER(TimeFunction);

// Moving averages.
FORMULA_HANDLER(MaFunction);
FORMULA_HANDLER(EmaFunction);

// Drawing styles, colours and line types.
template <int Value>
FORMULA_HANDLER(StyleConstant) {
  result->m_dValue = Value;
  result->m_pAttached = nullptr;
  return result;
}
FORMULA_HANDLER(RgbFunction);

// Drawing and text outputs.
FORMULA_HANDLER(DrawIconFunction);
FORMULA_HANDLER(DrawLineFunction);
FORMULA_HANDLER(DrawTextFunction);
FORMULA_HANDLER(PolylineFunction);
FORMULA_HANDLER(StickLineFunction);
FORMULA_HANDLER(StroutFunction);
FORMULA_HANDLER(DateToStrFunction);

// The calendar time of a packed date number of the market data: above 10^9
// years since 1990 followed by MMDDhhmm, else YYYYMMDD (a year before 1970
// read as MMDDhhmm of the current year; years after 2037 clamped); fields out
// of range become 1 (month, day) or 0 (hour, minute).
long long PackedDateToTime(int date, int flag);
