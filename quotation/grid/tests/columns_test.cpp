// The column registry: titles from the string table, ColProperty.cfg read
// and written back, internal definitions made on demand, and the header
// items of columns.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// A registry built afresh over a program folder of its own; the file is
// written as the test gives it (GBK).
class ColumnRegistry : public ::testing::Test {
 protected:
  void SetUp() override { FreeColumnGroups(0); }
  void TearDown() override {
    FreeColumnGroups(0);
    InitColumnDefinitions();  // other tests find a registry as the first grid leaves it
  }
  void WriteFile(const CString& gbkText) {
    std::ofstream(platform::NativePath((LPCSTR)folder.SettingFile("ColProperty.cfg"))) << (LPCSTR)gbkText;
  }
  CString ReadValue(const char* section, int id) {
    char buffer[512] = {0};
    CString key;
    key.Format("%d", id);
    ::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, folder.SettingFile("ColProperty.cfg"));
    return buffer;
  }

  TempProgramFolder folder;
};

TEST_F(ColumnRegistry, TitlesWithoutFileComeFromTheStringTable) {
  InitColumnDefinitions();
  struct Case {
    int id;
    const char* title;
  } cases[] = {{10049, "现价"},  {10058, "代码"},  {10076, "10076"},   {11324, "11324"},  {10100, "无"},
               {11068, "内 盘"}, {11080, "11080"}, {11271, "删除..."}, {10191, "涨跌幅2"}};
  for (const Case& c : cases) EXPECT_STREQ(c.title, GetColTitle(c.id)) << c.id;
  EXPECT_EQ(nullptr, GetColProperty(10100));
  EXPECT_FALSE(HasColumnDefinition(10151));
  EXPECT_EQ(8, GetColProperty(10049)->width);
  EXPECT_EQ(25, GetColProperty(11068)->width);
  EXPECT_EQ(0x27u, GetColProperty(10058)->dataFormat);
  EXPECT_EQ(0x175u, GetColProperty(11400)->attributes);
  // A second initialisation changes nothing.
  ColProperty* price = GetColProperty(10049);
  InitColumnDefinitions();
  EXPECT_EQ(price, GetColProperty(10049));
}

TEST_F(ColumnRegistry, FileEntriesAreReadAndWrittenBack) {
  WriteFile(
      "[股票行情字段]\n"
      "10049=新价;117;36;1141;5;3;10\n"
      "10050=短;1;2\n"
      "10051=总;手;117;38;131445;21;-1;9\n"
      "10052=现手;117;38;131445;21;-1;200\n"
      "10053=最高;x;38;131445;21;-1;6\n"
      "[内部使用]\n"
      "11600=别名;117;36;5;21;-1;14\n");
  InitColumnDefinitions();
  ColProperty* price = GetColProperty(10049);
  EXPECT_STREQ("新价", price->title);
  EXPECT_EQ(36u, price->dataFormat);
  EXPECT_EQ(1141u, price->attributes);
  EXPECT_EQ(5u, price->headerFormat);
  EXPECT_EQ(3, price->colourIndex);
  EXPECT_EQ(10, price->width);
  EXPECT_STREQ("涨跌", GetColTitle(10050)) << "fewer than seven fields: only the string table";
  EXPECT_STREQ("总;手", GetColTitle(10051)) << "a title with a separator keeps its fields";
  EXPECT_EQ(9, GetColProperty(10051)->width);
  EXPECT_EQ(8, GetColProperty(10052)->width) << "a width past a signed byte keeps the built-in one";
  EXPECT_EQ(0u, GetColProperty(10053)->cellMask) << "a field that is no number reads as 0";
  // Internal definitions take the values of the file but keep their title.
  ColProperty* internal = GetColProperty(11600);
  EXPECT_STREQ("11600", internal->title);
  EXPECT_EQ(14, internal->width);

  // The code column once shown, then written back at exit.
  { ColumnItem item(ColumnId::Code); }
  FreeColumnGroups(1);
  EXPECT_STREQ("代码;117;39;131445;21;-1;8", ReadValue("股票行情字段", 10058));
  EXPECT_STREQ("总;手;117;38;131445;21;-1;9", ReadValue("股票行情字段", 10051));
  EXPECT_STREQ("11600;117;36;5;21;-1;14", ReadValue("内部使用", 11600));
  InitColumnDefinitions();
  EXPECT_STREQ("总;手", GetColTitle(10051)) << "the round trip keeps the title";
  EXPECT_EQ(131445u, GetColProperty(10058)->attributes);
}

