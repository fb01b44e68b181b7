// The child frame's services: where dragged codes go, the object commands,
// periods and wizard keys, downloads with their worker and progress, the
// unpacking of answers, InfoTree.ini lookups, service links with their
// placeholders, out-data plug-ins and the trading client as a tracked
// child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stddef.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <afxwin.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "platform/base/tests/temp_folder.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/tests/main_frame_fixture.h"
#include "quotation/shell/tests/page_view_fixture.h"
#include "quotation/shell/ShellRules.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;

namespace {

// The code is copied as at most six bytes with no terminating zero. `info` starts zeroed, so a
// shorter code is padded with zeros and two records of the same code compare equal byte for byte.
CompileDragData DragOf(const char* name, short type = 0x1101, const char* code = "600000") {
  CompileDragData record;
  record.SetName(name);
  CodeInfo info{};
  info.type = type;
  memcpy(info.code, code, strlen(code) < 6 ? strlen(code) : 6);
  SetDragRecordCode(record, info);
  return record;
}

// The chart page reads the keyboard wizard's instrument from the drag
// record as bytes: the code words after the type and the 256-byte name.
static_assert(offsetof(CompileDragData, m_nValues) == 260, "the code words of the drag record");
// The name field takes 256 of the first 260 bytes, which leaves 4 for the type in front of it, and
// 88 bytes from m_nValues to the end. Checking the total as well catches a field added or resized
// behind the code words, which the offset check above would let pass.
static_assert(sizeof(CompileDragData) == 348, "the drag record is 348 bytes");

// The table drives DragCodeToPage through text, action and current instrument type. -1 means that
// the text opens no page. The type is consulted for the empty text: with action 4096, 0x1401 gives
// the report page and 0x1101 gives nothing. Action 4101 gives the report page for "xyz", although
// the three characters "123" open none under action 4096.
TEST(DragTargets, CodeTextsOpenTheirPagesByLength) {
  struct Case {
    const char* text;
    int action;
    short current;
    // The expected page or command number, or -1 where the text leads nowhere.
    int page;
  } cases[] = {
      {"5", 4096, 0x1101, ReportPage},    // one character: a shortcut of the table
      {"05", 4096, 0x1101, SpecialPage},  // two characters: the special page
      {"0", 4096, 0x1101, 30134},
      {"8", 4096, 0x1101, -1},  // no shortcut 8
      {"01", 4096, 0x1101, TechnicalPage},
      {"06", 4096, 0x1101, 26236},
      {"09", 4096, 0x1101, LineStudyBar},
      {"10", 4096, 0x1101, 28491},
      {"61", 4096, 0x1101, ReportPage},
      {"73", 4096, 0x1101, 28691},
      {"83", 4096, 0x1101, MultiChartPage},
      {"8512", 4096, 0x1101, MultiChartPage},
      {"31", 4096, 0x1101, -1},  // a shortcut outside the ranges
      {"77", 4096, 0x1101, -1},  // no shortcut
      {"123", 4096, 0x1101, -1},
      {"", 4096, 0x1401, ReportPage},  // a block as current instrument
      {"", 4096, 0x1101, -1},
      {"xyz", 4101, 0x1101, ReportPage},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.page, DragCodeToPage(c.text, c.action, c.current)) << '"' << c.text << "\" " << c.action;
}

// CheckDragCommand gives three kinds of answer: 0 when the current page keeps the drag, 1 when it
// is handed on, and a larger number as the command of the page to open. The view holds an
// instrument of type 0x1201 while the passed type is 0x1101, so the checks below can tell which of
// the two was used.
TEST(DragTargets, TheCurrentPageKeepsWhatBelongsToIt) {
  DropView cut;
  cut.kind = DropView::CutPage;
  cut.hasCode = true;
  cut.code.type = 0x1201;
  memcpy(cut.code.code, "000002", 6);

  // the actions decided without a record or a view
  EXPECT_EQ(1, CheckDragCommand(4104, nullptr, cut, 0x1101));
  EXPECT_EQ(0, CheckDragCommand(4109, nullptr, cut, 0x1101));
  EXPECT_EQ(1, CheckDragCommand(4096, nullptr, cut, 0x1101));
  // With a default DropView there is no page to keep the drag, so the text alone decides, and "09"
  // comes back as its page command.
  CompileDragData record = DragOf("09");
  EXPECT_EQ(LineStudyBar, CheckDragCommand(4096, &record, DropView(), 0x1101));
  record = DragOf("");
  EXPECT_EQ(1, CheckDragCommand(4096, &record, DropView(), 0x1101));

  // the technical pages take the view's instrument into the record
  record = DragOf("01");
  // The call writes into the record it is given. DragOf filled in 0x1101 and 600000, and
  // afterwards the record holds the view's 0x1201 and 000002, so a caller that still needs the
  // dropped instrument must copy it first.
  EXPECT_EQ(0, CheckDragCommand(4096, &record, cut, 0x1101));
  EXPECT_EQ(0x1201, DragRecordCode(record).type);
  EXPECT_EQ(0, memcmp("000002", DragRecordCode(record).code, 6));

  // a stock dropped on a split chart page stays; an index goes elsewhere
  DropView split = cut;
  // Only the split flag differs from `cut`. The same stock dropped on the unsplit copy gives 1
  // below, which shows that the flag makes the difference and not the kind of page.
  split.inSplit = true;
  CompileDragData stock = DragOf("", 0x1101, "600000");
  EXPECT_EQ(0, CheckDragCommand(4096, &stock, split, 0x1101));
  // The index differs from the stock in the last digit of its type, 0x1100 against 0x1101. That is
  // enough to send it on from a split chart page, while a tab manager keeps it.
  CompileDragData index = DragOf("", 0x1100, "000001");
  EXPECT_EQ(1, CheckDragCommand(4096, &index, split, 0x1101));
  EXPECT_EQ(1, CheckDragCommand(4096, &stock, cut, 0x1101));  // not split
  DropView tabs = split;
  tabs.kind = DropView::TabManager;
  EXPECT_EQ(0, CheckDragCommand(4096, &index, tabs, 0x1101));
  DropView menu = split;
  // A menu page hands on even a stock that the split chart page would keep, so the kind of view
  // counts as well as the split flag.
  menu.kind = DropView::MenuPage;
  EXPECT_EQ(1, CheckDragCommand(4096, &stock, menu, 0x1101));

  // the drop test of page views: same market type only
  EXPECT_EQ(0, AcceptsStockDrop(&cut, 4096, &stock));
  // The view shows type 0x1201. The 0x1101 stock was refused above, and another code of type
  // 0x1201 is accepted here. The two lines after it show that action 4101, or having no view at
  // all, skips this comparison.
  CompileDragData sameMarket = DragOf("", 0x1201, "000005");
  EXPECT_EQ(1, AcceptsStockDrop(&cut, 4096, &sameMarket));
  EXPECT_EQ(1, AcceptsStockDrop(&cut, 4101, &stock));
  EXPECT_EQ(1, AcceptsStockDrop(nullptr, 4096, &stock));
}

// An item is read as raw bytes: the kind as a 32-bit number in the first four, and a letter in the
// byte right after it. Kind 272 leads to the multi chart page with 'J' and to the report page with
// 'K'. An unlisted kind and a null item both give -1.
TEST(DragTargets, DisplayItemsAndPeriodTexts) {
  CompileDragItem item;
  const int32_t report = 130, chart = 272, other = 80;
  memcpy(item.m_bytes, &report, 4);
  EXPECT_EQ(ReportPage, DragItemToCommand(&item));
  memcpy(item.m_bytes, &chart, 4);
  item.m_bytes[4] = 'J';
  EXPECT_EQ(MultiChartPage, DragItemToCommand(&item));
  item.m_bytes[4] = 'K';
  EXPECT_EQ(ReportPage, DragItemToCommand(&item));
  memcpy(item.m_bytes, &other, 4);
  EXPECT_EQ(-1, DragItemToCommand(&item));
  EXPECT_EQ(-1, DragItemToCommand(nullptr));

  // A period with a command of its own, such as M15, returns that command with type -1 and length
  // 0. One without, such as M20, falls back to the shared command 29863, and the type (0 for D, 1
  // for M, 2 for S) and the length say which period is meant. A bare "S" is valid with length 0.
  // Unknown and empty texts give command 0.
  struct Case {
    const char* text;
    UINT command;
    int type, length;
  } cases[] = {
      {"M15", 29857, -1, 0}, {"M0", 30049, -1, 0},  {"M60", 29859, -1, 0}, {"M20", 29863, 1, 20},
      {"D1", 29860, -1, 0},  {"D30", 29862, -1, 0}, {"D45", 29863, 0, 45}, {"S", 29863, 2, 0},
      {"S10", 29863, 2, 10}, {"X5", 0, -1, 0},      {"", 0, -1, 0},
  };
  for (const Case& c : cases) {
    const PeriodCommand p = PeriodTextToCommand(c.text);
    EXPECT_EQ(c.command, p.command) << c.text;
    EXPECT_EQ(c.type, p.multiType) << c.text;
    EXPECT_EQ(c.length, p.length) << c.text;
  }
  // These are the profile keys that the frame test at the end reads back after dragging "M20" and
  // "S", so a renamed key would have to change in both places.
  EXPECT_STREQ("多分钟", MultiPeriodLengthKey(1));
  EXPECT_STREQ("多秒钟", MultiPeriodLengthKey(2));
}

// The answer is the character the wizard opens with, or 0 for a key that does not open it. A
// keypad digit has to be translated, because VK_NUMPAD5 is 0x65, which as a character would be
// 'e'.
TEST(KeyboardWizard, KeypadDigitsOpenItFunctionKeysAndModifiersDoNot) {
  EXPECT_EQ('5', WizardKeyForMessage(WM_KEYDOWN, VK_NUMPAD5, false, false, false));
  EXPECT_EQ('0', WizardKeyForMessage(WM_KEYDOWN, VK_NUMPAD0, false, false, false));
  // Virtual key codes overlap with printable characters: VK_F5 is 0x74, the same number as 't',
  // and VK_PRIOR is 0x21, the same as '!'. Passing the code straight through would therefore open
  // the wizard with a letter nobody typed.
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYDOWN, VK_F5, false, false, false));
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYDOWN, VK_RETURN, false, false, false));
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYDOWN, VK_PRIOR, false, false, false));
  EXPECT_EQ('A', WizardKeyForMessage(WM_KEYDOWN, 'A', false, false, false));
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYDOWN, 'A', false, true, false));
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYDOWN, 'A', false, false, true));
  EXPECT_EQ(0, WizardKeyForMessage(WM_KEYUP, 'A', false, false, false));
  EXPECT_TRUE(CharOpensWizard('6'));
  EXPECT_FALSE(CharOpensWizard('+'));
  EXPECT_FALSE(CharOpensWizard(VK_ESCAPE));
  // The mark works once. Taking it also clears it, so a single character is swallowed and the next
  // one is handled as usual.
  SetSwallowNextChar(true);
  EXPECT_TRUE(TakeSwallowNextChar());
  EXPECT_FALSE(TakeSwallowNextChar());
}

