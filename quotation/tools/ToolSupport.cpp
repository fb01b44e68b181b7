#include "quotation/tools/ToolSupport.h"

#include "formulary/engine/LineRecords.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace tools {

UINT CompileDataMessage() { return RegisteredMessage(MessageId::CompileData); }
UINT CompileDragDataMessage() { return RegisteredMessage(MessageId::CompileDragData); }
UINT DownloadMessage() { return RegisteredMessage(MessageId::DownloadQv); }

CQVChildFrame* ActiveFrame() {
  CMDIChildWnd* child = qshell::GetActiveChildFrame(nullptr);
  auto* frame = dynamic_cast<CQVChildFrame*>(child);
  return frame && ::IsWindow(frame->GetSafeHwnd()) ? frame : nullptr;
}

CViewCutPage* ActivePage() {
  CQVChildFrame* frame = ActiveFrame();
  return frame ? dynamic_cast<CViewCutPage*>(frame->GetActiveCutPage()) : nullptr;
}

void TellBlocksChanged() {
  if (CQVChildFrame* frame = ActiveFrame()) frame->SendMessage(DownloadMessage(), 2, 0);
}

void MakeCodeRecord(CompileDragData& record, const CodeInfo& code) {
  record.Reset();
  qshell::SetDragRecordCode(record, code);
}

CodeInfo RecordCode(const CompileDragData& record) { return qshell::DragRecordCode(record); }

int SendDragToFrame(int action, CompileDragData& record) {
  CQVChildFrame* frame = ActiveFrame();
  if (!frame) return 0;
  frame->SendMessage(CompileDragDataMessage(), static_cast<WPARAM>(action), reinterpret_cast<LPARAM>(&record));
  return 1;
}

int OpenKeyboardWizardOnKey(CWnd* window, const MSG* msg) {
  if (!window || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return 0;
  auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
  const bool alt = held(VK_MENU), shift = held(VK_SHIFT), ctrl = held(VK_CONTROL);
  char key = 0;
  if (msg->message == WM_CHAR) {
    if (!alt && !shift && !ctrl && msg->wParam < 128) key = static_cast<char>(msg->wParam);
  } else {
    key = qshell::WizardKeyForMessage(msg->message, static_cast<UINT>(msg->wParam), alt, shift, ctrl);
  }
  if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) return 0;
  return qshell::OpenKeyboardWizardAt(window->GetSafeHwnd(), key) ? 1 : 0;
}

std::vector<StockUserInfo*> KindStocks(short type) {
  std::vector<StockUserInfo*> stocks;
  CQVBourseInfo* market = GetBourseInfo(static_cast<short>(type & 0xFF00));
  const int first = GetKindFirstIndex(type), count = GetKindStockCount(type);
  if (!market || first < 0 || count <= 0) return stocks;
  for (int i = first; i < first + count; ++i)
    if (StockUserInfo* stock = market->GetStock(i)) stocks.push_back(stock);
  return stocks;
}

CString LeftBytes(const CString& text, int bytes) {
  int at = 0;
  while (at < text.GetLength()) {
    const int step = (static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.GetLength()) ? 2 : 1;
    if (at + step > bytes) break;
    at += step;
  }
  return text.Left(at);
}

}  // namespace tools
