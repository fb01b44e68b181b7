// The real-time record the server answers for the page's contract reaches
// the store of the running program, and a user formula on the contract's
// K-line pane reads it through DYNAINFO: its newest price and its day's high
// and low are the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/tests/formula_files.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace realtime_record_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class RealTimeRecordProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  RealTimeRecordProgramTest() {
    data_ = dir_.File("data");
    serverOptions_ = {"--data", data_, "--log", dir_.File("quotesrv.log")};
  }

  // The server's prices of a contract's day (one a minute) from its data
  // folder.
  void ServerPrices(const char* code, std::vector<int>& prices) const {
    std::ifstream file(data_ + "/trend-" + code + ".txt");
    std::string line;
    while (std::getline(file, line)) {
      int price = 0;
      if (!line.empty() && line[0] != '#' && std::istringstream(line) >> price) prices.push_back(price);
    }
  }

  std::string data_;
};

// The values of the last trace line that begins with `head`, by line name.
std::map<std::string, std::string> LastValues(const std::string& out, const std::string& head) {
  std::map<std::string, std::string> values;
  const size_t at = out.rfind(head);
  if (at == std::string::npos) return values;
  std::istringstream line(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
  std::string key, value;
  while (line >> key >> value) values[key] = value;
  return values;
}

std::string Hundredths(long long value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", value / 100.0);
  return text;
}

TEST_F(RealTimeRecordProgramTest, DynainfoOnTheContractsKLinePaneShowsTheServersQuote) {
  ASSERT_TRUE(WriteFile(
      platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
      TechnicalTreeImage({{"MYQUOTE", "NOW:C-C+DYNAINFO(7);TOP:C-C+DYNAINFO(5);BOTTOM:C-C+DYNAINFO(6);"}}, true)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_FORMULA=MYQUOTE"});
  EXPECT_EQ(0, status) << out;
  std::vector<int> prices;
  ServerPrices("AUTD", prices);
  ASSERT_FALSE(prices.empty()) << "the server wrote no day of AUTD in " << data_;
  // the server answers and pushes the whole day: its newest price and the
  // day's range, which the real-time answer and the trend's record agree on
  const std::map<std::string, std::string> expected = {
      {"NOW", Hundredths(prices.back())},
      {"TOP", Hundredths(*std::max_element(prices.begin(), prices.end()))},
      {"BOTTOM", Hundredths(*std::min_element(prices.begin(), prices.end()))}};
  EXPECT_EQ(expected, LastValues(out, "Quotation: formula MYQUOTE's newest values after the push:")) << out;
}

}  // namespace realtime_record_program
