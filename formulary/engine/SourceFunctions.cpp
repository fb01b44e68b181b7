// Values the data source holds beside the bars: real-time fields, the
// tradable capital and finance values; the price and volume series of the
// market index aligned to the instrument's bars; and the data source's two
// statement calculations (PROFFINON, BLOCKCALC).
#include <cstring>

#include "formulary/engine/BuiltinSupport.h"

namespace {

// Answers formula calls whose values come from the data source instead of from arithmetic on the
// bars. The handlers get the current source from the context and give kNoValue when there is none;
// those that take arguments reduce them to numbers or constant texts and let the source fill the
// result. The index handlers share one routine that loads a second, temporary source for the
// market index and copies one of its series out. The two statement handlers prefer the context's
// host record to the call's own arguments and calculate one argument in a separate reference
// context.
constexpr int kBuyVolumeField = 23;
constexpr int kSellVolumeField = 22;

// The number an argument returns, evaluated in a sub-context.
double Number(CExpression* formula, nodElement* node, CalcContext* ctx) {
  Argument argument;
  argument.Evaluate(formula, node, ctx);
  return argument.value;
}

DoubleValue* RealtimeField(DoubleValue* result, CExpression* formula, CalcContext* ctx, int field) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source) return SetResult(result, kNoValue);
  source->GetRealtimeValue(result, field, 0, nullptr);
  // The source fills the result in place; clearing the attachment leaves the caller the number
  // alone.
  result->m_pAttached = nullptr;
  return result;
}

}  // namespace

FORMULA_HANDLER(BuyVolumeFunction) { return RealtimeField(result, formula, ctx, kBuyVolumeField); }
FORMULA_HANDLER(SellVolumeFunction) { return RealtimeField(result, formula, ctx, kSellVolumeField); }

FORMULA_HANDLER(DynaInfoFunction) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source) return SetResult(result, kNoValue);
  // The source is checked first, so an empty call without a source gives no value, while one with
  // a source fails.
  if (IsEmptyCall(args)) return FailCall(result, status);
  if (!formula || !args->Item(0)) return SetResult(result, kNoValue);
  return RealtimeField(result, formula, ctx, TruncToInt(Number(formula, args->Item(0), ctx)));
}

FORMULA_HANDLER(CapitalFunction) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source) return SetResult(result, kNoValue);
  source->GetTradableCapital(result);
  result->m_pAttached = nullptr;
  return result;
}

FORMULA_HANDLER(FinanceFunction) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source) return SetResult(result, kNoValue);
  if (IsEmptyCall(args)) return FailCall(result, status);
  if (!formula || !args->Item(0)) return SetResult(result, kNoValue);
  source->GetFinanceValueEx(result, TruncToInt(Number(formula, args->Item(0), ctx)));
  result->m_pAttached = nullptr;
  return result;
}

// Fails whatever the arguments are, without looking for a source.
FORMULA_HANDLER(ProfFinFunction) { return FailCall(result, status); }

