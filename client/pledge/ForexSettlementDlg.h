#pragma once
// The foreign currency settlement window (command 1114) and its modal
// confirmation: the day's settlement flow, the quote of a currency, the RMB
// funds and the foreign currency available; an inquiry (3201/2) gives a
// quote, which the confirmation accepts (3201/3) within the time limit the
// server sets (system parameter ForexApplyTimeLimit).
#include <cstdint>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "tradeapi/NestedMsg.h"

// A successful inquiry as the confirmation shows and sends it.
struct ForexEnquiryResult {
  std::string cust_id, forex_type;
  double forex_pre_exch_price = 0, forex_pre_exch_bal = 0, forex_pre_deal_bal = 0;
  std::string currency_id, ask_serial_no, serial_no;
};

// The inquiry's serial number: the user id followed by ten times the
// seconds since local midnight; made now, it also carries four digits of the
// process's serial counter.
std::string MakeAskSerialNo(const std::string& userId, long secondsSinceMidnight);
std::string MakeAskSerialNo(const std::string& userId);

// What the customer can still convert of one currency: can use minus
// manually frozen minus pledged, from the currency's row of the foreign
// currency funds; false when no row has the currency.
bool ForexAvailable(const HashtableMsg& funds, const std::string& currency, double& available);

// The positions of a settlement flow row, by column key.
const std::vector<const char*>& ForexFlowKeys();

class CForeignCurrencySettlementDlg : public CHostedDialog {
 public:
  CForeignCurrencySettlementDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& FlowListCtl() { return m_flowList; }

  // Mode 0 (quote and funds) or 1 (inquiry); true when the input may be
  // used.
  bool ValidateInput(int mode);
  void ClearInputs(int mode);
  void EnableInputs(bool enable);
  bool RefreshFunds(bool query);
  void LoadCurrencies();
  void RefreshFlow();

  afx_msg void OnRefreshFlow();
  afx_msg void OnRefreshInfo();
  afx_msg void OnInquire();
  afx_msg void OnCurrencyChanged();
  afx_msg void OnAmountChanged();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void OnOK() override { OnInquire(); }

  DECLARE_MESSAGE_MAP()

 private:
  void InitData();

  CMulLanListCtl m_flowList;
  CCmbCodeTable m_type, m_currency;
  CLimitInputEdit m_amount;
  std::string m_typeNull;
};

class CForeignCurrencySettlementDetailDlg : public CBaseDialog {
 public:
  static constexpr UINT_PTR kCountdownTimer = 1001;
  // The clock of the countdown; tests set their own.
  using TickSource = std::uint32_t (*)();
  static void SetTickSource(TickSource source);

  CForeignCurrencySettlementDetailDlg();

  void SetEnquiryResult(const ForexEnquiryResult* result) { m_result = result; }
  int TimeLimit() const { return m_limit; }

  afx_msg void OnConfirm();
  afx_msg void OnTimer(UINT_PTR id);

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void OnOK() override {}

  DECLARE_MESSAGE_MAP()

 private:
  void InitData();

  const ForexEnquiryResult* m_result = nullptr;
  int m_limit = 0;
  std::uint32_t m_start = 0;
  std::string m_afresh;
};

constexpr const char* kForexFlowList = "ForexFlow";
