// Instrument keys, code types and records.
#include "quotation/foundation/stocks/CodeInfo.h"

#include <ctype.h>
#include <string.h>

namespace {

constexpr int IndexBodySize = 80;
constexpr int StockBodySize = 112;
constexpr int HongKongBodySize = 108;
constexpr int ContractBodySize = 164;
constexpr int SpotContractBodySize = 112;
constexpr int ForexBodySize = 24;

// Seven bytes hold a full six-character code plus the NUL that the code field itself lacks.
char g_codeText[7];

// Plain range tests do not depend on the locale and accept a negative char, for which isalnum
// would be undefined.
bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The spot contracts whose real-time records have the shorter body.
bool HasSpotBody(const CodeInfo& key) {
  if (IsListedSpotCode(key)) return true;
  uint16_t bourse = GetMarketBourse(key.type);
  return bourse == Bourse::InternationalGold || bourse == Bourse::ForeignWhole;
}

}  // namespace

// Only the code is tested here, never the type, so the caller must already have settled the market
// class. The seventh byte of the zeroed buffer ends a full six-character code. "AG999" has to
// match whole, while the listed beginnings accept any tail: "AU100G" passes through "AU100", but
// "AG9995" matches nothing.
bool IsListedSpotCode(const CodeInfo& code) {
  char text[7] = {};
  memcpy(text, code.code, 6);
  if (strcmp(text, "AG999") == 0) return true;
  for (const char* prefix : {"AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"})
    if (strncmp(text, prefix, strlen(prefix)) == 0) return true;
  return false;
}

void SetFixedText(char* field, int size, const char* text) {
  // Clearing first means that a null text leaves an empty field. strncpy adds no NUL when the text
  // fills the field, so such fields must be read back with a length limit, as FixedText does.
  memset(field, 0, size);
  if (text) strncpy(field, text, size);
}

CString FixedText(const char* field, int size) { return CString(field, (int)strnlen(field, size)); }

CString CodeInfo::GetCode() const { return FixedText(code, sizeof code); }

const char* CodeInfo::GetCodeText() const {
  memcpy(g_codeText, code, sizeof code);
  g_codeText[6] = 0;
  return g_codeText;
}

bool CodeInfo::IsKind(int kind) const { return GetCodeKind(type) == kind; }

uint16_t GetMarketClass(short type) { return (uint16_t)type & 0xF000; }
uint16_t GetMarketBourse(short type) { return (uint16_t)type & 0xFF00; }
uint16_t GetExchangeBits(short type) { return (uint16_t)type & 0x0F00; }
uint16_t GetKindNibble(short type) { return (uint16_t)type & 0x000F; }
// In bourse 0x5100 the whole low byte is the kind, elsewhere only the last four bits: type 0x5112
// gives 0x12, type 0x1212 gives 2.
uint16_t GetCodeKind(short type) {
  return GetMarketBourse(type) == Bourse::ForeignWhole ? ((uint16_t)type & 0x00FF) : GetKindNibble(type);
}
uint16_t GetKindIndex(short type) { return GetCodeKind(type); }
bool IsSameMarket(short a, short b) { return GetMarketClass(a) == GetMarketClass(b); }
bool IsSameBourse(short a, short b) { return GetMarketBourse(a) == GetMarketBourse(b); }

bool IsIndexCode(short type) {
  uint16_t kind = GetKindNibble(type);
  // Exchange bits are required, so 0x1000 is no index although its kind is 0, while 0x1100 and
  // 0x110E are.
  return GetMarketClass(type) == MarketClass::Stocks && GetExchangeBits(type) != 0 && (kind == 0 || kind == 14);
}

bool IsStockKindNine(short type) { return GetMarketClass(type) == MarketClass::Stocks && GetKindNibble(type) == 9; }

bool IsValidCode(const CodeInfo* key) {
  if (!key) return false;
  switch (GetMarketClass(key->type)) {
    case MarketClass::Stocks:
    case MarketClass::Futures:
    case MarketClass::Foreign:
    case MarketClass::Gold:
    case MarketClass::Forex:
      break;
    default:
      return false;
  }
  for (int i = 0; i < 6; ++i) {
    char c = key->code[i];
    // The first three characters must be present: "600" followed by NULs is accepted, "60" is
    // refused.
    if (IsAsciiAlnum(c) || (i >= 3 && c == 0)) continue;
    return false;
  }
  return true;
}

bool IsQuotedCode(const CodeInfo* key) {
  if (!key) return false;
  if (IsValidCode(key)) return true;
  if (GetMarketClass(key->type) != MarketClass::HongKong) return false;
  // The test runs on a copy whose class is replaced and whose lower twelve bits are kept, so
  // 0x2105 is checked as 0x1105 and the caller's key stays unchanged.
  CodeInfo asStock = *key;
  asStock.type = static_cast<short>(MarketClass::Stocks | (static_cast<uint16_t>(key->type) & 0x0FFF));
  return IsValidCode(&asStock);
}

