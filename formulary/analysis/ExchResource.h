#pragma once
// Resource ids of the trade-system evaluation (res/exch.rc).

// The images of the result lists (16 pixels, white transparent: a loss or
// a close, a profit or a buy).
#define IDB_EXCH_IMAGES 7121
// The evaluation window "交易系统评测" of the last settings.
#define IDD_EXCH_RUN 7127
#define IDC_EXCH_RUN_START 7130
#define IDC_EXCH_RUN_SAVE 7131
#define IDC_EXCH_RUN_STATUS 7132
#define IDC_EXCH_RUN_REPORT 50004
