/*
 * Turns plain values, files and packet bytes into the decisions and data that start-up and the
 * main frame need, without touching a window. FindProgramProcesses yields the process ids that
 * WaitForProcessesToEnd can poll. For quotes, ParseInstrumentList fills a list and ApplyPush then
 * updates the prices in such a list, matching by code and code type. The trend and history
 * functions come in pairs, one building the request and one decoding its answer. The packet
 * parsers check a count against the packet length before they read the records it announces.
 */
#include "quotation/shell/ShellRules.h"

#include <algorithm>

#include <stdio.h>
#include <string.h>
#include <dirent.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/winbase.h"
#include "platform/paths.h"
#include "quotation/foundation/helpers/ProcessManager.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace qshell {

namespace {
uint32_t Low(uint64_t flags) { return static_cast<uint32_t>(flags); }
uint32_t High(uint64_t flags) { return static_cast<uint32_t>(flags >> 32); }
uint64_t Join(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }
// Takes the low byte first, so the bytes 01 03 give 0x0301 whatever the machine's own byte order
// or the alignment of the field.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

void ApplyExRights(int mode, uint64_t& chartFlags) {
  // Both halves are cleared first, so a change of mode leaves no bit of the old one and an unknown
  // mode means off. The value 0x40000 is a different flag in each half, so the halves must not be
  // mixed up: mode 1 sets 0xC0000 in the low half and 0x40000 in the high one. The other chart
  // flags stay as they were.
  uint32_t option = Low(chartFlags) & ~(AutoExRightsOption | BackwardExRightsOption);
  uint32_t second = High(chartFlags) & ~(ForwardExRightsSecond | BackwardExRightsSecond);
  if (mode == -1) {
    option |= AutoExRightsOption;
    second |= ForwardExRightsSecond;
  } else if (mode == 1) {
    option |= AutoExRightsOption | BackwardExRightsOption;
    second |= BackwardExRightsSecond;
  }
  chartFlags = Join(option, second);
}

int ExRightsOfFlags(uint64_t chartFlags) {
  const uint32_t second = High(chartFlags);
  // Only the high half decides, and forward wins should both bits be set.
  if (second & ForwardExRightsSecond) return -1;
  if (second & BackwardExRightsSecond) return 1;
  return 0;
}

bool StartsTradingClient(const CString& immediateStart, bool updateStarting) {
  return !updateStarting && immediateStart == "1";
}

CString ReadTradeExeName(const CString& iniPath) {
  char name[TradeExeNameBuffer] = {0};
  GetPrivateProfileStringA("ICONFIG", "TradeExeName", "", name, sizeof name, iniPath);
  return CString(name);
}

std::vector<DWORD> FindProgramProcesses(const CString& programPath) {
  ProcessManager manager;
  // An empty result also stands for a failed InitPSAPI, so it does not prove that the program is
  // not running.
  if (programPath.IsEmpty() || !manager.InitPSAPI()) return {};
  return manager.FindProcessesByPath(programPath);
}

namespace {
// The line has the form "12 (a) b) S 1". The name may itself hold brackets, so the last ')' is
// searched for and the state letter is two characters after it. Without a stat file the process
// has ended; a line that cannot be read counts as still running, so the caller goes on waiting.
bool StillRuns(DWORD process) {
  FILE* stat = fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "r");
  if (!stat) return false;
  char line[512] = {0};
  const bool read = fgets(line, sizeof line, stat) != nullptr;
  fclose(stat);
  const char* close = read ? strrchr(line, ')') : nullptr;
  // the state follows the name: Z and X are ended
  return !close || (close[1] && close[2] != 'Z' && close[2] != 'X');
}
}  // namespace

