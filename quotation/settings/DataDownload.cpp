/*
 * Downloads bar history from a quote server into the program's store files. The window makes its
 * own connection, asks for the market list once that is ready and shows it as a tree with check
 * boxes; Start packs the ticked entries, the bar kind and the dates into one request. Answers
 * arrive as window messages and pass through WindowProc, the connection manager and the receiver
 * to HandleAnswer, which checks and writes one instrument at a time until the end answer. The
 * windows share a count and a close-program switch, and a window deletes itself when it is
 * destroyed.
 */
#include "quotation/settings/DataDownload.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineData.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/tools/PromptDialog.h"
#include "quotation/tools/ToolSupport.h"

using namespace datadownload;
using store::StockDay;

// The row number is the selection index in the kind list, and DefaultKind points into this table
// too, so the rows cannot be reordered alone. The last number is the bar period: 16 makes Start
// send dates as year, month and day, 48 and 192 as packed minute dates.
const DownloadKind datadownload::Kinds[3] = {
    {"1分钟数据", 102, 1, 192}, {"5分钟数据", 103, 1, 48}, {"日线", 104, 1, 16}};

namespace datadownload_local {

const char* const RootText = "所有品种";
const char* const StartText = "&B开始";
const char* const StopText = "&S终止";
// Marks the root item, whose data is no CodeInfo pointer. Code that walks the tree tests for it,
// and for 0, before it follows the data.
constexpr LPARAM RootData = -1;
constexpr WPARAM WizardSender = 515;
constexpr int DefaultKind = 2;  // "日线"
// A store file read for a merge is never larger than this.
constexpr ULONGLONG LargestStoreFile = 64ull << 20;

// Shared by every download window of the program.
int g_windowCount = 0;
// Set by a check box in one window and read when the last window closes, whichever that is.
bool g_closeProgram = false;
// Rises over idle calls in a row and returns to 0 once a message was handled, the count
// CWinApp::OnIdle expects.
LONG g_idleCounter = 0;
HWND g_mainWindow = nullptr;
// The window made last. PostNcDestroy clears it if it still points to the window that goes, so it
// does not outlive its object.
CDataDownload* g_last = nullptr;

// `part` is a code type with its low byte cleared. The store gets these names too, through
// InstallDataDownload, and uses them for its market folders, so a changed name would part a market
// from the files already stored.
struct MarketName {
  uint16_t part;
  const char* name;
};
const MarketName MarketNames[] = {
    {0x1100, "国内股票-上证证券"},
    {0x1200, "国内股票-深证证券"},
    {0x2100, "港股-主板市场"},
    {0x2200, "港股-创业板市场"},
    {0x2300, "港股-指数市场"},
    {0x4100, "期货-大连期货"},
    {0x4200, "期货-上海期货"},
    {0x4300, "期货-郑州期货"},
    {0x4400, "期货-黄金期货"},
    {0x4500, "期货-股指期货"},
    {0x4600, "期货-自定义"},
    {0x5200, "外盘-伦敦金属"},
    {0x5300, "外盘-CBOT"},
    {0x5400, "外盘-NYMEX"},
    {0x5500, "外盘-COMEX"},
    {0x5600, "外盘-TOCOM"},
    {0x5700, "外盘-IPE"},
    {0x5800, "外盘-NYBOT"},
    {0x5900, "外盘-贵金属"},
    {0x5A00, "外盘-期指"},
    {0x5B00, "外盘-SICOM"},
    {0x5C00, "外盘-LIBOR"},
    {0x6100, "黄金-上海现货"},
    {0x6200, "黄金-上海期货"},
    {0x6300, "黄金-国际市场"},
    {0x6400, "黄金-其它市场"},
    {0x8100, "外汇-基本汇率"},
    {0x8200, "外汇-交叉汇率"},
    {0x8300, "外汇-期汇"},
    // Sub-markets with names of their own. The lookup goes by the market
    // part, so their data stays in their market's folder ("期货-自定义",
    // "外盘-伦敦金属", "外盘-SICOM" ...) where the stored files are.
    {0x4610, "期货-大宗钢铁"},
    {0x5210, "外盘-场内铜"},
    {0x5220, "外盘-场内铝"},
    {0x5230, "外盘-场内镍"},
    {0x5240, "外盘-场内铅"},
    {0x5250, "外盘-场内锌"},
    {0x5260, "外盘-场外铝"},
    {0x5270, "外盘-场外"},
    {0x5F10, "外盘-黄金期货"},
    {0x5F20, "外盘-金凯讯"},
    {0x5F30, "外盘-新加坡"},
};

// Packet numbers are little-endian; reading them byte by byte needs no alignment.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift, because as an int a byte of 0x80 or more
// would run into the sign bit. The bytes 10 27 00 00 give 0x2710, which is 10000.
uint32_t U32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
// Neither writer checks bounds: the buffer must reach past at + 1 here and past at + 3 in PutU32.
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i) & 0xFF);
}

// Dates are compared as unsigned, since packed minute dates outgrow a signed 32-bit number from
// 2012 on: midnight of January 1, 2012 packs to 2201010000, above 2147483647, and would sort as
// negative.
uint32_t DateOf(const StockDay& bar) { return static_cast<uint32_t>(bar.date); }

// Equal neighbours pass, and so does a list with one bar or none.
bool Ascending(const std::vector<StockDay>& bars) {
  for (size_t i = 1; i < bars.size(); ++i)
    if (DateOf(bars[i]) < DateOf(bars[i - 1])) return false;
  return true;
}

bool IsStorePeriod(uint32_t period) { return period == 16 || period == 48 || period == 192; }

// Keeps writes under the data root: the path must begin with it, letter case aside, be longer and
// hold no "..". Without a root nothing passes.
bool InsideDataRoot(const CString& path) {
  const CString& root = store::GetDataRoot();
  return !root.IsEmpty() && path.GetLength() > root.GetLength() &&
         path.Left(root.GetLength()).CompareNoCase(root) == 0 && path.Find("..") < 0;
}

// `exists` stays true when the file opened but was too large or came up short, so that differs
// from a file that would not open. An empty file counts as read, with no bytes.
bool ReadWholeFile(const CString& path, std::vector<uint8_t>& bytes, bool& exists) {
  bytes.clear();
  CFile file;
  exists = file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone) != FALSE;
  if (!exists) return false;
  const ULONGLONG length = file.GetLength();
  // Tested before the resize, so an oversized file costs no memory and the length fits the UINT
  // that Read takes.
  if (length > LargestStoreFile) return false;
  bytes.resize(static_cast<size_t>(length));
  return bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

