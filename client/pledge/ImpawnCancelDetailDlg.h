#pragma once
// The modal editor of a pledge cancellation application: the header of the
// pledge being cancelled (read only), the detail lines to cancel and a hint
// of what of the pledge can still be cancelled per variety; saved through
// transaction 5106. Mode 1 starts a new application from a cancellable
// registration, mode 2 changes an application.
#include <string>

#include "client/messages/MsgImpawn.h"
#include "client/pledge/DetailEditorDlg.h"

// The list row the caller hands to the editor; the editor writes the two
// names into it.
struct ImpawnCancelRow {
  std::string c_local_impawn_no, c_impawn_no, impawn_check_no, c_impawn_stat, impawn_no, impawn_flag, out_cust_id,
      in_cust_id, out_cust_name, in_cust_name, acct_no, op_member_id;
};

class CImpawnCancelDetailDlg : public CDetailEditorDlg {
 public:
  enum Mode { kNew = 1, kChange = 2 };

  explicit CImpawnCancelDetailDlg(CWnd* parent = nullptr);

  // Before DoModal; the title is not shown.
  void SetCancelInfo(const std::string& title, int mode, ImpawnCancelRow* row);

  // The hint for the cancellable rows of an answer whose customer code is
  // the pledgee's; empty without rows.
  static std::string CancelHint(const ArrayListMsg& rows, const std::string& pledgeeCustId);

  afx_msg void OnBnClickedAdd();
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void InitLayoutRules() override;

  DECLARE_MESSAGE_MAP()

 private:
  void QueryCancelableDetails();
  void QueryCancelDetails();

  int m_mode = 0;
  ImpawnCancelRow* m_row = nullptr;
  ArrayListMsg m_cancelable;
};

constexpr const char* kImpawnCancelDetailList = "ImpawnCancelDetail";
