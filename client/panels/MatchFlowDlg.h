#pragma once
// The match flow ("成交流水"): every deal of the customer's day from the
// local order book, newest on top, each deal once; and the deal detail, a
// modal dialog that shows the order a deal belongs to with all its deals.
// Their lists take the columns of the column files "MatchFlow" and
// "EntrFlow". Neither sends a request. Main thread only.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/ListBaseDlg.h"
#include "client/panels/FlowRows.h"

constexpr int kMatchFlowPanelKind = 8;

class CEntryMatchFlowDlg : public CBaseDialog {
 public:
  explicit CEntryMatchFlowDlg(CWnd* parent = nullptr);
  void SetOrderNo(const std::string& orderNo) { m_orderNo = orderNo; }
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  virtual void FillLists();
  CMulLanListCtl& OrderList() { return m_orderList; }
  CMulLanListCtl& MatchList() { return m_matchList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_orderNo;
  CMulLanListCtl m_orderList;
  CMulLanListCtl m_matchList;
};

// The context-menu item that opens the deal detail.
constexpr UINT kCommandViewMoreMatch = 1074;

class CMatchFlowDlg : public CListBaseDlg {
 public:
  explicit CMatchFlowDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // Adds every deal of the order book not yet listed.
  void Refresh();
  void FillList() override { Refresh(); }
  // The column file is written first when the program has none.
  void LoadListColumns() override;
  // The column settings, and with a selected deal its detail.
  void AppendMenuItems(CMenu* menu) override;
  CMulLanListCtl& List() { return m_list; }
  // Opens the deal detail of the row's order.
  void OpenDetail(int row);

 protected:
  void PostNcDestroy() override;
  afx_msg void OnViewMoreMatch();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnMatchAdded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSystemInit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void AddMatch(const MatchRecord& match);
};
