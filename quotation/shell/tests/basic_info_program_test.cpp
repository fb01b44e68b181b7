// The basic-information table of display kind 132 in the running program
// against the simulated quote server with its shares: a page the user
// stored with it shows the table of the page's instrument over the page's
// view; the table has no cells of its own.
#include <gtest/gtest.h>

#include <afx.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace basic_info_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

std::string U(const char* gbk) { return platform::GbkToUtf8(gbk); }

// A page file of one view of `kind` for one instrument, nothing else kept.
std::string OneViewPage(unsigned kind, unsigned codeType, const std::string& code, const std::string& viewClass) {
  std::string bytes;
  auto u16 = [&](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8 & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto text = [&](const std::string& t) {
    bytes += static_cast<char>(t.size());
    bytes += t;
  };
  u16(1), u16(2), u32(0), u32(0), u32(kind), u32(0), u16(codeType);
  text(code);
  bytes += std::string(32, '\0');
  for (int i = 0; i < 12; ++i) u16(0);
  text(viewClass);
  bytes += '\0';
  u32(0), u32(0);
  bytes += '\0';
  u16(0xFFFF);
  return bytes;
}

class BasicInfoProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  BasicInfoProgramTest() { serverOptions_ = {"--stocks"}; }
};

TEST_F(BasicInfoProgramTest, AStoredPageOfTheBasicInformationShowsTheTableOverItsView) {
  std::filesystem::create_directories(bin_ + "SelfDir");
  ASSERT_TRUE(WriteFile(bin_ + U("SelfDir/页面设置.cfg"), U("[基本信息页]\r\n页面ID=29900\r\n描述=基本信息\r\n")));
  ASSERT_TRUE(
      WriteFile(bin_ + "SelfDir/" + U("基本信息页") + ".qte", OneViewPage(132, 0x1101, "600003", "CViewQuote")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_OPEN_PAGE=" + U("基本信息页")});
  EXPECT_EQ(0, status) << out;
  const size_t opened = out.find(U("Quotation: page 基本信息页 opened from its page file"));
  ASSERT_NE(std::string::npos, opened) << out;
  const std::string head = "Quotation: the basic information table of 600003 takes ";
  const size_t at = out.find(head, opened);
  ASSERT_NE(std::string::npos, at) << out;
  int width = 0, height = 0, cells = -1;
  ASSERT_EQ(3, sscanf(out.c_str() + at + head.size(), "%dx%d of its view, %d cells", &width, &height, &cells))
      << out.substr(at, 120);
  EXPECT_GT(width, 300);
  EXPECT_GT(height, 200);
  EXPECT_EQ(0, cells);
}

// The page's view looks its instrument up in the server's lists: each
// stored instrument has its own table, and a code the lists do not know
// leaves the table without one instead of showing another instrument.
class BasicInfoInstrumentProgramTest : public BasicInfoProgramTest {};

TEST_F(BasicInfoInstrumentProgramTest, TheTableShowsTheInstrumentOfItsStoredPage) {
  std::filesystem::create_directories(bin_ + "SelfDir");
  const struct {
    const char* code;
    const char* shown;
  } cases[] = {{"600004", "600004"}, {"699999", "nothing"}};
  for (const auto& c : cases) {
    // a page of its own for each: the program keeps what a page showed last
    const std::string page = U("基本信息") + c.code;
    ASSERT_TRUE(WriteFile(bin_ + U("SelfDir/页面设置.cfg"), "[" + page + U("]\r\n页面ID=29900\r\n描述=基本信息\r\n")));
    ASSERT_TRUE(WriteFile(bin_ + "SelfDir/" + page + ".qte", OneViewPage(132, 0x1101, c.code, "CViewQuote")));
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_OPEN_PAGE=" + page});
    EXPECT_EQ(0, status) << out;
    const size_t opened = out.find("Quotation: page " + page + " opened from its page file");
    ASSERT_NE(std::string::npos, opened) << out;
    const std::string table = "Quotation: the basic information table of ";
    const size_t at = out.rfind(table, opened);
    ASSERT_NE(std::string::npos, at) << out;
    EXPECT_EQ(out.substr(at + table.size(), out.find(' ', at + table.size()) - at - table.size()), c.shown)
        << c.code << ": " << out.substr(at, 100);
  }
}

}  // namespace basic_info_program
