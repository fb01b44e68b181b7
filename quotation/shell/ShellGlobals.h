#pragma once
// Small globals the page frames offer to the whole program: the control
// colours handed to the formula library, the error prompt routed to the
// active page frame and the binding of the outside information library.
// Main thread only.
#include <afxwin.h>

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "quotation/controls/dialogs/ControlColors.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

class COutDataDll;
class CQVView;

namespace qshell {

// One entry per control kind: dialog static text, edit box, list box,
// scroll bar, button, list tree, list control, tab menu.
ControlColorTable& GetControlColorTable();
// Fills the table from the colour settings 59 to 74 (background and
// foreground in turn) and hands it to the formula library when bound.
void ApplyControlColors(int mode);

// Without an active page frame a plain message box (0); else the text,
// after "错误提示...\r\n\r\n", goes to the frame's start-up prompt (1).
int ShowErrorPrompt(const CString& text);

// The outside information library of the program folder, bound once.
constexpr const char* InfoLibraryName = "InfoData.dll";
COutDataDll* GetInfoDllApi();

// The page view of a frame: its first child window when that is a page
// view; otherwise, walking up from `window`, the window just below the
// first frame window met, when that is a page view; else null.
CQVView* FindQuoteView(CWnd* frame, CWnd* window);

// The block-membership dialog, one for the program: made on first use,
// handed the new value on later ones, refreshed and shown each time.
class BlockIncludeDialog {
 public:
  virtual ~BlockIncludeDialog() = default;
  virtual void SetValue(LPARAM value) = 0;
  virtual void Refresh() = 0;
  virtual void Show() = 0;
};
// What the tool dialogs (a higher folder) give the shell; every member may
// be empty (no dialog: the input is cancelled, no membership dialog).
struct ShellDialogs {
  // The input dialog (10096 "输入") with the texts that are not null and the
  // two options; true when it ends with OK, `text` the entered text.
  std::function<bool(const char* title, const char* label, const char* initial, int first, int second, CString& text)>
      inputText;
  // Makes the block-membership dialog for (value, parent).
  std::function<std::unique_ptr<BlockIncludeDialog>(LPARAM value, CWnd* parent)> makeBlockInclude;
};
void InstallShellDialogs(ShellDialogs dialogs);
// The entered text, or an empty one when the dialog was cancelled.
CString PromptInputText(const char* title, const char* label, const char* initial, int first, int second);
BlockIncludeDialog* ShowBlockIncludeDialog(LPARAM value, CWnd* parent);

// The reloads after a download ("DOWNLOAD_QV_MESSAGE"): 2 the keyboard
// order and the market file of the blocks (0x1400); 4 the former names of
// "oldname.ini" first, then as 2. Other codes do nothing here. A market
// file the disk does not take is a line of the run log.
void ReloadDownloadedData(int code);
constexpr short BlockMarketType = 0x1400;

// Whether a block name is one of the user's blocks.
bool IsUserBlockName(const char* name);

// At exit: the brushes, the information library and the membership dialog.
void ReleaseShellGlobals();

// The quote requests of the alarm list's instruments: the list window
// (Compile Data 7) fills the array of its instruments; one request for
// them of type 0x0A03 with the marker 4 in its option byte and a copy of
// type 0x0201, each appended (made with new[]) with its size added to
// `bytes`. Nothing without a list window or without instruments (an empty
// push request would stand for every instrument). 0.
constexpr uint16_t AlarmPushType = answertype::PushRequested, AlarmQuoteType = answertype::RealTime;
int AddAlarmListRequests(CWnd* alarmList, std::vector<uint8_t*>& requests, std::vector<int16_t>& lengths, int& bytes);

}  // namespace qshell
