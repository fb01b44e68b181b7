/*
 * Answers questions over loaded finance statements and block files without changing the statements
 * it searches. GetStatementDateRange turns two dates into a record range through
 * FindStatementByDate, while the value readers map a missing or unknown item to the default
 * DoubleValue. The table's key is created on the first SetKey, reused by later ones and freed by
 * the destructor through the allocator that made it. ReadBlockFile goes from file name to code
 * records to instruments.
 */
#include "formulary/analysis/FormularyData.h"

#include <string.h>

#include <new>

#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

constexpr int kCurrentFinanceValues = 39;
constexpr int kCurrentFinanceHead = 4;

DoubleValue Invalid() { return DoubleValue(); }

DoubleValue Value(double value) {
  DoubleValue out;
  out.m_dValue = value;
  return out;
}

}  // namespace

int FindStatementByDate(const StatementBlock& statements, int date, int first, int end, bool nearest, bool sorted) {
  const int count = statements.Count();
  if (count == 0) return -1;
  if (first < 0) first = 0;
  if (end < 0 || end > count) end = count;
  // With dates 20200331, 20200630, 20200930 and date 20200701, the first probe is 1 and lies
  // before the date; the second is 2, whose predecessor is earlier, so 2 is returned.
  if (nearest) {
    int low = first, high = end - 1, mid = -1;
    while (low <= high) {
      mid = (low + high) / 2;
      const int found = statements.GetDate(mid);
      if (found == date) return mid;
      if (found > date) {
        // the first record after the date
        if (mid > first + 1 && date > statements.GetDate(mid - 1)) return mid;
        high = mid - 1;
      } else {
        low = mid + 1;
      }
    }
    // A date later than every record ends on the last one, end - 1; an empty range leaves -1.
    return mid;
  }
  if (sorted) return statements.FindRecord(date, first, end);
  for (int i = first; i < end; ++i)
    if (statements.GetDate(i) == date) return i;
  return -1;
}

void GetStatementDateRange(const StatementBlock& statements, int from, int to, int& first, int& last) {
  const int count = statements.Count();
  first = 0;
  last = count;
  if (from != to) {
    if (from > 0) first = FindStatementByDate(statements, from, -1, -1, true, true);
    if (from < to) last = FindStatementByDate(statements, to, first, -1, true, true);
  } else if (from == -1) {
    // When the date has no record, or no statements are loaded for -1, first becomes -1 and last
    // 0, so callers must check first before using it as an index.
    first = count - 1;
  } else if (from > 0) {
    first = FindStatementByDate(statements, from, -1, -1, false, true);
    last = first + 1;
  }
}

FinanceStatementTable::~FinanceStatementTable() {
  m_statements.Resize(0);
  if (!m_key) return;
  if (!m_keyFromHost) delete m_key;
  else if (HostFree) HostFree(m_key, kHostBytes);
}

void FinanceStatementTable::SetKey(int kind, int parameter, const char* name) {
  if (!m_key) {
    if (HostAlloc) {
      void* bytes = HostAlloc(sizeof(FinanceTableKey), kHostBytes);
      m_key = bytes ? new (bytes) FinanceTableKey : nullptr;
      // Remembered because host memory must go back through HostFree and never through delete.
      m_keyFromHost = m_key != nullptr;
    } else {
      m_key = new FinanceTableKey;
    }
    if (!m_key) return;
  }
  m_key->kind = kind;
  m_key->parameter = parameter;
  // Clearing the whole field removes the tail of a longer earlier name and keeps a final zero
  // after strncpy's 31 bytes.
  memset(m_key->name, 0, sizeof m_key->name);
  if (name) strncpy(m_key->name, name, sizeof m_key->name - 1);
}

bool FinanceStatementTable::IsKey(int parameter, const char* name) const {
  // The kind takes no part in the match.
  if (!m_key || m_key->parameter != parameter) return false;
  const char* wanted = name ? name : "";
  return strlen(wanted) < sizeof m_key->name && strcmp(m_key->name, wanted) == 0;
}

int GetFinanceFieldId(const char* name, FinanceFieldEntry* entry) {
  // the engine's field names first, then the numbers 0 to 999
  const int id = GetStatementItemIndex(name);
  if (entry) {
    *entry = FinanceFieldEntry();
    // The entry is written for an unknown name too, with id -1.
    entry->id = id;
  }
  return id;
}

DoubleValue GetFinanceFieldValue(const BYTE* record, int id) {
  if (!record) return Invalid();
  const double value = GetStatementItem(record, id);
  return value == kNotAvailable ? Invalid() : Value(value);
}

DoubleValue GetCurrentFinanceValue(const void* record, int index) {
  if (!record || index < -1 || index > kCurrentFinanceValues - 2) return Invalid();
  float value;
  // Index -1 reads the float at byte 4 and index 37 the one at byte 156; memcpy avoids any
  // alignment demand on the record.
  memcpy(&value, static_cast<const BYTE*>(record) + kCurrentFinanceHead + sizeof(float) * size_t(index + 1),
         sizeof value);
  return Value(value);
}

int ReadBlockFile(std::vector<StockUserInfo*>* stocks, const char* name, int test, const CodeInfo* code,
                  CStringArray* names, CStringArray* codes) {
  CString trimmed = name ? name : "";
  trimmed.Trim();
  if (trimmed.IsEmpty()) return 0;
  // converts a file of the older layout on disk first
  if (ReadBlockStocks(nullptr, trimmed) <= 0) return 0;
  GlobalMemBuffer buffer;
  const int count = ReadBlockCodes(buffer, trimmed);
  if (count <= 0) return 0;
  const auto* records = static_cast<const CodeInfo*>(GlobalLock(buffer.GetHandle()));
  int result = 0;
  for (int i = 0; records && i < count; ++i) {
    const CodeInfo& record = records[i];
    if (test) {
      if (code && memcmp(&record, code, sizeof record) == 0) {
        result = 1;
        // Leaves the loop instead of returning, so that the buffer is still unlocked below.
        break;
      }
      continue;
    }
    StockUserInfo* stock = GetStockByCodeInfo(&record, 0);
    if (stock) {
      if (stocks) stocks->push_back(stock);
      if (names) names->Add(stock->GetName());
      if (codes) codes->Add(stock->GetCode());
      ++result;
    } else if (codes) {
      codes->Add(FixedText(record.code, sizeof record.code));
      ++result;
    }
  }
  if (records) GlobalUnlock(buffer.GetHandle());
  return result;
}
