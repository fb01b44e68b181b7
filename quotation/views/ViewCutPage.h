#pragma once
// CViewCutPage, the page view of chart, report and combination pages: its
// panes live in the object list and one of them is active. This part holds
// how answers reach the panes (the page, every other page of the frame's
// page array and the linked page), how a page takes another instrument by
// its display kind (`ChangeStock`), the periodic refresh (setting 26165,
// timer 29804) and the mouse wheel, which a page passes on once to the page
// under the cursor and turns into Page Up and Page Down on trend pages.
// Main thread only.
//
// A page is also the root of a tree of two-way splits: a split page owns
// its splitter, whose two cells are page views again; the frame's page
// array lists the tree's pages depth first and numbers them 2, 3, ...
// Saving and loading go through the page file's tree of records
// (PageFile.h): a page stores itself into a record and rebuilds itself
// from one, so a file that does not read whole changes no page.
//
// Pages also switch their display in place, answer the panes' messages,
// give their print title, keep their linked pages in step and show a tab
// strip of formulas and commands.
//
// A page may also embed table windows (PageTable.h), made in the page or in
// the system page that serves their kind.
//
// The page carries out its chart commands (30023, 30024 and the display
// switches) itself; its menus and other commands, its right-hand panel,
// its tabs, its split units and its report tables live in the
// ViewCutPage*.cpp files beside this one.
#include <functional>
#include <memory>
#include <vector>

#include "quotation/foundation/config/Favorites.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/PageTable.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"

struct PageFileNode;
class CCutBase;
class CCutTechAnalysis;
class CCutPageBox;
class CQVSplitViewBase;
class CPageFrameState;
class CMainFrame;

namespace pagemenu {
constexpr UINT TableMenu = 31906, PageMenu = 24600, FinanceMenu = 26030, WindowMenu = 26012;
constexpr UINT SelfBlockCommand = 30008, BatchAddCommand = 30050, FieldsCommand = 30044;
constexpr UINT RemoveFromBlockCommand = 30055, BlockNameCommand = 30075, ImportCommand = 30077;
constexpr UINT AddIndicatorCommand = 29930, TimeStocksCommand = 29931, IntensityCommand = 29932;
// Where the page menu takes the report tables' own items.
constexpr int ReportItemsPosition = 10;
constexpr const char* AddToBlockText = "加入到板块";
constexpr const char* AddToSelfText = "加入到自选板块\tIns";
constexpr const char* RemoveFromSelfText = "从自选板块删除\tIns";
constexpr const char* BatchAddText = "批量加入板块";
constexpr const char* ImportText = "从文件导入...";
constexpr const char* RemoveFromBlockText = "从板块中删除";
constexpr const char* ExportText = "导出";
constexpr const char* FieldsText = "设置显示字段...";
constexpr const char* IntensityText = "设定强度参数";
constexpr const char* TimeStocksText = "时间股票设置";
constexpr const char* ChangeIndicatorText = "更改分析指标";
constexpr const char* AddIndicatorText = "添加分析指标";
constexpr const char* UnitOperationsText = "单元操作";
constexpr const char* WindowOperationsText = "窗口操作";
// The frame's menu-id mapping: the page menus of the 100 steps load the
// menu one higher.
UINT MapMenuId(UINT id);
}  // namespace pagemenu

