// Typed record sort and search.
#include "quotation/foundation/helpers/RecordSort.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <vector>

namespace {

// Ranges with at most this many records are left to the insertion pass.
constexpr int SmallRangeLimit = 9;
// Limits on the ranges waiting in Sort. Reaching one costs speed and not order, since the
// insertion pass finishes the work.
constexpr size_t AscendingStackRanges = 1000;
constexpr size_t DescendingStackRanges = 100;

// The keys are copied out because a field inside a packed record need not be aligned. Comparing
// instead of subtracting avoids overflow for values far apart.
template <class T>
int CompareNumbers(const void* a, const void* b) {
  T x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  return x > y ? 1 : x < y ? -1 : 0;
}

// NaN is ordered above every number and equal to another NaN.
template <class T>
int CompareFloating(const void* a, const void* b) {
  T x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  bool xNan = isnan(x), yNan = isnan(y);
  if (xNan || yNan) return xNan == yNan ? 0 : xNan ? 1 : -1;
  return x > y ? 1 : x < y ? -1 : 0;
}

// Compares unsigned bytes, so those from 0x80 up sort above ASCII. Bytes behind a closing zero are
// ignored, and a field filled to its full length needs no zero.
int CompareCharacters(const void* a, const void* b, int length) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (int i = 0; i < length; ++i) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
    if (x[i] == 0) break;
  }
  return 0;
}

// Applies the descriptor to record numbers. The direction lives in the sign alone, so the code
// below is written for ascending order, and one swap buffer serves the whole sort.
class RecordRange {
 public:
  RecordRange(const SortRecordDesc& desc, bool descending)
      : base_(static_cast<char*>(desc.data)),
        size_(desc.recordSize),
        offset_(desc.keyOffset),
        type_(desc.keyType),
        sign_(descending ? -1 : 1),
        swap_(desc.recordSize) {}

  // The key order of the sort: negative when record i belongs before j.
  int Order(int i, int j) const { return sign_ * CompareTypedKey(Key(i), Key(j), type_); }
  void Swap(int i, int j) {
    if (i == j) return;
    memcpy(swap_.data(), Record(i), size_);
    memcpy(Record(i), Record(j), size_);
    memcpy(Record(j), swap_.data(), size_);
  }

 private:
  // Widened before multiplying, so the byte offset of a large array does not overflow an int.
  char* Record(int i) const { return base_ + (ptrdiff_t)i * size_; }
  const char* Key(int i) const { return Record(i) + offset_; }

  char* base_;
  int size_, offset_;
  short type_;
  int sign_;
  std::vector<char> swap_;
};

// Partitions lo..hi around its middle record and returns the pivot's place.
// The pivot waits at hi; both scans stop at the range's ends.
int Partition(RecordRange& records, int lo, int hi) {
  // A pivot from the middle splits an already sorted range evenly, where one from an end would
  // leave a single long part.
  records.Swap(lo + (hi - lo) / 2, hi);
  int i = lo - 1, j = hi;
  for (;;) {
    // Both scans also stop at keys equal to the pivot, so a range of equal keys is split near its
    // middle.
    do ++i;
    while (i < hi && records.Order(i, hi) < 0);
    do --j;
    while (j > lo && records.Order(j, hi) > 0);
    if (i >= j) break;
    records.Swap(i, j);
  }
  // Record i is the first that does not belong before the pivot, so this swap puts the pivot in
  // its final place. Keys 5 1 3: pivot 1 goes to the end (5 3 1), i stops at 0, and the swap gives
  // 1 3 5.
  records.Swap(i, hi);
  return i;
}

// Orders the range whatever state it is in. After complete partitioning a record moves at most 8
// places, as no unsorted range is longer than 9.
void InsertionPass(RecordRange& records, int first, int last) {
  for (int k = first + 1; k <= last; ++k)
    for (int m = k; m > first && records.Order(m, m - 1) < 0; --m) records.Swap(m, m - 1);
}

void Sort(SortRecordDesc* desc, bool descending, size_t stackRanges) {
  if (!desc || !desc->data || desc->recordSize < 1 || desc->last - desc->first < 1) return;
  RecordRange records(*desc, descending);
  if (desc->last - desc->first == 1) {
    if (records.Order(desc->first, desc->last) > 0) records.Swap(desc->first, desc->last);
    return;
  }
  struct Pending {
    int lo, hi;
  };
  std::vector<Pending> stack;
  stack.reserve(stackRanges);
  stack.push_back({desc->first, desc->last});
  bool full = false;
  while (!stack.empty() && !full) {
    Pending range = stack.back();
    stack.pop_back();
    int pivot = Partition(records, range.lo, range.hi);
    // The right part is pushed last and so is partitioned first. Parts within the small limit are
    // dropped here for the insertion pass.
    for (Pending part : {Pending{range.lo, pivot - 1}, Pending{pivot + 1, range.hi}}) {
      if (part.hi - part.lo + 1 <= SmallRangeLimit || full) continue;
      if (stack.size() == stackRanges) {
        // Ends the partitioning at once; the ranges still waiting are left to the insertion pass,
        // which takes longer over them.
        full = true;
      } else {
        stack.push_back(part);
      }
    }
  }
  InsertionPass(records, desc->first, desc->last);
}

}  // namespace

int CompareTypedKey(const void* keyA, const void* keyB, short keyType) {
  switch (keyType) {
    case SortKeyType::Double:
      return CompareFloating<double>(keyA, keyB);
    case SortKeyType::Float:
      return CompareFloating<float>(keyA, keyB);
    case SortKeyType::UnsignedShort:
      return CompareNumbers<uint16_t>(keyA, keyB);
    case SortKeyType::Short:
      return CompareNumbers<int16_t>(keyA, keyB);
    case SortKeyType::UnsignedInt:
    case SortKeyType::UnsignedIntAlias:
      return CompareNumbers<uint32_t>(keyA, keyB);
    case SortKeyType::Int:
    case SortKeyType::IntAlias:
      return CompareNumbers<int32_t>(keyA, keyB);
    default:
      return keyType > 0 ? CompareCharacters(keyA, keyB, keyType) : 0;
  }
}

void QuickSortAscending(SortRecordDesc* desc) { Sort(desc, false, AscendingStackRanges); }

void QuickSortDescending(SortRecordDesc* desc) { Sort(desc, true, DescendingStackRanges); }

// Binary search over the inclusive range, which must already be sorted by this key in the stated
// direction. Among equal keys it returns whichever it meets first, not necessarily the lowest
// index.
int FindSortedRecord(const SortRecordDesc* desc, const void* key, int ascending) {
  if (!desc || !desc->data || !key || desc->recordSize < 1) return -1;
  const char* base = static_cast<const char*>(desc->data);
  int lo = desc->first, hi = desc->last;
  while (hi >= lo) {
    int mid = lo + (hi - lo) / 2;
    int order = CompareTypedKey(base + (ptrdiff_t)mid * desc->recordSize + desc->keyOffset, key, desc->keyType);
    if (order == 0) return mid;
    // In keys 2 4 6 8 a search for 6 meets 4 first, which is smaller, so an ascending range
    // continues above it and a descending one would continue below.
    bool goUp = ascending ? order < 0 : order > 0;
    if (goUp) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}
