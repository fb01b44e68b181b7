/*
 * Manages the memory behind formula numbers and the result series of a calculation. Series and
 * attached drawing records are made and freed through two replaceable hooks, for which a
 * heap-based pair is supplied here. A context's series may be owned, borrowed or placed in an
 * array offered by the caller, and its flags record which, so that only an owned one is freed. The
 * remaining functions keep argument lists, copy and fill cells, choose a data source and check raw
 * parameter records.
 */
#include "formulary/engine/FormulaValue.h"

#include <atomic>
#include <cstring>

#include "formulary/engine/DrawItem.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"

HostAllocHook HostAlloc = nullptr;
HostFreeHook HostFree = nullptr;

// Set both hooks together, while no block made by an earlier pair is still in use: blocks are
// released through whichever HostFree is current at that time.
void SetHostHooks(HostAllocHook alloc, HostFreeHook release) {
  HostAlloc = alloc;
  HostFree = release;
}

namespace {
// The count in front of a series' cells.
constexpr size_t kSeriesHead = 16;
}  // namespace

void* HeapHostAlloc(INT_PTR source, int kind) {
  switch (kind) {
    case kHostBytes:
      return source > 0 ? calloc(static_cast<size_t>(source), 1) : nullptr;
    case kHostDrawItem: {
      DrawItem* item = new DrawItem();
      item->CopyFrom(reinterpret_cast<const DrawItem*>(source));
      return item;
    }
    case kHostSeries: {
      if (source <= 0) return nullptr;
      // The pointer handed out is 16 bytes past the start of the allocation, and the count sits in
      // front of it. Such a series can therefore be released only through HeapHostFree, never by a
      // plain free of the cell pointer.
      auto* head = static_cast<size_t*>(
          platform::AllocateLargeBlock(kSeriesHead + static_cast<size_t>(source) * sizeof(DoubleValue)));
      if (!head) return nullptr;
      *head = static_cast<size_t>(source);
      auto* cells = reinterpret_cast<DoubleValue*>(reinterpret_cast<char*>(head) + kSeriesHead);
      // The memory is raw, so the attachments must be set to null here; freeing the series would
      // otherwise release garbage pointers.
      for (INT_PTR i = 0; i < source; i++) cells[i] = DoubleValue{kNoValue, nullptr};
      return cells;
    }
    case kHostText:
      return new CString;
    case kHostTextCopy:
      return new CString(*reinterpret_cast<const CString*>(source));
    default:
      return nullptr;
  }
}

void* HeapHostFree(void* block, int kind) {
  if (!block) return nullptr;
  switch (kind) {
    case kHostBytes:
      free(block);
      break;
    case kHostDrawItem: {
      DrawItem* item = static_cast<DrawItem*>(block);
      item->ClearText();
      item->ClearValues();
      delete item;
      break;
    }
    case kHostSeries: {
      // Steps back to the count stored by HeapHostAlloc, frees the drawing records of the cells,
      // and only then the memory that holds their pointers.
      char* head = static_cast<char*>(block) - kSeriesHead;
      const size_t count = *reinterpret_cast<size_t*>(head);
      auto* cells = static_cast<DoubleValue*>(block);
      ForEachAttached(cells, count, [](void* item) { HeapHostFree(item, kHostDrawItem); });
      free(head);
      break;
    }
    case kHostText:
    case kHostTextCopy:
      delete static_cast<CString*>(block);
      break;
    default:
      break;
  }
  return nullptr;
}

double DefaultNumericCallback(void*) { return 0.0; }

namespace {
// Atomic, so one thread may replace the callback while another fetches it. Null is swapped for the
// default on storing, which lets callers use the result without a test.
std::atomic<HostNumericCallback> numericCallback{&DefaultNumericCallback};
}  // namespace

void SetHostNumericCallback(HostNumericCallback callback) {
  numericCallback.store(callback ? callback : &DefaultNumericCallback);
}

HostNumericCallback GetHostNumericCallback() { return numericCallback.load(); }

// Detaches the block before it is freed, so the cell does not keep a dead pointer and a second
// call does nothing. Without a free hook the block itself is returned to the caller.
void* FreeHostBuffer(DoubleValue* value) {
  if (!value || !value->m_pAttached) return nullptr;
  void* block = value->m_pAttached;
  value->m_pAttached = nullptr;
  if (!HostFree) return block;
  return HostFree(block, kHostDrawItem);
}

