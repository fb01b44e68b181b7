// The request for a block's page: the formula library's drag record with
// the block's name, sent to the frame. Apart from the table's input
// handling because the formula records and the chart settings both name
// their line-style class.
#include <afxwin.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace table_input {
constexpr WPARAM kBlockPageRequest = 4101;

void SendBlockPageRequest(CWnd* frame, const CString& name) {
  if (!frame) return;
  CompileDragData drag;
  drag.SetName(name);
  frame->SendMessage(RegisteredMessage(MessageId::CompileDragData), kBlockPageRequest, reinterpret_cast<LPARAM>(&drag));
}
}  // namespace table_input
