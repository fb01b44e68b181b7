#include "quotation/chart/ChartHelpers.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
const char* const EmptyValueText = " －";
constexpr int ChartFrameColorId = 21;  // "图形边框线"

// At most `size` bytes of a GBK text, never half a character.
CString FixedLengthName(const CString& text, int size) {
  int end = 0;
  while (end < text.GetLength()) {
    int step = (static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.GetLength()) ? 2 : 1;
    if (end + step > size) break;
    end += step;
  }
  return text.Left(end);
}

void FinishEmpty(char* out, int flags) { strcpy(out, (flags & FormatFlag::BlankIfZero) ? " " : EmptyValueText); }

char SignOf(double value, double reference, int flags) {
  if (value > reference) return (flags & FormatFlag::NoPlus) ? ' ' : '+';
  if (value < reference) return (flags & FormatFlag::NoMinus) ? ' ' : '-';
  return ' ';
}

void AppendPercent(char* out, int flags) {
  if (flags & FormatFlag::Percent) strcat(out, "%");
}
}  // namespace

CString GetEmptyValueText() { return EmptyValueText; }

void FormatDoubleValue(double value, double reference, int divisor, int decimals, char* out, int flags) {
  if (divisor == 0) divisor = 1;
  if (value == 0 || divisor < 1) {
    FinishEmpty(out, flags);
    return;
  }
  out[0] = SignOf(value, reference, flags);
  out[1] = 0;
  double magnitude = fabs(value) / divisor;
  char format[16];
  if (decimals < 0) {
    snprintf(format, sizeof format, "%%0%dld", -decimals);
    snprintf(out + 1, 62, format, static_cast<long>(magnitude));
  } else if (decimals > 0) {
    snprintf(format, sizeof format, "%%.%dlf", decimals);
    snprintf(out + 1, 62, format, magnitude);
  } else {
    long whole = static_cast<long>(magnitude);
    if (whole == 0) {
      FinishEmpty(out, flags);
      return;
    }
    snprintf(out + 1, 62, "%ld", whole);
  }
  AppendPercent(out, flags);
}

void FormatLongValue(long value, long reference, int divisor, int decimals, char* out, int flags) {
  if (divisor == 0) divisor = 1;
  if (value == 0 || divisor < 1) {
    FinishEmpty(out, flags);
    return;
  }
  out[0] = SignOf(static_cast<double>(value), static_cast<double>(reference), flags);
  out[1] = 0;
  long magnitude = value < 0 ? -value : value;
  char format[16];
  if (decimals < 0) {
    snprintf(format, sizeof format, "%%0%dld", -decimals);
    snprintf(out + 1, 62, format, magnitude / divisor);
  } else if (decimals > 0) {
    snprintf(format, sizeof format, "%%.%dlf", decimals);
    snprintf(out + 1, 62, format, static_cast<double>(magnitude) / divisor);
  } else {
    if (magnitude / divisor == 0) {
      FinishEmpty(out, flags);
      return;
    }
    snprintf(out + 1, 62, "%.lf", static_cast<double>(magnitude) / divisor);
  }
  AppendPercent(out, flags);
}

