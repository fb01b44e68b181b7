#pragma once
// The funds panel ("资金"): the customer's fund summary from the position
// cache (balance, usable balance, frozen funds, the floating profit and
// loss of all positions, offset quota and its available part), as one row
// of a list or, in the drawn display, as caption and value pairs on the
// panel itself. The context menu refreshes the funds and switches the
// display (stored as "FundShowList"); the button "出入金操作" opens the
// bank transfer of the main window. Main thread only.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/Buttons.h"
#include "client/controls/ListBaseDlg.h"
#include "client/panels/HoldingParts.h"
#include "client/shell/ScrollPanelDlg.h"

constexpr int kFundPanelKind = 3;
constexpr int kFundListId = 21;
constexpr UINT kCommandFundRefresh = 1063;
constexpr UINT kCommandFundSwitchShow = 1069;
constexpr int kFundBarWidth = 85;

// One drawn pair.
struct FundItem {
  std::string id;
  std::string caption;
  std::string value;
};

// The caption rectangle of drawn item `index` of `count` in a client area
// of that size with rows of height `rowHeight`.
CRect FundItemRect(int index, int clientWidth, int clientHeight, int rowHeight);
// The text of a summary value: grouped, two decimals.
std::string FundValueText(double value);

class CFundDlg : public CAutoAdjustScrollCtrlBaseDlg {
 public:
  explicit CFundDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void AppendMenuItems(CMenu* menu) override;
  void LoadListColumns() override;
  void ReloadList() override;
  // The six cells of the one row; in the drawn display the drawn values.
  void FillList() override;
  // Flips between the list and the drawn display and stores the choice.
  void SwitchDisplay();
  bool IsListShown() const { return m_showList; }
  const std::vector<FundItem>& Items() const { return m_items; }
  int RowHeight();
  CMyButton& TransferButton() { return m_transfer; }
  CWnd& Bar() { return m_bar; }

 protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnRefreshFunds();
  afx_msg void OnSwitchShow();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnFundsUpdated(WPARAM, LPARAM);
  afx_msg LRESULT OnTotalFloatPL(WPARAM, LPARAM);
  afx_msg LRESULT OnTransferMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ResetRow();
  void ApplyDisplay();
  void LoadItems();
  void FillItems();
  void PlaceButton();

  bool m_showList = true;
  std::vector<FundItem> m_items;
  CRect m_drawArea{2, 20, 2, 20};
  CScrollPanelDlg m_bar;
  CMyButton m_transfer;
  HWND m_registered = nullptr;
};
