#pragma once
// The personal customer's contact change (modal, run by the customer
// information window's "修改"): address, postcode, phone, mobile and e-mail,
// checked in that order and sent as 2021 oper_flag 2 with the certificate of
// the session's customer record. The values are checked and sent without
// their surrounding blanks; the record takes them only after the server
// accepted the change.
#include <string>

#include "client/controls/BaseDialog.h"

class CCusInfoModifyDlg : public CBaseDialog {
 public:
  CCusInfoModifyDlg();

  void FillFields();
  bool CheckInput();
  afx_msg void OnBnClickedModify();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedModify(); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_address, m_postcode, m_phone, m_mobile, m_email;
};
