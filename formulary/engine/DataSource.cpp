/*
 * Turns an instrument's stored bars into series of doubles, one per field, and gathers its finance
 * record, ex-rights events and real-time values by querying a host. The host is looked up at every
 * query: the calling thread's own comes first, then the process-wide one. LoadBars is the centre:
 * it sizes the wanted series, refreshes the side data the style asks for, then scales each raw
 * field into its cells. LoadOtherStock lines another instrument's history up with a reference
 * source's bars and passes the result to LoadBars, so SetReference has to come first. Series,
 * stock record and statement block belong to the source; reference and provider are borrowed
 * pointers.
 */
#include "formulary/engine/DataSource.h"

#include <platform/winuser.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "formulary/engine/FunctionRegistry.h"

IMPLEMENT_DYNCREATE(CQVDataSource, CObject)

namespace {

// The largest 32-bit integer marks a bar field without data. LoadBars turns it into kNoValue, and
// LoadOtherStock writes it for dates the other instrument lacks.
constexpr int kMissingField = 2147483647;
constexpr char kCompileDataMessage[] = "Compile Data";
constexpr int kFinanceSize = 160;

FormulaHost* processHost = nullptr;
RecordReaders recordReaders = {};
constexpr int kFinanceFields = 39;
constexpr int kCodeTypeOffset = 4;
thread_local FormulaHost* threadHost = nullptr;
std::atomic<FormulaHost*> registeredProvider{nullptr};

}  // namespace

INT_PTR WindowFormulaHost::Query(UINT code, LPARAM argument) {
  if (!argument || !m_hWindow || !IsWindow(m_hWindow)) return 0;
  // The message is registered once, on the first query that gets this far, and the id is reused
  // afterwards.
  static const UINT message = RegisterWindowMessage(kCompileDataMessage);
  // SendMessage returns only when the window procedure has answered, so a calculation thread waits
  // here for the window's thread.
  return (INT_PTR)SendMessage(m_hWindow, message, code, argument);
}

void SetFormulaHost(FormulaHost* host) { processHost = host; }

void SetRecordReaders(const RecordReaders& readers) { recordReaders = readers; }

void SetThreadFormulaHost(FormulaHost* host) { threadHost = host; }

FormulaHost* GetThreadFormulaHost() { return threadHost; }

FormulaHost* GetFormulaHost() { return threadHost ? threadHost : processHost; }

void CDataSourceUseData::Release() {
  if (m_hMemory) {
    GlobalUnlock(m_hMemory);
    GlobalFree(m_hMemory);
  }
  m_hMemory = nullptr;
  m_pData = nullptr;
  m_nSize = 0;
}

// Leaves every cell without value except those copied under keep. Pointers handed out earlier by
// GetSeries are invalid once the size changes.
void CDataSourceUseData::Resize(int n, bool keep) {
  if (n < 1) {
    Release();
    return;
  }
  // An unchanged size reuses the memory but clears all cells even with keep set. LoadBars relies
  // on the same rule: it refills from bar 0 unless the count has grown.
  if (n == m_nSize && m_pData) {
    for (int i = 0; i < n; i++) m_pData[i] = DoubleValue{kNoValue, nullptr};
    return;
  }
  // The new block is filled before the old one is released, because the old cells are its source.
  // If the allocation fails the series ends up empty, not at its old size.
  HGLOBAL memory = GlobalAlloc(GPTR, (SIZE_T)n * sizeof(DoubleValue));
  DoubleValue* cells = memory ? static_cast<DoubleValue*>(GlobalLock(memory)) : nullptr;
  if (!cells) {
    if (memory) GlobalFree(memory);
    Release();
    return;
  }
  // Cells are kept only when growing: from 100 to 120 with keep, cells 0 to 99 are copied and 100
  // to 119 start without value. Shrinking keeps nothing.
  int kept = keep && m_pData && m_nSize < n ? m_nSize : 0;
  if (kept) memcpy(cells, m_pData, (size_t)kept * sizeof(DoubleValue));
  for (int i = kept; i < n; i++) cells[i] = DoubleValue{kNoValue, nullptr};
  Release();
  m_hMemory = memory;
  m_pData = cells;
  m_nSize = n;
}

