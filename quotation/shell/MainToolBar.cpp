/*
 * Turns a button press into a synchronous WM_COMMAND for the active page frame, or drops it when
 * none exists.
 */
#include "quotation/shell/MainToolBar.h"

#include <afxext.h>

#include "quotation/shell/MainFrame.h"

LRESULT CMainToolBar::SendCommand(UINT command, LPARAM) {
  CWnd* parent = GetParent();
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CControlBar))) return 1;
  if (CMDIChildWnd* child = qshell::GetActiveChildFrame())
    if (::IsWindow(child->GetSafeHwnd())) child->SendMessage(WM_COMMAND, command, 0);
  return 1;
}
