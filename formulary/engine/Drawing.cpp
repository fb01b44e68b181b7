// The drawing and text output functions: they mark bars of their result
// series with drawing records (icons, lines, texts, broken lines, sticks) or
// carry texts, instead of computing a number per bar.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/DrawItem.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/Handlers.h"

namespace {

// Hands back a number, or kSeriesMarker when the answer is in the context's series. The attachment
// is overwritten without a release, so result must not own a record on entry.
DoubleValue* DrawResult(DoubleValue* result, double value) {
  result->m_dValue = value;
  result->m_pAttached = nullptr;
  return result;
}

// One evaluated argument: a series (its context's cells) or a number.
struct DrawArgument {
  CalcContext ctx;
  // An operand only when IsSeries is false; for a series the numbers are in ctx.
  double value = kNoValue;
  bool IsSeries() const { return ctx.HasSeries(); }
  int Length() const { return ctx.length; }
  // Past its end a series reads as no value, so loops can index a shorter argument up to the
  // result's length. A negative i is not checked.
  double At(int i) const { return i < ctx.length ? ctx.series[i].m_dValue : kNoValue; }
  bool TrueAt(int i) const {
    double x = At(i);
    return x != kNoValue && x != 0;
  }
  // The fraction and the high bits are dropped: 2.7 gives 2, 300 gives 44.
  BYTE Byte() const { return (BYTE)(int)value; }
};

// Each argument gets a context of its own, started from the parent's, so its series does not land
// in the context that will hold the drawing result.
void EvaluateDrawArgument(DrawArgument& argument, CExpression* formula, nodElement* node, CalcContext* parent) {
  argument.ctx.InitFrom(parent);
  argument.value = formula->Calc(node, &argument.ctx);
}

// The text of a string constant written in the formula, or null.
LPCSTR StringConstant(const nodElement* node) {
  if (!node || (node->flags & (NODE_OWNS_TEXT | NODE_STRING_CONSTANT)) != (NODE_OWNS_TEXT | NODE_STRING_CONSTANT))
    return nullptr;
  return node->GetText();
}

DrawItem NewItem(BYTE kind) {
  DrawItem item{};
  item.m_cKind = kind;
  return item;
}

// Prepares the result series of a drawing function.
bool PrepareDrawing(CalcContext* ctx, int length) {
  // The flag travels up with the context until CExpression::CalcSeries copies it into the line
  // record. Every cell starts without value, so the handlers write only the bars they need; on
  // false there are no cells to write.
  ctx->flags |= CALC_DRAWING;
  ctx->SetResultSeries(length, DoubleValue{kNoValue, nullptr});
  return ctx->series != nullptr;
}

// Needs i inside the series PrepareDrawing made. The cell takes a copy of item, so one record can
// serve a whole loop.
void Mark(CalcContext* ctx, int i, double value, const DrawItem& item) {
  ctx->series[i].m_dValue = value;
  AttachDrawItem(&ctx->series[i], item);
}

// DRAWICON and DRAWTEXT: a record at every bar where COND holds, on the price.
DoubleValue* MarkBars(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                      const DrawItem& item) {
  if (!args || args->Count() < 2) {
    *status = 0;
    return DrawResult(result, 0);
  }
  nodElement *condNode = args->Item(0), *priceNode = args->Item(1), *thirdNode = args->Item(2);
  if (!condNode || !priceNode || !thirdNode || !formula || !ctx) return DrawResult(result, 0);
  if (!GetDataSource(ctx, formula)) return DrawResult(result, kNoValue);
  DrawArgument cond, price, third;
  EvaluateDrawArgument(cond, formula, condNode, ctx);
  EvaluateDrawArgument(price, formula, priceNode, ctx);
  EvaluateDrawArgument(third, formula, thirdNode, ctx);
  if (!cond.IsSeries() && !price.IsSeries()) return DrawResult(result, kNoValue);
  // The longer series sets the length and a number counts as 0. With 100 conditions and 80 prices
  // the result has 100 cells, and bars 80 to 99 can carry a record but no value.
  int length = std::max(cond.IsSeries() ? cond.Length() : 0, price.IsSeries() ? price.Length() : 0);
  if (!PrepareDrawing(ctx, length)) return DrawResult(result, kNoValue);
  // The callers pass an item without text, so this plain copy shares no block with it.
  DrawItem record = item;
  if (record.m_cKind == DRAW_ICON) record.m_cInfo1 = third.Byte();
  if (record.m_cKind == DRAW_TEXT) {
    if (LPCSTR text = StringConstant(thirdNode)) record.SetText(text);
  }
  for (int i = 0; i < length; i++) {
    if (cond.IsSeries() && price.IsSeries()) {
      // With two series each bar takes its price, marked or not; only the record depends on the
      // condition.
      if (i < price.Length()) ctx->series[i].m_dValue = price.At(i);
      if (cond.TrueAt(i)) AttachDrawItem(&ctx->series[i], record);
    } else if (cond.IsSeries()) {
      if (cond.TrueAt(i)) Mark(ctx, i, price.value, record);
    } else {
      ctx->series[i].m_dValue = price.At(i);
      if (price.At(i) != kNoValue) AttachDrawItem(&ctx->series[i], record);
    }
  }
  // The cells hold copies, and the record's own text has to be freed by hand.
  record.ClearText();
  return DrawResult(result, kSeriesMarker);
}

// The common start of STICKLINE and DRAWLINE: five arguments, each evaluated.
// False when result already holds the answer (0, or no value without a
// data source).
constexpr int kFiveArguments = 5;
// All five nodes are checked before the first is calculated, so an incomplete call evaluates
// nothing. On false the caller returns result as it stands.
bool EvaluateFive(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                  DrawArgument* const* arguments) {
  if (!args || args->Count() < 2) {
    *status = 0;
    DrawResult(result, 0);
    return false;
  }
  nodElement* nodes[kFiveArguments];
  for (int i = 0; i < kFiveArguments; i++) {
    nodes[i] = args->Item(i);
    if (!nodes[i]) {
      DrawResult(result, 0);
      return false;
    }
  }
  if (!formula || !ctx) {
    DrawResult(result, 0);
    return false;
  }
  if (!GetDataSource(ctx, formula)) {
    DrawResult(result, kNoValue);
    return false;
  }
  for (int i = 0; i < kFiveArguments; i++) EvaluateDrawArgument(*arguments[i], formula, nodes[i], ctx);
  return true;
}

// Time formatting of DATETOSTR: only the date and time directives.
constexpr char kTimeDirectives[] = "YymdHMSIpjaAbBw%";
constexpr size_t kDateTextSize = 256;

// The format with every other directive written out as text.
CString SafeTimeFormat(LPCSTR format) {
  CString safe;
  for (const char* p = format; *p; p++) {
    if (*p != '%') {
      safe.AppendChar(*p);
      continue;
    }
    char next = p[1];
    // next is tested first because strchr also finds the terminating null, and a lone % at the end
    // would then carry p past the text.
    if (next && strchr(kTimeDirectives, next)) {
      safe.AppendChar('%');
      safe.AppendChar(next);
      p++;
    } else {
      // The percent is doubled and the next turn copies the character after it: %Q becomes %%Q,
      // which strftime prints as %Q.
      safe += "%%";
    }
  }
  return safe;
}

}  // namespace

