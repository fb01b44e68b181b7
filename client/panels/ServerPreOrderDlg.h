#pragma once
// The server's conditional orders ("服务器预埋单"): the panel queries them
// (transaction 4074), lists them and cancels one; its bar holds the cancel
// and refresh buttons, the trigger-state filter, the automatic refresh
// with its period and the server's limit on their number. Automatic
// refreshing stops after a number of failed queries in a row. Server rows
// are read by position; a short row leaves the missing cells empty. Main
// thread only.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/ListBaseDlg.h"
#include "tradeapi/NestedMsg.h"

constexpr int kServerPreOrderPanelKind = 6;
constexpr int kGroupServerCondOrders = 57;
constexpr UINT kMsgServerCondOrders = 3143;
constexpr UINT kMsgServerPreOrderRefresh = 3151;
constexpr UINT kMsgServerPreOrderCancel = 3127;
constexpr UINT kIdSerCancel = 1009;
constexpr UINT kIdSerRefresh = 1064;
constexpr UINT kIdSerFilter = 1079;
constexpr UINT kIdSerAuto = 1086;
constexpr UINT kIdSerInterval = 1085;
constexpr UINT kIdSerLimit = 1049;
constexpr int kMinRefreshSeconds = 30;

// The text of one server row's column by key, as the list shows it; empty
// for a column the row does not hold.
std::string ServerPreOrderCell(const ArrayListMsg& row, const std::string& key);

class CSerPreOrderCtrlDlg : public CBaseDialog {
 public:
  explicit CSerPreOrderCtrlDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent, CWnd* owner);
  BOOL OnInitDialog() override;
  // The filter's trigger state, empty for all.
  std::string GetFilter() const { return m_filter.GetCurData(); }
  bool IsAutoRefresh() const;
  bool IsTimerRunning() const { return m_timer; }
  int GetPeriod() const { return m_period; }
  // Switches automatic refreshing off, as too many failures do.
  void CloseAutoRefresh();
  // The server's limit on the number of its conditional orders, asked of
  // the server (a system parameter) the first time only.
  void ShowLimit();
  static UINT CloseAutoRefreshMessage();
  // Whether the last query found orders (the timer refreshes only then).
  static bool& OrdersPresent();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCloseAutoRefresh(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void SetAutoRefreshTimer(bool on, int period);
  void ApplyCheckBox();
  void ApplyPeriod();

  CWnd* m_owner = nullptr;
  CDataComb m_filter;
  int m_period = kMinRefreshSeconds;
  bool m_timer = false;
  bool m_initialised = false;
  bool m_limitShown = false;
};

class CServerPreOrderFlowDlg : public CAutoAdjustScrollCtrlBaseDlg {
 public:
  explicit CServerPreOrderFlowDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void LoadListColumns() override;
  void FillList() override {}
  // Queries the server and lists its answer; the request's result.
  int Refresh();
  void CancelSelection();
  CSerPreOrderCtrlDlg& Bar() { return m_bar; }
  int FailureCount() const { return m_failures; }

 protected:
  void PostNcDestroy() override;
  afx_msg LRESULT OnRefreshRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnSystemInit(WPARAM, LPARAM);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  CSerPreOrderCtrlDlg m_bar;
  int m_failures = 0;
  HWND m_registered = nullptr;
};
