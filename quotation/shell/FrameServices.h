#pragma once
// The child frame's services to the pages and the libraries: where a
// dragged code goes (the current page or another one), the object commands
// of the charts, the period and keyboard-wizard keys, the downloads with
// their shared progress state and worker, the service links of
// ServiceTree.ini and InfoTree.ini, the out-data plug-ins and the start of
// the trading client. The decisions live here; what they do to windows,
// dialogs and libraries goes through a FrameServiceHost, which the child
// frame implements and tests record. Main thread only, except the download
// worker, which runs on its own thread and reads only its own copy.
#include <afxwin.h>
#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

class COutDataDll;
class CQVChildFrame;
class StockUserInfo;
struct CompileDragData;
struct CompileDragItem;
struct ExpressRequest;

namespace qshell {

// ---- the actions of "Compile Drag Data"
namespace DragAction {
constexpr int ShowCode = 4096;
constexpr int ToPanes = 4098;
constexpr int Formula = 4099;
constexpr int FormulaOther = 4100;
constexpr int Block = 4101;
constexpr int Favourites = 4102;
constexpr int OpenPage = 4104;
constexpr int OpenFile = 4105;
constexpr int DataTip = 4108;
constexpr int Broker = 4109;
constexpr int IndexCode = 4112;
constexpr int DisplayItem = 4113;
constexpr int Period = 4114;
}  // namespace DragAction

// The pages a dragged code may open.
constexpr int ReportPage = 26201;
constexpr int TechnicalPage = 26023;
constexpr int MultiChartPage = 29867;
constexpr int LineStudyBar = 29797;
constexpr int SpecialPage = -5;

// What a page view is told of a dropped instrument while Ctrl is held
// (WM_USER+101, wParam 0x20000): the record's code 13, the view and the
// instrument of its new request (null when the stock manager has none).
constexpr UINT ViewStockMessage = WM_USER + 101;
constexpr WPARAM ViewStockFlag = 0x20000;
struct ViewStockRecord {
  int32_t code = 13;
  CWnd* view = nullptr;
  StockUserInfo* stock = nullptr;
};

// What the drag decisions see of the active page view.
struct DropView {
  enum Kind { None, MenuPage, CutPage, Detail, FinanceGraphic, Report, TabManager, Other };
  Kind kind = None;
  bool hasCode = false;
  CodeInfo code{};
  // The view's services answer the drop test with 0xE00.
  bool acceptsDrop = false;
  // The view is part of a split page.
  bool inSplit = false;
};

// What the drag decisions see of a page view: its class, its instrument
// and the page views' split test.
DropView DescribeDropView(CWnd* view);

// Sends a frame "Compile Drag Data" with an instrument to show (4096), as
// the keyboard wizard does; the frame's answer.
LRESULT SendShowCode(CWnd* frame, const CodeInfo& code);

// The instrument code kept in the two counters of a drag record.
CodeInfo DragRecordCode(const CompileDragData& record);
void SetDragRecordCode(CompileDragData& record, const CodeInfo& code);

// The page a dragged code text opens: a page id, -1 for none, -5 for the
// special page. `currentCodeType` is the program's current instrument's.
int DragCodeToPage(const char* text, int action, short currentCodeType);
// 0 when the current page keeps the drag, 1 when it is not for it,
// 29797 for the line-study bar. Copies the view's code into the record
// for the technical pages.
int CheckDragCommand(int action, CompileDragData* record, const DropView& view, short currentCodeType);
// The instrument a drop of action 4096 opens on another page: a record
// (`code` null without one) without a name text whose code is no index and
// no block, an instrument the stock manager knows, of another market class
// or kind than the current page's instrument; null when the current page
// takes the drop. Never while the single-page style (bit 1) is on.
StockUserInfo* StockForOtherPage(int action, const CodeInfo* code, bool namedRecord, bool singlePageStyle,
                                 const StockUserInfo* current);
// Whether a page view takes a dropped instrument (same market type).
int AcceptsStockDrop(const DropView* view, int action, const CompileDragData* record);
// The command of a display item: 26201, 29867 or -1.
int DragItemToCommand(const CompileDragItem* item);

// ---- periods ("D30", "M15", "S")
struct PeriodCommand {
  UINT command = 0;
  // For the multi-period command 29863: 0 days, 1 minutes, 2 seconds, and
  // the length to write under its key.
  int multiType = -1;
  int length = 0;
};
constexpr UINT MultiPeriodCommand = 29863;
PeriodCommand PeriodTextToCommand(const char* text);
// The profile key of a multi-period type's length.
const char* MultiPeriodLengthKey(int type);

// ---- the keyboard wizard
// The character a key opens the wizard with, or 0: WM_CHAR and WM_KEYDOWN
// only, never with Alt, Shift or Ctrl; keypad keys become digits.
char WizardKeyForMessage(UINT message, UINT key, bool alt, bool shift, bool ctrl);
// Whether a typed character opens the wizard (OnChar without modifiers).
bool CharOpensWizard(UINT key);
// Opens the formula library's keyboard wizard at `window` with the typed
// character; the library's answer, 0 without it.
intptr_t OpenKeyboardWizardAt(HWND window, char key);
// The one-shot swallow flag of the frame's OnChar.
void SetSwallowNextChar(bool on);
bool TakeSwallowNextChar();

// ---- object commands of the charts
struct ObjectRecord {
  CString name;
  BYTE type = 0;
  int values[2] = {};
};
class ObjectCommandHost {
 public:
  virtual ~ObjectCommandHost() = default;
  virtual bool HasLocalStore() { return false; }
  virtual void SaveAfterClose(int first, int second) {}
  virtual void GeneralCommand(UINT id) {}
  // The formula of a name and type; null when there is none.
  virtual void* FindFormula(const CString& name, BYTE type) { return nullptr; }
  // QelOpenExpress with 0 and a request; 0 without the library.
  virtual int OpenExpress(const ExpressRequest& request) { return 0; }
  virtual uint64_t& ChartOptions() = 0;
  virtual void ShowCostDialog() {}
  virtual void ApplyChartColorScheme() {}
  virtual void RefreshCostPane() {}
  virtual void RedrawActivePane() {}
};
// Text of string 30658.
extern const char* const UndefinedFormulaSuffix;
// The cost-distribution and colour-scheme numbers of 29869.
constexpr UINT ChartNumberCommand = 29869;
int OnObjectCommand(ObjectCommandHost& host, UINT command, ObjectRecord* record, intptr_t number = 0);

// ---- downloads
// The three forms of a download request.
namespace DownloadFlags {
constexpr uint16_t OneFile = 0x0008;
constexpr uint16_t Starting = 0x0010;
constexpr uint16_t Extended = 0x0800;
constexpr uint16_t List = 0x2000;
constexpr uint16_t HistoryFinance = 0x8000;
}  // namespace DownloadFlags
// The kinds of the local store's data jobs and the install's format bits.
namespace DataJobKind {
constexpr uint16_t Build = 0x0800;
constexpr uint16_t Install = 0x0008;
constexpr uint16_t DayFormat = 0x0020;      // "大福星数据格式"
constexpr uint16_t FolderFormat = 0x0040;   // "钱龙数据格式"
constexpr uint16_t FinanceFormat = 0x8000;  // "博澜财务报表分析数据"
constexpr uint16_t Formats = DayFormat | FolderFormat | FinanceFormat;
}  // namespace DataJobKind

// A request as the program makes it (the packed form's fields).
struct DownloadRequest {
  std::atomic<uint16_t> flags{0};
  HWND window = nullptr;
  CString name;                // one file
  std::vector<CString> names;  // a list
  uint8_t options[4] = {0, 0, 0, 255};
  int32_t values[2] = {};
  int32_t extended[4] = {};  // the extended form's values
  CString text;              // and its text
};
// One call of the store's download routine (the worker's own copy).
struct DownloadCall {
  uint16_t flags = 0;
  HWND window = nullptr;
  CString name;
  uint8_t options[4] = {};
  int32_t values[2] = {};
  int32_t extended[4] = {};
  CString text;
};
using DownloadRoutine = std::function<void(const DownloadCall&)>;
// The local store's download service: the worker does nothing without it.
void SetDownloadRoutine(DownloadRoutine routine);
bool HasDownloadRoutine();
// The worker: copies the request, clears the starting flag and calls the
// routine (once, or once per name of a list). Returns 0.
int DownloadWorker(DownloadRequest* request);

// The local store's data jobs: "QEL_DOWNLOADDATA_MSG" 5 (a build, kind
// 0x0800) and 4 (an install, kind 0x0008 with its format bit). A runner is
// prepared on the window thread, where it takes what the job needs of the
// program's tables, and returns the work the worker thread then does (none:
// the job is refused). Without a preparer a data job is not carried out.
using DataJob = std::function<void()>;
using DataJobPreparer = std::function<DataJob(const DownloadCall&)>;
void SetDataJobPreparer(DataJobPreparer preparer);
bool IsDataJob(WPARAM code, uint16_t flags);

// The processing flag the store's download routine watches.
std::atomic<int>& DownloadProcessingFlag();
// The user's stop of the transfer in progress: clears the flag and counts
// the stop. A routine compares the count with the one it started under
// (the flag itself is set and cleared by every start and end it posts).
void RequestDownloadStop();
unsigned DownloadStopCount();

// The progress window's state of the download messages; the child frame
// owns one per program and draws it through its host.
struct ProgressState {
  bool exists = false;
  bool shown = false;
  int mode = 0;
  CString text;
  double position = 0;
};
ProgressState& DownloadProgress();
// Applies a status record (state, total, done) to the progress state;
// the processing flag's address for state 0, else null.
std::atomic<int>* ApplyDownloadStatus(int32_t state, int32_t total, int32_t done);

// Code 1000: {value, packed length, plain length, packed bytes}. The
// program's unpacked buffer, or null when the lengths or the unpacking do
// not agree. `size` is the whole record's length as received.
constexpr int32_t MaxUnpackedBytes = 64 * 1024 * 1024;
const std::vector<uint8_t>* UnpackDownloadedData(const void* data, size_t size);
const std::vector<uint8_t>* UnpackedDataBuffer();

// ---- InfoTree.ini and ServiceTree.ini
// The value of a key of an ini file of the Setting folder: by name
// (without regard to case) or, without a name, the index-th key with a
// value counted over all sections. Empty when nothing matches.
CString LookupInfoTree(const CString& path, int index, CString* key, CString* section, const char* keyName);

// The scheme word of a service link: url 1, urlie 2, txt 3, xiadan 4, else 0.
int GetLinkSchemeKind(const CString& word);
// The logged-in values a link target may carry.
struct LinkLogin {
  CString user;
  CString password;
  // Hosts that may receive the password (the program's settings).
  std::vector<CString> passwordHosts;
};
// Replaces the first "%%USER", the first "%%PASSWORD" and the first "%s"
// of a target. The user name and the password are URL-encoded; the
// password only goes into https addresses of a listed host, otherwise
// the placeholder is emptied and `refused` set.
CString FillLinkTarget(const CString& target, const LinkLogin& login, const CString& code, bool* refused);
// The non-empty items of a comma-separated list, trimmed.
std::vector<CString> SplitCommaList(const CString& text);
// URL encoding of a text (unreserved characters kept).
CString UrlEncode(const CString& text);

// ---- out-data plug-ins and the trading client
// The program folder's plug-in of a file name: only a plain file name of
// the program folder (no folder, no ".."); null otherwise or when it does
// not load. Bindings are kept for the program's life.
COutDataDll* GetPlugInLibrary(const CString& programFolder, const CString& fileName);
// At program end: every plug-in library is freed and the map emptied; the
// number released.
int ReleaseLibraryMap();
// Whether a name is a plug-in library ("dll" extension).
bool IsPlugInName(const CString& fileName);

// The tracked trading client this program started.
struct TradingClient {
  DWORD pid = 0;
  bool Running() const;
};
TradingClient& TrackedTradingClient();
// The command line of the trading client: "4 <window>".
CString TradingClientCommandLine(HWND mainWindow);

// ---- the flows that touch windows, dialogs and processes
class FrameServiceHost {
 public:
  virtual ~FrameServiceHost() = default;
  virtual CString ProgramFolder();
  virtual CString SettingFolder();
  virtual HWND MainWindow() { return nullptr; }
  virtual HWND FrameWindow() { return nullptr; }
  // A message box: the answer (IDOK, IDCANCEL, IDYES, IDNO).
  virtual int Ask(const CString& text, const CString& caption, UINT type) { return IDCANCEL; }
  virtual void Log(const CString& text);
  // A string of the program's resources; empty when there is none.
  virtual CString ResourceString(UINT id);
  // Opens what IsOpenableLink accepted (xdg-open with an argument vector).
  virtual void OpenTarget(const CString& target) {}
  // "Compile Drag Data" to the active child frame.
  virtual LRESULT SendDrag(int action, CompileDragData& record) { return 0; }
  virtual bool LocalStoreOpen() { return false; }
  virtual void OpenFormulaManager() {}
  // The trading area of the main frame.
  virtual bool TradingAreaVisible() { return false; }
  virtual bool HasEmbeddedTradeWindow() { return false; }
  virtual void ToggleTradingArea() {}
  // The information requests of a service item (type 1282).
  virtual void SendInfoRequest(const CString& key, const CString& name) {}
  // The quote server link and its help-file download.
  virtual bool Connected() { return false; }
  virtual void RequestHelpFile() {}
  // The formula library's code 0 request of a text (download code 3).
  virtual void OpenExpressText(const CString& text) {}
  // The reloads after a download (codes 0, 1, 2, 4).
  virtual void Reload(int code) {}
  virtual void PostExit() {}
  virtual void StartProgram(const CString& path, const CString& parameter) {}
  // The start-up prompt's text (download code 8, the error prompt).
  virtual void ShowPrompt(const CString& text) { Log(text); }
  // The progress state changed: the progress window follows it.
  virtual void ProgressChanged() {}
};

// The information request (0x0502, a new request serial, the frame as its
// requester) of a key of an ini file of the Setting folder, whose value
// names the information's path ("%s特色资讯路径" its path key), sent through
// the frame's send routine. False when nothing was built.
constexpr const char* FeatureInfoFormat = "%s特色资讯路径";
bool SendInfoRequestOf(CQVChildFrame* frame, const CodeInfo* code, const CString& section, const CString& key,
                       const char* file);
// The keys of InfoTree.ini a page's information number 15 asks by.
constexpr const char* ShanghaiInfoKey = "上证信息";
constexpr const char* ShenzhenInfoKey = "深证信息";

// Opens a link of ServiceTree.ini ("target;scheme;option").
void OpenServiceLink(FrameServiceHost& host, const CString& link, const CString& key, const CString& name,
                     const LinkLogin& login, const CString& currentCode);
// Runs an out-data plug-in of the program folder; a name that is no
// library starts the trading client instead. 0 when nothing ran.
int RunExternalProgram(FrameServiceHost& host, const char* file, const char* text, const char* number);
// Starts the trading client as a tracked child ("4 <main window>"), after
// asking a running one to close; a visible trading area is toggled instead.
// 1 when a client was started.
int StartTradingClient(FrameServiceHost& host);
// How long a running client is given to close.
constexpr int TradingClientCloseMs = 10000;

// The help commands: 30448 the help file, 30450 the forum (the forum key's
// address in InfoTree.ini, else string 30450; there is no built-in
// address, so without either nothing opens).
void OpenHelpTopics(FrameServiceHost& host);
void OpenServiceForum(FrameServiceHost& host);
constexpr const char* ForumKey = "客服论坛";
constexpr UINT ForumCommand = 30450;

// "QEL_DOWNLOADDATA_MSG" and "DOWNLOAD_QV_MESSAGE".
LRESULT HandleDownloadDataMessage(FrameServiceHost& host, WPARAM code, LPARAM data);
LRESULT HandleDownloadMessage(FrameServiceHost& host, WPARAM code, LPARAM data, size_t dataSize);
// Starts the worker; returns when it holds its copy. False when a download
// is in progress (the user may stop it).
bool StartDownloadWorker(FrameServiceHost& host, DownloadRequest& request);
// Starts a data job on a worker thread; false while a job or download runs
// (the user may stop it), without a preparer, or when the job is refused.
bool StartDataJob(FrameServiceHost& host, DownloadRequest& request);
// Whether this run wrote a file by download, from any thread (the
// update program is then not started).
void NoteDownloadedFile(const CString& name);
bool DownloadWroteFile(const CString& name);
void ForgetDownloadedFiles();

// The extra receivers of "QEL Comm Data": windows that see every
// notification the main frame receives, whichever page is in front (the
// alarm list, the calculators while they are open). Added once each; the
// last added sees it first.
void AddCommDataReceiver(HWND window);
void RemoveCommDataReceiver(HWND window);
// Sends the notification to each living receiver.
void SendToCommDataReceivers(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qshell
