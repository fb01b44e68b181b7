#pragma once
// The wizard's page "平仓设置" (template 136): the close rules (after a
// number of periods, stop profit, stop loss, fall back from the highest
// price, sideways). The controls are loaded from the page's record every
// time the page is shown; leaving the page needs at least one rule, and the
// period, profit and loss rules need a value above 0. Periods and percents
// are stored as whole numbers (the digits before a decimal point).
#include "formulary/analysis/ExchPageBase.h"

class CWizPageExchSell : public CWizPageExchBase {
 public:
  explicit CWizPageExchSell(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;
  BOOL SaveControls() override;
  BOOL LoadFrom(TExchHead* record) override;
  // The checks of the controls; FALSE (after saying why) when one fails.
  BOOL CheckControls();
  const TExchSell& Record() const { return m_Sell; }

 private:
  void LoadControls();
  bool Ticked(UINT id) { return IsDlgButtonChecked(id) == BST_CHECKED; }
  CString Text(UINT id);

  TExchSell m_Sell;
};