// Stands in for the frame behind OnObjectCommand. Actions go into one list in the order they
// happen, so a test can check the order as well as the set, and express requests are kept apart
// with their pointers.
class RecordingObjects : public ObjectCommandHost {
 public:
  // ChartOptions hands this out by reference, so the tested code changes the bits in place and a
  // test reads the result here.
  uint64_t options = 0;
  std::vector<std::string> calls;
  std::vector<ExpressRequest> requests;
  // Only the address matters. It serves as the identity of the formula found, and the requests are
  // compared against it.
  int formula = 0;
  uint64_t& ChartOptions() override { return options; }
  void* FindFormula(const CString& name, BYTE) override {
    calls.push_back("find " + std::string(name.GetString()));
    return name == "MACD" ? &formula : nullptr;
  }
  int OpenExpress(const ExpressRequest& request) override {
    requests.push_back(request);
    return 1;
  }
  void GeneralCommand(UINT id) override { calls.push_back("command " + std::to_string(id)); }
  void ShowCostDialog() override { calls.push_back("cost"); }
  void ApplyChartColorScheme() override { calls.push_back("scheme"); }
  void RefreshCostPane() override { calls.push_back("cost pane"); }
  void RedrawActivePane() override { calls.push_back("redraw"); }
};

// The undefined suffix is cut from the record's own name before the command is judged: the name
// reads "MACD" afterwards even for 28000, which returns 0 and makes no request. Each case gets a
// fresh host, so a request left by one command cannot pass for the next one's.
TEST(ObjectCommands, FormulasByNameWithTheUndefinedSuffixAndTheirRequests) {
  struct Case {
    UINT command;
    int result;
    int code;  // -1: no request
  } cases[] = {{28719, 1, -1},    {28720, 1, 0x200}, {28721, 1, 0x300},
               {28723, 1, 0x100}, {28735, 1, 0xF00}, {28000, 0, -1}};
  for (const Case& c : cases) {
    RecordingObjects host;
    ObjectRecord record;
    record.name = CString("MACD") + UndefinedFormulaSuffix;
    EXPECT_EQ(c.result, OnObjectCommand(host, c.command, &record)) << c.command;
    EXPECT_EQ("MACD", std::string(record.name.GetString()));
    ASSERT_EQ(c.code < 0 ? 0u : 1u, host.requests.size()) << c.command;
    // Commands without a request leave the list empty, so the checks below must not index into it.
    if (c.code < 0) continue;
    EXPECT_EQ(c.code, host.requests[0].m_wCode);
    // the formula where the formula library reads it: the second pointer
    if (c.code == 0x200 || c.code == 0x300) {
      EXPECT_EQ(nullptr, host.requests[0].m_pFirst);
      EXPECT_EQ(&host.formula, host.requests[0].m_pSecond);
    } else if (c.code == 0x100) {
      // Code 0x100 is the request that also carries the caller's record, in the first pointer. The
      // formula stays in the second, as with 0x200 and 0x300.
      EXPECT_EQ(&record, host.requests[0].m_pFirst);
      EXPECT_EQ(&host.formula, host.requests[0].m_pSecond);
    } else {
      EXPECT_EQ(nullptr, host.requests[0].m_pFirst);
    }
  }
  RecordingObjects host;
  ObjectRecord unknown;
  unknown.name = "NOSUCH";
  // A name that FindFormula does not know ends the command with 0 before a request is built.
  EXPECT_EQ(0, OnObjectCommand(host, 28720, &unknown));
  EXPECT_TRUE(host.requests.empty());
  // Without a record there is no formula to look up, so the id is passed on unchanged to the
  // general command handler.
  EXPECT_EQ(0, OnObjectCommand(host, 30000, nullptr));
  EXPECT_EQ("command 30000", host.calls.back());
}

