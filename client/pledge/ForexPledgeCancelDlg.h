#pragma once
// The foreign currency offset cancellation window (command 1112): the
// customer's offset applications by item, sub-type, state and dates (3801),
// the cancellation applications of the selected one (3803/1), and a
// cancellation application for an application that is checked and in force
// (3803/2).
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"

class CForexPledgeCancelDlg : public CHostedDialog {
 public:
  CForexPledgeCancelDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& ApplicationListCtl() { return m_applicationList; }
  CMulLanListCtl& CancelListCtl() { return m_cancelList; }

  // 1 enables the revoke button, 0 disables it, anything else does nothing.
  void EnableRevoke(int enable);

  afx_msg void OnQuery();
  afx_msg void OnRevoke();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnApplicationChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnQueryItemChanged();

  DECLARE_MESSAGE_MAP()

 private:
  void QueryCancelFlow(const std::string& pledgeNo);

  CMulLanListCtl m_applicationList, m_cancelList;
  CDataComb m_item, m_subType, m_state;
};

constexpr const char* kOffsetImpawnFlowList = "OffsetImpawnFlow";
constexpr const char* kOffsetImpawnCancelFlowList = "OffsetImpawnCancelFlow";