namespace {

// Seven bytes with the closing null. IndexSeries copies as many bytes as the code field holds, so
// that field must not be longer than this array.
constexpr char kMarketIndexCode[] = "1A0001";

// A series of the market index, aligned to the bars of the current source.
DoubleValue* IndexSeries(DoubleValue* result, CExpression* formula, CalcContext* ctx, WORD id) {
  CQVDataSource* current = GetDataSource(ctx, formula);
  if (!current || !ctx) return SetResult(result, kNoValue);
  StockRecord stock;
  memset(&stock, 0, sizeof(stock));
  stock.m_code.type = kOtherStockCodeType;
  memcpy(stock.m_code.code, kMarketIndexCode, sizeof(stock.m_code.code));
  // A local source, destroyed on return, which is why the values are copied into the context's own
  // series below.
  CQVDataSource index(&stock, SOURCE_DEFAULT_STYLE);
  index.SetReference(current);
  index.LoadOtherStock("");
  const DoubleValue* values = index.GetSeries(id);
  const int count = index.GetBarCount();
  if (!values) return SetResult(result, kNoValue);
  // A single-bar calculation gets one number and starts no series. With 5 bars, index 4 gives the
  // last value and index 5 gives kNoValue.
  if (ctx->flags & CALC_SINGLE_BAR)
    return SetResult(result, ctx->index >= 0 && ctx->index < count ? values[ctx->index].m_dValue : kNoValue);
  DoubleValue* out = StartResultSeries(ctx, count);
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < count; i++) out[i].m_dValue = values[i].m_dValue;
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(IndexOpenFunction) { return IndexSeries(result, formula, ctx, SERIES_OPEN); }
FORMULA_HANDLER(IndexHighFunction) { return IndexSeries(result, formula, ctx, SERIES_HIGH); }
FORMULA_HANDLER(IndexLowFunction) { return IndexSeries(result, formula, ctx, SERIES_LOW); }
FORMULA_HANDLER(IndexCloseFunction) { return IndexSeries(result, formula, ctx, SERIES_CLOSE); }
FORMULA_HANDLER(IndexVolumeFunction) { return IndexSeries(result, formula, ctx, SERIES_VOLUME); }
FORMULA_HANDLER(IndexAmountFunction) { return IndexSeries(result, formula, ctx, SERIES_AMOUNT); }

namespace {

#pragma pack(push, 1)
// The instrument record a context's host pointer points to.
struct HostInstrument {
  int m_nFirst;
  int m_nSecond;
  // With 1-byte packing, 48 - 4 - 4 - 32 leaves 8 bytes for this member, so the name starts at
  // offset 16.
  CodeInfo m_code;
  char m_szName[32];
};
#pragma pack(pop)
static_assert(sizeof(HostInstrument) == 48, "the host's instrument record is 48 bytes");

// A text argument: the string constant written there, else empty.
CString TextArgument(FunctionArgs* args, int i) {
  // The argument is not evaluated: anything but a constant gives an empty string, which callers
  // test for.
  LPCSTR text = ConstantText(args->Item(i));
  return text ? CString(text) : CString();
}

}  // namespace

FORMULA_HANDLER(ProfFinOnFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source || !formula || !ctx || !args->Item(0)) return SetResult(result, kNoValue);
  CString name = TextArgument(args, 0);
  // Nothing checks the type behind the host pointer: it must be null or point to a record of
  // exactly this layout.
  const HostInstrument* instrument = static_cast<const HostInstrument*>(ctx->host);
  int first = 0, second = 0;
  CString code, instrumentName;
  if (instrument) {
    // A host record overrides the call: arguments 1, 2 and 5 are then not read.
    first = instrument->m_nFirst;
    second = instrument->m_nSecond;
    // The length is bounded by the field, so a code that fills it without a closing null is taken
    // whole.
    code = CString(instrument->m_code.code, (int)strnlen(instrument->m_code.code, sizeof(CodeInfo::code)));
    instrumentName = CString(instrument->m_szName, (int)strnlen(instrument->m_szName, sizeof(instrument->m_szName)));
  } else {
    if (args->Item(1)) first = TruncToInt(Number(formula, args->Item(1), ctx));
    if (args->Item(2)) second = TruncToInt(Number(formula, args->Item(2), ctx));
    code = TextArgument(args, 5);
  }
  // Argument 3 is calculated in a context of its own, which is handed to the source; without that
  // argument it stays as InitFrom left it.
  CalcContext reference;
  reference.InitFrom(ctx);
  if (args->Item(3)) formula->Calc(args->Item(3), &reference);
  int year = args->Item(4) ? TruncToInt(Number(formula, args->Item(4), ctx)) : 0;
  // Only a host record can supply a name, so calls without one go to GetStatementSeries. On the
  // block route the code is not used.
  if (!instrumentName.IsEmpty())
    return source->GetBlockStatementSeries(result, name, instrumentName, first, second, &reference, year, ctx, status,
                                           0);
  return source->GetStatementSeries(result, name, first, second, &reference, year, code, ctx, status);
}

FORMULA_HANDLER(BlockCalcFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source || !formula || !ctx || !args->Item(0)) return SetResult(result, kNoValue);
  CString item = TextArgument(args, 0);
  CString blockName = TextArgument(args, 1);
  const HostInstrument* instrument = static_cast<const HostInstrument*>(ctx->host);
  // Here the written argument wins, and the host's name only fills in for an empty one.
  if (blockName.IsEmpty() && instrument)
    blockName = CString(instrument->m_szName, (int)strnlen(instrument->m_szName, sizeof(instrument->m_szName)));
  if (blockName.IsEmpty()) return SetResult(result, kNoValue);
  int first = 0, second = 0;
  // The host's two numbers are used even when the block name came from the argument.
  if (instrument) {
    first = instrument->m_nFirst;
    second = instrument->m_nSecond;
  } else {
    // Argument 1 is the block name, so the numbers sit one place later than in PROFFINON; the
    // first is read only when argument 1 is present too.
    if (args->Item(1) && args->Item(2)) first = TruncToInt(Number(formula, args->Item(2), ctx));
    if (args->Item(3)) second = TruncToInt(Number(formula, args->Item(3), ctx));
  }
  CalcContext reference;
  reference.InitFrom(ctx);
  if (args->Item(4)) formula->Calc(args->Item(4), &reference);
  int year = args->Item(5) ? TruncToInt(Number(formula, args->Item(5), ctx)) : 0;
  // Left out, the option is 0, the value PROFFINON passes.
  int option = args->Item(6) ? TruncToInt(Number(formula, args->Item(6), ctx)) : 0;
  return source->GetBlockStatementSeries(result, item, blockName, first, second, &reference, year, ctx, status, option);
}
