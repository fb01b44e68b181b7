// Finance and ex-rights tables and the ex-rights adjustment.
#include "quotation/foundation/stocks/FinanceData.h"

#include <afxwin.h>
#include <stddef.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/PositionTables.h"

namespace {

constexpr int FinanceHeadSize = 8;
// A record is 4 leading bytes, the 6-byte code at offset 4 and the body at offset 10: 10 + 156 =
// 166.
constexpr int FinanceRecordSize = 166;
constexpr int FinanceBodySize = 156;
constexpr int ChuQuanHeadSize = 12;
constexpr int StockHeadSize = 16;
constexpr int EventRecordSize = 20;
constexpr int32_t StockEndMarker = -1;
// Day dates such as 20240315 lie below this value. Minute dates hold the years since 1990 above it
// and month, day, hour and minute below it.
constexpr uint32_t MinuteDateFloor = 100000000;
constexpr int MarkEventSlot = 1;
constexpr int BShareKind = 2;

static_assert(offsetof(HisFinanceData, items) == offsetof(HisFinanceData, head) + 8, "head and items lie back to back");

typedef CMapStringToPtrEx<HisFinanceData> FinanceTable;
typedef CMapStringToPtrEx<ChuQuanArray> ChuQuanTable;

FinanceTable* g_finance = nullptr;
ChuQuanTable* g_chuQuan = nullptr;

// The finance table's lock: the main thread holds it whole while it changes
// the table or a record, the other threads' copies share it.
std::shared_mutex& FinanceLock() {
  static auto* lock = new std::shared_mutex;  // (kept to the process's end)
  return *lock;
}
// Stands in for a lock type in LoadTable, so that the ex-rights table can use the same loader
// without taking the finance lock.
struct NoLock {
  NoLock(std::shared_mutex&) {}
};

// An existing file is emptied as soon as it is opened, so a failed write does not bring the old
// contents back. Close is inside the try block because it may throw too. MFC exceptions are caught
// by pointer and must be released with Delete.
bool WriteWhole(const char* path, const void* data, size_t size) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    file.Write(data, (UINT)size);
    file.Close();
  } catch (CException* error) {
    error->Delete();
    file.Abort();
    return false;
  }
  return true;
}

// Both tables are keyed by the code alone, cut to six characters like CodeInfo::GetCode. The type
// is not part of the key, so instruments of different markets with the same code share one entry.
CString CodeKey(const char* code, size_t limit) { return CString(code, (int)strnlen(code, limit < 6 ? limit : 6)); }

int DateOfTime(int32_t seconds) {
  // Going through uint32_t reads the stored seconds as unsigned, so a time with the top bit set
  // falls after January 2038 and not before 1970.
  time_t t = (time_t)(uint32_t)seconds;
  struct tm fields;
  localtime_r(&t, &fields);
  return (fields.tm_year + 1900) * 10000 + (fields.tm_mon + 1) * 100 + fields.tm_mday;
}

// Gives local midnight of the date, the inverse of DateOfTime in the same time zone: 20240315
// splits into year 2024 (124 for tm_year), month 3 (2 for tm_mon) and day 15.
int32_t TimeOfDate(int date) {
  struct tm fields {};
  fields.tm_year = date / 10000 - 1900;
  fields.tm_mon = date / 100 % 100 - 1;
  fields.tm_mday = date % 100;
  // A negative value lets mktime find out whether summer time applies. Zero would claim standard
  // time and move summer dates by an hour.
  fields.tm_isdst = -1;
  return (int32_t)mktime(&fields);
}

// The parsed table of a finance file.
std::unique_ptr<FinanceTable> ParseFinance(const std::vector<char>& bytes) {
  auto table = std::make_unique<FinanceTable>();
  // The size is tested first because the unsigned subtraction would wrap for a file shorter than
  // the head. A partial record at the end is ignored: 390 bytes give (390 - 8) / 166 = 2 records.
  int count = bytes.size() > FinanceHeadSize ? (int)((bytes.size() - FinanceHeadSize) / FinanceRecordSize) : 0;
  int instruments = CollectStockList(nullptr, 0);
  // The table is sized before the first insertion, while it is still empty.
  if (instruments > 0) table->InitHashTable((UINT)instruments);
  for (int i = 0; i < count; ++i) {
    const char* record = bytes.data() + FinanceHeadSize + (size_t)i * FinanceRecordSize;
    HisFinanceData* data = new HisFinanceData;
    data->valid = 1;
    // The copy runs past head into items on purpose. The static_assert on their offsets keeps this
    // valid, so no member may be put between the two.
    memcpy(data->head, record + 10, FinanceBodySize);  // head and items lie back to back
    table->SetIfAbsent(CodeKey(record + 4, 6), data);
  }
  return table;
}

