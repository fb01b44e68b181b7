#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/StyleTemplates.h"

#include "quotation/shell/CompileData.h"
#include "quotation/shell/FramePanes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "platform/idtable.h"
#include "platform/shellapi.h"
#include "platform/winstr.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/chart/FormulaFiles.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/TableHost.h"
#include "quotation/indicators/FormulaHostData.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/StatusTicker.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/shell/MenuFillers.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/ShellGlobals.h"

namespace qshell {

namespace {
FrameHooks g_hooks;
bool g_firstFrameStarted = false;
bool g_startRequestSent = false;
bool g_firstPageStarted = false;
bool g_forceClose = false;
bool g_menusApplied = false;
int g_zoomSequence = 0;
CChildFrame* g_lastChildFrame = nullptr;

HWND MainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// The other page frames of the MDI client (this one included).
int CountPageFrames(const CWnd* frame) {
  HWND client = ::GetParent(frame->GetSafeHwnd());
  int count = 0;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) ++count;
  return count;
}

// The page frame after `window` among the MDI client's children; null
// after the last one.
CQVChildFrame* NextPageFrame(HWND window) {
  for (HWND next = window ? ::GetWindow(window, GW_HWNDNEXT) : nullptr; next; next = ::GetWindow(next, GW_HWNDNEXT))
    if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(next))) return frame;
  return nullptr;
}

// A function's address as a table entry.
template <class Function>
void* Entry(Function function) {
  void* entry = nullptr;
  static_assert(sizeof function == sizeof entry, "function and object pointers have one size");
  memcpy(&entry, &function, sizeof entry);
  return entry;
}
}  // namespace

int RegisterFormulaObjects() {
  // What the program lends the formula library for its life: the string map
  // its header menus read their linked-analysis texts from, and the variable
  // that holds the name-to-command map of its name lookups.
  static CMapStringToPtr stringMap;
  static CMapStringToPtr commandMap;
  static void* commandMapVariable = &commandMap;
  // The program's own engine asks the store for its data on the main
  // thread, and falls back on the shared data source the charts load.
  static indicators::StoreFormulaHost host;
  indicators::InstallProgramFormulaData(&host, GetPublicData()->GetDataSource(), nullptr);
  // The library's engine makes and frees its blocks with the program's
  // hooks, so blocks pass between the two either way, and reads the
  // program's records with the program's readers.
  static RecordReaders readers = indicators::StoreRecordReaders();
  return GetPublicData()->RegisterSharedObjects({&stringMap, Entry(&formulabridge::HostAllocate),
                                                 Entry(&formulabridge::HostRelease), &commandMapVariable, &readers});
}

void SetFrameHooks(const FrameHooks& hooks) { g_hooks = hooks; }
FrameHooks& GetFrameHooks() { return g_hooks; }

bool FirstFrameStarted() { return g_firstFrameStarted; }
bool StartRequestSent() { return g_startRequestSent; }
bool FirstPageStarted() { return g_firstPageStarted; }
void ResetFirstFrameFlags() {
  g_firstFrameStarted = false;
  g_startRequestSent = false;
  g_firstPageStarted = false;
  g_menusApplied = false;
}

int InitFirstChildFrame(HWND frame) {
  if (g_firstFrameStarted) return 0;
  g_firstFrameStarted = true;
  // The chart library's formula tables, pictures and call-backs, before the
  // start request binds the formula library to them.
  RegisterFormulaObjects();
  // The user's formulas from the program's formula files, made by the
  // program's own engine, before any chart binds its indicators.
  const int formulas = LoadFormulaFiles(GetPublicData()->GetFormulaTable());
  if (formulas > 0 && getenv("QUOTATION_TRACE"))
    printf("Quotation: %d formulas of the formula files entered in the formula table\n", formulas);
  // the index strip's file, whose current group the status bar shows
  LoadStatusIndexSet();
  if (g_hooks.startup) g_hooks.startup(frame);
  return 1;
}

bool OpenFormulary(HWND mainWindow) {
  binders::CApiCompile* formulary = CreateFormulary();
  if (!formulary->Load()) return false;
  formulary->OpenCompile(reinterpret_cast<intptr_t>(mainWindow), 0, 2);
  return true;
}

void ReleaseGlobalObjects() {
  if (binders::CApiCompile* formulary = GetFormulary())
    if (formulary->IsBound()) formulary->CloseCompile(0);
  ReleaseFormulary();
  ReleaseShellGlobals();
  ReleaseLibraryMap();
}

int ApplyColorFontToAll(CQVChildFrame* frame) {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !main->m_hWndMDIClient) {
    if (frame) frame->RedrawAllPanes();
    return 1;
  }
  std::vector<CQVChildFrame*> frames;
  for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* page = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) frames.push_back(page);
  for (CQVChildFrame* page : frames) page->RedrawAllPanes();
  return 1;
}

// the page-data flag is the program's one request switch: what suspends
// the pages' refreshes suspends every quote request too
void SetPageLoading(bool on) { SetRequestsEnabled(on ? 1 : 0); }
bool IsPageLoading() { return GetRequestsEnabled() != 0; }
void SetForceCloseFrames(bool on) { g_forceClose = on; }

void ClampPlacement(WINDOWPLACEMENT& placement, bool smallScreen) {
  const int width = smallScreen ? 800 : 1024, height = smallScreen ? 600 : 768;
  RECT& r = placement.rcNormalPosition;
  if (r.left < 0 || r.left > width) {
    r.left = 0;
    r.right = width - 40;
  }
  if (r.top < 0 || r.top > height) {
    r.top = 0;
    r.bottom = height - 130;
  }
}

bool ReadPlacement(CArchive& archive, WINDOWPLACEMENT& placement) {
  int32_t values[11] = {};
  try {
    for (int32_t& v : values) archive >> v;
  } catch (CException* e) {  // a cut record: the archive's exception is ours to free
    e->Delete();
    return false;
  } catch (...) {
    return false;
  }
  static_assert(sizeof(WINDOWPLACEMENT) == sizeof values, "a placement is eleven 32-bit values");
  memcpy(&placement, values, sizeof values);
  return true;
}

void WritePlacement(CArchive& archive, const WINDOWPLACEMENT& placement) {
  int32_t values[11];
  memcpy(values, &placement, sizeof values);
  for (int32_t v : values) archive << v;
}

SplitterSizes LayoutSplitterSizes(int clientWidth, int clientHeight, int rows) {
  SplitterSizes s;
  s.rowIdeal = rows > 0 ? clientHeight / rows : 0;
  s.firstColumn = clientWidth - 200 < 1 ? 0 : clientWidth - 200;
  return s;
}