TEST_F(ColumnRegistry, InternalDefinitionsAreMadeOnDemand) {
  InitColumnDefinitions();
  EXPECT_FALSE(HasColumnDefinition(11700));
  ColProperty* made = GetColProperty(11700);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(12, made->width);
  EXPECT_EQ(made, GetColProperty(11700));
  EXPECT_TRUE(HasColumnDefinition(11700));
  EXPECT_EQ(nullptr, GetColProperty(11300)) << "a market group makes nothing on demand";
}

TEST_F(ColumnRegistry, ColumnItemsTakeTheDefaultsOfTheirIds) {
  InitColumnDefinitions();
  struct Case {
    int id;
    DWORD attributes;
  } cases[] = {{10050, 0x600 | 0x75 | 0x20000}, {10057, 0xC00 | 0x75 | 0x20000},   {10047, 0x100 | 0x75 | 0x10000},
               {10049, 0x400 | 0x75 | 0x20000}, {11068, 0x100 | 0x75 | 0x2000000}, {10060, 0x100 | 0x75 | 0x20000}};
  for (const Case& c : cases) {
    ColumnItem item(c.id);
    EXPECT_EQ(c.attributes, *item.maskRef) << c.id;
    EXPECT_EQ(c.attributes, GetColProperty(c.id)->attributes) << "written into the definition " << c.id;
    EXPECT_EQ(c.id == 11068 ? 0u : kDefaultHeaderFormat, *item.formatRef) << "header format of " << c.id;
    EXPECT_STREQ(GetColTitle(c.id), item.text);
  }
  // An id without definition has words of its own and the fallbacks.
  ColumnItem lone(10100);
  EXPECT_EQ(3, lone.ownerBits);
  EXPECT_STREQ("无", lone.text);
  EXPECT_EQ(7, GetColWidth(&lone));
  EXPECT_EQ(kDefaultCellFormat, lone.GetDataFormat());
  // Restoring a width goes back to the value last read or written.
  ColumnItem price(10049);
  price.GetProperty()->width = 15;
  RestoreColWidth(&price);
  EXPECT_EQ(8, price.GetProperty()->width);
}

// A table's columns take the colour item their definitions keep (the user's
// colour of ColProperty.cfg) however the table builds them; automatic and an
// item the scheme lacks leave the cells their own colours.
TEST(TableColumns, BuiltColumnsTakeTheirDefinitionsColourItem) {
  TestLook look;
  InitColumnDefinitions();
  GetPublicData()->InitProperties();
  ASSERT_FALSE(GetPublicData()->GetColorList().empty());
  ColorProperty* colour = GetPublicData()->GetColorList().back();
  ColProperty* definition = GetColProperty(ColumnId::Price);
  ASSERT_NE(definition, nullptr);
  const int kept = definition->colourIndex;
  struct Case {
    const char* name;
    int colourIndex;
    const COLORREF* colourRef;
  } cases[] = {
      {"the definition's colour item", colour->id, &colour->colour},
      {"automatic", -1, nullptr},
      {"an item the scheme lacks", 0x7FFF, nullptr},
  };
  for (const Case& c : cases) {
    definition->colourIndex = c.colourIndex;
    CQVGridTable table;
    table.AddColumn(ColumnId::Change);
    table.AddColumn(ColumnId::Price);
    table.InsertColumnById(ColumnId::Price, 0);
    table.InsertColumnCopy(1, 3);
    table.ReplaceColumn(0, ColumnId::Price);
    ASSERT_EQ(4, table.GetColumnItemCount()) << c.name;
    for (int i = 0; i < table.GetColumnItemCount(); ++i) {
      ColumnItem* item = table.GetColumnDef(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->columnId == ColumnId::Price ? c.colourRef : nullptr, item->textColorRef)
          << c.name << ", column " << i;
    }
  }
  definition->colourIndex = kept;
}

TEST(ConstantWords, DifferentValuesNeverShareAWord) {
  DWORD* mask = MakeDefaultColorRef(CellMask::OrdinaryPainting);
  DWORD* format = MakeDefaultColorRef(kDefaultCellFormat);
  EXPECT_NE(mask, format);
  EXPECT_EQ(CellMask::OrdinaryPainting, *mask);
  EXPECT_EQ(kDefaultCellFormat, *format);
  *format = 99;  // a careless writer is undone by the next reference
  EXPECT_EQ(kDefaultCellFormat, *MakeDefaultColorRef(kDefaultCellFormat));
}

}  // namespace