// Takes three forms of date. 1506151430 is over 1000000000: year 15 + 1990 = 2005, then June 15,
// 14:30. 20240615 has 2024 before its last four digits, at least 1970, so it is a plain date at
// 0:00. 6151430 has only 615 there, so it is June 15, 14:30 of the current year. Zero and negative
// dates give -1.
long long PackedDateToTime(int date, int flag) {
  constexpr int kPackedYearBase = 1990;
  constexpr int kLastYear = 2037;
  constexpr int kFirstYear = 1970;
  if (date <= 0) return -1;
  int year, month, day, hour = 0, minute = 0;
  bool minuteForm = date > 1000000000 || date / 10000 < kFirstYear;
  if (date > 1000000000) {
    year = date / 100000000 + kPackedYearBase;
  } else if (!minuteForm) {
    year = date / 10000;
  } else {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
  }
  if (minuteForm) {
    int rest = date % 100000000;
    month = rest / 1000000;
    day = rest / 10000 % 100;
    hour = rest / 100 % 100;
    minute = rest % 100;
  } else {
    month = date / 100 % 100;
    day = date % 100;
  }
  // Parts out of range are replaced, not refused: 20241340 becomes January 1, 2024, and years
  // after 2037 become 2037.
  year = std::min(year, kLastYear);
  if (month < 1 || month > 12) month = 1;
  if (day < 1 || day > 31) day = 1;
  if (hour < 0 || hour > 23) hour = 0;
  if (minute < 0 || minute > 59) minute = 0;
  return LocalCalendarTime(year, month, day, hour, minute);
}

