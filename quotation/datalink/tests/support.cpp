/*
 * Sets up what the data-link tests stand on: a temporary program folder, markets in the market
 * table, request packets, fixture files, and windows that record what is sent to them. A
 * TestProgramFolder comes first, because its constructor points the store at the folder and its
 * destructor empties the market table that AddMarket fills. Answers and install records arrive as
 * window messages, which the static procedures turn into entries in the lists of the owning
 * object. LinkFixture joins these to a manager whose binders all report to one FakeLibrary.
 */
#include "quotation/datalink/tests/support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <windows.h>

#include "platform/base/tests/suite_paths.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/TrendFile.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

TestProgramFolder::TestProgramFolder() {
  char pattern[] = "/tmp/datalink-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  native_ = made ? made : "/tmp";
  // the user's configuration (the secret store among it) lives in the folder
  const char* previous = getenv("XDG_CONFIG_HOME");
  previousConfig_ = previous ? previous : "";
  // Kept apart from the text so that the destructor can tell a variable that was unset from one
  // that was set but empty.
  hadConfig_ = previous != nullptr;
  setenv("XDG_CONFIG_HOME", (native_ + "/.config").c_str(), 1);
  UseProgramFolder(Windows());
  store::ResetStoreRoots();
  store::SetMarketNameSource(TestMarketName);
  SetPositionObjectRelease(store::ReleasePositionObject);
}

TestProgramFolder::~TestProgramFolder() {
  // The trend files are deleted before the records that point at them, and each pointer is cleared
  // so that FreeAllBourseInfo meets no dangling one.
  for (CQVBourseInfo* record : AllBourseInfo()) {
    delete record->trendFile;
    record->trendFile = nullptr;
  }
  FreeAllBourseInfo();
  store::ResetStoreRoots();
  if (hadConfig_) setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  std::error_code ignored;
  std::filesystem::remove_all(native_, ignored);
}

std::string TestProgramFolder::Native(const std::string& relative) const { return native_ + "/" + relative; }

CString TestProgramFolder::Windows() const { return CString(platform::WindowsPath(native_ + "/").c_str()); }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces the whole file. The folder has to exist already, as the stream creates only the file.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool PathExists(const CString& windowsPath) { return GetFileAttributesA(windowsPath) != INVALID_FILE_ATTRIBUTES; }

CodeInfo MakeCode(uint16_t type, const char* code) {
  CodeInfo key{};
  key.type = static_cast<short>(type);
  // A shorter code leaves the remaining bytes zero; one that fills the field has no terminator, so
  // readers must bound their reads by the field's size.
  memcpy(key.code, code, strnlen(code, sizeof key.code));
  return key;
}

std::vector<CodeInfo> NumberedCodes(uint16_t type, const char* prefix, int count) {
  std::vector<CodeInfo> codes;
  for (int i = 0; i < count; ++i) {
    char text[16];
    // Prefix "AU" with a count of 3 gives AU00, AU01 and AU02. MakeCode then keeps only as many
    // characters as its field holds, so a long prefix would cut off the number.
    snprintf(text, sizeof text, "%s%02d", prefix, i);
    codes.push_back(MakeCode(type, text));
  }
  return codes;
}

CQVBourseInfo* AddMarket(uint16_t type, int date, const std::vector<CodeInfo>& codes,
                         const std::vector<std::pair<short, short>>& sections) {
  auto* record = new CQVBourseInfo(static_cast<short>(type));
  record->type = static_cast<short>(type);
  record->date = date;
  record->kindCount = 1;
  record->kinds[0].type = static_cast<short>(type);
  // Each slot starts at -1, so the pairs not given stay marked as unused. Sections {570, 690} and
  // {780, 900} fill slots 0 to 3, which is 9:30 to 11:30 and 13:00 to 15:00. Pairs beyond
  // SectionCount are dropped.
  for (int i = 0; i < SectionCount * 2; ++i) record->kinds[0].sections[i] = -1;
  for (size_t i = 0; i < sections.size() && i < SectionCount; ++i) {
    record->kinds[0].sections[2 * i] = sections[i].first;
    record->kinds[0].sections[2 * i + 1] = sections[i].second;
  }
  record->stocks = new std::vector<StockUserInfo*>;
  for (const CodeInfo& code : codes) {
    auto* stock = new StockUserInfo;
    stock->codeInfo = code;
    record->stocks->push_back(stock);
  }
  record->stockCount = static_cast<int>(codes.size());
  // Added once its instruments are in place. The caller gets the same pointer that the table
  // holds, so it must not delete it.
  AddBourseInfo(record);
  return record;
}

std::string GoldenBytes(const std::string& name) {
  // written once for the program, removed when it ends
  static const suitepaths::TempFolder folder("datalink-golden");
  // Initialised after the folder it writes into, and only on the first call. A failing script is
  // reported in the test that made that call and is not run again; later calls just read what is
  // there.
  static const bool written = [] {
    std::string command = "python3 " + suitepaths::SourceDir() + "/quotation/datalink/tests/golden.py " + folder.path();
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return true;
  }();
  (void)written;
  return ReadFileBytes(folder / name);
}

