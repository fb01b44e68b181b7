// "自动从本地盘读取数据" of the system settings switched off in the running
// program: from then on the server's answers to the pages are shown but
// not kept in the local store.
#include <gtest/gtest.h>

#include <afx.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace store_setting_program {

using testsupport::ReadFile;

class StoreSettingProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  // The store's files (its folders beside the program), with their sizes.
  std::string StoreListing() const {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bin_)) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() && path.find("Dat/") != std::string::npos)
        all += path.substr(bin_.size()) + " " + std::to_string(entry.file_size()) + "\n";
    }
    return all;
  }
  // The minutes' data blocks the gold market's trend file holds behind its
  // index ("FenshiDat/24832.fen": a 16-byte head with the entry count at 12,
  // a 318-byte index entry per instrument); 0 without the file.
  int64_t TrendDataBytes() const {
    const std::string trend = ReadFile(bin_ + "FenshiDat/24832.fen");
    if (trend.size() < 16) return 0;
    int32_t count = 0;
    memcpy(&count, trend.data() + 12, sizeof count);
    return static_cast<int64_t>(trend.size()) - 16 - 318 * static_cast<int64_t>(count);
  }
};

// The user unticks the box on the advanced parameter page and presses OK;
// the next start, on a store emptied meanwhile, takes the server's minutes
// for the trend page, and the store keeps none of them (the first run,
// ticked until the OK, kept them).
TEST_F(StoreSettingProgramTest, SwitchedOffTheServersAnswersAreShownButNotKept) {
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_PARAMETER_EDIT=26209=0"});
  EXPECT_EQ(0, status) << first;
  ASSERT_NE(std::string::npos, first.find("Quotation: the parameter page 10102 shows ")) << first;
  // the profile keeps the box's state for want of a colour scheme
  const std::string profile = ReadFile(bin_ + "Setting/Orionel.ini");
  ASSERT_NE(std::string::npos, profile.find("自动从本地盘读取数据-4041=8;4041;2;0")) << platform::GbkToUtf8(profile);
  // what the first run kept while the box was still ticked goes
  ASSERT_GT(TrendDataBytes(), 0) << StoreListing();
  for (const auto& entry : std::filesystem::directory_iterator(bin_))
    if (entry.is_directory() && entry.path().filename().string().find("Dat") != std::string::npos)
      std::filesystem::remove_all(entry.path());

  const std::string next = Run(&status, {});
  EXPECT_EQ(0, status) << next;
  ASSERT_NE(std::string::npos, next.find("Quotation: login 1 subscribed the pushes")) << next;
  ASSERT_NE(std::string::npos, next.find("Quotation: trend of AUTD, 241 points")) << next;
  EXPECT_EQ(0, TrendDataBytes()) << StoreListing();
}

}  // namespace store_setting_program