namespace cutpage {
constexpr UINT RefreshTimer = 29804;
constexpr uint32_t RefreshSetting = 26165;
// The character a refresh hands to the active pane.
constexpr UINT RefreshKey = 34;
// The profile section of the multi-period settings.
constexpr const char* MultiPeriodSection = "多日线天数";
// A wheel message another page passed on carries these flag bits.
constexpr UINT PassedOnWheel = 0xF000;
constexpr int WheelNotch = 120;
// The answer of the answer handlers when nobody took the answer.
constexpr LRESULT NotTaken = -2;
// The market class of the information connection, and the kind of its
// notices that carry data.
constexpr int InformationClass = 3;
constexpr int32_t InformationDataKind = 4;
// Flags of a display that shows a trend.
constexpr uint32_t TrendFlags = 48;
// The fit switch of ChangeStock: an instrument that does not fit is not taken.
constexpr uint32_t FitSwitch = 1;
// Page states.
constexpr int NotSplit = 0, TwoRows = 1, TwoColumns = 2;
// The width of the right-hand panel of a column split.
constexpr int PanelWidth = 180;
// Grid commands and modes of SplitIntoGrid.
constexpr UINT GridTwoByFour = 29868, GridBySetting = 29867, GridThreeByThree = 26227, GridRanking = 27331;
constexpr int ModeTwoByFour = 2048, ModeBySetting = 512, ModeThreeByThree = 256, ModeWithPanel = 1024;
constexpr uint32_t GridSetting = 26187;
constexpr int MultiChartPageId = 29867;
constexpr const char* MultiChartClass = "CViewMulti";
// The command that maximises and restores the halves.
constexpr int ToggleHalvesCommand = 29998;
// A view style bit a split removes, and the one a page without a page id has.
constexpr uint32_t SplitClearsStyle = 0x40;
constexpr uint32_t NoPageIdStyle = 2048;
constexpr uint16_t NoPageId = 0xFFFF;
constexpr const char* UnknownTitle = "未知";
// Chart commands and display switches.
constexpr UINT TechAnalysisCommand = 30023, TrendPageCommand = 30024, StarFieldCommand = 30035;
constexpr UINT TradeDetailCommand = 28402, PriceTableCommand = 28407;
constexpr UINT TickChartCommand = 30049, FirstGannCommand = 30087, LastGannCommand = 30093;
constexpr UINT FirstMultiDayCommand = 29948, LastMultiDayCommand = 29958, TodayTrendCommand = 29869;
constexpr UINT ChooseStockCommand = 29889, GannBase = 29975, ExportCommand = 30051;
constexpr int32_t StarFieldKind = 114, MultiDayKind = 115, GannKind = 116, TickKind = 113, StockTrendKind = 96;
constexpr uint32_t MultiDayPaneStyle = 0x200000, TickPaneStyle = 0x400000;
extern const char* const TickChartRefusal;  // "分笔成交图不能切换,请在分时走势下切换。"
// Page-style bits of the system page names.
constexpr uint32_t PictureStyle = 4, PageNameStyle = 2, NoSystemPageStyle = 1;
// Messages of the page.
constexpr UINT MarketMessage = WM_USER + 100, ChartModeMessage = WM_USER + 101, PaneMessage = WM_USER + 102;
constexpr UINT RemoveSplitMessage = WM_USER + 103, PrepareDataMessage = WM_USER + 104;
constexpr UINT IsActiveFrameMessage = WM_USER + 105, FillFormulaTabsMessage = WM_USER + 110;
// WM_USER+101 with an instrument to overlay on the active pane's chart:
// the record {13, the page, the instrument}.
constexpr uint32_t OverlayStockFlag = qshell::ViewStockFlag;
using OverlayStockRecord = qshell::ViewStockRecord;
// The pan switch of WM_USER+101 and the pane style it toggles.
constexpr uint32_t PanSwitch = 0x8000, PanPaneStyle = 0x8000, PassToPaneFlag = 0x4000000;
// A panning pane whose pan mode ends with the right button's release.
constexpr uint32_t PanLeavingStyle = 0x20000;
constexpr uint8_t PanOnStep = 5, PanOffStep = 6;
extern const char* const PanReminder;      // "将切换到K线平移状态。\n可用Esc键返回到非平移状态!"
extern const char* const PanReminderKey;   // "K线平移状态"
extern const char* const MissingPageFile;  // "页面文件 [%s] 不存在,请重新建立！"
// SyncLinkedPages: the characters, and the send flags of the requests.
constexpr int EnterChar = 13, RefreshChar = 34, RequestsOnlyChar = 41;
constexpr uint32_t LinkedSendFlags = 4609;
constexpr uint32_t TechAnalysisRequestFlags = 0x30006;
constexpr int FinancePageId = 30649;
constexpr intptr_t FormulaListTab = 28827;
constexpr uint32_t FundamentalsStyle = 0x20000;
constexpr uint32_t MultiChartStyles = 2 | 0x1000000;
extern const char* const FundamentalsTitle;  // "基本面分析"
extern const char* const ExportToFile;       // "确定输出文件到：%s吗？"
extern const char* const ExportOverwrite;    // "文件：%s已存在，确定要覆盖吗？"
constexpr int ExportDialogKind = 7, ExportPictureKind = 2;
// The export dialog the program installs: (dialog kind, file, export kind)
// → false when cancelled.
void SetExportDialog(std::function<bool(int dialogKind, CString& file, int& kind)> dialog);
constexpr const char* FormulaGroupSection = "Tab公式分组";
// The page-box service's display mode that only makes the box.
constexpr int MakeBoxOnly = 8;
// Pane notifications and the chart flags they read.
constexpr int IndicatorNotify = 28741, ExRightsNotify = 30030, DataTipNotify = 30021, NothingNotify = 30022;
constexpr int HistoryDayNotify = 40003, DataEditNotify = 28729, LineStudyListNotify = 30114;
constexpr int SidePanelSwitchValue = 128, FavouriteListValue = 256, IndicatorMenuValue = 32;
// The panes' menus a notification shows at its point, the bar-style items
// of the K-line menu, and the common-indicator menu's items.
constexpr int IndicatorMenu = 26006, BarStyleMenu = 26009, OverlayMenu = 26080;
constexpr UINT FirstBarStyleItem = 28724, LastBarStyleItem = 28728;
constexpr UINT FirstCommonIndicatorItem = 28827, OtherIndicatorItem = 29873;
// The common-indicator commands: 28826 the settings page, items to 28856.
constexpr UINT CommonIndicatorSettings = 28826, LastCommonIndicatorItem = 28856;
constexpr int CommonIndicatorPage = 30849;
// The moving-average groups' commands ("MA", "MA1" ... "MA9"), the item of
// none, and the indicator-chart sets' commands.
// The index displays of "大盘分析": 28465 (上证１８０指数) to 28483 (上证深证走势)
// show display kinds 16 to 34; the rest of 28464-28489 does nothing.
constexpr UINT FirstIndexDisplay = 28465, LastIndexDisplay = 28483;
// The index pages' menu "大盘分析" (the display of kind k checked as
// 28449 + k) and the right-hand panel's menu of its sub-pages.
constexpr UINT IndexAnalysisMenu = 26036, IndexAnalysisCheckBase = 28449, RightPanelMenu = 26007;
constexpr int32_t FirstIndexDisplayKind = 16;
constexpr uint32_t IndexPageStyle = 4;
constexpr UINT FirstMaGroup = 29233, LastMaGroup = 29242, LastMaGroupCommand = 29243, NoMaGroup = 29244;
constexpr UINT FirstIndicatorChartCommand = 28857, FirstIndicatorChartItem = 28858, LastIndicatorChartItem = 28877;
// The chart commands whose states the page keeps.
constexpr UINT FirstChartCommand = 28713, LastChartCommand = 28751, ChartZoomIn = 30053, ChartZoomOut = 30054;
constexpr int IndicatorMenuColumn = 15;
// Interval statistics (28716): the statistics dialog's templates, short
// for the other pages, full for K-line and index K-line pages.
constexpr int RangeStatisticsNotify = 28716;
constexpr int ShortStatisticsTemplate = 21039, FullStatisticsTemplate = 10220;
// What the statistics dialog is shown with: its template, the instrument,
// the range the pane filled (its TrendRangeStats) and, on K-line pages, the
// first bar and whether the period counts in days.
struct IntervalStatistics {
  int templateId = ShortStatisticsTemplate;
  const StockUserInfo* stock = nullptr;
  const void* range = nullptr;
  const void* firstBar = nullptr;
  int barCount = 0;  // the bars from firstBar on
  bool dayBased = false;
};
// The statistics dialog the program installs; none: nothing is shown.
void SetStatisticsDialog(std::function<void(const IntervalStatistics&)> dialog);
constexpr uint64_t SidePanelSwitch = 0x80, SidePanelAllowed = 0x20000000;
// The right-hand panel's commands (its tab ids), the cost distribution's,
// and the chart settings' bits that hide the cost distribution and mark it
// chosen from the panel's menu.
constexpr UINT FirstSidePanelCommand = 40000, LastSidePanelCommand = 40040, CostDistributionTab = 40008;
constexpr uint64_t HidesCostDistribution = 0x200000, CostDistributionChosen = 0x400000;
// The K-line periods F8 and F7 step through: 1 to 5, 6 to 9 and back to
// 1; any other period goes to 6 (the day).
int NextKLinePeriod(int period);
int PreviousKLinePeriod(int period);
// The function key the keyboard wizard's shortcut number typed last stands
// for on a page (F1 to F8 for "01" to "08"); 0 for any other text.
UINT TypedShortcutKey();
}  // namespace cutpage

// The page file that serves a chart command for an instrument by the
// program's page style (`code` null: no instrument); false without one.
bool GetSystemPageFileName(const CodeInfo* code, UINT command, CString& name, uint32_t pageStyle);
// The display request a switch command makes of an instrument's code and
// the page's flags.
struct DisplaySwitch {
  int32_t kind = 0;
  uint32_t flags = 0;
};
DisplaySwitch SwitchedDisplay(const CodeInfo& code, UINT command, uint32_t flags);
// The report command of a market code of WM_USER+100; -1 for none.
int MarketCommandOf(int code);
// The kind text of a print title: by page kind, the market of the code type
// and the period.
CString PrintKindText(int pageKind, short codeType, int period);
// The formula groups of a tab: "name,formula,formula;name,formula".
int SplitFormulaGroups(const CString& text, std::vector<FormulaGroup>& groups);
// The groups of a tab's text from the profile section "Tab公式分组".
int ReadFormulaGroups(const CString& tabText, std::vector<FormulaGroup>& groups);