// After the file head come the stocks, each with a 16-byte head, its 20-byte events and a closing
// -1. A -1 in place of a stock head ends the list. latestDate receives the newest event date in
// the file, or 0 if there are no events.
std::unique_ptr<ChuQuanTable> ParseChuQuan(const std::vector<char>& bytes, int& latestDate) {
  auto table = std::make_unique<ChuQuanTable>();
  size_t at = ChuQuanHeadSize;
  latestDate = 0;
  int32_t latestTime = 0;
  while (at + StockHeadSize <= bytes.size()) {
    int32_t first = 0;
    memcpy(&first, bytes.data() + at, 4);
    if (first == StockEndMarker) break;
    // The code field is 14 bytes wide in the file, but CodeKey keeps at most six of them, to match
    // the keys used for lookups.
    CString code = CodeKey(bytes.data() + at + 2, 14);
    at += StockHeadSize;
    auto events = std::make_unique<ChuQuanArray>();
    bool closed = false;
    while (at + 4 <= bytes.size()) {
      // The first four bytes of an event are its time, so the same word serves to recognise the
      // end marker before a whole record is required.
      int32_t word = 0;
      memcpy(&word, bytes.data() + at, 4);
      if (word == StockEndMarker) {
        at += 4;
        closed = true;
        break;
      }
      if (at + EventRecordSize > bytes.size()) break;
      ChuQuanData* event = new ChuQuanData;
      const char* record = bytes.data() + at;
      event->date = DateOfTime(word);
      memcpy(&event->bonus, record + 4, 4);
      memcpy(&event->rights, record + 8, 4);
      memcpy(&event->rightsPrice, record + 12, 4);
      memcpy(&event->dividend, record + 16, 4);
      // Ratio and offset are derived here and are not in the file. With bonus 0.5, rights 0.3,
      // rights price 5 and dividend 0.2, the ratio is 1.8 and the offset 5 * 0.3 - 0.2 = 1.3.
      event->ratio = ExRightsFactor(event->bonus, event->rights);
      event->offset = event->rightsPrice * event->rights - event->dividend;
      events->Add(event);
      // The comparison is unsigned to agree with DateOfTime, which reads the same word as
      // unsigned.
      if ((uint32_t)word > (uint32_t)latestTime) latestTime = word, latestDate = event->date;
      at += EventRecordSize;
    }
    // A stock whose events are cut off is a file cut short: refused whole.
    if (!closed) {
      table->DeleteAll();
      return nullptr;
    }
    table->SetIfAbsent(code, events.release());
  }
  return table;
}

int SaveFinance() {
  // Nothing is written for a missing or empty table, so an existing file keeps its contents.
  if (!g_finance || g_finance->IsEmpty()) return 0;
  std::vector<char> bytes(FinanceHeadSize, 0);
  CString code;
  HisFinanceData* data = nullptr;
  for (POSITION at = g_finance->GetStartPosition(); at;) {
    void* value = nullptr;
    g_finance->GetNextAssoc(at, code, value);
    data = static_cast<HisFinanceData*>(value);
    // The record starts out zeroed, which pads a short code with NULs. The offsets must agree with
    // those in ParseFinance.
    char record[FinanceRecordSize] = {};
    memcpy(record + 4, code.GetString(), code.GetLength() < 6 ? code.GetLength() : 6);
    memcpy(record + 10, data->head, FinanceBodySize);
    bytes.insert(bytes.end(), record, record + FinanceRecordSize);
  }
  WriteWhole(GetSettingFilePath("curfinance.fin"), bytes.data(), bytes.size());
  return 0;
}

