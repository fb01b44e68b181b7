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
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace quote_link_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class QuoteLinkProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  // The files of the program folder with their sizes.
  std::string Listing() const {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bin_))
      if (entry.is_regular_file()) all += entry.path().string() + " " + std::to_string(entry.file_size()) + "\n";
    return all;
  }
};

// The gold market's trend file of the store ("FenshiDat/24832.fen": a
// 16-byte head with the entry count at 12, a 318-byte index entry per
// instrument, then the instruments' data blocks) holds minutes that the
// server sent: data blocks behind the index. A store that only answers the
// pages keeps the index alone.
TEST_F(QuoteLinkProgramTest, TheServersAnswersToThePagesAreKeptInTheLocalStore) {
  int status = 0;
  const std::string out = Run(&status, {});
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
