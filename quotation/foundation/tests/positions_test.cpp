// Position maps, the hashed position table and the owning string map.
#include <gtest/gtest.h>

#include "quotation/foundation/stocks/PositionTables.h"
#include "quotation/foundation/tests/support.h"

// These tests fix who owns a value once a container has accepted or refused it, and what a lookup
// returns afterwards. The position map and the owning string map keep the first value stored under
// a key, while the hashed table keeps the first value stored in a slot. Counting live objects
// shows whether the string map frees what it holds.
TEST(Positions, MapKeepsTheFirstCellAndOwnsOnlyWhenAsked) {
  CQVStockPosMap map;
  int* first = new int(1);
  int* second = new int(2);
  EXPECT_EQ(map.AddText("600000", first), 0);  // no map yet
  map.Create(16);
  EXPECT_EQ(map.AddText("600000", first), 1);
  // A refused cell stays with the caller, which is why second can be used again below and is
  // deleted by hand.
  EXPECT_EQ(map.AddText(CString("600000"), second), 0);
  EXPECT_EQ(map.LookupText("600000"), first);
  CodeInfo key = MakeKey(0x1101, "600000");
  EXPECT_EQ(map.LookupCode(&key), first);
  EXPECT_EQ(map.Remove("600000"), 1);  // deletes the cell
  EXPECT_EQ(map.Remove("600000"), 0);

  CQVStockPosMap referring;
  referring.Create(16);
  referring.SetNotOwning(1);
  referring.AddText("x", second);
  referring.RemoveAll();
  EXPECT_EQ(*second, 2);  // still alive for its owner
  EXPECT_EQ(referring.LookupText("x"), nullptr);
  delete second;
}

TEST(Positions, TableSlotsAreTakenOnce) {
  CQVStockPosArray table;
  EXPECT_EQ(table.Create(0), 0);
  EXPECT_EQ(table.GetAt(5), nullptr);
  ASSERT_EQ(table.Create(97), 1);
  // "Aa" and "B@" hash alike.
  EXPECT_EQ(table.SetAt("Aa", 3), 1);
  EXPECT_EQ(table.SetAt("B@", 4), 0);
  // The slot does not remember its key, so a colliding text reads the value stored for the other
  // one.
  EXPECT_EQ(*table.GetAt("B@"), 3);
  EXPECT_EQ(table.GetAt("C"), nullptr);

  // Code keys land modulo the table size, so a small table keeps them.
  CQVStockPosArray small;
  small.Create(1000);
  int stored = 0;
  for (int i = 0; i < 200; ++i) {
    char code[8];
    snprintf(code, sizeof code, "%06d", 600000 + i * 7);
    CodeInfo key = MakeKey(0x1101, code);
    if (small.SetAt(&key, i)) {
      ++stored;
      // Read back only after a successful store; a refused code would find its neighbour's value.
      EXPECT_EQ(*small.GetAt(&key), i);
    }
  }
  EXPECT_GT(stored, 150);
  EXPECT_EQ(small.GetAt((const CodeInfo*)nullptr), nullptr);
}

namespace {
struct Counted {
  static int alive;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;
}  // namespace

TEST(Positions, OwningMapFreesRefusedAndRemainingValues) {
  {
    CMapStringToPtrEx<Counted> map;
    Counted* kept = new Counted;
    EXPECT_EQ(map.AddIfAbsent("a", kept), 1);
    Counted* refused = new Counted;
    EXPECT_EQ(map.AddIfAbsent("a", refused), 0);
    // AddIfAbsent leaves a refused value to the caller, while SetIfAbsent frees it itself.
    delete refused;
    map.SetIfAbsent("a", new Counted);  // refused and freed
    map.SetIfAbsent("b", new Counted);
    EXPECT_EQ(Counted::alive, 2);
    Counted* found = nullptr;
    ASSERT_TRUE(map.Lookup("a", found));
    EXPECT_EQ(found, kept);
    map.DeleteAll();
  }
  EXPECT_EQ(Counted::alive, 0);
}
