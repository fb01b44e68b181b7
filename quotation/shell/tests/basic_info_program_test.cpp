// The basic-information table of display kind 132 in the running program
// against the simulated quote server with its shares: a page the user
// stored with it shows the table over the page's view. The view builds
// that kind without an instrument, so the table has none and no cells.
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
  const std::string head = "Quotation: the basic information table of nothing takes ";
  const size_t at = out.find(head, opened);
  ASSERT_NE(std::string::npos, at) << out;
  int width = 0, height = 0, cells = -1;
  ASSERT_EQ(3, sscanf(out.c_str() + at + head.size(), "%dx%d of its view, %d cells", &width, &height, &cells))
      << out.substr(at, 120);
  EXPECT_GT(width, 300);
  EXPECT_GT(height, 200);
  EXPECT_EQ(0, cells);
}

}  // namespace basic_info_program
