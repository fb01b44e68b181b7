#pragma once
// Template and control ids of the legal document and business type windows.

// The legal document signing window.
#define IDD_LEGAL_DOC_SIGN 15025
#define IDC_LS_LIST 1231
#define IDC_LS_SIGN 2479
#define IDC_LS_DETAIL 2467
#define IDC_LS_TIPS 2280

// The legal document details window.
#define IDD_LEGAL_DOC_INFO 15026
#define IDC_LI_L_NAME 2468
#define IDC_LI_NAME 2469
#define IDC_LI_L_BUSI 2470
#define IDC_LI_BUSI 2471
#define IDC_LI_L_DATE 2472
#define IDC_LI_DATE 2473
#define IDC_LI_L_GRACE 2474
#define IDC_LI_GRACE 2475
#define IDC_LI_L_VERSION 2476
#define IDC_LI_VERSION 2477
#define IDC_LI_L_ID 2481
#define IDC_LI_ID 2480
#define IDC_LI_L_FILE 1049
#define IDC_LI_FILE 2529
#define IDC_LI_VIEW 2530
#define IDC_LI_BROWSER 2528
#define IDC_LI_VIEWER_AREA 2478

// The signed legal documents query (its template is the query base's own).
#define IDD_LEGAL_DOC_SIGNED 15027
#define IDC_LQ_DETAIL 2467

// The business types window.
#define IDD_BUSI_TYPE 15024
#define IDC_BT_L_SEAT 2457
#define IDC_BT_SEAT 2456
#define IDC_BT_LIST 1231
#define IDC_BT_BIND 2448
#define IDC_BT_MODIFY 2216
