#pragma once
// Installs the fixing-price trading windows in the main window, one maker
// per command (see client/shell/ServiceWindows.h), and the receiver of the
// fixing market's state broadcasts (FpBroadcasts.h). The program does it at
// start through its startup object; tests call it themselves.
void InstallClientFixing();
void UninstallClientFixing();

// The commands of the main window whose windows live here.
constexpr int kFpTradeCommand = 1094;
constexpr int kFpTradeAgCommand = 1156;
constexpr int kReferencePriceCommand = 1095;
constexpr int kReferencePriceAgCommand = 1157;
