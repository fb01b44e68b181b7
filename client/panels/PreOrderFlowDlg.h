#pragma once
// The local pre-order list ("预埋单"): the conditional orders the pre-order
// manager keeps, filtered by state (not sent, send failed, sent, all),
// following the manager's change notifications. The customer deletes
// orders, sends one at once, and moves the trigger price of a stop-loss or
// take-profit order (the pair frozen meanwhile). Main thread only.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/trade/PreOrderInfo.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/Buttons.h"
#include "client/controls/ListBaseDlg.h"
#include "client/controls/ScrollEditEx.h"
#include "client/foundation/WindowHelpers.h"
#include "client/panels/HoldingParts.h"
#include "client/shell/ScrollPanelDlg.h"

constexpr int kPreOrderPanelKind = 5;
constexpr int kGroupPreOrderChanges = 56;
constexpr UINT kMsgPreOrderChanged = 3142;
// The filter buttons, each sending its id to the panel.
constexpr UINT kIdFilterUnsent = 3120;
constexpr UINT kIdFilterFailed = 3121;
constexpr UINT kIdFilterSent = 3122;
constexpr UINT kIdFilterAll = 3124;
// The commands.
constexpr UINT kIdPreOrderDelete = 1009;
constexpr UINT kIdPreOrderSend = 1343;
constexpr UINT kIdPreOrderModify = 2216;
constexpr int kPreOrderFilterAll = 6;

// Why a new trigger price of a stop order is refused ("" when it is not):
// above 0, and beyond the current price of its trigger in the direction
// the order's kind and side ask for.
std::string CheckNewTriggerPrice(const PreOrderInfo& order, double price);

// The trigger price modification of a stop-loss or take-profit order.
class CPreModifyDlg : public CBaseDialog {
 public:
  CPreModifyDlg(const PreOrderInfo& order, CWnd* parent);
  double GetTriggerPrice() const { return m_order.trigger.triggerPrice; }
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  PreOrderInfo m_order;
  CScrollEditEx m_price;
};

class CPreOrderFlowDlg : public CAutoAdjustScrollCtrlBaseDlg, public CShowActiveOrderInterface {
 public:
  explicit CPreOrderFlowDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void LoadListColumns() override;
  void FillList() override;
  int GetFilter() const { return m_filter; }
  // Shows the orders of a state (6 all) and checks its button.
  void SetFilter(int filter);
  // The pre-order id of a row, -1 for none.
  int RowId(int row);
  void DeleteSelection();
  void SendSelection(int row);
  void ModifySelection();
  // The button page: "删除" and "立即发送" stacked at the right, the list
  // beside them. Hidden at start.
  void ShowButtonPage(bool shown);
  bool IsButtonPageShown() const { return m_buttonPage; }
  CWnd& FilterBar() { return m_bar; }
  void AutoAdjust() override;
  // Tab from "立即发送" stays in the button page.
  BOOL PreTranslateMessage(MSG* msg) override;
  // CShowActiveOrderInterface.
  void RefreshActiveState() override;
  bool IsActiveOrder(const std::string&) override { return false; }

 protected:
  void PostNcDestroy() override;
  void RelayoutList() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnPreOrderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPositionsUpdated(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnFilterUnsent(WPARAM, LPARAM) { return SetFilter(0), 1; }
  afx_msg LRESULT OnFilterFailed(WPARAM, LPARAM) { return SetFilter(2), 1; }
  afx_msg LRESULT OnFilterSent(WPARAM, LPARAM) { return SetFilter(1), 1; }
  afx_msg LRESULT OnFilterAll(WPARAM, LPARAM) { return SetFilter(kPreOrderFilterAll), 1; }
  afx_msg LRESULT OnActiveOrderOptions(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  bool Passes(const PreOrderInfo& order) const;
  void InsertRow(int row, const PreOrderInfo& order);
  void FillRow(int row, const PreOrderInfo& order);
  void ColourStates();
  int FindRowOfId(int id);
  std::vector<int> Selection();

  int m_filter = 0;
  CScrollPanelDlg m_bar;
  CButton m_filters[4];
  HWND m_registered = nullptr;
  bool m_activeTimer = false;
  bool m_buttonPage = false;
  bool m_adjustingPage = false;
};