int GetRealTimeDataSize(const CodeInfo* key, int headSize) {
  if (!key) return 0;
  switch (GetMarketClass(key->type)) {
    case MarketClass::Stocks:
      // The index test comes from the type alone. With a head of 8 bytes, type 0x1100 takes 8 + 80
      // = 88 bytes and type 0x1101 takes 8 + 112 = 120.
      return headSize + (IsIndexCode(key->type) ? IndexBodySize : StockBodySize);
    case MarketClass::HongKong:
      return headSize + HongKongBodySize;
    case MarketClass::Futures:
    case MarketClass::Foreign:
    case MarketClass::Gold:
      return headSize + (HasSpotBody(*key) ? SpotContractBodySize : ContractBodySize);
    case MarketClass::Forex:
      return headSize + ForexBodySize;
    default:
      return 0;
  }
}

StockUserInfo::StockUserInfo() {
  // The members are cleared separately because the class has virtual functions: a memset over the
  // whole object would wipe its vtable pointer.
  memset(&codeInfo, 0, sizeof codeInfo);
  ClearFields();
}

void StockUserInfo::ClearFields() {
  memset(name, 0, sizeof name);
  memset(pyjc, 0, sizeof pyjc);
  prevClose = 0;
  reserved = 0;
  fiveDayVolume = 0;
}

CString StockUserInfo::GetName() const { return FixedText(name, sizeof name); }
CString StockUserInfo::GetCode() const { return codeInfo.GetCodeText(); }
CString StockUserInfo::GetPyjc() const { return FixedText(pyjc, sizeof pyjc); }

void StockUserInfo::Copy(const StockUserInfo* source) {
  if (!source) return;
  codeInfo = source->codeInfo;
  memcpy(name, source->name, sizeof name);
  memcpy(pyjc, source->pyjc, sizeof pyjc);
  prevClose = source->prevClose;
  fiveDayVolume = source->fiveDayVolume;
}

void StockUserInfo::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << codeInfo.type;
    // GetName is called with its class name because StockUserBlock overrides it. A virtual call
    // would store the block name here, and the instrument's own name would be lost on loading.
    archive << codeInfo.GetCode() << StockUserInfo::GetName() << GetPyjc();
    archive << prevClose << fiveDayVolume;
  } else {
    CString code, text, letters;
    // The fields must be read in exactly the order in which the storing branch writes them, as the
    // archive holds no field names. Longer texts are cut to the size of their fields.
    archive >> codeInfo.type;
    archive >> code >> text >> letters;
    SetFixedText(codeInfo.code, sizeof codeInfo.code, code.Left(6));
    SetFixedText(name, sizeof name, text.Left(16));
    SetFixedText(pyjc, sizeof pyjc, letters.Left(16));
    archive >> prevClose >> fiveDayVolume;
  }
}

StockUserBlock::StockUserBlock() { memset(blockName, 0, sizeof blockName); }

CString StockUserBlock::GetName() const { return FixedText(blockName, sizeof blockName); }

void StockUserBlock::Copy(const StockUserInfo* source) {
  StockUserInfo::Copy(source);
  // The cast gives null for a null source or a plain StockUserInfo, and the present block name
  // then stays as it is.
  if (const StockUserBlock* block = dynamic_cast<const StockUserBlock*>(source))
    memcpy(blockName, block->blockName, sizeof blockName);
}

void StockUserBlock::Serialize(CArchive& archive) {
  // The base part comes first in both directions, and the block name follows it.
  StockUserInfo::Serialize(archive);
  if (archive.IsStoring()) {
    archive << GetName();
  } else {
    CString text;
    archive >> text;
    SetFixedText(blockName, sizeof blockName, text.Left(32));
  }
}

CodeInfo GetStockCodeInfo(const StockUserInfo* record) {
  CodeInfo key;
  memset(&key, 0, sizeof key);
  if (record) key = record->codeInfo;
  return key;
}

int CompareCodeInfo(const CodeInfo* key, const StockUserInfo* record) {
  CodeInfo other = GetStockCodeInfo(record);
  // The sign follows byte order and not the numeric order of types: 0x1200 is stored as 00 12 and
  // 0x1101 as 01 11, so 0x1200 sorts first. Two keys are equal only if the padding after a short
  // code matches as well.
  return memcmp(key, &other, sizeof other);
}

int CompareCodeInfoOrEqual(const CodeInfo* key, const StockUserInfo* record) {
  return record ? CompareCodeInfo(key, record) : 0;
}
