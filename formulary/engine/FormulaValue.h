#pragma once
// The formula number and the calculation context that one evaluation carries.
//
// A formula number (DoubleValue) is a double with an optional attached block
// (a drawing record made by the host). A series is a plain array of them, one
// per bar. Two doubles are markers, compared by exact equality: kNoValue (a
// bar or scalar without value) and kSeriesMarker (the result is the series the
// context holds, not a number). Memory of series and attached blocks crosses
// between the formula library and its host only through the two host hooks,
// HostAlloc and HostFree; without hooks nothing is allocated through them.
//
// CalcContext belongs to its caller; a handler may replace its result series
// (SetResultSeries keeps the array when the length is unchanged) and a
// borrowed series (CALC_BORROWED_SERIES) is never freed by the context. A
// caller may offer the context an array of its own (OfferSeries): a result
// series of exactly that length is then made in it (CALC_OFFERED_SERIES),
// so the result needs no copy; the context never frees an offered array.
#include <afx.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "platform/largeblocks.h"

class CQVDataSource;
class CExpression;
class nodElement;

constexpr double kNoValue = 2147483647.0;
constexpr double kSeriesMarker = 1610612735.0;
constexpr double kNotAvailable = -2147483648.0;

struct DoubleValue {
  double m_dValue = kNoValue;
  void* m_pAttached = nullptr;
};

// The engine's own arrays of plain doubles, one a bar (a spread's cells, a
// copy of a price's cells), on the memory for large blocks (largeblocks.h).
struct FreeLargeBlock {
  void operator()(double* block) const { free(block); }
};
using PlainCells = std::unique_ptr<double[], FreeLargeBlock>;
// count doubles, not set.
inline PlainCells NewPlainCells(size_t count) {
  void* block = platform::AllocateLargeBlock(count * sizeof(double));
  if (!block && count) throw std::bad_alloc();
  return PlainCells(static_cast<double*>(block));
}

// Kinds of the host hooks.
enum HostBlockKind {
  kHostBytes = 0,
  kHostRecord256 = 1,
  kHostRecord28 = 2,
  kHostDrawItem = 3,
  kHostSeries = 4,
  kHostText = 5,
  kHostTextCopy = 6,
};

// HostAlloc(source, kind): source is a count or the address of what is copied,
// by kind. HostFree(block, kind) destroys what the same kind made.
using HostAllocHook = void* (*)(INT_PTR source, int kind);
using HostFreeHook = void* (*)(void* block, int kind);
extern HostAllocHook HostAlloc;
extern HostFreeHook HostFree;
void SetHostHooks(HostAllocHook alloc, HostFreeHook release);

// The hooks of a host that keeps the blocks on its own heap: bytes zeroed
// (kind 0), copies of drawing records (3), series of no-value cells whose
// count stands in front of the cells, so that freeing one frees the drawing
// records of its cells (4), and texts, empty or copied (5, 6). Kinds 1 and 2
// are not made (null) and freeing them does nothing.
void* HeapHostAlloc(INT_PTR source, int kind);
void* HeapHostFree(void* block, int kind);

// Gives the attached block back to HostFree (kind 3) and clears the pointer.
void* FreeHostBuffer(DoubleValue* value);

// The number callback of the engine's table of host callbacks: the table
// starts with the engine's own, which answers 0.0 whatever it is given; a
// host may put its own in its place, and null puts the engine's back.
using HostNumericCallback = double (*)(void* argument);
double DefaultNumericCallback(void* argument);
void SetHostNumericCallback(HostNumericCallback callback);
HostNumericCallback GetHostNumericCallback();

// The argument record a host hands a function it calls itself: a bar index
// or an address, a number and the record's kind. The number's attached
// block is freed with the record.
struct CalcArgument {
  // The kind of a formula column's argument: the first member is the bar
  // the column is evaluated at.
  static constexpr int kColumnBar = 4;
  explicit CalcArgument(int kind = 0) : m_nKind(kind) {}
  ~CalcArgument() { FreeHostBuffer(&m_value); }
  CalcArgument(const CalcArgument&) = delete;
  CalcArgument& operator=(const CalcArgument&) = delete;

