#pragma once
// Data routines of the formula library's tools over what the engine and the
// helper library already hold: the date searches of one stock's finance
// statements (StatementBlock of the engine), the finance field ids and
// values, the value of the current finance record, the reading of a block
// file into instrument lists or a membership test, a statement table with
// the key of its load, and the clearing of an information index list. Malformed input
// gives -1, 0, null or the invalid value, never an error. No locks: each
// caller works on data its thread owns.
#include <afx.h>
#include <afxcoll.h>

#include <vector>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/FormulaValue.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/CodeInfo.h"

// The record index of a report date in [first, end) of the statements (a
// negative first is 0, a negative end the count): with `nearest` a binary
// search that also takes the first record after the date when the one
// before it is earlier (or the last record examined); else with `sorted`
// an exact binary search; else the first record of that date; -1 when none.
int FindStatementByDate(const StatementBlock& statements, int date, int first, int end, bool nearest, bool sorted);
// The records [first, last) of the dates from .. to: all of them when from
// and to differ without bounds; the last record for -1, -1; the one record
// of a date for from = to.
void GetStatementDateRange(const StatementBlock& statements, int from, int to, int& first, int& last);

// What a finance statement table was loaded for: a kind, a parameter, a
// value these routines only clear, and a name of at most 31 bytes,
// zero-padded.
struct FinanceTableKey {
  static constexpr int kNameSize = 32;
  int32_t kind = 0;
  int32_t parameter = 0;
  uint8_t cleared[8] = {};
  char name[kNameSize] = {};
};
static_assert(sizeof(FinanceTableKey) == 48, "a finance table key is 48 bytes");

// One stock's finance statements with the key of their load; the table
// owns both (the key comes from the host allocation hook when there is
// one, as the statements do).
class FinanceStatementTable {
 public:
  FinanceStatementTable() = default;
  FinanceStatementTable(const FinanceStatementTable&) = delete;
  FinanceStatementTable& operator=(const FinanceStatementTable&) = delete;
  ~FinanceStatementTable();
  StatementBlock& Statements() { return m_statements; }
  const StatementBlock& Statements() const { return m_statements; }
  // Whether at least one whole record is loaded; the number of whole
  // records; record i, null outside them (a tail shorter than a record is
  // never handed out).
  bool HasData() const { return m_statements.Count() > 0; }
  int GetCount() const { return m_statements.Count(); }
  const BYTE* GetRecord(int i) const { return m_statements.GetRecord(i); }
  // Whether the table cannot serve code: nothing loaded, a first record of
  // another instrument (an empty code matches any), or a first report date
  // before 19710101.
  bool IsUnusable(const char* code) const { return m_statements.NeedsLoad(code); }
  // Stores kind, parameter and the name (cut to 31 bytes), making the key
  // when there is none.
  void SetKey(int kind, int parameter, const char* name);
  // Whether a key exists with this parameter and this name (a name longer
  // than a key holds never matches: its load is not taken as cached).
  bool IsKey(int parameter, const char* name) const;
  const FinanceTableKey* Key() const { return m_key; }

 private:
  StatementBlock m_statements;
  FinanceTableKey* m_key = nullptr;
  bool m_keyFromHost = false;  // made by the host allocation hook
};

// A finance field id and its 8-byte entry (the id in the first 32 bits).
struct FinanceFieldEntry {
  int32_t id = 0;
  int32_t reserved = 0;
};
static_assert(sizeof(FinanceFieldEntry) == 8, "a finance field entry is 8 bytes");
// The id of a field name (trimmed): a name the engine knows, else a number
// 0 to 999 as 50000 + number; -1 otherwise.
int GetFinanceFieldId(const char* name, FinanceFieldEntry* entry);
// Statement value id - 50000 (ids 50000 to 50117) or the report date
// (50118) of a statement record; the invalid value otherwise.
DoubleValue GetFinanceFieldValue(const BYTE* record, int id);
// The current finance record: a 32-bit head, then 39 floats; index -1 to
// 37 gives value index + 1, any other the invalid value.
DoubleValue GetCurrentFinanceValue(const void* record, int index);

// A block's file (Block folder, name + ".blk"; an older layout is
// converted on disk first, keeping codes the index does not know). List
// mode (`test` 0): every instrument the index knows goes to `stocks`, its
// name to `names` and its code to `codes`; a record it does not know adds
// its code to `codes` alone (and counts only then); the count. Test mode:
// 1 when a record equals `code`, else 0. A missing, empty or unknown file
// gives 0.
int ReadBlockFile(std::vector<StockUserInfo*>* stocks, const char* name, int test, const CodeInfo* code,
                  CStringArray* names, CStringArray* codes);

// The information index list of a holder (kind 2 of the typed objects):
// ClearInfoIndexList of the helper library deletes its records and empties
// it, as the holder's own end does.
using ::ClearInfoIndexList;
