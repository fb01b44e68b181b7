#pragma once
// Handlers of the built-in functions, by family. Each follows the handler
// convention: it fills result, returns it, and sets the status only where
// its function says so.
#include <memory>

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
FORMULA_HANDLER(SmaFunction);
FORMULA_HANDLER(DmaFunction);

// Window statistics and the least-squares line.
FORMULA_HANDLER(AvedevFunction);
FORMULA_HANDLER(DevsqFunction);
FORMULA_HANDLER(VarFunction);
FORMULA_HANDLER(VarpFunction);
FORMULA_HANDLER(StdFunction);
FORMULA_HANDLER(StdpFunction);
// The cells of a call of DEVSQ, VAR, VARP, STD or STDP (handler) as plain
// doubles, the same doubles as the call's series: true with them in cells,
// length of them, when the call gives a series; false, with nothing
// calculated past its arguments, otherwise (the call is then made as usual).
// With input, the doubles of the series argument's cells (as many) go there.
bool CalcSpreadCells(FunctionHandler handler, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                     PlainCells& cells, int& length, PlainCells* input = nullptr);
FORMULA_HANDLER(ForcastFunction);
FORMULA_HANDLER(SlopeFunction);

// Window and reference functions.
FORMULA_HANDLER(RefFunction);
FORMULA_HANDLER(SumFunction);
FORMULA_HANDLER(CountFunction);
FORMULA_HANDLER(HhvFunction);
FORMULA_HANDLER(LlvFunction);
FORMULA_HANDLER(HhvBarsFunction);
FORMULA_HANDLER(LlvBarsFunction);
FORMULA_HANDLER(SumBarsFunction);
FORMULA_HANDLER(BarsCountFunction);
FORMULA_HANDLER(BarsLastFunction);
FORMULA_HANDLER(BarsSinceFunction);
FORMULA_HANDLER(BacksetFunction);

// Choice, candle tests and element-wise functions.
FORMULA_HANDLER(IfFunction);
FORMULA_HANDLER(IsUpFunction);
FORMULA_HANDLER(IsDownFunction);
FORMULA_HANDLER(IsEqualFunction);
FORMULA_HANDLER(AbsFunction);
FORMULA_HANDLER(MaxFunction);
FORMULA_HANDLER(MinFunction);
FORMULA_HANDLER(CrossFunction);
FORMULA_HANDLER(ModFunction);
FORMULA_HANDLER(NotFunction);
FORMULA_HANDLER(ReverseFunction);
FORMULA_HANDLER(SgnFunction);
FORMULA_HANDLER(LnFunction);
FORMULA_HANDLER(LogFunction);
FORMULA_HANDLER(PowFunction);
// Registry entries with a fixed answer: 0 (status -1), no value, or the
// series marker with no series.
FORMULA_HANDLER(ZeroFunction);
FORMULA_HANDLER(NoValueFunction);
FORMULA_HANDLER(SeriesMarkerFunction);

// Filter, forward reference, stop-and-reverse, turning points, profit ratio.
FORMULA_HANDLER(FilterFunction);
FORMULA_HANDLER(RefxFunction);
FORMULA_HANDLER(SarFunction);
FORMULA_HANDLER(SarTurnFunction);
FORMULA_HANDLER(PeakBarsFunction);
FORMULA_HANDLER(WinnerFunction);

// Values the data source holds beside the bars, the main index's series and
// the data source's calculations.
FORMULA_HANDLER(BuyVolumeFunction);
FORMULA_HANDLER(SellVolumeFunction);
FORMULA_HANDLER(DynaInfoFunction);
FORMULA_HANDLER(CapitalFunction);
FORMULA_HANDLER(FinanceFunction);
FORMULA_HANDLER(ProfFinFunction);
FORMULA_HANDLER(IndexOpenFunction);
FORMULA_HANDLER(IndexHighFunction);
FORMULA_HANDLER(IndexLowFunction);
FORMULA_HANDLER(IndexCloseFunction);
FORMULA_HANDLER(IndexVolumeFunction);
FORMULA_HANDLER(IndexAmountFunction);
FORMULA_HANDLER(ProfFinOnFunction);
FORMULA_HANDLER(BlockCalcFunction);

// Statistics over the last N bars.
FORMULA_HANDLER(BetweenOpenFunction);
FORMULA_HANDLER(BetweenCloseFunction);
FORMULA_HANDLER(BetweenHighFunction);
FORMULA_HANDLER(BetweenLowFunction);
FORMULA_HANDLER(BetweenVolumeFunction);
FORMULA_HANDLER(BetweenAmountFunction);
FORMULA_HANDLER(BetweenBeginDateFunction);
FORMULA_HANDLER(BetweenEndDateFunction);
FORMULA_HANDLER(ChangePercentFunction);
FORMULA_HANDLER(AmplitudePercentFunction);
FORMULA_HANDLER(TurnoverPercentFunction);
FORMULA_HANDLER(MarketShareFunction);
FORMULA_HANDLER(StrengthFunction);
FORMULA_HANDLER(VolumeRatioFunction);

// Block statistics over the members' quotes.
FORMULA_HANDLER(BlockCountFunction);
FORMULA_HANDLER(BlockVolumeFunction);
FORMULA_HANDLER(BlockAmountFunction);
FORMULA_HANDLER(BlockDealFunction);
FORMULA_HANDLER(BlockTurnoverFunction);
FORMULA_HANDLER(BlockEarningsRatioFunction);
FORMULA_HANDLER(BlockChangeFunction);
FORMULA_HANDLER(BlockWeightedChangeFunction);
FORMULA_HANDLER(BlockLeaderUpFunction);
FORMULA_HANDLER(BlockLeaderDownFunction);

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
