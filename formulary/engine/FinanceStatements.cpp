// Finance statements for formulas: one file of report-date records per
// instrument in the FinancialData folder, read into the data source's
// statement block, averaged over the stocks of a block file by report date,
// and turned into the series of one item, over a date range or aligned to
// the dates a reference series carries.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formulary/engine/BuiltinSupport.h"
#include "formulary/engine/DrawItem.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr int kFinanceFolderKind = 14;
// Neither offset is a multiple of four, so the date and the items lie unaligned in a record and
// are read with memcpy, not through an int or float pointer.
constexpr int kDateOffset = 6;
constexpr int kItemsOffset = 14;
constexpr int kYearFactor = 10000;

// The standard failure line of the run log.
void LogFailure(const char* module, const char* file, int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", module, file, line, text ? text : "");
  WriteRunLog(entry);
}

void LogFileException(const char* module, const char* file, int line, CFileException* error) {
  CString text;
  text.Format("File:%s, cause:%d, Oserror:%d", error->m_strFileName.GetString(), error->m_cause,
              (int)error->m_lOsError);
  LogFailure(module, file, line, text);
}

// The table is a function static, built on first use, so names can be registered even while other
// static objects are still being constructed.
std::map<std::string, int>& ItemNames() {
  static std::map<std::string, int> names;
  return names;
}

// Registering and looking up both pass through this key, which makes " eps " and "EPS" the same
// item. A null name gives the empty key.
std::string ItemKey(LPCSTR name) {
  CString key(name ? name : "");
  key.Trim();
  key.MakeUpper();
  return key.GetString();
}

}  // namespace

// The index is stored unchecked; KnownItemIndex tests its range at lookup. Registering a name
// again replaces its index.
void SetStatementItemName(LPCSTR name, int index) { ItemNames()[ItemKey(name)] = index; }

void ClearStatementItemNames() { ItemNames().clear(); }

// Registered names win over numbers, so a name that starts with a digit can still be mapped to an
// index of its own. Otherwise a leading digit makes the text an offset: "12" gives
// kFirstStatementItem + 12. The result is -1 for an empty, unknown or too large one.
int GetStatementItemIndex(LPCSTR name) {
  constexpr int kLastNumberedItem = 50999;
  std::string key = ItemKey(name);
  auto found = ItemNames().find(key);
  if (found != ItemNames().end()) return found->second;
  if (key.empty() || key[0] < '0' || key[0] > '9') return -1;
  int index = kFirstStatementItem + atoi(key.c_str());
  return index <= kLastNumberedItem ? index : -1;
}

// Reads one item out of the raw bytes of a record. The report date has an index of its own just
// past the items, hence the separate branch; other indexes outside the item range give
// kNotAvailable.
double GetStatementItem(const BYTE* record, int index) {
  if (!record) return kNotAvailable;
  if (index == kStatementDateItem) {
    int date;
    memcpy(&date, record + kDateOffset, sizeof(date));
    return date;
  }
  if (index < kFirstStatementItem || index >= kStatementDateItem) return kNotAvailable;
  float item;
  // Items are four-byte floats in index order: the item at kFirstStatementItem + 3 starts at byte
  // 14 + 4 * 3 = 26.
  memcpy(&item, record + kItemsOffset + sizeof(float) * (size_t)(index - kFirstStatementItem), sizeof(item));
  return item;
}

void SetCellDate(DoubleValue* cell, int date) {
  if (!cell) return;
  // A cell without a drawing record gets an empty one to carry the date; an existing record keeps
  // its other fields. AttachCopy leaves the cell bare when there is no HostAlloc, so the pointer
  // is tested again before the date is written.
  if (!cell->m_pAttached) {
    DrawItem empty{};
    AttachCopy(cell, &empty);
  }
  // A text-only block without text: the date rides in its second price.
  if (DrawItem* item = static_cast<DrawItem*>(cell->m_pAttached)) item->m_dPrice2 = date;
}

// Counterpart of SetCellDate. When the cell has no drawing record the result is false and date is
// left as the caller set it.
bool GetCellDate(const DoubleValue& cell, int* date) {
  const DrawItem* item = GetDrawItem(cell);
  if (!item) return false;
  *date = TruncToInt(item->m_dPrice2);
  return true;
}

int StatementBlock::GetDate(int i) const {
  const BYTE* record = GetRecord(i);
  int date = 0;
  if (record) memcpy(&date, record + kDateOffset, sizeof(date));
  return date;
}

