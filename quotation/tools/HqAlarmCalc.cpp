/*
 * Watches a list of instruments and turns binary real-time quotes into alarm events. CalcAnswer
 * walks the packet and hands each record to CalcStock, which looks up the watched entry, tests the
 * enabled conditions and composes one event with the reasons joined. New events collect in fired,
 * where an equal one is not added twice. Conditions, instruments and the process-wide pop-up flag
 * are loaded by the constructor and written back by the destructor when loading was asked for.
 */
#include "quotation/tools/HqAlarmCalc.h"

#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace hqalarm {

// The values stand in the order of the Threshold enum: rise, fall and volume ratio 5, big deal
// ratio 0.1, deal value 50, deal share 0.1, order ratio 50, order difference 500.
const double DefaultThresholds[ThresholdCount] = {5, 5, 5, 0.1, 50, 0.1, 50, 500};

namespace {
int g_popUp = 0;

// memcpy is used because a record may start at an address not aligned for an integer.
int32_t I32(const uint8_t* at) {
  int32_t value;
  memcpy(&value, at, 4);
  return value;
}

// The power of ten of an instrument's raw prices (3 when its kind is not
// known).
double PriceScale(short type) {
  // The loop counts the tens in the price unit: 100 becomes 10, then 1, and gives scale 100. A
  // unit below 10 gives 1.
  if (!GetKindInfo(type)) return 1000;
  int unit = GetKindPriceUnit(type), scale = 1;
  while (unit >= 10) {
    unit /= 10;
    scale *= 10;
  }
  return scale;
}

}  // namespace

CString SettingsFilePath() { return GetProgramPath() + "Setting\\HqAlarm.Dat"; }
int PopUpFlag() { return g_popUp; }
void SetPopUpFlag(int flag) { g_popUp = flag; }

}  // namespace hqalarm

using namespace hqalarm;

// ---- the records

CString AlarmPriceText(const CodeInfo& code, double price) {
  CString text;
  text.Format("%.*f", GetPriceDecimals(&code), price);
  return text;
}

// A close of 10.00 with ratio 0.05 gives break prices 10.50 and 9.50; at scale 100 both marks
// start at 1000. Rounding keeps a product just below a whole number from losing one.
void HqAlarmStockPriData::Init(const CodeInfo& key, double previousClose, double ratio) {
  code = key;
  upPrice = previousClose * (1 + ratio);
  downPrice = previousClose * (1 - ratio);
  highMark = lowMark = static_cast<int32_t>(std::lround(previousClose * PriceScale(key.type)));
  lastVolume = -1;
}

// Reading and writing share one field order, which is the file format; a change on one side must
// be made on the other.
void HqAlarmStockPriData::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << code.GetCode();
    archive << static_cast<WORD>(code.type) << upPrice << downPrice << highMark << lowMark << lastVolume;
    return;
  }
  CString text;
  WORD type = 0;
  archive >> text;
  archive >> type >> upPrice >> downPrice >> highMark >> lowMark >> lastVolume;
  // The code is cleared first because codes are compared byte by byte; a short code must leave
  // zeros behind it.
  memset(&code, 0, sizeof code);
  code.type = static_cast<short>(type);
  memcpy(code.code, text.GetString(), static_cast<size_t>(text.GetLength() < 6 ? text.GetLength() : 6));
}

bool HqAlarmData::operator==(const HqAlarmData& other) const {
  return memcmp(&code, &other.code, sizeof code) == 0 && time == other.time && price == other.price &&
         volume == other.volume && reason == other.reason;
}

CString HqAlarmData::TimeText() const {
  CString text;
  // Each digit is taken apart so that leading zeros stay: 930 gives 0, 9, 3, 0 and reads "09:30".
  text.Format("%d%d:%d%d", time / 1000 % 10, time / 100 % 10, time / 10 % 10, time % 10);
  return text;
}

CString HqAlarmData::NameText() const {
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  return stock ? CString(stock->GetName()).Left(16) : CString("___");
}

CString HqAlarmData::CodeText() const { return code.GetCode(); }

// Only the shape is checked: "-" or "." alone passes, while "1.2.3" fails at its second point.
bool IsNumberText(const CString& text) {
  int points = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && ++points <= 1) continue;
    if (c == '-' && i == 0) continue;
    return false;
  }
  return true;
}

// ---- the calculator

CHqAlarmCalc::CHqAlarmCalc(bool load) : m_save(load) {
  // The defaults are set before the file is read, so they remain when there is none. With load
  // false the destructor does not write the settings file either.
  for (int i = 0; i < ThresholdCount; ++i) thresholds[i] = DefaultThresholds[i];
  if (load && !IsProgramPathEmpty()) LoadFile(SettingsFilePath());
}

CHqAlarmCalc::~CHqAlarmCalc() {
  if (m_save && !IsProgramPathEmpty()) SaveFile(SettingsFilePath());
}

