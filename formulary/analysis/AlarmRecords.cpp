/*
 * Holds the data behind the stock alarm and moves it to and from archives, asking the host window
 * to turn a code into its stock record. A condition owns its formula objects; a calculation entry
 * borrows them through a request it owns, so the condition must outlive the entry's use of them.
 * Hits coming back are copied into display records. Stocks are archived as code text and type,
 * since pointers mean nothing in another run, and loading looks each one up again. AlarmCalcPeriod
 * is one value shared by all conditions, though each stored condition carries it.
 */
#include "formulary/analysis/AlarmRecords.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

const char* const kAlarmConditionFile = "AlarmCondition.dat";
const char* const kAlarmRecordFile = "AlarmInfo.dat";
const char* const kAlarmSoundFile = "AlarmSound.wav";

int AlarmCalcPeriod = kDefaultAlarmPeriod;

namespace {
constexpr WPARAM kAlarmHostStockOfCode = 19;

struct tm AlarmLocalNow() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  return local;
}

// A key of the code type and the first six characters of text.
CodeInfo AlarmCodeOf(short type, const CString& text) {
  // The key starts all zero, so a text shorter than six characters leaves zero bytes behind it.
  // AlarmCodeText needs them to find the end, and the whole-struct comparison in AlarmStockOfCode
  // needs them to match.
  CodeInfo code{};
  code.type = type;
  memcpy(code.code, (LPCSTR)text, std::min(text.GetLength(), kAlarmCodeLength));
  return code;
}

// " %d" below ten as " 0%d": one part of a record's time.
void AppendAlarmTimePart(CString& out, const char* separator, int value) {
  CString part;
  part.Format(value < 10 ? "%s0%d" : "%s%d", separator, value);
  out += part;
}
}  // namespace

CString DefaultAlarmSound() { return SettingFolder() + kAlarmSoundFile; }

StockUserInfo* AlarmStockOfCode(const CodeInfo& code) {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return nullptr;
  auto* stock = reinterpret_cast<StockUserInfo*>(::SendMessage(host, RegisteredMessage(MessageId::CompileData),
                                                               kAlarmHostStockOfCode, reinterpret_cast<LPARAM>(&code)));
  // The host answers an unknown code with its default instrument: that is
  // not the stock asked for.
  if (stock && memcmp(&stock->codeInfo, &code, sizeof code) != 0) return nullptr;
  return stock;
}

CString AlarmCodeText(const CodeInfo& code) {
  int length = 0;
  while (length < kAlarmCodeLength && code.code[length]) length++;
  return CString(code.code, length);
}

int32_t AlarmToday() {
  const struct tm local = AlarmLocalNow();
  CString text;
  // 7 March 2024 becomes "20240307" and then the number; tm counts years from 1900 and months from
  // 0.
  text.Format("%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return atoi(text);
}

int AlarmTimeCodeNow() {
  const struct tm local = AlarmLocalNow();
  // 31 December at 23:59 gives 12312359, which fits an int. The year is not kept, so codes from
  // different years do not compare by age.
  return (local.tm_mon + 1) * kAlarmTimeMonth + local.tm_mday * kAlarmTimeDay + local.tm_hour * kAlarmTimeHour +
         local.tm_min;
}

// ---- the condition

CAdvancedAlarmData::CAdvancedAlarmData() { Reset(); }

CAdvancedAlarmData::~CAdvancedAlarmData() { Clear(); }

void CAdvancedAlarmData::Reset() {
  m_wFlags = kDefaultAlarmFlags;
  m_nAlarmCount = 0;
  m_nKind = kAlarmKindSingle;
  m_strSound = DefaultAlarmSound();
}

void CAdvancedAlarmData::Clear() {
  m_stocks.clear();
  delete m_pUnion;
  m_pUnion = nullptr;
  delete m_pSingle;
  m_pSingle = nullptr;
}

int CAdvancedAlarmData::SetUnionCondition(UnionSelCondition* condition) {
  if (!condition) return 0;
  // Handing back the object already held must not delete it, or m_pUnion would point at freed
  // memory.
  if (condition != m_pUnion) delete m_pUnion;
  m_pUnion = condition;
  return 1;
}

int CAdvancedAlarmData::SetSingleCondition(SingleSelCondition* condition) {
  if (!condition) return 0;
  if (condition != m_pSingle) delete m_pSingle;
  m_pSingle = condition;
  return 1;
}

int CAdvancedAlarmData::SetStocks(const AlarmStocks* stocks) {
  if (!stocks) return 0;
  m_stocks = *stocks;
  return 1;
}

int CAdvancedAlarmData::GetStocks(AlarmStocks* stocks) const {
  if (!stocks) return 0;
  *stocks = m_stocks;
  return 1;
}

void CAdvancedAlarmData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strName << m_strBlock << m_wFlags << AlarmCalcPeriod << m_nAlarmCount << m_strSound;
    ar << static_cast<int>(m_stocks.size());
    // The text goes before the type here, the reverse of AlarmDisplayData. The load below reads in
    // this same order, and changing one side alone makes stored files unreadable.
    for (const StockUserInfo* stock : m_stocks) ar << AlarmCodeText(stock->codeInfo) << stock->codeInfo.type;
    ar << m_nKind;
    const bool single = m_nKind != kAlarmKindUnion;
    const bool present = single ? m_pSingle != nullptr : m_pUnion != nullptr;
    ar << static_cast<int>(present ? 1 : 0);
    if (present && single) m_pSingle->Serialize(ar);
    else if (present) m_pUnion->Serialize(ar);
    return;
  }
  // Each condition read replaces the shared period, so after several the last one's value stands.
  ar >> m_strName >> m_strBlock >> m_wFlags >> AlarmCalcPeriod >> m_nAlarmCount >> m_strSound;
  int count = 0;
  ar >> count;
  m_stocks.clear();
  for (int i = 0; i < count; i++) {
    CString text;
    short type = 0;
    ar >> text >> type;
    if (StockUserInfo* stock = AlarmStockOfCode(AlarmCodeOf(type, text))) m_stocks.push_back(stock);
  }
  int present = 0;
  ar >> m_nKind >> present;
  // Nothing is stored after a marker of 0, so reading on would take the next record's bytes.
  if (present != 1) return;
  if (m_nKind != kAlarmKindUnion) {
    if (!m_pSingle) m_pSingle = new SingleSelCondition;
    m_pSingle->Serialize(ar);
  } else {
    if (!m_pUnion) m_pUnion = new UnionSelCondition;
    m_pUnion->Serialize(ar);
  }
}

