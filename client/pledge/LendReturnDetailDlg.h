#pragma once
// The modal editor of a lend-return application (gold given back at the
// end of a lending): the parties of the lending, the interest, the detail
// lines to return and a hint of what of the lending can still be returned;
// saved through transaction 5109. Opened by the lend-return window with
// one of its rows in mode 1 (view), 2 (new) or 3 (change).
#include <memory>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgLend.h"

class CTextDlg;
class DetailLines;

// The row of the lend-return window the editor starts from.
struct LendReturnFlowInfo {
  std::string c_local_lend_no, lend_check_no, c_lend_no, c_lend_stat, c_lend_check_no, lend_flag, op_member_id,
      in_cust_id, out_cust_id, in_cust_name, out_cust_name, interest, acct_no;
};

class CLendReturnDetailDlg : public CBaseDialog {
 public:
  enum Mode { kView = 1, kNew = 2, kChange = 3 };

  explicit CLendReturnDetailDlg(CWnd* parent = nullptr);
  ~CLendReturnDetailDlg() override;

  // Before DoModal; the record is read during initialisation only.
  void SetReturnInfo(int mode, const LendReturnFlowInfo* info);

  CMulLanListCtl& ReturnableListCtl() { return m_returnableList; }
  CMulLanListCtl& DetailListCtl() { return m_detailList; }
  // The text of the hint window.
  std::string HintText() const;

  // The hint for the returnable rows of an answer (position-read) and the
  // declaring side's code; empty without rows.
  static std::string ReturnableHint(const ArrayListMsg& rows, const std::string& lendFlag);

  afx_msg void OnBnClickedAdd();
  afx_msg void OnBnClickedChange();
  afx_msg void OnBnClickedDelete();
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void InitLayoutRules() override;
  void ApplyColors() override;
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void QueryReturnable();
  void QueryDetails();
  void RefreshHint();
  std::string Text(int id) const;
  DetailLines Lines();

  int m_mode = kView;
  const LendReturnFlowInfo* m_info = nullptr;
  std::string m_acctNo;
  ArrayListMsg m_returnable;
  HashtableMsg m_details;
  std::unique_ptr<CTextDlg> m_hint;
  CCmbCodeTable m_flag, m_stat;
  CLimitInputEdit m_interest;
  CMulLanListCtl m_returnableList, m_detailList;
};

constexpr const char* kLendCanReturnList = "LendCanReturnDetail";
constexpr const char* kLendReturnDetailList = "LendReturnDetail";
