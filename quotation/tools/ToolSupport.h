#pragma once
// What the tool dialogs share: the registered messages they exchange with
// the page frames, the active page frame and its page, a drag record of an
// instrument or a name, the keyboard wizard for a typed key, and the texts
// of the block files' fixed names. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

class CQVChildFrame;
class CViewCutPage;
struct CompileDragData;

namespace tools {

constexpr const char* SelfBlock = "自选板块";
constexpr const char* UserCategory = "自定义板块";
constexpr int BlockNameLimit = 32;

UINT CompileDataMessage();      // "Compile Data"
UINT CompileDragDataMessage();  // "Compile Drag Data"
UINT DownloadMessage();         // "DOWNLOAD_QV_MESSAGE"

// The active page frame, or null; its page view when that is a page.
CQVChildFrame* ActiveFrame();
CViewCutPage* ActivePage();
// "DOWNLOAD_QV_MESSAGE" (2, 0) to the active page frame: the blocks
// changed.
void TellBlocksChanged();
// A drag record holding the instrument code in its two words.
void MakeCodeRecord(CompileDragData& record, const CodeInfo& code);
CodeInfo RecordCode(const CompileDragData& record);
// Sends the active page frame "Compile Drag Data" (action, record); 0
// without a frame, else 1.
int SendDragToFrame(int action, CompileDragData& record);
// The keyboard wizard for a key-down or character message of a plain
// letter or digit, opened at `window`; nonzero when it took the key. A
// character message of character 0 (the "添加商品" buttons pass one) opens
// it with nothing typed yet.
int OpenKeyboardWizardOnKey(CWnd* window, const MSG* msg);
// The listed instruments of a kind (a 16-bit code type), in list order.
std::vector<StockUserInfo*> KindStocks(short type);
// Two 16-pixel pictures for the rows of a marking list: an empty box
// (image 0) and a ticked one (image 1).
void MakeMarkImages(CImageList& images);
// The 8-byte codes a block's file holds (unknown instruments too).
std::vector<CodeInfo> BlockFileCodes(const char* block);
bool BlockHolds(const std::vector<CodeInfo>& codes, const CodeInfo& code);
// The first `bytes` bytes of a GBK text, never cutting a character in two.
CString LeftBytes(const CString& text, int bytes);
// Widens each column of a report list whose title or texts need more room
// than it has; no column gets narrower.
void WidenColumnsToTexts(CListCtrl& list);

}  // namespace tools