// The number behind ChartNumberCommand selects the action. The three scheme bits 0x800000,
// 0x1000000 and 0x2000000 exclude each other, while unrelated bits must survive: from 0x1000000 |
// 0x4, number 57 leaves 0x800000 | 0x4, and 59 then leaves 0x2000000 | 0x4.
TEST(ObjectCommands, ColourSchemesLeaveOneBitAndTheCostDialogNeedsItClear) {
  RecordingObjects host;
  host.options = 0x1000000 | 0x4;
  EXPECT_EQ(1, OnObjectCommand(host, ChartNumberCommand, nullptr, 57));
  EXPECT_EQ(uint64_t(0x800000 | 0x4), host.options);
  // The order is part of the check: the scheme is applied first, so the cost pane and the redraw
  // after it already work with the new colours.
  EXPECT_EQ((std::vector<std::string>{"scheme", "cost pane", "redraw"}), host.calls);
  EXPECT_EQ(1, OnObjectCommand(host, ChartNumberCommand, nullptr, 59));
  EXPECT_EQ(uint64_t(0x2000000 | 0x4), host.options);
  host.calls.clear();
  EXPECT_EQ(1, OnObjectCommand(host, ChartNumberCommand, nullptr, 27));
  EXPECT_EQ(std::vector<std::string>{"cost"}, host.calls);
  // With this bit set, number 27 does nothing at all, not even the redraw that an unrelated number
  // such as 12 causes.
  host.options |= 0x800000;
  host.calls.clear();
  OnObjectCommand(host, ChartNumberCommand, nullptr, 27);
  EXPECT_TRUE(host.calls.empty());
  OnObjectCommand(host, ChartNumberCommand, nullptr, 12);
  EXPECT_EQ(std::vector<std::string>{"redraw"}, host.calls);
}

// ---- downloads

class RecordingServices : public FrameServiceHost {
 public:
  // Serves as both the program folder and the setting folder, so one temporary folder can hold
  // every file a test needs.
  CString folder;
  std::vector<std::string> asked, logged, opened, drags, started;
  std::vector<CompileDragData> dragRecords;
  // Starts as a refusal, so a question that a test did not expect does not set anything off.
  int answer = IDCANCEL;
  bool connected = false;
  int helpRequests = 0;
  bool exitPosted = false;
  CString ProgramFolder() override { return folder; }
  CString SettingFolder() override { return folder; }
  int Ask(const CString& text, const CString&, UINT) override {
    asked.push_back(text.GetString());
    return answer;
  }
  void Log(const CString& text) override { logged.push_back(text.GetString()); }
  void OpenTarget(const CString& target) override { opened.push_back(target.GetString()); }
  LRESULT SendDrag(int action, CompileDragData& record) override {
    drags.push_back(std::to_string(action) + " " + std::to_string(record.m_nType) + " " + record.m_szName);
    return 0;
  }
  bool Connected() override { return connected; }
  void RequestHelpFile() override { ++helpRequests; }
  void PostExit() override { exitPosted = true; }
  void StartProgram(const CString& path, const CString& parameter) override {
    started.push_back(std::string(path.GetString()) + " " + parameter.GetString());
  }
  // A made-up handle that is not a window. The trading client test looks for the same 4242 in the
  // arguments its script receives.
  HWND MainWindow() override { return reinterpret_cast<HWND>(intptr_t(4242)); }
  std::map<UINT, CString> strings;
  // An id that was not set gives an empty string. Asking with count() first keeps the lookup from
  // adding an entry to the map.
  CString ResourceString(UINT id) override { return strings.count(id) ? strings[id] : CString(); }
};

// `folder` must stay declared before `path`, because members are initialised in that order and
// `path` is built from it. The added slash lets file names be appended directly.
struct TempFolder {
  suitepaths::TempFolder folder{"frameservices"};
  std::string path = folder.path() + "/";
  // The stream is a temporary, so the file is flushed and closed before Write returns. Writing the
  // same name again replaces the old content, which the tests use to change a setting midway.
  void Write(const std::string& name, const std::string& text) { std::ofstream(path + name) << text; }
};

