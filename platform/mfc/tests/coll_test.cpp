// Collections: the hash maps' iteration order, arrays and lists under
// insertion and removal, and the typed-pointer wrappers.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"

namespace {

using afxtest::ThrownCause;

// Collects the keys in iteration order. GetNextAssoc fills k and v and moves pos on, setting it to
// null after the last entry, and an empty map starts at null and gives an empty vector. K and V
// cannot be deduced from the argument, so callers name all three types.
template <class MAP, class K, class V>
std::vector<K> Keys(const MAP& m) {
  std::vector<K> keys;
  K k;
  V v;
  for (POSITION pos = m.GetStartPosition(); pos;) {
    m.GetNextAssoc(pos, k, v);
    keys.push_back(k);
  }
  return keys;
}

// Callers walk maps with GetNextAssoc and show or store what they find in
// that order, so the order is the framework's: buckets in turn (string
// hash h*33+c over signed bytes, modulo 17), newest entry first in a bucket.
TEST(MapOrder, StringKeysWalkBucketsNewestFirst) {
  CMapStringToString m;
  for (const char* k : {"a", "b", "金", "ab", "q", "r", "甲"}) m[k] = k;
  std::vector<CString> keys = Keys<CMapStringToString, CString, CString>(m);
  std::vector<std::string> got;
  for (auto& k : keys) got.push_back(k.GetString());
  std::vector<std::string> expected = {"ab", "金", "甲", "q", "r", "a", "b"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(m.GetHashTableSize(), 17u);
}

// The low four bits of a key do not affect its bucket, so 0x10 to 0x1F all collide.
TEST(MapOrder, IntegerKeysHashByValueShiftedFour) {
  CMap<int, int, int, int> m;
  m[0x10] = 1;   // bucket 1
  m[0x120] = 2;  // bucket 18 % 17 = 1, newer
  m[0] = 3;      // bucket 0
  m[0x20] = 4;   // bucket 2
  std::vector<int> keys = Keys<CMap<int, int, int, int>, int, int>(m);
  EXPECT_EQ(keys, (std::vector<int>{0, 0x120, 0x10, 0x20}));
}

TEST(Map, LookupReplaceRemoveAndReuse) {
  CMapStringToPtr m;
  m.InitHashTable(1300);
  int a = 1, b = 2;
  m.SetAt("600000", &a);
  m.SetAt("600000", &b);  // replaces
  EXPECT_EQ(m.GetCount(), 1);
  void* p = nullptr;
  EXPECT_TRUE(m.Lookup("600000", p));
  EXPECT_EQ(p, &b);
  EXPECT_FALSE(m.Lookup("600001", p));
  EXPECT_FALSE(m.RemoveKey("600001"));
  EXPECT_TRUE(m.RemoveKey("600000"));
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  // Removing the last entry left the map empty, so its table size may be changed again.
  m.InitHashTable(7);
  EXPECT_EQ(m.GetHashTableSize(), 7u);
  m["x"] = &a;
  m.InitHashTable(50);  // ignored: the map has entries
  EXPECT_EQ(m.GetHashTableSize(), 7u);
  m.RemoveAll();
  // Inserting after RemoveAll shows that an emptied map can be used again without another
  // InitHashTable.
  m["y"] = &b;
  EXPECT_TRUE(m.Lookup("y", p));
  // Keys compare byte for byte.
  EXPECT_FALSE(m.Lookup("Y", p));
}

TEST(Map, TypedPointerMaps) {
  struct Item {
    int v;
  };
  CTypedPtrMap<CMapWordToPtr, WORD, Item*> series;
  Item i1{1}, i2{2};
  series.SetAt(7, &i1);
  // The subscript has to give a reference to the stored pointer, so that the assignment reaches
  // the map and not a temporary.
  series[9] = &i2;
  Item* found = nullptr;
  EXPECT_TRUE(series.Lookup(9, found));
  EXPECT_EQ(found->v, 2);
  int sum = 0;
  WORD key;
  Item* item;
  for (POSITION pos = series.GetStartPosition(); pos;) {
    series.GetNextAssoc(pos, key, item);
    // Weighting by the key catches swapped pairs: the right pairing gives 25, the wrong one 7*2 +
    // 9*1 = 23.
    sum += key * item->v;
  }
  EXPECT_EQ(sum, 7 * 1 + 9 * 2);
  EXPECT_TRUE(series.RemoveKey(7));
  EXPECT_FALSE(series.Lookup(7, found));

  CMapPtrToPtr byWindow;
  byWindow.InitHashTable(10);
  byWindow[&i1] = &i2;
  void* v = nullptr;
  EXPECT_TRUE(byWindow.Lookup(&i1, v));
  EXPECT_EQ(v, &i2);
}

TEST(Array, GrowInsertRemove) {
  CArray<int, int> a;
  a.SetSize(3);
  EXPECT_EQ(a[0] + a[1] + a[2], 0);  // new elements are zero
  a[1] = 5;
  a.InsertAt(1, 9, 2);  // 0 9 9 5 0
  a.Add(7);
  a.RemoveAt(0);  // 9 9 5 0 7
  std::vector<int> got(a.GetData(), a.GetData() + a.GetSize());
  EXPECT_EQ(got, (std::vector<int>{9, 9, 5, 0, 7}));
  a.SetAtGrow(7, 1);  // 9 9 5 0 7 0 0 1
  EXPECT_EQ(a.GetSize(), 8);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(a.GetUpperBound(), 7);
  // The size goes from 8 to 11: indexes 8 and 9 are filled with zeros and the new element lands at
  // 10.
  a.InsertAt(10, 4);  // beyond the end: grows with zeros
  EXPECT_EQ(a.GetSize(), 11);
  EXPECT_EQ(a[10], 4);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(Array, OutOfRangeRaisesInsteadOfCorrupting) {
  CArray<int, int> a;
  a.Add(1);
  struct Case {
    const char* name;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"GetAt past end", [&] { a.GetAt(1); }},    {"negative index", [&] { a[-1] = 3; }},
      {"SetAt past end", [&] { a.SetAt(5, 1); }}, {"RemoveAt past end", [&] { a.RemoveAt(0, 2); }},
      {"negative size", [&] { a.SetSize(-1); }},
  };
  // CInvalidArgException carries no cause, so 0 means it was raised, while a call that simply
  // returns gives kNoThrow. The lambdas share one array, and the checks after the loop show that
  // no refused call changed it.
  for (const auto& c : cases) EXPECT_EQ(ThrownCause<CInvalidArgException>(c.op), 0) << c.name;
  EXPECT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0], 1);
}