CalcContext::~CalcContext() {
  FreeSeries();
  FreeHostBuffer(&scratch);
}

// Overwrites the pointers without freeing what they held. Use it on a new context, or after
// FreeSeries and once scratch has no attachment.
void CalcContext::Init(DWORD initialFlags) {
  index = 0;
  scratch = DoubleValue{0.0, nullptr};
  flags = initialFlags;
  series = nullptr;
  length = 0;
  dataSource = nullptr;
  host = nullptr;
  offered = nullptr;
  offeredLength = 0;
}

void CalcContext::InitFrom(const CalcContext* parent) {
  // Flags start at 0, so errors in a sub-context are not reported unless the caller sets
  // CALC_REPORT_ERRORS afterwards.
  Init(0);
  if (parent) {
    dataSource = parent->dataSource;
    host = parent->host;
  }
}

void CalcContext::FreeSeries() {
  // Borrowed and offered arrays belong to someone else and are merely forgotten. The offer itself
  // stays in place, so the next result of that length can use the array again.
  if (series && !(flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES)) && HostFree) HostFree(series, kHostSeries);
  // The next series is the context's own unless it is lent or offered again.
  flags &= ~(CALC_BORROWED_SERIES | CALC_OFFERED_SERIES | CALC_NUMBERS_ONLY);
  series = nullptr;
  length = 0;
}

// Sets the doubles to fill and consumes fill: its attachment is freed on each path and is not
// copied into the cells. An array kept because the length is unchanged retains the attachments of
// its cells.
void CalcContext::SetResultSeries(int count, DoubleValue fill) {
  flags &= ~CALC_NUMBERS_ONLY;
  if (count <= 0) {
    FreeSeries();
  } else {
    // A borrowed series is never written: the context takes an array of its
    // own, which it then owns, or the offered one.
    if (count != length || !series || (flags & CALC_BORROWED_SERIES)) {
      FreeSeries();
      if (offered && count == offeredLength) {
        // The offered cells start as a new array's would: without the
        // drawings of an earlier result.
        series = offered;
        length = count;
        flags |= CALC_OFFERED_SERIES;
        for (int i = 0; i < count; i++) {
          if (series[i].m_pAttached) FreeHostBuffer(&series[i]);
          series[i].m_dValue = fill.m_dValue;
        }
        FreeHostBuffer(&fill);
        return;
      }
      // If no array can be had, series stays null and length 0, so the two still agree.
      if (HostAlloc) series = static_cast<DoubleValue*>(HostAlloc(count, kHostSeries));
      length = series ? count : 0;
    }
    if (series)
      for (int i = 0; i < count; i++) series[i].m_dValue = fill.m_dValue;
  }
  FreeHostBuffer(&fill);
}

// Tries the sources in order: the array already held, the offered one, the donor's, then a new
// one. For 250 cells a donor owning 250 hands its array over, while one with 200 is left alone and
// HostAlloc is asked.
DoubleValue* CalcContext::TakeResultSeries(int count, CalcContext* donor) {
  flags &= ~CALC_NUMBERS_ONLY;
  if (count <= 0) {
    FreeSeries();
    return nullptr;
  }
  if (count == length && series && !(flags & CALC_BORROWED_SERIES)) return series;
  FreeSeries();
  if (offered && count == offeredLength) {
    series = offered;
    length = count;
    flags |= CALC_OFFERED_SERIES;
    return series;
  }
  // ReleaseSeries gives null for a donor that only borrows or was offered its array, and the code
  // then falls through to a new allocation.
  if (donor && donor != this && donor->length == count && (series = donor->ReleaseSeries()) != nullptr) {
    length = count;
    return series;
  }
  if (HostAlloc) series = static_cast<DoubleValue*>(HostAlloc(count, kHostSeries));
  length = series ? count : 0;
  return series;
}

void CalcContext::BorrowSeries(DoubleValue* values, int count) {
  // This must come before the flag is set: FreeSeries would otherwise take the old, owned series
  // for a borrowed one and not free it. For the same reason values must not be the context's own
  // series.
  FreeSeries();
  flags |= CALC_BORROWED_SERIES;
  series = values;
  length = values ? count : 0;
}

// Only records the offer; a series already held is not moved. The caller's array must outlive its
// use by the context.
void CalcContext::OfferSeries(DoubleValue* values, int count) {
  offered = count > 0 ? values : nullptr;
  offeredLength = offered ? count : 0;
}