  void SetKind(int kind) { m_nKind = kind; }
  int GetKind() const { return m_nKind; }

  INT_PTR m_nFirst = 0;
  DoubleValue m_value;
  int m_nKind;
};

enum CalcFlags : DWORD {
  CALC_REPORT_ERRORS = 0x1,
  CALC_CHECK_PASS = 0x2,
  CALC_SINGLE_BAR = 0x4,
  CALC_DRAWING = 0x100,
  CALC_BORROWED_SERIES = 0x10000,
  CALC_OFFERED_SERIES = 0x20000,
  // Set by a function whose result cells are all numbers or no value, so
  // its caller need not look for others; any new series clears it.
  CALC_NUMBERS_ONLY = 0x40000,
};

struct CalcContext {
  int index = 0;
  DoubleValue scratch{0.0, nullptr};
  DWORD flags = 0;
  DoubleValue* series = nullptr;
  int length = 0;
  CQVDataSource* dataSource = nullptr;
  void* host = nullptr;
  // The caller's array for a result series of offeredLength cells; a
  // sub-context gets no offer.
  DoubleValue* offered = nullptr;
  int offeredLength = 0;

  CalcContext() = default;
  ~CalcContext();
  CalcContext(const CalcContext&) = delete;
  CalcContext& operator=(const CalcContext&) = delete;

  void Init(DWORD initialFlags);
  // A sub-context: everything zero, the data source and host pointer of parent.
  void InitFrom(const CalcContext* parent);
  void FreeSeries();
  // count <= 0 frees the series; otherwise an array of count cells (kept when
  // the length is unchanged) whose doubles are all set to fill.
  void SetResultSeries(int count, DoubleValue fill);
  // The result series of count cells for a function that then writes every
  // one of them through PutCell: as SetResultSeries, but the cells are not
  // filled first (a kept or offered array still holds the earlier result,
  // a new one comes from HostAlloc without attachments). Without a kept or
  // offered array, the series a donor context owns is taken over when it
  // has count cells (the donor is left without series), so a function may
  // write its result over an argument it reads cell by cell. Null when no
  // array could be had.
  DoubleValue* TakeResultSeries(int count, CalcContext* donor = nullptr);
  // Lends a series owned elsewhere.
  void BorrowSeries(DoubleValue* values, int count);
  // Offers the caller's array of count cells for the result series (see
  // above); its cells are cleared (no value, no attachment) when it is taken.
  void OfferSeries(DoubleValue* values, int count);
  // Whether the series is in the offered array.
  bool HoldsOffered() const { return series && (flags & CALC_OFFERED_SERIES); }
  // Hands the series the context owns to the caller, who frees it through
  // HostFree (kind 4); null (and the context unchanged) for a borrowed or
  // offered series.
  DoubleValue* ReleaseSeries();
  bool HasSeries() const { return series != nullptr; }
  // Whether errors of an evaluation in this context are recorded: no context,
  // or one with CALC_REPORT_ERRORS.
  static bool ReportsErrors(const CalcContext* ctx) { return !ctx || (ctx->flags & CALC_REPORT_ERRORS); }
};

// The argument list of a call: the argument nodes in source order.
class FunctionArgs {
 public:
  FunctionArgs() = default;
  ~FunctionArgs();
  FunctionArgs(const FunctionArgs&) = delete;
  FunctionArgs& operator=(const FunctionArgs&) = delete;

  int Count() const;
  nodElement* Item(int index) const;
  void Append(nodElement* node);
  void InsertAt(int index, nodElement* node);
  // Forgets the nodes (they belong to the tree they were taken from).
  void RemoveAll();

 private:
  CArray<nodElement*, nodElement*>* m_pItems = nullptr;
};

// The index of the first cell that has a value; count when none has; 0 for a
// null series or a count of 0.
int FirstValidIndex(const DoubleValue* series, int count);

// The data source of an evaluation: the context's, else the formula's own,
// else the engine's default one.
CQVDataSource* GetDataSource(const CalcContext* ctx, CExpression* formula);

