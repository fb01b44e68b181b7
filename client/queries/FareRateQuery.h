#pragma once
// The customer's actual fee rates per instrument and fee item, for the last
// exchange date: one transaction 2001 per press of the query button.
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/InstCodeCombo.h"
#include "client/messages/MsgFund.h"
#include "client/queries/QueryWindowBase.h"

class CAcctFareFlowQueryDlg : public CQueryWindow {
 public:
  CAcctFareFlowQueryDlg(CWnd* parent, bool hosted);

  void LoadTexts() override;
  void ApplyColors() override;
  BOOL OnInitDialog() override;
  void InitControls();
  ReqQueryCustFareRate BuildRequest();
  // A fee value as shown: the number times 100 with three decimals and "%".
  static std::string FareValueText(const std::string& value);

  CMulLanListCtl& GetList() { return m_list; }
  CCmbProcode& GetInstCombo() { return m_inst; }

 protected:
  afx_msg void OnQuery();
  DECLARE_MESSAGE_MAP()

 private:
  CStatic m_dateLabel, m_instLabel;
  CBaseDateTimeCtrl m_date;
  CCmbProcode m_inst;
  CMulLanListCtl m_list;
  CMyButton m_query;
};
