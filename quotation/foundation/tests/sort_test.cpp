// Typed key comparison, the two sorts and the binary search.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "quotation/foundation/helpers/RecordSort.h"

namespace {

#pragma pack(push, 1)
// The tests sort and search arrays of a packed record whose fields cover text, integer and
// floating-point keys. RandomRows makes repeatable data, Describe wraps it in the descriptor the
// sort functions take, and CompareTypedKey then serves as the judge of the resulting order. That
// comparison is therefore tested by itself first, including NaN and unsigned bytes.
struct Row {
  char code[8];
  int number;
  double price;
  unsigned short volume;
  float ratio;
};
#pragma pack(pop)

// The last index is inclusive, hence size - 1. The descriptor points into the vector's own
// storage, so rows must not grow or be replaced while it is in use.
SortRecordDesc Describe(std::vector<Row>& rows, int keyOffset, short keyType) {
  return SortRecordDesc{rows.data(), (short)sizeof(Row), (short)keyOffset, keyType, 0, (int)rows.size() - 1};
}

// A fixed seed gives the same rows on each run. Drawing count values from a smaller number of
// distinct ones forces equal keys.
std::vector<Row> RandomRows(int count, int distinct, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Row> rows(count);
  for (int i = 0; i < count; ++i) {
    Row& row = rows[i];
    memset(&row, 0, sizeof row);
    int value = (int)(random() % distinct);
    snprintf(row.code, sizeof row.code, "%d", value * 37 % 1000);
    // Shifted by half the range so that negative numbers occur: 4 distinct values give -2 to 1.
    row.number = value - distinct / 2;
    // Multiples of 7 become NaN, so the sorts also meet keys that ordinary comparison cannot
    // order.
    row.price = value % 7 == 0 ? NAN : value * 0.25 - 3;
    // The product wraps at 65536: value 72 gives 65592, stored as 56.
    row.volume = (unsigned short)(value * 911);
    row.ratio = (float)(value % 5 == 0 ? NAN : value * -0.5);
  }
  return rows;
}

}  // namespace

TEST(Sort, KeysCompareByTheirType) {
  double nan = NAN, one = 1.0, negativeZero = -0.0, zero = 0.0;
  int minusOne = -1, plusOne = 1;
  unsigned int big = 0xFFFFFFFFu, small = 1;
  EXPECT_EQ(CompareTypedKey(&negativeZero, &zero, SortKeyType::Double), 0);
  // NaN ranks above numbers and equal to itself. Without such a fixed place the sort would have no
  // consistent order to reach.
  EXPECT_EQ(CompareTypedKey(&nan, &one, SortKeyType::Double), 1);
  EXPECT_EQ(CompareTypedKey(&one, &nan, SortKeyType::Double), -1);
  EXPECT_EQ(CompareTypedKey(&nan, &nan, SortKeyType::Double), 0);
  EXPECT_EQ(CompareTypedKey(&minusOne, &plusOne, SortKeyType::Int), -1);
  // The same bits read as unsigned make -1 the largest value, so the key type alone turns the
  // result round.
  EXPECT_EQ(CompareTypedKey(&minusOne, &plusOne, SortKeyType::UnsignedInt), 1);
  EXPECT_EQ(CompareTypedKey(&big, &small, SortKeyType::UnsignedIntAlias), 1);
  EXPECT_EQ(CompareTypedKey(&big, &small, SortKeyType::IntAlias), -1);
  // Zero and an unknown negative type compare nothing, and the keys count as equal.
  EXPECT_EQ(CompareTypedKey(&one, &nan, 0), 0);
  EXPECT_EQ(CompareTypedKey(&one, &nan, -9), 0);

  char a[8] = "6000", b[8] = "600000", empty[8] = {};
  // A positive type is the length of a text key; the shorter text comes before the longer one it
  // begins.
  EXPECT_EQ(CompareTypedKey(a, b, 8), -1);
  EXPECT_EQ(CompareTypedKey(b, a, 8), 1);
  EXPECT_EQ(CompareTypedKey(empty, a, 8), -1);
  char high[2] = {(char)0xB0, 0}, low[2] = {'z', 0};
  EXPECT_EQ(CompareTypedKey(high, low, 2), 1);  // bytes are unsigned
}

