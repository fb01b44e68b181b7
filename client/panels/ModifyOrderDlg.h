#pragma once
// The order modification dialog: the user changes the quantity and the
// price of an open order. The caller copies the order in, runs the dialog
// and, on OK, copies it out with the new quantity and price. A delivery,
// neutral-warehouse or market-price order keeps its price ("--").
#include "client/controls/BaseDialog.h"
#include "client/controls/ScrollEditEx.h"
#include "client/trade/BroadcastRecords.h"

class CModifyOrderDlg : public CBaseDialog {
 public:
  explicit CModifyOrderDlg(CWnd* parent = nullptr);

  void SetOrder(const OrderRecord& order) { m_order = order; }
  const OrderRecord& GetOrder() const { return m_order; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  bool HasPrice() const;

  OrderRecord m_order;
  CScrollEditEx m_amount;
  CScrollEditEx m_price;
};