// The processing flag and the progress state belong to the whole process, so the flag is reset
// before the first step. State 0 raises the flag to 1 and returns its address, states 4 and 5
// report progress as done divided by total (50 / 200 is 0.25), and state 2 ends the display.
TEST(Downloads, ProgressTextsAndTheSecondDownloadIsRefused) {
  RecordingServices host;
  DownloadProcessingFlag().store(0);
  std::atomic<int>* flag = ApplyDownloadStatus(0, 0, 0);
  ASSERT_EQ(&DownloadProcessingFlag(), flag);
  EXPECT_EQ(1, flag->load());
  EXPECT_TRUE(DownloadProgress().exists);
  EXPECT_EQ(4, DownloadProgress().mode);
  EXPECT_EQ("准备...", std::string(DownloadProgress().text));
  ApplyDownloadStatus(4, 200, 50);
  EXPECT_EQ("进行中: 50 / 200", std::string(DownloadProgress().text));
  EXPECT_DOUBLE_EQ(0.25, DownloadProgress().position);
  EXPECT_TRUE(DownloadProgress().shown);
  // Without a case of its own, a total of 0 would mean dividing by zero.
  ApplyDownloadStatus(5, 0, 0);  // a total of 0 shows position 0
  EXPECT_DOUBLE_EQ(0.0, DownloadProgress().position);

  // a download while one runs starts no worker; No keeps the first going
  int calls = 0;
  SetDownloadRoutine([&](const DownloadCall&) { ++calls; });
  DownloadRequest request;
  request.flags = DownloadFlags::OneFile;
  request.name = "finance.dat";
  // Both answers make StartDownloadWorker return false. No leaves the flag at 1. Yes only stops
  // the running transfer, lowering the flag and raising the stop count by one, and does not go on
  // to start the new download, which is why the routine was never called.
  host.answer = IDNO;
  EXPECT_FALSE(StartDownloadWorker(host, request));
  EXPECT_EQ(1, DownloadProcessingFlag().load());
  const unsigned stops = DownloadStopCount();
  host.answer = IDYES;
  EXPECT_FALSE(StartDownloadWorker(host, request));
  EXPECT_EQ(0, DownloadProcessingFlag().load());
  EXPECT_EQ(stops + 1, DownloadStopCount()) << "the running transfer hears the stop";
  EXPECT_EQ(2u, host.asked.size());
  EXPECT_EQ(0, calls);

  // the end closes the window (also through the posted record of a worker)
  install::ProgressChannel channel;
  HandleDownloadDataMessage(host, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{2, 0, 0, "", 2}));
  EXPECT_FALSE(DownloadProgress().exists);
  SetDownloadRoutine(nullptr);
}

// The routine runs on the worker's thread while the test waits on its own, so `calls` and
// `otherThread` are touched there only under `lock`.
TEST(Downloads, AListBecomesOneCallPerNameOnTheWorkerThread) {
  RecordingServices host;
  DownloadProcessingFlag().store(0);
  std::mutex lock;
  std::condition_variable done;
  std::vector<DownloadCall> calls;
  std::thread::id caller = std::this_thread::get_id();
  bool otherThread = true;
  SetDownloadRoutine([&](const DownloadCall& call) {
    std::lock_guard<std::mutex> hold(lock);
    otherThread = otherThread && std::this_thread::get_id() != caller;
    calls.push_back(call);
    done.notify_all();
  });
  {
    // the request lives only until the starter returns, as a caller's stack record does
    DownloadRequest request;
    request.names = {"a.dat", "b.dat", "c.dat"};
    request.window = reinterpret_cast<HWND>(intptr_t(7));
    EXPECT_EQ(0, HandleDownloadDataMessage(host, 10, reinterpret_cast<LPARAM>(&request)));
    // The starter returns only after the worker has let go of the request, which the cleared
    // Starting bit shows. That is what allows `request` to be destroyed at the end of this block
    // while the three calls may still be running.
    EXPECT_EQ(0, request.flags.load() & DownloadFlags::Starting);
  }
  std::unique_lock<std::mutex> hold(lock);
  // The predicate is checked before waiting, so calls that finished before this line are not
  // missed. The time limit turns a worker that never delivers into a failure instead of a hang.
  ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return calls.size() == 3; }));
  EXPECT_TRUE(otherThread);
  const char* names[] = {"a.dat", "b.dat", "c.dat"};
  for (int i = 0; i < 3; ++i) {
    // The request itself set no flags. The worker splits the list into single-file calls and sets
    // OneFile on each of them, keeping the order of the names.
    EXPECT_EQ(DownloadFlags::OneFile, calls[i].flags);
    EXPECT_EQ(names[i], std::string(calls[i].name));
    EXPECT_EQ(0, calls[i].options[3]);
  }
  hold.unlock();
  SetDownloadRoutine(nullptr);

  // without the store's service the worker does nothing, and lets go at once
  DownloadRequest alone;
  // Starting is set by hand here, as a starter waiting for the worker would have it. The worker
  // has to clear it even with no routine installed, or such a starter would wait forever. OneFile
  // stays untouched.
  alone.flags = DownloadFlags::OneFile | DownloadFlags::Starting;
  EXPECT_EQ(0, DownloadWorker(&alone));
  EXPECT_EQ(DownloadFlags::OneFile, alone.flags.load());
  EXPECT_EQ(0, HandleDownloadMessage(host, 5, 0, 0));
}

// Message 6 starts nothing itself. It returns the address of a pair, the worker function and a
// filled request, for the caller to run. The 99 passed as the message's argument ends up as the
// request's window.
TEST(Downloads, TheHistoryFinanceRequest) {
  RecordingServices host;
  host.folder = "/tmp/setting/";
  // Repeats the layout behind the returned address: first the routine, then the request. The order
  // must match the one the handler uses, as the cast below checks nothing.
  struct Pair {
    int (*routine)(DownloadRequest*);
    DownloadRequest* request;
  };
  auto* pair = reinterpret_cast<Pair*>(HandleDownloadMessage(host, 6, 99, 0));
  ASSERT_NE(nullptr, pair);
  EXPECT_EQ(&DownloadWorker, pair->routine);
  EXPECT_EQ(DownloadFlags::OneFile | DownloadFlags::HistoryFinance, pair->request->flags.load());
  EXPECT_EQ("/tmp/setting/hisfinance.dat", std::string(pair->request->name));
  EXPECT_EQ(3, pair->request->options[0]);
  EXPECT_EQ(255, pair->request->options[3]);
  EXPECT_EQ(reinterpret_cast<HWND>(99), pair->request->window);
}