// modeCreate cuts an existing file to nothing, so an empty list of bars leaves an empty file.
bool WriteWholeFile(const CString& path, const std::vector<StockDay>& bars) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  if (!bars.empty()) file.Write(bars.data(), static_cast<UINT>(bars.size() * sizeof(StockDay)));
  file.Close();
  return true;
}

// The control macros call SendMessage unqualified; outside the window's
// members they reach the layer's function.
HTREEITEM TreeInsert(HWND tree, TVINSERTSTRUCT* insert) { return TreeView_InsertItem(tree, insert); }
void TreeSetCheck(HWND tree, HTREEITEM item, BOOL on) { TreeView_SetCheckState(tree, item, on); }
// The macro gives 1 for ticked, 0 for unticked and -1 for an item without a check box; the
// comparison makes the last count as unticked.
BOOL TreeGetCheck(HWND tree, HTREEITEM item) { return TreeView_GetCheckState(tree, item) == 1; }
void TreeExpand(HWND tree, HTREEITEM item) { TreeView_Expand(tree, item, TVE_EXPAND); }
HTREEITEM TreeChild(HWND tree, HTREEITEM item) { return TreeView_GetChild(tree, item); }
HTREEITEM TreeNext(HWND tree, HTREEITEM item) { return TreeView_GetNextSibling(tree, item); }
// A failed lookup gives 0, which the callers treat as no record.
LPARAM TreeData(HWND tree, HTREEITEM at) {
  TVITEM item{};
  item.mask = TVIF_PARAM;
  item.hItem = at;
  return TreeView_GetItem(tree, &item) ? item.lParam : 0;
}
void TreeDeleteAll(HWND tree) { TreeView_DeleteAllItems(tree); }
// The item's text as the tree shows it (at most 63 bytes).
CString TreeText(HWND tree, HTREEITEM at) {
  char text[64] = {};
  TVITEM item{};
  item.mask = TVIF_TEXT;
  item.hItem = at;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  TreeView_GetItem(tree, &item);
  return CString(text);
}
// Starts zeroed, so a picker that does not answer gives year 0 instead of leftover memory.
SYSTEMTIME PickerDate(HWND picker) {
  SYSTEMTIME time{};
  DateTime_GetSystemtime(picker, &time);
  return time;
}

}  // namespace datadownload_local

using namespace datadownload_local;

// ---- the helpers

uint32_t datadownload::PackMinuteDate(int year, int month, int day, int hour, int minute) {
  // the year's two digits count from 1990; beyond 2032 the number would not fit
  if (year < 1990 || year > 2032) return 0;
  // March 5, 2024, 09:30 packs to 34 * 100000000 + 3000000 + 50000 + 900 + 30 = 3403050930, so
  // later times give larger numbers. The largest, for the end of 2032, is 4212312400 and fits in
  // 32 bits; 2033 would start above 4300000000.
  return static_cast<uint32_t>(year - 1990) * 100000000u + static_cast<uint32_t>(month) * 1000000u +
         static_cast<uint32_t>(day) * 10000u + static_cast<uint32_t>(hour) * 100u + static_cast<uint32_t>(minute);
}

// A null time or one without a positive year gives 0, the same answer as a year out of range.
uint32_t datadownload::PackMinuteDate(const CTime* time) {
  if (!time || time->GetYear() <= 0) return 0;
  return PackMinuteDate(time->GetYear(), time->GetMonth(), time->GetDay(), time->GetHour(), time->GetMinute());
}

// Only the high byte is looked up, so 0x1201 finds the row 0x1200. A type without a row becomes
// its own hex digits: 0x7100 gives "7100". The text is cut to length - 1 bytes and ended with a
// zero; a null buffer or a length below 1 comes back untouched.
char* datadownload::GetMarketName(short codeType, char* buffer, int length) {
  if (!buffer || length < 1) return buffer;
  const uint16_t part = static_cast<uint16_t>(codeType) & 0xFF00;
  CString name;
  for (const MarketName& entry : MarketNames)
    if (entry.part == part) name = entry.name;
  if (name.IsEmpty()) name.Format("%hx", static_cast<unsigned short>(codeType));
  const int n = std::min(name.GetLength(), length - 1);
  memcpy(buffer, static_cast<const char*>(name), static_cast<size_t>(n));
  buffer[n] = 0;
  return buffer;
}

// Lays out a fixed head and then 8 bytes for each entry from offset 46. The buffer starts zeroed,
// so fields not written here go out as 0. An empty list is valid: the market list is asked for
// that way.
std::vector<uint8_t> datadownload::BuildRequest(uint32_t key, uint16_t operation, uint32_t period, uint32_t start,
                                                uint32_t end, const std::vector<CodeInfo>& entries) {
  const size_t n = entries.size();
  std::vector<uint8_t> request(RequestBase + 8 * n, 0);
  PutU16(request, 0, RequestType);
  PutU32(request, 4, key);
  // Integer division makes this n + 5: one entry gives 42 / 8 + 1 = 6, none gives 34 / 8 + 1 = 5.
  PutU16(request, 16, static_cast<uint16_t>((34 + 8 * n) / 8 + 1));
  PutU16(request, 20, operation);
  PutU32(request, 22, period);
  PutU32(request, 26, start);
  PutU32(request, 30, end);
  // today's data is not added (bit 0), bit 1 as the server expects it
  request[38] = operation == DownloadOperation ? 3 : 0;
  PutU32(request, 42, static_cast<uint32_t>(n));
  // The entries go out as they lie in memory, so the layout of CodeInfo is part of the packet
  // format; ReadBars and HandleAnswer copy it back the same way.
  for (size_t i = 0; i < n; ++i) memcpy(request.data() + 46 + 8 * i, &entries[i], 8);
  return request;
}

// The received bars replace the old ones from the first received date to the last. Old days 1, 2,
// 3, 4 with received 3, 5 give 1, 2, 3, 5: day 4 lies inside the span and was not sent, so it
// goes. Both lists must be ascending, since the span is found from their ends. False, with `out`
// empty, means that a list was empty or the received ends were reversed.
bool datadownload::MergeBarRecords(const std::vector<StockDay>& old, const std::vector<StockDay>& received,
                                   std::vector<StockDay>& out) {
  out.clear();
  if (old.empty() || received.empty()) return false;
  const uint32_t first = DateOf(received.front()), last = DateOf(received.back());
  if (last < first) return false;
  // Spans that do not touch are joined whole, here with the received bars in front and below with
  // them behind. Equal end dates fail both strict tests and take the loop, which keeps a date from
  // being doubled.
  if (last < DateOf(old.front())) {
    out = received;
    out.insert(out.end(), old.begin(), old.end());
    return true;
  }
  if (DateOf(old.back()) < first) {
    out = old;
    out.insert(out.end(), received.begin(), received.end());
    return true;
  }
  bool inserted = false;
  for (const StockDay& bar : old) {
    const uint32_t date = DateOf(bar);
    if (date < first) {
      out.push_back(bar);
      continue;
    }
    // The received bars go in once, at the first old bar that is not older than them. Old bars
    // inside the span are then passed over.
    if (!inserted) {
      out.insert(out.end(), received.begin(), received.end());
      inserted = true;
    }
    if (date > last) out.push_back(bar);
  }
  if (!inserted) out.insert(out.end(), received.begin(), received.end());
  return true;
}

