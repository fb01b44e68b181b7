#pragma once
// The main frame's tool band: a band under the title bar (the controls'
// `CAutoScalingToolBar` with its host dialog 10371) that carries the main
// tool bar and the band's menu buttons. Once the first page asks for the
// main tool bar the band shows on demand: it takes no room and appears over
// the pages while the pointer is on the title bar (or on the band and just
// below it); its lock button keeps it for good, pushing the pages down.
// The window menu's "主工具条" (29796) hides and shows it; the profile's
// "工具条"/"主工具条" keeps whether it shows for the next start.
//
// The main tool bar (a dark `CNewToolBar`, id 0xE800 in the band) carries
// 分时走势 (30024), 技术分析 (30023), the periods 1分钟线 to 月线 (29855 to
// 29862) and the window font smaller and larger (28773, 28774), in three
// groups; a press goes to the main frame and so to the page in front. After
// it stand the menu buttons (`CButtonXP`): 趋势指标 (28775), 摆动指标
// (28776) and 量仓指标 (28777) list the indicators of "TechList.ini" and
// put the one taken on the page's chart; 分析周期 (28778) lists the periods.
// Main thread only.
#include <afxext.h>
#include <afxwin.h>

#include <map>
#include <string>
#include <vector>

#include "quotation/controls/bars/PicToolBar.h"
#include "quotation/controls/bars/ToolBarDlg.h"
#include "quotation/controls/menus/ButtonXP.h"

namespace qshell {

constexpr int ToolBandHeight = 24;
constexpr UINT ToolBandTemplate = IDD_TOOLBAR_HOST;
// The command that hides and shows the band ("主工具条(&T)").
constexpr UINT ToolBandCommand = 29796;
// The main tool bar in the band, and its tool bar control's style.
constexpr UINT BandToolBarId = AFX_IDW_TOOLBAR;
constexpr DWORD BandToolBarControlStyle = 0x800;
// The main tool bar's pictures: faces of this size on a magenta mask.
constexpr int BandGlyphWidth = 28, BandGlyphHeight = 16;
constexpr COLORREF BandGlyphMask = RGB(255, 0, 255);
// The menu buttons' size and the room between the band's parts.
constexpr int BandMenuButtonWidth = 64, BandMenuButtonHeight = 20, BandGap = 4;
// Where the main tool bar starts in the band.
constexpr int BandToolBarLeft = 4;

struct BandButton {
  UINT command;      // 0: a separator
  const char* tip;   // the command's text in the menus
  const char* face;  // what its picture says
};
// The main tool bar's buttons and separators, in their order.
const std::vector<BandButton>& BandToolBarButtons();
// The menu buttons after it: command and caption.
const std::vector<std::pair<UINT, const char*>>& BandMenuButtons();
// The ids of the band's extra buttons a rebuilt main tool bar takes away.
const std::vector<UINT>& BandExtraButtonIds();

// The picture strip of the main tool bar's buttons (separators have none),
// the caller's to delete.
HBITMAP PaintBandGlyphs();

class CToolBand {
 public:
  CToolBand() = default;
  CToolBand(const CToolBand&) = delete;
  CToolBand& operator=(const CToolBand&) = delete;
  ~CToolBand();

  // Makes the band (hidden) under the title bar of `frame`, `top` pixels
  // below its client area's top. The stored "主工具条" style decides
  // whether it will show. False when it cannot be made: the frame goes on
  // without it.
  bool Create(CFrameWnd* frame, int top, CWinApp* app);
  // The main tool bar, built anew at each call: the band's extra buttons
  // of an old one go with it, its shown state stays. The band then shows
  // on demand (unless it is locked), or stays hidden when it was hidden.
  // Nothing while the frame closes or without the band.
  void CreateMainToolBar(UINT toolBarId);
  // The band's button of a command, made on the first request (a child of
  // the band, hidden until placed).
  CButtonXP* Button(UINT command);
  CButtonXP* FindButton(UINT command) const;
  // Shows or hides the band and records it (29796).
  void SetShown(bool show);
  bool Shown() const { return m_shown; }
  // The band shows now: its host is visible (permanent, or hovered).
  bool Visible() const;
  bool Exists() const { return m_band != nullptr; }
  // At the program's idle time: while the band shows, its tool bar's
  // buttons take the states the page in front gives their commands (the
  // period in use checked, a command the page cannot take disabled).
  void UpdateButtons();
  // After the band showed or hid (its lock clicked too): kept for good it
  // takes its room above the pages, on demand or hidden it takes none.
  void FollowMode() { ApplyRebarVisibility(); }
  // Follows the frame's size: the parts of the band placed again.
  void Place();
  // The band goes (the frame's exit): its windows are destroyed.
  void Destroy();

  CAutoScalingToolBar* Band() { return m_band; }
  CNewToolBar* MainToolBar() { return m_toolBar; }
  CWnd* Host() { return m_band ? &m_band->Host() : nullptr; }
  // For the trace: the band's place on the screen and state, then one line
  // per part ("tool bar at x,y WxH: 30024 分时走势, |, ..." and
  // "button 28775 趋势指标 at x,y WxH").
  std::string Describe() const;

 private:
  void ApplyRebarVisibility();
  CFrameWnd* m_frame = nullptr;
  CAutoScalingToolBar* m_band = nullptr;
  CNewToolBar* m_toolBar = nullptr;
  std::map<UINT, CButtonXP*> m_buttons;
  bool m_shown = true;
};

}  // namespace qshell

class CMainFrame;
namespace qshell {
// For the demonstration (QUOTATION_TOOL_BAND=STEP,STEP,...), on the chart
// page brought to the front, with the layer's mouse: "hover" moves the
// pointer onto the title bar and waits for the band, "away" moves it onto
// the pages and waits for the band to go, "press=ID" clicks the main tool
// bar's button of the command, "ID:N" clicks the band's menu button of the
// command and walks its menu N items down and takes it (0 closes it),
// "toggle" gives the page frame the command 29796, "lock" moves onto the
// band's lock button, clicks it and moves off it onto the band, telling
// the lock's state and the frame of its picture the button shows over it
// before the click and off it after ("the lock button ..."). Each step tells what it
// did in a line "Quotation: the tool band ..."; "hover" also describes the
// band, and with QUOTATION_TOOL_BAND_PICTURES=<folder> pictures it
// (band-N.png) and the main frame (frame-N.png).
void RunToolBandWalk(CMainFrame* main, const char* steps);
}  // namespace qshell