// FindRecord and the first-to-last runs of FindRange depend on ascending dates. The bytes are
// sorted in a typed copy and written back; the stable sort keeps records of equal date in their
// file order.
void StatementBlock::Sort() {
  const int count = Count();
  if (count < 2) return;
  std::vector<FinanceStatement> records((size_t)count);
  memcpy(records.data(), m_pData, (size_t)count * kStatementSize);
  std::stable_sort(records.begin(), records.end(),
                   [](const FinanceStatement& a, const FinanceStatement& b) { return a.m_nDate < b.m_nDate; });
  memcpy(m_pData, records.data(), (size_t)count * kStatementSize);
}

// Binary search over the half-open range [from, to), clipped to the records present. The block
// must be sorted by date. With 20230331, 20230630 and 20230930, a search for 20230630 starts at
// index 1 and hits at once; a date between two reports gives -1, not the nearest record.
int StatementBlock::FindRecord(int date, int from, int to) const {
  int low = std::max(from, 0), high = std::min(to, Count()) - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int found = GetDate(middle);
    if (found == date) return middle;
    if (found < date) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

// Finds the inclusive index range of the records dated start to end. In a sorted block those
// records are adjacent, so callers may walk from first to last without testing dates again.
bool StatementBlock::FindRange(int start, int end, int* first, int* last) const {
  const int count = Count();
  if (count == 0) return false;
  // The pair -1, -1 asks for the latest record, which is the last one of a sorted block. It must
  // be tested before start == end, which would search for a report dated -1.
  if (start == -1 && end == -1) {
    *first = *last = count - 1;
    return true;
  }
  if (start == end) {
    int found = FindRecord(start, 0, count);
    *first = *last = found;
    return found >= 0;
  }
  *first = -1;
  *last = -1;
  for (int i = 0; i < count; i++) {
    int date = GetDate(i);
    if (date < start || date > end) continue;
    if (*first < 0) *first = i;
    *last = i;
  }
  return *first >= 0;
}

// Tells whether the block lacks usable records of code. The code is compared with the start of the
// first record, up to the width of its field; a null or empty code accepts whatever instrument is
// loaded. The first date is the earliest one after sorting, so one test covers the block.
bool StatementBlock::NeedsLoad(LPCSTR code) const {
  const BYTE* record = GetRecord(0);
  if (!record) return true;
  if (code && *code && strncmp((const char*)record, code, sizeof(FinanceStatement::m_code)) != 0) return true;
  return GetDate(0) < kFirstStatementDate;
}

// A name that does not fit with its terminator makes the key invalid rather than being cut,
// because two long names with the same beginning would otherwise match each other. Such a block is
// read again on each request.
void StatementCacheKey::Set(int start, int end, LPCSTR name) {
  size_t length = name ? strlen(name) : 0;
  m_bValid = length < (size_t)kNameSize;
  if (!m_bValid) return;
  m_nStart = start;
  m_nEnd = end;
  memcpy(m_szName, name ? name : "", length + 1);
}

bool StatementCacheKey::Matches(int start, int end, LPCSTR name) const {
  return m_bValid && m_nStart == start && m_nEnd == end && strcmp(m_szName, name ? name : "") == 0;
}

CString GetFinanceStatementPath(LPCSTR code) { return GetSystemPath(kFinanceFolderKind) + code + ".dat"; }

// Replaces the block's content by the records of one instrument's file, sorted by date, and
// returns 1. On failure it returns 0 and the block is left empty, so records of an earlier
// instrument are not mistaken for this one's.
int ReadFinanceStatements(LPCSTR code, StatementBlock* block) {
  constexpr char kModule[] = "QVTools";
  constexpr char kSource[] = ".\\FinanceStatmentFile";
  constexpr int kFileLine = 562, kMemoryLine = 567;
  if (!code || !block) return 0;
  // Codes 003xxx read the file of 600xxx.
  CString name(code);
  // Only the first and third characters change: 003012 becomes 600012.
  if (name.Left(3) == "003") {
    name.SetAt(0, '6');
    name.SetAt(2, '0');
  }
  block->Resize(0);
  CFile file;
  try {
    CFileException error;
    // Open reports a failure through its return value here, so an instrument without a file gives
    // 0 and no log entry.
    if (!file.Open(GetFinanceStatementPath(name), CFile::modeRead | CFile::shareDenyNone, &error)) return 0;
    ULONGLONG length = file.GetLength();
    // The file must hold whole records only; a remainder means that the record boundaries cannot
    // be relied on. The INT_MAX limit protects the cast to the int that Resize takes.
    if (length < 1 || length % kStatementSize != 0 || length > (ULONGLONG)INT_MAX) {
      file.Close();
      return 0;
    }
    block->Resize((int)length);
    // A failed allocation is turned into an exception so that it is logged and cleaned up by the
    // handler below.
    if (!block->m_pData) AfxThrowMemoryException();
    if (file.Read(block->m_pData, (UINT)length) != (UINT)length) {
      file.Close();
      block->Resize(0);
      return 0;
    }
    file.Close();
  } catch (CFileException* error) {
    LogFileException(kModule, kSource, kFileLine, error);
    // MFC exceptions are caught by pointer and must be released with Delete.
    error->Delete();
    block->Resize(0);
    return 0;
  } catch (CMemoryException* error) {
    LogFailure(kModule, kSource, kMemoryLine, "MemoryException");
    error->Delete();
    block->Resize(0);
    return 0;
  }
  block->Sort();
  return 1;
}

// Builds one averaged record per report date from the stocks of a block file and returns the
// number of records. The key describes what the block holds, so the two must be passed as a pair:
// a match returns the block's count without opening a file.
int LoadBlockStatements(LPCSTR blockName, int start, int end, StatementBlock* block, StatementCacheKey* key) {
  if (!block) return 0;
  if (key && key->Matches(start, end, blockName)) return block->Count();
  block->Resize(0);
  GlobalMemBuffer codes;
  int codeCount = blockName && *blockName ? ReadBlockCodes(codes, blockName) : 0;
  const CodeInfo* code = codeCount > 0 ? static_cast<const CodeInfo*>(GlobalLock(codes.GetHandle())) : nullptr;
  std::vector<FinanceStatement> merged;
  std::vector<int> counts;
  for (int c = 0; code && c < codeCount; c++) {
    // The extra zero byte ends the text even when the code fills its whole field.
    char text[sizeof(code[c].code) + 1] = {};
    memcpy(text, code[c].code, sizeof(code[c].code));
    StatementBlock one;
    if (ReadFinanceStatements(text, &one)) {
      int first = 0, last = -1;
      // With start and end both -1 each stock gives its own latest record. Stocks that have
      // reported up to different dates then yield several merged records, not one.
      if (one.FindRange(start, end, &first, &last)) {
        for (int i = first; i <= last; i++) {
          FinanceStatement record;
          memcpy(&record, one.GetRecord(i), sizeof(record));
          auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const FinanceStatement& r) { return r.m_nDate == record.m_nDate; });
          // The first record of a date is taken over whole, so the merged record keeps the code of
          // the stock that supplied it; later ones add only their items. counts runs parallel to
          // merged and must grow with it.
          if (same == merged.end()) {
            merged.push_back(record);
            counts.push_back(1);
            continue;
          }
          for (int k = 0; k < kStatementItems; k++) same->m_items[k] += record.m_items[k];
          counts[(size_t)(same - merged.begin())]++;
        }
      }
    }
    one.Resize(0);
  }
  if (code) GlobalUnlock(codes.GetHandle());
  // The records are packed: their items are reached by index, never bound
  // to a reference.
  for (size_t r = 0; r < merged.size(); r++)
    for (int k = 0; k < kStatementItems; k++) merged[r].m_items[k] /= (float)counts[r];
  // Each sum is divided by the records found for that date, not by the size of the block: items 2,
  // 4 and 6 give 12 / 3 = 4, and a stock without a report does not lower the average.
  if (!merged.empty()) {
    block->Append(reinterpret_cast<const BYTE*>(merged.data()), (int)(merged.size() * sizeof(FinanceStatement)));
    // Dates were merged in the order they first turned up, so the block has to be sorted before
    // FindRecord can search it.
    block->Sort();
  }
  // The key is set for an empty result too, so a block without statements is not read again for
  // the same request.
  if (key) key->Set(start, end, blockName);
  return block->Count();
}

