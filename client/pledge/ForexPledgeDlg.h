#pragma once
// The foreign currency offset application window (command 1111): the
// customer's applications by number, dates, item, sub-type and state
// (3801/1), and the detail with which an application is added, modified
// or deleted (3801/2, 3, 4); for the chosen offset the foreign currency
// available, the discount rate, the reference price and quota and the unit
// (3801/6).
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"

class CForexPledgeDlg : public CHostedDialog {
 public:
  // Modes of the window; `SetButtonState` takes them too, and 10 and 11,
  // which enable or disable only modify and delete.
  enum Mode { kIdle = 1, kAdding = 2, kModifying = 3, kDeleting = 4, kViewing = 5 };

  CForexPledgeDlg(CWnd* parent, bool hosted);

  int GetMode() const { return m_mode; }
  const std::string& PledgeNo() const { return m_pledgeNo; }
  CMulLanListCtl& ListCtl() { return m_list; }

  void SetButtonState(int mode);
  void ClearDetail();
  bool ValidateInput();
  void QueryFundInfo();

  afx_msg void OnQuery();
  afx_msg void OnAdd();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  afx_msg void OnSave();
  afx_msg void OnCancelEdit();
  afx_msg void OnClose();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnApplicationChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnQueryItemChanged();
  afx_msg void OnOffsetItemChanged();
  afx_msg void OnSubTypeChanged();
  afx_msg void OnCustomerLeft();

  DECLARE_MESSAGE_MAP()

 private:
  void InitControls();
  void ShowCustomerName();
  bool Send(int operFlag);
  std::string Text(int id) const;

  int m_mode = 0;
  std::string m_pledgeNo;
  CMulLanListCtl m_list;
  CDataComb m_qItem, m_qSubType, m_qState, m_item, m_subType, m_variety;
  CLimitInputEdit m_qNo, m_cust, m_quantity;
  std::string m_itemNull, m_subTypeNull, m_varietyNull, m_amountNull, m_addName, m_modifyName;
};

constexpr const char* kForexPledgeFlowList = "ForexPledgeFlow";
