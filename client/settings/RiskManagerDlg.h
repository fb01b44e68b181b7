#pragma once
// The order-board risk page (page id 8): the largest lots one order through
// an order board may have before the board warns, how many ticks its price
// may lie from the latest price, and what the board clears after an order
// (0 nothing, 1 everything, 2 price and lots, 3 the lots). 0 switches a
// warning off. Every save writes the three values to the user options, the
// numbers as typed; the boards read them when they check or clear, so the
// page announces nothing.
#include "client/controls/ScrollEditEx.h"
#include "client/settings/OptionBaseDlg.h"

class CRiskManagerDlg : public COptionBaseDlg {
 public:
  explicit CRiskManagerDlg(CWnd* parent);

  void LoadValues() override;
  void Save() override;
  int GetClearMode() const { return m_clearMode; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void LoadTexts() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  CScrollEditEx m_maxHand;
  CScrollEditEx m_offsetPrice;
  int m_clearMode = 0;
};
