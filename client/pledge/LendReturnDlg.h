#pragma once
// The lend return window (command 1079): the lendings whose metal can
// still be returned (5107) and the return flows (5108); from a lending a
// return application is made in the editor, and a return flow is viewed,
// modified, deleted, sent to the exchange or revoked there by its state
// (5109).
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "client/pledge/LendReturnDetailDlg.h"

class CLendReturnDlg : public CHostedDialog {
 public:
  CLendReturnDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& ReturnableListCtl() { return m_returnableList; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }

  void DisableActionButtons();
  bool QueryReturnableLends();
  void QueryReturnFlows(const std::string& lendCheckNo);
  // The editor's input from a row of the returnable list or of the flows.
  LendReturnFlowInfo FillInput(int row, bool returnable);

  afx_msg void OnQuery();
  afx_msg void OnApplyReturn();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  afx_msg void OnSendApplication();
  afx_msg void OnRevokeApplication();
  afx_msg void OnClose();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnLendChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnReturnFlowChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnViewDetail(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  bool DatesInOrder(std::string& begin, std::string& end);
  int RunEditor(int mode);
  void RunAction(int kind);
  std::string Text(int id) const;

  CMulLanListCtl m_returnableList, m_flowList;
  CLimitInputEdit m_localNo, m_outCust, m_inCust;
};

constexpr const char* kLendCanReturnFlowList = "LendCanReturnFlow";
constexpr const char* kLendReturnFlowList = "LendReturnFlow";