CQVDataSource::CQVDataSource() : CQVDataSource(nullptr, SOURCE_DEFAULT_STYLE) {}

CSystemFun* RegisterFormulaProvider(FormulaHost* provider) {
  registeredProvider.store(provider);
  return GetSystemFunctions();
}

// The stock record is copied, so the caller keeps its own; a null stock gives an all-zero record.
// The 10 is the map's allocation block size, not a limit on the number of series.
CQVDataSource::CQVDataSource(const StockRecord* stock, DWORD style) : m_series(10) {
  m_pProvider = registeredProvider.load();
  m_pStock = new StockRecord;
  memset(m_pStock, 0, sizeof(*m_pStock));
  if (stock) *m_pStock = *stock;
  m_dwStyle |= style;
}

CQVDataSource::~CQVDataSource() {
  RemoveAllSeries();
  // StatementBlock has no destructor, so its memory has to be given back explicitly here.
  ResizeStatements(0);
  delete m_pStock;
  m_pStock = nullptr;
}

void CQVDataSource::RemoveAllSeries() {
  POSITION position = m_series.GetStartPosition();
  while (position) {
    WORD id = 0;
    CDataSourceUseData* series = nullptr;
    // GetNextAssoc moves the position on before the series is deleted. The map holds stale
    // pointers until RemoveAll below.
    m_series.GetNextAssoc(position, id, series);
    delete series;
  }
  m_series.RemoveAll();
}

// A series that is absent and one that has no cells both give null, so callers need a single test.
DoubleValue* CQVDataSource::GetSeries(WORD id) const {
  CDataSourceUseData* series = nullptr;
  if (!m_series.Lookup(id, series) || !series || !series->m_pData || series->m_nSize == 0) return nullptr;
  return series->m_pData;
}

// A new series has no cells until it is resized; the map owns it and RemoveAllSeries deletes it.
CDataSourceUseData* CQVDataSource::GetOrAddSeries(WORD id) {
  CDataSourceUseData* series = nullptr;
  if (!m_series.Lookup(id, series) || !series) {
    series = new CDataSourceUseData;
    m_series.SetAt(id, series);
  }
  return series;
}

INT_PTR CQVDataSource::QueryHost(UINT code, LPARAM argument) const {
  FormulaHost* host = GetFormulaHost();
  if (!host || !argument) return 0;
  return host->Query(code, argument);
}

// Replaces only the record and the option. Series, finance record and ex-rights events still
// describe the earlier instrument until they are loaded again.
void CQVDataSource::SetStock(const StockRecord* stock, int blockOption) {
  if (stock) *m_pStock = *stock;
  else memset(m_pStock, 0, sizeof(*m_pStock));
  m_nBlockOption = blockOption;
}

void CQVDataSource::LoadExRights(const CodeInfo* code) {
  // The pointer array is emptied together with the copies it points at, so a host without an
  // answer leaves both empty.
  m_exRights.RemoveAll();
  m_exRightsEvents.clear();
  // the host answers with its array of the code's event records (an array
  // object, not a bare block of pointers); the records are copied, since
  // the host frees them when it loads a later list
  const auto* list = reinterpret_cast<const CPtrArray*>(QueryHost(HOST_EX_RIGHTS, (LPARAM)code));
  if (!list) return;
  m_exRightsEvents.reserve((size_t)list->GetSize());
  for (INT_PTR i = 0; i < list->GetSize(); i++) {
    const void* event = list->GetAt(i);
    if (!event) continue;
    ExRightsEvent copy;
    memcpy(&copy, event, sizeof copy);
    m_exRightsEvents.push_back(copy);
  }
  // Pointers are taken in a second pass, when the vector has its final size; an element added
  // later could move the copies and leave them dangling.
  for (ExRightsEvent& event : m_exRightsEvents) m_exRights.Add(&event);
}

