#pragma once
// The seat dialog of the client shell, as a stand-in: it shows nothing and
// gives the answer a test has set (Cancel when none is set). The busy dialog
// is built (BusyDlg.h).
#include <string>

#include "client/shell/BusyDlg.h"

class CSeatDlg {
 public:
  CSeatDlg() = default;
  std::string m_param;  // set by the caller before DoModal
  std::string m_seat;   // the chosen seat after OK
  int DoModal();
};

struct SeatDlgStandIn {
  static void SetAnswer(int result, const std::string& seat);
  static std::string LastParam();
  static void Reset();
};