bool WaitForProcessesToEnd(const std::vector<DWORD>& processes, int timeoutMs) {
  constexpr int StepMs = 20;
  // The look comes before the timeout test, so a timeout of 0 still looks once and one of 40 looks
  // after 0, 20 and 40 ms. The sleeps are counted, not the clock.
  for (int waited = 0;; waited += StepMs) {
    bool running = false;
    for (DWORD process : processes) running = running || StillRuns(process);
    if (!running) return true;
    if (waited >= timeoutMs) return false;
    Sleep(StepMs);
  }
}

CString TradingClientPath(const CString& programFolder, const CString& tradeExeName) {
  if (tradeExeName.IsEmpty()) return CString();
  if (tradeExeName.Find('\\') >= 0 || tradeExeName.Find('/') >= 0) return tradeExeName;
  // The two parts are joined as they are, so the folder must end with its separator.
  return programFolder + tradeExeName;
}

bool SettingBeginsWithOne(const CString& value) { return !value.IsEmpty() && value[0] == '1'; }

// Leading digits are enough: "2x" counts as 2 and is on, while a text without a number gives 0 and
// is off.
bool SettingIsNonZero(const CString& value) { return atoi(value) != 0; }

void AppendLogFile(const char* text, int length, const char* logFile, bool timeLine) {
  if (!text || length <= 0 || !logFile || !*logFile) return;
  const std::string path = platform::NativePath(logFile);
  struct stat st {};
  // A file of exactly the limit is still appended to. One that does not exist fails the stat and
  // is created by "ab"; binary mode keeps each "\r\n" as written.
  const bool tooLong = stat(path.c_str(), &st) == 0 && st.st_size > MaxLogFileBytes;
  FILE* f = fopen(path.c_str(), tooLong ? "wb" : "ab");
  if (!f) return;
  if (timeLine) {
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    fprintf(f, "时间:%04d-%02d-%02d %02d:%02d:%02d\r\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
            t.tm_sec);
  }
  fwrite(text, 1, static_cast<size_t>(length), f);
  if (timeLine) fputs("\r\n", f);
  fclose(f);
}

bool ParseInstrumentList(const uint8_t* packet, int length, std::vector<ListedInstrument>& out,
                         std::vector<ListedKinds>* blocks) {
  out.clear();
  if (blocks) blocks->clear();
  // Drops the markets already read, so an error in the third leaves nothing of the first two.
  auto fail = [&out, blocks] {
    out.clear();
    if (blocks) blocks->clear();
    return false;
  };
  if (!packet || length < 20 || U16(packet) != answertype::Initialise) return false;
  const int16_t markets = static_cast<int16_t>(U16(packet + 16));
  if (markets < 1 || markets > 30) return false;
  int64_t at = 20;
  for (int m = 0; m < markets; ++m) {
    if (at + 32 > length) return fail();
    const int16_t kinds = static_cast<int16_t>(U16(packet + at + 22));
    // With a market at 20, 2 kinds and 3 contracts, the kinds start at 52, the count is at 20 + 32
    // + 160 = 212, the contracts start at 216 and the next market is at 216 + 96 = 312.
    const int64_t countAt = at + 32 + int64_t(kinds) * 80;
    if (kinds < 0 || countAt + 4 > length) return fail();
    const int16_t count = static_cast<int16_t>(U16(packet + countAt));
    if (count < 0 || countAt + 4 + int64_t(count) * 32 > length) return fail();
    if (blocks) {
      ListedKinds block;
      block.bourse = U16(packet + at + 20);
      block.kinds.resize(static_cast<size_t>(kinds));
      if (kinds > 0) memcpy(block.kinds.data(), packet + at + 32, block.kinds.size() * sizeof(KindRecord));
      blocks->push_back(std::move(block));
    }
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = packet + countAt + 4 + i * 32;
      ListedInstrument in;
      // A name that fills all 16 bytes has no closing zero, so the length is bounded; the same
      // holds for the 6-byte code.
      in.name.assign(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), 16));
      in.codeType = U16(e + 16);
      in.code.assign(reinterpret_cast<const char*>(e + 18), strnlen(reinterpret_cast<const char*>(e + 18), 6));
      memcpy(&in.previousClose, e + 24, 4);
      out.push_back(in);
    }
    at = countAt + 4 + int64_t(count) * 32;
  }
  return true;
}