// Without an answer the record is zeroed, and the finance getters take a zero first word to mean
// that nothing is loaded and ask again.
void CQVDataSource::LoadFinance(const CodeInfo* code) {
  const void* finance = reinterpret_cast<const void*>(QueryHost(HOST_FINANCE, (LPARAM)code));
  if (finance) memcpy(m_finance, finance, kFinanceSize);
  else memset(m_finance, 0, kFinanceSize);
}

namespace {

struct SeriesField {
  WORD id;
  int offset;
};
// Byte offsets into StockDay, which have to follow its layout. They are not in id order: amount is
// m_lMoney at 20, volume is m_lTotal at 24, and net value reads m_lNationalDebtRatio at 28.
constexpr SeriesField kSeriesFields[] = {
    {SERIES_OPEN, 4},    {SERIES_HIGH, 8},    {SERIES_LOW, 12}, {SERIES_CLOSE, 16},
    {SERIES_VOLUME, 24}, {SERIES_AMOUNT, 20}, {SERIES_DATE, 0}, {SERIES_NET_VALUE, 28},
};

int FieldOf(const StockDay& bar, int offset) {
  int value;
  memcpy(&value, reinterpret_cast<const BYTE*>(&bar) + offset, sizeof(value));
  return value;
}

}  // namespace

// Loads all eight series for SERIES_ALL, otherwise just the one named by id. With null bars the
// series are still sized and the side data loaded, but no cell is filled. The result is 1 in every
// case.
int CQVDataSource::LoadBars(const StockDay* bars, int count, int volumeUnit, int amountUnit, short option16a,
                            int priceUnit, short priceDecimals, WORD id, BOOL incremental) {
  // A zero unit, or a negative option or decimals value, means leave the earlier setting. The
  // divisors start at 1, so a zero is never stored here.
  if (volumeUnit) m_volumeUnit.m_dValue = volumeUnit;
  if (amountUnit) m_amountUnit.m_dValue = amountUnit;
  if (priceUnit) m_priceUnit.m_dValue = priceUnit;
  if (option16a >= 0) m_nOption16a = option16a;
  if (priceDecimals >= 0) m_nPriceDecimals = priceDecimals;

  // Indexed by series id; entries left null were not asked for and are skipped by the fill loop.
  CDataSourceUseData* loaded[SERIES_NET_VALUE + 1] = {};
  for (const SeriesField& field : kSeriesFields) {
    if (id != SERIES_ALL && id != field.id) continue;
    CDataSourceUseData* series = nullptr;
    bool existing = m_series.Lookup(field.id, series) && series;
    if (!existing) series = GetOrAddSeries(field.id);
    series->Resize(count, existing && incremental);
    loaded[field.id] = series;
  }
  if (m_dwStyle & (SOURCE_EX_RIGHTS | SOURCE_EX_RIGHTS_ALSO)) LoadExRights(&m_pStock->m_code);
  if (m_dwStyle & SOURCE_FINANCE) LoadFinance(&m_pStock->m_code);

  // Must be worked out before m_nBarCount is overwritten. Growing from 100 to 120 bars
  // incrementally fills only 100 to 119; an equal or smaller count starts at 0 again, since Resize
  // has cleared those cells.
  int first = incremental && m_nBarCount < count ? m_nBarCount : 0;
  m_nBarCount = count;
  // Only the pointer is kept, so the caller's bars must stay alive while this source serves as a
  // reference for LoadOtherStock.
  m_pBars = bars;
  if (!bars) return 1;
  const double priceDivisor = m_priceUnit.m_dValue;
  for (const SeriesField& field : kSeriesFields) {
    CDataSourceUseData* series = loaded[field.id];
    if (!series || !series->m_pData) continue;
    for (int i = first; i < count && i < series->m_nSize; i++) {
      int raw = FieldOf(bars[i], field.offset);
      double& cell = series->m_pData[i].m_dValue;
      // Tested before scaling, as a divided marker could no longer be told from a real value.
      if (raw == kMissingField) {
        cell = kNoValue;
        continue;
      }
      switch (field.id) {
        case SERIES_VOLUME:
          // Both loads divide the unsigned volume as a double, keeping the
          // fraction of a unit.
          cell = m_volumeUnit.m_dValue != 0 ? (double)(DWORD)raw / m_volumeUnit.m_dValue : (double)(DWORD)raw;
          break;
        case SERIES_AMOUNT:
          cell = raw / m_amountUnit.m_dValue;
          break;
        case SERIES_DATE:
          cell = (double)(DWORD)raw;
          break;
        case SERIES_NET_VALUE:
          // A full load treats zero or negative as no value, while a load of this series alone
          // keeps it. With the initial unit of 1000, raw 1523 gives 1.523; raw 0 gives kNoValue or
          // 0 depending on id.
          cell = (id != SERIES_ALL || raw > 0) ? raw / m_netValueUnit.m_dValue : kNoValue;
          break;
        default:
          // With a price unit of 100, raw 1234 becomes 12.34.
          cell = raw / priceDivisor;
          break;
      }
    }
  }
  return 1;
}

