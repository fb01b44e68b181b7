// The openers of the selection tools.
#include "formulary/analysis/SelectOpeners.h"

#include "formulary/analysis/UniteAnalysis.h"

#include "formulary/analysis/BlockAnalysis.h"
#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/IndicatorSelectDlg.h"
#include "formulary/analysis/IntelligentSelectDlg.h"
#include "formulary/analysis/ParamWizardEdit.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "platform/idtable.h"

namespace {

// Publishes the running dialog in the requester's variable.
class Published {
 public:
  // A null `m_pSecond` means the requester wants no address, and both ends then do nothing. The
  // slot receives the address as a `CWnd*`, so whoever reads it back from the untyped variable
  // must cast it to `CWnd*` first.
  Published(const ExpressRequest& request, CWnd* dialog) : slot_(static_cast<void**>(request.m_pSecond)) {
    if (slot_) *slot_ = dialog;
  }
  // The openers declare this object after the dialog, so it is destroyed first and the slot is
  // null before the dialog goes.
  ~Published() {
    if (slot_) *slot_ = nullptr;
  }
  // A copy would clear the slot when it died, while the dialog was still running.
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

 private:
  void** slot_;
};

// Registered for two codes and told apart by `m_wCode`, since the second parameter is ignored.
intptr_t OpenCondition(CDlgFormulaMan* manager, intptr_t, ExpressRequest& request) {
  const bool sorting = request.m_wCode == 0xA00;
  // other codes of the group belong to other tools
  if (!sorting && request.m_wCode != 0x900) return 0;
  // Sorting goes to the host window. Selection takes the window whose 32-bit id is in
  // `m_nValues[1]`, and falls back to the host when that resolves to null.
  HWND target = sorting ? Library().hostWindow : platform::ResolveAs<HWND__>((uint32_t)request.m_nValues[1]);
  if (!target) target = Library().hostWindow;
  const char* name = static_cast<const char*>(request.m_pFirst);
  CDlgCondition dialog(manager, sorting ? 1 : 0, target, name ? CString(name) : CString());
  Published published(request, &dialog);
  dialog.DoModal();
  return 0;
}

intptr_t OpenIndicatorSelection(CDlgFormulaMan* manager, intptr_t, ExpressRequest& request) {
  CDlgIndicatorSelStock dialog(manager);
  Published published(request, &dialog);
  dialog.DoModal();
  return 0;
}

intptr_t OpenIntelligentSelection(CDlgFormulaMan* manager, intptr_t, ExpressRequest& request) {
  CDlgIntelligentSelStock dialog(manager);
  Published published(request, &dialog);
  dialog.DoModal();
  return 0;
}

intptr_t OpenBlockAnalysisWindow(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  OpenBlockAnalysis(manager);
  return 0;
}

// A new window each time; it deletes itself when it goes.
intptr_t OpenUniteAnalysisWindow(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  // On the heap because the window outlives this call, unlike the modal dialogs above, which can
  // be locals.
  auto* window = new CDlgUniteAnalysis(manager);
  if (!window->CreateWindowIn(manager)) {
    delete window;
    return 0;
  }
  window->ShowWindow(SW_SHOW);
  return 0;
}

}  // namespace

void InstallSelectionTools() {
  InstallAnalysisOpener(0x900, OpenCondition);
  InstallAnalysisOpener(0xA00, OpenCondition);
  InstallAnalysisOpener(0x920, OpenIndicatorSelection);
  InstallAnalysisOpener(0x930, OpenIntelligentSelection);
  InstallAnalysisOpener(0xB00, OpenBlockAnalysisWindow);
  InstallAnalysisOpener(0xC00, OpenUniteAnalysisWindow);
  InstallParamWizardPanel();
}
