#pragma once
// The seat dialog of the client shell as the session context runs it: the
// dialog the shell's windows install (SeatSwitchDlg.h), or, until one is
// installed, a stand-in that shows nothing and gives the answer a test has
// set (Cancel when none is set). The busy dialog is built (BusyDlg.h).
#include <string>

#include "client/shell/BusyDlg.h"

class CSeatDlg {
 public:
  CSeatDlg() = default;
  std::string m_param;  // set by the caller before DoModal
  std::string m_seat;   // the chosen seat after OK
  int DoModal();
};

// Runs the seat dialog for `param`: IDOK with the chosen seat id in `seat`,
// or IDCANCEL.
using SeatDialogRunner = int (*)(const std::string& param, std::string& seat);
// Null takes the stand-in back.
void InstallSeatDialog(SeatDialogRunner runner);

struct SeatDlgStandIn {
  static void SetAnswer(int result, const std::string& seat);
  static std::string LastParam();
  static void Reset();
};