namespace {
SuccessListLookup g_successLists = nullptr;
}

void SetSuccessListLookup(SuccessListLookup lookup) { g_successLists = lookup; }

// The result points at the source's own list, which the next call clears and refills. The stock
// code is measured with strnlen because six characters leave no room for a terminator.
const std::vector<SuccessDate>* CQVDataSource::LoadSuccessList(LPCSTR code) {
  CString wanted = code ? code : "";
  if (wanted.IsEmpty() && m_pStock)
    wanted = CString(m_pStock->m_code.code, (int)strnlen(m_pStock->m_code.code, sizeof m_pStock->m_code.code));
  m_successes.clear();
  m_bHasSuccesses = g_successLists && !wanted.IsEmpty() && g_successLists(wanted, &m_successes);
  return m_bHasSuccesses ? &m_successes : nullptr;
}

void CQVDataSource::SetDrawArea(int left, int top, int right, int bottom, int a, int b, int c) {
  m_rect = RECT{left, top, right, bottom};
  m_nExtra[0] = a;
  m_nExtra[1] = b;
  m_nExtra[2] = c;
}

// The reference is stored even when null or when no code is replaced. The replacement depends on
// the high byte of the reference's code type: 1A0001 against a reference of type 0x1200 becomes
// 2A01, and 2A01 against 0x1100 becomes 1A0001.
void CQVDataSource::SetReference(CQVDataSource* reference) {
  m_pReference = reference;
  if (!reference || !reference->m_pStock || !m_pStock) return;
  CString code(m_pStock->m_code.code, (int)strnlen(m_pStock->m_code.code, sizeof(m_pStock->m_code.code)));
  WORD market = reference->m_pStock->m_code.type & 0xFF00;
  const char* replacement = nullptr;
  if (code.CompareNoCase("1A0001") == 0 && market == 0x1200) replacement = "2A01";
  else if (code.CompareNoCase("2A01") == 0 && market == 0x1100) replacement = "1A0001";
  if (!replacement) return;
  // Cleared first because 2A01 is shorter than the field and would otherwise keep the last two
  // characters of the old code.
  memset(m_pStock->m_code.code, 0, sizeof(m_pStock->m_code.code));
  memcpy(m_pStock->m_code.code, replacement, strlen(replacement));
}

