#pragma once
// The server's conditional orders ("服务器预埋单"): the panel queries them
// (transaction 4074), lists them and cancels one; its bar holds the cancel
// and refresh buttons, the trigger-state filter, the automatic refresh
// with its period and the server's limit on their number. Automatic
// refreshing stops after a number of failed queries in a row. Server rows
// are read by position; a short row leaves the missing cells empty. Main
// thread only: every refresh (a change, the timer, the refresh button) and
// the cancel run their transaction on the worker thread, which hands the
// page a copy of the answer, so the page never waits there for a
// transaction the worker has in flight.
#include <memory>
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/ListBaseDlg.h"
#include "client/messages/MsgOrder.h"
#include "tradeapi/NestedMsg.h"

constexpr int kServerPreOrderPanelKind = 6;
constexpr int kGroupServerCondOrders = 57;
constexpr UINT kMsgServerCondOrders = 3143;
constexpr UINT kMsgServerPreOrderRefresh = 3151;
constexpr UINT kMsgServerPreOrderCancel = 3127;
// Posted by the worker thread when its query's answer is ready.
constexpr UINT kMsgServerPreOrderAnswer = WM_APP + 0x143;
// Posted by the worker thread when a cancel's answer is ready.
constexpr UINT kMsgServerPreOrderCancelAnswer = WM_APP + 0x144;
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
  // Queries the server and lists its answer, waiting for it; the request's
  // result.
  int Refresh();
  // Queries the server on the worker thread, after what it has queued
  // before; the answer is listed when it comes back. A query still waiting
  // there takes the request.
  void RequestRefresh();
  // How many refreshes the changes of the server's orders asked for.
  int ChangeNotices() const { return m_changeNotices; }
  // Cancels the selected order on the worker thread; "撤销成功" is shown
  // when the answer comes back. A second cancel of an order whose answer
  // is still awaited is not sent.
  void CancelSelection();
  // Whether a cancel still awaits its answer.
  bool IsCancelling() const;
  CSerPreOrderCtrlDlg& Bar() { return m_bar; }
  int FailureCount() const { return m_failures; }

 protected:
  void PostNcDestroy() override;
  afx_msg LRESULT OnRefreshRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnOrdersChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnQueryAnswer(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnCancelAnswer(WPARAM, LPARAM);
  afx_msg LRESULT OnSystemInit(WPARAM, LPARAM);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  struct QuerySlot;
  // The request of a query: the session's day and the filter's state.
  ReqServerCondOrder MakeQuery() const;
  // Lists a query's answer, counting failures in a row.
  int ApplyAnswer(int result, const RspAlmList& rsp);

  CSerPreOrderCtrlDlg m_bar;
  int m_failures = 0;
  int m_changeNotices = 0;
  HWND m_registered = nullptr;
  // Shared with the worker's queued query, which outlives the page.
  std::shared_ptr<QuerySlot> m_query;
};
