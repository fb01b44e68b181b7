#pragma once
// The client's private window messages, registered by name. All nine are
// registered together on the first use of any of them (the application's
// start calls RegisterAll); each number is read-only afterwards. They are
// not registered during static initialisation: the window layer's atom
// table is itself a static object of another module, and using it before it
// is constructed loses the registrations.
#include <windows.h>

namespace RegisteredMsgs {
UINT PopWndBackspace();      // "CCPopWnd Backspace"
UINT PopWndMsgChar();        // "CCPopWnd MsgChar"
UINT MsgPassMsgProcBegin();  // "CWndMsgPassHandle::sm_uMsgPassMsgProcBegin"
UINT MsgPassMsgProcEnd();    // "CWndMsgPassHandle::sm_uMsgPassMsgProcEnd"
UINT ShowErrorInfo();        // "CLimitInputEdit::ms_uMsgShowErrorInfo"
UINT GroupControl();         // "CGroupControl::sm_uMsgGroupControl"
UINT CloseAutoRefresh();     // "CSerPreOrderCtrlDlg::sm_CloseAutoRefreshMsg"
UINT PrintViewClose();       // "CReportDlg::sm_uMsgPrintViewClose"
UINT FileDownLoad();         // "CCommFile::sm_FileDownLoadMsg"

struct Entry {
  const char* name;
  const UINT* number;
};
void RegisterAll();
// The nine names with their numbers, in registration order.
const Entry* All(int* count);
}  // namespace RegisteredMsgs
