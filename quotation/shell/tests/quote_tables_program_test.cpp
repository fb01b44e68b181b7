// The market quote tables in the running program against the simulated
// quote server: the table of a market kind chosen from the menu shows that
// market's columns, and the own block's page loses the row Ins takes out of
// the block at once.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace quote_tables_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class QuoteTablesProgramTest : public spawnedprogram::SimProgramTest<> {};

// The line of a trace that follows `after` and begins with `head`, without
// the head; "none" when there is none.
std::string LineAfter(const std::string& out, size_t after, const std::string& head) {
  const size_t at = out.find(head, after);
  if (at == std::string::npos) return "none";
  return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
}

class QuoteTablesStocksProgramTest : public QuoteTablesProgramTest {
 protected:
  QuoteTablesStocksProgramTest() { serverOptions_ = {"--stocks"}; }
};

// The gold table, switched to the Shanghai A shares by the market kinds'
// command, shows the share columns (总手, 换手率), not the gold contracts'
// (持仓量, 结算价).
TEST_F(QuoteTablesStocksProgramTest, AMarketKindChosenFromTheMenuShowsItsOwnColumns) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MARKET_KIND=1101"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the market quote table's columns: ";
  const std::string gold = LineAfter(out, 0, head);
  EXPECT_NE(std::string::npos, gold.find(platform::GbkToUtf8("持仓量"))) << gold;
  const size_t changed = out.find("Quotation: the market quote table changed by 0201, 600000 at ");
  ASSERT_NE(std::string::npos, changed) << out;
  const std::string shares = LineAfter(out, changed, head);
  for (const char* title : {"总手", "换手率", "量比"})
    EXPECT_NE(std::string::npos, shares.find(platform::GbkToUtf8(title))) << title << ": " << shares;
  for (const char* title : {"持仓量", "结算价", "昨结算"})
    EXPECT_EQ(std::string::npos, shares.find(platform::GbkToUtf8(title))) << title << ": " << shares;
}

// F6 shows the own block (AUTD, AGTD) in the market quote table; Down and
// Ins take AUTD out of the block, and the page lists AGTD alone at once.
TEST_F(QuoteTablesProgramTest, InsOnTheOwnBlocksPageTakesTheRowOutOfTheListAtOnce) {
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n"));
  const std::string magic("\x78\x03\x00\x00", 4);
  const std::string autd = std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6);
  const std::string agtd = std::string("\x01\x61", 2) + std::string("AGTD\0\0", 6);
  const std::string block = bin_ + platform::GbkToUtf8("Block/自选板块.blk");
  ASSERT_TRUE(WriteFile(block, magic + autd + agtd));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_KEYS=117,40,45"});
  EXPECT_EQ(0, status) << out;
  std::vector<std::string> listed;
  const std::string head = "Quotation: the market quote table lists ";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    listed.push_back(LineAfter(out, at, head));
  EXPECT_EQ((std::vector<std::string>{"AUTD, AGTD after the key 117", "AUTD, AGTD after the key 40",
                                      "AGTD after the key 45"}),
            listed)
      << out;
  EXPECT_EQ(magic + agtd, ReadFile(block));
}

}  // namespace quote_tables_program