// Builds a packed answer: a 12-byte head of three 32-bit numbers (0, packed length, plain length),
// then the zlib stream. Both lengths can be announced falsely to test the checks. An
// `announcedPacked` below 0 means the true length.
std::vector<uint8_t> PackedRecord(const std::string& plain, int32_t announcedPlain, int32_t announcedPacked = -1) {
  uLongf length = compressBound(plain.size());
  // compress() takes the buffer's size in `length` and leaves the real size of the stream there,
  // so the buffer is cut down afterwards.
  std::vector<uint8_t> packed(length);
  compress(packed.data(), &length, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
  packed.resize(length);
  std::vector<uint8_t> record(12);
  const int32_t head[3] = {0, announcedPacked < 0 ? int32_t(length) : announcedPacked, announcedPlain};
  memcpy(record.data(), head, 12);
  record.insert(record.end(), packed.begin(), packed.end());
  return record;
}

TEST(Downloads, PackedAnswersAreUnpackedOnlyWhenTheLengthsAgree) {
  RecordingServices host;
  const std::string text(5000, 'q');
  std::vector<uint8_t> good = PackedRecord(text, int32_t(text.size()));
  // A successful answer is the address of the unpacked text, which lies in the one shared buffer.
  // It holds only as long as that buffer does, and the last case of this test releases it.
  auto address = HandleDownloadMessage(host, 1000, reinterpret_cast<LPARAM>(good.data()), good.size());
  ASSERT_NE(0, address);
  EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(address), text.size()));

  // a plain length of 0 is refused and keeps the buffer
  std::vector<uint8_t> empty = PackedRecord(text, 0);
  EXPECT_EQ(0, HandleDownloadMessage(host, 1000, reinterpret_cast<LPARAM>(empty.data()), empty.size()));
  ASSERT_NE(nullptr, UnpackedDataBuffer());
  // a packed length beyond what arrived, or above the cap, is refused too
  std::vector<uint8_t> cut = PackedRecord(text, int32_t(text.size()), 100000);
  EXPECT_EQ(0, HandleDownloadMessage(host, 1000, reinterpret_cast<LPARAM>(cut.data()), cut.size()));
  // One byte above the cap is enough to be refused. The head is judged before any unpacking, so
  // the buffer of the earlier answer survives.
  std::vector<uint8_t> huge = PackedRecord(text, MaxUnpackedBytes + 1);
  EXPECT_EQ(0, HandleDownloadMessage(host, 1000, reinterpret_cast<LPARAM>(huge.data()), huge.size()));
  ASSERT_NE(nullptr, UnpackedDataBuffer());
  // a length that unpacking does not give releases the buffer
  std::vector<uint8_t> wrong = PackedRecord(text, int32_t(text.size()) + 10);
  // The head looks plausible here, so the data really is unpacked. It gives 5000 bytes where 5010
  // were announced, and the old buffer is already gone when the mismatch shows.
  EXPECT_EQ(0, HandleDownloadMessage(host, 1000, reinterpret_cast<LPARAM>(wrong.data()), wrong.size()));
  EXPECT_EQ(nullptr, UnpackedDataBuffer());
}

// State 9 of a progress record asks for the update program. It starts only when the file lies in
// the program folder and is not on the list of files downloaded in this run. That list belongs to
// the process, so it is emptied before and after.
TEST(Downloads, TheUpdateProgramRunsOnlyFromTheProgramFolderAndNotWhenDownloaded) {
  TempFolder folder;
  RecordingServices host;
  host.folder = folder.path.c_str();
  ForgetDownloadedFiles();
  auto update = [&] {
    HandleDownloadDataMessage(host, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{9, 0, 0, "", 2}));
  };
  update();
  EXPECT_FALSE(host.exitPosted);  // missing
  folder.Write("AutoExe.EXE", "x");
  // the program's folders are written the Windows way
  const std::string windows = platform::WindowsPath(folder.path);
  host.folder = windows.c_str();
  update();
  EXPECT_TRUE(host.exitPosted);
  ASSERT_EQ(1u, host.started.size());
  // The program gets its own folder as the parameter, with a slash in front, and both are written
  // the Windows way.
  EXPECT_EQ(windows + "AutoExe.EXE /" + windows, host.started[0]);
  host.exitPosted = false;
  // The name is noted in lower case while the file is AutoExe.EXE. The start is still refused, so
  // the comparison must ignore case.
  NoteDownloadedFile("autoexe.exe");
  update();
  EXPECT_FALSE(host.exitPosted);
  EXPECT_EQ(1u, host.started.size());
  ForgetDownloadedFiles();
}

// ---- InfoTree.ini and service links

TEST(InfoTree, KeysWithValuesAreCountedOverSectionsAndNamesMatchWithoutCase) {
  TempFolder folder;
  // Keys without a value do not count, and the counting runs on across sections: x is 0, z is 1
  // and W is 2, with y left out. Index 2 therefore finds W in section B.
  folder.Write("InfoTree.ini", "[A]\nx=1\ny=\n[B]\nz=3\nW=4\n");
  const CString path = (folder.path + "InfoTree.ini").c_str();
  CString key, section;
  EXPECT_EQ("4", std::string(LookupInfoTree(path, 2, &key, &section, nullptr)));
  EXPECT_EQ("W", std::string(key));
  EXPECT_EQ("B", std::string(section));
  // When a name is given, the name decides and not the index: "Z" finds z although entry 0 is x.
  // The places for the found key and section may be null.
  EXPECT_EQ("3", std::string(LookupInfoTree(path, 0, nullptr, &section, "Z")));
  EXPECT_EQ("4", std::string(LookupInfoTree(path, 0, nullptr, nullptr, "w")));
  EXPECT_EQ("", std::string(LookupInfoTree(path, 5, nullptr, nullptr, nullptr)));
  EXPECT_EQ("", std::string(LookupInfoTree(path, 0, nullptr, nullptr, "y")));
  EXPECT_EQ("", std::string(LookupInfoTree((folder.path + "none.ini").c_str(), 0, nullptr, nullptr, nullptr)));
}

TEST(ServiceLinks, SchemesAndPlaceholders) {
  EXPECT_EQ(1, GetLinkSchemeKind("URL"));
  EXPECT_EQ(2, GetLinkSchemeKind("urlie"));
  EXPECT_EQ(3, GetLinkSchemeKind("Txt"));
  EXPECT_EQ(4, GetLinkSchemeKind("xiadan"));
  EXPECT_EQ(0, GetLinkSchemeKind("express"));

  LinkLogin login;
  login.user = "li wei&1";
  login.password = "p@ss/1";
  // The password is filled in only for hosts on this list, and only over https.
  login.passwordHosts = {"svc.example.test"};
  bool refused = true;
  // Values are percent-encoded, so the space and the & in "li wei&1" become %20 and %26 and cannot
  // split the query. Placeholders match without regard to case, and only the first %%USER is
  // replaced, so the second one stays as text.
  EXPECT_EQ("https://svc.example.test/q?u=li%20wei%261&p=p%40ss%2F1&c=600000&again=%%USER",
            std::string(FillLinkTarget("https://svc.example.test/q?u=%%user&p=%%PASSWORD&c=%s&again=%%USER", login,
                                       "600000", &refused)));
  EXPECT_FALSE(refused);
  // the password never goes to a plain address or another host
  const char* others[] = {"http://svc.example.test/?p=%%PASSWORD", "https://other.test/?p=%%PASSWORD",
                          "https://svc.example.test.other.test/?p=%%PASSWORD",
                          "https://svc.example.test@other.test/?p=%%PASSWORD"};
  // The four targets are a plain http address, a different host, a host that merely begins with
  // the listed name, and one where the listed name stands before an @ and is user information
  // instead of the host. In each case the placeholder is removed as well, not only left unfilled.
  for (const char* target : others) {
    const std::string out = FillLinkTarget(target, login, "", &refused).GetString();
    EXPECT_TRUE(refused) << target;
    EXPECT_EQ(std::string::npos, out.find("p%40ss")) << target;
    EXPECT_EQ(std::string::npos, out.find("PASSWORD")) << target;
  }
  // without an instrument "%s" stays
  EXPECT_EQ("http://a.test/%s", std::string(FillLinkTarget("http://a.test/%s", login, "", &refused)));

  RecordingServices host;
  // A link is a list of fields separated by semicolons, with the target first and its scheme
  // second. A web address goes out as drag 4105 with the instrument filled in, and an express
  // entry as drag 4099 with the formula's name. With only one field there is no scheme, and
  // nothing is sent.
  OpenServiceLink(host, "http://a.test/%s;URL", "k", "item", login, "AUTD");
  OpenServiceLink(host, "http://a.test/only-one-field", "k", "item", login, "AUTD");
  OpenServiceLink(host, "MACD;express;Tech", "k", "item", login, "AUTD");
  OpenServiceLink(host, "x;info", "k", "研报", login, "AUTD");  // no local store: nothing
  EXPECT_EQ((std::vector<std::string>{"4105 1 http://a.test/AUTD", "4099 -1 MACD"}), host.drags);
  EXPECT_TRUE(host.asked.empty());
}

