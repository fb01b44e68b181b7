#pragma once
// Ids of the gallery's pages and of the pictures the controls load.
#define IDD_QV_DIALOG 140
#define IDD_QV_NESTED 141
#define IDC_QV_QUERY 1001
#define IDC_QV_CHECK 1002
#define IDC_QV_RADIO 1003
#define IDC_QV_GROUP 1004
#define IDC_QV_FLAT 1005
#define IDC_QV_NESTED 1006
#define IDC_QV_INNER 1007
