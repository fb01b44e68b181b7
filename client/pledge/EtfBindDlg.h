#pragma once
// The ETF binding window (command 1082): the customer's fund bindings
// (4530/1), and binding a fund to a securities account or removing the
// binding (4530/2 and 3). A fund is traded only once it is bound.
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "tradeapi/NestedMsg.h"

class CEtfBindDlg : public CHostedDialog {
 public:
  enum Mode { kReset = 0, kNotBound = 1, kBound = 2 };

  CEtfBindDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& BindListCtl() { return m_list; }
  void SetBindMode(int mode);

  afx_msg void OnBnClickedQuery();
  afx_msg void OnFundChanged();
  afx_msg void OnBnClickedBind();
  afx_msg void OnBnClickedUnbind();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnListChanged(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowBinding(const std::string& etfId);
  bool CheckBindInput();
  std::string Text(int id) const;
  void Enable(int id, bool on);

  HashtableMsg m_bindings;
  bool m_queried = false;
  CMulLanListCtl m_list;
  CDataComb m_fund;
  CLimitInputEdit m_acctNo, m_stockNo, m_unit;
};

constexpr const char* kEtfBindList = "ETFBind";