namespace {
struct StyleFlags {
  uint32_t first;
  uint32_t second;
};

const std::map<int16_t, StyleFlags>& ItemStyles() {
  static const std::map<int16_t, StyleFlags> styles = {
      {10048, {0x1, 0}},       {10049, {0x8, 0}},         {10050, {0x8, 0}},         {10057, {0x8, 0}},
      {10124, {0x8, 0}},       {10051, {0x4000010, 0}},   {10052, {0x4000000, 0x2}}, {10053, {0x2, 0}},
      {10054, {0x4, 0}},       {10055, {0x40, 0}},        {10061, {0x40, 0}},        {10102, {0x40, 0}},
      {10056, {0x10000, 0}},   {10063, {0x10000, 0}},     {10112, {0x10000, 0}},     {10060, {0x10, 0}},
      {10122, {0x10, 0}},      {10062, {0x4000080, 0}},   {10103, {0x4000080, 0}},   {10064, {0x4020000, 0}},
      {10113, {0x4020000, 0}}, {10065, {0x4000000, 0x8}}, {10066, {0x4000000, 0x4}}, {10067, {0x20, 0}},
      {10069, {0x30, 0}},      {10070, {0x6, 0}},         {10071, {0x2AAAA80, 0}},   {10072, {0x6AAAA80, 0}},
      {10104, {0x100, 0}},     {10106, {0x400, 0}},       {10108, {0x1000, 0}},      {10110, {0x4000, 0}},
      {10105, {0x4000200, 0}}, {10107, {0x4000800, 0}},   {10109, {0x4002000, 0}},   {10111, {0x4008000, 0}},
      {10114, {0x40000, 0}},   {10116, {0x100000, 0}},    {10118, {0x400000, 0}},    {10120, {0x1000000, 0}},
      {10115, {0x4080000, 0}}, {10117, {0x4200000, 0}},   {10119, {0x4800000, 0}},   {10121, {0x6000000, 0}},
  };
  return styles;
}

// Column ids of the quote items.
namespace Item {
constexpr int Open = 10048, Newest = 10049, Change = 10050, TotalVolume = 10051, CurrentVolume = 10052;
constexpr int High = 10053, Low = 10054, Buy = 10055, Sell = 10056, ChangePercent = 10057, PrevClose = 10059;
constexpr int VolumeRatio = 10060, BuyPrice = 10061, BuyVolume = 10062, SellPrice = 10063, SellVolume = 10064;
constexpr int Inner = 10065, Outer = 10066, Amount = 10067, Average = 10069, Amplitude = 10070;
constexpr int BidRatio = 10071, BidDifference = 10072, FirstBuyPrice = 10102, FirstSellPrice = 10112;
constexpr int Turnover = 10122, FiveDayVolume = 10123, PriceEarnings = 10124;
}  // namespace Item

bool IsFinanceItem(int item) { return (item >= 11151 && item <= 11170) || (item >= 11172 && item <= 11221); }

double FinanceValue(const StockUserInfo* stock, int item) {
  HisFinanceData* finance = stock ? FindHisFinanceData(&stock->codeInfo) : nullptr;
  if (!finance) return 0;
  double value = finance->GetItem(item);
  if (value == static_cast<double>(INT32_MIN) || value == static_cast<double>(INT32_MAX)) return 0;
  if (item == 11155 || item == 11157) value /= 100;
  return value;
}

// Buy and sell levels 1 to 5 by column id: price (true) or volume.
bool OrderLevel(int item, bool& buy, bool& price, int& level) {
  struct Level {
    int id;
    bool buy, price;
    int level;
  };
  static const Level levels[] = {
      {Item::Buy, true, true, 0},
      {Item::BuyPrice, true, true, 0},
      {Item::FirstBuyPrice, true, true, 0},
      {Item::Sell, false, true, 0},
      {Item::SellPrice, false, true, 0},
      {Item::FirstSellPrice, false, true, 0},
      {Item::BuyVolume, true, false, 0},
      {10103, true, false, 0},
      {Item::SellVolume, false, false, 0},
      {10113, false, false, 0},
      {10104, true, true, 1},
      {10105, true, false, 1},
      {10106, true, true, 2},
      {10107, true, false, 2},
      {10108, true, true, 3},
      {10109, true, false, 3},
      {10110, true, true, 4},
      {10111, true, false, 4},
      {10114, false, true, 1},
      {10115, false, false, 1},
      {10116, false, true, 2},
      {10117, false, false, 2},
      {10118, false, true, 3},
      {10119, false, false, 3},
      {10120, false, true, 4},
      {10121, false, false, 4},
  };
  for (const Level& entry : levels)
    if (entry.id == item) {
      buy = entry.buy;
      price = entry.price;
      level = entry.level;
      return true;
    }
  return false;
}
}  // namespace

bool GetItemStyleFlags(const int16_t* items, uint32_t& first, uint32_t& second) {
  first = second = 0;
  for (; items && *items; ++items) {
    auto found = ItemStyles().find(*items);
    if (found == ItemStyles().end()) continue;
    first |= found->second.first;
    second |= found->second.second;
  }
  return first || second;
}

