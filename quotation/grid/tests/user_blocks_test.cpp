// The user-block set: codes of the self block paint in the heading colour in
// the fixed columns.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/UserBlocks.h"
#include "support.h"

namespace {

std::string Entry(uint16_t type, const char* code) {
  CodeInfo key = MakeCode(type, code);
  return std::string(reinterpret_cast<const char*>(&key), 8);
}

TEST(UserBlocks, TheSelfBlockCodesPaintInTheHeadingColour) {
  ChartTestFolder program;
  AddTestMarket(0x1100, {{0x1101, {"600000", "600001", "600002"}}});
  const std::string file = platform::NativePath(GetSystemPath(FolderKind::Block) + "自选板块.blk");
  WriteFileBytes(file, std::string("\x78\x03\x00\x00", 4) + Entry(0x1101, "600001") + Entry(0x1101, "999999"));
  RebuildUserBlockMap();
  EXPECT_TRUE(IsInUserBlockMap("600001"));
  EXPECT_FALSE(IsInUserBlockMap("600000"));
  EXPECT_FALSE(IsInUserBlockMap("999999")) << "an unknown instrument is skipped";
  EXPECT_FALSE(IsInUserBlockMap(nullptr));

  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {ColumnId::Code, ColumnId::Price}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &host, 0));
  GridTableInit setup;
  setup.rows = 3;
  table->InitTable(setup);
  ASSERT_EQ(1, table->GetFixedColumnCount());
  table->SetItemText(1, 0, "600001");
  table->SetItemText(2, 0, "600000");
  auto count = [&](int row, COLORREF color) {
    CRect cell;
    table->GetCellRect(row, 0, &cell);
    table->Invalidate();
    return CountColor(table->GetSafeHwnd(), cell, color, kTextTolerance);
  };
  EXPECT_GT(count(1, test_colors::FixedRowText), 0);
  EXPECT_EQ(0, count(1, test_colors::FixedColumnText));
  EXPECT_GT(count(2, test_colors::FixedColumnText), 0);

  // The block emptied: the set follows at the next rebuild.
  WriteFileBytes(file, std::string("\x78\x03\x00\x00", 4));
  RebuildUserBlockMap();
  EXPECT_FALSE(IsInUserBlockMap("600001"));
}

}  // namespace
