#pragma once
// Ids of the toolkit tests' sample dialog.
#define IDD_SAMPLE 201
#define IDC_ACCOUNT 1001
#define IDC_BOUND 1002
#define IDC_METAL 1003
#define IDC_QUERY 1004
#define IDC_CONFIRM 1005
#define IDC_BUY 1006
#define IDC_SIDE 1007
#define IDC_PRICE 1008
#define IDC_DATE 1009
#define IDC_LABEL 1010
#define IDD_GALLERY 202
