/*
 * Holds the table of built-in functions and turns it into function nodes in the engine's map. A
 * table row joins an id, a declared argument count, a handler and up to three names. Registration
 * walks the rows in order and makes a separate node for each name, so an alias is a full entry of
 * its own that merely shares the id and handler. The count function walks the same table with the
 * same test, which keeps the two in step when rows are added. The table is constant, and the
 * holder object at the top takes no part in registration.
 */
#include "formulary/engine/FunctionRegistry.h"

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/Handlers.h"

// Defines the runtime class data and the CreateObject function that DECLARE_DYNCREATE in the
// header declares. It must stand in exactly one source file, name the same base class as the
// header, and needs CSystemFun to stay constructible without arguments.
IMPLEMENT_DYNCREATE(CSystemFun, CObject)

CSystemFun* GetSystemFunctions() {
  // A function-local static is built on the first call and destroyed at program exit, and every
  // call returns the same address. Callers must not delete the pointer.
  static CSystemFun holder;
  return &holder;
}

namespace {

// A plain aggregate: the table's rows are brace-initialised by position, so reordering or
// inserting fields shifts the meaning of every row. Fields left out at the end take their
// defaults; {210, 0, CloseFunction, {"CLOSE", "C", "收盘价"}} has style 0 and yields three nodes with
// id 210.
struct RegistryRow {
  // Not a unique key. Aliases share their row's id, and all the rows added last carry
  // kLateFunctionId, 65535, which is the largest value a WORD can hold. Those functions can be
  // told apart only by name or handler.
  WORD id;
  // The declared count, which is not the limit for rows marked with VALUE_VARIABLE_ARGUMENTS.
  // QIANGDU declares 0, yet its handler looks at a first argument: a number constant there becomes
  // N, and without one N is 5.
  short arguments;
  // One handler may serve unrelated rows, as ZeroFunction does for ADVANCE and SIN, so it doesn't
  // identify a function either. The drawing constants need no data field here because the value is
  // part of the handler's type: StyleConstant<255> is a function of its own that writes 255 as the
  // result.
  FunctionHandler handler;
  // Unused places are null, and both loops below rely on that to skip them. A fourth alias needs a
  // larger array. The Chinese names are narrow literals, so their bytes, and with them the map's
  // keys, depend on the encoding the compiler is set to.
  const char* names[3];
  // VALUE_VARIABLE_ARGUMENTS for the functions that take more arguments
  // than they declare.
  DWORD style = 0;
};

// The statistics of the last bars take N as an optional first argument
// (written as a number; the function's default without it): they declare
// no argument and accept any count.
constexpr DWORD kOptionalN = VALUE_VARIABLE_ARGUMENTS;

// In registration order; NETVALUE comes first, the late functions last.
const RegistryRow kRegistry[] = {
    {219, 0, NetValueFunction, {"NETVALUE"}},
    // Market data and time.
    {203, 0, ZeroFunction, {"ADVANCE"}},
    {204, 0, AmountFunction, {"AMOUNT", "成交额"}},
    {205, 1, AskPriceFunction, {"ASKPRICE"}},
    {206, 1, AskVolumeFunction, {"ASKVOL"}},
    {207, 1, BidPriceFunction, {"BIDPRICE"}},
    {208, 1, BidVolumeFunction, {"BIDVOL"}},
    {209, 0, BuyVolumeFunction, {"BUYVOL"}},
    {210, 0, CloseFunction, {"CLOSE", "C", "收盘价"}},
    {211, 0, ZeroFunction, {"DECLINE"}},
    {212, 1, ZeroFunction, {"EXTDATA"}},
    {213, 0, HighFunction, {"HIGH", "H", "最高价"}},
    {214, 0, ZeroFunction, {"ISBUYORDER"}},
    {215, 0, LowFunction, {"LOW", "L", "最低价"}},
    {216, 0, OpenFunction, {"OPEN", "O", "开盘价"}},
    {217, 0, SellVolumeFunction, {"SELLVOL"}},
    {218, 0, VolumeFunction, {"VOL", "V", "成交量"}},
    {224, 0, DateFunction, {"DATE"}},
    {225, 0, DayFunction, {"DAY"}},
    {226, 0, HourFunction, {"HOUR"}},
    {227, 0, MinuteFunction, {"MINUTE"}},
    {228, 0, MonthFunction, {"MONTH"}},
    {229, 0, TimeFunction, {"TIME"}},
    {230, 0, WeekdayFunction, {"WEEKDAY"}},
    {231, 0, YearFunction, {"YEAR"}},
    // Reference and window functions.
    {235, 2, BacksetFunction, {"BACKSET"}},
    {236, 1, BarsCountFunction, {"BARSCOUNT"}},
    {237, 1, BarsLastFunction, {"BARSLAST"}},
    {238, 1, BarsSinceFunction, {"BARSSINCE"}},
    {239, 2, CountFunction, {"COUNT"}},
    {240, 2, DmaFunction, {"DMA"}},
    {241, 2, EmaFunction, {"EMA"}},
    {242, 2, HhvFunction, {"HHV"}},
    {243, 2, HhvBarsFunction, {"HHVBARS"}},
    {244, 2, LlvFunction, {"LLV"}},
    {245, 2, LlvBarsFunction, {"LLVBARS"}},
    {246, 2, MaFunction, {"MA"}},
    {247, 2, RefFunction, {"REF"}},
    {248, 3, SmaFunction, {"SMA"}},
    {249, 2, SumFunction, {"SUM"}},
    {250, 2, SumBarsFunction, {"SUMBARS"}},
    // Logic and arithmetic.
    {256, 3, IfFunction, {"IF"}},
    {257, 0, IsDownFunction, {"ISDOWN"}},
    {258, 0, IsEqualFunction, {"ISEQUAL"}},
    {259, 0, IsUpFunction, {"ISUP"}},
    {267, 1, AbsFunction, {"ABS"}},
    {268, 2, CrossFunction, {"CROSS"}},
    {269, 2, MaxFunction, {"MAX"}},
    {270, 2, MinFunction, {"MIN"}},
    {271, 2, ModFunction, {"MOD"}},
    {272, 1, NotFunction, {"NOT"}},
    {273, 1, ReverseFunction, {"REVERSE"}},
    {274, 1, SgnFunction, {"SGN"}},
    // Mathematics (most are operators of the compiler; these rows carry the
    // name, id, argument count and help text).
    {278, 1, ZeroFunction, {"ACOS"}},
    {279, 1, ZeroFunction, {"ASIN"}},
    {280, 1, ZeroFunction, {"ATAN"}},
    {281, 1, ZeroFunction, {"COS"}},
    {282, 1, ZeroFunction, {"EXP"}},
    {283, 1, LnFunction, {"LN"}},
    {284, 1, LogFunction, {"LOG"}},
    {285, 2, PowFunction, {"POW"}},
    {286, 1, ZeroFunction, {"SIN"}},
    {287, 1, ZeroFunction, {"SQRT"}},
    {288, 1, ZeroFunction, {"TAN"}},
    // Statistics and technical functions.
    {294, 2, AvedevFunction, {"AVEDEV"}},
    {295, 2, DevsqFunction, {"DEVSQ"}},
    {296, 2, ForcastFunction, {"FORCAST"}},
    {297, 2, SlopeFunction, {"SLOPE"}},
    {298, 2, StdFunction, {"STD"}},
    {299, 2, StdpFunction, {"STDP"}},
    {300, 2, VarFunction, {"VAR"}},
    {301, 2, VarpFunction, {"VARP"}},
    {305, 1, ZeroFunction, {"COST"}},
    {306, 3, ZeroFunction, {"PEAK"}},
    {307, 3, PeakBarsFunction, {"PEAKBARS"}},
    {308, 3, SarFunction, {"SAR"}},
    {309, 3, SarTurnFunction, {"SARTURN"}},
    {310, 3, ZeroFunction, {"TROUGH"}},
    {311, 3, ZeroFunction, {"TROUGHBARS"}},
    {312, 1, WinnerFunction, {"WINNER"}},
    {313, 2, ZeroFunction, {"ZIG"}},
    // Index, finance and text.
    {316, 0, IndexAmountFunction, {"INDEXA"}},
    {317, 0, ZeroFunction, {"INDEXADV"}},
    {318, 0, IndexCloseFunction, {"INDEXC"}},
    {319, 0, ZeroFunction, {"INDEXDEC"}},
    {320, 0, IndexHighFunction, {"INDEXH"}},
    {321, 0, IndexLowFunction, {"INDEXL"}},
    {322, 0, IndexOpenFunction, {"INDEXO"}},
    {323, 0, IndexVolumeFunction, {"INDEXV"}},
    {327, 0, CapitalFunction, {"CAPITAL"}},
    {328, 0, ZeroFunction, {"VOLUNIT"}},
    {329, 1, DynaInfoFunction, {"DYNAINFO"}},
    {330, 1, FinanceFunction, {"FINANCE"}},
    {331, 2, ProfFinFunction, {"PROFFIN"}},
    {334, 1, ProfFinOnFunction, {"PROFFINON"}, VALUE_VARIABLE_ARGUMENTS},
    {342, 1, StroutFunction, {"STROUT"}},
    {343, 2, DateToStrFunction, {"DATETOSTR"}},
    {344, 2, BlockCalcFunction, {"BLOCKCALC"}, VALUE_VARIABLE_ARGUMENTS},
    // Drawing styles, colours and line types.
    {358, 0, StyleConstant<1>, {"STICK"}},
    {359, 0, StyleConstant<2>, {"COLORSTICK"}},
    {360, 0, StyleConstant<4>, {"VOLSTICK"}},
    {361, 0, StyleConstant<8>, {"LINESTICK"}},
    {362, 0, StyleConstant<16>, {"CROSSDOT"}},
    {363, 0, StyleConstant<32>, {"CIRCLEDOT"}},
    {364, 0, StyleConstant<64>, {"POINTDOT"}},
    {365, 0, StyleConstant<0>, {"DRAW3D"}},
    {366, 0, StyleConstant<0>, {"LINEDRAW3D"}},
    {367, 0, StyleConstant<65536>, {"NOTDRAWLINE"}},
    {368, 0, StyleConstant<131072>, {"NOTDRAWTEXT"}},
    {369, 0, StyleConstant<196608>, {"NOTDRAWLINETEXT"}},
    {370, 0, StyleConstant<1048576>, {"NOTDRAW"}},
    {371, 0, StyleConstant<524288>, {"NOTTABLE"}},
    {372, 0, StyleConstant<1073741824>, {"NOTMAXMIN"}},
    {373, 0, StyleConstant<255>, {"COLORRED"}},
    {374, 0, StyleConstant<65280>, {"COLORGREEN"}},
    {375, 0, StyleConstant<16711680>, {"COLORBLUE"}},
    {376, 0, StyleConstant<0>, {"COLORBLACK"}},
    {377, 0, StyleConstant<16777215>, {"COLORWHITE"}},
    {378, 0, StyleConstant<12632256>, {"COLORGRAY"}},
    {379, 0, StyleConstant<65535>, {"COLORYELLOW"}},
    {380, 0, StyleConstant<12615680>, {"COLORCYAN"}},
    {381, 0, StyleConstant<16744703>, {"COLORMAGENTA"}},
    {382, 0, StyleConstant<128>, {"COLORBROWN"}},
    {383, 3, RgbFunction, {"RGB"}},
    {384, 0, StyleConstant<0>, {"SOLID"}},
    {385, 0, StyleConstant<1>, {"DASH"}},
    {386, 0, StyleConstant<2>, {"DOT"}},
    {387, 0, StyleConstant<3>, {"DASHDOT"}},
    {388, 0, StyleConstant<4>, {"DASHDOTDOT"}},
    // Drawing functions.
    {394, 3, DrawIconFunction, {"DRAWICON"}},
    {395, 5, DrawLineFunction, {"DRAWLINE"}},
    {396, 3, DrawTextFunction, {"DRAWTEXT"}},
    {397, 2, PolylineFunction, {"POLYLINE"}},
    {398, 5, StickLineFunction, {"STICKLINE"}},
    // Added last.
    {kLateFunctionId, 0, StrengthFunction, {"QIANGDU"}, kOptionalN},
    {kLateFunctionId, 0, ChangePercentFunction, {"ZHANGDIEFUDU"}, kOptionalN},
    {kLateFunctionId, 0, TurnoverPercentFunction, {"HUANSHOULV"}, kOptionalN},
    {kLateFunctionId, 0, VolumeRatioFunction, {"LIANGBIFUDU"}, kOptionalN},
    {kLateFunctionId, 0, AmplitudePercentFunction, {"ZHENGDANGFUDU"}, kOptionalN},
    {kLateFunctionId, 0, MarketShareFunction, {"BETWEENSHICHANGBILI"}, kOptionalN},
    {kLateFunctionId, 0, BetweenOpenFunction, {"BETWEENOPEN"}, kOptionalN},
    {kLateFunctionId, 0, BetweenCloseFunction, {"BETWEENCLOSE"}, kOptionalN},
    {kLateFunctionId, 0, BetweenHighFunction, {"BETWEENHIGH"}, kOptionalN},
    {kLateFunctionId, 0, BetweenLowFunction, {"BETWEENLOW"}, kOptionalN},
    {kLateFunctionId, 0, BetweenVolumeFunction, {"BETWEENVOL"}, kOptionalN},
    {kLateFunctionId, 0, BetweenAmountFunction, {"BETWEENAMOUNT"}, kOptionalN},
    {kLateFunctionId, 0, NoValueFunction, {"CENTERPRICE"}, kOptionalN},
    {kLateFunctionId, 0, BetweenBeginDateFunction, {"BETWEENBEGINDATE"}, kOptionalN},
    {kLateFunctionId, 0, BetweenEndDateFunction, {"BETWEENENDDATE"}, kOptionalN},
    {kLateFunctionId, 0, BlockChangeFunction, {"BK_ZHANGDIEFUDU"}},
    {kLateFunctionId, 0, BlockWeightedChangeFunction, {"BK_Q_ZHANGDIEFUDU"}},
    {kLateFunctionId, 0, BlockVolumeFunction, {"BK_VOL"}},
    {kLateFunctionId, 0, BlockAmountFunction, {"BK_AMOUNT"}},
    {kLateFunctionId, 0, BlockDealFunction, {"BK_DEAL"}},
    {kLateFunctionId, 0, BlockTurnoverFunction, {"BK_HUANSHOULV"}},
    {kLateFunctionId, 0, BlockEarningsRatioFunction, {"BK_SHIYING"}},
    {kLateFunctionId, 0, BlockLeaderUpFunction, {"BK_LINGZHANG"}},
    {kLateFunctionId, 0, BlockLeaderDownFunction, {"BK_LINGDIE"}},
    {kLateFunctionId, 0, BlockCountFunction, {"BK_NUM"}},
    {kLateFunctionId, 4, NoValueFunction, {"HLTCH"}},
    {kLateFunctionId, 4, NoValueFunction, {"HLTHBQ"}},
    {kLateFunctionId, 4, NoValueFunction, {"BUYSELL"}},
    {kLateFunctionId, 1, SeriesMarkerFunction, {"DLLINPUT"}},
    {kLateFunctionId, 2, FilterFunction, {"FILTER"}},
    {kLateFunctionId, 5, SeriesMarkerFunction, {"DRAWSL"}},
    {kLateFunctionId, 2, NoValueFunction, {"PARTLINE"}},
    {kLateFunctionId, 2, RefxFunction, {"REFX"}},
    {kLateFunctionId, 6, SeriesMarkerFunction, {"CM"}},
    {kLateFunctionId, 4, SeriesMarkerFunction, {"ANGLELINE"}},
    {kLateFunctionId, 4, SeriesMarkerFunction, {"PKLINE"}},
    {kLateFunctionId, 3, SeriesMarkerFunction, {"PLAYSOUND"}},
};

}  // namespace

