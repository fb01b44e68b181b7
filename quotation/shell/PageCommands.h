#pragma once
// The pages of the child frames: the program-wide registry of open pages
// (a page name, or the first six characters of a quote page's code, to the
// frame that shows it), the page commands of the "页面定制" menu (new,
// save, save as, open, close) over the page-record store, and the page
// style switch of "界面风格" (windowstyle.ini). The store, the page dialog
// and the page templates are reached through PageServices, which the page
// code installs; the shell's stand-in finds no page. Main thread only.
#include <afxwin.h>

#include <functional>
#include <vector>

class CQVChildFrame;
class StockUserInfo;
struct CodeInfo;

namespace qshell {

// The page record the frames keep (the fields the shell reads).
struct FramePage {
  int pageId = -1;
  CString name;
  CString shortcut;      // "快键"
  CString description;   // "描述"
  CString openCode;      // "打开代码"
  CString fixedTabName;  // "固定分类页签名称"
  int mainMenuId = 0;
  int toolBarId = 0;
  int group = 0;
  bool cannotOverwrite = false;  // "不可覆盖"
  bool showInMainMenu = true;    // "在主菜单里显示"
  bool fixedSplitSizes = false;  // "不允许改变窗口大小"
  CString quoteCategoryName;     // the page dialog's "报价分类名"
};

// Names never registered.
constexpr const char* TechnicalAnalysisPage = "技术分析";
constexpr const char* IndexPageCode = "000001";

// The registry. RegisterOpenPage files `frame` under `name` (the frame's
// own former name leaves first) and returns it, or the frame already filed
// under `name`; null for a null frame or an unfiled special name.
CQVChildFrame* RegisterOpenPage(CQVChildFrame* caller, const CString& name, CQVChildFrame* frame);
BOOL UnregisterFramePage(CQVChildFrame* frame);
// Removes `name`, or its first six characters when they are filed instead.
BOOL UnregisterOpenPage(const CString& name);
CQVChildFrame* FindOpenPage(const CString& name);
// The entries in the registry's iteration order (names sorted).
std::vector<std::pair<CString, CQVChildFrame*>> OpenPages();
void ClearOpenPages();

// What the page commands need of the page code; every member may be empty
// (the stand-in: no page, no dialog, nothing written).
struct PageServices {
  // The page dialog: mode 0 new, 1 save as, 2 open or delete; false unless
  // it ends with OK. `record` is the input and the result.
  std::function<bool(int mode, const CString& title, FramePage& record)> pageDialog;
  // The store: find by name; write (without overwriting protected records);
  // whether a page of the name exists or the name is a system page's;
  // whether a name is a system page's; refresh the list.
  std::function<bool(const CString& name, FramePage& record)> findRecord;
  std::function<bool(const FramePage& record)> writeRecord;
  std::function<bool(const CString& name)> pageExists;
  std::function<bool(const CString& name)> isSystemPage;
  // The name of a system page id (the page manager's); empty for none.
  std::function<CString(int pageId)> systemPageName;
  // The system page id of a name; 0 when it is no system page's.
  std::function<int(const CString& name)> systemPageId;
  // Hands an instrument to the page view of a frame (view command 34);
  // false when the frame's view is no page view.
  std::function<bool(CQVChildFrame* frame, StockUserInfo* stock)> showStock;
  std::function<void()> refreshList;
  // The page names of the store's file, in file order.
  std::function<std::vector<CString>()> pageNames;
  // The templates: a new page document of a record (the frame made), and
  // opening a page from its record (the frame already showing it, or one
  // opened from the page file); null when none.
  std::function<CQVChildFrame*(const FramePage& record)> newPage;
  std::function<CQVChildFrame*(const FramePage& record)> openPage;
  // The frame's page document: saves in mode 1 (record's file unless
  // protected), 2 (to the page file) or 4 (save and close); false when the
  // frame has no document.
  std::function<bool(CQVChildFrame* frame, int mode)> saveDocument;
  // The page-tab manager: add or rename the frame's tab.
  std::function<void(CQVChildFrame* frame, const CString& name)> setTab;
  // The page that fits an instrument, asked with the page record of
  // `name`: the store's page of the record's group that opens the code;
  // `name` itself when its record is missing or of group 2, or when no page
  // fits.
  std::function<CString(const CString& name, const CodeInfo& code)> pageForCode;
};
void SetPageServices(const PageServices& services);
const PageServices& GetPageServices();

// The page commands 40500-40820 of a frame; 0 when the id is none of them.
constexpr UINT PageNewCommand = 40502;
constexpr UINT PageSaveCommand = 40504;
constexpr UINT PageSaveAsCommand = 40505;
constexpr UINT PageOpenCommand = 40506;
constexpr UINT PageCloseCommand = 40507;
constexpr UINT StylePlaceholder = 40612;
constexpr UINT FirstStyleCommand = 40613;
constexpr UINT LastStyleCommand = 40633;
int NewPage();
int SavePage(CQVChildFrame* frame);
int SavePageAs();
CQVChildFrame* OpenPageDialog(const CString& name, bool refresh);
int CloseActivePage();
CQVChildFrame* OpenPageByName(const CString& name, bool refresh);

// Opens a page by name on behalf of `frame` and hands it the instrument of
// `code`: a system page by its id (the market report 26201 gets the kind
// command of the code's kind, other system pages the command 26203), else
// the user page of the record (group 2: the kind command + 10000); without
// a page the market report "市场报价". `frame` itself for an empty name or
// when the page opened is its own; null when a user page has no record or
// cannot be opened (its record and file are kept, the user is told).
constexpr int MarketReportPage = 26201;
constexpr int ReportKindCommand = 26203;
CQVChildFrame* OpenPageInFrame(CQVChildFrame* frame, const CString& name, const CString& code);

// The style switch: entry id - 40613 of the style list becomes "当前风格"
// of "页面风格" in windowstyle.ini; an id beyond the list writes the run
// log and changes nothing. 1 when switched.
int SwitchPageStyle(UINT id);
// Replaces the placeholder 40612 of a popup with the style items ("%d.%s",
// the current one checked).
void FillStyleMenu(CMenu* menu);

}  // namespace qshell
