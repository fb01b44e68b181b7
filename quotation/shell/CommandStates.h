#pragma once
// The enable, check, radio and text rules of the page frames' command
// range 29794-30294, and the menus the frames build at run time: the
// indicator category menus of "TechList.ini" and the list of user blocks.
// The rules read what the active page and the frames report as two plain
// records; the page views install the reader of the page's part. Main
// thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>

class CQVChildFrame;

namespace qshell {

// What the active page (a cut page) reports.
struct CommandPageState {
  bool present = false;        // the frame's active view is a cut page
  bool handledByPage = false;  // the page's own update hook took the command
  bool menuPage = false;       // a main-menu page
  bool menuPageCanReturn = false;
  int pageKind = 0;     // the base kind of what it shows (3 to 9, 15)
  int shownKind = 0;    // the page type of the request its view shows
  int currentKind = 0;  // display kind of the current request
  int storedKind = 0;   // display kind of the stored request
  bool hasStoredRequest = false;
  uint16_t currentCodeType = 0;  // of the current request's instrument
  uint16_t storedCodeType = 0;
  bool hasCurrentInstrument = false;
  bool currentIsIndex = false;
  bool hasActivePane = false;
  uint32_t paneStyle = 0;
  bool autoPaging = false;      // its auto-paging timer runs
  int period = 0;               // 1 ... 10 for the minute periods
  int tableMode = -1;           // its table's display mode, -1 without a table
  bool panMode = false;         // flag 0x8000
  bool tenPercentAxis = false;  // the quote pane's answer to 29892
  uint32_t requestFlags = 0;    // of the current request
  bool largeTextTable = false;  // its table has the large-text style 0x100000
};

// What the frames report.
struct CommandFrameState {
  bool mainToolBar = false;
  bool lineToolBarVisible = false;
  bool statusBarVisible = false;  // control bar 4099
  bool marqueeExists = false, alarmNoticeExists = false, marqueeVisible = false;
  bool window29799Visible = false;
  bool rightBarExists = false, rightBarVisible = false;  // the frame's control bar 4096
  int connections = -1;                                  // open market connections; -1 when no one counts them
  bool alarmsOn = false;
  uint64_t chartFlags = 0;
};

// The commands enabled without an active page.
bool EnabledWithoutPage(UINT id);
// Applies the rules to one command; commands without a rule are left as
// they are.
void ApplyFrameCommandState(CCmdUI* cmd, const CommandPageState& page, const CommandFrameState& frame);

// The readers the frame's update handler uses; the page views install the
// page's (without one a frame has no active page).
using PageStateReader = std::function<void(CQVChildFrame* frame, CommandPageState& state)>;
void SetPageStateReader(PageStateReader reader);
// What the installed reader reports of the frame's active page.
void ReadCommandPageState(CQVChildFrame* frame, CommandPageState& state);
// The list of indicator-chart sets behind "定义画面..." (29894): the
// page views install the filler of the frame's active cut page (false
// without one).
constexpr UINT IndicatorChartCommand = 29894;
using PageMenuFiller = std::function<bool(CQVChildFrame* frame, CMenu* menu)>;
void SetIndicatorChartMenuFiller(PageMenuFiller filler);
// Rebuilds the list in the menu of 29894: the items behind it go, the
// active page appends its list; the update loop's position is kept.
void RebuildIndicatorChartMenu(CQVChildFrame* frame, CCmdUI* cmd);
// The count of open market connections (the program installs the quote
// session's); without one 30016 is left as it is.
void SetConnectionCounter(std::function<int()> counter);
// The frame's update handler of 29794-30294: reads both records and
// applies the rules (the user block list is rebuilt in its menu).
void UpdateFrameCommand(CQVChildFrame* frame, CCmdUI* cmd);

// The indicator category menu of a tool-bar button (28775 "趋势指标",
// 28776 "摆动指标", any other "量仓指标"): "key\tvalue" items of the
// section of `techList` with ids buttonId + n, n counting the items added
// (a key without a value adds none). TRUE.
// The button 30060 gets the futures category menu instead.
BOOL BuildIndicatorCategoryMenu(CMenu* menu, int buttonId, const CString& techList);
// The category menu of the button 30060: one item per kind of the markets
// 0x2100 and then 0x2200 that has a name and an instrument, id 27108 + (the
// kind's market command id - 26637). FALSE without either market.
constexpr int FuturesCategoryButton = 30060;
constexpr int CategoryCommandBase = 27108;
constexpr int KindCommandBase = 26637;
BOOL BuildFuturesCategoryMenu(CMenu* menu);

// The menus of the tool band's buttons (28775-28777 and 30060): the
// program's host of the controls' menu buttons builds them with the two
// routines above, from "TechList.ini" of the Setting folder, and finds the
// chosen indicator in the formula table. Installed at start.
void InstallToolButtonHost();

// The user block list: the keys of "自定义板块" of `userBlocks`, at most
// 11 (ids 29832 ...).
constexpr UINT UserBlockFirstId = 29832;
constexpr UINT UserBlockLastId = 29842;
constexpr UINT UserBlockCommand = 29898;  // "自选板块..."
std::vector<CString> UserBlockMenuItems(const CString& userBlocks);
// Rebuilds the list in the menu of the command: 29898 and the list items
// there were go; the new items are appended to a popup, or inserted at the
// command's position in a menu bar. The number of items.
int RebuildUserBlockMenu(CMenu* menu, UINT position, bool menuBar, const CString& userBlocks);

}  // namespace qshell
