#pragma once
// "将股票...加入现有或新建的预警中" (template 7110), modal over the host
// window: puts the stock selected in the host's active view into an alarm
// condition of the manager (conditions that watch a block are not offered),
// optionally starting alarming, or starts a new condition with it.
//
// It asks the host with "Compile Data" 32 (the host answers with code 0
// and the array of selected stocks) and 19, and the manager with its
// requests 1 (add), 2 (new), 3 (current condition) and 6 (start).
#include <afxcmn.h>
#include <afxwin.h>

#include <map>
#include <vector>

#include "formulary/analysis/AlarmRecords.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgAlarmMan;

// Results of adding.
constexpr int kAlarmStockAdded = 0;
constexpr int kAlarmStockThere = 1;
constexpr int kAlarmStockFailed = 2;

class CDlgAddStockToAlarm : public CQelBaseDialog {
 public:
  CDlgAddStockToAlarm(CDlgAlarmMan* manager, CWnd* parent);
  INT_PTR DoModal() override;

  // Adds the first selected stock to the condition chosen last: one of the
  // results above.
  int AddToSelected();
  const AlarmStocks& Stocks() const { return m_stocks; }
  // The condition index of a list row, -1 for none.
  int ConditionOfRow(int row) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT SendToHost(WPARAM code, LPARAM argument) const;
  LRESULT SendToManager(WPARAM code, LPARAM argument) const;
  void SetButtons(bool on);
  void OnRowClick(int row);
  void AddAndTell();
  void AddAndStart();
  void OnNew();
  CString FirstCode() const;

  CDlgAlarmMan* m_pManager;
  StockUserInfo* m_pNewWith = nullptr;  // the stock 新建 starts a condition with
  AlarmStocks m_stocks;                 // the host's records
  std::map<int, int> m_rows;            // list row → condition index
  CListCtrl m_list;
  CImageList m_images;
};
