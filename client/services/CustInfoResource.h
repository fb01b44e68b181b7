#pragma once
// Template and control ids of the customer, fund account, institution and
// operator windows.

// The fund account window and its change dialog.
#define IDD_FUND_ACCOUNT 15014
#define IDC_FA_L_ACCOUNT 2438
#define IDC_FA_ACCOUNT 2439
#define IDC_FA_CHANGE 2440
#define IDD_MODIFY_FUND_ACCOUNT 15015
#define IDC_MFA_L_OLD 2441
#define IDC_MFA_OLD 2442
#define IDC_MFA_L_CONFIRM 2443
#define IDC_MFA_L_NEW 2444
#define IDC_MFA_NEW 1291
#define IDC_MFA_CONFIRM 1292
#define IDC_MFA_MODIFY 2445
#define IDC_MFA_L_PASSWORD 2446
#define IDC_MFA_PASSWORD 2508
#define IDC_MFA_KEYBOARD 2509

// The third-party institution window and its bind and change dialog.
#define IDD_THIRD_PARTY_INST 15016
#define IDC_TP_L_INST 2446
#define IDC_TP_INST 2447
#define IDC_TP_BIND 2448

// The operators, an operator's information and rights.
#define IDD_USER_MANAGE 15021
#define IDC_UM_LIST 1231
#define IDC_UM_ADD 1100
#define IDC_UM_MODIFY 2216
#define IDC_UM_CANCEL 1150
#define IDC_UM_DETAIL 1167
#define IDC_UM_RESET 1168
#define IDD_USER_INFO_EX 15022
#define IDC_UI_L_ID 2458
#define IDC_UI_ID 2459
#define IDC_UI_L_NAME 2460
#define IDC_UI_NAME 1291
#define IDC_UI_L_CONTACT 2461
#define IDC_UI_CONTACT 1292
#define IDC_UI_L_CERT 2390
#define IDC_UI_CERT 2162
#define IDC_UI_RIGHTS 2465
#define IDD_USER_PERMISSION 15023
#define IDC_UP_L_SEAT 2457
#define IDC_UP_SEAT 2456
#define IDC_UP_PRODUCTS 2462
#define IDC_UP_L_PRODUCTS 2463
#define IDC_UP_MENUS 1232
#define IDC_UP_L_MENUS 2464
#define IDC_UP_EXCHANGES 1233
#define IDC_UP_L_EXCHANGES 2465

// The personal customer's contact change.
#define IDD_CUS_INFO_MODIFY 15019
#define IDC_CM2_L_ADDRESS 2470
#define IDC_CM2_ADDRESS 2454
#define IDC_CM2_L_POSTCODE 2472
#define IDC_CM2_POSTCODE 1291
#define IDC_CM2_L_PHONE 2474
#define IDC_CM2_PHONE 2156
#define IDC_CM2_L_MOBILE 2476
#define IDC_CM2_MOBILE 1292
#define IDC_CM2_L_EMAIL 2478
#define IDC_CM2_EMAIL 1293
#define IDC_CM2_MODIFY 2216

// The corporate customer's information and its change dialog; their pairs
// and buttons are made at run time.
#define IDD_CUS_INFO_FR 233
#define IDD_CUS_INFO_FR_MODIFY 234