// The page's tab strip of formulas and commands: tabs of a kind (-2 a
// command or, with flag 0x1000, a menu; -3 a formula; -4 and -5 formula
// groups with the second row shown or hidden) and a second row of group
// names. It draws nothing of its own here.
namespace tabstrip {
constexpr int CommandTab = -2, FormulaTab = -3, GroupsShowRow = -4, GroupsHideRow = -5;
constexpr uint32_t NewTabFlags = 8203, MenuTabFlag = 0x1000;
constexpr UINT OnlineInfoItem = 28696;
constexpr uint32_t ShowFlag = 0x10;
constexpr uint32_t VisibleStyle = 16;
constexpr int FromStripCode = -1;
constexpr WPARAM IndicatorCode = 4098, GroupsCode = FormulaGroupsDragCode, PaneGroupsCode = 4096, IgnoredCode = 4111;
// A formula the library hands the page (4099) and one dragged out of the
// formula manager's tree (4100), which the pane puts beside its indicator.
constexpr WPARAM LibraryFormulaCode = 4099, DraggedFormulaCode = 4100;
constexpr int32_t CompileDataKind = 14;
}  // namespace tabstrip
struct StripTab {
  uint32_t flags = 0;
  CString text;
  int kind = 0;
  intptr_t data = 0;
};
struct PageTabStrip {
  std::vector<StripTab> tabs;
  int selected = -1;
  bool shown = false;
  bool enabled = false;
  // The second row: its tab names and selection; shown for group tabs -4.
  bool hasSecondRow = false;
  bool secondRowShown = false;
  std::vector<CString> secondRow;
  int secondSelected = -1;
};
// The record of "Compile Drag Data" a pane receives: kind 14 and a pointer.
struct CompileDataRecord {
  int32_t kind = tabstrip::CompileDataKind;
  const void* data = nullptr;
  int32_t reserved[2] = {0, 0};
};

// The grid of a setting 26187 text ("rows*columns"): an empty text is 2*2;
// fewer than two parts 2 x 3; a product of at most 1 gives 1 x 2. A missing
// item (null) gives 3 x 3.
void GridFromSetting(const CString* text, int& rows, int& columns);

// The right-hand panel manager as a page asks it, when it is the role pane
// of the page's linked page: its code type, its panel type and the
// instrument it shows. The panel manager implements it.
class PanelRolePane {
 public:
  virtual ~PanelRolePane() = default;
  virtual short PanelCodeType() const = 0;
  virtual void SetPanelCodeType(short type) = 0;
  virtual int PanelType() const = 0;
  virtual void SetPanelType(int type) = 0;
  virtual const StockUserInfo* PanelStock() const = 0;
  virtual void ShowPanelStock(StockUserInfo* stock) = 0;
};

class CPageToolStrip;

class CViewCutPage : public CQVBaseView, public SplitPageView {
  DECLARE_DYNCREATE(CViewCutPage)
 public:
  CViewCutPage();
  ~CViewCutPage() override;

  // A page in a splitter pane: made by class, it deletes itself with its
  // window; the splitter releases its view services on teardown.
  BOOL CreateInPane(CWnd* splitter, const RECT& rect, UINT id) override {
    SetAutoDelete(true);
    return CreateView(splitter, rect, id);
  }
  void ReleasePageServices() override { ReleaseAll(); }

  // A page made by class (in a splitter or a container) deletes itself
  // when its window goes.
  void SetAutoDelete(bool on) { autoDelete_ = on; }

  // ---- the split tree
  int pageState = cutpage::NotSplit;
  std::unique_ptr<CQVSplitterWnd> m_pSplitter;
  CViewCutPage* m_pFirstPage = nullptr;
  CViewCutPage* m_pSecondPage = nullptr;
  bool IsSplit() const { return m_pSplitter && ::IsWindow(m_pSplitter->GetSafeHwnd()); }
  // Splits this page into a chart half and a right-hand panel half: 1 when
  // split, 0 (nothing changed) when split already or the state is not 1 or 2.
  virtual int SplitPage(int state);
  // Splits an empty split view evenly into two split views.
  int ResplitPage(int state);
  int SplitOwnerColumns(int flag);
  int SplitOwnerRows(int flag);
  // Closes the half this page is in, keeping the other in its place.
  void Unsplit();
  int CollapseToHalf(CViewCutPage* keep);
  int ReplaceHalf(CViewCutPage* old, CViewCutPage* now);
  LRESULT OnRemoveSplit();
  // Empties and refills the array with the pages of `page`'s tree.
  static void RebuildPaneArray(CViewCutPage* page, std::vector<CViewCutPage*>* array);
  static int CollectPanes(CViewCutPage* page, std::vector<CViewCutPage*>* array, bool add, int* counter);
  // The page a container shows becomes its frame's current page (with
  // `chartsOnly`, one of a trend, K-line or report display).
  static void ActivateHostedPage(CViewCutPage* page, bool chartsOnly);
  int ToggleHalf(CViewCutPage* half, int flag);
  void ToggleOwnerHalves();
  int IsAtMinimumSize();
  CQVSplitViewBase* GetOwnerSplitView();
  // The outermost page under the frame.
  CViewCutPage* GetOuterCutPage();
  CViewCutPage* GetSplitParentPage() const;
  static CViewCutPage* TakeByOwner(CViewCutPage* owner, std::vector<CViewCutPage*>& array);
  int SplitIntoGrid(CRuntimeClass* viewClass, UINT command, int first, int second);
  // The multi-chart page (29867), opened or brought to the front: in
  // another frame that frame's outer page makes the grid, else the outer
  // page of the active frame's page splits into the grid of `grid` (29867
  // the setting's, 29868 two by four) of the multi-chart view
  // ("CViewMulti", when registered) with the value, showing the instrument
  // and the chart kind of the page the command came from; 1 when a grid
  // was made.
  int OpenMultiChart(int value, UINT grid = cutpage::GridBySetting);
  // The instruments the page lists, in its order: the rows of its table
  // (a block's, a market's), else the list it pages through; the cells of
  // a "多品种组合" opened from the page go through them.
  virtual std::vector<StockUserInfo*> ListedInstruments();
  // The comprehensive ranking board of the request's market (its code
  // type): a multi-chart page shows it itself, any other page has the
  // multi-chart page (29867) show it; 1 when a board shows.
  int ShowRankingGrid(const DisplayRequest* request);
  // The multi-chart view's class: the registered "CViewMulti", else null.
  virtual CRuntimeClass* MultiChartViewClass();
  virtual void OnGridCreated(UINT command, int first, UINT command2, int second) {}
  virtual void SetGridMode(int mode) {}
  virtual int TestMultiMode(int mask) { return 0; }
  // The frame this page belongs to (null without one).
  CPageFrameState* GetFrameState() const;

