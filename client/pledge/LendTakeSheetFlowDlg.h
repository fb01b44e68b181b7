#pragma once
// The lend take-delivery sheets window (command 1080): the lendings whose
// metal can be taken (5107/2), the varieties of the selected one (5037/10)
// and the take sheets (5101/1); a take-delivery is applied for in the
// editor, a sheet revoked (5101/3), printed (5103) or given a new
// take-delivery password.
#include <cstdint>
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/HostedDialog.h"

class CLendTakeSheetFlowDlg : public CHostedDialog {
 public:
  CLendTakeSheetFlowDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& LendListCtl() { return m_lendList; }
  CMulLanListCtl& DetailListCtl() { return m_detailList; }
  CMulLanListCtl& SheetListCtl() { return m_sheetList; }

  void QueryLendFlows();
  void QueryTakeSheets(const std::string& lendCheckNo);
  void QueryLendDetails(const std::string& localLendNo, const std::string& lendNo);
  // The selected detail rows name one variety (the first non-empty one).
  bool IsSingleVariety();
  std::int64_t SumLentWeight();

  afx_msg void OnQuery();
  afx_msg void OnApply();
  afx_msg void OnRevoke();
  afx_msg void OnPrint();
  afx_msg void OnResetPassword();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnLendFlowChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnTakeSheetChanged(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  // The marked sheet applied successfully, or -1 after the message.
  int AppliedSheet(const char* notApplied);

  CMulLanListCtl m_lendList, m_detailList, m_sheetList;
};

constexpr const char* kLendTakeCanFlowList = "LendTakeCanFlow";
constexpr const char* kLendTakeDetailList = "LendTakeDetail";
constexpr const char* kLendTakeInFlowList = "LendTakeInFlow";
