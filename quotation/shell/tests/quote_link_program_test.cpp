// The quote session of the running program against the simulated quote
// server: what the server answers the pages also goes to the local store,
// so that the store has it when the program runs without a server.
#include <gtest/gtest.h>

#include <afx.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/spawned_program.h"

namespace quote_link_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

class QuoteLinkProgramTest : public ::testing::Test {
 protected:
  ~QuoteLinkProgramTest() override { suitepaths::EndXServer(xvfb_, display_); }
  void SetUp() override {
    std::string why;
    xvfb_ = suitepaths::StartXServer(dir_.File("xvfb.out"), &display_, &why);
    if (xvfb_ < 0) GTEST_SKIP() << why;
    bin_ = dir_.File("bin/");
    ASSERT_EQ("", spawnedprogram::MakeProgramFolder(ProgramFolder(), bin_));
    ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n"));
    ASSERT_TRUE(server_.Start({ProgramFolder() + "quotesrv", "--port", "0", "--port-file", dir_.File("quotesrv.port")},
                              dir_.File("quotesrv.out")));
    port_ = testsupport::PortOfPortFile(dir_.File("quotesrv.port"), 10000);
    ASSERT_GT(port_, 0) << ReadFile(dir_.File("quotesrv.out"));
  }
  // The files of the program folder with their sizes.
  std::string Listing() const {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bin_))
      if (entry.is_regular_file()) all += entry.path().string() + " " + std::to_string(entry.file_size()) + "\n";
    return all;
  }

  testsupport::TempDir dir_;
  testsupport::Child server_;
  pid_t xvfb_ = -1;
  std::string display_, bin_;
  int port_ = 0;
};

// The gold market's trend file of the store ("FenshiDat/24832.fen": a
// 16-byte head with the entry count at 12, a 318-byte index entry per
// instrument, then the instruments' data blocks) holds minutes that the
// server sent: data blocks behind the index. A store that only answers the
// pages keeps the index alone.
TEST_F(QuoteLinkProgramTest, TheServersAnswersToThePagesAreKeptInTheLocalStore) {
  int status = 0;
  const std::vector<std::string> env = spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), {});
  const std::string out = spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation.out"), &status);
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: login 1 subscribed the pushes")) << out;
  const std::string trend = ReadFile(bin_ + "FenshiDat/24832.fen");
  ASSERT_GE(trend.size(), 16u) << Listing();
  int32_t count = 0;
  memcpy(&count, trend.data() + 12, sizeof count);
  ASSERT_GT(count, 0);
  EXPECT_GT(trend.size(), 16u + 318u * static_cast<size_t>(count)) << Listing();
}

}  // namespace quote_link_program
