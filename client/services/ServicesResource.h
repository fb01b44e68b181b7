#pragma once
// Template and control ids of the account services' windows.

// Templates.
#define IDD_VERIFY_TEL 250

// The SMS code check page.
#define IDC_TEL_CARD_NO 26301
#define IDC_TEL_MOBILE 2206
#define IDC_TEL_CODE 1404
#define IDC_TEL_GET_CODE 26311
