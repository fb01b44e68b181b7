#pragma once
// "预警分析" (template 374), modal: the manager's alarm records filtered by
// condition name, stock code and a month-and-day range, and their export
// to a text file. The records are the manager's and are only read.
//
// The date bounds are AlarmTimeCode values (month and day, no year; -1 for
// none): records of 31 December and 1 January fall in month-day order.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "formulary/analysis/AlarmRecords.h"
#include "quotation/controls/dialogs/BaseDialog.h"

extern const char* const kAllAlarmConditions;  // "所有条件"
extern const char* const kAllAlarmStocks;      // "所有股票"

class CDlgAlarmAnalysis : public CQelBaseDialog {
 public:
  using Records = std::vector<std::unique_ptr<AlarmDisplayData>>;
  CDlgAlarmAnalysis(const Records* records, CWnd* parent, const CString& condition = kAllAlarmConditions);
  INT_PTR DoModal() override;

  // Refills the list with the filters and bounds (-1 for none).
  void FillList(int lowerBound, int upperBound);
  // Writes the shown records to a text file; false when it cannot be made.
  bool Export(const CString& path);
  const std::vector<int>& Shown() const { return m_shown; }
  void SetConditionFilter(const CString& text) { m_strCondition = text; }
  void SetStockFilter(const CString& text) { m_strStock = text; }
  int LowerBound() const { return m_nLower; }
  int UpperBound() const { return m_nUpper; }
  // The range of the two pickers' dates, checked as closing the start
  // (true) or the end picker does; a refused range puts the pickers back.
  void TakePickedRange(bool startPicker);
  // Today's upper bound (month, day, 23:59); tests put in their own.
  int (*today)() = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnExport();
  void FillCombos();
  void SetPickers(int lower, int upper);
  int PickerCode(UINT id, bool endOfDay) const;

  const Records* m_pRecords;
  CString m_strCondition;
  CString m_strStock;
  int m_nLower = -1;
  int m_nUpper = -1;
  std::vector<int> m_shown;
  CListCtrl m_list;
};
