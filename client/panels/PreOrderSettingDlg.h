#pragma once
// The pre-order dialogs of the order panels: they turn an order the
// customer typed into a conditional order instead of sending it.
// `CPreOrderSettingDlg` (the order entry panel's "预埋单") keeps it locally,
// to be sent by hand, on the instrument's next tradable state, or when a
// quote condition holds. `CQuotePreOrderSettingDlg` (the quote-driven order
// boards) takes a condition on the quoted buy or sell price, kept locally or
// by the server (4074). Both close with OK once the order is stored and
// stay open with the customer's input on every refusal.
#include <afxwin.h>

#include "client/trade/PreOrderInfo.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/ScrollEditEx.h"

class CPreOrderSettingDlg : public CBaseDialog {
 public:
  CPreOrderSettingDlg(const OrderParam& order, CWnd* parent);
  void SetOrder(const OrderParam& order) { m_order = order; }
  BOOL OnInitDialog() override;
  bool IsConditionRowShown() const { return m_rowShown; }
  // The id the manager gave the stored order, -1 before.
  int GetAddedId() const { return m_addedId; }

  static constexpr int kRowHeight = 28;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnPriceTypeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowConditionRow(bool show);
  void FillTriggerPrice();

  OrderParam m_order;
  CCmbQtPriceType m_priceType;
  CCmbCompareType m_compare;
  CScrollEditEx m_price;
  bool m_rowShown = true;
  CSize m_fullSize;
  int m_addedId = -1;
};

class CQuotePreOrderSettingDlg : public CBaseDialog {
 public:
  CQuotePreOrderSettingDlg(const OrderParam& order, CWnd* parent);
  void SetOrder(const OrderParam& order) { m_order = order; }
  const OrderParam& GetOrder() const { return m_order; }
  BOOL OnInitDialog() override;
  int GetAddedId() const { return m_addedId; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  afx_msg void OnPriceTypeChanged();
  DECLARE_MESSAGE_MAP()

 private:
  void FillTriggerPrice();
  void FillSummary();
  // The order takes the side and that side's quoted price: a purchase at
  // the buy price, a sale at the sell price (kept without a quoted price).
  void TakeSide(int side);

  OrderParam m_order;
  CCmbQtPriceType m_priceType;
  CCmbCompareType m_compare;
  CScrollEditEx m_price;
  int m_addedId = -1;
};

// The comparison combo's three entries: ">=" 1, "<=" 2, "=" 3, the first
// selected.
void FillCompareCombo(CCmbCompareType& combo);
// "%s按价格%s%s%d手", or "%s%s%d手" without a price for trade kinds 8 and 9.
std::string PreOrderSummary(const OrderParam& order);
