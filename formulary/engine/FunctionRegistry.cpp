#include "formulary/engine/FunctionRegistry.h"

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/Handlers.h"

IMPLEMENT_DYNCREATE(CSystemFun, CObject)

namespace {

struct RegistryRow {
  WORD id;
  short arguments;
  FunctionHandler handler;
  const char* names[3];
};

// In registration order; NETVALUE comes first, the late functions last.
const RegistryRow kRegistry[] = {
    {219, 0, NetValueFunction, {"NETVALUE"}},
    // Market data and time.
    {203, 0, nullptr, {"ADVANCE"}},
    {204, 0, AmountFunction, {"AMOUNT", "成交额"}},
    {205, 1, AskPriceFunction, {"ASKPRICE"}},
    {206, 1, AskVolumeFunction, {"ASKVOL"}},
    {207, 1, BidPriceFunction, {"BIDPRICE"}},
    {208, 1, BidVolumeFunction, {"BIDVOL"}},
    {209, 0, nullptr, {"BUYVOL"}},
    {210, 0, CloseFunction, {"CLOSE", "C", "收盘价"}},
    {211, 0, nullptr, {"DECLINE"}},
    {212, 1, nullptr, {"EXTDATA"}},
    {213, 0, HighFunction, {"HIGH", "H", "最高价"}},
    {214, 0, nullptr, {"ISBUYORDER"}},
    {215, 0, LowFunction, {"LOW", "L", "最低价"}},
    {216, 0, OpenFunction, {"OPEN", "O", "开盘价"}},
    {217, 0, nullptr, {"SELLVOL"}},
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
    {235, 2, nullptr, {"BACKSET"}},
    {236, 1, nullptr, {"BARSCOUNT"}},
    {237, 1, nullptr, {"BARSLAST"}},
    {238, 1, nullptr, {"BARSSINCE"}},
    {239, 2, nullptr, {"COUNT"}},
    {240, 2, nullptr, {"DMA"}},
    {241, 2, EmaFunction, {"EMA"}},
    {242, 2, nullptr, {"HHV"}},
    {243, 2, nullptr, {"HHVBARS"}},
    {244, 2, nullptr, {"LLV"}},
    {245, 2, nullptr, {"LLVBARS"}},
    {246, 2, MaFunction, {"MA"}},
    {247, 2, nullptr, {"REF"}},
    {248, 3, nullptr, {"SMA"}},
    {249, 2, nullptr, {"SUM"}},
    {250, 2, nullptr, {"SUMBARS"}},
    // Logic and arithmetic.
    {256, 3, nullptr, {"IF"}},
    {257, 0, nullptr, {"ISDOWN"}},
    {258, 0, nullptr, {"ISEQUAL"}},
    {259, 0, nullptr, {"ISUP"}},
    {267, 1, nullptr, {"ABS"}},
    {268, 2, nullptr, {"CROSS"}},
    {269, 2, nullptr, {"MAX"}},
    {270, 2, nullptr, {"MIN"}},
    {271, 2, nullptr, {"MOD"}},
    {272, 1, nullptr, {"NOT"}},
    {273, 1, nullptr, {"REVERSE"}},
    {274, 1, nullptr, {"SGN"}},
    // Mathematics (most are operators of the compiler; these rows carry the
    // name, id, argument count and help text).
    {278, 1, nullptr, {"ACOS"}},
    {279, 1, nullptr, {"ASIN"}},
    {280, 1, nullptr, {"ATAN"}},
    {281, 1, nullptr, {"COS"}},
    {282, 1, nullptr, {"EXP"}},
    {283, 1, nullptr, {"LN"}},
    {284, 1, nullptr, {"LOG"}},
    {285, 2, nullptr, {"POW"}},
    {286, 1, nullptr, {"SIN"}},
    {287, 1, nullptr, {"SQRT"}},
    {288, 1, nullptr, {"TAN"}},
    // Statistics and technical functions.
    {294, 2, nullptr, {"AVEDEV"}},
    {295, 2, nullptr, {"DEVSQ"}},
    {296, 2, nullptr, {"FORCAST"}},
    {297, 2, nullptr, {"SLOPE"}},
    {298, 2, nullptr, {"STD"}},
    {299, 2, nullptr, {"STDP"}},
    {300, 2, nullptr, {"VAR"}},
    {301, 2, nullptr, {"VARP"}},
    {305, 1, nullptr, {"COST"}},
    {306, 3, nullptr, {"PEAK"}},
    {307, 3, nullptr, {"PEAKBARS"}},
    {308, 3, nullptr, {"SAR"}},
    {309, 3, nullptr, {"SARTURN"}},
    {310, 3, nullptr, {"TROUGH"}},
    {311, 3, nullptr, {"TROUGHBARS"}},
    {312, 1, nullptr, {"WINNER"}},
    {313, 2, nullptr, {"ZIG"}},
    // Index, finance and text.
    {316, 0, nullptr, {"INDEXA"}},
    {317, 0, nullptr, {"INDEXADV"}},
    {318, 0, nullptr, {"INDEXC"}},
    {319, 0, nullptr, {"INDEXDEC"}},
    {320, 0, nullptr, {"INDEXH"}},
    {321, 0, nullptr, {"INDEXL"}},
    {322, 0, nullptr, {"INDEXO"}},
    {323, 0, nullptr, {"INDEXV"}},
    {327, 0, nullptr, {"CAPITAL"}},
    {328, 0, nullptr, {"VOLUNIT"}},
    {329, 1, nullptr, {"DYNAINFO"}},
    {330, 1, nullptr, {"FINANCE"}},
    {331, 2, nullptr, {"PROFFIN"}},
    {334, 1, nullptr, {"PROFFINON"}},
    {342, 1, StroutFunction, {"STROUT"}},
    {343, 2, DateToStrFunction, {"DATETOSTR"}},
    {344, 2, nullptr, {"BLOCKCALC"}},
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
    {kLateFunctionId, 3, nullptr, {"QIANGDU"}},
    {kLateFunctionId, 2, nullptr, {"ZHANGDIEFUDU"}},
    {kLateFunctionId, 2, nullptr, {"HUANSHOULV"}},
    {kLateFunctionId, 2, nullptr, {"LIANGBIFUDU"}},
    {kLateFunctionId, 2, nullptr, {"ZHENGDANGFUDU"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENSHICHANGBILI"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENOPEN"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENCLOSE"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENHIGH"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENLOW"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENVOL"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENAMOUNT"}},
    {kLateFunctionId, 0, nullptr, {"CENTERPRICE"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENBEGINDATE"}},
    {kLateFunctionId, 0, nullptr, {"BETWEENENDDATE"}},
    {kLateFunctionId, 0, nullptr, {"BK_ZHANGDIEFUDU"}},
    {kLateFunctionId, 0, nullptr, {"BK_Q_ZHANGDIEFUDU"}},
    {kLateFunctionId, 0, nullptr, {"BK_VOL"}},
    {kLateFunctionId, 0, nullptr, {"BK_AMOUNT"}},
    {kLateFunctionId, 0, nullptr, {"BK_DEAL"}},
    {kLateFunctionId, 0, nullptr, {"BK_HUANSHOULV"}},
    {kLateFunctionId, 0, nullptr, {"BK_SHIYING"}},
    {kLateFunctionId, 0, nullptr, {"BK_LINGZHANG"}},
    {kLateFunctionId, 0, nullptr, {"BK_LINGDIE"}},
    {kLateFunctionId, 0, nullptr, {"BK_NUM"}},
    {kLateFunctionId, 4, nullptr, {"HLTCH"}},
    {kLateFunctionId, 4, nullptr, {"HLTHBQ"}},
    {kLateFunctionId, 4, nullptr, {"BUYSELL"}},
    {kLateFunctionId, 1, nullptr, {"DLLINPUT"}},
    {kLateFunctionId, 2, nullptr, {"FILTER"}},
    {kLateFunctionId, 5, nullptr, {"DRAWSL"}},
    {kLateFunctionId, 2, nullptr, {"PARTLINE"}},
    {kLateFunctionId, 2, nullptr, {"REFX"}},
    {kLateFunctionId, 6, nullptr, {"CM"}},
    {kLateFunctionId, 4, nullptr, {"ANGLELINE"}},
    {kLateFunctionId, 4, nullptr, {"PKLINE"}},
    {kLateFunctionId, 3, nullptr, {"PLAYSOUND"}},
};

}  // namespace

void RegisterBuiltinFunctions(CMapVariabile* functions) {
  if (!functions) return;
  for (const RegistryRow& row : kRegistry)
    for (const char* name : row.names)
      if (name) functions->AddValue(name, new CFunExpresion(row.id, name, row.arguments, row.handler));
}

int BuiltinFunctionCount() {
  int count = 0;
  for (const RegistryRow& row : kRegistry)
    for (const char* name : row.names)
      if (name) count++;
  return count;
}
