#pragma once
// Installs the pledge, lending and ETF windows in the main window, one maker
// per command (see client/shell/ServiceWindows.h). The program does it at
// start through its startup object; tests call it themselves.
void InstallClientPledge();
void UninstallClientPledge();

// The commands of the main window whose windows live here.
constexpr int kImpawnCommand = 1076;
constexpr int kLendCommand = 1077;
constexpr int kImpawnCancelCommand = 1078;
constexpr int kEtfTradeCommand = 1081;
constexpr int kEtfBindCommand = 1082;
constexpr int kForexPledgeCancelCommand = 1112;
constexpr int kForexSettlementCommand = 1114;
constexpr int kForexPledgeCommand = 1111;
constexpr int kOffsetProductsCommand = 1096;
constexpr int kChargeCancelCommand = 1097;
constexpr int kChargeMarginCommand = 1098;
constexpr int kLendReturnCommand = 1079;
constexpr int kLendTakeSheetsCommand = 1080;
