// Favourite formula lists and module version records.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <string.h>

#include "platform/paths.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/ModuleVersions.h"
#include "quotation/foundation/tests/support.h"

namespace {

// The record this test program carries, as every module of the suite does.
MODULE_RECORD_SECTION const ModuleRecordBlock testProgramRecord = MakeModuleRecord("测试程序", "T001.00.00.01");

// The item is allocated here and belongs to the caller; in these tests it goes into an array that
// FreeItems empties.
FavoriteItem* Item(const char* name, std::vector<const char*> members) {
  FavoriteItem* item = new FavoriteItem;
  item->name = name;
  for (const char* member : members) item->members.Add(member);
  return item;
}

// The array holds bare pointers, so clearing it alone would leak the items. RemoveAll then drops
// the dangling pointers and lets the same array take the next list.
void FreeItems(CArray<FavoriteItem*>& items) {
  for (INT_PTR i = 0; i < items.GetSize(); ++i) delete items[i];
  items.RemoveAll();
}

}  // namespace

TEST(Favorites, WrittenAndReadBack) {
  TempProgramFolder program;
  CWinApp app("QuoteTest");
  CString profile = program.Windows("Setting/Orionel.ini");
  // The application object is given a pointer into the buffer of profile, so that string must stay
  // alive and unchanged while profile entries are read or written.
  app.m_pszProfileName = profile;
  CStringArray names;
  // Asked before the ini file exists: a missing file counts as no names, not as a failure.
  EXPECT_EQ(GetFavoriteNames(names), 0);
  WriteFileBytes(program.Native("Setting/Orionel.ini"), "");

  CArray<FavoriteItem*> items;
  items.Add(Item("A", {"x", "y"}));
  items.Add(Item("B", {}));
  // An empty favourite name is refused; the count of three names further down shows that it left
  // no entry.
  EXPECT_FALSE(WriteFavorite("", items));
  ASSERT_TRUE(WriteFavorite("K", items));
  // Commas part an item's name from its members and semicolons part the items, so B without
  // members is just its name.
  EXPECT_EQ(std::string(app.GetProfileString(FavoritesSection, "K", "")), "A,x,y;B");
  // An item without a name keeps its place as an empty piece after the last semicolon, but its
  // members are not written.
  items.Add(Item("", {"ignored"}));
  ASSERT_TRUE(WriteFavorite("L", items));
  EXPECT_EQ(std::string(app.GetProfileString(FavoritesSection, "L", "")), "A,x,y;B;");
  FreeItems(items);

  // Separators inside names are escaped and come back as written.
  items.Add(Item("MA,5;10", {"VOL\\A", "K"}));
  ASSERT_TRUE(WriteFavorite("M", items));
  FreeItems(items);

  ASSERT_EQ(ReadFavorite("K", items), 2);
  EXPECT_EQ(std::string(items[0]->name), "A");
  ASSERT_EQ(items[0]->members.GetSize(), 2);
  EXPECT_EQ(std::string(items[0]->members[1]), "y");
  EXPECT_EQ(items[1]->members.GetSize(), 0);
  FreeItems(items);
  ASSERT_EQ(ReadFavorite("M", items), 1);
  EXPECT_EQ(std::string(items[0]->name), "MA,5;10");
  EXPECT_EQ(std::string(items[0]->members[0]), "VOL\\A");
  FreeItems(items);
  EXPECT_EQ(ReadFavorite("none", items), 0);

  // K, L and M were written; reading the missing favourite "none" did not create an entry.
  ASSERT_EQ(GetFavoriteNames(names), 3);
  EXPECT_EQ(std::string(names[2]), "M");

  // As formula groups: appended after what the list holds; an empty
  // favourite is there with no groups, a missing one is -1.
  FormulaGroupList groups(1);
  ASSERT_EQ(ReadFavoriteList("K", groups), 2);
  // The list began with one group, so the two read from K land at 1 and 2 and the first stays in
  // place.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(std::string(groups[1].name), "A");
  EXPECT_EQ(groups[1].formulas, (std::vector<CString>{"x", "y"}));
  EXPECT_EQ(std::string(groups[2].name), "B");
  EXPECT_TRUE(groups[2].formulas.empty());
  // Written directly as an empty text, so the entry exists but holds no groups: the answer is 0,
  // against -1 for an entry that is not there.
  WriteFavoriteEntry("E", "");
  groups.clear();
  EXPECT_EQ(ReadFavoriteList("E", groups), 0);
  EXPECT_EQ(ReadFavoriteList("none", groups), -1);
  EXPECT_TRUE(groups.empty());
}

namespace {

// Stands for a compiled formula: all the favourites take of it is its name.
struct NamedFormula {
  CString name;
  CString GetName() const { return name; }
};

}  // namespace

