#pragma once
// The close-position trial ("平仓试算"): for a deferred instrument, a close
// direction, a price and a quantity, transaction 4071 answers what the
// close would cost and leave (fee, profit or loss, remaining long and short
// quantity, funds after the close). Nothing is ordered. The main window
// keeps one modeless instance under 1030; the positions panel presets it
// with the row it was opened on. Main thread only.
#include <string>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/ScrollEditEx.h"

class CClosePosTrialDlg : public CBaseDialog {
 public:
  explicit CClosePosTrialDlg(CWnd* parent = nullptr);
  // Takes the order's instrument and its close direction ("s" for a sale,
  // "b" for a purchase), then presets price and quantity.
  void SetOrderParam(const OrderParam& order);
  // Whether the window works on an instrument yet.
  bool HasInstrument() const;
  // Works on the instrument as its choice in the combo does: the close
  // type follows the position held, then price and quantity are preset.
  void StartOnInstrument(const InstKey& key);
  // Without an instrument: tells the customer to choose one in the combo.
  void AskForInstrument();
  // Runs the trial as the button does; the result of the request (-1 when
  // the input was refused).
  int RunTrial();
  const OrderParam& GetOrderParam() const { return m_param; }
  std::string CloseType() const { return m_type.GetCurData(); }
  CCmbProcode& InstCombo() { return m_inst; }
  CDataComb& TypeCombo() { return m_type; }
  CScrollEditEx& PriceEdit() { return m_price; }
  CScrollEditEx& AmountEdit() { return m_amount; }

  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyColors() override;
  void ApplyFonts() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override {}
  void OnCancel() override;
  afx_msg void OnCommit();
  afx_msg void OnTypeChanged();
  afx_msg LRESULT OnInstChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateFromParam();
  bool CheckInput();
  void ClearResults();

  OrderParam m_param;
  CCmbProcode m_inst;
  CDataComb m_type;
  CScrollEditEx m_price;
  CScrollEditEx m_amount;
  CButton m_commit;
};