double GetItemValue(const RealTimeItemInput* record, const StockUserInfo* stock, double priceUnit, int item) {
  if (IsFinanceItem(item)) return FinanceValue(stock, item);
  if (!record || !stock || priceUnit == 0) return 0;
  const RealTimeItemInput& r = *record;
  double volumeUnit = GetLotSize(&stock->codeInfo, r.handSize);
  if (volumeUnit <= 0) volumeUnit = 1;
  auto volume = [&](int raw) { return static_cast<uint32_t>(raw) / volumeUnit; };
  double buySum = 0, sellSum = 0;
  for (int i = 0; i < 5; ++i) {
    buySum += static_cast<uint32_t>(r.bidVolume[i]);
    sellSum += static_cast<uint32_t>(r.askVolume[i]);
  }
  bool buy = false, price = false;
  int level = 0;
  if (OrderLevel(item, buy, price, level)) {
    if (price) return (buy ? r.bidPrice[level] : r.askPrice[level]) / priceUnit;
    return volume(buy ? r.bidVolume[level] : r.askVolume[level]);
  }
  switch (item) {
    case Item::Open:
      return r.open / priceUnit;
    case Item::High:
      return r.high / priceUnit;
    case Item::Low:
      return r.low / priceUnit;
    case Item::Newest:
      return r.newest / priceUnit;
    case Item::Change:
      return r.newest ? (r.newest - r.prevClose) / priceUnit : 0;
    case Item::ChangePercent:
      return r.newest && r.prevClose ? (r.newest - r.prevClose) * 100.0 / r.prevClose : 0;
    case Item::PrevClose:
      return r.prevClose / priceUnit;
    case Item::TotalVolume:
      return volume(r.totalVolume);
    case Item::CurrentVolume:
      return volume(r.currentVolume);
    case Item::Inner:
      return volume(r.innerVolume);
    case Item::Outer:
      return volume(r.outerVolume);
    case Item::Amount:
      return r.amount / 10000.0;
    case Item::Average:
      return r.totalVolume ? r.amount / static_cast<uint32_t>(r.totalVolume) : 0;
    case Item::Amplitude:
      return r.prevClose ? static_cast<double>(r.high - r.low) / r.prevClose : 0;
    case Item::BidRatio:
      if (buySum == sellSum || buySum + sellSum == 0) return 0;
      return static_cast<long long>((buySum - sellSum) * 10000 / (buySum + sellSum)) / 100.0;
    case Item::BidDifference:
      return (buySum - sellSum) / volumeUnit;
    case Item::VolumeRatio: {
      double divisor = static_cast<double>(stock->fiveDayVolume) * (GetKindElapsedMinutes(stock->codeInfo.type) + 1);
      if (divisor == 0) return 0;
      double points = GetTrendPointCount(stock->codeInfo.type);
      return static_cast<long long>(static_cast<uint32_t>(r.totalVolume) * 100.0 * points / divisor) / 100.0;
    }
    case Item::Turnover: {
      double shares = FinanceValue(stock, 11157);
      if (shares <= 0) return 0;
      if (shares > 10000) shares /= 10000;
      return static_cast<uint32_t>(r.totalVolume) / shares / 10000;
    }
    case Item::FiveDayVolume:
      return stock->fiveDayVolume;
    case Item::PriceEarnings: {
      return r.earningsPerShare ? r.newest / (priceUnit * r.earningsPerShare) : 0;
    }
    default:
      return 0;
  }
}

int64_t PackedDateToTimeValue(int64_t number) {
  char digits[32];
  int count = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
  struct tm parts {};
  if (count > 8) {
    parts.tm_year = static_cast<int>(number / 100000000 + 1990 - 1900);
    parts.tm_mon = static_cast<int>(number / 1000000 % 100) - 1;
    parts.tm_mday = static_cast<int>(number / 10000 % 100);
    parts.tm_hour = static_cast<int>(number / 100 % 100);
    parts.tm_min = static_cast<int>(number % 100);
  } else if (number / 10000 > 1899) {
    parts.tm_year = static_cast<int>(number / 10000 - 1900);
    parts.tm_mon = static_cast<int>(number / 100 % 100) - 1;
    parts.tm_mday = static_cast<int>(number % 100);
  } else {
    time_t now = time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    parts.tm_year = today.tm_year;
    parts.tm_mon = static_cast<int>(number / 1000000 % 100) - 1;
    parts.tm_mday = static_cast<int>(number / 10000 % 100);
    parts.tm_hour = static_cast<int>(number / 100 % 100);
    parts.tm_min = static_cast<int>(number % 100);
  }
  if (parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_hour > 23 ||
      parts.tm_min > 59)
    return -1;
  parts.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&parts));
}

CString GetWeekdayText(int day) {
  static const char* const days[] = {"日", "一", "二", "三", "四", "五", "六"};
  return day >= 1 && day <= 7 ? CString(days[day - 1]) : CString();
}