// Without a code the data source's own stock is read; without a block the records go to
// m_statements. m_statementCache is not touched here: GetStatementSeries resets it before it
// calls.
int CQVDataSource::LoadStatements(LPCSTR code, StatementBlock* block) {
  char own[sizeof(m_pStock->m_code.code) + 1] = {};
  if (!code || !*code) {
    memcpy(own, m_pStock->m_code.code, sizeof(m_pStock->m_code.code));
    code = own;
  }
  return ReadFinanceStatements(code, block ? block : &m_statements);
}

namespace {

// The item of every record of [start, end], or of the records whose report
// dates the reference's cells carry, into resultCtx.
void FillStatementSeries(const StatementBlock& block, int index, int start, int end, CalcContext* reference, int year,
                         CalcContext* resultCtx) {
  // A reference with cells takes precedence, and start and end are then ignored. The result has
  // the reference's length, so its cells line up one to one.
  if (reference && reference->series && reference->length > 0) {
    DoubleValue* out = StartResultSeries(resultCtx, reference->length);
    for (int i = 0; out && i < reference->length; i++) {
      int date = 0;
      if (!GetCellDate(reference->series[i], &date)) continue;
      // The year is an offset in whole years: a cell dated 20231231 with year -1 looks for
      // 20231231 - 10000 = 20221231. Only an exact date matches; otherwise the cell stays as
      // StartResultSeries made it.
      int found = block.FindRecord(year * kYearFactor + date, 0, block.Count());
      if (found < 0) continue;
      out[i].m_dValue = GetStatementItem(block.GetRecord(found), index);
      SetCellDate(&out[i], block.GetDate(found));
    }
    return;
  }
  int first = 0, last = -1;
  // When no record falls in the range, resultCtx is left without a new series.
  if (!block.FindRange(start, end, &first, &last)) return;
  DoubleValue* out = StartResultSeries(resultCtx, last - first + 1);
  for (int k = 0; out && k <= last - first; k++) {
    out[k].m_dValue = GetStatementItem(block.GetRecord(first + k), index);
    SetCellDate(&out[k], block.GetDate(first + k));
  }
}

// The first and last dates the reference's cells carry, year added.
bool ReferenceDates(CalcContext* reference, int year, int* first, int* last) {
  // Only the two end cells are read, so the range spans the whole reference only if its dates
  // ascend. An end cell without a date gives 0, without the year added. On false the caller's
  // first and last stay unchanged.
  if (!reference || !reference->series || reference->length <= 0) return false;
  int date = 0;
  *first = GetCellDate(reference->series[0], &date) ? year * kYearFactor + date : 0;
  *last = GetCellDate(reference->series[reference->length - 1], &date) ? year * kYearFactor + date : 0;
  return true;
}

// The index of a statement item; -1, logged with the caller's line, when
// the name is not known.
int KnownItemIndex(LPCSTR item, int line) {
  int index = GetStatementItemIndex(item);
  // Registered indexes were stored unchecked, so the range is enforced here. The upper bound is
  // inclusive because the report date is a valid item.
  if (index >= kFirstStatementItem && index <= kStatementDateItem) return index;
  CString text(item ? item : "");
  text += ":Cann't know ID!";
  LogFailure("FormulaBase", ".\\QVDataSource", line, text);
  return -1;
}

}  // namespace