bool datadownload::ReadMarketList(const uint8_t* packet, int length, std::vector<MarketEntry>& out) {
  out.clear();
  if (!packet || length < 26) return false;
  const uint32_t count = U32(packet + 22);
  // Dividing the space left by the entry size, instead of multiplying the count, keeps a huge
  // count from overflowing the test.
  if (count > static_cast<uint32_t>((length - 26) / MarketEntrySize)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = packet + 26 + MarketEntrySize * i;
    out.push_back({U16(entry), store::FixedText(entry + 2, MarketTextSize)});
  }
  return true;
}

// Reads the byte count at offset 22, the bars from 26, the instrument at 8 and the period at 18. A
// packet without bars succeeds with `out` empty. A count past the packet's end, a broken last bar
// or dates out of order fail.
bool datadownload::ReadBars(const uint8_t* packet, int length, std::vector<StockDay>& out) {
  out.clear();
  if (!packet || length < 26) return false;
  const uint32_t bytes = U32(packet + 22);
  if (bytes > static_cast<uint32_t>(length - 26) || bytes % BarSize != 0) return false;
  // The copy below relies on StockDay having the packet's bar size, BarSize.
  out.resize(bytes / BarSize);
  if (bytes) memcpy(out.data(), packet + 26, bytes);
  // the server dates the gold bourse's night bars by the trading day: the
  // evening goes to the day before, as the charts date the bars they save
  CodeInfo code;
  memcpy(&code, packet + 8, sizeof code);
  const uint16_t period = U16(packet + 18);
  if ((period == 48 || period == 192) && (static_cast<uint16_t>(code.type) & 0xFF00) == 0x6100) {
    const KindRecord* kind = GetKindInfo(code.type);
    for (StockDay& bar : out)
      bar.date =
          static_cast<int32_t>(RedateNightRecord(static_cast<uint32_t>(bar.date), kind ? kind->sections : nullptr));
  }
  // Tested after the redating, which changes dates and so may change their order. MergeBarRecords
  // needs ascending bars.
  if (!Ascending(out)) {
    out.clear();
    return false;
  }
  return true;
}

bool datadownload::WriteStoreFile(const CodeInfo& code, uint32_t period, const std::vector<StockDay>& bars, bool merge,
                                  CString& path) {
  path.Empty();
  // A period that is not stored, an invalid code or, below, a path outside the data root fails
  // with `path` empty before a file is touched.
  if (!IsStorePeriod(period) || !IsValidCode(&code)) return false;
  // Held to the end of the function, so reading, merging and writing are one step for others that
  // take this lock.
  std::lock_guard<std::recursive_mutex> hold(store::StoreFilesLock());
  store::GetStoreFilePath(path, &code, static_cast<uint16_t>(period));
  if (path.IsEmpty() || !InsideDataRoot(path)) {
    path.Empty();
    return false;
  }
  if (!merge) {
    // The caller's bars are const, so the trimming works on a copy.
    std::vector<StockDay> kept = bars;
    store::KeepNewestRecords(kept);
    return WriteWholeFile(path, kept);
  }
  std::vector<uint8_t> bytes;
  bool exists = false;
  const bool read = ReadWholeFile(path, bytes, exists);
  // A file that is absent, empty or not a whole number of bars offers nothing to merge with, so
  // the received bars become its contents.
  if (!exists || !read || bytes.empty() || bytes.size() % BarSize != 0) return WriteWholeFile(path, bars);
  std::vector<StockDay> old(bytes.size() / BarSize), merged;
  memcpy(old.data(), bytes.data(), bytes.size());
  if (!MergeBarRecords(old, bars, merged)) return bars.empty();  // nothing to merge: the file stays
  store::KeepNewestRecords(merged);
  return WriteWholeFile(path, merged);
}

int datadownload::OpenWindowCount() { return g_windowCount; }

void datadownload::OpenDataDownloadWindow() {
  CWnd* main = AfxGetMainWnd();
  if (!g_mainWindow) g_mainWindow = main ? main->GetSafeHwnd() : nullptr;
  // owned by the main window, so it goes with the program; it deletes
  // itself when it goes
  new CDataDownload(main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr);
}

