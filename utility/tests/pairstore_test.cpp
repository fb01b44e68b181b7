// The pair store against a plain ordered map: single changes in any order,
// replaced values longer and shorter than before, pieces of the store itself
// given back to it, readings after changes, and a store grown past its flat
// size.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "utility/PairStore.h"

namespace {

std::map<std::string, std::string> Contents(const CPairStore& store) {
  std::map<std::string, std::string> seen;
  std::string last;
  bool first = true;
  store.ForEach([&](std::string_view key, std::string_view value) {
    EXPECT_TRUE(first || last < std::string(key)) << "out of order at " << key;
    first = false;
    last = std::string(key);
    seen.emplace(std::string(key), std::string(value));
  });
  return seen;
}

TEST(PairStore, SingleChangesInAnyOrderKeepKeyOrderAndTheLastValue) {
  for (const int count : {5, 60, 400}) {  // 400 grows past the flat store
    std::mt19937 random(7u + static_cast<unsigned>(count));
    CPairStore store;
    std::map<std::string, std::string> oracle;
    for (int i = 0; i < count * 3; ++i) {
      const std::string key = "k" + std::to_string(random() % static_cast<unsigned>(count));
      const std::string value(random() % 12, static_cast<char>('a' + i % 26));
      store.Set(key, value);
      oracle[key] = value;
      ASSERT_EQ(store.Find(key).value_or("<none>"), value) << key;
    }
    EXPECT_EQ(Contents(store), oracle) << count;
    EXPECT_EQ(store.Size(), oracle.size());
    std::string written;
    store.AppendWritten(written, "#", "=");
    std::string expected = "#";
    for (const auto& [key, value] : oracle) expected += key + "=" + value + "#";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(store.WrittenLength("#", "="), expected.size());
  }
}

TEST(PairStore, PiecesOfTheStoreItselfAndReadingsAfterChanges) {
  CPairStore store;
  store.Set("b", "value of b");
  store.Set("a", "x");
  // its own value given back under another key, then over itself
  const std::string_view own = *store.Find("b");
  store.Set("c", own);
  store.Set("b", *store.Find("b"));
  EXPECT_EQ(Contents(store),
            (std::map<std::string, std::string>{{"a", "x"}, {"b", "value of b"}, {"c", "value of b"}}));
  // a reading after changes adds to what is there; the last value wins
  const std::string text = "#d=4#a=1#";
  store.BeginRead(text);
  store.Add(std::string_view(text).substr(1, 1), std::string_view(text).substr(3, 1));
  store.Add(std::string_view(text).substr(5, 1), std::string_view(text).substr(7, 1));
  store.EndRead();
  EXPECT_EQ(Contents(store),
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "value of b"}, {"c", "value of b"}, {"d", "4"}}));
  store.Clear();
  EXPECT_TRUE(store.Empty());
  store.Set("z", "");
  EXPECT_EQ(store.Find("z").value_or("<none>"), "");
  EXPECT_FALSE(store.Find("y").has_value());
}

}  // namespace
