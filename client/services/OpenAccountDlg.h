#pragma once
// The last pages of the account opening: the customer's data, their check
// and the submission (the bank's own card or another bank's), and the
// result page with the gold trading code.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"
#include "tradeapi/NestedMsg.h"

class COpenAcctSusDlg : public CBaseDialog {
 public:
  COpenAcctSusDlg(const std::string& rspCode, const std::string& rspMsg, const std::string& custId,
                  const std::string& account);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  bool Accepted() const { return m_rspCode == "HJ1180"; }
  std::string m_rspCode, m_rspMsg, m_custId, m_account;
};

class COpenAccountDlg : public CDialog {
 public:
  COpenAccountDlg();
  // Fills the province combo from section "city_info" of Setting\Data.ini.
  void LoadCityAndProvince();
  CDataComb& CityCombo() { return m_city; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnProvinceChanged();
  DECLARE_MESSAGE_MAP()

 private:
  std::string Password(COskEdit& edit);

  CWndMsgPassHandle m_messagePass;
  COskEdit m_loginPwd, m_loginPwd2, m_fundPwd, m_fundPwd2;
  CDataComb m_province, m_city;
  CLimitInputEdit m_email, m_zip, m_addr;
  HashtableMsg m_cities;
};