void WriteErrorRecord(const void* bytes, int length) {
  if (length < 1 || !bytes) return;
  CString path = GetProgramPath() + "error.dat";
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char head[32];
  int headLength = snprintf(head, sizeof head, "***%02d%02d%02d%02d***", now.wDay, now.wHour, now.wMinute, now.wSecond);
  DWORD written = 0;
  WriteFile(file, head, headLength, &written, nullptr);
  WriteFile(file, bytes, length, &written, nullptr);
  WriteFile(file, "\\r\\n", 4, &written, nullptr);
  CloseHandle(file);
}

namespace {
int Component(COLORREF colour, int shift) { return (colour >> shift) & 0xFF; }
}  // namespace

void FillGradientLines(CDC* dc, const RECT& rect, int direction, int fade, COLORREF colour) {
  if (!dc) return;
  int extent = direction == 0 ? rect.bottom - rect.top : rect.right - rect.left;
  if (extent == 0) extent = 1;
  for (int step = 0; step < (extent > 0 ? extent : 0); ++step) {
    int red = Component(colour, 0) + (fade - Component(colour, 0)) * step / extent;
    int green = Component(colour, 8) + (fade - Component(colour, 8)) * step / extent;
    int blue = Component(colour, 16) + (fade - Component(colour, 16)) * step / extent;
    CPen pen(PS_SOLID, 1, RGB(red, green, blue));
    CPen* previous = dc->SelectObject(&pen);
    if (direction == 0) {
      dc->MoveTo(rect.left, rect.top + step);
      dc->LineTo(rect.right, rect.top + step);
    } else {
      dc->MoveTo(rect.left + step, rect.top);
      dc->LineTo(rect.left + step, rect.bottom);
    }
    dc->SelectObject(previous);
  }
}

void FillGradientRect(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical) {
  if (!dc) return;
  int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  if (extent <= 0) return;
  for (int step = 0; step < extent; ++step) {
    int red = Component(from, 0) + (Component(to, 0) - Component(from, 0)) * step / extent;
    int green = Component(from, 8) + (Component(to, 8) - Component(from, 8)) * step / extent;
    int blue = Component(from, 16) + (Component(to, 16) - Component(from, 16)) * step / extent;
    RECT strip = vertical ? RECT{rect.left, rect.top + step, rect.right, rect.top + step + 1}
                          : RECT{rect.left + step, rect.top, rect.left + step + 1, rect.bottom};
    dc->FillSolidRect(&strip, RGB(red, green, blue));
  }
}

