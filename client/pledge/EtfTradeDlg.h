#pragma once
// The ETF trade window (command 1081): the customer's ETF trade records
// (4553), and subscription or purchase of fund shares for gold of up to
// five contracts (4551) or redemption of shares (4552) of a fund bound to
// the customer's securities account (4530). The summary estimates the
// shares or the weight and the cash difference as the customer types.
#include <string>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgEtf.h"
#include "client/pledge/EtfRules.h"

class CEtfTradeDlg : public CHostedDialog {
 public:
  CEtfTradeDlg(CWnd* parent, bool hosted);

  const std::string& GetTradeType() const { return m_tradeType; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }
  // The summary of the inputs as typed.
  EtfSummary Summary() const;

  void SelectTradeType(const std::string& code);

  afx_msg void OnBnClickedQuery();
  afx_msg void OnBnClickedSubscribe() { SelectTradeType("020"); }
  afx_msg void OnBnClickedPurchase() { SelectTradeType("022"); }
  afx_msg void OnBnClickedRedeem() { SelectTradeType("024"); }
  afx_msg void OnFundChanged();
  afx_msg void OnInputChanged(UINT id);
  afx_msg void OnWeightFocused(UINT id);
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;

  DECLARE_MESSAGE_MAP()

 private:
  void ResetTradeInputs();
  void EnableContractRow(int row, bool on);
  void ShowRedeemInput();
  bool CheckEtfBinding(const std::string& etfId);
  void RefreshFunds();
  std::string Text(int id) const;
  bool InputsPassRules();

  std::string m_tradeType;
  EtfFundInfo m_fund;
  double m_totalWeight = 0, m_totalShares = 0;
  CMulLanListCtl m_flowList;
  CDataComb m_queryFund, m_fundBox;
  CCmbCodeTable m_queryType;
  CLimitInputEdit m_unit, m_weights[5], m_shares;
};

constexpr const char* kEtfTradeList = "ETFBuy";