const ViewClassRow* FindViewClassRow(const CRuntimeClass* viewClass) {
  static const ViewClassRow rows[] = {
      {QuoteViewClass, -1, 26018, 26031},
      {"CViewReport", 26201, 26019, 26019},
      {"CViewMulti", 29867, 26020, 26020},
      {"CViewMenuPage", 30134, 26021, 26021},
      {"CViewDetail", 26023, 26022, 26023},
      {"CViewReportAnalysis", 26024, 26024, 26024},
      {"CQVGraphicFinanceView", 30649, 26022, 26024},
      {SplitViewClass, 26043, 26043, 26043},
  };
  for (const ViewClassRow& row : rows)
    for (const CRuntimeClass* c = viewClass; c; c = c->m_pBaseClass)
      if (c->m_lpszClassName && strcmp(c->m_lpszClassName, row.className) == 0) return &row;
  return nullptr;
}

bool ShortcutToDisplayRequest(DisplayRequest& request, int number) {
  static const uint16_t first[] = {0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1208, 0, 0x1206};
  static const uint16_t sixties[] = {0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1104, 0x1204};
  static const uint16_t eighties[] = {0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1208, 0, 0x1206};
  auto set = [&](int kind, uint32_t option, uint16_t type) {
    request.kind = kind;
    request.flags = option;
    request.code.type = static_cast<short>(type);
    return true;
  };
  if (number >= 1 && number <= 9 && first[number - 1]) return set(130, 0x8100, first[number - 1]);
  if (number == 31) return set(272, 320, 0x120E);
  if (number == 60) return set(272, 320, 0x1141);
  if (number >= 61 && number <= 68) return set(272, 320, sixties[number - 61]);
  if (number == 69) return set(272, 320, 0x1206);
  if (number >= 71 && number <= 76) return set(80, static_cast<uint32_t>(number + 28443), 28513);
  if (number == 80) return set(272, 330, 0x1141);
  if (number >= 81 && number <= 89 && eighties[number - 81]) return set(272, 330, eighties[number - 81]);
  if ((number >= 8000 && number <= 8699) || (number >= 8900 && number <= 8999)) {
    static const struct {
      int hundred;
      uint16_t type;
    } types[] = {{80, 0x1141}, {81, 0x1101}, {82, 0x1102}, {83, 0x1201},
                 {84, 0x1202}, {85, 0x1103}, {86, 0x1203}, {89, 0x1206}};
    for (const auto& t : types)
      if (t.hundred == number / 100) return set(272, (static_cast<uint32_t>(number % 100) << 24) | 0x14A, t.type);
  }
  return false;
}

}  // namespace qshell

using namespace qshell;

CChildFrame* GetLastChildFrame() { return g_lastChildFrame; }

// ---- CQVChildFrame

IMPLEMENT_DYNCREATE(CQVChildFrame, CMDIChildWnd)

#define REGISTERED(id) RegisteredMessageNumbers[int(MessageId::id)]

BEGIN_MESSAGE_MAP(CQVChildFrame, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_MDIACTIVATE()
ON_REGISTERED_MESSAGE(REGISTERED(GetQelMain), OnGetMainFrameMessage)
ON_REGISTERED_MESSAGE(REGISTERED(CommData), OnCommDataMessage)
ON_REGISTERED_MESSAGE(REGISTERED(CompileUpdateData), OnCompileUpdateMessage)
ON_REGISTERED_MESSAGE(REGISTERED(CompileData), OnCompileDataMessage)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadDataOther), OnZeroMessage)
ON_REGISTERED_MESSAGE(REGISTERED(MenuSelect), OnZeroMessage)
ON_REGISTERED_MESSAGE(REGISTERED(CompileDragData), OnCompileDragDataMessage)
ON_REGISTERED_MESSAGE(REGISTERED(AllMsgData), OnAllMsgData)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadQv), OnDownloadQvMessage)
ON_REGISTERED_MESSAGE(REGISTERED(DownloadData), OnDownloadDataMessage)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_COMMAND(ID_FILE_PRINT_PREVIEW, PrintPreview)
ON_COMMAND(ID_FILE_PRINT, Print)
ON_COMMAND(30448, OnHelpTopics)
ON_COMMAND(30450, OnServiceForum)
ON_COMMAND(57669, OnContextHelp)
ON_COMMAND(26106, OnWriteFileVersions)
ON_COMMAND(qshell::ReconnectAllCommand, OnReconnectAll)
ON_COMMAND_RANGE(41122, 41222, OnServiceTreeCommand)
ON_COMMAND_RANGE(FirstInfoConfigCommand, LastInfoConfigCommand, OnInfoMenuCommand)
ON_COMMAND_RANGE(FirstInfoTreeCommand, LastInfoTreeCommand, OnInfoMenuCommand)
ON_UPDATE_COMMAND_UI_RANGE(41122, 41222, OnUpdateServiceTree)
ON_COMMAND_RANGE(29794, 30294, OnCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(29794, 30294, OnUpdateCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(InfoConfigPlaceholder, InfoConfigPlaceholder, OnUpdateCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(InfoTreePlaceholder, InfoTreePlaceholder, OnUpdateCommandRange)
ON_COMMAND_RANGE(26201, 28401, OnMarketCommand)
ON_UPDATE_COMMAND_UI_RANGE(26201, 28401, OnUpdateMarketCommand)
ON_COMMAND_RANGE(30648, 30654, OnFinanceGraphCommand)
ON_UPDATE_COMMAND_UI_RANGE(30648, 30654, OnUpdateFinanceGraphCommand)
ON_COMMAND_RANGE(28793, 29793, OnMenuCommand)
ON_COMMAND_RANGE(40821, 41121, OnMenuCommand)
ON_COMMAND_RANGE(28752, 28792, OnMenuCommand)
ON_UPDATE_COMMAND_UI_RANGE(28752, 29793, OnUpdateMenuCommand)
ON_UPDATE_COMMAND_UI_RANGE(40500, 41121, OnUpdateMenuCommand)
ON_COMMAND_RANGE(40500, 40820, OnPageCommand)
ON_COMMAND_RANGE(28692, 28712, OnSwallowCommand)
ON_UPDATE_COMMAND_UI_RANGE(28692, 28712, OnUpdateSwallow)
ON_COMMAND_RANGE(32737, 32737, OnSwallowCommand)
ON_COMMAND_RANGE(512, 512, OnSwallowCommand)
END_MESSAGE_MAP()

CQVChildFrame::CQVChildFrame() = default;

CQVChildFrame::~CQVChildFrame() = default;

BOOL CQVChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~WS_SYSMENU;
  return CMDIChildWnd::PreCreateWindow(cs);
}

BOOL CQVChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // the right information panel goes into the frame's bar map before the
  // view; a page opens without it when it cannot be made
  if (TakesRightPanel(context)) CreateDockBar(this, BarKindRight);
  if (!context || !context->m_pNewViewClass) return TRUE;
  m_pClientView = CreateView(context, AFX_IDW_PANE_FIRST);
  return m_pClientView != nullptr;
}

CView* CQVChildFrame::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CView*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  CheckMarketRight(-2);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  if (view->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return view;
}

BOOL CQVChildFrame::LoadFrame(UINT resource, DWORD style, CWnd* parent, CCreateContext* context) {
  CheckMarketRight(-2);
  return CMDIChildWnd::LoadFrame(resource, style, parent, context);
}

int CQVChildFrame::LoadPageInfo(FramePage& record) {
  record.pageId = m_nPageId;
  const PageServices& pages = GetPageServices();
  const CString name = pages.systemPageName ? pages.systemPageName(m_nPageId) : CString();
  if (!name.IsEmpty()) {
    record.name = name;
    FramePage stored;
    if (pages.findRecord && pages.findRecord(name, stored)) {
      stored.pageId = m_nPageId;
      record = stored;
    }
  }
  return 1;
}

int CQVChildFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  RecordActiveChildFrame(this);
  // the page's tab in the main frame's page tab bar, named at activation
  AddPageTab(this);
  // Ctrl+Alt+Shift+Enter in the main frame switches the page setting.
  SetSettingModeToggle([](CMDIChildWnd* child) {
    if (auto* frame = dynamic_cast<CQVChildFrame*>(child)) frame->TogglePageSetting();
  });
  InitFirstChildFrame(m_hWnd);
  if (!g_startRequestSent) {
    const UINT message = RegisteredMessage(MessageId::GetQelMain);
    SendMessage(message, message, 0);
    g_startRequestSent = true;
  }
  return 0;
}