// Works through rows first and names second, so the aliases of a row go in next to each other:
// OPEN, then O, then 开盘价. Calling it again on the same map builds a fresh node for each name, so
// pointers to nodes from an earlier call must not be kept across it.
void RegisterBuiltinFunctions(CMapVariabile* functions) {
  // Tested before anything is allocated, so a null map leaves no nodes behind.
  if (!functions) return;
  for (const RegistryRow& row : kRegistry)
    for (const char* name : row.names)
      if (name) {
        // Aliases must not share one node: the map destroys the old node when a name is replaced,
        // which would leave the other aliases pointing at freed memory.
        CFunExpresion* function = new CFunExpresion(row.id, name, row.arguments, row.handler);
        // Done before the node enters the map, so a node found there already carries its
        // variable-arguments mark. Rows that leave the style out pass 0.
        function->AddStyle(row.style);
        // The node is handed over here and not deleted by this function; the map destroys it on
        // replacement.
        functions->AddValue(name, function);
      }
}

// Needs no map, so it can be called before registration. It counts names, not rows: six rows have
// aliases, AMOUNT one and CLOSE, HIGH, LOW, OPEN and VOL two each, so the result is the number of
// rows plus 11. A name listed twice would count twice but fill one map entry, so names must stay
// unique for the count to match the map.
int BuiltinFunctionCount() {
  int count = 0;
  // Keep this walk and its null test the same as in RegisterBuiltinFunctions, or the count no
  // longer tells how many nodes that function adds.
  for (const RegistryRow& row : kRegistry)
    for (const char* name : row.names)
      if (name) count++;
  return count;
}
