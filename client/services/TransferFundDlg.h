#pragma once
// The bank fund transfer window (command 1034): the customer's funds, the
// choice of bank account when the bank offers more than one (K009), the
// amount with its capital figures, the fund password and for some accounts
// an SMS code; deposit and withdrawal are confirmed by the customer and
// sent once (3101, operation 3), and today's transfers are listed newest
// first (3101, operation 5).
#include <string>

#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/OskEdit.h"
#include "client/controls/RichBaseEdit.h"
#include "client/controls/WndMsgPass.h"
#include "client/services/DialogControls.h"
#include "client/services/PhoneCodeRequester.h"
#include "tradeapi/NestedMsg.h"

constexpr int kTransferFundCommand = 1034;
constexpr const char* kTransferFundList = "TransferFund";

class CTransferFundDlg : public CHostedDialog {
 public:
  static constexpr int kControlShift = 50;

  CTransferFundDlg(CWnd* parent, bool hosted);
  ~CTransferFundDlg() override;

  CMulLanListCtl& FlowListCtl() { return m_flow; }
  CPhoneCodeRequester& CodeRequester() { return m_code; }
  bool IsFlowShown() const { return m_flowShown; }
  // The code of the selected pay way; empty when none is selected.
  std::string SelectedPayWay() const;

  afx_msg void OnDeposit();
  afx_msg void OnWithdraw();
  afx_msg void OnRefreshFund();
  afx_msg void OnRefreshFlowClicked();
  afx_msg void OnShowHideFlow();
  afx_msg void OnPayWayChanged();
  afx_msg void OnGetCode();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg LRESULT OnAmountChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnFundsUpdated(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateFundPanel();
  void LoadCardInfo();
  void FillPayWayCombo(const HashtableMsg& payWays);
  bool CheckInput();
  void DoTransfer(const char* accessWay);
  void RefreshFlow(bool requery);
  void FitHeight();
  void ReadPassword();
  void ClearPassword();
  void Show(std::initializer_list<int> ids, bool show) { dialogcontrols::Show(this, ids, show); }
  void Enable(std::initializer_list<int> ids, bool on) { dialogcontrols::Enable(this, ids, on); }
  void MoveDown(std::initializer_list<int> ids, int dy) { dialogcontrols::MoveDown(this, ids, dy); }
  std::string Text(int id) const { return dialogcontrols::Text(this, id); }

  bool m_flowShown = false;
  bool m_flowNotLoaded = true;
  int m_fullHeight = 0;
  std::string m_password;
  CMulLanListCtl m_flow;
  CDataComb m_payWay;
  CRichBaseEdit m_tip;
  CMyFilterEdit m_amount;
  CMyFilterEdit m_codeEdit;
  CMyButton m_getCode;
  COskEdit m_passwordEdit;
  CWndMsgPassHandle m_messagePass;
  CToolTipCtrl m_tooltip;
  CPhoneCodeRequester m_code;
};