// Writes value into a cell of a series from TakeResultSeries, dropping what
// the cell had attached.
inline void PutCell(DoubleValue* cell, double value) {
  if (cell->m_pAttached) FreeHostBuffer(cell);
  cell->m_dValue = value;
}

// Calls release(block) with the attached block of each of count cells that
// carries one, in order. Most cells carry none: for a host freeing a series,
// they are looked at eight at a time.
template <typename Release>
void ForEachAttached(const DoubleValue* cells, size_t count, Release release) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const DoubleValue* at = cells + i;
    if (!at[0].m_pAttached && !at[1].m_pAttached && !at[2].m_pAttached && !at[3].m_pAttached && !at[4].m_pAttached &&
        !at[5].m_pAttached && !at[6].m_pAttached && !at[7].m_pAttached)
      continue;
    for (int k = 0; k < 8; k++)
      if (at[k].m_pAttached) release(at[k].m_pAttached);
  }
  for (; i < count; i++)
    if (cells[i].m_pAttached) release(cells[i].m_pAttached);
}

// Copies the double and gives dst its own copy of src's attached block.
void CopyDoubleValue(DoubleValue* dst, const DoubleValue* src);
// Replaces dst's attachment by a copy of block (made by HostAlloc, kind 3).
void AttachCopy(DoubleValue* dst, void* block);

// Small operations on formula numbers; every result has no attachment.
inline bool IsTrue(const DoubleValue* value) { return value->m_dValue != 0; }
inline bool IsBelow(const DoubleValue* value, int n) { return value->m_dValue < n; }
inline bool IsAtMost(const DoubleValue* value, int n) { return value->m_dValue <= n; }
inline bool IsZero(const DoubleValue& value) { return value.m_dValue == 0; }
inline void MultiplyValue(DoubleValue* out, const DoubleValue* value, int n) { *out = {value->m_dValue * n, nullptr}; }
inline void ScaleValue(DoubleValue* out, int n, const double* x) { *out = {n * *x, nullptr}; }
inline void DivideValue(DoubleValue* out, const DoubleValue* value, int n) { *out = {value->m_dValue / n, nullptr}; }
inline DoubleValue operator+(const DoubleValue& a, const DoubleValue& b) { return {a.m_dValue + b.m_dValue, nullptr}; }
inline DoubleValue operator-(const DoubleValue& a, const DoubleValue& b) { return {a.m_dValue - b.m_dValue, nullptr}; }
inline DoubleValue operator*(const DoubleValue& a, const DoubleValue& b) { return {a.m_dValue * b.m_dValue, nullptr}; }
inline DoubleValue operator/(const DoubleValue& a, const DoubleValue& b) { return {a.m_dValue / b.m_dValue, nullptr}; }
inline bool operator==(const DoubleValue& a, const DoubleValue& b) { return a.m_dValue == b.m_dValue; }
inline bool operator<(const DoubleValue& a, const DoubleValue& b) { return a.m_dValue < b.m_dValue; }
inline bool operator>(const DoubleValue& a, const DoubleValue& b) { return a.m_dValue > b.m_dValue; }
inline bool operator<=(const DoubleValue& a, const DoubleValue& b) { return a.m_dValue <= b.m_dValue; }
// Sets the double of count cells to value's (the cells keep their blocks),
// then frees value's block.
void FillValues(DoubleValue* cells, int count, DoubleValue value);
CQVDataSource* GetFormulaDataSource(CExpression* formula);

// The calendar time of a market date number (YYYYMMDD, MMDDhhmm of the
// current year, or years since 1990 followed by MMDDhhmm), or -1 when it
// names no valid time.
long long DateNumberToTime(int date);
// The calendar time of a local date and time (seconds 0).
long long LocalCalendarTime(int year, int month, int day, int hour, int minute);

// Checks of the reader of foreign formula files: a parameter block (an int
// count and seven floats) gives 32 when a float is not 0 and below 0.0000001,
// else 1 when the non-zero floats do not match the count, else 0.
int IsParamBlockMismatch(const void* block);
bool IsKindNine(const void* record);