  // ---- hosted pages and page ids
  virtual CViewCutPage* GetActivePage() { return nullptr; }
  virtual CViewCutPage* CreateTabPage(CRuntimeClass* viewClass, const CString& title, bool activate, int value) {
    return nullptr;
  }
  virtual bool HasPageId(int id);
  virtual int GetPageId();
  virtual void SetPageId(int id);

  // ---- saving and loading (the page file's records)
  // Fills a record from this page and its tree.
  virtual void StoreRecord(PageFileNode& node);
  // Rebuilds this page from a record.
  virtual void LoadRecord(PageFileNode& node);
  // What a hosted page adds to its leaf's record and takes from it (the
  // combination page's grid); nothing here.
  virtual void StoreGridRecord(PageFileNode&) {}
  virtual void LoadGridRecord(const PageFileNode&) {}
  // The content page of a class: this page when it is of the class,
  // else a new hosted page (tabbed views), else none. The chart page's
  // class, while no view class of that name is registered, is a plain page
  // that keeps the name.
  virtual CViewCutPage* CreateFromClassName(const CString& className, int flag, bool* self);
  // The class name a page file gives this page as content: the name it was
  // loaded under when it stands in for another class, else its own.
  CString ContentClassName() const;
  // Shows the instrument's technical analysis (kind 105, flags 0x30006).
  void SetDataByRequest(const StockUserInfo* stock);
  // An empty page (a new window's) shows the instrument's technical
  // analysis as the frame's current page and asks for its data; a page
  // that shows something, or no instrument, changes nothing.
  void ShowInstrumentOnEmptyPage(const StockUserInfo* stock);
  // Splits a page being loaded; 1, or 0 when split already or not 1 or 2.
  // The halves lie in the two-pane splitter, where a unit locks its width or
  // height, and take the stored sizes.
  int LoadSplit(int state, const uint32_t layout[4]);
  // The split record's layout words from the splitter.
  void FillSplitLayout();

  // The leaf pages of the frame's split tree; the page frames keep it.
  void SetPageArray(const std::vector<CViewCutPage*>* pages) { pageArray_ = pages; }
  void SetLinkedPage(CViewCutPage* page) { m_pLinkPage = page; }
  // Links this page and `other` both ways (null clears this page's link).
  void LinkPages(CViewCutPage* other);
  CViewCutPage* GetLinkedPage() const { return m_pLinkPage; }

  // ---- switches, messages, titles and linked pages
  // Switches this page's display in place (30035, 30049, 30087-30093,
  // 29948-29958, 29869, 30024); a page showing a table has the
  // instrument's own page opened for it, and the page of a frame given
  // (another than this page's) switches instead.
  void SwitchDisplay(const StockUserInfo* stock, UINT command, CWnd* frame = nullptr);
  // Command 30024: the trend page of the instrument (the page's own
  // without one); a page the user has not made switches as without one, a
  // recorded page whose file is missing is reported.
  void OnOpenTrendPage(const StockUserInfo* stock = nullptr);
  // The chart commands the page carries out itself: 30023, 30024 and the
  // display switches 30035, 30049 and 30087-30093; false for other ids.
  bool HandlePageCommand(UINT id);
  // 28403-28406 on the page's trend pane: its sub-figure and the request's
  // code (48, 50, 49, 51); a tick chart refuses them with a message. False
  // when the active pane is no trend pane.
  bool OnTrendSubFigure(UINT id);
  // Command 30023: the technical analysis of the instrument (the page's
  // own without one) in its system page when the page style names one
  // and the page store records it (a recorded page whose file is missing
  // is reported), else in the instrument's own page or on this page: kind
  // 36 for an index, else 105, with the technical analysis flags.
  void OpenTechAnalysis(const StockUserInfo* stock);
  // The finance chart of the instrument of the frame's current page: this
  // page when it is the finance chart view, else the finance page 30649.
  void ShowFinanceGraph();
  // At a page's activation: every visible technical-analysis pane takes the
  // period of the page's request; the number that changed.
  int SyncTechPeriods();
  // Opens a system page by name for the instrument (the page store's record
  // of the name); the frame that shows it, null when it has no file.
  virtual CWnd* OpenPageInFrame(const CString& name, const StockUserInfo* stock);
  // Whether the page store records a page of the name (the pages the
  // style names are the user's own: a fresh folder has none).
  virtual bool PageRecorded(const CString& name);
  // The instrument's own page (page id -1) and a system page by id, through
  // the document manager; the frame, or null.
  virtual CWnd* OpenInstrumentPage(const StockUserInfo* stock);
  virtual CWnd* OpenSystemPageById(int pageId);
  // The program's page style (the style id of windowstyle.ini).
  virtual uint32_t CurrentPageStyle() const;
  virtual void ReportMissingPage(const CString& name);
  LRESULT OnMarketMessage(WPARAM code);
  virtual int OnMarketCommand(UINT command) { return 0; }
  // The ranking table's request sorted by `code` (kind 272, flags code |
  // 0x100) becomes the page's, shown, redrawn and asked; 0 without a code
  // or without a ranking table that shows a request.
  virtual int SortReport(const int* code);
  LRESULT OnChartMode(WPARAM flags, LPARAM record);
  // The reminder shown when the pan mode begins (1: shown).
  virtual int ShowPanReminder();
  // A pane's message entry: (wParam, lParam) to the pane.
  // The chart steps (PassToPaneFlag with the step) and the pan codes (-1
  // with the code record) go to the pane's data apply; 0 for the rest.
  virtual LRESULT PassToPane(CQVBase* pane, WPARAM wParam, LPARAM lParam);
  // " %s-%s %s ": the instrument's name, its code and the kind text; the
  // base view's title without an instrument.
  CString GetPrintTitle() override;
  // The pages that follow this page's instrument: their ids (the page
  // record's list for this page's id, else every page of the frame but the
  // ones of view style 2048).
  int GetLinkedPageIds(std::vector<int>& ids);
  CViewCutPage* FindPageById(int id);
  // Ch 13 and 34 give the linked pages the instrument; 34 and 41 also ask
  // this page's own data; the requests go out together.
  int SyncLinkedPages(int ch, const StockUserInfo* stock, bool send);
  // The pages of this page's frame the frame does not show now (a unit
  // another unit's zoom hides, one in a tab not chosen), which its refresh
  // leaves out.
  std::vector<CViewCutPage*> HiddenFramePages();
  // Those of `hidden` the frame shows now ask for their data, in one send
  // (`skip`, asked already, apart): shown again they show what the server
  // has now, not what they had when they were hidden. The number asked;
  // none while the requests are held back (`SetRequestsEnabled`).
  int AskPagesShownAgain(const std::vector<CViewCutPage*>& hidden, const CViewCutPage* skip = nullptr);
  // ---- the tab strip
  // Flag 0x10 shows the strip (view style 0x10, its window along the
  // bottom of the page made when missing), else hides it; the panes are
  // laid out again.
  PageTabStrip* ShowTabStrip(uint32_t flags);
  // The strip the page shows now (a chart page keeps one per display
  // kind); null for none.
  virtual PageTabStrip* GetTabStrip() const { return tabStrip_.get(); }
  // The strip, made when missing.
  virtual PageTabStrip* EnsureTabStrip();
  // The strip's window (the page's tool bar); null until it is shown.
  CPageToolStrip* GetTabStripWindow() const { return stripWindow_.get(); }
  // Sizes, shows or hides the strip's window for the strip and lays the
  // page out again.
  void PlaceTabStrip();
  int AddTabItem(const CString& text, intptr_t data, int kind, bool select, uint32_t flags);
  // The items of a menu: 1 with items, 0 for none, -1 without a menu.
  int FillTabsFromMenu(HMENU menu);
  // The tabs of the program's common indicators (WM_USER+110): the strip
  // emptied, one formula tab per formula of the list; 1 when it had any.
  int FillFormulaTabs();
  // Whether the online information lists are configured (item 28696).
  virtual bool HasOnlineInformation() { return false; }
  LRESULT OnTabChanged(int index, int code);
  // Opens the menu of a menu tab at the cursor.
  virtual void ShowTabMenu(UINT menuId) {}
  // "Compile Drag Data" from the strip or the formula library.
  LRESULT OnCompileDragData(WPARAM code, LPARAM record);
  // 30863 for K-line kinds, 30864 for trend kinds, 30862 for reports, else -1.
  int GetMenuIdByKind() const;
  // The indicator-chart sets of the favourites (the keys of "我的收藏夹"),
  // appended to a popup after a separator, ids from 28858 (at most 20 of
  // them), a new column at every 15th. A profile without "缺省" gets
  // "缺省" = "VOL;MACD" first. The number of items appended.
  int FillIndicatorChartMenu(CMenu* menu);

