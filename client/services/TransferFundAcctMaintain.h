#pragma once
// The bank card maintenance window (commands 1149, 1150, 1151): binds or
// changes the card of the customer's own bank (mode 0, K007), binds or
// changes a card of another bank with its reserved mobile number (mode 1,
// K008 operation 1), or unbinds that card with an SMS code (mode 2, K008
// operation 2). Every success reloads the card information (K009).
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/DataCombos.h"
#include "client/services/DialogControls.h"
#include "client/services/PhoneCodeRequester.h"

constexpr int kOwnCardCommand = 1149;
constexpr int kOtherCardCommand = 1150;
constexpr int kUnbindCardCommand = 1151;

class CTransferFundAcctMaintain : public CBaseDialog {
 public:
  enum Mode { kOwnBank = 0, kOtherBank = 1, kUnbindOther = 2 };
  static constexpr int kStep = 30;

  CTransferFundAcctMaintain(CWnd* parent, int mode, bool hosted);
  ~CTransferFundAcctMaintain() override;
  BOOL Create(CWnd* parent);

  int Mode() const { return m_mode; }
  CPhoneCodeRequester& CodeRequester() { return m_code; }
  afx_msg void OnConfirm();
  afx_msg void OnGetCode();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnConfirm(); }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyModeLayout();
  void LoadInfo();
  void LoadBankList();
  bool CheckInput();
  std::string CardNumber() const;
  std::string Text(int id) const { return dialogcontrols::Text(this, id); }
  void Show(std::initializer_list<int> ids, bool show) { dialogcontrols::Show(this, ids, show); }
  void Enable(std::initializer_list<int> ids, bool on) { dialogcontrols::Enable(this, ids, on); }
  void Move(std::initializer_list<int> ids, int dy) { dialogcontrols::MoveDown(this, ids, dy); }
  void MoveTo(int id, int anchorId);
  void WipeCode();

  int m_mode;
  CDataComb m_bank;
  CDataComb m_secondClass;
  CMyFilterEdit m_card;
  CMyFilterEdit m_mobile;
  CMyButton m_getCode;
  CPhoneCodeRequester m_code;
};

// The window of one mode as a service window of the main window: made by
// the main window's maker for its command.
template <int ModeOfWindow>
class CTransferFundAcctMaintainOf : public CTransferFundAcctMaintain {
 public:
  CTransferFundAcctMaintainOf(CWnd* parent, bool hosted) : CTransferFundAcctMaintain(parent, ModeOfWindow, hosted) {}
};
