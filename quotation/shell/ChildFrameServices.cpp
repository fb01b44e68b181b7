// The child frame's side of the frame services: the registered messages of
// drag data and downloads, the service tree, help and the external
// programs, carried out through the frame's windows.
#include <afxext.h>
#include <afxres.h>
#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "platform/shellapi.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/shell/BlockImport.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/FrameLayout.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/DownloadService.h"
#include "quotation/shell/ProgressWindow.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFillers.h"
#include "quotation/shell/PageViews.h"
#include "platform/idtable.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/config/InfoPaths.h"

namespace qshell {
namespace {

// Null while the program has no main window; the message boxes and shell calls below then simply
// run without an owner.
HWND ProgramMainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// What the services do to the program's windows, from one frame.
class ChildFrameServices : public FrameServiceHost {
 public:
  // The frame is borrowed, not owned. Each host is a local or temporary object built for one
  // command, so it must not be kept after the call that received it.
  explicit ChildFrameServices(CQVChildFrame* frame) : frame_(frame) {}
  HWND MainWindow() override { return ProgramMainWindow(); }
  HWND FrameWindow() override { return frame_->GetSafeHwnd(); }
  int Ask(const CString& text, const CString& caption, UINT type) override {
    return ::MessageBoxA(ProgramMainWindow(), text, caption, type);
  }
  void OpenTarget(const CString& target) override {
    ::ShellExecuteA(ProgramMainWindow(), nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
  }
  LRESULT SendDrag(int action, CompileDragData& record) override {
    // The record goes to the child frame in front, and to this frame only when none is active.
    // SendMessage waits for the receiver, so the caller's record can live on its stack and can be
    // changed by the receiver through the pointer.
    CMDIChildWnd* active = GetActiveChildFrame();
    HWND target = active ? active->GetSafeHwnd() : frame_->GetSafeHwnd();
    return ::SendMessage(target, RegisteredMessage(MessageId::CompileDragData), WPARAM(action),
                         reinterpret_cast<LPARAM>(&record));
  }
  bool Connected() override { return frame_->Connected(); }
  void RequestHelpFile() override {
    if (!frame_->RequestHelpFile()) Log("the help file's request did not go out");
  }
  // the main frame's trading area: a shown area hides, an embedded one shows
  bool TradingAreaVisible() override { return GetTradeArea() && GetTradeArea()->IsTradeAreaVisible(); }
  bool HasEmbeddedTradeWindow() override { return GetTradeArea() && GetTradeArea()->Embedded(); }
  void ToggleTradingArea() override {
    if (CTradeArea* area = GetTradeArea()) area->SetTradeAreaShown(!area->IsTradeAreaVisible());
  }
  void OpenExpressText(const CString& text) override {
    // The request holds only pointers to this local record, and the record points into the
    // caller's string. Both stay valid just until CallOpenExpress returns.
    struct {
      const char* text;
      int kind;
      int value;
    } record = {text.GetString(), 18, 0};
    ExpressRequest request;
    request.Init(0x910);
    request.m_pSecond = &record;  // the request's data: the text and its kind
    CallOpenExpress(0, &request);
  }
  // Code 0 reloads the finance file, 1 goes to LoadChuQuanFile, and 2 and 4 are passed on to
  // ReloadDownloadedData. Any other code, 3 included, does nothing.
  void Reload(int code) override {
    if (code == 0) LoadCurFinanceFile("");
    if (code == 1) LoadChuQuanFile("");
    if (code == 2 || code == 4) ReloadDownloadedData(code);
  }
  void ShowPrompt(const CString& text) override { frame_->ShowStartupPrompt(text); }
  void ProgressChanged() override { ShowDownloadProgress(frame_); }
  // the service item's information, named by its key of ServiceTree.ini
  void SendInfoRequest(const CString& key, const CString&) override {
    // infoSection has to be set before a link is opened, because the key alone does not say where
    // in ServiceTree.ini it lies. Without a current contract the request goes out with a null
    // code.
    StockUserInfo* stock = frame_->CurrentContract();
    if (!SendInfoRequestOf(frame_, stock ? &stock->codeInfo : nullptr, infoSection, key, "ServiceTree.ini"))
      Log("no information request for the service item " + key);
  }
  // The section of ServiceTree.ini the item's key lies in.
  CString infoSection;
  // Posted, not sent, so the handler that is running finishes before the program starts to close.
  void PostExit() override { frame_->PostMessage(WM_COMMAND, ID_APP_EXIT); }
  void StartProgram(const CString& path, const CString& parameter) override {
    // The quotes keep a path with spaces together as the first argument: path C:\My Tools\a.exe
    // with parameter 5 gives "C:\My Tools\a.exe" 5.
    CString line = "\"" + path + "\" " + parameter;
    // CreateProcess takes a writable command line, so the text is copied out of the string; the +
    // 1 takes the terminating null along.
    std::vector<char> buffer(line.GetString(), line.GetString() + line.GetLength() + 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcess(path, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      // Closing the two handles does not end the started program; it only gives up this process's
      // references to it.
      if (process.hThread) CloseHandle(process.hThread);
      if (process.hProcess) CloseHandle(process.hProcess);
    }
  }

 private:
  CQVChildFrame* frame_;
};

// The hosts a link's password may go to: "PasswordLinkHosts" of the
// profile's "system" section, separated by commas.
LinkLogin ProgramLinkLogin(CQVChildFrame* frame) {
  LinkLogin login;
  login.passwordHosts = SplitCommaList(frame->ProfileString("system", "PasswordLinkHosts"));
  return login;
}

// The high bit of GetKeyState says the key is down; the low bit is the toggle state and is masked
// out. The answer belongs to the message being handled, not to the keyboard at this instant.
bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// Builds one information request and sends it through the frame. False means there was no frame or
// no packet could be built; true means only that the packet was handed to SendRequestPacket, not
// that an answer came. The window's id travels in the packet along with a serial number taken anew
// for each request.
bool SendInfoRequestOf(CQVChildFrame* frame, const CodeInfo* code, const CString& section, const CString& key,
                       const char* file) {
  if (!frame) return false;
  int length = 0;
  unsigned char* ask =
      BuildInfoAskData(code, static_cast<uint8_t>(AdvanceRequestSerial(1)), length, InfoAskType::CodeIndex,
                       FeatureInfoFormat, platform::IdOf(frame->GetSafeHwnd()), nullptr, section, key, file);
  if (!ask) return false;
  frame->SendRequestPacket(ask, length, 1, 0);
  // BuildInfoAskData hands over an array that this function owns, so it is released here once the
  // send has returned.
  delete[] ask;
  return true;
}

// Only a null window falls back to the active child frame. A window that is given but is not a
// page frame yields 0, even when a page frame is active.
int StartTradingClientFor(CWnd* window) {
  auto* frame = dynamic_cast<CQVChildFrame*>(window ? window : GetActiveChildFrame());
  if (!frame) return 0;
  ChildFrameServices services(frame);
  return StartTradingClient(services);
}
}  // namespace qshell

using namespace qshell;

LRESULT CQVChildFrame::OnDownloadMessage(WPARAM code, LPARAM data) {
  // WPARAM is unsigned, so a negative code arrives as a huge number and is dropped by this same
  // test.
  if (code > 1000) return 0;
  EnsureDownloadService();
  ChildFrameServices services(this);
  return HandleDownloadMessage(services, code, data, 0);
}

// Unlike OnDownloadMessage this passes the code on without a range test. The service is made sure
// of first, because the handler works with it.
LRESULT CQVChildFrame::OnDownloadDataMsg(WPARAM code, LPARAM data) {
  EnsureDownloadService();
  ChildFrameServices services(this);
  return HandleDownloadDataMessage(services, code, data);
}

// Opens the service item behind a menu command. The item's index is its id less 41122, so 41125
// looks up index 3; 41122 itself is ignored. The lookup also yields the key and section that an
// information request needs later.
void CQVChildFrame::OnServiceTreeCommand(UINT id) {
  if (id == 41122) return;
  CWnd* main = AfxGetMainWnd();
  CMenu* menu = main ? main->GetMenu() : nullptr;
  if (!menu) return;
  CString title;
  menu->GetMenuString(id, title, MF_BYCOMMAND);
  CString key, section;
  const CString link = LookupInfoTree(GetSettingFilePath("ServiceTree.ini"), int(id - 41122), &key, &section, nullptr);
  ChildFrameServices services(this);
  // Must come before OpenServiceLink, which may call back into SendInfoRequest, where the section
  // is read.
  services.infoSection = section;
  if (link.IsEmpty()) {
    services.Ask("无此信息!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CString code;
  // The code stays empty when the frame has no current contract.
  if (StockUserInfo* stock = CurrentContract()) code = reinterpret_cast<const CodeInfo*>(stock)->GetCode();
  OpenServiceLink(services, link, key, title, ProgramLinkLogin(this), code);
}

// Two menus share this handler: ids from FirstInfoTreeCommand upwards are read from the
// information tree, lower ones from the information configuration. An empty value means there is
// nothing to open, and the user is told so.
void CQVChildFrame::OnInfoMenuCommand(UINT id) {
  const CString value = id >= FirstInfoTreeCommand ? InfoTreeItemValue(id) : InfoConfigItemValue(id);
  if (value.IsEmpty()) {
    ChildFrameServices(this).Ask("无此信息!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // an information page opens as an address or a document, never a program
  CString target;
  if (IsOpenableLink(value, &target)) OpenLink(target);
  else Log("refused link: " + value);
}

void CQVChildFrame::ShowDragDataTip(const char* text) {
  if (!text || !*text) return;
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  PopupDataTip(cursor.x, cursor.y, "", text, DTF_PINNED, AfxGetMainWnd(), FALSE);
}

// Sends a request to the formula library with the flags in value 0 and this window's id in value
// 1. Without a title m_pFirst is left as Init set it. The caption is a local object, so it must
// stay declared at this level to outlive the call.
void CQVChildFrame::FormulaRequest(int type, const char* title, uint32_t flags) {
  ExpressRequest request;
  request.Init(static_cast<WORD>(type));
  // the library's pickers read their caption as a text object
  CString caption(title ? title : "");
  if (title) request.m_pFirst = &caption;
  request.m_nValues[0] = static_cast<int>(flags);
  request.m_nValues[1] = static_cast<int>(platform::IdOf(m_hWnd));
  // the selection dialogs run published in the channel's variable, so that
  // their selections report to them
  const int group = type & 0xF00;
  if (group == 0x900 || group == 0xA00) request.m_pSecond = GetCompileDataService()->SelectionDialogSlot();
  CallOpenExpress(0, &request);
}

void CQVChildFrame::OpenSystemSettings(int startPage) { ShowSystemSettings(this, startPage); }

// Does nothing until a commSettings hook is installed.
void CQVChildFrame::OpenCommSettings() {
  if (GetFrameHooks().commSettings) GetFrameHooks().commSettings();
}

namespace {
// The formula library's request that shows its alarm manager.
constexpr WORD AlarmManagerRequest = 0xE00;
}  // namespace

void CQVChildFrame::OpenAlarmManager() {
  // The status window's alarm icon stops blinking.
  CMainFrame* main = dynamic_cast<CMainFrame*>(GetMDIFrame());
  CWnd* status = main ? main->GetStatusWindow() : nullptr;
  if (status && ::IsWindow(status->GetSafeHwnd())) status->SendMessage(RegisteredMessage(MessageId::CompileData), 1, 0);
  ExpressRequest request;
  request.Init(AlarmManagerRequest);
  request.m_nValues[1] = static_cast<int>(platform::IdOf(m_hWnd));
  // The call returns the manager's window as a number. Zero means no window, and then nothing is
  // reported to the compile data service; otherwise the service learns of it in the name of the
  // MDI frame, or of this frame when there is none.
  const intptr_t window = CallOpenExpress(0, &request);
  CWnd* frame = GetMDIFrame();
  if (window)
    GetCompileDataService()->OnCompileData(frame ? frame : this, compiledata::AlarmManagerWindow,
                                           static_cast<LPARAM>(window));
}

void CQVChildFrame::OpenSystemPage(int pageId, bool activate) {
  const DocumentServices& documents = InstalledDocumentServices();
  if (documents.openSystemPage) documents.openSystemPage(pageId, activate, 0);
}

void CQVChildFrame::CommandOnAnalysisPage(UINT id) {
  // the page in front takes the command when it is the analysis page (its
  // view routes it before the frame): here it is another page
  const DocumentServices& documents = InstalledDocumentServices();
  CQVChildFrame* analysis =
      documents.openSystemPage ? documents.openSystemPage(compiledata::ReportAnalysisPage, true, 0) : nullptr;
  // When the page opened is this very frame the command ends here. Sent to the own view it would
  // be routed back to this frame and could arrive in this method again.
  if (!analysis || analysis == this || !::IsWindow(analysis->GetSafeHwnd())) return;
  if (CView* view = analysis->CMDIChildWnd::GetActiveView()) view->SendMessage(WM_COMMAND, id);
}

void CQVChildFrame::TableBlockCommand(UINT id) {
  if (id == ImportBlockCommand) {
    ImportBlockFromText(this, CString(), CString());
    return;
  }
  // Every id other than the import and remove commands exports the block, so a further command
  // routed here needs a case of its own.
  PageAction(id == RemoveRowFromBlockCommand ? "RemoveRowStock" : "ExportBlock", 0);
}

void CQVChildFrame::OnUpdateServiceTree(CCmdUI* cmd) { FillServiceTreeMenu(cmd, UserFunctionLevel(7)); }

void CQVChildFrame::OnHelpTopics() {
  ChildFrameServices services(this);
  OpenHelpTopics(services);
}

void CQVChildFrame::OnServiceForum() {
  ChildFrameServices services(this);
  OpenServiceForum(services);
}

void CQVChildFrame::OnContextHelp() {
  uint64_t& flags = ChartFlags();
  // Each call flips the help bit in the shared chart flags. Only the call that switches it on,
  // with Shift held, goes on to the active view; switching it off ends at the next line.
  flags ^= 0x10000000;
  if (!KeyHeld(VK_SHIFT) || !(flags & 0x10000000)) return;
  CWnd* view = CMDIChildWnd::GetActiveView();
  if (!view) return;
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
}

int CQVChildFrame::RunExternalEntry(const CString& path, const CString& text, const CString&, const CString& number) {
  ChildFrameServices services(this);
  return RunExternalProgram(services, path, text, number);
}

void CQVChildFrame::OnChar(UINT key, UINT, UINT) {
  // This test comes first, so a character that is to be swallowed reaches neither the menu nor the
  // keyboard wizard.
  if (TakeSwallowNextChar()) return;
  const bool alt = KeyHeld(VK_MENU), shift = KeyHeld(VK_SHIFT), ctrl = KeyHeld(VK_CONTROL);
  if (alt) {
    CWnd* main = AfxGetMainWnd();
    CMenu* menu = main ? main->GetMenu() : nullptr;
    // With Alt held the character is offered to the main menu as a mnemonic, since the child frame
    // has no menu of its own to match it against.
    if (menu) SendMessage(WM_MENUCHAR, key, reinterpret_cast<LPARAM>(menu->GetSafeHmenu()));
    return;
  }
  // Shift is tested as a key, not by the letter's case, so a capital typed with Caps Lock still
  // gets as far as CharOpensWizard.
  if (shift || ctrl || !CharOpensWizard(key)) return;
  OpenKeyboardWizardAt(m_hWnd, static_cast<char>(key));
}

// Activates the frame in three steps: choose a show mode from the state of all MDI children, let
// the base class show the window, then repair the activation if the frame was hidden while active
// or is shown again after that.
void CQVChildFrame::ActivateFrame(int show) {
  const bool wasVisible = IsWindowVisible() != FALSE;
  CMDIFrameWnd* main = GetMDIFrame();
  // -1 is MFC's default and leaves the choice to the frame; an explicit show mode is passed
  // through unchanged.
  if (show == -1 && main && main->m_hWndMDIClient) {
    std::vector<MdiChildShape> children;
    // GetWindow walks the children from the top of the Z order down, so the shapes are collected
    // in that order.
    for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      MdiChildShape shape;
      // FromHandlePermanent creates no temporary wrapper. A child without a permanent object gives
      // null, the cast of null stays null, and the child counts as no page frame.
      CWnd* window = CWnd::FromHandlePermanent(child);
      auto* frame = dynamic_cast<CQVChildFrame*>(window);
      shape.pageFrame = frame != nullptr;
      shape.self = child == m_hWnd;
      shape.maximised = ::IsZoomed(child) != FALSE;
      shape.rememberedView = frame && frame->m_pClientView;
      const LONG style = ::GetWindowLong(child, GWL_STYLE);
      shape.maximiseStyle = (style & WS_MAXIMIZE) != 0;
      shape.minimiseStyle = (style & WS_MINIMIZE) != 0;
      children.push_back(shape);
    }
    BOOL activeMaximised = FALSE;
    main->MDIGetActive(&activeMaximised);
    const LONG own = GetStyle();
    show = ChooseShowMode(children, activeMaximised != FALSE, (own & WS_MAXIMIZE) != 0, (own & WS_MINIMIZE) != 0);
  }
  CMDIChildWnd::ActivateFrame(show);
  const bool visible = IsWindowVisible() != FALSE;
  if (!main) return;
  if (wasVisible && !visible && main->MDIGetActive() == this) {
    // the next shown child after this one (the MDI client's own next-child
    // step starts from the active child, which is hidden now)
    HWND next = nullptr;
    // Two passes make the search wrap round: first the children below this one, then from the top
    // down to this one. With A, B, this, C in Z order and C hidden, the first pass finds nothing
    // and the second takes A.
    for (HWND child = ::GetWindow(m_hWnd, GW_HWNDNEXT); child && !next; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::IsWindowVisible(child)) next = child;
    for (HWND child = ::GetWindow(m_hWnd, GW_HWNDFIRST); child && child != m_hWnd && !next;
         child = ::GetWindow(child, GW_HWNDNEXT))
      if (::IsWindowVisible(child)) next = child;
    if (next) main->MDIActivate(CWnd::FromHandle(next));
    // Still active means that no other child could take over. The deactivation is then delivered
    // by hand, and the flag remembers that a matching activation is owed.
    if (main->MDIGetActive() == this) {
      OnMDIActivate(FALSE, nullptr, this);
      m_bHiddenWhileActive = true;
    }
  } else if (!wasVisible && visible && m_bHiddenWhileActive) {
    // Pays back the activation owed since the frame was hidden. Clearing the flag first keeps it
    // to one activation for each hiding.
    m_bHiddenWhileActive = false;
    OnMDIActivate(TRUE, this, nullptr);
  }
}

// Searches the records in order and skips empty slots. The result still belongs to the array, so
// the caller must not delete it; null means the splitter has no record here.
CQVChildFrame::SPLIT_MANAGER* CQVChildFrame::FindSplitManager(CSplitterWnd* splitter) const {
  for (INT_PTR i = 0; i < m_arSplitManager.GetSize(); ++i)
    if (m_arSplitManager[i] && m_arSplitManager[i]->splitter == splitter) return m_arSplitManager[i];
  return nullptr;
}

// The width comes from the last record in the array; it is 0 when the array is empty or that slot
// is null.
int CQVChildFrame::GetSplitBarWidth() const {
  const INT_PTR count = m_arSplitManager.GetSize();
  return count > 0 && m_arSplitManager[count - 1] ? m_arSplitManager[count - 1]->barWidth : 0;
}

namespace qshell {
namespace {
// The hideable splitters ask the active page frame's split-manager records.
class FrameSplitHost : public SplitHost {
 public:
  bool FindSplitMode(CSplitterWnd* splitter, int& mode) override {
    // Only the active frame's records are asked, so a splitter in a background frame is not found.
    // On false the caller's mode is left untouched.
    auto* frame = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame());
    const CQVChildFrame::SPLIT_MANAGER* record = frame ? frame->FindSplitManager(splitter) : nullptr;
    if (!record) return false;
    mode = record->mode;
    return true;
  }
  int SplitBarWidth() override {
    auto* frame = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame());
    return frame ? frame->GetSplitBarWidth() : 0;
  }
};
}  // namespace

void InstallSplitHost() {
  // Static because SetSplitHost receives its address; a local host would be gone when this
  // function returns. Calling this again installs the same object.
  static FrameSplitHost host;
  SetSplitHost(&host);
}
}  // namespace qshell

int CQVChildFrame::ShowRightPanel(int mode) {
  // a frame with the right bar hands the request to it (2 toggles, 1 shows)
  if (CDlgToolBarBase* bar = FindDockBar(this, BarKindRight)) {
    // Mode 2 becomes -1, mode 1 becomes 5 and any other mode 0. The state is then read back from
    // the bar, so it records what the bar really did.
    bar->ShowBar(mode == 2 ? -1 : mode == 1 ? 5 : 0);
    m_nRightPanelState = bar->IsShown() ? 1 : 0;
    return m_nRightPanelState;
  }
  if (!m_pPanelSplitter || !m_pPanelSplitter->GetSafeHwnd()) return m_nRightPanelState;
  CRect client;
  GetClientRect(&client);
  // The panel counts as present only when the second column exists and holds a pane; the layout
  // rule is told this together with the old state and the client width.
  const bool present = m_pPanelSplitter->GetColumnCount() > 1 && m_pPanelSplitter->GetPane(0, 1);
  const PanelLayout layout = RightPanelLayout(mode, m_nRightPanelState, present, client.Width());
  m_nRightPanelState = layout.state;
  // The new state is already stored here, even when the widths need no change.
  if (!layout.relayout) return layout.state;
  if (m_pPanelSplitter->GetColumnCount() > 1) {
    m_pPanelSplitter->SetColumnInfo(0, layout.leftWidth, 0);
    // A hidden panel gets a minimum of 0, as a minimum width would keep the column from closing
    // fully.
    m_pPanelSplitter->SetColumnInfo(1, layout.rightWidth, layout.state ? RightPanelMinimum : 0);
  }
  // SetColumnInfo only stores the widths; the panes move when the layout is recalculated.
  m_pPanelSplitter->RecalcLayout();
  return layout.state;
}

void CQVChildFrame::TogglePageSetting() {
  // PageSettingText is given the state from before the switch, so its argument must not become the
  // new one.
  const bool was = m_bPageSetting;
  m_bPageSetting = !m_bPageSetting;
  ::MessageBoxA(GetSafeHwnd(), PageSettingText(was), "提示", MB_OK | MB_ICONINFORMATION);
}

void CQVChildFrame::FullScreenNotice() {
  CWnd* main = AfxGetMainWnd();
  TimedMessageBox(main ? main->GetSafeHwnd() : nullptr, FullScreenNoticeText, "提示",
                  MB_OK | MB_ICONEXCLAMATION | QelMbShowAgain, 0, 0, FullScreenNoticeName);
}

void CQVChildFrame::ShowFullScreen(bool on) {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (!main || !::IsWindow(main->GetSafeHwnd())) return;
  // Back to the normal size in both directions: entering full screen maximises from there, and
  // leaving it stays at that size.
  main->ShowWindow(SW_SHOWNORMAL);
  if (on) {
    main->ModifyStyleEx(0, 1);
    main->ShowWindow(SW_SHOWMAXIMIZED);
    CControlBar* status = main->GetControlBar(BarKindStatus);
    if (status && ::IsWindow(status->GetSafeHwnd()) && !status->IsWindowVisible())
      main->ShowControlBar(status, TRUE, FALSE);
  }
  // the client area follows the state bit (the frame's WM_NCCALCSIZE)
  main->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // The bars are laid out last, once the frame change above has settled the client area.
  main->RecalcLayout();
}

// Switches one bar and returns whether it is shown now. False can also mean that the main window
// or the bar does not exist, in which case nothing was switched.
bool CQVChildFrame::ToggleBar(UINT command) {
  if (command == 29798) {
    // the marquee of the status window; the profile keeps the choice also
    // when there is no status window
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* status = frame ? dynamic_cast<CQVStatusWnd*>(frame->GetStatusWindow()) : nullptr;
    // Without a marquee window the answer is the opposite of the profile's value: stored as shown
    // gives false.
    const bool show = status && status->Marquee() ? !status->MarqueeShown() : !MarqueeShownInProfile();
    if (status) status->ShowMarquee(show);
    return show;
  }
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (!main) return false;
  if (command == LineStudyBarCommand) return ToggleLineStudyBar(main);
  if (command == ToolBandCommand)
    if (auto* frame = dynamic_cast<CMainFrame*>(main)) {
      // the tool band and the tool column together
      const bool show = !frame->IsMainToolBarShown();
      frame->SetToolBandShown(show);
      return show;
    }
  // Any command not named here ends at the page bar, and so does the tool band's command when the
  // main window is not a CMainFrame.
  const UINT bar = command == 29796 ? BarKindMain : command == 29800 ? BarKindStatus : BarKindPage;
  CControlBar* control = main->GetControlBar(bar);
  if (!control || !::IsWindow(control->GetSafeHwnd())) return false;
  const bool show = !control->IsWindowVisible();
  main->ShowControlBar(control, show ? TRUE : FALSE, FALSE);
  main->RecalcLayout();
  return show;
}

void CQVChildFrame::WriteProfileString(const char* section, const char* key, const CString& value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, value);
}