void CQVChildFrame::RunPageCommand(const PageCommandRecord* record, int argument) {
  if (!record || !record->command || !::IsWindow(m_hWnd)) return;
  // the argument is the handlers' while the command runs (a command
  // message's own lParam names a control)
  const LPARAM outer = m_pageCommandArgument;
  m_pageCommandArgument = record->argument ? record->argument : argument;
  const std::weak_ptr<const bool> alive = m_liveness;
  SendMessage(WM_COMMAND, record->command, 0);
  if (!alive.expired()) m_pageCommandArgument = outer;
}

int CQVChildFrame::FirstPageStartUp() {
  if (g_firstPageStarted) return 0;
  g_firstPageStarted = true;
  RecalcLayout();
  if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) main->RecalcLayout();
  if (!g_hooks.connectAll || !g_hooks.connectAll(this)) PostMessage(WM_COMMAND, ConnectCommand);
  return 1;
}

LRESULT CQVChildFrame::OnGetMainFrame(WPARAM wParam, LPARAM lParam) {
  const LRESULT self = reinterpret_cast<LRESULT>(static_cast<CQVBaseMainFrame*>(this));
  const int offset = static_cast<int>(static_cast<int64_t>(wParam) - RegisteredMessage(MessageId::GetQelMain));
  switch (offset) {
    case QelMain::Start: {
      const HWND main = MainWindow();
      if (main) {
        if (g_hooks.openFormulary) g_hooks.openFormulary(main);
        else OpenFormulary(main);
      } else {
        ::MessageBoxA(nullptr, "系统启动不正常,调入主窗口失败!", "", MB_OK);
      }
      if (g_hooks.reloadPages) g_hooks.reloadPages();
      UpdateKeyboardOrder();
      return 1;
    }
    case -1:
    case QelMain::Nothing:
      return self;
    case QelMain::FullRefresh:
    case QelMain::PageRefresh:
      UpdateKeyboardOrder();
      if (g_hooks.refreshRequests) g_hooks.refreshRequests(this, offset == QelMain::FullRefresh);
      return self;
    case QelMain::ReportTable:
      return g_hooks.reportTable ? g_hooks.reportTable(this, lParam) : 0;
    case QelMain::StartupPrompt:
    case QelMain::Reconnect:
    case QelMain::Message:
      // These carried heap records by address: a message is no place for
      // them. The program calls the typed operations instead.
      return offset == QelMain::StartupPrompt ? 0 : self;
    case QelMain::CloseProgress:
      if (g_hooks.progressOpen && g_hooks.progressOpen() && g_hooks.closeProgress) g_hooks.closeProgress();
      return 0;
    case QelMain::ForgetPending:
      if (g_hooks.forgetPending) g_hooks.forgetPending(lParam);
      return 0;
    case QelMain::TrendFile:
      if (!lParam) return 0;
      if (g_hooks.trendFile) g_hooks.trendFile(lParam);
      return self;
    case QelMain::PushRequests:
      if (g_hooks.pushRequests) g_hooks.pushRequests();
      return self;
    case QelMain::KeyboardOrder:
      UpdateKeyboardOrder();
      return self;
    case QelMain::LoginRequest:
      if (g_hooks.loginRequest) g_hooks.loginRequest(this);
      return 0;
    case QelMain::RefreshData:
      RefreshData();
      return self;
    default:
      return self;
  }
}

void CQVChildFrame::SendPacket(const void* packet, int length, int flags, int market) {
  if (!packet || length <= 0) return;
  if (market == 0) market = quotepackets::GetRequestMarketClass(packet, length);
  if (market < 0) return;  // a request of no market goes nowhere
  SendRequestPacket(packet, length, flags, market);
}

void CQVChildFrame::SendRequestPacket(const void* packet, int length, int flags, int market) {
  if (!packet || length <= 0 || !g_hooks.sendRequest) return;
  g_hooks.sendRequest(packet, length, flags, market);
}

bool CQVChildFrame::IsLocalAnswer(const void* notification) {
  return notification && g_hooks.isLocalAnswer && g_hooks.isLocalAnswer(notification);
}

bool CQVChildFrame::RequestHelpFile() {
  if (!g_hooks.sendRequest) return false;
  int length = 0;
  const CString path = GetSystemPath(FolderKind::Setting) + "help.chm";
  std::unique_ptr<unsigned char[]> ask(
      BuildFileDownloadAsk(path, static_cast<uint8_t>(AdvanceRequestSerial(1)), length, false, 0));
  // the quote class: a file request names no instrument
  return ask && length > 0 && g_hooks.sendRequest(ask.get(), length, 0, 1) > 0;
}

LRESULT CQVChildFrame::OnCommData(WPARAM wParam, LPARAM lParam) {
  // the view hands the answer to its pages while its buffer is valid
  CView* view = CMDIChildWnd::GetActiveView();
  if (!view) view = m_pClientView;
  if (view && ::IsWindow(view->GetSafeHwnd())) view->SendMessage(REGISTERED(CommData), wParam, lParam);
  // and to the view of the right panel, which asks for data of its own
  if (CDlgToolBarBase* panel = FindDockBar(this, BarKindRight))
    if (CWnd* right = panel->GetDlgItem(RightViewId); right && ::IsWindow(right->GetSafeHwnd()))
      right->SendMessage(REGISTERED(CommData), wParam, lParam);
  return 0;
}