bool CHqAlarmCalc::SaveFile(const CString& path) const {
  CMemFile memory;
  {
    // The archive lives in an inner block so that it is flushed and gone before the memory file
    // gives up its buffer.
    CArchive archive(&memory, CArchive::store, 4096);
    for (double value : thresholds) archive << value;
    archive << static_cast<int32_t>(prices.size()) << static_cast<DWORD>(mask) << static_cast<int32_t>(0);
    // Serialize is not const because it also loads; its storing branch leaves the entry unchanged.
    for (const HqAlarmStockPriData& entry : prices) const_cast<HqAlarmStockPriData&>(entry).Serialize(archive);
    archive << static_cast<int32_t>(PopUpFlag());
    archive.Close();
  }
  const UINT size = static_cast<UINT>(memory.GetLength());
  // Detach hands the buffer to this function, which frees it after the write.
  BYTE* bytes = memory.Detach();
  // written whole under a temporary name, so a failed write keeps the old file
  const bool written = WriteWholeFile(path, bytes, size);
  free(bytes);
  return written;
}

bool CHqAlarmCalc::LoadFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return false;
  try {
    CArchive archive(&file, CArchive::load, 4096);
    for (double& value : thresholds) archive >> value;
    int32_t count = 0, reserved = 0;
    DWORD bits = 0;
    archive >> count >> bits >> reserved;
    mask = bits;
    // A negative count would turn into a huge unsigned number in the next check, so it is thrown
    // as damage. The check itself asks for at least 31 bytes an instrument, before the loop
    // starts.
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // a code string, the type, two doubles and three numbers at the least
    archive.CheckItemCount(static_cast<DWORD_PTR>(count), 1 + 2 + 16 + 12);
    prices.clear();
    for (int32_t i = 0; i < count; ++i) {
      HqAlarmStockPriData entry;
      entry.Serialize(archive);
      // The first entry of a code wins; lookups stop at the first match, so a second one would
      // never be found.
      if (!FindAlarmStock(entry.code)) prices.push_back(entry);
    }
    int32_t popUp = 0;
    archive >> popUp;
    SetPopUpFlag(popUp);
    archive.Close();
  } catch (CException* error) {
    error->Delete();
    // The file is closed before its removal, as Windows does not delete a file that is open
    // without delete sharing.
    file.Close();
    CFile::Remove(path);
    return false;
  }
  return true;
}

// The pointer leads into prices and is good only until that vector is changed.
HqAlarmStockPriData* CHqAlarmCalc::FindAlarmStock(const CodeInfo& code) {
  for (HqAlarmStockPriData& entry : prices)
    if (memcmp(&entry.code, &code, sizeof code) == 0) return &entry;
  return nullptr;
}

// The count stands at byte 16 and the records start at 20. With a record size of 108 the second
// one starts at 20 + 32 + 108 = 160. The result is 1 for one or several new events, not their
// number.
int CHqAlarmCalc::CalcAnswer(const void* answer, int length) {
  const auto* bytes = static_cast<const uint8_t*>(answer);
  if (!bytes || length < 20) return 0;
  int16_t count = 0;
  memcpy(&count, bytes + 16, 2);
  int added = 0;
  int at = 20;
  for (int i = 0; i < count; ++i) {
    if (at + 8 > length) break;
    CodeInfo code;
    memcpy(&code, bytes + at, sizeof code);
    const int size = IsValidCode(&code) ? GetRealTimeDataSize(&code, 0) : 0;
    // Without a known size the next record cannot be found, so the walk ends here, as it does at a
    // record that is cut off. Events already added stay.
    if (size == 0 || at + 32 + size > length) break;
    HqAlarmData event;
    if (CalcStock(bytes + at, 32 + size, event)) {
      bool known = false;
      for (const auto& old : fired) known = known || *old == event;
      if (!known) {
        fired.push_back(std::make_unique<HqAlarmData>(event));
        added = 1;
      }
    }
    at += 32 + size;
  }
  return added;
}