TEST(HelpLinks, TheHelpFileAndTheForum) {
  TempFolder folder;
  RecordingServices host;
  host.folder = folder.path.c_str();
  host.answer = IDYES;
  // Yes to the first question is not enough: without a connection a second message explains why,
  // and no file is requested.
  OpenHelpTopics(host);  // no file, no connection
  EXPECT_EQ(2u, host.asked.size());
  EXPECT_EQ(0u, host.asked[1].find("由于没有连接服务器"));
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(0, host.helpRequests);
  host.connected = true;
  OpenHelpTopics(host);
  EXPECT_EQ(1, host.helpRequests);
  EXPECT_EQ("正在下载帮助，正常情况下请别退出...", std::string(DownloadProgress().text));
  // The fake host only counts the request and downloads nothing, so the progress it opened is
  // ended by hand before the next step.
  ApplyDownloadStatus(2, 0, 0);
  DownloadProcessingFlag().store(0);
  folder.Write("help.chm", "x");
  // the program's folders are written the Windows way
  host.folder = platform::WindowsPath(folder.path).c_str();
  OpenHelpTopics(host);
  EXPECT_EQ(std::vector<std::string>{platform::WindowsPath(folder.path) + "help.chm"}, host.opened);
  host.folder = folder.path.c_str();

  // Only the value changes between the two versions of the file. The file: address is not opened,
  // so `opened` still holds just the help file from before, while the https address is added.
  folder.Write("InfoTree.ini", std::string("[论坛]\n") + ForumKey + "=file:///etc/passwd\n");
  OpenServiceForum(host);
  EXPECT_EQ(1u, host.opened.size());
  folder.Write("InfoTree.ini", std::string("[论坛]\n") + ForumKey + "=https://forum.example.test/\n");
  OpenServiceForum(host);
  EXPECT_EQ("https://forum.example.test/", host.opened.back());
  // without the key the program's string 30450 serves; without either,
  // nothing opens (there is no built-in address)
  folder.Write("InfoTree.ini", "[论坛]\nother=1\n");
  host.opened.clear();
  OpenServiceForum(host);
  EXPECT_TRUE(host.opened.empty());
  host.strings[ForumCommand] = " https://help.example.test/forum ";
  OpenServiceForum(host);
  EXPECT_EQ(std::vector<std::string>{"https://help.example.test/forum"}, host.opened);
  // The address from the program's string passes the same check as the one from the ini file. The
  // count stays at 1, left from the https address before it, which was opened without its
  // surrounding blanks.
  host.strings[ForumCommand] = "file:///etc/passwd";
  OpenServiceForum(host);
  EXPECT_EQ(1u, host.opened.size());
}

// ---- plug-ins and the trading client

// The test program's folder, where the probes are built.
CString TestProgramFolder() {
  // The result keeps its trailing separator: "/a/b/test" has its last slash at index 4, so Left(5)
  // gives "/a/b/". Both kinds of separator are searched, and the one found further right wins.
  // With neither, both searches give -1 and the folder is empty.
  char exe[1024] = {};
  if (::GetModuleFileNameA(nullptr, exe, sizeof exe) == 0) return CString();
  CString folder(exe);
  return folder.Left(std::max(folder.ReverseFind('/'), folder.ReverseFind('\\')) + 1);
}

TEST(ExternalPrograms, PlugInsOfTheProgramFolderOnly) {
  // the program folder is the test program's, where the probe is built
  // (a test before may have left it at a temporary folder of its own)
  const CString folder = TestProgramFolder();
  ASSERT_FALSE(folder.IsEmpty());
  // The program folder is a setting of the whole process, so the old value is kept here and put
  // back at the end for the tests that follow.
  const CString previous = GetProgramPath();
  UseProgramFolder(folder);
  // a plug-in missing from one folder is still found in another
  testsupport::TempDir other;
  EXPECT_EQ(nullptr, GetPlugInLibrary(CString(other.Path().c_str()), "ShellOutDataProbe.dll"));
  EXPECT_NE(nullptr, GetPlugInLibrary(folder, "ShellOutDataProbe.dll")) << folder.GetString();
  RecordingServices host;
  host.folder = folder;
  // A null name and a name of blanks both count as no plug-in and give 0. In the next call the
  // leading blanks are trimmed and the plug-in is found.
  EXPECT_EQ(0, RunExternalProgram(host, nullptr, "a", "1"));
  EXPECT_EQ(0, RunExternalProgram(host, "   ", "a", "1"));
  // the probe answers the text's length plus the number
  EXPECT_EQ(5 + 7, RunExternalProgram(host, "  ShellOutDataProbe.dll", "hello", "7"));
  // A name with a path is refused, whether it climbs out with ".." or is absolute as below. Only
  // bare names inside the program folder are loaded.
  EXPECT_EQ(0, RunExternalProgram(host, "../shell/ShellOutDataProbe.dll", "hello", "7"));
  EXPECT_EQ(0, RunExternalProgram(host, "NoSuchPlugIn.dll", "hello", "7"));
  EXPECT_EQ(nullptr, GetPlugInLibrary(host.folder, "/tmp/ShellOutDataProbe.dll"));
  UseProgramFolder(previous);
}

