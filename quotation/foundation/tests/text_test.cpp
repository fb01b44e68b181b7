// Text splitting, file names, menus, the letter text, typed objects and
// mark entries.
#include <gtest/gtest.h>

#include "platform/winuser.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/tests/support.h"

TEST(Text, SplitSkipsEmptyPieces) {
  CStringArray pieces;
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> expected;
  } cases[] = {{"a,,b,", ",", {"a", "b"}},
               {",,,", ",", {}},
               {"a;b,c", ",;", {"a", "b", "c"}},
               {"", ",", {}},
               {"中国,银行", ",", {"中国", "银行"}}};
  for (const Case& c : cases) {
    // The count must match before the pieces are indexed. The array is reused, so each split has
    // to replace the former pieces: the last case expects "中国" where "a" stood.
    ASSERT_EQ(SplitString(c.text, c.delimiters, pieces), (int)c.expected.size()) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(std::string(pieces[i]), c.expected[i]) << c.text;
  }
}

// The cut runs from the first forbidden character to the extension, so "a*b.txt" becomes "a.txt";
// without an extension the rest of the name goes, as in "x?y|z". The colon and backslashes of the
// folder part stay.
TEST(Text, FileNamesAreCutAtTheirFirstForbiddenCharacter) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"C:\\data\\a*b.txt", "C:\\data\\a.txt"},
               {"C:\\data\\*.txt", "C:\\data\\.txt"},
               {"C:\\data\\plain.txt", "C:\\data\\plain.txt"},
               {"C:\\data\\x?y|z", "C:\\data\\x"}};
  for (const Case& c : cases) {
    CString path = c.path;
    // The result is 1 for a path that needed no change as well.
    EXPECT_EQ(MakeValidFileName(path), 1);
    EXPECT_EQ(std::string(path), c.expected) << c.path;
  }
}

TEST(Text, MenuItemsAreDeletedFromTheEnd) {
  HMENU menu = CreatePopupMenu();
  for (UINT id = 100; id < 105; ++id) AppendMenu(menu, MF_STRING, id, "item");
  // The second argument is a position, not an id: 7 lies past the five items, so nothing goes.
  // From 3 on, the items at 3 and 4 (ids 103 and 104) go and 102 is the last left.
  EXPECT_EQ(DeleteMenuItemsFrom(menu, 7), 0);
  EXPECT_EQ(DeleteMenuItemsFrom(menu, 3), 2);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 2), 102u);
  EXPECT_EQ(DeleteMenuItemsFrom(nullptr, 0), 0);
  DestroyMenu(menu);
}

TEST(Text, BinaryDataBecomesLetterPairs) {
  unsigned char bytes[] = {0x41, 0x00, 0x80, 0x7F};
  // The same eight characters lead the text for one, three and no bytes, so they do not tell the
  // length. Then each byte gives two letters, low half first: 0x41 is B (1) and E (4).
  EXPECT_EQ(std::string(EncodeBinaryText(bytes, 1)), "?A?A?A?ABE");
  // A high half from 8 up counts as negative: 0x80 gives A for its low half and then '9', the
  // character eight below 'A'. 0x7F gives P (15) and H (7).
  EXPECT_EQ(std::string(EncodeBinaryText(bytes + 1, 3)), "?A?A?A?AAAA9PH");
  EXPECT_EQ(std::string(EncodeBinaryText(nullptr, 0)), "?A?A?A?A");
}

TEST(Text, TypedObjectsAreMadeAndReleasedByKind) {
  // What the first argument means depends on the kind: a size here, the address of an array or of
  // a text further down. A size of zero and an unknown kind both give null.
  EXPECT_EQ(NewTypedObject(0, TypedObjectKind::ZeroBlock), nullptr);
  EXPECT_EQ(NewTypedObject(16, 9), nullptr);
  unsigned char* block = static_cast<unsigned char*>(NewTypedObject(16, TypedObjectKind::ZeroBlock));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[15], 0);
  FreeTypedObject(block, TypedObjectKind::ZeroBlock);

  CPtrArray owned;
  void* listed = NewTypedObject((intptr_t)&owned, TypedObjectKind::ListedBlock);
  void* holder = NewTypedObject((intptr_t)&owned, TypedObjectKind::IndexHolder);
  // Both kinds enter their address in the array they were given, in the order they were made; each
  // is still released singly by its own kind.
  ASSERT_EQ(owned.GetSize(), 2);
  EXPECT_EQ(owned[0], listed);
  EXPECT_EQ(static_cast<InfoIndexHolder*>(holder)->word, 0);
  FreeTypedObject(listed, TypedObjectKind::ListedBlock);
  FreeTypedObject(holder, TypedObjectKind::IndexHolder);

  CString* copy = static_cast<CString*>(NewTypedObject((intptr_t) "板块", TypedObjectKind::TextCopy));
  EXPECT_EQ(std::string(*copy), "板块");
  FreeTypedObject(copy, TypedObjectKind::TextCopy);
  CString* empty = static_cast<CString*>(NewTypedObject(0, TypedObjectKind::EmptyText));
  EXPECT_TRUE(empty->IsEmpty());
  FreeTypedObject(empty, TypedObjectKind::EmptyText);
}

TEST(Text, MarkEntriesHaveThreeSlots) {
  MarkList list;
  MarkNode* head = list.AddEntry();
  EXPECT_NE(head->GetSlot(0), nullptr);
  EXPECT_NE(head->GetSlot(2), nullptr);
  EXPECT_EQ(head->GetSlot(3), nullptr);
  EXPECT_EQ(head->GetSlot(1)->value, 0);
  // Appending two nodes to the last slot lengthens the chain to five, so index 4 is now found from
  // the head.
  head->GetSlot(2)->AppendNodes(2);
  EXPECT_NE(head->GetSlot(4), nullptr);
  list.AddEntry();
  // The size counts entries, not their slots or appended nodes.
  EXPECT_EQ(list.GetSize(), 2);
  list.Clear();
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(Text, OnlineStockInformationNeedsSectionsWithKeys) {
  TempProgramFolder program;
  EXPECT_FALSE(HasOnlineStockInfo());
  WriteFileBytes(program.Native("Setting/InfoTree.ini"),
                 "[新闻]\r\na=1\r\n[网上个股资料一]\r\n[网上个股资料二]\r\nx=1\r\ny=2\r\n");
  CStringArray sections, keys;
  // "[新闻]" is passed over although it has a key, and the first matching section counts although it
  // has none; the two keys are therefore x and y of the second.
  ASSERT_EQ(GetOnlineInfoSections(sections), 2);
  EXPECT_EQ(GetSectionsKeys(sections, keys), 2);
  EXPECT_EQ(std::string(keys[1]), "y");
  EXPECT_TRUE(HasOnlineStockInfo());
}
