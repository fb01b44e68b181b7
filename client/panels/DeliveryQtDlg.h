#pragma once
// The delivery quotation list ("交收行情"): per instrument the lots applied
// for delivery and for the middle delivery on each side, from the login
// answer's list and the pushed delivery quotations (group 5, 3054). A double
// click proposes a delivery or middle delivery application of one lot to the
// order panels (group 54, 3092). Docked as panel kind 11 or floating; command
// 1070 flips where it lives. Main thread only.
#include <string>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/ListBaseDlg.h"
#include "client/shell/MainPanels.h"
#include "client/trade/BroadcastRecords.h"

constexpr int kDeliveryQtPanelKind = 11;
constexpr int kDeliveryQtListId = 42;
constexpr UINT kMsgDeliveryQuote = 3054;

// The order a double click on the column `key` of a row with these middle
// delivery texts proposes for the instrument.
OrderParam MakeDeliveryProposal(const std::string& instId, const std::string& key, const std::string& midBid,
                                const std::string& midAsk);

class CDeliveryQtDlg : public CListBaseDlg {
 public:
  explicit CDeliveryQtDlg(CWnd* parent = nullptr);
  // Creates the page hidden as a child of `parent`.
  BOOL CreatePage(CWnd* parent);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  // Writes the list's column file with its own columns when it has none.
  static void WriteColumnFile();
  void LoadListColumns() override;
  void FillList() override;
  // Rewrites the instrument's row, or adds one after the last.
  void ApplyLots(const DeliveryQuoteLots& lots);
  // The row of the instrument, -1 when it has none.
  int FindInstRow(const std::string& instId) const;
  // Proposes the order of a double click on the cell.
  void ProposeAt(int row, int column);

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnPlaceCommand();
  afx_msg LRESULT OnDeliveryQuote(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  int AddInstRow(const std::string& instId);
  void WriteRow(int row, const std::string& instId, const std::string (&lots)[4]);
  void AddLoginRows();

  HWND m_registered = nullptr;
};
