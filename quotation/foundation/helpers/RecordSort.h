#pragma once
// Sorting and searching arrays of fixed-size binary records by one field.
//
// Quote tables, rankings and the local store keep rows as records lying back
// to back and sort them in place by a key field of a declared type, without
// knowing the record type. The sorts are non-recursive quicksorts with a
// bounded range stack that finish with an insertion pass, so the result is
// always fully ordered; they are not stable. Key order is a total order:
// a NaN sorts above every number and equals another NaN, and character keys
// compare as whole NUL-terminated texts (a key that is a prefix of another
// is the smaller one), so a search finds exactly the key asked for.
#include <stdint.h>

// Key type codes of SortRecordDesc::keyType; a positive value n is a
// character field of n bytes, 0 and values below -8 compare every pair equal.
namespace SortKeyType {
constexpr short Double = -8;
constexpr short Float = -7;
constexpr short UnsignedShort = -6;
constexpr short Short = -5;
constexpr short UnsignedInt = -4;
constexpr short Int = -3;
constexpr short UnsignedIntAlias = -2;
constexpr short IntAlias = -1;
}  // namespace SortKeyType

struct SortRecordDesc {
  void* data;        // first byte of the record array
  short recordSize;  // bytes of one record
  short keyOffset;   // position of the key in a record
  short keyType;     // SortKeyType or a character length
  int first;         // first record of the range
  int last;          // last record of the range (inclusive)
};

// 1 when key A is greater than key B, -1 when smaller, 0 when equal.
int CompareTypedKey(const void* keyA, const void* keyB, short keyType);
// Sorts the records first..last so the keys do not decrease (increase).
void QuickSortAscending(SortRecordDesc* desc);
void QuickSortDescending(SortRecordDesc* desc);
// The index of a record in first..last whose key equals `key`, or -1;
// `ascending` says how the range is sorted.
int FindSortedRecord(const SortRecordDesc* desc, const void* key, int ascending);