std::string FirstDifference(const std::string& actual, const std::string& expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return "equal";
  char text[160];
  // When one string is the beginning of the other, the missing byte prints as 00 and the lengths
  // tell the case apart: "ab" against "abc" gives byte 2, sizes 2 and 3, 00 vs 63.
  snprintf(text, sizeof text, "first difference at byte %zu (actual %zu bytes, expected %zu): %02x vs %02x", at,
           actual.size(), expected.size(), at < actual.size() ? (unsigned char)actual[at] : 0u,
           at < expected.size() ? (unsigned char)expected[at] : 0u);
  return text;
}

char* TestMarketName(short codeType, char* buffer, int size) {
  memset(buffer, 0, static_cast<size_t>(size));
  const char* name = nullptr;
  // Only the high byte chooses the name, so 0x6101 is named like 0x6100.
  switch (static_cast<uint16_t>(codeType) & 0xFF00) {
    case 0x6100:
      name = "黄金-上海现货";
      break;
    case 0x6200:
      name = "黄金-国际现货";
      break;
    case 0x1100:
      name = "国内股票-上证证券";
      break;
    case 0x6600:
      name = "..\\escape";
      break;  // a hostile name from an answer
    default:
      // Other types print in full as hexadecimal, low byte included: 0x7A01 becomes "7a01", so two
      // such types never share a name.
      snprintf(buffer, static_cast<size_t>(size), "%hx", static_cast<unsigned short>(codeType));
      return buffer;
  }
  snprintf(buffer, static_cast<size_t>(size), "%s", name);
  return buffer;
}

RecordingFrame::~RecordingFrame() = default;

siteconfig::ConnectInfo Server(const char* name, const char* address, uint16_t port) {
  siteconfig::ConnectInfo entry{};
  // Copies at most one byte less than the field; the zeroed entry supplies the terminator for a
  // text that was cut.
  strncpy(entry.name, name, sizeof entry.name - 1);
  strncpy(entry.address, address, sizeof entry.address - 1);
  entry.port = port;
  return entry;
}

void LinkFixture::SetUp() {
  file = folder.Native("Communication.ini");
  int port = 7001;
  for (const char* name : {"行情一", "行情二", "行情三"}) {
    // The last part of the address follows the port, 7001 giving 127.0.0.1. The port moves on only
    // in the next statement, after the address is built.
    std::string address = "127.0.0." + std::to_string(port - 7000);
    ASSERT_TRUE(
        siteconfig::WriteServerEntry(Server(name, address.c_str(), static_cast<uint16_t>(port++)), Windows(file)));
  }
  ASSERT_TRUE(siteconfig::WriteServerEntry(Server("期货一", "127.0.0.9", 7009), Windows(file)));
  // the user has "断线时自动重连" ticked
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  site.autoReconnect = 1;
  ASSERT_TRUE(siteconfig::WriteSiteInfo(site, Windows(file)));
  ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, Windows(file)));
  manager.startTimers = false;
  manager.SetConfigurationFile(static_cast<const char*>(Windows(file)));
  manager.SetProfileFile(static_cast<const char*>(Windows(folder.Native("Orionel.ini"))));
  // Each binder records into the fixture's one library, so counts run on across binders. The
  // library is declared before the manager and therefore outlives it.
  manager.SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
}

CString LinkFixture::Windows(const std::string& native) {
  // Expects an absolute native path: "/tmp/a/b.ini" becomes "Z:\tmp\a\b.ini".
  CString path(native.c_str());
  path.Replace('/', '\\');
  return "Z:" + path;
}

void LinkFixture::Ticks(commlink::CommThreadData* holder, int count) {
  for (int i = 0; i < count; ++i) {
    // Counted before the holder runs, so a probe sent during the first tick is recorded by
    // FakeBinder as tick 1.
    ++library.tick;
    holder->Tick();
  }
}

