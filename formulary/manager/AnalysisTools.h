#pragma once
// The analysis tools sit above the manager: they install an opener for the
// request codes of `QelOpenExpress` they serve (the condition dialog 0x900
// and 0xA00, the selection by indicator 0x920, the intelligent selection
// 0x930, the evaluation wizard 0x950 and batch test 0x960, the block
// analysis 0xB00, the unite analysis 0xC00, the alarm manager 0xE00, the
// family 0x1000 of adding stocks to alarms). A request goes to the opener of
// its whole code, else of its code & 0xF00, else of its code & 0xF000; with
// none it answers 0.
#include <afxwin.h>

#include <cstdint>

struct ExpressRequest;
class CDlgFormulaMan;

// `manager` is the library's manager (the tools' parent), `arg` the export's
// first argument; the opener's answer is the export's.
using AnalysisOpener = intptr_t (*)(CDlgFormulaMan* manager, intptr_t arg, ExpressRequest& request);

// Installs (or, with null, removes) the opener of one code.
void InstallAnalysisOpener(WORD code, AnalysisOpener opener);
// The opener a request code reaches, or null.
AnalysisOpener FindAnalysisOpener(WORD code);
// Runs the opener a request reaches; 0 without one.
intptr_t OpenAnalysisTool(CDlgFormulaMan* manager, intptr_t arg, ExpressRequest& request);
