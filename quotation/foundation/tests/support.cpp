// Helpers of the foundation tests.
#include "quotation/foundation/tests/support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// Builds the surroundings the foundation tests run in: a temporary program folder, small file
// helpers, and made-up markets encoded as the bytes of a server answer. AddKind fills a MarketSpec
// with a kind and its instruments, and EncodeMarket turns the whole specification into records.
// Instrument names come from a fixed pool of characters, so PoolInitials can work out the expected
// abbreviations and PoolPinyinTable can write the matching table file.
struct PoolCharacter {
  const char* text;  // GBK
  const char* initials;
};
// Ten characters of one reading and two of two readings.
const PoolCharacter Pool[] = {{"中", "Z"}, {"国", "G"}, {"银", "Y"}, {"金", "J"}, {"华", "H"},  {"东", "D"},
                              {"方", "F"}, {"南", "N"}, {"海", "H"}, {"天", "T"}, {"行", "HX"}, {"长", "CZ"}};
// Must equal the number of entries in Pool, since PoolName uses it both as divisor and as index
// limit.
constexpr int PoolSize = 12;

void AppendBytes(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }

KindRecord MakeKindRecord(const KindSpec& spec, int firstIndex) {
  KindRecord kind;
  memset(&kind, 0, sizeof kind);
  // The name field is padded with blanks and cut at 20 bytes, so it need not end in a zero.
  memset(kind.name, ' ', sizeof kind.name);
  memcpy(kind.name, spec.name.data(), spec.name.size() < 20 ? spec.name.size() : 20);
  kind.type = (short)spec.type;
  kind.stockCount = (uint16_t)spec.count;
  kind.firstIndex = (uint16_t)firstIndex;
  kind.priceUnit = spec.priceUnit;
  // Sections not used keep -1 in both minutes, which sets them apart from a section starting at
  // minute 0.
  for (short& minute : kind.sections) minute = -1;
  int total = 0;
  for (size_t i = 0; i < spec.sections.size(); ++i) {
    kind.sections[2 * i] = spec.sections[i].first;
    kind.sections[2 * i + 1] = spec.sections[i].second;
    // Adds up section lengths: 570 to 690 and 780 to 900 give 120 + 120 = 240 minutes.
    total += spec.sections[i].second - spec.sections[i].first;
  }
  kind.totalMinutes = (uint16_t)total;
  kind.decimals = spec.decimals;
  return kind;
}

// Instruments are numbered through the whole market, not per kind, so prices and volumes go on
// rising from one kind to the next. The market part of the type shifts the starting name: 0x1100
// gives 13056 % 7000 = 6056.
void AddKind(MarketSpec& market, const char* name, uint16_t type, std::vector<std::string> codes, uint16_t unit,
             short decimals, const std::vector<std::pair<short, short>>& sections) {
  market.kinds.push_back({name, type, (int)codes.size(), unit, decimals, sections});
  for (const std::string& code : codes) {
    int number = (int)market.instruments.size();
    market.instruments.push_back(
        {MakeKey(type, code.c_str()), PoolName(number + (type & 0xFF00) * 3 % 7000), 1000 + number, 500 + number});
  }
}