namespace datadownload_local {

// Runs the thread's messages (through the application's key handling first
// when `asTheLoop`, as its loop does) until `done` holds, at most
// `seconds`. The program's end (WM_QUIT) ends the wait too and is posted
// again for the message loop that ends the program: a wait that took it
// for itself left the program running without a window.
bool PumpMessagesUntil(const std::function<bool()>& done, int seconds, bool asTheLoop) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  MSG message;
  // The unsigned difference read as a signed number keeps the wait right when the tick count wraps
  // to 0 in the middle.
  while (!done() && static_cast<int>(end - ::GetTickCount()) > 0) {
    // With nothing queued the wait sleeps until input comes or 50 ms have passed and then tests
    // `done` again, so a condition that no message announces is noticed too.
    if (!::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    CWinThread* thread = asTheLoop ? AfxGetThread() : nullptr;
    // A message that the application's key handling has consumed must not be dispatched as well.
    if (thread && thread->PreTranslateMessage(&message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessage(&message);
  }
  // Asked once more, so after a timeout or a quit the result still tells how things stand.
  return done();
}

// Runs the thread's messages until `done` holds, at most `seconds`.
bool PumpUntil(const std::function<bool()>& done, int seconds) { return PumpMessagesUntil(done, seconds, false); }

// For the program's demonstration (QUOTATION_DOWNLOAD_DEMO=1): the window
// just opened waits for its market list, downloads the whole day history of
// the markets the user ticks (QUOTATION_DOWNLOAD_MARKETS: their code types
// in hexadecimal, separated by commas; the first market without it), tells
// what it wrote and closes.
void RunDownloadDemonstration(CDataDownload* window) {
  // The user can close the window while messages run here, and it then deletes itself. The handle
  // is kept apart from the object, so alive() can be tested before `window` is used.
  HWND hwnd = window->GetSafeHwnd();
  auto alive = [hwnd] { return ::IsWindow(hwnd) != FALSE; };
  if (!PumpUntil([&] { return !alive() || window->HasRoot(); }, 20) || !alive()) {
    printf("Quotation: the download window got no market list: %s\n",
           alive() ? platform::GbkToUtf8(static_cast<const char*>(window->Status())).c_str() : "gone");
    fflush(stdout);
    return;
  }
  HWND tree = ::GetDlgItem(hwnd, TreeId);
  const char* markets = getenv("QUOTATION_DOWNLOAD_MARKETS");
  HTREEITEM first = TreeChild(tree, TreeView_GetRoot(tree));
  if (!markets || !*markets) {
    TreeSetCheck(tree, first, TRUE);
  } else {
    std::vector<uint16_t> types;
    for (const char* at = markets; *at;) {
      char* end = nullptr;
      const unsigned long type = strtoul(at, &end, 16);
      // If strtoul reads nothing, `end` stays at `at`, and the loop must stop or it would spin.
      // "1100,1200" gives two types; "1100;1200" gives 0x1100 and stops at the semicolon.
      if (end == at) break;
      types.push_back(static_cast<uint16_t>(type & 0xFF00));
      at = *end == ',' ? end + 1 : end;
    }
    CString ticked;
    for (HTREEITEM child = first; child; child = TreeNext(tree, child)) {
      const auto* code = reinterpret_cast<const CodeInfo*>(TreeData(tree, child));
      if (!code || std::find(types.begin(), types.end(), static_cast<uint16_t>(code->type) & 0xFF00) == types.end())
        continue;
      TreeSetCheck(tree, child, TRUE);
      ticked.AppendFormat("%s%s", ticked.IsEmpty() ? "" : ", ", TreeText(tree, child).GetString());
    }
    printf("Quotation: the download window ticks %s\n", platform::GbkToUtf8(static_cast<const char*>(ticked)).c_str());
    fflush(stdout);
  }
  ::CheckDlgButton(hwnd, WholeHistory, BST_CHECKED);
  // CheckDlgButton sends no notice, so the command is sent by hand to make the date pickers follow
  // the tick.
  window->SendMessage(WM_COMMAND, MAKEWPARAM(WholeHistory, BN_CLICKED), 0);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(StartButton, BN_CLICKED), 0);
  // This must be the same text that Finish writes, or the wait runs its full 30 seconds.
  PumpUntil([&] { return !alive() || window->Status() == "顺利完成"; }, 30);
  if (!alive()) return;
  printf("Quotation: the download window wrote %d of %d instruments: %s\n", window->AnswersCounted(),
         window->ExpectedTotal(), platform::GbkToUtf8(static_cast<const char*>(window->Status())).c_str());
  fflush(stdout);
  window->SendMessage(WM_CLOSE);
}

// Runs the thread's messages as its loop does (the application's key
// handling first) until `done` holds, at most `seconds`.
bool PumpAsTheLoopUntil(const std::function<bool()>& done, int seconds) {
  return PumpMessagesUntil(done, seconds, true);
}

// For the program's demonstration (QUOTATION_DOWNLOAD_DEMO=2<code>): the
// window just opened waits for its market list, "添加商品" is pressed, the
// code is typed key by key into the keyboard wizard it opens and picked
// there with Enter; the window tells the rows of its tree and closes.
void RunAddStockDemonstration(CDataDownload* window, const CString& code) {
  HWND hwnd = window->GetSafeHwnd();
  auto alive = [hwnd] { return ::IsWindow(hwnd) != FALSE; };
  if (!PumpUntil([&] { return !alive() || window->HasRoot(); }, 20) || !alive()) return;
  // Looked up anew on each call, since the wizard comes and goes; a hidden one counts as absent.
  auto wizard = [] {
    HWND found = ::FindWindow("CWndKeyboard", nullptr);
    return found && ::IsWindowVisible(found) ? found : nullptr;
  };
  window->SendMessage(WM_COMMAND, MAKEWPARAM(AddStockButton, BN_CLICKED), 0);
  const bool opened = PumpAsTheLoopUntil([&] { return !alive() || wizard(); }, 10) && alive();
  HWND tree = ::GetDlgItem(hwnd, TreeId);
  // the wizard's place: its corner at the bottom right of the window
  CRect shown, frame;
  if (opened) ::GetWindowRect(wizard(), &shown);
  ::GetWindowRect(hwnd, &frame);
  const bool cornered = opened && shown.right == frame.right && shown.bottom == frame.bottom;
  auto rows = [&] {
    CString shown;
    for (HTREEITEM child = TreeChild(tree, TreeView_GetRoot(tree)); child; child = TreeNext(tree, child)) {
      shown.AppendFormat("%s%s%s", shown.IsEmpty() ? "" : ", ", TreeText(tree, child).GetString(),
                         TreeGetCheck(tree, child) ? " (ticked)" : "");
    }
    return shown;
  };
  // Taken before the typing, so the wait after Enter can see that the tree has changed.
  const CString before = rows();
  // the keys go to the wizard once it has the focus, each after the one
  // before has been taken
  auto typing = [&] {
    const HWND focus = ::GetFocus();
    return wizard() && focus && (focus == wizard() || ::IsChild(wizard(), focus));
  };
  auto typed = [&] {
    HWND edit = typing() ? ::GetFocus() : nullptr;
    char text[64] = {};
    if (edit) ::GetWindowText(edit, text, sizeof text);
    return CString(text);
  };
  if (opened && PumpAsTheLoopUntil(typing, 10)) {
    for (int i = 0; i < code.GetLength(); ++i) {
      const char c = code[i];
      // keybd_event takes virtual key codes, which for letters are the capitals and for digits the
      // characters themselves.
      keybd_event(static_cast<BYTE>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c), 0, 0, 0);
      keybd_event(static_cast<BYTE>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c), 0, KEYEVENTF_KEYUP, 0);
      // After key i the edit must hold at least i + 1 characters, so the keys do not run ahead of
      // the wizard; the wait gives up after 5 seconds.
      PumpAsTheLoopUntil([&] { return typed().GetLength() > i; }, 5);
    }
    // Enter once the wizard lists the code first
    PumpAsTheLoopUntil(
        [&] {
          HWND list = wizard() ? ::GetDlgItem(wizard(), 101) : nullptr;
          char text[256] = {};
          if (!list || ::SendMessage(list, LB_GETCOUNT, 0, 0) <= 0 ||
              ::SendMessage(list, LB_GETTEXTLEN, 0, 0) >= LRESULT(sizeof text))
            return false;
          ::SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
          CString first(text);
          first.Trim();
          return first.SpanExcluding(" ").CompareNoCase(code) == 0;
        },
        10);
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    PumpAsTheLoopUntil([&] { return !alive() || rows() != before; }, 10);
  }
  if (!alive()) return;
  printf("Quotation: the download window's %s %s the keyboard wizard%s; its tree lists %s\n",
         platform::GbkToUtf8("添加商品").c_str(), opened ? "opened" : "did not open",
         cornered ? " at its bottom right corner" : "", platform::GbkToUtf8(rows().GetString()).c_str());
  fflush(stdout);
  window->SendMessage(WM_CLOSE);
}

}  // namespace datadownload_local

