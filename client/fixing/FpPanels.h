#pragma once
// The flow panels of the fixing-price trading windows: one list each, on a
// page of the window's tab control. The order panels follow the order
// notifications (and the silver book on reload); the fixing-price panels
// follow the rounds the trading window hands them.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/fixing/FpFlows.h"

class CFPFlowPanel : public CBaseDialog {
 public:
  CFPFlowPanel(UINT templateId, FpFlowKind kind, const char* listName);
  BOOL Create(CWnd* parent);
  const FpRowTable& Table() const { return m_table; }
  CMulLanListCtl& List() { return m_list; }

  void ClearRounds();
  FpRoundValues AddRound(const FpFields& round);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOrderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderRemovedByPhase(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderRemovedBySide(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  // Shows the rows of the table in the list.
  void Render();
  std::vector<int> NotifyIds() const;

  UINT m_templateId;
  FpRowTable m_table;
  std::string m_listName;
  CMulLanListCtl m_list;
};

class CFPOrderFlowDlg : public CFPFlowPanel {
 public:
  CFPOrderFlowDlg();
  // Refills the list from the gold order book: the declarations of the
  // instrument's session.
  void ReloadOrders(const std::string& inst, const std::string& game);
};

class CFPAGOrderFlowDlg : public CFPFlowPanel {
 public:
  CFPAGOrderFlowDlg();
  void SetInstFilter(const std::string& id) { m_inst = id; }
  void SetSessionFilter(const std::string& id) { m_game = id; }
  void ReloadOrders();
  const std::string& InstFilter() const { return m_inst; }

 private:
  std::string m_inst, m_game;
  friend class CFPFlowPanel;
};

class CFPFixingPriceFlowDlg : public CFPFlowPanel {
 public:
  CFPFixingPriceFlowDlg();
};

class CFPAGFixingPriceFlowDlg : public CFPFlowPanel {
 public:
  CFPAGFixingPriceFlowDlg();
};