std::vector<std::string> NumberedCodes(int first, int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    char code[16];
    // Pads to six digits, so 10000 becomes 010000.
    snprintf(code, sizeof code, "%06d", first + i);
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

TempProgramFolder::TempProgramFolder() {
  // A writable array, because mkdtemp puts the chosen name into it.
  char pattern[] = "/tmp/quotefound-XXXXXX";
  native_ = std::string(mkdtemp(pattern)) + "/";
  // Windows builds on native_, so the folder must be set before this call.
  UseProgramFolder(Windows(""));
}

TempProgramFolder::~TempProgramFolder() {
  // The loaded markets are shared by the whole process and would otherwise carry over into the
  // next test.
  FreeAllBourseInfo();
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(native_, ignored);
}

std::string TempProgramFolder::Native(const std::string& relative) const {
  std::string path = platform::NativePath(Windows(relative));
  // The way through the Windows form may lose a closing slash, which callers need when they append
  // a file name.
  if (!relative.empty() && relative.back() == '/' && path.back() != '/') path += '/';
  return path;
}

CString TempProgramFolder::Windows(const std::string& relative) const {
  return platform::WindowsPath(native_ + relative).c_str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Creates missing parent folders, so a test can write Setting/pyjc.dat straight into a new
  // program folder.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

long long FileSize(const std::string& path) {
  struct stat info;
  // -1 tells a missing file from an empty one, which gives 0.
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

CodeInfo MakeKey(uint16_t type, const char* code) {
  CodeInfo key;
  // Clears the bytes behind a short code as well, so two keys made from the same input are
  // identical byte for byte.
  memset(&key, 0, sizeof key);
  key.type = (short)type;
  strncpy(key.code, code, sizeof key.code);
  return key;
}

std::string GoldStartupAnswer(uint16_t type, uint16_t kind, const std::vector<const char*>& codes) {
  MarketSpec market{"上海黄金", type, 20260105, {}, {}};
  market.kinds.push_back(KindSpec{"现货", kind, int(codes.size()), 100, 2, {{570, 690}, {810, 930}}});
  int price = 1000;
  for (const char* code : codes) market.instruments.push_back(InstrumentSpec{MakeKey(kind, code), code, ++price, 0});
  // The answer's head: its kind and one market.
  std::string answer(20, '\0');
  answer[0] = 0x01;
  answer[1] = 0x01;
  const int16_t count = 1;
  // The number of markets is a 16-bit value at offset 16 of the 20-byte head.
  memcpy(&answer[16], &count, 2);
  return answer + EncodeMarket(market);
}

StockUserInfo* ListedStock(uint16_t kind, const char* code) {
  const CodeInfo key = MakeKey(kind, code);
  return GetStockByCodeInfo(&key, 0);
}

// Writes the head, one record per kind, a 4-byte instrument count and then the instrument records,
// without gaps. Records are copied as they lie in memory, so their layout is the format.
std::string EncodeMarket(const MarketSpec& market) {
  std::string out;
  MarketAnswerHead head;
  memset(&head, 0, sizeof head);
  memcpy(head.name, market.name.data(), market.name.size() < 20 ? market.name.size() : 20);
  head.type = (short)market.type;
  head.kindCount = (short)market.kinds.size();
  head.date = market.date;
  head.crc = 0x5A5A;
  AppendBytes(out, &head, sizeof head);
  int first = 0;
  for (const KindSpec& spec : market.kinds) {
    KindRecord kind = MakeKindRecord(spec, first);
    AppendBytes(out, &kind, sizeof kind);
    // Each kind starts where the one before it ended: after five indices the next kind has first
    // index 5.
    first += spec.count;
  }
  uint32_t count = (uint32_t)market.instruments.size();
  AppendBytes(out, &count, 4);
  for (const InstrumentSpec& instrument : market.instruments) {
    AnswerStockRecord record;
    memset(&record, 0, sizeof record);
    memcpy(record.name, instrument.name.data(), instrument.name.size() < 16 ? instrument.name.size() : 16);
    record.codeInfo = instrument.key;
    record.prevClose = instrument.prevClose;
    record.fiveDayVolume = instrument.fiveDayVolume;
    AppendBytes(out, &record, sizeof record);
  }
  return out;
}

MarketSpec MakeShanghaiStocks(int count) {
  const std::vector<std::pair<short, short>> day = {{570, 690}, {780, 900}};
  MarketSpec market{"上海证券", 0x1100, 20100615, {}, {}};
  AddKind(market, "上证指数", 0x1100, {"1A0001", "1A0002", "1A0003", "1B0001", "1B0007"}, 1000, 0, day);
  // For a count of 100 this gives 70 shares and a rest of 6; with 5 indices and three kinds of 6,
  // the last kind takes the remaining 7.
  int shares = count * 7 / 10, rest = (count - shares - 5) / 4;
  AddKind(market, "  上证A股", 0x1101, NumberedCodes(600000, shares), 1000, 0, day);
  AddKind(market, "上证B股", 0x1102, NumberedCodes(900900, rest), 1000, 0, day);
  AddKind(market, "上证债券", 0x1103, NumberedCodes(10000, rest), 1000, 0, day);
  AddKind(market, "上证基金", 0x1104, NumberedCodes(500001, rest), 1000, 0, day);
  AddKind(market, "上证其它", 0x1105, NumberedCodes(580000, count - shares - 5 - 3 * rest), 1000, 0, day);
  return market;
}

MarketSpec MakeShanghaiGold(int count) {
  // The night section closes at midnight; the day resumes at 00:00.
  const std::vector<std::pair<short, short>> sessions = {{1200, 1440}, {0, 150}, {540, 690}, {810, 930}};
  MarketSpec market{"上海黄金", 0x6100, 20100615, {}, {}};
  std::vector<std::string> spot = {"AU9999", "AU9995", "AU100", "AU50", "AG9999", "AG999", "PT9995"};
  AddKind(market, "现货", 0x6100, spot, 100, 0, sessions);
  std::vector<std::string> deferred = {"AUTD", "AGTD", "AUTN1", "AUTN2", "AUT5"};
  // Made-up codes fill the market up to count. The twelve fixed codes are there regardless, so a
  // smaller count still yields twelve.
  for (int i = 0; (int)(spot.size() + deferred.size()) < count; ++i) {
    char code[16];
    snprintf(code, sizeof code, "G%05d", i);
    deferred.push_back(code);
  }
  AddKind(market, "延期", 0x6101, deferred, 100, 3, sessions);
  return market;
}

// Reads the number in base 12, lowest digit first, one character per digit: 13 gives digits 1, 1,
// 0, 0 and so 国国中中. Names repeat after 20736 numbers.
std::string PoolName(int number) {
  std::string name;
  for (int digit = 0; digit < 4; ++digit) {
    name += Pool[number % PoolSize].text;
    number /= PoolSize;
  }
  return name;
}

std::string PoolInitials(const std::string& name) {
  std::string initials;
  // Steps by two because a pool character takes two bytes in GBK.
  for (size_t at = 0; at + 1 < name.size(); at += 2) {
    for (const PoolCharacter& character : Pool) {
      if (name.compare(at, 2, character.text) != 0) continue;
      // A character with two readings has no single expected abbreviation, so the empty result
      // marks the name as unsuitable.
      if (strlen(character.initials) != 1) return std::string();
      initials += character.initials;
    }
  }
  return initials;
}

std::string PoolPinyinTable() {
  std::map<char, std::string> byLetter;
  for (const PoolCharacter& character : Pool) {
    // A character with two readings is listed under both letters: 行 goes to H and to X.
    for (const char* letter = character.initials; *letter; ++letter) {
      std::string& list = byLetter[*letter];
      if (!list.empty()) list += ",";
      list += character.text;
    }
  }
  std::string file;
  // The map yields its letters in ascending order; H, for one, becomes a section with the line
  // H=华,海,行.
  for (auto& entry : byLetter)
    file += std::string("[") + entry.first + "]\r\n" + entry.first + "=" + entry.second + "\r\n";
  return file;
}
