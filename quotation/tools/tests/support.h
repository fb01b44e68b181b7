#pragma once
// Helpers of the tool dialogs' tests: a program folder of their own, block
// files written and read as bytes, a market of instruments, the running of
// a modal dialog with steps taken once it is shown, and the texts of list
// rows.
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace tooltest {

// A fresh program folder (with its Block and Setting folders) while the
// object lives; removed afterwards.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  // Native paths of files below it.
  std::string Block(const std::string& name) const { return native + "Block/" + name; }
  std::string Setting(const std::string& name) const { return native + "Setting/" + name; }
  std::string native;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The bytes of a block file of these codes (type, code).
std::string BlockBytes(const std::vector<std::pair<uint16_t, const char*>>& codes);
// The codes of a block file of the current layout, "AU9999" and so on.
std::vector<std::string> BlockCodes(const std::string& path);

// A market (kind type 0x8101 and the codes given), its instruments named
// after their codes with "名" appended; removed with the object.
class Market {
 public:
  Market(uint16_t kind, const std::vector<const char*>& codes);
  ~Market();
  StockUserInfo* Stock(const char* code) const;
  uint16_t kind;
};

// "Compile Data".
UINT CompileDataMessage();

// Runs `dialog` modally from inside a dispatched message, as commands do;
// `step` runs once the top-level window captioned `caption` is shown, from
// within the dialog's own modal loop.
INT_PTR RunModal(std::function<INT_PTR()> run, const char* caption, std::function<void(HWND)> step);
// Steps for the windows that come up one after the other: each runs when a
// window of its caption is shown.
void WhenShown(const char* caption, std::function<void(HWND)> step);
// Whether steps are still waiting for their window.
bool StepsPending();

// A plain top-level window for dialogs to belong to.
class HostFrame : public CWnd {
 public:
  HostFrame();
  ~HostFrame() override;
};

// The texts of the rows of a list view (column `column`).
std::vector<std::string> Rows(HWND list, int column = 0);
std::vector<std::string> Rows(CListCtrl& list, int column = 0);
// Selects (only) row `row` of a list view, as a click does.
void SelectRow(CListCtrl& list, int row);

}  // namespace tooltest