void CQVChildFrame::ApplyPageInfo(const FramePage& record, bool registerIt) {
  if (registerIt) RegisterOpenPage(this, record.name == TechnicalAnalysisPage ? record.openCode : record.name, this);
  m_PageInfo = record;
}

BOOL CQVChildFrame::CanCloseFrame() const { return g_forceClose || IsClosingFrames() || CountPageFrames(this) > 1; }

void CQVChildFrame::RefreshData() {
  if (!IsPageLoading()) return;
  ++m_nRefreshCount;
  RefreshPageData();
  if (g_hooks.refreshData) g_hooks.refreshData(this);
}

void CQVChildFrame::StartRefreshTimer() {
  m_bHoldsRefreshTimer = ::SetTimer(m_hWnd, reinterpret_cast<UINT_PTR>(this), FrameRefreshMs, nullptr) != 0;
}

namespace {
// The page frames of the running pass in their order when it started: an
// activation during the pass brings a frame to the front, which must not
// make the pass skip or repeat one.
std::vector<HWND> g_refreshPass;
int g_refreshPasses = 0;  // the passes begun

// The frame after `window` in the pass (a frame outside it: the next one
// among the MDI client's children); null after the last.
CQVChildFrame* NextInPass(HWND window) {
  auto at = std::find(g_refreshPass.begin(), g_refreshPass.end(), window);
  if (at == g_refreshPass.end()) return NextPageFrame(window);
  for (++at; at != g_refreshPass.end(); ++at)
    if (auto* frame = ::IsWindow(*at) ? dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(*at)) : nullptr)
      return frame;
  return nullptr;
}
}  // namespace

// Hands the refresh timer to the next page frame; the pass ends after the
// last one (false).
bool CQVChildFrame::PassRefreshTimer() {
  m_bHoldsRefreshTimer = false;
  ::KillTimer(m_hWnd, reinterpret_cast<UINT_PTR>(this));
  CQVChildFrame* next = NextInPass(m_hWnd);
  if (next) next->StartRefreshTimer();
  else g_refreshPass.clear();
  return next != nullptr;
}

bool qshell::StartFrameRefresh(CMDIFrameWnd* mainFrame) {
  HWND client = mainFrame ? mainFrame->m_hWndMDIClient : nullptr;
  std::vector<HWND> frames;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) frames.push_back(child);
  if (frames.empty()) return false;
  // a pass still running goes on as it is
  for (HWND frame : g_refreshPass)
    if (auto* running = ::IsWindow(frame) ? dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(frame)) : nullptr)
      if (running->HoldsRefreshTimer()) return true;
  g_refreshPass = frames;
  ++g_refreshPasses;
  auto* first = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(frames.front()));
  first->StartRefreshTimer();
  return first->HoldsRefreshTimer();
}

int qshell::FrameRefreshPasses() { return g_refreshPasses; }

bool qshell::FrameRefreshRunning() {
  for (HWND frame : g_refreshPass)
    if (auto* running = ::IsWindow(frame) ? dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(frame)) : nullptr)
      if (running->HoldsRefreshTimer()) return true;
  return false;
}

void CQVChildFrame::OnTimer(UINT_PTR id) {
  if (id == reinterpret_cast<UINT_PTR>(this)) {
    // A refresh may close this very frame (its page asks to): then the
    // frame's destruction has handed the timer on and nothing of it is left.
    const HWND window = m_hWnd;
    RefreshData();
    if (!::IsWindow(window) || CWnd::FromHandlePermanent(window) != this) return;
    PassRefreshTimer();
  }
  Default();
}

void CQVChildFrame::RegisterZoomPane(CWnd* pane, bool quoteView) {
  if (!pane || !::IsWindow(pane->GetSafeHwnd())) return;
  HWND parent = ::GetParent(pane->GetSafeHwnd());
  ZoomEntry entry;
  entry.pane = pane->GetSafeHwnd();
  entry.host = parent ? ::GetParent(parent) : nullptr;
  entry.sequence = ++g_zoomSequence;
  entry.state = quoteView ? 0 : -1;
  m_zoom.push_back(entry);
}

int CQVChildFrame::ToggleZoom(HWND pane) {
  for (ZoomEntry& entry : m_zoom) {
    if (entry.pane != pane || entry.state < 0) continue;
    if (entry.state == 0) ZoomPane(&entry);
    else UnzoomAll();
    return 1;
  }
  return 0;
}

void CQVChildFrame::UnzoomAll() {
  for (ZoomEntry& entry : m_zoom) {
    if (entry.state < 0) continue;
    entry.state = 0;
    if (entry.host) ::ShowWindow(entry.host, SW_SHOW);
  }
}

void CQVChildFrame::AskSavePage() {
  if (m_PageInfo.shortcut.IsEmpty() || m_PageInfo.description.IsEmpty()) return;
  if (::MessageBoxA(m_hWnd, "是否保存该页面？", "保存", MB_YESNO) == IDYES) SavePage(this);
}

void CQVChildFrame::OnClose() {
  try {
    if (!g_frameClosing && !CanCloseFrame()) return;  // the last page stays
    UnregisterOpenPage(m_PageInfo.name);
    AskSavePage();
    // the page tab bar destroys the page with its tab
    if (!ClosePageTab(this)) MDIDestroy();
  } catch (...) {
  }
}

void CQVChildFrame::OnDestroy() {
  ForgetPageTab(this);
  for (INT_PTR i = 0; i < m_arSplitManager.GetSize(); ++i) delete m_arSplitManager[i];
  m_arSplitManager.RemoveAll();
  if (!g_frameClosing) {
    UnregisterOpenPage(m_PageInfo.name);
    UnregisterFramePage(this);
    // the page frame that stays active installs its menus again
    CMDIFrameWnd* main = GetMDIFrame();
    auto* active = main ? dynamic_cast<CQVChildFrame*>(main->MDIGetActive()) : nullptr;
    if (active && active != this) active->ApplyFrameMenus(0);
  }
  m_zoom.clear();
  // the frame's id in the formula requests names nothing once it has gone
  platform::ReleaseId(m_hWnd);
  // A frame that goes while it holds the refresh timer hands it on, so the
  // pass goes on over the frames after it.
  if (m_bHoldsRefreshTimer) PassRefreshTimer();
  CMDIChildWnd::OnDestroy();
}

void CQVChildFrame::SetPageContent(std::unique_ptr<qshell::FramePageContent> content) {
  m_pageContent = std::move(content);
  if (m_pageContent && m_hWnd) RecalcLayout();
}

