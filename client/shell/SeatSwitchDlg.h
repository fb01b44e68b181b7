#pragma once
// The seat switch: a modal list of the seats of the seat cache, the
// session's seat selected; confirming another seat ends it with that seat's
// id (the session context keeps it), the seat in use or none is refused.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"

class CSeatSwitchDlg : public CBaseDialog {
 public:
  CSeatSwitchDlg(CWnd* parent, int mode);
  const std::string& GetChosenSeat() const { return m_seat; }
  CDataComb& GetSeatList() { return m_seats; }
  // Installs the dialog as the one the session context runs for a switch.
  static void Install();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  int m_mode;
  std::string m_seat;
  CDataComb m_seats;
};
