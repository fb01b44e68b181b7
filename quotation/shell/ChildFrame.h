#pragma once
// The page child frames of the market program. CQVChildFrame is the MDI
// child that hosts one page and is the program's command hub: the main
// frame relays the registered messages of the libraries to the active one,
// and the page menus send it their commands. The first frame that is
// created does the program's data start-up once (the stock tables, the
// local store, the communication objects) and sends itself the start
// request ("QEL_GET_QELMAIN" with its own number), which binds the formula
// library; the same message with other numbers carries a small set of
// sub-commands, and with any other number answers the frame's
// CQVBaseMainFrame part. A 500 ms timer passes from frame to frame and
// refreshes each one's data in turn. CChildFrame is the class the pages
// use: a borderless maximised child that keeps its placement with the page.
// Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/StockListHolder.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/PageCommands.h"

namespace qshell {

// Offsets of the "QEL_GET_QELMAIN" sub-commands (the message's own number
// plus the offset).
namespace QelMain {
constexpr int Start = 0;
constexpr int FullRefresh = 2;
constexpr int Nothing = 3;
constexpr int ReportTable = 4;
constexpr int StartupPrompt = 5;
constexpr int CloseProgress = 6;
constexpr int ForgetPending = 7;
constexpr int TrendFile = 8;
constexpr int PushRequests = 100;
constexpr int KeyboardOrder = 101;
constexpr int PageRefresh = 102;
constexpr int LoginRequest = 103;
constexpr int RefreshData = 104;
constexpr int Reconnect = 105;
constexpr int Message = 107;
}  // namespace QelMain

// What the frames do around them; every member may be empty. The program
// installs the real ones; tests record.
struct FrameHooks {
  // The first frame's start-up (the tables, the local store, the
  // communication objects), once per process.
  std::function<void(HWND frame)> startup;
  // The start request's formula library (OpenFormulary when empty).
  std::function<bool(HWND mainWindow)> openFormulary;
  // The page-record store's reload.
  std::function<void()> reloadPages;
  // The sub-commands the frames hand on: the requests of a full refresh
  // (with the market report and information requests when `full`), the
  // push requests, the login request of class 2, a reconnect of the
  // connection named by a record, and the start-up prompt window.
  std::function<void(CQVChildFrame* frame, bool full)> refreshRequests;
  std::function<void()> pushRequests;
  std::function<void(CQVChildFrame* frame)> loginRequest;
  std::function<void(const CString& name, int port, uint32_t connection)> reconnect;
  std::function<void(const CString& text)> startupPrompt;
  std::function<void(LPARAM object)> forgetPending;
  std::function<void(LPARAM market)> trendFile;
  std::function<int(CQVChildFrame* frame, LPARAM value)> reportTable;
  // A frame's data refresh (the active page's requests).
  std::function<void(CQVChildFrame* frame)> refreshData;
  // The progress dialog of the start-up: whether there is one, and its close.
  std::function<bool()> progressOpen;
  std::function<void()> closeProgress;
  // The automatic login of the first page: connects every market; false
  // when the program is not to connect by itself (the frame then posts the
  // connect command 30057 to itself).
  std::function<bool(CQVChildFrame* frame)> connectAll;
  // The quote connection the frame commands reach (30015, 30016, 30057,
  // 29905): whether it is up, connect (all markets again), disconnect,
  // and the server link's reinitialisation after the data folder went.
  std::function<bool()> connected;
  std::function<void()> connectServer;
  std::function<void()> disconnectServer;
  // The communication settings (30033, "通讯设置..." of the status bar's
  // connection menu): the program's quote session stops the connections'
  // timers, shows the settings and, after OK, connects the site's class
  // again.
  std::function<void()> commSettings;
  std::function<void()> reinitServerLink;
  // The frame's send routine: a request (a container of the chart
  // library's batch, or a single request) on the program's quote session;
  // the number of bytes sent, 0 when nothing went out.
  std::function<int(const void* packet, int length, int flags, int market)> sendRequest;
  // Whether a notification came on the local store's session rather than
  // a server's (false when empty).
  std::function<bool(const void* notification)> isLocalAnswer;
  // The active pane of the frame's page fills a pop-up of a command
  // (29249, 29250) before it is shown.
  std::function<void(CQVChildFrame* frame, UINT command, CMenu* popup)> fillPanePopup;
  // The quote requests of a frame's active page (of its panes on a split
  // page): the instruments appended to `stocks`, the packets and their
  // sizes to the lists when given.
  std::function<void(CQVChildFrame* frame, StockList* stocks, int serial, RequestList* requests, LengthList* lengths)>
      collectRequests;
};
void SetFrameHooks(const FrameHooks& hooks);
FrameHooks& GetFrameHooks();

// The one-time flags of the first frame; tests reset them.
bool FirstFrameStarted();
bool StartRequestSent();
bool FirstPageStarted();
void ResetFirstFrameFlags();
// Runs the start-up once per process: 1, or 0 when it ran before.
int InitFirstChildFrame(HWND frame);
// Fills the chart settings' table of shared objects that the main frame
// hands the formula library (its formula maps and call-backs, then the
// program's string map, engine hooks and command map); its size.
int RegisterFormulaObjects();

// The start request's default: binds the formula library and opens its
// manager as a popup of the main window (mode 2); false without it.
bool OpenFormulary(HWND mainWindow);
// At exit: closes the formula library and forgets it.
void ReleaseGlobalObjects();

// After a colour or font change: every page frame of the main frame's MDI
// client redraws its panes (only `frame` before there is a main frame); 1.
int ApplyColorFontToAll(CQVChildFrame* frame);

// The page-data flag: refreshes run and quote requests go out only while it
// is set (on at start); it is the request switch of RequestSwitch.h.
void SetPageLoading(bool on);
bool IsPageLoading();
// Set while the main frame closes other child frames: frames may close.
void SetForceCloseFrames(bool on);

// The state bits of a page frame.
constexpr uint32_t PageSwitchState = 0x1;  // another page is being brought to the front

// The connect command the first page posts when it does not connect itself.
constexpr UINT ConnectCommand = 30057;
// The frame command that disconnects the market connections.
constexpr UINT DisconnectCommand = 30016;
// The status bar's connection menu's "全部重新连接...": the frame connects
// every market connection again.
constexpr UINT ReconnectAllCommand = 200;

// A page command the page openers hand a frame.
struct PageCommandRecord {
  UINT command = 0;
  LPARAM argument = 0;
};

// The 500 ms timer that passes from frame to frame.
constexpr UINT FrameRefreshMs = 500;
// Starts a refresh pass over the page frames of the main frame's MDI
// client: the first one refreshes after 500 ms and hands the timer to the
// next, the pass ends after the last. False without a page frame.
bool StartFrameRefresh(CMDIFrameWnd* mainFrame);
// Whether a refresh pass still runs (a frame of it holds the timer).
bool FrameRefreshRunning();
// How many refresh passes have begun since the program started.
int FrameRefreshPasses();

// A window placement read with a page: a normal rectangle whose left edge
// lies off the screen class (800 x 600 small, else 1024 x 768) moves to
// left 0, right width - 40; a top edge off it to top 0, bottom height - 130.
void ClampPlacement(WINDOWPLACEMENT& placement, bool smallScreen);
// Reads the eleven 32-bit values of a placement; false when they are cut.
bool ReadPlacement(CArchive& archive, WINDOWPLACEMENT& placement);
void WritePlacement(CArchive& archive, const WINDOWPLACEMENT& placement);

// The splitter sizes of the right information column.
struct SplitterSizes {
  int rowIdeal = 0, rowMinimum = 100;
  int firstColumn = 0, firstMinimum = 300;
  int otherColumns = 200, otherMinimum = 100;
};
SplitterSizes LayoutSplitterSizes(int clientWidth, int clientHeight, int rows);

// The keyboard wizard's shortcut numbers: kind, option and code type of a
// fixed display; false for numbers outside the table.
bool ShortcutToDisplayRequest(DisplayRequest& request, int number);

// The view classes of the pages and what a frame made for one takes: its
// page id (-1: the view is made by the frame itself, with the right
// information panel), main menu and toolbar. The view classes live above
// the shell, so a row is matched by class name along the view class's
// bases; the first row whose class the view's derives from wins.
struct ViewClassRow {
  const char* className;
  int pageId;
  int mainMenuId;
  int toolBarId;
};
// The rows in their order; null for a class of no row.
const ViewClassRow* FindViewClassRow(const CRuntimeClass* viewClass);
constexpr const char* QuoteViewClass = "CViewQuote";
constexpr const char* SplitViewClass = "CQVSplitViewBase";
// The default main menu of a page whose record names none.
constexpr int DefaultMainMenu = 26028;
// The icon of the page frames.
constexpr UINT PageFrameIcon = 10111;

// The zoom list of a frame's panes.
struct ZoomEntry {
  HWND host = nullptr;
  HWND pane = nullptr;
  int sequence = 0;
  int state = 0;  // -1 not zoomable, 0 normal, 1 zoomed, 2 hidden
};

// What a page frame shows beside its document view (the chart page's two
// pane views): it sees the frame's messages before the frame's own handlers
// and places its windows in the area the frame's bars leave to the view.
// The frame owns it and drops it when its window goes.
class FramePageContent {
 public:
  virtual ~FramePageContent() = default;
  // True when the content took the message (its result in `result`); the
  // frame's handlers then do not see it.
  virtual bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  // The frame laid out its bars: `area` (client units) is what the document
  // view was given.
  virtual void LayoutIn(const RECT& area) = 0;
  // True for a page the program opens itself at every start (the chart
  // page): the pages kept for the next start leave it out, as it would
  // come twice.
  virtual bool OpensAtEveryStart() const { return false; }
};

}  // namespace qshell

