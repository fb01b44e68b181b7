#pragma once
// The wizard's last step "测试设置" (template 138): the evaluation's
// settings as a report, and "优化参数" to choose the parameters an
// optimisation varies. The page works on a copy of the evaluation's
// optimisation record, taken again every time it is shown and handed back
// when it is left.
#include "formulary/analysis/ExchPageBase.h"
#include "formulary/analysis/ExchReport.h"

class CWizPageExchResult : public CWizPageExchBase {
 public:
  explicit CWizPageExchResult(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;
  void ChooseParameters();
  const TExchOptimize& Record() const { return m_Optimize; }
  CRichEditCtrlResult& Report() { return m_wndReport; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSettings();

  TExchOptimize m_Optimize;
  CRichEditCtrlResult m_wndReport;
};
