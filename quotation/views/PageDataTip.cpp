// The pages' way to the program's data tip, kept apart from the chart
// view's headers, whose data-tip record has the same name.
#include <afxwin.h>

#include "quotation/controls/dialogs/DataTip.h"

void ShowPinnedDataTip(CPoint screen, const CString& title, const CString& text) {
  PopupDataTip(screen.x, screen.y, title, text, DTF_PINNED, AfxGetMainWnd(), FALSE);
}
