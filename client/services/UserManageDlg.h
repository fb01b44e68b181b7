#pragma once
// The operators of the customer account (command 1119): the list of 1013
// oper_flag 5 and the five operations, each run in the operator information
// dialog in its mode: add (1), modify (2), cancel (4, after a warning),
// details (5, read-only, rights in view mode) and password reset (6, 1014
// oper_flag 1). The server sets a new or reset operator's password (the
// last six characters of the certificate number, as the message says).
#include <functional>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"

constexpr int kUserManageCommand = 1119;

class CUserInfoExDlg : public CBaseDialog {
 public:
  static constexpr int kAdd = 1;
  static constexpr int kModify = 2;
  static constexpr int kCancel = 4;
  static constexpr int kDetail = 5;
  static constexpr int kResetPassword = 6;

  // Runs the rights dialog for the operator in view (0) or edit (1) mode.
  using RightsRunner = std::function<void(const std::string& operatorId, int mode)>;
  static void SetRightsRunner(RightsRunner runner);

  CUserInfoExDlg();
  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }

  static bool CheckOperatorId(const std::string& id, std::string& reason);
  bool CheckInput();
  void SetReadOnly(bool readOnly);

  std::string m_operatorId, m_name, m_contact, m_certNum;

  afx_msg void OnBnClickedRights();
  afx_msg void OnBnClickedOk();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override { OnBnClickedOk(); }
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyMode();

  int m_mode = 0;
  CLimitInputEdit m_idEdit, m_nameEdit, m_contactEdit, m_certEdit;
};

class CUserManageDlg : public CHostedDialog {
 public:
  // Runs the information dialog as set up; its result.
  using InfoRunner = std::function<int(CUserInfoExDlg& dialog)>;
  static void SetInfoRunner(InfoRunner runner);

  CUserManageDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& OperatorList() { return m_list; }
  void QueryOperators();
  void LoadRowIntoInfoDlg(int row, CUserInfoExDlg& dialog);

  afx_msg void OnBnClickedAdd() { RunOperation(CUserInfoExDlg::kAdd); }
  afx_msg void OnBnClickedModify() { RunOperation(CUserInfoExDlg::kModify); }
  afx_msg void OnBnClickedCancelOperator() { RunOperation(CUserInfoExDlg::kCancel); }
  afx_msg void OnBnClickedDetail() { RunOperation(CUserInfoExDlg::kDetail); }
  afx_msg void OnBnClickedReset() { RunOperation(CUserInfoExDlg::kResetPassword); }

 protected:
  BOOL OnInitDialog() override;
  void ApplyColors() override;
  void DoDataExchange(CDataExchange* exchange) override;
  DECLARE_MESSAGE_MAP()

 private:
  void RunOperation(int mode);

  CMulLanListCtl m_list;
};
