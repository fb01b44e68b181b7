// The openers of the trade-system evaluation.
#include "formulary/analysis/ExchOpeners.h"

#include <cerrno>
#include <cstring>

#include "formulary/analysis/ExchOptimizeDlg.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/FormulaManager.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr WORD kEvaluationWizard = 0x950;
constexpr WORD kBatchEvaluation = 0x960;

// A request without a name opens the wizard with an empty one. The try block covers building the
// sheet as well as its modal loop, so an exception from either ends here and doesn't reach the
// code that dispatched the request.
intptr_t OpenEvaluationWizard(CDlgFormulaMan* manager, intptr_t, ExpressRequest& request) {
  const char* name = static_cast<const char*>(request.m_pFirst);
  try {
    CSheetExchMain sheet(manager, name ? CString(name) : CString());
    sheet.DoModal();
  } catch (...) {
    CString text;
    text.Format("交易系统 other Exception: %s", strerror(errno));
    WriteRunLogFailure("ExchOpeners", __LINE__, text);
  }
  return 0;
}

intptr_t OpenBatchEvaluation(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  CDlgExchOptimize dialog(manager);
  dialog.DoModal();
  return 0;
}

}  // namespace

// Ties each request number to its function. The openers have internal linkage, so this
// registration is the only way to them from outside.
void InstallExchOpeners() {
  InstallAnalysisOpener(kEvaluationWizard, OpenEvaluationWizard);
  InstallAnalysisOpener(kBatchEvaluation, OpenBatchEvaluation);
}
