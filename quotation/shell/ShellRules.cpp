#include "quotation/shell/ShellRules.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "platform/winbase.h"
#include "platform/paths.h"

namespace qshell {

namespace {
uint32_t Low(uint64_t flags) { return static_cast<uint32_t>(flags); }
uint32_t High(uint64_t flags) { return static_cast<uint32_t>(flags >> 32); }
uint64_t Join(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

void ApplyExRights(int mode, uint64_t& chartFlags) {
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

bool SettingBeginsWithOne(const CString& value) { return !value.IsEmpty() && value[0] == '1'; }

bool SettingIsNonZero(const CString& value) { return atoi(value) != 0; }

void AppendLogFile(const char* text, int length, const char* logFile, bool timeLine) {
  if (!text || length <= 0 || !logFile || !*logFile) return;
  const std::string path = platform::NativePath(logFile);
  struct stat st {};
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

bool ParseInstrumentList(const uint8_t* packet, int length, std::vector<ListedInstrument>& out) {
  out.clear();
  if (!packet || length < 24 || U16(packet) != 0x0101) return false;
  const int count = U16(packet + 20);
  if (24 + count * 28 > length) return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = packet + 24 + i * 28;
    ListedInstrument in;
    in.codeType = U16(e);
    in.code.assign(reinterpret_cast<const char*>(e + 2), strnlen(reinterpret_cast<const char*>(e + 2), 6));
    in.name.assign(reinterpret_cast<const char*>(e + 8), strnlen(reinterpret_cast<const char*>(e + 8), 16));
    memcpy(&in.previousClose, e + 24, 4);
    out.push_back(in);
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

std::vector<uint8_t> BuildPushRequest() {
  std::vector<uint8_t> request(20, 0);
  request[0] = static_cast<uint8_t>(PushType);
  request[1] = static_cast<uint8_t>(PushType >> 8);
  request[9] = 0x81;
  return request;
}

bool ApplyPush(const uint8_t* packet, int length, std::vector<ListedInstrument>& list) {
  if (!packet || length < 24 || U16(packet) != PushType) return false;
  int32_t count = 0;
  memcpy(&count, packet + 20, 4);
  if (count < 0 || count > (length - 24) / 16) return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = packet + 24 + i * 16;
    const std::string code(reinterpret_cast<const char*>(e + 2), strnlen(reinterpret_cast<const char*>(e + 2), 6));
    for (ListedInstrument& in : list)
      if (in.code == code && in.codeType == U16(e)) {
        memcpy(&in.lastPrice, e + 8, 4);
        memcpy(&in.volume, e + 12, 4);
      }
  }
  return true;
}

}  // namespace qshell