bool CHqAlarmCalc::CalcStock(const uint8_t* item, int length, HqAlarmData& event) {
  CodeInfo code;
  memcpy(&code, item, sizeof code);
  HqAlarmStockPriData* watched = FindAlarmStock(code);
  if (!watched) return false;
  // fields beyond a shorter record read as 0
  auto field = [&](int offset) { return offset + 4 <= length ? I32(item + offset) : 0; };
  // Offsets of the record part are shifted by 32: the last price, at 12, is read from byte 44 of
  // the entry.
  auto quote = [&](int offset) { return field(entry::Record + offset); };
  const int32_t open = quote(entry::Open), low = quote(entry::Low), last = quote(entry::Last);
  const int32_t volume = quote(entry::Volume), amount = quote(entry::Amount);
  const double scale = PriceScale(code.type);
  int lot = quote(entry::Lot);
  // A missing or zero lot counts as 100, which also keeps the divisions below from dividing by
  // zero.
  if (lot < 1) lot = 100;
  const int dealHands = field(entry::LastDeal) / lot;
  const int minutes = field(entry::Minute) & 0xFFFF;
  StockUserInfo* stock = GetStockByCodeInfo(&code, 1);

  CString reason;
  auto fire = [&reason](const char* text) {
    if (!reason.IsEmpty()) reason += "|";
    reason += text;
  };
  // A quote of zeros raises the halt alone and skips the other tests. The default mask 2043 has
  // every condition bit but this one.
  if ((mask & Halt) && open == 0 && low == 0 && last == 0 && volume == 0 && amount == 0) {
    reason = "停板预警";
  } else {
    const double price = last / scale;
    // The break prices have no mask bit; they are tested for each watched instrument that is not
    // reported as halted.
    if (price > watched->upPrice) fire("冲破上破价预警");
    else if (price < watched->downPrice) fire("冲破下破价预警");
    // The value is in units of 10,000: 300 hands at 20.00 with a lot of 100 give 60, above the
    // default limit of 50.
    const double dealValue = dealHands > 0 ? dealHands * (last / scale) / 10000 * lot : 0;
    if ((mask & BigDealLimit) && thresholds[BigDealLimitValue] < dealValue) fire("大笔限值预警");
    const int totalHands = volume / lot;
    // 25 hands out of a day's 20,000 are 0.125 percent, above the default 0.1. A day without whole
    // hands gives 0 instead of a division by zero.
    const double share = dealHands > 0 && totalHands > 0 ? dealHands * 100.0 / totalHands : 0;
    if ((mask & BigDealShare) && thresholds[BigDealSharePercent] < share) fire("大笔份额预警");
    // the volume ratio: the day's volume against the five-day average pace
    double ratio = 0;
    if (stock && stock->fiveDayVolume != 0) {
      // Minutes count from 0, so one is added to keep the divisor from being zero. The result is
      // cut to a whole number: with a threshold of 5 the alarm needs 6 or more.
      const double m = GetTrendPointCount(code.type);
      ratio = std::trunc(static_cast<double>(volume) * 100 * m /
                         (static_cast<double>(stock->fiveDayVolume) * (minutes + 1)));
    }
    // Needs both the deal value limit, shared with the big deal condition, and a volume ratio
    // above its own threshold.
    if ((mask & BigDealRiseFall) && thresholds[BigDealLimitValue] < dealValue && thresholds[BigDealRatio] < ratio)
      fire("单笔升跌预警");
    // 64-bit sums hold five 32-bit volumes without overflow. Each level is a price and a volume of
    // 4 bytes, so the third bid volume is at 24 + 16 + 4 = 44 in the record.
    int64_t bids = 0, asks = 0;
    for (int level = 0; level < 5; ++level) {
      bids += quote(entry::Bids + 8 * level + 4);
      asks += quote(entry::Asks + 8 * level + 4);
    }
    if ((mask & OrderDifference) && thresholds[OrderDifferenceValue] < static_cast<double>((bids - asks) / lot))
      fire("委差预警");
    // Bids of 300 against asks of 100 give 200 * 100 / 400 = 50, which does not exceed the default
    // 50. A surplus of asks gives a negative value.
    const double orderRatio = bids + asks > 0 ? static_cast<double>(bids - asks) * 100 / (bids + asks) : 0;
    if ((mask & OrderRatio) && thresholds[OrderRatioPercent] < orderRatio) fire("委比预警");
    if ((mask & VolumeRatio) && thresholds[VolumeRatioValue] < ratio) fire("量比预警");
    // a previous close of 0 gives no percentage: neither rise nor fall fires
    const int32_t previous = stock ? stock->prevClose : -1;
    const int32_t difference = last - previous;
    // From 1000 to 1060 is 6 percent, above the default 5. An instrument without stock data has
    // previous -1, so the result is not above 0 and no positive threshold is passed.
    const double percent = previous != 0 ? std::fabs(static_cast<double>(difference)) * 100 / previous : 0;
    if ((mask & Rise) && difference >= 0 && previous != 0 && thresholds[RisePercent] < percent) fire("涨幅预警");
    if ((mask & Fall) && difference < 0 && previous != 0 && thresholds[FallPercent] < percent) fire("跌幅预警");
    if ((mask & NewHigh) && last > watched->highMark) {
      fire("创新高预警");
      // The mark follows the price, so a repeat does not fire: from 1000, a quote of 1010 fires, a
      // second 1010 does not, 1011 does again.
      watched->highMark = last;
    }
    if ((mask & NewLow) && !(last > watched->highMark) && last < watched->lowMark) {
      fire("创新低预警");
      watched->lowMark = last;
    }
  }
  watched->lastVolume = volume;
  if (reason.IsEmpty()) return false;
  event.code = code;
  event.reason = reason;
  event.price = last / scale;
  event.volume = dealHands;
  int dayRoll = 0;
  // The remainder brings a session past midnight back into one day: minute 1500 becomes 60, stored
  // as 100. Minute 570 becomes 930.
  const int minuteOfDay = TrendIndexToMinute(code.type, minutes, dayRoll) % (24 * 60);
  event.time = minuteOfDay / 60 * 100 + minuteOfDay % 60;
  return true;
}
