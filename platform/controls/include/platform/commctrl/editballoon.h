#pragma once
// Balloon tips of edit controls: EM_SHOWBALLOONTIP shows a balloon with a
// title, a text and an icon below the edit (a tracking balloon tooltip owned
// by the edit), EM_HIDEBALLOONTIP hides it; the balloon goes with the edit.
#define ECM_FIRST 0x1500
#define EM_SHOWBALLOONTIP (ECM_FIRST + 3)
#define EM_HIDEBALLOONTIP (ECM_FIRST + 4)

typedef struct _tagEDITBALLOONTIP {
  DWORD cbStruct;
  LPCWSTR pszTitle;
  LPCWSTR pszText;
  INT ttiIcon;
} EDITBALLOONTIP, *PEDITBALLOONTIP;

#define Edit_ShowBalloonTip(hwnd, peditballoontip) \
  (BOOL) SendMessage((hwnd), EM_SHOWBALLOONTIP, 0, (LPARAM)(peditballoontip))
#define Edit_HideBalloonTip(hwnd) (BOOL) SendMessage((hwnd), EM_HIDEBALLOONTIP, 0, 0)