void CQVChildFrame::RecalcLayout(BOOL notify) {
  CMDIChildWnd::RecalcLayout(notify);
  if (!m_pageContent || !m_hWnd) return;
  CWnd* view = GetDlgItem(AFX_IDW_PANE_FIRST);
  if (!view) return;
  CRect area;
  view->GetWindowRect(&area);
  ScreenToClient(&area);
  m_pageContent->LayoutIn(area);
}

LRESULT CQVChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pageContent) {
    LRESULT result = 0;
    if (m_pageContent->OnFrameMessage(message, wParam, lParam, &result)) return result;
    // the content goes before the windows it made
    if (message == WM_DESTROY) m_pageContent.reset();
  }
  if (message != WM_SETTEXT) return CMDIChildWnd::WindowProc(message, wParam, lParam);
  // however the caption is set, the page tab follows it (a page whose tab
  // was made before it had a caption keeps no provisional text)
  const LRESULT result = CMDIChildWnd::WindowProc(message, wParam, lParam);
  NamePageTab(this);
  return result;
}

void CQVChildFrame::PostNcDestroy() {
  UnregisterFramePage(this);
  if (GetActiveChildFrame() == this) RecordActiveChildFrame(nullptr);
  CMDIChildWnd::PostNcDestroy();
}

void CQVChildFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) {
  CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
  if (activate) RecordActiveChildFrame(this);
  // the first activation in the program installs the page's menus
  if (activate && !g_menusApplied) {
    g_menusApplied = true;
    ApplyFrameMenus(0);
  }
  if (activate) UpdatePageCaption(CString());
  // its page tab becomes current and shows the caption
  if (activate) ShowPageTab(this);
  // the page's own window tab, while the frame lives
  if (activate && !g_frameClosing) AddPageWindowTab(this);
  // the pane that was current takes the activation again
  if (activate && !g_frameClosing) ActivateCurrentPane();
}

void CQVChildFrame::UpdatePageCaption(const CString& given, bool keep) {
  // a technical-analysis page is filed under the instrument it shows now,
  // not the one it was opened with: a request for the instrument it paged
  // to finds it
  if (m_PageInfo.name == TechnicalAnalysisPage)
    if (StockUserInfo* shown = PageViewStock()) {
      const CString code = shown->GetCode();
      if (!code.IsEmpty() && FindOpenPage(code) != this) {
        UnregisterFramePage(this);
        RegisterOpenPage(this, code, this);
      }
    }
  // the caption follows what the page shows now: built anew at every call
  const CString text = given.IsEmpty() && !keep ? PageCaptionText() : given;
  const CString& name = m_PageInfo.name;
  CString caption = name;
  if (name.IsEmpty()) caption = text;
  else if (m_PageInfo.pageId != qshell::SplitPageId && !text.IsEmpty())
    caption.Format("%s-%s", static_cast<const char*>(name), static_cast<const char*>(text));
  if (caption.IsEmpty()) return;
  CString current;
  GetWindowText(current);
  if (caption != current) SetWindowText(caption);
  // the page's tabs, named now (the page tab shows the page's instrument)
  NamePageTab(this);
  if (::IsWindow(m_hWnd) && GetMDIFrame() && GetMDIFrame()->MDIGetActive() == this) ShowPageTab(this);
  if (caption == current) return;
  if (!g_frameClosing) AddPageWindowTab(this);
  // the main frame shows the caption of a maximised page in its own
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
}

CString CQVChildFrame::PageTabText() {
  // a technical-analysis page by its instrument's code: the page tabs are
  // narrow, and the page name is every such page's
  if (m_PageInfo.name == qshell::TechnicalAnalysisPage) return PageShownCode(this);
  // a caption the page's text named is the tab's; else the page name
  CString caption;
  GetWindowText(caption);
  if (!caption.IsEmpty() && caption != m_PageInfo.name) return caption;
  return m_PageInfo.name.IsEmpty() ? caption : m_PageInfo.name;
}

void CQVChildFrame::ShowStartupPrompt(const CString& text) {
  if (!text.IsEmpty() && g_hooks.startupPrompt) g_hooks.startupPrompt(text);
}

void CQVChildFrame::ShowFrameMessage(const CString& text) { ::MessageBoxA(MainWindow(), text, "", MB_ICONEXCLAMATION); }

void CQVChildFrame::ReconnectConnection(const CString& name, int port, uint32_t connection) {
  if (connection && g_hooks.reconnect) g_hooks.reconnect(name.Left(128), port, connection);
}

void CQVChildFrame::SendKindReport(int commandId) {
  if (commandId > 0) SendMessage(WM_COMMAND, static_cast<WPARAM>(commandId));
}

void CQVChildFrame::ForwardToPage(UINT id) {
  if (CView* view = CMDIChildWnd::GetActiveView()) view->SendMessage(WM_COMMAND, id);
}

int CQVChildFrame::CompileDataService(int code, int argument) {
  CWnd* frame = GetMDIFrame();
  return static_cast<int>(GetCompileDataService()->OnCompileData(frame ? frame : this, static_cast<WPARAM>(code),
                                                                 static_cast<LPARAM>(argument)));
}

LRESULT CQVChildFrame::OnCompileDataMessage(WPARAM wParam, LPARAM lParam) {
  CWnd* frame = GetMDIFrame();
  return GetCompileDataService()->OnCompileData(frame ? frame : this, wParam, lParam);
}

void CQVChildFrame::SendKeyToPage(UINT key, LPARAM lParam) {
  if (CView* view = CMDIChildWnd::GetActiveView()) view->SendMessage(WM_KEYDOWN, key, lParam);
}

void CQVChildFrame::OpenLink(const CString& address) {
  CString target;
  if (IsOpenableLink(address, &target)) ::ShellExecuteA(MainWindow(), nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
}

CString CQVChildFrame::ProfileString(const char* section, const char* key) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(section, key, "") : CString();
}

