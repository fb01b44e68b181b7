#pragma once
// The storage panel ("库存"): the customer's stored metal per variety as
// the position cache holds it (total, usable, frozen by sell orders and by
// offsets). A click fills the order entry panel with a spot sale of the
// usable stock at the best bid; a double click fills it and, after the
// optional confirmation, sends the sale. The button "提货" in the corner of
// the list opens the take-delivery dialog of the main window. Main thread
// only.
#include <string>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/Buttons.h"
#include "client/controls/ListBaseDlg.h"
#include "client/panels/HoldingParts.h"
#include "client/shell/ScrollPanelDlg.h"

constexpr int kStorePanelKind = 2;
constexpr int kStoreListId = 20;
constexpr UINT kCommandStoreRefresh = 1065;
constexpr int kStoreBarWidth = 85;

class CStoreDlg : public CAutoAdjustScrollCtrlBaseDlg {
 public:
  explicit CStoreDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void AppendMenuItems(CMenu* menu) override;
  void LoadListColumns() override;
  // Every row again from a copy of the storage map.
  void FillList() override;
  // The spot sale of a row's usable stock; false when the cache no longer
  // holds the row's variety.
  bool MakeSellOrder(int row, OrderParam& order);
  // What a double click does after filling the order entry panel.
  void SellRow(int row);
  CMyButton& TakeDeliveryButton() { return m_takeDelivery; }

 protected:
  void PostNcDestroy() override;
  afx_msg void OnRefresh();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnStorageUpdated(WPARAM, LPARAM);
  // The strip's take-delivery button (3126).
  afx_msg LRESULT OnTakeDelivery(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CScrollPanelDlg m_bar;
  CMyButton m_takeDelivery;
  HWND m_registered = nullptr;
};
