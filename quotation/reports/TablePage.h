#pragma once
// What the report pages share: a page frame in the MDI client whose whole
// client is one report window. Main thread only.
#include <afxwin.h>

#include "quotation/reports/TableBaseWnd.h"

// Makes `page` (new, not yet a window) a page frame of `frame` titled
// `title`, its report window `table` over the client, and maximises it.
// False when either cannot be made; the page is freed then.
bool OpenTablePage(CMDIChildWnd* page, CTableBaseWnd* table, CMDIFrameWnd* frame, LPCSTR title);
// Lays the report window over the page's client (on WM_SIZE).
void FitTableToPage(CWnd* page, CTableBaseWnd* table);
