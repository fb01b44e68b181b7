#pragma once
// The alarm parameters "预警设置" (template 7092), modal: the calculation
// period of all conditions (AlarmCalcPeriod) and a sound file, for one
// condition (single mode, from the condition editor's "高级") or for the
// manager's current condition or every condition (list mode, from the
// manager's "设置...", which also reads the two options afterwards). A
// period that is no whole number of seconds from 1 to 86400 is refused with
// a message naming the field; the dialog stays open with the text typed.
#include <afxwin.h>

#include <memory>
#include <vector>

#include "formulary/analysis/AlarmRecords.h"
#include "quotation/controls/dialogs/BaseDialog.h"

// The longest period; the arrows wrap round between 1 and it.
constexpr int kLongestAlarmPeriod = 86400;

// The period typed: a whole number of seconds from 1 to the longest period.
bool ParseAlarmPeriod(const CString& text, int& period);

class CDlgAlarmParamSet : public CQelBaseDialog {
 public:
  using Conditions = std::vector<std::unique_ptr<CAdvancedAlarmData>>;
  // Single mode: one condition (index -1), both boxes cleared.
  CDlgAlarmParamSet(CAdvancedAlarmData* condition, int index, WORD options, CWnd* parent);
  // List mode: the manager's conditions and its current one.
  CDlgAlarmParamSet(Conditions* conditions, int index, WORD options, CWnd* parent);
  INT_PTR DoModal() override;

  bool ShareSound() const { return m_bShareSound; }
  bool SaveRecords() const { return m_bSaveRecords; }
  int Period() const { return m_nPeriod; }
  // One step of the arrows (delta as the up-down control reports it).
  void StepPeriod(int delta);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Browse();
  CAdvancedAlarmData* Target() const;

  CAdvancedAlarmData* m_pCondition = nullptr;
  Conditions* m_pConditions = nullptr;
  int m_nIndex;
  int m_nPeriod;
  CString m_strSound;
  bool m_bShareSound = false;
  bool m_bSaveRecords = false;
};
