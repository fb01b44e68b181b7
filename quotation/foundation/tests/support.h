#pragma once
// Helpers of the foundation tests: a program folder of their own, file
// bytes, and a generator of start-up answers.
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"

// A fresh folder that serves as the program folder while the object lives;
// it is removed with everything in it afterwards, and the market table is
// emptied.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  // The native path of a file below the folder ("/" separates parts).
  std::string Native(const std::string& relative) const;
  // The same path written the Windows way.
  CString Windows(const std::string& relative) const;

 private:
  std::string native_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
long long FileSize(const std::string& path);

CodeInfo MakeKey(uint16_t type, const char* code);

// One kind of a generated market; instruments follow in kind order.
struct KindSpec {
  std::string name;
  uint16_t type;
  int count;
  uint16_t priceUnit;
  short decimals;
  std::vector<std::pair<short, short>> sections;
};

class StockUserInfo;

struct InstrumentSpec {
  CodeInfo key;
  std::string name;  // GBK
  int prevClose;
  int fiveDayVolume;
};

struct MarketSpec {
  std::string name;
  uint16_t type;
  int date;
  std::vector<KindSpec> kinds;
  std::vector<InstrumentSpec> instruments;
};

// The bytes of one market of the start-up answer.
std::string EncodeMarket(const MarketSpec& market);
// The whole start-up answer of one gold market `market` whose one kind
// `kind` lists `codes` (previous closes 1001 on), as a reconnect brings it.
std::string GoldStartupAnswer(uint16_t market, uint16_t kind, const std::vector<const char*>& codes);
// The listed record of the instrument, or null.
StockUserInfo* ListedStock(uint16_t kind, const char* code);
// Shanghai stocks (kinds 0 to 5: indexes, A shares, B shares, bonds, funds,
// others) of
// about `count` instruments, sections 9:30-11:30 and 13:00-15:00.
MarketSpec MakeShanghaiStocks(int count);
// Shanghai gold (kind 0 spot, kind 1 deferred with 3 decimals): the named
// contracts and generated ones,
// with a night section that runs to midnight.
MarketSpec MakeShanghaiGold(int count);
// A name made of four characters of the generator's pool, unique per
// number below 20,736.
std::string PoolName(int number);
// The initials of a pool name whose characters have one reading each, or
// an empty text when one has two.
std::string PoolInitials(const std::string& name);
// The character table file of the pool, in the layout of "pyjc.dat".
std::string PoolPinyinTable();