class CSplitterWnd;
struct CompileDragData;

class CQVChildFrame : public CMDIChildWnd,
                      public CQVBaseMainFrame,
                      public qshell::FrameCommandHost,
                      public StockListHolder {
  DECLARE_DYNCREATE(CQVChildFrame)
 public:
  CQVChildFrame();
  ~CQVChildFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  CView* CreateView(CCreateContext* context, UINT id);
  // The market right, then the frame's creation.
  BOOL LoadFrame(UINT resource, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  // What the view-class table gave the frame.
  int PageId() const { return m_nPageId; }
  int MainMenuId() const { return m_nMainMenuId; }
  int ToolBarId() const { return m_nToolBarId; }
  // The view the frame made itself (a quote view, or a class of no row).
  CView* MainView() const { return m_pMainView; }
  // Fills a record with the frame's page id, the system page name of that
  // id and the rest from the page-record store; 1.
  int LoadPageInfo(qshell::FramePage& record);

  // The registered messages the main frame relays.
  virtual LRESULT OnGetMainFrame(WPARAM wParam, LPARAM lParam);
  // "Compile Update Data": the pane command to every pane page of the
  // active page view, the view itself last; 0.
  virtual LRESULT SendToPanes(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnInitData(WPARAM, LPARAM) { return 0; }
  // Installs the page's menus in the main frame (the page frames' class).
  virtual void ApplyFrameMenus(int reserved = 0) {}

  // Opens what a command names for an instrument in this frame's page:
  // 0 the menu page 30134 (1 when it has a view); without a page view 0;
  // the kind commands 26201-28401 go to the frame itself, other commands
  // to its page view. Before them (but for the multi-contract displays
  // 29867, 29868) the page's request takes the instrument of a drag record
  // (the record is cleared), else the first of "000001", "0001" and
  // "1A0001" the stock manager knows; the page's own switches 30035, 30023
  // and 30024 take no contract. 1 when handed on. The command may close
  // the frame (and so delete it): nothing of it is touched afterwards.
  virtual int OpenPageByCommand(UINT command, StockUserInfo* contract = nullptr, CompileDragData* drag = nullptr);
  // What the OpenPageByCommand running handed on (the instrument stays the
  // page's to take while the command runs); null outside one. A rebuild of
  // the market lists while it runs gives it (and those of the commands
  // running outside it) the listed record of the code again, or none when
  // the code is no longer listed.
  StockUserInfo* PageCommandContract() const {
    return m_commandContracts.empty() ? nullptr : m_commandContracts.back();
  }
  // StockListHolder: the contracts of the commands running.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

  // The content the frame shows beside its document view; the frame takes
  // it and lays it out at once.
  void SetPageContent(std::unique_ptr<qshell::FramePageContent> content);
  qshell::FramePageContent* PageContent() const { return m_pageContent.get(); }
  void RecalcLayout(BOOL notify = TRUE) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The page record and the registry.
  const qshell::FramePage& GetPageRecord() const { return m_PageInfo; }
  // Files the frame under the record's name (its code text for "技术分析")
  // when `registerIt`, then copies the record.
  void ApplyPageInfo(const qshell::FramePage& record, bool registerIt);
  // 1 while the main frame closes other frames or more than one page is open.
  BOOL CanCloseFrame() const;
  // The caption text the page reports (its table's title or its
  // instrument's name); empty when it reports none.
  virtual CString PageCaptionText() { return CString(); }
  // At every activation and when the page's instrument changes: the
  // caption becomes the page name, "name-text" with the text (`text` empty
  // and not `keep`: the page's own caption text; the composed analysis page
  // 26043 keeps its name alone), or the text alone without a name; an
  // empty result leaves the caption. The page record's tab name and open
  // code stay as the page was opened (the last page set and the
  // technical-analysis page find their instrument by them).
  void UpdatePageCaption(const CString& text, bool keep = false);
  // The text of the page's tabs at the left edge and below the pages: a
  // technical-analysis page ("技术分析") the code of its instrument
  // (`PageShownCode`); another page its
  // caption when the page's text named it, else its page name; the caption
  // where that is empty.
  CString PageTabText();
  // The market connections through the frame's own commands: connect
  // (30057) and disconnect (30016).
  void ConnectAll() { SendMessage(WM_COMMAND, qshell::ConnectCommand); }
  void DisconnectAll() { SendMessage(WM_COMMAND, qshell::DisconnectCommand); }
  // The page of `name` for an instrument (PageServices::pageForCode); the
  // name itself without an instrument.
  CString PageNameForCode(const CString& name, const StockUserInfo* contract);
  // After a style switch: every other page closes, the current style's page
  // opens for the instrument of the active page, and every page but that
  // one closes (this frame too: nothing of it is touched afterwards). The
  // frame opened, or null.
  CQVChildFrame* OpenStylePage();
  // The frame's data refresh: only while the page-data flag is set, the
  // page's data asked again (RefreshPageData), then FrameHooks::refreshData.
  virtual void RefreshData();
  // A split page with a current pane refreshes that pane for its instrument
  // (the page's "Refresh" action with page command 41); without one, and on
  // every other page, the requests of the page (of all panes of a split
  // page) leave again with a new serial, grouped by market (flag 1).
  void RefreshPageData();
  void RefreshViewData() override { RefreshData(); }
  // Starts the staggered refresh timer on this frame: it refreshes, then
  // hands the timer to the next page frame (the pass ends after the last).
  void StartRefreshTimer();
  bool HoldsRefreshTimer() const { return m_bHoldsRefreshTimer; }
  int RefreshCount() const { return m_nRefreshCount; }
  // The requests the last refresh of the frame's views sent.
  int LastRefreshRequests() const { return m_nLastRefreshRequests; }

  // The frame's state bits (PageSwitchState, ...).
  uint32_t StateFlags() const { return m_dwStateFlags; }
  void SetStateFlag(uint32_t bit, bool on) { m_dwStateFlags = on ? (m_dwStateFlags | bit) : (m_dwStateFlags & ~bit); }
  // Runs a page command in the frame: sent as WM_COMMAND (the active view
  // first); its argument (the record's, else `argument`) is the handlers'
  // through PageCommandArgument while it runs. Nothing without a record.
  // The command may close the frame.
  virtual void RunPageCommand(const qshell::PageCommandRecord* record, int argument);
  LPARAM PageCommandArgument() const { return m_pageCommandArgument; }
  // The after-open step of a page: only its first call in the program
  // acts, once the first page is open: it lays the main frame's bars out
  // again, then connects every market (FrameHooks::connectAll) or, when the
  // program does not connect by itself, posts the connect command to the
  // frame. 1 when it acted.
  int FirstPageStartUp();

  // The frame's pages, as the page views keep them (FramePanes.h): the
  // active quote view (their active page, else the frame's active view or
  // its own view when it is a quote view), the same when it is a page view,
  // the current pane page, and the page a window lies in made current.
  CQVView* GetActiveQuoteView();
  CQVView* GetActiveCutPage();
  CWnd* GetCurrentPane();
  void SetActivePane(CWnd* window);
  // A page shown with the activation flag: the given page view (the active
  // quote view for null), when it is a page view, runs its page activation
  // with its page kind and the flag; its right-hand panel follows. 0.
  int OnPageShown(CWnd* window, int value) override;
  void ActivatePageView(CWnd* window, int flag);
  // The current pane (else the active page) made current again.
  void ActivateCurrentPane();
  // The right-hand page view: the view of bar 4096, else the splitter's
  // pane (0, 1) when it is a quote view; null for none.
  CQVView* GetRightPanelView();
  // The pane pages of a page (live windows), and a page's pane command.
  std::vector<CQVView*> PanePages(CQVView* page);
  LRESULT PaneCommand(CQVView* page, WPARAM id, LPARAM argument);
  // Pane command 28704 to the right-hand page view and the active page; 0.
  virtual LRESULT RefreshPanePages();
  // The left page view: the splitter's pane (0, 0) when it is a quote view;
  // without a splitter the view the frame's base part remembers.
  CQVView* GetLeftPanelView();
  // The first split view up through the parents of the page the user works
  // in: the current pane, else the active page, else the frame's active
  // view; a walk stops at a splitter window; null for none.
  CWnd* GetActiveSplitView();
  // A command of the unit menu (40508-40512, the contents 40531-40611)
  // given to that split view; false when there is none or it did not take
  // the command.
  bool PassToSplitView(UINT id);
  // The page prints or previews (57607, 57609, also from the main window):
  // the command goes to the frame's document view, as the frame's page
  // commands do, which hands it to the page the user works in (the active
  // view may be another page view of the frame, such as the chart page's
  // trend, which takes no print command itself); the active view for a
  // frame without one. The view printed.
  virtual void PrintPreview();
  virtual void Print();
  virtual CView* GetPrintView();
  // The active page view's request (made with new[]); null, length 0,
  // without one.
  virtual uint8_t* MakeAskData(int serial, int16_t* length);
  CQVView* GetActiveChartView() override { return GetActiveQuoteView(); }
  // Whether the alarms are on (the alarm list says so).
  bool AlarmsOn() override;

  // The zoom list.
  void RegisterZoomPane(CWnd* pane, bool quoteView);
  std::vector<qshell::ZoomEntry>& ZoomList() { return m_zoom; }
  int ToggleZoom(HWND pane);
  void UnzoomAll();
  // The entry of a pane or of a host window; null for none.
  qshell::ZoomEntry* FindZoomByPane(HWND pane);
  qshell::ZoomEntry* FindZoomByHost(HWND host);
  // Every zoomable entry: the given one zoomed (its host shown), the others
  // hidden by it.
  void ZoomPane(qshell::ZoomEntry* entry);
  // Every host told its size again (WM_SIZE 3, 0x20002).
  void RelayoutZoomHosts();
  // The width of the last entry's host; 0 without one.
  int LastZoomHostWidth();
  void ClearZoomList() { m_zoom.clear(); }

  // The request collectors of the frame's base part: this frame's page
  // (two slots, one behaviour), and every page frame of the MDI client from
  // the first on into the same lists. The count of collected instruments.
  int MakeViewRequests(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) override;
  // The instruments a batch subscribes: this frame's, then those of every
  // other view of every page frame (the tables' rows, the chart pages'), each
  // once, as the session has one subscription that each batch replaces.
  int GetPushStocks(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) override;
  int MakeViewRequestsEx(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) override;
  // What MakeViewRequests asks without FrameHooks::collectRequests: the
  // split page its right-hand view and its pages, any other page its active
  // quote view; packets only when both lists are given (not of a split
  // page's views the frame does not show), the views' instruments once
  // each.
  int CollectPageRequests(StockList* stocks, int serial, RequestList* requests, LengthList* lengths);

  HWND GetFrameHwnd() override { return m_hWnd; }
  CWnd* GetFrameWnd() override { return this; }
  // The quote requests of the frame's pages: a request of market 0 goes to
  // the market its head names (dropped when it names none); every request
  // leaves through FrameHooks::sendRequest.
  void SendPacket(const void* packet, int length, int flags, int market) override;
  void SendRequestPacket(const void* packet, int length, int flags, int market) override;
  // The program's answer through FrameHooks::isLocalAnswer.
  bool IsLocalAnswer(const void* notification) override;
  // "QEL Comm Data" relayed by the main frame: the notification goes to the
  // frame's active view, which hands it to its pages; 0.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  CString GetTitleText() override { return CString(); }

  // The typed forms of the start-up prompt, the message and the reconnect
  // that callers in the program use (a message never carries their records).
  void ShowStartupPrompt(const CString& text);
  void ShowFrameMessage(const CString& text);
  void ReconnectConnection(const CString& name, int port, uint32_t connection);
  // The file-download request of the help file ("help.chm" of the Setting
  // folder) on the frame's send routine; false when nothing went out.
  bool RequestHelpFile();

  // What the commands do to this frame and its windows.
  void SendKindReport(int commandId) override;
  // The main frame's last kind report of a market class, and the status
  // window's last kind index of a market (FrameCommands.h).
  void RememberKindCommand(uint16_t marketClass, int commandId) override;
  int LastKindIndex(uint16_t marketType) override;
  void ForwardToPage(UINT id) override;
  // The period commands: the current contract's page opened
  // (OpenPageForCurrentContract); when that opens no other frame, this
  // frame's page that shows a K-line (its page in front turned to the
  // contract's technical analysis when none does). That page becomes its
  // frame's current page and takes F8 with the period in the key data's
  // high word and the low word of "QEL_PARENT_MSG" in its low word.
  void ShowContractPeriod(int period) override;
  // Opens the default page of the current contract of `page` (null: the
  // active page) and shows the contract's technical analysis there; that
  // frame's page, or null when no frame opened or it is this frame.
  CQVView* OpenPageForCurrentContract(CQVView* page);
  // This frame's page that shows a K-line: the active page, then the other
  // pages of the frame and its document view; the active page when none does.
  CQVView* KLinePageInFront();
  // Through the service channel, for the main frame.
  int CompileDataService(int code, int argument) override;
  void SendKeyToPage(UINT key, LPARAM lParam) override;
  void OpenLink(const CString& address) override;
  CString ProfileString(const char* section, const char* key) override;
  bool AskYesNo(const CString& text, const CString& caption) override;
  void Message(const CString& text, const CString& caption) override;
  CString DataFolder() override;
  bool DeleteDataFolder(const CString& path) override;
  void RedrawAllPanes() override;
  void CloseMainWindow() override;
  void OpenUserPage(const CString& name) override;
  void ActivatePageFrame(void* frame) override;
  bool ChangeFontZoom(int step) override;
  int TrackTextPopup(const std::vector<CString>& items) override;
  bool ApplyIndicator(const CString& name, int type) override;
  bool TrackMenuResource(UINT resource, bool keep180, UINT fillCommand) override;
  // The full-screen notice with its "do not show again" choice; the main
  // window maximised without a frame (the status panel shown) or back to
  // normal, the bars laid out again.
  void FullScreenNotice() override;
  void ShowFullScreen(bool on) override;
  // The main frame's bars by their commands (the main tool bar is its tool
  // button column). The ticker has no window of its own: its shown state is
  // the profile entry, flipped.
  bool ToggleBar(UINT command) override;
  void WriteProfileString(const char* section, const char* key, const CString& value) override;
  // QelOpenExpress 0 with the type, the title in the first field, the flags
  // in the fourth and the frame (an id of the id table) in the fifth.
  void FormulaRequest(int type, const char* title, uint32_t flags) override;
  void OpenAlarmManager() override;
  void OpenSystemPage(int pageId, bool activate) override;
  void CommandOnAnalysisPage(UINT id) override;
  void TableBlockCommand(UINT id) override;
  void OpenSystemSettings(int startPage) override;
  // The program's quote session opens the communication settings
  // (FrameHooks::commSettings).
  void OpenCommSettings() override;
  void OpenFormulaManager() override;
  // The active page's: its pane's command, its actions, its current
  // contract; the self-selected block ("自选板块" unless the chart settings
  // name another) and the user-block map of the tables.
  void ForwardToPane(UINT id) override;
  void StepChart(int step) override;
  // A colour scheme of the list other than the current one is applied, the
  // main window shown again in its colours (the focus back where it was).
  void ChooseColourScheme(int number) override;
  // The font scheme at the font zoom of 1, the colours of the current scheme
  // made again with it.
  void ChooseFontScheme(int number) override;
  // The chart steps' page: the active page view when it holds a named
  // instrument other than "000001" and is in a chart mode (4 or 5) with an
  // active pane; null otherwise.
  CQVView* ChartStepPage();
  void PageAction(const char* name, int value) override;
  StockUserInfo* CurrentContract() override;
  bool InSelfBlock(const StockUserInfo* stock) override;
  void AddToSelfBlock(const StockUserInfo* stock) override;
  void RemoveFromSelfBlock(const StockUserInfo* stock) override;
  void RebuildUserBlockMap() override;
  // 29832-29842: a report of the user's blocks (kind 130, option 0x8300;
  // the block at `index` of "自定义板块" in UsrDefblock.def, code type
  // 0x1401, else every user block, 0x1101) in the market report page 26201,
  // its data asked and the frame laid out again. Nothing without user
  // blocks or without that page.
  void ShowUserBlock(int index);
  // The frame's context menu: the first pop-up of the menu resource of its
  // toolbar id at the cursor, commands to the frame; 1 when shown, 0 when
  // the program has no such menu.
  int ShowContextMenu();
  // A tool dialog by its class name: the range dialog of the common blocks
  // ("CDlgIncluedStock") the frame opens itself, the others through the
  // program's tool dialogs (MarketPageServices::runToolDialog); without them
  // the run log says the dialog is not in the program.
  void ShowTool(const char* name) override;
  // The page's data again after an ex-rights switch.
  void ReloadWithExRights(bool on) override;
  // A combination page in front takes the ex-rights commands for all its
  // cells (the page action "MultiChartExRights").
  bool OnMultiChartPage() override;
  void MultiChartCommand(UINT id) override;
  // The quote connection (FrameHooks); not connected without one.
  bool Connected() override;
  void ConnectServer() override;
  void DisconnectServer() override;
  void ReinitServerLink() override;

  // Shown with -1, the frame takes its show mode from the other page
  // frames; a frame hidden while active passes the activation on.
  void ActivateFrame(int show = -1) override;
  // The right information column of the frame's splitter (the page code
  // hands the splitter over): mode 0 hides, 1 shows, 2 toggles; the state.
  void SetPanelSplitter(CSplitterWnd* splitter) { m_pPanelSplitter = splitter; }
  int ShowRightPanel(int mode);
  int RightPanelState() const { return m_nRightPanelState; }
  // A split page's split-manager record: the splitter it is for, its first
  // pane's mode (0 by ratio, 1 all but the bar, 2 empty) and the bar width
  // it reports. The frame owns the records the page code adds and frees
  // them when its window goes.
  struct SPLIT_MANAGER {
    CSplitterWnd* splitter = nullptr;
    int mode = 0;
    int barWidth = 0;
  };
  CArray<SPLIT_MANAGER*, SPLIT_MANAGER*> m_arSplitManager;
  // The record whose splitter is `splitter`, or null.
  SPLIT_MANAGER* FindSplitManager(CSplitterWnd* splitter) const;
  // The bar width the last record reports; 0 without records.
  int GetSplitBarWidth() const;
  // Flips the page-setting flag and says so.
  void TogglePageSetting();
  bool PageSettingOn() const { return m_bPageSetting; }

  // The frame services: drag data, downloads, service links, help and the
  // external programs.
  virtual LRESULT OnCompileDragData(WPARAM action, LPARAM record);
  // The second stage: the drag handed to the frame's active page view; 1
  // when handled, -1 when refused, else 0.
  virtual LRESULT OnDragDataToView(WPARAM action, LPARAM record);
  // "QEL_ALL_MSG_DATA": runs the thread's messages until the quit message,
  // which it posts again for the thread's own loop, and answers its exit
  // code; 0 without a thread object. The application's run routine is not
  // entered: its end would run the program's shutdown inside this call.
  LRESULT OnAllMsgData(WPARAM, LPARAM);
  // A drag's text in the program's floating data tip, beside the pointer.
  void ShowDragDataTip(const char* text);
  // A dropped instrument that does not belong to the current page opens its
  // chart page; 1 when a page was opened for it.
  int DropStockOnOtherPage(int action, const CodeInfo* code, bool namedRecord);
  // The instrument of the frame's active page view; null without one.
  StockUserInfo* PageViewStock();
  virtual LRESULT OnDownloadMessage(WPARAM code, LPARAM data);
  virtual LRESULT OnDownloadDataMsg(WPARAM code, LPARAM data);
  void OnServiceTreeCommand(UINT id);
  // an item of the information menus: the page its key names
  void OnInfoMenuCommand(UINT id);
  void OnUpdateServiceTree(CCmdUI* cmd);
  // The user's function level of a function (7: the service tree); the
  // program has no source of levels, so every level is 0.
  int UserFunctionLevel(int function) const { return 0; }
  void OnHelpTopics();
  void OnServiceForum();
  void OnContextHelp();
  int RunExternalEntry(const CString& path, const CString& text, const CString& fifth, const CString& number) override;
  // The charts' object commands (ChildFrameObjects.cpp): a formula's
  // indicator commands by name and kind, and the commands without a
  // formula (3089, 3344, 29869 with a number in place of a record).
  int OnTechCommand(int command, const char* formulaName, int formulaKind) override;
  int OnFrameCommand(int command, void* data) override;
  // 26106: the list of the program's file versions, written.
  void OnWriteFileVersions();
  // 200 of the status bar's connection menu: the connections made again.
  void OnReconnectAll() { ConnectServer(); }

  // The command handlers.
  void OnCommandRange(UINT id);
  void OnMenuCommand(UINT id);
  BOOL OnPageCommand(UINT id);
  void OnUpdateMenuCommand(CCmdUI* cmd);
  void OnUpdateCommandRange(CCmdUI* cmd);
  // The market commands 26201-28401 (FrameMarketCommands.h) reach the
  // frame before its page; the index displays 28464-28489 go to the page.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  void OnMarketCommand(UINT id);
  void OnUpdateMarketCommand(CCmdUI* cmd);
  void OnFinanceGraphCommand(UINT id);
  void OnUpdateFinanceGraphCommand(CCmdUI* cmd);
  // The last market command the frame took.
  UINT m_nLastMarketCommand = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
  afx_msg void OnSwallowCommand(UINT) {}
  afx_msg void OnUpdateSwallow(CCmdUI*) {}
  LRESULT OnGetMainFrameMessage(WPARAM wParam, LPARAM lParam) { return OnGetMainFrame(wParam, lParam); }
  LRESULT OnCompileUpdateMessage(WPARAM wParam, LPARAM lParam) { return SendToPanes(wParam, lParam); }
  // The formula library's requests go to the service channel, as the
  // frame's own services do.
  LRESULT OnCompileDataMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnInitDataMessage(WPARAM wParam, LPARAM lParam) { return OnInitData(wParam, lParam); }
  LRESULT OnZeroMessage(WPARAM, LPARAM) { return 0; }
  LRESULT OnCommDataMessage(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }
  LRESULT OnCompileDragDataMessage(WPARAM wParam, LPARAM lParam) { return OnCompileDragData(wParam, lParam); }
  LRESULT OnDownloadQvMessage(WPARAM wParam, LPARAM lParam) { return OnDownloadMessage(wParam, lParam); }
  LRESULT OnDownloadDataMessage(WPARAM wParam, LPARAM lParam) { return OnDownloadDataMsg(wParam, lParam); }
  afx_msg void OnChar(UINT key, UINT repeat, UINT flags);
  // A key the frame itself receives goes to the active page view of the
  // active page frame, activated and focused first; Enter also forgets the
  // code of the latest drag data. The key may close the frame.
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void PostNcDestroy() override;
  // Asks "是否保存该页面？" when the page has a shortcut and a description.
  void AskSavePage();
  bool PassRefreshTimer();
  DECLARE_MESSAGE_MAP()

 protected:
  qshell::FramePage m_PageInfo;
  int m_nPageId = -1;
  int m_nMainMenuId = 0;
  int m_nToolBarId = -1;
  uint32_t m_dwStateFlags = 0;
  CView* m_pClientView = nullptr;
  CView* m_pMainView = nullptr;
  int m_nRefreshCount = 0;
  int m_nLastRefreshRequests = 0;
  bool m_bHoldsRefreshTimer = false;
  std::vector<qshell::ZoomEntry> m_zoom;
  CSplitterWnd* m_pPanelSplitter = nullptr;
  int m_nRightPanelState = 0;
  bool m_bPageSetting = false;
  bool m_bHiddenWhileActive = false;
  LPARAM m_pageCommandArgument = 0;
  bool m_bRoutingKey = false;
  // The contracts of the commands running, the outermost first.
  std::vector<StockUserInfo*> m_commandContracts;
  // What the rebuild under way noted of them.
  std::vector<NotedStock> m_notedContracts;
  // Lives as long as the frame: what runs a command that may close it
  // keeps a weak reference and looks at it once the command has returned.
  std::shared_ptr<const bool> m_liveness = std::make_shared<const bool>(true);
  std::unique_ptr<qshell::FramePageContent> m_pageContent;
};

class CChildFrame : public CQVChildFrame {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame();
  ~CChildFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The view-class table decides the page id, menus and toolbar; a page of
  // id -1 gets its view made here with the right information panel.
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  // The market right, the frame, and the page icon as big and small icon.
  BOOL LoadFrame(UINT resource, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  void ActivateFrame(int show = -1) override;
  // The caption text the page views report for the frame's page.
  CString PageCaptionText() override;
  // The page's main menu (26028 when the record names none) and toolbar
  // (the view class's when the record names none) to the main frame;
  // nothing while the program closes.
  void ApplyFrameMenus(int reserved = 0) override;
  // The main frame's title (the frame's own text, its caption, stays);
  // then, for a frame that adds to the title, the main window's text is
  // recorded in the registry as the program's main window.
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void Serialize(CArchive& archive) override;
  void SerializeFrame(CArchive& archive) override { Serialize(archive); }
  // Creates the frame in the main frame's MDI client under a page record.
  BOOL CreatePageFrame(CMDIFrameWnd* mainFrame, const qshell::FramePage& record);
};

// The last created CChildFrame (cleared when it goes).
CChildFrame* GetLastChildFrame();

namespace qshell {
// Installs the hideable splitters' host: the active page frame's
// split-manager records and bar width.
void InstallSplitHost();
}  // namespace qshell