FORMULA_HANDLER(DrawIconFunction) { return MarkBars(result, formula, args, ctx, status, NewItem(DRAW_ICON)); }

FORMULA_HANDLER(DrawTextFunction) { return MarkBars(result, formula, args, ctx, status, NewItem(DRAW_TEXT)); }

FORMULA_HANDLER(PolylineFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return DrawResult(result, kNoValue);
  }
  nodElement *condNode = args->Item(0), *priceNode = args->Item(1);
  if (!condNode || !priceNode || !formula || !ctx) return DrawResult(result, kNoValue);
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source || source->GetBarCount() < 1) return DrawResult(result, kNoValue);
  DrawArgument cond, price;
  EvaluateDrawArgument(cond, formula, condNode, ctx);
  EvaluateDrawArgument(price, formula, priceNode, ctx);
  if (!cond.IsSeries() && !price.IsSeries()) return DrawResult(result, kNoValue);
  int length = std::max(cond.IsSeries() ? cond.Length() : 0, price.IsSeries() ? price.Length() : 0);
  if (!PrepareDrawing(ctx, length)) return DrawResult(result, kNoValue);
  DrawItem record = NewItem(DRAW_POLYLINE);
  // With one series, the series is the condition and the number the price.
  const DrawArgument& condition = cond.IsSeries() ? cond : price;
  for (int i = 0; i < length; i++) {
    if (!condition.TrueAt(i)) continue;
    double value = cond.IsSeries() && price.IsSeries() ? price.At(i) : (cond.IsSeries() ? price.value : cond.value);
    // A bar whose price has no value gets no record, even where the condition holds.
    if (value != kNoValue) Mark(ctx, i, value, record);
  }
  return DrawResult(result, kSeriesMarker);
}

FORMULA_HANDLER(StickLineFunction) {
  DrawArgument cond, price1, price2, width, empty;
  DrawArgument* arguments[kFiveArguments] = {&cond, &price1, &price2, &width, &empty};
  if (!EvaluateFive(result, formula, args, ctx, status, arguments)) return result;
  if (!cond.IsSeries()) return DrawResult(result, kNoValue);
  int length = std::max(cond.Length(), price1.IsSeries() ? price1.Length() : 0);
  if (!PrepareDrawing(ctx, length)) return DrawResult(result, kNoValue);
  DrawItem record = NewItem(DRAW_STICK);
  record.m_cInfo1 = width.Byte();
  record.m_cInfo2 = empty.Byte();
  for (int i = 0; i < length; i++) {
    if (!cond.TrueAt(i)) continue;
    double value, second;
    if (price1.IsSeries() && price2.IsSeries()) {
      if (price1.At(i) == kNoValue || price2.At(i) == kNoValue) continue;
      value = price1.At(i);
      second = price2.At(i);
    } else if (price1.IsSeries() || price2.IsSeries()) {
      // With one series, that series gives the cell's value whichever argument it is, and the
      // number becomes the second price.
      value = price1.IsSeries() ? price1.At(i) : price2.At(i);
      second = price1.IsSeries() ? price2.value : price1.value;
    } else {
      // Two plain numbers swap places from bar to bar: for 10 and 12, bar 0 has value 12 and
      // second price 10, bar 1 has 10 and 12.
      bool odd = i % 2 == 1;
      value = odd ? price1.value : price2.value;
      second = odd ? price2.value : price1.value;
    }
    record.m_dPrice2 = second;
    Mark(ctx, i, value, record);
  }
  return DrawResult(result, kSeriesMarker);
}

