#pragma once
// "参数优选设置" (template 7122), modal: which of at most four formula
// parameters an optimisation varies, and each one's lowest value, highest
// value and step. It edits a copy of the record and writes it back on
// "确定" only, which refuses settings of more than 10000 calculations. A
// record without parameters shows no rows ("无参数，无法进行优化设置!") and
// "确定" then writes it back unchanged. After the dialog `m_bChanged` tells
// whether anything was changed (filling the rows counts as a change).
#include <afxwin.h>

#include "formulary/analysis/ExchRecords.h"
#include "quotation/controls/dialogs/BaseDialog.h"

// The most calculations an optimisation may need.
constexpr int kExchMostCombinations = 10000;

class CDlgExchParamSet : public CQelBaseDialog {
 public:
  enum : UINT { IDD = 7122 };
  CDlgExchParamSet(TExchOptimize* target, CWnd* parent);
  INT_PTR DoModal() override;

  const TExchOptimize& WorkingCopy() const { return m_Optimize; }
  BOOL m_bChanged = FALSE;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Enter accepts as "确定" does (checked, written back).
  void OnOK() override { OnAccept(); }

 private:
  void ShowRow(int row, bool show);
  void EnableRow(int row, bool enable);
  void UpdateCount();
  void OnRowTicked(int row);
  void OnEditChanged(UINT id);
  void OnAccept();

  TExchOptimize m_Optimize;
  TExchOptimize* m_pTarget;
  bool m_bFilling = false;
};