DoubleValue* CalcContext::ReleaseSeries() {
  if (!series || (flags & (CALC_BORROWED_SERIES | CALC_OFFERED_SERIES))) return nullptr;
  DoubleValue* owned = series;
  series = nullptr;
  length = 0;
  return owned;
}

// Frees the array only; the nodes belong to the expression tree.
FunctionArgs::~FunctionArgs() { delete m_pItems; }

int FunctionArgs::Count() const { return m_pItems ? (int)m_pItems->GetSize() : 0; }

nodElement* FunctionArgs::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_pItems->GetAt(index);
}

void FunctionArgs::Append(nodElement* node) {
  // Null nodes are dropped, so Count does not include them.
  if (!node) return;
  if (!m_pItems) m_pItems = new CArray<nodElement*, nodElement*>;
  m_pItems->Add(node);
}

void FunctionArgs::InsertAt(int index, nodElement* node) {
  if (!node) return;
  if (!m_pItems) m_pItems = new CArray<nodElement*, nodElement*>;
  m_pItems->InsertAt(index, node);
}

void FunctionArgs::RemoveAll() {
  delete m_pItems;
  m_pItems = nullptr;
}

int FirstValidIndex(const DoubleValue* series, int count) {
  if (!series || count <= 0) return 0;
  int i = 0;
  // Four cells per step while four remain, then one at a time.
  for (; i + 4 <= count; i += 4) {
    if (series[i].m_dValue != kNoValue) return i;
    if (series[i + 1].m_dValue != kNoValue) return i + 1;
    if (series[i + 2].m_dValue != kNoValue) return i + 2;
    if (series[i + 3].m_dValue != kNoValue) return i + 3;
  }
  for (; i < count; i++)
    if (series[i].m_dValue != kNoValue) return i;
  return count;
}

CQVDataSource* GetDataSource(const CalcContext* ctx, CExpression* formula) {
  if (ctx && ctx->dataSource) return ctx->dataSource;
  if (formula) {
    if (CQVDataSource* own = formula->GetOwnDataSource()) return own;
  }
  return GetDefaultDataSource();
}

void AttachCopy(DoubleValue* dst, void* block) {
  if (!dst) return;
  // The old attachment is freed before block is copied, so block must not be the one dst already
  // holds.
  FreeHostBuffer(dst);
  if (HostAlloc && block) dst->m_pAttached = HostAlloc((INT_PTR)block, kHostDrawItem);
}

// The attachment is duplicated, so both cells can be freed independently. If src has none, dst
// loses its own. The two must be different cells when an attachment is present.
void CopyDoubleValue(DoubleValue* dst, const DoubleValue* src) {
  if (!dst || !src) return;
  dst->m_dValue = src->m_dValue;
  if (!dst->m_pAttached && !src->m_pAttached) return;
  AttachCopy(dst, src->m_pAttached);
}

void FillValues(DoubleValue* cells, int count, DoubleValue value) {
  for (int i = 0; cells && i < count; i++) cells[i].m_dValue = value.m_dValue;
  FreeHostBuffer(&value);
}

CQVDataSource* GetFormulaDataSource(CExpression* formula) { return formula ? formula->GetOwnDataSource() : nullptr; }

// Zeros may stand anywhere, since only the number of non-zero floats is compared. A count of 3
// with 5, 10, 20 and four zeros gives 0; a count of 4 with the same floats gives 1.
int IsParamBlockMismatch(const void* block) {
  constexpr int kFloats = 7;
  constexpr float kSmallest = 0.0000001f;
  int count = 0;
  float values[kFloats];
  memcpy(&count, block, sizeof(count));
  memcpy(values, static_cast<const BYTE*>(block) + sizeof(count), sizeof(values));
  int nonZero = 0;
  for (float value : values) {
    // The comparison is signed, so negative floats give 32 as well, and this result takes
    // precedence over a wrong count.
    if (value != 0 && value < kSmallest) return 32;
    if (value != 0) nonZero++;
  }
  return nonZero != count ? 1 : 0;
}

// Looks only at the leading int of the record, which must therefore be at least that long. It is
// copied out, so the record needs no alignment.
bool IsKindNine(const void* record) {
  constexpr int kNine = 9;
  int first = 0;
  if (!record) return false;
  memcpy(&first, record, sizeof(first));
  return first == kNine;
}
