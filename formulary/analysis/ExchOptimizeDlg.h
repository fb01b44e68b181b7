#pragma once
// "交易优选" (template 7124), modal: every ticked trade-system formula of
// the manager tested one after the other by the batch calculator, each with
// its parameters optimised, and the best run of each listed. The test
// stocks are the default stock ("缺省测试策略", taken when nothing was
// chosen) or an own list ("自定测试策略"). "开始" starts and "停止" stops the batch; its end shows
// "完成优选!". The batch runs over the test period picked (or all local
// data, "本地全部数据") and keeps the best run of each formula by the test
// target; the wizard's last settings are never written by the batch, and
// its test period comes back when the dialog goes.
// The batch stops when the dialog goes.
#include <afxcmn.h>

#include "formulary/analysis/ExchBatchCalc.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"

class CDlgExchOptimize : public CQelBaseDialog {
 public:
  enum : UINT { IDD = 7124 };
  explicit CDlgExchOptimize(CWnd* parent);
  ~CDlgExchOptimize() override;
  INT_PTR DoModal() override;

  CExchBatchCalc& Batch() { return m_Batch; }
  CListCtrl& List() { return m_wndList; }
  void UseDefaultStocks();
  void ChooseOwnStocks();
  void StartOrStop();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void EnablePickers();
  // The period and target of the batch from the controls; FALSE (with a
  // message) for an empty period.
  BOOL TakeTestSettings();

  CExchBatchCalc m_Batch;
  CListCtrl m_wndList;
  CQelProgressCtrl m_wndProgress;
  CDateTimeCtrl m_wndBegin;
  CDateTimeCtrl m_wndEnd;
  bool m_bPeriodTaken = false;
  int m_nSavedBegin = 0;
  int m_nSavedEnd = 0;
};
