#pragma once
// Helpers of the data-link tests: a program folder of their own, file
// bytes, markets in the market table, and the expected bytes that
// golden.py writes from the file layouts.
#include <stdint.h>

#include <windows.h>

#include <functional>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>
#include "platform/winuser.h"

#include "quotation/foundation/stocks/BourseInfo.h"

// A fresh program folder for the life of the object: the store's roots and
// the market table start empty and are emptied again afterwards.
class TestProgramFolder {
 public:
  TestProgramFolder();
  ~TestProgramFolder();
  TestProgramFolder(const TestProgramFolder&) = delete;
  TestProgramFolder& operator=(const TestProgramFolder&) = delete;

  // The native path of a file below the folder ("/" separates parts).
  std::string Native(const std::string& relative) const;
  // The program folder written the Windows way, with a trailing "\\".
  CString Windows() const;

 private:
  std::string native_;
  std::string previousConfig_;
  bool hadConfig_ = false;
};

std::string ReadFileBytes(const std::string& nativePath);
void WriteFileBytes(const std::string& nativePath, const std::string& bytes);
// Whether a file or folder exists; takes a path below a program folder
// written the Windows way (GBK names as the program writes them).
bool PathExists(const CString& windowsPath);

CodeInfo MakeCode(uint16_t type, const char* code);
// `count` codes of the type: the prefix and a two-digit number from 00.
std::vector<CodeInfo> NumberedCodes(uint16_t type, const char* prefix, int count);
// Adds a market of `type` with the trading date and instruments to the
// market table; its kind 0 gets the trading sections (minutes of the day).
CQVBourseInfo* AddMarket(uint16_t type, int date, const std::vector<CodeInfo>& codes,
                         const std::vector<std::pair<short, short>>& sections = {});

// The bytes golden.py writes for a case (the script runs once per process).
std::string GoldenBytes(const std::string& name);
// Where two byte strings first differ, for a failure message.
std::string FirstDifference(const std::string& actual, const std::string& expected);

// The market names the settings code would give (for the store's folders).
char* TestMarketName(short codeType, char* buffer, int size);

// ---- the child frame as the quote session sees it

#include <windows.h>

#include "quotation/datalink/QuoteSession.h"

// Records what the session shows and posts; the progress window, settings
// and extra requests are set by the test.
class RecordingFrame : public commlink::SessionFrame {
 public:
  bool progressOpen = false;
  bool progressFinalPhase = false;
  int progressMode = 0;
  bool multiMarket = true;
  const char* autoStore = nullptr;  // the value of the store setting, null: missing
  HWND relayTarget = nullptr;
  int listedBourses = 0;
  int idleCallsWanted = 0;
  RECT client{0, 0, 0, 0};
  std::vector<uint8_t> codeListRequest;

  std::vector<std::string> progressTexts, tips, notices;
  std::vector<double> progressBars, receiveProgress;
  std::vector<std::pair<std::string, POINT>> dataTips;
  std::vector<std::pair<int, LPARAM>> posted;
  std::vector<std::vector<std::vector<uint8_t>>> batches;
  std::vector<int> batchFlags;
  int serial = 0;
  int closedProgress = 0, keyboardRebuilds = 0, frontTimers = 0, destroyed = 0, idleCalls = 0;
  std::vector<WPARAM> viewParameters;

  ~RecordingFrame() override;
  bool ProgressOpen() override { return progressOpen; }
  bool ProgressFinalPhase() override { return progressFinalPhase; }
  int ProgressMode() override { return progressMode; }
  void SetProgressText(const std::string& text) override { progressTexts.push_back(text); }
  void SetProgressBar(double fraction) override { progressBars.push_back(fraction); }
  void CloseProgress() override {
    ++closedProgress;
    progressOpen = false;
  }
  void SetReceiveProgress(double fraction) override { receiveProgress.push_back(fraction); }
  void ShowTipText(const std::string& text) override { tips.push_back(text); }
  void ShowDataTip(const std::string& title, const std::string& text, POINT at) override {
    dataTips.emplace_back(title + "|" + text, at);
  }
  void ShowAccountNotice(const std::string& text, int) override { notices.push_back(text); }
  RECT ClientScreenRect() override { return client; }
  void StartFrontWindowTimer() override { ++frontTimers; }
  void PostToFrame(int parameter, LPARAM value) override { posted.emplace_back(parameter, value); }
  void OnServerNotice(const commlink::ServerNotice& notice) override { serverNotices.push_back(notice); }
  void DestroyFrame() override { ++destroyed; }
  bool MessageWaiting() override { return idleCalls >= idleCallsWanted; }
  bool RunIdle(int) override {
    ++idleCalls;
    return true;
  }
  bool IsMultiMarket() override { return multiMarket; }
  const char* SettingValue(int id) override { return id == commlink::AutoStoreSetting ? autoStore : nullptr; }
  int RemoveListedBourses() override { return listedBourses; }
  void RebuildKeyboardCodes() override { ++keyboardRebuilds; }
  std::vector<commlink::ServerNotice> serverNotices;
  HWND RelayTarget() override { return relayTarget; }
  int AdvanceRequestSerial(int) override { return serial; }
  void PostRequestPackets(int, const std::vector<std::vector<uint8_t>>& packets, int flags) override {
    batches.push_back(packets);
    batchFlags.push_back(flags);
  }
  std::vector<uint8_t> BuildCodeListRequest(int, int) override { return codeListRequest; }
  std::vector<CString> downloadList;
  std::vector<CString> DownloadFileList() override { return downloadList; }
  void BroadcastToViews(quotepackets::CommNotifyData&, WPARAM parameter) override {
    viewParameters.push_back(parameter);
  }
};