int SaveChuQuan() {
  if (!g_chuQuan || g_chuQuan->IsEmpty()) return 0;
  std::vector<char> bytes(ChuQuanHeadSize, 0);
  CString code;
  for (POSITION at = g_chuQuan->GetStartPosition(); at;) {
    void* value = nullptr;
    g_chuQuan->GetNextAssoc(at, code, value);
    const ChuQuanArray* events = static_cast<ChuQuanArray*>(value);
    // The two leading bytes stay zero, so a stock head cannot be taken for the end marker when the
    // file is read again.
    char head[StockHeadSize] = {};
    memcpy(head + 2, code.GetString(), code.GetLength() < 14 ? code.GetLength() : 14);
    bytes.insert(bytes.end(), head, head + StockHeadSize);
    for (INT_PTR i = 0; i < events->GetSize(); ++i) {
      const ChuQuanData* event = events->Event(i);
      char record[EventRecordSize];
      int32_t seconds = TimeOfDate(event->date);
      memcpy(record, &seconds, 4);
      memcpy(record + 4, &event->bonus, 4);
      memcpy(record + 8, &event->rights, 4);
      memcpy(record + 12, &event->rightsPrice, 4);
      memcpy(record + 16, &event->dividend, 4);
      bytes.insert(bytes.end(), record, record + EventRecordSize);
    }
    const char* end = reinterpret_cast<const char*>(&StockEndMarker);
    bytes.insert(bytes.end(), end, end + 4);
  }
  WriteWhole(GetSettingFilePath("default.PWR"), bytes.data(), bytes.size());
  return 0;
}

// The three modes of the loaders. `parse` gives the new table (or null when
// the file cannot be read); it replaces the old one before the file is copied.
template <class Hold, class Table, class Parse, class Save>
int LoadTable(Table*& current, const char* path, const char* settingName, Parse parse, Save save) {
  CString setting = GetSettingFilePath(settingName);
  CString given = path ? path : "";
  if (!given.IsEmpty() && given.CompareNoCase(setting) == 0) return save();
  const CString source = given.IsEmpty() ? setting : given;
  std::vector<char> bytes;
  if (!ReadWholeFile(source, bytes) || bytes.empty()) return 0;
  // A file that does not hold together, or yields no record, changes
  // neither the table nor the Setting file; one without records still
  // makes an empty table where there is none.
  std::unique_ptr<Table> parsed = parse(bytes);
  if (!parsed) return 0;
  Table* replaced = nullptr;
  int count = 0;
  {
    // The lock covers only the exchange of the pointer, because reading and parsing are done by
    // now. Copying threads see either the old table or the new one.
    Hold hold(FinanceLock());
    if (parsed->IsEmpty()) {
      if (!current) current = parsed.release();
      return 0;
    }
    replaced = current;
    current = parsed.release();
    count = (int)current->GetCount();
  }
  // The old table is deleted after the lock is released. Taking the exclusive lock has waited for
  // copies in progress, and later ones find the new table.
  if (replaced) {
    replaced->DeleteAll();
    delete replaced;
  }
  // Only a file given from elsewhere is copied, and only after it has been parsed and has yielded
  // records.
  if (!given.IsEmpty()) WriteWhole(setting, bytes.data(), bytes.size());
  return count;
}

}  // namespace

float ExRightsFactor(float bonus, float rights) {
  const float factor = bonus + 1.0f + rights;
  // A sum of zero, such as bonus -1 without rights, becomes 1 because the forward adjustment
  // divides by this factor.
  return factor == 0 ? 1.0f : factor;
}

// Pairs with the IdOf call in ApplyExRightsToRecord, which puts an event's id into a mark slot.
ChuQuanData::~ChuQuanData() { platform::ReleaseId(this); }

// The array owns its events, so arrays that only borrow the pointers must not outlive it.
ChuQuanArray::~ChuQuanArray() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete Event(i);
}

double HisFinanceData::GetItem(int columnId) const {
  // Two separate ranges of column ids share one array: 11151 to 11159 map to items 0 to 8, and
  // 11172 to 11199 to items 9 to 36. Other ids give InvalidQuoteValue.
  if (columnId >= 11151 && columnId <= 11159) return items[columnId - 11151];
  if (columnId >= 11172 && columnId <= 11199) return items[9 + columnId - 11172];
  return (double)InvalidQuoteValue;
}

double HisFinanceData::GetTradableShares(const CodeInfo* key) const {
  if (!key) return (double)InvalidQuoteValue;
  if (IsIndexCode(key->type)) return 0;
  // Kind 2 reads another column than the other kinds. The stored number is multiplied by 100, but
  // InvalidQuoteValue is passed on unscaled so that callers can still recognise it.
  double value = GetItem(GetKindNibble(key->type) == BShareKind ? 11155 : 11157);
  return value == (double)InvalidQuoteValue ? value : value * 100;
}

int LoadCurFinanceFile(const char* path) {
  return LoadTable<std::unique_lock<std::shared_mutex>>(g_finance, path, "curfinance.fin", ParseFinance, SaveFinance);
}