using namespace datadownload_local;

// ---- the window

class CDataDownload::Receiver : public commlink::CCommDataNotify {
 public:
  Receiver(commlink::CCommDataManager& manager, CDataDownload& window)
      : commlink::CCommDataNotify(manager), window_(window) {}
  LRESULT OnQuoteData(WPARAM, quotepackets::CommNotifyData* notify) override { return window_.OnQuoteData(notify); }

 private:
  // A plain reference is enough, as the window owns its receiver and outlives it.
  CDataDownload& window_;
};

// The dialog is created inside its own constructor, so OnInitDialog runs before the constructor
// ends. The receiver is made first, because connection messages can reach WindowProc from then on.
// The window is counted once Create has succeeded, and counted_ remembers that.
CDataDownload::CDataDownload(CWnd* parent) : CQelBaseDialog(Template, parent) {
  manager_.startTimers = false;  // the window connects its site's class itself
  receiver_ = std::make_unique<Receiver>(manager_, *this);
  g_last = this;
  if (Create(Template, parent)) {
    ++g_windowCount;
    counted_ = true;
    ShowWindow(SW_SHOW);
  }
}

// FreeItems and Shutdown have already run if the window closed through OnCancel; they are repeated
// for one that was destroyed another way. The id that Key gave out is released here.
CDataDownload::~CDataDownload() {
  platform::ReleaseId(this);
  FreeItems();
  manager_.Shutdown();
}

// Stands for this object in requests as a 32-bit number, into which a pointer may not fit.
uint32_t CDataDownload::Key() { return platform::IdOf(this); }

// The site's market class; a site without one (no site file) is served by
// the quote class.
int CDataDownload::SiteClass() {
  const int siteClass = siteconfig::GetSiteMarketClass(manager_.ConfigurationOrNull());
  return siteClass >= 1 && siteClass < commlink::ClassTableSize ? siteClass : 1;
}

commlink::CommConnection* CDataDownload::SiteConnection() { return manager_.FindConnection(SiteClass()); }

// The status is kept in the edit control alone, so the demonstrations read it back from there.
CString CDataDownload::Status() const {
  CString text;
  GetDlgItemText(StatusEdit, text);
  return text;
}

void CDataDownload::SetStatus(const char* text) { SetDlgItemText(StatusEdit, text ? text : ""); }

void CDataDownload::SetTitle() {
  CString title;
  title.Format("从 %s:%i 下载", server_.address, static_cast<int>(server_.port));
  SetWindowText(title);
}

// The site's current server of its class; without one, the server the
// program itself was given.
void CDataDownload::ReadServer() {
  // Zeroed first, so the strncpy calls below, which stop one byte short of the field, leave a
  // terminator.
  memset(&server_, 0, sizeof server_);
  siteconfig::ReadCurrentServer(server_, SiteClass(), nullptr, manager_.ConfigurationOrNull());
  if (server_.port != 0 && server_.address[0]) return;
  auto* app = dynamic_cast<CTesselApp*>(AfxGetApp());
  const qshell::CQuoteLink* link = app ? app->GetQuoteLink() : nullptr;
  if (!link || link->Server().address.empty()) return;
  const qshell::QuoteServer& own = link->Server();
  strncpy(server_.address, own.address.c_str(), sizeof server_.address - 1);
  strncpy(server_.user, own.user.c_str(), sizeof server_.user - 1);
  strncpy(server_.password, own.password.c_str(), sizeof server_.password - 1);
  server_.port = static_cast<uint16_t>(own.port);
}

// Gives the current server to the connection of the site's class and dials. A live session is
// closed before its details are overwritten. Without a port or an address the details are set, but
// no connection is tried.
void CDataDownload::ConnectSite() {
  commlink::CommThreadData* holder = nullptr;
  commlink::CommConnection* connection = manager_.FindConnection(SiteClass(), &holder);
  if (!connection) return;
  if (connection->session) connection->Disconnect();
  siteconfig::ConnectInfo& info = connection->info;
  // The sizes are those of the target, so the fields of server_ must be at least as large.
  memcpy(info.name, server_.name, sizeof info.name);
  memcpy(info.user, server_.user, sizeof info.user);
  memcpy(info.password, server_.password, sizeof info.password);
  memcpy(info.address, server_.address, sizeof info.address);
  info.port = server_.port;
  info.connectFlags |= ConnectFlag;
  if (info.port && info.address[0]) connection->Connect();
}

BOOL CDataDownload::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // over the middle of the program, not over its menu in the top left
  // corner (where the keyboard wizard would not find its place either)
  HWND main = g_mainWindow ? g_mainWindow : (AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
  if (main && ::IsWindowVisible(main)) CenterWindow(CWnd::FromHandle(main));
  for (const DownloadKind& kind : Kinds) {
    const int at = static_cast<int>(SendDlgItemMessage(KindList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind.text)));
    SendDlgItemMessage(KindList, CB_SETITEMDATA, at, kind.code);
  }
  SendDlgItemMessage(KindList, CB_SETCURSEL, DefaultKind, 0);
  if (CWnd* path = GetDlgItem(DataPathButton)) path->ShowWindow(SW_HIDE);
  // The switch belongs to the whole program, so a new window shows what an earlier one set.
  CheckDlgButton(CloseProgram, g_closeProgram ? BST_CHECKED : BST_UNCHECKED);
  ApplyWholeHistory();
  commlink::ClassSwitches on;
  on.quotes = on.futures = on.forex = on.hongKong = on.outer = on.gold = true;
  // The connections must exist before ConnectSite looks one up, and ReadServer must fill server_
  // before SetTitle shows it and ConnectSite copies it. The market list is asked for later, when
  // OnQuoteData hears that the connection is ready.
  manager_.CreateConnections(GetSafeHwnd(), on, false);
  ReadServer();
  SetTitle();
  ConnectSite();
  return TRUE;
}