TEST(Favorites, ItemsOfFormulasAndGroupsFreed) {
  NamedFormula main{"MACD"}, first{"KDJ"}, second{"RSI"};
  CArray<NamedFormula*> others;
  others.Add(&first);
  // A null formula in the list is skipped rather than kept as an empty member, so KDJ and RSI end
  // up as members 0 and 1.
  others.Add(nullptr);
  others.Add(&second);
  FavoriteItem item;
  MakeFavoriteItem(item, &main, &others);
  EXPECT_EQ(std::string(item.name), "MACD");
  ASSERT_EQ(item.members.GetSize(), 2);
  EXPECT_EQ(std::string(item.members[1]), "RSI");
  FavoriteItem alone, empty;
  // The cast is needed because a bare nullptr gives the template no type to deduce from.
  MakeFavoriteItem(alone, &main, static_cast<const CArray<NamedFormula*>*>(nullptr));
  EXPECT_EQ(alone.members.GetSize(), 0);
  // Without a main formula the item stays wholly empty, even though other formulas are passed.
  MakeFavoriteItem(empty, static_cast<NamedFormula*>(nullptr), &others);
  EXPECT_TRUE(empty.name.IsEmpty());
  EXPECT_EQ(empty.members.GetSize(), 0);

  CArray<FavoriteGroup*> groups;
  groups.Add(new FavoriteGroup);
  // A null formula inside a group and a null group in the list must both be passed over while the
  // rest is freed.
  groups[0]->formulas.Add(nullptr);
  groups.Add(nullptr);
  FreeFavoriteGroups(groups);  // the leak checker of the sanitizer run sees what stays
  EXPECT_EQ(groups.GetSize(), 0);
}

TEST(ModuleVersions, RecordsAreFoundInModuleFiles) {
  TempProgramFolder program;
  std::string marker = ModuleRecordMarker;
  // The length is given explicitly because a string built from the bytes alone would end at the
  // first zero inside the record.
  std::string record(MakeModuleRecord("通讯管理动态库", "D014.00.01.68").bytes, ModuleRecordSize);
  // The record sits 300 bytes into the file, so it has to be searched for and cannot be expected
  // at the start.
  WriteFileBytes(program.Native("libDuplexa.so"), std::string(300, 'x') + record + std::string(40, '\0'));
  // Two records back to back; the version checked below shows that the first one counts.
  WriteFileBytes(program.Native("twice.so"),
                 record + std::string(MakeModuleRecord("second", "X999.99.99.99").bytes, ModuleRecordSize));
  WriteFileBytes(program.Native("plain.so"), std::string(500, 'z'));
  // The marker is the very end of this file. It still counts as a record, with an empty
  // description and version.
  WriteFileBytes(program.Native("ends.so"), "abc" + marker);

  ModuleRecord found;
  memset(&found, 0, sizeof found);
  // The record handed in already carries the marker when ReadModuleRecord is called.
  strcpy(found.marker, ModuleRecordMarker);
  ASSERT_TRUE(ReadModuleRecord(program.Windows("libDuplexa.so"), &found));
  EXPECT_STREQ(found.description, "通讯管理动态库");
  EXPECT_STREQ(found.version, "D014.00.01.68");
  ModuleRecord bare;
  memset(&bare, 0, sizeof bare);
  strcpy(bare.marker, ModuleRecordMarker);
  EXPECT_TRUE(ReadModuleRecord(program.Windows("ends.so"), &bare));
  EXPECT_STREQ(bare.description, "");
  EXPECT_STREQ(bare.version, "");
  EXPECT_FALSE(ReadModuleRecord(program.Windows("plain.so"), &bare));

  CPtrArray items;
  ASSERT_TRUE(ListModuleVersionsEx(program.Windows("*.so"), &items));
  int withVersions = 0;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    // The array holds untyped pointers, so the items must be cast back before use and deleted here
    // by the caller.
    ModuleVersionItem* item = static_cast<ModuleVersionItem*>(items[i]);
    if (item->fileName == "twice.so") {
      EXPECT_STREQ(item->version, "D014.00.01.68");
    }
    if (item->version[0]) ++withVersions;
    delete item;
  }
  EXPECT_EQ(items.GetSize(), 3);  // the unmarked file adds nothing
  // Three of the four files carry the marker, but ends.so has no version text behind it, which
  // leaves two.
  EXPECT_EQ(withVersions, 2);
  EXPECT_FALSE(ListModuleVersions(program.Windows("*.none"), nullptr, 1));
  const char buffer[] = "abcabc";
  // "ca" starts at index 2 of "abcabc". The length passed bounds the search, so with 0 not even
  // the first "a" is found.
  EXPECT_EQ(FindBytes(buffer, 6, "ca"), buffer + 2);
  EXPECT_EQ(FindBytes(buffer, 0, "a"), nullptr);
  EXPECT_EQ(FindBytes(buffer, 6, "cb"), nullptr);
}

TEST(ModuleVersions, TheProgramReadsItsOwnRecord) {
  CStringArray lines;
  std::string self = platform::ProgramPath();
  ASSERT_TRUE(ListModuleVersions(self.c_str(), &lines, 1));
  ASSERT_EQ(lines.GetSize(), 1);
  // Cuts off the folder. If there is no backslash, npos + 1 wraps to 0 and the whole path stays.
  std::string name = self.substr(self.find_last_of('\\') + 1);
  EXPECT_EQ(std::string(lines[0]), "测试程序(" + name + ")\tT001.00.00.01");
  // The same list is passed again without clearing and the new line is added behind the first,
  // hence index 1. With 0 as the last argument the line holds only the version.
  ASSERT_TRUE(ListModuleVersions(self.c_str(), &lines, 0));
  EXPECT_EQ(std::string(lines[1]), "T001.00.00.01");
  (void)testProgramRecord;
}
