#include "formulary/manager/SystemFormulas.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormulaDefaults.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormularyState.h"

namespace {

// The same sources the K-line figures fall back on without a formula, so a
// chart shows the same lines before and after the library has started.
const SystemFormula kSystemFormulas[] = {
    {"MA", "均线", "MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);", STYLE_MAIN_CHART},
    {"VOL", "成交量", "VOLUME:VOL;MA5:MA(VOL,5);MA10:MA(VOL,10);", STYLE_OWN_PANE},
    {"MACD", "平滑异同平均", "DIFF:EMA(C,12)-EMA(C,26);DEA:EMA(DIFF,9);MACD:2*(DIFF-DEA);", STYLE_OWN_PANE},
    {"KDJ", "随机指标", "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
     STYLE_OWN_PANE},
    {"OPI", "持仓量", "OPI:AMOUNT;", STYLE_OWN_PANE},
};

// The kind trees whose files a program folder holds once it has started.
const char* const kKindTreeNames[] = {"技术指标", "交易系统", "条件选股", "五彩Ｋ线"};

}  // namespace

const SystemFormula* SystemFormulas(int* count) {
  if (count) *count = static_cast<int>(sizeof kSystemFormulas / sizeof kSystemFormulas[0]);
  return kSystemFormulas;
}

bool IsFirstStart(const CString& folder) {
  for (const char* name : kKindTreeNames) {
    const CFormulaKindTree tree(name, KindOfRootName(name));
    if (::GetFileAttributes(tree.FilePath(folder)) != INVALID_FILE_ATTRIBUTES) return false;
  }
  return true;
}

int EnterSystemFormulas(CMapVariabile* formulas, const CString& folder) {
  if (!formulas) return 0;
  FormulaDefaultStore defaults(folder + "FomulaDefault.cfg");
  int count = 0, entered = 0;
  const SystemFormula* set = SystemFormulas(&count);
  for (int i = 0; i < count; ++i) {
    CValue* held = nullptr;
    if (LookupExpression(formulas, set[i].name, KIND_TECHNICAL, held)) continue;
    auto* formula = new CExpression;
    formula->SetName(set[i].name);
    formula->m_cKind = KIND_TECHNICAL;
    formula->SetDescription(set[i].description);
    formula->SetText(set[i].source);  // compiled as the editor stores a formula
    formula->AddStyle(set[i].style | STYLE_FAVOURITE);
    formulas->AddValue(formula->GetKey(), new CExpValue(formula));
    NotifyHostFormulaChange(formula, '+');
    defaults.Write(formula->GetKey(), set[i].source, false);
    ++entered;
  }
  return entered;
}