// The bars end up one for one with the reference's, so the same index means the same date in both
// sources. A null or empty code keeps the instrument already set. Failures after the code is
// copied leave the new code in the stock record.
int CQVDataSource::LoadOtherStock(LPCSTR code) {
  if (!m_pReference || m_pReference->m_nBarCount <= 0 || !m_pReference->m_pBars) return OTHER_NO_REFERENCE;
  if (!GetFormulaHost()) return OTHER_NO_REFERENCE;
  if (!m_pStock) return OTHER_NO_STOCK;
  if (code && *code) {
    memset(m_pStock->m_code.code, 0, sizeof(m_pStock->m_code.code));
    memcpy(m_pStock->m_code.code, code, std::min(strlen(code), sizeof(m_pStock->m_code.code)));
  }
  // The host answers with its instrument record, which carries the code.
  const auto* instrument =
      reinterpret_cast<const StockUserInfo*>(QueryHost(HOST_INSTRUMENT, (LPARAM)&m_pStock->m_code));
  if (!instrument) return OTHER_UNKNOWN;
  // The type has to be set before the history query, which passes the whole stock record to the
  // host.
  m_pStock->m_code.type = instrument->codeInfo.type;
  const StockDayList* history = reinterpret_cast<const StockDayList*>(QueryHost(HOST_DAY_HISTORY, (LPARAM)m_pStock));
  if (!history || !history->m_pBars || history->m_nCount <= 0) return OTHER_NO_HISTORY;
  int priceUnit = (int)QueryHost(HOST_PRICE_UNIT, (LPARAM)&m_pStock->m_code);
  short priceDecimals = (short)QueryHost(HOST_PRICE_DECIMALS, (LPARAM)&m_pStock->m_code);

  const StockDay* reference = static_cast<const StockDay*>(m_pReference->m_pBars);
  int count = m_pReference->m_nBarCount;
  StockDay* aligned = new StockDay[count];
  const StockDay* begin = history->m_pBars;
  const StockDay* end = begin + history->m_nCount;
  for (int i = 0; i < count; i++) {
    int date = reference[i].m_lDate;
    // The binary search requires the history to be in ascending date order. If the reference has
    // dates D1, D2, D3 and the history only D1 and D3, bar 1 becomes a missing bar.
    const StockDay* hit =
        std::lower_bound(begin, end, date, [](const StockDay& bar, int value) { return bar.m_lDate < value; });
    if (hit != end && hit->m_lDate == date) {
      aligned[i] = *hit;
      continue;
    }
    // The net value field stays 0 instead of getting the marker; the full load below turns that
    // into no value as well.
    memset(&aligned[i], 0, sizeof(aligned[i]));
    aligned[i].m_lDate = aligned[i].m_lOpenPrice = aligned[i].m_lMaxPrice = aligned[i].m_lMinPrice =
        aligned[i].m_lClosePrice = aligned[i].m_lMoney = kMissingField;
    aligned[i].m_lTotal = (DWORD)kMissingField;
  }
  // Volume is divided by 1, and the zero amount unit leaves the source's current divisor in force.
  LoadBars(aligned, count, 1, 0, 0, priceUnit, priceDecimals, SERIES_ALL, FALSE);
  // LoadBars has stored the pointer to the temporary bars, so it is cleared before they are
  // deleted. As a result this source cannot itself be the reference of another LoadOtherStock.
  m_pBars = nullptr;
  delete[] aligned;
  return OTHER_LOADED;
}

namespace {

DoubleValue* Set(DoubleValue* out, double value) {
  out->m_dValue = value;
  out->m_pAttached = nullptr;
  return out;
}

// Types with high byte 0x51 use the whole low byte, others only its lower four bits: 0x5112 gives
// 18, 0x1112 gives 2.
int CodeKind(WORD codeType) { return (codeType & 0xFF00) == 0x5100 ? codeType & 0xFF : codeType & 0x0F; }

// Needs a first hex digit of 1, a nonzero second digit, and kind 0 or 14: 0x1100 and 0x110E
// qualify, 0x1000 and 0x1101 do not.
bool IsIndexCode(WORD codeType) {
  int kind = CodeKind(codeType);
  return (codeType & 0xF000) == 0x1000 && (codeType & 0x0F00) && (kind == 0 || kind == 14);
}

}  // namespace

// Loads the finance record on demand, whatever the style says. While the host has none, every call
// asks again and gives kNotAvailable.
DoubleValue* CQVDataSource::GetFinanceValue(DoubleValue* out, int columnId) {
  int first = 0;
  memcpy(&first, m_finance, sizeof(first));
  if (!first) LoadFinance(&m_pStock->m_code);
  memcpy(&first, m_finance, sizeof(first));
  if (!first || !recordReaders.financeItem) return Set(out, kNotAvailable);
  return recordReaders.financeItem(out, m_finance, columnId);
}

