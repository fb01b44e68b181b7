// The index strip in the running program, against the simulated quote
// server: the picks of an earlier build's file show in the status window
// and the file is kept in the form with the header from then on; without
// picks the served major indices show.
#include <gtest/gtest.h>

#include <afx.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace index_strip_program {

using testsupport::ReadFile;

class IndexStripProgramTest : public spawnedprogram::SimProgramTest<> {};

// The file as builds before the header wrote it: the current market, then
// each market's group of three gold instruments.
std::string HeaderlessStripFile(uint16_t current, const std::vector<std::pair<uint16_t, const char*>>& groups) {
  CMemFile buffer;
  {
    CArchive archive(&buffer, CArchive::store);
    archive << current << static_cast<int32_t>(groups.size());
    for (const auto& group : groups) {
      archive << group.first;
      for (int i = 0; i < 3; ++i) {
        StockUserInfo stock;
        if (i == 0) {
          stock.codeInfo.type = 0x6101;
          strncpy(stock.codeInfo.code, group.second, sizeof stock.codeInfo.code);
        }
        stock.Serialize(archive);
      }
    }
    archive.Close();
  }
  const size_t size = static_cast<size_t>(buffer.GetLength());
  BYTE* bytes = buffer.Detach();
  std::string file(reinterpret_cast<const char*>(bytes), size);
  free(bytes);
  return file;
}

// The user's pick of an earlier build (platinum for the first market, the
// current one) shows in the status window's ticker instead of the first
// listed instruments, and the file then holds the header and the same
// picks, as a second start shows.
TEST_F(IndexStripProgramTest, AStripFileOfAnEarlierBuildKeepsTheUsersPicks) {
  if (!Ready()) return;
  const std::string file = bin_ + "UserDefineIndex/UserDefineIndex.dat";
  std::filesystem::create_directories(bin_ + "UserDefineIndex");
  const std::string headerless = HeaderlessStripFile(0x1000, {{0x1000, "PT9995"}, {0x4000, "AG9999"}});
  ASSERT_TRUE(testsupport::WriteFile(file, headerless));
  const std::string header("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
    EXPECT_EQ(0, status) << out;
    const std::string head = "Quotation: status ticker ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("铂金9995"))) << line;
    EXPECT_EQ(std::string::npos, line.find(platform::GbkToUtf8("黄金9995"))) << line;
    EXPECT_EQ(header + headerless, ReadFile(file)) << "the picks, behind the header";
  }
}

// What "指数条设置" (opened by the frames' command 30003, its `steps`
// given) shows in the list `id`: "\"\" N items: ..." of its dump.
std::vector<std::string> StripDialog(const std::string& steps) {
  return {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30003", "QUOTATION_CLOSE_MODALS=1",
          "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8(("指数条设置|dump|" + steps).c_str())};
}
std::string ListShown(const std::string& out, int id) {
  const std::string head = platform::GbkToUtf8("Quotation: [指数条设置] control ") + std::to_string(id) + " ListBox ";
  const size_t at = out.find(head);
  return at == std::string::npos ? "none" : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
}

// Without picks the dialog's first list (the market the strip shows) lists
// what the strip shows in their place, the first listed instruments, the
// other lists nothing. OK without a change leaves the strip as it was, the
// three not stored as picks; "删除" of the first row leaves the other two
// as the user's picks, which the strip then shows alone.
TEST_F(IndexStripProgramTest, TheSettingsListTheInstrumentsTheStripShowsWithoutPicks) {
  if (!Ready()) return;
  const struct {
    const char* what;
    std::string steps;
    std::vector<const char*> shown, gone, stored;
  } runs[] = {{"unchanged", "ok", {"黄金9999", "黄金9995", "黄金100克"}, {}, {}},
              {"the first deleted",
               "focus:10158|row:10158=0|click:10065|ok",
               {"黄金9995", "黄金100克"},
               {"黄金9999"},
               {"AU9995", "AU100"}}};
  const std::string file = bin_ + "UserDefineIndex/UserDefineIndex.dat";
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    std::filesystem::remove(file);
    int status = 0;
    const std::string out = Run(&status, StripDialog(run.steps));
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ(platform::GbkToUtf8("\"\" 3 items: AU9999 黄金9999, AU9995 黄金9995, AU100 黄金100克"),
              ListShown(out, 10158))
        << out;
    for (int id : {16134, 10317, 33404}) EXPECT_EQ("\"\" 0 items", ListShown(out, id)) << id << out;
    // what the strip shows at the end, after the dialog
    const std::string head = "Quotation: the marquee is shown at ";
    const size_t at = out.rfind(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string strip = out.substr(at, out.find('\n', at) - at);
    for (const char* name : run.shown)
      EXPECT_NE(std::string::npos, strip.find(platform::GbkToUtf8(name))) << name << ": " << strip;
    for (const char* name : run.gone)
      EXPECT_EQ(std::string::npos, strip.find(platform::GbkToUtf8(name))) << name << ": " << strip;
    const std::string stored = ReadFile(file);
    EXPECT_EQ(std::string::npos, stored.find("AU9999")) << "not stored as a pick";
    for (const char* code : run.stored) EXPECT_NE(std::string::npos, stored.find(code)) << code;
  }
}

// The server serves the Shanghai index and the Shenzhen index beside gold.
class IndexStripIndicesTest : public spawnedprogram::SimProgramTest<> {
 protected:
  IndexStripIndicesTest() { serverOptions_.insert(serverOptions_.end(), {"--stocks"}); }
};

// Without picks the ticker shows the major indices of the current market's
// group (the Shanghai and the Shenzhen index; the third default the server
// does not serve), priced, and none of the gold instruments.
TEST_F(IndexStripIndicesTest, WithoutPicksTheTickerShowsTheServedMajorIndices) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: status ticker ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  // the blocks: " 沪" and " 深" with their prices and amounts in 亿, the
  // third one's placeholders
  const std::string shanghai = platform::GbkToUtf8(" 沪|"), shenzhen = platform::GbkToUtf8("| 深|");
  const size_t first = line.find(shanghai), second = line.find(shenzhen);
  ASSERT_NE(std::string::npos, first) << line;
  ASSERT_NE(std::string::npos, second) << line;
  EXPECT_LT(first, second) << line;
  EXPECT_NE(std::string::npos, line.find('.', first)) << "a price shown: " << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("亿|"), first)) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("||     —|"), second)) << line;
  for (const char* gold : {"黄金9999", "黄金9995", "黄金100克"})
    EXPECT_EQ(std::string::npos, line.find(platform::GbkToUtf8(gold))) << gold << ": " << line;
}

}  // namespace index_strip_program
