#pragma once
// The wizard's first page "选择方法" (template 134): the formula to test,
// picked in the formula manager's kind trees (technical indicators, trade
// systems, selection conditions), its period and the exact ex-rights
// option. Picking another formula hands it to the evaluation at once (its
// parameters are offered for optimisation, the buy condition starts
// afresh); the period and the option reach the evaluation when the page is
// left forward, which needs a formula ("请选择指标!").
#include "formulary/analysis/ExchPageBase.h"
#include "formulary/analysis/ParamWizardEdit.h"
#include "formulary/manager/ManagerLists.h"

class CWizPageExchSelIndicator : public CWizPageExchBase {
 public:
  explicit CWizPageExchSelIndicator(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;
  int OnWizardNext() override { return 0; }
  BOOL LoadFrom(TExchHead* record) override;

  // A formula picked in the tree (wParam 0x800000) or anything else.
  void OnFormulaChosen(WPARAM code, CExpression* formula);
  const TExchExp& Record() const { return m_Exp; }
  CExpTabCtrl& FormulaTabs() { return m_wndFormulaTabs; }
  CEditEidolon& Description() { return m_wndDescription; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetUpTree();
  void ShowDescription(CExpression* formula);

  TExchExp m_Exp;
  CExpTabCtrl m_wndFormulaTabs;
  CEditEidolon m_wndDescription;
};
