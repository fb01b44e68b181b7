/*
 * Registers a fixed list of window messages by name and hands out their numbers. The first call of
 * any accessor builds a single static table, and later calls only read it.
 */
#include "RegisteredMsgs.h"

#include "platform/winuser.h"

namespace RegisteredMsgs {
namespace {
// The accessors below use positions in this list, so inserting or reordering names means
// renumbering them.
const char* const kNames[] = {
    "CCPopWnd Backspace",
    "CCPopWnd MsgChar",
    "CWndMsgPassHandle::sm_uMsgPassMsgProcBegin",
    "CWndMsgPassHandle::sm_uMsgPassMsgProcEnd",
    "CLimitInputEdit::ms_uMsgShowErrorInfo",
    "CGroupControl::sm_uMsgGroupControl",
    "CSerPreOrderCtrlDlg::sm_CloseAutoRefreshMsg",
    "CReportDlg::sm_uMsgPrintViewClose",
    "CCommFile::sm_FileDownLoadMsg",
};
const int kCount = sizeof(kNames) / sizeof(kNames[0]);

struct Table {
  UINT numbers[kCount];
  Entry entries[kCount];
  Table() {
    for (int i = 0; i < kCount; ++i) {
      numbers[i] = ::RegisterWindowMessage(kNames[i]);
      // The entry points into this same table, so the table must not be copied or moved: a copy's
      // entries would still refer to the original.
      entries[i] = Entry{kNames[i], &numbers[i]};
    }
  }
};

const Table& Get() {
  static const Table t;  // thread-safe, once
  return t;
}
}  // namespace

void RegisterAll() { Get(); }
UINT PopWndBackspace() { return Get().numbers[0]; }
UINT PopWndMsgChar() { return Get().numbers[1]; }
UINT MsgPassMsgProcBegin() { return Get().numbers[2]; }
UINT MsgPassMsgProcEnd() { return Get().numbers[3]; }
UINT ShowErrorInfo() { return Get().numbers[4]; }
UINT GroupControl() { return Get().numbers[5]; }
UINT CloseAutoRefresh() { return Get().numbers[6]; }
UINT PrintViewClose() { return Get().numbers[7]; }
UINT FileDownLoad() { return Get().numbers[8]; }

const Entry* All(int* count) {
  if (count) *count = kCount;
  return Get().entries;
}
}  // namespace RegisteredMsgs
