// The program's own formulas read the program's data: a user formula placed
// on the chart page's K-line pane shows another instrument's closes through a
// "CODE$CLOSE" reference (from the store's day history the data download
// wrote), a share's finance figure and tradable capital from the finance
// table the server sent, and the contract's real-time record of the store
// through DYNAINFO.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace formula_data_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

using spawnedprogram::kSlower;
using spawnedprogram::Program;

class FormulaDataProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  FormulaDataProgramTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log"), "--stocks", "--login-files"}; }
};

// The values of the last trace line that begins with `head`:
// "A 1.00 B none" by line name.
std::map<std::string, std::string> LastValues(const std::string& out, const std::string& head) {
  std::map<std::string, std::string> values;
  const size_t at = out.rfind(head);
  if (at == std::string::npos) return values;
  std::istringstream line(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
  std::string key, value;
  while (line >> key >> value) values[key] = value;
  return values;
}

// The figures the server hands out: the finance table's first figure of
// 600000 (its total shares, 1850) and its tradable shares (740 hundreds)
// times 100; AU9999's newest close as the download wrote it; nothing for a
// code no market lists.
TEST_F(FormulaDataProgramTest, AUserFormulaOnTheKLinePaneShowsTheServersQuoteFinanceAndAnotherInstrumentsCloses) {
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYDATA",
                                             "NOW:C-C+DYNAINFO(7);LAST:C;GOLD:\"AU9999$CLOSE\";"
                                             "FIN:C-C+\"600000$FINANCE\"(2);CAP:C-C+\"600000$CAPITAL\";"
                                             "NONE:C-C+\"ZZ9999$CLOSE\";"}},
                                           true)));
  int status = 0;
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::string au9999 = ReadFile(platform::NativePath((bin_ + "data/黄金-上海现货/day/AU9999.day").c_str()));
  ASSERT_GE(au9999.size(), 40u);
  int32_t close = 0;  // the newest day's close, in hundredths
  memcpy(&close, au9999.data() + au9999.size() - 40 + 16, sizeof close);

  const std::string out = Run(&status, {"QUOTATION_KLINE_FORMULA=MYDATA"});
  EXPECT_EQ(0, status) << out;
  const std::map<std::string, std::string> placed = LastValues(out, "Quotation: formula MYDATA's newest values:");
  ASSERT_EQ(6u, placed.size()) << out;
  EXPECT_EQ("1850.00", placed.at("FIN")) << out;
  EXPECT_EQ("74000.00", placed.at("CAP")) << out;
  char gold[32];
  snprintf(gold, sizeof gold, "%.2f", close / 100.0);
  EXPECT_EQ(gold, placed.at("GOLD")) << out;
  EXPECT_EQ("none", placed.at("NONE")) << "a code no market lists loads nothing: " << out;
  // the contract's real-time record in the store, read by the pane's
  // recalculations on the pushes
  const std::map<std::string, std::string> pushed =
      LastValues(out, "Quotation: formula MYDATA's newest values after the push:");
  ASSERT_EQ(6u, pushed.size()) << out;
  // the store's real-time record of the contract answers (a code without
  // one would show none)
  EXPECT_NE("none", pushed.at("NOW")) << out;
}

}  // namespace formula_data_program
