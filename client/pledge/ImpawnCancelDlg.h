#pragma once
// The pledge cancellation window (command 1078): the pledge registrations
// that can still be cancelled (5104) and the cancellation applications
// (5105); from a registration a new application is prepared, and an
// application is changed, deleted, sent to the exchange or withdrawn by its
// state (5106). Applications are edited in `CImpawnCancelDetailDlg`.
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"

class CImpawnCancelDlg : public CHostedDialog {
 public:
  CImpawnCancelDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& CancelableListCtl() { return m_cancelableList; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }

  void DisableActions();

  afx_msg void OnBnClickedQuery();
  afx_msg void OnBnClickedNew();
  afx_msg void OnBnClickedChange();
  afx_msg void OnBnClickedDelete();
  afx_msg void OnBnClickedSend();
  afx_msg void OnBnClickedWithdraw();
  afx_msg void OnBnClickedClose();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnCancelableChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnFlowChanged(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  bool DatesInOrder(std::string& begin, std::string& end);
  bool QueryCancelable();
  void QueryCancelFlow(const std::string& checkNo, const std::string& flag);
  void RunAction(int kind);
  int SelectedFlow();

  CMulLanListCtl m_cancelableList, m_flowList;
  CLimitInputEdit m_qLocalNo, m_qOutCust, m_qInCust;
};

constexpr const char* kImpawnCanCancelFlowList = "ImpawnCanCancelFlow";
constexpr const char* kImpawnCancelFlowList = "ImpawnCancelFlow";