AnswerWindow::AnswerWindow() {
  WNDCLASSA type{};
  type.lpfnWndProc = Procedure;
  type.lpszClassName = "StoreAnswerWindow";
  RegisterClass(&type);
  window_ = CreateWindowEx(0, "StoreAnswerWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Messages sent while the window is being created find no object here yet and go to
  // DefWindowProc.
  SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

AnswerWindow::~AnswerWindow() { DestroyWindow(window_); }

UINT AnswerWindow::Message() { return RegisterWindowMessage("QEL Comm Data"); }

LRESULT CALLBACK AnswerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<AnswerWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (self && message == Message() && lParam) {
    const auto* notify = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    self->statuses.push_back(notify->status);
    if (notify->status == quotepackets::StatusComplete) {
      const auto* data = static_cast<const uint8_t*>(platform::Resolve(notify->data));
      // Copied at once, so the test can read the answer after the sender's buffer is gone.
      self->answers.emplace_back(data, data + notify->done);
      if (self->onAnswer) {
        // Taken out of the member before it runs, because the hook may ask for another answer and
        // so re-enter this procedure. The check below compares with the front of the list, so the
        // hook belongs to the first answer kept.
        auto again = std::move(self->onAnswer);
        again();
        // what the first answer pointed at is still its own bytes
        EXPECT_EQ(0, memcmp(data, self->answers.front().data(), self->answers.front().size()));
      }
    }
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

Bytes Request(uint16_t type, const CodeInfo& code, const Bytes& payload) {
  // The payload is padded with zeros to whole 8-byte units, and the word at 16 counts those units.
  // A payload of 9 bytes makes a packet of 36 with a count of 2; an empty one makes 20 with a
  // count of 0.
  Bytes packet(20 + (payload.size() + 7) / 8 * 8, 0);
  quotepackets::WriteU16(packet.data(), type);
  quotepackets::WriteI32(packet.data() + 4, 0x1234);
  memcpy(packet.data() + 8, &code, sizeof code);
  quotepackets::WriteU16(packet.data() + 16, static_cast<uint16_t>((payload.size() + 7) / 8));
  if (!payload.empty()) memcpy(packet.data() + 20, payload.data(), payload.size());
  return packet;
}

// --- file side: installs, imports and exports ---

long long LocalNoon(int date) {
  struct tm local {};
  // 20240102 splits into year 124 (since 1900), month 0 and day 2.
  local.tm_year = date / 10000 - 1900;
  local.tm_mon = date / 100 % 100 - 1;
  local.tm_mday = date % 100;
  local.tm_hour = 12;
  // Leaves it to mktime to find out whether summer time applies on that date.
  local.tm_isdst = -1;
  return static_cast<long long>(mktime(&local));
}

std::string DadFileBytes(const std::vector<DadFixtureBlock>& blocks) {
  // Filled with ones so that no word of the head reads as the -1 that opens a block.
  std::string bytes(16, '\x01');
  auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  for (const DadFixtureBlock& block : blocks) {
    const int32_t marker = -1;
    put(&marker, 4);
    std::string code = block.codeText;
    code.resize(8, ' ');
    put(code.data(), 8);
    bytes.append(20, '\0');
    for (const DadFixtureRecord& record : block.records) {
      const int64_t time = LocalNoon(record.date);
      put(&time, 8);
      const float values[] = {record.open, record.high, record.low, record.close, record.volume, record.amount};
      put(values, sizeof values);
      // Brings the record to 36 bytes: 8 of time, 24 of values and these 4. A file with one block
      // of two records has 16 + 32 + 72 = 120 bytes.
      bytes.append(4, '\0');
    }
  }
  return bytes;
}

InstallSink::InstallSink() {
  WNDCLASSA type{};
  type.lpfnWndProc = Procedure;
  type.lpszClassName = "DatalinkInstallSink";
  RegisterClass(&type);
  window_ = CreateWindowEx(0, "DatalinkInstallSink", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

InstallSink::~InstallSink() {
  // Progress and log records are taken over only in Procedure, so queued messages are handled
  // while the window still exists.
  Drain();
  DestroyWindow(window_);
}

void InstallSink::Drain() {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

// Logs kept before the call do not count, but one still queued does. A signalled handle also ends
// the wait with true, even if no log came.
bool InstallSink::PumpUntilLog(HANDLE handle, DWORD milliseconds) {
  const DWORD deadline = GetTickCount() + milliseconds;
  const size_t before = logs.size();
  for (;;) {
    Drain();
    if (logs.size() > before) return true;
    if (handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
      // The log may have been posted between the last drain and the signal.
      Drain();
      return true;
    }
    const DWORD now = GetTickCount();
    // The signed difference survives the wrap of the tick count: a deadline of 100 and a present
    // of 0xFFFFFFF0 leave 116 milliseconds.
    if (static_cast<int>(deadline - now) <= 0) return false;
    MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE, deadline - now, QS_ALLINPUT);
  }
}

LRESULT CALLBACK InstallSink::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<InstallSink*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (self && message == RegisteredMessage(MessageId::DownloadData)) {
    if (wParam == install::ProgressStep) {
      auto record = install::TakeProgress(lParam);
      self->progress.push_back({record->state, record->total, record->done});
    } else if (wParam == install::LogStep) {
      // The text is copied before the record taken here is destroyed at the end of the statement.
      self->logs.emplace_back((const char*)install::TakeLog(lParam)->text);
    } else {
      self->others.emplace_back(message, wParam);
    }
    return 0;
  }
  // Registered window messages have numbers from 0xC000 up.
  if (self && message >= 0xC000) {
    self->others.emplace_back(message, wParam);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
