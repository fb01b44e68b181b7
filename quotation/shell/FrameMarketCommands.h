#pragma once
// The page frames' market commands (26201-28401) and their states, the
// index display commands of the pages (28464-28489) and the finance graph
// command (30648): the frame keeps its last market command, adds the current
// instrument to a block chosen by the command, opens the market quote page
// when it has no page and passes the rest to its page. The system block
// menu and its resolution of a command to a block name from "block.def".
// What the frame needs of its page the page views install. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/stocks/CodeInfo.h"

class CQVChildFrame;

namespace qshell {

constexpr UINT FirstFrameMarketCommand = 26201, LastFrameMarketCommand = 28401;
constexpr UINT FirstIndexDisplayCommand = 28464, LastIndexDisplayCommand = 28489;
constexpr UINT FirstFinanceGraphCommand = 30648, LastFinanceGraphCommand = 30654;
constexpr UINT FinanceGraphCommand = 30648;
constexpr UINT MarketQuotePage = 26201;

// What the frames ask of their active cut page.
struct MarketPageServices {
  // Whether the frame's active view is a cut page.
  std::function<bool(CQVChildFrame*)> hasPage;
  // The page's market command handler; nonzero when it took the command.
  std::function<int(CQVChildFrame*, UINT)> marketCommand;
  // The page's current instrument, or null.
  std::function<const StockUserInfo*(CQVChildFrame*)> currentStock;
  // Shows the page's instrument in the finance graph page.
  std::function<void(CQVChildFrame*)> showFinanceGraph;
  // The page's handler of the index display commands (28464-28489).
  std::function<void(CQVChildFrame*, UINT)> indexDisplay;
  // Runs the page's item command ("272;74") as the menu page does.
  std::function<void(CQVChildFrame*, const CString&)> runItemCommand;
  // The page's ranking board of the request's market (a composite ranking
  // number typed in the keyboard wizard); true when a board shows.
  std::function<bool(CQVChildFrame*, const DisplayRequest&)> showRankingGrid;
  // Opens a system page; the frame that shows it, or null.
  std::function<CQVChildFrame*(int pageId)> openSystemPage;
  // Runs a tool dialog of the program by its class name with an argument.
  std::function<void(const char* name, CWnd* parent, int argument)> runToolDialog;
};
void SetMarketPageServices(MarketPageServices services);
const MarketPageServices& GetMarketPageServices();

// The frame's last market command.
UINT LastMarketCommand(const CQVChildFrame* frame);

// The frame's handler of 26201-28401. TRUE: the command was handled (also
// when nothing was to be done).
BOOL OnFrameMarketCommand(CQVChildFrame* frame, UINT id);
// Their states: 27818-27868 on a page of kind 15 (the last market command
// checked), 26263 (the system block menu in its place), 27321-27331 (the
// ranking's radio mark), 27332 (large text), 26233 (not for kind 144).
void UpdateFrameMarketCommand(CQVChildFrame* frame, CCmdUI* cmd);
// 28464-28489 to the page's index display handler.
void OnFrameIndexDisplay(CQVChildFrame* frame, UINT id);
// 30648 "财务图示": the page's instrument in the finance graph page; on for
// instruments of market 0x1000 that are not indices.
void OnFrameFinanceGraph(CQVChildFrame* frame, UINT id);
void UpdateFrameFinanceGraph(CQVChildFrame* frame, CCmdUI* cmd);

// The blocks of "常用板块" (the keys of that section of "UsrDefblock.def",
// then of "block.def", in the Block folder).
std::vector<CString> CommonBlockNames();
// The system block of a command: the keys of the sections of "block.def"
// ("自定义板块" left out) counted in file order from 26265. False when the
// command names none.
constexpr UINT FirstSystemBlockCommand = 26265, AlternateSystemBlockCommand = 27497;
bool ResolveSystemBlock(UINT id, CString& name);
// The system block menu: a separator (the skinned menu: a separator, 29900
// "系统板块..." and a separator), then one pop-up per section of
// "block.def" but "自定义板块", its keys as items numbered from `firstId`
// (a new column with a bar every 20 items), a section without keys greyed.
// The number of block items.
int AppendSystemBlockMenu(CMenu* menu, UINT firstId, bool skinned, const CString& checkText);
// Creates an empty popup menu in `menu`.
BOOL CreateFramePopupMenu(CMenu* menu);

}  // namespace qshell