DoubleValue* CQVDataSource::GetBlockStatementSeries(DoubleValue* out, LPCSTR item, LPCSTR blockName, int start, int end,
                                                    CalcContext* reference, int year, CalcContext* resultCtx,
                                                    int* /*status*/, int /*option*/) {
  constexpr int kUnknownItemLine = 1054;
  // The marker is set before the first early return: out then says that the result is a series,
  // and the cells themselves are in resultCtx.
  SetResult(out, kSeriesMarker);
  if (!resultCtx) return out;
  int index = KnownItemIndex(item, kUnknownItemLine);
  if (index < 0) return out;
  int first = start, last = end;
  // The reference's dates decide which records are averaged. Because m_statements is kept with its
  // key, asking for a second item of the same block and range reuses the averages.
  if (ReferenceDates(reference, year, &first, &last)) {
    if (LoadBlockStatements(blockName, first, last, &m_statements, &m_statementCache) <= 0) return out;
  } else if (LoadBlockStatements(blockName, start, end, &m_statements, &m_statementCache) <= 0) {
    return out;
  }
  FillStatementSeries(m_statements, index, start, end, reference, year, resultCtx);
  return out;
}

DoubleValue* CQVDataSource::GetStatementSeries(DoubleValue* out, LPCSTR item, int start, int end,
                                               CalcContext* reference, int year, LPCSTR code, CalcContext* resultCtx,
                                               int* /*status*/) {
  constexpr int kUnknownItemLine = 943;
  SetResult(out, kSeriesMarker);
  if (!resultCtx) return out;
  int index = KnownItemIndex(item, kUnknownItemLine);
  if (index < 0) return out;
  char own[sizeof(m_pStock->m_code.code) + 1] = {};
  if (!code || !*code) {
    memcpy(own, m_pStock->m_code.code, sizeof(m_pStock->m_code.code));
    code = own;
  }
  // The block now holds one instrument's records: the next block load reloads.
  m_statementCache.Reset();
  // The instrument's whole file is loaded and the range is applied only when the cells are filled,
  // so another item or range of the loaded code needs no new read.
  if (m_statements.NeedsLoad(code) && !LoadStatements(code, nullptr)) return out;
  FillStatementSeries(m_statements, index, start, end, reference, year, resultCtx);
  return out;
}
