#pragma once
// The modal editor of a lend-return application (gold given back at the
// end of a lending): the parties of the lending, the interest, the detail
// lines to return and a hint of what of the lending can still be returned;
// saved through transaction 5109. Opened by the lend-return window with
// one of its rows in mode 1 (view), 2 (new) or 3 (change).
#include <string>

#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgLend.h"
#include "client/pledge/DetailEditorDlg.h"

// The row of the lend-return window the editor starts from.
struct LendReturnFlowInfo {
  std::string c_local_lend_no, lend_check_no, c_lend_no, c_lend_stat, c_lend_check_no, lend_flag, op_member_id,
      in_cust_id, out_cust_id, in_cust_name, out_cust_name, interest, acct_no;
};

class CLendReturnDetailDlg : public CDetailEditorDlg {
 public:
  enum Mode { kView = 1, kNew = 2, kChange = 3 };

  explicit CLendReturnDetailDlg(CWnd* parent = nullptr);

  // Before DoModal; the record is read during initialisation only.
  void SetReturnInfo(int mode, const LendReturnFlowInfo* info);

  CMulLanListCtl& ReturnableListCtl() { return m_returnableList; }

  // The hint for the returnable rows of an answer (position-read) and the
  // declaring side's code; empty without rows.
  static std::string ReturnableHint(const ArrayListMsg& rows, const std::string& lendFlag);

  afx_msg void OnBnClickedAdd();
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void InitLayoutRules() override;
  void ApplyColors() override;

  DECLARE_MESSAGE_MAP()

 private:
  void QueryReturnable();
  void QueryDetails();
  void RefreshHint();

  int m_mode = kView;
  const LendReturnFlowInfo* m_info = nullptr;
  ArrayListMsg m_returnable;
  HashtableMsg m_details;
  CLimitInputEdit m_interest;
  CMulLanListCtl m_returnableList;
};

constexpr const char* kLendCanReturnList = "LendCanReturnDetail";
constexpr const char* kLendReturnDetailList = "LendReturnDetail";
