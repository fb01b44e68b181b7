/*
 * Ties the commands for pledge, lending, ETF, foreign exchange and offset windows to the classes
 * that serve them. Installing hands over a maker function for each command and creates no window
 * itself; uninstalling names the same commands again.
 */
#include "client/pledge/PledgeInstall.h"

#include "client/pledge/EtfBindDlg.h"
#include "client/pledge/EtfTradeDlg.h"
#include "client/pledge/ForexPledgeCancelDlg.h"
#include "client/pledge/ForexPledgeDlg.h"
#include "client/pledge/ForexSettlementDlg.h"
#include "client/pledge/ImpawnCancelDlg.h"
#include "client/pledge/ImpawnDlg.h"
#include "client/pledge/LendDlg.h"
#include "client/pledge/LendReturnDlg.h"
#include "client/pledge/LendTakeSheetFlowDlg.h"
#include "client/pledge/OffsetDlgs.h"
#include "client/shell/ServiceWindows.h"

// The template argument decides which class a command opens. Commands are plain integers, so the
// compiler does not notice a wrong pairing. CChargeApplyDlg has no entry because the flow windows
// open it through OpenOffsetApplication.
void InstallClientPledge() {
  InstallServiceWindow(kImpawnCommand, &MakePopupServiceWindow<CImpawnDlg>);
  InstallServiceWindow(kLendCommand, &MakePopupServiceWindow<CLendDlg>);
  InstallServiceWindow(kImpawnCancelCommand, &MakePopupServiceWindow<CImpawnCancelDlg>);
  InstallServiceWindow(kEtfTradeCommand, &MakePopupServiceWindow<CEtfTradeDlg>);
  InstallServiceWindow(kEtfBindCommand, &MakePopupServiceWindow<CEtfBindDlg>);
  InstallServiceWindow(kForexPledgeCancelCommand, &MakePopupServiceWindow<CForexPledgeCancelDlg>);
  InstallServiceWindow(kForexPledgeCommand, &MakePopupServiceWindow<CForexPledgeDlg>);
  InstallServiceWindow(kOffsetProductsCommand, &MakePopupServiceWindow<COffsetDlg>);
  InstallServiceWindow(kChargeCancelCommand, &MakePopupServiceWindow<CChargeCancelDlg>);
  InstallServiceWindow(kChargeMarginCommand, &MakePopupServiceWindow<CChargeMarginDlg>);
  InstallServiceWindow(kLendReturnCommand, &MakePopupServiceWindow<CLendReturnDlg>);
  InstallServiceWindow(kLendTakeSheetsCommand, &MakePopupServiceWindow<CLendTakeSheetFlowDlg>);
  InstallServiceWindow(kForexSettlementCommand, &MakePopupServiceWindow<CForeignCurrencySettlementDlg>);
}

// Must name each command that InstallClientPledge installs, or that one would stay installed after
// the others are gone. The order differs from the one above, and the three offset commands are
// handled in the closing loop.
void UninstallClientPledge() {
  UninstallServiceWindow(kImpawnCommand);
  UninstallServiceWindow(kLendCommand);
  UninstallServiceWindow(kImpawnCancelCommand);
  UninstallServiceWindow(kEtfTradeCommand);
  UninstallServiceWindow(kEtfBindCommand);
  UninstallServiceWindow(kForexPledgeCancelCommand);
  UninstallServiceWindow(kForexSettlementCommand);
  UninstallServiceWindow(kForexPledgeCommand);
  UninstallServiceWindow(kLendReturnCommand);
  UninstallServiceWindow(kLendTakeSheetsCommand);
  for (int command : {kOffsetProductsCommand, kChargeCancelCommand, kChargeMarginCommand})
    UninstallServiceWindow(command);
}