// With the whole history ticked Start sends open ends and does not read the pickers, so they are
// greyed.
void CDataDownload::ApplyWholeHistory() {
  const bool whole = IsDlgButtonChecked(WholeHistory) == BST_CHECKED;
  if (CWnd* start = GetDlgItem(StartPicker)) start->EnableWindow(!whole);
  if (CWnd* end = GetDlgItem(EndPicker)) end->EnableWindow(!whole);
}

// Locks the choices while a download runs. The start button is left out, since it then serves to
// stop. Switching on enables both pickers first and lets ApplyWholeHistory grey them again where
// needed.
void CDataDownload::EnableControls(bool on) {
  for (int id : {TreeId, KindList, WholeHistory, DataPathButton, CloseWhenDone, CloseProgram})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  if (CWnd* start = GetDlgItem(StartPicker)) start->EnableWindow(on);
  if (CWnd* end = GetDlgItem(EndPicker)) end->EnableWindow(on);
  if (on) ApplyWholeHistory();
}

// Tree rows hold the addresses of these records, so their data must not be followed after this.
void CDataDownload::FreeItems() { items_.clear(); }

// False without a connected site or when the send fails. The request is remembered before it is
// sent, so lastRequest_ also holds one whose send failed.
bool CDataDownload::SendOnSite(const std::vector<uint8_t>& request) {
  commlink::CommConnection* connection = SiteConnection();
  if (!connection || !connection->IsConnected()) return false;
  lastRequest_ = request;
  return connection->Send(request.data(), static_cast<int>(request.size())) != 0;
}

LRESULT CDataDownload::OnQuoteData(quotepackets::CommNotifyData* notify) {
  using namespace quotepackets;
  switch (notify->kind) {
    case NotifyHint:
      SetStatus("正在连接...");
      return 1;
    case NotifyConnecting:
      SetStatus("正在尝试连接...");
      return 1;
    case NotifyFailed: {
      const char* reason = static_cast<const char*>(platform::Resolve(notify->value));
      if (reason && *reason) SetStatus(CString("服务器无权访问，原因：") + reason);
      else SetStatus("不能够连接到服务器,请确认地址、端口是否正确！");
      return 1;
    }
    case NotifyReady:
      // Stop keeps the tree, so the connection made after it needs no new list; Reconnect clears
      // root_ to have one asked for.
      if (root_) return 1;
      SetStatus("请求可下载数据列表...");
      if (SendOnSite(BuildRequest(Key(), ListOperation, 0, 0, 0, {}))) ++listRequests_;
      return 1;
    // Keeps the program alive while the connection waits: a call dispatches one waiting message
    // or, with an empty queue, lets the application do its idle work. Here 0 is returned just for
    // the idle case.
    case NotifyIdle: {
      MSG message;
      if (::PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
          // the quit is the thread's loop's: it goes back in the queue
          if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return 1;
          }
          ::TranslateMessage(&message);
          ::DispatchMessage(&message);
        }
        g_idleCounter = 0;
        return 1;
      }
      CWinApp* app = AfxGetApp();
      if (app) app->OnIdle(g_idleCounter++);
      return 0;
    }
    case NotifyReceive: {
      // Notices of a receive still under way are passed over; the packet is read when it is
      // complete.
      if (notify->status != StatusComplete) return 1;
      AnswerPacket answer(*notify);
      if (!answer.Dropped()) HandleAnswer(answer.Packet(), answer.Length());
      return 1;
    }
    default:
      return 1;
  }
}

// Sorts a packet by its type and, for answers to a request, by the operation at offset 20. Lengths
// are tested before the fields behind them are read: 20 bytes for the head of a server text, 22
// for the operation.
void CDataDownload::HandleAnswer(const uint8_t* packet, int length) {
  if (!packet || length < 20) return;
  const uint16_t type = U16(packet);
  if (type == ServerTextType) {
    const uint32_t size = U32(packet + 16);
    // The stated size must fit in the packet. strnlen then ends the text at a zero byte or at that
    // size, since it need not be terminated.
    if (size > static_cast<uint32_t>(length - 20)) return;
    CString text(reinterpret_cast<const char*>(packet + 20),
                 static_cast<int>(strnlen(reinterpret_cast<const char*>(packet + 20), size)));
    auto* prompt = new CDlgPrompt(this, text, nullptr);
    prompt->CenterWindow(this);
    prompt->ShowPrompt(SW_SHOW);
    return;
  }
  if (type != RequestType || length < 22) return;
  const uint16_t sub = U16(packet + 20);
  CodeInfo code;
  memcpy(&code, packet + 8, sizeof code);
  const uint32_t period = U16(packet + 18);
  HWND tree = ::GetDlgItem(GetSafeHwnd(), TreeId);
  if (sub == ListOperation) {
    std::vector<MarketEntry> markets;
    // A second list is dropped while a tree is shown, so there is one root at a time.
    if (!ReadMarketList(packet, length, markets) || root_) return;
    TVINSERTSTRUCT insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(RootText);
    insert.item.lParam = RootData;
    root_ = TreeInsert(tree, &insert);
    for (const MarketEntry& market : markets) {
      auto item = std::make_unique<CodeInfo>();
      // With just the type set the code stays empty, which Start takes as the whole market.
      memset(item.get(), 0, sizeof(CodeInfo));
      item->type = static_cast<short>(market.type);
      insert.hParent = root_;
      insert.item.pszText = const_cast<char*>(static_cast<const char*>(market.text));
      insert.item.lParam = reinterpret_cast<LPARAM>(item.get());
      HTREEITEM child = TreeInsert(tree, &insert);
      TreeSetCheck(tree, child, FALSE);
      // Moving the unique_ptr does not move the record, so the address already given to the row
      // stays valid.
      items_.push_back(std::move(item));
    }
    TreeExpand(tree, root_);
    SetStatus("");
    return;
  }
  if (sub == NewFileAnswer || sub == MergeAnswer) {
    // Counted before the checks, so a skipped instrument moves the progress bar too.
    ++answered_;
    SendDlgItemMessage(ProgressBar, PBM_SETPOS, std::min(answered_, 0xFFFF), 0);
    std::vector<StockDay> bars;
    CString path;
    if (!ReadBars(packet, length, bars)) {
      SetStatus("收到的数据不完整，已跳过：" + code.GetCode());
      return;
    }
    if (sub == MergeAnswer && !IsStorePeriod(period)) return;
    // A new-file answer replaces the stored file, a merge answer goes into it. A failure costs
    // this one instrument, and later answers are still handled.
    if (!WriteStoreFile(code, period, bars, sub == MergeAnswer, path)) {
      SetStatus("不能写入数据文件，已跳过：" + code.GetCode());
      return;
    }
    SetStatus(path);
    SetDlgItemText(CodeEdit, code.GetCode());
    return;
  }
  if (sub == EndAnswer) Finish();
}