// ---- the quote library played by a fake binder

#include <gtest/gtest.h>

#include <memory>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/LibraryBinders.h"

// What the fake library saw, shared by the binders of one test.
struct FakeLibrary {
  std::vector<std::string> connects;  // server addresses, in order
  std::vector<int> probeTicks;
  int tick = 0;
  int inits = 0;
  int releases = 0;
  int disconnects = 0;
  bool connected = false;
  int status = 0;                          // what the connect status says
  int settingsConfirmed = 0;               // the answer of the settings pages
  std::vector<int> options;                // the options the pages were shown with
  std::vector<uint32_t> sentOn;            // sessions that carried requests
  std::vector<std::vector<uint8_t>> sent;  // the requests, in order
  // run inside the next disconnect (as the library's own notifications of
  // a close may run), then forgotten
  std::function<void(uint32_t session)> onDisconnect;
};

class FakeBinder : public binders::CApiCommunication {
 public:
  explicit FakeBinder(FakeLibrary* library) : library_(library) {}
  int CommInit(const char*, siteconfig::ConnectInfo*) override { return ++library_->inits; }
  int Connect(siteconfig::ConnectInfo* record) override {
    library_->connects.push_back(record->address);
    return 0;  // the connect fails
  }
  int IsConnect(uint32_t session) override { return session && library_->connected; }
  int Disconnect(uint32_t session) override {
    ++library_->disconnects;
    if (auto run = std::move(library_->onDisconnect)) {
      library_->onDisconnect = nullptr;
      run(session);
    }
    return 1;
  }
  int SendData(uint32_t session, const void* data, int length) override {
    if (data) {
      library_->sentOn.push_back(session);
      library_->sent.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    }
    if (!data && length == -1) library_->probeTicks.push_back(library_->tick);
    return 1;
  }
  int SendFile(uint32_t, int) override { return ++library_->releases; }
  int GetConnectStatus(uint32_t, int) override { return library_->status; }
  int SetCommOptions(int, siteconfig::ConnectInfo*, HWND, int option, siteconfig::ConnectInfo*) override {
    library_->options.push_back(option);
    return library_->settingsConfirmed;
  }

 private:
  FakeLibrary* library_;
};

siteconfig::ConnectInfo Server(const char* name, const char* address, uint16_t port);

// A manager over the fake library, with three quote servers 127.0.0.1-3
// (ports 7001-7003, the first current) and one futures server 127.0.0.9.
class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // A native path written the Windows way.
  static CString Windows(const std::string& native);
  void Ticks(commlink::CommThreadData* holder, int count);

  TestProgramFolder folder;
  std::string file;
  FakeLibrary library;
  commlink::CCommDataManager manager;
};
using Bytes = std::vector<uint8_t>;

// A window of this thread that keeps every complete answer of the store.
class AnswerWindow {
 public:
  AnswerWindow();
  ~AnswerWindow();
  AnswerWindow(const AnswerWindow&) = delete;
  AnswerWindow& operator=(const AnswerWindow&) = delete;
  HWND Window() const { return window_; }
  static UINT Message();

  std::vector<Bytes> answers;
  std::vector<int> statuses;
  std::function<void()> onAnswer;  // runs while the answer is being delivered

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
};

// A request of the type for the instrument with the payload, key 0x1234.
Bytes Request(uint16_t type, const CodeInfo& code, const Bytes& payload);

// --- file side: installs, imports and exports ---

// A block of a foreign ".dad" file: the 8-character code text ("SH600000")
// and its records {local noon of the date, open, high, low, close, volume,
// amount}.
struct DadFixtureRecord {
  int date;  // YYYYMMDD
  float open, high, low, close, volume, amount;
};
struct DadFixtureBlock {
  std::string codeText;
  std::vector<DadFixtureRecord> records;
};
// The bytes of a ".dad" file from its layout: a 16-byte file head without
// -1 words, then per block an int32 -1, the code text in 8 characters, 20
// bytes not read, and 36-byte records.
std::string DadFileBytes(const std::vector<DadFixtureBlock>& blocks);
// The local time of noon of a date, in seconds since 1970.
long long LocalNoon(int date);

// A window of this thread that keeps the install records posted to it
// ("QEL_DOWNLOADDATA_MSG": progress and log) and the other registered
// messages it receives.
class InstallSink {
 public:
  InstallSink();
  ~InstallSink();
  InstallSink(const InstallSink&) = delete;
  InstallSink& operator=(const InstallSink&) = delete;
  HWND Window() const { return window_; }

  struct Progress {
    int state, total, done;
  };
  std::vector<Progress> progress;
  std::vector<std::string> logs;
  std::vector<std::pair<UINT, WPARAM>> others;

  // Handles what is queued for this thread now.
  void Drain();
  // Handles messages until a log arrives or `handle` is signalled and
  // nothing is left; false when neither happens in `milliseconds`.
  bool PumpUntilLog(HANDLE handle, DWORD milliseconds);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
};