  // ---- pane notifications
  // The panes' notification entry: 0, 1 or 2. The panes reach it through
  // the view services' command entry.
  virtual int OnPaneNotify(int id, const void* record);
  int OnObjectCommand(UINT command, void* argument) override;
  // A figure's line-study list: the page's notification 30114 with the figure.
  void ShowLineStudyList(CQVMinuteFigure* figure) override { OnObjectCommand(30114, figure); }
  // The common indicators as menu items ("name description", ids from
  // 28827, a new column at every 15th); the number appended.
  int FillCommonIndicatorMenu(CMenu* menu);
  // The run-time pop-ups of a chart menu: the active pane prepares the menu
  // (its text for 30020), then the pop-ups "常用指标", "均线组切换" and
  // "指标图选择" found at any depth are filled. 0 without an active pane.
  int FillIndicatorMenus(CMenu* menu, int flag);
  // The moving-average groups: the placeholder item goes, then "均线组"
  // (29233) and "均线组1" ... "均线组9" (29234 ...) for each of the formulas
  // "MA", "MA1" ... "MA9" that exists, the group the page's K-line pane
  // shows with the radio mark; "无均线" (29244) when there is none. The
  // number of groups appended.
  int FillMaGroupMenu(CMenu* menu);
  // 29233 to 29243: the group's formula given to the active page frame as a
  // dragged formula (0 when the formula does not exist or nothing took it).
  int OnMaGroup(UINT id);
  // 28826 opens the settings sheet on its common-indicator page; 28827 to
  // 28856 go to the active pane. 1 when taken.
  int OnCommonIndicator(UINT id);
  // 28858 to 28877: the indicator-chart set of that place of "我的收藏夹"
  // given to the active page frame as a dropped favourite; 0 for a place
  // the section does not have.
  int OnIndicatorChart(UINT id);
  // The chart commands (28713 to 28751, 30053, 30054): to the active pane;
  // 0 without one.
  int OnChartCommand(UINT id);
  // The index display commands (28464 to 28489; 28465 to 28483 act). A
  // page that is not a part of a page (view option 2 or 0x1000000), a
  // report page and every page under page style 4 hand the command to
  // the technical-analysis page when that is another frame than the
  // active one. Otherwise the page shows the display kind of the command
  // (16 to 34) with its index instrument and asks its data; a right-hand
  // view takes it only with a linked page. 1 when the command was taken.
  virtual int OnIndexDisplay(UINT id);
  // ---- the right-hand panel's commands (40000 to 40040, menu 26007)
  // The page that takes them: the linked page, else the page itself when
  // it is a right-hand view, else the frame's right panel page; null when
  // that is this page or there is none.
  CViewCutPage* SidePanelPartner();
  // A command of the right-hand panel: 40008 (cost distribution) is given
  // to the partner when it takes it (unless the chart settings hide the
  // cost distribution), the page's K-line pane then shows its data window
  // for the cursor bar, and the chart settings mark the cost distribution
  // chosen (0x400000); any other id is the partner's WM_COMMAND. 1 when the
  // command reached a partner.
  int OnSidePanel(UINT id);
  // The right-hand panel commands the page's command routing takes: a page
  // hands them on (OnSidePanel), the right-hand view shows their panel.
  virtual void OnSidePanelCommand(UINT id) { OnSidePanel(id); }
  // Whether the page (a right-hand view) takes a side-panel command of
  // another page: 40008 selects its tab (40008); -1 for every other.
  virtual int AcceptsSidePanelCommand(UINT id) { return -1; }
  // The menu state of a side-panel command: enabled when the panel's strip
  // has its tab, checked when the panel's pane shows it. False (the item
  // left as loaded) for a view of style 2 or without a right-hand panel.
  bool SidePanelState(UINT id, bool& enabled, bool& checked);
  // The strip's tab of an id exists, and the tab the panel's pane shows
  // (-1: none); the right-hand view answers them.
  virtual bool HasSidePanelTab(UINT id) const { return false; }
  virtual int ShownSidePanelTab() const { return -1; }
  // The frame of the technical-analysis page, opened for an index
  // display the page does not show itself.
  virtual CWnd* OpenIndexDisplayPage();
  // With QUOTATION_TRACE, what a K-line pane shows after a command.
  void TraceKLineCommand(UINT id) const;
  // The state of a chart command (28713 to 28751) on this page: whether the
  // rule sets its check (radio) mark, its enabled state or its text.
  struct ChartCommandState {
    bool setsCheck = false, checked = false;
    bool setsEnable = false, enabled = false;
    CString text;  // empty: the item keeps its text
  };
  ChartCommandState GetChartCommandState(UINT id) const;
  // The active pane when it is a K-line pane, else the page's K-line pane.
  CCutTechAnalysis* FirstKLinePane() const;
  // The formulas were compiled again ("Compile Update Data" with the
  // formula saved, renamed or about to be freed, or none): every K-line pane
  // of the page, the one kept for later among them, takes a renamed
  // formula's new name, lets go of one deleted and binds and calculates its
  // formulas anew by name, as the chart page's does; then the page redraws.
  void OnFormulasCompiled(LPARAM formula);
  // Applies the chart command states to every item of a menu, pop-ups
  // included (radio marks as MFT_RADIOCHECK checks).
  void ApplyChartCommandStates(CMenu* menu) const;
  // Tracks a pane's pop-up at a screen point for `owner`; tests replace it.
  virtual UINT TrackPaneMenu(CMenu* popup, CPoint screen, CWnd* owner);
  // "高级复权": the finance and ex-rights data dialog the settings install
  // (mode 1 modal, else the program's one modeless dialog); 0 without one.
  virtual int OpenAdvancedExRights(int mode, StockUserInfo* stock);
  // The pinned data tip of the program beside the pointer, owned by the
  // main window.
  virtual void ShowDataTip(const CString& title, const CString& text);
  void ShowSidePanel(int show, int unused, int kind);
  // The next or previous instrument of the paging list (wrapping); null
  // without a list.
  StockUserInfo* StepStockList(StockUserInfo* stock, bool forward);
  // Makes `page` the frame's current page (the old one deactivated, the
  // new one activated, both redrawn); with a linked page the right-hand
  // panel follows: a panel manager of the linked page takes a new market and
  // the panel type, the frame's right bar and side panel are told, and a
  // trend page's instrument goes to the panel (1 when the panel changed);
  // a linked page without a manager is made a right-hand panel for the
  // instrument (0).
  virtual int ActivatePage(int panelType, StockUserInfo* stock, int flag, CViewCutPage* page);
  // Passes a command to the hosted pages of the linked pages; their count.
  int ForwardToLinkedPages(int value, int command, int argument);
  virtual int OnLinkedCommand(int value, int command, int argument) { return 1; }
  // Stores the page's request, class name and page data, or rebuilds such
  // a page (through a tabbed page for another class).
  void SaveByClassName(CArchive& archive);

