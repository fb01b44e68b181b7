#pragma once
// Template and control ids of the shell's busy and download dialogs.
#define IDD_DOWNLOAD 220
#define IDC_DOWNLOAD_FILE 1049
#define IDC_DOWNLOAD_STATUS 2429
#define IDC_DOWNLOAD_RETRY 2485
#define IDC_DOWNLOAD_PROGRESS 2486
