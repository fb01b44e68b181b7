#pragma once
// The windows of this folder that the main window's menu commands open:
// the trading state (1032), the contract details (1033), the customer data
// from the server (1036) and the developers'
// test window (1057). Each is made modeless with the main window as its
// owner; null when the command opens no window of this folder or the window
// could not be made.
#include <string>

#include <afxwin.h>

constexpr int kCommandTradeState = 1032, kCommandContractDetails = 1033, kCommandTestWindow = 1057;
// The customer's positions, storage and funds from the server.
constexpr int kCommandCustomerData = 1036;

CWnd* CreatePanelWindow(int commandId, CWnd* mainWindow);

// A position-statistics box (the wind vane) of a product for the main
// window's top strip: a hidden child of the main window, which owns it;
// null when it could not be made.
CWnd* CreateWindVaneBox(const std::string& prodCode, CWnd* mainWindow);
