#pragma once
// The line-study bar ("画线工具条"): a dark tool bar docked in the main frame,
// hidden until the user asks for it, whose buttons are the drawing tools of
// the chart panes and the line-study operations (list, delete, delete all).
// A press sends the button's command to the frame, which hands it to the
// page in front: the page's view takes a tool as its mouse tool for the
// next press on a chart. Its pictures are painted by the program itself (a
// strip of 16 by 16 glyphs on a magenta mask). Its style, place and
// floating state are kept in the profile's "工具条" section at exit. Main
// thread only.
#include <afxext.h>
#include <afxwin.h>

#include <vector>

#include "quotation/controls/bars/PicToolBar.h"

namespace qshell {

// The command that shows or hides the bar ("画线工具条\tCtrl+X").
constexpr UINT LineStudyBarCommand = 29797;
// The bar's id in the frame: the one after the frame's tool bar id, which
// the hidden menu-image bar holds.
constexpr UINT LineStudyBarId = AFX_IDW_TOOLBAR + 1;
// The stored style when the profile has none: a hidden child aligned left,
// with all borders, the 3-D border, tool tips, fly-by and dynamic size.
constexpr DWORD LineStudyBarDefaultStyle = 0x40001FB4;
// The tool bar control's own style (flat, transparent).
constexpr DWORD LineStudyBarControlStyle = 0x8800;
// The profile keys of its state (in the bar state section, TradeArea.h).
constexpr const char* LineStudyBarStyleKey = "画线工具条";
constexpr const char* LineStudyBarPlaceKey = "画线工具条-pos";
constexpr const char* LineStudyBarFloatKey = "画线工具条-FLOAT";
// The glyphs: their size and the colour around them.
constexpr int LineStudyGlyphSize = 16;
constexpr COLORREF LineStudyGlyphMask = RGB(255, 0, 255);

struct LineStudyButton {
  UINT command;
  const char* tip;  // the command's text in the menus
};
// The bar's buttons in their order: the 19 drawing tools (30095 to 30113),
// then the list (30114), delete the selected study (30118) and delete all
// (30115).
const std::vector<LineStudyButton>& LineStudyButtons();

// The glyph strip, one image per button in the buttons' order; the
// caller's to delete.
HBITMAP PaintLineStudyGlyphs();

// The window and bar style the bar is made with from the stored value: a
// child always (a stored value never makes it a pop-up or disabled
// window), shown when the value has WS_VISIBLE, with the stored bar bits;
// without an alignment it is aligned left.
DWORD LineStudyBarStyle(DWORD stored);

// The columns a bar docked upright needs for `buttons` buttons of
// `buttonHeight` pixels with `borders` pixels above and below them in
// `room` pixels of height: as few as let every button show (at least one,
// one per button at most); one when the room is not known (0 or less).
int LineStudyBarColumns(int buttons, int buttonHeight, int borders, int room);

class CLineStudyBar : public CNewToolBar {
  DECLARE_DYNAMIC(CLineStudyBar)
 public:
  // Makes the bar in `frame` with the style of the profile (`app` null:
  // the default), its buttons, pictures and tips, and docks it on the side
  // its style is aligned to. False when the window cannot be made.
  bool CreateIn(CFrameWnd* frame, CWinApp* app);
  // The style written at exit: the bar style, plus 0x50000000 when shown,
  // else plus 0x40000000 (a child, hidden).
  DWORD StateStyle() const;
  // The bar state at exit: the style under "画线工具条"; when shown also
  // its rectangle in its dock bar (16 bytes: left, top, right, bottom) and
  // whether it floats.
  void SaveState(CWinApp* app) const;
  // Docked upright, the bar wraps its buttons into as many columns as the
  // height its dock bar is given needs (LineStudyBarColumns), the buttons
  // row by row; otherwise the tool bar's layout.
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  // The number of columns of the last upright layout.
  int Columns() const { return m_columns; }

 private:
  void WrapIntoColumns(int columns);
  int m_columns = 1;
};

// The main frame's line-study bar, null when it has none.
CLineStudyBar* FindLineStudyBar(CFrameWnd* frame);
// Whether the frame has the bar and it is shown.
bool IsLineStudyBarShown(CFrameWnd* frame);
// Shows the bar when hidden, hides it when shown, and lays the frame out
// again; the new shown state (false without a bar).
bool ToggleLineStudyBar(CFrameWnd* frame);

}  // namespace qshell
