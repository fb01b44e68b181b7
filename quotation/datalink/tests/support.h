#pragma once
// Helpers of the data-link tests: a program folder of their own, file
// bytes, markets in the market table, and the expected bytes that
// golden.py writes from the file layouts.
#include <stdint.h>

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
};

std::string ReadFileBytes(const std::string& nativePath);
void WriteFileBytes(const std::string& nativePath, const std::string& bytes);
// Whether a file or folder exists; takes a path below a program folder
// written the Windows way (GBK names as the program writes them).
bool PathExists(const CString& windowsPath);

CodeInfo MakeCode(uint16_t type, const char* code);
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