std::vector<uint8_t> BuildInstrumentListRequest() {
  std::vector<uint8_t> request(20, 0);
  request[0] = 0x01;
  request[1] = 0x01;
  request[9] = 0x81;
  return request;
}

bool ApplyPush(const uint8_t* packet, int length, std::vector<ListedInstrument>& list) {
  constexpr int CountAt = 16, EntriesAt = 20, PriceAt = 44, VolumeAt = 48, AmountAt = 52;
  if (!packet || length < EntriesAt || U16(packet) != PushType) return false;
  int32_t count = 0;
  memcpy(&count, packet + CountAt, 4);
  if (count < 0) return false;
  // every entry is sized by its code type; the whole push is checked first
  std::vector<int> entries;
  int64_t at = EntriesAt;
  for (int32_t i = 0; i < count; ++i) {
    if (at + int64_t(sizeof(CodeInfo)) > length) return false;
    CodeInfo code;
    memcpy(&code, packet + at, sizeof code);
    // An invalid code gets size 0 and so fails the next test. That test asks for at least 56 bytes
    // because the amount is read from 52 to 55, which lets the second pass read without checks.
    const int size = IsValidCode(&code) ? GetRealTimeDataSize(&code, 32) : 0;
    if (size < AmountAt + 4 || at + size > length) return false;
    entries.push_back(static_cast<int>(at));
    at += size;
  }
  for (int offset : entries) {
    const uint8_t* e = packet + offset;
    const std::string code(reinterpret_cast<const char*>(e + 2), strnlen(reinterpret_cast<const char*>(e + 2), 6));
    // There is no early exit, so an instrument listed twice is updated twice; an entry that
    // matches none is ignored.
    for (ListedInstrument& in : list)
      if (in.code == code && in.codeType == U16(e)) {
        memcpy(&in.lastPrice, e + PriceAt, 4);
        memcpy(&in.volume, e + VolumeAt, 4);
        memcpy(&in.amount, e + AmountAt, 4);
      }
  }
  return true;
}

namespace {

constexpr int AnswerHeadSize = 20;
constexpr int AnswerCodeAt = 8;
constexpr int AnswerCountAt = 16;
constexpr int TrendRealTimeAt = 44;
constexpr int TrendPointsAt = 208;
constexpr int TrendPointSize = 8;
constexpr uint8_t GoldMarketClass = 0x81;

// A request head for one instrument: the type, the code in the head at 8
// and again as the entry after the head.
std::vector<uint8_t> InstrumentRequest(uint16_t type, uint16_t codeType, const std::string& code, size_t size) {
  // The size must be at least 28, as the second copy of the code ends at 20 + 2 + 6. A longer code
  // is cut to 6 bytes and a shorter one keeps zeros behind it.
  std::vector<uint8_t> request(size, 0);
  request[0] = static_cast<uint8_t>(type);
  request[1] = static_cast<uint8_t>(type >> 8);
  for (size_t at : {size_t(AnswerCodeAt), size_t(AnswerHeadSize)}) {
    request[at] = static_cast<uint8_t>(codeType);
    request[at + 1] = static_cast<uint8_t>(codeType >> 8);
    memcpy(request.data() + at + 2, code.data(), std::min<size_t>(code.size(), 6));
  }
  // Must follow the loop, which writes 0 to this high byte of the head's code type. The entry's
  // own code type stays 0.
  if (codeType == 0) request[9] = GoldMarketClass;
  return request;
}

std::string CodeAt(const uint8_t* packet) {
  const char* text = reinterpret_cast<const char*>(packet + AnswerCodeAt + 2);
  return std::string(text, strnlen(text, 6));
}

int32_t I32(const uint8_t* at) {
  int32_t value;
  memcpy(&value, at, 4);
  return value;
}

}  // namespace

