// The user-block set: codes of the self block paint in the heading colour in
// the fixed columns.
#include <gtest/gtest.h>

#include <string>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/UserBlocks.h"
#include "support.h"

namespace {

constexpr uint16_t kKind = 0x1101;

// One block entry: the first eight bytes of a CodeInfo, type first and code after it. The length
// is given because the bytes may include zeros.
std::string Entry(const char* code) {
  CodeInfo key{};
  key.type = static_cast<short>(kKind);
  std::strncpy(key.code, code, sizeof key.code);
  return std::string(reinterpret_cast<const char*>(&key), 8);
}

void WriteBlock(const std::string& path, const std::string& entries) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The header contains zero bytes, so its length is stated; otherwise the string would end after
  // two bytes. The temporary stream closes at the end of the statement, so the file is complete
  // before the set is rebuilt.
  std::ofstream(path, std::ios::binary) << std::string("\x78\x03\x00\x00", 4) << entries;
}

TEST(UserBlocks, TheSelfBlockCodesPaintInTheHeadingColour) {
  TempProgramFolder program;
  TestMarket market(kKind, {"600000", "600001", "600002"});
  // Must follow the program folder, since the block path is derived from it.
  const std::string file = platform::NativePath(GetSystemPath(FolderKind::Block) + "自选板块.blk");
  WriteBlock(file, Entry("600001") + Entry("999999"));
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
  // Invalidates before counting so that the pixels come from a fresh paint with the current text
  // and set.
  auto count = [&](int row, COLORREF color) {
    CRect cell;
    table->GetCellRect(row, 0, &cell);
    table->Invalidate();
    return CountColor(table->GetSafeHwnd(), cell, color, kTextTolerance);
  };
  // Row 1 holds a code from the block and row 2 one outside it, so the two heading colours check
  // each other.
  EXPECT_GT(count(1, test_colors::FixedRowText), 0);
  EXPECT_EQ(0, count(1, test_colors::FixedColumnText));
  EXPECT_GT(count(2, test_colors::FixedColumnText), 0);
  // the marker column writes its code with a blank after it
  table->SetItemText(1, 0, "600001 ");
  // The lookup has to disregard the blank, or the marked code would lose its colour.
  EXPECT_GT(count(1, test_colors::FixedRowText), 0);
  EXPECT_EQ(0, count(1, test_colors::FixedColumnText));

  // The block emptied: the set follows at the next rebuild.
  WriteBlock(file, "");
  RebuildUserBlockMap();
  EXPECT_FALSE(IsInUserBlockMap("600001"));
}

}  // namespace