bool CQVChildFrame::AskYesNo(const CString& text, const CString& caption) {
  return ::MessageBoxA(MainWindow(), text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CQVChildFrame::Message(const CString& text, const CString& caption) {
  ::MessageBoxA(MainWindow(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

CString CQVChildFrame::DataFolder() { return GetSystemPath(FolderKind::InitDat); }

bool CQVChildFrame::DeleteDataFolder(const CString& path) { return DeleteDirectory(path); }

void CQVChildFrame::OpenUserPage(const CString& name) { OpenPageDialog(name, true); }

void CQVChildFrame::ActivatePageFrame(void* frame) {
  auto* page = static_cast<CQVChildFrame*>(frame);
  if (!page || !::IsWindow(page->GetSafeHwnd())) return;
  page->MDIActivate();
  page->RefreshData();
}

void CQVChildFrame::CloseMainWindow() {
  if (HWND main = MainWindow()) ::PostMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CQVChildFrame::OnCommandRange(UINT id) { DispatchFrameCommand(*this, id); }

void CQVChildFrame::OnMenuCommand(UINT id) {
  if (id >= FirstHKIndexCommand && id <= LastHKIndexCommand) {
    // the chosen Hong Kong index goes to the frame as a dragged code
    StockUserInfo* index = HKIndexOfCommand(id);
    if (!index) return;
    CompileDragData record;
    SetDragRecordCode(record, index->codeInfo);
    SendMessage(RegisteredMessage(MessageId::CompileDragData), DragAction::ShowCode, reinterpret_cast<LPARAM>(&record));
    return;
  }
  DispatchMenuCommand(*this, id);
}

namespace {
// The unit menu's commands (close the unit's page, link settings, the
// locks) and its contents, which the split view the user works in takes.
constexpr UINT FirstUnitCommand = 40508, LastUnitCommand = 40512;
constexpr UINT FirstUnitContent = 40531, LastUnitContent = 40611;
}  // namespace

BOOL CQVChildFrame::OnPageCommand(UINT id) {
  if ((id >= FirstUnitCommand && id <= LastUnitCommand) || (id >= FirstUnitContent && id <= LastUnitContent)) {
    PassToSplitView(id);
    return TRUE;
  }
  switch (id) {
    case PageNewCommand:
      NewPage();
      return TRUE;
    case PageSaveCommand:
      SavePage(this);
      return TRUE;
    case PageSaveAsCommand:
      SavePageAs();
      return TRUE;
    case PageOpenCommand:
      OpenPageDialog("", true);
      return TRUE;
    case PageCloseCommand:
      CloseActivePage();
      return TRUE;
    default:
      if (id >= FirstStyleCommand && id <= LastStyleCommand && SwitchPageStyle(id)) OpenStylePage();
      return TRUE;
  }
}

bool CQVChildFrame::ChangeFontZoom(int step) {
  CPublicData* data = GetPublicData();
  if (!StepFontZoom(data->fontZoom, step)) return false;
  data->SaveFontZoom();
  HWND focus = ::GetFocus();
  // the fonts of the current schemes are made again at the new zoom
  ApplyStyleTemplates(nullptr, nullptr, ColourTemplates | FontTemplates);
  RedrawAllPanes();
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  return true;
}

int CQVChildFrame::TrackTextPopup(const std::vector<CString>& items) {
  CMenu popup;
  if (!popup.CreatePopupMenu()) return 0;
  for (size_t i = 0; i < items.size(); ++i) popup.AppendMenu(MF_STRING, UINT(i + 1), items[i]);
  if (getenv("QUOTATION_TRACE")) {
    std::string shown;
    for (const CString& item : items) shown += (shown.empty() ? "" : " | ") + platform::GbkToUtf8(item.GetString());
    printf("Quotation: the page frame's pop-up lists %s\n", shown.empty() ? "nothing" : shown.c_str());
    fflush(stdout);
  }
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  return int(popup.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, this));
}

void CQVChildFrame::OpenFormulaManager() {
  binders::CApiCompile* formulary = GetFormulary();
  if (!formulary || !formulary->IsBound()) return;
  formulary->OpenCompile(reinterpret_cast<intptr_t>(m_hWnd), 0, 0);
  if (CWnd* main = AfxGetMainWnd()) main->SetFocus();
}

int CQVChildFrame::MakeViewRequests(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) {
  if (!g_hooks.collectRequests) return CollectPageRequests(stocks, serial, requests, lengths);
  g_hooks.collectRequests(this, stocks, serial, requests, lengths);
  return stocks ? static_cast<int>(stocks->size()) : 0;
}

int CQVChildFrame::GetPushStocks(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) {
  const int own = MakeViewRequests(stocks, serial, requests, lengths);
  if (!stocks) return own;
  for (const CodeInfo& code : GetPushSubscription().Collect()) {
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    const bool held = std::any_of(stocks->begin(), stocks->end(),
                                  [&](StockUserInfo* listed) { return listed && IsSameCode(listed->codeInfo, code); });
    if (stock && !held) stocks->push_back(stock);
  }
  return static_cast<int>(stocks->size());
}

int CQVChildFrame::MakeViewRequestsEx(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) {
  HWND client = ::GetParent(m_hWnd);
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child)))
      frame->MakeViewRequests(stocks, serial, requests, lengths);
  return stocks ? static_cast<int>(stocks->size()) : 0;
}

int CQVChildFrame::OpenPageByCommand(UINT command, StockUserInfo* contract, CompileDragData* drag) {
  if (command == 0) {
    const DocumentServices& documents = InstalledDocumentServices();
    CQVChildFrame* menu = documents.openSystemPage ? documents.openSystemPage(30134, true, 0) : nullptr;
    return menu && menu->CMDIChildWnd::GetActiveView() ? 1 : 0;
  }
  CView* view = CMDIChildWnd::GetActiveView();
  if (!view) return 0;
  if (command >= 26201 && command <= 28401) {
    SendMessage(WM_COMMAND, command);
    return 1;
  }
  // the multi-contract displays take the contract as the page's command
  if (command != 29867 && command != 29868)
    if (CQVView* page = GetActiveQuoteView())
      if (DisplayRequest* request = page->GetDisplayRequest()) {
        // the page's request shows the dragged instrument, else the first
        // major index the stock manager knows
        if (drag) {
          request->code = DragRecordCode(*drag);
          drag->Clear();
        } else {
          for (const char* index : {"000001", "0001", "1A0001"})
            if (StockUserInfo* known = FindStockAnyMarket(index, 0, FindFlag::Code)) {
              request->code = known->codeInfo;
              break;
            }
        }
      }
  // the page's own switches take no contract
  if (command == 30035 || command == 30023 || command == 30024) contract = nullptr;
  m_commandContracts.push_back(contract);
  const std::weak_ptr<const bool> alive = m_liveness;
  view->SendMessage(WM_COMMAND, command);
  // a command that closed the page's frame took its stack with it
  if (alive.expired()) return 1;
  m_commandContracts.pop_back();
  return 1;
}

void CQVChildFrame::NoteListedStocks(const ListedStocks& listed) {
  m_notedContracts.clear();
  NoteListedEntries(m_commandContracts, listed, m_notedContracts);
}

void CQVChildFrame::RefindListedStocks() {
  std::vector<NotedStock> noted;
  noted.swap(m_notedContracts);
  // A command keeps its place in the stack while those inside it begin and
  // end; a place that holds another contract now is left alone.
  for (const NotedStock& entry : noted) RefindNotedEntry(entry);
}

void CQVChildFrame::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_RETURN) CopyDragData(nullptr);
  auto* frame = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame());
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) frame = this;
  CView* view = frame->CMDIChildWnd::GetActiveView();
  if (!view) {
    // the frame's first view becomes its active one
    for (HWND child = ::GetWindow(frame->m_hWnd, GW_CHILD); child && !view; child = ::GetWindow(child, GW_HWNDNEXT))
      view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(child));
    if (view) frame->CMDIChildWnd::SetActiveView(view, FALSE);
  }
  // a view that hands the key back to its frame ends here
  if (!view || !::IsWindow(view->GetSafeHwnd()) || m_bRoutingKey) return;
  m_bRoutingKey = true;
  const std::weak_ptr<const bool> alive = m_liveness;
  if (::GetFocus() != view->GetSafeHwnd()) view->SetFocus();
  view->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
  // a key may close the page and its frame with it
  if (!alive.expired()) m_bRoutingKey = false;
}

