#pragma once
// The trading state window ("交易状态"): the instruments of the spot, the
// deferred and the forward market side by side with their current trading
// states, kept current by the instrument-state notifications (28, 3059).
// Main thread only.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/ChildMove.h"
#include "client/controls/CustomLists.h"

class CTradeStateDlg : public CBaseDialog {
 public:
  // `hosted`: a window of the main window, which closes it.
  explicit CTradeStateDlg(CWnd* parent = nullptr, bool hosted = false);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  // The list of a market id ("00" spot, "02" deferred, "01" forward), or
  // null for any other.
  CMulLanListCtl* ListOfMarket(const std::string& marketId);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The three lists in the scheme's list colours, header included.
  void ApplyColors() override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnInstState(WPARAM wParam, LPARAM);
  // The three markets share the window's width as they shared the
  // template's, take its height, and the close button keeps its corner.
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void FillMarket(CMulLanListCtl& list, const std::string& marketId);

  CMulLanListCtl m_spot, m_deferred, m_forward;
  HWND m_registered = nullptr;
  TOOL::CChildMove m_mover;
  CRatioLayout m_groups, m_lists;
};
