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

// The risk evaluation page.
#define IDD_RISK_EVALUATE 245
#define IDC_RISK_NEXT 2377
#define IDC_RISK_EVALUATE_TITLE 2634
#define IDC_RISK_INTRO1 2635
#define IDC_RISK_INTRO2 2636
// The suitability page.
#define IDD_FITNESS 249
#define IDC_FITNESS_TITLE 2635
// The first id of the questionnaires' option buttons.
#define IDC_QUESTION_FIRST 1000

// The card and certificate check page.
#define IDD_ACCT_VERIFY 243
#define IDC_VERIFY_BANK 2605
#define IDC_VERIFY_CARD 2601
#define IDC_VERIFY_CERT_TYPE 2604
#define IDC_VERIFY_CERT_NUM 2162
#define IDC_VERIFY_PHONE 2156
#define IDC_VERIFY_PHONE_LABEL 2474
#define IDC_VERIFY_NAME 2200
#define IDC_VERIFY_NAME_LABEL 2404
#define IDC_VERIFY_LIMITS 2676
// The picture a click on which shows the banks' payment limits.
#define IDB_BANK_LIMITS 2019
#define IDC_VERIFY_HINT 1582

// The customer data page.
#define IDD_OPEN_ACCOUNT 244
#define IDC_OPEN_NAME 2605
#define IDC_OPEN_CERT_TYPE 2608
#define IDC_OPEN_CARD 2610
#define IDC_OPEN_CERT_NUM 2612
#define IDC_OPEN_FARE 2614
#define IDC_OPEN_TEL 2619
#define IDC_OPEN_EMAIL 1293
#define IDC_OPEN_ZIP 2623
#define IDC_OPEN_PROVINCE 2621
#define IDC_OPEN_CITY 1040
#define IDC_OPEN_ADDR 2625
#define IDC_OPEN_OWN_CUSTOMER 2164
#define IDC_OPEN_PARTNER 2165
#define IDC_OPEN_INST 2639
#define IDC_OPEN_MANAGER 2641
#define IDC_OPEN_LOGIN_PWD 2629
#define IDC_OPEN_LOGIN_PWD2 2633
#define IDC_OPEN_FUND_PWD 2635
#define IDC_OPEN_FUND_PWD2 2637
// The result page.
#define IDD_OPEN_SUCCESS 246
#define IDC_SUS_CODE 2628
#define IDC_SUS_ACCOUNT 2629
#define IDC_SUS_REMINDER 1412
#define IDC_SUS_TITLE 2636

// The agreement viewers.
#define IDD_AGREEMENT 253
#define IDD_AGREEMENT2 280
#define IDC_AGREEMENT_TITLE 1225
#define IDC_AGREEMENT_FEES 1231
// The risk disclosure page's links to them.
#define IDC_TIPS_LINK_TEXT 2637
#define IDC_TIPS_LINK_AGREEMENT 2638
#define IDC_TIPS_LINK_DISCLOSURE 2639
