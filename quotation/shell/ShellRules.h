#pragma once
// The rules of the market program's start-up and main frame that hold apart
// from any window: the ex-rights setting and the chart flags, the start
// switch of the trading client, the trading client's file name, the run log
// and the instrument list of the quote server. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace qshell {

// The chart flag bits that the ex-rights setting ("除权设置") sets: the
// option word is the low half of the chart flags, the second word the high.
constexpr uint32_t AutoExRightsOption = 0x40000;      // "日线图, 自动除权"
constexpr uint32_t BackwardExRightsOption = 0x80000;  // "日线图, 向后除权"
constexpr uint32_t ForwardExRightsSecond = 0x20000;
constexpr uint32_t BackwardExRightsSecond = 0x40000;

// Sets and clears the flags of an ex-rights mode: -1 forward, 1 backward,
// anything else off.
void ApplyExRights(int mode, uint64_t& chartFlags);
// The mode the flags stand for, as it is written back at exit.
int ExRightsOfFlags(uint64_t chartFlags);

// Whether start-up starts the trading client: only the text "1" does, and
// not while an update is starting.
bool StartsTradingClient(const CString& immediateStart, bool updateStarting);

// "TradeExeName" of section "ICONFIG" of an iconfig.ini, cut to the 29
// characters its buffer holds.
CString ReadTradeExeName(const CString& iniPath);
constexpr int TradeExeNameBuffer = 30;

// The running processes of this user, other than this one, whose program
// file is `programPath` (a path written the Windows way, compared without
// regard to case; "X.exe" also matches the file "X"). A process of another
// user or of a file of the same name elsewhere is never listed.
std::vector<DWORD> FindProgramProcesses(const CString& programPath);
// Waits until none of the processes runs any more (an ended process that
// its parent has not collected yet counts as ended), at most `timeoutMs`;
// false when one still runs then.
bool WaitForProcessesToEnd(const std::vector<DWORD>& processes, int timeoutMs);
// Where the trading client named by "TradeExeName" runs from: the name as
// it is when it holds a folder, else the name in the program folder; empty
// without a name.
CString TradingClientPath(const CString& programFolder, const CString& tradeExeName);

// Whether a system setting's text is switched on: its first character is
// '1' (an empty text is off).
bool SettingBeginsWithOne(const CString& value);
// The page file the program's command line (the program first) names: the
// first word after the program that is neither an
// option ("-x") nor the value of "--server" (a path may begin with "/"); a
// word in double quotes may hold blanks and loses its quotes. Empty when
// there is none.
CString CommandLineFile(const char* line);
// Whether the command line (the program first) asks for the start screen:
// it does unless it runs the program embedded or automated ("-Embedding",
// "/Embedding", "-Automation", "/Automation", in any case).
bool CommandLineShowsSplash(const char* line);
// Whether a setting's text is a non-zero number (the exit prompt).
bool SettingIsNonZero(const CString& value);

// Appends a line to a log file: nothing without a text, with a length
// below 1 or without a file; a file above MaxLogFileBytes is emptied first;
// with the time line the text is preceded by "时间:YYYY-MM-DD hh:mm:ss" and
// followed by a line end. A file that cannot be opened is skipped.
void AppendLogFile(const char* text, int length, const char* logFile, bool timeLine);
constexpr long MaxLogFileBytes = 3145728;

// The contracts of a quote server's initial-data answer 0x0101: the market
// count at 16, then per market its 32-byte head (kind count at 22), the
// 80-byte kinds, the contract count in a 4-byte word and the 32-byte
// contracts (name, code type, code, previous close).
struct ListedInstrument {
  uint16_t codeType = 0;
  std::string code;
  std::string name;  // GBK
  int32_t previousClose = 0;
  int32_t lastPrice = 0;  // 0 until a push brings one
  int32_t volume = 0;
  float amount = 0;  // cumulative, with the price; 0 until a push brings one
};
// The kind records (80 bytes each) an answer's block of one bourse carries.
struct ListedKinds {
  uint16_t bourse = 0;
  std::vector<KindRecord> kinds;
};
// False (and nothing listed) when the packet is not that answer, holds no
// or more than 30 markets, or a count is negative or runs past its end;
// `kinds`, when given, receives each block's kind records.
bool ParseInstrumentList(const uint8_t* packet, int length, std::vector<ListedInstrument>& out,
                         std::vector<ListedKinds>* kinds = nullptr);
// The request of the gold market's instrument list.
std::vector<uint8_t> BuildInstrumentListRequest();

// The pushes of a subscription (0x0A01, PushSubscription in the grid): the
// entry count (int32) at 16, then per instrument its
// code, the summary and the quote block, sized by the code type (the
// real-time record's size); the newest price at 44, the cumulative volume
// at 48 and the amount (a float) at 52 of an entry. Pushes update the instruments of the list by code;
// false when the packet is not a push, or an entry's code is not valid or
// runs past the end (nothing is changed then).
constexpr uint16_t PushType = answertype::Push;
bool ApplyPush(const uint8_t* packet, int length, std::vector<ListedInstrument>& list);

// Today's trend of one instrument (answer 0x0301): the head's code at 8
// and point count at 16, the real-time record at 44 (last price at +12,
// volume at +16), then price and volume of each minute from 208.
constexpr uint16_t TrendType = answertype::Trend;
constexpr uint16_t HistoryType = answertype::HistoryAnalysis;
constexpr uint16_t OlderHistoryType = answertype::History;
struct TrendOfDay {
  std::string code;
  int32_t lastPrice = 0;
  int32_t volume = 0;
  std::vector<int32_t> prices;
};
std::vector<uint8_t> BuildTrendRequest(uint16_t codeType, const std::string& code);
// False when the packet is not that answer or is shorter than its count
// says.
bool ParseTrendAnswer(const uint8_t* packet, int length, TrendOfDay& out);

// The day history of one instrument (answer 0x0402, or 0x0400): the count at 16, then
// 32-byte days of date, open, high, low, close, amount, volume and value.
struct HistoryDay {
  int32_t date, open, high, low, close, amount;
  uint32_t volume;
  int32_t value;
};
static_assert(sizeof(HistoryDay) == 32, "a history day is 32 bytes");
std::vector<uint8_t> BuildHistoryRequest(uint16_t codeType, const std::string& code, uint16_t days);
bool ParseHistoryAnswer(const uint8_t* packet, int length, std::string& code, std::vector<HistoryDay>& out);

}  // namespace qshell
