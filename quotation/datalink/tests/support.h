#pragma once
// Helpers of the data-link tests: a program folder of their own, file
// bytes, markets in the market table, and the expected bytes that
// golden.py writes from the file layouts.
#include <stdint.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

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