DoubleValue* CQVDataSource::GetFinanceValueEx(DoubleValue* out, int position) {
  int first = 0;
  memcpy(&first, m_finance, sizeof(first));
  if (!first) LoadFinance(&m_pStock->m_code);
  memcpy(&first, m_finance, sizeof(first));
  // Value number position + 1 of the record, for positions -1 to 37.
  if (!first || position < -1 || position + 1 >= kFinanceFields) return Set(out, kNotAvailable);
  if (recordReaders.financeField) return recordReaders.financeField(out, m_finance, position);
  int value = 0;
  // Position -1 reads the word at byte 0 and position 37 the one at byte 152, the last of the 39.
  memcpy(&value, m_finance + 4 * (position + 1), sizeof(value));
  return Set(out, value);
}

DoubleValue* CQVDataSource::GetTradableCapital(DoubleValue* out) {
  constexpr int kSharesOfKindTwo = 11155;
  constexpr int kShares = 11157;
  constexpr int kCapitalFactor = 100;
  WORD codeType = m_pStock->m_code.type;
  if (IsIndexCode(codeType)) return Set(out, 0);
  GetFinanceValue(out, CodeKind(codeType) == 2 ? kSharesOfKindTwo : kShares);
  // The not-available marker must pass through unscaled, or callers could no longer recognise it.
  if (out->m_dValue != kNotAvailable) out->m_dValue *= kCapitalFactor;
  return out;
}

DoubleValue* CQVDataSource::GetRealtimeValue(DoubleValue* out, int field, int option, const char* code) {
  char codeText[sizeof(m_pStock->m_code.code)];
  // Exactly six bytes are copied without looking for a terminator, so code must point at six or
  // more readable bytes.
  memcpy(codeText, code ? code : m_pStock->m_code.code, sizeof(codeText));
  const BYTE* record = reinterpret_cast<const BYTE*>(QueryHost(HOST_REALTIME, (LPARAM)codeText));
  if (!record || !recordReaders.realtimeItem) return Set(out, kNotAvailable);
  // The price unit query takes a code record, which starts with the code type at this offset in
  // the real-time record.
  int unit = (int)QueryHost(HOST_PRICE_UNIT, (LPARAM)(record + kCodeTypeOffset));
  // A missing or negative unit becomes 1, which leaves prices undivided.
  return recordReaders.realtimeItem(out, record, field, unit > 0 ? unit : 1, option);
}

// Old contents are never kept, even when growing; Append saves them itself. Memory goes back
// through HostFree if that hook is set, so both hooks must match and stay the same while a block
// is held.
void StatementBlock::Resize(int n) {
  auto release = [this]() {
    if (!m_pData) return;
    if (HostFree) HostFree(m_pData, kHostBytes);
    else delete[] m_pData;
    m_pData = nullptr;
  };
  if (n <= 0) {
    release();
    m_nLength = 0;
    return;
  }
  if (n == m_nLength && m_pData) {
    memset(m_pData, 0, (size_t)n);
    return;
  }
  release();
  m_pData = HostAlloc ? static_cast<BYTE*>(HostAlloc(n, kHostBytes)) : new BYTE[n]();
  m_nLength = m_pData ? n : 0;
}

// Copies the whole old block on each call. The bytes must not lie inside this block, since Resize
// may free it before they are read.
void StatementBlock::Append(const BYTE* bytes, int n) {
  if (!bytes || n <= 0) return;
  std::vector<BYTE> kept(m_pData, m_pData + m_nLength);
  Resize((int)kept.size() + n);
  // When the allocation fails the old records are gone too, and the block is left empty.
  if (!m_pData) return;
  if (!kept.empty()) memcpy(m_pData, kept.data(), kept.size());
  memcpy(m_pData + kept.size(), bytes, (size_t)n);
}

void CQVDataSource::ResizeStatements(int n) { m_statements.Resize(n); }

void CQVDataSource::AppendStatements(const BYTE* bytes, int n) { m_statements.Append(bytes, n); }