// At program end the plug-ins are freed: the map empties, and a plug-in
// asked for again is loaded anew and answers as before.
TEST(ExternalPrograms, TheLibraryMapIsReleasedAtTheEnd) {
  const CString folder = TestProgramFolder();
  ASSERT_FALSE(folder.IsEmpty());
  const CString previous = GetProgramPath();
  UseProgramFolder(folder);
  // Earlier tests may have loaded plug-ins into the same map. Emptying it first makes the count of
  // 1 below exact, since the release returns how many libraries it freed.
  ReleaseLibraryMap();
  ASSERT_NE(nullptr, GetPlugInLibrary(folder, "ShellOutDataProbe.dll"));
  EXPECT_EQ(1, ReleaseLibraryMap());
  EXPECT_EQ(0, ReleaseLibraryMap()) << "nothing left";
  // A pointer obtained before the release must not be used again, as its library has been
  // unloaded. The plug-in has to be asked for anew.
  COutDataDll* again = GetPlugInLibrary(folder, "ShellOutDataProbe.dll");
  ASSERT_NE(nullptr, again);
  DataBlock input;
  input.SetText("abc");
  void* output = nullptr;
  EXPECT_EQ(3 + 2, again->GetOutData(&input, &output, 2));
  EXPECT_EQ(1, ReleaseLibraryMap());
  UseProgramFolder(previous);
}

// Reads the line the fake client writes into its pipe; empty after 10 s.
std::string ReadPipe(const std::string& path) {
  // Opened without blocking, the read end is available at once even if the script has not reached
  // its write yet. A blocking open would wait for the writer with no time limit.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return std::string();
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pollfd watch{fd, POLLIN, 0};
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
         poll(&watch, 1, 10000) > 0) {
    char buffer[128];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A line may arrive in pieces, so bytes are gathered until a newline is among them.
    if (got > 0) line.append(buffer, size_t(got));
    else if (got == 0 && (watch.revents & POLLHUP)) std::this_thread::yield();
  }
  close(fd);
  return line;
}

TEST(TradingClient, StartedAsATrackedChildAndAskedToCloseBeforeTheNext) {
  TempFolder folder;
  RecordingServices host;
  host.folder = folder.path.c_str();
  // ORDER names the file to start and TradeExeName the name by which the external programs refer
  // to the client. A path leading out of the program folder gives 0 and starts nothing.
  folder.Write("iconfig.ini", "[ICONFIG]\nTradeExeName=Corvane.exe\nORDER=../client.sh\n");
  EXPECT_EQ(0, StartTradingClient(host));  // outside the program folder
  folder.Write("iconfig.ini", "[ICONFIG]\nTradeExeName=Corvane.exe\nORDER=client.sh\n");
  // The fake client writes its arguments to the pipe and then waits on a sleep in the background.
  // A shell runs a trap only after its foreground command ends, but `wait` is interrupted at once,
  // so SIGTERM is answered without the 30 s delay. The trap is set before the pipe is written, so
  // once the line has been read the script is ready to be asked to close.
  folder.Write("client.sh",
               "#!/bin/sh\n"
               "trap 'kill \"$p\" 2>/dev/null; echo closed > \"$(dirname \"$0\")/closed\"; exit 0' TERM\n"
               "echo \"$@\" > \"$(dirname \"$0\")/pipe\"\n"
               // the sleep keeps no output open: killed before its id is
               // kept, it would hold the test runner's pipe for its 30 s
               "sleep 30 >/dev/null 2>&1 & p=$!\n"
               "wait $p\n");
  chmod((folder.path + "client.sh").c_str(), 0755);
  // The script's write into the pipe blocks until ReadPipe opens the other end, so the arguments
  // cannot be lost however late the test reads them.
  ASSERT_EQ(0, mkfifo((folder.path + "pipe").c_str(), 0600));

  // a non-library entry of the external programs starts the client
  EXPECT_EQ(0, RunExternalProgram(host, "Corvane.exe", "", ""));
  // The second number is the main window handle of the fake host, which shows that the handle
  // reaches the child's command line.
  EXPECT_EQ("4 4242\n", ReadPipe(folder.path + "pipe"));
  const DWORD first = TrackedTradingClient().pid;
  ASSERT_NE(0u, first);
  EXPECT_TRUE(TrackedTradingClient().Running());
  EXPECT_EQ("QVChildFrame: Emulator = 4 4242", host.logged.back());

  // Cancel leaves the running one and starts nothing
  host.answer = IDCANCEL;
  EXPECT_EQ(0, StartTradingClient(host));
  EXPECT_EQ(std::vector<std::string>{"当前交易窗口正在运行，确定关闭？"}, host.asked);
  EXPECT_EQ(first, TrackedTradingClient().pid);
  EXPECT_TRUE(TrackedTradingClient().Running());

  // OK asks it to close (it hears the request) and starts the next
  host.answer = IDOK;
  // The answer is 1 only here, where a new client was started directly. A refused path and a
  // cancelled question gave 0.
  EXPECT_EQ(1, StartTradingClient(host));
  EXPECT_TRUE(WaitForProcessesToEnd({first}, 5000));
  // The script writes this file only in its TERM trap, so its presence proves a request to close.
  // A process killed outright would have ended without it.
  EXPECT_EQ(0, access((folder.path + "closed").c_str(), F_OK));  // it heard the request
  EXPECT_EQ("4 4242\n", ReadPipe(folder.path + "pipe"));
  const DWORD second = TrackedTradingClient().pid;
  EXPECT_NE(first, second);
  kill(pid_t(second), SIGTERM);
  EXPECT_TRUE(WaitForProcessesToEnd({second}, 5000));
  // The tracked record outlives this test. Clearing the id keeps a later start from taking the
  // ended process for a running client.
  TrackedTradingClient().pid = 0;

  // a visible trading area is toggled instead
  struct Area : RecordingServices {
    int toggles = 0;
    bool TradingAreaVisible() override { return true; }
    void ToggleTradingArea() override { ++toggles; }
  } area;
  // The toggle comes before any look at the settings: this host has no folder, and the call still
  // returns 0 with one toggle and no question asked.
  EXPECT_EQ(0, StartTradingClient(area));
  EXPECT_EQ(1, area.toggles);
}

}  // namespace

