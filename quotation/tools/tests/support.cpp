/*
 * Sets up and tears down what the dialog tests stand on: a temporary program folder, block files
 * as raw bytes, a registered market and a host window. Modal dialogs are driven from a queue of
 * steps: WhenShown queues a step and starts a timer, Drive polls on it until the front step's
 * window is up and then runs that step from inside the dialog's own message loop. RunModal queues
 * its step before the dialog opens, because the call does not return until the dialog ends. The
 * queue and the timer are shared by the whole test process.
 */
#include "support.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/controls_test.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/modal_runner.h"

namespace tooltest {

ProgramFolder::ProgramFolder() {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a literal.
  char pattern[] = "/tmp/qtools-XXXXXX";
  native = std::string(mkdtemp(pattern)) + "/";
  std::filesystem::create_directories(native + "Block");
  std::filesystem::create_directories(native + "Setting");
  UseProgramFolder(platform::WindowsPath(native).c_str());
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(native, ignored);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; use Exists to
// tell them apart.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(platform::NativePath(path.c_str()), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(platform::NativePath(path.c_str()), std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(platform::NativePath(path.c_str())); }

std::string BlockBytes(const std::vector<std::pair<uint16_t, const char*>>& codes) {
  // The length is given because the header holds zero bytes, at which a plain C string would end.
  std::string bytes("\x78\x03\x00\x00", 4);
  for (const auto& [type, text] : codes) {
    CodeInfo code;
    // Zeroed first so that the bytes behind a short code are the same on each run; the whole
    // struct is copied out below.
    memset(&code, 0, sizeof code);
    code.type = static_cast<short>(type);
    strncpy(code.code, text, sizeof code.code);
    bytes += std::string(reinterpret_cast<const char*>(&code), sizeof code);
  }
  return bytes;
}

std::vector<std::string> BlockCodes(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> codes;
  // Records of 8 bytes follow the 4-byte header: 2 bytes of type, then 6 of code. 20 bytes give
  // records at 4 and 12; an incomplete record at the end is dropped.
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    std::string code = bytes.substr(at + 2, 6);
    // Cuts trailing zeros and blanks. If the code has nothing else, find_last_not_of gives npos,
    // npos + 1 wraps to 0 and the whole text is erased.
    code.erase(code.find_last_not_of(std::string("\0 ", 2)) + 1);
    codes.push_back(code);
  }
  return codes;
}

Market::Market(uint16_t kindType, const std::vector<const char*>& codes) : kind(kindType) {
  // The record is made for the kind's high byte, 0x8100 for 0x8101, while the instruments keep the
  // full type.
  CQVBourseInfo* record = new CQVBourseInfo(static_cast<short>(kindType & 0xFF00));
  const int slot = GetKindIndex(static_cast<short>(kindType));
  // The kind's slot need not be the first, so the count must reach past it.
  record->kindCount = static_cast<short>(slot + 1);
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(static_cast<int>(codes.size()));
  KindRecord& kindRecord = record->kinds[slot];
  kindRecord.type = static_cast<short>(kindType);
  kindRecord.stockCount = static_cast<uint16_t>(codes.size());
  kindRecord.priceUnit = 1000;
  SetFixedText(kindRecord.name, sizeof kindRecord.name, "现货");
  for (size_t i = 0; i < codes.size(); ++i) {
    StockUserInfo* stock = (*stocks)[i];
    stock->codeInfo.type = static_cast<short>(kindType);
    strncpy(stock->codeInfo.code, codes[i], sizeof stock->codeInfo.code);
    const std::string name = std::string(codes[i]) + "名";
    SetFixedText(stock->name, sizeof stock->name, name.c_str());
    record->AddStockKeys(stock->GetCode(), name.c_str(), "", static_cast<int>(i));
  }
  AddBourseInfo(record);
}

// The call names no record, so nothing ties it to the one this object added; do not let two
// markets overlap.
Market::~Market() { FreeAllBourseInfo(); }

StockUserInfo* Market::Stock(const char* code) const {
  CodeInfo key;
  memset(&key, 0, sizeof key);
  key.type = static_cast<short>(kind);
  strncpy(key.code, code, sizeof key.code);
  return GetStockByCodeInfo(&key, 0);
}

namespace {

struct Step {
  bool any;
  std::string caption;
  std::function<void(HWND)> run;
  // for any dialog: the top-level windows there were when the step was
  // queued (the dialog it waits for is a new one)
  std::vector<HWND> before;
};

// A shown dialog window that is not one of `before`, or null.
HWND NewDialog(const std::vector<HWND>& before) {
  for (HWND window : platform::test::TopLevelWindows()) {
    if (std::find(before.begin(), before.end(), window) != before.end() || !::IsWindowVisible(window)) continue;
    // A longer class name is cut to 15 characters and still cannot equal the dialog class
    // "#32770".
    char name[16] = {};
    ::GetClassName(window, name, sizeof name);
    if (strcmp(name, "#32770") == 0) return window;
  }
  return nullptr;
}
// Drive looks at the front step alone, so a step whose window never comes holds up those behind
// it.
std::deque<Step> g_steps;
UINT_PTR g_timer = 0;

void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
  if (g_steps.empty()) return;
  const Step& next = g_steps.front();
  HWND window = next.any ? NewDialog(next.before) : platform::test::FindTopLevel(next.caption.c_str(), nullptr);
  if (!window) return;
  // The step is taken out and the timer stopped before it runs: it may queue another step, and
  // WhenShown starts a timer only when g_timer is 0.
  auto step = std::move(g_steps.front().run);
  g_steps.pop_front();
  if (g_steps.empty() && g_timer) {
    ::KillTimer(nullptr, g_timer);
    g_timer = 0;
  }
  step(window);
}

}  // namespace

void WhenShown(const char* caption, std::function<void(HWND)> step) {
  g_steps.push_back(Step{caption == nullptr, caption ? caption : "", std::move(step),
                         caption ? std::vector<HWND>() : platform::test::TopLevelWindows()});
  if (!g_timer) g_timer = ::SetTimer(nullptr, 0, 5, Drive);
}

UINT CompileDataMessage() { return RegisteredMessage(MessageId::CompileData); }

bool StepsPending() { return !g_steps.empty(); }

INT_PTR RunModal(std::function<INT_PTR()> run, const char* caption, std::function<void(HWND)> step) {
  if (step) WhenShown(caption, std::move(step));
  const INT_PTR result = quotetests::RunInHandler(std::move(run));
  // Steps that never found their window are dropped, so they cannot fire in a later dialog;
  // StepsPending is therefore false after RunModal.
  g_steps.clear();
  if (g_timer) ::KillTimer(nullptr, g_timer);
  g_timer = 0;
  return result;
}

HostFrame::HostFrame() {
  CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
}

HostFrame::~HostFrame() { DestroyWindow(); }

std::vector<std::string> Rows(HWND list, int column) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) rows.push_back(platform::test::ListViewCellText(list, row, column));
  return rows;
}

std::vector<std::string> Rows(CListCtrl& list, int column) { return Rows(list.GetSafeHwnd(), column); }

void SelectRow(CListCtrl& list, int row) {
  // Selecting a row in a multiple-selection list leaves the others selected, so they are cleared
  // first.
  for (int other = 0; other < list.GetItemCount(); ++other) list.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
}

}  // namespace tooltest
