#pragma once
// Template and control ids of the account services' windows.

// Templates.
#define IDD_VERIFY_TEL 250

// The SMS code check page.
#define IDC_TEL_CARD_NO 26301
#define IDC_TEL_MOBILE 2206
#define IDC_TEL_CODE 1404
#define IDC_TEL_GET_CODE 26311

// The investment experience page: eight boxes and its cancel button.
#define IDD_INVEST_EXPERIENCE 248
#define IDC_INVEST_QUESTION 1308
#define IDC_INVEST_FIRST 1309
#define IDC_INVEST_LAST 1316
#define IDC_INVEST_CANCEL 2632

// The risk disclosure page.
#define IDD_RISK_TIPS 252
#define IDC_TIPS_TITLE 1537
#define IDC_TIPS_TEXT 2630
#define IDC_TIPS_UNDERSTOOD 2631
#define IDC_TIPS_CONFIRM_TITLE 2641
#define IDC_TIPS_CONFIRM_TEXT 2642
#define IDC_TIPS_SIGNATURE 2606
#define IDC_TIPS_DATE 2425
