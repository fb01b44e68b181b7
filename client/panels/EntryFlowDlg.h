#pragma once
// The order flow ("报单流水"): today's orders of the customer as the local
// order book holds them, newest on top, each with its deals as rows below
// it. The user cancels the selected orders or every valid one, and modifies
// one order (cancel, wait for the cancellation, then send the new order).
// Matched orders blink for the configured time; the hosting tab is told
// whether active orders exist. A filter bar picks all, valid, invalid or
// matched orders. The list is the toolkit's tree list with the columns of
// the column file "EntrFlow": deals are child rows of their order, shown
// below it while its box is open (open at first). Main thread only; the book's
// notifications arrive as sent messages.
#include <map>
#include <string>
#include <vector>

#include "client/controls/ListBaseDlg.h"
#include "client/foundation/WindowHelpers.h"
#include "client/panels/FlowRows.h"
#include "utility/VeltraMutex.h"

class CEntryFlowDlg;

// Messages of the order flow.
constexpr UINT kMsgOrderChanged = 3028;
constexpr UINT kMsgMatchAdded = 3029;
constexpr UINT kMsgOrderCancelled = 3030;
constexpr UINT kMsgFilterChosen = 3134;
constexpr UINT kMsgActiveOrderOptions = 3137;
constexpr UINT kMsgSystemInit = 3070;
constexpr int kGroupOrders = 1;
constexpr int kGroupMatches = 2;
constexpr int kGroupCancels = 3;
constexpr int kGroupActiveOrderOptions = 17;
constexpr int kGroupSystemInit = 32;
constexpr int kEntryFlowPanelKind = 7;
// The list ids of the two flows (wParam of the list reload message).
constexpr int kEntryFlowListId = 17;
constexpr int kMatchFlowListId = 18;
// The context-menu item that modifies the selected order.
constexpr UINT kCommandModifyOrder = 1067;

// The filter bar: four radio buttons that send the chosen mode to the
// owner panel (1238 valid 1, 1241 invalid 2, 1244 matched 3, 1392 all 0).
class CEntryFlowCtrlDlg : public CBaseDialog {
 public:
  explicit CEntryFlowCtrlDlg(CWnd* parent) : CBaseDialog(177, parent, false) {}
  void SetOwnerPanel(CWnd* owner) { m_owner = owner; }
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  // Tab goes back to the owner panel.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_owner = nullptr;
};

class CEntryFlowDlg : public CAutoAdjustScrollCtrlBaseDlg, public CShowActiveOrderInterface {
 public:
  explicit CEntryFlowDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyColors() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The column settings, then "改单".
  void AppendMenuItems(CMenu* menu) override;
  // The rows' data goes with the rows; the column file is written first
  // when the program has none.
  void LoadListColumns() override;
  void FillList() override { Refresh(); }
  // List, buttons and filter bar in the client area.
  void RelayoutList() override;
  void AutoAdjust() override;

  // CShowActiveOrderInterface.
  void RefreshActiveState() override;
  bool IsActiveOrder(const std::string& localOrderNo) override;

  // Empties the list and fills it from the order book for the filter.
  void Refresh();
  void CancelSelected();
  void CancelAll();
  void ModifySelected();

  CMulLanListCtl& List() { return m_list; }
  CEntryFlowCtrlDlg& FilterBar() { return m_filterBar; }
  int GetFilterMode() const { return m_filterMode; }
  bool IsBlinking(const std::string& localOrderNo);
  int FindOrderRow(const std::string& localOrderNo);
  // One blink step, as timer 1001 runs it.
  void BlinkTick();

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCancelButton();
  afx_msg void OnCancelAllButton();
  afx_msg void OnModifyButton();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnOrderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMatchAdded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderCancelled(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnActiveOrderOptions(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSystemInit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct BlinkEntry {
    DWORD start_tick = 0;
    std::string state;
    std::string local_order_no;
    bool phase = true;
  };

  void AddOrderRow(const OrderRecord& order);
  void UpdateOrderRow(int row, const OrderRecord& order);
  void AddMatchRow(const MatchRecord& match);
  void DeleteOrderRow(int row);
  void DeleteAllRows();
  void StartBlink(const OrderRecord& order);
  void EndBlink(const std::string& localOrderNo);
  void ResetBlinks();
  void NormalColors(int row);
  COLORREF RowBack(int row) const;
  void CancelOrders(const std::vector<std::string>& orderNos);
  // Pops up unless `popup` is false: then it is kept unread among the
  // prompts only.
  void AddPopupPrompt(const std::string& title, const std::string& body, bool popup = true);

  CEntryFlowCtrlDlg m_filterBar;
  int m_filterMode = 1;
  std::string m_pendingModifyKey;
  std::map<std::string, BlinkEntry> m_blinks;
  CVeltraMutex m_blinkLock;
  bool m_activeTimer = false;
  bool m_blinkTimer = false;
  // Moving the list makes it place its filter bar again, which lays the
  // panel out once more.
  bool m_adjusting = false;
};
