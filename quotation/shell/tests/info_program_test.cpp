// The information windows of a share in the running program: "15"
// (个股公告信息) typed on a share's page asks the simulated quote server for
// the share's information index by the share's exchange key of
// InfoTree.ini, and the index the server sends is kept in the information
// folder of that section and key, as the store keeps every information
// answer; the finance page's "财务/除权数据" opens the finance and ex-rights
// editor on the share with the records the server sent.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace info_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

using spawnedprogram::kSlower;
using spawnedprogram::Program;

// The program of a folder of its own against quotesrv with the shares.
class InformationProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  void SetUp() override {
    serverOptions_ = {"--stocks"};
    for (const std::string& option : ServerOptions()) serverOptions_.push_back(option);
    SimProgramTest::SetUp();
  }

  // More options of the quote server.
  virtual std::vector<std::string> ServerOptions() const { return {}; }
};

int32_t I32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return static_cast<int32_t>(v);
}
std::string Text(const std::string& b, size_t at, size_t n) { return b.substr(at, strnlen(b.data() + at, n)); }

// The index answer of "15" on 600000's page is kept under the section and
// the key of InfoTree.ini, named by its path's file name: the share's items
// newest first, each naming its place in the share's text file.
TEST_F(InformationProgramTest, FifteenOnASharesPageKeepsTheServersIndexOfItsInformation) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/InfoTree.ini", "[个股资讯]\r\n上证信息=info\\$jys\\%s.idx;zixun\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_CODES=600000", "QUOTATION_PAGE_COMMANDS=30024",
                                        "QUOTATION_WIZARD_TYPE=15", "QUOTATION_INFO_ANSWERS=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the information answer 0x0502 came, saved\n")) << out;
  const std::string index = ReadFile(bin_ + "InfoData/" + platform::GbkToUtf8("个股资讯") + "/" +
                                     platform::GbkToUtf8("上证信息") + "/600000.idx");
  ASSERT_EQ(3 * 256u, index.size()) << out;
  const char* headings[] = {"盘中提示", "最新公告", "基本资料"};
  int end = -1;
  for (size_t k = 0; k < 3; ++k) {
    const size_t at = 256 * k;
    const std::string title = Text(index, at + 11, 64);
    EXPECT_EQ(title.size() - strlen(headings[k]), title.rfind(headings[k])) << k;
    EXPECT_EQ("600000.txt", Text(index, at + 75, 80));
    // newest first: each item ends where the one after it begins
    if (end >= 0) EXPECT_EQ(I32(index, at - 256 + 155), I32(index, at + 155) + I32(index, at + 159));
    end = I32(index, at + 155);
  }
  EXPECT_EQ(0, end) << "the oldest item opens the file";
}

// The server sends the shares' ex-rights records with its login files.
class FinanceDataProgramTest : public InformationProgramTest {
 protected:
  std::vector<std::string> ServerOptions() const override { return {"--login-files"}; }
};

// "财务/除权数据" of the finance page opens the editor modally on the page's
// share, its record (sent at the login) listed with its date whole.
TEST_F(FinanceDataProgramTest, TheFinancePagesFinanceDataCommandOpensTheEditorOnItsShare) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FINANCE_PAGE=600000", "QUOTATION_CLOSE_MODALS=1",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("财务/除权数据|dump|cancel"),
                    "QUOTATION_PAGE_COMMANDS=30030"});
  EXPECT_EQ(0, status) << out;
  const std::string dialog = platform::GbkToUtf8("Quotation: [财务/除权数据] control ");
  EXPECT_NE(std::string::npos, out.find(dialog + platform::GbkToUtf8("10082 Static \"浦江银行\"\n"))) << out;
  EXPECT_NE(std::string::npos, out.find(dialog + "1205 SysListView32 \"\" 1 rows: 2024/01/05\n")) << out;
  EXPECT_LT(out.find(dialog), out.find("Quotation: page command 30030, the page is open")) << out;
}

}  // namespace info_program
