#pragma once
// Block import from a text file and the system settings sheet of the page
// frames. An import file holds one instrument a line ("code-type code",
// e.g. "4097 600000"; CR LF or LF line ends, runs of blanks between the
// parts): lines with fewer than two parts and unknown instruments are
// skipped, and an instrument the block holds already is not written
// again. The file is only read (a read-only file imports as well).
// Main thread only.
#include <afxwin.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

class CPropertySheet;

namespace qshell {

// The default target block.
extern const char* const SelfSelectedBlock;  // "自选股"
extern const char* const ImportFailedText;   // "导入板块失败, 请重试!"

// The codes of an import file's text, in order (lines at CR and LF, parts
// at blanks; the type is the first part's decimal number in 16 bits, the
// code the second part's first six characters).
std::vector<CodeInfo> ParseBlockImportText(const std::string& text);
// Reads the file and adds its known instruments to the block: the number
// of instruments handed to the block, or -1 when the file could not be
// opened or read.
int ImportBlockFile(const char* path, const char* block);
// The whole import: the open-file dialog (initial name `listName`), the
// file into `block` ("自选股" when empty); the message box on a failure.
// The number added, 0 when cancelled, -1 on a failure.
int ImportBlockFromText(CWnd* parent, const CString& block, const CString& listName);

// The pages of the settings sheet "系统设置" in order: their page ids and
// captions (none for 30853 and 30849).
struct SettingsPage {
  int id;
  const char* caption;
};
extern const SettingsPage SystemSettingsPages[6];
// The page the sheet opens on: a value below the page count is an index,
// else a page id (its index), else the first page.
int SystemSettingsStartIndex(int startPage);

// Builds and runs the settings sheet on a start page (the settings
// subsystem installs it): the modal result.
using SystemSettingsRunner = INT_PTR (*)(CWnd* parent, int startPage);
void SetSystemSettingsRunner(SystemSettingsRunner runner);
// Runs "系统设置" on the start page; the modal result. Without a runner (the
// settings are not linked) it shows nothing: -1.
INT_PTR ShowSystemSettings(CWnd* parent, int startPage);

}  // namespace qshell
