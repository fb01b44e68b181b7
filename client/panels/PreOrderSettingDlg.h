#pragma once
// The pre-order dialog of the order panels: it turns an order into a local
// conditional order. Stand-in until it is built: it records the order it
// was opened on and answers Cancel.
#include <afxwin.h>

#include "client/business/TradeRecords.h"

class CPreOrderSettingDlg {
 public:
  CPreOrderSettingDlg(const OrderParam& order, CWnd* parent);
  int DoModal();

  // The order the last dialog was opened on, and how many were opened.
  static const OrderParam& LastOrder();
  static int OpenCount();

 private:
  OrderParam m_order;
};