  // The page's commands the page frame passes on: 30051 the export, 57607
  // printing, 57609 the print preview, and the chart commands the page
  // carries out itself (HandlePageCommand); false for others.
  bool OnPageCommand(UINT id);
  // The table menu's commands the frame hands on, for the page's table
  // grid (GetTableGrid): 30038 stops its automatic scrolling, 30039, 30040,
  // 30042 and 30043 start it by line up, line down, page up and page down;
  // 30044 opens its field dialog. 1 when taken, 0 for other commands or
  // without a table grid.
  int OnTableMenuCommand(UINT id);
  // Exports the page to a file the export dialog names, once the user
  // confirms ("确认提示"): a report page through its table, else kind 2 as
  // a picture of the page and other kinds through the active pane.
  virtual void ExportData();
  // The export dialog (of ExportDialogOption, kind 7 for the pages): the
  // file and the export kind; false when it is cancelled. The settings'
  // dialog is installed by the program.
  virtual bool AskExportFile(CString& file, int& kind);
  virtual int ExportDialogOption() const { return cutpage::ExportDialogKind; }
  // A report page's table export through its table window; false without
  // a table or when nothing was written.
  virtual bool ExportTable(const CString& file, int kind, CWnd* owner);
  // The page box: a multi-chart page (view style 2 or 0x1000000) keeps its
  // own, made by ShowPageBox(1); other pages use their frame's, made by
  // ShowPageBox(0). GetPageBox: the box in use, or null.
  int ShowPageBox(int flag);
  CCutPageBox* GetPageBox();
  // The page's keys (ViewCutPageKeys.cpp), unless the active pane pans or
  // the page is a report page or the right-hand view: the key table first
  // (F5, F7, F8 change the page's request, which the page the key acts on,
  // its frame's current page, then shows and asks data for; Insert and F12
  // are the frame's commands 30008 and 28912); the cancel key no object
  // took goes to the key fallback; every other key to the base's handling.
  BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags) override;
  // The key table's answer: 0 nothing done, 1 the request changed, 1024
  // carried out, -1 carried out by a page command.
  int RunKeyTable(UINT key, UINT repeat, UINT flags);
  // F5: trend and K-line in turn (an index display and its index K-line,
  // a ranking report of style 0x100 its trend page); 0 for the kinds that
  // stay.
  int OnKeyToggleChart();
  // F3 and F4: the Shanghai and the Shenzhen lead index display (28467 and
  // 28476); a part of a page hands the key to the technical-analysis page
  // instead. 0 for a request of kind 1.
  int OnKeyIndexLead(UINT key);
  // A shortcut's F5 or F8 on a cell of a grid of charts, handed to the
  // grid's page through the cell's splitter ("QEL_PARENT_MSG" with a
  // key-down record); whether the grid took it.
  bool PassShortcutToGrid(UINT key);
  // F7 (`next` false) and F8: the previous or next K-line period; F8 on a
  // trend is F5. A period comes whole with F7's two arguments equal, or
  // with F8's first the low word of "QEL_PARENT_MSG" and its second the
  // period (1 to 10). F8 without a current instrument does nothing.
  int OnKeyStepPeriod(bool next, UINT first, UINT second);
  // The page a key acts on: the frame's current page, else this one.
  CViewCutPage* KeyTargetPage();
  // The request this page's key made, shown by `target`, laid out and
  // asked for; this page takes the target's paging list.
  void ShowKeyRequest(CViewCutPage* target);
  void CopyCurrentCode();
  // Escape that nothing of the page took: the main window's next page
  // frame comes to the front (the MDI client's next child) and its page
  // lays out its panes; false when this page's frame is not the one in
  // front or no other frame came.
  bool TurnToNextPageFrame();
  // The page's answer to a key nothing took: a visible page box is hidden
  // (1). The program has no top-level main window to hand it to, and the
  // rest (the view services', the split view's, the table's and the next
  // page's turn) comes with the page's key dispatch; 0.
  int OnKeyFallback(int key);
  // The page-box service of the panes: the box in use is made first;
  // display mode 8 only makes it; with the window of a drawing object the
  // box shows the values, the instrument and the mode with that window as
  // its owner view; without one a visible box is only redrawn. 0.
  int ShowCutPageBox(CStringArray* values, StockUserInfo* stock, int mode, CWnd* objectWindow, int extra);
  bool IsMultiChartPage() const { return (m_dwViewStyle & cutpage::MultiChartStyles) != 0; }
  std::unique_ptr<CCutPageBox> m_pPageBox;
  // The window operations the page menu of an embedded page borrows.
  CMenu windowMenu_;
  // Gives the page frame's caption routine the page's caption.
  virtual void UpdateMainTitle();
  // The caption: with the fundamentals style (0x20000) "基本面分析" or the
  // name of the frame's current instrument; else the page's title text.
  CString MainTitleText();
  // The page's title text: the current instrument's name (a report page
  // gives its table's title), else empty.
  virtual CString PageTitleText();
  // The page's request (made with new[]); null with length 0 for none.
  uint8_t* MakeAskData(int serial, int16_t* length) override;
  // The pane of this page that a linked page's answers also reach.
  void SetRolePane(CQVBase* pane) { rolePane_ = pane; }
  CQVBase* GetRolePane() const { return rolePane_; }

  // Page kinds of trend pages: 3 to 7, 9, 15 and 17.
  bool IsTrendKind() const;
  // The panel kind the frame's right panel is told of for the instrument.
  int RightPanelKind(const StockUserInfo* stock) const;
  // The page is a report page (it shows a table window).
  virtual bool IsReportPage() const { return false; }
  // The grid of a report page's table window; null without one.
  virtual CWnd* GetTableGrid() { return nullptr; }
  // The page is the right-hand panel's view (CViewRight).
  virtual bool IsRightHandView() const { return false; }
  // The program's history day window, which a page hides when it shows
  // another request (a page of the window itself, sub-kind 2, does not).
  CWnd* GetHistoryWindow() override;

  // ---- embedded table windows and display targets (ViewCutPageReport.cpp)
  // The table window this page shows: the window of a slot of whichever
  // page hosts it.
  PageTableWindow* m_pTableWnd = nullptr;
  // The five table windows a page may host (report, list or plain, a third
  // the ranking sort reads, detail, analysis), owned; filled on first use.
  PageTableWindow* m_tableSlots[pagetable::SlotCount] = {};
  virtual int CreateReportTable(int unused);
  virtual int CreateListTable(int unused);
  virtual int CreateSecondReportTable(int unused);
  virtual int CreateDetailTable(int unused);
  virtual int CreateAnalysisTable(int unused);
  // The common body: the slot's window (of `className`, null for the plain
  // report window) shown in this page or in the system page `pageId`; 1
  // when a table window is shown.
  int EmbedTableWnd(int slot, const char* className, int pageId);
  // Shows a request in the page that serves `pageId` (0: 26201), twice
  // when that is another page; 1 when some page showed it.
  virtual int ShowRequestInPage(const DisplayRequest* request, int pageId, BOOL requestData);
  // The same for the detail page (0: 26023), shown once; this page only
  // when it is a part view of the page's kind.
  virtual int ShowInSystemPage(const DisplayRequest* request, int pageId, BOOL requestData);
  // The page is a CViewReport.
  virtual bool IsReportView() const { return false; }
  // A keyboard-wizard choice handed over by the frame (code 4096, 4097 for
  // reports, and the chosen instrument): 1 (or the key's answer) when
  // taken, 4096 when the instrument is of another market (the frame opens
  // it elsewhere), 0 when the page takes no choices.
  virtual int OnForwardedKey(int code, const StockUserInfo* record) { return 0; }
  // Whether the page answers the frame's wizard choices itself (else the
  // frame gives it the wizard's Enter).
  virtual bool TakesForwardedKeys() { return false; }
  // Destroys and frees the slots' windows (the page's destructor).
  void DestroyTableWnds();
  // The target shows the request `runs` times (each time laid out and,
  // with `requestData`, its data asked); 0 without a target.
  int ShowInTarget(CViewCutPage* target, const DisplayRequest* request, BOOL requestData, int runs);
  // The slot's window of `host` shown with this page's request (the part
  // of EmbedTableWnd after the host is chosen).
  int EmbedTableInHost(CViewCutPage* host, int slot, const char* className);

  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // A notice of the information connection (its data notices reach every
  // object and the linked page's role pane: 0); else a report page's table
  // takes the answer; else the visible objects and the linked page's role
  // pane do (-2; -2 without an active pane).
  virtual LRESULT OnAnswerData(const void* answer);
  // The notification comes from the communication manager's connection of
  // the information class.
  static bool IsInformationAnswer(const void* answer);

  // ---- the mouse: the page's frame makes it its current page and its
  // active pane takes the presses (logical points); in context-help mode a
  // left click shows the pane's help text and a right click leaves the
  // mode. Nothing without a page frame. While the base view's first-click
  // flag is clear a left press only sets it (a move sets it too). A
  // handler that runs to its end ends with FocusMainWindow.
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnPageMouseMove(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  // A click activates the page: 0 and nothing activated without a
  // top-level window; a page of sub-kind 2 sets the first-click flag (so
  // its activating click reaches the pane); then the window's default (its
  // frame's activation) and the page becomes its frame's active view.
  int OnMouseActivate(HWND topLevel, UINT hitTest, UINT message);
  // A part page (view option 0x1000000) in a split page frame
  // (CChildFrameSplit) whose remembered page is another one: the page comes
  // to the top, takes the focus, becomes the frame's current page and
  // active view, and the frame remembers it. 1 when it did.
  int ActivateInSplitFrame();
  // The page a split page frame remembers as active (null when none lives).
  static CViewCutPage* SplitFrameActivePage(CWnd* frame);
  // The context-help mode of the program (the chart settings' bit).
  static bool InContextHelp();
  static void LeaveContextHelp();
  // Shows a help text pinned in the data tip at a client point.
  virtual void ShowHelpTip(const CString& id, const CString& text, CPoint point);
  // The page's and the active pane's context menus at a client point; the
  // page shows none of its own here (the derived pages and the menu
  // commands build theirs).
  virtual void ShowPageMenu(UINT flags, int x, int y);
  // The page menu's id for the one asked (31906 for the table menu, else
  // the page menu), after the frame's menu-id mapping.
  UINT PageMenuId(UINT requested);
  // Completes the loaded page menu `menuId` for what the page shows.
  void CompletePageMenu(CMenu* popup, UINT menuId);
  // The active pane's menu at the point (client units): the menu the pane
  // names for it; the chosen command goes to the pane, else to the main
  // window (the period menu's commands).
  // The menu of the unit kind: 26036 on the index pages (6 to 9), the
  // right-hand panel's 26007 on a right-hand view of kind 15, or of kind 3,
  // 4 or none yet whose pane names none (-1); else the pane's own (-1:
  // none).
  virtual void ShowPaneMenu(UINT flags, int x, int y);
  int PaneMenuId(int paneMenu) const;
  // The right-hand panel's menu items take their states (SidePanelState).
  void ApplySidePanelStates(CMenu* popup);
  // The unit kind that chooses the pane menu: 6, 7 or 9 for the index
  // displays of those units, else the page's own kind.
  virtual int MenuUnitKind() const;

  // The star field the page shows is told the stock (its stock
  // notification): 1 when the field selected the stock's star; 0 on any
  // other page or for a stock the field does not hold.
  int NotifyStarField(const StockUserInfo* stock);
  // Shows another instrument: 1 when something was done. On a star field
  // of a category that holds the stock, the stock's star is selected.
  virtual int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list);
  // The pane's new stock goes to the frame's right panel (which asks its
  // quote) while this page is the frame's current one.
  void OnStockChanged(StockUserInfo* stock) override;
  // The frame's right panel follows the page's current instrument (the
  // chart switches' page selection).
  void FollowInRightPanel();
  // Applies the page's request again (the panes of its kind, its instrument:
  // the view services make them; not on a report page, the right-hand view
  // or outside a page frame).
  virtual void ApplyRequest();
  // A page shows every display kind in place (it stands in for the chart
  // page's view, whose trend, tick and other kinds the view services alone
  // would turn into a K-line request).
  int CanShowInPlace(const DisplayRequest* request) const override { return request ? 1 : 0; }
  // After a request was applied: with an active pane the request takes the
  // profile's multi-period settings; without one a report page's table
  // refreshes its rows and the page marks its data pending.
  virtual void PrepareData();
  // The profile's multi-period type ("多周期类型": 0 days, 1 minutes, 2
  // seconds) and the count of its type ("多日线天数" 10, "多分钟" 3,
  // "多秒钟" 3 by default) into a request.
  static void ReadMultiPeriod(DisplayRequest& request);
  // The page's own request again, its panes laid out, its data prepared.
  void RefreshDisplay();
  // A page that shows a new display asks the server for it: the data is
  // prepared and the active pane sends its requests (a pane made for the
  // page has nothing but what pushes bring until it asks).
  void AskPaneData();
  // The page a frame shows now: its current page, else its own page.
  static CViewCutPage* CurrentPageOf(CWnd* frameWindow);
  // A report page's table redraws whole, else the active pane redraws;
  // then the visible tool bar, splitter and page box.
  void Redraw(int a, int b);
  // Neither a report page nor one with an active pane.
  bool HasNoPane() const { return !IsReportPage() && !activePane; }
  // The page needs no more layout: its own link or split, a report page, a
  // half at its minimum size, or a page of a kind that is no trend kind.
  int IsPageSettled();
  // Every page of the frame's page array that is a window is settled (also
  // without an array).
  int EveryPageSettled();
  // The main frame above the page's child frame, or null.
  CMainFrame* GetMainFrameOfPage();

  // The refresh timer: on reads its period from setting 26165 ("1" and one
  // second when it is missing or 0).
  void SetAutoRefresh(bool on);
  bool IsAutoRefresh() const { return m_bAutoRefresh; }
  UINT RefreshPeriod() const { return refreshPeriod_; }

  virtual void OnInitialUpdate();
  // A new size: the control bars placed over the page (unless minimised),
  // then the tool bar and the panes (LayoutPanes with an empty rectangle).
  void OnSize(UINT type, int cx, int cy) override;
  // The active pane takes `rect` (empty: the drawing rectangle, logical
  // units); without one a report page's table window is moved there when
  // its right or bottom edge differs. The tool bar is placed again.
  void LayoutPanes(CRect rect);
  // The page's re-layout after it was given a request (or a zoom): a page
  // without an active pane whose table window is a window enables and shows
  // that window, hands it this page, lays itself out and has the table ask
  // the data of all its rows again; any other page keeps the view's own.
  void Relayout(int a, int b, int c, int d, int e) override;
  // The wheel (flags may carry 0xF000 when passed on); 1 when passed on.
  // Over another page, or over a table of the right-hand view, it goes
  // there; the right-hand view passes it to its linked page; trend pages
  // page, report pages move their table's selection.
  int OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  // A report page, and a split page without an active pane, draw nothing.
  bool DrawsContent() override;
  int pageKind = 0;
  int pageSubKind = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CViewCutPage* m_pOwnerPage;
  CViewCutPage* m_pLinkPage = nullptr;
  uint32_t m_SplitLayout[4] = {0, 0, 0, 0};
  int32_t m_nPageId = -1;
  bool m_bAutoRefresh = false;
  bool m_bDataPending = false;

 protected:
  // The window under a screen point (the wheel's target).
  virtual CWnd* WindowUnder(CPoint screenPoint);
  void PostNcDestroy() override;
  void OnDestroyPage();
  // Creates the splitter of a split (rows or columns) with bar style 5.
  bool MakeHalvesSplitter(int state, bool hideable);
  // Creates the two empty halves in bars (rows: one above the other).
  void CreateHalves(CQVSplitterWnd& bars, bool rows);
  // Forgets the halves, their splitter and the frame's active page.
  void DropHalves(CPageFrameState* frame);
  // Re-splits the enclosing unit; the pages it hosts move into a half.
  int SplitOwner(CQVSplitViewBase* unit, int state, int flag);
  // The frame's page array, rebuilt from this page.
  void RebuildFrameArray();

 private:
  const std::vector<CViewCutPage*>* pageArray_ = nullptr;
  CQVBase* rolePane_ = nullptr;
  UINT refreshPeriod_ = 0;
  bool autoDelete_ = false;
  std::unique_ptr<PageTabStrip> tabStrip_;
  std::unique_ptr<CPageToolStrip> stripWindow_;
  CString standsInFor_;
};