int CQVChildFrame::DropStockOnOtherPage(int action, const CodeInfo* code, bool namedRecord) {
  StockUserInfo* stock =
      StockForOtherPage(action, code, namedRecord, GetPublicData()->IsPageStyle(1) != 0, PageViewStock());
  if (!stock) return 0;
  auto* frame = dynamic_cast<CQVChildFrame*>(CQVGridTable::OpenContractChart(stock, nullptr, nullptr, 0));
  if (!frame) return 0;
  // the opened page's view takes the instrument, or the frame refreshes
  TableHost& host = GetTableHost();
  if (CWnd* view = host.GetActivePageView(frame)) {
    const CArray<StockUserInfo*, StockUserInfo*> none;
    host.ShowStock(view, stock, none, 1);
  } else {
    frame->RefreshData();
  }
  return 1;
}

bool CQVChildFrame::TrackMenuResource(UINT resource, bool keep180, UINT fillCommand) {
  CMenu popup;
  if (!LoadPopupResource(popup, resource, keep180)) return false;
  if (fillCommand && g_hooks.fillPanePopup) g_hooks.fillPanePopup(this, fillCommand, &popup);
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
  return true;
}

bool CQVChildFrame::ApplyIndicator(const CString& name, int type) {
  CExpression* formula = GetPublicData()->GetExpression(name, type);
  if (!formula) return false;
  // a page without panes (a report table) has its current instrument's
  // technical analysis shown first, and the formula goes to that page
  if (auto* front = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame()))
    if (CQVView* page = front->GetActiveCutPage(); page && !page->activePane)
      if (StockUserInfo* stock = page->GetCurrentStock(); stock && dynamic_cast<CWnd*>(page))
        GetTableHost().OpenTechAnalysis(dynamic_cast<CWnd*>(page), stock);
  CMDIChildWnd* active = GetActiveChildFrame();
  HWND target = active ? active->GetSafeHwnd() : m_hWnd;
  ::SendMessage(target, RegisteredMessage(MessageId::CompileDragData), 4098, reinterpret_cast<LPARAM>(formula));
  return true;
}

void CQVChildFrame::OnUpdateMenuCommand(CCmdUI* cmd) {
  if (!cmd) return;
  if (cmd->m_nID == FirstExternalProgramItem && cmd->m_pMenu && !cmd->m_pSubMenu) {
    FillExternalProgramMenu(cmd, [this](const char* key) { return ProfileString(ExternalProgramSection, key); });
    return;
  }
  if (cmd->m_nID == PageSaveCommand) {
    const PageServices& pages = GetPageServices();
    cmd->Enable(!(pages.isSystemPage && pages.isSystemPage(m_PageInfo.name)));
    return;
  }
  if (cmd->m_nID >= 40510 && cmd->m_nID <= 40512) {
    // the locks of the analysis unit the user works in: the unit, its
    // width, its height
    static const uint32_t locks[] = {2048, 8192, 0x4000};
    auto* unit = dynamic_cast<CQVView*>(GetActiveSplitView());
    cmd->SetCheck(unit && unit->TestViewStyle(locks[cmd->m_nID - 40510]) ? 1 : 0);
    return;
  }
  if (cmd->m_nID >= 28768 && cmd->m_nID <= 28772) {
    // a market report without a market of its class is disabled
    static const uint16_t classes[] = {StockMarket, HongKongMarket, FuturesMarket, ForeignMarket, ForexMarket};
    cmd->Enable(!MarketsOfClass(classes[cmd->m_nID - 28768]).empty());
    return;
  }
  if (cmd->m_nID == 28773 || cmd->m_nID == 28774) {
    cmd->Enable(!FontZoomAtLimit(GetPublicData()->fontZoom, cmd->m_nID == 28773 ? -1 : 1));
    return;
  }
  if (cmd->m_nID >= ColourSchemePlaceholder && cmd->m_nID <= LastColourSchemeItem) {
    FillColourSchemeItems(cmd);
    return;
  }
  if (cmd->m_nID == FontSchemePlaceholder || (cmd->m_nID >= FirstFontSchemeItem && cmd->m_nID <= LastFontSchemeItem)) {
    FillFontSchemeItems(cmd);
    return;
  }
  if (cmd->m_nID >= 28782 && cmd->m_nID <= 28789) {
    // enabled with an instrument on a chart (the command asks more)
    CQVView* page = GetActiveQuoteView();
    cmd->Enable(page && page->GetCurrentStock() && (page->IsPageType(4) || page->IsPageType(5)));
    return;
  }
  if (cmd->m_nID >= FirstKindsPopupPlaceholder && cmd->m_nID <= LastKindsPopupPlaceholder) {
    FillKindsPopup(cmd);
    return;
  }
  if (cmd->m_nID == HKIndexPlaceholder || cmd->m_nID == FirstHKIndexCommand) {
    FillHKIndexMenu(cmd);
    return;
  }
  if (cmd->m_nID == StylePlaceholder && cmd->m_pMenu && !cmd->m_pSubMenu) FillStyleMenu(cmd->m_pMenu);
  if (cmd->m_nID == WindowListPlaceholder || cmd->m_nID == FirstWindowCommand) FillWindowListMenu(cmd);
  if (cmd->m_nID == UserPagePlaceholder) {
    const PageServices& pages = GetPageServices();
    FillUserPageMenu(cmd, pages.pageNames ? pages.pageNames() : std::vector<CString>());
  }
}

void CQVChildFrame::OnUpdateCommandRange(CCmdUI* cmd) {
  UpdateFrameCommand(this, cmd);  // the command states (CommandStates.h)
  if (cmd && cmd->m_nID == FuturesKindPlaceholder) FillFuturesKindMenu(cmd);
  if (cmd && cmd->m_nID == MarketClassPlaceholder) FillMarketClassMenu(cmd);
  if (cmd && cmd->m_nID == BlockMenuPlaceholder) {
    // the block the active page's request names
    CQVView* page = GetActiveCutPage();
    const DisplayRequest* request = page ? page->GetDisplayRequest() : nullptr;
    FillBlockMenu(cmd, request ? CString(request->name, int(strnlen(request->name, sizeof request->name))) : CString());
  }
  if (cmd && (cmd->m_nID == AShareRankingPlaceholder || cmd->m_nID == HongKongRankingPlaceholder)) FillRankingMenu(cmd);
  if (cmd && (cmd->m_nID == InfoConfigPlaceholder || cmd->m_nID == InfoTreePlaceholder)) {
    // the placeholder itself is no command: grayed while it stands, and
    // settled before the build, so that the state the update would give it
    // for want of a handler never lands on the item built in its place
    if (cmd->m_pMenu && !cmd->m_pSubMenu) cmd->Enable(FALSE);
    if (cmd->m_nID == InfoConfigPlaceholder) BuildInfoConfigMenu(cmd);
    else BuildInfoTreeMenu(cmd);
  }
}

