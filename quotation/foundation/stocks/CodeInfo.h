#pragma once
// Instrument keys and records of the market program.
//
// Every instrument (stock, index, futures or gold contract, currency pair,
// sector block) is named by an 8-byte CodeInfo: a 16-bit code type and a
// six-character code. The code type is a bit field: market class (0xF000),
// exchange (0x0F00; class and exchange together are the bourse, 0xFF00),
// group bits (0x00F0) and kind (0x000F, the whole low byte in the bourse
// 0x5100). Types are stored signed; every test masks first. Each known
// instrument has one StockUserInfo (a StockUserBlock for sector blocks),
// owned by its market's list; views keep pointers to these records.
#include <afx.h>
#include <stdint.h>

#include "quotation/foundation/stocks/CodeKey.h"

namespace MarketClass {
constexpr uint16_t Stocks = 0x1000;
constexpr uint16_t HongKong = 0x2000;
constexpr uint16_t Futures = 0x4000;
constexpr uint16_t Foreign = 0x5000;
constexpr uint16_t Gold = 0x6000;
constexpr uint16_t Forex = 0x8000;
constexpr uint16_t Reserved = 0xF000;
}  // namespace MarketClass

namespace Bourse {
constexpr uint16_t Shanghai = 0x1100;
constexpr uint16_t Shenzhen = 0x1200;
constexpr uint16_t Blocks = 0x1400;
constexpr uint16_t ForeignWhole = 0x5100;  // its kinds use the whole low byte
constexpr uint16_t ShanghaiGold = 0x6100;
constexpr uint16_t InternationalGold = 0x6300;
constexpr uint16_t Reserved = 0xF000;
}  // namespace Bourse

uint16_t GetMarketClass(short type);
uint16_t GetMarketBourse(short type);
uint16_t GetExchangeBits(short type);
uint16_t GetKindNibble(short type);
uint16_t GetCodeKind(short type);
uint16_t GetKindIndex(short type);
bool IsSameMarket(short a, short b);
bool IsSameBourse(short a, short b);
// Domestic class, exchange bits set, kind 0 or 14.
bool IsIndexCode(short type);
bool IsStockKindNine(short type);
// One of the listed spot contracts of the gold classes ("AG999", or a code
// beginning AG9999, AU100, AU50, AU9995, AU9999 or PT9995), which carry the
// stock layout of the real-time record and whose amount is a turnover.
bool IsListedSpotCode(const CodeInfo& code);
// A class of 0x1000, 0x4000, 0x5000, 0x6000 or 0x8000 and a code of letters
// and digits (NUL allowed from the fourth byte on).
bool IsValidCode(const CodeInfo* key);
// A valid code, or a Hong Kong code (class 0x2000, which IsValidCode
// refuses) of the same characters: an instrument the quote records and
// pages can carry, its real-time record sized by GetRealTimeDataSize.
bool IsQuotedCode(const CodeInfo* key);
// The size of one real-time quote record of the instrument: the head size
// plus the body of its class; 0 for a null key or an unknown class.
int GetRealTimeDataSize(const CodeInfo* key, int headSize);

// One instrument record.
class StockUserInfo {
 public:
  StockUserInfo();
  virtual ~StockUserInfo() = default;

  // The name as text of at most 16 characters.
  virtual CString GetName() const;
  // Copies key, name, pyjc, previous close and five-day volume (never
  // `reserved`); nothing for a null source.
  virtual void Copy(const StockUserInfo* source);
  // Type, code, name, pyjc, previous close and five-day volume.
  virtual void Serialize(CArchive& archive);

  CString GetCode() const;
  CString GetPyjc() const;
  // Empties every field but the key's type and code.
  void ClearFields();

  CodeInfo codeInfo;
  char name[16];
  char pyjc[16];
  int prevClose;
  int reserved;
  int fiveDayVolume;
};

// The record of a sector block (bourse 0x1400).
class StockUserBlock : public StockUserInfo {
 public:
  StockUserBlock();
  // The 32-character block name.
  CString GetName() const override;
  void Copy(const StockUserInfo* source) override;
  void Serialize(CArchive& archive) override;

  char blockName[32];
};

// The record's key, or 8 zero bytes for a null record.
CodeInfo GetStockCodeInfo(const StockUserInfo* record);
// Byte comparison of the key with the record's key over 8 bytes; a null
// record compares as the zero key.
int CompareCodeInfo(const CodeInfo* key, const StockUserInfo* record);
// The same, with a null record counting as equal.
int CompareCodeInfoOrEqual(const CodeInfo* key, const StockUserInfo* record);

// Copies a text into a fixed field, NUL-padded, without a terminator when
// it fills the field.
void SetFixedText(char* field, int size, const char* text);
// The text of a fixed field: up to its first NUL, at most `size` bytes.
CString FixedText(const char* field, int size);
