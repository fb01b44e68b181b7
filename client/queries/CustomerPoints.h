#pragma once
// The customer's points: the flow of point changes in a date range with the
// current balance and the six expiry dates (5019, 5029), and the goods that
// points buy with the redemption of the chosen one after a confirmation
// (7229, 7226).
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/queries/QueryWindowBase.h"

class CQueryCustIntegralDlg : public CQueryWindow {
 public:
  static constexpr int kIdType = 2497, kIdStart = 1430, kIdEnd = 1431, kIdQuery = 999;
  static constexpr int kIdFlow = 1231, kIdBalance = 2494, kIdExpiry = 1232;
  CQueryCustIntegralDlg(CWnd* parent, bool hosted);

  void LoadTexts() override;
  void ApplyColors() override;
  BOOL OnInitDialog() override;
  bool CheckDates();
  void QueryFlow();
  void QueryExpiry();

  CMulLanListCtl& GetFlow() { return m_flow; }
  CMulLanListCtl& GetExpiry() { return m_expiry; }
  CCmbCodeTable& GetType() { return m_type; }
  std::string GetBalanceText() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CStatic m_typeLabel, m_startLabel, m_endLabel, m_balanceLabel, m_balance, m_expiryLabel;
  CCmbCodeTable m_type;
  CBaseDateTimeCtrl m_start, m_end;
  CMyButton m_query;
  CMulLanListCtl m_flow, m_expiry;
};

class CCustIntegralTradeDlg : public CQueryWindow {
 public:
  static constexpr int kIdQuery = 999, kIdRedeem = 2501, kIdList = 1231;
  CCustIntegralTradeDlg(CWnd* parent, bool hosted);

  void LoadTexts() override;
  void ApplyColors() override;
  BOOL OnInitDialog() override;
  void QuerySubjects();
  void OnRedeem();
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CMyButton m_query, m_redeem;
  CMulLanListCtl m_list;
};
