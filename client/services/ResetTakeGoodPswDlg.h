#pragma once
// The delivery password reset dialog: a new six-digit delivery password for
// one take sheet (G501), opened modally by a take-delivery window for the
// sheet selected in its list.
#include <memory>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"

class CResetTakeGoodPswDlg : public CBaseDialog {
 public:
  static constexpr int kPasswordLength = 6;

  CResetTakeGoodPswDlg(CWnd* parent, bool hosted);
  ~CResetTakeGoodPswDlg() override;
  void SetSheetNo(const std::string& sheetNo) { m_sheetNo = sheetNo; }
  const std::string& SheetNo() const { return m_sheetNo; }

  bool CheckNewPassword();
  afx_msg void OnConfirm();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyFonts() override;
  void OnOK() override { OnConfirm(); }
  afx_msg void OnKeysButton() {}
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Wipe();

  std::string m_sheetNo;
  std::string m_new, m_confirm;
  COskEdit m_newEdit, m_confirmEdit;
  std::unique_ptr<CWndMsgPassHandle> m_messagePass;
};