int LoadChuQuanFile(const char* path) {
  int latestDate = 0;
  int loaded = LoadTable<NoLock>(
      g_chuQuan, path, "default.PWR", [&](const std::vector<char>& bytes) { return ParseChuQuan(bytes, latestDate); },
      SaveChuQuan);
  // A save leaves latestDate at 0, so the date in the profile is not touched by it.
  if (latestDate > 0) {
    if (CWinApp* app = AfxGetApp()) {
      CString value;
      value.Format("%04d%02d%02d", latestDate / 10000, latestDate / 100 % 100, latestDate % 100);
      app->WriteProfileString("LastUpdated", "exright.dat", value);
    }
  }
  return loaded;
}

// With deleteTable false an empty table remains, and AddHisFinanceData can still put records into
// it. With true that function returns null until a table is loaded again.
void ClearFinanceTable(bool deleteTable) {
  std::unique_lock<std::shared_mutex> hold(FinanceLock());
  if (!g_finance) return;
  g_finance->DeleteAll();
  if (deleteTable) {
    delete g_finance;
    g_finance = nullptr;
  }
}

void ClearChuQuanTable(bool deleteTable) {
  if (!g_chuQuan) return;
  g_chuQuan->DeleteAll();
  if (deleteTable) {
    delete g_chuQuan;
    g_chuQuan = nullptr;
  }
}

// Takes no lock itself. A thread other than the main one must go through CopyHisFinanceData, which
// holds the shared lock during both the lookup and the copy.
HisFinanceData* FindHisFinanceData(const CodeInfo* key) {
  HisFinanceData* data = nullptr;
  if (!key || !g_finance || !g_finance->Lookup(key->GetCode(), data)) return nullptr;
  return data;
}

bool CopyHisFinanceData(const CodeInfo* key, HisFinanceData& copy) {
  std::shared_lock<std::shared_mutex> hold(FinanceLock());
  const HisFinanceData* data = FindHisFinanceData(key);
  if (!data) return false;
  copy = *data;
  return true;
}

// Returns the existing record or inserts a new one, and null for an empty code or without a table.
// It takes the exclusive lock for the insertion, so the caller must not hold that lock.
HisFinanceData* AddHisFinanceData(const CodeInfo* key) {
  if (!key || !g_finance) return nullptr;
  if (HisFinanceData* found = FindHisFinanceData(key)) return found;
  const CString code = key->GetCode();
  if (code.IsEmpty()) return nullptr;
  auto* data = new HisFinanceData;
  std::unique_lock<std::shared_mutex> hold(FinanceLock());
  g_finance->SetAt(code, data);
  return data;
}

bool ChangeHisFinanceData(const CodeInfo* key, const std::function<void(HisFinanceData&)>& change) {
  // This must come before the lock below, since AddHisFinanceData may take the same mutex, which
  // is not recursive. For the same reason the change function must not call anything that locks
  // the finance table.
  HisFinanceData* data = AddHisFinanceData(key);
  if (!data) return false;
  std::unique_lock<std::shared_mutex> hold(FinanceLock());
  change(*data);
  return true;
}

ChuQuanArray* FindChuQuanArray(const CodeInfo* key) {
  if (!key || !g_chuQuan) return nullptr;
  ChuQuanArray* events = nullptr;
  if (!g_chuQuan->Lookup(key->GetCode(), events)) {
    // A miss stores an empty array, so with a key and a table the result is never null, and a mere
    // query can enlarge the table. SaveChuQuan writes such an entry as a head followed directly by
    // its end marker.
    events = new ChuQuanArray;
    g_chuQuan->SetAt(key->GetCode(), events);
  }
  return events;
}

ChuQuanArray* MakeChuQuanArray(const CodeInfo* key) {
  if (!key) return nullptr;
  // The empty path loads the Setting file. If that gives no table, an empty one is created so that
  // events can still be added.
  if (!g_chuQuan) LoadChuQuanFile("");
  if (!g_chuQuan) g_chuQuan = new ChuQuanTable;
  return FindChuQuanArray(key);
}

int GetChuQuanData(const CodeInfo* key, CPtrArray& events) {
  events.RemoveAll();
  ChuQuanArray* stored = FindChuQuanArray(key);
  if (!stored) return 0;
  // Only the pointers are copied. The events still belong to the stored array and become invalid
  // when it is deleted, so the caller must neither delete them nor keep them past a reload.
  events.Append(*stored);
  return (int)events.GetSize();
}

