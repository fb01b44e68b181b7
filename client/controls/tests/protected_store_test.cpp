// The protected character store: every printable character comes back from
// its record, two records of one character differ, records keep their
// order through appends, inserts and removals, and the plain text is given
// only into a buffer larger than the count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/controls/ProtectedCharStore.h"

namespace {
// Feeds characters into the store as encoded records and checks what comes back, both record by
// record and as whole text. MakeRecord returns a heap record for one character and ReadRecord
// decodes it, giving 0 if it cannot. A record handed to the store belongs to the store, while the
// tests delete those they keep. Positions in the store count from 1.
std::string TextOf(const CProtectedCharStore& store) {
  char buffer[64] = {};
  // The size passed is the count plus 2, not the real 64, so this helper suits stores of up to 62
  // characters.
  const int written = store.GetText(buffer, int(store.GetCount()) + 2);
  return std::string(buffer, size_t(written));
}

void AppendText(CProtectedCharStore& store, const char* text) {
  for (const char* p = text; *p; ++p) store.Append(CProtectedCharStore::MakeRecord(static_cast<unsigned char>(*p)));
}
}  // namespace

TEST(ProtectedCharStore, EveryPrintableCharacterRoundTripsAndNoRecordHoldsItInTheClear) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    CProtectedChar* record = CProtectedCharStore::MakeRecord(static_cast<unsigned char>(c));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(CProtectedCharStore::ReadRecord(record), c) << "character " << c;
    ASSERT_GT(record->length, 0);
    delete record;
  }
  CProtectedChar* first = CProtectedCharStore::MakeRecord('7');
  CProtectedChar* second = CProtectedCharStore::MakeRecord('7');
  // Built from pointer and length, so the whole encoded text is compared even if it holds a zero
  // byte.
  EXPECT_NE(std::string(first->text, size_t(first->length)), std::string(second->text, size_t(second->length)));
  EXPECT_EQ(CProtectedCharStore::ReadRecord(first), CProtectedCharStore::ReadRecord(second));
  delete first;
  delete second;
}

TEST(ProtectedCharStore, MissingOrDamagedRecordsReadAsZero) {
  EXPECT_EQ(CProtectedCharStore::ReadRecord(nullptr), 0);
  CProtectedChar empty;
  EXPECT_EQ(CProtectedCharStore::ReadRecord(&empty), 0);
  CProtectedChar* record = CProtectedCharStore::MakeRecord('k');
  record->scramble ^= 0x5A;  // the outer XOR byte no longer matches
  EXPECT_EQ(CProtectedCharStore::ReadRecord(record), 0);
  // The same XOR a second time restores the byte, leaving the length as the single thing wrong in
  // the next check.
  record->scramble ^= 0x5A;
  const int length = record->length;
  record->length = 1000;  // a length past the work buffers
  EXPECT_EQ(CProtectedCharStore::ReadRecord(record), 0);
  record->length = length;
  // Reads correctly once repaired, so the failed reads did not alter the record.
  EXPECT_EQ(CProtectedCharStore::ReadRecord(record), 'k');
  delete record;
}

TEST(ProtectedCharStore, RecordsKeepTheirOrderThroughInsertsAndRemovals) {
  struct Case {
    const char* name;
    const char* start;
    int insertAt;  // 0: no insert; the inserted character is 'x'
    int removeAt;  // 0: no removal
    int removeCount;
    const char* expected;
  } cases[] = {
      {"insert at 1", "ab", 1, 0, 0, "xab"},
      {"insert in the middle", "abc", 2, 0, 0, "axbc"},
      {"insert at count + 1 appends", "ab", 3, 0, 0, "abx"},
      {"insert far past the end appends", "ab", 9, 0, 0, "abx"},
      {"insert below 1 is refused", "ab", -1, 0, 0, "ab"},
      {"remove the middle", "abc", 0, 2, 1, "ac"},
      {"remove the last", "abc", 0, 3, 1, "ab"},
      {"remove a missing position", "abc", 0, 4, 1, "abc"},
      {"remove a range", "abcde", 0, 2, 3, "ae"},
      {"remove a range past the end", "abc", 0, 2, 5, "a"},
      {"remove nothing", "abc", 0, 1, 0, "abc"},
  };
  for (const Case& c : cases) {
    CProtectedCharStore store;
    AppendText(store, c.start);
    // 0 means no step, while -1 does reach InsertAt to be refused there. Removing 3 from position
    // 2 of "abcde" takes b, c and d; a count past the end takes what is left.
    if (c.insertAt) store.InsertAt(CProtectedCharStore::MakeRecord('x'), c.insertAt);
    if (c.removeAt) store.RemoveRange(c.removeAt, c.removeCount);
    EXPECT_EQ(TextOf(store), c.expected) << c.name;
    EXPECT_EQ(store.GetCount(), std::strlen(c.expected)) << c.name;
  }
}

TEST(ProtectedCharStore, TextGoesOnlyIntoABufferLargerThanTheCount) {
  CProtectedCharStore store;
  char buffer[8] = {};
  // An empty store writes nothing, not even a terminator, although 2 is larger than its count of
  // 0.
  EXPECT_EQ(store.GetText(buffer, 2), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));
  AppendText(store, "pw1");
  // Three characters need a fourth byte for the terminator. A short buffer gets nothing at all,
  // not a cut text.
  EXPECT_EQ(store.GetText(buffer, 3), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(store.GetText(buffer, 4), 3);
  EXPECT_STREQ(buffer, "pw1");
  // A null record is ignored and does not count as a character.
  store.Append(nullptr);
  EXPECT_EQ(store.GetCount(), 3u);
  store.Clear();
  EXPECT_EQ(store.GetCount(), 0u);
  EXPECT_EQ(TextOf(store), "");
}