FORMULA_HANDLER(DrawLineFunction) {
  DrawArgument cond1, price1, cond2, price2, expand;
  DrawArgument* arguments[kFiveArguments] = {&cond1, &price1, &cond2, &price2, &expand};
  if (!EvaluateFive(result, formula, args, ctx, status, arguments)) return result;
  if (!cond1.IsSeries() || !price1.IsSeries() || !cond2.IsSeries() || !price2.IsSeries())
    return DrawResult(result, kNoValue);
  int length = std::max(cond1.Length(), price1.Length());
  if (!PrepareDrawing(ctx, length)) return DrawResult(result, kNoValue);
  for (int start = 0; start < length; start++) {
    if (!cond1.TrueAt(start) || price1.At(start) == kNoValue) continue;
    DrawItem record = NewItem(DRAW_LINE);
    record.m_cInfo3 = expand.Byte();
    // The search begins one bar later, so a bar where both conditions hold cannot end its own
    // line.
    int end = start + 1;
    while (end < length && !cond2.TrueAt(end)) end++;
    if (end < length) {
      // The distance is kept whole; its byte holds the low part.
      record.m_nDistance = end - start;
      // For 300 bars this byte holds 44.
      record.m_cInfo1 = (BYTE)(end - start);
      record.m_dPrice2 = price2.At(end);
    }
    // Without an end bar the record is still attached, with distance 0, and the loop stops, since
    // no later start could find an end either.
    Mark(ctx, start, price1.At(start), record);
    if (end >= length) break;
    // The loop's increment moves on to end + 1, so an end bar does not also begin a line.
    start = end;
  }
  return DrawResult(result, kSeriesMarker);
}

FORMULA_HANDLER(StroutFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return DrawResult(result, kNoValue);
  }
  if (!formula || !ctx) return DrawResult(result, kNoValue);
  // The texts come as one list argument.
  FunctionArgs texts;
  FlattenArguments(args->Item(0), &texts);
  if (!PrepareDrawing(ctx, texts.Count())) return DrawResult(result, kNoValue);
  // PrepareDrawing has set the flag, but these cells carry bare texts, so it is taken back.
  ctx->flags &= ~CALC_DRAWING;
  for (int i = 0; i < texts.Count(); i++) {
    // Cell i belongs to item i. An item that is not a string constant leaves its cell empty, and
    // the later texts keep their places.
    LPCSTR text = StringConstant(texts.Item(i));
    if (!text) continue;
    DrawItem record = NewItem(DRAW_TEXT_ONLY);
    record.SetText(text);
    AttachDrawItem(&ctx->series[i], record);
    record.ClearText();
  }
  texts.RemoveAll();
  return DrawResult(result, kSeriesMarker);
}

FORMULA_HANDLER(DateToStrFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return DrawResult(result, kNoValue);
  }
  nodElement *dateNode = args->Item(0), *formatNode = args->Item(1);
  if (!formula || !ctx || !dateNode || !formatNode || !GetDataSource(ctx, formula)) return DrawResult(result, kNoValue);
  LPCSTR format = StringConstant(formatNode);
  if (!format) return DrawResult(result, kNoValue);
  DrawArgument date;
  EvaluateDrawArgument(date, formula, dateNode, ctx);
  if (!date.IsSeries()) return DrawResult(result, kNoValue);
  ctx->SetResultSeries(date.Length(), DoubleValue{kNoValue, nullptr});
  if (!ctx->series) return DrawResult(result, kNoValue);
  CString safeFormat = SafeTimeFormat(format);
  for (int i = FirstValidIndex(date.ctx.series, date.Length()); i < date.Length(); i++) {
    DrawItem record = NewItem(DRAW_TEXT_ONLY);
    ctx->series[i].m_dValue = date.At(i);
    // -1 stands for no date; such a bar still gets a record, whose GetText is empty.
    long long when = date.At(i) != kNoValue ? PackedDateToTime((int)date.At(i), 0) : -1;
    if (when > 0) {
      time_t calendar = (time_t)when;
      struct tm local;
      localtime_r(&calendar, &local);
      char text[kDateTextSize];
      // When the text does not fit, strftime returns 0 and leaves the buffer undefined; the
      // terminator written next makes it an empty string.
      size_t written = strftime(text, sizeof(text), safeFormat, &local);
      text[written] = 0;
      record.SetText(text);
    }
    AttachDrawItem(&ctx->series[i], record);
    record.ClearText();
  }
  return DrawResult(result, kSeriesMarker);
}
