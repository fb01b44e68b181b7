#pragma once
// The title buttons of the main frame: one flat text button per key of the
// profile section "标题按钮", in key order. A key is the caption; its value
// holds fields separated by ";": the command number (1: run the command
// text, 100: the text names a file of the program's "XiaDan" folder), the
// command text, an unused field and, optionally, the text colour as six
// hexadecimal digits. A click sends the frame the command number, then
// "FloatToolBarRegMessage" with the number and the text. Main thread only.
#include <afxwin.h>

#include <functional>
#include <vector>

class CFloatToolBar;

namespace qshell {

constexpr UINT TitleButtonsId = 1234;
constexpr const char* TitleButtonSection = "标题按钮";
constexpr COLORREF TitleButtonColour = 0xFFFF, TitleButtonBack = 0x333333;
constexpr int TitleButtonWidth = 100, TitleButtonHeight = 21, TitleButtonFontHeight = 17;
// The buttons end this far from the right edge of their parent, 5 pixels down.
constexpr int TitleButtonsRightGap = 130, TitleButtonsTop = 5;
// The command number whose text the page frames run.
constexpr UINT TitleButtonRunText = 1, TitleButtonOrderFile = 100;

struct TitleButton {
  CString caption;
  UINT command = 0;
  CString text;
  COLORREF colour = TitleButtonColour;
};

// The colour field: exactly six hexadecimal digits, the first the lowest
// ("0000ff" is 0xFF0000); another length gives `fallback`; a character
// that is no digit ends the reading with what was read before it.
COLORREF ParseTitleButtonColour(const CString& field, COLORREF fallback);
// The buttons of the section in `profile`; a value of fewer than two fields
// is skipped and its run-log line handed to `log`.
std::vector<TitleButton> ReadTitleButtons(const CString& profile, const std::function<void(const CString&)>& log);
// Makes the strip (once) in `parent` with the buttons, `owner` told of the
// clicks, and places it; false without buttons or when it exists already.
bool CreateTitleButtons(CFloatToolBar& strip, CWnd* parent, CWnd* owner, const std::vector<TitleButton>& buttons);
void PlaceTitleButtons(CFloatToolBar& strip, CWnd* parent);
// "FloatToolBarRegMessage" at the frame: with wParam 1 the active page
// frame runs the command text (a plug-in library of the program folder, or
// the trading client); 0 always.
LRESULT RunTitleButtonText(CFrameWnd* frame, WPARAM command, LPARAM text);

}  // namespace qshell