// Adjusts the records in place, so a second call would adjust them again. Mode 1 means forward,
// and other nonzero modes are passed on as flag bits. The result is -1 if nothing could be
// applied.
int ApplyExRights(ExRightsPriceRecord* records, int count, const CodeInfo* key, int mode) {
  if (!records || !key || mode == 0) return -1;
  ChuQuanArray* events = FindChuQuanArray(key);
  if (!events) return -1;
  int applied = mode == 1 ? ExRightsForward : mode;
  double unit = GetPriceUnit(key);
  for (int i = 0; i < count; ++i) ApplyExRightsToRecord(&records[i], events, applied, unit, nullptr);
  return count;
}

namespace {
// An adjusted price or volume back in its 32-bit field: a result that is not
// a number (an event with ratio 0 from a damaged table) leaves the field as
// it was, one beyond the field's range is held at its end.
int32_t AdjustedValue(double value, int32_t before) {
  // For an infinity value - value is NaN, which differs from 0, so infinities also keep the old
  // number and are not held at an end of the range.
  if (!(value == value) || value - value != 0) return before;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  // The limits are tested first because converting an out-of-range double to an integer is
  // undefined. The conversion drops the fraction.
  return static_cast<int32_t>(value);
}
}  // namespace

int ApplyExRightsToRecord(ExRightsPriceRecord* record, const ChuQuanArray* events, int mode, double unit,
                          MarkList* marks) {
  if (!record || !events) return 1;
  if (unit <= 0) unit = 1;
  const bool minute = record->date >= MinuteDateFloor;
  // Brings a minute date to the yyyymmdd form of the event dates: 3403151030 gives 1990 + 34 =
  // 2024 and 03151030 / 10000 = 315, together 20240315.
  const int day = minute
                      ? (int)((1990 + record->date / MinuteDateFloor) * 10000 + record->date % MinuteDateFloor / 10000)
                      : (int)record->date;
  int32_t* prices[] = {&record->open, &record->high, &record->low, &record->close};
  bool marked = false;
  // Events are applied in array order, each to the result of the one before, and the fraction is
  // dropped after every step.
  for (INT_PTR i = 0; i < events->GetSize(); ++i) {
    const ChuQuanData* event = events->Event(i);
    if (!event || event->valid != 1) continue;
    // Forward adjustment changes the days before the event. With unit 100, ratio 1.8 and offset
    // 1.3, a stored price of 1870 becomes 100 * ((18.70 + 1.3) / 1.8), stored as 1111.
    if ((mode & ExRightsForward) && day < event->date) {
      for (int32_t* price : prices)
        *price = AdjustedValue(unit * ((*price / unit + event->offset) / event->ratio), *price);
      record->furtherPrice =
          AdjustedValue(unit * ((record->furtherPrice / unit + event->offset) / event->ratio), record->furtherPrice);
      record->volume = AdjustedValue(record->volume * event->ratio, record->volume);
      record->secondVolume = AdjustedValue(record->secondVolume * event->ratio, record->secondVolume);
    }
    // Backward adjustment changes the event day and the days after it, undoing the forward
    // formula. With bonus 0.5, rights 0.3 at 5 and dividend 0.2, 1111 becomes 100 * (11.11 * 1.8 -
    // 1.5 + 0.2), stored as 1869 since fractions are dropped.
    if ((mode & ExRightsBackward) && day >= event->date) {
      for (int32_t* price : prices)
        *price = AdjustedValue(
            unit * (*price / unit * event->ratio - event->rights * event->rightsPrice + event->dividend), *price);
      record->volume = AdjustedValue(record->volume * event->ratio, record->volume);
      record->secondVolume = AdjustedValue(record->secondVolume * event->ratio, record->secondVolume);
    }
    // Only the first valid event of the day is put into the mark slot. The slot holds a 32-bit
    // number, so the event goes in as an id and not as a pointer.
    if (marks && !marked && day == event->date) {
      record->flags |= ExRightsMarkFlag | ExRightsEventFlag;
      if (!record->marks) record->marks = marks->AddEntry();
      if (MarkNode* slot = record->marks->GetSlot(MarkEventSlot)) slot->value = (int32_t)platform::IdOf((void*)event);
      marked = true;
      // Without an adjustment bit the call only sets marks, so the remaining events need no visit.
      if (!(mode & (ExRightsForward | ExRightsBackward))) break;
    }
  }
  // A record may carry a mark from an earlier pass, so the flag and the slot are reset when no
  // event falls on its day. Without a mark list neither is touched.
  if (marks && !marked) {
    record->flags &= (uint16_t)~ExRightsMarkFlag;
    if (record->marks)
      if (MarkNode* slot = record->marks->GetSlot(MarkEventSlot)) slot->value = 0;
  }
  return 1;
}
