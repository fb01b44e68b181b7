#pragma once
// InstallToolDialogs gives the pages the dialogs their panes open (at
// start): the interval statistics (AreaStatistics.h) over a trend pane's
// range and the line-study list (DrawObjListDlg.h); the shell the dialogs
// of its commands and services. Main thread only.
#include <afxwin.h>

#include "quotation/views/ViewCutPage.h"

void InstallToolDialogs();