void CDataDownload::Finish() {
  downloading_ = false;
  // OnCancel destroys the window and PostNcDestroy then deletes the object, so no member may be
  // used after it.
  if (IsDlgButtonChecked(CloseWhenDone) == BST_CHECKED) {
    OnCancel();
    return;
  }
  SetDlgItemText(StartButton, StartText);
  SetStatus("顺利完成");
  SetDlgItemText(CodeEdit, "");
  // Set to the expected total, since fewer answers may have come than Start counted on.
  SendDlgItemMessage(ProgressBar, PBM_SETPOS, std::min(expected_, 0xFFFF), 0);
  EnableControls(true);
}

void CDataDownload::Start() {
  commlink::CommConnection* connection = SiteConnection();
  if (!connection) return SetStatus("没有连接服务器，请关闭重新打开!");
  if (!connection->IsConnected()) return SetStatus("没有连接服务器，请重新连接!");
  SendDlgItemMessage(ProgressBar, PBM_SETPOS, 0, 0);
  const int selected = static_cast<int>(SendDlgItemMessage(KindList, CB_GETCURSEL, 0, 0));
  if (selected < 0 || selected >= static_cast<int>(std::size(Kinds))) {
    GetDlgItem(KindList)->SetFocus();
    return;
  }
  const DownloadKind& kind = Kinds[selected];
  // Open ends on both sides ask for the whole history; they stay if the box is ticked.
  uint32_t start = OpenEnd, end = OpenEnd;
  if (IsDlgButtonChecked(WholeHistory) != BST_CHECKED) {
    const SYSTEMTIME from = PickerDate(::GetDlgItem(GetSafeHwnd(), StartPicker));
    const SYSTEMTIME to = PickerDate(::GetDlgItem(GetSafeHwnd(), EndPicker));
    if (kind.period == 16) {
      // March 5, 2024 becomes 20240305.
      start = static_cast<uint32_t>(from.wYear * 10000 + from.wMonth * 100 + from.wDay);
      end = static_cast<uint32_t>(to.wYear * 10000 + to.wMonth * 100 + to.wDay);
    } else {
      start = PackMinuteDate(from.wYear, from.wMonth, from.wDay, 0, 0);
      // Hour 24 puts the end behind the day's last minute: for March 5, 2024 it packs to
      // 3403052400, above the 3403052359 of 23:59.
      end = PackMinuteDate(to.wYear, to.wMonth, to.wDay, 24, 0);
    }
    if (end < start) {
      ::MessageBox(GetSafeHwnd(), "起始终止日期不对", "提示", MB_OK);
      GetDlgItem(StartPicker)->SetFocus();
      return;
    }
  }
  HWND tree = ::GetDlgItem(GetSafeHwnd(), TreeId);
  if (!root_) {
    SetStatus("没有选中要下载的项,同时确认是否连接到服务器!");
    ::SetFocus(tree);
    return;
  }
  std::vector<CodeInfo> entries;
  int total = 0;
  for (HTREEITEM child = TreeChild(tree, root_); child; child = TreeNext(tree, child)) {
    if (!TreeGetCheck(tree, child)) continue;
    const LPARAM data = TreeData(tree, child);
    if (data == RootData || !data) continue;
    const CodeInfo& code = *reinterpret_cast<const CodeInfo*>(data);
    entries.push_back(code);
    // Estimates the answers for the progress bar: one for a single instrument, the number of known
    // instruments for a market. A market without bourse information adds 0 but is still requested.
    if (code.code[0]) {
      ++total;
    } else if (CQVBourseInfo* market = GetBourseInfo(static_cast<short>(static_cast<uint16_t>(code.type) & 0xFF00))) {
      total += market->GetStockCount();
    }
  }
  if (entries.empty()) {
    SetStatus("没有选中要下载的项!");
    ::SetFocus(tree);
    return;
  }
  expected_ = total;
  answered_ = 0;
  // The message packs both limits into 16-bit halves, so 70000 instruments give a range up to
  // 65535; the positions are capped the same way.
  SendDlgItemMessage(ProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, std::min(total, 0xFFFF)));
  SendDlgItemMessage(ProgressBar, PBM_SETPOS, 0, 0);
  // The controls are locked after a successful send, so a failed one leaves the window ready for
  // another try.
  if (!SendOnSite(BuildRequest(Key(), static_cast<uint16_t>(kind.operation), kind.period, start, end, entries)))
    return SetStatus("没有连接服务器，请重新连接!");
  downloading_ = true;
  SetDlgItemText(StartButton, StopText);
  EnableControls(false);
}

// Closing the sessions cuts off the answers still to come, and the site is dialled again at once
// for the next Start. The tree with its ticks stays, and so do the files already written.
void CDataDownload::Stop() {
  manager_.ToggleConnection(-1);
  for (const auto& holder : manager_.Holders())
    if (holder.second->connection && holder.second->connection->session) holder.second->connection->Disconnect();
  ConnectSite();
  downloading_ = false;
  SetDlgItemText(StartButton, StartText);
  SetStatus("用户终止");
  SetDlgItemText(CodeEdit, "");
  EnableControls(true);
}

// Starts over from the market list. The rows go before the records they point to, and root_ is
// cleared so that the ready notice asks for the list again. server_ is used as it stands, so a
// server read by CommSettings takes effect here.
void CDataDownload::Reconnect() {
  root_ = nullptr;
  TreeDeleteAll(::GetDlgItem(GetSafeHwnd(), TreeId));
  FreeItems();
  for (const auto& holder : manager_.Holders())
    if (holder.second->connection && holder.second->connection->session) holder.second->connection->Disconnect();
  SetTitle();
  ConnectSite();
  downloading_ = false;
  EnableControls(true);
  SetDlgItemText(StartButton, StartText);
}

void CDataDownload::CommSettings() {
  for (const auto& holder : manager_.Holders())
    if (holder.second->connection && holder.second->connection->session) holder.second->connection->Disconnect();
  // Sent rather than posted, so ReadServer runs after the frame has dealt with the command. The
  // server it reads is dialled by the next Reconnect or Stop.
  if (CMDIChildWnd* frame = qshell::GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, 30033, 0);
  ReadServer();
}