TEST(Array, ElementsWithStateSurviveGrowth) {
  // An element taken from the array itself while the array grows.
  CStringArray names;
  names.Add("第一");
  // The argument refers to an element inside the array. When Add moves the storage, the value has
  // to be copied before the old block goes away.
  for (int i = 0; i < 100; ++i) names.Add(names[0]);
  names.SetAtGrow(300, names[0]);
  EXPECT_EQ(names.GetSize(), 301);
  EXPECT_EQ(names[300], "第一");
  EXPECT_EQ(names[150], "");
  CArray<std::string> strs;  // not relocatable byte for byte
  for (int i = 0; i < 50; ++i) strs.Add(std::string(i, 'a'));
  strs.InsertAt(0, std::string("head"));
  // After the insertion, index i holds i - 1 letters. Removing indexes 10 to 14 moves the old
  // index 15, with 14 letters, down to 10.
  strs.RemoveAt(10, 5);
  EXPECT_EQ(strs[0], "head");
  EXPECT_EQ(strs[10], std::string(14, 'a'));
  CArray<std::string> copy;
  copy.Copy(strs);
  copy.Append(strs);
  EXPECT_EQ(copy.GetSize(), 2 * strs.GetSize());
}

class CItem : public CObject {
 public:
  explicit CItem(int v = 0) : value(v) {}
  int value;
};

TEST(Array, TypedPointerArrays) {
  CTypedPtrArray<CObArray, CItem*> items;
  CItem a(1), b(2);
  items.Add(&a);
  items.InsertAt(0, &b);
  EXPECT_EQ(items[0]->value, 2);
  EXPECT_EQ(items.GetAt(1)->value, 1);
  // Both slots now point to b. The array only holds the addresses of these locals and must not
  // delete them.
  items[1] = &b;
  EXPECT_EQ(items[1], &b);
  CPtrArray ptrs;
  ptrs.Add(&a);
  EXPECT_EQ(ptrs[0], &a);
}

TEST(List, InsertFindRemove) {
  CStringList l;
  l.AddTail("b");
  l.AddHead("a");
  POSITION pc = l.AddTail("d");
  // A POSITION names a node and not an index, so pc still means "d" after neighbours are inserted
  // around it.
  l.InsertBefore(pc, "c");
  l.InsertAfter(pc, "e");
  std::string all;
  for (POSITION pos = l.GetHeadPosition(); pos;) all += l.GetNext(pos).GetString();
  EXPECT_EQ(all, "abcde");
  POSITION pb = l.Find("b");
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(l.GetAt(pb), "b");
  // The search starts after the given position, so the match at pb itself is not found again.
  EXPECT_EQ(l.Find("b", pb), nullptr);
  EXPECT_EQ(l.GetAt(l.FindIndex(4)), "e");
  EXPECT_EQ(l.FindIndex(5), nullptr);
  l.RemoveAt(pb);
  EXPECT_EQ(l.RemoveHead(), "a");
  EXPECT_EQ(l.RemoveTail(), "e");
  all.clear();
  // Walking from the tail checks the backward links after removals at the head, at the tail and in
  // the middle.
  for (POSITION pos = l.GetTailPosition(); pos;) all += l.GetPrev(pos).GetString();
  EXPECT_EQ(all, "dc");
  EXPECT_EQ(l.GetCount(), 2);
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(ThrownCause<CInvalidArgException>([&] { l.GetHead(); }), 0);
}

TEST(List, TypedPointerLists) {
  CTypedPtrList<CPtrList, int*> l;
  int x = 1, y = 2;
  l.AddTail(&x);
  l.AddTail(&y);
  int sum = 0;
  // GetNext returns the element at pos and then moves pos on, so the loop needs no step of its
  // own. The typed wrapper returns int*, which can be dereferenced without a cast.
  for (POSITION pos = l.GetHeadPosition(); pos;) sum += *l.GetNext(pos);
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(l.RemoveHead(), &x);
  EXPECT_EQ(l.GetHead(), &y);
}

}  // namespace
