#pragma once
// Template and control ids of the bank card maintenance, the bank limits
// table, the login password reset and the partner institution binding.

// The bank card maintenance window.
#define IDD_CARD_MAINTAIN 270
#define IDC_BC_CUST_GROUP 2688
#define IDC_BC_CUST_ID 2679
#define IDC_BC_CUST_NAME 2404
#define IDC_BC_CERT_TYPE 2466
#define IDC_BC_CERT_NUM 2678
#define IDC_BC_L_OWN_ACCT 2690
#define IDC_BC_OWN_ACCT 2691
#define IDC_BC_L_OTHER_ACCT 2694
#define IDC_BC_OTHER_ACCT 2695
#define IDC_BC_L_OTHER_BANK 2696
#define IDC_BC_OTHER_BANK 2681
#define IDC_BC_NOTICE 1582
#define IDC_BC_MAINTAIN_GROUP 2687
#define IDC_BC_L_BANK 2323
#define IDC_BC_BANK 2680
#define IDC_BC_L_CARD 2697
#define IDC_BC_CARD 1292
#define IDC_BC_SECOND_CLASS 2700
#define IDC_BC_L_MOBILE 2461
#define IDC_BC_MOBILE 1291
#define IDC_BC_GET_CODE 2693

// The bank limits table.
#define IDD_BANK_LIMITS 260
#define IDC_BL_NOTE 1412

// The login password reset window.
#define IDD_RESET_LOGIN_PWD 257
#define IDC_RL_CERT_TYPE 2604
#define IDC_RL_CERT_NUM 1291
#define IDC_RL_CARD 1292
#define IDC_RL_CAPTCHA 1457
#define IDC_RL_CAPTCHA_PICTURE 1409
#define IDC_RL_NEW 1011
#define IDC_RL_CONFIRM 1293
#define IDC_RL_CODE 1295
#define IDC_RL_GET_CODE 26311
#define IDC_RL_ACCT_NO 1361

// The partner institution binding window.
#define IDD_BIND_PARTNER 15017
#define IDC_BP_CURRENT 2450
#define IDC_BP_NEW 2482
#define IDC_BP_BIND 2216