BOOL CDataDownload::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Only a button's click acts (the kind list tells its choice): a drawn
  // button's press and double click are no command.
  if (lParam && code != BN_CLICKED && id != KindList) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case StartButton: {
      CString text;
      GetDlgItemText(StartButton, text);
      // The button's own text is the state this goes by, so whatever ends a download must set
      // StartText again.
      if (text == StopText) Stop();
      else Start();
      return TRUE;
    }
    case NewWindowButton:
      OpenDataDownloadWindow();
      return TRUE;
    case HideMainButton: {
      HWND main = g_mainWindow ? g_mainWindow : (AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
      if (!main || !::IsWindow(main)) return TRUE;
      const bool shown = ::IsWindowVisible(main) != FALSE;
      ::ShowWindow(main, shown ? SW_HIDE : SW_SHOW);
      SetDlgItemText(HideMainButton, shown ? "显示背后窗口" : "隐藏背后窗口");
      return TRUE;
    }
    case AddStockButton: {
      // A made-up character message without a character opens the wizard as a key typed on the
      // tree would.
      MSG message{};
      message.hwnd = ::GetDlgItem(GetSafeHwnd(), TreeId);
      message.message = WM_CHAR;
      message.wParam = 0;
      tools::OpenKeyboardWizardOnKey(this, &message);
      return TRUE;
    }
    case CommSettingsButton:
      CommSettings();
      return TRUE;
    case ReconnectButton:
      Reconnect();
      return TRUE;
    case WholeHistory:
      ApplyWholeHistory();
      return TRUE;
    case CloseProgram:
      g_closeProgram = IsDlgButtonChecked(CloseProgram) == BST_CHECKED;
      return TRUE;
    case KindList:
      if (code == CBN_SELCHANGE) {
        EnableControls(true);
        if (CWnd* whole = GetDlgItem(WholeHistory)) whole->EnableWindow(TRUE);
        ApplyWholeHistory();
      }
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDataDownload::PreTranslateMessage(MSG* msg) {
  // Keys typed on the tree open the keyboard wizard, except the space bar, which the tree needs to
  // toggle a check box.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->hwnd &&
      msg->hwnd == ::GetDlgItem(GetSafeHwnd(), TreeId) && msg->wParam != VK_SPACE &&
      tools::OpenKeyboardWizardOnKey(this, msg))
    return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

// Adds an instrument picked elsewhere as a row of the tree. The record is read and its code copied
// while the message is handled, as the data belongs to the sender. Without a tree, or when the
// sender is this window or WizardSender, nothing is added.
void CDataDownload::OnPickedStock(WPARAM sender, LPARAM record) {
  if (!root_ || !record || sender == WizardSender || sender == reinterpret_cast<WPARAM>(this) ||
      sender == reinterpret_cast<WPARAM>(GetSafeHwnd()))
    return;
  const CodeInfo code = qshell::DragRecordCode(*reinterpret_cast<const CompileDragData*>(record));
  if (!GetStockByCodeInfo(&code, 0)) return;
  HWND tree = ::GetDlgItem(GetSafeHwnd(), TreeId);
  for (HTREEITEM child = TreeChild(tree, root_); child; child = TreeNext(tree, child)) {
    const LPARAM data = TreeData(tree, child);
    // An instrument already listed keeps its row as it is, ticked or not.
    if (data && data != RootData && IsSameCode(reinterpret_cast<const CodeInfo*>(data), &code)) return;
  }
  auto stored = std::make_unique<CodeInfo>(code);
  const CString text = code.GetCode();
  TVINSERTSTRUCT insert{};
  insert.hParent = root_;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(static_cast<const char*>(text));
  insert.item.lParam = reinterpret_cast<LPARAM>(stored.get());
  HTREEITEM child = TreeInsert(tree, &insert);
  // Ticked at once. Its code is set, so Start counts it as one instrument and not as a market.
  TreeSetCheck(tree, child, TRUE);
  items_.push_back(std::move(stored));
  TreeExpand(tree, root_);
}

LRESULT CDataDownload::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages get their numbers at run time, so they are compared here and cannot be
  // case labels.
  if (message == RegisteredMessage(MessageId::CommData)) return manager_.OnCommData(receiver_.get(), wParam, lParam);
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    OnPickedStock(wParam, lParam);
    return 1;
  }
  if (message == WM_TIMER) {
    // Timer ids are the addresses of the connection holders; a timer that matches none goes on to
    // the base class. The loop ends right after Tick, so it does not depend on what Tick does to
    // the holders.
    for (const auto& holder : manager_.Holders())
      if (reinterpret_cast<WPARAM>(holder.second.get()) == wParam) {
        holder.second->Tick();
        return 0;
      }
  }
  if (message == WM_CLOSE) {
    // Closing the window takes the same way as Cancel, so the count and the connections are dealt
    // with in one place.
    OnCancel();
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CDataDownload::OnCancel() {
  if (counted_) {
    // Cleared together with the count, so PostNcDestroy, which runs from DestroyWindow below, does
    // not subtract this window again.
    counted_ = false;
    --g_windowCount;
    // The last window takes the program along if the switch is set. The close is posted, so this
    // window is gone before the main one handles it.
    if (g_windowCount < 1 && g_closeProgram) {
      HWND main = g_mainWindow ? g_mainWindow : (AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
      if (main && ::IsWindow(main)) ::PostMessage(main, WM_CLOSE, 0, 0);
    }
  }
  FreeItems();
  // The connections were made with this window's handle, so they are shut down while it still
  // exists. DestroyWindow comes last, because it ends in `delete this`.
  manager_.Shutdown();
  DestroyWindow();
}

CDataDownload* CDataDownload::Last() { return g_last; }

void CDataDownload::PostNcDestroy() {
  if (g_last == this) g_last = nullptr;
  // Still set when the window went without OnCancel, for example with its owner. The count is put
  // right, but the program is not asked to close.
  if (counted_) {
    counted_ = false;
    --g_windowCount;
  }
  delete this;
}

void InstallDataDownload() {
  store::SetMarketNameSource(&datadownload::GetMarketName);
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  // Names other than this window's go to the handler installed before, so the installers can be
  // chained in either order; without one the name is logged.
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    if (name && strcmp(name, "CDataDownload") == 0) {
      datadownload::OpenDataDownloadWindow();
      const char* demo = getenv("QUOTATION_DOWNLOAD_DEMO");
      if (demo && *demo == '1' && CDataDownload::Last()) RunDownloadDemonstration(CDataDownload::Last());
      // The first character picks the demonstration and the rest is the code, so "2600000" types
      // 600000. Last() is null if the window has already gone.
      if (demo && *demo == '2' && CDataDownload::Last()) RunAddStockDemonstration(CDataDownload::Last(), demo + 1);
      return;
    }
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  qshell::SetMarketPageServices(services);
}
