/*
 * Turns what users drop, type or pick in a frame into page numbers, commands and program starts,
 * and runs downloads and data jobs on worker threads. Requests come in through the two download
 * message handlers; the start functions refuse while g_processing is nonzero, copy the request for
 * the worker, and progress comes back as state codes to ApplyDownloadStatus. A download routine
 * and a job preparer have to be installed first: without them a worker ends with nothing done and
 * a job is refused. The routine, the preparer and the downloaded names sit behind mutexes, the
 * processing flag and the stop count are atomic. The progress, the unpacked block, the plug-in map
 * and the receiver list have no lock, so they must stay on one thread.
 */
#include "quotation/shell/FrameServices.h"

#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/ProcessManager.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/ShellRules.h"

namespace qshell {

namespace {

// Null and text that does not start with a number both give 0, so a caller cannot tell them from a
// typed "0".
int TextNumber(const char* text) { return text ? atoi(text) : 0; }

bool IsBlockBourse(short type) { return GetMarketBourse(type) == Bourse::Blocks; }

// Only the answer whether the number is a shortcut is wanted; the request that gets filled in is
// dropped.
bool HasShortcut(int number) {
  DisplayRequest request;
  return ShortcutToDisplayRequest(request, number);
}

// The first occurrence of `what` in `text`, found without regard to case.
int FindNoCase(const CString& text, const char* what) {
  // Both sides are upper-cased in copies. That keeps the length, so the position found also holds
  // in the caller's text, where ReplaceFirstAt cuts.
  CString upper = text, key = what;
  upper.MakeUpper();
  key.MakeUpper();
  return upper.Find(key);
}

CString ReplaceFirstAt(const CString& text, int at, int length, const CString& with) {
  return text.Left(at) + with + text.Mid(at + length);
}

// The host of an http(s) address (after any user part, without the port).
CString AddressHost(const CString& address) {
  const int start = address.Find("//");
  if (start < 0) return CString();
  CString rest = address.Mid(start + 2);
  int end = rest.GetLength();
  // The authority ends at the nearest of the three marks. Without this cut an '@' or ':' in the
  // path or query would be taken for the end of a user part or the start of a port.
  for (const char stop : {'/', '?', '#'}) {
    const int at = rest.Find(stop);
    if (at >= 0 && at < end) end = at;
  }
  CString authority = rest.Left(end);
  // The last '@' counts, so a user part that itself holds one is still removed whole.
  const int user = authority.ReverseFind('@');
  if (user >= 0) authority = authority.Mid(user + 1);
  const int port = authority.Find(':');
  if (port >= 0) authority = authority.Left(port);
  return authority;
}

// The program's copy of the store's routine; the worker takes a copy.
std::mutex g_routineLock;
DownloadRoutine g_routine;

// Hands out a copy so that the lock is held only for the copying; a long download then never
// blocks SetDownloadRoutine, and a routine replaced meanwhile stays alive for the worker that runs
// it.
DownloadRoutine CurrentRoutine() {
  std::lock_guard<std::mutex> lock(g_routineLock);
  return g_routine;
}

// Function statics: the settings install the preparer while the program's
// objects are constructed.
std::mutex& JobLock() {
  static std::mutex lock;
  return lock;
}
DataJobPreparer& JobPreparer() {
  static DataJobPreparer preparer;
  return preparer;
}
// The thread of the last data job: a new job waits for the one before to
// have wound down, and the program's end stops a running job and waits
// for it (its cancel puts back what it had replaced).
struct DataJobThread {
  std::thread thread;
  ~DataJobThread();
};
DataJobThread& JobThread() {
  static DataJobThread slot;
  return slot;
}

// Nonzero while a download or data job runs. Status state 0 and StartDataJob set it; status state
// 2 and a requested stop clear it. Its address is handed to the sender of state 0.
std::atomic<int> g_processing{0};
// Only ever counted up. A worker that noted the count at its start can still see that a stop was
// asked for after g_processing has been set again for a later job.
std::atomic<unsigned> g_stops{0};
ProgressState g_progress;
// The block of the last successful unpacking. Pointers given out by UnpackDownloadedData point
// into it and die when it is replaced.
std::shared_ptr<std::vector<uint8_t>> g_unpacked;
// Written by the download worker, read by the main thread.
std::mutex g_downloadedLock;
std::set<CString> g_downloaded;

// The worker's body: the copy is made before the caller hears it was taken.
int RunWorker(DownloadRequest* request, std::promise<void>* taken) {
  DownloadRoutine routine = CurrentRoutine();
  std::vector<DownloadCall> calls;
  if (routine && request) {
    const uint16_t flags = request->flags.load();
    // A list request becomes one single-file call for each name, run in list order: three names
    // give three calls. Only the window is carried over; options, values and text keep their
    // defaults.
    if (flags & DownloadFlags::List) {
      for (const CString& name : request->names) {
        DownloadCall call;
        call.flags = DownloadFlags::OneFile;
        call.window = request->window;
        call.name = name;
        calls.push_back(call);
      }
    } else {
      DownloadCall call;
      call.flags = flags & ~DownloadFlags::Starting;
      call.window = request->window;
      call.name = request->name;
      memcpy(call.options, request->options, sizeof call.options);
      memcpy(call.values, request->values, sizeof call.values);
      memcpy(call.extended, request->extended, sizeof call.extended);
      call.text = request->text;
      calls.push_back(call);
    }
  }
  // The caller may let go of its request from here on.
  if (request) request->flags.fetch_and(static_cast<uint16_t>(~DownloadFlags::Starting));
  // Last point at which the request may be touched. The caller waits on this promise and may
  // destroy the request once it returns, so the loop below works on the copied calls alone.
  if (taken) taken->set_value();
  for (const DownloadCall& call : calls) routine(call);
  return 0;
}

}  // namespace

// ---- drag targets

CodeInfo DragRecordCode(const CompileDragData& record) {
  CodeInfo code{};
  static_assert(sizeof(code) == sizeof(record.m_nValues), "a code fills the two counters");
  memcpy(&code, record.m_nValues, sizeof code);
  return code;
}

void SetDragRecordCode(CompileDragData& record, const CodeInfo& code) { memcpy(record.m_nValues, &code, sizeof code); }

// Maps the text of a drag to a page number, -1 for none. Texts of one, two or four characters
// count; "05" and "0005" both read as 5 and give SpecialPage. An empty text gives the report page
// only while the current code is of the blocks bourse.
int DragCodeToPage(const char* text, int action, short currentCodeType) {
  if (action == DragAction::Block) return ReportPage;
  const int length = text ? int(strlen(text)) : 0;
  if (length == 0) return IsBlockBourse(currentCodeType) ? ReportPage : -1;
  const int n = TextNumber(text);
  if (length == 1) {
    // A single character that is no digit also reads as 0 and lands here.
    if (n == 0) return 30134;
    return HasShortcut(n) ? ReportPage : -1;
  }
  if (length != 2 && length != 4) return -1;
  switch (n) {
    case 1:
    case 2:
      return TechnicalPage;
    case 5:
      return SpecialPage;
    case 6:
      return 26236;
    case 9:
      return LineStudyBar;
    case 10:
      return 28491;
    default:
      break;
  }
  // The numbers above are taken without asking for a shortcut; from here on the number must be a
  // known one before its range is looked at.
  if (!HasShortcut(n)) return -1;
  if (n >= 60 && n <= 69) return ReportPage;
  if (n >= 71 && n <= 76) return 28691;
  // Two digits are compared directly, four digits by their first two: 85 fits at once, and 8512 /
  // 100 is 85 and fits as well.
  if ((n >= 80 && n <= 89) || (n / 100 >= 80 && n / 100 <= 89)) return MultiChartPage;
  return -1;
}

// Tests run from the general to the particular and the first that fits decides, so their order
// matters. The answer is 0, 1 or the number LineStudyBar. The record is also an output: for some
// pages its code is replaced by the view's.
int CheckDragCommand(int action, CompileDragData* record, const DropView& view, short currentCodeType) {
  switch (action) {
    case DragAction::OpenPage:
    case DragAction::OpenFile:
    case DragAction::DisplayItem:
      return 1;
    case DragAction::DataTip:
    case DragAction::Broker:
      return 0;
    default:
      break;
  }
  if (!record) return 1;
  if (action >= DragAction::ToPanes && action <= DragAction::FormulaOther) return 1;
  const int page = DragCodeToPage(record->m_szName, action, currentCodeType);
  // Comes before the test for no view, so the bar's number is answered wherever the drop falls.
  if (page == LineStudyBar) return page;
  if (view.kind == DropView::None) return 1;
  if (page == TechnicalPage || page == 28491 || page == SpecialPage) {
    // These pages show the instrument of the view dropped on, so the view's code overwrites the
    // two counters of the caller's record. A view without a code leaves the record as it was.
    if (view.hasCode) SetDragRecordCode(*record, view.code);
    return 0;
  }
  if (view.kind == DropView::MenuPage || view.kind == DropView::Other) return 1;
  if (view.acceptsDrop || view.kind == DropView::Detail || view.kind == DropView::FinanceGraphic) return 0;
  if ((page == SpecialPage || page == 26236) && view.kind == DropView::Report) return 0;
  if (view.kind == DropView::TabManager) return 0;
  if (!view.inSplit || view.kind == DropView::Report || page == ReportPage) return 1;
  // Reached only for a view in a split that none of the tests above settled. A block or index code
  // gives 1, another instrument 0.
  const CodeInfo code = DragRecordCode(*record);
  if (IsBlockBourse(code.type)) return 1;
  return IsIndexCode(code.type) ? 1 : 0;
}

// Gives the stock only when it is of another market group or kind than the current one; null means
// there is nothing to switch to. Index and block codes are turned away before the lookup.
StockUserInfo* StockForOtherPage(int action, const CodeInfo* code, bool namedRecord, bool singlePageStyle,
                                 const StockUserInfo* current) {
  if (action != DragAction::ShowCode || singlePageStyle || !code || namedRecord) return nullptr;
  if (IsIndexCode(code->type) || IsBlockBourse(code->type)) return nullptr;
  StockUserInfo* stock = FindStockInfo(code, false);
  if (!stock) return nullptr;
  // The upper four bits of the type are compared as the group: 0x1101 and 0x1203 share 0x1000 and
  // so belong together, and then the kind has to agree too. Without a current stock the found one
  // is always returned.
  if (current &&
      (static_cast<uint16_t>(current->codeInfo.type) & 0xF000) ==
          (static_cast<uint16_t>(stock->codeInfo.type) & 0xF000) &&
      GetCodeKind(current->codeInfo.type) == GetCodeKind(stock->codeInfo.type))
    return nullptr;
  return stock;
}

// Answers 1 for whatever is not a code dropped on a real view, as there is nothing to compare. A
// view without a code gives 0; otherwise the two bourses must be equal.
int AcceptsStockDrop(const DropView* view, int action, const CompileDragData* record) {
  if (!view || view->kind == DropView::None || !record || action != DragAction::ShowCode) return 1;
  if (!view->hasCode) return 0;
  return GetMarketBourse(view->code.type) == GetMarketBourse(DragRecordCode(*record).type) ? 1 : 0;
}

// The item's first four bytes are its kind, copied out because the byte array need not be aligned
// for an integer. For kind 272 the byte after it chooses the page.
int DragItemToCommand(const CompileDragItem* item) {
  if (!item) return -1;
  int32_t kind = 0;
  memcpy(&kind, item->m_bytes, sizeof kind);
  if (kind == 130) return ReportPage;
  if (kind == 272) return item->m_bytes[4] == 'J' ? MultiChartPage : ReportPage;
  return -1;
}

// ---- periods

PeriodCommand PeriodTextToCommand(const char* text) {
  PeriodCommand out;
  if (!text || !*text) return out;
  const char letter = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
  const int n = atoi(text + 1);
  if (letter == 'D') {
    if (n == 1) out.command = 29860;
    else if (n == 7) out.command = 29861;
    else if (n == 30) out.command = 29862;
    else out = {MultiPeriodCommand, 0, n};
  } else if (letter == 'M') {
    static const int minutes[][2] = {{0, 30049}, {1, 29855}, {5, 29856}, {15, 29857}, {30, 29858}, {60, 29859}};
    for (const auto& entry : minutes)
      if (entry[0] == n) out.command = entry[1];
    // No table entry matched, so the command is still unset; this relies on a fresh PeriodCommand
    // holding 0 there.
    if (!out.command) out = {MultiPeriodCommand, 1, n};
  } else if (letter == 'S') {
    out = {MultiPeriodCommand, 2, n};
  }
  return out;
}

// The types are those PeriodTextToCommand fills in: 0 for days, 1 for minutes, 2 for seconds. The
// texts are setting keys and must stay exactly as they are, or stored lengths are no longer found.
const char* MultiPeriodLengthKey(int type) {
  switch (type) {
    case 0:
      return "多日线天数";
    case 1:
      return "多分钟";
    case 2:
      return "多秒钟";
    default:
      return "";
  }
}

// ---- the keyboard wizard

char WizardKeyForMessage(UINT message, UINT key, bool alt, bool shift, bool ctrl) {
  if (message != WM_CHAR && message != WM_KEYDOWN) return 0;
  if (alt || shift || ctrl) return 0;
  if ((key >= 33 && key <= 47) || (key >= 12 && key <= 20) || (key >= 112 && key <= 135)) return 0;
  for (const UINT skipped : {13u, 8u, 27u, 9u, 16u, 42u, 47u, 91u, 92u})
    if (key == skipped) return 0;
  // Keypad keys become the digits they stand for: 96 gives '0' and 100 gives '4'.
  if (key >= 96 && key <= 105) return static_cast<char>('0' + (key - 96));
  if (key == 0 || key > 255) return 0;
  return static_cast<char>(key);
}

// Returns 0 when the formula library is not bound. Without a window the position stays an empty
// rectangle with window id 0, and key 0 opens the wizard with empty text.
intptr_t OpenKeyboardWizardAt(HWND window, char key) {
  binders::CApiCompile* formulary = GetFormulary();
  if (!formulary || !formulary->IsBound()) return 0;
  // The library reads a string object and its 48-byte position record: the
  // wizard's corner goes to the window's bottom right, and it reports to the
  // window.
  CString text = key ? CString(key) : CString();
  CRect rect;
  if (window) ::GetWindowRect(window, &rect);
  KeyboardPosition position;
  position.left = rect.left;
  position.top = rect.top;
  position.right = rect.right;
  position.bottom = rect.bottom;
  position.window = window ? platform::IdOf(window) : 0;
  position.flags = KeyboardPosition::RIGHT | KeyboardPosition::BOTTOM;
  ExpressRequest request;
  request.Init(0x600);
  // The request holds plain pointers to locals of this function, so they are good only until it
  // returns.
  request.m_pFirst = &text;
  request.m_pSecond = &position;
  return CallOpenExpress(SW_SHOW, &request);
}

bool CharOpensWizard(UINT key) {
  for (const UINT ignored : {8u, 9u, 13u, 16u, 27u, 42u, 43u, 45u, 46u, 47u})
    if (key == ignored) return false;
  return key != 0 && key <= 255;
}

namespace {
bool g_swallowChar = false;
}
void SetSwallowNextChar(bool on) { g_swallowChar = on; }
// Reading clears the mark, so one call of SetSwallowNextChar(true) drops one character at most.
bool TakeSwallowNextChar() {
  const bool was = g_swallowChar;
  g_swallowChar = false;
  return was;
}

// ---- object commands

const char* const UndefinedFormulaSuffix = "-公式未定义";

// Commands that need no formula are settled first; the rest look up the record's formula and open
// the formula library with a request made for the command. 1 means carried out, 0 means not taken,
// also when no formula is found.
int OnObjectCommand(ObjectCommandHost& host, UINT command, ObjectRecord* record, intptr_t number) {
  if (command == 3089) {
    if (host.HasLocalStore() && record) host.SaveAfterClose(record->values[0], record->values[1]);
    return 1;
  }
  if (command == 3344) return 0;
  if (command == ChartNumberCommand && !record) {
    uint64_t& options = host.ChartOptions();
    if (number == 27) {
      if (!(options & 0x800000)) host.ShowCostDialog();
      return 1;
    }
    if (number >= 57 && number <= 59) {
      static const uint64_t schemes[] = {0x800000, 0x1000000, 0x2000000};
      // The option word is a reference to the host's own, so this changes it in place. All three
      // scheme bits are cleared before one is set, which keeps exactly one on: number 58 leaves
      // 0x1000000.
      options &= ~(schemes[0] | schemes[1] | schemes[2]);
      options |= schemes[number - 57];
      host.ApplyChartColorScheme();
      host.RefreshCostPane();
    }
    host.RedrawActivePane();
    return 1;
  }
  if (!record) {
    host.GeneralCommand(command);
    return 0;
  }
  void* formula = host.FindFormula(record->name, record->type);
  if (!formula) {
    // A record marked as undefined may have got its formula since. The suffix is cut off and the
    // bare name tried; the record is renamed only when that name is found, so an unknown one keeps
    // its mark.
    const int cut = record->name.Find(UndefinedFormulaSuffix);
    if (cut >= 0) {
      const CString name = record->name.Left(cut);
      formula = host.FindFormula(name, record->type);
      if (formula) record->name = name;
    }
  }
  if (!formula) return 0;
  ExpressRequest request;
  switch (command) {
    case 28719:
      return 1;
    // the formula library reads the formula from the request's second
    // pointer (the first is the record where there is one)
    case 28720:
      request.Init(0x200);
      request.m_pSecond = formula;
      break;
    case 28721:
      request.Init(0x300);
      request.m_pSecond = formula;
      break;
    case 28723:
      request.Init(0x100);
      request.m_pFirst = record;
      request.m_pSecond = formula;
      break;
    case 28735:
      request.Init(0xF00);
      break;
    default:
      return 0;
  }
  host.OpenExpress(request);
  return 1;
}

// ---- downloads

void SetDownloadRoutine(DownloadRoutine routine) {
  std::lock_guard<std::mutex> lock(g_routineLock);
  g_routine = std::move(routine);
}

bool HasDownloadRoutine() { return bool(CurrentRoutine()); }

int DownloadWorker(DownloadRequest* request) { return RunWorker(request, nullptr); }

std::atomic<int>& DownloadProcessingFlag() { return g_processing; }

// Only asks: the flag and the count change at once, but the running job goes on until it looks at
// them. Nothing here waits for it.
void RequestDownloadStop() {
  g_processing.store(0);
  g_stops.fetch_add(1);
}

unsigned DownloadStopCount() { return g_stops.load(); }

ProgressState& DownloadProgress() { return g_progress; }

// Applies one progress report. Only state 0 returns something, the address of the processing flag,
// through which the sender can notice a stop; unknown states change nothing.
std::atomic<int>* ApplyDownloadStatus(int32_t state, int32_t total, int32_t done) {
  ProgressState& progress = g_progress;
  switch (state) {
    case 0:
      // Starts from a fresh state so that no text or position of an earlier download stays in
      // view.
      progress = ProgressState();
      progress.exists = true;
      progress.text = "准备...";
      progress.mode = 4;
      g_processing.store(1);
      return &g_processing;
    case 1:
      progress.text = "进行中...";
      break;
    case 2:
      // the window goes, and with it the processing state of its mode
      progress.text = "终止...";
      progress = ProgressState();
      g_processing.store(0);
      break;
    case 4:
    case 5:
      // Counts that arrive before state 0 or after state 2 are ignored, so a late report does not
      // bring the progress back.
      if (!progress.exists) break;
      progress.shown = true;
      progress.text.Format("进行中: %i / %i", done, total);
      // 3 of 12 gives 0.25; a total of 0 or less gives 0 and avoids the division.
      progress.position = total > 0 ? double(done) / double(total) : 0.0;
      break;
    default:
      break;
  }
  return nullptr;
}

// The data is a head of three 32-bit numbers, then a zlib stream; the second number is the packed
// length and the third the plain length. Null is returned when they do not fit. The result belongs
// to g_unpacked and must not be freed by the caller.
const std::vector<uint8_t>* UnpackDownloadedData(const void* data, size_t size) {
  if (!data || (size && size < 12)) return nullptr;
  int32_t head[3];
  memcpy(head, data, sizeof head);
  const int32_t packed = head[1], plain = head[2];
  if (packed <= 0 || plain <= 0) return nullptr;
  if (plain > MaxUnpackedBytes || packed > MaxUnpackedBytes) return nullptr;
  // The given size counts the 12-byte head too, so a packed length of 100 needs at least 112
  // bytes.
  if (size && size_t(packed) > size - 12) return nullptr;
  auto block = std::make_shared<std::vector<uint8_t>>(size_t(plain));
  // The previous block is let go before unpacking, so pointers to it are dead even if this attempt
  // fails. The new one is kept only after the checks below, and a half-filled block is never
  // handed out.
  g_unpacked.reset();
  uLongf length = uLongf(plain);
  const int result = uncompress(block->data(), &length, static_cast<const Bytef*>(data) + 12, uLong(packed));
  // A stream that unpacks to fewer bytes than its head announces counts as failed, too.
  if (result != Z_OK || length != uLongf(plain)) return nullptr;
  g_unpacked = block;
  return g_unpacked.get();
}

const std::vector<uint8_t>* UnpackedDataBuffer() { return g_unpacked.get(); }

void NoteDownloadedFile(const CString& name) {
  CString key = name;
  // Kept in lower case, and DownloadWroteFile lowers its name the same way, so "AutoExe.EXE" and
  // "autoexe.exe" are one entry.
  key.MakeLower();
  std::lock_guard<std::mutex> lock(g_downloadedLock);
  g_downloaded.insert(key);
}

bool DownloadWroteFile(const CString& name) {
  CString key = name;
  key.MakeLower();
  std::lock_guard<std::mutex> lock(g_downloadedLock);
  return g_downloaded.count(key) != 0;
}

void ForgetDownloadedFiles() {
  std::lock_guard<std::mutex> lock(g_downloadedLock);
  g_downloaded.clear();
}

// A std::thread destroyed while joinable ends the whole program, so it must be joined here. The
// stop comes first, or the wait would last for the full job.
DataJobThread::~DataJobThread() {
  if (!thread.joinable()) return;
  RequestDownloadStop();
  thread.join();
}

void SetDataJobPreparer(DataJobPreparer preparer) {
  std::lock_guard<std::mutex> lock(JobLock());
  JobPreparer() = std::move(preparer);
}

// The Starting flag is masked out, as it tells only the stage of a request. Code 5 needs the Build
// flags exactly; code 4 needs both an Install and a Formats bit and allows others beside them.
bool IsDataJob(WPARAM code, uint16_t flags) {
  flags &= static_cast<uint16_t>(~DownloadFlags::Starting);
  if (code == 5) return flags == DataJobKind::Build;
  if (code == 4) return (flags & DataJobKind::Install) && (flags & DataJobKind::Formats);
  return false;
}

// True only when the job's thread was started. While something is running the user may ask for a
// stop, but this request is dropped either way and has to be sent again.
bool StartDataJob(FrameServiceHost& host, DownloadRequest& request) {
  if (g_processing.load()) {
    if (host.Ask("当前正在处理...，是否终止？", "提示：", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
      RequestDownloadStop();
    return false;
  }
  DataJobPreparer preparer;
  {
    // Copied under the lock and called outside it, so a preparer may take its time, or install
    // another one, without a deadlock.
    std::lock_guard<std::mutex> lock(JobLock());
    preparer = JobPreparer();
  }
  if (!preparer) {
    host.Log("data job not carried out: no job runner");
    return false;
  }
  if (!request.window || !::IsWindow(request.window)) request.window = host.FrameWindow();
  // the worker's own copy, taken before the caller hears the job was taken
  DownloadCall call;
  call.flags = request.flags.load() & static_cast<uint16_t>(~DownloadFlags::Starting);
  call.window = request.window;
  call.name = request.name;
  memcpy(call.options, request.options, sizeof call.options);
  memcpy(call.values, request.values, sizeof call.values);
  memcpy(call.extended, request.extended, sizeof call.extended);
  call.text = request.text;
  DataJob job = preparer(call);
  if (!job) {
    host.Log("data job refused: " + call.name);
    return false;
  }
  // running from here: a second job is refused until the job's end
  DataJobThread& slot = JobThread();
  // The last thread may have cleared the flag and still be finishing, or be done but not joined.
  // Assigning to a joinable std::thread would end the program, so the caller waits here.
  if (slot.thread.joinable()) slot.thread.join();
  // Set after the join, so the old job's last steps cannot clear it, and before the new thread
  // starts, so a very short job's own clearing is not overwritten.
  g_processing.store(1);
  slot.thread = std::thread(std::move(job));
  return true;
}

// Unlike a data job this does not set the processing flag itself; that happens when status state 0
// is applied. The thread is detached, so nobody waits for the download's end.
bool StartDownloadWorker(FrameServiceHost& host, DownloadRequest& request) {
  if (g_processing.load()) {
    if (host.Ask("当前正在处理...，是否终止？", "提示：", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
      RequestDownloadStop();
    return false;
  }
  request.flags.fetch_or(DownloadFlags::Starting);
  if (!request.window || !::IsWindow(request.window)) request.window = host.FrameWindow();
  std::promise<void> taken;
  std::future<void> copied = taken.get_future();
  std::thread worker([&request, &taken] { RunWorker(&request, &taken); });
  worker.detach();
  // The thread uses the request and the promise by reference, and both may be on a caller's stack.
  // Returning before the copy is made would leave it with dead references.
  copied.wait();
  return true;
}

LRESULT HandleDownloadDataMessage(FrameServiceHost& host, WPARAM code, LPARAM data) {
  switch (code) {
    case 2: {
      // Takes ownership of the record behind the message number, so it is released on every way
      // out and the sender must not use it again.
      std::unique_ptr<install::DataInstallProgress> status = install::TakeProgress(data);
      if (!status) return 0;
      if (status->state == 9) {
        // The update program runs only from the program folder, and never
        // when a download of this run wrote it.
        const CString folder = host.ProgramFolder();
        const CString program = folder + "AutoExe.EXE";
        struct stat st;
        if (DownloadWroteFile("AutoExe.EXE")) {
          host.Log("AutoExe.EXE was downloaded in this run; not started");
          return 0;
        }
        const std::string native = platform::NativePath(program);
        if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
          host.Log("AutoExe.EXE is missing; not started");
          return 0;
        }
        utime(native.c_str(), nullptr);
        host.PostExit();
        host.StartProgram(program, "/" + folder);
        return 0;
      }
      std::atomic<int>* flag = ApplyDownloadStatus(status->state, status->total, status->done);
      host.ProgressChanged();
      // The flag's address for state 0, else 0, as ApplyDownloadStatus gives it.
      return reinterpret_cast<LRESULT>(flag);
    }
    case 4:
    case 5:
      if (data) {
        DownloadRequest& request = *reinterpret_cast<DownloadRequest*>(data);
        if (IsDataJob(code, request.flags.load())) StartDataJob(host, request);
        else StartDownloadWorker(host, request);
      }
      return 0;
    case 8: {
      std::unique_ptr<install::DataInstallLog> log = install::TakeLog(data);
      if (log) host.ShowPrompt(log->text);
      return 0;
    }
    case 9:
      if (host.FrameWindow()) ::SendMessage(host.FrameWindow(), WM_COMMAND, 30027, 0);
      return 1;
    case 10:
      if (data) {
        DownloadRequest& request = *reinterpret_cast<DownloadRequest*>(data);
        // Replaces all flags the sender had set; with List the worker reads the names and not the
        // single name.
        request.flags.store(DownloadFlags::List);
        if (!request.window) request.window = host.FrameWindow();
        StartDownloadWorker(host, request);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT HandleDownloadMessage(FrameServiceHost& host, WPARAM code, LPARAM data, size_t dataSize) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 4:
      host.Reload(int(code));
      return 0;
    case 3:
      if (data) host.OpenExpressText(reinterpret_cast<const char*>(data));
      return 0;
    case 5: {
      std::lock_guard<std::mutex> lock(g_routineLock);
      return g_routine ? reinterpret_cast<LRESULT>(&g_routine) : 0;
    }
    case 6: {
      // Static, because the answer is an address the caller uses after this function has returned.
      // There is one pair for the whole program, so each call rewrites the request of the one
      // before.
      static DownloadRequest history;
      static struct {
        int (*routine)(DownloadRequest*);
        DownloadRequest* request;
      } pair = {&DownloadWorker, &history};
      history.flags.store(DownloadFlags::OneFile | DownloadFlags::HistoryFinance);
      history.window = reinterpret_cast<HWND>(data);
      history.name = host.SettingFolder() + "hisfinance.dat";
      const uint8_t options[4] = {3, 0, 0, 255};
      memcpy(history.options, options, sizeof options);
      history.values[0] = history.values[1] = 0;
      return reinterpret_cast<LRESULT>(&pair);
    }
    case 1000: {
      const std::vector<uint8_t>* block = UnpackDownloadedData(reinterpret_cast<const void*>(data), dataSize);
      return block ? reinterpret_cast<LRESULT>(block->data()) : 0;
    }
    default:
      return 0;
  }
}

// ---- InfoTree.ini and ServiceTree.ini

CString LookupInfoTree(const CString& path, int index, CString* key, CString* section, const char* keyName) {
  CStringArray sections;
  if (!ReadIniKeys(nullptr, sections, path)) return CString();
  int running = 0;
  for (int s = 0; s < sections.GetSize(); ++s) {
    CStringArray keys;
    ReadIniKeys(sections[s], keys, path);
    for (int k = 0; k < keys.GetSize(); ++k) {
      CString value;
      if (!ReadIniString(sections[s], keys[k], value, path) || value.IsEmpty()) continue;
      const bool match = keyName ? keys[k].CompareNoCase(keyName) == 0 : running == index;
      ++running;
      if (!match) continue;
      if (key) *key = keys[k];
      if (section) *section = sections[s];
      return value;
    }
  }
  return CString();
}

// The position in the list plus one is the kind, so "url" is 1 and "xiadan" 4. OpenServiceLink
// sends the number on as the record's type, so the order must not change.
int GetLinkSchemeKind(const CString& word) {
  static const char* const words[] = {"url", "urlie", "txt", "xiadan"};
  for (int i = 0; i < 4; ++i)
    if (word.CompareNoCase(words[i]) == 0) return i + 1;
  return 0;
}

// Items are trimmed and empty ones dropped: "a, ,b," gives a and b.
std::vector<CString> SplitCommaList(const CString& text) {
  std::vector<CString> items;
  for (int start = 0; start <= text.GetLength();) {
    const int comma = text.Find(',', start);
    CString item = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
    item.Trim();
    if (!item.IsEmpty()) items.push_back(item);
    if (comma < 0) break;
    start = comma + 1;
  }
  return items;
}

CString UrlEncode(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    // Made unsigned first: as a signed char a byte above 127 would be negative, which isalnum does
    // not allow and which would print as more than two hex digits. A space gives %20, and a
    // multibyte character one group for each byte.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      CString hex;
      hex.Format("%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Fills the first user, password and code placeholder, in that order. User and password are
// encoded first, which turns each '%' into %25, so neither can bring in a placeholder that a later
// step would fill.
CString FillLinkTarget(const CString& target, const LinkLogin& login, const CString& code, bool* refused) {
  if (refused) *refused = false;
  CString text = target;
  int at = FindNoCase(text, "%%USER");
  if (at >= 0) text = ReplaceFirstAt(text, at, 6, UrlEncode(login.user));
  at = FindNoCase(text, "%%PASSWORD");
  if (at >= 0) {
    // The password goes only into an https address whose host equals a listed one, without regard
    // to case. Otherwise its placeholder is replaced by nothing, refused is set, and the rest of
    // the target is still returned.
    bool allowed = text.Left(8).CompareNoCase("https://") == 0;
    if (allowed) {
      allowed = false;
      const CString hostName = AddressHost(text);
      for (const CString& listed : login.passwordHosts)
        if (!listed.IsEmpty() && hostName.CompareNoCase(listed) == 0) allowed = true;
    }
    if (!allowed && refused) *refused = true;
    text = ReplaceFirstAt(text, at, 10, allowed ? UrlEncode(login.password) : CString());
  }
  at = text.Find("%s");
  // Without a code the "%s" stays in the text.
  if (at >= 0 && !code.IsEmpty()) text = ReplaceFirstAt(text, at, 2, code);
  return text;
}

CString FrameServiceHost::ProgramFolder() { return GetProgramPath(); }
CString FrameServiceHost::SettingFolder() { return GetSystemPath(4); }
void FrameServiceHost::Log(const CString& text) { WriteRunLog(text); }
CString FrameServiceHost::ResourceString(UINT id) {
  CString text;
  // An unknown id gives an empty text, which OpenServiceForum takes as no address.
  if (!text.LoadString(id)) text.Empty();
  return text;
}

// The link is a list split at ';': the target, a word that chooses the action, and for "express" a
// further word. Empty fields are kept so that the positions hold. Fewer than two fields do
// nothing, and an unknown word goes out as an information request with key and name.
void OpenServiceLink(FrameServiceHost& host, const CString& link, const CString& key, const CString& name,
                     const LinkLogin& login, const CString& currentCode) {
  std::vector<CString> fields;
  int start = 0;
  for (;;) {
    const int at = link.Find(';', start);
    fields.push_back(at < 0 ? link.Mid(start) : link.Mid(start, at - start));
    if (at < 0) break;
    start = at + 1;
  }
  if (fields.size() < 2) return;
  const int kind = GetLinkSchemeKind(fields[1]);
  if (kind >= 1 && kind <= 4) {
    bool refused = false;
    const CString target = FillLinkTarget(fields[0], login, currentCode, &refused);
    if (refused) host.Log("link password left out (not an https address of a listed host): " + name);
    CompileDragData record;
    record.m_nType = kind;
    record.SetName(target);
    host.SendDrag(DragAction::OpenFile, record);
    return;
  }
  if (fields[1] == "express") {
    if (fields.size() < 3) {
      host.OpenFormulaManager();
    } else if (fields[2] == "Tech") {
      CompileDragData record;
      record.SetName(fields[0]);
      host.SendDrag(DragAction::Formula, record);
    }
    return;
  }
  if (fields[1] == "info") {
    if (host.LocalStoreOpen()) host.Ask("没有发现任何<" + name + ">数据!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  host.SendInfoRequest(key, name);
}

// ---- plug-ins and the trading client

bool IsPlugInName(const CString& fileName) {
  const int dot = fileName.ReverseFind('.');
  return dot >= 0 && fileName.Mid(dot + 1).CompareNoCase("dll") == 0;
}

namespace {
// The program's loaded plug-ins by path.
std::map<CString, std::unique_ptr<COutDataDll>>& PlugInBindings() {
  static std::map<CString, std::unique_ptr<COutDataDll>> bindings;
  return bindings;
}
}  // namespace

// Pointers given out by GetPlugInLibrary are dead after this; the count is taken before the map is
// emptied.
int ReleaseLibraryMap() {
  auto& bindings = PlugInBindings();
  const int released = static_cast<int>(bindings.size());
  bindings.clear();  // each binding frees its library
  return released;
}

// Takes a bare file name only: with a separator or ".." it gives null, so the path stays in the
// program folder. The map owns the binding, and later calls for the same path get the same one.
COutDataDll* GetPlugInLibrary(const CString& programFolder, const CString& fileName) {
  auto& bindings = PlugInBindings();
  if (fileName.IsEmpty() || fileName.Find('/') >= 0 || fileName.Find('\\') >= 0 || fileName.Find("..") >= 0)
    return nullptr;
  // kept by path, and only once bound: a plug-in that is not there yet is
  // looked for again, and another program folder has plug-ins of its own
  const CString path = programFolder + fileName;
  auto found = bindings.find(path);
  if (found == bindings.end()) {
    auto binding = std::make_unique<COutDataDll>(path.GetString());
    if (!binding->IsBound()) return nullptr;
    found = bindings.emplace(path, std::move(binding)).first;
  }
  return found->second.get();
}

// A plug-in name calls that plug-in with the text and the number; any other name starts or toggles
// the trading client, whatever the name is. 0 is also the answer when an argument or the plug-in
// is not there.
int RunExternalProgram(FrameServiceHost& host, const char* file, const char* text, const char* number) {
  if (!file) return 0;
  CString name(file);
  name.TrimLeft();
  if (name.IsEmpty()) return 0;
  if (!IsPlugInName(name)) {
    StartTradingClient(host);
    return 0;
  }
  COutDataDll* binding = GetPlugInLibrary(host.ProgramFolder(), name);
  if (!text || !number || !binding) return 0;
  DataBlock input;
  input.SetText(text);
  void* output = nullptr;
  return binding->GetOutData(&input, &output, atoi(number));
}

bool TradingClient::Running() const {
  if (!pid) return false;
  // A wait of 0 milliseconds returns at once: false means the process has not ended.
  return WaitForProcessesToEnd({pid}, 0) == false;
}

TradingClient& TrackedTradingClient() {
  static TradingClient client;
  return client;
}

CString TradingClientCommandLine(HWND mainWindow) {
  CString line;
  // the window in full: the upper half of a handle names its process, and
  // the client reports back to the window it names
  line.Format("%d %lld", 4, static_cast<long long>(reinterpret_cast<intptr_t>(mainWindow)));
  return line;
}

// Returns 1 only when a new client process was started. An embedded trading area is toggled
// instead, and a running client has to close first, with the user's consent.
int StartTradingClient(FrameServiceHost& host) {
  if (host.TradingAreaVisible() || host.HasEmbeddedTradeWindow()) {
    host.ToggleTradingArea();
    return 0;
  }
  const CString folder = host.ProgramFolder();
  const CString config = folder + "iconfig.ini";
  TradingClient& client = TrackedTradingClient();
  if (client.Running()) {
    if (host.Ask("当前交易窗口正在运行，确定关闭？", "", MB_OKCANCEL | MB_SYSTEMMODAL) != IDOK) return 0;
    // The client is asked to close so that it logs out and keeps its
    // orders; it is never killed, and only a process of this user is asked.
    ProcessManager manager;
    manager.InitPSAPI();
    manager.AskToEnd(client.pid);
    // The start goes on only after the old client has really ended; if the time runs out, its
    // process id stays tracked and the next call asks again.
    if (!WaitForProcessesToEnd({client.pid}, TradingClientCloseMs)) {
      host.Log("the trading client did not close");
      return 0;
    }
    client.pid = 0;
  }
  CString order = ReadIniText("ICONFIG", "ORDER", "", config);
  order.Trim();
  // The name comes from a settings file and is joined to the program folder, so an empty or
  // overlong one, an absolute path, a drive or a ".." is turned down.
  if (order.GetLength() > 255 || order.IsEmpty() || order.Find("..") >= 0 || order[0] == '/' || order[0] == '\\' ||
      order.Find(':') >= 0) {
    host.Log("no trading client program in the program folder: " + order);
    return 0;
  }
  const CString arguments = TradingClientCommandLine(host.MainWindow());
  CString logLine;
  logLine.Format("QVChildFrame: Emulator = %s", arguments.GetString());
  host.Log(logLine);
  const CString program = folder + order;
  CString commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  // CreateProcess may write into its command line, so it gets a writable copy; the + 1 takes the
  // ending zero along.
  std::vector<char> line(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
  if (!CreateProcess(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0;
  client.pid = process.dwProcessId;
  // Closing the handles does not end the client; only its process id is kept, for Running and the
  // next start.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return 1;
}

// ---- help and the forum

void OpenHelpTopics(FrameServiceHost& host) {
  const CString help = host.SettingFolder() + "help.chm";
  struct stat st;
  if (stat(platform::NativePath(help).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    host.OpenTarget(help);
    return;
  }
  if (host.Ask("帮助文件不存在，是否下载？", "提示", MB_YESNO | MB_ICONWARNING) != IDYES) return;
  if (!host.Connected()) {
    host.Ask("由于没有连接服务器，无法完成此功能。\n请在保持连接的情况下使用此功能！", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  host.RequestHelpFile();
  // a new window in place of any open one
  ApplyDownloadStatus(2, 0, 0);
  host.ProgressChanged();
  ApplyDownloadStatus(0, 0, 0);
  // Has to follow state 0, which would reset both the text and the shown flag.
  DownloadProgress().text = "正在下载帮助，正常情况下请别退出...";
  DownloadProgress().shown = true;
  host.ProgressChanged();
}

void OpenServiceForum(FrameServiceHost& host) {
  // The index of 0 plays no part, since a key name is given. The setting wins over the resource
  // text, and either is opened only if IsOpenableLink accepts it.
  CString address = LookupInfoTree(host.SettingFolder() + "InfoTree.ini", 0, nullptr, nullptr, ForumKey);
  if (address.IsEmpty()) address = host.ResourceString(ForumCommand);
  address.Trim();
  CString target;
  if (!address.IsEmpty() && IsOpenableLink(address, &target)) host.OpenTarget(target);
  else if (!address.IsEmpty()) host.Log("refused link: " + address);
}

namespace {
std::vector<HWND>& CommDataReceivers() {
  static std::vector<HWND> receivers;
  return receivers;
}
}  // namespace

// Null and windows already in the list are ignored, so a window gets each notification once and
// one removal is enough.
void AddCommDataReceiver(HWND window) {
  std::vector<HWND>& receivers = CommDataReceivers();
  if (window && std::find(receivers.begin(), receivers.end(), window) == receivers.end()) receivers.push_back(window);
}

void RemoveCommDataReceiver(HWND window) {
  std::vector<HWND>& receivers = CommDataReceivers();
  receivers.erase(std::remove(receivers.begin(), receivers.end(), window), receivers.end());
}

void SendToCommDataReceivers(UINT message, WPARAM wParam, LPARAM lParam) {
  // a copy: a receiver may come or go while it handles the notification
  const std::vector<HWND> receivers = CommDataReceivers();
  // The receiver added last is told first. Each handle is tested just before its turn, because an
  // earlier receiver may have destroyed that window; one added during the round waits for the next
  // notification.
  for (auto it = receivers.rbegin(); it != receivers.rend(); ++it)
    if (::IsWindow(*it)) ::SendMessage(*it, message, wParam, lParam);
}

}  // namespace qshell
