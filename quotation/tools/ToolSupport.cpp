#include "quotation/tools/ToolSupport.h"

#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/reports/RangeDialog.h"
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
    if (alt || shift || ctrl || msg->wParam >= 128) return 0;
    if (msg->wParam == 0) return qshell::OpenKeyboardWizardAt(window->GetSafeHwnd(), 0) ? 1 : 0;
    key = static_cast<char>(msg->wParam);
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

void MakeMarkImages(CImageList& images) { MakeCheckImages(images); }

std::vector<CodeInfo> BlockFileCodes(const char* block) {
  std::vector<CodeInfo> codes;
  if (!CPublicData::IsValidBlockName(block)) return codes;
  std::vector<char> bytes;
  if (!ReadWholeFile(GetBlockFilePath(block), bytes) || bytes.size() < 4) return codes;
  int32_t magic = 0;
  memcpy(&magic, bytes.data(), 4);
  if (magic != BlockFileMagic) return codes;
  for (size_t at = 4; at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo)) {
    CodeInfo code;
    memcpy(&code, bytes.data() + at, sizeof code);
    codes.push_back(code);
  }
  return codes;
}

bool BlockHolds(const std::vector<CodeInfo>& codes, const CodeInfo& code) {
  for (const CodeInfo& held : codes)
    if (memcmp(&held, &code, sizeof code) == 0) return true;
  return false;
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

void WidenColumnsToTexts(CListCtrl& list) {
  if (!::IsWindow(list.GetSafeHwnd())) return;
  CHeaderCtrl* header = list.GetHeaderCtrl();
  const int count = header ? header->GetItemCount() : 0;
  for (int column = 0; column < count; ++column) {
    const int width = list.GetColumnWidth(column);
    list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (list.GetColumnWidth(column) < width) list.SetColumnWidth(column, width);
  }
}

}  // namespace tools