// ---- the calculation entry

AlarmCalcData::AlarmCalcData() {
  enabled.store(0);
  cycles.store(0);
  firstGroup = 0;
  endGroup = 1;
  interval = 1;
  m_strSound = DefaultAlarmSound();
}

AlarmCalcData::~AlarmCalcData() { instruments.clear(); }

// The request takes over the condition's raw pointers. Once SetUnionCondition, SetSingleCondition
// or Clear has deleted one of those objects, the request must be made anew.
void AlarmCalcData::SetRequest(const CAdvancedAlarmData& condition) {
  auto request = std::make_unique<indicators::FormulaCalcRequest>();
  request->flags = kAlarmRequestFlags;
  request->single = condition.m_pSingle;
  request->groups = condition.m_pUnion;
  request->rangeEnd = AlarmToday();
  request_ = std::move(request);
  definition = request_.get();
}

// ---- the alarm record

AlarmDisplayData::AlarmDisplayData(const AlarmDisplayData* hit) {
  if (hit) {
    *this = *hit;
    return;
  }
  m_nTime = AlarmTimeCodeNow();
}

// The cast holds only for an item that is part of an AlarmCalcData; any other AlarmItem here would
// make m_pSource invalid.
AlarmDisplayData::AlarmDisplayData(const indicators::AlarmHit& hit)
    : m_nTime(hit.time),
      m_code(hit.code),
      m_strDescription(hit.text),
      m_strCondition(hit.secondText),
      m_averages(hit.values),
      m_nCondition(hit.alarmIndex),
      m_wFlags(static_cast<WORD>(hit.flag)),
      m_pSource(static_cast<AlarmCalcData*>(hit.item)) {}

CString AlarmDisplayData::FormatTime(int time) {
  CString out;
  out.Format(time / kAlarmTimeMonth < 10 ? "0%d" : "%d", time / kAlarmTimeMonth);
  // For 3070905 the division gives 307, and the remainder by 100 is 7, the day. The month needs no
  // remainder, as it is the topmost part.
  AppendAlarmTimePart(out, "-", time / kAlarmTimeDay % 100);
  AppendAlarmTimePart(out, " ", time / kAlarmTimeHour % 100);
  AppendAlarmTimePart(out, ":", time % 100);
  return out;
}

void AlarmDisplayData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_wFlags &= static_cast<WORD>(~ALARMREC_NEW);
    ar << m_nTime << m_code.type << CodeText() << m_strDescription << m_nCondition << m_strCondition;
    ar << static_cast<int>(m_averages.size());
    for (double average : m_averages) ar << average;
    ar << m_wFlags;
    return;
  }
  CString text;
  short type = 0;
  ar >> m_nTime >> type >> text >> m_strDescription >> m_nCondition >> m_strCondition;
  m_code = AlarmCodeOf(type, text);
  int count = 0;
  ar >> count;
  // A negative count would skip the loop and let the flags be read as if the record were sound, so
  // it raises the archive exception instead.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  m_averages.clear();
  for (int i = 0; i < count; i++) {
    double average = 0;
    ar >> average;
    m_averages.push_back(average);
  }
  ar >> m_wFlags;
  m_pSource = nullptr;
}