namespace {

TEST(ExternalPrograms, TheMenuRunsOnlyEntriesThatAreSetUp) {
  struct Host : FrameCommandHost {
    std::map<std::string, std::string> profile;
    std::vector<std::string> runs;
    CString ProfileString(const char* section, const char* key) override {
      // A missing key gives an empty text, which the menu treats as an entry that is not set up.
      // 28905 is checked that way.
      return profile[std::string(section) + "/" + key].c_str();
    }
    int RunExternalEntry(const CString& path, const CString& text, const CString& fifth,
                         const CString& number) override {
      runs.push_back(std::string(path) + "|" + text.GetString() + "|" + fifth.GetString() + "|" + number.GetString());
      return 0;
    }
  } host;
  // The fields are caption, program, text, number and a fifth one, but the run receives the fifth
  // before the number: this entry becomes "Chart.dll|AUTD|x|3". An entry is skipped when its
  // caption or its program is 无, and fields left out at the end arrive empty. The command returns
  // 1 either way.
  host.profile["外部程序/28902"] = "图表;Chart.dll;AUTD;3;x";
  host.profile["外部程序/28903"] = "无;Chart.dll;;;";
  host.profile["外部程序/28904"] = "空;无;;;";
  host.profile["外部程序/28912"] = "交易;Corvane.exe";
  for (UINT id : {28902u, 28903u, 28904u, 28905u, 28912u}) EXPECT_EQ(1, DispatchMenuCommand(host, id)) << id;
  EXPECT_EQ((std::vector<std::string>{"Chart.dll|AUTD|x|3", "Corvane.exe|||"}), host.runs);
}

}  // namespace

namespace {

TEST(IndicatorMenus, PopupsListNamesWithDescriptionsAndApplyTheChoice) {
  TempFolder folder;
  folder.Write("TechList.ini", "[趋势指标]\nMACD=平滑异同\nMA=\nDMI=趋向\n[量仓指标]\nOBV=能量潮\n");
  struct Host : FrameCommandHost {
    CString file;
    int choice = 0;
    std::vector<std::vector<CString>> popups;
    std::vector<std::string> applied;
    CString IndicatorListFile() override { return file; }
    int TrackTextPopup(const std::vector<CString>& items) override {
      popups.push_back(items);
      return choice;
    }
    bool ApplyIndicator(const CString& name, int type) override {
      applied.push_back(std::string(name) + " " + std::to_string(type));
      return true;
    }
  } host;
  host.file = (folder.path + "TechList.ini").c_str();
  // Choices count from 1 over the lines shown, not over the file. MA has no description and is
  // left out, so 2 means DMI although it is the third key of its section.
  host.choice = 2;
  EXPECT_EQ(1, DispatchMenuCommand(host, 28775));
  ASSERT_EQ(1u, host.popups.size());
  EXPECT_EQ((std::vector<CString>{"MACD\t平滑异同", "DMI\t趋向"}), host.popups[0]);
  host.choice = 0;  // nothing chosen
  DispatchMenuCommand(host, 28777);
  EXPECT_EQ(std::vector<CString>{"OBV\t能量潮"}, host.popups[1]);
  DispatchMenuCommand(host, 28776);  // an empty category shows nothing
  EXPECT_EQ(2u, host.popups.size());
  // These two commands apply a fixed indicator without showing a popup, each with its own type
  // number, 8 and 1.
  DispatchMenuCommand(host, 29253);
  DispatchMenuCommand(host, 29256);
  EXPECT_EQ((std::vector<std::string>{"DMI 1", "红绿灯 8", "薛斯通道 1"}), host.applied);
}

TEST(IndicatorMenus, TheFontZoomStepsOnAGridBetweenItsLimits) {
  float zoom = 1.0f;
  int steps = 0;
  while (StepFontZoom(zoom, 1)) ++steps;
  // Ten steps from 1.0 to 2.0 make a step of 0.1, and the way down to 0.5 takes fifteen.
  // StepFontZoom returns false once the limit is reached, which ends the loops, and also for
  // direction 0.
  EXPECT_EQ(10, steps);
  EXPECT_FLOAT_EQ(2.0f, zoom);
  EXPECT_TRUE(FontZoomAtLimit(zoom, 1));
  steps = 0;
  while (StepFontZoom(zoom, -1)) ++steps;
  EXPECT_EQ(15, steps);
  EXPECT_FLOAT_EQ(0.5f, zoom);
  EXPECT_FALSE(StepFontZoom(zoom, 0));
}

}  // namespace

namespace {

class FrameServicesFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFirstFrameFlags();
    frame_ = shelltest::StartMainFrame(app_, shelltest::QuietFrameHooks(), boxes_);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override { shelltest::StopMainFrame(app_, frame_); }
  CChildFrame* AddFrame(const char* name) {
    auto* frame = new CChildFrame;
    FramePage record;
    record.name = name;
    EXPECT_TRUE(frame->CreatePageFrame(frame_, record));
    return frame;
  }

  // Declared before the application so that it is created first and removed last. The program
  // folder is there for as long as the application object exists.
  TempProgramFolder folder_;
  CQVControlApp app_;
  CMainFrame* frame_ = nullptr;
  std::vector<std::string> boxes_;
};

TEST_F(FrameServicesFrameTest, TheFrameTakesPeriodsByDragAndDownloadProgressAndSwitchesThePageSetting) {
  CChildFrame* frame = AddFrame("技术分析");
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  CompileDragData record;
  record.SetName("M20");
  // The drag is answered with 0 and leaves its result in the application's profile: "M20" stores
  // type 1 and, under the key for minutes, length 20. "S" afterwards stores type 2 and length 0
  // under the key for seconds.
  EXPECT_EQ(0, frame->SendMessage(drag, DragAction::Period, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ(1, int(AfxGetApp()->GetProfileInt("多日线天数", "多周期类型", -1)));
  EXPECT_EQ(20, int(AfxGetApp()->GetProfileInt("多日线天数", "多分钟", -1)));
  record.SetName("S");
  frame->SendMessage(drag, DragAction::Period, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(2, int(AfxGetApp()->GetProfileInt("多日线天数", "多周期类型", -1)));
  EXPECT_EQ(0, int(AfxGetApp()->GetProfileInt("多日线天数", "多秒钟", -1)));

  // the progress records a worker posts reach the program's one progress state
  const UINT download = RegisteredMessage(MessageId::DownloadData);
  DownloadProcessingFlag().store(0);
  // A record sent as a window message does the same as a direct ApplyDownloadStatus call: state 0
  // returns the flag's address as the message result.
  const LRESULT flag =
      frame->SendMessage(download, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{0, 0, 0, "", 2}));
  EXPECT_EQ(reinterpret_cast<LRESULT>(&DownloadProcessingFlag()), flag);
  frame->SendMessage(download, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{4, 200, 50, "", 2}));
  EXPECT_DOUBLE_EQ(0.25, DownloadProgress().position);
  frame->SendMessage(download, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{2, 0, 0, "", 2}));
  EXPECT_FALSE(DownloadProgress().exists);
  DownloadProcessingFlag().store(0);

  // Ctrl+Alt+Shift+Enter's switch
  boxes_.clear();
  frame->TogglePageSetting();
  EXPECT_TRUE(frame->PageSettingOn());
  frame->TogglePageSetting();
  EXPECT_FALSE(frame->PageSettingOn());
  EXPECT_EQ((std::vector<std::string>{"关闭页面设置！", "打开页面设置！"}), boxes_);
}

}  // namespace
