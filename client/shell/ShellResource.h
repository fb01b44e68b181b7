/*
 * Numbers the shell's dialog templates, controls and strings, so that code and templates name the
 * same item by the same id. Template ids must differ from one another, while control ids need to
 * differ only within one dialog.
 */
#pragma once
// Resource ids of the trading client's shell: its dialog templates, their
// controls and its strings.

// ---- dialog templates ----
#define IDD_ABOUTBOX 100
#define IDD_CORVANE_DIALOG 102
#define IDD_MAIN_PANEL 103
#define IDD_LOGIN 121
#define IDD_COMM_SETTING 212
#define IDD_COMMAND_WINDOW 20190
#define IDD_CUSTOM_INFO 113
#define IDD_STATUS_BAR 115
#define IDD_UNREAD_BULLETINS 188
#define IDD_POPUP_MESSAGE 189

// ---- strings ----
#define IDS_ABOUTBOX 101

// ---- login dialog ----
#define IDC_LOGIN_OFFLINE 1001
#define IDC_LOGIN_PASSWORD 1403
#define IDC_LOGIN_CODE 1404
#define IDC_LOGIN_CAPTION_USER 1406
#define IDC_LOGIN_CAPTION_PASSWORD 1407
#define IDC_LOGIN_CAPTION_CODE 1408
#define IDC_LOGIN_PICTURE 1409
#define IDC_LOGIN_REFRESH 1410
#define IDC_LOGIN_DOWNLOAD 1412
#define IDC_LOGIN_CAPTION_TYPE 1413
#define IDC_LOGIN_TYPE 1414
#define IDC_LOGIN_CERT 1415
#define IDC_LOGIN_PROXY 1416
#define IDC_LOGIN_CHINESE 1417
#define IDC_LOGIN_ENGLISH 1418
#define IDC_LOGIN_OPEN_ACCOUNT 1419
#define IDC_LOGIN_QUOTES 1309
#define IDC_LOGIN_HIDDEN_EDIT 1402
#define IDC_LOGIN_FORGOT 2671
#define IDC_LOGIN_ACCOUNT 4001

// ---- communication settings ----
#define IDC_COMM_OPERATOR 2677
#define IDC_COMM_TYPE 1338
#define IDC_COMM_ADDRESS 1335
#define IDC_COMM_PORT 1336
#define IDC_COMM_USER 1337
#define IDC_COMM_PASSWORD 1011
#define IDC_COMM_BROWSER 1341

// ---- main window ----
#define IDC_TITLE_BAR 2019
#define IDC_COMMAND_TEXT 1900
#define IDC_BULLETIN_LIST 1424
// Shares 1335 with IDC_COMM_ADDRESS. That works because a control is looked up within its own
// dialog, so the two must not be put into the same one.
#define IDC_BULLETIN_OPEN 1335
#define IDC_POPUP_TEXT 1901

// ---- busy and download dialogs ----
#define IDD_DOWNLOAD 220
#define IDC_DOWNLOAD_FILE 1049
#define IDC_DOWNLOAD_STATUS 2429
#define IDC_DOWNLOAD_RETRY 2485
#define IDC_DOWNLOAD_PROGRESS 2486

#ifndef IDC_STATIC
// Defined here only when no header included earlier has done so; labels that no code addresses can
// share it.
#define IDC_STATIC (-1)
#endif
