#pragma once
// The first page of the account opening: the card and the certificate. It
// tells the customer when the exchange is outside its trading time, offers
// the certificate types of Setting\Data.ini and the bank, has the server
// check card and certificate, and leaves the customer's identity in the
// field map for the later pages. The picture beside the bank shows the
// banks' payment limits.
#include <functional>
#include <string>

#include "client/controls/BaseEdit.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/BaseDialog.h"
#include <afxcmn.h>
#include "tradeapi/NestedMsg.h"

// Shows the limits table of the answer (htm_bank_list) modally. The bank
// limits window installs itself here; until then the rows are listed in a
// message box.
using BankLimitsViewer = std::function<void(const HashtableMsg& banks)>;
void SetBankLimitsViewer(BankLimitsViewer viewer);

class CAcctVerifyDlg : public CBaseDialog {
 public:
  static constexpr int kOtherBankShift = 56;
  static constexpr int kMaxCardLength = 32;
  static constexpr int kMaxCertLength = 30;

  CAcctVerifyDlg();
  bool IsPassed() const { return m_passed; }
  bool OtherBankFieldsShown() const { return m_otherShown; }
  // The bank combo: only the bank itself is offered; other banks are added
  // by whoever offers them.
  CDataComb& BankCombo() { return m_bank; }
  const HashtableMsg& BankList() const { return m_bankList; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnBankChanged();
  afx_msg void OnPhoneFocus();
  afx_msg void OnLimits();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadCertType();
  bool DownBankAlm();
  void FillCertTypes(bool firstOnly);
  void ShowOtherBankFields(bool show);
  std::string PhoneText() const;

  bool m_passed = false;
  bool m_otherShown = true;
  bool m_closing = false;
  int m_width = 0, m_height = 0;
  HashtableMsg m_certTypes;
  HashtableMsg m_bankList;
  CDataComb m_bank;
  CDataComb m_certType;
  CMyFilterEdit m_card;
  CMyFilterEdit m_certNum;
  CMyFilterEdit m_phone;
  CLimitInputEdit m_name;
  CToolTipCtrl m_tip;
};
