/*
 * Numbers the control-bar tests' dialog, toolbar, controls, commands and pane, with commands
 * starting at 0x8101.
 */
#pragma once
// Ids of the control-bar tests' resources.
#define IDD_ORDERBAR 300
#define IDC_BAR_BUY 301
#define IDC_BAR_SELL 302
#define IDC_BAR_LOCK 303
#define IDC_BAR_QTY 304
#define IDR_TRADEBAR 310
#define ID_TRADE_BUY 0x8101
#define ID_TRADE_SELL 0x8102
#define ID_TRADE_LOCK 0x8103
#define ID_TRADE_QUOTE 0x8104
#define ID_PANE_CLOCK 0x8110
