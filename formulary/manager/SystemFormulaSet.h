#pragma once
// The formulas a fresh program folder starts with, as plain data (nothing of
// the MFC layer, so that the build's own tools read them too): each one's
// name, description, source, chart placement, kind, parameters and, for a
// technical indicator, the list of the technical menu it is offered in. The
// formula library enters them (SystemFormulas.h); the program folder's
// indicator lists (Setting/TechList.ini) are written from them, so an
// item's description is the formula's own.
#include <stdint.h>

namespace systemset {
// The chart placements and kinds of the formula engine.
constexpr uint32_t MainChart = 0x8, OwnPane = 0x10;
constexpr uint8_t Technical = 1, TradingSystem = 4;
// The technical menu's lists (the sections of TechList.ini).
constexpr const char* Trend = "趋势指标";
constexpr const char* Oscillator = "摆动指标";
constexpr const char* Volume = "量仓指标";
}  // namespace systemset

// A formula parameter: its name, range and value (a step of 1).
struct SystemParam {
  const char* name;
  double lowest, highest, value;
};

struct SystemFormula {
  const char* name;
  const char* description;
  const char* source;
  uint32_t style;         // the chart placement; each indicator is also a frequently used formula
  uint8_t kind;           // systemset::Technical or systemset::TradingSystem
  SystemParam params[2];  // unnamed ones are none
  const char* list;       // the technical menu's list of an indicator, null for none
};

// The indicators: the same sources the K-line figures fall back on without
// a formula, so a chart shows the same lines before and after the library
// has started. The trade systems signal a buy on ENTERLONG and a sell on
// EXITLONG, the lines the evaluation reads. In the order the set goes into
// the tree and the common indicators.
inline constexpr SystemFormula SystemFormulaSet[] = {
    {"MA",
     "均线",
     "MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);",
     systemset::MainChart,
     systemset::Technical,
     {},
     systemset::Trend},
    {"VOL",
     "成交量",
     "VOLUME:VOL;MA5:MA(VOL,5);MA10:MA(VOL,10);",
     systemset::OwnPane,
     systemset::Technical,
     {},
     systemset::Volume},
    {"MACD",
     "平滑异同平均",
     "DIFF:EMA(C,12)-EMA(C,26);DEA:EMA(DIFF,9);MACD:2*(DIFF-DEA);",
     systemset::OwnPane,
     systemset::Technical,
     {},
     systemset::Trend},
    {"KDJ",
     "随机指标",
     "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
     systemset::OwnPane,
     systemset::Technical,
     {},
     systemset::Oscillator},
    {"OPI", "持仓量", "OPI:AMOUNT;", systemset::OwnPane, systemset::Technical, {}, systemset::Volume},
    {"MATS",
     "均线交叉系统",
     "ENTERLONG:CROSS(MA(C,SHORT),MA(C,LONG));EXITLONG:CROSS(MA(C,LONG),MA(C,SHORT));",
     systemset::MainChart,
     systemset::TradingSystem,
     {{"SHORT", 2, 60, 5}, {"LONG", 5, 250, 20}},
     nullptr},
    {"BRKTS",
     "通道突破系统",
     "ENTERLONG:CROSS(C,REF(HHV(H,N),1));EXITLONG:CROSS(REF(LLV(L,N),1),C);",
     systemset::MainChart,
     systemset::TradingSystem,
     {{"N", 2, 120, 20}, {}},
     nullptr},
};
