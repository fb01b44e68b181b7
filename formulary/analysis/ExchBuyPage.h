#pragma once
// The wizard's page "买入设置" (template 135): the test period, whether the
// forced close at the end counts, the buy condition (a line of the formula
// compared with a number or another line; fixed to the formula's own
// signal for anything but a technical indicator), the size of a buy and
// what repeated signals do. The controls are loaded from the page's record
// every time the page is shown; leaving it checks and applies them.
//
// A stored test date that is no calendar date shows as the default period
// (the year up to today).
#include <afxcmn.h>

#include <vector>

#include "formulary/analysis/ExchPageBase.h"

class CWizPageExchBuy : public CWizPageExchBase {
 public:
  explicit CWizPageExchBuy(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;
  BOOL SaveControls() override;
  BOOL LoadFrom(TExchHead* record) override;
  // Fills the controls from the record again (also when the formula changed).
  void Reload();
  const TExchBuy& Record() const { return m_Buy; }

  // The sheet's formula's drawn output lines ("第1条指标线" for a single
  // unnamed line or none).
  std::vector<CString> FormulaLines() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ConditionRule(int type);
  void OperandsByType(int type);
  void SecondFromFirst();
  void BuyMethodRule(int method);
  void RepeatRule(int method);
  // Fills combo id with the lines other than the one selected in 1351.
  void FillOtherLines(UINT id);
  void ShowItem(UINT id, bool show);
  void EnableItem(UINT id, bool enable);
  int Selection(UINT id);
  CString ComboText(UINT id);
  void SelectText(UINT id, const CString& text);

  TExchBuy m_Buy;
  CDateTimeCtrl m_wndBegin;
  CDateTimeCtrl m_wndEnd;
  std::vector<CString> m_lines;
};
