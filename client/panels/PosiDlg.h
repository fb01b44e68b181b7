#pragma once
// The positions panel ("持仓"): one row per instrument and direction of the
// customer's deferred and forward positions, mirrored from the position
// cache (new instruments on top, an instrument's short row above its long
// row, a row gone when its quantity is 0). From a row the customer closes
// ("平仓"), reverses ("反手": close, then open the same quantity the other
// way) or opens the close-position trial; a click fills the order entry
// panel with the closing order, a double click fills it and closes. The
// three buttons live in a small bar in the corner of the list. Main thread
// only.
#include <string>

#include <afxwin.h>

#include "client/business/CustPosiCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/Buttons.h"
#include "client/controls/ListBaseDlg.h"

constexpr int kPosiPanelKind = 4;
constexpr int kPosiListId = 19;
constexpr UINT kCommandPosiRefresh = 1062;
constexpr UINT kMsgPosiClose = 3129;
constexpr UINT kMsgPosiReverse = 3130;
constexpr UINT kMsgPosiTrial = 3131;
// The bar's buttons.
constexpr UINT kIdPosiReverse = 1524;
constexpr UINT kIdPosiClose = 1525;
constexpr UINT kIdPosiTrial = 1526;
// The bar's width in the corner of the list.
constexpr int kPosiBarWidth = 250;

// A row's item data: the instrument and the direction.
struct PosiRowData {
  InstKey key;
  bool is_long = false;
};

class CPosiCtrlDlg : public CBaseDialog {
 public:
  explicit CPosiCtrlDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent);
  void SetTargetWnd(CWnd* target) { m_target = target; }
  // Trial, close and reverse from the left; the gap follows the width.
  void LayoutButtons();
  CMyButton& Button(UINT id);

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_target = nullptr;
  CMyButton m_trial;
  CMyButton m_close;
  CMyButton m_reverse;
};

class CPosiDlg : public CAutoAdjustScrollCtrlBaseDlg {
 public:
  explicit CPosiDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void AppendMenuItems(CMenu* menu) override;
  void LoadListColumns() override;
  // Deletes every row and merges them with the cache.
  void FillList() override;
  // Brings the rows in line with the cache without clearing the list.
  void MergeRows();
  // The closing order of a row; false when the row has no item data.
  bool MakeCloseOrder(int row, OrderParam& order);
  // The three actions on a row, as the bar's buttons run them on the
  // selection.
  void ClosePosition(int row);
  void ReversePosition(int row);
  void OpenTrial(int row);
  // The trial's order of the first row from the top whose instrument can be
  // trialled (not a forward one); false when there is none.
  bool FirstTrialOrder(OrderParam& order);
  CPosiCtrlDlg& Bar() { return m_bar; }

 protected:
  void PostNcDestroy() override;
  afx_msg void OnRefresh();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnCloseSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnReverseSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnTrialSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnPositionsUpdated(WPARAM, LPARAM);
  afx_msg LRESULT OnFloatPL(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void UpsertRow(const PosiSide& side, const InstKey& key);
  int FindRow(const InstKey& key, bool isLong);
  void FillRow(int row, const PosiSide& side, const InstKey& key);
  void ColourDirections();
  // Shared refusals of close and reverse; false when refused.
  bool CheckClosable(const OrderParam& order, const char* forwardKey, const char* forwardText);
  int SelectedRow();
  // The trial's order of a row: its instrument, the side that closes it
  // and its usable quantity.
  OrderParam TrialOrder(int row);

  CPosiCtrlDlg m_bar;
  HWND m_registered = nullptr;
};

// The usable quantity of an instrument and direction: the deferred map
// first, then the forward one; 0 when neither holds the instrument.
int GetClosableAmount(const InstKey& key, bool isLong);