// The page that last took a click or a pane message naming it; cleared when
// a split goes and when that page goes.
extern CViewCutPage* g_pCurCutPage;

// The caption text a page frame's page reports (the frame's caption routine
// builds "name-text" of it): the caption of the page it shows now (its
// current page, else its own), empty for a report page and without a page.
CString FrameCaptionText(CWnd* frameWindow);

// The last value of the minute series of the trend pane that took an answer
// last (0 without data), in price units; the detail panels read it.
int32_t GetLatestTrendValue();

// Saves live pages into a page file and rebuilds them from one; a file that
// does not read whole (or an empty one) changes no page.
bool SavePageViews(const char* path, const std::vector<CViewCutPage*>& views);
bool LoadPageViews(const char* path, const std::vector<CViewCutPage*>& views);
// The pane that reads a leaf's stored pane data: the pane the leaf's
// display request shows (the K-line pane of the K-line kinds, the trend pane
// of the trend, tick and multi-day kinds), else a plain pane. The program
// installs it as the page file's pane maker.
std::unique_ptr<CCutBase> MakeStoredPane(const PageFileNode& leaf);

// While a multi-chart command runs: the instruments the page it came from
// lists (`CViewCutPage::ListedInstruments`, of "多品种组合" only), which
// the multi-chart page goes through; empty otherwise.
std::vector<StockUserInfo*> MultiChartSourceList();