std::vector<uint8_t> BuildTrendRequest(uint16_t codeType, const std::string& code) {
  return InstrumentRequest(TrendType, codeType, code, AnswerHeadSize + 8);
}

bool ParseTrendAnswer(const uint8_t* packet, int length, TrendOfDay& out) {
  if (!packet || length < TrendPointsAt || U16(packet) != TrendType) return false;
  const int count = U16(packet + AnswerCountAt);
  // A packet of 224 bytes has room for (224 - 208) / 8 = 2 points. The test comes before the first
  // write, so a rejected packet leaves the caller's old trend untouched.
  if (count > (length - TrendPointsAt) / TrendPointSize) return false;
  out.code = CodeAt(packet);
  out.lastPrice = I32(packet + TrendRealTimeAt + 12);
  out.volume = I32(packet + TrendRealTimeAt + 16);
  out.prices.clear();
  for (int i = 0; i < count; ++i) out.prices.push_back(I32(packet + TrendPointsAt + TrendPointSize * i));
  return true;
}

std::vector<uint8_t> BuildHistoryRequest(uint16_t codeType, const std::string& code, uint16_t days) {
  std::vector<uint8_t> request = InstrumentRequest(HistoryType, codeType, code, AnswerHeadSize + 20);
  // The day count follows the 8-byte entry, low byte first: 250 days are FA 00 at 28 and 29.
  request[AnswerHeadSize + 8] = static_cast<uint8_t>(days);
  request[AnswerHeadSize + 9] = static_cast<uint8_t>(days >> 8);
  return request;
}

bool ParseHistoryAnswer(const uint8_t* packet, int length, std::string& code, std::vector<HistoryDay>& out) {
  if (!packet || length < AnswerHeadSize || (U16(packet) != HistoryType && U16(packet) != OlderHistoryType))
    return false;
  const int count = U16(packet + AnswerCountAt);
  // The caller's code and days are also left alone on failure; a count of 0 is valid and empties
  // the days.
  if (count > (length - AnswerHeadSize) / static_cast<int>(sizeof(HistoryDay))) return false;
  code = CodeAt(packet);
  out.resize(static_cast<size_t>(count));
  if (count > 0) memcpy(out.data(), packet + AnswerHeadSize, sizeof(HistoryDay) * static_cast<size_t>(count));
  return true;
}

}  // namespace qshell

namespace {

// The words of a command line; a word in double quotes may hold blanks and
// loses its quotes.
std::vector<std::string> CommandLineWords(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char* p = line ? line : "";; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    if (*p == 0 || (!quoted && (*p == ' ' || *p == '\t'))) {
      // A quote also sets this mark, so "" yields an empty word instead of vanishing.
      if (any) words.push_back(word);
      word.clear();
      any = false;
      if (*p == 0) break;
      continue;
    }
    word += *p;
    any = true;
  }
  return words;
}

}  // namespace

bool qshell::CommandLineShowsSplash(const char* line) {
  const std::vector<std::string> words = CommandLineWords(line);
  for (size_t i = 1; i < words.size(); ++i) {  // the program itself comes first
    const std::string& w = words[i];
    if (w.size() < 2 || (w[0] != '-' && w[0] != '/')) continue;
    const char* flag = w.c_str() + 1;
    // The whole flag must match, so "-EmbeddingX" does not suppress the screen.
    if (strcasecmp(flag, "Embedding") == 0 || strcasecmp(flag, "Automation") == 0) return false;
  }
  return true;
}

CString qshell::CommandLineFile(const char* line) {
  const std::vector<std::string> words = CommandLineWords(line);
  for (size_t i = 1; i < words.size(); ++i) {  // the program itself comes first
    const std::string& w = words[i];
    // Skips the value as well, so "q.exe --server host page" gives "page" and not "host".
    if (w == "--server") {
      ++i;
      continue;
    }
    if (w.empty() || w[0] == '-') continue;
    return CString(w.c_str());
  }
  return CString();
}