BOOL CQVChildFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // a command that asks first is taken here when the user declines
  if (code == CN_COMMAND && !handlerInfo && !ConfirmFrameCommand(id, this)) return TRUE;
  // without the page views' services the view is asked first, as usual
  if (!GetMarketPageServices().hasPage) return CMDIChildWnd::OnCmdMsg(id, code, extra, handlerInfo);
  if (code == CN_COMMAND && !handlerInfo && id >= FirstIndexDisplayCommand && id <= LastIndexDisplayCommand) {
    OnFrameIndexDisplay(this, id);
    return TRUE;
  }
  if (code == CN_COMMAND && !handlerInfo && id >= FirstFrameMarketCommand && id <= LastFrameMarketCommand)
    return OnFrameMarketCommand(this, id);
  return CMDIChildWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CQVChildFrame::OnMarketCommand(UINT id) {
  // a kind report is the one its market class opens next
  RememberKindReport(static_cast<int>(id));
  OnFrameMarketCommand(this, id);
}
void CQVChildFrame::OnUpdateMarketCommand(CCmdUI* cmd) { UpdateFrameMarketCommand(this, cmd); }
void CQVChildFrame::OnFinanceGraphCommand(UINT id) { OnFrameFinanceGraph(this, id); }
void CQVChildFrame::OnUpdateFinanceGraphCommand(CCmdUI* cmd) { UpdateFrameFinanceGraph(this, cmd); }

// ---- CChildFrame

IMPLEMENT_DYNCREATE(CChildFrame, CQVChildFrame)

CChildFrame::CChildFrame() { g_lastChildFrame = this; }

CChildFrame::~CChildFrame() {
  if (g_lastChildFrame == this) g_lastChildFrame = nullptr;
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (TestWindowMode(FramedWindowMode)) {
    if (TestWindowMode(0x10)) cs.style &= ~(WS_BORDER | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    cs.style &= ~WS_SYSMENU;
    return CQVChildFrame::PreCreateWindow(cs);
  }
  cs.style &= ~(WS_THICKFRAME | WS_BORDER);
  if (!CQVChildFrame::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

void CChildFrame::ActivateFrame(int show) {
  CQVChildFrame::ActivateFrame(TestWindowMode(FramedWindowMode) ? show : SW_SHOWMAXIMIZED);
  FramePage copy = m_PageInfo;
  ApplyPageInfo(copy, true);
}

void CChildFrame::ApplyFrameMenus(int) {
  if (g_frameClosing) return;
  auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame());
  if (!main) main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (!main) return;
  main->SetMainMenu(m_PageInfo.mainMenuId ? UINT(m_PageInfo.mainMenuId) : UINT(DefaultMainMenu));
  main->SetPageToolBar(m_PageInfo.toolBarId ? UINT(m_PageInfo.toolBarId) : UINT(m_nToolBarId), 0);
}

CString CChildFrame::PageCaptionText() {
  const PageViewServices& views = InstalledPageViews();
  return views.captionText ? views.captionText(this) : CString();
}

void CChildFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  // the main frame's title; the frame's own text is the caption of its
  // page, which the document's title does not replace (a frame of no page
  // name yet shows its document's title)
  CMDIFrameWnd* main = GetMDIFrame();
  if (m_PageInfo.name.IsEmpty()) CQVChildFrame::OnUpdateFrameTitle(addToTitle);
  else if (main) main->OnUpdateFrameTitle(addToTitle);
  if (!(GetStyle() & FWS_ADDTOTITLE) || !addToTitle) return;
  CDocument* document = GetActiveDocument();
  CString text = document ? document->GetTitle() : GetTitle();
  if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
  if (!text.IsEmpty() && main) main->GetWindowText(text);
  RecordMainWindowInRegistry(text);
}

void CChildFrame::Serialize(CArchive& archive) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (archive.IsStoring()) {
    GetWindowPlacement(&placement);
    WritePlacement(archive, placement);
    return;
  }
  if (!ReadPlacement(archive, placement)) return;
  ClampPlacement(placement, IsSmallScreen());
  if (m_hWnd) SetWindowPlacement(&placement);
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  if (!context || !context->m_pNewViewClass) return CQVChildFrame::OnCreateClient(cs, context);
  const ViewClassRow* row = FindViewClassRow(context->m_pNewViewClass);
  if (row) {
    m_nPageId = row->pageId;
    m_nMainMenuId = row->mainMenuId;
    m_nToolBarId = row->toolBarId;
  } else {
    m_nPageId = -1;
  }
  // A frame of a known page kind takes its record (the chart page
  // template's pages are technical-analysis pages, "技术分析"); the page
  // of another template gets its record when it opens.
  const bool chartPage = (row && row->pageId == -1) || (!row && TakesRightPanel(context));
  if (row || chartPage) LoadPageInfo(m_PageInfo);
  else m_PageInfo.pageId = m_nPageId;
  if (m_nPageId != -1) return CQVChildFrame::OnCreateClient(cs, context);
  // a quote view, or a view class of no row: the frame makes the view
  m_pMainView = CreateView(context, AFX_IDW_PANE_FIRST);
  if (!m_pMainView) return FALSE;
  // the quote view carries the right panel; a class of no row when the
  // page views say so
  if (!FindDockBar(this, BarKindRight) && chartPage) CreateDockBar(this, BarKindRight);
  return TRUE;
}

BOOL CChildFrame::LoadFrame(UINT resource, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!CQVChildFrame::LoadFrame(resource, style, parent, context)) return FALSE;
  if (CWinApp* app = AfxGetApp())
    if (HICON icon = app->LoadIcon(PageFrameIcon)) {
      SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(icon));
      SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(icon));
    }
  return TRUE;
}

BOOL CChildFrame::CreatePageFrame(CMDIFrameWnd* mainFrame, const FramePage& record) {
  m_PageInfo = record;
  m_nPageId = record.pageId;
  if (!CMDIChildWnd::Create(nullptr, record.name, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, rectDefault, mainFrame))
    return FALSE;
  ApplyPageInfo(record, true);
  MDIMaximize();
  return TRUE;
}