void DrawBar(CDC* dc, const RECT& rect, int style, float fade, COLORREF colour) {
  if (!dc) return;
  if (style != 1) {
    FillGradientLines(dc, rect, 0, static_cast<int>(fade), colour);
    return;
  }
  COLORREF face = static_cast<COLORREF>(fade);
  int depth = (rect.right - rect.left) / 4;
  RECT front{rect.left, rect.top + depth, rect.right - depth, rect.bottom};
  FillGradientRect(dc, front, face, face, false);
  COLORREF dark = face & 0xF0F0F0;
  CPen pen(PS_SOLID, 1, dark);
  CBrush brush(dark);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  POINT top[] = {
      {front.left, front.top}, {front.left + depth, rect.top}, {rect.right, rect.top}, {front.right, front.top}};
  POINT side[] = {
      {front.right, front.top}, {rect.right, rect.top}, {rect.right, rect.bottom - depth}, {front.right, front.bottom}};
  dc->Polygon(top, 4);
  dc->Polygon(side, 4);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

int DrawSignedText(CDC* dc, const char* text, int x, int y, const SignedTextStyle& style) {
  if (!dc || !text) return 0;
  char sign = text[0];
  bool signedText = sign == '+' || sign == '-';
  CPublicData* settings = GetPublicData();
  COLORREF colour = style.colour;
  if (colour == CLR_INVALID) {
    int item = sign == '+' ? 9 : sign == '-' ? 10 : 11;
    ColorProperty* property = settings->GetColorItem(item);
    colour = property ? property->colour : 0;
  }
  const char* shown = signedText && !style.keepSign ? text + 1 : text;
  int length = static_cast<int>(strlen(shown));
  CSize extent = dc->GetTextExtent(shown, length);
  if (style.rightAlign) x -= extent.cx;
  if (style.arrow && signedText) {
    int height = style.height ? style.height : extent.cy;
    RECT at{x - 10, y + (height - 10) / 2, x, y + height};
    settings->DrawArrowGlyph(dc, at, colour, sign == '+' ? 1 : 0);
  }
  COLORREF previous = dc->SetTextColor(colour);
  if (!IsRectEmpty(&style.clip)) {
    RECT box{x, y, style.clip.right, style.clip.bottom};
    if (style.background != CLR_INVALID) {
      RECT fill{box.left, box.top + 2, box.right, box.bottom - 2};
      dc->FillSolidRect(&fill, style.background);
    }
    dc->ExtTextOut(x, y, ETO_CLIPPED, &box, shown, length, nullptr);
  } else {
    dc->TextOut(x, y, shown, length);
  }
  dc->SetTextColor(previous);
  return extent.cx;
}

BOOL DrawImage(CDC* dc, CImageList* images, int index, int x, int y, UINT flags, const RECT* frame) {
  if (!dc || !images) return FALSE;
  if (flags & ImageFlag::DottedFrame) {
    CRect box = frame ? CRect(*frame) : CRect(x - 1, y, x + 10, y + 13);
    ColorProperty* item = GetPublicData()->GetColorItem(ChartFrameColorId);
    CPen pen(PS_DOT, 1, item ? item->colour : RGB(128, 128, 128));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(box);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    flags &= ~ImageFlag::DottedFrame;
  }
  return images->Draw(dc, index, CPoint(x, y), flags);
}

int GetProfileIntById(UINT sectionId, UINT keyId, int defaultValue) {
  CWinApp* app = AfxGetApp();
  CString section, key;
  if (!app || !section.LoadString(sectionId) || !key.LoadString(keyId)) return 0;
  return app->GetProfileInt(section, key, defaultValue);
}

BOOL WriteProfileIntById(UINT sectionId, UINT keyId, int value) {
  CWinApp* app = AfxGetApp();
  CString section, key;
  if (!app || !section.LoadString(sectionId) || !key.LoadString(keyId)) return FALSE;
  return app->WriteProfileInt(section, key, value);
}

BOOL WriteProfileStringById(UINT sectionId, const char* key, const char* value) {
  CWinApp* app = AfxGetApp();
  CString section;
  if (!app || !key || !section.LoadString(sectionId)) return FALSE;
  return app->WriteProfileString(section, key, value);
}

CString GetHelpText(const char* key) { return LookupHelpText(GetSystemPath(FolderKind::Setting) + "HelpID.cfg", key); }

namespace {

// The stock of a code in the markets of a code type: any market for 0, the
// markets of a class for a class alone (no exchange bits), else the
// bourse.
StockUserInfo* FindAliasedStock(const char* code, short codeType) {
  const uint16_t type = static_cast<uint16_t>(codeType);
  for (CQVBourseInfo* record : AllBourseInfo()) {
    if (type != 0) {
      const bool classOnly = (type & 0x0FFF) == 0;
      if (classOnly ? GetMarketClass(record->marketType) != type : !IsSameBourse(record->marketType, codeType))
        continue;
    }
    int position = record->FindPosition(code, FindFlag::Code);
    if (position >= 0) return record->GetStock(position);
  }
  return nullptr;
}

}  // namespace

int AddStockAliases(const CStringArray& keys, const char* section, const char* file, short codeType,
                    CQVBourseInfo* market) {
  if (!market || !section || !file) return 0;
  std::vector<StockUserInfo*> added;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadIniString(section, keys[i], value, file) || value.IsEmpty()) continue;
    StockUserInfo* stock = FindAliasedStock(keys[i], codeType);
    if (!stock) continue;
    CStringArray parts;
    SplitString(value, ",", parts);
    for (int n = 0; n < parts.GetSize(); ++n) {
      CString name = parts[n];
      name.Trim();
      if (name.IsEmpty()) continue;
      name = FixedLengthName(name, sizeof stock->name);
      StockUserInfo* alias = new StockUserInfo;
      alias->Copy(stock);
      SetFixedText(alias->name, sizeof alias->name, name);
      MakeStockPyjc(alias->name, alias->pyjc);
      added.push_back(alias);
    }
  }
  if (added.empty()) return 0;
  // The records go after the market's own, into blank places the market
  // was sized with before growing it.
  if (!market->stocks) market->stocks = new std::vector<StockUserInfo*>;
  std::vector<StockUserInfo*>& list = *market->stocks;
  size_t position = static_cast<size_t>(std::max(market->stockCount, 0));
  if (position > list.size()) position = list.size();
  for (StockUserInfo* alias : added) {
    if (position < list.size()) {
      delete list[position];
      list[position] = alias;
    } else {
      list.push_back(alias);
    }
    ++position;
  }
  market->stockCount = static_cast<int>(position);
  return static_cast<int>(added.size());
}
