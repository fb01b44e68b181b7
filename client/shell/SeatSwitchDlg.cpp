/*
 * Runs a modal choice of another seat. Install registers RunSeatSwitch, which shows the dialog and
 * copies the chosen id out after IDOK; OnOK decides whether the dialog may end that way.
 */
#include "client/shell/SeatSwitchDlg.h"

#include <cstdlib>

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/shell/ShellDialogs.h"
#include "client/shell/ShellResource.h"

namespace {
int RunSeatSwitch(const std::string& param, std::string& seat) {
  // atoi yields 0 for a text without a leading number.
  CSeatSwitchDlg dialog(nullptr, std::atoi(param.c_str()));
  const int result = static_cast<int>(dialog.DoModal());
  if (result == IDOK) seat = dialog.GetChosenSeat();
  return result;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSeatSwitchDlg, CBaseDialog)
ON_BN_CLICKED(IDC_SEAT_CLOSE, OnClose)
END_MESSAGE_MAP()

CSeatSwitchDlg::CSeatSwitchDlg(CWnd* parent, int mode) : CBaseDialog(IDD_SEAT_SWITCH, parent, false), m_mode(mode) {
  SetCancelAllowed(true);
  SetOkAllowed(true);
}

void CSeatSwitchDlg::Install() { InstallSeatDialog(&RunSeatSwitch); }

BOOL CSeatSwitchDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The list is ours; the skin takes the other children.
  m_seats.SubclassDlgItem(IDC_SEAT_LIST, this);
  SkinChildControls();
  SetWindowText("切换登陆席位");
  SetDlgItemText(IDOK, "切换");
  FillSeatCombo(&m_seats, false);
  // The selection needs the filled list, so it comes after FillSeatCombo.
  m_seats.SelectByData(CAppContext::Instance().GetSessionText());
  return TRUE;
}

void CSeatSwitchDlg::OnOK() {
  const std::string chosen = m_seats.GetCurData();
  // Both refusals return without EndDialog, so the dialog stays open for another choice.
  if (chosen.empty()) {
    CAppContext::Instance().ShowMessage("请选择席位");
    return;
  }
  if (chosen == CAppContext::Instance().GetSessionText()) {
    CAppContext::Instance().ShowMessage("您已经登录该席位");
    return;
  }
  // RunSeatSwitch reads the seat once DoModal has returned, so it is set before the dialog ends.
  m_seat = chosen;
  EndDialog(IDOK);
}

void CSeatSwitchDlg::OnClose() { EndDialog(IDCANCEL); }