TEST(Sort, EveryKeyTypeSortsBothWays) {
  struct Case {
    int offset;
    short type;
  } cases[] = {{0, 8},
               {(int)offsetof(Row, number), SortKeyType::Int},
               {(int)offsetof(Row, price), SortKeyType::Double},
               {(int)offsetof(Row, volume), SortKeyType::UnsignedShort},
               {(int)offsetof(Row, ratio), SortKeyType::Float}};
  for (const Case& c : cases) {
    for (int count : {3, 11, 500, 5000}) {
      std::vector<Row> rows = RandomRows(count, count / 2 + 3, (unsigned)count + c.offset);
      SortRecordDesc desc = Describe(rows, c.offset, c.type);
      QuickSortAscending(&desc);
      for (int i = 1; i < count; ++i)
        ASSERT_LE(CompareTypedKey((char*)&rows[i - 1] + c.offset, (char*)&rows[i] + c.offset, c.type), 0)
            << "ascending type " << c.type << " count " << count << " at " << i;
      // Starts from the ascending result, so this sort gets its input in reversed order, a hard
      // case for a quicksort.
      QuickSortDescending(&desc);
      for (int i = 1; i < count; ++i)
        ASSERT_GE(CompareTypedKey((char*)&rows[i - 1] + c.offset, (char*)&rows[i] + c.offset, c.type), 0)
            << "descending type " << c.type << " count " << count << " at " << i;
    }
  }
}

TEST(Sort, FullStackStillOrdersAndKeepsTheRecords) {
  // Only four distinct numbers among 10000 rows make long runs of equal keys.
  std::vector<Row> rows = RandomRows(10000, 4, 7);
  long long before = 0;
  for (const Row& row : rows) before += row.number;
  SortRecordDesc desc = Describe(rows, offsetof(Row, number), SortKeyType::Int);
  QuickSortDescending(&desc);
  long long after = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    after += rows[i].number;
    if (i) {
      const int previous = rows[i - 1].number, current = rows[i].number;  // packed: read as values
      ASSERT_GE(previous, current);
    }
  }
  // The sum changes if a record is lost or overwritten by one with another number.
  EXPECT_EQ(before, after);
}

TEST(Sort, SmallAndEmptyRangesAreLeftAlone) {
  std::vector<Row> rows = RandomRows(4, 100, 3);
  rows[0].number = 9;
  rows[1].number = 2;
  std::vector<Row> original = rows;
  SortRecordDesc desc = Describe(rows, offsetof(Row, number), SortKeyType::Int);
  // The unary plus turns each lambda into a plain function pointer, giving the list one common
  // type.
  for (auto change : {+[](SortRecordDesc& d) { d.last = d.first; }, +[](SortRecordDesc& d) { d.recordSize = 0; },
                      +[](SortRecordDesc& d) { d.first = 3, d.last = 1; }}) {
    SortRecordDesc narrowed = desc;
    change(narrowed);
    QuickSortAscending(&narrowed);
    EXPECT_EQ(memcmp(rows.data(), original.data(), sizeof(Row) * rows.size()), 0);
  }
  QuickSortAscending(nullptr);
  // Rows 0 and 1 are the smallest range with work to do: 9, 2 becomes 2, 9.
  desc.last = 1;
  QuickSortAscending(&desc);
  EXPECT_EQ(int(rows[0].number), 2);
  EXPECT_EQ(int(rows[1].number), 9);
}

TEST(Sort, SearchFindsWholeKeysOnly) {
  std::vector<Row> rows(5);
  const char* codes[] = {"0001", "6000", "600000", "600001", "AU9999"};
  for (int i = 0; i < 5; ++i) {
    memset(&rows[i], 0, sizeof(Row));
    strcpy(rows[i].code, codes[i]);
  }
  SortRecordDesc desc = Describe(rows, 0, 8);
  char key[8] = {};
  struct Case {
    const char* key;
    int index;
  } cases[] = {{"6000", 1}, {"600000", 2}, {"60000", -1}, {"AU", -1}, {"AU9999", 4}, {"0001", 0}};
  for (const Case& c : cases) {
    // Clears the whole field so that no bytes of a longer earlier key remain behind the new one.
    memset(key, 0, sizeof key);
    strcpy(key, c.key);
    EXPECT_EQ(FindSortedRecord(&desc, key, 1), c.index) << c.key;
  }
  EXPECT_EQ(FindSortedRecord(nullptr, key, 1), -1);
  EXPECT_EQ(FindSortedRecord(&desc, nullptr, 1), -1);

  QuickSortDescending(&desc);
  strcpy(key, "0001");
  // The last argument 0 says the rows descend; the smallest code now stands at index 4.
  EXPECT_EQ(FindSortedRecord(&desc, key, 0), 4);

  // With no key type every record is equal: the middle one answers.
  SortRecordDesc untyped = Describe(rows, 0, 0);
  EXPECT_EQ(FindSortedRecord(&untyped, key, 1), 2);
}
